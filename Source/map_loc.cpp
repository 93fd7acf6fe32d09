#include "Source/map_loc.h"

#include <climits>
#include <cstdlib>

namespace {

int axis_distance(int a, int b, bool wrap, int size) {
  if (!wrap) return std::abs(b - a);
  int hi = a > b ? a : b;
  int lo = a > b ? b : a;
  int direct = hi - lo;
  int around = size + lo - hi;
  return direct < around ? direct : around;
}

int axis_delta(int a, int b, bool wrap, int size) {
  int d = b - a;
  if (!wrap) return d;
  int ad = std::abs(d);
  if (ad < size - ad) return d;
  // An exact tie goes round the edge too.
  return d > 0 ? d - size : d + size;
}

// The coordinate after a step, or false off a non-wrapping edge.
bool axis_step(int pos, int step, int size, bool wrap, int& out) {
  long long n = static_cast<long long>(pos) + step;
  if (n < 0 || n >= size) {
    if (!wrap || size < 1) return false;
    n %= size;
    if (n < 0) n += size;
  }
  out = static_cast<int>(n);
  return true;
}

}  // namespace

int MapLoc::distance(const MapLoc& other, bool wrap_x, bool wrap_y, int width, int height) const {
  if (is_none() || other.is_none()) return INT_MAX;
  int dx = axis_distance(x, other.x, wrap_x, width);
  int dy = axis_distance(y, other.y, wrap_y, height);
  return dx > dy ? dx : dy;
}

void MapLoc::delta(const MapLoc& other, int& dx, int& dy, bool wrap_x, bool wrap_y, int width,
                   int height) const {
  if (is_none() || other.is_none()) {
    dx = dy = 0;
    return;
  }
  dx = axis_delta(x, other.x, wrap_x, width);
  dy = axis_delta(y, other.y, wrap_y, height);
}

bool step_loc(MapLoc& loc, int dx, int dy, int width, int height, bool wrap_x, bool wrap_y) {
  int nx = 0;
  int ny = 0;
  if (!axis_step(loc.x, dx, width, wrap_x, nx)) return false;
  if (!axis_step(loc.y, dy, height, wrap_y, ny)) return false;
  loc.x = static_cast<uint16_t>(nx);
  loc.y = static_cast<uint16_t>(ny);
  return true;
}

