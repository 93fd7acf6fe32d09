// What the computer-player benchmarks share: a private folder for their
// configurations and settings, the default configuration to edit, and the
// command line that runs quorvale_autoplay on the staged installation.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace aibench {

// A private folder, removed at exit.
struct WorkDir {
  std::string path;
  WorkDir() {
    char name[] = "/tmp/quorvale_ai_bench.XXXXXX";
    if (const char* made = mkdtemp(name)) path = made;
  }
  ~WorkDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

inline const std::string& work_dir() {
  static const WorkDir dir;
  return dir.path;
}

// The staged default configuration's text.
inline std::string default_config() {
  std::ifstream in(std::string(QUORVALE_STAGE_DIR) + "/Data/configs/AllDefault.qcf", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the value of a key that the configuration has.
inline void set_config_value(std::string& qcf, const std::string& key, const std::string& value) {
  const std::size_t at = qcf.find(key + "=");
  if (at == std::string::npos) return;
  const std::size_t end = qcf.find_first_of("\r\n", at);
  qcf.replace(at, end - at, key + "=" + value);
}

// Writes a configuration into the work folder; its path.
inline std::string write_config(const std::string& name, const std::string& qcf) {
  const std::string file = work_dir() + "/" + name;
  std::ofstream(file, std::ios::binary) << qcf;
  return file;
}

// quorvale_autoplay on the staged installation with settings of its own, the
// given seed (1 unless told).
inline std::string autoplay_command(const std::string& qcf, int turns, int seed = 1) {
  const std::string dir = work_dir();
  return "env QUORVALE_INSTALL_DIR='" + std::string(QUORVALE_STAGE_DIR) + "' XDG_CONFIG_HOME='" + dir +
         "/config' XDG_STATE_HOME='" + dir + "/state' '" + QUORVALE_BINARY_DIR + "/bin/quorvale_autoplay' '" + qcf +
         "' --turns " + std::to_string(turns) + " --seed " + std::to_string(seed);
}

}  // namespace aibench
