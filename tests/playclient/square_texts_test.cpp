// The weather and terrain tabs' texts for a square and the level names.
#include <gtest/gtest.h>

#include "playclient/square_texts.h"
#include "tests/playclient/client_fixture.h"

namespace {

using namespace pctest;

// Checks the texts that the weather and terrain tabs build for a square, and the level names. Each
// test writes records straight into the client, asks for the tab again and compares the strings,
// so a tab reflects the state at the time of the call.
class SquareTexts : public ClientFixture {};

TEST_F(SquareTexts, WeatherTabNamesTheWeatherItsHeadingAndItsForecast) {
  TestClient& c = make_client();
  // Not every square yields a tab, so filled has to be checked before the texts are used.
  EXPECT_FALSE(weather_tab(c, MapLoc(40, 40)).filled);
  WeatherTab tab = weather_tab(c, MapLoc(3, 3));
  ASSERT_TRUE(tab.filled);
  EXPECT_EQ(tab.current, "Clear Skies");
  EXPECT_EQ(tab.forecast, "Perfect Weather");
  EXPECT_EQ(tab.lines, (std::vector<std::string>{"Continued Clear"}));

  WeatherRecord storm;
  storm.m_loc = MapLoc(3, 3);
  storm.m_current = 4;
  storm.m_forecast = 3;
  storm.m_heading = 8;
  c.m_weather[storm.m_loc.key()] = storm;
  WeatherOddsRow row;
  // The odds row is found by the forecast kind, 3 here as in the record. Each pair is a weather
  // kind and its percentage, so {3, 60} reads "(60 %) Rain".
  row.m_kind = 3;
  row.m_pairs = {{3, 60}, {0, 40}};
  c.m_weather_odds.push_back(row);
  tab = weather_tab(c, MapLoc(3, 3));
  EXPECT_EQ(tab.current, "Heavy Storms");
  EXPECT_EQ(tab.forecast, "Probable Rain");
  EXPECT_EQ(tab.heading, "Stationary");
  EXPECT_EQ(tab.lines, (std::vector<std::string>{"(60 %) Rain", "(40 %) Clear"}));

  // One weather system over the whole map: the coming turns.
  c.m_weather.clear();
  storm.m_loc = MapLoc();
  storm.m_heading = 2;
  // The single record is stored under NOLOC and answers for any square. Its heading gives way to a
  // fixed text, and the lines list the forecast kinds by turn instead of the odds.
  c.m_weather[NOLOC] = storm;
  c.m_global_weather = true;
  c.m_weather_forecast = {1, 2};
  tab = weather_tab(c, MapLoc(7, 7));
  EXPECT_EQ(tab.heading, "Global Weather Effects");
  EXPECT_EQ(tab.lines, (std::vector<std::string>{"Turn 3 : Foggy", "Turn 4 : Cloudy"}));
}

TEST_F(SquareTexts, TerrainTabListsTheSquaresFeaturesAndOrderPoints) {
  TestClient& c = make_client();
  const MapLoc square(4, 2);
  c.set_road(square);
  c.set_resource(square, 7);
  auto point = std::make_unique<OrderPoint>(12, 0, square, "Gate");
  c.m_order_points.push_back(std::move(point));
  TerrainTab tab = terrain_tab(c, square);
  ASSERT_TRUE(tab.filled);
  EXPECT_EQ(tab.location, "Location: [ 4, 2 ]");
  EXPECT_EQ(tab.features, "Road, Resources : 7");
  ASSERT_EQ(tab.order_points.size(), 1u);
  EXPECT_EQ(tab.order_points[0], (std::pair<std::string, int32_t>{"Gate", 12}));
  // Wasteland replaces the whole feature text, although the road and the resources were set
  // before.
  c.set_wasteland(square);
  EXPECT_EQ(terrain_tab(c, square).features, "Wasteland");
}

TEST(LevelText, EveryOtherLevelIsGround) {
  EXPECT_STREQ(level_text(0), "Orbital");
  EXPECT_STREQ(level_text(1), "Reentry");
  EXPECT_STREQ(level_text(2), "Overflight");
  EXPECT_STREQ(level_text(3), "Ground");
  EXPECT_STREQ(level_text(4), "Sub-Ground");
  EXPECT_STREQ(level_text(9), "Ground");
}

}  // namespace
