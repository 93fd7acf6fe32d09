// The recording's spill file, as a saved game from another player puts it back
// into the engine: the input becomes the spill file, and the replay reads it
// back batch by batch. The batches must be the records the archive record
// reader finds in the same bytes, in order and cut at the queue limit, up to
// the first record that does not read or a header of another version (whose
// batch yields nothing); every batch must leave the file position where the
// stream is; and the saved game's copy taken afterwards must be the input
// unchanged behind its length, after which a second replay reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Source/event_queue.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "packets/archive_records.h"
#include "packets/record_codecs.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Batch = std::vector<ArchiveRecord>;

bool same_record(const ArchiveRecord& a, const ArchiveRecord& b) {
  return a.code == b.code && a.rsize == b.rsize && a.data == b.data;
}

bool good_header(const ArchiveRecord& r) {
  if (r.data.size() < 4) return false;
  const uint32_t version = (uint32_t{r.data[0]} << 24) | (uint32_t{r.data[1]} << 16) | (uint32_t{r.data[2]} << 8) |
                           uint32_t{r.data[3]};
  return version == static_cast<uint32_t>(RECORD_FORMAT_VERSION);
}

// The batches a replay must give, from the archive record reader.
std::vector<Batch> expected_batches(const Bytes& bytes, std::size_t limit) {
  std::vector<Batch> batches;
  if (bytes.empty()) return batches;
  std::FILE* in = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  FUZZ_CHECK(in != nullptr);
  Batch batch;
  bool whole = true;
  for (;;) {
    const long at = std::ftell(in);
    ArchiveRecord r;
    if (!read_archive_record(in, r)) {
      whole = at == static_cast<long>(bytes.size());
      break;
    }
    if (r.code == REC_FILE_HEADER) {
      if (good_header(r)) continue;
      whole = false;
      break;
    }
    batch.push_back(std::move(r));
    if (batch.size() == limit) {
      batches.push_back(std::move(batch));
      batch.clear();
    }
  }
  std::fclose(in);
  // The batch that meets a damaged record or a wrong version yields nothing.
  if (whole && !batch.empty()) batches.push_back(std::move(batch));
  return batches;
}

GE& engine() {
  static GE* made = [] {
    // The scratch folder holds the spill files.
    FUZZ_CHECK(setenv("XDG_STATE_HOME", fuzz::scratch_folder().c_str(), 1) == 0);
    auto* config = new GameConfig;
    config->m_record_game = true;
    return new RRGE(*config);
  }();
  return *made;
}

Bytes u32_bytes(std::size_t n) {
  const auto v = static_cast<uint32_t>(n);
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

// A replay from the first record, checked batch by batch.
void replay_all(GE& e, const std::vector<Batch>& expected) {
  std::FILE* spill = e.m_record_file.stream();
  e.rewind_records();
  std::size_t batches = 0;
  for (;;) {
    const int32_t n = e.read_record_batch();
    if (n == 0) break;
    FUZZ_CHECK(batches < expected.size());
    const Batch& want = expected[batches++];
    FUZZ_CHECK(static_cast<std::size_t>(n) == want.size());
    FUZZ_CHECK(e.m_records.size() == want.size());
    for (std::size_t i = 0; i < want.size(); ++i) FUZZ_CHECK(same_record(e.m_records[i], want[i]));
    FUZZ_CHECK(e.m_record_file.m_file_pos == ::ftello(spill));
    EventQueue events;
    e.replay_records(events);
    FUZZ_CHECK(e.m_records.empty());
    FUZZ_CHECK(events.size() <= want.size());
  }
  FUZZ_CHECK(batches == expected.size());
  FUZZ_CHECK(e.m_records.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // a saved game without a recording makes no file
  const Bytes input(data, data + size);
  GE& e = engine();
  const auto limit = static_cast<std::size_t>(GE::record_queue_limit());
  const std::vector<Batch> expected = expected_batches(input, limit);

  // What the saved-game reader does with the recording section.
  FUZZ_CHECK(e.m_record_file.create());
  std::FILE* spill = e.m_record_file.stream();
  FUZZ_CHECK(std::fwrite(input.data(), 1, input.size(), spill) == input.size());
  FUZZ_CHECK(std::fflush(spill) == 0);

  replay_all(e, expected);

  char* copied = nullptr;
  std::size_t copied_size = 0;
  std::FILE* out = open_memstream(&copied, &copied_size);
  FUZZ_CHECK(out != nullptr);
  const bool copy_ok = e.copy_record_file(out);
  std::fclose(out);
  const Bytes section(copied, copied + copied_size);
  std::free(copied);
  FUZZ_CHECK(copy_ok);
  Bytes want = u32_bytes(input.size());
  want.insert(want.end(), input.begin(), input.end());
  FUZZ_CHECK(section == want);

  // A second replay reads the same; the copy changed nothing.
  replay_all(e, expected);

  e.m_records.clear();
  e.m_record_file.remove();
  return 0;
}
