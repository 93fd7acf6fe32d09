// .bmp files: unit icons, terrain pictures and other images that come with
// databases and maps players swap. The first byte chooses the reader: 0 the
// decoder of a file's bytes, 1 the file reader (the bytes written to a file
// first), which must agree with the decoder. An image that decodes is well
// formed (its size, depth, colour table and pixels fit together); encoded it
// decodes to the same image, with the colour table filled up to its depth,
// and encodes to the same bytes again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/bmp_file.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/scratch.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::optional<plat::BmpImage> read_through_file(const Bytes& bytes) {
  static const std::string path = fuzz::scratch_path("image.bmp");
  FUZZ_CHECK(fuzz::write_bytes(path, bytes.data(), bytes.size()));
  return plat::read_bmp_file(path);
}

bool same_image(const plat::BmpImage& a, const plat::BmpImage& b) {
  return a.width == b.width && a.height == b.height && a.bits_per_pixel == b.bits_per_pixel &&
         a.palette == b.palette && a.pixels == b.pixels;
}

void check_well_formed(const plat::BmpImage& image) {
  FUZZ_CHECK(image.width > 0 && image.width <= plat::BMP_MAX_SIDE);
  FUZZ_CHECK(image.height > 0 && image.height <= plat::BMP_MAX_SIDE);
  FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) * image.height);
  const int bits = image.bits_per_pixel;
  FUZZ_CHECK(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32);
  if (bits > 8) {
    FUZZ_CHECK(image.palette.empty());
    return;
  }
  FUZZ_CHECK(!image.palette.empty() && image.palette.size() <= (std::size_t{1} << bits));
  std::vector<uint32_t> table = image.palette;
  std::sort(table.begin(), table.end());
  for (uint32_t colour : image.pixels) FUZZ_CHECK(std::binary_search(table.begin(), table.end(), colour));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Bytes bytes(data + 1, data + size);
  const std::optional<plat::BmpImage> first = plat::decode_bmp(bytes);
  if (data[0] & 1) {
    const std::optional<plat::BmpImage> from_file = read_through_file(bytes);
    FUZZ_CHECK(from_file.has_value() == first.has_value());
    if (first) FUZZ_CHECK(same_image(*from_file, *first));
  }
  if (!first) return 0;
  check_well_formed(*first);

  const Bytes encoded = plat::encode_bmp(*first);
  FUZZ_CHECK(encoded.size() >= 54);
  const uint32_t file_size = encoded[2] | (encoded[3] << 8) | (encoded[4] << 16) | (uint32_t{encoded[5]} << 24);
  FUZZ_CHECK(file_size == encoded.size());
  std::string error;
  const std::optional<plat::BmpImage> second = plat::decode_bmp(encoded, &error);
  FUZZ_CHECK(second.has_value());
  FUZZ_CHECK(second->width == first->width && second->height == first->height);
  FUZZ_CHECK(second->bits_per_pixel == first->bits_per_pixel);
  FUZZ_CHECK(second->pixels == first->pixels);
  // The written table has every entry of the depth; the entries past the
  // file's own are black.
  Bytes::size_type entries = first->bits_per_pixel <= 8 ? std::size_t{1} << first->bits_per_pixel : 0;
  std::vector<uint32_t> filled = first->palette;
  filled.resize(entries, 0);
  FUZZ_CHECK(second->palette == filled);
  FUZZ_CHECK(plat::encode_bmp(*second) == encoded);
  return 0;
}
