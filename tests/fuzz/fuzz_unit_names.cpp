// Unit name lists (_XY_.nam in the unit database's folder). The first two bytes
// are the type id's letters, the rest the file. The names drawn in one cycle
// must be exactly the file's names (lines that are neither empty nor comments,
// cut at a NUL), each once; the next draw starts a new cycle. A type whose
// letters cannot stand in a file name, or whose file holds no names, has no list.
// The ordinal name is checked on the same id with a number and a buffer size
// taken from the input.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "settings/unit_db.h"
#include "settings/unit_names.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/settings_support.h"

namespace {

bool plain_letter(int c) { return c >= 0x20 && c != 0x7F && c != '\\' && c != '/' && c != ':'; }

// The names of the file as the list reader is meant to take them.
std::vector<std::string> expected_names(const uint8_t* data, std::size_t size) {
  std::vector<std::string> names;
  std::string line;
  auto finish = [&] {
    const std::string name = line.substr(0, line.find('\0'));
    if (!name.empty() && name[0] != '#') names.push_back(name);
    line.clear();
  };
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') finish();
    else if (data[i] != '\r') line += static_cast<char>(data[i]);
  }
  finish();
  return names;
}

void check_ordinal(int n, const UnitType& type, std::size_t buffer_size) {
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  char* name = make_unit_ordinal_name(n, &type, buffer_size ? buffer : nullptr, buffer_size);
  FUZZ_CHECK(name != nullptr);
  const std::string text = std::to_string(n) + ordinal_suffix(n) + " " + (type.short_name ? type.short_name : "");
  FUZZ_CHECK(text == name);
  if (buffer_size) {
    const std::size_t kept = std::min(text.size(), buffer_size - 1);
    FUZZ_CHECK(std::strlen(buffer) == kept && text.compare(0, kept, buffer) == 0);
  }
  delete[] name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned char first = data[0];
  const unsigned char second = data[1];
  UnitType type;
  type.basic_id = BasicId(first, second);
  UnitType::set_string(type.short_name, "Tank");

  int32_t n = 0;
  if (size >= 6) std::memcpy(&n, data + 2, 4);
  check_ordinal(n, type, size >= 7 ? data[6] % 64 : 0);

  const std::string& folder = fuzz::scratch_folder();
  UnitDB db;
  replace_string(db.directory, folder.c_str());
  const bool plain = plain_letter(first) && plain_letter(second);
  std::string path;
  if (plain) {
    char name[16];
    std::snprintf(name, sizeof name, "/_%c%c_.nam", first, second);
    path = folder + name;
    FUZZ_CHECK(fuzz::write_bytes(path, data + 2, size - 2));
  }

  free_unit_names();
  const std::vector<std::string> names = plain ? expected_names(data + 2, size - 2) : std::vector<std::string>{};
  std::vector<std::string> drawn;
  for (std::size_t i = 0; i < names.size(); ++i) {
    char* name = next_unit_name(&type, db);
    FUZZ_CHECK(name != nullptr);
    drawn.emplace_back(name);
    delete[] name;
  }
  char* again = next_unit_name(&type, db);
  FUZZ_CHECK(has_unit_names(&type) == !names.empty());
  if (names.empty()) {
    FUZZ_CHECK(again == nullptr);
  } else {
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(std::find(names.begin(), names.end(), std::string(again)) != names.end());
    std::vector<std::string> want = names;
    std::sort(want.begin(), want.end());
    std::sort(drawn.begin(), drawn.end());
    FUZZ_CHECK(want == drawn);
  }
  delete[] again;
  free_unit_names();
  if (plain) unlink(path.c_str());
  return 0;
}
