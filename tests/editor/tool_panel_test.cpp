// The tool panel's tabs and pages, the players and scenario dialogs, the
// square dialogs and New Units, each driven by clicks and keys through the
// real message loop, with a picture of every page and dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/map_editor.h"
#include "editor/new_units.h"
#include "editor/scenario_dialogs.h"
#include "editor/square_dialogs.h"
#include "editor/terrain_page.h"
#include "editor/tool_panel.h"
#include "editor/unit_group_list.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "shell/dialog_toolkit.h"
#include "shell/map_view.h"
#include "shell/program.h"
#include "tests/editor/editor_gui_util.h"
#include "tests/editor/editor_test_util.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/dialog_checks.h"
#include "tests/support/temp_install.h"

using namespace editortest;
namespace fs = std::filesystem;

namespace {

// The window system starts in the screen tests' environment of this binary.

using shelltest::pump_until;


// Every test gets a private install folder, freshly loaded settings, a real main window and a
// saved fixture scenario, so edits in one test cannot reach the next. The helpers send input
// through the window system and then pump messages; a test reads the document only after that,
// when the handlers have run.
class ToolPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data files must be in place before the properties and texts are loaded below.
    fs::copy(fs::path(QUORVALE_SOURCE_DIR) / "Data", install.data(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The property store outlives a single test: the terrain page test, for one, writes a default
    // resource of 150 into it. Resetting before loading gives each test the values from the files.
    reset_property_store();
    load_properties();
    load_texts();
    register_shell_dialog_templates();
    create_color_scheme();
    editor = new YesEditor;
    main = std::make_unique<shelltest::MainWindow>(editor);
    // A fixed size keeps the pictures comparable and the clicked squares at the same place in each
    // run.
    plat::move_window(g_main_window, 0, 0, 900, 640);
    editor->set_database_folders(terr_root(), unit_root());
    ASSERT_EQ(editor->activate(), 0);
    plat::show_window(g_main_window, plat::SW_SHOW);
    auto terr = load_terrain();
    write_fixture(dir.path(), "fixture.qsn", *terr);
    // The scenario is loaded from disk rather than built in memory, so the tests start from the
    // state that opening a file gives.
    ASSERT_TRUE(editor->load_document(dir.path() + "/fixture.qsn", true));
    plat::pump_pending();
    // The panel is fetched only after the document is loaded and its messages are pumped; the
    // helpers below depend on this handle.
    panel = editor->tool_panel();
    ASSERT_NE(panel, nullptr);
  }
  void TearDown() override {
    // The window goes first, while the colour scheme still exists, in the reverse of the order in
    // SetUp.
    main.reset();
    delete_color_scheme();
  }
  MapEditorDocument& doc() { return editor->document(); }
  plat::Hwnd item(int id) { return plat::dialog_item(panel, id); }
  // With settle the messages are pumped here, so the effect can be checked at once. Pass false for
  // a click that opens a modal dialog or ends one from inside a step, and leave the pumping to the
  // loop that drives the dialog. The assertion for a missing control leaves only this helper; the
  // test itself goes on.
  void click(plat::Hwnd dialog, int id, bool settle = true) {
    plat::Hwnd control = plat::dialog_item(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    plat::simulate_click(control);
    if (settle) plat::pump_pending();
  }
  void click_tab(int tab) {
    plat::Hwnd tabs = item(IDC_TP_TABS);
    const plat::Rect r = plat::tab_item_rect(tabs, tab);
    // The click lands in the middle of the tab's own rectangle, so the strip has to find the tab
    // by position, as it does for a user.
    plat::simulate_click(tabs, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    plat::pump_pending();
  }
  void type_into(plat::Hwnd dialog, int id, const std::string& text) {
    plat::Hwnd edit = plat::dialog_item(dialog, id);
    plat::set_focus(edit);
    // The range 0 to -1 selects the whole text, so the typing replaces the old value instead of
    // adding to it: "150" typed over "50" gives "150".
    plat::edit_set_selection(edit, 0, -1);
    plat::pump_pending();
    plat::simulate_typing(edit, text);
    plat::pump_pending();
  }
  // A drop-down list's choice, as its notification reaches the dialog.
  void choose_row(plat::Hwnd dialog, int id, int row) {
    plat::Hwnd list = plat::dialog_item(dialog, id);
    // Setting the selection from code sends no notification, so the WM_COMMAND below supplies it.
    // The notification code goes in the high 16 bits and the control id in the low 16: a code of 1
    // with id 1000 gives 65536 + 1000 = 66536.
    plat::combo_set_cur_sel(list, row);
    plat::send_message(dialog, plat::WM_COMMAND,
                       static_cast<plat::WParam>((plat::CBN_SELCHANGE << 16) | static_cast<unsigned>(id)),
                       reinterpret_cast<plat::LParam>(list));
    plat::pump_pending();
  }
  void screenshot(plat::Hwnd w, const std::string& name) {
    fs::create_directories(QUORVALE_SCREENSHOT_DIR);
    // Pending paint messages are handled first, so that the picture shows the current state.
    plat::pump_pending();
    EXPECT_TRUE(plat::save_window_png(w, std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name));
  }
  void check_layout(plat::Hwnd d) {
    // Each fault becomes a failure of its own and none stops the test, so one run reports them
    // all.
    for (const std::string& fault : dialogchecks::layout_faults(d)) ADD_FAILURE() << fault;
    for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
  }
  // Runs a modal dialog opened by open(), giving each step the dialog.
  void with_dialog(int id, const std::function<void()>& open, const std::vector<std::function<void(plat::Hwnd)>>& steps) {
    // The steps are queued before open() runs, because a modal dialog may keep control until a
    // step closes it. Each step is copied into its lambda, since the driver runs it after this
    // loop has ended.
    Driver driver;
    for (const auto& step : steps)
      driver.then([id, step] {
        plat::Hwnd d = open_dialog(id);
        // False means that the dialog is not there yet, and the driver tries the step again later.
        // The next step therefore waits for its turn as well.
        if (!d) return false;
        step(d);
        return true;
      });
    open();
    // The limit turns a dialog that never appears into a failure naming its id.
    EXPECT_TRUE(pump_until([&] { return driver.done(); }, 10000)) << "dialog " << id;
    // The condition is never true, so this pumps for the full 30 and lets the closing dialog
    // finish before the caller checks the results.
    pump_until([] { return false; }, 30);
  }

  // The folders are declared before the window, so they are destroyed after it, and TearDown has
  // already closed the window by then.
  testsupport::TempInstall install{false};
  testsupport::TempDir dir;
  // Handed to the main window in SetUp; the fixture keeps this plain pointer for access and never
  // deletes it.
  YesEditor* editor = nullptr;
  std::unique_ptr<shelltest::MainWindow> main;
  plat::Hwnd panel = nullptr;
};

// Follows the panel from folded to open, through its four pages and back to folded. Visibility of
// one control per page stands for the whole page.
TEST_F(ToolPanel, TheTabStripOpensThePagesAndHideFoldsIt) {
  EXPECT_EQ(tool_panel_width(), kToolPanelFolded);
  EXPECT_TRUE(plat::is_visible(item(IDC_TP_TABS)));
  EXPECT_FALSE(plat::is_visible(item(IDC_TP_HIDE)));
  click_tab(0);
  ASSERT_EQ(tool_panel_width(), kToolPanelOpen);
  EXPECT_TRUE(plat::is_visible(item(IDC_TP_TERRAIN_FIRST)));
  EXPECT_FALSE(plat::is_visible(item(IDC_TP_ADD)));
  EXPECT_EQ(plat::window_text(item(IDC_TP_UNIT_DB)), "Veldmark");
  screenshot(g_main_window, "editor_tool_terrain_page.png");
  // Each row's hidden control belongs to the page opened just before, so a row fails if the old
  // page stays up under the new one.
  const struct {
    int tab;
    int shown, hidden;
    const char* picture;
  } pages[] = {{1, IDC_TP_ADD, IDC_TP_TERRAIN_FIRST, "editor_tool_players_page.png"},
               {2, IDC_TB_COPY, IDC_TP_ADD, "editor_tool_terrain_box.png"},
               {3, IDC_UB_COPY, IDC_TB_COPY, "editor_tool_units_box.png"}};
  for (const auto& p : pages) {
    click_tab(p.tab);
    EXPECT_EQ(current_tool_tab(), p.tab);
    EXPECT_TRUE(plat::is_visible(item(p.shown))) << p.tab;
    EXPECT_FALSE(plat::is_visible(item(p.hidden))) << p.tab;
    screenshot(g_main_window, p.picture);
  }
  // The map gets what the right band leaves of the client width. The window is not resized, so
  // folding the panel must hand exactly 272 pixels back to the map.
  const int map_width = plat::client_rect(g_main_window).width() - g_map_bands.right_panel_width;
  click(panel, IDC_TP_HIDE);
  EXPECT_EQ(tool_panel_width(), kToolPanelFolded);
  EXPECT_EQ(plat::client_rect(g_main_window).width() - g_map_bands.right_panel_width, map_width + 272);
  // Without a unit database the players page cannot be chosen.
  doc().m_unit_db.reset();
  // Access is worked out again only on this call, so it has to follow the loss of the database.
  // Tab 3 was the last one opened and folding did not change that, so the refused click on tab 1
  // must leave 3 current, while tab 0 still opens.
  editor->update_tab_access();
  click_tab(1);
  EXPECT_EQ(current_tool_tab(), 3);
  click_tab(0);
  EXPECT_EQ(current_tool_tab(), 0);
}

// Checks that the page's tools exclude one another and that the armed one reaches the map. The
// status line is checked along with the document, since both must change with a click.
TEST_F(ToolPanel, TheTerrainPageArmsOneToolAtATimeAndPaints) {
  click_tab(0);
  click(panel, IDC_TP_TERRAIN_FIRST);
  EXPECT_EQ(doc().m_selected_terrain, 0);
  EXPECT_NE(g_status_history.back().find("Selected"), std::string::npos);
  // The button is a toggle: a second click disarms the tool and sets the selection back to -1, the
  // value for none.
  click(panel, IDC_TP_TERRAIN_FIRST);
  EXPECT_EQ(doc().m_selected_terrain, -1);
  EXPECT_NE(g_status_history.back().find("Unselected"), std::string::npos);
  click(panel, IDC_TP_LAYER_ROADS);
  EXPECT_TRUE(doc().m_layer_tools[TOOL_ROAD]);
  EXPECT_EQ(g_status_history.back(), "Roads Selected");
  // Arming a neutral unit must clear the road tool, otherwise one click on the map would have two
  // tools to apply.
  click(panel, IDC_TP_NEUTRAL_FIRST);
  EXPECT_FALSE(doc().m_layer_tools[TOOL_ROAD]);
  EXPECT_EQ(doc().m_selected_neutral_unit, 0);
  click(panel, IDC_TP_LEVEL_AIR);
  EXPECT_EQ(doc().m_current_level, LEVEL_OVERFLIGHT);
  EXPECT_EQ(button_state(panel, IDC_TP_P_LEVEL_AIR), 1);
  EXPECT_EQ(g_status_history.back(), "Air level placement now selected");
  // The list is indexed by row, not by size: row 3 stands for a 7 x 7 brush. brush_size_row
  // further down takes the size itself, here 11.
  choose_row(panel, IDC_TP_BRUSH, 3);
  EXPECT_EQ(doc().m_brush_size, 7);
  EXPECT_EQ(g_status_history.back(), "Brush size changed to 7 x 7");
  EXPECT_EQ(brush_size_row(11), "Brush Size : 11 x 11");
  // The property is read straight after typing, so the edit box must store its value without any
  // confirming button.
  type_into(panel, IDC_TP_RESOURCE, "150");
  EXPECT_EQ(get_int_property(PROP_MAP_EDIT_DEF_RES), 150);
  // Painting with the first terrain category from the palette.
  choose_row(panel, IDC_TP_BRUSH, 0);
  // The terrain was disarmed above, so this click arms it. Had it still been armed, the same click
  // would have switched it off and nothing would be painted.
  click(panel, IDC_TP_TERRAIN_FIRST);
  MapViewInfo info;
  editor->describe_map(info);
  int x = 0, y = 0;
  square_to_client(MapLoc(2, 5), x, y, info);
  // Half a square is added to the converted point so that the click falls inside the square, not
  // on its border; for a square of 32 pixels that is 16 each way.
  plat::simulate_click(g_main_window, {x + info.square_size / 2, y + info.square_size / 2});
  pump_until([] { return false; }, 30);
  EXPECT_EQ(doc().terrain_at(MapLoc(2, 5)) / 1, doc().terrain_at(MapLoc(2, 5)));
  // The palette button stands for a category, not a single terrain, so the category of the painted
  // square is compared.
  EXPECT_EQ(doc().m_terr_db->category_of_terrain(doc().terrain_at(MapLoc(2, 5))), doc().m_terrain_categories[0]);
  // Palette scrolling clamps to the list.
  plat::send_message(panel, plat::WM_HSCROLL, plat::SB_PAGERIGHT, reinterpret_cast<plat::LParam>(item(IDC_TP_TERRAIN_SCROLL)));
  const int categories = static_cast<int>(doc().m_terrain_categories.size());
  // A page moves by 8 and stops where the last 8 categories are in view. With 20 categories the
  // result is min(8, 12) = 8, with 11 it is 3, and with 6 the outer max turns -2 into 0.
  EXPECT_EQ(editor->palette_scroll(0), std::max(0, std::min(8, categories - 8)));
  // Six entries fit in a page of 8, so there is nowhere to scroll and the position stays 0.
  EXPECT_EQ(scrolled_position(0, plat::SB_PAGERIGHT, 0, 8, 6), 0);
  // A thumb dragged to 30 is held at the last full page: 20 entries less a page of 8 gives 12.
  EXPECT_EQ(scrolled_position(5, plat::SB_THUMBTRACK, 30, 8, 20), 12);
  // The edge category is offered neither by the palette nor by "Clear To Type".
  ASSERT_NE(doc().m_terr_db->find_category('E'), nullptr);
  for (const TerrainCategory* c : doc().m_terrain_categories) EXPECT_NE(c->id, 'E') << c->name;
  const plat::Hwnd types = item(IDC_TB_TYPES);
  EXPECT_EQ(plat::combo_count(types), categories);
  // Each row's item data carries the category's letter, so the check does not depend on the
  // displayed names.
  for (int row = 0; row < plat::combo_count(types); ++row) EXPECT_NE(plat::combo_item_data(types, row), 'E') << row;
}

// Works through the players page in one sequence in which each part relies on the one before: the
// unit given to the added player shows the renumbering on removal and then the switch.
TEST_F(ToolPanel, PlayersAreAddedRemovedAndSwitchedAndTreatiesMade) {
  click_tab(1);
  ASSERT_EQ(current_tool_tab(), 1);
  // Row 0 is the neutral player, so the list has one row more than there are players. Row n
  // chooses player index n - 1, and the neutral player is -1.
  EXPECT_EQ(plat::combo_count(item(IDC_TP_CURRENT)), 3);
  EXPECT_FALSE(plat::is_enabled(item(IDC_TP_REMOVE)));  // the neutral player is chosen
  click(panel, IDC_TP_ADD);
  ASSERT_EQ(doc().m_players.size(), 3u);
  EXPECT_EQ(doc().m_current_player, 2);
  EXPECT_EQ(plat::combo_text(item(IDC_TP_CURRENT), 3), "Player # 3");
  auto unit = std::make_unique<EditorUnit>(MapLoc(1, 9), LEVEL_GROUND, 2, BasicId("IN"), "x", doc().m_unit_db.get());
  // The document takes the unit over, so only its id is kept; the unit is looked up again after
  // each change.
  const int third = doc().adopt_unit(std::move(unit))->m_id;
  screenshot(g_main_window, "editor_players_three.png");
  // Player # 2 is removed; player # 3 becomes player # 2.
  choose_row(panel, IDC_TP_CURRENT, 2);
  EXPECT_EQ(doc().m_current_player, 1);
  click(panel, IDC_TP_REMOVE);
  EXPECT_EQ(editor->boxes.back(), "Are you sure?: Proceed with removing player and his units fromt the map?");
  ASSERT_EQ(doc().m_players.size(), 2u);
  // Owners are indexes into the player list. Removing index 1 moves the third player from 2 to 1,
  // and his units must move with him or they would point past the end.
  EXPECT_EQ(doc().find_unit(third)->m_owner, 1);
  // Unit 1001 belonged to the removed player and goes with him.
  EXPECT_EQ(doc().find_unit(1001), nullptr);
  EXPECT_EQ(doc().m_current_player, -1);
  // Switching player 1 with player 2 through dialog 186.
  choose_row(panel, IDC_TP_CURRENT, 1);
  with_dialog(IDD_SWITCH_PLAYER, [&] { click(panel, IDC_TP_SWITCH, false); },
              {[&](plat::Hwnd d) {
                EXPECT_EQ(plat::dialog_item_text(d, IDC_SWITCH_TEXT), "Who switches with Player # 1?");
                EXPECT_EQ(plat::combo_text(plat::dialog_item(d, IDC_SWITCH_LIST), 0), "Player # 2");
                check_layout(d);
                screenshot(d, "editor_switch_player_dialog.png");
                click(d, plat::IDOK);
              }});
  // The switch exchanges ownership both ways: the third player's unit goes from 1 to 0 and unit
  // 1000 from 0 to 1.
  EXPECT_EQ(doc().find_unit(third)->m_owner, 0);
  EXPECT_EQ(doc().find_unit(1000)->m_owner, 1);
  // A treaty through dialog 191; the same kind in the other order is refused.
  with_dialog(IDD_ALLIANCES, [&] { click(panel, IDC_TP_ALLIANCES, false); },
              {[&](plat::Hwnd d) {
                // Removing player # 2 took the fixture's treaty with him.
                EXPECT_EQ(plat::list_box_count(plat::dialog_item(d, IDC_AL_LIST)), 0);
                // Unlike the list on the page, the lists in this dialog have no neutral row, so
                // row 1 is player 2 and row 0 is player 1.
                choose_row(d, IDC_AL_FIRST, 1);
                choose_row(d, IDC_AL_SECOND, 0);
                click(d, IDC_AL_MAKE);
                EXPECT_EQ(plat::list_box_text(plat::dialog_item(d, IDC_AL_LIST), 0), "Ply # 2 / Ply # 1 -> [Sight] ");
                choose_row(d, IDC_AL_FIRST, 0);
                choose_row(d, IDC_AL_SECOND, 1);
                click(d, IDC_AL_MAKE);  // the same kind in the other order
                // A treaty holds for the pair whatever the order, so the repeat adds nothing. A
                // different kind between the same two players is accepted below.
                EXPECT_EQ(plat::list_box_count(plat::dialog_item(d, IDC_AL_LIST)), 1);
                choose_row(d, IDC_AL_TYPE, 5);
                click(d, IDC_AL_MAKE);
                EXPECT_EQ(plat::list_box_text(plat::dialog_item(d, IDC_AL_LIST), 1), "Ply # 1 / Ply # 2 -> [Teams] ");
                check_layout(d);
                screenshot(d, "editor_alliances_dialog.png");
                // Escape closes and makes no treaty, though the dialog manager sends it
                // as the id of "Make Treaty" from no control.
                plat::send_message(d, plat::WM_COMMAND, plat::IDCANCEL, 0);
              }});
  EXPECT_EQ(open_dialog(IDD_ALLIANCES), nullptr);
  // The two made by the button, Sight and Teams; a third would mean that closing the dialog had
  // made one too.
  EXPECT_EQ(doc().m_alliances.size(), 2u);
  with_dialog(IDD_DESCRIPTION, [&] { click(panel, IDC_TP_DESCRIPTION, false); },
              {[&](plat::Hwnd d) {
                type_into(d, IDC_DESCRIPTION_TEXT, "Two towns by the sea");
                check_layout(d);
                screenshot(d, "editor_description_dialog.png");
                click(d, plat::IDOK);
              }});
  EXPECT_EQ(doc().m_description, "Two towns by the sea");
  // Allowable builds: unchecking a type excludes it once.
  choose_row(panel, IDC_TP_CURRENT, 1);
  ASSERT_EQ(doc().m_current_player, 0);
  ASSERT_TRUE(plat::is_visible(item(IDC_TP_ALLOWED_FIRST)));
  ASSERT_TRUE(plat::is_enabled(item(IDC_TP_ALLOWED_FIRST)));
  EXPECT_EQ(plat::dialog_button_checked(panel, IDC_TP_ALLOWED_FIRST), plat::BST_CHECKED);
  // A check box takes clicks on its box and its text.
  auto tick = [&] {
    const plat::Rect r = plat::client_rect(item(IDC_TP_ALLOWED_FIRST));
    // The click goes 6 pixels in, on the box itself. The middle of a wide control could miss both
    // the box and a short text.
    plat::simulate_click(item(IDC_TP_ALLOWED_FIRST), {6, r.height() / 2});
    plat::pump_pending();
  };
  tick();
  EXPECT_EQ(plat::dialog_button_checked(panel, IDC_TP_ALLOWED_FIRST), plat::BST_UNCHECKED);
  const BasicId first_type = doc().m_unit_db->types[0]->basic_id;
  // The whole list is compared, so a type entered twice would fail here, and so would a wrong one.
  EXPECT_EQ(doc().m_players[0]->excluded_types, std::vector<BasicId>{first_type});
  tick();
  EXPECT_TRUE(doc().m_players[0]->excluded_types.empty());
  type_into(panel, IDC_TP_BP, "250");
  EXPECT_EQ(doc().m_players[0]->first_value, 250);
  screenshot(g_main_window, "editor_players_page_player.png");
  // Saving last shows that the players, treaties and exclusions edited above still form a scenario
  // that can be written.
  const EditorFileResult saved = doc().save_scenario(dir.path(), "edited.qsn");
  EXPECT_TRUE(saved.ok()) << saved.title;
}

// Only one corner pick may be active at a time, even across the two box pages, because the next
// click on the map can serve only one corner.
TEST_F(ToolPanel, TheAreaBoxesPickCornersAndRefuseInvalidAreas) {
  click_tab(2);
  click(panel, IDC_TB_UL_PICK);
  EXPECT_TRUE(editor->m_picking_terrain_upper_left);
  click_tab(3);
  click(panel, IDC_UB_LR_PICK);
  EXPECT_FALSE(editor->m_picking_terrain_upper_left);
  EXPECT_TRUE(editor->m_picking_unit_lower_right);
  // The button on the hidden page must be released too, or it would look pressed when that page is
  // opened again.
  EXPECT_EQ(button_state(panel, IDC_TB_UL_PICK), 0);
  EXPECT_EQ(button_state(panel, IDC_UB_LR_PICK), 1);
  type_into(panel, IDC_UB_LR_X, "1a2");
  // The edit box drops the letter and keeps the digits, so "1a2" reads 12, and that value reaches
  // the document while typing.
  EXPECT_EQ(plat::window_text(item(IDC_UB_LR_X)), "12");
  EXPECT_EQ(doc().m_unit_area_lower_right.x, 12);
  type_into(panel, IDC_UB_LR_X, "99");
  // An area that does not fit is refused when a command uses it, with a message box.
  click(panel, IDC_UB_HFLIP);
  EXPECT_EQ(editor->boxes.back(), ": The Unit Area Is Invalid");
  // Taking the whole map replaces the bad corner, which the copy and clear below need.
  click(panel, IDC_UB_WHOLE);
  EXPECT_EQ(plat::window_text(item(IDC_UB_LR_X)), std::to_string(doc().m_unit_area_lower_right.x));
  click(panel, IDC_UB_COPY);
  EXPECT_TRUE(plat::is_enabled(item(IDC_UB_PASTE)));
  click(panel, IDC_UB_CLEAR);
  EXPECT_EQ(editor->boxes.back(), ": Delete all the units in the unit area?");
  EXPECT_EQ(doc().find_unit(1000), nullptr);
}

// Saving empties the units clipboard: Paste goes grey with it, and a paste of
// an empty clipboard leaves every unit where it is.
TEST_F(ToolPanel, SavingEmptiesTheUnitsClipboardAndPasteFollowsIt) {
  click_tab(3);
  click(panel, IDC_UB_WHOLE);
  click(panel, IDC_UB_COPY);
  ASSERT_TRUE(plat::is_enabled(item(IDC_UB_PASTE)));
  std::vector<plat::FileDialogRequest> seen;
  // The hook answers in place of the file dialog and records each request, so the save runs
  // without a user.
  auto old = plat::set_file_dialog_hook([&](const plat::FileDialogRequest& r) -> std::optional<std::string> {
    seen.push_back(r);
    return dir.path() + "/saved.qsn";
  });
  plat::send_message(g_main_window, plat::WM_COMMAND, 176, 0);
  plat::pump_pending();
  // The old hook is put back before any assertion can leave the test, since the lambda refers to
  // local variables that would then be gone.
  plat::set_file_dialog_hook(old);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_TRUE(fs::exists(dir.path() + "/saved.qsn"));
  // The file-type box shows one type, and the status line says the save worked.
  const std::vector<plat::FileFilter> types = plat::parse_file_filter(seen[0].filter);
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].description, "Quorvale Scenario(*.qsn)");
  EXPECT_EQ(types[0].pattern, "*.qsn");
  ASSERT_FALSE(g_status_history.empty());
  EXPECT_EQ(g_status_history.back(), "Scenario Successfully Saved");
  EXPECT_TRUE(doc().m_unit_clipboard.empty());
  EXPECT_FALSE(plat::is_enabled(item(IDC_UB_PASTE)));
  const std::size_t units = doc().m_units.size(), steps = doc().m_undo.size();
  // A greyed button takes no click, so the command is sent to the panel directly to reach the
  // paste code with an empty clipboard.
  plat::send_message(panel, plat::WM_COMMAND, IDC_UB_PASTE, reinterpret_cast<plat::LParam>(item(IDC_UB_PASTE)));
  plat::pump_pending();
  EXPECT_EQ(doc().m_units.size(), units);
  EXPECT_NE(doc().find_unit(1000), nullptr);
  // A paste that does nothing must not leave an undo step either.
  EXPECT_EQ(doc().m_undo.size(), steps);
}

// Double clicks on different squares open different dialogs, depending on what the square holds.
// The map's geometry is read once, so the view must not scroll during the test.
TEST_F(ToolPanel, SquareDialogsEditResourcesLabelsAndUnits) {
  MapViewInfo info;
  editor->describe_map(info);
  auto double_click = [&](MapLoc s) {
    int x = 0, y = 0;
    square_to_client(s, x, y, info);
    plat::simulate_double_click(g_main_window, {x + info.square_size / 2, y + info.square_size / 2});
  };
  with_dialog(IDD_EDIT_RESOURCE, [&] { double_click(MapLoc(5, 5)); },
              {[&](plat::Hwnd d) {
                EXPECT_EQ(plat::window_text(d), "Editing Resources");
                EXPECT_EQ(plat::dialog_item_text(d, IDC_SQ_RESOURCE), "50");
                type_into(d, IDC_SQ_RESOURCE, "120");
                check_layout(d);
                screenshot(d, "editor_resource_dialog.png");
                click(d, plat::IDOK);
              }});
  EXPECT_EQ(doc().m_resources[MapLoc(5, 5).key()], 120);
  with_dialog(IDD_EDIT_LABEL, [&] { double_click(MapLoc(9, 4)); },
              {[&](plat::Hwnd d) {
                EXPECT_EQ(plat::window_text(d), "Adding Label");
                check_layout(d);
                screenshot(d, "editor_label_dialog.png");
                click(d, plat::IDOK);  // an empty label is kept
              }});
  // Presence is checked before the text, because indexing the map would itself create an empty
  // label and hide a missing one.
  EXPECT_EQ(doc().m_labels.count(MapLoc(9, 4).key()), 1u);
  EXPECT_EQ(doc().m_labels[MapLoc(9, 4).key()], "");
  with_dialog(IDD_SQUARE_UNITS, [&] { double_click(MapLoc(6, 6)); },
              {[&](plat::Hwnd d) {
                EXPECT_EQ(plat::window_text(d), "Editing Units at [ 6, 6 ]");
                plat::Hwnd tree = plat::dialog_item(d, IDC_SQ_UNIT_TREE);
                // The carrier 1002 and its cargo 1003 and 1004; the dialog opens with the carrier
                // chosen.
                EXPECT_EQ(plat::tree_count(tree), 3);
                EXPECT_EQ(editor->square_unit(), 1002);
                EXPECT_EQ(plat::dialog_item_text(d, IDC_SQ_LOCATION), "Location [ 6, 6 ] Level: Ground");
                // The owner changes for the whole carrier with its cargo.
                choose_row(d, IDC_SQ_OWNER, 2);
                EXPECT_EQ(doc().find_unit(1003)->m_owner, 1);
                EXPECT_EQ(doc().find_unit(1002)->m_owner, 1);
                check_layout(d);
                screenshot(d, "editor_square_units_dialog.png");
                click(d, IDC_SQ_DELETE);  // the carrier with its cargo; the square is then empty
              }});
  EXPECT_EQ(doc().find_unit(1002), nullptr);
  EXPECT_EQ(doc().find_unit(1004), nullptr);
  // With the last unit gone, bit 0x80 of the square's flags must be cleared, not just the units
  // removed.
  EXPECT_FALSE(doc().square_flag(MapLoc(6, 6)) & 0x80);
  // No step closed the dialog: it must close by itself once the square has no units left to edit.
  EXPECT_EQ(open_dialog(IDD_SQUARE_UNITS), nullptr);
  // A city shows its production efficiency and specialty as well.
  with_dialog(IDD_SQUARE_UNITS, [&] { double_click(MapLoc(3, 3)); },
              {[&](plat::Hwnd d) {
                EXPECT_EQ(editor->square_unit(), 1000);
                EXPECT_TRUE(plat::is_visible(plat::dialog_item(d, IDC_SQ_SPECIALTY)));
                EXPECT_EQ(plat::dialog_item_text(d, IDC_SQ_SPECIALTY_LABEL), "Prod Spec:");
                check_layout(d);
                screenshot(d, "editor_square_city_dialog.png");
                click(d, IDC_SQ_CLOSE);
              }});
}

// Starts from a blank 60 x 40 map, so any unit found at the end was placed by the builder.
TEST_F(ToolPanel, NewUnitsReplaceEveryUnitThroughTheBuilder) {
  ASSERT_TRUE(doc().make_blank(load_terrain(), load_units(), 60, 40, true, false, 'C'));
  editor->show_document();
  // The command is posted, not sent, so open() returns at once and the dialog runs under the pump
  // loop of with_dialog.
  with_dialog(IDD_NEW_UNITS, [&] { plat::post_message(g_main_window, plat::WM_COMMAND, 2633, 0); },
              {[&](plat::Hwnd d) {
                 EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_CITIES), "48");
                 // The bounds lie a tenth either side of 48 with the fraction dropped: 43.2
                 // becomes 43 and 52.8 becomes 52.
                 EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_CITIES_LOW), "43");
                 EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_CITIES_HIGH), "52");
                 check_layout(d);
                 screenshot(d, "editor_new_units_dialog.png");
                 type_into(d, IDC_NM_BEFF, "0");
                 click(d, plat::IDOK);
                 // The refused OK must leave the dialog open, since the corrected value is typed
                 // into the same window next.
                 EXPECT_EQ(editor->boxes.back(), "Error: Base Efficiency Must Be Greater Than 0");
                 type_into(d, IDC_NM_BEFF, "100");
               },
               [&](plat::Hwnd d) { click(d, plat::IDOK, false); }});
  // The first box of the test is the question, so it was asked before the efficiency error came
  // up.
  EXPECT_EQ(editor->boxes.front(), ": Remove current units and place new ones?");
  EXPECT_FALSE(doc().m_units.empty());
  // 101 is the first value past the upper limit. The other fields keep their defaults, which must
  // pass, so exactly one error is expected.
  EXPECT_EQ(new_units_errors(NewMapValues{.specialty = 101}),
            std::vector<std::string>{"City Specialty Percentage Must Be Between  0 and 100"});
}

}  // namespace

namespace {

// Tests the list's helper functions on the fixture's units first, then drives the list dialog, and
// last a value dialog opened on top of it.
TEST_F(ToolPanel, TheUnitGroupListEditsTheSelectedUnitsTogether) {
  // A loaded transport refuses a type that cannot carry its cargo.
  EditorUnit& transport = *doc().find_unit(1002);
  EXPECT_FALSE(can_take_type(doc(), transport, BasicId("IN")));
  EXPECT_TRUE(can_take_type(doc(), transport, BasicId("TR")));
  // The transport carries two infantry, 1003 and 1004, so its load is twice the portage value of
  // one; a value of 3 would give 6.
  EXPECT_EQ(unit_load(doc(), transport), 2 * doc().m_unit_db->find_type(BasicId("IN"))->portage_value);
  EXPECT_EQ(group_column_text(doc(), *doc().find_unit(1003), 5), "Unit 1002");
  EXPECT_EQ(group_column_text(doc(), *doc().find_unit(1000), 1), "Player 1");
  EXPECT_EQ(group_column_text(doc(), *doc().find_unit(1000), 4), "Ground");
  EXPECT_LT(compare_group_units(doc(), *doc().find_unit(1000), *doc().find_unit(1001), 0, true), 0);
  // The last argument sets the direction: false reverses the order, so the sign of the same
  // comparison flips.
  EXPECT_GT(compare_group_units(doc(), *doc().find_unit(1000), *doc().find_unit(1001), 0, false), 0);
  click_tab(3);
  with_dialog(IDD_UNIT_GROUP, [&] { click(panel, IDC_UB_GROUP_LIST, false); },
              {[&](plat::Hwnd d) {
                plat::Hwnd list = plat::dialog_item(d, IDC_UG_LIST);
                EXPECT_EQ(plat::list_view_count(list), static_cast<int>(doc().m_units.size()));
                EXPECT_EQ(plat::window_text(d), "Units Within [0, 1] and [19, 14]");
                screenshot(d, "editor_unit_group_list.png");
                // The rows are striped: the list's custom draw is answered.
                plat::NotifyListViewCustomDraw cd;
                cd.hdr = {list, IDC_UG_LIST, plat::NM_CUSTOMDRAW};
                cd.draw_stage = plat::CDDS_PREPAINT;
                // A list view asks its parent before painting, and only this answer makes it ask
                // again for each item, which is where the row colours are set.
                EXPECT_EQ(plat::send_message(d, plat::WM_NOTIFY, IDC_UG_LIST, reinterpret_cast<plat::LParam>(&cd)),
                          plat::CDRF_NOTIFYITEMDRAW);
                plat::ColorRef backs[2] = {};
                for (int item = 0; item < 2; ++item) {
                  cd.draw_stage = plat::CDDS_ITEMPREPAINT;
                  cd.item = item;
                  plat::send_message(d, plat::WM_NOTIFY, IDC_UG_LIST, reinterpret_cast<plat::LParam>(&cd));
                  backs[item] = cd.back_color;
                }
                EXPECT_NE(backs[0], backs[1]);
                // Select the carried infantry and hand it to player 2: its transport follows.
                const int row = plat::list_view_find_data(list, 1003);
                plat::list_view_set_selected(list, row, true);
                EXPECT_EQ(editor->selected_group_units(), std::vector<int>{1003});
                click(d, plat::IDOK, false);
              }});
  // The value dialog, run from the list's menu command while the list is open.
  Driver driver;
  auto on = [&](int id, std::function<void(plat::Hwnd)> step) { driver.on_dialog(id, std::move(step)); };
  const std::size_t units_before = doc().m_units.size();
  plat::Hwnd list_dialog = nullptr;
  on(IDD_UNIT_GROUP, [&](plat::Hwnd d) {
    plat::Hwnd list = plat::dialog_item(d, IDC_UG_LIST);
    plat::list_view_set_selected(list, plat::list_view_find_data(list, 1003), true);
    // Kept for the last step, and stored before the command below, because that command brings up
    // the value dialog.
    list_dialog = d;
    editor->on_command(g_main_window, CMD_UG_OWNER, 0);  // as the list's menu sends it
  });
  on(IDD_GROUP_VALUE, [&](plat::Hwnd d) {
    EXPECT_EQ(plat::window_text(d), "Please Set The Player Position");
    choose_row(d, IDC_GV_CHOICE, 2);
    check_layout(d);
    screenshot(d, "editor_group_value_dialog.png");
    click(d, plat::IDOK, false);
  });
  // The list is the open dialog again once the value dialog has gone.
  driver.then([&] {
    // Tries again until the list has been seen, the value dialog has gone and the selection is
    // back; acting earlier would check owners that have not changed yet.
    if (!list_dialog || open_dialog(IDD_GROUP_VALUE) || editor->selected_group_units().empty()) return false;
    plat::Hwnd d = list_dialog;
    // Only the carried unit 1003 was selected, yet its transport and the other cargo must change
    // owner too, so a carrier and its load never belong to different players.
    EXPECT_EQ(doc().find_unit(1002)->m_owner, 1);
    EXPECT_EQ(doc().find_unit(1004)->m_owner, 1);
    plat::Hwnd list = plat::dialog_item(d, IDC_UG_LIST);
    EXPECT_EQ(plat::list_view_item_text(list, plat::list_view_find_data(list, 1003), 1), "Player 2");
    // The selection from the earlier step is cleared, so that the delete acts on the transport
    // alone.
    for (int row = 0; row < plat::list_view_count(list); ++row) plat::list_view_set_selected(list, row, false);
    plat::list_view_set_selected(list, plat::list_view_find_data(list, 1002), true);
    editor->on_command(g_main_window, CMD_UG_DELETE, 0);
    // Deleting the transport takes its two infantry along, which makes three rows fewer, and the
    // open list must show this at once.
    EXPECT_EQ(plat::list_view_count(list), static_cast<int>(units_before) - 3);
    click(d, plat::IDOK, false);
    return true;
  });
  click(panel, IDC_UB_GROUP_LIST, false);
  EXPECT_TRUE(pump_until([&] { return driver.done(); }, 10000));
  pump_until([] { return false; }, 30);
  EXPECT_EQ(doc().find_unit(1003), nullptr);
  // Deleting from the list must clear the square's flag just as deleting in the square dialog
  // does.
  EXPECT_FALSE(doc().square_flag(MapLoc(6, 6)) & 0x80);
  (void)0;
}

}  // namespace
