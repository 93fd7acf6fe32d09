// The sections of a saved game (which travels by mail): the first byte picks
// the section reader, the rest is its body. A body that decodes must encode,
// and that encoding must decode again to a value with the same encoding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "control/saved_game_sections.h"
#include "engine/game_config.h"
#include "settings/ai_registry.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const auto [which, body, len] = fuzz::select_reader(data, size, 6);
  if (!body) return 0;
  switch (which) {
    case 0: {
      // The global-weather flag is the engine's, not the map's: it is written as given.
      std::unique_ptr<GameMap> map;
      if (!decode_game_map(body, len, map)) break;
      const Bytes encoded = encode_game_map(map.get(), false);
      std::unique_ptr<GameMap> again;
      FUZZ_CHECK(decode_game_map(encoded.data(), encoded.size(), again));
      FUZZ_CHECK((map == nullptr) == (again == nullptr));
      FUZZ_CHECK(encode_game_map(again.get(), false) == encoded);
      break;
    }
    case 1:
      fuzz::round_trip_new<PlayerViewGrid>(body, len, decode_explored_grid, encode_explored_grid);
      break;
    case 2:
      fuzz::round_trip_new<RelationMatrix>(body, len, decode_alliance_table, encode_alliance_table);
      break;
    case 3:
      fuzz::round_trip_new<AllySupplyLink>(body, len, decode_supply_pair, encode_supply_pair);
      break;
    case 4: {
      std::vector<std::unique_ptr<VictoryCountdown>> list;
      if (!decode_victory_countdowns(body, len, list)) break;
      const Bytes encoded = encode_victory_countdowns(list);
      std::vector<std::unique_ptr<VictoryCountdown>> again;
      FUZZ_CHECK(decode_victory_countdowns(encoded.data(), encoded.size(), again));
      FUZZ_CHECK(again.size() == list.size());
      FUZZ_CHECK(encode_victory_countdowns(again) == encoded);
      break;
    }
    case 5: {
      // No AI is installed: every AI seat reads back as one whose plug-in is missing.
      const AIRegistry registry;
      GameConfig config;
      if (!decode_game_config(body, len, registry, config)) break;
      const Bytes encoded = encode_game_config(registry, config);
      FUZZ_CHECK(!encoded.empty());
      GameConfig again;
      FUZZ_CHECK(decode_game_config(encoded.data(), encoded.size(), registry, again));
      FUZZ_CHECK(encode_game_config(registry, again) == encoded);
      break;
    }
  }
  return 0;
}
