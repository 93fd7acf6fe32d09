/*
 * Loads the Terravane plug-in as a real shared library and drives a whole generation through its
 * exported functions. The fixture resolves the exports into an array, and the tests call them by
 * their position there. Databases go in first, then the map is made, then the units on that same
 * grid, and the results come out through pairs of count and fetch calls. A second test checks
 * which symbols the library lets out.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "platform/core/library.h"
#include "tests/mapgen/mapgen_fixture.h"

using namespace mapgentest;

namespace {

// The export names the game binds, in its order.
const char* const kExports[16] = {"SetDatabases",   "MakeMap",         "MakeUnitsAndMines",
                                  "NumberOfRoads",  "FetchRoads",      "NumberOfResources",
                                  "FetchResources", "NumberOfMines",   "FetchMines",
                                  "NumberOfUnits",  "FetchUnits",      "NumberOfKothRegionSquares",
                                  "FetchKothRegion", "NumberOfCTFSpawns", "FetchCTFSpawns",
                                  "AssignOwnersToCities"};

class TerravaneLibrary : public ::testing::Test {
 protected:
  // The plug-in directory has to be set before the load, as the library is named without a path. A
  // fatal failure here keeps the test body from running with null symbols.
  void SetUp() override {
    plat::set_plugin_directory(QUORVALE_STAGE_DIR);
    // Data names plug-ins with a .dll suffix; the loader maps it.
    lib = plat::load_library("Terravane.dll");
    ASSERT_NE(lib, nullptr) << plat::library_error();
    for (int i = 0; i < 16; ++i) {
      symbols[i] = plat::library_symbol(lib, kExports[i]);
      ASSERT_NE(symbols[i], nullptr) << kExports[i];
    }
  }
  void TearDown() override {
    plat::free_library(lib);
    plat::set_plugin_directory("");
  }
  // The index is the position in kExports. The cast is unchecked, so Fn must match the signature
  // of that export, and reordering the names means renumbering the calls below.
  template <class Fn>
  Fn get(int i) const {
    return reinterpret_cast<Fn>(symbols[i]);
  }

  plat::LibraryHandle lib = nullptr;
  void* symbols[16] = {};
};

}  // namespace

TEST_F(TerravaneLibrary, GeneratesAMapCitiesOwnersAndUnitsThroughItsExports) {
  auto set_databases = get<WbSetDatabasesFn>(0);
  auto make_map = get<WbMakeMapFn>(1);
  auto make_units = get<WbMakeUnitsAndMinesFn>(2);
  auto number_of_roads = get<WbCountFn>(3);
  auto fetch_roads = get<WbFetchSquaresFn>(4);
  auto number_of_resources = get<WbCountFn>(5);
  auto fetch_resources = get<WbFetchResourcesFn>(6);
  auto number_of_mines = get<WbCountFn>(7);
  auto fetch_mines = get<WbFetchMinesFn>(8);
  auto number_of_units = get<WbCountFn>(9);
  auto fetch_units = get<WbFetchUnitsFn>(10);
  auto number_of_koth = get<WbCountFn>(11);
  auto fetch_koth = get<WbFetchSquaresFn>(12);
  auto number_of_ctf = get<WbCountFn>(13);
  auto fetch_ctf = get<WbFetchSquaresFn>(14);
  auto assign_owners = get<WbAssignOwnersToCitiesFn>(15);

  auto units = make_unit_db();
  auto lacking = make_terrain_db('f');
  auto terrain = make_terrain_db();
  // A terrain database lacking one letter is refused with a nonzero code; the complete one then
  // gives 0, so a refusal does not block a later call.
  EXPECT_EQ(set_databases(units.get(), lacking.get()), 25);
  ASSERT_EQ(set_databases(units.get(), terrain.get()), 0);
  // The library keeps its own databases: the program's built-in builder has none.
  EXPECT_EQ(MapBuilder::terrain_db(), nullptr);

  const int w = 50, h = 40;
  Grid grid(w, h);
  // The 0 and 1 after the size leave the rows unwrapped and wrap the columns, which is why the row
  // y = 0 must be all edge squares below.
  make_map(grid.cells(), w, h, 0, 1, 0, 40, 0, 50, 0, 20, 0, 50, 0, 50, 0, 50, 0, 1, nullptr);
  const std::vector<uint16_t> squares = grid.squares();
  const std::set<uint16_t> letters(squares.begin(), squares.end());
  EXPECT_TRUE(letters.count('C') && letters.count('S') && letters.count('E'));
  for (int x = 0; x < w; ++x) EXPECT_EQ(grid.at(x, 0), 'E');

  std::vector<BuilderSeat> seat_list = seats(4, 3);
  make_units(grid.cells(), w, h, 0, 1, 30, 100, 40, 20, 0, 4, seat_list.data(), 0, 1, 1, 4, 1, 3, 1, 4, nullptr);

  EXPECT_EQ(number_of_roads(), 0);
  EXPECT_EQ(number_of_mines(), 0);
  // The values of -5 show whether a fetch writes to the buffer although its count is 0.
  BuilderSquare untouched{-5, -5};
  EXPECT_EQ(fetch_roads(&untouched), 0);
  BuilderMine mine{-5, -5, -5};
  EXPECT_EQ(fetch_mines(&mine), 0);
  EXPECT_EQ(untouched.x, -5);

  // The caller owns the buffer and sizes it from the count, so the count has to be asked before
  // the fetch.
  std::vector<BuilderResource> resources(static_cast<size_t>(number_of_resources()));
  EXPECT_EQ(fetch_resources(resources.data()), static_cast<int>(resources.size()));
  // Integer division from left to right: 50 * 40 / 70 = 28, then 28 * 50 / 100 = 14.
  EXPECT_EQ(resources.size(), static_cast<size_t>(w * h / 70 * 50 / 100));

  std::vector<BuilderUnit> cities(static_cast<size_t>(number_of_units()));
  ASSERT_GE(cities.size(), 20u);
  EXPECT_EQ(fetch_units(cities.data()), static_cast<int>(cities.size()));
  int capitals = 0, owned = 0, important = 0;
  for (const BuilderUnit& c : cities) {
    // Columns wrap, rows are framed.
    EXPECT_TRUE(c.x >= 0 && c.x < w && c.y >= 1 && c.y < h - 1);
    EXPECT_LT(c.owner, 4);
    capitals += c.capital;
    owned += c.owner >= 0;
    important += c.important;
  }
  EXPECT_EQ(capitals, 4);
  // Four seats with three cities each give 12 owned cities; the others keep a negative owner and
  // are not counted.
  EXPECT_EQ(owned, 12);
  EXPECT_EQ(important, 4);

  std::vector<BuilderSquare> koth(static_cast<size_t>(number_of_koth()));
  EXPECT_EQ(fetch_koth(koth.data()), 4);
  std::vector<BuilderSquare> ctf(static_cast<size_t>(number_of_ctf()));
  EXPECT_EQ(fetch_ctf(ctf.data()), 3);

  // The same cities handed out again as the cities of a stored map.
  std::vector<BuilderCity> stored;
  for (const BuilderUnit& c : cities)
    stored.push_back(BuilderCity{7, c.type, c.x, c.y, -1, 0, 0, {0, 0}, 80, 0xFFFF});
  std::vector<BuilderSeat> two = seats(2, 2);
  assign_owners(grid.cells(), w, h, 0, 1, static_cast<int>(stored.size()), 1, stored.data(), 1, 2, two.data(),
                nullptr);
  int stored_owned = 0, stored_capitals = 0;
  for (const BuilderCity& c : stored) {
    stored_owned += c.owner >= 0;
    stored_capitals += c.capital;
  }
  // Two seats with two cities each own 4 cities, with one capital per seat.
  EXPECT_EQ(stored_owned, 4);
  EXPECT_EQ(stored_capitals, 2);
  // Handing out stored cities must leave the unit list of the earlier generation at its old
  // length.
  EXPECT_EQ(number_of_units(), static_cast<int>(cities.size()));
}

// The sixteen names are the plug-in's whole interface: the shared builder code it
// links stays hidden, so that its globals cannot clash with the program's.
TEST_F(TerravaneLibrary, ExportsOnlyTheSixteenNames) {
  // A set of addresses shrinks if two names lead to the same function, so 16 entries mean 16
  // separate exports.
  std::set<void*> distinct(std::begin(symbols), std::end(symbols));
  EXPECT_EQ(distinct.size(), 16u);
  // The list has compiler-mangled C++ names as well as plain ones, because a symbol lookup matches
  // only the exact spelling.
  const char* const hidden[] = {
      "_Z14create_builderv", "_Z9wb_randomi", "_Z9mt_randomj", "_Z7mt_seedj",
      "_Z13generate_landRK9BuildGridRK12LandSettingsRK16ProgressReporter"
      "RSt6vectorI15BuilderResourceSaIS9_EE",
      "create_builder", "g_builder", "mt_random"};
  for (const char* name : hidden) EXPECT_EQ(plat::library_symbol(lib, name), nullptr) << name;
}
