// How a game against the computer ends, from the shipped "All Default" set-up
// with the game recorded: the player resigns after a few turns, the computer
// is named the winner, the record counts the cities the player held, and the
// viewer takes the finished game with its replay menu; a game with a turn
// limit typed on the set-up screen ends in a draw on the turn the limit
// stopped, in both clients' boxes, is counted as a draw, and is watched again
// from its start to the end of its record; in a capture-the-flag game the
// computer in the second seat brings the flag home first, and the player is
// told its points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/end_of_game.h"
#include "playclient/game_play_client.h"
#include "settings/unit_type.h"
#include "setup/game_setup_client.h"
#include "shell/map_view.h"
#include "shell/player_record.h"
#include "shell/program.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "viewer/game_viewer_client.h"

namespace {

using namespace plat;
using journeys::Journey;
using journeys::my_quiet_turn;
using journeys::play_client;

class Seeded {
 public:
  explicit Seeded(int seed) { ::setenv("QUORVALE_SEED", std::to_string(seed).c_str(), 1); }
  ~Seeded() { ::unsetenv("QUORVALE_SEED"); }
};

Hwnd setup_item(int id) { return dialog_item(journeys::setup_dialog(), id); }

bool setup_box_checked(int id) { return dialog_button_checked(journeys::setup_dialog(), id) == 1; }

// A check box takes a click on its box, at its left end.
void tick_setup_box(int id) {
  if (setup_box_checked(id)) return;
  Hwnd box = setup_item(id);
  simulate_click(box, {6, client_rect(box).height() / 2});
  journeys::settle();
}

GameViewerClient* viewer() {
  GameViewerClient* v = GameViewerClient::current();
  return v && g_current_screen == v ? v : nullptr;
}

// The viewer holds the finished game: its replay menu, nothing left to play.
bool finished_game_in_viewer() {
  return viewer() && viewer()->replay_mode() && viewer()->waiting_events() == 0 && journeys::main_window_active();
}

// A command of the main window's menu bar: on it and not greyed.
bool menu_offers(unsigned id) {
  const int state = menu_item_state(window_menu(g_main_window), id);
  return state >= 0 && (state & MF_GRAYED) == 0;
}
bool menu_has(unsigned id) { return menu_item_state(window_menu(g_main_window), id) >= 0; }

bool status_says(const std::string& text) { return !g_status_history.empty() && g_status_history.back() == text; }

int own_cities(const GamePlayClient& c) {
  int n = 0;
  for (const auto& [id, u] : c.m_units)
    if (u && u->m_owner == c.player() && u->m_type_rec && u->m_type_rec->is_city_type) ++n;
  return n;
}

std::string local_name(const GamePlayClient& c) {
  const auto seat = static_cast<std::size_t>(c.player());
  const char* name = seat < c.m_players.size() ? c.m_players[seat].m_name.get() : nullptr;
  return name ? name : "";
}

// The questions of a game answered as a person would: every message box Yes,
// the turn's dialogs; every result box of either client has its two lines
// kept and is closed by its OK.
void answer_the_games_questions(Journey& j, std::vector<std::string>& results) {
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);
  j.always(IDD_RESULT_BOX, [&j, &results](Hwnd d) {
    results.push_back(dialog_item_text(d, IDC_RESULT_NAME) + " " + dialog_item_text(d, IDC_RESULT_TEXT));
    j.picture(d, "result_box_" + std::to_string(results.size()) + ".png");
    simulate_click(dialog_item(d, IDOK));
  });
}

// From the main menu to the first turn of a recorded game of the shipped
// set-up; turn_limit, when given, typed under Other Victories.
void begin_recorded_game(Journey& j, const std::string& turn_limit, bool& recorded, bool& limited) {
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(106); });
  j.step("setup", journeys::setup_screen_idle, [&j, turn_limit, &limited] {
    if (turn_limit.empty()) return;
    if (!journeys::click_setup_tab("Victory Conditions")) return j.fail("no Victory Conditions page");
    simulate_click(setup_item(1595));  // Other Victories
    journeys::settle();
    tick_setup_box(1068);  // End Game By Turns
    journeys::type_over(setup_item(1069), turn_limit);
    limited = setup_box_checked(1068) && window_text(setup_item(1069)) == turn_limit;
    j.picture(g_main_window, "turn_limit.png");
  });
  j.step("record_game", journeys::setup_screen_idle, [&j, &recorded] {
    if (!journeys::click_setup_tab("Rules Options")) return j.fail("no Rules Options page");
    tick_setup_box(2330);
    recorded = setup_box_checked(2330);
    simulate_click(setup_item(1212));  // Begin Play
  });
}

TEST(Journeys, AResignationAgainstTheComputerEndsTheGameWithTheComputerAsWinner) {
  Seeded seeded(5);
  Journey j("resigning");
  std::vector<std::string> results;
  answer_the_games_questions(j, results);
  bool recorded = false, limited = false;
  begin_recorded_game(j, "", recorded, limited);
  int last = 0;
  journeys::play_turns(j, "turn", 3, last);
  int cities = -1;
  std::string name;
  j.step("resign", [&] { return my_quiet_turn() && play_client()->m_turn > last; }, [&] {
    cities = own_cities(*play_client());
    name = local_name(*play_client());
    journeys::choose_menu_item(165);
  }, 120000);
  int lost = -1, completed = -1, cities_controlled = -1;
  bool start_over = false, resume_game = true, end_game = true;
  j.step("finished_game", [&] { return results.size() >= 2 && finished_game_in_viewer(); }, [&] {
    j.picture(g_main_window, "viewer_after_resigning.png");
    const PlayerRecord record(name.c_str());
    lost = record[PlayerRecord::GAMES_LOST];
    completed = record[PlayerRecord::GAMES_COMPLETED];
    cities_controlled = record[PlayerRecord::CITIES_CONTROLLED];
    start_over = menu_offers(CMD_VIEWER_START_OVER);
    resume_game = menu_has(CMD_VIEWER_RESUME);
    end_game = menu_has(CMD_VIEWER_END_GAME);
    journeys::choose_menu_item(129);
  }, 60000);
  j.step("back_at_main_menu", journeys::at_main_menu, nullptr);
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_TRUE(recorded);
  EXPECT_GE(last, 3);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], name + " has resigned from the game!");
  // The only opponent gone, the computer has none left and wins.
  EXPECT_NE(results[1].find(" has won the game!"), std::string::npos) << results[1];
  EXPECT_EQ(results[1].find(name + " "), std::string::npos) << results[1];
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_GE(cities, 1);
  EXPECT_EQ(cities_controlled, cities);
  EXPECT_TRUE(start_over);
  EXPECT_FALSE(resume_game);
  EXPECT_FALSE(end_game);
}

TEST(Journeys, AGameStoppedByItsTurnLimitIsADrawThatIsWatchedAgainFromItsStart) {
  Seeded seeded(6);
  Journey j("turn_limit");
  std::vector<std::string> results;
  answer_the_games_questions(j, results);
  bool recorded = false, limited = false;
  begin_recorded_game(j, "3", recorded, limited);
  std::string name;
  int last = 0;
  j.step("first_turn", my_quiet_turn, [&] { name = local_name(*play_client()); });
  journeys::play_turns(j, "turn", 3, last);
  int drawn = -1, completed = -1;
  bool start_over = false;
  j.step("finished_game", [&] { return !results.empty() && finished_game_in_viewer(); }, [&] {
    j.picture(g_main_window, "viewer_after_the_draw.png");
    const PlayerRecord record(name.c_str());
    drawn = record[PlayerRecord::GAMES_DRAWN];
    completed = record[PlayerRecord::GAMES_COMPLETED];
    start_over = menu_offers(CMD_VIEWER_START_OVER);
    journeys::choose_menu_item(CMD_VIEWER_START_OVER);
  }, 120000);
  int replay_start_turn = -1;
  j.step("replay_ready", [] { return viewer() && status_says("Game Paused, Ready To Begin..."); }, [&] {
    replay_start_turn = viewer()->m_turn;
    j.picture(g_main_window, "replay_ready.png");
    journeys::choose_menu_item(CMD_VIEWER_RESUME_FRONT);
  });
  // The record plays to its end: the draw once more, and the viewer pauses by itself.
  int replay_end_turn = -1;
  j.step("replay_end", [&] { return viewer() && !viewer()->playing() && results.size() >= 2 && viewer()->m_turn >= 3; },
         [&] {
           replay_end_turn = viewer()->m_turn;
           j.picture(g_main_window, "replay_end.png");
           journeys::choose_menu_item(129);
         },
         180000);
  j.step("back_at_main_menu", journeys::at_main_menu, nullptr);
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_TRUE(recorded);
  EXPECT_TRUE(limited);
  EXPECT_EQ(last, 3);
  // The limit stopped turn 4: one turn number for the same end, in the play
  // client's box and in the replay's.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], "On Turn 4 The Game Has Ended With A Draw");
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(start_over);
  EXPECT_LE(replay_start_turn, 1);
  EXPECT_EQ(replay_end_turn, 3);
}

TEST(Journeys, TheComputerInTheSecondSeatScoresFirstAndEveryoneIsToldItsPoints) {
  Seeded seeded(3);
  Journey j("capture_the_flag");
  std::vector<std::string> results;
  answer_the_games_questions(j, results);
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(106); });
  // A world of land and the flag's game; the player keeps the first seat,
  // the computer the second.
  bool ctf = false;
  j.step("setup", journeys::setup_screen_idle, [&] {
    if (!journeys::click_setup_tab("Random Map Info")) return j.fail("no Random Map Info page");
    journeys::type_over(setup_item(1119), "24");
    journeys::type_over(setup_item(1121), "18");
    simulate_click(setup_item(1597));  // World Settings
    journeys::settle();
    Hwnd land = setup_item(1412);
    set_focus(land);
    simulate_key(land, VK_HOME);
    journeys::settle();
    if (!journeys::click_setup_tab("Victory Conditions")) return j.fail("no Victory Conditions page");
    simulate_click(setup_item(1595));  // Other Victories
    journeys::settle();
    tick_setup_box(1102);  // Capture The Flag
    ctf = setup_box_checked(1102);
    j.picture(g_main_window, "capture_the_flag.png");
  });
  journeys::edit_seat(j, "player_first", 0, "Human - Local", "Ysolde", "1");
  journeys::edit_seat(j, "computer_second", 1, "Brannock", "", "1");
  j.step("begin_play", journeys::setup_screen_idle, [] { simulate_click(setup_item(1212)); });
  int32_t seat = -1;
  std::string computer, scored;
  std::map<int32_t, int32_t> points;
  int turns = 0;
  const auto scored_now = [&] {
    for (const std::string& line : g_status_history)
      if (line.find(" scored! Now has ") != std::string::npos) return true;
    return false;
  };
  j.step("first_turn", my_quiet_turn, [&] {
    seat = play_client()->player();
    if (play_client()->m_players.size() > 1) computer = play_client()->m_players[1].m_name.get();
  }, 120000);
  for (int t = 0; t < 100; ++t) {
    j.step("turn_" + std::to_string(t + 1), [&] { return scored_now() || my_quiet_turn(); }, [&] {
      if (scored_now()) return;
      ++turns;
      journeys::end_turn();
    }, 120000);
    j.step("turn_" + std::to_string(t + 1) + "_ended", [&] { return scored_now() || !my_quiet_turn(); }, nullptr, 120000);
  }
  j.step("scored", [&] { return scored_now() && my_quiet_turn(); }, [&] {
    for (const std::string& line : g_status_history)
      if (line.find(" scored! Now has ") != std::string::npos && scored.empty()) scored = line;
    points = play_client()->m_scores;
    j.picture(g_main_window, "scored.png");
    journeys::choose_menu_item(129);
  }, 120000);
  j.step("back_at_main_menu", journeys::at_main_menu, nullptr);
  ASSERT_TRUE(j.run()) << j.failure() << " after " << turns << " turns";

  EXPECT_TRUE(ctf);
  EXPECT_EQ(seat, 0);
  ASSERT_FALSE(computer.empty());
  // The status line names the computer with its own points, and the model
  // keeps each seat's points at its own index.
  EXPECT_EQ(scored, computer + " scored! Now has 10 points!");
  EXPECT_EQ(points, (std::map<int32_t, int32_t>{{0, 0}, {1, 10}}));
}

}  // namespace
