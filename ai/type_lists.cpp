/*
 * Answers questions the AI asks of its script settings, such as which types are on a list, what to
 * build next, how many units a mission gets and whether a unit needs repair, and also builds and
 * prints the turn report. The settings are only read, except that the next_ functions move the
 * type they return to the back of a deque held there, so each call changes what the following one
 * returns. For the report, count_report_units and city_production_line take data from the model,
 * and write_turn_report sends it as text to a sink, handing active missions to describe_mission.
 */
#include "ai/type_lists.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "ai/ai_script.h"
#include "settings/unit_db.h"

namespace {

// The position of a name is its list number, which get_type_list uses as the index into
// m_type_lists, so the order must match the TL_ constants. Too few names would leave null entries
// at the end, and type_list_by_name compares against every entry until one matches.
const char* const kTypeListNames[TYPE_LIST_COUNT] = {
    "AIR_EXPLORE",          "LAND_EXPLORE",           "SEA_EXPLORE",           "GRND_EXPLORE",
    "NEUT_CAP_ATT",         "NEUT_CAP_TR",            "NEUT_CAP_ATT4TR",       "ENEMY_CAP_ATT",
    "ENEMY_CAP_AIR_SUPPORT", "ENEMY_CAP_LAND_SUPPORT", "ENEMY_CAP_SEA_SUPPORT", "ENEMY_CAP_TR",
    "ENEMY_CAP_ATT4TR",     "PROD_HALT",              "UNIT_DISBAND",          "EARLY_TR",
    "EARLY_CQ",             "EARLY_EX",               "SATELLITE",             "ROCKET",
    "NUKE",                 "ENGINEER",               "PORTS",                 "BASE",
    "FORT",                 "SUPPLY",                 "RES_FAC",               "CARRIER",
    "CARRIER_GROUP",        "CARRIER_ESCORTS",        "SUBS",                  "SUB_SURFACE",
    "SUB_SUBMERGED",        "SUB_DEEP",               "SUB_TARGETS",           "CTF_ATT",
    "CTF_TR",               "CTF_AIR_SUPPORT",        "CTF_LAND_SUPPORT",      "CTF_SEA_SUPPORT",
    "CTF_AIR_EXP",          "CTF_SEA_EXP",            "CTF_FLAGS",             "KOTH_UNIT",
    "KOTH_UNIT_SEA",        "KOTH_AIR_EXP",           "KOTH_SEA_EXP",          "KOTH_ATT",
    "KOTH_TR",              "CITY_RETAKE",            "SELECTION",             "PLACEMENT",
};

// A type without a record, or a call without a unit database, counts as not sea-only, so
// next_from_rotation does not skip it.
bool is_sea_only_type(const UnitDB* units, BasicId type) {
  const UnitType* rec = units ? units->find_type(type) : nullptr;
  return rec && rec->is_sea_only();
}

// A plain cast would wrap: 2147483648 becomes 2147483647 here instead of a negative number.
int32_t clamp_to_int(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats twice, first to measure and then to write. The first vsnprintf uses up its argument
// list, so it gets a copy and the second call keeps the original. The string is one byte longer
// while writing, for the terminating zero, and is then cut back: a 5-character result uses 6 bytes
// and ends with size 5. An error or empty output gives an empty string.
std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

}  // namespace

// write_turn_report prints the counts by fixed index under its own labels, so CI must stay at 0,
// IN at 1 and so on up to AA at 13. Reordering this table alone would put counts under the wrong
// labels.
const char* const kReportTypes[kReportTypeCount] = {"CI", "IN", "TR", "FI", "BO", "AR", "LA",
                                                    "BB", "CR", "DD", "PB", "HA", "AT", "AA"};

const char* type_list_name(int n) { return n >= 0 && n < TYPE_LIST_COUNT ? kTypeListNames[n] : nullptr; }

int type_list_by_name(const std::string& name) {
  for (int n = 0; n < TYPE_LIST_COUNT; ++n)
    if (name == kTypeListNames[n]) return n;
  return -1;
}

// The result tells whether out holds anything at the end. A number outside the range leaves out as
// the caller passed it, so start with an empty vector if false is to mean an unknown list.
bool get_type_list(const AIScriptSettings& settings, int n, std::vector<BasicId>& out) {
  if (n >= 0 && n < TYPE_LIST_COUNT) {
    const std::vector<BasicId>& list = settings.m_type_lists[static_cast<size_t>(n)];
    out.assign(list.begin(), list.end());
  }
  return !out.empty();
}

// With A, B, C in the rotation, A sea-only and any false, the call returns B and leaves A, C, B:
// skipped types keep their place at the front. An empty BasicId means that nothing qualified, and
// the rotation is then unchanged.
BasicId next_from_rotation(std::deque<BasicId>& rotation, bool any, const UnitDB* units) {
  for (auto it = rotation.begin(); it != rotation.end(); ++it) {
    if (!any && is_sea_only_type(units, *it)) continue;
    // Copied first because erase destroys the element and invalidates the iterator; the loop must
    // not go on after this point.
    const BasicId type = *it;
    rotation.erase(it);
    rotation.push_back(type);
    return type;
  }
  return BasicId();
}

BasicId next_spare_type(AIScriptSettings& settings, bool any, const UnitDB* units) {
  return next_from_rotation(settings.m_spare_types, any, units);
}
BasicId next_cap_prod(AIScriptSettings& settings, bool any, const UnitDB* units) {
  return next_from_rotation(settings.m_next_cap_prod, any, units);
}
BasicId next_imp_prod(AIScriptSettings& settings, bool any, const UnitDB* units) {
  return next_from_rotation(settings.m_next_imp_prod, any, units);
}
// Sea-only types are not skipped here, so units plays no part in the choice.
BasicId next_buypoint_type(AIScriptSettings& settings, const UnitDB* units) {
  return next_from_rotation(settings.m_buypoint_types, true, units);
}

// The sum is done in 64 bits so that adding one to the largest 32-bit setting is clamped instead
// of overflowing.
int32_t neutral_attackers(const AIScriptSettings& settings, bool scaled, int32_t headroom) {
  int64_t n = settings.m_num_neutral_attackers;
  if (scaled && headroom >= settings.m_drain_limit) ++n;
  return clamp_to_int(n);
}

// With a base of 4 and a drain limit of 10, a scaled call gives 4 at headroom 9, 5 at headroom 10
// and 7 at headroom 16, since 6 / 3 + 4 + 1 = 7. Reaching the limit thus adds one attacker, and
// every further 3 points add another.
int32_t enemy_attackers(const AIScriptSettings& settings, bool scaled, int32_t headroom) {
  const int64_t base = settings.m_num_enemy_cap_attackers;
  if (!scaled || headroom < settings.m_drain_limit) return settings.m_num_enemy_cap_attackers;
  // 64-bit so that extreme script values cannot overflow.
  return clamp_to_int((static_cast<int64_t>(headroom) - settings.m_drain_limit) / 3 + base + 1);
}

int32_t neutral_transports(const AIScriptSettings& settings, bool max) {
  return max ? settings.m_neut_transports_max : settings.m_neut_transports_reg;
}
int32_t enemy_transports(const AIScriptSettings& settings, bool max) {
  return max ? settings.m_enemy_transports_max : settings.m_enemy_transports_reg;
}
int32_t offshore_support(const AIScriptSettings& settings, bool max) {
  return max ? settings.m_num_offshore_supp_max : settings.m_num_offshore_supp_reg;
}
int32_t naval_support(const AIScriptSettings& settings, bool max) {
  return max ? settings.m_num_naval_supp_max : settings.m_num_naval_supp_reg;
}

int32_t evade_distance(const AIScriptSettings& settings, BasicId type) {
  auto it = settings.m_evade_dist.find(type.Value());
  return it == settings.m_evade_dist.end() ? 0 : it->second;
}

// The threshold itself is still acceptable: with an entry of 3, a unit with 2 hits needs repair
// and one with 3 does not. Types without an entry are not sent for repair.
bool needs_repair(const AIScriptSettings& settings, const GameUnit& unit) {
  auto it = settings.m_needs_repair.find(unit.m_type.Value());
  return it != settings.m_needs_repair.end() && unit.m_hits < it->second;
}

bool preserve_production(const AIScriptSettings& settings, BasicId type, int32_t value) {
  auto it = settings.m_preserve_prod.find(type.Value());
  return it != settings.m_preserve_prod.end() && value < it->second;
}

bool can_produce(const UnitDB& units, BasicId producer, BasicId product) {
  const UnitType* rec = units.find_type(producer);
  if (!rec || !rec->is_producer) return false;
  for (const TypeValuePair& entry : rec->production)
    if (entry.type == product) return true;
  return false;
}

bool is_ctf_spawn_square(const GamePlayInterface& model, MapLoc loc) {
  return model.m_ctf_spawns.count(loc.key()) != 0;
}

// Sets only the turn, player, counts and sightings; the mission and production parts of the report
// are left for the caller. Counts are cleared first, so a report can be reused. A unit whose type
// is not in kReportTypes goes into other.
void count_report_units(const GamePlayInterface& model, TurnReport& report) {
  report.turn = model.m_turn;
  report.player = model.m_player_position;
  std::fill(std::begin(report.type_counts), std::end(report.type_counts), 0);
  report.other = 0;
  for (const auto& entry : model.m_units) {
    const GameUnit* unit = entry.second.get();
    if (!unit) continue;
    bool counted = false;
    for (int i = 0; i < kReportTypeCount && !counted; ++i) {
      if (unit->m_type == BasicId(kReportTypes[i])) {
        ++report.type_counts[i];
        counted = true;
      }
    }
    if (!counted) ++report.other;
  }
  report.sightings = static_cast<int32_t>(model.m_sightings.size());
}

// The name is filled in first, so each early return still hands back a line that identifies the
// city. The producing flag is set only once the current order is known to be a ProductionOrder.
CityProductionLine city_production_line(const GameUnit& city, const UnitDB* units) {
  CityProductionLine line;
  line.city_name = city.m_name.get() ? city.m_name.get() : "";
  const int32_t index = city.m_cur_order;
  // The negative test must come first, as -1 cast to size_t would become a huge number.
  if (index < 0 || static_cast<size_t>(index) >= city.m_orders.size()) return line;
  const UnitOrder* order = city.m_orders[static_cast<size_t>(index)].get();
  if (!order || order->m_kind != ORDER_PRODUCING) return line;
  const auto* production = dynamic_cast<const ProductionOrder*>(order);
  if (!production) return line;
  line.producing = true;
  const UnitType* rec = units ? units->find_type(production->m_product) : nullptr;
  // An unknown product gives an empty name, because building a std::string from a null pointer is
  // undefined.
  line.type_name = rec && rec->long_name ? rec->long_name : "";
  line.ts = production->m_start_turn;
  line.tc = production->m_turns_left;
  return line;
}

void write_turn_report(const TurnReport& r, const DebugLogSink& log) {
  if (!log) return;
  log("************************\n");
  const int32_t* c = r.type_counts;
  log(format("Turn %d \nPlayer # %d\n Cities: %d \nINF: %d \nTR: %d \nFI: %d\nBO: %d \nAR: %d\nLA: "
             "%d\nBB: %d\nCR: %d\nDD: %d\nPB: %d\nHA: %d\nAT: %d\nAA: %d\n OTH: %d \n Sightings: %d \n "
             "Neutral Missions: %d (%d active)\nEnemy Missions: %d (%d active)\n",
             r.turn, r.player, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11],
             c[12], c[13], r.other, r.sightings, r.neutral_missions, r.neutral_active, r.enemy_missions,
             r.enemy_active));
  for (const MissionDescription& m : r.active_neutral) describe_mission(m, log);
  for (const MissionDescription& m : r.active_enemy) describe_mission(m, log);
  log("PRODUCTION REPORT:");
  for (const CityProductionLine& line : r.production) {
    if (line.producing)
      log(format("%s : %s ( TS: %d TC: %d)", line.city_name.c_str(), line.type_name.c_str(), line.ts,
                 line.tc));
    else
      log(format("%s : Nothing", line.city_name.c_str()));
  }
  log("************************");
}

// Position in m.lists selects the wording, so the ten formats must stay in the order in which
// those lists are filled. Each format must take one string and two integers, since they all
// receive the same arguments.
void describe_mission(const MissionDescription& m, const DebugLogSink& log) {
  if (!log) return;
  static const char* const kListFormats[10] = {
      "Attacker: %s (%d, %d)",  "Attacker For TR: %s (%d, %d)", "Attacker For STG: %s (%d, %d)",
      "Att TR: %s (%d, %d)",    "Stg TR: %s (%d, %d)",          "Land Supp: %s (%d, %d)",
      "Land Supp TR: %s (%d, %d)", "Land Supp Stg: %s (%d, %d)", "Air Supp: %s (%d, %d)",
      "Sea Supp: %s (%d, %d)",
  };
  log("--------------------------");
  log(format("%s Mission: %s [ %d, %d ] Losses: %d", m.neutral ? "Neutral" : "Enemy", m.target_name.c_str(),
             m.target.x, m.target.y, m.losses));
  // The staging and landing squares are printed together, and the staging area alone decides
  // whether that line appears.
  if (!m.staging_area.is_none())
    log(format("SA- [ %d, %d ], SA-TR[ %d, %d ], LZ- [ %d, %d ], LZ-TR [ %d, %d ]", m.staging_area.x,
               m.staging_area.y, m.staging_tr_square.x, m.staging_tr_square.y, m.landing_zone.x,
               m.landing_zone.y, m.landing_tr_square.x, m.landing_tr_square.y));
  for (int i = 0; i < 10; ++i)
    for (const ReportedUnit& unit : m.lists[i])
      log(format(kListFormats[i], unit.name.c_str(), unit.loc.x, unit.loc.y));
  log("--------------------------");
}
