/*
 * Keeps two bits of the overlay grid in step with the model: the road-link bit after roads are
 * built or removed, and the occupied bit from the units on a square. Reads and writes go through
 * cell, so a square off the map or past the grid is ignored. Roads are read from the model, so
 * recheck_road_corner_marks needs the road already gone from it.
 */
#include "shell/square_marks.h"

#include "Source/game_play_interface.h"

namespace {

uint8_t* cell(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay) {
  if (!game.on_map(square)) return nullptr;
  // Row by row: at width 10, square (3, 2) is byte 23.
  const size_t i = static_cast<size_t>(square.x) + static_cast<size_t>(square.y) * static_cast<size_t>(game.m_width);
  return i < overlay.size() ? &overlay[i] : nullptr;
}

void set_bit(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay, uint8_t bit, bool on) {
  if (uint8_t* c = cell(square, game, overlay)) *c = on ? static_cast<uint8_t>(*c | bit) : static_cast<uint8_t>(*c & ~bit);
}

// The neighbour in the direction, wrapping like the map; false off the map.
bool neighbour(MapLoc square, int direction, const GamePlayInterface& game, MapLoc& out) {
  out = square;
  return game.valid_loc(out, XDir(direction), YDir(direction));
}

}  // namespace

bool overlay_bit(MapLoc square, const GamePlayInterface& game, const OverlayGrid& overlay, uint8_t bit) {
  const uint8_t* c = cell(square, game, const_cast<OverlayGrid&>(overlay));
  return c && (*c & bit) != 0;
}

void mark_road_corner_squares(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay) {
  // Each diagonal with its two orthogonal neighbours: NE east and north, SE
  // east and south, SW west and south, NW west and north.
  static const int kCorners[4][3] = {{1, 2, 0}, {3, 2, 4}, {5, 6, 4}, {7, 6, 0}};
  for (const auto& c : kCorners) {
    MapLoc diagonal;
    if (!neighbour(square, c[0], game, diagonal) || !game.has_road(diagonal)) continue;
    // The sides are marked without asking whether they have a road themselves.
    for (int k = 1; k <= 2; ++k) {
      MapLoc side;
      if (neighbour(square, c[k], game, side)) set_bit(side, game, overlay, OVERLAY_ROAD_LINK, true);
    }
  }
}

void recheck_road_corner_mark(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay) {
  if (game.has_road(square)) {
    set_bit(square, game, overlay, OVERLAY_ROAD_LINK, true);
    return;
  }
  bool road[8] = {};
  for (int d = 0; d < 8; ++d) {
    MapLoc n;
    road[d] = neighbour(square, d, game, n) && game.has_road(n);
  }
  const bool n = road[0], e = road[2], s = road[4], w = road[6];
  // Two neighbours link only across a corner: roads north and west set the bit, north and south
  // alone clear it.
  set_bit(square, game, overlay, OVERLAY_ROAD_LINK, (n && w) || (n && e) || (s && w) || (s && e));
}

void recheck_road_corner_marks(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay) {
  for (int d : {0, 4, 6, 2}) {
    MapLoc n;
    if (!neighbour(square, d, game, n)) continue;
    // Removing a road can only take links away, so only roadless squares that have the bit need
    // another look.
    if (overlay_bit(n, game, overlay, OVERLAY_ROAD_LINK) && !game.has_road(n))
      recheck_road_corner_mark(n, game, overlay);
  }
}

void mark_square_occupied(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay) {
  bool found = false;
  for (int level = 0; level <= 4 && !found; ++level) found = game.find_unit_at(square, level) != nullptr;
  set_bit(square, game, overlay, OVERLAY_OCCUPIED, found);
}
