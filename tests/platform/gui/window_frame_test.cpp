// Top-level windows are placed and measured by their frame, title bar and
// borders included: a window asked for at (0, 0) has its frame there, and a
// dialog's frame is centred over its owner's. The offscreen window system
// gives every top-level window a border, as a window manager does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"
#include "tests/support/window_rects.h"

namespace {

using namespace plat;
using testsupport::client_on_screen;
using testsupport::inside;
using testsupport::rect_text;

LResult plain_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) { return default_window_proc(w, msg, wp, lp); }

Hwnd make_top_level(const Rect& r) {
  static bool registered = register_window_class({"FramePlacement", plain_proc});
  (void)registered;
  return create_window("FramePlacement", "Framed", WS_OVERLAPPEDWINDOW, r.left, r.top, r.width(), r.height(),
                       nullptr);
}

TEST(WindowFrame, ATopLevelWindowLiesWhereItsFrameWasAskedFor) {
  struct Case {
    const char* how;
    Rect asked;
  };
  const Case cases[] = {
      {"created at the corner", {0, 0, 600, 580}},
      {"created inside", {40, 30, 440, 330}},
      {"moved after showing", {100, 60, 420, 300}},
      {"placed after showing", {20, 50, 520, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const bool at_creation = std::string(c.how).rfind("created", 0) == 0;
    Hwnd w = make_top_level(at_creation ? c.asked : Rect{300, 200, 500, 350});
    ASSERT_TRUE(w);
    show_window(w, SW_SHOWNORMAL);
    pump_pending();
    if (std::string(c.how) == "moved after showing") {
      move_window(w, c.asked.left, c.asked.top, c.asked.width(), c.asked.height());
    } else if (std::string(c.how) == "placed after showing") {
      WindowPlacement p;
      p.normal = c.asked;
      set_window_placement(w, p);
    }
    pump_pending();
    const Rect frame = window_rect(w), client = client_on_screen(w);
    EXPECT_EQ(rect_text(frame), rect_text(c.asked));
    EXPECT_EQ(rect_text(window_placement(w).normal), rect_text(c.asked));
    // The client area is the frame less its borders, inside it.
    EXPECT_TRUE(inside(client, frame)) << rect_text(client) << " in " << rect_text(frame);
    EXPECT_LT(client.width() * client.height(), frame.width() * frame.height()) << "no borders: nothing tested";
    destroy_window(w);
  }
}

constexpr DialogControl kNoControls[] = {{"Button", IDOK, 10, 10, 50, 14, WS_TABSTOP, "OK"}};
constexpr DialogTemplate kSmallDialog{4711, 160, 90, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, "Centred",
                                      kNoControls};
constexpr DialogTemplate kLargeDialog{4712, 2000, 1500, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, "Too large",
                                      kNoControls};

LResult quiet_dialog(Hwnd, unsigned, WParam, LParam) { return 0; }

TEST(WindowFrame, ADialogsFrameIsCentredOverItsOwnersAndOnTheScreen) {
  Hwnd owner = make_top_level({60, 40, 860, 640});
  show_window(owner, SW_SHOWNORMAL);
  pump_pending();
  const Rect o = window_rect(owner);

  Hwnd d = create_dialog(kSmallDialog, owner, quiet_dialog, 0);
  ASSERT_TRUE(d);
  show_window(d, SW_SHOW);
  pump_pending();
  const Rect f = window_rect(d);
  // Centred to the pixel that halving leaves.
  EXPECT_LE(std::abs((f.left + f.right) - (o.left + o.right)), 1) << rect_text(f) << " over " << rect_text(o);
  EXPECT_LE(std::abs((f.top + f.bottom) - (o.top + o.bottom)), 1) << rect_text(f) << " over " << rect_text(o);
  // The client keeps the template's size: the frame is larger.
  const Rect template_px = dialog_units_to_pixels(kSmallDialog, {0, 0, kSmallDialog.cx, kSmallDialog.cy});
  EXPECT_EQ(client_rect(d).width(), template_px.width());
  EXPECT_EQ(client_rect(d).height(), template_px.height());
  EXPECT_GT(f.height(), template_px.height());
  destroy_window(d);

  // Larger than the screen: its frame's top-left corner, title bar and all, on it.
  Hwnd big = create_dialog(kLargeDialog, owner, quiet_dialog, 0);
  ASSERT_TRUE(big);
  show_window(big, SW_SHOW);
  pump_pending();
  const Rect b = window_rect(big);
  const Rect area = work_area({b.left, b.top});
  EXPECT_EQ(b.left, area.left) << rect_text(b);
  EXPECT_EQ(b.top, area.top) << rect_text(b);
  destroy_window(big);
  destroy_window(owner);
}

}  // namespace
