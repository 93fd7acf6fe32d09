// Runs the headless game runner on the staged installation, with its own
// configuration and state folders, and collects what it printed.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_install.h"

namespace controltest {

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// `qcf` is the configuration file; `arguments` follow it on the command line.
inline ToolRun run_autoplay(const testsupport::TempDir& dir, const std::string& qcf, const std::string& arguments) {
  const std::string stage = QUORVALE_STAGE_DIR;
  const std::string err_file = dir.file("stderr.txt");
  const std::string command = "env QUORVALE_INSTALL_DIR='" + stage + "' XDG_CONFIG_HOME='" + dir.path() +
                              "/config' XDG_STATE_HOME='" + dir.path() + "/state' '" + QUORVALE_BINARY_DIR +
                              "/bin/quorvale_autoplay' '" + qcf + "' " + arguments + " 2>'" + err_file + "'";
  ToolRun result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = testsupport::read_file(err_file);
  return result;
}

inline std::vector<std::string> output_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace controltest
