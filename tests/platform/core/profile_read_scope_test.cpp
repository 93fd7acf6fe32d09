/*
 * Tests a scope object that holds one file's settings in memory, so that lookups on the thread
 * that opened it answer from the copy and not from the disk. The first test records answers
 * without a scope and expects the same ones inside it. The second changes files on disk while a
 * scope is open, which shows who reads the copy and who reads the disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/profile.h"
#include "tests/support/temp_install.h"

namespace {

using plat::get_profile_int;
using plat::get_profile_string;

// Mixes shapes that are easy to parse wrongly: a key before the first section, a name repeated in
// another case, a line without '=', a comment that looks like a pair, and a second [MAIN].
const char* const kText =
    "top=before any section\r\n"
    "[Main]\r\n"
    "  Name = \"quoted\"  \r\n"
    "name=second of the name\r\n"
    "empty=\r\n"
    "novalue\r\n"
    "; comment=1\r\n"
    "num = -42x\r\n"
    "[other]\r\n"
    "k=v\r\n"
    "[MAIN]\r\n"
    "later=in the second Main\r\n"
    "[ spaced ]\r\n"
    "x = 'single'\r\n";

struct Lookup {
  const char* section;
  const char* key;
  const char* def;
};

// The test below checks plain[0], plain[3] and plain[5] by position, so a new row belongs at the
// end.
const Lookup kLookups[] = {
    {"main", "NAME", "d"},   {"Main", "name", nullptr}, {"MAIN", "empty", "d"},  {"Main", "novalue", "d  "},
    {"Main", "; comment", "d"}, {"main", "later", "d"}, {"Other", "K", "d"},     {"spaced", "x", "d"},
    {"missing", "k", "d"},   {"Main", "top", "d"},      {"Main", "missing", "d"}, {nullptr, "k", "d"},
    {"Main", nullptr, "d"},
};

// Reads through the scope give what reading the file each time gives.
TEST(ProfileReadScope, GivesTheSameResultsAsReadingTheFile) {
  testsupport::TempDir dir;
  const std::string file = dir.file("s.ini");
  testsupport::write_file(file, kText);
  std::vector<std::string> plain;
  for (const Lookup& l : kLookups) plain.push_back(get_profile_string(l.section, l.key, l.def, file));
  const int number = get_profile_int("Main", "num", 7, file);
  {
    plat::ProfileReadScope scope(file);
    for (size_t i = 0; i < std::size(kLookups); ++i) {
      const Lookup& l = kLookups[i];
      EXPECT_EQ(get_profile_string(l.section, l.key, l.def, file), plain[i]) << i;
    }
    EXPECT_EQ(get_profile_int("Main", "num", 7, file), number);
    // The cut comes after the quotes are removed: "quoted" limited to 3 gives quo, not a quote and
    // two letters.
    EXPECT_EQ(get_profile_string("Main", "name", "", file, 3), "quo");
  }
  EXPECT_EQ(plain[0], "quoted");
  EXPECT_EQ(plain[3], "d");
  EXPECT_EQ(plain[5], "d");
}

TEST(ProfileReadScope, SeesItsOwnWritesAndLeavesOtherFilesAndThreadsAlone) {
  testsupport::TempDir dir;
  const std::string file = dir.file("s.ini");
  const std::string other = dir.file("o.ini");
  testsupport::write_file(file, kText);
  testsupport::write_file(other, "[a]\r\nb=1\r\n");
  plat::ProfileReadScope scope(file);
  EXPECT_EQ(get_profile_string("other", "k", "", file), "v");
  // The write has to reach the copy as well, or the next read would still give "v".
  ASSERT_TRUE(plat::write_profile_string("other", "k", "changed", file));
  EXPECT_EQ(get_profile_string("other", "k", "", file), "changed");

  testsupport::write_file(other, "[a]\r\nb=2\r\n");
  EXPECT_EQ(get_profile_string("a", "b", "", other), "2");

  // Another thread reads the file as it is on disk.
  testsupport::write_file(file, "[other]\r\nk=on disk\r\n");
  std::string seen;
  std::thread([&] { seen = get_profile_string("other", "k", "", file); }).join();
  EXPECT_EQ(seen, "on disk");
  {
    // A nested scope on another file must not replace the outer one, whose copy is read again
    // after this block.
    plat::ProfileReadScope inner(other);
    EXPECT_EQ(get_profile_string("a", "b", "", other), "2");
  }
  EXPECT_EQ(get_profile_string("other", "k", "", file), "changed");  // the copy made before
}

}  // namespace
