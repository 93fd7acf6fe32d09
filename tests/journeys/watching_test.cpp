// Watching: a person sets up a game of two computer players on a small map
// with a turn limit, watches it in the viewer to its end, closes the result
// box, goes to the final state, and replays the recorded game from its start
// until it pauses at the end of the record.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "control/game_controller.h"
#include "dbeditors/battle_odds.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "setup/game_setup_client.h"
#include "shell/main_menu.h"
#include "shell/map_view.h"
#include "shell/program.h"
#include "shell/shared_reports.h"
#include "shell/tutorials.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "viewer/game_viewer_client.h"

namespace {

using namespace plat;
using journeys::Journey;

constexpr int kTurnLimit = 10;

Hwnd setup_item(int id) {
  GameSetupClient* s = GameSetupClient::instance();
  return s ? dialog_item(s->dialog(), id) : nullptr;
}

void click_setup(int id) {
  simulate_click(setup_item(id));
  pump_pending();
}

// A check box takes a click on its box, at its left end.
void click_check(Hwnd box) {
  const Rect r = client_rect(box);
  simulate_click(box, {6, r.height() / 2});
  pump_pending();
}

// The tab whose caption ends with the text (the map tab names its map source).
bool click_setup_tab(const std::string& caption) {
  Hwnd tab = setup_item(1009);
  for (int i = 0; tab && i < tab_count(tab); ++i)
    if (const std::string t = tab_text(tab, i);
        t.size() >= caption.size() && t.compare(t.size() - caption.size(), caption.size(), caption) == 0) {
      const Rect r = tab_item_rect(tab, i);
      simulate_click(tab, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      pump_pending();
      return true;
    }
  return false;
}

using journeys::choose_by_keys;
using journeys::type_over;

GameViewerClient* viewer() {
  GameViewerClient* v = GameViewerClient::current();
  return v && g_current_screen == v ? v : nullptr;
}

// A result box the viewer opened at the end (the draw box or a player's).
Hwnd any_result_box() {
  GameViewerClient* v = viewer();
  for (int32_t p = -1; v && p < 8; ++p)
    if (Hwnd box = v->result_box(p)) return box;
  return nullptr;
}

bool status_says(const std::string& text) { return !g_status_history.empty() && g_status_history.back() == text; }

TEST(Journeys, AComputerFaceOffIsWatchedToItsEndAndReplayedFromItsStart) {
  Journey j("watching");
  // A new user is offered the tutorials at the first main menu of a run; this
  // one closes the offer.
  const bool offered_before = tutorial_offer_made();
  j.step("main_menu",
         [offered_before] {
           return g_main_window && window_menu(g_main_window) &&
                  (offered_before || (tutorial_chooser() && is_visible(tutorial_chooser())));
         },
         [] {
           if (tutorial_chooser()) simulate_click(dialog_item(tutorial_chooser(), IDCANCEL));
         });
  j.step("tutorials_closed", [] { return !tutorial_chooser() && window_menu(g_main_window); },
         [] { journeys::choose_menu_item(106); });

  // The set-up screen offers the local player and one computer player; the
  // first seat becomes a computer player too, through Edit Player.
  std::vector<std::string> seat_types;
  j.step("setup_players", [] { return GameSetupClient::instance() && list_view_count(setup_item(1171)) == 2; },
         [] {
           // A click on the first row, then Edit Player.
           simulate_click(setup_item(1171), {40, 24});
           pump_pending();
           click_setup(1173);
         });
  j.step("player_data", [] { return journeys::active_dialog_of_template(IDD_PLAYER_DATA); },
         [&] {
           Hwnd d = journeys::active_dialog_of_template(IDD_PLAYER_DATA);
           if (!choose_by_keys(dialog_item(d, 1118), "Brannock")) seat_types.push_back("no Brannock offered");
           j.picture(d, "player_data_computer.png");
           simulate_click(dialog_item(d, IDOK));
         });

  // A small map, a turn limit and the game recorded for its replay.
  std::string map_width, map_height;
  j.step("players",
         [] {
           return !journeys::active_dialog_of_template(IDD_PLAYER_DATA) &&
                  list_view_item_text(setup_item(1171), 0, 1) != "Human - Local";
         },
         [&] {
           for (int row = 0; row < list_view_count(setup_item(1171)); ++row)
             seat_types.push_back(list_view_item_text(setup_item(1171), row, 1));
           click_setup_tab("Map Info");
         });
  j.step("map_info", [] { return is_visible(setup_item(1119)); },
         [&] {
           type_over(setup_item(1119), "20");
           type_over(setup_item(1121), "14");
           map_width = window_text(setup_item(1119));
           map_height = window_text(setup_item(1121));
           click_setup_tab("Victory Conditions");
         });
  j.step("victory_conditions", [] { return is_visible(setup_item(1595)); }, [] { click_setup(1595); });
  bool timed = false;
  j.step("turn_limit", [] { return is_visible(setup_item(1068)); },
         [&] {
           if (dialog_button_checked(GameSetupClient::instance()->dialog(), 1068) != 1) click_check(setup_item(1068));
           type_over(setup_item(1069), std::to_string(kTurnLimit));
           timed = dialog_button_checked(GameSetupClient::instance()->dialog(), 1068) == 1;
           click_setup_tab("Rules Options");
         });
  bool recorded = false;
  j.step("rules_options", [] { return is_visible(setup_item(2330)); },
         [&] {
           if (dialog_button_checked(GameSetupClient::instance()->dialog(), 2330) != 1) click_check(setup_item(2330));
           recorded = dialog_button_checked(GameSetupClient::instance()->dialog(), 2330) == 1;
           click_setup(1212);  // Begin Play
         });

  // Nobody at this machine plays: the game opens in the viewer and plays at once.
  bool playing_at_start = false;
  j.step("viewer_opens", [] { return viewer() && viewer()->status_bar() && viewer()->m_turn >= 1; },
         [&] { playing_at_start = viewer()->playing(); }, 120000);
  // Paused, the computer players wait; resumed, they play on.
  j.step("watching", [] { return viewer() && viewer()->m_turn >= 4; },
         [] { journeys::choose_menu_item(CMD_VIEWER_PAUSE); }, 180000);
  bool held_while_paused = false;
  j.step("paused", [] { return viewer() && !viewer()->playing(); },
         [&] {
           held_while_paused = g_game_controller && g_game_controller->game_locked();
           journeys::choose_menu_item(CMD_VIEWER_RESUME);
         });
  // (On a loaded machine the game may reach its end before a look sees it playing.)
  j.step("resumed", [] { return viewer() && viewer()->m_turn >= 6 && (viewer()->playing() || viewer()->replay_mode()); },
         nullptr, 180000);
  // The game ends at its turn limit; the viewer turns to its replay menu, paused.
  j.step("game_over", [] { return viewer() && viewer()->replay_mode() && viewer()->waiting_events() == 0; }, nullptr,
         240000);
  std::string box_name, box_text;
  j.step("result_box", [] { return any_result_box() != nullptr; },
         [&] {
           Hwnd box = any_result_box();
           j.picture(box, "result_box.png");
           box_name = dialog_item_text(box, 1474);
           box_text = dialog_item_text(box, 1473);
           // A win opens the loser's box too: each is closed with its OK.
           for (int guard = 0; guard < 10 && (box = any_result_box()); ++guard) {
             simulate_click(dialog_item(box, IDOK));
             pump_pending();
           }
         });
  // Go To End: every seat's view of the final state arrives.
  j.step("result_closed", [] { return viewer() && !any_result_box(); },
         [] { journeys::choose_menu_item(CMD_VIEWER_GO_TO_END); });
  int32_t final_turn = 0;
  j.step("final_state", [] { return viewer() && !viewer()->await_snapshot() && viewer()->waiting_events() == 0; },
         [&] {
           final_turn = viewer()->m_turn;
           journeys::choose_menu_item(160);
         },
         60000);
  // Every player's units at once: the global perspective of the finished game.
  bool global_offered = false;
  j.step("choose_view", [] { return journeys::active_dialog_of_template(226); },
         [&] {
           Hwnd d = journeys::active_dialog_of_template(226);
           global_offered = choose_by_keys(dialog_item(d, 1938), "Global Perspective");
           simulate_click(dialog_item(d, IDOK));
         });
  // The Intel menu's unit report lists every player's units with their owners;
  // the battle odds calculator works on the game's databases.
  j.step("world_view", [] { return viewer() && viewer()->use_world_view() && !journeys::active_dialog_of_template(226); },
         [] { journeys::choose_menu_item(2116); });
  int report_rows = 0;
  std::set<std::string> owners;
  j.step("unit_report", [] { return call_shared(shared_report_windows().unit_report_window) != nullptr; },
         [&] {
           Hwnd report = call_shared(shared_report_windows().unit_report_window);
           j.picture(report, "unit_report.png");
           Hwnd list = dialog_item(report, 2103);
           report_rows = list_view_count(list);
           for (int row = 0; row < report_rows; ++row) owners.insert(list_view_item_text(list, row, 2));
           journeys::choose_menu_item(2370);
         });
  j.step("battle_odds", [] { return current_battle_calculator() && is_visible(current_battle_calculator()->window()); },
         [&] {
           j.picture(current_battle_calculator()->window(), "battle_odds.png");
           journeys::choose_menu_item(CMD_VIEWER_START_OVER);
         });
  // Start Over: the first turn, paused until the front queue is resumed.
  int32_t replay_start_turn = -1;
  j.step("replay_ready", [] { return viewer() && status_says("Game Paused, Ready To Begin..."); },
         [&] {
           replay_start_turn = viewer()->m_turn;
           journeys::choose_menu_item(CMD_VIEWER_RESUME_FRONT);
         });
  j.step("replay_turn_5", [] { return viewer() && viewer()->m_turn >= 5; }, nullptr, 180000);
  // The record plays to its end and the viewer pauses by itself.
  j.step("replay_end", [&] { return viewer() && !viewer()->playing() && viewer()->m_turn >= final_turn - 1; },
         [] { journeys::choose_menu_item(129); }, 240000);
  j.step("back_at_main_menu", [] { return g_current_screen && !viewer(); }, nullptr);
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_EQ(seat_types, (std::vector<std::string>{"Brannock", "Brannock"}));
  EXPECT_EQ(map_width, "20");
  EXPECT_EQ(map_height, "14");
  EXPECT_TRUE(timed);
  EXPECT_TRUE(recorded);
  EXPECT_TRUE(playing_at_start);
  EXPECT_TRUE(held_while_paused);
  EXPECT_TRUE(global_offered);
  EXPECT_GT(report_rows, 0);
  EXPECT_EQ(owners.size(), 2u);
  EXPECT_FALSE(box_name.empty());
  EXPECT_TRUE(box_text == "The Game Has Ended With A Draw" || box_text.rfind("has ", 0) == 0) << box_text;
  EXPECT_LE(replay_start_turn, 1);
  EXPECT_GE(final_turn, 6);
}

}  // namespace
