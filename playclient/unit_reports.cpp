/*
 * Decides which units a report lists, which columns and menu rows it shows, and what its commands
 * and keys do to the selected units. A kind of REPORT_GROUP_OFFSET or more is the same report
 * narrowed to a given list of unit ids. The report window reaches this code through the hooks that
 * install_play_client_report_hooks fills. Orders take a second path: a popup item stands for a
 * game command, and run_popup_unit_order carries it out on the unit in g_popup_unit. Units are
 * looked up by id in the client, among its units or its sightings, and stay owned by it.
 */
#include "playclient/unit_reports.h"

#include <algorithm>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_unit.h"
#include "playclient/available_orders.h"
#include "playclient/game_play_client.h"
#include "playclient/report_commands.h"
#include "playclient/unit_report_window.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/unit_type.h"
#include "shell/hot_keys.h"
#include "shell/program.h"
#include "shell/unit_texts.h"

namespace {

// The columns are text ids in display order, left to right; report_columns turns them into widths.
struct KindInfo {
  const char* heading;
  const char* group_heading;
  std::vector<int32_t> columns;
};

// The table is indexed by the plain kind, so its rows must stay in the order of ReportKind.
const KindInfo& kind_info(int kind) {
  static const KindInfo kinds[] = {
      {"Unit Report", "Group - Unit Report", {618, 619, 620, 624, 626, 627, 628, 633, 629, 625}},
      {"Constructor Report", "Group - Constructor Report", {618, 619, 620, 625, 632}},
      {"Enemy Report", "Group - Enemy Report", {618, 619, 620, 635, 634, 630, 631, 625}},
      {"City-Type Report", "Group - City-Type Report", {618, 619, 620, 624, 627, 628, 625}},
      {"Producer Report", "Group - Producer Report", {618, 619, 620, 630, 631, 625, 632}},
  };
  // Kind 54 gives 4, the producer row; kind 7 or 57 gives 7, which is out of range and falls back
  // to row 0.
  const int plain = kind >= REPORT_GROUP_OFFSET ? kind - REPORT_GROUP_OFFSET : kind;
  return kinds[plain >= 0 && plain <= 4 ? plain : 0];
}

// Unlike kind_info, this reports an unknown kind as -1, so that each caller chooses its own
// fallback: collect_report_units lists it as own units, report_unit lists nothing.
int plain_kind(int kind) {
  const int plain = kind >= REPORT_GROUP_OFFSET ? kind - REPORT_GROUP_OFFSET : kind;
  return plain >= 0 && plain <= 4 ? plain : -1;
}

// Whether a unit (own or sighting) belongs to the plain kind.
bool passes(const GamePlayClient& c, const GameUnit& u, int plain) {
  const bool own = u.m_owner == c.player();
  // The type record may be null; such a unit can still appear in the unit and enemy reports, but
  // not in those that test a type flag.
  const UnitType* t = u.m_type_rec;
  switch (plain) {
    case REPORT_UNITS: return own;
    case REPORT_CONSTRUCTORS: return own && t && t->is_constructor;
    case REPORT_ENEMY: return !own;
    case REPORT_CITY_TYPES: return own && t && t->is_city_type;
    case REPORT_PRODUCERS: return own && t && t->is_producer;
  }
  return false;
}

// A sighting answers only when find_unit does not know the id. The result may therefore be a
// foreign unit, so callers that give orders check the owner or use find_unit instead.
GameUnit* known_unit(const GamePlayClient& c, int32_t id) {
  if (GameUnit* u = c.find_unit(id)) return u;
  auto it = c.m_sightings.find(id);
  return it == c.m_sightings.end() ? nullptr : it->second.get();
}

// The dequeue is tied to result 0, so a unit whose command was refused keeps its place in the
// queue. The unit is looked up after the send, because handling the command may have changed the
// client's units.
void send_orders(GamePlayClient& c, int32_t unit_id, OrderList orders, int32_t index, bool from_processing,
                 bool dequeue_on_success) {
  OrdersCommand command(c.player(), unit_id, orders, index, false);
  const int32_t result = c.send_command(command, from_processing);
  if (dequeue_on_success && result == 0)
    if (GameUnit* u = c.find_unit(unit_id)) c.dequeue_unit(u);
}

void send_id_list(GamePlayClient& c, int32_t type, const std::vector<int32_t>& ids) {
  IdListCommand command(type, c.player(), ids);
  c.send_command(command, false);
}

// Maps each listed command to whether the unit can take it now; a command being present is not
// enough, callers must test the flag too.
AvailableOrders enabled_orders(const GamePlayClient& c, const GameUnit& u) {
  AvailableOrders orders;
  list_available_orders(c, &u, c.my_turn(), orders);
  return orders;
}

}  // namespace

const char* report_column_caption(int32_t id) {
  switch (id) {
    case 618: return "Name";
    case 619: return "Type";
    case 620: return "Location";
    case 624: return "Hits";
    case 625: return "Orders";
    case 626: return "Mv Pts";
    case 627: return "Notes";
    case 628: return "Readiness";
    case 629: return "Parent";
    case 630: return "Eff.";
    case 631: return "Specialty";
    case 632: return "Till Comp.";
    case 633: return "Hosts";
    case 634: return "Seen";
    case 635: return "Owner";
  }
  return "";
}

void report_columns(ReportColumns& out, int kind) {
  const KindInfo& k = kind_info(kind);
  out.columns.clear();
  // The group heading depends on the raw kind, so an unknown kind such as 57 gets the group
  // heading of row 0.
  out.heading = kind >= REPORT_GROUP_OFFSET ? k.group_heading : k.heading;
  for (int32_t id : k.columns) {
    // Ids not named in this chain, such as 619 and 630, get the last width, 48.
    const int32_t width = id == 618 || id == 629 || id == 631 || id == 632 || id == 635 ? 80
                          : id == 625                                                   ? 112
                          : id == 628                                                   ? 128
                          : id == 620 || id == 627 || id == 633 || id == 634            ? 64
                          : id == 624 || id == 626                                      ? 40
                                                                                        : 48;
    out.columns.push_back({id, id == 618 || id == 625 ? 0 : 2, width});
  }
}

void collect_report_units(const GamePlayClient& c, std::vector<GameUnit*>& out, int kind,
                          const std::vector<int32_t>& group) {
  const int plain = plain_kind(kind) < 0 ? REPORT_UNITS : plain_kind(kind);
  if (kind >= REPORT_GROUP_OFFSET) {
    // The order of the group is kept, and ids that are neither a unit nor a sighting are dropped.
    for (int32_t id : group)
      if (GameUnit* u = known_unit(c, id); u && passes(c, *u, plain)) out.push_back(u);
    return;
  }
  // Sightings live in their own table, so the enemy report reads that one and the remaining kinds
  // read m_units.
  if (plain == REPORT_ENEMY) {
    for (const auto& [id, s] : c.m_sightings)
      if (s) out.push_back(s.get());
    return;
  }
  for (const auto& [id, u] : c.m_units)
    if (u && passes(c, *u, plain)) out.push_back(u.get());
}

GameUnit* report_unit(const GamePlayClient& c, int32_t unit_id, int kind) {
  const int plain = plain_kind(kind);
  GameUnit* u = known_unit(c, unit_id);
  return u && plain >= 0 && passes(c, *u, plain) ? u : nullptr;
}

void report_menu_items(const GamePlayClient& c, int32_t unit_id, std::vector<PopupItem>& rows, int kind) {
  const GameUnit* u = known_unit(c, unit_id);
  if (!u) return;
  const bool group = kind >= REPORT_GROUP_OFFSET;
  // Group reports use their own ids for the same actions, 2449 in place of 2121 for instance;
  // run_report_command must handle both of a pair.
  rows.push_back({group ? 2449 : 2121, "Focus on Unit"});
  rows.push_back({group ? 2450 : 2129, "Center On Loc"});
  // A sighting gets just the two rows that move the view, since the queue and orders belong to own
  // units.
  if (u->m_owner != c.player()) return;
  rows.push_back({0, ""});
  rows.push_back({group ? 2451 : 2122, "Top Of Queue"});
  rows.push_back({group ? 2452 : 2123, "Bottom of Queue"});
  if (!group) {
    rows.push_back({0, ""});
    rows.push_back({2500, "Center Queue"});
  }
  // The orders the unit can take now, each as the popup item that runs it.
  static std::vector<std::string> labels;  // the rows point into it until the next menu
  labels.clear();
  std::vector<int> items;
  for (const auto& [command, enabled] : enabled_orders(c, *u)) {
    int item = 0;
    std::string label;
    // A command needs a popup item as well as being enabled; one without an item gets no row.
    if (enabled && order_menu_item(u->m_type_rec, command, item, label)) {
      items.push_back(item);
      labels.push_back(std::move(label));
    }
  }
  if (items.empty()) return;
  rows.push_back({0, ""});
  // The rows are added after labels is complete: a later push_back could reallocate the vector and
  // leave earlier text pointers dangling.
  for (size_t i = 0; i < items.size(); ++i) rows.push_back({items[i], labels[i].c_str()});
}

void report_key_down(GamePlayClient& c, const std::vector<int32_t>& selected, unsigned vk) {
  // Pressing a modifier key by itself is no order; its state is read below when the real key
  // arrives.
  if (selected.size() != 1 || vk == plat::VK_SHIFT || vk == plat::VK_CONTROL || vk == plat::VK_MENU) return;
  const bool shift = plat::shift_held(), ctrl = plat::ctrl_held(), alt = plat::alt_held();
  c.note_modifier_keys(shift, ctrl, alt);
  const int modifiers = (shift ? KEY_MOD_SHIFT : 0) | (alt ? KEY_MOD_ALT : 0) | (ctrl ? KEY_MOD_CTRL : 0);
  GameUnit* u = c.find_unit(selected[0]);
  if (!u || u->m_owner != c.player()) return;
  const AvailableOrders orders = enabled_orders(c, *u);
  // Only the first binding of the key counts.
  const auto binding = std::find_if(g_key_bindings.begin(), g_key_bindings.end(), [&](const KeyBinding& b) {
    // The modifiers must match exactly, so a binding for a plain key does not fire while Ctrl is
    // held.
    return b.virtual_key == static_cast<int>(vk) && b.modifiers == modifiers;
  });
  if (binding == g_key_bindings.end()) return;
  const auto order = orders.find(binding->command);
  int item = 0;
  std::string label;
  // If the first binding's order cannot be taken now, the key does nothing; later bindings of the
  // same key are not tried.
  if (order == orders.end() || !order->second || !order_menu_item(u->m_type_rec, binding->command, item, label)) return;
  // The order goes through the main window as if picked from the popup menu. g_popup_unit is set
  // just for the duration of the send, so that later menu commands are not taken as orders for
  // this unit.
  g_popup_unit = u->m_unit_id;
  if (g_main_window) plat::send_message(g_main_window, plat::WM_COMMAND, static_cast<plat::WParam>(item), 0);
  g_popup_unit = -1;
}

bool run_popup_unit_order(GamePlayClient& c, int item) {
  const int command = command_of_menu_item(item);
  if (g_popup_unit < 0 || command < 0) return false;
  GameUnit* u = c.find_unit(g_popup_unit);
  // The item was recognised, so it counts as handled even though the unit is gone or foreign;
  // false would let the caller go on trying it.
  if (!u || u->m_owner != c.player()) return true;
  // The client's actions act on the unit it shows.
  if (c.shown_unit() != u) c.show_unit_info(u, 80);
  c.unit_key_command(command);
  return true;
}

void sort_queue_by_distance(GamePlayClient& c, int32_t unit_id) {
  const GameUnit* from = c.find_unit(unit_id);
  if (!from) return;
  const MapLoc square = from->m_loc;
  // A copy is sorted because the dequeue and requeue calls below change the client's own queue.
  // The stable sort keeps units at equal distance in their former order: distances 5, 2, 2 become
  // 2, 2, 5 with the two 2s unswapped.
  std::vector<GameUnit*> queue(c.unit_queue().begin(), c.unit_queue().end());
  std::stable_sort(queue.begin(), queue.end(), [&](const GameUnit* a, const GameUnit* b) {
    return c.distance(square, a->m_loc) < c.distance(square, b->m_loc);
  });
  // The queue is emptied completely first; each unit then goes to the bottom in turn, which
  // rebuilds it nearest first.
  for (GameUnit* u : queue) c.dequeue_unit(u);
  for (GameUnit* u : queue) c.requeue_unit(u, false);
}

// Returns true for a known command even when it did nothing, for example when a one-unit command
// meets a selection of two.
bool run_report_command(GamePlayClient& c, int command, const std::vector<int32_t>& selected) {
  const auto one = [&]() -> GameUnit* { return selected.size() == 1 ? known_unit(c, selected[0]) : nullptr; };
  switch (command) {
    case 2121:
    case 2449:
      if (GameUnit* u = one()) {
        c.bring_into_view(u->m_loc, 2);
        c.set_cursor_square(u->m_loc);
        // Only an own unit during the own turn becomes the current unit; otherwise its information
        // is merely shown.
        if (c.my_turn() && u->m_owner == c.player())
          c.set_current_unit(u);
        else
          c.show_unit_info(u, 80);
      }
      return true;
    case 2129:
    case 2450:
      if (GameUnit* u = one()) c.center_on(u->m_loc);
      return true;
    case 2122:
    case 2451:
    case 2123:
    case 2452:
      for (int32_t id : selected)
        if (GameUnit* u = c.find_unit(id)) {
          c.dequeue_unit(u);
          c.requeue_unit(u, command == 2122 || command == 2451);
        }
      return true;
    case 2124:
    case 2453:
      // An empty order list with index -1 is sent here, and send_orders does not touch the queue.
      for (int32_t id : selected) send_orders(c, id, {}, -1, false, false);
      return true;
    case 2125:
    case 2454:
    case 2126:
    case 2455: {
      const int kind = command == 2125 || command == 2454 ? ORDER_SENTRY : ORDER_SLEEP;
      for (int32_t id : selected) {
        OrderList orders;
        orders.push_back(make_order_of_kind(kind));
        // Sentry and sleep take the unit out of the queue once accepted, while the go-home order
        // below leaves that step out.
        send_orders(c, id, std::move(orders), 0, true, true);
      }
      return true;
    }
    case 2499:
    case 2498:
      for (int32_t id : selected) {
        OrderList orders;
        orders.push_back(make_order_of_kind(ORDER_GO_HOME));
        send_orders(c, id, std::move(orders), 0, true, false);
      }
      return true;
    case 2127:
    case 2456: {
      if (selected.empty()) return true;
      // One question covers the whole selection; answering No sends nothing.
      if (c.message_box_over(report_question_owner(), "Disband all selected units in report?", "Are you sure?",
                             plat::MB_YESNO) == plat::IDNO)
        return true;
      // Each unit gets its own command, and its id is checked just before the send, so a unit that
      // vanished through an earlier disband is skipped.
      for (int32_t id : selected)
        if (c.find_unit(id)) send_id_list(c, CMD_DISBAND, {id});
      return true;
    }
    case 2532:
    case 2533:
    case 2536:
    case 2537:
      for (int32_t id : selected)
        if (c.find_unit(id)) send_id_list(c, command == 2532 || command == 2533 ? CMD_WAKE : CMD_SENTRY, {id});
      return true;
    case 2500:
      if (GameUnit* u = one(); u && c.my_turn()) sort_queue_by_distance(c, u->m_unit_id);
      return true;
  }
  return false;
}

// The hooks keep the addresses of the client and of the group, so both must outlive them or the
// hooks must be replaced first. The group is read at each listing, so later changes to it show up;
// with a null group, group reports are empty.
void install_play_client_report_hooks(GamePlayClient& client, const std::vector<int32_t>* group) {
  GamePlayClient* c = &client;
  ReportHooks hooks;
  hooks.collect_units = [c, group](std::vector<GameUnit*>& out, int kind) {
    static const std::vector<int32_t> none;
    collect_report_units(*c, out, kind, group ? *group : none);
  };
  hooks.unit_for_kind = [c](int32_t id, int kind) { return report_unit(*c, id, kind); };
  hooks.columns = [](ReportColumns& out, int kind) { report_columns(out, kind); };
  hooks.menu_items = [c](int32_t id, std::vector<PopupItem>& rows, int kind) { report_menu_items(*c, id, rows, kind); };
  hooks.player_name = [c](int32_t p) { return player_name(*c, p); };
  hooks.orders_text = [c](const GameUnit& u) { return describe_current_order(u, *c); };
  hooks.cargo_text = [c](const GameUnit& u) { return cargo_summary(u, *c); };
  hooks.key_down = [c](const std::vector<int32_t>& selected, unsigned vk, plat::LParam, int) {
    report_key_down(*c, selected, vk);
  };
  // Releasing a key does nothing in this client, but the slot is filled so that it can be called.
  hooks.key_up = [](const std::vector<int32_t>&, unsigned, plat::LParam, int) {};
  install_report_hooks(std::move(hooks));
}
