// The per-square overlay byte grid that map screens keep beside the player's
// model: the road-link bit that joins road pictures through a corner, and the
// bit that says a unit or sighting stands on the square.
#pragma once
#include <cstdint>
#include <vector>

#include "Source/map_loc.h"

class GamePlayInterface;

inline constexpr uint8_t OVERLAY_MINE = 0x01;
inline constexpr uint8_t OVERLAY_WASTELAND = 0x02;
inline constexpr uint8_t OVERLAY_RESOURCE = 0x04;
inline constexpr uint8_t OVERLAY_ROAD_LINK = 0x08;
inline constexpr uint8_t OVERLAY_KOTH = 0x10;
inline constexpr uint8_t OVERLAY_CTF = 0x20;
inline constexpr uint8_t OVERLAY_WEATHER = 0x40;
inline constexpr uint8_t OVERLAY_OCCUPIED = 0x80;

// The grid holds x + y * width bytes; squares outside it are left alone.
using OverlayGrid = std::vector<uint8_t>;

// After a road was built on the square.
void mark_road_corner_squares(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay);
// After a road was removed from the square.
void recheck_road_corner_marks(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay);
// One square's road-link bit from its own road and its neighbours'.
void recheck_road_corner_mark(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay);
void mark_square_occupied(MapLoc square, const GamePlayInterface& game, OverlayGrid& overlay);
bool overlay_bit(MapLoc square, const GamePlayInterface& game, const OverlayGrid& overlay, uint8_t bit);
