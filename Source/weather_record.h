// The weather of a square, or of the whole map (location NOLOC) when one weather
// system covers it.
#pragma once
#include <cstdint>

#include "Source/map_loc.h"

enum WeatherKind : int32_t {
  WEATHER_CLEAR = 0,
  WEATHER_FOG = 1,
  WEATHER_CLOUDS = 2,
  WEATHER_RAIN = 3,          // one extra movement point
  WEATHER_HEAVY_STORMS = 4,  // impassable
  WEATHER_SOLAR_FLARES = 5,
};

struct WeatherRecord {
  MapLoc m_loc;
  int32_t m_heading = -1;  // 0..7 clockwise from north; anything else stationary
  int32_t m_current = WEATHER_CLEAR;
  int32_t m_forecast = WEATHER_CLEAR;

  bool is_stationary() const { return m_heading < 0 || m_heading > 7; }
  bool operator==(const WeatherRecord&) const = default;
};
