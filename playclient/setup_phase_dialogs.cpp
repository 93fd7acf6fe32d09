// The dialogs of the set-up phases before play: spending buy points on units
// (167), placing the units to place (168) and choosing neutral city-type
// units (169). Each is modeless and answers with one command.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "Source/commands.h"
#include "playclient/game_play_client.h"
#include "playclient/row_scroll.h"
#include "playclient/setup_phase_dialogs.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// Rows are laid out in dialog units. Row i starts at 50 + 16 * i, so row 7 starts at 162 and the
// Done button, at 50 + 8 * 16 + 6, at 184.
constexpr int kBuyRowTop = 50;
constexpr int kBuyRowStep = 16;

// Row i takes four controls whose ids are four base ids plus i, which lets buy_row_of get from a
// button to its row by subtraction. The two texts are 9 high and sit 3 below the row's top, which
// centres them beside buttons 15 high.
#define BUY_ROW(i)                                                                                                \
  {"Button", IDC_BUY_PICTURE0 + (i), 6, kBuyRowTop + (i) * kBuyRowStep, 15, 15, BS_OWNERDRAW | WS_TABSTOP, ""},  \
      {"Button", IDC_BUY_NAME0 + (i), 23, kBuyRowTop + (i) * kBuyRowStep, 92, 15, BS_OWNERDRAW | WS_TABSTOP, ""}, \
      {"Static", IDC_BUY_NUMBER0 + (i), 121, kBuyRowTop + (i) * kBuyRowStep + 3, 22, 9, SS_CENTER, "0"},         \
      {"Static", IDC_BUY_COST0 + (i), 149, kBuyRowTop + (i) * kBuyRowStep + 3, 22, 9, SS_CENTER, "0"}

// The eight rows are fixed controls. Scrolling changes which entries they show and leaves the
// controls in place, so a longer buy list needs no more of them.
constexpr DialogControl kBuyControls[] = {
    {"Static", IDC_BUY_TITLE, 6, 4, 176, 10, SS_CENTER, ""},
    {"Button", IDC_BUY_FRAME, 4, 14, 180, 18, BS_GROUPBOX, ""},
    {"Static", IDC_BUY_LEFT, 8, 20, 172, 10, SS_CENTER, ""},
    {"Static", IDC_BUY_NUMBER_HEAD, 119, 32, 26, 16, SS_CENTER, ""},
    {"Static", IDC_BUY_COST_HEAD, 147, 32, 26, 16, SS_CENTER, ""},
    {"Button", IDC_BUY_NUMBER_FRAME, 119, 48, 26, 8 * kBuyRowStep + 4, BS_GROUPBOX, ""},
    {"Button", IDC_BUY_COST_FRAME, 147, 48, 26, 8 * kBuyRowStep + 4, BS_GROUPBOX, ""},
    {"ScrollBar", IDC_BUY_SCROLL, 176, kBuyRowTop, 8, 8 * kBuyRowStep - 1, SBS_VERT, ""},
    BUY_ROW(0), BUY_ROW(1), BUY_ROW(2), BUY_ROW(3), BUY_ROW(4), BUY_ROW(5), BUY_ROW(6), BUY_ROW(7),
    {"Button", IDOK, 62, kBuyRowTop + 8 * kBuyRowStep + 6, 64, 14, BS_OWNERDRAW | WS_TABSTOP, ""},
};
#undef BUY_ROW
// Without WS_SYSMENU the caption has no close box, so the player leaves through Done.
constexpr DialogTemplate kBuy{IDD_BUY_POINTS, 190, kBuyRowTop + 8 * kBuyRowStep + 25, "MS Sans Serif", 8,
                              WS_POPUP | WS_CAPTION, "Buy Points", kBuyControls};

constexpr DialogControl kPlacementControls[] = {
    {"Static", IDC_SETUP_TEXT, 7, 7, 206, 64, SS_LEFT, ""},
    {"ComboBox", IDC_PLACE_TYPES, 7, 76, 206, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {"Button", IDC_PLACE_ARMED, 7, 94, 206, 10, BS_AUTOCHECKBOX | WS_TABSTOP, ""},
    {"Button", IDC_PLACE_SKIP, 7, 110, 110, 14, BS_OWNERDRAW | WS_TABSTOP, ""},
    {"Button", IDC_PLACE_HIDE, 149, 110, 64, 14, BS_OWNERDRAW | WS_TABSTOP, ""},
};
// WS_SYSMENU gives this dialog a close box, which its procedure answers by hiding the window, not
// by ending the placement.
constexpr DialogTemplate kPlacement{IDD_PLACEMENT, 220, 131, "MS Sans Serif", 8,
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU, "Placement Selection", kPlacementControls};

constexpr DialogControl kSelectionControls[] = {
    {"Static", IDC_SETUP_TEXT, 7, 7, 206, 50, SS_LEFT, ""},
    {"Button", IDC_SELECT_ARMED, 7, 60, 206, 10, BS_AUTOCHECKBOX | WS_TABSTOP, ""},
    {"Button", IDC_SELECT_SKIP, 7, 76, 90, 14, BS_OWNERDRAW | WS_TABSTOP, ""},
    {"Button", IDC_SELECT_HIDE, 149, 76, 64, 14, BS_OWNERDRAW | WS_TABSTOP, ""},
};
constexpr DialogTemplate kSelection{IDD_CITY_SELECTION, 220, 97, "MS Sans Serif", 8,
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU, "City-Type Selection", kSelectionControls};

// The type is borrowed from the unit database. Its name, price and id are read through this
// pointer at paint and send time, so the database must outlive the entry.
struct BuyEntry {
  const UnitType* type;
  int number = 0;
};
// What the buy dialog keeps between messages, shared by its window procedure, the subclassed row
// buttons and the sending of the command. The entries stay after the window is gone, until the
// next opening refills them.
struct BuyState {
  std::vector<BuyEntry> entries;
  int points = 0;
  // Index of the entry in the first visible row: row i shows entries[top + i], so with top 4, row
  // 2 shows entry 6.
  int top = 0;
  // Rows in use: 8, or fewer when the list is shorter.
  int rows = 0;
  // Tooltip windows by the button they serve, kept so that WM_DESTROY can destroy them.
  std::map<Hwnd, Hwnd> tips;
  // The buttons' window procedure from before subclassing, to which buy_row_proc passes what it
  // does not handle.
  WndProc row_proc = nullptr;
  Hgdi font = nullptr;
};
BuyState g_buy;
// One element for each unit still to place, so a type that appears twice stands for two units.
std::vector<BasicId> g_placement;

// A window procedure is a plain function, so this one finds the client and hands the message to
// its method. Without a client the answer is 0, which means not handled. The other two procedures
// work the same way.
LResult buy_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  GamePlayClient* c = GamePlayClient::instance();
  return c ? c->buy_points_proc(d, msg, wp, lp) : 0;
}
LResult placement_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  GamePlayClient* c = GamePlayClient::instance();
  return c ? c->placement_proc(d, msg, wp, lp) : 0;
}
LResult selection_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  GamePlayClient* c = GamePlayClient::instance();
  return c ? c->selection_proc(d, msg, wp, lp) : 0;
}

// Both buttons of a row give the same index: 1265 and 1273 are both row 2. Other ids, such as
// IDOK, give -1, which callers must test before they index the list.
int buy_row_of(int id) {
  if (id >= IDC_BUY_PICTURE0 && id < IDC_BUY_PICTURE0 + 8) return id - IDC_BUY_PICTURE0;
  if (id >= IDC_BUY_NAME0 && id < IDC_BUY_NAME0 + 8) return id - IDC_BUY_NAME0;
  return -1;
}

// Sums number times price over the whole list, not just the visible rows: 3 units at 5 and 2 at 10
// make 35.
int spent() {
  int total = 0;
  for (const BuyEntry& e : g_buy.entries) total += e.number * e.type->buy_points;
  return total;
}

// A right click on a row button subtracts, as a left click adds.
LResult buy_row_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // A button sends its parent no WM_COMMAND for a right click, so the message has to be caught in
  // the button's own procedure.
  if (msg == WM_RBUTTONUP) {
    Hwnd d = parent_window(w);
    const int row = buy_row_of(control_id(w));
    const size_t k = static_cast<size_t>(g_buy.top + row);
    // The row needs its own test: -1 wraps to a huge index while top is 0, but with top 4 it would
    // name entry 3.
    if (row >= 0 && k < g_buy.entries.size()) {
      BuyEntry& e = g_buy.entries[k];
      if (e.number != 0) {
        // The mouse message carries the Shift and Ctrl state in wp. The number stops at 0: 3 less
        // the 10 of a Ctrl click gives 0, not -7.
        e.number = std::max(0, e.number - buy_step((wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0));
        if (GamePlayClient* c = GamePlayClient::instance()) c->update_buy_points_dialog();
      }
    }
    (void)d;
    return 0;
  }
  // Painting, focus and the left click that ends in WM_COMMAND still depend on the button's old
  // procedure.
  return g_buy.row_proc ? call_window_proc(g_buy.row_proc, w, msg, wp, lp) : 0;
}

void remember_position(Hwnd d, Point& where) {
  const Rect r = window_rect(d);
  where = Point{r.left, r.top};
}

void restore_position(Hwnd d, const Point& where) {
  // With a negative x the dialog stays where it was created.
  if (where.x < 0) return;
  const Rect r = window_rect(d);
  // The call sets size along with position, so the present width and height are passed back
  // unchanged.
  move_window(d, where.x, where.y, r.right - r.left, r.bottom - r.top, true);
}

LResult draw_buttons(Hwnd d, unsigned msg, LParam lp) { return owner_button_answer(d, msg, lp) ? 1 : 0; }

}  // namespace

int buy_step(bool shift, bool ctrl) { return ctrl ? 10 : shift ? 5 : 1; }

int count_type_in_list(BasicId type, const std::vector<BasicId>& list) {
  return static_cast<int>(std::count(list.begin(), list.end(), type));
}

void register_setup_phase_dialog_templates() {
  register_dialog_template(&kBuy);
  register_dialog_template(&kPlacement);
  register_dialog_template(&kSelection);
}

// Types with number 0 are included here, unlike in the command that send_buy_units builds.
std::vector<std::pair<BasicId, int>> buy_list() {
  std::vector<std::pair<BasicId, int>> out;
  for (const BuyEntry& e : g_buy.entries) out.emplace_back(e.type->basic_id, e.number);
  return out;
}

// ---- buy points

void GamePlayClient::open_buy_points_dialog(int32_t points) {
  register_setup_phase_dialog_templates();
  // Destroying the old dialog runs its WM_DESTROY at once, which frees its tooltips and font
  // before the state is refilled.
  if (m_buy_dialog) destroy_window(m_buy_dialog);
  g_buy.entries.clear();
  g_buy.points = points;
  g_buy.top = 0;
  // The list must be complete before create_dialog, because WM_INITDIALOG works out the rows and
  // the scroll bar from it. Types without a price and types that are not allowed are left out.
  if (m_unit_db)
    for (const UnitType* t : m_unit_db->types)
      if (t && t->buy_points != 0 && is_type_allowed(t->basic_id)) g_buy.entries.push_back(BuyEntry{t, 0});
  m_buy_dialog = create_dialog(IDD_BUY_POINTS, g_main_window, buy_proc, 0);
  if (m_buy_dialog) {
    register_modeless_dialog(m_buy_dialog);
    show_window(m_buy_dialog, SW_SHOW);
  }
}

// Rewrites the numbers and prices of the visible rows and the points left. Names and pictures are
// owner-drawn and not touched here, so a scroll has to invalidate them as well. Does nothing while
// no dialog is open.
void GamePlayClient::update_buy_points_dialog() {
  Hwnd d = m_buy_dialog;
  if (!d) return;
  for (int i = 0; i < g_buy.rows; ++i) {
    const size_t k = static_cast<size_t>(g_buy.top + i);
    if (k >= g_buy.entries.size()) break;
    set_dialog_item_text(d, IDC_BUY_NUMBER0 + i, std::to_string(g_buy.entries[k].number));
    set_dialog_item_text(d, IDC_BUY_COST0 + i, std::to_string(g_buy.entries[k].type->buy_points));
  }
  // This can go below zero, since clicks are not limited: 110 spent of 100 shows -10, and Done
  // then refuses.
  set_dialog_item_text(d, IDC_BUY_LEFT, "Buy Points Left : " + std::to_string(g_buy.points - spent()));
}

// Puts the types with a number other than 0 into one command. The caller takes a result other than
// 0 as a refusal.
int32_t GamePlayClient::send_buy_units() {
  BuyUnitsCommand command(m_player_position);
  for (const BuyEntry& e : g_buy.entries)
    if (e.number != 0) command.add_purchase(e.type->basic_id, e.number);
  return send_command(command, false);
}

LResult GamePlayClient::buy_points_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      // Set here because create_dialog has not returned yet, and update_buy_points_dialog at the
      // end of this case does nothing without it.
      m_buy_dialog = d;
      set_dialog_item_text(d, IDC_BUY_TITLE, "Use Buy Points");
      int size = get_int_property(PROP_INFO_PROD_FONT_SIZE);
      if (g_buy.font) delete_object(g_buy.font);
      // The size is at least 13, whatever the property holds. WM_DESTROY deletes the font.
      g_buy.font = create_font(std::max(size, 13), 700, get_string_property(PROP_INFO_PROD_FONT_NAME));
      set_dialog_item_text(d, IDC_BUY_NUMBER_HEAD, "To\r\nGet");
      set_dialog_item_text(d, IDC_BUY_COST_HEAD, "Cost\r\nEach");
      set_dialog_item_text(d, IDC_BUY_LEFT, "Buy Points Left : 0");
      set_dialog_item_text(d, IDOK, "Done");
      const int n = static_cast<int>(g_buy.entries.size());
      g_buy.rows = std::min(n, 8);
      Hwnd bar = dialog_item(d, IDC_BUY_SCROLL);
      if (n < 9) {
        show_window(bar, SW_HIDE);
      } else {
        ScrollInfo info;
        // With a page of 8 and a maximum of n - 1 the thumb stops at n - 8: for 12 entries the
        // range is 0 to 11 and the last top is 4.
        info.max = n - 1;
        info.page = 8;
        scroll_set_info(bar, info);
      }
      // The template holds eight rows, so those past the end of the list are hidden: 5 types leave
      // rows 5 to 7 hidden.
      for (int i = 0; i < 8; ++i) {
        const bool shown = i < g_buy.rows;
        for (int first : {IDC_BUY_PICTURE0, IDC_BUY_NAME0, IDC_BUY_NUMBER0, IDC_BUY_COST0})
          show_window(dialog_item(d, first + i), shown ? SW_SHOW : SW_HIDE);
        if (!shown) continue;
        for (int first : {IDC_BUY_PICTURE0, IDC_BUY_NAME0}) {
          Hwnd b = dialog_item(d, first + i);
          Hwnd tip = tooltip_create(d);
          tooltip_add_tool(tip, b, first + i, "Left Click Add, Right Click Subtract");
          g_buy.tips[b] = tip;
          WndProc old = set_window_proc(b, buy_row_proc);
          // The row buttons are of one window class and share its procedure, so the first one
          // saved serves the rest and later dialogs too.
          if (!g_buy.row_proc) g_buy.row_proc = old;
        }
      }
      update_buy_points_dialog();
      return 1;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      const int id = static_cast<int>(item->ctl_id);
      const int row = buy_row_of(id);
      const size_t k = static_cast<size_t>(g_buy.top + row);
      // The Done button is owner-drawn as well but belongs to no row, so the toolkit draws it.
      if (row < 0 || k >= g_buy.entries.size()) return draw_buttons(d, msg, lp);
      const UnitType* t = g_buy.entries[k].type;
      const Rect r = item->rc_item;
      if (id >= IDC_BUY_NAME0 && id < IDC_BUY_NAME0 + 8) {
        Hgdi brush = create_solid_brush(0xBCBCBC);
        fill_rect(item->hdc, r, brush);
        delete_object(brush);
        // The old font is selected again after the text, so that the shared font is not still in a
        // device context when WM_DESTROY deletes it.
        Hgdi old = g_buy.font ? select_object(item->hdc, g_buy.font) : nullptr;
        set_bk_mode(item->hdc, TRANSPARENT);
        set_text_color(item->hdc, 0);
        const TextMetrics tm = text_metrics(item->hdc);
        // Half the spare height goes above the text: in a button 24 high, text 16 high starts 4
        // below the top.
        text_out(item->hdc, r.left + 4, r.top + (r.bottom - r.top - tm.height) / 2, t->long_name ? t->long_name : "");
        if (old) select_object(item->hdc, old);
        Hgdi top = create_pen(PS_SOLID, 2, get_color_property(PROP_INFO_TOP_PEN_COLOR));
        Hgdi bottom = create_pen(PS_SOLID, 2, get_color_property(PROP_INFO_BOTTOM_PEN_COLOR));
        draw_3d_frame(r.left, r.top, r.right - 1, r.bottom - 1, top, bottom, item->hdc);
        // Brushes and pens are made anew for each paint, so without these deletes GDI handles
        // would run out.
        delete_object(top);
        delete_object(bottom);
      } else {
        UnitIconKey key;
        key.type = t->basic_id;
        key.owner = m_player_position;
        key.efficiency = 100;
        draw_type_picture(key, item->hwnd_item, item->hdc);
        // Keyboard focus shows as this frame on the picture button; the name button is drawn the
        // same with or without it.
        if (item->item_state & ODS_FOCUS) {
          Hgdi white = create_pen(PS_SOLID, 4, rgb(255, 255, 255));
          Hgdi black = create_pen(PS_SOLID, 4, 0);
          draw_3d_frame(r.left, r.top, r.right - 1, r.bottom - 1, white, black, item->hdc);
          delete_object(white);
          delete_object(black);
        }
      }
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      const int row = buy_row_of(id);
      // WM_COMMAND carries no key state, so Shift and Ctrl are read from the keyboard here, where
      // the right click finds them in wp.
      if (row >= 0) {
        const size_t k = static_cast<size_t>(g_buy.top + row);
        if (k < g_buy.entries.size()) g_buy.entries[k].number += buy_step(shift_held(), ctrl_held());
        update_buy_points_dialog();
        return 1;
      }
      if (id == IDOK) {
        const int total = spent();
        // With 100 points, spending 110 is refused, spending 90 asks first, and spending 100 goes
        // straight on to the command.
        if (total > g_buy.points) {
          message_box("You have spent too much!", "Cannot Continue", MB_OK);
          return 1;
        }
        if (total < g_buy.points &&
            message_box("You have not spent all your buy points. \r\nAre you sure you are finished?",
                        "Not Everything Spent", MB_YESNO) != IDYES)
          return 1;
        // After a refusal the dialog and its numbers stay as they are, so the player can change
        // them and press Done again.
        if (send_buy_units() != 0) {
          show_status("Purchase not accpeted...try again", false);
          play_error_sound();
          return 1;
        }
        destroy_window(d);
        return 1;
      }
      return 0;
    }
    case WM_VSCROLL: {
      const int n = static_cast<int>(g_buy.entries.size());
      Hwnd bar = dialog_item(d, IDC_BUY_SCROLL);
      int top = scrolled_first_row(wp, bar, g_buy.top, 8);
      // Tested before the clamp, which would turn INT_MIN into 0 and make the list jump to its
      // top.
      if (top == INT_MIN) return 1;
      // The last top leaves the eight rows full: in 12 entries, a page down from 0 asks for 8 and
      // gets 4.
      top = std::clamp(top, 0, std::max(0, n - 8));
      if (top != g_buy.top) {
        g_buy.top = top;
        // The buttons paint from g_buy.top, so they need a redraw to show their new entries. The
        // number and price texts get theirs from update_buy_points_dialog.
        for (int i = 0; i < 8; ++i) {
          invalidate(dialog_item(d, IDC_BUY_PICTURE0 + i));
          invalidate(dialog_item(d, IDC_BUY_NAME0 + i));
        }
        scroll_set_pos(bar, top);
        update_buy_points_dialog();
      }
      return 1;
    }
    case WM_DESTROY:
      for (auto& [button, tip] : g_buy.tips) destroy_window(tip);
      g_buy.tips.clear();
      if (g_buy.font) {
        delete_object(g_buy.font);
        g_buy.font = nullptr;
      }
      // The member is cleared just for the dialog it points to, so the end of another window
      // cannot drop the current one.
      if (m_buy_dialog == d) {
        unregister_modeless_dialog(d);
        m_buy_dialog = nullptr;
      }
      return 0;
  }
  return 0;
}

// ---- placement

void GamePlayClient::open_placement_dialog(const std::vector<BasicId>& types, bool any_location) {
  register_setup_phase_dialog_templates();
  // Stored before create_dialog, because WM_INITDIALOG fills the combo box from it.
  g_placement = types;
  // The old dialog's WM_DESTROY records its position, which the new dialog then takes over.
  if (m_placement_dialog) destroy_window(m_placement_dialog);
  // The leading :: picks the free function over the method of the same name. The last argument
  // arrives as lp in WM_INITDIALOG and chooses the wording there.
  m_placement_dialog = create_dialog(IDD_PLACEMENT, g_main_window, ::placement_proc, any_location ? 1 : 0);
  if (m_placement_dialog) {
    register_modeless_dialog(m_placement_dialog);
    show_window(m_placement_dialog, SW_SHOW);
  }
}

// Reads the choice from the combo box itself, so there is a type to return just while the dialog
// exists, shown or hidden. An empty BasicId means no dialog or no selection.
BasicId GamePlayClient::selected_placement_type() const {
  if (!m_placement_dialog) return BasicId();
  Hwnd list = dialog_item(m_placement_dialog, IDC_PLACE_TYPES);
  const int i = combo_cur_sel(list);
  return i < 0 ? BasicId() : BasicId(static_cast<int>(combo_item_data(list, i)));
}

namespace {
// The list still counts the unit about to be placed: with two units of the selected type and one
// of another, the text says 2 left and 3 total.
void placement_status(GamePlayClient& client) {
  const BasicId type = client.selected_placement_type();
  const UnitType* t = client.m_unit_db ? client.m_unit_db->find_type(type) : nullptr;
  const std::string first = g_placement.size() < 2 ? "Last unit to place"
                                                  : std::to_string(g_placement.size()) + " total units left to place";
  const std::string text = std::string("Set to place ") + (t && t->long_name ? t->long_name : "") + ", (" +
                           std::to_string(count_type_in_list(type, g_placement)) + " left, " + first + ")";
  client.show_status(text.c_str(), false);
}
}  // namespace

LResult GamePlayClient::placement_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (draw_buttons(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG: {
      m_placement_dialog = d;
      set_window_text(d, "Placement Selection");
      set_dialog_item_text(
          d, IDC_SETUP_TEXT,
          std::string("Please Select the unit type to place next, then select the location on the map. Select the "
                      "type and then press Skip to not place one of that type. If you hide this dialog, right-click "
                      "to get it back.\r\n\r\nPlacement in ") +
              (lp ? "any explored location" : "existing units only"));
      Hwnd list = dialog_item(d, IDC_PLACE_TYPES);
      // A type that waits twice is listed twice. Its id goes into the item data, because
      // selected_placement_type reads back an id, not a name.
      for (BasicId type : g_placement) {
        const UnitType* t = m_unit_db ? m_unit_db->find_type(type) : nullptr;
        const int i = combo_add_string(list, t && t->long_name ? t->long_name : "");
        combo_set_item_data(list, i, type.Value());
      }
      // Has to come before placement_status, which reads the selection.
      combo_set_cur_sel(list, 0);
      set_dialog_item_text(d, IDC_PLACE_SKIP, "Skip/Remove Placement");
      set_dialog_item_text(d, IDC_PLACE_HIDE, "Hide");
      set_dialog_item_text(d, IDC_PLACE_ARMED, "Next map click is a placement");
      // The flag lives in the client and is not reset here, so the player's choice carries over
      // from one dialog to the next.
      check_dialog_button(d, IDC_PLACE_ARMED, m_placement_armed ? BST_CHECKED : 0);
      placement_status(*this);
      restore_position(d, m_placement_position);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      if (id == IDC_PLACE_TYPES && high_word(wp) == CBN_SELCHANGE) {
        placement_status(*this);
        return 1;
      }
      // BS_AUTOCHECKBOX flips its own tick, so flipping the flag keeps the two in step, given that
      // WM_INITDIALOG set them equal.
      if (id == IDC_PLACE_ARMED) {
        m_placement_armed = !m_placement_armed;
        show_status(m_placement_armed ? "Next Mouse Click on the map will indicate where to place the unit"
                                      : "Clicking on the map will not place the unit",
                    false);
        return 1;
      }
      if (id == IDC_PLACE_HIDE || id == IDOK) {
        show_window(d, SW_HIDE);
        return 1;
      }
      // Cancel, which Escape sends, counts as a skip, while the close box arrives as WM_CLOSE and
      // just hides the window.
      if (id == IDC_PLACE_SKIP || id == IDCANCEL) {
        // Read before destroy_window, since the selection is gone with the combo box.
        const BasicId type = selected_placement_type();
        const UnitType* t = m_unit_db ? m_unit_db->find_type(type) : nullptr;
        show_status((std::string("Not Placing the ") + (t && t->long_name ? t->long_name : "")).c_str(), false);
        TypeAtLocationCommand command(m_player_position, type, false, MapLoc(0, 0));
        send_command(command, false);
        destroy_window(d);
        return 1;
      }
      return 0;
    }
    case WM_CLOSE: show_window(d, SW_HIDE); return 1;
    case WM_DESTROY:
      if (m_placement_dialog == d) {
        // The window still exists during WM_DESTROY, so this is the last chance to read its
        // position.
        remember_position(d, m_placement_position);
        unregister_modeless_dialog(d);
        m_placement_dialog = nullptr;
      }
      return 0;
  }
  return 0;
}

// ---- city-type selection

void GamePlayClient::open_city_type_dialog(int32_t selections) {
  register_setup_phase_dialog_templates();
  if (m_selection_dialog) destroy_window(m_selection_dialog);
  // The number of selections travels as the creation parameter and is shown from lp. It is not
  // stored, so the text changes when the dialog is opened again.
  m_selection_dialog = create_dialog(IDD_CITY_SELECTION, g_main_window, ::selection_proc, selections);
  if (m_selection_dialog) {
    register_modeless_dialog(m_selection_dialog);
    show_window(m_selection_dialog, SW_SHOW);
  }
}

LResult GamePlayClient::selection_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (draw_buttons(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG:
      m_selection_dialog = d;
      set_window_text(d, "City-Type Selection");
      set_dialog_item_text(d, IDC_SETUP_TEXT,
                           "Please Select a Neutral City-Type unit on the map. If you hide this dialog, right-click "
                           "to get it back.\r\n\r\nNumber of Selections Remaining:  " +
                               std::to_string(static_cast<int>(lp)));
      set_dialog_item_text(d, IDC_SELECT_SKIP, "Skip Selection");
      set_dialog_item_text(d, IDC_SELECT_HIDE, "Hide");
      set_dialog_item_text(d, IDC_SELECT_ARMED, "Next map click is a selction");
      // As with placement, the tick starts from a flag in the client that outlives the dialog.
      check_dialog_button(d, IDC_SELECT_ARMED, m_selection_armed ? BST_CHECKED : 0);
      restore_position(d, m_selection_position);
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      if (id == IDOK || id == IDC_SELECT_HIDE) {
        show_window(d, SW_HIDE);
        return 1;
      }
      // A skip is sent as the flag false with MapLoc(0, 0) as the location. Cancel does the same,
      // so Escape gives up the selection, while the close box hides the dialog.
      if (id == IDCANCEL || id == IDC_SELECT_SKIP) {
        LocationFlagCommand command(m_player_position, false, MapLoc(0, 0));
        send_command(command, false);
        destroy_window(d);
        return 1;
      }
      if (id == IDC_SELECT_ARMED) {
        m_selection_armed = !m_selection_armed;
        show_status(m_selection_armed ? "Next Mouse Click on the map will indicate whhat to select"
                                      : "Clicking on the map will not select a unit",
                    false);
        return 1;
      }
      return 0;
    }
    // The window is kept, so showing it again brings back the same text and tick.
    case WM_CLOSE: show_window(d, SW_HIDE); return 1;
    case WM_DESTROY:
      if (m_selection_dialog == d) {
        remember_position(d, m_selection_position);
        unregister_modeless_dialog(d);
        m_selection_dialog = nullptr;
      }
      return 0;
  }
  return 0;
}
