// A control's own font, and the focus notifications of lists and combo boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"

namespace {

using namespace plat;

// Two groups of tests cover how list boxes, combo boxes and list views report focus to their
// parent, and how a control uses a font given with set_window_font. Parent procedures write what
// they hear into file-scope variables; a test clears the variable, provokes a change, pumps
// messages and then reads it. Clearing has to come after the setup is pumped, or codes from the
// setup would be counted. Destroying the parent window at the end also takes its child controls.
constexpr int kControl = 41;
constexpr int kOther = 42;

// The focus codes the parent heard from the control, in order, taken as they
// arrive (a WM_NOTIFY record lives only while it is delivered).
std::vector<int> g_codes;
LResult focus_recording_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // List and combo boxes report through WM_COMMAND, with the control's id in the low word and the
  // code in the high word; codes from the other control are dropped.
  if (msg == WM_COMMAND && low_word(wp) == kControl) {
    const int code = static_cast<int>(high_word(wp));
    // CBN_KILLFOCUS needs no comparison of its own: it is 4, the same as LBN_SETFOCUS.
    if (code == static_cast<int>(LBN_SETFOCUS) || code == static_cast<int>(LBN_KILLFOCUS) ||
        code == static_cast<int>(CBN_SETFOCUS))
      g_codes.push_back(code);
  }
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NotifyHeader*>(lp);
    if (hdr->id == kControl && (hdr->code == NM_SETFOCUS || hdr->code == NM_KILLFOCUS)) g_codes.push_back(hdr->code);
  }
  return default_window_proc(w, msg, wp, lp);
}
const std::vector<int>& focus_codes() { return g_codes; }
// A top-level window of a class of its own, registered on first use.
Hwnd make_parent(const char* class_name, WndProc proc) {
  // The first registration of a name stands, so a class name must go with one procedure
  // throughout; a second procedure under the same name would not be called.
  WindowClass wc;
  wc.name = class_name;
  wc.proc = proc;
  register_window_class(wc);  // again on a later call: the class stands
  return create_window(class_name, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr);
}

TEST(ControlFocus, ListsAndCombosTellTheirParentWhenTheyGainAndLoseTheFocus) {
  // The list box runs with and without LBS_NOTIFY and expects the same codes, so focus reports
  // must not hang on that style.
  struct Case {
    const char* cls;
    unsigned style;
    int set_code;
    int kill_code;
  };
  // LBN_KILLFOCUS and CBN_SETFOCUS share the value 4 and CBN_KILLFOCUS is 4 too;
  // the codes are told apart by the control that sends them.
  const Case cases[] = {
      {WC_LISTBOX, LBS_NOTIFY, static_cast<int>(LBN_SETFOCUS), static_cast<int>(LBN_KILLFOCUS)},
      {WC_LISTBOX, 0, static_cast<int>(LBN_SETFOCUS), static_cast<int>(LBN_KILLFOCUS)},
      {WC_COMBOBOX, CBS_DROPDOWNLIST, static_cast<int>(CBN_SETFOCUS), static_cast<int>(CBN_KILLFOCUS)},
      {WC_LISTVIEW, LVS_REPORT, NM_SETFOCUS, NM_KILLFOCUS},
  };
  EXPECT_EQ(LBN_SETFOCUS, 4u);
  EXPECT_EQ(LBN_KILLFOCUS, 5u);
  EXPECT_EQ(CBN_SETFOCUS, 3u);
  EXPECT_EQ(CBN_KILLFOCUS, 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " style " + std::to_string(c.style));
    Hwnd w = make_parent("FocusCodeParent", focus_recording_proc);
    ASSERT_NE(w, nullptr);
    Hwnd control = create_window(c.cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, 10, 10, 120, 80, w, kControl);
    Hwnd other = create_window(WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 150, 10, 100, 20, w, kOther);
    ASSERT_NE(control, nullptr);
    // The focus starts on the edit, so that the move to the control is a real gain.
    set_focus(other);
    pump_pending();
    g_codes.clear();
    set_focus(control);
    pump_pending();
    // Whole lists are compared, so a code sent twice fails too. The combo box gives {3} here and
    // {3, 4} after the focus leaves.
    EXPECT_EQ(focus_codes(), (std::vector<int>{c.set_code}));
    EXPECT_EQ(focus_window(), control);
    set_focus(other);
    pump_pending();
    EXPECT_EQ(focus_codes(), (std::vector<int>{c.set_code, c.kill_code}));
    // Focus that stays where it is tells nothing.
    set_focus(other);
    pump_pending();
    EXPECT_EQ(focus_codes().size(), 2u);
    destroy_window(w);
  }
}

TEST(ControlFocus, SettingAFontDoesNotMoveTheFocus) {
  Hwnd w = make_parent("FocusCodeParent", focus_recording_proc);
  Hwnd list = create_window(WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 10, 120, 80, w, kControl);
  Hgdi big = create_font(-20, FW_BOLD, "Arial");
  set_focus(list);
  pump_pending();
  g_codes.clear();
  set_window_font(list, big, true);
  pump_pending();
  EXPECT_TRUE(focus_codes().empty());
  EXPECT_EQ(focus_window(), list);
  destroy_window(w);
  delete_object(big);
}

int g_drawn_height = 0;
LResult draw_measuring_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_DRAWITEM) {
    const auto* dis = reinterpret_cast<const DrawItemStruct*>(lp);
    // Measures with whatever font the control has put into the device context, so the height shows
    // which font the items are drawn in.
    g_drawn_height = text_extent(dis->hdc, "Mg").cy;
    return 1;
  }
  return default_window_proc(w, msg, wp, lp);
}

TEST(ControlFont, AControlTakesTheFontItIsGivenAndKeepsItsCopy) {
  Hwnd w = guitest::make_recording_window(300, 200);
  Hwnd list = create_window(WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 10, 200, 80, w, kControl);
  list_box_add_string(list, "A row of text");
  // Null means no font was set; text is still measured, in the default font, and plain is the size
  // to return to at the end.
  EXPECT_EQ(window_font(list), nullptr);
  const Size plain = window_text_size(list, "A row of text");
  Hgdi small = create_font(-12, FW_BOLD, "Arial");
  Hgdi large = create_font(-24, FW_BOLD, "Arial");
  set_window_font(list, large, true);
  EXPECT_EQ(window_font(list), large);
  const Size big = window_text_size(list, "A row of text");
  EXPECT_GT(big.cy, plain.cy);
  EXPECT_GT(big.cx, plain.cx);
  set_window_font(list, small, false);
  EXPECT_EQ(window_font(list), small);
  const Size less = window_text_size(list, "A row of text");
  EXPECT_LT(less.cy, big.cy);
  // Deleting the caller's handle leaves the control as it was.
  delete_object(small);
  EXPECT_EQ(window_text_size(list, "A row of text").cy, less.cy);
  // No font: the one it had at first.
  set_window_font(list, nullptr, true);
  EXPECT_EQ(window_font(list), nullptr);
  EXPECT_EQ(window_text_size(list, "A row of text").cy, plain.cy);
  set_window_font(nullptr, large, true);  // a dead window is ignored
  EXPECT_EQ(window_font(nullptr), nullptr);
  destroy_window(w);
  delete_object(large);
}

TEST(ControlFont, OwnerDrawnItemsAreDrawnInTheControlsFont) {
  Hwnd w = make_parent("FontDrawParent", draw_measuring_proc);
  ASSERT_NE(w, nullptr);
  Hwnd list = create_window(WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 10, 10,
                            200, 120, w, kControl);
  list_box_add_string(list, "row");
  auto drawn = [&] {
    // Zero marks that no draw has come yet. Without the reset the wait would end at once on the
    // height of an earlier draw.
    g_drawn_height = 0;
    invalidate(list);
    guitest::pump_until([] { return g_drawn_height > 0; });
    return g_drawn_height;
  };
  const int plain = drawn();
  ASSERT_GT(plain, 0);
  Hgdi large = create_font(-30, FW_BOLD, "Arial");
  set_window_font(list, large, true);
  EXPECT_GT(drawn(), plain + 10);
  delete_object(large);
  // The caller's handle is gone, yet a forced redraw must still be tall, so the control cannot
  // depend on that handle.
  EXPECT_GT(drawn(), plain + 10);
  destroy_window(w);
}

}  // namespace
