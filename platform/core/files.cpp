#include "platform/core/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

namespace plat {

namespace {

bool exists_as_written(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool equal_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  return true;
}

std::vector<std::string> split_components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

std::string resolve_path(const std::string& path) {
  std::string written = path;
  std::replace(written.begin(), written.end(), '\\', '/');
  if (written.empty() || exists_as_written(written)) return written;

  const bool absolute = written.front() == '/';
  const bool trailing = written.back() == '/';
  std::string result = absolute ? "/" : "";
  bool folder_known = true;  // false once a component matched nothing
  for (const std::string& part : split_components(written)) {
    std::string candidate = result + part;
    if (folder_known && part != "." && part != ".." && !exists_as_written(candidate)) {
      std::string chosen;
      for (const std::string& entry : list_directory(result.empty() ? "." : result)) {
        if (equal_ignoring_case(entry, part)) {
          chosen = entry;
          break;
        }
      }
      if (chosen.empty()) {
        folder_known = false;
      } else {
        candidate = result + chosen;
      }
    }
    result = candidate + "/";
  }
  if (!trailing && result.size() > 1) result.pop_back();
  return result;
}

std::FILE* open_file(const std::string& path, const char* mode) {
  return std::fopen(resolve_path(path).c_str(), mode);
}

bool path_exists(const std::string& path) { return exists_as_written(resolve_path(path)); }

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(resolve_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_directories(const std::string& path) {
  const std::string resolved = resolve_path(path);
  if (resolved.empty()) return false;
  std::string prefix = resolved.front() == '/' ? "/" : "";
  for (const std::string& part : split_components(resolved)) {
    prefix += part;
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    prefix += "/";
  }
  return is_directory(resolved);
}

bool remove_file(const std::string& path) { return std::remove(resolve_path(path).c_str()) == 0; }

bool rename_file(const std::string& from, const std::string& to) {
  return std::rename(resolve_path(from).c_str(), resolve_path(to).c_str()) == 0;
}

std::vector<std::string> list_directory(const std::string& path) {
  std::vector<std::string> names;
  std::string folder = path.empty() ? std::string(".") : path;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    // Only now try the case-insensitive form: resolve_path calls us for each level.
    const std::string resolved = resolve_path(folder);
    if (resolved == folder || !(dir = ::opendir(resolved.c_str()))) return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool make_private(const std::string& path) { return ::chmod(resolve_path(path).c_str(), 0600) == 0; }

std::string program_directory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  size_t start = 0;
  while (start < name.size() && (name[start] == '/' || name[start] == '\\')) ++start;
  const char last = folder.back();
  if (last == '/' || last == '\\') return folder + name.substr(start);
  return folder + "/" + name.substr(start);
}

}  // namespace plat
