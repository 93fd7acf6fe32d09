// The unit database editor's dialogs for the whole database: the icon set
// editor (208), the picture chooser and "Basic Database Settings" (209).
#include <algorithm>
#include <cstdio>

#include "dbeditors/db_dialogs.h"
#include "dbeditors/db_files.h"
#include "dbeditors/templates.h"
#include "dbeditors/unit_db_editor.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/program.h"

using namespace plat;

namespace {

// Holds what one run of the icon set dialog works on. Edits go to working, and given is written
// only on Save. The bitmaps belong to this state: set_picture frees a replaced one and
// icon_set_editor frees the rest.
struct IconSetState {
  IconSet* given = nullptr;
  IconSet* working = nullptr;
  Hgdi pictures[4] = {};  // regular, loaded, efficiency regular, efficiency loaded
};
// Gives the dialog procedure and its helpers access to the running dialog's state; the helpers use
// it unchecked, so they may be called only while it is set.
IconSetState* g_set = nullptr;

// Returns null when there is no editor, name or directory, and the slot then simply holds no
// picture.
Hgdi load_square(const char* name) {
  UnitDBEditor* e = current_unit_db_editor();
  if (!e || !name || !e->database().directory) return nullptr;
  const std::string path = std::string(e->database().directory) + "\\" + name;
  return load_bitmap_square(path.c_str(), e->icon_side());
}

// Frees the slot's old bitmap before loading the next, then has the control repainted. The control
// is found by adding the slot to the first id, so the four picture controls need consecutive ids
// in slot order.
void set_picture(Hwnd d, int slot, const char* name) {
  if (g_set->pictures[slot]) delete_object(g_set->pictures[slot]);
  g_set->pictures[slot] = load_square(name);
  invalidate(dialog_item(d, IDC_IS_REGULAR + slot));
}

std::string efficiency_row(int value) {
  char text[64];
  std::snprintf(text, sizeof text, "%s : %d", "At or below", value);
  return text;
}

// Gives the index into the working efficiency list, or -1 when nothing is selected or the row data
// lies outside the list. Handlers test for -1 before indexing.
int selected_efficiency(Hwnd d) {
  Hwnd combo = dialog_item(d, IDC_IS_EFF_LIST);
  const int sel = combo_cur_sel(combo);
  if (sel < 0) return -1;
  const int i = static_cast<int>(combo_item_data(combo, sel));
  return i >= 0 && i < static_cast<int>(g_set->working->efficiency.size()) ? i : -1;
}

// Shows the pair of pictures for entry i, or clears both slots when i is out of range, as it is
// with -1 for an empty list.
void show_efficiency(Hwnd d, int i) {
  const auto& list = g_set->working->efficiency;
  const bool any = i >= 0 && i < static_cast<int>(list.size());
  set_picture(d, 2, any ? list[static_cast<std::size_t>(i)].images[0] : nullptr);
  set_picture(d, 3, any ? list[static_cast<std::size_t>(i)].images[1] : nullptr);
  // Removing is possible only if this entry has a loaded picture, while the controls below need
  // just one entry in the list.
  enable_window(dialog_item(d, IDC_IS_REMOVE_EFF_LOADED), any && list[static_cast<std::size_t>(i)].images[1]);
  for (int id : {IDC_IS_DELETE, IDC_IS_SET_AMOUNT, IDC_IS_EFF_REGULAR, IDC_IS_EFF_LOADED})
    enable_window(dialog_item(d, id), !list.empty());
}

// Efficiency icons in ascending order of value; the row of `keep` selected.
void sort_efficiency(Hwnd d, int keep_value) {
  auto& list = g_set->working->efficiency;
  // Values 80, 20 and 50 become 20, 50 and 80; with keep_value 50, row 1 is selected. Sorting
  // changes the indices, so the combo box is rebuilt with new row data each time.
  std::stable_sort(list.begin(), list.end(), [](const EfficiencyImages& a, const EfficiencyImages& b) { return a.value < b.value; });
  Hwnd combo = dialog_item(d, IDC_IS_EFF_LIST);
  combo_reset(combo);
  // Falls back to the first row when no entry has the wanted value, and to -1 for an empty list.
  // The number serves as both list index and combo row, so the combo must keep the order in which
  // rows are added.
  int select = list.empty() ? -1 : 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    combo_set_item_data(combo, combo_add_string(combo, efficiency_row(list[i].value)), static_cast<LParam>(i));
    if (list[i].value == keep_value) select = static_cast<int>(i);
  }
  if (select >= 0) combo_set_cur_sel(combo, select);
  show_efficiency(d, select);
}

// Looks at every entry, the selected one included, so setting an entry to the value it already has
// is refused as well.
bool value_taken(int v) {
  for (const EfficiencyImages& e : g_set->working->efficiency)
    if (e.value == v) return true;
  return false;
}

void refuse_value(int v) {
  editor_message("There is already an efficiency graphic with this value. Adjust the value and try again.",
                 efficiency_row(v), MB_OK);
}

LResult icon_set_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Handled ahead of the shared prelude so that the four pictures are painted here; other
  // owner-drawn controls fall through to it.
  if (msg == WM_DRAWITEM && g_set) {
    auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
    const int slot = static_cast<int>(item->ctl_id) - IDC_IS_REGULAR;
    if (slot >= 0 && slot < 4) {
      paint_stretched_image(g_set->pictures[slot], item->hwnd_item, item->hdc);
      return 1;
    }
  }
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  if (!g_set) return 0;
  UnitDBEditor* editor = current_unit_db_editor();
  IconSet& w = *g_set->working;
  switch (msg) {
    case WM_INITDIALOG: {
      char title[64];
      std::snprintf(title, sizeof title, "%s # %d", "Editing Icon Set", w.number);
      set_window_text(d, title);
      const std::string folder =
          editor && editor->database().directory ? plat::shown_path(editor->database().directory) : "";
      set_dialog_item_text(d, IDC_IS_TEXT, "Unit Icon Images will be copied into the directory\r\n\r\n" + folder + "\r\n----");
      const std::pair<int, const char*> texts[] = {
          {IDC_IS_BASIC_GROUP, "Basic Icons"},      {IDC_IS_REGULAR_LABEL, "Regular Icon"},
          {IDC_IS_LOADED_LABEL, "Loaded Icon"},     {IDC_IS_REMOVE_LOADED, "Remove Load Icon"},
          {IDC_IS_EFF_GROUP, "Efficiency Icons"},   {IDC_IS_EFF_REGULAR_LABEL, "Regular Icon"},
          {IDC_IS_EFF_LOADED_LABEL, "Loaded Icon"}, {IDC_IS_REMOVE_EFF_LOADED, "Remove Load Icon"},
          {IDC_IS_ADD, "Add Icon"},                 {IDC_IS_DELETE, "Delete Selected"},
          {IDC_IS_AMOUNT_LABEL, "Eff. Amount"},     {IDC_IS_SET_AMOUNT, "Set Eff. Amount"},
          {IDOK, "Save"},                           {IDCANCEL, "Cancel"},
      };
      for (const auto& [id, text] : texts) set_dialog_item_text(d, id, text);
      set_picture(d, 0, w.images[0]);
      set_picture(d, 1, w.images[1]);
      enable_window(dialog_item(d, IDC_IS_REMOVE_LOADED), w.images[1] != nullptr);
      // Starts on the entry that was first in the stored order, which need not be the first row
      // once the list is sorted.
      sort_efficiency(d, w.efficiency.empty() ? 0 : w.efficiency.front().value);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      const unsigned code = high_word(wp);
      if (!editor) return 0;
      switch (id) {
        case IDC_IS_REGULAR:
        case IDC_IS_LOADED: {
          const int slot = id - IDC_IS_REGULAR;
          // A cancelled choice leaves the name as it was, so the picture is reloaded only after a
          // real change.
          if (editor->choose_icon_image(w.images[slot])) {
            set_picture(d, slot, w.images[slot]);
            if (slot == 1) enable_window(dialog_item(d, IDC_IS_REMOVE_LOADED), true);
          }
          return 1;
        }
        case IDC_IS_REMOVE_LOADED:
          free_string(w.images[1]);
          set_picture(d, 1, nullptr);
          enable_window(dialog_item(d, IDC_IS_REMOVE_LOADED), false);
          return 1;
        case IDC_IS_ADD: {
          const int v = parse_decimal(dialog_item_text(d, IDC_IS_AMOUNT).c_str());
          // The value is checked before the picture chooser opens, so the user does not pick a
          // file for an entry that will be refused.
          if (value_taken(v)) {
            refuse_value(v);
            return 1;
          }
          char* name = nullptr;
          if (!editor->choose_icon_image(name)) return 1;
          w.efficiency.emplace_back(name, nullptr, v);
          // The chooser allocated this buffer for the local pointer, so it is released here once
          // the entry has been built.
          delete[] name;
          sort_efficiency(d, v);
          return 1;
        }
        case IDC_IS_DELETE: {
          const int i = selected_efficiency(d);
          if (i < 0) return 1;
          w.efficiency.erase(w.efficiency.begin() + i);
          // The deleted value is gone, so the selection moves to the lowest remaining one; 0 is
          // only a filler for an empty list.
          sort_efficiency(d, w.efficiency.empty() ? 0 : w.efficiency.front().value);
          return 1;
        }
        case IDC_IS_SET_AMOUNT: {
          const int v = parse_decimal(dialog_item_text(d, IDC_IS_AMOUNT).c_str());
          if (value_taken(v)) {
            refuse_value(v);
            return 1;
          }
          const int i = selected_efficiency(d);
          if (i < 0) return 1;
          w.efficiency[static_cast<std::size_t>(i)].value = v;
          // A new value can move the entry to another row; passing the value keeps the same entry
          // selected.
          sort_efficiency(d, v);
          return 1;
        }
        case IDC_IS_EFF_REGULAR:
        case IDC_IS_EFF_LOADED: {
          const int i = selected_efficiency(d);
          if (i < 0) return 1;
          const int slot = id - IDC_IS_EFF_REGULAR;
          EfficiencyImages& e = w.efficiency[static_cast<std::size_t>(i)];
          if (editor->choose_icon_image(e.images[slot])) show_efficiency(d, i);
          return 1;
        }
        case IDC_IS_REMOVE_EFF_LOADED: {
          const int i = selected_efficiency(d);
          if (i < 0) return 1;
          free_string(w.efficiency[static_cast<std::size_t>(i)].images[1]);
          show_efficiency(d, i);
          return 1;
        }
        case IDC_IS_EFF_LIST:
          // Other notifications from the combo box are swallowed without reloading the pictures.
          if (code == CBN_SELCHANGE) show_efficiency(d, selected_efficiency(d));
          return 1;
        // Save copies the whole working set over the caller's set in one assignment. Cancel needs
        // no undo, since nothing before this point writes to the caller's set.
        case IDOK:
          *g_set->given = w;
          end_dialog(d, IDOK);
          return 1;
        case IDCANCEL: end_dialog(d, 0); return 1;
      }
      return 0;
    }
  }
  return 0;
}

// ---- "Basic Database Settings", 209

bool g_basic_ready = false;

// Maps 0 to 9 to the settings fields, and any other index to null. The order must match
// kBasicLabels and the edit controls, or a number would appear under the wrong label.
int32_t* basic_field(UnitDB& db, int index) {
  int32_t* fields[] = {&db.bomb, &db.bombard, &db.ovflt, &db.orb, &db.grnd,
                       &db.mine, &db.charges, &db.kmine, &db.kroad, &db.road};
  return index >= 0 && index < 10 ? fields[index] : nullptr;
}
constexpr const char* kBasicLabels[] = {"Bomb Mv Cost:",    "Bombard Mv Cost:", "Air Mv Cost:",
                                        "Orb Mv Cost:",     "Grnd Mv Cost:",    "Mine Base Att:",
                                        "Mine Charges:",    "Rng Fire - Mine:", "Rng Fire - Road",
                                        "Road Cost:"};
// The first nine edit controls have consecutive ids, while index 9, the road cost, has an id of
// its own. The labels follow the same pattern.
int basic_edit(int i) { return i < 9 ? IDC_BASIC_FIRST + i : IDC_BASIC_ROAD; }
int basic_label(int i) { return i < 9 ? IDC_BASIC_LABEL_FIRST + i : IDC_BASIC_ROAD_LABEL; }

// Edits the open database directly: each change in a box is stored at once, without a working
// copy.
LResult basic_settings_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  UnitDBEditor* editor = current_unit_db_editor();
  if (!editor) return 0;
  UnitDB& db = editor->database();
  switch (msg) {
    case WM_INITDIALOG:
      // Filling the edit boxes raises EN_CHANGE too. While the flag is false those messages are
      // ignored, so initial text is not parsed and written back into the database.
      g_basic_ready = false;
      set_window_text(d, "Basic Database Settings");
      set_dialog_item_text(d, IDC_BASIC_NAME, db.db_name ? db.db_name : "");
      for (int i = 0; i < 10; ++i) {
        set_dialog_item_text(d, basic_label(i), kBasicLabels[i]);
        set_dialog_item_int(d, basic_edit(i), *basic_field(db, i));
      }
      set_dialog_item_text(d, IDOK, "Done");
      g_basic_ready = true;
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      // Both ways of closing end with IDOK, because the changes have already been stored and there
      // is nothing to discard.
      if (id == IDOK || id == IDCANCEL) {
        end_dialog(d, IDOK);
        return 1;
      }
      if (high_word(wp) != EN_CHANGE || !g_basic_ready) return 0;
      if (id == IDC_BASIC_NAME) {
        replace_string(db.db_name, dialog_item_text(d, IDC_BASIC_NAME).c_str());
        // Keeps the name box on the main pad in step while the user types, if the pad exists.
        if (editor->pad_window()) set_dialog_item_text(editor->pad_window(), IDC_PAD_NAME, db.db_name);
        return 1;
      }
      for (int i = 0; i < 10; ++i)
        if (id == basic_edit(i)) *basic_field(db, i) = parse_decimal(dialog_item_text(d, id).c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

// Runs the dialog on a copy of the set and returns true only if the user saved, in which case the
// caller's set has been overwritten.
bool UnitDBEditor::icon_set_editor(IconSet& set) {
  IconSet working(set);
  IconSetState state;
  state.given = &set;
  state.working = &working;
  // The previous state is put back afterwards, so a nested run would not leave the outer dialog
  // pointing at a state that no longer exists.
  IconSetState* outer = g_set;
  g_set = &state;
  const LResult r = show_modal_dialog(IDD_ICON_SET, g_main_window, icon_set_proc, 0);
  // Done after the dialog has ended, when no control can still ask for these bitmaps to be
  // painted.
  for (Hgdi& p : state.pictures)
    if (p) delete_object(p);
  g_set = outer;
  return r == IDOK;
}

void UnitDBEditor::basic_settings_editor() { show_modal_dialog_plain(IDD_BASIC_SETTINGS, g_main_window, basic_settings_proc); }

// Replaces name only when a file was chosen; a cancel returns false and leaves it alone. The
// pointer may start out null, as it does for the Add button, and the caller owns the resulting
// string.
bool UnitDBEditor::choose_icon_image(char*& name) {
  std::string file;
  if (!choose_image_file(m_unit_db.directory, file)) return false;
  replace_string(name, file.c_str());
  return true;
}
