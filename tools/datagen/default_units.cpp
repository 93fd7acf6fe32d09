// The default unit database: two city types and the ground, sea, air, orbital and
// sub-level units of a full war game. Attack tables come from one strength figure
// per target domain against each defender's defence, so that the balance can be
// tuned in one place.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "settings/util.h"
#include "tools/datagen/datagen.h"

namespace datagen {
namespace {

constexpr int32_t kImpassable = INT_MAX;

// What a unit is, for the attack tables and the carry lists.
enum Domain { D_CITY, D_GROUND, D_SEA, D_AIR, D_ORBIT, D_SUB, D_FLAG, D_COUNT };

// How a type moves. A step that costs more than the type's speed can never be
// taken, so every passable cost of a row stays within the speeds of its types;
// land costs start at 2 so that a road (cost 1) is worth building.
enum Mobility { MOB_NONE, MOB_FOOT, MOB_WHEELS, MOB_BANNER, MOB_SEA, MOB_DEEP, MOB_AIR, MOB_ORBIT };

struct UnitRecipe {
  const char* id;
  const char* long_name;
  const char* short_name;
  const char* abbreviation;
  const char* description;
  UnitClass cls;
  Domain domain;
  Mobility mobility;
  int32_t speed, range, hits, damage, defence;
  // Attack strength against each target domain (0: no attack).
  int32_t attack[D_COUNT];
  int32_t scan_ground, scan_air, scan_orbit, scan_sub;
  int32_t portage, capacity;
  int32_t build_first, build_repeat;  // production times; 0 = not produced
  int32_t buy_points, supply_cost;
};

//                                               city grnd sea  air  orb  sub  flag
#define ATT(c, g, s, a, o, u, f) {c, g, s, a, o, u, f}
const std::vector<UnitRecipe>& recipes() {
  // A city meets every attack with its full hits (a siege never lowers them), so
  // they decide whether a city can be taken at all: at 20 a company had a few
  // percent against an empty one, at 8 a handful of companies take it.
  static const std::vector<UnitRecipe> s = {
      {"CI", "City", "City", "CI", "A city: builds ground, sea and air units and shelters them.", UC_GROUND, D_CITY, MOB_NONE, 0, 0, 8, 1, 40, ATT(0, 0, 0, 0, 0, 0, 0), 2, 2, 0, 0, 1, kImpassable, 0, 0, 0, 0},
      {"SP", "Spaceport", "Spaceport", "SP", "A city with a launch complex: builds land, air and orbital units.", UC_GROUND, D_CITY, MOB_NONE, 0, 0, 8, 1, 40, ATT(0, 0, 0, 0, 0, 0, 0), 2, 2, 1, 0, 1, kImpassable, 0, 0, 0, 0},
      {"IN", "Infantry Company", "Infantry", "Inf", "Foot soldiers; the only unit that takes cities.", UC_LAND_ONLY, D_GROUND, MOB_FOOT, 4, 0, 4, 1, 30, ATT(40, 30, 0, 0, 0, 0, 90), 1, 1, 0, 0, 1, 0, 4, 3, 4, 1},
      {"AR", "Armored Battalion", "Armor", "Arm", "Tanks: strong in the open, slow in rough country.", UC_LAND_ONLY, D_GROUND, MOB_WHEELS, 6, 0, 6, 2, 40, ATT(35, 55, 0, 0, 0, 0, 90), 1, 1, 0, 0, 2, 0, 6, 5, 7, 2},
      {"LA", "Light Armor Squadron", "Light Armor", "LAr", "Fast armored cars for scouting and raids.", UC_LAND_ONLY, D_GROUND, MOB_WHEELS, 8, 0, 4, 1, 25, ATT(20, 35, 0, 0, 0, 0, 90), 2, 1, 0, 0, 2, 0, 4, 3, 5, 1},
      {"HA", "Heavy Artillery Battery", "Artillery", "Art", "Long guns that fire two squares and shell cities.", UC_LAND_ONLY, D_GROUND, MOB_WHEELS, 5, 0, 4, 2, 15, ATT(0, 20, 0, 0, 0, 0, 0), 1, 1, 0, 0, 2, 0, 7, 6, 7, 2},
      {"AA", "Anti-Aircraft Battery", "Anti-Air", "AAA", "Guns that fire on aircraft passing nearby.", UC_LAND_ONLY, D_GROUND, MOB_WHEELS, 5, 0, 4, 1, 20, ATT(0, 15, 0, 0, 0, 0, 0), 1, 2, 0, 0, 2, 0, 5, 4, 5, 1},
      {"EN", "Engineer Company", "Engineers", "Eng", "Builds roads, lays and clears mines.", UC_LAND_ONLY, D_GROUND, MOB_FOOT, 4, 0, 3, 1, 15, ATT(0, 10, 0, 0, 0, 0, 90), 1, 1, 0, 0, 1, 0, 5, 4, 5, 1},
      {"GN", "General", "General", "Gen", "The commander: when regicide is played, losing him loses the game.", UC_LAND_ONLY, D_GROUND, MOB_FOOT, 4, 0, 2, 1, 10, ATT(0, 0, 0, 0, 0, 0, 90), 2, 1, 0, 0, 1, 0, 12, 10, 15, 1},
      {"FG", "Banner", "Banner", "Flg", "The flag of capture the flag: carry it into your capital.", UC_LAND_ONLY, D_FLAG, MOB_BANNER, 1, 0, 1, 0, 1, ATT(0, 0, 0, 0, 0, 0, 0), 0, 0, 0, 0, 1, 0, 0, 0, 1, 0},
      {"PR", "Prospector Team", "Prospector", "Pro", "Works resource squares for the nearest cities.", UC_LAND_ONLY, D_GROUND, MOB_FOOT, 4, 0, 2, 1, 10, ATT(0, 0, 0, 0, 0, 0, 90), 1, 1, 0, 0, 1, 0, 6, 5, 6, 1},
      {"SU", "Supply Column", "Supply", "Sup", "Trucks that keep the front supplied.", UC_LAND_ONLY, D_GROUND, MOB_WHEELS, 6, 0, 2, 1, 10, ATT(0, 0, 0, 0, 0, 0, 90), 1, 1, 0, 0, 2, 0, 5, 4, 5, 1},
      {"TR", "Troop Transport", "Transport", "Trn", "Carries up to eight ground units by sea.", UC_SEA_ONLY, D_SEA, MOB_SEA, 3, 0, 6, 1, 15, ATT(0, 0, 0, 0, 0, 0, 0), 1, 1, 0, 0, 1, 8, 8, 7, 8, 2},
      {"DD", "Destroyer", "Destroyer", "DD", "Fast escort that hunts submarines.", UC_SEA_ONLY, D_SEA, MOB_SEA, 4, 0, 6, 2, 30, ATT(0, 20, 35, 0, 0, 45, 0), 2, 2, 0, 2, 1, 0, 8, 7, 9, 2},
      {"CR", "Cruiser", "Cruiser", "CA", "Balanced warship with anti-air guns.", UC_SEA_ONLY, D_SEA, MOB_SEA, 4, 0, 10, 2, 40, ATT(0, 30, 45, 0, 0, 0, 0), 2, 3, 0, 0, 1, 0, 12, 10, 13, 3},
      {"BB", "Battleship", "Battleship", "BB", "Heavy guns that reach two squares inland.", UC_SEA_ONLY, D_SEA, MOB_SEA, 3, 0, 16, 3, 55, ATT(20, 45, 60, 0, 0, 0, 0), 2, 2, 0, 0, 1, 0, 18, 16, 20, 4},
      {"PB", "Patrol Boat", "Patrol Boat", "PB", "Cheap coastal scout.", UC_SEA_ONLY, D_SEA, MOB_SEA, 5, 0, 3, 1, 15, ATT(0, 10, 20, 0, 0, 20, 0), 2, 1, 0, 1, 1, 0, 4, 3, 4, 1},
      {"CV", "Aircraft Carrier", "Carrier", "CV", "Carries, refuels and repairs six aircraft.", UC_SEA_ONLY, D_SEA, MOB_SEA, 3, 0, 12, 1, 25, ATT(0, 0, 0, 0, 0, 0, 0), 2, 3, 0, 0, 1, 6, 20, 18, 22, 4},
      {"SB", "Submarine", "Submarine", "SS", "Surfaced submarine; dives to strike unseen.", UC_SEA_ONLY, D_SEA, MOB_SEA, 3, 0, 6, 2, 15, ATT(0, 0, 40, 0, 0, 20, 0), 1, 1, 0, 1, 1, 0, 10, 9, 10, 2},
      {"SS", "Submerged Submarine", "Submerged Sub", "SSd", "A submarine below the surface; only escorts find it.", UC_SUB_LEVEL, D_SUB, MOB_DEEP, 2, 0, 6, 3, 35, ATT(0, 0, 55, 0, 0, 25, 0), 0, 0, 0, 2, 1, 0, 0, 0, 10, 2},
      {"FI", "Fighter Wing", "Fighter", "Ftr", "Interceptor; flies ten squares a turn for two turns.", UC_AIR, D_AIR, MOB_AIR, 10, 2, 4, 1, 30, ATT(0, 20, 15, 50, 0, 0, 0), 2, 3, 0, 0, 1, 0, 6, 5, 7, 2},
      {"BO", "Bomber Wing", "Bomber", "Bmb", "Strikes ground, ships and cities from the air.", UC_AIR, D_AIR, MOB_AIR, 8, 3, 6, 2, 20, ATT(30, 45, 40, 0, 0, 0, 0), 2, 2, 0, 0, 2, 0, 10, 9, 11, 3},
      {"AT", "Air Transport", "Air Transport", "ATr", "Flies up to four light ground units.", UC_AIR, D_AIR, MOB_AIR, 8, 2, 4, 1, 10, ATT(0, 0, 0, 0, 0, 0, 0), 2, 2, 0, 0, 2, 4, 9, 8, 9, 2},
      {"SA", "Survey Satellite", "Satellite", "Sat", "Watches a wide area from orbit.", UC_ORBITAL, D_ORBIT, MOB_ORBIT, 6, 0, 2, 1, 10, ATT(0, 0, 0, 0, 0, 0, 0), 5, 5, 4, 0, 1, 0, 14, 12, 14, 2},
      {"RK", "Strike Rocket", "Rocket", "Rkt", "Launched to orbit, re-enters and strikes once.", UC_ORBITAL, D_ORBIT, MOB_ORBIT, 4, 0, 2, 4, 5, ATT(40, 75, 75, 0, 0, 0, 0), 1, 1, 1, 0, 1, 0, 10, 9, 10, 2},
      {"NK", "Nuclear Missile", "Nuke", "Nuk", "Re-enters and detonates, destroying everything near it.", UC_ORBITAL, D_ORBIT, MOB_ORBIT, 4, 0, 2, 20, 5, ATT(95, 95, 95, 0, 0, 0, 0), 1, 1, 1, 0, 1, 0, 30, 28, 40, 6},
  };
  return s;
}
#undef ATT

const UnitRecipe* find_recipe(const char* id) {
  for (const UnitRecipe& s : recipes())
    if (std::string(s.id) == id) return &s;
  return nullptr;
}

std::vector<TerrainValue> mobility_costs(Mobility m) {
  const int X = kImpassable;
  // Categories: S s C K M h N D f P r E.
  auto row = [](std::vector<int32_t> v) {
    static const char cats[] = "SsCKMhNDfPrE";
    std::vector<TerrainValue> out;
    for (size_t i = 0; i < v.size(); ++i) out.push_back({cats[i], v[i]});
    return out;
  };
  switch (m) {
    case MOB_FOOT: return row({X, X, 2, 4, 4, 3, 3, 2, 3, 3, 3, X});    // speed 4
    case MOB_WHEELS: return row({X, X, 2, X, 5, 3, 3, 2, 4, 4, 4, X});  // speed 5 and more
    case MOB_BANNER: return row({X, X, 1, 1, 1, 1, 1, 1, 1, 1, 1, X});  // one square a turn on any land
    case MOB_SEA: return row({1, 1, X, X, X, X, X, X, X, X, X, X});
    case MOB_DEEP: return row({1, X, X, X, X, X, X, X, X, X, X, X});
    case MOB_AIR: return row({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, X});
    case MOB_ORBIT: return row({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, X});
    case MOB_NONE: break;
  }
  return {};
}

// Cover that a ground defender finds on each category, as points off the chance.
std::vector<TerrainValue> ground_cover() {
  return {{'h', -10}, {'M', -20}, {'K', -25}, {'f', -10}, {'P', -5}, {'r', -5}, {'D', 5}};
}

int32_t chance(int32_t attack, int32_t defence) {
  return std::clamp(attack * 100 / std::max(attack + defence, 1), 5, 95);
}

bool is_ground_unit(const UnitRecipe& s) { return s.domain == D_GROUND; }

// The move-attack letter of an attacker against a defender, ATT_CANT for none.
char move_letter(const UnitRecipe& a, const UnitRecipe& d) {
  if (a.attack[d.domain] <= 0) return ATT_CANT;
  const std::string id = a.id;
  switch (d.domain) {
    case D_CITY:
      if (id == "IN") return 's';              // takes the city once its defenders are gone
      if (id == "AR" || id == "LA") return 'S';  // kills the defenders inside
      if (a.domain == D_AIR || a.domain == D_ORBIT) return 'B';
      if (a.domain == D_SEA) return 'M';
      return ATT_CANT;
    case D_FLAG: return 'C';
    case D_GROUND:
      if (a.domain == D_SEA) return 'k';  // shore bombardment
      if (a.domain == D_AIR || a.domain == D_ORBIT) return 'D';
      return 'K';
    case D_SEA:
      if (a.domain == D_AIR || a.domain == D_ORBIT) return 'D';
      return 'K';
    case D_AIR: return 'K';
    case D_SUB: return 'K';
    default: return ATT_CANT;
  }
}

void add_move_attacks(UnitType& t, const UnitRecipe& a) {
  for (const UnitRecipe& d : recipes()) {
    const char letter = move_letter(a, d);
    if (letter == ATT_CANT) continue;
    UnitAttack entry(letter, BasicId(d.id), chance(a.attack[d.domain], d.defence));
    if (letter == 'C') entry.probability = 95;
    if (letter == 'B' || letter == 's') entry.damage = 20;  // efficiency the city loses
    if (letter == 'M') entry.damage = 10;
    if (d.domain == D_GROUND && a.domain == D_GROUND) entry.terrain_bonus = ground_cover();
    t.move_attacks.push_back(entry);
  }
}

// Range fire: artillery and battleships against ground and sea, anti-air guns,
// cruisers and cities against aircraft, destroyers against submarines.
void add_range_attacks(UnitType& t, const UnitRecipe& a) {
  const std::string id = a.id;
  auto fire = [&](char letter, Domain target, int32_t strength, int32_t damage) {
    for (const UnitRecipe& d : recipes()) {
      if (d.domain != target) continue;
      UnitAttack entry(letter, BasicId(d.id), chance(strength, d.defence));
      entry.damage = damage;
      if (target == D_GROUND) entry.terrain_bonus = ground_cover();
      t.range_attacks.push_back(entry);
    }
  };
  if (id == "HA") {
    t.fire_range = 2; t.fire_damage = 2;
    fire('X', D_GROUND, 45, 0); fire('X', D_SEA, 30, 0); fire('Y', D_CITY, 40, 10);
  } else if (id == "BB") {
    t.fire_range = 2; t.fire_damage = 2;
    fire('X', D_GROUND, 40, 0); fire('X', D_SEA, 45, 0); fire('Y', D_CITY, 40, 10);
  } else if (id == "AA" || id == "CR" || id == "CI" || id == "SP") {
    t.fire_range = 1; t.fire_damage = 1; t.defensive_fire = true;
    fire('X', D_AIR, id == "AA" ? 50 : 35, 0);
    fire('L', D_AIR, 60, 0);  // aircraft parked on the ground
  } else if (id == "DD") {
    t.fire_range = 1; t.fire_damage = 1; t.defensive_fire = true;
    t.range_attack_sub_level = true;
    fire('X', D_SUB, 45, 0);
  }
}

void add_carry(UnitType& t, const std::vector<std::string>& ids, bool refuels, int32_t repair, bool default_load) {
  for (const std::string& id : ids) {
    TransportEntry e;
    e.type = BasicId(id.c_str());
    e.stops = false;
    e.refuels = refuels;
    e.repair = repair;
    e.default_load = default_load;
    t.can_carry.push_back(e);
  }
}

std::vector<std::string> ids_where(bool (*pred)(const UnitRecipe&)) {
  std::vector<std::string> out;
  for (const UnitRecipe& s : recipes())
    if (pred(s)) out.push_back(s.id);
  return out;
}

void set_production(UnitType& city, const std::vector<std::string>& ids) {
  city.is_producer = true;
  for (const std::string& id : ids) {
    const UnitRecipe* s = find_recipe(id.c_str());
    city.production.push_back({BasicId(id.c_str()), s->build_first, s->build_repeat});
  }
}

void fill_city(UnitType& t, const UnitRecipe& s) {
  t.is_city_type = true;
  t.override_terrain = true;
  t.can_disband = false;
  t.ignore_terrain_on_defense = true;
  t.dig_in_siege_bonus = true;
  t.supply_cost = 0;
  t.idle_value = 2;
  t.producing_value = 4;
  // A city does not sentry what it makes or shelters: a new unit is offered to
  // its player at the turn it appears. Transports keep the flag.
  t.sentry_loaded = false;
  if (std::string(s.id) == "CI")
    set_production(t, {"IN", "AR", "LA", "HA", "AA", "EN", "PR", "SU", "TR", "DD", "CR", "BB", "PB", "CV", "SB", "FI", "BO", "AT"});
  else
    set_production(t, {"IN", "AR", "AA", "EN", "FI", "BO", "AT", "SA", "RK", "NK"});
  // Every unit may shelter in a city, refuel and mend there.
  std::vector<std::string> all = ids_where([](const UnitRecipe& x) { return x.domain != D_CITY && x.domain != D_SUB; });
  add_carry(t, all, true, 1, false);
  for (const std::string& id : all) t.repair.push_back({BasicId(id.c_str()), 1});
  t.siege_defenders = {{BasicId("IN"), 10}, {BasicId("AR"), 5}, {BasicId("AA"), 5}, {BasicId("HA"), 5}};
}

void fill_abilities(UnitType& t, const UnitRecipe& s) {
  const std::string id = s.id;
  if (id == "IN" || id == "EN" || id == "GN") t.can_dig_in = true;
  if (id == "AR" || id == "HA" || id == "AA") t.can_dig_in = true;
  if (id == "EN") {
    t.builds_roads = true;
    t.destroys_roads = true;
    t.road_times = {{'C', 1}, {'D', 1}, {'N', 2}, {'h', 2}, {'f', 2}, {'M', 3}, {'K', 4}, {'P', 3}, {'r', 3}};
    t.builds_mines = true; t.mine_build_time = 2;
    t.disables_mines = true; t.mine_disable_time = 1;
    t.scans_mines = true;
  }
  if (id == "PR") { t.can_exploit = true; t.exploit_value = 5; }
  if (id == "SU") { t.can_supply = true; t.supply_value = 5; }
  if (id == "DD" || id == "PB") { t.scans_mines = true; t.disables_mines = true; t.mine_disable_time = 2; }
  if (id == "DD" || id == "PB" || id == "SB") t.move_attack_sub_level = true;
  if (s.domain == D_SEA) t.allow_sub_below = true;
  if (id == "TR") {
    add_carry(t, ids_where(is_ground_unit), false, 0, true);
    add_carry(t, {"FG"}, false, 0, true);
    t.sentry_loaded = true;
  }
  if (id == "AT") {
    add_carry(t, {"IN", "EN", "GN", "LA", "PR", "FG"}, false, 0, true);
    t.load_not_moving_only = true;
    t.sentry_loaded = true;
  }
  if (id == "CV") {
    add_carry(t, {"FI", "BO"}, true, 1, true);
    t.allow_hosted_fire = false;
    t.scan_while_loaded = false;
  }
  if (id == "IN" || id == "AR" || id == "LA") {
    add_carry(t, {"FG"}, false, 0, false);  // a captured banner rides along home
    t.portage_capacity = 1;
  }
  if (id == "SB") { t.can_dive = true; t.dive_changes_type = true; t.dive_type = BasicId("SS"); }
  if (id == "SS") { t.can_rise = true; t.rise_changes_type = true; t.rise_type = BasicId("SB"); t.can_dive_crippled = true; }
  if (s.domain == D_AIR) {
    t.can_land = true;
    t.land_combat_factor = 10;  // added to the attacker's chance: parked aircraft are easy prey
    t.land_terrain = {'C', 'D', 'N', 'h'};
  }
  if (id == "SA" || id == "RK" || id == "NK") t.can_launch = true;
  if (id == "RK" || id == "NK") {
    t.can_reenter = true;
    t.reentry_speed = 4;
    t.reentry_range = 6;
    t.reentry_cost = 2;
    t.consumed_on_attack = true;
  }
  if (id == "NK") { t.can_detonate = true; t.is_nuke = true; }
  if (id == "FG") { t.can_disband = false; t.ignore_type = true; t.uses_roads = true; }
  if (id == "GN") t.can_disband = false;
  if (id == "LA") {
    // Light armor reads the ground ahead further than it sees aircraft.
    for (const char* target : {"IN", "AR", "HA", "AA"})
      t.scan_ranges.push_back({BasicId(target), 3, SIGHT_GROUND});
  }
}

}  // namespace

void build_default_units(UnitDB& db) {
  db.clear();
  // The configuration names a database by its folder, so the name is the folder's.
  UnitType::set_string(db.db_name, kUnitDbFolder);
  UnitType::set_string(db.icon_name, kUnitDbFolder);
  db.lock = 0;
  db.bomb = 1;
  db.bombard = 1;
  db.mine = 50;
  db.charges = 2;
  db.kmine = 50;
  db.kroad = 50;
  db.ovflt = 1;
  db.orb = 1;
  db.grnd = 1;
  db.road = 1;

  int32_t icon = 0;
  for (const UnitRecipe& s : recipes()) {
    auto* t = new UnitType;
    t->basic_id = BasicId(s.id);
    t->class_info = s.cls;
    UnitType::set_string(t->long_name, s.long_name);
    UnitType::set_string(t->short_name, s.short_name);
    UnitType::set_string(t->abbreviation, s.abbreviation);
    UnitType::set_string(t->description, s.description);
    t->speed = s.speed;
    t->range = s.range;
    t->uses_roads = s.mobility == MOB_FOOT || s.mobility == MOB_WHEELS;
    t->move_costs = mobility_costs(s.mobility);
    t->base_scan[SIGHT_GROUND] = s.scan_ground;
    t->base_scan[SIGHT_OVERFLIGHT] = s.scan_air;
    t->base_scan[SIGHT_ORBITAL] = s.scan_orbit;
    t->base_scan[SIGHT_SUB] = s.scan_sub;
    t->portage_value = s.portage;
    t->portage_capacity = s.capacity;
    t->damage = s.damage;
    t->max_strength = s.hits;
    t->supply_cost = s.supply_cost;
    t->idle_value = 0;
    t->producing_value = 0;
    t->buy_points = s.buy_points;
    t->proven_hits = 10;
    t->hardened_hits = 25;

    if (s.domain == D_CITY) fill_city(*t, s);
    add_move_attacks(*t, s);
    add_range_attacks(*t, s);
    fill_abilities(*t, s);
    normalize_city_type(*t);

    t->icon_set = icon;
    const std::string regular = std::string(s.id) + ".bmp";
    auto* set = new IconSet(icon, regular.c_str());
    if (t->portage_capacity > 0) {  // every carrier shows when it holds cargo
      const std::string loaded = std::string(s.id) + "_ld.bmp";
      set->images[1] = dup_string(loaded.c_str());
    }
    if (s.domain == D_CITY) {
      // A run-down picture for cities at 60 % efficiency or less.
      const std::string low = std::string(s.id) + "_e60.bmp";
      set->efficiency.emplace_back(low.c_str(), nullptr, 60);
    }
    db.icon_sets[icon] = set;
    ++icon;
    db.add_type(t);
  }
}

}  // namespace datagen
