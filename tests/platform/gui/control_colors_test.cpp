// The colour messages and owner drawing decide what a dialog shows.
#include <gtest/gtest.h>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"

namespace {

using namespace plat;

constexpr int ID_LABEL = 501, ID_READONLY = 502, ID_BUTTON = 503;
constexpr DialogControl kControls[] = {
    {"Static", ID_LABEL, 5, 5, 60, 10, SS_LEFT, ""},
    {"Edit", ID_READONLY, 5, 20, 60, 12, ES_READONLY, ""},
    {"Button", ID_BUTTON, 5, 40, 50, 14, BS_OWNERDRAW, "Go"},
};
constexpr DialogTemplate kColours{9300, 120, 70, "MS Sans Serif", 8, WS_POPUP | WS_VISIBLE, "Colours", kControls};

const ColorRef kDialog = rgb(10, 60, 110), kStatic = rgb(200, 180, 20), kReadOnly = rgb(90, 200, 90),
               kButtonUp = rgb(160, 30, 30);

Hgdi g_dialog_brush, g_static_brush, g_readonly_brush;

LResult colour_proc(Hwnd, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case WM_INITDIALOG: return 1;
    case WM_CTLCOLORDLG: return reinterpret_cast<LResult>(g_dialog_brush);
    case WM_CTLCOLORSTATIC: {
      Hwnd control = reinterpret_cast<Hwnd>(lp);
      set_bk_color(reinterpret_cast<Hdc>(wp), kStatic);
      // A read-only edit sends the static colour message too.
      return reinterpret_cast<LResult>(window_class_name(control) == "Edit" ? g_readonly_brush : g_static_brush);
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DrawItemStruct*>(lp);
      if (dis->ctl_id != ID_BUTTON) return 0;
      Hgdi b = create_solid_brush(kButtonUp);
      fill_rect(dis->hdc, dis->rc_item, b);
      delete_object(b);
      return 1;
    }
    default: return 0;
  }
}

TEST(ControlColors, DialogStaticReadOnlyEditAndOwnerButtonPaintAsTheProcedureSays) {
  g_dialog_brush = create_solid_brush(kDialog);
  g_static_brush = create_solid_brush(kStatic);
  g_readonly_brush = create_solid_brush(kReadOnly);
  Hwnd d = create_dialog(kColours, nullptr, colour_proc, 0);
  ASSERT_NE(d, nullptr);
  pump_pending();
  Rect client = client_rect(d);
  EXPECT_EQ(window_pixel(d, client.right - 3, client.bottom - 3), kDialog);
  EXPECT_EQ(window_pixel(dialog_item(d, ID_LABEL), 2, 2), kStatic);
  Rect e = client_rect(dialog_item(d, ID_READONLY));
  EXPECT_EQ(window_pixel(dialog_item(d, ID_READONLY), e.width() / 2, e.height() / 2), kReadOnly);
  Rect b = client_rect(dialog_item(d, ID_BUTTON));
  EXPECT_EQ(window_pixel(dialog_item(d, ID_BUTTON), b.width() / 2, b.height() / 2), kButtonUp);
  destroy_window(d);
  delete_object(g_dialog_brush);
  delete_object(g_static_brush);
  delete_object(g_readonly_brush);
}

}  // namespace
