// The information window pair: creation, docking, collapsing, floating, the
// writes to both twins, the pending edits with Save and Cancel, the refresh
// by reason, the tab switch and the twins' messages.
#include "playclient/info_window.h"

#include <algorithm>
#include <tuple>
#include <climits>
#include <map>
#include <cstdio>
#include <cstring>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/map_note.h"
#include "Source/order_point.h"
#include "playclient/game_play_client.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/help.h"
#include "shell/info_tab_strip.h"
#include "shell/layout_manager.h"
#include "shell/list_utils.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

// The window procedures below are free functions, so they reach the object through this pointer,
// which the constructor sets and the destructor clears. While it is null, the dialog procedure
// answers 0 and the control procedures pass their messages on or simply swallow them.
InfoWindow* g_info_window = nullptr;
// WM_INITDIALOG arrives while create_dialog is still running, before m_docked or m_floating holds
// the new handle. Comparing handles cannot tell the twins apart at that moment, so this flag does.
bool g_creating_docked = false;

LResult info_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  return g_info_window ? g_info_window->on_info_message(d, msg, wp, lp) : 0;
}

// The ids of every control of the template, closed by -1, for the layout managers.
std::vector<int> layout_ids() {
  // The two tables can name the same control, so an id of the panel table goes in only if the
  // visibility table has not already brought it. The closing -1 is an end mark and no control:
  // init_twin skips it with its test for id >= 0.
  std::vector<int> ids;
  for (const ControlVisibilityRow* r = control_visibility_table(); r->id >= 0; ++r) ids.push_back(r->id);
  for (const OrderPanelRow* r = order_panel_table(); r->id >= 0; ++r)
    if (std::find(ids.begin(), ids.end(), r->id) == ids.end()) ids.push_back(r->id);
  ids.push_back(-1);
  return ids;
}

// The edit fields that keep the focus while the mouse moves over the docked twin.
constexpr int kFocusKeepers[] = {1232, 1336, 1317, 1309, 1310, 1329, 1319, 1482, 1340};

// The procedures each subclassed control had before, by control window.
std::map<Hwnd, WndProc>& previous_procs() {
  static std::map<Hwnd, WndProc> procs;
  return procs;
}
LResult call_previous(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  auto it = previous_procs().find(w);
  const WndProc previous = it == previous_procs().end() ? nullptr : it->second;
  if (msg == WM_DESTROY) previous_procs().erase(w);
  return call_window_proc(previous, w, msg, wp, lp);
}
// Stores the replaced procedure so that call_previous can hand on what the new one does not take.
// A null control is skipped, so callers may pass the result of dialog_item unchecked.
void subclass(Hwnd control, WndProc proc) {
  if (!control) return;
  if (WndProc p = set_window_proc(control, proc)) previous_procs()[control] = p;
}

// Lists and combos take the focus when the mouse comes over them.
LResult hover_focus_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // When take_focus_on_hover answers true the move ends here. It answers false while the chat line
  // has the focus, and then the control gets the move as usual.
  if (msg == WM_MOUSEMOVE && g_info_window && g_info_window->take_focus_on_hover(w, false)) return 0;
  return call_previous(w, msg, wp, lp);
}
// The player combos take it only while no edit field of the docked twin is being typed in.
LResult edit_aware_focus_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // With true as the second argument the move is also swallowed when a focus keeper holds the
  // focus, although the focus then stays where it was.
  if (msg == WM_MOUSEMOVE && g_info_window && g_info_window->take_focus_on_hover(w, true)) return 0;
  return call_previous(w, msg, wp, lp);
}
// The unit tree: its mouse comes first for the drag of carried units and takes
// the focus; the keys that move through the tree stay with it, every other key
// is the play client's hot key (Left and Right move the map, not the tree).
bool tree_navigation_key(WParam key) {
  switch (key) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_UP: case VK_DOWN: return true;
    default: return false;
  }
}
LResult cargo_tree_proc(Hwnd t, unsigned msg, WParam wp, LParam lp) {
  if (g_info_window) {
    // The drag code sees each message before the tree does. Once it answers true, neither the
    // focus change, the hot keys nor the tree itself gets that message.
    if (g_info_window->cargo_tree_mouse(t, msg, wp, lp)) return 0;
    // The move still reaches the tree, which starts its drags from it.
    if (msg == WM_MOUSEMOVE) g_info_window->take_focus_on_hover(t, false);
    // These keys go to the play client with the main window's handle, as if pressed over the map,
    // and the tree never sees them. Up and down messages are both diverted, so the client does not
    // get one without the other.
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && !tree_navigation_key(wp)) {
      GamePlayClient& client = g_info_window->client();
      if (msg == WM_KEYDOWN)
        client.on_key_down(g_main_window, msg, wp, lp);
      else
        client.on_key_up(g_main_window, msg, wp, lp);
      return 0;
    }
  }
  return call_previous(t, msg, wp, lp);
}
// The terrain text can be read and scrolled, never edited or selected.
LResult terrain_text_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // Swallowing the move and button messages keeps the edit control from placing a caret or
  // starting a selection. Other messages, such as those that scroll it, go through to the old
  // procedure.
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_RBUTTONDOWN) {
    if (g_info_window) g_info_window->give_focus_away(w);
    return 0;
  }
  return call_previous(w, msg, wp, lp);
}

constexpr int kSoundCommitNeed = 20;
constexpr int kSoundCommitDone = 21;

}  // namespace

// ---- the unit list

namespace {
// One flag per sort column, shared by the lists of both twins, so the two always sort the same
// way. Index 3 sorts by owner and has no column of its own, as init_twin inserts only columns 0 to
// 2.
bool g_descending[4] = {false, false, false, false};

// The sign is reversed from the usual comparison so that the larger value sorts first: (5, 3)
// gives -1 and (3, 5) gives 1. Callers negate it for ascending order.
int sign_of_greater(int a, int b) { return a > b ? -1 : a < b ? 1 : 0; }

// The two values are the unit ids that add_unit_list_row stored as item data, not row numbers.
// Units are looked up afresh for each comparison, and a pair with a unit that is gone counts as
// equal.
int compare_rows_callback(LParam a, LParam b, LParam column) {
  if (!g_info_window) return 0;
  const GameUnit* ua = g_info_window->client().find_unit(static_cast<int32_t>(a));
  const GameUnit* ub = g_info_window->client().find_unit(static_cast<int32_t>(b));
  if (!ua || !ub) return 0;
  return compare_unit_list_rows(*ua, *ub, static_cast<int>(column));
}
}  // namespace

int compare_unit_list_rows(const GameUnit& a, const GameUnit& b, int column) {
  if (column == 2) {
    // Loc: each click switches between x and y, both descending.
    if (g_descending[2]) return sign_of_greater(a.m_loc.x, b.m_loc.x);
    return sign_of_greater(a.m_loc.y, b.m_loc.y);
  }
  int c = 0;
  if (column == 0) {
    // Names keep strcmp's own sign while the number columns use the reversed one, so the flag
    // works the other way round here: set, names run from A to Z. For "Bear" against "Wolf" c is
    // -1, which is returned as it is with the flag set and as 1 with it clear. The first click
    // after a reset therefore gives A to Z.
    const int s = std::strcmp(a.m_name.get() ? a.m_name.get() : "", b.m_name.get() ? b.m_name.get() : "");
    c = s < 0 ? -1 : s > 0 ? 1 : 0;
  } else if (column == 1) {
    c = sign_of_greater(BasicId::ToInt(a.m_type), BasicId::ToInt(b.m_type));
  } else if (column == 3) {
    c = sign_of_greater(a.m_owner, b.m_owner);
  }
  const bool descending = column >= 0 && column < 4 && g_descending[column];
  return descending ? c : -c;
}

void flip_unit_list_column(int column) {
  if (column >= 0 && column < 4) g_descending[column] = !g_descending[column];
}

void sort_unit_list(Hwnd list, int column) {
  if (list) list_view_sort(list, compare_rows_callback, column);
}

// The flag is flipped once, before any list is sorted. Flipping it per list would leave the twins
// in opposite orders, and rows could no longer be matched between them by number.
void unit_list_column_clicked(int column, std::initializer_list<Hwnd> lists) {
  flip_unit_list_column(column);
  for (Hwnd list : lists) sort_unit_list(list, column);
}

void reset_unit_list_order() { std::fill(std::begin(g_descending), std::end(g_descending), false); }

void add_unit_list_row(Hwnd window, const GameUnit& unit, int row) {
  Hwnd list = dialog_item(window, 1335);
  if (!list) return;
  // The unit id goes in as item data because the sort callback gets nothing else to find the unit
  // by. The texts are then set at the returned index rather than at the requested row, since the
  // list decides where the item really lands.
  const int at = list_view_insert_item(list, row, unit.m_name.get() ? unit.m_name.get() : "", unit.m_unit_id);
  const char* abbr = unit.m_type_rec && unit.m_type_rec->abbreviation ? unit.m_type_rec->abbreviation : "";
  list_view_set_item_text(list, at, 0, unit.m_name.get() ? unit.m_name.get() : "");
  list_view_set_item_text(list, at, 1, abbr);
  char loc[40];
  std::snprintf(loc, sizeof loc, "[%d, %d]", unit.m_loc.x, unit.m_loc.y);
  list_view_set_item_text(list, at, 2, loc);
}

std::unique_ptr<InfoWindow> make_info_window(GamePlayClient& client) { return std::make_unique<InfoWindow>(client); }

// No window exists after construction. The first screen_switched finds m_docked null and creates
// the twins then, by which time their templates must be registered, as they are here.
InfoWindow::InfoWindow(GamePlayClient& client) : m_client(client), m_editor(client, false) {
  register_info_window_templates();
  // The panel's controls show only on the Orders tab and follow the table.
  m_editor.set_panel_shower([this] { show_order_panel_controls(); });
  g_info_window = this;
}

// The order matters. The drag ends before its images are freed, and the windows go before the
// image lists, fonts and bitmaps they draw with. The global pointer is cleared only after the
// windows are gone, so that their WM_DESTROY still reaches on_info_message and takes them off the
// modeless dialog list.
InfoWindow::~InfoWindow() {
  if (g_main_window)
    for (unsigned id : {TIMER_SAVE_BLINK, TIMER_INFO_FOCUS, TIMER_TREE_WHITE}) kill_timer(g_main_window, id);
  if (m_dragging) image_list_end_drag();
  if (m_drag_images) image_list_destroy(m_drag_images);
  destroy_window_and_clear(m_docked);
  destroy_window_and_clear(m_floating);
  if (m_tree_images) image_list_destroy(m_tree_images);
  if (m_tab_images) image_list_destroy(m_tab_images);
  delete_object_and_clear(m_terrain_picture);
  delete_object_and_clear(m_unit_picture);
  delete_object_and_clear(m_prod_header);
  delete_object_and_clear(m_const_header);
  delete_object_and_clear(m_info_font);
  delete_bitmap_map(m_images);
  // A newer InfoWindow may already have put itself here, and its pointer must survive the end of
  // the older one.
  if (g_info_window == this) g_info_window = nullptr;
  g_map_bands.right_panel_width = 0;
}

// ---- InfoPanels

void InfoWindow::screen_switched(GamePlayClient&) {
  if (!m_docked) {
    create_info_windows();
    return;
  }
  // The switch starts the map's margins afresh: the window keeps its own.
  g_map_bands.right_panel_width = m_expanded && m_docked_mode ? m_width : m_collapsed_width;
  place_docked_info_window();
}

void InfoWindow::map_resized(GamePlayClient&) { place_docked_info_window(); }

// Answers true for this window's own timers and false for the rest. The focus and list timers are
// one-shots and kill themselves first, while the blink timer runs on until mark_pending_edit or
// discard_pending_edits stops it.
bool InfoWindow::timer(GamePlayClient&, unsigned id) {
  switch (id) {
    case TIMER_SAVE_BLINK:
      m_save_blink = !m_save_blink;
      invalidate_info_control(1243);
      // invalidate_info_control does nothing while the window is collapsed or when the table does
      // not show the button on the current tab. The button's visibility depends on pending edits
      // instead, so both twins are invalidated directly as well.
      for (Hwnd t : {m_docked, m_floating})
        if (Hwnd b = dialog_item(t, 1243)) invalidate(b, nullptr, false);
      return true;
    case TIMER_INFO_FOCUS:
      kill_timer(g_main_window, id);
      if (Hwnd b = dialog_item(twin_in_use(), 1226)) set_focus(b);
      return true;
    case TIMER_TREE_WHITE:
      kill_timer(g_main_window, id);
      invalidate_info_control(1335);
      return true;
    default: return false;
  }
}

void InfoWindow::unit_shown(GamePlayClient&, GameUnit* unit, int reason) { show_unit_info(unit, reason); }

void InfoWindow::turn_started(GamePlayClient&) {
  show_drain_headroom();
  refresh_unit_details();
}

void InfoWindow::unit_changed(GamePlayClient&, const GameUnit& unit) {
  if (!m_initialised) return;
  // A unit of the cursor square changed (a load, an unload, cargo reordered): the trees follow.
  if (unit.m_loc == m_client.cursor_square()) {
    m_selection_guard = true;
    update_unit_trees();
    select_unit_in_trees(info_unit());
    m_selection_guard = false;
  }
  if (unit.m_unit_id == m_unit_id) refresh_unit_details();
}

// m_unit_id is left alone here. info_unit() looks the id up on every call, so once the client no
// longer finds the unit, callers get null and treat it as no unit shown.
void InfoWindow::unit_lost(GamePlayClient&, int32_t unit_id) {
  if (!m_initialised) return;
  // The unit's supply no longer counts, and it leaves both trees at once.
  show_drain_headroom();
  remove_unit_from_trees(unit_id);
}

// Lighter than refresh_info_window: it updates figures and available orders of the shown unit
// without itself choosing a tab or discarding pending edits.
void InfoWindow::refresh_unit_details() {
  GameUnit* unit = info_unit();
  if (!m_initialised || !unit) return;
  show_unit_tab();
  update_production_counts();
  update_construction_counts();
  m_available_orders.clear();
  list_available_orders(m_client, unit, m_client.my_turn(), m_available_orders);
  apply_available_orders();
}

// ---- creation and placement

int InfoWindow::right_margin() const { return g_map_bands.right_panel_width; }

// The state is set before the dialogs are created, because create_dialog already runs init_twin
// through WM_INITDIALOG. The window starts collapsed, as a strip of 28 pixels, with no tab chosen
// and the docked form as the one to open first.
void InfoWindow::create_info_windows() {
  if (!g_main_window) return;
  m_width = 300;
  m_collapsed_width = 28;
  m_expanded = false;
  m_docked_mode = true;
  m_expand_on_restore = true;
  m_prod_rows = m_const_rows = 0;
  m_editor.clear();
  g_map_bands.right_panel_width = m_collapsed_width;
  const int size = m_client.square_size();
  if (!m_terrain_picture) m_terrain_picture = create_bitmap(size, size);
  if (!m_unit_picture) m_unit_picture = create_bitmap(size, size);
  m_tab = -1;
  std::fill(std::begin(m_tab_enabled), std::end(m_tab_enabled), false);
  if (!m_info_font) m_info_font = GamePlayClient::make_info_font(0, FW_NORMAL);
  m_editor.set_list_fonts(m_client.list_font(), m_client.list_focus_font());
  m_prod_header = load_bitmap_file(get_string_property(PROP_INFO_NO_PROD_BMP));
  m_const_header = load_bitmap_file(get_string_property(PROP_INFO_NO_CONST_BMP));
  g_creating_docked = true;
  m_docked = create_dialog(IDD_INFO_DOCKED, g_main_window, info_dialog_proc, 0);
  g_creating_docked = false;
  show_window(m_docked, SW_SHOW);
  m_floating = create_dialog(IDD_INFO_FLOATING, g_main_window, info_dialog_proc, 0);
  if (m_floating) {
    set_window_text(m_floating, unit_text(356));
    show_window(m_floating, SW_HIDE);
  }
  m_editor.attach(m_docked, m_floating);
  // This must come before the calls below, as show_unit_info returns at once while the flag is
  // false and the first fill would be lost. It must also come after both twins exist, since the
  // flag is what lets unit and order point events write to them.
  m_initialised = true;
  set_info_captions();
  create_info_tool_tips();
  load_info_button_images();
  discard_pending_edits();
  show_unit_info(nullptr, 30);
  fill_player_combo();
  show_drain_headroom();
  resize_floating_info_window(true);
  place_docked_info_window();
}

// Runs inside create_dialog, so the twin's handle has to come from the parameter: m_docked and
// m_floating are not assigned yet. Slot 0 of the layouts is the docked twin and slot 1 the
// floating one.
void InfoWindow::init_twin(Hwnd twin) {
  const bool docked = g_creating_docked;
  register_modeless_dialog(twin);
  const std::vector<int> ids = layout_ids();
  m_layout[docked ? 0 : 1] = std::make_unique<LayoutManager>(twin, ids.data());
  // Everything but the tab strip 1234 starts hidden. select_info_tab hides only what it recorded
  // as shown, so a control left visible here would stay on every tab.
  for (int id : ids)
    if (id >= 0 && id != 1234)
      if (Hwnd c = dialog_item(twin, id)) show_window(c, SW_HIDE);
  set_window_text(dialog_item(twin, 1227), unit_text(docked ? 355 : 354));
  Hwnd treaty = dialog_item(twin, 1624);
  for (int t = 440; t <= 445; ++t) combo_add_string(treaty, unit_text(t));
  combo_set_cur_sel(treaty, 0);
  set_up_info_tabs(twin);
  subclass(dialog_item(twin, 1115), cargo_tree_proc);
  // These take the focus on any hover, while the two ids of the next line give way to an edit
  // field in use.
  for (int id : {1335, 1305, 1295, 1325, 1308, 1322}) subclass(dialog_item(twin, id), hover_focus_proc);
  for (int id : {1327, 1339}) subclass(dialog_item(twin, id), edit_aware_focus_proc);
  subclass(dialog_item(twin, 1230), terrain_text_proc);
  if (Hwnd list = dialog_item(twin, 1335)) {
    list_view_set_extended_style(list, LVS_EX_FULLROWSELECT);
    static const int kCaptions[] = {427, 428, 429};
    static const int kWidths[] = {122, 44, 56};
    for (int i = 0; i < 3; ++i) list_view_insert_column(list, i, unit_text(kCaptions[i]), kWidths[i]);
  }
}

void InfoWindow::set_up_info_tabs(Hwnd twin) {
  // Both strips share one image list, loaded for whichever twin comes first. It belongs to this
  // object and is freed in the destructor, after the windows.
  if (!m_tab_images) m_tab_images = load_info_tab_images();
  set_up_info_tab_strip(dialog_item(twin, 1234), m_tab_images);
}

void InfoWindow::set_info_captions() {
  for (Hwnd t : {m_docked, m_floating})
    if (t) set_info_window_captions(t);
  // The production and construction figures and the unit list read in the
  // information font, the kind box in the list font.
  static const int kInfoFontRanges[][2] = {{1253, 1254}, {1256, 1256}, {1261, 1270}, {1279, 1294}, {1335, 1338},
                                           {1366, 1366}, {1368, 1368}, {1373, 1373}, {1375, 1383}};
  for (Hwnd t : {m_docked, m_floating}) {
    if (!t) continue;
    // Both ends of a range are included, so {1253, 1254} sets two controls and {1256, 1256} just
    // one.
    for (const auto& [first, last] : kInfoFontRanges)
      for (int id = first; id <= last; ++id) set_window_font(dialog_item(t, id), m_info_font, false);
    set_window_font(dialog_item(t, 1305), m_client.list_font(), false);
  }
}

void InfoWindow::create_info_tool_tips() {
  static const int kFirst[] = {2024, 2025, 2026, 2027, 2028, 2031, 2032, 2033, 2038, 2029, 2030, 2046,
                               2042, 2772, 2541, 2774, 2043, 2542, 2045, 2776, 2054, 2053, 2041, 2034,
                               2035, 2055, 2021, 2023, 2036, 2037, 2056, 2044, 2012, 2013, 2014, 2015,
                               2016, 2017, 2018, 2019, 2020};
  static const int kSecond[] = {1296, 1297, 1298, 1299, 1300, 1301, 1302, 1321, 1303, 1243, 1252, 1226,
                                1314, 1227, 1312, 1326, 1313, 1307, 1333, 1334, 1433, 1434, 1435, 1436,
                                1437, 1438, 1439, 1440, 1441, 1487, 1488, 1364, 1622, 1623, 1484, 1485, 1486};
  for (int i = 0; i < 2; ++i) {
    Hwnd twin = i == 0 ? m_docked : m_floating;
    if (!twin) continue;
    // Each twin has its own tip window, kept in the slot of its number: 0 for the docked and 1 for
    // the floating one. An existing tip window is reused.
    if (!m_tips[i]) m_tips[i] = tooltip_create(twin);
    for (int id : kFirst) tooltip_add_tool(m_tips[i], dialog_item(twin, id), id, control_tooltip_text(id));
    for (int id : kSecond) tooltip_add_tool(m_tips[i], dialog_item(twin, id), id, control_tooltip_text(id));
  }
}

void InfoWindow::load_info_button_images() {
  struct ImageRow {
    int id;
    PropertyId property;
  };
  static const ImageRow kAction[] = {
      {2024, 102}, {2025, 103}, {2026, 104}, {2027, 105}, {2028, 106}, {2031, 107}, {2032, 108}, {2033, 109},
      {2038, 110}, {2029, 111}, {2030, 112}, {2046, 113}, {2042, 114}, {2772, 115}, {2541, 116}, {2774, 117},
      {2043, 118}, {2542, 119}, {2045, 120}, {2776, 121}, {2054, 122}, {2041, 123}, {2034, 124}, {2035, 125},
      {2055, 126}, {2021, 127}, {2023, 128}, {2036, 129}, {2037, 130}, {2056, 131}, {2044, 132}, {2050, 133},
      {2049, 134}, {2039, 135}, {2040, 136}, {2052, 137}, {2051, 138}, {2053, 139}, {2047, 140}, {2048, 141}};
  const int size = m_client.square_size();
  // The old bitmaps are freed before new ones are loaded, so the images can be loaded again, for
  // instance for another square size, without piling up.
  delete_bitmap_map(m_images);
  for (const ImageRow& r : kAction) {
    const char* path = get_string_property(r.property);
    // Each picture is asked for two squares wide and one high, so a square size of 40 gives 80 by
    // 40. If it cannot be loaded stretched, the plain file is used at its own size, and if that
    // fails too the button simply has no entry in m_images.
    Hgdi scaled = load_bitmap_stretched(path, size * 2, size, true);
    if (!scaled) scaled = load_bitmap_file(path);
    if (scaled) m_images[r.id] = scaled;
  }
  // The six properties from 142 on belong to the six buttons from 1296 on in the same order: i = 3
  // loads property 145 for button 1299. These pictures are one square wide, not two.
  for (int i = 0; i < 6; ++i) {
    const char* path = get_string_property(static_cast<PropertyId>(142 + i));
    Hgdi scaled = load_bitmap_stretched(path, size, size, true);
    if (!scaled) scaled = load_bitmap_file(path);
    if (scaled) m_images[1296 + i] = scaled;
  }
}

void InfoWindow::place_docked_info_window() {
  if (!m_docked || !g_main_window) return;
  const Rect client = client_rect(g_main_window);
  // Below the status bar, which runs along the top of the main window, and above the bottom band.
  const int top = client.top + g_map_bands.status_bar_height;
  // The twin fills exactly the margin the map leaves free. In a client area 1024 wide with a
  // margin of 300 its left edge is at 724. The height is held at 0 or more for a main window lower
  // than its two bands together.
  const int margin = right_margin();
  move_window(m_docked, client.right - margin, top, margin,
              std::max(0, client.height() - g_map_bands.status_bar_height - g_map_bands.bottom_band_height), true);
}

void InfoWindow::resize_floating_info_window(bool apply) {
  if (!apply || !m_floating) return;
  const Rect r = window_rect(m_floating);
  Hwnd parent = parent_window(m_floating);
  Point tl{r.left, r.top};
  if (parent) tl = screen_to_client(parent, tl);
  // The four extra pixels are the ones WM_SIZE takes off again, so the width survives the round
  // trip: 300 becomes a frame of 304, which reads back as 300. Without them the shared width would
  // shrink with each resize.
  move_window(m_floating, tl.x, tl.y, m_width + 4, 550, true);
}

namespace {
void relayout(GamePlayClient& client) { client.on_resize(); }
}  // namespace

// Answers false only when the window is already floating, which tells restore_info_window to bring
// up the floating twin. From the collapsed strip it opens in the form it was last hidden in,
// docked if m_expand_on_restore is set and floating if not. When docked and already open it
// changes nothing but m_expanded.
bool InfoWindow::expand_info_window() {
  if (!m_docked_mode) return false;
  m_expanded = true;
  if (right_margin() == m_collapsed_width) {
    if (m_expand_on_restore) {
      g_map_bands.right_panel_width = m_width;
      relayout(m_client);
      const int tab = m_tab;
      // select_info_tab does little or nothing when asked for the tab it already has. Setting
      // m_tab to -1 first forces a full change, which shows the controls again. The margin must be
      // widened before that, because show_info_control leaves the docked twin's controls alone
      // while it is collapsed.
      m_tab = -1;
      select_info_tab(tab);
      m_client.bring_into_view(m_client.cursor_square(), 0);
      return true;
    }
    show_window(dialog_item(m_docked, 1234), SW_HIDE);
    relayout(m_client);
    show_window(m_floating, SW_SHOW);
    m_docked_mode = false;
  }
  return true;
}

void InfoWindow::restore_info_window() {
  if (expand_info_window()) return;
  // Reached only in floating mode, where the window may be minimised or hidden. The normal
  // placement undoes the first and the show call the second, while the stored position is kept.
  WindowPlacement p = window_placement(m_floating);
  p.show = SW_SHOWNORMAL;
  set_window_placement(m_floating, p);
  show_window(m_floating, SW_SHOW);
}

// Hiding records how to come back. From the floating twin it clears m_expand_on_restore, so the
// next opening floats again, and from the docked twin it sets it, so the next opening is docked.
void InfoWindow::hide_command(Hwnd from) {
  m_expanded = false;
  if (from == m_floating || !m_docked_mode) {
    g_map_bands.right_panel_width = m_collapsed_width;
    m_expand_on_restore = false;
    m_docked_mode = true;
    show_window(m_floating, SW_HIDE);
    show_window(dialog_item(m_docked, 1234), SW_SHOW);
    relayout(m_client);
  } else {
    m_expand_on_restore = true;
    // The margin is collapsed before the tab is selected again. select_info_tab then hides the
    // controls in both twins but shows them only in the floating one, which leaves the docked
    // strip with nothing but its tabs.
    g_map_bands.right_panel_width = m_collapsed_width;
    const int tab = m_tab;
    m_tab = -1;
    select_info_tab(tab);
    relayout(m_client);
  }
  invalidate(g_main_window, nullptr, true);
}

// Moves the window from docked to floating. With the margin collapsed first, the renewed tab
// selection fills only the floating twin, and that twin is shown last, when its controls are
// already in place. The docked strip is hidden, as the tabs are now on the floating twin.
void InfoWindow::detach_command() {
  m_docked_mode = false;
  g_map_bands.right_panel_width = m_collapsed_width;
  m_expand_on_restore = true;
  show_window(dialog_item(m_docked, 1234), SW_HIDE);
  const int tab = m_tab;
  m_tab = -1;
  select_info_tab(tab);
  relayout(m_client);
  show_window(m_floating, SW_SHOW);
  invalidate(g_main_window, nullptr, true);
}

void InfoWindow::attach_command() {
  m_docked_mode = true;
  // The reverse order of concerns from detaching: the margin must already be wide when the tab is
  // selected again, or the docked twin would come up without its controls. The width is the shared
  // one, so a resize of the floating twin carries over.
  g_map_bands.right_panel_width = m_width;
  m_expand_on_restore = true;
  show_window(m_floating, SW_HIDE);
  const int tab = m_tab;
  m_tab = -1;
  select_info_tab(tab);
  relayout(m_client);
  show_window(dialog_item(m_docked, 1234), SW_SHOW);
  invalidate(g_main_window, nullptr, true);
  m_client.bring_into_view(m_client.cursor_square(), 0);
}

// Closing only hides the twin, which lives until the destructor. The state left behind is that of
// hide_command from the floating twin, so the next opening floats again.
void InfoWindow::close_floating() {
  m_expanded = false;
  m_expand_on_restore = false;
  m_docked_mode = true;
  g_map_bands.right_panel_width = m_collapsed_width;
  show_window(m_floating, SW_HIDE);
  show_window(dialog_item(m_docked, 1234), SW_SHOW);
  relayout(m_client);
}

// ---- writes to both twins

void InfoWindow::set_info_text(int id, const std::string& text) {
  // A single-line edit field sends EN_CHANGE before the text call returns, and the flag is up
  // during that time. The former value is put back rather than false, so a nested call does not
  // lower the guard of the outer one.
  const bool guard = m_text_guard;
  m_text_guard = true;
  // A field that already holds the text is not written again, since setting the text would move
  // the caret and the scroll position and repaint the control for nothing.
  for (Hwnd t : {m_docked, m_floating})
    if (Hwnd c = dialog_item(t, id); c && window_text(c) != text) set_window_text(c, text);
  m_text_guard = guard;
}

void InfoWindow::enable_info_control(int id, bool enable) {
  for (Hwnd t : {m_docked, m_floating})
    if (Hwnd c = dialog_item(t, id)) enable_window(c, enable);
}

// With allowed false the control is hidden in both twins, whatever the command or the margin.
// Otherwise the floating twin gets the command even while it is itself hidden, so it is ready when
// shown, and the docked twin gets it only while it is wider than the collapsed strip.
void InfoWindow::show_info_control(int id, int show_command, bool allowed) {
  if (!allowed) {
    for (Hwnd t : {m_docked, m_floating})
      if (Hwnd c = dialog_item(t, id)) show_window(c, SW_HIDE);
    return;
  }
  if (Hwnd c = dialog_item(m_floating, id)) show_window(c, show_command);
  if (right_margin() != m_collapsed_width)
    if (Hwnd c = dialog_item(m_docked, id)) show_window(c, show_command);
}

void InfoWindow::invalidate_info_control(int id) {
  if (!m_expanded || m_tab < 0) return;
  // The table holds show commands, which select_info_tab passes on to the windows, so 5 is
  // SW_SHOW. A control the current tab does not show is skipped, while an id that is not in the
  // table is invalidated all the same.
  for (const ControlVisibilityRow* r = control_visibility_table(); r->id >= 0; ++r)
    if (r->id == id && r->tab[m_tab] != 5) return;
  if (Hwnd c = dialog_item(m_docked_mode ? m_docked : m_floating, id)) invalidate(c, nullptr, false);
}

void InfoWindow::set_info_button(int id, bool on) {
  for (Hwnd t : {m_docked, m_floating})
    if (t) set_button_state(t, id, on ? 1 : 0);
}

// ---- pending edits

void InfoWindow::mark_pending_edit(int id, bool add) {
  // An id stands in the list once however often it is marked, and in order of first marking, which
  // is the order commit_pending_edits sends them in. Any call that leaves the list filled, even
  // one that removes an id, starts the blink timer anew and plays the sound. The last removal
  // takes both buttons away.
  auto it = std::find(m_pending_edits.begin(), m_pending_edits.end(), id);
  if (it != m_pending_edits.end() && !add) m_pending_edits.erase(it);
  if (it == m_pending_edits.end() && add) m_pending_edits.push_back(id);
  if (!m_pending_edits.empty()) {
    if (g_main_window) set_timer(g_main_window, TIMER_SAVE_BLINK, 1000);
    show_info_control(1243, SW_SHOW, true);
    show_info_control(1252, SW_SHOW, true);
    invalidate_info_control(1243);
    play_sound(kSoundCommitNeed);
  } else {
    if (g_main_window) kill_timer(g_main_window, TIMER_SAVE_BLINK);
    show_info_control(1243, SW_HIDE, false);
    show_info_control(1252, SW_HIDE, false);
    stop_sound_if_current(kSoundCommitNeed);
  }
}

// Takes the edits from the front until none is left and collects the failures apart. Putting a
// failure straight back into the list would keep the loop from ending. Failed edits are marked
// again afterwards, so Save and Cancel stay up for them.
void InfoWindow::commit_pending_edits() {
  std::vector<int> failed;
  const int32_t player = m_client.player();
  while (!m_pending_edits.empty()) {
    const int id = m_pending_edits.front();
    m_pending_edits.pop_front();
    GameUnit* unit = info_unit();
    // 20 counts as failure and is also the starting value. An edit that sends nothing, such as a
    // new name for a unit that is gone, therefore fails instead of vanishing silently.
    int32_t result = 20;
    if (id == 1232 && unit) {
      // The text is read from the docked twin even while the floating one is in use, so both
      // fields must hold the same text by now. Names longer than 10000 characters are cut.
      RenameCommand c(player, unit->m_unit_id, window_text(dialog_item(m_docked, 1232)).substr(0, 10000).c_str());
      result = m_client.send_command(c, false);
    } else if (id == 1295 && unit) {
      // A limited production as the last order raises an alert when it is done.
      OrderList& edited = m_editor.orders();
      // Only the first producing order counts, as the break ends the search whether or not an
      // alert was added. With a move and then a production of 5, i is 1 of 2 and the alert goes on
      // the end; with the production first, nothing is added. A count of INT_MAX gets no alert
      // either. Leaving the loop right after push_back also keeps it from walking the grown list.
      for (std::size_t i = 0; i < edited.size(); ++i) {
        const UnitOrder* o = edited[i].get();
        if (o->m_kind != ORDER_PRODUCING) continue;
        const auto* p = o->has_members_of(OrderClass::PRODUCTION) ? static_cast<const ProductionOrder*>(o) : nullptr;
        if (p && p->m_count != INT_MAX && i + 1 == edited.size())
          edited.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, -1));
        break;
      }
      OrdersCommand c(player, unit->m_unit_id, edited, m_editor.current_index(), false);
      result = m_client.send_command(c, false);
    } else if (id == 1482) {
      // The note needs no unit. It goes to the square the cursor is on when the edits are saved,
      // and the command takes ownership of it.
      auto note = std::make_unique<MapNote>(player, m_client.cursor_square(),
                                            window_text(dialog_item(m_docked, 1482)).c_str());
      MapNoteCommand c(player, std::move(note));
      result = m_client.send_command(c, false);
    }
    if (result == 20) failed.push_back(id);
  }
  if (failed.empty()) {
    discard_pending_edits();
    return;
  }
  for (int id : failed) {
    m_pending_edits.push_back(id);
    const char* text = id == 1232 ? "Failed to change unit name" : id == 1295 ? "Failed to set unit orders"
                                                                             : "Failed to Save Terrain Notes";
    m_client.show_status(text, false);
  }
  // The id is already in the list, so this adds nothing to it. The call is made for its other
  // effects, which show the buttons and start the blinking and the sound again.
  mark_pending_edit(failed.front(), true);
  play_error_sound();
}

void InfoWindow::discard_pending_edits() {
  // Clears only the marks and their signs. The text in the fields is not put back here, so a
  // caller that wants the old values must refresh the panels itself.
  m_pending_edits.clear();
  show_info_control(1243, SW_HIDE, false);
  show_info_control(1252, SW_HIDE, false);
  stop_sound_if_current(kSoundCommitNeed);
  if (g_main_window) kill_timer(g_main_window, TIMER_SAVE_BLINK);
}

// ---- refresh

GameUnit* InfoWindow::info_unit() const { return m_unit_id >= 0 ? m_client.find_unit(m_unit_id) : nullptr; }

// A sighting is not the player's own unit, even when the owner matches. A null unit is not own
// either, so callers need no test before asking.
bool InfoWindow::own_unit(const GameUnit* unit) const {
  return unit && unit->m_owner == m_client.player() && unit->m_gunit_type != GUNIT_SIGHTING;
}

GameUnit* InfoWindow::own_shown_unit() const {
  GameUnit* u = info_unit();
  return own_unit(u) ? u : nullptr;
}

// Reason 30 is a full refresh and runs before the new unit is stored, so it still works with the
// unit shown until then, and it writes no status text. For other reasons the id is stored first
// and the refresh shows the new unit.
void InfoWindow::show_unit_info(GameUnit* unit, int reason) {
  if (!m_initialised) return;
  if (reason == 30) refresh_info_window(30);
  const int32_t id = unit ? unit->m_unit_id : -1;
  // The orders tab is kept only when the same unit is shown again: 7 after 7 leaves it, 9 after 7
  // resets it. With no unit shown before, it is reset in any case.
  if (m_unit_id < 0 || id != m_unit_id) reset_orders_tab();
  m_unit_id = id;
  if (reason != 30) {
    refresh_info_window(reason);
    GameUnit* shown = info_unit();
    if (shown) {
      m_client.show_status(describe_unit(*shown, m_client, m_client.at_range_limit(*shown)).c_str(), false);
    } else if (m_client.m_terr_db && m_client.on_map(m_client.cursor_square())) {
      const TerrainCategory* cat = m_client.m_terr_db->category_of_terrain(m_client.terrain_at(m_client.cursor_square()));
      m_client.show_status(cat && cat->name ? cat->name : "", false);
    }
    // The drawn orders follow the shown unit: the last one's label or route goes.
    const GamePlayClient::DisplaySwitches& sw = m_client.display_switches();
    if (sw.cur_unit_orders || sw.all_unit_orders) m_client.redraw_map();
  }
  GameUnit* shown = info_unit();
  if (shown && m_client.my_turn())
    play_unit_sound(BasicId::ToInt(shown->m_type), 1);
  else
    stop_unit_sound();
}

// The reason decides how much is rebuilt, which tab follows and whether the window is opened.
// Reasons 10 and 20 choose a tab to suit the unit and open the window; the others listed keep the
// current tab where they can. An unlisted reason returns without touching the tab.
void InfoWindow::refresh_info_window(int reason) {
  int tab = m_tab;
  bool restore = false;
  // Without a terrain there is no square to describe, so every tab is disabled and none is
  // selected.
  if (m_client.m_terrain.empty()) {
    std::fill(std::begin(m_tab_enabled), std::end(m_tab_enabled), false);
    select_info_tab(-1);
    return;
  }
  m_tab_enabled[INFO_TAB_OTHERS] = true;
  auto square_panels = [&](bool clear_unit) {
    if (clear_unit && !info_unit()) m_unit_id = -1;
    show_terrain_info();
    show_weather_info();
    refresh_unit_panel();
    rebuild_unit_trees();
  };
  switch (reason) {
    case 10:
      square_panels(false);
      discard_pending_edits();
      tab = choose_info_tab(reason);
      restore = true;
      break;
    case 20:
      tab = choose_info_tab(reason);
      restore = true;
      break;
    case 30:
    case 40:
      if (reason == 30) refresh_relations_tab();
      square_panels(false);
      discard_pending_edits();
      // With a unit shown, tabs 0 and 1 give way to tab 2. pick_available_tab still has the last
      // word, as it is given the enabled flags that the panel refresh has just set.
      if (info_unit() && tab < 2) tab = 2;
      tab = pick_available_tab(tab, m_tab_enabled);
      break;
    case 50: break;
    case 60:
      refresh_unit_panel();
      discard_pending_edits();
      break;
    case 70:
      refresh_unit_panel();
      m_selection_guard = true;
      update_unit_trees();
      select_unit_in_trees(info_unit());
      m_selection_guard = false;
      tab = pick_available_tab(tab, m_tab_enabled);
      discard_pending_edits();
      break;
    case 75:
      m_selection_guard = true;
      update_unit_trees();
      m_selection_guard = false;
      break;
    case 80:
      square_panels(false);
      if (tab == 0 && info_unit()) tab = -1;
      tab = pick_available_tab(tab, m_tab_enabled);
      discard_pending_edits();
      break;
    case 90:
      square_panels(false);
      tab = pick_available_tab(tab, m_tab_enabled);
      discard_pending_edits();
      break;
    default: return;
  }
  // Called even when the tab has not changed, because the strip's images and the production and
  // construction rows may have. Opening the window comes after this, so that it opens on the right
  // tab.
  select_info_tab(tab);
  if (restore) restore_info_window();
}

// The tests run from the most specific to the least, and the first match wins: an own producer
// that also has orders opens on production, not on orders. A unit of another owner gets the unit
// tab, and an own one with neither orders nor moves left gets the unit list.
int InfoWindow::choose_info_tab(int reason) const {
  if (reason != 10 && reason != 20) return m_tab;
  const GameUnit* u = info_unit();
  if (!u) return INFO_TAB_TERRAIN;
  if (!own_unit(u)) return INFO_TAB_UNIT;
  const UnitDB* db = m_client.m_unit_db;
  if (db && db->is_producer(u->m_type)) return INFO_TAB_PROD;
  if (db && db->is_constructor(u->m_type)) return INFO_TAB_CONST;
  if (!u->m_orders.empty()) return INFO_TAB_ORDERS;
  if (u->m_moves > 0) return INFO_TAB_ACTION;
  return INFO_TAB_UNIT_LIST;
}

void InfoWindow::show_terrain_info() {
  m_tab_enabled[INFO_TAB_TERRAIN] = true;
  const MapLoc c = m_client.cursor_square();
  const TerrainCategory* cat =
      m_client.m_terr_db && m_client.on_map(c) ? m_client.m_terr_db->category_of_terrain(m_client.terrain_at(c)) : nullptr;
  set_info_text(1229, cat && cat->name ? cat->name : "");
  set_info_text(1965, "Location: " + format_square(c));
  // The edit control needs \r\n to break a line. A square with a road and 5 resources gives
  // "Road\r\nResources: 5\r\n", followed by the category's description if there is one. Off the
  // map the category is null and its parts stay empty.
  std::string text;
  if (m_client.has_road(c)) text += "Road\r\n";
  if (m_client.has_mine(c)) text += "Mine\r\n";
  if (const int32_t* r = m_client.resource_at(c)) text += "Resources: " + std::to_string(*r) + "\r\n";
  // Then what the terrain database says of the category, as the viewer shows it.
  if (cat && cat->description) text += cat->description;
  set_info_text(1230, text);
  fill_order_point_list();
  if (m_terrain_picture) {
    Hdc dc = create_compatible_dc();
    Hgdi old = select_object(dc, m_terrain_picture);
    draw_unit_picture(m_terrain_picture, nullptr, c, m_client.square_size());
    select_object(dc, old);
    delete_dc(dc);
  }
  invalidate_info_control(1228);
}

void InfoWindow::fill_order_point_list() {
  const MapLoc c = m_client.cursor_square();
  for (Hwnd t : {m_docked, m_floating})
    if (Hwnd list = dialog_item(t, 1483)) {
      list_box_reset(list);
      for (const auto& op : m_client.m_order_points)
        if (op && op->m_op_loc == c) {
          const int i = list_box_add_string(list, op->m_op_name.get() ? op->m_op_name.get() : "");
          // The id is stored at the index the list box returned, as a sorted box does not add at
          // the end. It ties the row to its order point, which the name could not do when two
          // share one.
          list_box_set_item_data(list, i, op->m_op_id);
        }
    }
}

void InfoWindow::order_points_changed(GamePlayClient&) {
  if (m_initialised) fill_order_point_list();
}

void InfoWindow::show_weather_info() {
  m_tab_enabled[INFO_TAB_WEATHER] = true;
  set_info_text(1958, std::string("Weather: ") + m_client.weather_name());
  invalidate_info_control(1957);
}

// ---- tabs

void InfoWindow::select_info_tab(int t) {
  // Any number out of range becomes -1, which means no tab. Choosing the current tab again ends
  // early, except on the production and construction tabs, whose number of rows may have changed
  // since. On the unit list it only starts the short timer that repaints the list.
  if (t < -1 || t >= kInfoTabCount) t = -1;
  const bool reapply = t == m_tab;
  if (reapply) {
    update_tab_images();
    if (t == INFO_TAB_UNIT_LIST) {
      if (g_main_window) set_timer(g_main_window, TIMER_TREE_WHITE, 10);
      return;
    }
    if (t != INFO_TAB_PROD && t != INFO_TAB_CONST) return;
  } else {
    // What was shown is taken from the record and not worked out again from the table, because the
    // table's answer depends on the unit, and that may have changed since.
    for (int id : m_shown_controls) show_info_control(id, SW_HIDE, false);
    m_shown_controls.clear();
  }
  const GameUnit* unit = info_unit();
  const bool owned = own_unit(unit);
  auto in_group = [](int id, int first) { return id >= first && id < first + 8; };
  for (const ControlVisibilityRow* r = control_visibility_table(); r->id >= 0; ++r) {
    const int id = r->id;
    bool visible = !unit ? true : owned ? r->own : r->foreign;
    if (t == -1) visible = r->no_tab == 5;
    if (!visible) continue;
    // Recorded before the special cases below, so some of these controls may not really be shown;
    // hiding them later does no harm. A repeated selection adds nothing, as the first one has
    // recorded them already.
    if (!reapply && id != 1234) m_shown_controls.push_back(id);
    const int command = t == -1 ? r->no_tab : r->tab[t];
    if (id == 1234) continue;
    // These two follow the pending edits and not the tab, so the table's command is ignored for
    // them.
    if (id == 1243 || id == 1252) {
      if (edits_pending()) show_info_control(id, SW_SHOW, true);
      continue;
    }
    if (id == 1258 || id == 1259 || id == 1261 || id == 1262) {
      if (m_prod_rows != 0) show_info_control(id, command, visible);
      continue;
    }
    if (id == 1370 || id == 1371 || id == 1373 || id == 1375) {
      if (m_const_rows != 0) show_info_control(id, command, visible);
      continue;
    }
    if (id == 1260) {
      if (m_prod_rows == 8) show_info_control(id, command, visible);
      continue;
    }
    if (id == 1372) {
      if (m_const_rows == 8)
        show_info_control(id, command, visible);
      else if (reapply)
        show_info_control(id, SW_HIDE, false);
      continue;
    }
    bool row_control = false;
    // Each group is a block of eight ids, one per row. The four blocks below 1376 belong to
    // production, the others to construction. With three production rows, 1263 to 1265 are shown
    // and 1266 is not, as 1266 - 1263 is no longer below 3. On a repeated selection the unused
    // rows are hidden explicitly, since nothing was hidden at the start.
    for (int first : {1263, 1271, 1279, 1287, 1376, 1384, 1392, 1400})
      if (in_group(id, first)) {
        row_control = true;
        const int rows = first < 1376 ? m_prod_rows : m_const_rows;
        if (id - first < rows)
          show_info_control(id, command, visible);
        else if (reapply)
          show_info_control(id, SW_HIDE, false);
      }
    if (row_control) continue;
    show_info_control(id, command, visible);
  }
  // show_order_panel_controls reads m_tab, so it must be set first. The panel's controls also come
  // after the loop because the two tables can share ids, and the panel's choice has to stand.
  m_tab = t;
  show_order_panel_controls();
  // Setting the selection from the program does not send TCN_SELCHANGE, so this brings both strips
  // into line without calling back into this method.
  for (Hwnd twin : {m_docked, m_floating})
    if (Hwnd tab = dialog_item(twin, 1234)) tab_set_cur_sel(tab, t);
  update_tab_images();
  if (t == INFO_TAB_UNIT_LIST && g_main_window) set_timer(g_main_window, TIMER_TREE_WHITE, 10);
  set_info_text(1233, t >= 0 ? info_tab_name(t) : "");
}

void InfoWindow::show_order_panel_controls() {
  // Runs on each full tab change and also when the editor calls it through the shower set in the
  // constructor. It keeps its own record of shown controls, so a change of panel replaces just
  // these. Away from the Orders tab, or without a unit, nothing is shown again.
  for (int id : m_shown_panel_controls) show_info_control(id, SW_HIDE, false);
  m_shown_panel_controls.clear();
  const bool unit = info_unit() != nullptr;
  // Held to 0 to 11 because it serves as an index into each table row's panel array.
  const int kind = std::clamp(static_cast<int>(m_editor.panel()), 0, 11);
  for (const OrderPanelRow* r = order_panel_table(); r->id >= 0; ++r)
    if (unit && m_tab == INFO_TAB_ORDERS && r->panel[kind]) {
      m_shown_panel_controls.push_back(r->id);
      show_info_control(r->id, SW_SHOW, true);
    }
  // The path panels pick their squares on the map while they are up.
  for (const auto& [panel, mode, button] : {std::tuple{PANEL_PATH, 1, 1307}, std::tuple{PANEL_BASED_PATROL, 5, 2431}})
    if (m_editor.panel() == panel) set_info_button(button, m_client.pick_mode() == mode || m_client.begin_pick_mode(mode));
}

void InfoWindow::update_tab_images() {
  for (Hwnd twin : {m_docked, m_floating}) update_info_tab_strip(dialog_item(twin, 1234), m_tab_images, m_tab, m_tab_enabled);
}

// ---- the twins' messages

LResult InfoWindow::on_info_message(Hwnd twin, unsigned msg, WParam wp, LParam lp) {
  // The colour message of edit fields is left out and ends in the default answer 0, so they keep
  // the system's colours. For other messages a non-zero answer is a brush and ends the handling
  // here.
  if (msg != WM_CTLCOLOREDIT)
    if (LResult brush = dialog_color_answer(twin, msg, wp, lp)) return brush;
  const bool is_docked = twin == m_docked || (msg == WM_INITDIALOG && g_creating_docked);
  switch (msg) {
    case WM_INITDIALOG:
      init_twin(twin);
      return 1;
    case WM_DESTROY:
      unregister_modeless_dialog(twin);
      return 0;
    case WM_SIZE: {
      const int w = static_cast<int>(low_word(static_cast<std::uintptr_t>(lp)));
      const int h = static_cast<int>(high_word(static_cast<std::uintptr_t>(lp)));
      // While collapsed to the strip the controls are not laid out again, so they keep their
      // places for the next opening. The height stays at the reference value, so only the width
      // changes the docked layout.
      if (is_docked && m_layout[0] && w != 0 && w != m_collapsed_width)
        m_layout[0]->resize(twin, w, m_layout[0]->reference_height());
      if (!is_docked && m_layout[1] && w != 0 && h != 0) {
        m_layout[1]->resize(twin, w, h);
        // The twin is its frame, four pixels wider than the docked width.
        if (is_visible(twin)) m_width = std::max(60, window_rect(twin).width() - 4);
      }
      return 0;
    }
    case WM_SETFOCUS:
      // The docked twin passes the focus on to the main window, so the map's keys keep working
      // after a click on the panel.
      if (twin != m_floating && g_main_window) set_focus(g_main_window);
      return 0;
    case WM_CLOSE:
      if (twin == m_floating) close_floating();
      return 1;
    case WM_DRAWITEM:
      draw_item(twin, static_cast<int>(wp), reinterpret_cast<const DrawItemStruct*>(lp));
      return 1;
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MeasureItemStruct*>(lp);
      if (static_cast<int>(m->ctl_id) != 1295) return 0;
      m->item_height = static_cast<unsigned>(m_editor.queue_row_height());
      return 1;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NotifyHeader*>(lp);
      if (hdr->id == 1234) {
        Hwnd tab = dialog_item(twin, 1234);
        // A click on the collapsed strip opens the window, also on the tab already chosen.
        if (hdr->code == NM_CLICK) {
          expand_info_window();
          return 0;
        }
        if (hdr->code == TCN_SELCHANGE) {
          const int chosen = tab_cur_sel(tab);
          if (chosen == -1 || tab_enabled(chosen)) {
            // A pick running on the map belongs to the tab being left, so it is ended before the
            // change. Choosing the same tab again leaves it running.
            if (chosen != m_tab) end_running_pick();
            select_info_tab(chosen);
            if (right_margin() == m_collapsed_width && m_docked_mode) expand_info_window();
          } else {
            // The strip has already moved its own selection to the disabled tab when this message
            // arrives. Setting m_tab to -1 forces a full selection of the previous tab, which also
            // sets both strips back.
            const int previous = m_tab;
            m_tab = -1;
            select_info_tab(previous);
          }
        }
        return 0;
      }
      if (hdr->id == 1115) return on_tree_notify(twin, lp);
      if (hdr->id == 1335) {
        if (hdr->code == NM_CUSTOMDRAW) return draw_list_stripes(lp);
        if (hdr->code == LVN_COLUMNCLICK) {
          const int column = reinterpret_cast<NotifyListView*>(lp)->subitem;
          unit_list_column_clicked(column, {dialog_item(m_docked, 1335), dialog_item(m_floating, 1335)});
          return 0;
        }
        if (hdr->code == LVN_ITEMCHANGED || hdr->code == NM_CLICK) {
          // The row number can be used in the other twin as it is, because a click on a column
          // sorts both lists with the same flags.
          const int row = list_view_next_selected(dialog_item(twin, 1335));
          if (Hwnd other = dialog_item(other_twin(twin), 1335)) list_view_set_selected(other, row, true);
        }
      }
      return 0;
    }
    case WM_COMMAND:
      info_on_command(twin, static_cast<int>(low_word(static_cast<std::uintptr_t>(wp))),
                      static_cast<int>(high_word(static_cast<std::uintptr_t>(wp))));
      return 1;
    case WM_VSCROLL:
      on_vscroll(twin, static_cast<unsigned>(low_word(static_cast<std::uintptr_t>(wp))),
                 static_cast<int>(static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(wp)))),
                 reinterpret_cast<Hwnd>(lp));
      return 0;
    case WM_MOUSEWHEEL:
      if (is_docked) {
        m_client.on_mouse_wheel(g_main_window, msg, wp, lp);
        return 1;
      }
      return 0;
    case WM_MOUSEMOVE:
      if (twin == m_floating) {
        // Over the floating twin the map's tip would stand in the way, and its keys are the twin's.
        m_client.hide_hover_tip();
        // A field of the twin being typed in keeps the focus.
        Hwnd focus = focus_window();
        while (focus && focus != m_floating) focus = parent_window(focus);
        // The loop above climbs from the focused window through its parents and ends at null
        // unless it meets the floating twin. The focus is therefore taken only when it lies
        // outside this window.
        if (!focus) set_focus(m_floating);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (is_docked) docked_mouse(twin, msg, wp, lp);
      return 0;
    default: return 0;
  }
}

void InfoWindow::docked_mouse(Hwnd twin, unsigned msg, WParam, LParam lp) {
  // The cast to int16_t keeps the sign. During a drag the mouse is captured and can be left of the
  // twin, where x is negative.
  const int x = static_cast<int16_t>(low_word(static_cast<std::uintptr_t>(lp)));
  if (m_expanded && m_docked_mode) {
    if (msg == WM_LBUTTONDOWN && x >= 0 && x < 4) {
      m_splitter_dragging = true;
      m_client.stop_cursor_blink();
      // Without the capture, moves and the button release over the map would go to the main window
      // and the drag would never end here. The cursor blink is stopped for as long as the line is
      // drawn and started again on release.
      set_capture(twin);
      draw_splitter_line(x);
      return;
    }
    if (msg == WM_LBUTTONUP && m_splitter_dragging) {
      m_splitter_dragging = false;
      release_capture();
      erase_splitter_line();
      // Narrower than its controls were laid out for, the docked window would
      // clip them: the map gives way instead.
      m_width = std::max(m_layout[0] ? m_layout[0]->reference_width() : 300, m_width - x);
      // x is measured from the twin's old left edge, so the new width is m_width - x: from 300, a
      // release at -50 gives 350. A release to the right narrows it, down to the reference width
      // at most. The floating twin is given the same width, so both forms agree.
      g_map_bands.right_panel_width = m_width;
      resize_floating_info_window(true);
      relayout(m_client);
      invalidate(g_main_window, nullptr, false);
      m_client.bring_into_view(m_client.cursor_square(), 0);
      m_client.start_cursor_blink();
      if (g_main_window) set_focus(g_main_window);
    }
    if (msg == WM_MOUSEMOVE && m_splitter_dragging) draw_splitter_line(x);
    if (msg == WM_MOUSEMOVE && !m_splitter_dragging) {
      if (x >= 0 && x <= 3) {
        m_splitter_hover = true;
        set_cursor(twin, IDC_SIZEWE);
      } else if (m_splitter_hover) {
        m_splitter_hover = false;
        set_cursor(twin, IDC_ARROW);
      }
    }
  }
  // Moving over the docked twin gives the focus back to the main window, so that keys reach the
  // map again. It stays where it is while the player types in the chat line, in a focus keeper or
  // anywhere in the floating twin.
  if (msg == WM_MOUSEMOVE && !m_client.m_chat.line_focused()) {
    Hwnd focus = focus_window();
    if (focus == g_main_window || focus == m_floating) return;
    for (Hwnd w = focus; w; w = parent_window(w))
      if (w == m_floating) return;
    for (int id : kFocusKeepers)
      if (focus && focus == dialog_item(m_docked, id)) return;
    if (g_main_window) set_focus(g_main_window);
  }
}

void InfoWindow::erase_splitter_line() {
  // An empty rectangle means that no line is on the screen, so calling this twice or before the
  // first line does nothing.
  if (!g_main_window || m_splitter_line.right <= m_splitter_line.left) return;
  invalidate(g_main_window, &m_splitter_line, false);
  // The map is repainted at once. Left for later, the repaint could run after the next line was
  // drawn and leave traces of either one.
  update_window(g_main_window);
  m_splitter_line = Rect{};
}

// A white line over the map where the docked twin's left edge would go.
void InfoWindow::draw_splitter_line(int x) {
  if (!g_main_window) return;
  erase_splitter_line();
  const Rect client = client_rect(g_main_window);
  // The twin's left edge is at client.right - m_width, and x counts from there. In a client area
  // 1024 wide with m_width 300, x = -50 puts the line at 674.
  const int at = client.right + x - m_width;
  const int top = client.top + g_map_bands.status_bar_height, bottom = client.bottom - g_map_bands.bottom_band_height;
  Hdc dc = get_dc(g_main_window);
  Hgdi old = select_object(dc, stock_object(WHITE_PEN));
  move_to(dc, at, top);
  line_to(dc, at, bottom);
  select_object(dc, old);
  release_dc(g_main_window, dc);
  // Remembered so that erase_splitter_line repaints just this one pixel column.
  m_splitter_line = Rect{at, top, at + 1, bottom};
}

// True means that the move is dealt with and the hover procedures swallow it, also when a focus
// keeper kept the focus. False comes only from the chat line, which never loses the focus to a
// hover.
bool InfoWindow::take_focus_on_hover(Hwnd control, bool unless_editing) {
  if (m_client.m_chat.line_focused()) return false;
  if (unless_editing) {
    const Hwnd focus = focus_window();
    for (int id : kFocusKeepers)
      if (focus && focus == dialog_item(m_docked, id)) return true;
  }
  if (focus_window() != control) set_focus(control);
  return true;
}

void InfoWindow::give_focus_away(Hwnd control) {
  // A control of the floating twin hands the focus to its own window, so that the keys stay with
  // it. From the docked twin the focus goes to the main window and thus to the map.
  if (parent_window(control) == m_floating)
    set_focus(m_floating);
  else if (g_main_window)
    set_focus(g_main_window);
}

void InfoWindow::focus_info_window() {
  // A collapsed window is opened first. The focus itself is set 100 milliseconds later by the
  // timer, on control 1226 of the twin then in use, since opening may still move the focus about.
  if (!m_expanded) restore_info_window();
  if (g_main_window) set_timer(g_main_window, TIMER_INFO_FOCUS, 100);
}
