// The rules of the unit queue: which own units await the player's orders this
// turn, the fourteen queue rules of the Control menu, the sort orders and the
// tests that standing-order processing asks of one unit. All are functions over
// the player's model, so they run without a window.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "Source/map_loc.h"
#include "settings/property_ids.h"

class GameUnit;
class GamePlayInterface;

// One queue rule: a set rule drops the units that match it.
struct QueueRuleRow {
  int rule;             // 1..14
  int command;          // its item of "Queue Rules..."
  PropertyId property;  // where it is kept
  bool default_on;
};
inline constexpr int kQueueRuleCount = 14;
extern const QueueRuleRow g_queue_rules[kQueueRuleCount];
// The row of a rule number or menu command; null when none.
const QueueRuleRow* queue_rule_by_number(int rule);
const QueueRuleRow* queue_rule_by_command(int command);

// rules[n] for rule n (index 0 unused).
struct QueueRules {
  std::array<bool, kQueueRuleCount + 1> on{};
  bool operator[](int rule) const { return rule >= 1 && rule <= kQueueRuleCount && on[static_cast<size_t>(rule)]; }
  void set(int rule, bool value) {
    if (rule >= 1 && rule <= kQueueRuleCount) on[static_cast<size_t>(rule)] = value;
  }
  // From the property store (missing values take the rule's default).
  static QueueRules from_properties();
};

// Whether an enemy stands next to a square at a level (the client's own test).
using EnemyAdjacentFunc = std::function<bool(MapLoc square, int32_t level)>;

// The kind of the unit's current order; -1 when it has none.
int32_t current_order_kind(const GameUnit& unit);
bool unit_matches_rule(const GameUnit& unit, int rule, const EnemyAdjacentFunc& enemy_adjacent);

// Whether a unit must be offered to the player (the steps of the processing's
// test, in order). May set the unit's saw-enemy mark.
bool unit_wants_player(GamePlayInterface& model, GameUnit& unit, const QueueRules& rules,
                       const EnemyAdjacentFunc& enemy_adjacent);
// A unit in orbit or re-entry that will crash unless the player acts.
bool must_reenter_or_detonate(const GameUnit& unit);

// The default sort modes 0..7: closest to the cursor, farthest, most movement
// points, least, has orders, no orders, has moved, has not moved.
enum QueueSortMode : int {
  SORT_CLOSEST = 0,
  SORT_FARTHEST = 1,
  SORT_MOST_MOVES = 2,
  SORT_LEAST_MOVES = 3,
  SORT_HAS_ORDERS = 4,
  SORT_NO_ORDERS = 5,
  SORT_HAS_MOVED = 6,
  SORT_NOT_MOVED = 7,
};
// Stable: units with equal keys keep their order. Out-of-range modes do nothing.
void sort_queue(std::deque<GameUnit*>& queue, int mode, const GamePlayInterface& model, MapLoc from);

// The sort-now commands (2243..2250) and the default-sort commands (2251..2257,
// 2268) as sort modes; -1 for other ids.
int sort_mode_of_command(int command);
int default_sort_mode_of_command(int command);
int default_sort_command(int mode);

// Whether the order kind ends processing of the unit when its queue rule is off
// (the standing kinds that need no engine call); the rule number or 0.
int standing_kind_rule(int32_t kind);
