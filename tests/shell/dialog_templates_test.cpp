// Every registered dialog template builds headless, its control ids are unique,
// its controls lie inside it without covering each other, their captions fit,
// and it renders to a PNG under the build tree's screenshots folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/core/files.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "settings/settings_loader.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;

// The common look every dialog procedure starts with: colours and owner-drawn buttons.
LResult plain_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
    draw_owner_button(d, static_cast<int>(item->ctl_id), item);
    return 1;
  }
  return msg == WM_INITDIALOG ? 1 : 0;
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

std::vector<Placed> placed_controls(Hwnd d) {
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

bool is_group_box(const Placed& p) { return p.class_name == WC_BUTTON && (p.style & BS_TYPEMASK) == BS_GROUPBOX; }
bool is_owner_button(const Placed& p) { return p.class_name == WC_BUTTON && (p.style & BS_TYPEMASK) == BS_OWNERDRAW; }
bool contains(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}
bool overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
std::string text_of(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Every control inside the dialog, and no two covering each other unless a
// group box frames the other whole.
std::vector<std::string> layout_faults(Hwnd d) {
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
      faults.push_back(a.name + " at " + text_of(a.rect) + " and " + b.name + " at " + text_of(b.rect) + " overlap");
    }
  return faults;
}

// Captions that do not fit their control: static texts word-wrap in the
// dialog's font; owner-drawn buttons draw theirs word-wrapped in the drawing
// font inside their one-pixel frame; check boxes, radio buttons and group
// boxes show one line beside their mark or on their frame.
std::vector<std::string> clipped_texts(Hwnd d) {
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

TEST(DialogTemplates, EveryRegisteredTemplateBuildsAndRenders) {
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(make_directories(folder));
  register_shell_dialog_templates();
  // The colours of the installation's settings, as the program shows them.
  testsupport::TempInstall install;
  load_properties();
  delete_color_scheme();
  create_color_scheme();
  std::vector<const DialogTemplate*> templates = registered_dialog_templates();
  ASSERT_FALSE(templates.empty());
  for (const DialogTemplate* t : templates) {
    SCOPED_TRACE("dialog " + std::to_string(t->id));
    std::set<int> ids;
    for (const DialogControl& c : t->controls) {
      if (c.id == -1 || c.id == 0xFFFF) continue;  // unnamed static texts
      EXPECT_TRUE(ids.insert(c.id).second) << "control id " << c.id << " twice";
    }
    // Child templates are shown inside a parent, as their screens place them.
    Hwnd parent = nullptr;
    if (t->style & WS_CHILD) {
      Rect r = dialog_units_to_pixels(*t, Rect{0, 0, t->cx, t->cy});
      parent = create_window("Static", "", WS_POPUP | WS_VISIBLE, 0, 0, r.width(), r.height(), nullptr);
    }
    Hwnd d = create_dialog(*t, parent, plain_proc, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(child_windows(d).size(), t->controls.size());
    show_window(d, SW_SHOW);
    pump_pending();
    for (const std::string& fault : layout_faults(d)) ADD_FAILURE() << fault;
    for (const std::string& fault : clipped_texts(d)) ADD_FAILURE() << fault;
    const std::string png = join_path(folder, "dialog_" + std::to_string(t->id) + ".png");
    EXPECT_TRUE(save_window_png(parent ? parent : d, png));
    EXPECT_TRUE(path_exists(png));
    destroy_window(d);
    if (parent) destroy_window(parent);
  }
  delete_color_scheme();
}

// The checks themselves find what they look for.
TEST(DialogTemplates, TheLayoutChecksFindOverlapsStrayControlsAndClippedTexts) {
  static constexpr DialogControl kBad[] = {
      {"Button", 10, 5, 5, 100, 40, BS_GROUPBOX, "Frame"},
      {"Edit", 11, 12, 18, 40, 12, 0, ""},                                  // inside the frame: fine
      {"Edit", 12, 80, 30, 40, 12, 0, ""},                                  // half out of the frame
      {"Static", 13, 130, 5, 20, 8, SS_LEFT, "A caption far too long"},    // clipped
      {"Button", 14, 150, 60, 40, 14, BS_OWNERDRAW, "Button"},             // leaves the dialog
      {"Button", 15, 5, 60, 30, 14, BS_AUTOCHECKBOX, "Check this box"},     // clipped beside its mark
  };
  static constexpr DialogTemplate kBadTemplate{9999, 160, 76, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, "Bad",
                                               kBad};
  Hwnd d = create_dialog(kBadTemplate, nullptr, plain_proc, 0);
  ASSERT_NE(d, nullptr);
  show_window(d, SW_SHOW);
  pump_pending();
  const std::vector<std::string> layout = layout_faults(d);
  const std::vector<std::string> clipped = clipped_texts(d);
  auto mentions = [](const std::vector<std::string>& faults, const std::string& what) {
    return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(what) != std::string::npos; });
  };
  EXPECT_EQ(layout.size(), 2u) << testing::PrintToString(layout);
  EXPECT_TRUE(mentions(layout, "Edit 12")) << testing::PrintToString(layout);
  EXPECT_TRUE(mentions(layout, "Button 14 \"Button\" at")) << testing::PrintToString(layout);
  EXPECT_FALSE(mentions(layout, "Edit 11"));
  EXPECT_TRUE(mentions(clipped, "Static 13")) << testing::PrintToString(clipped);
  EXPECT_TRUE(mentions(clipped, "Button 15")) << testing::PrintToString(clipped);
  EXPECT_FALSE(mentions(clipped, "Button 10"));
  destroy_window(d);
}

}  // namespace
