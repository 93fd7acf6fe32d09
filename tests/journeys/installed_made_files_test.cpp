// More of a player's own files in an installed game, read-only to the player
// (tests/install/read_only_installation.sh): End Turn moved to another key in
// the hot-key dialog and two players' colours switched in the colour
// organizer; a scenario made in the map editor is opened there again and,
// picked on the set-up screen, starts a game (each time in the program's own
// open dialog, by its name typed as it opens); the local player's record is
// made and the city's orders are saved as an orders script. After a restart,
// in a new game on the shipped set-up, the record is counted on, Use Stored
// Colors In Game shows the switched colours on the player's city, the orders
// script is loaded over the city's cleared queue, and the new key ends the
// turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "editor/start_panel.h"
#include "editor/tool_panel.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/queue_editor.h"
#include "playclient/turn_dialogs.h"
#include "settings/property_store.h"
#include "setup/game_setup_client.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/player_record.h"
#include "Source/unit_order.h"
#include "shell/program.h"
#include "tests/journeys/editor_steps.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"

namespace {

using namespace plat;
using journeys::Journey;
namespace fs = std::filesystem;

constexpr const char* kRestarted = "Installed.TheRestartedProgramUsesThePlayersColoursKeysRecordAndOrders";
// The hot-key dialog and its list, key box, modifier box and Change button.
constexpr int kHotKeys = 266, kHotKeyList = 2835, kHotKeyKey = 2836, kHotKeyMods = 2837, kHotKeyChange = 4;
// The colour organizer and its Select, Switch and Save Defaults buttons.
constexpr int kOrganizer = 272, kSelectRow = 2804, kSwitchRow = 2811, kSaveDefaults = 2803;
constexpr int kOpenName = 1106;
constexpr unsigned kNewEndTurnKey = VK_F1 + 8;  // F9

MapEditor* editor() { return dynamic_cast<MapEditor*>(g_current_screen); }
Hwnd open_dialog() { return journeys::active_dialog_of_template(IDD_OPEN_FILE); }
bool editor_idle() {
  return editor() && editor()->document().has_document() && !map_worker_busy() && journeys::main_window_active();
}


// The primary colour of a shipped colour set (numbered from 1), read from the
// installation's settings file itself: the settings as the program reads them
// carry the player's changes over it.
ColorRef shipped_primary(const Journey& j, int set) {
  std::FILE* f = std::fopen((j.install_dir() + "/Data/Properties.ini").c_str(), "rb");
  if (!f) return CLR_INVALID;
  const std::string key = "PROP_PLY_P_" + std::to_string(set) + "=[%d][%d][%d]";
  char line[256];
  int r = -1, g = -1, b = -1;
  while (r < 0 && std::fgets(line, sizeof line, f))
    if (std::sscanf(line, key.c_str(), &r, &g, &b) != 3) r = -1;
  std::fclose(f);
  return r < 0 ? CLR_INVALID : rgb(r, g, b);
}

InfoWindow* info_window() { return dynamic_cast<InfoWindow*>(&journeys::play_client()->panels()); }

// The local player's first city.
const GameUnit* my_city() {
  GamePlayClient* c = journeys::play_client();
  if (c)
    for (const auto& [id, u] : c->m_units)
      if (u && u->m_owner == c->player() && u->m_type_rec && u->m_type_rec->is_city_type) return u.get();
  return nullptr;
}

// The city opened in the information window, on its Orders tab; its twin, or
// null when it did not open there.
Hwnd open_city_orders() {
  const GameUnit* city = my_city();
  if (!city) return nullptr;
  simulate_double_click(g_main_window, journeys::square_centre(city->m_loc));
  journeys::settle();
  InfoWindow* info = info_window();
  if (!info || info->info_unit() != city) return nullptr;
  Hwnd twin = info->twin_in_use();
  Hwnd strip = dialog_item(twin, 1234);
  const Rect r = tab_item_rect(strip, INFO_TAB_ORDERS);
  simulate_click(strip, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  journeys::settle();
  return info->current_tab() == INFO_TAB_ORDERS ? twin : nullptr;
}

// The rows of the Orders tab's queue.
std::vector<std::string> queue_rows(Hwnd twin) {
  std::vector<std::string> rows;
  Hwnd list = dialog_item(twin, IDC_QUEUE_LIST);
  for (int i = 0; i < list_box_count(list); ++i) rows.push_back(list_box_text(list, i));
  return rows;
}

// The local player's games started, as the record in the player's folder has them.
int games_started(const std::string& name) {
  const PlayerRecord record(name.c_str());
  return record[PlayerRecord::GAMES_STARTED];
}

TEST(Installed, APlayersScenarioOrdersKeysColoursAndRecordAreMadeAndUsed) {
  if (!journeys::on_installed_game()) GTEST_SKIP() << "runs on an installed game (tests/install/read_only_installation.sh)";
  ::setenv("QUORVALE_SEED", "7", 1);
  Journey j("installed_made_files");
  j.watch_paths = true;
  std::string scenario_saved, script_saved;
  j.file_answer = [&](const FileDialogRequest& r) -> std::optional<std::string> {
    if (r.save && r.title == "Enter Scenario File Name") {
      scenario_saved = plat::user_path(r.initial_dir + "/Mine.qsn");
      return r.initial_dir + "/Mine.qsn";
    }
    if (r.save && r.title == "Please Enter Orders Script Name") {
      script_saved = plat::user_path(r.initial_dir + "/Mine.qos");
      return r.initial_dir + "/Mine.qos";
    }
    return journeys::show_file_dialog(r);
  };
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);

  // End Turn, shipped on Ctrl+Enter, moves to F9.
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(2673); });
  std::string new_setting;
  j.step("hot_keys", [] { return journeys::active_dialog_of_template(kHotKeys) != nullptr; }, [&] {
    Hwnd d = journeys::active_dialog_of_template(kHotKeys);
    Hwnd list = dialog_item(d, kHotKeyList);
    simulate_click(list, Point{20, 30});
    journeys::settle();
    simulate_key(list, VK_HOME);
    journeys::settle();
    for (int guard = 0; guard < 120; ++guard) {
      const int row = list_view_next_selected(list);
      if (row >= 0 && list_view_item_text(list, row, 0) == "End Turn") break;
      simulate_key(list, VK_DOWN);
      journeys::settle();
    }
    const int row = list_view_next_selected(list);
    if (row < 0 || list_view_item_text(list, row, 0) != "End Turn") return j.fail("no End Turn row");
    if (!journeys::choose_by_keys(dialog_item(d, kHotKeyKey), "F9")) return j.fail("no key F9");
    Hwnd mods = dialog_item(d, kHotKeyMods);
    if (list_box_selected(mods, 0))  // Ctrl+, clicked off
      simulate_click(mods, Point{8, list_box_item_height(mods, 0) / 2});
    journeys::settle();
    simulate_click(dialog_item(d, kHotKeyChange));
    journeys::settle();
    new_setting = list_view_item_text(list, row, 1);
    j.picture(d, "hot_keys_changed.png");
    simulate_click(dialog_item(d, IDOK));
  });
  // The first two players' colours switched and kept as the defaults.
  j.step("hot_keys_saved", [] { return journeys::at_main_menu() && !journeys::active_dialog_of_template(kHotKeys); },
         [] { journeys::choose_menu_item(2672); });
  j.step("colour_organizer", [] { return journeys::active_dialog_of_template(kOrganizer) != nullptr; }, [&] {
    Hwnd d = journeys::active_dialog_of_template(kOrganizer);
    simulate_click(dialog_item(d, kSelectRow + 0));
    journeys::settle();
    simulate_click(dialog_item(d, kSwitchRow + 1));
    journeys::settle();
    j.picture(d, "colours_switched.png");
    simulate_click(dialog_item(d, kSaveDefaults));
    journeys::settle();
    simulate_click(dialog_item(d, IDCANCEL));
  });

  // A scenario: a new map on the shipped databases, a city for each of two
  // players on plains, saved among the player's files.
  j.step("colours_saved", [] { return journeys::at_main_menu() && !journeys::active_dialog_of_template(kOrganizer); },
         [] { journeys::choose_menu_item(172); });  // Map Editor
  journeys::new_map_on_defaults(j, 24, 16);  // the dialog's loop runs the builder
  int cities = 0;
  j.step("map_made", editor_idle, [&] {
    MapEditorDocument& doc = editor()->document();
    // Each player's city on a shown square of plains clear of the world
    // builder's units, the next such square tried where the editor refuses one.
    auto free_plains = [&](MapLoc at) {
      for (const auto& level : doc.m_units_by_level)
        if (level.count(at.key())) return false;
      return journeys::editor_square(at).x >= 0 && doc.m_terr_db->category_of_terrain(doc.terrain_at(at))->id == 'C';
    };
    std::vector<MapLoc> plains;
    for (int y = 1; y < doc.m_map_height - 1; ++y)
      for (int x = 1; x < doc.m_map_width - 1; ++x)
        if (free_plains(MapLoc(x, y))) plains.push_back(MapLoc(x, y));
    Hwnd tabs = dialog_item(editor()->tool_panel(), IDC_TP_TABS);
    const Rect r = tab_item_rect(tabs, 1);
    simulate_click(tabs, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    journeys::settle();
    std::size_t next = 0;
    for (int player = 0; player < 2; ++player) {
      simulate_click(dialog_item(editor()->tool_panel(), IDC_TP_ADD));
      journeys::settle();
      if (doc.m_selected_player_unit != 0) simulate_click(dialog_item(editor()->tool_panel(), IDC_TP_PLAYER_FIRST));
      journeys::settle();
      const std::size_t before = doc.m_units.size();
      for (; next < plains.size() && doc.m_units.size() == before; ++next) {
        simulate_click(g_main_window, journeys::editor_square(plains[next]));
        journeys::settle();
      }
      next += 8;  // the other city a little away
    }
    for (const auto& [id, unit] : doc.m_units)
      if (unit->m_owner >= 0) ++cities;
    journeys::choose_menu_item(176);  // Save Scenario
  });
  // Opened again in the editor, by its name typed in the open dialog.
  j.step("scenario_saved", [&] { return !scenario_saved.empty() && fs::exists(scenario_saved) && editor_idle(); },
         [] { journeys::choose_menu_item(175); });  // Load Scenario
  j.step("load_scenario_dialog", [] { return open_dialog() != nullptr; }, [] {
    simulate_typing(focus_window(), "Mine");
    simulate_key(focus_window(), VK_RETURN);
  });
  std::size_t reopened_players = 0;
  j.step("scenario_reopened", [] { return editor_idle() && !open_dialog(); }, [&] {
    reopened_players = editor()->document().m_players.size();
    journeys::choose_menu_item(129);  // back to the main menu
  });
  j.step("main_menu_again", journeys::at_main_menu, [] { journeys::choose_menu_item(106); });  // Setup New Game
  j.step("setup_screen", journeys::setup_screen_idle, [] { journeys::choose_menu_item(114); });  // a scenario
  bool name_focused = false;
  j.step("scenario_dialog", [] { return open_dialog() != nullptr; }, [&] {
    name_focused = focus_window() == dialog_item(open_dialog(), kOpenName);
    simulate_typing(focus_window(), "Mine");
    simulate_key(focus_window(), VK_RETURN);
  });
  std::string scenario_chosen;
  j.step("scenario_chosen", [] { return journeys::setup_screen_idle() && !open_dialog(); }, [&] {
    const char* p = GameSetupClient::instance()->config().m_scenario_path.get();
    scenario_chosen = p ? p : "";
  });
  journeys::edit_seat(j, "local_player", 0, "Human - Local", "Tam");
  journeys::edit_seat(j, "computer_player", 1, "Brannock");
  j.step("begin_play", journeys::setup_screen_idle,
         [] { simulate_click(dialog_item(journeys::setup_dialog(), 1212)); });
  int width = 0, height = 0, started = 0;
  std::string record_path;
  std::vector<std::string> saved_rows;
  j.step("first_turn", journeys::my_quiet_turn, [&] {
    width = journeys::play_client()->m_width;
    height = journeys::play_client()->m_height;
    const PlayerRecord record("Tam");
    record_path = plat::shown_read_path(record.file_path());
    started = record[PlayerRecord::GAMES_STARTED];
    // The city's orders kept as an orders script.
    Hwnd twin = open_city_orders();
    if (!twin) return j.fail("the city's Orders tab did not open");
    saved_rows = queue_rows(twin);
    simulate_click(dialog_item(twin, 1488));  // Save File
  }, 120000);
  j.step("orders_saved", [&] { return !script_saved.empty() && fs::exists(script_saved) && journeys::my_quiet_turn(); },
         nullptr);
  ASSERT_TRUE(j.run()) << j.failure();
  ::unsetenv("QUORVALE_SEED");

  for (const std::string& box : j.boxes)
    EXPECT_TRUE(box.find("Error") == std::string::npos && box.find("Not Found") == std::string::npos) << box;
  EXPECT_EQ(new_setting, "F9");
  EXPECT_EQ(cities, 2);
  EXPECT_EQ(reopened_players, 2u) << "the saved scenario did not open again in the editor";
  EXPECT_EQ(scenario_saved, j.mine("Data/maps_scns/qsn/Mine.qsn"));
  EXPECT_TRUE(name_focused) << "the open dialog's name box did not have the focus";
  EXPECT_EQ(plat::shown_read_path(scenario_chosen), scenario_saved);
  // The game is the scenario's.
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 16);
  // The record is the player's.
  EXPECT_EQ(record_path, j.mine("Data/Players/Tam.qpf"));
  EXPECT_EQ(started, 1);
  EXPECT_EQ(script_saved, j.mine("Data/Orders/Mine.qos"));
  ASSERT_EQ(saved_rows.size(), 1u);
  EXPECT_EQ(saved_rows[0].rfind("Produc", 0), 0u) << saved_rows[0];
  for (const std::string& text : j.backslash_texts) ADD_FAILURE() << "a path with a backslash: " << text;
  EXPECT_EQ(j.run_in_new_process(kRestarted), 0) << "the restarted program's journey failed; its output tells why";
}

TEST(Installed, TheRestartedProgramUsesThePlayersColoursKeysRecordAndOrders) {
  Journey j("installed_made_files_restarted");
  if (!j.continues()) GTEST_SKIP() << "runs as the restarted program of the installed journey";
  ::setenv("QUORVALE_SEED", "3", 1);
  j.watch_paths = true;
  j.file_answer = journeys::show_file_dialog;
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);
  // The turn ends when F9 has been pressed, not when the units are done.
  bool f9_pressed = false;
  int prompts = 0;
  j.always(IDD_END_TURN_PROMPT, [&](Hwnd d) {
    if (f9_pressed) ++prompts;
    simulate_click(dialog_item(d, f9_pressed ? IDOK : IDCANCEL));
  });
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(106); });  // Setup New Game
  journeys::edit_seat(j, "local_player", 0, "Human - Local", "Tam");
  journeys::edit_seat(j, "computer_player", 1, "Brannock");
  j.step("begin_play", journeys::setup_screen_idle,
         [] { simulate_click(dialog_item(journeys::setup_dialog(), 1212)); });
  const ColorRef first = shipped_primary(j, 1), second = shipped_primary(j, 2);
  ASSERT_NE(first, CLR_INVALID);
  ASSERT_NE(second, CLR_INVALID);
  int new_pixels = 0, old_pixels = 0, started = 0, first_turn = 0;
  bool cleared = false;
  ColorRef before = 0, worn = 0;
  auto my_colour = [] {
    GamePlayClient* c = journeys::play_client();
    const SeatColor& me = c->m_players[static_cast<std::size_t>(c->player())].m_primary_color;
    return rgb(me.red, me.green, me.blue);
  };
  j.step("first_turn", journeys::my_quiet_turn, [&] {
    first_turn = journeys::play_client()->m_turn;
    started = games_started("Tam");
    before = my_colour();
    journeys::choose_menu_item(2823);  // Use Stored Colors In Game
  }, 120000);
  j.step("stored_colours", [&] { return journeys::my_quiet_turn() && my_colour() != before; }, [&] {
    GamePlayClient* c = journeys::play_client();
    worn = my_colour();
    // The squares of the player's cities, as they are shown.
    MapViewInfo info;
    c->describe_map(info);
    for (const auto& [id, u] : c->m_units)
      if (u && u->m_owner == c->player() && u->m_type_rec && u->m_type_rec->is_city_type) {
        int x = 0, y = 0;
        square_to_client(u->m_loc, x, y, info);
        for (ColorRef p : window_pixels(g_main_window, Rect{x, y, x + info.square_size, y + info.square_size})) {
          if (p == second) ++new_pixels;
          if (p == first) ++old_pixels;
        }
      }
    j.picture(g_main_window, "city_in_switched_colour.png");
    // The orders script saved in the first game, loaded over the city's cleared queue.
    Hwnd twin = open_city_orders();
    if (!twin) return j.fail("the city's Orders tab did not open");
    simulate_click(dialog_item(twin, IDC_QUEUE_CLEAR));
    journeys::settle();
    cleared = queue_rows(twin).empty();
    simulate_click(dialog_item(twin, 1487));  // Load File
  });
  j.step("orders_script_dialog", [] { return journeys::active_dialog_of_template(IDD_OPEN_FILE) != nullptr; }, [] {
    simulate_typing(focus_window(), "Mine");
    simulate_key(focus_window(), VK_RETURN);
  });
  std::vector<int32_t> loaded;
  std::vector<std::string> loaded_rows;
  j.step("orders_loaded", [] { return journeys::my_quiet_turn() && !journeys::active_dialog_of_template(IDD_OPEN_FILE); },
         [&] {
           for (const auto& order : info_window()->edited_orders()) loaded.push_back(order->m_kind);
           loaded_rows = queue_rows(info_window()->twin_in_use());
           j.picture(info_window()->twin_in_use(), "orders_script_loaded.png");
           f9_pressed = true;
           simulate_key(g_main_window, kNewEndTurnKey);
         });
  int next_turn = 0;
  j.step("turn_ended_by_f9", [&] { return journeys::my_quiet_turn() && journeys::play_client()->m_turn > first_turn; },
         [&] { next_turn = journeys::play_client()->m_turn; }, 120000);
  ASSERT_TRUE(j.run()) << j.failure();
  ::unsetenv("QUORVALE_SEED");

  EXPECT_EQ(before, first) << "the new game's first seat does not wear the first shipped colour";
  EXPECT_EQ(worn, second) << "the local player does not wear the second shipped colour";
  EXPECT_GT(new_pixels, 0) << "the player's city does not show the switched colour";
  EXPECT_EQ(old_pixels, 0) << "the player's city shows the colour it had before the switch";
  EXPECT_EQ(started, 2) << "the second game did not count on the player's record";
  EXPECT_TRUE(cleared);
  EXPECT_EQ(loaded, std::vector<int32_t>{ORDER_PRODUCING});
  ASSERT_EQ(loaded_rows.size(), 1u);
  EXPECT_EQ(loaded_rows[0].rfind("Produc", 0), 0u) << loaded_rows[0];
  EXPECT_GT(next_turn, first_turn);
  for (const std::string& text : j.backslash_texts) ADD_FAILURE() << "a path with a backslash: " << text;
}

}  // namespace
