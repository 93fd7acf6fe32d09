// Events about squares: square updates, detonations, placement offers, order
// points and map notes.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/game_event.h"
#include "Source/map_loc.h"
#include "Source/map_note.h"
#include "Source/order_point.h"
#include "settings/basic_id.h"

// Type 5: seven lists kept in step, entry i of each describing square i.
class LocationUpdateEvent : public GameEvent {
 public:
  explicit LocationUpdateEvent(int32_t player) : GameEvent(EVENT_LOCATION_UPDATE, player) {}
  LocationUpdateEvent* clone() const override { return new LocationUpdateEvent(*this); }

  void add_square(MapLoc loc, uint16_t terrain, bool road, int32_t resource, bool mine_known,
                  bool mine, bool wasteland);
  std::size_t size() const { return m_locs.size(); }
  // The seven lists run in step; readers size them together, writers check them.
  void resize(std::size_t n);
  bool lists_in_step() const;

  std::vector<MapLoc> m_locs;
  std::vector<uint16_t> m_terrain;
  std::vector<bool> m_road;
  std::vector<int32_t> m_resource;  // 0: none
  std::vector<bool> m_mine_known;   // the entry reports the square's mine state
  std::vector<bool> m_mine;
  std::vector<bool> m_wasteland;
};

// Type 14.
class DetonationEvent : public GameEvent {
 public:
  DetonationEvent(int32_t player, MapLoc loc, bool nuclear)
      : GameEvent(EVENT_DETONATION, player), m_loc(loc), m_nuclear(nuclear) {}
  DetonationEvent* clone() const override { return new DetonationEvent(*this); }
  MapLoc m_loc;
  bool m_nuclear;
};

// Type 24: each type still to place, once.
class PlacementEvent : public GameEvent {
 public:
  PlacementEvent(int32_t player, const std::vector<BasicId>& types, bool anywhere)
      : GameEvent(EVENT_PLACEMENT, player), m_types(types), m_anywhere(anywhere) {}
  PlacementEvent* clone() const override { return new PlacementEvent(*this); }
  std::vector<BasicId> m_types;
  bool m_anywhere;  // PROP_DEF_BP_PLACEMENT_TYPE is 3
};

// Types 26, 27. Keeps its own copy of the point (none stays none).
class OrderPointEvent : public GameEvent {
 public:
  OrderPointEvent(int32_t type, int32_t player, const OrderPoint* point);
  OrderPointEvent(const OrderPointEvent& other);
  OrderPointEvent* clone() const override { return new OrderPointEvent(*this); }
  std::unique_ptr<OrderPoint> m_order_point;  // may be null
};

// Types 29, 30 (30 with an empty text: the note was removed). Keeps its own copy.
class MapNoteEvent : public GameEvent {
 public:
  MapNoteEvent(int32_t type, int32_t player, const MapNote* note);
  MapNoteEvent(const MapNoteEvent& other);
  MapNoteEvent* clone() const override { return new MapNoteEvent(*this); }
  std::unique_ptr<MapNote> m_note;  // may be null
};
