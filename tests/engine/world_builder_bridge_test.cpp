/*
 * Runs the world builder bridge against the built-in builder, small test libraries and a staged
 * library, checking what each call answers and what reaches the screen. The loaded builder and the
 * current terrain database outlive a single call and are reached through free functions, so the
 * fixture resets both around each test. A test that makes a map loads a builder, hands over the
 * databases, makes the map, asks for a count and fetches that many records into its own array. The
 * recorder keeps screen output as text lines, where "box: " marks an error box and "title: " a
 * progress title.
 */
#include "engine/world_builder_bridge.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/screen_services.h"
#include "engine/terrain_variants.h"
#include "platform/core/crash_guard.h"
#include "platform/core/fault_text.h"
#include "platform/core/library.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace {

// The test builder libraries (one source, see tests/engine/plugins):
constexpr const char* kComplete = "TestBuilderComplete.dll";  // fixed small lists, counts its calls
constexpr const char* kNoCtfFetch = "TestBuilderNoCtfFetch.so";
constexpr const char* kFaultMines = "TestBuilderFaultMines.so";            // faults in NumberOfMines
constexpr const char* kFaultDatabases = "TestBuilderFaultDatabases.so";  // faults in SetDatabases

// Every letter the world builder writes, each with enough pictures for the
// variant rule; 'E' is the edge.
void build_builder_terrain(TerrDB& db) {
  const struct {
    char letter;
    int32_t type;
  } rows[] = {{'S', TCT_WATER}, {'s', TCT_SHALLOW}, {'C', TCT_LAND}, {'K', TCT_LAND},  {'M', TCT_LAND},
              {'h', TCT_LAND},  {'N', TCT_LAND},    {'D', TCT_LAND}, {'f', TCT_LAND},  {'P', TCT_LAND},
              {'r', TCT_RIVER}, {'E', TCT_EDGE}};
  // Bases run from 1000 for 'S' in steps of 100 to 2100 for 'E', wider apart than the 32 given
  // with each. All lie above the letter codes (at most 115, for 's'), so a picture number can't be
  // mistaken for a letter.
  int base = 1000;
  for (const auto& r : rows) {
    const char name[2] = {r.letter, 0};
    // The letter's code doubles as the category's number, which is what find_category(letter)
    // looks up in the staged library test.
    db.add_category(new TerrainCategory(static_cast<uint16_t>(r.letter), r.type, base, 32, name, "", {}, "t.bmp",
                                        0, 0, 0));
    base += 100;
  }
}

// A city type "CI" that produces "IN", and "IN" itself.
void build_builder_units(UnitDB& db) {
  auto* infantry = new UnitType();
  infantry->basic_id = BasicId("IN");
  db.add_type(infantry);
  auto* city = new UnitType();
  city->basic_id = BasicId("CI");
  city->is_city_type = true;
  TypeValuePair produces;
  produces.type = BasicId("IN");
  produces.value = 3;
  produces.value2 = 3;
  city->production.push_back(produces);
  // The flag is set by hand beside the production list, since the type is built here field by
  // field.
  city->is_producer = true;
  db.add_type(city);
}

class WorldBuilderBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops whatever an earlier test left loaded before the recorder is attached, so a test starts
    // with no lines that aren't its own.
    unload_world_builder();
    set_screen_services(&m_screen);
    plat::set_plugin_directory(QUORVALE_TEST_BUILDER_DIR);
  }
  void TearDown() override {
    unload_world_builder();
    wb_reset_current_terrain_db();
    // The recorder is a member of the fixture and dies with it, so the bridge must not keep its
    // address past this point.
    set_screen_services(nullptr);
    plat::set_plugin_directory("");
  }

  // Whether the library is mapped in the process at all.
  static bool mapped(const char* name) {
    // RTLD_NOLOAD gives a handle only if the library is already mapped, so asking doesn't load it.
    // A handle found this way still adds a reference; without the dlclose the library would stay
    // mapped and the unload checks would fail.
    void* handle = ::dlopen(plat::library_path_for(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  }
  // The calls the loaded instance of a test library has had (it must be loaded).
  static int calls_into(const char* name) {
    void* handle = ::dlopen(plat::library_path_for(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    // -1 stands for "not mapped" or "no counter exported", which keeps both apart from a true
    // count of 0.
    if (!handle) return -1;
    auto fn = reinterpret_cast<int (*)()>(::dlsym(handle, "TestBuilderCalls"));
    const int calls = fn ? fn() : -1;
    ::dlclose(handle);
    return calls;
  }

  enginetest::RecordingScreenServices m_screen;
};

TEST_F(WorldBuilderBridge, AnEmptyNameSelectsTheBuiltInBuilderWithoutABox) {
  // Null and the empty string must both select the built-in builder; the second pass also loads
  // over an already loaded one.
  for (const char* name : {"", static_cast<const char*>(nullptr)}) {
    ASSERT_TRUE(load_world_builder(name));
    EXPECT_TRUE(world_builder_loaded());
  }
  EXPECT_TRUE(m_screen.lines.empty());

  TerrDB terrain;
  build_builder_terrain(terrain);
  UnitDB units;
  build_builder_units(units);
  EXPECT_EQ(wb_set_databases(&units, &terrain), 0);
  EXPECT_EQ(wb_current_terrain_db(), &terrain);
  // An empty database has none of the letters' categories, so the builder turns it down.
  TerrDB lacking;
  EXPECT_EQ(wb_set_databases(&units, &lacking), WB_TERRAIN_DB_UNSUPPORTED);
  EXPECT_EQ(wb_current_terrain_db(), &lacking);  // stored whatever the builder answers
  // A fresh built-in builder has no lists.
  EXPECT_EQ(wb_number_of_roads(), 0);
  EXPECT_EQ(wb_number_of_units(), 0);
  EXPECT_TRUE(m_screen.lines.empty());
  // The built-in builder keeps the pointers: leave it none that go stale.
  wb_set_databases(nullptr, nullptr);
}

TEST_F(WorldBuilderBridge, ALibraryLackingAnExportIsRefusedAndUnloaded) {
  EXPECT_FALSE(load_world_builder(kNoCtfFetch));
  EXPECT_FALSE(world_builder_loaded());
  // Asks the process itself, not the bridge's own flag: a refused library must not stay mapped.
  EXPECT_FALSE(mapped(kNoCtfFetch));
  ASSERT_EQ(m_screen.lines.size(), 1u);
  // rfind with position 0 is a "starts with" test; the error text after the prefix is left open.
  EXPECT_EQ(m_screen.lines[0].rfind("box: Cannot Find Function in DLL: FetchCTFSpawns produces error ", 0), 0u)
      << m_screen.lines[0];
  // Nothing loaded: the operations answer their defaults.
  EXPECT_EQ(wb_number_of_ctf_spawns(), 0);
  EXPECT_EQ(wb_set_databases(nullptr, nullptr), 27);
}

TEST_F(WorldBuilderBridge, ALibraryThatDoesNotLoadGivesTheLoadBox) {
  // The second name points at a library by a relative path; it must fail with the same box as a
  // missing file.
  for (const char* name : {"Missing.dll", "../TestBuilderComplete.so"}) {
    SCOPED_TRACE(name);
    // Each name must give exactly one box, so the previous name's line has to go first.
    m_screen.lines.clear();
    EXPECT_FALSE(load_world_builder(name));
    EXPECT_FALSE(world_builder_loaded());
    ASSERT_EQ(m_screen.lines.size(), 1u);
    EXPECT_EQ(m_screen.lines[0].rfind(std::string("box: Cannot Load DLL: ") + name + " produces error ", 0), 0u)
        << m_screen.lines[0];
  }
  // A failed load also drops what was loaded before.
  ASSERT_TRUE(load_world_builder(kComplete));
  EXPECT_FALSE(load_world_builder("Missing.dll"));
  EXPECT_FALSE(world_builder_loaded());
  EXPECT_FALSE(mapped(kComplete));
}

TEST_F(WorldBuilderBridge, AFaultCountingMinesShowsTheBoxAndCountsNone) {
  ASSERT_TRUE(load_world_builder(kFaultMines));
  EXPECT_EQ(wb_number_of_mines(), 0);
  ASSERT_EQ(m_screen.lines.size(), 1u);
  // Address 16 is the @0x10 in the text, and -1 is the player number the bridge's guard is
  // expected to report.
  const std::string text = plat::fault_text(-1, plat::CRASH_ACCESS_VIOLATION, 16);
  EXPECT_EQ(text.rfind("Player -1 @0x10 : The thread attempted to read from or", 0), 0u) << text;
  EXPECT_EQ(m_screen.lines[0], "box: World Build DLL Error (Number Of Mines): " + text);

  // The faulted instance is not called again: its calls answer their fallbacks
  // without a further box.
  EXPECT_EQ(calls_into(kFaultMines), 1);
  EXPECT_EQ(wb_number_of_roads(), 0);
  EXPECT_EQ(wb_set_databases(nullptr, nullptr), 27);
  // Starting from -5 shows that the refused fetch leaves the caller's record untouched.
  BuilderSquare square{-5, -5};
  EXPECT_EQ(wb_fetch_roads(&square), 0);
  EXPECT_EQ(square.x, -5);
  EXPECT_EQ(calls_into(kFaultMines), 1);
  EXPECT_EQ(m_screen.lines.size(), 1u);

  // A new load is a new instance, called as before.
  ASSERT_TRUE(load_world_builder(kFaultMines));
  EXPECT_EQ(wb_number_of_roads(), 2);
  EXPECT_EQ(m_screen.lines.size(), 1u);
}

TEST_F(WorldBuilderBridge, AFaultSettingTheDatabasesAnswers27) {
  ASSERT_TRUE(load_world_builder(kFaultDatabases));
  TerrDB terrain;
  EXPECT_EQ(wb_set_databases(nullptr, &terrain), 27);
  // The terrain pointer is stored even though the builder's own call faulted.
  EXPECT_EQ(wb_current_terrain_db(), &terrain);
  ASSERT_EQ(m_screen.lines.size(), 1u);
  EXPECT_EQ(m_screen.lines[0], "box: World Build DLL Error (Set Databases): " +
                                   plat::fault_text(-1, plat::CRASH_ACCESS_VIOLATION, 16));
  // The guard left the process as it was: guarded calls elsewhere still work.
  EXPECT_EQ(plat::guarded_call(-1, [] { return 4; }), 4);
}

TEST_F(WorldBuilderBridge, UnloadingTwiceIsHarmless) {
  unload_world_builder();  // nothing loaded
  ASSERT_TRUE(load_world_builder(kComplete));
  EXPECT_TRUE(mapped(kComplete));
  unload_world_builder();
  unload_world_builder();
  EXPECT_FALSE(world_builder_loaded());
  EXPECT_FALSE(mapped(kComplete));
  // The same double unload for the built-in builder, which has no library to unmap.
  ASSERT_TRUE(load_world_builder(""));
  unload_world_builder();
  unload_world_builder();
  EXPECT_FALSE(world_builder_loaded());
  EXPECT_TRUE(m_screen.lines.empty());
}

TEST_F(WorldBuilderBridge, TheLibrarysListsComeThroughTheFetchCalls) {
  ASSERT_TRUE(load_world_builder(kComplete));
  EXPECT_EQ(calls_into(kComplete), 0);  // loading looks the exports up, calls none
  EXPECT_EQ(wb_set_databases(nullptr, nullptr), 0);

  // The grid, its size and the progress block reach the library.
  std::vector<std::vector<uint16_t>> columns(3, std::vector<uint16_t>(2, 0));
  // The map is passed as one pointer per column, so a cell is grid[x][y].
  std::vector<uint16_t*> grid = {columns[0].data(), columns[1].data(), columns[2].data()};
  wb_make_map(grid.data(), 3, 2, 0, 1, 0, 40, 0, 50, 0, 20, 0, 50, 0, 50, 0, 50, 0, 1, engine_build_progress());
  // The library fills each cell with 100 * x + y, so column 2, row 1 holds 201. Swapped axes or
  // sizes would show up here.
  EXPECT_EQ(columns, (std::vector<std::vector<uint16_t>>{{0, 1}, {100, 101}, {200, 201}}));
  EXPECT_EQ(m_screen.lines, std::vector<std::string>{"title: Test Builder"});

  // The fetch is given no array size, so the count is asserted first: a larger one ends the test
  // before the fetch could write past the array.
  ASSERT_EQ(wb_number_of_roads(), 2);
  BuilderSquare roads[2] = {};
  EXPECT_EQ(wb_fetch_roads(roads), 2);
  EXPECT_TRUE(roads[0].x == 1 && roads[0].y == 2 && roads[1].x == 3 && roads[1].y == 4);

  ASSERT_EQ(wb_number_of_resources(), 1);
  BuilderResource resource{};
  EXPECT_EQ(wb_fetch_resources(&resource), 1);
  EXPECT_TRUE(resource.value == 200 && resource.x == 5 && resource.y == 6);

  ASSERT_EQ(wb_number_of_mines(), 1);
  BuilderMine mine{};
  EXPECT_EQ(wb_fetch_mines(&mine), 1);
  EXPECT_TRUE(mine.x == 7 && mine.y == 8);

  ASSERT_EQ(wb_number_of_units(), 2);
  BuilderUnit units[2] = {};
  EXPECT_EQ(wb_fetch_units(units), 2);
  EXPECT_TRUE(units[0].owner == 0 && units[0].type == 11 && units[0].x == 2 && units[0].y == 3 &&
              units[0].capital == 1 && units[0].efficiency == 100 && units[0].specialty == 0xFFFF &&
              units[0].level == 3);
  EXPECT_TRUE(units[1].owner == -1 && units[1].type == 12 && units[1].specialty == 13 && units[1].unit_id == -1);

  ASSERT_EQ(wb_number_of_koth_region_squares(), 1);
  BuilderSquare koth{};
  EXPECT_EQ(wb_fetch_koth_region(&koth), 1);
  EXPECT_TRUE(koth.x == 9 && koth.y == 9);

  ASSERT_EQ(wb_number_of_ctf_spawns(), 1);
  BuilderSquare spawn{};
  EXPECT_EQ(wb_fetch_ctf_spawns(&spawn), 1);
  EXPECT_TRUE(spawn.x == 6 && spawn.y == 1);

  BuilderSeat seats[2] = {{0, 1, 0, nullptr}, {0, 1, 0, nullptr}};
  wb_make_units_and_mines(grid.data(), 3, 2, 0, 1, 4, 100, 40, 20, 0, 2, seats, 0, 1, 0, 0, 0, 0, 0, 0, nullptr);
  BuilderCity cities[3] = {};
  // Owner -1 beforehand makes certain that the zeros checked below were written by the call.
  for (BuilderCity& c : cities) c.owner = -1;
  wb_assign_owners_to_cities(grid.data(), 3, 2, 0, 1, 3, 0, cities, 1, 2, seats, nullptr);
  // Three cities shared between two seats come out as 0, 1, 0.
  EXPECT_TRUE(cities[0].owner == 0 && cities[1].owner == 1 && cities[2].owner == 0);

  // One call into the library per operation, none of its own.
  EXPECT_EQ(calls_into(kComplete), 2 + 12 + 2);
  EXPECT_EQ(m_screen.lines.size(), 1u);
}

TEST_F(WorldBuilderBridge, TheStagedBuilderLibraryMakesAMapThroughTheBridge) {
  // Replaces the test library folder from SetUp for this test; TearDown clears it again.
  plat::set_plugin_directory(QUORVALE_STAGE_DIR);
  ASSERT_TRUE(load_world_builder("Terravane.dll")) << (m_screen.lines.empty() ? "" : m_screen.lines[0]);
  TerrDB terrain;
  build_builder_terrain(terrain);
  UnitDB units;
  build_builder_units(units);
  ASSERT_EQ(wb_set_databases(&units, &terrain), 0);

  const int w = 30, h = 20;
  TerrainGrid map(w, std::vector<uint16_t>(h, 0));
  std::vector<uint16_t*> columns;
  // These pointers reach into the map's own columns, so the map must not be resized while they are
  // in use.
  for (auto& column : map) columns.push_back(column.data());
  wb_make_map(columns.data(), w, h, 0, 1, 0, 40, 0, 50, 0, 20, 0, 50, 0, 50, 0, 50, 0, 1, nullptr);
  std::set<uint16_t> letters;
  for (const auto& column : map) letters.insert(column.begin(), column.end());
  EXPECT_TRUE(letters.count('S') && letters.count('E'));
  // A letter without a category would have no pictures to be drawn from later.
  for (uint16_t letter : letters) EXPECT_NE(terrain.find_category(letter), nullptr) << letter;
  EXPECT_GT(wb_number_of_resources(), 0);

  std::vector<BuilderSeat> seats(2, BuilderSeat{0, 2, 0, nullptr});
  wb_make_units_and_mines(columns.data(), w, h, 0, 1, 8, 100, 40, 20, 0, 2, seats.data(), 0, 1, 0, 0, 0, 0, 0, 0,
                          nullptr);
  // Sized from the count, because the fetch writes that many records without knowing the array's
  // length.
  std::vector<BuilderUnit> cities(static_cast<size_t>(wb_number_of_units()));
  ASSERT_FALSE(cities.empty());
  EXPECT_EQ(wb_fetch_units(cities.data()), static_cast<int>(cities.size()));
  for (const BuilderUnit& c : cities) EXPECT_TRUE(c.x >= 0 && c.x < w && c.y >= 0 && c.y < h);

  // The map the library made takes its pictures from the same database.
  reset_edge_choice();
  // From here the same grid holds picture numbers instead of letters, so the check below uses
  // category_of_terrain rather than find_category.
  EXPECT_TRUE(make_map_pretty(map, w, h, false, true, nullptr));
  for (const auto& column : map)
    for (uint16_t picture : column) EXPECT_NE(terrain.category_of_terrain(picture), nullptr) << picture;
  EXPECT_TRUE(m_screen.lines.empty());
  // Unloads while the two local databases still exist; TearDown would come only after they are
  // gone, and the library was given pointers to both.
  unload_world_builder();
  reset_edge_choice();
}

}  // namespace
