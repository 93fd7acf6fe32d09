// The AI registry of the installation: the two builds of the computer player,
// with the names and descriptions their plug-ins report.
#include "settings/util.h"
#include "tools/datagen/datagen.h"

namespace datagen {
namespace {

void add_entry(AIRegistry& registry, const char* dll, const char* name, const char* desc, bool needs_file) {
  auto* entry = new AIRegistryEntry;
  entry->dll_name = dup_string(dll);
  entry->ai_name = dup_string(name);
  entry->ai_desc = dup_string(desc);
  entry->needs_file = needs_file;
  entry->major = 1;
  entry->minor = 0;
  registry.entries.push_back(entry);
}

}  // namespace

void build_default_ai(AIRegistry& registry) {
  registry.clear();
  add_entry(registry, "Brannock.dll", "Brannock", "This is the standard AI player, using the Default.qai script (no files required)", false);
  add_entry(registry, "Oskelund.dll", "Oskelund", "This is the standard AI player, but it requires an external script", true);
}

}  // namespace datagen
