/*
 * Draws unit orders on the map and as list rows. For each unit a move along a path becomes a
 * marked route, while other orders, or none, become a text label beside the unit's square. Both
 * start from the square's place on screen, so a unit whose square has none is skipped together
 * with its route.
 */
#include "shell/unit_order_draw.h"

#include <algorithm>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "shell/map_draw.h"
#include "shell/map_view.h"
#include "shell/text_box.h"
#include "shell/unit_texts.h"

using namespace plat;

void draw_marked_route(Hdc dc, const std::vector<MapLoc>& squares, const MapViewInfo& info, int x0, int y0) {
  for (size_t i = 0; i < squares.size(); ++i) {
    draw_square_marker(dc, squares[i], info, x0, y0);
    // The first square has no predecessor, so n squares give n markers and n - 1 lines.
    if (i > 0) draw_route_line(dc, squares[i - 1], squares[i], info, x0, y0);
  }
}

void draw_square_label(Hdc dc, MapLoc square, const char* text, const MapViewInfo& info, int x0, int y0) {
  if (!text) return;
  // On an axis that does not wrap, squares before the scroll position lie off the view and get no
  // label.
  if ((!info.v_wrap && square.y < info.scroll_y) || (!info.h_wrap && square.x < info.scroll_x)) return;
  Point at;
  if (square_top_left(square, at, info, x0, y0)) draw_text_box(dc, nullptr, text, at.x, at.y, rgb(255, 255, 255), 0);
}

std::string order_label(const GameUnit& unit, const UnitOrder& order, const GamePlayInterface& model) {
  return describe_command(order, unit.m_loc, model, true);
}

void draw_unit_order(Hdc dc, const GameUnit& unit, const GamePlayInterface& model, const MapViewInfo& info, int x0,
                     int y0, ColorRef box, ColorRef text, ColorRef route) {
  Point at;
  if (!square_top_left(unit.m_loc, at, info, x0, y0)) return;
  const int s = info.square_size;
  const UnitOrder* order = nullptr;
  if (unit.m_cur_order >= 0 && static_cast<size_t>(unit.m_cur_order) < unit.m_orders.size())
    order = unit.m_orders[static_cast<size_t>(unit.m_cur_order)].get();
  auto label = [&](const std::string& words) {
    // The label goes one square above the unit, or one below in the top visible row, where there
    // is no room above. With 32-pixel squares and the unit at y 64, that is 32 or 96.
    const int y = unit.m_loc.y == info.scroll_y ? at.y + s : at.y - s;
    int width = 0, line = 0;
    measure_text_box(dc, nullptr, words.c_str(), width, line);
    // Centred on the square: at x 100 with size 32 and a label 56 wide, it starts at 88.
    draw_text_box(dc, nullptr, words.c_str(), at.x + s / 2 - width / 2, y, box, text);
  };
  if (!order) {
    label("No Orders");
    return;
  }
  // The class test makes the cast to PathOrder below valid; a move order that fails it gets a
  // label.
  if (order->m_kind == ORDER_MOVE_TO && order->has_members_of(OrderClass::PATH)) {
    const auto* path = static_cast<const PathOrder*>(order);
    std::vector<MapLoc> squares{unit.m_loc};
    // The route begins at the unit and continues with the path from its current index; a negative
    // index counts as 0, and one past the end leaves just the unit's marker.
    for (size_t i = static_cast<size_t>(std::max(0, path->m_path_index)); i < path->m_path.size(); ++i)
      squares.push_back(path->m_path[i]);
    Hgdi pen = create_pen(PS_SOLID, 2, route);
    Hgdi old_pen = select_object(dc, pen);
    Hgdi old_brush = select_object(dc, stock_object(NULL_BRUSH));
    draw_marked_route(dc, squares, info, x0, y0);
    // The old objects go back first, because a pen must not be deleted while it is selected in a
    // DC.
    select_object(dc, old_brush);
    select_object(dc, old_pen);
    delete_object(pen);
    return;
  }
  label(order_label(unit, *order, model));
}

void draw_player_unit_orders(Hdc dc, const GamePlayInterface& model, int32_t player, const MapViewInfo& info, int x0,
                             int y0) {
  if (player < 0) return;
  // Units with a host are passed over, so labels of carried units do not pile up on their host's
  // square.
  for (const auto& [id, unit] : model.m_units)
    if (unit && unit->m_host_id == NO_UNIT_ID && unit->m_owner == player)
      draw_unit_order(dc, *unit, model, info, x0, y0, rgb(255, 255, 255), 0, rgb(0x60, 0x60, 0x60));
}

void draw_order_row(const DrawItemStruct& item, const char* text, bool current) {
  Hdc dc = item.hdc;
  // A negative item id means a row without an item, as in an empty list; it gets the plain
  // background and no text. Disabled rows are coloured like selected ones.
  const bool selected = item.item_id >= 0 && (item.item_state & (ODS_SELECTED | ODS_DISABLED)) != 0;
  const ColorRef back = selected ? rgb(128, 128, 0) : rgb(255, 255, 255);
  const ColorRef fore = current ? (selected ? rgb(255, 255, 0) : rgb(255, 0, 0)) : (selected ? rgb(255, 255, 255) : rgb(0, 0, 0));
  Hgdi brush = create_solid_brush(back);
  fill_rect(dc, item.rc_item, brush);
  delete_object(brush);
  if (item.item_id < 0 || !text) return;
  set_bk_mode(dc, TRANSPARENT);
  set_text_color(dc, fore);
  Rect r = item.rc_item;
  r.left += 2;
  draw_text(dc, text, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}
