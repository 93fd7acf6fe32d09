/*
 * Exercises the settings store: its key tables, the typed readers and savers between memory and
 * Properties.ini, player colours, the recent games list and the newline escapes. Setters fill
 * memory and save calls carry the value to the file, so the save tests set, save, and then read
 * the file directly, past the store. The store is global: StoreTest resets it, rebuilds the
 * definitions and names the installation folder before a test body runs, because readers and
 * savers look up section, key and default in the definitions and the settings path comes from that
 * folder.
 */
#include "settings/property_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "settings/mt_random.h"
#include "tests/support/temp_install.h"

namespace {

// Reads the file without going through the store. The "<absent>" default tells a missing key from
// one with a blank value.
std::string profile(const std::string& file, const char* section, const char* key) {
  return plat::get_profile_string(section, key, "<absent>", file);
}

// A store pointed at a fresh installation folder whose settings file starts as
// the given text (no file for an empty text).
class StoreTest : public ::testing::Test {
 protected:
  // The order matters: the reset drops what an earlier test left, the definitions are built on the
  // clean store, and the folders come last because a reset would lose them. PROP_1 is the root
  // that the settings path is built from; PROP_317 is the folder that the path reader's results
  // start with.
  void SetUp() override {
    reset_property_store();
    init_property_defs();
    set_string_property(PROP_1, install.root().c_str());
    set_string_property(PROP_317, (install.root() + "\\Data").c_str());
    std::remove(ini().c_str());
  }
  // Without this, tests outside the fixture would find this installation's folder still in the
  // global store.
  void TearDown() override { reset_property_store(); }

  std::string ini() const { return install.data() + "/Properties.ini"; }
  void write_ini(const std::string& text) const { install.write("Data/Properties.ini", text); }

  testsupport::TempInstall install;
};

TEST(PropertyKeyTable, TablesHaveTheirRowsOnceEachAndAreClosed) {
  struct Case {
    const PropertyDef* table;
    int rows;
  };
  for (const Case& c : {Case{PROPERTY_KEY_TABLE, 184}, Case{PREFERENCE_KEY_TABLE, 61}, Case{MAP_EDITOR_KEY_TABLE, 32}}) {
    std::set<PropertyId> ids;
    int n = 0;
    // The loop stops on the end id, so n is both the row count and the index of the closing row,
    // whose section must be null as well.
    for (const PropertyDef* row = c.table; row->id != PROPERTY_TABLE_END; ++row, ++n) {
      EXPECT_TRUE(row->id >= 1 && row->id <= 345) << row->id;
      EXPECT_TRUE(ids.insert(row->id).second) << "twice: " << row->id;
      ASSERT_NE(row->section, nullptr);
      ASSERT_NE(row->key, nullptr);
    }
    EXPECT_EQ(n, c.rows);
    EXPECT_EQ(c.table[n].section, nullptr);
  }
  // Starts from an empty store so that the count comes from this one call. It equals the first
  // table's 184 rows: the other two tables add no definitions.
  reset_property_store();
  init_property_defs();
  EXPECT_EQ(property_def_count(), 184);
}

TEST(PropertyKeyTable, RowsSharedWithTheOtherTablesMatchTheFirstTable) {
  init_property_defs();
  // The one intended difference: four queue keys carry a final letter in the
  // settings file and none in the preference files.
  const std::set<PropertyId> respelled = {197, 198, 199, 200};
  for (const PropertyDef* table : {PREFERENCE_KEY_TABLE, MAP_EDITOR_KEY_TABLE}) {
    for (const PropertyDef* row = table; row->id != PROPERTY_TABLE_END; ++row) {
      const PropertyDef* def = find_property_def(row->id);
      if (!def) continue;  // settings the settings file does not hold
      if (respelled.count(row->id)) {
        // The first table's key is the other table's key plus one letter: F for id 200, T for the
        // other three.
        EXPECT_EQ(std::string(def->key), std::string(row->key) + (row->id == 200 ? "F" : "T"));
        EXPECT_EQ(def->default_text, nullptr);
        continue;
      }
      EXPECT_STREQ(def->key, row->key) << row->id;
      EXPECT_STREQ(def->default_text ? def->default_text : "<none>", row->default_text ? row->default_text : "<none>")
          << row->id;
    }
  }
}

// Leading blanks and a sign are skipped, digits are taken up to the first other character, and no
// digits or a null text give 0. "  -17xyz" gives -17, while "- 5" gives 0 because the blank after
// the sign ends the number before it starts. Values outside 32 bits stop at the nearest limit:
// 2147483648 becomes 2147483647.
TEST(ParseDecimal, TakesTheLeadingNumberAndNeverOverflows) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"42", 42},           {"  -17xyz", -17},    {"+8", 8},
      {"abc", 0},           {"", 0},              {nullptr, 0},
      {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"99999999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN}, {"-99999999999999999999", INT32_MIN}, {"- 5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_decimal(c.text), c.value) << (c.text ? c.text : "null");
}

TEST_F(StoreTest, TypedReadersFollowTheirRules) {
  // Longer than the string reader accepts, so the check further down can see the cut at 1499
  // characters.
  std::string long_text(2000, 'x');
  write_ini(
      "[TOGGLES]\r\nPROP_TOG_READY=T\r\nPROP_TOG_WTHR=True\r\nPROP_TOG_KOTH=t\r\nPROP_TOG_CTF=1\r\n"
      "PROP_TOG_ORDERPOINTS=\r\n"
      "[WINDOW]\r\nPROP_WINDOW_X=-25\r\nPROP_WINDOW_Y=abc\r\nPROP_WINDOW_W=99999999999\r\n"
      "[DISPLAY]\r\nPROP_BACKGROUND_DLG_COLOR_RED=300\r\nPROP_BACKGROUND_DLG_COLOR_GREEN=-1\r\n"
      "[SETUP]\r\nPROP_DEF_PLY_NAME=" + long_text + "\r\n"
      "[BITMAPS]\r\nPROP_EXPLODE_BMP=bitmaps\\x.bmp\r\n");
  // Named so that the characters f points to live until the end of the test.
  std::string file = ini();
  const char* f = file.c_str();

  struct BoolCase {
    PropertyId id;
    bool value;
  };
  // Case matters: T and True are true, while t and 1 are false. The default is used when the key
  // is absent, not when its text is unusable.
  for (const BoolCase& c : {BoolCase{PROP_TOG_READY, true}, BoolCase{PROP_TOG_WTHR, true},
                            BoolCase{PROP_TOG_KOTH, false}, BoolCase{PROP_TOG_CTF, false},
                            BoolCase{PROP_TOG_ORDERPOINTS, false},
                            BoolCase{PROP_TOG_CITY, false},     // absent, default "F"
                            BoolCase{PROP_STOP_SPOT, true},     // absent, default "T"
                            BoolCase{PROP_TOG_PDATAF, false}}) {  // absent, no default
    // Presets the opposite, so a reader that stored nothing would fail the check.
    set_bool_property(c.id, !c.value);
    read_bool_property(c.id, f);
    EXPECT_EQ(get_bool_property(c.id), c.value) << c.id;
  }

  struct IntCase {
    PropertyId id;
    int32_t value;
  };
  // Text without digits gives 0 and not the default, a number too large stops at INT32_MAX, and
  // the absent height takes its default of 580.
  for (const IntCase& c : {IntCase{PROP_WINDOW_X, -25}, IntCase{PROP_WINDOW_Y, 0}, IntCase{PROP_WINDOW_W, INT32_MAX},
                           IntCase{PROP_WINDOW_H, 580}}) {
    read_int_property(c.id, f);
    EXPECT_EQ(get_int_property(c.id), c.value) << c.id;
  }

  read_color_property(PROP_BACKGROUND_DLG_COLOR, f);
  // Components wrap to a byte instead of being limited: 300 - 256 = 44 and -1 becomes 255. Blue is
  // absent from the file and takes its default, 128.
  EXPECT_EQ(get_color_property_rgb(PROP_BACKGROUND_DLG_COLOR), (PropertyColor{44, 255, 128}));
  // Red sits in the lowest byte, then green, then blue: 44 + 65280 + 8388608 = 8453932.
  EXPECT_EQ(get_color_property(PROP_BACKGROUND_DLG_COLOR), 44u + 255u * 256u + 128u * 65536u);

  read_string_property(PROP_DEF_PLY_NAME, f);
  EXPECT_EQ(std::string(get_string_property(PROP_DEF_PLY_NAME)), std::string(1499, 'x'));
  read_string_property(PROP_CONN_TITLE, f);
  EXPECT_STREQ(get_string_property(PROP_CONN_TITLE), "A Network Game");
  read_string_property(PROP_SND_CHAT, f);
  EXPECT_STREQ(get_string_property(PROP_SND_CHAT), "");

  // The path reader stores the full path, with the data folder put before the relative text from
  // the file. A default is treated the same way, as the next read shows.
  read_path_property(PROP_EXPLODE_BMP, f);
  EXPECT_EQ(std::string(get_string_property(PROP_EXPLODE_BMP)), install.root() + "\\Data\\bitmaps\\x.bmp");
  read_path_property(PROP_FIRING_BMP, f);
  EXPECT_EQ(std::string(get_string_property(PROP_FIRING_BMP)), install.root() + "\\Data\\bitmaps\\explode\\Firing.bmp");
}

// The readers return before storing anything in these cases. A null file does not even bring in
// the defaults, so the values stay as the reset left them: a null string and 0.
TEST_F(StoreTest, ReadersIgnoreIdsWithoutDefinitionAndANullFile) {
  write_ini("[PATHS]\r\nPROP_QSG_FILE_PATH=x\r\n");
  std::string file = ini();
  read_string_property(PROP_QSG_FILE_PATH, file.c_str());
  read_int_property(PROP_WINDOW_X, nullptr);
  EXPECT_EQ(get_string_property(PROP_QSG_FILE_PATH), nullptr);
  EXPECT_EQ(get_int_property(PROP_WINDOW_X), 0);
  EXPECT_EQ(get_color_property_rgb(PROP_HOLD_LINE_COLOR), PropertyColor{});
}

TEST_F(StoreTest, SavesWriteTheInMemoryValueUnderTheDefinitionKey) {
  set_int_property(PROP_WINDOW_W, -812);
  set_bool_property(PROP_Q_I_SENTRY, true);
  set_bool_property(PROP_TOG_READY, false);
  set_string_property(PROP_CONN_TITLE, "Evening game");
  set_color_property(PROP_HOLD_LINE_COLOR, {1, 2, 3});
  save_int_property(PROP_WINDOW_W);
  save_bool_property(PROP_Q_I_SENTRY);
  save_bool_property(PROP_TOG_READY);
  save_string_property(PROP_CONN_TITLE);
  save_color_property(PROP_HOLD_LINE_COLOR);

  std::string f = ini();
  EXPECT_EQ(profile(f, "WINDOW", "PROP_WINDOW_W"), "-812");
  EXPECT_EQ(profile(f, "QUEUE", "PROP_Q_I_SENTRYT"), "T");  // the settings file's spelling
  EXPECT_EQ(profile(f, "QUEUE", "PROP_Q_I_SENTRY"), "<absent>");
  EXPECT_EQ(profile(f, "TOGGLES", "PROP_TOG_READY"), "F");
  EXPECT_EQ(profile(f, "HOSTING", "PROP_CONN_TITLE"), "Evening game");
  // A colour has no key of its own; the definition's key is extended by _RED, _GREEN and _BLUE,
  // one decimal number each.
  EXPECT_EQ(profile(f, "DISPLAY", "PROP_HOLD_LINE_COLOR_RED"), "1");
  EXPECT_EQ(profile(f, "DISPLAY", "PROP_HOLD_LINE_COLOR_GREEN"), "2");
  EXPECT_EQ(profile(f, "DISPLAY", "PROP_HOLD_LINE_COLOR_BLUE"), "3");

  // A null string removes the key.
  set_string_property(PROP_CONN_TITLE, nullptr);
  save_string_property(PROP_CONN_TITLE);
  // "<absent>" shows that the key itself is gone; a key saved with blank text would read back as
  // "".
  EXPECT_EQ(profile(f, "HOSTING", "PROP_CONN_TITLE"), "<absent>");
}

// These ids can hold a value in memory, but without a definition there is no section or key to
// write it under. The save has to stop before the file is created.
TEST_F(StoreTest, SavingAnIdWithoutDefinitionWritesNothing) {
  set_string_property(PROP_QSG_FILE_PATH, "/somewhere");
  set_string_property(PROP_HORZ_IND_BMP, "x.bmp");
  set_int_property(PROP_98, 7);
  save_string_property(PROP_QSG_FILE_PATH);
  save_string_property(PROP_HORZ_IND_BMP);
  save_int_property(PROP_98);
  EXPECT_FALSE(plat::path_exists(ini()));
}

TEST_F(StoreTest, SavingWithoutAnInstallationFolderWritesNowhere) {
  set_string_property(PROP_1, "");
  // With no root the whole path is empty, which the savers take as having no file. Joining the
  // rest onto an empty root would give a path at the top of the drive.
  EXPECT_EQ(settings_file_path(), "");
  set_int_property(PROP_WINDOW_W, 5);
  save_int_property(PROP_WINDOW_W);  // must not create \Data\Properties.ini anywhere
  set_string_property(PROP_1, install.root().c_str());
  EXPECT_FALSE(plat::path_exists(ini()));
}

TEST_F(StoreTest, TheSettingsFileIsOwnerOnlyAfterASave) {
  // Gives the installation a file of its own, made readable for everyone below, so that the checks
  // can tell it from the player's copy that the save creates.
  write_ini("[HOSTING]\r\n");
  ::chmod(ini().c_str(), 0644);
  set_string_property(PROP_HOST_GPWD, "secret");
  save_string_property(PROP_HOST_GPWD);
  // The player's own file holds the password; the installation's is untouched.
  const std::string mine = install.mine("Data/Properties.ini");
  struct stat st {};
  ASSERT_EQ(::stat(mine.c_str(), &st), 0);
  // No permission bit for group or others may be set.
  EXPECT_EQ(st.st_mode & 077, 0u);
  ASSERT_EQ(::stat(ini().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(testsupport::read_file(ini()), "[HOSTING]\r\n");

  // The call takes the installation's path but removes the player's copy, so the file examined
  // below is one that save_player_colors created itself and not one already restricted by the
  // string save.
  plat::remove_file(ini());  // the player's copy
  player_colors().push_back(PlayerColorSet{});
  // The number of colours is a property apart from the list, so both are set before saving.
  set_int_property(PROP_NUMBER_PLY_COLORS, 1);
  save_player_colors();
  ASSERT_EQ(::stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

// These two colours belong to the PROPS section, unlike the hold line colour, which is saved under
// DISPLAY. Under the wrong section a saved colour would be lost at the next load.
TEST_F(StoreTest, NeutralColoursAreSavedWhereTheLoaderReadsThem) {
  set_color_property(PROP_NEUTRAL_PLAYER_PRIMARY_COLOR, {10, 20, 30});
  set_color_property(PROP_NEUTRAL_PLAYER_SECONDARY_COLOR, {40, 50, 60});
  save_color_property(PROP_NEUTRAL_PLAYER_PRIMARY_COLOR);
  save_color_property(PROP_NEUTRAL_PLAYER_SECONDARY_COLOR);
  std::string f = ini();
  EXPECT_EQ(profile(f, "PROPS", "PROP_NEUTRAL_PLAYER_PRIMARY_COLOR_RED"), "10");
  EXPECT_EQ(profile(f, "PROPS", "PROP_NEUTRAL_PLAYER_PRIMARY_COLOR_BLUE"), "30");
  EXPECT_EQ(profile(f, "PROPS", "PROP_NEUTRAL_PLAYER_SECONDARY_COLOR_GREEN"), "50");
  EXPECT_EQ(profile(f, "DISPLAY", "PROP_NEUTRAL_PLAYER_PRIMARY_COLOR_RED"), "<absent>");
}

TEST_F(StoreTest, ReadPlayerColorsKeepsDefaultsForMissingFields) {
  write_ini(
      "[PLY_COLORS]\r\nPROP_NUMBER_PLY_COLORS=3\r\nPROP_PLY_P_1=[10][20][30]\r\n"
      "PROP_PLY_P_3=[1][2][3][4][5][6][7]\r\n");
  // Starts longer than the file's count of 3, so the reader has to shrink the list.
  std::vector<PlayerColorSet> list(5);
  std::string f = ini();
  read_player_colors(list, f.c_str());
  ASSERT_EQ(list.size(), 3u);
  // Keys count from 1 and the list from 0. PROP_PLY_P_1 has three fields and its other three stay
  // 0; PROP_PLY_P_2 is absent and gives white followed by zeros; PROP_PLY_P_3 has seven fields and
  // the last is dropped.
  const int32_t expected[3][6] = {{10, 20, 30, 0, 0, 0}, {255, 255, 255, 0, 0, 0}, {1, 2, 3, 4, 5, 6}};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(list[k].values[c], expected[k][c]) << k << "," << c;
}

// The count comes from a text file and sizes the list, so it is held to kMaxPlayerColorSets before
// memory is taken. A negative count gives an empty list, also when the list was full before the
// call, as it is for the second read.
TEST_F(StoreTest, AHugeColourCountIsBounded) {
  write_ini("[PLY_COLORS]\r\nPROP_NUMBER_PLY_COLORS=2000000000\r\n");
  std::vector<PlayerColorSet> list;
  std::string f = ini();
  read_player_colors(list, f.c_str());
  EXPECT_EQ(list.size(), static_cast<size_t>(kMaxPlayerColorSets));
  write_ini("[PLY_COLORS]\r\nPROP_NUMBER_PLY_COLORS=-4\r\n");
  read_player_colors(list, f.c_str());
  EXPECT_TRUE(list.empty());
}

TEST_F(StoreTest, WritePlayerColorsCreatesTheFileAndRoundTrips) {
  testsupport::TempDir dir;
  std::string palette = dir.file("palette.ini");
  std::vector<PlayerColorSet> none;
  write_player_colors(0, none, palette.c_str());
  EXPECT_FALSE(plat::path_exists(palette));  // an empty list writes nothing, not even the count

  std::vector<PlayerColorSet> list(2);
  list[0] = PlayerColorSet{{10, 20, 30, 0, 0, 0}};
  // The components are kept as 32-bit numbers and are neither wrapped nor limited to a byte,
  // unlike those of read_color_property, so -1 and 256 must come back unchanged.
  list[1] = PlayerColorSet{{-1, 256, 7, 8, 9, 2147483647}};
  write_player_colors(2, list, palette.c_str());
  std::string text = testsupport::read_file(palette);
  EXPECT_NE(text.find("[PLY_COLORS]\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PROP_NUMBER_PLY_COLORS=2\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PROP_PLY_P_1=[10][20][30][0][0][0]\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PROP_PLY_P_2=[-1][256][7][8][9][2147483647]\r\n"), std::string::npos) << text;

  std::vector<PlayerColorSet> back;
  read_player_colors(back, palette.c_str());
  ASSERT_EQ(back.size(), 2u);
  for (int k = 0; k < 2; ++k)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(back[k].values[c], list[k].values[c]);
}

TEST_F(StoreTest, PlayerColorComponentFallsBackToTheDefaults) {
  // The six properties from PROP_23 on are the fallback, in the order of the components: 160 for
  // the first three, 96 for the last three.
  for (int c = 0; c < 6; ++c) set_int_property(PROP_23 + c, c < 3 ? 160 : 96);
  player_colors().assign(3, PlayerColorSet{{1, 2, 3, 4, 5, 6}});
  struct Case {
    int component;
    int index;
    int32_t value;
  };
  // An index outside the three sets falls back to the property of that component: component 3 of
  // set 7 reads PROP_23 + 3, which is 96. A component outside 0 to 5 gives 0 whatever the index,
  // so it never reaches a neighbouring property.
  const Case cases[] = {{0, 0, 1}, {5, 2, 6}, {3, 7, 96}, {0, 3, 160}, {2, -1, 160}, {6, 0, 0}, {-1, 0, 0}, {6, 9, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(get_player_color_component(c.component, c.index), c.value) << c.component << "," << c.index;
  EXPECT_TRUE(has_player_color(2));
  EXPECT_FALSE(has_player_color(3));
  EXPECT_FALSE(has_player_color(-1));
}

TEST(RandomColorPair, DerivesOneColourFromTheOtherWithWrapping) {
  bool saw_wrap = false, saw_first = false, saw_second = false;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    MersenneTwister ref;
    // Seeding by value does not raise the seeded flag, and random() on an unflagged instance seeds
    // from the clock. Both generators are therefore seeded from the clock first and then set to
    // the same known seed.
    ref.seed_from_time();
    ref.seed(seed);
    mt_seed_from_time2();
    mt_seed2(seed);

    PropertyColor first, second;
    make_random_color_pair(first, second);

    // Replays the draws of make_random_color_pair in the same order: three base components, the
    // choice of which colour is the base, then the offset. A braced list is evaluated left to
    // right, so the three calls have a fixed order; changing the order or number of draws in
    // either place breaks the match.
    int base[3] = {static_cast<int>(ref.random(129)), static_cast<int>(ref.random(129)),
                   static_cast<int>(ref.random(129))};
    bool first_is_base = ref.random(2) != 0;
    // The offset runs from 40 to 219 and a base component from 0 to 128, so a sum can pass 255:
    // 100 + 200 = 300 is stored as 44.
    int offset = static_cast<int>(ref.random(180)) + 40;
    const PropertyColor& b = first_is_base ? first : second;
    const PropertyColor& d = first_is_base ? second : first;
    EXPECT_EQ(b, (PropertyColor{static_cast<uint8_t>(base[0]), static_cast<uint8_t>(base[1]),
                                static_cast<uint8_t>(base[2])}))
        << seed;
    EXPECT_EQ(d, (PropertyColor{static_cast<uint8_t>((base[0] + offset) % 256),
                                static_cast<uint8_t>((base[1] + offset) % 256),
                                static_cast<uint8_t>((base[2] + offset) % 256)}))
        << seed;
    for (int c = 0; c < 3; ++c) saw_wrap |= base[c] + offset > 255;
    (first_is_base ? saw_first : saw_second) = true;
  }
  // Proves that the 200 seeds reached the wrapping case and both choices of base colour; otherwise
  // the comparisons above could pass without testing them.
  EXPECT_TRUE(saw_wrap);
  EXPECT_TRUE(saw_first);
  EXPECT_TRUE(saw_second);
}

// Recent games: name/folder pairs, newest first.
class RecentFilesTest : public StoreTest {
 protected:
  // The four name ids are consecutive, and so are the four folder ids. Slots without an entry are
  // blanked so that nothing remains from the case before.
  void set_entries(const std::vector<std::pair<const char*, const char*>>& entries) {
    for (int e = 0; e < 4; ++e) {
      bool has = e < static_cast<int>(entries.size());
      set_string_property(PROP_RECENT_FN1 + e, has ? entries[e].first : "");
      set_string_property(PROP_RECENT_F1 + e, has ? entries[e].second : "");
    }
  }
  // One "name@folder" text per slot; a null and a blank string look alike, so an unused slot is
  // "@".
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (int e = 0; e < 4; ++e) {
      const char* n = get_string_property(PROP_RECENT_FN1 + e);
      const char* d = get_string_property(PROP_RECENT_F1 + e);
      v.push_back(std::string(n ? n : "") + "@" + (d ? d : ""));
    }
    return v;
  }
  // The same form as names(), but taken from the file, whose keys count from 1.
  std::vector<std::string> saved_names() const {
    std::vector<std::string> v;
    std::string f = ini();
    for (int e = 1; e <= 4; ++e) {
      std::string n = plat::get_profile_string("RECENT", ("PROP_RECENT_FN" + std::to_string(e)).c_str(), "", f);
      std::string d = plat::get_profile_string("RECENT", ("PROP_RECENT_F" + std::to_string(e)).c_str(), "", f);
      v.push_back(n + "@" + d);
    }
    return v;
  }
};

TEST_F(RecentFilesTest, CountsLeadingNonEmptyNames) {
  set_entries({{"a.qsg", "g"}, {"b.qsg", "g"}, {"", ""}, {"d.qsg", "g"}});
  // Counting stops at the first blank name, so the entry in slot four is not reached.
  EXPECT_EQ(count_recent_files(), 2);
  set_entries({});
  EXPECT_EQ(count_recent_files(), 0);
  set_entries({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
  EXPECT_EQ(count_recent_files(), 4);
}

// An entry is known by name and folder together, so "b" in another folder is a new one. A known
// entry is taken from its slot and only those above it move down: with a, b, c, adding b gives b,
// a, c. A new one moves all down, and in a full list the fourth drops out.
TEST_F(RecentFilesTest, AddingKeepsNewestFirstAndSavesTheOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> before;
    const char* name;
    const char* folder;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"new into an empty list", {}, "a", "g", {"a@g", "@", "@", "@"}},
      {"new on top", {{"a", "g"}, {"b", "g"}}, "c", "g", {"c@g", "a@g", "b@g", "@"}},
      {"fifth distinct drops the oldest", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, "e", "5",
       {"e@5", "a@1", "b@2", "c@3"}},
      {"second moves to the top", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, "b", "2", {"b@2", "a@1", "c@3", "@"}},
      {"fourth moves to the top", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, "d", "4",
       {"d@4", "a@1", "b@2", "c@3"}},
      {"same name, other folder is new", {{"a", "1"}, {"b", "2"}}, "b", "9", {"b@9", "a@1", "b@2", "@"}},
  };
  for (const Case& c : cases) {
    std::remove(ini().c_str());
    set_entries(c.before);
    add_recent_file(c.name, c.folder);
    EXPECT_EQ(names(), c.after) << c.what;
    // add_recent_file saves by itself; no save call is made here.
    EXPECT_EQ(saved_names(), c.after) << c.what;
  }
}

TEST_F(RecentFilesTest, AddingTheNewestChangesNothing) {
  set_entries({{"a", "1"}, {"b", "2"}});
  add_recent_file("a", "1");
  EXPECT_EQ(names(), (std::vector<std::string>{"a@1", "b@2", "@", "@"}));
  // When the entry is already on top, the function returns before saving, so no file appears.
  EXPECT_FALSE(plat::path_exists(ini()));
}

TEST(NewlineEscapes, EscapeAndUnescape) {
  struct Case {
    const char* plain;
    const char* escaped;
  };
  const Case cases[] = {
      {"", ""},
      {"one line", "one line"},
      {"a\r\nb", "a\\r\\nb"},
      {"a\r\n\r\nb\r\n", "a\\r\\n\\r\\nb\\r\\n"},
  };
  for (const Case& c : cases) {
    // Both functions return a new array that the caller must release with delete[]; a null text
    // gives null and nothing to release.
    char* e = escape_newlines(c.plain);
    char* u = unescape_newlines(c.escaped);
    EXPECT_STREQ(e, c.escaped);
    EXPECT_STREQ(u, c.plain);
    delete[] e;
    delete[] u;
  }
  EXPECT_EQ(escape_newlines(nullptr), nullptr);
  EXPECT_EQ(unescape_newlines(nullptr), nullptr);
}

// The carriage return alone triggers the escape: each one writes the full four-character mark, and
// a line feed is swallowed only if it comes next. A line feed on its own passes through unescaped.
// The round trip is therefore not exact here: "a\rb" would come back with a line feed added.
TEST(NewlineEscapes, ALoneCarriageReturnKeepsTheNextCharacter) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  const Case cases[] = {
      {"a\rb", "a\\r\\nb"},
      {"a\r", "a\\r\\n"},  // the end of the text is not passed
      {"\r", "\\r\\n"},
      {"a\r\rb", "a\\r\\n\\r\\nb"},
      {"a\nb", "a\nb"},
  };
  for (const Case& c : cases) {
    char* e = escape_newlines(c.text);
    EXPECT_STREQ(e, c.escaped);
    delete[] e;
  }
  // A partial escape is kept as it stands.
  char* u = unescape_newlines("x\\r\\");
  // Only the complete four characters are turned back; this text ends after three of them, so it
  // is copied and its end is not passed.
  EXPECT_STREQ(u, "x\\r\\");
  delete[] u;
}

}  // namespace
