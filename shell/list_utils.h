// List-view helpers that every screen with a list of rows shares: columns from
// a table of captions and widths, and rows striped white and light grey.
#pragma once
#include "platform/gui/types.h"

// One column of a list view; a table of them ends with text id 881.
struct ListColumn {
  int text_id;
  int format;  // 0 left, 2 centre
  int width;   // pixels
};
inline constexpr int kListColumnsEnd = 881;

// Full-row selection and one column per table row, in table order.
void set_list_columns(plat::Hwnd dialog, const ListColumn* columns, int list_id);
// The answer to a list view's custom-draw notification: striped rows, white
// odd rows and light grey even ones, black text.
plat::LResult draw_list_stripes(plat::LParam custom_draw);
