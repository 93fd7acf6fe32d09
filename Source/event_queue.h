// The owning first-in first-out list of events that the engine fills per player
// and that the turn report embeds.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>

#include "Source/game_event.h"

class EventQueue {
 public:
  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;
  EventQueue(EventQueue&&) noexcept = default;
  EventQueue& operator=(EventQueue&&) noexcept = default;
  virtual ~EventQueue() = default;

  // Takes ownership; an event for player -1 is deleted at once instead.
  void push(std::unique_ptr<GameEvent> event);
  void push(GameEvent* event) { push(std::unique_ptr<GameEvent>(event)); }
  // The oldest event, which the caller now owns; null when empty.
  std::unique_ptr<GameEvent> pop();

  std::size_t size() const { return m_events.size(); }
  bool empty() const { return m_events.empty(); }
  void clear() { m_events.clear(); }

  std::deque<std::unique_ptr<GameEvent>> m_events;  // oldest first
};

// Appends a clone of every event of src to dest, oldest first; src is unchanged.
void append_event_clones(EventQueue& dest, const EventQueue& src);

// Same length and pairwise equal events.
bool operator==(const EventQueue& a, const EventQueue& b);
