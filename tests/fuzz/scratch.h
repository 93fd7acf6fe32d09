// Files for the readers that take a path: one scratch folder per process, in
// memory where the system has such a folder (the targets write files for every
// input), removed at exit. libFuzzer may end without exit handlers, so folders
// left by processes that are gone are removed when the next one is made.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/fuzz/fuzz_check.h"

namespace fuzz {

// Never destroyed: the exit handler that removes the folder still needs it.
inline const std::string& scratch_folder() {
  static const std::string* folder = [] {
    namespace fs = std::filesystem;
    fs::path base = "/dev/shm";
    std::error_code ignored;
    if (!fs::is_directory(base, ignored)) {
      const char* tmp = std::getenv("TMPDIR");
      base = tmp && *tmp ? tmp : "/tmp";
    }
    const std::string prefix = "quorvale_fuzz_";
    for (const auto& entry : fs::directory_iterator(base, ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ignored);
    }
    const fs::path made = base / (prefix + std::to_string(::getpid()));
    fs::create_directories(made, ignored);
    FUZZ_CHECK(fs::is_directory(made, ignored));
    auto* path = new std::string(made.string());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch_folder(), ignored);
    });
    return path;
  }();
  return *folder;
}

inline std::string scratch_path(const std::string& name) { return scratch_folder() + "/" + name; }

inline bool write_bytes(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::vector<uint8_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

inline std::string read_text(const std::string& path) {
  const std::vector<uint8_t> bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace fuzz
