/*
 * Pins how the event classes behave as values: which class and tag a type number maps to, that
 * clones are deep, that equality reaches into nested payloads, and what happens to objects handed
 * to a constructor. The sample factory supplies a new event of equal content for the same type and
 * player each time, so a clone can be compared with a fresh sample after its source is gone, and a
 * changed event with an untouched one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "sample_records.h"

TEST(GameEventTest, EveryTypeHasItsClass) {
  struct Row {
    std::vector<int> types;
    EventClass cls;
    // A type_info cannot be copied, so the row holds a reference; the objects typeid refers to
    // live until the program ends.
    const std::type_info& type;
  };
  const Row table[] = {
      {{0}, EventClass::SNAPSHOT, typeid(GameSnapshot)},
      {{1, 2, 3}, EventClass::TURN, typeid(TurnEvent)},
      {{4}, EventClass::TURN_REPORT, typeid(TurnReportEvent)},
      {{5}, EventClass::LOCATION_UPDATE, typeid(LocationUpdateEvent)},
      {{6}, EventClass::SIGHTING, typeid(SightingEvent)},
      {{7}, EventClass::SIGHTING_LOST, typeid(SightingLostEvent)},
      {{8}, EventClass::UNIT_UPDATE, typeid(UnitUpdateEvent)},
      {{9}, EventClass::NEW_UNIT, typeid(NewUnitEvent)},
      {{10}, EventClass::UNIT_ORDERS, typeid(UnitOrdersEvent)},
      {{11}, EventClass::SIGHTING_DEATH, typeid(SightingDeathEvent)},
      {{12}, EventClass::UNIT_DEATH, typeid(UnitDeathEvent)},
      {{13}, EventClass::COMBAT, typeid(CombatEvent)},
      {{14}, EventClass::DETONATION, typeid(DetonationEvent)},
      {{15, 16, 17, 18, 19, 20, 23, 25, 28, 32, 38}, EventClass::VALUE, typeid(ValueEvent)},
      {{21}, EventClass::MESSAGE, typeid(MessageEvent)},
      {{22}, EventClass::PLAYER_INFO, typeid(PlayerInfoEvent)},
      {{24}, EventClass::PLACEMENT, typeid(PlacementEvent)},
      {{26, 27}, EventClass::ORDER_POINT, typeid(OrderPointEvent)},
      {{29, 30}, EventClass::MAP_NOTE, typeid(MapNoteEvent)},
      {{33}, EventClass::RELATIONS, typeid(RelationsEvent)},
      {{34}, EventClass::SCORE, typeid(ScoreEvent)},
      {{35, 36, 37}, EventClass::TREATY, typeid(TreatyEvent)},
      {{39, 40, 41}, EventClass::PLAIN, typeid(GameEvent)},
  };
  int covered = 0;
  for (const Row& row : table)
    for (int t : row.types) {
      // Counting the entries catches a number dropped from the table, which the loop alone would
      // pass over without a word.
      ++covered;
      EXPECT_EQ(event_class_of_type(t), row.cls) << t;
      auto e = samples::event(t);
      ASSERT_NE(e, nullptr) << t;
      // With a dereferenced pointer to a polymorphic class, typeid gives the class of the object
      // itself, not GameEvent.
      EXPECT_EQ(typeid(*e), row.type) << t;
      EXPECT_EQ(e->m_event_type, t);
    }
  // The rows hold 41 numbers, 0 to 41 without 31, so EVENT_TYPE_COUNT has to be 42; a new type
  // needs an entry in a row as well.
  EXPECT_EQ(covered, EVENT_TYPE_COUNT - 1);  // all but 31
  for (int t : {31, -1, 42, 1000}) EXPECT_EQ(event_class_of_type(t), EventClass::NONE) << t;
}

// A clone must own copies of everything: after the source is gone it still equals
// a fresh sample, and ASan sees any shared pointer.
TEST(GameEventTest, CloneOfEveryTypeIsDeep) {
  for (int t = 0; t < EVENT_TYPE_COUNT; ++t) {
    auto source = samples::event(t, 3);
    if (!source) continue;
    std::unique_ptr<GameEvent> copy(source->clone());
    // A derived class that inherited its parent's clone() would come back as the parent here.
    EXPECT_EQ(typeid(*copy), typeid(*source)) << t;
    EXPECT_EQ(copy->m_event_type, t);
    EXPECT_EQ(copy->m_player, 3);
    source.reset();
    EXPECT_EQ(*copy, *samples::event(t, 3)) << t;
    // A clone of a clone is equal too.
    std::unique_ptr<GameEvent> again(copy->clone());
    EXPECT_EQ(*again, *copy) << t;
  }
}

// Each entry changes one member of a fresh sample, some of them several levels down, and expects
// inequality. A member left out of an operator== shows up as the type number of the failing entry.
TEST(GameEventTest, EqualityLooksIntoPayloads) {
  using Change = std::function<void(GameEvent&)>;
  const std::vector<std::pair<int, Change>> changes = {
      {EVENT_SNAPSHOT, [](GameEvent& e) { static_cast<GameSnapshot&>(e).m_terrain[0][0] = 1; }},
      {EVENT_SNAPSHOT, [](GameEvent& e) { static_cast<GameSnapshot&>(e).m_units[0]->m_name = ""; }},
      {EVENT_SNAPSHOT, [](GameEvent& e) { static_cast<GameSnapshot&>(e).m_rules.m_scenario_desc = nullptr; }},
      {EVENT_SNAPSHOT, [](GameEvent& e) { static_cast<GameSnapshot&>(e).m_stats.count_gained(BasicId("IN")); }},
      {EVENT_SNAPSHOT, [](GameEvent& e) { static_cast<GameSnapshot&>(e).m_map_labels.begin()->second = ""; }},
      {EVENT_SNAPSHOT, [](GameEvent& e) { static_cast<GameSnapshot&>(e).m_weather_odds[0].m_pairs[1].m_weight = 0; }},
      {EVENT_SNAPSHOT, [](GameEvent& e) { static_cast<GameSnapshot&>(e).m_combat_reports[0][72] ^= 1; }},
      {EVENT_TURN_REPORT, [](GameEvent& e) {
         auto& r = static_cast<TurnReportEvent&>(e);
         // The changed event sits in a queue inside the report, so queued events have to be
         // compared by content. The cast relies on the sample's first queued update being a
         // SightingLostEvent.
         static_cast<SightingLostEvent&>(*r.m_updates.m_events[0]).m_sighting_id = 1;
       }},
      {EVENT_TURN_REPORT, [](GameEvent& e) { static_cast<TurnReportEvent&>(e).m_new_units.pop(); }},
      {EVENT_UNIT_UPDATE, [](GameEvent& e) { static_cast<UnitUpdateEvent&>(e).m_changed[0] = 1; }},
      {EVENT_UNIT_UPDATE, [](GameEvent& e) { static_cast<UnitUpdateEvent&>(e).m_prod_text = nullptr; }},
      {EVENT_UNIT_ORDERS, [](GameEvent& e) { static_cast<UnitOrdersEvent&>(e).m_order.reset(); }},
      {EVENT_LOCATION_UPDATE, [](GameEvent& e) { static_cast<LocationUpdateEvent&>(e).m_mine[1] = false; }},
      {EVENT_UNIT_DEATH, [](GameEvent& e) { static_cast<UnitDeathEvent&>(e).m_killer_name = ""; }},
      {EVENT_PLAYER_INFO, [](GameEvent& e) { static_cast<PlayerInfoEvent&>(e).m_entry.m_secondary_color.blue = 9; }},
      {EVENT_ORDER_POINT_ADDED, [](GameEvent& e) { static_cast<OrderPointEvent&>(e).m_order_point->m_commands.pop_back(); }},
      {EVENT_COMBAT, [](GameEvent& e) { static_cast<CombatEvent&>(e).m_rounds[2].side = 1; }},
      {EVENT_SCORE, [](GameEvent& e) { static_cast<ScoreEvent&>(e).m_scores[2] = 0; }},
      {EVENT_RELATIONS, [](GameEvent& e) { static_cast<RelationsEvent&>(e).m_teams[1].push_back(3); }},
      {EVENT_GAME_OVER, [](GameEvent& e) { e.m_player = 0; }},
  };
  for (const auto& [type, change] : changes) {
    auto a = samples::event(type);
    // Two untouched samples must be equal first, or the inequality after the change would prove
    // nothing.
    ASSERT_EQ(*a, *samples::event(type)) << type;
    change(*a);
    EXPECT_FALSE(*a == *samples::event(type)) << type;
  }
  // Same members, other type or class.
  EXPECT_FALSE(ValueEvent(16, 1, 5) == ValueEvent(17, 1, 5));
  EXPECT_FALSE(GameEvent(EVENT_SIGHTING_LOST, 1) == SightingLostEvent(1, 0));
}

TEST(GameEventTest, NewUnitEventTakesOverAndClonesItsUnit) {
  auto unit = samples::own_unit();
  GameUnit* given = unit.get();
  // The event takes the record over instead of copying it; the raw pointer is kept to show that
  // the address is still the same.
  NewUnitEvent e(2, std::move(unit), NEW_UNIT_PRODUCED, 3, 2);
  EXPECT_EQ(e.m_unit.get(), given);
  {
    std::unique_ptr<NewUnitEvent> copy(e.clone());
    EXPECT_NE(copy->m_unit.get(), given);
    EXPECT_NE(copy->m_unit->m_orders[0].get(), given->m_orders[0].get());
  }
  // Deleting the clone left the record of the cloned event intact.
  EXPECT_EQ(*e.m_unit, *samples::own_unit());
}

TEST(GameEventTest, EventsThatCopyWhatTheyAreGiven) {
  auto unit = samples::sighting();
  // This constructor copies the sighting, so the rename that follows must not reach the event.
  SightingEvent seen(1, *unit);
  unit->m_name = "changed";
  EXPECT_STREQ(seen.m_unit->m_name.get(), "");

  OrderPoint point = samples::order_point();
  OrderPointEvent added(EVENT_ORDER_POINT_ADDED, 1, &point);
  point.m_commands.clear();
  // The event's point still has the sample's three commands after the given point lost its own.
  EXPECT_EQ(added.m_order_point->m_commands.size(), 3u);

  auto order = samples::order(ORDER_LOAD);
  UnitOrdersEvent orders(1, {3}, order.get());
  EXPECT_NE(orders.m_order.get(), order.get());
  order.reset();
  EXPECT_EQ(*orders.m_order, *samples::order(ORDER_LOAD));
}

TEST(GameEventTest, EventsWithoutTheirObjectCloneWithout) {
  std::vector<std::unique_ptr<GameEvent>> events;
  // A null object is valid input for these three events, so clone() and operator== have to cope
  // with it before they look inside.
  events.push_back(std::make_unique<MapNoteEvent>(EVENT_MAP_NOTE_ADDED, 1, nullptr));
  events.push_back(std::make_unique<OrderPointEvent>(EVENT_ORDER_POINT_CHANGED, 1, nullptr));
  events.push_back(std::make_unique<UnitOrdersEvent>(1, std::vector<int32_t>{4, 5}, nullptr));
  for (const auto& e : events) {
    std::unique_ptr<GameEvent> copy(e->clone());
    EXPECT_EQ(*copy, *e);
  }
  auto* orders = static_cast<UnitOrdersEvent*>(events[2].get());
  // Called through the derived class, clone() returns a derived pointer, so the copy needs no
  // cast.
  std::unique_ptr<UnitOrdersEvent> copy(orders->clone());
  EXPECT_EQ(copy->m_order, nullptr);
  EXPECT_EQ(copy->m_unit_ids, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(static_cast<MapNoteEvent&>(*events[0]).m_note, nullptr);
}

TEST(GameEventTest, SightingPackForm) {
  GameUnit s(1, BasicId("IN"), 3, 2, MapLoc(10, 4), 7, 5, nullptr, false, nullptr, 100, 0xFFFF,
             false, false, false);
  SightingEvent e(1, s);
  const std::vector<uint8_t> expected = {0, 0, 0, 7, 0, 0, 0x49, 0x4E, 0, 0, 0, 2,
                                         0, 0, 0, 3, 0, 0x0A, 0, 0x04};
  // The expected bytes pin field order, widths and byte order together; a change to any of them in
  // pack() fails here.
  EXPECT_EQ(e.pack(), expected);
}

// The lists run in parallel: index i means the same square in each, so add_square has to append to
// all of them, even when a value is false or 0.
TEST(GameEventTest, LocationUpdateKeepsItsListsInStep) {
  LocationUpdateEvent e(1);
  EXPECT_EQ(e.size(), 0u);
  e.add_square(MapLoc(1, 2), 7, true, 30, true, false, true);
  e.add_square(MapLoc(3, 4), 8, false, 0, false, true, false);
  ASSERT_EQ(e.size(), 2u);
  for (std::size_t n : {e.m_terrain.size(), e.m_road.size(), e.m_resource.size(), e.m_mine_known.size(),
                        e.m_mine.size(), e.m_wasteland.size()})
    EXPECT_EQ(n, 2u);
  EXPECT_EQ(e.m_locs[1], MapLoc(3, 4));
  EXPECT_EQ(e.m_terrain[1], 8);
  // The second square came in with mine_known false and mine true; both are stored as given, and
  // neither corrects the other.
  EXPECT_TRUE(e.m_mine[1]);
  EXPECT_FALSE(e.m_mine_known[1]);
}

TEST(GameEventTest, SnapshotStartsEmptyForItsPlayer) {
  GameSnapshot s(4);
  EXPECT_EQ(s.m_event_type, EVENT_SNAPSHOT);
  EXPECT_EQ(s.m_player, 4);
  EXPECT_EQ(s.m_view_player, 4);
  EXPECT_TRUE(s.m_terrain.empty());
  EXPECT_TRUE(s.m_summary_text.is_null());
  s.allocate_terrain(2, 3, 0xFFFF);
  ASSERT_EQ(s.m_terrain.size(), 2u);
  EXPECT_EQ(s.m_terrain[1].size(), 3u);
  // A negative size has to give an empty map and drop the 2 by 3 one, not turn into a huge
  // unsigned length.
  s.allocate_terrain(-1, 3, 0);
  EXPECT_TRUE(s.m_terrain.empty());

  UnitUpdateEvent u(2, 9);
  for (int f = 0; f < UNIT_UPDATE_FLAG_COUNT; ++f) EXPECT_FALSE(u.changed(f));
  EXPECT_TRUE(u.m_type.IsNone());
  EXPECT_TRUE(u.m_specialty.IsNone());
  EXPECT_TRUE(u.m_name.is_null());
  u.mark(UPDATE_TYPE);
  u.mark(99);  // outside the flags: ignored
  EXPECT_TRUE(u.changed(UPDATE_TYPE));
  EXPECT_FALSE(u.changed(99));
}
