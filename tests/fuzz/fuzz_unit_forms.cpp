// The forms that event packets, command packets and saved games embed: a unit
// (with its cargo and orders), a single order, an order point, a map note, the
// team lists and the player statistics. The first byte picks the reader, the
// rest is the input. A form that decodes must take no more than it was given,
// and its encoding (of the size its size function gives) must decode, taking
// all of it, to an equal value that encodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/game_unit.h"
#include "Source/list_helpers.h"
#include "Source/map_note.h"
#include "Source/order_point.h"
#include "Source/player_stats.h"
#include "Source/unit_order.h"
#include "packets/order_point_wire.h"
#include "packets/order_wire.h"
#include "packets/report_packets.h"
#include "packets/shared_forms.h"
#include "packets/unit_wire.h"
#include "packets/wire.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes a form through its cursor encoder into a buffer of its announced
// size; the encoder must fill it exactly.
template <class T, class Size, class Encode>
Bytes encode_at_cursor(const T& value, Size size, Encode encode) {
  const std::size_t n = size(value);
  FUZZ_CHECK(n > 0);
  Bytes out(n);
  WireWriter cursor(out.data(), out.size());
  FUZZ_CHECK(encode(cursor, value) == n);
  FUZZ_CHECK(cursor.ok() && cursor.position() == n);
  return out;
}

// Decode, encode, decode again and compare, for the forms read into a new
// object with a consumed count.
template <class T, class Decode, class Size, class Encode>
void cursor_form(const uint8_t* data, std::size_t len, Decode decode, Size size, Encode encode) {
  std::size_t consumed = 0;
  std::unique_ptr<T> first = decode(data, len, consumed);
  if (!first) return;
  FUZZ_CHECK(consumed <= len);
  const Bytes encoded = encode_at_cursor(*first, size, encode);
  FUZZ_CHECK(encoded.size() <= consumed);
  std::size_t again_consumed = 0;
  std::unique_ptr<T> second = decode(encoded.data(), encoded.size(), again_consumed);
  FUZZ_CHECK(second != nullptr);
  FUZZ_CHECK(again_consumed == encoded.size());
  FUZZ_CHECK(*second == *first);
  FUZZ_CHECK(encode_at_cursor(*second, size, encode) == encoded);
}

void team_lists(const uint8_t* data, std::size_t len) {
  // The reader appends to what the list holds.
  TeamLists first{{7}};
  const std::size_t consumed = decode_team_lists(data, len, first);
  if (consumed == 0) {
    FUZZ_CHECK(first == TeamLists{{7}});
    return;
  }
  FUZZ_CHECK(consumed >= 4 && consumed <= len);
  FUZZ_CHECK(!first.empty() && first.front() == TeamList{7});
  first.erase(first.begin());
  const Bytes encoded = encode_team_lists(first);
  FUZZ_CHECK(encoded.size() == consumed);  // no element has another form
  FUZZ_CHECK(size_team_lists(first) == encoded.size());
  FUZZ_CHECK(encoded == Bytes(data, data + consumed));
  TeamLists second;
  FUZZ_CHECK(decode_team_lists(encoded.data(), encoded.size(), second) == encoded.size());
  FUZZ_CHECK(second == first);
}

void player_statistics(const uint8_t* data, std::size_t len) {
  // The four tables that do not travel stay as they were, and a malformed
  // body leaves everything as it was.
  PlayerStats before;
  before.m_held[1] = 2;
  before.m_producing[3] = 4;
  before.m_building[5] = 6;
  before.m_city_owners[7] = 8;
  before.m_crashed[9] = 10;
  before.m_captured[11][12] = 13;
  PlayerStats first = before;
  std::size_t consumed = 0;
  if (!decode_player_statistics(data, len, first, consumed)) {
    FUZZ_CHECK(first == before);
    return;
  }
  FUZZ_CHECK(consumed >= 32 && consumed <= len);
  FUZZ_CHECK(first.m_held == before.m_held && first.m_producing == before.m_producing &&
             first.m_building == before.m_building && first.m_city_owners == before.m_city_owners);
  const Bytes encoded = encode_player_statistics(first);
  FUZZ_CHECK(encoded.size() >= 32 && encoded.size() <= consumed);
  FUZZ_CHECK(size_player_statistics(first) == encoded.size());
  PlayerStats second;
  std::size_t again_consumed = 0;
  FUZZ_CHECK(decode_player_statistics(encoded.data(), encoded.size(), second, again_consumed));
  FUZZ_CHECK(again_consumed == encoded.size());
  second.m_held = before.m_held;
  second.m_producing = before.m_producing;
  second.m_building = before.m_building;
  second.m_city_owners = before.m_city_owners;
  FUZZ_CHECK(second == first);
  FUZZ_CHECK(encode_player_statistics(second) == encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto [which, body, len] = fuzz::select_reader(data, size, 6);
  if (!body) return 0;
  switch (which) {
    case 0:
      cursor_form<GameUnit>(body, len, decode_game_unit, size_game_unit, encode_game_unit);
      break;
    case 1: {
      // A refused order leaves the consumed count alone.
      std::size_t consumed = len + 1;
      if (!decode_unit_order(body, len, consumed)) FUZZ_CHECK(consumed == len + 1);
      cursor_form<UnitOrder>(body, len, decode_unit_order, size_unit_order, encode_unit_order);
      break;
    }
    case 2:
      cursor_form<OrderPoint>(body, len, decode_order_point, size_order_point, encode_order_point);
      break;
    case 3:
      cursor_form<MapNote>(body, len, decode_map_note, size_map_note, encode_map_note);
      break;
    case 4:
      team_lists(body, len);
      break;
    case 5:
      player_statistics(body, len);
      break;
  }
  return 0;
}
