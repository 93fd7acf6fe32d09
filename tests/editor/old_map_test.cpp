// Maps and scenarios of the older format: the chunk reader and its checks, the
// clean-ups, the conversion into terrain letters, units and sides, and whole
// imports that become documents, save as maps and scenarios and start games.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/old_map_import.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "tests/editor/editor_test_util.h"
#include "tests/editor/engine_start_util.h"
#include "tests/editor/old_map_encoder.h"
#include "tests/support/temp_install.h"

using namespace editortest;
using namespace oldfmt;
namespace fs = std::filesystem;

namespace {

// These are raw icon codes as a file stores them, not icon types. Several codes share a type, and
// IconTypesFollowTheTable checks these five among others.
constexpr uint8_t kCity = 162;    // icon type 0
constexpr uint8_t kWater = 2;     // icon type 1
constexpr uint8_t kPlain = 0;     // icon type 2
constexpr uint8_t kForest = 34;   // icon type 3
constexpr uint8_t kFrame = 164;   // icon type 7

int read_bytes(const Bytes& bytes, bool scenario, OldMapFile& out) {
  return read_old_bytes(bytes.data(), bytes.size(), scenario, out);
}

// A 6 x 4 map of plains with a water column at x = 0 and a city icon at (3, 2).
Map small_map() {
  // filled_map takes columns first and rows second, the reverse of their order in the stored map
  // header.
  Map m = filled_map(6, 4, kPlain);
  for (int y = 0; y < 4; ++y) m.at(0, y) = kWater;
  m.at(3, 2) = kCity;
  return m;
}

// A copy of the shipped terrain database whose categories with these letters
// get other, unused letters.
std::string terrain_without(const std::string& root, const std::string& letters) {
  // The copy lands in root/Veldmark, so root can serve as a terrain root for an import, while the
  // returned folder leads straight to TerrDB.ini.
  const fs::path folder = fs::path(root) / "Veldmark";
  // A recursive fs::copy makes the target folder but not its missing parents, so root has to exist
  // first.
  fs::create_directories(root);
  fs::copy(terr_root() + "/Veldmark", folder, fs::copy_options::recursive);
  // Binary mode on reading and writing keeps the carriage returns, which the search patterns below
  // contain.
  std::ifstream in(folder / "TerrDB.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  // There is one spare letter for each position in letters, so at most three letters can be
  // replaced in one call.
  const char spare[] = {'z', 'y', 'x'};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // The file holds a letter as its decimal character code under a heading: 'f' is looked up as
    // 102 and becomes 122, the code of 'z'. The line end after the number keeps a longer number
    // with the same first digits from matching.
    const std::string from = "# Category Id #\r\n" + std::to_string(static_cast<int>(letters[i])) + "\r\n";
    const std::string to = "# Category Id #\r\n" + std::to_string(static_cast<int>(spare[i])) + "\r\n";
    const auto at = s.find(from);
    // A letter that is not found fails the test here but skips the replacement, since replacing at
    // npos would throw.
    EXPECT_NE(at, std::string::npos) << letters[i];
    if (at != std::string::npos) s.replace(at, from.size(), to);
  }
  // The stream is a temporary that closes at the end of this statement, so the new text is on disk
  // before the caller loads the database.
  std::ofstream(folder / "TerrDB.ini", std::ios::binary) << s;
  return folder.string();
}

}  // namespace

// ---- the chunk reader

TEST(OldMapReader, TheCheckWordFeedsBitsWithoutTrailingZeros) {
  const char* text = "123456789";
  // strlen leaves out the terminating zero, so the word covers the nine digits alone; an extra
  // zero byte would count as data.
  const uint16_t word = old_check_word(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
  EXPECT_EQ(word, 0xBEEF);
  EXPECT_NE(word, 0x31C3);  // the common CRC-16 appends sixteen zero bits
  // No bytes give the word 0. An empty body packed by the encoder therefore becomes just two zero
  // bytes.
  EXPECT_EQ(old_check_word(nullptr, 0), 0);
}

// A 2 x 1 map written by hand from the tables: one packed "MAPD" and one plain "CITY".
TEST(OldMapReader, AHandWrittenFileReadsAsTheTablesSay) {
  // The bytes are put together here without the encoder. A round trip alone would miss a mistake
  // that the encoder and the reader share, so this file ties both to the same fixed bytes.
  const uint8_t x = OLD_CHUNK_XOR;
  // MAPD body: rows 1, columns 2, count 2, 0, 0, wrap 1, 0, 1, no continents; icons 2, 34.
  // Runs: literal 1 (control 0), two 2s (control 129), five 0s (control 132), literal of 6.
  const Bytes runs = {0, 1, 129, 2, 132, 0, 5, 1, 0, 1, 0, 2, 34};
  Bytes mapd_stored;
  // Control and data bytes are masked alike, but the check word is taken from the unmasked runs
  // and appended without the mask.
  for (uint8_t b : runs) mapd_stored.push_back(b ^ x);
  const uint16_t check = old_check_word(runs.data(), runs.size());
  mapd_stored.push_back(static_cast<uint8_t>(check & 0xFF));
  mapd_stored.push_back(static_cast<uint8_t>(check >> 8));
  // CITY body: one city at (1, 0), efficiency 80, production 4, named "Ost".
  const Bytes city = {1, 0,                                                  // count
                      1, 0, 0, 0, 0, 0, 0, 80, 0, 4, 6, 0, 0, 0, 0, 0,        // record
                      3, 'O', 's', 't'};                                     // name
  const Bytes bytes = [&] {
    Bytes b = {'Q', 'M', 'A', 'P', 1, 0, 0, 0, 0, 0, 0, 0,  // header
               0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0,          // directory header: 24 bytes
               2, 0};                                        // two entries
    // The two headers, the entry count and two 12-byte entries put the first chunk at 12 + 12 + 2
    // + 24 = 50. Its 12-byte header and 15 stored bytes (13 of runs, 2 of check word) put the
    // second at 77. Both offsets are below 256, so one byte of each four-byte field is enough.
    const uint32_t mapd_at = 12 + 12 + 2 + 24;
    const uint32_t city_at = mapd_at + 12 + static_cast<uint32_t>(mapd_stored.size());
    const Bytes entries = {'M', 'A', 'P', 'D', 0, 0, 0, 0, static_cast<uint8_t>(mapd_at), 0, 0, 0,
                           'C', 'I', 'T', 'Y', 0, 0, 0, 0, static_cast<uint8_t>(city_at), 0, 0, 0};
    b.insert(b.end(), entries.begin(), entries.end());
    // The sixth header byte is the coding: 2 here for packed runs, 0 in the CITY header below for
    // a plain body.
    const Bytes mapd_header = {'M', 'A', 'P', 'D', 0, 2, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), mapd_header.begin(), mapd_header.end());
    b.insert(b.end(), mapd_stored.begin(), mapd_stored.end());
    const Bytes city_header = {'C', 'I', 'T', 'Y', 0, 0, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), city_header.begin(), city_header.end());
    b.insert(b.end(), city.begin(), city.end());
    return b;
  }();

  OldMapFile file;
  ASSERT_EQ(read_bytes(bytes, false, file), 0);
  EXPECT_EQ(file.header.rows, 1);
  EXPECT_EQ(file.header.columns, 2);
  EXPECT_TRUE(file.header.h_wrap);
  EXPECT_EQ(file.icons, (Bytes{2, 34}));
  // The city stands on icon 34, a forest, and is still kept: stray cities are removed from
  // scenarios, not from maps.
  ASSERT_EQ(file.cities.size(), 1u);
  EXPECT_EQ(file.cities[0].x, 1);
  EXPECT_EQ(file.cities[0].efficiency, 80);
  EXPECT_EQ(file.cities[0].production, 4);  // (0, 0) is water: the city is on the coast
  EXPECT_EQ(file.cities[0].owner, OLD_NO_OWNER);
  EXPECT_EQ(file.cities[0].name, "Ost");

  // The encoder writes the same chunks the same way.
  Map m = filled_map(2, 1, 2);
  m.at(1, 0) = 34;
  m.h_wrap = true;
  // First the packed body alone, then the whole file, so a failure shows whether the run coding or
  // the file layout differs.
  EXPECT_EQ(pack(mapd_body(m)), mapd_stored);
  EXPECT_EQ(file_bytes("QMAP", 1, {{"MAPD", mapd_body(m), true, {}}, {"CITY", city_body({{1, 0, 80, 4, 6, "Ost"}}),
                                                                       false, {}}}),
            bytes);
}

// Everything the encoder writes, plain or packed, comes back as it went in.
TEST(OldMapReader, PlainAndPackedScenariosReadBackWhole) {
  // A continent map makes the MAPD body longer by one byte per square, so this also covers the
  // part after the icons.
  Map m = small_map();
  m.continents = true;
  // The second city needs a city icon under it, or the reader would drop it from the scenario.
  m.at(5, 3) = kCity;
  const std::vector<City> cities = {{3, 2, 90, 1, 2, "Harbour"}, {5, 3, 70, 14, 6, std::string(120, 'n')}};
  std::vector<Unit> units(130);
  // 130 units are two more than one block holds. The remainders keep them on the 6 x 4 map, and
  // owners run from 0 to 5, so none has the no-owner value and each third unit, from unit 0 on,
  // has its name written.
  for (int i = 0; i < 130; ++i) units[static_cast<std::size_t>(i)] = {i % 6, i % 4, -1, 1, i % 6, i % 3 == 0, "U"};
  // A carrier with index 0 must read back as a real carrier and not be taken for none, which is
  // -1.
  units[1].carrier = 0;
  const std::vector<std::string> texts = {"One", std::string(60, 't'), "", "", "", "Six"};
  for (bool packed : {false, true}) {
    OldMapFile file;
    ASSERT_EQ(read_bytes(scenario_file(m, cities, units, texts, packed), true, file), 0) << packed;
    EXPECT_EQ(file.icons, m.icons);
    ASSERT_EQ(file.cities.size(), 2u);
    EXPECT_EQ(file.cities[0].name, "Harbour");
    EXPECT_EQ(file.cities[0].owner, 2);
    EXPECT_EQ(file.cities[1].name, std::string(99, 'n'));  // names are cut to 99
    EXPECT_EQ(file.side_texts[1], std::string(51, 't'));
    EXPECT_EQ(file.side_texts[5], "Six");
    ASSERT_EQ(file.units.size(), 130u);  // two blocks
    EXPECT_EQ(file.units[1].carrier, 0);
    // Record 129 is the second one of the second block. Its x of 3 shows that the reader carries
    // on across the block boundary.
    EXPECT_EQ(file.units[129].x, 129 % 6);
    EXPECT_TRUE(file.units[3].named);
    EXPECT_EQ(file.units[3].name, "U");
    EXPECT_FALSE(file.units[4].named);
  }
}

// Headers, limits and the packed coding: what opens and what is refused.
TEST(OldMapReader, HeadersLimitsAndRunsAreCheckedAndExplained) {
  const Map m = small_map();
  const std::vector<City> one_city = {{3, 2, 90, 14, 1, "A"}};
  const std::vector<Unit> two = {{1, 1, -1, 1, 1, false, ""}, {3, 2, -1, 1, 1, false, ""}};
  // blocks and records go into SCND as given, while a UNIT chunk with at least one block is there
  // regardless. A refused count therefore fails for the count itself and not for absent unit data;
  // with 256 blocks the file really holds 32768 records.
  auto scenario_with = [&](const std::vector<Unit>& units, int blocks, int records) {
    return file_bytes("QSCN", 1, {{"SDEF", sdef_body({}), true, {}}, {"MAPD", mapd_body(m), true, {}},
                                  {"CITY", city_body(one_city), true, {}},
                                  {"SCND", scnd_body(blocks, records), true, {}},
                                  {"UNIT", unit_body(std::max(blocks, 1), units), true, {}}});
  };
  Map miscounted = m;
  // The 6 x 4 map has 24 squares, so a stored 25 is one too many while the icons themselves are
  // complete.
  miscounted.square_count = 25;
  // With no cities the body is just the two count bytes; setting both to 255 makes the count -1 as
  // a signed 16-bit number.
  Bytes negative = city_body({});
  negative[0] = 0xFF;
  negative[1] = 0xFF;
  // The last run repeats 40 zeros where the 16 icons need only 16.
  const Bytes map_body = mapd_body(filled_map(4, 4, 0));
  // Cutting the 16 icons off leaves the 12 header bytes, and the added run then supplies the icons
  // with 24 zeros to spare. The reader has to stop at the length it needs and still accept the
  // check word, which covers the stored run.
  std::vector<oldfmt::Run> long_tail = runs_of(Bytes(map_body.begin(), map_body.end() - 16));
  long_tail.push_back({true, 0, 40, {}});
  Bytes v2 = map_file(m, one_city), v0 = v2, short_file = v2;
  // Byte 4 is the version, right after the magic. The encoder writes 1, so 2 and 0 are its nearest
  // neighbours on either side.
  v2[4] = 2;
  v0[4] = 0;
  // Twenty bytes hold the 12-byte file header but break off inside the directory header that
  // follows it.
  short_file.resize(20);

  struct Case {
    const char* what;
    Bytes bytes;
    bool scenario;
    int code;
  };
  // Several cases sit right on a limit: x = 6 on six columns, y = 4 on four rows, 129 records in
  // one block. A carrier index must be below the record count, so carrier 1 fails with one record
  // but passes with two, even if record 1 is empty. That empty record's own position (9, 9) and
  // carrier 77 are not checked. In the ring, unit 0 is carried by 2, 2 by 1 and 1 by 0, so no
  // single unit carries itself, yet the chain has no end.
  const Case cases[] = {
      {"packed map", map_file(m, one_city, true), false, 0},
      {"plain map", map_file(m, one_city, false), false, 0},
      {"newer version", v2, false, OLD_NEWER},
      {"out-dated version", v0, false, OLD_OUTDATED},
      {"scenario magic as a map", scenario_with(two, 1, 2), false, OLD_WRONG_MAGIC},
      {"short header", short_file, false, OLD_SHORT_HEADER},
      {"square count not rows x columns",
       file_bytes("QMAP", 1, {{"MAPD", mapd_body(miscounted), true, {}}, {"CITY", city_body({}), true, {}}}), false,
       OLD_BAD_DATA},
      {"negative city count",
       file_bytes("QMAP", 1, {{"MAPD", mapd_body(m), false, {}}, {"CITY", negative, false, {}}}), false, OLD_BAD_DATA},
      {"no CITY chunk", file_bytes("QMAP", 1, {{"MAPD", mapd_body(m), true, {}}}), false, OLD_BAD_DATA},
      {"wrong check word",
       file_bytes("QMAP", 1, {{"MAPD", mapd_body(m), true, pack_runs(runs_of(mapd_body(m)), 1)},
                              {"CITY", city_body({}), true, {}}}),
       false, OLD_BAD_DATA},
      {"last repeat run longer than needed",
       file_bytes("QMAP", 1, {{"MAPD", map_body, true, pack_runs(long_tail)}, {"CITY", city_body({}), true, {}}}),
       false, 0},
      {"scenario", scenario_with(two, 1, 2), true, 0},
      {"N > 128 B", scenario_with(two, 1, 129), true, OLD_BAD_DATA},
      {"N > 128 B with no blocks", scenario_with(two, 0, 1), true, OLD_BAD_DATA},
      {"256 blocks", scenario_with(two, 256, 2), true, OLD_BAD_DATA},
      {"unit off the map", scenario_with({{6, 0, -1, 1, 1, false, ""}}, 1, 1), true, OLD_BAD_DATA},
      {"city off the map",
       file_bytes("QMAP", 1, {{"MAPD", mapd_body(m), true, {}}, {"CITY", city_body({{1, 4, 9, 9, 9, ""}}), true, {}}}),
       false, OLD_BAD_DATA},
      {"carrier of itself", scenario_with({{1, 1, 0, 1, 1, false, ""}}, 1, 1), true, OLD_BAD_DATA},
      {"ring of carriers",
       scenario_with({{1, 1, 2, 1, 1, false, ""}, {1, 1, 0, 1, 1, false, ""}, {1, 1, 1, 1, 1, false, ""}}, 1, 3),
       true, OLD_BAD_DATA},
      {"carrier past the records", scenario_with({{1, 1, 1, 1, 1, false, ""}}, 1, 1), true, OLD_BAD_DATA},
      {"negative carrier", scenario_with({{1, 1, -2, 1, 1, false, ""}}, 1, 1), true, OLD_BAD_DATA},
      {"carried by an empty record", scenario_with({{1, 1, 1, 1, 1, false, ""}, {9, 9, 77, 14, 6, false, ""}}, 1, 2),
       true, 0},
  };
  for (const Case& c : cases) {
    OldMapFile file;
    EXPECT_EQ(read_bytes(c.bytes, c.scenario, file), c.code) << c.what;
    // A refused file must not leave half its contents behind: cities and icons have to be empty
    // whatever stage the reader had reached.
    if (c.code != 0) {
      EXPECT_TRUE(file.cities.empty() && file.icons.empty()) << c.what;
    }
  }

  // The flag picks the word Map or Scn in the first line; the path follows on its own line, then
  // the reason.
  EXPECT_EQ(old_error_text(OLD_NEWER, false, "a/old.map"),
            "Error loading Map file\na/old.map\nFile is from newer version of Quorvale. An update may be available.");
  EXPECT_EQ(old_error_text(OLD_OUTDATED, true, "b.scn"),
            "Error loading Scn file\nb.scn\nFile is from an unsupported/out-dated version of Quorvale.");
  // These four codes stay distinct for callers but share one text for the player.
  for (int code : {OLD_WRONG_MAGIC, OLD_BAD_DATA, OLD_SHORT_HEADER, OLD_CHUNK_MEMORY})
    EXPECT_STREQ(old_error_reason(code), "File data is bad.") << code;
  OldMapFile none;
  EXPECT_EQ(read_old_file("/nonexistent/old.map", false, none), OLD_NO_FILE);
  EXPECT_STREQ(old_error_reason(OLD_NO_FILE), "Unable to find file.");
  EXPECT_STREQ(old_error_reason(OLD_NO_MEMORY), "Game is short on memory.");
}

TEST(OldMapReader, IconTypesFollowTheTable) {
  // The pairs are icon code and expected type. Many stand at the two ends of a stretch, such as 2
  // and 33 for type 1 or 34 and 65 for type 3, so a bound that is off by one shows up.
  const std::pair<int, int> cases[] = {{0, 2},    {1, 2},    {2, 1},    {33, 1},   {34, 3},   {65, 3},  {66, 6},
                                       {98, 4},   {130, 5},  {161, 5},  {162, 0},  {164, 7},  {179, 7}, {180, 0},
                                       {193, 7},  {198, 1},  {199, 0},  {206, 255}, {216, 1}, {218, 2}, {219, 0},
                                       {226, 2},  {228, 1},  {234, 254}, {235, 255}, {242, 254}, {246, 0},
                                       {250, 255}, {252, 0}, {254, 1},  {255, 0}};
  for (auto [code, type] : cases) EXPECT_EQ(old_icon_type(static_cast<uint8_t>(code)), type) << code;
}

// Cities off a city icon leave a scenario (the last moves into the gap); without
// a continent map a city away from the water loses a naval production.
TEST(OldMapReader, CleanUpsDropStrayScenarioCitiesAndLandlockedNavalProduction) {
  // Water lies in column 0 alone. The cities at (2, 2) and (3, 2) have no water next to them, nor
  // has the one at (2, 0), whose nearest water is two columns away.
  Map m = filled_map(6, 4, kPlain);
  for (int y = 0; y < 4; ++y) m.at(0, y) = kWater;
  m.at(3, 2) = m.at(5, 1) = m.at(2, 0) = kCity;
  const std::vector<City> cities = {{2, 2, 10, 5, 1, "Stray"},  // a plain square
                                    {3, 2, 20, 4, 1, "Inland"},
                                    {5, 1, 30, 3, 1, "Wraps to the water"},
                                    {2, 0, 40, 1, 1, "Inland too"}};
  // With a continent map the naval productions stay as stored; without one the water next to the
  // city decides.
  for (bool continents : {false, true}) {
    m.continents = continents;
    OldMapFile scenario, map;
    ASSERT_EQ(read_bytes(scenario_file(m, cities, {}, {}), true, scenario), 0);
    ASSERT_EQ(read_bytes(map_file(m, cities), false, map), 0);
    // The stray city is at index 0, so the last city, "Inland too", takes its place and the other
    // two keep their indexes. Swapping in the last one changes the order, which is why the checks
    // below go by index and name together.
    ASSERT_EQ(scenario.cities.size(), 3u);
    EXPECT_EQ(scenario.cities[0].name, "Inland too");
    EXPECT_EQ(scenario.cities[1].name, "Inland");
    EXPECT_EQ(scenario.cities[1].production, continents ? 4 : OLD_NO_PRODUCTION);
    // The map's wrap flag is off here, and column 0 still counts as next to column 5 for this
    // check.
    EXPECT_EQ(scenario.cities[2].production, 3);  // column 5's neighbour wraps to column 0
    EXPECT_EQ(scenario.cities[0].production, 1);  // not naval
    ASSERT_EQ(map.cities.size(), 4u);             // a map keeps them all
    // The stray city survives in a map, but its naval production is subject to the same rule as
    // the others.
    EXPECT_EQ(map.cities[0].production, continents ? 5 : OLD_NO_PRODUCTION);
  }
}

// ---- the conversion

class OldConvert : public ::testing::Test {
 protected:
  // Each test gets its own databases, so one that alters them, as the test without the city type
  // does, leaves the others untouched.
  void SetUp() override {
    terr = load_terrain();
    units = load_units();
  }
  OldConversion convert(const Bytes& bytes, bool scenario, bool v_wrap = false) {
    OldMapFile file;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one. A file that fails to read is thus still converted, from an empty
    // OldMapFile.
    EXPECT_EQ(read_bytes(bytes, scenario, file), 0);
    OldConversion out;
    convert_old_file(file, *terr, *units, v_wrap, out);
    return out;
  }
  // Looks a unit up by id, since left-out records make ids and positions in c.units differ. The
  // pointer leads into c, so c has to outlive it; an id that was left out gives null.
  const MapCity* unit(const OldConversion& c, int32_t id) {
    for (const MapCity& u : c.units)
      if (u.unit_id == id) return &u;
    return nullptr;
  }
  std::unique_ptr<TerrDB> terr;
  std::unique_ptr<UnitDB> units;
  testsupport::TempDir dir;
};

TEST_F(OldConvert, OwnersBecomeSidesInOrderAndNoPhantomSides) {
  Map m = small_map();
  // Gives the second city a city icon, so that it stays in the scenario and takes id 1.
  m.at(5, 3) = kCity;
  const std::vector<City> cities = {{3, 2, 90, 1, 4, "Four"}, {5, 3, 90, 14, 200, "Nobody"}};
  // The two cities take ids 0 and 1, so record i becomes id i + 2 and the four records here are
  // ids 2 to 5.
  const std::vector<Unit> list = {{1, 1, -1, 1, 1, true, "Guard"},  {2, 1, -1, 10, 4, true, "Tank"},
                                  {4, 1, -1, 1, 9, true, "Phantom"}, {4, 2, -1, 14, 3, true, "Empty"}};
  const OldConversion c = convert(scenario_file(m, cities, list, {"Side one", "Side two"}), true);
  // Players 1 and 4 become sides 0 and 1. Owner bytes 200 and 9 are out of range, and player 3
  // appears only in an empty record, so none of them adds a side.
  ASSERT_EQ(c.sides.size(), 2u);
  EXPECT_EQ(c.units[0].owner, 1);   // player 4's city
  EXPECT_EQ(c.units[1].owner, -1);  // an owner byte past the sides
  EXPECT_EQ(unit(c, 2)->owner, 0);  // player 1
  EXPECT_EQ(unit(c, 3)->owner, 1);  // player 4
  EXPECT_EQ(unit(c, 3)->type, BasicId("AR"));
  EXPECT_FALSE(unit(c, 4));  // owner 9 makes neither unit nor side
  EXPECT_FALSE(unit(c, 5));  // an empty record
  // All six text places are written, each with its line end, so the four unused ones leave blank
  // lines.
  EXPECT_EQ(c.description, "Side one\r\nSide two\r\n\r\n\r\n\r\n\r\n");
  // Comparing with a std::string compares the characters; two plain char pointers would be
  // compared as addresses.
  EXPECT_EQ(unit(c, 2)->name.get(), std::string("Guard"));
}

TEST_F(OldConvert, LevelsCarriersNamesAndSubmarines) {
  Map m = small_map();
  // (2, 3) touches the city square at (3, 2), which makes both cities there coastal. Without it
  // the reader would clear the submarine production that is checked at the end.
  m.at(2, 3) = kWater;
  const std::vector<City> cities = {{3, 2, 90, 5, 1, "Port"}, {3, 2, 90, 1, 1, "Twin"}};
  std::vector<Unit> list(11);
  list[0] = {1, 1, -1, 2, 1, false, ""};   // id 2: fighter alone
  list[1] = {3, 2, -1, 2, 1, false, ""};   // id 3: fighter in the city
  list[2] = {0, 0, -1, 3, 1, false, ""};   // id 4: transport
  // A carrier is given as a record index but comes out as a unit id: the infantry names record 2
  // and gets host 4, because two cities come first.
  list[3] = {0, 0, 2, 1, 1, false, ""};    // id 5: infantry aboard the transport
  list[4] = {0, 1, -1, 5, 1, false, ""};   // id 6: submarine
  list[5] = {2, 2, -1, 12, 1, false, ""};  // id 7: bomber alone
  list[6] = {0, 1, 4, 11, 1, false, ""};   // id 8: fighter carried by the submarine
  // Three empty records use up ids 9 to 11 without making units, so the next one has id 12, whose
  // ordinal ends in "th" where id 2 ends in "nd".
  for (int i = 7; i < 10; ++i) list[static_cast<std::size_t>(i)] = {4, 0, -1, 14, 6, false, ""};
  list[10] = {2, 1, -1, 1, 1, false, ""};  // id 12: unnamed infantry
  const OldConversion c = convert(scenario_file(m, cities, list, {}), true);
  EXPECT_EQ(unit(c, 2)->level, LEVEL_OVERFLIGHT);
  EXPECT_EQ(unit(c, 2)->host_id, -1);
  EXPECT_EQ(unit(c, 3)->level, LEVEL_GROUND);
  EXPECT_EQ(unit(c, 3)->host_id, 0);  // the first city on the square
  EXPECT_EQ(unit(c, 5)->host_id, 4);
  EXPECT_EQ(unit(c, 7)->level, LEVEL_OVERFLIGHT);
  // A carried aircraft is at ground level, unlike the two that fly alone, although its carrier is
  // at sea and not a city.
  EXPECT_EQ(unit(c, 8)->level, LEVEL_GROUND);
  // The old submarine sails on the surface, as the database's submarine does.
  EXPECT_EQ(unit(c, 6)->type, BasicId("SB"));
  EXPECT_EQ(unit(c, 6)->level, LEVEL_GROUND);
  EXPECT_EQ(unit(c, 12)->name.get(), std::string("12th Infantry"));
  EXPECT_EQ(unit(c, 2)->name.get(), std::string("2nd Fighter"));
  EXPECT_EQ(c.units[0].specialty, BasicId("SB"));  // a coastal city keeps building submarines
  EXPECT_EQ(c.units[0].prod_eff, 90);
  // The efficiency of 90 belongs to the cities; a unit gets 100.
  EXPECT_EQ(unit(c, 2)->prod_eff, 100);
}

// The shipped unit database has no counterpart of old types 8 and 13: the note names them.
TEST_F(OldConvert, TypesWithoutACounterpartAreCountedAndNamed) {
  Map m = small_map();
  m.at(5, 3) = kCity;
  // Water at (4, 3) touches both cities, so the reader's check for landlocked cities clears
  // neither production before the conversion counts it.
  m.at(4, 3) = kWater;
  const std::vector<City> cities = {{3, 2, 90, 13, 1, "Airfield"}, {5, 3, 90, 8, 1, "Yard"}};
  const std::vector<Unit> list = {{1, 1, -1, 8, 1, false, ""}, {1, 2, -1, 8, 1, false, ""},
                                  {2, 2, -1, 13, 2, false, ""}, {2, 1, -1, 99, 1, false, ""}};
  const OldConversion c = convert(scenario_file(m, cities, list, {}), true);
  EXPECT_TRUE(c.units[0].specialty.IsNone());
  // Records of types 8 and 13 are left out but still use up ids 2 to 4, so the infantry is id 5.
  EXPECT_EQ(c.units.size(), 3u);                     // two cities and the infantry of old type 99
  EXPECT_EQ(unit(c, 5)->type, BasicId("IN"));
  EXPECT_EQ(c.sides.size(), 2u);                     // the owner of a left-out unit stays a side
  // The units and the city productions are counted apart, and a count of one takes the singular.
  EXPECT_EQ(dropped_types_text(c, *units),
            "Unit database Veldmark has no counterpart of these old unit types; they were left out:\r\n"
            "AB: 1 unit, 1 city production\r\n"
            "AC: 2 units, 1 city production\r\n");
  OldConversion none;
  EXPECT_EQ(dropped_types_text(none, *units), "");
}

TEST_F(OldConvert, TerrainLettersFallBackAndWrapsFollowTheMap) {
  Map m = filled_map(4, 3, kForest);
  // Frame icons stand on the top row, on the bottom row and in the middle row, because the letter
  // depends on the row as well as on the wrap.
  m.at(0, 0) = kFrame;
  m.at(1, 2) = kFrame;
  m.at(2, 1) = kFrame;
  for (bool h_wrap : {false, true}) {
    m.h_wrap = h_wrap;
    const OldConversion c = convert(map_file(m, {}), false, true);
    // Vertical wrapping is asked for in both passes but granted only if the map also wraps
    // horizontally.
    EXPECT_EQ(c.v_wrap, h_wrap);
    EXPECT_EQ(c.letters[1][1], 'f');
    // letters is indexed by x and then y. On the top and bottom rows a frame becomes sea if the
    // map wraps and 'E' if not.
    EXPECT_EQ(c.letters[0][0], h_wrap ? 'S' : 'E');
    EXPECT_EQ(c.letters[1][2], h_wrap ? 'S' : 'E');
    EXPECT_EQ(c.letters[2][1], 'E');  // not an edge row
  }
  m.h_wrap = true;
  EXPECT_FALSE(convert(scenario_file(m, {}, {}, {}), true, true).v_wrap);  // scenarios never wrap vertically

  // Each entry holds the letters taken out, then the expected letters for forest and frame. Forest
  // falls back from 'f' to 'C', then 'S', then 'E', while a frame asked for without a map stays
  // 'E' throughout.
  const std::pair<const char*, std::pair<uint16_t, uint16_t>> databases[] = {
      {"f", {'C', 'E'}}, {"fC", {'S', 'E'}}, {"fCS", {'E', 'E'}}};
  for (const auto& [gone, letters] : databases) {
    TerrDB db;
    // Each case has its own folder named after the missing letters, so the altered copies do not
    // overwrite each other.
    const std::string folder = terrain_without(dir.path() + "/" + gone, gone);
    load_terr_db((folder + "/TerrDB.ini").c_str(), db);
    EXPECT_EQ(old_terrain_letter(db, kForest), letters.first) << gone;
    EXPECT_EQ(old_terrain_letter(db, kFrame), letters.second) << gone;
  }
}

TEST_F(OldConvert, WithoutCitiesInTheUnitDatabaseUnitIdsStartAtZero) {
  // The count of 1 proves that the city type was there, so the test really runs without it and not
  // with an untouched database.
  ASSERT_EQ(units->types_by_id.erase(BasicId::ToInt(BasicId("CI"))), 1u);
  const OldConversion c = convert(scenario_file(small_map(), {{3, 2, 90, 1, 1, "Gone"}},
                                                {{3, 2, -1, 1, 1, false, ""}}, {}),
                                  true);
  // The city has no type to become and is left out, and the infantry on its square gets id 0 and
  // no host.
  ASSERT_EQ(c.units.size(), 1u);
  EXPECT_EQ(c.units[0].unit_id, 0);
  EXPECT_EQ(c.units[0].host_id, -1);
}

// ---- whole imports

class OldImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The property store is shared by the whole program, so it is reset before the defaults are
    // set; otherwise values from an earlier test could leak in.
    reset_property_store();
    set_string_property(PROP_EDIT_DEFAULT_TDB_NAME, "Veldmark");
    set_string_property(PROP_EDIT_DEFAULT_UDB_NAME, "Veldmark");
    // Collects the status lines so that tests can check the last one.
    doc.m_hooks.status = [this](const std::string& s) { statuses.push_back(s); };
  }
  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(write_file(path, bytes));
    return path;
  }
  OldImportOutcome import(const std::string& path, bool scenario, const std::string& terr = terr_root(),
                          bool yes = false) {
    return import_old_file(doc, path, scenario, terr, unit_root(), [&] {
      // Counts how often the import asks, because a test has to tell an unasked question from one
      // answered with no.
      ++questions;
      return yes;
    });
  }
  // A 24 x 16 island world wrapping west-east: sea at the edges, two cities of
  // players 1 and 4, a neutral one, a transport with cargo and a fighter.
  static Map world() {
    // The sea icon fills the map first and the land is laid over it: columns 3 to 20 and rows 3 to
    // 12. Forest stands where x + y is a multiple of 7, as at (4, 3), which two tests look up.
    Map m = filled_map(24, 16, kWater);
    m.h_wrap = true;
    for (int x = 3; x < 21; ++x)
      for (int y = 3; y < 13; ++y) m.at(x, y) = (x + y) % 7 == 0 ? kForest : kPlain;
    // The city icons come after the land loop, which would otherwise overwrite them. They match
    // the positions in world_cities, without which a scenario would lose those cities.
    m.at(5, 5) = m.at(18, 10) = m.at(12, 8) = kCity;
    return m;
  }
  static std::vector<City> world_cities() {
    return {{5, 5, 80, 1, 1, "Westhold"}, {18, 10, 70, 10, 4, "Easthold"}, {12, 8, 60, 14, 6, ""}};
  }
  static std::vector<Unit> world_units() {
    // Records 1 and 2 name record 0, the transport, as carrier. It lies at x = 2, one column off
    // the coast. The last record has type 8, which the shipped unit database lacks, so the import
    // leaves it out.
    return {{2, 5, -1, 3, 1, true, "Ferry"}, {2, 5, 0, 1, 1, false, ""}, {2, 5, 0, 1, 1, false, ""},
            {5, 5, -1, 2, 1, false, ""},     {17, 10, -1, 10, 4, false, ""}, {10, 6, -1, 11, 4, false, ""},
            {18, 10, -1, 1, 4, true, "Guard"}, {9, 9, -1, 8, 4, false, ""}};
  }

  testsupport::TempDir dir;
  MapEditorDocument doc;
  std::vector<std::string> statuses;
  int questions = 0;
};

// The player's own databases as defaults are accepted as the shipped ones are.
TEST_F(OldImport, ThePlayersOwnDefaultDatabasesAreAccepted) {
  testsupport::TempInstall install(false);
  // The copies go under the player's own data, while the import further down is handed the roots
  // from install.path.
  for (const char* kind : {"Terr", "Unit"}) {
    const std::string mine = install.mine(std::string("Data/DB/") + kind + "/Mine");
    fs::create_directories(mine);
    fs::copy(db_root() + "/" + kind + "/Veldmark", mine, fs::copy_options::recursive);
    // As Save As names it: its pictures are in its own folder.
    const std::string ini = mine + (std::string(kind) == "Terr" ? "/TerrDB.ini" : "/UnitDB.ini");
    std::string text = testsupport::read_file(ini);
    const std::string icon = "# Icon Name #\r\nVeldmark\r\n";
    // ASSERT stops the test here, since replacing at npos on the next line would throw.
    ASSERT_NE(text.find(icon), std::string::npos);
    text.replace(text.find(icon), icon.size(), "# Icon Name #\r\nMine\r\n");
    testsupport::write_file(ini, text);
  }
  // Set after the fixture's SetUp, these replace the Veldmark defaults for this test.
  set_string_property(PROP_EDIT_DEFAULT_TDB_NAME, "Mine");
  set_string_property(PROP_EDIT_DEFAULT_UDB_NAME, "Mine");
  const std::string map = write("world.map", map_file(world(), world_cities()));
  // Calls the import directly because the fixture's import() passes the usual roots.
  const OldImportOutcome m = import_old_file(doc, map, false, install.path("Data/DB/Terr"), install.path("Data/DB/Unit"),
                                             [] { return false; });
  ASSERT_TRUE(m.result.ok()) << m.result.code << m.result.title << m.result.message << m.file_error;
  EXPECT_TRUE(doc.has_document());
}

TEST_F(OldImport, CraftedFilesOpenAsDocumentsSaveAndStartGames) {
  const std::string scn = write("world.scn", scenario_file(world(), world_cities(), world_units(), {"West", "East"}));
  const OldImportOutcome s = import(scn, true);
  ASSERT_TRUE(s.result.ok()) << s.result.code << s.result.title << s.result.message << s.file_error;
  // A scenario does not wrap vertically, so there is nothing to ask.
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(statuses.back(), "Scenario " + scn + " has been loaded");
  EXPECT_EQ(s.dropped,
            "Unit database Veldmark has no counterpart of these old unit types; they were left out:\r\nAC: 1 unit\r\n");
  EXPECT_TRUE(doc.has_document() && doc.is_scenario());
  EXPECT_EQ(doc.m_players.size(), 2u);
  EXPECT_EQ(doc.m_primary_colours.at(1), doc.m_players[1]->primary);
  EXPECT_EQ(letter(doc, 0, 0), 'S');
  EXPECT_EQ(letter(doc, 4, 3), 'f');
  EXPECT_EQ(letter(doc, 5, 5), 'C');
  // Three cities and eight unit records less the one left out. The two units aboard the transport
  // are counted here as well as in its cargo.
  EXPECT_EQ(doc.m_units.size(), 10u);
  const EditorUnit* ferry = doc.find_square_unit(MapLoc(2, 5), LEVEL_GROUND);
  ASSERT_TRUE(ferry);
  EXPECT_EQ(ferry->m_name, "Ferry");
  EXPECT_EQ(ferry->m_cargo.size(), 2u);
  // The city and the fighter in it share this square and level; the lookup returns the city, with
  // the fighter as its cargo.
  const EditorUnit* west = doc.find_square_unit(MapLoc(5, 5), LEVEL_GROUND);
  ASSERT_TRUE(west && west->m_type == BasicId("CI"));
  EXPECT_EQ(west->m_owner, 0);
  EXPECT_EQ(west->m_cargo.size(), 1u);  // the fighter in the city
  // The fighter away from any city flies, so it is found at the overflight level; its player 4 is
  // side 1.
  EXPECT_EQ(doc.find_square_unit(MapLoc(10, 6), LEVEL_OVERFLIGHT)->m_owner, 1);
  EXPECT_EQ(doc.square_flag(MapLoc(2, 5)) & 0x80, 0x80);
  // The scenario has to be saved before the next import, which replaces the document.
  ASSERT_TRUE(doc.save_scenario(dir.path(), "world.qsn").ok());

  const std::string map = write("world.map", map_file(world(), world_cities()));
  // The same document is used again and the question is answered with yes, which the wrapping
  // world allows.
  const OldImportOutcome mp = import(map, false, terr_root(), true);
  ASSERT_TRUE(mp.result.ok()) << mp.result.code << mp.result.title;
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(doc.m_v_wrap);
  EXPECT_FALSE(doc.is_scenario());
  EXPECT_EQ(doc.m_units.size(), 3u);
  // The file gives two of the cities to players 1 and 4, but a map has no sides, so none of its
  // cities keeps an owner.
  for (const auto& [id, unit] : doc.m_units) EXPECT_EQ(unit->m_owner, -1);
  EXPECT_EQ(statuses.back(), "Map " + map + " has been loaded");
  ASSERT_TRUE(doc.save_map(dir.path(), "world.qmp").ok());

  // Starting the engine from the two saved files shows that they are complete and not merely
  // written.
  GameConfig scenario_config, map_config;
  EXPECT_EQ(start_engine(scenario_config, true, dir.file("world.qsn")), 0);
  EXPECT_EQ(start_engine(map_config, false, dir.file("world.qmp")), 0);
}

TEST_F(OldImport, ATerrainDatabaseWithoutForestImportsForestAsPlains) {
  const std::string terr = dir.path() + "/Terr";
  terrain_without(terr, "f");
  const OldImportOutcome r = import(write("world.map", map_file(world(), world_cities())), false, terr);
  ASSERT_TRUE(r.result.ok()) << r.result.code << " " << r.result.title;
  // (4, 3) is forest in the world and falls back to plains; the sea checked next keeps its letter.
  EXPECT_EQ(letter(doc, 4, 3), 'C');
  EXPECT_EQ(letter(doc, 0, 0), 'S');
}

TEST_F(OldImport, FailuresLeaveNoDocumentAndSayWhy) {
  const std::string map = write("world.map", map_file(world(), world_cities()));
  // The folder is not there, so the import stops at the database check, before the map question is
  // asked.
  OldImportOutcome r = import(map, false, dir.path() + "/NoTerrain");
  EXPECT_EQ(r.result.code, 1);
  EXPECT_EQ(r.result.title, "While Confirming Terrain DB");
  EXPECT_EQ(questions, 0);

  // A well-formed scenario read as a map fails on its magic; the reader's message goes into
  // file_error, separate from the import's own code and title.
  r = import(write("world.scn", scenario_file(world(), {}, {}, {})), false);
  EXPECT_EQ(r.file_error, "Error loading Map file\n" + dir.file("world.scn") + "\nFile data is bad.");
  EXPECT_EQ(r.result.code, 78);
  EXPECT_EQ(r.result.title, "While Loading A Map");
  EXPECT_FALSE(doc.has_document());

  // A picture missing from the terrain database: the list, and nothing loaded.
  const std::string terr = dir.path() + "/Short";
  fs::create_directories(terr);
  fs::copy(terr_root() + "/Veldmark", terr + "/Veldmark", fs::copy_options::recursive);
  // The database still loads by its name, but one of its pictures is gone.
  fs::remove(terr + "/Veldmark/deep_sea.bmp");
  r = import(map, false, terr);
  // rfind with position 0 returns 0 only if the message starts with this text, so the list after
  // it is left open.
  EXPECT_EQ(r.result.message.rfind("The following Files are missing from the Databases. Veldmark and Veldmark\r\n\r\n ",
                                   0),
            0u)
      << r.result.message;
  EXPECT_NE(r.result.message.find("deep_sea.bmp\r\n"), std::string::npos);
  EXPECT_FALSE(doc.has_document());

  // Without 'C', 'S' and 'E' in the terrain database a frame icon has no letter.
  const std::string bare = dir.path() + "/Bare";
  // Taking out all three letters removes the whole chain of fallbacks for a frame icon, so the
  // import has to refuse the map instead of making up a letter.
  terrain_without(bare, "CSE");
  Map frame = filled_map(4, 4, kFrame);
  r = import(write("frame.map", map_file(frame, {})), false, bare);
  EXPECT_EQ(r.result.code, 25);
  EXPECT_FALSE(doc.has_document());
}

// A unit whose carrier record is empty has no host after the conversion: it
// stands on its own square rather than vanishing from the map.
TEST_F(OldImport, AUnitWhoseCarrierIsAnEmptyRecordStandsOnItsSquare) {
  // The first unit names record 1 as its carrier, which is an empty record. The reader accepts
  // that, so it is left to the conversion to drop the link.
  const std::vector<Unit> list = {{8, 6, 1, 1, 1, true, "Stranded"}, {0, 0, -1, 14, 6, false, ""},
                                  {9, 6, -1, 1, 4, false, ""}};
  const OldImportOutcome r = import(write("stranded.scn", scenario_file(world(), world_cities(), list, {})), true);
  ASSERT_TRUE(r.result.ok()) << r.result.code << r.result.title;
  const EditorUnit* u = doc.find_square_unit(MapLoc(8, 6), LEVEL_GROUND);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->m_name, "Stranded");
  EXPECT_EQ(u->m_host, -1);
}
