// Writing a bitmap as a .bmp file with the header that describes it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gui/types.h"

// The 40-byte information header of a .bmp file, in its fields' order.
struct BitmapInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 1;
  uint16_t bit_count = 0;
  uint32_t compression = 0;  // none
  uint32_t image_size = 0;
  int32_t x_pels_per_meter = 0;
  int32_t y_pels_per_meter = 0;
  uint32_t colors_used = 0;   // colour-table entries
  uint32_t colors_important = 0;
};

BitmapInfoHeader bitmap_info_for(plat::Hgdi bitmap);
// Writes the bitmap at the header's depth; false when it could not be written.
bool write_bitmap_file(const std::string& file_name, const BitmapInfoHeader& info, plat::Hgdi bitmap,
                       plat::Hdc dc = nullptr);
