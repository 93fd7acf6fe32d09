// The map part of every screen that shows a map (play client, game viewer, map
// editor): zoom images, the off-screen map bitmap and its partial redraw, the
// layout of the main window's client area, scrolling, the status bar, the cursor,
// the left button's hold timing and the busy gate that holds engine messages
// back while a modal box is open. What each square shows is the owner's: the
// base calls its virtual slots with the MapViewInfo the owner fills.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Source/map_loc.h"
#include "control/named_mutex.h"
#include "platform/gui/types.h"
#include "shell/map_animations.h"

namespace plat {
struct DrawItemStruct;
}
class GamePlayInterface;
class DetonationEvent;
class GameUnit;
class RemoteInterfaceConduit;
class TerrDB;
class UnitDB;
struct IconSetImages;

// Level views, as the command ids that choose them.
inline constexpr int32_t SCR_VW_ORB = 144;
inline constexpr int32_t SCR_VW_GRND = 145;
inline constexpr int32_t SCR_VW_TER = 2943;

inline constexpr int kZoomLevels = 6;
inline constexpr int kOverlayImages = 23;

// Timers of the main window that the map view runs.
inline constexpr unsigned TIMER_CURSOR_BLINK = 1001;
inline constexpr unsigned TIMER_LEFT_HOLD = 1005;
inline constexpr unsigned TIMER_DRAG_TIP = 1012;

// The map as the owner describes it to every drawing function; copied by value.
struct MapViewInfo {
  const uint16_t* const* terrain = nullptr;  // [column][row]; null when no map is loaded
  int32_t width = 0;
  int32_t height = 0;
  uint8_t h_wrap = 0;
  uint8_t v_wrap = 0;
  int32_t square_size = 32;
  int32_t icons_per_row = 10;
  int32_t base_square_size = 32;
  int32_t display_view = SCR_VW_GRND;
  int32_t scroll_x = 0;
  int32_t scroll_y = 0;
  int32_t bottom_band_height = 0;
  int32_t status_bar_height = 0;
  int32_t vscroll_width = 0;
  int32_t hscroll_height = 0;
  int32_t right_panel_width = 0;
  plat::Hgdi blank_terrain_image = nullptr;
  plat::Hgdi important_image = nullptr;
  plat::Hgdi capital_image = nullptr;
  plat::Hgdi road_images = nullptr;
  plat::Hgdi overlay_images[kOverlayImages] = {};
  const UnitDB* unit_database = nullptr;
  const TerrDB* terrain_database = nullptr;
  GamePlayInterface* game = nullptr;
  uint8_t show_moved = 0;
  uint8_t show_readiness = 0;
  uint8_t show_crippled = 0;
  int32_t pixel_limit = 15;
};

// The five bands of the main window's client area, shared by every screen.
struct MapBands {
  int32_t bottom_band_height = 0;
  int32_t status_bar_height = 0;
  int32_t vscroll_width = 0;
  int32_t hscroll_height = 0;
  int32_t right_panel_width = 0;
};
extern MapBands g_map_bands;

class MapView;
// The view the status bar, scroll bars, sighting-age dialog and MiniMap serve.
extern MapView* g_current_map_view;
// Every status text shown, oldest first, for all map views.
extern std::vector<std::string> g_status_history;
// Index into g_status_history, or kHistoryNewest.
inline constexpr int kHistoryNewest = -1;
extern int g_status_history_cursor;

// Tool-tip texts of the status bar's turn and picture panes.
using PaneTipCallback = const char* (*)();
extern PaneTipCallback g_turn_pane_tip;
extern PaneTipCallback g_picture_pane_tip;
// The tip window of the status bar's turn or picture pane; null without a status bar.
plat::Hwnd status_pane_tip_window(int pane);

// Dialog and control ids of the map view's windows.
inline constexpr int IDD_HSCROLL_BAR = 121;
inline constexpr int IDD_VSCROLL_BAR = 122;
inline constexpr int IDD_SCROLL_CORNER = 123;
inline constexpr int IDD_STATUS_BAR = 124;
inline constexpr int IDD_SIGHTING_AGE = 240;
inline constexpr int IDC_SCROLL_BAR = 1219;
inline constexpr int IDC_STATUS_TEXT = 1220;
inline constexpr int IDC_TURN_PANE = 1221;
inline constexpr int IDC_WHEEL_AXIS = 1243;
inline constexpr int IDC_PICTURE_PANE = 1244;
inline constexpr int IDC_SIGHT_AGE_EDIT = 1939;
inline constexpr int IDC_SIGHT_AGE_USE = 2305;
inline constexpr int IDC_SIGHT_AGE_SAVE = 2306;
inline constexpr int IDC_SIGHT_AGE_CANCEL = 2307;
inline constexpr int IDC_SIGHT_AGE_TEXT = 2308;

// A message held back while the view is busy, posted again as it came.
struct HeldMessage {
  unsigned message = 0;
  plat::WParam wparam = 0;
  plat::LParam payload = 0;
};

// The owner's record of a command whose result it waits for.
struct PendingCommandResult {
  bool waiting = true;
  plat::LParam result = 0;
};

class MapView {
 public:
  MapView();
  MapView(const MapView&) = delete;
  MapView& operator=(const MapView&) = delete;
  virtual ~MapView();                                                          // slot 0

  virtual int defer_status_message(const char* text, bool log) { return 2; }   // 1
  virtual void draw_turn_pane(const plat::DrawItemStruct* item) {}              // 2
  virtual void draw_picture_pane(const plat::DrawItemStruct* item) {}           // 3
  virtual void select_square(MapLoc square);                                   // 4
  virtual void activate_square(MapLoc square) {}                               // 5
  virtual void hover_square(MapLoc square) {}                                  // 6
  virtual bool release_square(int x, int y) { return false; }                  // 7
  virtual void bring_into_view(MapLoc square, int margin);                     // 8
  virtual void set_cursor_square(MapLoc square);                               // 9
  virtual void on_resize() = 0;                                                // 10
  virtual void describe_map(MapViewInfo& info) = 0;                            // 11
  virtual void set_bottom_margin(int height) = 0;                              // 12
  virtual void set_left_margin(int width) = 0;                                 // 13
  virtual void draw_map(plat::Hdc window_dc, MapViewInfo& info, plat::Rect& dirty);  // 14
  // Draws the squares from..to (inclusive; on a wrapping axis to may lie before
  // from) into the off-screen bitmap and grows dirty. The view draws any set of
  // squares on its own (bands of a whole frame, squares a scroll brings in), so
  // a square's pictures stay inside it.
  virtual void draw_squares(MapLoc from, MapLoc to, plat::Hdc memory_dc, plat::Hdc window_dc, MapViewInfo& info,
                            plat::Rect& dirty) = 0;                                       // 15
  virtual void draw_orders(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) {}   // 16
  virtual void draw_labels(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) {}   // 17
  virtual void draw_cursor_pass(plat::Hdc dc, MapViewInfo& info, int x0, int y0, int width, int height) {}  // 18
  virtual void step_combat_walk() {}                                           // 19
  virtual void clear_owner_key_latch() {}                                      // 20

  // Resources.
  void load_zoom_graphics(const TerrDB& db, std::string& path);
  void free_map_graphics();
  // The 23 unit status marks (sentry, sleep, dug in, sighting ages, moved,
  // readiness, crippled, ...) that the screens showing a game draw over units.
  void load_status_overlays();
  // Index of a square size in the zoom table; 5 when it is not there.
  int zoom_index(int size) const;
  int zoom_size(int index) const;
  // Copies the square's terrain image of the given zoom size (drawing helpers).
  void draw_terrain_picture(plat::Hdc reference_dc, plat::Hdc target_dc, int size, MapLoc square, int x, int y,
                            const MapViewInfo& info);
  // One square of the map at (x, y) of the off-screen bitmap, from the strips of the base size.
  void draw_terrain_cell(MapLoc square, int x, int y, plat::Hdc dc, const MapViewInfo& info);

  // The map area of the main window: width and height left by the five bands.
  static plat::Size map_area_size(const MapViewInfo& info);
  bool square_at_point(int x, int y, MapLoc& square);
  bool square_under_mouse(MapLoc& square);

  // Painting.
  void redraw_square(MapLoc square);
  void redraw_area(MapLoc from, MapLoc to, MapViewInfo& info);
  void redraw_map();
  void rebuild_map();
  // Moves the scroll origin and shows the map there: the kept frame moves with
  // it and only the squares that come into view are drawn.
  void scroll_to(int x, int y);
  // The wrap-seam split an owner's draw_squares calls first; true when it drew the parts.
  bool copy_area_to_screen(MapLoc from, MapLoc to, plat::Hdc memory_dc, plat::Hdc window_dc, MapViewInfo& info,
                           plat::Rect& dirty);

  // Scrolling.
  void center_on(MapLoc square);
  void center_on_cursor();
  bool square_well_in_view(MapLoc square, int margin);
  void scroll_command(int command_id);
  void wheel_scroll(int step);
  void create_scroll_bars();
  void update_scroll_bars();
  // A new square size with the square at the view's centre kept there; false,
  // changing nothing, when the size is the current one.
  bool zoom_keeping_centre(int new_size);
  // A zoom command's level: the new size with the view's centre kept, the
  // unit cursor drawn again at it (when a unit is shown) and the level kept in
  // the settings file.
  void zoom_to_level(int level, const GameUnit* shown, const GamePlayInterface& colours);
  void sync_scroll_positions();
  // A WM_HSCROLL or WM_VSCROLL code from a bar (position for the thumb codes).
  void on_scroll(bool horizontal, unsigned code, int position);

  // Status bar.
  void create_status_bar();
  void layout_status_bar();
  void show_status(const char* text, bool log);
  void set_status_text(const char* text, bool log);
  void step_status_history(bool backward);
  void toggle_wheel_axis();

  // Cursor.
  void load_cursor_image();
  void load_active_cursor_image();
  void clear_unit_cursor();
  // The cursor image becomes the unit on its square's terrain in its owner's
  // colours (from colours), the cursor moves there and blinks; nothing without a unit.
  void set_unit_cursor(const GameUnit* unit, const GamePlayInterface& colours);
  // The unit master bitmap in the first slot, built again when the square size changed.
  void ensure_unit_master();
  void start_cursor_blink();
  void toggle_cursor();
  void stop_cursor_blink();
  void draw_cursor(plat::Hdc dc, const MapViewInfo& info, const GameUnit* unit, int active_player, int own_player,
                   int x0, int y0);
  void draw_cursor_image_at(plat::Hdc dc, const MapViewInfo& info, MapLoc square, int x0, int y0);

  // Left button.
  void start_hold_timer(int x, int y);
  void on_hold_timer();
  void on_pointer_released(int x, int y);
  // The pointer's last position in the main window's client area (the owner
  // reports mouse moves; the hold timer asks which square is under it).
  void note_pointer_position(int x, int y) { m_pointer = {x, y}; }

  // Busy gate. The busy state counts: a nested enter_busy on the UI thread does
  // not wait for itself, and only the outermost leave_busy replays.
  bool queue_if_busy(unsigned message, plat::LParam payload, plat::WParam wparam = 0);
  bool queue_if_busy_late(unsigned message, plat::LParam payload, plat::WParam wparam = 0);
  void enter_busy();
  void leave_busy();
  void replay_queued();
  // Tests: runs on the UI thread as the outermost leave_busy begins, before it
  // takes "PRELEASE", so that a worker can offer a message just then.
  static void set_leave_busy_hook(std::function<void()> hook);
  int message_box(plat::Hwnd owner, const char* text, const char* caption, unsigned type);
  bool busy() const { return m_busy_depth > 0; }

  // Map animations, run for the owner and drawn by its orders pass.
  MapAnimations& animations() { return m_animations; }
  // A detonation as it happens, or a unit's picture flashing on its square as
  // it dies (its key made for the turn and the active player): the view stays
  // busy until the animation has played.
  bool holds_square(MapLoc square);
  void show_detonation(const DetonationEvent& event);
  void play_death_animation(const GameUnit& unit, int32_t turn, int32_t active_player);
  // An animation's unit picture at (x, y) in its owner's colours of the model,
  // from the master bitmap of the current size (nothing without one).
  void draw_animation_unit(plat::Hdc target, int x, int y, const UnitIconKey& key, const GamePlayInterface& colours);
  // The timers of the animations; true when the id was one of theirs.
  bool on_animation_timers(unsigned timer_id);

  plat::Hwnd other_info_window(plat::Hwnd window) const;
  bool sighting_shown(const GameUnit& record, int current_turn) const;
  // Opens the modeless sighting-age dialog 240 (once).
  void open_sighting_age_dialog();
  // The "Game Status Messages" log: made hidden with the screen, so every
  // logged text is kept; shown (restored) on demand.
  void create_status_log();
  void show_status_log();
  plat::Hwnd status_log() const { return m_status_log; }
  // The view's display toggles (moved, readiness, crippled, map tool tips,
  // location text) and the sighting hide age, from the settings.
  void read_display_settings();

  // State the owners and the drawing helpers read.
  int square_size() const { return m_square_size; }
  int base_square_size() const { return m_base_square_size; }
  int icons_per_row() const { return m_icons_per_row; }
  int pixel_limit() const { return m_pixel_limit; }
  // The view's own part of a description: sizes, scroll origin, the window's
  // bands and the shared pictures; every screen's describe_map starts here.
  void describe_view(MapViewInfo& info) const;
  // The whole description for a screen that draws a player's model: the view's
  // part, the model's map and databases; columns keeps the grid's column pointers.
  void describe_model(MapViewInfo& info, GamePlayInterface& model, std::vector<const uint16_t*>& columns) const;
  plat::ColorRef background_color() const { return m_background_color; }
  int scroll_x() const { return m_scroll_x; }
  int scroll_y() const { return m_scroll_y; }
  void set_scroll_origin(int x, int y) {
    m_scroll_x = x;
    m_scroll_y = y;
  }
  MapLoc cursor_square() const { return m_cursor; }
  bool cursor_phase() const { return m_cursor_phase; }
  plat::Hgdi unit_cursor_image() const { return m_unit_cursor_image; }
  int32_t display_view() const { return m_display_view; }
  bool wheel_vertical() const { return m_wheel_vertical; }
  int sight_hide_age() const { return m_sight_hide_age; }
  void set_sight_hide_age(int age) { m_sight_hide_age = age; }
  plat::Hgdi map_bitmap() const { return m_map_bitmap; }
  plat::Hwnd status_bar() const { return m_status_bar; }
  plat::Hwnd hscroll_dialog() const { return m_hscroll; }
  plat::Hwnd vscroll_dialog() const { return m_vscroll; }
  plat::Hwnd corner_dialog() const { return m_corner; }
  plat::Hwnd sighting_age_dialog() const { return m_sighting_age_dialog; }
  const std::deque<HeldMessage>& queued_messages() const { return m_queue; }
  const std::deque<HeldMessage>& late_messages() const { return m_late_queue; }

  // Dialog procedures of the view's windows; each forwards to g_current_map_view.
  static plat::LResult scroll_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  static plat::LResult status_bar_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  static plat::LResult sighting_age_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

 protected:
  // Zoom.
  int m_zoom_sizes[kZoomLevels] = {32, 28, 24, 16, 8, 1};
  int m_square_size = 32;
  int m_base_square_size = 32;
  int m_icons_per_row = 10;
  int m_prop37 = 10;
  int m_pixel_limit = 15;
  plat::ColorRef m_background_color = 0;
  int m_scroll_x = 0;
  int m_scroll_y = 0;

  // Images per zoom level: terrain category strips and unit master bitmaps.
  std::map<int, plat::Hgdi> m_category_strips[kZoomLevels];
  plat::Hgdi m_unit_master[kZoomLevels] = {};
  std::map<int32_t, IconSetImages*> m_icon_sets;  // owned; the owner fills it with the master bitmaps
  std::vector<uint8_t> m_terrain_scratch;          // one byte per terrain id, the owner's

  // Fixed images.
  plat::Hgdi m_vert_indicator = nullptr;
  plat::Hgdi m_horz_indicator = nullptr;
  plat::Hgdi m_capital_image = nullptr;
  plat::Hgdi m_important_image = nullptr;
  plat::Hgdi m_resource_image = nullptr;
  plat::Hgdi m_mine_image = nullptr;
  plat::Hgdi m_wasteland_image = nullptr;
  plat::Hgdi m_koth_image = nullptr;
  plat::Hgdi m_ctf_image = nullptr;
  plat::Hgdi m_road_images = nullptr;
  plat::Hgdi m_blank_terrain = nullptr;
  plat::Hgdi m_explode_strip = nullptr;
  plat::Hgdi m_firing_strip = nullptr;
  plat::Hgdi m_mushroom_strip = nullptr;
  plat::Hgdi m_overlay_images[kOverlayImages] = {};

  // Off-screen map bitmap (null until the first full draw) and the second slot.
  // The bitmap holds whole squares and is a ring: the view's top left lies at
  // m_ring and moves with a scroll, so a frame wraps round its edges.
  plat::Hgdi m_map_bitmap = nullptr;
  plat::Hgdi m_second_bitmap = nullptr;
  bool m_frame_stale = true;  // everything is drawn again on the next draw

  // Cursor.
  MapLoc m_cursor{0, 0};
  bool m_cursor_phase = false;
  plat::Hgdi m_cursor_frame_image = nullptr;
  plat::Hgdi m_active_cursor_image = nullptr;
  plat::Hgdi m_unit_cursor_image = nullptr;
  bool m_pending_move = false;  // the owner's

  // Windows.
  plat::Hwnd m_status_bar = nullptr;
  plat::Hwnd m_hscroll = nullptr;
  plat::Hwnd m_vscroll = nullptr;
  plat::Hwnd m_corner = nullptr;
  plat::Hwnd m_status_log = nullptr;
  plat::Hwnd m_game_summary = nullptr;
  plat::Hwnd m_production_report = nullptr;
  plat::Hwnd m_map_tooltip = nullptr;
  plat::Hwnd m_sighting_age_dialog = nullptr;
  plat::Hwnd m_info_docked = nullptr;
  plat::Hwnd m_info_floating = nullptr;

  // Display state.
  int32_t m_display_view = SCR_VW_GRND;
  bool m_show_moved = false;
  bool m_show_readiness = false;
  bool m_show_crippled = false;
  bool m_map_tooltips = true;
  bool m_location_text = true;
  int m_sight_hide_age = 20;
  bool m_wheel_vertical = true;
  bool m_blanked = false;

  // Mouse.
  bool m_button_up = true;
  bool m_hold_pending = false;
  bool m_dragging = false;
  plat::Point m_pointer{-1, -1};

  RemoteInterfaceConduit* m_interface_con = nullptr;  // not owned
  MapAnimations m_animations{*this};

  // Busy gate.
  std::atomic<int> m_busy_depth{0};  // read by threads that park messages
  std::deque<HeldMessage> m_queue;
  std::deque<HeldMessage> m_late_queue;
  PendingCommandResult* m_pending_result = nullptr;  // the owner's, deleted by free_map_graphics
  NamedMutex m_release_lock;

 private:
  void load_fixed_images();
  void delete_fixed_images();
  void destroy_windows();

  bool frame_kept() const { return m_map_bitmap && !m_frame_stale; }
  // Every square of the map area drawn again, the origin pulled back on a
  // non-wrapping axis as far as the map needs, and the whole area copied to the
  // window.
  void draw_whole_frame(plat::Hdc window_dc, MapViewInfo& info, plat::Rect& dirty, plat::Size area);
  // What the window gets over the frame: orders, labels and the cursor.
  void draw_window_passes(plat::Hdc window_dc, MapViewInfo& info, plat::Size area);
  // The view columns (or rows) [first, last) of a kept frame drawn again.
  void draw_view_band(bool columns, int first, int last, plat::Hdc window_dc, MapViewInfo& info, plat::Rect& dirty);
  // The owner's draw_squares on the frame, in parts that each lie on one side
  // of the ring's seams.
  void draw_ring_squares(MapLoc from, MapLoc to, plat::Hdc memory_dc, plat::Hdc window_dc, MapViewInfo& info,
                         plat::Rect& dirty);
  // A view rectangle filled in the frame (split at the ring's seams).
  void fill_view(plat::Hdc memory_dc, const plat::Rect& view, plat::Hgdi brush) const;
  bool shift_frame(bool columns, int from, int to, plat::Hdc window_dc, plat::Rect& dirty);

  plat::Point m_ring{0, 0};
  plat::Size m_frame_area{0, 0};
  int m_frame_square = 0;
  int m_frame_width = 0;
  int m_frame_height = 0;
  bool m_frame_h_wrap = false;
  bool m_frame_v_wrap = false;
};

// The swallow-the-next-release flag, program-wide.
extern bool g_swallow_release;

// Registers the scroll-bar, corner, status-bar and sighting-age templates
// (121 to 124, 240); idempotent.
void register_map_view_dialog_templates();
