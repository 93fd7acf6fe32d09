/*
 * Computes the signed offset between two squares one axis at a time, going round the edge where
 * that is no longer.
 */
#include "Source/map_loc.h"

#include <climits>
#include <cstdlib>

namespace {

int axis_delta(int a, int b, bool wrap, int size) {
  int d = b - a;
  if (!wrap) return d;
  int ad = std::abs(d);
  // With size 10, a 1 and b 8, d is 7; 7 < 3 fails, so the result is -3.
  if (ad < size - ad) return d;
  // An exact tie goes round the edge too.
  return d > 0 ? d - size : d + size;
}

}  // namespace

void MapLoc::delta(const MapLoc& other, int& dx, int& dy, bool wrap_x, bool wrap_y, int width,
                   int height) const {
  if (is_none() || other.is_none()) {
    dx = dy = 0;
    return;
  }
  dx = axis_delta(x, other.x, wrap_x, width);
  dy = axis_delta(y, other.y, wrap_y, height);
}

