/*
 * Lets the user choose a colour by its three components or from a palette list. quick_pick_color
 * keeps a QuickPickState on its stack and passes its address to the modal dialog, whose procedure
 * stores it as window user data. Typing, spin arrows and list choices all end in the state's rgb
 * array, from which the swatch is repainted. The setting flag tells the dialog's own writes to a
 * field from the user's typing.
 */
#include "shell/quick_pick.h"

#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/texts.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"

namespace {

constexpr plat::DialogControl kQuickPickControls[] = {
    {"Button", IDC_QP_SWATCH, 100, 8, 40, 40, plat::BS_OWNERDRAW, ""},
    {"Static", IDC_QP_RED_LABEL, 8, 10, 30, 8, plat::SS_LEFT, "Red"},
    {"Edit", IDC_QP_RED, 42, 8, 30, 12, plat::ES_NUMBER | plat::WS_TABSTOP, ""},
    {"msctls_updown32", IDC_QP_RED_SPIN, 72, 8, 10, 12, 0, ""},
    {"Static", IDC_QP_GREEN_LABEL, 8, 24, 30, 8, plat::SS_LEFT, "Green"},
    {"Edit", IDC_QP_GREEN, 42, 22, 30, 12, plat::ES_NUMBER | plat::WS_TABSTOP, ""},
    {"msctls_updown32", IDC_QP_GREEN_SPIN, 72, 22, 10, 12, 0, ""},
    {"Static", IDC_QP_BLUE_LABEL, 8, 38, 30, 8, plat::SS_LEFT, "Blue"},
    {"Edit", IDC_QP_BLUE, 42, 36, 30, 12, plat::ES_NUMBER | plat::WS_TABSTOP, ""},
    {"msctls_updown32", IDC_QP_BLUE_SPIN, 72, 36, 10, 12, 0, ""},
    {"Static", IDC_QP_PALETTE_LABEL, 8, 58, 40, 8, plat::SS_LEFT, "Quick Pick"},
    {"ComboBox", IDC_QP_PALETTE, 50, 56, 90, 80,
     plat::CBS_DROPDOWNLIST | plat::CBS_OWNERDRAWFIXED | plat::WS_VSCROLL | plat::WS_TABSTOP, ""},
    {"Button", plat::IDOK, 22, 78, 50, 14, plat::BS_OWNERDRAW | plat::WS_TABSTOP, "OK"},
    {"Button", plat::IDCANCEL, 78, 78, 50, 14, plat::BS_OWNERDRAW | plat::WS_TABSTOP, "Cancel"},
};
constexpr plat::DialogTemplate kQuickPick{IDD_QUICK_PICK, 150, 100, "MS Sans Serif", 8,
                                          plat::WS_POPUP | plat::WS_CAPTION | plat::WS_SYSMENU, "Quick Pick Color",
                                          kQuickPickControls};

// Index 0, 1 and 2 mean red, green and blue here, in kSpins and in the state's rgb alike, so the
// three orders must agree.
constexpr int kFields[3] = {IDC_QP_RED, IDC_QP_GREEN, IDC_QP_BLUE};
constexpr int kSpins[3] = {IDC_QP_RED_SPIN, IDC_QP_GREEN_SPIN, IDC_QP_BLUE_SPIN};

plat::Hwnd g_quick_pick = nullptr;

// Null until WM_INITDIALOG has stored the pointer. Messages can arrive earlier, so the other
// handlers that use the state test it first.
QuickPickState* state_of(plat::Hwnd d) { return reinterpret_cast<QuickPickState*>(plat::window_user_data(d)); }

// Writing the field sends EN_CHANGE at once, inside this call. The flag makes the WM_COMMAND
// handler leave that one alone, since rgb already holds the value.
void show_component(plat::Hwnd d, QuickPickState& s, int i) {
  s.setting = true;
  plat::set_dialog_item_int(d, kFields[i], s.rgb[i]);
  s.setting = false;
  plat::updown_set_pos(plat::dialog_item(d, kSpins[i]), s.rgb[i]);
}

// The swatch is owner-drawn and shows a new colour only when it is painted again.
void repaint_swatch(plat::Hwnd d) {
  if (plat::Hwnd w = plat::dialog_item(d, IDC_QP_SWATCH)) plat::invalidate(w);
}

// The brush lasts for one call; every list item painted would otherwise leave a GDI object behind.
void fill_item(plat::Hdc dc, const plat::Rect& r, plat::ColorRef c) {
  plat::Hgdi brush = plat::create_solid_brush(c);
  plat::fill_rect(dc, r, brush);
  plat::delete_object(brush);
}

}  // namespace

plat::Hwnd quick_pick_window() { return g_quick_pick; }

void register_quick_pick_template() { plat::register_dialog_template(&kQuickPick); }

void fill_default_quick_pick_palette(std::vector<plat::ColorRef>& palette) {
  // A palette that has entries is kept as it is; only an empty one gets the fourteen defaults.
  if (!palette.empty()) return;
  static constexpr int kDefault[][3] = {{255, 255, 255}, {255, 0, 0},   {96, 0, 0},     {0, 0, 0},   {192, 192, 192},
                                        {96, 96, 96},    {192, 192, 192}, {96, 96, 96}, {0, 0, 192}, {0, 0, 96},
                                        {192, 192, 0},   {96, 96, 0},   {0, 192, 192},  {0, 96, 96}};
  for (const auto& c : kDefault) palette.push_back(plat::rgb(c[0], c[1], c[2]));
}

plat::LResult quick_pick_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (plat::LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  QuickPickState* s = state_of(d);
  switch (msg) {
    case plat::WM_INITDIALOG: {
      plat::set_window_user_data(d, lp);
      g_quick_pick = d;
      // s was read before the user data was set, so it has to be taken from lp here.
      s = reinterpret_cast<QuickPickState*>(lp);
      const TextId labels[3] = {302, 303, 304};
      const int label_ids[3] = {IDC_QP_RED_LABEL, IDC_QP_GREEN_LABEL, IDC_QP_BLUE_LABEL};
      for (int i = 0; i < 3; ++i) {
        // Without a text the label keeps the English word from the template.
        if (const char* t = get_text(labels[i])) plat::set_dialog_item_text(d, label_ids[i], t);
        // Three digits still allow values up to 999; the EN_CHANGE handler deals with those above
        // 255.
        plat::edit_set_limit(plat::dialog_item(d, kFields[i]), 3);
        plat::updown_set_range(plat::dialog_item(d, kSpins[i]), 0, 255);
        show_component(d, *s, i);
      }
      plat::Hwnd combo = plat::dialog_item(d, IDC_QP_PALETTE);
      for (std::size_t i = 0; i < s->palette.size(); ++i) {
        // The strings are empty because items are painted as colours. The list is not sorted, so
        // an item's position is also its index in the palette.
        int at = plat::combo_add_string(combo, "");
        plat::combo_set_item_data(combo, at, static_cast<plat::LParam>(s->palette[i]));
      }
      return 1;
    }
    case plat::WM_DESTROY:
      // Clears the handle only if it is still this dialog's, so a newer one is not forgotten.
      if (g_quick_pick == d) g_quick_pick = nullptr;
      return 1;
    case plat::WM_DRAWITEM: {
      auto* item = reinterpret_cast<const plat::DrawItemStruct*>(lp);
      if (!s || !item) return 1;
      if (item->ctl_id == IDC_QP_SWATCH) {
        draw_colour_swatch(item, plat::rgb(s->rgb[0], s->rgb[1], s->rgb[2]), false);
      } else if (item->ctl_id == IDC_QP_PALETTE) {
        plat::ColorRef c = plat::rgb(255, 255, 255);
        // With nothing selected the closed list is drawn with a negative item id, and stays white.
        if (item->item_id >= 0 && static_cast<std::size_t>(item->item_id) < s->palette.size())
          c = s->palette[static_cast<std::size_t>(item->item_id)];
        fill_item(item->hdc, item->rc_item, c);
      } else {
        draw_owner_button(d, plat::IDOK, item);
        draw_owner_button(d, plat::IDCANCEL, item);
      }
      return 1;
    }
    case plat::WM_NOTIFY: {
      auto* hdr = reinterpret_cast<plat::NotifyHeader*>(lp);
      if (!s || !hdr || hdr->code != plat::UDN_DELTAPOS) return 0;
      for (int i = 0; i < 3; ++i) {
        if (static_cast<int>(hdr->id) != kSpins[i]) continue;
        auto* ud = reinterpret_cast<plat::NotifyUpDown*>(lp);
        // Ctrl wins when both keys are held.
        int step = plat::ctrl_held() ? 10 : plat::shift_held() ? 5 : 1;
        int v = s->rgb[i];
        if (ud->delta > 0)
          v += step;
        else if (ud->delta < 0 && v != 0)
          v -= step;
        // Keeps the component within 0 to 255. At 250 a step up with Ctrl gives 260 and is stored
        // as 255; at 3 a step down with Shift gives -2 and is stored as 0.
        s->rgb[i] = v < 0 ? 0 : v > 255 ? 255 : v;
        show_component(d, *s, i);
        repaint_swatch(d);
        return 1;  // the control does not step by itself
      }
      return 0;
    }
    case plat::WM_COMMAND: {
      int id = static_cast<int>(plat::low_word(wp));
      unsigned code = plat::high_word(wp);
      if (!s) return 0;
      for (int i = 0; i < 3; ++i) {
        if (id != kFields[i] || code != plat::EN_CHANGE) continue;
        // This change came from show_component, not from typing.
        if (s->setting) return 1;
        bool ok = false;
        int v = plat::dialog_item_int(d, id, &ok);
        // An emptied field counts as 0 but is left empty, so the user can go on typing.
        if (!ok) v = 0;
        // Typing 300 lands here: the field is set to "0", which sends a second EN_CHANGE, and that
        // inner pass stores 0 and moves the spin control.
        if (v < 0 || v > 255) {
          // Through the notification again, so that the component follows the field.
          plat::set_dialog_item_text(d, id, "0");
          return 1;
        }
        s->rgb[i] = v;
        // The field already shows what was typed, so only the spin control and the swatch have to
        // follow.
        plat::updown_set_pos(plat::dialog_item(d, kSpins[i]), v);
        repaint_swatch(d);
        return 1;
      }
      if (id == IDC_QP_PALETTE && code == plat::CBN_SELCHANGE) {
        int sel = plat::combo_cur_sel(plat::dialog_item(d, IDC_QP_PALETTE));
        if (sel >= 0 && static_cast<std::size_t>(sel) < s->palette.size()) {
          plat::ColorRef c = s->palette[static_cast<std::size_t>(sel)];
          s->rgb[0] = plat::red_of(c);
          s->rgb[1] = plat::green_of(c);
          s->rgb[2] = plat::blue_of(c);
          // All of rgb is set before the fields are rewritten, so the three fields and spin
          // controls change to one consistent colour.
          for (int i = 0; i < 3; ++i) show_component(d, *s, i);
          repaint_swatch(d);
        }
        return 1;
      }
      // rgb has followed each change, so OK has nothing to collect and only ends the dialog.
      if (id == plat::IDOK) {
        plat::end_dialog(d, plat::IDOK);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        plat::end_dialog(d, plat::IDCANCEL);
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

// The state can live on the stack because the modal call returns only after the dialog has closed.
// The palette is copied, so filling in the defaults leaves the caller's list untouched.
plat::ColorRef quick_pick_color(plat::ColorRef initial, const std::vector<plat::ColorRef>& palette,
                                plat::Hwnd owner) {
  QuickPickState s;
  s.rgb[0] = plat::red_of(initial);
  s.rgb[1] = plat::green_of(initial);
  s.rgb[2] = plat::blue_of(initial);
  s.palette = palette;
  fill_default_quick_pick_palette(s.palette);
  register_quick_pick_template();
  plat::LResult r = show_modal_dialog(kQuickPick.id, owner, quick_pick_dialog_proc, reinterpret_cast<plat::LParam>(&s));
  // Any result other than OK gives back the initial colour, whatever was changed in the dialog.
  if (r != plat::IDOK) return initial;
  return plat::rgb(s.rgb[0], s.rgb[1], s.rgb[2]);
}
