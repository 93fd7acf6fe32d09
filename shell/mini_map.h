// The MiniMap ("Strategic Map"): a top-level window showing the whole map of
// the current map view at one pixel per square, stretched over the window. A
// click asks the current screen to centre its map there (UM_MINIMAP_CLICK).
#pragma once
#include "platform/gui/types.h"

class MapView;
struct MapViewInfo;

inline constexpr int IDM_MINI_MAP = 2946;        // its menu bar
inline constexpr int IDM_MINI_MAP_UNITS = 2945;  // "Show Units"
inline constexpr int REP_S_MAP = 2942;           // "View Strategic Map"

// Registers the "MiniMap" window class (start-up); idempotent.
bool register_mini_map_class();

// Restores the open window, or creates it.
void open_mini_map();
// Rebuilds the bitmap from the map view and repaints; nothing while closed.
void refresh_mini_map(MapView* view);
// Destroys the window when it is open (the map view's destructor calls it).
void close_mini_map();

plat::Hwnd mini_map_window();  // null while closed
plat::Hgdi mini_map_bitmap();  // null when none
bool mini_map_show_units();

// One pixel per square: the terrain category's colour, or with show_units the
// primary colour of the owner of the first unit known there (levels 0 to 4).
// Null when the map has no size.
plat::Hgdi build_mini_map_bitmap(const MapViewInfo& info, bool show_units);
// The square under a client point, scaled from the client size to the bitmap's.
void mini_map_square_at(int x, int y, int client_width, int client_height, int map_width, int map_height,
                        int& column, int& row);
