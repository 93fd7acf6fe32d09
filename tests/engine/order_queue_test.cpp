#include <gtest/gtest.h>

#include <climits>
#include <typeindex>
#include <typeinfo>

#include "engine/engine_order.h"

namespace {

std::type_index class_of(const EngineOrder& o) { return typeid(o); }

std::unique_ptr<EngineOrder> plain(int32_t kind) { return std::make_unique<EngineOrder>(kind); }

std::unique_ptr<PathEngineOrder> move_to(std::vector<MapLoc> locs, int32_t index) {
  return std::make_unique<PathEngineOrder>(ORDER_MOVE_TO, std::move(locs), index);
}

std::vector<int32_t> kinds(const OrderQueue& q) {
  std::vector<int32_t> out;
  for (const auto& o : q.m_list) out.push_back(o->m_kind);
  return out;
}

// A queue of plain orders of the given kinds, cursor at -1.
void fill(OrderQueue& q, std::initializer_list<int32_t> list) {
  for (int32_t k : list) q.append(plain(k));
}

}  // namespace

TEST(OrderQueueTest, CurrentAndAdvance) {
  OrderQueue q;
  EXPECT_EQ(q.current(), nullptr);
  q.advance();  // nothing on an empty list
  EXPECT_EQ(q.m_cursor, -1);

  fill(q, {ORDER_SENTRY, ORDER_SLEEP});
  EXPECT_EQ(q.current(), nullptr);  // -1: no current order yet
  q.advance();
  ASSERT_NE(q.current(), nullptr);
  EXPECT_EQ(q.current()->m_kind, ORDER_SENTRY);
  q.advance();
  EXPECT_EQ(q.current()->m_kind, ORDER_SLEEP);
  // Past the end the cursor keeps going and there is no current order.
  q.advance();
  EXPECT_EQ(q.m_cursor, 2);
  EXPECT_EQ(q.current(), nullptr);
  q.advance();
  EXPECT_EQ(q.m_cursor, 3);
  EXPECT_EQ(q.current(), nullptr);

  q.clear();
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.m_cursor, -1);
}

TEST(OrderQueueTest, RepeatOrdersGoesBackToTheFirst) {
  OrderQueue q;
  fill(q, {ORDER_SENTRY, ORDER_SLEEP, ORDER_REPEAT});
  q.m_cursor = 2;
  q.advance();
  EXPECT_EQ(q.m_cursor, 0);
  // A Repeat Orders order at the front loops on itself.
  OrderQueue r;
  fill(r, {ORDER_REPEAT, ORDER_SLEEP});
  r.advance();
  r.advance();
  EXPECT_EQ(r.m_cursor, 0);
}

TEST(OrderQueueTest, RemovePrevious) {
  OrderQueue q;
  fill(q, {ORDER_DIG_IN, ORDER_SENTRY, ORDER_SLEEP});
  EXPECT_FALSE(q.remove_previous(ORDER_DIG_IN));  // cursor -1
  q.m_cursor = 0;
  EXPECT_FALSE(q.remove_previous(ORDER_DIG_IN));  // nothing before the cursor
  EXPECT_EQ(q.size(), 3);
  EXPECT_EQ(q.m_cursor, 0);

  q.m_cursor = 2;
  EXPECT_FALSE(q.remove_previous(ORDER_DIG_IN));  // the one before is a Sentry
  EXPECT_EQ(q.size(), 3);
  EXPECT_TRUE(q.remove_previous(ORDER_SENTRY));
  EXPECT_EQ(kinds(q), (std::vector<int32_t>{ORDER_DIG_IN, ORDER_SLEEP}));
  EXPECT_EQ(q.m_cursor, 1);
  EXPECT_EQ(q.current()->m_kind, ORDER_SLEEP);  // the current order stays current

  // Just past the end the last order is the one before the cursor.
  q.m_cursor = 2;
  EXPECT_TRUE(q.remove_previous(ORDER_SLEEP));
  EXPECT_EQ(q.m_cursor, 1);
  EXPECT_EQ(q.current(), nullptr);
  // Further past the end there is no order just before the cursor.
  q.m_cursor = 5;
  EXPECT_FALSE(q.remove_previous(ORDER_DIG_IN));
  EXPECT_EQ(q.size(), 1);
  EXPECT_EQ(q.m_cursor, 5);
}

TEST(OrderQueueTest, InsertOnEmptyQueueBecomesCurrent) {
  OrderQueue q;
  EXPECT_EQ(q.insert_at_cursor(plain(ORDER_DIG_IN)), 0);
  EXPECT_EQ(q.m_cursor, 0);
  ASSERT_NE(q.current(), nullptr);
  EXPECT_EQ(q.current()->m_kind, ORDER_DIG_IN);

  // Cursor -1 on a filled queue: the new order goes first.
  OrderQueue r;
  fill(r, {ORDER_SENTRY, ORDER_SLEEP});
  EXPECT_EQ(r.insert_at_cursor(plain(ORDER_DIG_IN)), 0);
  EXPECT_EQ(kinds(r), (std::vector<int32_t>{ORDER_DIG_IN, ORDER_SENTRY, ORDER_SLEEP}));
  EXPECT_EQ(r.current()->m_kind, ORDER_DIG_IN);
}

TEST(OrderQueueTest, InsertInterruptsTheCurrentOrder) {
  OrderQueue q;
  fill(q, {ORDER_SENTRY, ORDER_SLEEP, ORDER_DIG_IN});
  q.m_cursor = 1;
  EXPECT_EQ(q.insert_at_cursor(plain(ORDER_BUILD_ROAD)), 1);
  EXPECT_EQ(kinds(q), (std::vector<int32_t>{ORDER_SENTRY, ORDER_BUILD_ROAD, ORDER_SLEEP, ORDER_DIG_IN}));
  EXPECT_EQ(q.current()->m_kind, ORDER_BUILD_ROAD);
  q.advance();
  EXPECT_EQ(q.current()->m_kind, ORDER_SLEEP);

  // With the cursor past the end nothing is interrupted; the new order is last
  // and current.
  OrderQueue r;
  fill(r, {ORDER_SENTRY});
  r.m_cursor = 4;
  EXPECT_EQ(r.insert_at_cursor(plain(ORDER_MINE)), 1);
  EXPECT_EQ(r.current()->m_kind, ORDER_MINE);
  EXPECT_EQ(r.size(), 2);
}

TEST(OrderQueueTest, InterruptedPathOrderDropsThePassedSquares) {
  const MapLoc a(1, 1), b(2, 2), c(3, 3), d(4, 4);
  OrderQueue q;
  q.append(move_to({a, b, c, d}, 2));
  q.advance();
  EXPECT_EQ(q.insert_at_cursor(plain(ORDER_BUILD_ROAD)), 0);
  ASSERT_EQ(q.size(), 2);
  EXPECT_EQ(q.current()->m_kind, ORDER_BUILD_ROAD);
  auto* path = dynamic_cast<PathEngineOrder*>(q.m_list[1].get());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->m_locs, (std::vector<MapLoc>{c, d}));
  EXPECT_EQ(path->m_index, 0);

  // An index beyond the list drops every square; one below 0 drops none.
  OrderQueue r;
  r.append(move_to({a, b}, 9));
  r.append(std::make_unique<PathEngineOrder>(ORDER_RANGE_FIRE, std::vector<MapLoc>{a, b}, -3));
  r.advance();
  r.insert_at_cursor(plain(ORDER_DIG_IN));
  auto* over = dynamic_cast<PathEngineOrder*>(r.m_list[1].get());
  EXPECT_TRUE(over->m_locs.empty());
  EXPECT_EQ(over->m_index, 0);
  r.m_cursor = 2;
  r.insert_at_cursor(plain(ORDER_DIG_IN));
  auto* under = dynamic_cast<PathEngineOrder*>(r.m_list[3].get());
  EXPECT_EQ(under->m_locs, (std::vector<MapLoc>{a, b}));
  EXPECT_EQ(under->m_index, 0);
}

TEST(OrderQueueTest, PathKinds) {
  std::vector<int32_t> path_kinds;
  for (int32_t k = -1; k <= ORDER_KIND_COUNT; ++k)
    if (is_path_order_kind(k)) path_kinds.push_back(k);
  EXPECT_EQ(path_kinds, (std::vector<int32_t>{31, 32, 34, 35, 36, 37}));
}

// ---- Conversions between the players' orders and the engine's ----

namespace {

// Every parameter of the player's order set to a value of its own.
void fill_order(UnitOrder& o) {
  const int32_t k = o.m_kind;
  switch (order_class_of_kind(k)) {
    case OrderClass::VALUE:
      static_cast<ValueOrder&>(o).m_value = 100 + k;
      break;
    case OrderClass::MOVE: {
      auto& m = static_cast<MoveOrder&>(o);
      m.m_direction = 5;
      m.m_forced = true;
      break;
    }
    case OrderClass::TARGET_UNIT:
      static_cast<TargetUnitOrder&>(o).m_target_id = 7000 + k;
      break;
    case OrderClass::OFFSET_TARGET: {
      auto& m = static_cast<OffsetTargetOrder&>(o);
      m.m_target_id = 7042;
      m.m_dx = -2;
      m.m_dy = 3;
      break;
    }
    case OrderClass::TARGET_PATH: {
      auto& m = static_cast<TargetPathOrder&>(o);
      m.m_target_id = 42;
      m.m_waypoint_index = 1;
      m.m_waypoints = {{1, 2}, {-3, 4}};
      break;
    }
    case OrderClass::CARGO: {
      auto& m = static_cast<CargoOrder&>(o);
      m.add_pair(BasicId("IN").Value(), 3);
      m.add_pair(-1, INT_MAX);
      m.m_wait_turns = 5 + k;
      break;
    }
    case OrderClass::PATH: {
      auto& m = static_cast<PathOrder&>(o);
      m.m_path = {MapLoc(1, 2), MapLoc(3, 4), MapLoc(5, 6)};
      m.m_path_index = k % 3;
      break;
    }
    case OrderClass::PRODUCTION: {
      auto& m = static_cast<ProductionOrder&>(o);
      m.m_product = BasicId("AR");
      m.m_start_turn = 4;
      m.m_turns_left = 2;
      m.m_remaining = 3;
      m.m_count = 5;
      break;
    }
    case OrderClass::PLAIN:
    case OrderClass::NONE:
      break;
  }
}

std::type_index engine_class_of_kind(int32_t k) {
  if (k <= ORDER_SUPPLY_DRAIN) return typeid(EngineOrder);
  switch (k) {
    case ORDER_PRODUCING:
    case ORDER_BUILDING:
      return typeid(ProductionEngineOrder);
    case ORDER_PATROL_PATH:
      return typeid(PatrolPathEngineOrder);
    case ORDER_LOAD:
    case ORDER_UNLOAD:
      return typeid(CargoEngineOrder);
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT:
      return typeid(UnitTargetEngineOrder);
    case ORDER_MAINTAIN_POS:
      return typeid(MaintainPosEngineOrder);
    case ORDER_MOVE:
      return typeid(MoveEngineOrder);
    case ORDER_PROD_EFF_TO:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS:
    case ORDER_BUILD_ROAD:
    case ORDER_MINE:
    case ORDER_ALERT:
      return typeid(ValueEngineOrder);
    default:
      return typeid(PathEngineOrder);
  }
}

}  // namespace

TEST(OrderConversionTest, EveryKindRoundTrips) {
  for (int32_t k = 0; k < ORDER_KIND_COUNT; ++k) {
    SCOPED_TRACE(k);
    auto original = make_order_of_kind(k);
    ASSERT_NE(original, nullptr);
    fill_order(*original);

    auto engine = make_engine_order(*original);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->m_kind, k);
    EXPECT_EQ(class_of(*engine), engine_class_of_kind(k));

    auto back = make_model_order(*engine);
    ASSERT_NE(back, nullptr);

    // What the player gets back: the same order, except that a new Producing
    // run starts afresh and a road or mine job's time is the engine's to set.
    std::unique_ptr<UnitOrder> expected(original->clone());
    if (k == ORDER_PRODUCING) {
      auto& p = static_cast<ProductionOrder&>(*expected);
      p.m_turns_left = INT_MAX;
      p.m_start_turn = 0;
      p.m_remaining = p.m_count;
    } else if (k == ORDER_BUILD_ROAD || k == ORDER_MINE) {
      static_cast<ValueOrder&>(*expected).m_value = 0;
    }
    EXPECT_TRUE(*back == *expected);

    // A clone is an independent order of the same class.
    std::unique_ptr<EngineOrder> copy(engine->clone());
    EXPECT_EQ(class_of(*copy), engine_class_of_kind(k));
    auto copy_back = make_model_order(*copy);
    ASSERT_NE(copy_back, nullptr);
    EXPECT_TRUE(*copy_back == *back);
  }
}

TEST(OrderConversionTest, EngineFieldsFromThePlayersOrder) {
  ProductionOrder producing(ORDER_PRODUCING, BasicId("AR"), 4, 2, 3, 5);
  auto e = make_engine_order(producing);
  auto* p = dynamic_cast<ProductionEngineOrder*>(e.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_unit_type, BasicId("AR"));
  EXPECT_EQ(p->m_turns_left, INT_MAX);
  EXPECT_EQ(p->m_start_turn, 0);
  EXPECT_EQ(p->m_count, 5);
  EXPECT_EQ(p->m_made, 0);

  TargetPathOrder patrol(ORDER_PATROL_PATH, 77, 1, {{1, -1}, {2, 0}});
  auto pe = make_engine_order(patrol);
  auto* pp = dynamic_cast<PatrolPathEngineOrder*>(pe.get());
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->m_base_id, 77);
  EXPECT_EQ(pp->m_index, 1);
  EXPECT_EQ(pp->m_offsets, (std::vector<PatrolPathEngineOrder::Offset>{{1, -1}, {2, 0}}));

  // Cargo pairs are taken pair by pair; a pair without partner is left out.
  CargoOrder load(ORDER_LOAD, 9);
  load.m_cargo_types = {1, 2, 3};
  load.m_cargo_counts = {10, 20};
  auto ce = make_engine_order(load);
  auto* c = dynamic_cast<CargoEngineOrder*>(ce.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_unit_types, (std::deque<int32_t>{1, 2}));
  EXPECT_EQ(c->m_counts, (std::deque<int32_t>{10, 20}));
  EXPECT_EQ(c->m_turn_limit, 9);
}

TEST(OrderConversionTest, ProductionCountsForThePlayer) {
  struct Case {
    int32_t kind, count, made, remaining;
  };
  const Case cases[] = {
      {ORDER_PRODUCING, 5, 2, 3},
      {ORDER_PRODUCING, 5, 5, 0},
      {ORDER_PRODUCING, INT_MAX, 7, INT_MAX},  // no limit stays no limit
      {ORDER_BUILDING, 4, 1, 3},
      {ORDER_BUILDING, INT_MAX, 0, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 1000 + c.made);
    ProductionEngineOrder e(c.kind, BasicId("AR"), 6, 11, c.count, c.made);
    auto m = make_model_order(e);
    auto* p = dynamic_cast<ProductionOrder*>(m.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_product, BasicId("AR"));
    EXPECT_EQ(p->m_turns_left, 6);
    EXPECT_EQ(p->m_start_turn, 11);
    EXPECT_EQ(p->m_remaining, c.remaining);
    EXPECT_EQ(p->m_count, c.count);
    if (c.kind == ORDER_BUILDING) {
      // A Building order goes back to the engine with all five fields.
      auto again = make_engine_order(*p);
      auto* b = dynamic_cast<ProductionEngineOrder*>(again.get());
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->m_turns_left, 6);
      EXPECT_EQ(b->m_start_turn, 11);
      EXPECT_EQ(b->m_count, c.count);
      EXPECT_EQ(b->m_made, c.made);
    }
  }
  // A remaining count that does not fit the number to make counts as none made.
  ProductionOrder odd(ORDER_BUILDING, BasicId("AR"), 1, 1, 9, 5);
  auto e = make_engine_order(odd);
  EXPECT_EQ(static_cast<ProductionEngineOrder&>(*e).m_made, 0);
}

TEST(OrderConversionTest, CargoListsGoBackAsTheyStand) {
  CargoEngineOrder e(ORDER_UNLOAD, INT_MAX);
  e.add_pair(5, 1);
  e.add_pair(5, 2);
  auto m = make_model_order(e);
  auto* c = dynamic_cast<CargoOrder*>(m.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_cargo_types, (std::deque<int32_t>{5, 5}));
  EXPECT_EQ(c->m_cargo_counts, (std::deque<int32_t>{1, 2}));
  EXPECT_EQ(c->m_wait_turns, INT_MAX);
}

TEST(OrderConversionTest, WrongClassOrKindGivesNoOrder) {
  // Orders from players whose class does not fit their kind.
  const ValueOrder value_as_path(ORDER_MOVE_TO, 3);
  const UnitOrder plain_as_producing(ORDER_PRODUCING);
  const TargetUnitOrder target_as_maintain(ORDER_MAINTAIN_POS, 8);
  const PathOrder path_as_move(ORDER_MOVE);
  const MoveOrder move_as_value(ORDER_BUILD_ROAD, 1, false);
  const UnitOrder plain_as_cargo(ORDER_LOAD);
  const PathOrder path_as_patrol(ORDER_PATROL_PATH);
  const UnitOrder out_high(ORDER_KIND_COUNT);
  const UnitOrder out_low(-1);
  for (const UnitOrder* o : std::initializer_list<const UnitOrder*>{
           &value_as_path, &plain_as_producing, &target_as_maintain, &path_as_move, &move_as_value,
           &plain_as_cargo, &path_as_patrol, &out_high, &out_low}) {
    SCOPED_TRACE(o->m_kind);
    EXPECT_EQ(make_engine_order(*o), nullptr);
  }
  // A parameterless kind takes any class; only its kind counts.
  const ValueOrder value_as_sentry(ORDER_SENTRY, 4);
  auto e = make_engine_order(value_as_sentry);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(class_of(*e), std::type_index(typeid(EngineOrder)));

  // The same for engine orders going out.
  EXPECT_EQ(make_model_order(EngineOrder(ORDER_MOVE_TO)), nullptr);
  EXPECT_EQ(make_model_order(ValueEngineOrder(ORDER_PRODUCING, 1)), nullptr);
  EXPECT_EQ(make_model_order(UnitTargetEngineOrder(ORDER_MAINTAIN_POS, 1)), nullptr);
  EXPECT_EQ(make_model_order(EngineOrder(ORDER_KIND_COUNT)), nullptr);
  EXPECT_EQ(make_model_order(EngineOrder(-5)), nullptr);
}
