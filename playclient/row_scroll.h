// The first row a vertical scroll message asks for, in the dialogs that show a
// list as rows of buttons.
#pragma once
#include <climits>

#include "platform/gui/controls.h"
#include "platform/gui/messages.h"

// INT_MIN for a code that does not move the rows.
inline int scrolled_first_row(plat::WParam wp, plat::Hwnd bar, int top, int page) {
  switch (plat::low_word(wp)) {
    case plat::SB_LINEUP: return top - 1;
    case plat::SB_LINEDOWN: return top + 1;
    case plat::SB_PAGEUP: return top - page;
    case plat::SB_PAGEDOWN: return top + page;
    case plat::SB_THUMBPOSITION: return static_cast<int>(plat::high_word(wp));
    case plat::SB_THUMBTRACK: return plat::scroll_info(bar).track_pos;
    default: return INT_MIN;
  }
}
