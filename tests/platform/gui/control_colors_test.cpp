// The colour messages and owner drawing decide what a dialog shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "tests/support/screenshots.h"

namespace {

using namespace plat;

// Three tests create dialogs from constant templates, let the dialog procedures answer the
// painting messages, and read the resulting pixels back. The brushes and the current scheme reach
// the procedures through file-scope variables, which must be filled before create_dialog. Painting
// happens while messages are pumped, so pump_pending has to run before a pixel is read. The tests
// own the brushes and delete them once the dialog is gone. The last test judges labels by
// comparing pictures taken with and without the text.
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
      // The text background is set for both kinds of control, but both have empty texts here, so
      // the pixels read later show the returned brush.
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
  // The controls end at 65 by 54 dialog units in a 120 by 70 dialog, so this corner holds nothing
  // but the dialog's background.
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

constexpr int ID_LIST = 601;
constexpr DialogControl kListControls[] = {
    {"SysListView32", ID_LIST, 0, 0, 100, 80, LVS_REPORT, ""},
};
constexpr DialogTemplate kStriped{9301, 100, 80, "MS Sans Serif", 8, WS_POPUP | WS_VISIBLE, "Striped", kListControls};
const ColorRef kStripe = rgb(220, 230, 255), kCell = rgb(250, 200, 0);

// Odd rows striped at the item stage; one cell coloured at the sub-item stage.
LResult striped_proc(Hwnd d, unsigned msg, WParam, LParam lp) {
  if (msg == WM_INITDIALOG) {
    Hwnd lv = dialog_item(d, ID_LIST);
    list_view_insert_column(lv, 0, "A", 60);
    list_view_insert_column(lv, 1, "B", 60);
    for (int i = 0; i < 3; ++i) list_view_insert_item(lv, i, "");
    return 1;
  }
  // lp points to a notification record only for WM_NOTIFY, and to the larger custom draw record
  // only for NM_CUSTOMDRAW, so both are tested, in that order, before the cast.
  if (msg != WM_NOTIFY || reinterpret_cast<NotifyHeader*>(lp)->code != NM_CUSTOMDRAW) return 0;
  auto* cd = reinterpret_cast<NotifyListViewCustomDraw*>(lp);
  if (cd->draw_stage == CDDS_ITEMPREPAINT) {
    if (cd->item % 2) cd->back_color = kStripe;
    // Asks for a further notification per cell; without it the sub-item stage below would not be
    // reached and the cell would stay uncoloured.
    return CDRF_NOTIFYSUBITEMDRAW;
  }
  if (cd->draw_stage == CDDS_SUBITEMPREPAINT && cd->item == 2 && cd->subitem == 1) cd->back_color = kCell;
  return CDRF_DODEFAULT;
}

// The colours met going down one pixel column, each run once.
std::vector<ColorRef> runs_down(Hwnd w, int x) {
  std::vector<ColorRef> out;
  for (int y = 0; y < client_rect(w).height(); ++y) {
    ColorRef c = window_pixel(w, x, y);
    if (out.empty() || out.back() != c) out.push_back(c);
  }
  return out;
}
bool holds_in_order(const std::vector<ColorRef>& runs, const std::vector<ColorRef>& wanted) {
  // at counts the wanted colours met so far, and other runs are skipped. With runs header, white,
  // stripe, white and wanted white, stripe, white it goes 0, 1, 2, 3 and the result is true, so a
  // header or a line between rows does no harm. An empty wanted list is held by anything.
  std::size_t at = 0;
  for (ColorRef c : runs)
    if (at < wanted.size() && c == wanted[at]) ++at;
  return at == wanted.size();
}

TEST(ControlColors, ListViewRowsAndCellsTakeTheCustomDrawColours) {
  Hwnd d = create_dialog(kStriped, nullptr, striped_proc, 0);
  ASSERT_NE(d, nullptr);
  pump_pending();
  Hwnd lv = dialog_item(d, ID_LIST);
  // Both columns are 60 pixels wide, so x = 20 falls in column A and x = 80 in column B. The items
  // have no text that could add colours of its own.
  std::vector<ColorRef> first = runs_down(lv, 20), second = runs_down(lv, 80);
  // Column A: white row 0, striped row 1, white row 2; column B: the cell of row 2 below the stripe.
  EXPECT_TRUE(holds_in_order(first, {0xFFFFFF, kStripe, 0xFFFFFF}));
  EXPECT_TRUE(std::find(first.begin(), first.end(), kCell) == first.end());
  EXPECT_TRUE(holds_in_order(second, {kStripe, kCell}));
  destroy_window(d);
}

}  // namespace

namespace {

// Disabled controls of every kind we paint, on the colours a dialog gives them.
constexpr int ID_CHECK = 701, ID_RADIO = 702, ID_PUSH = 703, ID_GROUP = 704, ID_STATIC = 705, ID_EDIT = 706,
              ID_READ_ONLY = 707;
constexpr DialogControl kDisabledControls[] = {
    {"Button", ID_CHECK, 5, 5, 60, 12, BS_AUTOCHECKBOX, "U"},
    {"Button", ID_RADIO, 5, 20, 60, 12, BS_AUTORADIOBUTTON | WS_GROUP, "Radio"},
    {"Button", ID_PUSH, 5, 35, 60, 14, BS_PUSHBUTTON, "Push"},
    {"Button", ID_GROUP, 75, 5, 70, 44, BS_GROUPBOX, "Group"},
    {"Static", ID_STATIC, 5, 55, 60, 10, SS_LEFT, "Label"},
    {"Edit", ID_EDIT, 5, 68, 60, 12, 0, "4242"},
    {"Edit", ID_READ_ONLY, 75, 68, 60, 12, ES_READONLY, "4242"},
};
constexpr DialogTemplate kDisabled{9302, 150, 85, "MS Sans Serif", 8, WS_POPUP | WS_VISIBLE, "Disabled",
                                   kDisabledControls};

// One set of colours for a run. When answers is false the procedure returns 0 and does not use
// back and text.
struct Scheme {
  const char* name;
  bool answers;  // the procedure answers the colour messages with a brush
  ColorRef back, text;
};
Scheme g_scheme;
Hgdi g_back_brush;

LResult disabled_proc(Hwnd, unsigned msg, WParam wp, LParam) {
  switch (msg) {
    case WM_INITDIALOG: return 1;
    // All four messages get the same answer, so it makes no difference which of them a control
    // sends once it is disabled or read-only.
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      if (!g_scheme.answers) return 0;
      set_bk_color(reinterpret_cast<Hdc>(wp), g_scheme.back);
      set_text_color(reinterpret_cast<Hdc>(wp), g_scheme.text);
      return reinterpret_cast<LResult>(g_back_brush);
    default: return 0;
  }
}

// The weights add up to 1000, so the result runs from 0 to 255. Red is the low byte: rgb(10, 40,
// 90) gives (2990 + 23480 + 10260) / 1000 = 36.
int luminance(ColorRef c) {
  return (299 * static_cast<int>(c & 0xFF) + 587 * static_cast<int>((c >> 8) & 0xFF) +
          114 * static_cast<int>((c >> 16) & 0xFF)) / 1000;
}

// The strongest difference in brightness between the control's pixels with
// its text and the same pixels without it: what its label adds to the picture.
// Read from the dialog's picture: a control that paints no background shows
// the dialog's through.
int label_contrast(Hwnd dialog, Hwnd control) {
  const std::string text = window_text(control);
  const Point at = screen_to_client(dialog, client_to_screen(control, {0, 0}));
  const Rect own = client_rect(control);
  const Rect r{at.x, at.y, at.x + own.width(), at.y + own.height()};
  // This picture must be taken before the text is cleared, and each change needs a pump so that
  // the repaint is done before the next read.
  const std::vector<ColorRef> with = window_pixels(dialog, r);
  set_window_text(control, "");
  pump_pending();
  const std::vector<ColorRef> without = window_pixels(dialog, r);
  // The text is put back because every control is measured twice, enabled and then disabled, and
  // the screenshot shows the labels.
  set_window_text(control, text);
  pump_pending();
  // Stays 0 if the text changes no pixel. The difference is absolute, so a label lighter than its
  // background counts like a darker one.
  int best = 0;
  for (std::size_t i = 0; i < with.size() && i < without.size(); ++i)
    best = std::max(best, std::abs(luminance(with[i]) - luminance(without[i])));
  return best;
}

// A disabled control's label stays readable: grey, but clearly apart from
// the background, on the colours a procedure gives and on the stock ones.
TEST(ControlColors, DisabledLabelsStandClearOfTheirBackground) {
  const Scheme schemes[] = {
      {"stock colours", false, 0, 0},
      {"light grey, black text", true, rgb(192, 192, 192), rgb(0, 0, 0)},
      {"the game's grey, black text", true, rgb(128, 128, 128), rgb(0, 0, 0)},
      {"dark blue, white text", true, rgb(10, 40, 90), rgb(255, 255, 255)},
  };
  const std::pair<int, const char*> kinds[] = {{ID_CHECK, "check box"}, {ID_RADIO, "radio button"},
                                               {ID_PUSH, "push button"}, {ID_GROUP, "group box"},
                                               {ID_STATIC, "static"},   {ID_EDIT, "edit"},
                                               {ID_READ_ONLY, "read-only edit"}};
  for (const Scheme& s : schemes) {
    SCOPED_TRACE(s.name);
    g_scheme = s;
    g_back_brush = create_solid_brush(s.back);
    Hwnd d = create_dialog(kDisabled, nullptr, disabled_proc, 0);
    ASSERT_NE(d, nullptr);
    // The check mark is in both pictures and cancels out, leaving the label alone to be measured.
    check_dialog_button(d, ID_CHECK, BST_CHECKED);
    pump_pending();
    std::vector<int> enabled;
    for (const auto& [id, kind] : kinds) enabled.push_back(label_contrast(d, dialog_item(d, id)));
    for (const auto& [id, kind] : kinds) enable_window(dialog_item(d, id), false);
    pump_pending();
    std::size_t i = 0;
    for (const auto& [id, kind] : kinds) {
      SCOPED_TRACE(kind);
      const int disabled = label_contrast(d, dialog_item(d, id));
      // On the dark blue background, brightness 36, a label pixel must reach 92 to pass; on grey
      // 128 it must be at most 72 or at least 184.
      EXPECT_GE(disabled, 56) << "enabled " << enabled[i];
      // Grey: it stands back from the enabled label.
      EXPECT_LT(disabled, enabled[i]);
      ++i;
    }
    if (s.answers && s.back == rgb(128, 128, 128)) {
      EXPECT_TRUE(save_window_png(d, testsupport::screenshot_in("platform", "disabled_controls.png").c_str()));
    }
    // The dialog goes first, since its procedure still hands out the brush as long as it can
    // paint.
    destroy_window(d);
    delete_object(g_back_brush);
  }
}

}  // namespace
