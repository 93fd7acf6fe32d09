// The engine's answers to the path library: the authoritative map, the location
// index and the treaties, with each player's view applied where the rules say
// so. Every answer is one grid byte, one mask word or one table lookup; squares
// off the map answer as unknown, roadless and empty.
#include <climits>

#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/unit_type.h"

namespace {

GE& engine(void* context) { return *static_cast<GE*>(context); }

constexpr int32_t kExploreNothingVisible = 1;
constexpr int32_t kExploreAllVisible = 4;

// The player's view grid, or null (no such player, or no grids in this mode).
const PlayerViewGrid* grid_of(const GE& ge, int32_t player) {
  if (!ge.valid_player(player) || static_cast<std::size_t>(player) >= ge.m_view_grids.size()) return nullptr;
  return ge.m_view_grids[static_cast<std::size_t>(player)].get();
}

int32_t ge_distance_callback(MapLoc a, MapLoc b, void* context) { return engine(context).distance(a, b); }

uint16_t ge_terrain_callback(MapLoc loc, void* context) {
  const GE& ge = engine(context);
  // A number no terrain category owns: impassable to every type.
  if (!ge.valid_loc(loc)) return 0xFFFF;
  return static_cast<const GameMap&>(*ge.m_map).terrain_at(loc);
}

int32_t ge_weather_cost_callback(MapLoc loc, const UnitType* type, void* context) {
  return engine(context).weather_move_cost(loc, type);
}

bool ge_road_between_callback(MapLoc a, MapLoc b, void* context) {
  const GE& ge = engine(context);
  return ge.valid_loc(a) && ge.valid_loc(b) && ge.m_map->has_road(a) && ge.m_map->has_road(b);
}

bool ge_road_callback(MapLoc loc, void* context) {
  const GE& ge = engine(context);
  return ge.valid_loc(loc) && ge.m_map->has_road(loc);
}

bool ge_step_callback(MapLoc& loc, int dx, int dy, void* context) {
  return engine(context).step_location(loc, dx, dy);
}

const UnitType* ge_unit_at_level_callback(int level, MapLoc loc, int32_t* owner, int32_t* out_level,
                                          int32_t* cargo_size, int32_t* unit_id, void* context) {
  const GE& ge = engine(context);
  if (owner) *owner = -1;
  if (cargo_size) *cargo_size = 0;
  if (unit_id) *unit_id = -1;
  // Most squares a search asks about are empty: the category mask tells so at once.
  const uint16_t present = ge.square_categories(loc);
  const EngineUnit* unit = nullptr;
  switch (level) {
    case LEVEL_ORBITAL:
    case LEVEL_REENTRY:
      if (present & LOC_ORBIT) unit = ge.orbit_unit_at(loc);
      break;
    case LEVEL_OVERFLIGHT:
      if (present & LOC_OVERFLIGHT) unit = ge.overflight_unit_at(loc);
      break;
    case LEVEL_GROUND:
      if (present & LOC_GROUND) unit = ge.ground_unit_at(loc);
      break;
    case LEVEL_SUB_GROUND:
      if (present & LOC_SUB) unit = ge.sub_unit_at(loc);
      break;
    default: break;
  }
  // A unit whose type the database does not hold is answered as no unit.
  if (!unit || !unit->m_type_info) return nullptr;
  if (owner) *owner = unit->m_owner;
  if (out_level) *out_level = unit->m_level;
  if (cargo_size) *cargo_size = unit->cargo_size();
  if (unit_id) *unit_id = unit->id();
  return unit->m_type_info;
}

bool ge_known_square_callback(int32_t player, MapLoc loc, void* context) {
  const GE& ge = engine(context);
  if (!ge.valid_loc(loc)) return false;
  if (ge.m_gsi->m_rules.m_def_exp_mode != kExploreNothingVisible) return true;
  const PlayerViewGrid* grid = grid_of(ge, player);
  return grid && grid->test(loc, VIEW_EXPLORED);
}

bool ge_known_mine_callback(const UnitType* type, int32_t player, MapLoc loc, void* context) {
  const GE& ge = engine(context);
  if (ge.m_gsi->m_rules.m_def_exp_mode == kExploreAllVisible) return false;
  if (!type || !type->is_ground_level() || type->disables_mines) return false;
  if (!ge.valid_loc(loc)) return false;
  const PlayerViewGrid* grid = grid_of(ge, player);
  return grid && grid->test(loc, VIEW_MINE_KNOWN) && ge.m_map->mine_at(loc) != nullptr;
}

bool ge_wasteland_callback(MapLoc loc, void* context) {
  const GE& ge = engine(context);
  return ge.valid_loc(loc) && ge.m_map->is_wasteland(loc);
}

bool ge_stack_callback(int32_t a, int32_t b, void* context) {
  const GE& ge = engine(context);
  if (a == b) return true;
  // Without the treaty rules no treaty is in force.
  return ge.m_relations && ge.m_relations->may_stack(a, b);
}

// step_location and distance are the plain rules on the engine's map.
bool ge_map_shape_callback(PathMapShape& shape, void* context) {
  const GE& ge = engine(context);
  if (!ge.m_map) return false;
  shape = PathMapShape{ge.m_map->width(), ge.m_map->height(), ge.m_map->x_wrap(), ge.m_map->y_wrap()};
  return true;
}

}  // namespace

void GE::install_path_callbacks() {
  PathCallbacks& cb = *m_path_callbacks;
  cb.distance = ge_distance_callback;
  cb.terrain_at = ge_terrain_callback;
  cb.weather_cost = ge_weather_cost_callback;
  cb.road_link = ge_road_between_callback;
  cb.has_road = ge_road_callback;
  cb.step = ge_step_callback;
  cb.occupant_at = ge_unit_at_level_callback;
  cb.is_known = ge_known_square_callback;
  cb.known_mine = ge_known_mine_callback;
  cb.is_wasteland = ge_wasteland_callback;
  cb.allied = ge_stack_callback;
  cb.map_shape = ge_map_shape_callback;
  cb.max_path_length = PATH_MAX_LENGTH;
  cb.max_nodes = PATH_MAX_NODES;
  cb.terr_db = &m_terr_db;
  cb.unit_db = &m_unit_db;
  cb.context = this;
}

bool GE::step_location(MapLoc& loc, int dx, int dy) const {
  if (!m_map || loc.is_none()) return false;
  return step_loc(loc, dx, dy, m_map->width(), m_map->height(), m_map->x_wrap(), m_map->y_wrap());
}

int32_t GE::distance(MapLoc a, MapLoc b) const {
  if (!m_map) return INT_MAX;
  return a.distance(b, m_map->x_wrap(), m_map->y_wrap(), m_map->width(), m_map->height());
}

int32_t GE::weather_move_cost(MapLoc loc, const UnitType* type) const {
  if (!type || type->is_orbital() || type->is_sub_level() || !m_map) return 0;
  WeatherRecord record;
  if (m_gsi->m_rules.m_def_weather_sel == 1) {
    if (!m_map->weather_at(kNoLoc, record)) return 0;
  } else {
    if (!valid_loc(loc) || !m_map->weather_at(loc, record)) return 0;
  }
  if (record.m_current == WEATHER_RAIN) return 1;
  if (record.m_current == WEATHER_HEAVY_STORMS) return IMPOSSIBLE_COST;
  return 0;
}
