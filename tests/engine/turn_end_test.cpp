// Unit refresh at the turn start, the instant cargo orders and the end of a
// player's turn.
#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <vector>

#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/game_unit.h"
#include "Source/unit_update_event.h"
#include "engine/relation_matrix.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

class TurnEndTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bo"}});
    m_engine->m_turn = 3;
  }

  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  TransportEntry* carry_entry(const char* carrier, const char* cargo) {
    for (TransportEntry& e : type(carrier)->can_carry)
      if (e.type == BasicId(cargo)) return &e;
    return nullptr;
  }

  // Appends the order; the first one becomes current.
  void give(EngineUnit* u, std::unique_ptr<EngineOrder> order) {
    u->m_orders.append(std::move(order));
    if (u->m_orders.m_cursor < 0) m_engine->set_order_cursor(u, 0);
  }
  static int32_t current_kind(const EngineUnit* u) {
    const EngineOrder* o = u->m_orders.current();
    return o ? o->m_kind : -1;
  }

  // The refresh as the turn start runs it; the flags it set are handed back
  // and cleared, as the caller's update would.
  bool refresh(EngineUnit* u, std::array<uint8_t, 22>* flags = nullptr) {
    const bool changed = m_engine->refresh_unit(u);
    if (flags) *flags = m_engine->m_dirty;
    m_engine->clear_dirty();
    return changed;
  }
};

TEST_F(TurnEndTest, GroundFuelIsAReserveOfMovementPoints) {
  type("IN")->range = 10;  // speed 3
  carry_entry("CI", "IN")->refuels = true;
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  EngineUnit* inf = place_in("IN", city);

  std::array<uint8_t, 22> flags{};
  EXPECT_TRUE(refresh(inf, &flags));
  EXPECT_EQ(inf->m_moves, 3);
  EXPECT_EQ(inf->m_fuel, 7);
  EXPECT_TRUE(flags[UPDATE_MOVES] && flags[UPDATE_FUEL]);

  m_engine->unload_unit(inf);
  inf->m_moves = 0;  // spent all three
  EXPECT_TRUE(refresh(inf));
  EXPECT_EQ(inf->m_moves, 3);
  EXPECT_EQ(inf->m_fuel, 4);

  inf->m_moves = 0;
  inf->m_fuel = 2;
  EXPECT_TRUE(refresh(inf));
  EXPECT_EQ(inf->m_moves, 2);
  EXPECT_EQ(inf->m_fuel, 0);

  // Nothing left to draw on: nothing changes and no update is due.
  inf->m_moves = 0;
  EXPECT_FALSE(refresh(inf, &flags));
  EXPECT_EQ(inf->m_moves, 0);
  EXPECT_EQ(flags, (std::array<uint8_t, 22>{}));

  // Dug in, the reserve is not touched.
  inf->m_fuel = 5;
  inf->m_dug_in = true;
  EXPECT_FALSE(refresh(inf));
  EXPECT_EQ(inf->m_moves, 0);
  EXPECT_EQ(inf->m_fuel, 5);
}

TEST_F(TurnEndTest, AircraftBurnFuelEachTurnAndCrashAtTheirOwnersTurnEnd) {
  type("FI")->range = 5;  // speed 10
  EngineUnit* fighter = place("FI", 0, MapLoc(4, 4), LEVEL_OVERFLIGHT);
  const int32_t id = fighter->id();
  fighter->m_fuel = 2;
  fighter->m_moves = 3;

  EXPECT_TRUE(refresh(fighter));
  EXPECT_EQ(fighter->m_moves, 10);
  EXPECT_EQ(fighter->m_fuel, 1);

  // The other player's turn end leaves it alone; its owner's takes the rest of
  // its movement.
  m_engine->end_of_turn(1, m_events);
  EXPECT_EQ(fighter->m_moves, 10);
  m_engine->end_of_turn(0, m_events);
  ASSERT_EQ(m_engine->find_unit(id), fighter);
  EXPECT_EQ(fighter->m_moves, 0);

  EXPECT_TRUE(refresh(fighter));
  EXPECT_EQ(fighter->m_moves, 10);
  EXPECT_EQ(fighter->m_fuel, 0);
  m_events.clear();
  m_engine->end_of_turn(0, m_events);
  EXPECT_EQ(m_engine->find_unit(id), nullptr);
  bool told = false;
  for (const GameEvent* e : of_type(m_events, EVENT_UNIT_DEATH)) {
    const auto* death = static_cast<const UnitDeathEvent*>(e);
    if (death->m_player == 0 && death->m_unit_id == id) told = death->m_reason == 6;
  }
  EXPECT_TRUE(told);
}

TEST_F(TurnEndTest, LandedHostedAndGroundedOrbitalUnitsNeverCrash) {
  type("FI")->range = 5;
  type("SA")->range = 3;
  EngineUnit* landed = place("FI", 0, MapLoc(1, 1), LEVEL_GROUND);
  landed->m_landed = true;
  EngineUnit* city = place("CI", 0, MapLoc(3, 3));
  EngineUnit* hosted = place_in("FI", city);
  hosted->m_level = LEVEL_GROUND;
  EngineUnit* grounded = place("SA", 0, MapLoc(5, 5), LEVEL_GROUND);
  grounded->m_moves = 2;
  grounded->m_fuel = 2;

  // An orbital unit on the ground cannot move.
  EXPECT_TRUE(refresh(grounded));
  EXPECT_EQ(grounded->m_moves, 0);
  EXPECT_EQ(grounded->m_fuel, 0);

  // A landed aircraft without fuel keeps still; it is not refreshed.
  landed->m_moves = 4;
  EXPECT_FALSE(refresh(landed));
  EXPECT_EQ(landed->m_moves, 4);

  for (EngineUnit* u : {landed, hosted}) {
    u->m_moves = 0;
    u->m_fuel = 0;
  }
  landed->m_moves = 4;
  const std::vector<int32_t> ids = {landed->id(), hosted->id(), grounded->id()};
  m_engine->end_of_turn(0, m_events);
  for (int32_t id : ids) EXPECT_NE(m_engine->find_unit(id), nullptr) << id;
  EXPECT_EQ(landed->m_moves, 4);  // a landed flyer keeps its points
}

TEST_F(TurnEndTest, AUnitThatActedOnlyLosesTheFlagAndGetsItsMovementBack) {
  m_config.m_rules.m_def_combat_repair = true;
  carry_entry("CI", "AR")->repair = 2;
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  EngineUnit* armour = place_in("AR", city);
  armour->m_hits = 4;
  armour->m_readiness = 1;
  armour->m_acted = true;
  give(armour, std::make_unique<EngineOrder>(ORDER_REST));

  std::array<uint8_t, 22> flags{};
  EXPECT_TRUE(refresh(armour, &flags));
  EXPECT_FALSE(armour->m_acted);
  EXPECT_TRUE(flags[UPDATE_ACTED]);
  EXPECT_EQ(armour->m_hits, 4);
  EXPECT_EQ(armour->m_readiness, 1);
  EXPECT_EQ(current_kind(armour), ORDER_REST);
  EXPECT_EQ(armour->m_moves, 4);

  // The next turn it rests: repaired by its host, and the rest order ends.
  EXPECT_TRUE(refresh(armour, &flags));
  EXPECT_EQ(armour->m_hits, 6);
  EXPECT_EQ(armour->m_readiness, 1);  // repair is the turn's rest
  EXPECT_EQ(current_kind(armour), -1);
  EXPECT_TRUE(flags[UPDATE_HITS] && flags[UPDATE_ORDERS]);
}

TEST_F(TurnEndTest, RepairInAHostIsCappedAndNeedsTheCombatRepairOption) {
  carry_entry("CI", "AR")->repair = 2;
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));
  EngineUnit* armour = place_in("AR", city);  // 9 hits at most
  armour->m_hits = 8;
  armour->m_readiness = 2;

  // Off: readiness rises instead.
  EXPECT_TRUE(refresh(armour));
  EXPECT_EQ(armour->m_hits, 8);
  EXPECT_EQ(armour->m_readiness, 3);

  m_config.m_rules.m_def_combat_repair = true;
  armour->m_readiness = 2;
  EXPECT_TRUE(refresh(armour));
  EXPECT_EQ(armour->m_hits, 9);
  EXPECT_EQ(armour->m_readiness, 2);
  // At full strength the readiness follows, never above experience level + 3.
  EXPECT_TRUE(refresh(armour));
  EXPECT_EQ(armour->m_readiness, 3);
  armour->m_moves = armour->m_type_info->speed;
  EXPECT_FALSE(refresh(armour));
  EXPECT_EQ(armour->m_readiness, 3);
}

TEST_F(TurnEndTest, RestAndSkipOrdersEnd) {
  m_config.m_rules.m_def_combat_repair = true;
  carry_entry("CI", "AR")->repair = 2;
  EngineUnit* city = place("CI", 0, MapLoc(2, 2));

  // Full rest, full strength and readiness: nothing to rest for, it ends.
  EngineUnit* fresh = place("AR", 0, MapLoc(5, 5));
  give(fresh, std::make_unique<EngineOrder>(ORDER_REST_FULL));
  refresh(fresh);
  EXPECT_EQ(current_kind(fresh), -1);

  // Full rest of a damaged unit in a host: it stays until the unit is whole.
  EngineUnit* hurt = place_in("AR", city);
  hurt->m_hits = 5;
  give(hurt, std::make_unique<EngineOrder>(ORDER_REST_FULL));
  refresh(hurt);
  EXPECT_EQ(hurt->m_hits, 7);
  EXPECT_EQ(current_kind(hurt), ORDER_REST_FULL);
  refresh(hurt);
  EXPECT_EQ(hurt->m_hits, 9);
  EXPECT_EQ(current_kind(hurt), -1);

  // Full rest outside a host ends once readiness is full.
  EngineUnit* tired = place("AR", 0, MapLoc(6, 6));
  tired->m_readiness = 1;
  give(tired, std::make_unique<EngineOrder>(ORDER_REST_FULL));
  refresh(tired);
  EXPECT_EQ(current_kind(tired), ORDER_REST_FULL);
  refresh(tired);
  EXPECT_EQ(tired->m_readiness, 3);
  EXPECT_EQ(current_kind(tired), -1);

  // Skip turns counts down, then ends; the order after it becomes current.
  EngineUnit* skipper = place("IN", 0, MapLoc(7, 7));
  give(skipper, std::make_unique<ValueEngineOrder>(ORDER_SKIP_TURNS, 2));
  give(skipper, std::make_unique<EngineOrder>(ORDER_SENTRY));
  std::array<uint8_t, 22> flags{};
  EXPECT_TRUE(refresh(skipper, &flags));
  EXPECT_TRUE(flags[UPDATE_ORDERS]);
  ASSERT_EQ(current_kind(skipper), ORDER_SKIP_TURNS);
  EXPECT_EQ(static_cast<ValueEngineOrder*>(skipper->m_orders.current())->m_value, 1);
  refresh(skipper);
  EXPECT_EQ(current_kind(skipper), ORDER_SENTRY);

  // Skipping to a turn ends once the turn has come, also for a unit that acted.
  EngineUnit* waiter = place("IN", 0, MapLoc(8, 8));
  give(waiter, std::make_unique<ValueEngineOrder>(ORDER_SKIP_TO_TURN, 4));
  refresh(waiter);
  EXPECT_EQ(current_kind(waiter), ORDER_SKIP_TO_TURN);
  m_engine->m_turn = 4;
  waiter->m_acted = true;
  refresh(waiter);
  EXPECT_EQ(current_kind(waiter), -1);
}

TEST_F(TurnEndTest, MovementWithoutRange) {
  m_config.m_rules.m_def_move_crippled = true;
  struct Case {
    const char* type;
    int32_t level;
    int32_t hits;  // 0: the type's maximum
    bool dug_in;
    int32_t moves_before;
    int32_t moves_after;
    bool changed;
  } cases[] = {
      {"IN", LEVEL_GROUND, 0, false, 0, 3, true},
      {"IN", LEVEL_GROUND, 0, false, 3, 3, false},
      {"AR", LEVEL_GROUND, 4, false, 0, 2, true},   // crippled: half of 4
      {"AR", LEVEL_GROUND, 0, true, 0, 0, false},   // dug in
      {"SB", LEVEL_GROUND, 0, false, 2, 0, true},   // a submarine off its level
      {"SB", LEVEL_SUB_GROUND, 0, false, 0, 4, true},
      {"SA", LEVEL_GROUND, 0, false, 0, 0, false},  // already 0 off its level
  };
  int x = 0;
  for (const Case& c : cases) {
    EngineUnit* u = place(c.type, 0, MapLoc(x++, 0), c.level);
    if (c.hits) u->m_hits = c.hits;
    u->m_dug_in = c.dug_in;
    u->m_moves = c.moves_before;
    EXPECT_EQ(refresh(u), c.changed) << c.type << " " << c.moves_before;
    EXPECT_EQ(u->m_moves, c.moves_after) << c.type << " " << c.moves_before;
  }
}

// Fault: only the lowest unit of a pass used to carry out its order.
TEST_F(TurnEndTest, EveryUnitWithAnInstantCargoOrderActsInOnePass) {
  std::vector<EngineUnit*> carriers;
  std::vector<EngineUnit*> cargo;
  for (int i = 0; i < 3; ++i) {
    EngineUnit* ship = place("TR", i == 2 ? 1 : 0, MapLoc(i * 3, 5));
    EngineUnit* inf = place_in("IN", ship);
    give(inf, std::make_unique<EngineOrder>(ORDER_SENTRY));
    give(ship, std::make_unique<EngineOrder>(ORDER_UNLOAD_TILL_EMPTY));
    carriers.push_back(ship);
    cargo.push_back(inf);
  }
  EventQueue own, others;
  m_engine->run_instant_cargo_orders(true, 0, own, others);

  EXPECT_EQ(current_kind(cargo[0]), -1);
  EXPECT_EQ(current_kind(cargo[1]), -1);
  EXPECT_EQ(current_kind(cargo[2]), ORDER_SENTRY);  // the other player's
  // The cargo is awake but still aboard, so the order stays for the next pass.
  EXPECT_EQ(current_kind(carriers[0]), ORDER_UNLOAD_TILL_EMPTY);
  EXPECT_EQ(current_kind(carriers[1]), ORDER_UNLOAD_TILL_EMPTY);
  EXPECT_TRUE(others.empty());
  std::vector<int32_t> updated;
  for (const GameEvent* e : of_type(own, EVENT_UNIT_UPDATE))
    updated.push_back(static_cast<const UnitUpdateEvent*>(e)->m_unit_id);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(std::find(updated.begin(), updated.end(), carriers[i]->id()), updated.end());
    EXPECT_NE(std::find(updated.begin(), updated.end(), cargo[i]->id()), updated.end());
  }
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(TurnEndTest, LoadingInsideAHostTakesFromTheHostsOtherCargo) {
  EngineUnit* ship = place("TR", 0, MapLoc(1, 1));
  EngineUnit* craft = place_in("LC", ship);  // carries 2 infantry
  EngineUnit* a = place_in("IN", ship);
  EngineUnit* b = place_in("IN", ship);
  // The fixture's carry entries have no default-load mark: the ND form wants them.
  give(craft, std::make_unique<EngineOrder>(ORDER_LOAD_TILL_FULL_ND));
  m_engine->run_instant_cargo_orders(true, 0, m_events, m_events);
  EXPECT_EQ(a->m_my_host, craft);
  EXPECT_EQ(b->m_my_host, craft);
  EXPECT_EQ(craft->cargo_size(), 2);
  EXPECT_EQ(current_kind(craft), -1);  // full: the order is done

  // Load All with the default-load mark wants nothing here and still ends.
  EngineUnit* other = place_in("LC", place("TR", 0, MapLoc(4, 4)));
  give(other, std::make_unique<EngineOrder>(ORDER_LOAD_ALL));
  m_engine->run_instant_cargo_orders(true, 0, m_events, m_events);
  EXPECT_EQ(current_kind(other), -1);
}

// Stands in for the single-step move: the unit steps in the direction and,
// when a carrier stands there, boards it.
class BoardingEngine : public TestEngine {
 public:
  using TestEngine::TestEngine;
  int32_t move_step(EngineUnit* unit, int32_t direction, uint8_t, EventQueue& events) override {
    MapLoc to = unit->m_loc;
    if (!step_location(to, XDir(direction), YDir(direction))) return ENGINE_IMPOSSIBLE;
    steps.push_back({unit->id(), to});
    EngineUnit* carrier = ground_unit_at(to);
    if (!carrier) return ENGINE_IMPOSSIBLE;
    if (unit->m_my_host) unload_unit(unit);
    set_unit_location(false, unit, to, events);
    return load_unit(unit, carrier, false) ? ENGINE_OK : ENGINE_IMPOSSIBLE;
  }
  std::vector<std::pair<int32_t, MapLoc>> steps;  // unit, square stepped onto
};

TEST_F(TurnEndTest, LoadingFromTheMapCallsOwnWantedNeighboursAboardUntilFull) {
  auto engine = std::make_unique<BoardingEngine>(m_config);
  engine->m_unit_db.copy_from(m_config.m_unit_db);
  engine->m_unit_db.prepare_for_game();
  engine->m_terr_db.copy_from(m_config.m_terr_db);
  set_current_unit_db(&engine->m_unit_db);
  engine->allocate_player_tables();
  auto map = std::make_unique<GameMap>(10, 10, false, false);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) map->terrain_at(MapLoc(x, y)) = T_PLAINS;
  engine->set_map(std::move(map));
  BoardingEngine* boarding = engine.get();
  m_engine = std::move(engine);

  const MapLoc at(5, 5);
  EngineUnit* craft = place("LC", 0, at);  // carries 2 infantry
  std::vector<EngineUnit*> own = {place("IN", 0, MapLoc(4, 5)), place("IN", 0, MapLoc(6, 6)),
                                  place("IN", 0, MapLoc(5, 4))};
  EngineUnit* enemy = place("IN", 1, MapLoc(6, 5));
  EngineUnit* armour = place("AR", 0, MapLoc(4, 4));  // not a type the craft carries
  give(craft, std::make_unique<EngineOrder>(ORDER_LOAD_ALL_ND));
  m_engine->run_instant_cargo_orders(true, 0, m_events, m_events);

  EXPECT_EQ(craft->m_cargo.size(), 2u);
  for (const auto& [id, to] : boarding->steps) {
    EXPECT_EQ(to, at);  // every step leads onto the carrier
    EXPECT_NE(id, enemy->id());
    EXPECT_NE(id, armour->id());
  }
  EXPECT_EQ(boarding->steps.size(), 2u);
  int aboard = 0;
  for (EngineUnit* u : own) aboard += u->m_my_host == craft;
  EXPECT_EQ(aboard, 2);
  EXPECT_EQ(enemy->m_loc, MapLoc(6, 5));
  EXPECT_EQ(current_kind(craft), -1);
}

TEST_F(TurnEndTest, LoadTypesTakesOnlyTheListedCount) {
  EngineUnit* ship = place("TR", 0, MapLoc(1, 1));
  EngineUnit* craft = place_in("LC", ship);
  EngineUnit* a = place_in("IN", ship);
  EngineUnit* b = place_in("IN", ship);
  auto order = std::make_unique<CargoEngineOrder>(ORDER_LOAD, INT_MAX);
  order->add_pair(BasicId("IN").Value(), 1);
  give(craft, std::move(order));
  m_engine->run_instant_cargo_orders(true, 0, m_events, m_events);
  EXPECT_EQ(craft->m_cargo.size(), 1u);
  EXPECT_EQ((a->m_my_host == craft) + (b->m_my_host == craft), 1);
  EXPECT_EQ(current_kind(craft), -1);
}

TEST_F(TurnEndTest, UnloadTypesOnTheMapWaitsOutItsTurnLimitAtTurnStarts) {
  EngineUnit* ship = place("TR", 0, MapLoc(1, 1));
  EngineUnit* inf = place_in("IN", ship);
  give(inf, std::make_unique<EngineOrder>(ORDER_SENTRY));
  auto order = std::make_unique<CargoEngineOrder>(ORDER_UNLOAD, 2);
  order->add_pair(BasicId("IN").Value(), INT_MAX);
  give(ship, std::move(order));
  auto* unload = static_cast<CargoEngineOrder*>(ship->m_orders.current());

  m_engine->run_instant_cargo_orders(true, 0, m_events, m_events);
  EXPECT_EQ(current_kind(inf), -1);  // woken
  ASSERT_EQ(ship->m_orders.current(), unload);
  EXPECT_TRUE(unload->m_unit_types.empty());
  EXPECT_EQ(unload->m_turn_limit, 1);

  m_engine->run_instant_cargo_orders(false, 0, m_events, m_events);  // a turn end
  ASSERT_EQ(ship->m_orders.current(), unload);
  EXPECT_EQ(unload->m_turn_limit, 1);

  m_engine->run_instant_cargo_orders(true, 0, m_events, m_events);
  EXPECT_EQ(current_kind(ship), -1);
}

TEST_F(TurnEndTest, TurnEndArmsDefensiveFireClearsSpottingAndDropsTheTurnsRecords) {
  std::vector<int32_t> clock;
  m_engine->m_clock_start = [&](int32_t on) { clock.push_back(on); };
  EngineUnit* ready = place("AR", 0, MapLoc(1, 1));
  ready->m_spotted = true;
  EngineUnit* busy = place("AR", 0, MapLoc(3, 3));
  busy->m_acted = true;
  EngineUnit* city = place("CI", 0, MapLoc(5, 5));
  place_in("AR", city);  // the city does not let its cargo fire
  EngineUnit* foreign = place("AR", 1, MapLoc(7, 7));
  m_engine->m_new_sightings[0].push_back({1, 2, 3});
  m_engine->m_new_combats[0].push_back({4});
  m_engine->m_new_sightings[1].push_back({5});

  m_engine->end_of_turn(0, m_events);
  EXPECT_EQ(clock, std::vector<int32_t>{0});
  EXPECT_TRUE(m_engine->square_has(LOC_DEFFIRE, ready->m_loc));
  EXPECT_FALSE(m_engine->square_has(LOC_DEFFIRE, busy->m_loc));
  EXPECT_FALSE(m_engine->square_has(LOC_DEFFIRE, city->m_loc));
  EXPECT_FALSE(m_engine->square_has(LOC_DEFFIRE, foreign->m_loc));
  EXPECT_FALSE(ready->m_spotted);
  EXPECT_TRUE(m_engine->m_new_sightings[0].empty());
  EXPECT_TRUE(m_engine->m_new_combats[0].empty());
  EXPECT_EQ(m_engine->m_new_sightings[1].size(), 1u);
}

TEST_F(TurnEndTest, OpenProposalsAreSettledAtTheTurnEnd) {
  m_config.m_def_ally_spot = true;
  m_config.m_def_ally_stack = true;
  m_engine->init_relations();
  m_engine->m_treaty_pending[0] = {TreatyProposal{1, -1, TREATY_SPOT}, TreatyProposal{1, 0, TREATY_STACK}};

  m_engine->end_of_turn(0, m_events);
  EXPECT_TRUE(m_engine->m_treaty_pending[0].empty());
  EXPECT_TRUE(m_engine->m_relations->treaty_listed(0, 1, TREATY_STACK));
  EXPECT_FALSE(m_engine->m_relations->treaty_listed(0, 1, TREATY_SPOT));

  std::vector<std::vector<int32_t>> treaty_events;
  for (const auto& e : m_events.m_events) {
    if (e->m_event_type < EVENT_TREATY_BROKEN || e->m_event_type > EVENT_TREATY_REFUSED) continue;
    const auto* t = static_cast<const TreatyEvent*>(e.get());
    treaty_events.push_back({t->m_event_type, t->m_player, t->m_party, t->m_treaty_kind, t->m_actor});
  }
  const std::vector<std::vector<int32_t>> expected = {
      {EVENT_TREATY_REFUSED, 1, 0, TREATY_SPOT, 0},
      {EVENT_TREATY_ENTERED, 1, 0, TREATY_STACK, 0},
      {EVENT_TREATY_ENTERED, 0, 1, TREATY_STACK, 0},
  };
  EXPECT_EQ(treaty_events, expected);
}

// Fault: extreme values (a hostile saved game) overflowed 32-bit arithmetic.
TEST_F(TurnEndTest, ExtremeValuesDoNotOverflow) {
  type("IN")->range = 10;
  EngineUnit* inf = place("IN", 0, MapLoc(1, 1));
  inf->m_moves = INT_MIN;
  inf->m_fuel = INT_MAX;
  refresh(inf);
  EXPECT_EQ(inf->m_fuel, 0);
  EXPECT_EQ(inf->m_moves, INT_MIN + INT_MAX);

  EngineUnit* veteran = place("AR", 0, MapLoc(2, 2));
  veteran->m_experience_level = INT_MAX;
  veteran->m_readiness = INT_MAX;
  refresh(veteran);
  EXPECT_EQ(veteran->m_readiness, INT_MAX);

  EngineUnit* skipper = place("AR", 0, MapLoc(3, 3));
  skipper->m_readiness = 1;
  give(skipper, std::make_unique<ValueEngineOrder>(ORDER_SKIP_TURNS, 1));
  static_cast<ValueEngineOrder*>(skipper->m_orders.current())->m_value = INT_MIN;
  refresh(skipper);
  EXPECT_EQ(current_kind(skipper), -1);

  // A Load order still waiting for units runs its limit down at a turn start.
  EngineUnit* ship = place("TR", 0, MapLoc(6, 6));
  auto order = std::make_unique<CargoEngineOrder>(ORDER_LOAD, 1);
  order->add_pair(BasicId("IN").Value(), 3);
  give(ship, std::move(order));
  static_cast<CargoEngineOrder*>(ship->m_orders.current())->m_turn_limit = INT_MIN;
  m_engine->run_instant_cargo_orders(true, 0, m_events, m_events);
  EXPECT_EQ(current_kind(ship), -1);
}

}  // namespace
}  // namespace enginetest
