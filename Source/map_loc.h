// Map squares, compass directions and the wrap-aware geometry the map's owner
// passes in (width, height, wrap flags).
#pragma once
#include <climits>
#include <cstdint>

struct MapLoc {
  uint16_t x = 0xFFFF;
  uint16_t y = 0xFFFF;

  MapLoc() = default;
  MapLoc(int x_, int y_) : x(static_cast<uint16_t>(x_)), y(static_cast<uint16_t>(y_)) {}
  static MapLoc from_key(int32_t key) {
    MapLoc loc;
    loc.set_key(key);
    return loc;
  }

  // x << 16 | y as a signed 32-bit key; maps and int lists of squares use it.
  int32_t key() const { return static_cast<int32_t>((static_cast<uint32_t>(x) << 16) | y); }
  void set_key(int32_t key) {
    x = static_cast<uint16_t>(static_cast<uint32_t>(key) >> 16);
    y = static_cast<uint16_t>(static_cast<uint32_t>(key) & 0xFFFF);
  }
  // Only x is looked at: 0xFFFF marks no location.
  bool is_none() const { return x == 0xFFFF; }

  bool operator==(const MapLoc& o) const { return x == o.x && y == o.y; }
  bool operator!=(const MapLoc& o) const { return !(*this == o); }

  // Squares between the two (the larger axis distance); INT_MAX when either is no
  // location.
  int distance(const MapLoc& other, bool wrap_x, bool wrap_y, int width, int height) const;
  // Signed offset to the other square the shorter way round (a tie goes round the
  // edge); 0, 0 when either is no location.
  void delta(const MapLoc& other, int& dx, int& dy, bool wrap_x, bool wrap_y, int width,
             int height) const;
};

namespace map_dirs {
inline int axis_distance(int a, int b, bool wrap, int size) {
  if (!wrap) return a > b ? a - b : b - a;
  int hi = a > b ? a : b;
  int lo = a > b ? b : a;
  int direct = hi - lo;
  int around = size + lo - hi;
  return direct < around ? direct : around;
}
}  // namespace map_dirs

// Inline, as the path search measures every new node.
inline int MapLoc::distance(const MapLoc& other, bool wrap_x, bool wrap_y, int width, int height) const {
  if (is_none() || other.is_none()) return INT_MAX;
  int dx = map_dirs::axis_distance(x, other.x, wrap_x, width);
  int dy = map_dirs::axis_distance(y, other.y, wrap_y, height);
  return dx > dy ? dx : dy;
}

inline constexpr int32_t NOLOC = -1;
inline const MapLoc kNoLoc{};

namespace map_dirs {
// The coordinate after a step, or false off a non-wrapping edge.
inline bool axis_step(int pos, int step, int size, bool wrap, int& out) {
  long long n = static_cast<long long>(pos) + step;
  if (n < 0 || n >= size) {
    if (!wrap || size < 1) return false;
    n %= size;
    if (n < 0) n += size;
  }
  out = static_cast<int>(n);
  return true;
}
}  // namespace map_dirs

// Moves loc by (dx, dy); false, with loc unchanged, when it would leave a
// non-wrapping edge. Inline, as the path search steps through it all the time.
inline bool step_loc(MapLoc& loc, int dx, int dy, int width, int height, bool wrap_x, bool wrap_y) {
  int nx = 0;
  int ny = 0;
  if (!map_dirs::axis_step(loc.x, dx, width, wrap_x, nx)) return false;
  if (!map_dirs::axis_step(loc.y, dy, height, wrap_y, ny)) return false;
  loc.x = static_cast<uint16_t>(nx);
  loc.y = static_cast<uint16_t>(ny);
  return true;
}

namespace map_dirs {
inline constexpr int kX[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
inline constexpr int kY[9] = {-1, -1, 0, 1, 1, 1, 0, -1, 0};
}  // namespace map_dirs
// Column and row step of direction 0..7 (clockwise from north) and 8 (same square);
// 0 for anything else. Inline, as the path search asks for every step it tries.
constexpr int XDir(int direction) { return direction >= 0 && direction <= 8 ? map_dirs::kX[direction] : 0; }
constexpr int YDir(int direction) { return direction >= 0 && direction <= 8 ? map_dirs::kY[direction] : 0; }

// Map levels of a square.
enum MapLevel : int32_t {
  LEVEL_ORBITAL = 0,
  LEVEL_REENTRY = 1,
  LEVEL_OVERFLIGHT = 2,
  LEVEL_GROUND = 3,
  LEVEL_SUB_GROUND = 4,
};
