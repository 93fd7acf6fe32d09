// Random orders of every kind over many turns of a small map: nothing crashes,
// no queue runs without end, and the location index and the units agree after
// every turn. Seeded, so a failure repeats exactly.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "Source/unit_order.h"
#include "settings/mt_random.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// The soak works in two halves: random_order builds an order of a drawn kind with small random
// fields, and expect_index_agrees compares the unit table with the four location tables in both
// directions. Each turn the test gives some units a fresh order, runs the orders of both players
// and then checks the index. Units are held by id across anything that may create or destroy them,
// and what is drawn depends on the seeds, so the sequence of draws is part of the test.
class OrderSoakTest : public EngineFixture {
 protected:
  // Every unit on the map is registered once, in the table of its level, at its
  // square; every registration names a live unit; every mask bit has a unit.
  void expect_index_agrees(int turn) {
    GE& ge = *m_engine;
    std::size_t expected = 0;
    for (const auto& [id, unit] : ge.m_units) {
      // Units without a valid square, or at a level outside the orbital to sub-ground range, are
      // left out of the expected total. If a table still held one of them, the totals at the end
      // would differ.
      if (unit->m_loc.is_none() || !ge.valid_loc(unit->m_loc)) continue;
      if (unit->m_level < LEVEL_ORBITAL || unit->m_level > LEVEL_SUB_GROUND) continue;
      ++expected;
      const UnitLocationTable& table = unit->in_orbit()          ? ge.m_orbit_units
                                       : unit->is_overflight()   ? ge.m_overflight_units
                                       : unit->is_sub_level()    ? ge.m_sub_units
                                                                 : ge.m_ground_units;
      std::size_t found = 0;
      auto [first, last] = table.equal_range(unit->m_loc.key());
      // Several units can share a square's key, so the pointers are counted: 0 means the unit was
      // lost from its table, 2 means it was registered twice.
      for (auto it = first; it != last; ++it) found += it->second == unit.get();
      ASSERT_EQ(found, 1u) << "turn " << turn << " unit " << id << " level " << unit->m_level;
      for (const EngineUnit* c : unit->m_cargo) {
        ASSERT_EQ(c->m_my_host, unit.get()) << "turn " << turn;
        ASSERT_EQ(c->m_loc, unit->m_loc) << "turn " << turn;
      }
    }
    // The second direction starts from the tables, which finds leftover entries that a walk over
    // the units cannot see.
    std::size_t registered = 0;
    for (const UnitLocationTable* table :
         {&ge.m_orbit_units, &ge.m_overflight_units, &ge.m_ground_units, &ge.m_sub_units}) {
      for (const auto& [key, unit] : *table) {
        ++registered;
        ASSERT_EQ(ge.find_unit(unit->id()), unit) << "turn " << turn << ": a dead unit is still registered";
        ASSERT_EQ(unit->m_loc.key(), key) << "turn " << turn;
      }
    }
    EXPECT_EQ(registered, expected) << "turn " << turn;
    for (int x = 0; x < ge.m_map->width(); ++x)
      for (int y = 0; y < ge.m_map->height(); ++y) {
        const MapLoc loc(x, y);
        // The per-square flags must mirror the ground and sub tables, set and cleared alike; the
        // orbit and overflight tables are not compared here.
        EXPECT_EQ(ge.square_has(LOC_GROUND, loc), ge.m_ground_units.count(loc.key()) != 0) << "turn " << turn;
        EXPECT_EQ(ge.square_has(LOC_SUB, loc), ge.m_sub_units.count(loc.key()) != 0) << "turn " << turn;
      }
  }

  std::unique_ptr<UnitOrder> random_order(std::mt19937& rng, int width, int height) {
    const int kind = static_cast<int>(rng() % ORDER_KIND_COUNT);
    std::unique_ptr<UnitOrder> order = make_order_of_kind(kind);
    auto square = [&] { return MapLoc(static_cast<int>(rng() % width), static_cast<int>(rng() % height)); };
    std::vector<int32_t> ids;
    for (const auto& [id, unit] : m_engine->m_units) ids.push_back(id);
    // The -1 stands for no unit at all and also keeps the modulo away from an empty list.
    const int32_t some_unit = ids.empty() ? -1 : ids[rng() % ids.size()];
    // The first matching class wins, so a class derived from another in this chain has to be
    // tested before its base. A kind that matches none keeps the fields it was made with.
    if (auto* p = dynamic_cast<PathOrder*>(order.get())) {
      for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n; ++i) p->m_path.push_back(square());
      // The index is drawn apart from the length: a path of one square can get index 2, so indices
      // past the end are exercised too.
      p->m_path_index = static_cast<int32_t>(rng() % 3);
    } else if (auto* t = dynamic_cast<TargetPathOrder*>(order.get())) {
      t->m_target_id = some_unit;
      for (int i = 0; i < 3; ++i)
        t->m_waypoints.push_back({static_cast<int32_t>(rng() % 5) - 2, static_cast<int32_t>(rng() % 5) - 2});
      // With three waypoints, a drawn 3 is one past the last.
      t->m_waypoint_index = static_cast<int32_t>(rng() % 4);
    } else if (auto* o = dynamic_cast<OffsetTargetOrder*>(order.get())) {
      o->m_target_id = some_unit;
      o->m_dx = static_cast<int32_t>(rng() % 3) - 1;
      o->m_dy = static_cast<int32_t>(rng() % 3) - 1;
    } else if (auto* u = dynamic_cast<TargetUnitOrder*>(order.get())) {
      u->m_target_id = some_unit;
    } else if (auto* v = dynamic_cast<ValueOrder*>(order.get())) {
      v->m_value = static_cast<int32_t>(rng() % 6);
    } else if (auto* m = dynamic_cast<MoveOrder*>(order.get())) {
      m->m_direction = static_cast<int32_t>(rng() % 9);
      m->m_forced = rng() % 2;
    } else if (auto* c = dynamic_cast<CargoOrder*>(order.get())) {
      c->add_pair(BasicId("IN").Value(), 1 + static_cast<int32_t>(rng() % 2));
      c->m_wait_turns = static_cast<int32_t>(rng() % 3);
    } else if (auto* pr = dynamic_cast<ProductionOrder*>(order.get())) {
      pr->m_product = rng() % 2 ? BasicId("IN") : BasicId("AR");
      pr->m_count = 1 + static_cast<int32_t>(rng() % 3);
      pr->m_remaining = pr->m_count;
    }
    return order;
  }
};

// Two sea columns split the map, with each side's ground units on its own bank and a loaded
// transport and a sub-level unit in the water, so all four tables are filled from the start.
TEST_F(OrderSoakTest, RandomOrdersOfEveryKindOverTwoHundredTurns) {
  constexpr int kWidth = 12, kHeight = 10;
  make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_LOCAL_HUMAN, "B"}}, kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    set_terrain(MapLoc(5, y), T_SEA);
    set_terrain(MapLoc(6, y), T_SEA);
  }
  set_terrain(MapLoc(2, 2), T_MOUNTAIN);
  m_engine->m_phase = PHASE_PLAYING;
  m_engine->m_turn = 1;
  for (int p = 0; p < 2; ++p) {
    const int x = p == 0 ? 1 : 9;
    EngineUnit* city = place("CI", p, MapLoc(x, 4));
    place_in("IN", city);
    place("IN", p, MapLoc(x, 2));
    place("AR", p, MapLoc(x + 1, 6));
    place("EN", p, MapLoc(x, 7));
    EngineUnit* tr = place("TR", p, MapLoc(p == 0 ? 5 : 6, 4));
    place_in("LC", tr);
    place("FI", p, MapLoc(x, 5), LEVEL_OVERFLIGHT);
    place("SA", p, MapLoc(x, 1), LEVEL_ORBITAL);
    place("SB", p, MapLoc(p == 0 ? 5 : 6, 8), LEVEL_SUB_GROUND);
  }
  m_engine->m_player_turn[0] = 1;
  m_engine->m_player_turn[1] = 1;
  std::set<int32_t> squares_seen;  // that the soak really moves units about
  // This generator drives the test's own choices; the two seeds below it set the engine's random
  // numbers. Changing any of the three changes the whole run.
  std::mt19937 rng(20261226);
  mt_seed(7);
  mt_seed2(8);

  for (int turn = 1; turn <= 200; ++turn) {
    m_engine->m_turn = turn;
    for (int32_t p = 0; p < 2; ++p) {
      m_engine->m_cur_player = p;
      EventQueue events;
      m_engine->start_of_turn(p, events);
      // The ids are copied first because running orders can add or remove units, which would upset
      // a loop over m_units itself. Each id is then looked up again, and units gone in the
      // meantime are skipped.
      std::vector<int32_t> mine;
      for (const auto& [id, unit] : m_engine->m_units)
        if (unit->m_owner == p) mine.push_back(id);
      for (int32_t id : mine) {
        EngineUnit* unit = m_engine->find_unit(id);
        if (!unit) continue;
        // About one unit in three gets a new order; the others carry on with what they have, so
        // orders also run over several turns.
        if (rng() % 3 == 0) {
          std::unique_ptr<EngineOrder> order = make_engine_order(*random_order(rng, kWidth, kHeight));
          // A kind without an engine order gives null. The unit then keeps its old orders but does
          // not run them in this pass.
          if (!order) continue;
          m_engine->clear_orders(unit);
          unit->m_orders.append(std::move(order));
          m_engine->set_order_cursor(unit, 0);
        }
        if ((unit = m_engine->find_unit(id))) m_engine->execute_orders(unit, events);
      }
      m_engine->end_of_turn(p, events);
      // Checked after each player's turn, so changes left over by one player are not blamed on the
      // next.
      ASSERT_FALSE(m_engine->any_dirty()) << "turn " << turn << " player " << p;
    }
    for (const auto& [id, unit] : m_engine->m_units) squares_seen.insert(unit->m_loc.key());
    expect_index_agrees(turn);
    // A failed ASSERT in the helper leaves the helper alone; without this test the soak would go
    // on over a broken index.
    if (HasFatalFailure()) return;
  }
  EXPECT_FALSE(m_engine->m_units.empty());
  // The starting layout covers 16 squares, eight for each player, so more than 20 means that at
  // least five others were occupied at the end of some turn.
  EXPECT_GT(squares_seen.size(), 20u);
}

}  // namespace
}  // namespace enginetest
