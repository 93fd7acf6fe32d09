// The main window's remembered geometry: "Save Window State" stores it, and
// start-up (and the MiniMap's first placement) reads it back.
#pragma once
#include "platform/gui/types.h"

// Windows smaller than this on either side are not remembered.
inline constexpr int kMinWindowSide = 80;

// Stores the main window's state: nothing while minimised; only the maximised
// flag while maximised; otherwise the window rectangle, when it is at least
// kMinWindowSide on each side and differs from the one remembered.
void save_window_state(plat::Hwnd main_window);

// The remembered rectangle (screen coordinates) as start-up places the window:
// a side below kMinWindowSide takes the built-in size, a side larger than the
// screen is cut to it, and the window is moved so that at least
// kMinWindowSide of it (and its top edge) stays on the screen.
plat::Rect remembered_window_rect();
