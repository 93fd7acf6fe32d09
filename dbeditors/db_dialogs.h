// The small modal dialogs both database editors share: the database folder
// (210) and the lock code check and setting (260); and the editors' message boxes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A message box of the current screen over the main window.
int editor_message(const std::string& text, const std::string& caption, unsigned type);
// Writes a database file through `write` and says so: "Database Saved" with
// the folder, or, when the file could not be written, that it was not saved
// with the file and the system's reason. Answers whether it was saved.
bool save_database_file(const std::string& directory, const std::function<bool()>& write);
// The second half of that: writes and shows only a failure.
bool write_database_file(const std::function<bool()>& write);

// Dialog 210: asks for a new folder name under base_folder, creates the folder
// and gives its path and name. False when cancelled.
bool create_database_directory(const std::string& base_folder, std::string& directory, std::string& name);
// "Database Protected": true when the user typed the code.
bool check_lock_code(uint32_t code);
// "Set Database Protection Lock Code": the code the user set, or 0 when cancelled.
uint32_t set_lock_code();

// The "Set DB Lock Code..." command of both editors on a database with that
// folder (null: never saved) and lock code; stores a code set through `store`.
void lock_code_command(const char* directory, int32_t lock_code, const std::function<void(uint32_t)>& store);

// Picks a picture (.bmp), copied into the database folder unless it lies there
// (asking before it replaces a file); the plain file name goes into `name`.
// False when nothing was picked.
bool choose_image_file(const char* directory, std::string& name);
// The same for any kind of file the database keeps beside it.
bool import_database_file(const char* directory, const char* filter, const char* extension, const char* title,
                          std::string& name);

// The open dialog for a database file in `folder` (filter "Quorvale ... Database
// File(TerrDB.ini)" or "(UnitDB.ini)"): the chosen path, or "" when cancelled or
// when no file is there ("Database unavailable", the path).
std::string choose_database_file(const std::string& folder, const char* filter, const char* title);
// The one message listing the pictures a database lacks; nothing when none is missing.
void report_missing_pictures(const std::vector<std::string>& missing);
// A loaded database's folder: the database folder and its folder name; "" after
// a message when the folder name is not a plain name.
std::string database_folder(const std::string& base_folder, const char* icon_name);
