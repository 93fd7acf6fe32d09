// Where a test leaves its pictures: the build tree's screenshots folder.
#pragma once
#include <filesystem>
#include <string>

namespace testsupport {

// QUORVALE_BINARY_DIR/screenshots/<suite>/<name>; the folder is made when missing.
inline std::string screenshot_in(const std::string& suite, const std::string& name) {
  const std::string folder = std::string(QUORVALE_BINARY_DIR) + "/screenshots/" + suite;
  std::filesystem::create_directories(folder);
  return folder + "/" + name;
}

}  // namespace testsupport
