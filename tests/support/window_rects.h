// Rectangles of windows as the checks compare and print them.
#pragma once
#include <string>

#include "platform/gui/window.h"

namespace testsupport {

// "left,top widthxheight", for a check's message.
inline std::string rect_text(const plat::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The client area in screen coordinates.
inline plat::Rect client_on_screen(plat::Hwnd w) {
  const plat::Point tl = plat::client_to_screen(w, {0, 0});
  const plat::Rect c = plat::client_rect(w);
  return {tl.x, tl.y, tl.x + c.width(), tl.y + c.height()};
}

inline bool inside(const plat::Rect& inner, const plat::Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace testsupport
