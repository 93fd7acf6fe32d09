/*
 * Drives the model's bookkeeping through its own methods and reads back the records, the location
 * indexes, the square flags and the smaller lists. A record is kept by id, filed under its
 * square's key in the index for its level, and reflected in an occupied bit for the square.
 * Adding, moving, changing level and replacing a record must keep these three in step. The fixture
 * loads a fresh state before each test, so no test depends on another.
 */
#include "Source/game_play_interface.h"

#include <gtest/gtest.h>

#include "tests/Source/model_fixture.h"

using namespace modeltest;

namespace {

class ModelBookkeeping : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    auto s = state();
    model_->load_game_state(*s);
  }
};

}  // namespace

TEST_F(ModelBookkeeping, FindUnitPrefersOwnUnits) {
  model_->add_unit(own(5, "IN", MapLoc(1, 1)));
  model_->add_sighting(seen(5, "AR", MapLoc(2, 2)));
  model_->add_sighting(seen(6, "AR", MapLoc(2, 2)));
  // Id 5 exists both as an own unit and as a sighting, and the own record wins; sightings answer
  // for ids that no own unit has, such as 6.
  EXPECT_EQ(model_->find_unit(5)->m_type, BasicId("IN"));
  EXPECT_EQ(model_->find_unit(6)->m_type, BasicId("AR"));
  EXPECT_EQ(model_->find_unit(-1), nullptr);
  EXPECT_EQ(model_->find_unit(7), nullptr);
}

TEST_F(ModelBookkeeping, SightingOfAnOwnUnitDoesNotOccupy) {
  const MapLoc sq(3, 3);
  model_->add_sighting(seen(40, "IN", sq, /*owner=*/0));
  EXPECT_TRUE(occupied(sq));  // filing sets the bit
  EXPECT_EQ(model_->find_unit_at(sq, LEVEL_GROUND), nullptr);
  // Working the bit out anew leaves out a sighting whose owner is this player, seat 0, so the bit
  // that filing had set is cleared.
  model_->update_square_presence(sq);
  EXPECT_FALSE(occupied(sq));
}

TEST_F(ModelBookkeeping, TransportMovesItsCargoFirst) {
  const MapLoc from(2, 2), to(3, 2);
  // The load is linked from both sides: the carrier lists 11 to 13, and each of them names 10 as
  // its host.
  model_->add_unit(own(10, "TR", from, LEVEL_GROUND, 0, NO_UNIT_ID, {11, 12, 13}));
  for (int id = 11; id <= 13; ++id) model_->add_unit(own(id, "IN", from, LEVEL_GROUND, 0, 10));
  GameUnit* tr = model_->find_unit(10);
  model_->move_unit(tr, to);
  for (int id = 10; id <= 13; ++id) {
    const GameUnit* u = model_->find_unit(id);
    EXPECT_EQ(u->m_loc, to);
    EXPECT_TRUE(filed_under(u, to));
    // One entry each shows that no record was left under the old square or filed twice on the way.
    EXPECT_EQ(index_entries(u), 1);
  }
  EXPECT_FALSE(occupied(from));
  EXPECT_TRUE(occupied(to));
  // Any carried unit asked for answers with its outermost carrier.
  EXPECT_EQ(model_->find_unit_at(to, LEVEL_GROUND), tr);
}

TEST_F(ModelBookkeeping, OldSquareStaysOccupiedWhileOthersStandThere) {
  const MapLoc from(2, 2);
  model_->add_unit(own(1, "IN", from));
  model_->add_unit(own(2, "FI", from, LEVEL_OVERFLIGHT));
  model_->move_unit(model_->find_unit(1), MapLoc(2, 3));
  // Unit 2 still flies over the square, so the bit must stay although the ground unit has left.
  EXPECT_TRUE(occupied(from));
  EXPECT_EQ(model_->find_unit_at(from, LEVEL_GROUND), nullptr);
  EXPECT_EQ(model_->find_unit_at(from, LEVEL_OVERFLIGHT)->m_unit_id, 2);
}

TEST_F(ModelBookkeeping, DiveMovesTheWholeLoadToTheSubIndex) {
  const MapLoc sq(4, 4);
  model_->add_unit(own(20, "SS", sq, LEVEL_GROUND, 0, NO_UNIT_ID, {21}));
  model_->add_unit(own(21, "SU", sq, LEVEL_GROUND, 0, 20));
  model_->set_square_flag(sq, SQ_ROAD);
  // The whole byte is saved, road and occupied bits included, because a change of level moves
  // entries between indexes and must leave the square's flags alone.
  const uint8_t flags = model_->m_square_flags[4 * model_->m_width + 4];
  model_->set_unit_level(model_->find_unit(20), LEVEL_SUB_GROUND);
  EXPECT_EQ(model_->m_surface_index.count(sq.key()), 0u);
  EXPECT_EQ(model_->m_sub_index.count(sq.key()), 2u);
  EXPECT_EQ(model_->find_unit(21)->m_level, LEVEL_SUB_GROUND);
  EXPECT_EQ(model_->m_square_flags[4 * model_->m_width + 4], flags);
  EXPECT_EQ(model_->find_unit_at(sq, LEVEL_SUB_GROUND)->m_unit_id, 20);
}

TEST_F(ModelBookkeeping, LevelsAreMatchedExactly) {
  const MapLoc sq(1, 4);
  model_->add_unit(own(30, "SA", sq, LEVEL_REENTRY));
  // Both levels share the orbit index, so the lookup has to compare the level itself after picking
  // the index.
  EXPECT_EQ(model_->find_unit_at(sq, LEVEL_ORBITAL), nullptr);
  EXPECT_EQ(model_->find_unit_at(sq, LEVEL_REENTRY)->m_unit_id, 30);
  EXPECT_EQ(model_->m_orbit_index.count(sq.key()), 1u);
}

TEST_F(ModelBookkeeping, HostAndCargoCyclesEnd) {
  const MapLoc sq(5, 1);
  // Two records that carry each other, and one whose host is not known.
  model_->add_unit(own(50, "TR", sq, LEVEL_GROUND, 0, 51, {51}));
  model_->add_unit(own(51, "TR", sq, LEVEL_GROUND, 0, 50, {50}));
  model_->add_unit(own(52, "IN", MapLoc(6, 1), LEVEL_GROUND, 0, 999));
  EXPECT_NE(model_->find_unit_at(sq, LEVEL_GROUND), nullptr);
  EXPECT_EQ(model_->find_unit_at(MapLoc(6, 1), LEVEL_GROUND)->m_unit_id, 52);
  model_->move_unit(model_->find_unit(50), MapLoc(5, 2));
  EXPECT_EQ(model_->find_unit(51)->m_loc, MapLoc(5, 2));
  model_->set_unit_level(model_->find_unit(50), LEVEL_SUB_GROUND);
  EXPECT_EQ(model_->find_unit(51)->m_level, LEVEL_SUB_GROUND);
  EXPECT_EQ(index_entries(model_->find_unit(50)), 1);
  EXPECT_EQ(index_entries(model_->find_unit(51)), 1);
  // The exact size is left open for a cycle; the call has to return and count at least one.
  EXPECT_GE(model_->cargo_size(*model_->find_unit(50)), 1);
  PathUnit p = model_->make_path_unit(*model_->find_unit(52));
  EXPECT_EQ(p.carrier_type, nullptr);  // the unknown host is no carrier
}

TEST_F(ModelBookkeeping, SquareFlagsAndResources) {
  const MapLoc sq(2, 5);
  EXPECT_EQ(model_->resource_at(sq), nullptr);
  model_->set_resource(sq, 30);
  // The second value replaces the first, and clearing removes the entry itself, so the map ends
  // empty instead of holding a 0.
  model_->set_resource(sq, 40);
  ASSERT_NE(model_->resource_at(sq), nullptr);
  EXPECT_EQ(*model_->resource_at(sq), 40);
  model_->clear_resource(sq);
  EXPECT_EQ(model_->resource_at(sq), nullptr);
  EXPECT_TRUE(model_->m_resources.empty());

  model_->set_road(sq);
  model_->set_mine(sq);
  model_->set_wasteland(sq);
  EXPECT_TRUE(model_->has_road(sq) && model_->has_mine(sq) && model_->is_wasteland(sq));
  model_->clear_road(sq);
  model_->clear_mine(sq);
  EXPECT_FALSE(model_->has_road(sq) || model_->has_mine(sq));
  EXPECT_TRUE(model_->is_wasteland(sq));

  // Squares off the map answer no and change nothing.
  for (MapLoc off : {MapLoc(8, 0), MapLoc(0, 6), kNoLoc}) {
    // (8, 0) and (0, 6) lie one past the last column and the last row; an unchecked index would
    // read or write a neighbouring cell or run off the end.
    model_->set_road(off);
    model_->set_resource(off, 5);
    EXPECT_FALSE(model_->has_road(off));
    EXPECT_EQ(model_->find_unit_at(off, LEVEL_GROUND), nullptr);
  }
  EXPECT_TRUE(model_->m_resources.empty());
}

TEST_F(ModelBookkeeping, ColoursAndPlayers) {
  EXPECT_EQ(model_->primary_colour(1), (SeatColor{11, 20, 30}));
  EXPECT_EQ(model_->secondary_colour(2), (SeatColor{1, 2, 5}));
  // A seat without a player gets fixed colours, black as primary and white as secondary, and a
  // negative seat must not be used as an index.
  EXPECT_EQ(model_->primary_colour(7), (SeatColor{0, 0, 0}));
  EXPECT_EQ(model_->secondary_colour(7), (SeatColor{255, 255, 255}));
  EXPECT_EQ(model_->primary_colour(-1), (SeatColor{0, 0, 0}));
  EXPECT_EQ(model_->human_player_count(), 2);
}

TEST_F(ModelBookkeeping, GiftsAndExcludedTypes) {
  model_->m_pending_gifts.push_back(seen(70, "IN", MapLoc(1, 1)));
  model_->m_pending_gifts.push_back(seen(71, "AR", MapLoc(1, 1)));
  // The record passes to the caller and leaves the list, so asking for 71 again finds nothing.
  std::unique_ptr<GameUnit> gift = model_->remove_pending_gift(71);
  ASSERT_NE(gift, nullptr);
  EXPECT_EQ(gift->m_unit_id, 71);
  EXPECT_EQ(model_->remove_pending_gift(71), nullptr);
  EXPECT_EQ(model_->m_pending_gifts.size(), 1u);
  model_->clear_pending_gifts();
  EXPECT_TRUE(model_->m_pending_gifts.empty());

  model_->m_excluded_types = {BasicId("AR")};
  EXPECT_FALSE(model_->is_type_allowed(BasicId("AR")));
  EXPECT_TRUE(model_->is_type_allowed(BasicId("IN")));
}

// clear() drops what hangs on the map, such as units, indexes, terrain, players and statistics,
// but keeps treaties, scores, the region and the turn number.
TEST_F(ModelBookkeeping, ClearKeepsNumbersAndTreaties) {
  model_->add_unit(own(1, "IN", MapLoc(1, 1)));
  model_->m_treaties.push_back({0, 1, TREATY_STACK});
  model_->m_scores[1] = 9;
  model_->m_koth_region.insert(MapLoc(1, 1).key());
  model_->clear();
  EXPECT_TRUE(model_->m_units.empty());
  EXPECT_TRUE(model_->m_surface_index.empty());
  EXPECT_TRUE(model_->m_terrain.empty());
  EXPECT_TRUE(model_->m_square_flags.empty());
  EXPECT_EQ(model_->m_stats, nullptr);
  EXPECT_TRUE(model_->m_players.empty());
  EXPECT_EQ(model_->m_treaties.size(), 1u);
  EXPECT_EQ(model_->m_scores[1], 9);
  EXPECT_EQ(model_->m_koth_region.size(), 1u);
  EXPECT_EQ(model_->m_turn, 3);
  // A model without a map answers every square as empty.
  EXPECT_EQ(model_->find_unit_at(MapLoc(1, 1), LEVEL_GROUND), nullptr);
}

TEST_F(ModelBookkeeping, ReplacingARecordUnderItsIdLeavesNoStaleEntry) {
  model_->add_unit(own(1, "IN", MapLoc(1, 1)));
  model_->add_unit(own(1, "AR", MapLoc(2, 2)));
  model_->add_sighting(seen(2, "IN", MapLoc(3, 3)));
  model_->add_sighting(seen(2, "AR", MapLoc(4, 4)));
  // Four records were added under two ids, so two entries must remain; a third would point to a
  // record that has been replaced.
  EXPECT_EQ(model_->m_surface_index.size(), 2u);
  EXPECT_FALSE(occupied(MapLoc(1, 1)));
  EXPECT_FALSE(occupied(MapLoc(3, 3)));
  EXPECT_EQ(model_->find_unit_at(MapLoc(2, 2), LEVEL_GROUND)->m_type, BasicId("AR"));
  EXPECT_EQ(model_->find_unit_at(MapLoc(4, 4), LEVEL_GROUND)->m_type, BasicId("AR"));
}
