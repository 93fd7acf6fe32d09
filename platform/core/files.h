// File access for the game code. Paths may use "\" or "/"; a path that does not
// exist as written is retried one component at a time, case-insensitively, since
// data files were made on a case-insensitive file system. A path inside the
// installation folder is the player's copy of it (user_files.h): writes, moves,
// removals and mode changes go there, reads find the player's copy first, and a
// folder lists the installation's entries and the player's together.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// The path as it exists on disk: separators turned into "/", and each component
// that does not exist as written replaced by the first entry of its folder that
// matches it case-insensitively. Components that match nothing are kept as
// written (so a file about to be created gets the path the caller meant).
std::string resolve_path(const std::string& path);

// fopen through resolve_path, on the player's copy of an installation file (for
// writing always; for reading when the copy exists). A failure is noted for the
// message that reports it (take_file_failure).
std::FILE* open_file(const std::string& path, const char* mode);

// True when the path names an existing file or folder.
bool path_exists(const std::string& path);
bool is_directory(const std::string& path);

// Creates the folder and its missing parents; true when it exists afterwards.
bool make_directories(const std::string& path);

bool remove_file(const std::string& path);
// Renames over an existing target (atomic on one file system).
bool rename_file(const std::string& from, const std::string& to);

// Names (not paths) of the entries of a folder, sorted; empty when it cannot be read.
std::vector<std::string> list_directory(const std::string& path);

// Restricts a file's permissions to its owner (for files holding passwords).
bool make_private(const std::string& path);

// The folder that holds the running program.
std::string program_directory();

// Joins with "/" and never doubles a separator.
std::string join_path(const std::string& folder, const std::string& name);

}  // namespace plat
