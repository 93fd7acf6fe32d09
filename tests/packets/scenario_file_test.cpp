// Scenario files: header bytes, a whole scenario written and read back, the
// summary, and truncated or hostile headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "packets/map_file.h"
#include "packets/pregame_packets.h"
#include "packets/scenario_file.h"
#include "platform/core/user_files.h"
#include "settings/unit_type.h"
#include "tests/packets/samples.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_install.h"

using samples::hex;

namespace {

// Runs the header writer against a temporary file and reads the result back from byte 0, so tests
// can compare exact bytes. A failed write is recorded but does not stop the helper, which then
// returns whatever reached the file.
std::vector<uint8_t> header_bytes(const ScenarioSides& sides, const OwnedString& description,
                                  const std::vector<TreatyRecord>& treaties) {
  std::FILE* f = std::tmpfile();
  EXPECT_TRUE(f);
  if (!f) return {};
  EXPECT_TRUE(write_scenario_header(f, sides, description, treaties));
  // C requires a repositioning call between writing and reading on one stream, and the read has to
  // start at the first byte.
  std::rewind(f);
  std::vector<uint8_t> out;
  // Kept as int so that the byte FF stays distinct from EOF; in a char the loop could stop early.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return out;
}

// Gives a stream positioned at the first byte, or null if no temporary file could be made. The
// caller closes it. Empty input skips fwrite, as data() of an empty vector may be null.
std::FILE* stream_of(const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::tmpfile();
  if (f && !bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  if (f) std::rewind(f);
  return f;
}

// The sides differ in which members they set: red has a secondary colour and no excluded types,
// blue has two excluded types and the default secondary. A reader that mixes up the sides, or
// drops a variable-length list, fails the comparison.
ScenarioSides two_sides() {
  ScenarioSides sides;
  auto red = std::make_unique<ScenarioSide>();
  red->primary = {255, 0, 0};
  red->secondary = {0, 0, 128};
  sides.push_back(std::move(red));
  auto blue = std::make_unique<ScenarioSide>();
  blue->primary = {0, 0, 255};
  blue->excluded_types = {BasicId("NU"), BasicId("SB")};
  sides.push_back(std::move(blue));
  return sides;
}

// A terrain database with one land category, 'G', and a map that uses it. The database has to go
// with the body when saving, because cells are stored as the category's letter and not as the
// number held in the grid.
struct TerrainAndMap {
  TerrainAndMap() {
    UnitType::set_string(db.icon_name, "Testbed");
    db.add_category(new TerrainCategory('G', TCT_LAND, 0, 2, "Grass", nullptr, {}, "g.bmp", 0, 255, 0));
    body.unit_db_name = "Testbed";
    body.width = 3;
    body.height = 1;
    body.wrap_y = true;
    // The outer vector holds the columns, so its length must equal width (3) and each inner length
    // must equal height (1).
    body.grid.assign(3, std::vector<uint16_t>(1, 1));
    body.ctf_spawns = {{0, 0}};
    body.koth_squares = {{1, 0}, {2, 0}};
    body.units.push_back({1, MapLoc(0, 0), 3, 0, -1, BasicId("CI"), true, false, 100, BasicId(), "Rome"});
  }
  TerrDB db;
  MapBody body;
};

// Pins the layout: side count and sides, treaty count and treaties, then description length and
// text. With nothing to store, three zero words remain.
TEST(ScenarioFile, HeaderBytes) {
  EXPECT_EQ(header_bytes({}, OwnedString(), {}), hex("00000000 00000000 00000000"));

  ScenarioSides one;
  // Moving the pointer out of the temporary list keeps the side alive after that list is
  // destroyed.
  one.push_back(std::move(two_sides().front()));
  std::vector<uint8_t> side = header_bytes(one, OwnedString(), {});
  // Skips the 4-byte side count and takes the 18 bytes of the side: two words, two 3-byte colours,
  // and the number of excluded types, here 0.
  EXPECT_EQ(std::vector<uint8_t>(side.begin() + 4, side.begin() + 22),
            hex("00000000 00000000 FF0000 000080 00000000"));

  std::vector<uint8_t> treaty = header_bytes({}, OwnedString("d"), {{1, 2, TREATY_TEAMS}});
  // Zero sides, one treaty of three words, then length 2, which counts the NUL after "d", and the
  // text 64 00.
  EXPECT_EQ(treaty, hex("00000000 00000001 00000005 00000001 00000002 00000002 6400"));
  std::FILE* f = stream_of(treaty);
  ScenarioSides sides;
  OwnedString description;
  std::vector<TreatyRecord> treaties;
  ASSERT_TRUE(read_scenario_header(f, sides, description, treaties));
  std::fclose(f);
  EXPECT_EQ(treaties, (std::vector<TreatyRecord>{{1, 2, TREATY_TEAMS}}));
  EXPECT_STREQ(description.get(), "d");
}

TEST(ScenarioFile, WholeScenarioRoundTrips) {
  TerrainAndMap t;
  testsupport::TempDir dir;
  ScenarioSides sides = two_sides();
  std::vector<TreatyRecord> treaties{{0, 1, TREATY_SUPPLY}, {1, 0, TREATY_TEAMS}};
  ASSERT_EQ(save_scenario_file(dir.path().c_str(), "war.qsn", t.db, t.body, sides, OwnedString("From A Saved Game"),
                               treaties),
            0);

  std::FILE* f = std::fopen(dir.file("war.qsn").c_str(), "rb");
  ASSERT_TRUE(f);
  ScenarioSides back_sides;
  OwnedString description;
  std::vector<TreatyRecord> back_treaties;
  // The header reader must stop exactly at its end, since the map body is read from the same
  // stream without a seek.
  ASSERT_TRUE(read_scenario_header(f, back_sides, description, back_treaties));
  MapBody body;
  ASSERT_TRUE(read_map_body(f, body));
  // Reaching the end here shows that the two readers together account for the whole file; leftover
  // bytes would mean the writer and readers disagree.
  EXPECT_EQ(std::fgetc(f), EOF);
  std::fclose(f);

  ASSERT_EQ(back_sides.size(), sides.size());
  // The lists hold pointers, so the sides are compared by value; comparing the vectors themselves
  // would compare addresses.
  for (std::size_t i = 0; i < sides.size(); ++i) EXPECT_EQ(*back_sides[i], *sides[i]);
  EXPECT_EQ(back_treaties, treaties);
  EXPECT_STREQ(description.get(), "From A Saved Game");
  MapBody expected = t.body;
  // Cells went in as 1 and come back as 'G', so the expected grid is changed before the
  // comparison.
  for (auto& column : expected.grid) column.assign(1, 'G');
  EXPECT_TRUE(body == expected);
}

TEST(ScenarioFile, SummaryReportsHeaderAndMapHead) {
  TerrainAndMap t;
  testsupport::TempDir dir;
  ASSERT_EQ(save_scenario_file(dir.path().c_str(), "war.qsn", t.db, t.body, two_sides(), OwnedString(),
                               {{0, 1, TREATY_SPOT}}),
            0);
  ScenarioSummary s;
  ASSERT_EQ(read_scenario_summary_at(s, dir.path().c_str(), "war.qsn"), 0);
  EXPECT_EQ(s.sides.size(), 2u);
  EXPECT_EQ(s.sides[1]->excluded_types, (std::vector<BasicId>{BasicId("NU"), BasicId("SB")}));
  // A null description is stored with length 0 and must not come back as an empty string.
  EXPECT_TRUE(s.description.is_null());
  EXPECT_EQ(s.treaties.size(), 1u);
  EXPECT_EQ(s.map.width, 3);
  EXPECT_EQ(s.map.height, 1);
  EXPECT_FALSE(s.map.wrap_x);
  EXPECT_TRUE(s.map.wrap_y);
  EXPECT_STREQ(s.map.terrain_db_name.get(), "Testbed");
  EXPECT_STREQ(s.map.unit_db_name.get(), "Testbed");
  EXPECT_EQ(s.map.ctf_spawn_count, 1);
  EXPECT_EQ(s.map.koth_square_count, 2);
  EXPECT_EQ(s.map.capital_count, 0);  // the units are not read

  // Status 1 covers a file that does not exist and, below, a target folder that does not exist.
  ScenarioSummary missing;
  EXPECT_EQ(read_scenario_summary_at(missing, dir.path().c_str(), "none.qsn"), 1);
  EXPECT_EQ(save_scenario_file((dir.path() + "/none").c_str(), "x.qsn", t.db, t.body, {}, OwnedString(), {}), 1);
}

// Cuts a valid header at each length from 0 to one byte short. The sides, excluded types, treaty
// and description all put their counts or lengths first, so a missing tail has to be noticed
// wherever it falls.
TEST(ScenarioFile, TruncatedAndHostileHeadersAreRefused) {
  std::vector<uint8_t> bytes = header_bytes(two_sides(), OwnedString("desc"), {{0, 1, TREATY_STACK}});
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::FILE* f = stream_of(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
    ASSERT_TRUE(f);
    ScenarioSides sides;
    OwnedString description;
    std::vector<TreatyRecord> treaties;
    EXPECT_FALSE(read_scenario_header(f, sides, description, treaties)) << n;
    std::fclose(f);
  }
  // Each header claims far more entries than the stream holds: 7FFFFFFF sides, then 7FFFFFFF
  // excluded types within one side, then 10000000 treaties.
  for (const char* hostile : {"7FFFFFFF 00000000", "00000001 00000000 00000000 000000 000000 7FFFFFFF",
                              "00000000 10000000 00000005"}) {
    std::FILE* f = stream_of(hex(hostile));
    ScenarioSummary s;
    EXPECT_FALSE(read_scenario_summary(s, f)) << hostile;
    std::fclose(f);
  }
}

}  // namespace

namespace {

// A map, a scenario or a transferred file whose write stops part way (the
// file-size limit, as a full disk stops it) leaves the earlier file byte for
// byte, with the file and the reason noted for the message that reports it.
TEST(ScenarioFile, AWriteCutShortKeepsTheEarlierFileWhole) {
  TerrainAndMap t;
  struct Case {
    const char* name;
    // Hides the differing results of the writers: the map and scenario savers return 0 for
    // success, the folder writer returns true.
    std::function<bool(const char* folder, const char* name)> write;
  };
  const std::vector<uint8_t> bytes(600, 'n');
  const Case cases[] = {
      {"old.map", [&](const char* f, const char* n) { return save_map_file(f, n, t.db, t.body) == 0; }},
      {"old.qsn",
       [&](const char* f, const char* n) {
         return save_scenario_file(f, n, t.db, t.body, two_sides(), OwnedString("d"), {}) == 0;
       }},
      {"Old.bmp", [&](const char* f, const char* n) { return write_folder_file(f, n, bytes.size(), bytes.data()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const std::string old_text(5000, 'o');
    testsupport::write_file(dir.file(c.name), old_text);
    // Drops a failure left by earlier work, so the one taken below belongs to this write.
    plat::clear_file_failure();
    bool written;
    {
      // The limit lasts until the end of this block. It has to be lifted before the second write,
      // which is expected to succeed. At 40 bytes it is far below the 600-byte transfer.
      testsupport::FileSizeLimit cut(40);
      ASSERT_TRUE(cut.ok());
      written = c.write(dir.path().c_str(), c.name);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::read_file(dir.file(c.name)), old_text);
    EXPECT_EQ(plat::take_file_failure(), dir.file(c.name) + ": File too large");
    // Without the limit the same write replaces the file.
    EXPECT_TRUE(c.write(dir.path().c_str(), c.name));
    EXPECT_NE(testsupport::read_file(dir.file(c.name)), old_text);
  }
}

}  // namespace
