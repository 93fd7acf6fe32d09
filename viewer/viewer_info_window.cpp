// The viewer's information window pair: a docked twin (2287) at the right edge
// of the main window and a floating one (2288), always written together. It is
// read-only: tabs show the cursor square's terrain and weather, its units and
// the shown unit's details, orders and the displayed player's scores.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "Source/unit_order.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_pages.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/info_tab_strip.h"
#include "shell/others_tab.h"
#include "shell/layout_manager.h"
#include "shell/map_draw.h"
#include "shell/unit_order_draw.h"
#include "shell/program.h"
#include "viewer/game_viewer_client.h"
#include "viewer/open_viewer.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

// Which tabs show a control (bit t for tab t), whether the state without a tab
// shows it, and whether it is shown only for the displayed player's own unit.
struct InfoRow {
  int id;
  // Sixteen bits leave room for tabs 0 to 15; the table below uses 0 to 8.
  uint16_t tabs;
  // Read in place of the tab bits when the tab number is negative.
  bool none;
  // Hides the row only while another player's unit is shown. With no unit shown at all the row
  // still follows its tab bits.
  bool own_only;
};

// Tab 3 gives 1 << 3 = 8. Negative numbers must be sorted out before the call, since they cannot
// be shifted by.
constexpr uint16_t T(int t) { return static_cast<uint16_t>(1u << t); }
// Tab 1, the Weather page, is the one left out: its own rows are 1957 to 1963.
constexpr uint16_t kAllButWeather = T(0) | T(2) | T(3) | T(4) | T(5) | T(6) | T(7) | T(8);

// A control of kInfoControls that has no row here stays hidden, because create_info_windows hides
// it and select_info_tab shows only ids from this table. The tab strip 1234 is the exception and
// is handled by hand.
constexpr InfoRow kInfoRows[] = {
    {1226, kAllButWeather, true, false},
    {1227, kAllButWeather, true, false},
    {1314, kAllButWeather, true, false},
    {1233, T(0) | T(2) | T(3) | T(4) | T(5) | T(6) | T(7) | T(8), false, false},
    {1228, T(0), false, false},
    {1229, T(0), false, false},
    {1230, T(0), false, false},
    {1965, T(0), false, false},
    {1239, 0, true, false},
    {1115, T(2), false, false},
    {1231, T(3) | T(4) | T(8), false, false},
    {1232, T(3) | T(4) | T(8), false, false},
    {1235, T(3), false, false},
    {1236, T(3) | T(4) | T(8), false, false},
    {1237, T(3), false, true},
    {1240, T(3), false, false},
    {1242, T(3), false, true},
    {1244, T(3), false, false},
    {1245, T(3), false, true},
    {1246, T(3), false, false},
    {1247, T(3), false, true},
    {1248, T(3), false, true},
    {1249, T(3), false, true},
    {1250, T(3), false, true},
    {1251, T(3), false, true},
    {2101, T(3), false, false},
    {1957, T(1), false, false},
    {1958, T(1), false, false},
    {1959, T(1), false, false},
    {1960, T(1), false, false},
    {1961, T(1), false, false},
    {1962, T(1), false, false},
    {1963, T(1), false, false},
    {1339, T(4), false, false},
    {1429, T(4), false, false},
    {1430, T(4), false, false},
    {1619, T(4), false, false},
    {1621, T(4), false, false},
    {1625, T(4), false, false},
    {1632, T(4), false, false},
    {1633, T(4), false, false},
    {1634, T(4), false, false},
    {1295, T(7), false, true},
    {1304, T(7), false, true},
    // Production and Construction, for an own unit only.
    {1255, T(5), false, true},
    {1253, T(5), false, true},
    {1254, T(5), false, true},
    {1256, T(5), false, true},
    {1257, T(5), false, true},
    {1258, T(5), false, true},
    {1259, T(5), false, true},
    {1261, T(5), false, true},
    {1262, T(5), false, true},
    {1336, T(5), false, true},
    {1337, T(5), false, true},
    {1338, T(5), false, true},
    {1260, T(5), false, true},
    {1263, T(5), false, true},
    {1264, T(5), false, true},
    {1265, T(5), false, true},
    {1266, T(5), false, true},
    {1267, T(5), false, true},
    {1268, T(5), false, true},
    {1269, T(5), false, true},
    {1270, T(5), false, true},
    {1271, T(5), false, true},
    {1272, T(5), false, true},
    {1273, T(5), false, true},
    {1274, T(5), false, true},
    {1275, T(5), false, true},
    {1276, T(5), false, true},
    {1277, T(5), false, true},
    {1278, T(5), false, true},
    {1279, T(5), false, true},
    {1280, T(5), false, true},
    {1281, T(5), false, true},
    {1282, T(5), false, true},
    {1283, T(5), false, true},
    {1284, T(5), false, true},
    {1285, T(5), false, true},
    {1286, T(5), false, true},
    {1287, T(5), false, true},
    {1288, T(5), false, true},
    {1289, T(5), false, true},
    {1290, T(5), false, true},
    {1291, T(5), false, true},
    {1292, T(5), false, true},
    {1293, T(5), false, true},
    {1294, T(5), false, true},
    {1367, T(6), false, true},
    {1366, T(6), false, true},
    {1368, T(6), false, true},
    {1369, T(6), false, true},
    {1370, T(6), false, true},
    {1371, T(6), false, true},
    {1373, T(6), false, true},
    {1375, T(6), false, true},
    {1372, T(6), false, true},
    {1376, T(6), false, true},
    {1377, T(6), false, true},
    {1378, T(6), false, true},
    {1379, T(6), false, true},
    {1380, T(6), false, true},
    {1381, T(6), false, true},
    {1382, T(6), false, true},
    {1383, T(6), false, true},
    {1384, T(6), false, true},
    {1385, T(6), false, true},
    {1386, T(6), false, true},
    {1387, T(6), false, true},
    {1388, T(6), false, true},
    {1389, T(6), false, true},
    {1390, T(6), false, true},
    {1391, T(6), false, true},
    {1392, T(6), false, true},
    {1393, T(6), false, true},
    {1394, T(6), false, true},
    {1395, T(6), false, true},
    {1396, T(6), false, true},
    {1397, T(6), false, true},
    {1398, T(6), false, true},
    {1399, T(6), false, true},
    {1400, T(6), false, true},
    {1401, T(6), false, true},
    {1402, T(6), false, true},
    {1403, T(6), false, true},
    {1404, T(6), false, true},
    {1405, T(6), false, true},
    {1406, T(6), false, true},
    {1407, T(6), false, true},
};

// Columns of the content beside the vertical tab strip, in dialog units.
constexpr int L = 22;
// Together with L this ends the content at 22 + 174 = 196, inside the templates' width of 200.
constexpr int W = 174;
// One list row inside its frame: picture, name, turns and the number the
// player has, 22 units apart.
#define TYPE_ROW(picture, name, turns, count, k)                                            \
  {"Button", picture + (k), L + 4, 74 + 22 * (k), 20, 20, BS_OWNERDRAW, ""},                \
      {"Button", name + (k), L + 26, 77 + 22 * (k), 82, 14, BS_OWNERDRAW, ""},              \
      {"Static", turns + (k), L + 112, 79 + 22 * (k), 24, 10, SS_CENTER, ""},               \
      {"Static", count + (k), L + 138, 79 + 22 * (k), 24, 10, SS_CENTER, ""}
// The head of a list: the unit's name in its frame, the header picture beside
// the "nothing made" button, and the framed column headings.
#define TYPE_HEAD(name_frame, header, none, none_text, heading_frame, turns_head, count_head, count_text, rows_frame) \
  {"Button", name_frame, L, 16, W, 22, BS_GROUPBOX, ""},                                                       \
      {"Button", header, L, 44, 20, 16, BS_OWNERDRAW, ""},                                                     \
      {"Button", none, L + 22, 45, 86, 14, BS_OWNERDRAW, none_text},                                           \
      {"Button", heading_frame, L + 110, 40, 56, 24, BS_GROUPBOX, ""},                                         \
      {"Static", turns_head, L + 112, 45, 26, 18, SS_CENTER, "Turns\r\nComp"},                                 \
      {"Static", count_head, L + 139, 45, 26, 18, SS_CENTER, count_text},                                      \
      {"Button", rows_frame, L, 66, W - 10, 186, BS_GROUPBOX, ""}
// The four id runs start 8 apart, so k must stay within 0 to 7: k = 8 would give the picture the
// id 1271, which is the first row's name. Row 2 has picture 1265, name 1273, turns 1281 and count
// 1289, with its picture at y = 74 + 44 = 118.
#define PRODUCTION_ROW(k) TYPE_ROW(1263, 1271, 1279, 1287, k)
// Same layout as a production row, with the ids running from 1376 to 1407; row 7 uses 1383, 1391,
// 1399 and 1407.
#define CONSTRUCTION_ROW(k) TYPE_ROW(1376, 1384, 1392, 1400, k)
// One control list serves both twins, so an id finds the same control in either. The tabs'
// controls overlap, many starting at y = 18, and depend on select_info_tab hiding one tab's set
// before it shows the next.
constexpr DialogControl kInfoControls[] = {
    {"SysTabControl32", 1234, 0, 0, 18, 330, TCS_VERTICAL | TCS_FIXEDWIDTH, ""},
    {"Static", 1233, L, 4, W, 10, SS_LEFT, ""},
    {"Static", 1239, L, 18, W, 40, SS_LEFT, ""},
    // Terrain
    {"Button", 1228, L, 18, 32, 32, BS_OWNERDRAW, ""},
    {"Static", 1229, L + 38, 18, W - 38, 10, SS_LEFT, ""},
    {"Static", 1965, L + 38, 32, W - 38, 10, SS_LEFT, ""},
    {"Edit", 1230, L, 56, W, 60, ES_MULTILINE | ES_READONLY, ""},
    // Unit list
    {"SysTreeView32", 1115, L, 18, W, 290, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, ""},
    // Unit info
    {"Button", 1231, L, 18, 32, 32, BS_OWNERDRAW, ""},
    {"Static", 1236, L + 38, 18, W - 38, 10, SS_LEFT, ""},
    {"Edit", 1232, L + 38, 32, W - 38, 12, ES_READONLY | WS_BORDER, ""},
    {"Static", 1244, L, 58, 60, 10, SS_LEFT, "Owner"},
    {"Static", 1235, L + 64, 58, W - 64, 10, SS_LEFT, ""},
    {"Static", 1245, L, 72, 60, 10, SS_LEFT, "Hits"},
    {"Static", 1237, L + 64, 72, W - 64, 10, SS_LEFT, ""},
    {"Static", 1246, L, 86, 60, 10, SS_LEFT, "Mv. Pts."},
    {"Static", 1240, L + 64, 86, W - 64, 10, SS_LEFT, ""},
    {"Static", 1247, L, 100, 60, 10, SS_LEFT, "Orders"},
    {"Static", 1242, L + 64, 100, W - 64, 10, SS_LEFT, ""},
    {"Static", 1251, L, 114, 60, 10, SS_LEFT, "Production Eff."},
    {"Static", 1250, L + 64, 114, W - 64, 10, SS_LEFT, ""},
    {"Static", 1249, L, 128, 60, 10, SS_LEFT, "Combat Eff."},
    {"Static", 1248, L + 64, 128, W - 64, 10, SS_LEFT, ""},
    {"Static", 2101, L, 142, W, 20, SS_LEFT, ""},
    // Weather
    {"Button", 1957, L, 18, 32, 32, BS_OWNERDRAW, ""},
    {"Static", 1958, L + 38, 18, W - 38, 10, SS_LEFT, ""},
    {"Static", 1959, L + 38, 30, W - 38, 10, SS_LEFT, ""},
    {"Static", 1960, L + 38, 42, W - 38, 10, SS_LEFT, ""},
    {"Static", 1961, L, 56, W, 10, SS_LEFT, ""},
    {"Button", 1962, L, 70, W, 110, BS_GROUPBOX, "Forecasts"},
    {"ListBox", 1963, L + 6, 82, W - 12, 92, WS_VSCROLL, ""},
    // Others, below the shown unit's picture and name
    {"ComboBox", 1339, L, 58, W, 80, CBS_DROPDOWNLIST | WS_VSCROLL, ""},
    {"Static", 1625, L, 76, W, 10, SS_LEFT, "Your Data"},
    {"Static", 1429, L, 90, 30, 10, SS_LEFT, "RD:"},
    {"Static", 1430, L + 34, 90, 50, 10, SS_LEFT, ""},
    {"Static", 1633, L + 88, 90, 30, 10, SS_LEFT, "Score:"},
    {"Static", 1634, L + 122, 90, 50, 10, SS_LEFT, ""},
    {"Static", 1619, L, 106, 84, 10, SS_LEFT, "Other Players"},
    {"Static", 1621, L + 90, 106, 84, 10, SS_LEFT, "Treaties"},
    {"ListBox", 1632, L, 118, W, 120, WS_VSCROLL, ""},
    // Orders
    {"Static", 1304, L, 18, W, 10, SS_LEFT, "Command Queue"},
    {"ListBox", 1295, L, 30, W, 200, WS_VSCROLL | WS_HSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, ""},
    // Production
    TYPE_HEAD(1255, 1256, 1257, "None", 1259, 1261, 1262, "In\r\nProd", 1258),
    {"Static", 1253, L + 4, 24, W - 68, 10, SS_LEFT, ""},
    {"Static", 1254, L + W - 62, 24, 58, 10, SS_RIGHT, ""},
    PRODUCTION_ROW(0), PRODUCTION_ROW(1), PRODUCTION_ROW(2), PRODUCTION_ROW(3),
    PRODUCTION_ROW(4), PRODUCTION_ROW(5), PRODUCTION_ROW(6), PRODUCTION_ROW(7),
    {"ScrollBar", 1260, L + 166, 74, 8, 174, SBS_VERT, ""},
    {"Static", 1337, L, 262, 70, 10, SS_LEFT, "Number to build:"},
    {"Edit", 1336, L + 74, 260, 30, 12, ES_READONLY | WS_BORDER, "1"},
    {"Button", 1338, L + 110, 260, 30, 12, BS_AUTOCHECKBOX, "U"},
    // Construction
    TYPE_HEAD(1367, 1368, 1369, "No Construction", 1371, 1373, 1375, "Under\r\nConst", 1370),
    {"Static", 1366, L + 4, 24, W - 8, 10, SS_LEFT, ""},
    CONSTRUCTION_ROW(0), CONSTRUCTION_ROW(1), CONSTRUCTION_ROW(2), CONSTRUCTION_ROW(3),
    CONSTRUCTION_ROW(4), CONSTRUCTION_ROW(5), CONSTRUCTION_ROW(6), CONSTRUCTION_ROW(7),
    {"ScrollBar", 1372, L + 166, 74, 8, 174, SBS_VERT, ""},
    // Bottom buttons
    {"Button", 1226, L, 312, 50, 14, BS_OWNERDRAW, "Hide"},
    {"Button", 1227, L + 62, 312, 50, 14, BS_OWNERDRAW, "Detach"},
    {"Button", 1314, L + 124, 312, 50, 14, BS_OWNERDRAW, "Help"},
};
// The docked twin is a child of the main window and has no frame of its own; place_info_window
// gives it its position and size.
constexpr DialogTemplate kInfoDocked{2287, 200, 332, "MS Sans Serif", 8, WS_CHILD, "", kInfoControls};
// The floating twin is a popup with a caption and a sizing frame, so the user can move and resize
// it. Its size reaches the layout through WM_SIZE.
constexpr DialogTemplate kInfoFloating{2288, 200, 332, "MS Sans Serif", 8,
                                       WS_POPUP | WS_CAPTION | WS_THICKFRAME, "Information Window", kInfoControls};

// The controls that the twins lay out again when they are resized.
std::vector<int> layout_ids() {
  // Each id is listed once, in the order of the controls.
  std::vector<int> ids;
  for (const DialogControl& c : kInfoControls)
    if (std::find(ids.begin(), ids.end(), c.id) == ids.end()) ids.push_back(c.id);
  // LayoutManager is handed a bare pointer without a count, so -1 closes the list.
  ids.push_back(-1);
  return ids;
}

// Both dialogs share this procedure; the window handle tells on_info_message which twin is meant.
// Messages that come while there is no current client are answered with 0.
LResult info_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  GameViewerClient* v = GameViewerClient::current();
  return v ? v->on_info_message(d, msg, wp, lp) : 0;
}

// A unit without a type record, or a type without a long name, gives an empty string, so callers
// can print the result unchecked.
const char* type_name(const GameUnit& unit) {
  return unit.m_type_rec && unit.m_type_rec->long_name ? unit.m_type_rec->long_name : "";
}

// The captions of one twin's controls.
void set_info_twin_captions(Hwnd w) {
  // Pairs of control id and unit_text number. The turns heads of both lists, 1261 and 1373, take
  // the same text 426. These replace the template's captions, which for some of the controls are
  // empty.
  static const std::pair<int, int> kTexts[] = {{1244, 361}, {1245, 358}, {1246, 359}, {1247, 360}, {1251, 362},
                                               {1249, 363}, {1226, 357}, {1239, 425}, {1261, 426}, {1373, 426},
                                               {1262, 424}, {1338, 322}};
  for (const auto& [id, text] : kTexts) set_dialog_item_text(w, id, unit_text(text));
  static const std::pair<int, const char*> kWords[] = {
      {1314, "Help"},      {1337, "Number to build:"}, {1336, "1"},       {1625, "Your Data"},
      {1429, "RD:"},       {1633, "Score:"},           {1619, "Other Players"}, {1621, "Treaties"},
      {1375, "Under\r\nConst"}, {1304, "Command Queue"}};
  for (const auto& [id, text] : kWords) set_dialog_item_text(w, id, text);
}

}  // namespace

// Works from the table alone and touches no window, so info_pages can use it too. On tab 3 another
// player's unit gets the owner row 1235 but not the hits row 1237, which is marked for own units
// only.
std::vector<int> info_controls_shown(int tab, bool unit_shown, bool own_unit) {
  std::vector<int> ids;
  for (const InfoRow& row : kInfoRows) {
    if (unit_shown && row.own_only && !own_unit) continue;
    // The negative case is decided first, so T never sees a negative shift.
    const bool on = tab < 0 ? row.none : (row.tabs & T(tab)) != 0;
    if (on) ids.push_back(row.id);
  }
  return ids;
}

namespace {

// Each tab with no unit shown, the displayed player's unit and another's, all
// their rows shown; the tab strip is always up.
std::vector<DialogPage> info_pages() {
  std::vector<DialogPage> pages;
  static const char* const kWhose[] = {"no unit", "own unit", "another player's unit"};
  // Starts at -1 to include the state without a tab, which gives (kInfoTabItems + 1) * 3 pages.
  for (int tab = -1; tab < kInfoTabItems; ++tab)
    for (int whose = 0; whose < 3; ++whose) {
      // The strip has no row in kInfoRows, so it has to be added by hand.
      std::vector<int> ids = {1234};
      // The index maps onto the two flags: 0 is no unit, 1 is a unit of the player's own, 2 is a
      // unit that is shown but not own.
      for (int id : info_controls_shown(tab, whose != 0, whose == 1)) ids.push_back(id);
      add_dialog_page(pages, std::string(info_tab_name(tab)) + ", " + kWhose[whose], std::move(ids));
    }
  return pages;
}

}  // namespace

// The templates are registered by address, which holds because both are constants of static
// lifetime. The twins share one page list and one caption routine.
void register_viewer_info_templates() {
  register_dialog_template(&kInfoDocked);
  register_dialog_template(&kInfoFloating);
  for (int id : {kInfoDocked.id, kInfoFloating.id}) register_dialog_pages(id, info_pages, set_info_twin_captions);
}

// Builds both twins, folded to the docked strip with no tab chosen. Does nothing without a main
// window or when the docked twin already exists. The mode flags and the panel width are set before
// the dialogs are made, since placing and filling them reads that state.
void GameViewerClient::create_info_windows() {
  if (!g_main_window || m_info_docked) return;
  // The width of the opened docked panel in pixels; resizing the floating twin changes it later.
  m_info_width = 300;
  m_info_expanded = false;
  m_info_docked_mode = true;
  m_info_tab = -1;
  std::fill(std::begin(m_info_tab_enabled), std::end(m_info_tab_enabled), false);
  // The panel starts as the bare strip; expand_info_window widens it at the first click on a tab.
  g_map_bands.right_panel_width = kInfoCollapsedWidth;
  m_info_expand_on_restore = true;
  // Pictures and font are loaded only when missing. The client owns them until
  // destroy_info_windows deletes them.
  if (!m_prod_header) m_prod_header = load_bitmap_file(get_string_property(PROP_INFO_NO_PROD_BMP));
  if (!m_const_header) m_const_header = load_bitmap_file(get_string_property(PROP_INFO_NO_CONST_BMP));
  if (!m_list_font) m_list_font = create_info_font(0, FW_NORMAL);
  m_info_docked = create_dialog(kInfoDocked, g_main_window, info_proc, 0);
  m_info_floating = create_dialog(kInfoFloating, g_main_window, info_proc, 0);
  // The layout managers can only be made once the windows exist. Sizes that arrive during creation
  // find the pointers null, and the WM_SIZE case skips them.
  const std::vector<int> ids = layout_ids();
  for (int i = 0; i < 2; ++i)
    if (Hwnd w = i == 0 ? m_info_docked : m_info_floating) m_info_layout[i] = std::make_unique<LayoutManager>(w, ids.data());
  for (Hwnd w : {m_info_docked, m_info_floating}) {
    if (!w) continue;
    // One image list serves both strips, so it is loaded for the first twin, reused for the second
    // and destroyed once.
    if (!m_info_tab_images) m_info_tab_images = load_info_tab_images();
    set_up_info_tab_strip(dialog_item(w, 1234), m_info_tab_images);
    // Everything but the strip starts hidden. select_info_tab hides only what it noted in
    // m_info_shown, so a control left visible here would stay on top of other tabs.
    for (Hwnd c : child_windows(w))
      if (control_id(c) != 1234) show_window(c, SW_HIDE);
    set_dialog_item_text(w, 1239, "Select A Tab to \r\nview information about the\r\ncurrently selected square.\r\n");
    // Both twins use the same button id for opposite actions. set_info_twin_captions leaves 1227
    // out, so the two captions stay different.
    set_dialog_item_text(w, 1227, w == m_info_docked ? "Detach" : "Attach");
  }
  if (m_info_floating) show_window(m_info_floating, SW_HIDE);
  if (m_info_docked) show_window(m_info_docked, SW_SHOW);
  place_info_window();
  set_info_captions();
  // The combo is filled before the first refresh, because the relations list asks for the player
  // chosen in it.
  fill_player_combo();
  refresh_info_window(30);
  if (m_info_floating) {
    const Rect r = window_rect(m_info_floating);
    // Keeps the position and sets the size to 304 by 550 at first, the 4 extra pixels being the
    // frame. The twin is still hidden, so the resulting WM_SIZE leaves m_info_width alone.
    move_window(m_info_floating, r.left, r.top, m_info_width + 4, 550);
  }
}

void GameViewerClient::set_info_captions() {
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) set_info_twin_captions(w);
  // The list heads, figures and row pictures wear the list font.
  static const int kListFontRanges[][2] = {{1253, 1254}, {1256, 1256}, {1261, 1270}, {1279, 1294}, {1336, 1338},
                                           {1366, 1366}, {1368, 1368}, {1373, 1373}, {1375, 1383}};
  // Without the font the captions above are still set. The ranges include both ends, so {1256,
  // 1256} means a single control.
  if (!m_list_font) return;
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w)
      for (const auto& [first, last] : kListFontRanges)
        for (int id = first; id <= last; ++id)
          if (Hwnd c = dialog_item(w, id)) set_window_font(c, m_list_font, true);
}

// Clears each handle after use, so create_info_windows can build the pair again and a second call
// here finds nothing to destroy.
void GameViewerClient::destroy_info_windows() {
  for (auto& layout : m_info_layout) layout.reset();
  for (Hwnd* w : {&m_info_docked, &m_info_floating})
    if (*w) {
      destroy_window(*w);
      *w = nullptr;
    }
  // The twins' controls wear the font: it goes after them.
  for (Hgdi* object : {&m_prod_header, &m_const_header, &m_list_font}) delete_object_and_clear(*object);
  // Tab and tree controls do not destroy the image lists they are given, so the lists are released
  // here, after the windows that used them.
  if (m_info_tab_images) {
    image_list_destroy(m_info_tab_images);
    m_info_tab_images = nullptr;
  }
  if (m_tree_images) {
    image_list_destroy(m_tree_images);
    m_tree_images = nullptr;
  }
}

// Moves the docked twin only. Callers set right_panel_width first: with a client area of 800 by
// 600, a status bar of 20, no bottom band and a width of 300, the twin lands at 500, 20 and
// measures 300 by 580. A height below zero becomes 0.
void GameViewerClient::place_info_window() {
  if (!m_info_docked || !g_main_window) return;
  const Rect client = client_rect(g_main_window);
  const int width = g_map_bands.right_panel_width;
  const int top = g_map_bands.status_bar_height;
  // The chat bar of a hosted game keeps the foot of the window.
  const int height = client.height() - top - g_map_bands.bottom_band_height;
  move_window(m_info_docked, client.right - width, top, width, std::max(height, 0));
}

// The way the twins stay equal: each text goes to both, whichever is visible, so switching between
// them needs no refill.
void GameViewerClient::set_info_text(int id, const std::string& text) {
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) set_dialog_item_text(w, id, text);
}

// Reading the docked twin is enough, as set_info_text writes the same text to both. Gives an empty
// string before the windows exist.
std::string GameViewerClient::info_text(int id) const {
  return m_info_docked ? dialog_item_text(m_info_docked, id) : std::string();
}

// Hides the controls shown last, works out the new set and shows it, then updates the strips. The
// set is kept in m_info_shown for the next change.
void GameViewerClient::select_info_tab(int tab) {
  // The controls follow the shown unit's owner too, not only the tab: a
  // foreign unit never shows what only its owner knows.
  const int kind = !m_shown_unit ? 0 : m_shown_unit->m_owner == m_player_position ? 1 : 2;
  // When neither the tab nor the kind of unit changed, the controls are left as they are, which
  // spares a hide and show on each refresh. show_tab_again gets past this test by changing
  // m_info_tab.
  if (tab != m_info_tab || kind != m_info_shown_kind) {
    m_info_shown_kind = kind;
    for (Hwnd w : {m_info_floating, m_info_docked})
      if (w)
        for (int id : m_info_shown)
          if (Hwnd c = dialog_item(w, id)) show_window(c, SW_HIDE);
    const bool own = m_shown_unit && m_shown_unit->m_owner == m_player_position;
    m_info_shown = info_controls_shown(tab, m_shown_unit != nullptr, own);
    // A docked twin folded to its strip gets no page controls, while the floating one does.
    // Opening the panel later therefore needs show_tab_again.
    const bool docked_open = g_map_bands.right_panel_width != kInfoCollapsedWidth;
    // List rows that type_row_shown turns down are removed before the set is stored, so they are
    // neither shown now nor hidden next time.
    std::erase_if(m_info_shown, [this](int id) { return !type_row_shown(id); });
    for (int id : m_info_shown) {
      if (Hwnd c = m_info_floating ? dialog_item(m_info_floating, id) : nullptr) show_window(c, SW_SHOW);
      if (docked_open)
        if (Hwnd c = m_info_docked ? dialog_item(m_info_docked, id) : nullptr) show_window(c, SW_SHOW);
    }
    m_info_tab = tab;
  }
  // Runs even when the page stayed the same, because the enabled flags may have changed since the
  // last call.
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) update_info_tab_strip(dialog_item(w, 1234), m_info_tab_images, m_info_tab, m_info_tab_enabled);
}

// Only reasons 10 and 20 choose afresh; others keep the present tab. The tests run by rank, so an
// own producer with orders gets 5, not 7. The answer is a wish: refresh_info_window passes it
// through pick_available_tab with the enabled flags.
int GameViewerClient::choose_info_tab(int reason) const {
  if (reason != 10 && reason != 20) return m_info_tab;
  const GameUnit* unit = m_shown_unit;
  if (!unit) return 0;
  if (unit->m_owner != m_player_position) return 3;
  const UnitType* type = unit->m_type_rec;
  if (type && type->is_producer) return 5;
  if (type && type->is_constructor) return 6;
  if (!unit->m_orders.empty()) return 7;
  if (unit->m_moves != 0) return 8;
  return 2;
}

// The reason decides how much is rebuilt, from nothing for 50 to all pages in the default case.
// The refresh routines set the enabled flags, and the tab is picked from those flags at the end,
// so that order has to be kept.
void GameViewerClient::refresh_info_window(int reason) {
  // Without a map there is nothing to describe: all tabs go off and the state without a tab is
  // shown.
  if (m_terrain.empty()) {
    std::fill(std::begin(m_info_tab_enabled), std::end(m_info_tab_enabled), false);
    select_info_tab(-1);
    return;
  }
  // This tab does not depend on the cursor square or a unit, so loaded terrain is enough to enable
  // it.
  m_info_tab_enabled[4] = true;
  int tab = m_info_tab;
  switch (reason) {
    case 50: return;
    // Only the tab is chosen again; the pages keep their present contents.
    case 20: tab = choose_info_tab(20); break;
    case 60: refresh_unit_panel(); break;
    case 70:
      // A unit picked in a tree: the trees keep their items and show the pick.
      refresh_unit_panel();
      update_unit_trees();
      select_unit_in_trees(m_shown_unit);
      break;
    case 75:
      // The square's units changed: the items are updated where they are.
      refresh_unit_panel();
      update_unit_trees();
      break;
    default:
      refresh_terrain_tab();
      refresh_weather_tab();
      refresh_unit_panel();
      rebuild_unit_trees();
      refresh_others_tab();
      if (reason == 10) tab = choose_info_tab(reason);
      // A unit shown for reason 30 or 40 moves the window off the terrain and weather tabs, and
      // off the state without a tab, to the unit list. A tab of 2 or above is kept.
      if ((reason == 40 || reason == 30) && m_shown_unit && tab < 2) tab = 2;
      break;
  }
  select_info_tab(pick_available_tab(tab, m_info_tab_enabled));
}

// The texts are written even when the page is disabled; weather_page then supplies no lines, so
// the previous square's forecast does not linger in the list.
void GameViewerClient::refresh_weather_tab() {
  const WeatherPage page = weather_page();
  m_info_tab_enabled[1] = page.enabled;
  set_info_text(1958, page.current);
  set_info_text(1959, "");
  set_info_text(1960, page.forecast);
  set_info_text(1961, page.heading);
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) {
      // The picture is not set here: the repaint sends WM_DRAWITEM, which looks the weather up
      // again.
      invalidate(dialog_item(w, 1957));
      Hwnd list = dialog_item(w, 1963);
      list_box_reset(list);
      for (const std::string& line : page.lines) list_box_add_string(list, line);
    }
}

// Off the map only the flag is cleared. The old texts stay in the controls, and the disabled tab
// keeps them from being chosen.
void GameViewerClient::refresh_terrain_tab() {
  const bool on = !m_terrain.empty() && m_cursor.x < m_width && m_cursor.y < m_height;
  m_info_tab_enabled[0] = on;
  if (!on) return;
  char text[80];
  std::snprintf(text, sizeof text, "%s: [ %d, %d ]", "Location", m_cursor.x, m_cursor.y);
  set_info_text(1233, text);
  const TerrainCategory* cat = m_terr_db ? m_terr_db->category_of_terrain(terrain_at(m_cursor)) : nullptr;
  set_info_text(1229, cat && cat->name ? cat->name : "");
  std::string features;
  // Wasteland stands alone: road and resources are not looked up for such a square. Elsewhere they
  // are joined, so a road with a resource value of 5 reads "Road, Resources : 5".
  if (is_wasteland(m_cursor)) {
    features = "Wasteland";
  } else {
    if (has_road(m_cursor)) features = "Road";
    if (const int32_t* r = resource_at(m_cursor)) {
      if (!features.empty()) features += ", ";
      features += "Resources : " + std::to_string(*r);
    }
  }
  set_info_text(1965, features);
  set_info_text(1230, cat && cat->description ? cat->description : "");
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) invalidate(dialog_item(w, 1228));
}

// Falls back to the first unit on the cursor square, trying levels 0 to 4. The panel can therefore
// describe a unit while m_shown_unit is null, and select_info_tab then treats the state as having
// no unit.
GameUnit* GameViewerClient::info_unit() const {
  GameUnit* unit = m_shown_unit;
  for (int level = 0; level <= 4 && !unit; ++level) unit = find_unit_at(m_cursor, level);
  return unit;
}

void GameViewerClient::refresh_unit_panel() {
  const GameUnit* unit = info_unit();
  // The unit tabs are switched off first and only the fitting ones come back on, so the early
  // return below leaves none of the previous unit's tabs enabled.
  for (int t : {2, 3, 5, 6, 7, 8}) m_info_tab_enabled[t] = false;
  if (!unit) {
    set_info_text(1236, "No Unit");
    set_info_text(1232, "");
    return;
  }
  m_info_tab_enabled[2] = m_info_tab_enabled[3] = true;
  set_info_text(1236, type_name(*unit));
  set_info_text(1232, unit->m_name.get() && *unit->m_name.get() ? unit->m_name.get() : "Enemy");
  set_info_text(1235, player_name(unit->m_owner));
  char text[80];
  const bool own = unit->m_owner == m_player_position;
  // Both branches write the same controls, caption 1246 included, since it changes between the
  // movement label and "Seen:" with the unit's owner.
  if (own) {
    set_info_text(1237, format_value_of_max(unit->m_hits, unit->m_type_rec ? unit->m_type_rec->max_strength : 0));
    set_info_text(1246, unit_text(359));
    set_info_text(1240, format_unit_range(*unit));
    set_info_text(1242, describe_current_order(*unit, *this));
    set_info_text(1248, describe_unit_readiness(*unit));
  } else {
    // The rows for own units are hidden only when m_shown_unit belongs to another player. When
    // info_unit fell back to the cursor square they can be visible, and these texts are what they
    // then show.
    set_info_text(1237, "-");
    set_info_text(1246, "Seen:");
    std::snprintf(text, sizeof text, "Turn %d", static_cast<int>(unit->m_seen_turn));
    set_info_text(1240, text);
    // For another player's unit the order field carries the comment reported with the sighting, or
    // a fixed text when there is none.
    set_info_text(1242, unit->m_prod_text.get() && *unit->m_prod_text.get() ? unit->m_prod_text.get() : unit_text(300));
    set_info_text(1248, unit_text(318));
  }
  set_info_text(1250, describe_unit_efficiency(*unit));
  set_info_text(2101, format_status_marks(*unit));
  const UnitType* type = unit->m_type_rec;
  m_info_tab_enabled[6] = own && type && type->is_constructor;
  m_info_tab_enabled[7] = own;
  m_info_tab_enabled[5] = own && type && type->is_producer;
  // The type lists are filled only for a unit whose tab was just enabled.
  if (m_info_tab_enabled[5]) refresh_type_list(true);
  if (m_info_tab_enabled[6]) refresh_type_list(false);
  // A null unit empties the list, so an own unit's orders do not remain behind another player's.
  fill_order_list(own ? unit : nullptr);
}

void GameViewerClient::fill_order_list(const GameUnit* unit) {
  for (Hwnd w : {m_info_floating, m_info_docked})
    if (w) {
      Hwnd list = dialog_item(w, 1295);
      list_box_reset(list);
      if (!unit) continue;
      std::size_t widest = 0;
      for (std::size_t i = 0; i < unit->m_orders.size(); ++i)
        if (const UnitOrder* order = unit->m_orders[i].get()) {
          const std::string text = describe_command(*order, unit->m_loc, *this, true);
          widest = std::max(widest, text.size());
          const int row = list_box_add_string(list, text);
          // The row remembers its order by address, and WM_DRAWITEM compares that address to find
          // the current order. Empty entries are skipped above, so a row number alone would not
          // identify the order. The pointer is borrowed, so the list has to be refilled when the
          // orders change.
          list_box_set_item_data(list, row, reinterpret_cast<LParam>(order));
        }
      const Size base = dialog_base_units(kInfoDocked.font_name, kInfoDocked.font_size);
      // A list box scrolls sideways only as far as it is told. The extent is an estimate from the
      // character count: 40 characters at a base width of 6 give 240 pixels.
      list_box_set_horizontal_extent(list, static_cast<int>(widest) * base.cx);
      // A negative current order means none, and no row is selected.
      if (unit->m_cur_order >= 0) list_box_set_cur_sel(list, unit->m_cur_order);
    }
}

void GameViewerClient::refresh_others_tab() {
  refresh_relations_tab();
  show_drain_headroom();
}

// Asking the docked combo is enough, because a choice made in either twin is copied to the other
// before this runs.
void GameViewerClient::refresh_relations_tab() {
  set_info_text(1634, std::to_string(player_score(*this, m_player_position)));
  fill_relations_list({m_info_docked, m_info_floating}, relation_lines(*this, chosen_player(m_info_docked)));
}

// The leading :: picks the free function; without it the name would find this method again.
void GameViewerClient::fill_player_combo() {
  ::fill_player_combo({m_info_docked, m_info_floating}, *this, m_player_position);
}

void GameViewerClient::show_drain_headroom() {
  set_info_text(1430, drain_headroom_text(m_drain.drain_headroom(), m_drain.m_supply_bonus));
}

// Three cases: the floating twin is in use and is shown again, the docked one is already open and
// stays, or the folded strip opens. In the last case m_info_expand_on_restore decides which twin
// comes back.
void GameViewerClient::expand_info_window() {
  if (!m_info_docked_mode) {
    if (m_info_floating) show_window(m_info_floating, SW_SHOW);
    return;
  }
  m_info_expanded = true;
  if (g_map_bands.right_panel_width != kInfoCollapsedWidth) return;
  if (m_info_expand_on_restore) {
    // The width comes first, as select_info_tab reads it to decide whether the docked controls may
    // show and place_info_window uses it as the size. on_resize follows once the panel has its new
    // place.
    g_map_bands.right_panel_width = m_info_width;
    show_tab_again();
    place_info_window();
    on_resize();
    return;
  }
  // Closed last time, the floating twin comes back in place of the docked one.
  if (m_info_docked) show_window(dialog_item(m_info_docked, 1234), SW_HIDE);
  m_info_docked_mode = false;
  place_info_window();
  on_resize();
  if (m_info_floating) show_window(m_info_floating, SW_SHOW);
}

// Forces the same tab through select_info_tab. The value -2 matches no tab and not the -1 of the
// state without one, so the page is always laid out anew.
void GameViewerClient::show_tab_again() {
  const int tab = m_info_tab;
  m_info_tab = -2;
  select_info_tab(tab);
}

// Puts away the floating twin and brings back the docked strip. It leaves m_info_expand_on_restore
// alone, so callers must set that flag to say which twin opens next.
void GameViewerClient::fold_to_strip() {
  g_map_bands.right_panel_width = kInfoCollapsedWidth;
  m_info_docked_mode = true;
  if (m_info_floating) show_window(m_info_floating, SW_HIDE);
  if (m_info_docked) show_window(dialog_item(m_info_docked, 1234), SW_SHOW);
  place_info_window();
  on_resize();
}

// Folds either twin and notes which one it was: hiding the floating twin makes the next click on a
// tab bring it back, hiding the docked one reopens the panel.
void GameViewerClient::collapse_info_window(Hwnd from) {
  m_info_expanded = false;
  if (from == m_info_floating || !m_info_docked_mode) {
    m_info_expand_on_restore = false;
    fold_to_strip();
  } else {
    m_info_expand_on_restore = true;
    g_map_bands.right_panel_width = kInfoCollapsedWidth;
    // With the collapsed width already set, this pass hides the docked page controls and leaves
    // only the strip.
    show_tab_again();
    place_info_window();
    on_resize();
  }
  if (m_info_docked) invalidate(m_info_docked);
  if (g_main_window) set_focus(g_main_window);
}

LResult GameViewerClient::on_info_message(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Colour requests are answered before the switch; a null brush means that the message was not
  // one of them.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_VSCROLL:
      // For a scroll bar control lp carries its window handle, which tells which list is to move.
      scroll_type_list(reinterpret_cast<Hwnd>(lp), wp);
      return 0;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      const int id = static_cast<int>(item->ctl_id);
      // The rows of the type lists are tried first, so the ids below need not exclude them.
      if (draw_type_row(item)) return 1;
      if (id == 1295) {
        if (!m_shown_unit) return 1;
        // The text is read from the docked list for either twin, which works because
        // fill_order_list writes the same rows to both. An item id of -1 is what an empty list box
        // sends, and it leaves the text out.
        const std::string text = item->item_id >= 0 && m_info_docked
                                     ? list_box_text(dialog_item(m_info_docked, 1295), item->item_id)
                                     : std::string();
        // The index is checked at both ends before use, so a unit without a current order marks no
        // row.
        const UnitOrder* current = m_shown_unit->m_cur_order >= 0 &&
                                           static_cast<std::size_t>(m_shown_unit->m_cur_order) < m_shown_unit->m_orders.size()
                                       ? m_shown_unit->m_orders[static_cast<std::size_t>(m_shown_unit->m_cur_order)].get()
                                       : nullptr;
        draw_order_row(*item, item->item_id >= 0 ? text.c_str() : nullptr,
                       current && item->item_data == reinterpret_cast<LParam>(current));
        return 1;
      }
      if (id == 1256 || id == 1368) {
        // The Production header needs a unit to stand for; the Construction one does not.
        paint_stretched_image(id == 1256 && !m_shown_unit ? nullptr : id == 1256 ? m_prod_header : m_const_header,
                              item->hwnd_item, item->hdc);
        return 1;
      }
      if (id == 1957 || id == 1228 || id == 1231) {
        Hgdi picture = nullptr;
        if (id == 1957) {
          // The same lookup as in weather_page, so the picture agrees with the text. A square
          // without a record counts as kind 0, clear; a kind outside 0 to 5 gets no picture.
          const auto it = m_weather.find(m_global_weather ? NOLOC : m_cursor.key());
          const int kind = it == m_weather.end() ? 0 : it->second.m_current;
          picture = kind >= 0 && kind < 6 ? m_weather_pictures[kind] : nullptr;
        }
        if (picture) {
          paint_stretched_image(picture, item->hwnd_item, item->hdc);
        } else {
          // Without a picture the control is filled black. For the terrain and unit pictures this
          // is also the ground around the map square drawn next.
          Hgdi black = create_solid_brush(rgb(0, 0, 0));
          fill_rect(item->hdc, item->rc_item, black);
          delete_object(black);
          if (id != 1957 && !m_terrain.empty()) {
            MapViewInfo info;
            describe_map(info);
            const int size = info.square_size;
            // Centres the square: in a control 48 pixels wide a 32 pixel square starts at 8. A
            // square larger than the control gives a negative start, which cuts both sides evenly.
            const int x = (item->rc_item.width() - size) / 2, y = (item->rc_item.height() - size) / 2;
            draw_terrain_picture(item->hdc, item->hdc, size, m_cursor, x, y, info);
            const GameUnit* unit = info_unit();
            // Both pictures show the terrain; only 1231 adds the unit on top of it.
            if (id == 1231 && unit) draw_unit_at(*unit, x, y, item->hdc, info);
          }
        }
        return 1;
      }
      draw_owner_button(d, id, item);
      return 1;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NotifyHeader*>(lp);
      if (header && static_cast<int>(header->id) == 1115) return on_tree_notify(d, lp);
      if (!header || static_cast<int>(header->id) != 1234) return 0;
      if (header->code == TCN_SELCHANGE) {
        const int clicked = tab_cur_sel(header->from);
        if (clicked >= 0 && clicked < 9 && m_info_tab_enabled[clicked]) {
          select_info_tab(clicked);
        } else {
          // The strip has already moved its selection to the disabled tab. Showing the present tab
          // again passes m_info_tab back to the strips.
          const int tab = m_info_tab;
          m_info_tab = -2;
          select_info_tab(tab);
        }
        if (!m_info_expanded) expand_info_window();
        return 1;
      }
      // A click on the tab that is already selected sends no TCN_SELCHANGE, so opening the folded
      // window through that tab depends on this case.
      if (header->code == NM_CLICK && !m_info_expanded) expand_info_window();
      return 0;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      if (id == 1339 && high_word(wp) == CBN_SELCHANGE) {
        // Both twins show the player chosen in either.
        const int row = combo_cur_sel(dialog_item(d, 1339));
        // Setting the selection from code sends no CBN_SELCHANGE, so the other twin does not
        // answer back.
        for (Hwnd w : {m_info_docked, m_info_floating})
          if (w && w != d) combo_set_cur_sel(dialog_item(w, 1339), row);
        refresh_relations_tab();
        return 1;
      }
      if (id == 1226) {
        collapse_info_window(d);
        return 1;
      }
      if (id == 1227) {
        // Both flags are set for either direction: once the button is used the window counts as
        // open, and the docked panel is the one to restore.
        m_info_expand_on_restore = true;
        m_info_expanded = true;
        if (d == m_info_docked) {
          // Detach: the floating twin takes over, the docked one keeps its strip.
          m_info_docked_mode = false;
          // The strip width is set before the tab is shown again, so the page controls vanish from
          // the docked twin and remain in the floating one.
          g_map_bands.right_panel_width = kInfoCollapsedWidth;
          show_window(dialog_item(m_info_docked, 1234), SW_HIDE);
          show_tab_again();
          place_info_window();
          on_resize();
          if (m_info_floating) show_window(m_info_floating, SW_SHOW);
        } else {
          m_info_docked_mode = true;
          // Attaching runs the other way: the full width goes in first, so that show_tab_again
          // also fills the docked twin.
          g_map_bands.right_panel_width = m_info_width;
          if (m_info_floating) show_window(m_info_floating, SW_HIDE);
          show_tab_again();
          place_info_window();
          on_resize();
          if (m_info_docked) show_window(dialog_item(m_info_docked, 1234), SW_SHOW);
          // The docked panel takes its width from the map, which may have covered the cursor's
          // square.
          bring_into_view(m_cursor, 0);
        }
        if (m_info_docked) invalidate(m_info_docked);
        return 1;
      }
      if (id == 1314) {
        // Indexed by tab. Tabs 5 and 6, Production and Construction, share topic 115, and the
        // state without a tab gets 118.
        static const int kTopics[9] = {110, 111, 112, 113, 114, 115, 115, 116, 117};
        show_help_topic(m_info_tab >= 0 && m_info_tab < 9 ? kTopics[m_info_tab] : 118);
        return 1;
      }
      return 0;
    }
    case WM_CLOSE:
      // Closing the floating twin hides it instead of destroying it, and records it as the one to
      // reopen, as collapse_info_window does.
      if (d == m_info_floating) {
        m_info_expanded = false;
        m_info_expand_on_restore = false;
        fold_to_strip();
      }
      return 1;
    case WM_SIZE: {
      const int w = static_cast<int>(low_word(static_cast<std::uintptr_t>(lp)));
      const int h = static_cast<int>(high_word(static_cast<std::uintptr_t>(lp)));
      // The strip width is left out, so folding does not squeeze the page controls into it. The
      // height passed on is the layout's reference height, not the window's, so a docked panel
      // stretches its controls in width only.
      if (d == m_info_docked && m_info_layout[0] && w != 0 && w != kInfoCollapsedWidth)
        m_info_layout[0]->resize(d, w, m_info_layout[0]->reference_height());
      // A zero width or height is skipped, which keeps a minimised window from flattening the
      // layout.
      if (d == m_info_floating && m_info_layout[1] && w != 0 && h != 0) {
        m_info_layout[1]->resize(d, w, h);
        // The width the user gives the floating twin is the docked one's too:
        // its frame is four pixels wider.
        if (is_visible(d)) m_info_width = std::max(60, window_rect(d).width() - 4);
      }
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MeasureItemStruct*>(lp);
      // A fixed-height owner-drawn list asks for its row height once, while the dialog is being
      // created. The client must therefore already be the current one when create_info_windows
      // runs, and m_info_docked cannot be relied on here.
      if (static_cast<int>(m->ctl_id) != 1295) return 0;
      m->item_height = 20;
      return 1;
    }
    case WM_SETFOCUS:
      // The docked twin passes the focus straight on to the main window; the floating one keeps
      // it.
      if (d == m_info_docked && g_main_window) set_focus(g_main_window);
      return 0;
    default:
      return 0;
  }
}
