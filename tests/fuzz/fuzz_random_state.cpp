// The main random generator's state block, read back from saved games. The
// first byte chooses between the bytes as they are (any size) and the bytes cut
// or padded to the block's 2500. A block that imports exports to the same
// bytes; the generator it gives then draws what a generator imported from that
// export draws, and what the standard library's MT19937 draws from the same
// words and index (index 625, never initialised, starts from the default seed).
#include <cstddef>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "settings/mt_random.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int kDraws = 1500;  // past one regeneration of the 624 words, whatever the index

uint32_t get_u32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The standard generator in the state the block describes.
std::mt19937 reference(const uint8_t* block) {
  const uint32_t index = get_u32(block);
  std::mt19937 engine;  // the default seed, 5489
  if (index == 625) return engine;
  std::stringstream text;
  for (int i = 0; i < MersenneTwister::kWords; ++i) text << get_u32(block + 4 + 4 * i) << ' ';
  text << index;
  text >> engine;
  FUZZ_CHECK(!text.fail());
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> block(data + 1, data + size);
  if (data[0] & 1) block.resize(MersenneTwister::kStateBytes, 0);

  MersenneTwister first;
  if (!first.import_state(block.data(), static_cast<int>(block.size()))) return 0;
  FUZZ_CHECK(block.size() == static_cast<std::size_t>(MersenneTwister::kStateBytes));
  FUZZ_CHECK(first.seeded());
  int exported_size = 0;
  unsigned char* exported = first.export_state(exported_size);
  FUZZ_CHECK(exported_size == MersenneTwister::kStateBytes);
  const std::vector<uint8_t> out(exported, exported + exported_size);
  delete[] exported;
  FUZZ_CHECK(out == block);

  MersenneTwister second;
  FUZZ_CHECK(second.import_state(out.data(), static_cast<int>(out.size())));
  std::mt19937 standard = reference(block.data());
  for (int i = 0; i < kDraws; ++i) {
    const uint32_t a = first.next();
    FUZZ_CHECK(a == second.next());
    FUZZ_CHECK(a == standard());
  }
  // A restored generator goes on where it was; a draw must not reseed it.
  FUZZ_CHECK(first.random(1000) == second.next() % 1000);
  return 0;
}
