// Seeds of the settings-file targets: the default databases and settings file
// that ship in Data/, and small files made with the writers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/ai_registry.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db.h"
#include "settings/unit_db_file.h"
#include "settings/unit_db_texts.h"
#include "settings/unit_type.h"
#include "settings/util.h"

#include "tests/fuzz/seeds/seeds.h"

namespace {

using seeds::Bytes;
using seeds::tagged;
using seeds::write_seed;
namespace fs = std::filesystem;

// The repository's Data/ folder, found from this source file's own place.
fs::path shipped(const std::string& relative) {
  // Four steps up lead from the source file to the root: tests/fuzz/seeds, tests/fuzz, tests, then
  // the folder above. Moving this file to another depth changes the count. If the compiler was
  // given a relative path, the result is relative too and depends on the working folder.
  return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "Data" / relative;
}

// An unopened file and an empty one both give empty bytes. The callers below test for that and
// leave the shipped seed out.
Bytes file_bytes(const fs::path& path) {
  Bytes out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

// A scratch file for the writers and readers, removed again by its keeper.
struct Scratch {
  std::string path;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one. The six X at the end are required by mkstemp.
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/qrvl_seed_XXXXXX";
    // mkstemp replaces the X in place, which is why it gets the string's own writable buffer, and
    // it creates the file, so the name is taken at once. The descriptor is closed again because
    // the readers and writers open the file by its path.
    const int fd = mkstemp(path.data());
    if (fd >= 0) close(fd);
  }
  ~Scratch() { std::remove(path.c_str()); }
  // A copy would hold the same path, and the first of the two to end would remove the file under
  // the other.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

bool unit_db_loads(const Bytes& bytes) {
  Scratch s;
  std::FILE* f = std::fopen(s.path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Closing flushes the buffered bytes to the file, which the loader then opens anew by its path.
  std::fclose(f);
  UnitDB db;
  // The result is worked out before s is destroyed, so the file is still there while it loads. A
  // partial load counts as a failure.
  return load_unit_db(s.path.c_str(), db) == UnitDbLoad::complete;
}

bool terr_db_loads(const Bytes& bytes) {
  Scratch s;
  std::FILE* f = std::fopen(s.path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  TerrDB db;
  return load_terr_db(s.path.c_str(), db) == TerrDbLoad::complete;
}

bool ai_registry_loads(const Bytes& bytes) {
  Scratch s;
  std::FILE* f = std::fopen(s.path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  AIRegistry registry;
  // Success is 0 here, where the two database loaders return an enum.
  return read_ai_registry(s.path.c_str(), registry) == 0;
}

void unit_db_seeds(const fs::path& folder) {
  const Bytes shipped_db = file_bytes(shipped("DB/Unit/Veldmark/UnitDB.ini"));
  // A shipped file that is not found is passed over quietly, whereas a writer that fails further
  // down is counted as a failure.
  if (!shipped_db.empty()) write_seed(folder, "shipped", shipped_db, unit_db_loads(shipped_db));

  UnitDB db;
  replace_string(db.db_name, "Small");
  replace_string(db.icon_name, "Small");
  auto* icons = new IconSet(1, "tank.bmp");
  replace_string(icons->images[1], "tank_ld.bmp");
  icons->efficiency.emplace_back("tank_e50.bmp", nullptr, 50);
  db.icon_sets[1] = icons;
  auto* type = new UnitType();
  type->basic_id = BasicId('T', 'K');
  UnitType::set_string(type->long_name, "Light Tank");
  UnitType::set_string(type->short_name, "Tank");
  // The line break inside the text makes the writer and the reader carry a value of more than one
  // line.
  UnitType::set_string(type->description, "Fast.\r\nThin armour.");
  type->is_producer = true;
  // The lists are filled from text by their own parsers. The type code in them is TK throughout,
  // the one type this database has, so each reference to a type finds its target.
  parse_production_list("TK[6,4]", type->production);
  parse_type_value_list("TK[2]", type->repair);
  parse_terrain_cost_list("L[1]h[2]W[I]", type->move_costs);
  parse_terrain_list("[L][CAT_BLANK]", type->land_terrain);
  parse_carry_list("[TK,T,F,T,2]", type->can_carry);
  // Two entries for the same target type sit side by side, the first with a positive and a
  // negative number in its braces.
  parse_attack_list("TK[K=60={L@10|h@-5|}]TK[C=80=TTK(3)]", type->move_attacks);
  parse_terrain_time_list("L[2]f[4]", type->road_times);
  parse_scan_range_list("[TK][3][2]", type->scan_ranges);
  type->can_morph = true;
  type->morph_type = BasicId('T', 'K');
  db.add_type(type);
  Scratch s;
  if (write_unit_db(s.path.c_str(), db)) {
    // The file is read back as plain bytes and then loaded from a second scratch file, so the
    // check covers just what goes into the seed.
    const Bytes written = file_bytes(s.path);
    write_seed(folder, "written", written, unit_db_loads(written));
  } else {
    // With no file there are no bytes to hand to write_seed, so the failure is counted directly.
    seeds::count_failure();
  }
}

void terrain_db_seeds(const fs::path& folder) {
  const Bytes shipped_db = file_bytes(shipped("DB/Terr/Veldmark/TerrDB.ini"));
  if (!shipped_db.empty()) write_seed(folder, "shipped", shipped_db, terr_db_loads(shipped_db));

  TerrDB db;
  replace_string(db.db_name, "Small");
  replace_string(db.icon_name, "Small");
  db.add_category(new TerrainCategory('L', TCT_LAND, 0, 16, "Land", "Open ground.\r\nRoads are cheap.", {'f', 'h'},
                                      "land.bmp", 40, 160, 40));
  // The second category starts from 16, where the 0 and 16 of the first leave off, and has an
  // empty description and an empty list next to the filled ones above.
  db.add_category(new TerrainCategory(CAT_BLANK, TCT_OTHER, 16, 1, "Unknown", "", {}, "unknown.bmp", 0, 0, 0));
  Scratch s;
  if (write_terr_db(s.path.c_str(), db)) {
    const Bytes written = file_bytes(s.path);
    write_seed(folder, "written", written, terr_db_loads(written));
  } else {
    seeds::count_failure();
  }
}

void ai_registry_seeds(const fs::path& folder) {
  const Bytes shipped_registry = file_bytes(shipped("DB/AI/AI.ini"));
  if (!shipped_registry.empty()) write_seed(folder, "shipped", shipped_registry, ai_registry_loads(shipped_registry));

  AIRegistry registry;
  auto* entry = new AIRegistryEntry();
  replace_string(entry->dll_name, "Terravane.dll");
  replace_string(entry->ai_name, "Terravane");
  replace_string(entry->ai_desc, "A player that reads a script");
  entry->needs_file = true;
  entry->major = 2;
  entry->minor = 5;
  registry.entries.push_back(entry);
  Scratch s;
  // This writer reports success as 0, unlike the two database writers, whose result is tested as
  // true.
  if (write_ai_registry(s.path.c_str(), registry) == 0) {
    const Bytes written = file_bytes(s.path);
    write_seed(folder, "written", written, ai_registry_loads(written));
  } else {
    seeds::count_failure();
  }
}

// The check byte, section, key and value (each ended by a NUL), then the file.
Bytes profile_input(uint8_t op, const std::string& section, const std::string& key, const std::string& value,
                    const Bytes& file) {
  // The braces make a vector of one byte holding op; parentheses would make op bytes of zero.
  Bytes out{op};
  for (const std::string* part : {&section, &key, &value}) {
    out.insert(out.end(), part->begin(), part->end());
    // The NUL is added for an empty string as well, so there are always three of them. Op 0 with
    // "Main", "name" and "" gives 1 + 5 + 5 + 1 = 12 bytes before the file begins.
    out.push_back(0);
  }
  out.insert(out.end(), file.begin(), file.end());
  return out;
}

void profile_seeds(const fs::path& folder) {
  // The section Main comes back as main, with a second value for name, so a reader has to settle
  // which one it means. An empty value, a quoted one and a comment line are in it too.
  const std::string small =
      "; settings\r\n[Main]\r\nname = \"Quoted Name\"\r\nnum=42\r\nempty=\r\n\r\n[Other]\r\nflag=T\r\n[main]\r\nname=second\r\n";
  const Bytes small_file(small.begin(), small.end());
  write_seed(folder, "reads", profile_input(0, "Main", "name", "", small_file));
  write_seed(folder, "write_new", profile_input(1, "Fresh", "key", "value", small_file));
  // The section and key differ from those in the file in case alone, and the value has blanks at
  // both ends.
  write_seed(folder, "write_existing", profile_input(1, "MAIN", "Num", "  padded  ", small_file));
  write_seed(folder, "delete_key", profile_input(2, "Main", "num", "", small_file));
  // Adding 8 leaves the remainder by 8 unchanged: 10 and the 2 of delete_key both leave 2.
  write_seed(folder, "delete_section", profile_input(2 + 8, "Other", "", "", small_file));
  write_seed(folder, "typed", profile_input(3, "Config", "Text", "some text", small_file));
  const Bytes settings = file_bytes(shipped("Properties.ini"));
  if (!settings.empty()) {
    write_seed(folder, "settings_reads", profile_input(0, "PROPS", "PROP_INFO_PROD_FONT_NAME", "", settings));
    // The four picks give the check bytes 4, 12, 20 and 28, each of which leaves 4 when divided by
    // 8.
    for (uint8_t pick = 0; pick < 4; ++pick)
      write_seed(folder, "settings_save" + std::to_string(pick),
                 profile_input(static_cast<uint8_t>(4 + 8 * pick), "", "", "Player One", settings));
  }
}

void unit_name_seeds(const fs::path& folder) {
  // The names follow a comment line and a blank one, and the last name has no line end.
  const std::string names = "#names of the infantry\r\n\r\nAlpha\r\nBravo\r\nCharlie\r\nDelta";
  Bytes list{'I', 'N', 21, 0, 0, 0, 40};
  list.insert(list.end(), names.begin(), names.end());
  write_seed(folder, "names", list);
  const std::string comments = "# only a comment\n";
  // Here the text follows the two letters directly, without the five numbers that the list above
  // has in between.
  Bytes empty{'A', 'R'};
  empty.insert(empty.end(), comments.begin(), comments.end());
  write_seed(folder, "comments_only", empty);
}

FUZZ_SEEDS("fuzz_unit_db_file", unit_db_seeds);
FUZZ_SEEDS("fuzz_terrain_db_file", terrain_db_seeds);
FUZZ_SEEDS("fuzz_ai_registry", ai_registry_seeds);
FUZZ_SEEDS("fuzz_profile", profile_seeds);
FUZZ_SEEDS("fuzz_unit_names", unit_name_seeds);

}  // namespace
