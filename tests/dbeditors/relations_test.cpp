// The other types' relations to an edited unit type, read, changed as the "By"
// pads change them and written back on saving; and the checks a type must pass
// before it is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbeditors/entry_editor.h"
#include "dbeditors/relations.h"

namespace {

// The id doubles as both names, so a type can be told apart in every field from two letters alone.
UnitType* make_type(const char* id) {
  auto* t = new UnitType;
  t->basic_id = BasicId(id);
  UnitType::set_string(t->short_name, id);
  UnitType::set_string(t->long_name, id);
  return t;
}

// Overload resolution prefers this plain function for TypeValuePair lists; the template below
// takes the other entry types.
std::vector<std::string> ids_of(const std::vector<TypeValuePair>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back({static_cast<char>(e.type.FirstChar()), static_cast<char>(e.type.SecondChar())});
  return out;
}
template <class E>
std::vector<std::string> ids_of(const std::vector<E>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) {
    BasicId id;
    // UnitAttack names the other type in defender, the rest in type. The branch not taken is
    // discarded at compile time, so an entry lacking the other member still compiles.
    if constexpr (std::is_same_v<E, UnitAttack>) id = e.defender;
    else id = e.type;
    out.push_back({static_cast<char>(id.FirstChar()), static_cast<char>(id.SecondChar())});
  }
  return out;
}
using Ids = std::vector<std::string>;

// CI produces IN among others, constructs it, carries, repairs, spots it on two
// levels and attacks it; SH carries it and defends it in a siege.
class Relations : public ::testing::Test {
 protected:
  // Wherever CI or SH lists both types, IN stands before AR. An entry that is taken out and
  // appended therefore shows as AR, IN, while one changed in place stays IN, AR. AR and IN have no
  // lists of their own.
  void SetUp() override {
    UnitType* ci = make_type("CI");
    ci->production = {{BasicId("IN"), 6, 6}, {BasicId("AR"), 8, 8}};
    ci->construction = {{BasicId("IN"), 3}, {BasicId("AR"), 4}};
    ci->repair = {{BasicId("IN"), 1}, {BasicId("AR"), 2}};
    ci->can_carry = {{BasicId("IN")}, {BasicId("AR")}};
    // IN appears twice, on different levels and with AR in between, so a relation keyed by type
    // alone would lose one of the entries.
    ci->scan_ranges = {{BasicId("IN"), 2, SIGHT_GROUND}, {BasicId("AR"), 1, SIGHT_GROUND}, {BasicId("IN"), 1, SIGHT_SUB}};
    ci->move_attacks = {UnitAttack('K', BasicId("IN"), 40), UnitAttack('K', BasicId("AR"), 30)};
    ci->range_attacks = {UnitAttack('K', BasicId("IN"), 20)};
    db.add_type(ci);
    db.add_type(make_type("IN"));
    UnitType* ar = make_type("AR");
    db.add_type(ar);
    UnitType* sh = make_type("SH");
    sh->can_carry = {{BasicId("IN")}};
    sh->siege_defenders = {{BasicId("IN"), 5}, {BasicId("AR"), 5}};
    db.add_type(sh);
  }
  UnitType& type(const char* id) { return *db.find_type(BasicId(id)); }
  // Saving the edited type under `to` as the entry editor does.
  void save_as(const char* from, const char* to, int opening) {
    UnitType* t = db.find_type(BasicId(from));
    // The old key has to go while basic_id still holds it; after the rename the erase would miss
    // it and leave the type reachable under both ids. The commit comes last, once the map knows
    // the new id, and opening tells it which id the other types still use.
    db.types_by_id.erase(t->basic_id.Value());
    t->basic_id = BasicId(to);
    db.types_by_id[t->basic_id.Value()] = t;
    sets.commit(db, BasicId(to), opening);
  }
  UnitDB db;
  RelationSets sets;
};

TEST_F(Relations, BuildingFindsEveryRelationOfTheEditedTypeInTheOtherTypes) {
  sets.build(db, BasicId("IN"));
  // The order is that in which the types were added, with the edited type itself left out.
  EXPECT_EQ(sets.other_types, (std::vector<BasicId>{BasicId("CI"), BasicId("AR"), BasicId("SH")}));
  const int ci = BasicId("CI").Value(), sh = BasicId("SH").Value();
  // These sets are keyed by the number of the other type's id, and the value is copied from that
  // type's own entry, here the 6 of CI's production of IN.
  EXPECT_EQ(sets.producers.at(ci).value, 6);
  EXPECT_EQ(sets.constructors.at(ci).value, 3);
  EXPECT_EQ(sets.repairers.at(ci).value, 1);
  EXPECT_EQ(sets.carriers.size(), 2u);
  EXPECT_EQ(sets.siege_defender_for.at(sh).value, 5);
  EXPECT_EQ(sets.move_attackers.at(ci).probability, 40);
  EXPECT_EQ(sets.range_attackers.at(ci).probability, 20);
  // Spotters are a list and not a map, since one type may spot the edited one on several levels.
  ASSERT_EQ(sets.spotters.size(), 2u);  // one per level
  EXPECT_EQ(sets.spotters[1].entry.value2, SIGHT_SUB);
  EXPECT_EQ(sets.producers_before.size(), 1u);
  EXPECT_EQ(sets.spotters_before.size(), 2u);
}

// No entry may stay behind under the old id: production {IN 6, AR 8} becomes {AR 8, IX 6}, with
// the value carried along.
TEST_F(Relations, ARenamedTypeMovesEveryRelationToTheEndOfTheOtherTypesLists) {
  sets.build(db, BasicId("IN"));
  save_as("IN", "IX", BasicId("IN").Value());
  const UnitType& ci = type("CI");
  EXPECT_EQ(ids_of(ci.production), (Ids{"AR", "IX"}));
  EXPECT_EQ(ci.production.back().value, 6);
  EXPECT_EQ(ids_of(ci.construction), (Ids{"AR", "IX"}));
  EXPECT_EQ(ids_of(ci.repair), (Ids{"AR", "IX"}));
  EXPECT_EQ(ids_of(ci.can_carry), (Ids{"AR", "IX"}));
  EXPECT_EQ(ids_of(ci.move_attacks), (Ids{"AR", "IX"}));
  EXPECT_EQ(ids_of(ci.range_attacks), (Ids{"IX"}));
  EXPECT_EQ(ids_of(ci.scan_ranges), (Ids{"AR", "IX", "IX"}));
  EXPECT_EQ(ids_of(type("SH").siege_defenders), (Ids{"AR", "IX"}));
  EXPECT_EQ(ids_of(type("SH").can_carry), (Ids{"IX"}));
}

TEST_F(Relations, ChangedEntriesKeepOrMoveTheirPlaceAndDeletionsAndLevelsSurviveASave) {
  sets.build(db, BasicId("IN"));
  const int ci = BasicId("CI").Value(), sh = BasicId("SH").Value();
  // A changed production time keeps the producer's order; a changed carrier entry goes last.
  sets.producers[ci].value = 2;
  sets.carriers[ci].refuels = true;
  // Deleted in a By pad: the other type loses it on saving.
  sets.siege_defender_for.erase(sh);
  // The opening id equals the saved one, which is a plain save without a rename.
  sets.commit(db, BasicId("IN"), BasicId("IN").Value());
  const UnitType& c = type("CI");
  EXPECT_EQ(ids_of(c.production), (Ids{"IN", "AR"}));
  EXPECT_EQ(c.production[0].value, 2);
  EXPECT_EQ(ids_of(c.can_carry), (Ids{"AR", "IN"}));
  EXPECT_TRUE(c.can_carry.back().refuels);
  EXPECT_EQ(ids_of(type("SH").siege_defenders), (Ids{"AR"}));
  // Both spotting levels stay, and a second save changes nothing more.
  EXPECT_EQ(ids_of(c.scan_ranges), (Ids{"AR", "IN", "IN"}));
  // The sets are not built again in between, so this commit must recognise what the first one
  // wrote; otherwise the spotting entries would pile up.
  sets.commit(db, BasicId("IN"), BasicId("IN").Value());
  EXPECT_EQ(ids_of(c.scan_ranges), (Ids{"AR", "IN", "IN"}));
  EXPECT_EQ(ids_of(type("SH").siege_defenders), (Ids{"AR"}));
  EXPECT_EQ(ids_of(c.production), (Ids{"IN", "AR"}));
}

TEST_F(Relations, ANewOrCopiedTypeGetsItsRelationsUnderTheIdItIsSavedWith) {
  // A copy of AR: the copy starts with AR's relations and the others keep theirs to AR.
  sets.build(db, BasicId("AR"));
  UnitType* copy = make_type("AR");
  db.types.push_back(copy);  // added by the caller after the save; only reached by id
  // The new id is set before the map entry is made, or the copy would take AR's place in
  // types_by_id.
  copy->basic_id = BasicId("A2");
  db.types_by_id[copy->basic_id.Value()] = copy;
  // kNone as the opening id means there are no earlier entries to replace, so those for AR stay
  // and A2 is appended with AR's values, such as the production time 8.
  sets.commit(db, BasicId("A2"), BasicId::kNone);
  const UnitType& ci = type("CI");
  EXPECT_EQ(ids_of(ci.production), (Ids{"IN", "AR", "A2"}));
  EXPECT_EQ(ci.production.back().value, 8);
  EXPECT_EQ(ids_of(type("SH").siege_defenders), (Ids{"IN", "AR", "A2"}));
  // A single A2 entry follows, because CI spots AR on one level only.
  EXPECT_EQ(ids_of(ci.scan_ranges), (Ids{"IN", "AR", "IN", "A2"}));
}

// Each change is a plain function pointer, so the lambdas in the table cannot capture anything.
// Empty lines mean that no error text at all is expected, not even the heading.
struct ErrorCase {
  const char* name;
  void (*change)(UnitType&);
  const char* lines;  // after the heading
};

TEST(UnitEntryChecks, EveryFailedRuleAddsItsLineInOrder) {
  const ErrorCase cases[] = {
      {"sound type", [](UnitType&) {}, ""},
      {"reserved id", [](UnitType& t) { t.basic_id = unnamed_type_id(); }, "* Must Set Basic Id For Type (** Reserved)\r\n"},
      {"equal levels",
       [](UnitType& t) {
         t.proven_hits = 10;
         t.hardened_hits = 10;
       },
       ""},
      {"level 2 above 3",
       [](UnitType& t) {
         // proven_hits is level 2 and hardened_hits level 3; 20 against 10 breaks the order, while
         // the equal pair above passes.
         t.proven_hits = 20;
         t.hardened_hits = 10;
       },
       "* Experience Level 2 cannot be greater than 3\r\n"},
      {"zero level",
       [](UnitType& t) {
         t.proven_hits = 0;
         t.hardened_hits = 20;
       },
       "* Experience Level Values cannot be 0\r\n"},
      {"uncarried production with a zero time",
       [](UnitType& t) { t.production = {{BasicId("IN"), 0, 6}}; },
       "* IN - Bad Production Times\r\n* IN - Must Carry To Produce\r\n"},
      {"carried production",
       [](UnitType& t) {
         // Nonzero times and IN among the carried types clear both complaints of the case before.
         t.production = {{BasicId("IN"), 3, 6}};
         t.can_carry = {{BasicId("IN")}};
       },
       ""},
      {"carrier boarding at 0",
       [](UnitType& t) {
         t.can_carry = {{BasicId("IN")}};
         t.boarding_cost = 0;
       },
       ""},
      {"carrier boarding at 0 over terrain",
       [](UnitType& t) {
         // A boarding cost of 0 is an error only together with override_terrain; the case above
         // has the same cost without it and passes.
         t.can_carry = {{BasicId("IN")}};
         t.boarding_cost = 0;
         t.override_terrain = true;
       },
       "Boarding cost must be greater than 0 when carrying units.\r\n"},
      {"all at once",
       [](UnitType& t) {
         t.basic_id = unnamed_type_id();
         // Two zeros are equal, so the order rule stays silent and only the zero line is added
         // after the one for the id.
         t.proven_hits = 0;
         t.hardened_hits = 0;
       },
       "* Must Set Basic Id For Type (** Reserved)\r\n* Experience Level Values cannot be 0\r\n"},
  };
  for (const ErrorCase& c : cases) {
    // A fresh type for each case keeps changes from leaking into the next. With a usable id its
    // defaults pass every check, as the first case shows, so any line reported comes from the
    // change.
    UnitType t;
    t.basic_id = BasicId("NW");
    c.change(t);
    const std::string expected = *c.lines ? std::string("The following must be corrected:\r\n\r\n") + c.lines : "";
    EXPECT_EQ(unit_entry_errors(t), expected) << c.name;
  }
}

}  // namespace
