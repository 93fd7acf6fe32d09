/*
 * Checks the order classes: the name and class of each kind, cloning, equality, cargo pairs, idle
 * kinds and the production constructors. The populated orders come from samples::order, which
 * builds equal orders on each call, so a test can compare a changed or cloned order with a fresh
 * one. Loops run up to ORDER_KIND_COUNT, so a new kind is picked up by them but also needs a row
 * in the class table.
 */
#include "Source/unit_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "sample_records.h"
#include "settings/texts.h"

namespace {

class UnitOrderTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tests share the loaded texts.
  static void SetUpTestSuite() { load_texts(); }
};

}  // namespace

TEST_F(UnitOrderTest, KindNames) {
  EXPECT_STREQ(order_kind_name(47), "Place/Clear a Mine");
  EXPECT_STREQ(order_kind_name(0), "Launch Unit");
  EXPECT_STREQ(order_kind_name(48), "Move - ");
  EXPECT_STREQ(order_kind_name(50), "No Orders");
  EXPECT_STREQ(order_kind_name(-1), "No Orders");
  // Every kind has its own name.
  std::set<std::string> names;
  // A set drops duplicates, so its size equals the kind count only if no two names are the same.
  for (int k = 0; k < ORDER_KIND_COUNT; ++k) names.insert(order_kind_name(k));
  EXPECT_EQ(names.size(), static_cast<std::size_t>(ORDER_KIND_COUNT));
  EXPECT_EQ(names.count("No Orders"), 0u);

  char small[5];
  // Five bytes hold four characters and the terminating zero, so the name is cut to "Plac".
  order_kind_name(47, small, sizeof small);
  EXPECT_STREQ(small, "Plac");
}

TEST_F(UnitOrderTest, EveryKindHasItsClass) {
  struct Range {
    int first, last;
    OrderClass cls;
  };
  const Range table[] = {
      {0, 28, OrderClass::PLAIN},       {29, 30, OrderClass::PRODUCTION},
      {31, 32, OrderClass::PATH},       {33, 33, OrderClass::TARGET_PATH},
      {34, 37, OrderClass::PATH},       {38, 39, OrderClass::CARGO},
      {40, 41, OrderClass::TARGET_UNIT}, {42, 42, OrderClass::OFFSET_TARGET},
      {43, 47, OrderClass::VALUE},      {48, 48, OrderClass::MOVE},
      {49, 49, OrderClass::VALUE},
  };
  // Counts the kinds the table visits. The ranges add up to 29+2+2+1+4+2+2+1+5+1+1 = 50, so a
  // dropped range would show.
  int covered = 0;
  for (const Range& r : table)
    for (int k = r.first; k <= r.last; ++k, ++covered) {
      EXPECT_EQ(order_class_of_kind(k), r.cls) << k;
      auto o = make_order_of_kind(k);
      // ASSERT rather than EXPECT, because the next line reads through the pointer.
      ASSERT_NE(o, nullptr) << k;
      EXPECT_EQ(o->m_kind, k);
    }
  EXPECT_EQ(covered, ORDER_KIND_COUNT);
  for (int k : {-1, 50, 1000}) {
    EXPECT_EQ(order_class_of_kind(k), OrderClass::NONE);
    EXPECT_EQ(make_order_of_kind(k), nullptr);
  }
}

TEST_F(UnitOrderTest, CloneOfEveryKindIsDeepAndEqual) {
  for (int k = 0; k < ORDER_KIND_COUNT; ++k) {
    auto original = samples::order(k);
    std::unique_ptr<UnitOrder> copy(original->clone());
    // typeid of the dereferenced pointer gives the class of the object itself, so a clone cut down
    // to its base class is caught.
    EXPECT_EQ(typeid(*copy), typeid(*original)) << k;
    original.reset();  // the clone shares nothing with it (ASan would see)
    EXPECT_EQ(*copy, *samples::order(k)) << k;
  }
}

TEST_F(UnitOrderTest, EqualityNoticesEveryParameter) {
  auto base = [](int k) { return samples::order(k); };
  // Builds two equal orders, changes one and reports whether they now differ. The casts below are
  // valid only while the kind has that class, and each new value must differ from the one in
  // samples::order.
  auto differs = [&](int k, auto change) {
    auto a = base(k);
    change(*a);
    return !(*a == *base(k));
  };
  EXPECT_TRUE(differs(ORDER_ALERT, [](UnitOrder& o) { static_cast<ValueOrder&>(o).m_value = -1; }));
  EXPECT_TRUE(differs(ORDER_MOVE, [](UnitOrder& o) { static_cast<MoveOrder&>(o).m_forced = false; }));
  EXPECT_TRUE(differs(ORDER_MAINTAIN_POS, [](UnitOrder& o) { static_cast<OffsetTargetOrder&>(o).m_dy = 0; }));
  EXPECT_TRUE(differs(ORDER_PATROL_PATH,
                      [](UnitOrder& o) { static_cast<TargetPathOrder&>(o).m_waypoint_index = 0; }));
  EXPECT_TRUE(differs(ORDER_LOAD, [](UnitOrder& o) { static_cast<CargoOrder&>(o).m_cargo_counts[0] = 1; }));
  EXPECT_TRUE(differs(ORDER_MOVE_TO, [](UnitOrder& o) { static_cast<PathOrder&>(o).m_path.pop_back(); }));
  EXPECT_TRUE(differs(ORDER_BUILDING, [](UnitOrder& o) { static_cast<ProductionOrder&>(o).m_count = 0; }));
  // Same members, other class: a plain order of a value kind is not a ValueOrder.
  EXPECT_FALSE(UnitOrder(ORDER_ALERT) == ValueOrder(ORDER_ALERT, 0));
  EXPECT_TRUE(same_order(nullptr, nullptr));
  EXPECT_FALSE(same_order(base(4).get(), nullptr));
}

TEST_F(UnitOrderTest, CargoPairsHoldEachTypeOnce) {
  const int A = BasicId("IN").Value(), B = BasicId("AR").Value();
  // The second A removes the first pair and goes to the end: (A,1), (B,2) becomes (B,2), (A,3).
  CargoOrder order(ORDER_LOAD, {A, B, A}, {1, 2, 3}, 5);
  EXPECT_EQ(order.m_cargo_types, (std::deque<int32_t>{B, A}));
  EXPECT_EQ(order.m_cargo_counts, (std::deque<int32_t>{2, 3}));
  EXPECT_EQ(order.m_wait_turns, 5);

  order.remove_pair(12345);  // absent: nothing changes
  EXPECT_EQ(order.m_cargo_types, (std::deque<int32_t>{B, A}));
  EXPECT_EQ(order.m_cargo_counts, (std::deque<int32_t>{2, 3}));
  order.remove_pair(B);
  order.remove_pair(A);
  EXPECT_TRUE(order.m_cargo_types.empty());
  EXPECT_TRUE(order.m_cargo_counts.empty());

  // Any-type entries are negative and collapse like the others.
  order.add_pair(-1, INT_MAX);
  order.add_pair(-1, 4);
  // The later count replaces INT_MAX; the two are not added.
  EXPECT_EQ(order.m_cargo_counts, (std::deque<int32_t>{4}));
}

TEST_F(UnitOrderTest, IdleKinds) {
  std::set<int> idle;
  // Starts at -1 and includes ORDER_KIND_COUNT, so the numbers just outside the range are tested
  // as not idle.
  for (int k = -1; k <= ORDER_KIND_COUNT; ++k)
    if (is_idle_order_kind(k)) idle.insert(k);
  EXPECT_EQ(idle, (std::set<int>{7, 43, 44, 45, 49}));
}

TEST_F(UnitOrderTest, ProductionOrderConstructors) {
  ProductionOrder fresh(ORDER_PRODUCING, BasicId("IN"));
  EXPECT_EQ(fresh.m_turns_left, -1);
  EXPECT_EQ(fresh.m_start_turn, -1);
  EXPECT_EQ(fresh.m_remaining, -1);
  EXPECT_EQ(fresh.m_count, -1);
  // The third argument is the start turn, the fourth the turns left.
  ProductionOrder set(ORDER_BUILDING, BasicId("IN"), 3, 4, 5, 6);
  // Four different numbers, so two swapped arguments would fail.
  EXPECT_EQ(set.m_start_turn, 3);
  EXPECT_EQ(set.m_turns_left, 4);
  EXPECT_EQ(set.m_remaining, 5);
  EXPECT_EQ(set.m_count, 6);
}
