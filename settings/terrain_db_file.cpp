#include "settings/terrain_db_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/files.h"
#include "settings/db_text_file.h"
#include "settings/unit_db_texts.h"
#include "settings/util.h"

namespace {

const char* const kCategoryTypeLabel =
    "Category Type (TCT_WATER=0,TCT_SHALLOW=1,TCT_LAND=2,TCT_RIVER=3,TCT_OTHER=4,TCT_EDGE=5)";

// The value line after a label, or null when the file ends first.
const char* value_line(DbLineReader& in) { return in.value() ? in.line() : nullptr; }

// The sister ids: bracketed numbers 2 .. count + 1 of the line, walked once so
// that a garbled count costs no more than the length of the line. Field n exists
// while the line holds n opening brackets and n is below its length (as the
// bracket-field reader has it); the list ends at the first missing id.
void read_sister_ids(const char* line, int32_t count, std::vector<uint16_t>& sisters) {
  const int64_t length = static_cast<int64_t>(std::strlen(line));
  const char* p = std::strchr(line, '[');  // the count's own field
  for (int64_t n = 2; p && n <= int64_t{count} + 1; ++n) {
    p = std::strchr(p + 1, '[');
    if (!p || n >= length) return;
    sisters.push_back(static_cast<uint16_t>(parse_list_number(p + 1)));
  }
}

// A category read field by field; null when a line is missing or its image file
// is not a plain name (status tells which).
TerrainCategory* read_category(DbLineReader& in, TerrDbLoad& status) {
  status = TerrDbLoad::incomplete;
  TerrainCategory* category = new TerrainCategory();
  auto fail = [&]() -> TerrainCategory* {
    delete category;
    return nullptr;
  };
  const char* line;
  int32_t value = 0;

  if (!in.next() || !(line = value_line(in))) return fail();  // separator, label, id
  category->id = static_cast<uint16_t>(parse_list_number(line));
  if (!(line = value_line(in))) return fail();
  category->category_type = parse_list_number(line);
  if (!(line = value_line(in))) return fail();
  if (in.number_field(1, value)) category->icon_base = value;
  if (in.number_field(2, value)) category->icon_count = value;
  if (!(line = value_line(in))) return fail();
  replace_string(category->name, line);

  if (!(line = value_line(in))) return fail();
  std::string description = line;
  while (true) {
    if (!in.next()) return fail();
    line = in.line();
    if (compare_strings(line, kDbEndDescription) == 0) break;
    description += "\r\n";
    description += line;
  }
  replace_string(category->description, description.c_str());

  if (!(line = value_line(in))) return fail();
  int32_t count = 0;
  if (in.number_field(1, count)) read_sister_ids(line, count, category->sisters);

  if (!(line = value_line(in))) return fail();
  if (!is_plain_file_name(line)) {
    status = TerrDbLoad::bad_name;
    return fail();
  }
  replace_string(category->image_file, line);

  if (!(line = value_line(in))) return fail();
  if (in.number_field(1, value)) category->red = static_cast<uint8_t>(value);
  if (in.number_field(2, value)) category->green = static_cast<uint8_t>(value);
  if (in.number_field(3, value)) category->blue = static_cast<uint8_t>(value);

  status = TerrDbLoad::complete;
  return category;
}

std::string bracketed(int64_t value) { return "[" + std::to_string(value) + "]"; }

}  // namespace

TerrDbLoad load_terr_db(const char* path, TerrDB& db) {
  if (!path) return TerrDbLoad::not_opened;
  std::FILE* file = plat::open_file(path, "rb");
  if (!file) return TerrDbLoad::not_opened;
  DbLineReader in(file);
  TerrDbLoad result = TerrDbLoad::incomplete;
  const char* line;
  int32_t lock = 0;
  int32_t vers = 0;
  int32_t count = 0;

  // Header: the names, then [lock][version]; both numbers must be there.
  if (!(line = value_line(in))) goto done;
  replace_string(db.db_name, line);
  if (!(line = value_line(in))) goto done;
  // The icon name names the database's folder.
  if (!is_plain_file_name(line)) {
    result = TerrDbLoad::bad_name;
    goto done;
  }
  replace_string(db.icon_name, line);
  if (!(line = value_line(in))) goto done;
  if (!in.number_field(1, lock) || !in.number_field(2, vers)) goto done;
  db.lock = lock;
  db.vers = vers;
  if (!(line = value_line(in))) goto done;
  // Categories are read one at a time and nothing is reserved by the count, so a
  // garbled count is bounded by the lines the file really holds.
  count = parse_list_number(line);
  for (int32_t i = 0; i < count; ++i) {
    TerrainCategory* category = read_category(in, result);
    if (!category) goto done;
    db.add_category(category);
  }
  result = TerrDbLoad::complete;

done:
  std::fclose(file);
  return result;
}

bool write_terr_db(const char* path, const TerrDB& db) {
  if (!path) return false;
  DbTextWriter out;
  out.label_a("DB Name");
  out.line(db.db_name);
  out.label_a("Icon Name");
  out.line(db.icon_name);
  out.label_a("[Lock][vers]");
  out.line(bracketed(db.lock) + bracketed(TERR_DB_FORMAT_VERSION));
  out.line("CAT_DATA_BEGINS");
  out.line(std::to_string(db.categories.size()));
  for (const TerrainCategory* c : db.categories) {
    out.line(std::string(29, '#') + "[" + (c->name ? c->name : "") + "]" + std::string(24, '#'));
    out.label_a("Category Id");
    out.line(std::to_string(c->id));
    out.label_a(kCategoryTypeLabel);
    out.line(std::to_string(c->category_type));
    out.label_a("[Icon base][Icon number]");
    out.line(bracketed(c->icon_base) + bracketed(c->icon_count));
    out.label_a("Name");
    out.line(c->name);
    out.label_a("Description");
    out.text_lines(c->description, kDbEndDescription, "");
    out.label_a("Sister Terrain[#][ids]...");
    std::string sisters = bracketed(static_cast<int64_t>(c->sisters.size()));
    for (uint16_t id : c->sisters) sisters += bracketed(id);
    out.line(sisters);
    out.label_a("image file name");
    out.line(c->image_file);
    out.label_a("pixelated color [r][g][b]");
    out.line(bracketed(c->red) + bracketed(c->green) + bracketed(c->blue));
  }
  out.line("TERR_DATA_ENDS");

  return write_text_file(path, out.text());
}
