// The shipped game configurations: one local player against one computer
// player on a random map, every victory key written with an explicit value.
// "All Default" is the first game: few, large land masses and two cities a
// side, so that each side has room and the two meet within the first thirty
// turns or so on most maps (bench/first_game/report.md). "Islands" scatters
// many small land masses and gives each side one city.
#include <cstdio>
#include <string>

#include "settings/config_values.h"
#include "tools/datagen/datagen.h"

namespace datagen {
namespace {

// What tells the two configurations apart.
struct World {
  const char* name;
  int32_t masses;       // land masses: 2 x masses + 7
  int32_t water;        // share of water in percent
  int32_t start_cities;  // each seat's starting cities
};

struct Writer {
  const char* file;
  void b(const char* section, const char* key, bool v) { write_profile_bool(section, key, file, v); }
  void i(const char* section, const char* key, int32_t v) { write_profile_int(section, key, file, v); }
  void s(const char* section, const char* key, const char* v) { write_profile_string(section, key, file, v); }
};

bool write_config(const std::string& path, const World& world) {
  std::remove(path.c_str());
  Writer w{path.c_str()};
  const char* P = "PROPS";
  w.s("CONFIG", "PROP_CONFIG_NAME", world.name);
  w.i(P, "PROP_DEF_EXP_MODE", 1);    // nothing visible at the start
  w.i(P, "PROP_DEF_SIGHT_RULE", 2);  // sightings name city types only
  w.b(P, "PROP_DEF_ANIHILATION_VC", true);
  w.b(P, "PROP_DEF_ANIHILATION_LOSS_VC", true);
  w.b(P, "PROP_DEF_CITY_OWNED_VC", false);
  w.i(P, "PROP_DEF_CITY_OWNED_VC_PER", 75);
  w.i(P, "PROP_DEF_CITY_OWNED_VC_TURNS", 3);
  w.b(P, "PROP_DEF_CAP_KILL_VC", false);
  w.b(P, "PROP_DEF_CTY_KILL_VC", false);
  w.b(P, "PROP_DEF_CAP_BOMB_VC", false);
  w.i(P, "PROP_DEF_CAP_BOMB_VC_EFF", 20);
  w.i(P, "PROP_DEF_CAP_BOMB_VC_TURNS", 3);
  w.b(P, "PROP_DEF_I_CITIES_VC", false);
  w.i(P, "PROP_DEF_I_CITIES_VC_PER", 60);
  w.i(P, "PROP_DEF_I_CITIES_VC_TOTAL", 5);
  w.i(P, "PROP_DEF_I_CITIES_VC_TURNS", 3);
  w.b(P, "PROP_DEF_TIMED_VC", false);
  w.i(P, "PROP_DEF_TIMED_VC_TURNS", 200);
  w.b(P, "PROP_DEF_REGI_VC", false);
  w.s(P, "PROP_DEF_REGI_VC_ID", "GN");
  w.i(P, "PROP_DEF_REGI_VC_NUM", 1);
  w.b(P, "PROP_DEF_USTR_VC", false);
  w.i(P, "PROP_DEF_USTR_VC_NUM", 150);
  w.i(P, "PROP_DEF_USTR_VC_TURNS", 3);
  w.b(P, "PROP_DEF_UDAM_VC", false);
  w.i(P, "PROP_DEF_UDAM_VC_POINTS", 500);
  w.i(P, "PROP_DEF_UDAM_VC_TURNS", 3);
  w.b(P, "PROP_DEF_CTF_VC", false);
  w.i(P, "PROP_DEF_CTF_VC_SPAWNS", 4);
  w.i(P, "PROP_DEF_CTF_VC_POINTS", 10);
  w.b(P, "PROP_DEF_EP_DROP_VC", false);
  w.i(P, "PROP_DEF_EP_DROP_VC_EFF", 30);
  w.i(P, "PROP_DEF_EP_DROP_VC_TURNS", 3);
  w.b(P, "PROP_DEF_FP_AVG_RAISE_VC", false);
  w.i(P, "PROP_DEF_FP_AVG_RAISE_VC_EFF", 150);
  w.i(P, "PROP_DEF_FP_AVG_RAISE_VC_TURNS", 3);
  w.b(P, "PROP_DEF_FP_TOTAL_RAISE_VC", false);
  w.i(P, "PROP_DEF_FP_TOTAL_RAISE_VC_EFF", 2000);
  w.i(P, "PROP_DEF_FP_TOTAL_RAISE_VC_TURNS", 3);
  w.b(P, "PROP_DEF_KOTH_VC", false);
  w.i(P, "PROP_DEF_KOTH_VC_SIZE", 8);
  w.i(P, "PROP_DEF_KOTH_VC_POINTS", 1);
  w.b(P, "PROP_SCORE_VC", false);
  w.i(P, "PROP_SCORE_VC_POINTS", 100);
  w.i(P, "PROP_DEF_BP_PLACEMENT_TYPE", 1);  // no buy points
  w.i(P, "PROP_DEF_CITY_SEL_PROCESS", 1);   // the world builder hands out the cities
  w.b(P, "PROP_DEF_PROD_CONT", true);
  w.b(P, "PROP_DEF_PROD_SPEC", true);
  w.b(P, "PROP_DEF_PROD_EFF", true);
  w.b(P, "PROP_DEF_PROD_DRAIN", false);
  w.b(P, "PROP_DEF_PROD_SUPP", false);
  w.i(P, "PROP_DEF_OVL_RESOURCE", 2);
  w.b(P, "PROP_DEF_OVL_ROAD", false);
  w.b(P, "PROP_DEF_OVL_MINE", false);
  w.b(P, "PROP_DEF_NUKE_CHANGE", false);
  w.i(P, "PROP_DEF_WEATHER_SEL", 0);
  w.i(P, "PROP_DEF_WEATHER_INTENSITY", 30);
  w.i(P, "PROP_DEF_WEATHER_RADIUS", 5);
  w.b(P, "PROP_DEF_MOVE_CRIPPLED", true);
  w.b(P, "PROP_DEF_COMBAT_UEFF", true);
  w.b(P, "PROP_DEF_COMBAT_UEXP", true);
  w.b(P, "PROP_DEF_COMBAT_DIGIN", true);
  w.b(P, "PROP_DEF_COMBAT_DEFFIRE", true);
  w.b(P, "PROP_DEF_COMBAT_CRIPPLED", true);
  w.b(P, "PROP_DEF_COMBAT_REPAIR", true);
  w.b(P, "PROP_DEF_GIFT_ALLOW", true);
  w.b(P, "PROP_DEF_ALLY_EXPLORE", true);
  w.b(P, "PROP_DEF_ALLY_REVEAL", true);
  w.b(P, "PROP_DEF_ALLY_SPOT", true);
  w.b(P, "PROP_DEF_ALLY_STACK", true);
  w.b(P, "PROP_DEF_ALLY_SUPP", true);
  w.b(P, "PROP_DEF_ALLY_TEAMS", true);
  w.b(P, "PROP_DEF_ALLY_BREAK", true);
  w.b(P, "PROP_CITY_RATIO", true);
  w.i(P, "PROP_CITY_RATIO_VAL", 50);
  w.s(P, "PROP_DEF_WB_DLL", "");  // the built-in world builder
  w.s(P, "PROP_DEF_UP_DLL", "");
  w.i(P, "PROP_DEF_MAP_WIDTH", 64);
  w.i(P, "PROP_DEF_MAP_HEIGHT", 48);
  w.b(P, "PROP_DEF_MAP_V_WRAP", false);
  w.b(P, "PROP_DEF_MAP_H_WRAP", true);
  w.b(P, "PROP_DEF_MAP_WIDTH_RAND", false);
  w.i(P, "PROP_DEF_MAP_WIDTH_RAND_LOW", 50);
  w.i(P, "PROP_DEF_MAP_WIDTH_RAND_HIGH", 100);
  w.b(P, "PROP_DEF_MAP_HEIGHT_RAND", false);
  w.i(P, "PROP_DEF_MAP_HEIGHT_RAND_LOW", 50);
  w.i(P, "PROP_DEF_MAP_HEIGHT_RAND_HIGH", 100);
  w.b(P, "PROP_DEF_WB_CI_RAND", false);
  w.i(P, "PROP_DEF_WB_CI", world.masses);
  w.b(P, "PROP_DEF_WB_FM_RAND", false);
  w.i(P, "PROP_DEF_WB_FM", 55);
  w.b(P, "PROP_DEF_WB_DW_RAND", false);
  w.i(P, "PROP_DEF_WB_DW", 50);
  w.b(P, "PROP_DEF_WB_CH_RAND", false);
  w.i(P, "PROP_DEF_WB_CH", 50);
  w.b(P, "PROP_DEF_WB_LW_RAND", false);
  w.i(P, "PROP_DEF_WB_LW", world.water);
  w.b(P, "PROP_DEF_WB_PR_RAND", false);
  w.i(P, "PROP_DEF_WB_PR", 50);
  w.i(P, "PROP_DEF_NUM_CITIES", 40);
  w.b(P, "PROP_DEF_CITY_OVERRIDE", false);
  w.b(P, "PROP_DEF_NUM_CITIES_RAND", false);
  w.i(P, "PROP_DEF_NUM_CITIES_RAND_LOW", 30);
  w.i(P, "PROP_DEF_NUM_CITIES_RAND_HIGH", 50);
  w.i(P, "PROP_DEF_CITY_BASE_EFF", 100);
  w.i(P, "PROP_DEF_CITY_VAR_EFF", 20);
  w.i(P, "PROP_DEF_CITY_SPEC_PER", 12);
  w.b(P, "PROP_USE_CLOCKS", false);
  w.i(P, "PROP_TIME_PER_PLAYER", 300);
  w.i(P, "PROP_TIME_PER_UNIT", 5);
  w.i(P, "PROP_TURN_ONE_BONUS", 60);
  w.i(P, "PROP_TIME_NOTIFY_CLIENT", 30);
  w.b(P, "PROP_TIME_SAVE_EACH_TURN", false);
  w.b(P, "PROP_USE_PER_PLAYER_TIME", true);
  w.s(P, "PROP_DEF_UNIT_DB", kUnitDbFolder);
  w.s(P, "PROP_DEF_TERR_DB", kTerrDbFolder);
  w.i(P, "PROP_ACCEPT_PORT", 46000);
  w.s(P, "PROP_UNIT_EXCLUDES", "");
  w.i("PLAYERS", "PROP_OPPO_TYPE", 1);  // solitaire against the computer
  w.i("PLAYERS", "PROP_PLAYER_NUM", 2);
  const std::string cities = "[" + std::to_string(world.start_cities) + "][]";
  w.s("PLAYERS", "PROP_PLAYER_0",
      ("[1][Grundle][NULL][NULL][NULL][(224)(32)(32)][(96)(0)(0)][100][100][50][0]" + cities).c_str());
  w.s("PLAYERS", "PROP_PLAYER_1",
      ("[4][NULL][Brannock.dll][NULL][NULL][(32)(96)(224)][(0)(0)(96)][100][100][50][0]" + cities).c_str());
  w.i("STYLE", "PROP_STYLE", 1);  // a random map from the world builder
  w.b(P, "PROP_RECORD_GAME", false);
  return true;
}

}  // namespace

bool write_default_configs(const std::string& folder) {
  const bool first = write_config(folder + "/AllDefault.qcf", {"All Default", 0, 45, 2});
  const bool islands = write_config(folder + "/Islands.qcf", {"Islands", 10, 55, 1});
  return first && islands;
}

}  // namespace datagen
