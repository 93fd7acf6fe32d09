// Player records (.qpf), ranks and points, and player preferences (.qpp).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/files.h"
#include "platform/gui/menu.h"
#include "settings/property_ids.h"
#include "settings/property_keys.h"
#include "settings/property_store.h"
#include "shell/menus.h"
#include "shell/player_prefs.h"
#include "shell/player_record.h"
#include "shell/player_stats.h"
#include "shell/sound.h"
#include "tests/support/temp_install.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Shifts of 24, 16, 8 and 0 put the most significant byte first, so 0x01020304 is appended as 01
// 02 03 04. The shift has to be signed: the loop ends when it reaches -8.
void put_u32(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

Bytes file_bytes(const std::string& path) {
  const std::string text = testsupport::read_file(path);
  return Bytes(text.begin(), text.end());
}

void write_bytes(const std::string& path, const Bytes& b) {
  testsupport::write_file(path, std::string(b.begin(), b.end()));
}

// A record file as the game writes it: the name with its NUL, then the values.
Bytes record_vector(const std::string& name, const std::vector<int32_t>& values) {
  // The length counts the NUL, so "Ann" is written as 00 00 00 04, then A, n, n, 0. Only the
  // values passed in follow, so a short list builds a short file on purpose.
  Bytes b;
  put_u32(b, static_cast<uint32_t>(name.size() + 1));
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  for (int32_t v : values) put_u32(b, static_cast<uint32_t>(v));
  return b;
}

// Gives each test its own empty players folder by pointing PROP_PLAYER_FILE_PATH at it. TearDown
// runs before the members are destroyed, so the property is cleared while the folder still exists
// and no later test inherits the path.
class PlayerFiles : public ::testing::Test {
 protected:
  void SetUp() override { set_string_property(PROP_PLAYER_FILE_PATH, players.path().c_str()); }
  void TearDown() override { set_string_property(PROP_PLAYER_FILE_PATH, nullptr); }
  testsupport::TempDir players;
};

// ---- points and ranks

TEST(Ranks, GamePointsByResult) {
  // 1 human, 2 computer opponents, 7 cities: 7 + 200 + 200.
  EXPECT_EQ(game_points(RESULT_WIN, 1, 2, 7), 407);
  // 203 is half of the 407 for a win, rounded down, and 101 is a quarter of it, rounded down.
  EXPECT_EQ(game_points(RESULT_DRAW, 1, 2, 7), 203);
  EXPECT_EQ(game_points(RESULT_LOSS, 1, 2, 7), 101);
}

TEST(Ranks, LevelBoundaries) {
  // The pairs sit on both sides of a threshold: 99 is level 0 and 100 is level 1, 31999999 is
  // level 21 and 32000000 is level 22. The largest int stays at level 22, and a negative total
  // counts as level 0.
  const struct {
    int points, level;
  } cases[] = {{0, 0},       {99, 0},       {100, 1},      {499, 1},       {500, 2},       {124999, 13},
               {125000, 14}, {249999, 14},  {250000, 15},  {31999999, 21}, {32000000, 22}, {40000000, 22},
               {2147483647, 22}, {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(rank_level(c.points), c.level) << c.points;
  // 90 and 110 lie on either side of the threshold at 100. 125000 and 249999 are the two ends of
  // level 14, so even that large a gain changes nothing.
  EXPECT_TRUE(rank_changed(90, 110));
  EXPECT_FALSE(rank_changed(125000, 249999));
}

TEST(Ranks, TitlesBeyondTheTableTakeItsLastRow) {
  // 200000 points is level 14, between the 125000 and 249999 checked above. The two flags alone
  // decide which title the same points give.
  EXPECT_STREQ(rank_name(200000, true, false), "Fleet Admiral");
  EXPECT_STREQ(rank_name(200000, false, true), "Gen.");
  EXPECT_STREQ(rank_name(0, false, false), "2nd Lieutenant");
  EXPECT_STREQ(rank_name(150, true, false), "Lieutenant (j.g.)");
}

// ---- record files

TEST_F(PlayerFiles, NamesBecomeFileNamesOrAreRefused) {
  // The stem is the name with its space turned into an underscore, and the path adds the folder
  // and the extension to it.
  EXPECT_EQ(player_file_stem("Red Baron"), "Red_Baron");
  EXPECT_EQ(player_file_path("Red Baron", "qpp"), players.file("Red_Baron.qpp"));
  // Each name is empty, or holds a path separator, a colon, a control character or "..". An empty
  // stem is the sign of refusal, and a record built on such a name still constructs but fails to
  // save and says why.
  for (const char* bad : {"", "../x", "a/b", "a\\b", "c:d", "tab\there", ".."}) {
    EXPECT_EQ(player_file_stem(bad), "") << bad;
    PlayerRecord r(bad);
    EXPECT_FALSE(r.save()) << bad;
    EXPECT_NE(r.error().find("cannot be used"), std::string::npos);
  }
  // Neither building the refused records nor trying to save them may leave a file behind.
  EXPECT_TRUE(plat::list_directory(players.path()).empty());
}

TEST_F(PlayerFiles, SavesTheBigEndianLayout) {
  PlayerRecord r("Red Baron");
  // A new record already has a branch, which may be either of the two, so the test accepts both
  // and later sets its own.
  EXPECT_TRUE(r[PlayerRecord::SERVICE_BRANCH] == 0 || r[PlayerRecord::SERVICE_BRANCH] == 1);
  // The step 0x01020304 makes the fields differ from one another, so swapped fields or bytes would
  // show. The first value is -7, which checks that negative numbers are stored as two's
  // complement: FF FF FF F9.
  for (int i = 0; i < PlayerRecord::VALUE_COUNT; ++i) r[static_cast<PlayerRecord::Value>(i)] = i * 0x01020304 - 7;
  // The loop gave the branch a large number as well. It is put back to a legal 1, and the expected
  // list below ends with that 1 after eleven computed values.
  r[PlayerRecord::SERVICE_BRANCH] = 1;
  ASSERT_TRUE(r.save());
  std::vector<int32_t> values;
  for (int i = 0; i < 11; ++i) values.push_back(i * 0x01020304 - 7);
  values.push_back(1);
  const Bytes expected = record_vector("Red Baron", values);
  // 4 bytes of length, 10 for "Red Baron" with its NUL, and 12 values of 4 bytes each.
  ASSERT_EQ(expected.size(), 4u + 10u + 48u);
  EXPECT_EQ(file_bytes(players.file("Red_Baron.qpf")), expected);
  // The name inside keeps its space; the file is its owner's only.
  std::unique_ptr<char[]> name(read_player_file_name(players.file("Red_Baron.qpf").c_str()));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name.get(), "Red Baron");
  struct stat st {};
  ASSERT_EQ(stat(players.file("Red_Baron.qpf").c_str(), &st), 0);
  // The mask drops the file type bits that stat returns along with the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PlayerFiles, LoadsAHandBuiltFileAndSavesItBackTheSame) {
  // All twelve values are present, from 3 games started to branch 0 at the end; the sixth, 407, is
  // the rank points.
  const Bytes file = record_vector("Ann", {3, 2, 1, 1, 0, 407, 7, 1, 2, 1, 2, 0});
  write_bytes(players.file("Ann.qpf"), file);
  PlayerRecord r("Ann");
  EXPECT_EQ(r[PlayerRecord::GAMES_STARTED], 3);
  EXPECT_EQ(r[PlayerRecord::RANK_POINTS], 407);
  EXPECT_EQ(r[PlayerRecord::COMPUTER_OPPONENTS], 2);
  EXPECT_EQ(r[PlayerRecord::SERVICE_BRANCH], 0);
  ASSERT_TRUE(r.save());
  // Equal bytes show that loading loses nothing and that a stored branch of 0 is kept, not taken
  // for a missing one.
  EXPECT_EQ(file_bytes(players.file("Ann.qpf")), file);
}

TEST_F(PlayerFiles, AShortFileLoadsWhatItHolds) {
  // Only the first five of the twelve values are there, ending with 1 game drawn. The numbers
  // after them must read as 0.
  write_bytes(players.file("Ann.qpf"), record_vector("Ann", {5, 4, 3, 2, 1}));
  PlayerRecord r("Ann");
  EXPECT_EQ(r[PlayerRecord::GAMES_STARTED], 5);
  EXPECT_EQ(r[PlayerRecord::GAMES_DRAWN], 1);
  for (auto v : {PlayerRecord::RANK_POINTS, PlayerRecord::CITIES_CONTROLLED, PlayerRecord::COMPUTER_OPPONENTS})
    EXPECT_EQ(r[v], 0);
  // A missing branch is filled in with 0 or 1, and the test cannot know which. It remembers the
  // choice and checks that saving makes it permanent.
  const int branch = r[PlayerRecord::SERVICE_BRANCH];
  EXPECT_TRUE(branch == 0 || branch == 1);
  ASSERT_TRUE(r.save());
  EXPECT_EQ(PlayerRecord("Ann")[PlayerRecord::SERVICE_BRANCH], branch);

  // A cut value, a length beyond the file and a name without its NUL read nothing past them.
  Bytes cut = record_vector("Ann", {9, 9});
  // Leaves the second 9 with two of its four bytes, so it counts as missing while the whole value
  // before it is still loaded.
  cut.resize(cut.size() - 2);
  write_bytes(players.file("Ann.qpf"), cut);
  PlayerRecord partial("Ann");
  EXPECT_EQ(partial[PlayerRecord::GAMES_STARTED], 9);
  EXPECT_EQ(partial[PlayerRecord::GAMES_COMPLETED], 0);
  Bytes huge;
  // The file is four bytes long but announces a name of 2147483647 bytes. The record must fall
  // back to zeros and the name reader must return null.
  put_u32(huge, 0x7FFFFFFF);
  write_bytes(players.file("Ann.qpf"), huge);
  EXPECT_EQ(PlayerRecord("Ann")[PlayerRecord::GAMES_STARTED], 0);
  EXPECT_EQ(read_player_file_name(players.file("Ann.qpf").c_str()), nullptr);
  Bytes no_nul;
  // The three letters match the length of 3, but the last byte is not a NUL. A valid "Ann" would
  // announce 4.
  put_u32(no_nul, 3);
  no_nul.insert(no_nul.end(), {'A', 'n', 'n'});
  write_bytes(players.file("Ann.qpf"), no_nul);
  EXPECT_EQ(read_player_file_name(players.file("Ann.qpf").c_str()), nullptr);
  EXPECT_EQ(read_player_file_name(players.file("nobody.qpf").c_str()), nullptr);
  EXPECT_EQ(read_player_file_name(nullptr), nullptr);
}

TEST_F(PlayerFiles, SavesUnderTheNameAskedForNotTheNameRead) {
  // A file copied under another player's name keeps its old name inside.
  write_bytes(players.file("Bob.qpf"), record_vector("Alice", {1, 1, 1, 0, 0, 100, 0, 0, 0, 0, 1, 1}));
  // The name given here picks the file to load and to save, whereas name() returns the one stored
  // inside that file.
  PlayerRecord r("Bob");
  EXPECT_STREQ(r.name(), "Alice");
  // The file held 1, so reading 2 back through "Bob" proves that the save went to Bob.qpf.
  r[PlayerRecord::GAMES_STARTED] = 2;
  ASSERT_TRUE(r.save());
  EXPECT_FALSE(plat::path_exists(players.file("Alice.qpf")));
  EXPECT_EQ(PlayerRecord("Bob")[PlayerRecord::GAMES_STARTED], 2);
}

TEST_F(PlayerFiles, AFailedSaveIsReportedAndKeepsTheOldFile) {
  write_bytes(players.file("Ann.qpf"), record_vector("Ann", {4}));
  // Without write permission on the folder no file can be created or renamed in it, but Ann.qpf
  // can still be read, so the record loads and only the save fails.
  chmod(players.path().c_str(), 0500);
  PlayerRecord r("Ann");
  r[PlayerRecord::GAMES_STARTED] = 5;
  const bool saved = r.save();
  // Write permission comes back before any check, so the rest of the test and the cleanup find a
  // usable folder whatever the result was.
  chmod(players.path().c_str(), 0700);
  if (geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(saved);
    EXPECT_NE(r.error().find("could not be written"), std::string::npos);
    // A fresh record reads the 4 from disk, not the 5 that was only in memory.
    EXPECT_EQ(PlayerRecord("Ann")[PlayerRecord::GAMES_STARTED], 4);
  }
  // A players folder that is a file cannot take a record.
  set_string_property(PROP_PLAYER_FILE_PATH, players.file("Ann.qpf").c_str());
  // The record's path now runs through a regular file, which fails for root too, so these checks
  // need no user test.
  PlayerRecord lost("Ann");
  EXPECT_FALSE(lost.save());
  EXPECT_FALSE(lost.error().empty());
}

// ---- preference files

TEST_F(PlayerFiles, APreferenceFileWithOneKeyGivesEveryOtherDefault) {
  testsupport::write_file(players.file("Red_Baron.qpp"), "[TOGGLES]\r\nPROP_TOG_WTHR=F\r\n");
  PlayerPrefs p(PREFS_NAMED_PLAYER, "Red Baron");
  // name() gives the file stem with its underscore, not the name passed in.
  EXPECT_EQ(p.name(), "Red_Baron");
  EXPECT_EQ(p.file_path(), players.file("Red_Baron.qpp"));
  ASSERT_TRUE(p.load());
  EXPECT_FALSE(p.flag(PROP_TOG_WTHR));
  // Never loaded, so it holds the built-in defaults and can serve as the reference.
  const PlayerPrefs defaults(PREFS_NAMED_PLAYER, "x");
  // The flag ids are consecutive, so counting from the first to the last visits every one in that
  // range.
  for (PropertyId id = kFirstPrefFlag; id <= kLastPrefFlag; ++id)
    if (id != PROP_TOG_WTHR) {
      EXPECT_EQ(p.flag(id), defaults.flag(id)) << id;
    }
  for (PropertyId id : kPrefIntIds) EXPECT_EQ(p.int_value(id), defaults.int_value(id)) << id;
  // The loops above compare defaults with defaults and would pass even if both were wrong. These
  // lines pin some of them to fixed values.
  EXPECT_TRUE(p.flag(PROP_TOG_KOTH));
  EXPECT_FALSE(p.flag(PROP_TOG_PDATAF));
  EXPECT_TRUE(p.flag(PROP_PAUSE_ENEMY_SIGHTINGS));
  EXPECT_EQ(p.int_value(PROP_TT_HIDE_TIME), 3000);
  EXPECT_EQ(p.int_value(PROP_PAUSE_PROCESS_TIME), 50);
  EXPECT_EQ(p.colour(PROP_PENDING_MV_UNIT_COLOR), (PropertyColor{128, 128, 128}));
}

TEST_F(PlayerFiles, AColourKeyMissingTakesTheRowDefault) {
  testsupport::write_file(players.file("Ann.qpp"), "[COLORS]\r\nPROP_GROUP_BOX_COLOR_RED=255\r\n");
  PlayerPrefs p(PREFS_NAMED_PLAYER, "Ann");
  ASSERT_TRUE(p.load());
  // Red comes from the file, while green and blue, which it does not mention, come from the
  // default colour.
  EXPECT_EQ(p.colour(PROP_GROUP_BOX_COLOR), (PropertyColor{255, 0, 0}));
}

TEST_F(PlayerFiles, ValuesFromFilesAreKeptInRange) {
  testsupport::write_file(players.file("Ann.qpp"),
                          "[SPEED]\r\nPROP_LEFT_HOLD_TIME=0\r\nPROP_PAUSE_ENEMY_TIME=-40\r\nPROP_MAP_SCROLL_TIME=abc\r\n"
                          "[QUEUE]\r\nPROP_Q_DEF_SORT=99\r\n[SOUND]\r\nPROP_SOUND_PREF=-1\r\n"
                          "[COLORS]\r\nPROP_ENEMY_UNIT_COLOR_RED=511\r\n");
  PlayerPrefs p(PREFS_NAMED_PLAYER, "Ann");
  ASSERT_TRUE(p.load());
  // The file's 0 is raised to the lowest value allowed for this setting, and the next line makes
  // sure that limit is itself above zero.
  EXPECT_EQ(p.int_value(PROP_LEFT_HOLD_TIME), pref_int_range(PROP_LEFT_HOLD_TIME).min);
  EXPECT_GT(p.int_value(PROP_LEFT_HOLD_TIME), 0);
  EXPECT_EQ(p.int_value(PROP_PAUSE_ENEMY_TIME), 0);
  EXPECT_EQ(p.int_value(PROP_MAP_SCROLL_TIME), pref_int_range(PROP_MAP_SCROLL_TIME).min);  // not a number: 0
  // 99 is brought down to 7, the highest sort order.
  EXPECT_EQ(p.int_value(PROP_Q_DEF_SORT), 7);
  // -1 has every bit set and 0x3FFF is its low 14 bits, so this setting is masked and not raised
  // to a minimum as the times are.
  EXPECT_EQ(p.int_value(PROP_SOUND_PREF), 0x3FFF);
  // 511 is 0x1FF, and its low byte is 0xFF.
  EXPECT_EQ(p.colour(PROP_ENEMY_UNIT_COLOR).red, 255);  // the low byte
}

TEST_F(PlayerFiles, ANewPlayerStartsFromTheTemplateAndGetsAFile) {
  EXPECT_FALSE(plat::path_exists(players.file("QRVLNewPlayerPrefs.qpp")));
  PlayerPrefs tmpl(PREFS_NEW_PLAYER_TEMPLATE, kNewPlayerPrefsName);
  ASSERT_TRUE(tmpl.load());  // a missing template is made with every default
  ASSERT_TRUE(plat::path_exists(players.file("QRVLNewPlayerPrefs.qpp")));
  // These edits mark the template, so the values found in a new player's preferences can be traced
  // to it and not to the built-in defaults.
  tmpl.set_int(PROP_KEY_STEP_FACTOR, 9);
  tmpl.set_flag(PROP_Q_I_SLEEP, false);
  ASSERT_TRUE(tmpl.save());

  PlayerPrefs ann(PREFS_NAMED_PLAYER, "Ann Lee");
  // There is no Ann_Lee.qpp yet. Loading takes the template's values and also writes the player's
  // own file, which is why the load succeeds and the file exists afterwards.
  ASSERT_TRUE(ann.load());
  EXPECT_EQ(ann.int_value(PROP_KEY_STEP_FACTOR), 9);
  EXPECT_FALSE(ann.flag(PROP_Q_I_SLEEP));
  ASSERT_TRUE(plat::path_exists(players.file("Ann_Lee.qpp")));
  const std::string text = testsupport::read_file(players.file("Ann_Lee.qpp"));
  // Covers each form a value takes in the file: whole numbers, T or F for flags, and a colour
  // split into one key per component.
  for (const char* line : {"[GENERAL]", "PROP_KEY_STEP_FACTOR=9", "PROP_Q_I_SLEEP=F", "PROP_TOG_WTHR=T",
                           "PROP_GROUP_BOX_COLOR_BLUE=0", "PROP_SOUND_PREF=0", "[SPEED]", "PROP_PAUSE_PROCESS=F"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  // Every field reads back as saved.
  ann.set_colour(PROP_ACTIVE_MV_UNIT_COLOR, PropertyColor{1, 2, 3});
  ann.set_int(PROP_TT_SHOW_TIME, 777);
  ann.set_flag(PROP_PAUSE_STATUS, false);
  ASSERT_TRUE(ann.save());
  // A second object reads the file from disk, so the comparisons test what was saved and not what
  // was still in memory.
  PlayerPrefs again(PREFS_NAMED_PLAYER, "Ann Lee");
  ASSERT_TRUE(again.load());
  for (PropertyId id : kPrefIntIds) EXPECT_EQ(again.int_value(id), ann.int_value(id)) << id;
  for (PropertyId id = kFirstPrefFlag; id <= kLastPrefFlag; ++id) EXPECT_EQ(again.flag(id), ann.flag(id)) << id;
  for (PropertyId id : kThrottleFlagIds) EXPECT_EQ(again.flag(id), ann.flag(id)) << id;
  for (PropertyId id : kPrefColorIds) EXPECT_EQ(again.colour(id), ann.colour(id)) << id;

  // A name that cannot become a file name fails both ways; the template does not stand in for it.
  PlayerPrefs refused(PREFS_NAMED_PLAYER, "../escape");
  EXPECT_FALSE(refused.load());
  EXPECT_FALSE(refused.save());
}

TEST(PlayerPrefsTemplates, TheShippedTemplatesHoldEveryKeyAtItsDefault) {
  // Copies: reading a missing template would write one.
  const std::string source = std::string(QUORVALE_SOURCE_DIR) + "/Data/Players";
  testsupport::TempDir copy;
  for (const char* name : {kNewPlayerPrefsName, kGameViewerPrefsName})
    testsupport::write_file(copy.file(std::string(name) + ".qpp"),
                            testsupport::read_file(source + "/" + name + ".qpp"));
  const std::string shipped = copy.path();
  // This test has no fixture, so it sets the folder itself and has to clear it at the end.
  set_string_property(PROP_PLAYER_FILE_PATH, shipped.c_str());
  const PlayerPrefs defaults(PREFS_NAMED_PLAYER, "x");
  for (const auto& [kind, name] : {std::pair{PREFS_NEW_PLAYER_TEMPLATE, kNewPlayerPrefsName},
                                   std::pair{PREFS_GAME_VIEWER, kGameViewerPrefsName}}) {
    SCOPED_TRACE(name);
    const std::string text = testsupport::read_file(shipped + "/" + name + ".qpp");
    // The table ends with a row whose id is PROPERTY_TABLE_END. A colour row stands for several
    // keys in the file, so its key is looked up with _BLUE added, and the others with just the
    // equals sign.
    for (const PropertyDef* row = PREFERENCE_KEY_TABLE; row->id != PROPERTY_TABLE_END; ++row)
      EXPECT_NE(text.find(std::string(row->key) + (row->section == std::string("COLORS") ? "_BLUE=" : "=")),
                std::string::npos)
          << row->key;
    PlayerPrefs p(kind, name);
    ASSERT_TRUE(p.load());
    // Finding the keys says nothing about their values, so the loaded numbers, flags and colours
    // are compared with an object that never read a file.
    for (PropertyId id : kPrefIntIds) EXPECT_EQ(p.int_value(id), defaults.int_value(id)) << id;
    for (PropertyId id = kFirstPrefFlag; id <= kLastPrefFlag; ++id) EXPECT_EQ(p.flag(id), defaults.flag(id)) << id;
    for (PropertyId id : kPrefColorIds) EXPECT_EQ(p.colour(id), defaults.colour(id)) << id;
  }
  set_string_property(PROP_PLAYER_FILE_PATH, nullptr);
}

TEST(PlayerPrefsMenu, SortItemsAndToggles) {
  PlayerPrefs p(PREFS_NAMED_PLAYER, "Ann");
  plat::Hmenu bar = plat::create_menu();
  plat::Hmenu pop = plat::create_popup_menu();
  // The sort items are 2251 to 2257 and then 2268, so the sort order cannot be had by subtracting
  // a base id. 2268 stands for order 7.
  for (unsigned id : {2251u, 2252u, 2253u, 2254u, 2255u, 2256u, 2257u, 2268u, 2132u, 2659u})
    plat::append_menu(pop, plat::MF_STRING, id, std::to_string(id));
  plat::append_popup(bar, pop, "Items");
  EXPECT_TRUE(p.menu_command(2268));  // "Has Not Moved"
  EXPECT_EQ(p.int_value(PROP_Q_DEF_SORT), 7);
  EXPECT_TRUE(p.menu_command(2132));
  // The command flips the flag, which is on by default.
  EXPECT_FALSE(p.flag(PROP_TOG_WTHR));
  EXPECT_TRUE(p.menu_command(2659));
  // This item switches on the single bit 64 of the sound setting.
  EXPECT_EQ(p.int_value(PROP_SOUND_PREF), 64);
  // False means that the command is not a preference item.
  EXPECT_FALSE(p.menu_command(2830));
  // Given only the bar, it has to reach the items in the popup below it. Of the eight sort items
  // just the chosen one may end up checked.
  p.check_menu(bar);
  for (unsigned id : {2251u, 2252u, 2253u, 2254u, 2255u, 2256u, 2257u})
    EXPECT_FALSE(plat::menu_item_state(bar, id) & plat::MF_CHECKED) << id;
  EXPECT_TRUE(plat::menu_item_state(bar, 2268) & plat::MF_CHECKED);
  EXPECT_FALSE(plat::menu_item_state(bar, 2132) & plat::MF_CHECKED);
  EXPECT_TRUE(plat::menu_item_state(bar, 2659) & plat::MF_CHECKED);
  plat::destroy_menu(bar);
}

TEST(PlayerPrefsSettings, ApplyAndCaptureCarryEveryField) {
  PlayerPrefs p(PREFS_GAME_VIEWER, kGameViewerPrefsName);
  p.set_int(PROP_EXPLODE_TIME, 80);
  p.set_flag(PROP_Q_I_REST, false);
  p.set_flag(PROP_PAUSE_PROCESS, true);
  p.set_colour(PROP_GROUP_BOX_COLOR, PropertyColor{9, 8, 7});
  // Copies the preferences into the property store, where the getters below read them. capture()
  // goes the other way, so a second object must end up equal to this one.
  p.apply();
  EXPECT_EQ(get_int_property(PROP_EXPLODE_TIME), 80);
  EXPECT_FALSE(get_bool_property(PROP_Q_I_REST));
  EXPECT_TRUE(get_bool_property(PROP_PAUSE_PROCESS));
  EXPECT_EQ(get_color_property_rgb(PROP_GROUP_BOX_COLOR), (PropertyColor{9, 8, 7}));
  PlayerPrefs back(PREFS_GAME_VIEWER, kGameViewerPrefsName);
  back.capture();
  for (PropertyId id : kPrefIntIds) EXPECT_EQ(back.int_value(id), p.int_value(id)) << id;
  for (PropertyId id = kFirstPrefFlag; id <= kLastPrefFlag; ++id) EXPECT_EQ(back.flag(id), p.flag(id)) << id;
  for (PropertyId id : kPrefColorIds) EXPECT_EQ(back.colour(id), p.colour(id)) << id;
  // Sound state outlives this test, so it is reset for those that run after it in the same
  // process.
  reset_sound_state_for_tests();
}

}  // namespace
