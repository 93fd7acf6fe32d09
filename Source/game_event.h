// Everything the engine tells a player. Whoever holds an event pointer owns it;
// an event owns everything it carries, and clone() is always deep.
#pragma once
#include <cstdint>
#include <memory>

enum EventType : int32_t {
  EVENT_SNAPSHOT = 0,
  EVENT_TURN_BEGINS = 1,
  EVENT_CONTINUE_TURN = 2,
  EVENT_OTHER_TURN = 3,
  EVENT_TURN_REPORT = 4,
  EVENT_LOCATION_UPDATE = 5,
  EVENT_SIGHTING = 6,
  EVENT_SIGHTING_LOST = 7,
  EVENT_UNIT_UPDATE = 8,
  EVENT_NEW_UNIT = 9,
  EVENT_UNIT_ORDERS = 10,
  EVENT_SIGHTING_DEATH = 11,
  EVENT_UNIT_DEATH = 12,
  EVENT_COMBAT = 13,
  EVENT_DETONATION = 14,
  EVENT_SUPPLY_BONUS = 15,
  EVENT_PLAYER_LOST = 16,
  EVENT_PLAYER_WON = 17,
  EVENT_GAME_OVER = 18,
  EVENT_PLAYER_RESIGNED = 19,
  EVENT_PLAYER_ABDICATED = 20,
  EVENT_MESSAGE = 21,
  EVENT_PLAYER_INFO = 22,
  EVENT_BUY_POINTS = 23,
  EVENT_PLACEMENT = 24,
  EVENT_CITY_SELECTION = 25,
  EVENT_ORDER_POINT_ADDED = 26,
  EVENT_ORDER_POINT_CHANGED = 27,
  EVENT_ORDER_POINT_REMOVED = 28,
  EVENT_MAP_NOTE_ADDED = 29,
  EVENT_MAP_NOTE_CHANGED = 30,
  EVENT_UNUSED_31 = 31,
  EVENT_CLOCK_TICK = 32,
  EVENT_RELATIONS = 33,
  EVENT_SCORE = 34,
  EVENT_TREATY_BROKEN = 35,
  EVENT_TREATY_ENTERED = 36,
  EVENT_TREATY_REFUSED = 37,
  EVENT_COMING_TURN = 38,
  EVENT_CONTINUE_TURN_ALT = 39,
  EVENT_REGISTER = 40,
  EVENT_GAME_ENDED_BY_AGREEMENT = 41,
};

inline constexpr int32_t EVENT_TYPE_COUNT = 42;

// The class that carries each type; NONE for 31 and anything outside 0..41.
enum class EventClass {
  NONE,
  PLAIN,  // GameEvent (39, 40, 41)
  SNAPSHOT,
  TURN,
  TURN_REPORT,
  LOCATION_UPDATE,
  SIGHTING,
  SIGHTING_LOST,
  UNIT_UPDATE,
  NEW_UNIT,
  UNIT_ORDERS,
  SIGHTING_DEATH,
  UNIT_DEATH,
  COMBAT,
  DETONATION,
  VALUE,
  MESSAGE,
  PLAYER_INFO,
  PLACEMENT,
  ORDER_POINT,
  MAP_NOTE,
  RELATIONS,
  SCORE,
  TREATY,
};
EventClass event_class_of_type(int type);

class GameEvent {
 public:
  GameEvent(int32_t type, int32_t player) : m_event_type(type), m_player(player) {}
  virtual ~GameEvent() = default;
  virtual GameEvent* clone() const { return new GameEvent(*this); }

  int32_t m_event_type;
  int32_t m_player;  // -1: nobody; queues discard such events

 protected:
  GameEvent(const GameEvent&) = default;
  GameEvent& operator=(const GameEvent&) = default;
};

// Same class, type and player, and equal payloads (deeply; null and empty strings
// differ). Defined with the event classes, in event_equality.cpp.
bool operator==(const GameEvent& a, const GameEvent& b);
bool same_event(const GameEvent* a, const GameEvent* b);

inline std::unique_ptr<GameEvent> clone_event(const GameEvent& e) {
  return std::unique_ptr<GameEvent>(e.clone());
}
