// The computer player's script: the settings an AI script file fills and the
// rules of engagement that decide how a unit treats a target. A script may come
// from anywhere, so the reader treats it as untrusted text.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ai/type_lists.h"
#include "settings/basic_id.h"

class GamePlayInterface;
class GameUnit;
class UnitDB;

// Actions of the rules of engagement (2 is not used).
enum RoeAction : int32_t { ROE_NA = 0, ROE_ME = 1, ROE_FE = 3, ROE_EV = 4 };

enum RoeAttribute : int32_t {
  ROE_ATTR_LVL = 1,
  ROE_ATTR_DIS = 2,
  ROE_ATTR_PLY = 3,
  ROE_ATTR_TYPE = 4,
  ROE_ATTR_RNG = 5,
  ROE_ATTR_HOST = 6,
  ROE_ATTR_UNIT = 7,
  ROE_ATTR_PEFF = 8,
  ROE_ATTR_HIT = 9,
};

enum RoeOperator : int32_t { ROE_EQ = 1, ROE_NE = 2, ROE_LE = 3, ROE_LT = 4, ROE_GE = 5, ROE_GT = 6 };

// Values of PLY and RNG as the script writes them.
inline constexpr int32_t ROE_PLY_NEUT = -1;
inline constexpr int32_t ROE_PLY_OF = 1;
inline constexpr int32_t ROE_PLY_COMP = 4;
inline constexpr int32_t ROE_RNG_FRNG = 1;

struct RoeCondition {
  int32_t attribute = 0;
  int32_t op = 0;
  int32_t value = 0;
  bool operator==(const RoeCondition&) const = default;
};

struct RoeConditions {
  uint8_t mode = 0;  // 1: every condition must hold; 0: one is enough
  std::vector<RoeCondition> list;
  bool operator==(const RoeConditions&) const = default;
};

struct RoeRule {
  int32_t action = ROE_NA;
  std::optional<RoeConditions> conditions;  // none: the rule always matches
  bool operator==(const RoeRule&) const = default;
};

// The rules of one attacker type.
struct RoeSet {
  int32_t default_action = ROE_NA;
  int32_t default_priority = 0;
  int32_t reserved = 0;                  // always 0, never answered
  std::map<int32_t, int32_t> priorities;  // target type (BasicId::Value) -> priority
  std::vector<RoeRule> rules;             // file order
  bool operator==(const RoeSet&) const = default;
};

struct RoeAnswer {
  int32_t action = ROE_NA;
  int32_t priority = 0;
  bool operator==(const RoeAnswer&) const = default;
};

// Unit type (BasicId::Value) -> value.
using TypeValueMap = std::map<int32_t, int32_t>;

// Everything a script sets except the player names. Each integer setting is
// named after its keyword: m_ and the keyword without "BRN_", in lower case.
struct AIScriptSettings {
  int32_t m_carrier_portage = 1;
  int32_t m_ctf_attack = 1;
  int32_t m_ctf_tr = 1;
  int32_t m_ctf_air_supp = 1;
  int32_t m_ctf_land_supp = 1;
  int32_t m_ctf_sea_supp = 1;
  int32_t m_dir_assault_per = 1;
  int32_t m_drain_limit = 1;
  int32_t m_enemy_transports_max = 1;
  int32_t m_enemy_transports_reg = 1;
  int32_t m_neut_transports_max = 1;
  int32_t m_neut_transports_reg = 1;
  int32_t m_num_enemy_cap_attackers = 1;
  int32_t m_num_neutral_attackers = 1;
  int32_t m_num_naval_supp_max = 1;
  int32_t m_num_naval_supp_reg = 1;
  int32_t m_num_offshore_supp_max = 1;
  int32_t m_num_offshore_supp_reg = 1;
  int32_t m_neutral_offshore_limit = 1;
  int32_t m_offshore_enemy_cap_limit = 1;
  int32_t m_koth_tr = 1;
  int32_t m_submerge_tolerance = 1;
  int32_t m_sub_lurk_range = 1;
  int32_t m_sub_stalk_count = 1;
  int32_t m_sub_evade_count = 1;
  int32_t m_sub_surface_range = 1;
  int32_t m_pri_exp_city_criteria = 1;
  int32_t m_pri_exp_land_criteria = 1;
  // A script is expected to set the rest; these stand in when it does not.
  int32_t m_threat_tolerance = 20;
  int32_t m_eval_start = 5;
  int32_t m_losses_range = 4;
  int32_t m_mission_review_fudge = 3;
  int32_t m_num_sea_sq_per_exp = 200;
  int32_t m_num_add_cities = 2;
  int32_t m_num_land_units_exp = 1;
  int32_t m_num_land_units_exp_size = 60;  // a divisor: the reader keeps it above 0
  int32_t m_max_base_range = 8;
  int32_t m_min_base_range = 3;
  int32_t m_pm_prod_tolerance = 2;
  int32_t m_pm_idle_tolerance = 1;
  int32_t m_pm_extra_prod_tolerance = 3;
  int32_t m_threat_eval_distance = 6;
  int32_t m_threat_age = 3;

  TypeValueMap m_evade_dist;
  TypeValueMap m_needs_repair;
  TypeValueMap m_preserve_prod;

  std::deque<BasicId> m_spare_types;
  std::deque<BasicId> m_next_cap_prod;
  std::deque<BasicId> m_next_imp_prod;
  std::deque<BasicId> m_buypoint_types;

  std::array<std::vector<BasicId>, TYPE_LIST_COUNT> m_type_lists;

  std::map<int32_t, RoeSet> m_roe;  // attacker type (BasicId::Value) -> its rules
};

// The integer settings as a table: keyword, member, starting value and the
// member's name.
struct AIScriptIntSetting {
  const char* keyword;
  int32_t AIScriptSettings::*member;
  int32_t initial;
  const char* member_name;
};
inline constexpr int kAIScriptIntSettingCount = 43;
extern const AIScriptIntSetting kAIScriptIntSettings[kAIScriptIntSettingCount];
// The entry of a keyword ("BRN_DRAIN_LIMIT"), or null.
const AIScriptIntSetting* find_int_setting(const std::string& keyword);

// Player names longer than this, and names past the count, are left out.
inline constexpr size_t kMaxPlayerNameLength = 255;
inline constexpr size_t kMaxPlayerNames = 64;

// What a reading came across, for the AI's debug log and for tests. The text
// lists keep their first kReportListLimit entries; the counts go on.
inline constexpr size_t kReportListLimit = 100;
struct AIScriptReport {
  bool opened = false;        // the file could be opened
  int64_t lines = 0;          // lines read (comments included)
  int64_t keyword_lines = 0;  // lines whose keyword was understood
  int64_t unknown_keyword_count = 0;
  std::vector<std::string> unknown_keywords;  // file order, each cut to 64 bytes
  // Lines refused or cut short, each naming its line number: a number outside
  // the int range, a divisor of 0 or less, player names left out, and the "Bad
  // AI Script Data" lines.
  int64_t problem_count = 0;
  std::vector<std::string> problems;
};

// Reads the script at path into settings (which should hold the starting
// values). Type ids are checked against units (null: no type is known, so lists,
// rotations and maps stay empty). Player names go into player_names only while
// it is empty (null: names are ignored). A null path or a file that cannot be
// opened leaves everything as it was. A bad condition of a BRN_ROE line shows the
// "Bad AI Script Data" box with the line as its text.
AIScriptReport read_ai_script(const char* path, AIScriptSettings& settings, const UnitDB* units,
                              std::vector<std::string>* player_names);
// The same on an open file, read from where it stands; the caller closes it.
AIScriptReport read_ai_script_file(std::FILE* file, AIScriptSettings& settings, const UnitDB* units,
                                   std::vector<std::string>* player_names);

// The action and priority of the attacker's rules against the target; model is
// the attacker's owner's view (distance, seat kinds, the unit database).
RoeAnswer evaluate_roe(const AIScriptSettings& settings, const GamePlayInterface& model,
                       const GameUnit& attacker, const GameUnit& target);
