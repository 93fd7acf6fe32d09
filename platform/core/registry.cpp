/*
 * Looks a named value up in up to three places, in this order: an environment variable, the INI
 * file, then a search of the disk; the first and last serve certain names of the product key only.
 * Setting and deleting change just the INI file, so a non-empty variable still hides a value that
 * has been set. No state is held here: the file's path is built from the environment at each call.
 */
#include "platform/core/registry.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "platform/core/user_files.h"

namespace plat {

namespace {

bool same_text(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  // Both texts must end together: "ab" against "abc" leaves the loop at i = 2, where b[2] is 'c',
  // and the answer is false.
  return i == a.size() && b[i] == '\0';
}

// Key paths match case-insensitively, with either separator.
bool is_product_key(const std::string& key_path) {
  std::string k = key_path;
  for (char& c : k)
    if (c == '/') c = '\\';
  return same_text(k, kProductKey);
}

// A variable set to an empty text counts as unset, so the caller goes on to its next source.
std::optional<std::string> environment(const char* name) {
  const char* v = std::getenv(name);
  if (v && *v) return std::string(v);
  return std::nullopt;
}

// Sentinel default that no stored value can equal, to tell an absent value from "".
constexpr const char* kAbsent = "\x01\x02" "absent" "\x02\x01";

}  // namespace

std::optional<std::string> find_install_dir(const std::string& start) {
  std::string folder = start;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  while (!folder.empty()) {
    // The installation's own file, never a player's copy of it.
    struct stat st;
    if (::stat(resolve_path(join_path(folder, "Data/Properties.ini")).c_str(), &st) == 0) return folder;
    if (folder == "/") break;
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) break;
    // From "/opt" the slash is at 0 and the plain cut would give "", ending the loop before the
    // root itself was tried.
    folder = slash == 0 ? "/" : folder.substr(0, slash);
  }
  return std::nullopt;
}

std::string registry_file_path() {
  std::string base;
  if (auto xdg = environment("XDG_CONFIG_HOME")) {
    base = *xdg;
  } else if (auto home = environment("HOME")) {
    base = join_path(*home, ".config");
  } else {
    base = ".config";
  }
  return join_path(base, "Harrowmoth/Quorvale/registry.ini");
}

std::optional<std::string> registry_get(const std::string& key_path, const std::string& name) {
  const bool product = is_product_key(key_path);
  if (product && same_text(name, "INSTALL_DIR")) {
    if (auto v = environment("QUORVALE_INSTALL_DIR")) return v;
  }
  if (product && same_text(name, "NTW_DBG_DIR")) {
    if (auto v = environment("QUORVALE_NTW_DBG_DIR")) return v;
  }
  const std::string value = get_profile_string(key_path.c_str(), name.c_str(), kAbsent, registry_file_path());
  // A key stored with an empty value differs from kAbsent, so it is returned as "" and the folder
  // search below does not run.
  if (value != kAbsent) return value;
  if (product && same_text(name, "INSTALL_DIR")) {
    if (auto found = find_install_dir(program_directory())) return found;
    const std::string installed = installed_folder("share/quorvale");
    // This folder has to pass the Data/Properties.ini test too, itself or through a folder above
    // it.
    if (!installed.empty()) return find_install_dir(installed);
    return std::nullopt;
  }
  return std::nullopt;
}

bool registry_set(const std::string& key_path, const std::string& name, const std::string& value) {
  const std::string file = registry_file_path();
  const size_t slash = file.rfind('/');
  if (slash != std::string::npos && !make_directories(file.substr(0, slash))) return false;
  return write_profile_string(key_path.c_str(), name.c_str(), value.c_str(), file);
}

bool registry_delete(const std::string& key_path, const std::string& name) {
  return write_profile_string(key_path.c_str(), name.c_str(), nullptr, registry_file_path());
}

}  // namespace plat
