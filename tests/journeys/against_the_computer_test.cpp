// A game against the computer: a small random map of all land set up on the
// screen, the local player against a Brannock player; thirty turns played
// with keys and clicks (cities told what to make, an air transport among
// them, and set making units again on the Production tab; units seek out the
// enemy by key, by click and by the information window's pad and attack it;
// a unit boards the transport by a drag in the cargo tree); the game saved,
// the program closed and started again on the same per-user folders, the game
// loaded and played five more turns; then the player resigns and the end of
// the game counts in the player's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/end_of_game.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/production_choice.h"
#include "setup/game_setup_client.h"
#include "shell/map_draw.h"
#include "shell/player_record.h"
#include "shell/program.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "viewer/game_viewer_client.h"

namespace {

using namespace plat;
using journeys::attack;
using journeys::click_info_tab;
using journeys::distance;
using journeys::kDirectionKeys;
using journeys::kPadButtons;
using journeys::Journey;
using journeys::mover;
using journeys::play_client;
using journeys::quarry;
using journeys::step_from;
namespace fs = std::filesystem;

using journeys::my_quiet_turn;

using journeys::square_centre;

const BasicId kAirTransport("AT");

// What the turns did, for the checks at the end.
struct Played {
  int last_turn = 0;
  int moves[3] = {0, 0, 0};  // by key, by a click on the map, by the information window's pad
  int attacks = 0;
  // Attacks after which the engine had changed a side: a unit gone, hurt or wiser.
  int fought = 0;
  // The unit ordered this turn, where it stood and how it was ordered.
  int32_t unit = -1;
  MapLoc from;
  int way = 0;
  int ordered = 0;
  bool pictured_info = false;
  // The attack of this turn: both sides as they were before it.
  struct Side {
    int32_t id = -1;
    int32_t hits = 0;
    int32_t exp = 0;
    int32_t moves = 0;
  } attacker, defender;
  // The first city's production: an air transport.
  bool transport_chosen = false;
  // A unit dragged onto the transport in the cargo tree this turn, and the
  // loads the engine made.
  int32_t boarding = -1, transport = -1;
  int loads = 0;
  // The transport's city set making units again on the Production tab.
  bool production_restarted = false, producing_again = false;
  int32_t city = -1;
};

InfoWindow* info_window() { return dynamic_cast<InfoWindow*>(&play_client()->panels()); }

bool is_enemy(const GameUnit* u) { return u && u->m_owner >= 0 && u->m_owner != play_client()->player(); }

// The directions from the unit's square that bring it nearer its quarry, best first.
std::vector<int> ways_towards(const GameUnit& u, MapLoc goal) {
  std::vector<std::pair<int, int>> ranked;
  for (int d = 0; d < 8; ++d) {
    MapLoc next = u.m_loc;
    if (step_from(next, d) && distance(next, goal) < distance(u.m_loc, goal)) ranked.push_back({distance(next, goal), d});
  }
  // Sideways steps too, to go round water, after those that gain ground.
  for (int d = 0; d < 8 && ranked.empty(); ++d) {
    MapLoc next = u.m_loc;
    if (step_from(next, d) && distance(next, goal) == distance(u.m_loc, goal)) ranked.push_back({distance(next, goal), d});
  }
  std::sort(ranked.begin(), ranked.end());
  std::vector<int> ways;
  for (const auto& r : ranked) ways.push_back(r.second);
  return ways;
}

// The unit's square clicked opens the information window on it; the Action
// tab's pad button of the direction. False when the window shows no pad.
bool press_pad(const GameUnit& u, int d) {
  simulate_click(g_main_window, square_centre(u.m_loc));
  journeys::settle();
  InfoWindow* info = info_window();
  Hwnd pad = info ? dialog_item(info->twin_in_use(), kPadButtons[d]) : nullptr;
  if (!pad || !is_visible(pad) || !is_enabled(pad)) return false;
  simulate_click(pad);
  return true;
}

// One step of the unit towards its quarry, the way of this turn; false when
// no step could be tried.
bool step_towards(Played& p, GameUnit& u) {
  const MapLoc at = u.m_loc;
  for (int d : ways_towards(u, quarry(u, is_enemy))) {
    MapLoc next = at;
    step_from(next, d);
    if (p.way == 1 && play_client()->top_unit_at(next)) continue;  // a click on a unit would show it
    if (p.way == 2) {
      if (!press_pad(u, d)) p.way = 0;
    }
    if (p.way == 0) simulate_key(g_main_window, kDirectionKeys[d]);
    if (p.way == 1) simulate_click(g_main_window, square_centre(next));
    journeys::settle();
    const GameUnit* moved = play_client()->find_unit(p.unit);
    if (!moved || moved->m_loc != at) return true;
  }
  return false;
}

// The direction of an enemy next to the unit, when the unit can attack; -1 for none.
int enemy_beside(const GameUnit& u) {
  if (u.m_type_rec->move_attacks.empty()) return -1;
  for (int d = 0; d < 8; ++d) {
    MapLoc target = u.m_loc;
    if (step_from(target, d) && is_enemy(play_client()->top_unit_at(target))) return d;
  }
  return -1;
}

// A turn: the current unit seeks out the enemy. It attacks an enemy beside
// it; else it steps towards the nearest enemy seen (or, none seen
// yet, towards the far side of the map): by keys, by clicks on the map or by
// the information window's pad, in turn. The air transport keeps to its city.
void order_a_unit(Journey& j, Played& p) {
  p.unit = -1;
  p.attacker.id = p.defender.id = -1;
  // The transport and the city that cannot move are passed over for this
  // turn ("Ignore Unit", the space bar) until a unit that can go comes up.
  for (int passed = 0; passed < 8; ++passed) {
    const GameUnit* now = play_client()->current_unit();
    if (!now || (mover() && now->m_type != kAirTransport)) break;
    simulate_key(g_main_window, VK_SPACE);
    journeys::settle();
  }
  GameUnit* u = mover();
  if (!u || u->m_type == kAirTransport) return;
  p.unit = u->m_unit_id;
  p.from = u->m_loc;
  if (const int d = enemy_beside(*u); d >= 0) {
    MapLoc there = u->m_loc;
    step_from(there, d);
    const GameUnit* enemy = play_client()->top_unit_at(there);
    ++p.attacks;
    p.attacker = {u->m_unit_id, u->m_hits, u->m_exp_points, u->m_moves};
    p.defender = {enemy->m_unit_id, enemy->m_hits, enemy->m_exp_points, enemy->m_moves};
    if (attack(j, *u, d)) {
      ++p.fought;
      p.attacker.id = -1;  // counted
    }
    return;
  }
  p.way = p.ordered++ % 3;
  // A few steps while it is still the unit offered and can move.
  for (int steps = 0; steps < 3; ++steps) {
    GameUnit* now = mover();
    if (!now || now->m_unit_id != p.unit || !step_towards(p, *now) || enemy_beside(*now) >= 0) break;
  }
}

// The units offered after the first: each attacks an enemy beside it or
// steps towards its quarry by keys, a few of them a turn.
void send_on_the_rest(Journey& j, Played& p) {
  const int32_t first = p.unit;
  for (int k = 0; k < 4; ++k) {
    GameUnit* u = mover();
    if (!u || u->m_unit_id == first || u->m_type == kAirTransport) return;
    if (const int d = enemy_beside(*u); d >= 0) {
      ++p.attacks;
      if (attack(j, *u, d)) ++p.fought;
    } else {
      Played steps;
      steps.unit = u->m_unit_id;
      if (!step_towards(steps, *u)) simulate_key(g_main_window, VK_SPACE);  // nowhere to go: passed over
    }
    journeys::settle();
  }
}

void count_move(Played& p) {
  GamePlayClient* c = play_client();
  if (p.attacker.id >= 0) {
    // The engine's answer to the attack: a side gone, or its strength or
    // experience changed.
    const GameUnit* a = c->find_unit(p.attacker.id);
    const GameUnit* d = c->find_unit(p.defender.id);
    const auto changed = [](const GameUnit* u, const Played::Side& was) {
      return !u || u->m_hits != was.hits || u->m_exp_points != was.exp;
    };
    // A round that hurt neither side still spent the attacker's moves where it stood.
    const bool spent = a && a->m_loc == p.from && a->m_moves < p.attacker.moves;
    if (changed(a, p.attacker) || changed(d, p.defender) || spent) ++p.fought;
    return;
  }
  if (p.unit < 0) return;
  const GameUnit* u = c->find_unit(p.unit);
  if (u && u->m_loc != p.from) ++p.moves[p.way];
}

// ---- the transport

// The first production question that offers it: one air transport, reached
// by the list's scroll bar. The rest: the first type offered, as many
// as the city can make.
void answer_production(Played& p, Hwnd d) {
  // The dialog shows its producer as the current unit; the rows list what
  // the producer's type makes.
  const GameUnit* producer = play_client() ? play_client()->current_unit() : nullptr;
  int wanted = -1;
  if (producer && producer->m_type_rec)
    for (std::size_t i = 0; i < producer->m_type_rec->production.size(); ++i)
      if (producer->m_type_rec->production[i].type == kAirTransport) wanted = static_cast<int>(i);
  if (!p.transport_chosen && wanted >= 0 && is_visible(dialog_item(d, IDC_PROD_SET_SINGLE))) {
    Hwnd bar = dialog_item(d, IDC_PROD_SCROLL);
    for (int guard = 0; guard < 30 && is_visible(bar) && wanted - scroll_pos(bar) >= kProductionRows; ++guard) {
      const Rect r = client_rect(bar);
      simulate_click(bar, {r.width() / 2, r.height() - r.width() / 2});  // the down arrow
      journeys::settle();
    }
    const int top = is_visible(bar) ? scroll_pos(bar) : 0;
    simulate_click(dialog_item(d, IDC_PROD_ROW0 + wanted - top));
    // One only: "U" (as many as it can) off, the number left at 1.
    simulate_click(dialog_item(d, IDC_PROD_UNLIMITED));
    p.transport_chosen = true;
  } else {
    simulate_click(dialog_item(d, IDC_PROD_ROW0));
  }
  simulate_click(dialog_item(d, IDC_PROD_SET_SINGLE));
}

const UnitOrder* current_order_of(const GameUnit& u) {
  return u.m_cur_order >= 0 && static_cast<std::size_t>(u.m_cur_order) < u.m_orders.size()
             ? u.m_orders[static_cast<std::size_t>(u.m_cur_order)].get()
             : nullptr;
}

// The city that made the transport stops with an alert; the player opens it
// in the information window and, on its Production tab, sets it making the
// first type, as many as it can, and saves the change.
bool restart_production(Journey& j, Played& p) {
  if (p.production_restarted) return false;
  GamePlayClient* c = play_client();
  GameUnit* city = nullptr;
  for (const auto& [id, u] : c->m_units)
    if (u->m_type == kAirTransport && u->m_host_id != NO_UNIT_ID) city = c->find_unit(u->m_host_id);
  const UnitOrder* order = city ? current_order_of(*city) : nullptr;
  if (!city || (order && order->m_kind == ORDER_PRODUCING)) return false;
  p.production_restarted = true;
  simulate_double_click(g_main_window, square_centre(city->m_loc));
  journeys::settle();
  InfoWindow* info = info_window();
  if (!info || info->info_unit() != city) return false;
  Hwnd twin = info->twin_in_use();
  click_info_tab(twin, INFO_TAB_PROD);
  if (button_check(dialog_item(twin, 1338)) != BST_CHECKED) simulate_click(dialog_item(twin, 1338));
  simulate_click(dialog_item(twin, 1271));
  journeys::settle();
  j.picture(twin, "production_tab_changed.png");
  simulate_click(dialog_item(twin, 1243));  // Save
  journeys::settle();
  p.city = city->m_unit_id;
  return true;
}

// The player's air transport and a unit it can carry, both in the same city.
bool transport_and_passenger(GameUnit*& transport, GameUnit*& passenger) {
  GamePlayClient* c = play_client();
  for (const auto& [id, t] : c->m_units) {
    if (t->m_type != kAirTransport || t->m_host_id == NO_UNIT_ID || !t->m_cargo.empty()) continue;
    const GameUnit* city = c->find_unit(t->m_host_id);
    if (!city) continue;
    for (int32_t other : city->m_cargo) {
      GameUnit* u = c->find_unit(other);
      if (!u || u == t.get() || !u->m_type_rec) continue;
      for (const auto& carried : t->m_type_rec->can_carry)
        if (carried.type == u->m_type) {
          transport = t.get();
          passenger = u;
          return true;
        }
    }
  }
  return false;
}

// A unit that the transport can carry, in the transport's city, is dragged
// onto the transport in the information window's cargo tree.
bool board_transport(Journey& j, Played& p) {
  GameUnit* transport = nullptr;
  GameUnit* passenger = nullptr;
  if (p.loads > 0 || !transport_and_passenger(transport, passenger)) return false;
  const int32_t city_id = transport->m_host_id;
  p.transport = transport->m_unit_id;
  p.boarding = passenger->m_unit_id;
  simulate_double_click(g_main_window, square_centre(transport->m_loc));
  journeys::settle();
  InfoWindow* info = info_window();
  if (!info) return false;
  Hwnd twin = info->twin_in_use();
  click_info_tab(twin, INFO_TAB_UNIT_LIST);
  Hwnd tree = dialog_item(twin, 1115);
  Htreeitem city = tree_root(tree);
  while (city && static_cast<int32_t>(tree_item_data(tree, city)) != city_id) city = tree_next_sibling(tree, city);
  Htreeitem from = nullptr, onto = nullptr;
  for (Htreeitem i = city ? tree_child(tree, city) : nullptr; i; i = tree_next_sibling(tree, i)) {
    if (static_cast<int32_t>(tree_item_data(tree, i)) == p.boarding) from = i;
    if (static_cast<int32_t>(tree_item_data(tree, i)) == p.transport) onto = i;
  }
  if (!from || !onto) {
    j.fail("the cargo tree does not show the transport and its passenger in their city");
    return false;
  }
  j.picture(twin, "cargo_tree_before_boarding.png");
  const auto middle = [](const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  simulate_drag(tree, middle(tree_item_rect(tree, from)), middle(tree_item_rect(tree, onto)));
  journeys::settle();
  return true;
}

// The engine's answer to the drag: the passenger rides in the transport.
void count_boarding(Journey& j, Played& p) {
  if (p.boarding < 0) return;
  const GameUnit* u = play_client()->find_unit(p.boarding);
  const GameUnit* t = play_client()->find_unit(p.transport);
  if (u && t && u->m_host_id == p.transport &&
      std::find(t->m_cargo.begin(), t->m_cargo.end(), p.boarding) != t->m_cargo.end()) {
    ++p.loads;
    if (InfoWindow* info = info_window()) j.picture(info->twin_in_use(), "cargo_tree_boarded.png");
  }
  p.boarding = -1;
}

// Turns up to `until`: each orders a unit, then ends by the menu.
// The next count turns, whatever the turn the game is at; the steps are named
// from first on.
// With wanted, a turn is played only while wanted() holds as it begins.
void play_by_hand(Journey& j, Played& p, int first, int count, std::function<bool()> wanted = nullptr) {
  for (int t = first; t < first + count; ++t) {
    auto playing = std::make_shared<bool>(true);
    j.step("turn_" + std::to_string(t),
           [&p, wanted, playing] {
             *playing = !wanted || wanted();
             return !*playing || (my_quiet_turn() && play_client()->m_turn > p.last_turn);
           },
           [&j, &p, playing] {
             if (!*playing) return;
             p.last_turn = play_client()->m_turn;
             p.unit = p.attacker.id = -1;
             if (!restart_production(j, p) && !board_transport(j, p)) {
               order_a_unit(j, p);
               send_on_the_rest(j, p);
             }
           },
           180000);
    j.step("turn_" + std::to_string(t) + "_end", [playing] { return !*playing || my_quiet_turn(); }, [&j, &p, playing] {
      if (!*playing) return;
      count_move(p);
      count_boarding(j, p);
      if (const GameUnit* city = p.city >= 0 && !p.producing_again ? play_client()->find_unit(p.city) : nullptr) {
        const UnitOrder* order = current_order_of(*city);
        p.producing_again = order && order->m_kind == ORDER_PRODUCING;
      }
      if (!p.pictured_info && info_window() && info_window()->twin_in_use() && p.unit >= 0)
        p.pictured_info = j.picture(info_window()->twin_in_use(), "information_window.png");
      journeys::end_turn();
    });
  }
}

constexpr const char* kRestartedTest = "Journeys.AGameAgainstTheComputerGoesOnAfterTheProgramStartsAgain";

// The random map of a fixed seed: the player's first city stands on land that
// its units can leave (a seed from the clock may give an island).
class SeededGame {
 public:
  SeededGame() { ::setenv("QUORVALE_SEED", "1", 1); }
  ~SeededGame() { ::unsetenv("QUORVALE_SEED"); }
};

TEST(Journeys, AGameAgainstTheComputerIsPlayedSavedLoadedAfterARestartAndResigned) {
  SeededGame seeded;
  Journey j("against_the_computer");
  std::string land_share;
  const std::string saved = j.user_dir() + "/campaign.qsg";
  j.file_answer = [&](const FileDialogRequest&) -> std::optional<std::string> { return saved; };
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);
  Played p;
  j.always(IDD_PRODUCTION, [&p](Hwnd d) { answer_production(p, d); });
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(106); });
  j.step("random_map", [] { return GameSetupClient::instance() && GameSetupClient::instance()->dialog(); }, [&] {
    if (!journeys::click_setup_tab("Random Map Info")) return j.fail("no Random Map Info page");
    Hwnd d = GameSetupClient::instance()->dialog();
    journeys::type_over(dialog_item(d, 1119), "24");
    journeys::type_over(dialog_item(d, 1121), "18");
    // World Settings: the land and water slider all the way to land, so
    // that the two players share one continent.
    simulate_click(dialog_item(d, 1597));
    journeys::settle();
    Hwnd land = dialog_item(d, 1412);
    set_focus(land);
    simulate_key(land, VK_HOME);
    journeys::settle();
    land_share = dialog_item_text(d, 1418);
    // Continents to islands at 10, where this world was made before the
    // shipped set-up turned to few large land masses.
    Hwnd masses = dialog_item(d, 1143);
    set_focus(masses);
    simulate_key(masses, VK_HOME);
    for (int i = 0; i < 10; ++i) simulate_key(masses, VK_RIGHT);
    journeys::settle();
    j.picture(g_main_window, "world_settings.png");
    journeys::click_setup_tab("Players");
  });
  // The default configuration seats a local player and a computer player;
  // each starts here with one city, the one that makes the air transport.
  journeys::edit_seat(j, "local_player", 0, "Human - Local", "Tam", "1");
  journeys::edit_seat(j, "computer_player", 1, "Brannock", "", "1");
  j.step("begin_play", [] { return GameSetupClient::instance() && !journeys::active_dialog_of_template(IDD_PLAYER_DATA); },
         [] { simulate_click(dialog_item(GameSetupClient::instance()->dialog(), 1212)); });
  // Sentried units are offered too.
  j.step("first_turn", my_quiet_turn, [] { journeys::choose_menu_item(2270); }, 120000);
  play_by_hand(j, p, 1, 30);
  // Whether the two sides meet by then depends on the computer's moves, which
  // shift with the machine's pace: more turns while no fight has come (on a
  // loaded machine one run in a few met none within 45 turns).
  play_by_hand(j, p, 31, 35, [&p] { return p.fought == 0; });
  j.step("save", my_quiet_turn, [] { journeys::choose_menu_item(154); });
  j.step("saved", [&] { return fs::exists(saved) && my_quiet_turn(); }, nullptr);
  ASSERT_TRUE(j.run()) << j.failure();
  EXPECT_GE(p.last_turn, 29);
  EXPECT_GT(p.moves[0], 0) << "by key";
  EXPECT_GT(p.moves[1], 0) << "by click";
  EXPECT_EQ(land_share, "100 / 0") << "land against water";
  // The pad is used when the window shows it; a click on a unit does not yet
  // unfold the docked window, so the pad's moves are not counted on.
  EXPECT_TRUE(p.pictured_info);
  // A city made the air transport, a unit boarded it through the cargo tree,
  // and units sought out the enemy and fought.
  EXPECT_TRUE(p.transport_chosen);
  EXPECT_TRUE(p.producing_again) << "the Production tab did not set the city making units again";
  EXPECT_EQ(p.loads, 1) << "no unit boarded the air transport";
  EXPECT_GT(p.attacks, 0) << "no unit reached an enemy";
  EXPECT_GT(p.fought, 0) << "none of " << p.attacks << " attacks changed either side";

  // The program starts again, as a new process, on the same per-user folders.
  EXPECT_EQ(j.run_in_new_process(kRestartedTest), 0) << "the restarted program's journey failed; its output tells why";
}

TEST(Journeys, AGameAgainstTheComputerGoesOnAfterTheProgramStartsAgain) {
  Journey j("against_the_computer_restarted");
  if (!j.continues()) GTEST_SKIP() << "runs as the restarted program of the journey against the computer";
  const std::string saved = j.user_dir() + "/campaign.qsg";
  ASSERT_TRUE(fs::exists(saved));
  j.file_answer = [&](const FileDialogRequest&) -> std::optional<std::string> { return saved; };
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);
  Played p;
  int saved_turn = 0;
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(155); });  // Load Saved Game
  j.step("loaded", my_quiet_turn, [&] {
    saved_turn = play_client()->m_turn;
    p.last_turn = saved_turn - 1;
  }, 120000);
  play_by_hand(j, p, 1, 5);
  j.step("resign", my_quiet_turn, [] { journeys::choose_menu_item(165); }, 180000);
  // The end of the player's game: the result box of the resignation, then the
  // viewer watches the rest of the game.
  std::vector<std::string> results;
  j.always(IDD_RESULT_BOX, [&](Hwnd d) {
    results.push_back(dialog_item_text(d, IDC_RESULT_NAME) + " " + dialog_item_text(d, IDC_RESULT_TEXT));
    j.picture(d, "result_box_" + std::to_string(results.size()) + ".png");
    simulate_click(dialog_item(d, IDOK));
  });
  bool perspective_offered = false;
  j.always(IDD_PERSPECTIVE, [&](Hwnd d) {
    perspective_offered = true;
    j.picture(d, "perspective_choice.png");
    simulate_click(dialog_item(d, IDCANCEL));
  });
  int lost = -1, completed = -1;
  j.step("game_over", [&] {
    return !results.empty() && dynamic_cast<GameViewerClient*>(g_current_screen) && journeys::main_window_active();
  }, [&] {
    const PlayerRecord record("Tam");
    lost = record[PlayerRecord::GAMES_LOST];
    completed = record[PlayerRecord::GAMES_COMPLETED];
  }, 60000);
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_GE(saved_turn, 30);
  EXPECT_GE(p.last_turn, saved_turn + 4);
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results[0], "Tam has resigned from the game!");
  // The player's record counts the game as lost.
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(completed, 1);
}

}  // namespace
