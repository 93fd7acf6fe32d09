// The unit type entry editor as a user works it: opened from the unit database
// screen, its pads opened, typed into and closed, the type saved or refused,
// while the screen waits for it in its nested loop. A new type made here is
// saved in a database, read back and produced by a city of a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "dbeditors/entry_editor.h"
#include "dbeditors/pad_helpers.h"
#include "dbeditors/pad_ids.h"
#include "dbeditors/templates.h"
#include "dbeditors/unit_db_editor.h"
#include "engine/engine_order.h"
#include "engine/screen_services.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "settings/unit_db_file.h"
#include "shell/dialog_toolkit.h"
#include "shell/sound.h"
#include "tests/dbeditors/dbeditor_test_util.h"
#include "tests/support/dialog_checks.h"
#include "tests/engine/support/engine_fixture.h"

namespace {

using namespace plat;
using dbtest::ScreenTest;
using Step = std::function<bool()>;
using Steps = std::vector<Step>;
namespace fs = std::filesystem;

EntryContext& ctx() { return entry_context(); }
// Null unless the editor is open, which makes a step that needs the window answer false and be
// tried again.
Hwnd editor_window() { return ctx().state == ENTRY_OPEN ? ctx().editor_window : nullptr; }
// A pad closed by its button is hidden but stays in the map, so a result other than null does not
// mean that the pad is visible; steps that care ask is_visible as well.
Hwnd pad(int subject) {
  auto it = ctx().pads.find(subject);
  return it == ctx().pads.end() ? nullptr : it->second;
}

// A city of a small game: the producer of `city` type makes one `made` in its next turn.
class CityGame : public enginetest::EngineFixture {
 public:
  // The test base class leaves TestBody pure virtual; an empty one lets a test create this fixture
  // as a plain object and call its SetUp and TearDown by hand.
  void TestBody() override {}
  // The type of the unit the city made, or none.
  BasicId produce(const UnitDB& db, const char* city, const char* made) {
    // The engine fixture is set up in the middle of a running screen test, so the services in
    // force are remembered before SetUp and put back after TearDown for the rest of that test.
    ScreenServices* before = &screen_services();
    SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}});
    // The engine plays on its own copy of the database. It is filled, prepared and made current
    // before the player tables are allocated and the city is placed.
    m_engine->m_unit_db.clear();
    m_engine->m_unit_db.copy_from(db);
    m_engine->m_unit_db.prepare_for_game();
    set_current_unit_db(&m_engine->m_unit_db);
    m_engine->allocate_player_tables();
    EngineUnit* producer = place(city, 0, MapLoc(2, 2));
    producer->m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId(made), INT_MAX, 0, 1, 0));
    m_engine->set_order_cursor(producer, 0);
    // One turn left makes the order come due at the very next start of turn, whatever the type
    // costs to produce. The cast is needed because the order list hands out the base type.
    if (auto* order = dynamic_cast<ProductionEngineOrder*>(producer->m_orders.current())) order->m_turns_left = 1;
    m_engine->m_turn = 2;
    m_engine->m_cur_player = 0;
    m_engine->start_of_turn(0, m_events);
    // A finished unit appears in the city's cargo. Its type is copied out before TearDown ends the
    // game; an empty cargo gives a default id, which fails the caller's comparison.
    const BasicId result = producer->m_cargo.empty() ? BasicId() : producer->m_cargo.front()->m_type;
    TearDown();
    set_screen_services(before);
    return result;
  }
};

// A test first collects all its steps in a list and then hands them to edit() or run(), which
// opens the editor and returns when it is closed. Steps therefore look up windows and the working
// copy when they run, since neither exists while the list is built. The last step has to close the
// editor, or the wait in run() times out.
class EntryEditorTest : public ScreenTest {
 protected:
  void open_veldmark() {
    editor = new UnitDBEditor;
    start(editor, 1100, 760);
    // The path is queued before the menu command, because the file dialog hook takes it while the
    // command runs.
    answer_file("Data/DB/Unit/Veldmark/UnitDB.ini");
    command(201);
  }
  // An index into the database's own order, which need not be the row in the list on the screen;
  // -1 when no type has this id.
  int row_of(const char* id) {
    const auto& types = editor->database().types;
    for (std::size_t i = 0; i < types.size(); ++i)
      if (types[i]->basic_id == BasicId(id)) return static_cast<int>(i);
    return -1;
  }
  // Runs the steps inside the entry editor's loop, which the click on `button` starts.
  void run(int button, Steps steps) {
    // Being local, the runner stops its timer on leaving, also when the wait below gives up.
    dbtest::Steps runner;
    if (std::getenv("DBTEST_VERBOSE"))
      for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i] = [i, step = steps[i]] {
          const bool done = step();
          // Each step is copied into its wrapper before the wrapper takes its place in the list,
          // so it does not end up calling itself.
          std::fprintf(stderr, "step %zu: %s\n", i, done ? "done" : "again");
          return done;
        };
    // The timer must be running before the click: the click stays in the editor's nested loop, and
    // only ticks handled there can work the pads and close the editor.
    runner.start(std::move(steps));
    simulate_click(dialog_item(editor->pad_window(), button));
    // Both conditions are needed, since finished() is already true while the last step, usually a
    // press on Save or Cancel, is still at work. Long lists of steps get 20 seconds in place of
    // the usual 8.
    pump([&] { return runner.finished() && ctx().state == ENTRY_IDLE; }, 20000);
  }
  void edit(const char* id, Steps steps) {
    const int entry = row_of(id);
    ASSERT_GE(entry, 0) << id;
    // The list shows the types in its own order; the row of the entry is selected.
    Hwnd list = editor->entry_list();
    // Each row is compared through its item data, which holds the index into the database; all
    // other rows are deselected, so Open has exactly one type to act on.
    for (int i = 0; i < list_view_count(list); ++i)
      list_view_set_selected(list, i, static_cast<int>(list_view_item_data(list, i)) == entry);
    run(IDC_PAD_OPEN, std::move(steps));
  }
  static Step wait_open() {
    return [] { return editor_window() && is_visible(editor_window()); };
  }
  // Takes a function instead of a window, because the window is asked for again on each try; as
  // long as it is null the click waits.
  static Step press(std::function<Hwnd()> where, int id) {
    return [where, id] {
      Hwnd d = where();
      if (!d) return false;
      simulate_click(dialog_item(d, id));
      return true;
    };
  }
  // The subject numbers are also the ids of the buttons in the editor window, so this presses Save
  // and Cancel just as well as the buttons that show and hide pads.
  static Step press_subject(int subject) { return press(editor_window, subject); }
  static Step press_in(int subject, int id) { return press([subject] { return pad(subject); }, id); }
  // Typing into an edit of a pad: focus, then the old text selected and replaced.
  static void type_into(Steps& steps, int subject, int id, const std::string& text) {
    // Three steps, so that messages are handled between them: set the focus, type once the focus
    // has arrived, then wait until the edit shows the text. If the text never matches, the last
    // step repeats until the time in run() is up.
    steps.push_back([=] {
      Hwnd p = pad(subject);
      if (!p) return false;
      set_focus(dialog_item(p, id));
      return true;
    });
    steps.push_back([=] {
      Hwnd e = dialog_item(pad(subject), id);
      if (focus_window() != e) return false;
      edit_set_selection(e, 0, -1);
      // Typing replaces the selected text, but an empty text types nothing, so the old one has to
      // be deleted with a key.
      if (text.empty()) simulate_key(e, VK_DELETE);
      for (char c : text) {
        // The typing helper knows letters, digits and a few signs; others come as key text.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-') simulate_typing(pad(subject), std::string(1, c));
        else simulate_key_text(e, '8', std::string(1, c));
      }
      return true;
    });
    // Later steps may press a button that reads this edit, so they wait until the whole text is in
    // it.
    steps.push_back([=] { return dialog_item_text(pad(subject), id) == text; });
  }
  // Waits only for the pad. A prefix that no item has records a failure and the steps go on with
  // the selection unchanged.
  static Step choose_in(int subject, int id, const std::string& prefix) {
    return [=] {
      if (!pad(subject)) return false;
      dbtest::choose(pad(subject), id, prefix);
      return true;
    };
  }
  Step shot(std::function<Hwnd()> what, const std::string& name) {
    return [this, what, name] {
      screenshot(what(), name);
      return true;
    };
  }
  Step shot_pad(int subject, const std::string& name) {
    return shot([subject] { return pad(subject); }, name);
  }
  // The id must be in the database, as the result is dereferenced at once; where a type may be
  // missing, the tests call find_type and compare with null. A reference taken here is to the
  // stored type, not to the copy the editor works on.
  UnitType& type(const char* id) { return *editor->database().find_type(BasicId(id)); }

  UnitDBEditor* editor = nullptr;
};

// Turns a list into two-letter strings in the same order, so that whole lists can be compared and
// printed; the values beside the types are left out.
std::vector<std::string> ids_of(const std::vector<TypeValuePair>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back({static_cast<char>(e.type.FirstChar()), static_cast<char>(e.type.SecondChar())});
  return out;
}

// Follows one type through the whole chain: entered in the pads, saved into the open database,
// written to a file, read from it and produced in a game. Each stage uses the result of the one
// before, so the first check that fails shows where the type was lost.
TEST_F(EntryEditorTest, ANewTypeMadeThroughThePadsIsSavedReadBackAndProducedByACity) {
  open_veldmark();
  Steps s{wait_open(), shot(editor_window, "dbeditors_entry_editor"), [] {
            // A new type cannot be saved and continued.
            EXPECT_FALSE(is_enabled(dialog_item(editor_window(), IDC_EE_SAVE_CONTINUE)));
            return true;
          },
          press_subject(SUBJECT_BASIC)};
  type_into(s, SUBJECT_BASIC, IDC_BA_FIRST, "N");
  type_into(s, SUBJECT_BASIC, IDC_BA_SECOND, "W");
  type_into(s, SUBJECT_BASIC, IDC_BA_LONG, "Night Watch");
  type_into(s, SUBJECT_BASIC, IDC_BA_SHORT, "Watch");
  type_into(s, SUBJECT_BASIC, IDC_BA_ABBREVIATION, "NW");
  type_into(s, SUBJECT_BASIC, IDC_BA_BUYPOINTS, "7");
  // The class buttons have consecutive ids in the order of the enum, so the value added to the
  // first id gives the button.
  s.push_back(press_in(SUBJECT_BASIC, IDC_BA_CLASS_FIRST + static_cast<int>(UC_LAND_ONLY)));
  s.push_back(choose_in(SUBJECT_BASIC, IDC_BA_ICON_SET, "Icon Set # 2"));
  // The titles of the editor and of the pad follow the edits before anything is saved.
  s.push_back([] {
    EXPECT_EQ(window_text(editor_window()), "Unit DB Entry Editor Pad For  NW : Night Watch");
    EXPECT_EQ(window_text(pad(SUBJECT_BASIC)), "NW Night Watch: Basic Attributes");
    return true;
  });
  s.push_back(shot_pad(SUBJECT_BASIC, "dbeditors_pad_basic"));
  // Cities carry it and produce it.
  s.push_back(press_subject(SUBJECT_TRANSPORTED_BY));
  s.push_back(choose_in(SUBJECT_TRANSPORTED_BY, IDC_TPB_TYPES, "[CI]"));
  s.push_back(press_in(SUBJECT_TRANSPORTED_BY, IDC_TP_SET));
  s.push_back(shot_pad(SUBJECT_TRANSPORTED_BY, "dbeditors_pad_transported_by"));
  s.push_back(press_subject(SUBJECT_PROD_CONST_BY));
  s.push_back(choose_in(SUBJECT_PROD_CONST_BY, IDC_PCB_PROD_TYPES, "[CI]"));
  type_into(s, SUBJECT_PROD_CONST_BY, IDC_PC_INIT, "2");
  type_into(s, SUBJECT_PROD_CONST_BY, IDC_PC_REP, "3");
  s.push_back(press_in(SUBJECT_PROD_CONST_BY, IDC_PC_PROD_ADD));
  s.push_back([] {
    // The row shows the two costs in the order of the edits: 2 from IDC_PC_INIT, then 3 from
    // IDC_PC_REP.
    EXPECT_EQ(list_box_text(dialog_item(pad(SUBJECT_PROD_CONST_BY), IDC_PC_PROD_LIST), 0), "[CI]: (2, 3)");
    return true;
  });
  s.push_back(shot_pad(SUBJECT_PROD_CONST_BY, "dbeditors_pad_prod_const_by"));
  s.push_back(press_subject(SUBJECT_TRANSPORT));
  s.push_back(shot_pad(SUBJECT_TRANSPORT, "dbeditors_pad_transport"));
  s.push_back(press_subject(SUBJECT_PROD_CONST));
  s.push_back(shot_pad(SUBJECT_PROD_CONST, "dbeditors_pad_prod_const"));
  s.push_back(press_subject(IDC_EE_SAVE_CLOSE));
  // Counted before the editor opens, to show afterwards that the save added exactly one type.
  const std::size_t types = editor->database().types.size();
  run(IDC_PAD_NEW, std::move(s));
  ASSERT_EQ(editor->database().types.size(), types + 1);
  EXPECT_TRUE(saw_box("Changes to Watch saved"));
  const UnitType& made = type("NW");
  EXPECT_STREQ(made.long_name, "Night Watch");
  EXPECT_EQ(made.class_info, UC_LAND_ONLY);
  EXPECT_EQ(made.icon_set, 2);
  EXPECT_EQ(made.buy_points, 7);
  // The relation was entered in the new type's pads but is stored in the city, at the end of its
  // production list.
  EXPECT_EQ(ids_of(type("CI").production).back(), "NW");
  EXPECT_TRUE(editor->database().can_carry(BasicId("CI"), BasicId("NW")));

  // Saved in its own folder, it reads back the same.
  dbtest::Steps steps;
  // The steps start before the command that opens the folder dialog. The name typed here becomes
  // the folder Watch in the path read below.
  steps.start({[] { return dialog_open(IDD_DATABASE_DIRECTORY); },
               type_step(IDD_DATABASE_DIRECTORY, IDC_DIR_NAME, "Watch"), click_step(IDD_DATABASE_DIRECTORY, IDOK)});
  command(204);
  pump([&] { return steps.finished() && !dialog_open(IDD_DATABASE_DIRECTORY); });
  const std::string file = install.path("Data/DB/Unit/Watch/UnitDB.ini");
  UnitDB reread;
  load_unit_db(file.c_str(), reread);
  ASSERT_NE(reread.find_type(BasicId("NW")), nullptr);
  const std::string again = install.path("again.ini");
  // Writing the database just read and comparing the two files byte for byte shows that nothing
  // written is lost or changed in reading, beyond the few fields compared one by one below.
  ASSERT_TRUE(write_unit_db(again.c_str(), reread));
  EXPECT_EQ(testsupport::read_file(again), testsupport::read_file(file));
  UnitType* in_memory = editor->database().find_type(BasicId("NW"));
  UnitType* read_back = reread.find_type(BasicId("NW"));
  EXPECT_STREQ(read_back->short_name, in_memory->short_name);
  EXPECT_EQ(read_back->class_info, in_memory->class_info);
  EXPECT_EQ(ids_of(reread.find_type(BasicId("CI"))->production), ids_of(type("CI").production));

  // A city of a game on that database produces it.
  CityGame game;
  // The game gets the database read from the file, not the one in the editor, so a value missing
  // from the file would show here.
  EXPECT_EQ(game.produce(reread, "CI", "NW"), BasicId("NW"));
}

// Opens the same type several times: refused saves, a rename, a cancel after further changes, and
// relations removed under the old and the new id. The texts in saw_box are looked for among all
// boxes so far, so each wait uses one that has not appeared before.
TEST_F(EntryEditorTest, SavingChecksTheTypeAndWritesItsRelationsIntoTheOtherTypes) {
  open_veldmark();
  // Taken before any save, as the base for the list expected after the rename.
  const std::vector<std::string> production_before = ids_of(type("CI").production);
  Steps s{wait_open(), press_subject(SUBJECT_BASIC)};
  // Another record's id is refused.
  type_into(s, SUBJECT_BASIC, IDC_BA_FIRST, "A");
  type_into(s, SUBJECT_BASIC, IDC_BA_SECOND, "R");
  // Save and Continue leaves the editor open whether the save is accepted or refused, so the next
  // steps can go on typing into the same pad.
  s.push_back(press_subject(IDC_EE_SAVE_CONTINUE));
  s.push_back([this] { return saw_box("The Basic Id: [AR] is currently in use. Please select a different Id"); });
  // "**" is reserved.
  type_into(s, SUBJECT_BASIC, IDC_BA_FIRST, "*");
  type_into(s, SUBJECT_BASIC, IDC_BA_SECOND, "*");
  s.push_back(press_subject(IDC_EE_SAVE_CONTINUE));
  s.push_back([this] {
    // "DB Errors" is the caption of the box; the hook joins caption and text with a colon.
    return saw_box("DB Errors: The following must be corrected:\r\n\r\n* Must Set Basic Id For Type (** Reserved)\r\n");
  });
  // Renamed to IX and saved: the city's production of it moves to its end.
  type_into(s, SUBJECT_BASIC, IDC_BA_FIRST, "I");
  type_into(s, SUBJECT_BASIC, IDC_BA_SECOND, "X");
  s.push_back(press_subject(IDC_EE_SAVE_CONTINUE));
  s.push_back([this] { return saw_box(" saved"); });
  // The database already holds the result while the editor is still open: the type is found as IX,
  // and nothing is left under IN.
  s.push_back([this] {
    EXPECT_EQ(ids_of(type("CI").production).back(), "IX");
    EXPECT_EQ(editor->database().find_type(BasicId("IN")), nullptr);
    return true;
  });
  // Deleting the city's production in the By pad, then cancelling: the last save stays.
  s.push_back(press_subject(SUBJECT_PROD_CONST_BY));
  s.push_back(choose_in(SUBJECT_PROD_CONST_BY, IDC_PCB_PROD_TYPES, "[CI]"));
  // Choosing the city in the combo also selects its row in the list, and that row is what Del
  // removes.
  s.push_back([] {
    Hwnd list = dialog_item(pad(SUBJECT_PROD_CONST_BY), IDC_PC_PROD_LIST);
    EXPECT_GE(list_box_cur_sel(list), 0);
    return true;
  });
  s.push_back(press_in(SUBJECT_PROD_CONST_BY, IDC_PC_PROD_DEL));
  // The relations are keyed by the number value of the other type's id; they are edited apart from
  // the database, which changes only on a save.
  s.push_back([] { return relation_sets().producers.count(BasicId("CI").Value()) == 0; });
  // Closing a pad with its own button switches its subject off; pressing twice hides and shows the same pad.
  s.push_back(press_in(SUBJECT_PROD_CONST_BY, IDOK));
  s.push_back([] {
    EXPECT_FALSE(is_visible(pad(SUBJECT_PROD_CONST_BY)));
    EXPECT_EQ(button_state(editor_window(), SUBJECT_PROD_CONST_BY), 0);
    return true;
  });
  // The Basic Attributes pad has been open since the start, so the first press hides it and the
  // second brings it back with the id IX still in its edit.
  s.push_back(press_subject(SUBJECT_BASIC));
  s.push_back([] { return !is_visible(pad(SUBJECT_BASIC)); });
  s.push_back(press_subject(SUBJECT_BASIC));
  s.push_back([] { return is_visible(pad(SUBJECT_BASIC)) && dialog_item_text(pad(SUBJECT_BASIC), IDC_BA_ID) == "IX"; });
  // Meanwhile the screen keeps its database: loading another is refused.
  s.push_back([this] {
    answer_file("Data/DB/Unit/Veldmark/UnitDB.ini");
    EXPECT_TRUE(trigger_menu_item(window_menu(g_main_window), 201));
    // The editor's target still points at the type in the screen's database. Had the command
    // replaced the database, the pointer would no longer match the entry found by id.
    EXPECT_NE(ctx().target, nullptr);
    EXPECT_EQ(editor->database().types[static_cast<std::size_t>(row_of("IX"))], ctx().target);
    // Drops the path queued above, so that it cannot answer a later file dialog.
    m_files.clear();
    return true;
  });
  s.push_back(press_subject(IDC_EE_CANCEL));
  edit("IN", std::move(s));
  // A list A, IN, B becomes A, B, IX: the renamed type leaves its old place and goes to the end.
  // The removal made after that save was cancelled and must not show.
  std::vector<std::string> expected = production_before;
  expected.erase(std::find(expected.begin(), expected.end(), "IN"));
  expected.push_back("IX");
  EXPECT_EQ(ids_of(type("CI").production), expected);
  ASSERT_NE(editor->database().find_type(BasicId("IX")), nullptr);

  // Deleted again and saved this time: the city no longer produces it.
  Steps again{wait_open(), press_subject(SUBJECT_PROD_CONST_BY), choose_in(SUBJECT_PROD_CONST_BY, IDC_PCB_PROD_TYPES, "[CI]"),
              press_in(SUBJECT_PROD_CONST_BY, IDC_PC_PROD_DEL), press_subject(IDC_EE_SAVE_CLOSE)};
  // The type is opened by its new id; row_of would not find IN any more.
  edit("IX", std::move(again));
  // IX was the last entry, so dropping it gives the list expected without the type.
  expected.pop_back();
  EXPECT_EQ(ids_of(type("CI").production), expected);

  // Produced again and renamed in one opening, then deleted: the second save
  // finds the relation under the id the first one gave it.
  auto produces = [this](const char* id) {
    const auto list = ids_of(type("CI").production);
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  Steps rename{wait_open(), press_subject(SUBJECT_PROD_CONST_BY), choose_in(SUBJECT_PROD_CONST_BY, IDC_PCB_PROD_TYPES, "[CI]"),
               press_in(SUBJECT_PROD_CONST_BY, IDC_PC_PROD_ADD), press_subject(SUBJECT_BASIC)};
  // Only the second letter changes, which turns IX into IY.
  type_into(rename, SUBJECT_BASIC, IDC_BA_SECOND, "Y");
  rename.push_back(press_subject(IDC_EE_SAVE_CONTINUE));
  rename.push_back([&] { return produces("IY"); });
  rename.push_back([] {
    Hwnd list = dialog_item(pad(SUBJECT_PROD_CONST_BY), IDC_PC_PROD_LIST);
    // The row is found by the id in its item data, so the step does not depend on where the city
    // stands in the list.
    list_box_set_cur_sel(list, pads::row_with_data(list, BasicId("CI").Value()));
    return true;
  });
  rename.push_back(press_in(SUBJECT_PROD_CONST_BY, IDC_PC_PROD_DEL));
  rename.push_back(press_subject(IDC_EE_SAVE_CONTINUE));
  // Checked once instead of waited for: the type was produced as IY before this save and must be
  // gone as soon as it is done.
  rename.push_back([&] {
    EXPECT_FALSE(produces("IY"));
    return true;
  });
  rename.push_back(press_subject(IDC_EE_SAVE_CLOSE));
  edit("IX", std::move(rename));
  EXPECT_FALSE(produces("IY"));
  EXPECT_NE(editor->database().find_type(BasicId("IY")), nullptr);
}

// The database file ends a description at a line "#END_DESC#": typed into the
// description, such a line is refused on saving and the type keeps its text.
TEST_F(EntryEditorTest, ADescriptionLineThatReadsAsTheEndMarkerIsRefused) {
  open_veldmark();
  // A type without a description holds a null pointer; it is compared as an empty string here and
  // in the checks below.
  const std::string before = type("IN").description ? type("IN").description : "";
  Steps s{wait_open(), press_subject(SUBJECT_BASIC)};
  type_into(s, SUBJECT_BASIC, IDC_BA_DESCRIPTION, "Told");
  s.push_back([] {
    Hwnd e = dialog_item(pad(SUBJECT_BASIC), IDC_BA_DESCRIPTION);
    // Ctrl+End puts the caret behind "Told" and Return begins a second line, so the marker stands
    // alone on its line. The text is built with keys here because type_into replaces what the edit
    // holds.
    simulate_key(e, VK_END, MOD_CTRL);
    simulate_key(e, VK_RETURN);
    for (char c : std::string("#END_DESC#")) {
      if (std::isalnum(static_cast<unsigned char>(c))) simulate_typing(pad(SUBJECT_BASIC), std::string(1, c));
      else simulate_key_text(e, '8', std::string(1, c));
    }
    return true;
  });
  // The edit separates its lines with a carriage return and a line feed, and the check on saving
  // has to recognise the marker behind them.
  s.push_back([] { return dialog_item_text(pad(SUBJECT_BASIC), IDC_BA_DESCRIPTION) == "Told\r\n#END_DESC#"; });
  s.push_back(shot_pad(SUBJECT_BASIC, "dbeditors_description_end_marker"));
  s.push_back(press_subject(IDC_EE_SAVE_CONTINUE));
  s.push_back([this] {
    return saw_box("DB Errors: The following must be corrected:\r\n\r\n* No line of the Description may read #END_DESC#\r\n");
  });
  s.push_back([this, before] {
    // The refused text stays in the pad only; the type in the database still has its old
    // description, before and after the cancel.
    EXPECT_EQ(std::string(type("IN").description ? type("IN").description : ""), before);
    return true;
  });
  s.push_back(press_subject(IDC_EE_CANCEL));
  edit("IN", std::move(s));
  EXPECT_EQ(std::string(type("IN").description ? type("IN").description : ""), before);
  EXPECT_FALSE(saw_box(" saved"));
}

// Covers three ways to set a sound: a file from outside the database folder, a file already in it,
// and the list of built-in sounds. The buttons of the pad show the present choice, so the steps
// read the result from the button texts.
TEST_F(EntryEditorTest, SoundsComeFromTheBuiltInListOrAFileKeptInTheDatabaseFolder) {
  open_veldmark();
  const std::string folder = install.path("Data/DB/Unit/Veldmark");
  // Only the names and places of these files matter here, so a few bytes are enough content.
  testsupport::write_file(install.path("boom.wav"), "RIFF");
  testsupport::write_file(folder + "/inside.wav", "RIFF");
  std::vector<int> builtin;
  list_builtin_sound_ids(builtin);
  ASSERT_FALSE(builtin.empty());
  // Gives the fire sound a value before the editor copies the type, so that choosing nothing later
  // has something to clear.
  UnitType::set_string(type("IN").fire_sound, builtin_sound_name(builtin.front()));
  Steps s{wait_open(), press_subject(SUBJECT_BASIC)};
  // A file outside the folder is copied in; one inside is only named.
  s.push_back([this] {
    answer_file("boom.wav");
    return true;
  });
  s.push_back(press_in(SUBJECT_BASIC, IDC_BA_MOVE_SOUND));
  s.push_back([] { return dialog_item_text(pad(SUBJECT_BASIC), IDC_BA_MOVE_SOUND) == "boom.wav"; });
  // The answer has a step of its own before the press, because the dialog is answered while the
  // click is being handled.
  s.push_back([this] {
    answer_file("Data/DB/Unit/Veldmark/inside.wav");
    return true;
  });
  s.push_back(press_in(SUBJECT_BASIC, IDC_BA_LOST_SOUND));
  // The folder is cut off: the database stores the bare name of a file that lies beside it.
  s.push_back([] { return dialog_item_text(pad(SUBJECT_BASIC), IDC_BA_LOST_SOUND) == "inside.wav"; });
  // "0: Nothing" from the stock list clears the fire row.
  s.push_back([&] {
    EXPECT_EQ(dialog_item_text(pad(SUBJECT_BASIC), IDC_BA_FIRE_SOUND), builtin_sound_label(builtin.front()));
    return true;
  });
  s.push_back(press_in(SUBJECT_BASIC, IDC_BA_FIRE_STOCK));
  // The picker runs its own modal loop inside the click of the step before; the steps from here on
  // are run by ticks inside that loop.
  s.push_back([] { return dialog_open(IDD_SOUND_PICKER); });
  s.push_back([this] {
    screenshot(dialog(IDD_SOUND_PICKER), "dbeditors_sound_picker");
    dbtest::choose(dialog(IDD_SOUND_PICKER), IDC_SP_LIST, "0: Nothing");
    return true;
  });
  s.push_back(click_step(IDD_SOUND_PICKER, IDOK));
  // The pad is read only after the picker has closed and handed its choice back.
  s.push_back([] { return !dialog_open(IDD_SOUND_PICKER); });
  s.push_back([] {
    // No sound is a null pointer in the type, not an empty name, and the button shows it as
    // "-none-".
    EXPECT_EQ(ctx().working->fire_sound, nullptr);
    EXPECT_EQ(dialog_item_text(pad(SUBJECT_BASIC), IDC_BA_FIRE_SOUND), "-none-");
    return true;
  });
  s.push_back(press_in(SUBJECT_BASIC, IDC_BA_FIRE_PLAY));
  s.push_back([this] { return saw_box("Must Set A Sound First"); });
  s.push_back(press_subject(IDC_EE_SAVE_CLOSE));
  edit("IN", std::move(s));
  // Copied into the player's copy of the database folder.
  EXPECT_TRUE(fs::exists(install.mine("Data/DB/Unit/Veldmark/boom.wav")));
  EXPECT_STREQ(type("IN").move_sound, "boom.wav");
  EXPECT_STREQ(type("IN").death_sound, "inside.wav");
  EXPECT_EQ(type("IN").fire_sound, nullptr);
}

// Works on a city whose values are set directly in the database first: an unlimited capacity for
// the box to show, and a speed and range that the save has to bring back to 0.
TEST_F(EntryEditorTest, TheUnlimitedBoxOfACarrierAndItsCarryList) {
  open_veldmark();
  type("CI").portage_capacity = INT_MAX;
  type("CI").speed = 5;
  type("CI").range = 3;
  Steps s{wait_open(), press_subject(SUBJECT_TRANSPORT), [] {
            Hwnd p = pad(SUBJECT_TRANSPORT);
            // INT_MAX stands for unlimited. The edit then shows 1 and is disabled, and 1 is also
            // the capacity the type gets when the box is unchecked; checking it again restores
            // INT_MAX.
            EXPECT_EQ(dialog_button_checked(p, IDC_TP_UNLIMITED), 1);
            EXPECT_EQ(dialog_item_text(p, IDC_TP_CAP), "1");
            EXPECT_FALSE(is_enabled(dialog_item(p, IDC_TP_CAP)));
            return true;
          },
          press_in(SUBJECT_TRANSPORT, IDC_TP_UNLIMITED), [] { return ctx().working->portage_capacity == 1; },
          press_in(SUBJECT_TRANSPORT, IDC_TP_UNLIMITED), [] { return ctx().working->portage_capacity == INT_MAX; }};
  type_into(s, SUBJECT_TRANSPORT, IDC_TP_TYPE, "IN");
  s.push_back(press_in(SUBJECT_TRANSPORT, IDC_TP_STOP));
  s.push_back(press_in(SUBJECT_TRANSPORT, IDC_TP_SET));
  s.push_back([] {
    const auto& carry = ctx().working->can_carry;
    // Setting a type puts its entry at the end of the carry list with the stop mark, and exactly
    // one entry for it remains, whether or not the city carried it before.
    EXPECT_EQ(carry.back().type, BasicId("IN"));
    EXPECT_TRUE(carry.back().stops);
    EXPECT_EQ(std::count_if(carry.begin(), carry.end(), [](const TransportEntry& e) { return e.type == BasicId("IN"); }), 1);
    return true;
  });
  s.push_back(shot_pad(SUBJECT_TRANSPORT, "dbeditors_pad_transport_city"));
  s.push_back(press_subject(IDC_EE_SAVE_CLOSE));
  edit("CI", std::move(s));
  EXPECT_EQ(type("CI").portage_capacity, INT_MAX);
  EXPECT_EQ(type("CI").speed, 0);  // a city type does not move
  EXPECT_EQ(type("CI").range, 0);
}

}  // namespace

namespace {

// Pairs the subject of a pad with the last part of its picture's name.
struct PadShot {
  int subject;
  const char* name;
};
// The names ending in _infantry keep these pictures apart from the ones the test of the new type
// saves, such as dbeditors_pad_basic.
constexpr PadShot kPadShots[] = {
    {SUBJECT_BASIC, "basic_infantry"},         {SUBJECT_PROD_CONST, "prod_const_infantry"},
    {SUBJECT_BUILD_REPAIR, "build_repair"}, {SUBJECT_MOVEMENT, "movement"},
    {SUBJECT_TRANSPORT, "transport"},       {SUBJECT_SPOTTING, "spotting"},
    {SUBJECT_MV_COMBAT, "mv_combat"},       {SUBJECT_RNG_COMBAT, "rng_combat"},
    {SUBJECT_SIEGE, "siege"},               {SUBJECT_OTHER, "other"},
    {SUBJECT_PROD_CONST_BY, "prod_const_by_infantry"}, {SUBJECT_REPAIRED_BY, "repaired_by"},
    {SUBJECT_SPOTTED_BY, "spotted_by"},     {SUBJECT_TRANSPORTED_BY, "transported_by_infantry"},
    {SUBJECT_MV_ATTACKED_BY, "mv_attacked_by"}, {SUBJECT_RNG_ATTACKED_BY, "rng_attacked_by"},
    {SUBJECT_SIEGE_DEF_FOR, "siege_def_for"},
};

// Opens the pads one after another without closing them, so at the end they all exist together and
// the cancel has to destroy the whole set.
TEST_F(EntryEditorTest, EverySubjectOpensItsPadTitledForTheType) {
  open_veldmark();
  Steps s{wait_open()};
  for (const PadShot& p : kPadShots) {
    s.push_back(press_subject(p.subject));
    // The subject is copied into the step. A press only asks for the pad, so the step answers
    // false until the pad exists and is visible, and checks the button and title after that.
    s.push_back([subject = p.subject] {
      Hwnd w = pad(subject);
      if (!w || !is_visible(w)) return false;
      EXPECT_EQ(button_state(editor_window(), subject), 1);
      // Only the beginning is compared, since the rest of the title names the subject and differs
      // from pad to pad.
      EXPECT_EQ(window_text(w).rfind("IN Infantry", 0), 0u) << window_text(w);
      return true;
    });
    s.push_back(shot_pad(p.subject, std::string("dbeditors_pad_") + p.name));
  }
  s.push_back(press_subject(IDC_EE_CANCEL));
  edit("IN", std::move(s));
  EXPECT_TRUE(ctx().pads.empty());  // closing the editor destroys every pad
}

// At the first start's 600 x 580 main window in the screen's corner the pads,
// wider than the window, open wholly on the screen: every label and check box
// of the Basic Attributes pad where the user sees it, its captions whole.
TEST_F(EntryEditorTest, TheBasicAttributesPadOpensWhollyOnTheScreenOverASmallWindow) {
  // Opened by hand instead of through open_veldmark(), which would make the main window 1100 x 760
  // and leave the pad plenty of room.
  editor = new UnitDBEditor;
  start(editor, 600, 580);
  answer_file("Data/DB/Unit/Veldmark/UnitDB.ini");
  command(201);
  Steps s{wait_open(), press_subject(SUBJECT_BASIC)};
  s.push_back([] {
    Hwnd w = pad(SUBJECT_BASIC);
    if (!w || !is_visible(w)) return false;
    const Rect screen = work_area(Point{0, 0});
    const Rect r = window_rect(w);
    EXPECT_TRUE(dialogchecks::contains(screen, r)) << r.left << "," << r.top << " " << r.width() << "x" << r.height();
    for (Hwnd c : child_windows(w)) {
      // Hidden controls are not seen by the user, so their place does not count.
      if (!is_visible(c)) continue;
      EXPECT_TRUE(dialogchecks::contains(screen, window_rect(c))) << window_text(c) << " at " << window_rect(c).left;
    }
    for (const std::string& fault : dialogchecks::clipped_texts(w)) ADD_FAILURE() << fault;
    return true;
  });
  s.push_back(shot_pad(SUBJECT_BASIC, "dbeditors_basic_pad_small_window"));
  s.push_back(press_subject(IDC_EE_CANCEL));
  edit("IN", std::move(s));
}

// Checks three pads of one city that set entries for other types. Setting an entry replaces the
// one for the same type, or for the same type and level when spotting, and puts it at the end;
// what the pad does not show, such as terrain bonuses, has to survive the change.
TEST_F(EntryEditorTest, CombatAndSpottingEntriesAreSetReplacedAndRefused) {
  open_veldmark();
  // The city attacks infantry with terrain bonuses.
  UnitAttack attack('K', BasicId("IN"), 40);
  attack.terrain_bonus = {{'M', -20}, {'f', -10}};
  auto& table = type("CI").move_attacks;
  // Removes the city's own entries against infantry, so that the one inserted below is the only
  // one.
  table.erase(std::remove_if(table.begin(), table.end(), [](const UnitAttack& a) { return a.defender == BasicId("IN"); }),
              table.end());
  // Infantry goes to the front and another type to the end. The last entry is therefore not
  // infantry yet, and finding it there later proves that the new entry was put at the end.
  table.insert(table.begin(), attack);
  table.push_back(UnitAttack('K', BasicId("AR"), 30));
  const UnitAttack before = type("CI").find_move_attack(BasicId("IN"));
  // Without bonuses to begin with, the later check that they are kept would prove nothing.
  ASSERT_FALSE(before.terrain_bonus.empty());
  auto last_move = [] { return ctx().working->move_attacks.back(); };
  Steps s{wait_open(), press_subject(SUBJECT_MV_COMBAT)};
  // On this pad 1783 takes the id of the defender, 1784 the kind of attack, 2376 the probability,
  // and 1788 sets the entry.
  type_into(s, SUBJECT_MV_COMBAT, 1783, "IN");
  s.push_back(choose_in(SUBJECT_MV_COMBAT, 1784, "[K]"));
  type_into(s, SUBJECT_MV_COMBAT, 2376, "55");
  s.push_back(press_in(SUBJECT_MV_COMBAT, 1788));
  // The probability goes from 40 to 55 in the one entry for infantry, and its two terrain bonuses
  // are still there although the pad was not told about them.
  s.push_back([&] {
    const UnitAttack a = last_move();
    EXPECT_EQ(a.defender, BasicId("IN"));
    EXPECT_EQ(a.probability, 55);
    EXPECT_EQ(a.terrain_bonus.size(), before.terrain_bonus.size());
    const auto& table = ctx().working->move_attacks;
    EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const UnitAttack& e) { return e.defender == BasicId("IN"); }), 1);
    return true;
  });
  // Capture with "Change Into..." but no type is refused.
  s.push_back(choose_in(SUBJECT_MV_COMBAT, 1784, "[C]"));
  s.push_back(press_in(SUBJECT_MV_COMBAT, 1786));
  s.push_back(press_in(SUBJECT_MV_COMBAT, 1788));
  // The last entry is still the 'K' attack set before, so the incomplete capture was not added.
  s.push_back([&] {
    EXPECT_EQ(last_move().attack_type, 'K');
    return true;
  });
  // The movement pad's probability takes two digits, the range pad's more.
  type_into(s, SUBJECT_MV_COMBAT, 2376, "12");
  s.push_back([] {
    Hwnd e = dialog_item(pad(SUBJECT_MV_COMBAT), 2376);
    // Puts the caret behind the 2 with nothing selected, so the 3 would be added as a third digit
    // and not replace anything.
    edit_set_selection(e, 2, 2);
    simulate_typing(pad(SUBJECT_MV_COMBAT), "3");
    return true;
  });
  s.push_back([] { return dialog_item_text(pad(SUBJECT_MV_COMBAT), 2376) == "12"; });
  s.push_back(shot_pad(SUBJECT_MV_COMBAT, "dbeditors_pad_mv_combat_set"));
  s.push_back(press_subject(SUBJECT_RNG_COMBAT));
  type_into(s, SUBJECT_RNG_COMBAT, 1841, "AR");
  type_into(s, SUBJECT_RNG_COMBAT, 2380, "120");
  s.push_back(press_in(SUBJECT_RNG_COMBAT, 1846));
  s.push_back([] {
    // No kind of attack was chosen on this pad; the new entry then has 'X' and changes no type.
    const UnitAttack a = ctx().working->range_attacks.back();
    EXPECT_EQ(a.defender, BasicId("AR"));
    EXPECT_EQ(a.attack_type, 'X');
    EXPECT_EQ(a.probability, 120);
    EXPECT_FALSE(a.change_into);
    return true;
  });
  // A range for a type and level replaces the one it had; another level is a second entry.
  s.push_back(press_subject(SUBJECT_SPOTTING));
  type_into(s, SUBJECT_SPOTTING, IDC_SP_TYPE, "AR");
  type_into(s, SUBJECT_SPOTTING, IDC_SP_RANGE, "4");
  s.push_back(choose_in(SUBJECT_SPOTTING, IDC_SP_LEVEL, "AIR"));
  s.push_back(press_in(SUBJECT_SPOTTING, IDC_SP_ADD));
  type_into(s, SUBJECT_SPOTTING, IDC_SP_RANGE, "5");
  // The type and the level are still those of the first Add, so the range 5 replaces the 4. The
  // next Add, with the ground level, keeps both entries: one for the air, one for the ground.
  s.push_back(press_in(SUBJECT_SPOTTING, IDC_SP_ADD));
  s.push_back(choose_in(SUBJECT_SPOTTING, IDC_SP_LEVEL, "GRD"));
  s.push_back(press_in(SUBJECT_SPOTTING, IDC_SP_ADD));
  s.push_back([] {
    int air = 0, ground = 0;
    for (const TypeValuePair& e : ctx().working->scan_ranges)
      if (e.type == BasicId("AR")) (e.value2 == SIGHT_OVERFLIGHT ? air : ground) += 1;
    EXPECT_EQ(air, 1);
    EXPECT_EQ(ground, 1);
    const TypeValuePair& last = ctx().working->scan_ranges.back();
    EXPECT_EQ(last.value2, SIGHT_GROUND);
    EXPECT_EQ(last.value, 5);
    // After an Add no row of the list is selected.
    EXPECT_EQ(list_box_cur_sel(dialog_item(pad(SUBJECT_SPOTTING), IDC_SP_UNITS)), -1);
    return true;
  });
  s.push_back(shot_pad(SUBJECT_SPOTTING, "dbeditors_pad_spotting_set"));
  s.push_back(press_subject(IDC_EE_SAVE_CLOSE));
  edit("CI", std::move(s));
  EXPECT_EQ(type("CI").find_move_attack(BasicId("IN")).probability, 55);
  EXPECT_EQ(type("CI").move_attacks.back().defender, BasicId("IN"));
  EXPECT_EQ(type("CI").range_attacks.back().probability, 120);
}

// The By pads are opened for infantry but describe what other types do to it. The entries wait in
// the relations of the editor, and the save writes them into the attacker, the spotter, the
// defender and the repairer, where the checks after edit() look for them.
TEST_F(EntryEditorTest, TheByPadsSetTheOtherTypesEntriesThatASaveWritesIntoThem) {
  open_veldmark();
  Steps s{wait_open(), press_subject(SUBJECT_MV_ATTACKED_BY),
          // Nothing is set before an other type is chosen.
          press_in(SUBJECT_MV_ATTACKED_BY, 1788), [] { return ctx().relations.move_attackers.count(BasicId("ZZ").Value()) == 0; },
          choose_in(SUBJECT_MV_ATTACKED_BY, 2584, "[AR]"), choose_in(SUBJECT_MV_ATTACKED_BY, 1784, "[K]")};
  type_into(s, SUBJECT_MV_ATTACKED_BY, 2376, "33");
  s.push_back(press_in(SUBJECT_MV_ATTACKED_BY, 1788));
  s.push_back(press_subject(SUBJECT_SPOTTED_BY));
  s.push_back(choose_in(SUBJECT_SPOTTED_BY, IDC_SPB_TYPES, "[CI]"));
  type_into(s, SUBJECT_SPOTTED_BY, IDC_SP_RANGE, "6");
  s.push_back(choose_in(SUBJECT_SPOTTED_BY, IDC_SP_LEVEL, "SUB"));
  s.push_back(press_in(SUBJECT_SPOTTED_BY, IDC_SP_ADD));
  s.push_back(shot_pad(SUBJECT_SPOTTED_BY, "dbeditors_pad_spotted_by_set"));
  // A siege bonus of 0 is refused here.
  s.push_back(press_subject(SUBJECT_SIEGE_DEF_FOR));
  s.push_back(choose_in(SUBJECT_SIEGE_DEF_FOR, IDC_SDF_TYPES, "[CI]"));
  type_into(s, SUBJECT_SIEGE_DEF_FOR, IDC_SG_BONUS, "0");
  // Filled by one step and read by another, so it is shared by pointer. It has to be copied when
  // the step runs, because the relations are only loaded once the editor is open.
  auto defended = std::make_shared<std::map<int, TypeValue>>();
  s.push_back([defended] {
    *defended = ctx().relations.siege_defender_for;
    return true;
  });
  s.push_back(press_in(SUBJECT_SIEGE_DEF_FOR, IDC_SG_ADD));
  s.push_back([defended] {
    const auto& now = ctx().relations.siege_defender_for;
    // The same number of entries, each found under its old key with its old value, shows that the
    // bonus of 0 neither added nor changed or removed one.
    EXPECT_EQ(now.size(), defended->size());
    for (const auto& [key, e] : now) EXPECT_EQ(e.value, defended->at(key).value);
    return true;
  });
  type_into(s, SUBJECT_SIEGE_DEF_FOR, IDC_SG_BONUS, "3");
  s.push_back(press_in(SUBJECT_SIEGE_DEF_FOR, IDC_SG_ADD));
  s.push_back(press_subject(SUBJECT_REPAIRED_BY));
  s.push_back(choose_in(SUBJECT_REPAIRED_BY, IDC_RB_TYPES, "[EN]"));
  type_into(s, SUBJECT_REPAIRED_BY, IDC_BR_AMOUNT, "2");
  s.push_back(press_in(SUBJECT_REPAIRED_BY, IDC_BR_REPAIR_ADD));
  s.push_back(press_subject(IDC_EE_SAVE_CLOSE));
  edit("IN", std::move(s));
  // Each entry lies at the end of the other type's list and names infantry as its object.
  const UnitAttack attack = type("AR").move_attacks.back();
  EXPECT_EQ(attack.defender, BasicId("IN"));
  EXPECT_EQ(attack.attack_type, 'K');
  EXPECT_EQ(attack.probability, 33);
  const TypeValuePair spotted = type("CI").scan_ranges.back();
  EXPECT_EQ(spotted.type, BasicId("IN"));
  EXPECT_EQ(spotted.value, 6);
  EXPECT_EQ(spotted.value2, SIGHT_SUB);
  // The 0 was refused but the 3 typed after it was accepted, so the refusal did not block the pad.
  EXPECT_EQ(type("CI").siege_defender_value(BasicId("IN")), 3);
  ASSERT_FALSE(type("EN").repair.empty());
  EXPECT_EQ(type("EN").repair.back().type, BasicId("IN"));
  EXPECT_EQ(type("EN").repair.back().value, 2);
}

// Works on the lists that belong to the type itself. Everything is checked on the editor's working
// copy, and the cancel at the end leaves the city in the database as it was.
TEST_F(EntryEditorTest, TheTypesOwnListsKeepOneEntryPerTypeOrLetter) {
  open_veldmark();
  // Looks up the working copy on each call, because there is none yet while the steps are being
  // built.
  auto w = []() -> UnitType& { return *ctx().working; };
  Steps s{wait_open(), press_subject(SUBJECT_PROD_CONST)};
  // Adding a produced type again replaces it at the end.
  type_into(s, SUBJECT_PROD_CONST, IDC_PC_PROD_ID, "IN");
  type_into(s, SUBJECT_PROD_CONST, IDC_PC_INIT, "3");
  type_into(s, SUBJECT_PROD_CONST, IDC_PC_REP, "2");
  s.push_back(press_in(SUBJECT_PROD_CONST, IDC_PC_PROD_ADD));
  s.push_back([&] {
    const auto& list = w().production;
    EXPECT_EQ(list.back().type, BasicId("IN"));
    EXPECT_EQ(list.back().value, 3);
    EXPECT_EQ(list.back().value2, 2);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const TypeValuePair& e) { return e.type == BasicId("IN"); }), 1);
    // Also makes sure that there are two rows, which the step that moves the second one up needs.
    return list.size() >= 2;
  });
  // Up on the second row swaps the first two and keeps the moved one selected.
  s.push_back([&] {
    // A copy, not a reference: the click changes the list, and the old order is needed for the
    // comparison.
    auto before = w().production;
    Hwnd list = dialog_item(pad(SUBJECT_PROD_CONST), IDC_PC_PROD_LIST);
    list_box_set_cur_sel(list, 1);
    simulate_click(dialog_item(pad(SUBJECT_PROD_CONST), IDC_PC_PROD_UP));
    EXPECT_EQ(w().production[0].type, before[1].type);
    EXPECT_EQ(w().production[1].type, before[0].type);
    EXPECT_EQ(list_box_cur_sel(list), 0);
    return true;
  });
  // Repairs: the second amount for a type replaces the first; Del leaves it in the edits.
  s.push_back(press_subject(SUBJECT_BUILD_REPAIR));
  type_into(s, SUBJECT_BUILD_REPAIR, IDC_BR_REPAIR_ID, "AR");
  type_into(s, SUBJECT_BUILD_REPAIR, IDC_BR_AMOUNT, "2");
  s.push_back(press_in(SUBJECT_BUILD_REPAIR, IDC_BR_REPAIR_ADD));
  type_into(s, SUBJECT_BUILD_REPAIR, IDC_BR_AMOUNT, "5");
  s.push_back(press_in(SUBJECT_BUILD_REPAIR, IDC_BR_REPAIR_ADD));
  s.push_back([&] {
    // A reference to the live list, so the check after Del sees the list without the removed
    // entry.
    const auto& list = w().repair;
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const TypeValue& e) { return e.type == BasicId("AR"); }), 1);
    EXPECT_EQ(list.back().value, 5);
    Hwnd rows = dialog_item(pad(SUBJECT_BUILD_REPAIR), IDC_BR_REPAIR_LIST);
    list_box_set_cur_sel(rows, pads::row_with_data(rows, BasicId("AR").Value()));
    // Empties the edit first; if "AR" is in it after Del, it was Del that put the removed entry
    // back for editing.
    set_dialog_item_text(pad(SUBJECT_BUILD_REPAIR), IDC_BR_REPAIR_ID, "");
    simulate_click(dialog_item(pad(SUBJECT_BUILD_REPAIR), IDC_BR_REPAIR_DEL));
    EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](const TypeValue& e) { return e.type == BasicId("AR"); }));
    EXPECT_EQ(dialog_item_text(pad(SUBJECT_BUILD_REPAIR), IDC_BR_REPAIR_ID), "AR");
    EXPECT_EQ(dialog_item_text(pad(SUBJECT_BUILD_REPAIR), IDC_BR_AMOUNT), "5");
    return true;
  });
  // An impassable letter is stored as the largest cost and listed as "I"; a cost of 0 is refused.
  s.push_back(press_subject(SUBJECT_MOVEMENT));
  type_into(s, SUBJECT_MOVEMENT, IDC_MV_LETTER, "X");
  type_into(s, SUBJECT_MOVEMENT, IDC_MV_COST, "0");
  s.push_back(press_in(SUBJECT_MOVEMENT, IDC_MV_SET));
  s.push_back([&] {
    // '?' has no cost of its own and gives the default to compare with; had the 0 been stored, X
    // would differ from it.
    EXPECT_EQ(w().move_cost_of('X'), w().move_cost_of('?'));  // still the class default
    return true;
  });
  s.push_back(press_in(SUBJECT_MOVEMENT, IDC_MV_IMPASSABLE));
  s.push_back(press_in(SUBJECT_MOVEMENT, IDC_MV_SET));
  s.push_back([&] {
    EXPECT_EQ(w().move_costs.back().terrain, 'X');
    EXPECT_EQ(w().move_costs.back().value, INT_MAX);
    // Rows of this list carry the terrain letter as item data, so the row of X is found without
    // knowing its position.
    Hwnd rows = dialog_item(pad(SUBJECT_MOVEMENT), IDC_MV_COST_LIST);
    EXPECT_EQ(list_box_text(rows, pads::row_with_data(rows, 'X')), "X = I");
    return true;
  });
  s.push_back(shot_pad(SUBJECT_MOVEMENT, "dbeditors_pad_movement_set"));
  s.push_back(press_subject(IDC_EE_CANCEL));
  edit("CI", std::move(s));
}

}  // namespace


namespace {

// The database file keeps each name on one line and ends a description at
// "#END_DESC#": a type whose texts would shift the file's lines is refused.
TEST(EntryRules, TextsThatWouldShiftTheDatabaseFileAreRefused) {
  const std::string names = "* Names and the morph language must each fit on one line\r\n";
  const std::string description = "* No line of the Description may read #END_DESC#\r\n";
  struct Case {
    // A pointer to a member, so that one loop can fill a different text field of the type for each
    // case.
    char* UnitType::* field;
    const char* text;
    std::string rule;
  };
  // The line breaks come in three forms, alone or paired, and the marker stands in the middle of a
  // description as well as being all of it. The last two cases must pass: a description may have
  // several lines as long as none is the marker.
  const Case cases[] = {
      {&UnitType::long_name, "Long\r\nName", names},
      {&UnitType::short_name, "Short\nName", names},
      {&UnitType::abbreviation, "A\rB", names},
      {&UnitType::morph_language, "one\r\ntwo", names},
      {&UnitType::description, "Told\r\n#END_DESC#\r\nmore", description},
      {&UnitType::description, "#END_DESC#", description},
      {&UnitType::description, "Told\r\nin two lines", ""},
      {&UnitType::long_name, "One line", ""},
  };
  for (const Case& c : cases) {
    // A fresh type for each case, with an id and hit values that pass the other rules. Only the
    // text under test can then cause an error, which the cases with an empty rule confirm.
    UnitType t;
    t.basic_id = BasicId("QQ");
    t.proven_hits = 1;
    t.hardened_hits = 2;
    UnitType::set_string(t.*c.field, c.text);
    const std::string errors = unit_entry_errors(t);
    if (c.rule.empty())
      EXPECT_EQ(errors, "") << c.text;
    else
      EXPECT_EQ(errors, "The following must be corrected:\r\n\r\n" + c.rule) << c.text;
  }
}

}  // namespace
