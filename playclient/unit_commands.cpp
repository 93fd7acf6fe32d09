// What a command id means for the unit shown in the information window,
// whatever sent it: a button of either twin, a hot key, a menu. Unit actions,
// direction moves, the window's own buttons, the Production and Construction
// rows, gifts, treaties and the Others tab.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "Source/commands.h"
#include "Source/game_unit.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/status_report.h"
#include "playclient/report_commands.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/help.h"
#include "shell/others_tab.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

// The order kind of each plain order action.
struct OrderAction {
  int id;
  int kind;
};
// Both 2043 and 2044 map to ORDER_UNLOAD_ALL; the id, not the kind, later decides whether the
// carrier is queued again. Ids that need more than a bare order, such as 2028, 2039 or 2046, are
// left out because unit_command handles them in its switch before it looks here.
constexpr OrderAction kOrderActions[] = {
    {2030, ORDER_REST_FULL}, {2032, ORDER_GO_HOME},        {2033, ORDER_EXPLORE},       {2034, ORDER_EXPLOIT},
    {2035, ORDER_DETONATE},  {2036, ORDER_SUPPLY_PRODUCER}, {2037, ORDER_SUPPLY_DRAIN},  {2038, ORDER_DIG_IN},
    {2040, ORDER_DESTROY_ROAD}, {2042, ORDER_LOAD_ALL},    {2043, ORDER_UNLOAD_ALL},    {2044, ORDER_UNLOAD_ALL},
    {2045, ORDER_DROP},      {2047, ORDER_LAUNCH},         {2048, ORDER_REENTER},       {2049, ORDER_LAND},
    {2050, ORDER_TAKEOFF},   {2051, ORDER_DIVE},           {2052, ORDER_RISE},          {2053, ORDER_CHANGE},
    {2056, ORDER_REPAIR_HOST}, {2541, ORDER_LOAD_TILL_FULL}, {2542, ORDER_UNLOAD_TILL_EMPTY},
    {2772, ORDER_LOAD_ALL_ND}, {2774, ORDER_LOAD_TILL_FULL_ND}, {2776, ORDER_PICKUP},
};

// A linear search by id. The -1 for an unlisted id is what makes unit_command stop without sending
// an order.
int order_kind_of_action(int id) {
  for (const OrderAction& a : kOrderActions)
    if (a.id == id) return a.kind;
  return -1;
}

// These ids change the cargo of a carrier, so unit_command saves the cargo list before sending
// them and queues the unloaded units afterwards.
bool is_unload(int id) { return id == 2043 || id == 2044 || id == 2542; }

const char* const kBeware =
    "This unit and its crew  will never come home if you do this...\n\nDo you really want that on your conscience?\n\n";

// The kinds after which a refused carry-out is only a stop, not a fault.
// The menu toggle "Processing Pauses: Range Warning".
bool range_warning_on(const GamePlayClient& c) { return c.stop_on_range(); }

// Matters for results 60 and 61 of run_unit_orders: with a listed kind the stop is silent, with
// another kind it plays the error sound.
bool quiet_stop_kind(int kind) {
  static const int kKinds[] = {14, 17, 18, 20, 21, 24, 25, 31, 32, 33, 34, 35, 36, 40, 41, 42, 48};
  return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

}  // namespace

// Returns true when the id belongs to this window, even if nothing came of it, so the caller can
// stop looking for a handler. Without a docked twin it claims no id.
bool InfoWindow::window_command(GamePlayClient&, int id) {
  if (!m_docked) return false;
  if (id >= 2139 && id <= 2147) {
    // The tab ids run in tab order: 2139 is tab 0, 2141 is tab 2 and 2147 is tab 8.
    const int tab = id - 2139;
    // A disabled tab still counts as handled; the command is swallowed and the tab shown now
    // stays.
    if (!tab_enabled(tab)) return true;
    if (tab != m_tab) select_info_tab(tab);
    restore_info_window();
    return true;
  }
  if (id == 1226) {
    // Just one twin is hidden, the one that the current mode has in use.
    hide_command(m_docked_mode ? m_docked : m_floating);
    return true;
  }
  if (id == 2636) {
    focus_info_window();
    return true;
  }
  // Both flags are filled by move_command_direction but dropped here; unit_command works them out
  // again for itself.
  bool force = false, fast = false;
  const bool unit_action = move_command_direction(id, force, fast) >= 0 || (id >= 2021 && id <= 2056) ||
                           id == 2541 || id == 2542 || id == 2772 || id == 2774 || id == 2776 ||
                           (id >= 2090 && id <= 2093) || id == 2547;
  if (!unit_action) return false;
  // No twin is known for a hot key or menu, so null is passed and unit_command falls back to
  // twin_in_use when it needs the force box. Id 2547 is claimed here too, although unit_command
  // returns from it at once.
  unit_command(nullptr, id, info_unit());
  return true;
}

void InfoWindow::request_processing() { m_client.request_unit_processing(); }

// Wraps a single order in a list and takes ownership of it. The return value is the command's
// result code, where 0 is success; callers also test for particular refusals such as 19, 20 or 58.
int32_t InfoWindow::set_unit_order(GameUnit& unit, std::unique_ptr<UnitOrder> order) {
  OrderList orders;
  orders.push_back(std::move(order));
  return send_unit_orders(unit, orders);
}

// Sends the list with order index 0 and tells the command whether it is the local player's turn.
// The list is emptied after sending whatever the result, so a caller that needs the orders again
// must keep its own copy.
int32_t InfoWindow::send_unit_orders(GameUnit& unit, OrderList& orders) {
  OrdersCommand command(m_client.player(), unit.m_unit_id, orders, 0, m_client.my_turn());
  const int32_t result = m_client.send_command(command, true);
  orders.clear();
  return result;
}

int32_t InfoWindow::run_unit_orders(GameUnit& unit, int kind, bool from_processing) {
  // The id is copied first because carrying out orders can cost the unit its life; after the first
  // send the reference is not used again.
  const int32_t id = unit.m_unit_id;
  int32_t result = 0;
  // Result 59 means the run was interrupted but can go on, so the same command is sent again
  // unless the player wants to stop on sightings. The limit of 1000 passes keeps a unit that keeps
  // returning 59 from hanging the client.
  for (int pass = 0; pass < 1000; ++pass) {
    UnitIdCommand command(m_client.player(), id);
    result = m_client.send_command(command, from_processing);
    if (result == 59 && !m_client.m_stop_on_sighting) continue;
    break;
  }
  switch (result) {
    case 0:
    case 49:
    case 57:
    case 59: break;
    // The loss is recorded on the client in m_unit_lost, and no error sound is played for it.
    case 19: m_client.m_unit_lost = true; break;
    case 60:
    case 61:
      // Here kind has its one use: it decides whether this stop is heard. The result code is
      // returned unchanged either way.
      if (!quiet_stop_kind(kind)) play_error_sound();
      break;
    default: play_error_sound(); break;
  }
  return result;
}

// The tests run in a fixed order: direction moves, then the combined ids 2090 to 2093, then the
// switch for special actions, and last the table of plain orders. An id that an earlier step takes
// does not reach the later ones.
void InfoWindow::unit_command(Hwnd twin, int id, GameUnit* unit) {
  GamePlayClient& c = m_client;
  const bool turn = c.my_turn();
  // The branches guarded by owned read through unit without a null test of their own, so own_unit
  // has to answer false for a null unit.
  const bool owned = own_unit(unit);
  bool force = false, fast = false;
  if (id == 2547) return;
  if (const int direction = move_command_direction(id, force, fast); direction >= 0) {
    if (id >= 2012 && id <= 2020) {
      Hwnd from = twin ? twin : twin_in_use();
      // For the window's own direction buttons the force flag comes from check box 2411 and
      // replaces what move_command_direction reported. Other sources of a move keep the reported
      // flag.
      force = button_check(dialog_item(from, 2411)) == BST_CHECKED;
    }
    // A unit that is missing, belongs to someone else or has no moves left ends here with the same
    // message, before unit is read any further.
    if (!owned || unit->m_moves <= 0) {
      c.show_status("Unit has no movement points", false);
      play_error_sound();
      return;
    }
    MapLoc target = unit->m_loc;
    // Directions 0 to 7 are steps on the map and must lead to a valid location. Direction 8 skips
    // the test, as it is not passed to XDir and YDir.
    if (direction < 8 && !c.valid_loc(target, XDir(direction), YDir(direction))) {
      c.show_status("Cannot Move There", false);
      play_error_sound();
      return;
    }
    if (range_warning_on(c)) {
      const UnitType* t = unit->m_type_rec;
      // An estimate of how far the unit can still go. For a ground level type a point of fuel
      // counts as one step, otherwise as a whole turn at full speed. With 3 fuel, 4 moves and
      // speed 10 that gives 3 + 4 = 7 on the ground and 3 * 10 + 4 = 34 otherwise. A missing type
      // record counts as speed 1.
      const int32_t reach = t && t->is_ground_level() ? unit->m_fuel + unit->m_moves
                                                      : unit->m_fuel * (t ? t->speed : 1) + unit->m_moves;
      if (c.out_of_range_after_move(*unit, reach, target) &&
          c.message_box(kBeware, "Beware...", MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    }
    // Reached after the questions above, so a declined range warning leaves the blinking cursor as
    // it was.
    c.stop_cursor_blink();
    // Location and id are saved before the order goes out. The move may change or remove the unit,
    // and both values are needed to find it again and to tell whether it went anywhere.
    const MapLoc from = unit->m_loc;
    const int32_t unit_id = unit->m_unit_id;
    const int32_t result = set_unit_order(*unit, std::make_unique<MoveOrder>(ORDER_MOVE, direction, force));
    // A step the unit could not pay for (a hill for an infantry's last point)
    // leaves it where it stood: that is a refusal too.
    const GameUnit* after = c.find_unit(unit_id);
    // Results 0 and 61 do not prove that the unit moved, so the old and new locations are
    // compared. A unit that no longer exists is not counted as having stayed, and direction 8 is
    // exempt from the comparison.
    const bool stayed = direction != 8 && after && after->m_loc == from && (result == 0 || result == 61);
    if ((result != 0 && result != 49 && result != 57 && result != 61) || stayed) {
      // Logged, so that it stays while the unit is shown again.
      c.show_status("Cannot Move There", true);
      play_error_sound();
      c.start_cursor_blink();
    }
    // Requested after a refusal as well, so that unit processing goes on in either case.
    request_processing();
    return;
  }
  if (id >= 2090 && id <= 2093) {
    const int held = combined_command(id);
    // combined_command turns the combined id into the id that is to be carried out. Calling again
    // only when the two differ prevents endless recursion when it hands back the same id.
    if (held != id) unit_command(twin, held, unit);
    return;
  }
  switch (id) {
    case 2021:
    case 2023: {
      const int tab = id == 2021 ? INFO_TAB_PROD : INFO_TAB_CONST;
      const UnitType* t = unit ? unit->m_type_rec : nullptr;
      // The tab opens only for a unit that can use it: a producer for 2021, a constructor for
      // 2023.
      if (!owned || !t || !(id == 2021 ? t->is_producer : t->is_constructor) || !tab_enabled(tab)) return;
      if (m_tab != tab) select_info_tab(tab);
      restore_info_window();
      return;
    }
    case 2024: {
      if (!unit || unit->m_orders.empty()) return;
      // The editor is emptied along with the unit, otherwise it would go on showing orders that
      // the command below removes. Index -1 goes with an empty list, as there is no current order.
      set_edited_orders({}, -1);
      OrderList none;
      OrdersCommand command(c.player(), unit->m_unit_id, none, -1, false);
      c.send_command(command, false);
      return;
    }
    case 2025:
      if (!owned) return;
      c.requeue_unit(unit, false);
      // Clearing the active unit before asking for processing lets the queue choose the next unit
      // rather than stay on this one.
      c.m_cur_active_unit = nullptr;
      request_processing();
      return;
    case 2026:
      if (!owned) return;
      // Unlike 2025, which queues the unit again, this takes it out of the queue.
      c.dequeue_unit(unit);
      c.m_cur_active_unit = nullptr;
      request_processing();
      return;
    case 2027: c.continue_with_turn(); return;
    case 2028:
    case 2029: {
      if (!unit) return;
      OrderList orders;
      orders.push_back(make_order_of_kind(id == 2028 ? ORDER_SENTRY : ORDER_SLEEP));
      OrdersCommand command(c.player(), unit->m_unit_id, orders, 0, false);
      const int32_t result = c.send_command(command, true);
      // The unit leaves the queue only once the order has been accepted; after a refusal it stays
      // the active unit, so the player can try something else.
      if (result == 0) {
        c.dequeue_unit(unit);
        c.m_cur_active_unit = nullptr;
        request_processing();
      } else if (result == 20 || result == 19) {
        c.show_status("Could not execute command", false);
        play_error_sound();
      }
      return;
    }
    case 2031: {
      // Disbanding needs both ownership and the player's turn, and a name that may be null is
      // shown as empty text in the question.
      if (!owned || !turn) return;
      const std::string text = std::string("Want to disband ") + (unit->m_name.get() ? unit->m_name.get() : "");
      if (c.message_box_over(report_question_owner(), text.c_str(), "Are you sure?", MB_YESNO) != IDYES) return;
      IdListCommand command(CMD_DISBAND, c.player(), {unit->m_unit_id});
      c.send_command(command, false);
      return;
    }
    case 2039:
    case 2041: {
      if (!owned || !unit->m_type_rec) return;
      const UnitType* t = unit->m_type_rec;
      int kind = ORDER_BUILD_ROAD;
      if (id == 2039) {
        if (!t->builds_roads) return;
      } else {
        // One command both lays and clears mines. On a square that has a mine the type must be
        // able to disable mines, on any other it must be able to build them; the order kind is
        // ORDER_MINE in both cases.
        if (!(c.has_mine(unit->m_loc) ? t->disables_mines : t->builds_mines)) return;
        kind = ORDER_MINE;
      }
      if (set_unit_order(*unit, std::make_unique<ValueOrder>(kind, -1)) != 0) play_error_sound();
      request_processing();
      return;
    }
    case 2046:
      // The target square comes from the map's pick.
      if (!c.end_pick_mode(3)) c.begin_pick_mode(3);
      return;
    case 2054: {
      if (!unit) return;
      IdListCommand command(CMD_SENTRY, c.player(), {unit->m_unit_id});
      c.send_command(command, false);
      request_processing();
      return;
    }
    case 2055: {
      if (!unit) return;
      IdListCommand command(CMD_WAKE, c.player(), {unit->m_unit_id});
      c.send_command(command, false);
      // A woken unit goes back into the queue only during the player's own turn and only if it is
      // not there yet, which avoids a duplicate entry.
      if (turn && owned && !c.is_unit_queued(unit)) c.requeue_unit(unit, true);
      request_processing();
      return;
    }
    default: break;
  }
  const int kind = order_kind_of_action(id);
  if (kind < 0 || !owned) return;
  std::vector<int32_t> cargo;
  // The copy has to be taken before the order is sent, because a successful unload empties m_cargo
  // and the units could no longer be listed.
  if (is_unload(id)) cargo = unit->m_cargo;
  const int32_t unit_id = unit->m_unit_id;
  const int32_t result = set_unit_order(*unit, make_order_of_kind(kind));
  // Set in advance on the assumption that the order goes through; the refusal results below set it
  // back to false.
  c.m_continue_processing = true;
  // The order may have removed the unit, so the old pointer is replaced by a fresh lookup that can
  // be null.
  unit = c.find_unit(unit_id);
  if (result == 0 && turn && is_unload(id) && unit) {
    const std::vector<int32_t> moved = unit->m_host_id != NO_UNIT_ID ? cargo : unit->m_cargo.empty() ? cargo : std::vector<int32_t>(unit->m_cargo);
    for (int32_t cid : moved)
      if (GameUnit* u = c.find_unit(cid)) {
        // Taking the unit out first keeps it from standing in the queue twice when it was already
        // waiting.
        c.dequeue_unit(u);
        c.requeue_unit(u, true);
      }
    // 2044 leaves the carrier's place in the queue alone. 2043 and 2542 queue it again, and if it
    // was the active unit that pointer is cleared so that another unit can come up.
    if (id != 2044) {
      const bool current = c.m_cur_active_unit == unit;
      c.dequeue_unit(unit);
      c.requeue_unit(unit, false);
      if (current) c.m_cur_active_unit = nullptr;
    }
  }
  if (result == 58 || result == 20 || result == 46 || result == 19) {
    c.show_status("Could not execute command", false);
    play_error_sound();
    c.m_continue_processing = false;
  }
  // Outside the player's turn the order has still been sent, but no processing is started.
  if (turn) request_processing();
}

// ---- the window's own controls

void InfoWindow::info_on_command(Hwnd twin, int id, int code) {
  GamePlayClient& c = m_client;
  // Copying text into the other twin raises a change notice from that twin's box. The guard drops
  // such notices, which would otherwise be taken for typing by the player.
  if (m_text_guard) return;
  switch (id) {
    case 1226: hide_command(twin); return;
    case 1227:
      if (twin == m_docked)
        detach_command();
      else
        attach_command();
      return;
    case 1232:
      // Text is copied only from the twin in use to the other one, so both show the same words
      // when the player docks or detaches the window.
      if (code == EN_CHANGE && twin == twin_in_use()) {
        m_text_guard = true;
        set_window_text(dialog_item(other_twin(twin), 1232), window_text(dialog_item(twin, 1232)));
        m_text_guard = false;
        // The name of a unit that is not the player's own is mirrored but not marked as an edit to
        // commit.
        if (own_shown_unit()) mark_pending_edit(1232, true);
      }
      return;
    case 1482:
      if (code == EN_CHANGE && twin == twin_in_use()) {
        m_text_guard = true;
        set_window_text(dialog_item(other_twin(twin), 1482), window_text(dialog_item(twin, 1482)));
        m_text_guard = false;
        mark_pending_edit(1482, true);
      }
      return;
    case 1243:
      commit_pending_edits();
      play_sound(21);
      return;
    case 1252:
      // Showing the same unit again reloads the controls from it.
      show_unit_info(info_unit(), 60);
      stop_sound_if_current(20);
      return;
    case 1314: post_help_topic(info_help_topic(m_tab)); return;
    case 1339:
      if (code == CBN_SELCHANGE) {
        // The gift and treaty commands read the chosen player from the docked twin, so a choice
        // made in the floating one has to be copied across.
        combo_set_cur_sel(dialog_item(other_twin(twin), 1339), combo_cur_sel(dialog_item(twin, 1339)));
        refresh_relations_tab();
      }
      return;
    case 1364: gift_command(); return;
    case 1622:
    case 1623: treaty_command(id); return;
    case 1486: {
      // The row's item data holds the value that the command needs, not the row number. With no
      // row selected there is nothing to remove.
      const int row = list_box_cur_sel(dialog_item(twin, 1483));
      if (row < 0) return;
      ValueCommand command(CMD_REMOVE_ORDER_POINT, c.player(),
                           static_cast<int32_t>(list_box_item_data(dialog_item(twin, 1483), row)));
      c.send_command(command, false);
      return;
    }
    default: break;
  }
  // The orders tab is asked first; a true result means it has dealt with the control and the
  // ranges below are not tried.
  if (orders_tab_command(twin, id, code)) return;
  if (id == 1256 || id == 1257 || (id >= 1263 && id <= 1278) || id == 1336 || id == 1338 || id == 1340 ||
      id == 2459) {
    production_command(id, code);
    return;
  }
  if (id == 1368 || id == 1369 || (id >= 1376 && id <= 1391)) {
    construction_command(id);
    return;
  }
  // Lets through clicks and commands with code 0, so other notices from a control with one of
  // these ids do not trigger an order.
  if (code == BN_CLICKED || code == 0) {
    if (id >= 2012 && id <= 2056) unit_command(twin, id, info_unit());
    if (id == 2541 || id == 2542 || id == 2772 || id == 2774 || id == 2776 || (id >= 2090 && id <= 2093))
      unit_command(twin, id, info_unit());
  }
}

// Turns the production controls into a new edited order list. No command is sent here: a change is
// marked as pending edit 1295, and a choice equal to what the unit already has removes that mark.
void InfoWindow::production_command(int id, int code) {
  GameUnit* unit = own_shown_unit();
  if (!unit) return;
  Hwnd twin = twin_in_use();
  const bool unlimited = button_check(dialog_item(twin, 1338)) == BST_CHECKED;
  const int number = std::atoi(window_text(dialog_item(twin, 1336)).c_str());
  // INT_MAX stands for unlimited. Otherwise the count is at least 1, so an empty box or "0" gives
  // 1 and "25" gives 25.
  const int count = unlimited ? INT_MAX : std::max(1, number);
  const int target = std::atoi(window_text(dialog_item(twin, 1340)).c_str());
  // The order the unit really has, as opposed to the edited one: the order at m_cur_order, the
  // first order if that index is out of range, or null for an empty list.
  const UnitOrder* current =
      unit->m_orders.empty() ? nullptr
      : unit->m_cur_order >= 0 && unit->m_cur_order < static_cast<int>(unit->m_orders.size())
          ? unit->m_orders[static_cast<std::size_t>(unit->m_cur_order)].get()
          : unit->m_orders.front().get();
  // Drops the pending edit and copies the unit's own orders back into the editor.
  auto reload = [&] {
    mark_pending_edit(1295, false);
    copy_unit_orders();
  };
  // Replaces the edited list with an efficiency target followed by an alert, with the target as
  // the current order.
  auto target_orders = [&](int value) {
    OrderList orders;
    orders.push_back(std::make_unique<ValueOrder>(ORDER_PROD_EFF_TO, value));
    orders.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, -1));
    set_edited_orders(std::move(orders), 0);
    mark_pending_edit(1295, true);
  };
  OrderList& edited = m_editor.orders();
  // The edited current order when it is a Producing order.
  auto edited_production = [&]() -> ProductionOrder* {
    // Both the kind and the member class are checked before the cast, since an order of another
    // class has no count or product to write to.
    const int i = m_editor.current_index();
    if (i < 0 || edited[static_cast<std::size_t>(i)]->m_kind != ORDER_PRODUCING ||
        !edited[static_cast<std::size_t>(i)]->has_members_of(OrderClass::PRODUCTION))
      return nullptr;
    return static_cast<ProductionOrder*>(edited[static_cast<std::size_t>(i)].get());
  };
  if (id == 1336 || id == 1338 || id == 1340 || id == 2459) {
    if (id == 1336 && code == EN_CHANGE) {
      if (ProductionOrder* p = edited.size() == 1 ? edited_production() : nullptr) {
        // The count and the remaining number are set together, so the edited run starts afresh
        // from the typed value.
        p->m_count = p->m_remaining = std::max(1, number);
        mark_pending_edit(1295, true);
      }
      m_text_guard = true;
      set_window_text(dialog_item(other_twin(twin), 1336), window_text(dialog_item(twin, 1336)));
      m_text_guard = false;
    } else if (id == 1338) {
      // A typed count has no meaning while unlimited is checked, so its box is disabled for that
      // time.
      enable_info_control(1336, !unlimited);
      button_set_check(dialog_item(other_twin(twin), 1338), unlimited ? BST_CHECKED : BST_UNCHECKED);
      if (ProductionOrder* p = edited_production()) {
        p->m_count = p->m_remaining = count;
        mark_pending_edit(1295, true);
      }
    } else if (id == 1340 && code == EN_CHANGE) {
      m_text_guard = true;
      set_window_text(dialog_item(other_twin(twin), 1340), window_text(dialog_item(twin, 1340)));
      m_text_guard = false;
      if (current && current->m_kind == ORDER_PROD_EFF_TO && current->has_members_of(OrderClass::VALUE) &&
          static_cast<const ValueOrder*>(current)->m_value == target) {
        // The typed target is the one the unit already works toward. The order is cloned because
        // the unit keeps ownership of its own, and nothing is left to commit.
        OrderList same;
        same.push_back(std::unique_ptr<UnitOrder>(current->clone()));
        set_edited_orders(std::move(same), 0);
        mark_pending_edit(1295, false);
      } else {
        target_orders(target);
      }
    } else if (id == 2459) {
      Hwnd other = other_twin(twin);
      (void)other;
      // The button acts as a toggle, so its new state is the opposite of the one read here.
      const bool pressed = button_state(twin, 2459) == 0;
      set_info_button(2459, pressed);
      // Switching the button off leaves an empty list as the pending change; switching it on fills
      // the list with the target.
      set_edited_orders({}, -1);
      if (pressed) {
        target_orders(target);
      } else {
        mark_pending_edit(1295, true);
      }
      // The target can be typed only while the button is pressed, and both twins are kept alike.
      for (Hwnd t : {m_docked, m_floating}) edit_set_read_only(dialog_item(t, 1340), !pressed);
    }
    fill_queue_list();
    update_production_counts();
    return;
  }
  // Read before the edit so that the row losing its mark can be repainted at the end.
  const int old_row = producing_row();
  int type_index = -1;
  // Two runs of eight ids cover the eight visible rows, counted from the scroll position
  // m_prod_first. With m_prod_first at 8, both 1265 and 1273 give index 10. The remaining ids
  // leave -1, the choice of no type.
  if (id >= 1263 && id <= 1270) type_index = m_prod_first + id - 1263;
  if (id >= 1271 && id <= 1278) type_index = m_prod_first + id - 1271;
  // A visible row below the end of the list has no type behind it, and a click there is ignored.
  if (type_index >= static_cast<int>(m_prod_types.size())) return;
  if (type_index < 0) {
    enable_info_control(1340, true);
    enable_info_control(2459, true);
    const bool toggle = button_state(twin, 2459) != 0;
    const int kind = current ? current->m_kind : -1;
    // Needed to tell whether the unit builds something that the list does not show.
    const ProductionOrder* cp = current && kind == ORDER_PRODUCING ? static_cast<const ProductionOrder*>(current) : nullptr;
    const bool producing_listed = cp && std::find(m_prod_types.begin(), m_prod_types.end(), cp->m_product) != m_prod_types.end();
    const int current_target = kind == ORDER_PROD_EFF_TO && current->has_members_of(OrderClass::VALUE)
                                   ? static_cast<const ValueOrder*>(current)->m_value
                                   : -1;
    // With no order, or one that merely skips turns, there is no production to replace, so the
    // unit's own orders are shown again.
    if (!current || kind == ORDER_SKIP_TO_TURN || kind == ORDER_SKIP_TURNS) {
      reload();
    } else if (!producing_listed && kind != ORDER_PROD_EFF_TO && !toggle) {
      set_edited_orders({}, -1);
      mark_pending_edit(1295, true);
    } else if (target == current_target) {
      reload();
    } else {
      target_orders(target);
    }
  } else {
    // Choosing a type and working toward a target exclude each other, so the target controls are
    // disabled here and enabled again in the branch above.
    enable_info_control(1340, false);
    enable_info_control(2459, false);
    const BasicId type = m_prod_types[static_cast<std::size_t>(type_index)];
    const ProductionOrder* cp = current && current->m_kind == ORDER_PRODUCING && current->has_members_of(OrderClass::PRODUCTION)
                                    ? static_cast<const ProductionOrder*>(current)
                                    : nullptr;
    // Both type and count must match to count as unchanged: 5 of a type against a current order
    // for 3 of it is a new pending edit.
    if (cp && cp->m_product == type && cp->m_count == count) {
      reload();
    } else {
      OrderList orders;
      orders.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, type, -1, -1, count, count));
      // A limited run is followed by an alert; an unlimited one is left as the single order.
      if (count != INT_MAX) orders.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, -1));
      set_edited_orders(std::move(orders), 0);
      mark_pending_edit(1295, true);
    }
  }
  fill_queue_list();
  update_production_counts();
  const int new_row = producing_row();
  // Only the rows that lost or gained the mark are repainted. A row of -1 stands for control 1257,
  // and rows scrolled out of view are skipped: with m_prod_first at 8, row 10 is control 1273 and
  // row 3 has none.
  for (int r : {old_row, new_row}) {
    if (r < 0) invalidate_info_control(1257);
    else if (r - m_prod_first >= 0 && r - m_prod_first < 8) invalidate_info_control(1271 + r - m_prod_first);
  }
}

// Follows the same pattern as production_command but with single builds: the result goes into the
// editor as a pending edit and is not sent from here.
void InfoWindow::construction_command(int id) {
  GameUnit* unit = own_shown_unit();
  if (!unit) return;
  int type_index = -1;
  // As on the production tab, two runs of eight ids map to the visible rows: with m_const_first at
  // 4, both 1378 and 1386 give index 6.
  if (id >= 1376 && id <= 1383) type_index = m_const_first + id - 1376;
  if (id >= 1384 && id <= 1391) type_index = m_const_first + id - 1384;
  if (type_index >= static_cast<int>(m_const_types.size())) return;
  const int old_row = building_row();
  // Choosing nothing when nothing is being built changes nothing, so the edit state is left alone.
  if (type_index < 0 && old_row < 0) return;
  // Unlike in production_command there is no fallback to the first order; a bad index simply means
  // no current order.
  const UnitOrder* current = unit->m_cur_order >= 0 && unit->m_cur_order < static_cast<int>(unit->m_orders.size())
                                 ? unit->m_orders[static_cast<std::size_t>(unit->m_cur_order)].get()
                                 : nullptr;
  const ProductionOrder* cp = current && current->m_kind == ORDER_BUILDING && current->has_members_of(OrderClass::PRODUCTION)
                                  ? static_cast<const ProductionOrder*>(current)
                                  : nullptr;
  // For a type, unchanged means that the unit is already building it; for the empty choice, that
  // the unit has no orders at all.
  const bool same = type_index >= 0 ? cp && cp->m_product == m_const_types[static_cast<std::size_t>(type_index)]
                                    : unit->m_orders.empty();
  if (same) {
    mark_pending_edit(1295, false);
    copy_unit_orders();
  } else {
    mark_pending_edit(1295, true);
    OrderList orders;
    if (type_index >= 0)
      orders.push_back(std::make_unique<ProductionOrder>(ORDER_BUILDING, m_const_types[static_cast<std::size_t>(type_index)],
                                                         -1, -1, 1, 1));
    // The index is 0 when there is an order to point at and -1 for the empty list.
    set_edited_orders(std::move(orders), type_index >= 0 ? 0 : -1);
  }
  fill_queue_list();
  refresh_construction_tab();
  invalidate_info_control(1369);
}

// ---- Others tab, gifts and treaties

int InfoWindow::fill_player_combo() {
  ::fill_player_combo({m_docked, m_floating}, m_client, m_client.player());
  // Gives the number of players in the game, not the number of rows that went into the boxes.
  return static_cast<int>(m_client.m_players.size());
}

void InfoWindow::refresh_relations_tab() {
  const int32_t chosen = chosen_player(m_docked);
  set_info_text(1634, std::to_string(player_score(m_client, m_client.player())));
  // The treaty controls need a partner, so they are disabled until a player is chosen.
  for (int id : {1622, 1623, 1624, 1632}) enable_info_control(id, chosen >= 0);
  fill_relations_list({m_docked, m_floating}, relation_lines(m_client, chosen));
}

void InfoWindow::refresh_relations(GamePlayClient&) {
  // The notice can come before the window has been set up, when there are no controls to fill; the
  // same test guards the other refresh calls below.
  if (m_initialised) refresh_relations_tab();
}

void InfoWindow::refresh_score(GamePlayClient&) {
  if (m_initialised) set_info_text(1634, std::to_string(player_score(m_client, m_client.player())));
}

void InfoWindow::refresh_status_report(GamePlayClient&) { ::refresh_status_report(); }

void InfoWindow::terrain_changed(GamePlayClient&) {
  if (m_initialised) show_terrain_info();
}

void InfoWindow::weather_changed(GamePlayClient&) {
  if (m_initialised) show_weather_info();
}

void InfoWindow::show_drain_headroom() {
  set_info_text(1430, drain_headroom_text(m_client.m_drain.drain_headroom(), m_client.m_drain.m_supply_bonus));
}

void InfoWindow::gift_command() {
  GameUnit* unit = own_shown_unit();
  // A unit carried by another cannot be given away; it has to leave its host first.
  if (!unit || unit->m_host_id != NO_UNIT_ID) return;
  Hwnd box = dialog_item(m_docked, 1339);
  const int row = combo_cur_sel(box);
  const int32_t receiver = row < 0 ? -1 : static_cast<int32_t>(combo_item_data(box, row));
  const std::string text = "Give " + std::string(unit->m_name.get() ? unit->m_name.get() : "") + " to " +
                           player_name(m_client, receiver);
  if (m_client.message_box(text.c_str(), "Player Gift?", MB_YESNO) != IDYES) return;
  GiftCommand command(m_client.player(), receiver, unit->m_unit_id);
  // The player has confirmed by now, and the unit is named by id in the command.
  m_client.send_command(command, false);
}

void InfoWindow::treaty_command(int id) {
  GamePlayClient& c = m_client;
  // Both treaty actions are refused outside the player's turn, and the message depends on which of
  // the two was asked for.
  if (!c.my_turn()) {
    c.show_status(id == 1622 ? "You can only break a treaty during your turn."
                             : "You can only propose a treaty during your turn.",
                  false);
    play_error_sound();
    return;
  }
  Hwnd box = dialog_item(m_docked, 1339);
  const int row = combo_cur_sel(box);
  const int32_t chosen = row < 0 ? -1 : static_cast<int32_t>(combo_item_data(box, row));
  if (chosen < 0) return;
  if (id == 1622) {
    Hwnd list = dialog_item(m_docked, 1632);
    const int sel = list_box_cur_sel(list);
    if (sel < 0) return;
    // The item data is an index into the client's treaty list. It is checked against the present
    // size because the list can have become shorter since the box was filled.
    const std::size_t index = static_cast<std::size_t>(list_box_item_data(list, sel));
    if (index >= c.m_treaties.size()) return;
    const TreatyRecord& r = c.m_treaties[index];
    // The player may stand on either side of the record. For player 2, both the pair 2 and 5 and
    // the pair 5 and 2 give 5.
    const int32_t other = r.m_player_a == c.player() ? r.m_player_b : r.m_player_a;
    PairCommand command(CMD_BREAK_TREATY, c.player(), r.m_treaty_kind, other);
    c.send_command(command, false);
    return;
  }
  // The row of the box is itself the treaty kind, 0 to 5, so the rows must stay in that order. The
  // same number picks the name below: kind 3 uses text 443.
  const int kind = combo_cur_sel(dialog_item(m_docked, 1624));
  if (kind < 0 || kind > 5) return;
  for (const TreatyRecord& r : c.m_treaties)
    if (r.m_treaty_kind == kind && (r.m_player_a == chosen || r.m_player_b == chosen)) {
      play_error_sound();
      c.show_status("That treaty already exists.", false);
      return;
    }
  PairCommand command(CMD_PROPOSE_TREATY, c.player(), kind, chosen);
  // The message about the envoy appears only if the command was accepted; another result leaves
  // the status line unchanged.
  if (c.send_command(command, false) == 0) {
    const std::string text = "An Envoy has been sent to " + player_name(c, chosen) + " with the " +
                             unit_text(440 + kind) + " treaty proposal.";
    c.show_status(text.c_str(), false);
  }
}
