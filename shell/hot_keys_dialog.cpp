// The Hot Key Settings dialog 266 and its list dialog 2835.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/texts.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/hot_keys.h"

namespace {

// Lets the user edit a copy of the key bindings and writes it to the hot-key file only on "Save
// and Close". show_hot_key_settings fills g_hot_key_working_list and runs the modal dialog, whose
// procedure passes button presses to the on_ functions. Those change the vector and the list view
// together, and each row carries its binding's index as item data, so sorting leaves the vector
// alone. Two buttons open a second, modeless dialog that shows a ListRequest and frees it when
// destroyed.
enum HotKeyId : int {
  IDC_HK_CHANGE = 4,
  IDC_HK_DELETE = 5,
  IDC_HK_ADD = 6,
  IDC_HK_SAME = 7,
  IDC_HK_UNKEYED = 8,
  IDC_HK_GROUP = 2693,
  // The same number as the list dialog's template. The two do not clash, as one names a control
  // and the other a dialog.
  IDC_HK_LIST = 2835,
  IDC_HK_KEY = 2836,
  IDC_HK_MODIFIERS = 2837,
  IDC_HK_COMMAND = 2838,
  IDC_HK_LIST_BOX = 2840,
};

// The procedures must draw buttons of this style themselves on WM_DRAWITEM.
constexpr unsigned kOwnerButton = plat::BS_OWNERDRAW | plat::WS_TABSTOP;

// None of the boxes has a sorting style, which keeps their rows in step with the tables that fill
// them. The list view allows one selected row, as on_change and on_delete expect, while the
// modifiers box allows several so that Ctrl, Alt and Shift can be combined.
constexpr plat::DialogControl kHotKeyControls[] = {
    {"SysListView32", IDC_HK_LIST, 7, 7, 316, 140,
     plat::LVS_REPORT | plat::LVS_SINGLESEL | plat::LVS_SHOWSELALWAYS | plat::WS_TABSTOP, ""},
    {"Button", IDC_HK_GROUP, 7, 151, 316, 68, plat::BS_GROUPBOX, "Settings"},
    {"ComboBox", IDC_HK_COMMAND, 14, 164, 190, 150, plat::CBS_DROPDOWNLIST | plat::WS_VSCROLL | plat::WS_TABSTOP, ""},
    {"ComboBox", IDC_HK_KEY, 210, 164, 60, 150, plat::CBS_DROPDOWNLIST | plat::WS_VSCROLL | plat::WS_TABSTOP, ""},
    {"ListBox", IDC_HK_MODIFIERS, 276, 162, 40, 34, plat::LBS_MULTIPLESEL | plat::LBS_NOTIFY | plat::WS_TABSTOP, ""},
    {"Button", IDC_HK_ADD, 14, 199, 80, 14, kOwnerButton, "Add Key Setting"},
    {"Button", IDC_HK_CHANGE, 100, 199, 80, 14, kOwnerButton, "Change Key Setting"},
    {"Button", IDC_HK_DELETE, 186, 199, 80, 14, kOwnerButton, "Delete Key Setting"},
    {"Button", IDC_HK_SAME, 7, 225, 140, 14, kOwnerButton, "List Commands With Same Settings"},
    {"Button", IDC_HK_UNKEYED, 7, 243, 140, 14, kOwnerButton, "List Unkeyed Commands"},
    {"Button", plat::IDOK, 203, 243, 60, 14, kOwnerButton, "Save and Close"},
    {"Button", plat::IDCANCEL, 268, 243, 55, 14, kOwnerButton, "Cancel"},
};
constexpr plat::DialogTemplate kHotKeyDialog{266, 330, 264, "MS Sans Serif", 8,
                                             plat::WS_POPUP | plat::WS_CAPTION | plat::WS_SYSMENU,
                                             "Quorvale Hot Key Settings", kHotKeyControls};

constexpr plat::DialogControl kHotKeyListControls[] = {
    {"ListBox", IDC_HK_LIST_BOX, 7, 7, 236, 150, plat::WS_VSCROLL | plat::WS_TABSTOP, ""},
    {"Button", plat::IDOK, 100, 162, 50, 14, kOwnerButton, "Ok"},
};
// Carries WS_VISIBLE because open_list_dialog creates it directly and makes no separate call to
// show it.
constexpr plat::DialogTemplate kHotKeyListDialog{2835, 250, 182, "MS Sans Serif", 8,
                                                 plat::WS_POPUP | plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_VISIBLE,
                                                 "Hot Key Settings", kHotKeyListControls};

// An owner-drawn button added to the settings dialog must be entered here too, or WM_DRAWITEM will
// not try its id.
constexpr int kOwnerButtons[] = {IDC_HK_ADD, IDC_HK_CHANGE, IDC_HK_DELETE, IDC_HK_SAME, IDC_HK_UNKEYED,
                                 plat::IDOK, plat::IDCANCEL};

// What the list dialog shows: commands (mode 1) or bindings (mode 2).
struct ListRequest {
  // Selects which of the two vectors hot_key_list_dialog_proc reads. The other one stays empty.
  int mode = 1;
  // Row numbers of g_hot_key_commands, not command ids.
  std::vector<int> commands;
  // Copies, so later edits of the working list do not alter or invalidate an open list.
  std::vector<KeyBinding> bindings;
};

plat::Hwnd g_list_dialog = nullptr;
plat::Hwnd g_settings_dialog = nullptr;
// One flag for each column, true for ascending. A click flips the flag before sorting, so the
// first click on a column sorts upwards.
bool g_sort_flags[2] = {false, false};

// The row in the command table is also the row in the command box. -1 means the command is not in
// the table.
int command_index(int command) {
  for (int i = 0; g_hot_key_commands[i].name; ++i)
    if (g_hot_key_commands[i].command == command) return i;
  return -1;
}

void set_hot_key_row_text(plat::Hwnd list, int row, const KeyBinding& b) {
  plat::list_view_set_item_text(list, row, 1, hot_key_text(b.virtual_key, b.modifiers));
}

void add_row(plat::Hwnd list, int binding_index) {
  const KeyBinding& b = g_hot_key_working_list[static_cast<std::size_t>(binding_index)];
  const KeyCommand* c = hot_key_command_by_id(b.command);
  // A binding with an unknown command gets no row, so row numbers and vector indices can differ
  // even before sorting. Code that starts from a row must go through its item data.
  if (!c) return;
  int row = plat::list_view_insert_item(list, plat::list_view_count(list), c->description, binding_index);
  set_hot_key_row_text(list, row, b);
}

// Rebuilds all rows in vector order, which also drops any sorting the user had chosen.
void fill_hot_key_list(plat::Hwnd d) {
  plat::Hwnd list = plat::dialog_item(d, IDC_HK_LIST);
  plat::list_view_delete_all(list);
  for (std::size_t i = 0; i < g_hot_key_working_list.size(); ++i) add_row(list, static_cast<int>(i));
}

int selected_row(plat::Hwnd d) { return plat::list_view_next_selected(plat::dialog_item(d, IDC_HK_LIST)); }

int chosen_modifiers(plat::Hwnd d) {
  plat::Hwnd mods = plat::dialog_item(d, IDC_HK_MODIFIERS);
  int bits = 0;
  // Each row's item data is its modifier bit, so Ctrl and Shift selected together give 4 | 1 = 5.
  for (int i : plat::list_box_selected_items(mods)) bits |= static_cast<int>(plat::list_box_item_data(mods, i));
  return bits;
}

int chosen_key(plat::Hwnd d) {
  int sel = plat::combo_cur_sel(plat::dialog_item(d, IDC_HK_KEY));
  // 0 can stand for "nothing chosen" because no bindable key has that code.
  return sel >= 0 && sel < kBindableKeyCount ? g_bindable_keys[sel] : 0;
}

void show_binding(plat::Hwnd d, const KeyBinding& b) {
  plat::combo_set_cur_sel(plat::dialog_item(d, IDC_HK_COMMAND), command_index(b.command));
  // A key the box does not offer, such as 59 from a one-character name in the file, has index -1
  // and so no matching row.
  plat::combo_set_cur_sel(plat::dialog_item(d, IDC_HK_KEY), bindable_key_index(b.virtual_key));
  plat::Hwnd mods = plat::dialog_item(d, IDC_HK_MODIFIERS);
  // Sets each row on or off explicitly, so modifiers of the binding shown before do not remain
  // selected.
  for (int i = 0; i < plat::list_box_count(mods); ++i)
    plat::list_box_set_sel(mods, i, (b.modifiers & static_cast<int>(plat::list_box_item_data(mods, i))) != 0);
}

// The first two arguments are the rows' item data, that is, indices into the working list. The
// third packs the column into its low byte and the direction into bit 0x100: 0x101 means column 1,
// ascending.
int compare_hot_key_rows(plat::LParam a, plat::LParam b, plat::LParam param) {
  int column = static_cast<int>(param & 0xFF);
  bool ascending = (param & 0x100) != 0;
  const KeyBinding& x = g_hot_key_working_list[static_cast<std::size_t>(a)];
  const KeyBinding& y = g_hot_key_working_list[static_cast<std::size_t>(b)];
  int r = 0;
  if (column == 0) {
    const KeyCommand* cx = hot_key_command_by_id(x.command);
    const KeyCommand* cy = hot_key_command_by_id(y.command);
    r = std::strcmp(cx ? cx->description : "", cy ? cy->description : "");
  } else {
    // Keys without modifiers come first, then the order of the key box decides, then the modifier
    // bits. Ascending, plain F1 therefore stands before Ctrl+A, and Shift+A (1) before Ctrl+A (4).
    bool mx = x.modifiers != 0, my = y.modifiers != 0;
    if (mx != my)
      r = mx ? 1 : -1;
    else if (bindable_key_index(x.virtual_key) != bindable_key_index(y.virtual_key))
      r = bindable_key_index(x.virtual_key) < bindable_key_index(y.virtual_key) ? -1 : 1;
    else
      r = x.modifiers < y.modifiers ? -1 : x.modifiers > y.modifiers ? 1 : 0;
  }
  return ascending ? r : -r;
}

void close_list_dialog() {
  // Destroying the window sends WM_DESTROY, where the dialog frees its request. The window test
  // covers a handle whose window is already gone.
  if (g_list_dialog && plat::is_window(g_list_dialog)) plat::destroy_window(g_list_dialog);
  g_list_dialog = nullptr;
}

// Takes over the request, which must come from new. The previous list is closed first, so one list
// at most is open.
void open_list_dialog(plat::Hwnd owner, ListRequest* request) {
  close_list_dialog();
  g_list_dialog = plat::create_dialog(kHotKeyListDialog, owner, hot_key_list_dialog_proc,
                                      reinterpret_cast<plat::LParam>(request));
  // Without a dialog no WM_DESTROY will come to free the request.
  if (!g_list_dialog) delete request;
}

void list_same_settings(plat::Hwnd d) {
  auto* req = new ListRequest;
  req->mode = 2;
  for (const KeyBinding& b : g_hot_key_working_list) {
    // Compares each binding with the whole list and includes unsaved edits. Only a different
    // command on the same key and modifiers counts, so a command bound twice to one key is not
    // listed for that alone. Each binding of a clash is listed, not just the later ones.
    bool shared = std::any_of(g_hot_key_working_list.begin(), g_hot_key_working_list.end(), [&](const KeyBinding& o) {
      return o.command != b.command && o.virtual_key == b.virtual_key && o.modifiers == b.modifiers;
    });
    if (shared) req->bindings.push_back(b);
  }
  open_list_dialog(d, req);
}

void list_unkeyed(plat::Hwnd d) {
  auto* req = new ListRequest;
  req->mode = 1;
  for (int i = 0; g_hot_key_commands[i].name; ++i) {
    int id = g_hot_key_commands[i].command;
    bool used = std::any_of(g_hot_key_working_list.begin(), g_hot_key_working_list.end(),
                            [id](const KeyBinding& b) { return b.command == id; });
    // Stores the table row i and not the id, because the list dialog indexes the table with it.
    if (!used) req->commands.push_back(i);
  }
  open_list_dialog(d, req);
}

void init_hot_key_dialog(plat::Hwnd d) {
  plat::set_window_text(d, "Quorvale Hot Key Settings");
  plat::Hwnd list = plat::dialog_item(d, IDC_HK_LIST);
  const char* col0 = get_text(836);
  const char* col1 = get_text(837);
  // The English headings stand in when get_text has no text.
  plat::list_view_insert_column(list, 0, col0 ? col0 : "Key Function", 288, plat::LVCFMT_LEFT);
  plat::list_view_insert_column(list, 1, col1 ? col1 : "Setting", 176, plat::LVCFMT_CENTER);
  plat::list_view_set_extended_style(list, plat::LVS_EX_FULLROWSELECT);
  fill_hot_key_list(d);
  plat::Hwnd commands = plat::dialog_item(d, IDC_HK_COMMAND);
  // Added in table order and without filtering, because on_add takes the selected row as an index
  // into the same table.
  for (int i = 0; g_hot_key_commands[i].name; ++i) plat::combo_add_string(commands, g_hot_key_commands[i].description);
  plat::Hwnd keys = plat::dialog_item(d, IDC_HK_KEY);
  for (int vk : g_bindable_keys) plat::combo_add_string(keys, key_display_name(vk));
  plat::Hwnd mods = plat::dialog_item(d, IDC_HK_MODIFIERS);
  const struct {
    const char* text;
    int bit;
  } kMods[] = {{"Ctrl+", KEY_MOD_CTRL}, {"Alt+", KEY_MOD_ALT}, {"Shift+", KEY_MOD_SHIFT}};
  for (const auto& m : kMods) {
    int at = plat::list_box_add_string(mods, m.text);
    // The bit is stored with the row because the display order Ctrl, Alt, Shift does not follow
    // the values 4, 2, 1 by position.
    plat::list_box_set_item_data(mods, at, m.bit);
  }
  // The flags outlive the dialog, so they are reset to make the first click sort upwards each time
  // it opens.
  g_sort_flags[0] = g_sort_flags[1] = false;
}

void on_add(plat::Hwnd d) {
  int vk = chosen_key(d);
  int cmd = plat::combo_cur_sel(plat::dialog_item(d, IDC_HK_COMMAND));
  // Needs both a key and a command. An equal binding already in the list does not prevent another.
  if (!vk || cmd < 0 || cmd >= kHotKeyCommandCount) return;
  g_hot_key_working_list.push_back(KeyBinding{vk, g_hot_key_commands[cmd].command, chosen_modifiers(d)});
  plat::Hwnd list = plat::dialog_item(d, IDC_HK_LIST);
  add_row(list, static_cast<int>(g_hot_key_working_list.size() - 1));
  // add_row puts the new row last, even in a sorted list, and cannot skip it because the command
  // comes straight from the table.
  int row = plat::list_view_count(list) - 1;
  plat::list_view_ensure_visible(list, row);
  int old = selected_row(d);
  // Takes the selection off the old row before the new one gets it.
  if (old >= 0) plat::list_view_set_selected(list, old, false);
  plat::list_view_set_selected(list, row, true);
}

void on_change(plat::Hwnd d) {
  int row = selected_row(d);
  int vk = chosen_key(d);
  if (row < 0 || !vk) return;
  plat::Hwnd list = plat::dialog_item(d, IDC_HK_LIST);
  // A negative value turns into a very large one in this cast, so the single size test below
  // rejects both ends.
  auto index = static_cast<std::size_t>(plat::list_view_item_data(list, row));
  if (index >= g_hot_key_working_list.size()) return;
  KeyBinding& b = g_hot_key_working_list[index];
  // The command stays as it was, whatever the command box shows. The row also keeps its place
  // until the next sort.
  b.virtual_key = vk;
  b.modifiers = chosen_modifiers(d);
  set_hot_key_row_text(list, row, b);
}

void on_delete(plat::Hwnd d) {
  int row = selected_row(d);
  if (row < 0) return;
  plat::Hwnd list = plat::dialog_item(d, IDC_HK_LIST);
  // Read before the row is deleted, since its item data goes with it.
  plat::LParam index = plat::list_view_item_data(list, row);
  if (index < 0 || static_cast<std::size_t>(index) >= g_hot_key_working_list.size()) return;
  plat::list_view_delete_item(list, row);
  g_hot_key_working_list.erase(g_hot_key_working_list.begin() + index);
  // The erase moved later bindings down by one, so rows pointing past it must follow: after
  // deleting index 2, rows holding 3 and 4 now hold 2 and 3. All rows are visited because sorting
  // may have put them in any order.
  for (int r = 0; r < plat::list_view_count(list); ++r) {
    plat::LParam v = plat::list_view_item_data(list, r);
    if (v > index) plat::list_view_set_item_data(list, r, v - 1);
  }
}

}  // namespace

void register_hot_key_templates() {
  plat::register_dialog_template(&kHotKeyDialog);
  plat::register_dialog_template(&kHotKeyListDialog);
}

plat::Hwnd hot_key_list_dialog() { return g_list_dialog; }
plat::Hwnd hot_key_settings_dialog() { return g_settings_dialog; }

plat::LResult hot_key_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp) {
  // Colour messages are answered first, and a nonzero answer ends the handling.
  if (plat::LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case plat::WM_INITDIALOG:
      g_settings_dialog = d;
      init_hot_key_dialog(d);
      return 1;
    case plat::WM_DRAWITEM:
      for (int id : kOwnerButtons) draw_owner_button(d, id, reinterpret_cast<const plat::DrawItemStruct*>(lp));
      return 1;
    case plat::WM_NOTIFY: {
      auto* hdr = reinterpret_cast<plat::NotifyHeader*>(lp);
      if (!hdr || static_cast<int>(hdr->id) != IDC_HK_LIST) return 0;
      plat::Hwnd list = plat::dialog_item(d, IDC_HK_LIST);
      if (hdr->code == plat::NM_CUSTOMDRAW) {
        // Rows alternately white and light grey.
        auto* cd = reinterpret_cast<plat::NotifyListViewCustomDraw*>(lp);
        // Per-row drawing messages arrive only if this first stage asks for them. Without this
        // answer the rows would not get their alternating colours.
        if (cd->draw_stage == plat::CDDS_PREPAINT) return plat::CDRF_NOTIFYITEMDRAW;
        if (cd->draw_stage == plat::CDDS_ITEMPREPAINT)
          cd->back_color = cd->item % 2 ? plat::rgb(240, 240, 240) : plat::rgb(255, 255, 255);
        return plat::CDRF_DODEFAULT;
      }
      if (hdr->code == plat::LVN_COLUMNCLICK) {
        int column = reinterpret_cast<plat::NotifyListView*>(lp)->subitem == 1 ? 1 : 0;
        g_sort_flags[column] = !g_sort_flags[column];
        // The sort moves rows only, with their item data, so the working list and the order it is
        // saved in stay the same.
        plat::list_view_sort(list, compare_hot_key_rows, column | (g_sort_flags[column] ? 0x100 : 0));
        return 0;
      }
      // A click on the row that is already selected changes no item, so NM_CLICK is handled too
      // and brings the fields back to that binding.
      if (hdr->code == plat::LVN_ITEMCHANGED || hdr->code == plat::NM_CLICK) {
        int row = selected_row(d);
        if (row >= 0) {
          auto index = static_cast<std::size_t>(plat::list_view_item_data(list, row));
          if (index < g_hot_key_working_list.size()) show_binding(d, g_hot_key_working_list[index]);
        }
      }
      return 0;
    }
    case plat::WM_COMMAND:
      switch (plat::low_word(wp)) {
        case IDC_HK_ADD: on_add(d); return 1;
        case IDC_HK_CHANGE: on_change(d); return 1;
        case IDC_HK_DELETE: on_delete(d); return 1;
        case IDC_HK_SAME: list_same_settings(d); return 1;
        case IDC_HK_UNKEYED: list_unkeyed(d); return 1;
        case plat::IDOK: plat::end_dialog(d, plat::IDOK); return 1;
        // Any result other than IDOK makes show_hot_key_settings return without saving.
        case plat::IDCANCEL: plat::end_dialog(d, 0); return 1;
      }
      return 0;
    case plat::WM_DESTROY:
      // The modeless list must not outlive the dialog it was opened from.
      close_list_dialog();
      if (g_settings_dialog == d) g_settings_dialog = nullptr;
      return 1;
  }
  return 0;
}

plat::LResult hot_key_list_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (plat::LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case plat::WM_INITDIALOG: {
      auto* req = reinterpret_cast<ListRequest*>(lp);
      // Kept with the window so that WM_DESTROY can find the request and free it.
      plat::set_window_user_data(d, lp);
      // Paired with the unregister call in WM_DESTROY.
      register_modeless_dialog(d);
      plat::set_dialog_item_text(d, plat::IDOK, "Ok");
      plat::Hwnd box = plat::dialog_item(d, IDC_HK_LIST_BOX);
      if (req && req->mode == 1) {
        for (int i : req->commands) plat::list_box_add_string(box, g_hot_key_commands[i].description);
      } else if (req) {
        for (const KeyBinding& b : req->bindings) {
          const KeyCommand* c = hot_key_command_by_id(b.command);
          // Gives lines such as "[Ctrl+A] End Turn".
          std::string line = "[" + hot_key_text(b.virtual_key, b.modifiers) + "] " + (c ? c->description : "");
          plat::list_box_add_string(box, line);
        }
      }
      return 1;
    }
    case plat::WM_DRAWITEM:
      draw_owner_button(d, plat::IDOK, reinterpret_cast<const plat::DrawItemStruct*>(lp));
      return 1;
    case plat::WM_COMMAND:
      // The template has no Cancel button, but Escape sends IDCANCEL in Windows dialogs. A
      // modeless dialog is ended by destroying it, not with end_dialog.
      if (plat::low_word(wp) == plat::IDOK || plat::low_word(wp) == plat::IDCANCEL) {
        plat::destroy_window(d);
        return 1;
      }
      return 0;
    case plat::WM_CLOSE:
      plat::destroy_window(d);
      return 1;
    // Each way of closing ends here, so the clean-up is done in this one place.
    case plat::WM_DESTROY:
      unregister_modeless_dialog(d);
      // Frees the request made in list_same_settings or list_unkeyed. Clearing the pointer
      // afterwards leaves nothing stale behind.
      delete reinterpret_cast<ListRequest*>(plat::window_user_data(d));
      plat::set_window_user_data(d, 0);
      // The handle is cleared only if it still means this window, so a newer list dialog would not
      // be forgotten.
      if (g_list_dialog == d) g_list_dialog = nullptr;
      return 1;
  }
  return 0;
}

bool show_hot_key_settings(plat::Hwnd owner) {
  // Reading appends, so bindings left from an earlier, perhaps cancelled, run must go first.
  g_hot_key_working_list.clear();
  // The result is not needed: without a file the dialog opens with an empty list.
  read_hot_key_section("GAME_CLIENT", g_hot_key_working_list);
  // Must come before show_modal_dialog, which is given only the template's id.
  register_hot_key_templates();
  plat::LResult r = show_modal_dialog(kHotKeyDialog.id, owner, hot_key_dialog_proc, 0);
  if (r != plat::IDOK) return false;
  // Reached only after "Save and Close". False can therefore mean either that the user cancelled
  // or that the file could not be written.
  return save_hot_keys();
}
