// The look-ups of what a unit's current order produces or builds.
#include "Source/order_lookups.h"

#include <gtest/gtest.h>

#include <memory>

#include "Source/game_unit.h"
#include "Source/unit_order.h"

namespace {

// Index results from 0 up are positions in the type list, and negative ones are reasons. For
// production, -2 means no unit, -1 no order or an unrelated one, and -3 an efficiency order.
TEST(OrderLookups, TheCurrentOrderOrTheFirstDecides) {
  const std::vector<BasicId> types = {BasicId("IN"), BasicId("AR")};
  EXPECT_EQ(current_production_type_index(nullptr, types), -2);
  GameUnit unit(1, BasicId("CI"), 3, 0, 10, false, false, 0, 0, NO_UNIT_ID, {}, MapLoc(1, 1), false, false, 100, 0,
                "City", 0, 0, 3, false, false);
  EXPECT_EQ(current_production_type_index(&unit, types), -1);
  unit.m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("AR"), -1, -1, 4, 4));
  unit.m_cur_order = -1;  // judged by the first order
  EXPECT_EQ(current_production_type_index(&unit, types), 1);
  EXPECT_EQ(current_production_count(&unit), 4);
  // A producing order is not a building order, so the build look-up gives -2, the same answer as
  // for a type missing from the list.
  EXPECT_EQ(current_build_type_index(&unit, types), -2);
  EXPECT_EQ(prod_eff_target(&unit), -1);
  // The current index stays -1 from here on, so the list is emptied before each new order to make
  // that order the first.
  unit.m_orders.clear();
  unit.m_orders.push_back(std::make_unique<ValueOrder>(ORDER_PROD_EFF_TO, 70));
  EXPECT_EQ(current_production_type_index(&unit, types), -3);
  EXPECT_EQ(prod_eff_target(&unit), 70);
  EXPECT_EQ(current_production_count(&unit), 0);
  unit.m_orders.clear();
  unit.m_orders.push_back(std::make_unique<ValueOrder>(ORDER_SKIP_TURNS, 2));
  EXPECT_EQ(current_production_type_index(&unit, types), -1);
  unit.m_orders.clear();
  unit.m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_BUILDING, BasicId("XX")));
  EXPECT_EQ(current_build_type_index(&unit, types), -2);
  unit.m_orders.clear();
  unit.m_orders.push_back(std::make_unique<ProductionOrder>(ORDER_BUILDING, BasicId("IN")));
  EXPECT_EQ(current_build_type_index(&unit, types), 0);
}

}  // namespace
