// Seeds of the game-play event and unit-form targets, made with the packet
// encoders: events of several classes, a snapshot holding units, orders and
// players, a turn report nesting new units and updates, and a unit carrying
// cargo and orders.
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/combat_event.h"
#include "Source/game_event.h"
#include "Source/game_snapshot.h"
#include "Source/game_unit.h"
#include "Source/map_events.h"
#include "Source/map_note.h"
#include "Source/order_point.h"
#include "Source/treaty.h"
#include "Source/player_events.h"
#include "Source/player_entry.h"
#include "Source/player_stats.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_order.h"
#include "Source/unit_update_event.h"
#include "Source/weather_record.h"
#include "packets/event_packets.h"
#include "packets/order_point_wire.h"
#include "packets/order_wire.h"
#include "packets/report_packets.h"
#include "packets/shared_forms.h"
#include "packets/unit_wire.h"
#include "packets/wire.h"

#include "tests/fuzz/seeds/seeds.h"

namespace {

using seeds::Bytes;
using seeds::tagged;
using seeds::write_seed;
namespace fs = std::filesystem;

// One order of each class that carries fields, and a plain one.
OrderList some_orders() {
  // A new list is built on each call, because the unique pointers in it cannot be shared between
  // the units, points and updates that take one.
  OrderList list;
  list.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
  list.push_back(std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("IN"), 3, 1, 2, 4));
  list.push_back(std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{{1, 2}, {3, 4}}, 1));
  list.push_back(std::make_unique<TargetPathOrder>(ORDER_PATROL_PATH, 55, 0, std::vector<Waypoint>{{1, -1}}));
  // The order is filled through its own pointer first, since cargo is null after the move into the
  // list. The two vectors run in parallel: two of IN, then one of AR.
  auto cargo = std::make_unique<CargoOrder>(ORDER_LOAD, 2);
  cargo->m_cargo_types = {BasicId("IN").Value(), BasicId("AR").Value()};
  cargo->m_cargo_counts = {2, 1};
  list.push_back(std::move(cargo));
  list.push_back(std::make_unique<TargetUnitOrder>(ORDER_MOVE_TO_UNIT, 12));
  list.push_back(std::make_unique<OffsetTargetOrder>(ORDER_MAINTAIN_POS, 12, -1, 2));
  list.push_back(std::make_unique<ValueOrder>(ORDER_PROD_EFF_TO, 90));
  list.push_back(std::make_unique<MoveOrder>(ORDER_MOVE, 3, true));
  return list;
}

// Builds a unit of its own for each caller, so ownership can pass to a snapshot, a report or an
// event. The id 41 is the one the update, orders and death events name, and 42 and 43 are given as
// bare ids without units built for them.
std::unique_ptr<GameUnit> carrier() {
  return std::make_unique<GameUnit>(41, BasicId("TR"), LEVEL_GROUND, 1, 80, true, false, 3, 9, NO_UNIT_ID,
                                    std::vector<int32_t>{42, 43}, MapLoc(4, 5), false, true, 95,
                                    BasicId("IN").Value(), "Carrier", 1, 12, 4, false, true, some_orders(), 2);
}

// Uses the other GameUnit constructor, with a shorter set of fields and neither cargo ids nor
// orders. The 77 given here is the number the SightingLostEvent seeds name.
std::unique_ptr<GameUnit> sighting() {
  return std::make_unique<GameUnit>(1, BasicId("AR"), LEVEL_GROUND, 2, MapLoc(6, 2), 77, 5, nullptr, false,
                                    "Producing Infantry", 100, BasicId::kNone, false, false, true);
}

OrderPoint rally_point() {
  OrderPoint p(4, 1, MapLoc(2, 3), "Rally");
  p.m_start_index = 0;
  // One filter entry has a plain 0 as its value and the other a type value, so both shapes go
  // through the encoder.
  p.m_filter = {{FILTER_ANY_LEVEL, 0}, {FILTER_TYPE, BasicId("IN").Value()}};
  p.m_commands = some_orders();
  return p;
}

// The first two tables take a type alone, while the other three take a further key in front of it,
// so flat and nested tables both reach the encoder with entries in them.
PlayerStats some_statistics() {
  PlayerStats s;
  s.m_disbanded[BasicId("IN").Value()] = 2;
  s.m_crashed[BasicId("FI").Value()] = 1;
  s.m_lost_to[2][BasicId("AR").Value()] = 4;
  s.m_destroyed[2][BasicId("IN").Value()] = 3;
  s.m_captured[0][BasicId("CI").Value()] = 1;
  return s;
}

std::unique_ptr<GameSnapshot> snapshot() {
  auto s = std::make_unique<GameSnapshot>(1);
  s->m_turn = 7;
  s->m_width = 4;
  s->m_height = 3;
  s->m_wrap_x = true;
  // The cells must be allocated before the loop below writes to them, with the same 4 by 3 size as
  // m_width and m_height.
  s->allocate_terrain(4, 3, 0);
  // Numbers the cells from 0 to 11 without a repeat, so each one can be told apart in the encoded
  // bytes. Cell (1, 2), for example, holds 1 + 4 * 2 = 9.
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) s->m_terrain[x][y] = static_cast<uint16_t>(x + 4 * y);
  s->m_view_player = 1;
  s->m_units.push_back(carrier());
  s->m_sightings.push_back(sighting());
  PlayerEntry a;
  a.m_seat_index = 0;
  a.m_seat_type = SEAT_LOCAL_HUMAN;
  a.m_name = "Ann";
  PlayerEntry b;
  b.m_seat_index = 1;
  b.m_seat_type = SEAT_AI;
  // The entries are copied into the list, so they have to be complete by now. The second keeps its
  // default name.
  s->m_players = {a, b};
  s->m_supply_links = {{0, 5}};
  s->m_road_squares = {{1, 1}};
  s->m_resource_squares = {{0, 0}, {2, 1}};
  // Kept to the same length as m_resource_squares above, two squares and two values.
  s->m_resource_values = {5, 9};
  s->m_map_notes.emplace_back(1, MapLoc(1, 1), "ford");
  s->m_order_points.push_back(rally_point());
  s->m_treaties = {{0, 1, TREATY_SUPPLY}};
  // The second team is empty, which puts a list of length zero inside the outer list.
  s->m_teams = {{0, 1}, {}};
  // The score of -5 takes a negative number through the encoder.
  s->m_scores = {{0, 100}, {1, -5}};
  // Twelve raw bytes of value 1, not the output of an event encoder.
  s->m_combat_reports = {std::vector<uint8_t>(12, 1)};
  s->m_weather = {{MapLoc(1, 1), 2, WEATHER_RAIN, WEATHER_HEAVY_STORMS}};
  WeatherOddsRow row;
  row.m_kind = 2;
  row.m_pairs = {{2, 60}, {3, 40}};
  s->m_weather_odds = {row};
  s->m_weather_forecast = {1};
  s->m_excluded_types = {BasicId("NU")};
  s->m_rules.m_scenario_desc = "Islands";
  // Four different bytes, so their order can be read off the encoded seed.
  s->m_rules.m_def_ovl_resource = 0x01020304;
  s->m_stats = some_statistics();
  s->m_summary_text = "Turn 7";
  // Labels are stored under the key of their square. (3, 2) is the last cell of this 4 by 3 map.
  s->m_map_labels[MapLoc(3, 2).key()] = "Bay";
  return s;
}

std::unique_ptr<TurnReportEvent> turn_report() {
  auto r = std::make_unique<TurnReportEvent>(1, 8);
  r->m_cost = 40;
  r->m_production = 30;
  // The nested event takes a whole carrier, with its cargo ids and orders, so a unit form lies
  // inside an event inside the report.
  r->m_new_units.push(std::make_unique<NewUnitEvent>(1, carrier(), NEW_UNIT_PRODUCED, 99, 1));
  // The square is added before the event is moved into m_updates, because lu is null afterwards.
  // The same order holds for uu below.
  auto lu = std::make_unique<LocationUpdateEvent>(1);
  lu->add_square(MapLoc(3, 4), 12, true, 6, true, false, true);
  r->m_updates.push(std::move(lu));
  // The unit behind the dereference is a temporary that is destroyed at the end of this statement,
  // while the event stays in the report.
  r->m_updates.push(std::make_unique<SightingEvent>(1, *sighting()));
  r->m_updates.push(std::make_unique<SightingLostEvent>(1, 77));
  auto uu = std::make_unique<UnitUpdateEvent>(1, 41);
  // The mark goes with the m_moves value set on the next line.
  uu->mark(UPDATE_MOVES);
  uu->m_moves = 2;
  uu->m_orders = some_orders();
  r->m_updates.push(std::move(uu));
  r->m_supply_links = {{1, 4}};
  r->m_pending_gifts.push_back(carrier());
  r->m_proposed_treaties = {{1, 0, TREATY_SPOT}};
  // Eight filler bytes with the high bit set, where the snapshot's combat report uses small ones.
  r->m_sighting_reports = {std::vector<uint8_t>(8, 0xAB)};
  r->m_alerted_ids = {41};
  return r;
}

// Returns a pointer that is not const, since play_client_seeds changes the attacker's square
// before encoding its copy.
std::unique_ptr<CombatEvent> combat() {
  auto c = std::make_unique<CombatEvent>(2);
  c->m_attacker_won = true;
  c->m_att_loc = MapLoc(1, 2);
  c->m_def_loc = MapLoc(2, 2);
  c->m_att_type = BasicId("AR");
  c->m_def_type = BasicId("IN");
  c->m_att_name = "Tiger";
  // A negative owner, unlike the player numbers used for owners elsewhere in these seeds.
  c->m_def_owner = -1;
  c->m_rounds = {{0, 5}, {1, 7}};
  c->m_def_losses = {BasicId("IN")};
  return c;
}

// Pairs an event with the name its seed is written under. The unique pointer makes it movable but
// not copyable, which is why events() appends one entry at a time instead of using an initializer
// list, whose elements would have to be copied.
struct Named {
  std::string name;
  std::unique_ptr<GameEvent> event;
};

// Builds the whole list anew on each call for event_seeds and play_client_seeds. Names must differ
// within the list, because each becomes the name of a seed in one folder.
std::vector<Named> events() {
  std::vector<Named> list;
  list.push_back({"snapshot", snapshot()});
  list.push_back({"turn_report", turn_report()});
  list.push_back({"turn_begins",
                  std::make_unique<TurnEvent>(EVENT_TURN_BEGINS, 1, 5, -1,
                                              std::vector<WeatherRecord>{{MapLoc(1, 2), 3, 1, 2}},
                                              std::vector<int32_t>{3})});
  list.push_back({"sighting", std::make_unique<SightingEvent>(1, *sighting())});
  list.push_back({"new_unit", std::make_unique<NewUnitEvent>(1, carrier(), NEW_UNIT_CAPTURED, -1, 2)});
  {
    // The event is given a plain pointer while order keeps ownership. The order is destroyed at
    // the closing brace and the event lives on in the list, so nothing may rely on that pointer
    // after the block.
    auto order = std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{{1, 2}}, 0);
    list.push_back({"unit_orders", std::make_unique<UnitOrdersEvent>(1, std::vector<int32_t>{41, 42}, order.get())});
  }
  list.push_back({"unit_death", std::make_unique<UnitDeathEvent>(1, 41, DEATH_DEFENDER_KILLED, "Tiger", 2)});
  list.push_back({"combat", combat()});
  list.push_back({"message", std::make_unique<MessageEvent>(1, "(Ann): hi")});
  {
    // As with the order above, point and note are locals of this block, and the events made from
    // their addresses outlive them.
    const OrderPoint point = rally_point();
    list.push_back({"order_point", std::make_unique<OrderPointEvent>(EVENT_ORDER_POINT_ADDED, 1, &point)});
    const MapNote note(1, MapLoc(1, 2), "ford");
    list.push_back({"map_note", std::make_unique<MapNoteEvent>(EVENT_MAP_NOTE_ADDED, 1, &note)});
  }
  list.push_back({"relations", std::make_unique<RelationsEvent>(EVENT_RELATIONS, 0, TeamLists{{0, 2}, {1}})});
  list.push_back({"score", std::make_unique<ScoreEvent>(0, std::map<int32_t, int32_t>{{0, 10}, {1, 20}}, 1)});
  list.push_back({"placement", std::make_unique<PlacementEvent>(
                                   1, std::vector<BasicId>{BasicId("IN"), BasicId("AR")}, true)});
  return list;
}

// Tells whether the general decoder gives back an event at all. The decoded event is dropped at
// once and its fields are not compared with the source.
bool decodes_whole(const Bytes& bytes) { return decode_event_message(bytes.data(), bytes.size()) != nullptr; }

// The number passed to tagged goes with the decoder that checks the seed: 0 for
// decode_event_message, 1 for decode_simple_event, 2 for decode_placement_event, 3 for
// decode_turn_report_event, and 4 for snapshots, checked with decode_event_message again. A
// changed number here must be matched in the fuzz target.
void event_seeds(const fs::path& folder) {
  for (const Named& n : events()) {
    const Bytes bytes = encode_event_packet(*n.event);
    // An empty packet counts as a failure before the decoder is called.
    write_seed(folder, n.name, tagged(0, bytes), !bytes.empty() && decodes_whole(bytes));
  }
  // Shared pointers are used because a vector built from an initializer list copies its elements,
  // which unique pointers do not allow.
  for (const auto& [name, event] : std::vector<std::pair<std::string, std::shared_ptr<GameEvent>>>{
           {"buy_points", std::make_shared<ValueEvent>(EVENT_BUY_POINTS, 1, 300)},
           {"sighting_lost", std::make_shared<SightingLostEvent>(1, 77)}}) {
    const Bytes bytes = encode_simple_event(*event);
    // Receives the decoder's count of bytes. It is not compared with the packet size, so success
    // rests on the returned pointer alone.
    std::size_t consumed = 0;
    write_seed(folder, "simple_" + name, tagged(1, bytes),
               decode_simple_event(bytes.data(), bytes.size(), consumed) != nullptr);
  }
  // The second type is a default-built BasicId, next to a real one.
  const PlacementEvent placement(2, {BasicId("IN"), BasicId()}, false);
  const Bytes placement_bytes = encode_event_packet(placement);
  std::size_t consumed = 0;
  write_seed(folder, "placement_message", tagged(2, placement_bytes),
             decode_placement_event(placement_bytes.data(), placement_bytes.size(), consumed) != nullptr);
  const Bytes report_bytes = encode_event_packet(*turn_report());
  write_seed(folder, "turn_start_message", tagged(3, report_bytes),
             decode_turn_report_event(report_bytes.data(), report_bytes.size(), consumed) != nullptr);
  const Bytes snapshot_bytes = encode_event_packet(*snapshot());
  write_seed(folder, "snapshot_message", tagged(4, snapshot_bytes), decodes_whole(snapshot_bytes));
  // Nothing is set after construction and no terrain is allocated, so this covers the encoding of
  // a snapshot whose lists were never filled.
  const GameSnapshot empty(0);
  const Bytes empty_bytes = encode_event_packet(empty);
  write_seed(folder, "snapshot_empty", tagged(4, empty_bytes), decodes_whole(empty_bytes));
}

// Encodes one form into a buffer of exactly the size its size function gives. The encoder must
// report the same number of bytes: if the size is 20 and the encoder returns 18, the result is
// empty instead of a buffer with two stale bytes at its end.
template <class T, class Size, class Encode>
Bytes at_cursor(const T& value, Size size, Encode encode) {
  Bytes out(size(value));
  WireWriter cursor(out.data(), out.size());
  // The test for an empty buffer comes first, so encode is not called when there is no room to
  // write.
  if (out.empty() || encode(cursor, value) != out.size()) return {};
  return out;
}

// The tags run from 0 to 5: unit, order, order point, map note, team lists and player statistics.
// Each form is checked with its own decoder before the seed is written.
void unit_form_seeds(const fs::path& folder) {
  std::size_t consumed = 0;
  for (const auto& [name, unit] :
       std::vector<std::pair<std::string, std::shared_ptr<GameUnit>>>{{"unit", carrier()}, {"sighting", sighting()}}) {
    const Bytes bytes = at_cursor(*unit, size_game_unit, encode_game_unit);
    write_seed(folder, name, tagged(0, bytes), decode_game_unit(bytes.data(), bytes.size(), consumed) != nullptr);
  }
  int i = 0;
  // The loop keeps the temporary list alive until it ends. The nine orders become order0 to
  // order8, so a new entry in the middle of some_orders renames the seeds after it.
  for (const auto& order : some_orders()) {
    const Bytes bytes = at_cursor(*order, size_unit_order, encode_unit_order);
    write_seed(folder, "order" + std::to_string(i++), tagged(1, bytes),
               decode_unit_order(bytes.data(), bytes.size(), consumed) != nullptr);
  }
  const Bytes point = at_cursor(rally_point(), size_order_point, encode_order_point);
  write_seed(folder, "order_point", tagged(2, point),
             decode_order_point(point.data(), point.size(), consumed) != nullptr);
  const Bytes note = at_cursor(MapNote(1, MapLoc(3, 4), "ford"), size_map_note, encode_map_note);
  write_seed(folder, "map_note", tagged(3, note), decode_map_note(note.data(), note.size(), consumed) != nullptr);
  // The last list is empty, as a team without members.
  const Bytes teams = encode_team_lists(TeamLists{{0, 2}, {1}, {}});
  TeamLists read;
  // This decoder reports success by a number other than zero, where the ones above return a
  // pointer.
  write_seed(folder, "team_lists", tagged(4, teams), decode_team_lists(teams.data(), teams.size(), read) != 0);
  const Bytes stats = encode_player_statistics(some_statistics());
  PlayerStats stats_read;
  // Here the decoder's own result is the check, and stats_read is not looked at.
  write_seed(folder, "player_statistics", tagged(5, stats),
             decode_player_statistics(stats.data(), stats.size(), stats_read, consumed));
}

// Streams of whole packets for the play client's dispatcher: each event of
// the list alone, all of them in a row, and squares that lie off its map.
void play_client_seeds(const fs::path& folder) {
  Bytes all;
  for (const Named& n : events()) {
    // The snapshot is left out, so neither the single seeds nor the joined stream holds one.
    if (n.event->m_event_type == EVENT_SNAPSHOT) continue;
    const Bytes bytes = encode_event_packet(*n.event);
    // Written without a tag byte, unlike in event_seeds, as the seed is the packet stream itself.
    write_seed(folder, n.name, bytes, decodes_whole(bytes));
    all.insert(all.end(), bytes.begin(), bytes.end());
  }
  // No check result is passed, since each packet in the row was decoded alone in the loop above.
  write_seed(folder, "all_events", all);
  Bytes off;
  // Appends one encoded packet to off, so the events follow each other without a gap in the order
  // of the calls.
  auto add = [&](const GameEvent& e) {
    const Bytes bytes = encode_event_packet(e);
    off.insert(off.end(), bytes.begin(), bytes.end());
  };
  LocationUpdateEvent roads(0);
  roads.add_square(MapLoc(2, 2), 1, true, 0, false, false, false);
  roads.add_square(MapLoc(3, 3), 1, true, 0, false, false, false);
  // 40000 lies above the signed 16-bit limit of 32767 but below the unsigned one of 65535. Read as
  // a signed 16-bit number it would turn into -25536. The two squares before it have small
  // coordinates.
  roads.add_square(MapLoc(40000, 3), 1, true, 0, true, true, true);
  add(roads);
  std::unique_ptr<CombatEvent> far = combat();
  // The defender keeps its square (2, 2), so only one end of this combat is far away.
  far->m_att_loc = MapLoc(60000, 2);
  add(*far);
  add(DetonationEvent(0, MapLoc(3, 50000), true));
  add(SightingEvent(1, *sighting()));
  write_seed(folder, "off_the_map", off);
}

FUZZ_SEEDS("fuzz_event_packets", event_seeds);
// Shares events() with event_seeds, so an event added to that list gives a seed to both targets.
FUZZ_SEEDS("fuzz_play_client_events", play_client_seeds);
FUZZ_SEEDS("fuzz_unit_forms", unit_form_seeds);

}  // namespace
