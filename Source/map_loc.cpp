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

