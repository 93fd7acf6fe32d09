/*
 * Turns a library name found in data into a path in a plug-in folder, opens it with dlopen and
 * looks up symbols in it. library_path_for does the name check and the suffix change, and
 * load_library relies on its empty result to refuse a name. The folder override is shared by all
 * threads under a mutex, while the error text is kept per thread.
 */
#include "platform/core/library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/core/files.h"
#include "platform/core/user_files.h"

namespace plat {

namespace {

std::mutex& state_lock() {
  static std::mutex m;
  return m;
}
std::string& plugin_folder() {
  static std::string folder;
  return folder;
}
// Written only on failure and not cleared by a success, so it means something only right after a
// null result on the same thread.
thread_local std::string t_error;

// Refuses ".." anywhere, so "a..b" fails too; bytes above 0x7F pass.
bool is_plain_name(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c == '\\' || c == '/' || c == ':' || c < 0x20 || c == 0x7F) return false;
  return true;
}

bool ends_with_dll(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string tail = name.substr(name.size() - 4);
  return tail[0] == '.' && (tail[1] == 'd' || tail[1] == 'D') && (tail[2] == 'l' || tail[2] == 'L') &&
         (tail[3] == 'l' || tail[3] == 'L');
}

}  // namespace

std::string library_path_for(const std::string& name) {
  if (!is_plain_name(name)) return "";
  // "Brannock.DLL" gives "Brannock.so"; a name without the suffix is used unchanged.
  std::string file = ends_with_dll(name) ? name.substr(0, name.size() - 4) + ".so" : name;
  // A plug-in the player added is theirs first, as every installation file is.
  return path_for_reading(join_path(plugin_directory(), file));
}

LibraryHandle load_library(const std::string& name) {
  const std::string path = library_path_for(name);
  if (path.empty()) {
    t_error = "\"" + name + "\" is not a plain library name";
    return nullptr;
  }
  // The path always holds a "/", so dlopen never searches the system folders.
  void* lib = ::dlopen(resolve_path(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = ::dlerror();
    t_error = why ? why : ("cannot load " + path);
  }
  return lib;
}

void* library_symbol(LibraryHandle lib, const char* symbol) {
  if (!lib || !symbol) {
    t_error = "no library or no symbol name";
    return nullptr;
  }
  ::dlerror();
  // The dlerror call above drops any older message, so the text read below belongs to this lookup.
  void* p = ::dlsym(lib, symbol);
  if (!p) {
    const char* why = ::dlerror();
    t_error = why ? why : (std::string("no symbol ") + symbol);
  }
  return p;
}

void free_library(LibraryHandle lib) {
  if (lib) ::dlclose(lib);
}

std::string library_error() { return t_error; }

void set_plugin_directory(const std::string& folder) {
  std::lock_guard<std::mutex> guard(state_lock());
  plugin_folder() = folder;
}

std::string plugin_directory() {
  {
    std::lock_guard<std::mutex> guard(state_lock());
    // The copy is made while the lock is held, so a concurrent set_plugin_directory cannot change
    // it midway.
    if (!plugin_folder().empty()) return plugin_folder();
  }
  // An installed program keeps its plug-ins in lib/quorvale beside bin/.
  const std::string installed = installed_folder("lib/quorvale");
  return installed.empty() ? program_directory() : installed;
}

}  // namespace plat
