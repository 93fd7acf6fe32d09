// Fully populated sample records (every order kind, event type and command type)
// for deep-copy, equality and round-trip tests. Header-only so that other test
// executables can include it.
#pragma once
#include <climits>
#include <memory>
#include <vector>

#include "Source/combat_event.h"
#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_event.h"
#include "Source/game_snapshot.h"
#include "Source/game_unit.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_order.h"
#include "Source/unit_update_event.h"

namespace samples {

// An order of the kind with every parameter set to something other than its
// default; null outside 0..49.
inline std::unique_ptr<UnitOrder> order(int kind) {
  // The class comes from the same function the library code uses, so a kind moved to another class
  // gets the matching sample here. The switch has no default case, which lets a compiler warn when
  // an OrderClass value is not handled.
  switch (order_class_of_kind(kind)) {
    case OrderClass::NONE: return nullptr;
    case OrderClass::PLAIN: return std::make_unique<UnitOrder>(kind);
    // Adding the kind gives each value kind its own number: kind 43 holds 83, kind 49 holds 89.
    case OrderClass::VALUE: return std::make_unique<ValueOrder>(kind, 40 + kind);
    case OrderClass::MOVE: return std::make_unique<MoveOrder>(kind, 8, true);
    case OrderClass::TARGET_UNIT: return std::make_unique<TargetUnitOrder>(kind, 900 + kind);
    case OrderClass::OFFSET_TARGET: return std::make_unique<OffsetTargetOrder>(kind, 77, -2, 3);
    case OrderClass::TARGET_PATH:
      // The 1 is the waypoint index and points at the second of the two waypoints. The equality
      // test sets it to 0, so it must not be 0 here.
      return std::make_unique<TargetPathOrder>(kind, 55, 1, std::vector<Waypoint>{{1, -1}, {-4, 2}});
    case OrderClass::CARGO: {
      // Holds one pair for a named type and one any-type pair with a negative id. The equality
      // test changes the first count to 1, so that count has to be something else.
      auto o = std::make_unique<CargoOrder>(kind, INT_MAX);
      o->add_pair(BasicId("IN").Value(), 3);
      o->add_pair(-1, INT_MAX);
      return o;
    }
    case OrderClass::PATH:
      // The y of 300 does not fit in one byte, so a round trip that cuts coordinates to 8 bits
      // would show. The equality test pops the last location, so the path must not be empty.
      return std::make_unique<PathOrder>(kind, std::vector<MapLoc>{{1, 2}, {3, 4}, {5, 300}}, 2);
    case OrderClass::PRODUCTION:
      // After the type come the start turn 12, turns left INT_MAX, remaining 4 and count 5. The
      // equality test sets the count to 0, so it must differ from 0.
      return std::make_unique<ProductionOrder>(kind, BasicId("AR"), 12, INT_MAX, 4, 5);
  }
  return nullptr;
}

// The move order carries a path and the load order carries cargo, so copying this list also
// exercises orders with containers of their own. Each call builds new orders, so no two records
// share one.
inline OrderList three_orders() {
  OrderList list;
  list.push_back(order(ORDER_SENTRY));
  list.push_back(order(ORDER_MOVE_TO));
  list.push_back(order(ORDER_LOAD));
  return list;
}

// The id can be chosen so that several units in one record stay distinct: the snapshot uses 7 and
// 44, the turn report 7 and 50.
inline std::unique_ptr<GameUnit> own_unit(int id = 7) {
  auto u = std::make_unique<GameUnit>(id, BasicId("IN"), 3, 2, 9, true, false, 4, 5, 11,
                                      std::vector<int32_t>{7, 9}, MapLoc(5, 300), false, true, 80,
                                      BasicId("AR").Value(), "Brigade", 1, 6, 4, true, true,
                                      three_orders(), 1);
  return u;
}

// Uses another GameUnit constructor than own_unit: here the id is the sixth argument, not the
// first. The default of 21 is also the id in the sighting lost and sighting death events below.
inline std::unique_ptr<GameUnit> sighting(int id = 21) {
  return std::make_unique<GameUnit>(1, BasicId("CI"), 3, 0, MapLoc(10, 4), id, 17, "", false,
                                    "Producing Armor", 90, 0xFFFF, true, false, true);
}

// The start index of 1 lies inside the list of three commands; keep it below the length if the
// list changes.
inline OrderPoint order_point() {
  OrderPoint p(4, 1, MapLoc(2, 3), "A");
  p.m_filter = {{FILTER_ANY_LEVEL, 0}, {FILTER_TYPE, BasicId("IN").Value()}};
  p.m_start_index = 1;
  p.m_commands = three_orders();
  return p;
}

inline MapNote map_note() { return MapNote(0, MapLoc(1, 2), "ab"); }

// Seat 1 gets an empty name and the other seats a filled one, so a record with seats 0 and 1
// covers both. The three handicaps differ, which makes a mix-up of two of them visible.
inline PlayerEntry player_entry(int seat) {
  PlayerEntry e;
  e.m_seat_index = seat;
  e.m_seat_type = SEAT_AI;
  e.m_name = seat == 1 ? "" : "Nadia";
  e.m_prod_handicap = 90;
  e.m_combat_handicap = 110;
  e.m_neutral_handicap = 70;
  e.m_primary_color = {1, 2, 3};
  e.m_secondary_color = {200, 100, 0};
  return e;
}

// The two sides differ on purpose in each pair of fields: one name is set and the other null, the
// defender's owner is -1, and the loss lists have one and two entries. The attacker's owner stays
// 2 whatever player is passed.
inline std::unique_ptr<CombatEvent> combat(int player = 2) {
  auto c = std::make_unique<CombatEvent>(player);
  c->m_attacker_won = true;
  c->m_att_loc = MapLoc(3, 4);
  c->m_def_loc = MapLoc(4, 4);
  c->m_att_type = BasicId("AR");
  c->m_def_type = BasicId("IN");
  c->m_att_name = "Tiger";
  c->m_def_name = nullptr;
  c->m_att_owner = 2;
  c->m_def_owner = -1;
  c->m_attack_type = 'K';
  c->m_rounds = {{0, 3}, {1, 2}, {0, 5}};
  c->m_att_losses = {BasicId("IN")};
  c->m_def_losses = {BasicId("IN"), BasicId("FI")};
  c->m_att_eff = 100;
  c->m_def_eff = 75;
  c->m_turn = 12;
  c->m_loser_id = 99;
  return c;
}

inline std::unique_ptr<UnitUpdateEvent> unit_update(int player = 2) {
  // Two fields are marked as updated, yet more are filled in below. Marks and values are set
  // separately, so filling a field here does not mark it.
  auto u = std::make_unique<UnitUpdateEvent>(player, 7);
  u->mark(UPDATE_MOVES);
  u->mark(UPDATE_ORDERS);
  u->m_type = BasicId("IN");
  u->m_owner = 2;
  u->m_hits = 3;
  u->m_name = "";
  u->m_moves = 1;
  u->m_cargo = {4, 5};
  u->m_loc = MapLoc(9, 9);
  u->m_orders = three_orders();
  // The last valid index into the three orders.
  u->m_cur_order = 2;
  u->m_prod_text = "No Production";
  return u;
}

// Width and height differ, so code that swaps the two axes cannot pass unnoticed. The player
// argument reaches the event itself and the packed reports, not the units or seats.
inline std::unique_ptr<GameSnapshot> snapshot(int player = 1) {
  auto s = std::make_unique<GameSnapshot>(player);
  s->m_turn = 5;
  s->m_width = 2;
  s->m_height = 3;
  // The grid must be allocated before a square is written. The first index is x and the second y,
  // so [1][2] is the last square of the 2 by 3 map.
  s->allocate_terrain(2, 3, 0xFFFF);
  s->m_terrain[1][2] = 'G';
  s->m_wrap_x = true;
  s->m_units.push_back(own_unit());
  s->m_sightings.push_back(sighting());
  s->m_players = {player_entry(0), player_entry(1)};
  s->m_cost = 10;
  s->m_supply_links = {{2, 5}};
  s->m_road_squares = {{0, 1}};
  s->m_resource_squares = {{1, 1}};
  // One value for the one resource square above; keep the two lists the same length.
  s->m_resource_values = {30};
  s->m_map_notes.push_back(map_note());
  s->m_order_points.push_back(order_point());
  s->m_ctf_on = true;
  s->m_ctf_spawns = {{0, 0}};
  s->m_treaties = {{0, 1, TREATY_SUPPLY}};
  s->m_pending_gifts.push_back(own_unit(44));
  s->m_teams = {{0, 2}, {1}};
  s->m_scores = {{0, 10}, {1, 20}};
  // Reports are stored in packed form, so the event is built here just to call pack on it.
  SightingEvent seen(player, *sighting());
  s->m_sighting_reports.push_back(seen.pack());
  s->m_combat_reports.push_back(combat(player)->pack());
  s->m_weather = {{MapLoc(1, 1), 2, WEATHER_RAIN, WEATHER_FOG}};
  WeatherOddsRow row;
  row.m_kind = 2;
  // The chances 60 and 40 add up to 100.
  row.m_pairs = {{2, 60}, {3, 40}};
  s->m_weather_odds.push_back(row);
  s->m_weather_forecast = {3, 4};
  s->m_excluded_types = {BasicId("NU")};
  s->m_rules.m_def_ovl_resource = 1;
  s->m_rules.m_def_prod_drain = true;
  s->m_rules.m_scenario_desc = "Islands";
  s->m_stats.count_lost_reason6(BasicId("IN"));
  s->m_stats.count_destroyed(BasicId("AR"), 3);
  s->m_summary_text = "summary";
  s->m_map_labels[MapLoc(4, 7).key()] = "Bay";
  return s;
}

// A populated event of the type, of the class the type uses; null for types
// without a class (31 and outside 0..41).
inline std::unique_ptr<GameEvent> event(int type, int player = 2) {
  // Types that share a class get the same contents. Where the constructor takes the type it is
  // passed on; the other classes are built without it.
  switch (event_class_of_type(type)) {
    case EventClass::NONE: return nullptr;
    case EventClass::PLAIN: return std::make_unique<GameEvent>(type, player);
    case EventClass::SNAPSHOT: return snapshot(player);
    case EventClass::TURN:
      return std::make_unique<TurnEvent>(type, player, 7, 1,
                                         std::vector<WeatherRecord>{{MapLoc(1, 2), 3, 4, 5}, {}},
                                         std::vector<int32_t>{1, 2});
    case EventClass::TURN_REPORT: {
      auto r = std::make_unique<TurnReportEvent>(player, 8);
      r->m_new_units.push(std::make_unique<NewUnitEvent>(player, own_unit(), NEW_UNIT_PRODUCED, 3, player));
      // The list mixes two event classes, so code that copies or reads it has to keep the class of
      // each element.
      r->m_updates.push(std::make_unique<SightingLostEvent>(player, 21));
      r->m_updates.push(unit_update(player));
      r->m_cost = 12;
      r->m_supply_links = {{1, 2}};
      r->m_pending_gifts.push_back(own_unit(50));
      r->m_proposed_treaties = {{1, 2, TREATY_TEAMS}};
      r->m_sighting_reports.push_back(SightingEvent(player, *sighting()).pack());
      r->m_combat_reports.push_back(combat(player)->pack());
      r->m_alerted_ids = {7};
      return r;
    }
    case EventClass::LOCATION_UPDATE: {
      auto e = std::make_unique<LocationUpdateEvent>(player);
      // Between them the two squares give each flag both values, and one has terrain 0xFFFF with a
      // value of 0.
      e->add_square(MapLoc(1, 2), 'G', true, 30, true, false, true);
      e->add_square(MapLoc(3, 4), 0xFFFF, false, 0, false, true, false);
      return e;
    }
    case EventClass::SIGHTING: return std::make_unique<SightingEvent>(player, *sighting());
    case EventClass::SIGHTING_LOST: return std::make_unique<SightingLostEvent>(player, 21);
    case EventClass::UNIT_UPDATE: return unit_update(player);
    case EventClass::NEW_UNIT:
      return std::make_unique<NewUnitEvent>(player, own_unit(), NEW_UNIT_CAPTURED, 4, 0);
    case EventClass::UNIT_ORDERS: {
      // The order still belongs to o and is destroyed on return, so the event must not hold on to
      // this pointer.
      auto o = order(ORDER_PRODUCING);
      return std::make_unique<UnitOrdersEvent>(player, std::vector<int32_t>{3, 4}, o.get());
    }
    case EventClass::SIGHTING_DEATH:
      return std::make_unique<SightingDeathEvent>(player, 21, DEATH_DEFENDER_KILLED, 3, "Tiger");
    case EventClass::UNIT_DEATH:
      // The name is null here, while the sighting death above carries one.
      return std::make_unique<UnitDeathEvent>(player, 7, DEATH_CRASHED, nullptr, player);
    case EventClass::COMBAT: return combat(player);
    case EventClass::DETONATION: return std::make_unique<DetonationEvent>(player, MapLoc(6, 7), true);
    case EventClass::VALUE: return std::make_unique<ValueEvent>(type, player, 5);
    case EventClass::MESSAGE: return std::make_unique<MessageEvent>(player, "(Nadia): hello");
    case EventClass::PLAYER_INFO: return std::make_unique<PlayerInfoEvent>(player, player_entry(3));
    case EventClass::PLACEMENT:
      return std::make_unique<PlacementEvent>(player, std::vector<BasicId>{BasicId("IN"), BasicId("AR")},
                                              true);
    case EventClass::ORDER_POINT: {
      // A local passed by address: it is gone when the function returns, as is the map note below.
      OrderPoint p = order_point();
      return std::make_unique<OrderPointEvent>(type, player, &p);
    }
    case EventClass::MAP_NOTE: {
      MapNote n = map_note();
      return std::make_unique<MapNoteEvent>(type, player, &n);
    }
    case EventClass::RELATIONS: return std::make_unique<RelationsEvent>(type, player, TeamLists{{0, 2}, {1}});
    case EventClass::SCORE:
      return std::make_unique<ScoreEvent>(player, std::map<int32_t, int32_t>{{0, 1}, {1, 5}, {2, 9}}, 1);
    case EventClass::TREATY: return std::make_unique<TreatyEvent>(type, player, 1, TREATY_STACK, 2);
  }
  // Reached only by a class value that has no case above.
  return nullptr;
}

// A populated command of the type; null outside 0..29.
inline std::unique_ptr<Command> command(int type, int player = 2) {
  switch (command_class_of_type(type)) {
    case CommandClass::NONE: return nullptr;
    case CommandClass::PLAIN: return std::make_unique<Command>(type, player);
    case CommandClass::ID_LIST: return std::make_unique<IdListCommand>(type, player, std::vector<int32_t>{7, 9});
    case CommandClass::PRODUCTION:
      return std::make_unique<ProductionCommand>(player, BasicId("CI"), std::vector<int32_t>{1, 2, 3},
                                                 BasicId("IN").Value(), INT_MAX);
    case CommandClass::TRANSFER: return std::make_unique<TransferCommand>(type, player, 1, -1, 3);
    case CommandClass::ORDERS:
      // The class serves more than one command type. Instead of the type it takes a flag, true for
      // CMD_SET_ORDERS_EXECUTE alone.
      return std::make_unique<OrdersCommand>(player, 7, three_orders(), 0, type == CMD_SET_ORDERS_EXECUTE);
    case CommandClass::RENAME: return std::make_unique<RenameCommand>(player, 7, "");
    case CommandClass::FLAG_PAIR: return std::make_unique<FlagPairCommand>(player, 1, 2, true);
    case CommandClass::UNIT_ID: return std::make_unique<UnitIdCommand>(player, 7);
    case CommandClass::GIFT: return std::make_unique<GiftCommand>(player, 3, 7);
    case CommandClass::MESSAGE: return std::make_unique<MessageCommand>(player, "hi", std::vector<int32_t>{0, 3});
    case CommandClass::VALUE: return std::make_unique<ValueCommand>(type, player, 4);
    case CommandClass::BUY_UNITS: {
      auto c = std::make_unique<BuyUnitsCommand>(player);
      // Two purchases of different types, so the list has an order that a copy must keep.
      c->add_purchase(BasicId("IN"), 3);
      c->add_purchase(BasicId("AR"), 2);
      return c;
    }
    case CommandClass::TYPE_AT_LOCATION:
      return std::make_unique<TypeAtLocationCommand>(player, BasicId("IN"), true, MapLoc(5, 9));
    case CommandClass::LOCATION_FLAG: return std::make_unique<LocationFlagCommand>(player, true, MapLoc(5, 9));
    case CommandClass::ORDER_POINT:
      // Unlike the order point event, the command is handed an object on the heap and receives its
      // ownership.
      return std::make_unique<OrderPointCommand>(player, std::make_unique<OrderPoint>(order_point()));
    case CommandClass::MAP_NOTE:
      return std::make_unique<MapNoteCommand>(player, std::make_unique<MapNote>(map_note()));
    case CommandClass::PAIR: return std::make_unique<PairCommand>(type, player, TREATY_SPOT, 1);
  }
  return nullptr;
}

}  // namespace samples
