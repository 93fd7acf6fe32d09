// The commands the AI player sends: generic senders, the one-purpose commands
// and the order builders that give a unit a short order list.
#include <memory>
#include <utility>

#include "Source/command.h"
#include "Source/commands.h"
#include "ai/ai_library.h"
#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

// The sink never keeps the command: it is freed as soon as the call returns.
int send_once(std::unique_ptr<Command> command) { return send_ai_command(*command); }

std::unique_ptr<UnitOrder> plain(int32_t kind) { return std::make_unique<UnitOrder>(kind); }

// Road and mine work carry a value, which the engine sets when the work starts.
std::unique_ptr<UnitOrder> work(int32_t kind) { return std::make_unique<ValueOrder>(kind, 0); }

// The path holds just the destination square. Every two-step builder below relies on this, since a
// waypoint is sent as an order of its own instead of as a second square in one path.
std::unique_ptr<UnitOrder> path_to(int32_t kind, MapLoc square) {
  return std::make_unique<PathOrder>(kind, std::vector<MapLoc>{square}, 0);
}

}  // namespace

// The other order senders here end in this call. cur_order is the index of the order to begin
// with: builders of fresh lists pass 0, clear_orders passes -1 with an empty list, and
// insert_go_home passes the unit's own index. The caller's list is empty afterwards whatever the
// result, so it can't be sent a second time.
int PluginAIPlayer::send_orders(OrderList& orders, int32_t cur_order, int32_t unit_id, bool run) {
  // The command clones the orders; ours go once it is sent.
  const int result =
      send_once(std::make_unique<OrdersCommand>(command_player(), unit_id, orders, cur_order, run));
  orders.clear();
  return result;
}

// Takes ownership of the order and wraps it in a list of one, so index 0 is the only valid start.
int PluginAIPlayer::send_order(std::unique_ptr<UnitOrder> order, int32_t unit_id, bool run) {
  OrderList orders;
  orders.push_back(std::move(order));
  return send_orders(orders, 0, unit_id, run);
}

int PluginAIPlayer::run_unit(int32_t unit_id) {
  return send_once(std::make_unique<UnitIdCommand>(command_player(), unit_id));
}

// An empty list goes with index -1 because there is no order that could be the current one.
int PluginAIPlayer::clear_orders(int32_t unit_id) {
  OrderList none;
  return send_orders(none, -1, unit_id, false);
}

int PluginAIPlayer::disband_unit(const AIUnit& unit) {
  return send_once(
      std::make_unique<IdListCommand>(CMD_DISBAND, command_player(), std::vector<int32_t>{unit.m_unit_id}));
}

namespace {

// Orders are unique pointers, which can't be copied out of a braced initializer list, so they are
// taken by value and moved in. The fold over the comma operator pushes them strictly left to
// right, so the argument order is the order of the list. Pointers to derived orders convert to
// UnitOrder pointers on the push.
template <class... Orders>
OrderList list_of(Orders... orders) {
  OrderList list;
  (list.push_back(std::move(orders)), ...);
  return list;
}

}  // namespace

// The own-square test runs only after the command came back as RESULT_NOT_POSSIBLE. Other results
// are passed on unchanged, and so is this one when the unit is no longer held or stands elsewhere.
int PluginAIPlayer::order_move_to(int32_t unit_id, MapLoc square, bool run) {
  const int result = send_order(path_to(ORDER_MOVE_TO, square), unit_id, run);
  // A unit already on the square has arrived, whatever a host that finds
  // nothing to do for the order answers.
  if (result == RESULT_NOT_POSSIBLE)
    if (const AIUnit* unit = own_unit(unit_id); unit && unit->m_loc == square) return 0;
  return result;
}

int PluginAIPlayer::order_drop_and_move(int32_t unit_id, MapLoc square, bool run) {
  OrderList orders = list_of(plain(ORDER_DROP), path_to(ORDER_MOVE_TO, square));
  return send_orders(orders, 0, unit_id, run);
}

// Two separate move orders make the unit pass through via. With a single move order to square, the
// choice of route would not be fixed by this code.
int PluginAIPlayer::order_move_by(int32_t unit_id, MapLoc via, MapLoc square, bool run) {
  OrderList orders = list_of(path_to(ORDER_MOVE_TO, via), path_to(ORDER_MOVE_TO, square));
  return send_orders(orders, 0, unit_id, run);
}

int PluginAIPlayer::order_go_home(int32_t unit_id, bool run) {
  return send_order(plain(ORDER_GO_HOME), unit_id, run);
}

int PluginAIPlayer::order_explore(int32_t unit_id, bool run) {
  return send_order(plain(ORDER_EXPLORE), unit_id, run);
}

int PluginAIPlayer::order_move_then_explore(int32_t unit_id, MapLoc square, bool run) {
  OrderList orders = list_of(path_to(ORDER_MOVE_TO, square), plain(ORDER_EXPLORE));
  return send_orders(orders, 0, unit_id, run);
}

int PluginAIPlayer::order_escort(int32_t unit_id, int32_t escorted_id, bool run) {
  return send_order(std::make_unique<TargetUnitOrder>(ORDER_ESCORT, escorted_id), unit_id, run);
}

int PluginAIPlayer::order_range_fire(int32_t unit_id, MapLoc square, bool run) {
  return send_order(path_to(ORDER_RANGE_FIRE, square), unit_id, run);
}

int PluginAIPlayer::order_patrol(int32_t unit_id, MapLoc square, bool run) {
  return send_order(path_to(ORDER_PATROL_LOCATION, square), unit_id, run);
}

int PluginAIPlayer::order_go_home_then_move(int32_t unit_id, MapLoc square, bool run) {
  OrderList orders = list_of(plain(ORDER_GO_HOME), path_to(ORDER_MOVE_TO, square));
  return send_orders(orders, 0, unit_id, run);
}

int PluginAIPlayer::order_launch(int32_t unit_id, bool run) { return send_order(plain(ORDER_LAUNCH), unit_id, run); }

int PluginAIPlayer::order_exploit(int32_t unit_id, bool run) {
  return send_order(plain(ORDER_EXPLOIT), unit_id, run);
}

int PluginAIPlayer::order_build_road_at(int32_t unit_id, MapLoc square) {
  OrderList orders = list_of(path_to(ORDER_MOVE_TO, square), work(ORDER_BUILD_ROAD));
  return send_orders(orders, 0, unit_id, false);
}

int PluginAIPlayer::order_mine_at(int32_t unit_id, MapLoc square) {
  OrderList orders = list_of(path_to(ORDER_MOVE_TO, square), work(ORDER_MINE));
  return send_orders(orders, 0, unit_id, false);
}

int PluginAIPlayer::order_supply(int32_t unit_id, bool drain, bool run) {
  const int32_t kind = drain ? ORDER_SUPPLY_DRAIN : ORDER_SUPPLY_PRODUCER;
  return send_order(std::make_unique<ValueOrder>(kind, unit_id), unit_id, run);
}

int PluginAIPlayer::order_reenter(int32_t unit_id, bool run) {
  return send_order(plain(ORDER_REENTER), unit_id, run);
}

int PluginAIPlayer::order_detonate(int32_t unit_id, bool run) {
  return send_order(plain(ORDER_DETONATE), unit_id, run);
}

int PluginAIPlayer::order_change(int32_t unit_id, bool run) { return send_order(plain(ORDER_CHANGE), unit_id, run); }
int PluginAIPlayer::order_rise(int32_t unit_id, bool run) { return send_order(plain(ORDER_RISE), unit_id, run); }
int PluginAIPlayer::order_dive(int32_t unit_id, bool run) { return send_order(plain(ORDER_DIVE), unit_id, run); }

int PluginAIPlayer::order_dig_in(int32_t unit_id, bool run) {
  return send_order(plain(ORDER_DIG_IN), unit_id, run);
}

// Rebuilds the queue from clones, since the unit's record keeps its own orders. With orders A, B,
// C, D and current index 2, the list sent is A, B, go home, C. The index sent is still 2, which
// now names the go-home order, so that one comes first and C follows it.
int PluginAIPlayer::insert_go_home(const AIUnit& unit, bool run) {
  OrderList orders;
  const auto size = static_cast<int32_t>(unit.m_orders.size());
  const int32_t cur = unit.m_cur_order;
  // Before the current order; an index past the queue counts as its end.
  const int32_t before = cur < 0 ? 0 : (cur < size ? cur : size);
  for (int32_t i = 0; i < before; ++i)
    if (unit.m_orders[i]) orders.emplace_back(unit.m_orders[i]->clone());
  orders.push_back(plain(ORDER_GO_HOME));
  // The queue's last order is left out.
  for (int32_t i = before; i < size - 1; ++i)
    if (unit.m_orders[i]) orders.emplace_back(unit.m_orders[i]->clone());
  return send_orders(orders, cur, unit.m_unit_id, run);
}

// Draws types at random from the script list until one can enter the target's terrain, then sends
// move, road and building orders as one list. If no type fits, or the list is empty, nothing is
// sent and 20 is returned.
int PluginAIPlayer::order_build_at(int32_t unit_id, int list, MapLoc target) {
  std::vector<BasicId> types;
  get_type_list(m_script, list, types);
  const TerrainCategory* category = m_regions.category_at(target);
  // Every draw removes a type or ends the search, so it ends with the list.
  while (!types.empty()) {
    const uint32_t pick = random_below(static_cast<uint32_t>(types.size()));
    const BasicId type = types[pick];
    const UnitType* rec = type_of(type);
    // A type without a record is discarded like one that can't enter. Without a terrain category
    // for the target no type passes, so the loop empties the list and the function returns 20.
    if (rec && category && rec->can_enter(category->id)) {
      OrderList orders = list_of(path_to(ORDER_MOVE_TO, target), work(ORDER_BUILD_ROAD),
                                 std::make_unique<ProductionOrder>(ORDER_BUILDING, type, -1, -1, 1, 1));
      return send_orders(orders, 0, unit_id, false);
    }
    types.erase(types.begin() + pick);
  }
  return 20;
}
