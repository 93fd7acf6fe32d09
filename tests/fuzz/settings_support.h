// Helpers of the settings-file targets: their readers take a path, so each input
// is written to one scratch file of this process, made once.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// A folder of this process under $TMPDIR (or /tmp), made at the first call.
inline const std::string& scratch_folder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qrvl_fuzz_" + std::to_string(getpid()) + "_XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    return pattern;
  }();
  return folder;
}

inline std::string scratch_path(const char* name) { return scratch_folder() + "/" + name; }

inline void write_bytes(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
  FUZZ_CHECK(std::fclose(f) == 0);
}

inline Bytes read_bytes(const std::string& path) {
  Bytes out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  FUZZ_CHECK(f != nullptr);
  uint8_t buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

// Two owned strings (either may be null) hold the same text.
inline bool same_text(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::string(a) == b;
}

}  // namespace fuzz
