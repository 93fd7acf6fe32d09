// Player record files (.qpf), which players copy between computers. The name
// read alone must be the record's name; a record that loads must save, load
// back to the same name and values, and save to the same bytes again.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/player_record.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    const std::string folder = fuzz::scratch_path("players");
    mkdir(folder.c_str(), 0700);
    set_string_property(PROP_PLAYER_FILE_PATH, folder.c_str());
    return folder + "/Fuzz.qpf";
  }();
  FUZZ_CHECK(fuzz::write_bytes(path, data, size));

  std::unique_ptr<char[]> stored(read_player_file_name(path.c_str()));
  PlayerRecord record("Fuzz");
  FUZZ_CHECK(record.name() != nullptr);
  if (stored) {
    FUZZ_CHECK(std::strlen(stored.get()) + 5 <= size);
    FUZZ_CHECK(std::strcmp(stored.get(), record.name()) == 0);
  } else {
    FUZZ_CHECK(std::strcmp(record.name(), "Fuzz") == 0);
  }
  const int32_t branch = record[PlayerRecord::SERVICE_BRANCH];
  if (size < 4 + 48) FUZZ_CHECK(branch == 0 || branch == 1);

  FUZZ_CHECK(record.save());
  const std::vector<uint8_t> saved = fuzz::read_bytes(path);
  FUZZ_CHECK(saved.size() == 4 + std::strlen(record.name()) + 1 + 4 * PlayerRecord::VALUE_COUNT);
  PlayerRecord again("Fuzz");
  FUZZ_CHECK(std::strcmp(again.name(), record.name()) == 0);
  for (int i = 0; i < PlayerRecord::VALUE_COUNT; ++i) {
    const auto v = static_cast<PlayerRecord::Value>(i);
    FUZZ_CHECK(again[v] == record[v]);
  }
  FUZZ_CHECK(again.save());
  FUZZ_CHECK(fuzz::read_bytes(path) == saved);
  return 0;
}
