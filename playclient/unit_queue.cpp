/*
 * Decides which units are put before the player and in what order. QueueRules is filled from the
 * stored properties through g_queue_rules, and unit_wants_player weighs those switches against a
 * unit's orders, moves, alert state and host. sort_queue then reorders a queue of unit pointers in
 * place, without owning the units. The lookups at the end translate between menu commands and sort
 * modes. Nearly everything here just reads the units, but unit_wants_player can set a unit's alert
 * flag.
 */
#include "playclient/unit_queue.h"

#include <algorithm>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "settings/property_store.h"
#include "settings/unit_type.h"

// Ties a rule number to its menu command and its stored property. Rule numbers run from 1 to 14
// and are used as literals throughout the code below, so renumbering a row means changing those
// too.
const QueueRuleRow g_queue_rules[kQueueRuleCount] = {
    {1, 2270, PROP_Q_I_SENTRY, true},         {2, 2275, PROP_Q_I_SLEEP, true},
    {3, 2272, PROP_Q_I_CONST, true},          {4, 2274, PROP_Q_I_PTYPES, true},
    {5, 2271, PROP_Q_I_ITYPES, true},         {6, 2276, PROP_Q_I_RDBLD, true},
    {7, 2277, PROP_Q_I_MINER, true},          {8, 2282, PROP_Q_I_DIGIN, true},
    {9, 2283, PROP_Q_I_EXPLOIT, true},        {10, 2284, PROP_Q_I_SKIP, true},
    {11, 2285, PROP_Q_I_REST, true},          {12, 2382, PROP_Q_I_SAW_ENEMY, false},
    {13, 2435, PROP_Q_I_SAW_ENEMY_NO_SPEED, false}, {14, 2846, PROP_Q_I_SAW_ENEMY_ADJ, false},
};

// Returns a pointer into the static table, or null for a number that has no row.
const QueueRuleRow* queue_rule_by_number(int rule) {
  for (const QueueRuleRow& row : g_queue_rules)
    if (row.rule == rule) return &row;
  return nullptr;
}

const QueueRuleRow* queue_rule_by_command(int command) {
  for (const QueueRuleRow& row : g_queue_rules)
    if (row.command == command) return &row;
  return nullptr;
}

QueueRules QueueRules::from_properties() {
  QueueRules rules;
  // Sets the rules 1 to 14 one by one, so the result is a snapshot; a property changed later shows
  // up only in a newly built set.
  for (const QueueRuleRow& row : g_queue_rules) rules.set(row.rule, get_bool_property(row.property));
  return rules;
}

int32_t current_order_kind(const GameUnit& unit) {
  // An index of -1 or one past the end means that the unit has no current order. Both give -1, as
  // does an empty slot.
  if (unit.m_cur_order < 0 || static_cast<size_t>(unit.m_cur_order) >= unit.m_orders.size()) return -1;
  const UnitOrder* order = unit.m_orders[static_cast<size_t>(unit.m_cur_order)].get();
  return order ? order->m_kind : -1;
}

namespace {

bool type_can_move(const GameUnit& unit) { return unit.m_type_rec && unit.m_type_rec->speed != 0; }
bool type_is_producer(const GameUnit& unit) { return unit.m_type_rec && unit.m_type_rec->is_producer; }

// The order kinds each order-kind rule covers.
struct KindRule {
  int rule;
  std::vector<int32_t> kinds;
};
// Built once on first use. Rules missing here, such as 4 or 12, do not depend on the order kind
// and are judged in the switch of unit_matches_rule.
const std::vector<KindRule>& kind_rules() {
  static const std::vector<KindRule> rows = {
      {1, {ORDER_SENTRY}},       {2, {ORDER_SLEEP}},       {3, {ORDER_BUILDING}},
      {6, {ORDER_BUILD_ROAD}},   {7, {ORDER_MINE}},        {9, {ORDER_EXPLOIT}},
      {10, {ORDER_REST, ORDER_SKIP_TURNS, ORDER_SKIP_TO_TURN}}, {11, {ORDER_REST_FULL}},
  };
  return rows;
}

}  // namespace

// Tells whether the unit falls under the rule, regardless of whether the player has that rule
// switched on. A unit without a current order has kind -1 and matches none of the kind rules.
bool unit_matches_rule(const GameUnit& unit, int rule, const EnemyAdjacentFunc& enemy_adjacent) {
  const int32_t kind = current_order_kind(unit);
  for (const KindRule& row : kind_rules())
    if (row.rule == rule) return std::find(row.kinds.begin(), row.kinds.end(), kind) != row.kinds.end();
  switch (rule) {
    case 4: return type_is_producer(unit);
    case 5: return unit.m_type_rec && unit.m_type_rec->ignore_type;
    case 12:
    case 13: return unit.m_alerted;
    // Without an adjacency function the answer is false rather than a failed call.
    case 14: return enemy_adjacent && enemy_adjacent(unit.m_loc, unit.m_level);
    default: return false;  // 8: no unit is dropped for being dug in
  }
}

// Goes the other way, from an order kind to its rule, with 0 for a kind that has none. Both
// production kinds give rule 4 here, while unit_matches_rule judges rule 4 by the unit's type.
int standing_kind_rule(int32_t kind) {
  switch (kind) {
    case ORDER_SENTRY: return 1;
    case ORDER_SLEEP: return 2;
    case ORDER_REST_FULL: return 11;
    case ORDER_REST: case ORDER_SKIP_TO_TURN: case ORDER_SKIP_TURNS: return 10;
    case ORDER_PRODUCING: case ORDER_PROD_EFF_TO: return 4;
    case ORDER_BUILDING: return 3;
    case ORDER_BUILD_ROAD: return 6;
    case ORDER_MINE: return 7;
    case ORDER_EXPLOIT: return 9;
    default: return 0;
  }
}

bool must_reenter_or_detonate(const GameUnit& unit) {
  const UnitType* type = unit.m_type_rec;
  // Applies only when both moves and fuel are used up; with either left the unit still has other
  // choices.
  if (!type || unit.m_moves != 0 || unit.m_fuel != 0) return false;
  if (unit.in_orbit() && !unit.is_reentering())
    return type->range != 0 && type->can_reenter && type->reentry_cost == 0;
  return unit.is_reentering() && type->can_detonate;
}

// The tests run from top to bottom and the first that applies decides, so their order is part of
// the rules. True means that the unit should be shown to the player.
bool unit_wants_player(GamePlayInterface& model, GameUnit& unit, const QueueRules& rules,
                       const EnemyAdjacentFunc& enemy_adjacent) {
  const UnitType* type = unit.m_type_rec;
  const bool can_move = type_can_move(unit);
  // 1: cargo next to an enemy.
  if (!rules[14] && unit.m_moves > 0 && unit.m_host_id != NO_UNIT_ID && enemy_adjacent &&
      enemy_adjacent(unit.m_loc, unit.m_level)) {
    // This test stands before the one for ignored types, so threatened cargo is shown even if its
    // type is normally skipped. The flag is set on the unit itself and outlasts this call.
    unit.m_alerted = true;
    return true;
  }
  if (type && type->ignore_type && rules[5]) return false;
  // Rule 12 silences alerts for units that can move, rule 13 for those that cannot. A silenced
  // alert does not hide the unit; the tests below still decide.
  if (unit.m_alerted && ((can_move && !rules[12]) || (!can_move && !rules[13]))) return true;
  // With no moves left, a unit that is in orbit, in reentry with fuel, or below the surface can do
  // nothing more this turn, unless its type belongs in that orbit or depth.
  if (unit.m_moves == 0) {
    if (unit.in_orbit() && !unit.is_reentering() && !(type && type->is_orbital())) return false;
    if (unit.is_reentering() && unit.m_fuel > 0) return false;
    if (unit.is_sub_level() && !(type && type->is_sub_level())) return false;
  }
  const int32_t kind = current_order_kind(unit);
  if (kind >= 0) {
    if ((kind == ORDER_SENTRY && rules[1]) || (kind == ORDER_SLEEP && rules[2]) ||
        (kind == ORDER_REST_FULL && rules[11]) || (kind == ORDER_PRODUCING && rules[4]) ||
        (kind == ORDER_EXPLOIT && rules[9]))
      return false;
    // These kinds return before the tests for moves and host, so a unit that has one of them is
    // shown even with no moves left.
    switch (kind) {
      case ORDER_DIG_IN: case ORDER_REPAIR_HOST: case ORDER_PROD_EFF_TO: case ORDER_REST:
      case ORDER_SKIP_TURNS: case ORDER_SKIP_TO_TURN: case ORDER_MINE: case ORDER_BUILD_ROAD:
      case ORDER_BUILDING: return true;
      default: break;
    }
  } else if (!can_move && type_is_producer(unit)) {
    // An immobile producer without an order is left out.
    return false;
  }
  if (must_reenter_or_detonate(unit)) return true;
  if (unit.m_moves == 0 && unit.m_acted) return false;
  GameUnit* host = unit.m_host_id != NO_UNIT_ID ? model.find_unit(unit.m_host_id) : nullptr;
  // An orbital unit still on the ground aboard a host depends on that host: it is shown only if
  // the host can launch and has not acted yet.
  if (!unit.in_orbit() && type && type->is_orbital() && host)
    return host->m_type_rec && host->m_type_rec->can_launch && !host->m_acted;
  if (host) {
    const int32_t host_kind = current_order_kind(*host);
    // Cargo of a host that is unloading is shown even if it has no moves of its own.
    if (host_kind == ORDER_UNLOAD_ALL || host_kind == ORDER_UNLOAD_TILL_EMPTY) return true;
  }
  // For whatever is left, an immobile unit is shown and a mobile one needs at least one move.
  return !can_move || unit.m_moves > 0;
}

void sort_queue(std::deque<GameUnit*>& queue, int mode, const GamePlayInterface& model, MapLoc from) {
  auto by = [&queue](auto key) {
    // The sort is stable, so units with equal keys keep their earlier order and one sort can
    // refine another. With moves 3, 5, 3 and most moves first, the 5 comes to the front and the
    // two 3s stay as they were.
    std::stable_sort(queue.begin(), queue.end(), [&key](const GameUnit* a, const GameUnit* b) { return key(a) < key(b); });
  };
  auto dist = [&model, from](const GameUnit* u) { return model.distance(u->m_loc, from); };
  // The size is made signed because SORT_HAS_ORDERS negates it; an unsigned value would wrap
  // round, and units with no orders would come first.
  auto orders = [](const GameUnit* u) { return static_cast<long>(u->m_orders.size()); };
  switch (mode) {
    case SORT_CLOSEST: by(dist); break;
    case SORT_FARTHEST: by([&dist](const GameUnit* u) { return -dist(u); }); break;
    case SORT_MOST_MOVES: by([](const GameUnit* u) { return -u->m_moves; }); break;
    case SORT_LEAST_MOVES: by([](const GameUnit* u) { return u->m_moves; }); break;
    case SORT_HAS_ORDERS: by([&orders](const GameUnit* u) { return -orders(u); }); break;
    case SORT_NO_ORDERS: by(orders); break;
    // The smaller key comes first, so units that have acted get 0 here and 1 in the opposite mode.
    case SORT_HAS_MOVED: by([](const GameUnit* u) { return u->m_acted ? 0 : 1; }); break;
    case SORT_NOT_MOVED: by([](const GameUnit* u) { return u->m_acted ? 1 : 0; }); break;
    // An unknown mode leaves the queue as it is.
    default: break;
  }
}

namespace {
// Sort-now commands by mode.
constexpr int kSortNow[8] = {2249, 2248, 2247, 2246, 2245, 2244, 2243, 2250};
// Indexed by sort mode, in the same mode order as the table above. The last id breaks the run, so
// a mode cannot be had by subtraction: 2253 is mode 2 and 2268 is mode 7.
constexpr int kDefaultSort[8] = {2251, 2252, 2253, 2254, 2255, 2256, 2257, 2268};
int index_of(const int (&table)[8], int command) {
  for (int i = 0; i < 8; ++i)
    if (table[i] == command) return i;
  // Means that the command is not in the table, which lets a caller test whether an id is a sort
  // command at all.
  return -1;
}
}  // namespace

int sort_mode_of_command(int command) { return index_of(kSortNow, command); }
int default_sort_mode_of_command(int command) { return index_of(kDefaultSort, command); }
// The reverse of the lookup above; a mode outside 0 to 7 gives -1 instead of reading past the
// table.
int default_sort_command(int mode) { return mode >= 0 && mode < 8 ? kDefaultSort[mode] : -1; }
