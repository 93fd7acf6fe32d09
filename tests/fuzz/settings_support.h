// Helpers of the settings-file targets: their readers take a path, so each input
// is written to a file of the scratch folder.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// Two owned strings (either may be null) hold the same text.
inline bool same_text(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::string(a) == b;
}

}  // namespace fuzz
