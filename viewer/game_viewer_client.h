// The game viewer: the full-window screen that watches a game in which nobody
// at this machine plays (a computer face-off, the rest of a game after the last
// local human left) and replays a finished recorded game. It never sends a
// command. It keeps one model per player, shows one of them (or every player's
// units merged, the world view) on the map, and plays the engine's events back
// at its own pace: the controller's observer copies each batch into an incoming
// queue, a fast timer moves them in bounded groups to a front queue, and a
// second timer plays a bounded number per tick.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/event_queue.h"
#include "Source/game_play_interface.h"
#include "control/named_mutex.h"
#include "shell/chat_bar.h"
#include "shell/client_base.h"
#include "shell/hot_keys.h"
#include "shell/layout_manager.h"
#include "shell/list_utils.h"
#include "shell/map_view.h"
#include "shell/online_dialog.h"
#include "shell/shared_reports.h"

class CombatEvent;
class GameController;
class GameEvent;
class NewUnitEvent;
class UnitOrder;
class TurnReportEvent;

// Timers of the main window that the viewer runs.
inline constexpr unsigned TIMER_VIEWER_PLAY = 1050;
inline constexpr unsigned TIMER_VIEWER_TRANSFER = 1051;
inline constexpr unsigned TIMER_VIEWER_TIP = 1009;
inline constexpr unsigned TIMER_VIEWER_TIP_HIDE = 1010;

// The viewer's menus.
inline constexpr int MENU_VIEWER_LIVE = 237;
inline constexpr int MENU_VIEWER_REPLAY = 238;

// Playback commands.
inline constexpr int CMD_VIEWER_PAUSE = 223;
inline constexpr int CMD_VIEWER_RESUME = 224;
inline constexpr int CMD_VIEWER_RESUME_FRONT = 2298;
inline constexpr int CMD_VIEWER_RUN_BLIND = 2292;
inline constexpr int CMD_VIEWER_GO_TO_END = 2291;
inline constexpr int CMD_VIEWER_START_OVER = 2299;
inline constexpr int CMD_VIEWER_END_GAME = 2301;

// The information window's docked strip when collapsed, in pixels.
inline constexpr int kInfoCollapsedWidth = 28;

// Most events moved from the incoming to the front queue in one transfer tick.
inline constexpr std::size_t kViewerTransferLimit = 20;

// Marker bits of one square of the shown model.
enum ViewerMark : uint8_t {
  MARK_MINE = 0x01,
  MARK_WASTELAND = 0x02,
  MARK_RESOURCE = 0x04,
  MARK_ROAD = 0x08,
  MARK_KOTH = 0x10,
  MARK_CTF = 0x20,
  MARK_WEATHER = 0x40,
  MARK_UNIT = 0x80,
};

// The Weather tab of the cursor square, as texts.
struct WeatherPage {
  bool enabled = false;
  std::string current;
  std::string forecast;
  std::string heading;
  std::vector<std::string> lines;
};

class GameViewerClient : public ClientBase, public GamePlayInterface, public MapView {
 public:
  // replay_mode: the game ended already (the play client hands a finished
  // game over so); otherwise the viewer enters replay mode itself when the
  // game ends.
  explicit GameViewerClient(bool replay_mode);
  ~GameViewerClient() override;

  // ---- screen part
  int activate() override;
  void deactivate() override;
  int on_paint(plat::Hdc dc, plat::WParam wp, plat::LParam lp) override;
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_size(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_left_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_left_double_click(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_left_up(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_middle_down(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_mouse_move(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_timer(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_app_message(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override;
  int on_mouse_wheel(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override;
  int on_erase_background(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override;
  int on_screen_switched() override;
  bool handle_key(unsigned virtual_key, plat::LParam key_data) override;
  void add_hot_key(const char* command, const char* key, const char* modifiers) override;
  int message_box(const char* text, const char* caption, unsigned type) override;
  // Opens the "Online Data" window (1: the host's variant) and the chat bar.
  void show_message_log(int which) override;

  // ---- shown model
  SeatColor primary_colour(int32_t player) const override;
  SeatColor secondary_colour(int32_t player) const override;
  void add_unit(std::unique_ptr<GameUnit> unit) override;
  void add_sighting(std::unique_ptr<GameUnit> unit) override;
  std::unique_ptr<GameUnit> remove_unit(int32_t unit_id, int32_t reason, int32_t actor) override;
  std::unique_ptr<GameUnit> remove_sighting(int32_t unit_id, int32_t reason, int32_t actor) override;
  void load_game_state(const GameSnapshot& state) override;
  void update_unit(const UnitUpdateEvent& update) override;
  void update_unit_orders(const UnitOrdersEvent& event) override;
  void start_turn_info(const TurnEvent& event) override;
  void update_squares(const LocationUpdateEvent& event) override;

  // ---- map view
  void draw_turn_pane(const plat::DrawItemStruct* item) override;
  void draw_picture_pane(const plat::DrawItemStruct* item) override;
  void activate_square(MapLoc square) override;
  void bring_into_view(MapLoc square, int margin) override;
  void on_resize() override;
  void describe_map(MapViewInfo& info) override;
  void set_bottom_margin(int height) override { g_map_bands.hscroll_height = height; }
  void set_left_margin(int width) override { g_map_bands.vscroll_width = width; }
  void draw_squares(MapLoc from, MapLoc to, plat::Hdc memory_dc, plat::Hdc window_dc, MapViewInfo& info,
                    plat::Rect& dirty) override;
  void draw_orders(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) override;
  void draw_labels(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) override;
  void draw_cursor_pass(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) override;
  void clear_owner_key_latch() override { clear_key_latch(); }

  // ---- databases
  void set_viewer_databases(const UnitDB& units, const TerrDB& terrain);

  // ---- event pipeline
  // The observer's work, on whatever thread ran the command: a clone of every
  // event of the batch into the incoming queue, nothing else.
  void receive_events(const EventQueue& batch);
  // Timer 1051: at most 20 events to the front queue (events for player -1 are
  // dropped there); false when the incoming queue was busy for 10 ms.
  bool transfer_events();
  // Timer 1050: refills a replay from the record, then plays at most the
  // events-per-tick count while the map view is not busy.
  void play_events();
  void start_playback_timer();
  void stop_playback_timer();
  void start_transfer_timer();
  void stop_transfer_timer();
  void set_playing(bool playing);
  void empty_front_queue();
  // Events waiting in both queues (the incoming ones counted under the lock).
  std::size_t waiting_events();
  std::size_t incoming_count();
  std::size_t front_count() const { return m_front_events.size(); }
  // False while running blind below the blind-to turn.
  bool is_visible_now() const;

  // ---- event handling
  // Handles one event; the caller keeps (and deletes) it. Virtual so that a
  // test can watch the order in which events are played.
  virtual void dispatch_event(const GameEvent& event);
  // The model of a player, created empty when the viewer has none.
  GamePlayInterface& player_view(int32_t player);
  const std::map<int32_t, std::unique_ptr<GamePlayInterface>>& player_views() const { return m_player_views; }

  // ---- units lost and gained, battles (events 12, 11, 9 and 13)
  void on_unit_lost(int32_t unit_id, int32_t reason, int32_t actor);
  void on_enemy_unit_lost(int32_t unit_id, int32_t reason, int32_t actor);
  void on_unit_added(const NewUnitEvent& event);
  void show_combat(const CombatEvent& event);
  const std::map<int32_t, OwnedString>& map_labels() const { return m_map_labels; }

  // ---- perspectives
  void set_player_view(int32_t player);
  void set_world_view();
  void rebuild_square_marks();
  // Runs the "Choosing A View" dialog; true when a perspective was chosen.
  bool choose_view();

  // ---- information shown
  // The unit (or none) shown for the cursor square; the status line follows.
  void show_unit_info(GameUnit* unit, int reason);
  WeatherPage weather_page() const;
  // The turn pane's text: the turn, and the clock while it runs.
  std::string turn_pane_text() const;
  std::string map_tip_text(MapLoc square) const;
  // The label of a city or producer with the City Names, Prod Eff and Prod Data toggles.
  std::string map_label_text(const GameUnit& unit) const;
  void set_label_toggles(bool city, bool efficiency, bool data) {
    m_tog_city = city;
    m_tog_peff = efficiency;
    m_tog_pdata = data;
  }
  void show_map_tip();
  void hide_map_tip();
  plat::Hwnd map_tip() const { return m_map_tip; }
  // Owner text of the reports and the tool tip: "Neutral", "Unclaimed" or the name.
  std::string player_name(int32_t player) const;
  // " %d %s" per carried type, in order of first appearance.
  std::string cargo_text(const GameUnit& unit) const;
  // The units a report kind lists (0 units, 1 constructors, 2 enemy, 3 city
  // types, 4 producers; any other kind as 0).
  std::vector<GameUnit*> collect_report_units(int kind) const;
  // The unit of that id when the report kind would list it.
  GameUnit* report_unit(int32_t unit_id, int kind) const;
  // The heading and columns of a report kind (an Owner column in four of them).
  static void report_columns(ReportColumns& out, int kind);
  // Focus on Unit and Center On Loc, when the model knows the unit.
  std::vector<PopupItem> report_menu_items(int32_t unit_id) const;
  // The report window's hooks answering for this viewer.
  ReportHooks report_hooks() const;
  // 2121 and 2129 on the report window's one selected unit.
  void on_report_command(int command);
  // The menu commands that open the report windows; true when it was one.
  bool report_window_command(int command);
  // A turn report of the shown perspective: production lines and report items.
  void on_turn_report(const TurnReportEvent* report);
  // The displayed player's drain headroom on the Others tab (with the supply bonus).
  void show_drain_headroom();
  // The open result box of a player (-1: the draw box), or null.
  plat::Hwnd result_box(int32_t player) const;
  plat::LResult on_result_box_message(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  // The top unit of a square that the map draws; null for none.
  const GameUnit* drawn_unit_at(MapLoc square) const;

  // ---- the information window pair
  void create_info_windows();
  void destroy_info_windows();
  void place_info_window();
  void select_info_tab(int tab);
  int choose_info_tab(int reason) const;
  void refresh_info_window(int reason);
  void expand_info_window();
  // "Hide" from a twin (its hot key hides the twin in use).
  void collapse_info_window(plat::Hwnd from);
  void set_info_captions();
  bool info_expand_on_restore() const { return m_info_expand_on_restore; }
  int info_width() const { return m_info_width; }
  plat::LResult on_info_message(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  // The text of a control of the docked twin (the floating one holds the same).
  std::string info_text(int id) const;
  int info_tab() const { return m_info_tab; }
  bool info_tab_enabled(int tab) const { return tab >= 0 && tab < 9 && m_info_tab_enabled[tab]; }
  bool info_expanded() const { return m_info_expanded; }
  bool info_docked_mode() const { return m_info_docked_mode; }
  plat::Hwnd info_docked() const { return m_info_docked; }
  plat::Hwnd info_floating() const { return m_info_floating; }
  const std::vector<int>& info_shown_controls() const { return m_info_shown; }
  plat::Hgdi info_list_font() const { return m_list_font; }

  // ---- chat of a hosted game
  // Set by the creator: 1 opens the players' online window with the screen, 2 the host's.
  void set_online_dialog_mode(int mode) { m_online_mode = mode; }
  int online_dialog_mode() const { return m_online_mode; }
  void place_chat_window();
  // A typed line goes to every player as the host's "CONTROL: " line.
  void send_chat(const std::string& text);
  void append_chat(const char* text) { m_chat.append(text); }
  void advance_activity_light() { m_chat.advance_light(); }
  const ChatBar& chat_bar() const { return m_chat; }
  OnlineDialog* online_dialog() const { return m_online.get(); }

  // ---- state read by tests and the dialogs
  bool replay_mode() const { return m_replay_mode; }
  bool playing() const { return m_playing; }
  bool use_world_view() const { return m_use_wv; }
  bool await_snapshot() const { return m_await_snapshot; }
  bool run_blind() const { return m_run_blind; }
  int32_t blind_to_turn() const { return m_blind_to_turn; }
  void set_run_blind(bool blind, int32_t turn) {
    m_run_blind = blind;
    m_blind_to_turn = turn;
  }
  bool keep_perspective() const { return m_keep_perspective; }
  void set_keep_perspective(bool keep) { m_keep_perspective = keep; }
  int32_t home_perspective() const { return m_home_perspective; }
  bool view_locked() const { return m_view_locked; }
  int play_interval() const { return m_play_interval; }
  int events_per_tick() const { return m_events_per_tick; }
  void set_play_tuning(int interval, int per_tick) {
    m_play_interval = interval;
    m_events_per_tick = per_tick;
  }
  int32_t clock_value() const { return m_clock_value; }
  const std::vector<uint8_t>& square_marks() const { return m_marks; }
  uint8_t mark_at(MapLoc square) const;
  GameUnit* shown_unit() const { return m_shown_unit; }
  const std::vector<KeyBinding>& bindings() const { return m_bindings; }
  // Announcements opened for the end of the game: (kind, player or turn).
  const std::vector<std::pair<int, int32_t>>& announcements() const { return m_announcements; }

  // The one viewer of the program, or null.
  static GameViewerClient* current();

 protected:
  void apply_snapshot(const GameSnapshot& snapshot);
  void setup_animations();
  void copy_model(GamePlayInterface& from);
  void set_mark(MapLoc square, uint8_t bit, bool on);
  void recompute_unit_mark(MapLoc square);
  void mark_road_corners(MapLoc square);
  void enter_replay_mode();
  void announce(int kind, int32_t who);
  void close_result_boxes();
  void report_unit_change(int32_t unit_id, ReportChange change);
  void start_over();
  void go_to_end();
  void end_game_command();
  void resume(bool both_queues);
  void pause();
  void run_blind_command();
  void zoom_command(int command);
  // The blinking cursor drawn again from the shown unit, after what its picture shows changed.
  void refresh_unit_cursor();
  void flip_toggle(int command);
  void save_command(int command);
  void update_menu_checks();
  void build_menu();
  void report_perspective();
  bool menu_allows(int command) const;
  void redraw_turn_pane();
  void free_weather_pictures();
  void load_weather_pictures();
  void show_text_message(const char* text, int32_t player);
  // The unit part of the map tip: name, efficiency and, for a unit of the
  // shown player, hits, dug in, readiness and the current order.
  std::string unit_tip_description(const GameUnit& unit) const;
  void set_info_text(int id, const std::string& text);
  void draw_unit_at(const GameUnit& unit, int x, int y, plat::Hdc dc, const MapViewInfo& info);
  void refresh_terrain_tab();
  void refresh_unit_panel();
  // The unit the information window describes: the shown one, else the top
  // unit of the cursor square.
  GameUnit* info_unit() const;
  void refresh_weather_tab();
  // ---- the unit trees: built afresh for a new square, else updated in place
  void rebuild_unit_trees();
  void update_unit_trees();
  void update_unit_tree_item(const GameUnit& unit);
  void add_unit_tree_root(const GameUnit& unit);
  plat::Htreeitem insert_unit_tree_item(plat::Hwnd tree, bool make_picture, const GameUnit& unit,
                                        plat::Htreeitem parent, plat::Htreeitem after);
  void insert_in_both_trees(const GameUnit& unit, plat::Htreeitem docked_parent, plat::Htreeitem floating_parent,
                            plat::Htreeitem docked_after, plat::Htreeitem floating_after);
  void select_unit_in_trees(const GameUnit* unit);
  void remove_unit_from_trees(int32_t unit_id);
  void clear_unit_trees();
  plat::LResult on_tree_notify(plat::Hwnd twin, plat::LParam lp);
  // The square's top units: orbital (else re-entry), overflight, ground, sub-ground.
  std::vector<const GameUnit*> tree_roots() const;
  // A unit's picture added to the trees' image list; its index.
  int tree_picture(const GameUnit& unit);
  bool m_tree_guard = false;
  bool m_expand_guard = false;
  int m_tree_image_count = 0;
  void refresh_others_tab();
  void refresh_relations_tab();
  void fill_player_combo();
  // List 1295: the unit's orders as texts (empty for none).
  void fill_order_list(const GameUnit* unit);
  // The Production (true) or Construction list of the shown own unit.
  struct TypeList {
    std::vector<BasicId> types;
    int rows = 0;   // shown, at most eight
    int first = 0;  // the list index of the first row
    int made = -1;  // the list index of the type being made; -1 frames the None row
  };
  TypeList& type_list(bool production);
  void refresh_type_list(bool production);
  void write_type_rows(bool production);
  // The counts and turns of the Production rows, for an own producer only.
  void update_production_counts();
  static int32_t current_order_kind(const GameUnit& unit);
  bool draw_type_row(const plat::DrawItemStruct* item);
  void scroll_type_list(plat::Hwnd bar, plat::WParam wp);
  // False for a list row past the list's length (and its bar and headings).
  bool type_row_shown(int id) const;

  bool m_replay_mode = false;
  std::map<int32_t, std::unique_ptr<GamePlayInterface>> m_player_views;
  bool m_use_wv = false;
  bool m_await_snapshot = true;
  bool m_keep_perspective = false;
  int32_t m_home_perspective = -1;
  bool m_view_locked = false;
  NamedMutex m_echo_mutex;
  EventQueue m_incoming_events;
  EventQueue m_front_events;
  int m_play_interval = 5;
  int m_transfer_interval = 10;
  int m_events_per_tick = 40;
  bool m_playing = false;
  bool m_run_blind = false;
  int32_t m_blind_to_turn = 0;
  GameUnit* m_shown_unit = nullptr;
  int32_t m_clock_value = 0;
  bool m_minimised = false;
  MapLoc m_tip_square;
  plat::Hwnd m_map_tip = nullptr;

  // Display toggles.
  bool m_tog_weather = false;
  bool m_tog_koth = false;
  bool m_tog_ctf = false;
  bool m_tog_city = false;
  bool m_tog_pdata = false;
  bool m_tog_peff = false;
  bool m_tog_prep = false;
  bool m_tog_mlabs = false;
  bool m_tog_uord = false;
  bool m_tog_all_uord = false;

  std::vector<uint8_t> m_marks;  // y * width + x
  std::vector<uint8_t> m_region_border;  // x + y * width; 0 once a square has no border
  std::map<int32_t, OwnedString> m_map_labels;  // square key -> text
  std::vector<const uint16_t*> m_column_pointers;
  std::vector<KeyBinding> m_bindings;
  std::vector<std::pair<int, int32_t>> m_announcements;
  // The open result boxes by player (-1 the draw box) with their brushes.
  struct ResultBox {
    plat::Hwnd window = nullptr;
    plat::Hgdi brush = nullptr;
    plat::ColorRef colour = 0;
  };
  std::map<int32_t, ResultBox> m_result_boxes;
  plat::Hgdi m_weather_pictures[6] = {};

  // Information window state.
  void show_tab_again();
  // Floating twin hidden, docked strip collapsed with its tabs, map laid out.
  void fold_to_strip();
  std::unique_ptr<LayoutManager> m_info_layout[2];
  bool m_info_expand_on_restore = true;
  int m_info_width = 300;
  bool m_info_expanded = false;
  bool m_info_docked_mode = true;
  int m_info_tab = -1;
  bool m_info_tab_enabled[9] = {};
  std::vector<int> m_info_shown;
  int m_info_shown_kind = 0;
  plat::Himagelist m_info_tab_images = nullptr;
  plat::Himagelist m_tree_images = nullptr;
  // The Production and Construction header pictures and the list font.
  plat::Hgdi m_prod_header = nullptr;
  plat::Hgdi m_const_header = nullptr;
  plat::Hgdi m_list_font = nullptr;
  TypeList m_prod_list;
  TypeList m_const_list;  // the shown controls' unit: 0 none, 1 own, 2 foreign

  // Chat of a hosted game.
  ChatBar::Hooks chat_hooks();
  int m_online_mode = 0;
  // The last text shown and the players whose copy of it has come since.
  std::string m_last_text;
  std::vector<int32_t> m_last_text_players;
  std::unique_ptr<OnlineDialog> m_online;
  std::unique_ptr<ToolWindow> m_battle_odds;  // opened by Battle Odds
  ChatBar m_chat{chat_hooks(), 60, CHAT_LIMIT};
};

// The controller's event observer: forwards to the current viewer.
void viewer_event_callback(const EventQueue& batch);

// The controls of the information window that a tab (-1: none) shows, for no
// unit, an own unit or another player's unit.
std::vector<int> info_controls_shown(int tab, bool unit_shown, bool own_unit);
void register_viewer_info_templates();
// The first row of a list of `count` types shown in `rows` rows, the type at
// index `made` being made.
int viewer_first_row(int made, int rows, int count);

// The modal Running Blind dialog 239; true when it was left with OK.
bool run_blind_dialog(GameViewerClient& viewer);
