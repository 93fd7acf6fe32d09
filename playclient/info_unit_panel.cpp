// The unit tabs of the information window: which unit is shown and which
// unit tabs it enables, Unit Info, the Production and Construction lists with
// their turns and counts, and the Orders tab's edited copy of the orders.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "Source/game_unit.h"
#include "Source/order_lookups.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "platform/gui/controls.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

// Fills the unit tabs of both window twins for the unit in m_unit_id, or for one found on the
// cursor square when none is set. refresh_unit_panel is the main way in: it settles the unit,
// decides which tabs are enabled and refreshes them. The Orders tab edits a clone of the unit's
// orders held in m_editor, and the rows marked as being made are looked up in that clone, so they
// follow an edit before it is stored. The type lists and first-row numbers stay in members for
// scrolling and count updates.
const UnitType* type_of(const GamePlayClient& client, const GameUnit& unit) {
  // The unit's own record comes first. Without it and without a database the result is null, so
  // callers test for that.
  if (unit.m_type_rec) return unit.m_type_rec;
  return client.m_unit_db ? client.m_unit_db->find_type(unit.m_type) : nullptr;
}

// The order producing_row and building_row look at: the edited current one, else the first.
const UnitOrder* examined_order(const OrderList& orders, int selected) {
  if (orders.empty()) return nullptr;
  // An index of -1 or past the end falls through to the first order.
  if (selected >= 0 && selected < static_cast<int>(orders.size())) return orders[static_cast<std::size_t>(selected)].get();
  return orders.front().get();
}

const ProductionOrder* as_production(const UnitOrder* o) {
  // The cast is valid only once has_members_of has confirmed the class. A null order comes back as
  // null.
  return o && o->has_members_of(OrderClass::PRODUCTION) ? static_cast<const ProductionOrder*>(o) : nullptr;
}

int index_of(const std::vector<BasicId>& types, BasicId id) {
  auto it = std::find(types.begin(), types.end(), id);
  return it == types.end() ? -1 : static_cast<int>(it - types.begin());
}

// First row shown: the made type as the third row when it lies beyond the first eight.
int first_row_for(int made, int rows, int count) {
  // With 20 types and made = 12 the first row is 10, which puts the made type third. With made =
  // 19 the limit count - 8 = 12 applies, so the last page stays full. The negative codes of
  // producing_row and building_row give 0.
  if (rows == 8 && made >= 8) return std::min(made - 2, count - 8);
  return 0;
}

}  // namespace

void InfoWindow::refresh_unit_panel() {
  if (!info_unit()) {
    // Levels are tried from LEVEL_ORBITAL on, and the first unit found ends the search because
    // m_unit_id is then no longer negative.
    for (int level = LEVEL_ORBITAL; level <= LEVEL_SUB_GROUND && m_unit_id < 0; ++level)
      if (GameUnit* u = m_client.find_unit_at(m_client.cursor_square(), level)) m_unit_id = u->m_unit_id;
  }
  GameUnit* unit = info_unit();
  if (!unit) {
    m_unit_id = -1;
    show_unit_tab();
    // Tabs 0, 1 and 4 are left as they are; the ones listed here need a unit.
    for (int t : {5, 6, 7, 8, 3, 2}) m_tab_enabled[t] = false;
    return;
  }
  m_tab_enabled[INFO_TAB_UNIT_LIST] = true;
  m_tab_enabled[INFO_TAB_UNIT] = true;
  show_unit_tab();
  const bool owned = own_unit(unit);
  const UnitDB* db = m_client.m_unit_db;
  m_tab_enabled[INFO_TAB_CONST] = owned && db && db->is_constructor(unit->m_type);
  if (m_tab_enabled[INFO_TAB_CONST]) refresh_construction_tab();
  m_tab_enabled[INFO_TAB_ORDERS] = owned;
  if (owned) refresh_orders_tab();
  // Comes after refresh_orders_tab, because producing_row reads m_editor and would otherwise see
  // the orders of the unit shown before.
  m_tab_enabled[INFO_TAB_PROD] = owned && db && db->is_producer(unit->m_type);
  if (m_tab_enabled[INFO_TAB_PROD]) refresh_production_tab();
  m_tab_enabled[INFO_TAB_ACTION] = owned;
  m_available_orders.clear();
  list_available_orders(m_client, unit, m_client.my_turn(), m_available_orders);
  apply_available_orders();
}

void InfoWindow::show_unit_tab() {
  GameUnit* unit = info_unit();
  const int size = m_client.square_size();
  if (!unit) {
    set_info_text(1236, "No Unit");
    // Setting an edit's text raises its change notification, so m_text_guard is up just around
    // these writes to tell them from typing.
    m_text_guard = true;
    for (Hwnd t : {m_docked, m_floating})
      if (Hwnd e = dialog_item(t, 1232)) {
        edit_set_read_only(e, true);
        set_window_text(e, "");
      }
    m_text_guard = false;
    draw_unit_picture(m_unit_picture, nullptr, m_client.cursor_square(), size);
    invalidate_info_control(1231);
    return;
  }
  draw_unit_picture(m_unit_picture, unit, unit->m_loc, size);
  // The picture was drawn into m_unit_picture; the owner-drawn control shows it only once it is
  // repainted.
  invalidate_info_control(1231);
  const UnitType* t = type_of(m_client, *unit);
  const bool owned = own_unit(unit);
  set_info_text(1236, t && t->long_name ? t->long_name : "");
  m_text_guard = true;
  const char* name = unit->m_name.get();
  for (Hwnd twin : {m_docked, m_floating})
    if (Hwnd e = dialog_item(twin, 1232)) {
      edit_set_read_only(e, !owned);
      set_window_text(e, name && *name ? name : unit_text(311));
    }
  m_text_guard = false;
  set_info_text(1235, player_name(m_client, unit->m_owner));
  // Hits are given for an own unit of known type; another player's unit shows "-".
  set_info_text(1237, owned && t ? format_value_of_max(unit->m_hits, t->max_strength) : std::string("-"));
  if (owned) {
    // The caption is written back each time because the other branch turns the same control into
    // "Seen:". For a foreign unit last seen on turn 14 the value beside it reads "Turn 14".
    set_info_text(1246, unit_text(359));
    set_info_text(1240, format_unit_range(*unit));
    set_info_text(1242, describe_current_order(*unit, m_client));
    set_info_text(1248, describe_unit_readiness(*unit));
  } else {
    set_info_text(1246, "Seen:");
    set_info_text(1240, "Turn " + std::to_string(unit->m_seen_turn));
    const char* reported = unit->m_prod_text.get();
    set_info_text(1242, reported && *reported ? reported : unit_text(300));
    set_info_text(1248, unit_text(318));
  }
  set_info_text(2101, format_status_marks(*unit) + cargo_summary(*unit, m_client));
  set_info_text(1250, describe_unit_efficiency(*unit));
}

int InfoWindow::producing_row() const {
  const UnitOrder* o = examined_order(m_editor.orders(), m_editor.current_index());
  if (!o) return -1;
  // The result is an index into m_prod_types, not a row on screen, or a code: -1 for no order or a
  // skip order, -3 for an efficiency target, -2 for other orders. A product missing from the list
  // also gives -2, which keeps it apart from having no order.
  switch (o->m_kind) {
    case ORDER_PRODUCING: {
      const ProductionOrder* p = as_production(o);
      const int i = p ? index_of(m_prod_types, p->m_product) : -1;
      return i < 0 ? -2 : i;
    }
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS: return -1;
    case ORDER_PROD_EFF_TO: return -3;
    default: return -2;
  }
}

int InfoWindow::building_row() const {
  const UnitOrder* o = examined_order(m_editor.orders(), m_editor.current_index());
  if (!o) return -1;
  // Unlike producing_row, this gives skip orders no code of their own: whatever is not a building
  // order is -2.
  if (o->m_kind != ORDER_BUILDING) return -2;
  const ProductionOrder* p = as_production(o);
  const int i = p ? index_of(m_const_types, p->m_product) : -1;
  return i < 0 ? -2 : i;
}

int InfoWindow::production_count_limit() const {
  const UnitOrder* o = examined_order(m_editor.orders(), m_editor.current_index());
  if (!o) return -1;
  const ProductionOrder* p = o->m_kind == ORDER_PRODUCING ? as_production(o) : nullptr;
  return p ? p->m_count : -1;
}

void InfoWindow::refresh_production_tab() {
  GameUnit* unit = info_unit();
  const UnitType* t = unit ? type_of(m_client, *unit) : nullptr;
  if (!t) return;
  set_info_text(1253, unit->m_name.get() ? unit->m_name.get() : "");
  set_info_text(1254, describe_unit_efficiency(*unit));
  // The list is rebuilt before producing_row is called, as that looks the product up in it.
  m_prod_types.clear();
  for (const TypeValuePair& p : t->production)
    if (m_client.is_type_allowed(p.type)) m_prod_types.push_back(p.type);
  const int count = static_cast<int>(m_prod_types.size());
  m_prod_rows = std::min(count, 8);
  const int p = producing_row();
  m_prod_first = first_row_for(p, m_prod_rows, count);
  int alert = get_int_property(PROP_PROD_DEFAULT_ALERT);
  // The proposed target must lie above the present efficiency. With a setting of 80 and an
  // efficiency of 85 it becomes 86; a setting of 0 gives 101 unless the efficiency is already that
  // high.
  if (alert <= 0) alert = 101;
  if (unit->m_prod_eff >= alert) alert = unit->m_prod_eff + 1;
  const bool target = p == -3 || p == -1;
  enable_info_control(2459, target);
  enable_info_control(1340, target);
  bool toggle = false;
  if (p == -3) {
    const UnitOrder* o = examined_order(m_editor.orders(), m_editor.current_index());
    // An efficiency order being edited brings its own value, which replaces the proposal.
    if (o && o->has_members_of(OrderClass::VALUE)) alert = static_cast<const ValueOrder*>(o)->m_value;
    toggle = true;
  }
  set_info_text(1340, std::to_string(alert));
  set_info_button(2459, toggle);
  // With no order or a skip order the field is enabled but read-only; it takes typing once the
  // order is an efficiency target.
  for (Hwnd twin : {m_docked, m_floating})
    if (Hwnd e = dialog_item(twin, 1340)) edit_set_read_only(e, !toggle);
  const int limit = production_count_limit();
  // INT_MAX is an unlimited order and -1 means there is no production order; both tick the box and
  // disable the number.
  const bool unlimited = limit == INT_MAX || limit == -1;
  enable_info_control(1336, !unlimited);
  if (!unlimited) set_info_text(1336, std::to_string(limit));
  for (Hwnd twin : {m_docked, m_floating})
    if (Hwnd c = dialog_item(twin, 1338)) button_set_check(c, unlimited ? BST_CHECKED : BST_UNCHECKED);
  // The range ends at count - 1 with a page of 8, so the furthest first row is count - 8: 12 for
  // 20 types, the same limit on_vscroll applies.
  if (count > 8)
    for (Hwnd twin : {m_docked, m_floating})
      if (Hwnd bar = dialog_item(twin, 1260)) scroll_set_info(bar, ScrollInfo{0, count - 1, 8, m_prod_first, m_prod_first});
  update_production_counts();
  for (int id : {1256, 1257}) invalidate_info_control(id);
  // All eight rows are repainted, not just m_prod_rows of them, so pictures from a longer list do
  // not stay behind.
  for (int k = 0; k < 8; ++k) {
    invalidate_info_control(1263 + k);
    invalidate_info_control(1271 + k);
  }
}

void InfoWindow::update_production_counts() { update_type_counts(true); }

// The turns and counts beside the rows of the Production (or Construction) tab.
// The counts follow the order being edited rather than the one stored.
void InfoWindow::update_type_counts(bool production) {
  GameUnit* unit = info_unit();
  const UnitType* t = unit ? type_of(m_client, *unit) : nullptr;
  if (!t || !(production ? t->is_producer : t->is_constructor)) return;
  const std::vector<BasicId>& types = production ? m_prod_types : m_const_types;
  const int first = production ? m_prod_first : m_const_first;
  const int rows = production ? m_prod_rows : m_const_rows;
  // The type the stored order makes no longer counts; the edited one's does.
  const int c = production ? current_production_type_index(unit, types) : current_build_type_index(unit, types);
  const int made = production ? producing_row() : building_row();
  for (int k = 0; k < rows; ++k) {
    const int i = first + k;
    if (i < 0 || i >= static_cast<int>(types.size())) continue;
    const BasicId type = types[static_cast<std::size_t>(i)];
    int count = production ? m_client.type_count(type) : m_client.type_count_table1(type);
    // If the model counts 3 of the type the stored order makes, editing to another type shows 2
    // here and one more beside the new type. When both orders make the same type, the two steps
    // cancel out.
    if (c >= 0 && c < static_cast<int>(types.size()) && types[static_cast<std::size_t>(c)] == type) --count;
    if (made >= 0 && made == i) ++count;
    set_info_text((production ? 1287 : 1400) + k, std::to_string(count));
    const int turns = production ? m_client.production_turns(*unit, type) : m_client.construction_turns(*unit, type);
    // k is the row on screen and picks the control, while i = first + k picks the type. Turns of
    // -1 show as "-".
    set_info_text((production ? 1279 : 1392) + k, turns == -1 ? "-" : std::to_string(turns));
  }
}

void InfoWindow::refresh_construction_tab() {
  GameUnit* unit = info_unit();
  const UnitType* t = unit ? type_of(m_client, *unit) : nullptr;
  if (!t) return;
  set_info_text(1366, unit->m_name.get() ? unit->m_name.get() : "");
  m_const_types.clear();
  for (const TypeValue& v : t->construction)
    if (m_client.is_type_allowed(v.type)) m_const_types.push_back(v.type);
  const int count = static_cast<int>(m_const_types.size());
  m_const_rows = std::min(count, 8);
  // building_row searches m_const_types, so the list has to be filled by now.
  m_const_first = first_row_for(building_row(), m_const_rows, count);
  if (count > 8)
    for (Hwnd twin : {m_docked, m_floating})
      if (Hwnd bar = dialog_item(twin, 1372))
        scroll_set_info(bar, ScrollInfo{0, count - 1, 8, m_const_first, m_const_first});
  update_construction_counts();
  for (int id : {1368, 1369}) invalidate_info_control(id);
  for (int k = 0; k < 8; ++k) {
    invalidate_info_control(1376 + k);
    invalidate_info_control(1384 + k);
  }
}

void InfoWindow::update_construction_counts() { update_type_counts(false); }

void InfoWindow::reset_orders_tab() {
  // A location pick for the panel going away would keep taking the map's clicks.
  if (m_initialised) end_window_picks();
  m_editor.clear();
}

void InfoWindow::copy_unit_orders() {
  GameUnit* unit = info_unit();
  m_editor.set_unit(unit);
  if (unit)
    m_editor.replace(clone_orders(unit->m_orders), unit->m_cur_order);
  else
    m_editor.replace({}, -1);
}

void InfoWindow::fill_queue_list() {
  m_editor.set_unit(info_unit());
  m_editor.fill_queue_list(-1);
}

void InfoWindow::refresh_orders_tab() {
  // The steps build on each other: the old copy goes first, the clone is made before the queue
  // list is filled from it, and the panel controls come last, when unit, square and kinds are set.
  reset_orders_tab();
  copy_unit_orders();
  fill_queue_list();
  GameUnit* unit = info_unit();
  std::vector<int> kinds;
  list_order_kinds_for_type(kinds, unit ? type_of(m_client, *unit) : nullptr);
  m_editor.set_square(m_client.cursor_square());
  m_editor.reset_kinds(kinds);
  show_order_panel_controls();
}

void InfoWindow::on_vscroll(Hwnd twin, unsigned code, int position, Hwnd bar) {
  const bool prod = bar == dialog_item(twin, 1260) || (!bar && m_tab == INFO_TAB_PROD);
  const bool cons = bar && bar == dialog_item(twin, 1372);
  if (!prod && !cons) return;
  // A reference, so the assignment further down changes m_prod_first or m_const_first itself,
  // which the count update then reads.
  int& first = prod ? m_prod_first : m_const_first;
  const int count = static_cast<int>(prod ? m_prod_types.size() : m_const_types.size());
  int next = first;
  switch (code) {
    case SB_LINEUP: next -= 1; break;
    case SB_LINEDOWN: next += 1; break;
    case SB_PAGEUP: next -= 8; break;
    case SB_PAGEDOWN: next += 8; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = position; break;
    default: return;
  }
  // With 20 types, a page down from 9 gives 17 and is cut to 12. With eight or fewer the result is
  // 0, and an unchanged position returns before any repainting.
  next = std::min(std::max(next, 0), std::max(0, count - 8));
  if (next == first) return;
  first = next;
  const int pictures = prod ? 1263 : 1376, names = prod ? 1271 : 1384;
  for (int k = 0; k < 8; ++k) {
    invalidate_info_control(pictures + k);
    invalidate_info_control(names + k);
  }
  if (prod)
    update_production_counts();
  else
    update_construction_counts();
  // Both twins share one first row, so the bar is moved in the docked and the floating window
  // alike.
  for (Hwnd t : {m_docked, m_floating})
    if (Hwnd b = dialog_item(t, prod ? 1260 : 1372)) scroll_set_pos(b, first);
}
