/*
 * Builds the docked tool panel from one control table and shows one page of it at a time. The
 * table feeds the dialog template, the layout manager and the show and hide passes, while a second
 * table of id ranges ties each control to its tab. Two shared values hold the panel's state: the
 * chosen tab and the panel width in g_map_bands. Code that opens, folds or hides the panel has to
 * set the width before show_tab_controls runs, because that pass reads it. Messages arrive through
 * tool_panel_dialog_proc and go on to the map editor, which hands commands, drawing and scrolling
 * to the page code.
 */
#include "editor/tool_panel.h"

#include <memory>
#include <vector>

#include "editor/map_editor.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_pages.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/layout_manager.h"
#include "shell/map_view.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;
// Without WS_TABSTOP the Tab key skips the palette and layer pictures, so the user does not have
// to step through eight buttons a row.
constexpr unsigned kPicture = BS_OWNERDRAW;
// ES_NUMBER only stops other characters from being typed; pasted text can still hold them, so code
// that reads these fields must not count on digits.
constexpr unsigned kDigits = ES_NUMBER | ES_CENTER | WS_BORDER | WS_TABSTOP;
constexpr unsigned kText = ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr unsigned kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr unsigned kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

// Eight 12 x 12 picture buttons in a row from x.
#define TP_PALETTE(first, x, y) \
  {"Button", first, x, y, 12, 12, kPicture, ""}, {"Button", first + 1, x + 12, y, 12, 12, kPicture, ""}, \
  {"Button", first + 2, x + 24, y, 12, 12, kPicture, ""}, {"Button", first + 3, x + 36, y, 12, 12, kPicture, ""}, \
  {"Button", first + 4, x + 48, y, 12, 12, kPicture, ""}, {"Button", first + 5, x + 60, y, 12, 12, kPicture, ""}, \
  {"Button", first + 6, x + 72, y, 12, 12, kPicture, ""}, {"Button", first + 7, x + 84, y, 12, 12, kPicture, ""}

// One area box: group, whole map, two corner groups, show; ids in the order of the box's table.
#define TP_AREA_BOX(group, whole, ulg, ulxl, ulx, ulyl, uly, ulp, lrg, lrxl, lrx, lryl, lry, lrp, show, show_x, show_w) \
  {"Button", group, 10, 3, 106, 94, BS_GROUPBOX, ""}, {"Button", whole, 21, 13, 87, 10, kButton, ""},             \
  {"Button", ulg, 13, 25, 50, 57, BS_GROUPBOX, ""}, {"Static", ulxl, 17, 38, 18, 8, SS_LEFT, ""},                  \
  {"Edit", ulx, 39, 36, 20, 12, kDigits, ""}, {"Static", ulyl, 17, 53, 18, 8, SS_LEFT, ""},                        \
  {"Edit", uly, 39, 51, 20, 12, kDigits, ""}, {"Button", ulp, 17, 66, 43, 10, kButton, ""},                        \
  {"Button", lrg, 65, 25, 50, 57, BS_GROUPBOX, ""}, {"Static", lrxl, 69, 38, 18, 8, SS_LEFT, ""},                  \
  {"Edit", lrx, 91, 36, 20, 12, kText, ""}, {"Static", lryl, 69, 53, 18, 8, SS_LEFT, ""},                          \
  {"Edit", lry, 91, 51, 20, 12, kText, ""}, {"Button", lrp, 69, 66, 43, 10, kButton, ""},                          \
  {"Button", show, show_x, 84, show_w, 10, kButton, ""}

// The pages lie on top of each other in the same area, so a control is only usable while the
// others are hidden. A new control needs an entry here and an id range in kPages; with the entry
// alone, control_on_tab answers false and it stays hidden on all tabs.
constexpr DialogControl kToolControls[] = {
    {"SysTabControl32", IDC_TP_TABS, 0, 0, 120, 228, TCS_VERTICAL | TCS_FIXEDWIDTH, ""},
    {"Button", IDC_TP_HIDE, 49, 211, 29, 14, kButton, ""},
    // Tab 0.
    {"Static", IDC_TP_TERRAIN_DB_LABEL, 10, 2, 105, 8, SS_CENTER, ""},
    {"Static", IDC_TP_TERRAIN_DB, 10, 11, 105, 12, SS_CENTER, ""},
    {"Static", IDC_TP_UNIT_DB_LABEL, 10, 25, 105, 8, SS_CENTER, ""},
    {"Static", IDC_TP_UNIT_DB, 10, 33, 105, 13, SS_CENTER, ""},
    {"Button", IDC_TP_SET_UNIT_DB, 20, 47, 84, 11, kButton, ""},
    {"Button", IDC_TP_TERRAIN_GROUP, 10, 59, 105, 60, BS_GROUPBOX, ""},
    TP_PALETTE(IDC_TP_TERRAIN_FIRST, 15, 69),
    {"ScrollBar", IDC_TP_TERRAIN_SCROLL, 15, 87, 95, 8, SBS_HORZ, ""},
    {"Button", IDC_TP_LAYER_RESOURCES, 20, 100, 12, 12, kPicture, ""},
    {"Button", IDC_TP_LAYER_ROADS, 35, 100, 12, 12, kPicture, ""},
    {"Button", IDC_TP_LAYER_CTF, 50, 100, 12, 12, kPicture, ""},
    {"Button", IDC_TP_LAYER_KOTH, 65, 100, 12, 12, kPicture, ""},
    {"Button", IDC_TP_LAYER_MINES, 80, 100, 12, 12, kPicture, ""},
    {"Button", IDC_TP_LAYER_WASTELAND, 95, 100, 12, 12, kPicture, ""},
    {"Button", IDC_TP_NEUTRALS, 10, 122, 105, 55, BS_GROUPBOX, ""},
    {"Button", IDC_TP_LEVEL_SUB, 16, 132, 23, 10, kButton, ""},
    {"Button", IDC_TP_LEVEL_GROUND, 39, 132, 23, 10, kButton, ""},
    {"Button", IDC_TP_LEVEL_AIR, 63, 132, 23, 10, kButton, ""},
    {"Button", IDC_TP_LEVEL_ORBIT, 87, 132, 23, 10, kButton, ""},
    TP_PALETTE(IDC_TP_NEUTRAL_FIRST, 15, 147),
    {"ScrollBar", IDC_TP_NEUTRAL_SCROLL, 15, 165, 95, 8, SBS_HORZ, ""},
    {"ComboBox", IDC_TP_BRUSH, 10, 180, 105, 58, kDrop, ""},
    {"Static", IDC_TP_RESOURCE_LABEL, 10, 198, 58, 8, SS_LEFT, ""},
    {"Edit", IDC_TP_RESOURCE, 70, 195, 44, 13, kDigits, ""},
    // Tab 1.
    {"Button", IDC_TP_PLAYERS_GROUP, 12, 2, 106, 192, BS_GROUPBOX, ""},
    {"Button", IDC_TP_ADD, 16, 11, 32, 11, kButton, ""},
    {"Button", IDC_TP_REMOVE, 49, 11, 32, 11, kButton, ""},
    {"Button", IDC_TP_SWITCH, 82, 11, 32, 11, kButton, ""},
    {"Static", IDC_TP_CURRENT_LABEL, 16, 26, 34, 10, SS_LEFT, ""},
    {"ComboBox", IDC_TP_CURRENT, 51, 24, 63, 54, kDrop, ""},
    {"Button", IDC_TP_P_LEVEL_SUB, 18, 39, 23, 10, kButton, ""},
    {"Button", IDC_TP_P_LEVEL_GROUND, 42, 39, 23, 10, kButton, ""},
    {"Button", IDC_TP_P_LEVEL_AIR, 66, 39, 23, 10, kButton, ""},
    {"Button", IDC_TP_P_LEVEL_ORBIT, 90, 39, 23, 10, kButton, ""},
    TP_PALETTE(IDC_TP_PLAYER_FIRST, 18, 51),
    {"ScrollBar", IDC_TP_PLAYER_SCROLL, 18, 65, 95, 8, SBS_HORZ, ""},
    {"Button", IDC_TP_ALLOWED_GROUP, 16, 74, 98, 66, BS_GROUPBOX, ""},
    {"Button", IDC_TP_ALLOWED_FIRST, 20, 84, 76, 10, kCheck, ""},
    {"Button", IDC_TP_ALLOWED_FIRST + 1, 20, 95, 76, 10, kCheck, ""},
    {"Button", IDC_TP_ALLOWED_FIRST + 2, 20, 106, 76, 10, kCheck, ""},
    {"Button", IDC_TP_ALLOWED_FIRST + 3, 20, 117, 76, 10, kCheck, ""},
    {"Button", IDC_TP_ALLOWED_FIRST + 4, 20, 127, 76, 10, kCheck, ""},
    {"ScrollBar", IDC_TP_ALLOWED_SCROLL, 100, 84, 10, 49, SBS_VERT, ""},
    {"Button", IDC_TP_COLOURS, 16, 141, 98, 31, BS_GROUPBOX, ""},
    {"Button", IDC_TP_PRIMARY, 22, 151, 40, 17, kPicture, ""},
    {"Button", IDC_TP_SECONDARY, 68, 151, 40, 17, kPicture, ""},
    {"Static", IDC_TP_BP_LABEL, 16, 177, 18, 8, SS_LEFT, ""},
    {"Edit", IDC_TP_BP, 36, 175, 26, 12, kDigits, ""},
    {"Static", IDC_TP_CS_LABEL, 66, 177, 18, 8, SS_LEFT, ""},
    {"Edit", IDC_TP_CS, 86, 175, 26, 12, kDigits, ""},
    {"Button", IDC_TP_DESCRIPTION, 12, 196, 51, 12, kButton, ""},
    {"Button", IDC_TP_ALLIANCES, 67, 196, 51, 12, kButton, ""},
    // Tab 2.
    TP_AREA_BOX(IDC_TB_GROUP, IDC_TB_WHOLE, IDC_TB_UL_GROUP, IDC_TB_UL_X_LABEL, IDC_TB_UL_X, IDC_TB_UL_Y_LABEL,
                IDC_TB_UL_Y, IDC_TB_UL_PICK, IDC_TB_LR_GROUP, IDC_TB_LR_X_LABEL, IDC_TB_LR_X, IDC_TB_LR_Y_LABEL,
                IDC_TB_LR_Y, IDC_TB_LR_PICK, IDC_TB_SHOW, 45, 41),
    {"Button", IDC_TB_ACTIONS, 14, 102, 101, 104, BS_GROUPBOX, ""},
    {"Button", IDC_TB_INCLUDE_UNITS, 20, 112, 90, 9, kCheck, ""},
    {"Button", IDC_TB_COPY, 18, 124, 45, 14, kButton, ""},
    {"Button", IDC_TB_PASTE, 66, 124, 45, 14, kButton, ""},
    {"Button", IDC_TB_HFLIP, 18, 140, 45, 14, kButton, ""},
    {"Button", IDC_TB_VFLIP, 66, 140, 45, 14, kButton, ""},
    {"Button", IDC_TB_ROTATE_CW, 18, 156, 45, 14, kButton, ""},
    {"Button", IDC_TB_ROTATE_CCW, 66, 156, 45, 14, kButton, ""},
    {"ComboBox", IDC_TB_TYPES, 25, 173, 79, 80, kDrop | CBS_SORT, ""},
    {"Button", IDC_TB_CLEAR, 40, 189, 49, 14, kButton, ""},
    // Tab 3.
    TP_AREA_BOX(IDC_UB_GROUP, IDC_UB_WHOLE, IDC_UB_UL_GROUP, IDC_UB_UL_X_LABEL, IDC_UB_UL_X, IDC_UB_UL_Y_LABEL,
                IDC_UB_UL_Y, IDC_UB_UL_PICK, IDC_UB_LR_GROUP, IDC_UB_LR_X_LABEL, IDC_UB_LR_X, IDC_UB_LR_Y_LABEL,
                IDC_UB_LR_Y, IDC_UB_LR_PICK, IDC_UB_SHOW, 45, 41),
    {"Button", IDC_UB_ACTIONS, 14, 102, 101, 104, BS_GROUPBOX, ""},
    {"Button", IDC_UB_INCLUDE_TERRAIN, 20, 112, 90, 9, kCheck, ""},
    {"Button", IDC_UB_COPY, 18, 124, 45, 14, kButton, ""},
    {"Button", IDC_UB_PASTE, 66, 124, 45, 14, kButton, ""},
    {"Button", IDC_UB_HFLIP, 18, 140, 45, 14, kButton, ""},
    {"Button", IDC_UB_VFLIP, 66, 140, 45, 14, kButton, ""},
    {"Button", IDC_UB_ROTATE_CW, 18, 156, 45, 14, kButton, ""},
    {"Button", IDC_UB_ROTATE_CCW, 66, 156, 45, 14, kButton, ""},
    {"Button", IDC_UB_GROUP_LIST, 18, 173, 45, 14, kButton, ""},
    {"Button", IDC_UB_CLEAR, 66, 173, 45, 14, kButton, ""},
};
#undef TP_PALETTE
#undef TP_AREA_BOX

// The size is in dialog units and only sets the proportions the layout starts from. The real size
// in pixels comes from place_tool_panel.
constexpr DialogTemplate kToolTemplate = {IDD_TOOL_PANEL, 120, 228, "Arial Bold", 10, WS_CHILD, "", kToolControls};

// The page of each control: the tab whose page shows it.
struct PageRange {
  // Both ends belong to the range, so a single control has first equal to last.
  int first, last, tab;
};
// The ids of a page are not contiguous, so neighbouring numbers can be on different tabs: 1554 is
// on tab 1, 1555 on tab 0 and 1556 on tab 2. Ranges must not overlap, because the first match
// decides.
constexpr PageRange kPages[] = {
    {1577, 1578, 0}, {1496, 1497, 0}, {1555, 1555, 0}, {1498, 1512, 0}, {1260, 1261, 0}, {1515, 1525, 0},
    {1528, 1528, 0}, {1557, 1560, 0},
    {1526, 1527, 1}, {1531, 1531, 1}, {2587, 2590, 1}, {1243, 1250, 1}, {1554, 1554, 1}, {1193, 1198, 1},
    {1188, 1188, 1}, {1214, 1214, 1}, {1222, 1222, 1}, {1529, 1529, 1}, {1607, 1607, 1}, {1579, 1586, 1},
    {1532, 1553, 2}, {1556, 1556, 2}, {2591, 2592, 2},
    {2593, 2614, 3}, {2616, 2618, 3},
};

// Lives outside the window, so a panel that is destroyed and made again comes back on the same
// tab.
int g_current_tab = 0;
// Exists from WM_INITDIALOG to WM_DESTROY. WM_SIZE can arrive outside that span, which is why it
// tests the pointer.
std::unique_ptr<LayoutManager> g_tool_layout;

// Lists the id of each control in the table and closes with -1, the end mark the layout manager
// needs because it gets a bare pointer without a length.
std::vector<int> layout_ids() {
  std::vector<int> ids;
  for (const DialogControl& c : kToolControls) ids.push_back(c.id);
  ids.push_back(-1);
  return ids;
}

// The tab strip's pictures, 12 by 48 pixels each, from the tab bitmap file;
// without the file the list stays empty.
Himagelist make_tab_images() {
  // The caller owns the list. It is kept in m_tab_images and destroyed by destroy_tool_panel.
  Himagelist list = image_list_create(12, 48);
  if (Hgdi strip = load_bitmap_file(get_string_property(PROP_EDITTAB_BMP))) {
    image_list_add(list, strip);
    delete_object(strip);
  }
  return list;
}

}  // namespace

namespace {

// The open panel on each of its four tabs.
std::vector<DialogPage> tool_panel_pages() {
  static const char* const kNames[] = {"terrain", "players", "terrain box", "units box"};
  std::vector<DialogPage> pages;
  for (int tab = 0; tab < 4; ++tab) {
    // The tab strip and the "Hide" button land in the list of all four pages, since control_on_tab
    // answers true for them whatever the tab.
    std::vector<int> ids;
    for (const DialogControl& c : kToolControls)
      if (control_on_tab(c.id, tab)) ids.push_back(c.id);
    add_dialog_page(pages, kNames[tab], std::move(ids));
  }
  return pages;
}

}  // namespace

void register_tool_panel_template() {
  // Registers the address of a static table, so it stays valid for the whole run.
  register_dialog_template(&kToolTemplate);
  register_dialog_pages(IDD_TOOL_PANEL, tool_panel_pages, set_tool_panel_captions);
}

LResult tool_panel_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Messages that come while there is no map editor get 0, the answer for "not handled".
  return g_map_editor ? g_map_editor->tool_panel_proc(d, msg, wp, lp) : 0;
}

int tool_panel_width() { return g_map_bands.right_panel_width; }
int current_tool_tab() { return g_current_tab; }

bool control_on_tab(int control, int tab) {
  if (control == IDC_TP_TABS || control == IDC_TP_HIDE) return true;
  // The first range that holds the id settles the answer, also when the answer is false; the loop
  // does not look for a second range.
  for (const PageRange& p : kPages)
    if (control >= p.first && control <= p.last) return p.tab == tab;
  return false;
}

// The result is kept between 0 and length - page. With length 20 and page 8, a page step right
// from 10 gives 18, and 18 + 8 passes 20, so the result is 12. The thumb value counts only for the
// two thumb requests; other codes keep the position but still go through the limits.
int scrolled_position(int position, unsigned request, int thumb, int page, int length) {
  switch (request) {
    case SB_LINELEFT: --position; break;
    case SB_LINERIGHT: ++position; break;
    case SB_PAGELEFT: position -= page; break;
    case SB_PAGERIGHT: position += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = thumb; break;
    default: break;
  }
  if (position + page >= length) position = length - page;
  // When everything fits, length - page is negative: length 5 and page 8 give -3, which becomes 0.
  // This test therefore has to follow the upper limit.
  return position < 0 ? 0 : position;
}

void MapEditor::create_tool_panel() {
  // The handle is stored by WM_INITDIALOG and not from the return value, so m_tool_panel is
  // already set while the dialog fills itself. A second call with an open panel does nothing.
  if (!m_tool_panel && g_main_window) create_dialog(IDD_TOOL_PANEL, g_main_window, tool_panel_dialog_proc);
}

void MapEditor::destroy_tool_panel() {
  // The window goes before the image list, because its tab strip draws from that list until it is
  // gone.
  if (m_tool_panel && is_window(m_tool_panel)) destroy_window(m_tool_panel);
  m_tool_panel = nullptr;
  if (m_tab_images) {
    image_list_destroy(m_tab_images);
    // The null makes the next WM_INITDIALOG load the pictures again.
    m_tab_images = nullptr;
  }
}

void MapEditor::place_tool_panel() {
  if (!m_tool_panel || !g_main_window) return;
  const Rect client = client_rect(g_main_window);
  const int top = g_map_bands.status_bar_height;
  const int width = tool_panel_width();
  // The panel sits against the right edge between the status bar and the bottom band. A client
  // area of 1000 x 700 with bands of 20 and 100 puts the folded panel at x 972, y 20, with width
  // 28 and height 580.
  move_window(m_tool_panel, client.width() - width, top, width,
              client.height() - g_map_bands.bottom_band_height - top);
}

void MapEditor::update_tab_access() {
  // This is a snapshot that TCN_SELCHANGE reads later, so it has to be taken again when a document
  // or one of its databases comes or goes. The players page also needs the unit database; the
  // other three need only a document with terrain.
  const bool terrain = m_doc.has_document() && m_doc.m_terr_db;
  m_tab_access = {terrain, terrain && m_doc.m_unit_db != nullptr, terrain, terrain};
}

// Setting the strip's selection from code sends no TCN_SELCHANGE, so this can be called from that
// handler without looping. Without a panel the tab is only remembered for the next one.
void MapEditor::select_tool_tab(int tab) {
  g_current_tab = tab;
  show_tab_controls();
  if (m_tool_panel) tab_set_cur_sel(dialog_item(m_tool_panel, IDC_TP_TABS), tab);
}

void MapEditor::show_tab_controls() {
  if (!m_tool_panel) return;
  const bool open = tool_panel_width() == kToolPanelOpen;
  for (const DialogControl& c : kToolControls) {
    // In the folded panel only the strip stays visible; the "Hide" button belongs to all tabs but
    // is still shown only while the panel is open.
    const bool shown = c.id == IDC_TP_TABS || (open && control_on_tab(c.id, g_current_tab));
    show_window(dialog_item(m_tool_panel, c.id), shown ? SW_SHOW : SW_HIDE);
  }
}

void MapEditor::collapse_tool_panel() {
  // The width is changed first because show_tab_controls and the new layout both work from it.
  g_map_bands.right_panel_width = kToolPanelFolded;
  show_tab_controls();
  if (m_tool_panel) show_window(m_tool_panel, SW_SHOW);
  on_resize();
}

void MapEditor::open_tool_panel() {
  g_map_bands.right_panel_width = kToolPanelOpen;
  // The panel gets its full size before its controls appear.
  on_resize();
  select_tool_tab(g_current_tab);
}

// Does not call on_resize, so the caller has to see to a new layout when the map view should take
// over the freed margin.
void MapEditor::hide_tool_panel() {
  g_map_bands.right_panel_width = kToolPanelHidden;
  if (m_tool_panel) show_window(m_tool_panel, SW_HIDE);
  show_tab_controls();
}

// Leaves the same state as collapse_tool_panel but without on_resize; the caller does the layout.
void MapEditor::fold_tool_panel_for_document() {
  g_map_bands.right_panel_width = kToolPanelFolded;
  show_tab_controls();
  if (m_tool_panel) show_window(m_tool_panel, SW_SHOW);
}

LResult MapEditor::tool_panel_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Colour requests are answered before the switch; a nonzero result is a brush and must be
  // returned as it is.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      // Has to come before select_tool_tab below, which would otherwise show the page's controls
      // by the width of an earlier panel.
      g_map_bands.right_panel_width = kToolPanelFolded;
      for (int id : {static_cast<int>(IDC_TP_TABS), 1557, 1558, 1559, 1560, 2587, 2588, 2589, 2590, 1534, 1537, 2591, 2600, 2606, 2607})
        set_dialog_background(dialog_item(d, id));
      register_modeless_dialog(d);
      m_tool_panel = d;
      const std::vector<int> ids = layout_ids();
      g_tool_layout = std::make_unique<LayoutManager>(d, ids.data());
      // The height of a drop-down combo box includes its opened list, so these three must not be
      // stretched with the panel.
      static const int keep[] = {IDC_TP_CURRENT, IDC_TB_TYPES, IDC_TP_BRUSH, -1};
      g_tool_layout->keep_height(keep);
      m_doc.disarm_tools();
      m_doc.m_default_resource = get_int_property(PROP_MAP_EDIT_DEF_RES);
      m_doc.m_current_level = LEVEL_GROUND;
      show_current_level();
      update_tab_access();
      select_tool_tab(g_current_tab);
      Hwnd tabs = dialog_item(d, IDC_TP_TABS);
      if (!m_tab_images) m_tab_images = make_tab_images();
      // Pictures are used only when there is one for each of the four tabs; otherwise all tabs get
      // letters, never a mix.
      const bool pictures = image_list_count(m_tab_images) >= 4;
      if (pictures) tab_set_image_list(tabs, m_tab_images);
      static const char* const kLetters[4] = {"T", "P", "A", "U"};
      for (int i = 0; i < 4; ++i) tab_insert_item(tabs, i, pictures ? "" : kLetters[i], pictures ? i : -1);
      // Picture tabs take their pictures' size; letters get room inside the folded panel's 28 pixels.
      if (!pictures) tab_set_item_size(tabs, 26, 24);
      tab_set_cur_sel(tabs, g_current_tab);
      set_tool_panel_texts();
      // Pasting starts disabled. WM_DESTROY empties both clipboards, so nothing is left over from
      // an earlier panel.
      enable_window(dialog_item(d, IDC_TB_PASTE), false);
      enable_window(dialog_item(d, IDC_UB_PASTE), false);
      m_terrain_area_flag1 = m_terrain_area_flag2 = false;
      for (const DialogControl& c : kToolControls)
        if (c.id != IDC_TP_TABS) show_window(dialog_item(d, c.id), SW_HIDE);
      fill_brush_sizes();
      fill_colour_choices();
      return 1;
    }
    case WM_DESTROY:
      m_doc.m_terrain_clipboard.clear();
      m_doc.m_clipboard_width = m_doc.m_clipboard_height = 0;
      m_doc.clear_unit_clipboard();
      g_tool_layout.reset();
      unregister_modeless_dialog(d);
      // Cleared only when it still names this window, so that a handle to another panel is not
      // lost.
      if (m_tool_panel == d) m_tool_panel = nullptr;
      return 0;
    case WM_SIZE:
      // The new width is in the low word and the height in the high word. Zero means a panel
      // without any size, which the layout skips.
      if (lp != 0 && g_tool_layout)
        g_tool_layout->resize(d, static_cast<int>(low_word(static_cast<std::uintptr_t>(lp))),
                              static_cast<int>(high_word(static_cast<std::uintptr_t>(lp))));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NotifyHeader*>(lp);
      if (!header || static_cast<int>(header->id) != IDC_TP_TABS) return 0;
      // A click on the tab that is already selected sends no TCN_SELCHANGE, so this is the way to
      // open a folded panel on its current page.
      if (header->code == NM_CLICK) {
        if (!m_doc.has_document() || !m_doc.m_terr_db) return 0;
        if (tool_panel_width() != kToolPanelOpen) open_tool_panel();
      } else if (header->code == TCN_SELCHANGE) {
        // Must be read before open_tool_panel, which selects g_current_tab again and so moves the
        // strip back to the old tab.
        const int chosen = tab_cur_sel(header->from);
        if (chosen < 0) return 0;
        if (tool_panel_width() < kToolPanelOpen) open_tool_panel();
        // The strip has already moved to the tab the user clicked; selecting the old one again
        // brings it back in line with the page shown.
        if (chosen > 3 || !m_tab_access[static_cast<std::size_t>(chosen)]) {
          select_tool_tab(g_current_tab);
        } else {
          select_tool_tab(chosen);
        }
      }
      return 0;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      const unsigned code = high_word(wp);
      if (id == IDC_TP_HIDE) {
        collapse_tool_panel();
        return 0;
      }
      // The pages are asked in turn and the first one that takes the command ends the chain.
      if (terrain_page_command(id, code) || players_page_command(id, code) || area_page_command(id, code)) return 0;
      return 0;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      if (!draw_page_item(item)) draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      return 1;
    }
    case WM_HSCROLL:
      // The sender is the scroll bar whose handle is in lp, and its id tells which palette moves.
      // The thumb position is a signed 16-bit value.
      scroll_palette(control_id(reinterpret_cast<Hwnd>(lp)), low_word(wp),
                     static_cast<int16_t>(high_word(wp)));
      return 0;
    case WM_VSCROLL:
      if (control_id(reinterpret_cast<Hwnd>(lp)) == IDC_TP_ALLOWED_SCROLL)
        scroll_allowed_rows(low_word(wp), static_cast<int16_t>(high_word(wp)));
      return 0;
  }
  return 0;
}
