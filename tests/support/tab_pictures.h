// What a tab strip of picture tabs draws for one tab, read back from the
// screen: two columns of its picture, one near the left edge and one down the
// middle. Header-only: the test programs that include it link the window layer.
#pragma once
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/window.h"

namespace tabpictures {

inline std::vector<plat::ColorRef> drawn_tab(plat::Hwnd strip, int tab, int picture_width = 12) {
  std::vector<plat::ColorRef> out;
  const plat::Rect r = plat::tab_item_rect(strip, tab);
  const int left = r.left + (r.right - r.left - picture_width) / 2;
  for (int x : {left + 1, left + picture_width / 2})
    for (int y = r.top + 1; y < r.bottom - 1; y += 2) out.push_back(plat::window_pixel(strip, x, y));
  return out;
}

}  // namespace tabpictures
