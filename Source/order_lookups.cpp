/*
 * Tells what a unit is building or producing by picking one order from its queue and reading that
 * order's own fields. The look-ups share judged_order for the choice. Before a static_cast they
 * check has_members_of as well as the kind, so the cast does not rest on the kind alone.
 */
#include "Source/order_lookups.h"

#include <algorithm>

#include "Source/game_unit.h"
#include "Source/unit_order.h"

namespace {

// An index past the end gives null, so the type look-ups answer -1 for it, as they do for an empty
// queue.
const UnitOrder* judged_order(const GameUnit& u) {
  if (u.m_orders.empty()) return nullptr;
  const size_t i = u.m_cur_order < 0 ? 0 : static_cast<size_t>(u.m_cur_order);
  return i < u.m_orders.size() ? u.m_orders[i].get() : nullptr;
}

// A missing type gives -2, keeping it apart from the -1 that the callers return when there is no
// order to judge.
int index_of(BasicId type, const std::vector<BasicId>& types) {
  auto it = std::find(types.begin(), types.end(), type);
  return it == types.end() ? -2 : static_cast<int>(it - types.begin());
}

}  // namespace

int current_build_type_index(const GameUnit* unit, const std::vector<BasicId>& types) {
  if (!unit) return -2;
  const UnitOrder* o = judged_order(*unit);
  if (!o) return -1;
  if (o->m_kind == ORDER_BUILDING && o->has_members_of(OrderClass::PRODUCTION))
    return index_of(static_cast<const ProductionOrder*>(o)->m_product, types);
  return -2;
}

int current_production_type_index(const GameUnit* unit, const std::vector<BasicId>& types) {
  if (!unit) return -2;
  const UnitOrder* o = judged_order(*unit);
  if (!o) return -1;
  switch (o->m_kind) {
    case ORDER_PRODUCING:
      return o->has_members_of(OrderClass::PRODUCTION) ? index_of(static_cast<const ProductionOrder*>(o)->m_product, types)
                                                       : -2;
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS: return -1;
    case ORDER_PROD_EFF_TO: return -3;
    default: return -2;
  }
}

int prod_eff_target(const GameUnit* unit) {
  const UnitOrder* o = unit ? judged_order(*unit) : nullptr;
  // A target of -1 could not be told from having no such order.
  if (!o || o->m_kind != ORDER_PROD_EFF_TO || !o->has_members_of(OrderClass::VALUE)) return -1;
  return static_cast<const ValueOrder*>(o)->m_value;
}

int current_production_count(const GameUnit* unit) {
  const UnitOrder* o = unit ? judged_order(*unit) : nullptr;
  if (!o || o->m_kind != ORDER_PRODUCING || !o->has_members_of(OrderClass::PRODUCTION)) return 0;
  return static_cast<const ProductionOrder*>(o)->m_count;
}
