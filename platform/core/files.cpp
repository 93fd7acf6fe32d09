/*
 * Finds, opens, lists and writes files for a program whose installation is kept apart from the
 * player's own copies. A path is matched to the disk without regard to letter case and mapped to
 * the place to read or write. Whole-file writes put new content in a temporary file and give it
 * its final name only when complete, and opening an installed file for change starts from a copy
 * made that way. open_file and write_file_whole leave a failure text per thread for the caller to
 * take.
 */
#include "platform/core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/user_files.h"
#include "platform/core/whole_file.h"

namespace plat {

namespace {

bool exists_as_written(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Folds only the ASCII letters; other bytes, such as those of UTF-8 letters, must match exactly.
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

// Empty parts are dropped: "/a//b\c/" gives a, b, c. A leading or trailing slash is lost, so
// callers that need it look at the path themselves.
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

// The entries of one folder as it exists, without the player's copies.
std::vector<std::string> list_folder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool writes(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// A file of the installation opened to change (not to replace) starts from a
// copy of the installation's file.
bool copy_before_change(const std::string& original, const std::string& mapped) {
  // Nothing to copy when the path is not redirected, a copy is already there, or the installation
  // has no such file.
  if (mapped == original || exists_as_written(mapped) || !exists_as_written(original)) return true;
  std::FILE* in = std::fopen(original.c_str(), "rb");
  if (!in) {
    note_file_failure(original, errno);
    return false;
  }
  // Whole or not at all: a cut-off copy would stand in for the installation's file.
  WholeFileOptions options;
  options.replace = false;
  const bool copied = write_file_whole(mapped, [&](std::FILE* out) { return copy_stream(in, out); }, options);
  std::fclose(in);
  return copied;
}

}  // namespace

// Walks the path one component at a time and corrects the case of those that do not exist as
// written. With data/map.txt on disk, "Data\Map.TXT" becomes "Data/Map.TXT", then "data/", then
// "data/map.txt". An exact match of the whole path wins without a search.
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
      std::vector<std::string> entries = list_folder(result.empty() ? "." : result);
      // readdir gives no fixed order; sorted, the same name wins each time when several differ
      // only in case: "README" before "readme".
      std::sort(entries.begin(), entries.end());
      for (const std::string& entry : entries) {
        if (equal_ignoring_case(entry, part)) {
          chosen = entry;
          break;
        }
      }
      if (chosen.empty()) {
        // From here on the rest is kept as written, so a file about to be created gets the
        // requested spelling below the folders that matched.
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

namespace {
thread_local std::string t_file_failure;
}

void note_file_failure(const std::string& path, int error) { t_file_failure = file_error_text(path, error); }

std::string take_file_failure() {
  std::string text = std::move(t_file_failure);
  t_file_failure.clear();
  return text;
}

void clear_file_failure() { t_file_failure.clear(); }

std::FILE* open_file(const std::string& path, const char* mode) {
  if (!writes(mode)) {
    const std::string source = path_for_reading(path);
    std::FILE* f = std::fopen(source.c_str(), mode);
    // A missing file is left to the null result alone; other errors get a text.
    if (!f && errno != ENOENT) note_file_failure(source, errno);
    return f;
  }
  const std::string mapped = path_for_writing(path);
  // Modes with r or a keep the old content, so the copy must exist before the open; w empties the
  // file anyway.
  if (mode[0] != 'w' && !copy_before_change(resolve_path(path), mapped)) return nullptr;
  std::FILE* f = std::fopen(mapped.c_str(), mode);
  if (!f) note_file_failure(mapped, errno);
  return f;
}

bool write_file_whole(const std::string& path, const std::function<bool(std::FILE*)>& fill,
                      const WholeFileOptions& options) {
  // errno is set last, since making the text may change it.
  auto fail = [](const std::string& file, int error) {
    note_file_failure(file, error);
    errno = error;
    return false;
  };
  if (path.empty()) return fail(path, ENOENT);
  std::string target = path_for_writing(path);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  // An early answer only; link() below still refuses if a file appears in the meantime.
  if (existed && !options.replace) return fail(target, EEXIST);
  if (existed) {
    // A link is followed to the file it names, unless that is the
    // installation's: then the link itself is replaced.
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      if (user_path(real) == real) target = real;
      std::free(real);
    }
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : target.substr(0, slash);
  // A hidden name of its own: file lists leave it out, and no other copy of
  // the program or a link planted there ever shares it.
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // With the dot and the seven-character suffix the name stays within 208 bytes, under the usual
  // limit of 255.
  if (base.size() > 200) base.resize(200);
  std::string temp = join_path(folder, "." + base + ".XXXXXX");
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(target, errno);
  // An existing file keeps its permission bits: 0100640 & 07777 is 0640. fchmod is needed because
  // mkostemp creates with 0600, and it ignores the umask.
  const mode_t mode = options.owner_only ? 0600 : existed ? (old.st_mode & 07777) : 0644;
  int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  std::FILE* out = error ? nullptr : ::fdopen(fd, "wb");
  if (!out && !error) error = errno;
  if (out) {
    // Cleared so that a fill returning false without a cause reports EIO, not a stale code.
    errno = 0;
    if (!fill(out) || std::fflush(out) != 0 || std::ferror(out)) error = errno ? errno : EIO;
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // incomplete content.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (std::fclose(out) != 0 && !error) error = errno;
  } else {
    ::close(fd);
  }
  if (!error) {
    if (options.replace ? ::rename(temp.c_str(), target.c_str()) != 0 : ::link(temp.c_str(), target.c_str()) != 0)
      error = errno;  // a link never replaces a file
  }
  // A successful rename has used up the temporary name; after link() the file has two names and
  // this one goes.
  if (error || !options.replace) ::unlink(temp.c_str());
  if (error) return fail(target, error);
  // The new name itself is made durable with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool write_file_whole(const std::string& path, const void* bytes, std::size_t size, const WholeFileOptions& options) {
  return write_file_whole(
      path, [&](std::FILE* out) { return size == 0 || std::fwrite(bytes, 1, size, out) == size; }, options);
}

bool write_file_whole(const std::string& path, const std::string& text, const WholeFileOptions& options) {
  return write_file_whole(path, text.data(), text.size(), options);
}

bool copy_stream(std::FILE* in, std::FILE* out) {
  char buffer[1 << 15];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    if (std::fwrite(buffer, 1, n, out) != n) return false;
  if (std::ferror(in)) {
    errno = EIO;
    return false;
  }
  return true;
}

bool path_exists(const std::string& path) { return exists_as_written(path_for_reading(path)); }

bool is_directory(const std::string& path) {
  struct stat st;
  if (::stat(resolve_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  return ::stat(user_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_directories(const std::string& path) {
  const std::string resolved = user_path(path);
  if (resolved.empty()) return false;
  // The player's own folders are theirs alone.
  const mode_t mode = resolved == resolve_path(path) ? 0777 : 0700;
  std::string prefix = resolved.front() == '/' ? "/" : "";
  for (const std::string& part : split_components(resolved)) {
    prefix += part;
    // EEXIST also comes from a plain file in the way, so the final is_directory check decides.
    if (::mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
    prefix += "/";
  }
  return is_directory(resolved);
}

// Only the player's copy: the installation's files are never removed.
bool remove_file(const std::string& path) { return std::remove(user_path(path).c_str()) == 0; }

bool rename_file(const std::string& from, const std::string& to) {
  return std::rename(user_path(from).c_str(), path_for_writing(to).c_str()) == 0;
}

std::vector<std::string> list_directory(const std::string& path) {
  const std::string folder = path.empty() ? std::string(".") : resolve_path(path);
  std::vector<std::string> names = list_folder(folder);
  const std::string mine = user_path(folder);
  if (mine != folder)
    for (std::string& name : list_folder(mine)) names.push_back(std::move(name));
  std::sort(names.begin(), names.end());
  // unique drops only neighbouring duplicates, so the sort must come first; a file in both folders
  // is then listed once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Never changes a file of the installation.
bool make_private(const std::string& path) { return ::chmod(user_path(path).c_str(), 0600) == 0; }

std::string program_directory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink writes no NUL, so the length is passed on.
  std::string exe(buf, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

// Answers only for a program in a bin folder: /opt/x/bin with "share" gives /opt/x/share if that
// folder exists. The compare covers the whole last component, so /opt/x/sbin does not match and
// yields an empty string.
std::string installed_folder(const char* relative) {
  const std::string program = program_directory();
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos || program.compare(slash, std::string::npos, "/bin") != 0) return {};
  const std::string folder = join_path(slash == 0 ? "/" : program.substr(0, slash), relative);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : std::string();
}

// Puts one separator between the parts: "data/" and "/a.txt" give "data/a.txt". With an empty
// folder the name comes back untouched, so a leading slash survives there.
std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  size_t start = 0;
  while (start < name.size() && (name[start] == '/' || name[start] == '\\')) ++start;
  const char last = folder.back();
  if (last == '/' || last == '\\') return folder + name.substr(start);
  return folder + "/" + name.substr(start);
}

}  // namespace plat
