// Units carrying units: boarding rules, transfers between hosts, cargo order,
// host-chain tests and the automatic Sentry orders.
#include <gtest/gtest.h>

#include <climits>

#include "Source/unit_update_event.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

class StackingTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
  }
  static int32_t current_kind(const EngineUnit* u) {
    const EngineOrder* o = u->m_orders.current();
    return o ? o->m_kind : -1;
  }
};

TEST_F(StackingTest, LoadRules) {
  const MapLoc sq(3, 3);
  EngineUnit* lc = place("LC", 0, sq);
  EngineUnit* in = place("IN", 0, sq);
  // "Load Not Moving Only" refuses a moving unit and takes it standing.
  EXPECT_FALSE(m_engine->can_take_unit(*lc, *in, true));
  EXPECT_FALSE(m_engine->load_unit(in, lc, true));
  EXPECT_EQ(in->m_my_host, nullptr);
  EXPECT_TRUE(m_engine->load_unit(in, lc, false));
  EXPECT_EQ(in->m_my_host, lc);

  EngineUnit* ar = place("AR", 0, sq);
  EXPECT_FALSE(m_engine->load_unit(ar, lc, false)) << "not in the carry list";
  EngineUnit* foreign = place("IN", 1, sq);
  EXPECT_FALSE(m_engine->load_unit(foreign, lc, false)) << "another owner";
  EngineUnit* away = place("IN", 0, MapLoc(4, 3));
  EXPECT_FALSE(m_engine->load_unit(away, lc, false)) << "another square";
  EngineUnit* in2 = place("IN", 0, sq);
  EXPECT_TRUE(m_engine->load_unit(in2, lc, false));
  EngineUnit* in3 = place("IN", 0, sq);
  EXPECT_FALSE(m_engine->load_unit(in3, lc, false)) << "capacity 2 is full";
  EXPECT_FALSE(m_engine->can_take_type(*lc, BasicId("IN")));

  // A city without a capacity limit takes as many as it may carry.
  EngineUnit* city = place("CI", 0, MapLoc(8, 8));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(m_engine->load_unit(place("AR", 0, MapLoc(8, 8)), city, true));
  EXPECT_EQ(city->cargo_size(), 60);
}

TEST_F(StackingTest, NoUnitBoardsItselfOrACarrierItHolds) {
  const MapLoc sq(2, 2);
  // A transport that could carry transports: give TR its own type in the carry list.
  m_engine->m_unit_db.find_type(BasicId("TR"))->can_carry.push_back(TransportEntry{BasicId("TR"), false, false, 0, false});
  m_engine->m_unit_db.find_type(BasicId("TR"))->portage_capacity = 100;
  EngineUnit* outer = place("TR", 0, sq);
  EngineUnit* inner = place_in("TR", outer);
  EXPECT_FALSE(m_engine->load_unit(outer, outer, false));
  EXPECT_FALSE(m_engine->load_unit(outer, inner, false));
  EXPECT_EQ(m_engine->transfer_unit(outer, nullptr, inner, false, m_events), 19);
  EXPECT_EQ(outer->m_my_host, nullptr);
  EXPECT_EQ(inner->m_my_host, outer);
}

TEST_F(StackingTest, TransferIntoANestedCarrierThatOverflowsTheOuterHost) {
  const MapLoc sq(5, 5);
  EngineUnit* tr = place("TR", 0, sq);     // capacity 4
  EngineUnit* lc = place_in("LC", tr);     // size 2, room for 2 more inside it
  place_in("AR", tr);                      // size 2: the transport is full
  EngineUnit* in = place("IN", 0, sq);
  EXPECT_TRUE(m_engine->can_take_unit(*lc, *in, false)) << "the landing craft itself has room";
  EXPECT_EQ(m_engine->transfer_unit(in, nullptr, lc, false, m_events), 19);
  EXPECT_EQ(in->m_my_host, nullptr);
  EXPECT_TRUE(lc->m_cargo.empty());

  // A unit already inside the transport moves into the landing craft: no outer
  // host between them has to take more.
  EngineUnit* ar = tr->m_cargo.back();
  m_engine->unload_unit(ar);
  EngineUnit* in2 = place_in("IN", tr);
  EXPECT_EQ(m_engine->transfer_unit(in2, tr, lc, false, m_events), 0);
  EXPECT_EQ(in2->m_my_host, lc);
  EXPECT_EQ(tr->cargo_size(), 3);
}

TEST_F(StackingTest, TransferBetweenSeparateCarriersAndItsReports) {
  const MapLoc sq(6, 6);
  EngineUnit* a = place("TR", 0, sq);
  EngineUnit* b = place("TR", 0, sq);
  EngineUnit* in = place_in("IN", a);
  EngineUnit* second = place_in("IN", a);
  // Two ships on one square are not inside the same outermost unit.
  EXPECT_EQ(m_engine->transfer_unit(in, a, b, false, m_events), 19);
  EXPECT_EQ(in->m_my_host, a) << "a failed transfer restores the previous host";
  EXPECT_EQ(a->m_cargo, (std::vector<EngineUnit*>{in, second})) << "and the unit's place in its list";
  m_engine->unload_unit(second);
  EXPECT_EQ(m_engine->transfer_unit(in, b, a, false, m_events), 19) << "not the unit's host";

  // An unhosted unit may board any carrier on its square; the reports name the
  // changed fields, and the transport's "Sentry Loaded Units" puts it on sentry.
  EngineUnit* walker = place("IN", 0, sq);
  m_events.clear();
  EXPECT_EQ(m_engine->transfer_unit(walker, nullptr, b, false, m_events), 0);
  auto updates = of_type(m_events, EVENT_UNIT_UPDATE);
  ASSERT_EQ(updates.size(), 3u);
  const auto* host_update = static_cast<const UnitUpdateEvent*>(updates[0]);
  EXPECT_EQ(host_update->m_unit_id, walker->id());
  EXPECT_TRUE(host_update->changed(UPDATE_HOST));
  EXPECT_EQ(host_update->m_host_id, b->id());
  EXPECT_TRUE(static_cast<const UnitUpdateEvent*>(updates[1])->changed(UPDATE_CARGO));
  EXPECT_TRUE(static_cast<const UnitUpdateEvent*>(updates[2])->changed(UPDATE_ORDERS));
  EXPECT_EQ(current_kind(walker), ORDER_SENTRY);
}

TEST_F(StackingTest, SentryAndWake) {
  const MapLoc sq(1, 1);
  EngineUnit* tr = place("TR", 0, sq);
  EngineUnit* in = place_in("IN", tr);
  m_engine->sentry_if_host_sentries(in, m_events);
  EXPECT_EQ(current_kind(in), ORDER_SENTRY);
  m_engine->sentry_if_host_sentries(in, m_events);
  EXPECT_EQ(in->m_orders.size(), 1) << "already on sentry: nothing added";

  // Computer players keep their own orders.
  EngineUnit* tr_ai = place("TR", 1, sq);
  EngineUnit* in_ai = place_in("IN", tr_ai);
  m_engine->sentry_if_host_sentries(in_ai, m_events);
  EXPECT_EQ(current_kind(in_ai), -1);

  // A host with "Sentry Loaded Units" does not wake its cargo; one without does.
  m_engine->wake_if_host_does_not_sentry(in, m_events);
  EXPECT_EQ(current_kind(in), ORDER_SENTRY);
  EngineUnit* lc = place("LC", 0, sq);
  m_engine->unload_unit(in);
  ASSERT_TRUE(m_engine->load_unit(in, lc, false));
  m_engine->wake_if_host_does_not_sentry(in, m_events);
  EXPECT_EQ(current_kind(in), -1);
  EXPECT_EQ(in->m_orders.size(), 0) << "the Sentry order is gone";

  // Waking only touches the listed units of that player that sleep or stand sentry.
  EngineUnit* other = place("IN", 1, sq);
  other->m_orders.append(std::make_unique<EngineOrder>(ORDER_SLEEP));
  other->m_orders.advance();
  m_engine->wake_units({other->id()}, 0, m_events);
  EXPECT_EQ(current_kind(other), ORDER_SLEEP);
  m_engine->wake_units({other->id(), -5}, 1, m_events);
  EXPECT_EQ(current_kind(other), -1);
}

TEST_F(StackingTest, SentryOnAnIdleProducerCountsItBusy) {
  EngineUnit* city = place("CI", 0, MapLoc(2, 7));
  const int32_t idle_before = m_engine->m_dcalc[0]->m_idle_rt;
  city->m_orders.append(std::make_unique<ValueEngineOrder>(ORDER_ALERT, 0));
  m_engine->set_order_cursor(city, 0);  // Alert is an idle kind: nothing changes
  EXPECT_EQ(m_engine->m_dcalc[0]->m_idle_rt, idle_before);
  m_engine->sentry_units({city->id()}, 0, m_events);
  EXPECT_EQ(current_kind(city), ORDER_SENTRY);
  EXPECT_LT(m_engine->m_dcalc[0]->m_idle_rt, idle_before);
  m_engine->wake_units({city->id()}, 0, m_events);
  EXPECT_EQ(current_kind(city), ORDER_ALERT);
  EXPECT_EQ(m_engine->m_dcalc[0]->m_idle_rt, idle_before);
}

TEST_F(StackingTest, ReorderPutsXDirectlyBeforeY) {
  const MapLoc sq(7, 2);
  EngineUnit* city = place("CI", 0, sq);
  EngineUnit* a = place_in("IN", city);
  EngineUnit* b = place_in("AR", city);
  EngineUnit* c = place_in("EN", city);
  EXPECT_EQ(m_engine->reorder_cargo(city, c, a, m_events), 0);
  EXPECT_EQ(city->m_cargo, (std::vector<EngineUnit*>{c, a, b}));
  EXPECT_EQ(m_engine->reorder_cargo(city, a, a, m_events), 0);
  EXPECT_EQ(city->m_cargo, (std::vector<EngineUnit*>{c, a, b}));
  EngineUnit* outsider = place("IN", 0, sq);
  EXPECT_EQ(m_engine->reorder_cargo(city, outsider, a, m_events), 19);
  EXPECT_EQ(city->m_cargo, (std::vector<EngineUnit*>{c, a, b}));
}

TEST_F(StackingTest, HostChainTests) {
  const MapLoc sq(4, 8);
  EngineUnit* tr = place("TR", 0, sq);
  EngineUnit* lc = place_in("LC", tr);
  EngineUnit* in = place_in("IN", lc);
  EXPECT_TRUE(m_engine->hosts_allow_fire(*tr)) << "no host";
  EXPECT_FALSE(m_engine->hosts_allow_fire(*in));
  m_engine->m_unit_db.find_type(BasicId("LC"))->allow_hosted_fire = true;
  EXPECT_FALSE(m_engine->hosts_allow_fire(*in)) << "the transport above does not allow it";
  m_engine->m_unit_db.find_type(BasicId("TR"))->allow_hosted_fire = true;
  EXPECT_TRUE(m_engine->hosts_allow_fire(*in));
  EXPECT_TRUE(m_engine->has_moving_host(*in));
  EXPECT_FALSE(m_engine->has_moving_host(*tr));
  EXPECT_EQ(m_engine->outermost_host(in), tr);

  std::vector<BasicId> types;
  EXPECT_EQ(m_engine->collect_cargo_types(*tr, types), 2);
  EXPECT_EQ(types, (std::vector<BasicId>{BasicId("IN"), BasicId("LC")})) << "depth first, cargo before carrier";
}

}  // namespace
}  // namespace enginetest
