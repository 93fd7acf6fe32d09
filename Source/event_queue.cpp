#include "Source/event_queue.h"

void EventQueue::push(std::unique_ptr<GameEvent> event) {
  if (!event || event->m_player == -1) return;  // nobody to hand it to: deleted here
  m_events.push_back(std::move(event));
}

std::unique_ptr<GameEvent> EventQueue::pop() {
  if (m_events.empty()) return nullptr;
  std::unique_ptr<GameEvent> e = std::move(m_events.front());
  m_events.pop_front();
  return e;
}

void append_event_clones(EventQueue& dest, const EventQueue& src) {
  if (&dest == &src) {
    // Cloning a queue into itself must not walk the entries it appends.
    const std::size_t n = src.m_events.size();
    for (std::size_t i = 0; i < n; ++i) dest.m_events.emplace_back(src.m_events[i]->clone());
    return;
  }
  for (const auto& e : src.m_events) dest.m_events.emplace_back(e->clone());
}

bool operator==(const EventQueue& a, const EventQueue& b) {
  if (a.m_events.size() != b.m_events.size()) return false;
  for (std::size_t i = 0; i < a.m_events.size(); ++i)
    if (!same_event(a.m_events[i].get(), b.m_events[i].get())) return false;
  return true;
}
