/*
 * Moves the main window's geometry between the live window and a set of saved properties. Saving
 * filters out states that are not worth keeping, while reading repairs whatever the properties
 * hold, without writing the repaired values back.
 */
#include "shell/window_state.h"

#include <algorithm>

#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"

namespace {

constexpr int kBuiltInWidth = 600;
constexpr int kBuiltInHeight = 580;

void store_int(PropertyId id, int value) {
  set_int_property(id, value);
  save_int_property(id);
}

}  // namespace

void save_window_state(plat::Hwnd w) {
  if (!w || plat::is_minimized(w)) return;
  if (plat::is_maximized(w)) {
    set_bool_property(PROP_WINDOW_MAX, true);
    save_bool_property(PROP_WINDOW_MAX);
    return;
  }
  const plat::Rect r = plat::window_rect(w);
  if (r.width() < kMinWindowSide || r.height() < kMinWindowSide) return;
  const int x = get_int_property(PROP_WINDOW_X);
  const int y = get_int_property(PROP_WINDOW_Y);
  const plat::Rect stored{x, y, x + get_int_property(PROP_WINDOW_W), y + get_int_property(PROP_WINDOW_H)};
  if (r.left == stored.left && r.top == stored.top && r.right == stored.right && r.bottom == stored.bottom) return;
  set_bool_property(PROP_WINDOW_MAX, false);
  save_bool_property(PROP_WINDOW_MAX);
  store_int(PROP_WINDOW_X, r.left);
  store_int(PROP_WINDOW_Y, r.top);
  store_int(PROP_WINDOW_W, r.width());
  store_int(PROP_WINDOW_H, r.height());
}

plat::Rect remembered_window_rect() {
  const plat::Size screen = plat::screen_size();
  int w = get_int_property(PROP_WINDOW_W);
  int h = get_int_property(PROP_WINDOW_H);
  if (w < kMinWindowSide) w = kBuiltInWidth;
  if (h < kMinWindowSide) h = kBuiltInHeight;
  // A screen side below 80, such as 0, is ignored: cutting to it would leave the clamps below with
  // a lower bound above the upper one, which std::clamp does not allow.
  if (screen.cx >= kMinWindowSide) w = std::min(w, screen.cx);
  if (screen.cy >= kMinWindowSide) h = std::min(h, screen.cy);
  int x = get_int_property(PROP_WINDOW_X);
  int y = get_int_property(PROP_WINDOW_Y);
  // Needs the final width: with w = 600 on a screen 1920 wide, x stays within -520 and 1840, which
  // keeps 80 columns visible.
  if (screen.cx >= kMinWindowSide) x = std::clamp(x, kMinWindowSide - w, screen.cx - kMinWindowSide);
  if (screen.cy >= kMinWindowSide) y = std::clamp(y, 0, screen.cy - kMinWindowSide);
  return plat::Rect{x, y, x + w, y + h};
}
