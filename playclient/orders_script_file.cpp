/*
 * Turns an order queue into a block of bytes and back, and moves that block to and from disk.
 * Writing finds the current order's index, encodes everything in memory and hands over one
 * finished block; reading checks the size, loads the whole file and decodes it. Both directions
 * take the tag from the same setting, so a script written under one tag is refused under another.
 */
#include "playclient/orders_script_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "packets/order_wire.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"

namespace {

// The highest byte goes first whatever the machine's byte order: 390 becomes 00 00 01 86.
void put_u32(std::vector<uint8_t>& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(u >> shift));
}

bool get_u32(const uint8_t* data, std::size_t size, std::size_t& at, int32_t& v) {
  // The subtraction is unsigned, so the position must not be past the size; a failed read leaves
  // position and value untouched.
  if (size - at < 4) return false;
  v = static_cast<int32_t>((uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
                           (uint32_t{data[at + 2]} << 8) | uint32_t{data[at + 3]});
  at += 4;
  return true;
}

std::string script_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace

int32_t orders_script_tag() {
  const int32_t tag = get_int_property(PROP_331);
  return tag > 0 ? tag : ORDERS_SCRIPT_TAG;
}

int32_t orders_script_index(const OrderList& orders, const UnitOrder* current) {
  if (!current) return -1;
  for (std::size_t i = 0; i < orders.size(); ++i)
    if (orders[i].get() == current) return static_cast<int32_t>(i);
  return -1;
}

std::vector<uint8_t> encode_orders_script(const OrderList& orders, int32_t current_index, int32_t tag) {
  std::vector<uint8_t> out;
  put_u32(out, tag);
  put_u32(out, current_index);
  put_u32(out, static_cast<int32_t>(orders.size()));
  for (const auto& order : orders) {
    const std::size_t size = order ? size_unit_order(*order) : 0;
    // An empty result can only mean failure, since even a queue without orders yields the 12
    // header bytes.
    if (size == 0) return {};
    put_u32(out, static_cast<int32_t>(size));
    const std::size_t at = out.size();
    out.resize(at + size);
    WireWriter writer(out.data() + at, size);
    if (encode_unit_order(writer, *order) != size) return {};
  }
  return out;
}

bool decode_orders_script(const uint8_t* data, std::size_t size, int32_t tag, OrderList& orders,
                          int32_t& current_index) {
  std::size_t at = 0;
  int32_t file_tag = 0, index = -1, count = 0;
  if (!data || !get_u32(data, size, at, file_tag) || file_tag != tag) return false;
  if (!get_u32(data, size, at, index) || !get_u32(data, size, at, count)) return false;
  // Each record takes at least its length and an order kind.
  if (count < 0 || static_cast<std::size_t>(count) > (size - at) / 8) return false;
  // Orders gather in a local list first, so a bad third record leaves the caller's queue whole.
  OrderList read;
  // The check above bounds this reservation by the real size: 40 bytes after the header allow at
  // most 5 records.
  read.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    if (!get_u32(data, size, at, length) || length <= 0 || static_cast<std::size_t>(length) > size - at) return false;
    std::size_t consumed = 0;
    std::unique_ptr<UnitOrder> order = decode_unit_order(data + at, static_cast<std::size_t>(length), consumed);
    if (!order) return false;
    // A record may be longer than its order: it ends where its length says.
    at += static_cast<std::size_t>(length);
    read.push_back(std::move(order));
  }
  orders = std::move(read);
  // An index outside the list does not refuse the script, it only means no current order: 3 with
  // three records becomes -1.
  current_index = index >= 0 && index < count ? index : -1;
  return true;
}

int write_orders_script(const OrderList& orders, const UnitOrder* current, const std::string& folder,
                        const std::string& name) {
  const std::vector<uint8_t> bytes = encode_orders_script(orders, orders_script_index(orders, current),
                                                          orders_script_tag());
  if (bytes.empty()) return ORDERS_SCRIPT_NO_FILE;
  return plat::write_file_whole(script_path(folder, name), bytes.data(), bytes.size()) ? 0 : ORDERS_SCRIPT_NO_FILE;
}

int read_orders_script(OrderList& orders, int32_t& current_index, const std::string& folder, const std::string& name) {
  const std::string path = plat::path_for_reading(script_path(folder, name));
  std::error_code ec;
  // Opening a directory as a stream can succeed on POSIX systems, so it is ruled out before the
  // open.
  if (std::filesystem::is_directory(path, ec)) return ORDERS_SCRIPT_NO_FILE;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ORDERS_SCRIPT_NO_FILE;
  const auto size = std::filesystem::file_size(path, ec);
  // The size is checked before the buffer is allocated. An empty file passes here and is refused
  // by the decoder, which finds no tag.
  if (ec || size > ORDERS_SCRIPT_MAX_BYTES) return ORDERS_SCRIPT_NOT_VALID;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return ORDERS_SCRIPT_NOT_VALID;
  return decode_orders_script(bytes.data(), bytes.size(), orders_script_tag(), orders, current_index)
             ? 0
             : ORDERS_SCRIPT_NOT_VALID;
}
