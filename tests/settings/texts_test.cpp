/*
 * Texts are looked up by number, and error codes, attack letters and category types are turned
 * into words, all after load_texts has filled a store shared by the whole process. The fixture
 * loads before each of its tests, and a repeated load keeps the first copies. Freeing cannot be
 * undone by loading again, so that one test runs in a child process and leaves the texts of the
 * others alone. Expected texts are written out in full, so a changed wording has to be changed
 * here too.
 */
#include "settings/texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

class TextsTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test works on texts that were
  // not loaded.
  void SetUp() override { ASSERT_EQ(load_texts(), 0); }
};

TEST_F(TextsTest, EveryIdFromOneTo880HasTextBut198And199) {
  int count = 0;
  for (TextId id = 1; id <= 880; ++id)
    if (get_text(id)) ++count;
  // The count shows that two of the 880 ids have no text, and the list below names them. It also
  // tries both sides of the range and the ends of int, where an unchecked index would read outside
  // the store.
  EXPECT_EQ(count, 878);
  for (TextId id : {198, 199, 0, -1, 881, 882, 100000, INT_MIN, INT_MAX})
    EXPECT_EQ(get_text(id), nullptr) << id;
}

TEST_F(TextsTest, BuiltInTableHasEachIdOnceInRange) {
  std::set<TextId> seen;
  const TextRow* row = TEXT_TABLE;
  // The walk depends on the closing row, whose id is TEXT_TABLE_END; that row is neither checked
  // nor counted.
  for (; row->id != TEXT_TABLE_END; ++row) {
    EXPECT_GE(row->id, 1);
    EXPECT_LE(row->id, 880);
    EXPECT_NE(row->text, nullptr) << row->id;
    // insert gives false in second when the id is already in the set. With the range check, 878
    // different ids then leave exactly two of 1..880 unused.
    EXPECT_TRUE(seen.insert(row->id).second) << "repeated id " << row->id;
  }
  EXPECT_EQ(seen.size(), 878u);
}

TEST_F(TextsTest, TextsAreExact) {
  struct Case {
    TextId id;
    const char* text;
  };
  const Case cases[] = {
      {1, "File Not Found "},
      {2, "Please Enter Saved Game Name"},
      {12, "Value must at least be "},
      {13, "Value must at most be "},
      {197, "Allow Unit Experience"},
      {200, "Player Gifts"},
      {341, "Unknown Error"},
      {364, "Place/Clear a Mine"},
      {424, "In\r\nProd"},
      {425, "Select A Tab to \r\nview information about the\r\ncurrently selected square.\r\n"},
      {133, "Capital Killed\r\n\r\nA player will lose if his capital is captured. \r\n\r\n"},
      {158, "End Game By Turns - \r\n\r\nGame ends after the specified number of turns."},
      {131,
       "No \"City Kill\" Capability\r\n\r\nA player is considered defeated when he has not more "
       "units that can capture cities, and no more units that can change into or "
       "produce/construct units that can capture cities. \r\n\r\n"},
      {569, "Can't"},
      {675, "Ignore \"Ignored Types\""},
      {700, "Start Accepting"},
      {877, "Strategic Map"},
      {880, "Blank Screen"},
  };
  for (const Case& c : cases) {
    const char* text = get_text(c.id);
    ASSERT_NE(text, nullptr) << c.id;
    EXPECT_STREQ(text, c.text) << c.id;
  }
}

TEST_F(TextsTest, LongHelpTextsKeepTheirLineBreaksAndLength) {
  struct Case {
    TextId id;
    size_t length;
    const char* head;
    const char* tail;
  };
  // A null head or tail means that this end is not compared, so text 172 is checked by length
  // alone. Each line break counts as two bytes.
  const Case cases[] = {
      {161, 1374, "Exploration Modes\r\n\r\nNothing Visible - ", "will always be visible.\r\n\r\n"},
      {172, 1389, nullptr, nullptr},
      {191, 1548, "Combat\r\n\r\nAllow Digging In - ", nullptr},
  };
  for (const Case& c : cases) {
    const std::string text = get_text(c.id);
    EXPECT_EQ(text.size(), c.length) << c.id;
    if (c.head) {
      // Searching backwards from position 0 can match at the very start and nowhere else, which
      // makes this a test for a prefix.
      EXPECT_EQ(text.rfind(c.head, 0), 0u) << c.id;
    }
    if (c.tail) {
      const std::string tail = c.tail;
      // Without this check a text shorter than its tail would make the subtraction below wrap to a
      // huge position, and substr would throw.
      ASSERT_GE(text.size(), tail.size());
      EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.id;
    }
  }
}

TEST_F(TextsTest, OnlyTheTextsThatTakeANumberEndInABlank) {
  const std::set<TextId> expected = {1, 10, 12, 13, 400, 410, 412, 413};
  std::set<TextId> found;
  for (TextId id = 1; id <= 880; ++id) {
    const char* text = get_text(id);
    if (!text) continue;
    const size_t n = std::strlen(text);
    // An empty text would make text[n - 1] read before its start, so the test has to stop here.
    ASSERT_GT(n, 0u) << id;
    if (text[n - 1] == ' ') found.insert(id);
    EXPECT_NE(text[0], ' ') << id;
  }
  // Comparing whole sets catches both a text that lost its final blank and one that gained it.
  EXPECT_EQ(found, expected);
}

TEST_F(TextsTest, LoadingTwiceKeepsTheFirstCopies) {
  const char* first = get_text(1);
  const char* last = get_text(880);
  EXPECT_EQ(load_texts(), 0);
  // EXPECT_EQ on C strings compares addresses, not letters, so this shows that pointers handed out
  // before the second load still lead to the same copies.
  EXPECT_EQ(get_text(1), first);
  EXPECT_EQ(get_text(880), last);
}

// The child loads the texts itself, since this test does not use the fixture. It reports through
// its exit code: 0 if no id has a text after freeing and a new load returns 0 yet brings back
// nothing.
TEST(TextsFreeTest, FreeEmptiesTheMapAndLoadingAgainDoesNothing) {
  // Freeing is final for the process, so it runs in a child of its own.
  EXPECT_EXIT(
      {
        load_texts();
        free_texts();
        bool empty = true;
        for (TextId id = 1; id <= 880; ++id)
          if (get_text(id)) empty = false;
        const bool reload_ok = load_texts() == 0 && get_text(1) == nullptr;
        std::exit(empty && reload_ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TextsTest, ErrorCodesMapToTheirTexts) {
  struct Case {
    ErrorCode code;
    const char* text;
  };
  // Error codes are not text ids. Code 2 is "Data Directory Not in Registry" while text 2 asks for
  // a saved game name, and code 1 lacks the final blank of text 1.
  const Case cases[] = {
      {1, "File Not Found"},
      {2, "Data Directory Not in Registry"},
      {3, "A Game Is Active"},
      {4, "No Players In Game"},
      {5, "One Local Player Only"},
      {6, "No Victory Conditions"},
      {7, "Not Enough Map Space"},
      {8, "Scenario does not have capitals"},
      {9, "Scenario does not have CTF Spawn Locs"},
      {10, "Scenario does not have Important Cities"},
      {11, "Scenario does not have KOTH Region"},
      {12, "This DLL does not support capitals"},
      {13, "This DLL does not support CTF"},
      {14, "This DLL does not support Important Cities"},
      {15, "This DLL does not support KOTH"},
      {16, "Map load error"},
      {17, "Scenario load error"},
      {18, "Cannot stack Regicide unit in capitals"},
      {22, "AI DLL not validated"},
      {23, "Cannot initialize World Build DLL"},
      {24, "Cannot initialize unit placement DLL"},
      {25, "World Builder does not Support Terrain DB"},
      {26, "World Builder does not Support Unit DB"},
      {27, "World Builder does not Support Either DB"},
      {28, "No active players set in game"},
      {29, "Cannot setup AI player"},
      {30, "PBEM needs a password"},
      {31, "City Selection Requires Full Visibility"},
      {32, "Buy points Placement Requires Full Visibility"},
      {33, "Not enough cities to play"},
      {34, "Low City value not enough to play"},
      {35, "Too many cities for this size map"},
      {36, "Switch players to computer first."},
      {37, "City random values incorrect"},
      {38, "Map random height range incorrect"},
      {39, "Map random width range incorrect"},
      {40, "Map height too low"},
      {41, "Map width too low"},
      {42, "No city types available"},
      {43, "City Base Efficiency Must Be Atleast 1"},
      {44, "City Eff. Variance should be between 0 and 100"},
      {45, "City Special Percentage should be between 0 and 100"},
      {67, "Socket Error"},
      {68, "Bind Error"},
      {69, "Listen Error"},
      {70, "Send Error"},
      {71, "No Networked Players"},
      {72, "Need to assign a player"},
      {73, "Too many/few players connected to begin"},
      {74, "No Connections"},
      {75, "Game has email opponents"},
      {76, "Players are still connected"},
      {77, "Game has network opponents"},
      {78, "File IO Error"},
      {85, "Database does not have a flag unit"},
      {87, "File Version Error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(get_error_text(c.code), c.text) << c.code;
}

// The codes tried include gaps between known ones, such as 19 to 21, and values far outside the
// table. They all have to end in the fallback and not in a null pointer.
TEST_F(TextsTest, CodesWithoutTextGiveUnknownError) {
  // 88 stands in the table's closing row and must not match it.
  for (ErrorCode code : {0, 19, 20, 21, 46, 50, 66, 79, 84, 86, 88, 89, 881, -1, INT_MIN, INT_MAX})
    EXPECT_STREQ(get_error_text(code), "Unknown Error") << code;
}

TEST_F(TextsTest, AttackLettersHaveTheirNames) {
  struct Case {
    char letter;
    const char* text;
  };
  // Case matters: 'K' is "Kill" but 'k' is "Bmbrd Kill". Letters without a meaning give "Can't",
  // as do the 0 char and '\xC8', which is negative where char is signed and must not be used as an
  // index unchecked.
  const Case cases[] = {
      {'K', "Kill"},          {'C', "Capture"},          {'D', "Kill Or Bmbrd"},
      {'B', "Bomb"},          {'k', "Bmbrd Kill"},       {'l', "Kill or Bmbrd(Land)"},
      {'c', "Bmbrd Capture"}, {'S', "Sg Kill"},          {'s', "Sg Capture"},
      {'M', "Bmbrd Sg Kill"}, {'m', "Bmbrd Sg Cap."},    {'X', "Rng Kill"},
      {'L', "Rng Kill(Landed)"}, {'Y', "Rng Bomb"},      {'Z', "Rng Sg Kill"},
      {'0', "Can't"},         {'A', "Can't"},            {'z', "Can't"},
      {'\0', "Can't"},        {'\xC8', "Can't"},
  };
  // The cast prints the letter's number on failure, since the 0 char and '\xC8' would not be
  // readable.
  for (const Case& c : cases)
    EXPECT_STREQ(get_attack_type_text(c.letter), c.text) << static_cast<int>(c.letter);
}

TEST_F(TextsTest, CategoryTypesHaveTheirNames) {
  struct Case {
    int type;
    const char* text;
  };
  // Type 4 and every unknown value tried share "Other Type", so the result does not tell whether a
  // type was valid.
  const Case cases[] = {
      {0, "Water Type"}, {1, "Shallow Type"}, {2, "Land Type"},   {3, "River Type"},
      {5, "Edge Type"},  {4, "Other Type"},   {9, "Other Type"},  {6, "Other Type"},
      {-1, "Other Type"}, {0xFFFF, "Other Type"},
  };
  for (const Case& c : cases) EXPECT_STREQ(get_category_type_text(c.type), c.text) << c.type;
}

}  // namespace
