// The weather's building blocks: the transition of one weather kind (which kind
// follows it and which kinds its cells take) and a weather system (a grid of
// cells that drifts over the map, or one system for the whole map).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Source/map_loc.h"
#include "Source/weather_odds_row.h"
#include "Source/weather_record.h"

class GE;

// Kinds 0..5 are weather; 6 is no kind (the table's end mark and the answer of a
// pick from no weights).
inline constexpr int32_t WEATHER_NO_KIND = 6;
inline constexpr int32_t WEATHER_KIND_COUNT = 6;
// Direction of a system that does not move.
inline constexpr int32_t WEATHER_STILL = 8;
// A system's grid is N x N cells; a larger setting counts as this much (bounds
// the cells allocated per system).
inline constexpr int32_t WEATHER_MAX_RADIUS = 100;
// Turns of weather queued ahead (and forecast in global mode).
inline constexpr int32_t WEATHER_QUEUE_TURNS = 30;

// One row of the built-in table: kind, six next-kind weights, six cell-kind
// weights; the row of kind 6 ends the table.
struct WeatherTableRow {
  int32_t m_kind;
  int32_t m_next[WEATHER_KIND_COUNT];
  int32_t m_cell[WEATHER_KIND_COUNT];
};
extern const WeatherTableRow kWeatherTable[];

// The intensity factor that scales the weights as they are added (50 leaves them
// as they are). Setting it holds the value within 1..99.
int32_t weather_intensity();
void set_weather_intensity(int32_t setting);
// Back to 50, for a new game.
void reset_weather_intensity();

// The first kind, in ascending order, at which the running sum of the weights
// reaches r; WEATHER_NO_KIND without weights.
int32_t weighted_pick(const std::map<int32_t, int32_t>& weights, uint32_t r);

class WeatherTransition {
 public:
  explicit WeatherTransition(int32_t kind) : m_kind(kind) {}

  // A zero weight is not stored; other weights are scaled by the intensity,
  // except the next-kind weights of kinds 0 and 6 and the cell weight of kind 0.
  void add_next_weight(int32_t kind, int32_t weight);
  void add_cell_weight(int32_t kind, int32_t weight);
  // One draw of mt_random (sum + 1) each.
  int32_t pick_next_kind() const;
  int32_t pick_cell_kind() const;
  // Each next kind's share of the next-kind weights in percent; nothing when
  // they add up to 0.
  void next_kind_percentages(std::map<int32_t, int32_t>& out) const;

  int32_t m_kind;
  std::map<int32_t, int32_t> m_next_weights;
  std::map<int32_t, int32_t> m_cell_weights;
};

// Moves a square by (dx, dy) on the engine's map, wrapping each axis that wraps;
// false, with the square unchanged, off a non-wrapping edge.
using WeatherStepFn = bool (*)(const GE& engine, MapLoc& loc, int32_t dx, int32_t dy);

struct WeatherCell {
  uint8_t m_kind = 0;
  uint8_t m_life = 0;  // turns left; 0: the cell shows nothing
  bool operator==(const WeatherCell&) const = default;
};

class WeatherSystem {
 public:
  // n below 1 counts as 1, above WEATHER_MAX_RADIUS as that.
  explicit WeatherSystem(int32_t n);

  WeatherCell& cell(int32_t r, int32_t c) { return m_cells[static_cast<std::size_t>(r * m_n + c)]; }
  const WeatherCell& cell(int32_t r, int32_t c) const {
    return m_cells[static_cast<std::size_t>(r * m_n + c)];
  }

  // Moves the centre a step along its direction, picks the next direction and
  // lets each extent shrink or grow within 1..n. A system without centre stays.
  void drift(WeatherStepFn step, const GE& engine, int32_t n);
  // Ages every cell, refills the expired cells inside the extents from the
  // transition's cell kinds and appends a record for every live cell's square.
  void age_and_refill(const WeatherTransition& transition, std::vector<WeatherRecord>& out,
                      WeatherStepFn step, const GE& engine);

  int32_t m_x_extent = 1;
  int32_t m_y_extent = 1;
  MapLoc m_centre;  // none for the global system
  int32_t m_direction = WEATHER_STILL;
  int32_t m_kind = 0;
  int32_t m_n = 1;
  std::vector<WeatherCell> m_cells;  // row r, column c at r * n + c
  std::deque<int32_t> m_queue;       // kinds of the coming turns, front first
};
