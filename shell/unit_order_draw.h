// The orders of units drawn over the map: a label box with the current order's
// text, or the route of a Move To order. The play client and the viewer draw
// them from their orders passes.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/map_loc.h"
#include "platform/gui/types.h"

namespace plat {
struct DrawItemStruct;
}
class GamePlayInterface;
class GameUnit;
class UnitOrder;
struct MapViewInfo;

// The text of a unit's order in its label box on the map, as both clients
// label it: the order described from the unit's square.
std::string order_label(const GameUnit& unit, const UnitOrder& order, const GamePlayInterface& model);

// Markers on the squares and route lines between them, in the selected pen.
void draw_marked_route(plat::Hdc dc, const std::vector<MapLoc>& squares, const MapViewInfo& info, int x0, int y0);
// A label of the map at its square in white on black, unless the square lies
// left of or above the view's origin on an axis that does not wrap.
void draw_square_label(plat::Hdc dc, MapLoc square, const char* text, const MapViewInfo& info, int x0, int y0);
// One unit's current order: "No Orders" or the label in a box of the two
// colours (below the unit on the first visible row, above it elsewhere), or a
// Move To order's remaining route in a 2-pixel pen of the route colour.
void draw_unit_order(plat::Hdc dc, const GameUnit& unit, const GamePlayInterface& model, const MapViewInfo& info,
                     int x0, int y0, plat::ColorRef box, plat::ColorRef text, plat::ColorRef route);
// Every unit of the model's that belongs to the player and that no other unit
// carries: white boxes, black text and grey routes; nothing for a negative player.
void draw_player_unit_orders(plat::Hdc dc, const GamePlayInterface& model, int32_t player, const MapViewInfo& info,
                             int x0, int y0);

// One row of an owner-drawn order list: yellow on olive for the current order
// when selected, red on white when not, white on olive for another selected
// order, black on white otherwise. An empty row (or no text) is only filled.
void draw_order_row(const plat::DrawItemStruct& item, const char* text, bool current);
