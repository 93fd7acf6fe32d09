/*
 * Describes a bitmap in a .bmp information header and writes it to a file at the depth which that
 * header carries.
 */
#include "shell/bitmap_writer.h"

#include "platform/gui/bitmap_io.h"
#include "platform/gui/gdi.h"

BitmapInfoHeader bitmap_info_for(plat::Hgdi bitmap) {
  BitmapInfoHeader h;
  // Anything that is not a bitmap gives the default header, with width, height and bit count 0.
  if (!plat::is_bitmap(bitmap)) return h;
  plat::Size s = plat::bitmap_size(bitmap);
  int bits = plat::bitmap_bits_per_pixel(bitmap);
  if (bits <= 1)
    bits = 1;
  else if (bits <= 4)
    bits = 4;
  else if (bits <= 8)
    bits = 8;
  else if (bits <= 16)
    bits = 16;
  else if (bits <= 24)
    bits = 24;
  else
    bits = 32;
  h.width = s.cx;
  h.height = s.cy;
  h.bit_count = static_cast<uint16_t>(bits);
  h.colors_used = bits < 24 ? (1u << bits) : 0u;
  // Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, rounded up to 128, so
  // 16 bytes a row.
  h.image_size = static_cast<uint32_t>(((bits * s.cx + 31) & ~31) / 8 * s.cy);
  return h;
}

bool write_bitmap_file(const std::string& file_name, const BitmapInfoHeader& info, plat::Hgdi bitmap, plat::Hdc) {
  if (!plat::is_bitmap(bitmap)) return false;
  int bits = info.bit_count;
  // The file layout has no 16-bit form of its own here: such a bitmap is written at 24.
  if (bits == 16) bits = 24;
  return plat::write_bitmap_file(file_name, bitmap, bits);
}
