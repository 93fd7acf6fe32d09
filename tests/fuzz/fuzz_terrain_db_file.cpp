// TerrDB.ini, the text file of a terrain database. Whatever the reader keeps of
// a file (all of it, or the categories before a cut or a bad name) must be
// written whole, read back complete and equal, and written again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/settings_support.h"

namespace {

// The writer stores a null string as an empty line.
bool same_text(const char* a, const char* b) { return fuzz::same_text(a ? a : "", b ? b : ""); }

bool same_category(const TerrainCategory& a, const TerrainCategory& b) {
  return a.id == b.id && a.category_type == b.category_type && a.icon_base == b.icon_base &&
         a.icon_count == b.icon_count && same_text(a.name, b.name) &&
         same_text(a.description, b.description) && a.sisters == b.sisters &&
         same_text(a.image_file, b.image_file) && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The writer stores its own format version, so vers is not compared.
bool same_db(const TerrDB& a, const TerrDB& b) {
  if (!same_text(a.db_name, b.db_name) || !same_text(a.icon_name, b.icon_name) || a.lock != b.lock ||
      a.categories.size() != b.categories.size())
    return false;
  for (std::size_t i = 0; i < a.categories.size(); ++i)
    if (!same_category(*a.categories[i], *b.categories[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string input = fuzz::scratch_path("TerrDB.ini");
  static const std::string output = fuzz::scratch_path("TerrDB_out.ini");
  FUZZ_CHECK(fuzz::write_bytes(input, data, size));

  TerrDB first;
  const TerrDbLoad status = load_terr_db(input.c_str(), first);
  FUZZ_CHECK(status != TerrDbLoad::not_opened);
  // A header that was not read leaves nothing worth writing.
  if (!first.db_name) return 0;

  FUZZ_CHECK(write_terr_db(output.c_str(), first));
  const fuzz::Bytes written = fuzz::read_bytes(output);
  TerrDB second;
  FUZZ_CHECK(load_terr_db(output.c_str(), second) == TerrDbLoad::complete);
  FUZZ_CHECK(same_db(first, second));
  FUZZ_CHECK(write_terr_db(output.c_str(), second));
  FUZZ_CHECK(fuzz::read_bytes(output) == written);
  return 0;
}
