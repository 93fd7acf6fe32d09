// A small map with its own answers to the path library's questions, and a unit
// and terrain database of a few types, for the path and move-check tests.
#pragma once
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "Source/map_loc.h"
#include "Source/path_callbacks.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace pathtest {

// Terrain numbers: 0 blank, 1 grass 'G', 2 forest 'F', 3 mountain 'M', 4 water 'W'.
enum Terrain : uint16_t { T_BLANK = 0, T_GRASS = 1, T_FOREST = 2, T_MOUNTAIN = 3, T_WATER = 4 };

// The id, type, base terrain and name vary; the other arguments are the same for each category, so
// no test can tell two categories apart by them.
inline void add_category(TerrDB& db, uint16_t id, int32_t type, int32_t base, const char* name) {
  db.add_category(new TerrainCategory(id, type, base, 1, name, "", {}, "x.bmp", 0, 0, 0));
}

// The letters used as ids here are the keys of the move cost lists below, so a new terrain needs
// an entry here and one in the lists of the types that should know it.
inline void fill_terrain_db(TerrDB& db) {
  add_category(db, CAT_BLANK, TCT_OTHER, T_BLANK, "Blank");
  add_category(db, 'G', TCT_LAND, T_GRASS, "Grass");
  add_category(db, 'F', TCT_LAND, T_FOREST, "Forest");
  add_category(db, 'M', TCT_LAND, T_MOUNTAIN, "Mountain");
  add_category(db, 'W', TCT_WATER, T_WATER, "Water");
}

// The caller goes on filling fields through the returned pointer and then passes it to add_type.
inline UnitType* new_type(const char* id, UnitClass cls, int speed) {
  auto* t = new UnitType;
  t->basic_id = BasicId(id);
  t->class_info = cls;
  t->speed = speed;
  return t;
}

// Water and blank stay at INT_MAX whatever the arguments, so land types differ in three numbers.
// For example, land_costs(1, 3, INT_MAX) gives armour 1 on grass, 3 on forest and closes the
// mountains too.
inline std::vector<TerrainValue> land_costs(int grass, int forest, int mountain) {
  return {{'G', grass}, {'F', forest}, {'M', mountain}, {'W', INT_MAX}, {CAT_BLANK, INT_MAX}};
}

// IN infantry, AR armour (road users), TR transport ship (carries IN and AR, 2
// slots), LS landing ship (carries IN, overrides terrain), CI city (carries all, overrides terrain), FI fighter (range 2), CV
// carrier (carries FI), BO bomber (air, carries FI), SU submarine, SS sub tender
// (sub, carries SU), SA satellite, ST space station (carries SA).
inline void fill_unit_db(UnitDB& db) {
  UnitType* in = new_type("IN", UC_LAND_ONLY, 1);
  in->move_costs = land_costs(1, 2, 3);
  in->uses_roads = true;
  db.add_type(in);
  UnitType* ar = new_type("AR", UC_LAND_ONLY, 2);
  ar->move_costs = land_costs(1, 3, INT_MAX);
  ar->uses_roads = true;
  // Equal to the portage_capacity of 2 given to TR and LS; IN keeps the default value.
  ar->portage_value = 2;
  db.add_type(ar);
  UnitType* tr = new_type("TR", UC_SEA_ONLY, 3);
  // Unlike land_costs, this list has no CAT_BLANK entry.
  tr->move_costs = {{'W', 1}, {'G', INT_MAX}, {'F', INT_MAX}, {'M', INT_MAX}};
  tr->portage_capacity = 2;
  tr->boarding_cost = 2;
  tr->can_carry = {{BasicId("IN")}, {BasicId("AR")}};
  db.add_type(tr);
  UnitType* ci = new_type("CI", UC_GROUND, 0);
  ci->is_city_type = true;
  ci->override_terrain = true;
  ci->boarding_cost = 1;
  ci->is_producer = true;
  ci->portage_capacity = INT_MAX;
  ci->can_carry = {{BasicId("IN")}, {BasicId("AR")}, {BasicId("FI")}, {BasicId("TR")}};
  ci->move_costs = land_costs(1, 1, 1);
  db.add_type(ci);
  UnitType* fi = new_type("FI", UC_AIR, 5);
  fi->range = 2;
  fi->move_costs = {{'G', 1}, {'F', 1}, {'M', 1}, {'W', 1}};
  db.add_type(fi);
  UnitType* cv = new_type("CV", UC_SEA_ONLY, 2);
  cv->move_costs = {{'W', 1}, {'G', INT_MAX}, {'F', INT_MAX}, {'M', INT_MAX}};
  cv->portage_capacity = 2;
  cv->override_terrain = true;
  cv->boarding_cost = 1;
  // This entry also sets the two flags after the id; the other can_carry lists leave them at their
  // defaults.
  cv->can_carry = {{BasicId("FI"), false, true}};
  db.add_type(cv);
  UnitType* ls = new_type("LS", UC_SEA_ONLY, 2);
  // Read through tr after add_type, so the pointer must still be valid at this point.
  ls->move_costs = tr->move_costs;
  ls->portage_capacity = 2;
  ls->override_terrain = true;
  ls->boarding_cost = 2;
  ls->can_carry = {{BasicId("IN")}};
  db.add_type(ls);
  // BO, SA and ST get no move_costs in this function.
  UnitType* bo = new_type("BO", UC_AIR, 4);
  bo->portage_capacity = 1;
  bo->can_carry = {{BasicId("FI")}};
  db.add_type(bo);
  UnitType* su = new_type("SU", UC_SUB_LEVEL, 2);
  su->move_costs = {{'W', 1}, {'G', INT_MAX}, {'F', INT_MAX}, {'M', INT_MAX}};
  db.add_type(su);
  UnitType* ss = new_type("SS", UC_SUB_LEVEL, 2);
  ss->move_costs = su->move_costs;
  ss->portage_capacity = 1;
  ss->can_carry = {{BasicId("SU")}};
  db.add_type(ss);
  UnitType* sa = new_type("SA", UC_ORBITAL, 3);
  db.add_type(sa);
  UnitType* st = new_type("ST", UC_ORBITAL, 1);
  st->portage_capacity = 1;
  st->can_carry = {{BasicId("SA")}};
  db.add_type(st);
  db.road = 1;
}

// One entry of World::occupants. It is filled by position in put, so the field order matters.
struct Occupant {
  const UnitType* type = nullptr;
  int32_t owner = -1;
  int32_t level = 3;
  int32_t cargo = 0;
  int32_t id = -1;
};

// A map with every answer the path library may ask for, kept in plain members.
class World {
 public:
  // Starts as an all-grass map without roads, weather, mines or units. Tests then change the
  // public members directly.
  World(int width, int height, bool wrap_x = false, bool wrap_y = false)
      : width(width), height(height), wrap_x(wrap_x), wrap_y(wrap_y),
        terrain(static_cast<std::size_t>(width) * height, T_GRASS) {
    fill_terrain_db(terr_db);
    fill_unit_db(unit_db);
    set_default_move_costs(unit_db.ovflt, unit_db.orb, unit_db.grnd);
    cb = std::make_unique<PathCallbacks>();
    // No lambda here captures anything: each gets its world back from the void pointer through
    // self. They read the members at call time, so a road or unit added after construction shows
    // in the next answer.
    cb->distance = [](MapLoc a, MapLoc b, void* c) { return self(c).dist(a, b); };
    cb->terrain_at = [](MapLoc l, void* c) { return self(c).at(l); };
    // Orbital and submerged types pay nothing, whatever the map holds; for the others a square
    // without an entry costs 0.
    cb->weather_cost = [](MapLoc l, const UnitType* t, void* c) {
      if (t->is_orbital() || t->is_sub_level()) return 0;
      auto it = self(c).weather.find(l.key());
      return it == self(c).weather.end() ? 0 : it->second;
    };
    // True when both squares are in the road set. Whether they are neighbours is not checked, so
    // roads at (0,0) and (5,5) count as linked.
    cb->road_link = [](MapLoc a, MapLoc b, void* c) {
      return self(c).roads.count(a.key()) > 0 && self(c).roads.count(b.key()) > 0;
    };
    cb->has_road = [](MapLoc l, void* c) { return self(c).roads.count(l.key()) > 0; };
    cb->step = [](MapLoc& l, int dx, int dy, void* c) {
      World& w = self(c);
      return step_loc(l, dx, dy, w.width, w.height, w.wrap_x, w.wrap_y);
    };
    // On an empty square owner and id become -1 and cargo 0, but out_level is left as it was, so
    // read it only when a type comes back.
    cb->occupant_at = [](int level, MapLoc l, int32_t* owner, int32_t* out_level, int32_t* cargo,
                         int32_t* id, void* c) -> const UnitType* {
      World& w = self(c);
      // Counted before the lookup, so questions about empty squares count as well.
      ++w.occupant_queries;
      // Levels 0 and 1 are one question.
      int asked = level == LEVEL_REENTRY ? LEVEL_ORBITAL : level;
      auto it = w.occupants.find({asked, l.key()});
      if (it == w.occupants.end()) {
        *owner = -1;
        *id = -1;
        *cargo = 0;
        return nullptr;
      }
      *owner = it->second.owner;
      *out_level = it->second.level;
      *cargo = it->second.cargo;
      *id = it->second.id;
      return it->second.type;
    };
    // The set lists the exceptions: a square is known unless it is in unknown. The player number
    // is ignored, so all players know the same squares.
    cb->is_known = [](int32_t, MapLoc l, void* c) { return self(c).unknown.count(l.key()) == 0; };
    cb->known_mine = [](const UnitType*, int32_t, MapLoc l, void* c) {
      return self(c).mines.count(l.key()) > 0;
    };
    cb->is_wasteland = [](MapLoc l, void* c) { return self(c).wasteland.count(l.key()) > 0; };
    // Both orders of the pair are tried, so one insert of {1, 2} makes the alliance mutual. A
    // player is allied with itself without an entry.
    cb->allied = [](int32_t a, int32_t b, void* c) {
      return a == b || self(c).allies.count({a, b}) > 0 || self(c).allies.count({b, a}) > 0;
    };
    cb->map_shape = [](PathMapShape& shape, void* c) {
      const World& w = self(c);
      shape = PathMapShape{w.width, w.height, w.wrap_x, w.wrap_y};
      return true;
    };
    cb->terr_db = &terr_db;
    cb->unit_db = &unit_db;
    // The callbacks hold raw pointers to this object and its two databases. A World must therefore
    // stay at one address and outlive anything that uses cb.
    cb->context = this;
  }

  const UnitType* type(const char* id) const { return unit_db.find_type(BasicId(id)); }
  void put(int level, MapLoc loc, const char* type_id, int owner, int id, int cargo = 0) {
    // Orbital and re-entering units answer the level 0 question.
    int asked = level == LEVEL_REENTRY ? LEVEL_ORBITAL : level;
    // The last two fields are cargo, then id, the reverse of the parameters. The level is stored
    // as given, so a re-entering unit is found under LEVEL_ORBITAL but reports LEVEL_REENTRY. A
    // second put on the same level and square replaces the first.
    occupants[{asked, loc.key()}] = Occupant{type(type_id), owner, level, cargo, id};
  }
  // Squares past the right or bottom edge read as blank. Inside, rows follow each other: with
  // width 10, location (3, 2) is element 23.
  uint16_t at(MapLoc l) const {
    if (l.x >= width || l.y >= height) return T_BLANK;
    return terrain[static_cast<std::size_t>(l.y) * width + l.x];
  }
  // The location must lie on the map.
  void set(MapLoc l, uint16_t t) { terrain[static_cast<std::size_t>(l.y) * width + l.x] = t; }
  int dist(MapLoc a, MapLoc b) const { return a.distance(b, wrap_x, wrap_y, width, height); }

  // Only describes a unit; the map does not change. To have the mover stand on a square as an
  // occupant, call put with the same id as well.
  PathUnit mover(const char* type_id, int level = LEVEL_GROUND, int owner = 0, int id = 1) const {
    PathUnit u;
    u.unit_id = id;
    u.level = level;
    u.owner = owner;
    u.type = type(type_id);
    return u;
  }

  int width;
  int height;
  bool wrap_x;
  bool wrap_y;
  std::vector<uint16_t> terrain;  // y * width + x
  std::set<int32_t> roads;
  std::map<int32_t, int32_t> weather;  // location key -> 0, 1 or IMPOSSIBLE_COST
  std::set<int32_t> unknown;
  std::set<int32_t> mines;
  std::set<int32_t> wasteland;
  std::set<std::pair<int, int>> allies;
  std::map<std::pair<int, int32_t>, Occupant> occupants;  // {level, key}
  int occupant_queries = 0;
  TerrDB terr_db;
  UnitDB unit_db;
  std::unique_ptr<PathCallbacks> cb;

 private:
  static World& self(void* c) { return *static_cast<World*>(c); }
};

}  // namespace pathtest
