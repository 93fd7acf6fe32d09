// Seeds of the orders-script target: queues of every order form, written by
// the game's own encoder.
#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "playclient/orders_script_file.h"
#include "tests/fuzz/seeds/seeds.h"

namespace {

void script_seeds(const std::filesystem::path& folder) {
  OrderList queue;
  queue.push_back(std::make_unique<MoveOrder>(ORDER_MOVE, 0, true));
  queue.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("IN"), -1, -1, 5, 5));
  auto load = std::make_unique<CargoOrder>(ORDER_LOAD, 3);
  // The pairs are added before the move leaves load null. The second joins a type of -1 with the
  // largest int, to take both extremes through the encoder.
  load->add_pair(BasicId("IN").Value(), 2);
  load->add_pair(-1, INT_MAX);
  queue.push_back(std::move(load));
  queue.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, 0));
  queue.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{{1, 2}, {3, 4}}, 0));
  queue.push_back(std::make_unique<TargetPathOrder>(ORDER_PATROL_PATH, 12, 0, std::vector<Waypoint>{{1, -1}}));
  queue.push_back(std::make_unique<OffsetTargetOrder>(ORDER_MAINTAIN_POS, 9, 1, 2));
  queue.push_back(make_order_of_kind(ORDER_SENTRY));
  // Encoding and the check below must use the same tag.
  const int32_t tag = ORDERS_SCRIPT_TAG;
  // Decodes into a fresh list on each call, so no orders are left over from the seed before. The
  // decoder's result decides whether the seed counts as good.
  auto seed = [&](const std::string& name, const seeds::Bytes& bytes) {
    OrderList read;
    int32_t index = -1;
    seeds::write_seed(folder, name, bytes, decode_orders_script(bytes.data(), bytes.size(), tag, read, index));
  };
  // The index 2 points into the eight queued orders.
  seed("every_form", encode_orders_script(queue, 2, tag));
  // An empty queue goes with the index -1, as no order can be current.
  seed("empty", encode_orders_script(OrderList{}, -1, tag));
  OrderList one;
  one.push_back(make_order_of_kind(ORDER_EXPLORE));
  seed("one_plain", encode_orders_script(one, 0, tag));
}

}  // namespace

FUZZ_SEEDS("fuzz_orders_scripts", script_seeds);
