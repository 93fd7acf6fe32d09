/*
 * Fills and copies events that carry map data. A location update holds parallel lists that
 * add_square grows together and resize sizes together, while lists_in_step reports whether their
 * lengths still agree. The order point and note events copy the object they are given, so its
 * owner may change or free it afterwards.
 */
#include "Source/map_events.h"

void LocationUpdateEvent::add_square(MapLoc loc, uint16_t terrain, bool road, int32_t resource,
                                     bool mine_known, bool mine, bool wasteland) {
  m_locs.push_back(loc);
  m_terrain.push_back(terrain);
  m_road.push_back(road);
  m_resource.push_back(resource);
  m_mine_known.push_back(mine_known);
  m_mine.push_back(mine);
  m_wasteland.push_back(wasteland);
}

// Growing adds default entries: a new location is none and a new resource is 0.
void LocationUpdateEvent::resize(std::size_t n) {
  m_locs.resize(n);
  m_terrain.resize(n);
  m_road.resize(n);
  m_resource.resize(n);
  m_mine_known.resize(n);
  m_mine.resize(n);
  m_wasteland.resize(n);
}

bool LocationUpdateEvent::lists_in_step() const {
  const std::size_t n = m_locs.size();
  return m_terrain.size() == n && m_road.size() == n && m_resource.size() == n && m_mine_known.size() == n &&
         m_mine.size() == n && m_wasteland.size() == n;
}

OrderPointEvent::OrderPointEvent(int32_t type, int32_t player, const OrderPoint* point)
    : GameEvent(type, player), m_order_point(point ? std::make_unique<OrderPoint>(*point) : nullptr) {}

// The unique_ptr member rules out a default copy, and clone() needs one.
OrderPointEvent::OrderPointEvent(const OrderPointEvent& other)
    : GameEvent(other),
      m_order_point(other.m_order_point ? std::make_unique<OrderPoint>(*other.m_order_point) : nullptr) {}

MapNoteEvent::MapNoteEvent(int32_t type, int32_t player, const MapNote* note)
    : GameEvent(type, player), m_note(note ? std::make_unique<MapNote>(*note) : nullptr) {}

MapNoteEvent::MapNoteEvent(const MapNoteEvent& other)
    : GameEvent(other), m_note(other.m_note ? std::make_unique<MapNote>(*other.m_note) : nullptr) {}
