/*
 * Checks how settings are written to and read from an INI-style profile file, how ordinal unit
 * names are built, and how names are dealt out from a unit type's .nam file. Each file lives in a
 * temporary folder, so a test sees just what it wrote. The name lists outlive a single call and
 * are shared by the whole program, so the fixture frees them before and after each test. Strings
 * handed back by the readers and name makers belong to the caller, who releases them with
 * delete[].
 */
#include "settings/config_values.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/profile.h"
#include "settings/mt_random.h"
#include "settings/unit_db.h"
#include "settings/unit_names.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "tests/support/temp_install.h"

namespace {

TEST(ConfigValues, WritesTheIniFormsAndReadsThemBack) {
  testsupport::TempDir dir;
  std::string file = dir.file("game.qcf");
  const char* f = file.c_str();
  write_profile_bool("CONFIG", "B_TRUE", f, true);
  write_profile_bool("CONFIG", "B_FALSE", f, false);
  // The smallest int32_t, spelled as a difference because 2147483648 does not fit an int.
  write_profile_int("CONFIG", "I_NEG", f, -2147483647 - 1);
  write_profile_string("CONFIG", "S_TEXT", f, "Northern Front");
  write_profile_string("CONFIG", "S_NULL", f, nullptr);
  write_profile_string("CONFIG", "S_EMPTY", f, "");

  std::string text = testsupport::read_file(file);
  for (const char* line : {"B_TRUE=T\r\n", "B_FALSE=F\r\n", "I_NEG=-2147483648\r\n", "S_TEXT=Northern Front\r\n",
                           "S_NULL=NULL\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;

  bool b = false;
  read_profile_bool("CONFIG", "B_TRUE", f, b);
  EXPECT_TRUE(b);
  // b is still true from the read before, so false here has to come from the file.
  read_profile_bool("CONFIG", "B_FALSE", f, b);
  EXPECT_FALSE(b);
  int32_t i = 0;
  read_profile_int("CONFIG", "I_NEG", f, i);
  EXPECT_EQ(i, -2147483647 - 1);

  char* s = dup_string("old value");  // replaced and freed by every read
  read_profile_string("CONFIG", "S_TEXT", f, s);
  EXPECT_STREQ(s, "Northern Front");
  read_profile_string("CONFIG", "S_NULL", f, s);
  EXPECT_EQ(s, nullptr);  // written null, read back null
  read_profile_string("CONFIG", "S_EMPTY", f, s);
  EXPECT_STREQ(s, "");
  // Sets s to null first; otherwise the "" left by S_EMPTY would pass for the result of the absent
  // key.
  read_profile_string("CONFIG", "S_NULL", f, s);
  read_profile_string("CONFIG", "ABSENT", f, s);
  EXPECT_STREQ(s, "");
  delete[] s;
}

TEST(ConfigValues, ReadersOfUnusualTexts) {
  testsupport::TempDir dir;
  std::string file = dir.file("c.qcf");
  testsupport::write_file(file,
                          "[C]\r\nLOWER_T=true\r\nUPPER=True\r\nDIGIT=1\r\nNUM=  42abc\r\nWORD=abc\r\nHUGE=99999999999\r\n"
                          "NULL_LOWER=null\r\n");
  const char* f = file.c_str();
  struct BoolCase {
    const char* key;
    bool value;
  };
  // Case counts: "True" is true, but "true" and "1" are false, and so is a missing key.
  for (const BoolCase& c : {BoolCase{"LOWER_T", false}, BoolCase{"UPPER", true}, BoolCase{"DIGIT", false},
                            BoolCase{"ABSENT", false}}) {
    // Starts as the opposite of the expected value, so a reader that leaves b alone fails.
    bool b = !c.value;
    read_profile_bool("C", c.key, f, b);
    EXPECT_EQ(b, c.value) << c.key;
  }
  struct IntCase {
    const char* key;
    int32_t value;
  };
  // Leading blanks are skipped and reading stops at the first non-digit, so "  42abc" gives 42. No
  // digits or no key gives 0, and 99999999999 is held at INT32_MAX.
  for (const IntCase& c : {IntCase{"NUM", 42}, IntCase{"WORD", 0}, IntCase{"ABSENT", 0}, IntCase{"HUGE", INT32_MAX}}) {
    int32_t i = -1;
    read_profile_int("C", c.key, f, i);
    EXPECT_EQ(i, c.value) << c.key;
  }
  char* s = nullptr;
  read_profile_string("C", "NULL_LOWER", f, s);  // only "NULL" itself means no string
  EXPECT_STREQ(s, "null");
  delete[] s;
}

TEST(OrdinalNames, SuffixesAndTheName) {
  struct Case {
    int n;
    const char* suffix;
  };
  // 11, 12 and 13 take "th" after hundreds and thousands too: 111 and 1011 do, while 1021 goes
  // back to "st". Zero and -1 also take "th".
  const Case cases[] = {{1, "st"},   {2, "nd"},   {3, "rd"},   {4, "th"},   {11, "th"},  {12, "th"},  {13, "th"},
                        {21, "st"},  {22, "nd"},  {23, "rd"},  {101, "st"}, {111, "th"}, {112, "th"}, {0, "th"},
                        {-1, "th"},  {1011, "th"}, {1021, "st"}};
  for (const Case& c : cases) EXPECT_STREQ(ordinal_suffix(c.n), c.suffix) << c.n;

  UnitType type;
  UnitType::set_string(type.short_name, "Infantry");
  char buffer[64] = {};
  char* name = make_unit_ordinal_name(21, &type, buffer, sizeof buffer);
  EXPECT_STREQ(name, "21st Infantry");
  EXPECT_STREQ(buffer, "21st Infantry");
  delete[] name;

  // A buffer too small for the text gets what fits; the returned copy is whole.
  char small[6] = {};
  // Six bytes hold the five characters of "112th" and the terminator.
  name = make_unit_ordinal_name(112, &type, small, sizeof small);
  EXPECT_STREQ(name, "112th Infantry");
  EXPECT_STREQ(small, "112th");
  delete[] name;

  UnitType unnamed;
  // A null buffer of size 0 is accepted, and a type without a short name still leaves the blank
  // after the suffix.
  name = make_unit_ordinal_name(3, &unnamed, nullptr, 0);
  EXPECT_STREQ(name, "3rd ");
  delete[] name;
}

class UnitNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    free_unit_names();
    db.directory = dup_string(dir.path().c_str());
    type.basic_id = BasicId("IN");
    mt_seed_from_time2();
    mt_seed2(4711);
  }
  void TearDown() override { free_unit_names(); }
  // The file name carries the letters of the basic id given in SetUp, which ties the list to this
  // type.
  void write_names(const std::string& text) const { testsupport::write_file(dir.file("_IN_.nam"), text); }
  // Turns a null name into "<null>", so that running out of names can be compared like any other
  // result.
  std::string next() {
    char* n = next_unit_name(&type, db);
    std::string s = n ? n : "<null>";
    delete[] n;
    return s;
  }

  testsupport::TempDir dir;
  UnitDB db;
  UnitType type;
};

TEST_F(UnitNamesTest, EachNameOncePerCycle) {
  // Mixes both line endings and leaves the last line unterminated. Comments and empty lines yield
  // no name, but blanks around a name are kept.
  write_names("#comment\r\n\r\nRed Lancers\r\n  Blue Guard \r\n#another\nIron Hand");
  std::set<std::string> first_cycle;
  // Three draws must fill a set of three, so a repeat within the cycle would show; the order is
  // left open.
  for (int k = 0; k < 3; ++k) first_cycle.insert(next());
  EXPECT_EQ(first_cycle, (std::set<std::string>{"Red Lancers", "  Blue Guard ", "Iron Hand"}));
  EXPECT_TRUE(has_unit_names(&type));
  std::set<std::string> second_cycle;
  for (int k = 0; k < 3; ++k) second_cycle.insert(next());
  EXPECT_EQ(second_cycle, first_cycle);
}

TEST_F(UnitNamesTest, AListWithoutNamesIsRememberedUntilFreed) {
  write_names("# only\r\n#comments\r\n\r\n");
  EXPECT_EQ(next(), "<null>");
  EXPECT_FALSE(has_unit_names(&type));
  write_names("Gold Company\r\n");
  EXPECT_EQ(next(), "<null>");  // not looked at again
  free_unit_names();
  EXPECT_FALSE(has_unit_names(&type));
  EXPECT_EQ(next(), "Gold Company");
  EXPECT_TRUE(has_unit_names(&type));
}

// A state taken part of the way through a cycle, put back after the cycle moved
// on or after the lists were freed: the same names follow, and the file (changed
// meanwhile) is not read again.
TEST_F(UnitNamesTest, AStatePutBackGoesOnWithItsCycle) {
  write_names("Red Lancers\nBlue Guard\nIron Hand\nGold Company\n");
  next();
  next();
  // Taken with two of the four names drawn. The six draws that follow finish this cycle and run
  // through the whole next one, so the reshuffle is compared as well.
  const UnitNamesState state;
  int size = 0;
  unsigned char* random = mt_second_instance().export_state(size);
  const auto draw = [&] {
    std::vector<std::string> names;
    for (int k = 0; k < 6; ++k) names.push_back(next());
    return names;
  };
  const std::vector<std::string> undisturbed = draw();
  write_names("Silver Host\n");
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "freed" : "moved on");
    if (freed) free_unit_names();
    state.restore();
    // The generator goes back together with the lists, so that later draws meet the same random
    // numbers.
    ASSERT_TRUE(mt_second_instance().import_state(random, size));
    EXPECT_TRUE(has_unit_names(&type));
    EXPECT_EQ(draw(), undisturbed);
  }
  delete[] random;
}

TEST_F(UnitNamesTest, MissingFileAndUnusableLettersGiveNoList) {
  EXPECT_EQ(next(), "<null>");
  EXPECT_FALSE(has_unit_names(&type));

  // A type id whose letters would leave the database folder.
  testsupport::write_file(dir.path() + "/_/Y_.nam", "Escaped\r\n");
  UnitType odd;
  // With these letters the file name becomes _/Y_.nam, the path just written, and still no name
  // comes back.
  odd.basic_id = BasicId('/', 'Y');
  char* n = next_unit_name(&odd, db);
  EXPECT_EQ(n, nullptr);
  delete[] n;
  EXPECT_EQ(next_unit_name(nullptr, db), nullptr);
}

}  // namespace
