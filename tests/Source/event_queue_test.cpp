/*
 * Checks who owns an event on its way through the queue, the first-in, first-out order, and the
 * counter behind object ids. Cloning appends separate copies to the target and leaves the source
 * as it was. The last test sets the global id counter and puts it back to 0 when done.
 */
#include "Source/event_queue.h"

#include <gtest/gtest.h>

#include "Source/engine_object.h"
#include "sample_records.h"

TEST(EventQueueTest, PushPopAndDiscardForNobody) {
  EventQueue q;
  EXPECT_EQ(q.pop(), nullptr);
  q.push(new ValueEvent(EVENT_GAME_OVER, -1, 3));  // deleted at once (ASan checks)
  EXPECT_TRUE(q.empty());
  q.push(samples::event(EVENT_NEW_UNIT, 1));
  q.push(samples::event(EVENT_SIGHTING_LOST, 1));
  ASSERT_EQ(q.size(), 2u);
  auto first = q.pop();
  EXPECT_EQ(first->m_event_type, EVENT_NEW_UNIT);
  EXPECT_EQ(q.pop()->m_event_type, EVENT_SIGHTING_LOST);
  EXPECT_EQ(q.pop(), nullptr);
}

TEST(EventQueueTest, AppendClonesLeavesTheSource) {
  EventQueue src;
  src.push(samples::event(EVENT_NEW_UNIT, 1));
  src.push(samples::event(EVENT_UNIT_UPDATE, 1));
  EventQueue dest;
  dest.push(samples::event(EVENT_SIGHTING_LOST, 1));
  append_event_clones(dest, src);
  ASSERT_EQ(dest.size(), 3u);
  EXPECT_EQ(src.size(), 2u);
  EXPECT_NE(dest.m_events[1].get(), src.m_events[0].get());
  // Emptying the source first makes the comparisons below read freed events if any entry were
  // shared.
  src.clear();
  EXPECT_EQ(*dest.m_events[1], *samples::event(EVENT_NEW_UNIT, 1));
  EXPECT_EQ(*dest.m_events[2], *samples::event(EVENT_UNIT_UPDATE, 1));

  append_event_clones(dest, dest);  // into itself: each entry once more
  EXPECT_EQ(dest.size(), 6u);
}

TEST(EngineObjectTest, IdsComeFromOneCounter) {
  set_next_object_id(20);
  EngineObject read_back(OBJECT_UNIT, 500);
  EXPECT_EQ(read_back.m_object_id, 500u);
  // An explicit id above the counter moves it to one past that id, here 20 to 501.
  EXPECT_EQ(next_object_id, 501u);
  EngineObject fresh(OBJECT_SIGHTING);
  EXPECT_EQ(fresh.m_object_id, 501u);
  EXPECT_EQ(fresh.m_object_kind, OBJECT_SIGHTING);
  EngineObject older(OBJECT_UNIT, 10);  // below the counter: it stays
  EXPECT_EQ(next_object_id, 502u);
  set_next_object_id(0);
}
