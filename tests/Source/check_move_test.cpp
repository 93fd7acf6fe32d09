/*
 * Drives check_move for one step between two fixed squares and checks its result code, its cost
 * and its seven bool outputs. The main test is a table: a row names a mover and its level, and a
 * setup function changes a fresh small world, the mover or the step's origin before run makes the
 * call and packs the outputs into one mask. Many rows come in pairs that differ in one fact, so
 * that the changed result shows what decided it. A second test counts the occupant lookups that a
 * single call makes.
 */
#include "Source/check_move.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/Source/path_test_world.h"

using namespace pathtest;

namespace {

// Out flags as one mask, for the table.
enum Out : int {
  // The values are distinct bits, so a row can expect a combination: CE | TR | BO is 1 + 16 + 8 =
  // 25.
  CE = 1,   // can_enter
  AO = 2,   // at_overflight
  AT = 4,   // air_transfer
  BO = 8,   // boards
  TR = 16,  // transfer
  JS = 32,  // joins_air_stack
  RP = 64,  // road_pass
};

// A path of one step is both its first and its last step, so the rules for either end apply to it.
constexpr uint16_t kSingleMove = PATH_STEP_FIRST | PATH_STEP_LAST;  // 5
// Both permissions are needed for a single step: with PATH_HOSTILE_FIRST alone, a row below still
// expects 52.
constexpr uint16_t kHostileOk = kSingleMove | PATH_HOSTILE_FIRST | PATH_HOSTILE_LAST;
constexpr uint16_t kShareOk = kSingleMove | PATH_SHARE_FIRST | PATH_SHARE_LAST;
// Must differ from every cost that a row expects, IMPOSSIBLE_COST included, or that row's cost
// would silently go unchecked.
constexpr int kAnyCost = -2;

const MapLoc kFrom(0, 1);
const MapLoc kTo(1, 1);

struct Case {
  std::string name;
  const char* mover;
  int level;
  // Runs last, after the world, mover and origin have their defaults, so it can override any of
  // them.
  std::function<void(World&, PathUnit&, StepOrigin&)> setup;
  uint16_t flags;
  bool keep_aloft;
  ErrorCode result;
  int cost;  // kAnyCost: not checked
  // Mask of Out bits, compared when the call returns 0; in rows that expect an error the 0 here is
  // a filler.
  int out;
};

struct Result {
  ErrorCode rc;
  int32_t cost;
  int out;
};

Result run(World& w, const PathUnit& u, const StepOrigin& o, uint16_t flags, bool keep_aloft) {
  // All outputs start at zero or false, so one that check_move leaves untouched reads as not set.
  int32_t cost = 0;
  bool ce = false, ao = false, at = false, bo = false, tr = false, js = false, rp = false;
  // keep_aloft is an input in the middle of the bool outputs. As they are all bools, two swapped
  // arguments would still compile and show up just as wrong bits in the mask.
  ErrorCode rc = check_move(u, o, kTo, flags, *w.cb, cost, ce, ao, keep_aloft, at, bo, tr, js, rp);
  int out = (ce ? CE : 0) | (ao ? AO : 0) | (at ? AT : 0) | (bo ? BO : 0) | (tr ? TR : 0) |
            (js ? JS : 0) | (rp ? RP : 0);
  return {rc, cost, out};
}

void water(World& w) { w.set(kTo, T_WATER); }

}  // namespace

TEST(CheckMove, ResultsCostsAndOutFlags) {
  // These two carrier types are reached through pointers that the setup functions store in the
  // mover, so they must outlive the loop over the table. They are not added to any world.
  UnitType unload_landed;  // a carrier that unloads only once landed
  unload_landed.class_info = UC_AIR;
  unload_landed.unload_hosted_only = true;
  UnitType overriding;
  overriding.class_info = UC_SEA_ONLY;
  overriding.override_terrain = true;
  // This type and the next are looked up by id, as "DD" and "OR", and are therefore copied into
  // each row's world.
  UnitType hunter;  // a ship that attacks subs
  hunter.basic_id = BasicId("DD");
  hunter.class_info = UC_SEA_ONLY;
  hunter.move_attack_sub_level = true;
  hunter.move_costs = {{'W', 1}};
  UnitType shelter;  // a hostile ground unit that shelters subs
  shelter.basic_id = BasicId("OR");
  shelter.class_info = UC_SEA_ONLY;
  shelter.allow_sub_below = true;

  // In the expected results, 50 to 56 mean a hostile occupant, with the number telling its level
  // and whether a friendly unit shares the square. 58 means that terrain, weather, a mine or the
  // carrier forbids the step, and 63 that a unit which is not hostile is in the way.
  const Case cases[] = {
      {"empty grass", "IN", 3, [](World&, PathUnit&, StepOrigin&) {}, kSingleMove, false, 0, 1, CE},
      {"forest in rain", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         // The weather's 1 is added to the terrain cost: 3 in all, against 1 for the empty grass
         // above.
         w.set(kTo, T_FOREST);
         w.weather[kTo.key()] = 1;
       },
       kSingleMove, false, 0, 3, CE},
      {"impassable weather", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) { w.weather[kTo.key()] = IMPOSSIBLE_COST; }, kSingleMove,
       false, 58, kAnyCost, 0},
      {"impassable weather waived on the last step", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) { w.weather[kTo.key()] = IMPOSSIBLE_COST; },
       kSingleMove | PATH_NO_WEATHER_LAST, false, 0, 1, CE},
      {"road to road over a mountain, rain not charged", "IN", 3,
       [](World& w, PathUnit&, StepOrigin& o) {
         // A road on both squares replaces the terrain cost as well as the weather: the step costs
         // 1 despite mountain and rain. The origin's road is given twice, in w.roads and in
         // o.road.
         w.set(kTo, T_MOUNTAIN);
         w.roads = {kFrom.key(), kTo.key()};
         w.weather[kTo.key()] = 1;
         o.road = true;
       },
       kSingleMove, false, 0, 1, CE},
      {"road to road where the unit cannot go", "AR", 3,
       [](World& w, PathUnit&, StepOrigin& o) {
         w.set(kTo, T_MOUNTAIN);
         w.roads = {kFrom.key(), kTo.key()};
         o.road = true;
       },
       kSingleMove, false, 0, 1, CE},
      {"off a road over water", "IN", 3,
       [](World& w, PathUnit&, StepOrigin& o) {
         // Just the origin has a road, and its category is water, as on a bridge. The target is
         // plain grass, so the refusal comes from the square being left, not from the one being
         // entered.
         w.roads = {kFrom.key()};
         o.road = true;
         o.category = 'W';
       },
       kSingleMove, false, 58, kAnyCost, 0},
      {"off a road over water, first step out of an overriding carrier", "IN", 3,
       [&overriding](World& w, PathUnit& u, StepOrigin& o) {
         w.roads = {kFrom.key()};
         o.road = true;
         o.category = 'W';
         // The same step as in the row above; the carrier type with override_terrain, already
         // landed, is what turns 58 into 0.
         u.carrier_type = &overriding;
         u.carrier_landed = true;
       },
       kSingleMove, false, 0, 1, CE},
      {"carrier that unloads only when landed, in the air", "IN", 3,
       [&unload_landed](World&, PathUnit& u, StepOrigin&) { u.carrier_type = &unload_landed; },
       kSingleMove, false, 58, kAnyCost, 0},
      {"carrier that unloads only when landed, landed", "IN", 3,
       [&unload_landed](World&, PathUnit& u, StepOrigin&) {
         u.carrier_type = &unload_landed;
         // The one difference from the row above, where the same carrier type refuses the step
         // with 58.
         u.carrier_landed = true;
       },
       kSingleMove, false, 0, 1, CE},
      {"wasteland", "IN", 3, [](World& w, PathUnit&, StepOrigin&) { w.wasteland = {kTo.key()}; },
       kSingleMove, false, 58, kAnyCost, 0},
      {"known mine", "IN", 3, [](World& w, PathUnit&, StepOrigin&) { w.mines = {kTo.key()}; },
       kSingleMove, false, 58, kAnyCost, 0},
      {"terrain the unit cannot enter", "IN", 3, [](World& w, PathUnit&, StepOrigin&) { water(w); },
       kSingleMove, false, 58, kAnyCost, 0},
      {"the mover itself on the target", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) { w.put(3, kTo, "IN", 0, 1); }, kSingleMove, false, 0, 1,
       CE},
      // Hostile occupants.
      {"hostile ground unit alone", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) { w.put(3, kTo, "IN", 1, 50); }, kSingleMove, false, 52,
       kAnyCost, 0},
      {"hostile ground unit with permission", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) { w.put(3, kTo, "IN", 1, 50); }, kHostileOk, false, 0, 1,
       0},
      {"hostile ground unit, permission for the first step only", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) { w.put(3, kTo, "IN", 1, 50); },
       kSingleMove | PATH_HOSTILE_FIRST, false, 52, kAnyCost, 0},
      {"hostile city with permission costs its boarding cost plus weather", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         // The mountain under the city does not count: 1 for the city plus 1 for the weather gives
         // 2. can_enter stays false, as in the other rows where a hostile permission lets the step
         // through.
         w.set(kTo, T_MOUNTAIN);
         w.put(3, kTo, "CI", 1, 50);
         w.weather[kTo.key()] = 1;
       },
       kHostileOk, false, 0, 2, 0},
      {"hostile overflight unit over an empty square", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) { w.put(2, kTo, "FI", 1, 50); }, kSingleMove, false, 51,
       kAnyCost, 0},
      {"hostile overflight unit over a friendly ground unit", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         w.put(2, kTo, "FI", 1, 50);
         // The friendly unit below turns 51, the code for the hostile air unit alone, into 53.
         w.put(3, kTo, "IN", 0, 51);
       },
       kSingleMove, false, 53, kAnyCost, 0},
      {"hostile ground unit under a friendly overflight unit", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         w.put(2, kTo, "FI", 0, 50);
         // The reverse of the row above: now the ground unit is the hostile one, and the friendly
         // unit overhead turns 52 into 54.
         w.put(3, kTo, "IN", 1, 51);
       },
       kSingleMove, false, 54, kAnyCost, 0},
      {"allied ground unit is not hostile", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         // The alliance changes the kind of refusal, not the refusal itself: the same occupant
         // without it gives 52, with it 63.
         w.allies = {{0, 1}};
         w.put(3, kTo, "IN", 1, 51);
       },
       kSingleMove, false, 63, kAnyCost, 0},
      {"hostile sub under a sub hunter", "DD", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // The sub is one level below the ship and matters because the hunter has
         // move_attack_sub_level set. The "TR" row further down meets the same sub and passes.
         w.put(4, kTo, "SU", 1, 50);
       },
       kSingleMove, false, 55, kAnyCost, 0},
      {"hostile sub under a friendly overflight unit", "DD", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         w.put(4, kTo, "SU", 1, 50);
         w.put(2, kTo, "FI", 0, 51);
       },
       kSingleMove, false, 56, kAnyCost, 0},
      {"a ship that does not hunt subs passes over one", "TR", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         w.put(4, kTo, "SU", 1, 50);
       },
       kSingleMove, false, 0, 1, CE},
      {"subs of allied owners are hostile at sub level", "SU", 4,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // Between two subs the alliance is ignored and the result stays 55, unlike at ground
         // level, where an allied unit gives 63.
         w.allies = {{0, 1}};
         w.put(4, kTo, "SU", 1, 50);
       },
       kSingleMove, false, 55, kAnyCost, 0},
      {"hostile sub shelter above a sub", "SU", 4,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // The shelter is at level 3, above the mover's level 4, yet it stops the sub with the
         // code for a hostile ground unit, 52.
         w.put(3, kTo, "OR", 1, 50);
       },
       kSingleMove, false, 52, kAnyCost, 0},
      {"hostile sub shelter above an own sub", "SU", 4,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         w.put(3, kTo, "OR", 1, 50);
         // An own sub already under the shelter turns 52 into 54, as a friendly overflight unit
         // does for a hostile ground unit.
         w.put(4, kTo, "SU", 0, 51);
       },
       kSingleMove, false, 54, kAnyCost, 0},
      {"allied sub shelter lets a sub through", "SU", 4,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // Here the alliance does count: the shelter belongs to the same player as in the two rows
         // above, and the sub may enter.
         w.allies = {{0, 1}};
         w.put(3, kTo, "OR", 1, 50);
       },
       kSingleMove, false, 0, 1, CE},
      {"ground unit above a sub", "SU", 4,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // With the share permission the step returns 0 but can_enter stays false. The same square
         // with kSingleMove gives 63, in a row further down.
         w.put(3, kTo, "TR", 0, 50);
       },
       kShareOk, false, 0, 1, 0},
      {"hostile orbital unit", "SA", 0,
       [](World& w, PathUnit&, StepOrigin&) { w.put(0, kTo, "SA", 1, 50); }, kSingleMove, false, 50,
       kAnyCost, 0},
      // Friendly occupants.
      {"own ground unit blocks", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) { w.put(3, kTo, "IN", 0, 50); }, kSingleMove, false, 63,
       kAnyCost, 0},
      {"own ground unit with share permission", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) { w.put(3, kTo, "IN", 0, 50); }, kShareOk, false, 0, 1, 0},
      {"onto an own ship without terrain override", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // Success and a usable cost are separate answers: the unit may board, so the result is 0
         // and can_enter is set, while the cost is still IMPOSSIBLE_COST because the water below
         // counts.
         w.put(3, kTo, "TR", 0, 50);
       },
       kSingleMove, false, 0, IMPOSSIBLE_COST, CE | TR | BO},
      {"onto an own ship that overrides terrain", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // This ship type overrides the terrain, so the cost is finite; the weather's 1 is part of
         // the 3.
         w.put(3, kTo, "LS", 0, 50);
         w.weather[kTo.key()] = 1;
       },
       kSingleMove, false, 0, 3, CE | TR | BO},
      {"a full transport is not boarded", "IN", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // The last argument is the cargo already aboard; 2 fills this transport.
         w.put(3, kTo, "TR", 0, 50, 2);
       },
       kSingleMove, false, 63, kAnyCost, 0},
      {"a transport with one slot left is boarded by a unit with cargo of its own", "IN", 3,
       [](World& w, PathUnit& u, StepOrigin&) {
         water(w);
         w.put(3, kTo, "TR", 0, 50, 1);
         // One slot is free, but the mover brings a unit of its own, so the two would need 2
         // slots.
         u.cargo_size = 1;
       },
       kSingleMove, false, 63, kAnyCost, 0},
      {"a road user passes own units on a road", "AR", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         // The target alone has a road; o.road keeps its default. The own unit there would block
         // with 63 if the road were missing.
         w.roads = {kTo.key()};
         w.put(3, kTo, "IN", 0, 50);
       },
       kSingleMove, false, 0, 1, CE | RP},
      {"a transport loads an own unit", "TR", 3,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // Here the mover is the transport, so transfer is set without boards; boards is for a
         // mover that goes aboard the occupant.
         w.put(3, kTo, "IN", 0, 50);
       },
       kSingleMove, false, 0, 1, CE | TR},
      // Air movers.
      {"air unit on an empty square flies over it", "FI", 2, [](World&, PathUnit&, StepOrigin&) {},
       kSingleMove, false, 0, 1, CE | AO},
      {"air unit kept aloft over ground units", "FI", 2,
       [](World& w, PathUnit&, StepOrigin&) { w.put(3, kTo, "IN", 0, 50); }, kSingleMove, true, 0, 1,
       CE | AO},
      {"air unit kept aloft under a foreign ally", "FI", 2,
       [](World& w, PathUnit&, StepOrigin&) {
         // Staying aloft avoids what is on the ground, as the row above shows, but not a foreign
         // unit at the same level, even an allied one.
         w.allies = {{0, 1}};
         w.put(2, kTo, "FI", 1, 50);
       },
       kSingleMove, true, 63, kAnyCost, 0},
      {"air unit loads an own air unit", "BO", 2,
       [](World& w, PathUnit&, StepOrigin&) { w.put(2, kTo, "FI", 0, 50); }, kSingleMove, false, 0, 1,
       CE | TR | AT | AO},
      {"air unit boards an own air unit", "FI", 2,
       [](World& w, PathUnit&, StepOrigin&) { w.put(2, kTo, "BO", 0, 50); }, kSingleMove, false, 0, 1,
       CE | TR | AT | AO | BO},
      {"air unit joins an own air stack", "FI", 2,
       [](World& w, PathUnit&, StepOrigin&) { w.put(2, kTo, "FI", 0, 50); }, kSingleMove, false, 0, 1,
       CE | AO | JS},
      {"air unit lands on an own carrier", "FI", 2,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // Landing on the carrier clears at_overflight, which the rows that stay in the air have
         // set.
         w.put(3, kTo, "CV", 0, 50);
       },
       kSingleMove, false, 0, 1, CE | TR | BO},
      {"air unit flies over own ground units", "FI", 2,
       [](World& w, PathUnit&, StepOrigin&) { w.put(3, kTo, "IN", 0, 50); }, kSingleMove, false, 0, 1,
       CE | AO},
      {"air unit boards a carrier under an air stack", "FI", 2,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // With both an air stack to join and a carrier below, boarding wins: neither JS nor AO is
         // expected.
         w.put(2, kTo, "FI", 0, 51);
         w.put(3, kTo, "CV", 0, 50);
       },
       kSingleMove, false, 0, 1, CE | TR | BO},
      // Sub-level and orbital movers.
      {"sub boards an own tender", "SU", 4,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         // The tender is at the sub's own level and takes it aboard; a plain sub in the same place
         // blocks with 63 in the next row.
         w.put(4, kTo, "SS", 0, 50);
       },
       kSingleMove, false, 0, 1, CE | TR | BO},
      {"sub meets an own sub", "SU", 4,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         w.put(4, kTo, "SU", 0, 50);
       },
       kSingleMove, false, 63, kAnyCost, 0},
      {"sub under a ground unit that does not shelter subs", "SU", 4,
       [](World& w, PathUnit&, StepOrigin&) {
         water(w);
         w.put(3, kTo, "TR", 0, 50);
       },
       kSingleMove, false, 63, kAnyCost, 0},
      {"satellite boards an own station", "SA", 0,
       [](World& w, PathUnit&, StepOrigin&) { w.put(0, kTo, "ST", 0, 50); }, kSingleMove, false, 0, 1,
       CE | TR | BO},
      {"re-entering satellite never boards", "SA", 1,
       [](World& w, PathUnit&, StepOrigin&) { w.put(0, kTo, "ST", 0, 50); }, kSingleMove, false, 63,
       kAnyCost, 0},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row, so that units, roads and weather from one setup cannot affect the
    // next.
    World w(3, 3);
    // The types must be in the database before w.mover and the setup functions look them up by id.
    w.unit_db.add_type(new UnitType(hunter));
    w.unit_db.add_type(new UnitType(shelter));
    PathUnit u = w.mover(c.mover, c.level);
    // An assertion rather than an expectation, because the call needs a type. A failure ends the
    // whole table, not just this row.
    ASSERT_NE(u.type, nullptr);
    StepOrigin o;
    o.loc = kFrom;
    o.category = 'G';
    c.setup(w, u, o);
    Result r = run(w, u, o, c.flags, c.keep_aloft);
    EXPECT_EQ(r.rc, c.result);
    // Rows that expect an error leave the cost open; rows that expect 0 state one.
    if (c.cost != kAnyCost) {
      EXPECT_EQ(r.cost, c.cost);
    }
    if (r.rc == 0) {
      EXPECT_EQ(r.out, c.out);
    }
  }
}

TEST(CheckMove, AsksAtMostFourOccupantQuestions) {
  World w(3, 3);
  // Levels 2, 3 and 4 are all occupied, by hostile and own units, so that movers of different
  // kinds find someone to ask about.
  w.put(2, kTo, "FI", 1, 50);
  w.put(3, kTo, "IN", 0, 51);
  w.put(4, kTo, "SU", 0, 52);
  StepOrigin o;
  o.loc = kFrom;
  o.category = 'G';
  for (const char* type : {"IN", "FI", "SU", "SA"}) {
    // The world is shared by the four movers, so the count has to start again for each.
    w.occupant_queries = 0;
    const UnitType* t = w.type(type);
    int level = t->is_air() ? 2 : t->is_sub_level() ? 4 : t->is_orbital() ? 0 : 3;
    // The outcome of the move does not matter here, just the number of lookups it took.
    run(w, w.mover(type, level), o, kSingleMove, false);
    EXPECT_LE(w.occupant_queries, 4) << type;
  }
}
