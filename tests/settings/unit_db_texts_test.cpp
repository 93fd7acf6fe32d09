#include "settings/unit_db_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Formatter results are new[] strings; null stays null.
std::string take(char* text) {
  std::unique_ptr<char[]> owner(text);
  return text ? std::string(text) : std::string("<null>");
}

// A parser and formatter of one list form, run on a text.
using RoundTrip = std::function<std::string(const char*)>;

template <class List>
RoundTrip round_trip(void (*parse)(const char*, List&), char* (*format)(const List&)) {
  return [=](const char* text) {
    List list;
    parse(text, list);
    return take(format(list));
  };
}

// Exact-size heap copy, so that reading past the text is caught by the sanitizer.
std::unique_ptr<char[]> heap_copy(const std::string& s) {
  std::unique_ptr<char[]> p(new char[s.size() + 1]);
  std::memcpy(p.get(), s.c_str(), s.size() + 1);
  return p;
}

struct FormCase {
  const char* name;
  RoundTrip run;
  const char* text;  // in its written form; parsing and formatting again gives it back
  // Bracket-field forms read a last field without "]" to the end of the text, so
  // a cut may change their last entry; this many fields make one entry (0: the
  // form walks the text and drops a cut entry).
  int fields_per_entry = 0;
};

std::vector<FormCase> form_cases() {
  auto production = round_trip(parse_production_list, format_production_list);
  auto type_value = round_trip(parse_type_value_list, format_type_value_list);
  auto siege = round_trip(parse_siege_defender_list, format_type_value_list);
  auto costs = round_trip(parse_terrain_cost_list, format_terrain_cost_list);
  auto times = round_trip(parse_terrain_time_list, format_terrain_time_list);
  auto terrain = round_trip(parse_terrain_list, format_terrain_list);
  auto carry = round_trip(parse_carry_list, format_carry_list);
  auto scans = round_trip(parse_scan_range_list, format_scan_range_list);
  auto attacks = round_trip(parse_attack_list, format_attack_list);
  return {
      {"production", production, "AR[6,4]IN[3,3]"},
      {"production negative", production, "AR[-6,-4]"},
      {"construction", type_value, "AR[5]IN[2]"},
      {"siege defenders", siege, "IN[-3]CI[7]"},
      {"move costs", costs, "L[1]h[2]W[I]"},
      {"move costs blank", costs, "CAT_BLANK[3]L[1]"},
      {"road times", times, "L[2]f[4]CAT_BLANK[9]"},
      {"land terrain", terrain, "[L][P][CAT_BLANK]", 1},
      {"carry", carry, "[IN,T,F,T,0][AR,T,F,F,2]", 1},
      {"scan ranges", scans, "[SU][3][2][IN][0][-1]", 3},
      {"kill with bonus", attacks, "IN[K=60={L@10|h@-5|}]AR[0=0={}]"},
      {"bomb", attacks, "AR[B=50=(30)]"},
      {"capture into", attacks, "CI[C=80=TCV(0)]"},
      {"sg capture", attacks, "CI[s=40=F(0)]"},
      {"bonus on blank", attacks, "IN[X=20={CAT_BLANK@4|}]"},
      {"every letter", attacks,
       "AA[K=1=]AB[S=2=]AC[C=3=F(1)]AD[s=4=TXY(2)]AE[D=5=]AF[M=6=]AG[B=7=(3)]AH[m=8=(4)]"
       "AI[k=9=]AJ[X=10=]AK[l=11=]AL[L=12=]AM[c=13=(5)]AN[Y=14=(6)]AO[Z=15=]AP[0=0={}]"},
  };
}

TEST(UnitDbTextsTest, HandBuiltTextsParseAndFormatBack) {
  for (const FormCase& c : form_cases()) {
    auto text = heap_copy(c.text);
    EXPECT_EQ(c.run(text.get()), c.text) << c.name;
  }
}

TEST(UnitDbTextsTest, EveryTruncationStopsAtAWholeEntry) {
  // A text cut anywhere gives a prefix of the full list: never an entry past
  // the cut, never a read past the end (the copies are exact-size heap blocks).
  for (const FormCase& c : form_cases()) {
    const std::string full = c.text;
    for (size_t n = 0; n < full.size(); ++n) {
      auto text = heap_copy(full.substr(0, n));
      std::string got = c.run(text.get());
      if (got == "<null>") continue;
      size_t keep = got.size();
      for (int k = 0; k < c.fields_per_entry; ++k) keep = got.rfind('[', keep - 1);
      std::string whole = got.substr(0, keep);
      EXPECT_EQ(full.compare(0, whole.size(), whole), 0) << c.name << " cut at " << n << ": " << got;
      EXPECT_LE(got.size(), full.size()) << c.name << " cut at " << n;
    }
  }
}

TEST(UnitDbTextsTest, EmptyListsAndNullTexts) {
  EXPECT_EQ(format_production_list({}), nullptr);
  EXPECT_EQ(format_type_value_list({}), nullptr);
  EXPECT_EQ(format_terrain_cost_list({}), nullptr);
  EXPECT_EQ(format_terrain_time_list({}), nullptr);
  EXPECT_EQ(format_terrain_list({}), nullptr);
  EXPECT_EQ(format_carry_list({}), nullptr);
  EXPECT_EQ(format_scan_range_list({}), nullptr);
  EXPECT_EQ(format_attack_list({}), nullptr);
  EXPECT_EQ(take(format_terrain_bonus_list({})), "");

  for (const FormCase& c : form_cases()) {
    EXPECT_EQ(c.run(nullptr), "<null>") << c.name;
    EXPECT_EQ(c.run("NULL"), "<null>") << c.name;
  }
}

TEST(UnitDbTextsTest, MoveCostsInfiniteAndRoadTimesI) {
  std::vector<TerrainValue> costs = {{'W', INT_MAX}, {'L', 2}};
  EXPECT_EQ(take(format_terrain_cost_list(costs)), "W[I]L[2]");
  std::vector<TerrainValue> back;
  parse_terrain_cost_list("W[I]L[2]", back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].terrain, 'W');
  EXPECT_EQ(back[0].value, INT_MAX);
  EXPECT_EQ(back[1].value, 2);

  // Road times have no infinite value: I reads as 0, INT_MAX is written as a number.
  std::vector<TerrainValue> times;
  parse_terrain_time_list("W[I]", times);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0].value, 0);
  EXPECT_EQ(take(format_terrain_time_list({{'W', INT_MAX}})), "W[2147483647]");
}

TEST(UnitDbTextsTest, TerrainIdsAndBlank) {
  EXPECT_EQ(parse_terrain_id("CAT_BLANK"), 0xFFFF);
  EXPECT_EQ(parse_terrain_id("L"), 'L');
  EXPECT_EQ(parse_terrain_id("Lx"), 'L');
  EXPECT_EQ(parse_terrain_id("\xC4"), 0xC4);  // taken unsigned
  EXPECT_EQ(take(format_terrain_list({0xFFFF, 'h'})), "[CAT_BLANK][h]");
  EXPECT_EQ(take(format_terrain_bonus_list({{0xFFFF, 3}, {'L', -1}})), "{CAT_BLANK@3|L@-1|}");
  // Only the low 16 bits of a terrain value's word count.
  EXPECT_EQ(take(format_terrain_cost_list({{0x1FFFF, 1}})), "CAT_BLANK[1]");
}

// An empty terrain id text would give id 0, a NUL that cuts the text it is
// written into ("[]" came back as one sister 0 and was sent on as "["): such
// entries are no entries, and what is read formats back to the same text.
TEST(UnitDbTextsTest, EmptyTerrainIdsGiveNoEntry) {
  struct Case {
    const char* name;
    RoundTrip run;
    const char* text;
    const char* formatted;
  };
  const Case cases[] = {
      {"empty list", round_trip(parse_terrain_list, format_terrain_list), "[]", "<null>"},
      {"empty among others", round_trip(parse_terrain_list, format_terrain_list), "[L][][P][]", "[L][P]"},
      {"bracket id", round_trip(parse_terrain_list, format_terrain_list), "[[]", "[[]"},
      {"move cost without id", round_trip(parse_terrain_cost_list, format_terrain_cost_list), "[5]L[1][I]", "L[1]"},
      {"road time without id", round_trip(parse_terrain_time_list, format_terrain_time_list), "[2]", "<null>"},
      {"bonus without id", round_trip(parse_attack_list, format_attack_list), "IN[K=60={@5|L@1|}]",
       "IN[K=60={L@1|}]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(c.text), c.formatted) << c.name;
    if (std::string(c.formatted) != "<null>") {
      EXPECT_EQ(c.run(c.formatted), c.formatted) << c.name;
    }
  }
  std::vector<uint16_t> sisters;
  parse_terrain_list("[]", sisters);
  EXPECT_TRUE(sisters.empty());
}

TEST(UnitDbTextsTest, CaptureEntryFields) {
  std::vector<UnitAttack> list;
  parse_attack_list("CI[C=80=TCV(5){L@10|}]", list);
  ASSERT_EQ(list.size(), 1u);
  const UnitAttack& a = list[0];
  EXPECT_EQ(a.defender, BasicId("CI"));
  EXPECT_EQ(a.attack_type, 'C');
  EXPECT_EQ(a.probability, 80);
  EXPECT_TRUE(a.change_into);
  EXPECT_EQ(a.change_type, BasicId("CV"));
  EXPECT_EQ(a.damage, 5);
  ASSERT_EQ(a.terrain_bonus.size(), 1u);
  EXPECT_EQ(a.terrain_bonus[0].terrain, 'L');
  EXPECT_EQ(a.terrain_bonus[0].value, 10);

  // Without change-into the change type is the defender itself.
  list.clear();
  UnitAttack plain('s', BasicId("CI"), 40);
  plain.change_type = BasicId("ZZ");
  EXPECT_EQ(take(format_attack_list({plain})), "CI[s=40=F(0)]");
  parse_attack_list("CI[s=40=F(0)]", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].change_into);
  EXPECT_EQ(list[0].change_type, BasicId("CI"));
}

TEST(UnitDbTextsTest, FieldsNotWrittenComeBackAsDefaults) {
  // ATT_CANT keeps neither probability nor bonus; letters without a damage part drop the damage.
  UnitAttack cant(ATT_CANT, BasicId("XY"), 25);
  cant.terrain_bonus = {{'L', 5}};
  cant.damage = 9;
  UnitAttack kill('K', BasicId("IN"), 60);
  kill.damage = 33;
  kill.change_into = true;
  kill.change_type = BasicId("AB");
  std::string text = take(format_attack_list({cant, kill}));
  EXPECT_EQ(text, "XY[0=0={}]IN[K=60=]");
  std::vector<UnitAttack> back;
  parse_attack_list(text.c_str(), back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].probability, 0);
  EXPECT_TRUE(back[0].terrain_bonus.empty());
  EXPECT_EQ(back[0].damage, 0);
  EXPECT_EQ(back[1].damage, 0);
  EXPECT_FALSE(back[1].change_into);
  EXPECT_EQ(back[1].change_type, BasicId());
}

TEST(UnitDbTextsTest, UnknownAttackLetterIsLeftOut) {
  UnitAttack odd('Q', BasicId("IN"), 50);
  UnitAttack kill('K', BasicId("AR"), 10);
  EXPECT_EQ(take(format_attack_list({odd, kill})), "AR[K=10=]");
  EXPECT_EQ(format_attack_list({odd}), nullptr);
}

TEST(UnitDbTextsTest, CarryEntryPositions) {
  struct Case {
    const char* text;
    const char* type;
    bool stops, refuels, default_load;
    int32_t repair;
  } cases[] = {
      {"IN,T,F,T,12", "IN", true, false, true, 12},
      {"AR,F,T,F,-3", "AR", false, true, false, -3},
      {"AR,T,T,T", "AR", true, true, true, 0},  // no repair amount
      {"AR,T", "AR", true, false, false, 0},
      {"A", "A", false, false, false, 0},
      {"", "", false, false, false, 0},
  };
  for (const Case& c : cases) {
    auto text = heap_copy(c.text);
    TransportEntry e = parse_carry_entry(text.get());
    EXPECT_EQ(e.type, BasicId(c.type)) << c.text;
    EXPECT_EQ(e.stops, c.stops) << c.text;
    EXPECT_EQ(e.refuels, c.refuels) << c.text;
    EXPECT_EQ(e.default_load, c.default_load) << c.text;
    EXPECT_EQ(e.repair, c.repair) << c.text;
  }
}

TEST(UnitDbTextsTest, ScanRangesDropAnIncompleteTriple) {
  std::vector<TypeValuePair> list;
  parse_scan_range_list("[SU][3][2][AR][0]", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].type, BasicId("SU"));
  EXPECT_EQ(list[0].value2, 3);
  EXPECT_EQ(list[0].value, 2);
}

TEST(UnitDbTextsTest, NumbersSaturateInsteadOfOverflowing) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"12", 12},          {"-7", -7},         {"+5", 5},          {"3x", 3},
      {"x3", 0},           {"", 0},            {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},                {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_list_number(c.text), c.value) << c.text;

  std::vector<TypeValuePair> list;
  parse_production_list("AR[99999999999,-99999999999]", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].value, INT_MAX);
  EXPECT_EQ(list[0].value2, INT_MIN);
}

TEST(UnitDbTextsTest, ProductionCutShort) {
  std::vector<TypeValuePair> list;
  parse_production_list("IN[3,3]AR[6,", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].type, BasicId("IN"));
}

}  // namespace
