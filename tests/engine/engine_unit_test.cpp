/*
 * Checks a unit and its sighting record directly against a small in-memory type database, with no
 * engine or map around them. SetUp pins the process-wide id counter and fills the database. Units
 * built in the tests then take their ids from that counter and their hits and fuel from the type
 * record. Order inside a test matters, because constructing a unit or a sighting can move the
 * counter that later expectations read. Most derived answers are tested by setting plain fields on
 * a unit and querying it. The closing tests feed units to HardSpot, which copies their state,
 * stores their production text and applies the sight rule to their names.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/engine_unit.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

// Sets only the fields that the types have in common. SetUp adds speed, range and the producer
// flags to single types before handing them to the database. The abbreviation may be null, which
// leaves a type without a short name for the production text.
UnitType* make_type(const char* id, UnitClass cls, int32_t max_hits, int32_t size, const char* abbreviation) {
  auto* t = new UnitType;
  t->basic_id = BasicId(id);
  t->class_info = cls;
  t->max_strength = max_hits;
  t->portage_value = size;
  UnitType::set_string(t->abbreviation, abbreviation);
  return t;
}

// A small database: infantry (9 hits), a one-hit scout, a fighter with fuel, a
// transport, a city that produces, a submarine.
class EngineUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter is global and outlives each test. Without this reset the ids expected below
    // would depend on which tests ran before.
    set_next_object_id(100);
    db.add_type(make_type("IN", UC_GROUND, 9, 1, "Inf"));
    db.add_type(make_type("SC", UC_LAND_ONLY, 1, 2, "Sct"));
    UnitType* fighter = make_type("FI", UC_AIR, 4, 3, "Ftr");
    fighter->speed = 6;
    // Range is what a stored unit gets as its starting fuel, so a fighter built from a stored id
    // begins with 5.
    fighter->range = 5;
    db.add_type(fighter);
    db.add_type(make_type("TR", UC_SEA_ONLY, 6, 10, "Trn"));
    UnitType* city = make_type("CI", UC_LAND_ONLY, 20, 100, "Cty");
    city->is_producer = true;
    city->is_city_type = true;
    db.add_type(city);
    UnitType* sub = make_type("SU", UC_SUB_LEVEL, 5, 4, "Sub");
    sub->speed = 3;
    db.add_type(sub);
    db.add_type(make_type("AR", UC_GROUND, 7, 2, nullptr));  // no third name
  }

  UnitDB db;
};

// Keeps a null text distinct from an empty one in comparisons, and avoids building a std::string
// from a null pointer, which is undefined.
std::string text_of(const OwnedString& s) { return s.is_null() ? "<none>" : s.get(); }

}  // namespace

TEST_F(EngineUnitTest, NewUnitTakesTheNextIdAndTheTypesHits) {
  EngineUnit u(db, BasicId("IN"), 2, "1st Infantry");
  EXPECT_EQ(u.id(), 100);
  // The counter holds the id that the next object will get, so it stands one past the unit just
  // built.
  EXPECT_EQ(next_object_id, 101u);
  EXPECT_EQ(u.m_object_kind, OBJECT_UNIT);
  ASSERT_NE(u.m_type_info, nullptr);
  EXPECT_EQ(u.m_type_info->basic_id, BasicId("IN"));
  EXPECT_EQ(u.m_hits, 9);
  EXPECT_EQ(u.m_fuel, 0);
  EXPECT_EQ(u.m_owner, 2);
  EXPECT_STREQ(u.m_name.get(), "1st Infantry");
  EXPECT_TRUE(u.m_loc.is_none());
  EXPECT_EQ(u.m_level, LEVEL_GROUND);
  EXPECT_TRUE(u.on_ground());
  EXPECT_EQ(u.m_readiness, 3);
  EXPECT_EQ(u.m_prod_eff, 100);
  EXPECT_TRUE(u.m_specialty.IsNone());
  EXPECT_TRUE(u.m_orders.empty());
  EXPECT_EQ(u.m_orders.m_cursor, -1);

  EngineUnit second(db, BasicId("IN"), 2, nullptr);
  EXPECT_EQ(second.id(), 101);
  EXPECT_TRUE(second.m_name.is_null());
}

TEST_F(EngineUnitTest, StoredIdRaisesTheCounterAndFillsTheFuel) {
  // The type of the last argument selects the constructor: an unsigned number is a stored id,
  // while a string or nullptr is a name. The u suffix is therefore significant.
  EngineUnit stored(db, BasicId("FI"), 0, 500u);
  EXPECT_EQ(stored.id(), 500);
  // The counter moves to the stored id plus one, so a unit created later cannot receive an id that
  // a loaded unit already holds.
  EXPECT_EQ(next_object_id, 501u);
  EXPECT_EQ(stored.m_fuel, 5);
  EXPECT_EQ(stored.m_hits, 4);
  EXPECT_TRUE(stored.m_name.is_null());
  // An id below the counter leaves the counter where it is.
  EngineUnit low(db, BasicId("IN"), 0, 7u);
  EXPECT_EQ(low.id(), 7);
  EXPECT_EQ(next_object_id, 501u);
  EngineUnit fresh(db, BasicId("IN"), 0, "x");
  EXPECT_EQ(fresh.id(), 501);
}

TEST_F(EngineUnitTest, UnknownTypeIsHandledEverywhere) {
  EngineUnit u(db, BasicId("ZZ"), 1, "ghost");
  EngineUnit stored(db, BasicId("ZZ"), 1, 900u);
  EXPECT_EQ(u.m_type_info, nullptr);
  EXPECT_EQ(u.m_hits, 0);
  EXPECT_EQ(stored.m_fuel, 0);
  EXPECT_FALSE(u.is_crippled());
  EXPECT_EQ(u.type_size(), 0);
  EXPECT_TRUE(u.production_text(db).is_null());
  u.m_moves = 2;
  u.m_fuel = 3;
  // Without type data each point of fuel counts as one square, so 2 moves and 3 fuel give 5.
  EXPECT_EQ(u.range_in_squares(), 5);

  // As cargo it counts nothing of its own; as a carrier it still sums its load.
  EngineUnit carrier(db, BasicId("TR"), 1, "t");
  EngineUnit inf(db, BasicId("IN"), 1, "i");
  // Cargo is a list of plain pointers, here to units living on the test's stack.
  carrier.m_cargo = {&u};
  EXPECT_EQ(carrier.cargo_size(), 0);
  u.m_cargo = {&inf};
  EXPECT_EQ(u.cargo_size(), 1);
  // The ghost adds 0 for itself, but the infantry inside it still adds 1, so an unknown type must
  // not cut off the walk through nested cargo.
  EXPECT_EQ(carrier.cargo_size(), 1);

  HardSpot spot(u, 3, 3, db);
  EXPECT_STREQ(spot.m_name.get(), "ghost");
  EXPECT_TRUE(spot.m_prod_text.is_null());
}

// A unit is crippled below half of its type's hits. Half of 9 is 4.5, so 5 is still fit and 4 is
// crippled. A one-hit type needs its own exemption, since 0 hits would otherwise fall below half.
TEST_F(EngineUnitTest, Crippled) {
  struct Case {
    const char* type;
    int32_t hits;
    bool crippled;
  };
  const Case cases[] = {
      {"IN", 9, false}, {"IN", 5, false}, {"IN", 4, true}, {"IN", 1, true}, {"IN", 0, true},
      {"SC", 1, false}, {"SC", 0, false},  // a one-hit type is never crippled
  };
  for (const Case& c : cases) {
    EngineUnit u(db, BasicId(c.type), 0, "u");
    u.m_hits = c.hits;
    EXPECT_EQ(u.is_crippled(), c.crippled) << c.type << " at " << c.hits;
  }
  // Edits the shared type record. GoogleTest builds a new fixture for each test, so the change
  // does not reach the others.
  db.find_type(BasicId("SC"))->max_strength = 0;
  EngineUnit zero(db, BasicId("SC"), 0, "u");
  EXPECT_FALSE(zero.is_crippled());
}

TEST_F(EngineUnitTest, CargoSizeCountsNestedCargo) {
  EngineUnit ship(db, BasicId("TR"), 0, "ship");
  EngineUnit lander(db, BasicId("SC"), 0, "lander");  // carries others too
  EngineUnit a(db, BasicId("IN"), 0, "a");
  EngineUnit b(db, BasicId("FI"), 0, "b");
  EXPECT_EQ(ship.cargo_size(), 0);
  lander.m_cargo = {&a, &b};
  ship.m_cargo = {&lander};
  // A unit's own size is left out of its own figure. The lander reports 1 + 3 = 4 for its
  // passengers, and its own 2 appears only in the ship's total of 6.
  EXPECT_EQ(lander.cargo_size(), 1 + 3);
  EXPECT_EQ(ship.cargo_size(), 2 + 1 + 3);
}

TEST_F(EngineUnitTest, ProductionText) {
  struct Case {
    const char* type;
    int32_t order;  // -1: empty queue
    const char* produced;
    std::string text;
  };
  // The type decides the text for an empty queue, where the city reads "No Production" and
  // infantry has no text. Under ORDER_SKIP_TURNS even infantry reads "No Production". Null means
  // that the current order has nothing to say about production, which is different from "Producing
  // " with a missing name.
  const Case cases[] = {
      {"CI", -1, nullptr, "No Production"},
      {"IN", -1, nullptr, "<none>"},
      {"CI", ORDER_PRODUCING, "IN", "Producing Inf"},
      {"CI", ORDER_PRODUCING, "AR", "Producing "},  // a type without third name
      {"CI", ORDER_PRODUCING, "ZZ", "Producing "},  // a type not in the database
      {"CI", ORDER_REST, nullptr, "No Production"},
      {"CI", ORDER_PROD_EFF_TO, nullptr, "No Production"},
      {"CI", ORDER_SKIP_TO_TURN, nullptr, "No Production"},
      {"IN", ORDER_SKIP_TURNS, nullptr, "No Production"},
      {"CI", ORDER_SENTRY, nullptr, "<none>"},
      {"CI", ORDER_BUILDING, "IN", "<none>"},
      {"CI", ORDER_ALERT, nullptr, "<none>"},
  };
  for (const Case& c : cases) {
    EngineUnit u(db, BasicId(c.type), 0, "u");
    // Picks the order class that fits the kind, because production_text needs more than the kind
    // to name a product. The two production kinds must be tested first, as the next branch goes by
    // number alone. An order of -1 matches no branch and leaves the queue empty.
    if (c.order == ORDER_PRODUCING || c.order == ORDER_BUILDING) {
      u.m_orders.append(std::make_unique<ProductionEngineOrder>(c.order, BasicId(c.produced), 3, 0, 1, 0));
    } else if (c.order >= ORDER_PROD_EFF_TO) {
      u.m_orders.append(std::make_unique<ValueEngineOrder>(c.order, 1));
    } else if (c.order >= 0) {
      u.m_orders.append(std::make_unique<EngineOrder>(c.order));
    }
    // A new queue has its cursor at -1, so one advance makes the first order current. On an empty
    // queue there is still no current order.
    u.m_orders.advance();
    EXPECT_EQ(text_of(u.production_text(db)), c.text) << c.type << " order " << c.order;
  }

  // Orders all done: no current order, as with an empty queue.
  EngineUnit city(db, BasicId("CI"), 0, "c");
  city.m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
  city.m_orders.advance();
  // The second advance moves past the single order. If the sentry order were still current, the
  // text would be null.
  city.m_orders.advance();
  EXPECT_EQ(text_of(city.production_text(db)), "No Production");
  // A Producing order of the wrong class gives no text rather than a bad read.
  EngineUnit odd(db, BasicId("CI"), 0, "c");
  odd.m_orders.append(std::make_unique<EngineOrder>(ORDER_PRODUCING));
  odd.m_orders.advance();
  EXPECT_TRUE(odd.production_text(db).is_null());
}

TEST_F(EngineUnitTest, RangeInSquares) {
  struct Case {
    const char* type;
    int32_t moves, fuel, range;
  };
  const Case cases[] = {
      {"IN", 3, 10, 13},            // ground class: fuel counts squares
      {"TR", 0, 4, 4},              // sea only is a ground class too
      {"FI", 4, 2, 2 * 6 + 4},      // air: fuel counts turns of Speed squares
      {"SU", 1, 2, 2 * 3 + 1},      // sub level is not a ground class
      {"FI", 6, INT_MAX, INT_MAX},  // no overflow
  };
  // Fuel counts one square a point for ground classes and Speed squares a point for the others,
  // with the remaining moves added. The last case would come to 6 * INT_MAX + 6, which int32_t
  // cannot hold, so the result must stop at INT_MAX.
  for (const Case& c : cases) {
    EngineUnit u(db, BasicId(c.type), 0, "u");
    u.m_moves = c.moves;
    u.m_fuel = c.fuel;
    EXPECT_EQ(u.range_in_squares(), c.range) << c.type;
  }
}

TEST_F(EngineUnitTest, LevelQueries) {
  EngineUnit u(db, BasicId("FI"), 0, "u");
  u.m_level = LEVEL_ORBITAL;
  EXPECT_TRUE(u.in_orbit());
  EXPECT_FALSE(u.is_reentering());
  u.m_level = LEVEL_REENTRY;
  // Re-entry still counts as being in orbit. Code that needs to tell the two levels apart has to
  // ask is_reentering() as well.
  EXPECT_TRUE(u.in_orbit());
  EXPECT_TRUE(u.is_reentering());
  u.m_level = LEVEL_OVERFLIGHT;
  EXPECT_TRUE(u.is_overflight());
  EXPECT_FALSE(u.in_orbit());
  u.m_level = LEVEL_SUB_GROUND;
  EXPECT_TRUE(u.is_sub_level());
  EXPECT_FALSE(u.on_ground());
}

TEST_F(EngineUnitTest, HardSpotNamesFollowTheSightRule) {
  EngineUnit city(db, BasicId("CI"), 1, "Harbourtown");
  EngineUnit inf(db, BasicId("IN"), 1, "3rd Infantry");
  struct Case {
    int32_t rule;
    bool city_named, unit_named;
  };
  // Rules 0 and 1 hide every name, rule 2 reveals the city's but not the infantry's, and rule 3
  // reveals both.
  const Case cases[] = {{1, false, false}, {0, false, false}, {2, true, false}, {3, true, true}};
  for (const Case& c : cases) {
    HardSpot a(city, 4, c.rule, db);
    HardSpot b(inf, 4, c.rule, db);
    EXPECT_EQ(text_of(a.m_name), c.city_named ? "Harbourtown" : "<none>") << c.rule;
    EXPECT_EQ(text_of(b.m_name), c.unit_named ? "3rd Infantry" : "<none>") << c.rule;
  }
}

TEST_F(EngineUnitTest, HardSpotCopiesTheUnit) {
  EngineUnit city(db, BasicId("CI"), 2, "Harbourtown");
  city.m_loc = MapLoc(5, 6);
  city.m_level = LEVEL_GROUND;
  city.m_landed = true;
  city.m_prod_eff = 80;
  city.m_specialty = BasicId("IN");
  city.m_capital = true;
  city.m_important = true;
  city.m_dug_in = true;
  city.m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 2, 0, 1, 0));
  // Without this step no order would be current, and the sighting would record "No Production".
  city.m_orders.advance();

  // Sightings draw ids from the same counter as units, so it is read just before the construction.
  // The unit's own id is kept apart in m_unit_id.
  const uint32_t before = next_object_id;
  HardSpot spot(city, 12, 3, db);
  EXPECT_EQ(spot.m_object_id, before);
  EXPECT_EQ(spot.m_object_kind, OBJECT_SIGHTING);
  EXPECT_EQ(spot.m_type, BasicId("CI"));
  EXPECT_EQ(spot.m_loc, MapLoc(5, 6));
  EXPECT_EQ(spot.m_level, LEVEL_GROUND);
  EXPECT_EQ(spot.m_owner, 2);
  EXPECT_EQ(spot.m_turn_seen, 12);
  EXPECT_TRUE(spot.m_current);
  EXPECT_TRUE(spot.m_landed);
  EXPECT_EQ(spot.m_unit_id, city.id());
  EXPECT_EQ(text_of(spot.m_prod_text), "Producing Inf");
  EXPECT_EQ(spot.m_prod_eff, 80);
  EXPECT_EQ(spot.m_specialty, BasicId("IN"));
  EXPECT_TRUE(spot.m_capital);
  EXPECT_TRUE(spot.m_important);
  EXPECT_TRUE(spot.m_dug_in);

  // A new sighting starts as current, so clearing the flag first shows that the copy takes the
  // source's value and not the starting one.
  spot.m_current = false;
  HardSpot copy(spot);
  EXPECT_EQ(copy.m_object_id, before + 1);  // a record of its own
  EXPECT_EQ(copy.m_object_kind, OBJECT_SIGHTING);
  EXPECT_FALSE(copy.m_current);
  EXPECT_EQ(copy.m_unit_id, spot.m_unit_id);
  EXPECT_EQ(copy.m_turn_seen, 12);
  EXPECT_EQ(copy.m_loc, spot.m_loc);
  EXPECT_EQ(copy.m_specialty, spot.m_specialty);
  EXPECT_TRUE(copy.m_capital && copy.m_important && copy.m_dug_in && copy.m_landed);
  // The texts are the copy's own.
  ASSERT_NE(copy.m_name.get(), nullptr);
  EXPECT_NE(copy.m_name.get(), spot.m_name.get());
  EXPECT_NE(copy.m_prod_text.get(), spot.m_prod_text.get());
  // Changing one source text and clearing the other would show in the copy if they shared storage.
  spot.m_name = "changed";
  spot.m_prod_text.clear();
  EXPECT_STREQ(copy.m_name.get(), "Harbourtown");
  EXPECT_STREQ(copy.m_prod_text.get(), "Producing Inf");
}
