// A tab chosen by its caption as a person does it: a strip too narrow for
// its tabs is first scrolled by its arrows until the tab is in sight, then the
// tab is clicked. Header-only: the test programs that include it link the
// window layer.
#pragma once
#include <algorithm>
#include <functional>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"

namespace tabclicks {

inline plat::Point middle(const plat::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The index of the tab with the caption; -1 when there is none.
inline int tab_index(plat::Hwnd tab, const std::string& caption) {
  for (int i = 0; i < plat::tab_count(tab); ++i)
    if (plat::tab_text(tab, i) == caption) return i;
  return -1;
}

// False when there is no such tab or its arrows never bring it into sight.
// settle handles what the clicks queued.
inline bool click_tab(plat::Hwnd tab, const std::string& caption, const std::function<void()>& settle) {
  const int index = tab_index(tab, caption);
  if (index < 0) return false;
  for (int clicks = 0;; ++clicks) {
    const plat::Rect r = plat::tab_item_rect(tab, index);
    const plat::Rect back = plat::tab_scroll_button_rect(tab, false);
    const plat::Rect forward = plat::tab_scroll_button_rect(tab, true);
    // The arrows cover the strip's end: a tab is in sight left of them.
    const int sight_end = back.width() > 0 ? std::min(back.left, forward.left) : plat::client_rect(tab).right;
    if (r.left >= 0 && r.right <= sight_end) break;
    if (clicks > 20 || back.width() <= 0) return false;
    plat::simulate_click(tab, middle(r.left < 0 ? back : forward));
    settle();
  }
  plat::simulate_click(tab, middle(plat::tab_item_rect(tab, index)));
  settle();
  return plat::tab_cur_sel(tab) == index;
}

}  // namespace tabclicks
