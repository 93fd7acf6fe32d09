/*
 * Finds the installation folder in the registry, opens the settings file below it and copies its
 * values into the property store, mixed with values built into the code. Three routes lead there:
 * read_runs hands ranges of ids to the typed readers, Loader reads keys spelled out in its own
 * tables and calls, and plain set calls store constants. load_properties drives them in a fixed
 * sequence and raises the loaded flag as its last act. Both ways to fail come before the first
 * settings read, so an attempt that gets past them runs on to the end.
 */
#include "settings/settings_loader.h"

#include <cstdio>
#include <string>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "settings/property_store.h"
#include "settings/util.h"

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to this source file. service_hosts stores it for a host whose own
// page key is absent.
const char* const DEFAULT_SERVICE_HOST_PAGE = "https://lobby.quorvale.example/";

namespace {

// Reads under the loader's own keys take values of up to 999 characters.
constexpr int kFixedKeyLimit = 999;

// The size that an absent PROP_INFO_PROD_FONT_SIZE gives: the production font
// must have a size, and the key's other default is a font name.
constexpr const char* kDefaultProdFontSize = "8";

// The background colour (60, 60, 60) that stands when the settings file has none saved.
constexpr const char* kBuiltinBackgroundChannel = "60";

// One folder property with two ways to be configured: a full path taken as it stands, or a path
// relative to the Data folder. Loader::folders tries full_key first and falls back to the relative
// pair.
struct FolderRow {
  PropertyId id;
  const char* full_key;  // null: the folder is always below the Data folder
  const char* relative_key;
  // Stands in when relative_key is absent and is itself joined to the Data folder, so it is
  // written without a leading backslash.
  const char* relative_default;
};

// The rows do not depend on each other, so their order is free. PROP_QAI_FILE_PATH is the one row
// without a full key: the settings file can only name that folder relative to Data.
const FolderRow kFolders[] = {
    {PROP_CONFIGURATION_FILE_PATH, "PROP_CONFIGURATION_FILE_PATH_FULL", "PROP_CONFIGURATION_FILE_PATH", "configs"},
    {PROP_QSG_FILE_PATH, "PROP_QSG_FILE_PATH_FULL", "PROP_QSG_FILE_PATH", "Games\\qsg"},
    {PROP_QAI_FILE_PATH, nullptr, "PROP_QAI_FILE_PATH", "AIScripts"},
    {PROP_QTU_FILE_PATH, "PROP_QTU_FILE_PATH_FULL", "PROP_QTU_FILE_PATH", "help\\tutorials"},
    {PROP_QMD_FILE_PATH, "PROP_QMD_FILE_PATH_FULL", "PROP_QMD_FILE_PATH", "maps_scns"},
    {PROP_PLAYER_FILE_PATH, "PROP_PLAYER_FILE_PATH_FULL", "PROP_PLAYER_FILE_PATH", "Players"},
    {PROP_QOS_FILE_PATH, "PROP_QOS_FILE_PATH_FULL", "PROP_QOS_FILE_PATH", "Orders"},
    {PROP_QSN_FILE_PATH, "PROP_QSN_FILE_PATH_FULL", "PROP_QSN_FILE_PATH", "maps_scns\\qsn"},
    {PROP_QMP_FILE_PATH, "PROP_QMP_FILE_PATH_FULL", "PROP_QMP_FILE_PATH", "maps_scns\\qmp"},
    {PROP_AI_DATABASE_FILE_PATH, "PROP_AI_DATABASE_FILE_PATH_FULL", "PROP_AI_DATABASE_FILE_PATH", "DB\\AI"},
    {PROP_UNIT_DATABASE_FILE_PATH, "PROP_UNIT_DATABASE_FILE_PATH_FULL", "PROP_UNIT_DATABASE_FILE_PATH", "DB\\Unit"},
    {PROP_TERR_DATABASE_FILE_PATH, "PROP_TERR_DATABASE_FILE_PATH_FULL", "PROP_TERR_DATABASE_FILE_PATH", "DB\\Terr"},
};

// Key text and property id side by side. Nothing checks that the two agree, so a mismatched row
// would store one key's value under another property.
struct FixedKey {
  const char* key;
  PropertyId id;
};

// Map and information-window bitmaps below the Data folder.
const FixedKey kPropsPaths1[] = {
    {"PROP_HORZ_IND_BMP", PROP_HORZ_IND_BMP},
    {"PROP_VERT_IND_BMP", PROP_VERT_IND_BMP},
    {"PROP_INFO_NO_PROD_BMP", PROP_INFO_NO_PROD_BMP},
    {"PROP_INFO_NO_CONST_BMP", PROP_INFO_NO_CONST_BMP},
    {"PROP_WEATHER_FOG_BMP", PROP_WEATHER_FOG_BMP},
    {"PROP_WEATHER_RAIN_BMP", PROP_WEATHER_RAIN_BMP},
    {"PROP_WEATHER_STORM_BMP", PROP_WEATHER_STORM_BMP},
    {"PROP_WEATHER_FLARES_BMP", PROP_WEATHER_FLARES_BMP},
    {"PROP_WEATHER_SUN_BMP", PROP_WEATHER_SUN_BMP},
    {"PROP_IMPORTANT_BMP", PROP_IMPORTANT_BMP},
    {"PROP_CAPITAL_BMP", PROP_CAPITAL_BMP},
    {"PROP_RESOURCE_BMP", PROP_RESOURCE_BMP},
    {"PROP_ROAD_BMP", PROP_ROAD_BMP},
    {"PROP_MINE_BMP", PROP_MINE_BMP},
    {"PROP_KOTH_BMP", PROP_KOTH_BMP},
    {"PROP_CTF_BMP", PROP_CTF_BMP},
    {"PROP_WASTELAND_BMP", PROP_WASTELAND_BMP},
    {"PROP_WEATHER_CLOUDS_BMP", PROP_WEATHER_CLOUDS_BMP},
};

// Pen colours and the neutral player's colours.
const FixedKey kPropsColors[] = {
    {"PROP_INFO_TOP_PEN_COLOR", PROP_INFO_TOP_PEN_COLOR},
    {"PROP_INFO_BOTTOM_PEN_COLOR", PROP_INFO_BOTTOM_PEN_COLOR},
    {"PROP_SEL_BOTTOM_PEN_COLOR", PROP_SEL_BOTTOM_PEN_COLOR},
    {"PROP_SEL_TOP_PEN_COLOR", PROP_SEL_TOP_PEN_COLOR},
    {"PROP_ACT_DIS_TOP_PEN_COLOR", PROP_ACT_DIS_TOP_PEN_COLOR},
    {"PROP_ACT_DIS_BOTTOM_PEN_COLOR", PROP_ACT_DIS_BOTTOM_PEN_COLOR},
    {"PROP_ACT_ENA_TOP_PEN_COLOR", PROP_ACT_ENA_TOP_PEN_COLOR},
    {"PROP_ACT_ENA_BOTTOM_PEN_COLOR", PROP_ACT_ENA_BOTTOM_PEN_COLOR},
    {"PROP_NEUTRAL_PLAYER_PRIMARY_COLOR", PROP_NEUTRAL_PLAYER_PRIMARY_COLOR},
    {"PROP_NEUTRAL_PLAYER_SECONDARY_COLOR", PROP_NEUTRAL_PLAYER_SECONDARY_COLOR},
};

// Cursors, tab images and the tree images.
const FixedKey kPropsPaths2[] = {
    {"PROP_SURVEY_CURSOR_BMP", PROP_SURVEY_CURSOR_BMP},
    {"PROP_INFOTAB_BMP", PROP_INFOTAB_BMP},
    {"PROP_EDITTAB_BMP", PROP_EDITTAB_BMP},
    {"PROP_TREE_BMP_FILE", PROP_TREE_BMP_FILE},
};

// The terrain database start path, side-bar images, sound-panel images,
// announcement images and the hot-key file.
const FixedKey kPropsPaths3[] = {
    {"PROP_START_TDB_PATH", PROP_START_TDB_PATH},
    {"PROP_SIDE_ACT_CLEAR_ORDERS", PROP_SIDE_ACT_CLEAR_ORDERS},
    {"PROP_SIDE_ACT_WAIT", PROP_SIDE_ACT_WAIT},
    {"PROP_SIDE_ACT_IGNORE", PROP_SIDE_ACT_IGNORE},
    {"PROP_SIDE_ACT_CONTINUE", PROP_SIDE_ACT_CONTINUE},
    {"PROP_SIDE_ACT_SENTRY", PROP_SIDE_ACT_SENTRY},
    {"PROP_SIDE_ACT_DISBAND", PROP_SIDE_ACT_DISBAND},
    {"PROP_SIDE_ACT_HOME", PROP_SIDE_ACT_HOME},
    {"PROP_SIDE_ACT_EXPLORE", PROP_SIDE_ACT_EXPLORE},
    {"PROP_SIDE_ACT_DIG_IN", PROP_SIDE_ACT_DIG_IN},
    {"PROP_SIDE_ACT_SLEEP", PROP_SIDE_ACT_SLEEP},
    {"PROP_SIDE_ACT_REST", PROP_SIDE_ACT_REST},
    {"PROP_SIDE_ACT_RANGE_FIRE", PROP_SIDE_ACT_RANGE_FIRE},
    {"PROP_SIDE_ACT_LOAD", PROP_SIDE_ACT_LOAD},
    {"PROP_SIDE_ACT_LOAD_NODEF", PROP_SIDE_ACT_LOAD_NODEF},
    {"PROP_SIDE_ACT_UNLOAD", PROP_SIDE_ACT_UNLOAD},
    {"PROP_SIDE_ACT_LOAD_FULL", PROP_SIDE_ACT_LOAD_FULL},
    {"PROP_SIDE_ACT_LOAD_FULL_NODEF", PROP_SIDE_ACT_LOAD_FULL_NODEF},
    {"PROP_SIDE_ACT_UNLOAD_EMPTY", PROP_SIDE_ACT_UNLOAD_EMPTY},
    {"PROP_SIDE_ACT_DROP", PROP_SIDE_ACT_DROP},
    {"PROP_SIDE_ACT_PICKUP", PROP_SIDE_ACT_PICKUP},
    {"PROP_SIDE_ACT_SUSPEND", PROP_SIDE_ACT_SUSPEND},
    {"PROP_SIDE_ACT_MORPH", PROP_SIDE_ACT_MORPH},
    {"PROP_SIDE_ACT_MINE", PROP_SIDE_ACT_MINE},
    {"PROP_SIDE_ACT_EXPLOIT", PROP_SIDE_ACT_EXPLOIT},
    {"PROP_SIDE_ACT_DETONATE", PROP_SIDE_ACT_DETONATE},
    {"PROP_SIDE_ACT_WAKE", PROP_SIDE_ACT_WAKE},
    {"PROP_SIDE_ACT_PRODUCTION", PROP_SIDE_ACT_PRODUCTION},
    {"PROP_SIDE_ACT_CONSTRUCTION", PROP_SIDE_ACT_CONSTRUCTION},
    {"PROP_SIDE_ACT_SUPPLY_PROD", PROP_SIDE_ACT_SUPPLY_PROD},
    {"PROP_SIDE_ACT_SUPPLY_DRAIN", PROP_SIDE_ACT_SUPPLY_DRAIN},
    {"PROP_SIDE_ACT_REPAIR", PROP_SIDE_ACT_REPAIR},
    {"PROP_SIDE_ACT_UNLOAD_POST", PROP_SIDE_ACT_UNLOAD_POST},
    {"PROP_SIDE_ACT_TAKEOFF", PROP_SIDE_ACT_TAKEOFF},
    {"PROP_SIDE_ACT_LAND", PROP_SIDE_ACT_LAND},
    {"PROP_SIDE_ACT_BUILD_ROAD", PROP_SIDE_ACT_BUILD_ROAD},
    {"PROP_SIDE_ACT_DESTROY_ROAD", PROP_SIDE_ACT_DESTROY_ROAD},
    {"PROP_SIDE_ACT_RISE", PROP_SIDE_ACT_RISE},
    {"PROP_SIDE_ACT_DIVE", PROP_SIDE_ACT_DIVE},
    {"PROP_SIDE_ACT_LAUNCH", PROP_SIDE_ACT_LAUNCH},
    {"PROP_SIDE_ACT_REENTER", PROP_SIDE_ACT_REENTER},
    {"PROP_SIDE_CMD_ONE_BEFORE", PROP_SIDE_CMD_ONE_BEFORE},
    {"PROP_SIDE_CMD_ONE_AFTER", PROP_SIDE_CMD_ONE_AFTER},
    {"PROP_SIDE_CMD_REPLACE", PROP_SIDE_CMD_REPLACE},
    {"PROP_SIDE_CMD_UP", PROP_SIDE_CMD_UP},
    {"PROP_SIDE_CMD_DOWN", PROP_SIDE_CMD_DOWN},
    {"PROP_SIDE_CMD_DELETE", PROP_SIDE_CMD_DELETE},
    {"PROP_SND_ARROW_BMP", PROP_SND_ARROW_BMP},
    {"PROP_SND_SQUARE_BMP", PROP_SND_SQUARE_BMP},
    {"PROP_SND_RSQUARE_BMP", PROP_SND_RSQUARE_BMP},
    {"PROP_ANN_DIGIN", PROP_ANN_DIGIN},
    {"PROP_ANN_SENTRY", PROP_ANN_SENTRY},
    {"PROP_ANN_SLEEP", PROP_ANN_SLEEP},
    {"PROP_ANN_OLD_1", PROP_ANN_OLD_1},
    {"PROP_ANN_OLD_2", PROP_ANN_OLD_2},
    {"PROP_ANN_OLD_3", PROP_ANN_OLD_3},
    {"PROP_ANN_OLD_4", PROP_ANN_OLD_4},
    {"PROP_ANN_OLD_5", PROP_ANN_OLD_5},
    {"PROP_ANN_OLD_6", PROP_ANN_OLD_6},
    {"PROP_ANN_OLD_7", PROP_ANN_OLD_7},
    {"PROP_ANN_OLD_8", PROP_ANN_OLD_8},
    {"PROP_ANN_OLD_9", PROP_ANN_OLD_9},
    {"PROP_ANN_OLD_9P", PROP_ANN_OLD_9P},
    {"PROP_KEY_FILE", PROP_KEY_FILE},
    {"PROP_ANN_LAND", PROP_ANN_LAND},
    {"PROP_ANN_MOVED", PROP_ANN_MOVED},
    {"PROP_ANN_CRIP", PROP_ANN_CRIP},
    {"PROP_ANN_REENTER", PROP_ANN_REENTER},
    {"PROP_ANN_READY1", PROP_ANN_READY1},
    {"PROP_ANN_READY2", PROP_ANN_READY2},
    {"PROP_ANN_READY3", PROP_ANN_READY3},
    {"PROP_ANN_READY4", PROP_ANN_READY4},
    {"PROP_ANN_READY5", PROP_ANN_READY5},
    {"PROP_ANN_READY0", PROP_ANN_READY0},
};

// Selects the typed reader in read_runs. The switch there has one case per value and no default,
// so a new kind without a case would have its runs skipped silently.
enum Kind { K_INT, K_BOOL, K_STRING, K_COLOR, K_PATH };

// One run of table-backed ids read with the same typed reader.
struct Run {
  // Applies to the whole range, so an id of another type inside it would go through the wrong
  // reader. That is why the lists below start a new entry where the type changes.
  Kind kind;
  PropertyId first;
  PropertyId last;  // inclusive
};

// Walks each range by id value, so what is read depends on the order in which PropertyId declares
// its ids: an id inserted between the two ends is read as well, with that range's kind. A single
// id is written with first equal to last; a range whose first lies above its last reads nothing.
void read_runs(const Run* runs, size_t count, const char* ini) {
  for (size_t r = 0; r < count; ++r) {
    for (PropertyId id = runs[r].first; id <= runs[r].last; ++id) {
      switch (runs[r].kind) {
        case K_INT: read_int_property(id, ini); break;
        case K_BOOL: read_bool_property(id, ini); break;
        case K_STRING: read_string_property(id, ini); break;
        case K_COLOR: read_color_property(id, ini); break;
        case K_PATH: read_path_property(id, ini); break;
      }
    }
  }
}

// Lets a caller pass a braced list directly: N is deduced from the number of entries, and the
// temporary array lives until the call returns.
template <size_t N>
void read_runs(const Run (&runs)[N], const char* ini) {
  // The extra count argument selects the pointer overload, so this is not a recursion.
  read_runs(runs, N, ini);
}

// Carries the two strings that the fixed-key reads share, the Data folder and the settings file
// path. Its methods are const and keep no results: what they read goes back to the caller, into
// the property store or into the host lists.
class Loader {
 public:
  // Takes the strings by value and moves them in, so the loader owns its copies and does not
  // depend on the caller's.
  Loader(std::string data, std::string ini) : m_data(std::move(data)), m_ini(std::move(ini)) {}

  // The common entry for reads under fixed keys: the file and the length limit are filled in here,
  // and def is what an absent key yields.
  std::string text(const char* section, const char* key, const char* def) const {
    return plat::get_profile_string(section, key, def, m_ini, kFixedKeyLimit);
  }

  // The Data folder, a backslash and the text.
  std::string below_data(const std::string& relative) const { return m_data + "\\" + relative; }

  // An absent key still sets its property: the default is empty text, so below_data yields the
  // Data folder with a trailing backslash. A saved value is appended as it stands and so has to be
  // relative to Data.
  void fixed_paths(const FixedKey* keys, size_t count) const {
    for (size_t i = 0; i < count; ++i)
      set_string_property(keys[i].id, below_data(text("PROPS", keys[i].key, "")).c_str());
  }
  // Deduces the table's length, so a table can gain or lose rows without a count to keep in step.
  template <size_t N>
  void fixed_paths(const FixedKey (&keys)[N]) const {
    fixed_paths(keys, N);
  }

  // Builds a colour from three keys, the given one followed by _RED, _GREEN and _BLUE. The default
  // applies to each channel on its own: with "60" as def and only the red key present, holding
  // 200, the result is (200, 60, 60).
  PropertyColor color(const char* section, const std::string& key, const char* def) const {
    auto channel = [&](const char* suffix) {
      int32_t v = parse_decimal(text(section, (key + suffix).c_str(), def).c_str());
      // Keeps the low eight bits instead of clamping: 300 becomes 44 and -1 becomes 255.
      return static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu);
    };
    PropertyColor c;
    c.red = channel("_RED");
    c.green = channel("_GREEN");
    c.blue = channel("_BLUE");
    return c;
  }

  // Reads one or two keys per row. With PROP_QMD_FILE_PATH_FULL set to D:\maps that text is stored
  // unchanged; with both of the row's keys absent the property becomes the Data folder followed by
  // \maps_scns.
  void folders() const {
    for (const FolderRow& row : kFolders) {
      std::string folder;
      bool full = false;
      if (row.full_key) {
        // The marker XX is needed because the read returns text alone and cannot otherwise tell a
        // missing key from an empty one. A key whose value is XX itself therefore counts as
        // missing.
        folder = text("PATHS", row.full_key, "XX");
        // A present key counts even when it is empty.
        full = compare_strings(folder.c_str(), "XX") != 0;
      }
      // The relative key is consulted only here, so a full path wins when the file holds both.
      if (!full) folder = below_data(text("PATHS", row.relative_key, row.relative_default));
      set_string_property(row.id, folder.c_str());
    }
  }

  // Fills six parallel lists: entry j of each describes the same host, so all six must grow in
  // every pass of the loop. It appends without clearing first; a retry after a failure still gives
  // no duplicates, because the failing returns of load_properties come before this call.
  void service_hosts() const {
    ServiceHostLists& hosts = service_host_lists();
    int32_t n = parse_decimal(text("INET", "PROP_CONN_SVC_NUM", "0").c_str());
    // Only the upper end needs a limit: 250 becomes 100, while zero or a negative count such as -3
    // simply gives the loop nothing to do.
    if (n > kMaxServiceHosts) n = kMaxServiceHosts;
    // Reused for each key of the loop. The longest prefix has 24 characters and j stays below 100,
    // so at most 26 characters and the terminator have to fit.
    char key[64];
    // Each call overwrites the shared key buffer. The calls can follow one another because the
    // value comes back as a string of its own, not as a pointer into the buffer.
    auto value = [&](const char* format, int32_t j, const char* def) {
      std::snprintf(key, sizeof key, format, static_cast<int>(j));
      return text("INET", key, def);
    };
    for (int32_t j = 0; j < n; ++j) {
      // Keys are numbered from 0, so a count of 2 reads PROP_CONN_SVC_HOST_0 and
      // PROP_CONN_SVC_HOST_1. A missing key does not end the loop: its default is stored, which
      // keeps the positions in the lists aligned.
      hosts.hosts.push_back(value("PROP_CONN_SVC_HOST_%d", j, "0"));
      hosts.pages.push_back(value("PROP_CONN_SVC_HOST_PAGE_%d", j, DEFAULT_SERVICE_HOST_PAGE));
      hosts.ports.push_back(parse_decimal(value("PROP_CONN_SVC_HOST_PORT_%d", j, "80").c_str()));
      hosts.host_locations.push_back(value("PROP_CONN_SVC_HLOC_%d", j, "0"));
      hosts.user_count_locations.push_back(value("PROP_CONN_SVC_UCLOC_%d", j, "0"));
      hosts.count_locations.push_back(value("PROP_CONN_SVC_CLOC_%d", j, "0"));
    }
  }

  const std::string& ini() const { return m_ini; }

 private:
  std::string m_data;
  std::string m_ini;
};

}  // namespace

// Status 2 is decided before status 1, so without an installation folder the settings file is not
// looked for.
int load_properties() {
  // Without this test a second call would append the service hosts to their lists once more.
  if (properties_loaded()) return PROPERTIES_LOADED;
  init_property_defs();

  // Stored before the first check that can fail, so these five values are set even when the call
  // ends with status 1 or 2.
  set_int_property(PROP_329, 391);
  set_int_property(PROP_330, 390);
  set_int_property(PROP_331, 390);
  set_int_property(PROP_332, 392);
  set_int_property(PROP_334, 105);

  // An absent registry value and an empty one are treated alike: both become empty text and lead
  // to status 2. PROP_1 is written in either case, replacing what an earlier attempt left there.
  std::string install = plat::registry_get(plat::kProductKey, "INSTALL_DIR").value_or("");
  set_string_property(PROP_1, install.c_str());
  if (install.empty()) return PROPERTIES_NO_INSTALL_DIR;

  // With C:\Game as the installation folder, the two paths become C:\Game\Data and
  // C:\Game\Data\Properties.ini.
  std::string data = install + "\\Data";
  std::string ini_path = data + "\\Properties.ini";
  // Opened only to learn whether the file can be read, and closed at once; the values come later
  // through the profile readers. No read below is checked for failure, so this is the last point
  // at which status 1 can arise.
  std::FILE* probe = plat::open_file(ini_path, "r");
  if (!probe) return PROPERTIES_NO_SETTINGS_FILE;
  std::fclose(probe);
  // Written only once the settings file has opened. After status 1, PROP_1 holds the installation
  // folder while this call has not touched PROP_317.
  set_string_property(PROP_317, data.c_str());

  // Some 400 settings are read below: the file is parsed once for all of them.
  const plat::ProfileReadScope one_parse(ini_path);
  const Loader load(data, ini_path);
  // Points into ini_path, which must therefore stay unchanged until the last read below. The
  // loader works from its own copy.
  const char* ini = ini_path.c_str();

  read_runs({{K_PATH, PROP_USEC_BASE, PROP_EXTRA_BASE}}, ini);
  load.folders();
  // Four of these five entries name a single id, with first and last the same because the end of a
  // range is inclusive.
  read_runs({{K_PATH, PROP_BLANK_TERRAIN, PROP_EXPLODE_BMP},
             {K_PATH, PROP_MUSHROOM_BMP, PROP_MUSHROOM_BMP},
             {K_PATH, PROP_FIRING_BMP, PROP_FIRING_BMP},
             {K_PATH, PROP_SPLASH_SCREEN_FILE, PROP_SPLASH_SCREEN_FILE},
             {K_PATH, PROP_ACTIVE_CURSOR_BMP, PROP_ACTIVE_CURSOR_BMP}},
            ini);
  load.fixed_paths(kPropsPaths1);
  // Each of these colours is spread over three entries of section PROPS: PROP_SEL_TOP_PEN_COLOR,
  // for example, is read from PROP_SEL_TOP_PEN_COLOR_RED, _GREEN and _BLUE.
  for (const FixedKey& k : kPropsColors) set_color_property(k.id, load.color("PROPS", k.key, ""));

  // From here to the next read_runs call the values are constants, stored without consulting the
  // settings file.
  set_color_property(PROP_ENEMY_UNIT_COLOR, {255, 255, 0});
  set_color_property(PROP_ACTIVE_MV_UNIT_COLOR, {255, 0, 0});
  set_color_property(PROP_PENDING_MV_UNIT_COLOR, {255, 128, 64});
  set_color_property(PROP_INACTIVE_UNIT_COLOR, {255, 255, 255});
  set_color_property(PROP_276, {255, 0, 0});
  set_color_property(PROP_277, {0, 0, 0});
  set_color_property(PROP_GROUP_BOX_COLOR, {0, 255, 0});

  set_int_property(PROP_KEY_STEP_FACTOR, 5);
  set_int_property(PROP_280, 5);
  set_int_property(PROP_282, 40);
  set_int_property(PROP_281, 10);
  set_int_property(PROP_283, 0);

  read_runs({{K_BOOL, PROP_PBM_MAPI, PROP_PBM_MAPI},
             {K_INT, PROP_REMOTE_IP_PORT, PROP_REMOTE_IP_PORT},
             {K_STRING, PROP_REMOTE_PNAME, PROP_REMOTE_PPWD},
             {K_STRING, PROP_REMOTE_IP_ADDR, PROP_REMOTE_IP_ADDR},
             {K_STRING, PROP_REMOTE_GPWD, PROP_REMOTE_GPWD},
             {K_INT, PROP_HOST_IP_PORT, PROP_HOST_IP_PORT},
             {K_INT, PROP_CONN_ACCEPT_NUM, PROP_CONN_ACCEPT_NUM},
             {K_STRING, PROP_HOST_GPWD, PROP_HOST_CHAT_NAME},
             {K_STRING, PROP_CONN_TITLE, PROP_CONN_DESC}},
            ini);

  set_string_property(PROP_296, "");
  set_int_property(PROP_TT_SHOW_TIME, 500);
  set_int_property(PROP_TT_HIDE_TIME, 3000);
  set_int_property(PROP_MAP_SCROLL_TIME, 200);
  set_string_property(PROP_295, "Brannock");
  set_int_property(PROP_299, 500);

  set_string_property(PROP_INFO_PROD_FONT_NAME, load.text("PROPS", "PROP_INFO_PROD_FONT_NAME", "Arial Bold").c_str());
  // The size is read as text and then converted, so an absent key takes the same way as a saved
  // one: "8" becomes 8.
  set_int_property(PROP_INFO_PROD_FONT_SIZE,
                   parse_decimal(load.text("PROPS", "PROP_INFO_PROD_FONT_SIZE", kDefaultProdFontSize).c_str()));
  load.fixed_paths(kPropsPaths2);
  // Stored as read, without the Data folder in front, unlike the entries of kPropsPaths2 just
  // before it.
  set_string_property(PROP_DEFAULT_CONFIG_FILE_NAME, load.text("FILES", "PROP_DEFAULT_CONFIG_FILE_NAME", "").c_str());
  read_runs({{K_STRING, PROP_EDIT_DEFAULT_TDB_NAME, PROP_EDIT_DEFAULT_TDB_NAME},
             {K_STRING, PROP_EDIT_DEFAULT_UDB_NAME, PROP_EDIT_DEFAULT_UDB_NAME},
             {K_STRING, PROP_DEF_PLY_NAME, PROP_DEF_PLY_NAME}},
            ini);
  // This key and the next sit in section PROPS like the path tables, but their text is stored as
  // read. Moving them into one of the kPropsPaths tables would put the Data folder in front.
  set_string_property(PROP_DEF_EDGE_FILE, load.text("PROPS", "PROP_DEF_EDGE_FILE", "").c_str());
  set_string_property(PROP_DEF_UNKNOWN_FILE, load.text("PROPS", "PROP_DEF_UNKNOWN_FILE", "").c_str());
  load.fixed_paths(kPropsPaths3);

  // Booleans 185 and 187 are not read.
  read_runs({{K_BOOL, PROP_TOG_MOVED, PROP_TOG_READY},
             {K_BOOL, PROP_TOG_CRIP, PROP_TOG_CRIP},
             {K_BOOL, PROP_TOG_WTHR, PROP_TOG_ALL_UORD},
             {K_BOOL, PROP_STOP_FUEL, PROP_STOP_FUEL},
             {K_BOOL, PROP_STOP_PROD, PROP_STOP_PROD},
             {K_BOOL, PROP_STOP_SPOT, PROP_STOP_SPOT},
             {K_BOOL, PROP_STOP_ETURN, PROP_STOP_ETURN},
             {K_BOOL, PROP_ETURN_ALWAYS, PROP_Q_I_EXPLOIT}},
            ini);

  // The pause switches are booleans and their times integers, so each has an entry of its own
  // instead of sharing one range.
  read_runs({{K_BOOL, PROP_PAUSE_ENEMY_SIGHTINGS, PROP_PAUSE_ENEMY_SIGHTINGS},
             {K_INT, PROP_PAUSE_ENEMY_TIME, PROP_PAUSE_ENEMY_TIME},
             {K_BOOL, PROP_PAUSE_STATUS, PROP_PAUSE_STATUS},
             {K_INT, PROP_PAUSE_STATUS_TIME, PROP_PAUSE_STATUS_TIME},
             {K_BOOL, PROP_PAUSE_PROCESS, PROP_PAUSE_PROCESS},
             {K_INT, PROP_PAUSE_PROCESS_TIME, PROP_PAUSE_PROCESS_TIME},
             {K_INT, PROP_SIGHT_HIDE_AGE, PROP_SIGHT_HIDE_AGE},
             {K_INT, PROP_LAST_ZOOM, PROP_LAST_ZOOM},
             {K_INT, PROP_ZOOM_LEVEL_2, PROP_ZOOM_LEVEL_6},
             {K_INT, PROP_DEF_FIXED_SIDE_LENGTH, PROP_DEF_PIXEL_LIMIT},
             {K_INT, PROP_WINDOW_X, PROP_WINDOW_H},
             {K_BOOL, PROP_WINDOW_MAX, PROP_WINDOW_MAX},
             {K_INT, PROP_CITY_RATIO, PROP_CITY_RATIO},
             {K_BOOL, PROP_ASAVE_BY_NUMBER, PROP_ASAVE_BY_TURN},
             {K_INT, PROP_MAX_ASAVE_NUMBER, PROP_MAX_ASAVE_NUMBER},
             {K_INT, PROP_CUR_ASAVE_NUMBER, PROP_CUR_ASAVE_NUMBER},
             {K_COLOR, PROP_BACKGROUND_DLG_COLOR, PROP_BP_BUTTON_COLOR},
             {K_COLOR, PROP_HOLD_LINE_COLOR, PROP_HOLD_LINE_COLOR},
             {K_INT, PROP_HOLD_LINE_WIDTH, PROP_HOLD_LINE_WIDTH},
             {K_STRING, PROP_SND_INTRO_MUSIC, PROP_SND_EXPLO},
             {K_INT, PROP_SOUND_PREF, PROP_SOUND_PREF},
             {K_BOOL, PROP_SOUND_MUTE, PROP_SOUND_M_NO_LOOP},
             {K_INT, PROP_LEFT_HOLD_TIME, PROP_LEFT_HOLD_TIME},
             {K_INT, PROP_EXPLODE_TIME, PROP_EXPLODE_TIME},
             {K_INT, PROP_PROD_DEFAULT_ALERT, PROP_PROD_DEFAULT_ALERT}},
            ini);

  // Values from 0 to 7 are kept. Anything outside falls back to 0 rather than to the nearer bound,
  // so 8 and -1 both give 0.
  int32_t sort = parse_decimal(load.text("QUEUE", "PROP_Q_DEF_SORT", "0").c_str());
  set_int_property(PROP_Q_DEF_SORT, sort < 0 || sort > 7 ? 0 : sort);

  set_int_property(PROP_98, 200);

  // PROP_EDIT_NUM_CITIES_RAND is a switch like the other _RAND settings.
  read_runs({{K_INT, PROP_EDIT_MAP_WIDTH, PROP_EDIT_MAP_HEIGHT},
             {K_BOOL, PROP_EDIT_MAP_H_WRAP, PROP_EDIT_MAP_WIDTH_RAND},
             {K_INT, PROP_EDIT_MAP_WIDTH_RAND_LOW, PROP_EDIT_MAP_WIDTH_RAND_HIGH},
             {K_BOOL, PROP_EDIT_MAP_HEIGHT_RAND, PROP_EDIT_MAP_HEIGHT_RAND},
             {K_INT, PROP_EDIT_MAP_HEIGHT_RAND_LOW, PROP_EDIT_NUM_CITIES},
             {K_BOOL, PROP_EDIT_NUM_CITIES_RAND, PROP_EDIT_NUM_CITIES_RAND},
             {K_INT, PROP_EDIT_NUM_CITIES_RAND_LOW, PROP_EDIT_NUM_CITIES_RAND_HIGH},
             {K_BOOL, PROP_ME_CITY_RATIO, PROP_ME_CITY_RATIO},
             {K_INT, PROP_ME_CITY_RATIO_VAL, PROP_ME_CITY_RATIO_VAL},
             {K_INT, PROP_MAP_EDIT_DEF_RES, PROP_MAP_EDIT_DEF_RES},
             {K_INT, PROP_EDIT_MAP_SPEC_PER, PROP_EDIT_MAP_VEFF},
             {K_BOOL, PROP_EDIT_WB_CI_RAND, PROP_EDIT_WB_CI_RAND},
             {K_INT, PROP_EDIT_WB_CI, PROP_EDIT_WB_CI},
             {K_BOOL, PROP_EDIT_WB_FM_RAND, PROP_EDIT_WB_FM_RAND},
             {K_INT, PROP_EDIT_WB_FM, PROP_EDIT_WB_FM},
             {K_BOOL, PROP_EDIT_WB_DW_RAND, PROP_EDIT_WB_DW_RAND},
             {K_INT, PROP_EDIT_WB_DW, PROP_EDIT_WB_DW},
             {K_BOOL, PROP_EDIT_WB_CH_RAND, PROP_EDIT_WB_CH_RAND},
             {K_INT, PROP_EDIT_WB_CH, PROP_EDIT_WB_CH},
             {K_BOOL, PROP_EDIT_WB_LW_RAND, PROP_EDIT_WB_LW_RAND},
             {K_INT, PROP_EDIT_WB_LW, PROP_EDIT_WB_LW},
             {K_BOOL, PROP_EDIT_WB_PR_RAND, PROP_EDIT_WB_PR_RAND},
             {K_INT, PROP_EDIT_WB_PR, PROP_EDIT_WB_PR},
             {K_INT, PROP_DEF_CHCAP, PROP_DEF_BP},
             {K_INT, PROP_DEF_START_CITIES, PROP_DEF_START_CITIES}},
            ini);

  // Both loops include their end id and rely on the ids being declared in ascending order: PROP_23
  // through PROP_25 get 160, PROP_26 through PROP_28 get 96.
  for (PropertyId id = PROP_23; id <= PROP_25; ++id) set_int_property(id, 160);
  for (PropertyId id = PROP_26; id <= PROP_28; ++id) set_int_property(id, 96);

  read_player_colors(player_colors(), ini);
  // Counted after the read above, so that the property matches the number of entries the list then
  // holds.
  set_int_property(PROP_NUMBER_PLY_COLORS, static_cast<int32_t>(player_colors().size()));

  set_int_property(PROP_36, 10);
  set_int_property(PROP_37, 10);
  // The background colour is built in, but a colour saved under its own keys
  // comes back (each channel that was not saved keeps the built-in value).
  if (const PropertyDef* def = find_property_def(PROP_DEF_BACKGROUND_COLOR))
    set_color_property(PROP_DEF_BACKGROUND_COLOR, load.color(def->section, def->key, kBuiltinBackgroundChannel));
  set_int_property(PROP_AUTO_PROD_TOLERANCE, 2);

  read_runs({{K_STRING, PROP_RECENT_FN1, PROP_RECENT_F4}}, ini);
  load.service_hosts();
  read_runs({{K_BOOL, PROP_TUTORIAL_SHOW, PROP_TUTORIAL_SHOW}}, ini);

  // Raised last, when the store and the host lists are filled. A failing return above leaves it
  // unset, which is what lets the next call start from the top.
  set_properties_loaded(true);
  return PROPERTIES_LOADED;
}
