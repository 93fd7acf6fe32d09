/*
 * Loads whole states into the model, applies events to them and checks that the figures it carries
 * along step by step still agree with what the state implies. A load comes first and replaces what
 * was there; updates, orders, removals and reports then change records, indexes, statistics, drain
 * and treaties. The scripted tests pin single rules with known numbers. The random ones compare
 * totals kept by the test, or worked out afresh, with the model's running ones.
 */
#include <gtest/gtest.h>

#include <random>

#include "Source/combat_event.h"
#include "Source/game_play_interface.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "tests/Source/model_fixture.h"

using namespace modeltest;

namespace {

// Builds an update for player 0 with one flag marked. The caller fills in the member that belongs
// to the flag; the others keep their defaults and, being unmarked, must not be applied.
std::unique_ptr<UnitUpdateEvent> update(int id, int flag) {
  auto e = std::make_unique<UnitUpdateEvent>(0, id);
  e->mark(flag);
  return e;
}

// Adds nothing to the fixture, so each test here has to load the state it needs.
class ModelEvents : public ModelTest {};

}  // namespace

// A state with cities, a loaded transport and sightings, then a scripted stream.
TEST_F(ModelEvents, ScriptedStream) {
  // Starts from 0 so that the 1 expected after the load can come only from the load, which is
  // given m_def_prod_drain as true.
  drain_switch = 0;
  auto s = state(10, 8, {MapLoc(9, 7), MapLoc(9, 6)});
  // Water covers x 4 to 7 and y 3 to 5, so the transport's start (5, 3) and its later square (6,
  // 4) are both water.
  for (int x = 4; x < 8; ++x)
    for (int y = 3; y < 6; ++y) s->m_terrain[x][y] = T_WATER;
  s->m_units.push_back(with_order(own(10, "CI", MapLoc(2, 2)), producing("IN")));
  s->m_units.push_back(own(11, "IN", MapLoc(3, 2)));
  s->m_units.push_back(own(12, "TR", MapLoc(5, 3), LEVEL_GROUND, 0, NO_UNIT_ID, {13, 14}));
  s->m_units.push_back(own(13, "IN", MapLoc(5, 3), LEVEL_GROUND, 0, 12));
  s->m_units.push_back(own(14, "AR", MapLoc(5, 3), LEVEL_GROUND, 0, 12));
  s->m_sightings.push_back(seen(100, "AR", MapLoc(6, 1), 1));
  s->m_sightings.push_back(seen(101, "CI", MapLoc(7, 6), 2));
  s->m_road_squares = {MapLoc(2, 2), MapLoc(3, 2)};
  s->m_resource_squares = {MapLoc(1, 1)};
  // Values belong to squares by position, so 25 is the resource at (1, 1).
  s->m_resource_values = {25};
  s->m_mine_squares = {MapLoc(8, 1)};
  s->m_koth_on = true;
  s->m_koth_region = {MapLoc(4, 4)};
  s->m_scores = {{0, 5}, {1, 7}, {2, 1}};
  s->m_rules.m_def_prod_drain = true;
  load_consistent(*s);

  EXPECT_EQ(drain_switch, 1);
  EXPECT_EQ(model_->m_player_position, 0);
  EXPECT_EQ(model_->m_perspective, 0);
  // The two squares handed to state() are the unknown ones; the report explores (9, 7) later and
  // leaves 1.
  EXPECT_EQ(model_->m_unexplored, 2);
  EXPECT_EQ(model_->m_units.size(), 5u);
  EXPECT_EQ(model_->m_sightings.size(), 2u);
  EXPECT_EQ(model_->m_stats->producing_count(BasicId("IN")), 1);
  EXPECT_EQ(model_->m_stats->held_count(BasicId("IN")), 2);
  // A city that is merely sighted is noted too, under its square and with its owner, 2.
  EXPECT_EQ(model_->m_stats->m_city_owners[MapLoc(7, 6).key()], 2);
  EXPECT_TRUE(model_->has_road(MapLoc(3, 2)));
  EXPECT_EQ(*model_->resource_at(MapLoc(1, 1)), 25);
  EXPECT_EQ(running(), recompute());

  // A new unit out of the city.
  model_->add_unit(own(20, "IN", MapLoc(2, 2)));
  // The transport sails on with its cargo.
  auto move = update(12, UPDATE_LOC);
  move->m_loc = MapLoc(6, 4);
  model_->update_unit(*move);
  // A fighter comes into sight and leaves it again; an armour dies.
  model_->add_sighting(seen(102, "FI", MapLoc(1, 5), 1, LEVEL_OVERFLIGHT));
  model_->remove_sighting(102, 13, 0);
  // The record comes back to the caller, so it can still be read after the model has dropped it.
  // The last argument is the player who gets the credit: lost_to_count(1, IN) is 1 further down.
  std::unique_ptr<GameUnit> dead = model_->remove_unit(11, DEATH_DEFENDER_KILLED, 1);
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(dead->m_unit_id, 11);
  // Hits change; the city is told to stand by.
  auto hits = update(13, UPDATE_HITS);
  hits->m_hits = 4;
  model_->update_unit(*hits);
  UnitOrder sentry(ORDER_SENTRY);
  // 555 names no unit and has to be passed over without stopping the rest. Unit 10 swaps producing
  // for sentry, which is why the producing count for IN is 0 at the end.
  model_->update_unit_orders(UnitOrdersEvent(0, {10, 555}, &sentry));
  // A stack treaty with player 1.
  model_->add_treaty(TreatyEvent(EVENT_TREATY_ENTERED, 0, 1, TREATY_STACK, 0));
  // The next turn: a new unit produced, a square explored, a sighting lost that
  // was never seen, an update and an alert.
  TurnReportEvent report(0, 4);
  // The 10 names the unit that made the new one. Produced and built units go to separate lists, so
  // 21 ends up as {10, 21} in the first and 22 as {10, 22} in the second.
  report.m_new_units.push(std::make_unique<NewUnitEvent>(0, own(21, "IN", MapLoc(2, 2)),
                                                         NEW_UNIT_PRODUCED, 10, 0));
  report.m_new_units.push(std::make_unique<NewUnitEvent>(0, own(22, "TR", MapLoc(4, 3)),
                                                         NEW_UNIT_BUILT, 10, 0));
  auto explored = std::make_unique<LocationUpdateEvent>(0);
  explored->add_square(MapLoc(9, 7), T_FOREST, true, 0, true, true, false);
  report.m_updates.push(std::move(explored));
  report.m_updates.push(std::make_unique<SightingLostEvent>(0, 777));
  report.m_updates.push(std::make_unique<SightingLostEvent>(0, 100));
  auto fuel = update(14, UPDATE_FUEL);
  fuel->m_fuel = 9;
  report.m_updates.push(std::move(fuel));
  // The list replaces last turn's alerts: 13 is set, 14 is reset because it is absent, and 888,
  // which names no unit, is ignored.
  report.m_alerted_ids = {13, 888};
  model_->find_unit(14)->m_alerted = true;  // last turn's alert is reset
  report.m_cost = 40;
  // The pair means player 2 with a share of 6; it comes back below as one link and as the ally
  // share.
  report.m_supply_links = {{2, 6}};
  UnitPairList produced, constructed;
  // The report is taken apart as it is applied. Both of its queues are empty afterwards, so it
  // cannot be applied a second time.
  model_->turn_report(report, produced, constructed);

  // Units and squares.
  EXPECT_EQ(model_->m_units.size(), 7u);
  EXPECT_EQ(model_->find_unit(11), nullptr);
  for (int id : {12, 13, 14}) {
    EXPECT_EQ(model_->find_unit(id)->m_loc, MapLoc(6, 4)) << id;
    EXPECT_TRUE(filed_under(model_->find_unit(id), MapLoc(6, 4)));
  }
  EXPECT_FALSE(occupied(MapLoc(5, 3)));
  EXPECT_FALSE(occupied(MapLoc(3, 2)));
  EXPECT_FALSE(occupied(MapLoc(1, 5)));
  // Three units stand on this square; the lookup answers with the carrier, not with its cargo.
  EXPECT_EQ(model_->find_unit_at(MapLoc(6, 4), LEVEL_GROUND)->m_unit_id, 12);
  EXPECT_EQ(model_->find_unit(13)->m_hits, 4);
  EXPECT_EQ(model_->find_unit(14)->m_fuel, 9);
  EXPECT_TRUE(model_->find_unit(13)->m_alerted);
  EXPECT_FALSE(model_->find_unit(14)->m_alerted);
  // 100 and 101 were loaded, 102 came and went, 777 was never known and 100 is lost, which leaves
  // 101.
  EXPECT_EQ(model_->m_sightings.size(), 1u);  // 100 went out of sight
  EXPECT_EQ(model_->m_unexplored, 1);
  EXPECT_TRUE(model_->has_road(MapLoc(9, 7)));
  EXPECT_TRUE(model_->has_mine(MapLoc(9, 7)));
  // Orders, statistics and drain.
  EXPECT_EQ(model_->find_unit(10)->m_orders[0]->m_kind, ORDER_SENTRY);
  EXPECT_EQ(model_->m_stats->producing_count(BasicId("IN")), 0);
  EXPECT_EQ(model_->m_stats->lost_to_count(1, BasicId("IN")), 1);
  EXPECT_EQ(model_->m_stats->held_count(BasicId("IN")), 3);  // 11 and 13, then 20 and 21, less 11
  EXPECT_EQ(produced, (UnitPairList{{10, 21}}));
  EXPECT_EQ(constructed, (UnitPairList{{10, 22}}));
  EXPECT_EQ(model_->m_drain.m_start_cost, 40);
  ASSERT_EQ(model_->m_drain.m_links.size(), 1u);
  EXPECT_EQ(model_->m_drain.m_links[0]->m_player_b, 2);
  EXPECT_EQ(model_->m_drain.m_links[0]->m_share_a, 6);
  EXPECT_EQ(model_->m_drain.m_ally_share, 6);
  // Turn and treaties.
  EXPECT_EQ(model_->m_turn, 4);
  EXPECT_EQ(model_->m_active_player, 0);
  EXPECT_TRUE(model_->allied(0, 1));
  EXPECT_TRUE(report.m_new_units.empty());
  EXPECT_TRUE(report.m_updates.empty());
}

// Each round applies 200 random changes to a small map and then checks three things: each record
// is filed once in the right index, the occupied bits match the filed records, and the running
// drain equals a fresh sum.
TEST_F(ModelEvents, RandomSequencesKeepTheIndexesFlagsAndDrainInStep) {
  // The fixed seed gives the same sequence on each run of a build, so a failing round can be
  // repeated.
  std::mt19937 rng(77);
  const char* types[] = {"IN", "AR", "TR", "CI", "FI", "SU", "SA", "MI"};
  for (int round = 0; round < 30; ++round) {
    auto s = state(9, 7);
    // Ids count up and are not used again within a round, so a new record never replaces another
    // here.
    int next_id = 1;
    for (int i = 0; i < 6; ++i) {
      auto u = own(next_id++, types[rng() % 8], MapLoc(rng() % 9, rng() % 7));
      if (u->m_type == BasicId("CI")) u = with_order(std::move(u), producing("AR"));
      s->m_units.push_back(std::move(u));
    }
    load_consistent(*s);
    ASSERT_EQ(running(), recompute());

    for (int step = 0; step < 200; ++step) {
      std::vector<int> ids;
      for (const auto& [id, u] : model_->m_units) ids.push_back(id);
      std::vector<int> sightings;
      for (const auto& [id, u] : model_->m_sightings) sightings.push_back(id);
      // Without units pick is -1, and several cases below still send their update for it; the
      // model has to ignore an id it does not know.
      const int pick = ids.empty() ? -1 : ids[rng() % ids.size()];
      const MapLoc loc(rng() % 9, rng() % 7);
      switch (rng() % 11) {
        case 0: model_->add_unit(own(next_id++, types[rng() % 8], loc, rng() % 5)); break;
        case 1: model_->add_sighting(seen(next_id++, types[rng() % 8], loc, 1 + rng() % 2, rng() % 5)); break;
        case 2:
          if (pick >= 0) model_->remove_unit(pick, static_cast<int>(rng() % 14), 1);
          break;
        case 3:
          if (!sightings.empty()) model_->remove_sighting(sightings[rng() % sightings.size()], 2, 0);
          break;
        case 4: {
          // Two times in three this moves an own unit, otherwise the first sighting if there is
          // one. Both kinds of record go through the same update call.
          auto e = update(rng() % 3 ? pick : sightings.empty() ? pick : sightings[0], UPDATE_LOC);
          e->m_loc = loc;
          model_->update_unit(*e);
          break;
        }
        case 5: {
          auto e = update(pick, UPDATE_LEVEL);
          e->m_level = static_cast<int>(rng() % 5);
          model_->update_unit(*e);
          break;
        }
        case 6: {  // load: a random carrier takes a random unit (cycles included)
          // With at least two units pick is a real id, so the find_unit call below cannot return
          // null.
          if (ids.size() < 2) break;
          // This may draw the same id as pick, so a unit can end up as its own host and cargo.
          const int cargo = ids[rng() % ids.size()];
          auto host = update(cargo, UPDATE_HOST);
          host->m_host_id = pick;
          model_->update_unit(*host);
          auto list = update(pick, UPDATE_CARGO);
          list->m_cargo = model_->find_unit(pick)->m_cargo;
          list->m_cargo.push_back(cargo);
          if (rng() % 4 == 0) list->m_cargo.push_back(99999);  // an id not known
          model_->update_unit(*list);
          break;
        }
        case 7: {
          auto e = update(pick, UPDATE_ORDERS);
          const int kinds[] = {ORDER_SENTRY, ORDER_REST, ORDER_EXPLOIT, ORDER_MOVE_TO, ORDER_ALERT};
          const int kind = kinds[rng() % 5];
          if (rng() % 3 == 0)
            e->m_orders.push_back(producing(rng() % 2 ? "IN" : "AR"));
          else
            e->m_orders.push_back(make_order_of_kind(kind));
          // With -1 the queue holds an order but none is current; such a unit counts as idle, just
          // like one with an empty queue.
          e->m_cur_order = rng() % 4 == 0 ? -1 : 0;
          model_->update_unit(*e);
          break;
        }
        case 8: {
          std::unique_ptr<UnitOrder> o;
          // A draw of 0 leaves the order null, which tells the units to empty their queues.
          const int r = static_cast<int>(rng() % 4);
          if (r == 1) o = std::make_unique<UnitOrder>(ORDER_SENTRY);
          if (r == 2) o = producing("IN");
          if (r == 3) o = std::make_unique<UnitOrder>(ORDER_EXPLOIT);
          std::vector<int32_t> list;
          if (pick >= 0) list.push_back(pick);
          list.push_back(424242);
          // The event makes its own copy of the order, so o can be freed at the end of the case.
          model_->update_unit_orders(UnitOrdersEvent(0, list, o.get()));
          break;
        }
        case 9: {
          auto e = update(pick, UPDATE_TYPE);
          e->m_type = BasicId(types[rng() % 8]);
          model_->update_unit(*e);
          break;
        }
        case 10: model_->update_square_presence(loc); break;
      }
    }

    // Every record is filed once, under its own square, in its level's index.
    std::size_t entries = 0;
    for (const LocationIndex* index :
         {&model_->m_surface_index, &model_->m_orbit_index, &model_->m_sub_index})
      entries += index->size();
    // Together with the check of one entry for each record, an equal total rules out entries left
    // behind by records that are gone.
    EXPECT_EQ(entries, model_->m_units.size() + model_->m_sightings.size());
    for (const auto* map : {&model_->m_units, &model_->m_sightings})
      for (const auto& [id, u] : *map) {
        EXPECT_EQ(index_entries(u.get()), 1) << id;
        EXPECT_TRUE(filed_under(u.get(), u->m_loc)) << id;
      }
    // The occupied bit is set exactly where records are filed (all sightings
    // here are of other players' units).
    for (int x = 0; x < 9; ++x)
      for (int y = 0; y < 7; ++y) {
        const MapLoc sq(x, y);
        const bool filed = model_->m_surface_index.count(sq.key()) ||
                           model_->m_orbit_index.count(sq.key()) ||
                           model_->m_sub_index.count(sq.key());
        // The bit is compared in both directions, so a bit left set on an empty square fails just
        // as a missing one does.
        EXPECT_EQ(occupied(sq), filed) << x << "," << y;
      }
    EXPECT_EQ(running(), recompute()) << "round " << round;
  }
}

// Units of several owners, owner changes and games without drain tracking: the
// drain counts a unit when it arrives as this player's (tracking on) and takes it
// off when it leaves as this player's, whatever happened in between.
TEST_F(ModelEvents, RandomOwnersAndTrackingKeepTheDrainInStep) {
  std::mt19937 rng(91);
  const char* types[] = {"IN", "AR", "CI", "MI"};
  // Works out apart from the model what one unit adds to the drain: the supply cost for a known
  // type, and for a producer its producing value plus, while no order is current, its idle value.
  // No unit gets an order in this test, so the exploit total stays 0.
  auto contribution = [&](const GameUnit& u) {
    Totals t;
    const UnitType* type = unit_db_.find_type(u.m_type);
    if (!type) return t;
    const bool idle = u.m_orders.empty() || u.m_cur_order < 0;
    t.cost = type->supply_cost;
    if (type->is_producer) {
      t.prod = type->producing_value;
      if (idle) t.idle = type->idle_value;
    }
    return t;
  };
  auto add = [](Totals& a, const Totals& b, int sign) {
    a.cost += sign * b.cost;
    a.prod += sign * b.prod;
    a.idle += sign * b.idle;
    a.exploit += sign * b.exploit;
  };
  for (int round = 0; round < 20; ++round) {
    // Rounds 2, 5, 8 and so on run without tracking; there the totals must stay as they were after
    // the load.
    const bool track = round % 3 != 2;
    auto s = state(6, 5);
    s->m_track_drain = track;
    int next_id = 1;
    for (int i = 0; i < 5; ++i)
      s->m_units.push_back(own(next_id++, types[rng() % 4], MapLoc(rng() % 6, rng() % 5),
                               LEVEL_GROUND, static_cast<int>(rng() % 3)));
    load_consistent(*s);
    // The totals after the load are taken as given, so what is tested from here on is the change
    // made by each step.
    Totals expect = running();
    auto counted = [&](const GameUnit& u) { return track && u.m_owner == model_->m_player_position; };

    for (int step = 0; step < 100; ++step) {
      std::vector<int> ids;
      for (const auto& [id, u] : model_->m_units) ids.push_back(id);
      const int pick = ids.empty() ? -1 : ids[rng() % ids.size()];
      switch (rng() % 4) {
        case 0: {
          auto u = own(next_id++, types[rng() % 4], MapLoc(rng() % 6, rng() % 5), LEVEL_GROUND,
                       static_cast<int>(rng() % 3));
          // This has to come before add_unit, which takes the record over and leaves u empty.
          if (counted(*u)) add(expect, contribution(*u), 1);
          model_->add_unit(std::move(u));
          break;
        }
        case 1:
          if (pick < 0) break;
          // The unit must be read while it still exists; the removal on the next line ends its
          // record in the model.
          if (counted(*model_->find_unit(pick))) add(expect, contribution(*model_->find_unit(pick)), -1);
          model_->remove_unit(pick, DEATH_DISBANDED, 1);
          break;
        case 2: {
          if (pick < 0) break;
          auto e = update(pick, UPDATE_OWNER);
          e->m_owner = static_cast<int>(rng() % 3);
          // The expected totals stay put, because an owner change does not move the drain. A unit
          // that arrived as player 1's and became this player's is taken off at its removal
          // without having been added, so the totals can part from a sum over the units. That is
          // why this test keeps its own tally.
          model_->update_unit(*e);
          break;
        }
        case 3: {
          if (pick < 0) break;
          GameUnit& u = *model_->find_unit(pick);
          // A type change is booked as the old type leaving and the new one arriving, so the old
          // share is read before the update and the new one after it. The reference u is used on
          // both sides and relies on the record being changed in place.
          if (counted(u)) add(expect, contribution(u), -1);
          auto e = update(pick, UPDATE_TYPE);
          e->m_type = BasicId(types[rng() % 4]);
          model_->update_unit(*e);
          if (counted(u)) add(expect, contribution(u), 1);
          break;
        }
      }
      // Stopping at the first difference names the step that caused it; later steps would only
      // carry the error on.
      ASSERT_EQ(running(), expect) << "round " << round << " step " << step;
    }
  }
}

TEST_F(ModelEvents, SecondGameStateStartsAfresh) {
  auto first = state();
  first->m_units.push_back(own(1, "IN", MapLoc(1, 1)));
  first->m_sightings.push_back(seen(2, "AR", MapLoc(2, 2)));
  first->m_ctf_on = true;
  first->m_ctf_spawns = {MapLoc(0, 0), MapLoc(1, 0)};
  first->m_koth_region = {MapLoc(5, 5)};
  first->m_order_points.push_back(OrderPoint(1, 0, MapLoc(3, 3), "a"));
  first->m_weather = {{MapLoc(1, 1), 2, WEATHER_RAIN, WEATHER_FOG}};
  first->m_stats.count_gained(BasicId("FI"));
  model_->load_game_state(*first);

  auto second = state(5, 4);
  second->m_units.push_back(own(7, "AR", MapLoc(3, 3)));
  second->m_ctf_spawns = {MapLoc(2, 2)};
  model_->load_game_state(*second);

  // A model that never saw the first state serves as the yardstick. Anything the first load left
  // behind, such as the count for FI or the bits of old squares, shows as a difference.
  GamePlayInterface fresh;
  fresh.set_databases(&unit_db_, &terr_db_);
  fresh.load_game_state(*second);

  EXPECT_EQ(model_->m_width, 5);
  EXPECT_EQ(model_->m_units.size(), 1u);
  EXPECT_EQ(model_->find_unit(1), nullptr);
  EXPECT_TRUE(model_->m_sightings.empty());
  EXPECT_TRUE(model_->m_order_points.empty());
  EXPECT_TRUE(model_->m_weather.empty());
  EXPECT_EQ(model_->m_players.size(), 3u);
  EXPECT_EQ(*model_->m_stats, *fresh.m_stats);
  EXPECT_EQ(model_->m_ctf_spawns, fresh.m_ctf_spawns);
  EXPECT_EQ(model_->m_koth_region, fresh.m_koth_region);
  EXPECT_EQ(model_->m_surface_index.size(), 1u);
  EXPECT_EQ(model_->m_square_flags, fresh.m_square_flags);
}

TEST_F(ModelEvents, ObserverWithoutPerspective) {
  auto s = state();
  s->m_view_player = 3;  // the number of players: an observer's view
  s->m_units.push_back(own(1, "CI", MapLoc(1, 1), LEVEL_GROUND, 0));
  s->m_cost = 11;
  s->m_production = 12;
  model_->load_game_state(*s);
  EXPECT_EQ(model_->m_player_position, -1);
  EXPECT_EQ(model_->m_perspective, -1);
  // With no seat to sum up for, the drain figures are those the state brings along, 11 and 12.
  EXPECT_EQ(model_->m_drain.m_cost_rt, 11);
  EXPECT_EQ(model_->m_drain.m_start_prod, 12);
  const GameUnit& city = *model_->find_unit(1);
  // No seat: production and construction times answer without a handicap.
  EXPECT_EQ(model_->production_turns(city, BasicId("IN")),
            model_->m_drain.production_turns(BasicId("IN"), BasicId("CI"), true, 100, SPECIALTY_NONE, 100));
  EXPECT_EQ(model_->construction_turns(city, BasicId("LS")), 7);
  EXPECT_EQ(model_->cargo_size(city), 0);

  // With a perspective chosen, the observer's model takes that player's side.
  GamePlayInterface viewer;
  viewer.set_databases(&unit_db_, &terr_db_);
  // The perspective has to be set before the load, since that is when the model settles which side
  // it takes.
  viewer.m_perspective = 2;
  viewer.load_game_state(*s);
  EXPECT_EQ(viewer.m_player_position, 2);
}

// A move has to refile the record in the index for its level. Taking the surface index for granted
// would leave an entry there and another under the old square.
TEST_F(ModelEvents, OrbitalSightingMovesWithinItsIndex) {
  auto s = state();
  model_->load_game_state(*s);
  model_->add_sighting(seen(5, "SA", MapLoc(1, 1), 1, LEVEL_ORBITAL));
  EXPECT_EQ(model_->m_orbit_index.size(), 1u);
  EXPECT_TRUE(model_->m_surface_index.empty());
  auto e = update(5, UPDATE_LOC);
  e->m_loc = MapLoc(2, 1);
  model_->update_unit(*e);
  EXPECT_TRUE(model_->m_surface_index.empty());
  EXPECT_EQ(model_->m_orbit_index.count(MapLoc(2, 1).key()), 1u);
  EXPECT_FALSE(occupied(MapLoc(1, 1)));
}

TEST_F(ModelEvents, LocationUpdates) {
  auto s = state(4, 4, {MapLoc(1, 1)});
  s->m_mine_squares = {MapLoc(2, 2)};
  model_->load_game_state(*s);
  ASSERT_EQ(model_->m_unexplored, 1);

  struct Step {
    bool road;
    int32_t resource;
    bool mine_known, mine;
    bool wasteland;
    bool expect_mine;
  };
  // The steps build on one another. The first sets the mine bit, the second reports it as not
  // known and so leaves it, and the third reports it as known and absent, which clears it.
  const Step steps[] = {
      {true, 7, true, true, false, true},     // mine seen and present
      {false, 0, false, false, true, true},   // not seen: the bit stays
      {false, 0, true, false, false, false},  // seen and absent
  };
  for (const Step& st : steps) {
    LocationUpdateEvent e(0);
    e.add_square(MapLoc(1, 1), T_FOREST, st.road, st.resource, st.mine_known, st.mine, st.wasteland);
    model_->update_squares(e);
    EXPECT_EQ(model_->has_mine(MapLoc(1, 1)), st.expect_mine);
    EXPECT_EQ(model_->has_road(MapLoc(1, 1)), st.road);
    // A resource of 0 means none, so the second step has to remove the 7 that the first one set.
    EXPECT_EQ(model_->resource_at(MapLoc(1, 1)) != nullptr, st.resource != 0);
  }
  // The second step set this and the third came with false, yet the mark stays: an update can add
  // wasteland but not take it away.
  EXPECT_TRUE(model_->is_wasteland(MapLoc(1, 1)));  // never cleared
  EXPECT_EQ(model_->terrain_at(MapLoc(1, 1)), T_FOREST);
  // Only the first update made the square known.
  EXPECT_EQ(model_->m_unexplored, 0);
  // A known square stays counted once; squares off the map are passed over.
  LocationUpdateEvent again(0);
  again.add_square(MapLoc(2, 2), T_GRASS, false, 0, false, false, false);
  // The map is 4 by 4, so (9, 9) must be skipped before anything is indexed with it.
  again.add_square(MapLoc(9, 9), T_GRASS, false, 0, false, false, false);
  model_->update_squares(again);
  EXPECT_EQ(model_->m_unexplored, 0);
  // The mine came with the state, and the update's mine_known was false, so it has no say about
  // the mine.
  EXPECT_TRUE(model_->has_mine(MapLoc(2, 2)));
}

TEST_F(ModelEvents, OrdersOfProducersFollowDrainAndStatistics) {
  struct Case {
    const char* name;
    // An empty std::function tests as false, which leaves the city without orders.
    std::function<std::unique_ptr<UnitOrder>()> before;  // null: no orders
    std::function<std::unique_ptr<UnitOrder>()> after;
    int idle_change;  // in units of the city's idle value
    int in_count, ar_count;
  };
  const Case cases[] = {
      {"rest to producing", [] { return std::make_unique<UnitOrder>(ORDER_REST); },
       [] { return producing("IN"); }, -1, 1, 0},
      {"producing to producing another type", [] { return producing("IN"); },
       [] { return producing("AR"); }, 0, 0, 1},
      {"producing to the same type", [] { return producing("IN"); }, [] { return producing("IN"); }, 0,
       1, 0},
      {"producing to rest", [] { return producing("IN"); },
       [] { return std::make_unique<UnitOrder>(ORDER_REST); }, 1, 0, 0},
      {"no orders to producing", nullptr, [] { return producing("AR"); }, -1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = state();
    auto city = own(1, "CI", MapLoc(1, 1));
    if (c.before) city = with_order(std::move(city), c.before());
    s->m_units.push_back(std::move(city));
    load_consistent(*s);
    const int32_t idle0 = model_->m_drain.m_idle_rt;
    auto e = update(1, UPDATE_ORDERS);
    e->m_orders.push_back(c.after());
    // Without this the new order would not be current, and the city would go on counting as idle.
    e->m_cur_order = 0;
    model_->update_unit(*e);
    // The city's idle value is 2. Going from rest to producing changes the total by -2, going back
    // by +2, and swapping one product for another leaves it alone.
    EXPECT_EQ(model_->m_drain.m_idle_rt - idle0, 2 * c.idle_change);
    EXPECT_EQ(model_->type_count(BasicId("IN")), c.in_count);
    EXPECT_EQ(model_->type_count(BasicId("AR")), c.ar_count);
    EXPECT_EQ(running(), recompute());
  }
}

TEST_F(ModelEvents, ExploitingFollowsTheDrain) {
  auto s = state();
  s->m_units.push_back(own(1, "MI", MapLoc(1, 1)));
  load_consistent(*s);
  auto e = update(1, UPDATE_ORDERS);
  e->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_EXPLOIT));
  e->m_cur_order = 0;
  model_->update_unit(*e);
  EXPECT_EQ(model_->m_drain.m_exploit_rt, 4);
  // The orders flag is marked but no order is filled in, so the queue becomes empty and the
  // exploiting stops.
  auto stop = update(1, UPDATE_ORDERS);
  model_->update_unit(*stop);
  EXPECT_EQ(model_->m_drain.m_exploit_rt, 0);

  // An orders event starts and stops exploiting as well.
  UnitOrder exploit(ORDER_EXPLOIT);
  model_->update_unit_orders(UnitOrdersEvent(0, {1}, &exploit));
  EXPECT_EQ(model_->m_drain.m_exploit_rt, 4);
  UnitOrder sentry(ORDER_SENTRY);
  model_->update_unit_orders(UnitOrdersEvent(0, {1}, &sentry));
  EXPECT_EQ(model_->m_drain.m_exploit_rt, 0);
}

TEST_F(ModelEvents, MoveToForAProducingCity) {
  auto s = state();
  s->m_units.push_back(with_order(own(1, "CI", MapLoc(1, 1)), producing("IN")));
  load_consistent(*s);
  const int32_t idle0 = model_->m_drain.m_idle_rt;
  PathOrder move(ORDER_MOVE_TO, {MapLoc(2, 2)}, 0);
  model_->update_unit_orders(UnitOrdersEvent(0, {1}, &move));
  // The city no longer produces, so the statistics drop the IN even though the drain stays level.
  // The two are kept apart and can move differently for the same event.
  EXPECT_EQ(model_->type_count(BasicId("IN")), 0);
  EXPECT_EQ(model_->m_drain.m_idle_rt, idle0);  // stopped, then started again
  ASSERT_EQ(model_->find_unit(1)->m_orders.size(), 1u);
  EXPECT_EQ(model_->find_unit(1)->m_orders[0]->m_kind, ORDER_MOVE_TO);

  // No order: the queue is emptied and the city idles.
  model_->update_unit_orders(UnitOrdersEvent(0, {1}, nullptr));
  EXPECT_TRUE(model_->find_unit(1)->m_orders.empty());
  // The city's idle value, 2, is added because nothing is current any more.
  EXPECT_EQ(model_->m_drain.m_idle_rt, idle0 + 2);
}

TEST_F(ModelEvents, UpdatesForUnknownUnitsChangeNothing) {
  auto s = state();
  s->m_units.push_back(own(1, "IN", MapLoc(1, 1)));
  load_consistent(*s);
  auto e = update(42, UPDATE_LOC);
  e->m_loc = MapLoc(3, 3);
  model_->update_unit(*e);
  // Marking the new square before looking the unit up would leave a bit here with no record behind
  // it.
  EXPECT_FALSE(occupied(MapLoc(3, 3)));
  EXPECT_EQ(model_->remove_unit(42, 0, 0), nullptr);
  EXPECT_EQ(model_->remove_sighting(42, 0, 0), nullptr);
  EXPECT_EQ(running(), recompute());
}

TEST_F(ModelEvents, RemovalReasonsAndKills) {
  struct Case {
    int reason;
    // A pointer to a member function lets each row name the counter that its reason should raise.
    // Two reasons, consumed and flag home, share one counter.
    int32_t (PlayerStats::*count)(BasicId);
  };
  const Case cases[] = {{DEATH_DISBANDED, &PlayerStats::disbanded_count},
                        {DEATH_CRASHED, &PlayerStats::crashed_count},
                        {DEATH_CONSUMED, &PlayerStats::consumed_count},
                        {DEATH_FLAG_HOME, &PlayerStats::consumed_count},
                        {DEATH_CONVERTED, &PlayerStats::converted_count}};
  for (const Case& c : cases) {
    // Each pass loads a state of its own, so the counts start afresh and an expected 1 comes from
    // this removal alone.
    auto s = state();
    s->m_units.push_back(own(1, "IN", MapLoc(1, 1)));
    model_->load_game_state(*s);
    model_->remove_unit(1, c.reason, 2);
    EXPECT_EQ((model_->m_stats.get()->*c.count)(BasicId("IN")), 1) << c.reason;
    EXPECT_EQ(model_->m_stats->held_count(BasicId("IN")), 0) << c.reason;
  }
  // Given away (10) counts as transferred; captured (5) as lost to the captor.
  for (int reason : {DEATH_GIVEN_AWAY, DEATH_CAPTURED}) {
    auto s = state();
    s->m_units.push_back(own(1, "IN", MapLoc(1, 1)));
    model_->load_game_state(*s);
    model_->remove_unit(1, reason, 2);
    PlayerStats& st = *model_->m_stats;
    // The transferred counts are indexed by the number behind the type id, hence Value().
    EXPECT_EQ(st.m_transferred[BasicId("IN").Value()], reason == DEATH_GIVEN_AWAY ? 1 : 0) << reason;
    EXPECT_EQ(st.lost_to_count(2, BasicId("IN")), reason == DEATH_CAPTURED ? 1 : 0) << reason;
    EXPECT_EQ(st.held_count(BasicId("IN")), 0) << reason;
  }
  // A reason above 12 still removes the record but counts no loss.
  auto s = state();
  s->m_units.push_back(own(1, "IN", MapLoc(1, 1)));
  s->m_sightings.push_back(seen(2, "AR", MapLoc(2, 2), 1));
  s->m_sightings.push_back(seen(3, "AR", MapLoc(2, 3), 2));
  s->m_sightings.push_back(seen(4, "AR", MapLoc(2, 4), 2));
  model_->load_game_state(*s);
  EXPECT_NE(model_->remove_unit(1, 13, 2), nullptr);
  // The record is gone and its square is free, but the held count stays at 1, because a unit that
  // has merely left the books this way is not a loss.
  EXPECT_EQ(model_->m_stats->held_count(BasicId("IN")), 1);
  EXPECT_FALSE(occupied(MapLoc(1, 1)));
  // Kills by this player count; by someone else, or out of sight, do not.
  model_->remove_sighting(2, DEATH_DEFENDER_KILLED, 0);
  model_->remove_sighting(3, DEATH_CAPTURED, 0);
  model_->remove_sighting(4, DEATH_DEFENDER_KILLED, 1);
  // Sighting 2 belonged to player 1 and was killed by seat 0, so it counts. Sighting 4 was killed
  // by player 1, which leaves the count against player 2 at 0.
  EXPECT_EQ(model_->m_stats->destroyed_count(1, BasicId("AR")), 1);
  EXPECT_EQ(model_->m_stats->captured_count(2, BasicId("AR")), 1);
  EXPECT_EQ(model_->m_stats->destroyed_count(2, BasicId("AR")), 0);
}

TEST_F(ModelEvents, CombatReports) {
  auto s = state();
  model_->load_game_state(*s);
  CombatEvent c(0);
  c.m_att_owner = 1;
  c.m_def_owner = 2;
  c.m_att_losses = {BasicId("IN")};
  c.m_def_losses = {BasicId("AR")};
  model_->combat_report(c);  // neither side is this player
  // A fight between other players must leave the statistics exactly as loaded.
  EXPECT_EQ(*model_->m_stats, s->m_stats);
  c.m_att_owner = 0;
  model_->combat_report(c);
  // As attacker the player is credited with the defender's losses, filed under their owner, 2.
  // With the sides swapped below, the attacker's losses count instead, under player 1.
  EXPECT_EQ(model_->m_stats->destroyed_count(2, BasicId("AR")), 1);
  c.m_att_owner = 1;
  c.m_def_owner = 0;
  model_->combat_report(c);
  EXPECT_EQ(model_->m_stats->destroyed_count(1, BasicId("IN")), 1);
}

TEST_F(ModelEvents, TreatiesAndAlliances) {
  auto s = state();
  model_->load_game_state(*s);
  // The player as the event's second party: {first party, player, kind}.
  model_->add_treaty(TreatyEvent(EVENT_TREATY_ENTERED, 0, 1, TREATY_STACK, 0));
  model_->add_treaty(TreatyEvent(EVENT_TREATY_ENTERED, 0, 2, TREATY_TEAMS, 2));
  ASSERT_EQ(model_->m_treaties.size(), 2u);
  // The event's last argument becomes the record's second party: 0 gives {1, 0} here, and 2 gives
  // {0, 2} in the next record.
  EXPECT_EQ(model_->m_treaties[0], (TreatyRecord{1, 0, TREATY_STACK}));
  EXPECT_EQ(model_->m_treaties[1], (TreatyRecord{0, 2, TREATY_TEAMS}));
  EXPECT_TRUE(model_->allied(1, 0));
  // Asked both ways round on purpose: the one record {1, 0} has to answer for either order of the
  // players.
  EXPECT_TRUE(model_->allied(0, 1));
  EXPECT_TRUE(model_->allied(2, 2));
  EXPECT_FALSE(model_->allied(0, 2));  // teams is not stacking
  EXPECT_TRUE(model_->has_stack_treaty(1));
  EXPECT_FALSE(model_->has_stack_treaty(2));
  EXPECT_TRUE(model_->has_team_treaty(2));
  EXPECT_TRUE(gpi_allied_callback(0, 1, model_.get()));

  model_->remove_treaty(TreatyEvent(EVENT_TREATY_BROKEN, 0, 1, TREATY_TEAMS, 1));  // no such kind
  EXPECT_EQ(model_->m_treaties.size(), 2u);
  // By the same reading this event would be {0, 1}, while the stored record is {1, 0}; removal has
  // to match the pair in either order, and the kind as well.
  model_->remove_treaty(TreatyEvent(EVENT_TREATY_BROKEN, 0, 1, TREATY_STACK, 1));
  EXPECT_FALSE(model_->allied(0, 1));
  EXPECT_EQ(model_->m_treaties.size(), 1u);
}

TEST_F(ModelEvents, TurnsPlayersScoresAndRelations) {
  auto s = state();
  model_->load_game_state(*s);
  model_->start_turn_info(TurnEvent(EVENT_TURN_BEGINS, 0, 9, 0, {{kNoLoc, -1, WEATHER_RAIN, 0}}, {3, 4}));
  EXPECT_EQ(model_->m_turn, 9);
  EXPECT_EQ(model_->m_weather_forecast, (std::vector<int32_t>{3, 4}));
  // A weather entry without a square is filed under the NOLOC key instead of being dropped.
  EXPECT_EQ(model_->m_weather.count(NOLOC), 1u);
  model_->set_active_player(TurnEvent(EVENT_OTHER_TURN, 0, 9, 2, {}, {}));
  EXPECT_EQ(model_->m_active_player, 2);
  model_->set_active_self();
  EXPECT_EQ(model_->m_active_player, 0);

  PlayerEntry p = player(3);
  // A null name must pass through the event and into the player list as null.
  p.m_name = nullptr;
  model_->add_player(PlayerInfoEvent(0, p));
  ASSERT_EQ(model_->m_players.size(), 4u);
  EXPECT_TRUE(model_->m_players[3].m_name.is_null());

  // The pairs are {player, score}. The second pair belongs to player 2, so scores are filed by the
  // player number and not by position in the list.
  model_->load_scores(ScoreEvent(0, {{0, 4}, {2, 8}}, 0));
  EXPECT_EQ(model_->m_scores[0], 4);
  EXPECT_EQ(model_->m_scores[1], 0);  // none in the event for player 1
  EXPECT_EQ(model_->m_scores[2], 8);  // past the gap, still the third player's
  model_->set_supply_bonus(ValueEvent(EVENT_SUPPLY_BONUS, 0, 12));
  EXPECT_EQ(model_->m_drain.m_supply_bonus, 12);
  model_->update_relations(RelationsEvent(EVENT_RELATIONS, 0, {{0, 2}, {1}}));
  EXPECT_EQ(model_->m_teams, (TeamLists{{0, 2}, {1}}));
}

// Load and updates count unknown squares by one rule: a square is known when its
// terrain number belongs to a category other than blank.
TEST_F(ModelEvents, UnexploredCountUsesOneRule) {
  const uint16_t kStray = 9;  // a terrain number no category owns
  auto s = state(4, 3, {MapLoc(0, 0), MapLoc(1, 0)});
  s->m_terrain[2][0] = kStray;
  model_->load_game_state(*s);
  // Two blank squares and the stray one make 3; a count of blank squares alone would give 2.
  EXPECT_EQ(model_->m_unexplored, 3);

  struct Step {
    MapLoc loc;
    uint16_t terrain;
    int expect;
  };
  // The steps run in order on one model, so each expected count follows from the one before: 3, 3,
  // 2, 1, 1, 1, 0. The count drops only when a square goes from unknown to known.
  const Step steps[] = {
      {MapLoc(0, 0), T_BLANK, 3},  // blank stays blank
      {MapLoc(2, 0), kStray, 3},   // still not known
      {MapLoc(2, 0), T_GRASS, 2},  // the stray square becomes known
      {MapLoc(1, 0), T_FOREST, 1},
      {MapLoc(1, 0), T_GRASS, 1},  // known stays known
      {MapLoc(3, 2), T_BLANK, 1},  // a known square shown blank is not counted again
      {MapLoc(0, 0), T_WATER, 0},
  };
  for (const Step& st : steps) {
    LocationUpdateEvent e(0);
    e.add_square(st.loc, st.terrain, false, 0, false, false, false);
    model_->update_squares(e);
    EXPECT_EQ(model_->m_unexplored, st.expect) << st.loc.x << "," << st.loc.y << " -> " << st.terrain;
  }
}

// A state with an empty map is still a state: the next one replaces it.
TEST_F(ModelEvents, StateAfterAnEmptyMapStartsAfresh) {
  // The map is 0 by 0 but the state still carries records, so an empty terrain cannot serve as the
  // sign that nothing has been loaded. Both records have to go with the next load.
  auto empty = state(0, 0);
  empty->m_units.push_back(own(1, "IN", MapLoc(0, 0)));
  empty->m_sightings.push_back(seen(2, "AR", MapLoc(0, 0)));
  model_->load_game_state(*empty);
  EXPECT_TRUE(model_->m_terrain.empty());

  auto next = state(5, 4);
  next->m_units.push_back(own(7, "AR", MapLoc(3, 3)));
  model_->load_game_state(*next);
  EXPECT_EQ(model_->find_unit(1), nullptr);
  EXPECT_TRUE(model_->m_sightings.empty());
  EXPECT_EQ(model_->m_units.size(), 1u);
  EXPECT_EQ(model_->m_players.size(), 3u);
  // The IN of the first state must not linger in the statistics, which start afresh as well.
  EXPECT_EQ(model_->m_stats->held_count(BasicId("IN")), 0);
  EXPECT_EQ(model_->m_surface_index.size(), 1u);
}

// Flag 21: the own unit's statistics and drain follow the new type; another
// player's unit changes neither; without drain tracking only the statistics move.
TEST_F(ModelEvents, TypeChangeFollowsStatisticsAndDrain) {
  struct Case {
    int owner;
    bool track;
    int held_in, held_ci;  // after IN becomes CI
    bool drain_moves;
  };
  // The first row is an own unit with tracking, the second another player's unit, the third an own
  // unit without tracking. The IN of the second row stays counted as held because the change is
  // not this player's.
  const Case cases[] = {{0, true, 0, 1, true}, {1, true, 1, 0, false}, {0, false, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "owner " << c.owner << " track " << c.track);
    auto s = state();
    s->m_units.push_back(own(1, "IN", MapLoc(1, 1), LEVEL_GROUND, c.owner));
    s->m_units.push_back(own(2, "AR", MapLoc(2, 1)));
    s->m_track_drain = c.track;
    load_consistent(*s);
    const Totals before = running();
    auto e = update(1, UPDATE_TYPE);
    e->m_type = BasicId("CI");
    model_->update_unit(*e);
    // The cached type record has to follow the new id, since it would otherwise still point to the
    // old type's data.
    EXPECT_EQ(model_->find_unit(1)->m_type_rec, unit_db_.find_type(BasicId("CI")));
    // held counts every unit of the state; the change moves one IN to CI when own.
    EXPECT_EQ(model_->m_stats->held_count(BasicId("IN")), c.held_in);
    EXPECT_EQ(model_->m_stats->held_count(BasicId("CI")), c.held_ci);
    const UnitType* in = unit_db_.find_type(BasicId("IN"));
    const UnitType* ci = unit_db_.find_type(BasicId("CI"));
    Totals expect = before;
    if (c.drain_moves) {
      // The old type adds nothing but its supply cost, so the cost moves by the difference, while
      // the producing and idle values of the new type are added in full.
      expect.cost += ci->supply_cost - in->supply_cost;
      expect.prod += ci->producing_value;
      expect.idle += ci->idle_value;  // no orders: idle
    }
    EXPECT_EQ(running(), expect);
  }
}
