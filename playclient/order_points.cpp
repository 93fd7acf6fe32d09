/*
 * Runs the modeless order point editors and keeps the client's list of points in step with them.
 * An editor works on a point of that list or, for a new one, on a point it owns itself. Save sends
 * a copy of the point as a command, and store_order_point puts a point into the list and aims the
 * open editor at it. Map picks go to the one editor held in g_picking. Apart from the windows,
 * apply_order_point gives a unit without orders the commands of the first matching point on its
 * square.
 */
#include "playclient/order_points.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_unit.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/orders_script_dialogs.h"
#include "playclient/report_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_pages.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/list_utils.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr unsigned kOwnerButton = BS_OWNERDRAW | WS_TABSTOP;
constexpr unsigned kField = ES_LEFT | WS_BORDER | WS_TABSTOP;
constexpr unsigned kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr unsigned kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr unsigned kList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
constexpr int P = 142;  // top of the parameter panels

// The parameter panels all start at P and overlap: the production type box and the cargo list both
// sit at 160, 142. Only one panel's controls can therefore be up at a time. A control that is in
// no panel's id list counts as permanent in order_point_editor_pages. The move buttons run
// clockwise from N, 1433, to NW, 1440, with 1441 in the middle.
constexpr DialogControl kControls[] = {
    {"Static", IDC_OP_TITLE, 6, 6, 142, 10, SS_LEFT, ""},
    {"Edit", IDC_OP_NAME, 6, 18, 142, 12, kField, ""},
    {"SysTreeView32", IDC_OP_FILTER, 6, 34, 142, 202,
     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_OP_SAVE, 6, 242, 68, 14, kOwnerButton, "Save OP"},
    {"Button", IDC_OP_CLOSE, 80, 242, 68, 14, kOwnerButton, "Close"},
    {"Button", IDC_QUEUE_GROUP, 154, 4, 246, 104, BS_GROUPBOX, "Command Queue"},
    {"ListBox", IDC_QUEUE_LIST, 160, 16, 192, 70, LBS_OWNERDRAWFIXED | kList | WS_HSCROLL, ""},
    // Picture buttons: insert before, after, replace; up, down, delete.
    {"Button", IDC_QUEUE_BEFORE, 356, 16, 18, 17, kOwnerButton, ""},
    {"Button", IDC_QUEUE_AFTER, 356, 35, 18, 17, kOwnerButton, ""},
    {"Button", IDC_QUEUE_REPLACE, 356, 54, 18, 17, kOwnerButton, ""},
    {"Button", IDC_QUEUE_UP, 377, 16, 18, 17, kOwnerButton, ""},
    {"Button", IDC_QUEUE_DOWN, 377, 35, 18, 17, kOwnerButton, ""},
    {"Button", IDC_QUEUE_DELETE, 377, 54, 18, 17, kOwnerButton, ""},
    {"Button", IDC_QUEUE_CLEAR, 160, 90, 42, 14, kOwnerButton, "Clear"},
    {"Button", IDC_QUEUE_COPY, 206, 90, 42, 14, kOwnerButton, "Copy"},
    {"Button", IDC_QUEUE_CURRENT, 252, 90, 42, 14, kOwnerButton, "Current"},
    {"Button", IDC_OP_LOAD_FILE, 298, 90, 48, 14, kOwnerButton, "Load File"},
    {"Button", IDC_OP_SAVE_FILE, 350, 90, 44, 14, kOwnerButton, "Save File"},
    {"Button", IDC_KINDS_GROUP, 154, 112, 246, 144, BS_GROUPBOX, "Available Orders"},
    {"ComboBox", IDC_KIND_BOX, 160, 124, 234, 160, kDrop | CBS_SORT, ""},
    // Production, construction and value
    {"ComboBox", IDC_TYPE_BOX, 160, P, 120, 100, kDrop, ""},
    {"Static", IDC_NUMBER_CAPTION, 288, P + 2, 36, 10, SS_LEFT, "Number:"},
    {"Edit", IDC_NUMBER, 326, P, 40, 12, kField, ""},
    {"Button", IDC_UNLIMITED, 288, P + 16, 70, 10, kCheck, "Unlimited"},
    // Cargo
    {"ListBox", IDC_CARGO_LIST, 160, P, 100, 108, kList, ""},
    {"ComboBox", IDC_CARGO_TYPE, 266, P, 128, 100, kDrop, ""},
    {"Static", IDC_CARGO_AMOUNT_CAPTION, 266, P + 18, 26, 10, SS_LEFT, "Amt :"},
    {"Edit", IDC_CARGO_AMOUNT, 294, P + 16, 40, 12, kField, ""},
    {"Button", IDC_CARGO_AMOUNT_U, 340, P + 18, 24, 10, kCheck, "U"},
    {"Static", IDC_CARGO_WAIT_CAPTION, 266, P + 34, 26, 10, SS_LEFT, "Wait :"},
    {"Edit", IDC_CARGO_WAIT, 294, P + 32, 40, 12, kField, ""},
    {"Button", IDC_CARGO_WAIT_U, 340, P + 34, 24, 10, kCheck, "U"},
    {"Button", IDC_CARGO_ADD, 266, P + 50, 26, 14, kOwnerButton, "+"},
    {"Button", IDC_CARGO_REMOVE, 296, P + 50, 26, 14, kOwnerButton, "-"},
    // Target
    {"SysListView32", IDC_TARGET_LIST, 160, P, 190, 108, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER, ""},
    {"Button", IDC_TARGET_SELECT, 354, P, 40, 14, kOwnerButton, "Select"},
    // Path
    {"ListBox", IDC_PATH_LIST, 160, P, 100, 108, kList, ""},
    {"Static", IDC_PATH_X_CAPTION, 266, P + 2, 8, 10, SS_LEFT, "X"},
    {"Edit", IDC_PATH_X, 276, P, 34, 12, kField, ""},
    {"Static", IDC_PATH_Y_CAPTION, 316, P + 2, 8, 10, SS_LEFT, "Y"},
    {"Edit", IDC_PATH_Y, 326, P, 34, 12, kField, ""},
    {"Button", IDC_PATH_ADD, 266, P + 18, 26, 14, kOwnerButton, "+"},
    {"Button", IDC_PATH_REMOVE, 296, P + 18, 26, 14, kOwnerButton, "-"},
    {"Button", IDC_PATH_CLEAR, 326, P + 18, 26, 14, kOwnerButton, "*"},
    {"Button", IDC_PATH_SELECT, 266, P + 38, 50, 14, kOwnerButton, "Select"},
    // Move
    {"Button", 1440, 160, P, 28, 16, kOwnerButton, "NW"},
    {"Button", 1433, 192, P, 28, 16, kOwnerButton, "N"},
    {"Button", 1434, 224, P, 28, 16, kOwnerButton, "NE"},
    {"Button", 1439, 160, P + 20, 28, 16, kOwnerButton, "W"},
    {"Button", 1441, 192, P + 20, 28, 16, kOwnerButton, "-"},
    {"Button", 1435, 224, P + 20, 28, 16, kOwnerButton, "E"},
    {"Button", 1438, 160, P + 40, 28, 16, kOwnerButton, "SW"},
    {"Button", 1437, 192, P + 40, 28, 16, kOwnerButton, "S"},
    {"Button", 1436, 224, P + 40, 28, 16, kOwnerButton, "SE"},
    {"Button", IDC_MOVE_FORCED, 262, P + 24, 40, 10, kCheck, "of"},
    // Based patrol
    {"ComboBox", IDC_PATROL_BASE, 160, P, 120, 100, kDrop, ""},
    {"ListBox", IDC_PATROL_LIST, 160, P + 18, 100, 90, kList, ""},
    {"Static", IDC_PATROL_X_CAPTION, 266, P + 20, 8, 10, SS_LEFT, "X"},
    {"Edit", IDC_PATROL_X, 276, P + 18, 34, 12, kField, ""},
    {"Static", IDC_PATROL_Y_CAPTION, 316, P + 20, 8, 10, SS_LEFT, "Y"},
    {"Edit", IDC_PATROL_Y, 326, P + 18, 34, 12, kField, ""},
    {"Button", IDC_PATROL_ADD, 266, P + 36, 26, 14, kOwnerButton, "+"},
    {"Button", IDC_PATROL_REMOVE, 296, P + 36, 26, 14, kOwnerButton, "-"},
    {"Button", IDC_PATROL_CLEAR, 326, P + 36, 26, 14, kOwnerButton, "*"},
    {"Button", IDC_PATROL_SELECT, 266, P + 56, 50, 14, kOwnerButton, "Select"},
};
constexpr DialogTemplate kTemplate{IDD_ORDER_POINT_EDITOR, 406, 262, "MS Sans Serif", 8,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU, "Order Point", kControls};

// Owns the open editors, keyed by order point id; the editor of a point not yet stored sits under
// -1.
std::map<int32_t, std::unique_ptr<OrderPointEditor>> g_editors;
// The editor that has the map pick, or null; it does not own it. end_pick clears it before the
// editor is destroyed, and re-keying in store_order_point moves only the owning pointer, so this
// address stays good.
OrderPointEditor* g_picking = nullptr;

// The filter tree's fixed items: text, entry, depth; -1 kind marks a place for the types of a class.
struct FilterItem {
  const char* text;
  // The entry stored in the point's filter. In a row with kind -1, value is instead the unit class
  // whose types are listed there.
  int32_t kind, value;
  int depth;
};
// The order matters: an item hangs below the last item one level up, so each parent must come
// before its children. Depth may not exceed 3, the last index of the parents array in
// fill_filter_tree.
constexpr FilterItem kFilterItems[] = {
    {"All  Levels", FILTER_ANY_LEVEL, 0, 0},      {"Sub Level", FILTER_LEVEL, 4, 1},
    {"Ground Level", FILTER_LEVEL, 3, 1},         {"Overflight Level", FILTER_LEVEL, 2, 1},
    {"Orbital Levels", FILTER_ORBIT_LEVEL, 0, 1}, {"Orbital", FILTER_LEVEL, 0, 2},
    {"Reentry", FILTER_LEVEL, 1, 2},              {"All Unit Types", FILTER_ANY_TYPE, 0, 0},
    {"All Orbital Types", FILTER_CLASS, UC_ORBITAL, 1}, {nullptr, -1, UC_ORBITAL, 2},
    {"All Air Types", FILTER_CLASS, UC_AIR, 1},   {nullptr, -1, UC_AIR, 2},
    {"All Ground-Based Types", FILTER_GROUND_CLASS, 0, 1},
    {"Crossover Types", FILTER_CLASS, UC_GROUND, 2}, {nullptr, -1, UC_GROUND, 3},
    {" Land Types", FILTER_CLASS, UC_LAND_ONLY, 2}, {nullptr, -1, UC_LAND_ONLY, 3},
    {" Sea Types", FILTER_CLASS, UC_SEA_ONLY, 2}, {nullptr, -1, UC_SEA_ONLY, 3},
    {"All Sub-Ground Types", FILTER_CLASS, UC_SUB_LEVEL, 1}, {nullptr, -1, UC_SUB_LEVEL, 2},
};

bool same_square(MapLoc a, MapLoc b) { return a.x == b.x && a.y == b.y; }

// Rebuilds the tree from the fixed items, the unit database and the point's filter. Each tree item
// carries a pointer to its record in filter_store, so the items are deleted before the records are
// freed. The records are allocated one by one, which keeps their addresses when the vector grows.
void fill_filter_tree(OrderPointEditor& e) {
  Hwnd tree = dialog_item(e.window, IDC_OP_FILTER);
  tree_delete_all(tree);
  e.filter_store.clear();
  // Holds the latest item at each depth. "Reentry" with depth 2 takes parents[1], which is then
  // "Orbital Levels", as its parent.
  Htreeitem parents[4] = {TVI_ROOT, TVI_ROOT, TVI_ROOT, TVI_ROOT};
  const auto add = [&](const std::string& text, OrderPointFilter entry, int depth) {
    auto record = std::make_unique<OrderPointFilter>(entry);
    TreeInsert ins;
    ins.parent = depth == 0 ? TVI_ROOT : parents[depth - 1];
    ins.text = text;
    ins.data = reinterpret_cast<LParam>(record.get());
    Htreeitem item = tree_insert(tree, ins);
    parents[depth] = item;
    // A new point has id -1 and starts with all levels and all unit types ticked.
    const bool on = e.point->has_filter_entry(entry.kind, entry.value) ||
                    (e.id < 0 && (entry.kind == FILTER_ANY_LEVEL || entry.kind == FILTER_ANY_TYPE));
    tree_set_check(tree, item, on);
    e.filter_store.push_back(std::move(record));
  };
  const UnitDB* db = e.client.m_unit_db;
  for (const FilterItem& f : kFilterItems) {
    if (f.kind >= 0) {
      add(f.text, {f.kind, f.value}, f.depth);
      continue;
    }
    // Without a unit database the class items still appear, only without single types below them.
    if (!db) continue;
    for (const UnitType* t : db->types)
      if (t && t->class_info == f.value) add(t->short_name ? t->short_name : "", {FILTER_TYPE, t->basic_id.Value()}, f.depth);
  }
  for (Htreeitem i = tree_root(tree); i; i = tree_next_sibling(tree, i)) tree_expand(tree, i, TVE_EXPAND);
}

// Walks the siblings and goes into the children whether or not the parent is ticked. With only
// "Reentry" ticked the result is the single entry FILTER_LEVEL 1; a ticked parent and a ticked
// child are both recorded.
void collect(Hwnd tree, Htreeitem item, std::vector<OrderPointFilter>& out) {
  for (; item; item = tree_next_sibling(tree, item)) {
    if (tree_check(tree, item))
      if (const auto* f = reinterpret_cast<const OrderPointFilter*>(tree_item_data(tree, item))) out.push_back(*f);
    collect(tree, tree_child(tree, item), out);
  }
}

void set_title(OrderPointEditor& e) {
  char text[80];
  std::snprintf(text, sizeof text, "%s: [ %d, %d ]", "Location", static_cast<int>(e.point->m_op_loc.x),
                static_cast<int>(e.point->m_op_loc.y));
  set_dialog_item_text(e.window, IDC_OP_TITLE, text);
}

// Also called when this editor is not picking, and then it only resets its own state. The client
// must get the old mode, so e.pick is cleared after end_pick_mode.
void end_pick(OrderPointEditor& e) {
  if (g_picking == &e) {
    g_picking = nullptr;
    e.client.end_pick_mode(e.pick);
  }
  e.pick = PICK_NONE;
  for (int id : {IDC_PATH_SELECT, IDC_PATROL_SELECT, IDC_TARGET_SELECT}) set_button_state(e.window, id, 0);
}

// The button changes state first and the answer is its new state. Pressed in, it starts a pick, or
// springs back when an editor already has one or the client refuses. Released, it ends the pick
// only if that is the mode this editor is in.
void toggle_pick(OrderPointEditor& e, int button, int mode) {
  if (toggle_button_state(e.window, button)) {
    // One pick at a time, the information window's included.
    if (g_picking || !e.client.begin_pick_mode(mode)) {
      set_button_state(e.window, button, 0);
      return;
    }
    g_picking = &e;
    e.pick = mode;
  } else if (e.pick == mode) {
    end_pick(e);
  }
}

void editor_command(OrderPointEditor& e, int id, unsigned code) {
  switch (id) {
    case IDC_OP_NAME:
      if (code == EN_CHANGE) {
        std::string name = dialog_item_text(e.window, IDC_OP_NAME).substr(0, 10000);
        e.point->m_op_name = name.c_str();
        e.modified = true;
      }
      return;
    case IDC_KIND_BOX:
      if (code == CBN_SELCHANGE) e.queue.kind_selected();
      e.queue.focus_changed(id, code);
      return;
    case IDC_QUEUE_BEFORE:
    case IDC_QUEUE_AFTER:
    case IDC_QUEUE_REPLACE:
    case IDC_QUEUE_UP:
    case IDC_QUEUE_DOWN:
    case IDC_QUEUE_DELETE:
    case IDC_QUEUE_CLEAR:
    case IDC_QUEUE_CURRENT:
    case IDC_QUEUE_COPY:
      // Only a button that reports a change to the queue marks the point as modified.
      if (e.queue.queue_button(id)) e.modified = true;
      return;
    case IDC_PATH_SELECT: toggle_pick(e, id, PICK_EDITOR_PATH); return;
    case IDC_PATROL_SELECT: toggle_pick(e, id, PICK_EDITOR_PATROL); return;
    case IDC_TARGET_SELECT: toggle_pick(e, id, PICK_EDITOR_TARGET); return;
    case IDC_OP_LOAD_FILE: {
      const UnitOrder* current = e.queue.current();
      load_orders_script(e.client, e.queue.orders(), current);
      e.queue.set_current(current);
      e.queue.fill_queue_list(-1);
      return;
    }
    case IDC_OP_SAVE_FILE: save_orders_script(e.client, e.queue.orders(), e.queue.current()); return;
    // A dialog sends IDOK for Enter and IDCANCEL for Esc, so these keys act like Save and Close.
    case IDOK:
    case IDC_OP_SAVE: save_order_point(e); return;
    case IDCANCEL:
    case IDC_OP_CLOSE: close_order_point_editor(e.window); return;
    default: {
      // Adding or removing a path or patrol square shows up as a different number of locations,
      // which marks the point as modified.
      const size_t before = e.queue.locations().size();
      e.queue.control(id, code);
      if (e.queue.locations().size() != before) e.modified = true;
      return;
    }
  }
}

// The button's picture at the map's square size, stretched inside its frame;
// nothing when the picture did not load.
void draw_arrow_button(const OrderPointEditor* e, const DrawItemStruct& item) {
  const Rect r = item.rc_item;
  Hgdi grey = create_solid_brush(rgb(192, 192, 192));
  fill_rect(item.hdc, r, grey);
  delete_object(grey);
  if (!e) return;
  const auto it = e->arrows.find(static_cast<int>(item.ctl_id));
  if (it == e->arrows.end()) return;
  const Size s = bitmap_size(it->second);
  Hdc mem = create_compatible_dc(item.hdc);
  // The old bitmap has to go back before the memory context is deleted, so that the picture is
  // free to be selected again at the next draw and deleted with the editor.
  Hgdi old = select_object(mem, it->second);
  stretch_blt(item.hdc, r.left + 2, r.top + 2, r.width() - 4, r.height() - 4, mem, 0, 0, s.cx, s.cy, SRCCOPY);
  select_object(mem, old);
  delete_dc(mem);
}

void load_arrow_pictures(OrderPointEditor& e) {
  const int size = std::max(8, e.client.square_size());
  // Relies on two runs in the same order: six picture properties from PROP_SIDE_CMD_ONE_BEFORE and
  // six button ids from IDC_QUEUE_BEFORE. Index 3, for example, is the picture of the up button.
  // If the stretched load fails, the file is loaded at its own size; if that fails too, the button
  // has no entry and stays grey.
  for (int i = 0; i < 6; ++i) {
    const char* path = get_string_property(static_cast<PropertyId>(PROP_SIDE_CMD_ONE_BEFORE + i));
    Hgdi picture = load_bitmap_stretched(path, size, size, true);
    if (!picture) picture = load_bitmap_file(path);
    if (picture) e.arrows[IDC_QUEUE_BEFORE + i] = picture;
  }
}

LResult editor_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  // Null for messages that arrive while create_dialog is still running, because the editor learns
  // its window only when that call returns. Each case that uses the editor must allow for this.
  OrderPointEditor* e = find_order_point_editor(d);
  switch (msg) {
    case WM_INITDIALOG: return 1;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      const int id = static_cast<int>(item->ctl_id);
      if (id == IDC_QUEUE_LIST) {
        if (e) e->queue.draw_queue_row(*item);
      } else if (id >= IDC_QUEUE_BEFORE && id <= IDC_QUEUE_DELETE) {
        draw_arrow_button(e, *item);
        // Drawn after the picture, so the frame lies on top of it.
        draw_owner_button_thick(d, id, item);
      } else {
        draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      }
      return 1;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MeasureItemStruct*>(lp);
      if (static_cast<int>(m->ctl_id) != IDC_QUEUE_LIST) return 0;
      // The list asks for its row height as it is created, before the editor can be found by its
      // window; 20 is the height given then.
      m->item_height = static_cast<unsigned>(e ? e->queue.queue_row_height() : 20);
      return 1;
    }
    case WM_COMMAND:
      if (e) editor_command(*e, static_cast<int>(low_word(wp)), high_word(wp));
      return 1;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<const NotifyHeader*>(lp);
      if (hdr->id != IDC_TARGET_LIST) return 0;
      if (hdr->code == NM_CUSTOMDRAW) return draw_list_stripes(lp);
      if (hdr->code == LVN_COLUMNCLICK)
        unit_list_column_clicked(reinterpret_cast<const NotifyListView*>(lp)->subitem, {dialog_item(d, IDC_TARGET_LIST)});
      return 0;
    }
    case WM_CLOSE:
      close_order_point_editor(d);
      return 1;
  }
  return 0;
}

}  // namespace

OrderPointEditor::OrderPointEditor(GamePlayClient& c, int32_t point_id) : client(c), id(point_id), queue(c, true) {}

// The editor owns the button pictures, and closing destroys the window before the editor, so
// nothing draws with them any more.
OrderPointEditor::~OrderPointEditor() { delete_bitmap_map(arrows); }

namespace {

// The editor with no parameter panel and with each panel, beside the controls
// that are always up.
std::vector<DialogPage> order_point_editor_pages() {
  const std::vector<int>& panel_ids = all_order_panel_controls();
  // Everything in the template that belongs to no panel. Each page is this list plus one panel's
  // controls, so the "cargo" page has the permanent controls and the cargo ones.
  std::vector<int> always;
  for (const DialogControl& c : kControls)
    if (std::find(panel_ids.begin(), panel_ids.end(), c.id) == panel_ids.end()) always.push_back(c.id);
  static const std::pair<OrderPanel, const char*> kPanels[] = {
      {PANEL_NONE, "no panel"}, {PANEL_PRODUCTION, "production"}, {PANEL_CONSTRUCTION, "construction"},
      {PANEL_CARGO, "cargo"},   {PANEL_TARGET, "target"},         {PANEL_PATH, "path"},
      {PANEL_MOVE, "move"},     {PANEL_VALUE, "value"},           {PANEL_BASED_PATROL, "based patrol"}};
  std::vector<DialogPage> pages;
  for (const auto& [panel, name] : kPanels) {
    std::vector<int> ids = always;
    for (int id : order_panel_controls(panel)) ids.push_back(id);
    add_dialog_page(pages, name, std::move(ids));
  }
  return pages;
}

}  // namespace

// open_order_point_editor calls this before each window it creates, so it can run many times in
// one session.
void register_order_point_editor_template() {
  register_dialog_template(&kTemplate);
  register_dialog_pages(IDD_ORDER_POINT_EDITOR, order_point_editor_pages);
}

OrderPointEditor* find_order_point_editor(int32_t id) {
  auto it = g_editors.find(id);
  return it == g_editors.end() ? nullptr : it->second.get();
}

OrderPointEditor* find_order_point_editor(Hwnd window) {
  for (auto& [id, e] : g_editors)
    if (e->window == window) return e.get();
  return nullptr;
}

namespace {
// The buttons' tool tips; the tip window goes with the editor's window.
void add_editor_tool_tips(Hwnd window) {
  static const std::pair<int, const char*> kTips[] = {
      {1296, "Insert Command Before Selected"}, {1297, "Insert Command After Selected"},
      {1298, "Replace Selected Command"},       {1299, "Push Selected Command Up"},
      {1300, "Push Selected Command Down"},     {1301, "Delete Selected Command"},
      {1302, "Clear Commands"},                 {1303, "Make Selected Command Current Command"},
      {1307, "Get Location From Map"},          {1312, "Add"},
      {1313, "Delete Selected"},                {1321, "Copy Command To Area Below"},
      {1326, "Clear All Locations"},            {1333, "Add"},
      {1334, "Delete Selected"},                {1244, "Close Dialog"},
      {1243, "Save Order Point"},               {1487, "Load Orders From File"},
      {1488, "Save Orders To File"}};
  Hwnd tips = tooltip_create(window);
  // An id without a control in the window is passed over.
  for (const auto& [id, text] : kTips)
    if (Hwnd control = dialog_item(window, id)) tooltip_add_tool(tips, control, id, text);
}
}  // namespace

// Opens one editor per point: an id that already has one gives null, as does an id missing from
// the client's list or a window that cannot be created. Otherwise the result belongs to g_editors
// and is valid until the editor is closed.
OrderPointEditor* open_order_point_editor(GamePlayClient& client, int32_t id) {
  if (g_editors.count(id)) return nullptr;
  OrderPoint* point = nullptr;
  std::unique_ptr<OrderPoint> own;
  if (id < 0) {
    // A new point is set on the cursor square for the client's player. It stays with the editor,
    // outside the client's list, until store_order_point brings in the stored one.
    own = std::make_unique<OrderPoint>(-1, client.player(), client.cursor_square(), "Order Point");
    point = own.get();
  } else {
    for (auto& p : client.m_order_points)
      if (p && p->m_op_id == id) {
        point = p.get();
        break;
      }
    if (!point) return nullptr;  // only ids of the list are offered
  }
  register_order_point_editor_template();
  auto editor = std::make_unique<OrderPointEditor>(client, id < 0 ? -1 : id);
  editor->point = point;
  editor->own_point = std::move(own);
  // The raw pointer stays valid after the move into the map, since only the ownership changes
  // hands.
  OrderPointEditor* e = editor.get();
  load_arrow_pictures(*e);
  g_editors[e->id] = std::move(editor);
  e->window = create_dialog(IDD_ORDER_POINT_EDITOR, g_main_window, editor_proc, 0);
  if (!e->window) {
    g_editors.erase(e->id);
    return nullptr;
  }
  register_modeless_dialog(e->window);
  add_editor_tool_tips(e->window);
  // The queue needs its window before the refresh fills the controls, and the window is shown only
  // once they are filled.
  e->queue.attach(e->window);
  e->queue.set_list_fonts(client.list_font(), client.list_focus_font());
  e->queue.set_square(point->m_op_loc);
  refresh_order_point_editor(*e);
  show_window(e->window, SW_SHOW);
  return e;
}

// Loads every control from e.point. It runs at opening and again after store_order_point has
// changed the point, so whatever the queue held before is replaced by the point's commands and
// start index.
void refresh_order_point_editor(OrderPointEditor& e) {
  e.queue.show_panel_controls();
  fill_filter_tree(e);
  e.queue.set_square(e.point->m_op_loc);
  e.queue.load(e.point->m_commands, e.point->m_start_index);
  std::vector<int> kinds;
  list_order_kinds_for_type(kinds, nullptr);
  e.queue.reset_kinds(kinds);
  set_dialog_item_text(e.window, IDC_OP_NAME, e.point->m_op_name.get() ? e.point->m_op_name.get() : "");
  set_title(e);
  invalidate(e.window);
}

// The order matters. The pick ends first, while its buttons still exist. The editor is erased
// last, because destroying the window can send messages that look it up. The id is copied since
// the erase destroys the editor, so callers must not touch their reference afterwards.
void close_order_point_editor(Hwnd window) {
  OrderPointEditor* e = find_order_point_editor(window);
  if (!e) return;
  end_pick(*e);
  const int32_t id = e->id;
  unregister_modeless_dialog(window);
  show_window(window, SW_HIDE);
  destroy_window(window);
  g_editors.erase(id);
}

void close_all_order_point_editors() {
  // The handles are collected first because each close erases an entry from g_editors, which would
  // break a loop running over it.
  std::vector<Hwnd> windows;
  for (auto& [id, e] : g_editors) windows.push_back(e->window);
  for (Hwnd w : windows) close_order_point_editor(w);
}

std::vector<OrderPointFilter> collect_filter_entries(const OrderPointEditor& e) {
  std::vector<OrderPointFilter> out;
  Hwnd tree = dialog_item(e.window, IDC_OP_FILTER);
  collect(tree, tree_root(tree), out);
  return out;
}

// Does nothing unless the point was modified. The command takes ownership of the copy, whose
// orders are cloned, so the editor keeps its own queue and can go on being used after the save.
// With no command sink set, nothing is sent.
void save_order_point(OrderPointEditor& e) {
  if (!e.modified) return;
  e.point->m_filter = collect_filter_entries(e);
  auto copy = std::make_unique<OrderPoint>(e.point->m_op_id, e.point->m_op_owner, e.point->m_op_loc,
                                           e.point->m_op_name.get());
  copy->m_filter = e.point->m_filter;
  copy->m_commands = clone_orders(e.queue.orders());
  const int32_t index = e.queue.current_index();
  // Without a current order the start is the first one, and -1 stands for an empty queue: three
  // orders and no current one give 0, no orders give -1.
  copy->m_start_index = index >= 0 ? index : e.queue.orders().empty() ? -1 : 0;
  OrderPointCommand command(e.client.player(), std::move(copy));
  e.client.enter_busy();
  if (SendCommandFunc sink = GamePlayClient::command_sink()) sink(&command);
  e.client.leave_busy();
  fill_order_point_list(e.client);
}

// Puts a new or changed point into the client's list. For an added point the editor is looked up
// under -1 and moved to the point's real id, so later calls find it there. Otherwise the editor
// already sits under that id. The list is updated even when no editor is open.
void store_order_point(GamePlayClient& c, std::unique_ptr<OrderPoint> point, bool added) {
  if (!point) return;
  const int32_t key = added ? -1 : point->m_op_id;
  OrderPointEditor* editor = nullptr;
  std::unique_ptr<OrderPointEditor> moved;
  if (auto it = g_editors.find(key); it != g_editors.end()) {
    if (added) {
      moved = std::move(it->second);
      g_editors.erase(it);
      moved->id = point->m_op_id;
      editor = moved.get();
      g_editors[editor->id] = std::move(moved);
    } else {
      editor = it->second.get();
    }
  }
  // Keeps the replaced point alive until the function ends, so an open editor never holds a
  // pointer to a freed point before it gets the new one.
  std::unique_ptr<OrderPoint> removed;
  auto& list = c.m_order_points;
  auto old = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p && p->m_op_id == point->m_op_id; });
  if (old != list.end()) {
    removed = std::move(*old);
    list.erase(old);
  }
  OrderPoint* stored = point.get();
  // A changed point moves to the end of the list. That can matter when several points share a
  // square, as apply_order_point takes the first match.
  list.push_back(std::move(point));
  if (editor) {
    editor->point = stored;
    editor->own_point.reset();
    refresh_order_point_editor(*editor);
  }
}

void remove_order_point(GamePlayClient& c, int32_t id) {
  // The editor points into the list, so it has to close before the point is erased.
  if (OrderPointEditor* e = find_order_point_editor(id)) close_order_point_editor(e->window);
  auto& list = c.m_order_points;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p && p->m_op_id == id; });
  if (it != list.end()) list.erase(it);
}

// Applies at most one point, the first in list order that lies on the unit's square, has commands
// and accepts the unit's level, type and class. A unit that already has orders is left alone. The
// answer is true when orders were sent.
bool apply_order_point(GamePlayClient& c, GameUnit& unit) {
  if (!unit.m_orders.empty()) return false;
  const int32_t type_class = unit.m_type_rec ? static_cast<int32_t>(unit.m_type_rec->class_info) : -1;
  for (const auto& p : c.m_order_points) {
    if (!p || !same_square(p->m_op_loc, unit.m_loc) || p->m_commands.empty()) continue;
    if (!p->accepts_unit(unit.m_level, unit.m_type, type_class)) continue;
    // A start index of -1 becomes 0, so the unit begins with the first command.
    OrdersCommand command(c.player(), unit.m_unit_id, p->m_commands, std::max(0, p->m_start_index), false);
    // Commands that never move the unit get an alert order added at the end.
    if (!p->has_moving_command()) command.m_orders.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, -1));
    c.enter_busy();
    c.send_command(command, true);
    c.leave_busy();
    return true;
  }
  return false;
}

// Takes back the last square picked for a path or patrol. False means there was nothing to take
// back: no pick, a target pick, or an empty list.
bool order_point_editor_unpick() {
  OrderPointEditor* e = g_picking;
  if (!e || (e->pick != PICK_EDITOR_PATH && e->pick != PICK_EDITOR_PATROL) || e->queue.locations().empty()) return false;
  e->queue.locations().pop_back();
  e->queue.fill_location_list(e->pick == PICK_EDITOR_PATH ? IDC_PATH_LIST : IDC_PATROL_LIST);
  e->modified = true;
  return true;
}

// The editor's live list, not a copy; it must not be kept after the editor closes. Null outside a
// path or patrol pick.
const std::vector<MapLoc>* order_point_editor_pick_path() {
  if (!g_picking || (g_picking->pick != PICK_EDITOR_PATH && g_picking->pick != PICK_EDITOR_PATROL)) return nullptr;
  return &g_picking->queue.locations();
}

bool order_point_editor_picking() { return g_picking != nullptr; }

// Hands a map square to the picking editor; false means that no pick took it. For a path or
// patrol, square 12, 7 is added to the list, but with activated set it only fills the X and Y
// fields with "12" and "7".
bool order_point_editor_pick(MapLoc square, bool activated) {
  OrderPointEditor* e = g_picking;
  if (!e) return false;
  const auto pick_square = [&](int list, int x_id, int y_id) {
    if (activated) {
      set_dialog_item_text(e->window, x_id, std::to_string(square.x));
      set_dialog_item_text(e->window, y_id, std::to_string(square.y));
      return;
    }
    e->queue.locations().push_back(square);
    e->queue.fill_location_list(list);
    e->modified = true;
  };
  switch (e->pick) {
    case PICK_EDITOR_PATH: pick_square(IDC_PATH_LIST, IDC_PATH_X, IDC_PATH_Y); return true;
    case PICK_EDITOR_PATROL: pick_square(IDC_PATROL_LIST, IDC_PATROL_X, IDC_PATROL_Y); return true;
    case PICK_EDITOR_TARGET: {
      Hwnd list = dialog_item(e->window, IDC_TARGET_LIST);
      // The rows carry unit ids, which are looked up again here, so a row whose unit is gone is
      // passed over. The first unit on the square is selected. The click counts as used even if
      // none stands there.
      for (int row = 0; row < list_view_count(list); ++row) {
        const GameUnit* u = e->client.find_unit(static_cast<int32_t>(list_view_item_data(list, row)));
        if (u && same_square(u->m_loc, square)) {
          list_view_set_selected(list, row, true);
          list_view_ensure_visible(list, row);
          break;
        }
      }
      return true;
    }
  }
  return false;
}
