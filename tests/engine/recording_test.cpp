// Recording a game: the record queue, its spill file under the per-user state
// folder, the saved game's copy and the read-back for the viewer.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_snapshot.h"
#include "Source/player_events.h"
#include "platform/core/files.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"

namespace enginetest {
namespace {

class RecordingTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    const char* old = std::getenv("XDG_STATE_HOME");
    m_had_state = old != nullptr;
    if (old) m_old_state = old;
    // A state home that does not exist yet: the folders are made on first use.
    m_state_home = m_dir.file("state");
    setenv("XDG_STATE_HOME", m_state_home.c_str(), 1);
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bo"}});
    m_config.m_record_game = true;
    m_engine->m_turn = 1;
  }
  void TearDown() override {
    EngineFixture::TearDown();  // the engine goes, and its spill file with it
    if (m_had_state)
      setenv("XDG_STATE_HOME", m_old_state.c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
  }

  // A batch of supply-bonus events carrying the values first .. first + count - 1.
  static EventQueue batch(int first, int count) {
    EventQueue q;
    for (int i = first; i < first + count; ++i) q.push(std::make_unique<ValueEvent>(EVENT_SUPPLY_BONUS, i % 2, i));
    return q;
  }
  void record(int first, int count) {
    EventQueue q = batch(first, count);
    m_engine->record_events(q);
  }
  static std::size_t record_bytes() {
    const ArchiveRecord r = event_to_record(ValueEvent(EVENT_SUPPLY_BONUS, 0, 1));
    return 5 + r.data.size();
  }
  std::string spill_path() const { return m_engine->m_record_file.path(); }
  static long file_size(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  }

  // The values of every event read back, batch by batch; the batch sizes too.
  std::vector<int> read_back(std::vector<int32_t>* sizes = nullptr) {
    std::vector<int> values;
    m_engine->rewind_records();
    for (int guard = 0; guard < 100; ++guard) {
      const int32_t n = m_engine->read_record_batch();
      if (sizes) sizes->push_back(n);
      if (n == 0) break;
      EventQueue out;
      m_engine->replay_records(out);
      EXPECT_EQ(out.size(), static_cast<std::size_t>(n));
      while (std::unique_ptr<GameEvent> e = out.pop()) {
        EXPECT_EQ(e->m_event_type, EVENT_SUPPLY_BONUS);
        const int v = static_cast<const ValueEvent&>(*e).m_value;
        EXPECT_EQ(e->m_player, v % 2);
        values.push_back(v);
      }
    }
    return values;
  }
  static std::vector<int> counting(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
    return v;
  }

  testsupport::TempDir m_dir;
  std::string m_state_home;
  std::string m_old_state;
  bool m_had_state = false;
};

TEST_F(RecordingTest, WithRecordingOffNothingIsQueuedOrWritten) {
  m_config.m_record_game = false;
  record(0, 600);
  EXPECT_TRUE(m_engine->m_records.empty());
  EXPECT_FALSE(m_engine->m_record_file.is_open());
  EXPECT_FALSE(plat::path_exists(m_state_home));
}

TEST_F(RecordingTest, ASnapshotIsRecordedInTurnZeroOnly) {
  EventQueue q;
  q.push(std::make_unique<GameSnapshot>(0));
  m_engine->record_events(q);
  EXPECT_TRUE(m_engine->m_records.empty());
  m_engine->m_turn = 0;
  m_engine->record_events(q);
  ASSERT_EQ(m_engine->m_records.size(), 1u);
  EXPECT_EQ(m_engine->m_records.front().code, REC_SNAPSHOT);
}

TEST_F(RecordingTest, EventsWithoutARecordFormAreDropped) {
  EventQueue q;
  q.push(std::make_unique<MessageEvent>(0, "hello"));
  q.push(std::make_unique<ValueEvent>(EVENT_SUPPLY_BONUS, 1, 3));
  m_engine->record_events(q);
  ASSERT_EQ(m_engine->m_records.size(), 1u);
  EXPECT_EQ(m_engine->m_records.front().code, REC_SUPPLY_BONUS);
}

TEST_F(RecordingTest, TheBatchThatPassesTheLimitSpillsToAPrivateFileInTheStateFolder) {
  testsupport::TempInstall install;
  const std::vector<std::string> installed = plat::list_directory(install.root());
  const std::vector<std::string> data = plat::list_directory(install.data());
  ASSERT_EQ(GE::record_queue_limit(), 500);
  record(0, 500);
  EXPECT_EQ(m_engine->m_records.size(), 500u);
  EXPECT_FALSE(m_engine->m_record_file.is_open());

  record(500, 1);
  EXPECT_TRUE(m_engine->m_records.empty());
  ASSERT_TRUE(m_engine->m_record_file.is_open());
  const std::string path = spill_path();
  EXPECT_EQ(file_size(path), static_cast<long>(9 + 501 * record_bytes()));

  // Under $XDG_STATE_HOME/Quorvale, folders and file for the owner only, and
  // nothing in the installation folder.
  const std::string folder = m_state_home + "/Quorvale";
  EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << path;
  EXPECT_NE(path.rfind(install.root(), 0), 0u) << path;
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  for (const std::string& f : {m_state_home, folder}) {
    ASSERT_EQ(::lstat(f.c_str(), &st), 0) << f;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
  }
  EXPECT_EQ(plat::list_directory(install.root()), installed);
  EXPECT_EQ(plat::list_directory(install.data()), data);

  // The header: code 39, size 4, version 100.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  unsigned char head[9] = {};
  ASSERT_EQ(std::fread(head, 1, 9, f), 9u);
  std::fclose(f);
  EXPECT_EQ(std::vector<unsigned char>(head, head + 9), (std::vector<unsigned char>{39, 0, 0, 0, 4, 0, 0, 0, 100}));
}

TEST_F(RecordingTest, TwoEnginesSpillToFilesOfTheirOwn) {
  record(0, 501);
  GameConfig other_config;
  TestEngine other(other_config);
  other_config.m_record_game = true;
  EventQueue q = batch(0, 501);
  other.record_events(q);
  ASSERT_TRUE(other.m_record_file.is_open());
  EXPECT_NE(other.m_record_file.path(), spill_path());
}

TEST_F(RecordingTest, ARecordingPastTheLimitReadsBackInOrderInBatchesOfTheLimit) {
  for (int first = 0; first < 1200; first += 150) record(first, 150);
  std::vector<int32_t> sizes;
  EXPECT_EQ(read_back(&sizes), counting(1200));
  EXPECT_EQ(sizes, (std::vector<int32_t>{500, 500, 200, 0}));
  // And again from the start.
  EXPECT_EQ(read_back(), counting(1200));
}

TEST_F(RecordingTest, TheSavedGameSectionHoldsTheWholeRecordingEvenBelowTheLimit) {
  record(0, 3);
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  ASSERT_TRUE(m_engine->copy_record_file(out));
  EXPECT_TRUE(m_engine->m_records.empty());
  const long length = static_cast<long>(9 + 3 * record_bytes());
  EXPECT_EQ(std::ftell(out), 4 + length);
  std::rewind(out);
  std::vector<unsigned char> section(static_cast<std::size_t>(4 + length));
  ASSERT_EQ(std::fread(section.data(), 1, section.size(), out), section.size());
  std::fclose(out);
  EXPECT_EQ(section[3], length);
  EXPECT_EQ(section[4], REC_FILE_HEADER);
  EXPECT_EQ(section[4 + 9], REC_SUPPLY_BONUS);

  // Spills after the copy go on at the end of the file.
  record(3, 2);
  EXPECT_EQ(read_back(), counting(5));
}

TEST_F(RecordingTest, AnEmptyRecordingIsSavedAsTheHeaderAlone) {
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  ASSERT_TRUE(m_engine->copy_record_file(out));
  EXPECT_EQ(std::ftell(out), 4 + 9);
  std::rewind(out);
  unsigned char section[13] = {};
  ASSERT_EQ(std::fread(section, 1, 13, out), 13u);
  std::fclose(out);
  EXPECT_EQ(std::vector<unsigned char>(section, section + 13),
            (std::vector<unsigned char>{0, 0, 0, 9, 39, 0, 0, 0, 4, 0, 0, 0, 100}));
  // Saving made no spill file; the records that follow still all come back.
  EXPECT_FALSE(m_engine->m_record_file.is_open());
  record(0, 3);
  EXPECT_EQ(read_back(), counting(3));
}

// A spill file that cannot be made must not cost the saved game its recording:
// the queued records go into the section as the file would have held them.
TEST_F(RecordingTest, WithoutASpillFileTheQueuedRecordsStillReachTheSection) {
  testsupport::write_file(m_state_home, "not a folder");
  record(0, 3);
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  ASSERT_TRUE(m_engine->copy_record_file(out));
  const long length = static_cast<long>(9 + 3 * record_bytes());
  EXPECT_EQ(std::ftell(out), 4 + length);
  std::rewind(out);
  std::vector<unsigned char> section(static_cast<std::size_t>(4 + length));
  ASSERT_EQ(std::fread(section.data(), 1, section.size(), out), section.size());
  std::fclose(out);
  EXPECT_EQ(section[3], length);
  EXPECT_EQ(section[4], REC_FILE_HEADER);
  EXPECT_EQ(section[4 + 9], REC_SUPPLY_BONUS);
  EXPECT_EQ(m_engine->m_records.size(), 3u);  // still queued for a later spill
  EXPECT_EQ(m_engine->read_record_batch(), 0);
}

// The section appended to a stream is the copied section behind what the stream
// held, with the spill file, with records over the limit, and without a file.
TEST_F(RecordingTest, TheSectionAppendedToAStreamIsTheCopiedSection) {
  struct Case {
    const char* name;
    bool spill_folder_blocked;
    int records;
  };
  for (const Case& c : {Case{"below the limit", false, 3}, Case{"past the limit", false, 640},
                        Case{"without a spill file", true, 3}}) {
    SCOPED_TRACE(c.name);
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bo"}});
    m_engine->m_turn = 1;
    if (c.spill_folder_blocked) testsupport::write_file(m_state_home, "not a folder");
    record(0, c.records);
    std::vector<uint8_t> stream = {9, 8, 7};
    ASSERT_TRUE(m_engine->append_record_file(stream));
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(out);
    ASSERT_TRUE(m_engine->copy_record_file(out));
    std::vector<uint8_t> copied(static_cast<std::size_t>(std::ftell(out)));
    std::rewind(out);
    ASSERT_EQ(std::fread(copied.data(), 1, copied.size(), out), copied.size());
    std::fclose(out);
    ASSERT_EQ(stream.size(), 3 + copied.size());
    EXPECT_EQ(std::vector<uint8_t>(stream.begin() + 3, stream.end()), copied);
    EXPECT_EQ(stream[0], 9);
    if (!c.spill_folder_blocked) EXPECT_EQ(read_back(), counting(c.records));
  }
}

TEST_F(RecordingTest, AnotherFileVersionYieldsNoReplay) {
  record(0, 501);
  const std::string path = spill_path();
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_TRUE(f);
  std::fseek(f, 8, SEEK_SET);
  std::fputc(101, f);
  std::fclose(f);
  m_engine->rewind_records();
  EXPECT_EQ(m_engine->read_record_batch(), 0);
  EXPECT_EQ(m_engine->m_record_file.m_file_pos, 0);
  EXPECT_EQ(m_engine->read_record_batch(), 0);
}

TEST_F(RecordingTest, ACutOffRecordEndsTheReplay) {
  record(0, 501);
  record(501, 100);
  m_engine->spill_records();
  ASSERT_EQ(::truncate(spill_path().c_str(), file_size(spill_path()) - 2), 0);
  std::vector<int32_t> sizes;
  const std::vector<int> values = read_back(&sizes);
  EXPECT_EQ(sizes, (std::vector<int32_t>{500, 0}));
  EXPECT_EQ(values, counting(500));
}

// The records read before the cut are not left queued: a second replay (or a
// save) would spill them into the file again.
TEST_F(RecordingTest, ABatchThatFailsQueuesNothingAndLeavesTheFileAsItWas) {
  record(0, 501);
  record(501, 100);
  m_engine->spill_records();
  ASSERT_EQ(::truncate(spill_path().c_str(), file_size(spill_path()) - 2), 0);
  const long size = file_size(spill_path());
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int32_t> sizes;
    EXPECT_EQ(read_back(&sizes), counting(500)) << pass;
    EXPECT_EQ(sizes, (std::vector<int32_t>{500, 0})) << pass;
    EXPECT_TRUE(m_engine->m_records.empty()) << pass;
    EXPECT_EQ(file_size(spill_path()), size) << pass;
  }
}

TEST_F(RecordingTest, AnAbsurdRecordSizeIsRefusedBeforeAnythingIsAllocated) {
  record(0, 501);
  std::FILE* f = std::fopen(spill_path().c_str(), "r+b");
  ASSERT_TRUE(f);
  std::fseek(f, 10, SEEK_SET);  // the size of the first record after the header
  const unsigned char huge[4] = {0x7F, 0xFF, 0xFF, 0xFF};
  std::fwrite(huge, 1, 4, f);
  std::fclose(f);
  m_engine->rewind_records();
  EXPECT_EQ(m_engine->read_record_batch(), 0);
  EXPECT_TRUE(m_engine->m_records.empty());
}

TEST_F(RecordingTest, TheSpillFileGoesWithTheEngine) {
  record(0, 501);
  const std::string path = spill_path();
  ASSERT_TRUE(plat::path_exists(path));
  m_engine.reset();
  EXPECT_FALSE(plat::path_exists(path));
}

TEST_F(RecordingTest, AStateFolderThatCannotBeMadeKeepsTheRecordsQueued) {
  // The state home is a file: no folder can be made below it.
  testsupport::write_file(m_state_home, "not a folder");
  record(0, 501);
  EXPECT_EQ(m_engine->m_records.size(), 501u);
  EXPECT_FALSE(m_engine->m_record_file.is_open());
  EXPECT_FALSE(m_engine->spill_records());

  // Once it can be made, the next batch spills everything.
  ::unlink(m_state_home.c_str());
  record(501, 1);
  EXPECT_TRUE(m_engine->m_records.empty());
  EXPECT_EQ(read_back(), counting(502));
}

TEST_F(RecordingTest, AFailedWriteIsReportedAndLeavesTheFileAtItsLastWholeRecord) {
  record(0, 501);
  const std::string path = spill_path();
  const long before = file_size(path);
  record(501, 400);

  // The file may grow by a few bytes only: the next spill fails halfway.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore{}, saved{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved);
  rlimit small = old;
  small.rlim_cur = static_cast<rlim_t>(before + 20);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool spilled = m_engine->spill_records();
  ::setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &saved, nullptr);

  EXPECT_FALSE(spilled);
  EXPECT_EQ(m_engine->m_records.size(), 400u);
  EXPECT_EQ(file_size(path), before);
  // The next try writes them all, and nothing is lost or doubled.
  EXPECT_TRUE(m_engine->spill_records());
  EXPECT_EQ(read_back(), counting(901));
}

}  // namespace
}  // namespace enginetest
