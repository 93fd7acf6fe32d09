/*
 * Loads small hand-built states into model_ and compares the model's answers with worked-out
 * numbers: path callbacks, cargo sizes, path costs, fuel range, production and construction turns,
 * and the cleanup of orders. A test builds a state, fills in units and squares, passes it to
 * load_game_state and then looks units up by id, so changes to the state after the load are not
 * what the checks see. Several tests load more than one state into the same model_, and for that
 * reason they call find_unit again after each load.
 */
#include <gtest/gtest.h>

#include "Source/game_play_interface.h"
#include "Source/path_lib.h"
#include "tests/Source/model_fixture.h"

using namespace modeltest;

namespace {

class ModelQueries : public ModelTest {
 protected:
  // A row of water squares, 20 long.
  void load_sea(std::vector<std::unique_ptr<GameUnit>> units) {
    // One row makes the distance between two units simply the difference of their x values, which
    // the range tests rely on. x has to stay within 0 to 19.
    auto s = state(20, 1);
    for (int x = 0; x < 20; ++x) s->m_terrain[x][0] = T_WATER;
    // The units are moved into the state, so a caller hands over its vector with std::move and
    // builds a new one for the next load.
    for (auto& u : units) s->m_units.push_back(std::move(u));
    model_->load_game_state(*s);
  }
  // The id is fixed at 1, so tests find the fighter with find_unit(1) and give other units higher
  // ids.
  std::unique_ptr<GameUnit> fighter(MapLoc loc, int moves, int fuel) {
    auto f = own(1, "FI", loc, LEVEL_OVERFLIGHT);
    f->m_moves = moves;
    f->m_fuel = fuel;
    return f;
  }
};

}  // namespace

TEST_F(ModelQueries, CallbacksAnswerFromThePlayersView) {
  // The third argument lists the squares the player does not know; is_known answers false for (5,
  // 3) below.
  auto s = state(6, 4, {MapLoc(5, 3)});
  s->m_road_squares = {MapLoc(1, 1), MapLoc(2, 1)};
  s->m_mine_squares = {MapLoc(3, 3)};
  s->m_wasteland_squares = {MapLoc(4, 3)};
  // A carrier link is written on both sides: the carrier lists the ids of its cargo, and the cargo
  // in the next line names carrier 1.
  s->m_units.push_back(own(1, "TR", MapLoc(2, 2), LEVEL_GROUND, 0, NO_UNIT_ID, {2}));
  s->m_units.push_back(own(2, "AR", MapLoc(2, 2), LEVEL_GROUND, 0, 1));
  s->m_weather = {{MapLoc(1, 1), -1, WEATHER_RAIN, 0}, {MapLoc(2, 1), -1, WEATHER_HEAVY_STORMS, 0}};
  model_->load_game_state(*s);
  // The callbacks take the model itself as their last argument, so this pointer has to match
  // cb.context.
  void* ctx = model_.get();
  const PathCallbacks& cb = model_->m_path_callbacks;
  EXPECT_EQ(cb.context, ctx);
  EXPECT_EQ(cb.unit_db, &unit_db_);
  EXPECT_EQ(cb.max_nodes, 1000);
  EXPECT_EQ(cb.max_path_length, 256);

  EXPECT_TRUE(cb.road_link(MapLoc(1, 1), MapLoc(2, 1), ctx));
  EXPECT_FALSE(cb.road_link(MapLoc(1, 1), MapLoc(3, 1), ctx));
  EXPECT_TRUE(cb.known_mine(nullptr, 0, MapLoc(3, 3), ctx));
  EXPECT_TRUE(cb.is_wasteland(MapLoc(4, 3), ctx));
  EXPECT_FALSE(cb.is_known(0, MapLoc(5, 3), ctx));
  EXPECT_TRUE(cb.is_known(0, MapLoc(4, 3), ctx));
  // x runs from 0 to 5 on this map. A square outside it is answered as not known, and a step over
  // the edge is refused in the same way.
  EXPECT_FALSE(cb.is_known(0, MapLoc(6, 0), ctx));
  MapLoc edge(5, 0);
  EXPECT_FALSE(cb.step(edge, 1, 0, ctx));

  const UnitType* in = unit_db_.find_type(BasicId("IN"));
  // Rain adds 1 for an IN and heavy storms bar it, while the same storm adds nothing for an SU. A
  // square without a weather record adds 0.
  EXPECT_EQ(cb.weather_cost(MapLoc(1, 1), in, ctx), 1);
  EXPECT_EQ(cb.weather_cost(MapLoc(2, 1), in, ctx), IMPOSSIBLE_COST);
  EXPECT_EQ(cb.weather_cost(MapLoc(2, 1), unit_db_.find_type(BasicId("SU")), ctx), 0);
  EXPECT_EQ(cb.weather_cost(MapLoc(3, 1), in, ctx), 0);
  // The storm at (2, 1) is still recorded, so an answer of 1 instead of IMPOSSIBLE_COST shows that
  // the flag makes the NOLOC record win over the one for the square.
  model_->m_global_weather = true;
  model_->m_weather[NOLOC] = WeatherRecord{kNoLoc, -1, WEATHER_RAIN, 0};
  EXPECT_EQ(cb.weather_cost(MapLoc(2, 1), in, ctx), 1);  // the one record for the whole map

  // The outputs start at 9, a value no check expects, so each one compared below must have been
  // written by the call.
  int32_t owner = 9, level = 9, cargo = 9, id = 9;
  const UnitType* t = cb.occupant_at(LEVEL_GROUND, MapLoc(2, 2), &owner, &level, &cargo, &id, ctx);
  EXPECT_EQ(t, unit_db_.find_type(BasicId("TR")));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(owner, 0);
  EXPECT_EQ(level, LEVEL_GROUND);
  EXPECT_EQ(cargo, 2);  // the armour's portage value
  // The TR is at ground level, so nothing is found here. Owner and id are then reset to -1 and do
  // not keep the answer of the previous call.
  EXPECT_EQ(cb.occupant_at(LEVEL_OVERFLIGHT, MapLoc(2, 2), &owner, &level, &cargo, &id, ctx), nullptr);
  EXPECT_EQ(owner, -1);
  EXPECT_EQ(id, -1);
}

TEST_F(ModelQueries, CargoSize) {
  auto s = state();
  // Cargo is nested two deep: city 1 holds 2 and 3, and unit 2 holds 4. The size is summed through
  // all levels, so the AR inside the TR counts 2 for the city as well, besides 1 each for the TR
  // and the IN.
  s->m_units.push_back(own(1, "CI", MapLoc(1, 1), LEVEL_GROUND, 0, NO_UNIT_ID, {2, 3}));
  s->m_units.push_back(own(2, "TR", MapLoc(1, 1), LEVEL_GROUND, 0, 1, {4}));
  s->m_units.push_back(own(3, "IN", MapLoc(1, 1), LEVEL_GROUND, 0, 1));
  s->m_units.push_back(own(4, "AR", MapLoc(1, 1), LEVEL_GROUND, 0, 2));
  model_->load_game_state(*s);
  EXPECT_EQ(model_->cargo_size(*model_->find_unit(1)), 1 + 2 + 1);
  EXPECT_EQ(model_->cargo_size(*model_->find_unit(2)), 2);
  // Unit 4 is carried by 2, which is carried by 1, so the carrier type comes from following the
  // links to the top and not from the direct carrier.
  PathUnit p = model_->make_path_unit(*model_->find_unit(4));
  EXPECT_EQ(p.carrier_type, unit_db_.find_type(BasicId("CI")));  // the outermost carrier

  // A model that holds only sightings counts no cargo.
  auto o = state();
  auto carrier = seen(5, "TR", MapLoc(1, 1));
  carrier->m_cargo = {6};
  o->m_sightings.push_back(std::move(carrier));
  o->m_sightings.push_back(seen(6, "IN", MapLoc(1, 1)));
  model_->load_game_state(*o);
  EXPECT_EQ(model_->cargo_size(*model_->find_unit(5)), 0);
}

TEST_F(ModelQueries, PathCostFlags) {
  auto s = state(6, 3, {MapLoc(5, 0), MapLoc(5, 1), MapLoc(5, 2)});
  s->m_units.push_back(own(1, "IN", MapLoc(1, 1)));
  s->m_units.push_back(own(2, "IN", MapLoc(2, 1)));
  // The last argument is the owner, so both sighted units belong to player 1 and are hostile to
  // the player's own.
  s->m_sightings.push_back(seen(3, "IN", MapLoc(0, 1), 1));
  s->m_sightings.push_back(seen(4, "IN", MapLoc(3, 2), 1));
  model_->load_game_state(*s);
  const GameUnit& in = *model_->find_unit(1);
  std::vector<MapLoc> path;
  int32_t cost = 0;
  // Next to an own unit: sharing the first step is allowed for neighbours.
  EXPECT_TRUE(model_->path_cost(in, MapLoc(1, 1), MapLoc(2, 1), path, cost, false));
  EXPECT_EQ(cost, 1);
  // Into a hostile neighbour only when an attack may end the path.
  EXPECT_FALSE(model_->path_cost(in, MapLoc(1, 1), MapLoc(0, 1), path, cost, false));
  EXPECT_TRUE(model_->path_cost(in, MapLoc(1, 1), MapLoc(0, 1), path, cost, true));
  // Two squares away, past the own unit, onto the hostile one.
  EXPECT_FALSE(model_->path_cost(in, MapLoc(1, 1), MapLoc(3, 2), path, cost, false));
  // Emptied so that the last square checked below can only come from the next call.
  path.clear();
  EXPECT_TRUE(model_->path_cost(in, MapLoc(1, 1), MapLoc(3, 2), path, cost, true));
  EXPECT_EQ(path.back(), MapLoc(3, 2));
  // Squares not known cost 1.
  path.clear();
  // The start is taken from the argument, not from the unit, which stands at (1, 1). The path
  // takes two steps of cost 1, the second onto the unknown (5, 1).
  EXPECT_TRUE(model_->path_cost(in, MapLoc(3, 1), MapLoc(5, 1), path, cost, false));
  EXPECT_EQ(cost, 2);
}

TEST_F(ModelQueries, AtRangeLimit) {
  // A fighter with 2 turns of fuel, speed 5 and 3 moves left reaches 13 squares.
  const struct {
    // Reach is 3 + 2 * 5 = 13. At 11, one step away leaves 12 moves for a base 12 away, so there
    // is still slack. At 12, the same step leaves 12 for 13, and at 13 the base is only just
    // reached, so both are at the limit. At 14 no base is in reach and the answer is false.
    int base_distance;
    bool expected;
  } cases[] = {{11, false}, {12, true}, {13, true}, {14, false}};
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<GameUnit>> units;
    units.push_back(fighter(MapLoc(0, 0), 3, 2));
    units.push_back(own(2, "CV", MapLoc(c.base_distance, 0)));
    load_sea(std::move(units));
    EXPECT_EQ(model_->at_range_limit(*model_->find_unit(1)), c.expected) << c.base_distance;
  }
  // Only the player's own ranged units are told.
  std::vector<std::unique_ptr<GameUnit>> units;
  units.push_back(fighter(MapLoc(0, 0), 3, 2));
  // Base distance 12 gave true above, so the changed owner is what makes the answer false here.
  units.back()->m_owner = 1;
  units.push_back(own(2, "CV", MapLoc(12, 0), LEVEL_GROUND, 1));
  load_sea(std::move(units));
  EXPECT_FALSE(model_->at_range_limit(*model_->find_unit(1)));
}

TEST_F(ModelQueries, OutOfRangeAfterMove) {
  const MapLoc target(10, 0);
  auto sea = [&](bool second_base) {
    std::vector<std::unique_ptr<GameUnit>> units;
    units.push_back(fighter(MapLoc(5, 0), 5, 2));
    units.push_back(own(2, "CV", MapLoc(0, 0)));
    if (second_base) units.push_back(own(3, "CV", MapLoc(13, 0)));
    load_sea(std::move(units));
    return model_->find_unit(1);
  };
  // The target is 5 squares away, and what remains of the range must cover the way to a base. With
  // 20, 15 remain for the 10 squares home. With 12, 7 remain: too few for home, enough for the
  // base at 13, which is 3 from the target. With 7, only 2 remain for those 3.
  const struct {
    const char* name;
    bool second_base;
    int range;
    bool expected;
  } cases[] = {
      {"cannot reach the target", false, 4, true},
      {"reaches the target and flies home", false, 20, false},
      {"reaches the target, not home, and home is the nearest base", false, 12, true},
      {"reaches the target and a nearer base from there", true, 12, false},
      {"reaches the target, not even the nearer base", true, 7, true},
  };
  for (const auto& c : cases) {
    const GameUnit* f = sea(c.second_base);
    EXPECT_EQ(model_->out_of_range_after_move(*f, c.range, target), c.expected) << c.name;
  }
  // No path to the target (a known mine) but one home: the step is charged the
  // air default cost.
  const GameUnit* f = sea(false);
  // The mine is set in the loaded model, so this has to follow sea(), which loads a new state.
  // Home is 5 squares from the fighter and the charged step adds 1, so a range of 5 fails and 6 is
  // enough.
  model_->set_mine(target);
  EXPECT_TRUE(model_->out_of_range_after_move(*f, 5, target));
  EXPECT_FALSE(model_->out_of_range_after_move(*f, 6, target));

  // Types without range, and ranged units with no base at all, are never told.
  std::vector<std::unique_ptr<GameUnit>> alone;
  alone.push_back(fighter(MapLoc(5, 0), 5, 2));
  alone.push_back(own(2, "TR", MapLoc(8, 0)));
  load_sea(std::move(alone));
  // A range of 1 is far short of the target, so only the lack of a base explains the false.
  EXPECT_FALSE(model_->out_of_range_after_move(*model_->find_unit(1), 1, target));
  EXPECT_FALSE(model_->out_of_range_after_move(*model_->find_unit(2), 0, target));
}

TEST_F(ModelQueries, ProductionTurns) {
  auto s = state();
  s->m_players[0].m_prod_handicap = 90;
  auto special = own(1, "CI", MapLoc(1, 1));
  special->m_specialty = BasicId("IN");
  auto other = own(2, "CI", MapLoc(2, 1));
  other->m_specialty = BasicId("AR");
  s->m_units.push_back(std::move(special));
  s->m_units.push_back(std::move(other));
  s->m_units.push_back(own(3, "CI", MapLoc(3, 1)));
  s->m_units.push_back(with_order(own(4, "CI", MapLoc(4, 1)), producing("IN", 3)));
  s->m_units.push_back(own(5, "IN", MapLoc(5, 1)));
  model_->load_game_state(*s);
  // Asks the same table the model uses, so the checks test which specialty kind and handicap the
  // model passes on, not the turn numbers themselves. The 90 must match m_prod_handicap above.
  auto expected = [&](int kind) {
    return model_->m_drain.production_turns(BasicId("IN"), BasicId("CI"), true, 100, kind, 90);
  };
  EXPECT_EQ(model_->production_turns(*model_->find_unit(1), BasicId("IN")), expected(SPECIALTY_WANTED));
  EXPECT_EQ(model_->production_turns(*model_->find_unit(2), BasicId("IN")), expected(SPECIALTY_OTHER));
  EXPECT_EQ(model_->production_turns(*model_->find_unit(3), BasicId("IN")), expected(SPECIALTY_NONE));
  // If both kinds took equally long, the checks above could not tell them apart.
  EXPECT_NE(expected(SPECIALTY_WANTED), expected(SPECIALTY_OTHER));
  // A city already producing the type answers with the turns left in its order. For another type,
  // in the next check, it answers as if starting afresh.
  EXPECT_EQ(model_->production_turns(*model_->find_unit(4), BasicId("IN")), 3);
  EXPECT_EQ(model_->production_turns(*model_->find_unit(4), BasicId("AR")),
            model_->m_drain.production_turns(BasicId("AR"), BasicId("CI"), true, 100, SPECIALTY_NONE, 90));
  EXPECT_EQ(model_->production_turns(*model_->find_unit(5), BasicId("IN")), -1);
}

TEST_F(ModelQueries, ConstructionTurns) {
  auto s = state();
  s->m_players[0].m_prod_handicap = 50;
  s->m_units.push_back(own(1, "CI", MapLoc(1, 1)));
  auto building = own(2, "CI", MapLoc(2, 1));
  // The 2 in this order is what city 2 answers for an LS below, where the idle city 1 answers 3.
  building->m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_BUILDING, BasicId("LS"), 1, 2, 1, 1));
  building->m_cur_order = 0;
  s->m_units.push_back(std::move(building));
  s->m_units.push_back(own(3, "IN", MapLoc(3, 1)));
  model_->load_game_state(*s);
  const GameUnit& city = *model_->find_unit(1);
  EXPECT_EQ(model_->construction_turns(city, BasicId("TR")), 1);  // 1 x 50 % is 0, answered as 1
  EXPECT_EQ(model_->construction_turns(city, BasicId("LS")), 3);
  // -1 means that the unit cannot build the type, either because the type is not on offer, as
  // here, or because the builder is an IN, as below.
  EXPECT_EQ(model_->construction_turns(city, BasicId("AR")), -1);
  EXPECT_EQ(model_->construction_turns(*model_->find_unit(2), BasicId("LS")), 2);
  EXPECT_EQ(model_->construction_turns(*model_->find_unit(3), BasicId("TR")), -1);
  // No LS unit is loaded; only the order of city 2 names the type.
  EXPECT_EQ(model_->type_count_table1(BasicId("LS")), 1);
}

TEST_F(ModelQueries, FitOrderToGame) {
  auto s = state(40, 20);
  model_->load_game_state(*s);

  // Valid squares run from (0, 0) to (39, 19). The first entry is too far down and the last one
  // too far right, so just the corner square is kept.
  PathOrder move(ORDER_MOVE_TO, {MapLoc(5, 25), MapLoc(39, 19), MapLoc(40, 0)}, 2);
  model_->fit_order_to_game(move);
  EXPECT_EQ(move.m_path, (std::vector<MapLoc>{MapLoc(39, 19)}));
  EXPECT_EQ(move.m_path_index, 2);

  ProductionOrder prod(ORDER_PRODUCING, BasicId("IN"), 5, 6, 7, 8);
  model_->fit_order_to_game(prod);
  // The turn values tie the order to one game and become -1, while the remaining count is kept.
  EXPECT_EQ(prod.m_turns_left, -1);
  EXPECT_EQ(prod.m_start_turn, -1);
  EXPECT_EQ(prod.m_remaining, 7);

  TargetPathOrder patrol(ORDER_PATROL_PATH, 9, 1, {{1, 1}});
  model_->fit_order_to_game(patrol);
  EXPECT_EQ(patrol.m_target_id, -1);
  EXPECT_EQ(patrol.m_waypoint_index, -1);
  EXPECT_TRUE(patrol.m_waypoints.empty());

  CargoOrder load(ORDER_LOAD, 3);
  // Types and counts sit in two parallel deques, so dropping a type must drop its count too. ZZ is
  // not a known type and -1 is none, so 4 and 5 go with them and the order of the rest is kept.
  load.add_pair(BasicId("IN").Value(), 2);
  load.add_pair(BasicId("ZZ").Value(), 4);
  load.add_pair(-1, 5);
  load.add_pair(BasicId("AR").Value(), 6);
  model_->fit_order_to_game(load);
  EXPECT_EQ(load.m_cargo_types, (std::deque<int32_t>{BasicId("IN").Value(), BasicId("AR").Value()}));
  EXPECT_EQ(load.m_cargo_counts, (std::deque<int32_t>{2, 6}));

  // Target ids refer to units of a particular game, so they are cleared, along with the offsets
  // from the target. A plain number of turns to skip means the same in any game and stays.
  TargetUnitOrder escort(ORDER_ESCORT, 12);
  model_->fit_order_to_game(escort);
  EXPECT_EQ(escort.m_target_id, -1);
  OffsetTargetOrder keep(ORDER_MAINTAIN_POS, 12, 3, -2);
  model_->fit_order_to_game(keep);
  EXPECT_EQ(keep.m_target_id, -1);
  EXPECT_EQ(keep.m_dx, 0);
  EXPECT_EQ(keep.m_dy, 0);
  ValueOrder skip(ORDER_SKIP_TURNS, 4);
  model_->fit_order_to_game(skip);
  EXPECT_EQ(skip.m_value, 4);
}

// A ranged unit at ground level has its fuel as extra moves, not as turns of speed.
TEST_F(ModelQueries, GroundLevelRangedUnits) {
  UnitType* jp = pathtest::new_type("JP", UC_LAND_ONLY, 3);
  jp->range = 3;
  jp->move_costs = pathtest::land_costs(1, 1, 1);
  unit_db_.add_type(jp);
  // Lets a CI serve as the base that the searches below look for.
  unit_db_.find_type(BasicId("CI"))->can_carry.push_back({BasicId("JP")});
  set_default_move_costs(1, 1, 3);
  // Land covers x 0 to 7 and water the rest. The returned pointer belongs to the latest load, so u
  // is assigned again each time.
  auto load = [&](int base_x, int moves, int fuel, int unit_x = 0) {
    auto s = state(12, 1);
    for (int x = 8; x < 12; ++x) s->m_terrain[x][0] = T_WATER;
    auto u = own(1, "JP", MapLoc(unit_x, 0));
    u->m_moves = moves;
    u->m_fuel = fuel;
    s->m_units.push_back(std::move(u));
    s->m_units.push_back(own(2, "CI", MapLoc(base_x, 0)));
    model_->load_game_state(*s);
    return model_->find_unit(1);
  };
  // 2 moves and 2 fuel reach 4 squares (not 2 + 2 * 3).
  GameUnit* u = load(4, 2, 2);
  EXPECT_EQ(model_->find_nearest_base_for_unit(*u, u->m_loc, false, false), MapLoc(4, 0));
  EXPECT_TRUE(model_->at_range_limit(*u));
  // Fuel counted as turns of speed would give a reach of 8 and find this base; the real reach of 4
  // does not.
  u = load(6, 2, 2);
  EXPECT_TRUE(model_->find_nearest_base_for_unit(*u, u->m_loc, false, false).is_none());
  u = load(3, 2, 2);
  EXPECT_TRUE(model_->at_range_limit(*u));  // 4 left, base 3 away
  u = load(2, 2, 2);
  // One step away leaves 3 moves for a base then 3 squares off, so there is still room.
  EXPECT_FALSE(model_->at_range_limit(*u));

  // A target it cannot reach: the step onto it is charged the ground default (3)
  // on top of the 2 squares home.
  u = load(0, 3, 3, 2);
  // Water at 8 and beyond: the target at 9 cannot be reached.
  EXPECT_TRUE(model_->out_of_range_after_move(*u, 4, MapLoc(9, 0)));
  // 2 squares home plus 3 for the step make 5, which is just enough, while 4 above falls one
  // short.
  EXPECT_FALSE(model_->out_of_range_after_move(*u, 5, MapLoc(9, 0)));
}

// The step of an adjacent path ignores the weather, even a storm.
TEST_F(ModelQueries, AdjacentStepIgnoresWeather) {
  auto s = state(6, 3);
  s->m_units.push_back(own(1, "IN", MapLoc(1, 1)));
  // For an IN this weather costs IMPOSSIBLE_COST, so a path that asked for the weather could not
  // enter (2, 1).
  s->m_weather = {{MapLoc(2, 1), -1, WEATHER_HEAVY_STORMS, 0}};
  model_->load_game_state(*s);
  const GameUnit& in = *model_->find_unit(1);
  std::vector<MapLoc> path;
  int32_t cost = 0;
  EXPECT_TRUE(model_->path_cost(in, MapLoc(1, 1), MapLoc(2, 1), path, cost, false));
}
