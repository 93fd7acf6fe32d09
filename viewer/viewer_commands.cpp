// The viewer's window part: menu and hot-key commands, private messages, the
// mouse, timers, the map tool tip and the screen switch.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "Source/game_event.h"
#include "Source/player_events.h"
#include "control/game_controller.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"
#include "shell/app_messages.h"
#include "shell/colour_organizer.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/mini_map.h"
#include "shell/player_prefs.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/status_log.h"
#include "viewer/game_viewer_client.h"

using namespace plat;

namespace {

// Turns window messages, menu picks and hot keys into actions of the viewer. on_command is the
// centre: the menu reaches it directly, and handle_key sends it the commands of bindings made by
// add_hot_key, most of them only if the menu item is enabled. on_app_message takes posted engine
// and network messages and owns the events that some of them carry. Timers drive playback, the
// cursor and the map tip, which on_mouse_move schedules, show_map_tip opens and hide_map_tip
// closes. While the viewer is busy, keys and several mouse actions are ignored and many posted
// messages are queued.
int point_x(LParam lp) { return static_cast<int16_t>(low_word(static_cast<std::uintptr_t>(lp))); }
// The 16-bit signed casts here and in point_x keep positions left of or above the window negative:
// a word of 0xFFF6 becomes -10, not 65526.
int point_y(LParam lp) { return static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(lp))); }

// The viewer's hot-key names and their commands.
struct ViewerKey {
  // Compared whole and with regard to case, so a setting must spell the name exactly as in the
  // table.
  const char* name;
  int command;
};
// The commands are menu item ids where the menu has such an item, which lets handle_key test a
// binding against the menu. A name absent from this table cannot be bound.
constexpr ViewerKey kViewerKeys[] = {
    {"SB_NEXT", 142}, {"SB_PREV", 143}, {"SB_LINE_RIGHT", 2903}, {"SB_LINE_LEFT", 2904}, {"SB_LINE_UP", 2905},
    {"SB_LINE_RUP", 2906}, {"SB_LINE_LUP", 2907}, {"SB_LINE_DOWN", 2908}, {"SB_LINE_RDOWN", 2909},
    {"SB_LINE_LDOWN", 2910}, {"SB_PAGE_RIGHT", 2911}, {"SB_PAGE_LEFT", 2912}, {"SB_PAGE_UP", 2913},
    {"SB_PAGE_RUP", 2914}, {"SB_PAGE_LUP", 2915}, {"SB_PAGE_DOWN", 2916}, {"SB_PAGE_RDOWN", 2917},
    {"SB_PAGE_LDOWN", 2918}, {"ACT_SAVE", 154}, {"SCR_CENTER", 140}, {"SCR_VW_GRND", 145}, {"SCR_VW_ORB", 144},
    {"SCR_VW_TER", 2943}, {"SCR_ZOOM1", 2560}, {"SCR_ZOOM2", 2561}, {"SCR_ZOOM3", 2562}, {"SCR_ZOOM4", 2563},
    {"SCR_ZOOM5", 2564}, {"SCR_ZOOM6", 2565}, {"TOG_MOVED", 2130}, {"TOG_READY", 2131}, {"TOG_CRIP", 2234},
    {"TOG_WTHR", 2132}, {"TOG_KOTH", 2133}, {"TOG_CTF", 2134}, {"TOG_OPOINTS", 2559}, {"TOG_CITY", 2135},
    {"TOG_PDATA", 2136}, {"TOG_PEFF", 2137}, {"TOG_PREP", 2310}, {"TOG_MLABS", 2138}, {"TOG_UORD", 2529},
    {"TOG_ALL_UORD", 2530}, {"TOG_TT_MAP", 2148}, {"TOG_LOCTEXT", 2952}, {"REP_UNIT", 2116}, {"REP_STATUS", 2217},
    {"REP_UDATA", 2902}, {"REP_TURNP", 2311}, {"REP_ENEMY", 2120}, {"REP_CITY", 2117}, {"REP_PROD", 2118},
    {"REP_CONST", 2119}, {"REP_A_RECON", 219}, {"REP_F_RECON", 217}, {"REP_A_COMBAT", 220}, {"REP_F_COMBAT", 218},
    {"REP_V_GIFTS", 195}, {"REP_V_TREATIES", 194}, {"REP_V_SCORE", 197}, {"REP_S_MAP", 2942},
    {"TAB_TERRAIN", 2139}, {"TAB_WEATHER", 2140}, {"TAB_UNIT_LIST", 2141}, {"TAB_UNIT", 2142}, {"TAB_OTHERS", 2143},
    {"TAB_PROD", 2144}, {"TAB_CONST", 2145}, {"TAB_ORD", 2146}, {"TAB_ACT", 2147}, {"TAB_HIDE", 1226},
    {"CHAT", 2505}, {"SUMMARY", 2436}, {"STATUS_MSG", 2338}, {"INFO_WIN", 2636}, {"GLC_PAUSE", 223},
    {"GLC_RESUME", 224},
};

// Returns 0 for an unknown name, so no entry of the table may use 0 as its command.
int viewer_key_command(const char* name) {
  for (const ViewerKey& k : kViewerKeys)
    if (std::strcmp(k.name, name) == 0) return k.command;
  return 0;
}

std::string folder_setting(PropertyId id) {
  const char* text = get_string_property(id);
  // Building a std::string from a null pointer is undefined, so a missing setting becomes an empty
  // folder name.
  return text ? text : "";
}

}  // namespace

bool GameViewerClient::menu_allows(int command) const {
  if (!m_menu) return false;
  const int state = menu_item_state(m_menu, static_cast<unsigned>(command), MF_BYCOMMAND);
  // Windows reports a missing item as -1. The sign is tested first because -1 has all bits set and
  // means that the command is not in this menu, not that it is greyed.
  return state >= 0 && !(state & (MF_GRAYED | MF_DISABLED));
}

void GameViewerClient::zoom_command(int command) {
  // 2560 gives level 0 and 2565 level 5; on_command lets no other id through. The menu is
  // refreshed afterwards because its zoom check follows the square size.
  zoom_to_level(command - 2560, m_shown_unit, *this);
  update_menu_checks();
}

void GameViewerClient::refresh_unit_cursor() {
  if (m_shown_unit) set_unit_cursor(m_shown_unit, *this);
}

void GameViewerClient::flip_toggle(int command) {
  bool* toggle = nullptr;
  // Set for the toggles that need rebuild_map; the others make do with redraw_map.
  bool rebuild = false;
  switch (command) {
    case 2130: toggle = &m_show_moved; rebuild = true; break;
    case 2131: toggle = &m_show_readiness; rebuild = true; break;
    case 2234: toggle = &m_show_crippled; rebuild = true; break;
    case 2132: toggle = &m_tog_weather; rebuild = true; break;
    case 2952: toggle = &m_location_text; rebuild = true; break;
    case 2133: toggle = &m_tog_koth; break;
    case 2134: toggle = &m_tog_ctf; break;
    case 2135: toggle = &m_tog_city; break;
    case 2136: toggle = &m_tog_pdata; break;
    case 2137: toggle = &m_tog_peff; break;
    case 2138: toggle = &m_tog_mlabs; break;
    case 2310: toggle = &m_tog_prep; break;
    case 2529: toggle = &m_tog_uord; break;
    case 2530: toggle = &m_tog_all_uord; break;
    case 2148: toggle = &m_map_tooltips; break;
    // Leaves before the pointer is used, since an unlisted command has no flag to flip.
    default: return;
  }
  *toggle = !*toggle;
  update_menu_checks();
  if (command == 2148) {
    // The tool tip switch does not touch the map picture, so no redraw follows. A tip already on
    // screen is taken down now instead of waiting for its timer.
    if (!m_map_tooltips) hide_map_tip();
    return;
  }
  // The cursor's picture shows the marks these toggles switch.
  if (command == 2130 || command == 2131 || command == 2234) refresh_unit_cursor();
  if (rebuild)
    rebuild_map();
  else
    redraw_map();
}

// Writes one of three kinds of file: 154 a saved game, 176 a scenario and the remaining id, 153, a
// map. Without a controller nothing happens, and a cancelled file dialog ends the command quietly.
// A nonzero result from the controller is shown as an error.
void GameViewerClient::save_command(int command) {
  GameController* controller = g_game_controller;
  if (!controller) return;
  const bool over = controller->is_game_over();
  if (command == 154) {
    // A finished game is written by final_save, which asks for no file name.
    if (over) {
      controller->final_save();
      return;
    }
    std::string folder = folder_setting(PROP_QSG_FILE_PATH), name;
    if (!choose_file_dialog(g_main_window, true, folder, name, "Quorvale Saved Game(*.qsg)", "qsg",
                            get_text(2)))
      return;
    if (const int32_t r = controller->save_game(folder.c_str(), name.c_str()); r != 0)
      show_error("While Saving A Game", r);
    return;
  }
  // A scenario or map can be written once the game is over, or earlier if no human plays in it.
  // With one human in a running game the command returns without a message.
  if (!over && human_player_count() != 0) return;
  const bool scenario = command == 176;
  std::string folder = folder_setting(scenario ? PROP_QSN_FILE_PATH : PROP_QMP_FILE_PATH), name;
  if (!choose_file_dialog(g_main_window, true, folder, name,
                          scenario ? "Quorvale Scenario(*.qsn)" : "Quorvale Map(*.qmp)", scenario ? "qsn" : "qmp",
                          scenario ? "Enter Scenario File Name" : "Enter Map File Name"))
    return;
  const int32_t r = scenario ? controller->save_as_scenario(folder.c_str(), name.c_str())
                             : controller->save_as_map(folder.c_str(), name.c_str());
  if (r != 0) show_error(scenario ? "While Saving Scenario" : "While Saving A Map", r);
}

int GameViewerClient::on_command(Hwnd, WParam wp, LParam) {
  // For menu and accelerator commands Windows puts the id in the low word and other data above it,
  // so the upper part is cut off.
  const int id = static_cast<int>(low_word(static_cast<std::uintptr_t>(wp)));
  if (id >= 2560 && id <= 2565) {
    zoom_command(id);
    return 0;
  }
  // The report windows get the id before the switch does; one they accept never reaches the cases
  // below.
  if (report_window_command(id)) return 0;
  switch (id) {
    case CMD_VIEWER_PAUSE: pause(); break;
    case CMD_VIEWER_RESUME: resume(true); break;
    case CMD_VIEWER_RESUME_FRONT: resume(false); break;
    case CMD_VIEWER_RUN_BLIND: run_blind_command(); break;
    case CMD_VIEWER_GO_TO_END: go_to_end(); break;
    case CMD_VIEWER_START_OVER: start_over(); break;
    case CMD_VIEWER_END_GAME: end_game_command(); break;
    case 129:
      // Leaving is refused while busy, as during the Choosing A View dialog, because that code
      // still works on this viewer.
      if (!busy()) {
        ClientBase* menu = make_main_menu();
        if (g_game_controller) {
          // Detached before the game is shut down, so that events raised by the shutdown are not
          // delivered to a viewer that is leaving.
          g_game_controller->set_event_observer(nullptr);
          g_game_controller->shut_down_game(true);
        }
        // Its windows go with it now; the screen itself goes at the next switch.
        deactivate();
        switch_to(menu);
      }
      break;
    case 130:
      // Posted, not sent, so this handler returns before the window begins to close.
      if (g_main_window) post_message(g_main_window, WM_CLOSE, 0, 0);
      break;
    case 2505: m_chat.focus_line(); break;
    case 140: center_on_cursor(); break;
    case 142: step_status_history(false); break;
    case 143: step_status_history(true); break;
    case SCR_VW_ORB:
    case SCR_VW_GRND:
    case SCR_VW_TER:
      // Choosing the view already shown costs no rebuild.
      if (m_display_view != id) {
        m_display_view = id;
        refresh_unit_cursor();
        rebuild_map();
      }
      break;
    case 153:
    case 176:
    case 154: save_command(id); break;
    case 160:
      // The dialog runs its own message loop. Being busy during it makes on_app_message queue what
      // arrives and keeps keys and clicks from changing the viewer underneath.
      enter_busy();
      choose_view();
      leave_busy();
      report_perspective();
      break;
    case 232:
      m_view_locked = !m_view_locked;
      update_menu_checks();
      show_status(m_view_locked ? "View Locked" : "View Unlocked", false);
      break;
    case 2130: case 2131: case 2234: case 2132: case 2952: case 2133: case 2134: case 2135: case 2136:
    case 2137: case 2138: case 2310: case 2529: case 2530: case 2148:
      flip_toggle(id);
      break;
    case 2304: open_sighting_age_dialog(); break;
    case 2754: {
      PlayerPrefs prefs(1, "QRVLGameViewer");
      prefs.capture();
      prefs.save();
      break;
    }
    case 2942: open_mini_map(); break;
    case 2338: show_status_log(); break;
    case 2823:
      apply_player_color_sets(*this);
      refresh_unit_cursor();
      rebuild_map();
      break;
    default: break;
  }
  return 0;
}

// Several messages carry a heap GameEvent in lp, and whoever handles such a message must free it.
// Network activity and the advertising notice are answered first, even while busy, as neither
// carries an event to play.
int GameViewerClient::on_app_message(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == UM_NETWORK_ACTIVITY) {
    advance_activity_light();
    return 0;
  }
  if (msg == UM_ADVERTISING_OFF) {
    if (m_online) m_online->show_advertising_off();
    return 0;
  }
  // When this returns true the message waits for later with its lp, so the event must not be
  // deleted here.
  if (queue_if_busy(msg, lp, wp)) return 0;
  switch (msg) {
    case UM_TURN_START_EVENTS:
    case UM_BUY_POINTS_REQUEST:
    case UM_CITY_SELECTION_REQUEST:
      // The viewer gives no answer to these three, but the event they bring still has to be freed.
      delete reinterpret_cast<GameEvent*>(lp);
      return 0;
    case UM_GAME_EVENT: {
      // Wrapped before its type is looked at, so events other than EVENT_MESSAGE are freed too,
      // without being dispatched.
      std::unique_ptr<GameEvent> event(reinterpret_cast<GameEvent*>(lp));
      if (event && event->m_event_type == EVENT_MESSAGE) dispatch_event(*event);
      return 0;
    }
    case UM_UPDATE_PLAYER_RECORD: {
      std::unique_ptr<GameEvent> event(reinterpret_cast<GameEvent*>(lp));
      if (event) dispatch_event(*event);
      return 0;
    }
    // Swallowed here so that they do not fall through to the handling in ClientBase.
    case UM_TERRAIN_DB:
    case UM_UNIT_DB:
    case UM_CONTINUE_TURN:
    case UM_COMMAND_SINK:
    case UM_PLACEMENT_REQUEST:
    case UM_END_TURN_PROMPT:
    case UM_END_TURN_CANCELLED:
      return 0;
    case UM_CONNECTION_LOST:
      message_box("We have lost connection with the host...", "", MB_OK);
      return 0;
    case UM_HOST_CLOSED:
      message_box("Host has closed the game...", "", MB_OK);
      // Takes the same way out as the menu command, including the shutdown of a local controller
      // and deactivate.
      on_command(w, 129, 0);
      return 0;
    default:
      return ClientBase::on_app_message(w, msg, wp, lp);
  }
}

int GameViewerClient::on_size(Hwnd, WParam wp, LParam) {
  // In Windows 1 is SIZE_MINIMIZED. The layout is left alone, since a minimised window has no
  // useful client size, and the unit's sound stops.
  if (wp == 1) {
    stop_unit_sound();
    m_minimised = true;
    return 0;
  }
  if (m_minimised) {
    m_minimised = false;
    // The sound starts again only on the way back from minimised, not at every resize, and needs a
    // shown unit with a type record.
    if (m_shown_unit && m_shown_unit->m_type_rec) play_unit_sound(m_shown_unit->m_type.Value(), 1);
  }
  on_resize();
  return 0;
}

int GameViewerClient::on_mouse_wheel(Hwnd, unsigned, WParam wp, LParam) {
  const int delta = static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(wp)));
  // Windows reports 120 for one notch, negative towards the user: 240 scrolls 2 steps and -120
  // scrolls -1. Integer division turns a smaller movement such as 60 into 0.
  wheel_scroll(delta / 120);
  return 0;
}

int GameViewerClient::on_middle_down(Hwnd, WParam, LParam) {
  if (!busy()) toggle_wheel_axis();
  return 0;
}

int GameViewerClient::on_left_down(Hwnd, WParam, LParam lp) {
  if (busy()) return 0;
  hide_map_tip();
  // Each press starts afresh, so a drag from an earlier press does not carry over. The hold timer
  // started next tells a long press from a click.
  m_dragging = false;
  start_hold_timer(point_x(lp), point_y(lp));
  return 0;
}

int GameViewerClient::on_left_up(Hwnd, WParam, LParam lp) {
  if (busy()) return 0;
  on_pointer_released(point_x(lp), point_y(lp));
  return 0;
}

int GameViewerClient::on_left_double_click(Hwnd, WParam, LParam lp) {
  MapLoc square;
  if (square_at_point(point_x(lp), point_y(lp), square)) select_square(square);
  return 0;
}

int GameViewerClient::on_mouse_move(Hwnd, WParam, LParam lp) {
  if (busy()) return 0;
  note_pointer_position(point_x(lp), point_y(lp));
  if (m_map_tooltips && g_main_window) {
    // The tip window is made at the first move with tips switched on.
    if (!m_map_tip) {
      m_map_tip = tooltip_create(g_main_window);
      tooltip_add_tool(m_map_tip, g_main_window, 0, "");
      tooltip_set_max_width(m_map_tip, 300);
      m_tip_square = MapLoc{};
    }
    MapLoc square;
    // m_tip_square changes when a tip is shown, not when the pointer moves. Each move over another
    // square therefore restarts the timer, and the tip comes once the pointer rests; moves within
    // the square last tipped start nothing.
    if (square_at_point(point_x(lp), point_y(lp), square) && !(square == m_tip_square)) {
      hide_map_tip();
      kill_timer(g_main_window, TIMER_VIEWER_TIP);
      const int show = get_int_property(PROP_TT_SHOW_TIME);
      // INT_MAX switches the tip off. The lower bound of 1 keeps a negative setting from turning
      // into a huge unsigned delay.
      if (show != INT_MAX) set_timer(g_main_window, TIMER_VIEWER_TIP, static_cast<unsigned>(std::max(1, show)));
    }
  }
  if (g_main_window) set_focus(g_main_window);
  return 0;
}

void GameViewerClient::show_map_tip() {
  // Windows timers repeat until killed, so this makes the delay run once.
  kill_timer(g_main_window, TIMER_VIEWER_TIP);
  MapLoc square;
  // The square is looked up again because the pointer may have left the map, or tips been switched
  // off, since the timer was set.
  if (!m_map_tip || !m_map_tooltips || !square_under_mouse(square)) return;
  m_tip_square = square;
  tooltip_set_text(m_map_tip, g_main_window, 0, map_tip_text(square));
  // The offset keeps the tip out from under the pointer: with the pointer at (100, 80) it opens at
  // client point (115, 95). Tracking wants screen coordinates, hence the conversion.
  const Point at = client_to_screen(g_main_window, {m_pointer.x + 15, m_pointer.y + 15});
  tooltip_track_position(m_map_tip, at.x, at.y);
  tooltip_track_activate(m_map_tip, g_main_window, 0, true);
  const int hide = get_int_property(PROP_TT_HIDE_TIME);
  // With INT_MAX no timer is set, and the tip stays until a key, a press or a move to another
  // square hides it.
  if (hide != INT_MAX) set_timer(g_main_window, TIMER_VIEWER_TIP_HIDE, static_cast<unsigned>(std::max(1, hide)));
}

void GameViewerClient::hide_map_tip() {
  if (!m_map_tip) return;
  kill_timer(g_main_window, TIMER_VIEWER_TIP_HIDE);
  // m_tip_square keeps its value, so a tip that has timed out does not return while the pointer
  // stays on that square.
  tooltip_track_activate(m_map_tip, g_main_window, 0, false);
}

int GameViewerClient::on_timer(Hwnd w, WParam wp, LParam) {
  const unsigned id = static_cast<unsigned>(wp);
  // The animations are asked first; an id they claim goes no further.
  if (on_animation_timers(id)) return 0;
  switch (id) {
    case TIMER_CURSOR_BLINK: toggle_cursor(); break;
    case TIMER_LEFT_HOLD:
      // Killed before the hold is handled, so that one press counts as one hold.
      kill_timer(w, id);
      hide_map_tip();
      on_hold_timer();
      break;
    case TIMER_VIEWER_TIP: show_map_tip(); break;
    case TIMER_VIEWER_TIP_HIDE: hide_map_tip(); break;
    // Playback and transfer both run here, on the window's thread, and not on the engine thread
    // that delivers the batches.
    case TIMER_VIEWER_PLAY: play_events(); break;
    case TIMER_VIEWER_TRANSFER: transfer_events(); break;
    case 1020: kill_timer(w, id); break;  // the trees' white background is their class's
    default: break;
  }
  return 0;
}

int GameViewerClient::on_screen_switched() {
  // A full reset drops whatever bands the former screen left. The status bar height is filled in
  // before the bar is made.
  g_map_bands = MapBands{};
  g_map_bands.status_bar_height = 24;
  create_status_bar();
  create_scroll_bars();
  load_cursor_image();
  load_active_cursor_image();
  start_cursor_blink();
  if (g_main_window && m_menu) set_menu(g_main_window, m_menu);
  create_status_log();
  create_info_windows();
  call_shared(shared_report_windows().register_templates);
  // Comes after the bars and windows are made, because it lays them out.
  on_resize();
  if (m_online_mode == 1) show_message_log(0);
  if (m_online_mode == 2) show_message_log(1);
  return 0;
}

void GameViewerClient::on_resize() {
  update_scroll_bars();
  rebuild_map();
  layout_status_bar();
  place_info_window();
  place_chat_window();
}

void GameViewerClient::activate_square(MapLoc square) {
  // The first activation of a square moves the cursor there; activating the cursor's own square
  // again shows its unit.
  if (square == m_cursor) {
    show_unit_info(m_shown_unit, 50);
    return;
  }
  // Remembered because set_cursor_square moves m_cursor, and the square left behind has to be
  // redrawn without the cursor.
  const MapLoc old = m_cursor;
  set_cursor_square(square);
  show_unit_info(nullptr, 40);
  redraw_square(old);
}

// ---- hot keys

void GameViewerClient::add_hot_key(const char* command, const char* key, const char* modifiers) {
  // Incomplete entries, unknown keys and unknown commands are skipped without a message, so one
  // bad line does not spoil the other bindings.
  if (!command || std::strlen(command) < 2 || !key || !*key) return;
  const int vk = key_code_from_name(key);
  if (vk == 0) return;
  const int id = viewer_key_command(command);
  if (id == 0) return;
  // Duplicates are not filtered out. handle_key stops at the first match, so the binding added
  // first wins.
  m_bindings.push_back(KeyBinding{vk, id, key_modifiers_from_text(modifiers)});
}

// A result of true means the key is used up, which also holds for keys refused while the viewer is
// busy.
bool GameViewerClient::handle_key(unsigned vk, LParam) {
  hide_map_tip();
  if (busy()) return true;
  // Once a bound key has set the latch, further presses are swallowed until it is released, so a
  // key held down does not repeat its command.
  if (m_key_latch) return true;
  // Shift, Ctrl and Alt by themselves. They leave before the latch is set, otherwise holding Ctrl
  // would block the key that follows it.
  if (vk == 16 || vk == 17 || vk == 18) return true;
  const int modifiers =
      (m_shift_down ? KEY_MOD_SHIFT : 0) | (m_alt_down ? KEY_MOD_ALT : 0) | (m_ctrl_down ? KEY_MOD_CTRL : 0);
  m_key_latch = true;
  for (const KeyBinding& b : m_bindings) {
    // The modifiers must match exactly: a binding for Ctrl+S does not answer to Ctrl+Shift+S.
    if (b.virtual_key != static_cast<int>(vk) || b.modifiers != modifiers) continue;
    const int c = b.command;
    // The scroll commands are not tested against the menu; they need only a map with some width.
    if (c >= 2903 && c <= 2918) {
      if (m_width > 0) scroll_command(c);
    } else if (c == 2505 || c == 2942) {
      on_command(g_main_window, static_cast<WParam>(c), 0);
    } else if (c == 1226) {
      collapse_info_window(m_info_docked_mode ? m_info_docked : m_info_floating);
    } else if (menu_allows(c)) {
      // A command is given only through an enabled item of the current menu.
      on_command(g_main_window, static_cast<WParam>(c), 0);
    }
    // A bound key counts as handled even when the menu refused its command.
    return true;
  }
  // No binding matched, so the latch is given back and the next key can be tried.
  m_key_latch = false;
  return false;
}
