// The Terrain Category Editor (dialog 216): one category of the open terrain
// database edited in a working copy that "Save" writes back.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "dbeditors/db_dialogs.h"
#include "dbeditors/db_files.h"
#include "dbeditors/list_pad.h"
#include "dbeditors/templates.h"
#include "dbeditors/terrain_db_editor.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/db_text_file.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/program.h"

using namespace plat;

namespace {

// State of one open dialog. The caller owns `edited` and `db`; `picture` belongs to this state and
// is deleted when replaced or after the dialog closes. `offset` is the picture column shown at the
// preview's left edge.
struct EditorState {
  TerrainCategory* edited = nullptr;
  TerrDB* db = nullptr;
  TerrainCategory working;
  Hgdi picture = nullptr;
  int offset = 0;
  // Setting an edit's text raises EN_CHANGE just as typing does. While this is true, category_proc
  // swallows those messages instead of storing them as input.
  bool initialising = false;
};
// Null while no dialog is open; category_proc checks it because its parameters carry no state.
EditorState* g_state = nullptr;
std::vector<ColorRef> g_presets;

void fill_presets() {
  // The list outlives the dialog, so a second opening must not append the colours again.
  if (!g_presets.empty()) return;
  const int rgbs[][3] = {{255, 255, 255}, {255, 0, 0},   {96, 0, 0},   {0, 0, 0},     {192, 192, 192},
                         {96, 96, 96},    {192, 192, 192}, {96, 96, 96}, {0, 0, 192},   {0, 0, 96},
                         {192, 192, 0},   {96, 96, 0},   {0, 192, 192}, {0, 96, 96}};
  for (const auto& c : rgbs) g_presets.push_back(rgb(c[0], c[1], c[2]));
}

// For these categories neither the letter nor the graphics type may be changed.
bool fixed_category(uint16_t id) { return id == CAT_BLANK || id == 'E'; }

// The previous bitmap is released first. Call setup_scroll afterwards, as offset and range still
// fit the old picture.
void load_picture(Hwnd d) {
  if (g_state->picture) delete_object(g_state->picture);
  const std::string path = std::string(g_state->db->directory ? g_state->db->directory : "") + "\\" +
                           (g_state->working.image_file ? g_state->working.image_file : "");
  g_state->picture = load_bitmap_file(path.c_str());
  set_dialog_item_text(d, IDC_TC_FILE, g_state->working.image_file ? g_state->working.image_file : "");
}

// The range covers the whole picture with the view as its page. Example: a picture 1600 wide in a
// view of 500 gives range 0 to 1600 and page 500, so the thumb stops near 1100, where the last
// part shows. A picture narrower than the view, or none, hides the bar.
void setup_scroll(Hwnd d) {
  g_state->offset = 0;
  Hwnd bar = dialog_item(d, IDC_TC_SCROLL);
  const int width = g_state->picture ? bitmap_size(g_state->picture).cx : 0;
  const int view = client_rect(dialog_item(d, IDC_TC_PREVIEW)).width();
  if (width < view) {
    show_window(bar, SW_HIDE);
  } else {
    ScrollInfo info;
    info.min = 0;
    info.max = width;
    info.page = view;
    info.pos = 0;
    scroll_set_info(bar, info);
    show_window(bar, SW_SHOWNORMAL);
  }
  invalidate(dialog_item(d, IDC_TC_PREVIEW));
}

void draw_preview(const DrawItemStruct* item) {
  Hwnd preview = item->hwnd_item;
  const Rect r = client_rect(preview);
  if (!g_state->picture) {
    paint_stretched_image(nullptr, preview, item->hdc);
    return;
  }
  const Size size = bitmap_size(g_state->picture);
  // The visible strip is never wider than the view. With offset 1100 in a picture 1600 wide and a
  // view of 500 it is 500; a picture 480 wide gives 480. The lower bound of 1 keeps the remainder
  // from reaching zero.
  const int w = std::min(r.width(), std::max(size.cx - g_state->offset, 1));
  Hgdi part = create_bitmap(w, size.cy);
  Hdc to = create_compatible_dc(), from = create_compatible_dc();
  Hgdi old_to = select_object(to, part), old_from = select_object(from, g_state->picture);
  bit_blt(to, 0, 0, w, size.cy, from, g_state->offset, 0, SRCCOPY);
  // GDI does not delete a bitmap that is selected into a device context, and `picture` must be
  // free for the next paint, so the old objects go back first.
  select_object(to, old_to);
  select_object(from, old_from);
  delete_dc(to);
  delete_dc(from);
  paint_stretched_image(part, preview, item->hdc);
  delete_object(part);
}

// Restores the earlier flag rather than clearing it, so a call during initialisation would not end
// the suppression early.
void show_count(Hwnd d) {
  const bool was = g_state->initialising;
  g_state->initialising = true;
  set_dialog_item_int(d, IDC_TC_COUNT, g_state->working.icon_count);
  g_state->initialising = was;
}

void init(Hwnd d, LParam lp) {
  g_state->initialising = true;
  TerrainCategory& w = g_state->working;
  w = *g_state->edited;
  // The blank category shows 16 icons while it is edited; Save stores 1 for it whatever is shown.
  if (g_state->edited->id == CAT_BLANK) w.icon_count = 16;
  fill_presets();
  set_window_text(d, "Terrain Category Editor");
  set_dialog_item_text(d, IDC_TC_FOLDER,
                       std::string("All Image Files Located In ") +
                           (g_state->db->directory ? plat::shown_path(g_state->db->directory) : ""));
  set_dialog_item_text(d, IDC_TC_ID_LABEL, "Terrain Category:");
  set_dialog_item_text(d, IDC_TC_ID, std::string(1, static_cast<char>(w.id & 0xFF)));
  set_dialog_item_text(d, IDC_TC_NAME_LABEL, "Category Name:");
  set_dialog_item_text(d, IDC_TC_NAME, w.name ? w.name : "");
  set_dialog_item_text(d, IDC_TC_TYPE_LABEL, "Graphics Type:");
  set_dialog_item_text(d, IDC_TC_COUNT_LABEL, "Number of Icons:");
  set_dialog_item_int(d, IDC_TC_COUNT, w.icon_count);
  set_dialog_item_text(d, IDC_TC_SISTER_GROUP, "Sister Terrain");
  set_dialog_item_text(d, IDC_TC_SISTER_LABEL, "Ter. Id:");
  set_dialog_item_text(d, IDC_TC_ADD, "Add");
  set_dialog_item_text(d, IDC_TC_DEL, "Del");
  set_dialog_item_text(d, IDC_TC_DESCRIPTION_LABEL, "Description");
  set_dialog_item_text(d, IDC_TC_DESCRIPTION, w.description ? w.description : "");
  set_dialog_item_text(d, IDC_TC_COLOUR_GROUP, "Pixel Color");
  set_dialog_item_text(d, IDOK, "Save");
  set_dialog_item_text(d, IDCANCEL, "Cancel");
  Hwnd id = dialog_item(d, IDC_TC_ID);
  edit_set_limit(id, 1);
  if (fixed_category(g_state->edited->id)) edit_set_read_only(id, true);
  Hwnd types = dialog_item(d, IDC_TC_TYPE);
  // The type number is stored as item data, and the selection handler reads it from there.
  for (int t = 0; t <= 5; ++t) combo_set_item_data(types, combo_add_string(types, get_category_type_text(t)), t);
  // The clamp only picks a row that exists; an out-of-range type stays in the working copy until
  // the user chooses another.
  combo_set_cur_sel(types, std::clamp(w.category_type, 0, 5));
  enable_window(types, !fixed_category(g_state->edited->id));
  // Only the type TCT_OTHER has a free icon count; the other types get theirs from
  // default_icon_count when chosen.
  edit_set_read_only(dialog_item(d, IDC_TC_COUNT), !(w.id != CAT_BLANK && w.category_type == TCT_OTHER));
  edit_set_limit(dialog_item(d, IDC_TC_SISTER_ID), 1);
  Hwnd sisters = dialog_item(d, IDC_TC_SISTERS);
  // The row shows the low byte as a letter, while the item data keeps the full id that deletion
  // looks for.
  for (uint16_t s : w.sisters)
    list_box_set_item_data(sisters, list_box_add_string(sisters, std::string(1, static_cast<char>(s & 0xFF))), s);
  load_picture(d);
  setup_scroll(d);
  g_state->initialising = false;
  (void)lp;
}

// Copies one edit's new text into the working copy. A blank letter field changes nothing, so the
// working id keeps its last accepted letter.
void field_changed(Hwnd d, int id) {
  TerrainCategory& w = g_state->working;
  const std::string text = dialog_item_text(d, id);
  switch (id) {
    case IDC_TC_ID: {
      if (fixed_category(g_state->edited->id) || text.size() != 1) return;
      const uint16_t typed = static_cast<unsigned char>(text[0]);
      if (!g_state->db->find_category(typed)) {
        w.id = typed;
      } else if (typed != w.id) {
        // If the working letter is F and the user types an M that the database already holds, F is
        // put back. The flag keeps this correction from calling field_changed again.
        g_state->initialising = true;
        set_dialog_item_text(d, IDC_TC_ID, std::string(1, static_cast<char>(w.id & 0xFF)));
        g_state->initialising = false;
      }
      return;
    }
    case IDC_TC_NAME: replace_string(w.name, text.c_str()); return;
    case IDC_TC_DESCRIPTION: replace_string(w.description, text.c_str()); return;
    case IDC_TC_COUNT:
      w.icon_count = parse_decimal(text.c_str());
      setup_scroll(d);
      return;
  }
}

LResult category_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // These two controls are painted before the shared prelude sees the message; other owner-drawn
  // buttons go on to it.
  if (msg == WM_DRAWITEM && g_state) {
    auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
    if (item->ctl_id == IDC_TC_PREVIEW) {
      draw_preview(item);
      return 1;
    }
    if (item->ctl_id == IDC_TC_COLOUR) {
      draw_colour_swatch(item, rgb(g_state->working.red, g_state->working.green, g_state->working.blue), true);
      return 1;
    }
  }
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  if (!g_state) return 0;
  switch (msg) {
    case WM_INITDIALOG: init(d, lp); return 1;
    case WM_HSCROLL: {
      const int view = client_rect(dialog_item(d, IDC_TC_PREVIEW)).width();
      const int width = g_state->picture ? bitmap_size(g_state->picture).cx : 0;
      int& off = g_state->offset;
      switch (low_word(wp)) {
        case SB_LINELEFT: off -= 1; break;
        case SB_LINERIGHT: off += 1; break;
        case SB_PAGELEFT: off -= view; break;
        case SB_PAGERIGHT: off += view; break;
        case SB_THUMBTRACK:
        // The thumb position arrives in the upper 16 bits of the parameter.
        case SB_THUMBPOSITION: off = static_cast<int>(high_word(wp)); break;
      }
      // The outer max matters for a narrow picture: width 480 and view 500 give an upper limit of
      // -20, which becomes 0. With width 1600, a page right from 1000 gives 1500 and is cut to
      // 1100.
      off = std::max(0, std::min(off, width - view));
      scroll_set_pos(dialog_item(d, IDC_TC_SCROLL), off);
      invalidate(dialog_item(d, IDC_TC_PREVIEW));
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      const unsigned code = high_word(wp);
      TerrainCategory& w = g_state->working;
      // Tested before the control ids, so no edit's change notice falls through to the button
      // cases.
      if (code == EN_CHANGE) {
        if (!g_state->initialising) field_changed(d, id);
        return 1;
      }
      switch (id) {
        case IDC_TC_TYPE:
          if (code == CBN_SELCHANGE) {
            Hwnd types = dialog_item(d, IDC_TC_TYPE);
            w.category_type = static_cast<int32_t>(combo_item_data(types, combo_cur_sel(types)));
            edit_set_read_only(dialog_item(d, IDC_TC_COUNT), w.category_type != TCT_OTHER);
            // Choosing a type replaces a count typed earlier, for TCT_OTHER too, where the new
            // value is then open to editing.
            w.icon_count = default_icon_count(w.category_type);
            show_count(d);
            setup_scroll(d);
          }
          return 1;
        case IDC_TC_ADD: {
          const std::string s = dialog_item_text(d, IDC_TC_SISTER_ID);
          if (s.size() != 1) return 1;
          const uint16_t sid = static_cast<unsigned char>(s[0]);
          // Adding a letter already in the list does nothing, so one deletion removes it
          // completely.
          if (std::find(w.sisters.begin(), w.sisters.end(), sid) != w.sisters.end()) return 1;
          w.sisters.push_back(sid);
          Hwnd list = dialog_item(d, IDC_TC_SISTERS);
          list_box_set_item_data(list, list_box_add_string(list, s), sid);
          return 1;
        }
        case IDC_TC_DEL: {
          Hwnd list = dialog_item(d, IDC_TC_SISTERS);
          const int sel = list_box_cur_sel(list);
          if (sel < 0) return 1;
          // Read before the row is deleted, because the item data goes with it. The working list
          // is then searched by id, so the two need not share an order.
          const uint16_t sid = static_cast<uint16_t>(list_box_item_data(list, sel));
          list_box_delete_string(list, sel);
          auto it = std::find(w.sisters.begin(), w.sisters.end(), sid);
          if (it != w.sisters.end()) w.sisters.erase(it);
          return 1;
        }
        case IDC_TC_COLOUR: {
          const ColorRef c = quick_pick_color(rgb(w.red, w.green, w.blue), g_presets, d);
          // A ColorRef holds red in the lowest byte, then green, then blue: rgb(0, 96, 192) is
          // 0xC06000, which splits back into 0, 96 and 192.
          w.red = static_cast<uint8_t>(c & 0xFF);
          w.green = static_cast<uint8_t>((c >> 8) & 0xFF);
          w.blue = static_cast<uint8_t>((c >> 16) & 0xFF);
          invalidate(dialog_item(d, IDC_TC_COLOUR));
          return 1;
        }
        case IDC_TC_PREVIEW: {
          std::string name;
          if (choose_image_file(g_state->db->directory, name)) {
            replace_string(w.image_file, name.c_str());
            load_picture(d);
            setup_scroll(d);
          }
          return 1;
        }
        // Both text checks come before the first write to the edited record, so a refusal leaves
        // it untouched and the dialog open with the input kept.
        case IDOK: {
          // The database file keeps the name on one line and ends the description at its end marker.
          if (breaks_db_line(w.name)) {
            editor_message("The name must fit on one line.", "", MB_OK);
            return 1;
          }
          if (breaks_db_text_lines(w.description, kDbEndDescription)) {
            editor_message(std::string("No line of the description may read ") + kDbEndDescription + ".",
                           "", MB_OK);
            return 1;
          }
          TerrainCategory& e = *g_state->edited;
          e.id = w.id;
          replace_string(e.description, w.description);
          replace_string(e.image_file, w.image_file);
          e.icon_count = e.id == CAT_BLANK ? 1 : w.icon_count;
          replace_string(e.name, w.name);
          e.category_type = w.category_type;
          e.sisters = w.sisters;
          e.red = w.red;
          e.green = w.green;
          e.blue = w.blue;
          // Result 1 is what edit_terrain_category reports as saved; Cancel ends with 0 and the
          // record as it was.
          end_dialog(d, 1);
          return 1;
        }
        case IDCANCEL: end_dialog(d, 0); return 1;
      }
      return 0;
    }
  }
  return 0;
}

}  // namespace

// Runs the dialog modally on a state held on the stack and returns true only after Save.
// `category` and `db` must stay valid until then.
bool edit_terrain_category(TerrainCategory& category, TerrDB& db) {
  EditorState state;
  state.edited = &category;
  state.db = &db;
  EditorState* outer = g_state;
  g_state = &state;
  const LResult r = show_modal_dialog(IDD_TERRAIN_CATEGORY, g_main_window, category_proc, 0);
  // Deleted only once the dialog has closed, since painting reads it until the end.
  if (state.picture) delete_object(state.picture);
  // Puts back the caller's state, or null, so that g_state does not point at this function's stack
  // after it returns.
  g_state = outer;
  return r == 1;
}
