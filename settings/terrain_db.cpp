/*
 * Keeps the terrain categories and answers which one owns a terrain number. TerrDB owns the
 * category objects in a list, while TerrainRuns maps numbers to them through plain pointers, so a
 * category's mappings have to go when the category does. The ordered map of runs is the authority;
 * the dense table mirrors it for direct lookups and is extended or rebuilt after a change. Where
 * runs overlap, the category added last gets the numbers.
 */
#include "settings/terrain_db.h"

#include <algorithm>
#include <iterator>

#include "settings/util.h"

// ---- TerrainCategory ----

void TerrainRuns::assign(int32_t first, int32_t last, TerrainCategory* category) {
  if (last < first) return;
  // A run that begins before `first` and reaches into the new one keeps its head
  // and, when it reaches past `last`, its tail.
  auto it = m_runs.upper_bound(first);
  if (it != m_runs.begin()) {
    auto before = std::prev(it);
    if (before->second.last >= first) {
      // Copied because the entry is changed or erased below. With 10..39 mapped and 20..29
      // assigned, the tail 30..39 is stored first, then the head shrinks to 10..19.
      const Run old = before->second;
      if (old.last > last) m_runs[last + 1] = Run{old.last, old.category};
      if (before->first < first) before->second.last = first - 1;
      else m_runs.erase(before);
    }
  }
  // Runs that begin inside the new one lose what it covers.
  it = m_runs.lower_bound(first);
  // Runs wholly inside disappear, and one that sticks out keeps its tail: assigning 20..29 over
  // 25..34 leaves 30..34.
  while (it != m_runs.end() && it->first <= last) {
    const Run old = it->second;
    it = m_runs.erase(it);
    if (old.last > last) m_runs[last + 1] = old;
  }
  m_runs[first] = Run{last, category};
  // Must follow the insertion, because fill_dense takes the table's span from highest().
  fill_dense(first, last, category);
}

namespace {
// Enough for the numbers 0 to 65535 exactly, so runs clipped by TerrDB::add_category do not
// outgrow the table.
constexpr int64_t kMaxDense = 1 << 16;
}

void TerrainRuns::fill_dense(int32_t first, int32_t last, TerrainCategory* category) {
  // A database adds its categories one by one: the table grows at its end and
  // takes the new run, rather than being rebuilt for each (quadratic).
  if (m_dense.empty() || first < m_dense_first) {
    // A run in front of the table would shift every position, so the table is rebuilt. Ranges too
    // wide for a table also come through here, and reindex leaves it empty again.
    reindex();
    return;
  }
  const int64_t span = int64_t{highest()} - m_dense_first + 1;
  if (span > kMaxDense) {
    m_dense.clear();
    m_dense_first = 0;
    return;
  }
  // New slots start as null, so a gap between the old end and the new run reads as unmapped.
  if (span > static_cast<int64_t>(m_dense.size())) m_dense.resize(static_cast<std::size_t>(span), nullptr);
  std::fill(m_dense.begin() + (first - m_dense_first), m_dense.begin() + (int64_t{last} - m_dense_first + 1), category);
}

void TerrainRuns::reindex() {
  m_dense.clear();
  m_dense_first = 0;
  if (m_runs.empty()) return;
  const int64_t span = int64_t{highest()} - lowest() + 1;
  if (span > kMaxDense) return;
  m_dense_first = lowest();
  m_dense.assign(static_cast<std::size_t>(span), nullptr);
  for (const auto& [first, run] : m_runs)
    std::fill(m_dense.begin() + (first - m_dense_first), m_dense.begin() + (int64_t{run.last} - m_dense_first + 1),
              run.category);
}

// A table, when there is one, answers alone, with null for gaps and for numbers outside it.
// Otherwise the last run beginning at or before the number is taken, provided it reaches that far.
TerrainCategory* TerrainRuns::find(int32_t number) const {
  if (!m_dense.empty()) {
    const int64_t at = int64_t{number} - m_dense_first;
    return at >= 0 && at < static_cast<int64_t>(m_dense.size()) ? m_dense[static_cast<std::size_t>(at)] : nullptr;
  }
  auto it = m_runs.upper_bound(number);
  if (it == m_runs.begin()) return nullptr;
  --it;
  return number <= it->second.last ? it->second.category : nullptr;
}

// Numbers this category had taken from earlier ones become unmapped; they do not go back. The
// table is rebuilt because the lowest number may have moved.
void TerrainRuns::erase(const TerrainCategory* category) {
  std::erase_if(m_runs, [category](const auto& entry) { return entry.second.category == category; });
  reindex();
}

size_t TerrainRuns::size() const {
  size_t count = 0;
  for (const auto& [first, run] : m_runs) count += static_cast<size_t>(int64_t{run.last} - first + 1);
  return count;
}

// Parameters and members differ in order: name comes before description and green before blue only
// in the parameter list. Swapped arguments of the same type would still compile.
TerrainCategory::TerrainCategory(uint16_t id_, int32_t category_type_, int32_t icon_base_,
                                 int32_t icon_count_, const char* name_, const char* description_,
                                 const std::vector<uint16_t>& sisters_, const char* image_file_,
                                 uint8_t red_, uint8_t green_, uint8_t blue_)
    : id(id_),
      category_type(category_type_),
      icon_base(icon_base_),
      icon_count(icon_count_),
      description(dup_string(description_)),
      name(dup_string(name_)),
      sisters(sisters_),
      image_file(dup_string(image_file_)),
      red(red_),
      blue(blue_),
      green(green_) {}

TerrainCategory::TerrainCategory(const TerrainCategory& other)
    : TerrainCategory(other.id, other.category_type, other.icon_base, other.icon_count, other.name,
                      other.description, other.sisters, other.image_file, other.red, other.green,
                      other.blue) {}

TerrainCategory& TerrainCategory::operator=(const TerrainCategory& other) {
  if (this != &other) {
    id = other.id;
    category_type = other.category_type;
    icon_base = other.icon_base;
    icon_count = other.icon_count;
    replace_string(description, other.description);
    replace_string(name, other.name);
    sisters = other.sisters;
    replace_string(image_file, other.image_file);
    red = other.red;
    blue = other.blue;
    green = other.green;
  }
  return *this;
}

TerrainCategory::~TerrainCategory() {
  free_string(description);
  free_string(name);
  free_string(image_file);
}

// ---- TerrDB ----

TerrDB::~TerrDB() { clear(); }

void TerrDB::clear() {
  for (TerrainCategory* category : categories) delete category;
  categories.clear();
  by_terrain.clear();
  free_string(db_name);
  free_string(directory);
  free_string(icon_name);
}

void TerrDB::add_category(TerrainCategory* category) {
  if (!category) return;
  categories.push_back(category);
  // Only 16-bit terrain numbers can ever be looked up; clipping the run also keeps
  // a garbled icon count from filling the map with billions of entries.
  int64_t first = std::max<int64_t>(category->icon_base, 0);
  // Computed in 64 bits so the sum cannot overflow. A base of 65530 with 10 numbers maps
  // 65530..65535; a count of 0 maps nothing, yet the category stays in the list.
  int64_t last = std::min<int64_t>(int64_t{category->icon_base} + category->icon_count - 1,
                                   TERRAIN_NUMBER_MAX);
  if (first <= last) by_terrain.assign(static_cast<int32_t>(first), static_cast<int32_t>(last), category);
}

TerrainCategory* TerrDB::find_category(uint16_t id) const {
  for (TerrainCategory* category : categories)
    if (category->id == id) return category;
  return nullptr;
}

TerrainCategory* TerrDB::category_of_terrain(uint16_t terrain) const {
  return by_terrain.find(terrain);
}

int TerrDB::copy_from(const TerrDB& source) {
  // Reset before the self-copy test, so copying a database onto itself still clears both fields.
  lock = 0;
  vers = 0;
  if (&source == this) return static_cast<int>(categories.size());  // clearing first would lose it all
  clear();
  db_name = dup_string(source.db_name);
  directory = dup_string(source.directory);
  icon_name = dup_string(source.icon_name);
  for (const TerrainCategory* category : source.categories)
    add_category(new TerrainCategory(*category));
  return static_cast<int>(categories.size());
}

void TerrDB::remove_category(uint16_t id) {
  auto it = std::find_if(categories.begin(), categories.end(),
                         [id](const TerrainCategory* c) { return c->id == id; });
  if (it == categories.end()) return;
  TerrainCategory* category = *it;
  categories.erase(it);
  // Unmapped before the delete, so that no lookup can return a pointer to the destroyed category.
  by_terrain.erase(category);
  delete category;
}

void TerrDB::collect_image_files(std::vector<std::string>& list) const {
  std::string folder = directory ? directory : "";
  for (const TerrainCategory* category : categories) {
    if (!category->image_file || !category->image_file[0]) continue;  // names no file
    std::string path = folder + "/" + category->image_file;
    // Adds the bare file name, not the path that was tested; two categories naming the same absent
    // file add it twice.
    if (!file_exists(path.c_str())) list.emplace_back(category->image_file);
  }
}
