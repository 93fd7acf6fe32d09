/*
 * Reads the AI script, a text file of bracketed fields, into AIScriptSettings, and answers
 * rules-of-engagement questions from those settings. ScriptReader takes the file line by line:
 * split_fields cuts a line, its first field picks the handler, and the handler parses and stores
 * the rest. Bad input is skipped, sometimes with a note in the report, and reading goes on.
 * evaluate_roe later finds the attacker's type in m_roe and tests its rules in file order. Split
 * fields are views into the current line and must not outlive it.
 */
#include "ai/ai_script.h"

#include <algorithm>
#include <string_view>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "ai/debug_log.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "settings/unit_db.h"

// Each row spells the member once: the macro makes both the member pointer and its name as text
// from it, so the two cannot drift apart.
#define INT_SETTING(keyword, name, initial) {keyword, &AIScriptSettings::name, initial, #name}

// The array's size is fixed by kAIScriptIntSettingCount: a row too many does not compile, and a
// row too few leaves a blank entry for find_int_setting to compare with, so change both together.
const AIScriptIntSetting kAIScriptIntSettings[kAIScriptIntSettingCount] = {
    INT_SETTING("BRN_CARRIER_PORTAGE", m_carrier_portage, 1),
    INT_SETTING("BRN_CTF_ATTACK", m_ctf_attack, 1),
    INT_SETTING("BRN_CTF_TR", m_ctf_tr, 1),
    INT_SETTING("BRN_CTF_AIR_SUPP", m_ctf_air_supp, 1),
    INT_SETTING("BRN_CTF_LAND_SUPP", m_ctf_land_supp, 1),
    INT_SETTING("BRN_CTF_SEA_SUPP", m_ctf_sea_supp, 1),
    INT_SETTING("BRN_DIR_ASSAULT_PER", m_dir_assault_per, 1),
    INT_SETTING("BRN_DRAIN_LIMIT", m_drain_limit, 1),
    INT_SETTING("BRN_ENEMY_TRANSPORTS_MAX", m_enemy_transports_max, 1),
    INT_SETTING("BRN_ENEMY_TRANSPORTS_REG", m_enemy_transports_reg, 1),
    INT_SETTING("BRN_NEUT_TRANSPORTS_MAX", m_neut_transports_max, 1),
    INT_SETTING("BRN_NEUT_TRANSPORTS_REG", m_neut_transports_reg, 1),
    INT_SETTING("BRN_NUM_ENEMY_CAP_ATTACKERS", m_num_enemy_cap_attackers, 1),
    INT_SETTING("BRN_NUM_NEUTRAL_ATTACKERS", m_num_neutral_attackers, 1),
    INT_SETTING("BRN_NUM_NAVAL_SUPP_MAX", m_num_naval_supp_max, 1),
    INT_SETTING("BRN_NUM_NAVAL_SUPP_REG", m_num_naval_supp_reg, 1),
    INT_SETTING("BRN_NUM_OFFSHORE_SUPP_MAX", m_num_offshore_supp_max, 1),
    INT_SETTING("BRN_NUM_OFFSHORE_SUPP_REG", m_num_offshore_supp_reg, 1),
    INT_SETTING("BRN_NEUTRAL_OFFSHORE_LIMIT", m_neutral_offshore_limit, 1),
    INT_SETTING("BRN_OFFSHORE_ENEMY_CAP_LIMIT", m_offshore_enemy_cap_limit, 1),
    INT_SETTING("BRN_KOTH_TR", m_koth_tr, 1),
    INT_SETTING("BRN_SUBMERGE_TOLERANCE", m_submerge_tolerance, 1),
    INT_SETTING("BRN_SUB_LURK_RANGE", m_sub_lurk_range, 1),
    INT_SETTING("BRN_SUB_STALK_COUNT", m_sub_stalk_count, 1),
    INT_SETTING("BRN_SUB_EVADE_COUNT", m_sub_evade_count, 1),
    INT_SETTING("BRN_SUB_SURFACE_RANGE", m_sub_surface_range, 1),
    INT_SETTING("BRN_PRI_EXP_CITY_CRITERIA", m_pri_exp_city_criteria, 1),
    INT_SETTING("BRN_PRI_EXP_LAND_CRITERIA", m_pri_exp_land_criteria, 1),
    INT_SETTING("BRN_THREAT_TOLERANCE", m_threat_tolerance, 20),
    INT_SETTING("BRN_EVAL_START", m_eval_start, 5),
    INT_SETTING("BRN_LOSSES_RANGE", m_losses_range, 4),
    INT_SETTING("BRN_MISSION_REVIEW_FUDGE", m_mission_review_fudge, 3),
    INT_SETTING("BRN_NUM_SEA_SQ_PER_EXP", m_num_sea_sq_per_exp, 200),
    INT_SETTING("BRN_NUM_ADD_CITIES", m_num_add_cities, 2),
    INT_SETTING("BRN_NUM_LAND_UNITS_EXP", m_num_land_units_exp, 1),
    INT_SETTING("BRN_NUM_LAND_UNITS_EXP_SIZE", m_num_land_units_exp_size, 60),
    INT_SETTING("BRN_MAX_BASE_RANGE", m_max_base_range, 8),
    INT_SETTING("BRN_MIN_BASE_RANGE", m_min_base_range, 3),
    INT_SETTING("BRN_PM_PROD_TOLERANCE", m_pm_prod_tolerance, 2),
    INT_SETTING("BRN_PM_IDLE_TOLERANCE", m_pm_idle_tolerance, 1),
    INT_SETTING("BRN_PM_EXTRA_PROD_TOLERANCE", m_pm_extra_prod_tolerance, 3),
    INT_SETTING("BRN_THREAT_EVAL_DISTANCE", m_threat_eval_distance, 6),
    INT_SETTING("BRN_THREAT_AGE", m_threat_age, 3),
};

#undef INT_SETTING

const AIScriptIntSetting* find_int_setting(const std::string& keyword) {
  for (const AIScriptIntSetting& entry : kAIScriptIntSettings)
    if (keyword == entry.keyword) return &entry;
  return nullptr;
}

namespace {

using Fields = std::vector<std::string_view>;

// Field n (from 1) is the text between the n-th open character and the next
// close character; fields do not nest, so they may overlap. A field whose close
// character never comes is absent, and so are all after it. One pass over the
// text, whatever its length.
Fields split_fields(std::string_view text, char open, char close) {
  Fields fields;
  size_t close_pos = 0;  // the first close at or after the current open
  bool close_found = false;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] != open) continue;
    // Opens before the known close share it: in "[A[B]" the close at 4 ends both A[B and B. A new
    // search starts only when the current open lies past that close.
    if (!close_found || close_pos <= pos) {
      close_pos = text.find(close, pos + 1);
      if (close_pos == std::string_view::npos) break;
      close_found = true;
    }
    // Views into text, not copies: they dangle once the text changes or goes.
    fields.push_back(text.substr(pos + 1, close_pos - pos - 1));
  }
  return fields;
}

// The next position of one character at or after a position that never moves
// back: each stretch of the text is searched once.
class ForwardFinder {
 public:
  ForwardFinder(std::string_view text, char c) : m_text(text), m_char(c) {}
  // npos when there is none.
  size_t at_or_after(size_t pos) {
    // The last hit still answers while it is not behind pos, and a failed search answers for good.
    // In "a(b(c", asking for "(" from 0 and from 1 gives 1 with one search; asking from 2 searches
    // again and gives 3.
    if (m_searched && (m_found == std::string_view::npos || m_found >= pos)) return m_found;
    m_found = m_text.find(m_char, std::max(pos, m_searched_to));
    m_searched_to = m_found == std::string_view::npos ? m_text.size() : m_found;
    m_searched = true;
    return m_found;
  }

 private:
  std::string_view m_text;
  char m_char;
  bool m_searched = false;
  size_t m_found = std::string_view::npos;
  size_t m_searched_to = 0;
};

// Field n from 1; null when absent.
const std::string_view* field(const Fields& fields, size_t n) {
  return n >= 1 && n <= fields.size() ? &fields[n - 1] : nullptr;
}

// The line without its line feed, carriage returns dropped. False at the end
// of the file. A last line without a line feed is read too: an editor that
// saves no final newline must not cost the script its last setting.
bool read_line(std::FILE* file, std::string& line) {
  line.clear();
  bool any = false;
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    if (c == '\n') return true;
    // Set before the carriage return is dropped, so a last line holding just that still counts as
    // read. After a final line feed it stays false, and no extra empty line is reported.
    any = true;
    if (c != '\r') line.push_back(static_cast<char>(c));
  }
  return any;
}

enum class NumberResult { kOk, kOutOfRange };

// The value as the script's numbers are read: leading blanks, an optional sign
// and the digits that follow; text that is no number gives 0. A value outside
// the int range is refused.
NumberResult parse_number(std::string_view text, int32_t& out) {
  size_t p = 0;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\v' || text[p] == '\f'))
    ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  int64_t value = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
    value = value * 10 + (text[p] - '0');
    // Tested after each digit, so value stays small enough for the next step and endless digits
    // cannot overflow it. The limit lets 2147483648 pass because with a minus sign it is valid;
    // without one the range check below refuses it.
    if (value > INT64_C(2147483648)) return NumberResult::kOutOfRange;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return NumberResult::kOutOfRange;
  out = static_cast<int32_t>(value);
  return NumberResult::kOk;
}

bool is_two_letters(std::string_view text) { return text.size() == 2; }

// Needs two bytes or more. The casts keep bytes above 127 from turning negative where char is
// signed.
BasicId type_of(std::string_view text) {
  return BasicId(static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1]));
}

// A two-letter id of a type the database holds.
bool known_type(std::string_view text, const UnitDB* units, BasicId& type) {
  // Without a database no type is known, so the script adds nothing to type lists and type values.
  if (!is_two_letters(text) || !units) return false;
  type = type_of(text);
  return units->find_type(type) != nullptr;
}

bool parse_action(std::string_view text, int32_t& action) {
  if (text == "NA") action = ROE_NA;
  else if (text == "ME") action = ROE_ME;
  else if (text == "FE") action = ROE_FE;
  else if (text == "EV") action = ROE_EV;
  else return false;
  return true;
}

// The place in the table plus one must equal the ROE_ATTR_ constant that parse_condition_value and
// test_condition switch on: "DIS" gives 2. 0 means unknown, which read_roe_rule refuses.
int32_t parse_attribute(std::string_view text) {
  static const char* const kNames[] = {"LVL", "DIS", "PLY", "TYPE", "RNG", "HOST", "UNIT", "PEFF", "HIT"};
  for (int i = 0; i < 9; ++i)
    if (text == kNames[i]) return i + 1;
  return 0;
}

// Same scheme for compare's operators: "LE" gives 3, and 0 is no operator.
int32_t parse_operator(std::string_view text) {
  static const char* const kNames[] = {"EQ", "NE", "LE", "LT", "GE", "GT"};
  for (int i = 0; i < 6; ++i)
    if (text == kNames[i]) return i + 1;
  return 0;
}

// The condition value as its attribute takes it; false when the attribute does
// not accept the text.
bool parse_condition_value(int32_t attribute, std::string_view text, int32_t& value) {
  switch (attribute) {
    case ROE_ATTR_LVL: {
      // The index is what test_condition compares with the target's m_level, so "OF" is level 2
      // and the order must not change.
      static const char* const kLevels[] = {"OB", "RE", "OF", "GR", "SB"};
      for (int i = 0; i < 5; ++i)
        if (text == kLevels[i]) {
          value = i;
          return true;
        }
      return false;
    }
    case ROE_ATTR_PLY:
      if (text == "NEUT") value = ROE_PLY_NEUT;
      else if (text == "COMP") value = ROE_PLY_COMP;
      else if (text == "OF") value = ROE_PLY_OF;
      else return false;
      return true;
    case ROE_ATTR_TYPE:
      if (!is_two_letters(text)) return false;
      value = type_of(text).Value();
      return true;
    case ROE_ATTR_RNG:
      if (text != "FRNG") return false;
      value = ROE_RNG_FRNG;
      return true;
    case ROE_ATTR_HOST:
    case ROE_ATTR_UNIT:
      // Never refused: text starting with T means true, other text and empty text mean false.
      value = !text.empty() && text[0] == 'T' ? 1 : 0;
      return true;
    default:  // DIS, PEFF, HIT
      // Text that is no number counts as 0 and is accepted; a value out of range is refused.
      return parse_number(text, value) == NumberResult::kOk;
  }
}

std::string clipped(std::string_view text, size_t limit) {
  return std::string(text.substr(0, std::min(text.size(), limit)));
}

// Holds references to the settings and the report, so both must outlive it. It adds to what the
// settings hold: lists grow and single values are overwritten, so a second script read into the
// same settings layers over the first.
class ScriptReader {
 public:
  ScriptReader(AIScriptSettings& settings, const UnitDB* units, std::vector<std::string>* names,
               AIScriptReport& report)
      : m_settings(settings), m_units(units), m_names(names), m_report(report) {}

  void read(std::FILE* file) {
    std::string line;
    while (read_line(file, line)) {
      // Counted before lines are skipped, so that reported numbers match the file, starting at 1.
      ++m_report.lines;
      // The text ends at a NUL byte, as every string of the game does.
      const size_t nul = line.find('\0');
      if (nul != std::string::npos) line.resize(nul);
      if (line.empty() || line[0] != '[') continue;
      handle_line(line);
    }
  }

 private:
  void problem(const std::string& what) {
    // The count goes on after the list is full, so it can exceed the number of stored messages.
    ++m_report.problem_count;
    if (m_report.problems.size() < kReportListLimit)
      m_report.problems.push_back("line " + std::to_string(m_report.lines) + ": " + what);
  }

  void handle_line(const std::string& line) {
    const Fields fields = split_fields(line, '[', ']');
    const std::string_view* keyword = field(fields, 1);
    if (!keyword) return;
    if (handle_keyword(*keyword, fields, line)) {
      ++m_report.keyword_lines;
    } else {
      ++m_report.unknown_keyword_count;
      if (m_report.unknown_keywords.size() < kReportListLimit)
        m_report.unknown_keywords.push_back(clipped(*keyword, 64));
    }
  }

  // False for a keyword this reader does not know.
  bool handle_keyword(std::string_view keyword, const Fields& fields, const std::string& line) {
    static constexpr std::string_view kListPrefix = "BRN_UT_";
    if (keyword.substr(0, kListPrefix.size()) == kListPrefix) {
      // With this prefix the list name decides alone: an unknown one is an unknown keyword, and
      // the tests below are not tried.
      const int n = type_list_by_name(std::string(keyword.substr(kListPrefix.size())));
      if (n < 0) return false;
      append_types(fields, m_settings.m_type_lists[static_cast<size_t>(n)]);
      return true;
    }
    if (keyword == "BRN_SPARE_TYPES") return append_types(fields, m_settings.m_spare_types), true;
    if (keyword == "BRN_NEXT_CAP_PROD") return append_types(fields, m_settings.m_next_cap_prod), true;
    if (keyword == "BRN_NEXT_IMP_PROD") return append_types(fields, m_settings.m_next_imp_prod), true;
    if (keyword == "BRN_BUYPOINT_TYPES") return append_types(fields, m_settings.m_buypoint_types), true;
    if (keyword == "BRN_EVADE_DIST") return read_type_values(line, fields, m_settings.m_evade_dist), true;
    if (keyword == "BRN_NEEDS_REPAIR") return read_type_values(line, fields, m_settings.m_needs_repair), true;
    if (keyword == "BRN_PRESERVE_PROD") return read_type_values(line, fields, m_settings.m_preserve_prod), true;
    if (keyword == "BRN_PLAYER_NAMES") return read_player_names(fields), true;
    if (keyword == "BRN_ROE_DEF") return read_roe_default(fields), true;
    if (keyword == "BRN_ROE_PRI") return read_roe_priority(fields), true;
    if (keyword == "BRN_ROE") return read_roe_rule(fields, line), true;
    if (const AIScriptIntSetting* setting = find_int_setting(std::string(keyword))) {
      read_int_setting(*setting, fields);
      return true;
    }
    return false;
  }

  template <class List>
  void append_types(const Fields& fields, List& list) {
    BasicId type;
    for (size_t n = 2; n <= fields.size(); ++n)
      if (known_type(fields[n - 1], m_units, type)) list.push_back(type);
  }

  // Fields may overlap and share their text, so sub-fields are found with
  // cursors that only move forward: the whole line is scanned a bounded number
  // of times however many fields it has.
  void read_type_values(const std::string& line, const Fields& fields, TypeValueMap& map) {
    // Two cursors for each bracket, because a cursor must not be asked for an earlier place. For
    // overlapping fields the next first "(" can lie before the last second "(", so one shared
    // cursor would skip it.
    ForwardFinder first_open(line, '('), first_close(line, ')'), second_open(line, '('), second_close(line, ')');
    size_t last_type = std::string::npos, last_value = std::string::npos;
    for (size_t n = 2; n <= fields.size(); ++n) {
      // Both texts must share storage: fields has to be split from this very line, or the
      // subtraction means nothing.
      const size_t begin = static_cast<size_t>(fields[n - 1].data() - line.data());
      const size_t end = begin + fields[n - 1].size();
      // Sub-field k: from the k-th "(" of the field to the next ")", inside the field.
      const size_t open1 = first_open.at_or_after(begin);
      // npos is larger than end, so this also covers a field with no "(" and a line with none
      // left. With AB a known type, the field "(AB)(5)" gives AB the value 5.
      if (open1 >= end) continue;
      const size_t close1 = first_close.at_or_after(open1 + 1);
      const size_t open2 = second_open.at_or_after(open1 + 1);
      if (close1 >= end || open2 >= end) continue;
      const size_t close2 = second_close.at_or_after(open2 + 1);
      if (close2 >= end) continue;
      // A field that shares both sub-fields with the one before says the same.
      if (open1 == last_type && open2 == last_value) continue;
      last_type = open1;
      last_value = open2;
      const std::string_view type_text(line.data() + open1 + 1, close1 - open1 - 1);
      const std::string_view value_text(line.data() + open2 + 1, close2 - open2 - 1);
      BasicId type;
      if (!known_type(type_text, m_units, type)) continue;
      int32_t value = 0;
      if (parse_number(value_text, value) != NumberResult::kOk) {
        problem("the value of " + clipped(type_text, 2) + " is out of range");
        continue;
      }
      map[type.Value()] = value;
    }
  }

  void read_player_names(const Fields& fields) {
    // Names are taken from the first line that yields some; later lines, or a list the caller
    // already filled, leave them alone. A null list means the caller wants none.
    if (!m_names || !m_names->empty()) return;
    bool refused = false;
    for (size_t n = 2; n <= fields.size(); ++n) {
      // The size is read anew for each name, so the limit covers the whole list. A name that is
      // too long is left out, not cut.
      if (fields[n - 1].size() > kMaxPlayerNameLength || m_names->size() >= kMaxPlayerNames) {
        refused = true;
        continue;
      }
      m_names->emplace_back(fields[n - 1]);
    }
    if (refused)
      problem("BRN_PLAYER_NAMES: names over " + std::to_string(kMaxPlayerNameLength) + " bytes, or past the first " +
              std::to_string(kMaxPlayerNames) + ", were left out");
  }

  void read_int_setting(const AIScriptIntSetting& setting, const Fields& fields) {
    const std::string_view* text = field(fields, 2);
    if (!text) return;
    int32_t value = 0;
    if (parse_number(*text, value) != NumberResult::kOk) {
      problem(std::string(setting.keyword) + ": the number is out of range");
      return;
    }
    // Both are divided by when explorers are counted.
    if ((setting.member == &AIScriptSettings::m_num_land_units_exp_size ||
         setting.member == &AIScriptSettings::m_num_sea_sq_per_exp) &&
        value <= 0) {
      problem(std::string(setting.keyword) + ": must be above 0");
      return;
    }
    // Reads as m_settings.*(setting.member): the table's member pointer picks the field to write.
    m_settings.*setting.member = value;
  }

  void read_roe_default(const Fields& fields) {
    const std::string_view* attacker = field(fields, 2);
    const std::string_view* action_text = field(fields, 3);
    int32_t action = 0;
    // Checked before m_roe is touched, because indexing it creates an entry, and evaluate_roe
    // treats a type with an entry differently from one without.
    if (!attacker || !is_two_letters(*attacker) || !action_text || !parse_action(*action_text, action)) return;
    m_settings.m_roe[type_of(*attacker).Value()].default_action = action;
  }

  // Line form: [BRN_ROE_PRI][AB][CD][7] gives attackers of type AB priority 7 against targets of
  // type CD. A later line for the same pair replaces it.
  void read_roe_priority(const Fields& fields) {
    const std::string_view* attacker = field(fields, 2);
    const std::string_view* target = field(fields, 3);
    const std::string_view* value_text = field(fields, 4);
    if (!attacker || !target || !value_text || !is_two_letters(*attacker) || !is_two_letters(*target)) return;
    int32_t value = 0;
    if (parse_number(*value_text, value) != NumberResult::kOk) {
      problem("BRN_ROE_PRI: the number is out of range");
      return;
    }
    m_settings.m_roe[type_of(*attacker).Value()].priorities[type_of(*target).Value()] = value;
  }

  // Line form: [BRN_ROE][AB][(A)(DIS)(LE)(3)][ME]. The conditions stand before the action. The
  // first sub-field sets the mode, 1 when it begins with A so that all conditions must hold, else
  // 0 so that one is enough; triples of attribute, operator and value follow.
  void read_roe_rule(const Fields& fields, const std::string& line) {
    const std::string_view* attacker = field(fields, 2);
    const std::string_view* action_text = field(fields, 4);
    const std::string_view* conditions_text = field(fields, 3);
    int32_t action = 0;
    if (!attacker || !is_two_letters(*attacker)) return;
    if (!action_text || !parse_action(*action_text, action)) return;
    if (!conditions_text) return;
    const Fields sub = split_fields(*conditions_text, '(', ')');
    RoeRule rule;
    rule.action = action;
    rule.conditions.emplace();
    rule.conditions->mode = !sub.empty() && !sub[0].empty() && sub[0][0] == 'A' ? 1 : 0;
    for (size_t i = 1; i + 2 < sub.size(); i += 3) {  // an incomplete triple is dropped
      RoeCondition condition;
      condition.attribute = parse_attribute(sub[i]);
      condition.op = parse_operator(sub[i + 1]);
      if (!condition.attribute || !condition.op ||
          !parse_condition_value(condition.attribute, sub[i + 2], condition.value)) {
        // A rule cut short here would hold more often than its author meant
        // (with no condition left it would always hold), so it is dropped.
        bad_line(line);
        return;
      }
      rule.conditions->list.push_back(condition);
    }
    // File order is precedence: evaluate_roe stops at the first rule that matches, so specific
    // rules belong before general ones.
    m_settings.m_roe[type_of(*attacker).Value()].rules.push_back(std::move(rule));
  }

  void bad_line(const std::string& line) {
    problem("Bad AI Script Data");
    debug_log("AI script line " + std::to_string(m_report.lines) + ": Bad AI Script Data, rule dropped: " + line);
    plat::message_box(nullptr, line, "Bad AI Script Data", plat::MB_OK);
  }

  AIScriptSettings& m_settings;
  const UnitDB* m_units;
  std::vector<std::string>* m_names;
  AIScriptReport& m_report;
};

bool compare(int32_t left, int32_t op, int32_t right) {
  switch (op) {
    case ROE_EQ: return left == right;
    case ROE_NE: return left != right;
    case ROE_LE: return left <= right;
    case ROE_LT: return left < right;
    case ROE_GE: return left >= right;
    case ROE_GT: return left > right;
    default: return false;
  }
}

bool equality_only(int32_t op) { return op == ROE_EQ || op == ROE_NE; }

// Prefers the unit's own record and falls back to the database. The result can be null, which both
// uses in test_condition handle.
const UnitType* type_record(const GamePlayInterface& model, const GameUnit& unit) {
  if (unit.m_type_rec) return unit.m_type_rec;
  return model.m_unit_db ? model.m_unit_db->find_type(unit.m_type) : nullptr;
}

// The owner as PLY with OF or COMP sees it: 5 for neutral, else the seat kind,
// the human kinds counting as 1.
int32_t owner_class(const GamePlayInterface& model, int32_t owner) {
  if (owner == -1) return SEAT_CLOSED;
  // The sign is tested before the cast, which would turn a negative owner into a huge index. An
  // owner outside the player table gives 0.
  if (owner < 0 || static_cast<size_t>(owner) >= model.m_players.size()) return 0;
  const int32_t kind = model.m_players[static_cast<size_t>(owner)].m_seat_type;
  return kind == SEAT_PBEM_HUMAN || kind == SEAT_REMOTE_HUMAN ? SEAT_LOCAL_HUMAN : kind;
}

enum class Holds { kNo, kYes, kFailRule };

Holds test_condition(const RoeCondition& c, const GamePlayInterface& model, const GameUnit& attacker,
                     const GameUnit& target) {
  auto yes = [](bool b) { return b ? Holds::kYes : Holds::kNo; };
  switch (c.attribute) {
    case ROE_ATTR_LVL:
      return yes(equality_only(c.op) && compare(c.value, c.op, target.m_level));
    case ROE_ATTR_DIS:
      // The measured value stands on the left: DIS with LE and 3 holds at distance 3 and fails at
      // 4.
      return yes(compare(model.distance(attacker.m_loc, target.m_loc), c.op, c.value));
    case ROE_ATTR_PLY: {
      if (!equality_only(c.op)) return Holds::kNo;
      if (c.value == ROE_PLY_NEUT) return yes(compare(c.value, c.op, target.m_owner));
      return yes(compare(c.value, c.op, owner_class(model, target.m_owner)));
    }
    case ROE_ATTR_TYPE:
      return yes(equality_only(c.op) && compare(c.value, c.op, target.m_type.Value()));
    case ROE_ATTR_RNG: {
      if (c.value != ROE_RNG_FRNG) return Holds::kNo;
      const UnitType* rec = type_record(model, attacker);
      // Without a type record the range counts as 0. With LE and a fire range of 2, the condition
      // holds for a target 2 away and not for one 3 away.
      return yes(compare(model.distance(attacker.m_loc, target.m_loc), c.op, rec ? rec->fire_range : 0));
    }
    case ROE_ATTR_HOST:
      // Holds when the wanted state, aboard a host or not, is the attacker's actual state.
      return yes((c.value != 0) == (attacker.m_host_id != NO_UNIT_ID));
    case ROE_ATTR_UNIT:
      return yes((c.value != 0) == !attacker.m_cargo.empty());
    case ROE_ATTR_PEFF: {
      const UnitType* rec = type_record(model, target);
      // A target that is no producer, or has no record, fails the whole rule and not just this
      // condition.
      if (!rec || !rec->is_producer) return Holds::kFailRule;
      return yes(compare(target.m_prod_eff, c.op, c.value));
    }
    case ROE_ATTR_HIT:
      return yes(compare(attacker.m_hits, c.op, c.value));
    default:
      return Holds::kNo;
  }
}

bool rule_matches(const RoeRule& rule, const GamePlayInterface& model, const GameUnit& attacker,
                  const GameUnit& target) {
  if (!rule.conditions || rule.conditions->list.empty()) return true;
  const bool every = rule.conditions->mode == 1;
  for (const RoeCondition& c : rule.conditions->list) {
    const Holds h = test_condition(c, model, attacker, target);
    if (h == Holds::kFailRule) return false;
    if (every && h == Holds::kNo) return false;
    // One hit decides, and later conditions are not looked at; a PEFF condition standing after it
    // can then no longer fail the rule.
    if (!every && h == Holds::kYes) return true;
  }
  // Reaching the end means no condition failed when all were required, or none held when one was
  // enough.
  return every;
}

}  // namespace

// Reads from the file's current position and leaves it open; closing is the caller's job. A null
// file gives a report whose opened flag is not set.
AIScriptReport read_ai_script_file(std::FILE* file, AIScriptSettings& settings, const UnitDB* units,
                                   std::vector<std::string>* player_names) {
  AIScriptReport report;
  if (!file) return report;
  report.opened = true;
  ScriptReader(settings, units, player_names, report).read(file);
  return report;
}

AIScriptReport read_ai_script(const char* path, AIScriptSettings& settings, const UnitDB* units,
                              std::vector<std::string>* player_names) {
  if (!path) return AIScriptReport{};
  // Binary mode leaves carriage returns in the text; read_line drops them, so files with either
  // line ending read alike.
  std::FILE* file = plat::open_file(path, "rb");
  if (!file) return AIScriptReport{};
  AIScriptReport report = read_ai_script_file(file, settings, units, player_names);
  std::fclose(file);
  return report;
}

RoeAnswer evaluate_roe(const AIScriptSettings& settings, const GamePlayInterface& model,
                       const GameUnit& attacker, const GameUnit& target) {
  // A type without an entry gets a plain RoeAnswer, with no rule or priority looked up.
  auto it = settings.m_roe.find(attacker.m_type.Value());
  if (it == settings.m_roe.end()) return RoeAnswer{};
  const RoeSet& set = it->second;
  // Action and priority are settled apart: the priority depends on the target's type, and a
  // matching rule changes the action alone. With default NA, priority 7 for CD and a matching rule
  // ME, a CD target gives ME with 7.
  RoeAnswer answer{set.default_action, set.default_priority};
  auto pri = set.priorities.find(target.m_type.Value());
  if (pri != set.priorities.end()) answer.priority = pri->second;
  for (const RoeRule& rule : set.rules) {
    if (rule_matches(rule, model, attacker, target)) {
      answer.action = rule.action;
      break;
    }
  }
  return answer;
}
