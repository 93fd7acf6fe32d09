// Dynamic libraries. Data files keep the original names ("Brannock.dll"): a
// trailing ".dll" in any case maps to ".so", and libraries load only from the
// program's plug-in folder by base name, never from a path taken from data:
// the player's plug-in folder first (user_plugin_folder), then the
// installation's.
#pragma once
#include <string>

namespace plat {

using LibraryHandle = void*;

// The file the loader would open for a name from data (the player's plug-in
// of that name when there is one), or "" when the name is
// not a plain name (it holds "\", "/", ":", ".." or control characters).
std::string library_path_for(const std::string& name);

// Loads a plug-in by name; null on failure (library_error tells why).
LibraryHandle load_library(const std::string& name);
void* library_symbol(LibraryHandle lib, const char* symbol);
void free_library(LibraryHandle lib);
std::string library_error();

// The plug-in folder (default: the program's folder); tests point it elsewhere.
void set_plugin_directory(const std::string& folder);
std::string plugin_directory();

}  // namespace plat
