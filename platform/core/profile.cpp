#include "platform/core/profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"

namespace plat {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0' || lower(a[i]) != lower(b[i])) return false;
  }
  return b[i] == '\0';
}

// One line of the file as the profile functions see it. Lines keep their text so
// that a rewrite changes only the lines it means to.
struct Line {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string text;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed, one pair of quotes removed
  bool has_value = false;
};

Line parse_line(const std::string& text) {
  Line line;
  line.text = text;
  const std::string t = trim(text);
  if (t.empty() || t[0] == ';') return line;
  if (t[0] == '[') {
    const size_t close = t.find(']');
    line.kind = Line::kSection;
    line.name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return line;
  }
  line.kind = Line::kKey;
  const size_t eq = t.find('=');
  line.name = trim(t.substr(0, eq));
  if (eq != std::string::npos) {
    line.has_value = true;
    std::string v = trim(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    line.value = v;
  }
  return line;
}

struct Profile {
  std::vector<Line> lines;
  bool existed = false;

  // Index of the header of the first section with this name, or -1.
  long find_section(const char* section) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].kind == Line::kSection && same_name(lines[i].name, section)) return static_cast<long>(i);
    return -1;
  }
  // One past the last line of the section whose header is at index head.
  size_t section_end(long head) const {
    size_t i = static_cast<size_t>(head) + 1;
    while (i < lines.size() && lines[i].kind != Line::kSection) ++i;
    return i;
  }
  long find_key(long head, const char* key) const {
    const size_t end = section_end(head);
    for (size_t i = static_cast<size_t>(head) + 1; i < end; ++i)
      if (lines[i].kind == Line::kKey && same_name(lines[i].name, key)) return static_cast<long>(i);
    return -1;
  }
};

// Reads CR LF and LF-only files alike; path is the file as it exists.
Profile load_raw(const std::string& path) {
  Profile p;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return p;
  p.existed = true;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    p.lines.push_back(parse_line(line));
    start = nl + 1;
  }
  return p;
}

bool apply_write(Profile& p, const char* section, const char* key, const char* value);

// The installation's settings with the player's keys written over them.
Profile merged(Profile base, const Profile& over) {
  const char* section = nullptr;
  std::string current;
  for (const Line& line : over.lines) {
    if (line.kind == Line::kSection) {
      current = line.name;
      section = current.c_str();
    } else if (line.kind == Line::kKey && line.has_value && section) {
      apply_write(base, section, line.name.c_str(), line.value.c_str());
    }
  }
  base.existed = base.existed || over.existed;
  return base;
}

// The file as its readers see it: the player's copy, or the installation's
// file, or for the settings both, the player's keys winning.
Profile load(const std::string& file) {
  if (is_layered_settings(file)) return merged(load_raw(resolve_path(file)), load_raw(user_path(file)));
  return load_raw(path_for_reading(file));
}

// The text a write starts from: for the settings only the player's own keys,
// for any other file of the installation its player copy or else a copy of it.
Profile load_for_writing(const std::string& file) {
  if (is_layered_settings(file)) return load_raw(user_path(file));
  return load(file);
}

// Writes the whole file. An existing file is replaced only once the new text is
// complete on disk, so a failed write never leaves a cut-off settings file.
bool store(const Profile& p, const std::string& file) {
  std::string text;
  for (const Line& line : p.lines) {
    text += line.text;
    text += "\r\n";
  }
  return write_file_whole(file, text);
}

std::string lowered(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = lower(c);
  return out;
}

// The parsed copy of a ProfileReadScope, with the first section of each name
// and the first key of each name in each section, found as find_section and
// find_key would find them.
struct CachedProfile {
  std::string file;
  bool parsed = false;
  Profile profile;
  std::unordered_map<std::string, long> sections;  // lowered name -> header index
  std::unordered_map<std::string, long> keys;      // header index, "\n", lowered name -> line index

  static std::string key_slot(long head, const std::string& lowered_key) {
    return std::to_string(head) + "\n" + lowered_key;
  }

  void parse() {
    profile = load(file);
    sections.clear();
    keys.clear();
    long head = -1;
    for (size_t i = 0; i < profile.lines.size(); ++i) {
      const Line& line = profile.lines[i];
      if (line.kind == Line::kSection) {
        head = static_cast<long>(i);
        sections.emplace(lowered(line.name), head);
      } else if (line.kind == Line::kKey && head >= 0) {
        keys.emplace(key_slot(head, lowered(line.name)), static_cast<long>(i));
      }
    }
    parsed = true;
  }
};

thread_local CachedProfile* t_cached = nullptr;

// The copy a ProfileWriteScope changes; loaded at its first use.
struct PendingProfile {
  std::string file;
  bool loaded = false;
  bool dirty = false;
  Profile profile;

  Profile& current() {
    if (!loaded) {
      profile = load_for_writing(file);
      loaded = true;
    }
    return profile;
  }
};

thread_local PendingProfile* t_pending = nullptr;

// The write scope's copy when it is for this file and holds writes not yet on disk.
const Profile* pending_for(const std::string& file) {
  if (!t_pending || t_pending->file != file || !t_pending->dirty) return nullptr;
  return &t_pending->profile;
}

// The read scope's copy when it is for this file, else null.
CachedProfile* cached_for(const std::string& file) {
  if (!t_cached || t_cached->file != file) return nullptr;
  if (!t_cached->parsed) t_cached->parse();
  return t_cached;
}

// The file as the readers must see it: with the pending writes of this thread.
Profile current_profile(const std::string& file) {
  if (const Profile* p = pending_for(file)) {
    if (is_layered_settings(file)) return merged(load_raw(resolve_path(file)), *p);
    return *p;
  }
  return load(file);
}

// The value line of key in section, or null; profile is the file's parsed text.
const Line* find_value(const Profile& p, const char* section, const char* key) {
  const long head = p.find_section(section);
  const long at = head < 0 ? -1 : p.find_key(head, key);
  return at < 0 ? nullptr : &p.lines[static_cast<size_t>(at)];
}

const Line* find_cached_value(const CachedProfile& c, const char* section, const char* key) {
  const auto head = c.sections.find(lowered(section));
  if (head == c.sections.end()) return nullptr;
  const auto at = c.keys.find(CachedProfile::key_slot(head->second, lowered(key)));
  return at == c.keys.end() ? nullptr : &c.profile.lines[static_cast<size_t>(at->second)];
}

// A line break would end the line early and turn the rest into lines of their own.
bool has_line_break(const char* text) { return text && std::strpbrk(text, "\r\n") != nullptr; }

// The value as it must stand in the file to read back unchanged: one that the
// reader would trim or unquote is put inside double quotes, which it removes again.
std::string stored_value(const char* value) {
  const std::string v = value;
  if (v.empty()) return v;
  const bool blank_ends = is_blank(v.front()) || is_blank(v.back());
  const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
  return blank_ends || quoted ? "\"" + v + "\"" : v;
}

std::mutex& write_lock() {
  static std::mutex m;
  return m;
}

}  // namespace

std::string get_profile_string(const char* section, const char* key, const char* def, const std::string& file,
                               int max_chars) {
  // The default loses its trailing blanks, as on the original platform.
  std::string result = def ? std::string(def) : std::string();
  while (!result.empty() && is_blank(result.back())) result.pop_back();
  if (section && key) {
    const Line* line = nullptr;
    Profile fresh;
    if (const Profile* p = pending_for(file)) {
      line = find_value(*p, section, key);
      // A key the player has not set reads as the installation's.
      if (!line && is_layered_settings(file)) {
        fresh = load_raw(resolve_path(file));
        line = find_value(fresh, section, key);
      }
    } else if (const CachedProfile* c = cached_for(file)) {
      line = find_cached_value(*c, section, key);
    } else {
      fresh = load(file);
      line = find_value(fresh, section, key);
    }
    if (line && line->has_value) result = line->value;
  }
  if (max_chars >= 0 && result.size() > static_cast<size_t>(max_chars)) result.resize(static_cast<size_t>(max_chars));
  return result;
}

int get_profile_int(const char* section, const char* key, int def, const std::string& file) {
  const std::string text = get_profile_string(section, key, "", file);
  // An empty value reads as absent, as on the original platform.
  if (text.empty()) return def;
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;  // keep the arithmetic defined on long digit runs
  }
  // Wraps to 32 bits like the original's unsigned accumulation.
  const uint32_t bits = static_cast<uint32_t>(negative ? -v : v);
  return static_cast<int>(bits);
}

namespace {

// Applies one write to the file's lines; false when it changes nothing.
bool apply_write(Profile& p, const char* section, const char* key, const char* value) {
  const long head = p.find_section(section);
  if (!key) {
    if (head < 0) return false;
    p.lines.erase(p.lines.begin() + head, p.lines.begin() + static_cast<long>(p.section_end(head)));
    return true;
  }
  const long at = head < 0 ? -1 : p.find_key(head, key);
  if (!value) {
    if (at < 0) return false;
    p.lines.erase(p.lines.begin() + at);
    return true;
  }
  if (at >= 0) {
    // The key keeps its spelling in the file.
    Line& line = p.lines[static_cast<size_t>(at)];
    line = parse_line(line.name + "=" + stored_value(value));
  } else if (head >= 0) {
    // After the section's last non-blank line.
    size_t pos = p.section_end(head);
    while (pos > static_cast<size_t>(head) + 1 && trim(p.lines[pos - 1].text).empty()) --pos;
    p.lines.insert(p.lines.begin() + static_cast<long>(pos),
                   parse_line(std::string(key) + "=" + stored_value(value)));
  } else {
    p.lines.push_back(parse_line("[" + std::string(section) + "]"));
    p.lines.push_back(parse_line(std::string(key) + "=" + stored_value(value)));
  }
  return true;
}

}  // namespace

bool write_profile_string(const char* section, const char* key, const char* value, const std::string& file) {
  if (!section) return false;
  if (has_line_break(section) || has_line_break(key) || has_line_break(value)) return false;
  if (t_cached && t_cached->file == file) t_cached->parsed = false;
  if (t_pending && t_pending->file == file) {
    if (apply_write(t_pending->current(), section, key, value)) t_pending->dirty = true;
    return true;
  }
  std::lock_guard<std::mutex> guard(write_lock());
  Profile p = load_for_writing(file);
  if (!apply_write(p, section, key, value)) return true;
  return store(p, file);
}

struct ProfileWriteScope::Pending : PendingProfile {};

ProfileWriteScope::ProfileWriteScope(const std::string& file)
    : m_pending(new Pending), m_outer(static_cast<Pending*>(t_pending)) {
  m_pending->file = file;
  t_pending = m_pending;
}

ProfileWriteScope::~ProfileWriteScope() {
  commit();
  t_pending = m_outer;
  delete m_pending;
}

bool ProfileWriteScope::commit() {
  if (!m_pending->dirty) return true;
  bool ok;
  {
    std::lock_guard<std::mutex> guard(write_lock());
    ok = store(m_pending->profile, m_pending->file);
  }
  // The next write starts from the file as it now is.
  m_pending->dirty = false;
  m_pending->loaded = false;
  m_pending->profile = Profile();
  if (t_cached && t_cached->file == m_pending->file) t_cached->parsed = false;
  return ok;
}

struct ProfileReadScope::Cache : CachedProfile {};

ProfileReadScope::ProfileReadScope(const std::string& file)
    : m_cache(new Cache), m_outer(static_cast<Cache*>(t_cached)) {
  m_cache->file = file;
  t_cached = m_cache;
}

ProfileReadScope::~ProfileReadScope() {
  t_cached = m_outer;
  delete m_cache;
}

std::vector<std::string> get_profile_sections(const std::string& file) {
  std::vector<std::string> names;
  for (const Line& line : current_profile(file).lines)
    if (line.kind == Line::kSection) names.push_back(line.name);
  return names;
}

std::vector<std::string> get_profile_keys(const char* section, const std::string& file) {
  std::vector<std::string> names;
  if (!section) return names;
  const Profile p = current_profile(file);
  const long head = p.find_section(section);
  if (head < 0) return names;
  const size_t end = p.section_end(head);
  for (size_t i = static_cast<size_t>(head) + 1; i < end; ++i)
    if (p.lines[i].kind == Line::kKey) names.push_back(p.lines[i].name);
  return names;
}

}  // namespace plat
