// Recording a game for playback: each dispatched batch becomes archive
// records; past the queue limit they are spilled to a per-user work file, which
// saved games copy and the game viewer reads back in batches after the game.
#include <fcntl.h>
#include <pwd.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/ge.h"
#include "packets/stream_primitives.h"
#include "settings/property_store.h"
#include "settings/util.h"

namespace {

constexpr int32_t kDefaultRecordLimit = 500;
constexpr int32_t kRecordFileVersion = 100;

void log_recording(const char* what, const std::string& path, int error) {
  std::fprintf(stderr, "quorvale: game recording: %s %s: %s\n", what, path.c_str(),
               error ? std::strerror(error) : "failed");
}

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// Each missing folder of the absolute path is made accessible to its owner
// only. The last one must be a real folder (not a link) of this user, so that
// no other account can see or swap the files in it.
bool make_private_folders(const std::string& path, int& error) {
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) {
      const std::string prefix = path.substr(0, slash);
      if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
        error = errno;
        return false;
      }
    }
    start = slash + 1;
  }
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) {
    error = errno;
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    error = EPERM;
    return false;
  }
  return true;
}

// The stream's length; it is left at its end. -1 on an error.
int64_t stream_length(std::FILE* f) {
  if (std::fflush(f) != 0 || ::fseeko(f, 0, SEEK_END) != 0) return -1;
  return ::ftello(f);
}

}  // namespace

std::string RecordSpillFile::state_folder() {
  // A relative XDG_STATE_HOME is not used, as the base directory rules say.
  const char* xdg = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const std::string home = home_folder();
    if (home.empty()) return {};
    base = home + "/.local/state";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/Quorvale";
}

bool RecordSpillFile::create() {
  remove();
  const std::string folder = state_folder();
  int error = 0;
  if (folder.empty()) {
    if (!m_failure_logged) log_recording("no home folder for", "the spill file", ENOENT);
    m_failure_logged = true;
    return false;
  }
  if (!make_private_folders(folder, error)) {
    if (!m_failure_logged) log_recording("cannot use the folder", folder, error);
    m_failure_logged = true;
    return false;
  }
  std::string name = folder + "/record-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    if (!m_failure_logged) log_recording("cannot create a spill file in", folder, errno);
    m_failure_logged = true;
    return false;
  }
  // Appending and reading: spills always add at the end, a replay or a saved
  // game's copy reads from wherever it likes.
  std::FILE* f = ::fdopen(fd, "a+b");
  if (!f) {
    error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    if (!m_failure_logged) log_recording("cannot open", name, error);
    m_failure_logged = true;
    return false;
  }
  m_stream = f;
  m_path = name;
  m_file_pos = 0;
  return true;
}

void RecordSpillFile::remove() {
  if (m_stream) std::fclose(m_stream);
  m_stream = nullptr;
  if (!m_path.empty()) ::unlink(m_path.c_str());
  m_path.clear();
  m_file_pos = 0;
}

int32_t GE::record_queue_limit() {
  // The store holds 500 from start-up; a store never loaded (a tool, a test)
  // must not make every batch spill.
  static const int32_t limit = [] {
    const int32_t v = get_int_property(PROP_299);
    return v > 0 ? v : kDefaultRecordLimit;
  }();
  return limit;
}

void GE::record_events(const EventQueue& batch) {
  if (!m_gsi->m_record_game) return;
  for (const auto& event : batch.m_events) {
    if (!event) continue;
    // The full view is recorded once, at the start; later ones repeat it.
    if (event->m_event_type == EVENT_SNAPSHOT && m_turn != 0) continue;
    ArchiveRecord record = event_to_record(*event);
    if (record.is_none()) continue;
    m_records.push_back(std::move(record));
  }
  if (m_records.size() > static_cast<std::size_t>(record_queue_limit())) spill_records();
}

bool GE::spill_records() {
  if (!m_record_file.is_open()) {
    if (!m_record_file.create()) return false;
    std::FILE* f = m_record_file.stream();
    if (!write_archive_record(f, record_file_header()) || std::fflush(f) != 0) {
      const int error = errno;
      if (!m_record_file.m_failure_logged) log_recording("cannot write", m_record_file.path(), error);
      m_record_file.m_failure_logged = true;
      // A file without its header could never be read back: start afresh next time.
      m_record_file.remove();
      return false;
    }
  }
  std::FILE* f = m_record_file.stream();
  const int64_t good_length = stream_length(f);
  bool ok = good_length >= 0;
  for (auto it = m_records.begin(); ok && it != m_records.end(); ++it) ok = write_archive_record(f, *it);
  if (ok) ok = std::fflush(f) == 0;
  if (!ok) {
    // All or nothing: a record cut off halfway would spoil every one after it,
    // so the file goes back to its last complete record and the records stay
    // queued for the next try.
    const int error = errno;
    __fpurge(f);
    std::clearerr(f);
    if (good_length < 0 || ::ftruncate(::fileno(f), static_cast<off_t>(good_length)) != 0) {
      // The file can no longer be trusted; the records in memory stay.
      if (!m_record_file.m_failure_logged) log_recording("cannot repair", m_record_file.path(), errno);
      m_record_file.m_failure_logged = true;
      m_record_file.remove();
      return false;
    }
    if (!m_record_file.m_failure_logged) log_recording("cannot write", m_record_file.path(), error);
    m_record_file.m_failure_logged = true;
    return false;
  }
  m_records.clear();
  m_record_file.m_failure_logged = false;
  return true;
}

bool GE::append_record_file(std::vector<uint8_t>& out) {
  // Records the spill could not take are logged there; the section still holds
  // every record the file has. With nothing recorded yet no file is made: the
  // section is the header such a file would begin with.
  if (!m_records.empty() || m_record_file.is_open()) spill_records();
  // Records still queued (the spill file could not be made or written) go into
  // the section after the file's own, so a save never loses the recording.
  char* tail = nullptr;
  std::size_t tail_size = 0;
  if (!m_records.empty() || !m_record_file.is_open()) {
    std::FILE* mem = ::open_memstream(&tail, &tail_size);
    bool written = mem != nullptr;
    if (written && !m_record_file.is_open()) written = write_archive_record(mem, record_file_header());
    for (auto it = m_records.begin(); written && it != m_records.end(); ++it) written = write_archive_record(mem, *it);
    if (mem && std::fclose(mem) != 0) written = false;
    if (!written) {
      std::free(tail);
      log_recording("cannot keep", m_record_file.path(), errno);
      return false;
    }
  }
  const auto free_tail = [&] { std::free(tail); };
  int64_t length = 0;
  std::FILE* f = m_record_file.is_open() ? m_record_file.stream() : nullptr;
  if (f) {
    length = stream_length(f);
    if (length < 0) {
      log_recording("cannot measure", m_record_file.path(), errno);
      free_tail();
      return false;
    }
  }
  const int64_t total = length + static_cast<int64_t>(tail_size);
  if (total > INT64_C(0xFFFFFFFF)) {
    log_recording("too long", m_record_file.path(), 0);
    free_tail();
    return false;
  }
  // The file is read straight into the section behind its length.
  const std::size_t at = out.size();
  const auto n = static_cast<uint32_t>(total);
  const uint8_t count[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                            static_cast<uint8_t>(n)};
  out.insert(out.end(), count, count + 4);
  bool ok = true;
  if (f && length > 0) {
    const auto file_bytes = static_cast<std::size_t>(length);
    out.resize(at + 4 + file_bytes);
    ok = ::fseeko(f, 0, SEEK_SET) == 0 && std::fread(out.data() + at + 4, 1, file_bytes, f) == file_bytes;
  }
  if (ok && tail_size) out.insert(out.end(), tail, tail + tail_size);
  free_tail();
  if (!ok) {
    out.resize(at);
    log_recording("cannot copy", m_record_file.path(), errno);
  }
  if (f) {
    std::clearerr(f);
    // Later spills append; the stream is left at the end as well.
    ::fseeko(f, 0, SEEK_END);
  }
  return ok;
}

bool GE::copy_record_file(std::FILE* out) {
  std::vector<uint8_t> section;
  if (!append_record_file(section)) return false;
  if (std::fwrite(section.data(), 1, section.size(), out) == section.size()) return true;
  log_recording("cannot copy", m_record_file.path(), errno);
  return false;
}

void GE::rewind_records() {
  spill_records();
  if (m_record_file.is_open()) {
    std::FILE* f = m_record_file.stream();
    std::fflush(f);
    ::fseeko(f, 0, SEEK_SET);
    m_record_file.m_file_pos = 0;
  }
  m_records.clear();
}

int32_t GE::read_record_batch() {
  if (!m_record_file.is_open()) return 0;
  std::FILE* f = m_record_file.stream();
  int64_t& m_file_pos = m_record_file.m_file_pos;
  const int64_t length = stream_length(f);
  if (length < 0 || ::fseeko(f, m_file_pos, SEEK_SET) != 0) return 0;
  const auto limit = static_cast<std::size_t>(record_queue_limit());
  // A batch that fails queues nothing: the caller replays none of it, and
  // records left queued would be spilled into the file a second time.
  const std::size_t queued_before = m_records.size();
  const auto fail = [&] {
    m_records.resize(queued_before);
    return 0;
  };
  int32_t count = 0;
  while (m_file_pos < length && m_records.size() < limit) {
    uint8_t code = 0;
    int32_t size = 0;
    if (!file_read_u8(code, f)) return fail();
    m_file_pos += 1;
    if (!file_read_u32(size, f)) return fail();
    m_file_pos += 4;
    // The size is bounded by what the file still holds before anything is
    // allocated for it.
    const auto n = static_cast<uint32_t>(size);
    if (n > REC_MAX_BODY_SIZE || static_cast<int64_t>(n) > length - m_file_pos) return fail();
    std::vector<uint8_t> body(n);
    if (!file_read_bytes(body.data(), n, f)) return fail();
    m_file_pos += n;
    if (code == REC_FILE_HEADER) {
      const int32_t version =
          n >= 4 ? static_cast<int32_t>((uint32_t{body[0]} << 24) | (uint32_t{body[1]} << 16) |
                                        (uint32_t{body[2]} << 8) | uint32_t{body[3]})
                 : -1;
      if (version != kRecordFileVersion) {
        m_file_pos = 0;
        return fail();
      }
      continue;
    }
    ArchiveRecord record;
    record.code = code;
    record.rsize = size;
    record.data = std::move(body);
    m_records.push_back(std::move(record));
    ++count;
  }
  const int64_t lck = ::ftello(f);
  QASSERT(m_file_pos == lck);
  return count;
}

void GE::replay_records(EventQueue& events) {
  if (!m_gsi->m_record_game) return;
  while (!m_records.empty()) {
    std::unique_ptr<GameEvent> event = record_to_event(m_records.front());
    m_records.pop_front();
    if (event) events.push(std::move(event));
  }
}

void GE::delete_record_file() { m_record_file.remove(); }
