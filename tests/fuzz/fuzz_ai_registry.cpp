// AI.ini, the registry of the installed AI plug-ins. The entries the reader
// keeps must be written, read back in full and equal, and written again to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/ai_registry.h"
#include "settings/util.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/settings_support.h"

namespace {

// Compares the names and description by their text, since the two readings hold separate strings.
bool same_entry(const AIRegistryEntry& a, const AIRegistryEntry& b) {
  return fuzz::same_text(a.dll_name, b.dll_name) && fuzz::same_text(a.ai_name, b.ai_name) &&
         fuzz::same_text(a.ai_desc, b.ai_desc) && a.needs_file == b.needs_file && a.major == b.major &&
         a.minor == b.minor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The paths are made once, and every input overwrites the same two files.
  static const std::string input = fuzz::scratch_path("AI.ini");
  static const std::string output = fuzz::scratch_path("AI_out.ini");
  FUZZ_CHECK(fuzz::write_bytes(input, data, size));

  AIRegistry first;
  const ErrorCode status = read_ai_registry(input.c_str(), first);
  // A file error is an accepted outcome; the checks go on with whatever entries were kept.
  FUZZ_CHECK(status == 0 || status == AI_REGISTRY_FILE_IO_ERROR);
  for (const AIRegistryEntry* e : first.entries) FUZZ_CHECK(e->dll_name && is_plain_file_name(e->dll_name));

  FUZZ_CHECK(write_ai_registry(output.c_str(), first) == 0);
  // Taken now because the second writing goes to the same file.
  const fuzz::Bytes written = fuzz::read_bytes(output);
  AIRegistry second;
  FUZZ_CHECK(read_ai_registry(output.c_str(), second) == 0);
  // Must come before the loop, which indexes the second list by the first one's length.
  FUZZ_CHECK(second.entries.size() == first.entries.size());
  for (std::size_t i = 0; i < first.entries.size(); ++i) FUZZ_CHECK(same_entry(*first.entries[i], *second.entries[i]));
  FUZZ_CHECK(write_ai_registry(output.c_str(), second) == 0);
  // Compares the two writings with each other, not with the input, which may hold things the
  // reader doesn't keep.
  FUZZ_CHECK(fuzz::read_bytes(output) == written);
  return 0;
}
