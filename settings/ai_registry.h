// The AI registry: the installed AI player plug-ins, kept in AI.ini in the AI
// database folder.
#pragma once
#include <cstdint>
#include <vector>

#include "settings/texts.h"

class AIRegistryEntry {
 public:
  AIRegistryEntry() = default;
  AIRegistryEntry(const AIRegistryEntry&) = delete;
  AIRegistryEntry& operator=(const AIRegistryEntry&) = delete;
  virtual ~AIRegistryEntry();

  char* dll_name = nullptr;  // library file name as data names it ("Brannock.dll")
  char* ai_name = nullptr;
  char* ai_desc = nullptr;
  bool needs_file = false;  // the host must name a script file
  int32_t major = 0;
  int32_t minor = 0;
};

class AIRegistry {
 public:
  AIRegistry() = default;
  AIRegistry(const AIRegistry&) = delete;
  AIRegistry& operator=(const AIRegistry&) = delete;
  virtual ~AIRegistry();

  // Destroys every entry, front first.
  void clear();

  std::vector<AIRegistryEntry*> entries;  // owned, file order
};

// Result codes of the registry file functions.
constexpr ErrorCode AI_REGISTRY_FILE_NOT_FOUND = 1;  // "File Not Found"
constexpr ErrorCode AI_REGISTRY_FILE_IO_ERROR = 78;  // "File IO Error"

// Clears the registry, then reads the file: 0 when every entry was read, 1 when
// it cannot be opened, 78 when it ends early, a bracketed field is missing or a
// library name is not a plain name (the entries before stay).
ErrorCode read_ai_registry(const char* path, AIRegistry& registry);
// 0 when written, 1 when the file cannot be created or written.
ErrorCode write_ai_registry(const char* path, const AIRegistry& registry);
