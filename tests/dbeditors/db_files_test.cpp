// Database folders, merging with renumbering, the terrain id alphabet and lock codes.
#include <gtest/gtest.h>

#include "dbeditors/db_files.h"
#include "platform/core/files.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/util.h"
#include "tests/support/temp_install.h"

namespace {

// Checks the operations on whole databases: merging one into another on ids, icon sets and files,
// choosing ids for new terrain, reading lock codes, and copying into or removing folders. The
// merge tests build two databases in memory, point each at a temporary folder where files matter,
// and then look at both the merged lists and the files on disk. Types, categories and icon sets
// are allocated here and handed to their database; the tests do not delete them.
UnitType* type(const char* id, int icon_set, const char* sound = nullptr) {
  auto* t = new UnitType;
  t->basic_id = BasicId(id);
  t->icon_set = icon_set;
  if (sound) UnitType::set_string(t->move_sound, sound);
  return t;
}

TEST(MergeUnitDb, TakenIdsAreRenamedAndIconSetsRenumbered) {
  testsupport::TempDir from_dir, into_dir;
  testsupport::write_file(from_dir.file("in.bmp"), "incoming");
  testsupport::write_file(from_dir.file("ar.bmp"), "incoming ar");
  testsupport::write_file(from_dir.file("march.wav"), "sound");
  testsupport::write_file(into_dir.file("in.bmp"), "kept");
  UnitDB into, from;
  replace_string(into.directory, into_dir.path().c_str());
  replace_string(from.directory, from_dir.path().c_str());
  // Numbers 0 to 2 are in use, so the incoming sets 0 and 1 have to become 3 and 4, and their
  // types must follow.
  for (int n = 0; n <= 2; ++n) into.icon_sets[n] = new IconSet(n, "x.bmp");
  into.add_type(type("IN", 0));
  into.add_type(type("I#", 1));  // the first second letter is taken too
  from.icon_sets[0] = new IconSet(0, "in.bmp");
  from.icon_sets[1] = new IconSet(1, "ar.bmp");
  from.add_type(type("IN", 0, "march.wav"));
  from.add_type(type("AR", 1));
  // No set 7 exists in the incoming database, so there is nothing to renumber it to and the type
  // falls back to set 0.
  from.add_type(type("GN", 7));  // a set the other database lacks

  // The result counts the types added, renamed ones included.
  EXPECT_EQ(merge_unit_db(into, from), 3);
  ASSERT_EQ(into.types.size(), 5u);
  // "IN" is taken, so the first letter stays and the second is tried in sequence: '#' is taken as
  // well, '@' is free.
  EXPECT_EQ(into.types[2]->basic_id, BasicId("I@"));
  EXPECT_EQ(into.types[2]->icon_set, 3);
  EXPECT_EQ(into.types[3]->basic_id, BasicId("AR"));
  EXPECT_EQ(into.types[3]->icon_set, 4);
  EXPECT_EQ(into.types[4]->icon_set, 0);
  // The lookup must know the type by its new id, not only the list entry.
  EXPECT_EQ(into.find_type(BasicId("I@")), into.types[2]);
  ASSERT_EQ(into.icon_sets.size(), 5u);
  EXPECT_STREQ(into.icon_sets[3]->images[0], "in.bmp");
  EXPECT_EQ(testsupport::read_file(into_dir.file("in.bmp")), "kept");  // never over a file
  EXPECT_EQ(testsupport::read_file(into_dir.file("ar.bmp")), "incoming ar");
  EXPECT_EQ(testsupport::read_file(into_dir.file("march.wav")), "sound");
}

TEST(MergeUnitDb, FirstFreeSecondLetterIsHashAndAFullSequenceDropsTheType) {
  // No folders or icon sets are given, so this merge turns on the ids alone.
  UnitDB into, from;
  into.add_type(type("IN", 0));
  from.add_type(type("IN", 0));
  merge_unit_db(into, from);
  EXPECT_EQ(into.types.back()->basic_id, BasicId("I#"));

  UnitDB full, other;
  full.add_type(type("QQ", 0));
  // Takes every id that a rename of "QQ" could try, so the incoming type has nowhere to go.
  for (const char* c = kMergeIdSequence; *c; ++c) full.add_type(type((std::string("Q") + *c).c_str(), 0));
  other.add_type(type("QQ", 0));
  // Measured after the fill, as the number of types depends on the length of the sequence.
  const std::size_t before = full.types.size();
  EXPECT_EQ(merge_unit_db(full, other), 0);
  EXPECT_EQ(full.types.size(), before);
}

// The picture is c.bmp unless a test replaces it, and the merge test below relies on that name;
// count is the number of icons the category takes up.
TerrainCategory* category(uint16_t id, int count = 1) {
  return new TerrainCategory(id, TCT_LAND, 0, count, "c", "", {}, "c.bmp", 0, 0, 0);
}

TEST(TerrainIds, NewCategoriesRunQWAndACopyTakesTheFirstFreeId) {
  TerrDB db;
  db.add_category(category('E'));
  db.add_category(category(CAT_BLANK));
  // Free ids are offered in the order of the alphabet string, which begins q, w, e and not a, b,
  // c.
  EXPECT_EQ(first_free_terrain_id(db), 'q');
  db.add_category(category('q'));
  EXPECT_EQ(first_free_terrain_id(db), 'w');
  db.add_category(category('w'));
  EXPECT_EQ(first_free_terrain_id(db), 'e');
  // Ids already present are skipped, so 'q' and 'w' are not added twice. The cast keeps a char
  // with its high bit set from turning into a huge 16-bit id.
  for (const char* c = kTerrainIdAlphabet; *c; ++c)
    if (!db.find_category(static_cast<unsigned char>(*c))) db.add_category(category(static_cast<unsigned char>(*c)));
  // With the alphabet used up, numbering goes on at 200, beyond the ASCII letters.
  EXPECT_EQ(first_free_terrain_id(db), 200);
}

TEST(TerrainIds, IconBasesFollowTheCountsAndDefaultsFollowTheType) {
  TerrDB db;
  db.add_category(category('E', 30));
  db.add_category(category('q', 32));
  db.add_category(category(CAT_BLANK, 1));
  // Each base is the sum of the counts before it in list order: 30, then 30 + 32 = 62. A changed
  // count therefore shifts every later category.
  renumber_icon_bases(db);
  EXPECT_EQ(db.categories[1]->icon_base, 30);
  EXPECT_EQ(db.categories[2]->icon_base, 62);
  EXPECT_EQ(default_icon_count(TCT_OTHER), 1);
  EXPECT_EQ(default_icon_count(TCT_EDGE), 30);
  EXPECT_EQ(default_icon_count(TCT_WATER), 32);
}

TEST(MergeTerrainDb, OnlyNewIdsAreAddedAndPicturesAreNotOverwritten) {
  testsupport::TempDir a, b;
  testsupport::write_file(a.file("c.bmp"), "mine");
  testsupport::write_file(b.file("c.bmp"), "theirs");
  testsupport::write_file(b.file("r.bmp"), "river");
  TerrDB into, from;
  replace_string(into.directory, a.path().c_str());
  replace_string(from.directory, b.path().c_str());
  into.add_category(category('q'));
  from.add_category(category('q'));
  auto* river = category('r');
  // The river needs a picture name of its own, as c.bmp exists in both folders and could not show
  // that a new file is copied.
  replace_string(river->image_file, "r.bmp");
  from.add_category(river);
  // Only 'r' is added. Unlike a unit type, a category whose id is taken is left out, not renamed.
  EXPECT_EQ(merge_terrain_db(into, from), 1);
  EXPECT_EQ(into.categories.size(), 2u);
  EXPECT_EQ(testsupport::read_file(a.file("c.bmp")), "mine");
  EXPECT_EQ(testsupport::read_file(a.file("r.bmp")), "river");
}

TEST(LockCodes, LeadingDigitsAreReadAndOversizedCodesAreNone) {
  // Leading zeros do not make the code octal, which would give 34.
  EXPECT_EQ(read_lock_code("0042"), 42u);
  EXPECT_EQ(read_lock_code("42abc"), 42u);
  EXPECT_EQ(read_lock_code("4294967295"), 4294967295u);
  // One more than the largest 32-bit value is refused, not wrapped round to 0.
  EXPECT_FALSE(read_lock_code("4294967296"));
  EXPECT_FALSE(read_lock_code(""));
  EXPECT_FALSE(read_lock_code("x1"));
}

TEST(Folders, BlanksBecomeUnderscoresAndCopiesNeverLeaveTheirFolder) {
  EXPECT_EQ(folder_name_from_input("My Terrain"), "My_Terrain");
  testsupport::TempDir a, b;
  testsupport::write_file(a.file("p.bmp"), "p");
  EXPECT_FALSE(copy_into_folder(a.path().c_str(), b.path().c_str(), "../p.bmp"));
  EXPECT_TRUE(copy_into_folder(a.path().c_str(), b.path().c_str(), "p.bmp"));
  // Fails only because the line before created the file, so the order of these two matters.
  EXPECT_FALSE(copy_into_folder(a.path().c_str(), b.path().c_str(), "p.bmp"));  // exists now
  // The folder now holds the copied p.bmp too, so the removal has to clear several files before
  // the folder itself can go.
  testsupport::write_file(b.file("q.bmp"), "q");
  testsupport::write_file(b.file("UnitDB.ini"), "x");
  EXPECT_TRUE(remove_database_folder(b.path(), "UnitDB.ini"));
  EXPECT_FALSE(plat::path_exists(b.path()));
}

}  // namespace
