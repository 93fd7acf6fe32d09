/*
 * Exercises the dialog helpers through real windows: the colour scheme, owner-drawn buttons, the
 * registry of modeless dialogs, proportional layout, the colour picker and the file chooser. Tests
 * that read pixels or colours hold a SchemeScope, and the button tests let the window procedures
 * forward clicks to the code under test and then look at the painted result. The picker and the
 * file chooser block in a loop of their own, so a timer on a helper window is armed first and its
 * procedure acts on the dialog from inside that loop. The script for those acts travels through
 * globals (g_drive, g_open_driver), which must be set before the blocking call. Tests that replace
 * the modeless registry or the file dialog hook keep the old value and put it back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_toolkit.h"
#include "shell/layout_manager.h"
#include "shell/quick_pick.h"
#include "tests/support/dialog_checks.h"
#include "tests/support/temp_install.h"
#include "tests/support/client_size.h"

namespace {

// The four colours differ from one another, so one pixel tells which brush painted it: kUp for a
// button that is off, kMiddle for one that is on, kDown for one held pressed.
constexpr plat::ColorRef kBack = plat::rgb(10, 20, 30);
constexpr plat::ColorRef kUp = plat::rgb(200, 100, 50);
constexpr plat::ColorRef kDown = plat::rgb(40, 160, 40);
constexpr plat::ColorRef kMiddle = plat::rgb(60, 60, 220);

// A scheme of distinct colours for the pixel checks, the old one put back after.
class SchemeScope {
 public:
  // Saves the old value of a property before overwriting it, in the same pass, then rebuilds the
  // brushes from the new values.
  SchemeScope() {
    const PropertyId ids[6] = {PROP_BACKGROUND_DLG_COLOR, PROP_UP_BUTTON_COLOR, PROP_DN_BUTTON_COLOR,
                               PROP_MD_BUTTON_COLOR,      PROP_TP_BUTTON_COLOR, PROP_BP_BUTTON_COLOR};
    const plat::ColorRef colours[6] = {kBack, kUp, kDown, kMiddle, plat::rgb(250, 250, 250), plat::rgb(5, 5, 5)};
    for (int i = 0; i < 6; ++i) {
      m_ids[i] = ids[i];
      m_old[i] = get_color_property_rgb(ids[i]);
      set_color_property(ids[i], PropertyColor{static_cast<uint8_t>(plat::red_of(colours[i])),
                                               static_cast<uint8_t>(plat::green_of(colours[i])),
                                               static_cast<uint8_t>(plat::blue_of(colours[i]))});
    }
    // The delete has to come first: create_color_scheme keeps brushes that already exist, so
    // without it the old colours would go on being painted.
    delete_color_scheme();
    create_color_scheme();
  }
  // Puts the properties back and drops the brushes made from the test colours. No new scheme is
  // made here, so code that needs brushes afterwards has to call create_color_scheme itself.
  ~SchemeScope() {
    for (int i = 0; i < 6; ++i) set_color_property(m_ids[i], m_old[i]);
    delete_color_scheme();
  }

 private:
  // Parallel to m_old: entry i of one belongs to entry i of the other.
  PropertyId m_ids[6] = {};
  PropertyColor m_old[6];
};

// The edit is read-only on purpose: it lets the test send WM_CTLCOLORSTATIC for an edit and for a
// plain label and expect different brushes.
constexpr plat::DialogControl kColourControls[] = {
    {"Edit", 11, 5, 5, 60, 12, plat::ES_READONLY, ""},
    {"Static", 12, 5, 20, 60, 8, plat::SS_LEFT, "Label"},
};
// Created without WS_VISIBLE, since the test calls the colour handler directly and needs nothing
// painted.
constexpr plat::DialogTemplate kColourDialog{9100, 80, 40, "MS Sans Serif", 8, plat::WS_POPUP, "", kColourControls};

TEST(ColorScheme, CreatedOnceAndAnsweredByMessage) {
  SchemeScope scope;
  plat::Hgdi background = color_scheme().background_brush;
  ASSERT_NE(background, nullptr);
  create_color_scheme();  // a second call keeps the brushes it has
  EXPECT_EQ(color_scheme().background_brush, background);

  plat::Hdc dc = plat::create_compatible_dc();
  plat::Hwnd parent = plat::create_dialog(kColourDialog, nullptr, [](plat::Hwnd, unsigned, plat::WParam, plat::LParam) {
    return plat::LResult{0};
  });
  ASSERT_NE(parent, nullptr);
  plat::Hwnd edit = plat::dialog_item(parent, 11);
  plat::Hwnd label = plat::dialog_item(parent, 12);
  // One row is one question to the handler, with the brush and text background it must give. The
  // scroll bar row passes the label as its control, which shows that this answer follows from the
  // message and not from the class of the control. The two WM_CTLCOLORSTATIC rows differ in the
  // control alone.
  struct Row {
    unsigned message;
    plat::Hwnd control;
    plat::Hgdi brush;
    plat::ColorRef bk;
  } rows[] = {
      {plat::WM_CTLCOLOREDIT, edit, plat::stock_object(plat::WHITE_BRUSH), plat::rgb(255, 255, 255)},
      {plat::WM_CTLCOLORLISTBOX, edit, plat::stock_object(plat::WHITE_BRUSH), plat::rgb(255, 255, 255)},
      {plat::WM_CTLCOLORDLG, parent, color_scheme().background_brush, kBack},
      {plat::WM_CTLCOLORSCROLLBAR, label, color_scheme().down_brush, kBack},
      {plat::WM_CTLCOLORSTATIC, edit, color_scheme().up_brush, kUp},  // a read-only edit
      {plat::WM_CTLCOLORSTATIC, label, color_scheme().background_brush, kBack},
  };
  for (const Row& r : rows) {
    // Resets the background to a colour that no row expects, so a handler that forgot to set it
    // could not pass on what the previous row left behind.
    plat::set_bk_color(dc, plat::rgb(1, 2, 3));
    EXPECT_EQ(dialog_color_handler(parent, r.message, dc, r.control), r.brush) << r.message;
    EXPECT_EQ(plat::bk_color(dc), r.bk) << r.message;
  }
  // Null means "not answered". buttons_proc relies on this: it returns a non-zero answer at once
  // and otherwise goes on to its own switch.
  EXPECT_EQ(dialog_color_handler(parent, plat::WM_CTLCOLORBTN, dc, label), nullptr);
  EXPECT_EQ(dialog_color_handler(parent, plat::WM_COMMAND, dc, label), nullptr);
  plat::destroy_window(parent);
  plat::delete_dc(dc);
}

// A dialog of owner-drawn buttons: group 2 (1433 to 1441) and a toggle (3001).
constexpr int kToggle = 3001;
// The ids 1433 to 1441 run without a gap, and the test loops over the group count on that.
constexpr plat::DialogControl kButtonControls[] = {
    {"Button", 1433, 5, 5, 40, 14, plat::BS_OWNERDRAW, "1433"},
    {"Button", 1434, 50, 5, 40, 14, plat::BS_OWNERDRAW, "1434"},
    {"Button", 1435, 95, 5, 40, 14, plat::BS_OWNERDRAW, "1435"},
    {"Button", 1436, 5, 25, 40, 14, plat::BS_OWNERDRAW, "1436"},
    {"Button", 1437, 50, 25, 40, 14, plat::BS_OWNERDRAW, "1437"},
    {"Button", 1438, 95, 25, 40, 14, plat::BS_OWNERDRAW, "1438"},
    {"Button", 1439, 5, 45, 40, 14, plat::BS_OWNERDRAW, "1439"},
    {"Button", 1440, 50, 45, 40, 14, plat::BS_OWNERDRAW, "1440"},
    {"Button", 1441, 95, 45, 40, 14, plat::BS_OWNERDRAW, "1441"},
    {"Button", kToggle, 5, 65, 130, 14, plat::BS_OWNERDRAW, "Toggle"},
};
// Visible, unlike the colour dialog, because fill_of reads pixels that the buttons have painted.
constexpr plat::DialogTemplate kButtons{9101, 140, 85, "MS Sans Serif", 8,
                                        plat::WS_POPUP | plat::WS_CAPTION | plat::WS_VISIBLE, "Buttons",
                                        kButtonControls};

// Colour messages are tried first and end here when they get a brush. A WM_COMMAND such as a
// button click gives zero there and so reaches the switch.
plat::LResult buttons_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (plat::LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case plat::WM_INITDIALOG: return 1;
    case plat::WM_DRAWITEM:
      // The item is offered under the id of each control in the table. draw_owner_button draws
      // nothing when the id is not the one in the item, so one pass of the loop paints and the
      // others do nothing.
      for (const auto& c : kButtonControls)
        draw_owner_button(d, c.id, reinterpret_cast<const plat::DrawItemStruct*>(lp));
      return 1;
    case plat::WM_COMMAND: {
      int id = static_cast<int>(plat::low_word(wp));
      // The toggle flips its own state, while a group button is switched on and its neighbours
      // off. Sending the toggle through select_button_in_group would leave it unchanged, since it
      // belongs to no group.
      if (id == kToggle)
        toggle_button_state(d, id);
      else
        select_button_in_group(d, id);
      return 1;
    }
  }
  return 0;
}

// Handles the waiting messages first, so that a repaint caused by the last state change is done
// before the pixel is read. The point (4, 4) is near the corner, away from the middle of the
// button.
plat::ColorRef fill_of(plat::Hwnd d, int id) {
  plat::pump_pending();
  return plat::window_pixel(plat::dialog_item(d, id), 4, 4);
}

TEST(OwnerButtons, ToggleAndRadioGroupPaintTheirState) {
  SchemeScope scope;
  plat::Hwnd d = plat::create_dialog(kButtons, nullptr, buttons_proc);
  ASSERT_NE(d, nullptr);
  plat::pump_pending();
  EXPECT_EQ(fill_of(d, kToggle), kUp);

  // The click goes the whole way round: the button sends WM_COMMAND to buttons_proc, which flips
  // the state from 0 to 1, and the repaint shows kMiddle. The second click takes it back to 0 and
  // kUp.
  plat::simulate_click(plat::dialog_item(d, kToggle));
  EXPECT_EQ(button_state(d, kToggle), 1);
  EXPECT_EQ(fill_of(d, kToggle), kMiddle);
  plat::simulate_click(plat::dialog_item(d, kToggle));
  EXPECT_EQ(button_state(d, kToggle), 0);
  EXPECT_EQ(fill_of(d, kToggle), kUp);

  // 1437 of group 2: on, every other of the group off.
  for (int id = 1433; id <= 1441; ++id) set_button_state(d, id, 1);
  // The nine buttons were just switched on, so the call has eight states to clear. Starting from
  // buttons that were off would not show that it clears anything.
  select_button_in_group(d, 1437);
  for (int id = 1433; id <= 1441; ++id) EXPECT_EQ(button_state(d, id), id == 1437 ? 1 : 0) << id;
  EXPECT_EQ(fill_of(d, 1437), kMiddle);
  EXPECT_EQ(fill_of(d, 1436), kUp);

  // Held down it paints pressed, and toggled on again once released.
  plat::Hwnd b = plat::dialog_item(d, 1437);
  // 1437 is already on, so the pressed colour has to win over the colour for on. The release sends
  // the command again, and the state stays 1 because selecting sets it and does not flip it.
  plat::simulate_mouse_down(b, plat::Point{10, 10});
  EXPECT_EQ(fill_of(d, 1437), kDown);
  plat::simulate_mouse_up(b, plat::Point{10, 10});
  EXPECT_EQ(button_state(d, 1437), 1);
  EXPECT_EQ(fill_of(d, 1437), kMiddle);

  // An id of no group changes nothing.
  set_button_state(d, kToggle, 1);
  // The toggle is on and so is 1437. Both must stay on, which shows that an id outside the groups
  // neither clears itself nor disturbs a group.
  select_button_in_group(d, kToggle);
  EXPECT_EQ(button_state(d, kToggle), 1);
  EXPECT_EQ(button_state(d, 1437), 1);
  EXPECT_EQ(toggle_button_state(d, 9999), 1);  // no such button: nothing to keep
  plat::destroy_window(d);
}

TEST(OwnerButtons, ThickFrameAndOnlyTheNamedControl) {
  SchemeScope scope;
  // Draws into a 40 x 20 bitmap in memory with no dialog at all, so the pixels depend on nothing
  // but the item handed over.
  plat::Hgdi bmp = plat::create_bitmap(40, 20);
  plat::Hdc dc = plat::create_compatible_dc();
  plat::Hgdi old = plat::select_object(dc, bmp);
  plat::Hgdi grey = plat::create_solid_brush(plat::rgb(128, 128, 128));
  plat::DrawItemStruct item;
  item.ctl_type = plat::ODT_BUTTON;
  item.ctl_id = 77;
  item.hdc = dc;
  item.rc_item = plat::Rect{0, 0, 40, 20};
  // The bevel just inside the frame is white on the left and black on the right for a raised
  // button, and the other way round for a pressed one.
  struct Row {
    unsigned state;
    plat::ColorRef left, right;
  } rows[] = {{0, plat::rgb(255, 255, 255), plat::rgb(0, 0, 0)},
              {plat::ODS_SELECTED, plat::rgb(0, 0, 0), plat::rgb(255, 255, 255)}};
  for (const Row& r : rows) {
    // Grey again before each state, so that the edges found are those of this pass and a grey
    // middle proves that nothing filled it.
    plat::fill_rect(dc, plat::Rect{0, 0, 40, 20}, grey);
    item.item_state = r.state;
    draw_owner_button_thick(nullptr, 77, &item);
    EXPECT_EQ(plat::get_pixel(dc, 0, 10), plat::rgb(0, 0, 0)) << r.state;  // the black frame
    EXPECT_EQ(plat::get_pixel(dc, 2, 10), r.left) << r.state;
    // The bitmap is 40 wide, so its last column is 39 and x = 38 lies one pixel in from the right
    // edge.
    EXPECT_EQ(plat::get_pixel(dc, 38, 10), r.right) << r.state;
    EXPECT_EQ(plat::get_pixel(dc, 20, 10), plat::rgb(128, 128, 128)) << r.state;  // no fill, no caption
  }
  // Wipes the frame of the last pass. Without this the check at x = 0 would find old black even
  // when the two calls draw nothing.
  plat::fill_rect(dc, plat::Rect{0, 0, 40, 20}, grey);
  draw_owner_button(nullptr, 78, &item);  // another control's item: nothing drawn
  draw_owner_button_thick(nullptr, 78, &item);
  EXPECT_EQ(plat::get_pixel(dc, 0, 10), plat::rgb(128, 128, 128));
  plat::delete_object(grey);
  // The bitmap is taken out of the device context before it is deleted, as GDI does not delete a
  // bitmap that is still selected. The grey brush was passed to fill_rect and not selected by the
  // test, so it could go earlier.
  plat::select_object(dc, old);
  plat::delete_dc(dc);
  plat::delete_object(bmp);
}

// Dialogs that take Enter: which one the registry offers it to first.
constexpr plat::DialogControl kOuterControls[] = {
    {"Edit", 100, 5, 5, 60, 12, plat::WS_TABSTOP, ""},
};
constexpr plat::DialogTemplate kOuter{9102, 120, 80, "MS Sans Serif", 8,
                                      plat::WS_POPUP | plat::WS_CAPTION | plat::WS_VISIBLE, "Outer", kOuterControls};
constexpr plat::DialogControl kInnerControls[] = {
    {"Edit", 200, 5, 5, 60, 12, plat::WS_TABSTOP, ""},
};
// A child of the outer dialog, so an edit inside it lies within both. Either dialog can therefore
// claim its Enter key, and the order of registration decides.
constexpr plat::DialogTemplate kInner{9103, 80, 30, "MS Sans Serif", 8, plat::WS_CHILD | plat::WS_VISIBLE, "",
                                      kInnerControls};

// Records who received IDOK, in order. The test clears it before each offer.
std::vector<std::string> g_took;
plat::LResult outer_proc(plat::Hwnd, unsigned msg, plat::WParam wp, plat::LParam) {
  if (msg == plat::WM_COMMAND && plat::low_word(wp) == plat::IDOK) g_took.push_back("outer");
  return msg == plat::WM_INITDIALOG;
}
plat::LResult inner_proc(plat::Hwnd, unsigned msg, plat::WParam wp, plat::LParam) {
  if (msg == plat::WM_COMMAND && plat::low_word(wp) == plat::IDOK) g_took.push_back("inner");
  return msg == plat::WM_INITDIALOG;
}

TEST(ModelessDialogs, RegisteredOnceAndOfferedInRegistrationOrder) {
  // The registry is a global that other code may have filled, so the test works on an emptied one
  // and restores the copy at the end.
  std::vector<plat::Hwnd> saved = g_modeless_dialogs;
  g_modeless_dialogs.clear();
  plat::Hwnd outer = plat::create_dialog(kOuter, nullptr, outer_proc);
  plat::Hwnd inner = plat::create_dialog(kInner, outer, inner_proc);
  ASSERT_NE(inner, nullptr);
  plat::Hwnd edit = plat::dialog_item(inner, 200);
  // The same message is offered twice. Only the order of the registry changes in between, so that
  // alone explains the different taker.
  plat::Msg enter{edit, plat::WM_KEYDOWN, plat::VK_RETURN, 1};

  register_modeless_dialog(inner);
  register_modeless_dialog(outer);
  // Registering a second time neither adds an entry nor moves the old one: inner stays in front of
  // outer.
  register_modeless_dialog(inner);
  EXPECT_EQ(g_modeless_dialogs, (std::vector<plat::Hwnd>{inner, outer}));
  g_took.clear();
  // Enter becomes an IDOK command for the first dialog that claims it, and the offer stops there:
  // "outer" is missing from the list although the edit lies within it too.
  EXPECT_TRUE(offer_to_modeless_dialogs(enter));
  EXPECT_EQ(g_took, (std::vector<std::string>{"inner"}));

  // Leaving and coming back puts inner at the end. Outer is now asked first and takes the key
  // although the edit belongs to inner.
  unregister_modeless_dialog(inner);
  register_modeless_dialog(inner);
  EXPECT_EQ(g_modeless_dialogs, (std::vector<plat::Hwnd>{outer, inner}));
  g_took.clear();
  EXPECT_TRUE(offer_to_modeless_dialogs(enter));
  EXPECT_EQ(g_took, (std::vector<std::string>{"outer"}));

  // A timer message is no dialog key, so the offer answers false even though its window is a
  // registered dialog.
  plat::Msg elsewhere{outer, plat::WM_TIMER, 1, 0};
  EXPECT_FALSE(offer_to_modeless_dialogs(elsewhere));
  unregister_modeless_dialog(outer);
  unregister_modeless_dialog(inner);
  // Removing a dialog that is no longer there is allowed and changes nothing.
  unregister_modeless_dialog(inner);
  EXPECT_TRUE(g_modeless_dialogs.empty());
  // Inner is a child window of outer and is destroyed along with it.
  plat::destroy_window(outer);
  g_modeless_dialogs = saved;
}

// Controls of the layout cases, placed in pixels on a 400 x 200 client area.
constexpr plat::DialogControl kLayoutControls[] = {
    {"Edit", 1, 0, 0, 10, 10, 0, ""},
    {"ListBox", 2, 0, 0, 10, 10, 0, ""},
    {"ScrollBar", 3, 0, 0, 10, 10, plat::SBS_VERT, ""},
    {"ScrollBar", 4, 0, 0, 10, 10, plat::SBS_HORZ, ""},
    {"ListBox", 5, 0, 0, 10, 10, 0, ""},  // kept at its height, as combo boxes are
    {"Button", 6, 0, 0, 10, 10, 0, "Off the list"},
};
constexpr plat::DialogTemplate kLayout{9104, 100, 100, "MS Sans Serif", 8, plat::WS_POPUP | plat::WS_VISIBLE, "",
                                       kLayoutControls};

// window_rect answers in screen coordinates, so the corner is converted to the parent's client
// area. Width and height need no conversion.
plat::Rect child_rect(plat::Hwnd parent, int id) {
  plat::Rect r = plat::window_rect(plat::dialog_item(parent, id));
  plat::Point p = plat::screen_to_client(parent, plat::Point{r.left, r.top});
  return plat::Rect{p.x, p.y, p.x + r.width(), p.y + r.height()};
}

TEST(LayoutManagerTest, PlacesControlsInProportion) {
  plat::Hwnd d = plat::create_dialog(kLayout, nullptr, [](plat::Hwnd, unsigned, plat::WParam, plat::LParam) {
    return plat::LResult{0};
  });
  ASSERT_NE(d, nullptr);
  testsupport::move_client_area(d, 0, 0, 400, 200);
  ASSERT_EQ(plat::client_rect(d).width(), 400);
  ASSERT_EQ(plat::client_rect(d).height(), 200);
  // Entry id - 1 is the rectangle of control id, as left, top, right, bottom.
  const plat::Rect start[] = {{40, 20, 140, 40}, {40, 60, 240, 160}, {380, 0, 396, 150},
                              {0, 180, 300, 196}, {250, 20, 350, 44}, {300, 100, 350, 120}};
  for (int id = 1; id <= 6; ++id)
    plat::move_window(plat::dialog_item(d, id), start[id - 1].left, start[id - 1].top, start[id - 1].width(),
                      start[id - 1].height());
  // Lists of ids end with -1. Control 6 is left out here, so the layout does not know it until
  // place_control hands it over.
  const int ids[] = {1, 2, 3, 4, 5, -1};
  const int keep[] = {5, -1};
  // Takes the present client size as the reference and the present rectangles as the starting
  // layout, so the dialog and its controls must be in place before this line.
  LayoutManager layout(d, ids);
  layout.keep_height(keep);
  EXPECT_EQ(layout.reference_width(), 400);
  EXPECT_EQ(layout.reference_height(), 200);

  // Edges scale as start * new / reference, and width and height are scaled on their own, not
  // taken from a scaled right or bottom edge. For control 1 at 333 x 77: left 40 * 333 / 400 = 33,
  // width 100 * 333 / 400 = 83, so right is 116; top 20 * 77 / 200 = 7 and height 7, so bottom is
  // 14. The vertical bar keeps its width of 16 and control 5 its height of 24.
  struct Case {
    int width, height;
    plat::Rect expected[5];
  } cases[] = {
      // Half size: everything halves except the kept height and the bars' thickness.
      {200, 100, {{20, 10, 70, 20}, {20, 30, 120, 80}, {190, 0, 206, 75}, {0, 90, 150, 106}, {125, 10, 175, 34}}},
      // Three times as wide, same height; divisions truncate.
      {1200, 200, {{120, 20, 420, 40}, {120, 60, 720, 160}, {1140, 0, 1156, 150}, {0, 180, 900, 196},
                   {750, 20, 1050, 44}}},
      {333, 77, {{33, 7, 116, 14}, {33, 23, 199, 61}, {316, 0, 332, 57}, {0, 69, 249, 85}, {208, 7, 291, 31}}},
  };
  for (const Case& c : cases) {
    // The cases run one after another on the same layout, and their numbers hold because each
    // resize starts from the recorded rectangles. Scaling from the last result would pile up the
    // rounding. The dialog itself stays as it is: the size comes from the arguments.
    layout.resize(d, c.width, c.height);
    for (int id = 1; id <= 5; ++id) {
      plat::Rect r = child_rect(d, id);
      const plat::Rect& e = c.expected[id - 1];
      EXPECT_EQ(r.left, e.left) << c.width << "x" << c.height << " id " << id;
      EXPECT_EQ(r.top, e.top) << c.width << "x" << c.height << " id " << id;
      EXPECT_EQ(r.width(), e.width()) << c.width << "x" << c.height << " id " << id;
      EXPECT_EQ(r.height(), e.height()) << c.width << "x" << c.height << " id " << id;
    }
    plat::Rect off = child_rect(d, 6);  // not recorded: stays where it was
    EXPECT_EQ(off.left, 300);
    EXPECT_EQ(off.top, 100);
  }

  // A rectangle given for an 800 x 400 reference is scaled to 400 x 200 and placed now.
  testsupport::move_client_area(d, 0, 0, 400, 200);
  // The placement is id, left, top, width, height. Against 800 x 400 it halves: 100 to 50, 40 to
  // 20, 200 to 100 and 60 to 30.
  layout.place_control(d, LayoutManager::Placement{6, 100, 40, 200, 60}, 800, 400);
  plat::Rect placed = child_rect(d, 6);
  EXPECT_EQ(placed.left, 50);
  EXPECT_EQ(placed.top, 20);
  EXPECT_EQ(placed.width(), 100);
  EXPECT_EQ(placed.height(), 30);
  // Control 6 is now part of the layout and follows a resize: 50 * 200 / 400 = 25.
  layout.resize(d, 200, 100);
  EXPECT_EQ(child_rect(d, 6).left, 25);

  // A dialog without a size has nothing to scale from: resizing leaves its controls alone.
  plat::move_window(d, 0, 0, 0, 0);
  // The reference size is 0 here, which would be the divisor in the scaling. Both resize and
  // place_control must therefore return without moving anything.
  LayoutManager empty(d, ids);
  ASSERT_EQ(empty.reference_width(), 0);
  plat::Rect before = child_rect(d, 1);
  empty.resize(d, 300, 300);
  empty.place_control(d, LayoutManager::Placement{6, 1, 1, 1, 1}, 0, 0);
  EXPECT_EQ(child_rect(d, 1).left, before.left);
  EXPECT_EQ(child_rect(d, 1).width(), before.width());
  // Still 25 from the resize by the first layout, so the placement with a 0 x 0 reference did
  // nothing.
  EXPECT_EQ(child_rect(d, 6).left, 25);
  plat::destroy_window(d);
}

// Drives a modal dialog from a timer of a helper window.
std::function<void()> g_drive;
// Runs the script in g_drive once. The timer is stopped and the global cleared before the call,
// because the script works on a dialog whose loop may deliver more messages, and a further tick
// must not start it again.
plat::LResult driver_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::WM_TIMER) {
    plat::kill_timer(w, 1);
    if (g_drive) {
      auto f = g_drive;
      g_drive = nullptr;
      f();
    }
    return 0;
  }
  return plat::default_window_proc(w, msg, wp, lp);
}

// The window class may be registered once per process, so a static remembers that, while each call
// makes a new hidden window. The caller destroys it.
plat::Hwnd make_driver() {
  static bool registered = false;
  if (!registered) {
    plat::WindowClass wc;
    wc.name = "ToolkitTestDriver";
    wc.proc = driver_proc;
    plat::register_window_class(wc);
    registered = true;
  }
  return plat::create_window("ToolkitTestDriver", "", plat::WS_POPUP, 0, 0, 10, 10, nullptr);
}

TEST(QuickPick, AnswersThePickedColour) {
  plat::Hwnd driver = make_driver();
  std::string red_after_300;
  int green_after_step = -1;
  g_drive = [&] {
    // Runs inside the loop of quick_pick_color, when the picker is already open. A failed ASSERT
    // leaves this lambda and not the test around it.
    plat::Hwnd d = quick_pick_window();
    ASSERT_NE(d, nullptr);
    plat::Hwnd red = plat::dialog_item(d, IDC_QP_RED);
    plat::set_window_text(red, "300");  // what typing the three digits ends with
    // 300 is above the 255 that a colour part can hold. The picker replaces the text with "0"
    // while it is being set, so it can be read back at once.
    red_after_300 = plat::window_text(red);
    // A palette pick: the second default colour, pure red.
    plat::Hwnd combo = plat::dialog_item(d, IDC_QP_PALETTE);
    plat::combo_set_cur_sel(combo, 1);
    // Setting the selection from code sends no notification, so the one a user's pick would cause
    // is sent by hand. It loads 255, 0, 0 into the three parts.
    plat::send_message(d, plat::WM_COMMAND, plat::make_wparam(IDC_QP_PALETTE, plat::CBN_SELCHANGE),
                       reinterpret_cast<plat::LParam>(combo));
    // Starts from the 0 that the palette pick left, so one step up gives 1. That is why the final
    // colour is 255, 1, 0 and not pure red.
    plat::updown_step(plat::dialog_item(d, IDC_QP_GREEN_SPIN), 1);
    plat::updown_step(plat::dialog_item(d, IDC_QP_BLUE_SPIN), -1);  // down from 0 stays 0
    green_after_step = plat::dialog_item_int(d, IDC_QP_GREEN);
    plat::simulate_click(plat::dialog_item(d, plat::IDOK));
  };
  // Armed before the call below, which does not return until the script has closed the dialog.
  plat::set_timer(driver, 1, 10);
  // An empty palette is passed, so the picker offers the default one, whose second entry the
  // script relies on.
  plat::ColorRef c = quick_pick_color(plat::rgb(7, 8, 9), {}, driver);
  EXPECT_EQ(red_after_300, "0");
  EXPECT_EQ(green_after_step, 1);
  EXPECT_EQ(c, plat::rgb(255, 1, 0));

  // Cancel gives back the colour the picker was opened with, and quick_pick_window answers null
  // again once the dialog is gone.
  g_drive = [&] { plat::simulate_click(plat::dialog_item(quick_pick_window(), plat::IDCANCEL)); };
  plat::set_timer(driver, 1, 10);
  EXPECT_EQ(quick_pick_color(plat::rgb(7, 8, 9), {plat::rgb(1, 1, 1)}, driver), plat::rgb(7, 8, 9));
  EXPECT_EQ(quick_pick_window(), nullptr);
  plat::destroy_window(driver);
}

TEST(QuickPick, DefaultPaletteOnlyForAnEmptyOne) {
  std::vector<plat::ColorRef> p;
  fill_default_quick_pick_palette(p);
  ASSERT_EQ(p.size(), 14u);
  EXPECT_EQ(p[0], plat::rgb(255, 255, 255));
  EXPECT_EQ(p[2], plat::rgb(96, 0, 0));
  EXPECT_EQ(p[13], plat::rgb(0, 96, 96));
  // A palette that already has an entry is left as it is, so a caller's own colours are not mixed
  // with the defaults.
  std::vector<plat::ColorRef> mine{plat::rgb(1, 2, 3)};
  fill_default_quick_pick_palette(mine);
  EXPECT_EQ(mine.size(), 1u);
}

TEST(FileChooser, SplitsTheChoiceAndRefusesASecondDialog) {
  std::vector<plat::FileDialogRequest> seen;
  bool nested = true;
  // The hook stands in for the dialog and runs while choose_file_dialog is still busy, which makes
  // the call inside it a second dialog. That call must answer false without reaching the hook, or
  // seen would hold two requests. nested starts out true so that the false can come from nowhere
  // else.
  auto old = plat::set_file_dialog_hook([&](const plat::FileDialogRequest& r) -> std::optional<std::string> {
    seen.push_back(r);
    std::string f = "a", n = "b";
    nested = choose_file_dialog(nullptr, false, f, n, "X(*.x)", "x", "again");
    return std::string("/tmp/games/My Game.qsg");
  });
  std::string folder = "/tmp", name = "start.qsg";
  ASSERT_TRUE(choose_file_dialog(nullptr, true, folder, name, "Quorvale Saved Game(*.qsg)", "qsg", "Save it"));
  EXPECT_FALSE(nested);
  // The path is split after its last slash: the folder keeps the slash and the name has none, so
  // folder + name is the full path again.
  EXPECT_EQ(folder, "/tmp/games/");
  EXPECT_EQ(name, "My Game.qsg");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].save);
  EXPECT_EQ(seen[0].initial_dir, "/tmp");
  EXPECT_EQ(seen[0].file_name, "start.qsg");
  EXPECT_EQ(seen[0].title, "Save it");
  EXPECT_EQ(seen[0].default_ext, "qsg");
  // Saving asks before overwriting and does not demand an existing file. Opening, further down,
  // demands one.
  EXPECT_TRUE(seen[0].flags & plat::OFN_OVERWRITEPROMPT);
  EXPECT_FALSE(seen[0].flags & plat::OFN_FILEMUSTEXIST);

  // An empty optional stands for Cancel. The chooser then answers false and leaves the caller's
  // folder and name untouched.
  plat::set_file_dialog_hook([&](const plat::FileDialogRequest& r) -> std::optional<std::string> {
    seen.push_back(r);
    return std::nullopt;
  });
  folder = "/tmp";
  name = "keep";
  EXPECT_FALSE(choose_file_dialog(nullptr, false, folder, name, "P(*.qpf)", "qpf", "Open"));
  EXPECT_EQ(folder, "/tmp");
  EXPECT_EQ(name, "keep");
  EXPECT_TRUE(seen.back().flags & plat::OFN_FILEMUSTEXIST);
  plat::set_file_dialog_hook(old);
}

// Acts on the open dialog while it shows, one act a tick so that the dialog's
// own loop handles the input of each before the next; cancels the dialog
// should the acts have left it open.
using OpenAct = std::function<void(plat::Hwnd)>;
// next is the index of the act to run on the coming tick. idle_ticks counts the ticks after the
// last act during which the dialog was still open.
struct OpenDialogDriver {
  std::vector<OpenAct> acts;
  std::size_t next = 0;
  int idle_ticks = 0;
};
// Points at the driver of the running test. While it is null the window procedure treats a timer
// tick like an ordinary message.
OpenDialogDriver* g_open_driver = nullptr;

// Finds the dialog by the id of its template, so a message box or an owner window on the screen is
// not mistaken for it.
plat::Hwnd shown_open_dialog() {
  for (plat::Hwnd w : plat::visible_top_level_windows()) {
    const plat::DialogTemplate* t = plat::dialog_template_of(w);
    if (t && t->id == plat::IDD_OPEN_FILE) return w;
  }
  return nullptr;
}

plat::LResult open_driver_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg != plat::WM_TIMER || !g_open_driver) return plat::default_window_proc(w, msg, wp, lp);
  OpenDialogDriver& driver = *g_open_driver;
  plat::Hwnd d = shown_open_dialog();
  // No dialog yet, or none any more: the tick passes without using up an act.
  if (!d) return 0;
  if (driver.next < driver.acts.size()) {
    driver.idle_ticks = 0;
    // next moves on before the act is called, so a tick that arrives during the act goes to the
    // following one and does not repeat this one.
    driver.acts[driver.next++](d);
  } else if (++driver.idle_ticks == 150) {
    // With a tick every 20 ms, 150 idle ticks are about three seconds. Comparing with == reports
    // the failure once, and ending the dialog lets the blocked test go on.
    ADD_FAILURE() << "the open dialog stayed open";
    plat::answer_message_box(plat::IDOK);  // a box over it would keep it open
    plat::end_dialog(d, plat::IDCANCEL);
  }
  return 0;
}

std::vector<std::string> list_texts(plat::Hwnd d) {
  plat::Hwnd list = plat::dialog_item(d, 1105);
  std::vector<std::string> out;
  for (int i = 0; i < plat::list_box_count(list); ++i) out.push_back(plat::list_box_text(list, i));
  return out;
}

// Aims at the middle of the row, counted from the top of the list: with rows 16 high, row 2 is hit
// at y = 2 * 16 + 8 = 40. This holds while the list is not scrolled and its rows are equally high.
void click_row(plat::Hwnd d, const std::string& text, bool twice) {
  plat::Hwnd list = plat::dialog_item(d, 1105);
  const int row = plat::list_box_find_exact(list, text);
  ASSERT_GE(row, 0) << text;
  const int h = plat::list_box_item_height(list, row);
  const plat::Point p{12, row * h + h / 2};
  if (twice)
    plat::simulate_double_click(list, p);
  else
    plat::simulate_click(list, p);
}

TEST(FileChooser, OpensFromAnInstallationFolderWithItsFilesAndThePlayersInOneList) {
  testsupport::TempInstall install(false);
  install.write("Data/Saves/Shipped.qsg", "shipped");
  // The same name is written in both folders, so the list must show it once and opening it must
  // give the player's file.
  install.write("Data/Saves/Both.qsg", "installation's");
  install.write("Data/Saves/Notes.txt", "not a game");
  install.write("Data/Saves/Old/Inside.qsg", "shipped");
  // Long enough that the full path does not fit on its line in the dialog, which the shortening
  // check below needs.
  const std::string deep = "KeptFromTheLongNorthernCampaignOfSpring";
  install.write("Data/Saves/" + deep + "/Late.qsg", "shipped");
  const std::string shipped = install.path("Data/Saves");
  const std::string mine = install.mine("Data/Saves");
  testsupport::write_file(mine + "/Both.qsg", "player's");
  testsupport::write_file(mine + "/Mine.qsg", "player's");

  static const bool registered = [] {
    plat::WindowClass wc;
    wc.name = "OpenDialogDriver";
    wc.proc = open_driver_proc;
    return plat::register_window_class(wc);
  }();
  ASSERT_TRUE(registered);
  plat::Hwnd timer_window = plat::create_window("OpenDialogDriver", "", plat::WS_POPUP, 0, 0, 10, 10, nullptr);
  OpenDialogDriver driver;
  // The driver is a local of this test, so the pointer is cleared at the end, before the driver
  // goes out of scope.
  g_open_driver = &driver;
  plat::set_timer(timer_window, 1, 20);
  // Without a hook the chooser shows its own dialog, which is what the acts work on.
  auto old_hook = plat::set_file_dialog_hook(nullptr);

  // What choose_file_dialog gives back when the acts have run, "" when cancelled.
  auto open = [&](std::vector<OpenAct> acts, plat::Hwnd owner = nullptr) {
    // Counted before the vector is moved into the driver, as it cannot be relied on afterwards.
    const std::size_t count = acts.size();
    driver = OpenDialogDriver{std::move(acts), 0, 0};
    std::string folder = install.root() + "\\Data\\Saves\\", name;
    // The filter holds pairs of label and pattern, separated by zero characters. The length is
    // given because a string built from the literal alone would end at the first zero: 26 + 1 + 5
    // + 1 + 14 + 1 + 3 + 1 = 52.
    const bool chosen = choose_file_dialog(owner, false, folder, name,
                                           std::string("Quorvale Saved Game(*.qsg)\0*.qsg\0All Files(*.*)\0*.*\0", 52),
                                           "qsg", "Load Saved Game");
    EXPECT_EQ(driver.next, count) << "the dialog closed before every act";
    return chosen ? folder + name : std::string();
  };
  auto type_and_enter = [](const std::string& text) {
    // Captures the text by value, since the act runs long after the call that made it has
    // returned.
    return [text](plat::Hwnd d) {
      plat::Hwnd name = plat::dialog_item(d, 1106);
      plat::set_focus(name);
      plat::simulate_typing(name, text);
      plat::simulate_key(name, plat::VK_RETURN);
    };
  };

  // A click picks the installation's game, Open opens it.
  EXPECT_EQ(open({[&](plat::Hwnd d) {
                    EXPECT_EQ(plat::window_text(d), "Load Saved Game");
                    // Folders come first, marked with a slash, then the files of both places in
                    // one order by name. Both.qsg appears once, and Notes.txt is missing because
                    // it does not match the chosen type.
                    EXPECT_EQ(list_texts(d),
                              (std::vector<std::string>{deep + "/", "Old/", "Both.qsg", "Mine.qsg", "Shipped.qsg"}));
                    EXPECT_EQ(plat::dialog_item_text(d, 1101), shipped);
                    EXPECT_EQ(plat::dialog_item_text(d, 1103), mine);
                    for (const std::string& fault : dialogchecks::layout_faults(d)) ADD_FAILURE() << fault;
                    for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
                    std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
                    EXPECT_TRUE(
                        plat::save_window_png(d, std::string(QUORVALE_SCREENSHOT_DIR) + "/open_file_dialog.png"));
                    // The result of the click is checked in the next act, after the dialog's own
                    // loop has handled it.
                    click_row(d, "Shipped.qsg", false);
                  },
                  [&](plat::Hwnd d) {
                    EXPECT_EQ(plat::dialog_item_text(d, 1106), "Shipped.qsg");
                    plat::simulate_click(plat::dialog_item(d, plat::IDOK));
                  }}),
            shipped + "/Shipped.qsg");
  // The player's game of the same name is the one opened.
  EXPECT_EQ(open({[&](plat::Hwnd d) { click_row(d, "Both.qsg", true); }}), mine + "/Both.qsg");
  // A typed folder name opens the folder, Up goes back, a typed file name opens the file.
  EXPECT_EQ(open({type_and_enter("Old"),
                  [&](plat::Hwnd d) {
                    EXPECT_EQ(plat::dialog_item_text(d, 1101), shipped + "/Old");
                    EXPECT_EQ(list_texts(d), (std::vector<std::string>{"Inside.qsg"}));
                    plat::simulate_click(plat::dialog_item(d, 1104));
                  },
                  [&](plat::Hwnd d) {
                    EXPECT_EQ(plat::dialog_item_text(d, 1101), shipped);
                    EXPECT_EQ(list_texts(d).size(), 5u);
                  },
                  type_and_enter(deep),
                  [&](plat::Hwnd d) {
                    // Paths too long for their line keep their last folders.
                    const std::string look_in = plat::dialog_item_text(d, 1101);
                    const std::string tail = "/Saves/" + deep;
                    // rfind with position 0 can match at the start alone, so this checks that the
                    // shortened path begins with ".../". The comparison after it checks that the
                    // end is intact.
                    EXPECT_EQ(look_in.rfind(".../", 0), 0u) << look_in;
                    EXPECT_TRUE(look_in.size() > tail.size() &&
                                look_in.compare(look_in.size() - tail.size(), tail.size(), tail) == 0)
                        << look_in;
                    for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
                    // Back up to the folder with the saved games, because the next act types a
                    // name that is found there and not in the long folder.
                    plat::simulate_click(plat::dialog_item(d, 1104));
                  },
                  type_and_enter("Mine.qsg")}),
            mine + "/Mine.qsg");
  // A name typed as the dialog opens goes into the name box; without its
  // extension it is the chosen type's file, the player's or the installation's.
  auto type_at_once = [](const std::string& text) {
    return [text](plat::Hwnd d) {
      // Unlike type_and_enter this sets no focus itself, so it fails if the dialog opens with the
      // focus elsewhere.
      EXPECT_EQ(plat::focus_window(), plat::dialog_item(d, 1106)) << "the name box has not the focus";
      EXPECT_EQ(plat::dialog_item_text(d, 1107), "Quorvale Saved Game(*.qsg)");
      plat::simulate_typing(plat::focus_window(), text);
      plat::simulate_key(plat::focus_window(), plat::VK_RETURN);
    };
  };
  EXPECT_EQ(open({type_at_once("Mine")}), mine + "/Mine.qsg");
  // So it is over a window that had the focus, which the dialog disables.
  plat::Hwnd owner = plat::create_window("OpenDialogDriver", "Owner", plat::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr);
  plat::Hwnd owner_button = plat::create_window("Button", "Open", plat::WS_CHILD | plat::WS_VISIBLE, 10, 10, 80, 24, owner);
  plat::show_window(owner, plat::SW_SHOW);
  plat::set_focus(owner_button);
  EXPECT_EQ(open({type_at_once("Shipped")}, owner), shipped + "/Shipped.qsg");
  plat::destroy_window(owner);
  // A name that names no file of the type either is refused with the file's name.
  EXPECT_EQ(open({type_at_once("Nothing"),
                  [&](plat::Hwnd) {
                    // This act runs while the message box is over the dialog, which is still found
                    // on the tick. The box is answered here, and the next act cancels the dialog
                    // that remains.
                    EXPECT_NE(plat::shown_message_box_text().find("Nothing: No such file or directory"),
                              std::string::npos)
                        << plat::shown_message_box_text();
                    plat::answer_message_box(plat::IDOK);
                  },
                  [&](plat::Hwnd d) { plat::simulate_click(plat::dialog_item(d, plat::IDCANCEL)); }}),
            "");
  // Cancel gives nothing.
  EXPECT_EQ(open({[&](plat::Hwnd d) { plat::simulate_click(plat::dialog_item(d, plat::IDCANCEL)); }}), "");

  plat::set_file_dialog_hook(old_hook);
  // Cleared before the window goes, so a late tick finds no driver to work with.
  g_open_driver = nullptr;
  plat::destroy_window(timer_window);
}

}  // namespace
