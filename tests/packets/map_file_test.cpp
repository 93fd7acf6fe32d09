// Map files: the byte examples, a full body written and read back, the summary
// reader, the open and save wrappers, and truncated or hostile files.
#include <gtest/gtest.h>

#include <cstdio>

#include "packets/map_file.h"
#include "settings/unit_type.h"
#include "tests/packets/samples.h"
#include "tests/support/temp_install.h"

using samples::hex;

namespace {

// Terrain numbers 0..3 are water ('W'), 4..7 grass ('G').
struct TwoTerrains {
  // Each category takes a run of terrain numbers, given as first number and count: 0, 4 covers 0
  // to 3 and 4, 4 covers 4 to 7. A number from 8 up belongs to neither. The name "abc" goes into
  // icon_name because that is the name a map body carries as its terrain database.
  TwoTerrains() {
    UnitType::set_string(db.icon_name, "abc");
    db.add_category(new TerrainCategory('W', TCT_WATER, 0, 4, "Water", nullptr, {}, "w.bmp", 0, 0, 255));
    db.add_category(new TerrainCategory('G', TCT_LAND, 4, 4, "Grass", nullptr, {}, "g.bmp", 0, 255, 0));
  }
  TerrDB db;
};

// A stream holding the bytes, at its start.
std::FILE* stream_of(const std::vector<uint8_t>& bytes) {
  // The stream is a temporary file that disappears on fclose, so the caller closes it and has
  // nothing to delete.
  std::FILE* f = std::tmpfile();
  if (!f) return nullptr;
  // An empty vector may have a null data pointer, and the truncation test does pass a cut of 0
  // bytes.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Returns the whole stream whatever its position, and leaves it open for the caller to close.
std::vector<uint8_t> contents(std::FILE* f) {
  // C requires a repositioning call between writing and reading the same stream, so this does more
  // than go back to the start.
  std::rewind(f);
  std::vector<uint8_t> out;
  // An int, not a byte: 0xFF occurs in unit records and must stay distinct from EOF.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  return out;
}

// Writing succeeds and gives these bytes.
std::vector<uint8_t> written(const TerrDB& db, const MapBody& body) {
  std::FILE* f = std::tmpfile();
  EXPECT_TRUE(f);
  if (!f) return {};
  EXPECT_TRUE(write_map_body(f, db, body));
  std::vector<uint8_t> out = contents(f);
  std::fclose(f);
  return out;
}

// The grid is indexed by column, then row: two columns of three cells, all terrain number 0. There
// is no unit database name, so the written body ends after its seven list counts.
MapBody small_map() {
  MapBody body;
  body.width = 2;
  body.height = 3;
  body.grid.assign(2, std::vector<uint16_t>(3, 0));
  return body;
}

// Fills every list, so a round trip would show one that is lost or swapped. It includes an empty
// label beside a real one and a unit with a null name. The third unit stands on the square of the
// second and holds that unit's id, 2, as its fifth value, where the others have -1.
MapBody full_map() {
  MapBody body = small_map();
  body.unit_db_name = "Testbed";
  body.wrap_x = true;
  body.grid[0][1] = 5;
  body.grid[1][2] = 3;
  body.resources = {{MapLoc(1, 2).key(), 30}, {MapLoc(0, 0).key(), 7}};
  body.roads = {{0, 1}, {1, 1}};
  body.mines = {{1, 0}};
  body.ctf_spawns = {{0, 0}, {1, 2}};
  body.koth_squares = {{0, 0}, {0, 1}, {0, 2}, {1, 1}};
  body.wasteland = {{1, 2}};
  body.labels = {{MapLoc(1, 1).key(), "Bay"}, {MapLoc(0, 2).key(), ""}};
  MapCity capital{1, MapLoc(0, 1), 3, 0, -1, BasicId("CI"), true, true, 90, BasicId("IN"), "Rome"};
  MapCity neutral{2, MapLoc(1, 1), 3, -1, -1, BasicId("CI"), false, false, 100, BasicId(), nullptr};
  MapCity carried{3, MapLoc(1, 1), 2, 1, 2, BasicId("FI"), false, false, 100, BasicId(), "Ace"};
  body.units = {capital, neutral, carried};
  return body;
}

// The cells are written column by column: grid[0][1] comes second, where row order would put it
// third. The size adds up as 8 bytes of terrain name, 4 for the absent unit name, 8 of dimensions,
// 2 wrap flags, 12 of cells and 28 of counts, 62 in all.
TEST(MapFile, SmallMapBytes) {
  TwoTerrains t;
  MapBody body = small_map();
  body.grid[0][1] = 4;  // grass
  std::vector<uint8_t> bytes = written(t.db, body);
  EXPECT_EQ(bytes, hex("00000004 61626300 00000000 00000002 00000003 00 00"
                       "0057 0047 0057 0057 0057 0057"
                       "00000000 00000000 00000000 00000000 00000000 00000000 00000000"));
  EXPECT_EQ(bytes.size(), 62u);
}

TEST(MapFile, ListAndUnitBytes) {
  TwoTerrains t;
  MapBody body = small_map();
  body.resources[MapLoc(1, 2).key()] = 30;
  std::vector<uint8_t> bytes = written(t.db, body);
  // The first list starts at 34, after 22 bytes of header and 12 of cells. A resource is written
  // with its amount first, 0x1E for 30, then its column and row.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 34, bytes.begin() + 46), hex("00000001 0000001E 0001 0002"));

  body = small_map();
  // Naming a unit database adds a unit count behind the label count, even when there are no units.
  body.unit_db_name = "U";
  bytes = written(t.db, body);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), hex("00000000"));

  body.units.push_back({9, MapLoc(1, 2), 3, -1, -1, BasicId("CI"), true, false, 100, BasicId(), "A"});
  bytes = written(t.db, body);
  // Count and record take 44 bytes. The record does not follow the order of the initializer: the
  // unit's own type, CI as 4349, comes near the end, behind the default BasicId, which is written
  // as FFFF.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 44, bytes.end()),
            hex("00000001 00000009 0001 0002 00000003 FFFFFFFF FFFFFFFF 01 00 00000064 0000FFFF 00004349 00000002 4100"));
}

TEST(MapFile, BodyRoundTrips) {
  TwoTerrains t;
  MapBody body = full_map();
  std::FILE* f = stream_of(written(t.db, body));
  ASSERT_TRUE(f);
  MapBody back;
  ASSERT_TRUE(read_map_body(f, back));
  std::fclose(f);

  // The reader gives category ids where the writer took terrain numbers.
  MapBody expected = full_map();
  // read_map_body gets no terrain database, so it cannot turn ids back into numbers. The 5 in the
  // grid comes back as 'G' and the 3 as 'W'.
  for (auto& column : expected.grid)
    for (uint16_t& cell : column) cell = cell >= 4 ? 'G' : 'W';
  EXPECT_TRUE(back == expected);
}

TEST(MapFile, SummaryReadsWithoutTheBody) {
  TwoTerrains t;
  std::FILE* f = stream_of(written(t.db, full_map()));
  ASSERT_TRUE(f);
  MapSummary s;
  ASSERT_TRUE(read_map_summary(s, f));
  std::fclose(f);
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.height, 3);
  EXPECT_TRUE(s.wrap_x);
  EXPECT_FALSE(s.wrap_y);
  EXPECT_EQ(s.ctf_spawn_count, 2);
  EXPECT_EQ(s.koth_square_count, 4);
  EXPECT_EQ(s.capital_count, 1);
  EXPECT_STREQ(s.terrain_db_name.get(), "abc");
  EXPECT_STREQ(s.unit_db_name.get(), "Testbed");

  MapBody no_units = full_map();
  // The body still has its three units, but without a unit database name the summary must count no
  // capital. The 5 set beforehand shows that the reader overwrites an old count.
  no_units.unit_db_name = nullptr;
  f = stream_of(written(t.db, no_units));
  MapSummary s2;
  s2.capital_count = 5;
  ASSERT_TRUE(read_map_summary(s2, f));
  std::fclose(f);
  EXPECT_EQ(s2.capital_count, 0);
  EXPECT_TRUE(s2.unit_db_name.is_null());
}

TEST(MapFile, SaveAndSummaryWrappers) {
  TwoTerrains t;
  testsupport::TempDir dir;
  // These wrappers return 0 for success and 1 for failure, unlike the bool results of the stream
  // functions.
  EXPECT_EQ(save_map_file(dir.path().c_str(), "island.qmp", t.db, full_map()), 0);
  MapSummary s;
  EXPECT_EQ(read_map_summary_at(s, dir.path().c_str(), "island.qmp"), 0);
  EXPECT_EQ(s.capital_count, 1);
  MapSummary missing;
  EXPECT_EQ(read_map_summary_at(missing, dir.path().c_str(), "none.qmp"), 1);
  EXPECT_EQ(read_map_summary_file(missing, nullptr), 1);
  EXPECT_EQ(save_map_file((dir.path() + "/no/such/folder").c_str(), "x.qmp", t.db, full_map()), 1);

  // A square of another terrain database: nothing valid can be written.
  MapBody foreign = full_map();
  foreign.grid[1][1] = 200;
  EXPECT_EQ(save_map_file(dir.path().c_str(), "bad.qmp", t.db, foreign), 1);
  MapBody ragged = full_map();
  // Column 1 now has two cells while height still says three.
  ragged.grid[1].pop_back();
  EXPECT_EQ(save_map_file(dir.path().c_str(), "bad.qmp", t.db, ragged), 1);
}

TEST(MapFile, TruncatedFilesAreRefused) {
  TwoTerrains t;
  std::vector<uint8_t> bytes = written(t.db, full_map());
  // Every proper prefix is tried, from no bytes to all but the last one. The summary reader must
  // refuse them too, so it has to follow the body to its end, even for a missing NUL of the last
  // unit's name.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    std::FILE* f = stream_of(cut);
    ASSERT_TRUE(f);
    MapBody body;
    EXPECT_FALSE(read_map_body(f, body)) << n;
    // The first reader has moved the position, and the second needs the file from its start.
    std::rewind(f);
    MapSummary s;
    EXPECT_FALSE(read_map_summary(s, f)) << n;
    std::fclose(f);
  }
}

TEST(MapFile, HostileSizesAndCountsAreRefused) {
  const char* head = "00000001 4100 00000000 ";  // terrain name "A", no unit database
  // Each rest follows the two names with width, height, wrap flags, cells and lists. 3E9 is a
  // width of 1001. A grid of 1000 by 1000 needs 2,000,000 bytes of cells where two are present.
  // 0x10000000 labels of at least eight bytes each, two coordinates and a text length, would come
  // to 2^31 bytes, so a size worked out in 32 bits could overflow.
  struct Case {
    const char* name;
    std::string rest;
  } cases[] = {
      {"wider than a map", "000003E9 00000001 00 00"},
      {"negative height", "00000001 FFFFFFFF 00 00"},
      {"grid beyond the file", "000003E8 000003E8 00 00 0057"},
      {"resource count beyond the file", "00000001 00000001 00 00 0057 7FFFFFFF 00000001"},
      {"road count beyond the file", "00000001 00000001 00 00 0057 00000000 40000000 0001"},
      {"label count beyond the file", "00000001 00000001 00 00 0057 00000000 00000000 00000000 00000000 00000000 "
                                      "00000000 10000000 00000000"},
      {"label text longer than the file", "00000001 00000001 00 00 0057 00000000 00000000 00000000 00000000 "
                                          "00000000 00000000 00000001 0000 0000 00100000 41"},
  };
  for (const Case& c : cases) {
    std::FILE* f = stream_of(hex(std::string(head) + c.rest));
    ASSERT_TRUE(f);
    MapBody body;
    EXPECT_FALSE(read_map_body(f, body)) << c.name;
    std::rewind(f);
    MapSummary s;
    EXPECT_FALSE(read_map_summary(s, f)) << c.name;
    std::fclose(f);
  }
  // A unit count beyond the file.
  std::FILE* f = stream_of(hex("00000001 4100 00000002 5500 00000001 00000001 00 00 0057 "
                               "00000000 00000000 00000000 00000000 00000000 00000000 00000000 7FFFFFFF"));
  // Here the unit database is named "U", since the unit count is read only when there is a name.
  // Seven empty lists precede the count.
  MapBody body;
  EXPECT_FALSE(read_map_body(f, body));
  std::fclose(f);
}

TEST(MapFile, DatabaseNamesThatAreNotPlainAreRefused) {
  // A 1 x 1 map with no units; only the two database names change.
  const std::string rest = "00000001 00000001 00 00 0057 00000000 00000000 00000000 00000000 00000000 "
                           "00000000 00000000";
  struct Case {
    const char* name;
    // Both names, each behind its length with the NUL counted: 00000004 415C4200 is "A\B".
    std::string names;
  } cases[] = {
      {"terrain name ..", "00000003 2E2E00 00000000 "},
      {"terrain name with \\", "00000004 415C4200 00000000 "},
      {"unit name with /", "00000002 4100 00000004 412F4200 "},
      {"unit name with :", "00000002 4100 00000004 413A4200 "},
  };
  for (const Case& c : cases) {
    std::FILE* f = stream_of(hex(c.names + rest + " 00000000"));  // complete but for the name
    ASSERT_TRUE(f);
    MapBody body;
    EXPECT_FALSE(read_map_body(f, body)) << c.name;
    std::rewind(f);
    MapSummary s;
    EXPECT_FALSE(read_map_summary(s, f)) << c.name;
    std::fclose(f);
  }
  // The counterpart to the cases above: with the plain names "A" and "UD", the same remainder is
  // accepted.
  std::FILE* f = stream_of(hex("00000002 4100 00000003 554400 " + rest + " 00000000"));  // no units
  ASSERT_TRUE(f);
  MapBody body;
  EXPECT_TRUE(read_map_body(f, body));
  std::fclose(f);
}

}  // namespace
