#include "ai/land_masses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "settings/util.h"
#include "tests/ai/ai_parts_fixture.h"

namespace {

using ai_test::World;

class AssertionRecorder {
 public:
  AssertionRecorder() {
    set_assert_switch_on(true);
    m_old = plat::set_message_box_hook([this](void*, const std::string& text, const std::string&, unsigned) {
      texts.push_back(text);
      return plat::IDOK;
    });
  }
  ~AssertionRecorder() {
    plat::set_message_box_hook(m_old);
    set_assert_switch_on(false);
  }
  std::vector<std::string> texts;

 private:
  plat::MessageBoxHook m_old;
};

// Islands (one of them a single square, one a ring round a lake), shallows in
// the ocean, a land square on the border that touches no other land, and one
// on the corner that touches the first island.
const std::vector<std::string> kIslands = {
    "#.........",  //
    ".##....#..",  //
    ".##..,....",  //
    "....###..#",  //
    ".#..#.#...",  //
    "....###...",  //
    "..........",  //
};

class LandMasses : public ::testing::Test {
 protected:
  LandMasses() : regions(world.model), m_saved_id(next_land_mass_id()) { set_next_land_mass_id(0); }
  ~LandMasses() override { set_next_land_mass_id(m_saved_id); }

  void build(const std::vector<std::string>& rows, bool wrap_x = false, bool wrap_y = false) {
    world.set_map(rows, wrap_x, wrap_y);
    regions.allocate_grids();
    regions.build_land_masses();
  }

  // Builds, marks the regions ready and checks them once, as a new game does.
  void build_ready(const std::vector<std::string>& rows, bool wrap_x = false, bool wrap_y = false) {
    build(rows, wrap_x, wrap_y);
    std::vector<LandMass*> completed;
    regions.refresh_city_regions([](GameUnit&, LandMassMap::CityRegion) {}, completed);
  }

  LandMass* land(int x, int y) { return regions.land_mass_at(MapLoc(x, y)); }
  LandMass* sea(int x, int y) { return regions.sea_at(MapLoc(x, y)); }

  World world;
  LandMassMap regions;

 private:
  int32_t m_saved_id;
};

TEST_F(LandMasses, TheFloodFillFindsIslandsLakesAndTheOcean) {
  build(kIslands);
  ASSERT_EQ(regions.m_land_masses.size(), 4u);
  ASSERT_EQ(regions.m_seas.size(), 2u);
  EXPECT_EQ(next_land_mass_id(), 6);
  // Land masses in scan order, then the seas.
  EXPECT_EQ(land(1, 1)->id(), 0);
  EXPECT_EQ(land(7, 1)->id(), 1);
  EXPECT_EQ(land(4, 3)->id(), 2);
  EXPECT_EQ(land(1, 4)->id(), 3);
  EXPECT_EQ(sea(3, 1)->id(), 4);
  EXPECT_EQ(sea(5, 4)->id(), 5);
  // The corner square joins through its neighbour; the lone border square never starts a region.
  EXPECT_EQ(land(0, 0), land(1, 1));
  EXPECT_EQ(land(1, 1)->square_count(), 5);
  EXPECT_EQ(land(7, 1)->square_count(), 1);
  EXPECT_EQ(land(4, 3)->square_count(), 8);
  EXPECT_EQ(land(9, 3), nullptr);
  EXPECT_EQ(sea(9, 3), nullptr);
  // The lake is a sea of its own; the shallows and the border water belong to the ocean.
  EXPECT_EQ(sea(5, 4)->square_count(), 1);
  EXPECT_EQ(sea(5, 2), sea(3, 1));
  EXPECT_EQ(sea(0, 6), sea(3, 1));
  EXPECT_EQ(sea(3, 1)->square_count(), 70 - 5 - 1 - 8 - 1 - 1 - 1);
  for (const auto& r : regions.m_land_masses) EXPECT_TRUE(r->m_is_land);
  for (const auto& r : regions.m_seas) EXPECT_FALSE(r->m_is_land);
  // Every square is in one region at most, and the grids name it.
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) {
      const MapLoc loc(x, y);
      const LandMass* l = regions.land_mass_at(loc);
      const LandMass* s = regions.sea_at(loc);
      EXPECT_FALSE(l && s) << x << "," << y;
      EXPECT_TRUE(!l || l->contains(loc));
      EXPECT_TRUE(!s || s->contains(loc));
      EXPECT_EQ(regions.m_land_mass_grid[static_cast<size_t>(y * 10 + x)], l ? l->id() : kNoRegion);
    }
  EXPECT_EQ(regions.land_mass_at(MapLoc()), nullptr);
  EXPECT_EQ(regions.sea_at(MapLoc(10, 0)), nullptr);
}

TEST_F(LandMasses, WrappingJoinsAcrossTheEdgeAndNonWrappingEdgesStartNothing) {
  const std::vector<std::string> rows = {
      "..#...",  //
      "#....#",  //
      "#....#",  //
      "..#...",  //
  };
  build(rows, true, false);
  ASSERT_EQ(regions.m_land_masses.size(), 1u);  // rows 0 and 3 are never starts, nor reached
  EXPECT_EQ(land(0, 1), land(5, 2));
  EXPECT_EQ(land(0, 1)->square_count(), 4);
  EXPECT_EQ(land(2, 0), nullptr);
  ASSERT_EQ(regions.m_seas.size(), 1u);
  EXPECT_TRUE(sea(3, 0) != nullptr);

  regions.clear();
  set_next_land_mass_id(0);
  build(rows, true, true);
  EXPECT_EQ(regions.m_land_masses.size(), 2u);  // the two one-square islands of rows 0 and 3 touch
  EXPECT_EQ(land(2, 0), land(2, 3));

  regions.clear();
  build(rows, false, false);
  EXPECT_TRUE(regions.m_land_masses.empty());
  EXPECT_EQ(regions.m_seas.size(), 1u);
}

TEST_F(LandMasses, EdgeSquaresStartLandMassesButNeverJoinOne) {
  build({
      "......",  //
      ".E#.r.",  //
      ".E..?.",  //
      "......",  //
  });
  // An edge square starts a land mass that takes its land neighbours, but no
  // flood takes an edge square; the river counts as land.
  ASSERT_EQ(regions.m_land_masses.size(), 3u);
  EXPECT_EQ(land(1, 1), regions.m_land_masses[0].get());
  EXPECT_EQ(land(2, 1), land(1, 1));
  EXPECT_EQ(land(1, 1)->square_count(), 2);
  EXPECT_EQ(land(4, 1), regions.m_land_masses[1].get());
  EXPECT_EQ(land(1, 2), regions.m_land_masses[2].get());
  EXPECT_EQ(land(1, 2)->square_count(), 1);
  EXPECT_EQ(land(4, 2), nullptr);  // not yet known
  EXPECT_EQ(sea(4, 2), nullptr);
  ASSERT_EQ(regions.m_seas.size(), 1u);
  EXPECT_EQ(sea(3, 2), sea(0, 0));
}

TEST_F(LandMasses, IdsTooLargeForTheGridAreFoundThroughTheList) {
  set_next_land_mass_id(0xFFFD);
  build(kIslands);
  EXPECT_EQ(land(1, 1)->id(), 0xFFFD);
  EXPECT_EQ(regions.m_land_mass_grid[1 * 10 + 1], 0xFFFD);
  EXPECT_EQ(land(7, 1)->id(), 0xFFFE);
  EXPECT_EQ(regions.m_land_mass_grid[1 * 10 + 7], kRegionIdTooLarge);
  EXPECT_EQ(land(4, 3)->id(), 0xFFFF);
  EXPECT_EQ(regions.m_land_mass_grid[3 * 10 + 4], kRegionIdTooLarge);
  EXPECT_EQ(land(4, 3)->square_count(), 8);
  EXPECT_EQ(regions.m_sea_grid[1 * 10 + 3], kRegionIdTooLarge);
  EXPECT_EQ(sea(3, 1), regions.m_seas[0].get());
  EXPECT_EQ(sea(5, 4), regions.m_seas[1].get());
  EXPECT_TRUE(regions.touches_region(MapLoc(8, 1), *land(7, 1)));
  EXPECT_FALSE(regions.touches_region(MapLoc(8, 1), *land(4, 3)));
  EXPECT_TRUE(regions.touches_region(MapLoc(5, 3), *sea(5, 4)));

  // A saved state's regions write the grids again by the same rule.
  std::vector<uint16_t> land_grid = regions.m_land_mass_grid, sea_grid = regions.m_sea_grid;
  regions.rebuild_grids();
  EXPECT_EQ(regions.m_land_mass_grid, land_grid);
  EXPECT_EQ(regions.m_sea_grid, sea_grid);
}

TEST_F(LandMasses, NewSquaresGrowJoinAndStartRegions) {
  build_ready({
      ".........",  //
      ".##?##.?.",  //
      ".........",  //
      "????????.",  //
  });
  ASSERT_EQ(regions.m_land_masses.size(), 2u);
  LandMass* west = land(1, 1);
  const int32_t east_id = land(4, 1)->id();
  world.set_square(MapLoc(3, 1), '#');
  world.set_square(MapLoc(7, 1), '#');
  world.set_square(MapLoc(0, 3), '#');
  std::vector<MapLoc> squares = {MapLoc(3, 1), MapLoc(7, 1), MapLoc(0, 3)};
  regions.add_land_squares(squares);
  EXPECT_TRUE(squares.empty());
  ASSERT_EQ(regions.m_land_masses.size(), 2u);
  EXPECT_EQ(land(3, 1), west);
  EXPECT_EQ(land(5, 1), west);  // the grid keeps the absorbed id
  EXPECT_EQ(regions.m_land_mass_grid[1 * 9 + 5], east_id);
  EXPECT_TRUE(west->has_id(east_id));
  EXPECT_EQ(west->m_ids.front(), west->id());
  EXPECT_EQ(west->square_count(), 5);
  EXPECT_EQ(regions.land_mass_by_id(east_id), west);
  EXPECT_EQ(land(7, 1)->square_count(), 1);  // a new one-square island
  EXPECT_EQ(land(0, 3), nullptr);            // a non-wrapping border square is dropped

  // Water squares do the same with the seas.
  world.set_square(MapLoc(4, 3), '.');
  std::vector<MapLoc> water = {MapLoc(4, 2), MapLoc(4, 3)};
  const size_t seas = regions.m_seas.size();
  regions.add_sea_squares(water);
  EXPECT_EQ(regions.m_seas.size(), seas);
  EXPECT_EQ(sea(4, 2), sea(0, 0));
}

TEST_F(LandMasses, CitiesJoinTheSeasOnTheirSides) {
  build({
      "...#...",  //
      "...#...",  //
      "...#...",  //
      "...#...",  //
      "...#...",  //
  });
  ASSERT_EQ(regions.m_seas.size(), 2u);
  const int32_t east_id = sea(5, 2)->id();
  world.add_unit(1, "CI", MapLoc(3, 2));
  EXPECT_FALSE(regions.join_city_to_seas(MapLoc(3, 2)));  // not ready yet
  EXPECT_EQ(regions.m_seas.size(), 2u);

  std::vector<std::pair<int32_t, LandMassMap::CityRegion>> seen;
  std::vector<LandMass*> completed;
  regions.refresh_city_regions(
      [&](GameUnit& city, LandMassMap::CityRegion r) { seen.emplace_back(city.m_unit_id, r); }, completed);
  EXPECT_TRUE(regions.m_land_masses_ready);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].second.land_mass, land(3, 2)->id());
  EXPECT_TRUE(seen[0].second.coastal);
  ASSERT_EQ(regions.m_seas.size(), 1u);
  LandMass* joined = sea(0, 0);
  EXPECT_EQ(sea(5, 2), joined);
  EXPECT_TRUE(joined->has_id(east_id));
  EXPECT_TRUE(joined->contains(MapLoc(3, 2)));
  EXPECT_EQ(joined->m_city_squares, std::vector<MapLoc>{MapLoc(3, 2)});
  EXPECT_EQ(land(3, 2)->m_city_squares, std::vector<MapLoc>{MapLoc(3, 2)});
  EXPECT_EQ(regions.city_square_count(*land(3, 2)), 1);
  // A square already in a sea stays as it is.
  EXPECT_TRUE(regions.join_city_to_seas(MapLoc(3, 2)));
  // Every region of this fully known map is complete now.
  EXPECT_EQ(completed.size(), 2u);
}

TEST_F(LandMasses, ACityOnUnknownSeaReportsAndChangesNothing) {
  build_ready({
      "##.##",  //
      "#####",  //
      "#####",  //
  });
  AssertionRecorder asserts;
  const size_t seas = regions.m_seas.size();
  EXPECT_TRUE(regions.is_next_to_water(MapLoc(2, 1)));
  EXPECT_FALSE(regions.join_city_to_seas(MapLoc(2, 1)));
  EXPECT_EQ(regions.m_seas.size(), seas);
  ASSERT_EQ(asserts.texts.size(), 1u);
  EXPECT_EQ(asserts.texts[0], "Assertion Failed:\nseas.size()\nFile BRNLandMass, line 496");
}

TEST_F(LandMasses, ACityOffEveryLandMassStartsOne) {
  build_ready({
      ".....",  //
      ".....",  //
      ".....",  //
  });
  world.set_square(MapLoc(2, 1), '#');
  const LandMassMap::CityRegion placed = regions.place_city(MapLoc(2, 1));
  ASSERT_NE(land(2, 1), nullptr);
  EXPECT_EQ(placed.land_mass, land(2, 1)->id());
  EXPECT_TRUE(placed.coastal);
  EXPECT_EQ(land(2, 1)->m_city_squares, std::vector<MapLoc>{MapLoc(2, 1)});
  // On a border row no region can hold it.
  world.set_square(MapLoc(2, 0), '#');
  const LandMassMap::CityRegion none = regions.place_city(MapLoc(2, 0));
  EXPECT_EQ(none.land_mass, -1);
  EXPECT_FALSE(none.coastal);
}

TEST_F(LandMasses, CompletenessSettlesTheSquaresBeforeTheFirstUnknownNeighbour) {
  build_ready({
      "......",  //
      ".###..",  //
      ".###..",  //
      "?###..",  //
      "......",  //
  });
  LandMass& island = *land(2, 2);
  EXPECT_FALSE(island.is_complete());
  // Key order runs down each column: (1,1) is walked, (1,2) sees the unknown (0,3).
  EXPECT_EQ(island.m_settled_squares, std::set<int32_t>{MapLoc(1, 1).key()});
  EXPECT_EQ(island.m_open_squares.size(), 8u);
  EXPECT_FALSE(regions.check_region_complete(island, true));
  EXPECT_EQ(island.m_settled_squares.size(), 1u);

  world.set_square(MapLoc(0, 3), '.');
  EXPECT_TRUE(regions.check_region_complete(island, true));
  EXPECT_TRUE(island.m_complete);
  EXPECT_EQ(island.m_open_squares.size(), 8u);  // the squares stay open
  EXPECT_FALSE(regions.check_region_complete(island, true));

  // The explorers a completed region releases.
  GameUnit* walker = world.add_unit(1, "LA", MapLoc(2, 2));
  GameUnit* boat = world.add_unit(2, "PB", MapLoc(4, 2));
  GameUnit* plane = world.add_unit(3, "FI", MapLoc(2, 2));
  EXPECT_TRUE(regions.explorer_works_in(island, true, *walker));
  EXPECT_FALSE(regions.explorer_works_in(island, true, *plane));
  EXPECT_FALSE(regions.explorer_works_in(island, true, *boat));
  EXPECT_TRUE(regions.explorer_works_in(*sea(4, 2), false, *boat));
  EXPECT_FALSE(regions.explorer_works_in(*sea(4, 2), false, *walker));
}

TEST_F(LandMasses, NothingIsCheckedBeforeTheRegionsAreReady) {
  build({
      "......",  //
      ".###..",  //
      "......",  //
  });
  EXPECT_FALSE(regions.check_region_complete(*land(2, 1), true));
  EXPECT_TRUE(land(2, 1)->m_settled_squares.empty());
  EXPECT_FALSE(land(2, 1)->m_complete);
}

TEST_F(LandMasses, NearestOpenSquareLooksAtTheFrontierOnly) {
  build({
      "????????",  //
      "?######?",  //
      "?######?",  //
      "?######?",  //
      "????????",  //
  });
  LandMass& field = *land(3, 2);
  field.add_city_square(MapLoc(1, 1));
  // Only the ring next to the unknown border stays open; the city square is passed over.
  EXPECT_EQ(regions.nearest_open_square(field, MapLoc(1, 1)), MapLoc(1, 2));
  EXPECT_FALSE(field.contains(MapLoc(9, 9)));
  EXPECT_TRUE(field.m_settled_squares.count(MapLoc(3, 2).key()));
  EXPECT_EQ(regions.nearest_open_square(field, MapLoc(3, 2)), MapLoc(2, 1));
  // A distance of 0 does not count.
  LandMass single(true);
  single.add_square(MapLoc(1, 2));
  EXPECT_EQ(regions.nearest_open_square(single, MapLoc(1, 2)), MapLoc());
}

TEST_F(LandMasses, RegionQueries) {
  build_ready(kIslands);
  LandMass* first = land(1, 1);
  LandMass* ring = land(4, 3);
  LandMass* ocean = sea(3, 1);
  LandMass* lake = sea(5, 4);
  EXPECT_TRUE(regions.land_mass_touches_sea(*ring, *lake));
  EXPECT_TRUE(regions.land_mass_touches_sea(*ring, *ocean));
  EXPECT_FALSE(regions.land_mass_touches_sea(*first, *lake));
  EXPECT_EQ(regions.sea_between(first, ring), ocean);
  EXPECT_EQ(regions.sea_between(ring, ring), ocean);  // the first sea of the list both touch
  EXPECT_EQ(regions.sea_between(first, nullptr), nullptr);
  EXPECT_TRUE(regions.is_next_to_water(MapLoc(1, 1)));
  EXPECT_FALSE(regions.is_next_to_water(MapLoc(5, 4)));  // the lake itself has only land round it

  world.model.set_resource(MapLoc(2, 2), 7);
  world.model.set_resource(MapLoc(5, 3), 1);
  std::vector<MapLoc> resources;
  regions.resource_squares_on(*first, resources);
  EXPECT_EQ(resources, std::vector<MapLoc>{MapLoc(2, 2)});

  // Cities on a region: own ones on the ground level count.
  first->add_city_square(MapLoc(1, 1));
  first->add_city_square(MapLoc(2, 2));
  first->add_city_square(MapLoc(1, 2));
  world.add_unit(1, "CI", MapLoc(1, 1), 0);
  world.add_sighting(2, "CI", MapLoc(2, 2), 1);
  EXPECT_EQ(regions.own_city_count(*first), 1);
  std::vector<GameUnit*> own;
  regions.own_cities_on(*first, own);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0]->m_unit_id, 1);

  // Unit lists of the AI player.
  GameUnit* port = world.add_unit(10, "PT", MapLoc(4, 3));
  GameUnit* base = world.add_unit(11, "BA", MapLoc(2, 1));
  const std::vector<GameUnit*> ports = {port};
  const std::vector<GameUnit*> bases = {base};
  std::vector<GameUnit*> on;
  regions.units_on(*ring, ports, on);
  EXPECT_EQ(on, ports);
  std::vector<MapLoc> base_squares;
  regions.base_squares_on(*first, bases, base_squares);
  EXPECT_EQ(base_squares, std::vector<MapLoc>{MapLoc(2, 1)});
  EXPECT_TRUE(LandMassMap::port_at(MapLoc(4, 3), ports));
  EXPECT_FALSE(LandMassMap::port_at(MapLoc(4, 4), ports));
  EXPECT_TRUE(LandMassMap::has_own_city_on(*first, bases));
  EXPECT_FALSE(LandMassMap::has_own_city_on(*ring, bases));
  EXPECT_EQ(regions.port_square_on_sea(*ring, *ocean, ports), MapLoc(4, 3));
  EXPECT_EQ(regions.port_square_on_sea(*first, *ocean, ports), MapLoc());

  // Landlocked: complete and no city by the water.
  EXPECT_FALSE(regions.is_landlocked_complete(*first));
  LandMass inland(true);
  inland.add_city_square(MapLoc(5, 3));
  inland.m_complete = 1;
  EXPECT_FALSE(regions.is_landlocked_complete(inland));  // (5,3) borders the lake
  LandMass dry(true);
  dry.m_complete = 1;
  EXPECT_TRUE(regions.is_landlocked_complete(dry));
}

uint32_t first_pick(uint32_t) { return 0; }
uint32_t last_pick(uint32_t n) { return n - 1; }

TEST_F(LandMasses, PortSitesAreCoastSquaresOfACompleteLandMass) {
  build_ready({
      "......",  //
      ".##...",  //
      ".###..",  //
      "......",  //
      "......",  //
  });
  LandMass& island = *land(1, 1);
  ASSERT_TRUE(island.is_complete());
  const std::vector<BasicId> ports = {BasicId("PT")};
  std::set<int32_t> mined;
  EXPECT_EQ(regions.choose_port_site(island, {}, mined, first_pick), MapLoc());
  EXPECT_EQ(regions.choose_port_site(island, ports, mined, first_pick), MapLoc(1, 1));
  EXPECT_EQ(regions.choose_port_site(island, ports, mined, last_pick), MapLoc(3, 2));
  // Wasteland and mined squares are not coast.
  world.model.set_wasteland(MapLoc(1, 1));
  world.model.set_mine(MapLoc(1, 2));
  EXPECT_EQ(regions.choose_port_site(island, ports, mined, first_pick), MapLoc(2, 1));
  EXPECT_TRUE(mined.empty());
  // When only mined coast is left, the mines are noted for the engineers.
  for (MapLoc loc : {MapLoc(2, 1), MapLoc(2, 2), MapLoc(3, 2)}) world.model.set_mine(loc);
  EXPECT_EQ(regions.choose_port_site(island, ports, mined, first_pick), MapLoc());
  EXPECT_EQ(mined.size(), 4u);
  // A port on the coast means the sea has one.
  world.model.clear_mine(MapLoc(2, 2));
  world.add_unit(5, "PT", MapLoc(2, 2));
  EXPECT_EQ(regions.choose_port_site(island, ports, mined, first_pick), MapLoc());
  // A land mass that is not complete has no site.
  LandMass open_island(true);
  open_island.add_square(MapLoc(2, 2));
  EXPECT_EQ(regions.choose_port_site(open_island, ports, mined, first_pick), MapLoc());
}

TEST_F(LandMasses, PortSitesTryTheSeaWithMostCitiesFirst) {
  build_ready({
      "...##...",  //
      "...##...",  //
      "...##...",  //
      "...##...",  //
      "...##...",  //
  });
  LandMass& strip = *land(3, 2);
  ASSERT_EQ(regions.m_seas.size(), 2u);
  LandMass* west = sea(1, 1);
  LandMass* east = sea(6, 1);
  ASSERT_NE(west, east);
  const std::vector<BasicId> ports = {BasicId("PT")};
  std::set<int32_t> mined;
  // Equal counts keep the order of the seas.
  EXPECT_EQ(regions.choose_port_site(strip, ports, mined, first_pick), MapLoc(3, 0));
  east->add_city_square(MapLoc(4, 2));
  EXPECT_EQ(regions.choose_port_site(strip, ports, mined, first_pick), MapLoc(4, 0));
  // The east coast has its port: the west comes next.
  world.add_unit(5, "PT", MapLoc(4, 2));
  EXPECT_EQ(regions.choose_port_site(strip, ports, mined, first_pick), MapLoc(3, 0));
  world.add_unit(6, "PT", MapLoc(3, 4));
  EXPECT_EQ(regions.choose_port_site(strip, ports, mined, first_pick), MapLoc());
}

TEST_F(LandMasses, BaseSitesKeepTheirDistanceFromTheAnchors) {
  build_ready({
      "..........",  //
      ".########.",  //
      "..........",  //
  });
  LandMass& strip = *land(1, 1);
  const std::vector<BasicId> bases = {BasicId("BA")};
  EXPECT_EQ(regions.choose_base_site(strip, bases, {}, 2, 3, first_pick), MapLoc());  // no anchors
  EXPECT_EQ(regions.choose_base_site(strip, {}, {MapLoc(1, 1)}, 2, 3, first_pick), MapLoc());
  EXPECT_EQ(regions.choose_base_site(strip, bases, {MapLoc(1, 1)}, 2, 3, first_pick), MapLoc(3, 1));
  EXPECT_EQ(regions.choose_base_site(strip, bases, {MapLoc(1, 1)}, 2, 3, last_pick), MapLoc(4, 1));
  // A city with a unit on it anchors too; an empty city square does not.
  strip.add_city_square(MapLoc(8, 1));
  EXPECT_EQ(regions.choose_base_site(strip, bases, {MapLoc(1, 1)}, 2, 3, last_pick), MapLoc(4, 1));
  world.add_unit(1, "CI", MapLoc(8, 1));
  EXPECT_EQ(regions.choose_base_site(strip, bases, {MapLoc(1, 1)}, 2, 3, last_pick), MapLoc(6, 1));
  EXPECT_EQ(regions.choose_base_site(strip, bases, {MapLoc(1, 1)}, 4, 3, first_pick), MapLoc());
}

TEST_F(LandMasses, CuttingAPassage) {
  build({
      "..........",  //
      ".#.######.",  //
      ".#.######.",  //
      ".#.######.",  //
      ".#.######.",  //
      ".#.######.",  //
      "..........",  //
  });
  const std::vector<MapLoc> no_cities;
  const std::set<int32_t> no_blocks;
  EXPECT_TRUE(regions.would_cut_passage(MapLoc(1, 3), no_cities, no_blocks));   // a corridor
  EXPECT_FALSE(regions.would_cut_passage(MapLoc(5, 3), no_cities, no_blocks));  // an open field
  EXPECT_FALSE(regions.would_cut_passage(MapLoc(1, 3), {MapLoc(1, 3)}, no_blocks));
  // Blocked squares and mines close directions.
  const std::set<int32_t> blocks = {MapLoc(4, 2).key(), MapLoc(4, 3).key(), MapLoc(4, 4).key(),
                                    MapLoc(6, 2).key(), MapLoc(6, 3).key()};
  world.model.set_mine(MapLoc(6, 4));
  EXPECT_TRUE(regions.would_cut_passage(MapLoc(5, 3), no_cities, blocks));
  // A water square answers for its sea: the shore water along the edge is a passage.
  EXPECT_TRUE(regions.would_cut_passage(MapLoc(5, 0), no_cities, no_blocks));
  // An unknown neighbour: true at once.
  world.set_square(MapLoc(7, 4), '?');
  EXPECT_TRUE(regions.would_cut_passage(MapLoc(7, 3), no_cities, no_blocks));
  // A square in no region.
  AssertionRecorder asserts;
  EXPECT_TRUE(regions.would_cut_passage(MapLoc(20, 3), no_cities, no_blocks));
  ASSERT_EQ(asserts.texts.size(), 1u);
  EXPECT_NE(asserts.texts[0].find("File BRNLandMass, line 891"), std::string::npos);
}

TEST_F(LandMasses, RegionRecordOperations) {
  LandMass a(true);
  LandMass b(std::vector<int32_t>{7, 9}, false);
  EXPECT_EQ(a.id(), 0);
  EXPECT_EQ(b.id(), 7);
  EXPECT_TRUE(b.has_id(9));
  EXPECT_TRUE(a.is_complete());  // no open squares
  a.add_square(MapLoc(1, 1));
  a.add_square(MapLoc(1, 2));
  a.add_city_square(MapLoc(1, 1));
  a.add_city_square(MapLoc(1, 1));
  EXPECT_EQ(a.m_city_squares.size(), 1u);
  a.settle_squares({MapLoc(1, 1)});
  EXPECT_TRUE(a.contains(MapLoc(1, 1)));
  EXPECT_EQ(a.square_count(), 2);
  b.add_square(MapLoc(5, 5));
  b.m_complete = 1;
  b.add_city_square(MapLoc(5, 5));
  a.absorb(b);
  EXPECT_EQ(a.m_ids, (std::vector<int32_t>{0, 7, 9}));
  EXPECT_EQ(a.square_count(), 3);
  EXPECT_FALSE(a.m_complete);
  EXPECT_EQ(a.m_city_squares.size(), 2u);
  EXPECT_EQ(next_land_mass_id(), 1);
}

}  // namespace
