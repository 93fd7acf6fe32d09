/*
 * Checks how unit types and the unit database behave on small hand-built data, with no settings
 * file being parsed. The first group works on single UnitType objects: defaults, move costs,
 * attack queries, city normalisation and deep copying. The second fills a UnitDB through add_type
 * and then queries it by id, so a lookup passes through the index before it reaches a type's own
 * lists. Many cases pin down what comes back when nothing matches: null, false, 0, -1 or a blank
 * attack. Default move costs are process-wide state, so tests that change them hold a guard that
 * puts them back.
 */
#include "settings/unit_db.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "settings/terrain_db.h"
#include "tests/support/temp_install.h"

namespace {

// Returns a heap object that callers hand to add_type. No test deletes it afterwards, and none
// uses the pointer again once remove_type or clear has dropped that type.
UnitType* make_type(const char* id, UnitClass cls = UC_GROUND) {
  auto* t = new UnitType();
  t->basic_id = BasicId(id);
  t->class_info = cls;
  return t;
}

// Restores the process-wide default move costs after a test changes them.
struct DefaultCostsGuard {
  // The current costs are read when the guard is constructed, so it has to be declared before
  // anything changes them. Because the restore sits in the destructor, it also runs when a failed
  // ASSERT leaves the test early.
  int32_t air = default_air_move_cost(), orbital = default_orbital_move_cost(), ground = default_ground_move_cost();
  ~DefaultCostsGuard() { set_default_move_costs(air, orbital, ground); }
};

// ---- UnitType ----

TEST(UnitTypeTest, NewTypeDefaults) {
  UnitType t;
  EXPECT_EQ(t.basic_id, BasicId("**"));
  EXPECT_EQ(t.class_info, UC_GROUND);
  EXPECT_EQ(t.speed, 1);
  EXPECT_EQ(t.portage_value, 1);
  EXPECT_EQ(t.portage_capacity, 0);
  EXPECT_EQ(t.boarding_cost, 1);
  EXPECT_EQ(t.damage, 1);
  EXPECT_EQ(t.max_strength, 1);
  EXPECT_EQ(t.supply_cost, 1);
  EXPECT_EQ(t.idle_value, 1);
  EXPECT_EQ(t.producing_value, 1);
  // ExperienceLevels builds its table on these two thresholds, so changing either default means
  // changing that table too.
  EXPECT_EQ(t.proven_hits, 10);
  EXPECT_EQ(t.hardened_hits, 20);
  EXPECT_EQ(t.buy_points, 1);
  EXPECT_TRUE(t.can_disband);
  EXPECT_TRUE(t.morph_changes_name);
  EXPECT_EQ(t.dive_type, BasicId("**"));
  EXPECT_EQ(t.rise_type, BasicId("**"));
  EXPECT_EQ(t.morph_type, BasicId("**"));
  EXPECT_EQ(t.long_name, nullptr);
  EXPECT_EQ(t.morph_language, nullptr);
  for (int32_t r : t.base_scan) EXPECT_EQ(r, 0);
}

// An entry in move_costs decides the cost of its terrain; without one, the unit class selects one
// of the three process-wide defaults. Hills have no entry here and so show the fallback.
TEST(UnitTypeTest, MoveCostFallsBackToClassDefault) {
  DefaultCostsGuard guard;
  // Three different values make a mixed-up class visible. Sea-only and sub-level units have no
  // default of their own and share the ground value, 7.
  set_default_move_costs(3, 5, 7);
  TerrainCategory hills;
  hills.id = 'h';
  TerrainCategory water;
  water.id = 'W';

  struct Case {
    UnitClass cls;
    int32_t expected;
  } cases[] = {{UC_AIR, 3}, {UC_ORBITAL, 5}, {UC_GROUND, 7}, {UC_SEA_ONLY, 7}, {UC_SUB_LEVEL, 7}};
  for (const Case& c : cases) {
    UnitType t;
    t.class_info = c.cls;
    // Two entries for the same terrain show that the first match wins. INT_MAX marks terrain that
    // can't be entered, so can_enter('W') is false; had the second entry counted, the cost would
    // be 4 and entry allowed.
    t.move_costs = {{'W', INT_MAX}, {'W', 4}};
    EXPECT_EQ(t.move_cost(hills), c.expected) << c.cls;
    EXPECT_EQ(t.move_cost(water), INT_MAX) << "the first entry counts";
    EXPECT_FALSE(t.can_enter('W'));
    EXPECT_TRUE(t.can_enter('h'));
  }
}

TEST(UnitTypeTest, ExperienceLevels) {
  UnitType t;
  // Thresholds are inclusive: 9 hits is still level 0, 10 reaches level 1, 19 stays there and 20
  // reaches level 2, which is also where 1000 hits ends up.
  struct Case {
    int32_t hits, level;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 2}, {1000, 2}};
  for (const Case& c : cases) EXPECT_EQ(t.experience_level(c.hits), c.level) << c.hits;
  // With both thresholds at zero, a unit without hits already meets the higher one, so the result
  // has to be the highest level reached and not the first one that matches.
  t.proven_hits = 0;
  t.hardened_hits = 0;
  EXPECT_EQ(t.experience_level(0), 2);
}

TEST(UnitTypeTest, AttackQueries) {
  UnitType t;
  // Argument 0 asks for an attack of whatever type, and ATT_CANT entries don't count as one. A
  // list holding nothing else therefore answers false, although asking for the character '0' does
  // match these entries.
  t.move_attacks = {UnitAttack(ATT_CANT, BasicId("IN"), 0), UnitAttack(ATT_CANT, BasicId("AR"), 0)};
  EXPECT_FALSE(t.has_move_attack(0));
  EXPECT_TRUE(t.has_move_attack('0'));
  EXPECT_FALSE(t.has_move_attack('K'));
  t.range_attacks = {UnitAttack('X', BasicId("IN"), 30)};
  EXPECT_TRUE(t.has_range_attack(0));
  EXPECT_TRUE(t.has_range_attack('X'));
  EXPECT_FALSE(t.has_range_attack('Y'));

  // Two entries against CI: the lookup returns the first in list order, K with 60, and not the one
  // with the higher probability.
  t.move_attacks.push_back(UnitAttack('K', BasicId("CI"), 60));
  t.move_attacks.push_back(UnitAttack('C', BasicId("CI"), 99));
  UnitAttack found = t.find_move_attack(BasicId("CI"));
  EXPECT_EQ(found.attack_type, 'K');
  EXPECT_EQ(found.probability, 60);

  // A miss gives back a blank attack that still names the defender asked for. The database version
  // of this lookup leaves the defender blank instead.
  UnitAttack none = t.find_move_attack(BasicId("ZZ"));
  EXPECT_EQ(none.attack_type, ATT_CANT);
  EXPECT_EQ(none.defender, BasicId("ZZ"));
  EXPECT_EQ(none.probability, 0);
  EXPECT_EQ(none.damage, 0);
  EXPECT_TRUE(none.terrain_bonus.empty());
  EXPECT_EQ(none.change_type, BasicId());

  // Siege values follow the same first-entry rule, so the 9 is never reached; an unlisted defender
  // is worth 0.
  t.siege_defenders = {{BasicId("IN"), 4}, {BasicId("IN"), 9}};
  EXPECT_EQ(t.siege_defender_value(BasicId("IN")), 4);
  EXPECT_EQ(t.siege_defender_value(BasicId("AR")), 0);
}

TEST(UnitTypeTest, NormalizeCityType) {
  // City types lose speed and range, get override_terrain and pay at least 1 for boarding: 0
  // becomes 1, while 3 stays 3. Air, orbital and sub-level classes turn into ground, but sea-only
  // and land-only are kept. The last row is no city type and must come through unchanged, even
  // with its boarding cost of 0.
  struct Case {
    bool city;
    UnitClass cls;
    int32_t boarding;
    UnitClass cls_after;
    int32_t speed_after, boarding_after;
    bool override_after;
  } cases[] = {
      {true, UC_AIR, 0, UC_GROUND, 0, 1, true},
      {true, UC_ORBITAL, 3, UC_GROUND, 0, 3, true},
      {true, UC_SUB_LEVEL, 2, UC_GROUND, 0, 2, true},
      {true, UC_SEA_ONLY, 0, UC_SEA_ONLY, 0, 1, true},
      {true, UC_LAND_ONLY, 1, UC_LAND_ONLY, 0, 1, true},
      {false, UC_AIR, 0, UC_AIR, 4, 0, false},
  };
  for (const Case& c : cases) {
    UnitType t;
    t.is_city_type = c.city;
    t.class_info = c.cls;
    t.speed = 4;
    t.range = 9;
    t.boarding_cost = c.boarding;
    normalize_city_type(t);
    EXPECT_EQ(t.class_info, c.cls_after) << c.cls;
    EXPECT_EQ(t.speed, c.speed_after) << c.cls;
    EXPECT_EQ(t.range, c.city ? 0 : 9) << c.cls;
    EXPECT_EQ(t.boarding_cost, c.boarding_after) << c.cls;
    EXPECT_EQ(t.override_terrain, c.override_after) << c.cls;
  }
}

TEST(UnitTypeTest, CopiesAreDeep) {
  auto* source = new UnitType();
  source->basic_id = BasicId("MO");
  source->can_morph = true;
  UnitType::set_string(source->morph_language, "Elvish");
  UnitType::set_string(source->long_name, "Morpher");
  UnitAttack a('K', BasicId("IN"), 50);
  // The bonus list is nested inside an attack, so checking it later shows that the copy reaches
  // below the top-level vectors.
  a.terrain_bonus = {{'L', 3}};
  source->move_attacks = {a};
  source->base_scan[2] = 7;

  UnitType copy;
  // Both ways of copying are covered, since assignment into an existing object and copy
  // construction must each duplicate the raw string pointers. Sharing them would leave the checks
  // below reading freed memory.
  copy.copy_from(*source);
  UnitType constructed(*source);
  delete source;  // the copies keep their own strings

  for (const UnitType* t : {&copy, &constructed}) {
    EXPECT_EQ(t->basic_id, BasicId("MO"));
    ASSERT_NE(t->morph_language, nullptr);
    EXPECT_STREQ(t->morph_language, "Elvish");
    EXPECT_STREQ(t->long_name, "Morpher");
    ASSERT_EQ(t->move_attacks.size(), 1u);
    EXPECT_EQ(t->move_attacks[0].terrain_bonus[0].value, 3);
    EXPECT_EQ(t->base_scan[2], 7);
  }

  // Copying a type without strings clears them in the target.
  UnitType blank;
  // The target already owns strings here, so copy_from has to reset them to null and not just skip
  // the source's null pointers.
  copy.copy_from(blank);
  EXPECT_EQ(copy.morph_language, nullptr);
  EXPECT_EQ(copy.basic_id, BasicId("**"));
}

// ---- UnitDB ----

TEST(UnitDbTest, NewDatabaseDefaults) {
  UnitDB db;
  EXPECT_EQ(db.bomb, 1);
  EXPECT_EQ(db.bombard, 1);
  EXPECT_EQ(db.mine, 50);
  EXPECT_EQ(db.charges, 2);
  EXPECT_EQ(db.kmine, 50);
  EXPECT_EQ(db.kroad, 50);
  EXPECT_EQ(db.ovflt, 1);
  EXPECT_EQ(db.orb, 1);
  EXPECT_EQ(db.grnd, 1);
  EXPECT_EQ(db.road, 1);
  EXPECT_EQ(db.vers, 0);
  EXPECT_EQ(db.lock, 0);
  // Starts at -1, the same value scan_range gives for no scan at all, whereas the other two maxima
  // start at 0.
  EXPECT_EQ(db.largest_scan_range, -1);
  EXPECT_EQ(db.max_fire_range, 0);
  EXPECT_EQ(db.max_speed, 0);
  EXPECT_EQ(db.find_type(BasicId("IN")), nullptr);
  EXPECT_FALSE(db.is_producer(BasicId("IN")));
  EXPECT_FALSE(db.is_constructor(BasicId("IN")));
}

// The type list and the id index are separate: the list keeps duplicates in the order added, while
// the index holds one type per id.
TEST(UnitDbTest, AddFindRemoveAndDuplicateIds) {
  UnitDB db;
  UnitType* first = make_type("IN");
  UnitType* second = make_type("IN");
  second->is_producer = true;
  db.add_type(first);
  db.add_type(make_type("AR"));
  db.add_type(second);
  EXPECT_EQ(db.types.size(), 3u);
  EXPECT_EQ(db.find_type(BasicId("IN")), second);  // the later one wins the index
  EXPECT_TRUE(db.is_producer(BasicId("IN")));

  db.remove_type(BasicId("IN"));  // the first in file order goes
  ASSERT_EQ(db.types.size(), 2u);
  EXPECT_EQ(db.types[1], second);
  // Removal also erases the id from the index. The second IN is still in the list at this point,
  // yet a lookup by id no longer finds it.
  EXPECT_EQ(db.find_type(BasicId("IN")), nullptr);
  // Removing an unknown id changes nothing.
  db.remove_type(BasicId("ZZ"));
  EXPECT_EQ(db.types.size(), 2u);

  UnitType::set_string(db.db_name, "x");
  db.bomb = 9;
  db.clear();
  EXPECT_TRUE(db.types.empty());
  EXPECT_EQ(db.db_name, nullptr);
  EXPECT_EQ(db.bomb, 9);  // header values survive clear
}

TEST(UnitDbTest, CopyFromIsDeepAndUnlocked) {
  // Needed because copy_from also writes the process-wide default move costs, taking air from
  // ovflt, orbital from orb and ground from grnd: 4, 5 and 6 here.
  DefaultCostsGuard guard;
  UnitDB source;
  source.lock = 1234;
  source.vers = 391;
  source.bomb = 2;
  source.road = 3;
  source.ovflt = 4;
  source.orb = 5;
  source.grnd = 6;
  source.largest_scan_range = 8;
  source.max_fire_range = 2;
  source.max_speed = 9;
  UnitType::set_string(source.db_name, "Source");
  UnitType::set_string(source.directory, "/tmp/x");
  UnitType* in = make_type("IN");
  UnitType::set_string(in->long_name, "Infantry");
  source.add_type(in);
  source.add_type(make_type("AR"));
  auto* set = new IconSet(3, "in.bmp");
  set->efficiency.emplace_back("in50.bmp", nullptr, 50);
  source.icon_sets[3] = set;

  UnitDB copy;
  // Gives the target earlier content, to show that copying replaces its types and index entries
  // instead of adding to them.
  copy.add_type(make_type("OLD"));
  copy.copy_from(source);
  EXPECT_EQ(copy.lock, 0);
  EXPECT_EQ(copy.vers, 391);
  EXPECT_EQ(copy.bomb, 2);
  EXPECT_EQ(copy.road, 3);
  EXPECT_EQ(copy.largest_scan_range, 8);
  EXPECT_EQ(copy.max_fire_range, 2);
  EXPECT_EQ(copy.max_speed, 9);
  EXPECT_EQ(default_air_move_cost(), 4);
  EXPECT_EQ(default_orbital_move_cost(), 5);
  EXPECT_EQ(default_ground_move_cost(), 6);
  ASSERT_EQ(copy.types.size(), 2u);
  EXPECT_EQ(copy.types[0]->basic_id, BasicId("IN"));
  EXPECT_NE(copy.types[0], in);
  EXPECT_EQ(copy.find_type(BasicId("OLD")), nullptr);
  // The index must be rebuilt on the copy's own objects; carrying over the source's pointers would
  // leave it dangling once the source is cleared.
  EXPECT_EQ(copy.find_type(BasicId("AR")), copy.types[1]);

  source.clear();  // nothing of the copy may point into the source
  EXPECT_STREQ(copy.db_name, "Source");
  EXPECT_STREQ(copy.directory, "/tmp/x");
  EXPECT_STREQ(copy.types[0]->long_name, "Infantry");
  // Stops the test before the subscripts below, since operator[] on a map would insert a null set
  // for a missing key and the next line would dereference it.
  ASSERT_EQ(copy.icon_sets.count(3), 1u);
  EXPECT_STREQ(copy.icon_sets[3]->images[0], "in.bmp");
  ASSERT_EQ(copy.icon_sets[3]->efficiency.size(), 1u);
  EXPECT_STREQ(copy.icon_sets[3]->efficiency[0].images[0], "in50.bmp");
  // One base image plus one efficiency image; the null slots aren't counted.
  EXPECT_EQ(copy.icon_sets[3]->image_count(), 2);
}

// A carry entry takes effect once carrier and cargo are both in the database. Until then the
// queries answer false or 0, even though the entry is listed.
TEST(UnitDbTest, CarryLookupsNeedBothTypes) {
  UnitDB db;
  UnitType* tr = make_type("TR", UC_SEA_ONLY);
  tr->can_carry = {{BasicId("IN"), true, true, 3, false}, {BasicId("AR"), false, false, 0, true}};
  db.add_type(tr);
  db.add_type(make_type("AR"));
  // IN is listed but not in the database.
  EXPECT_FALSE(db.can_carry(BasicId("TR"), BasicId("IN")));
  EXPECT_FALSE(db.carry_stops_cargo(BasicId("TR"), BasicId("IN")));
  EXPECT_EQ(db.carry_repair_amount(BasicId("TR"), BasicId("IN")), 0);
  EXPECT_TRUE(db.can_carry(BasicId("TR"), BasicId("AR")));
  // Carrying has a direction: TR listing AR says nothing about AR carrying TR.
  EXPECT_FALSE(db.can_carry(BasicId("AR"), BasicId("TR")));

  db.add_type(make_type("IN"));
  EXPECT_TRUE(db.can_carry(BasicId("TR"), BasicId("IN")));
  EXPECT_TRUE(db.carry_stops_cargo(BasicId("TR"), BasicId("IN")));
  EXPECT_TRUE(db.carry_refuels(BasicId("TR"), BasicId("IN")));
  EXPECT_EQ(db.carry_repair_amount(BasicId("TR"), BasicId("IN")), 3);
  EXPECT_FALSE(db.carry_refuels(BasicId("TR"), BasicId("AR")));
}

// References to ids that aren't in the database are filtered out of most lists, and the overall
// maxima are gathered in the same call. XX and YY are the absent ids.
TEST(UnitDbTest, PrepareForGameDropsAbsentTypes) {
  UnitDB db;
  UnitType* tr = make_type("TR");
  tr->is_producer = true;
  // Absent ids stand on both sides of the valid one, so the filter must cope with removals at the
  // front and at the end.
  tr->production = {{BasicId("XX"), 1, 1}, {BasicId("IN"), 3, 2}, {BasicId("YY"), 1, 1}};
  // A type may refer to itself: TR is in the database, so this entry stays.
  tr->construction = {{BasicId("XX"), 4}, {BasicId("TR"), 5}};
  tr->can_carry = {{BasicId("XX"), false, false, 0, false}, {BasicId("IN"), true, false, 0, false}};
  tr->repair = {{BasicId("XX"), 1}};
  tr->siege_defenders = {{BasicId("XX"), 2}};
  tr->move_attacks = {UnitAttack('K', BasicId("XX"), 5), UnitAttack('K', BasicId("IN"), 6)};
  tr->range_attacks = {UnitAttack('X', BasicId("XX"), 5)};
  tr->scan_ranges = {{BasicId("XX"), 12, 0}, {BasicId("IN"), 2, 1}};
  tr->can_morph = true;
  tr->morph_type = BasicId("XX");
  tr->morph_changes_name = false;
  tr->can_rise = true;
  tr->rise_changes_type = true;
  tr->rise_type = BasicId("XX");
  tr->can_dive = true;
  tr->dive_changes_type = true;
  tr->dive_type = BasicId("IN");  // present: kept
  tr->speed = 6;
  tr->fire_range = 4;  // no defensive fire: not counted
  db.add_type(tr);
  UnitType* in = make_type("IN");
  // Only fire ranges of types with defensive fire go into max_fire_range, which is why the result
  // is 2 and not TR's 4.
  in->defensive_fire = true;
  in->fire_range = 2;
  in->base_scan[3] = 5;
  db.add_type(in);

  EXPECT_EQ(db.prepare_for_game(), 2);
  ASSERT_EQ(tr->production.size(), 1u);
  EXPECT_EQ(tr->production[0].type, BasicId("IN"));
  ASSERT_EQ(tr->construction.size(), 1u);
  ASSERT_EQ(tr->can_carry.size(), 1u);
  EXPECT_EQ(tr->repair.size(), 1u);  // repair and siege defenders stay
  EXPECT_EQ(tr->siege_defenders.size(), 1u);
  ASSERT_EQ(tr->move_attacks.size(), 1u);
  EXPECT_EQ(tr->move_attacks[0].defender, BasicId("IN"));
  EXPECT_TRUE(tr->range_attacks.empty());
  ASSERT_EQ(tr->scan_ranges.size(), 1u);
  // Losing its target switches the whole ability off: the flag goes false, the id becomes blank
  // and morph_changes_name returns to its default of true. Rising is reset in the same way, while
  // diving keeps its valid target.
  EXPECT_FALSE(tr->can_morph);
  EXPECT_EQ(tr->morph_type, BasicId());
  EXPECT_TRUE(tr->morph_changes_name);
  EXPECT_FALSE(tr->can_rise);
  EXPECT_FALSE(tr->rise_changes_type);
  EXPECT_EQ(tr->rise_type, BasicId());
  EXPECT_TRUE(tr->can_dive);
  EXPECT_EQ(tr->dive_type, BasicId("IN"));
  // The removed XX scan range (12) was counted before it went.
  EXPECT_EQ(db.largest_scan_range, 12);
  EXPECT_EQ(db.max_fire_range, 2);
  EXPECT_EQ(db.max_speed, 6);

  // Maxima only rise.
  tr->speed = 1;
  db.prepare_for_game();
  EXPECT_EQ(db.max_speed, 6);
  EXPECT_EQ(db.largest_scan_range, 12);
}

TEST(UnitDbTest, ScanRangesByLevel) {
  UnitDB db;
  UnitType* sat = make_type("SA", UC_ORBITAL);
  sat->base_scan[SIGHT_GROUND] = 4;
  sat->base_scan[SIGHT_ORBITAL] = 6;
  // An individual entry replaces the base range for one target and one sight class: IN on the
  // ground is seen at 9, other targets at the base 4.
  sat->scan_ranges = {{BasicId("IN"), 9, SIGHT_GROUND}};
  db.add_type(sat);
  UnitType* sub = make_type("SU", UC_SUB_LEVEL);
  sub->base_scan[SIGHT_SUB] = 1;
  sub->scan_ranges = {{BasicId("SU"), 7, SIGHT_SUB}};
  db.add_type(sub);
  UnitType* in = make_type("IN");
  in->base_scan[SIGHT_GROUND] = 2;
  db.add_type(in);

  // The spotter's class limits the levels it can scan from: the orbital type works at 0 and 1 but
  // not at 2 or 3, and the sub-level type works at 4 but not at 3. AR isn't in the database and
  // still gets a range, so only the spotter has to be known.
  struct Case {
    const char* spotter;
    int level;
    const char* target;
    int sight;
    int32_t range;
  } cases[] = {
      {"SA", 3, "IN", SIGHT_GROUND, -1},  // orbital spotter on the ground level
      {"SA", 2, "IN", SIGHT_GROUND, -1},
      {"SA", 0, "IN", SIGHT_GROUND, 9},   // individual entry
      {"SA", 1, "IN", SIGHT_ORBITAL, 6},  // no entry for that class: the base range
      {"SA", 0, "AR", SIGHT_GROUND, 4},
      {"SU", 3, "SU", SIGHT_SUB, -1},
      {"SU", 4, "SU", SIGHT_SUB, 7},
      {"IN", 3, "SU", SIGHT_GROUND, 2},
      {"IN", 3, "SU", 4, -1},             // no such sight class
      {"ZZ", 3, "IN", SIGHT_GROUND, -1},  // unknown spotter
  };
  for (const Case& c : cases)
    EXPECT_EQ(db.scan_range(BasicId(c.spotter), c.level, BasicId(c.target), c.sight), c.range)
        << c.spotter << " level " << c.level << " sight " << c.sight;

  EXPECT_EQ(db.max_scan_range(BasicId("SA"), 3), -1);
  // The maximum runs over all sight classes and individual entries: base 4 and 6 against the
  // entry's 9.
  EXPECT_EQ(db.max_scan_range(BasicId("SA"), 1), 9);
  EXPECT_EQ(db.max_scan_range(BasicId("SU"), 3), -1);
  EXPECT_EQ(db.max_scan_range(BasicId("SU"), 4), 7);  // individual ranges count
  EXPECT_EQ(db.max_scan_range(BasicId("IN"), 0), 2);
}

TEST(UnitDbTest, AttackAndLandingLookups) {
  UnitDB db;
  UnitType* fi = make_type("FI", UC_AIR);
  fi->move_attacks = {UnitAttack('K', BasicId("FI"), 50)};
  // An ATT_CANT entry is listed like an attack but means there is none, so can_range_attack must
  // be false for IN and true for CI.
  fi->range_attacks = {UnitAttack(ATT_CANT, BasicId("IN"), 0), UnitAttack('Y', BasicId("CI"), 30)};
  // 0xFFFF doesn't fit in a char, so this entry also checks that terrain ids aren't narrowed on
  // the way.
  fi->land_terrain = {'L', 0xFFFF};
  db.add_type(fi);

  UnitAttack none = db.find_move_attack(BasicId("ZZ"), BasicId("FI"));
  EXPECT_EQ(none.defender, BasicId());
  EXPECT_EQ(none.attack_type, ATT_CANT);
  UnitAttack missing = db.find_move_attack(BasicId("FI"), BasicId("IN"));
  EXPECT_EQ(missing.defender, BasicId());  // unlike UnitType::find_move_attack
  EXPECT_EQ(db.find_move_attack(BasicId("FI"), BasicId("FI")).probability, 50);
  EXPECT_FALSE(db.can_range_attack(BasicId("FI"), BasicId("IN")));
  EXPECT_TRUE(db.can_range_attack(BasicId("FI"), BasicId("CI")));
  EXPECT_FALSE(db.can_range_attack(BasicId("ZZ"), BasicId("CI")));

  EXPECT_FALSE(db.can_land_on(BasicId("FI"), 'L'));  // can_land not set
  // The terrain list has no effect until this flag is set; the same query for 'L' flips from false
  // to true.
  fi->can_land = true;
  EXPECT_TRUE(db.can_land_on(BasicId("FI"), 'L'));
  EXPECT_TRUE(db.can_land_on(BasicId("FI"), 0xFFFF));
  EXPECT_FALSE(db.can_land_on(BasicId("FI"), 'W'));
  EXPECT_FALSE(db.can_land_on(BasicId("ZZ"), 'L'));
}

TEST(UnitDbTest, CityTypesInFileOrder) {
  UnitDB db;
  UnitType* a = make_type("CI");
  a->is_city_type = true;
  UnitType* b = make_type("CV");
  b->is_city_type = true;
  db.add_type(a);
  db.add_type(make_type("IN"));
  db.add_type(b);
  // The null placeholder shows that the function appends and leaves clearing the list to its
  // caller.
  std::vector<UnitType*> list{nullptr};
  db.list_city_types(list);
  ASSERT_EQ(list.size(), 3u);  // appended after what was there
  EXPECT_EQ(list[1], a);
  EXPECT_EQ(list[2], b);
}

TEST(UnitDbTest, CollectIconFilesListsOnlyMissingOnes) {
  testsupport::TempDir dir;
  testsupport::write_file(dir.file("here.bmp"), "x");
  testsupport::write_file(dir.file("here_l.bmp"), "x");
  UnitDB db;
  UnitType::set_string(db.directory, dir.path().c_str());
  auto* complete = new IconSet(1, "here.bmp");
  UnitType::set_string(complete->images[1], "here_l.bmp");
  // The second image is null and has to be skipped, not reported as missing.
  complete->efficiency.emplace_back("here.bmp", nullptr, 50);
  db.icon_sets[1] = complete;

  std::vector<std::string> missing;
  db.collect_icon_files(missing);
  EXPECT_TRUE(missing.empty());

  // Mixes found and missing files in one set. The base image is reported before the efficiency
  // image, and here.bmp is left out because it exists in the directory.
  auto* partial = new IconSet(0, "gone.bmp");
  partial->efficiency.emplace_back("here.bmp", "gone_eff.bmp", 75);
  db.icon_sets[0] = partial;
  db.collect_icon_files(missing);
  EXPECT_EQ(missing, (std::vector<std::string>{"gone.bmp", "gone_eff.bmp"}));
}

TEST(UnitDbTest, IconSetCopiesAndCounts) {
  IconSet set(4, "r.bmp");
  EXPECT_EQ(set.images[1], nullptr);
  EXPECT_EQ(set.image_count(), 1);
  set.efficiency.emplace_back("e.bmp", "el.bmp", 25);
  // An entry without images adds nothing to the count, which stays at 1 + 2 = 3, but it is still
  // kept and copied with its value.
  set.efficiency.emplace_back(nullptr, nullptr, 50);
  EXPECT_EQ(set.image_count(), 3);
  IconSet copy(set);
  // Different addresses show that the copy holds its own string and doesn't share the original's.
  EXPECT_NE(copy.images[0], set.images[0]);
  EXPECT_STREQ(copy.efficiency[0].images[1], "el.bmp");
  EXPECT_EQ(copy.efficiency[1].value, 50);
  EXPECT_EQ(copy.image_count(), 3);
}

}  // namespace
