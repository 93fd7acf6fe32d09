#include "settings/unit_names.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "settings/mt_random.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

// Keyed by the type id's integer value; a type without an entry in `loaded` was
// never tried, false means tried without a usable list.
struct UnitNameLists {
  struct List {
    std::vector<std::string> remaining;  // file order at first
    std::vector<std::string> used;       // in the order drawn
  };
  std::map<int, bool> loaded;
  std::map<int, List> lists;
};

namespace {

UnitNameLists& name_lists() {
  static UnitNameLists lists;
  return lists;
}

// The letters of a type id become part of a file name; one that would leave the
// database folder or is no printable character gives no list.
bool plain_letter(int c) { return c >= 0x20 && c != 0x7F && c != '\\' && c != '/' && c != ':'; }

bool read_names(const std::string& path, std::vector<std::string>& names) {
  if (!file_exists(path.c_str())) return false;
  std::FILE* f = plat::open_file(path, "r");
  if (!f) return false;
  TextBuffer tb;
  for (;;) {
    bool more = read_text_line(f, tb);
    // A last line without a line feed is a name as well.
    if (tb.data && tb.data[0] != '\0' && tb.data[0] != '#') names.emplace_back(tb.data);
    if (!more) break;
  }
  delete[] tb.data;
  std::fclose(f);
  return true;
}

}  // namespace

const char* ordinal_suffix(int n) {
  int r = n % 100;
  int d = r % 10;
  if (d == 1 && r != 11) return "st";
  if (d == 2 && r != 12) return "nd";
  if (d == 3 && r != 13) return "rd";
  return "th";
}

char* make_unit_ordinal_name(int n, const UnitType* type, char* buffer, size_t buffer_size) {
  const char* short_name = type && type->short_name ? type->short_name : "";
  std::string text = std::to_string(n) + ordinal_suffix(n) + " " + short_name;
  if (buffer && buffer_size > 0) std::snprintf(buffer, buffer_size, "%s", text.c_str());
  return dup_string(text.c_str());
}

char* next_unit_name(const UnitType* type, const UnitDB& db) {
  if (!type) return nullptr;
  UnitNameLists& all = name_lists();
  int key = type->basic_id.Value();
  auto flag = all.loaded.find(key);
  if (flag != all.loaded.end() && !flag->second) return nullptr;
  if (flag == all.loaded.end()) {
    int first = type->basic_id.FirstChar();
    int second = type->basic_id.SecondChar();
    std::vector<std::string> names;
    bool ok = plain_letter(first) && plain_letter(second);
    if (ok) {
      char name[16];
      std::snprintf(name, sizeof name, "\\_%c%c_.nam", first, second);
      ok = read_names(std::string(db.directory ? db.directory : "") + name, names);
    }
    if (!ok || names.empty()) {
      all.loaded[key] = false;
      return nullptr;
    }
    all.lists[key].remaining = std::move(names);
    all.lists[key].used.clear();
    all.loaded[key] = true;
  }
  UnitNameLists::List& list = all.lists[key];
  if (list.remaining.empty()) {
    // A new cycle: the names come back in the order in which they were drawn.
    for (std::string& name : list.used) list.remaining.push_back(std::move(name));
    list.used.clear();
  }
  uint32_t k = mt_random2(static_cast<uint32_t>(list.remaining.size()));
  list.used.push_back(std::move(list.remaining[k]));
  list.remaining.erase(list.remaining.begin() + k);
  return dup_string(list.used.back().c_str());
}

bool has_unit_names(const UnitType* type) {
  if (!type) return false;
  const UnitNameLists& all = name_lists();
  auto flag = all.loaded.find(type->basic_id.Value());
  return flag != all.loaded.end() && flag->second;
}

void free_unit_names() {
  UnitNameLists& all = name_lists();
  all.loaded.clear();
  all.lists.clear();
}

UnitNamesState::UnitNamesState() : m_lists(std::make_unique<UnitNameLists>(name_lists())) {}

UnitNamesState::~UnitNamesState() = default;

void UnitNamesState::restore() const { name_lists() = *m_lists; }
