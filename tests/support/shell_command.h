// A command run through the shell, as the tests that start other programs
// (an X session, a window manager, the program itself) need.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

// The command's output, standard error included; status is its exit status,
// -1 when it did not start or did not exit.
inline std::string run_command(const std::string& command, int& status) {
  std::string output;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) {
    status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
  const int raw = pclose(p);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

}  // namespace testsupport
