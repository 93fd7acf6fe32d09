// The unit database in memory: the "Basic Data" header, the icon sets and the
// unit types, looked up by type id.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/basic_id.h"
#include "settings/unit_type.h"

// One extra Regular/Loaded image pair, shown at an efficiency value.
class EfficiencyImages {
 public:
  EfficiencyImages() = default;
  EfficiencyImages(const char* regular, const char* loaded, int32_t efficiency);
  EfficiencyImages(const EfficiencyImages& other);
  EfficiencyImages& operator=(const EfficiencyImages& other);
  ~EfficiencyImages();

  char* images[2] = {nullptr, nullptr};  // [0] "Regular", [1] "Loaded"; null = none
  int32_t value = 0;
};

class IconSet {
 public:
  IconSet(int32_t set_number, const char* regular);
  IconSet(const IconSet& other);
  IconSet& operator=(const IconSet& other);
  virtual ~IconSet();

  // The names that are not null, efficiency pairs included.
  int image_count() const;

  int32_t number = 0;
  char* images[2] = {nullptr, nullptr};  // [0] "Regular", [1] "Loaded"; null = none
  std::vector<EfficiencyImages> efficiency;
};

class UnitDB {
 public:
  UnitDB() = default;
  UnitDB(const UnitDB&) = delete;  // copy_from makes the deep copies
  UnitDB& operator=(const UnitDB&) = delete;
  virtual ~UnitDB();

  void clear();
  // Takes ownership; a second type with the same id replaces the first in the index only.
  void add_type(UnitType* type);
  void remove_type(BasicId id);
  void copy_from(const UnitDB& source);
  // Drops entries naming absent types and raises the derived maxima; returns the type count.
  int prepare_for_game();

  UnitType* find_type(BasicId id) const;
  bool is_producer(BasicId id) const;
  bool is_constructor(BasicId id) const;
  void list_city_types(std::vector<UnitType*>& list) const;
  // Image files the icon sets name that are missing from `directory`.
  void collect_icon_files(std::vector<std::string>& list) const;

  bool can_carry(BasicId carrier, BasicId cargo) const;
  bool carry_stops_cargo(BasicId carrier, BasicId cargo) const;
  bool carry_refuels(BasicId carrier, BasicId cargo) const;
  int32_t carry_repair_amount(BasicId carrier, BasicId cargo) const;
  // A copy of the attacker's entry, or a default entry (defender none, ATT_CANT).
  UnitAttack find_move_attack(BasicId attacker, BasicId defender) const;
  UnitAttack find_range_attack(BasicId attacker, BasicId defender) const;
  bool can_range_attack(BasicId attacker, BasicId defender) const;
  bool can_land_on(BasicId type, uint16_t category_id) const;

  // level: the spotter's map level (0 orbital, 1 re-entry, 2 overflight, 3 ground,
  // 4 sub-ground). -1 when the spotter cannot scan from that level (or is unknown).
  int32_t max_scan_range(BasicId type, int level) const;
  int32_t scan_range(BasicId spotter, int level, BasicId target, int sight_class) const;

  int32_t bomb = 1;
  int32_t bombard = 1;
  int32_t mine = 50;
  int32_t charges = 2;
  int32_t kmine = 50;
  int32_t kroad = 50;
  int32_t ovflt = 1;
  int32_t orb = 1;
  int32_t grnd = 1;
  int32_t road = 1;
  int32_t vers = 0;
  int32_t lock = 0;
  std::vector<UnitType*> types;  // owned, file order
  char* db_name = nullptr;
  std::map<int32_t, IconSet*> icon_sets;  // owned, by set number
  // Derived maxima. (The largest scan range is named apart from the
  // max_scan_range lookup above.)
  int32_t largest_scan_range = -1;
  int32_t max_fire_range = 0;
  int32_t max_speed = 0;
  char* directory = nullptr;
  char* icon_name = nullptr;
  std::map<int, UnitType*> types_by_id;  // index of `types`, not owning

 private:
  const TransportEntry* find_carry_entry(BasicId carrier, BasicId cargo) const;
  bool has_type(BasicId id) const;
};
