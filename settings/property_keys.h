// The built-in key tables: where each setting stands in an INI file. The first
// table is the settings file's, the second the player preference files', the
// third the map editor's data files'. An id means the same setting in all three.
#pragma once
#include "settings/property_ids.h"

struct PropertyDef {
  PropertyId id;
  const char* section;
  const char* key;
  const char* default_text;  // the INI form of the default; null: none
};

// Each table is closed by a row with id PROPERTY_TABLE_END and null texts.
extern const PropertyDef PROPERTY_KEY_TABLE[];
extern const PropertyDef PREFERENCE_KEY_TABLE[];
extern const PropertyDef MAP_EDITOR_KEY_TABLE[];
