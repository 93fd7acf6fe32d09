// The terrain database in memory: named terrain categories, each owning a run of
// consecutive terrain numbers (the indexes of the terrain images a map square stores).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The placeholder category of squares whose terrain is not known yet.
constexpr uint16_t CAT_BLANK = 0xFFFF;

// Values of TerrainCategory::category_type.
enum TerrainCategoryType : int32_t {
  TCT_WATER = 0,
  TCT_SHALLOW = 1,
  TCT_LAND = 2,
  TCT_RIVER = 3,
  TCT_OTHER = 4,
  TCT_EDGE = 5,
};

// Terrain numbers are 16-bit: a category maps only the part of its run that lies
// in 0 .. TERRAIN_NUMBER_MAX.
constexpr int32_t TERRAIN_NUMBER_MAX = 0xFFFF;

class TerrainCategory {
 public:
  TerrainCategory() = default;
  // Strings are duplicated, the sister ids copied in order.
  TerrainCategory(uint16_t id, int32_t category_type, int32_t icon_base, int32_t icon_count,
                  const char* name, const char* description, const std::vector<uint16_t>& sisters,
                  const char* image_file, uint8_t red, uint8_t green, uint8_t blue);
  TerrainCategory(const TerrainCategory& other);
  TerrainCategory& operator=(const TerrainCategory& other);
  ~TerrainCategory();

  uint16_t id = 0;  // the character code of its one-character id, or CAT_BLANK
  int32_t category_type = TCT_LAND;
  int32_t icon_base = 0;   // first terrain number
  int32_t icon_count = 0;  // consecutive terrain numbers owned
  char* description = nullptr;  // lines joined by CR LF
  char* name = nullptr;
  std::vector<uint16_t> sisters;  // related category ids, file order
  char* image_file = nullptr;     // file name inside the database folder
  // Declared red, blue, green; always used by name.
  uint8_t red = 0;
  uint8_t blue = 0;
  uint8_t green = 0;
};

// Terrain number -> category, held as runs of consecutive numbers, so that a
// category costs one entry however many numbers it owns. Runs never overlap: a
// new run takes its numbers from the runs it covers.
class TerrainRuns {
 public:
  // Maps first..last (inclusive; nothing when last < first) to category.
  void assign(int32_t first, int32_t last, TerrainCategory* category);
  TerrainCategory* find(int32_t number) const;
  // Unmaps every number of this category.
  void erase(const TerrainCategory* category);
  void clear() {
    m_runs.clear();
    reindex();
  }
  bool empty() const { return m_runs.empty(); }
  // The count of mapped numbers, the lowest and the highest (both -1 when empty).
  size_t size() const;
  int32_t lowest() const { return m_runs.empty() ? -1 : m_runs.begin()->first; }
  int32_t highest() const { return m_runs.empty() ? -1 : m_runs.rbegin()->second.last; }

 private:
  struct Run {
    int32_t last;
    TerrainCategory* category;
  };
  std::map<int32_t, Run> m_runs;  // by first number
  // Every number from m_dense_first on, for lookups without a tree walk; empty
  // when the mapped numbers span too wide a range.
  std::vector<TerrainCategory*> m_dense;
  int32_t m_dense_first = 0;
  void reindex();
  void fill_dense(int32_t first, int32_t last, TerrainCategory* category);
};

class TerrDB {
 public:
  TerrDB() = default;
  TerrDB(const TerrDB&) = delete;  // copy_from makes the deep copies
  TerrDB& operator=(const TerrDB&) = delete;
  virtual ~TerrDB();

  // Destroys the categories and frees the strings; lock and vers stay.
  void clear();
  // Takes ownership and maps its terrain numbers to it, replacing earlier mappings.
  void add_category(TerrainCategory* category);
  // The first category in file order with this id, or null.
  TerrainCategory* find_category(uint16_t id) const;
  // The category owning the terrain number, or null.
  TerrainCategory* category_of_terrain(uint16_t terrain) const;
  // Deep copy of source; the copy is not locked (lock and vers 0). Returns the
  // number of categories.
  int copy_from(const TerrDB& source);
  // Destroys the first category with this id; nothing when there is none.
  void remove_category(uint16_t id);
  // Appends the image file names that `directory` lacks, in file order.
  void collect_image_files(std::vector<std::string>& list) const;

  TerrainRuns by_terrain;                   // terrain number -> category, not owning
  std::vector<TerrainCategory*> categories;        // owned, file order
  char* db_name = nullptr;
  char* directory = nullptr;  // set by whoever loads the database
  char* icon_name = nullptr;
  int32_t lock = 0;  // 0 = not locked
  int32_t vers = 0;  // format version read from the file
};
