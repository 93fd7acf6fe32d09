/*
 * Turns game events into packets and back, a packet being a type, a player and a body laid out by
 * the event's class. One body template serves the sizing, writing and reading cursors, so a single
 * sequence of calls sets the layout for all three. Writing goes through put_event_packet. Reading
 * builds a blank event from the type in the bytes and lets the body template fill it. Errors are
 * recorded in the cursor and become null in the decode functions. Of those, decode_event_packet
 * reports where it stopped, while the others demand that the input ends there.
 */
#include "packets/event_packets.h"

#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "packets/event_bodies.h"
#include "packets/order_point_wire.h"
#include "packets/order_wire.h"
#include "packets/shared_forms.h"
#include "packets/unit_wire.h"

// Asked by put_event_packet before it writes and by make_blank_event before it builds, so both
// directions refuse the same types.
bool event_type_has_packet(int type) { return type >= 0 && type <= 38 && type != EVENT_UNUSED_31; }

namespace {

// Type, player and one u32.
constexpr std::size_t SIMPLE_FORM_SIZE = 12;

// Runs body on e as a T, or fails the cursor when the object's class does not fit its type number.
// This keeps a mislabelled event from being sent in a layout that belongs to another class.
template <class T, class Io, class F>
void as_class(Io& io, GameEvent& e, F&& body) {
  T* p = dynamic_cast<T*>(&e);
  if (!p) {
    io.fail();
    return;
  }
  body(*p);
}

template <class Io>
void transfer_turn_body(Io& io, TurnEvent& e) {
  io.i32(e.m_turn);
  io.i32(e.m_active_player);
  // Both counts stand before the first list, so they have to be taken together here. Moving the
  // second one down to its list would change the layout.
  uint32_t w = io.count(e.m_weather.size());
  uint32_t k = io.count(e.m_forecast.size());
  transfer_list(io, e.m_weather, w, WEATHER_WIRE_SIZE, [&](WeatherRecord& r) { transfer_weather_record(io, r); });
  transfer_list(io, e.m_forecast, k, 4, [&](int32_t& v) { io.i32(v); });
}

// The event keeps one list per property, and index i in all of them describes the same location.
// On the wire they are interleaved into records of 16 bytes: 4 for the location, 2 for the
// terrain, 1 for the road and 1 filler, 4 for the resource, then three flags and 1 filler.
template <class Io>
void transfer_location_update_body(Io& io, LocationUpdateEvent& e) {
  uint32_t s = io.count(e.m_locs.size());
  if constexpr (Io::kReading) {
    // Comes before the resize, so that a count larger than the remaining bytes can hold does not
    // size the lists.
    if (!io.fits(s, 16)) return;
    e.resize(s);
  } else if (!e.lists_in_step()) {
    io.fail();
    return;
  }
  // There is no ok() test in this loop because fits was asked for all s records up front and a
  // record has a fixed size.
  for (uint32_t i = 0; i < s; ++i) {
    // The flags pass through local bools and are stored back on reading only.
    bool road = e.m_road[i], known = e.m_mine_known[i], mine = e.m_mine[i], waste = e.m_wasteland[i];
    io.loc(e.m_locs[i]);
    io.u16(e.m_terrain[i]);
    io.flag(road);
    io.filler(1);
    io.i32(e.m_resource[i]);
    io.flag(known);
    io.flag(mine);
    io.flag(waste);
    io.filler(1);
    if constexpr (Io::kReading) {
      e.m_road[i] = road;
      e.m_mine_known[i] = known;
      e.m_mine[i] = mine;
      e.m_wasteland[i] = waste;
    }
  }
}

template <class Io>
void transfer_unit_orders_body(Io& io, UnitOrdersEvent& e) {
  uint32_t n = io.count(e.m_unit_ids.size());
  transfer_list(io, e.m_unit_ids, n, 4, [&](int32_t& id) { io.i32(id); });
  transfer_optional_order(io, e.m_order);
}

template <class Io>
void transfer_placement_body(Io& io, PlacementEvent& e) {
  // The flag and its filler fill four bytes. The types that follow use the four-byte id, not the
  // two-byte one of transfer_type_id_list.
  io.flag(e.m_anywhere);
  io.filler(3);
  uint32_t n = io.count(e.m_types.size());
  transfer_list(io, e.m_types, n, 4, [&](BasicId& t) { io.type_id32(t); });
}

// Points by player index 0..n-1. A table that lacks a player below its highest
// one sends 0 for it, so every player's points keep their index.
template <class Io>
void transfer_score_body(Io& io, ScoreEvent& e) {
  io.i32(e.m_scorer);
  std::size_t players = 0;
  // The map is sorted, so its last key is the highest player index and one more is the count.
  // Scores {0: 5, 3: 7} give 4 and are sent as 5, 0, 0, 7. An empty table, or one whose highest
  // key is negative, sends a count of 0.
  if constexpr (!Io::kReading)
    if (!e.m_scores.empty() && e.m_scores.rbegin()->first >= 0)
      players = static_cast<std::size_t>(e.m_scores.rbegin()->first) + 1;
  uint32_t n = io.count(players);
  if constexpr (Io::kReading) {
    e.m_scores.clear();
    if (!io.fits(n, 4)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      int32_t points = 0;
      io.i32(points);
      // Gaps that were filled on writing come back as real entries: {0: 5, 3: 7} is read as four
      // players, two of them with 0 points.
      e.m_scores[static_cast<int32_t>(i)] = points;
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      auto it = e.m_scores.find(static_cast<int32_t>(i));
      int32_t points = it != e.m_scores.end() ? it->second : 0;
      io.i32(points);
    }
  }
}

// The team-list body's byte length travels in front of it; the reader does not
// need it.
template <class Io>
void transfer_relations_body(Io& io, RelationsEvent& e) {
  // The length has to equal what transfer_team_lists writes next. A reader calls this just to move
  // past the field and drops the result.
  io.count(size_team_lists(e.m_teams));
  transfer_team_lists(io, e.m_teams);
}

// Expects the head to be written or read already, and chooses the layout by the type stored in the
// event. A class added here needs its partner in make_blank_event, or packets of that class could
// be written but not read.
template <class Io>
void transfer_event_body(Io& io, GameEvent& e) {
  switch (event_class_of_type(e.m_event_type)) {
    case EventClass::SNAPSHOT:
      as_class<GameSnapshot>(io, e, [&](GameSnapshot& ev) { transfer_snapshot_body(io, ev); });
      return;
    case EventClass::TURN:
      as_class<TurnEvent>(io, e, [&](TurnEvent& ev) { transfer_turn_body(io, ev); });
      return;
    case EventClass::TURN_REPORT:
      as_class<TurnReportEvent>(io, e, [&](TurnReportEvent& ev) { transfer_turn_report_body(io, ev); });
      return;
    case EventClass::LOCATION_UPDATE:
      as_class<LocationUpdateEvent>(io, e, [&](LocationUpdateEvent& ev) { transfer_location_update_body(io, ev); });
      return;
    case EventClass::SIGHTING:
      as_class<SightingEvent>(io, e, [&](SightingEvent& ev) { transfer_game_unit(io, ev.m_unit); });
      return;
    case EventClass::SIGHTING_LOST:
      as_class<SightingLostEvent>(io, e, [&](SightingLostEvent& ev) { io.i32(ev.m_sighting_id); });
      return;
    case EventClass::UNIT_UPDATE:
      as_class<UnitUpdateEvent>(io, e, [&](UnitUpdateEvent& ev) { transfer_unit_update_body(io, ev); });
      return;
    case EventClass::NEW_UNIT:
      as_class<NewUnitEvent>(io, e, [&](NewUnitEvent& ev) { transfer_new_unit_body(io, ev); });
      return;
    case EventClass::UNIT_ORDERS:
      as_class<UnitOrdersEvent>(io, e, [&](UnitOrdersEvent& ev) { transfer_unit_orders_body(io, ev); });
      return;
    case EventClass::SIGHTING_DEATH:
      as_class<SightingDeathEvent>(io, e, [&](SightingDeathEvent& ev) {
        io.i32(ev.m_sighting_id);
        io.i32(ev.m_reason);
        io.i32(ev.m_actor);
        io.str(ev.m_actor_name);
      });
      return;
    case EventClass::UNIT_DEATH:
      as_class<UnitDeathEvent>(io, e, [&](UnitDeathEvent& ev) {
        io.i32(ev.m_unit_id);
        io.i32(ev.m_reason);
        io.i32(ev.m_killer_owner);
        io.str(ev.m_killer_name);
      });
      return;
    case EventClass::COMBAT:
      as_class<CombatEvent>(io, e, [&](CombatEvent& ev) { transfer_combat_body(io, ev); });
      return;
    case EventClass::DETONATION:
      as_class<DetonationEvent>(io, e, [&](DetonationEvent& ev) {
        io.loc(ev.m_loc);
        io.flag(ev.m_nuclear);
        // Pads the flag, so the body is 4 + 1 + 3 = 8 bytes.
        io.filler(3);
      });
      return;
    case EventClass::VALUE:
      as_class<ValueEvent>(io, e, [&](ValueEvent& ev) { io.i32(ev.m_value); });
      return;
    case EventClass::MESSAGE:
      as_class<MessageEvent>(io, e, [&](MessageEvent& ev) { io.str(ev.m_text); });
      return;
    case EventClass::PLAYER_INFO:
      as_class<PlayerInfoEvent>(io, e, [&](PlayerInfoEvent& ev) { transfer_player_entry(io, ev.m_entry); });
      return;
    case EventClass::PLACEMENT:
      as_class<PlacementEvent>(io, e, [&](PlacementEvent& ev) { transfer_placement_body(io, ev); });
      return;
    case EventClass::ORDER_POINT:
      as_class<OrderPointEvent>(io, e, [&](OrderPointEvent& ev) { transfer_order_point(io, ev.m_order_point); });
      return;
    case EventClass::MAP_NOTE:
      as_class<MapNoteEvent>(io, e, [&](MapNoteEvent& ev) { transfer_map_note(io, ev.m_note); });
      return;
    case EventClass::RELATIONS:
      as_class<RelationsEvent>(io, e, [&](RelationsEvent& ev) { transfer_relations_body(io, ev); });
      return;
    case EventClass::SCORE:
      as_class<ScoreEvent>(io, e, [&](ScoreEvent& ev) { transfer_score_body(io, ev); });
      return;
    case EventClass::TREATY:
      as_class<TreatyEvent>(io, e, [&](TreatyEvent& ev) {
        io.i32(ev.m_party);
        io.i32(ev.m_treaty_kind);
        io.i32(ev.m_actor);
      });
      return;
    // Unlike a plain command, which is complete after type and player, a plain event has no packet
    // form here and fails the cursor.
    case EventClass::PLAIN:
    case EventClass::NONE:
      break;
  }
  io.fail();
}

// An event of the class the type uses, for the reader to fill.
std::unique_ptr<GameEvent> make_blank_event(int32_t type, int32_t player) {
  // Refuses types without a packet form before their class is looked up. The values given to the
  // constructors below are placeholders that the body transfer replaces.
  if (!event_type_has_packet(type)) return nullptr;
  switch (event_class_of_type(type)) {
    case EventClass::SNAPSHOT:
      return std::make_unique<GameSnapshot>(player);
    case EventClass::TURN:
      return std::make_unique<TurnEvent>(type, player, 0, -1, std::vector<WeatherRecord>{}, std::vector<int32_t>{});
    case EventClass::TURN_REPORT:
      return std::make_unique<TurnReportEvent>(player, 0);
    case EventClass::LOCATION_UPDATE:
      return std::make_unique<LocationUpdateEvent>(player);
    case EventClass::SIGHTING:
      // A sighting is given the unit object itself, while NewUnitEvent below is handed the whole
      // result of make_blank_game_unit.
      return std::make_unique<SightingEvent>(player, *make_blank_game_unit());
    case EventClass::SIGHTING_LOST:
      return std::make_unique<SightingLostEvent>(player, 0);
    case EventClass::UNIT_UPDATE:
      return std::make_unique<UnitUpdateEvent>(player, 0);
    case EventClass::NEW_UNIT:
      return std::make_unique<NewUnitEvent>(player, make_blank_game_unit(), 0, -1, -1);
    case EventClass::UNIT_ORDERS:
      return std::make_unique<UnitOrdersEvent>(player, std::vector<int32_t>{}, nullptr);
    case EventClass::SIGHTING_DEATH:
      return std::make_unique<SightingDeathEvent>(player, 0, 0, -1, nullptr);
    case EventClass::UNIT_DEATH:
      // The constructor takes the killer's name before the owner, the reverse of the order on the
      // wire.
      return std::make_unique<UnitDeathEvent>(player, 0, 0, nullptr, -1);
    case EventClass::COMBAT:
      return std::make_unique<CombatEvent>(player);
    case EventClass::DETONATION:
      return std::make_unique<DetonationEvent>(player, MapLoc(), false);
    case EventClass::VALUE:
      return std::make_unique<ValueEvent>(type, player, 0);
    case EventClass::MESSAGE:
      return std::make_unique<MessageEvent>(player, nullptr);
    case EventClass::PLAYER_INFO:
      return std::make_unique<PlayerInfoEvent>(player, PlayerEntry{});
    case EventClass::PLACEMENT:
      return std::make_unique<PlacementEvent>(player, std::vector<BasicId>{}, false);
    case EventClass::ORDER_POINT:
      return std::make_unique<OrderPointEvent>(type, player, nullptr);
    case EventClass::MAP_NOTE:
      return std::make_unique<MapNoteEvent>(type, player, nullptr);
    case EventClass::RELATIONS:
      return std::make_unique<RelationsEvent>(type, player, TeamLists{});
    case EventClass::SCORE:
      return std::make_unique<ScoreEvent>(player, std::map<int32_t, int32_t>{}, 0);
    case EventClass::TREATY:
      return std::make_unique<TreatyEvent>(type, player, 0, 0, 0);
    case EventClass::PLAIN:
    case EventClass::NONE:
      break;
  }
  return nullptr;
}

// The event type at the front of the bytes, or -1 when they are too short.
int32_t peek_type(const uint8_t* data, std::size_t len) { return WireReader(data, len).peek_i32(); }

}  // namespace

// The const_cast lets writers share the transfer functions, which take mutable references for the
// reader's sake. A type without a packet form fails before the head goes out, but an object of the
// wrong class fails only after it, so the cursor has to be checked before the output is used.
template <class Io>
void put_event_packet(Io& io, const GameEvent& event) {
  GameEvent& e = const_cast<GameEvent&>(event);
  if (!event_type_has_packet(e.m_event_type)) {
    io.fail();
    return;
  }
  io.i32(e.m_event_type);
  io.i32(e.m_player);
  transfer_event_body(io, e);
}

// Reading replaces whatever event held; writing needs an event and fails on null. The choice is
// made at compile time, so put_event_packet is not instantiated for the reader.
template <class Io>
void transfer_event_packet(Io& io, std::unique_ptr<GameEvent>& event) {
  if constexpr (Io::kReading) {
    int32_t type = 0, player = 0;
    io.i32(type);
    io.i32(player);
    // Cleared before the first return, so a head that cannot be read leaves null and not the
    // caller's earlier event.
    event.reset();
    if (!io.ok()) return;
    event = make_blank_event(type, player);
    if (!event) {
      io.fail();
      return;
    }
    // If this fails, event stays set but is partly filled, so callers have to test ok() and not
    // just the pointer.
    transfer_event_body(io, *event);
  } else {
    if (!event) {
      io.fail();
      return;
    }
    put_event_packet(io, *event);
  }
}

// The templates are declared in event_bodies.h but defined here, so other sources can link only to
// the cursor types listed. put_event_packet has no reader form because it takes a const event.
template void transfer_event_packet(WireSizer&, std::unique_ptr<GameEvent>&);
template void transfer_event_packet(WireWriter&, std::unique_ptr<GameEvent>&);
template void transfer_event_packet(WireReader&, std::unique_ptr<GameEvent>&);
template void put_event_packet(WireSizer&, const GameEvent&);
template void put_event_packet(WireWriter&, const GameEvent&);

std::size_t size_event_packet(const GameEvent& event) {
  return size_form([&](WireSizer& s) { put_event_packet(s, event); });
}

std::vector<uint8_t> encode_event_packet(const GameEvent& event) {
  return encode_form([&](auto& io) { put_event_packet(io, event); });
}

// Bytes after the packet are allowed, and consumed tells the caller where they begin. It is set on
// success only and keeps its old value when null is returned.
std::unique_ptr<GameEvent> decode_event_packet(const uint8_t* data, std::size_t len, std::size_t& consumed) {
  WireReader reader(data, len);
  std::unique_ptr<GameEvent> event;
  transfer_event_packet(reader, event);
  if (!reader.ok()) return nullptr;
  consumed = reader.position();
  return event;
}

std::unique_ptr<GameEvent> decode_event_message(const uint8_t* data, std::size_t len) {
  std::size_t consumed = 0;
  std::unique_ptr<GameEvent> event = decode_event_packet(data, len, consumed);
  // Without this test a packet followed by stray bytes would pass as a complete message.
  if (event && consumed != len) return nullptr;
  return event;
}

// Covers the two classes whose body is a single u32, so the result is 8 + 4 = 12 bytes, the size
// decode_simple_event insists on. Other classes give an empty vector.
std::vector<uint8_t> encode_simple_event(const GameEvent& event) {
  EventClass c = event_class_of_type(event.m_event_type);
  if (c != EventClass::VALUE && c != EventClass::SIGHTING_LOST) return {};
  return encode_event_packet(event);
}

std::unique_ptr<GameEvent> decode_simple_event(const uint8_t* data, std::size_t len, std::size_t& consumed) {
  // Looking at the type first refuses other classes without building an event for them.
  EventClass c = event_class_of_type(peek_type(data, len));
  if (c != EventClass::VALUE && c != EventClass::SIGHTING_LOST) return nullptr;
  std::size_t used = 0;
  std::unique_ptr<GameEvent> event = decode_event_packet(data, len, used);
  // The 'O' and 'P' messages are exactly one simple form.
  if (!event || used != SIMPLE_FORM_SIZE || len != SIMPLE_FORM_SIZE) return nullptr;
  // Written after all the tests, so a refused message leaves the caller's value alone.
  consumed = used;
  return event;
}

namespace {

// A message of exactly one packet of the type: bytes left over make it
// malformed, as for decode_event_message.
template <class T>
std::unique_ptr<T> decode_of_type(int32_t type, const uint8_t* data, std::size_t len, std::size_t& consumed) {
  if (peek_type(data, len) != type) return nullptr;
  std::size_t used = 0;
  std::unique_ptr<GameEvent> event = decode_event_packet(data, len, used);
  // Also catches most failed decodes, since used is then still 0 while len is not. A null event
  // that got past it would give a null cast below.
  if (used != len) return nullptr;
  // The cast comes before the release: on a mismatch event still owns the object and frees it.
  // After the release typed is the sole pointer to it until the new unique_ptr takes over.
  T* typed = dynamic_cast<T*>(event.get());
  if (!typed) return nullptr;
  (void)event.release();
  consumed = used;
  return std::unique_ptr<T>(typed);
}

}  // namespace

// On success consumed equals len, because decode_of_type accepts no trailing bytes; on null it is
// left unchanged.
std::unique_ptr<PlacementEvent> decode_placement_event(const uint8_t* data, std::size_t len,
                                                       std::size_t& consumed) {
  return decode_of_type<PlacementEvent>(EVENT_PLACEMENT, data, len, consumed);
}

// Another event type gives null from the peek alone, before any of the nested packets of a report
// are decoded.
std::unique_ptr<TurnReportEvent> decode_turn_report_event(const uint8_t* data, std::size_t len,
                                                          std::size_t& consumed) {
  return decode_of_type<TurnReportEvent>(EVENT_TURN_REPORT, data, len, consumed);
}
