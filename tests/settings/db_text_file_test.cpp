// The database files (UnitDB.ini, TerrDB.ini, AI.ini) are written whole or not
// at all, and no text in them can shift the lines the readers count.
#include "settings/db_text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/user_files.h"
#include "settings/ai_registry.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_install.h"

namespace {

UnitType* unit_type(const std::string& id, int speed, int buy_points) {
  auto* t = new UnitType;
  t->basic_id = BasicId(id.c_str());
  UnitType::set_string(t->long_name, ("Long " + id).c_str());
  UnitType::set_string(t->short_name, ("Short " + id).c_str());
  UnitType::set_string(t->abbreviation, id.c_str());
  UnitType::set_string(t->description, "First line\r\nSecond line");
  t->speed = speed;
  t->buy_points = buy_points;
  return t;
}

void fill_units(UnitDB& db, int types) {
  replace_string(db.db_name, "Units");
  replace_string(db.icon_name, "Units");
  db.icon_sets[0] = new IconSet(0, "x.bmp");
  for (int i = 0; i < types; ++i)
    db.add_type(unit_type(std::string(1, static_cast<char>('A' + i / 26)) + static_cast<char>('A' + i % 26), 3 + i, 10 * i));
}

void fill_terrain(TerrDB& db, int categories) {
  replace_string(db.db_name, "Terrain");
  replace_string(db.icon_name, "Terrain");
  for (int i = 0; i < categories; ++i)
    db.add_category(new TerrainCategory(static_cast<uint16_t>('A' + i), TCT_LAND, i * 32, 32, "Plain", "Flat\r\nOpen",
                                        {}, "p.bmp", static_cast<uint8_t>(i), 2, 3));
}

void fill_registry(AIRegistry& registry, int entries) {
  for (int i = 0; i < entries; ++i) {
    auto* e = new AIRegistryEntry;
    replace_string(e->dll_name, ("Plug" + std::to_string(i) + ".dll").c_str());
    replace_string(e->ai_name, ("Plug " + std::to_string(i)).c_str());
    replace_string(e->ai_desc, "A computer player");
    e->major = i;
    e->minor = 7;
    registry.entries.push_back(e);
  }
}

std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

// A write stopped part way (the file-size limit, as a full disk stops it)
// leaves the earlier file byte for byte, no temporary file, and the file and
// the reason noted for the message that reports it.
TEST(DbTextFiles, AWriteCutShortKeepsTheEarlierFileWhole) {
  struct Case {
    const char* file;
    std::function<bool(const char*, int)> write;  // a file of that many records
  };
  const Case cases[] = {
      {"UnitDB.ini",
       [](const char* path, int n) {
         UnitDB db;
         fill_units(db, n);
         return write_unit_db(path, db);
       }},
      {"TerrDB.ini",
       [](const char* path, int n) {
         TerrDB db;
         fill_terrain(db, n);
         return write_terr_db(path, db);
       }},
      {"AI.ini",
       [](const char* path, int n) {
         AIRegistry registry;
         fill_registry(registry, n);
         return write_ai_registry(path, registry) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testsupport::TempDir dir;
    const std::string path = dir.file(c.file);
    ASSERT_TRUE(c.write(path.c_str(), 40));
    const std::string old_text = testsupport::read_file(path);
    ASSERT_GT(old_text.size(), 2048u);
    plat::clear_file_failure();
    bool written;
    {
      testsupport::FileSizeLimit cut(1024);
      ASSERT_TRUE(cut.ok());
      written = c.write(path.c_str(), 30);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::read_file(path), old_text);
    EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{c.file});
    EXPECT_EQ(plat::take_file_failure(), path + ": File too large");
  }
}

// Texts from a peer, a plug-in or an older file: a line break in a one-line
// value becomes a blank and a description line that reads as the end marker
// gets a blank in front, so every later record reads back as written.
TEST(DbTextFiles, LineBreaksAndEndMarkersCannotShiftAUnitDatabase) {
  testsupport::TempDir dir;
  const std::string path = dir.file("UnitDB.ini");
  UnitDB db;
  fill_units(db, 3);
  replace_string(db.db_name, "Host\r\nUnits");
  UnitType& first = *db.types[0];
  UnitType::set_string(first.long_name, "Long\r\nName");
  UnitType::set_string(first.short_name, "Short\nName");
  UnitType::set_string(first.abbreviation, "A\rB");
  UnitType::set_string(first.description, "Told\r\n#END_DESC#\r\n1\r\n2\r\n");
  ASSERT_TRUE(write_unit_db(path.c_str(), db));

  UnitDB back;
  ASSERT_EQ(load_unit_db(path.c_str(), back), UnitDbLoad::complete);
  EXPECT_STREQ(back.db_name, "Host  Units");
  ASSERT_EQ(back.types.size(), 3u);
  EXPECT_STREQ(back.types[0]->long_name, "Long  Name");
  EXPECT_STREQ(back.types[0]->short_name, "Short Name");
  EXPECT_STREQ(back.types[0]->abbreviation, "A B");
  EXPECT_STREQ(back.types[0]->description, "Told\r\n #END_DESC#\r\n1\r\n2\r\n");
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.types[i]->basic_id, db.types[i]->basic_id) << i;
    EXPECT_EQ(back.types[i]->speed, db.types[i]->speed) << i;
    EXPECT_EQ(back.types[i]->buy_points, db.types[i]->buy_points) << i;
  }
  // The reader takes a first line as it stands: such a description is kept as written.
  UnitType::set_string(db.types[1]->description, "#END_DESC#");
  ASSERT_TRUE(write_unit_db(path.c_str(), db));
  UnitDB again;
  ASSERT_EQ(load_unit_db(path.c_str(), again), UnitDbLoad::complete);
  ASSERT_EQ(again.types.size(), 3u);
  EXPECT_STREQ(again.types[1]->description, "#END_DESC#");
  EXPECT_EQ(again.types[2]->buy_points, db.types[2]->buy_points);
}

TEST(DbTextFiles, LineBreaksAndEndMarkersCannotShiftATerrainDatabase) {
  testsupport::TempDir dir;
  const std::string path = dir.file("TerrDB.ini");
  TerrDB db;
  fill_terrain(db, 3);
  TerrainCategory& first = *db.categories[0];
  replace_string(first.name, "Deep\r\nWater");
  replace_string(first.description, "Wet\r\n#END_DESC#\r\nCold");
  replace_string(first.image_file, "w\n.bmp");
  ASSERT_TRUE(write_terr_db(path.c_str(), db));

  TerrDB back;
  ASSERT_EQ(load_terr_db(path.c_str(), back), TerrDbLoad::complete);
  ASSERT_EQ(back.categories.size(), 3u);
  EXPECT_STREQ(back.categories[0]->name, "Deep  Water");
  EXPECT_STREQ(back.categories[0]->description, "Wet\r\n #END_DESC#\r\nCold");
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.categories[i]->id, db.categories[i]->id) << i;
    EXPECT_EQ(back.categories[i]->icon_base, db.categories[i]->icon_base) << i;
    EXPECT_EQ(back.categories[i]->red, db.categories[i]->red) << i;
  }
}

// A plug-in's description with line breaks: the registry still reads whole,
// with every entry after it and their versions.
TEST(DbTextFiles, APlugInDescriptionWithLineBreaksKeepsTheRegistryWhole) {
  testsupport::TempDir dir;
  const std::string path = dir.file("AI.ini");
  AIRegistry registry;
  fill_registry(registry, 3);
  replace_string(registry.entries[0]->ai_desc, "Plays hard.\r\n# Versions [Major][Minor] #\r\n[9][9]\n");
  replace_string(registry.entries[1]->ai_name, "Two\r\nLines");
  ASSERT_EQ(write_ai_registry(path.c_str(), registry), 0);

  AIRegistry back;
  ASSERT_EQ(read_ai_registry(path.c_str(), back), 0);
  ASSERT_EQ(back.entries.size(), 3u);
  EXPECT_STREQ(back.entries[0]->ai_desc, "Plays hard.  # Versions [Major][Minor] #  [9][9] ");
  EXPECT_STREQ(back.entries[1]->ai_name, "Two  Lines");
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(back.entries[i]->dll_name, registry.entries[i]->dll_name) << i;
    EXPECT_EQ(back.entries[i]->major, registry.entries[i]->major) << i;
    EXPECT_EQ(back.entries[i]->minor, 7) << i;
  }
}

// What the editors refuse where a person types the text.
TEST(DbTextFiles, TextsThatWouldNotReadBackAreRecognised) {
  struct Case {
    const char* text;
    bool one_line_breaks;
    bool lines_break;
  };
  const Case cases[] = {
      {"plain", false, false},
      {"two\r\nlines", true, false},
      {"lone\nfeed", true, true},
      {"lone\rreturn", true, true},
      {"ends\r\n", true, false},
      {"Told\r\n#END_DESC#", true, true},
      {"#END_DESC#", false, true},
      {"Told\r\n #END_DESC#", true, false},
      {"#END_DESC#x", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(breaks_db_line(c.text), c.one_line_breaks) << c.text;
    EXPECT_EQ(breaks_db_text_lines(c.text, kDbEndDescription), c.lines_break) << c.text;
  }
  EXPECT_FALSE(breaks_db_line(nullptr));
  EXPECT_FALSE(breaks_db_text_lines(nullptr, kDbEndDescription));
}

}  // namespace
