/*
 * Runs the weather on weighted random draws. Weights, scaled by one shared intensity as they are
 * added, fill two maps per transition, and a pick walks such a map in ascending kind order.
 * Drifting a system changes its centre, direction and extents; ageing it reads those to renew
 * cells from a transition and to append map records. A changed intensity does not touch weights
 * already stored.
 */
#include "engine/weather_tables.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "settings/mt_random.h"

const WeatherTableRow kWeatherTable[] = {
    {0, {20, 2, 4, 0, 0, 1}, {96, 2, 2, 0, 0, 1}},
    {1, {8, 2, 2, 0, 0, 1}, {65, 30, 5, 0, 0, 1}},
    {2, {4, 1, 5, 2, 1, 0}, {50, 5, 40, 5, 0, 1}},
    {3, {3, 2, 5, 2, 2, 0}, {52, 3, 7, 35, 3, 1}},
    {4, {0, 2, 5, 2, 1, 0}, {55, 3, 7, 15, 20, 0}},
    {5, {10, 0, 0, 0, 0, 10}, {50, 0, 0, 0, 0, 50}},
    {WEATHER_NO_KIND, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
};

namespace {

constexpr int32_t kNeutralIntensity = 50;
int32_t g_intensity = kNeutralIntensity;

// The division truncates: at intensity 99 a weight of 2 becomes 198 / 50 = 3, at 25 a weight of 1
// becomes 0.
int32_t scaled(int32_t weight) {
  return static_cast<int32_t>(static_cast<int64_t>(weight) * g_intensity / kNeutralIntensity);
}

int64_t total_weight(const std::map<int32_t, int32_t>& weights) {
  int64_t sum = 0;
  for (const auto& [kind, weight] : weights) sum += weight;
  return sum;
}

// r = mt_random (sum + 1), so r may equal the sum itself.
int32_t draw_pick(const std::map<int32_t, int32_t>& weights) {
  // The cap keeps sum + 1 within 32 bits.
  const int64_t sum = std::clamp<int64_t>(total_weight(weights), 0, std::numeric_limits<uint32_t>::max() - 1);
  const uint32_t r = mt_random(static_cast<uint32_t>(sum + 1));
  return weighted_pick(weights, r);
}

int32_t clamp_radius(int32_t n) { return std::clamp(n, 1, WEATHER_MAX_RADIUS); }

// An extent at the size never grows and an extent of 1 never shrinks; the
// size is more likely to shrink than a middle extent.
void adjust_extent(int32_t& e, int32_t n) {
  const auto d = static_cast<int32_t>(mt_random(100));
  if (e == n) {
    if (d < 60) --e;
  } else if (e == 1) {
    if (d >= 70) ++e;
  } else if (d < 30) {
    --e;
  } else if (d >= 70) {
    ++e;
  }
  // With n = 1 the shrink above gives 0, which comes back to 1; an extent left from a larger n is
  // cut to n.
  e = std::clamp(e, 1, n);
}

}  // namespace

int32_t weather_intensity() { return g_intensity; }

void set_weather_intensity(int32_t setting) { g_intensity = std::clamp(setting, 1, 99); }

void reset_weather_intensity() { g_intensity = kNeutralIntensity; }

int32_t weighted_pick(const std::map<int32_t, int32_t>& weights, uint32_t r) {
  int64_t running = 0;
  // Weights 20, 2, 4 and 1 for kinds 0, 1, 2 and 5 sum to 27: r of 0..20 gives kind 0, 21..22 kind
  // 1, 23..26 kind 2 and 27 kind 5. The lowest kind thus has one chance more than its weight.
  for (const auto& [kind, weight] : weights) {
    running += weight;
    if (running >= static_cast<int64_t>(r)) return kind;
  }
  return WEATHER_NO_KIND;
}

void WeatherTransition::add_next_weight(int32_t kind, int32_t weight) {
  if (weight == 0) return;
  // Kind 0 keeps its weight, so a higher intensity shifts the odds towards the other kinds.
  if (kind != 0 && kind != WEATHER_NO_KIND) weight = scaled(weight);
  m_next_weights[kind] = weight;
}

void WeatherTransition::add_cell_weight(int32_t kind, int32_t weight) {
  if (weight == 0) return;
  if (kind != 0) weight = scaled(weight);
  m_cell_weights[kind] = weight;
}

int32_t WeatherTransition::pick_next_kind() const { return draw_pick(m_next_weights); }

int32_t WeatherTransition::pick_cell_kind() const { return draw_pick(m_cell_weights); }

void WeatherTransition::next_kind_percentages(std::map<int32_t, int32_t>& out) const {
  const int64_t sum = total_weight(m_next_weights);
  if (sum <= 0) return;
  // Shares are truncated and can add up to less than 100: 20, 2, 4 and 1 of 27 give 74, 7, 14 and
  // 3.
  for (const auto& [kind, weight] : m_next_weights)
    out[kind] = static_cast<int32_t>(static_cast<int64_t>(weight) * 100 / sum);
}

WeatherSystem::WeatherSystem(int32_t n) : m_n(clamp_radius(n)) {
  m_cells.resize(static_cast<std::size_t>(m_n) * static_cast<std::size_t>(m_n));
}

void WeatherSystem::drift(WeatherStepFn step, const GE& engine, int32_t n) {
  if (m_centre.is_none()) return;
  n = clamp_radius(n);

  MapLoc moved = m_centre;
  if (step(engine, moved, XDir(m_direction), YDir(m_direction)))
    m_centre = moved;
  else
    m_direction = WEATHER_STILL;

  // A step refused just above ends here too, so a blocked system draws a new direction in the same
  // call.
  if (m_direction < 0 || m_direction > 7) {
    m_direction = static_cast<int32_t>(mt_random(9));  // 8 again: it stays still
  } else if (mt_random(100) > 4) {
    const auto turn = static_cast<int32_t>(mt_random(3)) - 1;
    // Adding 8 keeps the remainder from going negative: direction 0 turned by -1 gives 7.
    m_direction = (m_direction + turn + 8) % 8;
  } else {
    m_direction = WEATHER_STILL;
  }

  adjust_extent(m_x_extent, n);
  adjust_extent(m_y_extent, n);
}

void WeatherSystem::age_and_refill(const WeatherTransition& transition, std::vector<WeatherRecord>& out,
                                   WeatherStepFn step, const GE& engine) {
  for (WeatherCell& c : m_cells)
    if (c.m_life > 0) --c.m_life;

  // The extents count from the far corner of the grid (the centre's cell).
  for (int32_t r = 0; r < m_n; ++r) {
    for (int32_t c = 0; c < m_n; ++c) {
      // With m_n = 5 and an x extent of 2 only rows 3 and 4 are refilled; live cells outside the
      // extents still run out their turns and are recorded below.
      if (r < m_n - m_x_extent || c < m_n - m_y_extent) continue;
      WeatherCell& wc = cell(r, c);
      if (wc.m_life != 0) continue;
      const int32_t kind = transition.pick_cell_kind();
      wc.m_kind = static_cast<uint8_t>(std::clamp(kind, 0, 255));
      // A pick of kind 0 leaves the life at 0, so the cell draws again at the next call.
      if (kind != 0) wc.m_life = static_cast<uint8_t>(mt_random(5) + 1);
    }
  }

  // Row index is the x offset, column index the y offset, both -(n - 1)..0.
  for (int32_t r = 0; r < m_n; ++r) {
    for (int32_t c = 0; c < m_n; ++c) {
      const WeatherCell& wc = cell(r, c);
      if (wc.m_life == 0) continue;
      MapLoc loc = m_centre;
      if (!step(engine, loc, r - m_n + 1, c - m_n + 1)) continue;
      WeatherRecord record;
      record.m_loc = loc;
      record.m_heading = m_direction;
      record.m_current = wc.m_kind;
      record.m_forecast = transition.m_kind;
      out.push_back(record);
    }
  }
}
