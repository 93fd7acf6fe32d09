/*
 * Exercises reading, listing and writing of INI-style settings files, using a fresh temporary
 * folder in each test. The reading tests share the text built by sample() and look keys up by
 * section and name, while the writing tests compare the whole file byte for byte, because order,
 * spelling and line ends are part of what is kept. The later tests cover what a write must not do:
 * widen permissions, damage the old file when it fails, change a value on its way back, or let a
 * line break add lines.
 */
#include "platform/core/profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <string>
#include <vector>

#include "platform/core/files.h"
#include "tests/support/temp_install.h"

namespace {

using plat::get_profile_int;
using plat::get_profile_keys;
using plat::get_profile_sections;
using plat::get_profile_string;
using plat::write_profile_string;
using testsupport::read_file;
using testsupport::write_file;

// The same lines with CR LF or with LF only.
std::string sample(const char* eol) {
  // Several tests depend on these lines and their order: the lookups, the integers and the
  // listings. The second [paths] differs from [Paths] only in case, which makes "Later"
  // unreachable by lookup although its section is still listed.
  const char* lines[] = {
      "; leading comment",
      "[Paths]",
      "  Base Dir  =  C:\\Games\\Q  ",
      "Quoted=\"  spaced  \"",
      "Single='x'",
      "Lone=\"",
      "Inner=a \"b\" c",
      "Empty=",
      "NoEquals",
      ";Hidden=1",
      "Dup=first",
      "Dup=second",
      "",
      "[ Numbers ]",
      "Pos=42",
      "Neg= -17",
      "Plus=+5",
      "Trail=12abc",
      "Word=abc",
      "EmptyNum=",
      "[paths]",
      "Later=ignored",
  };
  std::string s;
  for (const char* l : lines) s += std::string(l) + eol;
  return s;
}

// One lookup with its answer. The section, key and default may be null, but expected may not,
// since it is compared with a std::string.
struct ReadCase {
  const char* section;
  const char* key;
  const char* def;
  const char* expected;
};

TEST(Profile, ReadsCrLfAndLfFilesAlike) {
  const ReadCase cases[] = {
      {"Paths", "Base Dir", "d", "C:\\Games\\Q"},
      {"PATHS", "base dir", "d", "C:\\Games\\Q"},  // names match case-insensitively
      {"Paths", "Quoted", "d", "  spaced  "},      // one pair of quotes removed
      {"Paths", "Single", "d", "x"},
      {"Paths", "Lone", "d", "\""},
      {"Paths", "Inner", "d", "a \"b\" c"},
      {"Paths", "Empty", "d", ""},  // empty value is told apart from absent
      {"Paths", "Missing", "d", "d"},
      {"Paths", "Missing", "dflt  ", "dflt"},  // the default loses its trailing blanks
      {"Paths", "Missing", nullptr, ""},
      {"Paths", "NoEquals", "d", "d"},
      {"Paths", ";Hidden", "d", "d"},  // comments are no keys
      {"Paths", "Dup", "d", "first"},
      {"Paths", "Later", "d", "d"},  // only the first section of a name counts
      {"Numbers", "Pos", "d", "42"},
      {"Missing", "Pos", "d", "d"},
      {nullptr, "Pos", "d", "d"},
      {"Numbers", nullptr, "d", "d"},
  };
  for (const char* eol : {"\r\n", "\n"}) {
    testsupport::TempDir dir;
    const std::string file = dir.file("a.ini");
    write_file(file, sample(eol));
    for (const ReadCase& c : cases) {
      // Null names are replaced before the text is built, because making a std::string from a null
      // pointer is undefined.
      SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + (c.key ? c.key : "(null)") +
                   (eol[0] == '\r' ? " CRLF" : " LF"));
      EXPECT_EQ(get_profile_string(c.section, c.key, c.def, file), c.expected);
    }
  }
}

TEST(Profile, MissingFileGivesTheDefault) {
  testsupport::TempDir dir;
  EXPECT_EQ(get_profile_string("A", "B", "def", dir.file("none.ini")), "def");
  EXPECT_EQ(get_profile_int("A", "B", 7, dir.file("none.ini")), 7);
  EXPECT_TRUE(get_profile_sections(dir.file("none.ini")).empty());
}

TEST(Profile, FileNameIsMatchedLikeEveryPath) {
  testsupport::TempDir dir;
  write_file(dir.file("Data/Properties.ini"), "[S]\r\nK=v\r\n");
  // The path uses backslashes and another case than the file on disk, Data/Properties.ini, and
  // must still find it.
  EXPECT_EQ(get_profile_string("S", "K", "", dir.path() + "\\DATA\\properties.INI"), "v");
}

TEST(Profile, ResultIsCutToMaxChars) {
  testsupport::TempDir dir;
  const std::string file = dir.file("a.ini");
  write_file(file, "[S]\r\nK=abcdef\r\n");
  // The limit counts characters of the result, with no place taken by a terminating null: 3 gives
  // all of "abc". It applies to the default too, so "longdefault" limited to 4 becomes "long".
  EXPECT_EQ(get_profile_string("S", "K", "", file, 3), "abc");
  EXPECT_EQ(get_profile_string("S", "K", "", file, 0), "");
  EXPECT_EQ(get_profile_string("S", "K", "", file, 100), "abcdef");
  EXPECT_EQ(get_profile_string("S", "X", "longdefault", file, 4), "long");
}

TEST(Profile, Integers) {
  testsupport::TempDir dir;
  const std::string file = dir.file("a.ini");
  write_file(file, sample("\r\n") + "[Big]\r\nHuge=99999999999999999999\r\nMax=2147483647\r\nWrap=4294967295\r\n");
  // Digits are read up to the first other character, so 12abc is 12 and abc is 0. An empty value
  // counts as absent and gives the default, -9. Wrap is 4294967295, or 2^32 - 1, whose 32 bits
  // read as an int are -1; Huge does not fit in 64 bits either and must also give -1.
  const struct {
    const char* section;
    const char* key;
    int expected;
  } cases[] = {
      {"Numbers", "Pos", 42},     {"Numbers", "Neg", -17},    {"Numbers", "Plus", 5},
      {"Numbers", "Trail", 12},   {"Numbers", "Word", 0},     {"Numbers", "EmptyNum", -9},
      {"Numbers", "Absent", -9},  {"Big", "Max", 2147483647}, {"Big", "Wrap", -1},
      {"Big", "Huge", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(get_profile_int(c.section, c.key, -9, file), c.expected);
  }
}

TEST(Profile, ListsSectionsAndKeysInFileOrder) {
  testsupport::TempDir dir;
  const std::string file = dir.file("a.ini");
  write_file(file, sample("\n"));
  // A listing shows more than a lookup can reach: both spellings of the section appear, as do both
  // Dup lines and NoEquals, for which a lookup returns the default. Comment lines are left out,
  // and the keys come from the first matching section only, so "Later" is missing.
  EXPECT_EQ(get_profile_sections(file), (std::vector<std::string>{"Paths", "Numbers", "paths"}));
  EXPECT_EQ(get_profile_keys("paths", file),
            (std::vector<std::string>{"Base Dir", "Quoted", "Single", "Lone", "Inner", "Empty", "NoEquals", "Dup",
                                      "Dup"}));
  EXPECT_TRUE(get_profile_keys("Nope", file).empty());
}

TEST(Profile, WritingCreatesFileAndSectionWithCrLf) {
  testsupport::TempDir dir;
  const std::string file = dir.file("new.ini");
  ASSERT_TRUE(write_profile_string("First", "A", "1", file));
  ASSERT_TRUE(write_profile_string("Second", "B", "two words", file));
  // "first" matches [First], so C goes to the end of that section and not to the end of the file,
  // where [Second] now stands.
  ASSERT_TRUE(write_profile_string("first", "C", "3", file));
  EXPECT_EQ(read_file(file), "[First]\r\nA=1\r\nC=3\r\n[Second]\r\nB=two words\r\n");
  EXPECT_EQ(get_profile_string("Second", "B", "", file), "two words");
}

TEST(Profile, RewritingKeepsOrderSpellingAndOtherLines) {
  testsupport::TempDir dir;
  const std::string file = dir.file("a.ini");
  write_file(file, "; note\n[One]\nKey = old\nOther=x\n\n[Two]\nZ=1\n");
  // The match ignores case, but the line keeps the file's own spelling: KEY changes "Key = old" to
  // "Key=new", losing the blanks around '='. The rewrite also turns LF into CR LF on lines it does
  // not otherwise touch.
  ASSERT_TRUE(write_profile_string("ONE", "KEY", "new", file));
  ASSERT_TRUE(write_profile_string("One", "Added", "y", file));  // after the last line, before the blank
  ASSERT_TRUE(write_profile_string("Two", "Z", "", file));
  EXPECT_EQ(read_file(file), "; note\r\n[One]\r\nKey=new\r\nOther=x\r\nAdded=y\r\n\r\n[Two]\r\nZ=\r\n");
  EXPECT_EQ(get_profile_string("Two", "Z", "absent", file), "");
}

TEST(Profile, NullValueDeletesKeyAndNullKeyDeletesSection) {
  testsupport::TempDir dir;
  const std::string file = dir.file("a.ini");
  write_file(file, "[A]\r\nk1=1\r\nk2=2\r\n[B]\r\nk=3\r\n[C]\r\nk=4\r\n");
  // A null value removes one line; a null key, as in the call for "b", removes the header and all
  // lines below it up to the next section.
  ASSERT_TRUE(write_profile_string("a", "K1", nullptr, file));
  EXPECT_EQ(get_profile_string("A", "k1", "gone", file), "gone");
  ASSERT_TRUE(write_profile_string("b", nullptr, nullptr, file));
  EXPECT_EQ(read_file(file), "[A]\r\nk2=2\r\n[C]\r\nk=4\r\n");
  // Deleting what is not there changes nothing and creates no file.
  ASSERT_TRUE(write_profile_string("A", "nope", nullptr, file));
  ASSERT_TRUE(write_profile_string("Nope", nullptr, nullptr, file));
  EXPECT_EQ(read_file(file), "[A]\r\nk2=2\r\n[C]\r\nk=4\r\n");
  ASSERT_TRUE(write_profile_string("A", "k", nullptr, dir.file("none.ini")));
  struct stat st;
  EXPECT_NE(::stat(dir.file("none.ini").c_str(), &st), 0);
  // A null section is refused, unlike a null key or value, which ask for a deletion.
  EXPECT_FALSE(write_profile_string(nullptr, "k", "v", file));
}

TEST(Profile, RewriteKeepsAPrivateFilePrivate) {
  testsupport::TempDir dir;
  const std::string file = dir.file("secret.ini");
  write_file(file, "[P]\r\nPassword=x\r\n");
  // The file holds a password, so a rewrite has to carry the owner-only mode over. If a new file
  // with default permissions took its place, others could read it.
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(write_profile_string("P", "Password", "y", file));
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(get_profile_string("P", "Password", "", file), "y");
}

TEST(Profile, WriteErrorIsReported) {
  testsupport::TempDir dir;
  EXPECT_FALSE(write_profile_string("S", "K", "v", dir.file("no/such/folder/a.ini")));
}

TEST(Profile, FailedRewriteLeavesTheOldFileWhole) {
  testsupport::TempDir dir;
  const std::string file = dir.file("a.ini");
  // These 209 bytes have to be written before the limit is lowered, since they would not fit under
  // 64 themselves.
  const std::string old_text = "[S]\r\nK=" + std::string(200, 'o') + "\r\n";
  write_file(file, old_text);

  // A file size limit makes the write of the new text fail part-way.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write call fails with an error that the code under test can report.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
  // afterwards.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, because the limit and the signal handler hold for the
  // whole process and must be put back before an assertion can leave the test.
  const bool written = write_profile_string("S", "K", std::string(300, 'n').c_str(), file);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(read_file(file), old_text);
  EXPECT_EQ(plat::list_directory(dir.path()), (std::vector<std::string>{"a.ini"}));  // no temporary left behind
}

// Reading trims blanks and removes one pair of quotes; the writer quotes such
// values so that every value without a line break reads back as written.
TEST(Profile, ValuesThatReadingWouldChangeAreStoredQuotedAndReadBack) {
  testsupport::TempDir dir;
  const std::string file = dir.file("a.ini");
  // Outer blanks would be trimmed, and a matching pair such as 'x' would lose its quotes, so these
  // values need a pair around them. A lone quote has no partner and reads back as it stands, as do
  // quotes in the middle of a value.
  const char* values[] = {"  padded  ", " lead", "trail\t", "'x'", "\"q\"", " \"both\" ", "\"\"",
                          "\"", "'", "a \"b\" c", "\"open", "plain", ""};
  for (const char* v : values) {
    ASSERT_TRUE(write_profile_string("S", "K", v, file)) << v;
    EXPECT_EQ(get_profile_string("S", "K", "absent", file), v);
    const std::string key = "K" + std::to_string(&v - values);  // a new key, in a new section the first time
    ASSERT_TRUE(write_profile_string("New", key.c_str(), v, file)) << v;
    EXPECT_EQ(get_profile_string("New", key.c_str(), "absent", file), v);
  }
  // Values that read back as they stand are written as they are.
  ASSERT_TRUE(write_profile_string("T", "A", "a \"b\" c", file));
  ASSERT_TRUE(write_profile_string("T", "B", " x", file));
  const std::string text = read_file(file);
  // The line breaks in the searched text tie the match to a whole line, so a value with extra
  // quotes around it would not be found.
  EXPECT_NE(text.find("\r\nA=a \"b\" c\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nB=\" x\"\r\n"), std::string::npos);
}

// A line break would end the line and add lines of its own ("x\r\n[PATHS]..."),
// so such a write is refused and the file keeps every byte.
TEST(Profile, LineBreaksInSectionKeyOrValueAreRefusedAndTheFileIsKept) {
  testsupport::TempDir dir;
  const std::string file = dir.file("a.ini");
  const std::string old_text = "[S]\r\nK=old\r\n";
  write_file(file, old_text);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // A lone CR counts as a line break just as LF does, and section and key are checked as well as
  // the value. The last row has a null value: even a deletion is refused when its key holds a
  // break.
  const Case cases[] = {{"S", "K", "new\r\n[S]\r\nK=injected"}, {"S", "K", "a\nb"}, {"S", "K", "a\r"},
                        {"S", "K\nX", "v"},  {"S\r\n[T", "K", "v"}, {"S", "K\n", nullptr}};
  for (const Case& c : cases) {
    EXPECT_FALSE(write_profile_string(c.section, c.key, c.value, file));
    EXPECT_EQ(read_file(file), old_text);
  }
  // The refusal comes before the file is created, so a bad first write leaves no empty file
  // behind.
  EXPECT_FALSE(write_profile_string("New", "K", "a\nb", dir.file("none.ini")));
  struct stat st;
  EXPECT_NE(::stat(dir.file("none.ini").c_str(), &st), 0);
}

}  // namespace
