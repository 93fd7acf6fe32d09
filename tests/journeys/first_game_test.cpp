// The first game as a new player plays it: fresh per-user folders, the
// shipped "All Default" set-up kept as it is, Begin Play. The city is told to
// make infantry (a fighter where the random map left it water all round), and
// each turn is ended by End Turn: the turn never moves on without the player,
// the first unit made is offered at the turn it appears and is moved out of
// the city by a click on the map, and twenty more turns go by one at a time. A menu switch is set, the game saved, and the program
// started again: the switch is still set, the game loads on the turn it was
// saved on and one End Turn steps one turn. Never two turn prompts at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Source/game_snapshot.h"
#include "control/game_controller.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/production_choice.h"
#include "playclient/turn_dialogs.h"
#include "setup/game_setup_client.h"
#include "shell/map_draw.h"
#include "shell/app_messages.h"
#include "shell/map_view.h"
#include "shell/program.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "settings/terrain_db.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using journeys::Journey;
using journeys::my_quiet_turn;
using journeys::play_client;
namespace fs = std::filesystem;

const BasicId kInfantry("IN");
const BasicId kFighter("FI");
constexpr int kFirstSeed = 101;
constexpr unsigned kAlwaysPromptStartTurn = 2279;

class Seeded {
 public:
  explicit Seeded(int seed) { ::setenv("QUORVALE_SEED", std::to_string(seed).c_str(), 1); }
  ~Seeded() { ::unsetenv("QUORVALE_SEED"); }
};

// The turn prompts on screen now, counted by their titles.
int prompts_on_screen() {
  int n = 0;
  for (Hwnd w : visible_top_level_windows()) {
    const std::string title = window_text(w);
    if (title == "Start Of Turn" || title == "End Of Turn") ++n;
  }
  return n;
}

bool texts_contain(Hwnd w, const std::string& text) {
  if (!w) return false;
  if (window_text(w).find(text) != std::string::npos) return true;
  for (Hwnd c : child_windows(w))
    if (texts_contain(c, text)) return true;
  return false;
}

using journeys::square_centre;

// The engine's own record of a unit of the player, through the player's
// snapshot: where the engine has it.
MapLoc engine_square_of(int32_t unit_id) {
  if (!g_game_controller) return MapLoc();
  g_game_controller->lock_game();
  std::unique_ptr<GameSnapshot> snapshot = g_game_controller->player_snapshot(play_client()->player());
  g_game_controller->unlock_game();
  if (snapshot)
    for (const auto& u : snapshot->m_units)
      if (u && u->m_unit_id == int32_t(unit_id)) return u->m_loc;
  return MapLoc();
}

// What the journey saw, for the checks after it.
struct Seen {
  int ended = 0;         // the last turn the player ended
  std::string fault;     // the first thing that went wrong, as it was seen
  int most_prompts = 0;  // turn prompts on screen at once, at most
  std::vector<std::string> producers_asked;  // the producers the first turn asked about
  int infantry_turn = -1;
  bool infantry_offered = false, infantry_shown = false, infantry_named = false;
  int32_t infantry = -1;
  MapLoc from, to;
  bool moved_in_engine = false;
  std::vector<int> turns;  // each turn the player was handed
  BasicId first_type = kInfantry;  // what the first city is told to make
};

// Watched at every step: the turn pane shows no turn the player did not end,
// and no two prompts are open.
bool watch(Seen& s) {
  s.most_prompts = std::max(s.most_prompts, prompts_on_screen());
  if (GamePlayClient* c = play_client(); c && s.fault.empty() && c->m_turn > s.ended + 1)
    s.fault = "turn " + std::to_string(c->m_turn) + " shown after the player ended turn " + std::to_string(s.ended);
  return true;
}

// The unit moved by a click on a free square next to it, one square after
// another until the engine lets it go there; false when none would do.
bool move_by_click(int32_t unit_id, MapLoc& to) {
  for (int d = 0; d < 8; ++d) {
    GamePlayClient* c = play_client();
    const GameUnit* u = c->find_unit(unit_id);
    if (!u) return false;
    const MapLoc at = u->m_loc;
    MapLoc next = at;
    if (!c->valid_loc(next, XDir(d), YDir(d)) || c->top_unit_at(next)) continue;
    simulate_click(g_main_window, square_centre(next));
    journeys::settle();
    u = play_client()->find_unit(unit_id);
    if (u && u->m_loc == next) {
      to = next;
      return true;
    }
  }
  return false;
}

const GameUnit* first_city() {
  GamePlayClient* c = play_client();
  if (c)
    for (const auto& [id, u] : c->m_units)
      if (u && u->m_owner == c->player() && u->m_type_rec && u->m_type_rec->is_city_type) return u.get();
  return nullptr;
}

// The player's first city has land beside it: infantry can walk out of it.
bool city_by_land() {
  GamePlayClient* c = play_client();
  const GameUnit* city = first_city();
  if (!city || !c->m_terr_db) return true;
  for (int d = 0; d < 8; ++d) {
    MapLoc next = city->m_loc;
    if (!c->valid_loc(next, XDir(d), YDir(d))) continue;
    const TerrainCategory* category = c->m_terr_db->category_of_terrain(c->terrain_at(next));
    if (category && category->category_type == TCT_LAND) return true;
  }
  return false;
}

void answer_questions(Journey& j, Seen& s) {
  journeys::answer_turn_questions(j);
  j.always(IDD_START_TURN, [&s](Hwnd d) {
    watch(s);
    simulate_click(dialog_item(d, IDC_PROCESS_UNITS));
  });
  // The production question, as a person answers it: infantry, the first
  // type a city makes, or, for a city with water all round, a fighter.
  j.always(IDD_PRODUCTION, [&s](Hwnd d) {
    if (play_client() && play_client()->m_turn <= 1) {
      s.producers_asked.push_back(dialog_item_text(d, IDC_PROD_NAME));
      if (s.producers_asked.size() == 1 && !city_by_land()) s.first_type = kFighter;
    }
    // The rows list the city's types in the database's order.
    int row = 0;
    if (const GameUnit* city = first_city())
      for (std::size_t i = 0; i < city->m_type_rec->production.size() && i < kProductionRows; ++i)
        if (city->m_type_rec->production[i].type == s.first_type) row = static_cast<int>(i);
    simulate_click(dialog_item(d, IDC_PROD_ROW0 + row));
    simulate_click(dialog_item(d, IDC_PROD_SET_SINGLE));
  });
}

// The turn handed to the player, checked and ended by End Turn.
void end_turn_by_hand(Seen& s) {
  GamePlayClient* c = play_client();
  s.turns.push_back(c->m_turn);
  s.ended = c->m_turn;
  journeys::end_turn();
}

// The first unit of the type the player's city makes, when one stands on the map.
GameUnit* first_made(BasicId type) {
  GamePlayClient* c = play_client();
  for (const auto& [id, u] : c->m_units)
    if (u && u->m_owner == c->player() && u->m_type == type) return u.get();
  return nullptr;
}

constexpr const char* kRestartedTest = "FirstGame/FirstGame.TheSavedGameAndTheSwitchOutliveARestart/";

std::string saved_game(const Journey& j) { return j.user_dir() + "/first_game.qsg"; }
// The turn the game was saved on, for the restarted program.
std::string saved_turn_file(const Journey& j) { return j.user_dir() + "/first_game_turn.txt"; }

class FirstGame : public ::testing::TestWithParam<int> {};

TEST_P(FirstGame, EveryTurnWaitsForThePlayerAndTheFirstInfantryIsOffered) {
  Seeded seeded(GetParam());
  Journey j("first_game_" + std::to_string(GetParam()));
  const std::string saved = saved_game(j);
  j.file_answer = [&](const FileDialogRequest&) -> std::optional<std::string> { return saved; };
  j.answer_boxes(IDYES);
  Seen s;
  answer_questions(j, s);
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(106); });  // Setup New Game
  // "All Default" as shipped: Begin Play at once.
  j.step("setup", [&] { return watch(s) && journeys::setup_screen_idle(); }, [&] {
    j.picture(g_main_window, "setup_all_default.png");
    simulate_click(dialog_item(GameSetupClient::instance()->dialog(), 1212));
  });
  j.step("first_turn", [&] { return watch(s) && my_quiet_turn(); }, [&] {
    GamePlayClient* c = play_client();
    if (c->m_turn != 1) s.fault = "the first turn handed to the player is turn " + std::to_string(c->m_turn);
    // The player's city is in view.
    MapViewInfo info;
    c->describe_map(info);
    bool city_in_view = false;
    for (const auto& [id, u] : c->m_units)
      if (u && u->m_owner == c->player() && u->m_type_rec && u->m_type_rec->is_city_type) {
        int x = 0, y = 0;
        square_to_client(u->m_loc, x, y, info);
        Rect client = client_rect(g_main_window);
        city_in_view = city_in_view || (x >= 0 && y >= 0 && x + info.square_size <= client.right &&
                                        y + info.square_size <= client.bottom);
      }
    if (!city_in_view) s.fault = "the player's city is not in view at the first turn";
    j.picture(g_main_window, "first_turn.png");
    end_turn_by_hand(s);
  }, 120000);
  // Each turn ended by hand until the first infantry comes.
  for (int t = 2; t <= 12; ++t)
    j.step("until_infantry_" + std::to_string(t),
           [&] { return watch(s) && (s.infantry >= 0 || (my_quiet_turn() && play_client()->m_turn > s.ended)); },
           [&] {
             if (s.infantry >= 0) return;
             GamePlayClient* c = play_client();
             if (GameUnit* u = first_made(s.first_type)) {
               s.infantry = u->m_unit_id;
               s.infantry_turn = c->m_turn;
               s.infantry_offered = c->current_unit() == u;
               InfoWindow* info = dynamic_cast<InfoWindow*>(&c->panels());
               s.infantry_shown = c->shown_unit() == u && info && texts_contain(info->twin_in_use(), u->m_name.get());
               s.infantry_named = !g_status_history.empty() &&
                                  g_status_history.back().find(u->m_name.get()) != std::string::npos;
               j.picture(g_main_window, "infantry_offered.png");
               s.from = u->m_loc;
               move_by_click(s.infantry, s.to);
               return;
             }
             end_turn_by_hand(s);
           },
           120000);
  j.step("infantry_moved", [&] { return watch(s) && s.infantry >= 0 && my_quiet_turn(); }, [&] {
    s.moved_in_engine = !s.to.is_none() && engine_square_of(s.infantry) == s.to;
    j.picture(g_main_window, "infantry_moved.png");
    end_turn_by_hand(s);
  });
  for (int t = 0; t < 20; ++t)
    j.step("turn_after_" + std::to_string(t), [&] { return watch(s) && my_quiet_turn() && play_client()->m_turn > s.ended; },
           [&] { end_turn_by_hand(s); }, 120000);
  // A switch of the menus, then the game saved on the turn the player has.
  j.step("switch", [&] { return watch(s) && my_quiet_turn() && play_client()->m_turn > s.ended; },
         [] { journeys::choose_menu_item(kAlwaysPromptStartTurn); });
  j.step("save", [&] { return watch(s) && my_quiet_turn(); }, [] { journeys::choose_menu_item(154); });
  int saved_turn = 0;
  j.step("saved", [&] { return watch(s) && fs::exists(saved) && my_quiet_turn(); },
         [&] {
           saved_turn = play_client()->m_turn;
           testsupport::write_file(saved_turn_file(j), std::to_string(saved_turn));
         });
  ASSERT_TRUE(j.run()) << j.failure() << (s.fault.empty() ? "" : "; " + s.fault);

  EXPECT_EQ(s.fault, "");
  EXPECT_LE(s.most_prompts, 1) << "two turn prompts were open at once";
  // The first turn asked about each idle producer once.
  ASSERT_FALSE(s.producers_asked.empty());
  EXPECT_EQ(std::set<std::string>(s.producers_asked.begin(), s.producers_asked.end()).size(), s.producers_asked.size());
  // Every turn the player was handed followed the one before.
  for (std::size_t i = 1; i < s.turns.size(); ++i) EXPECT_EQ(s.turns[i], s.turns[i - 1] + 1) << "at " << i;
  ASSERT_GE(s.infantry, 0) << "no infantry by turn " << s.ended;
  EXPECT_TRUE(s.infantry_offered) << "the infantry was not the unit offered at turn " << s.infantry_turn;
  EXPECT_TRUE(s.infantry_shown) << "the information window did not show the infantry";
  EXPECT_TRUE(s.infantry_named) << "the status line did not name the infantry";
  EXPECT_FALSE(s.to.is_none()) << "no click beside the city moved the infantry";
  EXPECT_TRUE(s.moved_in_engine) << "the click did not move the infantry in the engine";
  EXPECT_GE(saved_turn, s.infantry_turn + 21);

  EXPECT_EQ(j.run_in_new_process(kRestartedTest + std::to_string(GetParam() - kFirstSeed)), 0)
      << "the restarted program's journey failed; its output tells why";
}

TEST_P(FirstGame, TheSavedGameAndTheSwitchOutliveARestart) {
  Journey j("first_game_" + std::to_string(GetParam()) + "_restarted");
  if (!j.continues()) GTEST_SKIP() << "runs as the restarted program of the first game's journey";
  const std::string saved = saved_game(j);
  ASSERT_TRUE(fs::exists(saved));
  const int saved_turn = std::atoi(testsupport::read_file(saved_turn_file(j)).c_str());
  j.file_answer = [&](const FileDialogRequest&) -> std::optional<std::string> { return saved; };
  j.answer_boxes(IDYES);
  Seen s;
  s.ended = saved_turn - 1;
  answer_questions(j, s);
  int prompts = 0;
  j.always(IDD_START_TURN, [&](Hwnd d) {
    ++prompts;
    watch(s);
    simulate_click(dialog_item(d, IDC_PROCESS_UNITS));
  });
  bool switch_checked = false;
  int loaded_turn = 0, next_turn = 0;
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(155); });  // Load Saved Game
  j.step("loaded", my_quiet_turn, [&] {
    GamePlayClient* c = play_client();
    loaded_turn = c->m_turn;
    s.ended = loaded_turn - 1;
    switch_checked = (menu_item_state(window_menu(g_main_window), kAlwaysPromptStartTurn) & MF_CHECKED) != 0;
    j.picture(g_main_window, "loaded.png");
    end_turn_by_hand(s);
  }, 120000);
  j.step("next_turn", [&] { return watch(s) && my_quiet_turn() && play_client()->m_turn > s.ended; }, [&] {
    next_turn = play_client()->m_turn;
  }, 120000);
  ASSERT_TRUE(j.run()) << j.failure() << (s.fault.empty() ? "" : "; " + s.fault);

  EXPECT_EQ(s.fault, "");
  EXPECT_EQ(loaded_turn, saved_turn) << "the game did not load on the turn it was saved on";
  EXPECT_EQ(next_turn, loaded_turn + 1);
  EXPECT_TRUE(switch_checked) << "\"Always Prompt Start Turn\" was not set after the restart";
  // The switch holds each turn at its start.
  EXPECT_GE(prompts, 2);
  EXPECT_LE(s.most_prompts, 1);
}

bool active_dialog_of_template_is(Hwnd d) { return journeys::active_dialog_of_template(IDD_START_TURN) == d; }

// While the start of a turn waits for the player, the seat's delivery of
// another turn start, the timer that starts standing orders, a request for
// them and the end-of-turn request all come: the prompt stays the only one
// and the game does not move on until the player answers.
TEST(FirstGameTurnStart, APromptThatWaitsHoldsTheGame) {
  Seeded seeded(kFirstSeed);
  Journey j("first_game_prompt_holds");
  j.answer_boxes(IDYES);
  Seen s;
  answer_questions(j, s);
  int held_turn = -1, turn_after = -1, prompts_while_held = 0, prompts_after = 0;
  bool game_still = false;
  j.always(IDD_START_TURN, [&](Hwnd d) {
    GamePlayClient* c = play_client();
    if (held_turn < 0 && c && c->m_turn >= 2) {
      held_turn = c->m_turn;
      j.picture(d, "start_of_turn_prompt.png");
      // What arrives while the player reads the prompt.
      std::thread([] { g_current_screen->on_app_message(g_main_window, UM_CONTINUE_TURN, 0, 0); }).join();
      post_message(g_main_window, WM_TIMER, TIMER_START_PROCESSING, 0);
      post_message(g_main_window, UM_PROCESS_UNITS, 0, 0);
      post_message(g_main_window, UM_END_TURN_PROMPT, 0, 0);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
      while (std::chrono::steady_clock::now() < until) {
        journeys::settle();
        prompts_while_held = std::max(prompts_while_held, prompts_on_screen());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      game_still = play_client() && play_client()->m_turn == held_turn && play_client()->my_turn() &&
                   active_dialog_of_template_is(d);
    } else if (held_turn >= 0) {
      ++prompts_after;
    }
    simulate_click(dialog_item(d, IDC_PROCESS_UNITS));
  });
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(106); });
  j.step("setup", journeys::setup_screen_idle,
         [] { simulate_click(dialog_item(GameSetupClient::instance()->dialog(), 1212)); });
  j.step("first_turn", my_quiet_turn, [&] {
    journeys::choose_menu_item(kAlwaysPromptStartTurn);
    end_turn_by_hand(s);
  }, 120000);
  j.step("held", [&] { return held_turn >= 0 && my_quiet_turn(); }, [&] { turn_after = play_client()->m_turn; }, 120000);
  ASSERT_TRUE(j.run()) << j.failure();
  EXPECT_EQ(held_turn, 2);
  EXPECT_EQ(prompts_while_held, 1) << "the prompt was not the only one while it waited";
  EXPECT_TRUE(game_still) << "the turn moved on under the prompt";
  EXPECT_EQ(turn_after, held_turn) << "the turn ended without the player";
  // The turn start that came meanwhile is handled once the prompt is answered.
  EXPECT_LE(prompts_after, 1);
}

INSTANTIATE_TEST_SUITE_P(FirstGame, FirstGame, ::testing::Range(kFirstSeed, kFirstSeed + 5));

}  // namespace
