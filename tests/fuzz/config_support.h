// What the configuration and hot-key targets and their seeds share: the
// scratch folder, the settings the readers look up, and a small AI
// registry for the seats to match.
#pragma once
#include <filesystem>
#include <string>
#include <system_error>

#include "settings/ai_registry.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/util.h"
#include "tests/fuzz/scratch.h"

namespace config_fuzz {

// The scratch folder, with the folders the readers look in, made once: the
// databases the files name are looked for there and not found (their own
// readers have targets of their own).
inline const std::string& work_dir() {
  static const bool made = [] {
    namespace fs = std::filesystem;
    const fs::path base = fuzz::scratch_folder();
    std::error_code ignored;
    for (const char* sub : {"DB/Unit", "DB/Terr", "maps", "scenarios"}) fs::create_directories(base / sub, ignored);
    set_string_property(PROP_UNIT_DATABASE_FILE_PATH, (base / "DB" / "Unit").c_str());
    set_string_property(PROP_TERR_DATABASE_FILE_PATH, (base / "DB" / "Terr").c_str());
    set_string_property(PROP_QMP_FILE_PATH, (base / "maps").c_str());
    set_string_property(PROP_QSN_FILE_PATH, (base / "scenarios").c_str());
    return true;
  }();
  (void)made;
  return fuzz::scratch_folder();
}

inline std::string work_file(const char* name) { return work_dir() + "/" + name; }

// The shipped registry's two plug-ins and one more.
inline void fill_registry(AIRegistry& registry) {
  for (const char* dll : {"Brannock.dll", "Oskelund.dll", "Tessaly.dll"}) {
    auto* entry = new AIRegistryEntry;
    entry->dll_name = dup_string(dll);
    entry->ai_name = dup_string(dll);
    registry.entries.push_back(entry);
  }
}

}  // namespace config_fuzz
