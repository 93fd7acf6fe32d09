/*
 * Checks the reader and writer of the unit database text file against each other and against
 * layouts fixed by hand. Builder functions fill a UnitDB in memory, FileFixture writes it to a
 * temporary folder or loads edited text from there, and the expect_same helpers compare two
 * databases field by field. Most damage and edge cases start from one small hand-written file in
 * which a single piece is replaced or cut off. The last test ties the database file of the test
 * installation to what the writer makes of a builder's data. A load also sets default move costs
 * that live outside the UnitDB, so they outlast the database that set them.
 */
#include "settings/unit_db_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "settings/unit_db_texts.h"
#include "tests/support/temp_install.h"

// Value comparisons for the list records (internal to this test).
static bool operator==(const TypeValuePair& a, const TypeValuePair& b) {
  return a.type == b.type && a.value == b.value && a.value2 == b.value2;
}
// These operators stay outside the unnamed namespace because the vector comparison inside
// EXPECT_EQ looks them up in the namespace of the record types. Inside the unnamed namespace they
// would not be found from there.
static bool operator==(const TypeValue& a, const TypeValue& b) { return a.type == b.type && a.value == b.value; }
// The flags and the repair amount all count. Entries are compared one by one in list order, so a
// reordered list is a difference.
static bool operator==(const TransportEntry& a, const TransportEntry& b) {
  return a.type == b.type && a.stops == b.stops && a.refuels == b.refuels && a.repair == b.repair &&
         a.default_load == b.default_load;
}
static bool operator==(const TerrainValue& a, const TerrainValue& b) {
  return a.terrain == b.terrain && a.value == b.value;
}
// terrain_bonus is itself a list, compared element by element through the TerrainValue operator.
// Two attacks with the same bonuses in another order are therefore unequal.
static bool operator==(const UnitAttack& a, const UnitAttack& b) {
  return a.defender == b.defender && a.attack_type == b.attack_type && a.damage == b.damage &&
         a.terrain_bonus == b.terrain_bonus && a.probability == b.probability && a.change_into == b.change_into &&
         a.change_type == b.change_type;
}

namespace {

// If either pointer is null, the check is that both are, so null and an empty string count as
// different. The arguments are evaluated more than once and must have no side effects. The
// do-while wrapper makes the whole macro a single statement.
#define EXPECT_STREQ_OR_NULL(x, y)                                   \
  do {                                                               \
    if ((x) == nullptr || (y) == nullptr)                            \
      EXPECT_EQ((x) == nullptr, (y) == nullptr) << #x;               \
    else                                                             \
      EXPECT_STREQ((x), (y)) << #x;                                  \
  } while (0)

// Uses only non-fatal checks, so one run lists each differing field, and the trace names the type
// by the two characters of its id. A field added to UnitType needs a line here, or the round-trip
// tests will not notice when the file loses it.
void expect_same_type(const UnitType& a, const UnitType& b) {
  SCOPED_TRACE(std::string("type ") + static_cast<char>(a.basic_id.FirstChar()) +
               static_cast<char>(a.basic_id.SecondChar()));
  EXPECT_EQ(a.class_info, b.class_info) << "class_info";
  EXPECT_EQ(a.basic_id, b.basic_id) << "basic_id";
  EXPECT_EQ(a.production, b.production) << "production";
  EXPECT_EQ(a.is_producer, b.is_producer) << "is_producer";
  EXPECT_EQ(a.construction, b.construction) << "construction";
  EXPECT_EQ(a.is_constructor, b.is_constructor) << "is_constructor";
  EXPECT_EQ(a.repair, b.repair) << "repair";
  EXPECT_EQ(a.icon_set, b.icon_set) << "icon_set";
  EXPECT_STREQ_OR_NULL(a.long_name, b.long_name);
  EXPECT_STREQ_OR_NULL(a.short_name, b.short_name);
  EXPECT_STREQ_OR_NULL(a.abbreviation, b.abbreviation);
  EXPECT_STREQ_OR_NULL(a.description, b.description);
  EXPECT_STREQ_OR_NULL(a.move_sound, b.move_sound);
  EXPECT_STREQ_OR_NULL(a.fire_sound, b.fire_sound);
  EXPECT_STREQ_OR_NULL(a.death_sound, b.death_sound);
  EXPECT_EQ(a.speed, b.speed) << "speed";
  EXPECT_EQ(a.range, b.range) << "range";
  EXPECT_EQ(a.uses_roads, b.uses_roads) << "uses_roads";
  EXPECT_EQ(a.move_costs, b.move_costs) << "move_costs";
  // The four slots are checked separately, and the slot number is added to the message.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.base_scan[i], b.base_scan[i]) << "base_scan" << i;
  EXPECT_EQ(a.scan_ranges, b.scan_ranges) << "scan_ranges";
  EXPECT_EQ(a.scan_while_loaded, b.scan_while_loaded) << "scan_while_loaded";
  EXPECT_EQ(a.portage_value, b.portage_value) << "portage_value";
  EXPECT_EQ(a.portage_capacity, b.portage_capacity) << "portage_capacity";
  EXPECT_EQ(a.load_not_moving_only, b.load_not_moving_only) << "load_not_moving_only";
  EXPECT_EQ(a.drop_unhosted_only, b.drop_unhosted_only) << "drop_unhosted_only";
  EXPECT_EQ(a.unload_hosted_only, b.unload_hosted_only) << "unload_hosted_only";
  EXPECT_EQ(a.sentry_loaded, b.sentry_loaded) << "sentry_loaded";
  EXPECT_EQ(a.override_terrain, b.override_terrain) << "override_terrain";
  EXPECT_EQ(a.boarding_cost, b.boarding_cost) << "boarding_cost";
  EXPECT_EQ(a.cannot_drop_units, b.cannot_drop_units) << "cannot_drop_units";
  EXPECT_EQ(a.can_land, b.can_land) << "can_land";
  EXPECT_EQ(a.land_combat_factor, b.land_combat_factor) << "land_combat_factor";
  EXPECT_EQ(a.land_terrain, b.land_terrain) << "land_terrain";
  EXPECT_EQ(a.can_carry, b.can_carry) << "can_carry";
  EXPECT_EQ(a.can_disband, b.can_disband) << "can_disband";
  EXPECT_EQ(a.ignore_type, b.ignore_type) << "ignore_type";
  EXPECT_EQ(a.move_attacks, b.move_attacks) << "move_attacks";
  EXPECT_EQ(a.range_attacks, b.range_attacks) << "range_attacks";
  EXPECT_EQ(a.fire_range, b.fire_range) << "fire_range";
  EXPECT_EQ(a.fire_damage, b.fire_damage) << "fire_damage";
  EXPECT_EQ(a.damage, b.damage) << "damage";
  EXPECT_EQ(a.max_strength, b.max_strength) << "max_strength";
  EXPECT_EQ(a.ignore_terrain_on_defense, b.ignore_terrain_on_defense) << "ignore_terrain_on_defense";
  EXPECT_EQ(a.consumed_on_attack, b.consumed_on_attack) << "consumed_on_attack";
  EXPECT_EQ(a.can_dig_in, b.can_dig_in) << "can_dig_in";
  EXPECT_EQ(a.dig_in_siege_bonus, b.dig_in_siege_bonus) << "dig_in_siege_bonus";
  EXPECT_EQ(a.siege_defenders, b.siege_defenders) << "siege_defenders";
  EXPECT_EQ(a.defensive_fire, b.defensive_fire) << "defensive_fire";
  EXPECT_EQ(a.is_city_type, b.is_city_type) << "is_city_type";
  EXPECT_EQ(a.supply_cost, b.supply_cost) << "supply_cost";
  EXPECT_EQ(a.idle_value, b.idle_value) << "idle_value";
  EXPECT_EQ(a.producing_value, b.producing_value) << "producing_value";
  EXPECT_EQ(a.can_exploit, b.can_exploit) << "can_exploit";
  EXPECT_EQ(a.exploit_value, b.exploit_value) << "exploit_value";
  EXPECT_EQ(a.can_supply, b.can_supply) << "can_supply";
  EXPECT_EQ(a.supply_value, b.supply_value) << "supply_value";
  EXPECT_EQ(a.can_reenter, b.can_reenter) << "can_reenter";
  EXPECT_EQ(a.reentry_speed, b.reentry_speed) << "reentry_speed";
  EXPECT_EQ(a.reentry_range, b.reentry_range) << "reentry_range";
  EXPECT_EQ(a.reentry_cost, b.reentry_cost) << "reentry_cost";
  EXPECT_EQ(a.can_launch, b.can_launch) << "can_launch";
  EXPECT_EQ(a.can_detonate, b.can_detonate) << "can_detonate";
  EXPECT_EQ(a.is_nuke, b.is_nuke) << "is_nuke";
  EXPECT_EQ(a.proven_hits, b.proven_hits) << "proven_hits";
  EXPECT_EQ(a.hardened_hits, b.hardened_hits) << "hardened_hits";
  EXPECT_EQ(a.allow_hosted_fire, b.allow_hosted_fire) << "allow_hosted_fire";
  EXPECT_EQ(a.allow_hosted_bombard, b.allow_hosted_bombard) << "allow_hosted_bombard";
  EXPECT_EQ(a.can_dive, b.can_dive) << "can_dive";
  EXPECT_EQ(a.can_dive_crippled, b.can_dive_crippled) << "can_dive_crippled";
  EXPECT_EQ(a.dive_changes_type, b.dive_changes_type) << "dive_changes_type";
  EXPECT_EQ(a.can_rise, b.can_rise) << "can_rise";
  EXPECT_EQ(a.dive_type, b.dive_type) << "dive_type";
  EXPECT_EQ(a.rise_changes_type, b.rise_changes_type) << "rise_changes_type";
  EXPECT_EQ(a.rise_type, b.rise_type) << "rise_type";
  EXPECT_EQ(a.allow_sub_below, b.allow_sub_below) << "allow_sub_below";
  EXPECT_EQ(a.move_attack_sub_level, b.move_attack_sub_level) << "move_attack_sub_level";
  EXPECT_EQ(a.range_attack_sub_level, b.range_attack_sub_level) << "range_attack_sub_level";
  EXPECT_EQ(a.can_morph, b.can_morph) << "can_morph";
  EXPECT_EQ(a.morph_while_hosted, b.morph_while_hosted) << "morph_while_hosted";
  EXPECT_EQ(a.morph_type, b.morph_type) << "morph_type";
  EXPECT_EQ(a.morph_changes_name, b.morph_changes_name) << "morph_changes_name";
  EXPECT_STREQ_OR_NULL(a.morph_language, b.morph_language);
  EXPECT_EQ(a.builds_roads, b.builds_roads) << "builds_roads";
  EXPECT_EQ(a.destroys_roads, b.destroys_roads) << "destroys_roads";
  EXPECT_EQ(a.road_times, b.road_times) << "road_times";
  EXPECT_EQ(a.builds_mines, b.builds_mines) << "builds_mines";
  EXPECT_EQ(a.mine_build_time, b.mine_build_time) << "mine_build_time";
  EXPECT_EQ(a.scans_mines, b.scans_mines) << "scans_mines";
  EXPECT_EQ(a.disables_mines, b.disables_mines) << "disables_mines";
  EXPECT_EQ(a.mine_disable_time, b.mine_disable_time) << "mine_disable_time";
  EXPECT_EQ(a.buy_points, b.buy_points) << "buy_points";
}

// Walks both containers in step, with only the first one tested for its end. The size check must
// therefore come first and must be fatal, or the second iterator could run past its end. It also
// relies on both containers iterating in the same order.
void expect_same_icon_sets(const UnitDB& a, const UnitDB& b) {
  ASSERT_EQ(a.icon_sets.size(), b.icon_sets.size());
  for (auto ia = a.icon_sets.begin(), ib = b.icon_sets.begin(); ia != a.icon_sets.end(); ++ia, ++ib) {
    const IconSet& x = *ia->second;
    const IconSet& y = *ib->second;
    // The key and the number stored in the set are checked separately, since they are two copies
    // of one value and could drift apart.
    EXPECT_EQ(ia->first, ib->first);
    EXPECT_EQ(x.number, y.number);
    EXPECT_STREQ_OR_NULL(x.images[0], y.images[0]);
    EXPECT_STREQ_OR_NULL(x.images[1], y.images[1]);
    // Fatal, because the loop below uses the first list's size to index both lists.
    ASSERT_EQ(x.efficiency.size(), y.efficiency.size());
    for (size_t i = 0; i < x.efficiency.size(); ++i) {
      EXPECT_EQ(x.efficiency[i].value, y.efficiency[i].value);
      EXPECT_STREQ_OR_NULL(x.efficiency[i].images[0], y.efficiency[i].images[0]);
      EXPECT_STREQ_OR_NULL(x.efficiency[i].images[1], y.efficiency[i].images[1]);
    }
  }
}

// Leaves out vers and directory: tests that care about the version check it themselves, and the
// reader leaves directory to its caller.
void expect_same_header(const UnitDB& a, const UnitDB& b) {
  EXPECT_STREQ_OR_NULL(a.db_name, b.db_name);
  EXPECT_STREQ_OR_NULL(a.icon_name, b.icon_name);
  EXPECT_EQ(a.lock, b.lock);
  EXPECT_EQ(a.bomb, b.bomb);
  EXPECT_EQ(a.bombard, b.bombard);
  EXPECT_EQ(a.mine, b.mine);
  EXPECT_EQ(a.charges, b.charges);
  EXPECT_EQ(a.kmine, b.kmine);
  EXPECT_EQ(a.kroad, b.kroad);
  EXPECT_EQ(a.ovflt, b.ovflt);
  EXPECT_EQ(a.orb, b.orb);
  EXPECT_EQ(a.grnd, b.grnd);
  EXPECT_EQ(a.road, b.road);
}

// Types are compared by position, so their order in the file matters too. A fatal check ends only
// the helper it stands in: after a mismatch in the icon sets, the types are still compared.
void expect_same_db(const UnitDB& a, const UnitDB& b) {
  expect_same_header(a, b);
  expect_same_icon_sets(a, b);
  ASSERT_EQ(a.types.size(), b.types.size());
  for (size_t i = 0; i < a.types.size(); ++i) expect_same_type(*a.types[i], *b.types[i]);
}

// Takes the pointer by reference because the call replaces it. It serves the strings of UnitDB and
// IconSet as well as those of UnitType.
void set(char*& field, const char* text) { UnitType::set_string(field, text); }

// Starts a type with its id doubling as the abbreviation; builders that want another abbreviation
// set it again afterwards. The object comes from new and is meant to be handed to
// UnitDB::add_type, as nothing in these tests deletes it.
UnitType* new_type(const char* id, const char* long_name, const char* short_name) {
  auto* t = new UnitType();
  t->basic_id = BasicId(id);
  set(t->long_name, long_name);
  set(t->short_name, short_name);
  set(t->abbreviation, id);
  t->mine_build_time = -1;  // what a clear Build Mines flag reads back as
  t->mine_disable_time = -1;
  return t;
}

// change_into and change_type stay as the UnitAttack constructor leaves them. The round trip
// compares them too, so the reader has to arrive at the same values for an attack without a type
// change.
UnitAttack attack(char letter, const char* defender, int32_t prob, int32_t damage = 0,
                  std::vector<TerrainValue> bonus = {}) {
  UnitAttack a(letter, BasicId(defender), prob);
  a.damage = damage;
  a.terrain_bonus = std::move(bonus);
  return a;
}

// With a null into, change_into is false and change_type falls back to the defender. For example,
// capture('s', "AR", 40, nullptr, 0) carries AR as its change_type. The reader must fill in the
// same id, or the exact comparison after a round trip fails.
UnitAttack capture(char letter, const char* defender, int32_t prob, const char* into, int32_t damage) {
  UnitAttack a(letter, BasicId(defender), prob);
  a.damage = damage;
  a.change_into = into != nullptr;
  a.change_type = BasicId(into ? into : defender);
  return a;
}

// A type whose every field differs from the default, in a form the file keeps.
UnitType* rich_type() {
  // Many values here come back only because a flag beside them is set, such as production with
  // is_producer, dive_type with dive_changes_type and mine_build_time with builds_mines. Clearing
  // such a flag makes the round trip lose the value, as ValuesTheFileDoesNotCarry shows.
  UnitType* t = new_type("RX", "Rich Example", "Rich");
  t->class_info = UC_ORBITAL;
  t->is_producer = true;
  // The second entry names the type itself, so an id in a list may refer to the type being
  // defined.
  t->production = {{BasicId("IN"), 6, 4}, {BasicId("RX"), 3, 3}};
  t->is_constructor = true;
  t->construction = {{BasicId("IN"), 5}};
  t->repair = {{BasicId("IN"), 2}, {BasicId("RX"), -1}};
  t->icon_set = 7;
  set(t->abbreviation, "Rx.");
  set(t->description, "Line one\r\nLine two\r\nLine three");
  set(t->move_sound, "move.wav");
  set(t->fire_sound, "fire.wav");
  set(t->death_sound, "death.wav");
  t->speed = 5;
  t->range = 12;
  t->uses_roads = true;
  t->move_costs = {{'L', 1}, {'h', 2}, {'W', INT_MAX}, {0xFFFF, 3}};
  t->base_scan[0] = 1;
  t->base_scan[1] = 2;
  t->base_scan[2] = 3;
  t->base_scan[3] = 4;
  t->scan_ranges = {{BasicId("IN"), 5, SIGHT_SUB}, {BasicId("RX"), 2, SIGHT_GROUND}};
  t->scan_while_loaded = true;
  t->portage_value = 3;
  t->portage_capacity = INT_MAX;
  t->load_not_moving_only = true;
  t->drop_unhosted_only = true;
  t->unload_hosted_only = true;
  t->sentry_loaded = true;
  t->override_terrain = true;
  t->boarding_cost = 2;
  t->cannot_drop_units = true;
  t->can_land = true;
  t->land_combat_factor = 40;
  t->land_terrain = {'L', 'P', 0xFFFF};
  // The order of the last two members differs from the file: here the repair amount comes before
  // the default-load flag, while the file puts the flag first. The first entry is therefore
  // written as [IN,T,F,T,12].
  t->can_carry = {{BasicId("IN"), true, false, 12, true}, {BasicId("RX"), false, true, 0, false}};
  // False is the telling value here, because a type that leaves this field alone is written with
  // T, as the small database shows.
  t->can_disband = false;
  t->ignore_type = true;
  // Between them the four attacks cover a terrain bonus, a type change with damage, damage alone,
  // and a capture that changes nothing.
  t->move_attacks = {attack('K', "IN", 60, 0, {{'L', 10}, {'h', -5}}), capture('C', "CI", 80, "CV", 5),
                     attack('B', "RX", 50, 30), capture('s', "AR", 40, nullptr, 0)};
  // Written as IN[X=20={CAT_BLANK@4|}]RX[Y=30=(7)]: a bonus list goes in braces and damage in
  // parentheses. The first attack has zero damage and gets no parentheses.
  t->range_attacks = {attack('X', "IN", 20, 0, {{0xFFFF, 4}}), attack('Y', "RX", 30, 7)};
  t->fire_range = 6;
  t->fire_damage = 9;
  t->damage = 3;
  t->max_strength = 8;
  t->ignore_terrain_on_defense = true;
  t->consumed_on_attack = true;
  t->can_dig_in = true;
  t->dig_in_siege_bonus = true;
  t->siege_defenders = {{BasicId("IN"), 4}};
  t->defensive_fire = true;
  t->supply_cost = 2;
  t->idle_value = 3;
  t->producing_value = 4;
  t->can_exploit = true;
  t->exploit_value = 5;
  t->can_supply = true;
  t->supply_value = 6;
  t->can_reenter = true;
  t->reentry_speed = 7;
  t->reentry_range = 8;
  t->reentry_cost = 9;
  t->can_launch = true;
  t->can_detonate = true;
  t->is_nuke = true;
  t->proven_hits = 3;
  t->hardened_hits = 6;
  t->allow_hosted_fire = true;
  t->allow_hosted_bombard = true;
  t->can_dive = true;
  t->can_dive_crippled = true;
  t->dive_changes_type = true;
  t->dive_type = BasicId("IN");
  t->can_rise = true;
  t->rise_changes_type = true;
  t->rise_type = BasicId("RX");
  t->allow_sub_below = true;
  t->move_attack_sub_level = true;
  t->range_attack_sub_level = true;
  t->can_morph = true;
  t->morph_while_hosted = true;
  t->morph_type = BasicId("IN");
  // The reader gives true when the file says nothing, so only false shows that the letter was
  // really written and read.
  t->morph_changes_name = false;
  set(t->morph_language, "Runic");
  t->builds_roads = true;
  t->destroys_roads = true;
  t->road_times = {{'L', 2}, {'f', 4}};
  t->builds_mines = true;
  t->mine_build_time = 3;
  t->scans_mines = true;
  t->disables_mines = true;
  t->mine_disable_time = 2;
  t->buy_points = 25;
  return t;
}

// A city type as it comes out of normalisation.
UnitType* city_type() {
  // The reader forces speed 0 and override_terrain on a type with the city flag. Both are set here
  // so that the type compares equal after a round trip; any other value would come back changed.
  UnitType* t = new_type("CI", "City", "City");
  t->is_city_type = true;
  t->override_terrain = true;
  t->speed = 0;
  t->is_producer = true;
  t->production = {{BasicId("IN"), 3, 2}};
  t->portage_capacity = INT_MAX;
  t->can_carry = {{BasicId("IN"), false, true, 1, false}};
  t->can_disband = false;
  t->max_strength = 4;
  return t;
}

// Every string null.
UnitType* bare_type() {
  // Bypasses new_type, which would fill in the names. The mine times still need -1, because that
  // is what the reader leaves when the mine flags are clear.
  auto* t = new UnitType();
  t->basic_id = BasicId("BA");
  t->mine_build_time = -1;
  t->mine_disable_time = -1;
  return t;
}

void build_rich_db(UnitDB& db) {
  set(db.db_name, "Rich");
  set(db.icon_name, "RichIcons");
  db.lock = 77;
  db.bomb = 2;
  db.bombard = 3;
  db.mine = 40;
  db.charges = 5;
  db.kmine = 30;
  db.kroad = 20;
  // ovflt, orb and grnd differ from one another on purpose: LoadingSetsTheDefaultMoveCosts expects
  // 2, 3 and 4 back and would miss a mix-up if they were equal.
  db.ovflt = 2;
  db.orb = 3;
  db.grnd = 4;
  db.road = 2;
  auto* seven = new IconSet(7, "rx.bmp");
  set(seven->images[1], "rx_l.bmp");
  seven->efficiency.emplace_back("rx75.bmp", "rx75_l.bmp", 75);
  // A regular image without a loaded one, so an efficiency entry with one null name takes part in
  // the round trip.
  seven->efficiency.emplace_back("rx25.bmp", nullptr, 25);
  db.icon_sets[7] = seven;
  db.icon_sets[2] = new IconSet(2, "city.bmp");
  // The rich type must stay first: Version390FileHasNoCannotDropLetter reads its flags through
  // types.at(0).
  db.add_type(rich_type());
  db.add_type(city_type());
  db.add_type(bare_type());
}

// Gives a test its own temporary folder. Written databases go to UnitDB.ini and edited text to
// in.ini by default, so loading a variant does not overwrite the file the writer made.
struct FileFixture {
  testsupport::TempDir dir;
  std::string path(const char* name = "UnitDB.ini") const { return dir.file(name); }
  // Returns the bytes of the file just written, for comparing or editing. The check is an EXPECT
  // because the fatal ASSERT forms cannot be used in a function that returns a value.
  std::string write(const UnitDB& db, const char* name = "UnitDB.ini") const {
    EXPECT_TRUE(write_unit_db(path(name).c_str(), db));
    return testsupport::read_file(path(name));
  }
  // Returns the load result unchecked, since many callers expect something other than a complete
  // load.
  UnitDbLoad load_text(const std::string& text, UnitDB& db, const char* name = "in.ini") const {
    testsupport::write_file(path(name), text);
    return load_unit_db(path(name).c_str(), db);
  }
};

// Replaces the first occurrence of `from`, which must be there.
std::string replace_once(std::string text, const std::string& from, const std::string& to) {
  // A missing pattern is reported as a failure and the text is returned unchanged. Without that
  // report, a change to the file layout would turn the edited cases into plain loads of the
  // unedited file.
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Each line ends in CR LF, the last one included, which is how the writer ends its lines.
std::string lines(std::initializer_list<const char*> list) {
  std::string out;
  for (const char* l : list) out += std::string(l) + "\r\n";
  return out;
}

}  // namespace

namespace {

// The layout of the file, line by line, for a small database.
const std::string kMiniFile = lines({
    "# DB Name #",
    "Mini",
    "# Icon Name #",
    "MiniIcons",
    "# Basic Data [lock][bomb][bombard][mine][charges][kmine][kroad][ovflt][orb][grnd][road][vers] #",
    "[5][1][1][50][2][50][50][1][1][1][1][391]",
    "ICON_DATA_BEGINS",
    "1",
    "#Icon Data Set ##",
    "1",
    "[a.bmp] <-Regular",
    "[NULL] <-Loaded",
    "#Efficiency Graphics#",
    "1",
    "# Efficiency Value #",
    "[50]",
    "[b.bmp] <-Regular",
    "[NULL] <-Loaded",
    "ICON_DATA_ENDS",
    "UNIT_DATA_BEGINS",
    "1",
    "#############################[Infantry]########################",
    "#Type Id#",
    "IN",
    "# Names (l-s-a-desc) #",
    "Infantry",
    "Inf",
    "I",
    "Foot soldiers",
    "#END_DESC#",
    "#Mv Sound File#",
    "march.wav",
    "#F Sound File#",
    "NULL",
    "#D Sound File#",
    "NULL",
    "#Class Info#",
    "1",
    "#Producer Info#",
    "F",
    "NULL",
    "#Constructor Info#",
    "F",
    "NULL",
    "#Repair Info#",
    "NULL",
    "#Icon Data#",
    "1",
    "#[Speed][Range][Road Use]#",
    "[1][0][T]",
    "#Movement Allowances->CAT[COST](no show default to 1)#",
    "W[I]h[2]",
    "# base scan ranges[SUB][GRND][OVFLT][ORB] #",
    "[0][1][0][0]",
    "# Scan while loaded #",
    "F",
    "# Portage [val][cap] #",
    "[1][0]",
    "# Load Not Moving Only #",
    "F",
    "# Unload While Hosted Only #",
    "F",
    "# Can Only Drop Un-Hosted #",
    "FF",
    "# Sentry Loaded Units #",
    "F",
    "# Override Terrain Restrictions #",
    "F",
    "# Boarding Cost #",
    "1",
    "# [Can Land][combat factor] #",
    "[F][0]",
    "# Land Terrain #",
    "NULL",
    "# CanCarry [id,stop,refuel,def-ld,rep amt] #",
    "NULL",
    "# CanDisband #",
    "T",
    "# IgnoreType #",
    "F",
    "# Move Combat - [damage][max str] #",
    "[1][1]",
    "# Ignore Terrain On Defense #",
    "F",
    "# Consumed On Attack #",
    "F",
    "# Can Dig-In #",
    "T",
    "# Gives Dig-In Bonus in Siege #",
    "F",
    "# Siege Defenders - type[value] #",
    "NULL",
    "# Attacks - type[attack data] #",
    "IN[K=60={h@10|}]",
    "# Range Fire - [range][damage] #",
    "[0][0]",
    "# Range Attacks - unit type[attack data] #",
    "NULL",
    "# Allow Hosted Fire #",
    "F",
    "# Allow Hosted Bombard #",
    "F",
    "# Defensive Fire Capable #",
    "F",
    "# Is a \"City Type\" #",
    "F",
    "# Can Exploit (Ground Only) #",
    "F",
    "# Can Supply #",
    "F",
    "# Supply Data[unit cost][np val][p value][exp value][sup value] #",
    "[1][1][1][0][0]",
    "# Can Reenter #",
    "F",
    "# Reentry [speed][range][cost] #",
    "[0][0][0]",
    "# Can Launch #",
    "F",
    "# Can Detonate #",
    "F",
    "# Is a Nuke #",
    "F",
    "# Hits To Exp Level [2][3] #",
    "[10][20]",
    "# Can Dive #",
    "F",
    "# Can Dive Crippled #",
    "F",
    "# Dive Change Type T/F[TYPE] #",
    "F",
    "# Can Rise #",
    "F",
    "# Rise Change Type T/F[TYPE] #",
    "F",
    "# Allow Sub Below #",
    "F",
    "# Move Attack Sub Level #",
    "F",
    "# Range Attack Sub Level #",
    "F",
    "# Can Morph T/F[hosted][type][language][change name] #",
    "F",
    "# Builds Roads #",
    "F",
    "# Destroys Roads #",
    "F",
    "# Road Times #",
    "NULL",
    "# Unit Scan Ranges[type][sight type][range] #",
    "NULL",
    "# Build Mines T/F[time] #",
    "F",
    "# Scan Mines #",
    "F",
    "# Disable Mines T/F[time] #",
    "F",
    "# Buy Points Cost #",
    "2",
    "UNIT_DATA_ENDS",
});

// The in-memory twin of kMiniFile; a change to one needs the matching change in the other.
// Whatever is not set here relies on the defaults of UnitDB, IconSet and UnitType, so a changed
// default also shows up as a difference from the fixed text.
void build_mini_db(UnitDB& db) {
  set(db.db_name, "Mini");
  set(db.icon_name, "MiniIcons");
  // The only number of the basic data line that is set; the rest of
  // [5][1][1][50][2][50][50][1][1][1][1] comes from a fresh UnitDB.
  db.lock = 5;
  auto* one = new IconSet(1, "a.bmp");
  one->efficiency.emplace_back("b.bmp", nullptr, 50);
  db.icon_sets[1] = one;
  UnitType* in = new_type("IN", "Infantry", "Inf");
  set(in->abbreviation, "I");
  set(in->description, "Foot soldiers");
  set(in->move_sound, "march.wav");
  in->class_info = UC_LAND_ONLY;
  in->icon_set = 1;
  in->uses_roads = true;
  // Written as W[I]h[2], so the order of the entries matters for the byte comparison.
  in->move_costs = {{'W', INT_MAX}, {'h', 2}};
  // This slot is the second of the four on the scan line, giving [0][1][0][0].
  in->base_scan[SIGHT_GROUND] = 1;
  in->can_dig_in = true;
  // Becomes IN[K=60={h@10|}]: the letter, the probability, then the bonus with its terrain and
  // value.
  in->move_attacks = {attack('K', "IN", 60, 0, {{'h', 10}})};
  in->buy_points = 2;
  db.add_type(in);
}

// A byte-for-byte comparison, so a changed label, line order or line ending fails even if the
// reader would still accept it.
TEST(UnitDbFileTest, WriterProducesTheHandBuiltLayout) {
  FileFixture f;
  UnitDB db;
  build_mini_db(db);
  EXPECT_EQ(f.write(db), kMiniFile);
}

// Reads text that the writer had no part in. A round trip alone would not reveal a mistake that
// reader and writer share, such as two fields swapped in both.
TEST(UnitDbFileTest, ReaderTakesTheHandBuiltLayout) {
  FileFixture f;
  UnitDB expected;
  build_mini_db(expected);
  UnitDB db;
  ASSERT_EQ(f.load_text(kMiniFile, db), UnitDbLoad::complete);
  expect_same_db(db, expected);
  EXPECT_EQ(db.vers, 391);
  EXPECT_EQ(db.directory, nullptr);  // the caller sets it
}

// Compares twice: first the fields, then the bytes of a second write. The second comparison can
// catch a loss in a value that the helpers do not look at.
TEST(UnitDbFileTest, EveryFieldSurvivesARoundTrip) {
  FileFixture f;
  UnitDB db;
  build_rich_db(db);
  const std::string first = f.write(db);

  UnitDB back;
  ASSERT_EQ(load_unit_db(f.path().c_str(), back), UnitDbLoad::complete);
  expect_same_db(back, db);
  EXPECT_EQ(back.vers, 391);

  // Writing what was read gives the same bytes.
  EXPECT_EQ(f.write(back, "again.ini"), first);
}

// Pins the spelling of the unusual values, which a round trip cannot do because it passes with any
// spelling both sides agree on. TT is drop_unhosted_only followed by cannot_drop_units, and
// T[T][IN][Runic][F] is the morph flag followed by hosted, type, language and name change.
TEST(UnitDbFileTest, RoundTripKeepsTheSpecialForms) {
  FileFixture f;
  UnitDB db;
  build_rich_db(db);
  const std::string text = f.write(db);
  for (const char* form : {"[3][U]", "TT\r\n", "T[IN]\r\n", "T[RX]\r\n", "T[T][IN][Runic][F]\r\n", "T[3]\r\n",
                           "T[2]\r\n", "L[1]h[2]W[I]CAT_BLANK[3]", "[L][P][CAT_BLANK]", "[IN,T,F,T,12][RX,F,T,F,0]",
                           "IN[X=20={CAT_BLANK@4|}]RX[Y=30=(7)]", "Line one\r\nLine two\r\nLine three\r\n#END_DESC#",
                           "#############################[NULL]########################"})
    EXPECT_NE(text.find(form), std::string::npos) << form;
}

// Records which values are lost on saving, so that the loss is a known rule: data behind a clear
// flag is not written, and the reader puts its own default in its place.
TEST(UnitDbFileTest, ValuesTheFileDoesNotCarry) {
  FileFixture f;
  UnitDB db;
  UnitType* t = new_type("LO", "Lossy", "Lossy");
  t->production = {{BasicId("LO"), 1, 1}};  // flag clear: not saved
  t->construction = {{BasicId("LO"), 1}};
  t->dive_type = BasicId("LO");
  t->rise_type = BasicId("LO");
  t->morph_type = BasicId("LO");
  t->morph_changes_name = false;
  t->mine_build_time = 5;
  t->mine_disable_time = 6;
  // An attack with this letter loses its probability and its terrain bonus: 25 comes back as 0 and
  // the bonus list comes back empty.
  UnitAttack cant = attack(ATT_CANT, "LO", 25, 0, {{'L', 1}});
  UnitAttack kill = attack('K', "LO", 30);
  // change_into is not set, so this id has no place in the file and comes back as a default
  // BasicId.
  kill.change_type = BasicId("ZZ");
  t->move_attacks = {cant, kill};
  db.add_type(t);
  f.write(db);

  UnitDB back;
  ASSERT_EQ(load_unit_db(f.path().c_str(), back), UnitDbLoad::complete);
  // Uses at() so that a missing type throws and fails the test instead of reading past the end of
  // the list.
  const UnitType& r = *back.types.at(0);
  EXPECT_TRUE(r.production.empty());
  EXPECT_TRUE(r.construction.empty());
  // Two asterisks are the id the reader leaves when the flag of a dive, rise or morph change is
  // clear.
  EXPECT_EQ(r.dive_type, BasicId("**"));
  EXPECT_EQ(r.rise_type, BasicId("**"));
  EXPECT_EQ(r.morph_type, BasicId("**"));
  EXPECT_TRUE(r.morph_changes_name);
  EXPECT_EQ(r.mine_build_time, -1);
  EXPECT_EQ(r.mine_disable_time, -1);
  ASSERT_EQ(r.move_attacks.size(), 2u);
  EXPECT_EQ(r.move_attacks[0].probability, 0);
  EXPECT_TRUE(r.move_attacks[0].terrain_bonus.empty());
  EXPECT_EQ(r.move_attacks[1].change_type, BasicId());
}

// A null string is written as the word NULL and must come back as a null pointer, not as that
// text. This covers header names, images, sounds, type names and the morph language.
TEST(UnitDbFileTest, NullTextMeansNoStringEverywhere) {
  FileFixture f;
  UnitDB db;
  auto* set_without_names = new IconSet(3, nullptr);
  set_without_names->efficiency.emplace_back(nullptr, nullptr, 10);
  db.icon_sets[3] = set_without_names;
  UnitType* t = bare_type();
  // Without this flag the morph line would be a plain F and the null language would never reach
  // the file.
  t->can_morph = true;  // morph language null
  db.add_type(t);
  const std::string text = f.write(db);
  EXPECT_NE(text.find("# DB Name #\r\nNULL\r\n# Icon Name #\r\nNULL\r\n"), std::string::npos);
  EXPECT_NE(text.find("[NULL] <-Regular\r\n[NULL] <-Loaded"), std::string::npos);

  UnitDB back;
  set(back.db_name, "old name");
  ASSERT_EQ(load_unit_db(f.path().c_str(), back), UnitDbLoad::complete);
  expect_same_db(back, db);
  // The name was filled before the load, so it is null only if the reader replaces the old string
  // instead of skipping it.
  EXPECT_EQ(back.db_name, nullptr);
  const IconSet& s = *back.icon_sets.at(3);
  EXPECT_EQ(s.images[0], nullptr);
  EXPECT_EQ(s.efficiency.at(0).images[0], nullptr);
  EXPECT_EQ(back.types.at(0)->morph_language, nullptr);
  EXPECT_EQ(back.types.at(0)->description, nullptr);
}

TEST(UnitDbFileTest, Version390FileHasNoCannotDropLetter) {
  FileFixture f;
  UnitDB db;
  build_rich_db(db);
  // Cuts the version off the basic data line, whose last three numbers are grnd, road and vers. A
  // file without that number is read as version 390.
  std::string text = replace_once(f.write(db), "[4][2][391]", "[4][2]");

  UnitDB back;
  ASSERT_EQ(f.load_text(text, back), UnitDbLoad::complete);
  EXPECT_TRUE(back.types.at(0)->drop_unhosted_only);
  // The file still says TT for this type, but in version 390 only the first letter has a meaning,
  // so the second is not applied.
  EXPECT_FALSE(back.types.at(0)->cannot_drop_units);  // "TT" in the file
  // A finished load reports 391 whatever the file said. The shortened file below shows that 390
  // stands until the types are read.
  EXPECT_EQ(back.vers, 391);

  // Before the types are read the file's own version stands.
  UnitDB cut;
  EXPECT_EQ(f.load_text(text.substr(0, text.find("UNIT_DATA_BEGINS")), cut), UnitDbLoad::incomplete);
  EXPECT_EQ(cut.vers, 390);
  EXPECT_EQ(cut.road, 2);
}

// The file is cut before the icon data, so each load ends as incomplete, yet the header values
// read so far must already be in place. Road values of 0 and -4 become 1, a missing version counts
// as 390, and [9] sets the lock and leaves the other numbers alone.
TEST(UnitDbFileTest, BasicDataEdgeValues) {
  FileFixture f;
  struct Case {
    const char* line;
    int32_t road, vers, lock, grnd;
  } cases[] = {
      {"[5][1][1][50][2][50][50][1][1][1][0][391]", 1, 391, 5, 1},
      {"[5][1][1][50][2][50][50][1][1][1][-4][391]", 1, 391, 5, 1},
      {"[5][1][1][50][2][50][50][1][1][7][1][391]", 1, 391, 5, 7},
      {"[5][1][1][50][2][50][50][1][1][1]", 1, 390, 5, 1},
      {"[9]", 1, 390, 9, 1},  // missing numbers keep their values
      {"", 1, 390, 0, 1},
  };
  for (const Case& c : cases) {
    std::string text = replace_once(kMiniFile, "[5][1][1][50][2][50][50][1][1][1][1][391]", c.line);
    text = text.substr(0, text.find("ICON_DATA_BEGINS"));
    UnitDB db;
    EXPECT_EQ(f.load_text(text, db), UnitDbLoad::incomplete) << c.line;
    EXPECT_EQ(db.road, c.road) << c.line;
    EXPECT_EQ(db.vers, c.vers) << c.line;
    EXPECT_EQ(db.lock, c.lock) << c.line;
    EXPECT_EQ(db.grnd, c.grnd) << c.line;
    // The default ground cost follows grnd even when the load does not finish: the line with 7 in
    // that position must give 7 here.
    EXPECT_EQ(default_ground_move_cost(), c.grnd) << c.line;
  }
  // The costs stay in force after the test, and the last case need not leave the usual values, so
  // all three are put back to 1.
  set_default_move_costs(1, 1, 1);
}

TEST(UnitDbFileTest, LoadingSetsTheDefaultMoveCosts) {
  FileFixture f;
  UnitDB db;
  build_rich_db(db);
  f.write(db);
  UnitDB back;
  ASSERT_EQ(load_unit_db(f.path().c_str(), back), UnitDbLoad::complete);
  // Air takes its cost from ovflt, orbital from orb and ground from grnd.
  EXPECT_EQ(default_air_move_cost(), 2);
  EXPECT_EQ(default_orbital_move_cost(), 3);
  EXPECT_EQ(default_ground_move_cost(), 4);
  set_default_move_costs(1, 1, 1);
}

// Each case changes one value line of kMiniFile and looks only at the fields which that line
// feeds. The label is part of the search text because a bare F or NULL occurs many times, and the
// first match would be the wrong line.
TEST(UnitDbFileTest, HandEditedValueLines) {
  FileFixture f;
  struct Case {
    const char* from;
    const char* to;
    std::function<void(const UnitType&)> check;
  } cases[] = {
      {"# Portage [val][cap] #\r\n[1][0]", "# Portage [val][cap] #\r\n[2][U]",
       [](const UnitType& t) {
         EXPECT_EQ(t.portage_value, 2);
         // The letter U in the capacity place stands for INT_MAX.
         EXPECT_EQ(t.portage_capacity, INT_MAX);
       }},
      {"# Can Morph T/F[hosted][type][language][change name] #\r\nF",
       "# Can Morph T/F[hosted][type][language][change name] #\r\nT[F][XY][lang]",
       [](const UnitType& t) {
         EXPECT_TRUE(t.can_morph);
         EXPECT_FALSE(t.morph_while_hosted);
         EXPECT_EQ(t.morph_type, BasicId("XY"));
         EXPECT_STREQ(t.morph_language, "lang");
         // The edited line stops after the language, and a missing last bracket means true.
         EXPECT_TRUE(t.morph_changes_name);
       }},
      {"# Can Morph T/F[hosted][type][language][change name] #\r\nF",
       "# Can Morph T/F[hosted][type][language][change name] #\r\nf[T][XY][lang][F]",
       [](const UnitType& t) {
         EXPECT_FALSE(t.can_morph);
         // A lower-case f is not a set flag, and the brackets after it are then ignored: the type
         // stays at two asterisks although the line says XY.
         EXPECT_EQ(t.morph_type, BasicId("**"));
       }},
      {"Foot soldiers\r\n", "Foot soldiers\r\nin three\r\nlines\r\n",
       [](const UnitType& t) { EXPECT_STREQ(t.description, "Foot soldiers\r\nin three\r\nlines"); }},
      {"# [Can Land][combat factor] #\r\n[F][0]", "# [Can Land][combat factor] #\r\nT",
       [](const UnitType& t) {
         EXPECT_TRUE(t.can_land);
         // A bare T without the second bracket sets the flag and gives a factor of 0.
         EXPECT_EQ(t.land_combat_factor, 0);
       }},
      {"# Can Only Drop Un-Hosted #\r\nFF", "# Can Only Drop Un-Hosted #\r\nT",
       [](const UnitType& t) {
         EXPECT_TRUE(t.drop_unhosted_only);
         // One letter instead of two sets the first flag and leaves the second clear, even in a
         // version 391 file.
         EXPECT_FALSE(t.cannot_drop_units);
       }},
      {"# Dive Change Type T/F[TYPE] #\r\nF", "# Dive Change Type T/F[TYPE] #\r\nT[SUB]",
       [](const UnitType& t) {
         EXPECT_TRUE(t.dive_changes_type);
         // An id has two characters, so SUB is cut to SU.
         EXPECT_EQ(t.dive_type, BasicId("SU"));
       }},
      {"# Disable Mines T/F[time] #\r\nF", "# Disable Mines T/F[time] #\r\nT[4]",
       [](const UnitType& t) {
         EXPECT_TRUE(t.disables_mines);
         EXPECT_EQ(t.mine_disable_time, 4);
       }},
      {"#Producer Info#\r\nF\r\nNULL", "#Producer Info#\r\nF\r\nAR[6,4]",
       [](const UnitType& t) {
         EXPECT_FALSE(t.is_producer);
         // The writer saves NULL when the producer flag is clear, so a list beside an F can only
         // come from an edited file.
         ASSERT_EQ(t.production.size(), 1u);  // parsed whatever the flag says
       }},
      {"# Is a \"City Type\" #\r\nF", "# Is a \"City Type\" #\r\nT",
       [](const UnitType& t) {
         EXPECT_TRUE(t.is_city_type);
         EXPECT_EQ(t.class_info, UC_LAND_ONLY);
         // The file gives speed 1 and F for the terrain override; the city flag overrules both and
         // leaves the class as it was read.
         EXPECT_EQ(t.speed, 0);
         EXPECT_TRUE(t.override_terrain);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    UnitDB db;
    ASSERT_EQ(f.load_text(replace_once(kMiniFile, c.from, c.to), db), UnitDbLoad::complete);
    // Fatal, because the check below uses the first type directly.
    ASSERT_EQ(db.types.size(), 1u);
    c.check(*db.types[0]);
  }
}

TEST(UnitDbFileTest, LaterIconSetWithSameNumberReplacesEarlier) {
  FileFixture f;
  // The count tells the reader how many sets follow, so it has to be raised along with adding the
  // second set.
  std::string text = replace_once(kMiniFile, "ICON_DATA_BEGINS\r\n1\r\n", "ICON_DATA_BEGINS\r\n2\r\n");
  text = replace_once(text, "ICON_DATA_ENDS", "#Icon Data Set ##\r\n1\r\n[c.bmp] <-Regular\r\n[d.bmp] <-Loaded\r\n"
                                              "#Efficiency Graphics#\r\n0\r\nICON_DATA_ENDS");
  UnitDB db;
  ASSERT_EQ(f.load_text(text, db), UnitDbLoad::complete);
  ASSERT_EQ(db.icon_sets.size(), 1u);
  EXPECT_STREQ(db.icon_sets[1]->images[0], "c.bmp");
  EXPECT_STREQ(db.icon_sets[1]->images[1], "d.bmp");
  // The earlier set had one efficiency entry. An empty list shows that the later set takes its
  // place entirely instead of being merged into it.
  EXPECT_TRUE(db.icon_sets[1]->efficiency.empty());
}

// Loads each prefix of the rich file, from no bytes to the whole. For each length it works out how
// many types have arrived in full and expects exactly those, unchanged, with nothing of a
// half-read type added.
TEST(UnitDbFileTest, EveryTruncationLoadsWhatIsComplete) {
  FileFixture f;
  UnitDB db;
  build_rich_db(db);
  const std::string full = f.write(db);

  // Where each type's last line ends: a type counts once its line feed is in.
  std::vector<size_t> type_ends;
  // From the label, the first line feed ends the label line and the next ends the value line; one
  // past that is the length needed. With the label at p and the value 25, the two line feeds are
  // at p+20 and p+24, so the type counts from a length of p+25.
  for (size_t at = full.find("# Buy Points Cost #"); at != std::string::npos;
       at = full.find("# Buy Points Cost #", at + 1))
    type_ends.push_back(full.find('\n', full.find('\n', at) + 1) + 1);
  ASSERT_EQ(type_ends.size(), db.types.size());

  for (size_t n = 0; n <= full.size(); ++n) {
    UnitDB back;
    UnitDbLoad result = f.load_text(full.substr(0, n), back);
    size_t expected_types = 0;
    while (expected_types < type_ends.size() && type_ends[expected_types] <= n) ++expected_types;
    ASSERT_EQ(back.types.size(), expected_types) << "cut at " << n;
    // Having all the types is enough for a complete load, so a file that lacks only its
    // UNIT_DATA_ENDS line still counts as complete.
    ASSERT_EQ(result, expected_types == db.types.size() ? UnitDbLoad::complete : UnitDbLoad::incomplete)
        << "cut at " << n;
    for (size_t i = 0; i < expected_types; ++i) expect_same_type(*back.types[i], *db.types[i]);
    // The icon data stands before the types, so once a single type is in, the icon sets must all
    // be there.
    if (expected_types > 0) expect_same_icon_sets(back, db);
    // The helpers report without stopping the test, so this ends the loop at the first bad length
    // instead of repeating the same failure for thousands of others.
    ASSERT_FALSE(testing::Test::HasFailure()) << "cut at " << n;
  }
}

// Puts 1 to 12 random edits into the rich file for each of 400 rounds. Any load result is
// accepted: the point is that the reader returns and leaves a database whose containers still fit
// together.
TEST(UnitDbFileTest, GarbledFilesNeverCrash) {
  FileFixture f;
  UnitDB db;
  build_rich_db(db);
  const std::string full = f.write(db);
  // Made of characters that the format itself uses, so that the edits hit brackets, flags, numbers
  // and line ends. It contains a zero byte on purpose, hence sizeof minus one below: strlen would
  // stop at that byte, and plain sizeof would add the terminator.
  const char noise[] = "[]{}()=@|,#TFUI-0123456789\n\r\0 NULLCAT_BLANK";
  // The fixed seed gives the same edits on each run, so a failing round can be repeated.
  std::mt19937 rng(20261221);
  for (int round = 0; round < 400; ++round) {
    std::string text = full;
    const int edits = 1 + static_cast<int>(rng() % 12);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text[at] = noise[rng() % (sizeof noise - 1)]; break;
        // Removes up to 40 characters; near the end of the text, erase stops at the end by itself.
        case 1: text.erase(at, 1 + rng() % 40); break;
        default: text.insert(at, 1, noise[rng() % (sizeof noise - 1)]); break;
      }
      // The next edit takes a remainder by the text's size, which must not be zero.
      if (text.empty()) text = "x";
    }
    UnitDB back;
    f.load_text(text, back);
    // Not an equality, which leaves room for damaged text in which two types carry the same id.
    EXPECT_LE(back.types_by_id.size(), back.types.size());
  }
}

// Each tail promises far more entries than follow. The reader must run out of text and report an
// incomplete load, without first setting aside room for the number it was told.
TEST(UnitDbFileTest, HugeCountsAreNotTrusted) {
  FileFixture f;
  const std::string head = kMiniFile.substr(0, kMiniFile.find("ICON_DATA_BEGINS"));
  for (const char* tail : {"ICON_DATA_BEGINS\r\n2147483647\r\n", "ICON_DATA_BEGINS\r\n0\r\nICON_DATA_ENDS\r\n"
                                                                  "UNIT_DATA_BEGINS\r\n2147483647\r\n",
                           "ICON_DATA_BEGINS\r\n1\r\n#Icon Data Set ##\r\n1\r\n[a] <-Regular\r\n[b] <-Loaded\r\n"
                           "#Efficiency Graphics#\r\n2000000000\r\n# Efficiency Value #\r\n[5]\r\n"}) {
    UnitDB db;
    EXPECT_EQ(f.load_text(head + tail, db), UnitDbLoad::incomplete) << tail;
    // In the third tail an icon set has begun, but its efficiency list breaks off, so the
    // unfinished set must not be kept.
    EXPECT_TRUE(db.icon_sets.empty());
    EXPECT_TRUE(db.types.empty());
  }
  // A negative count is no entries; the reading goes on.
  UnitDB db;
  std::string text = replace_once(kMiniFile, "#Efficiency Graphics#\r\n1\r\n# Efficiency Value #\r\n[50]\r\n"
                                             "[b.bmp] <-Regular\r\n[NULL] <-Loaded\r\n",
                                  "#Efficiency Graphics#\r\n-3\r\n");
  EXPECT_EQ(f.load_text(text, db), UnitDbLoad::complete);
  ASSERT_EQ(db.icon_sets.size(), 1u);
  EXPECT_TRUE(db.icon_sets[1]->efficiency.empty());
}

// Icon, image and sound names become file names in the database's folder: a name
// that reaches outside it stops the reading, keeping what was read before.
TEST(UnitDbFileTest, FileNamesThatAreNotPlainNamesAreRefused) {
  FileFixture f;
  // The last two members say how far the reading got before the refusal: whether the icon name was
  // stored, and how many icon sets were finished.
  struct Case {
    const char* from;
    const char* to;
    bool icon_name_read;
    size_t icon_sets;
  } cases[] = {
      {"# Icon Name #\r\nMiniIcons", "# Icon Name #\r\n..\\Other", false, 0},
      {"# Icon Name #\r\nMiniIcons", "# Icon Name #\r\nMini/Icons", false, 0},
      {"[a.bmp] <-Regular", "[..\\a.bmp] <-Regular", true, 0},
      {"[a.bmp] <-Regular", "[C:a.bmp] <-Regular", true, 0},
      {"[NULL] <-Loaded", "[sub/a.bmp] <-Loaded", true, 0},
      {"[b.bmp] <-Regular", "[b\tc.bmp] <-Regular", true, 0},
      {"[50]\r\n[b.bmp] <-Regular\r\n[NULL] <-Loaded", "[50]\r\n[b.bmp] <-Regular\r\n[..] <-Loaded", true, 0},
      {"march.wav", "..\\..\\march.wav", true, 1},
      {"#F Sound File#\r\nNULL", "#F Sound File#\r\n/tmp/bang.wav", true, 1},
      {"#D Sound File#\r\nNULL", "#D Sound File#\r\nD:boom.wav", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    UnitDB db;
    // A refused name has its own result, so a caller can tell it from a file that is merely cut
    // short.
    EXPECT_EQ(f.load_text(replace_once(kMiniFile, c.from, c.to), db), UnitDbLoad::bad_name);
    EXPECT_STREQ(db.db_name, "Mini");
    if (c.icon_name_read)
      EXPECT_STREQ(db.icon_name, "MiniIcons");
    else
      EXPECT_EQ(db.icon_name, nullptr);
    // A bad image name drops its whole set, even when it stands in an efficiency entry after good
    // names. A bad sound name comes later, so the one set is kept, but the type it belongs to is
    // not added.
    EXPECT_EQ(db.icon_sets.size(), c.icon_sets);
    EXPECT_TRUE(db.types.empty());
  }
  // Blanks, dots and "NULL" are all plain.
  UnitDB db;
  // Dots inside a name are accepted, while the name made of two dots alone is refused above.
  std::string text = replace_once(kMiniFile, "march.wav", "Quick March.v2.wav");
  text = replace_once(text, "[a.bmp] <-Regular", "[my icon.bmp] <-Regular");
  ASSERT_EQ(f.load_text(text, db), UnitDbLoad::complete);
  EXPECT_STREQ(db.types[0]->move_sound, "Quick March.v2.wav");
  EXPECT_STREQ(db.icon_sets[1]->images[0], "my icon.bmp");
}

// A file that cannot be opened must leave the database exactly as it was, so a caller can try to
// load without losing what it holds. A null path gives the same result as a missing file.
TEST(UnitDbFileTest, MissingAndUnwritableFiles) {
  FileFixture f;
  UnitDB db;
  set(db.db_name, "kept");
  db.bomb = 9;
  EXPECT_EQ(load_unit_db(f.path("absent.ini").c_str(), db), UnitDbLoad::not_opened);
  EXPECT_STREQ(db.db_name, "kept");
  EXPECT_EQ(db.bomb, 9);
  EXPECT_EQ(load_unit_db(nullptr, db), UnitDbLoad::not_opened);

  // The writer does not create missing folders; it reports the failure through its return value.
  EXPECT_FALSE(write_unit_db((f.dir.path() + "/no/such/folder/UnitDB.ini").c_str(), db));
  EXPECT_FALSE(write_unit_db(nullptr, db));

  // Only the names already read change when the header is cut short.
  UnitDB cut;
  cut.bomb = 9;
  EXPECT_EQ(f.load_text(lines({"# DB Name #", "Cut", "# Icon Name #"}), cut), UnitDbLoad::incomplete);
  EXPECT_STREQ(cut.db_name, "Cut");
  EXPECT_EQ(cut.icon_name, nullptr);
  // The basic data line was never reached, so the value set before the load stays.
  EXPECT_EQ(cut.bomb, 9);
}

}  // namespace

namespace {

// The small database of the test installation, built here and written by the
// writer; the checked-in file must be exactly what the writer makes of it.
void build_testbed_db(UnitDB& db) {
  set(db.db_name, "Testbed");
  set(db.icon_name, "Testbed");
  auto* city_icons = new IconSet(1, "city.bmp");
  city_icons->efficiency.emplace_back("city_50.bmp", nullptr, 50);
  db.icon_sets[1] = city_icons;
  db.icon_sets[2] = new IconSet(2, "infantry.bmp");
  auto* transport_icons = new IconSet(3, "transport.bmp");
  set(transport_icons->images[1], "transport_loaded.bmp");
  db.icon_sets[3] = transport_icons;
  db.icon_sets[4] = new IconSet(4, "fighter.bmp");

  UnitType* ci = new_type("CI", "City", "City");
  set(ci->description, "A city.\r\nProduces and repairs units.");
  ci->is_city_type = true;
  ci->override_terrain = true;
  ci->speed = 0;
  ci->icon_set = 1;
  ci->is_producer = true;
  // Refers to TR and FI before they are added. The entries hold ids, so the order in which types
  // are added does not matter here.
  ci->production = {{BasicId("IN"), 3, 2}, {BasicId("TR"), 6, 5}, {BasicId("FI"), 5, 4}};
  ci->repair = {{BasicId("IN"), 1}, {BasicId("FI"), 1}};
  ci->can_carry = {{BasicId("IN"), false, false, 1, false}, {BasicId("FI"), false, true, 1, false}};
  ci->portage_capacity = INT_MAX;
  ci->base_scan[SIGHT_GROUND] = 1;
  ci->base_scan[SIGHT_OVERFLIGHT] = 1;
  ci->can_disband = false;
  ci->max_strength = 4;
  ci->supply_cost = 0;
  ci->buy_points = 30;
  db.add_type(ci);

  UnitType* in = new_type("IN", "Infantry", "Infantry");
  set(in->description, "Foot soldiers.");
  set(in->move_sound, "march.wav");
  in->class_info = UC_LAND_ONLY;
  in->icon_set = 2;
  in->uses_roads = true;
  in->move_costs = {{'S', INT_MAX}, {'s', INT_MAX}, {'K', 3}, {'M', 2}, {'h', 2}, {'f', 2}};
  in->base_scan[SIGHT_GROUND] = 1;
  // The capture names no new type, so the defender's own id, CI, is stored as the change type.
  in->move_attacks = {attack('K', "IN", 50), capture('C', "CI", 70, nullptr, 0)};
  in->max_strength = 2;
  in->can_dig_in = true;
  in->buy_points = 5;
  db.add_type(in);

  UnitType* tr = new_type("TR", "Transport", "Transport");
  set(tr->description, "Carries infantry over water.");
  tr->class_info = UC_SEA_ONLY;
  tr->icon_set = 3;
  tr->speed = 4;
  tr->move_costs = {{'S', 1}, {'s', 1}, {'r', 2}};
  tr->base_scan[SIGHT_GROUND] = 2;
  tr->portage_capacity = 4;
  // This entry is what the can_carry question at the end of the installation test depends on.
  tr->can_carry = {{BasicId("IN"), true, false, 0, true}};
  tr->move_attacks = {attack('K', "TR", 30)};
  tr->max_strength = 3;
  tr->buy_points = 10;
  db.add_type(tr);

  UnitType* fi = new_type("FI", "Fighter", "Fighter");
  set(fi->description, "A fast aircraft with little fuel.");
  fi->class_info = UC_AIR;
  fi->icon_set = 4;
  fi->speed = 8;
  fi->range = 3;
  fi->base_scan[SIGHT_GROUND] = 2;
  fi->base_scan[SIGHT_OVERFLIGHT] = 3;
  fi->can_land = true;
  fi->land_combat_factor = 50;
  fi->land_terrain = {'C', 'N'};
  // The last attack has damage and a terrain bonus together, a mix that the rich type does not
  // contain.
  fi->move_attacks = {attack('K', "FI", 50), attack('B', "IN", 40, 30), attack('B', "TR", 35, 25, {{'s', 5}})};
  fi->max_strength = 2;
  fi->buy_points = 15;
  db.add_type(fi);
}

// The expected bytes come from a fresh write of the built database, so a change to the writer or
// to the builder above fails here until the installed file is replaced by the new output.
TEST(UnitDbFileTest, TestInstallationDatabaseIsTheWritersOutput) {
  const std::string installed =
      testsupport::install_template_dir() + "/Data/DB/Unit/Testbed/UnitDB.ini";
  UnitDB built;
  build_testbed_db(built);
  testsupport::TempDir dir;
  ASSERT_TRUE(write_unit_db(dir.file("UnitDB.ini").c_str(), built));
  const std::string expected = testsupport::read_file(dir.file("UnitDB.ini"));
  const std::string actual = testsupport::read_file(installed);
  // The texts are compared with a plain condition, so a mismatch gives one short message with the
  // path of the fresh file instead of a dump of both texts.
  if (actual != expected) {
    // Leaves the fresh file in the build tree for a maintainer to check in.
    testsupport::write_file(std::string(QUORVALE_BINARY_DIR) + "/Testbed_UnitDB.ini", expected);
    ADD_FAILURE() << installed << " differs from the writer's output; see "
                  << QUORVALE_BINARY_DIR << "/Testbed_UnitDB.ini";
  }

  // Runs after a mismatch as well, because ADD_FAILURE does not end the test. It then tells
  // whether the installed file differs in content or only in how it is written.
  UnitDB loaded;
  ASSERT_EQ(load_unit_db(installed.c_str(), loaded), UnitDbLoad::complete);
  expect_same_db(loaded, built);
  for (const char* id : {"CI", "IN", "TR", "FI"}) EXPECT_NE(loaded.find_type(BasicId(id)), nullptr) << id;
  // Comes after the comparison, so that the loaded data is checked as the reader left it. The
  // expected 4 matches the four types the builder adds.
  EXPECT_EQ(loaded.prepare_for_game(), 4);
  EXPECT_TRUE(loaded.can_carry(BasicId("TR"), BasicId("IN")));
}

}  // namespace
