// Hand-built bytes that pin the order of fields and sections. A round trip
// cannot catch two fields or sections that the writer and the reader both swap,
// so every field below holds a value that no neighbour shares.
#include <gtest/gtest.h>

#include <string>

#include "Source/commands.h"
#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "packets/command_packets.h"
#include "packets/event_packets.h"
#include "packets/unit_wire.h"
#include "tests/packets/samples.h"

using samples::hex;
using samples::to_hex;

namespace {

// A range past the end gives an empty vector, so a packet that is too short fails the comparison
// instead of being read outside its bytes.
std::vector<uint8_t> slice(const std::vector<uint8_t>& b, std::size_t at, std::size_t n) {
  if (at + n > b.size()) return {};
  return std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(at),
                              b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Eight digits and the NUL fill the nine bytes. The width is fixed, so 22 gives 00000016, and
// substr(6) of a result leaves the two digits of its lowest byte.
std::string u32_hex(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// The tests that put this form into larger packets check where a unit sits, not how it is built. A
// wrong unit layout would agree with itself there, so UnitFormWithEveryNeighbourDistinct compares
// it with literal bytes.
std::vector<uint8_t> unit_form(const GameUnit& unit) {
  std::vector<uint8_t> buf(size_game_unit(unit));
  WireWriter w(buf.data(), buf.size());
  EXPECT_EQ(encode_game_unit(w, unit), buf.size());
  return buf;
}

// Decodes a whole message and encodes it again: the same event, the same bytes.
void expect_reads_back(const std::vector<uint8_t>& bytes, const GameEvent& event) {
  auto back = decode_event_message(bytes.data(), bytes.size());
  // ASSERT in a helper leaves the helper and not the test, so the calling test goes on after a
  // failed read.
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == event);
  EXPECT_EQ(encode_event_packet(*back), bytes);
}

TEST(FieldOrder, UnitFormWithEveryNeighbourDistinct) {
  OrderList orders;
  orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
  // Neighbouring numbers get different values, such as 3 and 5, or 2, 17 and 4. 300 needs both
  // bytes of its 16-bit coordinate, 012C, so a swapped byte order would show there as well.
  GameUnit u(12, BasicId("IN"), LEVEL_GROUND, 1, 10, false, true, 3, 5, NO_UNIT_ID, {7, 9}, MapLoc(5, 300), true,
             false, 100, BasicId("AR").Value(), "Sevenxx", 2, 17, 4, false, true, orders, 0);
  // The fixed part is 100 bytes. Its last words hold the sizes of the tail: 2 ids at offset 84, 8
  // name bytes at 88 (seven letters and the NUL) and 1 order at 96. The tail adds 8 + 8 + 4 bytes,
  // which makes 120.
  auto expected = hex(
      "00000000 00000001 0000000C 0000494E 00000003 00000001 0000000A 00 01 0000"  // 0 .. 31
      "00000003 00000005 FFFFFFFF 00 00 0005 012C 01 00"                           // 32 .. 51
      "00000064 00004152 00000000"                                                 // 52 .. 63
      "00000002 00000011 00000004 FFFFFFFF 01 000000"                              // 64 .. 83
      "00000002 00000008 00000000 00000001"                                        // 84 .. 99
      "00000007 00000009 536576656E787800 00000004");
  ASSERT_EQ(expected.size(), 120u);
  EXPECT_EQ(unit_form(u), expected) << to_hex(unit_form(u));
  std::size_t consumed = 0;
  auto back = decode_game_unit(expected.data(), expected.size(), consumed);
  ASSERT_TRUE(back);
  EXPECT_EQ(consumed, 120u);
  // These fields are checked by name so that a swap in the reader is reported by field; the
  // comparison at the end just says that something differs.
  EXPECT_EQ(back->m_exp_level, 2);
  EXPECT_EQ(back->m_exp_points, 17);
  EXPECT_EQ(back->m_combat_eff, 4);
  EXPECT_EQ(back->m_fuel, 5);
  EXPECT_TRUE(*back == u);
}

TEST(FieldOrder, SmallEventBodies) {
  struct Case {
    const char* name;
    std::unique_ptr<GameEvent> event;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    // One flag of the three per square, the road on the first only.
    auto lu = std::make_unique<LocationUpdateEvent>(1);
    // A square takes 16 bytes: the location, 0506, a flag byte and a zero, the 32-bit value, three
    // flag bytes and a zero. No two bytes of these numbers are alike, so exchanged fields and
    // exchanged bytes both show.
    lu->add_square(MapLoc(0x0102, 0x0304), 0x0506, true, 0x0708090A, true, false, false);
    lu->add_square(MapLoc(1, 2), 0xFFFF, false, -2, false, true, false);
    lu->add_square(MapLoc(3, 4), 7, false, 0, false, false, true);
    cases.push_back({"location update", std::move(lu),
                     hex("00000005 00000001 00000003"
                         "0102 0304 0506 01 00 0708090A 01 00 00 00"
                         "0001 0002 FFFF 00 00 FFFFFFFE 00 01 00 00"
                         "0003 0004 0007 00 00 00000000 00 00 01 00")});
  }
  cases.push_back({"sighting death", std::make_unique<SightingDeathEvent>(1, 0x4D, DEATH_DEFENDER_KILLED, 3, "Ti"),
                   hex("0000000B 00000001 0000004D 00000002 00000003 00000003 546900")});
  {
    // The unit's bytes are taken before the event takes over the unit, since the pointer is empty
    // afterwards. On the wire 0x55 and 4 come ahead of NEW_UNIT_BUILT (1), unlike in the
    // constructor, and the unit comes last.
    auto unit = samples::own_unit();
    auto body = hex("00000009 00000002 00000055 00000004 00000001");
    append(body, unit_form(*unit));
    cases.push_back({"new unit", std::make_unique<NewUnitEvent>(2, std::move(unit), NEW_UNIT_BUILT, 0x55, 4), body});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_event_packet(*c.event), c.bytes) << to_hex(encode_event_packet(*c.event));
    expect_reads_back(c.bytes, *c.event);
  }
}

TEST(FieldOrder, CommandBodies) {
  struct Case {
    // A std::string, since the treaty cases build their names at run time and a plain pointer into
    // such a temporary would dangle.
    std::string name;
    std::unique_ptr<Command> command;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  OrderList orders;
  orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
  // This order takes two words, kind 0x31 and value -1, while the sentry order is the lone word 4.
  // The count of 2 in the packets therefore counts orders and not words.
  orders.push_back(std::make_unique<ValueOrder>(ORDER_ALERT, -1));
  // The current order at 8 and the unit at 12.
  cases.push_back({"set orders", std::make_unique<OrdersCommand>(1, 0x2A, orders, 1, false),
                   hex("00000005 00000001 00000001 0000002A 00000002 00000004 00000031 FFFFFFFF")});
  // The last constructor argument picks the type, 6 here against 5 above. A current order of -1 is
  // written as FFFFFFFF.
  cases.push_back({"set orders and execute", std::make_unique<OrdersCommand>(1, 0x2B, orders, -1, true),
                   hex("00000006 00000001 FFFFFFFF 0000002B 00000002 00000004 00000031 FFFFFFFF")});
  cases.push_back({"transfer", std::make_unique<TransferCommand>(CMD_TRANSFER, 1, 10, 11, 12),
                   hex("00000003 00000001 0000000A 0000000B 0000000C")});
  cases.push_back({"reorder cargo", std::make_unique<TransferCommand>(CMD_REORDER_CARGO, 1, 13, 14, 15),
                   hex("00000004 00000001 0000000D 0000000E 0000000F")});
  // The treaty kind, then the other player.
  for (int type = CMD_PROPOSE_TREATY; type <= CMD_REFUSE_TREATY; ++type)
    cases.push_back({"treaty " + std::to_string(type), std::make_unique<PairCommand>(type, 1, type - 22, 6),
                     hex(u32_hex(static_cast<uint32_t>(type)) + " 00000001 " +
                         u32_hex(static_cast<uint32_t>(type - 22)) + " 00000006")});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_command_packet(*c.command), c.bytes) << to_hex(encode_command_packet(*c.command));
    auto back = decode_command_packet(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *c.command);
  }
}

// Offsets 8 to 28 and 40 to 60 hold distinct values, and the sections after the
// nested events follow in their order.
TEST(FieldOrder, TurnReport) {
  // The header is 64 bytes. Offsets 12 to 28 hold the figures 0x101 to 0x105, and offsets 32 to 60
  // the eight section counts, 1 to 8 in the order of the sections, so two exchanged counts show at
  // once.
  TurnReportEvent r(2, 0x1F);
  r.m_cost = 0x101;
  r.m_production = 0x102;
  r.m_idle = 0x103;
  r.m_exploit = 0x104;
  r.m_ally_share = 0x105;
  auto news = samples::own_unit();
  auto news_form = unit_form(*news);
  r.m_new_units.push(std::make_unique<NewUnitEvent>(2, std::move(news), NEW_UNIT_PRODUCED, 0x55, 2));
  // Type 7 is pushed before type 5, so a writer that sorted the updates by type instead of keeping
  // their order would fail.
  r.m_updates.push(std::make_unique<SightingLostEvent>(2, 0x4D));
  auto lu = std::make_unique<LocationUpdateEvent>(2);
  lu->add_square(MapLoc(3, 4), 0x0C, true, 6, true, false, true);
  r.m_updates.push(std::move(lu));
  r.m_supply_links = {{0, 0x71}, {1, 0x72}, {3, 0x73}};
  std::vector<uint8_t> gift_forms;
  for (int i = 0; i < 4; ++i) {
    auto gift = samples::sighting();
    gift->m_unit_id = 0x61 + i;
    append(gift_forms, unit_form(*gift));
    r.m_pending_gifts.push_back(std::move(gift));
  }
  for (int i = 0; i < 5; ++i) r.m_proposed_treaties.push_back({0x10 + i, 0x20 + i, i});
  // This packet does not look into the reports, so a single arbitrary byte will do. A report is
  // written as its length and then its contents.
  for (int i = 0; i < 6; ++i) r.m_sighting_reports.push_back({static_cast<uint8_t>(0xA0 + i)});
  for (int i = 0; i < 7; ++i) r.m_combat_reports.push_back({static_cast<uint8_t>(0xB0 + i)});
  for (int i = 0; i < 8; ++i) r.m_alerted_ids.push_back(0x81 + i);

  auto expected = hex(
      "00000004 00000002 0000001F 00000101 00000102 00000103 00000104 00000105"
      "00000001 00000002 00000003 00000004 00000005 00000006 00000007 00000008");
  // A nested event is a complete packet with its own type word 9, not just a body. The last word,
  // 0, is NEW_UNIT_PRODUCED, and the unit's form follows it directly.
  append(expected, hex("00000009 00000002 00000055 00000002 00000000"));
  append(expected, news_form);
  append(expected, hex("00000007 00000002 0000004D"));
  append(expected, hex("00000005 00000002 00000001 00030004 000C 01 00 00000006 01 00 01 00"));
  append(expected, hex("00000000 00000071 00000001 00000072 00000003 00000073"));
  append(expected, gift_forms);
  for (int i = 0; i < 5; ++i)
    append(expected, hex(u32_hex(0x10 + i) + u32_hex(0x20 + i) + u32_hex(static_cast<uint32_t>(i))));
  // Length word 1, then the one byte: for i = 0, u32_hex gives 000000A0 and substr(6) leaves A0.
  // Nothing fills up the block to a whole word, so what follows need not start at a multiple of
  // four.
  for (int i = 0; i < 6; ++i) append(expected, hex("00000001 " + u32_hex(0xA0 + i).substr(6)));
  for (int i = 0; i < 7; ++i) append(expected, hex("00000001 " + u32_hex(0xB0 + i).substr(6)));
  for (int i = 0; i < 8; ++i) append(expected, hex(u32_hex(0x81 + i)));

  auto bytes = encode_event_packet(r);
  EXPECT_EQ(bytes, expected) << to_hex(bytes);
  expect_reads_back(expected, r);
}

// Every header field a value of its own: the counts from 32 to 144 run 1 to 22
// in header order (units 2 and sightings 1, so that those two cannot swap), the
// drain figures 0x101 to 0x105.
TEST(FieldOrder, SnapshotHeader) {
  GameSnapshot s(5);
  s.m_turn = 0x11;
  s.m_width = 3;
  s.m_height = 2;
  s.allocate_terrain(3, 2, 9);
  // Flags that sit side by side get opposite values, so an exchange shows.
  s.m_wrap_x = false;
  s.m_wrap_y = true;
  s.m_view_player = 6;
  s.m_global_weather = true;
  s.m_track_drain = false;
  for (int i = 0; i < 2; ++i) s.m_units.push_back(samples::sighting());
  s.m_sightings.push_back(samples::sighting());
  // Entries made by resize are enough here, because the test looks at the counts in the header and
  // at a full round trip, not at the bytes of a section.
  s.m_treaties.resize(3);
  s.m_players.resize(4);
  s.m_cost = 0x101;
  s.m_production = 0x102;
  s.m_idle = 0x103;
  s.m_exploit = 0x104;
  s.m_ally_share = 0x105;
  s.m_supply_links.resize(5);
  // One count in the header, the 6 at offset 72, serves both the squares and the values, so the
  // two lists need the same length.
  s.m_resource_squares.resize(6);
  s.m_resource_values.resize(6);
  s.m_road_squares.resize(7);
  s.m_wasteland_squares.resize(8);
  s.m_mine_squares.resize(9);
  for (int i = 0; i < 10; ++i) s.m_order_points.emplace_back(i, 5, MapLoc(1, 1), nullptr);
  for (int i = 0; i < 11; ++i) s.m_map_notes.emplace_back(5, MapLoc(0, static_cast<uint16_t>(i)), nullptr);
  // The flag is off while the spawns are not empty, so the 13 at offset 104 has to come from the
  // list and must not depend on the flag.
  s.m_ctf_on = false;
  for (int i = 0; i < 12; ++i) s.m_scores[i] = i;
  s.m_ctf_spawns.resize(13);
  s.m_koth_on = true;
  s.m_koth_region.resize(14);
  for (int i = 0; i < 15; ++i) s.m_pending_gifts.push_back(samples::sighting());
  s.m_proposed_treaties.resize(16);
  s.m_sighting_reports.resize(17);
  s.m_combat_reports.resize(18);
  s.m_weather.resize(19);
  for (auto& w : s.m_weather) w.m_heading = 0;  // a byte on the wire: -1 would read back as 255
  s.m_weather_forecast.resize(20);
  s.m_weather_odds.resize(21);
  s.m_excluded_types.assign(22, BasicId("IN"));
  s.m_rules.m_scenario_desc = "Isl";
  // With one team of two the body is four words: 1 team, 2 members, 0 and 1. This gives the 0x10
  // checked below at offset 388, between 4 for Isl with its NUL and 3 for ab.
  s.m_teams = {{0, 1}};
  s.m_summary_text = "ab";
  s.m_map_labels[MapLoc(1, 2).key()] = "x";
  s.m_map_labels[MapLoc(2, 1).key()] = "y";

  auto bytes = encode_event_packet(s);
  auto head = hex(
      "00000000 00000005 00000011 00000003 00000002 00 01 0000 00000006 01 00 0000"  // 0 .. 31
      "00000002 00000001 00000003 00000004"                                           // 32 .. 47
      "00000101 00000102 00000103 00000104 00000105"                                  // 48 .. 67
      "00000005 00000006 00000007 00000008 00000009 0000000A 0000000B"                // 68 .. 95
      "00000000 0000000C 0000000D 01000000"                                           // 96 .. 111
      "0000000E 0000000F 00000010 00000011 00000012 00000013 00000014 00000015 00000016");
  ASSERT_EQ(head.size(), 148u);
  EXPECT_EQ(slice(bytes, 0, 148), head) << to_hex(slice(bytes, 0, 148));
  // Scenario description, team-list body, summary text, labels.
  EXPECT_EQ(slice(bytes, 384, 16), hex("00000004 00000010 00000003 00000002"));
  // Reading the whole packet covers the sections and the header bytes from 148 to 383, which the
  // two slices leave out.
  expect_reads_back(bytes, s);
}

// One snapshot with an entry in every section, checked byte for byte after the
// header: the sections follow in their fixed order.
TEST(FieldOrder, SnapshotSections) {
  GameSnapshot s(1);
  s.m_width = 2;
  s.m_height = 1;
  s.allocate_terrain(2, 1, 0);
  s.m_terrain[0][0] = 0x0A01;
  s.m_terrain[1][0] = 0x0A02;
  // The unit and the gift come from the same sample, so their ids 0x21 and 0x23 tell sections 2
  // and 12 apart. The forms are taken after the ids are set and before the units are moved away.
  auto unit = samples::own_unit();
  unit->m_unit_id = 0x21;
  auto seen = samples::sighting();
  seen->m_unit_id = 0x22;
  auto gift = samples::own_unit();
  gift->m_unit_id = 0x23;
  auto unit_bytes = unit_form(*unit), seen_bytes = unit_form(*seen), gift_bytes = unit_form(*gift);
  s.m_units.push_back(std::move(unit));
  s.m_sightings.push_back(std::move(seen));
  s.m_pending_gifts.push_back(std::move(gift));
  s.m_treaties = {{1, 2, 3}};
  PlayerEntry p;
  p.m_seat_index = 1;
  p.m_seat_type = SEAT_AI;
  p.m_name = "Al";
  p.m_prod_handicap = 100;
  p.m_combat_handicap = 90;
  p.m_neutral_handicap = 80;
  p.m_primary_color = {1, 2, 3};
  p.m_secondary_color = {4, 5, 6};
  s.m_players = {p};
  s.m_resource_squares = {{0, 1}};
  s.m_resource_values = {0x31};
  // Roads, wasteland and mines have the same shape and stand side by side, so 0x41, 0x42 and 0x43
  // mark which is which.
  s.m_road_squares = {{1, 0x41}};
  s.m_wasteland_squares = {{1, 0x42}};
  s.m_mine_squares = {{1, 0x43}};
  // The wire reverses the constructor's order: the location first, then 1, then 0x0C.
  OrderPoint point(0x0C, 1, MapLoc(2, 3), nullptr);
  s.m_order_points = {point};
  s.m_map_notes = {MapNote(1, MapLoc(1, 2), "ab")};
  s.m_scores = {{0, 0x51}};
  s.m_ctf_spawns = {{2, 0x61}};
  s.m_koth_region = {{2, 0x62}};
  s.m_proposed_treaties = {{4, 5, 1}};
  s.m_supply_links = {{6, 0x71}};
  s.m_sighting_reports = {{0xAA, 0xBB}};
  s.m_combat_reports = {{0xCC}};
  s.m_weather = {{MapLoc(3, 4), 1, 2, 3}};
  s.m_weather_forecast = {5};
  WeatherOddsRow row;
  row.m_kind = 2;
  row.m_pairs = {{3, 40}};
  s.m_weather_odds = {row};
  s.m_excluded_types = {BasicId("NU")};
  s.m_rules.m_scenario_desc = "Isl";
  s.m_stats.m_crashed[BasicId("IN").Value()] = 3;
  s.m_teams = {{0, 1}};
  s.m_summary_text = "ab";
  s.m_map_labels[MapLoc(4, 7).key()] = "Bay";

  // Lengths are kept in two ways. The scenario description, the team lists and the summary have
  // theirs in the header, so 49736C00 stands here bare, while player names, notes, reports and
  // labels carry theirs in front of the bytes.
  std::vector<uint8_t> expected = hex("0A01 0A02");  // 1: terrain
  append(expected, unit_bytes);                      // 2: units
  append(expected, seen_bytes);                      // 3: sightings
  append(expected, hex("00000001 00000002 00000003"));  // 4: treaties
  append(expected, hex("00000001 00000004 00000064 0000005A 00000050 010203 040506 0000 00000003 416C00"));  // 5
  append(expected, hex("00000001 00000031"));                    // 6: resource squares, then values
  append(expected, hex("00010041 00010042 00010043"));           // 7: roads, wasteland, mines
  append(expected, hex("0002 0003 00000001 0000000C FFFFFFFF 00000000 00000000 00000000"));  // 8: order point
  append(expected, hex("00000001 0001 0002 00000003 616200"));   // 9: map note
  append(expected, hex("00000051"));                             // 10: scores
  append(expected, hex("00020061 00020062"));                    // 11: spawns, then region
  append(expected, gift_bytes);                                  // 12: gifts
  append(expected, hex("00000004 00000005 00000001"));           // 13: proposed treaties
  append(expected, hex("00000006 00000071"));                    // 14: supply links
  append(expected, hex("00000002 AABB 00000001 CC"));            // 15: sighting, then combat reports
  append(expected, hex("00030004 010203 00"));                   // 16: weather
  append(expected, hex("00000005"));                             // 17: forecast
  append(expected, hex("00000002 00000001 00000003 00000028"));  // 18: weather odds
  append(expected, hex("00004E55"));                             // 19: excluded types
  append(expected, hex("49736C00"));                             // 20: scenario description
  // 21: statistics. The crashed entry shows as a count of 1, the id 0000494E and the value 3; the
  // other words are zero.
  append(expected, hex("00000000 00000001 0000494E 00000003 00000000 00000000 00000000 00000000 00000000 00000000"));
  append(expected, hex("00000001 00000002 00000000 00000001"));  // 22: teams
  append(expected, hex("616200"));                               // 23: summary
  append(expected, hex("00040007 00000004 42617900"));           // 24: labels

  auto bytes = encode_event_packet(s);
  // Has to stop the test here: sizes are unsigned, so bytes.size() - 400 would wrap round to a
  // huge count for a shorter packet.
  ASSERT_GT(bytes.size(), 400u);
  auto body = slice(bytes, 400, bytes.size() - 400);
  EXPECT_EQ(body, expected) << to_hex(body);
  expect_reads_back(bytes, s);
}

}  // namespace
