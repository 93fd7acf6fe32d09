#include "settings/terrain_db_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/files.h"
#include "settings/unit_db_texts.h"
#include "settings/util.h"

namespace {

const char* const kCategoryTypeLabel =
    "Category Type (TCT_WATER=0,TCT_SHALLOW=1,TCT_LAND=2,TCT_RIVER=3,TCT_OTHER=4,TCT_EDGE=5)";
const char* const kEndDescription = "#END_DESC#";

// Reads one file line by line; a last line without a line feed counts as missing.
class LineSource {
 public:
  explicit LineSource(std::FILE* file) : m_file(file) {}
  ~LineSource() { delete[] m_line.data; delete[] m_field.data; }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  // The next line, or null at the end of the file.
  const char* next() { return read_text_line(m_file, m_line) ? m_line.data : nullptr; }

  // Bracketed number n of text, or false when the field is missing.
  bool bracket_number(int n, const char* text, int32_t& value) {
    if (!get_bracket_field(n, m_field, text)) return false;
    value = parse_list_number(m_field.data);
    return true;
  }

 private:
  std::FILE* m_file;
  TextBuffer m_line;
  TextBuffer m_field;
};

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

void set_string(char*& field, const char* text) {
  char* copy = dup_string(text);
  delete[] field;
  field = copy;
}

// A category read field by field; null when a line is missing or its image file
// is not a plain name (status tells which).
TerrainCategory* read_category(LineSource& in, TerrDbLoad& status) {
  status = TerrDbLoad::incomplete;
  TerrainCategory* category = new TerrainCategory();
  auto fail = [&]() -> TerrainCategory* {
    delete category;
    return nullptr;
  };
  const char* line;
  int32_t value = 0;

  if (!in.next() || !in.next() || !(line = in.next())) return fail();  // separator, label, id
  category->id = static_cast<uint16_t>(parse_list_number(line));
  if (!in.next() || !(line = in.next())) return fail();
  category->category_type = parse_list_number(line);
  if (!in.next() || !(line = in.next())) return fail();
  if (in.bracket_number(1, line, value)) category->icon_base = value;
  if (in.bracket_number(2, line, value)) category->icon_count = value;
  if (!in.next() || !(line = in.next())) return fail();
  set_string(category->name, line);

  if (!in.next() || !(line = in.next())) return fail();
  std::string description = line;
  while (true) {
    if (!(line = in.next())) return fail();
    if (compare_strings(line, kEndDescription) == 0) break;
    description += "\r\n";
    description += line;
  }
  set_string(category->description, description.c_str());

  if (!in.next() || !(line = in.next())) return fail();
  int32_t count = 0;
  if (in.bracket_number(1, line, count)) read_sister_ids(line, count, category->sisters);

  if (!in.next() || !(line = in.next())) return fail();
  if (!is_plain_file_name(line)) {
    status = TerrDbLoad::bad_name;
    return fail();
  }
  set_string(category->image_file, line);

  if (!in.next() || !(line = in.next())) return fail();
  if (in.bracket_number(1, line, value)) category->red = static_cast<uint8_t>(value);
  if (in.bracket_number(2, line, value)) category->green = static_cast<uint8_t>(value);
  if (in.bracket_number(3, line, value)) category->blue = static_cast<uint8_t>(value);

  status = TerrDbLoad::complete;
  return category;
}

// Collects the file's text; CR LF after every line.
class LineSink {
 public:
  void line(const char* text) {
    if (text) m_text += text;
    m_text += "\r\n";
  }
  void line(const std::string& text) { line(text.c_str()); }
  void label(const char* text) { line(std::string("# ") + text + " #"); }
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

std::string bracketed(int64_t value) { return "[" + std::to_string(value) + "]"; }

}  // namespace

bool is_plain_file_name(const char* name) {
  if (!name) return true;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  }
  return std::strstr(name, "..") == nullptr;
}

TerrDbLoad load_terr_db(const char* path, TerrDB& db) {
  if (!path) return TerrDbLoad::not_opened;
  std::FILE* file = plat::open_file(path, "rb");
  if (!file) return TerrDbLoad::not_opened;
  LineSource in(file);
  TerrDbLoad result = TerrDbLoad::incomplete;
  const char* line;
  int32_t lock = 0;
  int32_t vers = 0;
  int32_t count = 0;

  // Header: the names, then [lock][version]; both numbers must be there.
  if (!in.next() || !(line = in.next())) goto done;
  set_string(db.db_name, line);
  if (!in.next() || !(line = in.next())) goto done;
  // The icon name names the database's folder.
  if (!is_plain_file_name(line)) {
    result = TerrDbLoad::bad_name;
    goto done;
  }
  set_string(db.icon_name, line);
  if (!in.next() || !(line = in.next())) goto done;
  if (!in.bracket_number(1, line, lock) || !in.bracket_number(2, line, vers)) goto done;
  db.lock = lock;
  db.vers = vers;
  if (!in.next() || !(line = in.next())) goto done;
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
  LineSink out;
  out.label("DB Name");
  out.line(db.db_name);
  out.label("Icon Name");
  out.line(db.icon_name);
  out.label("[Lock][vers]");
  out.line(bracketed(db.lock) + bracketed(TERR_DB_FORMAT_VERSION));
  out.line("CAT_DATA_BEGINS");
  out.line(std::to_string(db.categories.size()));
  for (const TerrainCategory* c : db.categories) {
    out.line(std::string(29, '#') + "[" + (c->name ? c->name : "") + "]" + std::string(24, '#'));
    out.label("Category Id");
    out.line(std::to_string(c->id));
    out.label(kCategoryTypeLabel);
    out.line(std::to_string(c->category_type));
    out.label("[Icon base][Icon number]");
    out.line(bracketed(c->icon_base) + bracketed(c->icon_count));
    out.label("Name");
    out.line(c->name);
    out.label("Description");
    out.line(c->description);  // its CR LF pairs make the further lines
    out.line(kEndDescription);
    out.label("Sister Terrain[#][ids]...");
    std::string sisters = bracketed(static_cast<int64_t>(c->sisters.size()));
    for (uint16_t id : c->sisters) sisters += bracketed(id);
    out.line(sisters);
    out.label("image file name");
    out.line(c->image_file);
    out.label("pixelated color [r][g][b]");
    out.line(bracketed(c->red) + bracketed(c->green) + bracketed(c->blue));
  }
  out.line("TERR_DATA_ENDS");

  std::FILE* file = plat::open_file(path, "wb");
  if (!file) return false;
  const std::string& text = out.text();
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = (std::fclose(file) == 0) && ok;
  return ok;
}
