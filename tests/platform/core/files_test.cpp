/*
 * Checks the file helpers on real files in temporary folders: path lookup, which turns backslashes
 * into slashes and finds names in whatever case they have on disk, the calls that accept such
 * names, and whole-file writes. The path tests spell a name one way and look for the result under
 * its exact name. A failed write leaves a note that is fetched later, so those tests clear it,
 * write, then take it, in that order.
 */
#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"
#include "tests/support/file_size_limit.h"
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
  // The two names can stand side by side only on a case-sensitive file system.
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
  // The lookup does find this file, so the answer comes from its type.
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
  // Both names are looked up, the target too: game.QSG means the existing Game.qsg, which is
  // overwritten.
  ASSERT_TRUE(plat::rename_file(at("data/saves/a.tmp"), at("DATA/SAVES/game.QSG")));
  EXPECT_EQ(testsupport::read_file(at("Data/Saves/Game.qsg")), "new");
  EXPECT_FALSE(plat::path_exists(at("Data/Saves/a.tmp")));
  EXPECT_TRUE(plat::remove_file(at("data/saves/GAME.qsg")));
  EXPECT_FALSE(plat::remove_file(at("Data/Saves/Game.qsg")));
}

TEST_F(Files, ListDirectorySortedWithoutDots) {
  write_file(at("Data/b.txt"), "");
  write_file(at("Data/A.txt"), "");
  // Order is by byte value, capitals first, which puts b.txt after Properties.ini; files and
  // folders are mixed. A missing folder gives an empty list.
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

// A separator is added where neither side brings one, and one is dropped where both do. A closing
// backslash counts as a separator and is kept as it is, unlike in resolve_path().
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

namespace {

// Includes the set-id and sticky bits, so a stray one fails the comparison. A failed stat gives 0,
// which matches no mode expected here.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Leftover temporaries show up here by their leading dot. list_directory() leaves out the . and ..
// entries, so the result can be empty.
std::vector<std::string> hidden_entries(const std::string& folder) {
  std::vector<std::string> hidden;
  for (const std::string& name : plat::list_directory(folder))
    if (name.front() == '.') hidden.push_back(name);
  return hidden;
}

// A write that cannot be finished keeps the earlier file byte for byte, leaves
// no temporary file and notes the file with the system's reason.
TEST(WholeFiles, AFailedWriteKeepsTheEarlierFileAndNamesTheReason) {
  struct Case {
    const char* what;
    const char* reason;
  };
  for (const Case& c : {Case{"cut short", "File too large"}, Case{"read-only folder", "Permission denied"},
                        Case{"writer gives up", "Input/output error"}}) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    if (what == "read-only folder" && ::geteuid() == 0) continue;  // the superuser writes anywhere
    testsupport::TempDir dir;
    const std::string file = dir.file("kept.txt");
    const std::string old_text(3000, 'o');
    write_file(file, old_text);
    plat::clear_file_failure();
    bool written;
    if (what == "cut short") {
      // The limit comes after the 3000 old bytes are in place and is held for this block only. At
      // 100 bytes it stops the 500 new ones part way.
      testsupport::FileSizeLimit cut(100);
      ASSERT_TRUE(cut.ok());
      written = plat::write_file_whole(file, std::string(500, 'n'));
    } else if (what == "read-only folder") {
      // Bars new files in the folder while kept.txt itself stays writable, so overwriting it in
      // place would succeed and fail the test. The mode is put back afterwards so that the folder
      // can be emptied again.
      ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
      written = plat::write_file_whole(file, std::string("new"));
      ::chmod(dir.path().c_str(), 0755);
    } else {
      // The && false makes the writer report failure even when its bytes went out. No system call
      // need have failed here, and the note then reads Input/output error.
      written = plat::write_file_whole(file, [](std::FILE* out) { return std::fputs("part", out) >= 0 && false; });
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(testsupport::read_file(file), old_text);
    EXPECT_TRUE(hidden_entries(dir.path()).empty());
    EXPECT_EQ(plat::take_file_failure(), file + ": " + c.reason);
  }
}

TEST(WholeFiles, PermissionsLinksAndFilesNotToBeReplaced) {
  testsupport::TempDir dir;
  const std::string file = dir.file("a.txt");
  ASSERT_TRUE(plat::write_file_whole(file, std::string("one")));
  EXPECT_EQ(mode_of(file), 0644u);
  // 0640 is neither the mode of a new file nor that of an owner-only one, so seeing it again shows
  // it was carried over.
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(plat::write_file_whole(file, std::string("two")));
  EXPECT_EQ(mode_of(file), 0640u);  // a replaced file keeps its permissions
  plat::WholeFileOptions secret;
  secret.owner_only = true;
  ASSERT_TRUE(plat::write_file_whole(file, std::string("three"), secret));
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(testsupport::read_file(file), "three");

  // A link is followed: the file it names is replaced, the link stays.
  const std::string link = dir.file("link.txt");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  ASSERT_TRUE(plat::write_file_whole(link, std::string("through")));
  EXPECT_EQ(testsupport::read_file(file), "through");
  struct stat st {};
  // lstat looks at the link itself; stat would follow it to a.txt and miss a link replaced by a
  // plain file.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  plat::WholeFileOptions keep;
  // Refuses a file that exists but still creates one that does not, as b.txt shows.
  keep.replace = false;
  plat::clear_file_failure();
  EXPECT_FALSE(plat::write_file_whole(file, std::string("other"), keep));
  EXPECT_EQ(testsupport::read_file(file), "through");
  EXPECT_EQ(plat::take_file_failure(), file + ": File exists");
  EXPECT_TRUE(plat::write_file_whole(dir.file("b.txt"), std::string("new"), keep));
  EXPECT_EQ(testsupport::read_file(dir.file("b.txt")), "new");
  EXPECT_TRUE(hidden_entries(dir.path()).empty());
}

}  // namespace
