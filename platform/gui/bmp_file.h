// The .bmp file format of the original's images: 14-byte file header,
// 40-byte information header, colour table, rows bottom-up padded to 4 bytes.
// Uncompressed 1, 4, 8, 24 and 32 bits per pixel are read and written.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct BmpImage {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 24;
  std::vector<std::uint32_t> palette;  // colours red | green << 8 | blue << 16
  std::vector<std::uint32_t> pixels;   // width * height colours, rows top to bottom
};

// Images larger than this on either side are refused before any allocation.
constexpr int BMP_MAX_SIDE = 16384;

// Reads a whole file's bytes; nullopt (with a reason) for anything malformed:
// wrong magic, truncated headers, palette or rows, unsupported depth or
// compression, sizes out of range, palette indices past the table.
std::optional<BmpImage> decode_bmp(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

// Writes the image at its bits_per_pixel. Indexed depths take each pixel's
// first matching palette entry (or the nearest colour when none matches).
std::vector<std::uint8_t> encode_bmp(const BmpImage& image);

std::optional<BmpImage> read_bmp_file(const std::string& path, std::string* error = nullptr);
bool write_bmp_file(const std::string& path, const BmpImage& image);

}  // namespace plat
