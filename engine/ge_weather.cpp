// The weather: the transition table, the systems that carry it over the map and
// the weather of each turn, computed ahead and put on the map.
#include <utility>

#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/mt_random.h"

namespace {

// Steps each system runs in start_weather before its queue is filled, so the first turn does not
// simply show the starting kind and centre.
constexpr int32_t kWarmUpSteps = 100;
constexpr int32_t kSystemSpacing = 10;  // squares between system centres

}  // namespace

// Fills the table once: later calls return at the first line, so the intensity rule is read only
// on that first fill. The row of kind WEATHER_NO_KIND ends the static table and is not itself
// stored.
void GE::init_weather_table() {
  if (!m_weather_kinds.empty()) return;
  set_weather_intensity(m_gsi->m_rules.m_def_weather_intensity);
  for (const WeatherTableRow* row = kWeatherTable; row->m_kind != WEATHER_NO_KIND; ++row) {
    auto transition = std::make_unique<WeatherTransition>(row->m_kind);
    for (int32_t j = 0; j < WEATHER_KIND_COUNT; ++j) transition->add_next_weight(j, row->m_next[j]);
    for (int32_t j = 0; j < WEATHER_KIND_COUNT; ++j) transition->add_cell_weight(j, row->m_cell[j]);
    m_weather_kinds[row->m_kind] = std::move(transition);
  }
}

// A kind the table does not hold yields a shared empty transition, so callers can chain a pick
// without a null check. The reference points to an object the table owns.
const WeatherTransition& GE::weather_transition(int32_t kind) const {
  static const WeatherTransition kNone(WEATHER_NO_KIND);
  auto it = m_weather_kinds.find(kind);
  return it == m_weather_kinds.end() ? kNone : *it->second;
}

// The step callback that drift and age_and_refill receive; it supplies the map's size and
// wrapping. Without a map, without its flags or for a system with no centre it returns false and
// leaves loc as it was.
bool GE::weather_loc_step(const GE& engine, MapLoc& loc, int32_t dx, int32_t dy) {
  const GameMap* map = engine.m_map.get();
  if (!map || !map->has_flags() || loc.is_none()) return false;
  return step_loc(loc, dx, dy, map->width(), map->height(), map->x_wrap(), map->y_wrap());
}

void GE::place_weather_systems() {
  m_weather_systems.clear();
  const int32_t sel = m_gsi->m_rules.m_def_weather_sel;
  if (sel == 0) return;
  if (sel == 1) {
    m_weather_systems.push_back(std::make_unique<WeatherSystem>(1));  // no centre: never moves
    return;
  }
  if (!m_map) return;
  const int32_t width = m_map->width();
  const int32_t height = m_map->height();
  if (width < kSystemSpacing || height < kSystemSpacing) return;  // room for none
  // Row by row, as many to a row as the width has tens of squares: on a width
  // that is no multiple of ten, counting along the squares would put some
  // centres past the east edge, where nothing ever brings them back.
  const int32_t columns = width / kSystemSpacing;
  // On a 25 by 30 map, columns is 2 and count is 3 * 2 = 6. The last system, j = 5, lands at x =
  // 10 * 1 + 5 = 15 and y = 10 * 2 + 5 = 25.
  const int32_t count = (height / kSystemSpacing) * columns;
  for (int32_t j = 0; j < count; ++j) {
    auto system = std::make_unique<WeatherSystem>(m_gsi->m_rules.m_def_weather_radius);
    system->m_x_extent = static_cast<int32_t>(mt_random(static_cast<uint32_t>(system->m_n))) + 1;
    system->m_y_extent = static_cast<int32_t>(mt_random(static_cast<uint32_t>(system->m_n))) + 1;
    const int32_t x = kSystemSpacing * (j % columns) + 5;
    const int32_t y = kSystemSpacing * (j / columns) + 5;
    system->m_centre = MapLoc(x, y);
    m_weather_systems.push_back(std::move(system));
  }
}

// The order matters: the table must exist before any kind is picked, and the systems must be
// placed before they are warmed up and given their queues.
void GE::start_weather() {
  const int32_t sel = m_gsi->m_rules.m_def_weather_sel;
  if (sel == 0) return;
  init_weather_table();
  m_weather_forecast.clear();
  place_weather_systems();
  const bool global = sel == 1;
  for (auto& system : m_weather_systems) {
    for (int32_t i = 0; i < kWarmUpSteps; ++i) {
      system->m_kind = weather_transition(system->m_kind).pick_next_kind();
      system->drift(&GE::weather_loc_step, *this, system->m_n);
    }
    // A local copy runs ahead to fill the queue, while the system keeps the kind its warm-up ended
    // on.
    int32_t kind = system->m_kind;
    for (int32_t step = 0; step < WEATHER_QUEUE_TURNS; ++step) {
      const WeatherTransition& from = weather_transition(kind);
      kind = from.pick_next_kind();
      system->m_queue.push_back(kind);
      // The cell kind comes from the state before this pick, so turn 1 is drawn from the warm-up
      // kind and the entries cover turns 1 to WEATHER_QUEUE_TURNS.
      if (global) m_weather_forecast[step + 1] = from.pick_cell_kind();
    }
  }
}

// Moves every system by one turn. Each queue gains a kind at the back and gives up one at the
// front, so its length stays the same and the look-ahead never shrinks.
void GE::weather_step(std::vector<WeatherRecord>& out, std::vector<std::unique_ptr<WeatherSystem>>& systems,
                      std::map<int32_t, int32_t>& forecast, int32_t turn) {
  const bool global = m_gsi->m_rules.m_def_weather_sel == 1;
  for (auto& system : systems) {
    system->drift(&GE::weather_loc_step, *this, m_gsi->m_rules.m_def_weather_radius);
    // The new kind must follow from the last one queued, not from the one in force now. An empty
    // queue falls back on the system's own kind, and since the push comes before the pop, front()
    // has an element even then.
    const int32_t last = system->m_queue.empty() ? system->m_kind : system->m_queue.back();
    const int32_t next = weather_transition(last).pick_next_kind();
    system->m_queue.push_back(next);
    const int32_t kind = system->m_queue.front();
    system->m_queue.pop_front();
    const WeatherTransition& now = weather_transition(kind);

    if (global) {
      // With a queue of WEATHER_QUEUE_TURNS, turn 1 adds the entry for turn WEATHER_QUEUE_TURNS +
      // 1, just past those start_weather wrote. An entry already there is kept, so a published
      // forecast does not change.
      const int32_t ahead = static_cast<int32_t>(system->m_queue.size()) + turn;
      if (forecast.find(ahead) == forecast.end()) forecast[ahead] = weather_transition(next).pick_cell_kind();
      auto it = forecast.find(turn);
      WeatherRecord record;
      record.m_loc = system->m_centre;
      record.m_heading = system->m_direction;
      record.m_current = it == forecast.end() ? 0 : it->second;
      record.m_forecast = kind;
      out.push_back(record);
      return;  // global mode has one system
    }
    system->age_and_refill(now, out, &GE::weather_loc_step, *this);
  }
}

// lower_bound finds the first key not below m_turn, so the current turn's records survive.
void GE::drop_past_weather() {
  m_weather_by_turn.erase(m_weather_by_turn.begin(), m_weather_by_turn.lower_bound(m_turn));
}

void GE::clear_weather() { m_weather_by_turn.clear(); }

// The result tells whether the rules have weather at all, not whether a map was there to receive
// it. In both branches stale turns are removed before the switch is tested, so they go even with
// weather off.
bool GE::advance_weather() {
  const bool weather_on = m_gsi->m_rules.m_def_weather_sel != 0;
  if (!m_in_contact) {
    // Every player plays the same turn numbers in its own time: each turn's
    // weather is computed once and kept for all of them.
    drop_past_weather();
    if (!weather_on) return false;
    // m_next_turn is exclusive: with m_turn 3 and m_next_turn 6, turns 3, 4 and 5 are stored and
    // turn 3 is installed.
    for (int32_t turn = m_turn; turn < m_next_turn; ++turn) {
      std::vector<WeatherRecord> records;
      weather_step(records, m_weather_systems, m_weather_forecast, turn);
      m_weather_by_turn[turn] = std::move(records);
    }
    return install_turn_weather(m_turn);
  }
  if (!m_weather_by_turn.empty()) clear_weather();
  if (!weather_on) return false;
  std::vector<WeatherRecord> records;
  weather_step(records, m_weather_systems, m_weather_forecast, m_turn);
  if (m_map) m_map->replace_weather(records);
  return true;
}

// A turn with nothing stored hands the map an empty list, so the weather of an earlier turn is not
// left standing.
bool GE::install_turn_weather(int32_t turn) {
  if (m_gsi->m_rules.m_def_weather_sel == 0) return false;
  if (!m_map) return true;
  auto it = m_weather_by_turn.find(turn);
  m_map->replace_weather(it == m_weather_by_turn.end() ? std::vector<WeatherRecord>{} : it->second);
  return true;
}

std::vector<int32_t> GE::weather_forecast_kinds(int32_t first, int32_t count) const {
  std::vector<int32_t> kinds;
  // A negative count must stop here, because the cast below would turn it into a huge size.
  if (count <= 0) return kinds;
  kinds.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto it = m_weather_forecast.find(first + i);
    // Entry i answers turn first + i. A turn without a forecast gives 0 instead of being skipped,
    // which keeps that index valid.
    kinds.push_back(it == m_weather_forecast.end() ? 0 : it->second);
  }
  return kinds;
}

// Rows are appended, so what the caller's vector already holds stays. The table is filled here
// too, which lets the odds be read before start_weather has run.
void GE::make_weather_odds_rows(std::vector<WeatherOddsRow>& rows) {
  init_weather_table();
  for (int32_t kind = 0; kind < WEATHER_KIND_COUNT; ++kind) {
    auto it = m_weather_kinds.find(kind);
    if (it == m_weather_kinds.end()) continue;
    std::map<int32_t, int32_t> percent;
    it->second->next_kind_percentages(percent);
    if (percent.empty()) continue;  // next-kind weights all 0
    WeatherOddsRow row;
    row.m_kind = kind;
    for (const auto& [next, share] : percent)
      if (next >= 0 && next < WEATHER_KIND_COUNT) row.m_pairs.push_back(WeatherOdds{next, share});
    rows.push_back(std::move(row));
  }
}
