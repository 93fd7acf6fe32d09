/*
 * Terrain categories are added, removed and copied in memory, then sent through the text file and
 * back. Results are judged by which category owns which terrain number and by comparing fields.
 * The in-memory tests use hand-made categories whose runs overlap, repeat an id or leave the
 * number range. The file tests write bytes into a temporary folder, load them, and check the
 * returned status together with what the database then holds. One sample database serves the round
 * trip, the truncation and the missing-file tests, so a change to it shifts what all three expect.
 */
#include "settings/terrain_db.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/terrain_db_file.h"
#include "tests/support/temp_install.h"

namespace {

using testsupport::TempDir;
using testsupport::read_file;
using testsupport::write_file;

// Callers hand the new object straight to add_category and do not delete it themselves. What
// matters to them is the id and the run from base to base + count - 1; the other values are
// fillers.
TerrainCategory* make_category(uint16_t id, int32_t base, int32_t count) {
  return new TerrainCategory(id, TCT_LAND, base, count, "name", "desc", {}, "img.bmp", 1, 2, 3);
}

// The id of the category owning each terrain number, CAT_BLANK-free: 0 = none.
std::vector<uint16_t> owners(const TerrDB& db, int up_to) {
  std::vector<uint16_t> ids;
  // The upper bound is included, so owners(db, 6) gives seven entries, for numbers 0 to 6. An
  // owner with id 0 would look the same as no owner, so the helper suits databases whose mapped
  // ids are not 0.
  for (int n = 0; n <= up_to; ++n) {
    const TerrainCategory* c = db.category_of_terrain(static_cast<uint16_t>(n));
    ids.push_back(c ? c->id : 0);
  }
  return ids;
}

bool same_text(const char* a, const char* b) {
  // Two nulls are equal, but a null and an empty text are not. This check has to come first
  // because strcmp must not be given a null pointer.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// EXPECT rather than ASSERT lets one call report every field that differs. Texts are compared by
// content, so categories with separate buffers still count as the same; the deep-copy tests
// compare the pointers on their own.
void expect_same_category(const TerrainCategory& a, const TerrainCategory& b) {
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.category_type, b.category_type);
  EXPECT_EQ(a.icon_base, b.icon_base);
  EXPECT_EQ(a.icon_count, b.icon_count);
  EXPECT_TRUE(same_text(a.name, b.name)) << a.name;
  EXPECT_TRUE(same_text(a.description, b.description)) << a.description;
  EXPECT_EQ(a.sisters, b.sisters);
  EXPECT_TRUE(same_text(a.image_file, b.image_file)) << a.image_file;
  EXPECT_EQ(a.red, b.red);
  EXPECT_EQ(a.green, b.green);
  EXPECT_EQ(a.blue, b.blue);
}

// ---- the database in memory ----

TEST(TerrDBTest, OverlappingRunsGoToTheLaterCategoryAndRemovalKeepsIt) {
  TerrDB db;
  db.add_category(make_category('A', 0, 4));  // 0..3
  db.add_category(make_category('B', 2, 4));  // 2..5, takes 2 and 3
  db.add_category(make_category('Z', 3, 0));  // owns nothing
  // A keeps 0 and 1 of its run, since B was added later and took the rest. Z was added last with
  // base 3, inside both runs, yet its count of 0 takes nothing from B.
  EXPECT_EQ(owners(db, 6), (std::vector<uint16_t>{'A', 'A', 'B', 'B', 'B', 'B', 0}));
  ASSERT_NE(db.find_category('A'), nullptr);
  // Losing numbers to a later category changes the lookup alone: the run stored in A still starts
  // at 0.
  EXPECT_EQ(db.find_category('A')->icon_base, 0);
  EXPECT_EQ(db.find_category('B')->icon_base, 2);
  EXPECT_NE(db.find_category('Z'), nullptr);
  EXPECT_EQ(db.find_category('Q'), nullptr);

  db.remove_category('A');  // numbers it shared with B stay B's
  // Removal may clear a number just when it still points at the category being removed. Clearing
  // A's whole run 0..3 would also take 2 and 3 away from B.
  EXPECT_EQ(owners(db, 6), (std::vector<uint16_t>{0, 0, 'B', 'B', 'B', 'B', 0}));
  db.remove_category('B');
  EXPECT_EQ(owners(db, 6), (std::vector<uint16_t>(7, 0)));
  EXPECT_TRUE(db.by_terrain.empty());
  db.remove_category('B');  // none left: nothing happens
  ASSERT_EQ(db.categories.size(), 1u);
  EXPECT_EQ(db.categories[0]->id, 'Z');
}

TEST(TerrDBTest, FindGivesTheFirstInFileOrderAndFindsTheBlankCategory) {
  TerrDB db;
  db.add_category(make_category('w', 0, 1));
  db.add_category(make_category(CAT_BLANK, 1, 1));
  db.add_category(make_category('w', 2, 1));
  // Both 'w' entries stay in the list, and a lookup by id gives the earlier one. The later one can
  // still be reached through its terrain number 2.
  EXPECT_EQ(db.find_category('w'), db.categories[0]);
  EXPECT_EQ(db.find_category(CAT_BLANK), db.categories[1]);
  EXPECT_EQ(db.category_of_terrain(1)->id, CAT_BLANK);
}

// Runs reaching outside the 16-bit terrain numbers are mapped only where a
// number can be looked up; a garbled count must not fill memory.
TEST(TerrDBTest, RunsAreClippedToSixteenBitTerrainNumbers) {
  // The first run keeps 65530 to 65535, which is 6 numbers. In the second, base plus count does
  // not fit in 32 bits, so the end must not be computed in that width. The run from -5 with count
  // 10 ends at 4 and keeps 0..4. The fourth starts at the lowest 32-bit value and ends at -2,
  // below every terrain number. A negative count maps nothing.
  struct Case {
    int32_t base, count;
    size_t mapped;
    int first, last;
  } cases[] = {
      {65530, 2000000000, 6, 65530, 65535},
      {2147483600, 2147483647, 0, -1, -1},
      {-5, 10, 5, 0, 4},
      {-2147483647 - 1, 2147483647, 0, -1, -1},
      {10, -3, 0, -1, -1},
  };
  for (const Case& c : cases) {
    TerrDB db;
    db.add_category(make_category('x', c.base, c.count));
    EXPECT_EQ(db.by_terrain.size(), c.mapped) << c.base << " " << c.count;
    // The -1 entries in the table stand for "no number" and are not compared, because an empty
    // lookup has no lowest or highest number to ask for.
    if (c.mapped) {
      EXPECT_EQ(db.by_terrain.lowest(), c.first);
      EXPECT_EQ(db.by_terrain.highest(), c.last);
    }
  }
}

TEST(TerrDBTest, ClearEmptiesEverythingButLockAndVersion) {
  TerrDB db;
  db.add_category(make_category('a', 0, 10));
  db.db_name = new char[2]{'n', 0};
  db.lock = 42;
  db.vers = 390;
  db.clear();
  EXPECT_TRUE(db.categories.empty());
  EXPECT_EQ(owners(db, 10), (std::vector<uint16_t>(11, 0)));
  EXPECT_EQ(db.db_name, nullptr);
  // Lock and version keep their values here, whereas copy_from sets both to 0 in its target.
  EXPECT_EQ(db.lock, 42);
  EXPECT_EQ(db.vers, 390);
}

TEST(TerrDBTest, CopyFromIsDeepAndUnlocked) {
  TerrDB source;
  source.add_category(new TerrainCategory('L', TCT_RIVER, 5, 3, "River", "Wet", {'W', CAT_BLANK},
                                          "river.bmp", 10, 20, 30));
  source.add_category(make_category(CAT_BLANK, 8, 1));
  source.db_name = new char[4]{'d', 'b', '1', 0};
  source.lock = 1234;
  source.vers = 300;

  TerrDB copy;
  copy.add_category(make_category('q', 0, 100));  // replaced by the copy
  copy.lock = 5;
  EXPECT_EQ(copy.copy_from(source), 2);
  // Neither the source's lock 1234 nor the target's earlier lock 5 survives, and the source's
  // version 300 is not taken over either.
  EXPECT_EQ(copy.lock, 0);
  EXPECT_EQ(copy.vers, 0);
  EXPECT_STREQ(copy.db_name, "db1");
  // Equal text at a different address shows that the copy has a buffer of its own. A shared buffer
  // would tie the copy to the lifetime of the source.
  EXPECT_NE(copy.db_name, source.db_name);
  ASSERT_EQ(copy.categories.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(copy.categories[i], source.categories[i]);
    expect_same_category(*copy.categories[i], *source.categories[i]);
  }
  EXPECT_NE(copy.categories[0]->name, source.categories[0]->name);
  // L's run is 5..7, so number 6 must find the copied object, not the source's. Number 0 belonged
  // to the replaced 'q' and must now have no owner, so the lookup has to be renewed along with the
  // list.
  EXPECT_EQ(copy.category_of_terrain(6), copy.categories[0]);
  EXPECT_EQ(copy.category_of_terrain(0), nullptr);

  // Copying a database onto itself keeps its categories.
  EXPECT_EQ(copy.copy_from(copy), 2);
  // Here source and target are one object, so a copy that emptied its target first would find
  // nothing left to read.
  EXPECT_EQ(copy.categories.size(), 2u);
  EXPECT_STREQ(copy.db_name, "db1");
}

TEST(TerrDBTest, CategoryKeepsItsColourByNameAndCopiesDeeply) {
  TerrainCategory c('L', TCT_WATER, 0, 1, "Lake", "Still", {'S', 's'}, "lake.bmp", 10, 20, 30);
  // The three colour values differ, so a constructor that mixed up their order would be noticed.
  EXPECT_EQ(c.red, 10);
  EXPECT_EQ(c.green, 20);
  EXPECT_EQ(c.blue, 30);
  TerrainCategory copy(c);
  EXPECT_NE(copy.name, c.name);
  expect_same_category(copy, c);
  TerrainCategory assigned;
  // The target already exists and starts with null texts, so this goes through assignment and not
  // through the copy constructor.
  assigned = c;
  expect_same_category(assigned, c);

  TerrainCategory defaults;
  EXPECT_EQ(defaults.id, 0);
  EXPECT_EQ(defaults.category_type, TCT_LAND);
  EXPECT_EQ(defaults.name, nullptr);
  EXPECT_TRUE(defaults.sisters.empty());
}

TEST(TerrDBTest, CollectImageFilesListsOnlyTheMissingOnes) {
  TempDir dir;
  write_file(dir.file("have.bmp"), "x");
  TerrDB db;
  // One extra char holds the terminating 0 that strcpy writes. The image names of the categories
  // are looked up in this folder.
  db.directory = new char[dir.path().size() + 1];
  std::strcpy(db.directory, dir.path().c_str());
  db.add_category(new TerrainCategory('a', TCT_LAND, 0, 1, "A", "", {}, "have.bmp", 0, 0, 0));
  db.add_category(new TerrainCategory('b', TCT_LAND, 1, 1, "B", "", {}, "lack.bmp", 0, 0, 0));
  db.add_category(new TerrainCategory('c', TCT_LAND, 2, 1, "C", "", {}, "gone.bmp", 0, 0, 0));
  std::vector<std::string> list{"kept"};
  db.collect_image_files(list);
  // Missing names are appended in category order behind what the list already held: "kept" stays
  // first, and have.bmp is left out because it exists in the folder.
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "lack.bmp", "gone.bmp"}));
}

// ---- TerrDB.ini ----

const std::string kLabelType =
    "# Category Type (TCT_WATER=0,TCT_SHALLOW=1,TCT_LAND=2,TCT_RIVER=3,TCT_OTHER=4,TCT_EDGE=5) #\r\n";

// A file of version 300 laid out line by line from the format's table.
std::string hand_built_file(const char* version) {
  // The first literal is made a std::string because two literals cannot be joined with +. Ids are
  // written as decimal numbers: 76, 87 and 104 are 'L', 'W' and 'h', and 65535 is CAT_BLANK. A
  // sister line starts with its count, so [3] is followed by three ids and [0] by none. The
  // version is a parameter so that the same text can serve as input and as expected output.
  return std::string("# DB Name #\r\n") + "Hand Built\r\n" + "# Icon Name #\r\n" + "HandBuilt\r\n" +
         "# [Lock][vers] #\r\n" + "[7][" + version + "]\r\n" + "CAT_DATA_BEGINS\r\n" + "2\r\n" +
         std::string(29, '#') + "[Lowland]" + std::string(24, '#') + "\r\n" +
         "# Category Id #\r\n" + "76\r\n" + kLabelType + "2\r\n" +
         "# [Icon base][Icon number] #\r\n" + "[0][32]\r\n" + "# Name #\r\n" + "Lowland\r\n" +
         "# Description #\r\n" + "Flat ground\r\n" + "easy going\r\n" + "#END_DESC#\r\n" +
         "# Sister Terrain[#][ids]... #\r\n" + "[3][76][87][104]\r\n" +
         "# image file name #\r\n" + "lowland.bmp\r\n" + "# pixelated color [r][g][b] #\r\n" +
         "[200][100][50]\r\n" +
         std::string(29, '#') + "[Unknown]" + std::string(24, '#') + "\r\n" +
         "# Category Id #\r\n" + "65535\r\n" + kLabelType + "4\r\n" +
         "# [Icon base][Icon number] #\r\n" + "[32][1]\r\n" + "# Name #\r\n" + "Unknown\r\n" +
         "# Description #\r\n" + "Not yet seen\r\n" + "#END_DESC#\r\n" +
         "# Sister Terrain[#][ids]... #\r\n" + "[0]\r\n" + "# image file name #\r\n" +
         "unknown.bmp\r\n" + "# pixelated color [r][g][b] #\r\n" + "[0][0][0]\r\n" +
         "TERR_DATA_ENDS\r\n";
}

TEST(TerrDbFileTest, HandBuiltFileReadsFieldByFieldAndWritesBackAsVersion390) {
  TempDir dir;
  write_file(dir.file("TerrDB.ini"), hand_built_file("300"));
  TerrDB db;
  ASSERT_EQ(load_terr_db(dir.file("TerrDB.ini").c_str(), db), TerrDbLoad::complete);
  EXPECT_STREQ(db.db_name, "Hand Built");
  EXPECT_STREQ(db.icon_name, "HandBuilt");
  EXPECT_EQ(db.directory, nullptr);
  EXPECT_EQ(db.lock, 7);
  EXPECT_EQ(db.vers, 300);
  ASSERT_EQ(db.categories.size(), 2u);
  // The description lines are joined with a line break between them and none after the last, and
  // the end mark is not part of the text.
  expect_same_category(*db.categories[0],
                       TerrainCategory('L', TCT_LAND, 0, 32, "Lowland", "Flat ground\r\neasy going",
                                       {'L', 'W', 'h'}, "lowland.bmp", 200, 100, 50));
  expect_same_category(*db.categories[1],
                       TerrainCategory(CAT_BLANK, TCT_OTHER, 32, 1, "Unknown", "Not yet seen", {},
                                       "unknown.bmp", 0, 0, 0));
  EXPECT_EQ(db.category_of_terrain(31)->id, 'L');
  EXPECT_EQ(db.category_of_terrain(32)->id, CAT_BLANK);

  ASSERT_TRUE(write_terr_db(dir.file("out.ini").c_str(), db));
  // The output must match the hand-made text byte for byte, with 390 in place of 300. Writing does
  // not change the version held in memory, which is still 300 afterwards.
  EXPECT_EQ(read_file(dir.file("out.ini")), hand_built_file("390"));
  EXPECT_EQ(db.vers, 300);
}

// A database using every field, the blank category and the edge category.
void fill_sample(TerrDB& db) {
  // The array sizes include the closing 0: ten letters and signs need 11 chars.
  db.db_name = new char[11]{'S', 'a', 'm', 'p', 'l', 'e', ' ', 'D', 'B', '!', 0};
  db.icon_name = new char[7]{'S', 'a', 'm', 'p', 'l', 'e', 0};
  db.lock = -17;
  // The description has an empty line inside it, which must not be taken for its end. The four
  // runs follow each other without gaps, 0..31, 32..63, 64..93 and 94, so each number has one
  // owner.
  db.add_category(new TerrainCategory('S', TCT_WATER, 0, 32, "Sea", "Deep\r\nand\r\n\r\nwide",
                                      {'s'}, "sea.bmp", 0, 0, 255));
  db.add_category(new TerrainCategory('s', TCT_SHALLOW, 32, 32, "Shore", "", {'S', 'C', CAT_BLANK},
                                      "shore.bmp", 1, 2, 3));
  db.add_category(new TerrainCategory('E', TCT_EDGE, 64, 30, "Edge", "Edge", {}, "edge.bmp",
                                      48, 48, 48));
  // This description ends in a line break, which has to survive writing and reading although the
  // reader adds none after the last line.
  db.add_category(new TerrainCategory(CAT_BLANK, TCT_OTHER, 94, 1, "Unknown", "Unknown\r\n", {},
                                      "unknown.bmp", 255, 128, 0));
}

TEST(TerrDbFileTest, WriteThenReadGivesAnEqualDatabaseAndTheSameBytes) {
  TempDir dir;
  TerrDB db;
  fill_sample(db);
  db.vers = 12;  // not what the writer writes
  ASSERT_TRUE(write_terr_db(dir.file("a.ini").c_str(), db));
  TerrDB back;
  ASSERT_EQ(load_terr_db(dir.file("a.ini").c_str(), back), TerrDbLoad::complete);
  EXPECT_STREQ(back.db_name, db.db_name);
  EXPECT_STREQ(back.icon_name, db.icon_name);
  EXPECT_EQ(back.lock, -17);
  EXPECT_EQ(back.vers, TERR_DB_FORMAT_VERSION);
  ASSERT_EQ(back.categories.size(), db.categories.size());
  for (size_t i = 0; i < db.categories.size(); ++i)
    expect_same_category(*back.categories[i], *db.categories[i]);
  // Comparing up to 100 covers the mapped numbers 0..94 and also 95..100, which must stay without
  // an owner.
  EXPECT_EQ(owners(back, 100), owners(db, 100));

  ASSERT_TRUE(write_terr_db(dir.file("b.ini").c_str(), back));
  EXPECT_EQ(read_file(dir.file("b.ini")), read_file(dir.file("a.ini")));
}

// Null texts have no line of their own: they are written empty and read back empty.
TEST(TerrDbFileTest, NullTextsAreWrittenAsEmptyLines) {
  TempDir dir;
  TerrDB db;
  db.add_category(new TerrainCategory());
  ASSERT_TRUE(write_terr_db(dir.file("n.ini").c_str(), db));
  TerrDB back;
  ASSERT_EQ(load_terr_db(dir.file("n.ini").c_str(), back), TerrDbLoad::complete);
  EXPECT_STREQ(back.db_name, "");
  EXPECT_STREQ(back.icon_name, "");
  ASSERT_EQ(back.categories.size(), 1u);
  // The expected category has empty texts, not nulls, because same_text treats the two as
  // different.
  expect_same_category(*back.categories[0],
                       TerrainCategory(0, TCT_LAND, 0, 0, "", "", {}, "", 0, 0, 0));
}

// Byte offsets just past the line feed of each line.
std::vector<size_t> line_ends(const std::string& text) {
  // Each entry is also the length of the shortest prefix that holds its line whole, so "cut >=
  // ends[i]" means that line i, counted from 0, is complete.
  std::vector<size_t> ends;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') ends.push_back(i + 1);
  return ends;
}

// Every prefix of a valid file loads what it holds and nothing more.
TEST(TerrDbFileTest, EveryTruncationKeepsTheWholeCategoriesBeforeTheCut) {
  TempDir dir;
  TerrDB full;
  fill_sample(full);
  ASSERT_TRUE(write_terr_db(dir.file("full.ini").c_str(), full));
  const std::string text = read_file(dir.file("full.ini"));
  const std::vector<size_t> ends = line_ends(text);
  // Where each category's colour line ends: the category is whole from there on.
  std::vector<size_t> category_ends;
  // The label line is 31 bytes long with its line break, and the colour values stand on the line
  // after it, hence ends[i + 1]. The length check comes first because ends[i] - 31 is unsigned and
  // would wrap for an early line.
  for (size_t i = 0; i + 1 < ends.size(); ++i)
    if (ends[i] >= 31 && text.compare(ends[i] - 31, 31, "# pixelated color [r][g][b] #\r\n") == 0)
      category_ends.push_back(ends[i + 1]);
  // The expectations below rest on finding one colour line per category, so the test stops here if
  // the label no longer matches the writer's.
  ASSERT_EQ(category_ends.size(), full.categories.size());

  for (size_t cut = 0; cut < text.size(); ++cut) {
    write_file(dir.file("cut.ini"), text.substr(0, cut));
    TerrDB db;
    TerrDbLoad result = load_terr_db(dir.file("cut.ini").c_str(), db);
    size_t whole = 0;
    while (whole < category_ends.size() && category_ends[whole] <= cut) ++whole;
    // A cut exactly at a category's end counts it as whole, while one byte less drops it. ASSERT
    // stops the test before the next loop could index past a shorter list.
    ASSERT_EQ(db.categories.size(), whole) << "cut at " << cut;
    for (size_t i = 0; i < whole; ++i) expect_same_category(*db.categories[i], *full.categories[i]);
    // The result depends on the announced categories being there, not on the closing line: a cut
    // inside TERR_DATA_ENDS still gives complete.
    ASSERT_EQ(result, whole == full.categories.size() ? TerrDbLoad::complete : TerrDbLoad::incomplete)
        << "cut at " << cut;
    EXPECT_EQ(db.db_name != nullptr, cut >= ends[1]) << cut;
    EXPECT_EQ(db.lock, cut >= ends[5] ? -17 : 0) << cut;
  }
}

TEST(TerrDbFileTest, GarbledFilesLoadWhatTheyCanAndNeverMore) {
  // The label lines are cut down to "#" and the separator to "sep", and such files still load as
  // complete, so the reader goes by the position of a line and not by its wording.
  const std::string header = "#\r\nDB\r\n#\r\nIcons\r\n#\r\n[0][390]\r\nCAT_DATA_BEGINS\r\n";
  auto category = [](const std::string& icons, const std::string& sisters, const std::string& image,
                     const std::string& colour) {
    return "sep\r\n#\r\n76\r\n#\r\n2\r\n#\r\n" + icons + "\r\n#\r\nName\r\n#\r\nd\r\n#END_DESC#\r\n#\r\n" +
           sisters + "\r\n#\r\n" + image + "\r\n#\r\n" + colour + "\r\n";
  };
  const std::string good = category("[0][1]", "[0]", "a.bmp", "[1][2][3]");
  // Counts in the file are limits, not promises. A sister count of 5 with two ids gives two
  // sisters, and a negative category count gives none and still ends as complete. An empty colour
  // line does not spoil its category. A bad image name stops the load, but the categories read
  // before it stay.
  struct Case {
    const char* what;
    std::string file;
    TerrDbLoad result;
    size_t categories;
    std::vector<uint16_t> sisters;  // of the last category read
  } cases[] = {
      {"empty file", "", TerrDbLoad::incomplete, 0, {}},
      {"no version", "#\r\nDB\r\n#\r\nIcons\r\n#\r\n[0]\r\nCAT_DATA_BEGINS\r\n1\r\n" + good,
       TerrDbLoad::incomplete, 0, {}},
      {"count above the categories", header + "2147483647\r\n" + good + good,
       TerrDbLoad::incomplete, 2, {}},
      {"negative count", header + "-4\r\n" + good, TerrDbLoad::complete, 0, {}},
      {"sister count above its ids", header + "1\r\n" + category("[0][1]", "[5][76][87]", "a", ""),
       TerrDbLoad::complete, 1, {'L', 'W'}},
      {"huge sister count", header + "1\r\n" + category("[0][1]", "[2147483647][65535]", "a", ""),
       TerrDbLoad::complete, 1, {CAT_BLANK}},
      {"sister line of brackets only",
       header + "1\r\n" + category("[0][1]", "[3][[[", "a", ""), TerrDbLoad::complete, 1, {0, 0, 0}},
      {"huge icon count", header + "1\r\n" + category("[0][2147483647]", "[0]", "a", ""),
       TerrDbLoad::complete, 1, {}},
      {"image file outside the folder",
       header + "2\r\n" + good + category("[1][1]", "[0]", "..\\x.bmp", "[0][0][0]"),
       TerrDbLoad::bad_name, 1, {}},
      {"image file with a path", header + "1\r\n" + category("[1][1]", "[0]", "sub/x.bmp", ""),
       TerrDbLoad::bad_name, 0, {}},
      {"no description end", header + "1\r\nsep\r\n#\r\n76\r\n#\r\n2\r\n#\r\n[0][1]\r\n#\r\nn\r\n#\r\nd\r\n",
       TerrDbLoad::incomplete, 0, {}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    write_file(dir.file("g.ini"), c.file);
    TerrDB db;
    EXPECT_EQ(load_terr_db(dir.file("g.ini").c_str(), db), c.result) << c.what;
    ASSERT_EQ(db.categories.size(), c.categories) << c.what;
    if (c.categories) {
      EXPECT_EQ(db.categories.back()->sisters, c.sisters) << c.what;
    }
    // This bound matters for the huge icon count, where mapping the run as written would need over
    // two thousand million entries.
    EXPECT_LE(db.by_terrain.size(), size_t{TERRAIN_NUMBER_MAX} + 1) << c.what;
  }
}

TEST(TerrDbFileTest, IconNameThatIsNotAPlainNameIsRefused) {
  TempDir dir;
  for (const char* name : {"../Other", "a/b", "C:Terr", "x\\y", "tab\there"}) {
    // Apart from the icon name the file is valid and announces no categories, so the name is the
    // one thing that can cause bad_name. The refused name must not be stored either.
    write_file(dir.file("i.ini"), std::string("#\r\nDB\r\n#\r\n") + name + "\r\n#\r\n[0][390]\r\nCAT_DATA_BEGINS\r\n0\r\n");
    TerrDB db;
    EXPECT_EQ(load_terr_db(dir.file("i.ini").c_str(), db), TerrDbLoad::bad_name) << name;
    EXPECT_EQ(db.icon_name, nullptr) << name;
  }
}

TEST(TerrDbFileTest, MissingFileLeavesTheDatabaseAndUncreatableFileIsReported) {
  TempDir dir;
  TerrDB db;
  fill_sample(db);
  EXPECT_EQ(load_terr_db(dir.file("absent.ini").c_str(), db), TerrDbLoad::not_opened);
  EXPECT_EQ(db.categories.size(), 4u);
  EXPECT_STREQ(db.db_name, "Sample DB!");
  // The folders in this path do not exist, and the writer is expected to fail rather than create
  // them.
  EXPECT_FALSE(write_terr_db(dir.file("no/such/folder/TerrDB.ini").c_str(), db));
}

// The test installation's terrain database: every category the world builder
// writes, the edge and the blank category, runs that do not overlap, and a file
// exactly as the writer writes it.
TEST(TerrDbFileTest, TestInstallationDatabaseIsCompleteWriterOutput) {
  const std::string path =
      testsupport::install_template_dir() + "/Data/DB/Terr/Testbed/TerrDB.ini";
  TerrDB db;
  ASSERT_EQ(load_terr_db(path.c_str(), db), TerrDbLoad::complete);
  EXPECT_STREQ(db.icon_name, "Testbed");
  for (uint16_t id : std::vector<uint16_t>{'S', 's', 'C', 'K', 'M', 'h', 'N', 'D', 'f', 'P', 'r', 'E', CAT_BLANK})
    EXPECT_NE(db.find_category(id), nullptr) << id;
  EXPECT_EQ(db.find_category('E')->category_type, TCT_EDGE);
  EXPECT_EQ(db.find_category('S')->category_type, TCT_WATER);
  EXPECT_EQ(db.find_category('s')->category_type, TCT_SHALLOW);
  size_t numbers = 0;
  for (const TerrainCategory* c : db.categories) {
    EXPECT_TRUE(is_plain_file_name(c->image_file));
    // The sum equals the size of the lookup just when no runs overlap and none leaves the number
    // range. Runs 0..3 and 2..5, for example, would add up to 8 but map 6 numbers.
    numbers += c->icon_count;
    EXPECT_EQ(db.category_of_terrain(c->icon_base), c);
  }
  EXPECT_EQ(db.by_terrain.size(), numbers);

  TempDir dir;
  // The output goes to a temporary folder so that the installation's own file stays as it is and
  // can be compared with it.
  ASSERT_TRUE(write_terr_db(dir.file("TerrDB.ini").c_str(), db));
  EXPECT_EQ(read_file(dir.file("TerrDB.ini")), read_file(path));
}

}  // namespace
