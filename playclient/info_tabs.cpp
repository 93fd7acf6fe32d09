// The information window's tables: which control shows on which tab and for
// whose unit, which parameter control shows for which order panel, and the
// two twin templates that carry every control of every tab.
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "playclient/info_window.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"
#include "platform/gui/messages.h"
#include "shell/dialog_pages.h"
#include "shell/info_tab_strip.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

// Holds the information window's layout as data: two constant tables say which control ids show in
// which state, and one list of controls, built once, fills both the docked and the floating
// template. register_info_window_templates ties these together: it builds the list, hands it to
// both templates and registers them with a page function and a caption function. The page function
// walks the same two tables to list the controls of each tab state. Two lookups at the end turn a
// command id into a direction and a tab into a help topic.
constexpr int S = 5;  // show
constexpr int H = 0;  // hide

// Tab masks: bit n for tab n, bit 9 for no tab.
constexpr unsigned kAll = 0x3FF;
// 0x1FD has bits 0 and 2 to 8 set. Bit 1, the Weather tab, and bit 9, the state without a tab, are
// clear.
constexpr unsigned kNoWeather = 0x1FD;
constexpr unsigned kNoTab = 0x200;
constexpr unsigned tab_bit(int t) { return 1u << t; }

// Spreads a mask over the row's entries: 0x1FD gives S for tabs 0 and 2 to 8, and H for tab 1 and
// for no_tab.
constexpr ControlVisibilityRow row(int id, unsigned tabs, bool own, bool foreign) {
  ControlVisibilityRow r{id, {}, (tabs & kNoTab) ? S : H, own, foreign};
  for (int t = 0; t < kInfoTabCount; ++t) r.tab[t] = (tabs & tab_bit(t)) ? S : H;
  return r;
}
constexpr ControlVisibilityRow both(int id, unsigned tabs) { return row(id, tabs, true, true); }
// With foreign false the row goes away for another player's unit even on its own tab. When there
// is no unit, info_window_pages passes over both ownership flags.
constexpr ControlVisibilityRow own(int id, int tab) { return row(id, tab_bit(tab), true, false); }

constexpr unsigned kTerrain = tab_bit(INFO_TAB_TERRAIN);
constexpr unsigned kWeather = tab_bit(INFO_TAB_WEATHER);
constexpr unsigned kUnitInfo = tab_bit(INFO_TAB_UNIT);
constexpr unsigned kOthers = tab_bit(INFO_TAB_OTHERS);
constexpr unsigned kUnitHeader = kUnitInfo | kOthers | tab_bit(INFO_TAB_ACTION);

// The loop in info_window_pages stops at the first negative id, so the closing row(-1, ...) has to
// stay last. The parameter controls of the order panels are not listed here but in kPanels.
constexpr ControlVisibilityRow kVisibility[] = {
    both(1234, kAll), both(1226, kAll), both(1314, kAll), both(1227, kAll),
    both(1243, kNoWeather), both(1252, kNoWeather), both(1239, kNoTab), both(1233, kNoWeather),
    // Terrain
    both(1228, kTerrain), both(1229, kTerrain), both(1965, kTerrain), both(1230, kTerrain), both(1482, kTerrain),
    both(1483, kTerrain), both(1484, kTerrain), both(1485, kTerrain), both(1486, kTerrain),
    // Weather
    both(1957, kWeather), both(1958, kWeather), both(1959, kWeather), both(1960, kWeather), both(1961, kWeather),
    both(1962, kWeather), both(1963, kWeather),
    // Unit List, the unit header, Unit Info
    both(1115, tab_bit(INFO_TAB_UNIT_LIST)), both(1231, kUnitHeader), both(1232, kUnitHeader),
    both(1236, kUnitHeader), both(1235, kUnitInfo), both(2101, kUnitInfo), both(1237, kUnitInfo),
    both(1246, kUnitInfo), both(1240, kUnitInfo), both(1242, kUnitInfo), both(1244, kUnitInfo),
    both(1245, kUnitInfo), both(1247, kUnitInfo), both(1251, kUnitInfo), both(1250, kUnitInfo),
    both(1249, kUnitInfo), both(1248, kUnitInfo),
    // Others
    both(1339, kOthers), both(1364, kOthers), both(1619, kOthers), both(1430, kOthers), both(1429, kOthers),
    both(1620, kOthers), both(1621, kOthers), both(1622, kOthers), both(1623, kOthers), both(1624, kOthers),
    both(1632, kOthers), both(1625, kOthers), both(1634, kOthers), both(1633, kOthers),
    // Production
    own(1255, 5), own(1253, 5), own(1254, 5), own(1256, 5), own(1257, 5), own(2459, 5), own(1340, 5),
    own(1258, 5), own(1259, 5), own(1261, 5), own(1262, 5), own(1260, 5),
    own(1263, 5), own(1271, 5), own(1264, 5), own(1272, 5), own(1265, 5), own(1273, 5), own(1266, 5),
    own(1274, 5), own(1267, 5), own(1275, 5), own(1268, 5), own(1276, 5), own(1269, 5), own(1277, 5),
    own(1270, 5), own(1278, 5),
    own(1279, 5), own(1287, 5), own(1280, 5), own(1288, 5), own(1281, 5), own(1289, 5), own(1282, 5),
    own(1290, 5), own(1283, 5), own(1291, 5), own(1284, 5), own(1292, 5), own(1285, 5), own(1293, 5),
    own(1286, 5), own(1294, 5),
    own(1337, 5), own(1336, 5), own(1338, 5),
    // Orders
    own(1304, 7), own(1295, 7), own(1296, 7), own(1298, 7), own(1297, 7), own(1299, 7), own(1301, 7),
    own(1300, 7), own(1302, 7), own(1321, 7), own(1303, 7), own(1306, 7), own(1305, 7), own(1487, 7),
    own(1488, 7),
    // Action
    own(2011, 8), own(2012, 8), own(2013, 8), own(2014, 8), own(2015, 8), own(2016, 8), own(2017, 8),
    own(2018, 8), own(2019, 8), own(2020, 8), own(2411, 8), own(2024, 8), own(2025, 8), own(2026, 8),
    own(2027, 8), own(2028, 8), own(2031, 8), own(2032, 8), own(2033, 8), own(2038, 8), own(2029, 8),
    own(2030, 8), own(2046, 8), own(2042, 8), own(2772, 8), own(2541, 8), own(2774, 8), own(2043, 8),
    own(2542, 8), own(2045, 8), own(2776, 8), own(2054, 8), own(2053, 8), own(2041, 8), own(2034, 8),
    own(2035, 8), own(2055, 8), own(2021, 8), own(2023, 8), own(2036, 8), own(2037, 8), own(2056, 8),
    own(2092, 8), own(2093, 8), own(2091, 8), own(2090, 8), own(2044, 8),
    // Construction
    own(1367, 6), own(1366, 6), own(1368, 6), own(1369, 6), own(1370, 6), own(1371, 6), own(1373, 6),
    own(1375, 6), own(1372, 6),
    own(1376, 6), own(1384, 6), own(1377, 6), own(1385, 6), own(1378, 6), own(1386, 6), own(1379, 6),
    own(1387, 6), own(1380, 6), own(1388, 6), own(1381, 6), own(1389, 6), own(1382, 6), own(1390, 6),
    own(1383, 6), own(1391, 6),
    own(1392, 6), own(1400, 6), own(1393, 6), own(1401, 6), own(1394, 6), own(1402, 6), own(1395, 6),
    own(1403, 6), own(1396, 6), own(1404, 6), own(1397, 6), own(1405, 6), own(1398, 6), own(1406, 6),
    own(1399, 6), own(1407, 6),
    row(-1, 0, false, false),
};

// Panel kinds: 3 production, 4 construction, 5 cargo, 6 target, 7 path, 8 move,
// 9 value, 10 based patrol; 0, 1, 2 and 11 show no controls.
constexpr OrderPanelRow panel(int id, std::initializer_list<int> kinds) {
  OrderPanelRow r{id, {}};
  for (int k : kinds) r.panel[k] = true;
  return r;
}

// A control may serve two kinds: 1325 shows for 3 and 4, and the number field 1317 with its
// caption 1318 for 3 and 9, so moving one of them changes both panels. The row with id -1 ends the
// table.
constexpr OrderPanelRow kPanels[] = {
    panel(1325, {3, 4}), panel(1317, {3, 9}), panel(1318, {3, 9}), panel(1324, {3}),
    panel(1322, {5}), panel(1327, {5}), panel(1319, {5}), panel(1328, {5}), panel(1331, {5}), panel(1329, {5}),
    panel(1330, {5}), panel(1332, {5}), panel(1333, {5}), panel(1334, {5}),
    panel(1335, {6}), panel(2432, {6}),
    panel(1308, {7}), panel(1309, {7}), panel(1315, {7}), panel(1310, {7}), panel(1311, {7}), panel(1312, {7}),
    panel(1313, {7}), panel(1326, {7}), panel(1307, {7}),
    panel(1433, {8}), panel(1434, {8}), panel(1435, {8}), panel(1436, {8}), panel(1437, {8}), panel(1438, {8}),
    panel(1439, {8}), panel(1440, {8}), panel(1441, {8}), panel(2412, {8}),
    panel(2422, {10}), panel(2423, {10}), panel(2424, {10}), panel(2425, {10}), panel(2426, {10}),
    panel(2427, {10}), panel(2428, {10}), panel(2429, {10}), panel(2430, {10}), panel(2431, {10}),
    panel(-1, {}),
};

// ---- the template

std::vector<DialogControl>& controls() {
  static std::vector<DialogControl> list;
  return list;
}

void add(const char* cls, int id, int x, int y, int cx, int cy, unsigned style, const char* caption = "") {
  controls().push_back(DialogControl{cls, id, x, y, cx, cy, style, caption});
}
// The system gives an owner-drawn button no look of its own. The window's code paints it and has
// to invalidate it after a change, as InfoWindow does with the pictures and names.
void owner(int id, int x, int y, int cx, int cy, const char* caption = "") {
  add(WC_BUTTON, id, x, y, cx, cy, BS_OWNERDRAW, caption);
}
void button(int id, int x, int y, int cx, int cy, const char* caption) {
  add(WC_BUTTON, id, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP, caption);
}
void text(int id, int x, int y, int cx, int cy, const char* caption = "") {
  add(WC_STATIC, id, x, y, cx, cy, SS_LEFT, caption);
}
void group(int id, int x, int y, int cx, int cy, const char* caption = "") {
  add(WC_BUTTON, id, x, y, cx, cy, BS_GROUPBOX, caption);
}
void check(int id, int x, int y, int cx, const char* caption) {
  add(WC_BUTTON, id, x, y, cx, 10, BS_AUTOCHECKBOX | WS_TABSTOP, caption);
}
void edit(int id, int x, int y, int cx, int cy = 12, unsigned style = 0) {
  add(WC_EDIT, id, x, y, cx, cy, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | style);
}
void combo(int id, int x, int y, int cx) { add(WC_COMBOBOX, id, x, y, cx, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP); }

// The X and Y fields beside a location list with their +, -, * and Select
// buttons; ids in that order: X caption, X, Y caption, Y, +, -, *, Select.
void location_fields(int y, std::initializer_list<int> ids) {
  // The ids are read by position with no length check, so a caller must pass eight in the order
  // above. With y = 198 the fields land at 198 and 214, the three small buttons at 232 and Select
  // at 248.
  const int* id = ids.begin();
  text(id[0], 132, y + 2, 10, 9, "X");
  edit(id[1], 144, y, 30, 13);
  text(id[2], 132, y + 18, 10, 9, "Y");
  edit(id[3], 144, y + 16, 30, 13);
  button(id[4], 132, y + 34, 20, 13, "+");
  button(id[5], 154, y + 34, 20, 13, "-");
  button(id[6], 176, y + 34, 20, 13, "*");
  owner(id[7], 132, y + 50, 40, 13, "Select");  // stays down while its pick runs
}

// Rows of the Production and Construction tabs.
void type_rows(int group1, int group2, int picture, int name, int turns, int count, int bar, int header_pic,
               int header_button, int head1, int head2, const char* head2_text, const char* none_text) {
  // picture, name, turns and count are each the first of eight consecutive ids. For Production the
  // counts start at 1287, so the third row's count is 1289. InfoWindow adds its row number to the
  // same bases, so a change here needs the same change there.
  owner(header_pic, 18, 54, 20, 16);
  owner(header_button, 40, 54, 78, 16, none_text);
  group(group2, 120, 68, 66, 24);
  text(head1, 123, 74, 30, 17, "Turns\r\nComp");
  text(head2, 155, 74, 29, 17, head2_text);
  group(group1, 18, 92, 168, 150);
  // Eight rows, 17 apart and 16 high: the last runs from 219 to 235, inside the frame that ends at
  // 242. Longer lists are scrolled through these rows.
  for (int k = 0; k < 8; ++k) {
    const int y = 100 + 17 * k;
    owner(picture + k, 22, y, 20, 16);
    owner(name + k, 44, y, 76, 16);
    text(turns + k, 126, y + 4, 26, 9, "-");
    text(count + k, 158, y + 4, 24, 9, "0");
  }
  add(WC_SCROLLBAR, bar, 187, 92, 10, 150, SBS_VERT);
}

void build_controls() {
  // A second call would append the whole set again and give the templates duplicate ids.
  if (!controls().empty()) return;
  // Every tab.
  add(WC_TABCONTROL, 1234, 1, 2, 14, 330, TCS_VERTICAL);
  button(1226, 18, 2, 32, 12, "Hide");
  button(1227, 52, 2, 34, 12, "Detach");
  button(1314, 88, 2, 28, 12, "Help");
  owner(1243, 118, 2, 38, 12, "Save");
  button(1252, 158, 2, 38, 12, "Cancel");
  text(1233, 18, 16, 178, 9);
  text(1239, 18, 30, 178, 40, "Select A Tab to \r\nview information about the\r\ncurrently selected square.\r\n");
  // Terrain
  owner(1228, 18, 28, 32, 32);
  text(1229, 54, 30, 142, 9);
  text(1965, 54, 42, 142, 9);
  edit(1230, 18, 64, 178, 80, ES_MULTILINE | ES_READONLY | WS_VSCROLL);
  edit(1482, 18, 148, 178, 40, ES_MULTILINE);
  add(WC_LISTBOX, 1483, 18, 192, 178, 60, LBS_NOTIFY | WS_VSCROLL | WS_BORDER);
  button(1484, 18, 256, 56, 14, "New Order Pt");
  button(1485, 78, 256, 56, 14, "Edit Order Pt");
  button(1486, 138, 256, 58, 14, "Del Order Pt");
  // Weather
  owner(1957, 18, 28, 32, 32);
  for (int i = 0; i < 6; ++i) text(1958 + i, 18, 64 + 12 * i, 178, 9);
  // Unit List
  add(WC_TREEVIEW, 1115, 18, 28, 178, 300, TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP);
  // The unit header of Unit Info, Others and Action
  owner(1231, 18, 28, 32, 32);
  text(1236, 54, 28, 142, 9);
  edit(1232, 54, 40, 142);
  // Unit Info
  static const int kLabels[] = {1244, 1245, 1246, 1247, 1251, 1249};
  // kLabels, kLabelTexts, kValues and kRowY belong together by index, so a new entry goes into all
  // four at the same place and raises the loop's 6.
  static const char* const kLabelTexts[] = {"Owner", "Hits", "Mv. Pts.", "Orders", "Production Eff.", "Combat Eff."};
  static const int kValues[] = {1235, 1237, 1240, 1242, 1250, 1248};
  static const int kRowY[] = {66, 78, 90, 102, 134, 146};
  for (int i = 0; i < 6; ++i) {
    text(kLabels[i], 18, kRowY[i], 62, 9, kLabelTexts[i]);
    text(kValues[i], 82, kRowY[i], 114, i == 3 ? 18 : 9);
  }
  text(2101, 18, 122, 178, 9);
  // Others
  group(1625, 18, 64, 178, 28, "Your Data");
  text(1429, 24, 76, 18, 9, "RD:");
  text(1430, 44, 76, 54, 9);
  text(1633, 102, 76, 28, 9, "Score:");
  text(1634, 132, 76, 58, 9);
  group(1619, 18, 96, 178, 196, "Other Players");
  combo(1339, 24, 108, 166);
  group(1620, 24, 124, 166, 30, "Gifting");
  button(1364, 30, 136, 60, 13, "Give Unit");
  group(1621, 24, 158, 166, 128, "Treaties");
  combo(1624, 30, 170, 80);
  button(1622, 114, 170, 34, 13, "Break");
  button(1623, 150, 170, 36, 13, "Propose");
  add(WC_LISTBOX, 1632, 30, 188, 154, 92, LBS_NOTIFY | WS_VSCROLL | WS_BORDER);
  // Production
  group(1255, 18, 27, 178, 25);
  text(1253, 22, 32, 170, 9);
  text(1254, 22, 41, 170, 9);
  owner(2459, 122, 54, 30, 13, "Alert");
  edit(1340, 156, 54, 30, 13);
  type_rows(1258, 1259, 1263, 1271, 1279, 1287, 1260, 1256, 1257, 1261, 1262, "In\r\nProd", "None");
  text(1337, 18, 250, 64, 9, "Number to build:");
  edit(1336, 84, 248, 30, 13);
  check(1338, 120, 249, 26, "U");
  // Construction
  group(1367, 18, 27, 178, 25);
  text(1366, 22, 36, 170, 9);
  // The same layout as Production under its own ids, because both sets exist in one dialog at the
  // same time.
  type_rows(1370, 1371, 1376, 1384, 1392, 1400, 1372, 1368, 1369, 1373, 1375, "Under\r\nConst", "No Construction");
  // Orders
  text(1304, 18, 28, 178, 9, "Command Queue");
  // The rows are painted by the window, and LBS_HASSTRINGS makes the list keep their text as well,
  // so it can still be read back.
  add(WC_LISTBOX, 1295, 18, 38, 178, 90, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER);
  for (int i = 0; i < 6; ++i) owner(1296 + i, 18 + 22 * i, 132, 20, 16);
  button(1302, 152, 132, 44, 16, "Clear");
  button(1321, 18, 152, 40, 13, "Copy");
  button(1303, 62, 152, 44, 13, "Current");
  button(1487, 110, 152, 40, 13, "Load");
  button(1488, 154, 152, 42, 13, "Save");
  text(1306, 18, 170, 178, 9, "Available Orders");
  // The kinds in the order of their names.
  add(WC_COMBOBOX, 1305, 18, 180, 178, 80, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP);
  // Order parameter panels (one shows at a time, below the kind box)
  combo(1325, 18, 198, 120);
  text(1318, 18, 216, 34, 9, "Number:");
  edit(1317, 54, 214, 40, 13);
  check(1324, 100, 215, 60, "Unlimited");
  // The cargo list begins at 18, 198, where the product box, the target and path lists, the move
  // pad and the patrol box begin too. This works while a control's kPanels row names just the
  // kinds it belongs to; a wrong kind there would lay two panels over each other.
  add(WC_LISTBOX, 1322, 18, 198, 110, 60, LBS_NOTIFY | WS_VSCROLL | WS_BORDER);
  combo(1327, 132, 198, 64);
  text(1328, 132, 216, 24, 9, "Amt :");
  edit(1319, 158, 214, 30, 13);
  check(1331, 132, 230, 24, "U");
  text(1330, 132, 244, 24, 9, "Wait:");
  edit(1329, 158, 242, 30, 13);
  check(1332, 132, 258, 24, "U");
  button(1333, 18, 262, 20, 13, "+");
  button(1334, 42, 262, 20, 13, "-");
  add(WC_LISTVIEW, 1335, 18, 198, 178, 108, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP);
  owner(2432, 18, 310, 40, 13, "Select");
  add(WC_LISTBOX, 1308, 18, 198, 110, 80, LBS_NOTIFY | WS_VSCROLL | WS_BORDER);
  location_fields(198, {1315, 1309, 1311, 1310, 1312, 1313, 1326, 1307});
  static const int kDirs[] = {1440, 1433, 1434, 1439, 1441, 1435, 1438, 1437, 1436};
  static const char* const kDirTexts[] = {"NW", "N", "NE", "W", "-", "E", "SW", "S", "SE"};
  // The ids do not run in reading order, so kDirs lists them by place: i / 3 is the row and i % 3
  // the column. i = 5 gives 1435, "E", at x 66, y 214.
  for (int i = 0; i < 9; ++i) owner(kDirs[i], 18 + 24 * (i % 3), 198 + 16 * (i / 3), 22, 14, kDirTexts[i]);
  check(2412, 94, 215, 24, "of");
  combo(2422, 18, 198, 110);
  add(WC_LISTBOX, 2423, 18, 216, 110, 70, LBS_NOTIFY | WS_VSCROLL | WS_BORDER);
  location_fields(216, {2425, 2424, 2427, 2426, 2428, 2429, 2430, 2431});
  // Action
  group(2011, 18, 62, 76, 62, "Movement");
  static const char* const kPad[] = {"nw", "n", "ne", "w", "-", "e", "sw", "s", "se"};
  // Here the ids do run in reading order, 2012 (nw) to 2020 (se). move_command_direction indexes
  // its table by id - 2012 in that same order, so neither may be reordered alone.
  for (int i = 0; i < 9; ++i) button(2012 + i, 22 + 23 * (i % 3), 72 + 16 * (i / 3), 21, 14, kPad[i]);
  check(2411, 100, 66, 24, "of");
  static const int kActions[] = {2024, 2025, 2026, 2027, 2028, 2031, 2032, 2033, 2038, 2029, 2030, 2046,
                                 2042, 2772, 2541, 2774, 2043, 2542, 2045, 2776, 2054, 2053, 2041, 2034,
                                 2035, 2055, 2021, 2023, 2036, 2037, 2056, 2092, 2093, 2091, 2090, 2044};
  // 36 is the length of kActions and must change with it. With seven to a row, the last one (i =
  // 35) starts a sixth row at x 18, y 235.
  for (int i = 0; i < 36; ++i) owner(kActions[i], 18 + 25 * (i % 7), 130 + 21 * (i / 7), 22, 18);
}

// The twins differ in style and title, not in contents: this one is a child window, g_floating a
// popup with a caption and a sizing frame. Their control lists stay empty until
// register_info_window_templates runs.
DialogTemplate g_docked{IDD_INFO_DOCKED, 200, 338, "MS Sans Serif", 8, WS_CHILD | WS_CLIPCHILDREN, "", {}};
DialogTemplate g_floating{IDD_INFO_FLOATING, 200, 338, "MS Sans Serif", 8,
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, "Information Window", {}};

}  // namespace

const ControlVisibilityRow* control_visibility_table() { return kVisibility; }
const OrderPanelRow* order_panel_table() { return kPanels; }

// Works on one twin, so it has to run for both. It replaces template captions with numbered texts;
// 1261 and 1373, the first column heads of Production and Construction, share text 426.
void set_info_window_captions(Hwnd twin) {
  static const std::pair<int, int> kTexts[] = {{1226, 357}, {1243, 310}, {1252, 296}, {1239, 425},
                                               {1244, 361}, {1245, 358}, {1246, 359}, {1247, 360},
                                               {1251, 362}, {1249, 363}, {1261, 426}, {1262, 424},
                                               {1338, 322}, {1373, 426}};
  for (const auto& [id, text] : kTexts) set_dialog_item_text(twin, id, unit_text(text));
  set_dialog_item_text(twin, 1336, "1");
}

namespace {

// Each tab for no unit, the player's own unit and another player's, at its
// fullest: every list row, Save and Cancel of pending edits (on every tab the
// row allows), and on the Orders tab of an own unit each order panel.
std::vector<DialogPage> info_window_pages() {
  std::vector<DialogPage> pages;
  static const char* const kWhose[] = {"no unit", "own unit", "another player's unit"};
  // Tab -1 is the state with no tab chosen. With nine tabs that makes 30 combinations of tab and
  // unit; the one for Orders with an own unit splits into 12 order panels, so 41 pages are added.
  for (int tab = -1; tab < kInfoTabCount; ++tab)
    for (int whose = 0; whose < 3; ++whose) {
      std::vector<int> ids;
      for (const ControlVisibilityRow* r = kVisibility; r->id >= 0; ++r) {
        // Without a tab the unit makes no difference, so the three pages for tab -1 hold the same
        // ids.
        const bool visible = tab == -1 ? r->no_tab == S : whose == 0 || (whose == 1 ? r->own : r->foreign);
        // Save (1243) and Cancel (1252) are added even where the tab's entry says hide, as on
        // Weather. They still need visible to be true, so the pages for tab -1 leave them out.
        const bool pending_edit = r->id == 1243 || r->id == 1252;
        if (visible && ((tab == -1 ? r->no_tab : r->tab[tab]) == S || pending_edit)) ids.push_back(r->id);
      }
      const std::string name = std::string(info_tab_name(tab)) + ", " + kWhose[whose];
      if (tab != INFO_TAB_ORDERS || whose != 1) {
        add_dialog_page(pages, name, std::move(ids));
        continue;
      }
      for (int kind = 0; kind < 12; ++kind) {
        // A fresh copy for each kind keeps one panel's controls out of the next page. Kinds 0, 1,
        // 2 and 11 add nothing, so their pages differ in name alone.
        std::vector<int> with_panel = ids;
        for (const OrderPanelRow* r = kPanels; r->id >= 0; ++r)
          if (r->panel[kind]) with_panel.push_back(r->id);
        add_dialog_page(pages, name + ", order panel " + std::to_string(kind), std::move(with_panel));
      }
    }
  return pages;
}

}  // namespace

void register_info_window_templates() {
  // The list must be full before the templates receive it, and they must have it before they are
  // registered. Registration takes their addresses, which stay valid because both are file-level
  // variables.
  build_controls();
  g_docked.controls = controls();
  g_floating.controls = controls();
  register_dialog_template(&g_docked);
  register_dialog_template(&g_floating);
  register_dialog_pages(IDD_INFO_DOCKED, info_window_pages, set_info_window_captions);
  register_dialog_pages(IDD_INFO_FLOATING, info_window_pages, set_info_window_captions);
}

// Directions count clockwise from north: 0 is n, 2 e, 4 s, 7 nw, and 8 is the middle key. Each
// block of nine ids follows the pad's reading order, so the offset indexes kDirs: 2014 is offset 2
// and gives 1, ne. Ids outside the blocks give -1.
int move_command_direction(int id, bool& force, bool& fast) {
  static const int kDirs[9] = {7, 0, 1, 6, 8, 2, 5, 4, 3};
  // Cleared first, so a plain move or an unknown id leaves no flag from an earlier call in the
  // caller's variables.
  force = false;
  fast = false;
  if (id >= 2012 && id <= 2020) return kDirs[id - 2012];
  if (id >= 2393 && id <= 2401) {
    force = true;
    return kDirs[id - 2393];
  }
  if (id >= 2402 && id <= 2410) return kDirs[id - 2402];
  // 2547 is the middle of this block and has no direction to move fast in, so it ends at -1. The
  // middles of the other three blocks return 8.
  if (id >= 2543 && id <= 2551 && id != 2547) {
    fast = true;
    return kDirs[id - 2543];
  }
  return -1;
}

int info_help_topic(int tab) {
  // Tabs 5 and 6, Production and Construction, share topic 115. Tab -1 and other values out of
  // range get 118.
  static const int kTopics[kInfoTabCount] = {110, 111, 112, 113, 114, 115, 115, 116, 117};
  return tab >= 0 && tab < kInfoTabCount ? kTopics[tab] : 118;
}
