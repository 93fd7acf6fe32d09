// The game program. Until the main window exists it loads its installation's
// settings, texts, AI registry and databases, reports what it found and exits
// non-zero when something a game needs is missing or broken.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "settings/ai_registry.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "settings/texts.h"
#include "settings/unit_db.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"

namespace {

std::string folder_of(int prop) {
  const char* s = get_string_property(prop);
  return s ? s : "";
}

// Loads every database below a database folder; returns the number that failed.
template <class Db, class Load>
int report_databases(const char* what, int folder_prop, const char* file_name, Load load, int& loaded) {
  int failures = 0;
  std::string folder = folder_of(folder_prop);
  for (const std::string& name : plat::list_directory(folder)) {
    std::string path = plat::join_path(plat::join_path(plat::resolve_path(folder), name), file_name);
    if (!plat::path_exists(path)) continue;
    Db db;
    bool ok = load(path.c_str(), db);
    std::printf("  %s database %-12s %s\n", what, name.c_str(), ok ? "loaded" : "incomplete or unreadable");
    if (ok)
      ++loaded;
    else
      ++failures;
  }
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (compare_strings(argv[i], "ASSERT") == 0) set_assert_switch_on(true);

  load_texts();
  int result = load_properties();
  if (result != PROPERTIES_LOADED) {
    plat::message_box(nullptr, "Properties Error", "", plat::MB_OK);
    return 1;
  }
  std::printf("Quorvale: installation folder %s\n", get_string_property(PROP_1));

  int failures = 0;
  std::string ai_file = plat::join_path(folder_of(PROP_AI_DATABASE_FILE_PATH), "AI.ini");
  AIRegistry registry;
  ErrorCode ai_result = read_ai_registry(ai_file.c_str(), registry);
  std::printf("  AI registry: %zu plug-ins%s\n", registry.entries.size(), ai_result ? " (damaged)" : "");
  if (ai_result) ++failures;

  int unit_dbs = 0, terr_dbs = 0;
  failures += report_databases<UnitDB>("unit", PROP_UNIT_DATABASE_FILE_PATH, "UnitDB.ini",
                                       [](const char* p, UnitDB& db) { return load_unit_db(p, db) == UnitDbLoad::complete; },
                                       unit_dbs);
  failures += report_databases<TerrDB>("terrain", PROP_TERR_DATABASE_FILE_PATH, "TerrDB.ini",
                                       [](const char* p, TerrDB& db) { return load_terr_db(p, db) == TerrDbLoad::complete; },
                                       terr_dbs);
  if (unit_dbs == 0 || terr_dbs == 0) {
    std::printf("  no usable %s database\n", unit_dbs == 0 ? "unit" : "terrain");
    ++failures;
  }
  std::printf("The game window is not built yet.\n");
  free_properties();
  free_texts();
  return failures ? 1 : 0;
}
