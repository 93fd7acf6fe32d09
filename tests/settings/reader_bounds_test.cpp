// Readers fed inputs of the size a hostile packet or a garbled file can hold:
// each must finish in one pass and give what the field-by-field reading gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db.h"
#include "settings/unit_db_file.h"
#include "settings/unit_db_texts.h"
#include "settings/util.h"
#include "tests/support/temp_install.h"

namespace {

using testsupport::TempDir;
using testsupport::read_file;
using testsupport::write_file;

// Every field the one-pass walk gives, as texts.
std::vector<std::string> walked(char open, char close, const char* text) {
  std::vector<std::string> fields;
  for_each_delimited_field(open, close, text, [&](const char* f, size_t len) {
    fields.emplace_back(f, len);
    return true;
  });
  return fields;
}

// Fields 1, 2, ... as get_delimited_field gives them one call at a time.
std::vector<std::string> asked(char open, char close, const char* text) {
  std::vector<std::string> fields;
  TextBuffer tb;
  for (int n = 1; get_delimited_field(open, close, n, tb.data, tb.capacity, text); ++n) fields.emplace_back(tb.data);
  delete[] tb.data;
  return fields;
}

TEST(FieldWalk, GivesExactlyTheFieldsOfTheFieldReader) {
  const char* texts[] = {"",        "[",       "[[",        "x[",      "[12][abc][]", "x[a[b]c]", "[abc",
                         "ab]cd[ef]", "]]][a]", "[a]]]][b", "[[[]]]",  "(1)(2)(3)",   "no fields", "[L][CAT_BLANK][",
                         "[]",      "[]]",     "a[b[c[d"};
  for (const char* text : texts) {
    for (auto [open, close] : {std::pair{'[', ']'}, std::pair{'(', ')'}}) {
      EXPECT_EQ(walked(open, close, text), asked(open, close, text)) << text << " " << open;
    }
  }
  std::vector<std::string> first_only;
  for_each_delimited_field('[', ']', "[a][b][c]", [&](const char* f, size_t len) {
    first_only.emplace_back(f, len);
    return false;
  });
  EXPECT_EQ(first_only, std::vector<std::string>{"a"});
  EXPECT_TRUE(walked('[', ']', nullptr).empty());
}

// A 256 KB land-terrain list is a single pre-game packet; read field by field
// from the start each time it took seconds.
TEST(ListReaders, QuarterMegabyteListsAreReadWhole) {
  std::string text;
  const size_t entries = 256 * 1024 / 3;
  for (size_t i = 0; i < entries; ++i) text += (i % 100 == 99) ? "[CAT_BLANK]" : "[L]";
  std::vector<uint16_t> terrain;
  parse_terrain_list(text.c_str(), terrain);
  ASSERT_EQ(terrain.size(), entries);
  EXPECT_EQ(terrain[0], 'L');
  EXPECT_EQ(terrain[99], 0xFFFF);
  EXPECT_EQ(terrain.back(), 'L');

  // Opening brackets only: every field runs to the end of the text.
  const std::string open(256 * 1024, '[');
  terrain.clear();
  parse_terrain_list(open.c_str(), terrain);
  EXPECT_EQ(terrain.size(), open.size() - 1);
  EXPECT_EQ(terrain.back(), '[');

  std::string carry;
  while (carry.size() < 256 * 1024) carry += "[IN,T,F,T,12][AR,F,T,F,-3]";
  std::vector<TransportEntry> carried;
  parse_carry_list(carry.c_str(), carried);
  ASSERT_EQ(carried.size(), carry.size() / 13);
  EXPECT_EQ(carried[0].type, BasicId("IN"));
  EXPECT_TRUE(carried[0].stops);
  EXPECT_FALSE(carried[0].refuels);
  EXPECT_TRUE(carried[0].default_load);
  EXPECT_EQ(carried[0].repair, 12);
  EXPECT_EQ(carried.back().type, BasicId("AR"));
  EXPECT_EQ(carried.back().repair, -3);

  std::string scan;
  while (scan.size() < 256 * 1024) scan += "[SU][3][2]";
  scan += "[XX][1]";  // an incomplete triple ends the list
  std::vector<TypeValuePair> ranges;
  parse_scan_range_list(scan.c_str(), ranges);
  ASSERT_EQ(ranges.size(), (scan.size() - 7) / 10);
  EXPECT_EQ(ranges.back().type, BasicId("SU"));
  EXPECT_EQ(ranges.back().value2, 3);
  EXPECT_EQ(ranges.back().value, 2);
}

// The list readers take each field in place; short and odd fields must read as
// the copied field did.
TEST(ListReaders, ShortAndOddFieldsReadAsCopiedFields) {
  std::vector<TransportEntry> carried;
  parse_carry_list("[][I][IN,T,T,T,7 ][IN,T,T,T, 5x][AB,T[F,T,9]", carried);
  ASSERT_EQ(carried.size(), 6u);
  EXPECT_EQ(carried[0].type.Value(), 0);
  EXPECT_EQ(carried[1].type.Value(), 'I' * 256);
  EXPECT_EQ(carried[2].repair, 7);
  EXPECT_EQ(carried[3].repair, 5);
  // "AB,T[F,T,9" and then "F,T,9": an opening bracket inside a field starts the next.
  EXPECT_EQ(carried[4].type, BasicId("AB"));
  EXPECT_TRUE(carried[4].stops);
  EXPECT_EQ(carried[4].repair, 9);
  EXPECT_EQ(carried[5].type, BasicId("F,"));
  for (const char* text : {"[IN,T,F,T,12]", "[AB,T[F,T,9]", "[IN,T"}) {
    TextBuffer tb;
    ASSERT_TRUE(get_bracket_field(1, tb, text));
    const TransportEntry copied = parse_carry_entry(tb.data);
    delete[] tb.data;
    carried.clear();
    parse_carry_list(text, carried);
    ASSERT_FALSE(carried.empty()) << text;
    EXPECT_EQ(carried[0].type, copied.type) << text;
    EXPECT_EQ(carried[0].stops, copied.stops) << text;
    EXPECT_EQ(carried[0].refuels, copied.refuels) << text;
    EXPECT_EQ(carried[0].default_load, copied.default_load) << text;
    EXPECT_EQ(carried[0].repair, copied.repair) << text;
  }
  std::vector<uint16_t> terrain;
  // An empty field names no terrain (id 0 cannot be written back) and gives no entry.
  parse_terrain_list("[][CAT_BLANKS][CAT_BLANK][h", terrain);
  EXPECT_EQ(terrain, (std::vector<uint16_t>{'C', 0xFFFF, 'h'}));
}

// 136 categories that each claim every terrain number cost 65536 map writes
// apiece when the numbers were mapped one by one.
TEST(TerrainRuns, FullRangeCategoriesLoadFromASmallFile) {
  std::string file = "#\r\nDB\r\n#\r\nIcons\r\n#\r\n[0][390]\r\nCAT_DATA_BEGINS\r\n136\r\n";
  for (int i = 0; i < 136; ++i)
    file += "sep\r\n#\r\n" + std::to_string(40 + i) + "\r\n#\r\n2\r\n#\r\n[0][65536]\r\n#\r\nName\r\n#\r\nd\r\n" +
            "#END_DESC#\r\n#\r\n[0]\r\n#\r\na.bmp\r\n#\r\n[1][2][3]\r\n";
  TempDir dir;
  write_file(dir.file("TerrDB.ini"), file);
  TerrDB db;
  ASSERT_EQ(load_terr_db(dir.file("TerrDB.ini").c_str(), db), TerrDbLoad::complete);
  ASSERT_EQ(db.categories.size(), 136u);
  EXPECT_EQ(db.by_terrain.size(), 65536u);
  for (int number : {0, 1, 30000, 65535}) EXPECT_EQ(db.category_of_terrain(static_cast<uint16_t>(number)), db.categories.back());
  db.remove_category(static_cast<uint16_t>(40 + 135));
  EXPECT_TRUE(db.by_terrain.empty());  // the later category had taken every number
  EXPECT_EQ(db.category_of_terrain(7), nullptr);
}

// The runs must give what a map of single numbers gives, however runs overlap
// and whatever is removed.
TEST(TerrainRuns, OverlapsAndRemovalsMatchNumberByNumberMapping) {
  TerrDB db;
  std::map<int32_t, TerrainCategory*> model;
  uint32_t seed = 12345;
  auto next = [&](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int step = 0; step < 400; ++step) {
    if (step % 7 == 6 && !db.categories.empty()) {
      TerrainCategory* gone = db.categories[next(static_cast<uint32_t>(db.categories.size()))];
      std::erase_if(model, [gone](const auto& e) { return e.second == gone; });
      db.remove_category(gone->id);  // ids are unique here
      continue;
    }
    const int32_t base = static_cast<int32_t>(next(300)) - 20;
    const int32_t count = static_cast<int32_t>(next(60)) - 5;
    auto* c = new TerrainCategory();
    c->id = static_cast<uint16_t>(1000 + step);
    c->icon_base = base;
    c->icon_count = count;
    db.add_category(c);
    for (int32_t n = std::max(base, 0); n < base + count; ++n) model[n] = c;
    ASSERT_EQ(db.by_terrain.size(), model.size()) << step;
  }
  for (int32_t n = 0; n < 400; ++n) {
    auto it = model.find(n);
    EXPECT_EQ(db.category_of_terrain(static_cast<uint16_t>(n)), it == model.end() ? nullptr : it->second) << n;
  }
  if (!model.empty()) {
    EXPECT_EQ(db.by_terrain.lowest(), model.begin()->first);
    EXPECT_EQ(db.by_terrain.highest(), model.rbegin()->first);
  }
}

// Lookups answer the same whether the mapped numbers lie close together or
// span too wide a range for the quick table.
TEST(TerrainRuns, WideAndNarrowSpansAnswerAlike) {
  TerrainCategory a, b;
  for (const int32_t far : {60, 200000}) {
    TerrainRuns runs;
    runs.assign(-5, 9, &a);
    runs.assign(far, far + 3, &b);
    runs.assign(4, 6, &b);
    EXPECT_EQ(runs.find(-6), nullptr) << far;
    EXPECT_EQ(runs.find(-5), &a) << far;
    EXPECT_EQ(runs.find(3), &a) << far;
    EXPECT_EQ(runs.find(5), &b) << far;
    EXPECT_EQ(runs.find(9), &a) << far;
    EXPECT_EQ(runs.find(10), nullptr) << far;
    EXPECT_EQ(runs.find(far + 3), &b) << far;
    EXPECT_EQ(runs.find(far + 4), nullptr) << far;
    runs.erase(&a);
    EXPECT_EQ(runs.find(0), nullptr) << far;
    EXPECT_EQ(runs.find(6), &b) << far;
    runs.clear();
    EXPECT_EQ(runs.find(far), nullptr) << far;
  }
}

std::FILE* file_with(const std::string& text) {
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// A 4 MB line took minutes while the buffer grew 500 bytes at a time; lines
// beyond the limit now end the file.
TEST(LineLimit, OverlongLineEndsTheFileAndTheLimitItselfIsALine) {
  const std::string at_limit(TEXT_LINE_LIMIT, 'a');
  std::FILE* f = file_with(at_limit + "\r\nnext\n" + std::string(4 * 1024 * 1024, 'b') + "\nafter\n");
  TextBuffer tb;
  ASSERT_TRUE(read_text_line(f, tb));
  EXPECT_EQ(std::string(tb.data), at_limit);
  EXPECT_LT(tb.capacity, 4 * TEXT_LINE_LIMIT);
  ASSERT_TRUE(read_text_line(f, tb));
  EXPECT_STREQ(tb.data, "next");
  EXPECT_FALSE(read_text_line(f, tb));
  EXPECT_EQ(std::string(tb.data), std::string(TEXT_LINE_LIMIT, 'b'));
  delete[] tb.data;
  std::fclose(f);
}

TEST(LineLimit, DatabaseWithAnOverlongLineIsIncomplete) {
  TempDir dir;
  const std::string huge(4 * 1024 * 1024, 'n');
  write_file(dir.file("TerrDB.ini"), "#\r\n" + huge + "\r\n#\r\nIcons\r\n#\r\n[0][390]\r\nCAT_DATA_BEGINS\r\n0\r\n");
  TerrDB db;
  EXPECT_EQ(load_terr_db(dir.file("TerrDB.ini").c_str(), db), TerrDbLoad::incomplete);
  UnitDB units;
  write_file(dir.file("UnitDB.ini"), "#\r\n" + huge + "\r\n");
  EXPECT_EQ(load_unit_db(dir.file("UnitDB.ini").c_str(), units), UnitDbLoad::incomplete);
}

TEST(TypeIds, PrintableNonDelimitersOnly) {
  struct Case {
    int value;
    bool valid;
  } cases[] = {
      {'I' * 256 + 'N', true}, {0xFFFF, true}, {'*' * 256 + '*', true}, {'a' * 256 + '9', true},
      {'A' * 256 + ' ', true}, {0xE4 * 256 + 'x', true}, {'A' * 256, false},   {0, false},
      {'A' * 256 + '\r', false}, {'\n' * 256 + 'A', false}, {0x7F * 256 + 'A', false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_type_id(BasicId(c.value)), c.valid) << c.value;
  for (const char* d = kListDelimiters; *d; ++d) {
    EXPECT_FALSE(is_valid_type_id(BasicId('A' * 256 + *d))) << *d;
    EXPECT_FALSE(is_valid_type_id(BasicId(*d * 256 + 'A'))) << *d;
  }
}

UnitType* plain_type(const char* id) {
  auto* t = new UnitType();
  t->basic_id = BasicId(id);
  t->mine_build_time = -1;
  t->mine_disable_time = -1;
  return t;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// An id the writer cannot write back (a zero byte cuts the line, a delimiter
// shifts the entries after it) is refused instead of loading a type that
// would lose its entries at the next save or packet.
TEST(TypeIds, FileWithAnIdTheWriterCannotKeepIsABadName) {
  UnitDB source;
  source.add_type(plain_type("QA"));
  UnitType* second = plain_type("QB");
  TypeValuePair made;
  made.type = BasicId("PQ");
  made.value = 1;
  made.value2 = 2;
  second->is_producer = true;
  second->production.push_back(made);
  UnitAttack hit;
  hit.defender = BasicId("QA");
  hit.attack_type = 'K';
  hit.probability = 60;
  second->move_attacks.push_back(hit);
  source.add_type(second);
  TempDir dir;
  ASSERT_TRUE(write_unit_db(dir.file("good.ini").c_str(), source));
  const std::string good = read_file(dir.file("good.ini"));
  {
    UnitDB db;
    ASSERT_EQ(load_unit_db(dir.file("good.ini").c_str(), db), UnitDbLoad::complete);
    ASSERT_EQ(db.types.size(), 2u);
  }
  struct Case {
    const char* what;
    std::string from, to;
  } cases[] = {
      {"zero byte in the type id", "\r\nQB\r\n", std::string("\r\nQ\0\r\n", 6)},
      {"one-letter type id", "\r\nQB\r\n", "\r\nQ\r\n"},
      {"delimiter in the type id", "\r\nQB\r\n", "\r\nQ]\r\n"},
      {"delimiter in a production id", "PQ[1,2]", "{Q[1,2]"},
      {"delimiter in a defender id", "QA[K=60=]", "Q@[K=60=]"},
  };
  for (const Case& c : cases) {
    write_file(dir.file("bad.ini"), replaced(good, c.from, c.to));
    UnitDB db;
    EXPECT_EQ(load_unit_db(dir.file("bad.ini").c_str(), db), UnitDbLoad::bad_name) << c.what;
    ASSERT_EQ(db.types.size(), 1u) << c.what;  // the types before it stay
    EXPECT_EQ(db.types[0]->basic_id, BasicId("QA")) << c.what;
  }
}

// About 400 settings were each read by reading and parsing the whole file.
TEST(SettingsFile, LargeSettingsFileIsReadWithItsIniRules) {
  testsupport::TempInstall install;
  std::string ini = "[filler]\r\n";
  for (int i = 0; ini.size() < 850 * 1024; ++i) ini += "KEY_" + std::to_string(i) + " = some value that fills\r\n";
  ini += "[window]\r\n  prop_window_w = \"640\"  \r\nPROP_WINDOW_W=1\r\n";
  install.write("Data/Properties.ini", ini);
  reset_property_store();
  ASSERT_EQ(load_properties(), PROPERTIES_LOADED);
  EXPECT_EQ(get_int_property(PROP_WINDOW_W), 640);  // the first key of the name, trimmed and unquoted
  reset_property_store();
}

}  // namespace
