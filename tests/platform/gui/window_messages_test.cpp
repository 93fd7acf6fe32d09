// The messages a window procedure is sent over a window's life: creation,
// painting, moving, focus, closing; and geometry that must survive moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/bitmap_io.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"

namespace {

using namespace plat;
using guitest::count_of;
using guitest::recorded;

// What WM_CREATE brought, copied while the record is still valid.
struct Created {
  void* param = nullptr;
  int cx = 0, cy = 0;
  std::string name;
  // These two count WM_CREATE and WM_DESTROY, so a creation that was refused and cleaned up can be
  // told from one that never reached the procedure.
  int calls = 0;
  int destroys = 0;
};
Created g_created;
// Only the address of this variable matters: passed as the create parameter, it tells
// creating_proc to refuse. Its value is never read.
int g_refuse_marker = 0;

// Copies the creation record into g_created and answers WM_CREATE itself, so the default procedure
// does not see that message. WM_DESTROY is counted and then still passed on, like everything else.
LResult creating_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CreateStruct*>(lp);
    ++g_created.calls;
    g_created.param = cs->create_param;
    g_created.cx = cs->cx;
    g_created.cy = cs->cy;
    // A null name is stored as an empty string, since a std::string cannot be assigned from a null
    // pointer.
    g_created.name = cs->name ? cs->name : "";
    // The comparison is by address: &param in the first creation gives 0 and the window is kept,
    // &g_refuse_marker gives -1 and create_window returns null.
    return cs->create_param == &g_refuse_marker ? -1 : 0;
  }
  if (msg == WM_DESTROY) ++g_created.destroys;
  return default_window_proc(w, msg, wp, lp);
}

TEST(WindowMessages, CreateCarriesTheParameterAndMinusOneRefusesTheWindow) {
  WindowClass wc;
  wc.name = "CreateProbe";
  wc.proc = creating_proc;
  register_window_class(wc);
  int param = 0;
  g_created = {};
  Hwnd w = create_window("CreateProbe", "Probe", WS_OVERLAPPED, 0, 0, 120, 90, nullptr, 0, &param);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(g_created.calls, 1);
  EXPECT_EQ(g_created.param, &param);
  EXPECT_EQ(g_created.cx, 120);
  EXPECT_EQ(g_created.cy, 90);
  EXPECT_EQ(g_created.name, "Probe");
  destroy_window(w);

  // Without this reset the first window would still be counted, and calls would be 2 below.
  g_created = {};
  EXPECT_EQ(create_window("CreateProbe", "No", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, 0, &g_refuse_marker), nullptr);
  EXPECT_EQ(g_created.calls, 1);
  EXPECT_EQ(g_created.destroys, 1);  // the refused window is destroyed, not left half made
}

TEST(WindowMessages, InvalidateThenUpdatePaintsOnceAndOnlyWhenInvalid) {
  Hwnd w = guitest::make_recording_window(120, 90);
  pump_pending();
  update_window(w);
  // The pump and update above use up the painting that creation causes; clearing the record
  // afterwards makes the counts below start at zero.
  recorded().clear();
  update_window(w);  // nothing invalid: no paint
  EXPECT_EQ(count_of(WM_PAINT), 0);
  invalidate(w);
  update_window(w);  // paints now, without waiting for the loop
  EXPECT_EQ(count_of(WM_PAINT), 1);
  EXPECT_EQ(count_of(WM_ERASEBKGND), 1);  // the default paint erases an invalidated window
  // The record is not cleared here, so the count staying at 1 shows that the paint before it left
  // the window valid.
  update_window(w);
  EXPECT_EQ(count_of(WM_PAINT), 1);
  destroy_window(w);
}

TEST(WindowMessages, MovingAChildSendsItsNewPositionAndKeepsTheStackingOrder) {
  Hwnd parent = guitest::make_recording_window(300, 200);
  std::vector<Hwnd> kids;
  // The children lie at (0, 0), (10, 10) and (20, 20), each 60 x 40, so they overlap and their
  // stacking order matters.
  for (int i = 0; i < 3; ++i)
    kids.push_back(create_window("GuiTestRecorder", "", WS_CHILD | WS_VISIBLE, 10 * i, 10 * i, 60, 40, parent, 100 + i));
  pump_pending();
  std::vector<Hwnd> before = child_windows(parent);
  ASSERT_EQ(before.size(), 3u);
  // Drops the messages of creation, so that a WM_MOVE found below can only come from move_window.
  recorded().clear();
  move_window(kids[0], 40, 50, 70, 45);
  pump_pending();
  // Ends up at the last WM_MOVE recorded. It points into the record itself, so nothing may clear
  // or extend the record before it is read.
  const guitest::Recorded* move = nullptr;
  for (const auto& r : recorded())
    if (r.message == WM_MOVE) move = &r;
  ASSERT_NE(move, nullptr);
  // The position is packed into one value, x in the low 16 bits and y in the high: 50 * 65536 + 40
  // gives 40 and 50 back.
  auto lp = static_cast<std::uintptr_t>(move->lparam);
  EXPECT_EQ(low_word(lp), 40u);
  EXPECT_EQ(high_word(lp), 50u);
  EXPECT_EQ(child_windows(parent), before);  // the moved child did not come to the top
  // window_rect answers in screen coordinates, while move_window placed the child relative to its
  // parent's client area, hence the conversion before comparing.
  Point tl = screen_to_client(parent, {window_rect(kids[0]).left, window_rect(kids[0]).top});
  EXPECT_EQ(tl.x, 40);
  EXPECT_EQ(tl.y, 50);
  destroy_window(parent);
}

TEST(WindowMessages, FocusMovesWithKillThenSet) {
  Hwnd parent = guitest::make_recording_window(300, 200);
  Hwnd a = create_window("GuiTestRecorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, 1);
  Hwnd b = create_window("GuiTestRecorder", "", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, parent, 2);
  set_focus(a);
  pump_pending();
  ASSERT_EQ(focus_window(), a);
  // Focus must already rest on the first child, and its own WM_SETFOCUS be dropped, for the record
  // to hold just the change to the second.
  recorded().clear();
  set_focus(b);
  pump_pending();
  EXPECT_EQ(focus_window(), b);
  // Both children share one recorder, so this list gives the order of the messages across the two
  // windows.
  std::vector<unsigned> focus;
  for (const auto& r : recorded())
    if (r.message == WM_KILLFOCUS || r.message == WM_SETFOCUS) focus.push_back(r.message);
  EXPECT_EQ(focus, (std::vector<unsigned>{WM_KILLFOCUS, WM_SETFOCUS}));
  destroy_window(parent);
}

TEST(WindowMessages, TheDefaultCloseDestroysTheWindow) {
  Hwnd w = guitest::make_recording_window(100, 80);
  send_message(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(is_window(w));
  EXPECT_EQ(count_of(WM_DESTROY), 1);
}

TEST(WindowMessages, PlacementIsRestoredAsSavedAndKeepsTheNormalRectangleWhenMaximized) {
  Hwnd w = guitest::make_recording_window(100, 80);
  pump_pending();
  WindowPlacement saved;
  saved.show = SW_SHOWNORMAL;
  // Left, top, right and bottom: 330 - 30 gives the width of 300 and 240 - 40 the height of 200
  // expected below.
  saved.normal = {30, 40, 330, 240};
  set_window_placement(w, saved);
  pump_pending();
  WindowPlacement now = window_placement(w);
  EXPECT_EQ(now.show, SW_SHOWNORMAL);
  EXPECT_EQ(now.normal.left, 30);
  EXPECT_EQ(now.normal.top, 40);
  EXPECT_EQ(now.normal.width(), 300);
  EXPECT_EQ(now.normal.height(), 200);
  // Only the show state changes. The normal rectangle read back must still be the one saved, not
  // the area the maximized window covers.
  saved.show = SW_SHOWMAXIMIZED;
  set_window_placement(w, saved);
  pump_pending();
  now = window_placement(w);
  EXPECT_TRUE(is_maximized(w));
  EXPECT_EQ(now.show, SW_SHOWMAXIMIZED);
  EXPECT_EQ(now.normal.left, 30);
  EXPECT_EQ(now.normal.width(), 300);
  destroy_window(w);
}

}  // namespace

// The program icon comes from picture files; one that cannot be read is refused.
TEST(ProgramIcon, IsReadFromPictureFilesAndRefusedWhenMissing) {
  const std::string path = ::testing::TempDir() + "program_icon_test.bmp";
  Hgdi picture = create_bitmap(16, 16);
  ASSERT_TRUE(write_bitmap_file(path, picture, 24));
  // The bitmap served only to write the file; set_program_icon is given paths, not this handle.
  delete_object(picture);
  EXPECT_TRUE(set_program_icon(path, path));
  EXPECT_TRUE(set_program_icon(path, ""));
  EXPECT_FALSE(set_program_icon(::testing::TempDir() + "no_such_icon.bmp", ""));
}
