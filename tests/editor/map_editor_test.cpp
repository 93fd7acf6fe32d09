// The editor screen on the program's main window: clicks, drags, right clicks
// and hot keys through the real message loop, and pictures of every layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "editor/map_editor.h"
#include "editor/tool_panel.h"
#include "platform/core/message_box.h"
#include "platform/core/profile.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "settings/unit_names.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/hot_keys.h"
#include "shell/colour_organizer.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "shell/tutorials.h"
#include "tests/editor/editor_gui_util.h"
#include "tests/editor/editor_test_util.h"
#include "tests/editor/old_map_encoder.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/temp_install.h"

using namespace editortest;
namespace fs = std::filesystem;

namespace {

class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { plat::init_window_system(); }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

using shelltest::pump_until;

void pump_for(int ms) {
  pump_until([] { return false; }, ms);
}

// Answers its message boxes itself and keeps their texts.
class AnsweringEditor : public MapEditor {
 public:
  int message_box(const char* text, const char* caption, unsigned) override {
    boxes.push_back(std::string(caption) + ": " + text);
    return answer;
  }
  // Timer kCloseDialog closes the dialog that is open with OK, keeping its title and list.
  int on_timer(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override {
    if (wp != kCloseDialog) return MapEditor::on_timer(w, wp, lp);
    plat::Hwnd d = plat::active_window();
    if (d && d != g_main_window && plat::dialog_template_of(d)) {
      dialogs.push_back(plat::window_text(d) + ": " + plat::dialog_item_text(d, 1224));
      plat::button_click(plat::dialog_item(d, plat::IDOK));
    }
    return 0;
  }
  static constexpr unsigned kCloseDialog = 77;
  std::vector<std::string> boxes, dialogs;
  int answer = plat::IDNO;
};

class EditorScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(QUORVALE_SOURCE_DIR) / "Data", install.data(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    reset_property_store();
    load_properties();
    load_texts();
    register_shell_dialog_templates();
    create_color_scheme();
    set_int_property(PROP_LEFT_HOLD_TIME, 60);
    editor = new AnsweringEditor;
    main = std::make_unique<shelltest::MainWindow>(editor);
    plat::move_window(g_main_window, 0, 0, 900, 640);
    ASSERT_EQ(editor->activate(), 0);
    plat::show_window(g_main_window, plat::SW_SHOW);
    editor->set_database_folders(terr_root(), unit_root());
    auto terr = load_terrain();
    write_fixture(dir.path(), "fixture.qsn", *terr);
    ASSERT_TRUE(editor->load_document(dir.path() + "/fixture.qsn", true));
    plat::pump_pending();
  }
  void TearDown() override {
    main.reset();
    delete_color_scheme();
  }
  MapEditorDocument& doc() { return editor->document(); }
  // The client point at the middle of a square.
  plat::Point point(MapLoc square) {
    MapViewInfo info;
    editor->describe_map(info);
    int x = 0, y = 0;
    square_to_client(square, x, y, info);
    return {x + info.square_size / 2, y + info.square_size / 2};
  }
  void click(MapLoc square, plat::MouseButton button = plat::MouseButton::Left) {
    plat::simulate_click(g_main_window, point(square), button);
    pump_for(20);
  }
  // Press, hold until the view turns it into a drag, move across, release.
  void drag(const std::vector<MapLoc>& squares) {
    plat::simulate_mouse_down(g_main_window, point(squares.front()));
    ASSERT_TRUE(pump_until([&] { return editor->left_dragging(); }));
    for (MapLoc s : squares) {
      plat::simulate_mouse_move(g_main_window, point(s));
      pump_for(5);
    }
    plat::simulate_mouse_up(g_main_window, point(squares.back()));
    pump_for(20);
  }
  void screenshot(const std::string& name) {
    fs::create_directories(QUORVALE_SCREENSHOT_DIR);
    editor->rebuild_map();
    plat::pump_pending();
    EXPECT_TRUE(plat::save_window_png(g_main_window, std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name));
  }

  testsupport::TempInstall install{false};
  testsupport::TempDir dir;
  AnsweringEditor* editor = nullptr;
  std::unique_ptr<shelltest::MainWindow> main;
};

}  // namespace

TEST_F(EditorScreen, ClicksAndDragsPaintAndPlaceAndKeysUndoAndRedo) {
  ASSERT_TRUE(doc().has_document());
  // No tool: a click only moves the cursor.
  click(MapLoc(4, 4));
  EXPECT_EQ(editor->cursor_square(), MapLoc(4, 4));
  EXPECT_TRUE(doc().m_undo.empty());

  doc().m_selected_terrain = category_index(doc(), 'f');
  click(MapLoc(4, 4));
  EXPECT_EQ(letter(doc(), 4, 4), 'f');
  EXPECT_EQ(doc().m_undo.size(), 1u);

  drag({MapLoc(6, 2), MapLoc(7, 2), MapLoc(8, 2), MapLoc(9, 2)});
  for (int x = 6; x <= 9; ++x) EXPECT_EQ(letter(doc(), x, 2), 'f') << x;
  EXPECT_FALSE(editor->left_dragging());

  // The built-in hot keys: X undoes, Y redoes.
  editor->load_default_hot_keys();
  const std::size_t steps = doc().m_undo.size();
  plat::simulate_key(g_main_window, 'X');
  pump_for(10);
  EXPECT_EQ(doc().m_undo.size(), steps - 1);
  plat::simulate_key(g_main_window, 'Y');
  pump_for(10);
  EXPECT_EQ(doc().m_undo.size(), steps);

  // A layer brush: the right button erases under it and opens no menu.
  doc().disarm_tools();
  doc().m_layer_tools[TOOL_MINE] = true;
  click(MapLoc(12, 4));
  EXPECT_TRUE(doc().m_mines.count(MapLoc(12, 4).key()));
  click(MapLoc(12, 4), plat::MouseButton::Right);
  EXPECT_FALSE(doc().m_mines.count(MapLoc(12, 4).key()));

  // While a corner is being picked a click sets only that corner.
  editor->m_picking_terrain_lower_right = true;
  const std::size_t undo_steps = doc().m_undo.size();
  click(MapLoc(15, 12));
  EXPECT_EQ(doc().m_terrain_area_lower_right, MapLoc(15, 12));
  EXPECT_EQ(doc().m_undo.size(), undo_steps);
  EXPECT_FALSE(editor->m_picking_terrain_lower_right);

  // A unit palette: a click places a unit of the current player.
  doc().disarm_tools();
  doc().m_selected_player_unit = type_index(*doc().m_unit_db, "AR");
  doc().m_current_player = 0;
  click(MapLoc(14, 7));
  EditorUnit* unit = doc().find_square_unit(MapLoc(14, 7), LEVEL_GROUND);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->m_owner, 0);
}

TEST_F(EditorScreen, TheRightButtonMenuFollowsWhatTheSquareHolds) {
  EXPECT_EQ(editor->popup_menu_index(true, true, true), 6);
  EXPECT_EQ(editor->popup_menu_index(false, false, false), 7);
  EXPECT_EQ(editor->popup_menu_index(false, true, true), 4);
  // A right click on the transport's square opens its menu; a timer of another
  // window closes it through the menu's item while it is open. The command
  // then goes to the editor as the menu sends it.
  plat::WindowClass wc;
  wc.name = "EditorPopupChooser";
  wc.proc = [](plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) -> plat::LResult {
    if (msg == plat::WM_TIMER && plat::choose_popup_item(179)) {
      plat::kill_timer(w, 1);
      return 0;
    }
    return plat::default_window_proc(w, msg, wp, lp);
  };
  plat::register_window_class(wc);
  plat::Hwnd chooser = plat::create_window("EditorPopupChooser", "", plat::WS_OVERLAPPED, 0, 0, 10, 10, nullptr);
  plat::set_timer(chooser, 1, 10);
  plat::simulate_click(g_main_window, point(MapLoc(6, 6)), plat::MouseButton::Right);
  pump_for(20);
  plat::destroy_window(chooser);
  ASSERT_EQ(editor->popup_square(), MapLoc(6, 6));
  editor->on_command(g_main_window, 179, 0);
  pump_for(20);
  EXPECT_EQ(editor->popup_square(), MapLoc(6, 6));
  EXPECT_FALSE(doc().find_unit(1002));
  EXPECT_FALSE(doc().find_unit(1003));
}

// One picture per layer, each layer painted by a drag through the window.
TEST_F(EditorScreen, PicturesShowEveryLayerTheAreasAndTheUnits) {
  const struct {
    LayerTool tool;
    const char* file;
    int row;
  } layers[] = {{TOOL_RESOURCE, "editor_layer_resources.png", 2}, {TOOL_MINE, "editor_layer_mines.png", 4},
                {TOOL_ROAD, "editor_layer_roads.png", 6},         {TOOL_WASTELAND, "editor_layer_wasteland.png", 8},
                {TOOL_CTF, "editor_layer_ctf.png", 10},           {TOOL_KOTH, "editor_layer_koth.png", 12}};
  for (const auto& l : layers) {
    doc().disarm_tools();
    doc().m_layer_tools[l.tool] = true;
    drag({MapLoc(13, l.row), MapLoc(14, l.row), MapLoc(15, l.row), MapLoc(16, l.row)});
    screenshot(l.file);
  }
  EXPECT_TRUE(doc().m_roads.count(MapLoc(15, 6).key()));
  EXPECT_TRUE(doc().m_koth_squares.count(MapLoc(16, 12).key()));
  doc().disarm_tools();
  doc().m_show_terrain_area = true;
  doc().m_show_unit_area = true;
  doc().m_terrain_area_upper_left = MapLoc(2, 2);
  doc().m_terrain_area_lower_right = MapLoc(5, 5);
  doc().m_unit_area_upper_left = MapLoc(7, 7);
  doc().m_unit_area_lower_right = MapLoc(10, 9);
  screenshot("editor_areas_and_units.png");
  editor->on_command(g_main_window, SCR_VW_TER, 0);
  EXPECT_EQ(editor->display_view(), SCR_VW_TER);
  screenshot("editor_terrain_view.png");
  // The status bar's picture of the armed tool: a unit, then a terrain.
  editor->on_command(g_main_window, SCR_VW_GRND, 0);
  doc().m_selected_player_unit = type_index(*doc().m_unit_db, "AR");
  doc().m_current_player = 1;
  doc().m_brush_size = 5;
  plat::invalidate(editor->status_bar(), nullptr, true);
  screenshot("editor_picture_unit.png");
  doc().disarm_tools();
  doc().m_selected_terrain = category_index(doc(), 'f');
  plat::invalidate(editor->status_bar(), nullptr, true);
  screenshot("editor_picture_terrain.png");
}

TEST_F(EditorScreen, LeavingWithADocumentAsksFirstAndZoomNeedsADocument) {
  EXPECT_FALSE(editor->may_exit());
  ASSERT_EQ(editor->boxes.size(), 1u);
  EXPECT_EQ(editor->boxes[0], "Are You Sure?: Are you ready to leave this map and exit?");
  editor->on_command(g_main_window, 2497, 0);  // No keeps the map
  EXPECT_TRUE(doc().has_document());
  editor->on_command(g_main_window, 2562, 0);
  EXPECT_EQ(editor->square_size(), editor->zoom_size(2));
  EXPECT_EQ(get_int_property(PROP_LAST_ZOOM), 2);
  editor->answer = plat::IDYES;
  editor->on_command(g_main_window, 2497, 0);
  EXPECT_FALSE(doc().has_document());
  editor->on_command(g_main_window, 2560, 0);  // without a document: nothing
  EXPECT_EQ(get_int_property(PROP_LAST_ZOOM), 2);
  const std::size_t asked = editor->boxes.size();
  EXPECT_TRUE(editor->may_exit());  // nothing to lose: no question
  EXPECT_EQ(editor->boxes.size(), asked);
}

TEST_F(EditorScreen, TheHotKeyFileBindsOnlyTheEditorsCommandNames) {
  g_key_bindings.clear();
  const struct {
    const char* command;
    const char* key;
    const char* modifiers;
    int bound;  // command id, 0: refused
  } lines[] = {{"ME_UNDO", "U", "", 2833},        {"SCR_ZOOM3", "F3", "C", 2562}, {"SB_LINE_UP", "UP", "", 2905},
               {"GAME_END_TURN", "E", "", 0},      {"ME_REDO", "", "", 0},        {"M", "R", "", 0},
               {"ME_REDO", "NOSUCHKEY", "", 0}};
  for (const auto& l : lines) {
    const std::size_t before = g_key_bindings.size();
    editor->add_hot_key(l.command, l.key, l.modifiers);
    if (l.bound == 0) {
      EXPECT_EQ(g_key_bindings.size(), before) << l.command;
    } else {
      ASSERT_EQ(g_key_bindings.size(), before + 1) << l.command;
      EXPECT_EQ(g_key_bindings.back().command, l.bound);
    }
  }
  EXPECT_EQ(g_key_bindings[1].modifiers, 4);
  doc().m_layer_tools[TOOL_ROAD] = true;
  doc().apply_tool(MapLoc(9, 9), false);
  ASSERT_EQ(doc().m_undo.size(), 1u);
  plat::simulate_key(g_main_window, 'U');  // the file's key for undo
  pump_for(10);
  EXPECT_TRUE(doc().m_undo.empty());
  EXPECT_FALSE(doc().m_roads.count(MapLoc(9, 9).key()));
}

TEST_F(EditorScreen, BackToTheMainMenuAsksThenSwitches) {
  editor->on_command(g_main_window, 129, 0);  // No: stay
  EXPECT_EQ(g_current_screen, editor);
  editor->answer = plat::IDYES;
  editor->on_command(g_main_window, 129, 0);
  EXPECT_NE(dynamic_cast<MainMenuBase*>(g_current_screen), nullptr);
  EXPECT_EQ(g_retired_screen, editor);
  pump_until([] { return g_retired_screen == nullptr; });
  EXPECT_EQ(g_retired_screen, nullptr);  // the editor is gone
  editor = nullptr;
  main.reset();
  destroy_about_box();
  close_tutorial_windows();
}

// The menu's conversion commands: the file dialog, the question, the note on
// what had no counterpart, and the reader's box for a broken file.
TEST_F(EditorScreen, ConvertingAnOlderMapOpensItAndABrokenScenarioSaysWhy) {
  oldfmt::Map m = oldfmt::filled_map(30, 20, 2);
  m.h_wrap = true;
  for (int x = 4; x < 26; ++x)
    for (int y = 3; y < 17; ++y) m.at(x, y) = (x * y) % 5 == 0 ? 34 : (x + y) % 9 == 0 ? 98 : 0;
  m.at(4, 5) = m.at(14, 10) = 162;
  const std::string map = dir.path() + "/island.map";
  ASSERT_TRUE(oldfmt::write_file(map, oldfmt::map_file(m, {{4, 5, 90, 8, 6, "Dock"}, {14, 10, 80, 1, 6, "Keep"}})));
  const std::string scn = dir.path() + "/broken.scn";
  ASSERT_TRUE(oldfmt::write_file(scn, oldfmt::map_file(m, {})));  // map magic in a scenario

  std::vector<plat::FileDialogRequest> seen;
  std::string answer = map;
  auto old = plat::set_file_dialog_hook([&](const plat::FileDialogRequest& r) -> std::optional<std::string> {
    seen.push_back(r);
    return answer;
  });
  editor->answer = plat::IDYES;
  plat::post_message(g_main_window, plat::WM_COMMAND, 2920, 0);
  ASSERT_TRUE(pump_until([&] { return doc().has_document() && doc().m_map_width == 30; }));
  pump_for(20);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Enter QRIX Map File Name");
  EXPECT_EQ(seen[0].default_ext, "map");
  EXPECT_TRUE(doc().m_v_wrap);
  EXPECT_EQ(doc().m_units.size(), 2u);
  EXPECT_EQ(letter(doc(), 0, 0), 'S');
  ASSERT_EQ(editor->boxes.size(), 2u);
  EXPECT_EQ(editor->boxes[0], ": Add Vertical Wrap To The Map\r\nIf It Has Horizontal Wrap?");
  EXPECT_EQ(editor->boxes[1],
            "Left Out: Unit database Veldmark has no counterpart of these old unit types; they were left out:\r\n"
            "AC: 1 city production\r\n");
  screenshot("editor_old_map.png");

  answer = scn;
  plat::set_timer(g_main_window, AnsweringEditor::kCloseDialog, 20);
  plat::post_message(g_main_window, plat::WM_COMMAND, 2919, 0);
  ASSERT_TRUE(pump_until([&] { return !editor->dialogs.empty(); }));
  plat::kill_timer(g_main_window, AnsweringEditor::kCloseDialog);
  pump_for(20);
  EXPECT_FALSE(doc().has_document());
  EXPECT_EQ(editor->dialogs[0], "While Loading A Map: " + std::string(get_error_text(78)) + "(78)\r\n");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].title, "Enter QRIX Scn File Name");
  ASSERT_EQ(editor->boxes.size(), 3u);  // no question for a scenario
  EXPECT_EQ(editor->boxes[2], "File Error!: Error loading Scn file\n" + scn + "\nFile data is bad.");
  ASSERT_FALSE(editor->shown_errors().empty());
  EXPECT_EQ(editor->shown_errors().back(), "While Loading A Map");
  plat::set_file_dialog_hook(old);
}

// Started with the "ASSERT" switch, converting an older scenario shows a box for
// each city that stands off a city square and for each unit whose carrier is no
// unit of the file; without the switch the same conversion shows none.
TEST_F(EditorScreen, TheAssertSwitchShowsTheConversionsDiagnosticBoxes) {
  oldfmt::Map m = oldfmt::filled_map(30, 20, 34);
  m.at(4, 5) = 162;
  const std::vector<oldfmt::City> cities = {{4, 5, 90, 1, 1, "Keep"}, {10, 10, 90, 1, 1, "Astray"}};
  std::vector<oldfmt::Unit> units(2);
  units[0] = {2, 2, 1, 1, 1, false, ""};   // aboard the empty record next to it
  units[1] = {3, 3, -1, 14, 6, false, ""};  // an empty record
  const std::string scn = dir.path() + "/old.scn";
  ASSERT_TRUE(oldfmt::write_file(scn, oldfmt::scenario_file(m, cities, units, {"Side one"})));
  auto old_dialog = plat::set_file_dialog_hook(
      [&](const plat::FileDialogRequest&) -> std::optional<std::string> { return scn; });
  std::vector<std::string> asserts;
  auto old_box = plat::set_message_box_hook([&](void*, const std::string& text, const std::string&, unsigned) {
    if (text.rfind("Assertion Failed:", 0) == 0) asserts.push_back(text);
    return static_cast<int>(plat::IDOK);
  });
  const bool was_on = assert_switch_on();
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    set_assert_switch_on(on);
    asserts.clear();
    editor->answer = plat::IDYES;
    editor->on_command(g_main_window, 2497, 0);
    ASSERT_FALSE(doc().has_document());
    editor->answer = plat::IDOK;
    plat::post_message(g_main_window, plat::WM_COMMAND, 2919, 0);
    ASSERT_TRUE(pump_until([&] { return doc().has_document() && doc().m_map_width == 30; }));
    pump_for(20);
    EXPECT_EQ(doc().m_units.size(), 2u);  // the city on its square and the unit, standing alone
    if (!on) {
      EXPECT_TRUE(asserts.empty());
      continue;
    }
    ASSERT_EQ(asserts.size(), 2u);
    EXPECT_NE(asserts[0].find("\nFile MapEditorOldRead, line "), std::string::npos) << asserts[0];
    EXPECT_NE(asserts[1].find("\nFile MapEditorOldLoad, line "), std::string::npos) << asserts[1];
  }
  set_assert_switch_on(was_on);
  plat::set_message_box_hook(old_box);
  plat::set_file_dialog_hook(old_dialog);
}

// Every zoom level: each square shows its own picture's cell at the zoom size,
// as the pictures load at that size; at or below the pixel limit the square is
// its category's plain colour.
TEST_F(EditorScreen, EveryZoomLevelDrawsEachSquaresOwnPictureAtItsSize) {
  const TerrainCategory* plains = doc().m_terr_db->find_category('C');
  ASSERT_NE(plains, nullptr);
  ASSERT_GE(plains->icon_count, 3);
  // Row 1 shows the first three pictures of plains; row 0 is sea.
  for (int k = 0; k < 3; ++k) doc().m_terrain[static_cast<std::size_t>(k)][1] = static_cast<uint16_t>(plains->icon_base + k);
  int checked = 0;
  for (int level = 0; level < 6; ++level) {
    editor->on_command(g_main_window, static_cast<plat::WParam>(2560 + level), 0);
    const int s = editor->zoom_size(level);
    ASSERT_EQ(editor->square_size(), s);
    CategoryStrips reference;
    std::string path;
    load_category_strips(*doc().m_terr_db, reference, path, s);
    for (int k = 0; k < 3; ++k) {
      const std::vector<plat::ColorRef> drawn = drawn_square(*editor, MapLoc(k, 1));
      if (s <= editor->pixel_limit()) {
        EXPECT_EQ(drawn, std::vector<plat::ColorRef>(drawn.size(), plat::rgb(plains->red, plains->green, plains->blue)))
            << "size " << s;
      } else {
        EXPECT_EQ(drawn, bitmap_cell(reference[plains->id], k * s, s)) << "size " << s << " picture " << k;
        ++checked;
      }
    }
    // The pictures differ, so a wrong cell shows.
    if (level == 0) {
      EXPECT_NE(bitmap_cell(reference[plains->id], 0, s), bitmap_cell(reference[plains->id], s, s));
    }
    delete_bitmap_map(reference);
  }
  EXPECT_EQ(checked, 12);
}

// A second document with other databases shows its own terrain and unit
// pictures, also after "(set unit database)" put in other units.
TEST_F(EditorScreen, ASecondDocumentShowsThePicturesOfItsOwnDatabases) {
  // "Altmark": the shipped databases with other pictures.
  const fs::path terr = fs::path(dir.path()) / "Terr", unit = fs::path(dir.path()) / "Unit";
  fs::create_directories(terr);
  fs::create_directories(unit);
  fs::copy(terr_root(), terr, fs::copy_options::recursive);
  fs::copy(unit_root(), unit, fs::copy_options::recursive);
  fs::copy(terr / "Veldmark", terr / "Altmark", fs::copy_options::recursive);
  fs::copy(unit / "Veldmark", unit / "Altmark", fs::copy_options::recursive);
  auto rename_database = [](const fs::path& ini) {
    std::ifstream in(ini, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = text.find("Veldmark"); at != std::string::npos; at = text.find("Veldmark", at))
      text.replace(at, 8, "Altmark");
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
  };
  rename_database(terr / "Altmark" / "TerrDB.ini");
  rename_database(unit / "Altmark" / "UnitDB.ini");
  fs::copy_file(terr / "Altmark" / "forest.bmp", terr / "Altmark" / "plains.bmp", fs::copy_options::overwrite_existing);
  for (const auto& entry : fs::directory_iterator(unit / "Altmark"))
    if (entry.path().extension() == ".bmp" && entry.path().filename() != "IN.bmp")
      fs::copy_file(unit / "Altmark" / "IN.bmp", entry.path(), fs::copy_options::overwrite_existing);
  editor->set_database_folders(terr.string(), unit.string());
  TerrDB altmark;
  load_terr_db((terr / "Altmark" / "TerrDB.ini").string().c_str(), altmark);
  replace_string(altmark.directory, (terr / "Altmark").string().c_str());
  ASSERT_STREQ(altmark.icon_name, "Altmark");
  write_fixture(dir.path(), "altmark.qsn", altmark, "Altmark");

  const MapLoc plain(1, 1), city(15, 3);
  // Loading gives each square one of its category's pictures at random: the
  // squares compared show the first.
  auto load = [&](const std::string& name) {
    if (!editor->load_document(dir.path() + "/" + name, true)) return false;
    for (MapLoc square : {plain, city})
      doc().m_terrain[static_cast<std::size_t>(square.x)][static_cast<std::size_t>(square.y)] =
          static_cast<uint16_t>(doc().m_terr_db->find_category('C')->icon_base);
    return true;
  };
  ASSERT_TRUE(load("fixture.qsn"));
  const auto veldmark_plain = drawn_square(*editor, plain), veldmark_city = drawn_square(*editor, city);
  ASSERT_TRUE(load("altmark.qsn"));
  ASSERT_STREQ(doc().m_terr_db->icon_name, "Altmark");
  const int s = editor->square_size();
  CategoryStrips reference;
  std::string path;
  load_category_strips(altmark, reference, path, s);
  EXPECT_EQ(drawn_square(*editor, plain), bitmap_cell(reference[static_cast<uint16_t>('C')], 0, s));
  EXPECT_NE(drawn_square(*editor, plain), veldmark_plain);
  EXPECT_NE(drawn_square(*editor, city), veldmark_city);
  delete_bitmap_map(reference);
  // Back to the first document: its own pictures again.
  ASSERT_TRUE(load("fixture.qsn"));
  EXPECT_EQ(drawn_square(*editor, plain), veldmark_plain);
  EXPECT_EQ(drawn_square(*editor, city), veldmark_city);

  // "(set unit database)" on the tool panel: Yes to losing the units, then the
  // Altmark unit file. A neutral city placed again shows the Altmark picture.
  const MapLoc empty(17, 12);
  doc().disarm_tools();
  doc().m_selected_neutral_unit = type_index(*doc().m_unit_db, "CI");
  click(empty);
  ASSERT_NE(doc().find_square_unit(empty, LEVEL_GROUND), nullptr);
  const auto veldmark_placed = drawn_square(*editor, empty);
  std::vector<plat::FileDialogRequest> seen;
  auto old = plat::set_file_dialog_hook([&](const plat::FileDialogRequest& r) -> std::optional<std::string> {
    seen.push_back(r);
    return (unit / "Altmark" / "UnitDB.ini").string();
  });
  editor->answer = plat::IDYES;
  plat::Hwnd button = plat::dialog_item(editor->tool_panel(), IDC_TP_SET_UNIT_DB);
  ASSERT_NE(button, nullptr);
  plat::send_message(editor->tool_panel(), plat::WM_COMMAND, IDC_TP_SET_UNIT_DB, reinterpret_cast<plat::LParam>(button));
  pump_for(20);
  plat::set_file_dialog_hook(old);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Select The Database File To Load");
  EXPECT_EQ(editor->boxes.back(),
            "Are You Sure?: Loading a new Unit Database will remove all units currently on the map. Do you wish to "
            "continue?");
  ASSERT_TRUE(doc().m_unit_db);
  EXPECT_STREQ(doc().m_unit_db->icon_name, "Altmark");
  EXPECT_TRUE(doc().m_units.empty());
  EXPECT_EQ(drawn_square(*editor, plain), veldmark_plain);  // the terrain stays
  doc().disarm_tools();
  doc().m_selected_neutral_unit = type_index(*doc().m_unit_db, "CI");
  click(empty);
  ASSERT_NE(doc().find_square_unit(empty, LEVEL_GROUND), nullptr);
  EXPECT_NE(drawn_square(*editor, empty), veldmark_placed);
  screenshot("editor_set_unit_database.png");
}

// The two screen states: the status bar's panes only with a document, the
// start panel with the keyboard focus without one; a failed load leaves the
// tool panel folded to its tab strip.
TEST_F(EditorScreen, TheStatusPanesFollowTheDocumentAndAFailedLoadFoldsThePanel) {
  auto pane_shown = [&](int id) { return plat::is_visible(plat::dialog_item(editor->status_bar(), id)); };
  for (int id : {IDC_WHEEL_AXIS, IDC_TURN_PANE, IDC_PICTURE_PANE}) EXPECT_TRUE(pane_shown(id)) << id;
  screenshot("editor_status_panes.png");
  editor->answer = plat::IDYES;
  editor->on_command(g_main_window, 2497, 0);
  ASSERT_FALSE(doc().has_document());
  for (int id : {IDC_WHEEL_AXIS, IDC_TURN_PANE, IDC_PICTURE_PANE}) EXPECT_FALSE(pane_shown(id)) << id;
  plat::Hwnd focus = plat::focus_window();
  EXPECT_TRUE(focus == editor->start_panel() || plat::parent_window(focus) == editor->start_panel());
  EXPECT_FALSE(plat::is_visible(editor->tool_panel()));
  // A file that is no scenario: the load fails, the panel shows its tab strip.
  const std::string broken = dir.path() + "/broken.qsn";
  std::ofstream(broken, std::ios::binary) << "not a scenario";
  plat::set_timer(g_main_window, AnsweringEditor::kCloseDialog, 20);  // closes the error list
  EXPECT_FALSE(editor->load_document(broken, true));
  plat::kill_timer(g_main_window, AnsweringEditor::kCloseDialog);
  EXPECT_FALSE(editor->dialogs.empty());
  EXPECT_FALSE(doc().has_document());
  EXPECT_TRUE(plat::is_visible(editor->tool_panel()));
  EXPECT_EQ(tool_panel_width(), kToolPanelFolded);
  for (int id : {IDC_WHEEL_AXIS, IDC_TURN_PANE, IDC_PICTURE_PANE}) EXPECT_FALSE(pane_shown(id)) << id;
  ASSERT_TRUE(editor->load_document(dir.path() + "/fixture.qsn", true));
  for (int id : {IDC_WHEEL_AXIS, IDC_TURN_PANE, IDC_PICTURE_PANE}) EXPECT_TRUE(pane_shown(id)) << id;
}

// A failed load or conversion folds the tool panel to its tab strip only when
// it failed before a database was read: an unreadable file, or a terrain
// database folder that is not there. Every later failure hides the panel.
TEST_F(EditorScreen, OnlyAFailureBeforeTheDatabasesFoldsTheToolPanel) {
  const std::string broken = dir.path() + "/broken.qsn";
  std::ofstream(broken, std::ios::binary) << "not a scenario";
  auto terr = load_terrain();
  replace_string(terr->icon_name, "Nowhere");
  write_fixture(dir.path(), "nowhere.qsn", *terr);
  // A copy of the terrain database that lacks one of its pictures.
  const fs::path lacking = fs::path(dir.path()) / "Terr";
  fs::create_directories(lacking);
  fs::copy(fs::path(terr_root()) / "Veldmark", lacking / "Veldmark", fs::copy_options::recursive);
  fs::path picture;
  for (const auto& entry : fs::directory_iterator(lacking / "Veldmark"))
    if (entry.path().extension() == ".bmp" && picture.empty()) picture = entry.path();
  ASSERT_FALSE(picture.empty());
  fs::remove(picture);
  const std::string old_map = dir.path() + "/island.map";
  ASSERT_TRUE(oldfmt::write_file(old_map, oldfmt::map_file(oldfmt::filled_map(30, 20, 2), {})));
  const std::string bad_map = dir.path() + "/bad.map";
  std::ofstream(bad_map, std::ios::binary) << "no older map";

  struct Case {
    const char* what;
    unsigned command;
    std::string file;
    std::string terr_folder;
    const char* default_terrain;
    bool folded;
  };
  const Case cases[] = {
      {"an unreadable scenario", 175, broken, terr_root(), "Veldmark", true},
      {"a missing terrain database", 175, dir.path() + "/nowhere.qsn", terr_root(), "Veldmark", true},
      {"a picture missing from the database", 175, dir.path() + "/fixture.qsn", lacking.string(), "Veldmark", false},
      {"a missing default terrain database", 2920, old_map, terr_root(), "Nowhere", true},
      {"a broken older map", 2920, bad_map, terr_root(), "Veldmark", false},
  };
  std::string answer;
  auto old = plat::set_file_dialog_hook(
      [&](const plat::FileDialogRequest&) -> std::optional<std::string> { return answer; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(editor->load_document(dir.path() + "/fixture.qsn", true));
    editor->set_database_folders(c.terr_folder, unit_root());
    set_string_property(PROP_EDIT_DEFAULT_TDB_NAME, c.default_terrain);
    answer = c.file;
    editor->boxes.clear();
    editor->dialogs.clear();
    editor->answer = plat::IDNO;
    plat::set_timer(g_main_window, AnsweringEditor::kCloseDialog, 20);  // closes the error list
    plat::post_message(g_main_window, plat::WM_COMMAND, c.command, 0);
    ASSERT_TRUE(pump_until([&] { return !editor->dialogs.empty() || !editor->boxes.empty(); }));
    pump_for(40);
    plat::kill_timer(g_main_window, AnsweringEditor::kCloseDialog);
    EXPECT_FALSE(doc().has_document());
    EXPECT_EQ(tool_panel_width(), c.folded ? kToolPanelFolded : kToolPanelHidden);
    EXPECT_EQ(plat::is_visible(editor->tool_panel()), c.folded);
    if (c.command == 175 && c.folded && c.file != broken) {
      ASSERT_FALSE(editor->shown_errors().empty());
      EXPECT_EQ(editor->shown_errors().back(), "While Confirming Terrain DB");
    }
    editor->set_database_folders(terr_root(), unit_root());
    set_string_property(PROP_EDIT_DEFAULT_TDB_NAME, "Veldmark");
  }
  screenshot("editor_failed_load_hidden_panel.png");
  plat::set_file_dialog_hook(old);
}

// Name lists read in one editor session are forgotten when the editor goes,
// so that the next session reads its database's lists afresh.
TEST_F(EditorScreen, UnitNameListsDoNotOutliveTheEditor) {
  const fs::path unit = fs::path(dir.path()) / "Unit";
  fs::create_directories(unit);
  fs::copy(fs::path(unit_root()) / "Veldmark", unit / "Veldmark", fs::copy_options::recursive);
  std::ofstream(unit / "Veldmark" / "_IN_.nam", std::ios::binary) << "Brave One\r\n";
  editor->set_database_folders(terr_root(), unit.string());
  ASSERT_TRUE(editor->load_document(dir.path() + "/fixture.qsn", true));
  doc().disarm_tools();
  doc().m_selected_neutral_unit = type_index(*doc().m_unit_db, "IN");
  click(MapLoc(17, 12));
  const EditorUnit* placed = doc().find_square_unit(MapLoc(17, 12), LEVEL_GROUND);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->m_name, "Brave One");
  const UnitType* infantry = doc().m_unit_db->find_type(BasicId("IN"));
  EXPECT_TRUE(has_unit_names(infantry));
  UnitDB kept;
  kept.copy_from(*doc().m_unit_db);
  main.reset();
  editor = nullptr;
  EXPECT_FALSE(has_unit_names(kept.find_type(BasicId("IN"))));
}

// The zoom chosen is kept in the settings file for the next start.
TEST_F(EditorScreen, TheZoomChosenIsSavedToTheSettingsFile) {
  editor->on_command(g_main_window, 2563, 0);
  EXPECT_EQ(get_int_property(PROP_LAST_ZOOM), 3);
  EXPECT_EQ(plat::get_profile_int("DISPLAY", "PROP_LAST_ZOOM", -1, settings_file_path()), 3);
}

// The turn pane's frame and the grey picture pane of a map without units.
TEST_F(EditorScreen, TheTurnPaneIsFramedAndThePicturePaneIsGreyWithoutUnits) {
  auto pane = [&](int id, plat::Rect& r) {
    plat::Hwnd w = plat::dialog_item(editor->status_bar(), id);
    r = plat::client_rect(w);
    plat::Hgdi bitmap = plat::create_bitmap(r.width(), r.height());
    plat::Hdc dc = plat::create_compatible_dc();
    plat::Hgdi old = plat::select_object(dc, bitmap);
    plat::DrawItemStruct item;
    item.ctl_id = static_cast<unsigned>(id);
    item.hwnd_item = w;
    item.hdc = dc;
    item.rc_item = r;
    if (id == IDC_TURN_PANE) editor->draw_turn_pane(&item);
    else editor->draw_picture_pane(&item);
    return std::make_tuple(dc, bitmap, old);
  };
  plat::Rect r;
  auto [dc, bitmap, old] = pane(IDC_TURN_PANE, r);
  EXPECT_EQ(plat::get_pixel(dc, r.width() / 2, 0), plat::rgb(12, 12, 12));
  EXPECT_EQ(plat::get_pixel(dc, 1, r.height() / 2), plat::rgb(12, 12, 12));
  EXPECT_EQ(plat::get_pixel(dc, r.width() / 2, r.height() - 1), plat::rgb(4, 4, 4));
  EXPECT_EQ(plat::get_pixel(dc, r.width() - 2, r.height() / 2), plat::rgb(4, 4, 4));
  EXPECT_EQ(plat::get_pixel(dc, 3, 3), plat::rgb(255, 255, 255));
  plat::select_object(dc, old);
  plat::delete_dc(dc);
  plat::delete_object(bitmap);
  // A map without a unit database: grey even with a terrain tool armed.
  doc().m_unit_db.reset();
  doc().m_selected_terrain = category_index(doc(), 'f');
  auto [pdc, pbitmap, pold] = pane(IDC_PICTURE_PANE, r);
  for (plat::Point p : {plat::Point{0, 0}, plat::Point{r.width() / 2, r.height() / 2}, plat::Point{r.width() - 1, r.height() - 1}})
    EXPECT_EQ(plat::get_pixel(pdc, p.x, p.y), plat::rgb(128, 128, 128));
  plat::select_object(pdc, pold);
  plat::delete_dc(pdc);
  plat::delete_object(pbitmap);
}

TEST(EditorEntry, TheMainMenuCommandIsRegisteredForTheEditor) {
  set_main_menu_command(172, nullptr);
  EXPECT_EQ(main_menu_command(172), nullptr);
  register_map_editor_screen();
  EXPECT_NE(main_menu_command(172), nullptr);
  set_main_menu_command(172, nullptr);
}

// Font configuration keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
