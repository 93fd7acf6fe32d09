// The database editors' work on folders and records that needs no window:
// database folders, copies of picture and sound files, the terrain id alphabet,
// icon-set numbers, merging and lock codes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

class TerrDB;
class UnitDB;

// Copies a file; without overwrite an existing target is left alone and the
// copy fails. The copy goes through a unique temporary file beside the target.
bool copy_file_to(const std::string& from, const std::string& to, bool overwrite);
// Copies folder/name into the other folder under the same name, never over an
// existing file. Names that are not plain file names are not copied.
bool copy_into_folder(const char* from_folder, const char* to_folder, const char* name);

// The database folder name typed into dialog 210: blanks become "_".
std::string folder_name_from_input(const std::string& typed);

// New terrain categories take their ids from this alphabet, in order.
inline constexpr const char* kTerrainIdAlphabet =
    "qwertyuiopasdfghjklzxcvbbnmQWERTYUIOPASDFGHJKLZXCVBNM1234567890#@$?<>|&_-+=*";
// The first character of the alphabet no category has as its id; 200 when all are used.
uint16_t first_free_terrain_id(const TerrDB& db);
// Each category's first terrain number follows the counts of those before it.
void renumber_icon_bases(TerrDB& db);
// 1 for Other, 30 for Edge, 32 for every other graphics type.
int32_t default_icon_count(int32_t category_type);

// Appends deep copies of the categories whose ids `into` lacks, copying their
// pictures from from's folder into into's (never over a file); the count added.
int merge_terrain_db(TerrDB& into, const TerrDB& from);

// The lowest icon-set number from 0 up that the database does not use.
int32_t free_set_number(const UnitDB& db);
// Second letters a merged type tries, in order, when its id is taken.
inline constexpr const char* kMergeIdSequence =
    "#@$?<>|&_-+=1234567890qwertyuiopasdfghjklzxcvbbnmQWERTYUIOPASDFGHJKLZXCVBNM*";
// Merges another unit database: its icon sets under new free numbers, then its
// types (renamed when their id is taken, pointed at the renumbered sets), with
// their pictures and sound files copied into into's folder, never over a file.
// The number of types added.
int merge_unit_db(UnitDB& into, const UnitDB& from);
// After Save As: the pictures of every icon set and the sound files of every
// type copied from the old folder into the database's new one.
void copy_unit_db_files(const UnitDB& db, const char* old_folder);

// A lock code typed into dialog 260: its leading decimal digits; none when there
// are no digits or they exceed 32 bits.
std::optional<uint32_t> read_lock_code(const std::string& typed);

// Removes a database folder: its pictures, then the database file, then the folder.
// False when the folder could not be removed.
bool remove_database_folder(const std::string& folder, const char* database_file);
