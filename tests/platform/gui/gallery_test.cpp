// A dialog holding every kind of control, driven by synthetic input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"
#include "tests/support/screenshots.h"

namespace {

using namespace plat;

// Builds one dialog from a constant table of controls, drives it with synthetic mouse and keyboard
// input, and checks both the state of the controls and the messages they send. The fixture points
// the global g at its own state before it creates the dialog, because the dialog procedure records
// into that state. The procedure fills the controls on WM_INITDIALOG, turns command, notify and
// scroll messages into notes, and answers the notifications that ask permission. Tests send input,
// pump pending messages where needed, then search the notes and read the controls back. A test
// that expects a message to be absent, or to be new, clears the notes first.
enum GalleryId : int {
  ID_PUSH = 301,
  ID_OWNER = 302,
  ID_CHECK = 303,
  ID_RADIO_A = 304,
  ID_RADIO_B = 305,
  ID_GROUP = 306,
  ID_LABEL = 307,
  ID_PICTURE = 308,
  ID_EDIT = 309,
  ID_DIGITS = 310,
  ID_PASSWORD = 311,
  ID_MULTI = 312,
  ID_LIST = 313,
  ID_MULTI_LIST = 314,
  ID_OWNER_LIST = 315,
  ID_COMBO = 316,
  ID_LISTVIEW = 317,
  ID_TREE = 318,
  ID_TAB = 319,
  ID_TRACK = 320,
  ID_UPDOWN = 321,
  ID_UPDOWN_EDIT = 322,
  ID_SCROLL = 323,
  ID_PROGRESS = 324,
};

// Columns are class, id, x, y, cx, cy, style and text, with positions and sizes in dialog units.
// Radio A carries WS_GROUP and Radio B does not, so the two share a group and checking one clears
// the other. The geometry test walks this table, so a new row is checked there without further
// work.
constexpr DialogControl kGalleryControls[] = {
    {"Button", ID_PUSH, 7, 7, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, "Push"},
    {"Button", ID_OWNER, 62, 7, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "Owner"},
    {"Button", ID_CHECK, 117, 7, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "Check"},
    {"Button", ID_GROUP, 7, 25, 110, 34, BS_GROUPBOX, "Group"},
    {"Button", ID_RADIO_A, 12, 35, 45, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "Radio A"},
    {"Button", ID_RADIO_B, 62, 35, 45, 10, BS_AUTORADIOBUTTON, "Radio B"},
    {"Static", ID_LABEL, 122, 25, 60, 10, SS_LEFT, "Label"},
    {"Static", ID_PICTURE, 122, 37, 16, 16, SS_BITMAP, ""},
    {"Edit", ID_EDIT, 7, 64, 60, 12, ES_AUTOHSCROLL | WS_TABSTOP, ""},
    {"Edit", ID_DIGITS, 72, 64, 40, 12, ES_NUMBER | WS_TABSTOP, ""},
    {"Edit", ID_PASSWORD, 117, 64, 40, 12, ES_PASSWORD | WS_TABSTOP, ""},
    {"Edit", ID_MULTI, 162, 64, 60, 30, ES_MULTILINE | ES_READONLY, "one\r\ntwo"},
    {"ListBox", ID_LIST, 7, 80, 60, 40, LBS_NOTIFY | LBS_SORT | WS_TABSTOP, ""},
    {"ListBox", ID_MULTI_LIST, 72, 80, 40, 40, LBS_NOTIFY | LBS_MULTIPLESEL, ""},
    {"ListBox", ID_OWNER_LIST, 117, 80, 40, 40, LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, ""},
    {"ComboBox", ID_COMBO, 162, 98, 60, 60, CBS_DROPDOWNLIST | CBS_SORT | WS_TABSTOP, ""},
    {"SysListView32", ID_LISTVIEW, 7, 125, 150, 60, LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP, ""},
    {"SysTreeView32", ID_TREE, 162, 125, 80, 60, TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES | WS_TABSTOP, ""},
    {"SysTabControl32", ID_TAB, 7, 190, 150, 14, 0, ""},
    {"msctls_trackbar32", ID_TRACK, 162, 190, 80, 14, TBS_HORZ | WS_TABSTOP, ""},
    {"Edit", ID_UPDOWN_EDIT, 7, 210, 30, 12, ES_NUMBER, "5"},
    {"msctls_updown32", ID_UPDOWN, 37, 210, 10, 12, UDS_SETBUDDYINT, ""},
    {"ScrollBar", ID_SCROLL, 230, 7, 10, 80, SBS_VERT, ""},
    {"msctls_progress32", ID_PROGRESS, 52, 210, 100, 12, 0, ""},
};
// The font name and size decide the base units that turn dialog units into pixels. Changing them,
// or the 250 x 230 size, invalidates the pixel numbers written into the geometry tests.
constexpr DialogTemplate kGallery{9100, 250, 230, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_VISIBLE, "Gallery",
                                  kGalleryControls};

// One message as the procedure saw it. The id names the control, and code is the notification code
// or, for scroll messages, the scroll code.
struct Note {
  unsigned message;
  int id;
  int code;
  // Depends on the message: the column for a header click, the row for a double click in the list
  // view, the position for a scroll message, and 0 for the others.
  int value;
};

// State shared by a test and the procedure. It is a member of the fixture, so each test starts
// with no notes, zero counters and the default answers.
struct Gallery {
  std::vector<Note> notes;
  // While true, the procedure answers 1 to TCN_SELCHANGING, which keeps the current tab selected.
  bool refuse_tab = false;
  // Highest position the procedure lets the up-down reach. It lies well below the control's own
  // range of 0 to 100, so a stop at 7 proves that the refusal worked and not the range.
  int updown_limit = 7;
  // Raised on each NM_CUSTOMDRAW. Tests compare it with zero and not with an exact number, as the
  // count depends on how often the list is painted.
  int custom_draws = 0;
  int draw_items = 0;
  int measures = 0;
};
// The procedure reaches the test's state through this pointer. It must be set before a dialog is
// created and stay set until that dialog is gone, since even filling the controls sends messages
// that write to it.
Gallery* g = nullptr;

// Orders by item data, not by text, with the larger value first: data 1, 2, 3 ends up as 3, 2, 1.
int compare_desc(LParam a, LParam b, LParam) { return a > b ? -1 : a < b ? 1 : 0; }

// Returns 1 for a handled message and 0 for the rest. For notifications that ask permission the
// result is itself the answer, and there 1 means refuse.
LResult gallery_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      check_dialog_button(d, ID_CHECK, BST_CHECKED);
      check_radio_button(d, ID_RADIO_A, ID_RADIO_B, ID_RADIO_A);
      set_dialog_item_text(d, ID_EDIT, "start");
      Hwnd list = dialog_item(d, ID_LIST);
      // The list has LBS_SORT, so the order of insertion does not matter: the rows become Apple,
      // fig, pear, and the tests use those indexes.
      for (const char* s : {"pear", "Apple", "fig"}) list_box_add_string(list, s);
      Hwnd ml = dialog_item(d, ID_MULTI_LIST);
      for (const char* s : {"a", "b", "c"}) list_box_add_string(ml, s);
      // Selecting 0 and 2 leaves a gap, so the read-back shows that separate rows can be selected
      // together.
      list_box_set_sel(ml, 0, true);
      list_box_set_sel(ml, 2, true);
      Hwnd ol = dialog_item(d, ID_OWNER_LIST);
      for (const char* s : {"x", "yy", "zzz"}) list_box_add_string(ol, s);
      Hwnd combo = dialog_item(d, ID_COMBO);
      for (const char* s : {"Orbital", "Ground", "Terrain"}) {
        // The combo box sorts, so the returned index is where the string landed, not the loop
        // count. Ground goes in at 0 and pushes Orbital to 1. The data must be set at once, before
        // a later insertion shifts the rows.
        int at = combo_add_string(combo, s);
        combo_set_item_data(combo, at, static_cast<LParam>(std::strlen(s)));
      }
      combo_set_cur_sel(combo, 0);
      Hwnd lv = dialog_item(d, ID_LISTVIEW);
      list_view_insert_column(lv, 0, "Unit", 80);
      list_view_insert_column(lv, 1, "Moves", 40, LVCFMT_CENTER);
      const char* units[] = {"Infantry", "Armor", "Fighter"};
      for (int i = 0; i < 3; ++i) {
        // The item data is the row plus one, so it still identifies the unit after a sort has
        // changed the row numbers. The second column holds 0, 2 and 4.
        int row = list_view_insert_item(lv, i, units[i], i + 1);
        list_view_set_item_text(lv, row, 1, std::to_string(i * 2));
      }
      Hwnd tree = dialog_item(d, ID_TREE);
      TreeInsert top;
      top.text = "Carrier";
      top.data = 1;
      Htreeitem carrier = tree_insert(tree, top);
      TreeInsert kid;
      kid.parent = carrier;
      // No text is stored for this item. The tree asks for it with TVN_GETDISPINFO, and the
      // procedure supplies it.
      kid.text_callback = true;
      kid.data = 2;
      tree_insert(tree, kid);
      TreeInsert locked;
      locked.text = "Locked";
      // The value 99 marks the item whose expansion the procedure refuses; both places must agree.
      locked.data = 99;
      Htreeitem l = tree_insert(tree, locked);
      // Locked needs a child, because an item without children has nothing to expand and would
      // give the procedure nothing to refuse.
      TreeInsert inner;
      inner.parent = l;
      inner.text = "Inside";
      tree_insert(tree, inner);
      Hwnd tab = dialog_item(d, ID_TAB);
      tab_insert_item(tab, 0, "Rules");
      tab_insert_item(tab, 1, "Players");
      trackbar_set_range(dialog_item(d, ID_TRACK), 0, 10);
      Hwnd ud = dialog_item(d, ID_UPDOWN);
      updown_set_range(ud, 0, 100);
      // With UDS_SETBUDDYINT the control writes its position into the buddy edit, so the edit's
      // text follows each accepted step.
      updown_set_buddy(ud, dialog_item(d, ID_UPDOWN_EDIT));
      updown_set_pos(ud, 5);
      // The third value is the page size, 10, which a test reads back. The bar starts at position
      // 0, and the scroll tests count from there.
      scroll_set_info(dialog_item(d, ID_SCROLL), {0, 50, 10, 0, 0});
      progress_set_range(dialog_item(d, ID_PROGRESS), 0, 100);
      progress_set_pos(dialog_item(d, ID_PROGRESS), 40);
      return 1;
    }
    case WM_COMMAND:
      // The low word of wp is the control's id and the high word its notification code.
      g->notes.push_back({msg, static_cast<int>(low_word(wp)), static_cast<int>(high_word(wp)), 0});
      return 1;
    case WM_NOTIFY: {
      // Each notification structure starts with this header. The cast to a larger structure is
      // valid only once the code, and for shared codes the sender, tells which one was sent.
      auto* hdr = reinterpret_cast<NotifyHeader*>(lp);
      // Drawing and text requests return before the note is stored, so repaints do not fill the
      // notes or upset tests that expect them to be empty.
      if (hdr->code == NM_CUSTOMDRAW) {
        auto* cd = reinterpret_cast<NotifyListViewCustomDraw*>(lp);
        ++g->custom_draws;
        // Odd rows get a pale blue background and even rows white. CDRF_DODEFAULT then lets the
        // control draw the row itself with that colour.
        cd->back_color = cd->item % 2 ? rgb(220, 230, 255) : rgb(255, 255, 255);
        return CDRF_DODEFAULT;
      }
      if (hdr->code == TVN_GETDISPINFO) {
        std::strcpy(reinterpret_cast<NotifyDispInfo*>(lp)->text, "Callback text");
        return 1;
      }
      if (hdr->code == TTN_GETDISPINFO) {
        std::strcpy(reinterpret_cast<NotifyDispInfo*>(lp)->text, "Tip from owner");
        return 1;
      }
      int value = 0;
      if (hdr->code == LVN_COLUMNCLICK) {
        value = reinterpret_cast<NotifyListView*>(lp)->subitem;
        // The sort runs inside the notification, so the rows are already in their new order when
        // the test looks at them after the click.
        list_view_sort(hdr->from, compare_desc, 0);
      }
      // Other controls can send NM_DBLCLK too, with a different structure behind lp, so the row is
      // read only when the list view is the sender.
      if (hdr->code == NM_DBLCLK && hdr->id == ID_LISTVIEW) value = reinterpret_cast<NotifyListView*>(lp)->item;
      // Stored before the permission answers below, so a refused attempt leaves a note as well.
      // The refusal tests depend on that.
      g->notes.push_back({msg, static_cast<int>(hdr->id), hdr->code, value});
      if (hdr->code == TVN_ITEMEXPANDING) return reinterpret_cast<NotifyTreeView*>(lp)->item_data == 99 ? 1 : 0;
      if (hdr->code == TCN_SELCHANGING) return g->refuse_tab ? 1 : 0;
      if (hdr->code == UDN_DELTAPOS) {
        auto* ud = reinterpret_cast<NotifyUpDown*>(lp);
        // Judges the position the step would lead to. From 6 a step of 1 gives 7 and is allowed;
        // from 7 it gives 8, which is above the limit, and is refused.
        return ud->pos + ud->delta > g->updown_limit ? 1 : 0;
      }
      return 1;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      Hwnd from = reinterpret_cast<Hwnd>(lp);
      // For scroll messages the control comes from lp, the scroll code from the low word of wp and
      // the position from its high word, read as a signed value.
      g->notes.push_back({msg, control_id(from), static_cast<int>(low_word(wp)), high_short(wp)});
      // The bar does not move by itself, so the procedure applies the step. It handles the
      // line-down code alone; thumb messages are noted but leave the position unchanged.
      if (control_id(from) == ID_SCROLL && low_word(wp) == SB_LINEDOWN) scroll_set_pos(from, scroll_pos(from) + 1);
      return 1;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DrawItemStruct*>(lp);
      ++g->draw_items;
      // Serves both the owner-drawn button and the owner-drawn list. A brush is made for each item
      // and must be deleted after the fill, or every repaint would leak one.
      Hgdi brush = create_solid_brush(dis->item_state & ODS_SELECTED ? rgb(0, 0, 128) : rgb(200, 200, 160));
      fill_rect(dis->hdc, dis->rc_item, brush);
      delete_object(brush);
      return 1;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MeasureItemStruct*>(lp);
      ++g->measures;
      // The height grows with the index, so items 0, 1 and 2 are 12, 16 and 20 pixels high. A
      // single shared height would fail the read-back.
      mis->item_height = 12 + 4 * static_cast<unsigned>(mis->item_id);
      return 1;
    }
    default: return 0;
  }
}

// Tells whether a matching note exists, however old. Clear the notes first when an earlier step
// could have left the same one.
bool noted(unsigned msg, int id, int code) {
  return std::any_of(g->notes.begin(), g->notes.end(),
                     [&](const Note& n) { return n.message == msg && n.id == id && n.code == code; });
}
// Searches from the newest note back and returns null if none matches. The pointer leads into the
// notes vector, so further input or a clear can make it invalid; read it first, or look it up
// again.
const Note* last_note(unsigned msg, int id, int code) {
  for (auto it = g->notes.rbegin(); it != g->notes.rend(); ++it)
    if (it->message == msg && it->id == id && it->code == code) return &*it;
  return nullptr;
}

class GalleryTest : public ::testing::Test {
 protected:
  // Assigning g comes first, because creating the dialog already runs the procedure. Pumping
  // afterwards delivers what creation left in the queue, so the test starts from a settled dialog.
  void SetUp() override {
    g = &state;
    dlg = create_dialog(kGallery, nullptr, gallery_proc, 0);
    ASSERT_NE(dlg, nullptr);
    pump_pending();
  }
  // The pointer is cleared last, since destroying the window and pumping can still bring messages
  // to the procedure.
  void TearDown() override {
    destroy_window(dlg);
    pump_pending();
    g = nullptr;
  }
  Hwnd item(int id) { return dialog_item(dlg, id); }
  Gallery state;
  Hwnd dlg = nullptr;
};

TEST_F(GalleryTest, ControlsStandAtTheirDialogUnitGeometry) {
  for (const DialogControl& c : kGalleryControls) {
    Hwnd h = item(c.id);
    ASSERT_NE(h, nullptr) << c.id;
    EXPECT_EQ(window_class_name(h), c.class_name) << c.id;
    // Converts the two corners, not the size. Width and height are then differences of rounded
    // edges, which can differ by a pixel from a rounded width.
    Rect want = dialog_units_to_pixels(kGallery, {c.x, c.y, c.x + c.cx, c.y + c.cy});
    Rect got = window_rect(h);
    // window_rect gives screen coordinates, while the table is relative to the dialog's client
    // area.
    Point tl = screen_to_client(dlg, {got.left, got.top});
    EXPECT_EQ(tl.x, want.left) << c.id;
    EXPECT_EQ(tl.y, want.top) << c.id;
    EXPECT_EQ(got.width(), want.width()) << c.id;
    // A drop-down combo box is given the height of its open list.
    if (std::string(c.class_name) == "ComboBox") EXPECT_LE(got.height(), want.height()) << c.id;
    else EXPECT_EQ(got.height(), want.height()) << c.id;
  }
  // The template's size describes the client area, so the caption and the border are not part of
  // the comparison.
  Rect client = client_rect(dlg);
  Rect size = dialog_units_to_pixels(kGallery, {0, 0, kGallery.cx, kGallery.cy});
  EXPECT_EQ(client.width(), size.width());
  EXPECT_EQ(client.height(), size.height());
  // 250 x 230 units at base units 6 x 13, rounded to the nearest pixel.
  EXPECT_EQ(size.width(), 375);
  // 230 * 13 is 2990; (2990 + 4) / 8 gives 374, where plain truncation would give 373.
  EXPECT_EQ(size.height(), 374);
}

TEST(DialogUnits, BaseUnitsAndRoundingMatchTheOriginal) {
  Size base = dialog_base_units("MS Sans Serif", 8);
  EXPECT_EQ(base.cx, 6);
  EXPECT_EQ(base.cy, 13);
  // Hand-computed: x = (v * 6 + 2) / 4, y = (v * 13 + 4) / 8; truncation would be a pixel short in each.
  struct Row {
    // Both rectangles hold edges, not sizes. In the first row the left edge 7 gives (42 + 2) / 4 =
    // 11, while 42 / 4 would truncate to 10.
    Rect units, pixels;
  } rows[] = {
      {{7, 9, 47, 17}, {11, 15, 71, 28}},
      {{1, 1, 3, 3}, {2, 2, 5, 5}},
      {{0, 0, 142, 135}, {0, 0, 213, 219}},
      {{50, 7, 80, 19}, {75, 11, 120, 31}},
  };
  for (const Row& r : rows) {
    Rect got = dialog_units_to_pixels(kGallery, r.units);
    EXPECT_EQ(got.left, r.pixels.left) << r.units.left;
    EXPECT_EQ(got.top, r.pixels.top) << r.units.top;
    EXPECT_EQ(got.right, r.pixels.right) << r.units.right;
    EXPECT_EQ(got.bottom, r.pixels.bottom) << r.units.bottom;
  }
}

TEST_F(GalleryTest, StateSetByTheProcedureShowsInTheControls) {
  EXPECT_EQ(dialog_button_checked(dlg, ID_CHECK), BST_CHECKED);
  EXPECT_EQ(dialog_button_checked(dlg, ID_RADIO_A), BST_CHECKED);
  EXPECT_EQ(dialog_item_text(dlg, ID_EDIT), "start");
  EXPECT_EQ(dialog_item_text(dlg, ID_MULTI), "one\r\ntwo");
  Hwnd list = item(ID_LIST);
  ASSERT_EQ(list_box_count(list), 3);
  EXPECT_EQ(list_box_text(list, 0), "Apple");  // sorted without regard to case
  EXPECT_EQ(list_box_text(list, 2), "pear");
  // Exact means the whole string has to match; case is still ignored, so FIG finds fig at index 1.
  EXPECT_EQ(list_box_find_exact(list, "FIG"), 1);
  EXPECT_EQ(list_box_selected_items(item(ID_MULTI_LIST)), (std::vector<int>{0, 2}));
  EXPECT_EQ(list_box_item_height(item(ID_OWNER_LIST), 2), 20);  // measured by the procedure
  Hwnd combo = item(ID_COMBO);
  EXPECT_EQ(combo_text(combo, 0), "Ground");
  // The item data is the length of the string, 7 for Terrain. Getting it back through a search
  // shows that the data stayed with its string when the box sorted.
  EXPECT_EQ(combo_item_data(combo, combo_find_exact(combo, "terrain")), 7);
  Hwnd lv = item(ID_LISTVIEW);
  EXPECT_EQ(list_view_column_count(lv), 2);
  EXPECT_EQ(list_view_item_text(lv, 2, 1), "4");
  // Deleting a column moves the later ones, with their cells, one place left.
  EXPECT_TRUE(list_view_delete_column(lv, 0));
  EXPECT_EQ(list_view_column_count(lv), 1);
  EXPECT_EQ(list_view_item_text(lv, 2, 0), "4");
  // One column is left after the first deletion, so index 1 no longer exists and the call reports
  // failure.
  EXPECT_FALSE(list_view_delete_column(lv, 1));
  Hwnd tree = item(ID_TREE);
  // Counts Carrier, its child, Locked and Inside, although both parents are still collapsed.
  EXPECT_EQ(tree_count(tree), 4);
  EXPECT_EQ(tree_text(tree, tree_child(tree, tree_root(tree))), "Callback text");
  EXPECT_EQ(tab_count(item(ID_TAB)), 2);
  EXPECT_EQ(dialog_item_text(dlg, ID_UPDOWN_EDIT), "5");
  EXPECT_EQ(progress_pos(item(ID_PROGRESS)), 40);
  EXPECT_EQ(scroll_info(item(ID_SCROLL)).page, 10);
}

TEST_F(GalleryTest, ClicksReachTheProcedureAsButtonNotifications) {
  simulate_click(item(ID_PUSH));
  EXPECT_TRUE(noted(WM_COMMAND, ID_PUSH, BN_CLICKED));
  simulate_click(item(ID_CHECK));
  EXPECT_TRUE(noted(WM_COMMAND, ID_CHECK, BN_CLICKED));
  // The box was checked during WM_INITDIALOG, so one click clears it.
  EXPECT_EQ(dialog_button_checked(dlg, ID_CHECK), BST_UNCHECKED);
  simulate_click(item(ID_RADIO_B));
  EXPECT_TRUE(noted(WM_COMMAND, ID_RADIO_B, BN_CLICKED));
  EXPECT_EQ(dialog_button_checked(dlg, ID_RADIO_B), BST_CHECKED);
  EXPECT_EQ(dialog_button_checked(dlg, ID_RADIO_A), BST_UNCHECKED);
  simulate_click(item(ID_OWNER));
  EXPECT_TRUE(noted(WM_COMMAND, ID_OWNER, BN_CLICKED));
}

TEST_F(GalleryTest, TypingReachesEditsAsChangeNotifications) {
  struct Row {
    int id;
    const char* typed;
    const char* result;
    int limit;
  } rows[] = {
      {ID_EDIT, "abc", "startabc", 0},
      {ID_DIGITS, "a1b2", "12", 0},
      {ID_PASSWORD, "secret", "secret", 0},
      {ID_DIGITS, "12345", "123", 3},
      // Every printable character a player types reaches a text field as typed.
      {ID_EDIT, " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "startabc !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 0},
  };
  // The rows build on each other: the last one expects the startabc that the first one left in the
  // same edit. Keep their order.
  for (const Row& r : rows) {
    Hwnd e = item(r.id);
    // A limit of 0 means the row keeps the text already there. The limited row empties the field
    // first, as it still holds 12 from an earlier row, and then keeps three of the five typed
    // digits.
    if (r.limit) {
      set_window_text(e, "");
      edit_set_limit(e, r.limit);
    }
    set_focus(e);
    // A position far past the end puts the caret after the last character, so the typing appends.
    edit_set_selection(e, 1000, 1000);
    // Must come after set_window_text, which sends EN_CHANGE too and would otherwise satisfy the
    // check below without any typing.
    state.notes.clear();
    simulate_typing(e, r.typed);
    pump_pending();
    EXPECT_EQ(window_text(e), r.result) << r.id;
    EXPECT_TRUE(noted(WM_COMMAND, r.id, EN_CHANGE)) << r.id;
  }
  // Setting the text from the program also notifies.
  state.notes.clear();
  set_dialog_item_text(dlg, ID_EDIT, "x");
  EXPECT_TRUE(noted(WM_COMMAND, ID_EDIT, EN_CHANGE));
}

TEST_F(GalleryTest, ListBoxAndComboSelectionsNotify) {
  // The point lies in the first row, which holds Apple after sorting.
  simulate_click(item(ID_LIST), {5, 3});
  EXPECT_TRUE(noted(WM_COMMAND, ID_LIST, LBN_SELCHANGE));
  EXPECT_EQ(list_box_cur_sel(item(ID_LIST)), 0);
  simulate_double_click(item(ID_LIST), {5, 3});
  EXPECT_TRUE(noted(WM_COMMAND, ID_LIST, LBN_DBLCLK));
  // Choosing from the program sends nothing.
  state.notes.clear();
  list_box_set_cur_sel(item(ID_LIST), 2);
  combo_set_cur_sel(item(ID_COMBO), 1);
  EXPECT_TRUE(state.notes.empty());
  Hwnd combo = item(ID_COMBO);
  set_focus(combo);
  // The program selected row 1 just before, so one step down gives 2. Unlike that call, the key
  // press does notify.
  simulate_key(combo, VK_DOWN);
  pump_pending();
  EXPECT_TRUE(noted(WM_COMMAND, ID_COMBO, CBN_SELCHANGE));
  EXPECT_EQ(combo_cur_sel(combo), 2);
}

TEST_F(GalleryTest, ListViewHeaderClickSortsAndDoubleClickNamesTheRow) {
  Hwnd lv = item(ID_LISTVIEW);
  simulate_click(lv, {10, 5});  // the header of column 0
  const Note* n = last_note(WM_NOTIFY, ID_LISTVIEW, LVN_COLUMNCLICK);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->value, 0);
  EXPECT_EQ(list_view_item_text(lv, 0, 0), "Fighter");  // data 3, 2, 1
  EXPECT_EQ(list_view_item_data(lv, 2), 1);
  ASSERT_TRUE(save_window_png(dlg, testsupport::screenshot_in("platform", "gallery_listview.png").c_str()));
  EXPECT_GT(state.custom_draws, 0);
  // The point lies below the header, inside the rows. The earlier pointer is looked up again
  // because new notes have been added since.
  simulate_double_click(lv, {10, 28});
  n = last_note(WM_NOTIFY, ID_LISTVIEW, NM_DBLCLK);
  ASSERT_NE(n, nullptr);
  EXPECT_GE(n->value, 0);
}

TEST_F(GalleryTest, TreeKeysExpandSelectAndARefusedExpandStaysShut) {
  Hwnd tree = item(ID_TREE);
  Htreeitem carrier = tree_root(tree);
  // Selecting a tree item from the program does notify, unlike the list box and the combo box.
  tree_select(tree, carrier);
  EXPECT_TRUE(noted(WM_NOTIFY, ID_TREE, TVN_SELCHANGED));
  set_focus(tree);
  simulate_key(tree, VK_RIGHT);
  pump_pending();
  EXPECT_TRUE(noted(WM_NOTIFY, ID_TREE, TVN_ITEMEXPANDING));
  EXPECT_TRUE(noted(WM_NOTIFY, ID_TREE, TVN_ITEMEXPANDED));
  EXPECT_TRUE(tree_expanded(tree, carrier));
  Htreeitem locked = tree_next_sibling(tree, carrier);
  tree_select(tree, locked);
  // Drops the notes from Carrier's expansion; its TVN_ITEMEXPANDED would make the check for a
  // missing one fail.
  state.notes.clear();
  simulate_key(tree, VK_RIGHT);
  pump_pending();
  EXPECT_TRUE(noted(WM_NOTIFY, ID_TREE, TVN_ITEMEXPANDING));
  EXPECT_FALSE(noted(WM_NOTIFY, ID_TREE, TVN_ITEMEXPANDED));
  EXPECT_FALSE(tree_expanded(tree, locked));
  // Sorting, check marks and the drop highlight.
  tree_sort_children(tree, TVI_ROOT);
  EXPECT_EQ(tree_text(tree, tree_root(tree)), "Carrier");
  tree_set_check(tree, locked, true);
  EXPECT_TRUE(tree_check(tree, locked));
  tree_set_drop_highlight(tree, locked);
  EXPECT_EQ(tree_drop_highlight(tree), locked);
  // The tree builds a new image list holding one picture, and the caller has to destroy it.
  Himagelist drag = tree_create_drag_image(tree, carrier);
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(image_list_count(drag), 1);
  image_list_destroy(drag);
}

TEST_F(GalleryTest, ATreeItemTakesANewPictureFromTheImageList) {
  Hwnd tree = item(ID_TREE);
  Himagelist pictures = image_list_create(12, 12);
  // Picture 0 is solid red and picture 1 solid blue, so one pure blue pixel is enough to tell
  // which is drawn.
  for (ColorRef c : {rgb(255, 0, 0), rgb(0, 0, 255)}) {
    Hgdi b = create_bitmap(12, 12);
    for (int x = 0; x < 12; ++x)
      for (int y = 0; y < 12; ++y) set_bitmap_pixel(b, x, y, c);
    image_list_add(pictures, b);
    delete_object(b);
  }
  tree_set_image_list(tree, pictures);
  TreeInsert in;
  in.text = "Scout";
  in.after = TVI_FIRST;  // the top row, in view
  in.image = in.selected_image = 0;
  Htreeitem scout = tree_insert(tree, in);
  EXPECT_EQ(tree_item_image(tree, scout), 0);
  // The picture the item shows is the new one, in the row drawn on screen.
  auto blue_in_row = [&] {
    // Renders the item's row into a bitmap of its own and scans it for pure blue, stopping at the
    // first hit.
    Himagelist row = tree_create_drag_image(tree, scout);
    bool blue = false;
    const Size size = image_list_image_size(row);
    Hdc dc = create_compatible_dc();
    Hgdi b = create_bitmap(size.cx, size.cy);
    Hgdi old = select_object(dc, b);
    image_list_draw(row, 0, dc, 0, 0);
    for (int x = 0; x < size.cx && !blue; ++x)
      for (int y = 0; y < size.cy && !blue; ++y) blue = get_pixel(dc, x, y) == rgb(0, 0, 255);
    // The bitmap has to leave the device context before it is deleted, as GDI does not delete a
    // bitmap that is still selected.
    select_object(dc, old);
    delete_object(b);
    delete_dc(dc);
    image_list_destroy(row);
    return blue;
  };
  // With the red picture no blue may be found, which shows that the row's text and background
  // cannot cause a false hit later.
  EXPECT_FALSE(blue_in_row());
  tree_set_item_image(tree, scout, 1, 1);
  EXPECT_EQ(tree_item_image(tree, scout), 1);
  EXPECT_TRUE(blue_in_row());
  // No picture at all, and an item of no tree changes nothing.
  tree_set_item_image(tree, scout, -1, -1);
  EXPECT_EQ(tree_item_image(tree, scout), -1);
  EXPECT_FALSE(blue_in_row());
  tree_delete(tree, scout);
  // The tree is detached from the list before the list is destroyed, since the dialog lives on
  // until TearDown.
  tree_set_image_list(tree, nullptr);
  image_list_destroy(pictures);
}

TEST_F(GalleryTest, DraggingATreeItemStartsTheProgramsDrag) {
  Hwnd tree = item(ID_TREE);
  simulate_drag(tree, {40, 8}, {40, 60});
  const Note* n = last_note(WM_NOTIFY, ID_TREE, TVN_BEGINDRAG);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(tree_hit_test(tree, {40, 8}), tree_root(tree));
  // The program then shows the item's picture under the pointer.
  Himagelist picture = tree_create_drag_image(tree, tree_root(tree));
  // The hot spot {4, 4} is the point of the picture held under the pointer. The picture's corner
  // is therefore the pointer minus 4: {70, 90} gives {66, 86}.
  ASSERT_TRUE(image_list_begin_drag(picture, 0, {4, 4}));
  ASSERT_TRUE(image_list_drag_enter(dlg, {50, 60}));
  EXPECT_TRUE(drag_image_shown());
  image_list_drag_move({70, 90});
  EXPECT_EQ(drag_image_position().x, 66);
  EXPECT_EQ(drag_image_position().y, 86);
  image_list_end_drag();
  EXPECT_FALSE(drag_image_shown());
  image_list_destroy(picture);
}

TEST_F(GalleryTest, ScrollThumbDragTracksAndEndsWithThePosition) {
  Hwnd bar = item(ID_SCROLL);
  Rect r = client_rect(bar);
  int x = r.width() / 2;
  // The drag has to begin on the thumb, which stands at its top position because the bar is at 0;
  // a press elsewhere would not produce SB_THUMBTRACK.
  simulate_drag(bar, {x, 20}, {x, r.height() / 2});
  EXPECT_TRUE(noted(WM_VSCROLL, ID_SCROLL, SB_THUMBTRACK));
  const Note* end = last_note(WM_VSCROLL, ID_SCROLL, SB_THUMBPOSITION);
  ASSERT_NE(end, nullptr);
  EXPECT_GT(end->value, 0);
  EXPECT_TRUE(noted(WM_VSCROLL, ID_SCROLL, SB_ENDSCROLL));
  EXPECT_EQ(scroll_pos(bar), 0);  // the procedure did not move it
}

TEST_F(GalleryTest, TabItemSizeAndVerticalTabs) {
  Hwnd tab = item(ID_TAB);
  tab_set_item_size(tab, 40, 12);
  Rect r = tab_item_rect(tab, 0);
  EXPECT_EQ(r.width(), 40);
  EXPECT_EQ(r.height(), 12);
  Hwnd vertical = create_window(WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | TCS_VERTICAL, 0, 0, 30, 120, dlg, 777);
  ASSERT_NE(vertical, nullptr);
  tab_insert_item(vertical, 0, "");  // image-only tabs have no text
  tab_insert_item(vertical, 1, "");
  tab_set_item_size(vertical, 40, 24);
  Rect a = tab_item_rect(vertical, 0), b = tab_item_rect(vertical, 1);
  EXPECT_EQ(a.left, b.left);  // stacked down the side
  EXPECT_GT(b.top, a.top);
  // On vertical tabs the first size value runs along the strip, so the 40 becomes the tab's
  // height.
  EXPECT_EQ(a.height(), 40);
  destroy_window(vertical);
}

// Tabs down the side show their pictures as they stand: the top of each
// picture at the top of its tab.
TEST_F(GalleryTest, VerticalTabsShowTheirPicturesUpright) {
  Hwnd vertical = create_window(WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | TCS_VERTICAL, 0, 0, 30, 200, dlg, 778);
  ASSERT_NE(vertical, nullptr);
  // Each picture is 12 wide and 48 high, so the 24-pixel strip below holds two of them, both with
  // a red band over the top 12 rows and blue beneath.
  Himagelist images = image_list_create(12, 48);
  Hgdi strip = create_bitmap(24, 48);
  Hdc dc = create_compatible_dc();
  Hgdi old = select_object(dc, strip);
  Hgdi red = create_solid_brush(rgb(255, 0, 0)), blue = create_solid_brush(rgb(0, 0, 255));
  fill_rect(dc, Rect{0, 0, 24, 12}, red);
  fill_rect(dc, Rect{0, 12, 24, 48}, blue);
  select_object(dc, old);
  delete_dc(dc);
  // Returns the index of the first picture added. The strip fills indexes 0 and 1, which is why
  // the green picture added later gets 2.
  ASSERT_EQ(image_list_add(images, strip), 0);
  tab_set_image_list(vertical, images);
  tab_insert_item(vertical, 0, "", 0);
  tab_insert_item(vertical, 1, "", 1);
  tab_set_item_size(vertical, 48, 18);
  move_window(vertical, 0, 0, 30, 200);
  pump_pending();
  for (int i = 0; i < 2; ++i) {
    const Rect r = tab_item_rect(vertical, i);
    ASSERT_EQ(r.height(), 48);
    const int x = (r.left + r.right) / 2;
    // Row 4 falls in the red band and row 30 in the blue part. A picture turned on its side or
    // upside down would fail one of the two checks.
    EXPECT_EQ(window_pixel(vertical, x, r.top + 4), rgb(255, 0, 0)) << i;
    EXPECT_EQ(window_pixel(vertical, x, r.top + 30), rgb(0, 0, 255)) << i;
  }
  // An item given another picture of the list shows it at once.
  Hgdi green_strip = create_bitmap(12, 48);
  dc = create_compatible_dc();
  old = select_object(dc, green_strip);
  Hgdi green = create_solid_brush(rgb(0, 255, 0));
  fill_rect(dc, Rect{0, 0, 12, 48}, green);
  select_object(dc, old);
  delete_dc(dc);
  ASSERT_EQ(image_list_add(images, green_strip), 2);
  tab_set_item_image(vertical, 1, 2);
  pump_pending();
  EXPECT_EQ(tab_item_image(vertical, 1), 2);
  EXPECT_EQ(tab_item_image(vertical, 0), 0);
  const Rect second = tab_item_rect(vertical, 1);
  const int x = (second.left + second.right) / 2;
  EXPECT_EQ(window_pixel(vertical, x, second.top + 4), rgb(0, 255, 0));
  EXPECT_EQ(window_pixel(vertical, x, second.top + 30), rgb(0, 255, 0));
  const Rect first = tab_item_rect(vertical, 0);
  EXPECT_EQ(window_pixel(vertical, (first.left + first.right) / 2, first.top + 4), rgb(255, 0, 0));
  EXPECT_EQ(tab_item_image(vertical, 5), -1);  // no such item
  // The window goes before the image list it draws from, and the list before the bitmaps and
  // brushes.
  destroy_window(vertical);
  image_list_destroy(images);
  for (Hgdi o : {strip, red, blue, green_strip, green}) delete_object(o);
}

TEST_F(GalleryTest, TabSwitchCanBeRefused) {
  Hwnd tab = item(ID_TAB);
  Rect second = tab_item_rect(tab, 1);
  Point at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
  state.refuse_tab = true;
  simulate_click(tab, at);
  EXPECT_TRUE(noted(WM_NOTIFY, ID_TAB, TCN_SELCHANGING));
  EXPECT_FALSE(noted(WM_NOTIFY, ID_TAB, TCN_SELCHANGE));
  EXPECT_EQ(tab_cur_sel(tab), 0);
  state.refuse_tab = false;
  // The same click now passes, so the earlier failure came from the refusal and not from a point
  // that missed the tab.
  simulate_click(tab, at);
  EXPECT_TRUE(noted(WM_NOTIFY, ID_TAB, TCN_SELCHANGE));
  EXPECT_EQ(tab_cur_sel(tab), 1);
}

TEST_F(GalleryTest, RangeControlsSendScrollCodes) {
  Hwnd track = item(ID_TRACK);
  set_focus(track);
  simulate_key(track, VK_RIGHT);
  pump_pending();
  const Note* n = last_note(WM_HSCROLL, ID_TRACK, TB_LINEDOWN);
  ASSERT_NE(n, nullptr);
  // The trackbar has already moved itself from 0 to 1 when it reports, in contrast to the scroll
  // bar below.
  EXPECT_EQ(n->value, 1);
  EXPECT_EQ(trackbar_pos(track), 1);

  // The scroll bar moves only when the procedure moves it.
  Hwnd bar = item(ID_SCROLL);
  Rect r = client_rect(bar);
  // Three pixels above the bottom edge is the down arrow, which sends SB_LINEDOWN.
  simulate_click(bar, {r.width() / 2, r.height() - 3});
  EXPECT_TRUE(noted(WM_VSCROLL, ID_SCROLL, SB_LINEDOWN));
  EXPECT_EQ(scroll_pos(bar), 1);

  // Up-down steps go through UDN_DELTAPOS, which refuses past 7.
  Hwnd ud = item(ID_UPDOWN);
  Rect u = client_rect(ud);
  // Two of the four clicks on the upper arrow count: 5 goes to 6 and 7, and the other two would
  // reach 8 and are refused.
  for (int i = 0; i < 4; ++i) simulate_click(ud, {u.width() / 2, 2});
  EXPECT_TRUE(noted(WM_NOTIFY, ID_UPDOWN, UDN_DELTAPOS));
  EXPECT_TRUE(noted(WM_VSCROLL, ID_UPDOWN, SB_THUMBPOSITION));
  EXPECT_EQ(updown_pos(ud), 7);
  EXPECT_EQ(dialog_item_text(dlg, ID_UPDOWN_EDIT), "7");
}

TEST_F(GalleryTest, TooltipAsksItsOwnerAndPicturesShow) {
  Hwnd tip = tooltip_create(dlg);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(window_class_name(tip), "tooltips_class32");
  // The tool has no text of its own, so the tooltip asks its owner through TTN_GETDISPINFO. The id
  // 7 has to match the one used to activate it.
  tooltip_add_tool(tip, dlg, 7, "", true);
  tooltip_set_max_width(tip, 200);
  tooltip_set_delays(tip, 0, 0);
  tooltip_track_position(tip, 40, 50);
  tooltip_track_activate(tip, dlg, 7, true);
  EXPECT_TRUE(tooltip_shown(tip));
  EXPECT_EQ(tooltip_shown_text(tip), "Tip from owner");
  EXPECT_EQ(tooltip_shown_position(tip).x, 40);
  tooltip_track_activate(tip, dlg, 7, false);
  EXPECT_FALSE(tooltip_shown(tip));

  Hgdi pic = create_bitmap(16, 16);
  Hdc mem = create_compatible_dc();
  select_object(mem, pic);
  Hgdi red = create_solid_brush(rgb(255, 0, 0));
  fill_rect(mem, {0, 0, 16, 16}, red);
  static_set_bitmap(item(ID_PICTURE), pic);
  // Deleting the device context first releases the bitmap that was selected into it, so that the
  // bitmap can be deleted afterwards.
  delete_dc(mem);
  delete_object(red);
  delete_object(pic);

  Himagelist il = image_list_create(8, 8);
  Hgdi strip = create_bitmap(16, 8);
  EXPECT_EQ(image_list_add_masked(il, strip, 0), 0);
  // The 16-pixel strip is cut into pictures 8 wide, which makes two.
  EXPECT_EQ(image_list_count(il), 2);
  tab_set_image_list(item(ID_TAB), il);
  tree_set_image_list(item(ID_TREE), il);
  delete_object(strip);
  // Earlier paints have raised the counter already; from zero it shows that saving the picture
  // draws the owner-drawn items.
  state.draw_items = 0;
  ASSERT_TRUE(save_window_png(dlg, testsupport::screenshot_in("platform", "gallery.png").c_str()));
  EXPECT_GT(state.draw_items, 0);  // owner-drawn button and list items painted by the procedure
  // Both controls outlive this test body, so they must let go of the list before it is destroyed.
  tab_set_image_list(item(ID_TAB), nullptr);
  tree_set_image_list(item(ID_TREE), nullptr);
  image_list_destroy(il);
}

}  // namespace
