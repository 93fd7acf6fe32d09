// The layout checks every dialog template passes: each control inside its
// dialog, no two overlapping unless a group box frames the other, captions that
// fit. Header-only: the test programs that include it link the shell.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"

namespace dialogchecks {

using namespace plat;

// A dialog procedure with only the common look every dialog starts with:
// colours and owner-drawn buttons.
inline LResult plain_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
    draw_owner_button(d, static_cast<int>(item->ctl_id), item);
    return 1;
  }
  return msg == WM_INITDIALOG ? 1 : 0;
}

// A template built as its screen shows it: a child template inside a window of
// its own size (parent), a top-level one alone (parent null).
struct Built {
  Hwnd dialog = nullptr;
  Hwnd parent = nullptr;
  Hwnd picture() const { return parent ? parent : dialog; }
  void destroy() {
    if (dialog) destroy_window(dialog);
    if (parent) destroy_window(parent);
    dialog = parent = nullptr;
  }
};
inline Built build_as_shown(const DialogTemplate& t, DlgProc proc = plain_proc) {
  Built b;
  if (t.style & WS_CHILD) {
    const Rect r = dialog_units_to_pixels(t, Rect{0, 0, t.cx, t.cy});
    b.parent = create_window("Static", "", WS_POPUP | WS_VISIBLE, 0, 0, r.width(), r.height(), nullptr);
  }
  b.dialog = create_dialog(t, b.parent, proc, 0);
  return b;
}

// Control ids the template gives more than one control; unnamed static texts
// (-1, 0xFFFF) may repeat.
inline std::vector<int> repeated_ids(const DialogTemplate& t) {
  std::vector<int> seen, repeated;
  for (const DialogControl& c : t.controls) {
    if (c.id == -1 || c.id == 0xFFFF) continue;
    if (std::find(seen.begin(), seen.end(), c.id) != seen.end())
      repeated.push_back(c.id);
    else
      seen.push_back(c.id);
  }
  return repeated;
}

// One control as the dialog shows it, in the dialog's client coordinates.
struct Placed {
  Hwnd window;
  std::string name;  // for the messages
  std::string class_name;
  unsigned style;
  std::string text;
  Rect rect;
};

inline std::vector<Placed> placed_controls(Hwnd d) {
  std::vector<Placed> out;
  for (Hwnd c : child_windows(d)) {
    if (!is_visible(c)) continue;
    Rect screen = window_rect(c);
    Point tl = screen_to_client(d, Point{screen.left, screen.top});
    Placed p{c, "", window_class_name(c), window_style(c), window_text(c),
             Rect{tl.x, tl.y, tl.x + screen.width(), tl.y + screen.height()}};
    p.name = p.class_name + " " + std::to_string(control_id(c)) + (p.text.empty() ? "" : " \"" + p.text + "\"");
    out.push_back(p);
  }
  return out;
}

inline bool is_group_box(const Placed& p) { return p.class_name == WC_BUTTON && (p.style & BS_TYPEMASK) == BS_GROUPBOX; }
inline bool is_owner_button(const Placed& p) { return p.class_name == WC_BUTTON && (p.style & BS_TYPEMASK) == BS_OWNERDRAW; }
inline bool contains(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}
inline bool overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// A tab control frames the controls of its pages: wholly inside it and clear
// of its tabs.
inline bool tab_control_frames(Hwnd d, const Placed& tab, const Placed& other) {
  if (tab.class_name != WC_TABCONTROL || !contains(tab.rect, other.rect)) return false;
  for (int i = 0; i < tab_count(tab.window); ++i) {
    const Rect r = tab_item_rect(tab.window, i);
    const Point tl = screen_to_client(d, client_to_screen(tab.window, Point{r.left, r.top}));
    const Rect item{tl.x, tl.y, tl.x + r.width(), tl.y + r.height()};
    if (overlaps(item, other.rect)) return false;
  }
  return true;
}
inline std::string text_of(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Every control inside the dialog, and no two covering each other unless a
// group box or a tab control frames the other.
inline std::vector<std::string> layout_faults(Hwnd d) {
  std::vector<std::string> faults;
  const Rect client = client_rect(d);
  const std::vector<Placed> controls = placed_controls(d);
  for (const Placed& c : controls)
    if (!contains(client, c.rect))
      faults.push_back(c.name + " at " + text_of(c.rect) + " leaves the dialog " + text_of(client));
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const Placed& a = controls[i];
      const Placed& b = controls[j];
      if (!overlaps(a.rect, b.rect)) continue;
      if ((is_group_box(a) && contains(a.rect, b.rect)) || (is_group_box(b) && contains(b.rect, a.rect))) continue;
      if (tab_control_frames(d, a, b) || tab_control_frames(d, b, a)) continue;
      faults.push_back(a.name + " at " + text_of(a.rect) + " and " + b.name + " at " + text_of(b.rect) + " overlap");
    }
  return faults;
}

// Captions that do not fit their control: static texts word-wrap in the
// dialog's font; owner-drawn buttons draw theirs word-wrapped in the drawing
// font inside their one-pixel frame; check boxes, radio buttons and group
// boxes show one line beside their mark or on their frame.
inline std::vector<std::string> clipped_texts(Hwnd d) {
  std::vector<std::string> faults;
  Hdc dc = create_compatible_dc();
  for (const Placed& c : placed_controls(d)) {
    if (c.text.empty()) continue;
    const int w = c.rect.width(), h = c.rect.height();
    Size need{};
    int room_w = w, room_h = h;
    if (c.class_name == WC_STATIC) {
      if ((c.style & SS_TYPEMASK) == SS_BITMAP) continue;
      need = window_text_size(c.window, c.text, w);
    } else if (is_owner_button(c)) {
      room_w = w - 2;
      room_h = h - 2;
      Rect r{0, 0, room_w, 0};
      need.cy = draw_text(dc, c.text, r, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
      std::size_t start = 0;
      while (start <= c.text.size()) {
        std::size_t end = c.text.find(' ', start);
        if (end == std::string::npos) end = c.text.size();
        need.cx = std::max(need.cx, text_extent(dc, c.text.substr(start, end - start)).cx);
        start = end + 1;
      }
    } else if (c.class_name == WC_BUTTON) {
      const unsigned kind = c.style & BS_TYPEMASK;
      need = window_text_size(c.window, c.text);
      if (kind == BS_GROUPBOX) room_w = w - 16;
      else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
        room_w = w - 20;
      else
        room_w = w - 8;
      if (kind == BS_GROUPBOX) room_h = h;
    } else {
      continue;
    }
    if (need.cx > room_w || need.cy > room_h)
      faults.push_back(c.name + " needs " + std::to_string(need.cx) + "x" + std::to_string(need.cy) + " but has " +
                       std::to_string(room_w) + "x" + std::to_string(room_h));
  }
  delete_dc(dc);
  return faults;
}

}  // namespace dialogchecks
