// A small world for the computer player's script, list and region tests: a
// unit database, a terrain database and a player's view of a map drawn as text.
#pragma once
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace ai_test {

// Terrain numbers of the test categories (each category owns one number).
enum : uint16_t { T_WATER = 0, T_SHALLOW = 1, T_GRASS = 2, T_BLANK = 3, T_EDGE = 4, T_RIVER = 5 };

inline void fill_terrain_db(TerrDB& db) {
  db.add_category(new TerrainCategory('W', TCT_WATER, T_WATER, 1, "Water", nullptr, {}, "w.bmp", 0, 0, 255));
  db.add_category(new TerrainCategory('S', TCT_SHALLOW, T_SHALLOW, 1, "Shallow", nullptr, {}, "s.bmp", 0, 0, 9));
  db.add_category(new TerrainCategory('G', TCT_LAND, T_GRASS, 1, "Grass", nullptr, {}, "g.bmp", 0, 255, 0));
  // The category for squares not yet known is of the land kind, so code that asks only for the
  // kind sees '?' squares as land.
  db.add_category(new TerrainCategory(CAT_BLANK, TCT_LAND, T_BLANK, 1, "Blank", nullptr, {}, "b.bmp", 0, 0, 0));
  db.add_category(new TerrainCategory('E', TCT_EDGE, T_EDGE, 1, "Edge", nullptr, {}, "e.bmp", 9, 9, 9));
  db.add_category(new TerrainCategory('R', TCT_RIVER, T_RIVER, 1, "River", nullptr, {}, "r.bmp", 0, 9, 9));
}

// The new type is returned as a bare pointer, and fill_unit_db passes it on to add_type after any
// further changes.
inline UnitType* make_type(const char* id, UnitClass cls, const char* name) {
  auto* t = new UnitType();
  t->basic_id = BasicId(id);
  t->class_info = cls;
  UnitType::set_string(t->long_name, name);
  return t;
}

// IN, AR, TR (ground); PB, DD, BB, SU (sea only); FI (air); CI (a producing
// city); PT (a sea-only port that may only stand on grass); BA (a base, grass only).
inline void fill_unit_db(UnitDB& db) {
  for (const char* id : {"IN", "AR", "TR", "LA", "HA", "EN", "SB", "SS"}) db.add_type(make_type(id, UC_GROUND, id));
  for (const char* id : {"PB", "DD", "BB", "CR", "SU", "CV"}) db.add_type(make_type(id, UC_SEA_ONLY, id));
  db.add_type(make_type("FI", UC_AIR, "Fighter"));
  UnitType* city = make_type("CI", UC_GROUND, "City");
  city->is_city_type = true;
  city->is_producer = true;
  city->production.push_back(TypeValuePair{BasicId("IN"), 4, 4});
  city->production.push_back(TypeValuePair{BasicId("TR"), 6, 6});
  db.add_type(city);
  UnitType* port = make_type("PT", UC_GROUND, "Port");
  // INT_MAX as move cost closes a terrain. With water, shallow and river closed, grass is the only
  // ordinary ground left for the port.
  port->move_costs = {{'W', INT_MAX}, {'S', INT_MAX}, {'R', INT_MAX}};
  db.add_type(port);
  UnitType* base = make_type("BA", UC_GROUND, "Base");
  base->move_costs = {{'W', INT_MAX}, {'S', INT_MAX}, {'R', INT_MAX}};
  db.add_type(base);
  UnitType* gun = make_type("GN", UC_GROUND, "Gun");
  // Tests that compare a distance with the unit's own range use this gun: 3 squares is within
  // range, 4 is not.
  gun->fire_range = 3;
  db.add_type(gun);
}

// Owns both databases and the model that points at them; the model is declared last, so it is
// destroyed first. The current unit database is global, so nested worlds must end in reverse order
// of creation.
struct World {
  const UnitDB* previous_db;
  UnitDB units;
  TerrDB terrain;
  GamePlayInterface model;

  // The old global pointer is saved before the body replaces it, and both databases are filled
  // before the model gets them.
  World() : previous_db(current_unit_db) {
    fill_unit_db(units);
    fill_terrain_db(terrain);
    set_current_unit_db(&units);
    model.set_databases(&units, &terrain);
    model.m_player_position = 0;
  }
  ~World() { set_current_unit_db(previous_db); }

  // Rows of the map, top first: '.' water, ',' shallow, '#' grass, 'r' river,
  // '?' not yet known, 'E' edge.
  void set_map(const std::vector<std::string>& rows, bool wrap_x = false, bool wrap_y = false) {
    model.m_height = static_cast<int32_t>(rows.size());
    // The width comes from the first row. No later row may be longer, since set_square writes
    // without a range check.
    model.m_width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    model.m_wrap_x = wrap_x;
    model.m_wrap_y = wrap_y;
    // Terrain is stored by column, as m_terrain[x][y], while the flags are one flat array. Three
    // rows of five characters give 5 columns of 3 and 15 flags.
    model.m_terrain.assign(static_cast<size_t>(model.m_width),
                           std::vector<uint16_t>(static_cast<size_t>(model.m_height), T_BLANK));
    model.m_square_flags.assign(static_cast<size_t>(model.m_width) * model.m_height, 0);
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) set_square(MapLoc(int(x), int(y)), rows[y][x]);
  }

  void set_square(MapLoc loc, char c) {
    uint16_t t = T_BLANK;
    switch (c) {
      case '.': t = T_WATER; break;
      case ',': t = T_SHALLOW; break;
      case '#': t = T_GRASS; break;
      case 'r': t = T_RIVER; break;
      case 'E': t = T_EDGE; break;
      // '?' ends up here, and so does any character without a case of its own, so a typing mistake
      // in a map becomes an unknown square.
      default: t = T_BLANK; break;
    }
    model.m_terrain[loc.x][loc.y] = t;
  }

  GameUnit* add_unit(int32_t id, const char* type, MapLoc loc, int32_t owner = 0, const char* name = "unit") {
    auto unit = std::make_unique<GameUnit>(id, BasicId(type), LEVEL_GROUND, owner, 10, false, false, 3, 0,
                                           NO_UNIT_ID, std::vector<int32_t>{}, loc, false, false, 100, 0, name,
                                           0, 0, 3, false, false);
    // The pointer is taken before the move, which empties unit. The model owns the object, so
    // callers must not delete it.
    GameUnit* raw = unit.get();
    model.add_unit(std::move(unit));
    return raw;
  }

  GameUnit* add_sighting(int32_t id, const char* type, MapLoc loc, int32_t owner, int32_t level = LEVEL_GROUND) {
    // This is the other GameUnit constructor, for a unit as it is seen: its first argument is 0,
    // and the caller's id goes in after the square.
    auto unit = std::make_unique<GameUnit>(0, BasicId(type), level, owner, loc, id, 1, "seen", false, nullptr,
                                           100, 0, false, false, false);
    GameUnit* raw = unit.get();
    model.add_sighting(std::move(unit));
    return raw;
  }
};

}  // namespace ai_test
