// The viewer object: construction, activation, the databases, the colours and
// the description of the shown model for the drawing functions.
#include <algorithm>
#include <mutex>

#include "viewer/game_viewer_client.h"

#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "shell/colour_organizer.h"
#include "shell/gdi_helpers.h"
#include "shell/map_draw.h"
#include "shell/menus.h"
#include "shell/player_prefs.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// Builds and tears down the viewer screen and answers what the drawing code asks of it. An engine
// batch enters through viewer_event_callback, which finds the viewer by this pointer; the
// constructor publishes the pointer and the destructor withdraws it, both under g_viewer_mutex.
// activate loads the hot keys and has build_menu set the menu and the playing state, while
// deactivate stops the timers and closes the windows. The remaining methods serve the shown model:
// its databases, its colours, one model per player and a byte of mark bits per square.
GameViewerClient* g_viewer = nullptr;
// Held while the observer hands a batch to the viewer, and while the viewer
// goes, so that an engine thread never reaches a viewer being destroyed.
std::mutex g_viewer_mutex;

// The built-in pacing when a setting holds nothing usable.
int positive_setting(PropertyId id, int fallback) {
  // Zero and negative values count as unusable: with PROP_282 at 0 the viewer plays 40 events a
  // tick.
  const int v = get_int_property(id);
  return v > 0 ? v : fallback;
}

}  // namespace

GameViewerClient* GameViewerClient::current() { return g_viewer; }

void viewer_event_callback(const EventQueue& batch) {
  // The lock is held for the whole of receive_events, so the destructor waits until the batch is
  // taken. receive_events must not lock this mutex again, since std::mutex is not recursive. With
  // no viewer the batch is dropped.
  std::lock_guard<std::mutex> lock(g_viewer_mutex);
  if (g_viewer) g_viewer->receive_events(batch);
}

GameViewerClient::GameViewerClient(bool replay_mode) : m_replay_mode(replay_mode) {
  PlayerPrefs prefs(1, "QRVLGameViewer");
  prefs.load();
  prefs.apply();
  m_echo_mutex.create("ECHO_MTX");
  m_play_interval = positive_setting(PROP_280, 5);
  m_events_per_tick = positive_setting(PROP_282, 40);
  m_transfer_interval = positive_setting(PROP_281, 10);
  start_transfer_timer();
  start_playback_timer();
  {
    std::lock_guard<std::mutex> lock(g_viewer_mutex);
    g_viewer = this;
  }
  m_await_snapshot = true;
  read_display_settings();
  m_tog_weather = get_bool_property(PROP_TOG_WTHR);
  m_tog_koth = get_bool_property(PROP_TOG_KOTH);
  m_tog_ctf = get_bool_property(PROP_TOG_CTF);
  m_tog_city = get_bool_property(PROP_TOG_CITY);
  m_tog_pdata = get_bool_property(PROP_TOG_PDATA);
  m_tog_peff = get_bool_property(PROP_TOG_PEFF);
  m_tog_prep = get_bool_property(PROP_TOG_PREP);
  m_tog_mlabs = get_bool_property(PROP_TOG_MLABS);
  m_tog_uord = get_bool_property(PROP_TOG_UORD);
  m_tog_all_uord = get_bool_property(PROP_TOG_ALL_UORD);
  load_weather_pictures();
  setup_animations();
  load_status_overlays();
}

GameViewerClient::~GameViewerClient() {
  {
    std::lock_guard<std::mutex> lock(g_viewer_mutex);
    // Another viewer may have put itself here in the meantime, and its pointer must stay.
    if (g_viewer == this) g_viewer = nullptr;
  }
  if (g_current_map_view == static_cast<MapView*>(this)) g_current_map_view = nullptr;
  deactivate();
  free_weather_pictures();
}

int GameViewerClient::activate() {
  load_hot_keys("GAME_CLIENT");
  build_menu();
  g_map_bands.bottom_band_height = 0;
  g_map_bands.vscroll_width = 0;
  g_map_bands.hscroll_height = 0;
  return 0;
}

// Command 129 calls this before the screen switch and the destructor calls it again, so a step
// added here must stand being run twice.
void GameViewerClient::deactivate() {
  stop_transfer_timer();
  stop_playback_timer();
  // These timers belong to the main window, not to this object, and would go on firing after the
  // viewer has left.
  if (g_main_window) {
    kill_timer(g_main_window, TIMER_VIEWER_TIP);
    kill_timer(g_main_window, TIMER_VIEWER_TIP_HIDE);
    kill_timer(g_main_window, TIMER_CURSOR_BLINK);
  }
  m_animations.clear();
  close_result_boxes();
  const SharedReportWindows& windows = shared_report_windows();
  call_shared(windows.close_report_windows);
  // The calculator reads this screen's databases: it goes with the screen.
  m_battle_odds.reset();
  m_player_views.clear();
  m_chat.close();
  m_online.reset();
  destroy_info_windows();
  if (m_map_tip) {
    destroy_window(m_map_tip);
    // Nulled so that the second call does not destroy the same window again.
    m_map_tip = nullptr;
  }
}

void GameViewerClient::build_menu() {
  Hmenu menu = create_menu_by_id(m_replay_mode ? MENU_VIEWER_REPLAY : MENU_VIEWER_LIVE);
  if (menu) {
    // Without a controller in this process there is no game to save. Greying the items also stops
    // the hot keys, because handle_key asks menu_allows about the same item state.
    if (!g_game_controller)
      for (unsigned id : {176u, 153u, 154u, 2390u, 2391u, 2301u}) enable_menu_item(menu, id, MF_BYCOMMAND | MF_GRAYED);
    Hmenu old = m_menu;
    m_menu = menu;
    // The window gets the new menu before the old one is destroyed, so it does not hold a dead
    // handle. If another screen is current, on_screen_switched sets the menu later.
    if (g_main_window && g_current_screen == this) set_menu(g_main_window, m_menu);
    if (old) destroy_menu(old);
  }
  update_menu_checks();
  // A live viewer starts out playing; a replay starts out stopped.
  set_playing(!m_replay_mode);
}

void GameViewerClient::update_menu_checks() {
  if (!m_menu) return;
  auto check = [this](unsigned id, bool on) { check_menu_item(m_menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : 0)); };
  check(2130, m_show_moved);
  check(2131, m_show_readiness);
  check(2234, m_show_crippled);
  check(2132, m_tog_weather);
  check(2133, m_tog_koth);
  check(2134, m_tog_ctf);
  check(2135, m_tog_city);
  check(2136, m_tog_pdata);
  check(2137, m_tog_peff);
  check(2310, m_tog_prep);
  check(2138, m_tog_mlabs);
  check(2148, m_map_tooltips);
  check(2952, m_location_text);
  check(2529, m_tog_uord);
  check(2530, m_tog_all_uord);
  check(232, m_view_locked);
  // The zoom items have consecutive ids from 2560, so zoom index 2 checks 2562 and clears the
  // others.
  for (int i = 0; i < kZoomLevels; ++i) check(static_cast<unsigned>(2560 + i), i == zoom_index(m_square_size));
}

int GameViewerClient::message_box(const char* text, const char* caption, unsigned type) {
  return MapView::message_box(g_main_window, text, caption, type);
}

// ---- databases and colours

void GameViewerClient::set_viewer_databases(const UnitDB& units, const TerrDB& terrain) {
  set_databases(&units, &terrain);
  set_current_unit_db(&units);
  m_drain.reset(&units);
  std::string path;
  // The old graphics go before the new ones are loaded; freeing afterwards would throw away the
  // set just made.
  free_map_graphics();
  load_zoom_graphics(terrain, path);
  delete_object_and_clear(m_unit_master[0]);
  delete_icon_set_index(m_icon_sets);
  load_unit_sounds(units);
}

SeatColor GameViewerClient::primary_colour(int32_t player) const { return player_colour(*this, player, true); }

SeatColor GameViewerClient::secondary_colour(int32_t player) const { return player_colour(*this, player, false); }

void GameViewerClient::describe_map(MapViewInfo& info) {
  describe_model(info, *this, m_column_pointers);
}

void GameViewerClient::bring_into_view(MapLoc square, int margin) {
  // The lock holds the map still for callers of this method, whichever square they ask for.
  if (m_view_locked) return;
  MapView::bring_into_view(square, margin);
}

int GameViewerClient::on_paint(Hdc dc, WParam, LParam) {
  MapViewInfo info;
  describe_map(info);
  Rect dirty{-1, -1, -1, -1};
  draw_map(dc, info, dirty);
  return 0;
}

int GameViewerClient::on_erase_background(Hwnd, WParam, LParam) {
  redraw_map();
  // A nonzero answer tells Windows that the background needs no further erasing.
  return 1;
}

GamePlayInterface& GameViewerClient::player_view(int32_t player) {
  // Taken by reference, so the model built on the first request stays in the collection for later
  // ones. It lives until deactivate clears them all, and callers must not keep the returned
  // reference beyond that.
  std::unique_ptr<GamePlayInterface>& model = m_player_views[player];
  if (!model) {
    model = std::make_unique<GamePlayInterface>();
    model->set_databases(m_unit_db, m_terr_db);
    model->m_player_position = player;
  }
  return *model;
}

uint8_t GameViewerClient::mark_at(MapLoc square) const {
  if (square.x >= m_width || square.y >= m_height) return 0;
  // Squares are stored row by row: with a width of 50, square (3, 2) is entry 2 * 50 + 3 = 103.
  // The size check below covers a mark array that is still empty or shorter than the map.
  const std::size_t i = static_cast<std::size_t>(square.y) * static_cast<std::size_t>(m_width) + square.x;
  return i < m_marks.size() ? m_marks[i] : 0;
}

void GameViewerClient::set_mark(MapLoc square, uint8_t bit, bool on) {
  if (square.x >= m_width || square.y >= m_height) return;
  const std::size_t i = static_cast<std::size_t>(square.y) * static_cast<std::size_t>(m_width) + square.x;
  if (i >= m_marks.size()) return;
  // The other bits of the square are kept: clearing 2 in a byte holding 6 leaves 4.
  if (on)
    m_marks[i] |= bit;
  else
    m_marks[i] &= static_cast<uint8_t>(~bit);
}

void GameViewerClient::recompute_unit_mark(MapLoc square) {
  bool any = false;
  // The levels are searched anew because another unit may still stand on the square: when one of
  // two leaves, the mark stays. The search ends at the first unit found.
  for (int level = 0; level <= 4 && !any; ++level) any = find_unit_at(square, level) != nullptr;
  set_mark(square, MARK_UNIT, any);
}
