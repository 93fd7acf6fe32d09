/*
 * Maps an event number to the class that carries it, with no state of its own. Several numbers can
 * share one class, so the class alone does not give the number back; an event keeps it in
 * m_event_type.
 */
#include "Source/game_event.h"

// Takes a plain int, so a number that is no EventType can be passed in and comes out as NONE.
EventClass event_class_of_type(int type) {
  switch (type) {
    case EVENT_SNAPSHOT: return EventClass::SNAPSHOT;
    case EVENT_TURN_BEGINS:
    case EVENT_CONTINUE_TURN:
    case EVENT_OTHER_TURN: return EventClass::TURN;
    case EVENT_TURN_REPORT: return EventClass::TURN_REPORT;
    case EVENT_LOCATION_UPDATE: return EventClass::LOCATION_UPDATE;
    case EVENT_SIGHTING: return EventClass::SIGHTING;
    case EVENT_SIGHTING_LOST: return EventClass::SIGHTING_LOST;
    case EVENT_UNIT_UPDATE: return EventClass::UNIT_UPDATE;
    case EVENT_NEW_UNIT: return EventClass::NEW_UNIT;
    case EVENT_UNIT_ORDERS: return EventClass::UNIT_ORDERS;
    case EVENT_SIGHTING_DEATH: return EventClass::SIGHTING_DEATH;
    case EVENT_UNIT_DEATH: return EventClass::UNIT_DEATH;
    case EVENT_COMBAT: return EventClass::COMBAT;
    case EVENT_DETONATION: return EventClass::DETONATION;
    // These eleven types need one number each and share the class with the single m_value.
    case EVENT_SUPPLY_BONUS:
    case EVENT_PLAYER_LOST:
    case EVENT_PLAYER_WON:
    case EVENT_GAME_OVER:
    case EVENT_PLAYER_RESIGNED:
    case EVENT_PLAYER_ABDICATED:
    case EVENT_BUY_POINTS:
    case EVENT_CITY_SELECTION:
    case EVENT_ORDER_POINT_REMOVED:
    case EVENT_CLOCK_TICK:
    case EVENT_COMING_TURN: return EventClass::VALUE;
    case EVENT_MESSAGE: return EventClass::MESSAGE;
    case EVENT_PLAYER_INFO: return EventClass::PLAYER_INFO;
    case EVENT_PLACEMENT: return EventClass::PLACEMENT;
    case EVENT_ORDER_POINT_ADDED:
    case EVENT_ORDER_POINT_CHANGED: return EventClass::ORDER_POINT;
    case EVENT_MAP_NOTE_ADDED:
    case EVENT_MAP_NOTE_CHANGED: return EventClass::MAP_NOTE;
    case EVENT_RELATIONS: return EventClass::RELATIONS;
    case EVENT_SCORE: return EventClass::SCORE;
    case EVENT_TREATY_BROKEN:
    case EVENT_TREATY_ENTERED:
    case EVENT_TREATY_REFUSED: return EventClass::TREATY;
    // PLAIN is a valid event without payload, unlike NONE. Type 39 belongs here although type 2,
    // the other continue-turn event, carries a turn payload.
    case EVENT_CONTINUE_TURN_ALT:
    case EVENT_REGISTER:
    case EVENT_GAME_ENDED_BY_AGREEMENT: return EventClass::PLAIN;
    default: return EventClass::NONE;  // 31 and anything outside 0..41
  }
}
