// Events leaving the engine: the reported-data memories, unit updates from the
// dirty flags, new units and text notices.
#include <gtest/gtest.h>

#include "Source/combat_event.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Gives each test three seats: 0 and 1 are local humans and 2 is an AI. Receivers and owners in
// the tests are these seat numbers, so 3 is the first number outside the table.
class EventEmissionTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bo"}, {SEAT_AI, "Cy"}});
  }
  // Checks the event type before the downcast, as static_cast itself verifies nothing. The
  // reference points into an event held by m_events, so it can be used only while that event stays
  // there.
  const UnitUpdateEvent& last_update() {
    EXPECT_FALSE(m_events.empty());
    EXPECT_EQ(m_events.m_events.back()->m_event_type, EVENT_UNIT_UPDATE);
    return static_cast<const UnitUpdateEvent&>(*m_events.m_events.back());
  }
};

TEST_F(EventEmissionTest, UnitUpdateCarriesOnlyTheFlaggedFieldsAndClearsThem) {
  EngineUnit* tr = place("TR", 0, MapLoc(5, 5));
  m_engine->m_map->terrain_at(MapLoc(5, 5)) = T_SEA;
  EngineUnit* in = place_in("IN", tr);
  tr->m_hits = 4;
  // Changed on the unit but not flagged below, so the event's m_moves must remain 0 and not become
  // 3.
  tr->m_moves = 3;
  tr->m_readiness = 2;
  tr->m_orders.append(std::make_unique<EngineOrder>(ORDER_SENTRY));
  tr->m_orders.advance();
  for (int flag : {UPDATE_HITS, UPDATE_CARGO, UPDATE_ORDERS, UPDATE_COMBAT_EFF, UPDATE_TYPE})
    m_engine->mark_dirty(flag);
  // The dirty flags belong to the engine and not to a unit. Whichever unit is emitted next uses
  // them up, so marking and emitting have to go together.
  m_engine->emit_unit_update(*tr, 0, m_events);

  const UnitUpdateEvent& e = last_update();
  EXPECT_EQ(e.m_player, 0);
  EXPECT_EQ(e.m_unit_id, tr->id());
  for (int flag = 0; flag < UNIT_UPDATE_FLAG_COUNT; ++flag) {
    const bool want = flag == UPDATE_HITS || flag == UPDATE_CARGO || flag == UPDATE_ORDERS ||
                      flag == UPDATE_COMBAT_EFF || flag == UPDATE_TYPE;
    EXPECT_EQ(e.changed(flag), want) << "flag " << flag;
  }
  EXPECT_EQ(e.m_hits, 4);
  EXPECT_EQ(e.m_cargo, std::vector<int32_t>{in->id()});
  ASSERT_EQ(e.m_orders.size(), 1u);
  EXPECT_EQ(e.m_orders[0]->m_kind, ORDER_SENTRY);
  // An index into the copied order list. The single advance above moved the cursor from -1 to 0.
  EXPECT_EQ(e.m_cur_order, 0);
  // Combat efficiency in the event is the unit's m_readiness, set to 2 above.
  EXPECT_EQ(e.m_combat_eff, 2);
  EXPECT_EQ(e.m_type, BasicId("TR"));
  EXPECT_EQ(e.m_moves, 0) << "an unflagged field keeps its default";
  EXPECT_FALSE(m_engine->any_dirty());

  // With no flag set the update still goes out, every field absent.
  m_engine->emit_unit_update(*in, 0, m_events);
  const UnitUpdateEvent& bare = last_update();
  for (int flag = 0; flag < UNIT_UPDATE_FLAG_COUNT; ++flag) EXPECT_FALSE(bare.changed(flag));
}

TEST_F(EventEmissionTest, HardSpotSourceReportsWhatWasSeen) {
  EngineUnit* city = place("CI", 1, MapLoc(2, 2));
  city->m_hits = 3;
  city->m_moves = 5;
  city->m_dug_in = true;
  HardSpot spot(*city, 7, 3, m_engine->m_unit_db);
  for (int flag = 0; flag < UNIT_UPDATE_FLAG_COUNT; ++flag) m_engine->mark_dirty(flag);
  m_engine->emit_unit_update(spot, 0, m_events);

  const UnitUpdateEvent& e = last_update();
  // The event carries the sighting's own id and not the city's, so the receiver tracks the record
  // and not the real unit.
  EXPECT_EQ(e.m_unit_id, spot.id());
  EXPECT_TRUE(e.changed(UPDATE_ACTED));
  EXPECT_TRUE(e.m_acted);
  // The city has 3 hits and 5 moves, yet both go out as 0 even though their flags are set. A
  // changed flag on a sighting's update is therefore no proof that the value is known.
  EXPECT_EQ(e.m_hits, 0);
  EXPECT_EQ(e.m_moves, 0);
  EXPECT_EQ(e.m_host_id, -1);
  EXPECT_TRUE(e.m_dug_in);
  EXPECT_EQ(e.m_seen_turn, 7);
  EXPECT_EQ(e.m_owner, 1);
  EXPECT_STREQ(e.m_prod_text.get(), "No Production");
  // Every flag marks its field, even those a hard spot cannot fill.
  EXPECT_TRUE(e.changed(UPDATE_CARGO));
  EXPECT_TRUE(e.m_cargo.empty());
  // The owner change of a city type is recorded in the receiver's statistics.
  EXPECT_EQ(m_engine->m_stats[0].m_city_owners.at(MapLoc(2, 2).key()), 1);
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(EventEmissionTest, DirtyStackSavesAndRestores) {
  m_engine->mark_dirty(UPDATE_HITS);
  m_engine->push_dirty();
  m_engine->clear_dirty();
  m_engine->mark_dirty(UPDATE_LOC);
  // Popping replaces the whole set of flags and does not merge. UPDATE_LOC, marked after the push,
  // is lost, and UPDATE_HITS comes back as saved. This lets a nested update use the flags without
  // spoiling the outer one.
  m_engine->pop_dirty();
  EXPECT_EQ(m_engine->m_dirty[UPDATE_HITS], 1);
  EXPECT_EQ(m_engine->m_dirty[UPDATE_LOC], 0);
  m_engine->pop_dirty();  // empty stack: nothing changes
  EXPECT_EQ(m_engine->m_dirty[UPDATE_HITS], 1);
  m_engine->mark_dirty(99);  // outside the flags: ignored
  m_engine->clear_dirty();
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(EventEmissionTest, QueueKeepsReportMemories) {
  // One slot per seat must exist before the memories are indexed by player.
  m_engine->m_resource_memory.resize(3);
  auto update = std::make_unique<LocationUpdateEvent>(1);
  update->add_square(MapLoc(1, 1), T_PLAINS, false, 40, false, false, false);
  update->add_square(MapLoc(2, 1), T_PLAINS, false, 0, false, false, false);
  // Plants an older figure for the square that the update reports with 0. Queueing must erase this
  // entry and not store a zero, while the 40 reported for (1, 1) is stored.
  m_engine->m_resource_memory[1][MapLoc(2, 1).key()] = 9;
  m_engine->queue_event(std::move(update), m_events);
  EXPECT_EQ(m_engine->m_resource_memory[1].at(MapLoc(1, 1).key()), 40);
  EXPECT_FALSE(m_engine->m_resource_memory[1].count(MapLoc(2, 1).key()));

  EngineUnit* ar = place("AR", 2, MapLoc(4, 4));
  GameUnit seen(1, ar->m_type, ar->m_level, 2, ar->m_loc, 77, 1, nullptr, false, nullptr, 100, BasicId::kNone,
                false, false, false);
  m_engine->queue_event(std::make_unique<SightingEvent>(1, seen), m_events);
  auto combat = std::make_unique<CombatEvent>(1);
  m_engine->queue_event(std::move(combat), m_events);
  // Each memory is kept per receiver: player 1 gets the sighting and the combat, and player 0's
  // sightings stay empty.
  EXPECT_EQ(m_engine->m_new_sightings[1].size(), 1u);
  EXPECT_EQ(m_engine->m_new_combats[1].size(), 1u);
  EXPECT_TRUE(m_engine->m_new_sightings[0].empty());

  // Nobody's event: dropped by the queue, remembered nowhere.
  const std::size_t before = m_events.size();
  // Player -1 has to be turned away before it serves as an index into the per-player memories.
  m_engine->queue_event(std::make_unique<SightingEvent>(-1, seen), m_events);
  EXPECT_EQ(m_events.size(), before);
  EXPECT_EQ(m_engine->m_new_sightings[1].size(), 1u);
}

TEST_F(EventEmissionTest, NewUnitGoesToItsOwnerAndCounts) {
  EngineUnit* in = place("IN", 2, MapLoc(6, 6));
  m_engine->emit_new_unit(*in, NEW_UNIT_PRODUCED, 2, 42, m_events, m_scan);
  // Events are picked by type, so anything else queued along the way does not affect the count.
  auto news = of_type(m_events, EVENT_NEW_UNIT);
  ASSERT_EQ(news.size(), 1u);
  const auto& e = static_cast<const NewUnitEvent&>(*news[0]);
  EXPECT_EQ(e.m_player, 2);
  EXPECT_EQ(e.m_how, NEW_UNIT_PRODUCED);
  EXPECT_EQ(e.m_source_id, 42);
  EXPECT_EQ(e.m_unit->m_unit_id, in->id());
  EXPECT_EQ(e.m_unit->m_loc, MapLoc(6, 6));
  // The unit is counted once over place() and the emission together. Counting it in both would
  // give 2.
  EXPECT_EQ(m_engine->m_stats[2].held_count(BasicId("IN")), 1);
}

TEST_F(EventEmissionTest, ChatReachesOnlyItsReceiversWithTheSendersName) {
  // A return of 0 means sent. The text is prefixed with the name of the sending seat, so seat 0
  // produces "(Ann): hello".
  EXPECT_EQ(m_engine->send_message(0, {2}, "hello", m_events), 0);
  auto texts = of_type(m_events, EVENT_MESSAGE);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->m_player, 2);
  EXPECT_STREQ(static_cast<const MessageEvent*>(texts[0])->m_text.get(), "(Ann): hello");

  // A receiver outside the seats refuses the whole message before any is sent.
  m_events.clear();
  // Seat 0 is a valid receiver but gets nothing, because 3 lies outside seats 0 to 2. All
  // receivers have to be checked before the first event is queued. An invalid sender, as in the
  // next call, returns the same code.
  EXPECT_EQ(m_engine->send_message(1, {0, 3}, "x", m_events), 19);
  EXPECT_EQ(m_engine->send_message(-1, {0}, "x", m_events), 19);
  EXPECT_TRUE(m_events.empty());

  m_engine->send_message_to_all("notice", m_events);
  // The notice goes to every seat, the AI included, hence three events.
  EXPECT_EQ(of_type(m_events, EVENT_MESSAGE).size(), 3u);
}

}  // namespace
}  // namespace enginetest
