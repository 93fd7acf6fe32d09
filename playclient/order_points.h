// Order points of the local player: the upkeep of the model's list on the
// engine's events (26 added, 27 changed, 28 removed), the rule that gives an
// idle unit arriving on an order point its queue, and the order point editor
// (dialog 170): name, unit filter tree and the point's own command queue editor.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/order_point.h"
#include "platform/gui/types.h"
#include "playclient/queue_editor.h"

class GameUnit;
class GamePlayClient;

enum OrderPointEditorId : int {
  IDD_ORDER_POINT_EDITOR = 170,
  IDC_OP_NAME = 1481,
  IDC_OP_FILTER = 1480,
  IDC_OP_TITLE = 1233,
  IDC_OP_SAVE = 1243,
  IDC_OP_CLOSE = 1244,
  IDC_OP_LOAD_FILE = 1487,
  IDC_OP_SAVE_FILE = 1488,
};

// Map pick modes of an editor.
enum EditorPick : int { PICK_NONE = 0, PICK_EDITOR_PATH = 2, PICK_EDITOR_PATROL = 4, PICK_EDITOR_TARGET = 7 };

struct OrderPointEditor {
  OrderPointEditor(GamePlayClient& client, int32_t id);
  ~OrderPointEditor();
  OrderPointEditor(const OrderPointEditor&) = delete;
  OrderPointEditor& operator=(const OrderPointEditor&) = delete;
  GamePlayClient& client;
  int32_t id;
  plat::Hwnd window = nullptr;
  OrderPoint* point = nullptr;           // the client's list entry, or own_point
  std::unique_ptr<OrderPoint> own_point;  // a new order point not yet stored
  std::vector<std::unique_ptr<OrderPointFilter>> filter_store;
  QueueEditor queue;
  int pick = PICK_NONE;
  bool modified = false;
  std::map<int, plat::Hgdi> arrows;  // the queue buttons' pictures by control, owned
};

// The events' upkeep; the added or changed point is taken over.
void store_order_point(GamePlayClient& client, std::unique_ptr<OrderPoint> point, bool added);
void remove_order_point(GamePlayClient& client, int32_t id);
// An idle unit on an order point whose filter accepts it takes the point's
// orders (and an Alert when they keep it there); true when orders were sent.
bool apply_order_point(GamePlayClient& client, GameUnit& unit);

// -1 opens a new order point on the cursor square. Nothing when that point's editor is open.
OrderPointEditor* open_order_point_editor(GamePlayClient& client, int32_t id);
OrderPointEditor* find_order_point_editor(int32_t id);
OrderPointEditor* find_order_point_editor(plat::Hwnd window);
void refresh_order_point_editor(OrderPointEditor& editor);
void close_order_point_editor(plat::Hwnd window);
void close_all_order_point_editors();
// "Save OP": the edited point with the editor's queue and filter sent as an
// order point command; nothing until something was changed.
void save_order_point(OrderPointEditor& editor);
// The filter entries of the checked tree items, in tree order.
std::vector<OrderPointFilter> collect_filter_entries(const OrderPointEditor& editor);
// The picking editor's share of a map pick: a selected (or activated) square.
bool order_point_editor_pick(MapLoc square, bool activated);
// The right button on the map: the picking editor's last square goes.
bool order_point_editor_unpick();
// The squares of the editor picking a path or patrol on the map; null when none is.
const std::vector<MapLoc>* order_point_editor_pick_path();
// Whether an editor takes the map's picks now.
bool order_point_editor_picking();
void register_order_point_editor_template();
// The quick move-to-order-point dialog (268).
void register_quick_order_point_template();
