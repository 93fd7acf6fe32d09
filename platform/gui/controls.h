// The built-in controls. Each is made by create_window (or a dialog template)
// with its class name; these functions read and change their state. A change
// made through these functions sends no notification, as the game code
// expects; what the user does arrives at the parent as WM_COMMAND (id and
// notification code), WM_NOTIFY (a NotifyHeader record), WM_HSCROLL or
// WM_VSCROLL (code and position, lparam the control), WM_DRAWITEM and
// WM_MEASUREITEM for owner-drawn controls.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/messages.h"
#include "platform/gui/types.h"

namespace plat {

// Buttons: check boxes and radio buttons.
void button_set_check(Hwnd b, int state);
int button_check(Hwnd b);
void check_dialog_button(Hwnd dialog, int id, int state);
int dialog_button_checked(Hwnd dialog, int id);
void check_radio_button(Hwnd dialog, int first_id, int last_id, int checked_id);
// Presses the button as a click would (BN_CLICKED to the parent).
void button_click(Hwnd b);

// Static pictures.
void static_set_bitmap(Hwnd s, Hgdi bitmap);  // the control keeps a copy

// Edits. EN_CHANGE follows every change of the text, also set_window_text.
// From now on the edit tells its parent when it gains (EN_SETFOCUS) and loses
// (EN_KILLFOCUS) the keyboard focus, as WM_COMMAND notifications.
void edit_notify_focus(Hwnd e);
void edit_set_limit(Hwnd e, int max_chars);
void edit_set_read_only(Hwnd e, bool read_only);
void edit_set_selection(Hwnd e, int start, int end);  // end -1: to the end
void edit_replace_selection(Hwnd e, const std::string& text);
int edit_line_count(Hwnd e);
// True when the edit shows masking characters in place of its text (ES_PASSWORD).
bool edit_masks_text(Hwnd e);

// List boxes (LBN_SELCHANGE, LBN_DBLCLK with LBS_NOTIFY).
int list_box_add_string(Hwnd l, const std::string& text);  // sorted with LBS_SORT; the index
int list_box_insert_string(Hwnd l, int index, const std::string& text);  // -1 appends
int list_box_delete_string(Hwnd l, int index);  // the count left, or LB_ERR
void list_box_reset(Hwnd l);
int list_box_count(Hwnd l);
std::string list_box_text(Hwnd l, int index);
int list_box_set_cur_sel(Hwnd l, int index);  // -1 clears
int list_box_cur_sel(Hwnd l);
void list_box_set_sel(Hwnd l, int index, bool on);  // multi-select; index -1 is every item
bool list_box_selected(Hwnd l, int index);
std::vector<int> list_box_selected_items(Hwnd l);
void list_box_set_item_data(Hwnd l, int index, LParam data);
LParam list_box_item_data(Hwnd l, int index);
int list_box_find_exact(Hwnd l, const std::string& text);  // case-insensitive; LB_ERR when absent
void list_box_set_horizontal_extent(Hwnd l, int pixels);
int list_box_horizontal_extent(Hwnd l);
void list_box_set_top_index(Hwnd l, int index);
int list_box_item_height(Hwnd l, int index);

// Combo boxes (CBN_SELCHANGE when the user picks).
int combo_add_string(Hwnd c, const std::string& text);
int combo_insert_string(Hwnd c, int index, const std::string& text);
int combo_delete_string(Hwnd c, int index);
void combo_reset(Hwnd c);
int combo_count(Hwnd c);
std::string combo_text(Hwnd c, int index);
int combo_set_cur_sel(Hwnd c, int index);
int combo_cur_sel(Hwnd c);
void combo_set_item_data(Hwnd c, int index, LParam data);
LParam combo_item_data(Hwnd c, int index);
int combo_find_exact(Hwnd c, const std::string& text);

// List views in report mode.
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
int list_view_insert_column(Hwnd v, int index, const std::string& text, int width, int format = LVCFMT_LEFT);
int list_view_column_count(Hwnd v);
bool list_view_delete_column(Hwnd v, int column);
int list_view_column_width(Hwnd v, int column);
void list_view_set_extended_style(Hwnd v, unsigned ex_style);
int list_view_insert_item(Hwnd v, int index, const std::string& text, LParam data = 0);  // the new index
void list_view_set_item_text(Hwnd v, int item, int subitem, const std::string& text);
std::string list_view_item_text(Hwnd v, int item, int subitem);
bool list_view_delete_item(Hwnd v, int item);
void list_view_delete_all(Hwnd v);
int list_view_count(Hwnd v);
LParam list_view_item_data(Hwnd v, int item);
void list_view_set_item_data(Hwnd v, int item, LParam data);
void list_view_set_selected(Hwnd v, int item, bool on);
int list_view_next_selected(Hwnd v, int after = -1);  // -1 when none
int list_view_find_data(Hwnd v, LParam data);
void list_view_ensure_visible(Hwnd v, int item);
// The row under a point of the list's client area (headings included), -1 for none.
int list_view_hit_test(Hwnd v, Point client);
// The picture of a row for dragging: an image list of one image.
Himagelist list_view_create_drag_image(Hwnd v, int item);
// Shows an image of the list before the item's first cell (rows grow to the image height).
void list_view_set_item_image(Hwnd v, int item, Himagelist list, int index);
// Sorts rows by a compare function of two rows' item data (negative, 0, positive).
using ListCompare = int (*)(LParam a, LParam b, LParam param);
void list_view_sort(Hwnd v, ListCompare compare, LParam param);

// Tree views.
inline Htreeitem const TVI_ROOT = reinterpret_cast<Htreeitem>(static_cast<std::intptr_t>(-0x10000));
inline Htreeitem const TVI_FIRST = reinterpret_cast<Htreeitem>(static_cast<std::intptr_t>(-0x0FFFF));
inline Htreeitem const TVI_LAST = reinterpret_cast<Htreeitem>(static_cast<std::intptr_t>(-0x0FFFE));
inline Htreeitem const TVI_SORT = reinterpret_cast<Htreeitem>(static_cast<std::intptr_t>(-0x0FFFD));
struct TreeInsert {
  Htreeitem parent = TVI_ROOT;
  Htreeitem after = TVI_LAST;
  std::string text;
  bool text_callback = false;  // TVN_GETDISPINFO asks for the text when it is shown
  int image = -1;
  int selected_image = -1;
  LParam data = 0;
};
Htreeitem tree_insert(Hwnd t, const TreeInsert& item);
bool tree_delete(Hwnd t, Htreeitem item);
void tree_delete_all(Hwnd t);
Htreeitem tree_root(Hwnd t);
Htreeitem tree_child(Hwnd t, Htreeitem item);
Htreeitem tree_next_sibling(Hwnd t, Htreeitem item);
Htreeitem tree_parent(Hwnd t, Htreeitem item);
int tree_count(Hwnd t);
std::string tree_text(Hwnd t, Htreeitem item);  // callback items ask the parent
void tree_set_text(Hwnd t, Htreeitem item, const std::string& text);
LParam tree_item_data(Hwnd t, Htreeitem item);
// The item's picture and its picture while selected, indices in the tree's image list.
void tree_set_item_image(Hwnd t, Htreeitem item, int image, int selected_image);
int tree_item_image(Hwnd t, Htreeitem item);
bool tree_expand(Hwnd t, Htreeitem item, unsigned code);  // TVE_EXPAND or TVE_COLLAPSE
bool tree_expanded(Hwnd t, Htreeitem item);
bool tree_select(Hwnd t, Htreeitem item);
Htreeitem tree_selection(Hwnd t);
void tree_set_check(Hwnd t, Htreeitem item, bool on);
bool tree_check(Hwnd t, Htreeitem item);
void tree_sort_children(Hwnd t, Htreeitem item);
void tree_set_image_list(Hwnd t, Himagelist list);
void tree_set_drop_highlight(Hwnd t, Htreeitem item);
Htreeitem tree_drop_highlight(Hwnd t);
Htreeitem tree_hit_test(Hwnd t, Point client);
// The item's rectangle in the tree's client coordinates; empty when it is not shown.
Rect tree_item_rect(Hwnd t, Htreeitem item);
// The picture of an item for dragging: an image list of one image.
Himagelist tree_create_drag_image(Hwnd t, Htreeitem item);

// Tab controls (TCN_SELCHANGING may be refused by answering non-zero, then TCN_SELCHANGE).
int tab_insert_item(Hwnd t, int index, const std::string& text, int image = -1);
int tab_count(Hwnd t);
std::string tab_text(Hwnd t, int index);
int tab_set_cur_sel(Hwnd t, int index);
int tab_cur_sel(Hwnd t);
void tab_delete_all(Hwnd t);
void tab_set_image_list(Hwnd t, Himagelist list);
// An item's picture from the image list (-1 none), as TCM_SETITEM with TCIF_IMAGE.
void tab_set_item_image(Hwnd t, int index, int image);
int tab_item_image(Hwnd t, int index);
void tab_set_item_size(Hwnd t, int width, int height);
Rect tab_item_rect(Hwnd t, int index);
// A strip too narrow for its tabs shows two arrows that scroll it: the one
// towards the last tabs (forward) or the first; empty when none is shown.
Rect tab_scroll_button_rect(Hwnd t, bool forward);

// Trackbars (WM_HSCROLL or WM_VSCROLL with TB_ codes).
void trackbar_set_range(Hwnd t, int min, int max);
void trackbar_set_pos(Hwnd t, int pos);
int trackbar_pos(Hwnd t);
void trackbar_set_page(Hwnd t, int page);
void trackbar_set_tick_frequency(Hwnd t, int freq);

// Up-down controls. A step sends UDN_DELTAPOS (NotifyUpDown); an answer of
// non-zero refuses it. A taken step moves the position, writes it into the
// buddy with UDS_SETBUDDYINT and sends WM_VSCROLL SB_THUMBPOSITION.
void updown_set_range(Hwnd u, int min, int max);
void updown_set_pos(Hwnd u, int pos);
int updown_pos(Hwnd u);
void updown_set_buddy(Hwnd u, Hwnd buddy);
void updown_step(Hwnd u, int delta);  // what pressing an arrow does

// Stand-alone scroll bars. The bar does not move itself: the parent gets the
// code and sets the position.
struct ScrollInfo {
  int min = 0;
  int max = 100;
  int page = 0;
  int pos = 0;
  int track_pos = 0;
};
void scroll_set_info(Hwnd s, const ScrollInfo& info);
ScrollInfo scroll_info(Hwnd s);
void scroll_set_pos(Hwnd s, int pos);
int scroll_pos(Hwnd s);

// Progress bars.
void progress_set_range(Hwnd p, int min, int max);
void progress_set_pos(Hwnd p, int pos);
int progress_pos(Hwnd p);

// Tooltips: a window of class "tooltips_class32" owned by a window. Tools are
// (window, id); a text of "" with callback set asks the owner through
// TTN_GETDISPINFO when shown.
Hwnd tooltip_create(Hwnd owner);
void tooltip_add_tool(Hwnd tip, Hwnd window, int id, const std::string& text, bool callback = false);
void tooltip_set_text(Hwnd tip, Hwnd window, int id, const std::string& text);
void tooltip_set_max_width(Hwnd tip, int pixels);
void tooltip_set_delays(Hwnd tip, int initial_ms, int autopop_ms);
void tooltip_track_position(Hwnd tip, int screen_x, int screen_y);
void tooltip_track_activate(Hwnd tip, Hwnd window, int id, bool on);
bool tooltip_shown(Hwnd tip);
std::string tooltip_shown_text(Hwnd tip);
Point tooltip_shown_position(Hwnd tip);

// Image lists.
Himagelist image_list_create(int cx, int cy);
void image_list_destroy(Himagelist list);
// Adds a bitmap cut into images of the list's width; pixels of the key colour
// become transparent. Returns the index of the first image added, -1 on failure.
int image_list_add_masked(Himagelist list, Hgdi bitmap, ColorRef key);
int image_list_add(Himagelist list, Hgdi bitmap);
int image_list_count(Himagelist list);
Size image_list_image_size(Himagelist list);
bool image_list_draw(Himagelist list, int index, Hdc dc, int x, int y);
// Dragging an image over a window: begin with the image and its hot spot,
// enter the window the drag shows over, move in that window's client
// coordinates, end. One drag at a time.
bool image_list_begin_drag(Himagelist list, int index, Point hotspot);
bool image_list_drag_enter(Hwnd over, Point client);
bool image_list_drag_move(Point client);
void image_list_drag_leave();
void image_list_end_drag();
bool drag_image_shown();
Point drag_image_position();  // top left of the image in the window's client coordinates

}  // namespace plat
