// Scrolling, the status bar and the cursor of the map view: the operations are
// MapView's (shell/map_view.h); this header names the scroll hot-key commands.
#pragma once

#include "shell/map_view.h"

enum ScrollCommand : int {
  SB_LINE_RIGHT = 2903,
  SB_LINE_LEFT = 2904,
  SB_LINE_UP = 2905,
  SB_LINE_RUP = 2906,
  SB_LINE_LUP = 2907,
  SB_LINE_DOWN = 2908,
  SB_LINE_RDOWN = 2909,
  SB_LINE_LDOWN = 2910,
  SB_PAGE_RIGHT = 2911,
  SB_PAGE_LEFT = 2912,
  SB_PAGE_UP = 2913,
  SB_PAGE_RUP = 2914,
  SB_PAGE_LUP = 2915,
  SB_PAGE_DOWN = 2916,
  SB_PAGE_RDOWN = 2917,
  SB_PAGE_LDOWN = 2918,
};

// Width of a scroll bar's band when the bar is shown.
inline constexpr int kScrollBand = 20;

inline constexpr const char* kWheelVerticalText = "Mouse Scroll Wheel will move the map up and down.";
inline constexpr const char* kWheelHorizontalText = "Mouse Scroll Wheel will move the map left and right.";
