// One kind of unit: every rule the game applies to it, with the small entry
// records of its lists. The unit database owns one of these per type.
#pragma once
#include <climits>
#include <cstdint>
#include <vector>

#include "settings/basic_id.h"

class TerrainCategory;

// The value of `class_info`. Ground, land only and sea only are the ground-level classes.
enum UnitClass : int32_t {
  UC_GROUND = 0,
  UC_LAND_ONLY = 1,
  UC_SEA_ONLY = 2,
  UC_AIR = 3,
  UC_ORBITAL = 4,
  UC_SUB_LEVEL = 5,
};

// Index of the four base scan ranges, and the sight class of a scan-range entry.
enum SightClass : int32_t {
  SIGHT_GROUND = 0,     // "GRND"
  SIGHT_OVERFLIGHT = 1, // "OVFLT"
  SIGHT_ORBITAL = 2,    // "ORB"
  SIGHT_SUB = 3,        // "SUB"
};

// The attack letter that means "cannot attack".
constexpr char ATT_CANT = '0';

// The "**" id of a type not yet named, and of the dive, rise and morph types.
inline BasicId unnamed_type_id() { return BasicId("**"); }

// production (value = initial time, value2 = repeat time) and scan_ranges
// (value = range, value2 = the target's SightClass).
struct TypeValuePair {
  BasicId type;
  int32_t value = 0;
  int32_t value2 = 0;
};

// construction (time), repair (amount), siege_defenders (bonus).
struct TypeValue {
  BasicId type;
  int32_t value = 0;
};

// One entry of can_carry.
struct TransportEntry {
  BasicId type;
  bool stops = false;
  bool refuels = false;
  int32_t repair = 0;
  bool default_load = false;
};

// move_costs, road_times and an attack's terrain_bonus. Only the low 16 bits of
// `terrain` (the category id) count.
struct TerrainValue {
  int32_t terrain = 0;
  int32_t value = 0;
};

// One entry of a move-attack or range-attack table.
class UnitAttack {
 public:
  UnitAttack() = default;
  UnitAttack(char letter, BasicId defender_type, int32_t prob)
      : defender(defender_type), attack_type(letter), probability(prob) {}
  UnitAttack(const UnitAttack&) = default;
  UnitAttack& operator=(const UnitAttack&) = default;
  virtual ~UnitAttack() = default;

  BasicId defender;
  char attack_type = ATT_CANT;
  int32_t damage = 0;
  std::vector<TerrainValue> terrain_bonus;
  int32_t probability = 0;
  bool change_into = false;
  BasicId change_type;
};

// The process-wide default move costs of categories a type does not list; set
// from the unit database read or copied last.
void set_default_move_costs(int32_t air, int32_t orbital, int32_t ground);
int32_t default_air_move_cost();
int32_t default_orbital_move_cost();
int32_t default_ground_move_cost();

class UnitType {
 public:
  UnitType() = default;
  // Copies are deep (the strings are duplicated), as copy_from makes them.
  UnitType(const UnitType& other);
  UnitType& operator=(const UnitType& other);
  virtual ~UnitType();

  void copy_from(const UnitType& other);

  bool is_air() const { return class_info == UC_AIR; }
  bool is_orbital() const { return class_info == UC_ORBITAL; }
  bool is_ground_level() const {
    return class_info == UC_GROUND || class_info == UC_LAND_ONLY || class_info == UC_SEA_ONLY;
  }
  bool is_sea_only() const { return class_info == UC_SEA_ONLY; }
  bool is_land_only() const { return class_info == UC_LAND_ONLY; }
  bool is_sub_level() const { return class_info == UC_SUB_LEVEL; }

  // The cost of a terrain category; the class default when the category is not listed.
  int32_t move_cost(const TerrainCategory& category) const;
  int32_t move_cost_of(uint16_t category_id) const;
  bool can_enter(uint16_t category_id) const;
  int32_t siege_defender_value(BasicId type) const;
  int experience_level(int32_t hits) const;
  // A copy of the entry for the defender, or an ATT_CANT entry naming it.
  UnitAttack find_move_attack(BasicId defender) const;
  // With letter 0: whether any entry is not ATT_CANT.
  bool has_move_attack(char letter) const;
  bool has_range_attack(char letter) const;

  // Replaces an owned string with a copy of text (null clears).
  static void set_string(char*& field, const char* text);

  UnitClass class_info = UC_GROUND;
  BasicId basic_id = unnamed_type_id();
  std::vector<TypeValuePair> production;
  bool is_producer = false;
  std::vector<TypeValue> construction;
  bool is_constructor = false;
  std::vector<TypeValue> repair;
  int32_t icon_set = 0;
  char* long_name = nullptr;
  char* short_name = nullptr;
  char* abbreviation = nullptr;
  char* description = nullptr;  // lines joined by CR LF
  char* move_sound = nullptr;
  char* fire_sound = nullptr;
  char* death_sound = nullptr;
  int32_t speed = 1;
  int32_t range = 0;
  bool uses_roads = false;
  std::vector<TerrainValue> move_costs;  // INT_MAX = impassable
  int32_t base_scan[4] = {0, 0, 0, 0};  // indexed by SightClass
  std::vector<TypeValuePair> scan_ranges;
  bool scan_while_loaded = false;
  int32_t portage_value = 1;
  int32_t portage_capacity = 0;  // INT_MAX = unlimited
  bool load_not_moving_only = false;
  bool drop_unhosted_only = false;
  bool unload_hosted_only = false;
  bool sentry_loaded = false;
  bool override_terrain = false;
  int32_t boarding_cost = 1;
  bool cannot_drop_units = false;
  bool can_land = false;
  int32_t land_combat_factor = 0;
  std::vector<uint16_t> land_terrain;
  std::vector<TransportEntry> can_carry;
  bool can_disband = true;
  bool ignore_type = false;
  std::vector<UnitAttack> move_attacks;
  std::vector<UnitAttack> range_attacks;
  int32_t fire_range = 0;
  int32_t fire_damage = 0;
  int32_t damage = 1;
  int32_t max_strength = 1;
  bool ignore_terrain_on_defense = false;
  bool consumed_on_attack = false;
  bool can_dig_in = false;
  bool dig_in_siege_bonus = false;
  std::vector<TypeValue> siege_defenders;
  bool defensive_fire = false;
  bool is_city_type = false;
  int32_t supply_cost = 1;
  int32_t idle_value = 1;
  int32_t producing_value = 1;
  bool can_exploit = false;
  int32_t exploit_value = 0;
  bool can_supply = false;
  int32_t supply_value = 0;
  bool can_reenter = false;
  int32_t reentry_speed = 0;
  int32_t reentry_range = 0;
  int32_t reentry_cost = 0;
  bool can_launch = false;
  bool can_detonate = false;
  bool is_nuke = false;
  int32_t proven_hits = 10;
  int32_t hardened_hits = 20;
  bool allow_hosted_fire = false;
  bool allow_hosted_bombard = false;
  bool can_dive = false;
  bool can_dive_crippled = false;
  bool dive_changes_type = false;
  bool can_rise = false;
  BasicId dive_type = unnamed_type_id();
  bool rise_changes_type = false;
  BasicId rise_type = unnamed_type_id();
  bool allow_sub_below = false;
  bool move_attack_sub_level = false;
  bool range_attack_sub_level = false;
  bool can_morph = false;
  bool morph_while_hosted = false;
  BasicId morph_type = unnamed_type_id();
  bool morph_changes_name = true;
  char* morph_language = nullptr;
  bool builds_roads = false;
  bool destroys_roads = false;
  std::vector<TerrainValue> road_times;
  bool builds_mines = false;
  int32_t mine_build_time = 0;
  bool scans_mines = false;
  bool disables_mines = false;
  int32_t mine_disable_time = 0;
  int32_t buy_points = 1;

 private:
  void free_strings();
};

// After reading a type and after the type editor saves one: a city type always
// overrides terrain, does not move, boards at cost 1 or more and stays at ground level.
void normalize_city_type(UnitType& type);

// The name of a map level (0 and 1 orbital, 2 overflight, 3 ground, 4 sub-ground).
const char* level_name(int level);
