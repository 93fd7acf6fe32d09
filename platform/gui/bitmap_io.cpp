/*
 * Converts between the pixel array of a .bmp file and the scan lines of a bitmap, one colour at a
 * time. Loading stores the file's depth and palette on the bitmap, and writing falls back on them
 * when no depth is given.
 */
#include "platform/gui/bitmap_io.h"

#include <set>

#include "platform/gui/bmp_file.h"
#include "platform/gui/internal.h"

namespace plat {

Hgdi load_bitmap_file(const std::string& path) {
  auto img = read_bmp_file(path);
  if (!img) return nullptr;
  Hgdi b = create_bitmap(img->width, img->height);
  b->bits = img->bits_per_pixel;
  b->palette = img->palette;
  for (int y = 0; y < img->height; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(b->image.scanLine(y));
    for (int x = 0; x < img->width; ++x) row[x] = to_qrgb(img->pixels[static_cast<std::size_t>(y) * img->width + x]);
  }
  return b;
}

bool write_bitmap_file(const std::string& path, Hgdi bitmap, int bits) {
  if (!is_bitmap(bitmap)) return false;
  settle_bitmap(bitmap);
  BmpImage img;
  img.width = bitmap->image.width();
  img.height = bitmap->image.height();
  img.bits_per_pixel = bits ? bits : bitmap->bits;
  if (img.bits_per_pixel != 1 && img.bits_per_pixel != 4 && img.bits_per_pixel != 8 && img.bits_per_pixel != 24 &&
      img.bits_per_pixel != 32)
    return false;
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
  std::set<ColorRef> seen;
  for (int y = 0; y < img.height; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(bitmap->image.constScanLine(y));
    for (int x = 0; x < img.width; ++x) {
      ColorRef c = from_qrgb(row[x]);
      img.pixels[static_cast<std::size_t>(y) * img.width + x] = c;
      // Collecting stops at 257 colours, more than the largest palette can take.
      if (seen.size() <= 256) seen.insert(c);
    }
  }
  if (img.bits_per_pixel <= 8) {
    // A mono bitmap gets black and white in this order, even if it carries a palette.
    if (bitmap->mono) img.palette = {0x000000, 0xFFFFFF};
    else if (!bitmap->palette.empty()) img.palette = bitmap->palette;
    else img.palette.assign(seen.begin(), seen.end());
    // Cut to what the depth can index: 16 entries at 4 bits. Collected colours are in ascending
    // order, so the lowest values stay.
    img.palette.resize(std::min<std::size_t>(img.palette.size(), std::size_t{1} << img.bits_per_pixel));
  }
  return write_bmp_file(path, img);
}

}  // namespace plat
