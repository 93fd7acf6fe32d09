/*
 * Converts game events to compact archive records and back, and moves records to and from a file
 * stream. One set of transfer templates serves both directions: the order of their io calls is the
 * stored layout, and Io::kReading selects the checks and allocations that only reading needs.
 * event_to_record picks the code and runs transfer_body through encode_form; record_to_event
 * builds a blank event for the code and lets transfer_body fill it from a WireReader. The lists of
 * a turn report go back through transfer_body, one nested event at a time. A failure inside a body
 * marks the io object, and the whole record or event is then dropped.
 */
#include "packets/archive_records.h"

#include <climits>

#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "packets/cursor_primitives.h"
#include "packets/record_codecs.h"
#include "packets/stream_limits.h"
#include "packets/stream_primitives.h"
#include "packets/unit_wire.h"
#include "settings/terrain_db.h"

namespace {

// One row of the table that both lookups scan from the top, by type or by code; if a type or code
// stood in two rows, the later one would never be found.
struct CodeOfType {
  int type;
  uint8_t code;
};

// Every event type that is written; code 23 (type 3) is only read.
constexpr CodeOfType kCodes[] = {
    {EVENT_UNIT_UPDATE, REC_UNIT_UPDATE},     {EVENT_SIGHTING, REC_SIGHTING},
    {EVENT_SIGHTING_LOST, REC_SIGHTING_LOST}, {EVENT_SIGHTING_DEATH, REC_SIGHTING_DEATH},
    {EVENT_LOCATION_UPDATE, REC_LOCATION_UPDATE}, {EVENT_TURN_BEGINS, REC_TURN_BEGINS},
    {EVENT_CONTINUE_TURN, REC_CONTINUE_TURN}, {EVENT_SNAPSHOT, REC_SNAPSHOT},
    {EVENT_TURN_REPORT, REC_TURN_REPORT},     {EVENT_NEW_UNIT, REC_NEW_UNIT},
    {EVENT_UNIT_DEATH, REC_UNIT_DEATH},       {EVENT_PLAYER_WON, REC_PLAYER_WON},
    {EVENT_PLAYER_LOST, REC_PLAYER_LOST},     {EVENT_GAME_OVER, REC_GAME_OVER},
    {EVENT_PLAYER_RESIGNED, REC_PLAYER_RESIGNED}, {EVENT_PLAYER_ABDICATED, REC_PLAYER_ABDICATED},
    {EVENT_SUPPLY_BONUS, REC_SUPPLY_BONUS},   {EVENT_SCORE, REC_SCORE},
    {EVENT_TREATY_BROKEN, REC_TREATY_BROKEN}, {EVENT_TREATY_ENTERED, REC_TREATY_ENTERED},
    {EVENT_PLAYER_INFO, REC_PLAYER_INFO},     {EVENT_RELATIONS, REC_RELATIONS},
};

// Pairs a stored mask bit with the change flag of the event. The two numberings are separate, and
// only the bit reaches the record.
struct MaskField {
  uint32_t bit;
  int flag;
};

// The fields of a unit update in body order; the last three share one byte.
constexpr MaskField kMaskFields[] = {
    {REC_MASK_OWNER, UPDATE_OWNER},       {REC_MASK_TYPE, UPDATE_TYPE},
    {REC_MASK_HITS, UPDATE_HITS},         {REC_MASK_HOST, UPDATE_HOST},
    {REC_MASK_CARGO, UPDATE_CARGO},       {REC_MASK_LOC, UPDATE_LOC},
    {REC_MASK_PROD_EFF, UPDATE_PROD_EFF}, {REC_MASK_SPECIALTY, UPDATE_SPECIALTY},
    {REC_MASK_EXP_LEVEL, UPDATE_EXP_LEVEL}, {REC_MASK_COMBAT_EFF, UPDATE_COMBAT_EFF},
    {REC_MASK_SEEN_TURN, UPDATE_SEEN_TURN}, {REC_MASK_LEVEL, UPDATE_LEVEL},
    {REC_MASK_CAPITAL, UPDATE_CAPITAL},   {REC_MASK_DUG_IN, UPDATE_DUG_IN},
    {REC_MASK_LANDED, UPDATE_LANDED},
};
// If one or more of these bits are set, the body ends with a single byte for the three flags.
constexpr uint32_t kSharedByteBits = REC_MASK_CAPITAL | REC_MASK_DUG_IN | REC_MASK_LANDED;
// Built from the table, so the reader accepts a bit as soon as it has a row. The new field also
// needs its line in transfer_unit_update, or reader and writer would carry the bit without its
// value.
constexpr uint32_t kKnownMaskBits = [] {
  uint32_t m = 0;
  for (const MaskField& f : kMaskFields) m |= f.bit;
  return m;
}();

// Collects the stored bits of the changed fields: owner and location give 0x1 | 0x100 = 0x101. A
// result of 0 means that no stored field changed, and the callers leave such an event out because
// the reader refuses a zero mask.
uint32_t update_mask(const UnitUpdateEvent& e) {
  uint32_t mask = 0;
  for (const MaskField& f : kMaskFields)
    if (e.changed(f.flag)) mask |= f.bit;
  return mask;
}

// The player-valued codes read 0xFFFF back as nobody; the others are plain
// values, widened without sign.
bool value_is_player(uint8_t code) {
  // Game over and supply bonus share the ValueEvent body but are absent here, so a supply bonus
  // stored as 0xFFFF reads back as 65535 and not as nobody.
  return code == REC_PLAYER_WON || code == REC_PLAYER_LOST || code == REC_PLAYER_RESIGNED ||
         code == REC_PLAYER_ABDICATED;
}

// Guards against an event whose m_event_type does not fit its class: the body is not touched and
// the io object fails, so event_to_record returns nothing for it.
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
void transfer_unit_update(Io& io, UnitUpdateEvent& e) {
  rec_player16(io, e.m_player);
  io.i32(e.m_unit_id);
  // When reading, the mask of the blank event is just a starting value that io.i32 replaces with
  // the stored one. From there on both directions follow the same mask.
  int32_t stored = static_cast<int32_t>(update_mask(e));
  io.i32(stored);
  uint32_t mask = static_cast<uint32_t>(stored);
  if constexpr (Io::kReading) {
    // An unknown bit would announce a field of unknown length, and everything after it would be
    // read from the wrong position.
    if (mask == 0 || (mask & ~kKnownMaskBits)) {  // no writer makes these
      io.fail();
      return;
    }
    // Without the marks the event would hold the new values but not report them as changed.
    for (const MaskField& f : kMaskFields)
      if (mask & f.bit) e.mark(f.flag);
  }
  // The order of these lines is the layout, and it is not the order of the bits: seen turn
  // (0x20000) comes before level (0x4000).
  if (mask & REC_MASK_OWNER) rec_player8(io, e.m_owner);
  if (mask & REC_MASK_TYPE) io.type_id16(e.m_type);
  if (mask & REC_MASK_HITS) io.u16(e.m_hits);
  if (mask & REC_MASK_HOST) io.i32(e.m_host_id);
  if (mask & REC_MASK_CARGO) transfer_int_list(io, e.m_cargo);
  if (mask & REC_MASK_LOC) io.loc(e.m_loc);
  if (mask & REC_MASK_PROD_EFF) io.u16(e.m_prod_eff);
  if (mask & REC_MASK_SPECIALTY) io.type_id16(e.m_specialty);
  if (mask & REC_MASK_EXP_LEVEL) io.byte(e.m_exp_level);
  if (mask & REC_MASK_COMBAT_EFF) io.byte(e.m_combat_eff);
  if (mask & REC_MASK_SEEN_TURN) io.i32(e.m_seen_turn);
  if (mask & REC_MASK_LEVEL) io.byte(e.m_level);
  // Example: capital and landed changed, to true and false. The byte is 0x01; reading sets
  // m_capital to true and m_landed to false and leaves m_dug_in alone, since its mask bit is
  // clear.
  if (mask & kSharedByteBits) {
    uint8_t shared = 0;
    if ((mask & REC_MASK_CAPITAL) && e.m_capital) shared |= 0x01;
    if ((mask & REC_MASK_DUG_IN) && e.m_dug_in) shared |= 0x02;
    if ((mask & REC_MASK_LANDED) && e.m_landed) shared |= 0x04;
    io.byte(shared);
    if constexpr (Io::kReading) {
      if (mask & REC_MASK_CAPITAL) e.m_capital = shared & 0x01;
      if (mask & REC_MASK_DUG_IN) e.m_dug_in = shared & 0x02;
      if (mask & REC_MASK_LANDED) e.m_landed = shared & 0x04;
    }
  }
}

// Stores the squares column by column: all locations, then all terrain, all resources, and last
// one flag byte per square.
template <class Io>
void transfer_location_update(Io& io, LocationUpdateEvent& e) {
  rec_player16(io, e.m_player);
  // count() writes the size it is given and returns it; when reading, it returns the stored count
  // instead.
  uint32_t n = io.count(e.m_locs.size());
  if constexpr (Io::kReading) {
    // Nine bytes per square: 2 for terrain, 2 for resource, 1 for flags, which leaves 4 for the
    // location. The test comes before resize, so a bad count cannot demand memory for squares the
    // body does not hold.
    if (!io.fits(n, 9)) return;
    e.resize(n);
  } else if (!e.lists_in_step()) {
    // The loops below index all the lists by the length of m_locs, so lists of unequal length
    // would be read past their end.
    io.fail();
    return;
  }
  for (uint32_t i = 0; i < n; ++i) io.loc(e.m_locs[i]);
  for (uint32_t i = 0; i < n; ++i) io.u16(e.m_terrain[i]);
  for (uint32_t i = 0; i < n; ++i) io.u16(e.m_resource[i]);
  for (uint32_t i = 0; i < n; ++i) {
    // A square with a road and a mine gives 0x01 | 0x04 = 0x05. When reading, this value comes
    // from the freshly resized lists and is replaced by io.byte.
    uint8_t f = (e.m_road[i] ? REC_SQUARE_ROAD : 0) | (e.m_mine_known[i] ? REC_SQUARE_MINE_KNOWN : 0) |
                (e.m_mine[i] ? REC_SQUARE_MINE : 0) | (e.m_wasteland[i] ? REC_SQUARE_WASTELAND : 0);
    io.byte(f);
    if constexpr (Io::kReading) {
      e.m_road[i] = f & REC_SQUARE_ROAD;
      e.m_mine_known[i] = f & REC_SQUARE_MINE_KNOWN;
      e.m_mine[i] = f & REC_SQUARE_MINE;
      e.m_wasteland[i] = f & REC_SQUARE_WASTELAND;
    }
  }
}

// The body does not say which of the three turn codes it belongs to, so a change here alters the
// layout of all three.
template <class Io>
void transfer_turn(Io& io, TurnEvent& e) {
  rec_player16(io, e.m_player);
  io.i32(e.m_turn);
  rec_player16(io, e.m_active_player);
  transfer_rec_weather_list(io, e.m_weather);
  uint32_t n = io.count(e.m_forecast.size());
  transfer_list(io, e.m_forecast, n, 1, [&](int32_t& kind) { io.byte(kind); });
}

template <class Io>
void transfer_new_unit(Io& io, NewUnitEvent& e) {
  rec_player16(io, e.m_player);
  io.byte(e.m_how);
  io.i32(e.m_source_id);
  rec_player16(io, e.m_other_player);
  transfer_rec_game_unit(io, e.m_unit);
}

// Scores of the snapshot: player and points both as u16.
template <class Io>
void transfer_snapshot_scores(Io& io, std::map<int32_t, int32_t>& scores) {
  // Each entry takes 4 bytes, two for the player and two for the points. If a player occurs twice,
  // the later points win and the map ends up smaller than the count.
  uint32_t n = io.count(scores.size());
  if constexpr (Io::kReading) {
    scores.clear();
    if (!io.fits(n, 4)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      int32_t player = 0, points = 0;
      rec_player16(io, player);
      io.u16(points);
      scores[player] = points;
    }
  } else {
    for (auto& [key, points] : scores) {
      // Map keys are const, while the transfer functions take a reference they could write to,
      // hence the copy.
      int32_t player = key;
      rec_player16(io, player);
      io.u16(points);
    }
  }
}

// Needs m_width and m_height already transferred, because the terrain has no counts of its own. A
// map 3 wide and 2 high is 3 columns of 2 letters, 12 bytes.
template <class Io>
void transfer_terrain(Io& io, GameSnapshot& s) {
  if constexpr (Io::kReading) {
    // The sides are tested before they are multiplied, so the product is only formed from two
    // sides within the limit.
    if (s.m_width < 0 || s.m_height < 0 || s.m_width > WIRE_MAX_MAP_SIDE || s.m_height > WIRE_MAX_MAP_SIDE ||
        !io.fits(static_cast<uint32_t>(s.m_width * s.m_height), 2)) {
      io.fail();
      return;
    }
    // Creates the columns at their full height; the loop at the end then overwrites the blank
    // squares.
    s.allocate_terrain(s.m_width, s.m_height, CAT_BLANK);
  } else {
    // Only the two sides are stored, so a missing or uneven column would shift all that follows it
    // in the record.
    bool square = s.m_width >= 0 && s.m_height >= 0 && s.m_terrain.size() == static_cast<std::size_t>(s.m_width);
    for (const auto& column : s.m_terrain) square = square && column.size() == static_cast<std::size_t>(s.m_height);
    if (!square) {
      io.fail();
      return;
    }
  }
  for (auto& column : s.m_terrain) io.u16_array(column.data(), column.size());
}

// The fields carry no tags or lengths to skip by. Adding, removing or moving a line makes existing
// recordings unreadable.
template <class Io>
void transfer_snapshot(Io& io, GameSnapshot& s) {
  rec_player16(io, s.m_player);
  io.i32(s.m_turn);
  io.i32(s.m_width);
  io.i32(s.m_height);
  io.flag(s.m_wrap_x);
  io.flag(s.m_wrap_y);
  transfer_terrain(io, s);
  rec_player16(io, s.m_view_player);
  transfer_rec_game_unit_list(io, s.m_units);
  transfer_rec_game_unit_list(io, s.m_sightings);
  transfer_rec_treaty_list(io, s.m_treaties);
  transfer_rec_player_entry_list(io, s.m_players);
  io.i32(s.m_cost);
  io.i32(s.m_production);
  io.i32(s.m_idle);
  io.i32(s.m_exploit);
  io.i32(s.m_ally_share);
  transfer_rec_pair_list(io, s.m_supply_links);
  transfer_location_list(io, s.m_road_squares);
  transfer_location_list(io, s.m_wasteland_squares);
  transfer_location_list(io, s.m_mine_squares);
  transfer_location_list(io, s.m_resource_squares);
  transfer_int_list(io, s.m_resource_values);
  io.flag(s.m_ctf_on);
  // Not interchangeable with transfer_int_map, which the score event uses for its scores.
  transfer_snapshot_scores(io, s.m_scores);
  transfer_location_list(io, s.m_ctf_spawns);
  io.flag(s.m_koth_on);
  transfer_location_list(io, s.m_koth_region);
  io.flag(s.m_global_weather);
  transfer_rec_weather_list(io, s.m_weather);
  transfer_rec_weather_odds_list(io, s.m_weather_odds);
  // Goes through the general integer list here, while a turn event stores one byte per forecast
  // kind.
  transfer_int_list(io, s.m_weather_forecast);
  io.flag(s.m_track_drain);
  transfer_type_id_list(io, s.m_excluded_types);
  transfer_rec_rules_record(io, s.m_rules);
  transfer_rec_player_stats(io, s.m_stats);
  transfer_int_list_list(io, s.m_teams);
}

// Declared ahead because the calls form a ring: transfer_body, transfer_turn_report,
// transfer_sub_events and transfer_body again. It ends after one level, as sub_event_code has no
// entry for a turn report.
template <class Io>
void transfer_sub_events(Io& io, EventQueue& queue);

template <class Io>
void transfer_turn_report(Io& io, TurnReportEvent& e) {
  rec_player16(io, e.m_player);
  io.i32(e.m_turn);
  io.i32(e.m_cost);
  io.i32(e.m_production);
  io.i32(e.m_idle);
  io.i32(e.m_exploit);
  io.i32(e.m_ally_share);
  // Neither list is tied to one kind of event: both accept the five types of sub_event_code.
  transfer_sub_events(io, e.m_new_units);
  transfer_sub_events(io, e.m_updates);
  transfer_rec_pair_list(io, e.m_supply_links);
}

// The body of a record code; a shared body takes the event type from the
// event (written) or from the code (read, by the blank event made for it).
template <class Io>
void transfer_body(Io& io, uint8_t code, GameEvent& e) {
  // A code without a case, such as the file header, fails the transfer. Each case here needs its
  // counterpart in make_blank_event, with the same class.
  switch (code) {
    case REC_UNIT_UPDATE:
      return as_class<UnitUpdateEvent>(io, e, [&](UnitUpdateEvent& ev) { transfer_unit_update(io, ev); });
    case REC_SIGHTING:
      return as_class<SightingEvent>(io, e, [&](SightingEvent& ev) {
        rec_player16(io, ev.m_player);
        transfer_rec_game_unit(io, ev.m_unit);
      });
    case REC_SIGHTING_LOST:
      return as_class<SightingLostEvent>(io, e, [&](SightingLostEvent& ev) {
        rec_player16(io, ev.m_player);
        io.i32(ev.m_sighting_id);
      });
    case REC_SIGHTING_DEATH:
      return as_class<SightingDeathEvent>(io, e, [&](SightingDeathEvent& ev) {
        rec_player16(io, ev.m_player);
        io.i32(ev.m_sighting_id);
        // The acting player takes one byte and the addressed player two; both widths belong to the
        // layout.
        rec_player8(io, ev.m_actor);
        io.byte(ev.m_reason);
      });
    case REC_LOCATION_UPDATE:
      return as_class<LocationUpdateEvent>(io, e, [&](LocationUpdateEvent& ev) { transfer_location_update(io, ev); });
    case REC_TURN_BEGINS:
    case REC_CONTINUE_TURN:
    case REC_OTHER_TURN:
      return as_class<TurnEvent>(io, e, [&](TurnEvent& ev) { transfer_turn(io, ev); });
    case REC_SNAPSHOT:
      return as_class<GameSnapshot>(io, e, [&](GameSnapshot& ev) { transfer_snapshot(io, ev); });
    case REC_TURN_REPORT:
      return as_class<TurnReportEvent>(io, e, [&](TurnReportEvent& ev) { transfer_turn_report(io, ev); });
    case REC_NEW_UNIT:
      return as_class<NewUnitEvent>(io, e, [&](NewUnitEvent& ev) { transfer_new_unit(io, ev); });
    case REC_UNIT_DEATH:
      return as_class<UnitDeathEvent>(io, e, [&](UnitDeathEvent& ev) {
        rec_player16(io, ev.m_player);
        io.i32(ev.m_unit_id);
        io.byte(ev.m_reason);
        rec_player8(io, ev.m_killer_owner);
      });
    case REC_PLAYER_WON:
    case REC_PLAYER_LOST:
    case REC_GAME_OVER:
    case REC_PLAYER_RESIGNED:
    case REC_PLAYER_ABDICATED:
    case REC_SUPPLY_BONUS:
      return as_class<ValueEvent>(io, e, [&](ValueEvent& ev) {
        rec_player16(io, ev.m_player);
        if (value_is_player(code))
          rec_player16(io, ev.m_value);
        else
          io.u16(ev.m_value);
      });
    case REC_SCORE:
      return as_class<ScoreEvent>(io, e, [&](ScoreEvent& ev) {
        rec_player16(io, ev.m_player);
        transfer_int_map(io, ev.m_scores);
        rec_player16(io, ev.m_scorer);
      });
    case REC_TREATY_BROKEN:
    case REC_TREATY_ENTERED:
      return as_class<TreatyEvent>(io, e, [&](TreatyEvent& ev) {
        rec_player16(io, ev.m_player);
        rec_player16(io, ev.m_actor);
        rec_player16(io, ev.m_party);
        io.byte(ev.m_treaty_kind);
      });
    case REC_PLAYER_INFO:
      return as_class<PlayerInfoEvent>(io, e, [&](PlayerInfoEvent& ev) {
        rec_player16(io, ev.m_player);
        transfer_rec_player_entry(io, ev.m_entry);
      });
    case REC_RELATIONS:
      return as_class<RelationsEvent>(io, e, [&](RelationsEvent& ev) {
        rec_player16(io, ev.m_player);
        transfer_int_list_list(io, ev.m_teams);
      });
    default:
      io.fail();
  }
}

// An event to be filled by the reader of the code; its player comes from the body.
std::unique_ptr<GameEvent> make_blank_event(uint8_t code) {
  // Needed for classes that serve several event types, such as ValueEvent with its six codes. The
  // other arguments below are placeholders: the body overwrites what it carries, and the rest
  // stays as constructed.
  int type = event_type_of_record_code(code);
  switch (code) {
    case REC_UNIT_UPDATE: return std::make_unique<UnitUpdateEvent>(0, 0);
    case REC_SIGHTING: return std::make_unique<SightingEvent>(0, *make_blank_game_unit());
    case REC_SIGHTING_LOST: return std::make_unique<SightingLostEvent>(0, 0);
    case REC_SIGHTING_DEATH: return std::make_unique<SightingDeathEvent>(0, 0, 0, 0, nullptr);
    case REC_LOCATION_UPDATE: return std::make_unique<LocationUpdateEvent>(0);
    case REC_TURN_BEGINS:
    case REC_CONTINUE_TURN:
    case REC_OTHER_TURN:
      return std::make_unique<TurnEvent>(type, 0, 0, 0, std::vector<WeatherRecord>{}, std::vector<int32_t>{});
    case REC_SNAPSHOT: return std::make_unique<GameSnapshot>(0);
    case REC_TURN_REPORT: return std::make_unique<TurnReportEvent>(0, 0);
    case REC_NEW_UNIT: return std::make_unique<NewUnitEvent>(0, nullptr, 0, 0, 0);
    case REC_UNIT_DEATH: return std::make_unique<UnitDeathEvent>(0, 0, 0, nullptr, 0);
    case REC_PLAYER_WON:
    case REC_PLAYER_LOST:
    case REC_GAME_OVER:
    case REC_PLAYER_RESIGNED:
    case REC_PLAYER_ABDICATED:
    case REC_SUPPLY_BONUS:
      return std::make_unique<ValueEvent>(type, 0, 0);
    case REC_SCORE: return std::make_unique<ScoreEvent>(0, std::map<int32_t, int32_t>{}, 0);
    case REC_TREATY_BROKEN:
    case REC_TREATY_ENTERED:
      return std::make_unique<TreatyEvent>(type, 0, 0, 0, 0);
    case REC_PLAYER_INFO: return std::make_unique<PlayerInfoEvent>(0, PlayerEntry{});
    case REC_RELATIONS: return std::make_unique<RelationsEvent>(type, 0, TeamLists{});
    default: return nullptr;
  }
}

// Sub-events of the turn report: the type byte, then the body of the record
// code of that type.
uint8_t sub_event_code(int type) {
  // The list stores the event type, not the record code, so the numbers of these five types are
  // part of the stored form and must keep fitting in a byte. A type recorded on its own, such as a
  // score, is still refused inside a report.
  switch (type) {
    case EVENT_LOCATION_UPDATE: return REC_LOCATION_UPDATE;
    case EVENT_SIGHTING: return REC_SIGHTING;
    case EVENT_SIGHTING_LOST: return REC_SIGHTING_LOST;
    case EVENT_UNIT_UPDATE: return REC_UNIT_UPDATE;
    case EVENT_NEW_UNIT: return REC_NEW_UNIT;
    default: return REC_NONE;
  }
}

// Entries whose body would be empty are left out of the list (and of its count).
bool sub_event_written(const GameEvent& e) {
  // An unsupported type costs only its own entry; the rest of the report is still written.
  if (sub_event_code(e.m_event_type) == REC_NONE) {
    QASSERT(0);
    return false;
  }
  // A new unit is written even when it is addressed to player -1, which excludes the other types.
  if (e.m_event_type != EVENT_NEW_UNIT && e.m_player == -1) return false;
  // An update with a zero mask would be refused on reading, and the whole report would be lost
  // with it.
  if (const auto* u = dynamic_cast<const UnitUpdateEvent*>(&e)) return update_mask(*u) != 0;
  return true;
}

template <class Io>
void transfer_sub_events(Io& io, EventQueue& queue) {
  if constexpr (Io::kReading) {
    uint32_t n = io.count(0);
    queue.clear();
    // Seven bytes is what a lost sighting takes: 1 for the type, 2 for the player, 4 for the id. A
    // larger number would refuse valid lists made of these.
    if (!io.fits(n, 7)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      uint8_t type = 0;
      io.byte(type);
      uint8_t code = sub_event_code(type);
      if (code == REC_NONE) {
        io.fail();
        return;
      }
      std::unique_ptr<GameEvent> e = make_blank_event(code);
      // The pointer is not null here, since the five codes of sub_event_code all have a blank
      // event. An event that was read only in part is not queued.
      transfer_body(io, code, *e);
      if (io.ok()) queue.push(std::move(e));
    }
  } else {
    // The count precedes the entries, so the list is walked twice. Both walks must use the same
    // test, or the reader would expect a different number of entries.
    std::size_t written = 0;
    for (const auto& e : queue.m_events)
      if (e && sub_event_written(*e)) ++written;
    io.count(written);
    for (const auto& e : queue.m_events) {
      if (!e || !sub_event_written(*e)) continue;
      uint8_t type = static_cast<uint8_t>(e->m_event_type);
      io.byte(type);
      transfer_body(io, sub_event_code(e->m_event_type), *e);
    }
  }
}

}  // namespace

uint8_t record_code_of_event_type(int type) {
  for (const CodeOfType& c : kCodes)
    if (c.type == type) return c.code;
  return REC_NONE;
}

int event_type_of_record_code(int code) {
  // Kept apart from the table, which lists only written codes. The mapping is therefore one-way:
  // an event read from code 23 gets no record when it is passed to event_to_record.
  if (code == REC_OTHER_TURN) return EVENT_OTHER_TURN;
  for (const CodeOfType& c : kCodes)
    if (c.code == code) return c.type;
  return -1;
}

ArchiveRecord event_to_record(const GameEvent& event) {
  if (event.m_player == -1) return {};
  // A type out of range trips the assertion, while a valid type without a record code quietly
  // gives nothing.
  if (event.m_event_type < 0 || event.m_event_type >= EVENT_TYPE_COUNT) {
    QASSERT(0);
    return {};
  }
  uint8_t code = record_code_of_event_type(event.m_event_type);
  if (code == REC_NONE) return {};
  if (const auto* u = dynamic_cast<const UnitUpdateEvent*>(&event); u && update_mask(*u) == 0) return {};
  GameEvent& e = const_cast<GameEvent&>(event);  // the writing passes only read it
  // The lambda is generic because encode_form supplies the io object and may run it for more than
  // one pass; a body must therefore produce the same bytes each time.
  std::vector<uint8_t> data = encode_form([&](auto& io) { transfer_body(io, code, e); });
  if (data.empty() || data.size() > INT32_MAX) return {};
  ArchiveRecord record;
  record.code = code;
  record.rsize = static_cast<int32_t>(data.size());
  record.data = std::move(data);
  return record;
}

std::unique_ptr<GameEvent> record_to_event(const ArchiveRecord& record) {
  if (record.is_none()) return nullptr;
  if (record.code < REC_UNIT_UPDATE || record.code > REC_RELATIONS) {
    QASSERT(0);
    return nullptr;
  }
  // A negative rsize turns into a huge unsigned value in the cast and is refused here too.
  if (static_cast<std::size_t>(record.rsize) != record.data.size()) return nullptr;
  std::unique_ptr<GameEvent> event = make_blank_event(record.code);
  if (!event) return nullptr;
  WireReader reader(record.data.data(), record.data.size());
  transfer_body(reader, record.code, *event);
  // Reading without an error is not enough. A lost sighting has a 6-byte body, so 7 bytes leave
  // one over and the event is discarded.
  bool whole = reader.ok() && reader.position() == record.data.size();
  QASSERT(whole);
  if (!whole) return nullptr;
  return event;
}

// The size function and the writer must agree, as the buffer is sized before the header is
// written. record_to_event refuses this code, so whoever reads the file has to handle the record
// separately.
ArchiveRecord record_file_header() {
  ArchiveRecord record;
  record.code = REC_FILE_HEADER;
  record.rsize = size_record_file_header();
  record.data.resize(static_cast<std::size_t>(record.rsize));
  WireWriter writer(record.data.data(), record.data.size());
  write_record_file_header(writer);
  return record;
}

bool write_archive_record(std::FILE* stream, const ArchiveRecord& record) {
  // The stored size tells the reader where the next record starts, so a mismatch with the data
  // would displace all later records.
  if (record.is_none() || static_cast<std::size_t>(record.rsize) != record.data.size()) return false;
  // A lost sighting takes 1 + 4 + 6 = 11 bytes. If a later write fails, the earlier parts are
  // already in the stream.
  return file_write_u8(record.code, stream) && file_write_u32(record.rsize, stream) &&
         file_write_bytes(record.data.data(), record.data.size(), stream);
}

bool read_archive_record(std::FILE* stream, ArchiveRecord& out) {
  // Cleared first and filled only after the last read has succeeded, so a failure leaves no
  // partial record. The stream position is not restored, and the code is not checked here.
  out = ArchiveRecord{};
  uint8_t code = 0;
  int32_t size = 0;
  if (!file_read_u8(code, stream) || !file_read_u32(size, stream)) return false;
  // A negative size becomes at least 2147483648 and so exceeds the limit of 67108864 bytes. Both
  // limits are tested before the buffer is allocated.
  uint32_t n = static_cast<uint32_t>(size);
  if (n > REC_MAX_BODY_SIZE || n > stream_bytes_left(stream)) return false;
  std::vector<uint8_t> data(n);
  if (!file_read_bytes(data.data(), n, stream)) return false;
  out.code = code;
  out.rsize = size;
  out.data = std::move(data);
  return true;
}
