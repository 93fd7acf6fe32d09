// The computer player across water, the real engine with the default plug-in in
// the headless game runner: small scenario maps, drawn below as rows of squares,
// where the only cities left to take lie over the sea. The runner's checks run
// every turn; each game must end with the city over the water taken, which
// needs transports built or sent to the port, boarded, sailed and unloaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "packets/scenario_file.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "tests/control/support/autoplay_run.h"
#include "tests/support/temp_install.h"

namespace {

using controltest::ToolRun;

// A unit of the scenario: owner -1 is neutral. Carried units name the index of
// their carrier in the list.
struct Piece {
  const char* type;
  int x;
  int y;
  int owner;
  bool capital = false;
  int carrier = -1;
  int efficiency = 100;
};

// Per turn, the cities the seat held as the turn began.
std::vector<int> cities_of_seat(const std::string& out, int seat) {
  std::vector<int> cities;
  const std::string tag = " seat " + std::to_string(seat) + ": units ";
  for (const std::string& line : controltest::output_lines(out)) {
    const std::size_t at = line.find(tag);
    const std::size_t c = line.find(" cities ");
    if (line.rfind("turn ", 0) != 0 || at == std::string::npos || c == std::string::npos) continue;
    cities.push_back(std::stoi(line.substr(c + 8)));
  }
  return cities;
}

class OverseasMissions : public ::testing::Test {
 protected:
  void SetUp() override {
    // A private copy of the installation, which the scenario joins.
    std::filesystem::copy(QUORVALE_STAGE_DIR, m_install, std::filesystem::copy_options::recursive);
    const std::string terrain = m_install + "/Data/DB/Terr/Veldmark/TerrDB.ini";
    ASSERT_EQ(load_terr_db(terrain.c_str(), m_terrain), TerrDbLoad::complete) << terrain;
  }

  // The terrain number of the first picture of the category with that name.
  uint16_t terrain_of(const char* name) const {
    for (const TerrainCategory* category : m_terrain.categories)
      if (category && category->name && std::string(category->name) == name)
        return static_cast<uint16_t>(category->icon_base);
    ADD_FAILURE() << "no terrain " << name;
    return 0;
  }

  // Writes the scenario: '#' is plains, ',' shallows, '.' deep sea.
  void write_scenario(const std::vector<std::string>& rows, const std::vector<Piece>& pieces) {
    MapBody body;
    body.unit_db_name = "Veldmark";
    body.height = static_cast<int32_t>(rows.size());
    body.width = static_cast<int32_t>(rows.front().size());
    const uint16_t land = terrain_of("Plains"), shallows = terrain_of("Shallows"), sea = terrain_of("Deep Sea");
    body.grid.assign(static_cast<std::size_t>(body.width), std::vector<uint16_t>(rows.size(), sea));
    for (std::size_t y = 0; y < rows.size(); ++y)
      for (std::size_t x = 0; x < rows[y].size(); ++x) {
        if (rows[y][x] == '#') body.grid[x][y] = land;
        if (rows[y][x] == ',') body.grid[x][y] = shallows;
      }
    int32_t id = 1;
    for (const Piece& p : pieces) {
      MapCity unit;
      unit.unit_id = id++;
      unit.loc = MapLoc(p.x, p.y);
      unit.level = LEVEL_GROUND;
      unit.owner = p.owner;
      unit.host_id = p.carrier < 0 ? -1 : p.carrier + 1;
      unit.type = BasicId(p.type);
      unit.capital = p.capital;
      unit.prod_eff = p.efficiency;
      unit.specialty = BasicId();
      body.units.push_back(unit);
    }
    ScenarioSides sides;
    for (int i = 0; i < 2; ++i) {
      auto side = std::make_unique<ScenarioSide>();
      side->primary = i == 0 ? SeatColor{224, 32, 32} : SeatColor{32, 96, 224};
      sides.push_back(std::move(side));
    }
    const std::string folder = m_install + "/Data/maps_scns/qsn";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(save_scenario_file(folder.c_str(), "Across.qsn", m_terrain, body, sides, "Across the water", {}), 0);
  }

  // Seat 0 plays the default plug-in, seat 1 never moves; the cities seat 0
  // held as the last turn began, -1 when the game did not run.
  int cities_held_after(int turns, int seed) {
    std::string qcf = controltest::computer_seats_config(m_dir, 2);
    std::string text = testsupport::read_file(qcf);
    const std::size_t style = text.find("PROP_STYLE=1");
    EXPECT_NE(style, std::string::npos);
    if (style == std::string::npos) return -1;
    text.replace(style, 12, "PROP_STYLE=3\r\nPROP_FILE=Across.qsn");
    testsupport::write_file(qcf, text);
    const ToolRun r = controltest::run_autoplay(m_dir, qcf,
                                                "--seat 1=pass --turns " + std::to_string(turns) + " --seed " +
                                                    std::to_string(seed) + " --check",
                                                m_install);
    EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
    EXPECT_EQ(r.err.find("check failed"), std::string::npos) << r.err;
    m_out = r.out;
    const std::vector<int> cities = cities_of_seat(r.out, 0);
    return cities.empty() ? -1 : cities.back();
  }

  testsupport::TempDir m_dir;
  std::string m_install = m_dir.file("install");
  TerrDB m_terrain;
  std::string m_out;
};

// The home island holds only the capital, a port; two neutral cities stand on
// the island to the east, the passing seat's capital on a third.
const std::vector<std::string> kTwoIslands = {
    "..............................",
    "..####.......####.......###...",
    "..####.......####.......###...",
    "..####.......####.......###...",
    "..####.......####.......###...",
    "..####.......####.......###...",
    "..............................",
};

TEST_F(OverseasMissions, ThePortBuildsTheTransportsThatCarryItsInfantryToTheCityOverTheSea) {
  write_scenario(kTwoIslands, {{"CI", 5, 3, 0, true}, {"CI", 14, 2, -1}, {"CI", 15, 4, -1}, {"CI", 25, 3, 1, true}});
  EXPECT_GE(cities_held_after(90, 3), 2) << m_out;
}

// The transport, off the far coast, is at the staging port before the infantry
// that walks there from the other end of the island.
TEST_F(OverseasMissions, ATransportAtThePortBeforeItsInfantryWaitsForIt) {
  const std::vector<std::string> rows = {
      "...........................",
      "..#######....####......###.",
      "..#######....####......###.",
      "..#######....####......###.",
      "..#######....####......###.",
      "...........................",
  };
  write_scenario(rows, {{"CI", 8, 2, 0, true},
                        {"IN", 2, 1, 0},
                        {"IN", 2, 2, 0},
                        {"IN", 2, 3, 0},
                        {"IN", 2, 4, 0},
                        {"TR", 0, 3, 0},
                        {"CI", 14, 2, -1},
                        {"CI", 24, 2, 1, true}});
  EXPECT_GE(cities_held_after(60, 4), 2) << m_out;
}

// The home island holds a lake. Its port on the lake, the capital, is the
// better producer; ships built there could never reach the city to take, so
// the transports must come from the lesser port on the open sea.
TEST_F(OverseasMissions, TransportsAreBuiltOnTheSeaTheyAreToSailFrom) {
  const std::vector<std::string> rows = {
      "..................................",
      "..#########.......####......###...",
      "..#...#####.......####......###...",
      "..#...#####.......####......###...",
      "..#...#####.......####......###...",
      "..#########.......####......###...",
      "..................................",
  };
  write_scenario(rows, {{"CI", 6, 3, 0, true}, {"CI", 10, 3, 0, false, -1, 60}, {"CI", 19, 3, -1}, {"CI", 30, 3, 1, true}});
  EXPECT_GE(cities_held_after(100, 5), 3) << m_out;
}

// The city nearest the one to take stands inland; the only port of the home
// island is at its far end. Ships are boarded in a port, never from the shore,
// so the infantry must gather in that port, not on the coast facing the city.
TEST_F(OverseasMissions, InfantryBoardsItsShipsInThePortWhenTheCityNearestTheTargetIsInland) {
  const std::vector<std::string> rows = {
      "..................................",
      "..................................",
      "..#########.........###.......###.",
      "..#########.........###.......###.",
      "..#########.........###.......###.",
      "..#########.........###.......###.",
      "..#########.........###.......###.",
      "..................................",
      "..................................",
  };
  for (int seed : {2, 3, 4}) {
    write_scenario(rows, {{"CI", 9, 4, 0, true}, {"CI", 3, 2, 0}, {"CI", 21, 4, -1}, {"CI", 31, 4, 1, true}});
    EXPECT_GE(cities_held_after(120, seed), 3) << "seed " << seed << "\n" << m_out;
  }
}

// The enemy's capital stands on shallows at the tip of a spit of land that
// only one square touches. Tanks there cannot enter its square, so they can
// never fight it; sent against it, they would hold that square for good and
// keep out the infantry that can take the city.
TEST_F(OverseasMissions, TanksThatCannotEnterTheEnemyCitysSquareAreNotSentAgainstIt) {
  const std::vector<std::string> rows = {
      "................",
      ".#######........",
      ".########,......",
      ".#######........",
      "................",
  };
  for (int seed : {2, 3, 4}) {
    write_scenario(rows, {{"CI", 1, 1, 0, true},
                          {"CI", 1, 3, 0},
                          {"AR", 8, 2, 0},
                          {"AR", 7, 1, 0},
                          {"AR", 7, 3, 0},
                          {"CI", 9, 2, 1, true}});
    cities_held_after(150, seed);
    EXPECT_NE(m_out.find("winner 0"), std::string::npos) << "seed " << seed << "\n" << m_out;
  }
}

// The capital port at (6, 2) with a transport inside and two tanks beside it,
// then the given pieces.
std::vector<Piece> tanks_at_the_port(const std::vector<Piece>& rest) {
  std::vector<Piece> pieces = {{"CI", 6, 2, 0, true}, {"AR", 5, 2, 0}, {"AR", 4, 2, 0}, {"TR", 6, 2, 0, false, 0}};
  pieces.insert(pieces.end(), rest.begin(), rest.end());
  return pieces;
}

// Tanks stand idle at the port when the mission over the sea begins, and the
// neutral city to take stands alone on a rock. Tanks only lay siege to a city,
// and cannot fight from the ship; infantry must be built and carried instead.
TEST_F(OverseasMissions, OnlyUnitsThatCaptureAreCarriedToANeutralCity) {
  const std::vector<std::string> rows = {
      "............................",
      "..#####...............###...",
      "..#####...............###...",
      "..#####...............###...",
      "............................",
  };
  write_scenario(rows, tanks_at_the_port({{"CI", 13, 2, -1}, {"CI", 23, 2, 1, true}}));
  EXPECT_GE(cities_held_after(70, 2), 2) << m_out;
}

// Tanks carried to the enemy's capital: the ship stops beside it, and tanks
// cannot fight from a ship at sea, so they go ashore on the landing square
// first and lay siege from there.
TEST_F(OverseasMissions, TanksGoAshoreBeforeTheyAttackTheCityBesideTheirShip) {
  const std::vector<std::string> rows = {
      "......................",
      "..#####...............",
      "..#####.......##......",
      "..#####...............",
      "......................",
  };
  write_scenario(rows, tanks_at_the_port({{"CI", 15, 2, 1, true}}));
  cities_held_after(60, 2);
  EXPECT_NE(m_out.find("winner 0"), std::string::npos) << m_out;
}

// An island whose one city is all the player holds, its land full, with the
// next land beyond the reach of its fighters: a ship must find it and a
// transport take it.
TEST_F(OverseasMissions, AnIslandPlayerFindsAndTakesTheLandBeyondTheReachOfItsAircraft) {
  const std::vector<std::string> rows = {
      "........................................",
      "..###...................####.......###..",
      "..###...................####.......###..",
      "..###...................####.......###..",
      "........................................",
  };
  write_scenario(rows, {{"CI", 4, 2, 0, true}, {"CI", 25, 2, -1}, {"CI", 37, 2, 1, true}});
  EXPECT_GE(cities_held_after(120, 6), 2) << m_out;
}

// An island of two Spaceports, which build aircraft but no ships, and the next
// land beyond the reach of an air transport that is to fly back: the transports
// must fly one way, their flight ending in the city they take.
TEST_F(OverseasMissions, AnIslandWhoseCitiesBuildNoShipsFliesOverTheSeaToTheCityItTakes) {
  const std::vector<std::string> rows = {
      "..............................",
      "..###.........####.......###..",
      "..###.........####.......###..",
      "..###.........####.......###..",
      "..............................",
  };
  for (int seed : {1, 2, 3, 4}) {
    write_scenario(rows, {{"SP", 4, 2, 0, true}, {"SP", 2, 2, 0}, {"SP", 14, 2, -1}, {"CI", 27, 2, 1, true}});
    EXPECT_GE(cities_held_after(100, seed), 3) << "seed " << seed << "\n" << m_out;
  }
}

// A one-square island in a lake that no city of ours touches: no ship can be
// built or loaded for the lake, so the city is reached by air transport,
// loaded in the Spaceport itself, there and back within its reach.
TEST_F(OverseasMissions, AnIslandInALakeNoCityTouchesIsReachedByAirTransport) {
  const std::vector<std::string> rows = {
      "......................",
      ".#########.......###..",
      ".###...###.......###..",
      ".###.#.###.......###..",
      ".###...###.......###..",
      ".#########.......###..",
      "......................",
  };
  for (int seed : {1, 2}) {
    write_scenario(rows, {{"SP", 1, 3, 0, true}, {"CI", 5, 3, -1}, {"CI", 18, 3, 1, true}});
    EXPECT_GE(cities_held_after(80, seed), 2) << "seed " << seed << "\n" << m_out;
  }
}

}  // namespace
