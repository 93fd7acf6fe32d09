// Writes 24-bit RGB pictures as PNG files, so that tests without a window layer
// can leave a picture in the build tree for a person to look at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// rgb holds width * height * 3 bytes, rows top to bottom. False on a write error.
bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace testsupport
