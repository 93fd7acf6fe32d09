// The registry: an INI file Harrowmoth/Quorvale/registry.ini under $XDG_CONFIG_HOME
// (default ~/.config), one section per key path. QUORVALE_INSTALL_DIR and
// QUORVALE_NTW_DBG_DIR override the values INSTALL_DIR and NTW_DBG_DIR; without
// any of them INSTALL_DIR is the nearest folder at or above the program's folder
// that holds Data/Properties.ini, or for a program installed in <prefix>/bin,
// <prefix>/share/quorvale.
#pragma once
#include <optional>
#include <string>

namespace plat {

// The product key of the game.
inline constexpr const char* kProductKey = "SOFTWARE\\Harrowmoth\\Quorvale";

std::string registry_file_path();

// The value under key path and value name, or nothing when it is not set.
std::optional<std::string> registry_get(const std::string& key_path, const std::string& name);
bool registry_set(const std::string& key_path, const std::string& name, const std::string& value);
bool registry_delete(const std::string& key_path, const std::string& name);

// The nearest folder at or above start that holds Data/Properties.ini (matched as
// every path is, case-insensitively), or nothing. INSTALL_DIR searches from the
// program's folder.
std::optional<std::string> find_install_dir(const std::string& start);

}  // namespace plat
