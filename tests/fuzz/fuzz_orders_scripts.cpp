// Orders script files (.qos), which players keep and swap. A refused file
// leaves the queue as it was; an accepted one writes back to bytes that read
// again to the same queue and write to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "playclient/orders_script_file.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  OrderList orders;
  orders.push_back(make_order_of_kind(ORDER_SENTRY));
  const UnitOrder* kept = orders.front().get();
  int32_t index = 7;
  if (!decode_orders_script(data, size, ORDERS_SCRIPT_TAG, orders, index)) {
    FUZZ_CHECK(orders.size() == 1 && orders.front().get() == kept && index == 7);
    return 0;
  }
  FUZZ_CHECK(index >= -1 && index < static_cast<int32_t>(orders.size()));
  FUZZ_CHECK(12 + 8 * orders.size() <= size);
  const std::vector<uint8_t> written = encode_orders_script(orders, index, ORDERS_SCRIPT_TAG);
  FUZZ_CHECK(!written.empty());
  OrderList again;
  int32_t again_index = -5;
  FUZZ_CHECK(decode_orders_script(written.data(), written.size(), ORDERS_SCRIPT_TAG, again, again_index));
  FUZZ_CHECK(again_index == index);
  FUZZ_CHECK(same_orders(again, orders));
  FUZZ_CHECK(encode_orders_script(again, again_index, ORDERS_SCRIPT_TAG) == written);
  return 0;
}
