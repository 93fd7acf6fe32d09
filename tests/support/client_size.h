// A top-level window's rectangle is its frame's, title bar and borders
// included; a test that lays out a client area of a given size moves the
// frame round it.
#pragma once
#include "platform/gui/window.h"

namespace testsupport {

inline void move_client_area(plat::Hwnd w, int x, int y, int cx, int cy) {
  const plat::Rect frame = plat::window_rect(w), client = plat::client_rect(w);
  plat::move_window(w, x, y, cx + frame.width() - client.width(), cy + frame.height() - client.height());
}

}  // namespace testsupport
