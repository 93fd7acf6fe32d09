// The editor's docked tool panel: a child dialog at the right of the map area
// with an image-only tab strip down its left side and four pages (terrain,
// players, terrain box, units box). It is hidden without a map (width 0),
// folded to its tab strip (28) or open (300); its width is the right margin
// the map view leaves free.
#pragma once
#include "platform/gui/types.h"

inline constexpr int IDD_TOOL_PANEL = 171;
inline constexpr int kToolPanelHidden = 0;
inline constexpr int kToolPanelFolded = 28;
inline constexpr int kToolPanelOpen = 300;

enum ToolPanelControl : int {
  IDC_TP_TABS = 1234,
  IDC_TP_HIDE = 1226,
  // Terrain page.
  IDC_TP_TERRAIN_DB_LABEL = 1577, IDC_TP_TERRAIN_DB = 1496, IDC_TP_UNIT_DB_LABEL = 1578, IDC_TP_UNIT_DB = 1497,
  IDC_TP_SET_UNIT_DB = 1555, IDC_TP_TERRAIN_GROUP = 1524, IDC_TP_TERRAIN_FIRST = 1498, IDC_TP_TERRAIN_SCROLL = 1260,
  IDC_TP_LAYER_RESOURCES = 1506, IDC_TP_LAYER_CTF = 1507, IDC_TP_LAYER_ROADS = 1508, IDC_TP_LAYER_KOTH = 1509,
  IDC_TP_LAYER_MINES = 1510, IDC_TP_LAYER_WASTELAND = 1528, IDC_TP_NEUTRALS = 1525, IDC_TP_LEVEL_SUB = 1557,
  IDC_TP_LEVEL_GROUND = 1558, IDC_TP_LEVEL_AIR = 1559, IDC_TP_LEVEL_ORBIT = 1560, IDC_TP_NEUTRAL_FIRST = 1515,
  IDC_TP_NEUTRAL_SCROLL = 1261, IDC_TP_BRUSH = 1523, IDC_TP_RESOURCE_LABEL = 1511, IDC_TP_RESOURCE = 1512,
  // Players page.
  IDC_TP_PLAYERS_GROUP = 1531, IDC_TP_ADD = 1579, IDC_TP_REMOVE = 1581, IDC_TP_SWITCH = 1582,
  IDC_TP_CURRENT_LABEL = 1526, IDC_TP_CURRENT = 1527, IDC_TP_P_LEVEL_SUB = 2587, IDC_TP_P_LEVEL_GROUND = 2588,
  IDC_TP_P_LEVEL_AIR = 2589, IDC_TP_P_LEVEL_ORBIT = 2590, IDC_TP_PLAYER_FIRST = 1243, IDC_TP_PLAYER_SCROLL = 1554,
  IDC_TP_ALLOWED_GROUP = 1188, IDC_TP_ALLOWED_FIRST = 1194, IDC_TP_ALLOWED_SCROLL = 1193, IDC_TP_COLOURS = 1580,
  IDC_TP_PRIMARY = 1214, IDC_TP_SECONDARY = 1222, IDC_TP_BP_LABEL = 1583, IDC_TP_BP = 1584, IDC_TP_CS_LABEL = 1585,
  IDC_TP_CS = 1586, IDC_TP_DESCRIPTION = 1529, IDC_TP_ALLIANCES = 1607,
  // Terrain box.
  IDC_TB_GROUP = 1546, IDC_TB_WHOLE = 1556, IDC_TB_UL_GROUP = 1547, IDC_TB_UL_X_LABEL = 1549, IDC_TB_UL_X = 1532,
  IDC_TB_UL_Y_LABEL = 1550, IDC_TB_UL_Y = 1533, IDC_TB_UL_PICK = 1534, IDC_TB_LR_GROUP = 1548,
  IDC_TB_LR_X_LABEL = 1551, IDC_TB_LR_X = 1535, IDC_TB_LR_Y_LABEL = 1552, IDC_TB_LR_Y = 1536, IDC_TB_LR_PICK = 1537,
  IDC_TB_SHOW = 2591, IDC_TB_ACTIONS = 1553, IDC_TB_INCLUDE_UNITS = 2592, IDC_TB_COPY = 1538, IDC_TB_PASTE = 1539,
  IDC_TB_HFLIP = 1540, IDC_TB_VFLIP = 1541, IDC_TB_ROTATE_CW = 1542, IDC_TB_ROTATE_CCW = 1543, IDC_TB_TYPES = 1544,
  IDC_TB_CLEAR = 1545,
  // Units box.
  IDC_UB_GROUP = 2593, IDC_UB_WHOLE = 2594, IDC_UB_UL_GROUP = 2595, IDC_UB_UL_X_LABEL = 2596, IDC_UB_UL_X = 2597,
  IDC_UB_UL_Y_LABEL = 2598, IDC_UB_UL_Y = 2599, IDC_UB_UL_PICK = 2600, IDC_UB_LR_GROUP = 2601,
  IDC_UB_LR_X_LABEL = 2602, IDC_UB_LR_X = 2603, IDC_UB_LR_Y_LABEL = 2604, IDC_UB_LR_Y = 2605, IDC_UB_LR_PICK = 2606,
  IDC_UB_SHOW = 2607, IDC_UB_ACTIONS = 2608, IDC_UB_INCLUDE_TERRAIN = 2617, IDC_UB_COPY = 2609, IDC_UB_PASTE = 2610,
  IDC_UB_HFLIP = 2611, IDC_UB_VFLIP = 2612, IDC_UB_ROTATE_CW = 2613, IDC_UB_ROTATE_CCW = 2614, IDC_UB_GROUP_LIST = 2616,
  IDC_UB_CLEAR = 2618,
};

void register_tool_panel_template();
// The captions of the panel's controls, written when it is made.
void set_tool_panel_captions(plat::Hwnd d);
plat::LResult tool_panel_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
// The panel's width (also the map view's right margin).
int tool_panel_width();
// The page shown when the panel opens; kept for the run.
int current_tool_tab();
// The control's show state on a tab from the page table: true shown; false
// hidden or not in the table. The tab strip and "Hide" are on every tab.
bool control_on_tab(int control, int tab);
// The new palette scroll position for a scroll request (line, page, thumb).
int scrolled_position(int position, unsigned request, int thumb, int page, int length);
