// The model's answers to the path library, from what its player knows: every
// search a client starts sees only the squares, roads, mines, weather and units
// of its player's view.
#include "Source/game_play_interface.h"
#include "settings/unit_type.h"

namespace {

// The cast is unchecked, so context must be the GamePlayInterface pointer that
// install_gpi_callbacks stored, and it must not be null.
GamePlayInterface& model(void* context) { return *static_cast<GamePlayInterface*>(context); }

}  // namespace

int32_t gpi_distance_callback(MapLoc a, MapLoc b, void* context) { return model(context).distance(a, b); }

uint16_t gpi_terrain_callback(MapLoc loc, void* context) { return model(context).terrain_at(loc); }

// Returns the extra cost weather puts on entering a square. Orbital and sub-level units, and calls
// without a type, pay none.
int32_t gpi_weather_callback(MapLoc loc, const UnitType* type, void* context) {
  const GamePlayInterface& m = model(context);
  if (!type || type->is_orbital() || type->is_sub_level()) return 0;
  // Under global weather one record filed under NOLOC serves the whole map, so the square is not
  // looked at.
  auto it = m.m_weather.find(m.m_global_weather ? NOLOC : loc.key());
  if (it == m.m_weather.end()) return 0;
  // Rain adds 1 and heavy storms close the square; other weather is free.
  if (it->second.m_current == WEATHER_RAIN) return 1;
  if (it->second.m_current == WEATHER_HEAVY_STORMS) return IMPOSSIBLE_COST;
  return 0;
}

bool gpi_road_link_callback(MapLoc a, MapLoc b, void* context) {
  const GamePlayInterface& m = model(context);
  // The link needs a road at both ends; that the squares are neighbours is not checked here.
  return m.has_road(a) && m.has_road(b);
}

bool gpi_road_callback(MapLoc loc, void* context) { return model(context).has_road(loc); }

bool gpi_step_callback(MapLoc& loc, int dx, int dy, void* context) {
  return model(context).valid_loc(loc, dx, dy);
}

// Each out pointer may be null. When there is no unit, owner and id become -1 and the cargo size
// 0, while out_level is left untouched, so callers should go by the returned type.
const UnitType* gpi_occupant_callback(int level, MapLoc loc, int32_t* owner, int32_t* out_level,
                                      int32_t* cargo_size, int32_t* unit_id, void* context) {
  const GamePlayInterface& m = model(context);
  const GameUnit* u = m.find_unit_at(loc, level);
  // A record whose type the database does not hold is answered as no unit.
  if (!u || !u->m_type_rec) {
    if (owner) *owner = -1;
    if (unit_id) *unit_id = -1;
    if (cargo_size) *cargo_size = 0;
    return nullptr;
  }
  if (owner) *owner = u->m_owner;
  if (out_level) *out_level = u->m_level;
  if (cargo_size) *cargo_size = m.cargo_size(*u);
  if (unit_id) *unit_id = u->m_unit_id;
  return u->m_type_rec;
}

// The player argument is ignored because the model holds a single player's view; gpi_mine_callback
// does the same.
bool gpi_known_square_callback(int32_t, MapLoc loc, void* context) {
  return model(context).is_known_square(loc);
}

bool gpi_mine_callback(const UnitType*, int32_t, MapLoc loc, void* context) {
  return model(context).has_mine(loc);
}

bool gpi_wasteland_callback(MapLoc loc, void* context) { return model(context).is_wasteland(loc); }

bool gpi_allied_callback(int32_t a, int32_t b, void* context) { return model(context).allied(a, b); }

// valid_loc and distance are the plain rules on the model's map.
bool gpi_map_shape_callback(PathMapShape& shape, void* context) {
  const GamePlayInterface& m = model(context);
  shape = PathMapShape{m.m_width, m.m_height, m.m_wrap_x, m.m_wrap_y};
  return true;
}

// Fills the whole table to answer from one model. The table keeps only a raw pointer, so the model
// must outlive each search that uses it.
void install_gpi_callbacks(PathCallbacks& cb, GamePlayInterface* m) {
  cb.distance = gpi_distance_callback;
  cb.terrain_at = gpi_terrain_callback;
  cb.weather_cost = gpi_weather_callback;
  cb.road_link = gpi_road_link_callback;
  cb.has_road = gpi_road_callback;
  cb.step = gpi_step_callback;
  cb.occupant_at = gpi_occupant_callback;
  cb.is_known = gpi_known_square_callback;
  cb.known_mine = gpi_mine_callback;
  cb.is_wasteland = gpi_wasteland_callback;
  cb.allied = gpi_allied_callback;
  cb.map_shape = gpi_map_shape_callback;
  cb.max_path_length = PATH_MAX_LENGTH;
  cb.max_nodes = PATH_MAX_NODES;
  cb.terr_db = nullptr;
  cb.unit_db = nullptr;
  cb.context = m;
}
