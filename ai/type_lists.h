// The computer player's unit-type role lists, the queries the turn stages read
// its script settings through, and the texts of its end-of-turn report.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Source/map_loc.h"
#include "settings/basic_id.h"

class GameUnit;
class GamePlayInterface;
class UnitDB;
struct AIScriptSettings;

// The role lists, numbered as the stages ask for them; each name is the keyword
// suffix after "BRN_UT_".
enum TypeList : int {
  TL_AIR_EXPLORE = 0,
  TL_LAND_EXPLORE = 1,
  TL_SEA_EXPLORE = 2,
  TL_GRND_EXPLORE = 3,
  TL_NEUT_CAP_ATT = 4,
  TL_NEUT_CAP_TR = 5,
  TL_NEUT_CAP_ATT4TR = 6,
  TL_ENEMY_CAP_ATT = 7,
  TL_ENEMY_CAP_AIR_SUPPORT = 8,
  TL_ENEMY_CAP_LAND_SUPPORT = 9,
  TL_ENEMY_CAP_SEA_SUPPORT = 10,
  TL_ENEMY_CAP_TR = 11,
  TL_ENEMY_CAP_ATT4TR = 12,
  TL_PROD_HALT = 13,
  TL_UNIT_DISBAND = 14,
  TL_EARLY_TR = 15,
  TL_EARLY_CQ = 16,
  TL_EARLY_EX = 17,
  TL_SATELLITE = 18,
  TL_ROCKET = 19,
  TL_NUKE = 20,
  TL_ENGINEER = 21,
  TL_PORTS = 22,
  TL_BASE = 23,
  TL_FORT = 24,
  TL_SUPPLY = 25,
  TL_RES_FAC = 26,
  TL_CARRIER = 27,
  TL_CARRIER_GROUP = 28,
  TL_CARRIER_ESCORTS = 29,
  TL_SUBS = 30,
  TL_SUB_SURFACE = 31,
  TL_SUB_SUBMERGED = 32,
  TL_SUB_DEEP = 33,
  TL_SUB_TARGETS = 34,
  TL_CTF_ATT = 35,
  TL_CTF_TR = 36,
  TL_CTF_AIR_SUPPORT = 37,
  TL_CTF_LAND_SUPPORT = 38,
  TL_CTF_SEA_SUPPORT = 39,
  TL_CTF_AIR_EXP = 40,
  TL_CTF_SEA_EXP = 41,
  TL_CTF_FLAGS = 42,
  TL_KOTH_UNIT = 43,
  TL_KOTH_UNIT_SEA = 44,
  TL_KOTH_AIR_EXP = 45,
  TL_KOTH_SEA_EXP = 46,
  TL_KOTH_ATT = 47,
  TL_KOTH_TR = 48,
  TL_CITY_RETAKE = 49,
  TL_SELECTION = 50,
  TL_PLACEMENT = 51,
};
inline constexpr int TYPE_LIST_COUNT = 52;

// "AIR_EXPLORE" ... "PLACEMENT"; null outside 0 .. 51.
const char* type_list_name(int n);
// The list whose name is the text, or -1.
int type_list_by_name(const std::string& name);

// ---- list and rotation queries ----

// Empties out and copies list n into it in script order; true when it is not
// empty. For an n outside the lists, out is left as it was and the answer is
// whether out holds anything.
bool get_type_list(const AIScriptSettings& settings, int n, std::vector<BasicId>& out);

// Takes the next type of a rotation and moves it to the back. With any clear,
// the first type that is not Sea Only (a type the database does not hold counts
// as not Sea Only) is taken; when every type is Sea Only, none and nothing moves.
// None (0xFFFF) for an empty rotation.
BasicId next_from_rotation(std::deque<BasicId>& rotation, bool any, const UnitDB* units);
BasicId next_spare_type(AIScriptSettings& settings, bool any, const UnitDB* units);
BasicId next_cap_prod(AIScriptSettings& settings, bool any, const UnitDB* units);
BasicId next_imp_prod(AIScriptSettings& settings, bool any, const UnitDB* units);
BasicId next_buypoint_type(AIScriptSettings& settings, const UnitDB* units);

// ---- mission sizes; headroom is DrainCalculator::drain_headroom of the model ----
int32_t neutral_attackers(const AIScriptSettings& settings, bool scaled, int32_t headroom);
// Kept within the int range however large the settings and the headroom are.
int32_t enemy_attackers(const AIScriptSettings& settings, bool scaled, int32_t headroom);
int32_t neutral_transports(const AIScriptSettings& settings, bool max);
int32_t enemy_transports(const AIScriptSettings& settings, bool max);
int32_t offshore_support(const AIScriptSettings& settings, bool max);
int32_t naval_support(const AIScriptSettings& settings, bool max);

// ---- per-type values ----
int32_t evade_distance(const AIScriptSettings& settings, BasicId type);
bool needs_repair(const AIScriptSettings& settings, const GameUnit& unit);
bool preserve_production(const AIScriptSettings& settings, BasicId type, int32_t value);

// ---- database and model queries the AI needs ----
// The producer type exists, is a producer and its production list names the product.
bool can_produce(const UnitDB& units, BasicId producer, BasicId product);
bool is_ctf_spawn_square(const GamePlayInterface& model, MapLoc loc);

// ---- the end-of-turn report and the mission description ----

// Every text goes to the log one call per item, as the debug log takes them.
using DebugLogSink = std::function<void(const std::string& text)>;

struct ReportedUnit {
  std::string name;
  MapLoc loc;
};

// What the report prints of one capture mission.
struct MissionDescription {
  bool neutral = true;  // the target's owner is -1
  std::string target_name;
  MapLoc target;
  int32_t losses = 0;
  // The staging line is written when the staging area is set.
  MapLoc staging_area;
  MapLoc staging_tr_square;
  MapLoc landing_zone;
  MapLoc landing_tr_square;
  // In the order the report prints them: attackers, attackers for the
  // transports, attackers for the staging area, transports of the attack,
  // transports to the staging area, land support, land support transports, land
  // support to the staging area, air support, sea support.
  std::vector<ReportedUnit> lists[10];
};

// One city of the production report; producing is false when its current order
// is not a Producing order.
struct CityProductionLine {
  std::string city_name;
  bool producing = false;
  std::string type_name;
  int32_t ts = 0;  // the order's start value
  int32_t tc = 0;  // the turns the order still needs
};

// The report's summary counts, in the order they are printed.
inline constexpr int kReportTypeCount = 14;
// "CI", "IN", "TR", "FI", "BO", "AR", "LA", "BB", "CR", "DD", "PB", "HA", "AT", "AA".
extern const char* const kReportTypes[kReportTypeCount];

struct TurnReport {
  int32_t turn = 0;
  int32_t player = 0;
  int32_t type_counts[kReportTypeCount] = {};  // own units of each of kReportTypes
  int32_t other = 0;                           // own units of every other type
  int32_t sightings = 0;
  int32_t neutral_missions = 0;
  int32_t neutral_active = 0;
  int32_t enemy_missions = 0;
  int32_t enemy_active = 0;
  std::vector<MissionDescription> active_neutral;
  std::vector<MissionDescription> active_enemy;
  std::vector<CityProductionLine> production;
};

// Fills turn, player, the unit counts and the sighting count from the model.
void count_report_units(const GamePlayInterface& model, TurnReport& report);
// The production line of one city from its current order.
CityProductionLine city_production_line(const GameUnit& city, const UnitDB* units);

void write_turn_report(const TurnReport& report, const DebugLogSink& log);
void describe_mission(const MissionDescription& mission, const DebugLogSink& log);
