#include "ai/debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "ai/ai_library.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"

namespace {

// Two seats of one library play their turns on two threads at once; the open
// file and its path are shared by both.
std::mutex g_log_mutex;
std::FILE* g_log = nullptr;

std::string& log_path() {
  static std::string path;
  return path;
}

std::string state_folder() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/Quorvale";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/state/Quorvale";
}

// The log is created owner-only and never through a symbolic link that another
// program could have planted under the name.
std::FILE* create_log(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "w");
  if (!f) ::close(fd);
  return f;
}

}  // namespace

std::string debug_log_folder(const std::string& setting) {
  if (setting.empty()) return "";
  std::string folder = setting;
  for (char& c : folder)
    if (c == '\\') c = '/';
  if (folder.front() == '/') return plat::user_path(folder);
  return state_folder() + "/" + folder;
}

void debug_log(const std::string& text) {
  const AILibraryState& lib = ai_library();
  const std::lock_guard<std::mutex> lock(g_log_mutex);
  if (!g_log) {
    if (lib.debug_flag < 0 || lib.debug_dir.empty()) return;
    const std::string folder = debug_log_folder(lib.debug_dir);
    if (!plat::is_directory(folder)) {
      if (!plat::make_directories(folder)) return;
      ::chmod(folder.c_str(), 0700);
    }
    char name[64];
    std::snprintf(name, sizeof name, "ai_%u.txt", static_cast<unsigned>(std::time(nullptr)));
    const std::string path = plat::join_path(folder, name);
    g_log = create_log(path);
    if (!g_log) return;  // the next line tries again
    log_path() = path;
    std::fputs("FILE OPEN\n", g_log);
  }
  std::fputs(text.c_str(), g_log);
  std::fputc('\n', g_log);
  std::fflush(g_log);
}

void close_debug_log() {
  const std::lock_guard<std::mutex> lock(g_log_mutex);
  if (!g_log) return;
  std::fputs("File Closed\n", g_log);
  std::fclose(g_log);
  g_log = nullptr;
  log_path().clear();
}

std::string debug_log_path() {
  const std::lock_guard<std::mutex> lock(g_log_mutex);
  return log_path();
}
