// Map files (.qmp), which players swap. A body the full reader takes must be
// taken by the preview reader too, with the same size, wrap flags and counts;
// written again it must read back equal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "packets/map_file.h"
#include "settings/terrain_db.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/map_support.h"

namespace {

// Empty input counts as unreadable before any stream is opened: fmemopen may refuse a size of
// zero, and the null check would then report an ordinary input as a failure.
bool read_body(const std::vector<uint8_t>& bytes, MapBody& body) {
  if (bytes.empty()) return false;
  // The const_cast only satisfies fmemopen's signature; mode "rb" never writes to the bytes.
  std::FILE* stream = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  FUZZ_CHECK(stream != nullptr);
  const bool ok = read_map_body(stream, body);
  std::fclose(stream);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> input(data, data + size);
  MapBody body;
  if (!read_body(input, body)) return 0;

  // A second stream makes the preview reader start at byte 0 too. The input cannot be empty here,
  // since read_body has already refused that.
  std::FILE* stream = fmemopen(const_cast<uint8_t*>(input.data()), input.size(), "rb");
  FUZZ_CHECK(stream != nullptr);
  MapSummary summary;
  const bool summary_ok = read_map_summary(summary, stream);
  std::fclose(stream);
  FUZZ_CHECK(summary_ok);
  FUZZ_CHECK(summary.width == body.width && summary.height == body.height);
  FUZZ_CHECK(summary.wrap_x == body.wrap_x && summary.wrap_y == body.wrap_y);
  FUZZ_CHECK(summary.ctf_spawn_count == static_cast<int32_t>(body.ctf_spawns.size()));
  FUZZ_CHECK(summary.koth_square_count == static_cast<int32_t>(body.koth_squares.size()));
  // The body keeps a flag per city rather than a total, so the preview's count is checked against
  // a tally.
  int32_t capitals = 0;
  for (const MapCity& city : body.units) capitals += city.capital ? 1 : 0;
  FUZZ_CHECK(summary.capital_count == capitals);
  FUZZ_CHECK(summary.unit_db_name == body.unit_db_name);

  char* written = nullptr;
  std::size_t written_size = 0;
  std::FILE* out = open_memstream(&written, &written_size);
  FUZZ_CHECK(out != nullptr);
  const bool write_ok = write_map_body(out, fuzz::identity_terrain(), body);
  // open_memstream sets the pointer and size reliably only on a flush or close, so this must
  // precede the copy; the buffer is then the caller's to free.
  std::fclose(out);
  const std::vector<uint8_t> encoded(written, written + written_size);
  std::free(written);
  FUZZ_CHECK(write_ok);
  MapBody again;
  FUZZ_CHECK(read_body(encoded, again));
  // Bodies are compared, not bytes, so an encoding that differs from the input passes if it reads
  // back equal.
  FUZZ_CHECK(again == body);
  return 0;
}
