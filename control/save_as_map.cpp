// "Save Map..." and "Save Scenario..." of a running game: the engine's current
// map and units handed to the map and scenario file writers.
#include <memory>
#include <vector>

#include "control/game_controller.h"
#include "engine/engine_unit.h"
#include "engine/game_map.h"
#include "engine/ge.h"
#include "engine/relation_matrix.h"
#include "packets/map_file.h"
#include "packets/scenario_file.h"
#include "settings/unit_type.h"

namespace {

// Returned by both savers when there is no engine or no map, or when the engine has failed; no
// file writer is called then.
constexpr int32_t kNoGame = 20;

// The game mutex for the engine's reads, when a game is under way.
class GameReadLock {
 public:
  // Without a player manager there is no mutex: m_held stays false and the destructor releases
  // nothing. The initialisers rely on m_mutex being declared before m_held.
  explicit GameReadLock(RRobinPlayerManager* manager)
      : m_mutex(manager ? &manager->game_mutex() : nullptr),
        m_held(m_mutex && m_mutex->wait(INFINITE) == WAIT_OBJECT_0) {}
  // A copy would release the mutex a second time.
  GameReadLock(const GameReadLock&) = delete;
  GameReadLock& operator=(const GameReadLock&) = delete;
  ~GameReadLock() {
    if (m_held) m_mutex->release();
  }

 private:
  NamedMutex* m_mutex;
  bool m_held;
};

// What both files hold besides the units: the map, its overlays and markers.
MapBody collect_map(const RRGE& engine, const char* unit_db_name) {
  // Dereferenced unchecked: the caller must have made sure that the engine has a map, and must
  // hold the game lock while this reads.
  const GameMap& map = *engine.m_map;
  MapBody body;
  body.unit_db_name = unit_db_name ? unit_db_name : "";
  body.width = map.width();
  body.height = map.height();
  body.wrap_x = map.x_wrap();
  body.wrap_y = map.y_wrap();
  const auto height = static_cast<std::size_t>(map.height());
  // Indexed by x first, then y: a map 3 wide and 2 high gives three columns of two squares each.
  body.grid.assign(static_cast<std::size_t>(map.width()), std::vector<uint16_t>(height));
  for (int32_t x = 0; x < map.width(); ++x)
    for (int32_t y = 0; y < map.height(); ++y)
      body.grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = map.terrain_at_xy(x, y);
  for (const auto& [key, resource] : map.resources())
    if (resource) body.resources[key] = resource->m_amount;
  // Scanned row by row, so both lists come out ordered by y and then x: (4,0) stands before (1,1).
  // A square with both flags goes into both lists.
  if (map.has_flags())
    for (int32_t y = 0; y < map.height(); ++y)
      for (int32_t x = 0; x < map.width(); ++x) {
        const MapLoc loc(x, y);
        if (map.has_road(loc)) body.roads.push_back(loc);
        if (map.is_wasteland(loc)) body.wasteland.push_back(loc);
      }
  for (const auto& [key, mine] : map.mines())
    if (mine) body.mines.push_back(MapLoc::from_key(mine->m_location));
  body.ctf_spawns = engine.m_ctf_spawns;
  body.koth_squares = engine.m_koth_region;
  body.labels = engine.m_map_labels;
  return body;
}

bool is_city(const EngineUnit& unit, const UnitDB& db) {
  // The unit's own type record decides when it has one. Otherwise its type number is looked up,
  // and a number the database does not know counts as no city.
  if (unit.m_type_info) return unit.m_type_info->is_city_type;
  const UnitType* type = db.find_type(unit.m_type);
  return type && type->is_city_type;
}

}  // namespace

int32_t GameController::save_as_map(const char* folder, const char* name) {
  // Taken before the engine is looked at and kept until return, so the game cannot change between
  // collecting the map and writing the file.
  GameReadLock game(m_player_manager.get());
  if (!m_engine || !m_engine->m_map || engine_failed()) return kNoGame;
  const RRGE& engine = *m_engine;
  // Names the set-up's unit database, with the separately kept name as the fallback;
  // save_as_scenario asks the engine's database first.
  const char* db_name = m_config.m_unit_db.db_name ? m_config.m_unit_db.db_name : m_config.m_unit_db_name.get();
  MapBody body = collect_map(engine, db_name);
  // The cities as starting cities: nobody's, as they were when they were placed.
  for (const auto& [id, unit] : engine.m_units) {
    // Other units are left out: a map file gets cities only.
    if (!unit || !is_city(*unit, engine.m_unit_db)) continue;
    MapCity city;
    city.unit_id = unit->id();
    city.loc = unit->m_loc;
    city.level = unit->m_level;
    city.owner = -1;
    city.host_id = -1;
    city.type = unit->m_type;
    city.capital = false;
    city.important = unit->m_important;
    // The starting values, not the current ones: a city that began at 50 and now stands at 80 is
    // saved with 50.
    city.prod_eff = unit->m_start_prod_eff;
    city.specialty = unit->m_start_specialty;
    city.name = unit->m_name;
    body.units.push_back(std::move(city));
  }
  return save_map_file(folder, name, m_config.m_terr_db, body);
}

int32_t GameController::save_as_scenario(const char* folder, const char* name) {
  GameReadLock game(m_player_manager.get());
  if (!m_engine || !m_engine->m_map || engine_failed()) return kNoGame;
  const RRGE& engine = *m_engine;
  const char* db_name = engine.m_unit_db.db_name ? engine.m_unit_db.db_name : m_config.m_unit_db_name.get();
  MapBody body = collect_map(engine, db_name);
  for (const auto& [id, unit] : engine.m_units) {
    // Every unit is kept here, cities and others alike, with its present owner and values.
    if (!unit) continue;
    MapCity stored;
    stored.unit_id = unit->id();
    stored.loc = unit->m_loc;
    stored.level = unit->m_level;
    stored.owner = unit->m_owner;
    // The host is stored by the same id that its own record has in unit_id, so the two can be
    // matched; -1 means no host.
    stored.host_id = unit->m_my_host ? unit->m_my_host->id() : -1;
    stored.type = unit->m_type;
    stored.capital = unit->m_capital;
    stored.important = unit->m_important;
    stored.prod_eff = unit->m_prod_eff;
    stored.specialty = unit->m_specialty;
    stored.name = unit->m_name;
    body.units.push_back(std::move(stored));
  }

  ScenarioSides sides;
  for (const auto& seat : m_config.m_players) {
    auto side = std::make_unique<ScenarioSide>();
    // An empty seat still adds a side with default values, so each side keeps the position of its
    // seat: with seat 1 empty, seat 2 is still side 2.
    if (seat) {
      side->primary = seat->m_primary_color;
      side->secondary = seat->m_secondary_color;
      side->excluded_types = seat->m_excluded_types;
    }
    sides.push_back(std::move(side));
  }

  std::vector<TreatyRecord> treaties;
  // Without a relation matrix the list stays empty. Otherwise the six lists are joined in the
  // order written: two team pairs and one supply pair give three records, the team pairs first.
  if (const RelationMatrix* relations = engine.m_relations.get())
    for (const std::vector<TreatyRecord>* pairs :
         {&relations->m_team_pairs, &relations->m_reveal_pairs, &relations->m_supply_pairs,
          &relations->m_stack_pairs, &relations->m_explore_pairs, &relations->m_spot_pairs})
      treaties.insert(treaties.end(), pairs->begin(), pairs->end());

  // Takes the terrain database of the running engine, where save_as_map passes the one in the
  // set-up.
  return save_scenario_file(folder, name, engine.m_terr_db, body, sides, OwnedString("From A Saved Game"), treaties);
}
