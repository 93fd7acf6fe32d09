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
// The game runs on the staged installation unless another folder is given.
inline ToolRun run_autoplay(const testsupport::TempDir& dir, const std::string& qcf, const std::string& arguments,
                            const std::string& install = QUORVALE_STAGE_DIR) {
  const std::string& stage = install;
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
  // The world builder's progress lines fill hundreds of lines; left out, a
  // failure shows what the tool said of it, which comes at the end.
  const std::string err = testsupport::read_file(err_file);
  std::size_t start = 0, progress = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    end = end == std::string::npos ? err.size() : end + 1;
    if (err.compare(start, 20, "quorvale: progress: ") == 0)
      ++progress;
    else
      result.err.append(err, start, end - start);
    start = end;
  }
  if (progress) result.err += "(" + std::to_string(progress) + " progress lines left out)\n";
  return result;
}

// The staged default configuration with its seats replaced by `seats` (at most
// 8) computer seats, written to a file in `dir`; each seat plays `dll` with the
// script fields given. Empty when the default configuration has no seat section.
inline std::string computer_seats_config(const testsupport::TempDir& dir, int seats,
                                         const std::string& dll = "Brannock.dll",
                                         const std::string& script_folder = "NULL",
                                         const std::string& script_file = "NULL") {
  // One primary and one secondary colour field per seat.
  static const char* const kColours[8] = {
      "[(224)(32)(32)][(96)(0)(0)]",   "[(32)(96)(224)][(0)(0)(96)]",   "[(32)(192)(32)][(0)(96)(0)]",
      "[(224)(224)(32)][(96)(96)(0)]", "[(192)(32)(192)][(96)(0)(96)]", "[(32)(192)(192)][(0)(96)(96)]",
      "[(224)(128)(32)][(96)(48)(0)]", "[(160)(160)(160)][(64)(64)(64)]"};
  if (seats < 1 || seats > 8) return "";
  std::string qcf = testsupport::read_file(std::string(QUORVALE_STAGE_DIR) + "/Data/configs/AllDefault.qcf");
  const std::size_t players = qcf.find("[PLAYERS]");
  const std::size_t style = qcf.find("[STYLE]");
  if (players == std::string::npos || style == std::string::npos || style < players) return "";
  std::string section = "[PLAYERS]\r\nPROP_OPPO_TYPE=1\r\nPROP_PLAYER_NUM=" + std::to_string(seats) + "\r\n";
  for (int i = 0; i < seats; ++i)
    section += "PROP_PLAYER_" + std::to_string(i) + "=[4][NULL][" + dll + "][" + script_folder + "][" + script_file +
               "]" + kColours[i] + "[100][100][50][0][1][]\r\n";
  qcf.replace(players, style - players, section);
  const std::string file = dir.file("ai" + std::to_string(seats) + "_" + dll + ".qcf");
  testsupport::write_file(file, qcf);
  return file;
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
