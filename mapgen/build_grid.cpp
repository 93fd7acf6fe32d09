/*
 * Bounded draws from mt_random and coordinates that stay off unwrapped edges.
 */
#include "mapgen/build_grid.h"

#include "settings/mt_random.h"

int wb_random(int n) { return n > 0 ? static_cast<int>(mt_random(static_cast<uint32_t>(n))) : 0; }

int pick_coordinate(int size, bool wrap) {
  if (wrap || size < 3) return wb_random(size);
  // Size 10 gives 1 to 8.
  return wb_random(size - 2) + 1;
}
