// The play client: the full-window screen in which a human plays one seat of a
// running game. One object is the screen (every main-window message), the
// player's model of the game (kept current by the engine's events) and the map
// view that draws that model. RRGamePlayClient, the client of a round-robin
// game, adds the processing of standing orders.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_play_interface.h"
#include "control/named_mutex.h"
#include "control/remote_conduit.h"
#include "engine/screen_services.h"
#include "playclient/info_panels.h"
#include "playclient/production_choice.h"
#include "playclient/unit_queue.h"
#include "shell/chat_bar.h"
#include "shell/client_base.h"
#include "shell/hot_keys.h"
#include "shell/map_animations.h"
#include "shell/map_draw.h"
#include "shell/map_view.h"
#include "shell/online_dialog.h"
#include "shell/tool_window.h"

class Command;
class CombatEvent;
class DetonationEvent;
class EventQueue;
class GameEvent;
class MapNote;
class TurnReportEvent;

// Timers of the main window that the play client runs.
inline constexpr unsigned TIMER_START_PROCESSING = 1003;
inline constexpr unsigned TIMER_RECON_STEP = 1006;
inline constexpr unsigned TIMER_MAP_TIP = 1009;
inline constexpr unsigned TIMER_MAP_TIP_HIDE = 1010;
inline constexpr unsigned TIMER_SIGHTING_PAUSE = 1014;
inline constexpr unsigned TIMER_STATUS_PAUSE = 1015;
inline constexpr unsigned TIMER_PROCESS_PAUSE = 1023;

// Menus the play client shows.
inline constexpr int MENU_GAME_PLAY = 128;
inline constexpr int MENU_WATCHING = 161;

// Scoped hold of the program-wide "GEN_LOCK": the window thread holds it while a
// play client lives, so a short wait on it tells the window thread from others.
class GenLock {
 public:
  GenLock();
  ~GenLock();
  GenLock(const GenLock&) = delete;
  GenLock& operator=(const GenLock&) = delete;
  // True when the calling thread holds (or can take at once) the lock.
  static bool held_by_caller();
};

// One entry of the turn's recon report: what was seen, whose, where.
struct ReconEntry {
  int32_t unit_id = -1;
  BasicId type;
  int32_t owner = -1;
  MapLoc square;
};
// False for an entry shorter than its 20 bytes.
bool decode_recon_entry(const ReportBlock& block, ReconEntry& entry);

class GamePlayClient : public ClientBase, public GamePlayInterface, public MapView {
  // The information window keeps the turn flags of the unit actions it runs.
  friend class InfoWindow;

 public:
  // player: the seat this client plays (the model's player number).
  explicit GamePlayClient(int32_t player);
  ~GamePlayClient() override;

  // A font of the information window's face (setting 40), `plus` points above its size (setting 41).
  static plat::Hgdi make_info_font(int plus, int weight);
  // The bold list fonts: a list wears the larger one while it has the keyboard focus.
  plat::Hgdi list_font() const { return m_list_font; }
  plat::Hgdi list_focus_font() const { return m_list_focus_font; }

  // ---- screen part
  int activate() override;
  void deactivate() override;
  int on_paint(plat::Hdc dc, plat::WParam wp, plat::LParam lp) override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_size(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_left_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_left_double_click(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_left_up(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_right_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_middle_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_mouse_move(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_timer(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_close(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_app_message(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override;
  int on_mouse_wheel(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override;
  int on_erase_background(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  // wp: the window that takes the focus (null for none).
  int on_kill_focus(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_move(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_exit_menu_loop(plat::Hwnd, plat::WParam, plat::LParam) override { return 0; }
  int on_screen_switched() override;
  bool handle_key(unsigned virtual_key, plat::LParam key_data) override;
  void hot_keys_loaded() override;
  void load_default_hot_keys() override;
  void add_hot_key(const char* command, const char* key, const char* modifiers) override;
  int message_box(const char* text, const char* caption, unsigned type) override;
  // The same question over another window (a report window asks over itself).
  int message_box_over(plat::Hwnd owner, const char* text, const char* caption, unsigned type);
  void show_message_log(int which) override;
  virtual int on_process_message(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp);  // 38
  virtual bool pre_dispatch_event(GameEvent& event) { return false; }                           // 39
  virtual void request_unit_processing();                                                        // 40

  // ---- player-model part
  SeatColor primary_colour(int32_t player) const override;
  SeatColor secondary_colour(int32_t player) const override;
  void add_unit(std::unique_ptr<GameUnit> unit) override;
  void add_sighting(std::unique_ptr<GameUnit> unit) override;
  std::unique_ptr<GameUnit> remove_unit(int32_t unit_id, int32_t reason, int32_t actor) override;
  std::unique_ptr<GameUnit> remove_sighting(int32_t unit_id, int32_t reason, int32_t actor) override;
  void load_game_state(const GameSnapshot& state) override;
  void update_unit(const UnitUpdateEvent& update) override;
  void start_turn_info(const TurnEvent& event) override;
  void update_squares(const LocationUpdateEvent& event) override;

  // ---- map-view part
  int defer_status_message(const char* text, bool log) override;
  void draw_turn_pane(const plat::DrawItemStruct* item) override;
  void draw_picture_pane(const plat::DrawItemStruct* item) override;
  void select_square(MapLoc square) override;
  void activate_square(MapLoc square) override;
  // A button held on the square starts a drag; its release ends it.
  void hover_square(MapLoc square) override;
  bool release_square(int x, int y) override;
  void on_resize() override;
  void describe_map(MapViewInfo& info) override;
  void set_bottom_margin(int height) override { g_map_bands.hscroll_height = height; }
  void set_left_margin(int width) override { g_map_bands.vscroll_width = width; }
  void draw_squares(MapLoc from, MapLoc to, plat::Hdc memory_dc, plat::Hdc window_dc, MapViewInfo& info,
                    plat::Rect& dirty) override;
  void draw_orders(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) override;
  void draw_labels(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) override;
  void draw_cursor_pass(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) override;
  void set_cursor_square(MapLoc square) override;
  void step_combat_walk() override;
  // The walk through the turn's combat reports (area: only those in view).
  void start_combat_walk(bool area);
  int combat_walk_index() const { return m_combat_walk_index; }
  const CombatEvent* combat_walk_entry() const { return m_combat_entry.get(); }
  // The walk through the turn's recon reports, one entry every half second.
  void start_recon_walk(bool area);
  void step_recon_report();
  int recon_walk_index() const { return m_recon_walk_index; }
  const ReconEntry& recon_walk_entry() const { return m_recon_entry; }
  // A combat as it happens: the view stays busy until it has played.
  void show_live_combat(const CombatEvent& event);
  // Repaints the whole map from a fresh description.
  void repaint_map();
  // What a square of the map shows: the unit drawn on it (null for none, and
  // always in the terrain view), and the label over it (empty for none).
  const GameUnit* unit_to_draw(MapLoc square, int display_view) const;
  // The unit a square's label names: the first of levels 0 to 4 whose kind the label toggles show.
  const GameUnit* label_unit(MapLoc square) const;
  std::string label_text(MapLoc square) const;
  void draw_weather_icon(MapLoc square, int x, int y, plat::Hdc memory_dc, plat::Hdc window_dc, bool stretch,
                         const MapViewInfo& info);
  void draw_square_overlays(MapLoc square, int x, int y, plat::Hdc memory_dc, plat::Hdc window_dc,
                            const MapViewInfo& info);
  // A report walk's unit on its square, framed.
  void draw_report_highlight(BasicId type, int32_t owner, int32_t efficiency, int x, int y, plat::Hdc dc,
                             const MapViewInfo& info);
  // The unit's current order in boxes of the colours, or its route.
  void draw_unit_order(plat::Hdc dc, const GameUnit& unit, const MapViewInfo& info, int x0, int y0,
                       plat::ColorRef box, plat::ColorRef text, plat::ColorRef route);
  void set_display_view(int view) { m_display_view = view; }
  int display_view() const { return m_display_view; }
  // The display switches of the map menu, by command id; false for other ids.
  bool display_command(int id);
  // The commands of the map's modes, its popup menu and its display switches;
  // false for other ids.
  bool map_mode_command(int id);
  // The keys of the map's modes: direction keys step the mode's square, and
  // each mode's own commands; false when no mode takes the id.
  bool map_mode_key(int id);
  struct DisplaySwitches {
    bool weather = true;
    bool koth = true;
    bool ctf = true;
    bool order_points = true;
    bool city_names = true;
    bool prod_data = false;
    bool prod_eff = false;
    bool map_labels = true;
    bool location_text = true;
    bool cur_unit_orders = false;
    bool all_unit_orders = false;
  };
  DisplaySwitches& display_switches() { return m_switches; }
  void clear_owner_key_latch() override { clear_key_latch(); }

  // ---- databases and the command sink
  void set_unit_db(const UnitDB& db);
  void set_terrain_db(const TerrDB& db);
  // Hands the command to the game for this seat; 20 without a sink. The caller
  // keeps the command. The window thread waits for the game with its messages
  // pumped, never blocked.
  int32_t send_command(Command& command, bool from_processing);
  static void set_command_sink(SendCommandFunc sink);
  static SendCommandFunc command_sink();

  // ---- events
  void dispatch_event(std::unique_ptr<GameEvent> event);
  void dispatch_event_queue(EventQueue& queue);

  // ---- cursor and unit queue
  void place_cursor(MapLoc square, bool select);
  // The first producer on the cursor square (orbit down to sub-ground) takes
  // orders in the player's own turn, else is only shown; its Production tab opens.
  void select_producer_at_cursor();
  // The carrier of the shown own unit takes orders (own turn) or is shown.
  void select_host_of_current_unit();
  void set_current_unit(GameUnit* unit);
  bool dequeue_unit(GameUnit* unit);
  void requeue_unit(GameUnit* unit, bool front);
  bool is_unit_queued(const GameUnit* unit) const;
  void queue_rule_units(int rule);
  GameUnit* top_unit_at(MapLoc square) const;
  bool enemy_adjacent(MapLoc square, int32_t level) const;
  void sort_unit_queue(int mode);
  // Shows a unit, or the cursor square's top unit when null, in the information panels.
  void show_unit_info(GameUnit* unit, int reason);
  // The unit's current order carried out as commands; the engine's result code.
  int32_t execute_unit_order(GameUnit& unit, int32_t kind, int32_t value);
  int32_t order_move_to(GameUnit& unit, const std::vector<MapLoc>& path, bool execute_now, bool repeat);

  // ---- turn start, end of turn, crash check
  void turn_start_processing(std::unique_ptr<TurnReportEvent> report);
  // The production question for one producer, and for every idle one.
  void ask_production(GameUnit& producer);
  void ask_production_for_idle();
  void ask_production(ProductionRequest& request);
  // Dialog 139 for the whole request (group mode): a type id, -1 "None" or -2
  // "Set Individually".
  int run_production_dialog(ProductionRequest& request);
  plat::LResult production_dialog(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  void fill_production_list(const ProductionRequest& request, int top, int selected, int rows, plat::Hwnd dialog);
  bool pause_when_done() const { return m_pause_when_done; }
  // A unit type's picture in its owner's colours, stretched over a button.
  void draw_type_picture(const UnitIconKey& key, plat::Hwnd button, plat::Hdc dc);
  // The same into a rectangle of the DC, on grey or over what the DC shows
  // there; false when there are no pictures.
  bool draw_type_picture_in(const UnitIconKey& key, plat::Hdc dc, const plat::Rect& r, bool background);

  // ---- a window beside a map square, with callout lines to it
  void place_window_beside_square(plat::Hwnd window, MapLoc square);
  void draw_callout_lines(plat::Hdc dc, const MapViewInfo& info, int x0, int y0);
  void end_window_beside_square();
  bool callout_shown() const { return m_callout_shown; }

  // ---- map modes and routes
  bool any_map_mode() const;
  // The sound, text or processing after a move order: 20 cannot execute, 58, 62
  // and 63 the error sound, anything else processing.
  void answer_move_result(int32_t result);
  bool begin_pick_mode(int mode);
  bool end_pick_mode(int mode);
  bool pick_square(MapLoc square, bool left, bool select);
  int pick_mode() const { return m_pick_mode; }
  const std::vector<MapLoc>& pick_path() const { return m_pick_path; }
  // The squares a window's location pick has gathered, drawn on the map.
  void set_pick_path(const std::vector<MapLoc>& path) { m_pick_path = path; }
  void toggle_show_path();
  void show_path_to(MapLoc square);
  void show_path_through(const std::vector<MapLoc>& squares);
  bool show_path_mode() const { return m_show_path_mode; }
  const std::vector<MapLoc>& path_squares() const { return m_path_squares; }
  void manual_move_to(bool repeat);
  bool move_path_end(int direction, int steps);
  void add_route_point();
  void erase_route_point();
  bool manual_move_mode() const { return m_manual_move; }
  const std::vector<MapLoc>& route_points() const { return m_route_points; }
  MapLoc route_end() const { return m_route_end; }
  void drag_route(GameUnit* unit, const std::vector<MapLoc>& squares, bool repeat);
  void drag_host_route(GameUnit* unit, const std::vector<MapLoc>& squares);
  void toggle_quick_order_point();
  void add_quick_point(MapLoc square);
  void erase_quick_point();
  void finish_quick_order_point();
  bool move_range_end(int direction, int steps);
  void open_quick_order_point_dialog();
  bool quick_order_point_mode() const { return m_quick_op; }
  const std::vector<MapLoc>& quick_route() const { return m_quick_route; }
  plat::Hwnd quick_order_point_dialog() const { return m_quick_op_dialog; }
  plat::LResult quick_order_point_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

  // ---- popup menu, groups, escort and survey
  bool build_map_popup_menu(int sections, plat::Hwnd window, plat::Hwnd owner, int x, int y, MapLoc square);
  // The Activate section of the last popup: item id -> unit id.
  const std::map<int, int32_t>& popup_units() const { return m_popup_units; }
  const std::vector<std::pair<int, std::string>>& popup_items() const { return m_popup_items; }
  void run_popup_command(int id);
  void shown_unit_action(int id);
  void cargo_action(int id);
  void group_action(int id);
  int32_t disband_unit(GameUnit* unit);
  int32_t wake_unit(GameUnit* unit);
  int32_t sentry_unit(GameUnit* unit);
  void toggle_group_select();
  void reset_group_box();
  bool move_group_corner(int direction);
  bool group_box(int& first_col, int& last_col, int& first_row, int& last_row);
  void run_group_command(int id, const std::vector<int32_t>& ids);
  bool group_select_mode() const { return m_group_select; }
  MapLoc group_corner() const { return m_group_corner; }
  const std::vector<int32_t>& group_list() const { return m_group_list; }
  void set_group_corners(MapLoc anchor, MapLoc corner) {
    m_group_anchor = anchor;
    m_group_corner = corner;
  }
  void toggle_escort_selection();
  bool escort_select_mode() const { return m_escort_select_mode; }
  void toggle_survey();
  void leave_survey();
  void survey_click(bool select);
  bool move_hover_square(int direction, int steps);
  bool survey_mode() const { return m_survey; }
  void place_survey_tip();
  void refresh_survey_tip();
  void hide_survey_tip();
  plat::Hwnd survey_tip() const { return m_survey_tip; }

  // ---- the map's clicks in its modes
  // A click while the placement or city-type selection dialog waits for one; true when taken.
  bool set_up_phase_click(MapLoc square);
  // The escort target of escort selection mode; true while the mode is on.
  bool escort_click(MapLoc square);
  // A square for the open order point editor's pick, or for the pick mode
  // (left: the left button; select: a select rather than a short click); true when taken.
  bool map_pick(MapLoc square, bool left, bool select);
  // The right button's share of the quick order point and a dragged route; true when taken.
  bool right_click_modes(MapLoc square);
  // The pointer moved to (x, y) while a drag runs.
  void drag_to(int x, int y);
  void show_drag_range();
  // While a drag or manual move to runs: the map scrolls a step when the
  // pointer (or the route's end) is at the edge of the view.
  void scroll_at_edge();
  const std::vector<MapLoc>& drag_route() const { return m_drag_route; }
  MapLoc hover_frame() const { return m_hover_frame; }
  // The range line of a route for the unit (none: without a unit).
  std::string range_text(const GameUnit* unit, const std::vector<MapLoc>& route, MapLoc end);
  MapLoc survey_square() const { return m_survey_square; }

  // ---- the set-up phases: buy points, placement, city-type selection
  void open_buy_points_dialog(int32_t points);
  int32_t send_buy_units();
  void update_buy_points_dialog();
  void open_placement_dialog(const std::vector<BasicId>& types, bool any_location);
  BasicId selected_placement_type() const;
  bool placement_click_armed() const { return m_placement_armed; }
  bool selection_click_armed() const { return m_selection_armed; }
  void open_city_type_dialog(int32_t selections);
  plat::Hwnd buy_dialog() const { return m_buy_dialog; }
  plat::Hwnd placement_dialog() const { return m_placement_dialog; }
  plat::Hwnd selection_dialog() const { return m_selection_dialog; }
  plat::LResult buy_points_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  plat::LResult placement_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  plat::LResult selection_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  void end_turn(bool forced);
  // 1 ditch (also for an empty list), -1 queue, 0 cancel.
  int confirm_crash_check(const std::vector<std::string>& names);
  std::vector<GameUnit*> crash_candidates() const;
  // The crash check of the units that would crash if the turn ended: true to
  // end it; otherwise the player cancelled or had them queued.
  bool pass_crash_check();
  // Continue With Turn (2027). After a range stop the player is warned first;
  // No keeps the stopped unit where it is, its orders cleared.
  void continue_with_turn();
  // The range warning ("Beware..."): true when the player sends the unit on
  // past its way home anyway.
  bool confirm_past_range();
  // Orders none, so that the unit waits where it stands.
  void clear_orders(int32_t unit_id);

  // ---- the map's tool tip
  std::string map_tip_text(MapLoc square) const;
  void note_hover(int x, int y);
  void show_map_tip();
  void hide_map_tip();
  // Hides the map's tip and stops the timer that would show it.
  void hide_hover_tip();
  plat::Hwnd map_tip() const { return m_map_tip; }

  // ---- keys and chat
  // 1, or 2 when this machine hosts a network game: the chat bar opens with the screen.
  void set_message_log_mode(int mode) { m_message_log_mode = mode; }
  // A new game begins for this program (started here, or by the host of a
  // lobby this program is in): its first view counts in the player's record
  // even where an earlier game's looked the same.
  static void note_new_game();
  // The game was loaded from a save: it was counted when it began.
  void set_loaded_game(bool loaded) { m_loaded_game = loaded; }
  void place_chat_bar();
  void blink_network_light();
  plat::Hwnd chat_window() const { return m_chat.window(); }
  // The "Online Data" window of a network game, made with the chat bar; the
  // network light opens and closes it.
  OnlineDialog* online_dialog() const { return m_online.get(); }
  // The players of the game that are not closed seats and not yet listed there.
  void fill_online_players();
  // A remote game: the conduit to the host lives as long as this client.
  void adopt_conduit(std::unique_ptr<RemoteInterfaceConduit> conduit) { m_conduit = std::move(conduit); }
  RemoteInterfaceConduit* conduit() const { return m_conduit.get(); }
  void send_chat(const char* text);
  // A unit command of a key for the shown unit: moves, sentry, wait, ignore, continue.
  void unit_key_command(int command);
  void add_chat_line(const char* text);
  bool break_key_held() const;

  // ---- saving
  int32_t save_game_to(const char* folder, const char* name);
  // The seat's player preferences: loaded and applied to the settings, or the
  // current settings saved as them ("Save User Prefs").
  void apply_player_prefs();
  bool save_player_prefs();
  // The local player's name (empty when the seat has none).
  std::string seat_name() const;
  // Range Warning (menu 2231): a move that strands a unit is asked about first.
  bool stop_on_range() const { return m_stop_on_range; }

  // State tests and the panels read.
  int32_t player() const { return m_player_position; }
  bool my_turn() const { return m_active_player == m_player_position && m_player_position >= 0; }
  const std::deque<GameUnit*>& unit_queue() const { return m_unit_queue; }
  GameUnit* current_unit() const { return m_cur_active_unit; }
  GameUnit* shown_unit() const { return m_shown_unit; }
  const QueueRules& queue_rules() const { return m_rules_on; }
  QueueRules& queue_rules() { return m_rules_on; }
  const std::vector<KeyBinding>& bindings() const { return m_bindings; }
  const std::vector<std::string>& chat_lines() const { return m_chat.lines(); }
  bool watching() const { return m_watching; }
  bool handed_over() const { return m_handed_over; }
  // The modifier keys held with a key the client took from another window.
  void note_modifier_keys(bool shift, bool ctrl, bool alt) {
    m_shift_down = shift;
    m_ctrl_down = ctrl;
    m_alt_down = alt;
  }
  bool resigned() const { return m_resigned; }
  int turn_clock() const { return m_turn_clock; }
  std::string status_turn_text() const;
  // The status bar's turn and weather panes tell their texts as tool tips.
  static void install_pane_tips();
  static void remove_pane_tips();
  // The weather of the cursor square (the whole map's with one weather system).
  int cursor_weather_kind() const;
  const char* weather_name() const;
  void repaint_turn_pane();
  void redraw_picture_pane();
  void set_panels(std::unique_ptr<InfoPanels> panels);
  InfoPanels& panels() { return *m_panels; }
  const std::vector<uint8_t>& overlay() const { return m_overlay; }
  // One empty overlay byte per square of the model's map.
  void allocate_overlay();
  bool continue_processing() const { return m_continue_processing; }
  bool turn_locked() const { return m_turn_lock; }
  // A pass of standing orders is asked for and has not run yet.
  bool processing_pending() const { return m_process_sent_lock; }

  // The one play client of the program, or null.
  static GamePlayClient* instance();

  // Posts every seat's final view (the local player's first) to the main
  // window for the screen that comes next; closed seats get none.
  void post_player_snapshots();

 protected:
  // Standing-order processing hooks (the round-robin client fills them).
  virtual void process_units() {}
  virtual bool wants_player(const GameUnit& unit);

  // Reads the settings the client keeps in members.
  void reload_settings();
  // The animations' unit pictures and the display switches from the settings.
  void setup_drawing();
  void recompute_unit_bit(MapLoc square);
  // A report walk starts busy at index -1; false while busy or with no reports.
  bool begin_report_walk(bool empty, bool area, int& index);
  // The record leaves the queue and the current and shown unit.
  void forget_record(const GameUnit* record);
  void set_overlay_bit(MapLoc square, uint8_t bit, bool on);
  // The square's road bit and the road-link marks round it, after its road
  // was built, removed or told again.
  void update_road_marks(MapLoc square);
  void choose_start_cursor();
  void end_of_game(const GameEvent& event);
  void watch_game();
  // Hands the game to the after-play viewer under the game mutex; false when
  // none is installed or the game cannot be had, and the client stays.
  bool switch_to_viewer(bool finished);
  void show_text_message(const char* text);
  void alert_cargo_of_shown_unit(MapLoc square, int32_t level);
  void store_map_note(const MapNote& note);
  void leave_game(bool ask);
  // A remote player leaving the game says so to the host.
  void leave_host();
  void build_map_pointers();
  bool single_human_game() const;
  void decision_command(int id);
  void end_turn_command();
  void save_game_command();
  void save_map_command(bool scenario);
  void toggle_queue_rule(int command);
  void keep_player_setting(PropertyId id, bool is_int);
  void sort_queue_command(int command);
  void zoom_command(int command);
  // The blinking cursor drawn again from the shown unit, after what its picture shows changed.
  void refresh_unit_cursor();
  void update_menu_checks();
  // Break: processing stops and every map mode ends.
  void break_command();
  // A game that starts (turn 0) counts in the player's record, once: its
  // first view arriving again (a re-join at turn 0, also from a fresh start
  // of the program) counts nothing. What was counted is kept in the state
  // folder.
  void count_game_started();

  GenLock m_gen_lock;
  bool m_processing_halted = false;
  bool m_process_sent_lock = false;
  bool m_turn_lock = true;
  bool m_continue_processing = true;
  bool m_pause_when_done = false;
  bool m_unit_event_stop = false;
  // The turn brought a production report or reports the player asked to see.
  bool m_turn_news = false;
  bool m_cmd_from_processing = false;
  bool m_unit_lost = false;
  bool m_saw_enemy_copy = false;
  bool m_pause_waiting = false;
  bool m_resigned = false;
  bool m_watching = false;
  bool m_handed_over = false;  // the viewer has the game; this screen waits to be deleted
  int32_t m_combat_unit_id = -1;
  int32_t m_turn_clock = 0;
  int32_t m_pbem_turn = -100;
  GameUnit* m_shown_unit = nullptr;
  GameUnit* m_cur_active_unit = nullptr;
  std::deque<GameUnit*> m_unit_queue;
  QueueRules m_rules_on;
  int m_queue_default_sort = 0;
  bool m_single_click_move = true;
  bool m_stop_on_sighting = true;
  bool m_stop_on_range = true;
  bool m_stop_on_prod_report = false;
  bool m_end_turn_warning = false;
  bool m_prompt_end_turn = false;
  bool m_prompt_start_turn = false;
  bool m_prompt_recon_report = false;
  bool m_prompt_combat_report = false;
  bool m_pause_on_sighting = true;
  int m_pause_sighting_ms = 200;
  int m_pause_status_ms = 200;
  bool m_pause_on_process = false;
  int m_pause_process_ms = 50;
  bool m_sighting_pause_active = false;
  MapLoc m_sighting_pause_square;
  bool m_status_pause_active = false;
  std::deque<std::pair<std::string, bool>> m_paused_status;
  bool m_loading_state = false;
  std::vector<uint8_t> m_overlay;  // x + y * width
  std::vector<KeyBinding> m_bindings;
  KeyBinding m_break_key{-1, 0, 0};
  std::map<int32_t, bool> m_chat_recipients;
  std::unique_ptr<InfoPanels> m_panels;
  std::vector<const uint16_t*> m_column_pointers;
  plat::Hgdi m_weather_pictures[6] = {};
  plat::Hgdi m_list_font = nullptr;
  plat::Hgdi m_list_focus_font = nullptr;
  plat::Hwnd m_map_tip = nullptr;
  bool m_popup_open = false;        // the map's right-click menu is being tracked
  bool m_sound_minimised = false;  // the unit sound was stopped when the window went to the task bar
  plat::Hwnd m_question_owner = nullptr;  // the window the next question is shown over, null: the main window
  std::unique_ptr<OnlineDialog> m_online;
  ChatBar::Hooks chat_hooks();
  ChatBar m_chat{chat_hooks(), 0, 60};
  std::unique_ptr<RemoteInterfaceConduit> m_conduit;
  std::unique_ptr<ToolWindow> m_battle_odds;  // opened by Battle Odds; reads the databases
  int m_message_log_mode = 0;
  bool m_loaded_game = false;
  MapLoc m_hover_square;
  void free_weather_pictures();
  bool m_in_send = false;

  // Drawing.
  DisplaySwitches m_switches;
  int m_combat_walk_index = -1;
  int m_recon_walk_index = -1;
  ReconEntry m_recon_entry;
  std::unique_ptr<CombatEvent> m_combat_entry;
  bool m_walk_area_mode = false;
  std::vector<uint8_t> m_region_border;  // x + y * width; filled with the overlay
  // The window beside a square.
  bool m_callout_shown = false;
  plat::Hwnd m_callout_window = nullptr;
  MapLoc m_callout_square;
  // Map modes.
  int m_pick_mode = 0;
  std::vector<MapLoc> m_pick_path;
  bool m_pick_active = false;
  bool m_show_path_mode = false;
  std::vector<MapLoc> m_path_squares;
  bool m_manual_move = false;
  std::vector<MapLoc> m_route_points;
  MapLoc m_route_end;
  bool m_quick_op = false;
  std::vector<MapLoc> m_quick_route;
  MapLoc m_quick_pending;
  plat::Hwnd m_quick_op_dialog = nullptr;
  std::vector<MapLoc> m_quick_op_dialog_route;
  bool m_group_select = false;
  MapLoc m_group_corner;
  MapLoc m_group_anchor;
  std::vector<int32_t> m_group_list;
  bool m_escort_select_mode = false;
  // A route dragged with the held left button, and where it ends now.
  std::vector<MapLoc> m_drag_route;
  MapLoc m_drag_end;
  // The square framed in yellow (none: no frame).
  MapLoc m_hover_frame;
  std::map<int32_t, OwnedString> m_map_labels;  // square key -> text
  bool m_survey = false;
  MapLoc m_survey_square;
  plat::Hwnd m_survey_tip = nullptr;
  // The popup menu.
  plat::Hmenu m_popup_menu = nullptr;
  MapLoc m_popup_square;
  int32_t m_popup_unit = -1;
  std::map<int, int32_t> m_popup_units;
  std::vector<std::pair<int, std::string>> m_popup_items;
  // The set-up phase dialogs.
  plat::Hwnd m_buy_dialog = nullptr;
  plat::Hwnd m_placement_dialog = nullptr;
  bool m_placement_armed = true;
  plat::Point m_placement_position{-1, -1};
  plat::Hwnd m_selection_dialog = nullptr;
  bool m_selection_armed = true;
  plat::Point m_selection_position{-1, -1};
};

// The unit's name for the status line; its type's name when it has none.
const char* unit_name(const GameUnit& unit);

// Whether the square lies in the columns and rows (a wrapping axis may run past its end).
bool square_in_box(MapLoc square, int first_col, int last_col, int first_row, int last_row, bool wrap_x, bool wrap_y,
                   int width, int height);

class RRGamePlayClient : public GamePlayClient {
 public:
  explicit RRGamePlayClient(int32_t player) : GamePlayClient(player) {}

  int on_process_message(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override;
  bool pre_dispatch_event(GameEvent& event) override;

  // One run of standing-order processing (message 1825).
  void process_units() override;
  bool wants_player(const GameUnit& unit) override;

  // How many passes on one unsettled unit make processing give up.
  static constexpr int kRepeatLimit = 50;
};
