// TerrDB.ini: the text file of one terrain database.
#pragma once
#include "settings/terrain_db.h"
#include "settings/util.h"  // is_plain_file_name, which callers of the readers use

// The current terrain database format version (built-in integer property 330).
constexpr int TERR_DB_FORMAT_VERSION = 390;

enum class TerrDbLoad {
  complete,    // the header and every category were there
  not_opened,  // the file could not be opened; the database is unchanged
  incomplete,  // the file ended early: the categories read before the cut stay
  bad_name,    // an icon or image file name is not a plain name; reading stopped there
};

// Adds what the file holds to db, which the caller cleared beforehand; the caller
// sets `directory` afterwards.
TerrDbLoad load_terr_db(const char* path, TerrDB& db);

// Creates or overwrites the file; false when it could not be created or written.
// Null strings are written as empty lines.
bool write_terr_db(const char* path, const TerrDB& db);
