// The authoritative map of a game: size and wraps, the terrain number of every
// square, a flag byte per square and the mines, resources and weather keyed by
// square; and each player's view of it. Square operations take squares on the
// map and do not check them.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Source/map_loc.h"
#include "Source/weather_record.h"

enum SquareFlag : uint8_t {
  SQ_MINE = 1,
  SQ_ROAD = 2,
  SQ_RESOURCE = 4,
  SQ_WASTELAND = 8,
  SQ_WEATHER = 16,
};

class MapMine {
 public:
  MapMine(int32_t owner, int32_t location, int32_t charges)
      : m_owner(owner), m_charges(charges), m_location(location) {}
  virtual ~MapMine() = default;

  int32_t m_owner;
  int32_t m_charges;
  int32_t m_location;  // square key
};

class MapResource {
 public:
  MapResource(int32_t amount, int32_t location) : m_amount(amount), m_location(location) {}
  virtual ~MapResource() = default;

  int32_t m_amount;  // never 0 while stored
  int32_t m_location;
};

class GameMap {
 public:
  // Width 0 leaves both grids empty until a map file fills size and terrain and
  // allocate_flags is called.
  GameMap(int32_t width, int32_t height, bool x_wrap, bool y_wrap);
  GameMap(const GameMap&) = delete;
  GameMap& operator=(const GameMap&) = delete;
  virtual ~GameMap() = default;

  // For map files: the size and wraps, terrain columns of height ids each (all
  // 0). The flag grid and the square tables are emptied; allocate_flags follows
  // once the terrain is in. A negative size counts as 0.
  void set_size(int32_t width, int32_t height, bool x_wrap, bool y_wrap);
  void allocate_flags();

  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  bool x_wrap() const { return m_x_wrap; }
  bool y_wrap() const { return m_y_wrap; }
  bool on_map(MapLoc loc) const { return loc.x < m_width && loc.y < m_height; }
  int32_t square_index(MapLoc loc) const { return loc.x + loc.y * m_width; }
  bool has_flags() const { return !m_flags.empty(); }
  std::vector<uint8_t>& flag_bytes() { return m_flags; }  // row by row

  uint16_t& terrain_at(MapLoc loc) { return m_terrain[loc.x][loc.y]; }
  uint16_t terrain_at(MapLoc loc) const { return m_terrain[loc.x][loc.y]; }
  uint16_t& terrain_at_xy(int32_t x, int32_t y) { return m_terrain[x][y]; }
  uint16_t terrain_at_xy(int32_t x, int32_t y) const { return m_terrain[x][y]; }
  std::vector<std::vector<uint16_t>>& terrain_grid() { return m_terrain; }
  uint8_t flags_at(MapLoc loc) const { return m_flags[square_index(loc)]; }

  bool is_wasteland(MapLoc loc) const { return flags_at(loc) & SQ_WASTELAND; }
  void set_wasteland(MapLoc loc) { set_flag(loc, SQ_WASTELAND); }
  bool has_road(MapLoc loc) const { return flags_at(loc) & SQ_ROAD; }
  void set_road(MapLoc loc) { set_flag(loc, SQ_ROAD); }
  void clear_road(MapLoc loc) { clear_flag(loc, SQ_ROAD); }

  int32_t resource_amount(MapLoc loc) const;
  void set_resource(int32_t amount, MapLoc loc);
  const std::map<int32_t, std::unique_ptr<MapResource>>& resources() const { return m_resources; }

  MapMine* mine_at(MapLoc loc) const;
  // The caller makes sure no mine is there yet; the map takes ownership.
  void put_mine(std::unique_ptr<MapMine> mine, MapLoc loc);
  void remove_mine(MapLoc loc);
  const std::map<int32_t, std::unique_ptr<MapMine>>& mines() const { return m_mines; }

  // NOLOC asks the map-wide record; a square its own record.
  bool weather_at(MapLoc loc, WeatherRecord& record) const;
  // The first record for a square wins; the last map-wide record wins.
  void replace_weather(const std::vector<WeatherRecord>& records);
  void export_weather(std::vector<WeatherRecord>& out) const;

 private:
  void set_flag(MapLoc loc, uint8_t bit) { m_flags[square_index(loc)] |= bit; }
  void clear_flag(MapLoc loc, uint8_t bit) { m_flags[square_index(loc)] &= static_cast<uint8_t>(~bit); }

  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_y_wrap = false;
  bool m_x_wrap = false;
  std::vector<std::vector<uint16_t>> m_terrain;  // column-major: [x][y]
  std::vector<uint8_t> m_flags;                  // row-major: x + y * width
  std::map<int32_t, std::unique_ptr<MapResource>> m_resources;
  std::map<int32_t, std::unique_ptr<MapMine>> m_mines;
  std::map<int32_t, WeatherRecord> m_weather;  // NOLOC (-1) holds map-wide weather
};

enum ViewFlag : uint8_t {
  VIEW_EXPLORED = 1,
  VIEW_MINE_KNOWN = 2,
  VIEW_WASTELAND_KNOWN = 4,
  VIEW_RESOURCE_KNOWN = 8,
  VIEW_ROAD_KNOWN = 16,
};

// What one player has seen of the map.
class PlayerViewGrid {
 public:
  PlayerViewGrid(int32_t width, int32_t height, bool all_explored);
  PlayerViewGrid(const PlayerViewGrid& other) = default;
  PlayerViewGrid& operator=(const PlayerViewGrid&) = delete;
  virtual ~PlayerViewGrid() = default;

  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }

  bool test(MapLoc loc, uint8_t bit) const { return m_grid[loc.x + loc.y * m_width] & bit; }
  bool test(int32_t x, int32_t y, uint8_t bit) const { return m_grid[x + y * m_width] & bit; }
  void set(MapLoc loc, uint8_t bit) { m_grid[loc.x + loc.y * m_width] |= bit; }
  // VIEW_EXPLORED is never cleared.
  void clear(MapLoc loc, uint8_t bit) {
    m_grid[loc.x + loc.y * m_width] &= static_cast<uint8_t>(~(bit & ~VIEW_EXPLORED));
  }

  bool is_explored(MapLoc loc) const { return test(loc, VIEW_EXPLORED); }
  void set_explored(MapLoc loc) { set(loc, VIEW_EXPLORED); }
  const std::vector<uint8_t>& bytes() const { return m_grid; }

 private:
  int32_t m_width;
  int32_t m_height;
  std::vector<uint8_t> m_grid;  // row-major
};
