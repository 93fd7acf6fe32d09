/*
 * Maps paths inside the installation folder to the player's folders, and builds reading, writing,
 * listing and display on that one mapping. user_path decides where a path belongs;
 * path_for_writing adds the folders above it, path_for_reading falls back to the original, and the
 * listing and shown paths combine both places. The mapping rests on installation_folder, whose
 * answer the threads share in a cache under a mutex. Finding that folder runs through the file
 * functions again, so a flag per thread turns the mapping off meanwhile.
 */
#include "platform/core/user_files.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/core/files.h"
#include "platform/core/library.h"
#include "platform/core/registry.h"

namespace plat {

namespace {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

// The fallback is taken below HOME; with HOME unset or empty too it stays relative, and so depends
// on the working directory.
std::string xdg_folder(const char* variable, const char* fallback) {
  std::string base = environment(variable);
  if (base.empty()) {
    const std::string home = environment("HOME");
    base = home.empty() ? std::string(fallback) : join_path(home, fallback);
  }
  return base;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Looking the installation folder up reads the registry through the file
// functions, which ask for it again: while it is looked up, nothing is mapped.
thread_local bool t_looking_up = false;

// folder holds good while key and registry_time both match. key joins the value of
// QUORVALE_INSTALL_DIR, a line break and the registry's path, so a computed key is not empty and
// the first call does a lookup. registry_time is -1 while there is no registry file.
struct InstallCache {
  std::mutex lock;
  std::string key;
  long long registry_time = -1;
  std::string folder;
};

InstallCache& install_cache() {
  static InstallCache c;
  return c;
}

long long modification_time(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// The path relative to the installation folder, or nothing when it lies outside.
bool relative_to_installation(const std::string& resolved, std::string& relative) {
  const std::string install = installation_folder();
  if (install.empty() || install == "/") return false;
  // The character after the prefix has to be a slash: with "/opt/game" installed, "/opt/game2/a"
  // lies outside. So does "/opt/game" itself, which would leave no relative part.
  if (resolved.size() <= install.size() + 1 || resolved.compare(0, install.size(), install) != 0 ||
      resolved[install.size()] != '/')
    return false;
  relative = resolved.substr(install.size() + 1);
  return true;
}

// "Data/<name>.<ext>" that is no folder of the installation: a settings file.
// A name without extension is a folder the program makes (Data/Orders).
bool is_settings_relative(const std::string& relative) {
  if (relative.size() <= 5 || relative.compare(0, 5, "Data/") != 0) return false;
  const std::string name = relative.substr(5);
  if (name.empty() || name.find('/') != std::string::npos || name.find('.') == std::string::npos) return false;
  // A name with a dot may still be a folder, and then it keeps the installation's layout.
  return !folder(join_path(installation_folder(), relative));
}

bool make_owner_folders(const std::string& path) {
  if (path.empty()) return false;
  std::string prefix = path.front() == '/' ? "/" : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // Empty parts are skipped: "/a//b" makes "/a" and then "/a/b".
    if (slash > start) {
      prefix += path.substr(start, slash - start);
      // Folders that exist keep their permissions. EEXIST is also the answer for a plain file of
      // that name, which is why the function ends by checking that the path is a folder.
      if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
      prefix += "/";
    }
    start = slash + 1;
  }
  return folder(path);
}

}  // namespace

std::string installation_folder() {
  // This has to come before the lock: the nested call is made by the thread that holds the mutex,
  // and one thread cannot lock a std::mutex twice.
  if (t_looking_up) return {};
  InstallCache& c = install_cache();
  const std::string key = environment("QUORVALE_INSTALL_DIR") + '\n' + registry_file_path();
  std::lock_guard<std::mutex> guard(c.lock);
  // Taken before the registry is read, so that a newer time left by a change during the lookup
  // causes another lookup at the next call.
  const long long registry_time = modification_time(registry_file_path());
  // A folder found by searching the disk is kept as well, until the variable, the registry's path
  // or its time changes.
  if (key == c.key && registry_time == c.registry_time) return c.folder;
  t_looking_up = true;
  const auto found = registry_get(kProductKey, "INSTALL_DIR");
  std::string spelled = found ? resolve_path(*found) : std::string();
  if (!spelled.empty()) {
    // Links are followed because the prefix tests compare spellings; when realpath fails, the
    // resolved spelling stays.
    if (char* real = ::realpath(spelled.c_str(), nullptr)) {
      spelled = real;
      std::free(real);
    }
  }
  t_looking_up = false;
  c.key = key;
  c.registry_time = registry_time;
  c.folder = trimmed(spelled);
  return c.folder;
}

std::string user_data_folder() { return join_path(xdg_folder("XDG_DATA_HOME", ".local/share"), "Quorvale"); }

std::string user_config_folder() {
  return join_path(xdg_folder("XDG_CONFIG_HOME", ".config"), "Harrowmoth/Quorvale");
}

std::string user_plugin_folder() { return join_path(user_data_folder(), "Plugins"); }

std::string user_state_folder() {
  const std::string folder = join_path(xdg_folder("XDG_STATE_HOME", ".local/state"), "Quorvale");
  return make_owner_folders(folder) ? folder : std::string();
}

namespace {

bool inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Setting bit 0x20 turns 'S' into 's' and 'O' into 'o', and no other characters become these
// letters, so ".SO" matches as well.
bool ends_with_so(const std::string& path) {
  const size_t n = path.size();
  return n > 3 && path[n - 3] == '.' && (path[n - 2] | 0x20) == 's' && (path[n - 1] | 0x20) == 'o';
}

// The player's plug-in folder for the installation's plug-in folder, or a
// plug-in file directly in it; "" for anything else.
std::string user_plugin_path(const std::string& resolved) {
  if (resolved.empty() || resolved.front() != '/') return {};
  const std::string plugins = trimmed(resolve_path(plugin_directory()));
  if (plugins.empty() || plugins == "/") return {};
  if (resolved == plugins) return resolve_path(user_plugin_folder());
  // A second slash after the plug-in folder means a deeper file. With plug-ins in "/g/P",
  // "/g/P/a.so" maps, while "/g/P/sub/a.so" and "/g/P/a.txt" give "".
  if (!inside(resolved, plugins) || resolved.find('/', plugins.size() + 1) != std::string::npos ||
      !ends_with_so(resolved))
    return {};
  return resolve_path(join_path(user_plugin_folder(), resolved.substr(plugins.size() + 1)));
}

}  // namespace

std::string user_path(const std::string& path) {
  std::string resolved = resolve_path(path);
  // The player's folders may lie inside the installation (a test's, or a home
  // folder under it): their files are already the player's.
  if (inside(resolved, resolve_path(user_data_folder())) || inside(resolved, resolve_path(user_config_folder())))
    return resolved;
  if (std::string plugin = user_plugin_path(trimmed(resolved)); !plugin.empty()) return plugin;
  if (!resolved.empty() && resolved.front() != '/') {
    // A relative path may still lie in the installation (a program started there).
    if (char* cwd = ::getcwd(nullptr, 0)) {
      const std::string absolute = join_path(cwd, resolved);
      std::free(cwd);
      // The absolute form is taken over only when it lies in the installation; otherwise the path
      // stays relative for the steps below.
      std::string relative;
      if (relative_to_installation(absolute, relative)) resolved = absolute;
    }
  }
  std::string relative;
  if (!relative_to_installation(resolved, relative)) {
    // The installation may be reached through a link; compare the real folder.
    const size_t slash = resolved.rfind('/');
    if (slash == std::string::npos || slash == 0) return resolved;
    // Just the folder part is made real, so the file itself need not exist yet. If "/home/game"
    // links to "/opt/game", "/home/game/Data/a.ini" becomes "/opt/game/Data/a.ini".
    char* real = ::realpath(resolved.substr(0, slash).c_str(), nullptr);
    if (!real) return resolved;
    const std::string through = std::string(real) + resolved.substr(slash);
    std::free(real);
    if (!relative_to_installation(through, relative)) return resolved;
  }
  // Dropping the five characters of "Data/" puts "Data/a.ini" directly in the settings folder,
  // while "Data/Maps/b.map" keeps its whole relative path below the data folder.
  if (is_settings_relative(relative)) return resolve_path(join_path(user_config_folder(), relative.substr(5)));
  return resolve_path(join_path(user_data_folder(), relative));
}

std::string path_for_writing(const std::string& path) {
  const std::string mapped = user_path(path);
  const size_t slash = mapped.rfind('/');
  // Folders are made for mapped paths alone; a path that maps to itself gets none.
  if (slash != std::string::npos && slash > 0 && mapped != resolve_path(path))
    make_owner_folders(mapped.substr(0, slash));
  return mapped;
}

std::string path_for_reading(const std::string& path) {
  const std::string mapped = user_path(path);
  if (exists(mapped)) return mapped;
  return resolve_path(path);
}

std::string file_in_folder(const std::string& folder, const std::string& name, long long max_bytes) {
  if (folder.empty() || name.empty() || name.find_first_of("/\\") != std::string::npos) return {};
  const std::string file = path_for_reading(join_path(folder, name));
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  // The folder is taken from the path that was chosen, so a player's copy is measured against the
  // player's folder and a shipped file against the installation's.
  char* real_folder = ::realpath(slash == 0 ? "/" : file.substr(0, slash).c_str(), nullptr);
  char* real_file = ::realpath(file.c_str(), nullptr);
  std::string result;
  if (real_folder && real_file) {
    const std::string found(real_file);
    const std::string parent = std::string(real_folder) + "/";
    struct stat st;
    // A name such as ".." passes the separator test above but is refused here, since it leads to
    // no regular file in the folder. A file of exactly max_bytes is accepted.
    if (found.size() > parent.size() && found.compare(0, parent.size(), parent) == 0 &&
        found.find('/', parent.size()) == std::string::npos && ::stat(real_file, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size <= max_bytes)
      result = found;
  }
  // Either pointer may be null after a failed realpath, which free accepts.
  std::free(real_folder);
  std::free(real_file);
  return result;
}

bool is_layered_settings(const std::string& path) {
  std::string relative;
  if (!relative_to_installation(resolve_path(path), relative) || !is_settings_relative(relative)) return false;
  // The last dot counts: "Data/a.INI" is layered, "Data/a.ini.bak" is not, though both are
  // settings files by their place.
  const size_t dot = relative.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = relative.substr(dot);
  for (char& ch : ext) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return ext == ".ini";
}

namespace {

// "folder/" + "\name" reads as "folder//name": shown once.
std::string single_slashes(std::string path) {
  path.erase(std::unique(path.begin(), path.end(), [](char a, char b) { return a == '/' && b == '/'; }), path.end());
  return path;
}

}  // namespace

std::string shown_path(const std::string& path) {
  const std::string original = resolve_path(path);
  const std::string mapped = user_path(path);
  // The original is shown only when it exists and the player's copy does not. When neither exists,
  // the mapped path is shown, as that is where a write would go.
  return single_slashes(mapped == original || exists(mapped) || !exists(original) ? mapped : original);
}

std::string shown_read_path(const std::string& path) { return single_slashes(path_for_reading(path)); }

namespace {

bool matches_one_of(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  bool any = false;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pattern = patterns.substr(start, end - start);
    // For a pattern of blanks alone the search gives npos and everything is erased; the next line
    // then erases from npos + 1, which is 0, on an empty text.
    pattern.erase(0, pattern.find_first_not_of(' '));
    pattern.erase(pattern.find_last_not_of(' ') + 1);
    if (!pattern.empty()) {
      any = true;
      if (pattern == "*.*" || pattern == "*") return true;  // every file, with a dot or not
      // Data files were named on a file system that ignores case.
      if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    }
    start = end + 1;
  }
  // A list with no pattern in it, such as "" or " ; ", lets every file through.
  return !any;
}

}  // namespace

std::vector<FolderEntry> list_for_opening(const std::string& folder_path, const std::string& patterns) {
  std::vector<FolderEntry> folders, files;
  for (const std::string& name : list_directory(folder_path)) {
    if (name.empty() || name.front() == '.') continue;
    const std::string joined = join_path(folder_path.empty() ? std::string(".") : folder_path, name);
    FolderEntry e;
    e.name = name;
    // Either place is enough, so a folder that the player's side lacks is still listed as one.
    e.folder = folder(path_for_reading(joined)) || folder(resolve_path(joined));
    // A folder keeps the installation's path, so that its listing stays merged.
    e.path = e.folder ? resolve_path(joined) : path_for_reading(joined);
    if (!e.folder && !matches_one_of(name, patterns)) continue;
    const std::string mine = user_path(joined);
    // A path outside the installation maps to itself and so does not count as shipped.
    e.shipped = mine != resolve_path(joined) && !exists(mine);
    (e.folder ? folders : files).push_back(std::move(e));
  }
  // Nothing is sorted here: within folders and within files the order is the one list_directory
  // gave.
  folders.insert(folders.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  return folders;
}

std::string file_error_text(const std::string& path, int error) {
  return shown_path(path) + ": " + std::strerror(error);
}

}  // namespace plat
