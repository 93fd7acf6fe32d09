/*
 * Tests a scope object that gathers the writes to one file in memory and puts them on disk
 * together, at commit() or when the scope ends. The first test sends the same writes to two copies
 * of a file, one written directly and one through the scope, and uses the direct copy as the
 * reference for pending reads, return values and final bytes. The second checks the limits of the
 * scope: other files and other threads do not take part, and a write that fails on disk is
 * reported by the commit.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/profile.h"
#include "tests/support/temp_install.h"

namespace {

using plat::get_profile_keys;
using plat::get_profile_sections;
using plat::get_profile_string;
using plat::write_profile_string;

const char* const kText =
    "; settings\r\n"
    "[Main]\r\n"
    "  Name = old  \r\n"
    "gone=1\r\n"
    "\r\n"
    "[Other]\r\n"
    "k=v\r\n"
    "[Drop]\r\n"
    "x=1\r\n";

// Every kind of write: change, add to a section, new section, value that needs
// quotes, delete key, delete section, deletes of nothing, a refused line break.
void write_all(const std::string& file, std::vector<bool>& results) {
  // The order matters: the last call adds to [Fresh], made by the third, and comes right after the
  // refused value, so it also shows that a refusal does not spoil the rest of a batch. Results are
  // collected, not asserted, because one of them is meant to be false.
  results.push_back(write_profile_string("main", "name", "new", file));
  results.push_back(write_profile_string("Main", "added", " blank ends ", file));
  results.push_back(write_profile_string("Fresh", "a", "1", file));
  results.push_back(write_profile_string("Main", "gone", nullptr, file));
  results.push_back(write_profile_string("Drop", nullptr, nullptr, file));
  results.push_back(write_profile_string("Missing", nullptr, nullptr, file));
  results.push_back(write_profile_string("Other", "missing", nullptr, file));
  results.push_back(write_profile_string("Other", "k", "two\nlines", file));
  results.push_back(write_profile_string("Fresh", "b", "2", file));
}

TEST(ProfileWriteScope, WritesOnceAtCommitWhatSingleWritesWouldHaveWritten) {
  testsupport::TempDir dir;
  const std::string single = dir.file("single.ini");
  const std::string batched = dir.file("batched.ini");
  testsupport::write_file(single, kText);
  testsupport::write_file(batched, kText);
  std::vector<bool> single_results, batched_results;
  write_all(single, single_results);
  {
    plat::ProfileWriteScope batch(batched);
    write_all(batched, batched_results);
    EXPECT_EQ(testsupport::read_file(batched), kText) << "nothing reaches the disk before the commit";
    // Reads in the scope see the pending writes.
    EXPECT_EQ(get_profile_string("Main", "name", "", batched), "new");
    EXPECT_EQ(get_profile_string("Main", "added", "", batched), " blank ends ");
    EXPECT_EQ(get_profile_string("Main", "gone", "absent", batched), "absent");
    // The direct copy already holds all these changes, so the pending view of the batch must list
    // the same sections and keys, with "Drop" gone and "Fresh" present.
    EXPECT_EQ(get_profile_sections(batched), get_profile_sections(single));
    EXPECT_EQ(get_profile_keys("Main", batched), get_profile_keys("Main", single));
    {
      // A read scope opened now has to start from the pending text; the disk still has no [Fresh]
      // section.
      plat::ProfileReadScope reads(batched);
      EXPECT_EQ(get_profile_string("Fresh", "b", "", batched), "2");
    }
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(testsupport::read_file(batched), testsupport::read_file(single));
    // A later write in the scope starts a new batch from the file as it is.
    ASSERT_TRUE(write_profile_string("Other", "k", "after", batched));
    // No commit follows for the batched copy, so its last change can reach the disk only through
    // the closing brace.
    ASSERT_TRUE(write_profile_string("Other", "k", "after", single));
  }
  EXPECT_EQ(batched_results, single_results);
  EXPECT_EQ(testsupport::read_file(batched), testsupport::read_file(single)) << "the scope's end commits";
  EXPECT_EQ(get_profile_string("Other", "k", "", batched), "after");
}

TEST(ProfileWriteScope, LeavesOtherFilesAndThreadsAloneAndReportsAFailedWrite) {
  testsupport::TempDir dir;
  const std::string file = dir.file("s.ini");
  const std::string other = dir.file("o.ini");
  testsupport::write_file(file, kText);
  {
    plat::ProfileWriteScope batch(file);
    ASSERT_TRUE(write_profile_string("a", "b", "1", other));
    EXPECT_EQ(get_profile_string("a", "b", "", other), "1") << "another file is written at once";
    ASSERT_TRUE(write_profile_string("Main", "name", "pending", file));
    std::string seen;
    // The join ends the thread before seen is read. The pending value belongs to the thread that
    // opened the scope.
    std::thread([&] { seen = get_profile_string("Main", "name", "", file); }).join();
    EXPECT_EQ(seen, "old") << "another thread reads the file on disk";
    // An unchanged scope writes nothing.
    plat::ProfileWriteScope idle(other);
    EXPECT_TRUE(idle.commit());
  }
  EXPECT_EQ(get_profile_string("Main", "name", "", file), "pending");

  // A file whose folder is missing cannot be written: the commit says so.
  const std::string nowhere = dir.file("missing/s.ini");
  plat::ProfileWriteScope batch(nowhere);
  // This succeeds because it only changes memory; the missing folder is noticed when commit()
  // tries to write.
  EXPECT_TRUE(write_profile_string("a", "b", "1", nowhere));
  EXPECT_FALSE(batch.commit());
  // The failed commit drops the pending value: the scope is still open here, yet the read gives
  // the default.
  EXPECT_EQ(get_profile_string("a", "b", "absent", nowhere), "absent");
}

}  // namespace
