// The computer player's division of the map it knows into connected regions:
// land masses and seas, and the two square grids that name a square's region.
// Everything here reads only the player's own view of the map.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "Source/map_loc.h"
#include "settings/basic_id.h"
#include "settings/unit_type.h"

class TerrainCategory;

// Grid values: no region, and an id too large for the grid (search the list).
inline constexpr uint16_t kNoRegion = 0xFFFF;
inline constexpr uint16_t kRegionIdTooLarge = 0xFFFE;

// The plug-in-wide counter that numbers new regions (shared by every AI player
// of the library, saved with the AI state).
int32_t next_land_mass_id();
void set_next_land_mass_id(int32_t id);
// Hands out the next id and advances the counter.
int32_t take_land_mass_id();

// One land mass or sea.
class LandMass {
 public:
  // A new region with the next id.
  explicit LandMass(bool is_land);
  // A region read back from a saved state: its ids (own id first), no squares.
  LandMass(const std::vector<int32_t>& ids, bool is_land);
  LandMass(const LandMass&) = delete;
  LandMass& operator=(const LandMass&) = delete;
  virtual ~LandMass() = default;

  bool contains(MapLoc loc) const;
  void add_square(MapLoc loc);
  void add_city_square(MapLoc loc);
  // Takes over the other's squares, ids and city squares (not its complete flag).
  void absorb(const LandMass& other);
  void settle_squares(const std::vector<MapLoc>& squares);
  bool has_id(int32_t id) const;
  int32_t id() const { return m_ids.empty() ? -1 : m_ids.front(); }
  int32_t square_count() const { return static_cast<int32_t>(m_open_squares.size() + m_settled_squares.size()); }
  bool is_complete() const { return m_complete || m_open_squares.empty(); }

  std::set<int32_t> m_open_squares;     // MapLoc keys
  std::set<int32_t> m_settled_squares;  // MapLoc keys
  uint8_t m_complete = 0;
  std::vector<MapLoc> m_city_squares;
  std::vector<int32_t> m_ids;
  uint8_t m_is_land = 0;
  int32_t m_mission_losses = 0;
  int32_t m_mission_count = 0;
};

using LandMassList = std::vector<std::unique_ptr<LandMass>>;
// Draws 0 .. n - 1 (the AI's own generator).
using RandomBelow = std::function<uint32_t(uint32_t n)>;

// The regions of one AI player and the grids over its map view. The model is
// the player's own view; it must outlive this object.
class LandMassMap {
 public:
  explicit LandMassMap(const GamePlayInterface& model) : m_model(&model) {}

  // ---- set-up ----
  // Allocates both grids for the model's map, every entry none.
  void allocate_grids();
  // Writes both grids again from the regions' squares (after a saved state was
  // read); allocates them first.
  void rebuild_grids();
  // Drops every region and both grids; not ready.
  void clear();

  // ---- building and growing ----
  void build_land_masses();
  void add_land_squares(std::vector<MapLoc>& squares);  // consumed
  void add_sea_squares(std::vector<MapLoc>& squares);   // consumed
  // A coastal city square joins the sea(s) it touches; true when it did (or
  // already belonged to one), false when it touches no known sea (the
  // "seas.size()" assertion is reported) or the regions are not ready.
  bool join_city_to_seas(MapLoc city);
  // Settles the leading open squares, or marks the region complete. True when
  // this call made it complete: the caller then releases its explorers of the
  // region (see explorer_works_in).
  bool check_region_complete(LandMass& region, bool is_land);
  void settle_region(LandMass& region);
  void put_land_square(LandMass& region, MapLoc loc);
  void put_sea_square(LandMass& region, MapLoc loc);

  // What refresh_city_regions does for one city record, whose square the
  // caller has: the city's land mass id (-1 when none) and whether it is coastal.
  struct CityRegion {
    int32_t land_mass = -1;
    bool coastal = false;
  };
  CityRegion place_city(MapLoc city);
  // Sets the ready flag, places every own unit and then every sighting of a City
  // Type (their land mass and coast flags come back through the callback), then
  // checks every land mass and every sea; the regions that became complete are
  // appended to completed.
  template <class OnCity>
  void refresh_city_regions(OnCity on_city, std::vector<LandMass*>& completed);
  // Runs check_region_complete over every land mass and then every sea.
  void check_all_complete(std::vector<LandMass*>& completed);

  // ---- lookups ----
  LandMass* land_mass_at(MapLoc loc) const;
  LandMass* sea_at(MapLoc loc) const;
  LandMass* land_mass_by_id(int32_t id) const;
  LandMass* sea_by_id(int32_t id) const;
  bool touches_region(MapLoc loc, const LandMass& region) const;
  bool is_next_to_water(MapLoc loc) const;
  bool land_mass_touches_sea(const LandMass& land, const LandMass& sea) const;
  LandMass* sea_between(const LandMass* a, const LandMass* b) const;
  MapLoc nearest_open_square(LandMass& region, MapLoc target);
  int32_t city_square_count(const LandMass& region) const {
    return static_cast<int32_t>(region.m_city_squares.size());
  }
  void resource_squares_on(const LandMass& region, std::vector<MapLoc>& out) const;
  bool is_landlocked_complete(const LandMass& land) const;
  // The explorer counts as working in the completed region: a ground-level type
  // on the land mass, or a Sea Only type on the sea.
  bool explorer_works_in(const LandMass& region, bool is_land, const GameUnit& explorer) const;

  // ---- units on regions; lists hold pointers to GameUnit or a type derived from it ----
  int32_t own_city_count(const LandMass& region) const;
  void own_cities_on(const LandMass& region, std::vector<GameUnit*>& out) const;
  template <class List, class Out>
  void units_on(const LandMass& region, const List& units, Out& out) const {
    for (auto* unit : units)
      if (unit && region.contains(unit->m_loc)) out.push_back(unit);
  }
  // ports_on and bases_on: units_on with m_ports or m_bases.
  template <class List>
  void base_squares_on(const LandMass& region, const List& bases, std::vector<MapLoc>& out) const {
    for (auto* unit : bases)
      if (unit && region.contains(unit->m_loc)) out.push_back(unit->m_loc);
  }
  template <class List>
  static bool port_at(MapLoc loc, const List& ports) {
    for (auto* unit : ports)
      if (unit && unit->m_loc == loc) return true;
    return false;
  }
  template <class List>
  static bool has_own_city_on(const LandMass& region, const List& cities) {
    for (auto* unit : cities)
      if (unit && region.contains(unit->m_loc)) return true;
    return false;
  }
  // ports must be in ascending unit id order.
  template <class List>
  MapLoc port_square_on_sea(const LandMass& land, const LandMass& sea, const List& ports) const {
    for (auto* unit : ports)
      if (unit && land.contains(unit->m_loc) && touches_region(unit->m_loc, sea)) return unit->m_loc;
    return MapLoc{};
  }

  // ---- sites ----
  // port_types: the PORTS list; mined: m_mined_squares (keys), filled when only
  // mined coast is left.
  MapLoc choose_port_site(LandMass& land, const std::vector<BasicId>& port_types,
                          std::set<int32_t>& mined, const RandomBelow& random);
  // base_squares: base_squares_on the land mass (the squares of its m_bases units).
  MapLoc choose_base_site(LandMass& land, const std::vector<BasicId>& base_types,
                          const std::vector<MapLoc>& base_squares, int32_t min_range,
                          int32_t max_range, const RandomBelow& random);
  // city_squares: the squares of m_cities; blocked: m_blocked_squares (keys).
  bool would_cut_passage(MapLoc loc, const std::vector<MapLoc>& city_squares,
                         const std::set<int32_t>& blocked) const;

  // The unit's type has the City Type flag.
  bool is_city(const GameUnit& unit) const;

  // ---- terrain tests on the player's view ----
  // The category of the square's terrain; null when none holds its number or
  // the square is off the map.
  const TerrainCategory* category_at(MapLoc loc) const;
  bool is_known_square(MapLoc loc) const;
  bool is_water_square(MapLoc loc) const;
  bool is_land_square(MapLoc loc) const;

  LandMassList m_land_masses;
  LandMassList m_seas;
  std::vector<uint16_t> m_land_mass_grid;  // x + y * width
  std::vector<uint16_t> m_sea_grid;
  bool m_land_masses_ready = false;

 private:
  void add_squares(std::vector<MapLoc>& squares, bool is_land);
  void put_square(LandMass& region, MapLoc loc, bool is_land);
  LandMass* region_at(MapLoc loc, bool is_land) const;
  int grid_index(MapLoc loc) const;  // -1 off the map or without grids
  bool on_border(MapLoc loc) const;  // a non-wrapping edge row or column
  void flood(MapLoc start, bool is_land);
  bool all_neighbours_known(MapLoc loc) const;

  const GamePlayInterface* m_model;
};

template <class OnCity>
void LandMassMap::refresh_city_regions(OnCity on_city, std::vector<LandMass*>& completed) {
  m_land_masses_ready = true;
  for (const auto& entry : m_model->m_units) {
    GameUnit* unit = entry.second.get();
    if (unit && is_city(*unit)) on_city(*unit, place_city(unit->m_loc));
  }
  for (const auto& entry : m_model->m_sightings) {
    GameUnit* unit = entry.second.get();
    if (unit && is_city(*unit)) on_city(*unit, place_city(unit->m_loc));
  }
  check_all_complete(completed);
}
