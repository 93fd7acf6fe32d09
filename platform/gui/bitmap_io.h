// Loading and writing .bmp files as bitmaps.
#pragma once
#include <string>

#include "platform/gui/types.h"

namespace plat {

// The file as a bitmap at its own size, keeping its depth and colour table;
// null for a file that does not load.
Hgdi load_bitmap_file(const std::string& path);
// Writes the bitmap at the given depth (1, 4, 8, 24 or 32; 0 = the depth it was
// loaded with). Indexed depths use the bitmap's colour table, or for made
// bitmaps a table of its own colours.
bool write_bitmap_file(const std::string& path, Hgdi bitmap, int bits_per_pixel = 0);

}  // namespace plat
