/*
 * Checks GameMap and PlayerViewGrid on small maps built by hand, without an engine. A map keeps a
 * terrain grid and a grid of flag bits beside separate records for resources, mines and weather,
 * and the tests look at records together with their flag bits because the two have to agree. A map
 * made with width 0 has no grids until set_size gives it terrain and allocate_flags adds the
 * flags. Weather goes in as a whole list through replace_weather, is asked for by square or for
 * the whole map through weather_at, and comes out sorted through export_weather. The view grid
 * holds one byte of known facts per square for a player.
 */
#include <gtest/gtest.h>

#include "engine/game_map.h"

namespace {

// Heading, current and forecast are all plain integers, so the compiler won't notice if they are
// passed in the wrong order.
WeatherRecord weather(MapLoc loc, int32_t heading, int32_t current, int32_t forecast) {
  WeatherRecord r;
  r.m_loc = loc;
  r.m_heading = heading;
  r.m_current = current;
  r.m_forecast = forecast;
  return r;
}

}  // namespace

TEST(GameMapTest, WidthZeroWaitsForTheMapFile) {
  {
    // Width 0 alone decides that no grids are made; the height of 7 changes nothing.
    GameMap empty(0, 7, true, false);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_FALSE(empty.has_flags());
    EXPECT_TRUE(empty.terrain_grid().empty());
    std::vector<WeatherRecord> out;
    empty.export_weather(out);
    EXPECT_TRUE(out.empty());
  }  // destroyed without grids

  GameMap map(0, 0, false, false);
  // Replaces the size and both wrap settings given to the constructor, but makes only the terrain
  // grid. Flags need the separate call below.
  map.set_size(4, 3, true, false);
  EXPECT_EQ(map.width(), 4);
  EXPECT_EQ(map.height(), 3);
  EXPECT_TRUE(map.x_wrap());
  EXPECT_FALSE(map.y_wrap());
  // The outer vector holds the columns, so its size is the width and each inner size is the
  // height.
  ASSERT_EQ(map.terrain_grid().size(), 4u);
  for (const auto& column : map.terrain_grid()) EXPECT_EQ(column.size(), 3u);
  EXPECT_FALSE(map.has_flags());
  map.allocate_flags();
  ASSERT_TRUE(map.has_flags());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(map.flags_at(MapLoc(x, y)), 0) << x << "," << y;
}

TEST(GameMapTest, TerrainIsColumnMajorAndFlagsRowMajor) {
  GameMap map(5, 4, false, true);
  // With a width given, the constructor makes the flag grid itself.
  ASSERT_TRUE(map.has_flags());
  map.terrain_at(MapLoc(3, 1)) = 0x4C41;
  EXPECT_EQ(map.terrain_grid()[3][1], 0x4C41);
  EXPECT_EQ(map.terrain_at_xy(3, 1), 0x4C41);
  map.terrain_at_xy(0, 3) = 9;
  const GameMap& view = map;
  EXPECT_EQ(view.terrain_at(MapLoc(0, 3)), 9);
  // Flags go row by row, x + y * width = 3 + 5 = 8, whereas terrain is indexed by column first.
  // Code that walks both grids must not share one index.
  EXPECT_EQ(map.square_index(MapLoc(3, 1)), 3 + 1 * 5);
  EXPECT_TRUE(map.on_map(MapLoc(4, 3)));
  // One past the last column is off the map even though a wrap setting is on: on_map does not fold
  // coordinates.
  EXPECT_FALSE(map.on_map(MapLoc(5, 0)));
  EXPECT_FALSE(map.on_map(MapLoc(0, 4)));
  EXPECT_FALSE(map.on_map(kNoLoc));
}

TEST(GameMapTest, RoadsAndWasteland) {
  GameMap map(3, 3, false, false);
  // The two squares mirror each other, so a mix-up of x and y would show as a road on b.
  const MapLoc a(1, 2), b(2, 1);
  map.set_road(a);
  map.set_wasteland(a);
  EXPECT_TRUE(map.has_road(a));
  EXPECT_TRUE(map.is_wasteland(a));
  EXPECT_FALSE(map.has_road(b));
  EXPECT_FALSE(map.is_wasteland(b));
  map.clear_road(a);
  EXPECT_FALSE(map.has_road(a));
  EXPECT_TRUE(map.is_wasteland(a));  // the other bits stay
  EXPECT_EQ(map.flags_at(a), SQ_WASTELAND);
}

TEST(GameMapTest, SetResourceCases) {
  GameMap map(4, 4, false, false);
  const MapLoc loc(2, 3);

  // An amount of 0 means no resource, so nothing is created and no flag is set.
  map.set_resource(0, loc);  // 0 and none: nothing
  EXPECT_TRUE(map.resources().empty());
  EXPECT_EQ(map.flags_at(loc), 0);

  map.set_resource(7, loc);  // a new record
  EXPECT_EQ(map.resource_amount(loc), 7);
  EXPECT_TRUE(map.flags_at(loc) & SQ_RESOURCE);
  ASSERT_EQ(map.resources().size(), 1u);
  // Kept to compare addresses below, and not to be used once the amount is set to 0, which
  // destroys the record.
  const MapResource* record = map.resources().at(loc.key()).get();
  EXPECT_EQ(record->m_location, loc.key());

  map.set_resource(-4, loc);  // changed in place
  EXPECT_EQ(map.resource_amount(loc), -4);
  // The same address shows that a change of amount reuses the record, so pointers to it stay good.
  EXPECT_EQ(map.resources().at(loc.key()).get(), record);

  map.set_resource(0, loc);  // removed
  EXPECT_TRUE(map.resources().empty());
  EXPECT_FALSE(map.flags_at(loc) & SQ_RESOURCE);
  EXPECT_EQ(map.resource_amount(loc), 0);
  EXPECT_EQ(map.resource_amount(MapLoc(0, 0)), 0);
}

TEST(GameMapTest, Mines) {
  GameMap map(4, 4, false, false);
  const MapLoc a(1, 1), b(3, 0);
  EXPECT_EQ(map.mine_at(a), nullptr);
  // The map takes ownership of the mine. The square is given twice, in the record and as the
  // argument, and the two must match.
  map.put_mine(std::make_unique<MapMine>(2, a.key(), 5), a);
  MapMine* mine = map.mine_at(a);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->m_owner, 2);
  EXPECT_EQ(mine->m_location, a.key());
  EXPECT_EQ(mine->m_charges, 5);
  EXPECT_TRUE(map.flags_at(a) & SQ_MINE);

  map.remove_mine(b);  // no mine there: nothing changes
  EXPECT_EQ(map.mines().size(), 1u);
  EXPECT_EQ(map.mine_at(a), mine);
  EXPECT_EQ(map.flags_at(b), 0);

  map.remove_mine(a);
  EXPECT_EQ(map.mine_at(a), nullptr);
  EXPECT_TRUE(map.mines().empty());
  EXPECT_EQ(map.flags_at(a), 0);
}

TEST(GameMapTest, ReplaceWeatherKeepsFirstSquareAndLastMapWideRecord) {
  GameMap map(4, 4, false, false);
  const MapLoc a(1, 0), b(0, 3);
  // Of these five records three remain: a keeps its first entry (heading 2, rain), b has just one,
  // and the solar flares replace the fog as the map-wide entry.
  map.replace_weather({weather(a, 2, WEATHER_RAIN, 0), weather(kNoLoc, -1, WEATHER_FOG, 0),
                       weather(a, 5, WEATHER_CLEAR, 0), weather(b, 1, WEATHER_HEAVY_STORMS, 2),
                       weather(kNoLoc, -1, WEATHER_SOLAR_FLARES, 1)});
  WeatherRecord r;
  ASSERT_TRUE(map.weather_at(a, r));
  EXPECT_EQ(r, weather(a, 2, WEATHER_RAIN, 0));
  ASSERT_TRUE(map.weather_at(kNoLoc, r));
  EXPECT_EQ(r.m_current, WEATHER_SOLAR_FLARES);
  EXPECT_FALSE(map.weather_at(MapLoc(3, 3), r));
  EXPECT_TRUE(map.flags_at(a) & SQ_WEATHER);
  EXPECT_TRUE(map.flags_at(b) & SQ_WEATHER);

  // In key order: the map-wide record (-1) first, then (0,3) before (1,0).
  std::vector<WeatherRecord> out;
  map.export_weather(out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].m_loc.is_none());
  EXPECT_EQ(out[1].m_loc, b);
  EXPECT_EQ(out[2].m_loc, a);

  // A new list replaces the old one; squares left out lose their flag.
  map.replace_weather({weather(b, 0, WEATHER_CLOUDS, 0)});
  EXPECT_FALSE(map.weather_at(a, r));
  EXPECT_FALSE(map.flags_at(a) & SQ_WEATHER);
  EXPECT_FALSE(map.weather_at(kNoLoc, r));
  ASSERT_TRUE(map.weather_at(b, r));
  EXPECT_EQ(r.m_current, WEATHER_CLOUDS);
  map.replace_weather({});
  EXPECT_EQ(map.flags_at(b), 0);
  // Emptied first, so the check does not depend on whether export_weather appends to the vector or
  // replaces it.
  out.clear();
  map.export_weather(out);
  EXPECT_TRUE(out.empty());
}

TEST(GameMapTest, MapWideWeatherIsAskedWithNoLocation) {
  GameMap map(3, 3, false, false);
  map.replace_weather({weather(MapLoc(0, 0), 1, WEATHER_RAIN, 0)});
  WeatherRecord r;
  EXPECT_FALSE(map.weather_at(kNoLoc, r));  // whatever the squares hold

  // Any record whose x marks no location is the map-wide one.
  map.replace_weather({weather(MapLoc(0xFFFF, 7), -1, WEATHER_FOG, 0)});
  // The y of 7 plays no part: an x of 0xFFFF is enough to make the record the map-wide one, both
  // when storing and when asking.
  ASSERT_TRUE(map.weather_at(kNoLoc, r));
  EXPECT_EQ(r.m_current, WEATHER_FOG);
  ASSERT_TRUE(map.weather_at(MapLoc(0xFFFF, 0), r));
  // Map-wide weather sets no flag on a square, and the rain flag from the earlier list is gone.
  EXPECT_EQ(map.flags_at(MapLoc(0, 0)), 0);
}

TEST(GameMapTest, WeatherForSquaresOffTheMapIsDropped) {
  GameMap map(3, 3, false, false);
  // On a 3 x 3 map column 3 is just past the edge and row 40 far beyond it; either would index
  // outside the flag grid if it were kept.
  map.replace_weather({weather(MapLoc(3, 0), 1, WEATHER_RAIN, 0), weather(MapLoc(0, 40), 1, WEATHER_RAIN, 0),
                       weather(MapLoc(2, 2), 1, WEATHER_FOG, 0)});
  std::vector<WeatherRecord> out;
  map.export_weather(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].m_loc, MapLoc(2, 2));

  // Before the flag grid exists only map-wide weather can be held.
  GameMap unsized(0, 0, false, false);
  unsized.replace_weather({weather(MapLoc(0, 0), 1, WEATHER_RAIN, 0), weather(kNoLoc, 1, WEATHER_FOG, 0)});
  out.clear();
  unsized.export_weather(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].m_loc.is_none());
}

TEST(PlayerViewGridTest, AllExploredHasNoOtherBit) {
  PlayerViewGrid grid(4, 3, true);
  EXPECT_EQ(grid.width(), 4);
  EXPECT_EQ(grid.height(), 3);
  ASSERT_EQ(grid.bytes().size(), 12u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_TRUE(grid.is_explored(MapLoc(x, y)));
      EXPECT_TRUE(grid.test(x, y, VIEW_EXPLORED));
      // Starting explored reveals the ground only; mines, wasteland, resources and roads still
      // have to be found.
      for (uint8_t bit : {VIEW_MINE_KNOWN, VIEW_WASTELAND_KNOWN, VIEW_RESOURCE_KNOWN, VIEW_ROAD_KNOWN})
        EXPECT_FALSE(grid.test(x, y, bit));
    }
  PlayerViewGrid dark(4, 3, false);
  for (uint8_t b : dark.bytes()) EXPECT_EQ(b, 0);
}

TEST(PlayerViewGridTest, BitsAndCopies) {
  PlayerViewGrid grid(3, 2, false);
  const MapLoc loc(2, 1);
  grid.set(loc, VIEW_ROAD_KNOWN);
  grid.set(loc, VIEW_MINE_KNOWN);
  // Row by row again: 2 + 1 * 3 = 5. The second set adds its bit to the byte without losing the
  // first.
  EXPECT_EQ(grid.bytes()[2 + 1 * 3], VIEW_ROAD_KNOWN | VIEW_MINE_KNOWN);
  EXPECT_TRUE(grid.test(2, 1, VIEW_ROAD_KNOWN));
  EXPECT_FALSE(grid.test(1, 1, VIEW_ROAD_KNOWN));
  grid.clear(loc, VIEW_ROAD_KNOWN);
  EXPECT_FALSE(grid.test(loc, VIEW_ROAD_KNOWN));
  EXPECT_TRUE(grid.test(loc, VIEW_MINE_KNOWN));

  grid.set_explored(loc);
  grid.clear(loc, VIEW_EXPLORED);  // never cleared
  // A mixed mask still clears the other bits; just the explored bit is held back.
  grid.clear(loc, VIEW_EXPLORED | VIEW_MINE_KNOWN);
  EXPECT_TRUE(grid.is_explored(loc));
  EXPECT_FALSE(grid.test(loc, VIEW_MINE_KNOWN));

  // The copy has its own bytes, so a later change to it must not reach the original.
  PlayerViewGrid copy(grid);
  EXPECT_EQ(copy.bytes(), grid.bytes());
  copy.set(MapLoc(0, 0), VIEW_RESOURCE_KNOWN);
  EXPECT_FALSE(grid.test(0, 0, VIEW_RESOURCE_KNOWN));
}
