// New maps and scenarios: the New Map dialog's rules, its settings files, the
// players and treaties of a scenario, and the whole way a new user takes from
// the start panel to a saved scenario, by synthetic input through the real
// message loop with the built-in world builder on its worker.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "editor/editor_settings_file.h"
#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "editor/players_page.h"
#include "editor/scenario_dialogs.h"
#include "editor/start_panel.h"
#include "platform/core/library.h"
#include "platform/core/message_box.h"
#include "platform/core/profile.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_keys.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "shell/progress_window.h"
#include "tests/editor/editor_gui_util.h"
#include "tests/editor/editor_test_util.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/dialog_checks.h"
#include "tests/support/temp_install.h"
#include "tests/editor/engine_start_util.h"

using namespace editortest;
namespace fs = std::filesystem;

namespace {

// The window system starts in the screen tests' environment of this binary.

using shelltest::pump_until;

TEST(NewMapRules, TheKeepRatioCityCountAndItsBounds) {
  const struct {
    int width, height, ratio, cities, low, high;
  } cases[] = {{40, 30, 50, 24, 21, 26}, {50, 50, 50, 50, 45, 55}, {60, 40, 50, 48, 43, 52}, {3, 3, 50, 0, 0, 0}};
  for (const auto& c : cases) {
    const CityCount n = keep_ratio_cities(c.width, c.height, c.ratio);
    EXPECT_EQ(n.cities, c.cities) << c.width << "x" << c.height;
    EXPECT_EQ(n.low, c.low);
    EXPECT_EQ(n.high, c.high);
  }
}

TEST(NewMapRules, MakeItRefusesEveryWrongValueWithItsOwnText) {
  NewMapValues ok;
  EXPECT_TRUE(new_map_errors(ok).empty());
  // These are the accepted edges: a random range may have equal ends, variance may be 0 and
  // specialty may be 100.
  ok.width_random = true;
  ok.width_low = ok.width_high = 60;
  ok.variance = 0;
  ok.specialty = 100;
  EXPECT_TRUE(new_map_errors(ok).empty());
  NewMapValues bad;
  bad.width_random = bad.height_random = bad.cities_random = true;
  // Each random range here has its low end above its high end, and the last three values lie just
  // outside their limits: 0, 101 and -1.
  bad.width_low = 80;
  bad.width_high = 60;
  bad.height_low = 2;
  bad.height_high = 1;
  bad.cities_low = 9;
  bad.cities_high = 8;
  bad.base_efficiency = 0;
  bad.variance = 101;
  bad.specialty = -1;
  // The whole list is compared, so the order of the messages and their exact spelling, double
  // spaces included, are part of the rule.
  EXPECT_EQ(new_map_errors(bad),
            (std::vector<std::string>{"Random Width Settings Incorrect", "Random Height Settings Incorrect",
                                      "Random City Settings Incorrect", "Base Efficiency Must Be Greater Than 0",
                                      "Variance Must Be Between  0 and 100",
                                      "city Specialty Percentage Must Be Between  0 and 100"}));
}

class SettingsFile : public ::testing::Test {
 protected:
  // The temporary installation is a member, so it already exists when the properties are loaded
  // here. The reset drops whatever an earlier test left in the shared property store.
  void SetUp() override {
    reset_property_store();
    load_properties();
  }
  testsupport::TempInstall install{false};
  testsupport::TempDir dir;
};

TEST_F(SettingsFile, AnEmptyFileGivesTheDefaultsAndOnlyCapitalTIsTrue) {
  // Every key first gets a value that differs from its default: 7777 for a number, the opposite
  // truth for a flag. A key that the loader skipped would keep that value and fail below. Both
  // setters run for each row because the row's kind is only worked out later, from its default
  // text.
  for (const PropertyDef* row = MAP_EDITOR_KEY_TABLE; row->id != PROPERTY_TABLE_END; ++row) {
    set_int_property(row->id, 7777);
    set_bool_property(row->id, row->default_text[0] != 'T');
  }
  const std::string path = dir.path() + "/empty.qme";
  std::ofstream(path) << "";
  load_map_editor_settings(path);
  int rows = 0;
  for (const PropertyDef* row = MAP_EDITOR_KEY_TABLE; row->id != PROPERTY_TABLE_END; ++row, ++rows) {
    // The default text tells the kind of the key: exactly "T" or "F" is a flag, and anything else
    // is read as a number.
    const std::string d = row->default_text;
    if (d == "T" || d == "F")
      EXPECT_EQ(get_bool_property(row->id), d == "T") << row->key;
    else
      EXPECT_EQ(get_int_property(row->id), std::stoi(d)) << row->key;
  }
  // The count pins the size of the key table, so adding or dropping a key means changing this
  // number. It also proves that the loop above really visited rows.
  EXPECT_EQ(rows, 32);
  const std::string cased = dir.path() + "/cased.qme";
  // Only the first letter of a flag counts: "t" is false although "True" is true. Text that is not
  // a number, such as "x9", gives 0 and not the key's default.
  std::ofstream(cased) << "[MEDITOR]\r\nPROP_EDIT_MAP_H_WRAP=t\r\nPROP_EDIT_MAP_V_WRAP=True\r\nPROP_EDIT_MAP_WIDTH=x9\r\n";
  load_map_editor_settings(cased);
  EXPECT_FALSE(get_bool_property(PROP_EDIT_MAP_H_WRAP));
  EXPECT_TRUE(get_bool_property(PROP_EDIT_MAP_V_WRAP));
  EXPECT_EQ(get_int_property(PROP_EDIT_MAP_WIDTH), 0);
}

TEST_F(SettingsFile, SaveWritesEveryDialogValueButTheDefaultResourceAndLoadsBack) {
  // Fields that are not set here keep their defaults, which lets the checks at the end also catch
  // a value written under the wrong key.
  NewMapValues v;
  v.width = 61;
  v.height = 33;
  v.width_random = true;
  v.height_high = 77;
  v.v_wrap = false;
  v.cities = 12;
  v.cities_random = true;
  v.base_efficiency = 90;
  v.variance = 5;
  v.specialty = 0;
  // Each slider gets its own value, 10 to 15, so two sliders swapped on the way to the file or
  // back would show.
  for (int i = 0; i < 6; ++i) v.slider[i] = 10 + i;
  v.slider_random[3] = true;
  v.city_ratio = false;
  v.city_ratio_value = 31;
  const std::string path = dir.path() + "/mine.qme";
  // The file already holds a foreign key in the same section. Saving must add to the file and not
  // replace it.
  std::ofstream(path) << "[MEDITOR]\r\nOTHER=keep\r\n";
  ASSERT_TRUE(save_map_editor_settings(path, v));
  EXPECT_EQ(plat::get_profile_string("MEDITOR", "OTHER", "", path), "keep");
  // The fallback text "absent" comes back only when the key is missing, which tells a missing key
  // from an empty one.
  EXPECT_EQ(plat::get_profile_string("MEDITOR", "PROP_MAP_EDIT_DEF_RES", "absent", path), "absent");
  // The properties are spoiled before loading: the default resource becomes 5 and the dialog
  // values go back to their defaults. What is read afterwards can then only come from the file.
  // The file has no default resource, so loading puts that property at its default of 300 and does
  // not leave the 5.
  set_int_property(PROP_MAP_EDIT_DEF_RES, 5);
  store_new_map_values(NewMapValues{});
  load_map_editor_settings(path);
  EXPECT_EQ(get_int_property(PROP_MAP_EDIT_DEF_RES), 300);
  const NewMapValues back = new_map_values_from_settings();
  EXPECT_EQ(back.width, 61);
  EXPECT_EQ(back.height, 33);
  EXPECT_TRUE(back.width_random);
  EXPECT_EQ(back.height_high, 77);
  EXPECT_FALSE(back.v_wrap);
  // Never set in the saved values, so it must come back as the default while its vertical twin
  // comes back false.
  EXPECT_TRUE(back.h_wrap);
  EXPECT_EQ(back.cities, 12);
  EXPECT_TRUE(back.cities_random);
  EXPECT_EQ(back.base_efficiency, 90);
  EXPECT_EQ(back.variance, 5);
  EXPECT_EQ(back.specialty, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.slider[i], 10 + i);
  EXPECT_TRUE(back.slider_random[3]);
  EXPECT_FALSE(back.slider_random[2]);
  EXPECT_FALSE(back.city_ratio);
  EXPECT_EQ(back.city_ratio_value, 31);
  // A file that cannot be made is refused.
  EXPECT_FALSE(save_map_editor_settings(dir.path() + "/no/such/folder/x.qme", v));
}

TEST(StartPanelRules, OnlyAFolderInsideTheDatabaseFolderNamesADatabase) {
  // The match ends at a folder boundary: "/db/UnitX/Big/" shares the letters of the root but lies
  // outside it, and "/db/Uni" is shorter than the root. Either kind of slash is accepted. Doubled
  // slashes are dropped at both ends, so "/db/Unit//Deep/Er//" gives "Deep/Er". The root itself
  // has no name to give.
  const struct {
    const char* chosen;
    const char* name;
  } cases[] = {{"/db/Unit/Big/", "Big"}, {"/db/Unit\\Big\\", "Big"}, {"/db/Unit/", ""}, {"/db/Unit", ""},
               {"/elsewhere/Big/", ""}, {"/db/Uni", ""},          {"/db/Unit//Deep/Er//", "Deep/Er"},
               {"/db/UnitX/Big/", ""}};
  for (const auto& c : cases) EXPECT_EQ(relative_database_name(c.chosen, "/db/Unit"), c.name) << c.chosen;
  // A database the player made lies in the player's copy of the installation's folder.
  testsupport::TempInstall install(false);
  // The root is spelled with backslashes and the chosen folders with forward slashes, so the two
  // must be brought to one spelling before they are compared.
  const std::string root = install.root() + "\\Data\\DB\\Unit";
  EXPECT_EQ(relative_database_name(install.mine("Data/DB/Unit/Mine") + "/", root), "Mine");
  EXPECT_EQ(relative_database_name(install.path("Data/DB/Unit/Shipped/"), root), "Shipped");
}

// Three players: a carrier of player 3 holding two of his units, a city of
// player 2 and one of player 1, treaties among all of them.
class Players : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_property_store();
    load_properties();
    load_texts();
    ASSERT_TRUE(doc.make_blank(load_terrain(), load_units(), 12, 10, false, false, 'C'));
    // Players are counted from 0 in the document, so the owners 0, 1 and 2 used below are players
    // 1, 2 and 3.
    for (int i = 0; i < 3; ++i) add_player(doc);
    city1 = place("CI", 0, 1, 1);
    city2 = place("CI", 1, 4, 4);
    carrier = place("TR", 2, 7, 7);
    for (int i = 0; i < 2; ++i) {
      // A carried unit stands on its carrier's square and names the carrier's id as its host. It
      // must have the same owner, which the removal test relies on.
      auto unit = std::make_unique<EditorUnit>(MapLoc(7, 7), LEVEL_GROUND, 2, BasicId("IN"), "x", doc.m_unit_db.get());
      unit->m_host = carrier;
      carried.push_back(doc.adopt_unit(std::move(unit))->m_id);
    }
    // The order of these three calls fixes the places of the treaties in the list: supply at 0,
    // spot at 1, teams at 2. Tests below compare the list or address it by these places.
    ASSERT_TRUE(make_treaty(doc, 0, 2, TREATY_SUPPLY));
    ASSERT_TRUE(make_treaty(doc, 1, 2, TREATY_SPOT));
    ASSERT_TRUE(make_treaty(doc, 0, 1, TREATY_TEAMS));
  }
  // Returns the id and not the pointer. The document owns the unit after adoption, and a test can
  // safely ask for the id again once the unit may have been removed.
  int place(const char* type, int owner, int x, int y) {
    auto unit = std::make_unique<EditorUnit>(MapLoc(x, y), LEVEL_GROUND, owner, BasicId(type), "u", doc.m_unit_db.get());
    return doc.adopt_unit(std::move(unit))->m_id;
  }
  testsupport::TempInstall install{false};
  MapEditorDocument doc;
  int city1 = 0, city2 = 0, carrier = 0;
  std::vector<int> carried;
};

// The world builder's unit list ends at the first record that links to another
// unit; with the "ASSERT" switch a box says so.
TEST_F(Players, BuilderUnitsStopAtTheFirstLinkedRecordAndTheAssertSwitchTellsIt) {
  // A unit id of -1 marks a record that links to no other unit. Any fields not named here are zero
  // from the empty braces.
  auto record = [](int32_t unit_id, int x) {
    BuilderUnit r{};
    r.owner = -1;
    r.type = BasicId("CI").Value();
    r.x = x;
    r.y = 2;
    r.efficiency = 100;
    r.specialty = 0xFFFF;
    r.reserved = -1;
    r.unit_id = unit_id;
    r.level = LEVEL_GROUND;
    return r;
  };
  // Only the first record is placed. The second links to unit 5 and ends the list, so the third is
  // left out although it is a good record by itself.
  const std::vector<BuilderUnit> records = {record(-1, 8), record(5, 9), record(-1, 10)};
  std::vector<std::string> asserts;
  // The hook answers OK at once, so no box waits for a user. It holds a reference to the local
  // list and has to be put back before the test ends.
  auto old_box = plat::set_message_box_hook([&](void*, const std::string& text, const std::string&, unsigned) {
    asserts.push_back(text);
    return static_cast<int>(plat::IDOK);
  });
  const bool was_on = assert_switch_on();
  // The records are placed once with the switch off and once with it on. The switch changes only
  // whether a box appears: both passes return 1 and add one unit, the second on the square already
  // used by the first.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    set_assert_switch_on(on);
    asserts.clear();
    const std::size_t before = doc.m_units.size();
    EXPECT_EQ(place_builder_units(doc, records), 1);
    EXPECT_EQ(doc.m_units.size(), before + 1);
    ASSERT_EQ(asserts.size(), on ? 1u : 0u);
    // The match stops after "line " so that the number itself may change.
    if (on) EXPECT_NE(asserts[0].find("\nFile MapEditorNewMap, line "), std::string::npos) << asserts[0];
  }
  set_assert_switch_on(was_on);
  plat::set_message_box_hook(old_box);
}

TEST_F(Players, RemovingTheMiddlePlayerRenumbersUnitsCargoClipboardTreatiesAndColours) {
  // A copied unit of player 3 waits on the clipboard.
  auto copy = std::make_unique<EditorUnit>(MapLoc(0, 0), LEVEL_GROUND, 2, BasicId("IN"), "c", doc.m_unit_db.get());
  // The id is read before the move, because the pointer is empty afterwards. This unit goes into
  // the unit map directly and not through adoption, and only the clipboard list refers to it.
  const int copied = copy->m_id;
  doc.m_units[copied] = std::move(copy);
  doc.m_unit_clipboard.push_back(copied);
  // Kept before the removal, since player 3's colour is expected under index 1 afterwards.
  const SeatColor third = doc.m_primary_colours[2];
  ASSERT_TRUE(remove_player(doc, 1));
  EXPECT_EQ(doc.m_players.size(), 2u);
  EXPECT_EQ(doc.find_unit(city2), nullptr);
  // The square of the removed city must lose its 0x80 flag along with the unit.
  EXPECT_FALSE(doc.square_flag(MapLoc(4, 4)) & 0x80);
  EXPECT_EQ(doc.find_unit(city1)->m_owner, 0);
  EXPECT_EQ(doc.find_unit(carrier)->m_owner, 1);
  for (int id : carried) EXPECT_EQ(doc.find_unit(id)->m_owner, 1);
  EXPECT_EQ(doc.find_unit(copied)->m_owner, 1);
  // Both treaties that name the removed player go. The supply treaty between 0 and 2 stays and
  // becomes one between 0 and 1, because the last player moved down.
  EXPECT_EQ(doc.m_alliances, (std::vector<TreatyRecord>{{0, 1, TREATY_SUPPLY}}));
  EXPECT_EQ(doc.m_primary_colours[1], third);
  // Counting the key does not create it, which reading the map with square brackets would do.
  EXPECT_EQ(doc.m_primary_colours.count(2), 0u);
  EXPECT_EQ(doc.m_current_player, -1);
  // Removing the carrier's owner takes the carried units with it.
  ASSERT_TRUE(remove_player(doc, 1));
  EXPECT_EQ(doc.find_unit(carrier), nullptr);
  for (int id : carried) EXPECT_EQ(doc.find_unit(id), nullptr);
  EXPECT_FALSE(doc.square_flag(MapLoc(7, 7)) & 0x80);
  // One player is left, at index 0, so index 1 no longer names anyone and the call is refused.
  EXPECT_FALSE(remove_player(doc, 1));
}

TEST_F(Players, SwitchingTradesUnitsColoursSettingsAndTreatiesButNotNumbers) {
  // Only the first player gets an excluded type, so its move to the second and the empty list left
  // behind can both be seen.
  doc.m_players[0]->excluded_types = {BasicId("AR")};
  const SeatColor first = doc.m_primary_colours[0], second = doc.m_primary_colours[1];
  ASSERT_TRUE(switch_players(doc, 0, 1));
  EXPECT_EQ(doc.find_unit(city1)->m_owner, 1);
  EXPECT_EQ(doc.find_unit(city2)->m_owner, 0);
  EXPECT_EQ(doc.m_primary_colours[0], second);
  EXPECT_EQ(doc.m_primary_colours[1], first);
  EXPECT_EQ(doc.m_players[1]->primary, first);
  EXPECT_EQ(doc.m_players[1]->excluded_types, std::vector<BasicId>{BasicId("AR")});
  EXPECT_TRUE(doc.m_players[0]->excluded_types.empty());
  // Each 0 becomes 1 and each 1 becomes 0, while the records keep their places and the order
  // within each pair. The teams treaty between 0 and 1 therefore reads 1 and 0.
  EXPECT_EQ(doc.m_alliances, (std::vector<TreatyRecord>{{1, 2, TREATY_SUPPLY}, {0, 2, TREATY_SPOT}, {1, 0, TREATY_TEAMS}}));
  // Switching a player with itself is refused.
  EXPECT_FALSE(switch_players(doc, 1, 1));
}

TEST_F(Players, ATreatyOfTheSameKindInTheOtherOrderIsRefused) {
  // Refusals come first: the reverse of the existing supply pair, a player with itself, and index
  // 3, which no player has. The same pair with another kind is then accepted and lands at place 3.
  EXPECT_FALSE(make_treaty(doc, 2, 0, TREATY_SUPPLY));
  EXPECT_FALSE(make_treaty(doc, 1, 1, TREATY_STACK));
  EXPECT_FALSE(make_treaty(doc, 0, 3, TREATY_STACK));
  EXPECT_TRUE(make_treaty(doc, 2, 0, TREATY_STACK));
  // Lines and labels count players from 1, so indexes 2 and 0 are shown as 3 and 1, in the order
  // in which they were given.
  EXPECT_EQ(treaty_line(doc, 3), "Ply # 3 / Ply # 1 -> [Stack] ");
  EXPECT_EQ(treaty_line(doc, 2), "Ply # 1 / Ply # 2 -> [Teams] ");
  // Four treaties stood in the list after the accepted one, so three remain.
  EXPECT_TRUE(delete_treaty(doc, 0));
  EXPECT_EQ(doc.m_alliances.size(), 3u);
  EXPECT_EQ(player_label(2), "Player # 3");
}

// ---- the screen, as a new user takes it

using AnsweringEditor = editortest::YesEditor;

using editortest::Driver;
using editortest::open_dialog;

class NewUser : public ::testing::Test {
 protected:
  void SetUp() override {
    // The real data is copied into the temporary installation, so the tests can write there
    // without touching the source tree.
    fs::copy(fs::path(QUORVALE_SOURCE_DIR) / "Data", install.data(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    reset_property_store();
    load_properties();
    load_texts();
    register_shell_dialog_templates();
    create_color_scheme();
    // The default database names and the database folders are set before the editor is activated,
    // so the start panel opens with them.
    set_string_property(PROP_EDIT_DEFAULT_TDB_NAME, "Veldmark");
    set_string_property(PROP_EDIT_DEFAULT_UDB_NAME, "Veldmark");
    // The fixture keeps this pointer only to reach the editor; it is handed to the main window and
    // never deleted here.
    editor = new AnsweringEditor;
    main = std::make_unique<shelltest::MainWindow>(editor);
    plat::move_window(g_main_window, 0, 0, 900, 640);
    editor->set_database_folders(terr_root(), unit_root());
    ASSERT_EQ(editor->activate(), 0);
    plat::show_window(g_main_window, plat::SW_SHOW);
    plat::pump_pending();
  }
  void TearDown() override {
    // The window goes before the colour scheme, the reverse of the order in which they were made.
    main.reset();
    delete_color_scheme();
  }
  void screenshot(plat::Hwnd w, const std::string& name) {
    fs::create_directories(QUORVALE_SCREENSHOT_DIR);
    // Waiting messages are handled first, so the picture shows the window as it stands after the
    // last input.
    plat::pump_pending();
    EXPECT_TRUE(plat::save_window_png(w, std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name));
  }
  // With settle, the click is handled before this returns; without, the
  // dialog's own loop handles it later.
  void click_control(plat::Hwnd dialog, int id, bool settle = true) {
    plat::Hwnd control = plat::dialog_item(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    plat::simulate_click(control);
    if (settle) plat::pump_pending();
  }
  void type_into(plat::Hwnd dialog, int id, const std::string& text) {
    plat::Hwnd edit = plat::dialog_item(dialog, id);
    plat::set_focus(edit);
    // The whole text is selected so that typing replaces it and does not add to it. The selection
    // is settled by pumping before the keys are sent.
    plat::edit_set_selection(edit, 0, -1);
    plat::pump_pending();
    plat::simulate_typing(edit, text);
    plat::pump_pending();
  }
  testsupport::TempInstall install{false};
  testsupport::TempDir dir;
  AnsweringEditor* editor = nullptr;
  std::unique_ptr<shelltest::MainWindow> main;
};

TEST_F(NewUser, MakesAMapFromTheStartPanelThroughTheBuiltInBuilderAndSavesAScenario) {
  plat::Hwnd panel = editor->start_panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(plat::is_visible(panel));
  EXPECT_NE(plat::dialog_item_text(panel, IDC_SP_UNIT_DB).find("Veldmark/UnitDB.ini"), std::string::npos);
  for (const std::string& fault : dialogchecks::layout_faults(panel)) ADD_FAILURE() << fault;
  screenshot(g_main_window, "editor_start_panel.png");

  Driver driver;
  // A step returns false before it touches any control when the dialog is not open yet, and true
  // once its input is done.
  driver.then([&] {
    plat::Hwnd d = open_dialog(IDD_NEW_MAP);
    if (!d) return false;
    // The defaults keep one city per 50 squares of a 50 x 50 map.
    EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_CITIES), "50");
    EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_CITIES_LOW), "45");
    EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_CITIES_HIGH), "55");
    EXPECT_EQ(plat::dialog_item_text(d, kSliderRows[4].value), "75 / 25");
    // Typing a size recalculates the city count and its bounds at once: 1200 squares at 50 a city
    // give 24, with 21 and 26 around it.
    type_into(d, IDC_NM_WIDTH, "40");
    type_into(d, IDC_NM_HEIGHT, "30");
    EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_CITIES), "24");
    EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_CITIES_LOW), "21");
    EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_CITIES_HIGH), "26");
    // Making a slider random hides its value and disables it. The second click must bring back the
    // old 75 / 25, so the value has to survive while it is hidden.
    click_control(d, kSliderRows[4].random);
    EXPECT_EQ(plat::dialog_item_text(d, kSliderRows[4].value), "? / ?");
    EXPECT_FALSE(plat::is_enabled(plat::dialog_item(d, kSliderRows[4].slider)));
    click_control(d, kSliderRows[4].random);
    EXPECT_EQ(plat::dialog_item_text(d, kSliderRows[4].value), "75 / 25");
    for (const std::string& fault : dialogchecks::layout_faults(d)) ADD_FAILURE() << fault;
    for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
    screenshot(d, "editor_new_map_dialog.png");
    // A wrong random range is refused and the dialog stays.
    click_control(d, IDC_NM_CITIES_RAND);
    type_into(d, IDC_NM_CITIES_LOW, "30");
    type_into(d, IDC_NM_CITIES_HIGH, "20");
    click_control(d, plat::IDOK);
    EXPECT_NE(open_dialog(IDD_NEW_MAP), nullptr);
    EXPECT_EQ(editor->boxes.back(), "Error: Random City Settings Incorrect");
    // Random cities are switched off again, because the range of 30 to 20 is still in the boxes
    // and would make the next step's OK fail too.
    click_control(d, IDC_NM_CITIES_RAND);
    return true;
  });
  driver.then([&] {
    plat::Hwnd d = open_dialog(IDD_NEW_MAP);
    if (!d) return false;
    // A map big enough that the run spans many timer ticks.
    type_into(d, IDC_NM_WIDTH, "160");
    type_into(d, IDC_NM_HEIGHT, "120");
    click_control(d, plat::IDOK, false);  // the dialog's loop runs the builder
    return true;
  });
  // A fast machine can build the map before the window's next timer tick: the
  // builder's first progress report waits until the window was seen dispatching
  // with the progress window up.
  static Driver* s_watching = nullptr;
  // The progress callback is a plain function pointer, so the function put in its place can
  // capture nothing. The driver and the original callback reach it through these statics.
  static void (*s_percent)(int) = nullptr;
  BuildProgress* progress = editor_build_progress();
  s_watching = &driver;
  s_percent = progress->percent;
  progress->percent = [](int per_mille) {
    // The wait is bounded: 2000 rounds of 5 ms are about ten seconds. If the window never
    // dispatches, the build still goes on and the checks below fail, where an endless wait would
    // hang the run. The report is then passed to the original callback.
    for (int i = 0; i < 2000 && s_watching && (s_watching->ticks_while_busy < 3 || !s_watching->progress_seen); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s_percent(per_mille);
  };
  // The steps and the callback are in place before this click, because the click opens the dialog
  // and its loop may run inside this call.
  click_control(panel, IDC_SP_NEW_DEFAULT);
  ASSERT_TRUE(pump_until([&] { return driver.done(); }, 20000));
  // The condition is never true, so this simply pumps for 50 ms and lets late messages arrive.
  pump_until([] { return false; }, 50);
  // The original callback goes back before the watched pointer is cleared. The driver is a local,
  // so neither static may be used through the callback after this test.
  progress->percent = s_percent;
  s_watching = nullptr;

  MapEditorDocument& doc = editor->document();
  ASSERT_TRUE(doc.has_document());
  EXPECT_EQ(doc.m_map_width, 160);
  EXPECT_EQ(doc.m_map_height, 120);
  EXPECT_FALSE(plat::is_visible(panel));
  EXPECT_GT(driver.ticks_while_busy, 0);  // the window kept dispatching during the run
  EXPECT_TRUE(driver.progress_seen);
  EXPECT_FALSE(doc.m_units.empty());       // the builder placed cities
  // The accepted size must reach both the property and the settings file, so the next New Map
  // dialog can start from it.
  EXPECT_EQ(get_int_property(PROP_EDIT_MAP_WIDTH), 160);
  EXPECT_EQ(plat::get_profile_string("MEDITOR", "PROP_EDIT_MAP_WIDTH", "", settings_file_path()), "160");
  screenshot(g_main_window, "editor_new_map_made.png");

  // Players added, removed and switched; a treaty made.
  for (int i = 0; i < 3; ++i) add_player(doc);
  // Three players less one leaves indexes 0 and 1, which the switch and the treaty below use.
  ASSERT_TRUE(remove_player(doc, 1));
  ASSERT_TRUE(switch_players(doc, 0, 1));
  ASSERT_TRUE(make_treaty(doc, 0, 1, TREATY_TEAMS));
  const EditorFileResult saved = doc.save_scenario(dir.path(), "made.qsn");
  ASSERT_TRUE(saved.ok()) << saved.title;
  // A second, empty document reads the file, so nothing can be left over from the one that was
  // saved.
  MapEditorDocument back;
  ASSERT_TRUE(back.load_scenario(dir.path() + "/made.qsn", terr_root(), unit_root()).ok());
  EXPECT_EQ(back.m_players.size(), 2u);
  EXPECT_EQ(back.m_alliances.size(), 1u);
  EXPECT_EQ(back.m_map_width, 160);
  // A game starts on the scenario made.
  GameConfig config;
  EXPECT_EQ(start_engine(config, true, dir.path() + "/made.qsn"), 0);
}

TEST_F(NewUser, CancellingTheDialogLeavesNoDocumentAndAMissingDatabaseIsNamed) {
  Driver driver;
  driver.then([&] {
    plat::Hwnd d = open_dialog(IDD_NEW_MAP);
    if (!d) return false;
    click_control(d, plat::IDCANCEL);
    return true;
  });
  click_control(editor->start_panel(), IDC_SP_NEW_DEFAULT);
  ASSERT_TRUE(pump_until([&] { return driver.done(); }, 10000));
  pump_until([] { return false; }, 30);
  EXPECT_FALSE(editor->document().has_document());
  // Cancelling must come before any database is loaded, so the document holds no terrain database
  // either.
  EXPECT_FALSE(editor->document().m_terr_db);
  EXPECT_TRUE(plat::is_visible(editor->start_panel()));
  // With a unit database name that has no folder, the command must tell the user and leave the
  // editor without a document.
  set_string_property(PROP_EDIT_DEFAULT_UDB_NAME, "Nowhere");
  editor->on_command(g_main_window, 189, 0);
  ASSERT_FALSE(editor->boxes.empty());
  // Finding the text at position 0 means that the message starts with it; what follows may vary.
  EXPECT_EQ(editor->boxes.back().rfind(": Database unavailable ", 0), 0u) << editor->boxes.back();
  EXPECT_FALSE(editor->document().has_document());
}

TEST(WorldBuilderFind, TheNameKeptIsThePlugInsNameWithoutItsEnding) {
  // Only the last ending is cut, so "my.builder.so" keeps its inner dot, and the case of the
  // ending does not matter. A file without a plug-in ending, or with nothing before it, gives an
  // empty name.
  const struct {
    const char* file;
    const char* name;
  } cases[] = {{"Terravane.so", "Terravane"}, {"Terravane.DLL", "Terravane"}, {"my.builder.so", "my.builder"},
               {"Terravane", ""},           {".so", ""},                  {"notes.txt", ""}};
  for (const auto& c : cases) EXPECT_EQ(world_builder_name(c.file), c.name) << c.file;
}

// "Find" offers this platform's plug-in files and keeps the plug-in's name.
TEST_F(NewUser, FindOffersThePlugInFilesAndKeepsThePlugInsName) {
  // An empty file is enough, since this test cancels the dialog and never builds a map with it.
  std::ofstream(dir.path() + "/Terravane.so") << "";
  std::vector<plat::FileDialogRequest> seen;
  // The hook stands in for the file dialog: it records each request and gives the same file to
  // both Find buttons.
  auto old = plat::set_file_dialog_hook([&](const plat::FileDialogRequest& r) -> std::optional<std::string> {
    seen.push_back(r);
    return dir.path() + "/Terravane.so";
  });
  // The names are copied out while the dialog is open, because its controls are gone when the
  // checks run.
  std::string terrain_name, unit_name;
  Driver driver;
  driver.then([&] {
    plat::Hwnd d = open_dialog(IDD_NEW_MAP);
    if (!d) return false;
    click_control(d, IDC_NM_TERRAIN_FIND);
    click_control(d, IDC_NM_UNIT_FIND);
    terrain_name = plat::dialog_item_text(d, IDC_NM_TERRAIN_NAME);
    unit_name = plat::dialog_item_text(d, IDC_NM_UNIT_NAME);
    click_control(d, plat::IDCANCEL);
    return true;
  });
  click_control(editor->start_panel(), IDC_SP_NEW_DEFAULT);
  ASSERT_TRUE(pump_until([&] { return driver.done(); }, 10000));
  pump_until([] { return false; }, 30);
  plat::set_file_dialog_hook(old);
  ASSERT_EQ(seen.size(), 2u);
  const std::vector<plat::FileFilter> types = plat::parse_file_filter(seen[0].filter);
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].pattern, "*.so");
  EXPECT_EQ(seen[0].title, "Select The World Build To Load");
  EXPECT_EQ(terrain_name, "Terravane");
  EXPECT_EQ(unit_name, "Terravane");
}

// The plug-in Find chose is the one that makes the map, not only a name in
// the box: the name kept without its ending still loads.
TEST_F(NewUser, APlugInChosenByFindMakesTheMap) {
  // The box keeps only "Terravane", without folder or ending, so the plug-in directory must be set
  // for that name to be found.
  plat::set_plugin_directory(QUORVALE_STAGE_DIR);
  auto old = plat::set_file_dialog_hook([&](const plat::FileDialogRequest&) -> std::optional<std::string> {
    return std::string(QUORVALE_STAGE_DIR) + "/Terravane.so";
  });
  Driver driver;
  driver.then([&] {
    plat::Hwnd d = open_dialog(IDD_NEW_MAP);
    if (!d) return false;
    type_into(d, IDC_NM_WIDTH, "40");
    type_into(d, IDC_NM_HEIGHT, "30");
    click_control(d, IDC_NM_TERRAIN_FIND);
    click_control(d, IDC_NM_UNIT_FIND);
    EXPECT_EQ(plat::dialog_item_text(d, IDC_NM_TERRAIN_NAME), "Terravane");
    // A click toggles the box, so it is sent only when the box is not checked yet; otherwise it
    // would switch the plug-in off.
    if (plat::dialog_button_checked(d, IDC_NM_TERRAIN_USE) != plat::BST_CHECKED) click_control(d, IDC_NM_TERRAIN_USE);
    if (plat::dialog_button_checked(d, IDC_NM_UNIT_USE) != plat::BST_CHECKED) click_control(d, IDC_NM_UNIT_USE);
    click_control(d, plat::IDOK, false);
    return true;
  });
  click_control(editor->start_panel(), IDC_SP_NEW_DEFAULT);
  // The driver is done as soon as OK has been sent, before the map is built, so the wait also asks
  // for the document.
  ASSERT_TRUE(pump_until([&] { return driver.done() && editor->document().has_document(); }, 20000));
  plat::set_file_dialog_hook(old);
  plat::set_plugin_directory("");
  // No box may mention the world-building DLL. Checking the map alone would not show a complaint
  // raised on the way.
  for (const std::string& box : editor->boxes) EXPECT_EQ(box.find("World-Building DLL"), std::string::npos) << box;
  EXPECT_EQ(editor->document().m_map_width, 40);
  EXPECT_FALSE(editor->document().m_units.empty());  // the plug-in placed cities
}

TEST_F(NewUser, TheZoomEditsChangeTheViewAtOnceAndSaveStoresThem) {
  plat::Hwnd panel = editor->start_panel();
  type_into(panel, IDC_SP_ZOOM2, "40");
  plat::pump_pending();
  // Zoom sizes count from 0, so the second edit is size 1 in the editor and level 2 among the
  // properties.
  EXPECT_EQ(editor->zoom_size(1), 40);
  // The view already uses 40 while the stored property still has its old value; only the save
  // button writes it to the property and the settings file.
  EXPECT_NE(get_int_property(PROP_ZOOM_LEVEL_2), 40);
  click_control(panel, IDC_SP_SAVE_ZOOM);
  plat::pump_pending();
  EXPECT_EQ(get_int_property(PROP_ZOOM_LEVEL_2), 40);
  EXPECT_EQ(plat::get_profile_string("DISPLAY", "PROP_ZOOM_LEVEL_2", "", settings_file_path()), "40");
}

}  // namespace

