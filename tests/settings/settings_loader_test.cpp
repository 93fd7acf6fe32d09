/*
 * Drives load_properties end to end against a temporary installation: each test writes a small
 * Properties.ini, loads it, and compares the values in the property store with expected ones. Ini
 * builds the file text, and LoaderTest writes it, clears the store and runs the load. The store is
 * shared by the whole process, so it has to be emptied before a file can be read afresh; once a
 * load has succeeded, another call reads nothing. The tests cover failed loads, the key table row
 * by row, defaults, values the file cannot change, folder rules, limits on counts, and values
 * saved and then loaded again.
 */
#include "settings/settings_loader.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/registry.h"
#include "settings/property_store.h"
#include "tests/support/temp_install.h"

namespace {

// A settings file built section by section, keys in the order given.
class Ini {
 public:
  // Appends without looking for an earlier entry, so setting a key twice writes two lines, in call
  // order. Returning the object lets calls be chained, even on a temporary.
  Ini& set(const std::string& section, const std::string& key, const std::string& value) {
    // Has to run before the next line: m_values[section] creates the entry, after which count()
    // would be 1 and the section would never get into m_order and so never be written.
    if (!m_values.count(section)) m_order.push_back(section);
    m_values[section].emplace_back(key, value);
    return *this;
  }
  // An Ini with nothing set gives an empty text, so loading it means an existing but empty
  // settings file, which is a different case from a missing one.
  std::string text() const {
    std::string out;
    for (const std::string& section : m_order) {
      out += "[" + section + "]\r\n";
      for (const auto& kv : m_values.at(section)) out += kv.first + "=" + kv.second + "\r\n";
    }
    return out;
  }

 private:
  // Section names in order of first use, kept apart because the map below sorts by name. Every
  // name here also has an entry in m_values, which is why text() can use at().
  std::vector<std::string> m_order;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_values;
};

// Turns a null pointer into a visible text, so a comparison fails with a readable message instead
// of building a std::string from null, and an unset property stays distinct from an empty one.
std::string str(PropertyId id) {
  const char* s = get_string_property(id);
  return s ? s : "<null>";
}

// GoogleTest builds a new fixture object for each test, so each one gets its own temporary
// installation. The store outlives the fixture, hence the reset on both sides: no test sees values
// left by an earlier one or leaves its own behind.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_property_store(); }
  void TearDown() override { reset_property_store(); }

  // Loads the given settings file afresh.
  int load(const Ini& ini) {
    install.write("Data/Properties.ini", ini.text());
    // Without the reset, a store that is already loaded would make load_properties return at once
    // and the new file would go unread.
    reset_property_store();
    return load_properties();
  }
  // Starts again on the settings file as the last saves left it.
  int reload() {
    reset_property_store();
    return load_properties();
  }
  // Joined with a backslash because the expected strings are compared character by character with
  // the paths the loader builds.
  std::string data() const { return install.root() + "\\Data"; }

  testsupport::TempInstall install;
};

TEST_F(LoaderTest, NoInstallationFolderGivesResult2) {
  // An empty registry value (the registry file lives in the temporary folder).
  unsetenv("QUORVALE_INSTALL_DIR");
  // With the environment variable gone the registry is the remaining source, and its empty value
  // must count as no folder at all.
  ASSERT_TRUE(plat::registry_set(plat::kProductKey, "INSTALL_DIR", ""));
  EXPECT_EQ(load_properties(), PROPERTIES_NO_INSTALL_DIR);
  EXPECT_STREQ(get_string_property(PROP_1), "");
  EXPECT_EQ(get_int_property(PROP_332), 392);  // set before the failure, and kept
  EXPECT_FALSE(properties_loaded());
  // Null, not empty: the load stopped before this property was given a value. After a successful
  // load it holds the Data folder, as the next test checks.
  EXPECT_EQ(get_string_property(PROP_317), nullptr);
}

TEST_F(LoaderTest, NoSettingsFileGivesResult1AndALaterCallStartsAgain) {
  std::remove((install.data() + "/Properties.ini").c_str());
  EXPECT_EQ(load_properties(), PROPERTIES_NO_SETTINGS_FILE);
  // The installation folder is already stored when the missing file is noticed, so the failure
  // leaves the store partly filled.
  EXPECT_EQ(str(PROP_1), install.root());
  EXPECT_EQ(get_int_property(PROP_334), 105);
  EXPECT_EQ(get_string_property(PROP_317), nullptr);
  EXPECT_EQ(get_int_property(PROP_WINDOW_W), 0);
  EXPECT_FALSE(properties_loaded());

  // Written directly and not through load(), which would reset the store. The point is that a
  // failed load leaves properties_loaded() false, so the next call runs in full on the same store.
  install.write("Data/Properties.ini", Ini().set("WINDOW", "PROP_WINDOW_W", "640").text());
  EXPECT_EQ(load_properties(), PROPERTIES_LOADED);
  EXPECT_TRUE(properties_loaded());
  EXPECT_EQ(get_int_property(PROP_WINDOW_W), 640);
  EXPECT_EQ(str(PROP_317), data());
}

TEST_F(LoaderTest, ASecondCallAfterSuccessReadsNothing) {
  ASSERT_EQ(load(Ini().set("WINDOW", "PROP_WINDOW_W", "640")), 0);
  // Changes the file behind a loaded store, with no reset. The 640 below shows that the second
  // call reported success without reading the new 1.
  install.write("Data/Properties.ini", Ini().set("WINDOW", "PROP_WINDOW_W", "1").text());
  EXPECT_EQ(load_properties(), 0);
  EXPECT_EQ(get_int_property(PROP_WINDOW_W), 640);
}

// How a row's text is turned into a value. NOT_LOADED marks rows whose key is left unread, so they
// stay false even when the file says T.
enum Kind { INT, BOOL, STRING, COLOR, PATH, NOT_LOADED };

// The type under which the loader reads each row of the first key table.
// PROP_EDIT_NUM_CITIES_RAND (83) is a switch like the other _RAND settings.
Kind kind_of(PropertyId id) {
  // Both ends are inclusive, so a single id is written as a run with equal ends.
  struct Run {
    Kind kind;
    PropertyId first, last;
  };
  // The runs do not overlap, so their order has no effect. Together they hold 178 ids, the number
  // the table test expects to check: 52 INT, 59 BOOL, 47 STRING, 7 COLOR, 10 PATH and 3
  // NOT_LOADED.
  static const Run runs[] = {
      {INT, 17, 20},   {INT, 22, 22},   {INT, 34, 35},   {INT, 72, 73},   {INT, 77, 78},   {INT, 80, 82},
      {INT, 84, 85},   {INT, 87, 87},   {INT, 89, 89},   {INT, 91, 91},   {INT, 93, 93},   {INT, 95, 96},
      {INT, 212, 215}, {INT, 218, 223}, {INT, 226, 226}, {INT, 228, 228}, {INT, 230, 230}, {INT, 262, 262},
      {INT, 272, 275}, {INT, 287, 288}, {INT, 292, 292}, {INT, 300, 304}, {INT, 326, 326}, {INT, 343, 345},
      {BOOL, 74, 76},  {BOOL, 79, 79},  {BOOL, 83, 83},  {BOOL, 86, 86},  {BOOL, 88, 88},  {BOOL, 90, 90},
      {BOOL, 92, 92},  {BOOL, 94, 94},  {BOOL, 97, 97},  {BOOL, 172, 184}, {BOOL, 186, 186}, {BOOL, 188, 210},
      {BOOL, 216, 217}, {BOOL, 225, 225}, {BOOL, 227, 227}, {BOOL, 229, 229}, {BOOL, 263, 264}, {BOOL, 271, 271},
      {BOOL, 305, 305}, {BOOL, 336, 336}, {BOOL, 340, 340},
      {STRING, 21, 21}, {STRING, 32, 33}, {STRING, 234, 261}, {STRING, 284, 286}, {STRING, 289, 291},
      {STRING, 293, 294}, {STRING, 318, 325},
      {COLOR, 306, 311}, {COLOR, 342, 342},
      {PATH, 2, 2},    {PATH, 4, 4},    {PATH, 64, 67},  {PATH, 313, 316},
      {NOT_LOADED, 185, 185}, {NOT_LOADED, 187, 187}, {NOT_LOADED, 224, 224},
  };
  for (const Run& r : runs)
    if (id >= r.first && id <= r.last) return r.kind;
  // A table row added without a run here ends up at this point, unless the table test lists it as
  // special. ADD_FAILURE records the failure but does not leave the function, so a value must
  // still be returned.
  ADD_FAILURE() << "no type for " << id;
  return NOT_LOADED;
}

// Works in two passes over the table: the first writes a value derived from each row's id, the
// second loads once and derives the same value again. Because the values differ from row to row
// where the type allows, a row read under another row's key shows up.
TEST_F(LoaderTest, EveryTableRowIsReadUnderItsKeyWithItsType) {
  // Rows that the loader treats in its own way are covered by the tests below.
  const std::set<PropertyId> special = {15, 38, 70, 71, 211, 312};
  Ini ini;
  // A row with no default, or one not starting with T, is expected to read true. Choosing the
  // opposite means a row that merely kept its default would fail.
  auto expected_bool = [](const PropertyDef* row) {
    return !(row->default_text && row->default_text[0] == 'T');  // the opposite of the default
  };
  for (const PropertyDef* row = PROPERTY_KEY_TABLE; row->id != PROPERTY_TABLE_END; ++row) {
    if (special.count(row->id)) continue;
    std::string n = std::to_string(row->id);
    switch (kind_of(row->id)) {
      // Gives a different number for each id; id 17, for instance, is written and expected as 122.
      case INT: ini.set(row->section, row->key, std::to_string(row->id * 7 + 3)); break;
      case BOOL: ini.set(row->section, row->key, expected_bool(row) ? "T" : "F"); break;
      case NOT_LOADED: ini.set(row->section, row->key, "T"); break;
      case STRING: ini.set(row->section, row->key, "s" + n); break;
      case PATH: ini.set(row->section, row->key, "p" + n + ".bmp"); break;
      case COLOR:
        // The remainder keeps all three components within a byte, at most 201. They differ by one,
        // so swapped components are noticed: id 306 gives 106, 107 and 108.
        ini.set(row->section, std::string(row->key) + "_RED", std::to_string(row->id % 200));
        ini.set(row->section, std::string(row->key) + "_GREEN", std::to_string(row->id % 200 + 1));
        ini.set(row->section, std::string(row->key) + "_BLUE", std::to_string(row->id % 200 + 2));
        break;
    }
  }
  ASSERT_EQ(load(ini), 0);
  int checked = 0;
  for (const PropertyDef* row = PROPERTY_KEY_TABLE; row->id != PROPERTY_TABLE_END; ++row) {
    if (special.count(row->id)) continue;
    ++checked;
    PropertyId id = row->id;
    std::string n = std::to_string(id);
    switch (kind_of(id)) {
      case INT: EXPECT_EQ(get_int_property(id), id * 7 + 3) << row->key; break;
      case BOOL: EXPECT_EQ(get_bool_property(id), expected_bool(row)) << row->key; break;
      case NOT_LOADED: EXPECT_FALSE(get_bool_property(id)) << row->key; break;
      case STRING: EXPECT_EQ(str(id), "s" + n) << row->key; break;
      case PATH: EXPECT_EQ(str(id), data() + "\\p" + n + ".bmp") << row->key; break;
      case COLOR:
        EXPECT_EQ(get_color_property_rgb(id), (PropertyColor{static_cast<uint8_t>(id % 200),
                                                             static_cast<uint8_t>(id % 200 + 1),
                                                             static_cast<uint8_t>(id % 200 + 2)}))
            << row->key;
        break;
    }
  }
  // Guards against a table that ends early, where the loops would pass after checking too little:
  // 184 rows less the 6 special ones leaves 178.
  EXPECT_EQ(checked, 184 - static_cast<int>(special.size()));
}

TEST_F(LoaderTest, AbsentKeysGiveTheTableDefaults) {
  ASSERT_EQ(load(Ini()), 0);
  EXPECT_EQ(get_int_property(PROP_WINDOW_W), 600);
  EXPECT_EQ(get_int_property(PROP_REMOTE_IP_PORT), 46000);
  EXPECT_TRUE(get_bool_property(PROP_PBM_MAPI));
  EXPECT_FALSE(get_bool_property(PROP_TOG_PDATAF));
  EXPECT_FALSE(get_bool_property(PROP_Q_I_SENTRYT));  // no default in the settings file's table
  EXPECT_EQ(str(PROP_DEF_PLY_NAME), "Grundle");
  EXPECT_EQ(str(PROP_REMOTE_PPWD), "");
  EXPECT_EQ(str(PROP_SPLASH_SCREEN_FILE), data() + "\\bitmaps\\titles\\Title4.bmp");
  EXPECT_EQ(get_color_property_rgb(PROP_UP_BUTTON_COLOR), (PropertyColor{192, 192, 192}));
  EXPECT_EQ(str(PROP_DEFAULT_CONFIG_FILE_NAME), "");  // read under its own key with an empty default
}

TEST_F(LoaderTest, BuiltInValuesStandWhateverTheFileSays) {
  Ini ini;
  // No number checked below is 1 or 9 and no colour has a red of 1, so a checked property that
  // took its value from one of these keys would fail.
  ini.set("DISPLAY", "PROP_TT_SHOW_TIME", "1").set("GENERAL", "PROP_KEY_STEP_FACTOR", "9");
  ini.set("COLORS", "PROP_ENEMY_UNIT_COLOR_RED", "1");
  ASSERT_EQ(load(ini), 0);
  struct IntCase {
    PropertyId id;
    int32_t value;
  };
  const IntCase ints[] = {{329, 391}, {330, 390}, {331, 390}, {332, 392}, {334, 105}, {279, 5},  {280, 5},
                          {282, 40},  {281, 10},  {283, 0},   {297, 500}, {298, 3000}, {341, 200}, {299, 500},
                          {98, 200},  {23, 160},  {24, 160},  {25, 160},  {26, 96},   {27, 96},  {28, 96},
                          {36, 10},   {37, 10},   {51, 2}};
  for (const IntCase& c : ints) EXPECT_EQ(get_int_property(c.id), c.value) << c.id;
  EXPECT_EQ(str(PROP_295), "Brannock");
  EXPECT_EQ(str(PROP_296), "");
  struct ColorCase {
    PropertyId id;
    PropertyColor value;
  };
  const ColorCase colors[] = {{267, {255, 255, 0}}, {268, {255, 0, 0}},     {270, {255, 128, 64}},
                              {269, {255, 255, 255}}, {276, {255, 0, 0}}, {277, {0, 0, 0}},
                              {278, {0, 255, 0}},   {38, {60, 60, 60}}};
  for (const ColorCase& c : colors) EXPECT_EQ(get_color_property_rgb(c.id), c.value) << c.id;
}

TEST_F(LoaderTest, FoldersFollowTheirFullPathKeysFirst) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> keys;  // section PATHS
    PropertyId id;
    std::string expected;  // "@" stands for the Data folder
  };
  // The order tested is the _FULL key as it stands, then the plain key joined to the Data folder,
  // then the default joined likewise. Only the exact text XX in a full key means not set, so XXY
  // is taken as a folder.
  const Case cases[] = {
      {"relative default", {}, PROP_QSG_FILE_PATH, "@\\Games\\qsg"},
      {"relative key", {{"PROP_QSG_FILE_PATH", "Saves\\mine"}}, PROP_QSG_FILE_PATH, "@\\Saves\\mine"},
      {"full key wins", {{"PROP_QSG_FILE_PATH_FULL", "D:\\Saves"}, {"PROP_QSG_FILE_PATH", "x"}}, PROP_QSG_FILE_PATH,
       "D:\\Saves"},
      {"another row is not affected", {{"PROP_QSG_FILE_PATH_FULL", "D:\\Saves"}}, PROP_QTU_FILE_PATH,
       "@\\help\\tutorials"},
      {"tutorials honour their own full key", {{"PROP_QTU_FILE_PATH_FULL", "/opt/tut"}}, PROP_QTU_FILE_PATH,
       "/opt/tut"},
      {"AI scripts are always relative", {{"PROP_QAI_FILE_PATH_FULL", "/elsewhere"}}, PROP_QAI_FILE_PATH,
       "@\\AIScripts"},
      {"a present empty full key counts", {{"PROP_CONFIGURATION_FILE_PATH_FULL", ""}}, PROP_CONFIGURATION_FILE_PATH,
       ""},
      {"the last row", {{"PROP_TERR_DATABASE_FILE_PATH_FULL", "/db/terr"}}, PROP_TERR_DATABASE_FILE_PATH,
       "/db/terr"},
      {"the full key's text is taken exactly", {{"PROP_QMP_FILE_PATH_FULL", "XXY"}}, PROP_QMP_FILE_PATH, "XXY"},
      {"XX means not set", {{"PROP_QMP_FILE_PATH_FULL", "XX"}}, PROP_QMP_FILE_PATH, "@\\maps_scns\\qmp"},
  };
  const std::pair<PropertyId, const char*> defaults[] = {
      {14, "configs"},       {10, "Games\\qsg"},     {338, "AIScripts"}, {339, "help\\tutorials"},
      {337, "maps_scns"},    {16, "Players"},        {11, "Orders"},     {12, "maps_scns\\qsn"},
      {13, "maps_scns\\qmp"}, {31, "DB\\AI"},        {29, "DB\\Unit"},   {30, "DB\\Terr"}};
  for (const Case& c : cases) {
    Ini ini;
    for (const auto& kv : c.keys) ini.set("PATHS", kv.first, kv.second);
    ASSERT_EQ(load(ini), 0);
    // Replaces a leading @ with the Data folder, so "@\\Saves\\mine" becomes data() followed by
    // \Saves\mine. An empty expected text is fine here: index 0 of an empty std::string yields the
    // terminating zero, and the text stays empty.
    std::string expected = c.expected[0] == '@' ? data() + c.expected.substr(1) : c.expected;
    EXPECT_EQ(str(c.id), expected) << c.what;
  }
  ASSERT_EQ(load(Ini()), 0);
  for (const auto& d : defaults) EXPECT_EQ(str(d.first), data() + "\\" + d.second) << d.first;
}

TEST_F(LoaderTest, DefaultSortOrderIsKeptWithin0To7) {
  // Out-of-range numbers fall back to 0 and are not clamped to the nearest end: 8 and 9 give 0,
  // not 7. The pair 7 and 8 pins the upper edge.
  const std::pair<const char*, int32_t> cases[] = {{"9", 0}, {"7", 7}, {"0", 0}, {"3", 3}, {"8", 0}, {"-1", 0},
                                                   {"abc", 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(load(Ini().set("QUEUE", "PROP_Q_DEF_SORT", c.first)), 0);
    EXPECT_EQ(get_int_property(PROP_Q_DEF_SORT), c.second) << c.first;
  }
}

TEST_F(LoaderTest, FixedKeysOfSectionProps) {
  Ini ini;
  ini.set("PROPS", "PROP_HORZ_IND_BMP", "bitmaps\\h.bmp")
      .set("PROPS", "PROP_ANN_OLD_5", "a5.bmp")
      .set("PROPS", "PROP_KEY_FILE", "keys.txt")
      .set("PROPS", "PROP_DEF_EDGE_FILE", "edge.bmp")
      .set("PROPS", "PROP_SEL_TOP_PEN_COLOR_RED", "257")
      .set("PROPS", "PROP_SEL_TOP_PEN_COLOR_BLUE", "9")
      .set("FILES", "PROP_DEFAULT_CONFIG_FILE_NAME", "Mine.qcf");
  ASSERT_EQ(load(ini), 0);
  EXPECT_EQ(str(PROP_HORZ_IND_BMP), data() + "\\bitmaps\\h.bmp");
  EXPECT_EQ(str(PROP_ANN_OLD_5), data() + "\\a5.bmp");
  EXPECT_EQ(str(PROP_KEY_FILE), data() + "\\keys.txt");
  EXPECT_EQ(str(PROP_TREE_BMP_FILE), data() + "\\");  // absent: the Data folder and a backslash
  EXPECT_EQ(str(PROP_DEF_EDGE_FILE), "edge.bmp");      // a plain text, not a path
  EXPECT_EQ(str(PROP_DEF_UNKNOWN_FILE), "");
  EXPECT_EQ(str(PROP_DEFAULT_CONFIG_FILE_NAME), "Mine.qcf");
  // A component keeps only its low eight bits, so 257 is stored as 1. Green has no key in the file
  // and reads as 0.
  EXPECT_EQ(get_color_property_rgb(PROP_SEL_TOP_PEN_COLOR), (PropertyColor{1, 0, 9}));
  EXPECT_EQ(get_color_property_rgb(PROP_INFO_TOP_PEN_COLOR), PropertyColor{});
  // The production font: its name, and a usable size when none is given.
  EXPECT_EQ(str(PROP_INFO_PROD_FONT_NAME), "Arial Bold");
  EXPECT_EQ(get_int_property(PROP_INFO_PROD_FONT_SIZE), 8);
  ASSERT_EQ(load(Ini().set("PROPS", "PROP_INFO_PROD_FONT_NAME", "Verdana").set("PROPS", "PROP_INFO_PROD_FONT_SIZE", "11")), 0);
  EXPECT_EQ(str(PROP_INFO_PROD_FONT_NAME), "Verdana");
  EXPECT_EQ(get_int_property(PROP_INFO_PROD_FONT_SIZE), 11);
}

TEST_F(LoaderTest, PaletteAndItsCount) {
  Ini ini;
  // Announces two sets but gives the text of only the first, so the second has to be filled from
  // defaults.
  ini.set("PLY_COLORS", "PROP_NUMBER_PLY_COLORS", "2").set("PLY_COLORS", "PROP_PLY_P_1", "[10][20][30]");
  ASSERT_EQ(load(ini), 0);
  EXPECT_EQ(get_int_property(PROP_NUMBER_PLY_COLORS), 2);
  ASSERT_EQ(player_colors().size(), 2u);
  // The first argument picks the component and the second the set, both counted from 0: (2, 0) is
  // the 30 of [10][20][30], and (0, 1) belongs to the set that has no key.
  EXPECT_EQ(get_player_color_component(2, 0), 30);
  EXPECT_EQ(get_player_color_component(0, 1), 255);
  EXPECT_EQ(get_player_color_component(3, 2), 96);  // no third set: the built-in default

  // A huge count is cut to the maximum, so a number in the file cannot decide how many sets are
  // made.
  ASSERT_EQ(load(Ini().set("PLY_COLORS", "PROP_NUMBER_PLY_COLORS", "123456789")), 0);
  EXPECT_EQ(get_int_property(PROP_NUMBER_PLY_COLORS), kMaxPlayerColorSets);
}

TEST_F(LoaderTest, ListingServiceHostsAreNumberedFrom0) {
  ASSERT_EQ(load(Ini().set("INET", "PROP_CONN_SVC_NUM", "2")), 0);
  // Kept as a reference across the later loads in this test, so it has to go on showing the lists
  // as each load refills them.
  const ServiceHostLists& h = service_host_lists();
  ASSERT_EQ(h.count(), 2);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(h.hosts[j], "0");
    EXPECT_EQ(h.ports[j], 80);
    EXPECT_EQ(h.pages[j], DEFAULT_SERVICE_HOST_PAGE);
    EXPECT_EQ(h.host_locations[j], "0");
    EXPECT_EQ(h.user_count_locations[j], "0");
    EXPECT_EQ(h.count_locations[j], "0");
  }

  Ini ini;
  // With a count of 1 only index 0 is read, so the key ending in _1 must have no effect.
  ini.set("INET", "PROP_CONN_SVC_NUM", "1")
      .set("INET", "PROP_CONN_SVC_HOST_0", "list.example.org")
      .set("INET", "PROP_CONN_SVC_HOST_PAGE_0", "http://list.example.org/")
      .set("INET", "PROP_CONN_SVC_HOST_PORT_0", "8080")
      .set("INET", "PROP_CONN_SVC_HLOC_0", "/adv")
      .set("INET", "PROP_CONN_SVC_UCLOC_0", "/ref")
      .set("INET", "PROP_CONN_SVC_CLOC_0", "/list")
      .set("INET", "PROP_CONN_SVC_HOST_1", "ignored");
  ASSERT_EQ(load(ini), 0);
  ASSERT_EQ(h.count(), 1);
  EXPECT_EQ(h.hosts[0], "list.example.org");
  EXPECT_EQ(h.pages[0], "http://list.example.org/");
  EXPECT_EQ(h.ports[0], 8080);
  EXPECT_EQ(h.host_locations[0], "/adv");
  EXPECT_EQ(h.user_count_locations[0], "/ref");
  EXPECT_EQ(h.count_locations[0], "/list");

  // Both ends of the count's range: -3 becomes 0 and 1000000000 becomes kMaxServiceHosts. The
  // lists are parallel and indexed together, so they must keep equal lengths after the cut as
  // well.
  for (const char* n : {"-3", "1000000000"}) {
    ASSERT_EQ(load(Ini().set("INET", "PROP_CONN_SVC_NUM", n)), 0);
    EXPECT_EQ(h.count(), n[0] == '-' ? 0 : kMaxServiceHosts) << n;
    EXPECT_EQ(h.pages.size(), h.hosts.size());
    EXPECT_EQ(h.count_locations.size(), h.hosts.size());
  }
}

TEST_F(LoaderTest, SavedValuesComeBackAtTheNextStart) {
  ASSERT_EQ(load(Ini().set("SETUP", "PROP_DEF_PLY_NAME", "Vessa")), 0);
  EXPECT_EQ(str(PROP_DEF_PLY_NAME), "Vessa");

  // Saving a null text removes the player's own key instead of storing an empty one, which lets
  // the installation's value show through after the reload.
  set_string_property(PROP_DEF_PLY_NAME, nullptr);
  save_string_property(PROP_DEF_PLY_NAME);
  set_int_property(PROP_WINDOW_H, 777);
  save_int_property(PROP_WINDOW_H);
  set_bool_property(PROP_EDIT_NUM_CITIES_RAND, true);
  save_bool_property(PROP_EDIT_NUM_CITIES_RAND);
  set_color_property(PROP_DEF_BACKGROUND_COLOR, {1, 2, 3});
  save_color_property(PROP_DEF_BACKGROUND_COLOR);
  set_color_property(PROP_NEUTRAL_PLAYER_PRIMARY_COLOR, {200, 201, 202});
  save_color_property(PROP_NEUTRAL_PLAYER_PRIMARY_COLOR);
  set_color_property(PROP_NEUTRAL_PLAYER_SECONDARY_COLOR, {7, 8, 9});
  save_color_property(PROP_NEUTRAL_PLAYER_SECONDARY_COLOR);
  add_recent_file("one.qsg", "/games");
  add_recent_file("two.qsg", "/games");
  // Adding a known file again moves it to the front instead of listing it twice: one, then
  // two-one, then one-two, hence the count of 2 below. No save call follows, yet the entries must
  // survive the reload.
  add_recent_file("one.qsg", "/games");

  // Uses reload() and not load(), which would write Properties.ini anew; here the file and the
  // saved values must be read just as they are.
  ASSERT_EQ(reload(), 0);
  // The key removed from the player's settings reads as the installation's again.
  EXPECT_EQ(str(PROP_DEF_PLY_NAME), "Vessa");
  EXPECT_EQ(get_int_property(PROP_WINDOW_H), 777);
  EXPECT_TRUE(get_bool_property(PROP_EDIT_NUM_CITIES_RAND));
  EXPECT_EQ(get_color_property_rgb(PROP_DEF_BACKGROUND_COLOR), (PropertyColor{1, 2, 3}));
  EXPECT_EQ(get_color_property_rgb(PROP_NEUTRAL_PLAYER_PRIMARY_COLOR), (PropertyColor{200, 201, 202}));
  EXPECT_EQ(get_color_property_rgb(PROP_NEUTRAL_PLAYER_SECONDARY_COLOR), (PropertyColor{7, 8, 9}));
  EXPECT_EQ(str(PROP_RECENT_FN1), "one.qsg");
  EXPECT_EQ(str(PROP_RECENT_FN2), "two.qsg");
  EXPECT_EQ(count_recent_files(), 2);
}

TEST_F(LoaderTest, TheRepositoryDataFolderLoads) {
  const std::string source = QUORVALE_SOURCE_DIR;
  setenv("QUORVALE_INSTALL_DIR", source.c_str(), 1);  // the fixture restores it
  // Called directly because load() would write its file into the temporary installation, while the
  // folder read here is the source tree. SetUp has already emptied the store.
  ASSERT_EQ(load_properties(), 0);
  // The same twelve folder properties whose defaults are checked above, this time required to
  // exist on disk. The stored paths contain backslashes, so plat::is_directory has to accept that
  // form.
  for (PropertyId id : {14, 10, 338, 339, 337, 16, 11, 12, 13, 31, 29, 30})
    EXPECT_TRUE(plat::is_directory(str(id))) << id << " " << str(id);
  EXPECT_GT(get_int_property(PROP_NUMBER_PLY_COLORS), 0);
  EXPECT_EQ(get_int_property(PROP_INFO_PROD_FONT_SIZE), 8);
  EXPECT_EQ(str(PROP_KEY_FILE), source + "\\Data\\keys.txt");
  EXPECT_EQ(str(PROP_DEFAULT_CONFIG_FILE_NAME), "AllDefault.qcf");
  EXPECT_EQ(str(PROP_REMOTE_IP_ADDR), "localhost");
  EXPECT_EQ(get_color_property_rgb(PROP_DEF_BACKGROUND_COLOR), (PropertyColor{60, 60, 60}));
}

}  // namespace
