// What the configuration and hot-key targets and their seeds share: a private
// working folder per process, the settings the readers look up, and a small AI
// registry for the seats to match.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/ai_registry.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/util.h"

namespace config_fuzz {

// Made once per process, in memory where the system has such a folder (the
// profile writer replaces the file once per key), and kept for the life of the
// process: the exit handler that removes it runs after static objects are gone.
inline const std::string& work_dir() {
  static const std::string* dir = [] {
    namespace fs = std::filesystem;
    fs::path base = "/dev/shm";
    if (!fs::is_directory(base)) {
      const char* tmp = std::getenv("TMPDIR");
      base = tmp && *tmp ? tmp : "/tmp";
    }
    // The fuzzer ends without running exit handlers: folders of runs whose
    // process is gone are removed here.
    const std::string prefix = "quorvale_cfg_fuzz_";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(base, ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ignored);
    }
    const fs::path made = base / (prefix + std::to_string(::getpid()));
    fs::create_directories(made / "DB" / "Unit");
    fs::create_directories(made / "DB" / "Terr");
    fs::create_directories(made / "maps");
    fs::create_directories(made / "scenarios");
    // The databases the files name are looked for here and not found: their own
    // readers have targets of their own.
    set_string_property(PROP_UNIT_DATABASE_FILE_PATH, (made / "DB" / "Unit").c_str());
    set_string_property(PROP_TERR_DATABASE_FILE_PATH, (made / "DB" / "Terr").c_str());
    set_string_property(PROP_QMP_FILE_PATH, (made / "maps").c_str());
    set_string_property(PROP_QSN_FILE_PATH, (made / "scenarios").c_str());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(work_dir(), ignored);
    });
    return new std::string(made.string());
  }();
  return *dir;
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

inline bool write_bytes(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

inline std::string read_bytes(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

}  // namespace config_fuzz
