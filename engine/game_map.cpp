/*
 * Keeps the flag grid in step with the tables of resources, mines and weather. Lookups by square
 * test the flag bit first and search the table only when it is set, so a change has to update
 * both. Map-wide weather is the exception, having a table entry but no bit. After set_size the
 * flag grid is empty, and square lookups must wait for allocate_flags.
 */
#include "engine/game_map.h"

#include <algorithm>
#include <cstddef>

namespace {

std::size_t square_count(int32_t width, int32_t height) {
  // Each side is widened before multiplying: 50000 by 50000 gives 2500000000, which int32_t could
  // not hold.
  return static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
}

}  // namespace

GameMap::GameMap(int32_t width, int32_t height, bool x_wrap, bool y_wrap) {
  set_size(width, height, x_wrap, y_wrap);
  if (m_width != 0) allocate_flags();
}

void GameMap::set_size(int32_t width, int32_t height, bool x_wrap, bool y_wrap) {
  m_width = std::max(width, 0);
  m_height = std::max(height, 0);
  m_x_wrap = x_wrap;
  m_y_wrap = y_wrap;
  m_terrain.assign(static_cast<std::size_t>(m_width), std::vector<uint16_t>(static_cast<std::size_t>(m_height), 0));
  // Flags and the square tables belong to the old size; the reader calls
  // allocate_flags once the terrain is in.
  m_flags.clear();
  m_resources.clear();
  m_mines.clear();
  m_weather.clear();
}

void GameMap::allocate_flags() { m_flags.assign(square_count(m_width, m_height), 0); }

int32_t GameMap::resource_amount(MapLoc loc) const {
  if (!(flags_at(loc) & SQ_RESOURCE)) return 0;
  auto it = m_resources.find(loc.key());
  return it == m_resources.end() ? 0 : it->second->m_amount;
}

void GameMap::set_resource(int32_t amount, MapLoc loc) {
  const int32_t key = loc.key();
  // For an empty square, amount 5 creates an entry, a following 8 changes it in place, and 0
  // erases it with its bit. Zero on an empty square does nothing.
  auto it = (flags_at(loc) & SQ_RESOURCE) ? m_resources.find(key) : m_resources.end();
  const bool stored = it != m_resources.end();
  if (amount != 0 && !stored) {
    m_resources.emplace(key, std::make_unique<MapResource>(amount, key));
    set_flag(loc, SQ_RESOURCE);
  } else if (amount == 0 && stored) {
    m_resources.erase(it);
    clear_flag(loc, SQ_RESOURCE);
  } else if (amount != 0) {
    // The first case took every nonzero amount without an entry, so the iterator is valid here.
    it->second->m_amount = amount;
  }
}

// The map still owns the mine; the pointer dies when the mine is removed or replaced.
MapMine* GameMap::mine_at(MapLoc loc) const {
  if (!(flags_at(loc) & SQ_MINE)) return nullptr;
  auto it = m_mines.find(loc.key());
  return it == m_mines.end() ? nullptr : it->second.get();
}

void GameMap::put_mine(std::unique_ptr<MapMine> mine, MapLoc loc) {
  if (!mine) return;
  m_mines[loc.key()] = std::move(mine);
  set_flag(loc, SQ_MINE);
}

void GameMap::remove_mine(MapLoc loc) {
  if (!(flags_at(loc) & SQ_MINE)) return;
  m_mines.erase(loc.key());
  clear_flag(loc, SQ_MINE);
}

bool GameMap::weather_at(MapLoc loc, WeatherRecord& record) const {
  if (loc.is_none()) {
    // NOLOC names no square, so it must be answered before flags_at would index the grid with it.
    auto it = m_weather.find(NOLOC);
    if (it == m_weather.end()) return false;
    record = it->second;
    return true;
  }
  if (!(flags_at(loc) & SQ_WEATHER)) return false;
  auto it = m_weather.find(loc.key());
  if (it == m_weather.end()) return false;
  record = it->second;
  return true;
}

void GameMap::replace_weather(const std::vector<WeatherRecord>& records) {
  // The old keys are the only list of marked squares, so their bits are cleared before the table
  // is emptied.
  for (const auto& [key, record] : m_weather)
    if (key != NOLOC && has_flags()) clear_flag(MapLoc::from_key(key), SQ_WEATHER);
  m_weather.clear();
  for (const WeatherRecord& record : records) {
    if (record.m_loc.is_none()) {
      m_weather[NOLOC] = record;
      continue;
    }
    // Records come from saved games too: one for a square off this map has no
    // flag byte to mark and is dropped.
    if (!has_flags() || !on_map(record.m_loc)) continue;
    // All old bits are gone by now, so a set bit means an earlier record in this list took the
    // square.
    if (flags_at(record.m_loc) & SQ_WEATHER) continue;
    m_weather[record.m_loc.key()] = record;
    set_flag(record.m_loc, SQ_WEATHER);
  }
}

void GameMap::export_weather(std::vector<WeatherRecord>& out) const {
  // Appends to whatever the caller's list already holds, map-wide record included.
  for (const auto& [key, record] : m_weather) out.push_back(record);
}

PlayerViewGrid::PlayerViewGrid(int32_t width, int32_t height, bool all_explored)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_grid(square_count(width, height), all_explored ? VIEW_EXPLORED : 0) {}
