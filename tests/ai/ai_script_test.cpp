/*
 * Checks the reader of computer player scripts and the evaluation of the rules of engagement that
 * it fills in. Most tests pass script text through read_text, which goes by way of a temporary
 * file, and then compare the settings and the returned report; the tests of the shipped scripts
 * read them by path. A bad rule opens a message box, so tests that may cause one hold a
 * BoxRecorder, which catches it. World supplies the unit database that decides which types are
 * kept and the map that evaluate_roe measures on. The last tests feed very long and randomly
 * changed scripts.
 */
#include "ai/ai_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "settings/unit_db_file.h"
#include "tests/ai/ai_parts_fixture.h"

namespace {

using ai_test::World;

// While an object of this class lives, message boxes are collected here and answered with OK, so
// no test waits for a click.
class BoxRecorder {
 public:
  BoxRecorder() {
    // The hook holds a pointer to this object, so the recorder must stay where it was built until
    // its destructor has run.
    m_old = plat::set_message_box_hook([this](void*, const std::string& text, const std::string& caption, unsigned) {
      texts.push_back(text);
      captions.push_back(caption);
      return plat::IDOK;
    });
  }
  // The earlier hook comes back, which lets recorders nest as long as the inner one ends first.
  ~BoxRecorder() { plat::set_message_box_hook(m_old); }
  std::vector<std::string> texts;
  std::vector<std::string> captions;

 private:
  plat::MessageBoxHook m_old;
};

// Without a database no unit type passes the reader's check, and without a names list player names
// are not collected. Both are allowed.
AIScriptReport read_text(const std::string& text, AIScriptSettings& settings, const UnitDB* units,
                         std::vector<std::string>* names = nullptr) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return {};
  // The length comes from the string and not from a terminator, so NUL bytes inside a script reach
  // the reader.
  std::fwrite(text.data(), 1, text.size(), file);
  // Besides going back to the start, this is needed between writing and reading the same stream.
  std::rewind(file);
  AIScriptReport report = read_ai_script_file(file, settings, units, names);
  std::fclose(file);
  return report;
}

// Binary mode keeps carriage returns as they are in the file. A file that cannot be opened gives
// an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<BasicId> ids(std::initializer_list<const char*> texts) {
  std::vector<BasicId> out;
  for (const char* t : texts) out.emplace_back(t);
  return out;
}

// The per-type maps of the settings are keyed by this number, not by the two letters.
int value_of(const char* type) { return BasicId(type).Value(); }

// ---- the shipped scripts ----

TEST(AIScriptShipped, BothScriptsAreUnderstoodCompletely) {
  UnitDB units;
  ASSERT_EQ(load_unit_db(QUORVALE_SOURCE_DIR "/Data/DB/Unit/Veldmark/UnitDB.ini", units), UnitDbLoad::complete);
  for (const char* name : {"Brannock.qai", "Default.qai"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(QUORVALE_SOURCE_DIR "/Data/AIScripts/") + name;
    const std::string text = slurp(path);
    int64_t bracket_lines = 0;
    int64_t lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      ++lines;
      // A line counts as a keyword line when "[" is its very first character, so the reader has to
      // recognise as many lines as are counted here.
      if (!line.empty() && line[0] == '[') ++bracket_lines;
    }
    BoxRecorder boxes;
    AIScriptSettings settings;
    std::vector<std::string> names;
    const AIScriptReport report = read_ai_script(path.c_str(), settings, &units, &names);
    EXPECT_TRUE(report.opened);
    EXPECT_EQ(report.lines, lines);
    // Each unknown keyword and each problem is a failure of its own, so one run shows the whole
    // list.
    for (const std::string& keyword : report.unknown_keywords) ADD_FAILURE() << "unknown keyword " << keyword;
    for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
    EXPECT_EQ(report.keyword_lines, bracket_lines);
    EXPECT_TRUE(boxes.texts.empty());

    // Every type the script names is one the shipped database holds.
    std::istringstream again(text);
    for (std::string line; std::getline(again, line);) {
      if (line.rfind("[BRN_UT_", 0) != 0) continue;
      // The first "[" opens the keyword, the others each open a type. "[BRN_UT_FORT][WX][PY]" has
      // three, so two types are listed.
      const size_t listed = static_cast<size_t>(std::count(line.begin(), line.end(), '[')) - 1;
      // Skips the 8 characters of "[BRN_UT_" and stops before the bracket. In "[BRN_UT_FORT]" the
      // bracket is at position 12, which leaves 4 characters, "FORT".
      const std::string list_name = line.substr(8, line.find(']') - 8);
      const int n = type_list_by_name(list_name);
      ASSERT_GE(n, 0) << line;
      // The reader drops a type it does not know without reporting it, so only the length shows a
      // loss. As lines of the same list accumulate, equality also means that no list is spread
      // over two lines that name types.
      EXPECT_EQ(settings.m_type_lists[static_cast<size_t>(n)].size(), listed) << line;
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(settings.m_drain_limit, 10);
    // Brannock keeps fewer land explorers than the default script.
    EXPECT_EQ(settings.m_num_land_units_exp_size, std::string(name) == "Brannock.qai" ? 600 : 60);
    EXPECT_EQ(settings.m_spare_types.size(), 6u);
    EXPECT_EQ(settings.m_needs_repair.at(value_of("BB")), 8);
    // This stops the test before the lookup with at, which would throw if the bomber had no rules.
    ASSERT_EQ(settings.m_roe.count(value_of("BO")), 1u);
    const RoeSet& bomber = settings.m_roe.at(value_of("BO"));
    EXPECT_EQ(bomber.default_action, ROE_ME);
    ASSERT_EQ(bomber.rules.size(), 2u);
    EXPECT_EQ(bomber.rules[1].conditions->mode, 1);
    EXPECT_EQ(bomber.rules[1].conditions->list, (std::vector<RoeCondition>{{ROE_ATTR_HIT, ROE_LE, 2}}));
    EXPECT_EQ(settings.m_roe.at(value_of("DD")).priorities.at(value_of("SS")), 10);
  }
}

TEST(AIScriptShipped, TheDefaultScriptFillsEveryListTheShippedTypesCanFill) {
  UnitDB units;
  ASSERT_EQ(load_unit_db(QUORVALE_SOURCE_DIR "/Data/DB/Unit/Veldmark/UnitDB.ini", units), UnitDbLoad::complete);
  AIScriptSettings settings;
  std::vector<std::string> names;
  const AIScriptReport report =
      read_ai_script(QUORVALE_SOURCE_DIR "/Data/AIScripts/Brannock.qai", settings, &units, &names);
  ASSERT_TRUE(report.opened);
  // The shipped database has no port, air base, fort or deep-diving type, so
  // these lists have nothing to name.
  const std::set<int> no_such_type = {TL_PORTS, TL_BASE, TL_FORT, TL_SUB_DEEP};
  for (int n = 0; n < TYPE_LIST_COUNT; ++n) {
    SCOPED_TRACE(type_list_name(n));
    // The check works both ways: a list outside the set must have entries, and a list inside it
    // must be empty. Adding such a type to both the database and the script therefore means
    // changing the set above.
    EXPECT_EQ(settings.m_type_lists[static_cast<size_t>(n)].empty(), no_such_type.count(n) == 1);
  }
  EXPECT_FALSE(settings.m_spare_types.empty());
  EXPECT_FALSE(settings.m_next_cap_prod.empty());
  EXPECT_FALSE(settings.m_next_imp_prod.empty());
  EXPECT_FALSE(settings.m_buypoint_types.empty());
  EXPECT_FALSE(settings.m_evade_dist.empty());
  EXPECT_FALSE(settings.m_needs_repair.empty());
  EXPECT_FALSE(settings.m_preserve_prod.empty());
  EXPECT_FALSE(names.empty());
  // Every integer setting is written out, not left to the stand-in value.
  const std::string text = slurp(QUORVALE_SOURCE_DIR "/Data/AIScripts/Brannock.qai");
  // The leading line feed ties the keyword to the start of a line, so a commented-out setting does
  // not count, and the closing "][" keeps a longer keyword from matching. A setting on the very
  // first line of the script would not be found.
  for (const AIScriptIntSetting& setting : kAIScriptIntSettings)
    EXPECT_NE(text.find("\n[" + std::string(setting.keyword) + "]["), std::string::npos) << setting.keyword;
  // Every fighting type of the database has rules of engagement.
  for (const char* type : {"IN", "AR", "LA", "HA", "AA", "DD", "CR", "BB", "PB", "SB", "SS", "FI", "BO", "RK"}) {
    ASSERT_EQ(settings.m_roe.count(value_of(type)), 1u) << type;
    const RoeSet& set = settings.m_roe.at(value_of(type));
    // A set can also exist for its priorities alone, which would leave the type with no action, so
    // the default or the rules are checked too.
    EXPECT_TRUE(set.default_action != ROE_NA || !set.rules.empty()) << type;
  }
}

// A city on a one-square island, or standing on water, can send its units
// overseas only in a transport it builds itself: every kind of city a seat may
// start in must produce some type of each transport list.
TEST(AIScriptShipped, EveryKindOfCityCanBuildATransportOfEachTransportList) {
  UnitDB units;
  ASSERT_EQ(load_unit_db(QUORVALE_SOURCE_DIR "/Data/DB/Unit/Veldmark/UnitDB.ini", units), UnitDbLoad::complete);
  AIScriptSettings settings;
  std::vector<std::string> names;
  ASSERT_TRUE(read_ai_script(QUORVALE_SOURCE_DIR "/Data/AIScripts/Brannock.qai", settings, &units, &names).opened);
  std::vector<UnitType*> cities;
  units.list_city_types(cities);
  ASSERT_FALSE(cities.empty());
  for (const UnitType* city : cities) {
    SCOPED_TRACE(city->short_name ? city->short_name : "?");
    for (int list : {TL_NEUT_CAP_TR, TL_ENEMY_CAP_TR, TL_EARLY_TR}) {
      SCOPED_TRACE(type_list_name(list));
      bool builds = false;
      // One shared type is enough. The script's list and the city's production are compared pair
      // by pair, so the order in either does not matter.
      for (BasicId type : settings.m_type_lists[static_cast<size_t>(list)])
        for (const TypeValuePair& p : city->production) builds = builds || p.type == type;
      EXPECT_TRUE(builds);
    }
  }
}

TEST(AIScriptShipped, ANullPathOrAMissingFileKeepsEveryDefault) {
  World world;
  AIScriptSettings settings;
  std::vector<std::string> names;
  EXPECT_FALSE(read_ai_script(nullptr, settings, &world.units, &names).opened);
  EXPECT_FALSE(read_ai_script("/nonexistent/dir/none.qai", settings, &world.units, &names).opened);
  // The shipped scripts set 10 here, so 1 shows that nothing was read.
  EXPECT_EQ(settings.m_drain_limit, 1);
  EXPECT_EQ(settings.m_mission_review_fudge, 3);
  EXPECT_TRUE(names.empty());
}

// ---- the integer settings ----

TEST(AIScriptIntSettings, TheTableNamesEachSettingOnceWithItsStartingValue) {
  const AIScriptSettings defaults;
  std::set<std::string> keywords;
  // Pointers to members let the table be checked for two keywords that write to the same field,
  // which comparing values could not show.
  std::vector<int32_t AIScriptSettings::*> members;
  for (const AIScriptIntSetting& entry : kAIScriptIntSettings) {
    SCOPED_TRACE(entry.keyword);
    EXPECT_TRUE(keywords.insert(entry.keyword).second);
    EXPECT_EQ(std::count(members.begin(), members.end(), entry.member), 0);
    members.push_back(entry.member);
    // The starting value is held both in the struct and in the table, and the two must agree.
    EXPECT_EQ(defaults.*entry.member, entry.initial);
    // Compares addresses: the lookup must give the table's own entry, not an equal copy.
    EXPECT_EQ(find_int_setting(entry.keyword), &entry);
    // Named m_ and the keyword without its prefix, in lower case.
    std::string expected = "m_" + std::string(entry.keyword).substr(4);
    // The cast matters because tolower is undefined for a negative char.
    for (char& ch : expected) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(entry.member_name, expected);
  }
  EXPECT_EQ(keywords.size(), 43u);
  // The beginning of a valid keyword is not enough; the whole word must match.
  EXPECT_EQ(find_int_setting("BRN_DRAIN"), nullptr);

  // Each keyword sets its own member and no other.
  std::string script;
  int32_t v = 100;
  // The values run from 100 to 142, one for each of the 43 settings, so a value that lands in the
  // wrong member shows up. All are above zero, which the divisor settings require.
  for (const AIScriptIntSetting& entry : kAIScriptIntSettings) script += "[" + std::string(entry.keyword) + "][" + std::to_string(v++) + "]\n";
  AIScriptSettings settings;
  const AIScriptReport report = read_text(script, settings, nullptr);
  EXPECT_EQ(report.keyword_lines, 43);
  v = 100;
  for (const AIScriptIntSetting& entry : kAIScriptIntSettings) EXPECT_EQ(settings.*entry.member, v++) << entry.keyword;
}

TEST(AIScriptIntSettings, LinesAreReadAsTheFormatSays) {
  struct Case {
    const char* text;
    int32_t drain_limit;
    int64_t problems;
    int64_t unknown;
  };
  // The setting starts at 1, so 1 means the line left it alone, while 0 means a value field was
  // read that held no number. Only an out-of-range number counts as a problem; a field that never
  // closes is passed over without one.
  const Case cases[] = {
      {"[BRN_DRAIN_LIMIT][7]\n", 7, 0, 0},
      {"[BRN_DRAIN_LIMIT]\n", 1, 0, 0},                       // no value field: unchanged
      {"[BRN_DRAIN_LIMIT][abc]\n", 0, 0, 0},                  // no number gives 0
      {"[BRN_DRAIN_LIMIT][ -12x]\n", -12, 0, 0},
      {"[BRN_DRAIN_LIMIT][]\n", 0, 0, 0},
      {"[BRN_DRAIN_LIMIT][2147483647]\n", INT32_MAX, 0, 0},
      {"[BRN_DRAIN_LIMIT][-2147483648]\n", INT32_MIN, 0, 0},
      {"[BRN_DRAIN_LIMIT][2147483648]\n", 1, 1, 0},           // out of range: refused
      {"[BRN_DRAIN_LIMIT][99999999999999999999999]\n", 1, 1, 0},
      {"[BRN_DRAIN_LIMIT][5\n", 1, 0, 0},                     // the field never closes
      {"[BRN_DRAIN_LIMIT][5]\r\n", 5, 0, 0},                  // carriage returns are dropped
      {"[BRN_DRAIN_LIMIT][5]", 5, 0, 0},                      // a last line without line feed is read
      {"[BRN_EVAL_START][2]\n[BRN_DRAIN_LIMIT][6]\r", 6, 0, 0},
      {" [BRN_DRAIN_LIMIT][5]\n", 1, 0, 0},                   // not "[" first: a comment
      {"[brn_drain_limit][5]\n", 1, 0, 1},                    // keywords match exactly
      {"[BRN_DRAIN_LIMIT ][5]\n", 1, 0, 1},
      {"[BRN_DRAIN_LIMIT][5][6]\n[BRN_DRAIN_LIMIT][8]\n", 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AIScriptSettings settings;
    const AIScriptReport report = read_text(c.text, settings, nullptr);
    EXPECT_EQ(settings.m_drain_limit, c.drain_limit);
    EXPECT_EQ(report.problem_count, c.problems);
    EXPECT_EQ(report.unknown_keyword_count, c.unknown);
  }
  // The text of a line ends at a NUL byte, so this field never closes.
  AIScriptSettings settings;
  // The size is needed because a string built from the bare array would end at the first NUL; the
  // 1 taken off is the array's own terminator. The blank after the first \0 keeps the 2 from being
  // read as part of an octal escape.
  const char kWithNul[] = "[BRN_DRAIN_LIMIT][4\0 2]\n[BRN_EVAL_START][1\0]\n[BRN_LOSSES_RANGE][7]\0\n";
  read_text(std::string(kWithNul, sizeof kWithNul - 1), settings, nullptr);
  EXPECT_EQ(settings.m_drain_limit, 1);
  // The second line is cut before its closing bracket too, so the starting value 5 stays.
  EXPECT_EQ(settings.m_eval_start, 5);
  // Here the NUL comes after the field has closed and does no harm.
  EXPECT_EQ(settings.m_losses_range, 7);
}

TEST(AIScriptIntSettings, ProblemLinesNameTheirLineAndDivisorsStayAboveZero) {
  AIScriptSettings settings;
  const AIScriptReport report = read_text(
      "# comment\n[BRN_NUM_LAND_UNITS_EXP_SIZE][0]\n[BRN_NUM_SEA_SQ_PER_EXP][-5]\n[BRN_EVAL_START][3000000000]\n",
      settings, nullptr);
  // These two settings are used as divisors, so 0 and -5 are refused and the starting values 60
  // and 200 stay. The drain limit, in contrast, accepts -12.
  EXPECT_EQ(settings.m_num_land_units_exp_size, 60);
  EXPECT_EQ(settings.m_num_sea_sq_per_exp, 200);
  EXPECT_EQ(settings.m_eval_start, 5);
  ASSERT_EQ(report.problems.size(), 3u);
  EXPECT_EQ(report.problems[0].rfind("line 2: BRN_NUM_LAND_UNITS_EXP_SIZE", 0), 0u) << report.problems[0];
  EXPECT_EQ(report.problems[1].rfind("line 3: ", 0), 0u);
  EXPECT_EQ(report.problems[2].rfind("line 4: BRN_EVAL_START", 0), 0u);
}

// ---- lists, rotations, per-type maps and names ----

TEST(AIScriptLists, OnlyTwoLetterTypesOfTheDatabaseAreKeptAndLinesAccumulate) {
  World world;
  AIScriptSettings settings;
  const AIScriptReport report = read_text(
      "[BRN_UT_PLACEMENT][IN][XX][INF][AR][IN][]\n"
      "[BRN_UT_PLACEMENT][TR]\n"
      "[BRN_UT_NOT_A_LIST][IN]\n"
      "[BRN_UT_][IN]\n"
      "[BRN_SPARE_TYPES][PB][IN]\n[BRN_SPARE_TYPES][DD]\n"
      "[BRN_NEXT_CAP_PROD][AR]\n[BRN_NEXT_IMP_PROD][FI]\n[BRN_BUYPOINT_TYPES][I][TR]\n",
      settings, &world.units);
  // XX is not in the database, INF has three letters and the last field is empty, so all three go.
  // The second IN stays, as a list may name a type twice, and the second line adds TR at the end.
  EXPECT_EQ(settings.m_type_lists[TL_PLACEMENT], ids({"IN", "AR", "IN", "TR"}));
  // An unknown list is reported under its whole keyword, including the prefix with nothing after
  // it.
  EXPECT_EQ(report.unknown_keywords, (std::vector<std::string>{"BRN_UT_NOT_A_LIST", "BRN_UT_"}));
  EXPECT_EQ(std::vector<BasicId>(settings.m_spare_types.begin(), settings.m_spare_types.end()),
            ids({"PB", "IN", "DD"}));
  EXPECT_EQ(settings.m_next_cap_prod.size(), 1u);
  EXPECT_EQ(settings.m_next_imp_prod.front(), BasicId("FI"));
  EXPECT_EQ(std::vector<BasicId>(settings.m_buypoint_types.begin(), settings.m_buypoint_types.end()),
            ids({"TR"}));
  // The misspelt lists must not have put their types anywhere else.
  for (int n = 0; n < TYPE_LIST_COUNT; ++n)
    if (n != TL_PLACEMENT) {
      EXPECT_TRUE(settings.m_type_lists[static_cast<size_t>(n)].empty());
    }
}

TEST(AIScriptLists, WithoutADatabaseNoTypeIsKept) {
  AIScriptSettings settings;
  // One line for each way of storing types: a list, a per-type map and a rotation. The types are
  // valid, so the absent database alone keeps them out.
  read_text("[BRN_UT_PLACEMENT][IN]\n[BRN_EVADE_DIST][(IN)(3)]\n[BRN_SPARE_TYPES][IN]\n", settings, nullptr);
  EXPECT_TRUE(settings.m_type_lists[TL_PLACEMENT].empty());
  EXPECT_TRUE(settings.m_evade_dist.empty());
  EXPECT_TRUE(settings.m_spare_types.empty());
}

TEST(AIScriptLists, PerTypeValuesTakeTheLastEntryOfAType) {
  World world;
  AIScriptSettings settings;
  const AIScriptReport report = read_text(
      "[BRN_EVADE_DIST][(SU)(4)][(SU)(6)][(XX)(3)][(IN)][IN(5)][(TR)(x)][(AR)(99999999999)]\n"
      "[BRN_NEEDS_REPAIR][(BB)(8)]\n[BRN_PRESERVE_PROD][(CI)(50)(7)]\n",
      settings, &world.units);
  // SU takes 6 from its later entry and TR gets 0 because x is no number. Leaving out the value,
  // as for IN, or the first parenthesis makes no entry at all.
  EXPECT_EQ(settings.m_evade_dist, (TypeValueMap{{value_of("SU"), 6}, {value_of("TR"), 0}}));
  EXPECT_EQ(settings.m_needs_repair, (TypeValueMap{{value_of("BB"), 8}}));
  // Only the first value after the type is used, so the 7 is ignored.
  EXPECT_EQ(settings.m_preserve_prod, (TypeValueMap{{value_of("CI"), 50}}));
  EXPECT_EQ(report.problem_count, 1);  // the AR value is out of range
}

TEST(AIScriptLists, OverlongNamesAndNamesPastTheCountAreLeftOut) {
  AIScriptSettings settings;
  std::vector<std::string> names;
  // 255 characters is the longest name kept. The name of 256 is left out and takes no place, which
  // is why the k name comes first.
  std::string line = "[BRN_PLAYER_NAMES][" + std::string(256, 'n') + "][" + std::string(255, 'k') + "]";
  for (int i = 0; i < 70; ++i) line += "[p" + std::to_string(i) + "]";
  const AIScriptReport report = read_text(line + "\n", settings, nullptr, &names);
  ASSERT_EQ(names.size(), kMaxPlayerNames);
  EXPECT_EQ(names[0], std::string(255, 'k'));
  EXPECT_EQ(names[1], "p0");
  // The line counts as one problem, however many of its names were left out.
  EXPECT_EQ(report.problem_count, 1);
}

TEST(AIScriptLists, OnlyTheFirstNameLineReadWhileTheListIsEmptyCounts) {
  AIScriptSettings settings;
  std::vector<std::string> names;
  read_text("[BRN_PLAYER_NAMES][Ann][][Bo]\n[BRN_PLAYER_NAMES][Cy]\n", settings, nullptr, &names);
  // The empty field between Ann and Bo stays as an empty name, and the second line adds nothing
  // because the list already has entries.
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "", "Bo"}));
  // A second script finds the list filled.
  read_text("[BRN_PLAYER_NAMES][Dee]\n", settings, nullptr, &names);
  EXPECT_EQ(names.size(), 3u);
  // Without a list the line is still understood.
  EXPECT_EQ(read_text("[BRN_PLAYER_NAMES][Dee]\n", settings, nullptr, nullptr).keyword_lines, 1);
}

// ---- rules of engagement: reading ----

TEST(AIScriptRoe, RuleLinesAsTheFormatSays) {
  using C = RoeCondition;
  struct Case {
    const char* line;
    bool adds_rule;
    int32_t action;
    uint8_t mode;
    std::vector<RoeCondition> conditions;
    bool box;
  };
  // C holds attribute, comparison and value: (DIS)(LE)(3) becomes 2, 3, 3. The comparisons EQ, NE,
  // LE, LT, GE, GT are 1 to 6. Mode 1 comes from a first part beginning with A, mode 0 from O or
  // an empty field.
  const Case cases[] = {
      {"[BRN_ROE][SU][(A)(DIS)(LE)(3)(LVL)(EQ)(SB)][FE]", true, ROE_FE, 1, {C{2, 3, 3}, C{1, 1, 4}}, false},
      {"[BRN_ROE][SU][(A)(DIS)(XX)(3)(LVL)(EQ)(SB)][FE]", false, 0, 0, {}, true},
      {"[BRN_ROE][SU][][EV]", true, ROE_EV, 0, {}, false},
      {"[BRN_ROE][SU][(O)(DIS)(LE)][ME]", true, ROE_ME, 0, {}, false},  // incomplete triple dropped
      {"[BRN_ROE][SU][(Any)(TYPE)(EQ)(BB)(TYPE)(NE)(CR)][NA]", true, ROE_NA, 1,
       {C{4, 1, value_of("BB")}, C{4, 2, value_of("CR")}}, false},
      {"[BRN_ROE][SU][(o)(PLY)(EQ)(NEUT)(PLY)(NE)(COMP)(PLY)(EQ)(OF)][ME]", true, ROE_ME, 0,
       {C{3, 1, -1}, C{3, 2, 4}, C{3, 1, 1}}, false},
      {"[BRN_ROE][SU][(A)(HOST)(EQ)(True)(UNIT)(GT)(no)(RNG)(LE)(FRNG)][ME]", true, ROE_ME, 1,
       {C{6, 1, 1}, C{7, 6, 0}, C{5, 3, 1}}, false},
      {"[BRN_ROE][SU][(A)(PEFF)(GE)(50)(HIT)(LT)(-2)(LVL)(NE)(OB)][ME]", true, ROE_ME, 1,
       {C{8, 5, 50}, C{9, 4, -2}, C{1, 2, 0}}, false},
      {"[BRN_ROE][SU][(A)(TYPE)(EQ)(BB)(LVL)(EQ)(XX)(DIS)(LE)(1)][ME]", false, 0, 0, {}, true},
      {"[BRN_ROE][SU][(A)(PLY)(EQ)(HUMAN)][ME]", false, 0, 0, {}, true},
      {"[BRN_ROE][SU][(A)(TYPE)(EQ)(BBB)][ME]", false, 0, 0, {}, true},
      {"[BRN_ROE][SU][(A)(RNG)(EQ)(3)][ME]", false, 0, 0, {}, true},
      {"[BRN_ROE][SU][(A)(COST)(EQ)(3)][ME]", false, 0, 0, {}, true},
      {"[BRN_ROE][SU][(A)(DIS)(LE)(99999999999)][ME]", false, 0, 0, {}, true},
      {"[BRN_ROE][SU][(A)(DIS)(LE)(3)]", false, 0, 0, {}, false},      // no action field
      {"[BRN_ROE][SU][(A)(DIS)(LE)(3)][XX]", false, 0, 0, {}, false},  // unknown action
      {"[BRN_ROE][SUB][(A)][EV]", false, 0, 0, {}, false},             // attacker not two letters
      {"[BRN_ROE][SU]", false, 0, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    BoxRecorder boxes;
    AIScriptSettings settings;
    const AIScriptReport report = read_text(std::string(c.line) + "\n", settings, nullptr);
    // The keyword is recognised even when the rest of its line is refused.
    EXPECT_EQ(report.keyword_lines, 1);
    // Only a bad condition opens a box. A missing or unknown action, or an attacker that is not
    // two letters, drops the line without a box.
    if (c.box) {
      // A bad condition drops the whole rule: it must never hold more often
      // than written, least of all always.
      ASSERT_EQ(boxes.texts.size(), 1u);
      EXPECT_EQ(boxes.texts[0], c.line);
      EXPECT_EQ(boxes.captions[0], "Bad AI Script Data");
      EXPECT_EQ(report.problem_count, 1);
      ASSERT_EQ(report.problems.size(), 1u);
      EXPECT_EQ(report.problems[0], "line 1: Bad AI Script Data");
    } else {
      EXPECT_TRUE(boxes.texts.empty());
    }
    if (!c.adds_rule) {
      // A refused rule does not leave an empty set behind, since even an empty set would change
      // what the evaluation finds for that type.
      EXPECT_TRUE(settings.m_roe.empty());
      continue;
    }
    ASSERT_EQ(settings.m_roe.size(), 1u);
    const RoeSet& set = settings.m_roe.begin()->second;
    EXPECT_EQ(settings.m_roe.begin()->first, value_of("SU"));
    ASSERT_EQ(set.rules.size(), 1u);
    EXPECT_EQ(set.rules[0].action, c.action);
    // The conditions are present even for an empty field; they then hold an empty list, as in the
    // [EV] case.
    ASSERT_TRUE(set.rules[0].conditions.has_value());
    EXPECT_EQ(set.rules[0].conditions->mode, c.mode);
    EXPECT_EQ(set.rules[0].conditions->list, c.conditions);
    // A rule must not touch the default action of its set.
    EXPECT_EQ(set.default_action, ROE_NA);
  }
}

TEST(AIScriptRoe, DefaultsPrioritiesAndRulesOfOneTypeShareOneSet) {
  AIScriptSettings settings;
  read_text(
      "[BRN_ROE_DEF][DD][ME]\n[BRN_ROE_DEF][DD][XX]\n[BRN_ROE_DEF][DDD][EV]\n"
      "[BRN_ROE_PRI][DD][SS][10]\n[BRN_ROE_PRI][DD][SB][8]\n[BRN_ROE_PRI][DD][SB][9]\n"
      "[BRN_ROE_PRI][DD][SSS][10]\n[BRN_ROE_PRI][DD][TR]\n[BRN_ROE_PRI][QQ][ZZ][4]\n"
      "[BRN_ROE][DD][][EV]\n[BRN_ROE][DD][(A)(HIT)(LE)(2)][FE]\n",
      settings, nullptr);
  // Only DD and QQ have sets. QQ and ZZ are in no database, which shows that rules take any two
  // letters, unlike the type lists.
  ASSERT_EQ(settings.m_roe.size(), 2u);
  const RoeSet& dd = settings.m_roe.at(value_of("DD"));
  // The later line with the unknown action XX does not replace ME.
  EXPECT_EQ(dd.default_action, ROE_ME);
  EXPECT_EQ(dd.default_priority, 0);
  // SB keeps its last value, 9. SSS is too long and TR has no number, so neither gets an entry.
  EXPECT_EQ(dd.priorities, (std::map<int32_t, int32_t>{{value_of("SS"), 10}, {value_of("SB"), 9}}));
  ASSERT_EQ(dd.rules.size(), 2u);
  // Rules stay in the order of the file, which matters because the first match decides.
  EXPECT_EQ(dd.rules[0].action, ROE_EV);
  EXPECT_EQ(dd.rules[1].action, ROE_FE);
  EXPECT_EQ(settings.m_roe.at(value_of("QQ")).priorities.at(value_of("ZZ")), 4);
}

// ---- rules of engagement: evaluating ----

class RoeEvaluation : public ::testing::Test {
 protected:
  // Four seats cover the player conditions: the attacker is seat 0, seats 1 and 3 are human of two
  // kinds, and seat 2 is a computer player.
  RoeEvaluation() {
    world.set_map({"##########", "##########", "##########", "##########", "##########"});
    world.model.m_players.resize(4);
    world.model.m_players[0].m_seat_type = SEAT_AI;
    world.model.m_players[1].m_seat_type = SEAT_REMOTE_HUMAN;
    world.model.m_players[2].m_seat_type = SEAT_AI;
    world.model.m_players[3].m_seat_type = SEAT_PBEM_HUMAN;
  }

  // The settings are new on each call, so no rule from one script can affect the next answer.
  RoeAnswer answer(const std::string& script, const GameUnit& attacker, const GameUnit& target) {
    AIScriptSettings settings;
    read_text(script, settings, &world.units);
    return evaluate_roe(settings, world.model, attacker, target);
  }

  // Makes a seen unit by value. It is not added to the model; evaluate_roe gets it directly.
  GameUnit unit(const char* type, MapLoc loc, int32_t owner = 1, int32_t level = LEVEL_GROUND) {
    return GameUnit(0, BasicId(type), level, owner, loc, 7, 1, "t", false, nullptr, 100, 0, false, false, false);
  }

  World world;
};

TEST_F(RoeEvaluation, NoSetGivesNothingAndTheDefaultsComeFirst) {
  GameUnit attacker = unit("DD", MapLoc(1, 1), 0);
  GameUnit target = unit("SS", MapLoc(2, 1));
  EXPECT_EQ(answer("", attacker, target), (RoeAnswer{0, 0}));
  // A set for another attacker type counts as no set, and the answer is again 0 for action and
  // priority.
  EXPECT_EQ(answer("[BRN_ROE_DEF][IN][EV]\n", attacker, target), (RoeAnswer{0, 0}));
  EXPECT_EQ(answer("[BRN_ROE_DEF][DD][EV]\n", attacker, target), (RoeAnswer{ROE_EV, 0}));
  // The priority is looked up by the type of the target: SS gives 10, and the 3 for SB plays no
  // part.
  EXPECT_EQ(answer("[BRN_ROE_DEF][DD][EV]\n[BRN_ROE_PRI][DD][SS][10]\n[BRN_ROE_PRI][DD][SB][3]\n", attacker, target),
            (RoeAnswer{ROE_EV, 10}));
  // The first rule that matches gives the action.
  EXPECT_EQ(answer("[BRN_ROE][DD][(A)(HIT)(GT)(50)][FE]\n[BRN_ROE][DD][][ME]\n[BRN_ROE][DD][][EV]\n", attacker,
                   target),
            (RoeAnswer{ROE_ME, 0}));
}

TEST_F(RoeEvaluation, ConditionsDecideAsTheirAttributesSay) {
  GameUnit attacker = unit("GN", MapLoc(1, 1), 0);
  // The HIT cases rest on this value: LE 2 holds and LT 2 does not.
  attacker.m_hits = 2;
  struct Case {
    const char* conditions;
    GameUnit target;
    bool matches;
  };
  // Measured from the gun at (1,1), the near submarine is 3 squares away and the far one 4, on
  // either side of both the limit in the rules and the gun's range of 3.
  GameUnit sub_near = unit("SS", MapLoc(4, 1), 1, LEVEL_SUB_GROUND);
  GameUnit sub_far = unit("SS", MapLoc(5, 1), 1, LEVEL_SUB_GROUND);
  GameUnit ship_near = unit("BB", MapLoc(2, 2), 2);
  // Owner -1 is nobody's seat, so the seat types set up by the fixture say nothing about this
  // unit.
  GameUnit neutral = unit("IN", MapLoc(2, 2), -1);
  GameUnit pbem = unit("IN", MapLoc(2, 2), 3);
  GameUnit city = unit("CI", MapLoc(2, 2), -1);
  city.m_prod_eff = 60;
  // In the (O) rules the first condition that holds decides. That is why the last two PEFF cases
  // differ only in order: with TYPE in front the rule has matched before PEFF can fail it.
  const Case cases[] = {
      {"(A)(DIS)(LE)(3)(LVL)(EQ)(SB)", sub_near, true},
      {"(A)(DIS)(LE)(3)(LVL)(EQ)(SB)", sub_far, false},
      {"(A)(DIS)(LE)(3)(LVL)(EQ)(SB)", ship_near, false},
      {"(O)(DIS)(GT)(3)(LVL)(EQ)(SB)", ship_near, false},
      {"(O)(DIS)(GT)(3)(LVL)(NE)(SB)", ship_near, true},
      {"(A)(LVL)(LE)(SB)", sub_near, false},  // LVL holds only with EQ and NE
      {"(A)(TYPE)(EQ)(BB)", ship_near, true},
      {"(A)(TYPE)(GE)(AA)", ship_near, false},
      {"(O)(TYPE)(EQ)(CR)(TYPE)(EQ)(BB)", ship_near, true},
      {"(A)(PLY)(EQ)(OF)", sub_near, true},  // a remote human counts as a human seat
      {"(A)(PLY)(EQ)(OF)", pbem, true},
      {"(A)(PLY)(EQ)(COMP)", ship_near, true},
      {"(A)(PLY)(EQ)(OF)", ship_near, false},
      {"(A)(PLY)(EQ)(COMP)", neutral, false},  // neutral is 5 for OF and COMP
      {"(A)(PLY)(EQ)(NEUT)", neutral, true},
      {"(A)(PLY)(NE)(NEUT)", neutral, false},
      {"(A)(PLY)(LE)(NEUT)", neutral, false},
      {"(A)(RNG)(LE)(FRNG)", sub_near, true},  // distance 3, range fire 3
      {"(A)(RNG)(LT)(FRNG)", sub_near, false},
      {"(A)(RNG)(GT)(FRNG)", sub_far, true},
      {"(A)(HOST)(EQ)(F)", sub_near, true},
      {"(A)(HOST)(EQ)(T)", sub_near, false},
      {"(A)(UNIT)(EQ)(F)", sub_near, true},
      {"(A)(HIT)(LE)(2)", sub_near, true},
      {"(A)(HIT)(LT)(2)", sub_near, false},
      {"(A)(PEFF)(GE)(60)", city, true},
      {"(A)(PEFF)(GT)(60)", city, false},
      // PEFF against a type that produces nothing fails the rule, whatever the mode.
      {"(O)(PEFF)(GE)(0)(TYPE)(EQ)(IN)", neutral, false},
      {"(O)(TYPE)(EQ)(IN)(PEFF)(GE)(0)", neutral, true},
      {"(A)(XX)(EQ)(1)", sub_near, false},  // a bad condition drops the rule: never always true
  };
  // The last case has an unknown attribute and opens a box while it is read.
  BoxRecorder boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conditions);
    // The default is NA and the rule gives FE, so the action alone tells whether the rule matched.
    const std::string script = std::string("[BRN_ROE_DEF][GN][NA]\n[BRN_ROE][GN][") + c.conditions + "][FE]\n";
    EXPECT_EQ(answer(script, attacker, c.target).action, c.matches ? ROE_FE : ROE_NA);
  }
}

TEST_F(RoeEvaluation, HostAndCargoAreTheAttackersOwn) {
  GameUnit attacker = unit("GN", MapLoc(1, 1), 0);
  attacker.m_host_id = 40;
  attacker.m_cargo = {41};
  GameUnit target = unit("IN", MapLoc(2, 2));
  // The target has neither host nor cargo, so this can only match by looking at the attacker.
  EXPECT_EQ(answer("[BRN_ROE][GN][(A)(HOST)(EQ)(T)(UNIT)(EQ)(T)][EV]\n", attacker, target).action, ROE_EV);
  // Both conditions are false, so even the "or" rule fails and the set's default, NA, is the
  // answer.
  EXPECT_EQ(answer("[BRN_ROE][GN][(O)(HOST)(EQ)(F)(UNIT)(EQ)(F)][EV]\n", attacker, target).action, ROE_NA);
}

// ---- untrusted input ----

TEST(AIScriptUntrusted, VeryLongLinesAreReadWhole) {
  World world;
  AIScriptSettings settings;
  std::string list = "[BRN_UT_PLACEMENT]";
  for (int i = 0; i < 200000; ++i) list += "[IN]";
  // A line of about a million opening brackets with no closing one: it must be passed over without
  // an entry, yet still be counted as a line.
  std::string opens(1 << 20, '[');
  std::string parens = "[BRN_EVADE_DIST][" + std::string(1 << 20, '(') + "]";
  std::string roe = "[BRN_ROE][SU][(A)";
  // Each round adds one complete condition, so the rule must end up with 50000 of them.
  for (int i = 0; i < 50000; ++i) roe += "(DIS)(LE)(3)";
  roe += "][FE]";
  const AIScriptReport report =
      read_text(list + "\n" + opens + "\n" + parens + "\n" + roe + "\n[BRN_DRAIN_LIMIT][9]\n", settings, &world.units);
  EXPECT_EQ(report.lines, 5);
  EXPECT_EQ(settings.m_type_lists[TL_PLACEMENT].size(), 200000u);
  // Overlapping fields share their text; each is still read as its own.
  AIScriptSettings shared;
  std::vector<std::string> names;
  const std::string many(1 << 20, '[');
  // Every "[" opens a field that runs to the same closing bracket. A reader that copied each field
  // would move about 2 to the power of 39 bytes for a line of 2 to the power of 20 brackets, so
  // the fields have to be read in place.
  read_text("[BRN_EVADE_DIST]" + many + "(SU)(4)]\n[BRN_NEEDS_REPAIR]" + many + "(BB)(" + std::string(1 << 20, ' ') +
                "7)]\n[BRN_PLAYER_NAMES]" + many + "]\n",
            shared, &world.units, &names);
  EXPECT_EQ(shared.m_evade_dist, (TypeValueMap{{BasicId("SU").Value(), 4}}));
  EXPECT_EQ(shared.m_needs_repair, (TypeValueMap{{BasicId("BB").Value(), 7}}));
  // All these fields are names, and the list stops at its limit of 64.
  EXPECT_EQ(names.size(), 64u);
  // From here on the first script is checked again: its line of opening parentheses never
  // completes an entry.
  EXPECT_TRUE(settings.m_evade_dist.empty());
  EXPECT_EQ(settings.m_roe.at(value_of("SU")).rules.at(0).conditions->list.size(), 50000u);
  EXPECT_EQ(settings.m_drain_limit, 9);
}

TEST(AIScriptUntrusted, ReportListsStayBoundedWhileTheirCountsGoOn) {
  std::string script;
  // Each round adds one unknown keyword of 209 characters and one number out of range, so both
  // lists are driven past their limit.
  for (int i = 0; i < 500; ++i) script += "[BRN_NOPE_" + std::string(200, 'x') + "]\n[BRN_DRAIN_LIMIT][9999999999]\n";
  AIScriptSettings settings;
  const AIScriptReport report = read_text(script, settings, nullptr);
  EXPECT_EQ(report.unknown_keyword_count, 500);
  EXPECT_EQ(report.unknown_keywords.size(), kReportListLimit);
  // Stored keywords are cut to 64 characters, so both the number of entries and their length are
  // bounded, while the two counts still reach 500.
  EXPECT_EQ(report.unknown_keywords[0].size(), 64u);
  EXPECT_EQ(report.problem_count, 500);
  EXPECT_EQ(report.problems.size(), kReportListLimit);
}

TEST(AIScriptUntrusted, MutatedScriptsNeverBreakTheReader) {
  UnitDB units;
  ASSERT_EQ(load_unit_db(QUORVALE_SOURCE_DIR "/Data/DB/Unit/Veldmark/UnitDB.ini", units), UnitDbLoad::complete);
  const std::string original = slurp(QUORVALE_SOURCE_DIR "/Data/AIScripts/Brannock.qai");
  ASSERT_FALSE(original.empty());
  World world;  // a model for evaluating what the mutants leave
  world.set_map({"#####", "#####", "#####"});
  // These two units are fixed, so any surviving rule for BO is evaluated against the same target
  // two squares away.
  GameUnit attacker(0, BasicId("BO"), LEVEL_OVERFLIGHT, 0, MapLoc(1, 1), 3, 1, "a", false, nullptr, 100, 0,
                    false, false, false);
  GameUnit target(0, BasicId("CI"), LEVEL_GROUND, 1, MapLoc(3, 1), 4, 1, "t", false, nullptr, 50, 0, false,
                  false, false);
  // Mostly characters that have a meaning to the reader, including a NUL in the middle, so that
  // edits often hit the structure of a line and not just its text.
  const char kSpecial[] = "[]()\r\n\0ABEQLTGFRNT0123456789-";
  // The fixed seed repeats the same rounds on each run of a build, so a failure can be reproduced.
  std::mt19937 rng(20261226);
  // Broken rules open boxes by the dozen here; they are collected and their number is not checked.
  BoxRecorder boxes;
  for (int round = 0; round < 1000; ++round) {
    std::string text = original;
    const int edits = 1 + static_cast<int>(rng() % 40);
    // An earlier edit may have cut the text to nothing, and the remainder by a size of 0 on the
    // next line would be undefined.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t pos = rng() % text.size();
      switch (rng() % 5) {
        case 0: text[pos] = static_cast<char>(rng() & 0xFF); break;
        case 1: text.erase(pos, 1 + rng() % 8); break;
        // The size less 1 leaves out the terminator but keeps the NUL inside the array among the
        // choices.
        case 2: text.insert(pos, 1, kSpecial[rng() % (sizeof kSpecial - 1)]); break;
        case 3: text.insert(pos, text.substr(rng() % text.size(), rng() % 64)); break;
        // Cuts the script at any point, often in the middle of a field, and at position 0 leaves
        // it empty.
        default: text.resize(pos); break;
      }
    }
    AIScriptSettings settings;
    std::vector<std::string> names;
    const AIScriptReport report = read_text(text, settings, &units, &names);
    // Each line feed ends a line, and text after the last one makes one more: "a\nb" has 2 lines
    // and an empty script has 0.
    EXPECT_EQ(report.lines, std::count(text.begin(), text.end(), '\n') + (!text.empty() && text.back() != '\n'));
    // However the text was changed, a type that got into a list must be one the database holds.
    for (const auto& list : settings.m_type_lists)
      for (BasicId type : list) ASSERT_NE(units.find_type(type), nullptr);
    for (const auto& entry : settings.m_roe)
      for (const RoeRule& rule : entry.second.rules) {
        ASSERT_TRUE(rule.conditions.has_value());
        for (const RoeCondition& c : rule.conditions->list) {
          // The evaluation chooses by these numbers, so a condition outside 1 to 9 for the
          // attribute or 1 to 6 for the comparison must never be stored.
          ASSERT_GE(c.attribute, 1);
          ASSERT_LE(c.attribute, 9);
          ASSERT_GE(c.op, 1);
          ASSERT_LE(c.op, 6);
        }
      }
    // No change to the script may bring a divisor down to zero.
    EXPECT_GT(settings.m_num_land_units_exp_size, 0);
    EXPECT_GT(settings.m_num_sea_sq_per_exp, 0);
    // The answer depends on the mutant and is not checked; the call only has to come back.
    evaluate_roe(settings, world.model, attacker, target);
  }
}

}  // namespace
