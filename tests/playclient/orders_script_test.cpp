// Orders script files: the exact bytes of a queue, reading them back, and
// files that are not orders scripts leaving the queue alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "playclient/orders_script_file.h"
#include "tests/support/temp_install.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Drops the spaces, then takes the digits two at a time, so "0000 0186" becomes 00 00 01 86. A
// last digit without a partner is ignored.
Bytes from_hex(const std::string& hex) {
  Bytes out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// Move north forced, Producing IN x5, Load waiting unlimited with two pairs, Alert.
OrderList sample_queue() {
  OrderList q;
  q.push_back(std::make_unique<MoveOrder>(ORDER_MOVE, 0, true));
  q.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("IN"), -1, -1, 5, 5));
  // Built apart from the queue because the pairs are added through CargoOrder; the move below
  // leaves `load` null.
  auto load = std::make_unique<CargoOrder>(ORDER_LOAD, INT_MAX);
  load->add_pair(BasicId("IN").Value(), 3);
  load->add_pair(-1, INT_MAX);
  q.push_back(std::move(load));
  q.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, 0));
  return q;
}

// Words are big-endian. The header holds the tag, the index of the current order (1) and the order
// count (4). A record's length leaves out its own four bytes, so the total is 12 + 16 + 28 + 36 +
// 12 = 104 bytes.
const char* kSampleHex =
    "00000186 00000001 00000004"
    // Move: length 12; kind 48, direction 0, forced, three filler bytes
    "0000000C 00000030 00000000 01000000"
    // Producing: length 24; kind 29, IN, turns left -1, start turn -1, remaining 5, count 5
    "00000018 0000001D 0000494E FFFFFFFF FFFFFFFF 00000005 00000005"
    // Load: length 32; kind 38, wait unlimited, filler, 2 pairs {IN, 3} {any, unlimited}
    "00000020 00000026 7FFFFFFF 00000000 00000002 0000494E 00000003 FFFFFFFF 7FFFFFFF"
    // Alert: length 8; kind 49, value 0
    "00000008 00000031 00000000";

// A file that can't be opened gives an empty vector, which then fails the comparison with the
// expected bytes.
Bytes file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Opening truncates, so one path can serve case after case without bytes left from a longer one.
void put_file(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(OrdersScript, AQueueWritesTheHandBuiltBytesAndReadsBackEqual) {
  testsupport::TempDir dir;
  OrderList queue = sample_queue();
  // The second order is passed as current, which puts the 1 in the header's second word.
  ASSERT_EQ(write_orders_script(queue, queue[1].get(), dir.path(), "plan.qos"), 0);
  const Bytes written = file_bytes(dir.file("plan.qos"));
  EXPECT_EQ(written, from_hex(kSampleHex));
  // Nothing is left beside the script.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

  OrderList read;
  // A value the script doesn't hold, so the 1 expected below must come from the file.
  int32_t index = -7;
  ASSERT_EQ(read_orders_script(read, index, dir.path(), "plan.qos"), 0);
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(same_orders(read, queue));
}

// A link left where a fixed temporary name would be is never written through.
TEST(OrdersScript, ALinkBesideTheScriptIsNotFollowed) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("victim"), "kept");
  ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("plan.qos.new").c_str()), 0);
  OrderList queue = sample_queue();
  ASSERT_EQ(write_orders_script(queue, nullptr, dir.path(), "plan.qos"), 0);
  EXPECT_EQ(testsupport::read_file(dir.file("victim")), "kept");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("plan.qos.new")));
  // Only the sizes are compared: with no current order the index word differs from the sample's 1.
  EXPECT_EQ(file_bytes(dir.file("plan.qos")).size(), from_hex(kSampleHex).size());
}

TEST(OrdersScript, NoCurrentOrderOrOneOutsideTheListSavesMinusOne) {
  OrderList queue = sample_queue();
  // Owned outside the queue, so its address matches no entry.
  auto stray = make_order_of_kind(ORDER_SENTRY);
  for (const UnitOrder* current : {static_cast<const UnitOrder*>(nullptr), static_cast<const UnitOrder*>(stray.get())}) {
    const Bytes b = encode_orders_script(queue, orders_script_index(queue, current), ORDERS_SCRIPT_TAG);
    OrderList read;
    // Starts at something other than -1, so that decoding has to set it.
    int32_t index = 3;
    ASSERT_TRUE(decode_orders_script(b.data(), b.size(), ORDERS_SCRIPT_TAG, read, index));
    EXPECT_EQ(index, -1);
  }
}

// Each damaged case spoils one thing in the good bytes. Bytes 0-3 are the tag, 4-7 the index, 8-11
// the count, 12-15 the Move's length and 16-19 its kind.
TEST(OrdersScript, FilesThatAreNotOrdersScriptsLeaveTheQueueAsItWas) {
  testsupport::TempDir dir;
  const Bytes good = from_hex(kSampleHex);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  Bytes wrong_tag = good;
  wrong_tag[3] = 0x87;
  cases.push_back({"another tag", wrong_tag});
  cases.push_back({"cut in the header", Bytes(good.begin(), good.begin() + 10)});
  cases.push_back({"cut in the last record", Bytes(good.begin(), good.end() - 2)});
  Bytes huge_count = good;
  // Top byte of the count: 4 becomes 0x10000004, still positive but far more records than 104
  // bytes can hold.
  huge_count[8] = 0x10;
  cases.push_back({"a count beyond the file", huge_count});
  Bytes negative_count = good;
  // The count becomes 0xFF000004, which is -16777212 as a signed 32-bit number.
  negative_count[8] = 0xFF;
  cases.push_back({"a negative count", negative_count});
  Bytes zero_length = good;
  zero_length[15] = 0;
  cases.push_back({"a record of length 0", zero_length});
  Bytes long_record = good;
  // The record claims 127 bytes where only 88 follow its length.
  long_record[15] = 0x7F;
  cases.push_back({"a record longer than the file", long_record});
  Bytes short_record = good;
  short_record[15] = 8;  // the Move needs 12
  cases.push_back({"an order running past its record", short_record});
  Bytes bad_kind = good;
  // Low byte of the Move's kind: 48 becomes 64.
  bad_kind[19] = 0x40;
  cases.push_back({"an unknown order kind", bad_kind});
  cases.push_back({"an empty file", Bytes{}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file(dir.file("bad.qos"), c.bytes);
    OrderList queue = sample_queue();
    // The address shows that the very same orders stay in place; a rebuilt equal queue would fail.
    const UnitOrder* first = queue.front().get();
    // The undamaged index word holds 1, so an index taken over before the script is rejected would
    // show.
    int32_t index = 2;
    EXPECT_EQ(read_orders_script(queue, index, dir.path(), "bad.qos"), ORDERS_SCRIPT_NOT_VALID);
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue.front().get(), first);
    EXPECT_EQ(index, 2);
  }
  OrderList queue = sample_queue();
  int32_t index = 2;
  EXPECT_EQ(read_orders_script(queue, index, dir.path(), "missing.qos"), ORDERS_SCRIPT_NO_FILE);
  EXPECT_EQ(queue.size(), 4u);
  EXPECT_EQ(write_orders_script(queue, nullptr, dir.file("no/such/folder"), "x.qos"), ORDERS_SCRIPT_NO_FILE);
}

// The reader must step by the record's length, not by what the order used: going on right after
// the Sentry's four bytes would take DEADBEEF as the next length.
TEST(OrdersScript, ARecordLongerThanItsOrderEndsWhereItsLengthSays) {
  // Sentry (4 bytes) in a record of 8, then Alert.
  const Bytes b = from_hex("00000186 FFFFFFFF 00000002 00000008 00000004 DEADBEEF 00000008 00000031 00000002");
  OrderList read;
  int32_t index = 0;
  ASSERT_TRUE(decode_orders_script(b.data(), b.size(), ORDERS_SCRIPT_TAG, read, index));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->m_kind, ORDER_SENTRY);
  EXPECT_EQ(read[1]->m_kind, ORDER_ALERT);
  EXPECT_EQ(index, -1);
}

}  // namespace
