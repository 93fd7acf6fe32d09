/*
 * Edits a list of unit orders through one dialog window and an optional twin that shows the same
 * data. The chosen kind of order decides which panel of fields is visible; the fields are filled
 * with defaults or from an existing order, and a queue button turns them back into an order and
 * puts it into the list. Squares and cargo being assembled live in the editor and not in the
 * controls, so both windows are redrawn from them. The current order is a plain pointer into the
 * owned list and must be moved or cleared before its order is freed. Guard flags keep changes made
 * by the code from being handled as the user's.
 */
#include "playclient/queue_editor.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Source/game_play_interface.h"
#include "playclient/orders_script_file.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/unit_order_draw.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

// The position in this array is the direction given to MoveOrder, so the sequence matters: button
// 1435 stands at index 2 and gives direction 2.
constexpr int kDirectionIds[] = {1433, 1434, 1435, 1436, 1437, 1438, 1439, 1440, 1441};

// City types don't count as carriers here, even when they have a can_carry list.
bool carries_anything(const UnitType& t) { return !t.can_carry.empty() && !t.is_city_type; }
bool surface_class(const UnitType& t) {
  return t.class_info == UC_GROUND || t.class_info == UC_LAND_ONLY || t.class_info == UC_SEA_ONLY;
}

// Null for a negative id as well as for a missing unit database, so callers need a single check.
const UnitType* type_of(const GamePlayInterface& m, int32_t id) {
  return m.m_unit_db && id >= 0 ? m.m_unit_db->find_type(BasicId(id)) : nullptr;
}

std::string short_name(const GamePlayInterface& m, int32_t id) {
  const UnitType* t = type_of(m, id);
  return t && t->short_name ? t->short_name : "??";
}

std::string unit_label(const GameUnit& u) {
  if (u.m_name.get() && *u.m_name.get()) return u.m_name.get();
  return u.m_type_rec && u.m_type_rec->long_name ? u.m_type_rec->long_name : "Unit";
}

std::string square_text(MapLoc l) {
  char text[32];
  std::snprintf(text, sizeof text, "[%d, %d]", static_cast<int>(l.x), static_cast<int>(l.y));
  return text;
}

// Reads the leading number and ignores the rest: "12 turns" gives 12, and text without a number
// gives 0.
int32_t parse_number(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

bool checked(Hwnd w, int id) { return dialog_button_checked(w, id) == BST_CHECKED; }

}  // namespace

// The one mapping from order kind to fields. Filling, showing and building all go through it, so a
// kind moved to another panel needs matching cases in fill_panel and build_order. Kinds outside
// the table have no panel; valid kinds without fields of their own get PANEL_PLAIN.
OrderPanel order_panel_for_kind(int kind) {
  if (kind < 0 || kind >= ORDER_KIND_COUNT) return PANEL_NONE;
  switch (kind) {
    case ORDER_PRODUCING: return PANEL_PRODUCTION;
    case ORDER_BUILDING: return PANEL_CONSTRUCTION;
    case ORDER_MOVE_TO:
    case ORDER_SWEEP_MINES:
    case ORDER_PATROL_LOCATION:
    case ORDER_BUILD_ROAD_PATH:
    case ORDER_LAY_MINES:
    case ORDER_RANGE_FIRE: return PANEL_PATH;
    case ORDER_PATROL_PATH: return PANEL_BASED_PATROL;
    case ORDER_LOAD:
    case ORDER_UNLOAD: return PANEL_CARGO;
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT:
    case ORDER_MAINTAIN_POS: return PANEL_TARGET;
    case ORDER_PROD_EFF_TO:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS: return PANEL_VALUE;
    case ORDER_MOVE: return PANEL_MOVE;
    default: return PANEL_PLAIN;
  }
}

// Decides from the type's abilities alone, not from a unit's present state. A road builder with
// speed 0, for example, is offered ORDER_BUILD_ROAD but not ORDER_BUILD_ROAD_PATH, which needs
// movement too.
bool order_kind_offered(int kind, const UnitType& t) {
  const bool moves = t.speed != 0;
  switch (kind) {
    case ORDER_LAUNCH: return t.class_info == UC_ORBITAL;
    case ORDER_REENTER: return t.can_reenter;
    case ORDER_LAND:
    case ORDER_TAKEOFF: return t.can_land;
    case ORDER_SENTRY:
    case ORDER_SLEEP:
    case ORDER_REST_FULL:
    case ORDER_REST:
    case ORDER_REPEAT:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS: return true;
    case ORDER_UNLOAD_ALL:
    case ORDER_LOAD_ALL:
    case ORDER_LOAD_ALL_ND:
    case ORDER_UNLOAD_TILL_EMPTY:
    case ORDER_LOAD_TILL_FULL:
    case ORDER_LOAD_TILL_FULL_ND:
    case ORDER_LOAD:
    case ORDER_UNLOAD: return carries_anything(t);
    case ORDER_DIG_IN: return t.can_dig_in;
    case ORDER_DESTROY_ROAD: return t.destroys_roads;
    case ORDER_EXPLORE:
    case ORDER_GO_HOME:
    case ORDER_MOVE_TO:
    case ORDER_PATROL_PATH:
    case ORDER_PATROL_LOCATION:
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT:
    case ORDER_MAINTAIN_POS:
    case ORDER_MOVE: return moves;
    case ORDER_DROP: return !t.is_city_type && t.portage_capacity != 0;
    // Picking up also needs a surface class, unlike dropping.
    case ORDER_PICKUP: return !t.is_city_type && surface_class(t) && t.portage_capacity != 0;
    case ORDER_CHANGE: return t.can_morph;
    case ORDER_DETONATE: return t.can_detonate;
    case ORDER_REPAIR_HOST: return !t.repair.empty();
    case ORDER_DIVE: return t.can_dive;
    case ORDER_RISE: return t.can_rise;
    case ORDER_EXPLOIT: return t.can_exploit;
    case ORDER_SUPPLY_PRODUCER:
    case ORDER_SUPPLY_DRAIN: return t.can_supply;
    case ORDER_PRODUCING:
    case ORDER_PROD_EFF_TO: return t.is_producer;
    case ORDER_BUILDING: return t.is_constructor;
    case ORDER_SWEEP_MINES: return t.disables_mines && t.scans_mines;
    case ORDER_BUILD_ROAD_PATH: return t.builds_roads && moves;
    case ORDER_LAY_MINES: return t.builds_mines && moves;
    case ORDER_RANGE_FIRE: return t.fire_range != 0 && t.fire_damage != 0;
    case ORDER_BUILD_ROAD: return t.builds_roads;
    case ORDER_MINE: return t.builds_mines;
    default: return false;  // Alert and kinds outside the table
  }
}

// Appends to the list without clearing it. A null type means no restriction, so all kinds go in,
// including those order_kind_offered refuses for every type.
void list_order_kinds_for_type(std::vector<int>& kinds, const UnitType* type) {
  for (int k = 0; k < ORDER_KIND_COUNT; ++k)
    if (!type || order_kind_offered(k, *type)) kinds.push_back(k);
}

// The lists are static, so the returned references stay valid. Panels may share controls:
// IDC_NUMBER belongs to both the production and the value panel.
const std::vector<int>& order_panel_controls(OrderPanel panel) {
  static const std::vector<int> none;
  static const std::vector<int> production = {IDC_TYPE_BOX, IDC_NUMBER, IDC_NUMBER_CAPTION, IDC_UNLIMITED};
  static const std::vector<int> construction = {IDC_TYPE_BOX};
  static const std::vector<int> cargo = {IDC_CARGO_LIST,           IDC_CARGO_TYPE,   IDC_CARGO_AMOUNT,
                                         IDC_CARGO_AMOUNT_CAPTION, IDC_CARGO_AMOUNT_U, IDC_CARGO_WAIT,
                                         IDC_CARGO_WAIT_CAPTION,   IDC_CARGO_WAIT_U, IDC_CARGO_ADD,
                                         IDC_CARGO_REMOVE};
  static const std::vector<int> target = {IDC_TARGET_LIST, IDC_TARGET_SELECT};
  static const std::vector<int> path = {IDC_PATH_LIST, IDC_PATH_X,      IDC_PATH_X_CAPTION, IDC_PATH_Y,     IDC_PATH_Y_CAPTION,
                                        IDC_PATH_ADD,  IDC_PATH_REMOVE, IDC_PATH_CLEAR,     IDC_PATH_SELECT};
  static const std::vector<int> move = {1433, 1434, 1435, 1436, 1437, 1438, 1439, 1440, 1441, IDC_MOVE_FORCED};
  static const std::vector<int> value = {IDC_NUMBER, IDC_NUMBER_CAPTION};
  static const std::vector<int> patrol = {IDC_PATROL_BASE, IDC_PATROL_LIST,      IDC_PATROL_X,   IDC_PATROL_X_CAPTION,
                                          IDC_PATROL_Y,    IDC_PATROL_Y_CAPTION, IDC_PATROL_ADD, IDC_PATROL_REMOVE,
                                          IDC_PATROL_CLEAR, IDC_PATROL_SELECT};
  switch (panel) {
    case PANEL_PRODUCTION: return production;
    case PANEL_CONSTRUCTION: return construction;
    case PANEL_CARGO: return cargo;
    case PANEL_TARGET: return target;
    case PANEL_PATH: return path;
    case PANEL_MOVE: return move;
    case PANEL_VALUE: return value;
    case PANEL_BASED_PATROL: return patrol;
    default: return none;
  }
}

const std::vector<int>& all_order_panel_controls() {
  static const std::vector<int> all = [] {
    // The set drops the ids that several panels share, so each control is shown or hidden once.
    std::set<int> ids;
    for (OrderPanel p : {PANEL_PRODUCTION, PANEL_CONSTRUCTION, PANEL_CARGO, PANEL_TARGET, PANEL_PATH, PANEL_MOVE,
                         PANEL_VALUE, PANEL_BASED_PATROL})
      for (int id : order_panel_controls(p)) ids.insert(id);
    return std::vector<int>(ids.begin(), ids.end());
  }();
  return all;
}

std::string cargo_entry_text(int32_t type, int32_t count, const GamePlayInterface& m) {
  std::string abbreviation = "**";
  if (type >= 0) {
    const UnitType* t = type_of(m, type);
    abbreviation = t && t->abbreviation ? t->abbreviation : short_name(m, type);
  }
  char text[80];
  if (count == INT_MAX)
    std::snprintf(text, sizeof text, "[%s] - %s", abbreviation.c_str(), "U");
  else
    std::snprintf(text, sizeof text, "[%s] - %d", abbreviation.c_str(), static_cast<int>(count));
  return text;
}

std::string queue_row_text(const UnitOrder& order, const GamePlayInterface& m) {
  return describe_command(order, MapLoc(), m, false);
}

// ---- QueueEditor

QueueEditor::QueueEditor(GamePlayInterface& model, bool point_editor) : m_model(model), m_point_editor(point_editor) {}

// Either handle may be null; the editor does not own the windows.
void QueueEditor::attach(Hwnd window, Hwnd twin) {
  m_window = window;
  m_twin = twin;
}

// Runs f on the main window, then on the twin, skipping a null one. As f may run twice, or not at
// all, changes to the editor's own data belong outside it.
template <class F>
void QueueEditor::each(F&& f) const {
  if (m_window) f(m_window);
  if (m_twin) f(m_twin);
}

// Keeps the id and not the pointer; unit() looks it up on each use, so no pointer is held to a
// unit that may have gone.
void QueueEditor::set_unit(const GameUnit* unit) { m_unit_id = unit ? unit->m_unit_id : -1; }

const GameUnit* QueueEditor::unit() const { return m_unit_id >= 0 ? m_model.find_unit(m_unit_id) : nullptr; }

// Takes the orders over without copying or refreshing the list. The current order is looked up
// after the move, in the new list; an index out of range gives none.
void QueueEditor::replace(OrderList orders, int32_t current) {
  m_orders = std::move(orders);
  m_current = current >= 0 && static_cast<size_t>(current) < m_orders.size() ? m_orders[static_cast<size_t>(current)].get()
                                                                            : nullptr;
}

// Resets the data and leaves the controls as they are; a caller that wants the windows to follow
// must refill them.
void QueueEditor::clear() {
  m_orders.clear();
  m_current = nullptr;
  m_selected_kind = -1;
  m_panel = PANEL_NONE;
  m_locations.clear();
  m_cargo.clear();
}

// Works on clones, so edits don't touch the caller's orders.
void QueueEditor::load(const OrderList& orders, int32_t current) {
  m_orders = clone_orders(orders);
  m_current = current >= 0 && static_cast<size_t>(current) < m_orders.size() ? m_orders[static_cast<size_t>(current)].get()
                                                                            : nullptr;
  fill_queue_list(-1);
}

// Offers a new set of kinds and drops the old choice. The guard makes kind_selected ignore
// notifications while the boxes are refilled. Each row stores its kind as item data, since the row
// number need not equal the kind.
void QueueEditor::reset_kinds(const std::vector<int>& kinds) {
  m_kinds = kinds;
  m_selected_kind = -1;
  m_panel = PANEL_NONE;
  m_kind_guard = true;
  each([&](Hwnd w) {
    Hwnd box = dialog_item(w, IDC_KIND_BOX);
    combo_reset(box);
    for (int k : m_kinds) {
      const int i = combo_add_string(box, order_kind_name(k));
      combo_set_item_data(box, i, static_cast<LParam>(k));
    }
    combo_set_cur_sel(box, -1);
  });
  m_kind_guard = false;
}

// Reads the main window; the twin's selection is kept in step by control().
int QueueEditor::selected_row() const { return m_window ? list_box_cur_sel(dialog_item(m_window, IDC_QUEUE_LIST)) : -1; }

int32_t QueueEditor::current_index() const { return orders_script_index(m_orders, m_current); }

// Rebuilds the list in both windows and selects the given row, or none for -1. Rows hold plain
// pointers to the orders, so this must follow each change of m_orders; otherwise draw_queue_row
// would read an order that has been freed.
void QueueEditor::fill_queue_list(int row) {
  each([&](Hwnd w) {
    Hwnd list = dialog_item(w, IDC_QUEUE_LIST);
    list_box_reset(list);
    list_box_set_horizontal_extent(list, 0);
    Hdc dc = get_dc(w);
    // At least 1, so that the width estimate can't drop to zero.
    const int average = std::max(1, text_metrics(dc).ave_char_width);
    release_dc(w, dc);
    int widest = 0;
    for (size_t i = 0; i < m_orders.size(); ++i) {
      const std::string text = queue_row_text(*m_orders[i], m_model);
      const int at = list_box_insert_string(list, static_cast<int>(i), text);
      list_box_set_item_data(list, at, reinterpret_cast<LParam>(m_orders[i].get()));
      // An estimate from the average character: 40 characters at 6 pixels give an extent of 240.
      // The extent grows with the widest row so far.
      const int width = static_cast<int>(text.size()) * average;
      if (width > widest) {
        widest = width;
        list_box_set_horizontal_extent(list, widest);
      }
    }
    list_box_set_cur_sel(list, row);
  });
}

// If m_panel_shower is set it replaces the whole default handling. Otherwise the full set of panel
// controls is walked, and those not in the current panel are hidden.
void QueueEditor::show_panel_controls() {
  if (m_panel_shower) {
    m_panel_shower();
    return;
  }
  const std::vector<int>& shown = order_panel_controls(m_panel);
  each([&](Hwnd w) {
    for (int id : all_order_panel_controls())
      show_window(dialog_item(w, id), std::find(shown.begin(), shown.end(), id) != shown.end() ? SW_SHOW : SW_HIDE);
  });
}

// Answers a choice in the kind box of either window. The panel is refilled when the kind really
// changes, so choosing the same kind again keeps what was entered.
void QueueEditor::kind_selected(Hwnd from) {
  if (m_kind_guard || !m_window) return;
  m_kind_guard = true;
  Hwnd w = source(from);
  Hwnd box = dialog_item(w, IDC_KIND_BOX);
  const int sel = combo_cur_sel(box);
  if (sel < 0) {
    m_selected_kind = -1;
    m_panel = PANEL_NONE;
  } else {
    const int kind = static_cast<int>(combo_item_data(box, sel));
    // The row number can be copied because reset_kinds fills both boxes in the same order.
    if (Hwnd other = w == m_window ? m_twin : m_window) combo_set_cur_sel(dialog_item(other, IDC_KIND_BOX), sel);
    if (kind != m_selected_kind) {
      m_panel = order_panel_for_kind(kind);
      m_selected_kind = kind;
      fill_panel(nullptr);
    }
  }
  m_kind_guard = false;
  show_panel_controls();
}

// Offers the types that can be produced or constructed. The point editor goes by no single unit
// and collects from every type in the database, sorted and without duplicates; otherwise the shown
// unit's type decides, in its own order.
void QueueEditor::fill_type_box(bool production, const UnitOrder* order) {
  std::vector<int32_t> candidates;
  if (m_point_editor) {
    std::set<int32_t> ids;
    if (m_model.m_unit_db)
      for (const UnitType* t : m_model.m_unit_db->types) {
        if (!t) continue;
        if (production && t->is_producer)
          for (const TypeValuePair& p : t->production) ids.insert(p.type.Value());
        if (!production && t->is_constructor)
          for (const TypeValue& c : t->construction) ids.insert(c.type.Value());
      }
    candidates.assign(ids.begin(), ids.end());
  } else if (const GameUnit* u = unit(); u && u->m_type_rec) {
    if (production)
      for (const TypeValuePair& p : u->m_type_rec->production) candidates.push_back(p.type.Value());
    else
      for (const TypeValue& c : u->m_type_rec->construction) candidates.push_back(c.type.Value());
  }
  // The class check must come before the cast, since the order may be of another class.
  const ProductionOrder* p =
      order && order->has_members_of(OrderClass::PRODUCTION) ? static_cast<const ProductionOrder*>(order) : nullptr;
  each([&](Hwnd w) {
    Hwnd box = dialog_item(w, IDC_TYPE_BOX);
    combo_reset(box);
    int select = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (!m_model.is_type_allowed(BasicId(candidates[i]))) continue;
      const int at = combo_add_string(box, short_name(m_model, candidates[i]));
      combo_set_item_data(box, at, static_cast<LParam>(candidates[i]));
      // An order's product is selected if there is one, otherwise the first candidate. The row is
      // taken from at, since skipped types make it differ from i.
      if (p ? p->m_product.Value() == candidates[i] : i == 0) select = at;
    }
    combo_set_cur_sel(box, select);
  });
}

void QueueEditor::fill_cargo_list() {
  each([&](Hwnd w) {
    Hwnd list = dialog_item(w, IDC_CARGO_LIST);
    list_box_reset(list);
    for (const CargoEntry& e : m_cargo) list_box_add_string(list, cargo_entry_text(e.type, e.count, m_model));
  });
}

// Lists the local player's units with their ids as item data, from which build_order finds the
// target.
void QueueEditor::fill_unit_list() {
  each([&](Hwnd w) {
    Hwnd list = dialog_item(w, IDC_TARGET_LIST);
    // The columns outlive list_view_delete_all, so they are inserted on the first fill alone.
    if (list_view_column_count(list) == 0) {
      list_view_insert_column(list, 0, "Name", 122);
      list_view_insert_column(list, 1, "Type", 44);
      list_view_insert_column(list, 2, "Loc", 56);
    }
    list_view_delete_all(list);
    for (const auto& [id, u] : m_model.m_units) {
      if (!u || u->m_owner != m_model.m_player_position) continue;
      const int row = list_view_insert_item(list, list_view_count(list), unit_label(*u), static_cast<LParam>(id));
      list_view_set_item_text(list, row, 1, u->m_type_rec && u->m_type_rec->abbreviation ? u->m_type_rec->abbreviation : "");
      list_view_set_item_text(list, row, 2, square_text(u->m_loc));
    }
  });
}

// Offers the player's other units that can carry the shown one, and selects base if it is among
// them. Without a shown unit the box stays empty, and build_order then makes no based patrol.
void QueueEditor::fill_patrol_bases(const GameUnit* base) {
  each([&](Hwnd w) {
    Hwnd box = dialog_item(w, IDC_PATROL_BASE);
    combo_reset(box);
    const GameUnit* shown = unit();
    if (!shown || !m_model.m_unit_db) return;
    for (const auto& [id, u] : m_model.m_units) {
      if (!u || u->m_owner != m_model.m_player_position || u.get() == shown) continue;
      if (!m_model.m_unit_db->can_carry(u->m_type, shown->m_type)) continue;
      const int at = combo_add_string(box, unit_label(*u));
      combo_set_item_data(box, at, static_cast<LParam>(id));
      if (u.get() == base) combo_set_cur_sel(box, at);
    }
  });
}

int QueueEditor::fill_location_list(int control) {
  each([&](Hwnd w) {
    Hwnd list = dialog_item(w, control);
    list_box_reset(list);
    for (const MapLoc& l : m_locations) list_box_add_string(list, square_text(l));
  });
  return static_cast<int>(m_locations.size());
}

// Fills the fields of m_panel, which must be set beforehand. A null order gives the defaults; an
// order of the fitting class gives its own values. Visibility is left to show_panel_controls.
void QueueEditor::fill_panel(const UnitOrder* order) {
  each([&](Hwnd w) {
    set_button_state(w, IDC_PATH_SELECT, 0);
    set_button_state(w, IDC_PATROL_SELECT, 0);
  });
  const GameUnit* shown = unit();
  // The coordinates start at the shown unit's square, or at m_square when there is no unit.
  const MapLoc square = shown ? shown->m_loc : m_square;
  const auto set_xy = [&](int x_id, int y_id) {
    each([&](Hwnd w) {
      set_dialog_item_text(w, x_id, std::to_string(square.x));
      set_dialog_item_text(w, y_id, std::to_string(square.y));
    });
  };
  switch (m_panel) {
    case PANEL_PRODUCTION: {
      fill_type_box(true, order);
      const auto* p = order && order->has_members_of(OrderClass::PRODUCTION) ? static_cast<const ProductionOrder*>(order)
                                                                             : nullptr;
      // A count of 5 enables the field with "5" and unchecks the unlimited box. Without an order,
      // or with INT_MAX, the field shows "1" but is disabled and the box is checked.
      const bool limited = p && p->m_count != INT_MAX;
      each([&](Hwnd w) {
        set_dialog_item_text(w, IDC_NUMBER, limited ? std::to_string(p->m_count) : "1");
        enable_window(dialog_item(w, IDC_NUMBER), limited);
        check_dialog_button(w, IDC_UNLIMITED, limited ? 0 : BST_CHECKED);
      });
      break;
    }
    case PANEL_CONSTRUCTION: fill_type_box(false, order); break;
    case PANEL_PATH:
      m_locations.clear();
      if (order && order->has_members_of(OrderClass::PATH)) m_locations = static_cast<const PathOrder*>(order)->m_path;
      fill_location_list(IDC_PATH_LIST);
      set_xy(IDC_PATH_X, IDC_PATH_Y);
      break;
    case PANEL_BASED_PATROL: {
      const auto* o = order && order->has_members_of(OrderClass::TARGET_PATH) ? static_cast<const TargetPathOrder*>(order)
                                                                             : nullptr;
      const GameUnit* base = o ? m_model.find_unit(o->m_target_id) : nullptr;
      m_locations.clear();
      if (base)
        for (const Waypoint& wp : o->m_waypoints) {
          // Waypoints are kept relative to the base and their offsets are subtracted: with the
          // base at [10, 10], an offset of (-3, 2) leads to [13, 8]. Squares that valid_loc
          // refuses are left out.
          MapLoc l = base->m_loc;
          if (m_model.valid_loc(l, -wp.dx, -wp.dy)) m_locations.push_back(l);
        }
      fill_patrol_bases(base);
      fill_location_list(IDC_PATROL_LIST);
      set_xy(IDC_PATROL_X, IDC_PATROL_Y);
      break;
    }
    case PANEL_CARGO: {
      m_cargo.clear();
      if (order && order->has_members_of(OrderClass::CARGO)) {
        const auto* o = static_cast<const CargoOrder*>(order);
        // Types and counts run in parallel under one index. Each entry goes in at the front, as
        // with the Add button, so the order's last entry heads the list.
        for (size_t i = 0; i < o->m_cargo_types.size(); ++i)
          m_cargo.insert(m_cargo.begin(), CargoEntry{o->m_cargo_types[i], o->m_cargo_counts[i]});
      }
      fill_cargo_list();
      std::vector<int32_t> types;
      if (m_point_editor) {
        std::set<int32_t> ids;
        if (m_model.m_unit_db)
          for (const UnitType* t : m_model.m_unit_db->types)
            if (t)
              for (const TransportEntry& e : t->can_carry) ids.insert(e.type.Value());
        types.assign(ids.begin(), ids.end());
      } else if (shown && shown->m_type_rec) {
        for (const TransportEntry& e : shown->m_type_rec->can_carry) types.push_back(e.type.Value());
      }
      each([&](Hwnd w) {
        Hwnd box = dialog_item(w, IDC_CARGO_TYPE);
        combo_reset(box);
        for (int32_t t : types) {
          const int at = combo_add_string(box, short_name(m_model, t));
          combo_set_item_data(box, at, static_cast<LParam>(t));
        }
        // The point editor preselects the first type; for a unit nothing is selected, and Add does
        // nothing until the player chooses.
        combo_set_cur_sel(box, m_point_editor && !types.empty() ? 0 : -1);
        for (int id : {IDC_CARGO_AMOUNT_U, IDC_CARGO_WAIT_U}) check_dialog_button(w, id, 0);
        for (int id : {IDC_CARGO_AMOUNT, IDC_CARGO_WAIT}) {
          enable_window(dialog_item(w, id), true);
          set_dialog_item_text(w, id, "1");
        }
      });
      break;
    }
    case PANEL_TARGET: fill_unit_list(); break;
    case PANEL_VALUE:
      // The production panel shares this field and may have left it disabled.
      each([&](Hwnd w) { enable_window(dialog_item(w, IDC_NUMBER), true); });
      break;
    case PANEL_MOVE:
      each([&](Hwnd w) { select_button_in_group(w, IDC_MOVE_N); });
      break;
    default: break;
  }
}

int QueueEditor::number_in(Hwnd w, int id) const { return parse_number(dialog_item_text(w, id)); }

// Builds an order from the fields of the window the event came from, with squares and cargo taken
// from the editor's shared lists. Null means that something needed is missing; queue_button then
// leaves the queue alone.
std::unique_ptr<UnitOrder> QueueEditor::build_order(Hwnd from) const {
  Hwnd w = source(from);
  if (!w) return nullptr;
  Hwnd box = dialog_item(w, IDC_KIND_BOX);
  const int sel = combo_cur_sel(box);
  if (sel < 0) return nullptr;
  const int kind = static_cast<int>(combo_item_data(box, sel));
  const auto selected_type = [&]() -> int32_t {
    Hwnd types = dialog_item(w, IDC_TYPE_BOX);
    const int i = combo_cur_sel(types);
    return i < 0 ? -1 : static_cast<int32_t>(combo_item_data(types, i));
  };
  switch (order_panel_for_kind(kind)) {
    case PANEL_PLAIN: return std::make_unique<UnitOrder>(kind);
    case PANEL_PRODUCTION: {
      // INT_MAX stands for unlimited, the same value that fill_panel tests for.
      const int32_t count = checked(w, IDC_UNLIMITED) ? INT_MAX : number_in(w, IDC_NUMBER);
      const int32_t type = selected_type();
      if (type < 0) return nullptr;
      return std::make_unique<ProductionOrder>(kind, BasicId(type), -1, -1, count, count);
    }
    case PANEL_CONSTRUCTION: {
      const int32_t type = selected_type();
      if (type < 0) return nullptr;
      return std::make_unique<ProductionOrder>(kind, BasicId(type), -1, -1, -1, -1);
    }
    case PANEL_CARGO: {
      if (m_cargo.empty()) return nullptr;
      const int32_t wait = checked(w, IDC_CARGO_WAIT_U) ? INT_MAX : number_in(w, IDC_CARGO_WAIT);
      auto o = std::make_unique<CargoOrder>(kind, wait);
      for (const CargoEntry& e : m_cargo) {
        o->m_cargo_types.push_back(e.type);
        o->m_cargo_counts.push_back(e.count);
      }
      return o;
    }
    case PANEL_TARGET: {
      Hwnd list = dialog_item(w, IDC_TARGET_LIST);
      const int row = list_view_next_selected(list);
      if (row < 0) return nullptr;
      const auto target_id = static_cast<int32_t>(list_view_item_data(list, row));
      const GameUnit* target = m_model.find_unit(target_id);
      if (!target) return nullptr;
      // Keeping a position needs the offset between the target and the shown unit as well; the
      // other target orders need just the id. In the point editor the offset stays 0, 0.
      if (kind != ORDER_MAINTAIN_POS) return std::make_unique<TargetUnitOrder>(kind, target_id);
      int dx = 0, dy = 0;
      if (const GameUnit* shown = unit(); shown && !m_point_editor)
        target->m_loc.delta(shown->m_loc, dx, dy, m_model.m_wrap_x, m_model.m_wrap_y, m_model.m_width,
                            m_model.m_height);
      return std::make_unique<OffsetTargetOrder>(kind, target_id, dx, dy);
    }
    case PANEL_PATH:
      if (m_locations.empty()) return nullptr;
      return std::make_unique<PathOrder>(kind, m_locations, -1);
    case PANEL_MOVE:
      // Takes the first pressed button in array order; its index is the direction.
      for (int d = 0; d < 9; ++d)
        if (button_state(w, kDirectionIds[d]))
          return std::make_unique<MoveOrder>(ORDER_MOVE, d, checked(w, IDC_MOVE_FORCED));
      return nullptr;
    case PANEL_VALUE: {
      const int32_t value = number_in(w, IDC_NUMBER);
      // Also catches an empty or non-numeric field, which parses as 0.
      if (value <= 0) return nullptr;
      return std::make_unique<ValueOrder>(kind, value);
    }
    case PANEL_BASED_PATROL: {
      Hwnd bases = dialog_item(w, IDC_PATROL_BASE);
      const int i = combo_cur_sel(bases);
      if (m_locations.empty() || i < 0) return nullptr;
      const auto base_id = static_cast<int32_t>(combo_item_data(bases, i));
      const GameUnit* base = m_model.find_unit(base_id);
      // The base may have gone since the box was filled, and without its square no offsets can be
      // worked out.
      if (!base) return nullptr;
      std::vector<Waypoint> offsets;
      // Turns absolute squares into offsets against the base; fill_panel reverses this when the
      // order is copied back. The wrap flags and the map's size go along because the distance
      // depends on them.
      for (const MapLoc& l : m_locations) {
        Waypoint wp;
        l.delta(base->m_loc, wp.dx, wp.dy, m_model.m_wrap_x, m_model.m_wrap_y, m_model.m_width,
                m_model.m_height);
        offsets.push_back(wp);
      }
      return std::make_unique<TargetPathOrder>(kind, base_id, 0, offsets);
    }
    default: return nullptr;
  }
}

// Loads an existing order into the fields. Returns false and changes nothing if its kind is not in
// the box.
bool QueueEditor::copy_to_panel(const UnitOrder& order) {
  if (!m_window) return false;
  Hwnd box = dialog_item(m_window, IDC_KIND_BOX);
  int item = -1;
  for (int i = 0; i < combo_count(box) && item < 0; ++i)
    if (static_cast<int>(combo_item_data(box, i)) == order.m_kind) item = i;
  if (item < 0) return false;
  // Under the guard kind_selected can't run and overwrite the order's values with defaults.
  m_kind_guard = true;
  each([&](Hwnd w) { combo_set_cur_sel(dialog_item(w, IDC_KIND_BOX), item); });
  m_selected_kind = order.m_kind;
  m_panel = order_panel_for_kind(order.m_kind);
  fill_panel(&order);
  m_kind_guard = false;
  return true;
}

// Carries out a queue button and returns true if the queue or its current mark changed. Copying to
// the panel returns false, since it changes just the fields.
bool QueueEditor::queue_button(int id, Hwnd from) {
  const int row = source(from) ? list_box_cur_sel(dialog_item(source(from), IDC_QUEUE_LIST)) : -1;
  const int n = static_cast<int>(m_orders.size());
  const bool has_row = row >= 0 && row < n;
  const auto at = [&](int i) { return m_orders.begin() + i; };
  switch (id) {
    case IDC_QUEUE_BEFORE: {
      auto order = build_order(from);
      if (!order) return false;
      // Without a selected row the order goes to the front. Otherwise the selection moves on with
      // the old order: inserting at row 2 pushes that order to row 3, which is selected again.
      m_orders.insert(at(has_row ? row : 0), std::move(order));
      fill_queue_list(has_row ? row + 1 : -1);
      return true;
    }
    case IDC_QUEUE_AFTER: {
      auto order = build_order(from);
      if (!order) return false;
      // Without a selected row the order goes to the end. The selected row keeps its number, as
      // the insertion lies behind it.
      m_orders.insert(has_row ? at(row + 1) : m_orders.end(), std::move(order));
      fill_queue_list(row);
      return true;
    }
    case IDC_QUEUE_REPLACE: {
      if (!has_row) return false;
      auto order = build_order(from);
      if (!order) return false;
      // The mark passes to the replacement before the next line frees the old order; afterwards
      // m_current would point to freed memory.
      if (m_current == m_orders[static_cast<size_t>(row)].get()) m_current = order.get();
      m_orders[static_cast<size_t>(row)] = std::move(order);
      fill_queue_list(row);
      return true;
    }
    case IDC_QUEUE_UP:
      if (!has_row || row == 0) return false;
      // The swap exchanges the owning pointers, not the orders, so m_current still names the same
      // order and its mark moves along.
      std::swap(m_orders[static_cast<size_t>(row)], m_orders[static_cast<size_t>(row - 1)]);
      fill_queue_list(row - 1);
      return true;
    case IDC_QUEUE_DOWN:
      if (!has_row || row == n - 1) return false;
      std::swap(m_orders[static_cast<size_t>(row)], m_orders[static_cast<size_t>(row + 1)]);
      fill_queue_list(row + 1);
      return true;
    case IDC_QUEUE_DELETE:
      if (!has_row) return false;
      // Must come before the erase, which frees the order.
      if (m_current == m_orders[static_cast<size_t>(row)].get()) m_current = nullptr;
      m_orders.erase(at(row));
      fill_queue_list(-1);
      return true;
    case IDC_QUEUE_CLEAR:
      if (m_orders.empty()) return false;
      m_orders.clear();
      m_current = nullptr;
      fill_queue_list(-1);
      return true;
    case IDC_QUEUE_CURRENT:
      if (!has_row || m_current == m_orders[static_cast<size_t>(row)].get()) return false;
      m_current = m_orders[static_cast<size_t>(row)].get();
      // The rows are unchanged, so a redraw is enough to move the mark.
      each([&](Hwnd w) { invalidate(dialog_item(w, IDC_QUEUE_LIST)); });
      return true;
    case IDC_QUEUE_COPY:
      if (has_row && copy_to_panel(*m_orders[static_cast<size_t>(row)])) show_panel_controls();
      return false;
  }
  return false;
}

// Handles the controls of the panels and lists. The window the event came from is read, and the
// result is carried over to the other so that both show the same.
void QueueEditor::control(int id, unsigned code, Hwnd from) {
  Hwnd w = source(from);
  if (!w) return;
  Hwnd other = w == m_window ? m_twin : m_window;
  const auto add_square = [&](int x_id, int y_id, int list) {
    // The cast turns a negative entry into a large number, so the upper bound check covers it too:
    // -1 becomes 65535.
    const auto x = static_cast<uint16_t>(number_in(w, x_id));
    const auto y = static_cast<uint16_t>(number_in(w, y_id));
    if (x >= m_model.m_width || y >= m_model.m_height) return;
    m_locations.push_back(MapLoc(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    fill_location_list(list);
  };
  const auto remove_square = [&](int list) {
    const int i = list_box_cur_sel(dialog_item(w, list));
    // Covers both no selection and a row that the list of squares no longer has.
    if (i < 0 || static_cast<size_t>(i) >= m_locations.size()) return;
    m_locations.erase(m_locations.begin() + i);
    fill_location_list(list);
  };
  const auto follow_check = [&](int box, int field) {
    // The state is read once from the window that was clicked and then given to both; a checked
    // box disables its number field.
    const bool on = checked(w, box);
    each([&](Hwnd v) {
      check_dialog_button(v, box, on ? BST_CHECKED : 0);
      enable_window(dialog_item(v, field), !on);
    });
  };
  switch (id) {
    case IDC_PATH_ADD: add_square(IDC_PATH_X, IDC_PATH_Y, IDC_PATH_LIST); return;
    case IDC_PATROL_ADD: add_square(IDC_PATROL_X, IDC_PATROL_Y, IDC_PATROL_LIST); return;
    case IDC_PATH_REMOVE: remove_square(IDC_PATH_LIST); return;
    case IDC_PATROL_REMOVE: remove_square(IDC_PATROL_LIST); return;
    case IDC_PATH_CLEAR:
    case IDC_PATROL_CLEAR:
      m_locations.clear();
      fill_location_list(id == IDC_PATH_CLEAR ? IDC_PATH_LIST : IDC_PATROL_LIST);
      return;
    case IDC_CARGO_ADD: {
      const int32_t amount = checked(w, IDC_CARGO_AMOUNT_U) ? INT_MAX : number_in(w, IDC_CARGO_AMOUNT);
      Hwnd types = dialog_item(w, IDC_CARGO_TYPE);
      const int i = combo_cur_sel(types);
      if (i < 0) return;
      const auto type = static_cast<int32_t>(combo_item_data(types, i));
      // Adding a type again replaces its entry: 2 followed by 5 leaves one entry of 5, now at the
      // front.
      const auto old = std::find_if(m_cargo.begin(), m_cargo.end(), [&](const CargoEntry& e) { return e.type == type; });
      if (old != m_cargo.end()) m_cargo.erase(old);
      m_cargo.insert(m_cargo.begin(), CargoEntry{type, amount});
      fill_cargo_list();
      return;
    }
    case IDC_CARGO_REMOVE: {
      const int i = list_box_cur_sel(dialog_item(w, IDC_CARGO_LIST));
      if (i < 0 || static_cast<size_t>(i) >= m_cargo.size()) return;
      m_cargo.erase(m_cargo.begin() + i);
      fill_cargo_list();
      return;
    }
    case IDC_CARGO_AMOUNT_U: follow_check(id, IDC_CARGO_AMOUNT); return;
    case IDC_CARGO_WAIT_U: follow_check(id, IDC_CARGO_WAIT); return;
    case IDC_UNLIMITED: follow_check(id, IDC_NUMBER); return;
    case IDC_NUMBER:
      // Setting the twin's text raises EN_CHANGE there too; m_copy_guard stops that echo from
      // being copied back.
      if (code == EN_CHANGE && other && !m_copy_guard) {
        m_copy_guard = true;
        set_dialog_item_text(other, IDC_NUMBER, dialog_item_text(w, IDC_NUMBER));
        m_copy_guard = false;
      }
      return;
    case IDC_TYPE_BOX:
      if (code == CBN_SELCHANGE && other && !m_copy_guard) {
        m_copy_guard = true;
        combo_set_cur_sel(dialog_item(other, IDC_TYPE_BOX), combo_cur_sel(dialog_item(w, IDC_TYPE_BOX)));
        m_copy_guard = false;
      }
      return;
    case IDC_MOVE_FORCED:
      if (other) check_dialog_button(other, id, dialog_button_checked(w, id));
      return;
    case IDC_QUEUE_LIST:
    case IDC_PATH_LIST:
    case IDC_CARGO_LIST:
    case IDC_PATROL_LIST:
      if (code == LBN_SELCHANGE && other) list_box_set_cur_sel(dialog_item(other, id), list_box_cur_sel(dialog_item(w, id)));
      // List notifications arrive here for focus changes as well, and focus_changed ignores the
      // other codes.
      focus_changed(id, code, from);
      return;
    default:
      // The direction buttons have consecutive ids; the chosen one is selected in both windows,
      // other ids are ignored.
      if (id >= IDC_MOVE_N && id <= IDC_MOVE_STAY) each([&](Hwnd v) { select_button_in_group(v, id); });
      return;
  }
}

void QueueEditor::focus_changed(int id, unsigned code, Hwnd from) {
  // The kind box is a combo box, whose codes differ from the lists'.
  const bool combo = id == IDC_KIND_BOX;
  const unsigned gained = combo ? CBN_SETFOCUS : LBN_SETFOCUS;
  const unsigned lost = combo ? CBN_KILLFOCUS : LBN_KILLFOCUS;
  if (code != gained && code != lost) return;
  // A font that isn't set leaves the control's font as it is.
  if (Hgdi font = code == gained ? m_focus_font : m_list_font) set_window_font(dialog_item(source(from), id), font, true);
}

// Gives the height of the taller font, at least 20, so that rows still fit when focus_changed
// swaps the fonts.
int QueueEditor::queue_row_height() const {
  int height = 20;
  for (Hgdi font : {m_list_font, m_focus_font}) {
    if (!font) continue;
    Hdc dc = create_compatible_dc();
    Hgdi old = select_object(dc, font);
    height = std::max(height, text_metrics(dc).height);
    // The old font goes back before the context is deleted, as GDI asks; the fonts themselves stay
    // with their owner.
    select_object(dc, old);
    delete_dc(dc);
  }
  return height;
}

// An empty list box can ask for item -1, which has no order behind it; its item data must not be
// read as a pointer. The order that equals m_current is drawn as the current one.
void QueueEditor::draw_queue_row(const DrawItemStruct& item) const {
  const auto* order = item.item_id < 0 ? nullptr : reinterpret_cast<const UnitOrder*>(item.item_data);
  const std::string text = order ? queue_row_text(*order, m_model) : std::string();
  draw_order_row(item, order ? text.c_str() : nullptr, order && order == m_current);
}
