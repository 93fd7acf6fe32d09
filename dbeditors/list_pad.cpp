/*
 * Runs a screen that shows database entries in a sortable list, with an optional second list of
 * subentries. ListPad owns the window, the columns and the buttons, and calls hooks such as
 * cell_value, open_entry and delete_entry for the data itself. Window messages arrive at a plain
 * function and reach the current pad through g_list_pad, so that pointer must be set before the
 * dialog is made. A row carries its entry's index as item data, because sorting separates row
 * positions from entry indexes. A modal chooser reorders the column array in place, after which
 * the entry list is built anew.
 */
#include "dbeditors/list_pad.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/texts.h"
#include "shell/dialog_toolkit.h"
#include "shell/map_view.h"
#include "shell/program.h"

using namespace plat;

namespace {

// Set by the constructor and again by activate, so callbacks go to the pad that was made or
// activated last.
ListPad* g_list_pad = nullptr;
std::vector<Hwnd> g_open_dialogs;  // modal dialogs of the editors, innermost last

LResult list_pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (!g_list_pad) return 0;
  return g_list_pad->pad_proc(d, msg, wp, lp);
}

// The list's sort passes the item data of two rows, which are entry indexes and not row positions.
int compare_rows_callback(LParam a, LParam b, LParam column) {
  return g_list_pad ? g_list_pad->compare_rows(static_cast<int>(a), static_cast<int>(b), static_cast<int>(column)) : 0;
}

// ---- the "Column Names" chooser, 1243

enum : int { IDC_COLUMN_NAMES = 1638, IDC_COLUMN_UP = 1642, IDC_COLUMN_DOWN = 1643 };

// Removes the row and puts it back at its new index. With the row gone, j is right in both
// directions: moving row 2 of five down deletes it and inserts it at 3, behind the old row 3.
// Without a selection, or at either end of the list, nothing happens.
void move_chooser_row(Hwnd d, int delta) {
  Hwnd list = dialog_item(d, IDC_COLUMN_NAMES);
  const int i = list_view_next_selected(list);
  const int j = i + delta;
  if (i < 0 || j < 0 || j >= list_view_count(list)) return;
  const std::string text = list_view_item_text(list, i, 0);
  // The data is the column's index in the array and must travel with the row, as OK rebuilds the
  // order from it.
  const LParam data = list_view_item_data(list, i);
  list_view_delete_item(list, i);
  const int at = list_view_insert_item(list, j, text, data);
  list_view_set_selected(list, at, true);
  list_view_ensure_visible(list, at);
}

// A heading dragged to another place of the chooser's list.
struct ChooserDrag {
  WndProc list_proc = nullptr;
  int pressed = -1;  // the row under the press, until the pointer moves far enough
  Point press;
  bool dragging = false;
  int item = -1;
  Himagelist image = nullptr;
  Rect area;
};
// One shared state is enough because the chooser is modal.
ChooserDrag g_drag;

// The halves are read as signed numbers, since captured mouse messages can lie left of or above
// the list: 0xFFFB means -5, not 65531.
Point point_of(LParam lp) {
  return {static_cast<int16_t>(low_word(static_cast<std::uintptr_t>(lp))),
          static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(lp)))};
}

// May be called at any time; without a running drag it does nothing. It leaves item as it was.
void end_chooser_drag() {
  if (!g_drag.dragging) return;
  image_list_drag_leave();
  image_list_end_drag();
  if (g_drag.image) image_list_destroy(g_drag.image);
  g_drag.image = nullptr;
  g_drag.dragging = false;
  release_capture();
}

void begin_chooser_drag(Hwnd list, Point at) {
  g_drag.item = g_drag.pressed;
  g_drag.pressed = -1;
  g_drag.image = list_view_create_drag_image(list, g_drag.item);
  image_list_begin_drag(g_drag.image, 0, Point{at.x - g_drag.press.x + 8, 8});
  image_list_drag_enter(list, at);
  g_drag.area = client_rect(list);
  // With the capture, moves outside the list still arrive at chooser_list_proc, which ends the
  // drag on the first of them.
  set_capture(list);
  set_focus(list);
  g_drag.dragging = true;
}

// Drops the dragged row before the row under the point, or at the end when no row is there.
void drop_chooser_row(Hwnd list, Point at) {
  const int from = g_drag.item;
  // Takes the drag image off the list before its rows change.
  end_chooser_drag();
  const int to = list_view_hit_test(list, at);
  if (from < 0 || to == from) return;
  std::string text = list_view_item_text(list, from, 0);
  // This shortens only the text shown in the chooser. The heading itself stays whole, because OK
  // uses the row's data and not its text.
  if (text.size() > 200) text.resize(200);
  const LParam data = list_view_item_data(list, from);
  list_view_delete_item(list, from);
  // The count is read after the deletion, so a drop below the last row appends.
  const int placed = list_view_insert_item(list, to < 0 ? list_view_count(list) : to, text, data);
  // Deselects the other rows as well, so that the moved row is the only one selected.
  for (int i = 0; i < list_view_count(list); ++i) list_view_set_selected(list, i, i == placed);
  list_view_ensure_visible(list, placed);
}

// Stands in front of the list's own procedure while the chooser is open. A press notes the row,
// enough movement with the button held turns it into a drag, and the release drops the row.
// Messages that don't belong to a drag go on to the list.
LResult chooser_list_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  const Point at = point_of(lp);
  switch (msg) {
    case WM_LBUTTONDOWN:
      // A press beside the rows gives a negative index, and then no drag can start.
      g_drag.pressed = list_view_hit_test(w, at);
      g_drag.press = at;
      break;
    case WM_MOUSEMOVE:
      if (g_drag.dragging) {
        const Rect& r = g_drag.area;
        if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom) image_list_drag_move(at);
        else end_chooser_drag();
        return 0;
      }
      // Horizontal and vertical distance are added: 3 right and 2 down start a drag, 2 and 2
      // don't, so a slightly shaky click still only selects.
      if (g_drag.pressed >= 0 && (wp & MK_LBUTTON) &&
          std::abs(at.x - g_drag.press.x) + std::abs(at.y - g_drag.press.y) > 4) {
        begin_chooser_drag(w, at);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      g_drag.pressed = -1;
      if (g_drag.dragging) {
        // The list sees its release too, so that its own press ends.
        const LResult r = call_window_proc(g_drag.list_proc, w, msg, wp, lp);
        drop_chooser_row(w, at);
        return r;
      }
      break;
  }
  return call_window_proc(g_drag.list_proc, w, msg, wp, lp);
}

// Works directly on the caller's column array, which arrives through lp and must end with a
// COL_END row. Cancel leaves the array untouched; on OK it holds the new order.
LResult column_names_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  ListColumn* columns = reinterpret_cast<ListColumn*>(window_user_data(d));
  switch (msg) {
    case WM_INITDIALOG: {
      columns = reinterpret_cast<ListColumn*>(lp);
      set_window_user_data(d, lp);
      Hwnd list = dialog_item(d, IDC_COLUMN_NAMES);
      list_view_set_extended_style(list, LVS_EX_FULLROWSELECT);
      list_view_insert_column(list, 0, "Column Names", client_rect(list).width() - 24, LVCFMT_CENTER);
      for (int i = 0; columns[i].kind != COL_END; ++i) {
        const char* heading = get_text(columns[i].heading);
        list_view_insert_item(list, i, heading ? heading : "", i);
      }
      if (list_view_count(list) > 0) list_view_set_selected(list, 0, true);
      // The reset has to come before the old procedure is stored, or it would wipe the pointer
      // that chooser_list_proc calls.
      g_drag = ChooserDrag{};
      g_drag.list_proc = set_window_proc(list, chooser_list_proc);
      return 1;
    }
    case WM_MOUSEMOVE:
      end_chooser_drag();  // the pointer left the list
      return 0;
    case WM_DESTROY:
      end_chooser_drag();
      g_drag = ChooserDrag{};
      return 0;
    case WM_COMMAND:
      switch (low_word(wp)) {
        case IDC_COLUMN_UP: move_chooser_row(d, -1); return 1;
        case IDC_COLUMN_DOWN: move_chooser_row(d, 1); return 1;
        case IDOK: {
          Hwnd list = dialog_item(d, IDC_COLUMN_NAMES);
          // The copy is needed because the array is overwritten while it is being read. With the
          // rows swapped to data 1, 0, columns[0] takes copy[1] and columns[1] takes copy[0];
          // without the copy, both would end up as the old second column. The COL_END row keeps
          // its place.
          std::vector<ListColumn> copy;
          for (int i = 0; columns[i].kind != COL_END; ++i) copy.push_back(columns[i]);
          for (int i = 0; i < list_view_count(list) && i < static_cast<int>(copy.size()); ++i)
            columns[i] = copy[static_cast<std::size_t>(list_view_item_data(list, i))];
          end_chooser_drag();
          end_dialog(d, IDOK);
          return 1;
        }
        case IDCANCEL:
          end_chooser_drag();
          end_dialog(d, 0);
          return 1;
      }
      break;
  }
  return 0;
}

}  // namespace

ListPad* current_list_pad() { return g_list_pad; }

ListPad::ListPad() { g_list_pad = this; }

ListPad::~ListPad() {
  ListPad::deactivate();
  if (g_list_pad == this) g_list_pad = nullptr;
}

// Returns 0 when the pad's window is up and 1 when it could not be made. A menu still attached to
// the main window is detached first, and destroyed only if it is this pad's own.
int ListPad::activate() {
  if (g_main_window) {
    Hmenu old = window_menu(g_main_window);
    set_menu(g_main_window, nullptr);
    if (old && old == m_menu) {
      destroy_menu(old);
      m_menu = nullptr;
    }
  }
  // Must come before create_dialog: WM_INITDIALOG arrives during that call, and list_pad_proc
  // needs the pointer to pass it on. The handler then sets m_pad_window, which is tested below.
  g_list_pad = this;
  // The main window's background picture leaves no margins on these screens.
  g_map_bands.status_bar_height = 0;
  g_map_bands.right_panel_width = 0;
  g_map_bands.bottom_band_height = 0;
  create_dialog(m_dialog_id, g_main_window, list_pad_proc, 0);
  if (!m_pad_window) return 1;
  show_window(m_pad_window, SW_SHOWNORMAL);
  return 0;
}

// Reads the column widths while the list still exists. The member is cleared before the window is
// destroyed, so code that runs during the destruction finds no pad window. A second call does
// nothing.
void ListPad::deactivate() {
  if (m_pad_window) {
    remember_column_widths();
    Hwnd w = m_pad_window;
    m_pad_window = nullptr;
    unregister_modeless_dialog(w);
    if (is_window(w)) destroy_window(w);
  }
}

int ListPad::on_size(Hwnd, WParam wp, LParam) {
  // A minimized window has no useful client size, and a layout for it would shrink the controls to
  // nothing.
  if (wp != SIZE_MINIMIZED) layout();
  return 0;
}

Hwnd ListPad::entry_list() const { return m_pad_window ? dialog_item(m_pad_window, IDC_PAD_ENTRY_LIST) : nullptr; }
Hwnd ListPad::sub_list() const { return m_pad_window ? dialog_item(m_pad_window, IDC_PAD_SUB_LIST) : nullptr; }

void ListPad::layout() {
  if (!m_pad_window || !g_main_window) return;
  const Rect c = client_rect(g_main_window);
  const int w = c.width(), h = c.height();
  move_window(m_pad_window, 0, 0, w, h);
  // Rows are given on a grid of 320 by 240 and scaled to the client area: x 80 in a window 800
  // wide becomes 80 * 800 / 320 = 200. A negative id ends the table, and ids without a control are
  // skipped.
  if (m_layout)
    for (const LayoutRow* r = m_layout; r->id >= 0; ++r)
      if (Hwnd control = dialog_item(m_pad_window, r->id))
        move_window(control, r->x * w / 320, r->y * h / 240, r->width * w / 320, r->height * h / 240);
  after_layout(c);
}

// Builds both lists anew from the database, which drops the selection; the -1 passed to the
// captions and to fill_sublist stands for no entry.
void ListPad::refresh() {
  if (!m_pad_window) return;
  if (Hwnd list = entry_list()) {
    list_view_delete_all(list);
    const int n = entry_count();
    for (int i = 0; i < n; ++i) add_row(i, false);
    fill_rows();
  }
  if (Hwnd sub = sub_list()) list_view_delete_all(sub);
  fill_sublist(-1);
  set_dialog_item_text(m_pad_window, IDC_PAD_ENTRY_CAPTION, entry_caption(-1));
  set_dialog_item_text(m_pad_window, IDC_PAD_SUB_CAPTION, subentry_caption(-1));
  after_refresh();
}

void ListPad::add_row(int entry, bool select) {
  Hwnd list = entry_list();
  if (!list) return;
  const int item = list_view_insert_item(list, list_view_count(list), "", entry);
  fill_row(item);
  if (select) {
    list_view_set_selected(list, item, true);
    list_view_ensure_visible(list, item);
  }
}

void ListPad::fill_row(int item) {
  Hwnd list = entry_list();
  if (!list || !m_columns) return;
  const int entry = static_cast<int>(list_view_item_data(list, item));
  for (int j = 0; m_columns[j].kind != COL_END; ++j)
    list_view_set_item_text(list, item, j, cell_text(m_columns[j].kind, cell_value(entry, m_columns[j].value_key)));
}

void ListPad::fill_rows() {
  Hwnd list = entry_list();
  if (!list) return;
  for (int i = 0; i < list_view_count(list); ++i) fill_row(i);
}

// a and b are entry indexes. The column is not checked here; sort_by_column has done that.
int ListPad::compare_rows(int a, int b, int column) const {
  if (!m_columns) return 0;
  const ListColumn& c = m_columns[column];
  auto* self = const_cast<ListPad*>(this);
  return compare_cells(c, self->cell_value(a, c.value_key), self->cell_value(b, c.value_key));
}

void ListPad::sort_by_column(int column) {
  if (!m_columns || column < 0) return;
  int count = 0;
  while (m_columns[count].kind != COL_END) ++count;
  if (column >= count) return;
  // The flag flips before the sort, so a second click on the same heading reverses the order.
  m_columns[column].ascending = !m_columns[column].ascending;
  list_view_sort(entry_list(), compare_rows_callback, column);
}

// Gives the entry's index, not the row's position, or -1 when nothing is selected.
int ListPad::selected_entry() const {
  Hwnd list = entry_list();
  const int item = list ? list_view_next_selected(list) : -1;
  if (item < 0) return -1;
  const LParam data = list_view_item_data(list, item);
  return data < 0 ? -1 : static_cast<int>(data);
}

int ListPad::selected_subentry() const {
  Hwnd list = sub_list();
  const int item = list ? list_view_next_selected(list) : -1;
  if (item < 0) return -1;
  const LParam data = list_view_item_data(list, item);
  return data < 0 ? -1 : static_cast<int>(data);
}

void ListPad::fill_sublist(int) {}

// The widths live in the column array, so they survive the window and are used when the list is
// next built.
void ListPad::remember_column_widths() {
  Hwnd list = entry_list();
  if (!list || !m_columns) return;
  for (int j = 0; m_columns[j].kind != COL_END && j < list_view_column_count(list); ++j)
    m_columns[j].width = list_view_column_width(list, j);
}

// Returns true once a new order is accepted. The widths are saved before the chooser opens, so
// that they move along with their columns.
bool ListPad::choose_columns() {
  if (!m_columns) return false;
  remember_column_widths();
  if (show_modal_dialog(IDC_PAD_COLUMNS, g_main_window, column_names_proc, reinterpret_cast<LParam>(m_columns)) !=
      IDOK)
    return false;
  // The entry list is made again so that headings and cells follow the new order.
  Hwnd old = entry_list();
  if (!old) return true;
  const Rect r = window_rect(old);
  const Point tl = screen_to_client(m_pad_window, Point{r.left, r.top});
  const unsigned style = window_style(old);
  // The old list goes first because the new one takes the same id, and entry_list finds the list
  // by that id.
  destroy_window(old);
  Hwnd list = create_window(WC_LISTVIEW, "", style | WS_CHILD | WS_VISIBLE, tl.x, tl.y, r.width(), r.height(),
                            m_pad_window, IDC_PAD_ENTRY_LIST);
  list_view_set_extended_style(list, LVS_EX_FULLROWSELECT);
  for (int j = 0; m_columns[j].kind != COL_END; ++j) {
    const char* heading = get_text(m_columns[j].heading);
    list_view_insert_column(list, j, heading ? heading : "", m_columns[j].width, m_columns[j].alignment);
  }
  const int n = entry_count();
  for (int i = 0; i < n; ++i) add_row(i, false);
  fill_rows();
  // The new list gets what the screen gave the old one (its drop handling).
  init_pad(m_pad_window);
  return true;
}

// The hooks change the data, and the list follows only when they report success: a false result or
// a negative index leaves the rows as they are.
void ListPad::pad_button(int id) {
  Hwnd list = entry_list();
  switch (id) {
    case IDC_PAD_COLUMNS: choose_columns(); return;
    case IDC_PAD_OPEN: {
      const int e = selected_entry();
      if (entry_count() == 0 || e < 0) return;
      if (open_entry(e)) {
        fill_rows();
        set_dialog_item_text(m_pad_window, IDC_PAD_ENTRY_CAPTION, entry_caption(e));
      }
      return;
    }
    case IDC_PAD_DELETE: {
      const int e = selected_entry();
      if (entry_count() == 0 || e < 0) return;
      const int item = list_view_next_selected(list);
      if (!delete_entry(e)) return;
      list_view_delete_item(list, item);
      for (int i = 0; i < list_view_count(list); ++i) {
        const LParam data = list_view_item_data(list, i);
        // Entries behind the deleted one move up by one, so their rows must follow: after deleting
        // entry 2, data 3 and 4 become 2 and 3.
        if (data > e) list_view_set_item_data(list, i, data - 1);
      }
      set_dialog_item_text(m_pad_window, IDC_PAD_ENTRY_CAPTION, entry_caption(-1));
      return;
    }
    case IDC_PAD_NEW: {
      const int i = new_entry();
      if (i >= 0) {
        // The other rows keep their indexes, so the new entry has to stand at the end of the
        // database.
        add_row(i, true);
        fill_rows();
      }
      return;
    }
    case IDC_PAD_COPY: {
      const int e = selected_entry();
      if (e < 0) return;
      const int i = copy_entry(e);
      if (i >= 0) {
        add_row(i, true);
        fill_rows();
      }
      return;
    }
    case IDC_PAD_OPEN_SUB: {
      const int s = selected_subentry();
      if (subentry_count() == 0 || s < 0) return;
      if (open_subentry(s)) fill_sublist(s);
      return;
    }
    case IDC_PAD_DELETE_SUB: {
      const int s = selected_subentry();
      if (subentry_count() == 0 || s < 0) return;
      Hwnd sub = sub_list();
      const int item = list_view_next_selected(sub);
      if (!delete_subentry(s)) return;
      list_view_delete_item(sub, item);
      set_dialog_item_text(m_pad_window, IDC_PAD_SUB_CAPTION, subentry_caption(-1));
      return;
    }
    case IDC_PAD_NEW_SUB: {
      const int i = new_subentry();
      if (i >= 0) fill_sublist(i);
      return;
    }
    case IDC_PAD_COPY_SUB: {
      const int s = selected_subentry();
      if (s < 0) return;
      const int i = copy_subentry(s);
      if (i >= 0) fill_sublist(i);
      return;
    }
  }
}

LResult ListPad::pad_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      // Comes first, since layout and the list lookups work through this member.
      m_pad_window = d;
      register_modeless_dialog(d);
      layout();
      // A pad without columns ends here, so neither refresh nor init_pad is called for it.
      if (!m_columns) return 1;
      Hwnd list = entry_list();
      list_view_set_extended_style(list, LVS_EX_FULLROWSELECT);
      for (int j = 0; m_columns[j].kind != COL_END; ++j) {
        const char* heading = get_text(m_columns[j].heading);
        list_view_insert_column(list, j, heading ? heading : "", m_columns[j].width, m_columns[j].alignment);
      }
      if (Hwnd sub = sub_list()) {
        list_view_set_extended_style(sub, LVS_EX_FULLROWSELECT);
        // Leaves 24 units beside the column but keeps it at least 110 wide: a client width of 200
        // gives 176, one of 120 gives 110.
        list_view_insert_column(sub, 0, m_sub_heading, std::max(client_rect(sub).width() - 24, 110), LVCFMT_LEFT);
      }
      refresh();
      init_pad(d);
      return 1;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      // The test relies on the pad's button ids lying together between these two. Other controls
      // go to on_pad_command.
      if (id >= IDC_PAD_COLUMNS && id <= IDC_PAD_COPY_SUB) {
        if (high_word(wp) == BN_CLICKED) pad_button(id);
        return 1;
      }
      return on_pad_command(d, static_cast<unsigned>(wp), reinterpret_cast<Hwnd>(lp));
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NotifyHeader*>(lp);
      if (!hdr) return 0;
      const auto* nm = reinterpret_cast<const NotifyListView*>(lp);
      if (hdr->id == IDC_PAD_ENTRY_LIST) {
        switch (hdr->code) {
          case LVN_ITEMCHANGED:
            if (nm->item >= 0 && nm->item_data >= 0)
              set_dialog_item_text(d, IDC_PAD_ENTRY_CAPTION, entry_caption(static_cast<int>(nm->item_data)));
            return 0;
          case NM_DBLCLK: pad_button(IDC_PAD_OPEN); return 0;
          case LVN_COLUMNCLICK: sort_by_column(nm->subitem); return 0;
          case NM_CUSTOMDRAW: {
            auto* cd = reinterpret_cast<NotifyListViewCustomDraw*>(lp);
            // Colours per row are only asked for if this first stage requests them. The stripes
            // follow the row's position, not its entry, so they stay regular after a sort.
            if (cd->draw_stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
            if (cd->draw_stage == CDDS_ITEMPREPAINT || cd->draw_stage == CDDS_SUBITEMPREPAINT) {
              cd->back_color = (cd->item % 2) ? rgb(240, 240, 240) : rgb(255, 255, 255);
              return CDRF_NEWFONT;
            }
            return CDRF_DODEFAULT;
          }
        }
      } else if (hdr->id == IDC_PAD_SUB_LIST) {
        switch (hdr->code) {
          case LVN_ITEMCHANGED:
            if (nm->item >= 0 && nm->item_data >= 0)
              set_dialog_item_text(d, IDC_PAD_SUB_CAPTION, subentry_caption(static_cast<int>(nm->item_data)));
            return 0;
          case NM_DBLCLK: pad_button(IDC_PAD_OPEN_SUB); return 0;
        }
      }
      return 0;
    }
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      if (m_pad_window == d) m_pad_window = nullptr;
      return 0;
  }
  return 0;
}

// A negative value means that there is nothing to select.
void select_item_with_data(Hwnd list, LParam value) {
  if (!list || value < 0) return;
  for (int i = 0; i < list_view_count(list); ++i)
    if (list_view_item_data(list, i) == value) {
      list_view_set_selected(list, i, true);
      list_view_ensure_visible(list, i);
    }
}

Hwnd open_dbeditor_dialog() { return g_open_dialogs.empty() ? nullptr : g_open_dialogs.back(); }

// Dialog procedures call this first and return its result if it isn't 0. WM_INITDIALOG and
// WM_DESTROY are only recorded here, so the caller still handles them. Removal goes by handle, so
// dialogs may close in any order.
LResult dbeditor_dialog_prelude(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_INITDIALOG) g_open_dialogs.push_back(d);
  if (msg == WM_DESTROY) g_open_dialogs.erase(std::remove(g_open_dialogs.begin(), g_open_dialogs.end(), d), g_open_dialogs.end());
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
    draw_owner_button(d, static_cast<int>(item->ctl_id), item);
    return 1;
  }
  return 0;
}
