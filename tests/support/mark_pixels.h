// How much of a status mark's picture a map screen shows on a square, read
// back from the screen. Header-only: the test programs that include it link
// the window layer and the shell.
#pragma once
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "shell/gdi_helpers.h"

namespace markpixels {

struct Count {
  int pixels = 0;    // the picture's own pixels (RGB(1, 1, 1) is transparent)
  int matching = 0;  // those the window shows at the square
  bool whole() const { return pixels > 0 && matching == pixels; }
};

// The picture that the setting names, at the square's top left (x, y) of the window.
inline Count mark_on_square(plat::Hwnd window, int x, int y, PropertyId picture, int size) {
  Count n;
  plat::Hgdi mark = load_bitmap_square(get_string_property(picture), size);
  if (!mark) return n;
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const plat::ColorRef colour = plat::bitmap_pixel(mark, i, j);
      if (colour == plat::rgb(1, 1, 1)) continue;
      ++n.pixels;
      n.matching += plat::window_pixel(window, x + i, y + j) == colour;
    }
  plat::delete_object(mark);
  return n;
}

}  // namespace markpixels
