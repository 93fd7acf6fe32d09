/*
 * Keeps the unit types and icon sets of one database in memory, owns them and answers questions
 * about them by type id. Types enter through add_type, which fills both the owning list and the id
 * index; the lookups by id go through the index, while prepare_for_game tests against the list.
 * That step belongs after the last type is added, because it drops references to types it cannot
 * find. copy_from empties the target and rebuilds it from deep copies, and the destructor
 * withdraws the database from current_unit_db before freeing anything.
 */
#include "settings/unit_db.h"

#include <algorithm>

#include "settings/current_unit_db.h"
#include "settings/util.h"

// Not owned, and null while no database is current. Readers must allow for null, since destroying
// the current database resets it.
const UnitDB* current_unit_db = nullptr;

void set_current_unit_db(const UnitDB* db) { current_unit_db = db; }

// Resets the pointer only if it still refers to this database, so destroying a temporary copy
// leaves the current one in place.
void release_current_unit_db(const UnitDB* db) {
  if (current_unit_db == db) current_unit_db = nullptr;
}

// ---- EfficiencyImages, IconSet ----

EfficiencyImages::EfficiencyImages(const char* regular, const char* loaded, int32_t efficiency)
    : value(efficiency) {
  images[0] = dup_string(regular);
  images[1] = dup_string(loaded);
}

// Delegates to the constructor above, so the copy gets its own strings and the two destructors
// never free the same memory.
EfficiencyImages::EfficiencyImages(const EfficiencyImages& other)
    : EfficiencyImages(other.images[0], other.images[1], other.value) {}

EfficiencyImages& EfficiencyImages::operator=(const EfficiencyImages& other) {
  if (this != &other) {
    replace_string(images[0], other.images[0]);
    replace_string(images[1], other.images[1]);
    value = other.value;
  }
  return *this;
}

EfficiencyImages::~EfficiencyImages() {
  free_string(images[0]);
  free_string(images[1]);
}

IconSet::IconSet(int32_t set_number, const char* regular) : number(set_number) {
  images[0] = dup_string(regular);
}

// Copying the vector runs the EfficiencyImages copy constructor for each pair, so those strings
// are duplicated as well.
IconSet::IconSet(const IconSet& other) : number(other.number), efficiency(other.efficiency) {
  images[0] = dup_string(other.images[0]);
  images[1] = dup_string(other.images[1]);
}

IconSet& IconSet::operator=(const IconSet& other) {
  if (this != &other) {
    number = other.number;
    replace_string(images[0], other.images[0]);
    replace_string(images[1], other.images[1]);
    efficiency = other.efficiency;
  }
  return *this;
}

IconSet::~IconSet() {
  free_string(images[0]);
  free_string(images[1]);
}

// For example, a set with only a Regular name and one efficiency pair with both names gives 1 + 2
// = 3.
int IconSet::image_count() const {
  int n = (images[0] ? 1 : 0) + (images[1] ? 1 : 0);
  for (const EfficiencyImages& e : efficiency) n += (e.images[0] ? 1 : 0) + (e.images[1] ? 1 : 0);
  return n;
}

// ---- UnitDB life cycle ----

UnitDB::~UnitDB() {
  // Goes first, so that current_unit_db no longer points here while the contents are being freed.
  release_current_unit_db(this);
  clear();
}

// Frees types, icon sets and names. Numbers such as bomb or max_speed keep their values; copy_from
// overwrites them after its call.
void UnitDB::clear() {
  while (!types.empty()) {
    UnitType* t = types.front();
    // The pointer leaves the list before the type is deleted, so the list holds no freed type at
    // any step.
    types.erase(types.begin());
    delete t;
  }
  for (auto& entry : icon_sets) delete entry.second;
  icon_sets.clear();
  // The index shares its pointers with the list, so it is only emptied and deletes nothing.
  types_by_id.clear();
  free_string(db_name);
  free_string(directory);
  free_string(icon_name);
}

// The index key is taken from basic_id at this moment; changing the id of an added type would
// leave it filed under the old one.
void UnitDB::add_type(UnitType* type) {
  if (!type) return;
  types.push_back(type);
  types_by_id[BasicId::ToInt(type->basic_id)] = type;
}

// An unknown id changes nothing. Otherwise the type is deleted, and pointers to it from find_type
// or list_city_types become invalid.
void UnitDB::remove_type(BasicId id) {
  auto it = std::find_if(types.begin(), types.end(), [&](const UnitType* t) { return t->basic_id == id; });
  if (it == types.end()) return;
  UnitType* t = *it;
  types.erase(it);
  types_by_id.erase(BasicId::ToInt(id));
  delete t;
}

void UnitDB::copy_from(const UnitDB& source) {
  // Without this test, clear would empty the source before it is copied.
  if (this == &source) return;
  clear();
  // The lock is the one header number not taken over; a copy starts at 0.
  lock = 0;
  bomb = source.bomb;
  bombard = source.bombard;
  mine = source.mine;
  charges = source.charges;
  kmine = source.kmine;
  kroad = source.kroad;
  ovflt = source.ovflt;
  orb = source.orb;
  grnd = source.grnd;
  road = source.road;
  vers = source.vers;
  // Uses the values just copied and runs before the first type is created, the same order as in
  // the file reader.
  set_default_move_costs(ovflt, orb, grnd);
  db_name = dup_string(source.db_name);
  directory = dup_string(source.directory);
  icon_name = dup_string(source.icon_name);
  // Going through add_type makes the new index point at the copies and not at the source's types.
  for (const UnitType* t : source.types) add_type(new UnitType(*t));
  for (const auto& entry : source.icon_sets) icon_sets[entry.first] = new IconSet(*entry.second);
  // The maxima are copied as they stand, not worked out again from the types.
  largest_scan_range = source.largest_scan_range;
  max_fire_range = source.max_fire_range;
  max_speed = source.max_speed;
}

bool UnitDB::has_type(BasicId id) const {
  for (const UnitType* t : types)
    if (t->basic_id == id) return true;
  return false;
}

// The list of types itself does not change here, so a type counts as absent or present the same
// way from start to end.
int UnitDB::prepare_for_game() {
  auto absent = [this](BasicId id) { return !has_type(id); };
  for (UnitType* t : types) {
    std::erase_if(t->production, [&](const TypeValuePair& e) { return absent(e.type); });
    std::erase_if(t->construction, [&](const TypeValue& e) { return absent(e.type); });
    std::erase_if(t->can_carry, [&](const TransportEntry& e) { return absent(e.type); });
  }
  for (UnitType* t : types) {
    // The maxima only grow from their present values. From -1, base scans of 1, 2, 4 and 3 raise
    // largest_scan_range to 4.
    for (int32_t r : t->base_scan) largest_scan_range = std::max(largest_scan_range, r);
    for (const TypeValuePair& e : t->scan_ranges) largest_scan_range = std::max(largest_scan_range, e.value);
    // Only types with defensive fire count: a range of 5 without that flag leaves max_fire_range
    // alone.
    if (t->defensive_fire) max_fire_range = std::max(max_fire_range, t->fire_range);
    max_speed = std::max(max_speed, t->speed);
    // With its target gone the morph is switched off and its fields are reset, so no stale id
    // remains.
    if (t->can_morph && absent(t->morph_type)) {
      t->can_morph = false;
      t->morph_type = BasicId();
      t->morph_changes_name = true;
    }
    // A type that rises without changing type names no other type and keeps the ability; diving
    // below works the same way.
    if (t->can_rise && t->rise_changes_type && absent(t->rise_type)) {
      t->can_rise = false;
      t->rise_changes_type = false;
      t->rise_type = BasicId();
    }
    if (t->can_dive && t->dive_changes_type && absent(t->dive_type)) {
      t->can_dive = false;
      t->dive_changes_type = false;
      t->dive_type = BasicId();
    }
    std::erase_if(t->move_attacks, [&](const UnitAttack& a) { return absent(a.defender); });
    std::erase_if(t->range_attacks, [&](const UnitAttack& a) { return absent(a.defender); });
    std::erase_if(t->can_carry, [&](const TransportEntry& e) { return absent(e.type); });
    std::erase_if(t->scan_ranges, [&](const TypeValuePair& e) { return absent(e.type); });
  }
  return static_cast<int>(types.size());
}

// ---- Lookups ----

UnitType* UnitDB::find_type(BasicId id) const {
  // Uses find and not the bracket operator, so asking for an unknown id adds no entry.
  auto it = types_by_id.find(BasicId::ToInt(id));
  return it == types_by_id.end() ? nullptr : it->second;
}

bool UnitDB::is_producer(BasicId id) const {
  const UnitType* t = find_type(id);
  return t && t->is_producer;
}

bool UnitDB::is_constructor(BasicId id) const {
  const UnitType* t = find_type(id);
  return t && t->is_constructor;
}

// Appends without clearing the list first; the types remain owned by the database.
void UnitDB::list_city_types(std::vector<UnitType*>& list) const {
  for (UnitType* t : types)
    if (t->is_city_type) list.push_back(t);
}

void UnitDB::collect_icon_files(std::vector<std::string>& list) const {
  // With directory "db" and name "tank.bmp" the path tested is "db\tank.bmp", but the bare name is
  // listed. A missing file named by two sets is listed twice.
  auto check = [&](const char* name) {
    if (!name) return;
    std::string path = std::string(directory ? directory : "") + "\\" + name;
    if (!file_exists(path.c_str())) list.emplace_back(name);
  };
  for (const auto& entry : icon_sets) {
    const IconSet* set = entry.second;
    check(set->images[0]);
    check(set->images[1]);
    for (const EfficiencyImages& e : set->efficiency) {
      check(e.images[0]);
      check(e.images[1]);
    }
  }
}

// Both types must exist. The result points into the carrier's own list, so it is valid only while
// that list is unchanged.
const TransportEntry* UnitDB::find_carry_entry(BasicId carrier, BasicId cargo) const {
  const UnitType* c = find_type(carrier);
  if (!c || !find_type(cargo)) return nullptr;
  for (const TransportEntry& e : c->can_carry)
    if (e.type == cargo) return &e;
  return nullptr;
}

bool UnitDB::can_carry(BasicId carrier, BasicId cargo) const { return find_carry_entry(carrier, cargo) != nullptr; }

bool UnitDB::carry_stops_cargo(BasicId carrier, BasicId cargo) const {
  const TransportEntry* e = find_carry_entry(carrier, cargo);
  return e && e->stops;
}

bool UnitDB::carry_refuels(BasicId carrier, BasicId cargo) const {
  const TransportEntry* e = find_carry_entry(carrier, cargo);
  return e && e->refuels;
}

int32_t UnitDB::carry_repair_amount(BasicId carrier, BasicId cargo) const {
  const TransportEntry* e = find_carry_entry(carrier, cargo);
  // An amount of 0 can mean no entry or an entry that repairs nothing; can_carry tells them apart.
  return e ? e->repair : 0;
}

namespace {

UnitAttack find_attack(const std::vector<UnitAttack>& list, BasicId defender) {
  for (const UnitAttack& a : list)
    if (a.defender == defender) return a;
  return UnitAttack();
}

// Orbital spotters scan only from orbit or re-entry, sub-level ones only from below ground.
bool level_allows_scan(const UnitType& t, int level) {
  // Types of neither kind pass at every level, even for numbers outside 0 to 4.
  if (t.is_orbital() && level != 0 && level != 1) return false;
  if (t.is_sub_level() && level != 4) return false;
  return true;
}

}  // namespace

UnitAttack UnitDB::find_move_attack(BasicId attacker, BasicId defender) const {
  const UnitType* a = find_type(attacker);
  return a ? find_attack(a->move_attacks, defender) : UnitAttack();
}

UnitAttack UnitDB::find_range_attack(BasicId attacker, BasicId defender) const {
  const UnitType* a = find_type(attacker);
  return a ? find_attack(a->range_attacks, defender) : UnitAttack();
}

bool UnitDB::can_range_attack(BasicId attacker, BasicId defender) const {
  // An unknown attacker, a missing entry and an entry that itself says ATT_CANT all give false.
  return find_range_attack(attacker, defender).attack_type != ATT_CANT;
}

// Both the flag and the listed category are needed, so an empty terrain list means it can land
// nowhere.
bool UnitDB::can_land_on(BasicId type, uint16_t category_id) const {
  const UnitType* t = find_type(type);
  if (!t || !t->can_land) return false;
  return std::find(t->land_terrain.begin(), t->land_terrain.end(), category_id) != t->land_terrain.end();
}

int32_t UnitDB::max_scan_range(BasicId type, int level) const {
  const UnitType* t = find_type(type);
  if (!t || !level_allows_scan(*t, level)) return -1;
  // Takes the best over all sight classes and targets: base scans 1, 2, 4 and 3 with an entry of 6
  // give 6.
  int32_t best = *std::max_element(std::begin(t->base_scan), std::end(t->base_scan));
  for (const TypeValuePair& e : t->scan_ranges) best = std::max(best, e.value);
  return best;
}

int32_t UnitDB::scan_range(BasicId spotter, int level, BasicId target, int sight_class) const {
  const UnitType* t = find_type(spotter);
  if (!t || !level_allows_scan(*t, level)) return -1;
  // An entry for this target and sight class overrides the base scan even when it is lower: base 3
  // with an entry of 1 gives 1.
  for (const TypeValuePair& e : t->scan_ranges)
    if (e.type == target && e.value2 == sight_class) return e.value;
  // Keeps the index inside the four base scans; without it another class would read outside the
  // array.
  if (sight_class < 0 || sight_class > 3) return -1;
  return t->base_scan[sight_class];
}
