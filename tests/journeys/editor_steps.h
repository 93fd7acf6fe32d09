// Steps of the journeys through the map editor.
#pragma once
#include "Source/map_loc.h"
#include "platform/gui/types.h"
#include "tests/journeys/journey.h"

class MapEditor;

namespace journeys {

// The map editor when it is the current screen, else null.
MapEditor* editor_screen();
// The middle of a square of the editor's map in the main window, or {-1, -1}
// when it is not shown.
plat::Point editor_square(MapLoc s);
// From the editor's start panel, "New With Default DB's" with a map of the size.
void new_map_on_defaults(Journey& j, int width, int height);

}  // namespace journeys
