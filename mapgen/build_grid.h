// The caller's terrain grid as the generation steps see it, and the random draws
// they share.
#pragma once
#include <cstdint>

// W column arrays of H squares, grid[x][y]; row 0 is the north edge.
struct BuildGrid {
  uint16_t** cells = nullptr;
  int width = 0;
  int height = 0;
  bool wrap_rows = false;     // top and bottom edges join
  bool wrap_columns = false;  // left and right edges join

  uint16_t& at(int x, int y) const { return cells[x][y]; }
  bool on_map(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool usable() const { return cells && width > 0 && height > 0; }
};

// mt_random below n; 0 without a draw when n is 0 or less.
int wb_random(int n);

// A coordinate on one axis: anywhere when the axis wraps, else one square clear of
// the frame. Axes too short for a frame draw anywhere, so that the square is on the map.
int pick_coordinate(int size, bool wrap);

// The always-wrapping neighbour rule of the stamps and the city walk.
inline int wrap_index(int v, int size) {
  v %= size;
  return v < 0 ? v + size : v;
}
