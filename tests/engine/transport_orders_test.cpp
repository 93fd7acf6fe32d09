// Carriers taking units aboard and putting them off: loading from the map,
// unloading by type, dropping and picking up.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "engine/engine_order.h"
#include "engine/game_map.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Each test starts on a new two-seat game, and order calls write their outcome code to m_out and
// their events to m_sink. m_out keeps its value between calls, so a check on it proves something
// only if the call under test wrote it.
class TransportOrdersTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{}, {}});
  }
  // Gives a reference into the current engine's type table, so edits act on units already placed.
  // find_type is dereferenced unchecked: the id must exist. Look the type up again after
  // make_engine, as the seed loop does.
  UnitType& type(const char* id) { return *m_engine->m_unit_db.find_type(BasicId(id)); }
  EventQueue m_sink;
  int32_t m_out = 0;
};

TEST_F(TransportOrdersTest, LoadAllWithFourCandidatesAndRoomForTwoTakesExactlyTwo) {
  // Several seeds: whichever directions come first, the carrier stops when full.
  for (uint32_t seed : {2u, 7u, 11u}) {
    SCOPED_TRACE(seed);
    // A new engine for each seed clears the last round's units off the map, and the type edits
    // have to be made again.
    make_engine({{}, {}});
    type("LC").load_not_moving_only = false;
    type("LC").can_carry[0].default_load = true;
    mt_seed2(seed);
    m_engine->m_cur_player = 0;  // boarding steps are moves of the player in turn
    EngineUnit* carrier = place("LC", 0, MapLoc(5, 5));
    std::vector<EngineUnit*> infantry;
    for (MapLoc loc : {MapLoc(5, 4), MapLoc(6, 5), MapLoc(5, 6), MapLoc(4, 5)}) {
      EngineUnit* in = place("IN", 0, loc);
      in->m_moves = 3;
      infantry.push_back(in);
    }
    EXPECT_EQ(m_engine->order_load_all(carrier, true, m_out, m_sink), GE::ORDER_FINISHED);
    int aboard = 0;
    // This counts from the passengers' side and the next check from the carrier's, so a link set
    // on one side only would fail one of them.
    for (EngineUnit* in : infantry) aboard += in->m_my_host == carrier ? 1 : 0;
    EXPECT_EQ(aboard, 2);
    EXPECT_EQ(carrier->m_cargo.size(), 2u);
    EXPECT_EQ(carrier->cargo_size(), type("LC").portage_capacity);
  }
}

TEST_F(TransportOrdersTest, UnloadByTypeOfACarriedCarrierDoesNotRetryARefusedUnit) {
  // The outer host is full, so it refuses every cargo unit of the inner one.
  EngineUnit* tr = place("TR", 0, MapLoc(5, 5));
  set_terrain(MapLoc(5, 5), T_SEA);
  // This number is tied to the sizes of LC and IN. Raise it and TR could have room for an IN, and
  // the refusal this test rests on would be gone.
  type("TR").portage_capacity = 2;
  EngineUnit* lc = place_in("LC", tr);
  EngineUnit* a = place_in("IN", lc);
  EngineUnit* b = place_in("IN", lc);
  CargoEngineOrder order(ORDER_UNLOAD, INT_MAX);
  order.add_pair(BasicId("IN").Value(), INT_MAX);
  EXPECT_EQ(m_engine->order_unload_types(lc, order, m_out, m_sink), GE::ORDER_FINISHED);
  // ORDER_FINISHED alone would also fit a successful unload; the nonzero code and the unchanged
  // hosts show the refusal.
  EXPECT_NE(m_out, 0);
  EXPECT_EQ(a->m_my_host, lc);
  EXPECT_EQ(b->m_my_host, lc);
}

TEST_F(TransportOrdersTest, DropWithoutCargoGivesNothingToDrop) {
  EngineUnit* fi = place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
  EXPECT_EQ(m_engine->order_drop(fi, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_NOTHING_TO_DROP);
  // Through the driver the order gives way to the next one with the same code.
  fi->m_orders.append(std::make_unique<EngineOrder>(ORDER_DROP));
  fi->m_orders.m_cursor = 0;
  EXPECT_EQ(m_engine->execute_orders(fi, m_sink), GE::OUT_NOTHING_TO_DROP);
  EXPECT_EQ(fi->m_orders.current(), nullptr);
}

// Adds an FI in flight with one IN aboard, a state in which a drop succeeds. The refusal test
// starts from it and spoils one condition after another.
class DropTest : public TransportOrdersTest {
 protected:
  void SetUp() override {
    TransportOrdersTest::SetUp();
    UnitType& fi = type("FI");
    fi.can_carry.push_back(TransportEntry{BasicId("IN"), false, false, 0, false});
    fi.portage_capacity = 1;
    m_fi = place("FI", 0, MapLoc(3, 3), LEVEL_OVERFLIGHT);
    m_in = place_in("IN", m_fi);
    // Starts above zero so that the 0 after a drop shows the drop took the moves.
    m_in->m_moves = 3;
  }
  EngineUnit* m_fi = nullptr;
  EngineUnit* m_in = nullptr;
};

TEST_F(DropTest, DropPutsTheFirstCargoUnitOnTheGround) {
  EXPECT_EQ(m_engine->order_drop(m_fi, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_EQ(m_in->m_my_host, nullptr);
  EXPECT_EQ(m_in->m_level, LEVEL_GROUND);
  EXPECT_EQ(m_in->m_moves, 0);
  EXPECT_TRUE(m_in->m_acted);
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(3, 3)), m_in);
  EXPECT_TRUE(m_fi->m_cargo.empty());
}

TEST_F(DropTest, DropRefusals) {
  // Terrain the cargo cannot enter.
  set_terrain(MapLoc(3, 3), T_SEA);
  EXPECT_EQ(m_engine->order_drop(m_fi, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_IMPOSSIBLE);
  set_terrain(MapLoc(3, 3), T_PLAINS);
  // The host's type may not drop units.
  type("FI").cannot_drop_units = true;
  // Only the result is checked here, because m_out still holds OUT_IMPOSSIBLE from the sea case
  // and would prove nothing.
  EXPECT_EQ(m_engine->order_drop(m_fi, m_out, m_sink), GE::ORDER_GO_ON);
  type("FI").cannot_drop_units = false;
  // Someone else stands below.
  place("IN", 0, MapLoc(3, 3));
  m_out = 0;
  // An occupied square gives ORDER_BLOCKED, where the other refusals give ORDER_GO_ON.
  EXPECT_EQ(m_engine->order_drop(m_fi, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_NOT_HERE);
  EXPECT_EQ(m_in->m_my_host, m_fi);
  // A landed host.
  m_fi->m_landed = true;
  // The IN below is still there, so two refusals apply at once. OUT_IMPOSSIBLE instead of
  // OUT_NOT_HERE means the landed host takes precedence over the occupied square.
  EXPECT_EQ(m_engine->order_drop(m_fi, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_IMPOSSIBLE);
}

TEST_F(TransportOrdersTest, PickupLoadsTheGroundUnitAndSettlesTheCarrier) {
  type("LC").load_not_moving_only = false;
  EngineUnit* lc = place("LC", 0, MapLoc(4, 4), LEVEL_OVERFLIGHT);
  EngineUnit* in = place("IN", 0, MapLoc(4, 4));
  in->m_acted = true;
  // The refusal changes nothing that matters later: the same call succeeds once the unit has not
  // acted and has moves.
  EXPECT_EQ(m_engine->order_pickup(lc, m_out, m_sink), GE::ORDER_BLOCKED);
  EXPECT_EQ(m_out, GE::OUT_NO_MOVES);
  in->m_acted = false;
  in->m_moves = 3;
  EXPECT_EQ(m_engine->order_pickup(lc, m_out, m_sink), GE::ORDER_FINISHED);
  EXPECT_EQ(in->m_my_host, lc);
  EXPECT_EQ(in->m_moves, 0);
  EXPECT_TRUE(in->m_acted);
  ASSERT_NE(in->m_orders.current(), nullptr);
  EXPECT_EQ(in->m_orders.current()->m_kind, ORDER_SENTRY);
  EXPECT_EQ(lc->m_level, LEVEL_GROUND);
  // The carrier comes down from LEVEL_OVERFLIGHT onto the square its passenger has just given up.
  EXPECT_EQ(m_engine->ground_unit_at(MapLoc(4, 4)), lc);
}

TEST_F(TransportOrdersTest, PickupRefusesAForeignUnit) {
  EngineUnit* lc = place("LC", 0, MapLoc(4, 4), LEVEL_OVERFLIGHT);
  place("IN", 1, MapLoc(4, 4));
  EXPECT_EQ(m_engine->order_pickup(lc, m_out, m_sink), GE::ORDER_GO_ON);
  EXPECT_EQ(m_out, GE::OUT_IMPOSSIBLE);
  // A carrier that is not hovering.
  EngineUnit* low = place("LC", 0, MapLoc(6, 6));
  EXPECT_EQ(m_engine->order_pickup(low, m_out, m_sink), GE::ORDER_GO_ON);
}

}  // namespace
}  // namespace enginetest
