/*
 * Reads and writes a player's record file and turns player names into file names. A record is
 * filled by its constructor, which works out the path and loads what the file holds; later changes
 * stay in memory until save(). Reading and writing must agree on the order: the stored name first,
 * then the values in the order of the enum. read_player_file_name() uses the same name reader but
 * stops there, so a file can be listed without loading a record.
 */
#include "shell/player_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "packets/stream_primitives.h"
#include "packets/wire.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"
#include "settings/mt_random.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/util.h"

namespace {

// Bytes left in a file opened for reading, from the current position.
long bytes_left(std::FILE* f) {
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f);
  // The position is put back, so the caller goes on reading where it stood.
  if (std::fseek(f, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

// The stored name: a length that counts the NUL, then the bytes. The length is
// checked against what the file still holds before anything is allocated.
bool read_stored_name(std::FILE* f, OwnedString& out) {
  out.clear();
  int32_t n = 0;
  if (!file_read_u32(n, f)) return false;
  // A length of 0 means no name and counts as success, leaving the string null. It also guarantees
  // that bytes[len - 1] below has a valid index.
  if (n == 0) return true;
  // As unsigned, a negative length becomes huge (-1 turns into 4294967295) and is refused by the
  // limits.
  const uint32_t len = static_cast<uint32_t>(n);
  const long left = bytes_left(f);
  if (len > WIRE_MAX_STRING || left < 0 || len > static_cast<unsigned long>(left)) return false;
  std::unique_ptr<char[]> bytes(new char[len]);
  if (!file_read_bytes(bytes.get(), len, f) || bytes[len - 1] != '\0') return false;
  out.adopt(bytes.release());
  return true;
}

}  // namespace

void underscore_spaces(char* text) {
  if (!text) return;
  for (; *text; ++text)
    if (*text == ' ') *text = '_';
}

std::string player_file_stem(const char* name) {
  if (!name || !*name) return {};
  std::string stem = name;
  underscore_spaces(stem.data());
  if (!is_plain_file_name(stem.c_str())) return {};
  return stem;
}

// For example, "Red Fox" with "qpf" gives Red_Fox.qpf, the same file as for the name "Red_Fox".
std::string player_file_path(const char* name, const char* extension) {
  const std::string stem = player_file_stem(name);
  if (stem.empty()) return {};
  const char* folder = get_string_property(PROP_PLAYER_FILE_PATH);
  return plat::join_path(folder ? folder : "", stem + "." + extension);
}

char* read_player_file_name(const char* path) {
  if (!path) return nullptr;
  std::FILE* f = plat::open_file(path, "rb");
  if (!f) return nullptr;
  OwnedString name;
  // The result need not be tested: the string is filled only at the very end of a successful read,
  // so any failure returns null.
  read_stored_name(f, name);
  std::fclose(f);
  return name.release();
}

PlayerRecord::PlayerRecord(const char* name) {
  m_path = player_file_path(name, "qpf");
  init(name);
}

PlayerRecord::PlayerRecord(const char* name, const std::string& file_path) : m_path(file_path) { init(name); }

void PlayerRecord::init(const char* name) {
  m_name = name;
  // A branch of -1 marks "not read yet". If load() finds no file or a short one, the mark survives
  // and a branch is drawn below.
  m_values[SERVICE_BRANCH] = -1;
  load();
  if (m_values[SERVICE_BRANCH] < 0) m_values[SERVICE_BRANCH] = static_cast<int32_t>(mt_random2(2));
}

bool PlayerRecord::load() {
  if (m_path.empty()) return false;
  std::FILE* f = plat::open_file(m_path, "rb");
  if (!f) return false;
  OwnedString stored;
  if (read_stored_name(f, stored)) {
    // A file without a name keeps the name asked for.
    if (!stored.is_null()) m_name = std::move(stored);
    for (int32_t& v : m_values) {
      // Read into a temporary, so a failed read cannot disturb the value already there.
      int32_t read = 0;
      if (!file_read_u32(read, f)) break;
      v = read;
    }
  }
  std::fclose(f);
  return true;
}

bool PlayerRecord::save() {
  m_error.clear();
  if (m_path.empty()) {
    m_error = std::string("The player name \"") + (m_name.get() ? m_name.get() : "") +
              "\" cannot be used as a file name.";
    return false;
  }
  const std::string target = plat::path_for_writing(m_path);
  const std::size_t cut = target.find_last_of('/');
  if (cut != std::string::npos && !plat::make_directories(target.substr(0, cut))) {
    m_error = "The players folder " + target.substr(0, cut) + " could not be made.";
    return false;
  }
  // Cleared first, so the text taken after a failure belongs to this write.
  plat::clear_file_failure();
  plat::WholeFileOptions options;
  options.owner_only = true;  // it may hold a remembered password
  const bool ok = plat::write_file_whole(
      target,
      [&](std::FILE* f) {
        bool written = file_write_string(m_name, f);
        for (int i = 0; written && i < VALUE_COUNT; ++i) written = file_write_u32(m_values[i], f);
        return written;
      },
      options);
  if (!ok) m_error = "The player file could not be written: " + plat::take_file_failure();
  return ok;
}
