#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_install.h"

namespace {

using testsupport::write_file;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.file("Data/DB/Unit/UnitDB.ini"), "u");
    write_file(dir.file("Data/Properties.ini"), "p");
  }
  std::string at(const std::string& relative) const { return dir.path() + "/" + relative; }
  testsupport::TempDir dir;
};

TEST_F(Files, ResolvesSeparatorsAndCase) {
  const struct {
    const char* written;
    const char* on_disk;
  } cases[] = {
      {"Data/DB/Unit/UnitDB.ini", "Data/DB/Unit/UnitDB.ini"},
      {"Data\\DB\\Unit\\UnitDB.ini", "Data/DB/Unit/UnitDB.ini"},
      {"data\\db\\UNIT\\unitdb.INI", "Data/DB/Unit/UnitDB.ini"},
      {"DATA//properties.ini", "Data/Properties.ini"},
      // Components that match nothing stay as written, those before them are fixed.
      {"data\\db\\NewFolder\\New.ini", "Data/DB/NewFolder/New.ini"},
      {"data\\Missing\\unit", "Data/Missing/unit"},
      {"data/./db", "Data/./DB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(plat::resolve_path(dir.path() + "/" + c.written), at(c.on_disk));
  }
  EXPECT_EQ(plat::resolve_path("a\\b"), "a/b");
  EXPECT_EQ(plat::resolve_path(""), "");
}

TEST_F(Files, ExactMatchWinsOverOtherCases) {
  write_file(at("Data/properties.ini"), "lower");
  EXPECT_EQ(plat::resolve_path(at("Data/properties.ini")), at("Data/properties.ini"));
  EXPECT_EQ(plat::resolve_path(at("Data/Properties.ini")), at("Data/Properties.ini"));
}

TEST_F(Files, OpenExistsAndDirectories) {
  std::FILE* f = plat::open_file(dir.path() + "\\DATA\\DB\\unit\\UNITDB.INI", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'u');
  std::fclose(f);

  // A new file in a folder written in another case lands in that folder.
  f = plat::open_file(dir.path() + "\\data\\db\\unit\\New.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(plat::path_exists(at("Data/DB/Unit/New.txt")));

  EXPECT_TRUE(plat::path_exists(dir.path() + "\\data"));
  EXPECT_TRUE(plat::is_directory(dir.path() + "\\data\\DB"));
  EXPECT_FALSE(plat::is_directory(at("data/properties.ini")));
  EXPECT_FALSE(plat::path_exists(at("Data/Nothing")));
}

TEST_F(Files, MakeDirectoriesRemoveRename) {
  ASSERT_TRUE(plat::make_directories(dir.path() + "\\data\\Saves\\Auto"));
  EXPECT_TRUE(plat::is_directory(at("Data/Saves/Auto")));
  EXPECT_TRUE(plat::make_directories(at("Data/Saves/Auto")));  // already there
  EXPECT_FALSE(plat::make_directories(at("Data/Properties.ini/x")));

  write_file(at("Data/Saves/a.tmp"), "new");
  write_file(at("Data/Saves/Game.qsg"), "old");
  ASSERT_TRUE(plat::rename_file(at("data/saves/a.tmp"), at("DATA/SAVES/game.QSG")));
  EXPECT_EQ(testsupport::read_file(at("Data/Saves/Game.qsg")), "new");
  EXPECT_FALSE(plat::path_exists(at("Data/Saves/a.tmp")));
  EXPECT_TRUE(plat::remove_file(at("data/saves/GAME.qsg")));
  EXPECT_FALSE(plat::remove_file(at("Data/Saves/Game.qsg")));
}

TEST_F(Files, ListDirectorySortedWithoutDots) {
  write_file(at("Data/b.txt"), "");
  write_file(at("Data/A.txt"), "");
  EXPECT_EQ(plat::list_directory(dir.path() + "\\data"),
            (std::vector<std::string>{"A.txt", "DB", "Properties.ini", "b.txt"}));
  EXPECT_TRUE(plat::list_directory(at("Nowhere")).empty());
}

TEST_F(Files, MakePrivate) {
  ASSERT_TRUE(plat::make_private(dir.path() + "\\data\\PROPERTIES.ini"));
  struct stat st;
  ASSERT_EQ(::stat(at("Data/Properties.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FilePaths, JoinNeverDoublesASeparator) {
  const struct {
    const char* folder;
    const char* name;
    const char* joined;
  } cases[] = {
      {"/a", "b", "/a/b"},  {"/a/", "b", "/a/b"},   {"/a", "/b", "/a/b"},  {"C:\\x\\", "y", "C:\\x\\y"},
      {"", "b", "b"},       {"/a", "b/c", "/a/b/c"}, {"/", "b", "/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::join_path(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST(FilePaths, ProgramDirectoryHoldsTheTestProgram) {
  const std::string folder = plat::program_directory();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_TRUE(plat::path_exists(folder + "/platform_tests"));
}

}  // namespace
