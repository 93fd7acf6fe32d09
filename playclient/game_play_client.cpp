// The play client object: construction, activation, the command sink, the
// databases, the colours and the drawing of the map from the player's model.
#include "playclient/game_play_client.h"

#include "playclient/counted_views.h"
#include "playclient/end_of_game.h"
#include "playclient/game_lock.h"
#include "playclient/report_commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "Source/combat_event.h"
#include "Source/command.h"
#include "Source/game_unit.h"
#include "control/game_controller.h"
#include "control/player_manager.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/colour_organizer.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/menus.h"
#include "shell/player_prefs.h"
#include "shell/player_record.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// Set by the constructor alone. The destructor and deactivate() clear it only while it still
// points at themselves, so an old client that goes away late does not unregister the one that
// replaced it.
GamePlayClient* g_instance = nullptr;
// One sink for the whole program, not one per client: it outlives the screens and stays in force
// until set_command_sink() replaces it. While it is null, send_command() answers 20.
SendCommandFunc g_command_sink = nullptr;

NamedMutex& gen_mutex() {
  // Made on the first call and never deleted, so a GenLock released late in the program's life
  // still finds its mutex. The static initialiser runs once even when two threads arrive together.
  static NamedMutex* mutex = [] {
    auto* m = new NamedMutex;
    m->create("GEN_LOCK");
    return m;
  }();
  return *mutex;
}

// Millisecond settings: a missing or broken value takes the default.
int int_setting(PropertyId id, int fallback) {
  const int v = get_int_property(id);
  // Zero counts as missing too: a stored 0 for the process pause gives 50, so no pause can be
  // switched off through its time.
  return v > 0 ? v : fallback;
}
bool bool_setting(PropertyId id, bool) { return get_bool_property(id); }

// A new game began in this program: its first view counts even where it looks
// like one counted before. Only this program's: another one on this computer
// (a host beside a joiner) keeps what it counted.
bool& new_game_pending() {
  // Handed out by reference: note_new_game() raises the flag and count_game_started() lowers it
  // once the next view has been dealt with.
  static bool pending = false;
  return pending;
}

}  // namespace

// ---- GEN_LOCK

GenLock::GenLock() { gen_mutex().wait(INFINITE); }
GenLock::~GenLock() { gen_mutex().release(); }

// Relies on the mutex being recursive. The thread that already holds it gets it again at once,
// while another thread runs into the 1 ms time-out. The release undoes only the take made here, so
// the holder's own hold stays as it was.
bool GenLock::held_by_caller() {
  NamedMutex& m = gen_mutex();
  if (m.wait(1) != WAIT_OBJECT_0) return false;
  m.release();
  return true;
}

// ---- construction

GamePlayClient::GamePlayClient(int32_t player) {
  m_player_position = player;
  // m_panels is never left null, because panels() dereferences it unchecked: it gets a default
  // object here, set_panels() ignores null, and the destructor swaps in a fresh default instead of
  // emptying it.
  m_panels = std::make_unique<InfoPanels>();
  reload_settings();
  load_status_overlays();
  setup_drawing();
  m_list_font = make_info_font(2, FW_BOLD);
  m_list_focus_font = make_info_font(4, FW_BOLD);
  g_instance = this;
  install_pane_tips();
}

Hgdi GamePlayClient::make_info_font(int plus, int weight) { return create_info_font(plus, weight); }

GamePlayClient::~GamePlayClient() {
  // The windows that read the unit database (the information window's trees
  // and texts, the reports) go before the database a conduit holds.
  close_report_windows();
  m_battle_odds.reset();
  m_panels = std::make_unique<InfoPanels>();
  // The conduit's thread posts to this client: it ends first, and the unit
  // database it held is no longer the program's current one.
  if (m_conduit) {
    // Has to come before the reset, since the database is asked for through the conduit. If
    // another database has become current meanwhile, it is left in place.
    if (current_unit_db == m_conduit->unit_db()) set_current_unit_db(nullptr);
    m_conduit.reset();
  }
  for (unsigned id : {TIMER_START_PROCESSING, TIMER_SIGHTING_PAUSE, TIMER_STATUS_PAUSE, TIMER_PROCESS_PAUSE})
    if (g_main_window) kill_timer(g_main_window, id);
  free_weather_pictures();
  // The windows keep copies of the fonts they were given.
  delete_object_and_clear(m_list_font);
  delete_object_and_clear(m_list_focus_font);
  if (m_map_tip) destroy_window(m_map_tip);
  if (g_current_map_view == static_cast<MapView*>(this)) g_current_map_view = nullptr;
  close_report_windows();
  if (g_instance == this) {
    g_instance = nullptr;
    remove_pane_tips();
  }
}

GamePlayClient* GamePlayClient::instance() { return g_instance; }

void GamePlayClient::set_command_sink(SendCommandFunc sink) { g_command_sink = sink; }
SendCommandFunc GamePlayClient::command_sink() { return g_command_sink; }

// Takes ownership and destroys the panels used so far, so a reference obtained earlier from
// panels() must not be kept across this call.
void GamePlayClient::set_panels(std::unique_ptr<InfoPanels> panels) {
  if (panels) m_panels = std::move(panels);
}

// Copies the stored settings into members, which the rest of the client reads instead of the
// store. A setting changed in the store therefore has no effect on these members until this runs
// again. The menu ticks come last because they show the new values.
void GamePlayClient::reload_settings() {
  m_pause_on_sighting = bool_setting(PROP_PAUSE_ENEMY_SIGHTINGS, true);
  m_pause_sighting_ms = int_setting(PROP_PAUSE_ENEMY_TIME, 200);
  m_pause_status_ms = int_setting(PROP_PAUSE_STATUS_TIME, 200);
  m_pause_on_process = bool_setting(PROP_PAUSE_PROCESS, false);
  m_pause_process_ms = int_setting(PROP_PAUSE_PROCESS_TIME, 50);
  m_rules_on = QueueRules::from_properties();
  // Eight sort modes exist, 0 to 7, and update_menu_checks() ticks the one equal to this value.
  // Clamping turns a stored 9 into 7 and a -1 into 0, so one sort item is always the chosen one.
  m_queue_default_sort = std::clamp(get_int_property(PROP_Q_DEF_SORT), 0, 7);
  m_single_click_move = bool_setting(PROP_SINGLE_CLICK_MOVE, true);
  m_stop_on_sighting = bool_setting(PROP_STOP_SPOT, true);
  m_stop_on_prod_report = bool_setting(PROP_STOP_PROD, false);
  m_end_turn_warning = bool_setting(PROP_STOP_ETURN, false);
  m_prompt_end_turn = bool_setting(PROP_ETURN_ALWAYS, false);
  m_prompt_start_turn = bool_setting(PROP_STURN_ALWAYS, false);
  m_prompt_recon_report = bool_setting(PROP_STURN_RECON, false);
  m_prompt_combat_report = bool_setting(PROP_STURN_COMBAT, false);
  m_stop_on_range = bool_setting(PROP_STOP_FUEL, true);
  read_display_settings();
  m_switches.weather = get_bool_property(PROP_TOG_WTHR);
  m_switches.koth = get_bool_property(PROP_TOG_KOTH);
  m_switches.ctf = get_bool_property(PROP_TOG_CTF);
  m_switches.order_points = get_bool_property(PROP_TOG_ORDERPOINTS);
  m_switches.city_names = get_bool_property(PROP_TOG_CITY);
  m_switches.prod_data = get_bool_property(PROP_TOG_PDATA);
  m_switches.prod_eff = get_bool_property(PROP_TOG_PEFF);
  m_switches.map_labels = get_bool_property(PROP_TOG_MLABS);
  m_switches.location_text = m_location_text;
  m_switches.cur_unit_orders = get_bool_property(PROP_TOG_UORD);
  m_switches.all_unit_orders = get_bool_property(PROP_TOG_ALL_UORD);
  update_menu_checks();
}

std::string GamePlayClient::seat_name() const {
  // The seat may lie outside the player list, for instance while the list is still empty. Callers
  // take the empty name as "no seat" and do nothing.
  if (m_player_position < 0 || static_cast<size_t>(m_player_position) >= m_players.size()) return {};
  const char* name = m_players[static_cast<size_t>(m_player_position)].m_name.get();
  return name ? name : "";
}

void GamePlayClient::apply_player_prefs() {
  const std::string name = seat_name();
  if (name.empty()) return;
  PlayerPrefs prefs(PREFS_NAMED_PLAYER, name.c_str());
  if (prefs.load()) prefs.apply();
}

bool GamePlayClient::save_player_prefs() {
  const std::string name = seat_name();
  if (name.empty()) return false;
  PlayerPrefs prefs(PREFS_NAMED_PLAYER, name.c_str());
  prefs.capture();
  return prefs.save();
}

void GamePlayClient::note_new_game() { new_game_pending() = true; }

// Recognises a game by a fingerprint: a header of seat, names and map size, plus the terrain of
// some known squares. If a remembered fingerprint fits the present model, the game was counted
// before and nothing happens; otherwise the fingerprint is stored and the player's record goes up
// by one.
void GamePlayClient::count_game_started() {
  if (m_loaded_game) return;
  const std::string name = seat_name();
  if (name.empty() || player_file_stem(name.c_str()).empty()) return;
  CountedView view;
  // Seat 0 named Red on a 100 by 80 map against Blue gives "0|Red|100x80|Red|Blue". The same
  // players in another seat order thus make a different header.
  view.header = std::to_string(m_player_position) + "|" + name + "|" + std::to_string(m_width) + "x" +
                std::to_string(m_height);
  for (const PlayerEntry& p : m_players) view.header += std::string("|") + (p.m_name.get() ? p.m_name.get() : "");
  std::vector<MapLoc> known;
  for (int32_t x = 0; x < m_width; ++x)
    for (int32_t y = 0; y < m_height; ++y)
      if (is_known_square(MapLoc(static_cast<uint16_t>(x), static_cast<uint16_t>(y))))
        known.emplace_back(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  const std::size_t picks = std::min(known.size(), static_cast<std::size_t>(kSampledSquares));
  for (std::size_t i = 0; i < picks; ++i) {
    // Spreads the picks evenly over the known squares: 10 known and 4 picks take the entries 0, 2,
    // 5 and 7. Multiplying before dividing keeps the spacing, and with nothing known the loop does
    // not run, so there is no division by zero.
    const MapLoc at = known[i * known.size() / picks];
    view.squares.push_back({at.x, at.y, terrain_at(at)});
  }

  const std::string file = counted_views_file();
  std::vector<CountedView> counted = read_counted_views(file);
  // Tests the remembered squares against the model, not against the new sample: once more squares
  // are known the sample falls on other squares, yet the old ones still match. An entry without
  // squares matches on its header alone.
  auto same_game = [&](const CountedView& c) {
    return c.header == view.header && std::all_of(c.squares.begin(), c.squares.end(), [&](const auto& sq) {
             const MapLoc at(static_cast<uint16_t>(sq[0]), static_cast<uint16_t>(sq[1]));
             // The file's numbers are checked for range before the square is looked up, because
             // the narrowing to 16 bits above would turn a negative or oversized value into some
             // other square.
             return sq[0] >= 0 && sq[1] >= 0 && sq[0] < m_width && sq[1] < m_height && is_known_square(at) &&
                    terrain_at(at) == sq[2];
           });
  };
  if (new_game_pending()) {
    // An older game that looked the same is forgotten; this one is counted.
    new_game_pending() = false;
    counted.erase(std::remove_if(counted.begin(), counted.end(), same_game), counted.end());
  } else if (std::any_of(counted.begin(), counted.end(), same_game)) {
    return;
  }
  // New entries go to the back, so the front one is the oldest and makes room when the list is
  // full.
  if (counted.size() >= static_cast<std::size_t>(kMaxCountedViews)) counted.erase(counted.begin());
  counted.push_back(std::move(view));
  // A failed write is only reported and the game still counts. The view was moved into the list
  // above and must not be read from here on.
  if (!write_counted_views(file, counted))
    std::fprintf(stderr, "quorvale: the games counted could not be remembered in %s\n",
                 file.empty() ? "the state folder" : file.c_str());
  PlayerRecord record(name.c_str());
  ++record[PlayerRecord::GAMES_STARTED];
  if (!record.save()) show_status(("Your record could not be saved: " + record.error()).c_str(), true);
}

int GamePlayClient::activate() {
  g_map_bands = MapBands{};
  load_hot_keys("GAME_CLIENT");
  Hmenu menu = create_menu_by_id(MENU_GAME_PLAY);
  if (menu) {
    // The new menu is on the window before the old one is destroyed, so the window never refers to
    // a dead menu. If the new one cannot be made, the old one stays.
    Hmenu old = m_menu;
    m_menu = menu;
    if (g_main_window) set_menu(g_main_window, m_menu);
    if (old) destroy_menu(old);
  }
  update_menu_checks();
  // Without a controller the game does not run in this program, so these items are greyed, among
  // them the two autosave switches 2390 and 2391. The menu is made anew at each activation, so
  // this has to be repeated each time.
  if (!g_game_controller)
    for (unsigned id : {153u, 176u, 154u, 2390u, 2391u, 2301u}) enable_menu_item(m_menu, id, MF_BYCOMMAND | MF_GRAYED);
  return 0;
}

// Sets every tick from the current state instead of toggling single items, so it can be called
// after any change. Before activate() has made a menu, as when the constructor reads the settings,
// it does nothing.
void GamePlayClient::update_menu_checks() {
  if (!m_menu) return;
  auto check = [this](unsigned id, bool on) { check_menu_item(m_menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : 0)); };
  for (const QueueRuleRow& row : g_queue_rules) check(static_cast<unsigned>(row.command), m_rules_on[row.rule]);
  for (int mode = 0; mode < 8; ++mode) check(static_cast<unsigned>(default_sort_command(mode)), mode == m_queue_default_sort);
  check(2232, m_stop_on_sighting);
  check(2309, m_stop_on_prod_report);
  check(2236, m_end_turn_warning);
  check(2278, m_prompt_end_turn);
  check(2279, m_prompt_start_turn);
  check(2280, m_prompt_recon_report);
  check(2281, m_prompt_combat_report);
  check(2944, m_single_click_move);
  check(2231, m_stop_on_range);
  check(2130, m_show_moved);
  check(2131, m_show_readiness);
  check(2234, m_show_crippled);
  check(2132, m_switches.weather);
  check(2133, m_switches.koth);
  check(2134, m_switches.ctf);
  check(2559, m_switches.order_points);
  check(2135, m_switches.city_names);
  check(2136, m_switches.prod_data);
  check(2137, m_switches.prod_eff);
  check(2138, m_switches.map_labels);
  check(2529, m_switches.cur_unit_orders);
  check(2530, m_switches.all_unit_orders);
  check(2310, get_bool_property(PROP_TOG_PREP));
  check(2148, m_map_tooltips);
  check(2952, m_location_text);
  check(2956, m_blanked);
  // The zoom items have consecutive ids from 2560, one per level, and only the level of the
  // current square size is ticked.
  for (int i = 0; i < kZoomLevels; ++i) check(static_cast<unsigned>(2560 + i), i == zoom_index(m_square_size));
  check(2390, get_bool_property(PROP_ASAVE_BY_TURN));
  check(2391, get_bool_property(PROP_ASAVE_BY_NUMBER));
}

void GamePlayClient::deactivate() {
  for (unsigned id : {TIMER_START_PROCESSING, TIMER_SIGHTING_PAUSE, TIMER_STATUS_PAUSE, TIMER_PROCESS_PAUSE,
                      TIMER_CURSOR_BLINK})
    if (g_main_window) kill_timer(g_main_window, id);
  hide_map_tip();
  m_animations.clear();
  m_chat.close();
  close_report_windows();
  // The calculator reads this game's databases: it goes with the game's screen.
  m_battle_odds.reset();
  if (g_instance == this) {
    g_instance = nullptr;
    remove_pane_tips();
  }
}

// Builds the parts of the screen first and lays them out afterwards: on_resize() places the status
// and scroll bars made here. The message log opens last, log 0 for mode 1 and log 1 for mode 2;
// mode 0 opens none.
int GamePlayClient::on_screen_switched() {
  g_map_bands = MapBands{};
  g_map_bands.status_bar_height = 24;
  create_status_bar();
  create_scroll_bars();
  load_cursor_image();
  load_active_cursor_image();
  start_cursor_blink();
  create_status_log();
  m_panels->screen_switched(*this);
  on_resize();
  if (m_message_log_mode == 1) show_message_log(0);
  if (m_message_log_mode == 2) show_message_log(1);
  return 0;
}

void GamePlayClient::on_resize() {
  update_scroll_bars();
  layout_status_bar();
  rebuild_map();
  place_chat_bar();
  // The panels are told last, when the bars, the map and the chat bar already have their new
  // places.
  m_panels->map_resized(*this);
}

int GamePlayClient::on_paint(Hdc dc, WParam, LParam) {
  MapViewInfo info;
  describe_map(info);
  Rect dirty{-1, -1, -1, -1};
  draw_map(dc, info, dirty);
  return 0;
}

int GamePlayClient::on_erase_background(Hwnd, WParam, LParam) {
  redraw_map();
  // A non-zero answer tells the system that the background is done, so it does not fill the window
  // with its own brush over the map.
  return 1;
}

int GamePlayClient::message_box(const char* text, const char* caption, unsigned type) {
  // The call has to name MapView, since the three-argument override hides the base's version that
  // takes an owner window.
  return MapView::message_box(m_question_owner ? m_question_owner : g_main_window, text, caption, type);
}

int GamePlayClient::message_box_over(Hwnd owner, const char* text, const char* caption, unsigned type) {
  // Saved and put back, not just cleared, so that a question asked while another one is open
  // returns the outer question's owner when it ends.
  const Hwnd saved = m_question_owner;
  m_question_owner = owner;
  const int answer = message_box(text, caption, type);
  m_question_owner = saved;
  return answer;
}

// ---- the command sink

int32_t GamePlayClient::send_command(Command& command, bool from_processing) {
  command.m_player = m_player_position;
  m_cmd_from_processing = from_processing;
  SendCommandFunc sink = g_command_sink;
  // Messages pumped during the wait and events handled inside the sink can lead back here. Such a
  // nested command is refused with 20, the same answer as for a missing sink or a game that could
  // not be had.
  if (!sink || m_in_send) return 20;
  m_in_send = true;
  // The sink waits for the game without a time-out; the window thread takes
  // the game first with its messages pumped, so a long engine call never
  // freezes the window. Engine messages wait in the busy queue meanwhile; the
  // command's own events are handled as they come, inside the sink.
  int32_t result = 20;
  {
    enter_busy();
    // In a joining program there is no controller, so nothing is locked and ok() is true: the
    // command goes straight to the sink. The lock is released at the end of this block, before
    // m_in_send allows the next command.
    PumpingGameLock game(g_game_controller);
    leave_busy();
    if (game.ok()) result = sink(&command);
  }
  m_in_send = false;
  return result;
}

// ---- databases and colours

void GamePlayClient::set_unit_db(const UnitDB& db) {
  // Only the address is kept, so the database must outlive its use by this client. That is why the
  // destructor closes the windows that read it before it lets the conduit go.
  m_unit_db = &db;
  // Unit records take their type from the current database. Where this
  // program runs the game its engine's copy is current; a joining program has
  // only the database the host sent.
  if (!g_game_controller) set_current_unit_db(&db);
  // Each of the two setters passes on the other database as it stands, so setting one does not
  // lose the other.
  set_databases(&db, m_terr_db);
  m_drain.reset(&db);
  load_unit_sounds(db);
  delete_object_and_clear(m_unit_master[0]);
  delete_icon_set_index(m_icon_sets);
}

void GamePlayClient::set_terrain_db(const TerrDB& db) {
  set_databases(m_unit_db, &db);
  std::string path;
  // The pictures of the previous terrain go before the new ones are loaded in their place.
  free_map_graphics();
  load_zoom_graphics(db, path);
}

// The neutral player's colours come from the settings.
SeatColor GamePlayClient::primary_colour(int32_t player) const { return player_colour(*this, player, true); }

SeatColor GamePlayClient::secondary_colour(int32_t player) const { return player_colour(*this, player, false); }

std::string GamePlayClient::status_turn_text() const {
  char text[200];
  if (m_active_player < 0 || static_cast<size_t>(m_active_player) >= m_players.size()) {
    // A negative or unlisted active player means that nobody has the turn. Otherwise the text is
    // like "Turn 7 : Red", and a name too long for the buffer is cut off, not written past its
    // end.
    std::snprintf(text, sizeof text, "Turn %d : No Active Player", static_cast<int>(m_turn));
  } else {
    const char* name = m_players[static_cast<size_t>(m_active_player)].m_name.get();
    std::snprintf(text, sizeof text, "Turn %d : %s", static_cast<int>(m_turn), name ? name : "");
  }
  return text;
}

// ---- drawing

void GamePlayClient::build_map_pointers() {
  // These point into the columns of m_terrain, and describe_map() hands them to the drawing code.
  // They must be built again whenever the columns are replaced or change size, or the drawing
  // would read freed memory.
  m_column_pointers.clear();
  for (const auto& column : m_terrain) m_column_pointers.push_back(column.data());
}

void GamePlayClient::describe_map(MapViewInfo& info) {
  describe_model(info, *this, m_column_pointers);
}

// ---- default panels

void InfoPanels::show_end_box(GamePlayClient& client, int event_type, int player) {
  const int mode = result_mode_of_event(event_type);
  // Mode 0 stands for an event that has no result box, so nothing is shown for it.
  if (mode) show_result_box(client, mode, player);
}

void InfoPanels::record_result(GamePlayClient& client, int result_kind, const EndGameStats& figures) {
  record_game_result(client, result_kind, figures);
}

bool InfoPanels::ask_start_turn(GamePlayClient& client, const TurnReports& reports, bool& dont_prompt) {
  return run_start_turn_dialog(client, reports, dont_prompt);
}

bool InfoPanels::ask_end_turn(GamePlayClient& client) { return run_end_turn_prompt(client); }

int InfoPanels::ask_crash_check(GamePlayClient&, const std::vector<std::string>& names) {
  return run_crash_check_dialog(names);
}

bool InfoPanels::choose_save_file(GamePlayClient&, const char* title, const char* extension, std::string& folder,
                                  std::string& name) {
  // The common file dialog, with the kind of file the extension names.
  const std::string ext = extension ? extension : "";
  // Any other extension, an empty or null one included, counts as a saved game. For "qmp" the
  // filter text is the map's kind followed by "(*.qmp)".
  const char* kind = ext == "qmp" ? "Quorvale Map" : ext == "qsn" ? "Quorvale Scenario" : "Quorvale Saved Game";
  return choose_file_dialog(g_main_window, true, folder, name, std::string(kind) + "(*." + ext + ")", ext,
                            title ? title : "");
}

std::string describe_unit_line(const GameUnit& unit) {
  char text[200];
  const char* name = unit.m_name.get();
  const char* type = unit.m_type_rec && unit.m_type_rec->long_name ? unit.m_type_rec->long_name : "";
  // A unit without a name shows its type in both places, for example "Tank (Tank) [12,7] Mv 3".
  // Without a type record the type is left empty.
  std::snprintf(text, sizeof text, "%s (%s) [%d,%d] Mv %d", name && *name ? name : type, type,
                static_cast<int>(unit.m_loc.x), static_cast<int>(unit.m_loc.y), static_cast<int>(unit.m_moves));
  return text;
}
