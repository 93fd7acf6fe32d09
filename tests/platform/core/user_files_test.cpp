#include "platform/core/user_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/library.h"
#include "platform/core/profile.h"
#include "platform/core/whole_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_install.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::write_file;

// Names, sizes, modes and modification times of every entry below a folder.
std::string listing(const std::string& root) {
  std::string out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().string().find("/config") != std::string::npos ||
        e.path().string().find("/user-data") != std::string::npos)
      continue;  // the test's own player folders lie inside it
    struct stat st;
    ::lstat(e.path().c_str(), &st);
    out += e.path().string() + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mode) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
  }
  return out;
}

class UserFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    install.write("Data/Properties.ini", "[PROPS]\r\nA=1\r\nB=2\r\n");
    install.write("Data/Games/Shipped.qsg", "shipped");
    install.write("Data/Games/Both.qsg", "installation's");
    install.write("Data/DB/Unit/V/UnitDB.ini", "[DB]\r\nNAME=V\r\nSIZE=3\r\n");
    ::chmod(install.path("Data/Properties.ini").c_str(), 0644);
    before = listing(install.root());
  }
  void TearDown() override { EXPECT_EQ(listing(install.root()), before) << "the installation was changed"; }

  testsupport::TempInstall install;
  std::string before;
};

TEST_F(UserFiles, SettingsAreReadOverTheDefaultsAndWrittenToThePlayersFile) {
  const std::string ini = install.root() + "\\Data\\Properties.ini";
  const std::string mine = install.root() + "/config/Harrowmoth/Quorvale/Properties.ini";
  EXPECT_EQ(plat::user_path(ini), mine);
  EXPECT_TRUE(plat::is_layered_settings(ini));

  ASSERT_TRUE(plat::write_profile_string("PROPS", "A", "5", ini));
  EXPECT_TRUE(plat::make_private(ini));
  EXPECT_EQ(read_file(mine), "[PROPS]\r\nA=5\r\n");  // only what the player changed
  struct stat st;
  ASSERT_EQ(::stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(plat::get_profile_string("PROPS", "A", "", ini), "5");
  EXPECT_EQ(plat::get_profile_string("PROPS", "B", "", ini), "2");
  EXPECT_EQ(plat::get_profile_keys("PROPS", ini), (std::vector<std::string>{"A", "B"}));

  {
    // Read in one parse and written in one batch, the layering is the same.
    plat::ProfileWriteScope batch(ini);
    plat::write_profile_string("PROPS", "C", "7", ini);
    EXPECT_EQ(plat::get_profile_string("PROPS", "B", "", ini), "2");
    EXPECT_EQ(plat::get_profile_string("PROPS", "C", "", ini), "7");
  }
  {
    plat::ProfileReadScope once(ini);
    EXPECT_EQ(plat::get_profile_string("PROPS", "A", "", ini), "5");
    EXPECT_EQ(plat::get_profile_string("PROPS", "C", "", ini), "7");
  }
  // A key the player's file no longer holds reads as the installation's again.
  ASSERT_TRUE(plat::write_profile_string("PROPS", "A", nullptr, ini));
  EXPECT_EQ(plat::get_profile_string("PROPS", "A", "", ini), "1");
  EXPECT_EQ(read_file(install.path("Data/Properties.ini")), "[PROPS]\r\nA=1\r\nB=2\r\n");
}

TEST_F(UserFiles, FilesWrittenIntoTheInstallationGoToThePlayersFolderAndAreListedTogether) {
  const std::string games = install.root() + "\\Data\\Games";
  const std::string mine = install.root() + "/user-data/Quorvale/Data/Games";
  EXPECT_EQ(plat::user_path(games + "\\New.qsg"), mine + "/New.qsg");

  std::FILE* f = plat::open_file(games + "\\New.qsg", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  write_file(mine + "/Both.qsg", "player's");
  EXPECT_EQ(read_file(mine + "/New.qsg"), "new");
  struct stat st;
  ASSERT_EQ(::stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // made for the player alone

  EXPECT_TRUE(plat::path_exists(games + "\\New.qsg"));
  EXPECT_TRUE(plat::path_exists(games + "\\Shipped.qsg"));
  EXPECT_EQ(plat::list_directory(games), (std::vector<std::string>{"Both.qsg", "New.qsg", "Shipped.qsg"}));
  // The player's file of the same name wins.
  f = plat::open_file(games + "\\Both.qsg", "rb");
  ASSERT_NE(f, nullptr);
  char text[32] = {};
  std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_STREQ(text, "player's");
  EXPECT_EQ(plat::shown_path(games + "\\Both.qsg"), mine + "/Both.qsg");
  EXPECT_EQ(plat::shown_path(games + "\\Shipped.qsg"), install.root() + "/Data/Games/Shipped.qsg");

  // Renames, removals and modes touch the player's copies only.
  EXPECT_TRUE(plat::rename_file(games + "\\New.qsg", games + "\\Renamed.qsg"));
  EXPECT_TRUE(plat::path_exists(mine + "/Renamed.qsg"));
  EXPECT_FALSE(plat::remove_file(games + "\\Shipped.qsg"));
  EXPECT_TRUE(plat::path_exists(games + "\\Shipped.qsg"));
  EXPECT_FALSE(plat::make_private(games + "\\Shipped.qsg"));
  EXPECT_TRUE(plat::make_directories(install.root() + "\\Data\\Orders"));
  EXPECT_TRUE(plat::is_directory(install.root() + "/user-data/Quorvale/Data/Orders"));
}

TEST_F(UserFiles, AFolderListsForOpeningTheShippedFilesAndThePlayersEachOnce) {
  install.write("Data/Games/Old/Shipped.qsg", "shipped");
  install.write("Data/Games/.hidden.qsg", "hidden");
  install.write("Data/Games/readme.txt", "shipped");
  before = listing(install.root());
  const std::string games = install.root() + "\\Data\\Games";
  const std::string shipped = install.root() + "/Data/Games";
  const std::string mine = install.root() + "/user-data/Quorvale/Data/Games";
  write_file(mine + "/Both.qsg", "player's");
  write_file(mine + "/Mine.QSG", "player's");
  write_file(mine + "/Mine.qmp", "player's");
  write_file(mine + "/Made/Later.qsg", "player's");

  // name, where it is read from, folder, only in the installation
  using Row = std::tuple<std::string, std::string, bool, bool>;
  const Row made{"Made", shipped + "/Made", true, false};
  const Row old{"Old", shipped + "/Old", true, true};
  const Row both{"Both.qsg", mine + "/Both.qsg", false, false};
  const Row mine_qsg{"Mine.QSG", mine + "/Mine.QSG", false, false};
  const Row mine_qmp{"Mine.qmp", mine + "/Mine.qmp", false, false};
  const Row shipped_qsg{"Shipped.qsg", shipped + "/Shipped.qsg", false, true};
  const Row readme{"readme.txt", shipped + "/readme.txt", false, true};
  const struct {
    std::string patterns;
    std::vector<Row> rows;
  } cases[] = {
      {"*.qsg", {made, old, both, mine_qsg, shipped_qsg}},  // patterns ignore case; folders always listed
      {"*.qmp; *.TXT", {made, old, mine_qmp, readme}},
      {"", {made, old, both, mine_qsg, mine_qmp, shipped_qsg, readme}},
      {"*.map", {made, old}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("patterns \"" + c.patterns + "\"");
    std::vector<Row> rows;
    for (const plat::FolderEntry& e : plat::list_for_opening(games, c.patterns))
      rows.emplace_back(e.name, e.path, e.folder, e.shipped);
    EXPECT_EQ(rows, c.rows);
  }
  // A folder of the installation stays merged one level down.
  const auto inside_made = plat::list_for_opening(games + "\\Made", "*.qsg");
  ASSERT_EQ(inside_made.size(), 1u);
  EXPECT_EQ(inside_made[0].path, mine + "/Made/Later.qsg");
  // Elsewhere a folder lists only itself; an unreadable one lists nothing.
  testsupport::TempDir other;
  write_file(other.file("a.qsg"), "");
  ASSERT_EQ(plat::list_for_opening(other.path(), "*.qsg").size(), 1u);
  EXPECT_EQ(plat::list_for_opening(other.path(), "*.qsg")[0].path, other.file("a.qsg"));
  EXPECT_TRUE(plat::list_for_opening(other.file("none"), "").empty());
}

TEST_F(UserFiles, ChangingAShippedIniFileStartsFromACopyOfIt) {
  const std::string db = install.root() + "\\Data\\DB\\Unit\\V\\UnitDB.ini";
  EXPECT_FALSE(plat::is_layered_settings(db));
  ASSERT_TRUE(plat::write_profile_string("DB", "SIZE", "4", db));
  EXPECT_EQ(read_file(install.root() + "/user-data/Quorvale/Data/DB/Unit/V/UnitDB.ini"),
            "[DB]\r\nNAME=V\r\nSIZE=4\r\n");
  EXPECT_EQ(plat::get_profile_string("DB", "NAME", "", db), "V");
  EXPECT_EQ(plat::get_profile_string("DB", "SIZE", "", db), "4");
}

TEST_F(UserFiles, AFileThatCannotBeMadeIsNamedWithTheSystemsReason) {
  testsupport::TempDir other;
  write_file(other.file("plain"), "x");
  plat::clear_file_failure();
  EXPECT_EQ(plat::open_file(other.file("plain") + "\\Saved.qsg", "wb"), nullptr);
  EXPECT_EQ(plat::take_file_failure(), other.file("plain") + "/Saved.qsg: Not a directory");
  EXPECT_EQ(plat::take_file_failure(), "");
  // A file that is simply absent is no failure to report.
  EXPECT_EQ(plat::open_file(other.file("absent"), "rb"), nullptr);
  EXPECT_EQ(plat::take_file_failure(), "");
}

// A database names its pictures by file name: the player's copy of the
// database's folder is read first, and a name leading out of either folder,
// a folder or a file over the cap is refused.
TEST(DataNamedFiles, AreThePlayersCopyFirstAndStayInTheirFolder) {
  testsupport::TempInstall install(false);
  install.write("Data/DB/Unit/V/shipped.bmp", "shipped");
  install.write("Data/DB/Unit/V/both.bmp", "shipped");
  install.write("Data/outside.bmp", "outside");
  const std::string folder = install.root() + "\\Data\\DB\\Unit\\V";
  const std::string mine = install.mine("Data/DB/Unit/V");
  write_file(mine + "/both.bmp", "player's");
  write_file(mine + "/own.bmp", "player's");
  fs::create_directories(mine + "/sub.bmp");
  ASSERT_EQ(::symlink(install.path("Data/outside.bmp").c_str(), (mine + "/link.bmp").c_str()), 0);
  const struct {
    const char* name;
    std::string found;
  } cases[] = {
      {"shipped.bmp", install.path("Data/DB/Unit/V/shipped.bmp")}, {"SHIPPED.BMP", install.path("Data/DB/Unit/V/shipped.bmp")},
      {"both.bmp", mine + "/both.bmp"}, {"own.bmp", mine + "/own.bmp"}, {"link.bmp", ""}, {"sub.bmp", ""},
      {"../outside.bmp", ""}, {"..\\..\\..\\outside.bmp", ""}, {"missing.bmp", ""}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::file_in_folder(folder, c.name, 100), c.found) << c.name;
  EXPECT_EQ(plat::file_in_folder(folder, "own.bmp", 3), "");  // over the cap
}

// The plug-ins the player adds live in the player's plug-in folder, which the
// loader reads first and a listing of the plug-in folder holds too.
TEST_F(UserFiles, PlugInsThePlayerAddsAreThePlayersAndListedBesideTheShippedOnes) {
  testsupport::TempDir shipped;
  write_file(shipped.file("Brannock.so"), "shipped");
  write_file(shipped.file("notes.txt"), "shipped");
  plat::set_plugin_directory(shipped.path());
  const std::string mine = plat::user_plugin_folder();
  EXPECT_EQ(mine, install.root() + "/user-data/Quorvale/Plugins");
  EXPECT_EQ(plat::user_path(shipped.file("Tallow.so")), mine + "/Tallow.so");
  EXPECT_EQ(plat::user_path(shipped.file("notes.txt")), shipped.file("notes.txt"));  // no plug-in
  EXPECT_EQ(plat::library_path_for("Tallow.dll"), shipped.file("Tallow.so"));
  std::FILE* f = plat::open_file(shipped.file("Tallow.so"), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(mine + "/Tallow.so"));
  EXPECT_FALSE(fs::exists(shipped.file("Tallow.so")));
  EXPECT_EQ(plat::library_path_for("Tallow.dll"), mine + "/Tallow.so");
  EXPECT_EQ(plat::library_path_for("Brannock.dll"), shipped.file("Brannock.so"));
  EXPECT_EQ(plat::list_directory(shipped.path()), (std::vector<std::string>{"Brannock.so", "Tallow.so", "notes.txt"}));
  plat::set_plugin_directory("");
}

TEST(UserFolders, FollowTheXdgVariablesAndHome) {
  const char* names[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"};
  std::string old[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) old[i] = v;
  }
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(plat::user_data_folder(), "/home/someone/.local/share/Quorvale");
  EXPECT_EQ(plat::user_config_folder(), "/home/someone/.config/Harrowmoth/Quorvale");
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(plat::user_data_folder(), "/x/data/Quorvale");
  EXPECT_EQ(plat::user_config_folder(), "/x/config/Harrowmoth/Quorvale");
  for (int i = 0; i < 3; ++i) {
    if (had[i])
      ::setenv(names[i], old[i].c_str(), 1);
    else
      ::unsetenv(names[i]);
  }
}

// The state folder is made owner-only on first use; one that cannot be made
// is "" rather than a path that will fail later.
TEST(UserFolders, TheStateFolderIsMadeOwnerOnly) {
  testsupport::TempDir dir;
  const char* v = std::getenv("XDG_STATE_HOME");
  const bool had = v != nullptr;
  const std::string old = v ? v : "";
  ::setenv("XDG_STATE_HOME", (dir.path() + "/state").c_str(), 1);
  EXPECT_EQ(plat::user_state_folder(), dir.path() + "/state/Quorvale");
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() + "/state/Quorvale").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A file where a folder should be.
  std::FILE* f = std::fopen((dir.path() + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ::setenv("XDG_STATE_HOME", (dir.path() + "/file").c_str(), 1);
  EXPECT_EQ(plat::user_state_folder(), "");
  if (had)
    ::setenv("XDG_STATE_HOME", old.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

}  // namespace

namespace {

// A file of the installation opened to change starts as a whole copy of it,
// or not at all: a copy cut short would stand in for the installation's file.
TEST_F(UserFiles, AFileOpenedToChangeIsCopiedWholeOrNotOpened) {
  const std::string shipped = install.path("Data/Games/Big.txt");
  const std::string text(4000, 's');
  install.write("Data/Games/Big.txt", text);
  before = listing(install.root());
  {
    testsupport::FileSizeLimit cut(1000);
    ASSERT_TRUE(cut.ok());
    EXPECT_EQ(plat::open_file(shipped, "ab"), nullptr);
  }
  EXPECT_FALSE(fs::exists(plat::user_path(shipped)));
  EXPECT_NE(plat::take_file_failure().find(": File too large"), std::string::npos);
  std::FILE* f = plat::open_file(shipped, "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("+", f);
  std::fclose(f);
  EXPECT_EQ(read_file(plat::user_path(shipped)), text + "+");
}

// A player's file that links to one of the installation's is replaced as a
// link: the installation's file stays as it was (the fixture checks it).
TEST_F(UserFiles, AWriteOverALinkIntoTheInstallationReplacesTheLink) {
  const std::string mine = install.mine("Data/Games/Linked.qsg");
  fs::create_directories(fs::path(mine).parent_path());
  ASSERT_EQ(::symlink(install.path("Data/Games/Shipped.qsg").c_str(), mine.c_str()), 0);
  ASSERT_TRUE(plat::write_file_whole(install.path("Data/Games/Linked.qsg"), std::string("player's")));
  EXPECT_FALSE(fs::is_symlink(mine));
  EXPECT_EQ(read_file(mine), "player's");
  EXPECT_EQ(read_file(install.path("Data/Games/Shipped.qsg")), "shipped");
}

}  // namespace
