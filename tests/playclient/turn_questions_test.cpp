// What the player is told in a running game against the computer: a producer
// whose run ends is asked what to make next, the start-of-turn question comes
// with a report or when nothing is being made, and a move refused for want of
// movement points says so on the status line.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/map_loc.h"
#include "Source/unit_order.h"
#include "playclient/game_play_client.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"
#include "shell/main_menu.h"
#include "shell/map_view.h"
#include "shell/program.h"
#include "tests/playclient/play_game_fixture.h"

namespace {

using namespace pgtest;

int32_t current_kind(const GameUnit& unit) {
  if (unit.m_cur_order < 0 || static_cast<std::size_t>(unit.m_cur_order) >= unit.m_orders.size()) return -1;
  return unit.m_orders[static_cast<std::size_t>(unit.m_cur_order)]->m_kind;
}

// Every text the status line has shown, for a failure's message.
std::string status_said() {
  std::string all;
  for (const std::string& t : g_status_history) all += "[" + t + "] ";
  return all;
}

class TurnQuestions : public PlayGameTest {
 protected:
  // End Turn from the menu, and the next turn of the local seat reached.
  void next_turn() {
    GamePlayClient* c = client();
    const int32_t turn = c->m_turn;
    plat::trigger_menu_item(c->menu(), 2237);
    ASSERT_TRUE(wait_for_my_turn(turn + 1, 90000)) << "hang after turn " << turn;
  }

  // A new game on a wide map with the program's information window and a
  // fighter, named Kestrel, in the capital; the client learns of it from the
  // game saved and loaded again. The fighter's id.
  int32_t start_with_fighter(GameWindowPanels*& window, GameUnit*& capital) {
    configure();
    set_bool_property(PROP_ETURN_ALWAYS, false);
    // A map on which the computer's units keep away while the fighter waits
    // in the air beside the capital.
    m_controller.m_config.m_def_map_width = 64;
    m_controller.m_config.m_def_map_height = 48;
    if (::testing::Test::HasFatalFailure() || start_game() != 0) return -1;
    attach_window(window, capital);
    if (::testing::Test::HasFatalFailure()) return -1;
    GamePlayClient* c = client();
    const int32_t fighter = pctest::put_in_capital(m_controller, c->player(), "FI", "Kestrel");
    if (fighter < 0 || c->save_game_to(m_saves.path().c_str(), "kestrel.qsg") != 0) return -1;
    c->set_panels(std::make_unique<InfoPanels>());
    plat::post_message(g_main_window, plat::WM_COMMAND, 162, 0);
    if (!pump_until([] { return dynamic_cast<MainMenuBase*>(g_current_screen) != nullptr; }, 10000)) return -1;
    plat::pump_pending();
    if (open_saved_game((m_saves.path() + "/kestrel.qsg").c_str()) != 0) return -1;
    attach_window(window, capital);
    return client()->find_unit(fighter) ? fighter : -1;
  }

  // The unit flown out of its host by the arrow keys, one square.
  void fly_out(int32_t id) {
    GamePlayClient* c = client();
    for (int key : {2403, 2407, 2409, 2405}) {
      GameUnit* f = c->find_unit(id);
      if (!f || f->m_host_id == NO_UNIT_ID || f->m_moves <= 0) return;
      const int d = key == 2403 ? 0 : key == 2407 ? 2 : key == 2409 ? 4 : 6;
      MapLoc next = f->m_loc;
      if (!c->valid_loc(next, XDir(d), YDir(d)) || c->top_unit_at(next)) continue;
      c->set_current_unit(f);
      c->unit_key_command(key);
      pump_until([&] { return !c->busy(); }, 5000);
    }
  }

  // The orders the production question gives a producer for a run of `count`.
  void order_run(GameUnit& producer, BasicId type, int32_t count) {
    OrderList orders;
    orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, type, -1, -1, count, count));
    orders.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, -1));
    OrdersCommand command(client()->player(), producer.m_unit_id, orders, 0, false);
    ASSERT_EQ(client()->send_command(command, false), 0);
  }
};

// A run of one unit: once it is made the capital is asked again, and goes on
// producing what it is told, instead of waiting as a unit for orders.
TEST_F(TurnQuestions, AProducerWhoseRunEndsIsAskedWhatToMakeNext) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  const int32_t id = capital->m_unit_id;
  BasicId type;
  ASSERT_TRUE(first_walker_product(*c, *capital, type));
  ASSERT_NO_FATAL_FAILURE(order_run(*capital, type, 1));
  window->asked_producers.clear();
  const std::size_t made_before = c->find_unit(id)->m_cargo.size();
  bool made = false;
  for (int t = 0; t < 12 && !made; ++t) {
    ASSERT_NO_FATAL_FAILURE(next_turn());
    capital = c->find_unit(id);
    ASSERT_NE(capital, nullptr);
    made = capital->m_cargo.size() > made_before;
  }
  ASSERT_TRUE(made) << "the run of one never finished";
  // The units offered first are put on sentry, as a player answers them;
  // then standing orders reach the capital in the turn its run ended.
  for (int k = 0; k < 8; ++k) {
    ASSERT_TRUE(wait_for_my_turn(c->m_turn, 5000));
    GameUnit* u = c->current_unit();
    const bool asked = std::count(window->asked_producers.begin(), window->asked_producers.end(), id) != 0;
    if (!u || u->m_unit_id == id || asked) break;
    const int32_t offered = u->m_unit_id;
    plat::post_message(g_main_window, plat::WM_COMMAND, 2028, 0);
    ASSERT_TRUE(pump_until([&] { return c->current_unit() == nullptr || c->current_unit()->m_unit_id != offered; }, 5000));
  }
  ASSERT_TRUE(wait_for_my_turn(c->m_turn, 5000));
  EXPECT_NE(std::find(window->asked_producers.begin(), window->asked_producers.end(), id),
            window->asked_producers.end())
      << "the capital was not asked what to make when its run ended";
  capital = c->find_unit(id);
  ASSERT_NE(capital, nullptr);
  EXPECT_EQ(current_kind(*capital), ORDER_PRODUCING);
  EXPECT_NE(c->current_unit(), capital) << "the capital waits as a unit for orders";
  c->set_panels(std::make_unique<InfoPanels>());
}

// The start-of-turn question comes with something to report, or when nothing
// is being made. Every unit but the capital on sentry: while the capital
// produces, a turn with nothing to report opens without the question and goes
// on to the end-of-turn question. Then the player puts the capital on sentry
// with its key; it takes the order, makes nothing, and the next turn opens
// with the question reading "No Reports".
TEST_F(TurnQuestions, TheStartQuestionComesWithAReportOrWhenNothingIsMade) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  configure();
  set_bool_property(PROP_ETURN_ALWAYS, false);
  // Units take the turns their type gives; a map on which the computer's
  // units keep away for some turns, so that turns come with nothing to report.
  m_controller.m_config.m_players[0]->m_prod_handicap = 100;
  m_controller.m_config.m_def_map_width = 64;
  m_controller.m_config.m_def_map_height = 48;
  ASSERT_EQ(start_game(), 0);
  ASSERT_NO_FATAL_FAILURE(attach_window(window, capital));
  GamePlayClient* c = client();
  const int32_t capital_id = capital->m_unit_id;
  // The capital makes what takes it longest, so that turns pass in which
  // nothing new comes and nothing else wants the player.
  BasicId slow;
  int32_t longest = 0;
  for (const TypeValuePair& p : capital->m_type_rec->production)
    if (const int32_t turns = c->production_turns(*capital, p.type); turns > longest && c->is_type_allowed(p.type)) {
      longest = turns;
      slow = p.type;
    }
  ASSERT_GT(longest, 2) << "the capital makes everything within two turns";
  ASSERT_NO_FATAL_FAILURE(order_run(*capital, slow, INT_MAX));
  ASSERT_EQ(current_kind(*c->find_unit(capital_id)), ORDER_PRODUCING);
  auto sentry_the_others = [&] {
    for (const auto& [uid, unit] : c->m_units)
      if (unit && unit->m_owner == c->player() && uid != capital_id && current_kind(*unit) != ORDER_SENTRY) {
        OrderList guard;
        guard.push_back(make_order_of_kind(ORDER_SENTRY));
        OrdersCommand command(c->player(), uid, guard, 0, false);
        c->send_command(command, true);
      }
  };
  auto something_to_report = [](const TurnReports& r) { return r.production || r.recon || r.combat; };

  // Turns while the capital produces: each question that comes names a report.
  bool quiet_turn = false;
  for (int t = 0; t < 5 && !quiet_turn; ++t) {
    sentry_the_others();
    window->start_reports.clear();
    window->end_prompts = 0;
    ASSERT_NO_FATAL_FAILURE(next_turn());
    ASSERT_TRUE(pump_until([&] { return window->end_prompts > 0 || c->current_unit() != nullptr; }, 10000))
        << "the turn neither asked to end nor waited for a unit";
    for (const TurnReports& r : window->start_reports)
      EXPECT_TRUE(something_to_report(r)) << "a producing turn with nothing to report opened with the question";
    quiet_turn = window->start_reports.empty() && window->end_prompts > 0;
  }
  ASSERT_TRUE(quiet_turn) << "no turn with nothing to report came";

  // The player's S key on the capital, shown in the information window.
  capital = c->find_unit(capital_id);
  ASSERT_NE(capital, nullptr);
  c->set_current_unit(capital);
  c->show_unit_info(capital, 80);
  ASSERT_TRUE(wait_for_my_turn(c->m_turn, 5000));
  ASSERT_EQ(c->shown_unit(), capital);
  plat::simulate_key(g_main_window, 'S');
  ASSERT_TRUE(pump_until([&] { const GameUnit* u = c->find_unit(capital_id); return u && current_kind(*u) == ORDER_SENTRY; },
                         5000))
      << "the capital did not take Sentry";
  EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot("turn_questions_capital_on_sentry.png")));

  sentry_the_others();
  window->start_reports.clear();
  window->end_prompts = 0;
  ASSERT_NO_FATAL_FAILURE(next_turn());
  ASSERT_TRUE(pump_until([&] { return window->end_prompts > 0; }, 10000));
  ASSERT_EQ(window->start_reports.size(), 1u) << "a turn in which nothing is made opened without the question";
  EXPECT_FALSE(something_to_report(window->start_reports.front())) << "the question listed a report: not \"No Reports\"";
  capital = c->find_unit(capital_id);
  ASSERT_NE(capital, nullptr);
  EXPECT_EQ(current_kind(*capital), ORDER_SENTRY);
  c->set_panels(std::make_unique<InfoPanels>());
}

// A unit leaves the capital by the arrow keys until a square beside it costs
// more than the points it has left; the key toward that square is refused
// with "Cannot Move There", and the unit stays.
TEST_F(TurnQuestions, AMoveRefusedForWantOfMovementPointsSaysSo) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  ASSERT_NO_FATAL_FAILURE(start_with_window(window, capital));
  GamePlayClient* c = client();
  ASSERT_FALSE(capital->m_cargo.empty());
  const int32_t id = capital->m_cargo.front();
  // The arrow-key commands by direction: N, NE, E, SE, S, SW, W, NW.
  const int kKeys[8] = {2403, 2404, 2407, 2410, 2409, 2408, 2405, 2402};
  auto cost_of = [&](const GameUnit& u, MapLoc square) {
    const TerrainCategory* category = c->m_terr_db ? c->m_terr_db->category_of_terrain(c->terrain_at(square)) : nullptr;
    return category && u.m_type_rec ? u.m_type_rec->move_cost(*category) : INT_MAX;
  };
  int refused_direction = -1;
  MapLoc stood;
  for (int step = 0; step < 6 && refused_direction < 0; ++step) {
    GameUnit* u = c->find_unit(id);
    ASSERT_NE(u, nullptr);
    if (u->m_moves <= 0) break;
    int walk = -1;
    for (int d = 0; d < 8; ++d) {
      MapLoc next = u->m_loc;
      if (!c->valid_loc(next, XDir(d), YDir(d)) || c->top_unit_at(next)) continue;
      const int32_t cost = cost_of(*u, next);
      if (cost == INT_MAX) continue;
      if (u->m_host_id == NO_UNIT_ID && cost > u->m_moves) {
        refused_direction = d;
        stood = u->m_loc;
        break;
      }
      if (walk < 0 && cost < u->m_moves) walk = d;
    }
    if (refused_direction >= 0 || walk < 0) break;
    c->set_current_unit(u);
    c->unit_key_command(kKeys[walk]);
    ASSERT_TRUE(pump_until([&] { return !c->busy(); }, 5000));
  }
  ASSERT_GE(refused_direction, 0) << "the unit found no square it could not pay for";
  GameUnit* u = c->find_unit(id);
  ASSERT_NE(u, nullptr);
  c->set_current_unit(u);
  g_status_history.clear();
  c->unit_key_command(kKeys[refused_direction]);
  // A text logged before it may hold the line for its pause; then it comes.
  pump_until([&] { return std::find(g_status_history.begin(), g_status_history.end(), "Cannot Move There") !=
                          g_status_history.end(); },
             10000);
  u = c->find_unit(id);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->m_loc, stood);
  ASSERT_FALSE(g_status_history.empty());
  // It stays on the line: what processing shows of the unit waits behind it.
  EXPECT_EQ(g_status_history.back(), "Cannot Move There");
  EXPECT_NE(std::find(g_status_history.begin(), g_status_history.end(), "Cannot Move There"), g_status_history.end())
      << "the refused move said nothing; the status line said: " << status_said();
  c->set_panels(std::make_unique<InfoPanels>());
}

// A fighter flown out of the capital and left in the air, passed over each
// turn: when its fuel is gone, the turn that ends from its prompt first names
// it in the crash check; Ditch ends the turn, and its loss is told.
TEST_F(TurnQuestions, AFlyerOutOfFuelIsNamedBeforeATurnEndedFromItsPromptCrashesIt) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  const int32_t fighter = start_with_fighter(window, capital);
  ASSERT_GE(fighter, 0);
  GamePlayClient* c = client();
  const std::string name = "Kestrel";

  bool named = false, gone = false;
  for (int t = 0; t < 8 && !gone; ++t) {
    ASSERT_TRUE(wait_for_my_turn(c->m_turn, 10000));
    const int32_t turn = c->m_turn;
    GameUnit* f = c->find_unit(fighter);
    if (!f) {
      gone = true;
      break;
    }
    fly_out(fighter);
    // Every unit offered is passed over (Ignore Unit), the fighter too, so
    // that the turn ends from its prompt, answered Yes.
    window->end_turn_answer = true;
    const std::size_t checks = window->crash_checks.size();
    for (int k = 0; k < 12 && c->my_turn() && c->m_turn == turn; ++k) {
      if (GameUnit* u = c->current_unit()) {
        c->set_current_unit(u);
        plat::post_message(g_main_window, plat::WM_COMMAND, 2026, 0);
      } else {
        c->request_unit_processing();
      }
      pump_until([&] { return !c->my_turn() || c->m_turn != turn || !c->busy(); }, 3000);
      plat::pump_pending();
    }
    window->end_turn_answer = false;
    for (std::size_t i = checks; i < window->crash_checks.size(); ++i)
      for (const std::string& line : window->crash_checks[i])
        if (line.find(name) != std::string::npos) named = true;
    ASSERT_TRUE(wait_for_my_turn(turn + 1, 90000)) << "the turn did not end from its prompt";
    gone = c->find_unit(fighter) == nullptr;
  }
  ASSERT_TRUE(gone) << "the fighter never ran out of fuel";
  EXPECT_TRUE(named) << "the fighter crashed without the crash check naming it";
  // A text shown before it may hold the line for its pause; then it comes.
  auto told = [&] {
    return std::any_of(g_status_history.begin(), g_status_history.end(),
                       [&](const std::string& t) { return t == name + " crashed..."; });
  };
  pump_until(told, 10000);
  EXPECT_TRUE(told()) << "the fighter's loss was not told; the status line said: " << status_said();
  c->set_panels(std::make_unique<InfoPanels>());
}

// A fighter in the air on its last fuel is sent far away by a queued order;
// standing orders stop it at the range stop. Continue With Turn asks
// "Beware..."; No keeps it where it is: its order is cleared, and later
// processing does not take it on.
TEST_F(TurnQuestions, ContinueAfterARangeStopAnsweredNoKeepsTheUnitWhereItIs) {
  GameWindowPanels* window = nullptr;
  GameUnit* capital = nullptr;
  const int32_t fighter = start_with_fighter(window, capital);
  ASSERT_GE(fighter, 0);
  GamePlayClient* c = client();
  for (int t = 0; t < 3 && c->find_unit(fighter)->m_host_id != NO_UNIT_ID; ++t) {
    fly_out(fighter);
    if (c->find_unit(fighter)->m_host_id != NO_UNIT_ID) ASSERT_NO_FATAL_FAILURE(next_turn());
  }
  ASSERT_EQ(c->find_unit(fighter)->m_host_id, NO_UNIT_ID) << "the fighter did not leave the city";
  // The next turn: its fuel is one turn less.
  ASSERT_NO_FATAL_FAILURE(next_turn());
  GameUnit* f = c->find_unit(fighter);
  ASSERT_NE(f, nullptr);
  // The farthest square of the map, beyond the fighter's way home.
  MapViewInfo info;
  c->describe_map(info);
  MapLoc far;
  int best = -1;
  for (int x = 0; x < info.width; ++x)
    for (int y = 0; y < info.height; ++y) {
      const int d = c->distance(f->m_loc, MapLoc(x, y));
      if (d > best && !c->top_unit_at(MapLoc(x, y))) {
        best = d;
        far = MapLoc(x, y);
      }
    }
  const UnitType* t = f->m_type_rec;
  ASSERT_TRUE(c->out_of_range_after_move(*f, f->m_fuel * t->speed + f->m_moves, far))
      << "the far side of the map is within the fighter's reach";
  OrderList orders;
  orders.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{far}, 0));
  OrdersCommand go(c->player(), fighter, orders, 0, false);
  ASSERT_EQ(c->send_command(go, false), 0);
  std::vector<std::string> asked;
  plat::MessageBoxHook old = plat::set_message_box_hook(
      [&asked](void*, const std::string&, const std::string& caption, unsigned) {
        asked.push_back(caption);
        return plat::IDNO;
      });
  c->set_current_unit(c->find_unit(fighter));
  c->request_unit_processing();
  ASSERT_TRUE(pump_until([&] { return !c->busy() && !c->turn_locked(); }, 5000));
  plat::pump_pending();
  f = c->find_unit(fighter);
  ASSERT_NE(f, nullptr) << "the fighter crashed before the range stop";
  const MapLoc stopped = f->m_loc;
  // Continue With Turn from the menu.
  plat::trigger_menu_item(c->menu(), 2027);
  plat::pump_pending();
  pump_until([&] { return !c->busy(); }, 5000);
  // Whatever asks for processing later leaves it there.
  c->request_unit_processing();
  pump_until([&] { return !c->busy(); }, 5000);
  plat::pump_pending();
  plat::set_message_box_hook(old);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "Beware..."), asked.end()) << "Continue did not warn";
  f = c->find_unit(fighter);
  ASSERT_NE(f, nullptr) << "the fighter went on and crashed";
  EXPECT_EQ(f->m_loc, stopped) << "No did not keep the fighter where it stopped";
  EXPECT_TRUE(f->m_orders.empty());
  c->set_panels(std::make_unique<InfoPanels>());
}

}  // namespace
