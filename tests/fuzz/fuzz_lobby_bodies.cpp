// The bodies host and joining player exchange before a game (and the database
// sections of saved games). The first byte picks the decoder, the rest is the
// body. A body that decodes must encode, and that encoding must decode again to
// a value with the same encoding (or an equal value where it has ==).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/owned_string.h"
#include "packets/pregame_packets.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto [which, body, len] = fuzz::select_reader(data, size, 9);
  if (!body) return 0;
  switch (which) {
    case 0: {
      LoginRequest login;
      if (!decode_login_packet(body, len, login)) break;
      const Bytes encoded = encode_login_packet(login);
      LoginRequest again;
      FUZZ_CHECK(decode_login_packet(encoded.data(), encoded.size(), again));
      FUZZ_CHECK(again == login);
      break;
    }
    case 1: {
      int32_t value = 0;
      if (!decode_u32_packet(body, len, value)) break;
      FUZZ_CHECK(len == 4);
      FUZZ_CHECK(encode_u32_packet(value) == Bytes(body, body + len));
      break;
    }
    case 2: {
      OwnedString text;
      if (!decode_string_packet(body, len, text)) break;
      const Bytes encoded = encode_string_packet(text.get());
      OwnedString again;
      FUZZ_CHECK(decode_string_packet(encoded.data(), encoded.size(), again));
      FUZZ_CHECK(again == text);
      break;
    }
    case 3: {
      OwnedString name;
      if (decode_file_request(body, len, name) != LobbyDecode::ok) break;
      FUZZ_CHECK(is_transfer_file_name(name.get()));
      const Bytes encoded = encode_file_request(name.get());
      FUZZ_CHECK(!encoded.empty());
      OwnedString again;
      FUZZ_CHECK(decode_file_request(encoded.data(), encoded.size(), again) == LobbyDecode::ok);
      FUZZ_CHECK(again == name);
      break;
    }
    case 4:
      fuzz::round_trip_in_place<UnitDB>(body, len, decode_unit_db_header, encode_unit_db_header);
      break;
    case 5:
      fuzz::round_trip_new<IconSet>(body, len, decode_icon_set, encode_icon_set);
      break;
    case 6:
      fuzz::round_trip_new<UnitType>(body, len, decode_unit_type, encode_unit_type);
      break;
    case 7:
      fuzz::round_trip_in_place<TerrDB>(body, len, decode_terrain_db_header, encode_terrain_db_header);
      break;
    case 8:
      fuzz::round_trip_new<TerrainCategory>(body, len, decode_terrain_category, encode_terrain_category);
      break;
  }
  return 0;
}
