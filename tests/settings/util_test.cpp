/*
 * Exercises the settings text helpers on their edge cases: null-tolerant copies and comparison,
 * delimited fields, line reading, file lookup and the assertion box. The field and line readers
 * write into a TextBuffer that starts without storage; they allocate or enlarge it, and the test
 * releases it with delete[]. Where one buffer serves several calls, its capacity carries over,
 * which the tests use to check growth. The assertion tests swap the message box hook through
 * BoxRecorder, so the box texts are collected for comparison.
 */
#include "settings/util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "tests/support/temp_install.h"

namespace {

TEST(StringHelpers, NullAndEmptyStrings) {
  // The size is the length plus the closing NUL throughout, which is why null has length -1: null
  // gives 0 bytes, "" gives 1 and "abc" gives 4.
  EXPECT_EQ(string_length(nullptr), -1);
  EXPECT_EQ(string_size(nullptr), 0);
  EXPECT_EQ(dup_string(nullptr), nullptr);
  EXPECT_EQ(string_length(""), 0);
  EXPECT_EQ(string_size(""), 1);
  EXPECT_EQ(string_length("abc"), 3);
  EXPECT_EQ(string_size("abc"), 4);

  char* copy = dup_string("hello");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "hello");
  delete[] copy;

  // The filler makes a write past the copy visible: "ab" with its NUL takes indexes 0 to 2, so
  // index 3 must still hold x.
  char dest[8] = "xxxxxxx";
  copy_string(dest, nullptr);  // copies nothing
  EXPECT_STREQ(dest, "xxxxxxx");
  copy_string(dest, "ab");
  EXPECT_STREQ(dest, "ab");
  EXPECT_EQ(dest[3], 'x');  // exactly string_size bytes
}

// Separators, a drive colon, control characters (0x7F included) and the listed names with ".." are
// refused. Empty and null names pass, so a caller that needs a name has to test for that
// separately.
TEST(StringHelpers, PlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"a.bmp", true},  {"Sea Water.bmp", true}, {"", true},     {nullptr, true},
      {"..", false},    {"x..", false},          {"a/b", false}, {"a\\b", false},
      {"c:d", false},   {"l\nf", false},          {"\x7f", false}, {"\x01x", false},
  };
  // Streaming a null char pointer is not allowed, so the null case is reported by a word.
  for (const Case& c : cases) EXPECT_EQ(is_plain_file_name(c.name), c.plain) << (c.name ? c.name : "null");
}

TEST(StringHelpers, ReplaceAndFreeOwnedFields) {
  char* field = nullptr;
  replace_string(field, "first");
  EXPECT_STREQ(field, "first");
  replace_string(field, field);  // the copy is taken before the old text goes
  EXPECT_STREQ(field, "first");
  // The source lies inside the field's own storage. Freeing the old text first would leave the
  // copy reading released memory.
  replace_string(field, field + 2);
  EXPECT_STREQ(field, "rst");
  replace_string(field, nullptr);
  EXPECT_EQ(field, nullptr);
  // Gives the field storage again, so that the first free_string has something to release and the
  // second shows that the pointer was reset.
  replace_string(field, "again");
  free_string(field);
  EXPECT_EQ(field, nullptr);
  free_string(field);  // a null field stays null
  EXPECT_EQ(field, nullptr);
}

TEST(StringHelpers, CompareOrdersLikeByteComparison) {
  EXPECT_EQ(compare_strings("ASSERT", "ASSERT"), 0);
  EXPECT_NE(compare_strings("ASSERT", "assert"), 0);
  EXPECT_LT(compare_strings("abc", "abd"), 0);
  EXPECT_GT(compare_strings("abd", "abc"), 0);
  EXPECT_LT(compare_strings("ab", "abc"), 0);
  // Bytes above 127 sort after ASCII, as unsigned bytes.
  EXPECT_GT(compare_strings("\xE9", "z"), 0);
  EXPECT_EQ(compare_strings(nullptr, nullptr), 0);
  // Null equals only null. It differs from the empty string, and no order between the two is
  // promised here.
  EXPECT_NE(compare_strings(nullptr, ""), 0);
}

// One call of the reader: n counts opening delimiters from 1, and 0 asks for the text before the
// first closing one. The field is null where nothing is found and is not compared then.
struct FieldCase {
  char open, close;
  int n;
  const char* text;
  bool found;
  const char* field;
};

// A field runs from the n-th opening delimiter to the next closing one, without regard to nesting:
// in "x[a[b]c]" field 1 is "a[b" and field 2 is "b". Without a closing delimiter it runs to the
// end, so "[abc" gives "abc".
TEST(FieldReader, Cases) {
  const FieldCase cases[] = {
      {'[', ']', 1, "[12][abc][]", true, "12"},
      {'[', ']', 2, "[12][abc][]", true, "abc"},
      {'[', ']', 3, "[12][abc][]", true, ""},
      {'[', ']', 4, "[12][abc][]", false, nullptr},
      {'[', ']', 1, "x[a[b]c]", true, "a[b"},
      {'[', ']', 2, "x[a[b]c]", true, "b"},
      {'[', ']', 1, "[abc", true, "abc"},
      {'[', ']', 0, "ab]cd[ef]", true, "ab"},
      {'[', ']', 0, "no closing", true, "no closing"},
      {'[', ']', 0, "", false, nullptr},
      {'[', ']', 1, "[", false, nullptr},
      {'[', ']', 2, "[[", false, nullptr},
      {'[', ']', 1, "x[", true, ""},
      {'[', ']', 1, "", false, nullptr},
      {'[', ']', 1, "no brackets", false, nullptr},
      {'(', ')', 1, "(1)(2)(3)", true, "1"},
      {'(', ')', 2, "(1)(2)(3)", true, "2"},
      {'(', ')', 3, "(1)(2)(3)", true, "3"},
      {'(', ')', 1, "[1][2]", false, nullptr},
      {'[', ']', -1, "[a]", false, nullptr},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " n=" + std::to_string(c.n));
    // A heap copy of exactly the text, so that a read past its end is caught.
    char* text = dup_string(c.text);
    // A new buffer for each case, since a reused one would hide whether a failed lookup had
    // touched it.
    TextBuffer tb;
    const bool found = get_delimited_field(c.open, c.close, c.n, tb.data, tb.capacity, text);
    EXPECT_EQ(found, c.found);
    if (c.found) {
      ASSERT_NE(tb.data, nullptr);
      EXPECT_STREQ(tb.data, c.field);
      EXPECT_EQ(tb.capacity, 500);
    } else {
      EXPECT_EQ(tb.data, nullptr);  // the buffer is not touched
      EXPECT_EQ(tb.capacity, 0);
    }
    delete[] tb.data;
    delete[] text;
  }
  TextBuffer tb;
  EXPECT_FALSE(get_bracket_field(1, tb, nullptr));
  EXPECT_EQ(tb.data, nullptr);
}

TEST(FieldReader, WrappersUseTheirDelimiters) {
  TextBuffer tb;
  ASSERT_TRUE(get_bracket_field(2, tb, "(x)[a][b]"));
  EXPECT_STREQ(tb.data, "b");
  ASSERT_TRUE(get_paren_field(1, tb, "[a](x)"));
  EXPECT_STREQ(tb.data, "x");
  EXPECT_EQ(tb.capacity, 500);  // one buffer for every call
  delete[] tb.data;
}

// At least 10 bytes must stay spare. A field of 490 just fits in 500; 491 would leave 9, so the
// capacity becomes 500 * (501 / 500 + 1) = 1000, and 1500 gives 500 * (1510 / 500 + 1) = 2000.
TEST(FieldReader, GrowsAtTheSpareLimitAndKeepsTheText) {
  for (int length : {490, 491, 1500}) {
    SCOPED_TRACE(length);
    const std::string field(static_cast<size_t>(length), 'q');
    const std::string text = "[" + field + "]tail";
    TextBuffer tb;
    ASSERT_TRUE(get_bracket_field(1, tb, text.c_str()));
    EXPECT_EQ(std::string(tb.data), field);
    const int expected = length <= 490 ? 500 : 500 * ((length + 10) / 500 + 1);
    EXPECT_EQ(tb.capacity, expected);
    EXPECT_GE(tb.capacity - length, 10);
    delete[] tb.data;
  }
}

TEST(FieldReader, SmallCallerBufferIsNotOverrun) {
  TextBuffer tb;
  // Allocated with new[] because the reader may put another block in its place, and the delete[]
  // at the end must suit whichever one tb.data then holds.
  tb.data = new char[4]();
  tb.capacity = 4;
  ASSERT_TRUE(get_bracket_field(1, tb, "[abcdefgh]"));
  EXPECT_STREQ(tb.data, "abcdefgh");
  EXPECT_GT(tb.capacity, 10);
  delete[] tb.data;
}

// A false result means that the file ended before a line feed, not that there is no text: "ab\nxy"
// ends with false and "xy". A caller must use the text before it stops.
struct LineRead {
  bool result;
  const char* text;
};

std::FILE* file_with(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // C requires a repositioning between writing and reading the same stream; this one also moves
  // back to the first byte. The temporary file disappears when the caller closes it.
  std::rewind(f);
  return f;
}

TEST(LineReader, Cases) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<LineRead> reads;
  };
  // Carriage returns are dropped wherever they stand, not just before a line feed, so "a\rb\n"
  // reads as "ab".
  const Case cases[] = {
      {"CR LF", "ab\r\ncd\r\n", {{true, "ab"}, {true, "cd"}, {false, ""}}},
      {"LF only", "ab\ncd\n", {{true, "ab"}, {true, "cd"}, {false, ""}}},
      {"CR inside", "a\rb\n", {{true, "ab"}, {false, ""}}},
      {"empty line", "\nx\n", {{true, ""}, {true, "x"}, {false, ""}}},
      {"last line without LF", "ab\nxy", {{true, "ab"}, {false, "xy"}}},
      {"empty file", "", {{false, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* f = file_with(c.bytes);
    TextBuffer tb;
    for (const LineRead& r : c.reads) {
      EXPECT_EQ(read_text_line(f, tb), r.result);
      // Even an empty file must leave an allocated, empty text, so the buffer can be read after a
      // false result.
      ASSERT_NE(tb.data, nullptr);
      EXPECT_STREQ(tb.data, r.text);
    }
    EXPECT_EQ(tb.capacity, 500);
    delete[] tb.data;
    std::fclose(f);
  }
}

TEST(LineReader, LongLinesComeBackWhole) {
  // 491 is the first length that no longer fits in 500 with 10 bytes spare, so this line forces
  // the first growth, to 1000.
  const std::string long_line(491, 'L');
  const std::string longer(2000, 'M');
  std::FILE* f = file_with(long_line + "\r\n" + longer + "\nshort\n");
  TextBuffer tb;
  ASSERT_TRUE(read_text_line(f, tb));
  EXPECT_EQ(std::string(tb.data), long_line);
  EXPECT_EQ(tb.capacity, 1000);
  ASSERT_TRUE(read_text_line(f, tb));
  EXPECT_EQ(std::string(tb.data), longer);
  const int grown = tb.capacity;
  EXPECT_GE(grown - 2000, 10);
  ASSERT_TRUE(read_text_line(f, tb));
  EXPECT_STREQ(tb.data, "short");
  EXPECT_EQ(tb.capacity, grown);  // never shrinks
  delete[] tb.data;
  std::fclose(f);
}

TEST(FileExists, FilesAndFoldersAndCase) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("Sub/Name.txt"), "x");
  EXPECT_TRUE(file_exists(dir.file("Sub/Name.txt").c_str()));
  EXPECT_TRUE(file_exists(dir.file("Sub").c_str()));
  // Backslashes and other letter case must still find Sub/Name.txt, also where the file system
  // itself distinguishes case.
  EXPECT_TRUE(file_exists((dir.path() + "\\sub\\NAME.TXT").c_str()));
  EXPECT_FALSE(file_exists(dir.file("Sub/Other.txt").c_str()));
  EXPECT_FALSE(file_exists(nullptr));
}

// Captures the boxes shown while it lives, and restores the switch.
class BoxRecorder {
 public:
  // The hook captures this, so a recorder must stay at its address while installed. The switch is
  // saved here, before a test changes it, and recorders must end in reverse order of creation for
  // the old hooks to return correctly.
  BoxRecorder() : m_was_on(assert_switch_on()) {
    m_old = plat::set_message_box_hook([this](void* owner, const std::string& text, const std::string& caption,
                                              unsigned flags) {
      boxes.push_back({owner, text, caption, flags});
      return plat::IDOK;
    });
  }
  ~BoxRecorder() {
    plat::set_message_box_hook(m_old);
    set_assert_switch_on(m_was_on);
  }
  struct Box {
    void* owner;
    std::string text, caption;
    unsigned flags;
  };
  std::vector<Box> boxes;

 private:
  plat::MessageBoxHook m_old;
  bool m_was_on;
};

TEST(Assertions, ShowAssertionFormatsTheWholeText) {
  BoxRecorder rec;
  EXPECT_EQ(show_assertion("m_accept_count >= 0", "GameController.cpp", 412), plat::IDOK);
  // Far longer than a typical fixed buffer, so a shortened text would show in the comparison
  // below.
  const std::string long_expr(5000, 'e');
  show_assertion(long_expr.c_str(), "f.cpp", 1);
  ASSERT_EQ(rec.boxes.size(), 2u);
  EXPECT_EQ(rec.boxes[0].text, "Assertion Failed:\nm_accept_count >= 0\nFile GameController.cpp, line 412");
  EXPECT_EQ(rec.boxes[0].owner, nullptr);
  EXPECT_EQ(rec.boxes[0].caption, "");
  EXPECT_EQ(rec.boxes[0].flags, plat::MB_ICONERROR | plat::MB_OK);
  EXPECT_EQ(rec.boxes[1].text, "Assertion Failed:\n" + long_expr + "\nFile f.cpp, line 1");
}

TEST(Assertions, BoxOnlyWithTheSwitchAndExecutionGoesOn) {
  BoxRecorder rec;
  // Counts the statements reached after each assertion, proving that a failed one returns to its
  // caller with the switch off or on.
  int reached = 0;
  set_assert_switch_on(false);
  QASSERT(1 == 2);
  ++reached;
  EXPECT_TRUE(rec.boxes.empty());

  set_assert_switch_on(true);
  EXPECT_TRUE(plat::assert_switch());
  QASSERT(1 == 2);
  ++reached;
  // A condition that holds shows no box, so the three assertions made with the switch on leave two
  // entries.
  QASSERT(2 == 2);
  QASSERT(3 == 4);
  ++reached;
  EXPECT_EQ(reached, 3);
  ASSERT_EQ(rec.boxes.size(), 2u);
  EXPECT_NE(rec.boxes[0].text.find("1 == 2"), std::string::npos);
  EXPECT_NE(rec.boxes[0].text.find("util_test.cpp"), std::string::npos);
  EXPECT_NE(rec.boxes[1].text.find("3 == 4"), std::string::npos);
}

}  // namespace
