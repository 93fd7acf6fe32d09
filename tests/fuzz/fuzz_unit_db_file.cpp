// UnitDB.ini, the text file of a unit database, with the list texts of its unit
// types. Whatever the reader keeps of a file must be written whole, read back
// complete with the same header, icon sets and types, and written again to the
// same bytes (the first write may normalise: entries the formatters cannot
// write, such as attacks with an unknown letter, are left out).
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/unit_db.h"
#include "settings/unit_db_file.h"
#include "settings/unit_db_texts.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/settings_support.h"

namespace {

void check_ids_valid(const UnitDB& db) {
  for (const UnitType* t : db.types) FUZZ_CHECK(unit_type_ids_valid(*t));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string input = fuzz::scratch_path("UnitDB.ini");
  static const std::string output = fuzz::scratch_path("UnitDB_out.ini");
  FUZZ_CHECK(fuzz::write_bytes(input, data, size));

  UnitDB first;
  const UnitDbLoad status = load_unit_db(input.c_str(), first);
  FUZZ_CHECK(status != UnitDbLoad::not_opened);
  check_ids_valid(first);

  FUZZ_CHECK(write_unit_db(output.c_str(), first));
  const fuzz::Bytes written = fuzz::read_bytes(output);
  UnitDB second;
  FUZZ_CHECK(load_unit_db(output.c_str(), second) == UnitDbLoad::complete);
  FUZZ_CHECK(fuzz::same_text(first.db_name, second.db_name) && fuzz::same_text(first.icon_name, second.icon_name));
  FUZZ_CHECK(first.types.size() == second.types.size() && first.icon_sets.size() == second.icon_sets.size());
  for (std::size_t i = 0; i < first.types.size(); ++i) {
    FUZZ_CHECK(first.types[i]->basic_id == second.types[i]->basic_id);
    FUZZ_CHECK(fuzz::same_text(first.types[i]->long_name, second.types[i]->long_name));
    FUZZ_CHECK(fuzz::same_text(first.types[i]->description, second.types[i]->description));
  }
  FUZZ_CHECK(write_unit_db(output.c_str(), second));
  FUZZ_CHECK(fuzz::read_bytes(output) == written);
  return 0;
}
