// The command queue editor: a queue of unit orders put together one order at a
// time. The player picks an order kind, fills in the kind's parameter panel
// and inserts the built order into the queue list; the buttons beside the
// list move, replace, delete and mark orders. One QueueEditor serves one
// window, and a twin window with the same controls when there is one (every
// change is written to both, values are read from the window whose control
// was used).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Source/map_loc.h"
#include "Source/unit_order.h"
#include "platform/gui/messages.h"
#include "platform/gui/types.h"

class GameUnit;
class GamePlayInterface;
class UnitType;

enum OrderPanel : int {
  PANEL_NONE = 0,
  PANEL_PLAIN = 1,
  PANEL_PRODUCTION = 3,
  PANEL_CONSTRUCTION = 4,
  PANEL_CARGO = 5,
  PANEL_TARGET = 6,
  PANEL_PATH = 7,
  PANEL_MOVE = 8,
  PANEL_VALUE = 9,
  PANEL_BASED_PATROL = 10,
};

enum QueueEditorId : int {
  IDC_QUEUE_LIST = 1295,
  IDC_QUEUE_BEFORE = 1296,
  IDC_QUEUE_AFTER = 1297,
  IDC_QUEUE_REPLACE = 1298,
  IDC_QUEUE_UP = 1299,
  IDC_QUEUE_DOWN = 1300,
  IDC_QUEUE_DELETE = 1301,
  IDC_QUEUE_CLEAR = 1302,
  IDC_QUEUE_CURRENT = 1303,
  IDC_QUEUE_GROUP = 1304,
  IDC_KIND_BOX = 1305,
  IDC_KINDS_GROUP = 1306,
  IDC_PATH_SELECT = 1307,
  IDC_PATH_LIST = 1308,
  IDC_PATH_X = 1309,
  IDC_PATH_Y = 1310,
  IDC_PATH_Y_CAPTION = 1311,
  IDC_PATH_ADD = 1312,
  IDC_PATH_REMOVE = 1313,
  IDC_PATH_X_CAPTION = 1315,
  IDC_NUMBER = 1317,
  IDC_NUMBER_CAPTION = 1318,
  IDC_CARGO_AMOUNT = 1319,
  IDC_QUEUE_COPY = 1321,
  IDC_CARGO_LIST = 1322,
  IDC_UNLIMITED = 1324,
  IDC_TYPE_BOX = 1325,
  IDC_PATH_CLEAR = 1326,
  IDC_CARGO_TYPE = 1327,
  IDC_CARGO_AMOUNT_CAPTION = 1328,
  IDC_CARGO_WAIT = 1329,
  IDC_CARGO_WAIT_CAPTION = 1330,
  IDC_CARGO_AMOUNT_U = 1331,
  IDC_CARGO_WAIT_U = 1332,
  IDC_CARGO_ADD = 1333,
  IDC_CARGO_REMOVE = 1334,
  IDC_TARGET_LIST = 1335,
  IDC_MOVE_N = 1433,
  IDC_MOVE_STAY = 1441,
  IDC_MOVE_FORCED = 2412,
  IDC_PATROL_BASE = 2422,
  IDC_PATROL_LIST = 2423,
  IDC_PATROL_X = 2424,
  IDC_PATROL_X_CAPTION = 2425,
  IDC_PATROL_Y = 2426,
  IDC_PATROL_Y_CAPTION = 2427,
  IDC_PATROL_ADD = 2428,
  IDC_PATROL_REMOVE = 2429,
  IDC_PATROL_CLEAR = 2430,
  IDC_PATROL_SELECT = 2431,
  IDC_TARGET_SELECT = 2432,
};

OrderPanel order_panel_for_kind(int kind);
// Whether the kind is offered to units of the type (Alert never is).
bool order_kind_offered(int kind, const UnitType& type);
// Every kind 0..49 offered to the type, in kind order; all 50 without a type.
void list_order_kinds_for_type(std::vector<int>& kinds, const UnitType* type);
// The parameter controls a panel shows.
const std::vector<int>& order_panel_controls(OrderPanel panel);
// Every parameter control of every panel, each once.
const std::vector<int>& all_order_panel_controls();
// The text of one queue row: the order's description, squares as they are.
std::string queue_row_text(const UnitOrder& order, const GamePlayInterface& model);
// "[%s] - %d" with the type's abbreviation ("**" for any type) and the count, "U" for unlimited.
std::string cargo_entry_text(int32_t type, int32_t count, const GamePlayInterface& model);

class QueueEditor {
 public:
  struct CargoEntry {
    int32_t type;
    int32_t count;
  };

  // point_editor: the editor of an order point, which offers every kind and
  // every type of the database; else the information window's, for a unit.
  QueueEditor(GamePlayInterface& model, bool point_editor);
  QueueEditor(const QueueEditor&) = delete;
  QueueEditor& operator=(const QueueEditor&) = delete;

  void attach(plat::Hwnd window, plat::Hwnd twin = nullptr);
  // The fonts the lists and the kind box wear without and with the keyboard focus (the caller's).
  void set_list_fonts(plat::Hgdi list_font, plat::Hgdi focus_font) {
    m_list_font = list_font;
    m_focus_font = focus_font;
  }
  // A list or the kind box gained or lost the focus (its LBN_ or CBN_ code): it takes its font and is repainted.
  void focus_changed(int id, unsigned code, plat::Hwnd from = nullptr);
  // The unit the information window shows (null for none) and the square the
  // X and Y fields start from.
  void set_unit(const GameUnit* unit);
  void set_square(MapLoc square) { m_square = square; }

  // The orders to edit (cloned) and the one at `current` marked current.
  void load(const OrderList& orders, int32_t current);
  // The orders (taken over) with the one at `current` marked; the list is not refilled.
  void replace(OrderList orders, int32_t current);
  // No orders, no kind, no panel, no squares or cargo; the windows are left alone.
  void clear();
  // The information window shows the panel's controls itself (only on its Orders tab).
  void set_panel_shower(std::function<void()> shower) { m_panel_shower = std::move(shower); }
  // Forgets the kind and refills the kind box with m_kinds.
  void reset_kinds(const std::vector<int>& kinds);
  void fill_queue_list(int row);
  void show_panel_controls();

  // The kind box's selection changed (in `from`, else the window).
  void kind_selected(plat::Hwnd from = nullptr);
  void fill_panel(const UnitOrder* order);
  // A new order of the selected kind from the panel; null when the panel gives none.
  std::unique_ptr<UnitOrder> build_order(plat::Hwnd from = nullptr) const;
  // Copy: the order's kind selected and its panel filled from it; false when the kind is not offered.
  bool copy_to_panel(const UnitOrder& order);

  // Buttons 1296 to 1303 and 1321; true when the orders or the current order changed.
  bool queue_button(int id, plat::Hwnd from = nullptr);
  // The parameter controls' own behaviour (the rest of the window's notifications).
  void control(int id, unsigned code, plat::Hwnd from = nullptr);
  // Draws a row of the queue list.
  void draw_queue_row(const plat::DrawItemStruct& item) const;
  // The queue list's row height: 20 pixels, more only when a row in the larger
  // list font would not fit.
  int queue_row_height() const;
  int fill_location_list(int control);

  int selected_row() const;
  int32_t current_index() const;
  const OrderList& orders() const { return m_orders; }
  OrderList& orders() { return m_orders; }
  const UnitOrder* current() const { return m_current; }
  void set_current(const UnitOrder* order) { m_current = order; }
  int selected_kind() const { return m_selected_kind; }
  OrderPanel panel() const { return m_panel; }
  std::vector<MapLoc>& locations() { return m_locations; }
  const std::vector<CargoEntry>& cargo() const { return m_cargo; }
  const std::vector<int>& kinds() const { return m_kinds; }

 private:
  template <class F>
  void each(F&& f) const;
  plat::Hwnd source(plat::Hwnd from) const { return from ? from : m_window; }
  void fill_type_box(bool production, const UnitOrder* order);
  void fill_cargo_list();
  void fill_unit_list();
  void fill_patrol_bases(const GameUnit* base);
  int number_in(plat::Hwnd w, int id) const;

  GamePlayInterface& m_model;
  bool m_point_editor;
  plat::Hwnd m_window = nullptr;
  plat::Hwnd m_twin = nullptr;
  const GameUnit* unit() const;

  int32_t m_unit_id = -1;  // looked up each time: the unit may leave the game
  MapLoc m_square{0, 0};
  OrderList m_orders;
  const UnitOrder* m_current = nullptr;
  std::vector<MapLoc> m_locations;
  std::vector<CargoEntry> m_cargo;  // top first
  std::vector<int> m_kinds;
  int m_selected_kind = -1;
  OrderPanel m_panel = PANEL_NONE;
  bool m_kind_guard = false;
  bool m_copy_guard = false;
  std::function<void()> m_panel_shower;
  plat::Hgdi m_list_font = nullptr;
  plat::Hgdi m_focus_font = nullptr;
};
