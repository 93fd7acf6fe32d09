// UnitDB.ini: the text file of one unit database.
#pragma once
#include "settings/unit_db.h"
#include "settings/util.h"  // is_plain_file_name, which callers of the readers use

// The current unit database format version (built-in integer property 329).
constexpr int UNIT_DB_FORMAT_VERSION = 391;

enum class UnitDbLoad {
  complete,    // every line up to the last type was there
  not_opened,  // the file could not be opened; the database is unchanged
  incomplete,  // the file ended early: what was read before the cut is kept
  bad_name,    // an icon, image or sound file name is not a plain name, or a type id is
               // not valid (is_valid_type_id); reading stopped there
};

// Adds what the file holds to db, whose types and icon sets the caller cleared;
// db_name and icon_name are replaced. The caller sets `directory` afterwards.
UnitDbLoad load_unit_db(const char* path, UnitDB& db);

// Creates or overwrites the file; false when it could not be created or written.
bool write_unit_db(const char* path, const UnitDB& db);
