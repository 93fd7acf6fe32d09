// Two machines on one: this program hosts a network game from its set-up
// screen and starts itself a second time as the joining player's program,
// which connects on its remote-connect screen. Both play five turns; then the
// joining player leaves to the main menu, comes back through the remote-connect
// screen into the running game and plays on. Each program is the real one,
// driven by synthetic input, with its own installation and per-user folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Source/game_unit.h"
#include "dbeditors/battle_odds.h"
#include "dbeditors/templates.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/production_choice.h"
#include "playclient/turn_dialogs.h"
#include "setup/game_setup_client.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "setup/remote_connect.h"
#include "shell/main_menu.h"
#include "shell/online_dialog.h"
#include "shell/program.h"
#include "shell/tutorials.h"
#include "tests/journeys/host_game.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"

extern char** environ;

namespace {

using namespace plat;
using journeys::Journey;
using journeys::type_over;

constexpr const char* kPortVariable = "QUORVALE_JOURNEY_HOST_PORT";
// Where the joining program writes its units' squares after their moves, for
// the host to compare with its game.
constexpr const char* kMovesVariable = "QUORVALE_JOURNEY_MOVES_FILE";
constexpr int kTurns = 5;
// The joining player plays on until a unit made in its city has moved by key
// and by click, and no longer.
constexpr int kMostTurns = 16;

// What a person answers, whenever it comes up: the turn's questions, the
// production of an idle city, and "are you sure" when leaving a game.
class Answerer {
 public:
  Answerer() {
    static bool registered = register_window_class({"JourneyAnswerer", &Answerer::proc});
    (void)registered;
    m_window = create_window("JourneyAnswerer", "", WS_POPUP, 0, 0, 1, 1, nullptr);
    set_window_user_data(m_window, reinterpret_cast<LParam>(this));
    set_timer(m_window, 1, 40);
  }
  ~Answerer() {
    kill_timer(m_window, 1);
    destroy_window(m_window);
  }
  Answerer(const Answerer&) = delete;
  Answerer& operator=(const Answerer&) = delete;

  std::vector<std::string> boxes;  // every other message box's text, in order
  // Runs on every tick as well: the turns of the play client. A tick that
  // comes while it runs (a command pumps messages until its answer) skips it.
  std::function<void()> each_tick;
  // Looks at a production question before it is answered.
  std::function<void(Hwnd)> on_production;

 private:
  static LResult proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
    if (msg == WM_TIMER) {
      if (auto* self = reinterpret_cast<Answerer*>(window_user_data(w))) self->tick();
      return 0;
    }
    return default_window_proc(w, msg, wp, lp);
  }
  void tick() {
    const std::string box = shown_message_box_text();
    if (!box.empty()) {
      const bool leaving = box.find("Are you sure you want to leave this game?") != std::string::npos;
      if (!leaving) boxes.push_back(box);
      answer_message_box(leaving ? IDYES : IDOK);
      return;
    }
    Hwnd d = active_window();
    const DialogTemplate* t = d ? dialog_template_of(d) : nullptr;
    if (t) {
      switch (t->id) {
        case IDD_START_TURN: simulate_click(dialog_item(d, IDC_PROCESS_UNITS)); return;
        case IDD_END_TURN_PROMPT: simulate_click(dialog_item(d, IDOK)); return;
        case IDD_CRASH_CHECK: simulate_click(dialog_item(d, IDC_CRASH_DITCH)); return;
        case IDD_PRODUCTION:
          if (on_production) on_production(d);
          simulate_click(dialog_item(d, IDC_PROD_ROW0));
          simulate_click(dialog_item(d, IDC_PROD_SET_SINGLE));
          return;
        default: break;
      }
    }
    if (each_tick && !m_in_each_tick) {
      m_in_each_tick = true;
      each_tick();
      m_in_each_tick = false;
    }
  }
  Hwnd m_window = nullptr;
  bool m_in_each_tick = false;
};

// Ends the player's turn from the menu whenever it is the player's, once per
// turn, while on, and counts the player's turns that are over. A turn also ends
// by itself once every unit has moved, before the menu is reached, so a turn
// counts when it is seen to be over, not when the menu ends it.
struct TurnEnder {
  bool on = true;
  // Leaves the game once the client takes commands: one chosen while it is
  // busy (a turn starting) is dropped, as a person's would be, so it is tried
  // again.
  bool leaving = false;
  std::chrono::steady_clock::time_point last_leave_try{};
  int ended = 0;
  int32_t last_turn = -1;  // the turn the menu last ended
  int32_t own_turn = -1;   // the player's turn in progress, or -1
  GamePlayClient* client = nullptr;
  // Gives the turn's orders before it ends: true while it has more to do.
  std::function<bool(GamePlayClient&)> orders;
  void tick() {
    GamePlayClient* c = GamePlayClient::instance();
    if (!c || g_current_screen != c) return;
    if (c != client) {
      client = c;
      last_turn = -1;
      own_turn = -1;
    }
    if (leaving) {
      const auto now = std::chrono::steady_clock::now();
      if (!c->busy() && now - last_leave_try > std::chrono::milliseconds(500)) {
        last_leave_try = now;
        trigger_menu_item(c->menu(), 129);
      }
      return;
    }
    const bool mine = c->my_turn();
    if (own_turn >= 0 && (!mine || c->m_turn != own_turn)) {
      ++ended;
      own_turn = -1;
    }
    if (mine && own_turn < 0) own_turn = c->m_turn;
    if (!on || !mine || c->turn_locked() || c->busy() || c->m_turn == last_turn) return;
    if (orders && orders(*c)) return;
    last_turn = c->m_turn;
    trigger_menu_item(c->menu(), 2237);
  }
};

// The tutorial offer of a first start is closed, as a person not wanting one would.
void close_tutorial_offer(Journey& j) {
  reset_tutorial_offer_for_tests();
  j.step("tutorial_offer", [] { return tutorial_chooser() && is_visible(tutorial_chooser()); },
         [] { simulate_click(dialog_item(tutorial_chooser(), IDCANCEL)); });
}

bool is_current_main_menu() { return dynamic_cast<MainMenuBase*>(g_current_screen) != nullptr; }

GameSetupClient* current_setup() {
  GameSetupClient* s = GameSetupClient::instance();
  return s && g_current_screen == s ? s : nullptr;
}
Hwnd setup_item(int id) { return dialog_item(current_setup()->dialog(), id); }

GamePlayClient* current_client() {
  GamePlayClient* c = GamePlayClient::instance();
  return c && g_current_screen == c ? c : nullptr;
}

// The lines of the play client's "Online Data" player list.
std::vector<std::string> online_lines() {
  std::vector<std::string> lines;
  GamePlayClient* c = current_client();
  OnlineDialog* online = c ? c->online_dialog() : nullptr;
  if (!online) return lines;
  Hwnd list = dialog_item(online->window(), 2522);
  for (int i = 0; i < list_box_count(list); ++i) lines.push_back(list_box_text(list, i));
  return lines;
}
bool online_line_is(int index, const std::string& text) {
  const std::vector<std::string> lines = online_lines();
  return static_cast<std::size_t>(index) < lines.size() && lines[static_cast<std::size_t>(index)] == text;
}

// The network light of the chat bar opens the "Online Data" window.
void open_online_window(Journey& j, const std::string& picture) {
  GamePlayClient* c = current_client();
  if (!c || !c->chat_window() || !c->online_dialog()) return;
  OnlineDialog* online = c->online_dialog();
  if (!online->shown()) simulate_click(dialog_item(c->chat_window(), IDC_CHAT_LIGHT));
  pump_pending();
  j.picture(online->window(), picture);
  // Closed again: the map is where the turns are played.
  simulate_click(dialog_item(online->window(), 2459));
  pump_pending();
}

// ---- the joining player's own play

using Clock = std::chrono::steady_clock;

// The key of a direction (0 up, clockwise).
constexpr unsigned kDirectionKeys[8] = {VK_UP, VK_PRIOR, VK_RIGHT, VK_NEXT, VK_DOWN, VK_END, VK_LEFT, VK_HOME};

// The lists of the Battle Odds calculator that is open: how many types its
// attacker and defender lists offer.
struct OddsLists {
  int attackers = -1, defenders = -1;
};
OddsLists odds_lists() {
  OddsLists l;
  BattleOddsCalculator* calc = current_battle_calculator();
  if (!calc || !calc->window()) return l;
  l.attackers = combo_count(dialog_item(calc->window(), IDC_BO_ATTACKER));
  l.defenders = combo_count(dialog_item(calc->window(), IDC_BO_DEFENDER));
  return l;
}
bool odds_shown() {
  BattleOddsCalculator* calc = current_battle_calculator();
  return calc && calc->window() && is_visible(calc->window());
}
int type_count(const GamePlayClient* c) {
  return c && c->m_unit_db ? static_cast<int>(c->m_unit_db->types.size()) : 0;
}

// What the joining player did and saw in its turns.
struct JoiningPlay {
  Journey* journey = nullptr;
  std::string moves_file;
  // Production questions, and those that named the turns of every type shown.
  int questions = 0, with_turns = 0;
  std::string efficiency;  // the producer's efficiency as the first question showed it
  int by_key = 0, by_click = 0;
  std::map<int32_t, MapLoc> moved;  // each moved unit's square after its last move
  std::string info_type, tip;      // what the information window and the map tip showed
  bool info_named = false, tip_named = false;

  // The move under way.
  int32_t unit = -1;
  MapLoc from;
  bool clicked = false;
  Clock::time_point since{};
  int32_t turn = -1;
  int tries = 0;
  // The look at a moved unit: 0 not yet, 1 clicked, 2 hovering, 3 done.
  int look = 0;
  int32_t looked_at = -1;

  void question(Hwnd d) {
    ++questions;
    int rows = 0;
    bool all = true;
    for (int i = 0; i < kProductionRows; ++i) {
      Hwnd cell = dialog_item(d, IDC_PROD_TURNS0 + i);
      if (!cell || !is_visible(cell)) continue;
      ++rows;
      const std::string t = window_text(cell);
      all = all && !t.empty() && std::all_of(t.begin(), t.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
    }
    if (rows > 0 && all) ++with_turns;
    if (questions == 1) {
      efficiency = dialog_item_text(d, IDC_PROD_EFF);
      journey->picture(d, "06_joining_production.png");
    }
  }

  void write_moves() const {
    if (moves_file.empty()) return;
    std::ofstream out(moves_file, std::ios::trunc);
    for (const auto& [id, at] : moved) out << id << ' ' << at.x << ' ' << at.y << '\n';
  }

  // The unit moved first is clicked: the information window shows it; then
  // the pointer rests on it: the map tip names it. True while it runs.
  bool look_at(GamePlayClient& c) {
    if (look >= 3 || moved.empty()) return false;
    const GameUnit* u = c.find_unit(looked_at >= 0 ? looked_at : moved.begin()->first);
    if (!u || !u->m_type_rec) {
      look = 3;
      return false;
    }
    looked_at = u->m_unit_id;
    const std::string type = u->m_type_rec->long_name ? u->m_type_rec->long_name : "";
    auto* info = dynamic_cast<InfoWindow*>(&c.panels());
    switch (look) {
      case 0:
        simulate_click(g_main_window, journeys::square_centre(u->m_loc));
        since = Clock::now();
        look = 1;
        return true;
      case 1:
        if (info && info->info_unit() == u && is_visible(info->twin_in_use())) {
          info_type = dialog_item_text(info->twin_in_use(), 1236);
          info_named = !type.empty() && info_type == type;
          journey->picture(info->twin_in_use(), "07_joining_information_window.png");
        } else if (Clock::now() - since < std::chrono::seconds(3)) {
          return true;
        }
        simulate_mouse_move(g_main_window, journeys::square_centre(u->m_loc));
        since = Clock::now();
        look = 2;
        return true;
      default:
        if (c.map_tip() && tooltip_shown(c.map_tip())) {
          // The tip is of the square under the pointer: an own unit's lines that
          // come from its type (hits, range, a producer's efficiency) are there.
          tip = tooltip_shown_text(c.map_tip());
          int x = -1, y = -1;
          const GameUnit* top = std::sscanf(tip.c_str(), "Location: [ %d, %d ]", &x, &y) == 2
                                    ? c.top_unit_at(MapLoc(x, y))
                                    : nullptr;
          tip_named = top && top->m_type_rec &&
                      (tip.find("Hits: ") != std::string::npos || tip.find("Rng: ") != std::string::npos ||
                       tip.find("%)") != std::string::npos);
        } else if (Clock::now() - since < std::chrono::seconds(4)) {
          return true;
        }
        look = 3;
        return false;
    }
  }

  // The turn's orders: the current unit, when it can move, one step by key,
  // the next by a click on the square beside it. True while they run.
  bool orders(GamePlayClient& c) {
    if (c.m_turn != turn) {
      turn = c.m_turn;
      unit = -1;
      tries = 0;
    }
    if (unit >= 0) {
      const GameUnit* u = c.find_unit(unit);
      if (u && u->m_loc != from) {
        ++(clicked ? by_click : by_key);
        moved[unit] = u->m_loc;
        write_moves();
        if (by_key + by_click == 1) journey->picture(g_main_window, "07_joining_unit_moved.png");
        unit = -1;
        return true;
      }
      // The unit's update follows the command's answer; on a loaded machine it
      // can take a while.
      if (Clock::now() - since < std::chrono::seconds(5)) return true;
      unit = -1;  // refused: the next direction
    }
    if (look_at(c)) return true;
    for (const auto& [id, at] : moved)
      if (const GameUnit* u = c.find_unit(id)) moved[id] = u->m_loc;
    GameUnit* u = c.current_unit();
    if (!u || u->m_owner != c.player() || !u->m_type_rec || u->m_type_rec->speed <= 0 || u->m_moves <= 0) return false;
    if (by_key > 0 && by_click > 0) return false;
    const bool click = by_key > 0;
    while (tries < 8) {
      const int d = tries++;
      MapLoc next = u->m_loc;
      if (!c.valid_loc(next, XDir(d), YDir(d))) continue;
      if (click && c.top_unit_at(next)) continue;  // a click on a unit would show it
      unit = u->m_unit_id;
      from = u->m_loc;
      clicked = click;
      since = Clock::now();
      if (click) {
        trigger_menu_item(c.menu(), 140);  // Center Cursor: the unit's square in sight
        simulate_click(g_main_window, journeys::square_centre(next));
      } else {
        simulate_key(g_main_window, kDirectionKeys[d]);
      }
      return true;
    }
    return false;
  }

  bool done() const { return by_key > 0 && by_click > 0 && look >= 3; }
};

// The journey's name, with the seed when another than the first is played,
// so that runs of several seeds keep their pictures apart.
std::string seeded_name(const char* name) {
  const char* seed = std::getenv("QUORVALE_JOURNEY_SEED");
  return seed && *seed && std::string(seed) != "1" ? std::string(name) + "_seed" + seed : std::string(name);
}

// ---- the joining program

void fill_remote_connect(int port) {
  Hwnd d = RemoteSetupClient::instance()->dialog();
  type_over(dialog_item(d, 1448), "Bob");
  type_over(dialog_item(d, 1449), "bpw");
  type_over(dialog_item(d, 1446), "127.0.0.1");
  type_over(dialog_item(d, 1452), std::to_string(port));
  type_over(dialog_item(d, 1454), "gpw");
  simulate_click(dialog_item(d, 1243));
}

bool remote_screen_current() {
  RemoteSetupClient* s = RemoteSetupClient::instance();
  return s && g_current_screen == s && s->dialog() && is_visible(s->dialog());
}

TEST(Journeys, TwoMachinesJoiningProgram) {
  const char* port_text = std::getenv(kPortVariable);
  if (!port_text) GTEST_SKIP() << "runs as the joining program of the two-machines journey";
  const int port = std::atoi(port_text);
  Journey j(seeded_name("two_machines_joining"));
  Answerer answers;
  TurnEnder turns;
  JoiningPlay play;
  play.journey = &j;
  if (const char* moves = std::getenv(kMovesVariable)) play.moves_file = moves;
  answers.each_tick = [&] { turns.tick(); };
  answers.on_production = [&](Hwnd d) { play.question(d); };
  turns.orders = [&](GamePlayClient& c) { return play.orders(c); };
  bool rejoining = false;
  int ended_before_leaving = 0;
  OddsLists first_odds, rejoined_odds;
  int first_types = 0, rejoined_types = 0;
  bool odds_left_with_the_game = true;

  close_tutorial_offer(j);
  j.step("main_menu", [] { return is_current_main_menu() && tutorial_chooser() == nullptr; },
         [] { journeys::choose_menu_item(2843); });
  j.step("remote_connect", remote_screen_current, [port] { fill_remote_connect(port); });
  j.step("lobby", [] { return remote_screen_current() && RemoteSetupClient::instance()->in_lobby(); },
         [] {
           Hwnd d = RemoteSetupClient::instance()->dialog();
           type_over(dialog_item(d, 1465), "ready when you are");
           simulate_key(dialog_item(d, 1465), VK_RETURN);
         });
  j.step("play_client", [] { return current_client() != nullptr; },
         [&] {
           open_online_window(j, "05_online_data.png");
           // Battle Odds from the menu: the calculator over the host's databases.
           trigger_menu_item(current_client()->menu(), 2370);
         },
         180000);
  j.step("battle_odds", odds_shown, [&] {
    first_odds = odds_lists();
    first_types = type_count(current_client());
    j.picture(current_battle_calculator()->window(), "06_joining_battle_odds.png");
    simulate_click(dialog_item(current_battle_calculator()->window(), IDC_BO_DONE));
  });
  j.step("five_turns",
         [&] {
           return turns.ended >= kTurns && (play.done() || turns.ended >= kMostTurns) && current_client() &&
                  !current_client()->busy();
         },
         [&] {
           // Leaving: back to the main menu, answering "are you sure".
           turns.on = false;
           ended_before_leaving = turns.ended;
           turns.leaving = true;
         },
         600000);
  j.step("left_to_main_menu", is_current_main_menu, [&] {
    turns.leaving = false;
    // The game's screen took its calculator with it.
    odds_left_with_the_game = current_battle_calculator() == nullptr;
    journeys::choose_menu_item(2843);
  });
  j.step("remote_connect_again", remote_screen_current, [&, port] {
    rejoining = true;
    fill_remote_connect(port);
  });
  j.step("rejoined", [&] { return rejoining && current_client() != nullptr; },
         [&] {
           turns.on = true;
           turns.client = nullptr;
           open_online_window(j, "09_online_data_rejoined.png");
           trigger_menu_item(current_client()->menu(), 2370);
         },
         120000);
  j.step("battle_odds_rejoined", odds_shown, [&] {
    rejoined_odds = odds_lists();
    rejoined_types = type_count(current_client());
    j.picture(current_battle_calculator()->window(), "10_joining_battle_odds_rejoined.png");
    simulate_click(dialog_item(current_battle_calculator()->window(), IDC_BO_DONE));
  });
  j.step("turn_after_rejoining", [&] { return turns.ended > ended_before_leaving && !current_client()->busy(); },
         [] {
           // Closing the program leaves the game, answering "are you sure".
           post_message(g_main_window, WM_CLOSE, 0, 0);
         },
         180000);
  ASSERT_TRUE(j.run(1500000)) << j.failure() << " (steps done: " << j.steps_done() << ")";
  std::printf("joining player: %d turns before leaving, %d production questions, moves %d by key, %d by click\n",
              ended_before_leaving, play.questions, play.by_key, play.by_click);
  EXPECT_GE(ended_before_leaving, kTurns);
  // The city's production question named each type's turns, and the city's efficiency.
  EXPECT_GT(play.questions, 0);
  EXPECT_EQ(play.with_turns, play.questions) << "a production question showed \"-\" for a type's turns";
  EXPECT_NE(play.efficiency, "Not Applicable");
  EXPECT_FALSE(play.efficiency.empty());
  // A unit made in the city moved by key and by a click on the map.
  EXPECT_GT(play.by_key, 0) << "no unit moved by key in " << ended_before_leaving << " turns";
  EXPECT_GT(play.by_click, 0) << "no unit moved by a click in " << ended_before_leaving << " turns";
  EXPECT_TRUE(play.info_named) << "the information window showed \"" << play.info_type << "\"";
  EXPECT_TRUE(play.tip_named) << "the map tip read \"" << play.tip << "\"";
  // Battle Odds lists every type of the game's database on both sides, in the
  // first connection and after joining again.
  EXPECT_GT(first_types, 0);
  EXPECT_EQ(first_odds.attackers, first_types);
  EXPECT_EQ(first_odds.defenders, first_types);
  EXPECT_EQ(rejoined_odds.attackers, rejoined_types);
  EXPECT_EQ(rejoined_odds.defenders, rejoined_types);
  EXPECT_EQ(rejoined_types, first_types);
  EXPECT_TRUE(odds_left_with_the_game) << "a Battle Odds window outlived the game's screen";
  for (const std::string& box : answers.boxes) ADD_FAILURE() << "unexpected box: " << box;
}

// ---- the host

// The random map of a fixed seed, so that the joining player's city stands on
// land its units can leave (a seed from the clock may give it an island);
// QUORVALE_JOURNEY_SEED tries another.
class SeededMap {
 public:
  SeededMap() {
    const char* other = std::getenv("QUORVALE_JOURNEY_SEED");
    ::setenv("QUORVALE_SEED", other ? other : "1", 1);
  }
  ~SeededMap() { ::unsetenv("QUORVALE_SEED"); }
};

TEST(Journeys, TwoMachinesOneHostsASecondJoinsBothPlayOneLeavesAndRejoins) {
  SeededMap seeded;
  const int port = 30000 + static_cast<int>(getpid() % 20000);
  Journey j(seeded_name("two_machines_host"));
  Answerer answers;
  TurnEnder turns;
  answers.each_tick = [&] { turns.tick(); };
  pid_t child = 0;
  int status = -1;
  const std::string moves_file = j.user_dir() + "/joining_moves.txt";
  // The joining player's moved units as the host's game holds them.
  int units_compared = 0;
  std::vector<std::string> moves_not_here;
  bool child_ended = false;
  auto child_done = [&] {
    if (!child_ended && child > 0 && waitpid(child, &status, WNOHANG) == child) child_ended = true;
    return child_ended;
  };

  close_tutorial_offer(j);
  j.step("main_menu", [] { return is_current_main_menu() && tutorial_chooser() == nullptr; },
         [] { journeys::choose_menu_item(106); });
  j.step("setup_screen", [] { return current_setup() && is_visible(current_setup()->dialog()); },
         [] { journeys::choose_menu_item(117); });
  // A network game: its tabs are there. The second seat, the computer's,
  // becomes a network player's.
  j.step("network_game", [] { return current_setup() && journeys::setup_has_tab("Connections"); },
         [] {
           Hwnd seats = setup_item(1171);
           for (int i = 0; i < list_view_count(seats); ++i) list_view_set_selected(seats, i, i == 1);
           simulate_click(setup_item(1173));
         });
  j.step("seat_for_a_network_player", [] { return journeys::active_dialog_of_template(IDD_PLAYER_DATA) != nullptr; },
         [] {
           Hwnd d = journeys::active_dialog_of_template(IDD_PLAYER_DATA);
           journeys::choose_by_keys(dialog_item(d, 1118), "Human via Network");
           simulate_click(dialog_item(d, IDOK));
         });
  j.step("connections_tab", [] { return current_setup() && journeys::active_dialog_of_template(IDD_PLAYER_DATA) == nullptr; },
         [&] {
           if (!journeys::click_setup_tab("Connections")) j.fail("the Connections tab cannot be reached");
           type_over(setup_item(1459), std::to_string(port));
           type_over(setup_item(1452), "1");
           type_over(setup_item(1455), "gpw");
           simulate_click(setup_item(1454));
           // The joining player's program, told where to connect.
           const std::string variable = std::string(kPortVariable) + "=" + std::to_string(port);
           const std::string moves_variable = std::string(kMovesVariable) + "=" + moves_file;
           std::vector<char*> env;
           for (char** e = environ; *e; ++e) env.push_back(*e);
           env.push_back(const_cast<char*>(variable.c_str()));
           env.push_back(const_cast<char*>(moves_variable.c_str()));
           env.push_back(nullptr);
           std::string filter = "--gtest_filter=Journeys.TwoMachinesJoiningProgram";
           char exe[] = "/proc/self/exe";
           char* argv[] = {exe, filter.data(), nullptr};
           if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()) != 0) child = 0;
         });
  // The Connections page is the one shown.
  j.step("player_joined",
         [&] { return child_done() || (is_visible(setup_item(1462)) && list_view_count(setup_item(1462)) == 1); },
         [&] {
           if (child_ended) return;
           Hwnd rows = setup_item(1462);
           list_view_set_selected(rows, 0, true);
           journeys::choose_by_keys(setup_item(1458), "Position # 2");
           simulate_click(setup_item(1463));
         },
         120000);
  j.step("seat_assigned", [&] { return child_done() || list_view_item_text(setup_item(1462), 0, 1) == "# 2"; },
         [&] { simulate_click(setup_item(1212)); });
  j.step("play_client", [&] { return child_done() || current_client() != nullptr; },
         [&] { open_online_window(j, "08_online_data.png"); }, 180000);
  j.step("both_played_five_turns", [&] { return child_done() || (turns.ended >= kTurns && online_line_is(1, "# 2 (OL): Bob")); },
         nullptr, 900000);
  j.step("bob_is_back", [&] { return child_done() || online_line_is(1, "# 2 : Bob"); },
         [&] { open_online_window(j, "10_online_data_bob_back.png"); }, 180000);
  j.step("joining_program_closed", child_done, [&] {
    std::ifstream in(moves_file);
    int32_t id = -1;
    int x = 0, y = 0;
    while (in >> id >> x >> y) {
      ++units_compared;
      const std::optional<MapLoc> at = journeys::hosted_unit_square(id);
      if (!at || *at != MapLoc(x, y))
        moves_not_here.push_back(std::to_string(id) + " at " + std::to_string(x) + "," + std::to_string(y));
    }
  }, 240000);
  const bool ran = j.run(1500000);
  if (child > 0 && !child_done()) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ran) << j.failure() << " (steps done: " << j.steps_done() << ")";
  ASSERT_TRUE(WIFEXITED(status)) << "the joining program did not end by itself";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the joining program failed; its output tells why";
  EXPECT_GE(turns.ended, kTurns + 1);
  // The joining player's moves are the host's game's.
  EXPECT_GT(units_compared, 0) << "the joining program moved no unit";
  for (const std::string& m : moves_not_here) ADD_FAILURE() << "the host's game does not have unit " << m;
  for (const std::string& box : answers.boxes) ADD_FAILURE() << "unexpected box: " << box;
}

}  // namespace
