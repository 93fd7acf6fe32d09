/*
 * Implements the rule lookups and the deep copying of a unit type. A lookup walks the type's own
 * list from the front and takes the first match; without one it falls back to a neutral answer or,
 * for move costs, to one of three defaults that every type shares. Copying, assigning and
 * destroying all rest on the owned strings being either null or a private new[] buffer. City types
 * additionally pass through a normalizing step that forces their fields into a consistent state.
 */
#include "settings/unit_type.h"

#include "settings/terrain_db.h"
#include "settings/util.h"

namespace {

// Until set_default_move_costs is called, an unlisted category costs 1 for every class.
int32_t g_default_air_cost = 1;
int32_t g_default_orbital_cost = 1;
int32_t g_default_ground_cost = 1;

}  // namespace

// The defaults are read at lookup time and not stored in a type, so a call here also changes the
// costs of types that already exist.
void set_default_move_costs(int32_t air, int32_t orbital, int32_t ground) {
  g_default_air_cost = air;
  g_default_orbital_cost = orbital;
  g_default_ground_cost = ground;
}
int32_t default_air_move_cost() { return g_default_air_cost; }
int32_t default_orbital_move_cost() { return g_default_orbital_cost; }
int32_t default_ground_move_cost() { return g_default_ground_cost; }

// The copy is made before the old buffer is freed, so text may be the field's own current value.
void UnitType::set_string(char*& field, const char* text) { replace_string(field, text); }

// The member initializers have already set the string pointers to null, so the frees inside
// copy_from have nothing to release.
UnitType::UnitType(const UnitType& other) { copy_from(other); }

UnitType& UnitType::operator=(const UnitType& other) {
  if (this != &other) copy_from(other);
  return *this;
}

UnitType::~UnitType() { free_strings(); }

// Every owned string member must be listed here as well as in copy_from, or its buffer leaks.
void UnitType::free_strings() {
  for (char** s : {&long_name, &short_name, &abbreviation, &description, &move_sound, &fire_sound,
                   &death_sound, &morph_language}) {
    free_string(*s);
  }
}

// Copies member by member, so a new field has to be added here or copies keep their old value.
// Strings go through set_string, since a plain pointer assignment would leave two objects deleting
// one buffer.
void UnitType::copy_from(const UnitType& o) {
  if (this == &o) return;
  class_info = o.class_info;
  basic_id = o.basic_id;
  production = o.production;
  is_producer = o.is_producer;
  construction = o.construction;
  is_constructor = o.is_constructor;
  repair = o.repair;
  icon_set = o.icon_set;
  set_string(long_name, o.long_name);
  set_string(short_name, o.short_name);
  set_string(abbreviation, o.abbreviation);
  set_string(description, o.description);
  set_string(move_sound, o.move_sound);
  set_string(fire_sound, o.fire_sound);
  set_string(death_sound, o.death_sound);
  speed = o.speed;
  range = o.range;
  uses_roads = o.uses_roads;
  move_costs = o.move_costs;
  for (int i = 0; i < 4; ++i) base_scan[i] = o.base_scan[i];
  scan_ranges = o.scan_ranges;
  scan_while_loaded = o.scan_while_loaded;
  portage_value = o.portage_value;
  portage_capacity = o.portage_capacity;
  load_not_moving_only = o.load_not_moving_only;
  drop_unhosted_only = o.drop_unhosted_only;
  unload_hosted_only = o.unload_hosted_only;
  sentry_loaded = o.sentry_loaded;
  override_terrain = o.override_terrain;
  boarding_cost = o.boarding_cost;
  cannot_drop_units = o.cannot_drop_units;
  can_land = o.can_land;
  land_combat_factor = o.land_combat_factor;
  land_terrain = o.land_terrain;
  can_carry = o.can_carry;
  can_disband = o.can_disband;
  ignore_type = o.ignore_type;
  move_attacks = o.move_attacks;
  range_attacks = o.range_attacks;
  fire_range = o.fire_range;
  fire_damage = o.fire_damage;
  damage = o.damage;
  max_strength = o.max_strength;
  ignore_terrain_on_defense = o.ignore_terrain_on_defense;
  consumed_on_attack = o.consumed_on_attack;
  can_dig_in = o.can_dig_in;
  dig_in_siege_bonus = o.dig_in_siege_bonus;
  siege_defenders = o.siege_defenders;
  defensive_fire = o.defensive_fire;
  is_city_type = o.is_city_type;
  supply_cost = o.supply_cost;
  idle_value = o.idle_value;
  producing_value = o.producing_value;
  can_exploit = o.can_exploit;
  exploit_value = o.exploit_value;
  can_supply = o.can_supply;
  supply_value = o.supply_value;
  can_reenter = o.can_reenter;
  reentry_speed = o.reentry_speed;
  reentry_range = o.reentry_range;
  reentry_cost = o.reentry_cost;
  can_launch = o.can_launch;
  can_detonate = o.can_detonate;
  is_nuke = o.is_nuke;
  proven_hits = o.proven_hits;
  hardened_hits = o.hardened_hits;
  allow_hosted_fire = o.allow_hosted_fire;
  allow_hosted_bombard = o.allow_hosted_bombard;
  can_dive = o.can_dive;
  can_dive_crippled = o.can_dive_crippled;
  dive_changes_type = o.dive_changes_type;
  can_rise = o.can_rise;
  dive_type = o.dive_type;
  rise_changes_type = o.rise_changes_type;
  rise_type = o.rise_type;
  allow_sub_below = o.allow_sub_below;
  move_attack_sub_level = o.move_attack_sub_level;
  range_attack_sub_level = o.range_attack_sub_level;
  can_morph = o.can_morph;
  morph_while_hosted = o.morph_while_hosted;
  morph_type = o.morph_type;
  morph_changes_name = o.morph_changes_name;
  set_string(morph_language, o.morph_language);
  builds_roads = o.builds_roads;
  destroys_roads = o.destroys_roads;
  road_times = o.road_times;
  builds_mines = o.builds_mines;
  mine_build_time = o.mine_build_time;
  scans_mines = o.scans_mines;
  disables_mines = o.disables_mines;
  mine_disable_time = o.mine_disable_time;
  buy_points = o.buy_points;
}

// Only the low 16 bits are compared: an entry with terrain 0x10041 matches category 0x41. A listed
// INT_MAX comes back unchanged, so test for it before adding costs up. Sub-level types share the
// ground default.
int32_t UnitType::move_cost_of(uint16_t category_id) const {
  for (const TerrainValue& e : move_costs)
    if (static_cast<uint16_t>(e.terrain) == category_id) return e.value;
  if (is_air()) return g_default_air_cost;
  if (is_orbital()) return g_default_orbital_cost;
  return g_default_ground_cost;
}

int32_t UnitType::move_cost(const TerrainCategory& category) const { return move_cost_of(category.id); }

// An unlisted category can be entered; only an explicit INT_MAX entry bars it.
bool UnitType::can_enter(uint16_t category_id) const {
  for (const TerrainValue& e : move_costs)
    if (static_cast<uint16_t>(e.terrain) == category_id) return e.value != INT_MAX;
  return true;
}

// A result of 0 can mean either no entry or an entry whose bonus is 0.
int32_t UnitType::siege_defender_value(BasicId type) const {
  for (const TypeValue& e : siege_defenders)
    if (e.type == type) return e.value;
  return 0;
}

// The higher level is tested first. With the default thresholds 10 and 20, 9 hits give 0, 10 give
// 1 and 20 give 2.
int UnitType::experience_level(int32_t hits) const {
  if (hits >= hardened_hits) return 2;
  if (hits >= proven_hits) return 1;
  return 0;
}

// The fallback entry has damage and probability 0, so callers tell it by its attack_type.
UnitAttack UnitType::find_move_attack(BasicId defender) const {
  for (const UnitAttack& a : move_attacks)
    if (a.defender == defender) return a;
  return UnitAttack(ATT_CANT, defender, 0);
}

namespace {

// Letter 0 is the NUL value, not the character '0': passing ATT_CANT looks for an explicit "cannot
// attack" entry instead.
bool has_attack(const std::vector<UnitAttack>& list, char letter) {
  for (const UnitAttack& a : list) {
    if (letter == 0 ? a.attack_type != ATT_CANT : a.attack_type == letter) return true;
  }
  return false;
}

}  // namespace

bool UnitType::has_move_attack(char letter) const { return has_attack(move_attacks, letter); }
bool UnitType::has_range_attack(char letter) const { return has_attack(range_attacks, letter); }

// Running it again changes nothing further.
void normalize_city_type(UnitType& type) {
  if (!type.is_city_type) return;
  type.override_terrain = true;
  if (type.boarding_cost == 0) type.boarding_cost = 1;
  type.speed = 0;
  type.range = 0;
  // Land-only and sea-only cities keep their class; air, orbital and sub-level ones become
  // UC_GROUND.
  if (!type.is_ground_level()) type.class_info = UC_GROUND;
}

// Returns string literals, which must not be freed. Level 3 and any number outside 0 to 4 give
// "Ground".
const char* level_name(int level) {
  switch (level) {
    case 0:
    case 1: return "Orbital";
    case 2: return "Overflight";
    case 4: return "Sub-Ground";
    default: return "Ground";
  }
}
