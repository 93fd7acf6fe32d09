// Whole saved games (.qsg), which travel by mail. The first byte picks the form:
// 0 the inflated stream, 1 the compressed file as the loader inflates it. A game
// that reads back is saved again by the controller's own saver: that stream must
// read back and save to the same bytes, and deflated and inflated it must come
// back unchanged. A refused game must leave no engine behind.
//
// The seats' AI data needs a player manager and plug-ins to be written, so the
// saved-again stream carries none; the fixed point is checked from there on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>


#include "Source/engine_object.h"
#include "Source/game_unit.h"
#include "control/game_controller.h"
#include "control/saved_game.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/ai_registry.h"
#include "settings/mt_random.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A compressed input may not inflate past this: the fuzzer's memory is bounded.
constexpr std::size_t kInflateCap = std::size_t{16} << 20;

// The engine keeps its game record in a spill file under the state folder:
// the scratch folder, set once.
void use_own_state_folder() {
  static const bool made = setenv("XDG_STATE_HOME", fuzz::scratch_folder().c_str(), 1) == 0;
  FUZZ_CHECK(made);
}

// A game read from a stream, held by a controller of its own (the engine
// keeps a reference to the controller's configuration).
struct Loaded {
  std::unique_ptr<GameController> controller = std::make_unique<GameController>();
  std::vector<std::vector<uint8_t>> ai_data;
  int32_t result = -1;

  Loaded(const uint8_t* data, std::size_t len) {
    static const AIRegistry no_plugins;
    DecodedSavedGame decoded;
    result = decode_saved_game_stream(data, len, no_plugins, controller->m_config, decoded);
    FUZZ_CHECK((result == 0) == (decoded.engine != nullptr));
    controller->m_engine = std::move(decoded.engine);
    ai_data = std::move(decoded.ai_data);
  }
  ~Loaded() {
    controller.reset();
    // The engine named its database as the current one; it is gone now.
    set_current_unit_db(nullptr);
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  // The stream the saver makes; the scrambled passwords' filler is drawn afresh
  // from the second generator, so it starts from one seed each time (seeding
  // it once from the clock first marks it seeded: a plain seed does not).
  Bytes saved() {
    mt_seed_from_time2();
    mt_seed2(12345);
    Bytes out;
    FUZZ_CHECK(encode_saved_game_stream(*controller, out));
    FUZZ_CHECK(!out.empty());
    return out;
  }
};

Bytes deflated(const Bytes& stream) {
  std::FILE* source = fmemopen(const_cast<uint8_t*>(stream.data()), stream.size(), "rb");
  FUZZ_CHECK(source != nullptr);
  char* packed = nullptr;
  std::size_t packed_size = 0;
  std::FILE* target = open_memstream(&packed, &packed_size);
  FUZZ_CHECK(target != nullptr);
  FUZZ_CHECK(compress_file(source, target));
  std::fclose(source);
  std::fclose(target);
  Bytes out(packed, packed + packed_size);
  std::free(packed);
  return out;
}

bool inflated(const uint8_t* data, std::size_t len, Bytes& out, std::size_t cap) {
  if (len == 0) return false;
  std::FILE* source = fmemopen(const_cast<uint8_t*>(data), len, "rb");
  FUZZ_CHECK(source != nullptr);
  const bool ok = inflate_file(source, out, cap) == 0;
  std::fclose(source);
  return ok;
}

void check_stream(const uint8_t* data, std::size_t len) {
  Bytes first;
  {
    Loaded game(data, len);
    if (game.result != 0) return;
    const int32_t players = game.controller->m_engine->m_total_players;
    FUZZ_CHECK(game.ai_data.size() == static_cast<std::size_t>(players));
    first = game.saved();
  }
  Bytes second;
  {
    Loaded again(first.data(), first.size());
    FUZZ_CHECK(again.result == 0);
    for (const auto& seat : again.ai_data) FUZZ_CHECK(seat.empty());
    second = again.saved();
  }
  if (second != first) {
    std::size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    std::fprintf(stderr, "saved again: %zu and %zu bytes, first difference at %zu\n", first.size(), second.size(), at);
    if (const char* dump = std::getenv("FUZZ_SAVES_DUMP")) {
      for (const auto& [bytes, suffix] : {std::pair<const Bytes*, const char*>{&first, ".1"}, {&second, ".2"}}) {
        std::FILE* out = std::fopen((std::string(dump) + suffix).c_str(), "wb");
        if (!out) continue;
        std::fwrite(bytes->data(), 1, bytes->size(), out);
        std::fclose(out);
      }
    }
  }
  FUZZ_CHECK(second == first);

  // The file form of the stream the saver made.
  const Bytes packed = deflated(first);
  Bytes back;
  FUZZ_CHECK(inflated(packed.data(), packed.size(), back, first.size()));
  FUZZ_CHECK(back == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  use_own_state_folder();
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const std::size_t len = size - 1;
  // The loader's cap and its globals are kept as they were between inputs.
  const uint32_t next_id = next_object_id;
  switch (data[0] % 2) {
    case 0:
      check_stream(body, len);
      break;
    case 1: {
      Bytes stream;
      if (!inflated(body, len, stream, kInflateCap)) break;
      FUZZ_CHECK(stream.size() <= kInflateCap);
      check_stream(stream.data(), stream.size());
      break;
    }
  }
  set_next_object_id(next_id);
  return 0;
}
