// The computer player's block inside a saved game (which travels by mail). A
// block the reader takes is written again; that writing must read back, end
// where the writer stopped, and write the same bytes once more. A refused block
// must name its reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/saved_data_buffer.h"
#include "ai/saved_state.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The block as the writer leaves it: its bytes up to the writer's position.
Bytes written(const AISavedState& state) {
  SavedDataBuffer out;
  write_saved_state(state, out);
  FUZZ_CHECK(out.position() > 0 && out.position() <= out.size());
  return Bytes(out.bytes(), out.bytes() + out.position());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (std::size_t{1} << 24)) return 0;
  SavedDataBuffer in;
  in.load(static_cast<int32_t>(size), data);
  FUZZ_CHECK(in.size() == static_cast<int32_t>(size));
  AISavedState state;
  std::string error;
  if (!read_saved_state_block(in, state, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(error.empty());
  FUZZ_CHECK(state.script.m_num_land_units_exp_size > 0);
  // Maps keep one entry per key, so a block read back can only be as long or shorter.
  const Bytes first = written(state);
  FUZZ_CHECK(first.size() <= static_cast<std::size_t>(in.position()));

  SavedDataBuffer again_in;
  again_in.load(static_cast<int32_t>(first.size()), first.data());
  AISavedState again;
  std::string again_error;
  FUZZ_CHECK(read_saved_state_block(again_in, again, again_error));
  FUZZ_CHECK(again_in.position() == static_cast<int32_t>(first.size()));
  FUZZ_CHECK(written(again) == first);
  return 0;
}
