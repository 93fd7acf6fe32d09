// The event dispatcher: every event the engine sends the local player is applied
// to the player's model through its operations, which the client overrides to
// keep the map, the unit queue and the status line in step.
#include <cstdio>

#include "Source/combat_event.h"
#include "Source/command.h"
#include "Source/event_queue.h"
#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/unit_order.h"
#include "Source/unit_update_event.h"
#include "control/game_controller.h"
#include "control/player_manager.h"
#include "playclient/end_of_game.h"
#include "playclient/game_play_client.h"
#include "playclient/loss_messages.h"
#include "playclient/order_points.h"
#include "playclient/report_commands.h"
#include "playclient/report_dialogs.h"
#include "playclient/status_report.h"
#include "shell/shared_reports.h"
#include "playclient/summaries.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/unit_type.h"
#include "shell/app_messages.h"
#include "shell/menus.h"
#include "shell/mini_map.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/status_log.h"
#include "shell/unit_texts.h"

using namespace plat;

// Gives the text shown for a unit: its own name first, then the long name of its type, then the
// literal "Unit". An empty name counts as no name, so the result is never null and can go straight
// into snprintf. The pointer is borrowed from the unit or its type record, so it must not be kept
// once that record is gone.
const char* unit_name(const GameUnit& unit) {
  if (unit.m_name.get() && *unit.m_name.get()) return unit.m_name.get();
  return unit.m_type_rec && unit.m_type_rec->long_name ? unit.m_type_rec->long_name : "Unit";
}

// Applies the batch from front to back. The method can call itself for the remainder of a batch,
// and it leaves the caller's queue empty unless the client was handed over, in which case the
// events not yet applied stay in it.
void GamePlayClient::dispatch_event_queue(EventQueue& queue) {
  // A client that handed the game to the viewer takes no more of the batch.
  while (!queue.m_events.empty() && !m_handed_over) {
    // The event leaves the queue before it is applied, so nothing that runs inside dispatch_event
    // can meet the same event again at the front.
    std::unique_ptr<GameEvent> event = std::move(queue.m_events.front());
    queue.m_events.pop_front();
    dispatch_event(std::move(event));
    // An animation holds the view: the rest waits its turn behind it.
    if (!queue.m_events.empty() && busy() &&
        (m_animations.combat_shown() || m_animations.effects_running() || m_animations.nuclear_running())) {
      // The remainder needs a heap object of its own because a window message carries only a raw
      // pointer, and the caller's queue may be gone when that message is handled.
      auto rest = std::make_unique<EventQueue>();
      rest->m_events = std::move(queue.m_events);
      // A moved-from container is valid but its content is unspecified; clear makes sure the
      // caller sees an empty queue and applies nothing twice.
      queue.m_events.clear();
      // A true result means the message now owns the queue, so the unique_ptr must release it or
      // it would be freed twice. On false the client is no longer holding events back: the
      // remainder is applied here at once and freed on return.
      if (queue_if_busy(UM_EVENT_QUEUE, reinterpret_cast<plat::LParam>(rest.get()))) rest.release();
      else dispatch_event_queue(*rest);
      return;
    }
  }
}

// Owns the event and destroys it on return, which is why the cases that store a unit or an order
// point hand on a fresh copy. When pre_dispatch_event returns true the event goes no further. Each
// cast is tested, so an event whose class does not match its type number is not read as the wrong
// class.
void GamePlayClient::dispatch_event(std::unique_ptr<GameEvent> event) {
  if (!event || pre_dispatch_event(*event)) return;
  char text[400];
  switch (event->m_event_type) {
    case EVENT_SNAPSHOT:
      if (auto* e = dynamic_cast<GameSnapshot*>(event.get())) {
        // These raw pointers and the queue refer to records of the old state, so they are dropped
        // before the load puts another state in its place.
        m_shown_unit = nullptr;
        m_cur_active_unit = nullptr;
        m_unit_queue.clear();
        load_game_state(*e);
        for (size_t p = 0; p < m_players.size(); ++p) m_chat_recipients[static_cast<int32_t>(p)] = true;
      }
      break;
    case EVENT_TURN_BEGINS:
      if (auto* e = dynamic_cast<TurnEvent*>(event.get())) {
        start_turn_info(*e);
        redraw_square(m_cursor);
        m_panels->weather_changed(*this);
        redraw_picture_pane();
        repaint_turn_pane();
        std::snprintf(text, sizeof text, "--------  Turn %d Starts --------", static_cast<int>(m_turn));
        add_status_log_line(text);
      }
      break;
    case EVENT_OTHER_TURN:
      if (auto* e = dynamic_cast<TurnEvent*>(event.get())) set_active_player(*e);
      repaint_turn_pane();
      break;
    case EVENT_LOCATION_UPDATE:
      if (auto* e = dynamic_cast<LocationUpdateEvent*>(event.get())) {
        update_squares(*e);
        refresh_mini_map(this);
      }
      break;
    case EVENT_SIGHTING:
      if (auto* e = dynamic_cast<SightingEvent*>(event.get()); e && e->m_unit) {
        // Taken from the event's own unit, since add_sighting receives a separate copy and keeps
        // it. The alert runs last, when the new sighting is already in the model.
        const MapLoc square = e->m_unit->m_loc;
        const int32_t level = e->m_unit->m_level;
        add_sighting(std::make_unique<GameUnit>(*e->m_unit));
        alert_cargo_of_shown_unit(square, level);
      }
      break;
    case EVENT_SIGHTING_LOST:
      if (auto* e = dynamic_cast<SightingLostEvent*>(event.get()))
        remove_sighting(e->m_sighting_id, 13, m_player_position);
      break;
    case EVENT_UNIT_UPDATE:
      if (auto* e = dynamic_cast<UnitUpdateEvent*>(event.get())) update_unit(*e);
      break;
    case EVENT_NEW_UNIT:
      if (auto* e = dynamic_cast<NewUnitEvent*>(event.get()); e && e->m_unit) {
        // The id is kept because add_unit takes the copy over; the stored record is then looked up
        // again, and everything below works on that one and not on the event's unit.
        const int32_t id = e->m_unit->m_unit_id;
        add_unit(std::make_unique<GameUnit>(*e->m_unit));
        GameUnit* unit = find_unit(id);
        if (!unit) break;
        m_panels->refresh_score(*this);
        if (unit->m_loc == m_cursor) show_unit_info(m_shown_unit, 75);
        switch (e->m_how) {
          case NEW_UNIT_CAPTURED:
            if (m_combat_unit_id == id) m_combat_unit_id = -1;
            std::snprintf(text, sizeof text, "%s has been captured", unit_name(*unit));
            m_panels->refresh_status_report(*this);
            break;
          case NEW_UNIT_SELECTED: std::snprintf(text, sizeof text, "Selected: %s", unit_name(*unit)); break;
          case NEW_UNIT_PLACED: std::snprintf(text, sizeof text, "Placed unit: %s", unit_name(*unit)); break;
          case NEW_UNIT_RECEIVED:
            // An empty text means no status line. A received unit that was not waiting as a gift
            // therefore arrives without a message, while one that remove_pending_gift finds is
            // announced.
            text[0] = 0;
            if (remove_pending_gift(id)) std::snprintf(text, sizeof text, "Received Gift: %s", unit_name(*unit));
            break;
          default: std::snprintf(text, sizeof text, "New unit: %s", unit_name(*unit)); break;
        }
        if (text[0]) show_status(text, true);
        // A unit that appears while orders are carried out stops them: the player sees it.
        if (unit->m_owner == m_player_position) m_unit_event_stop = true;
        // Cities placed or chosen in the set-up phases are asked about once it ends.
        if (!m_placement_dialog && !m_selection_dialog && unit->m_owner == m_player_position && unit->m_type_rec &&
            unit->m_type_rec->is_producer) {
          m_pause_when_done = false;
          ask_production(*unit);
        }
        m_panels->refresh_status_report(*this);
      }
      break;
    case EVENT_UNIT_ORDERS:
      if (auto* e = dynamic_cast<UnitOrdersEvent*>(event.get())) update_unit_orders(*e);
      break;
    case EVENT_SIGHTING_DEATH:
      if (auto* e = dynamic_cast<SightingDeathEvent*>(event.get()))
        on_enemy_unit_lost(*this, e->m_sighting_id, e->m_reason, e->m_actor);
      break;
    case EVENT_UNIT_DEATH:
      if (auto* e = dynamic_cast<UnitDeathEvent*>(event.get())) {
        on_unit_lost(*this, e->m_unit_id, e->m_reason, e->m_killer_owner);
        m_panels->refresh_score(*this);
      }
      break;
    case EVENT_ORDER_POINT_ADDED:
    case EVENT_ORDER_POINT_CHANGED:
      // Both types share one path; the last argument is true only for an added point. The panel
      // and the list are refreshed after the store, so they show the new content.
      if (auto* e = dynamic_cast<OrderPointEvent*>(event.get()); e && e->m_order_point)
        store_order_point(*this, std::make_unique<OrderPoint>(*e->m_order_point),
                          event->m_event_type == EVENT_ORDER_POINT_ADDED);
      m_panels->order_points_changed(*this);
      fill_order_point_list(*this);
      break;
    case EVENT_ORDER_POINT_REMOVED:
      if (auto* e = dynamic_cast<ValueEvent*>(event.get())) remove_order_point(*this, e->m_value);
      m_panels->order_points_changed(*this);
      fill_order_point_list(*this);
      break;
    case EVENT_COMBAT:
      if (auto* e = dynamic_cast<CombatEvent*>(event.get())) {
        combat_report(*e);
        show_live_combat(*e);
      }
      break;
    case EVENT_DETONATION:
      if (auto* e = dynamic_cast<DetonationEvent*>(event.get())) show_detonation(*e);
      break;
    case EVENT_SUPPLY_BONUS:
      if (auto* e = dynamic_cast<ValueEvent*>(event.get())) set_supply_bonus(*e);
      m_panels->refresh_score(*this);
      break;
    case EVENT_PLAYER_LOST:
    case EVENT_PLAYER_WON:
    case EVENT_GAME_OVER:
    case EVENT_PLAYER_RESIGNED:
    // All five endings go through one method, which takes the event itself because it needs both
    // the type and the player.
    case EVENT_PLAYER_ABDICATED: end_of_game(*event); break;
    case EVENT_MESSAGE:
      if (auto* e = dynamic_cast<MessageEvent*>(event.get())) show_text_message(e->m_text.get());
      break;
    case EVENT_PLAYER_INFO:
      if (auto* e = dynamic_cast<PlayerInfoEvent*>(event.get())) {
        add_player(*e);
        // A player announced this way starts as no chat recipient, unlike after a snapshot, where
        // every seat is set to true. The entry is keyed by seat index in both cases.
        m_chat_recipients[e->m_entry.m_seat_index] = false;
      }
      break;
    case EVENT_MAP_NOTE_ADDED:
    case EVENT_MAP_NOTE_CHANGED:
      if (auto* e = dynamic_cast<MapNoteEvent*>(event.get()); e && e->m_note) store_map_note(*e->m_note);
      break;
    case EVENT_CLOCK_TICK:
      if (auto* e = dynamic_cast<ValueEvent*>(event.get())) m_turn_clock = e->m_value;
      repaint_turn_pane();
      break;
    case EVENT_RELATIONS:
      if (auto* e = dynamic_cast<RelationsEvent*>(event.get())) {
        update_relations(*e);
        show_status("Teams have changed!", true);
        refill_teams_and_scores(*this);
      }
      break;
    case EVENT_SCORE:
      if (auto* e = dynamic_cast<ScoreEvent*>(event.get())) {
        load_scores(*e);
        // Looked up after load_scores, so the message gives the new total. A scorer without an
        // entry is reported with 0 points instead of creating one.
        const auto total = m_scores.find(e->m_scorer);
        std::snprintf(text, sizeof text, "%s scored! Now has %d points!", player_name(*this, e->m_scorer).c_str(),
                      total == m_scores.end() ? 0 : static_cast<int>(total->second));
        show_status(text, true);
        m_panels->refresh_relations(*this);
        refill_teams_and_scores(*this);
        play_score_sound();
      }
      break;
    case EVENT_TREATY_BROKEN:
    case EVENT_TREATY_ENTERED:
    case EVENT_TREATY_REFUSED:
      if (auto* e = dynamic_cast<TreatyEvent*>(event.get())) {
        // A broken treaty is removed and an entered one added, while a refusal changes no treaty
        // and so needs no refresh of the relations. The announcement below is made in all three
        // cases.
        if (e->m_event_type == EVENT_TREATY_BROKEN) remove_treaty(*e);
        if (e->m_event_type == EVENT_TREATY_ENTERED) add_treaty(*e);
        if (e->m_event_type != EVENT_TREATY_REFUSED) m_panels->refresh_relations(*this);
        // This string hides the character buffer of the same name, so the length of the treaty
        // text is not bound to 400 bytes.
        const std::string text = treaty_event_text(*this, *e);
        show_status(text.c_str(), true);
        show_announcement(text);
      }
      break;
    case EVENT_COMING_TURN:
      if (auto* e = dynamic_cast<ValueEvent*>(event.get())) m_pbem_turn = e->m_value;
      break;
    default: break;
  }
}

// A sighting that threatens the shown transport offers its cargo to the player
// first, unless "Ignore Next to Enemy" is on.
void GamePlayClient::alert_cargo_of_shown_unit(MapLoc square, int32_t level) {
  // Works on the unit shown at this moment, and only if it is the player's own, has cargo, and it
  // is the player's turn. A sighting on the carrier's own square raises no alert.
  GameUnit* carrier = m_shown_unit;
  if (m_rules_on[14] || !carrier || carrier->m_cargo.empty() || !my_turn() || square == carrier->m_loc) return;
  if (carrier->m_owner != m_player_position) return;
  const int32_t at = carrier->m_level;
  bool threat = false;
  // Decides by level whether the two can matter to each other. For example, a sighting on the
  // ground counts for a carrier in overflight, on the ground or below it, but one in overflight
  // does not count for a carrier below ground.
  switch (level) {
    case LEVEL_ORBITAL:
    case LEVEL_REENTRY: threat = carrier->in_orbit() || carrier->is_reentering(); break;
    case LEVEL_OVERFLIGHT: threat = at == LEVEL_OVERFLIGHT || at == LEVEL_GROUND; break;
    case LEVEL_GROUND: threat = at == LEVEL_OVERFLIGHT || at == LEVEL_GROUND || at == LEVEL_SUB_GROUND; break;
    case LEVEL_SUB_GROUND: threat = at == LEVEL_GROUND || at == LEVEL_SUB_GROUND; break;
    default: break;
  }
  if (!threat) return;
  for (int32_t id : carrier->m_cargo) {
    GameUnit* cargo = find_unit(id);
    // Cargo without orders is passed over: the alert exists to bring back units that would
    // otherwise go on with what they were told.
    if (!cargo || cargo->m_orders.empty()) continue;
    cargo->m_alerted = true;
    // The test keeps a unit from standing in the queue twice when several sightings arrive one
    // after the other.
    if (!is_unit_queued(cargo)) requeue_unit(cargo, true);
  }
}

// A note typed for a square: the model keeps a copy, and the Terrain tab shows
// it while the cursor is there.
void GamePlayClient::store_map_note(const MapNote& note) {
  // A square holds one note at most, keyed by its location. An existing record is changed in place
  // and takes over only the text, so its other fields stay as they were.
  const int32_t key = note.m_note_loc.key();
  auto it = m_map_notes.find(key);
  if (it != m_map_notes.end() && it->second)
    it->second->m_text = note.m_text;
  else
    m_map_notes[key] = std::make_unique<MapNote>(note);
  if (note.m_note_loc == m_cursor) m_panels->map_note_changed(*this, note.m_text.get() ? note.m_text.get() : "");
  if (m_location_text) redraw_map();
}

// ---- texts and the end of the game

void GamePlayClient::show_text_message(const char* text) {
  // take_control_text may claim the text for itself; such a text must not reach the status line or
  // the chat.
  if (!text || take_control_text(text, m_online.get())) return;
  show_status(text, false);
  add_chat_line(text);
  if (m_turn >= 1) play_sound(19);
}


// False without a game controller, so a true result also tells the caller that g_game_controller
// is not null. end_of_game relies on this when it closes the seats without another test. No human
// player at all also counts as true.
bool GamePlayClient::single_human_game() const { return g_game_controller && human_player_count() <= 1; }

// The client counts as watching even if the menu can't be created; it then keeps the old one.
void GamePlayClient::watch_game() {
  m_watching = true;
  Hmenu menu = create_menu_by_id(MENU_WATCHING);
  if (!menu) return;
  // The old menu is destroyed only after the window has the new one, so the window never refers to
  // a menu that is gone.
  Hmenu old = m_menu;
  m_menu = menu;
  if (g_main_window) set_menu(g_main_window, m_menu);
  if (old) destroy_menu(old);
  update_sound_menu_checks(m_menu);
}

// Runs in two stages: first the answer to the engine, the end box and the recorded result, then
// the choice between the viewer and staying as a watcher. The player comes from the event's value
// if it carries one, else from the event's own player field.
void GamePlayClient::end_of_game(const GameEvent& event) {
  const auto* e = dynamic_cast<const ValueEvent*>(&event);
  const int32_t player = e ? e->m_value : event.m_player;
  const int type = event.m_event_type;
  const bool game_over = g_game_controller && g_game_controller->is_game_over();
  auto agree_to_end = [this] {
    Command command(CMD_AGREE_END_GAME, m_player_position);
    send_command(command, false);
  };
  // Must be paired with leave_busy below; a return placed between the two would leave the client
  // busy.
  enter_busy();
  if (type == EVENT_PLAYER_WON && game_over && single_human_game()) agree_to_end();
  if (type == EVENT_GAME_OVER) agree_to_end();
  m_panels->show_end_box(*this, type, player);
  // The result is recorded as 2 for a loss, 1 for a win and 0 for a game over. A loss or win of
  // another player shows the box but records nothing here.
  if (type == EVENT_PLAYER_LOST && player == m_player_position)
    m_panels->record_result(*this, 2, compute_end_game_stats(*this));
  if (type == EVENT_PLAYER_WON && player == m_player_position)
    m_panels->record_result(*this, 1, compute_end_game_stats(*this));
  if (type == EVENT_GAME_OVER) m_panels->record_result(*this, 0, compute_end_game_stats(*this));
  leave_busy();
  // Once this player's part is over and nobody else plays here, the viewer
  // watches the rest; else the client stays as a watcher.
  switch (type) {
    case EVENT_PLAYER_LOST:
      if (player != m_player_position) break;
      // Seats are closed and the game ended before the viewer takes over. If the switch succeeds,
      // the return skips watch_game, since this client has handed the game on; if it fails, the
      // client watches.
      if (single_human_game()) {
        g_game_controller->close_all_seats();
        g_game_controller->end_game();
        if (switch_to_viewer(true)) return;
      }
      watch_game();
      break;
    case EVENT_PLAYER_WON:
      if (game_over && single_human_game()) {
        if (switch_to_viewer(true)) return;
      } else if (g_main_window) {
        // Posted, not called directly, so the command runs from the message loop after this event
        // has been dealt with.
        post_message(g_main_window, UM_SEND_COMMAND_29, 0, 0);
      }
      watch_game();
      break;
    case EVENT_GAME_OVER:
      // The controller is asked again here instead of using game_over, which was read before the
      // agreement to end was sent.
      if (g_game_controller && g_game_controller->is_game_over() && single_human_game()) {
        g_game_controller->close_all_seats();
        if (switch_to_viewer(true)) return;
      }
      watch_game();
      break;
    default:  // resigned, abdicated
      // A resignation matters here only if it is this player's own, while an abdication goes on
      // whoever the player is.
      if (type != EVENT_PLAYER_ABDICATED && player != m_player_position) break;
      if (!single_human_game()) break;
      // With the last opponent gone the game ended with this command: its
      // win or draw follows in the same batch, and that event hands the
      // finished game over.
      if (game_over) break;
      // The argument is false because the game is still running at this point; the other calls
      // pass true for a finished one.
      if (!switch_to_viewer(false)) watch_game();
      break;
  }
}

// ---- overridden model operations

void GamePlayClient::allocate_overlay() {
  // One byte of flags per square, all cleared: a map of 100 by 80 gets 8000 bytes. Negative sizes
  // are raised to 0 first, as converting them to size_t would ask for a huge block.
  m_overlay.assign(static_cast<size_t>(std::max(0, m_width)) * static_cast<size_t>(std::max(0, m_height)), 0);
}

// Ignores squares off the map, and any call made while the overlay doesn't fit the current map
// size. Rows follow each other, so on a map 100 wide the square (3, 2) is byte 203. Other bits are
// kept: 0x04 with 0x80 set becomes 0x84, and clearing 0x80 gives 0x04 again.
void GamePlayClient::set_overlay_bit(MapLoc square, uint8_t bit, bool on) {
  if (!on_map(square) || m_overlay.size() != static_cast<size_t>(m_width) * static_cast<size_t>(m_height)) return;
  uint8_t& b = m_overlay[static_cast<size_t>(square.x + square.y * m_width)];
  b = on ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
}

// Looks at levels 0 to 4 and stops at the first unit found. Clearing the bit outright when a unit
// leaves would hide others on the same square. Call it only after the model has changed, or it
// finds the unit that is leaving.
void GamePlayClient::recompute_unit_bit(MapLoc square) {
  bool any = false;
  for (int level = 0; level <= 4 && !any; ++level) any = find_unit_at(square, level) != nullptr;
  set_overlay_bit(square, 0x80, any);
}

// Must run while the record still exists, before it is replaced or removed, so that the queue and
// the two unit pointers don't keep its address.
void GamePlayClient::forget_record(const GameUnit* record) {
  if (!record) return;
  dequeue_unit(const_cast<GameUnit*>(record));
  if (m_cur_active_unit == record) m_cur_active_unit = nullptr;
  if (m_shown_unit == record) m_shown_unit = nullptr;
}

void GamePlayClient::add_unit(std::unique_ptr<GameUnit> unit) {
  if (!unit) return;
  // A record under a held id replaces the old one: nothing may point at that.
  if (auto old = m_units.find(unit->m_unit_id); old != m_units.end()) forget_record(old->second.get());
  // Copied before the move, because the pointer is null afterwards.
  const MapLoc square = unit->m_loc;
  const int32_t id = unit->m_unit_id;
  GamePlayInterface::add_unit(std::move(unit));
  set_overlay_bit(square, 0x80, true);
  // During a load the overlay bit is enough: load_game_state redraws the map and refills the
  // reports once at the end.
  if (m_loading_state) return;
  redraw_square(square);
  unit_reports_follow(id, ReportChange::Added);
}

void GamePlayClient::add_sighting(std::unique_ptr<GameUnit> unit) {
  if (!unit) return;
  if (auto old = m_sightings.find(unit->m_unit_id); old != m_sightings.end()) forget_record(old->second.get());
  // As in add_unit, what is needed later is copied before the record is given to the model.
  const MapLoc square = unit->m_loc;
  const int32_t id = unit->m_unit_id;
  GamePlayInterface::add_sighting(std::move(unit));
  set_overlay_bit(square, 0x80, true);
  if (m_loading_state) return;
  redraw_square(square);
  unit_reports_follow(id, ReportChange::Added);
  if (my_turn()) play_new_sighting_sound();
  if (const auto seen = m_sightings.find(id);
      seen != m_sightings.end() && seen->second->m_type_rec && seen->second->m_type_rec->is_city_type)
    m_panels->refresh_status_report(*this);
  // Another player's move comes into sight: the events wait a moment so the
  // player sees it.
  if (m_pause_on_sighting && m_active_player >= 0 && !my_turn() && g_main_window && !m_sighting_pause_active) {
    // The busy state is still on when this method returns; the timer marks the end of the wait.
    // m_sighting_pause_active keeps a second sighting from entering the busy state again during
    // the same pause.
    enter_busy();
    m_sighting_pause_active = true;
    m_sighting_pause_square = square;
    bring_into_view(square, 2);
    // At least 1 millisecond, since a negative setting turned into unsigned would make an
    // extremely long wait.
    set_timer(g_main_window, TIMER_SIGHTING_PAUSE, static_cast<unsigned>(std::max(1, m_pause_sighting_ms)));
  }
}

// Hands the removed record to the caller, or null for an unknown id. The pointers are dropped
// before the model removes the unit, and the overlay bit is worked out after, so the unit itself
// no longer counts.
std::unique_ptr<GameUnit> GamePlayClient::remove_unit(int32_t unit_id, int32_t reason, int32_t actor) {
  GameUnit* unit = find_unit(unit_id);
  if (!unit) return nullptr;
  const MapLoc square = unit->m_loc;
  forget_record(unit);
  std::unique_ptr<GameUnit> gone = GamePlayInterface::remove_unit(unit_id, reason, actor);
  recompute_unit_bit(square);
  redraw_square(square);
  if (!m_loading_state) m_panels->refresh_status_report(*this);
  unit_reports_follow(unit_id, ReportChange::Removed);
  return gone;
}

std::unique_ptr<GameUnit> GamePlayClient::remove_sighting(int32_t unit_id, int32_t reason, int32_t actor) {
  auto it = m_sightings.find(unit_id);
  if (it == m_sightings.end()) {
    // An unknown sighting is reported in a box only when assertions are shown; either way nothing
    // changes and the caller gets null.
    std::snprintf(m_text1, sizeof m_text1, "ERROR: DT=%d, ID=%u, Actor=%d", static_cast<int>(reason),
                  static_cast<unsigned>(unit_id), static_cast<int>(actor));
    if (g_show_assertions) message_box(m_text1, "Remove Sighting", MB_OK);
    return nullptr;
  }
  GameUnit* record = it->second.get();
  const MapLoc square = record->m_loc;
  if (m_cur_active_unit == record) m_cur_active_unit = nullptr;
  // Remembered because the pointer is cleared before the removal, while the unit display can be
  // emptied only after it.
  const bool was_shown = m_shown_unit == record;
  if (was_shown) m_shown_unit = nullptr;
  std::unique_ptr<GameUnit> gone = GamePlayInterface::remove_sighting(unit_id, reason, actor);
  if (was_shown) show_unit_info(nullptr, 70);
  recompute_unit_bit(square);
  redraw_square(square);
  if (gone && gone->m_type_rec && gone->m_type_rec->is_city_type) m_panels->refresh_status_report(*this);
  unit_reports_follow(unit_id, ReportChange::Removed);
  return gone;
}

void GamePlayClient::start_turn_info(const TurnEvent& event) {
  GamePlayInterface::start_turn_info(event);
  m_turn_clock = 0;
  if (!m_loading_state) redraw_map();
}

// The model takes the update first, then each overlay bit is read back from it, so a mine or
// resource that has gone clears its bit too. The map is rebuilt once after the loop, not per
// square.
void GamePlayClient::update_squares(const LocationUpdateEvent& event) {
  GamePlayInterface::update_squares(event);
  for (size_t i = 0; i < event.m_locs.size(); ++i) {
    const MapLoc square = event.m_locs[i];
    set_overlay_bit(square, 0x04, resource_at(square) != nullptr);
    update_road_marks(square);
    set_overlay_bit(square, 0x01, has_mine(square));
    set_overlay_bit(square, 0x02, is_wasteland(square));
    if (square == m_cursor) m_panels->terrain_changed(*this);
  }
  if (!m_loading_state && !event.m_locs.empty()) rebuild_map();
}

void GamePlayClient::update_unit(const UnitUpdateEvent& update) {
  GameUnit* unit = find_unit(update.m_unit_id);
  // Own units are searched first, then the sightings. The count test matters: indexing the map
  // with an unknown id would insert an empty entry.
  if (!unit) unit = m_sightings.count(update.m_unit_id) ? m_sightings[update.m_unit_id].get() : nullptr;
  if (!unit) return;
  // The update overwrites the record in place, so the square, carrier and order needed for
  // comparison are saved beforehand.
  const MapLoc old_square = unit->m_loc;
  const int32_t old_host = unit->m_host_id;
  const int32_t old_kind = current_order_kind(*unit);
  GamePlayInterface::update_unit(update);
  unit_reports_follow(update.m_unit_id, ReportChange::Updated);
  // Changes the unit cursor's picture shows.
  const int32_t new_kind = current_order_kind(*unit);
  // True only when the unit goes into or out of sentry or sleep. Changing from one to the other
  // counts, but a change between two other orders does not.
  const bool rest_changed = old_kind != new_kind && (old_kind == ORDER_SENTRY || old_kind == ORDER_SLEEP ||
                                                     new_kind == ORDER_SENTRY || new_kind == ORDER_SLEEP);
  // During the player's own turn a new order alone refreshes the cursor only if the unit's rest
  // changed; outside it, any change of orders does.
  const bool cursor_refresh = update.changed(UPDATE_DUG_IN) || update.changed(UPDATE_COMBAT_EFF) ||
                              update.changed(UPDATE_LANDED) || update.changed(UPDATE_LEVEL) ||
                              (update.changed(UPDATE_ACTED) && unit->m_orders.empty()) ||
                              (update.changed(UPDATE_ORDERS) && (rest_changed || !my_turn()));
  m_panels->unit_changed(*this, *unit);
  // A carrier that unloads until empty comes back to the player once it is.
  if (update.changed(UPDATE_HOST) && unit->m_host_id == NO_UNIT_ID && old_host != NO_UNIT_ID && my_turn()) {
    // The old carrier may no longer be held, which gives -1 as its order and ends the matter. A
    // carrier with units still aboard is not requeued; that waits for the update that finds its
    // cargo empty.
    GameUnit* carrier = find_unit(old_host);
    const int32_t kind = carrier ? current_order_kind(*carrier) : -1;
    if (carrier && carrier->m_cargo.empty() && (kind == ORDER_UNLOAD_ALL || kind == ORDER_UNLOAD_TILL_EMPTY) &&
        !is_unit_queued(carrier))
      requeue_unit(carrier, false);
  }
  // Cargo with orders that arrives next to an enemy is offered to the player first.
  if (update.changed(UPDATE_LOC) && !m_rules_on[14] && unit->m_owner == m_player_position && my_turn() &&
      unit->m_host_id == NO_UNIT_ID && !unit->m_cargo.empty() && enemy_adjacent(unit->m_loc, unit->m_level)) {
    // The same offer as in alert_cargo_of_shown_unit, but caused by the carrier's own move and
    // decided by enemy_adjacent, for any of the player's carriers and not just the shown one.
    for (int32_t id : unit->m_cargo) {
      GameUnit* cargo = find_unit(id);
      if (!cargo || cargo->m_orders.empty()) continue;
      cargo->m_alerted = true;
      if (!is_unit_queued(cargo)) requeue_unit(cargo, true);
    }
  }
  if (update.changed(UPDATE_LOC)) {
    // The old square may still hold other units and has to be checked, while the new one certainly
    // holds this unit. The new square is redrawn further down, where the drawn orders decide
    // between it and the whole map.
    recompute_unit_bit(old_square);
    set_overlay_bit(unit->m_loc, 0x80, true);
    redraw_square(old_square);
    // The shown unit carries the cursor with it.
    if (unit == m_shown_unit || unit == m_cur_active_unit) {
      const MapLoc old_cursor = m_cursor;
      // Set directly, and the square the cursor left is redrawn so that no cursor remains there.
      m_cursor = unit->m_loc;
      if (old_cursor != m_cursor) redraw_square(old_cursor);
    }
  }
  if (update.changed(UPDATE_ORDERS) || update.changed(UPDATE_TYPE)) m_panels->refresh_score(*this);
  if (update.changed(UPDATE_ORDERS) && unit->m_owner == m_player_position && unit->m_gunit_type != GUNIT_SIGHTING &&
      unit->m_type_rec && (unit->m_type_rec->is_producer || unit->m_type_rec->is_city_type))
    m_panels->refresh_status_report(*this);
  // A drawn order follows the unit's new one.
  if (update.changed(UPDATE_ORDERS) && (m_switches.cur_unit_orders || m_switches.all_unit_orders))
    redraw_map();
  else
    redraw_square(unit->m_loc);
  if (cursor_refresh && unit == m_shown_unit) set_unit_cursor(unit, *this);
}

void GamePlayClient::load_game_state(const GameSnapshot& state) {
  // Holds back the drawing and reports of the overridden operations until the state is complete.
  // It has to be cleared on every way out, so an early return must not be added in between.
  m_loading_state = true;
  GamePlayInterface::load_game_state(state);
  m_map_labels = state.m_map_labels;
  apply_player_prefs();
  // Only a state at turn 0 counts as a newly started game; loading a later turn does not.
  if (m_turn == 0) count_game_started();
  reload_settings();
  // Comes after the model is loaded, because the size depends on the new width and height, and
  // before the first bit is set, because set_overlay_bit drops everything while the sizes differ.
  allocate_overlay();
  // The bits are 0x80 for a unit, 0x40 weather, 0x20 a spawn from m_ctf_spawns, 0x10 the region in
  // m_koth_region, 0x04 a resource, 0x02 wasteland and 0x01 a mine. They add up: a mined square
  // with a unit on it holds 0x81.
  for (const auto& [id, unit] : m_units)
    if (unit) set_overlay_bit(unit->m_loc, 0x80, true);
  for (const auto& [id, unit] : m_sightings)
    if (unit) set_overlay_bit(unit->m_loc, 0x80, true);
  for (const auto& [key, w] : m_weather) set_overlay_bit(w.m_loc, 0x40, true);
  for (const auto& [key, value] : m_resources) set_overlay_bit(MapLoc::from_key(key), 0x04, true);
  for (int32_t key : m_koth_region) set_overlay_bit(MapLoc::from_key(key), 0x10, true);
  for (int32_t key : m_ctf_spawns) set_overlay_bit(MapLoc::from_key(key), 0x20, true);
  for (int32_t x = 0; x < m_width; ++x)
    for (int32_t y = 0; y < m_height; ++y) {
      const MapLoc square(x, y);
      if (is_wasteland(square)) set_overlay_bit(square, 0x02, true);
      if (has_mine(square)) set_overlay_bit(square, 0x01, true);
      if (has_road(square)) update_road_marks(square);
    }
  build_map_pointers();
  update_scroll_bars();
  show_unit_info(nullptr, 30);
  choose_start_cursor();
  if (m_menu) {
    const bool recon = !m_sighting_reports.empty(), combat = !m_combat_reports.empty();
    // Two menu items depend on there being sighting reports and two on combat reports; they are
    // greyed while the matching list is empty.
    for (unsigned id : {217u, 219u}) enable_menu_item(m_menu, id, MF_BYCOMMAND | (recon ? MF_ENABLED : MF_GRAYED));
    for (unsigned id : {218u, 220u}) enable_menu_item(m_menu, id, MF_BYCOMMAND | (combat ? MF_ENABLED : MF_GRAYED));
  }
  m_loading_state = false;
  // The report windows that show the game state are refilled from it.
  set_game_summary_text(state.m_summary_text.get(), false);
  ::fill_order_point_list(*this);
  if (GamePlayInterface::m_stats) refresh_status_report();
  ::refresh_proposed_treaties(*this);
  ::refresh_pending_gifts(*this);
  refill_teams_and_scores(*this);
  fill_online_players();
  rebuild_map();
}

MapLoc choose_start_square(const GamePlayInterface& model);

// Without a suitable square the cursor and the view stay where they are.
void GamePlayClient::choose_start_cursor() {
  const MapLoc square = choose_start_square(*this);
  if (square.is_none()) return;
  set_cursor_square(square);
  show_unit_info(nullptr, 40);
  center_on(square);
}

// The first capital among the own units (ascending id), else the first
// important city, else the first unit; the same among the sightings; else the
// first known square in column-major order.
MapLoc choose_start_square(const GamePlayInterface& model) {
  // The own units go through all three tests before any sighting is looked at, so an ordinary own
  // unit wins over a sighted capital.
  for (const auto* list : {&model.m_units, &model.m_sightings}) {
    for (const auto& [id, u] : *list)
      if (u && u->m_capital) return u->m_loc;
    for (const auto& [id, u] : *list)
      if (u && u->m_important) return u->m_loc;
    for (const auto& [id, u] : *list)
      if (u) return u->m_loc;
  }
  // Reached only when neither list holds a unit. With x in the outer loop, (0, 5) is found before
  // (1, 0).
  for (int32_t x = 0; x < model.m_width; ++x)
    for (int32_t y = 0; y < model.m_height; ++y)
      if (model.is_known_square(MapLoc(x, y))) return MapLoc(x, y);
  // Nothing to start from: choose_start_cursor tests for this with is_none.
  return MapLoc{};
}
