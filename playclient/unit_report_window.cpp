/*
 * Runs a modeless dialog that lists units in a table, with check boxes to hide unit types and
 * radio buttons to choose which kind of unit is listed. The game side supplies columns, units,
 * texts and menu rows through the installed hooks; rebuild() copies the units into m_units, and
 * add_row() ties a list row to its copy by storing the copy's address as item data. Those copies
 * must therefore outlive the rows that point at them, which decides the order of steps wherever
 * records are replaced or dropped. Messages reach the object through dialog_proc, while keys and
 * right clicks on the list are taken first by report_list_proc. Column widths, sort directions,
 * the type filter and the last placement are file-level state shared by the windows, so some of it
 * carries over from one window to the next.
 */
#include "playclient/unit_report_window.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/list_utils.h"
#include "shell/program.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

constexpr unsigned kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
// The eight type boxes are addressed as IDC_REPORT_TYPE_FIRST plus 0 to 7, so their ids must stay
// consecutive. Their captions are empty here because label_type_boxes() fills them in as the types
// scroll.
constexpr DialogControl kControls[] = {
    {"Static", IDC_REPORT_HEADING, 6, 6, 300, 10, SS_LEFT, ""},
    {"SysListView32", IDC_REPORT_LIST, 6, 20, 408, 160, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {"Static", IDC_REPORT_SHOW_TYPE, 6, 186, 60, 10, SS_LEFT, "Show Type"},
    {"Button", 2107, 6, 198, 46, 10, BS_AUTOCHECKBOX, ""},
    {"Button", 2108, 56, 198, 46, 10, BS_AUTOCHECKBOX, ""},
    {"Button", 2109, 106, 198, 46, 10, BS_AUTOCHECKBOX, ""},
    {"Button", 2110, 156, 198, 46, 10, BS_AUTOCHECKBOX, ""},
    {"Button", 2111, 206, 198, 46, 10, BS_AUTOCHECKBOX, ""},
    {"Button", 2112, 256, 198, 46, 10, BS_AUTOCHECKBOX, ""},
    {"Button", 2113, 306, 198, 46, 10, BS_AUTOCHECKBOX, ""},
    {"Button", 2114, 356, 198, 46, 10, BS_AUTOCHECKBOX, ""},
    {"ScrollBar", IDC_REPORT_TYPE_SCROLL, 6, 211, 396, 9, SBS_HORZ, ""},
    {"Button", IDC_REPORT_UNITS, 6, 228, 50, 10, kRadio | WS_GROUP, "Unit"},
    {"Button", IDC_REPORT_CITY, 60, 228, 50, 10, kRadio, "City"},
    {"Button", IDC_REPORT_PRODUCERS, 114, 228, 60, 10, kRadio, "Producers"},
    {"Button", IDC_REPORT_CONSTRUCTORS, 178, 228, 70, 10, kRadio, "Constructors"},
    {"Button", IDC_REPORT_ENEMY, 252, 228, 50, 10, kRadio, "Enemy"},
    {"Button", IDC_REPORT_CLOSE, 360, 226, 54, 14, BS_OWNERDRAW | WS_TABSTOP, "Close"},
};
constexpr DialogTemplate kTemplate{IDD_UNIT_REPORT, 420, 246, "MS Sans Serif", 8,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, "Report", kControls};

// The index is the kind, not the position on screen: City is second from the left but has index 3.
// Both check_kind_button() and the WM_COMMAND handler rely on this order, so changing it makes a
// click select another kind.
constexpr int kRadioIds[] = {IDC_REPORT_UNITS, IDC_REPORT_CONSTRUCTORS, IDC_REPORT_ENEMY, IDC_REPORT_CITY,
                             IDC_REPORT_PRODUCERS};  // by plain kind

ReportHooks g_hooks;
// Holds an object from its constructor to its destructor, so a closed window is still in here,
// with a null m_hwnd.
std::vector<UnitGroupingWindow*> g_windows;
// Set only while create_dialog() runs. Messages sent during creation arrive before m_hwnd is
// known, so dialog_proc could not find their object by handle.
UnitGroupingWindow* g_creating = nullptr;
std::map<int32_t, int> g_widths;       // text id -> width
std::map<int32_t, bool> g_sort_up;     // text id -> direction
std::map<int32_t, bool> g_type_shown;  // type id -> shown
// Where the last report window closed (left, top, width, height); -1 before any.
struct Placement {
  int x = -1, y = -1, width = -1, height = -1;
} g_placement;

const UnitDB* unit_db() { return current_unit_db; }

std::string type_abbreviation(const GameUnit& u) {
  return u.m_type_rec && u.m_type_rec->abbreviation ? u.m_type_rec->abbreviation : "";
}

// A type with no entry counts as shown, so the map needs to hold false only for types the player
// has switched off.
bool shown(const GameUnit& u) {
  auto it = g_type_shown.find(u.m_type.Value());
  return it == g_type_shown.end() || it->second;
}

// Null when the unit has no current order or the index lies outside its order list. The sign is
// tested first because a negative index would turn into a huge size_t.
const UnitOrder* current_order(const GameUnit& u) {
  if (u.m_cur_order < 0 || static_cast<size_t>(u.m_cur_order) >= u.m_orders.size()) return nullptr;
  return u.m_orders[static_cast<size_t>(u.m_cur_order)].get();
}

// Anything that is not producing or building yields INT_MAX, which places it behind each unit with
// a real count in the first-click order of column 632.
int32_t turns_left(const GameUnit& u) {
  const UnitOrder* o = current_order(u);
  // The static_cast below checks nothing itself, so the order must pass both the kind test and the
  // class test first.
  if (o && (o->m_kind == ORDER_PRODUCING || o->m_kind == ORDER_BUILDING) && o->has_members_of(OrderClass::PRODUCTION))
    return static_cast<const ProductionOrder*>(o)->m_turns_left;
  return INT_MAX;
}

bool producer(const GameUnit& u) { return u.m_type_rec && u.m_type_rec->is_producer; }

// Negative when a goes first in the column's first-click order.
int compare_units(const GameUnit& a, const GameUnit& b, int32_t text_id) {
  // Compares instead of subtracting, so extreme values cannot overflow. For 10 and 4 it returns
  // -1, which puts the 10 first.
  const auto larger_first = [](long long x, long long y) { return x > y ? -1 : x < y ? 1 : 0; };
  switch (text_id) {
    case 618: return UnitGroupingWindow::cell_text(a, 618).compare(UnitGroupingWindow::cell_text(b, 618));
    case 619: return larger_first(a.m_type.Value(), b.m_type.Value());
    case 620: {
      // Coordinates are compared as unsigned 16-bit values: -1 becomes 65535 and so counts as the
      // largest, not the smallest. y decides only when x is equal.
      const int c = larger_first(static_cast<uint16_t>(a.m_loc.x), static_cast<uint16_t>(b.m_loc.x));
      return c ? c : larger_first(static_cast<uint16_t>(a.m_loc.y), static_cast<uint16_t>(b.m_loc.y));
    }
    case 624: return larger_first(a.m_hits, b.m_hits);
    case 625: {
      const UnitOrder* x = current_order(a);
      const UnitOrder* y = current_order(b);
      // Units with an order come before units without one, and two units without orders tie.
      if (!x || !y) return x ? -1 : y ? 1 : 0;
      if (x->m_kind != y->m_kind) return larger_first(x->m_kind, y->m_kind);
      if ((x->m_kind == ORDER_PRODUCING || x->m_kind == ORDER_BUILDING) && x->has_members_of(OrderClass::PRODUCTION) &&
          y->has_members_of(OrderClass::PRODUCTION))
        return larger_first(static_cast<const ProductionOrder*>(x)->m_product.Value(),
                            static_cast<const ProductionOrder*>(y)->m_product.Value());
      return 0;
    }
    case 626: return larger_first(a.m_moves, b.m_moves);
    case 627: return UnitGroupingWindow::cell_text(a, 627).compare(UnitGroupingWindow::cell_text(b, 627));
    case 628: return larger_first(a.m_combat_eff, b.m_combat_eff);
    // Carried units come before those with no host, and units sharing a host tie, so passengers of
    // one carrier end up together.
    case 629: {
      if (a.m_host_id == b.m_host_id) return 0;
      const bool ha = a.m_host_id != NO_UNIT_ID, hb = b.m_host_id != NO_UNIT_ID;
      if (ha != hb) return ha ? -1 : 1;
      return larger_first(a.m_host_id, b.m_host_id);
    }
    case 630:
      if (producer(a) != producer(b)) return producer(a) ? -1 : 1;
      return producer(a) ? larger_first(a.m_prod_eff, b.m_prod_eff) : 0;
    // Sorts in three tiers: producers with a specialty, producers without one, then all other
    // units, which tie among themselves.
    case 631: {
      if (producer(a) != producer(b)) return producer(a) ? -1 : 1;
      if (!producer(a)) return 0;
      const bool sa = a.m_specialty.Value() != BasicId::kNone, sb = b.m_specialty.Value() != BasicId::kNone;
      if (sa != sb) return sa ? -1 : 1;
      return sa ? larger_first(a.m_specialty.Value(), b.m_specialty.Value()) : 0;
    }
    // Negated so that the fewest turns come first: for 3 and INT_MAX, larger_first gives 1 and the
    // result is -1.
    case 632: return -larger_first(turns_left(a), turns_left(b));
    case 633: return larger_first(static_cast<long long>(a.m_cargo.size()), static_cast<long long>(b.m_cargo.size()));
    case 634: return larger_first(a.m_seen_turn, b.m_seen_turn);
    case 635: return larger_first(a.m_owner, b.m_owner);
    default: return 0;
  }
}

int unit_type_count() { return unit_db() ? static_cast<int>(unit_db()->types.size()) : 0; }

std::map<Hwnd, WndProc> g_list_procs;  // the list views' procedures before ours

bool list_moves_with(unsigned vk) {
  return vk == VK_PRIOR || vk == VK_NEXT || vk == VK_END || vk == VK_HOME || vk == VK_UP || vk == VK_DOWN;
}

// Keys that do not move the selection go to the client's key hooks instead of the list.
LResult report_list_proc(Hwnd list, unsigned msg, WParam wp, LParam lp) {
  const auto it = g_list_procs.find(list);
  const WndProc previous = it == g_list_procs.end() ? nullptr : it->second;
  const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  // The key stops here even when no hook is installed. The navigation keys fall through to the
  // list's own procedure, which moves the selection.
  if ((down || msg == WM_KEYUP || msg == WM_SYSKEYUP) && !list_moves_with(static_cast<unsigned>(wp))) {
    for (UnitGroupingWindow* w : g_windows)
      if (w->window() == parent_window(list)) {
        std::vector<int32_t> ids;
        w->selected_unit_ids(ids);
        const auto& hook = down ? report_hooks().key_down : report_hooks().key_up;
        if (hook) hook(ids, static_cast<unsigned>(wp), lp, w->kind());
      }
    return 0;
  }
  // Takes the focus as soon as the pointer is over the list, so that the key handling above works
  // without a click.
  if (msg == WM_MOUSEMOVE) {
    set_focus(list);
    return 0;
  }
  // The list itself does not get this click, so the selection stays as it was and the popup
  // applies to the rows already selected.
  if (msg == WM_RBUTTONDOWN) {
    for (UnitGroupingWindow* w : g_windows)
      if (w->window() == parent_window(list)) {
        // The chosen command runs at once, while the popup's unit is still the one
        // its order rows act on.
        const Point at = client_to_screen(list, Point{static_cast<int16_t>(low_word(static_cast<std::uintptr_t>(lp))),
                                                      static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(lp)))});
        if (const int choice = choose_list_popup(list, w->popup_rows(), at); choice && g_main_window)
          send_message(g_main_window, WM_COMMAND, static_cast<WParam>(choice), 0);
        g_popup_unit = -1;
        break;
      }
    return 0;
  }
  if (msg == WM_DESTROY) g_list_procs.erase(list);
  return call_window_proc(previous, list, msg, wp, lp);
}

}  // namespace

// The single unit the open popup belongs to, or -1. popup_rows() sets it, and the list procedure
// resets it once the chosen command has been handled.
int32_t g_popup_unit = -1;

std::vector<PopupItem> multi_selection_menu(int kind) {
  const bool group = kind >= REPORT_GROUP_OFFSET;
  std::vector<PopupItem> rows =
      group ? std::vector<PopupItem>{{2449, "On Screen", false}, {2451, "Top Of Queue"}, {2452, "Bottom of Queue"},
                                     {0, ""}, {2453, "Clear Orders"}, {2498, "Go Home"}, {2454, "Sentry"},
                                     {2455, "Sleep"}, {0, ""}, {2533, "Wake"}, {2537, "Suspend"}, {0, ""},
                                     {2456, "Disband"}}
            : std::vector<PopupItem>{{2121, "On Screen", false}, {2122, "Top Of Queue"}, {2123, "Bottom of Queue"},
                                     {0, ""}, {2500, "Center Queue"}, {0, ""}, {2124, "Clear Orders"},
                                     {2499, "Go Home"}, {2125, "Sentry"}, {2126, "Sleep"}, {0, ""},
                                     {2532, "Wake"}, {2536, "Suspend"}, {0, ""}, {2127, "Disband"}};
  // The remainder drops the grouping offset, so enemy reports and enemy groupings are treated
  // alike: the commands other than On Screen are disabled.
  if (kind % REPORT_GROUP_OFFSET == REPORT_ENEMY)
    for (PopupItem& r : rows)
      if (r.command != 0 && r.command != 2121 && r.command != 2449) r.enabled = false;
  return rows;
}

void install_report_hooks(ReportHooks hooks) { g_hooks = std::move(hooks); }
const ReportHooks& report_hooks() { return g_hooks; }
void register_unit_report_template() { register_dialog_template(&kTemplate); }
void UnitGroupingWindow::register_template() { register_unit_report_template(); }

// Gives the text of one column for one unit. compare_units() sorts columns 618 and 627 by this
// same text, so changing how those two read also changes their sort order.
std::string UnitGroupingWindow::cell_text(const GameUnit& u, int32_t id) {
  char text[200];
  switch (id) {
    case 618:
      // A unit without a name of its own, null or empty, is listed under its type's short name.
      if (u.m_name.get() && *u.m_name.get()) return u.m_name.get();
      return u.m_type_rec && u.m_type_rec->short_name ? u.m_type_rec->short_name : "";
    case 619: return type_abbreviation(u);
    case 620:
      std::snprintf(text, sizeof text, "[%d, %d]", static_cast<int>(u.m_loc.x), static_cast<int>(u.m_loc.y));
      return text;
    case 624: return format_value_of_max(u.m_hits, u.m_type_rec ? u.m_type_rec->max_strength : 0);
    case 625:
      if (g_hooks.orders_text) return g_hooks.orders_text(u);
      return current_order(u) ? order_kind_name(current_order(u)->m_kind) : order_kind_name(-1);
    case 626: return format_unit_range(u);
    case 627: return format_status_marks(u);
    case 628: return describe_unit_readiness(u);
    // " - " means the unit is not carried, and " x " means it has a host id that the hook could
    // not resolve. Otherwise the host's own name is shown; the nested call uses column 618, so it
    // goes no deeper.
    case 629: {
      if (u.m_host_id == NO_UNIT_ID) return " - ";
      const GameUnit* host = g_hooks.unit_for_kind ? g_hooks.unit_for_kind(u.m_host_id, REPORT_UNITS) : nullptr;
      if (!host) return " x ";
      return cell_text(*host, 618);
    }
    case 630: return format_efficiency_percent(u);
    case 631: return format_specialty(u);
    case 632: return format_production_turns(u);
    case 633:
      if (g_hooks.cargo_text) return g_hooks.cargo_text(u);
      return std::to_string(u.m_cargo.size());
    case 634: return std::to_string(u.m_seen_turn);
    case 635: return g_hooks.player_name ? g_hooks.player_name(u.m_owner) : std::to_string(u.m_owner);
    default: return "xx";
  }
}

// Joins g_windows before show(), so that dialog_proc can find the object by handle as soon as
// g_creating is cleared again.
UnitGroupingWindow::UnitGroupingWindow(int kind, int template_id) : m_kind(kind), m_template(template_id) {
  g_windows.push_back(this);
  show();
}

UnitGroupingWindow::~UnitGroupingWindow() {
  close();
  std::erase(g_windows, this);
}

// Choosing the plain kind already on display only sets the radio button again. A grouping kind is
// collected afresh even when unchanged, and a closed window is opened again.
void UnitGroupingWindow::set_kind(int kind) {
  if (kind != m_kind || !m_hwnd || kind >= REPORT_GROUP_OFFSET) {
    m_kind = kind;
    show();
  }
  check_kind_button();
}

void UnitGroupingWindow::check_kind_button() {
  if (!m_hwnd) return;
  // Groupings use the same five buttons: REPORT_GROUP_OFFSET + 3 checks the button at index 3,
  // City.
  const int plain = m_kind >= REPORT_GROUP_OFFSET ? m_kind - REPORT_GROUP_OFFSET : m_kind;
  for (int i = 0; i < 5; ++i) check_dialog_button(m_hwnd, kRadioIds[i], i == plain ? BST_CHECKED : 0);
}

void UnitGroupingWindow::refresh() {
  if (m_hwnd) rebuild();
}

// An open window is refilled and brought back, even from minimized. Otherwise a new one is
// created, and init_dialog() has already filled it by the time create_dialog() returns.
void UnitGroupingWindow::show() {
  if (m_hwnd) {
    rebuild();
    show_window(m_hwnd, SW_RESTORE);
    show_window(m_hwnd, SW_SHOW);
    return;
  }
  register_unit_report_template();
  g_creating = this;
  m_hwnd = create_dialog(m_template, g_main_window, dialog_proc, 0);
  g_creating = nullptr;
  if (m_hwnd) show_window(m_hwnd, SW_SHOW);
}

void UnitGroupingWindow::init_dialog(Hwnd d) {
  // Stored here and not just from create_dialog()'s result, because label_type_boxes() and
  // rebuild() below already need the handle.
  m_hwnd = d;
  register_modeless_dialog(d);
  set_window_text(d, m_kind < REPORT_GROUP_OFFSET ? "Report" : "Unit Grouping");
  list_view_set_extended_style(dialog_item(d, IDC_REPORT_LIST), LVS_EX_FULLROWSELECT);
  if (WndProc p = set_window_proc(dialog_item(d, IDC_REPORT_LIST), report_list_proc)) g_list_procs[dialog_item(d, IDC_REPORT_LIST)] = p;
  const int n = unit_type_count();
  m_type_first = 0;
  Hwnd bar = dialog_item(d, IDC_REPORT_TYPE_SCROLL);
  // The range 0 to n - 1 with a page of 8 lets the first visible type go up to n - 8: with 20
  // types that is 12, showing types 12 to 19. With 8 or fewer there is nothing to scroll, and with
  // 5 types the last three boxes are hidden.
  if (n > 8) {
    scroll_set_info(bar, ScrollInfo{0, n - 1, 8, 0, 0});
  } else {
    show_window(bar, SW_HIDE);
    for (int i = n; i < 8; ++i) show_window(dialog_item(d, IDC_REPORT_TYPE_FIRST + i), SW_HIDE);
  }
  // A newly created window starts with the whole database shown, whatever an earlier one had
  // hidden. This must come before label_type_boxes() and rebuild(), which read the map.
  if (unit_db())
    for (const UnitType* t : unit_db()->types)
      if (t) g_type_shown[t->basic_id.Value()] = true;
  label_type_boxes();
  rebuild();
  attach_layout(d);
  // Applied last, so the size change arrives when the layout is already attached. A window closed
  // with its left or top edge at a negative coordinate is not put back there and opens at its
  // default place.
  if (g_placement.x >= 0 && g_placement.y >= 0 && g_placement.width >= 0 && g_placement.height >= 0)
    move_window(d, g_placement.x, g_placement.y, g_placement.width, g_placement.height, true);
}

void UnitGroupingWindow::label_type_boxes() {
  if (!m_hwnd || !unit_db()) return;
  const auto& types = unit_db()->types;
  for (int i = 0; i < 8; ++i) {
    // Box i stands for the type at m_type_first + i: scrolled to 5, box 2 is types[7].
    // type_clicked() uses the same sum.
    const size_t at = static_cast<size_t>(m_type_first + i);
    if (at >= types.size() || !types[at]) continue;
    const UnitType* t = types[at];
    set_dialog_item_text(m_hwnd, IDC_REPORT_TYPE_FIRST + i, t->abbreviation ? t->abbreviation : "");
    check_dialog_button(m_hwnd, IDC_REPORT_TYPE_FIRST + i, g_type_shown[t->basic_id.Value()] ? BST_CHECKED : 0);
  }
}

// Keeps copies of its own, so the rows do not depend on the lifetime of the model's units; later
// changes come in through add_unit(), update_unit() and remove_unit(). Holding them by unique_ptr
// keeps their addresses fixed when the vector grows, which the item data needs.
void UnitGroupingWindow::build_units() {
  m_units.clear();
  if (!g_hooks.collect_units) return;
  std::vector<GameUnit*> found;
  g_hooks.collect_units(found, m_kind);
  for (const GameUnit* u : found)
    if (u) m_units.push_back(std::make_unique<GameUnit>(*u));
}

// The order matters: rows go before the records they point at, and widths are saved while both the
// old columns and the old m_columns that names them still exist. Rows come back in the order the
// hook collected them, so an earlier sort is lost.
void UnitGroupingWindow::rebuild() {
  Hwnd list = dialog_item(m_hwnd, IDC_REPORT_LIST);
  list_view_delete_all(list);
  m_units.clear();
  remember_column_widths();
  // Deletes from the last column down, so the remaining indexes stay valid.
  for (int c = list_view_column_count(list) - 1; c >= 0; --c) list_view_delete_column(list, c);
  m_columns = ReportColumns{};
  if (g_hooks.columns) g_hooks.columns(m_columns, m_kind);
  set_dialog_item_text(m_hwnd, IDC_REPORT_HEADING, m_columns.heading);
  check_kind_button();
  int index = 0;
  for (const ReportColumn& c : m_columns.columns) {
    // sort_by_column() flips this before sorting, so false here makes the next click use the
    // first-click order.
    g_sort_up[c.text_id] = false;
    auto w = g_widths.find(c.text_id);
    list_view_insert_column(list, index++, report_column_caption(c.text_id), w == g_widths.end() ? c.width : w->second,
                            c.alignment == 2 ? LVCFMT_CENTER : LVCFMT_LEFT);
  }
  build_units();
  for (const auto& u : m_units) add_row(*u);
}

void UnitGroupingWindow::remember_column_widths() const {
  Hwnd list = dialog_item(m_hwnd, IDC_REPORT_LIST);
  // Widths are stored by text id, so a column keeps its width in another kind of report too. A
  // width of 0 is not stored, which means a column dragged shut returns at its former width.
  for (int c = 0; c < list_view_column_count(list) && static_cast<size_t>(c) < m_columns.columns.size(); ++c)
    if (const int w = list_view_column_width(list, c); w > 0) g_widths[m_columns.columns[static_cast<size_t>(c)].text_id] = w;
}

// u must be a record owned by m_units, since its address becomes the row's item data. A unit of a
// hidden type gets no row but stays in m_units, ready for when its type is switched on again.
void UnitGroupingWindow::add_row(const GameUnit& u) {
  if (!shown(u)) return;
  Hwnd list = dialog_item(m_hwnd, IDC_REPORT_LIST);
  const int row = list_view_insert_item(list, list_view_count(list), cell_text(u, 618), reinterpret_cast<LParam>(&u));
  set_cells(row, u);
}

void UnitGroupingWindow::set_cells(int row, const GameUnit& u) {
  Hwnd list = dialog_item(m_hwnd, IDC_REPORT_LIST);
  // Repeated for an existing row because update_unit() passes a new record in place of the one the
  // row pointed at.
  list_view_set_item_data(list, row, reinterpret_cast<LParam>(&u));
  for (size_t c = 0; c < m_columns.columns.size(); ++c)
    list_view_set_item_text(list, row, static_cast<int>(c), cell_text(u, m_columns.columns[c].text_id));
}

// Rebuilds the rows from the stored copies without asking the hooks, keeping the columns and their
// sort directions. The rows return in m_units order, not as last sorted.
void UnitGroupingWindow::refill_rows() {
  list_view_delete_all(dialog_item(m_hwnd, IDC_REPORT_LIST));
  for (const auto& u : m_units) add_row(*u);
}

// Returns -1 also for a unit that is held but hidden by the type filter, so a miss does not mean
// the unit is unknown.
int UnitGroupingWindow::find_row(int32_t unit_id) const {
  Hwnd list = dialog_item(m_hwnd, IDC_REPORT_LIST);
  for (int r = 0; r < list_view_count(list); ++r) {
    const auto* u = reinterpret_cast<const GameUnit*>(list_view_item_data(list, r));
    if (u && u->m_unit_id == unit_id) return r;
  }
  return -1;
}

void UnitGroupingWindow::add_unit(int32_t unit_id) {
  if (!m_hwnd || !g_hooks.unit_for_kind) return;
  const GameUnit* u = g_hooks.unit_for_kind(unit_id, m_kind);
  if (!u) return;
  // A unit listed already is only brought up to date: a second row of it
  // would keep the record the update replaces.
  if (std::any_of(m_units.begin(), m_units.end(), [&](const auto& k) { return k->m_unit_id == unit_id; })) {
    update_unit(unit_id);
    return;
  }
  m_units.push_back(std::make_unique<GameUnit>(*u));
  add_row(*m_units.back());
}

void UnitGroupingWindow::update_unit(int32_t unit_id) {
  if (!m_hwnd || !g_hooks.unit_for_kind) return;
  const GameUnit* u = g_hooks.unit_for_kind(unit_id, m_kind);
  if (!u) return;
  auto it = std::find_if(m_units.begin(), m_units.end(), [&](const auto& k) { return k->m_unit_id == unit_id; });
  if (it == m_units.end()) return;
  // The row must be looked up before the erase, because find_row() reads the records through the
  // item data. Until set_cells() runs, the row still points at the deleted record, so nothing may
  // read the list in between.
  const int row = find_row(unit_id);
  m_units.erase(it);
  m_units.push_back(std::make_unique<GameUnit>(*u));
  if (row >= 0) set_cells(row, *m_units.back());
}

void UnitGroupingWindow::remove_unit(int32_t unit_id) {
  if (!m_hwnd) return;
  const int row = find_row(unit_id);
  if (row >= 0) list_view_delete_item(dialog_item(m_hwnd, IDC_REPORT_LIST), row);
  std::erase_if(m_units, [&](const auto& k) { return k->m_unit_id == unit_id; });
}

// Appends to out without clearing it, in row order.
void UnitGroupingWindow::selected_unit_ids(std::vector<int32_t>& out) const {
  if (!m_hwnd || m_units.empty()) return;
  Hwnd list = dialog_item(m_hwnd, IDC_REPORT_LIST);
  for (int r = list_view_next_selected(list); r >= 0; r = list_view_next_selected(list, r))
    if (const auto* u = reinterpret_cast<const GameUnit*>(list_view_item_data(list, r))) out.push_back(u->m_unit_id);
}

int UnitGroupingWindow::row_count() const { return m_hwnd ? list_view_count(dialog_item(m_hwnd, IDC_REPORT_LIST)) : 0; }

std::string UnitGroupingWindow::cell(int row, int column) const {
  return m_hwnd ? list_view_item_text(dialog_item(m_hwnd, IDC_REPORT_LIST), row, column) : std::string();
}

void UnitGroupingWindow::close() {
  if (!m_hwnd) return;
  // Needs m_hwnd, so it runs before the handle is cleared.
  remember_column_widths();
  Hwnd d = m_hwnd;
  // Cleared before the window is destroyed, so a nested close() returns at once and dialog_proc no
  // longer finds this object for messages sent during destruction.
  m_hwnd = nullptr;
  // A window shrunk below 80 by 80 pixels is not worth opening again that way.
  const Rect r = window_rect(d);
  if (r.width() >= 80 && r.height() >= 80) g_placement = Placement{r.left, r.top, r.width(), r.height()};
  show_window(d, SW_HIDE);
  unregister_modeless_dialog(d);
  destroy_window(d);
  // Only now are the rows gone, so the records they pointed at can go too. The object itself lives
  // on, and show() can open a new window for it.
  m_units.clear();
}

void UnitGroupingWindow::sort_by_column(int column) {
  if (!m_hwnd || column < 0 || static_cast<size_t>(column) >= m_columns.columns.size()) return;
  const int32_t id = m_columns.columns[static_cast<size_t>(column)].text_id;
  // The first click after a rebuild gives true, the order of compare_units(): for hits, 10 before
  // 4. The second click gives false and negates the result, so 4 comes first.
  const bool up = g_sort_up[id] = !g_sort_up[id];
  struct Key {
    int32_t id;
    bool up;
  } key{id, up};
  // The sort finishes before the call returns, so the comparison can read the local key through
  // its address. The two other arguments are the item data, that is, the unit records.
  list_view_sort(
      dialog_item(m_hwnd, IDC_REPORT_LIST),
      [](LParam a, LParam b, LParam k) {
        const auto* key = reinterpret_cast<const Key*>(k);
        const int c = compare_units(*reinterpret_cast<const GameUnit*>(a), *reinterpret_cast<const GameUnit*>(b), key->id);
        return key->up ? c : -c;
      },
      reinterpret_cast<LParam>(&key));
}

std::vector<PopupItem> UnitGroupingWindow::popup_rows() {
  g_popup_unit = -1;
  std::vector<int32_t> ids;
  selected_unit_ids(ids);
  if (ids.empty()) return {};
  // Several selected units get the fixed menu, or none at all for enemies. g_popup_unit then stays
  // -1, as no single unit is meant.
  if (ids.size() > 1) {
    if (m_kind % REPORT_GROUP_OFFSET == REPORT_ENEMY) return {};
    return multi_selection_menu(m_kind);
  }
  std::vector<PopupItem> rows;
  if (g_hooks.menu_items) g_hooks.menu_items(ids[0], rows, m_kind);
  if (!rows.empty()) g_popup_unit = ids[0];
  return rows;
}

void UnitGroupingWindow::type_clicked(int index) {
  if (!m_hwnd || !unit_db()) return;
  const size_t at = static_cast<size_t>(m_type_first + index);
  if (at >= unit_db()->types.size() || !unit_db()->types[at]) return;
  const int32_t type = unit_db()->types[at]->basic_id.Value();
  // The box has already toggled itself when the click arrives, so its state is read and not
  // flipped. The rows are refilled only if a held unit has this type.
  g_type_shown[type] = dialog_button_checked(m_hwnd, IDC_REPORT_TYPE_FIRST + index) == BST_CHECKED;
  if (std::any_of(m_units.begin(), m_units.end(), [&](const auto& u) { return u->m_type.Value() == type; })) refill_rows();
}

void UnitGroupingWindow::scroll_types(unsigned code, int thumb) {
  const int n = unit_type_count();
  int pos = m_type_first;
  switch (code) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= 8; break;
    case SB_PAGEDOWN: pos += 8; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    default: return;
  }
  // With 20 types, two page-downs from 0 go to 8 and then to 12, not 16. The inner max keeps the
  // upper bound from going below 0 with fewer than 8 types, which std::clamp does not allow.
  pos = std::clamp(pos, 0, std::max(0, n - 8));
  if (pos == m_type_first) return;
  m_type_first = pos;
  label_type_boxes();
  // A scroll bar control does not keep a dragged thumb in place by itself, so the new position has
  // to be set.
  scroll_set_pos(dialog_item(m_hwnd, IDC_REPORT_TYPE_SCROLL), pos);
}

LResult UnitGroupingWindow::dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (layout_answer(d, msg, lp)) return 1;
  UnitGroupingWindow* w = g_creating;
  if (!w)
    for (UnitGroupingWindow* x : g_windows)
      if (x->m_hwnd == d) w = x;
  if (!w) return 0;
  switch (msg) {
    case WM_INITDIALOG: w->init_dialog(d); return 1;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      return 1;
    }
    case WM_HSCROLL:
      w->scroll_types(low_word(wp), static_cast<int>(high_word(wp)));
      return 1;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NotifyListView*>(lp);
      if (n->hdr.id != IDC_REPORT_LIST) return 0;
      if (n->hdr.code == NM_CUSTOMDRAW) return draw_list_stripes(lp);
      if (n->hdr.code == LVN_COLUMNCLICK) w->sort_by_column(n->subitem);
      // Double-clicking a row does the same as On Screen in the menus, with one command id for
      // groupings and another for plain reports. It is posted, so it runs after this notification
      // has returned.
      if (n->hdr.code == NM_DBLCLK)
        post_message(g_main_window, WM_COMMAND, w->m_kind >= REPORT_GROUP_OFFSET ? 2449 : 2121, 0);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      // IDOK and IDCANCEL are what the dialog keyboard handling sends for Enter and Escape, so
      // those keys can close the window too.
      if (id == IDC_REPORT_CLOSE || id == IDOK || id == IDCANCEL) {
        w->close();
        return 1;
      }
      if (id >= IDC_REPORT_TYPE_FIRST && id < IDC_REPORT_TYPE_FIRST + 8) {
        w->type_clicked(id - IDC_REPORT_TYPE_FIRST);
        return 1;
      }
      for (int k = 0; k < 5; ++k)
        if (id == kRadioIds[k]) {
          // Keeps the window in its family: clicking City in a grouping asks for
          // REPORT_GROUP_OFFSET + 3, in a plain report for 3.
          w->set_kind(k + (w->m_kind >= REPORT_GROUP_OFFSET ? REPORT_GROUP_OFFSET : 0));
          return 1;
        }
      return 0;
    }
    case WM_MOUSEMOVE:
      // Keys typed over the window then reach it, not the map.
      if (focus_window() != d) set_focus(d);
      return 0;
    case WM_CLOSE: w->close(); return 1;
  }
  return 0;
}
