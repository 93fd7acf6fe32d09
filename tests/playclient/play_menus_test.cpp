// What a player reaches through the menus and keys of the play client in a
// real game against the computer: the seat's preferences and record, the
// status message log, the windows and switches of the menus, the keys of the
// map modes and Break, and a note typed for a square.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbeditors/battle_odds.h"
#include "dbeditors/install.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/menu.h"
#include "shell/colour_organizer.h"
#include "shell/player_prefs.h"
#include "shell/player_record.h"
#include "shell/status_log.h"
#include "tests/playclient/play_game_fixture.h"

namespace {

using namespace pgtest;

bool checked(GamePlayClient& c, unsigned id) {
  const int state = plat::menu_item_state(c.menu(), id);
  return state > 0 && (state & plat::MF_CHECKED);
}

unsigned fkey(int n) { return plat::VK_F1 + static_cast<unsigned>(n - 1); }

// A key on the map, as after a click on it.
void press(unsigned vk, unsigned modifiers = 0) {
  plat::set_focus(g_main_window);
  plat::simulate_key(g_main_window, vk, modifiers);
  plat::pump_pending();
}

std::vector<std::string> log_lines(plat::Hwnd log) {
  std::vector<std::string> lines;
  plat::Hwnd list = plat::dialog_item(log, IDC_STATUS_LOG_LIST);
  for (int i = 0; i < plat::list_box_count(list); ++i) lines.push_back(plat::list_box_text(list, i));
  return lines;
}

class PlayMenusTest : public PlayGameTest {};

TEST_F(PlayMenusTest, TheSeatsPreferencesArriveWithTheGameAndSaveUserPrefsKeepsTheMenusChoices) {
  configure();
  set_bool_property(PROP_ETURN_ALWAYS, false);
  // The settings in memory say one thing, the player's own file another.
  set_bool_property(PROP_TOG_CITY, false);
  set_bool_property(PROP_TOG_KOTH, true);
  set_bool_property(PROP_TOG_MOVED, false);
  set_bool_property(PROP_STOP_FUEL, true);
  {
    PlayerPrefs prefs(PREFS_NAMED_PLAYER, "Player 1");
    prefs.capture();
    prefs.set_flag(PROP_TOG_CITY, true);
    prefs.set_flag(PROP_TOG_KOTH, false);
    prefs.set_flag(PROP_TOG_MOVED, true);
    prefs.set_flag(PROP_STOP_FUEL, false);
    ASSERT_TRUE(prefs.save());
  }
  ASSERT_EQ(start_game_in_play_client(m_controller), 0);
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(attach_window(window, capital));
  GamePlayClient* c = client();

  // The player's choices hold, in the client and on its menu.
  EXPECT_TRUE(c->display_switches().city_names);
  EXPECT_FALSE(c->display_switches().koth);
  EXPECT_FALSE(c->stop_on_range());
  EXPECT_TRUE(checked(*c, 2135));
  EXPECT_FALSE(checked(*c, 2133));
  EXPECT_TRUE(checked(*c, 2130));
  EXPECT_FALSE(checked(*c, 2231));
  EXPECT_TRUE(checked(*c, 2132));  // weather, from the file's default

  // The new game counts as started in the player's record, once.
  {
    PlayerRecord record("Player 1");
    record.load();
    EXPECT_EQ(record[PlayerRecord::GAMES_STARTED], 1);
    EXPECT_EQ(record[PlayerRecord::GAMES_COMPLETED], 0);
  }

  // Range Warning from the menu, then Save User Prefs: the file keeps it.
  plat::trigger_menu_item(c->menu(), 2231);
  ASSERT_TRUE(pump_until([&] { return c->stop_on_range(); }, 3000));
  EXPECT_TRUE(checked(*c, 2231));
  EXPECT_TRUE(get_bool_property(PROP_STOP_FUEL));
  plat::trigger_menu_item(c->menu(), 2754);
  plat::pump_pending();
  {
    PlayerPrefs saved(PREFS_NAMED_PLAYER, "Player 1");
    ASSERT_TRUE(saved.load());
    EXPECT_TRUE(saved.flag(PROP_STOP_FUEL));
    EXPECT_TRUE(saved.flag(PROP_TOG_CITY));
  }

  // The status message log was made with the screen and kept the turn's start.
  plat::Hwnd log = c->status_log();
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(plat::is_visible(log));
  plat::trigger_menu_item(c->menu(), 2338);
  ASSERT_TRUE(pump_until([&] { return plat::is_visible(log); }, 3000));
  const std::vector<std::string> lines = log_lines(log);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "--------  Turn 1 Starts --------"), lines.end());
  EXPECT_TRUE(plat::save_window_png(log, screenshot("play_status_log.png")));
}

TEST_F(PlayMenusTest, TheGameMenusWindowsAndSwitchesWorkInTheRunningGame) {
  install_database_editors();
  configure();
  set_bool_property(PROP_ETURN_ALWAYS, false);
  m_controller.m_config.m_rules.m_def_koth_vc = true;  // the map gets a hill to hold
  ASSERT_EQ(start_game(), 0);
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(attach_window(window, capital));
  GamePlayClient* c = client();

  // Battle Odds opens the calculator on the game's databases.
  plat::trigger_menu_item(c->menu(), 2370);
  ASSERT_TRUE(pump_until([] { return current_battle_calculator() && plat::is_visible(current_battle_calculator()->window()); },
                         3000));
  EXPECT_TRUE(plat::save_window_png(current_battle_calculator()->window(), screenshot("play_battle_odds.png")));
  plat::destroy_window(current_battle_calculator()->window());

  // Sighting Hide Value: the dialog sets the age the map hides sightings at.
  plat::trigger_menu_item(c->menu(), 2304);
  ASSERT_TRUE(pump_until([&] { return c->sighting_age_dialog() && plat::is_visible(c->sighting_age_dialog()); }, 3000));
  plat::Hwnd age = c->sighting_age_dialog();
  EXPECT_TRUE(plat::save_window_png(age, screenshot("play_sighting_age.png")));
  plat::set_window_text(plat::dialog_item(age, IDC_SIGHT_AGE_EDIT), "3");
  plat::simulate_click(plat::dialog_item(age, IDC_SIGHT_AGE_USE));
  ASSERT_TRUE(pump_until([&] { return c->sight_hide_age() == 3; }, 3000));

  // Use Stored Colors In Game gives the seats the stored colour sets.
  const std::vector<PlayerColorSet>& sets = player_colors();
  ASSERT_FALSE(sets.empty());
  const SeatColor stored{static_cast<uint8_t>(sets[0].values[0]), static_cast<uint8_t>(sets[0].values[1]),
                         static_cast<uint8_t>(sets[0].values[2])};
  ASSERT_FALSE(c->m_players[0].m_primary_color == stored);
  plat::trigger_menu_item(c->menu(), 2823);
  ASSERT_TRUE(pump_until([&] { return c->m_players[0].m_primary_color == stored; }, 3000));

  // The KOTH switch hides and shows the hill's marks on the map; CTF flips too.
  ASSERT_FALSE(c->m_koth_region.empty());
  const MapLoc hill = MapLoc::from_key(*c->m_koth_region.begin());
  c->center_on(hill);
  c->repaint_map();
  plat::pump_pending();
  auto square_pixels = [&] {
    std::vector<plat::ColorRef> pixels;
    const plat::Point centre = centre_of(hill);
    const int half = c->square_size() / 2;
    for (int dy = -half + 1; dy < half; dy += 2)
      for (int dx = -half + 1; dx < half; dx += 2)
        pixels.push_back(plat::window_pixel(g_main_window, centre.x + dx, centre.y + dy));
    return pixels;
  };
  ASSERT_TRUE(c->display_switches().koth);
  EXPECT_TRUE(checked(*c, 2133));
  const std::vector<plat::ColorRef> marked = square_pixels();
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("play_koth_on.png")));
  plat::trigger_menu_item(c->menu(), 2133);
  ASSERT_TRUE(pump_until([&] { return !c->display_switches().koth; }, 3000));
  c->repaint_map();
  plat::pump_pending();
  EXPECT_FALSE(checked(*c, 2133));
  EXPECT_NE(square_pixels(), marked) << "the hill's mark did not go";
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("play_koth_off.png")));
  plat::trigger_menu_item(c->menu(), 2133);
  ASSERT_TRUE(pump_until([&] { return c->display_switches().koth; }, 3000));
  c->repaint_map();
  plat::pump_pending();
  EXPECT_EQ(square_pixels(), marked);
  const bool ctf = c->display_switches().ctf;
  plat::trigger_menu_item(c->menu(), 2134);
  ASSERT_TRUE(pump_until([&] { return c->display_switches().ctf != ctf; }, 3000));
  EXPECT_EQ(checked(*c, 2134), !ctf);

  // The watching menu's Save Game is the final save: the chosen file is written.
  GameController::PbemWindows windows;
  windows.choose_file = [this](const char*, const char*, const char*, const char*, OwnedString& folder,
                               OwnedString& name) {
    folder = (m_saves.path() + "/").c_str();
    name = "final.qsg";
    return true;
  };
  m_controller.set_pbem_windows(windows);
  plat::MessageBoxHook old = plat::set_message_box_hook(
      [](void*, const std::string&, const std::string&, unsigned) { return plat::IDOK; });
  plat::post_message(g_main_window, plat::WM_COMMAND, 163, 0);
  EXPECT_TRUE(pump_until([&] { return std::filesystem::exists(m_saves.file("final.qsg")); }, 10000));
  plat::pump_pending();
  plat::set_message_box_hook(old);
  m_controller.set_pbem_windows({});
}

TEST_F(PlayMenusTest, KeysOfTheHotKeyFileRunTheMapModesAndBreakLeavesThem) {
  {
    std::ofstream keys(m_saves.file("keys.txt"), std::ios::binary);
    keys << "[**][GAME_CLIENT]\r\n[ACT_MOVE_TO][F2]\r\n[ACT_MOVE_TO_POINT][F3]\r\n[ACT_QUICK_OP][F4]\r\n"
            "[ACT_SHOW_PATH][F5]\r\n[ACT_GROUP_BOX][F6]\r\n[ACT_SURVEY][F7]\r\n[ACT_ESCORT][F8]\r\n"
            "[ACT_TREE][F9]\r\n[ACT_TOP_PROD][F10]\r\n[ACT_PICK_HOST][F11]\r\n[ACT_BREAK][F12]\r\n"
            "[CHAT][TAB][C]\r\n[MV_E][RIGHT]\r\n[**][DONE]\r\n";
  }
  set_string_property(PROP_KEY_FILE, m_saves.file("keys.txt").c_str());
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  int32_t ferry = -1;
  ASSERT_NO_FATAL_FAILURE(start_with_transport(window, capital, ferry));
  GamePlayClient* c = client();
  plat::set_focus(g_main_window);
  const int32_t capital_id = capital->m_unit_id;

  // The producer under the cursor takes orders and its Production tab opens.
  c->place_cursor(capital->m_loc, true);
  press(fkey(10));
  ASSERT_TRUE(pump_until([&] { return c->current_unit() && c->current_unit()->m_unit_id == capital_id; }, 3000));
  EXPECT_EQ(window->current_tab(), 5);
  // The capital's Unit List tab, then its passenger's host.
  press(fkey(9));
  EXPECT_EQ(window->current_tab(), 2);
  GameUnit* aboard = c->find_unit(ferry);
  ASSERT_NE(aboard, nullptr);
  c->set_current_unit(aboard);
  press(fkey(11));
  ASSERT_TRUE(pump_until([&] { return c->current_unit() && c->current_unit()->m_unit_id == capital_id; }, 3000));

  // Manual move to starts on its key, takes a point, and Break leaves it.
  press(fkey(2));
  ASSERT_TRUE(c->manual_move_mode());
  press(plat::VK_RIGHT);
  press(fkey(3));
  EXPECT_EQ(c->route_points().size(), 2u);
  press(fkey(12));
  EXPECT_FALSE(c->manual_move_mode());
  EXPECT_FALSE(c->continue_processing());
  // Quick order point, group box and escort selection: each key starts its
  // mode, Break ends each.
  press(fkey(4));
  ASSERT_TRUE(c->quick_order_point_mode());
  press(fkey(12));
  EXPECT_FALSE(c->quick_order_point_mode());
  press(fkey(6));
  ASSERT_TRUE(c->group_select_mode());
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("play_group_box_by_key.png")));
  press(fkey(12));
  EXPECT_FALSE(c->group_select_mode());
  press(fkey(8));
  ASSERT_TRUE(c->escort_select_mode());
  press(fkey(12));
  EXPECT_FALSE(c->escort_select_mode());
  // Show path toggles on its key.
  press(fkey(5));
  EXPECT_TRUE(c->show_path_mode());
  press(fkey(5));
  EXPECT_FALSE(c->show_path_mode());

  // Survey mode: the direction key steps its square; it ends when another
  // window takes the keyboard from the map.
  press(fkey(7));
  ASSERT_TRUE(c->survey_mode());
  const MapLoc surveyed = c->survey_square();
  press(plat::VK_RIGHT);
  EXPECT_NE(c->survey_square(), surveyed);
  // The note field of the Terrain tab, the way a player clicks into it.
  choose_tab(*window, 0);
  plat::Hwnd note = plat::dialog_item(window->docked(), 1482);
  plat::simulate_click(note);
  plat::set_focus(note);
  ASSERT_TRUE(pump_until([&] { return !c->survey_mode(); }, 3000));
  plat::set_focus(g_main_window);
  plat::pump_pending();

  // A click on the map takes the turn back from standing orders.
  c->on_command(g_main_window, 2027, 0);
  ASSERT_TRUE(c->continue_processing());
  const plat::Point at = centre_of(capital->m_loc);
  plat::simulate_mouse_down(g_main_window, at);
  EXPECT_FALSE(c->continue_processing());
  plat::simulate_mouse_up(g_main_window, at);
  plat::pump_pending();

  // Ctrl+Tab gives the chat line the keyboard.
  c->show_message_log(0);
  plat::pump_pending();
  ASSERT_NE(c->chat_window(), nullptr);
  plat::set_focus(g_main_window);
  plat::simulate_key_down(g_main_window, plat::VK_CONTROL, plat::MOD_CTRL);
  press(plat::VK_TAB, plat::MOD_CTRL);
  plat::simulate_key_up(g_main_window, plat::VK_CONTROL);
  ASSERT_TRUE(pump_until([&] { return plat::focus_window() == plat::dialog_item(c->chat_window(), 1468); }, 3000));
}

TEST_F(PlayMenusTest, ANoteTypedInTheTerrainTabComesBackFromTheGameAtOnce) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  const MapLoc square = capital->m_loc;
  c->place_cursor(square, true);
  choose_tab(*window, 0);
  plat::Hwnd note = plat::dialog_item(window->docked(), 1482);
  plat::simulate_click(note);
  plat::set_focus(note);
  plat::simulate_typing(note, "Hold the ford");
  plat::pump_pending();
  ASSERT_TRUE(window->edits_pending());
  plat::simulate_click(plat::dialog_item(window->docked(), 1243));
  ASSERT_TRUE(pump_until([&] { return c->m_map_notes.count(square.key()) != 0; }, 5000))
      << "the game's note event never reached the model";
  EXPECT_STREQ(c->m_map_notes[square.key()]->m_text.get(), "Hold the ford");
  // Away and back: the Terrain tab shows the square's note from the model.
  MapLoc other = square;
  ASSERT_TRUE(c->valid_loc(other, 1, 0));
  c->place_cursor(other, true);
  plat::pump_pending();
  c->place_cursor(square, true);
  plat::pump_pending();
  choose_tab(*window, 0);
  EXPECT_EQ(plat::window_text(note), "Hold the ford");
  // With Location Text on, the map shows the note in a white box at the square.
  if (!checked(*c, 2952)) plat::trigger_menu_item(c->menu(), 2952);
  c->repaint_map();
  plat::pump_pending();
  const plat::Point centre = centre_of(square);
  const int half = c->square_size() / 2;
  EXPECT_EQ(plat::window_pixel(g_main_window, centre.x - half + 2, centre.y - half + 2), plat::rgb(255, 255, 255));
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("play_map_note.png")));
}

}  // namespace
