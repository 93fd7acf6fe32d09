// The state file of the games counted as started (first_views.ini), an INI
// file anyone may edit. What reads stays inside its caps; what is written from
// it reads back alike, and writing that again changes no byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "playclient/counted_views.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

namespace {

bool same(const std::vector<CountedView>& a, const std::vector<CountedView>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].header != b[i].header || a[i].squares != b[i].squares) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::scratch_path("first_views.ini");
  static const std::string copy = fuzz::scratch_path("first_views_again.ini");
  FUZZ_CHECK(fuzz::write_bytes(path, data, size));

  const std::vector<CountedView> views = read_counted_views(path);
  FUZZ_CHECK(views.size() <= static_cast<std::size_t>(kMaxCountedViews));
  for (const CountedView& v : views) {
    FUZZ_CHECK(!v.header.empty());
    FUZZ_CHECK(v.squares.size() <= static_cast<std::size_t>(kSampledSquares));
  }
  // A header the writer refuses (a line break cannot be read from a line) is
  // never read; what was read is written and reads back alike.
  FUZZ_CHECK(fuzz::write_bytes(copy, "", 0));
  FUZZ_CHECK(write_counted_views(copy, views));
  const std::vector<CountedView> back = read_counted_views(copy);
  FUZZ_CHECK(same(views, back));
  const std::vector<uint8_t> written = fuzz::read_bytes(copy);
  FUZZ_CHECK(write_counted_views(copy, back));
  FUZZ_CHECK(fuzz::read_bytes(copy) == written);
  return 0;
}
