// The three database screens driven as a person drives them: the main menu
// opens them, the default databases load, a terrain database is made with new
// categories, locked and saved, the battle odds window answers the controls.
#include <gtest/gtest.h>

#include <algorithm>

#include "dbeditors/ai_registry_pad.h"
#include "dbeditors/battle_odds.h"
#include "dbeditors/db_texts.h"
#include "dbeditors/templates.h"
#include "dbeditors/terrain_db_editor.h"
#include "dbeditors/unit_db_editor.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/texts.h"
#include "shell/main_menu.h"
#include "tests/dbeditors/dbeditor_test_util.h"

namespace {

using namespace plat;
using dbtest::ScreenTest;
using dbtest::choose;

// Reads the cells top to bottom in the order the list shows them, so comparing the result checks
// the row order as well as the texts. An empty list gives an empty vector.
std::vector<std::string> column_texts(Hwnd list, int column) {
  std::vector<std::string> out;
  for (int i = 0; i < list_view_count(list); ++i) out.push_back(list_view_item_text(list, i, column));
  return out;
}

class DbScreens : public ScreenTest {};

// Each screen is reached by its own menu command (199 terrain, 198 units, 200 AI registry). The
// dynamic_cast in each pump both waits for the switch and proves which screen arrived.
TEST_F(DbScreens, TheMainMenuOpensTheThreeScreensWithTheDefaultDatabases) {
  start(new MainMenu);
  command(199);
  pump([] { return dynamic_cast<TerrainDBEditor*>(g_current_screen) != nullptr; });
  // The answer to the file dialog is set before the command that asks for it. The checks right
  // after command(201) read the loaded database without pumping again.
  answer_file("Data/DB/Terr/Veldmark/TerrDB.ini");
  command(201);
  auto* terrain = dynamic_cast<TerrainDBEditor*>(g_current_screen);
  ASSERT_TRUE(terrain && terrain->database());
  EXPECT_GT(list_view_count(terrain->entry_list()), 5);
  // The two lists must have the same number of rows for the same database, whatever that number
  // is.
  EXPECT_EQ(list_view_count(terrain->sub_list()), list_view_count(terrain->entry_list()));
  screenshot(g_main_window, "dbeditors_terrain_screen");

  answer_box(IDYES);  // ready to close
  command(107);
  pump([] { return dynamic_cast<MainMenuBase*>(g_current_screen) != nullptr; });
  EXPECT_TRUE(saw_box("Are You Sure?: Are you ready to close"));
  // The old main is dropped before another menu is started, so the unit screen is opened from a
  // fresh menu and not from the one the terrain screen returned to.
  main.reset();
  start(new MainMenu);
  command(198);
  pump([] { return dynamic_cast<UnitDBEditor*>(g_current_screen) != nullptr; });
  answer_file("Data/DB/Unit/Veldmark/UnitDB.ini");
  command(201);
  auto* units = dynamic_cast<UnitDBEditor*>(g_current_screen);
  ASSERT_TRUE(units);
  // Only a lower bound is asked of the default database, so types can be added to it without
  // breaking the test. The next check still pins its first row.
  ASSERT_GT(units->database().types.size(), 10u);
  EXPECT_EQ(list_view_item_text(units->entry_list(), 0, 0), "CI");
  EXPECT_GT(list_view_count(units->sub_list()), 0);
  screenshot(g_main_window, "dbeditors_unit_screen");

  // The battle odds window over the default databases.
  answer_file("Data/DB/Terr/Veldmark/TerrDB.ini");
  command(2370);
  BattleOddsCalculator* calc = units->battle_calculator();
  // This has to stop the test on failure, because the window handle taken from calc is used in
  // everything that follows.
  ASSERT_TRUE(calc && calc->window());
  Hwnd w = calc->window();
  // The attacker box must offer one row per unit type, with no extra blank row and no type left
  // out.
  EXPECT_EQ(combo_count(dialog_item(w, IDC_BO_ATTACKER)), static_cast<int>(units->database().types.size()));
  choose(w, IDC_BO_ATTACKER, "Arm - ");
  choose(w, IDC_BO_DEFENDER, "Inf - ");
  // This asks only that the odds field has left "--" once both sides are chosen. The figure itself
  // depends on the default databases and is not pinned here.
  EXPECT_NE(dialog_item_text(w, IDC_BO_ODDS), "--");
  screenshot(w, "dbeditors_battle_odds");

  answer_box(IDYES);
  command(107);
  pump([] { return dynamic_cast<MainMenuBase*>(g_current_screen) != nullptr; });
  main.reset();
  start(new MainMenu);
  command(200);
  pump([] { return dynamic_cast<AIRegistryPad*>(g_current_screen) != nullptr; });
  auto* ai = dynamic_cast<AIRegistryPad*>(g_current_screen);
  ASSERT_TRUE(ai);
  // Whole vectors are compared, so an extra plug-in, a missing one or a changed order in the
  // default registry fails here.
  EXPECT_EQ(column_texts(ai->entry_list(), 0), (std::vector<std::string>{"Brannock", "Oskelund"}));
  screenshot(g_main_window, "dbeditors_ai_registry_screen");
}

TEST_F(DbScreens, ANewTerrainDatabaseGetsCategoriesQWAndALockCodeThatGuardsSaving) {
  auto* editor = new TerrainDBEditor;
  start(editor);
  // New: the folder dialog, typed with a blank.
  command_with_folder(202, "My Terrain");
  ASSERT_TRUE(editor->database());
  dbtest::Steps steps;
  // The name typed was "My Terrain" but the folder on disk is My_Terrain: the blank becomes an
  // underscore. Later steps rely on this mapping too.
  const std::string folder = install.path("Data/DB/Terr/My_Terrain");
  EXPECT_TRUE(path_exists(folder + "/TerrDB.ini"));
  EXPECT_TRUE(path_exists(folder + "/edge.bmp"));
  // A new database already holds two rows, the ones with the ids "E" and "\xff", before the user
  // adds anything.
  EXPECT_EQ(list_view_count(editor->entry_list()), 2);

  // Two new categories through the New button and the category editor.
  for (const char* name : {"Plains", "Woods"}) {
    // Each new category asks for a picture file, so the answer is set again on every pass of the
    // loop.
    answer_file("Data/DB/Terr/edge.bmp");
    steps.start({[] { return dialog_open(IDD_TERRAIN_CATEGORY); },
                 type_step(IDD_TERRAIN_CATEGORY, IDC_TC_NAME, name), click_step(IDD_TERRAIN_CATEGORY, IDOK)});
    simulate_click(dialog_item(editor->pad_window(), IDC_PAD_NEW));
    // Both conditions are needed: finished steps mean that OK was clicked, while the dialog may
    // still be open. Going on too early would let the next pass find the old dialog.
    pump([&] { return steps.finished() && !dialog_open(IDD_TERRAIN_CATEGORY); });
  }
  // Ids are handed out in the order q, w, and the copy made further down gets e. Row 2 is
  // therefore the first category added, "Plains".
  EXPECT_EQ(column_texts(editor->entry_list(), 0), (std::vector<std::string>{"E", "\xff", "q", "w"}));
  EXPECT_EQ(column_texts(editor->entry_list(), 1)[2], "Plains");
  // A copy of q takes the first free id.
  list_view_set_selected(editor->entry_list(), 2, true);
  steps.start({[] { return dialog_open(IDD_TERRAIN_CATEGORY); },
               [this] {
                 screenshot(dialog(IDD_TERRAIN_CATEGORY), "dbeditors_terrain_category");
                 return true;
               },
               click_step(IDD_TERRAIN_CATEGORY, IDOK)});
  simulate_click(dialog_item(editor->pad_window(), IDC_PAD_COPY));
  pump([&] { return steps.finished() && !dialog_open(IDD_TERRAIN_CATEGORY); });
  // The copy is appended, so back() is the newest category. With q and w taken, the next free id
  // is e.
  EXPECT_EQ(editor->database()->categories.back()->id, 'e');

  // The lock code: set once, refused the second time.
  steps.start({[] { return dialog_open(IDD_LOCK_CODE); },
               type_step(IDD_LOCK_CODE, IDC_LOCK_CODE, "42"), click_step(IDD_LOCK_CODE, IDOK)});
  command(2635);
  pump([&] { return steps.finished() && !dialog_open(IDD_LOCK_CODE); });
  EXPECT_TRUE(saw_box("Lock Code Set At: 42"));
  // The box shows what the user was told and this field shows what was stored; the two are checked
  // separately.
  EXPECT_EQ(editor->database()->lock, 42);
  // saw_box looks through the boxes collected so far. Clearing them here makes sure that the
  // refusal checked next comes from the second command.
  boxes.clear();
  command(2635);
  EXPECT_TRUE(saw_box("This Database already has a lock code."));
  EXPECT_FALSE(dialog_open(IDD_LOCK_CODE));

  // Saving asks for the code: a wrong one keeps the dialog open, "0042" matches.
  boxes.clear();
  steps.start({[] { return dialog_open(IDD_LOCK_CODE); },
               [this] {
                 screenshot(dialog(IDD_LOCK_CODE), "dbeditors_lock_code");
                 return true;
               },
               type_step(IDD_LOCK_CODE, IDC_LOCK_CODE, "7"), click_step(IDD_LOCK_CODE, IDOK),
               [this] {
                 // These checks run as a step because they are about the moment between the two
                 // attempts. After the steps are done the dialog is closed, and that it had stayed
                 // open could no longer be seen.
                 EXPECT_TRUE(saw_box("That is not the correct code"));
                 EXPECT_TRUE(dialog_open(IDD_LOCK_CODE));
                 return true;
               },
               type_step(IDD_LOCK_CODE, IDC_LOCK_CODE, "0042"), click_step(IDD_LOCK_CODE, IDOK)});
  command(203);
  pump([&] { return steps.finished() && !dialog_open(IDD_LOCK_CODE); });
  EXPECT_TRUE(saw_box("Database Saved"));
  TerrDB saved;
  // The file is read back into a fresh object, so the checks are about what reached the disk and
  // not about what the editor holds in memory.
  load_terr_db((folder + "/TerrDB.ini").c_str(), saved);
  EXPECT_EQ(saved.lock, 42);
  // Five categories: the two every new database starts with, then q, w and the copy e.
  EXPECT_EQ(saved.categories.size(), 5u);

  // Save As writes the copy without a lock code; the locked folder stays locked.
  steps.start({[] { return dialog_open(IDD_DATABASE_DIRECTORY); },
               type_step(IDD_DATABASE_DIRECTORY, IDC_DIR_NAME, "My Terrain"), click_step(IDD_DATABASE_DIRECTORY, IDOK),
               [this] {
                 // "My Terrain" leads to the existing folder My_Terrain and is refused. The dialog
                 // must stay open for the next step to type another name into it.
                 EXPECT_TRUE(saw_box("A database with that directory already exists."));
                 return true;
               },
               type_step(IDD_DATABASE_DIRECTORY, IDC_DIR_NAME, "Open Copy"), click_step(IDD_DATABASE_DIRECTORY, IDOK)});
  command(204);
  pump([&] { return steps.finished() && !dialog_open(IDD_DATABASE_DIRECTORY); });
  TerrDB copy;
  load_terr_db(install.path("Data/DB/Terr/Open_Copy/TerrDB.ini").c_str(), copy);
  // A lock of 0 stands for no lock code, so a copy of a database locked with 42 is written as an
  // open one.
  EXPECT_EQ(copy.lock, 0);
  EXPECT_TRUE(path_exists(install.path("Data/DB/Terr/Open_Copy/edge.bmp")));
  TerrDB original;
  load_terr_db((folder + "/TerrDB.ini").c_str(), original);
  EXPECT_EQ(original.lock, 42);
  // Saving the copy asks "Copy Over Database?" instead of the code.
  boxes.clear();
  // After Save As the editor works on the copy, so an ordinary save now goes to Open_Copy, which
  // has no code to ask for.
  command(203);
  EXPECT_TRUE(saw_box("Copy Over Database?"));
  EXPECT_FALSE(dialog_open(IDD_LOCK_CODE));
}

// The terrain database file ends a description at a line "#END_DESC#": such a
// description, pasted in, is refused on OK and the dialog stays open.
TEST_F(DbScreens, ATerrainDescriptionLineThatReadsAsTheEndMarkerIsRefused) {
  auto* editor = new TerrainDBEditor;
  start(editor);
  command_with_folder(202, "Marked");
  ASSERT_TRUE(editor->database());
  dbtest::Steps steps;
  const std::size_t before = editor->database()->categories.size();
  answer_file("Data/DB/Terr/edge.bmp");
  steps.start({[] { return dialog_open(IDD_TERRAIN_CATEGORY); },
               type_step(IDD_TERRAIN_CATEGORY, IDC_TC_NAME, "Marsh"),
               [] {
                 Hwnd d = dialog(IDD_TERRAIN_CATEGORY);
                 Hwnd e = dialog_item(d, IDC_TC_DESCRIPTION);
                 // A step that returns false is run again. The first run only asks for the focus,
                 // and the text is sent on a later run, once the field really has it.
                 if (focus_window() != e) {
                   set_focus(e);
                   return false;
                 }
                 // The text goes in with a bare "\n" and the next step waits until the field reads
                 // back "\r\n", so OK is not clicked before the whole text has arrived.
                 simulate_key_text(e, 'V', "Wet\n#END_DESC#");
                 return true;
               },
               [] { return dialog_item_text(dialog(IDD_TERRAIN_CATEGORY), IDC_TC_DESCRIPTION) == "Wet\r\n#END_DESC#"; },
               click_step(IDD_TERRAIN_CATEGORY, IDOK),
               [this] { return saw_box("No line of the description may read #END_DESC#."); },
               [] { return dialog_open(IDD_TERRAIN_CATEGORY); },
               type_step(IDD_TERRAIN_CATEGORY, IDC_TC_DESCRIPTION, "Wet"), click_step(IDD_TERRAIN_CATEGORY, IDOK)});
  simulate_click(dialog_item(editor->pad_window(), IDC_PAD_NEW));
  pump([&] { return steps.finished() && !dialog_open(IDD_TERRAIN_CATEGORY); });
  // OK was clicked twice, once refused and once accepted. Exactly one more category proves that
  // the refused attempt left nothing behind.
  ASSERT_EQ(editor->database()->categories.size(), before + 1);
  EXPECT_STREQ(editor->database()->categories.back()->description, "Wet");
}

TEST_F(DbScreens, DeletingAndSortingKeepRowsOnTheirEntries) {
  auto* editor = new TerrainDBEditor;
  start(editor);
  answer_file("Data/DB/Terr/Veldmark/TerrDB.ini");
  command(201);
  Hwnd list = editor->entry_list();
  const int n = list_view_count(list);
  // The first click on "Number of Icons" sorts the highest count first.
  simulate_click(list, Point{110 * 3 + 40, 10});
  // The click lands at x = 370, which is 40 pixels into column 3 when each column is 110 wide. Its
  // sorting has to be processed before the cells are read.
  pump_pending();
  std::vector<std::string> counts = column_texts(list, 3);
  // The cells are compared as numbers, since as text "9" would sort above "10". The strict > lets
  // equal counts stand next to each other in any order.
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end(),
                             [](const std::string& a, const std::string& b) { return std::stoi(a) > std::stoi(b); }))
      << testing::PrintToString(counts);
  // Deleting a sorted row removes that very category; the edge category stays.
  int row = -1;
  // Takes the first row that is neither "E" nor "\xff"; the loop ends as soon as row is no longer
  // -1.
  for (int i = 0; i < n && row < 0; ++i)
    if (list_view_item_text(list, i, 0) != "E" && list_view_item_text(list, i, 0) != "\xff") row = i;
  const std::string name = list_view_item_text(list, row, 1);
  list_view_set_selected(list, row, true);
  simulate_click(dialog_item(editor->pad_window(), IDC_PAD_DELETE));
  EXPECT_EQ(list_view_count(list), n - 1);
  for (int i = 0; i < list_view_count(list); ++i) {
    // The item data holds the index into categories, which differs from the row number once the
    // list is sorted. After a delete the indexes behind the gap must move down: if entry 3 goes,
    // the row that held 4 must now hold 3.
    const int entry = static_cast<int>(list_view_item_data(list, i));
    EXPECT_STREQ(editor->database()->categories[static_cast<std::size_t>(entry)]->name,
                 list_view_item_text(list, i, 1).c_str());
    EXPECT_NE(list_view_item_text(list, i, 1), name);
  }
  // All rows are deselected first, so that Delete acts on the "E" row alone. The assertion below
  // confirms that it is the first selected one.
  for (int i = 0; i < list_view_count(list); ++i) list_view_set_selected(list, i, false);
  for (int i = 0; i < list_view_count(list); ++i)
    if (list_view_item_text(list, i, 0) == "E") list_view_set_selected(list, i, true);
  ASSERT_EQ(list_view_item_text(list, list_view_next_selected(list), 0), "E");
  simulate_click(dialog_item(editor->pad_window(), IDC_PAD_DELETE));
  // The count is still n - 1, the value after the first delete, so the attempt on "E" removed
  // nothing.
  EXPECT_EQ(list_view_count(list), n - 1);
}

TEST_F(DbScreens, TheColumnChooserReordersHeadingsAndCells) {
  auto* editor = new TerrainDBEditor;
  start(editor);
  answer_file("Data/DB/Terr/Veldmark/TerrDB.ini");
  command(201);
  const std::string first_name = list_view_item_text(editor->entry_list(), 0, 1);
  dbtest::Steps steps;
  steps.start({[] { return dialog_open(IDD_COLUMN_NAMES); },
               [this] {
                 Hwnd d = dialog(IDD_COLUMN_NAMES);
                 // Row 0 is deselected and row 1 selected so that button 1642 moves just the
                 // second heading. It then stands first, as the cell and heading checks after the
                 // dialog show.
                 list_view_set_selected(dialog_item(d, 1638), 0, false);
                 list_view_set_selected(dialog_item(d, 1638), 1, true);
                 screenshot(d, "dbeditors_column_names");
                 return true;
               },
               click_step(IDD_COLUMN_NAMES, 1642), click_step(IDD_COLUMN_NAMES, IDOK)});
  simulate_click(dialog_item(editor->pad_window(), IDC_PAD_COLUMNS));
  pump([&] { return steps.finished() && !dialog_open(IDD_COLUMN_NAMES); });
  EXPECT_EQ(list_view_item_text(editor->entry_list(), 0, 0), first_name);
  EXPECT_EQ(terrain_columns()[0].heading, 599);
  // Cancel keeps the order.
  steps.start({[] { return dialog_open(IDD_COLUMN_NAMES); }, click_step(IDD_COLUMN_NAMES, IDCANCEL)});
  simulate_click(dialog_item(editor->pad_window(), IDC_PAD_COLUMNS));
  pump([&] { return steps.finished() && !dialog_open(IDD_COLUMN_NAMES); });
  EXPECT_EQ(terrain_columns()[0].heading, 599);
  // Exchanging the same two entries undoes the move. Other tests here read the id from column 0
  // and the name from column 1 and would fail on the changed order.
  std::swap(terrain_columns()[0], terrain_columns()[1]);  // the table lasts for the run
}

// The chooser's rows are moved by dragging: onto another row, below the last
// row to the end; dropping on itself or leaving the list changes nothing.
TEST_F(DbScreens, DraggingAHeadingInTheChooserMovesItBeforeTheRowItIsDroppedOn) {
  auto* editor = new TerrainDBEditor;
  start(editor);
  answer_file("Data/DB/Terr/Veldmark/TerrDB.ini");
  command(201);
  std::vector<ListColumn> kept;
  // The table has no stored length; the entry of kind COL_END closes it and is not copied.
  for (int i = 0; terrain_columns()[i].kind != COL_END; ++i) kept.push_back(terrain_columns()[i]);
  ASSERT_GE(kept.size(), 4u);
  std::vector<std::string> order;
  // A point in the middle of a row, found by the list's own hit test.
  auto row_point = [](Hwnd list, int row) {
    // Tries each y from the top until the hit test names the wanted row, then goes 4 pixels
    // further down to be clear of the row's upper edge. A row that is not found gives (-1, -1).
    const Rect r = client_rect(list);
    for (int y = 0; y < r.height(); ++y)
      if (list_view_hit_test(list, Point{30, y}) == row) return Point{30, y + 4};
    return Point{-1, -1};
  };
  auto drag = [&](Point from, Point to) {
    simulate_drag(dialog_item(dialog(IDD_COLUMN_NAMES), 1638), from, to);
    pump_pending();
  };
  // Returns true so that a step can chain it: rows() fills order, the comma expression saves it,
  // and the step counts as done.
  auto rows = [&] {
    Hwnd list = dialog_item(dialog(IDD_COLUMN_NAMES), 1638);
    order.clear();
    for (int i = 0; i < list_view_count(list); ++i) order.push_back(list_view_item_text(list, i, 0));
    return true;
  };
  // The snapshots are taken while the dialog is open, because its list can no longer be read after
  // OK. They are compared once the steps are over.
  std::vector<std::string> before, after_first, after_end, after_self, after_leaving;
  dbtest::Steps steps;
  steps.start({[] { return dialog_open(IDD_COLUMN_NAMES); },
               [&] { return rows() && (before = order, true); },
               [&] {
                 Hwnd list = dialog_item(dialog(IDD_COLUMN_NAMES), 1638);
                 drag(row_point(list, 0), row_point(list, 2));
                 return rows() && (after_first = order, true);
               },
               [&] {
                 Hwnd list = dialog_item(dialog(IDD_COLUMN_NAMES), 1638);
                 const Rect r = client_rect(list);
                 // The point 3 pixels above the lower edge is meant to lie in the empty space
                 // under the last row, where a drop means "to the end".
                 drag(row_point(list, 0), Point{30, r.bottom - 3});
                 return rows() && (after_end = order, true);
               },
               [&] {
                 Hwnd list = dialog_item(dialog(IDD_COLUMN_NAMES), 1638);
                 // The drop is 10 pixels to the right of the start but in the same row, so the
                 // mouse moves while the row under it does not change.
                 drag(row_point(list, 1), Point{row_point(list, 1).x + 10, row_point(list, 1).y});
                 return rows() && (after_self = order, true);
               },
               [&] {
                 Hwnd list = dialog_item(dialog(IDD_COLUMN_NAMES), 1638);
                 const Rect r = client_rect(list);
                 // The release point is 40 pixels outside the list in both directions, so no row
                 // lies under it.
                 drag(row_point(list, 0), Point{r.right + 40, r.bottom + 40});
                 return rows() && (after_leaving = order, true);
               },
               click_step(IDD_COLUMN_NAMES, IDOK)});
  simulate_click(dialog_item(editor->pad_window(), IDC_PAD_COLUMNS));
  pump([&] { return steps.finished() && !dialog_open(IDD_COLUMN_NAMES); });
  ASSERT_GE(before.size(), 4u);
  std::vector<std::string> expected = before;
  // Row 0 dropped on row 2: taken out, then put in at index 2.
  expected.erase(expected.begin());
  // With A B C D, taking A out leaves B C D, and putting it in at index 2 gives B C A D. The
  // dragged row takes the index of the row it was dropped on.
  expected.insert(expected.begin() + 2, before[0]);
  EXPECT_EQ(after_first, expected);
  // Below the last row: to the end.
  std::rotate(expected.begin(), expected.begin() + 1, expected.end());
  // B C A D becomes C A D B: the first row went to the end and the others moved up by one.
  EXPECT_EQ(after_end, expected);
  EXPECT_EQ(after_self, expected);
  // The last two drags are compared with the same unchanged order, so neither may have moved a
  // row.
  EXPECT_EQ(after_leaving, expected);
  // Ok puts the table in the order shown.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_STREQ(get_text(terrain_columns()[i].heading), expected[i].c_str());
  for (std::size_t i = 0; i < kept.size(); ++i) terrain_columns()[i] = kept[i];  // the table lasts for the run
}

}  // namespace
