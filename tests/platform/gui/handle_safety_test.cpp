// Handles the layer is given back are checked before they are read: answers of
// procedures, deleted drawing objects, messages of destroyed windows.
#include <gtest/gtest.h>

#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"

namespace {

using namespace plat;

// A procedure written the lazy way: "handled" for everything, colour messages included.
// Painting is left to the dialog so that the background colour is asked too.
int g_colour_asks = 0, g_dialog_colour_asks = 0;
LResult yes_to_everything(Hwnd, unsigned msg, WParam, LParam) {
  if (msg == WM_CTLCOLORDLG) ++g_dialog_colour_asks;
  else if (msg >= WM_CTLCOLOREDIT && msg <= WM_CTLCOLORSTATIC) ++g_colour_asks;
  return msg == WM_PAINT || msg == WM_ERASEBKGND ? 0 : 1;
}

constexpr DialogControl kEveryColourKind[] = {
    {"Static", 11, 5, 5, 60, 10, SS_LEFT, "Label"},
    {"Edit", 12, 5, 18, 60, 12, WS_TABSTOP, ""},
    {"Edit", 13, 5, 32, 60, 12, ES_READONLY, ""},
    {"ListBox", 14, 70, 5, 50, 40, LBS_NOTIFY, ""},
    {"ScrollBar", 15, 5, 48, 60, 8, 0, ""},
    {"Button", 16, 5, 60, 50, 14, BS_AUTOCHECKBOX, "Check"},
    {"Button", 17, 70, 60, 50, 14, WS_TABSTOP, "Push"},
};
constexpr DialogTemplate kEveryColourDialog{9400, 130, 80, "MS Sans Serif", 8, WS_POPUP | WS_VISIBLE, "Lazy",
                                            kEveryColourKind};

TEST(HandleSafety, AProcedureAnsweringOneToTheColourMessagesIsNotTakenForABrush) {
  g_colour_asks = g_dialog_colour_asks = 0;
  Hwnd d = create_dialog(kEveryColourDialog, nullptr, yes_to_everything, 0);
  ASSERT_NE(d, nullptr);
  invalidate(d, nullptr, true);  // asks again for every control, and erases the background
  for (Hwnd c : child_windows(d)) invalidate(c);
  pump_pending();
  update_window(d);
  // The answer 1 is no brush: the dialog keeps its own background.
  EXPECT_EQ(window_pixel(d, 2, client_rect(d).bottom - 2), rgb(192, 192, 192));
  EXPECT_GT(g_colour_asks, 6);
  EXPECT_GT(g_dialog_colour_asks, 0);
  EXPECT_TRUE(is_window(dialog_item(d, 17)));
  destroy_window(d);
}

TEST(HandleSafety, DeletedObjectsAreNeverRead) {
  Hgdi brush = create_solid_brush(rgb(200, 0, 0));
  Hgdi pen = create_pen(PS_SOLID, 1, rgb(0, 200, 0));
  Hgdi font = create_font(-30, FW_BOLD, "Arial");
  Hgdi bitmap = create_bitmap(8, 8);
  Hgdi spare = create_bitmap(8, 8);
  Hdc dc = create_compatible_dc();
  select_object(dc, bitmap);
  select_object(dc, pen);
  select_object(dc, font);
  TextMetrics big = text_metrics(dc);
  Hgdi white = create_solid_brush(0xFFFFFF);
  fill_rect(dc, {0, 0, 8, 8}, white);
  delete_object(white);

  delete_object(brush);
  delete_object(pen);
  delete_object(font);
  // What a deleted brush would paint is not painted; a deleted pen draws nothing.
  fill_rect(dc, {0, 0, 4, 4}, brush);
  frame_rect(dc, {0, 0, 4, 4}, brush);
  EXPECT_EQ(get_pixel(dc, 1, 1), 0xFFFFFFu);
  move_to(dc, 0, 6);
  line_to(dc, 8, 6);
  EXPECT_EQ(get_pixel(dc, 3, 6), 0xFFFFFFu);
  // A deleted font measures as the default font.
  EXPECT_LT(text_metrics(dc).height, big.height);
  EXPECT_EQ(select_object(dc, brush), nullptr);

  delete_object(bitmap);
  EXPECT_FALSE(is_bitmap(bitmap));
  EXPECT_EQ(bitmap_size(bitmap).cx, 0);
  EXPECT_EQ(bitmap_pixel(bitmap, 0, 0), CLR_INVALID);
  EXPECT_EQ(copy_bitmap(bitmap), nullptr);
  EXPECT_EQ(get_pixel(dc, 0, 0), CLR_INVALID);  // its DC has nothing to draw on
  Hdc other = create_compatible_dc();
  select_object(other, spare);
  EXPECT_FALSE(bit_blt(other, 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(bit_blt(dc, 0, 0, 4, 4, other, 0, 0, SRCCOPY));
  delete_object(bitmap);  // a second delete is ignored
  delete_dc(other);
  delete_dc(dc);
  delete_object(spare);
}

constexpr unsigned UM_LATE = 0x0400 + 77;

TEST(HandleSafety, DestroyingAWindowDropsItsQueuedMessages) {
  Hwnd gone = guitest::make_recording_window(100, 80, false);
  Hwnd stays = guitest::make_recording_window(100, 80, false);
  pump_pending();
  drag_accept_files(gone, true);
  post_message(gone, UM_LATE, 1, 2);
  simulate_drop(gone, {"/tmp/a.map"});  // its payload is the layer's and is freed (the leak checker sees it)
  post_message(stays, UM_LATE, 3, 4);
  post_message(gone, UM_LATE, 5, 6);
  destroy_window(gone);
  std::vector<Msg> left;
  Msg m;
  while (peek_message(m)) left.push_back(m);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].hwnd, stays);
  EXPECT_EQ(left[0].wparam, 3u);
  destroy_window(stays);
}

std::vector<Msg> g_dropped;
void note_dropped(const Msg& m) { g_dropped.push_back(m); }

TEST(HandleSafety, EveryMessageDroppedForAGoneWindowReachesTheDroppedMessageHook) {
  g_dropped.clear();
  set_dropped_message_hook(&note_dropped);
  Hwnd gone = guitest::make_recording_window(100, 80, false);
  Hwnd stays = guitest::make_recording_window(100, 80, false);
  pump_pending();
  // Queued when the window goes, and posted to its handle afterwards.
  post_message(gone, UM_LATE, 1, 2);
  post_message(stays, UM_LATE, 3, 4);
  destroy_window(gone);
  post_message(gone, UM_LATE, 5, 6);
  pump_pending();
  set_dropped_message_hook(nullptr);
  ASSERT_EQ(g_dropped.size(), 2u);
  EXPECT_EQ(g_dropped[0].lparam, 2);
  EXPECT_EQ(g_dropped[1].lparam, 6);
  EXPECT_EQ(g_dropped[1].message, static_cast<unsigned>(UM_LATE));
  destroy_window(stays);
}

TEST(HandleSafety, AKeyWithSeveralCharactersTypesThemInOrder) {
  Hwnd w = guitest::make_recording_window();
  set_focus(w);
  pump_pending();
  guitest::recorded().clear();
  // "aé€b": the euro sign has no single-byte character and is left out, not turned into "?".
  simulate_key_text(w, 'A', "a\xC3\xA9\xE2\x82\xAC" "b");
  Msg m;
  while (peek_message(m)) {
    translate_message(m);
    dispatch_message(m);
  }
  std::vector<WParam> chars;
  for (const auto& r : guitest::recorded())
    if (r.message == WM_CHAR) chars.push_back(r.wparam);
  EXPECT_EQ(chars, (std::vector<WParam>{'a', 0xE9, 'b'}));
  destroy_window(w);
}

}  // namespace
