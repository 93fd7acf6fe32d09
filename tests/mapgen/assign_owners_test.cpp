/*
 * Hands the cities of one fixed land mass to players through RandomMapBuilder and checks what
 * changes in the city array. The fixture stores the databases in the builder and lays out twelve
 * cities; a test may then alter some of them, seeds the random numbers where the result depends on
 * them, and assigns. The assignment edits the array in place, so a test that runs it more than
 * once has to restore the cities in between.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/mapgen/mapgen_fixture.h"

using namespace mapgentest;

namespace {

const int kCI = BasicId("CI").Value();

class AssignOwnersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(builder.SetDatabases(units.get(), terrain.get()), 0);
    // One land mass with a row of cities two squares apart.
    for (int x = 1; x < 39; ++x)
      for (int y = 1; y < 9; ++y) grid.set(x, y, 'C');
    // Columns run from 2 to 35 in steps of 3 and rows alternate between 2 and 6, so every city
    // stands on the 'C' block.
    for (int k = 0; k < 12; ++k) {
      BuilderCity c{};
      c.unit_id = 500 + k;
      c.type = kCI;
      c.x = 2 + 3 * k;
      c.y = 2 + 4 * (k % 2);
      // No test has more than three players, so a 9 left behind is neither a player nor the -1 of
      // an unowned city.
      c.owner = 9;  // overwritten
      c.important = static_cast<uint8_t>(k == 5);
      c.padding[0] = c.padding[1] = 0xCD;
      // Efficiencies of 40 to 51 differ per city and never equal the 100 a new capital gets, so a
      // kept value can be told from a written one.
      c.efficiency = 40 + k;
      c.specialty = BasicId("IN").Value();
      cities.push_back(c);
    }
  }
  // The builder keeps bare pointers that all builders share, so they are cleared before the
  // fixture frees the databases.
  void TearDown() override { builder.SetDatabases(nullptr, nullptr); }

  void assign(bool nearest, int players, int each, bool capitals = true, BuildProgress* progress = nullptr) {
    seat_list = seats(players, each);
    builder.AssignOwnersToCities(grid.cells(), 40, 10, 1, 1, static_cast<int>(cities.size()), nearest,
                                 cities.data(), capitals, players, seat_list.data(), progress);
  }

  std::unique_ptr<UnitDB> units = make_unit_db();
  std::unique_ptr<TerrDB> terrain = make_terrain_db();
  RandomMapBuilder builder;
  Grid grid{40, 10};
  std::vector<BuilderCity> cities;
  std::vector<BuilderSeat> seat_list;
};

}  // namespace

TEST_F(AssignOwnersTest, WritesOnlyOwnerCapitalEfficiencyAndSpecialty) {
  const std::vector<BuilderCity> original = cities;
  for (bool nearest : {false, true}) {
    cities = original;
    seed(1);
    assign(nearest, 3, 2);
    std::map<int, int> owned, capitals;
    for (size_t k = 0; k < cities.size(); ++k) {
      const BuilderCity& c = cities[k];
      EXPECT_EQ(c.unit_id, 500 + static_cast<int>(k));
      EXPECT_EQ(c.type, kCI);
      EXPECT_EQ(c.x, 2 + 3 * static_cast<int>(k));
      EXPECT_EQ(c.important, k == 5 ? 1 : 0);
      EXPECT_EQ(c.padding[0], 0xCD);
      ASSERT_GE(c.owner, -1);
      ASSERT_LT(c.owner, 3);
      // Three players with two cities each take six of the twelve; the other six must hold -1.
      if (c.owner >= 0) ++owned[c.owner];
      if (c.capital) {
        ++capitals[c.owner];
        EXPECT_EQ(c.efficiency, 100);
        EXPECT_EQ(c.specialty, 0xFFFF);
      } else {
        EXPECT_EQ(c.efficiency, 40 + static_cast<int>(k));
        EXPECT_EQ(c.specialty, BasicId("IN").Value());
      }
    }
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(owned[j], 2) << "nearest " << nearest;
      EXPECT_EQ(capitals[j], 1) << "nearest " << nearest;
    }
    EXPECT_EQ(builder.NumberOfUnits(), 0);
  }
}

// Cities that already carry a capital flag are handed out first and keep their efficiency.
TEST_F(AssignOwnersTest, PresetCapitalsGoFirst) {
  cities[3].capital = 1;
  cities[8].capital = 1;
  for (uint32_t s = 1; s <= 10; ++s) {
    std::vector<BuilderCity> saved = cities;
    seed(s);
    // With capitals switched off, the only capital flags are the two set above.
    assign(false, 2, 3, false);
    std::set<int> capital_owners;
    for (int k : {3, 8}) {
      EXPECT_GE(cities[k].owner, 0);
      EXPECT_EQ(cities[k].capital, 1);
      EXPECT_EQ(cities[k].efficiency, 40 + k);
      capital_owners.insert(cities[k].owner);
    }
    // Two distinct owners means each player received one of the preset capitals.
    EXPECT_EQ(capital_owners.size(), 2u);
    cities = saved;
  }
}

TEST_F(AssignOwnersTest, NoCitiesDoesNothing) {
  BuildProgress block = ProgressLog::block();
  ProgressLog::lines().clear();
  seat_list = seats(2, 2);
  // The city count is 0 although the array is filled, so any write would show in the first city.
  builder.AssignOwnersToCities(grid.cells(), 40, 10, 1, 1, 0, 0, cities.data(), 1, 2, seat_list.data(), &block);
  EXPECT_TRUE(ProgressLog::lines().empty());
  EXPECT_EQ(cities[0].owner, 9);
}

TEST_F(AssignOwnersTest, ProgressTexts) {
  BuildProgress block = ProgressLog::block();
  ProgressLog::lines().clear();
  seed(2);
  assign(false, 2, 1, true, &block);
  // Progress counts in thousandths over three stages: 333, 667, then 1000.
  const std::vector<std::string> expected = {
      "title:Assigning Cities", "stage:", "sub:", "pct:0",
      "stage:Assigning Owners", "pct:0", "sub:Defining Land Masses",
      "stage:Assigning Owners", "pct:333", "sub:Refining Land Masses",
      "stage:Assigning Owners", "pct:667", "sub:Positioning Units",
      "sub:Clean Up", "pct:1000"};
  EXPECT_EQ(ProgressLog::lines(), expected);
}

// Stored cities outside the map belong to no land mass; nothing reads past the grid.
TEST_F(AssignOwnersTest, CitiesOffTheMapAreTolerated) {
  cities[0].x = 400;
  cities[1].y = -3;
  seed(3);
  assign(false, 2, 2);
  int owned = 0;
  for (const BuilderCity& c : cities) owned += c.owner >= 0;
  // Two players still get their two cities each; whether an off-map city is among them is left
  // open.
  EXPECT_EQ(owned, 4);
}
