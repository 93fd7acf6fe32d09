// The terrain variant rule: maps, scenarios and the world builder give each
// square a category letter; the running game stores a picture number chosen to
// fit the square's four neighbours (coasts face the land, land and rivers join
// their own kind, map edges get border pictures). The terrain database read is
// the world builder bridge's current one.
#pragma once
#include <cstdint>
#include <vector>

struct BuildProgress;

// Columns of squares, grid[x][y].
using TerrainGrid = std::vector<std::vector<uint16_t>>;

// The whole map, letters converted first. False when there is no current
// terrain database or some square named no category (that square is left as it
// was, so the caller can refuse the map).
bool make_map_pretty(TerrainGrid& grid, int32_t width, int32_t height, bool wrap_vertical, bool wrap_horizontal,
                     BuildProgress* progress);

// The squares first_x .. first_x + x_span and first_y .. first_y + y_span (both
// ends included) of a width x height map; width, height and the wraps decide the
// neighbours. With convert_letters off the rectangle already holds picture
// numbers (the editor's case). True when every square of the rectangle was
// resolved; false, with nothing changed, for a rectangle or grid that does not
// fit the map.
bool make_map_region_pretty(TerrainGrid& grid, int32_t first_x, int32_t first_y, int32_t x_span, int32_t y_span,
                            int32_t width, int32_t height, bool wrap_vertical, bool wrap_horizontal,
                            bool convert_letters, BuildProgress* progress);

// Forgets the edge-picture choice, so the next uniform edge square draws it
// again; the engine calls it when a game starts.
void reset_edge_choice();
// The current edge-picture choice: -1 until drawn, else 0 or 1.
int32_t edge_choice();
