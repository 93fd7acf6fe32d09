// The information window beside the map: two twin dialogs with the same
// controls, the docked one glued to the right edge of the main window (136)
// and a floating one (137). One twin is in use at a time and every change is
// written to both. Nine tabs show what the player knows of the cursor square
// and of one unit on it; the Action tab and the hot keys order that unit.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/unit_order.h"
#include "playclient/available_orders.h"
#include "playclient/info_panels.h"
#include "playclient/queue_editor.h"
#include "platform/gui/messages.h"
#include "platform/gui/types.h"
#include "settings/basic_id.h"
#include "shell/unit_texts.h"  // pick_available_tab

class GamePlayClient;
class GameUnit;
class LayoutManager;

inline constexpr int IDD_INFO_DOCKED = 136;
inline constexpr int IDD_INFO_FLOATING = 137;

// Timers of the main window that the window runs.
inline constexpr unsigned TIMER_SAVE_BLINK = 1011;
inline constexpr unsigned TIMER_INFO_FOCUS = 1016;
inline constexpr unsigned TIMER_TREE_WHITE = 1020;

// The tabs.
enum InfoTab : int {
  INFO_TAB_NONE = -1,
  INFO_TAB_TERRAIN = 0,
  INFO_TAB_WEATHER = 1,
  INFO_TAB_UNIT_LIST = 2,
  INFO_TAB_UNIT = 3,
  INFO_TAB_OTHERS = 4,
  INFO_TAB_PROD = 5,
  INFO_TAB_CONST = 6,
  INFO_TAB_ORDERS = 7,
  INFO_TAB_ACTION = 8,
};
inline constexpr int kInfoTabCount = 9;

// One row of the control-visibility table: the show command (5 show, 0 hide)
// per tab and with no tab, and whether the control shows for the local
// player's unit and for another player's unit.
struct ControlVisibilityRow {
  int id;
  int tab[kInfoTabCount];
  int no_tab;
  bool own;
  bool foreign;
};
// In showing order, closed by a row with a negative id.
const ControlVisibilityRow* control_visibility_table();
// One row of the order panel table: the control and the panel kinds (0..11) that show it.
struct OrderPanelRow {
  int id;
  bool panel[12];
};
const OrderPanelRow* order_panel_table();

// The direction (0..8) of a move id of the action pad, the keys or the fast
// keys; -1 for another id. force tells the forced family.
int move_command_direction(int id, bool& force, bool& fast);
// The help topic of Online Help on a tab (-1 for none).
int info_help_topic(int tab);

void register_info_window_templates();
// The captions of one twin's controls, written when the twins are made.
void set_info_window_captions(plat::Hwnd twin);

// The unit list 1335 (Name, Type, Loc), shared by the Orders tab and the order
// point editor: rows carry unit ids; a click on a column flips its order.
int compare_unit_list_rows(const GameUnit& a, const GameUnit& b, int column);
void flip_unit_list_column(int column);
// Sorts a list 1335 by the column, in the column's present order.
void sort_unit_list(plat::Hwnd list, int column);
// A column click on a list 1335: flips the column's order and sorts every list given.
void unit_list_column_clicked(int column, std::initializer_list<plat::Hwnd> lists);
void reset_unit_list_order();
void add_unit_list_row(plat::Hwnd window, const GameUnit& unit, int row);

class InfoWindow : public InfoPanels {
 public:
  explicit InfoWindow(GamePlayClient& client);
  ~InfoWindow() override;

  // ---- InfoPanels
  void screen_switched(GamePlayClient& client) override;
  void map_resized(GamePlayClient& client) override;
  bool window_command(GamePlayClient& client, int id) override;
  bool timer(GamePlayClient& client, unsigned id) override;
  void unit_shown(GamePlayClient& client, GameUnit* unit, int reason) override;
  void turn_started(GamePlayClient& client) override;
  void unit_changed(GamePlayClient& client, const GameUnit& unit) override;
  void unit_lost(GamePlayClient& client, int32_t unit_id) override;
  void pick_mode_changed(GamePlayClient& client, int mode, bool on) override;
  bool map_pick(GamePlayClient& client, int mode, MapLoc square, bool left, bool select) override;
  bool choose_tab(GamePlayClient& client, int tab) override;
  void order_points_changed(GamePlayClient& client) override;
  void map_note_changed(GamePlayClient& client, const char* text) override;
  void refresh_status_report(GamePlayClient& client) override;
  void refresh_score(GamePlayClient& client) override;
  void refresh_relations(GamePlayClient& client) override;
  void terrain_changed(GamePlayClient& client) override;
  void weather_changed(GamePlayClient& client) override;
  plat::Hwnd focus_keeper() const override;
  // Unit Info, the Production and Construction figures and the actions of the shown unit again.
  void refresh_unit_details();

  // ---- the pair
  void create_info_windows();
  void place_docked_info_window();
  void resize_floating_info_window(bool apply);
  bool expand_info_window();
  void restore_info_window();
  void hide_command(plat::Hwnd from);
  void detach_command();
  void attach_command();
  void close_floating();
  plat::Hwnd docked() const { return m_docked; }
  plat::Hwnd floating() const { return m_floating; }
  plat::Hwnd twin_in_use() const { return m_docked_mode ? m_docked : m_floating; }
  plat::Hwnd other_twin(plat::Hwnd twin) const { return twin == m_docked ? m_floating : m_docked; }
  bool docked_mode() const { return m_docked_mode; }
  bool expanded() const { return m_expanded; }
  int info_width() const { return m_width; }
  plat::Hgdi info_font() const { return m_info_font; }
  int right_margin() const;

  // ---- writes to both twins
  void set_info_text(int id, const std::string& text);
  void enable_info_control(int id, bool enable);
  void show_info_control(int id, int show_command, bool allowed);
  void invalidate_info_control(int id);
  void set_info_button(int id, bool on);

  // ---- pending edits
  void mark_pending_edit(int id, bool add);
  void commit_pending_edits();
  void discard_pending_edits();
  bool edits_pending() const { return !m_pending_edits.empty(); }
  const std::deque<int>& pending_edits() const { return m_pending_edits; }

  // ---- refresh
  void show_unit_info(GameUnit* unit, int reason);
  void refresh_info_window(int reason);
  int choose_info_tab(int reason) const;
  GameUnit* info_unit() const;
  bool own_unit(const GameUnit* unit) const;

  // ---- tabs
  void select_info_tab(int tab);
  void show_order_panel_controls();
  void update_tab_images();
  int current_tab() const { return m_tab; }
  bool tab_enabled(int tab) const { return tab >= 0 && tab < kInfoTabCount && m_tab_enabled[tab]; }
  const std::vector<int>& shown_controls() const { return m_shown_controls; }

  // ---- unit tabs
  void refresh_unit_panel();
  void show_unit_tab();
  void refresh_production_tab();
  void update_production_counts();
  void refresh_construction_tab();
  void update_construction_counts();
  void update_type_counts(bool production);
  void refresh_orders_tab();
  void reset_orders_tab();
  void copy_unit_orders();
  int producing_row() const;
  int building_row() const;
  int production_count_limit() const;
  const std::vector<BasicId>& prod_types() const { return m_prod_types; }
  int prod_rows() const { return m_prod_rows; }
  int prod_first() const { return m_prod_first; }
  int const_rows() const { return m_const_rows; }
  const OrderList& edited_orders() const { return m_editor.orders(); }
  // The edited current order's place in the edited orders; -1 for none.
  int selected_order() const { return m_editor.current_index(); }
  // The Orders tab's command queue editor, over both twins.
  QueueEditor& queue_editor() { return m_editor; }
  void fill_queue_list();
  void on_vscroll(plat::Hwnd twin, unsigned code, int position, plat::Hwnd bar);

  // ---- available orders and action buttons
  const AvailableOrders& available_orders() const { return m_available_orders; }
  void apply_available_orders();
  int combined_command(int button) const;

  // ---- cargo tree
  void rebuild_unit_trees();
  void update_unit_trees();
  void select_unit_in_trees(const GameUnit* unit);
  void remove_unit_from_trees(int32_t unit_id);
  plat::LResult on_tree_notify(plat::Hwnd twin, plat::LParam lp);
  bool cargo_tree_mouse(plat::Hwnd tree, unsigned msg, plat::WParam wp, plat::LParam lp);
  bool dragging() const { return m_dragging; }
  bool splitter_dragging() const { return m_splitter_dragging; }
  // The line drawn over the map while the splitter is dragged; empty for none.
  const plat::Rect& splitter_line() const { return m_splitter_line; }

  // ---- Others tab
  int fill_player_combo();
  void refresh_relations_tab();
  void show_drain_headroom();

  // ---- commands
  void info_on_command(plat::Hwnd twin, int id, int code);
  void unit_command(plat::Hwnd twin, int id, GameUnit* unit);
  int32_t set_unit_order(GameUnit& unit, std::unique_ptr<UnitOrder> order);
  int32_t send_unit_orders(GameUnit& unit, OrderList& orders);
  int32_t run_unit_orders(GameUnit& unit, int kind, bool from_processing);
  void focus_info_window();
  // The focus-follows-mouse rules of the lists, combos and the terrain text.
  bool take_focus_on_hover(plat::Hwnd control, bool unless_editing);
  void give_focus_away(plat::Hwnd control);

  // ---- messages of the twins
  plat::LResult on_info_message(plat::Hwnd twin, unsigned msg, plat::WParam wp, plat::LParam lp);

  GamePlayClient& client() { return m_client; }

 private:
  void init_twin(plat::Hwnd twin);
  void set_info_captions();
  void create_info_tool_tips();
  void load_info_button_images();
  void set_up_info_tabs(plat::Hwnd twin);
  void draw_item(plat::Hwnd twin, int id, const plat::DrawItemStruct* item);
  void draw_unit_picture(plat::Hgdi target, const GameUnit* unit, MapLoc square, int size);
  void draw_type_picture(plat::Hdc dc, BasicId type, int32_t owner, int size);
  // The type's picture stretched over the rectangle, on black.
  void draw_type_square(plat::Hdc dc, const plat::Rect& r, BasicId type, int32_t owner, int size);
  void draw_row_button(plat::Hwnd control, const plat::DrawItemStruct* item, const char* text, bool highlighted);
  void show_weather_info();
  void show_terrain_info();
  void docked_mouse(plat::Hwnd twin, unsigned msg, plat::WParam wp, plat::LParam lp);
  void draw_splitter_line(int x);
  void erase_splitter_line();
  void production_command(int id, int code);
  void construction_command(int id);
  bool orders_tab_command(plat::Hwnd twin, int id, int code);
  void end_running_pick();
  // Ends the window's own picks (1, 5, 6), not an order point editor's or range fire.
  void end_window_picks();
  // The order point list 1483: the order points on the cursor square.
  void fill_order_point_list();
  // The edited orders become these, with the one at `current` marked.
  void set_edited_orders(OrderList orders, int current);
  void gift_command();
  void treaty_command(int id);
  void request_processing();
  GameUnit* own_shown_unit() const;
  void add_unit_tree_root(GameUnit* unit);
  plat::Htreeitem insert_unit_tree_item(plat::Hwnd tree, bool make_images, GameUnit* unit, plat::Htreeitem parent);
  void update_unit_tree_item(GameUnit* unit);
  int tree_image_for(const GameUnit& unit);
  void end_drag(plat::Hwnd tree);
  void drop_on(plat::Hwnd tree, plat::Htreeitem target);

  GamePlayClient& m_client;
  plat::Hwnd m_docked = nullptr;
  plat::Hwnd m_floating = nullptr;
  std::unique_ptr<LayoutManager> m_layout[2];
  int m_width = 300;
  int m_collapsed_width = 28;
  bool m_docked_mode = true;
  bool m_expand_on_restore = true;
  bool m_expanded = false;
  int m_tab = -1;
  bool m_tab_enabled[kInfoTabCount] = {};
  int32_t m_unit_id = -1;  // the shown unit, looked up again each time
  std::deque<int> m_pending_edits;
  bool m_save_blink = false;
  plat::Hgdi m_terrain_picture = nullptr;
  plat::Hgdi m_unit_picture = nullptr;
  std::map<int, plat::Hgdi> m_images;
  plat::Hgdi m_prod_header = nullptr;
  plat::Hgdi m_const_header = nullptr;
  plat::Himagelist m_tab_images = nullptr;
  plat::Hwnd m_tips[2] = {nullptr, nullptr};
  plat::Hgdi m_info_font = nullptr;
  std::vector<int> m_shown_controls;
  std::vector<int> m_shown_panel_controls;
  std::vector<BasicId> m_prod_types;
  int m_prod_rows = 0;
  int m_prod_first = 0;
  std::vector<BasicId> m_const_types;
  int m_const_rows = 0;
  int m_const_first = 0;
  // The edited copy of the shown unit's orders, its current order, the chosen
  // kind with its panel and the panel's squares.
  QueueEditor m_editor;
  AvailableOrders m_available_orders;
  std::map<int, int> m_combined;  // combined button -> command it holds
  // Cargo tree.
  plat::Himagelist m_tree_images = nullptr;
  std::vector<std::pair<std::string, int>> m_tree_image_keys;
  int m_tree_image_count = 0;
  bool m_dragging = false;
  plat::Himagelist m_drag_images = nullptr;
  plat::Rect m_drag_rect{};
  plat::Htreeitem m_drop_target = nullptr;
  // Splitter.
  bool m_splitter_dragging = false;
  bool m_splitter_hover = false;
  plat::Rect m_splitter_line{};  // the line last drawn over the map, empty for none
  // Guards against the program's own writes being taken for the player's.
  bool m_selection_guard = false;
  bool m_expand_guard = false;
  bool m_text_guard = false;
  bool m_initialised = false;
};

// The information window of the play client, as its panels.
std::unique_ptr<InfoWindow> make_info_window(GamePlayClient& client);
