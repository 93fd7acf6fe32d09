// Engine messages and the map's mouse and timers. Every private message passes
// the gate first: only the window thread handles one, and while the map view is
// busy (a box, a pause) it waits in the view's queue and is replayed after.
#include <cstdint>
#include <cstdio>

#include "Source/command.h"
#include "Source/event_queue.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "control/game_controller.h"
#include "control/remote_conduit.h"
#include "playclient/game_play_client.h"
#include "playclient/order_points.h"
#include "platform/core/message_box.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "shell/app_messages.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {
int point_x(LParam lp) { return static_cast<int16_t>(low_word(static_cast<std::uintptr_t>(lp))); }
int point_y(LParam lp) { return static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(lp))); }

}  // namespace

int GamePlayClient::on_app_message(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == UM_NETWORK_ACTIVITY) {
    if (GenLock::held_by_caller()) blink_network_light();
    return 0;
  }
  if (msg == UM_ADVERTISING_OFF) {
    if (m_online) m_online->show_advertising_off();
    return 0;
  }
  // A remote game: the conduit waits for the client and for each command's answer.
  if (running_conduit()) {
    if (msg == UM_CONDUIT_STARTED) {
      // The host sends the game's first view once it hears that we are ready.
      show_status("Waiting for player data...", false);
      conduit_client_ready();
      return 0;
    }
    if (msg == UM_COMMAND_RESULT) {
      conduit_command_answered(static_cast<int32_t>(wp));
      return 0;
    }
  }
  // The gate: another thread (the local seat's delivery, an engine thread)
  // never handles the message itself; it is posted to the window thread, or
  // parked while the view is busy.
  if (!GenLock::held_by_caller()) {
    if (!queue_if_busy_late(msg, lp, wp) && !(g_main_window && post_message(g_main_window, msg, wp, lp)))
      free_app_payload(msg, lp);
    return 0;
  }
  // On the window thread: held back while a box or pause runs.
  if (msg != UM_COMMAND_SINK && msg != UM_UNIT_DB && msg != UM_TERRAIN_DB && queue_if_busy(msg, lp, wp)) return 0;
  switch (msg) {
    case UM_TURN_START_EVENTS: {
      m_active_player = m_player_position;
      m_processing_halted = false;
      std::unique_ptr<GameEvent> event(reinterpret_cast<GameEvent*>(lp));
      std::unique_ptr<TurnReportEvent> report(dynamic_cast<TurnReportEvent*>(event.get()));
      if (report) event.release();
      turn_start_processing(std::move(report));
      m_panels->refresh_relations(*this);
      repaint_turn_pane();
      return 0;
    }
    case UM_GAME_EVENT: dispatch_event(std::unique_ptr<GameEvent>(reinterpret_cast<GameEvent*>(lp))); return 0;
    case UM_TERRAIN_DB:
      if (lp) set_terrain_db(*reinterpret_cast<const TerrDB*>(lp));
      return 0;
    case UM_UNIT_DB:
      if (lp) set_unit_db(*reinterpret_cast<const UnitDB*>(lp));
      return 0;
    case UM_CONTINUE_TURN:
      m_processing_halted = false;
      turn_start_processing(nullptr);
      m_panels->refresh_relations(*this);
      repaint_turn_pane();
      return 0;
    case UM_COMMAND_SINK: set_command_sink(reinterpret_cast<SendCommandFunc>(lp)); return 0;
    case UM_BUY_POINTS_REQUEST:
    case UM_PLACEMENT_REQUEST:
    case UM_CITY_SELECTION_REQUEST: {
      std::unique_ptr<GameEvent> event(reinterpret_cast<GameEvent*>(lp));
      if (auto* value = dynamic_cast<ValueEvent*>(event.get())) {
        if (msg == UM_BUY_POINTS_REQUEST) open_buy_points_dialog(value->m_value);
        if (msg == UM_CITY_SELECTION_REQUEST) open_city_type_dialog(value->m_value);
      }
      if (auto* placement = dynamic_cast<PlacementEvent*>(event.get()); placement && msg == UM_PLACEMENT_REQUEST)
        open_placement_dialog(placement->m_types, placement->m_anywhere);
      return 0;
    }
    case UM_EVENT_QUEUE:
      if (auto* queue = reinterpret_cast<EventQueue*>(lp)) {
        dispatch_event_queue(*queue);
        delete queue;
      }
      return 0;
    case UM_CONNECTION_LOST:
      play_sound(27);
      // On the machine that runs the game a network player dropped, and the game goes on.
      if (g_game_controller) {
        g_game_controller->note_dropped_player(static_cast<int32_t>(lp), static_cast<int>(wp));
        return 0;
      }
      {
        // The conduit gives the socket's error code with the message.
        char text[200];
        std::snprintf(text, sizeof text, "%s (%d)", "We have lost connection with the host...", static_cast<int>(wp));
        message_box(text, "", MB_OK);
      }
      on_command(w, 129, 1);
      return 0;
    case UM_HOST_CLOSED:
      message_box("Host has closed the game...", "", MB_OK);
      on_command(w, 129, 1);
      return 0;
    case UM_SEND_COMMAND_29: {
      Command command(CMD_AGREE_END_GAME, m_player_position);
      send_command(command, false);
      return 0;
    }
    case UM_BACK_TO_MAIN_MENU: leave_game(false); return 0;
    case UM_MINIMAP_CLICK: center_on(MapLoc(static_cast<int>(wp), static_cast<int>(lp))); return 0;
    case UM_END_TURN_PROMPT: end_turn(false); return 0;
    case UM_END_TURN_CANCELLED:
      m_processing_halted = true;
      if (m_shown_unit) {
        // The unit taken up again is the one the player now works on: it is
        // brought into view as processing brings the units it offers.
        set_current_unit(m_shown_unit);
        if (m_cur_active_unit) bring_into_view(m_cur_active_unit->m_loc, 2);
      }
      return 0;
    default: return on_process_message(w, msg, wp, lp);
  }
}

int GamePlayClient::on_process_message(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  return ClientBase::on_app_message(w, msg, wp, lp);
}

// ---- status-line pause

int GamePlayClient::defer_status_message(const char* text, bool log) {
  if (m_status_pause_active) {
    m_paused_status.emplace_back(text ? text : "", log);
    return 1;
  }
  if (!log || !g_main_window) return 3;
  m_status_pause_active = true;
  set_status_text(text, log);
  set_timer(g_main_window, TIMER_STATUS_PAUSE, static_cast<unsigned>(std::max(1, m_pause_status_ms)));
  return 1;
}

// ---- mouse

int GamePlayClient::on_left_down(Hwnd w, WParam wp, LParam lp) {
  // A click on the map takes the turn back from standing orders.
  m_continue_processing = false;
  hide_map_tip();
  m_chat.set_line_focused(false);
  if (g_main_window) set_focus(g_main_window);
  if (busy()) return 0;
  m_dragging = false;
  m_hover_frame = MapLoc();
  kill_timer(g_main_window, TIMER_DRAG_TIP);
  MapLoc square;
  if (square_at_point(point_x(lp), point_y(lp), square) && (set_up_phase_click(square) || escort_click(square)))
    return 0;
  start_hold_timer(point_x(lp), point_y(lp));
  return 0;
}

int GamePlayClient::on_kill_focus(Hwnd, WParam wp, LParam) {
  // Survey mode lives on the map's keys: it ends when another window takes them.
  const Hwnd to = reinterpret_cast<Hwnd>(wp);
  if (to && (to == g_main_window || to == m_survey_tip || to == m_panels->focus_keeper())) return 0;
  leave_survey();
  return 0;
}

int GamePlayClient::on_left_double_click(Hwnd, WParam, LParam lp) {
  MapLoc square;
  if (square_at_point(point_x(lp), point_y(lp), square)) select_square(square);
  return 0;
}

int GamePlayClient::on_left_up(Hwnd, WParam, LParam lp) {
  on_pointer_released(point_x(lp), point_y(lp));
  return 0;
}

int GamePlayClient::on_right_down(Hwnd, WParam, LParam lp) {
  hide_hover_tip();
  // An open set-up dialog is shown again (it may have been hidden) and takes the click.
  for (Hwnd d : {m_placement_dialog, m_selection_dialog})
    if (d && is_window(d)) {
      show_window(d, SW_SHOW);
      return 0;
    }
  MapLoc square;
  const int x = point_x(lp), y = point_y(lp);
  if (busy()) return 0;
  if (square_at_point(x, y, square)) {
    if (right_click_modes(square)) return 0;
    const size_t cell = static_cast<size_t>(square.x) + static_cast<size_t>(square.y) * static_cast<size_t>(m_width);
    if (cell < m_overlay.size() && (m_overlay[cell] & 0x80) && g_main_window &&
        build_map_popup_menu(7, g_main_window, g_main_window, x, y, square))
      return 0;
    if (map_pick(square, false, false)) return 0;
  }
  if (my_turn()) {
    m_processing_halted = false;
    m_continue_processing = true;
    request_unit_processing();
  }
  return 0;
}

int GamePlayClient::on_middle_down(Hwnd, WParam, LParam) {
  toggle_wheel_axis();
  return 0;
}

int GamePlayClient::on_mouse_wheel(Hwnd, unsigned, WParam wp, LParam) {
  hide_map_tip();
  const int delta = static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(wp)));
  wheel_scroll(delta / 120);
  return 0;
}

int GamePlayClient::on_mouse_move(Hwnd, WParam, LParam lp) {
  note_pointer_position(point_x(lp), point_y(lp));
  if (m_dragging && !busy())
    drag_to(point_x(lp), point_y(lp));
  else if (!m_hold_pending && !m_dragging)
    note_hover(point_x(lp), point_y(lp));
  if (!m_chat.line_focused() && g_main_window) set_focus(g_main_window);
  return 0;
}

void GamePlayClient::select_square(MapLoc square) {
  MapView::select_square(square);
  if (map_pick(square, true, true)) return;
  place_cursor(square, true);
}

void GamePlayClient::activate_square(MapLoc square) {
  if (map_pick(square, true, false)) return;
  if (m_show_path_mode) {
    show_path_to(square);
    redraw_map();
    return;
  }
  place_cursor(square, false);
}

// ---- timers

int GamePlayClient::on_timer(Hwnd w, WParam wp, LParam) {
  const unsigned id = static_cast<unsigned>(wp);
  switch (id) {
    case TIMER_CURSOR_BLINK: toggle_cursor(); break;
    case TIMER_START_PROCESSING:
      kill_timer(w, id);
      m_turn_lock = false;
      m_process_sent_lock = false;
      request_unit_processing();
      break;
    case TIMER_LEFT_HOLD:
      kill_timer(w, id);
      if (m_pick_mode != 0 || order_point_editor_picking()) break;
      hide_map_tip();
      if (m_hold_pending) m_continue_processing = true;
      on_hold_timer();
      break;
    case TIMER_SIGHTING_PAUSE:
      kill_timer(w, id);
      m_sighting_pause_active = false;
      leave_busy();
      redraw_square(m_sighting_pause_square);
      break;
    case TIMER_STATUS_PAUSE:
      kill_timer(w, id);
      m_status_pause_active = false;
      while (!m_paused_status.empty()) {
        auto [text, log] = m_paused_status.front();
        m_paused_status.pop_front();
        if (log) {
          m_status_pause_active = true;
          set_status_text(text.c_str(), true);
          set_timer(w, TIMER_STATUS_PAUSE, static_cast<unsigned>(std::max(1, m_pause_status_ms)));
          break;
        }
        set_status_text(text.c_str(), false);
      }
      break;
    case TIMER_RECON_STEP:
      kill_timer(w, id);
      if (m_recon_walk_index >= 0) step_recon_report();
      break;
    case TIMER_DRAG_TIP: scroll_at_edge(); break;
    case TIMER_MAP_TIP: show_map_tip(); break;
    case TIMER_MAP_TIP_HIDE: hide_map_tip(); break;
    case TIMER_PROCESS_PAUSE:
      kill_timer(w, id);
      m_pause_waiting = false;
      break;
    default:
      if (m_animations.on_nuclear_explosion_timer(static_cast<int>(id))) break;
      if (m_animations.on_animation_timer(static_cast<int>(id))) break;
      m_panels->timer(*this, id);
      break;
  }
  return 0;
}

int GamePlayClient::on_size(Hwnd w, WParam wp, LParam) {
  if (wp == SIZE_MINIMIZED) {
    stop_unit_sound();
    m_sound_minimised = true;
    return 0;
  }
  if (m_sound_minimised) {
    // Back from the task bar: the shown unit is heard again.
    m_sound_minimised = false;
    if (m_shown_unit && my_turn()) play_unit_sound(BasicId::ToInt(m_shown_unit->m_type), 1);
  }
  on_resize();
  return 0;
}

int GamePlayClient::on_move(Hwnd, WParam, LParam) {
  // The survey tip stays beside its square as the window moves.
  if (m_survey) move_hover_square(8, 0);
  return 0;
}

// ---- leaving

int GamePlayClient::on_close(Hwnd w, WParam wp, LParam lp) {
  if (!(g_game_controller && g_game_controller->is_game_over()) &&
      message_box("Are you sure you want to leave this game?", "", MB_YESNO) != IDYES)
    return 0;
  if (g_game_controller) g_game_controller->shut_down_game(true);
  leave_host();
  return ClientBase::on_close(w, wp, lp);
}

void GamePlayClient::leave_game(bool ask) {
  if (ask && !(g_game_controller && g_game_controller->is_game_over()) &&
      message_box("Are you sure you want to leave this game?", "", MB_YESNO) != IDYES)
    return;
  ClientBase* menu = make_main_menu();
  if (g_game_controller) g_game_controller->shut_down_game(true);
  leave_host();
  switch_to(menu);
}

void GamePlayClient::leave_host() {
  // A remote player who goes tells the host, which keeps the seat for a return.
  if (!g_game_controller && m_conduit && m_conduit->enabled()) m_conduit->leave_remote_game();
}
