// Turn report, unit update, combat report and statistics bodies.
#include <gtest/gtest.h>

#include "Source/combat_event.h"
#include "Source/map_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "packets/event_packets.h"
#include "packets/report_packets.h"
#include "packets/unit_wire.h"
#include "tests/packets/samples.h"

using samples::hex;

namespace {

// Reads a big-endian 32-bit number. at() throws if the packet is too short, so a wrong size fails
// the test without reading past the end. The casts come before the shifts because a byte is
// promoted to int, where 0x80 << 24 would not fit.
uint32_t u32_at(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint32_t>(b.at(at)) << 24 | static_cast<uint32_t>(b.at(at + 1)) << 16 |
         static_cast<uint32_t>(b.at(at + 2)) << 8 | b.at(at + 3);
}

TEST(TurnReport, OneNewUnitAndOneLostSighting) {
  TurnReportEvent report(1, 7);
  auto unit = samples::own_unit();
  // Measured before the unit is moved into the event below, after which the local pointer is null.
  std::size_t unit_size = size_game_unit(*unit);
  report.m_new_units.push(std::make_unique<NewUnitEvent>(1, std::move(unit), NEW_UNIT_PRODUCED, 3, 1));
  report.m_updates.push(std::make_unique<SightingLostEvent>(1, 77));
  auto bytes = encode_event_packet(report);
  // 64 bytes up to the first event, then the new unit event of 20 bytes plus its unit, then 12 for
  // the lost sighting. The counts of new units and updates stand at offsets 32 and 36.
  ASSERT_EQ(bytes.size(), 64 + (20 + unit_size) + 12);
  EXPECT_EQ(u32_at(bytes, 32), 1u);
  EXPECT_EQ(u32_at(bytes, 36), 1u);
  std::size_t consumed = 0;
  auto back = decode_turn_report_event(bytes.data(), bytes.size(), consumed);
  ASSERT_TRUE(back);
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(back->m_new_units.size(), 1u);
  EXPECT_EQ(back->m_updates.size(), 1u);
  EXPECT_TRUE(*back == report);
}

TEST(TurnReport, UpdatesOfOtherTypesAreLeftOutOfTheCount) {
  TurnReportEvent report(1, 7);
  report.m_updates.push(std::make_unique<SightingLostEvent>(1, 77));
  report.m_updates.push(std::make_unique<DetonationEvent>(1, MapLoc(1, 1), false));
  report.m_updates.push(std::make_unique<LocationUpdateEvent>(1));
  auto bytes = encode_event_packet(report);
  // Three updates go in and two are counted: the detonation is skipped. The count must match what
  // is written, since the decoder reads that many events. A location update without squares takes
  // 12 bytes, as the lost sighting does, giving 64 + 12 + 12 = 88.
  EXPECT_EQ(u32_at(bytes, 36), 2u);
  EXPECT_EQ(bytes.size(), 64u + 12 + 12);
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<TurnReportEvent&>(*back).m_updates.size(), 2u);
}

// An update of another type inside a turn report (only a damaged packet holds
// one) makes the report malformed; so does a turn report nested as an update.
TEST(TurnReport, UpdateOfAnotherTypeIsMalformed) {
  TurnReportEvent report(1, 7);
  report.m_updates.push(std::make_unique<SightingLostEvent>(1, 77));
  auto bytes = encode_event_packet(report);
  for (uint8_t type : {14, 4, 0, 9}) {
    auto bad = bytes;
    // With no new units the first update starts at offset 64. Its type is a big-endian 32-bit
    // number, so the byte at 64 + 3 is its low byte. Each pass patches a fresh copy, leaving bytes
    // intact for the next type.
    bad[64 + 3] = type;
    EXPECT_FALSE(decode_event_message(bad.data(), bad.size())) << int(type);
  }
}

TEST(UnitUpdate, BlankUpdateIs124BytesAndEveryMemberTravels) {
  UnitUpdateEvent blank(1, 9);
  auto bytes = encode_event_packet(blank);
  ASSERT_EQ(bytes.size(), 124u);
  // The change flags fill one byte each from offset 8, and the unit id follows them at 32.
  EXPECT_EQ(u32_at(bytes, 32), 9u);
  EXPECT_EQ(u32_at(bytes, 36), 0xFFFFu);  // no type
  EXPECT_EQ(u32_at(bytes, 80), 0xFFFFFFFFu);

  UnitUpdateEvent moves(1, 9);
  moves.mark(UPDATE_MOVES);
  moves.m_moves = 4;
  moves.m_fuel = 6;  // not flagged, travels all the same
  bytes = encode_event_packet(moves);
  EXPECT_EQ(bytes[8 + UPDATE_MOVES], 1);
  EXPECT_EQ(u32_at(bytes, 52), 4u);
  // The flags tell a receiver what changed; they do not decide what is written. Fuel 6 is in the
  // packet although just UPDATE_MOVES is marked.
  EXPECT_EQ(u32_at(bytes, 56), 6u);
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == moves);
}

TEST(UnitUpdate, VariablePartFollowsInItsOrder) {
  UnitUpdateEvent u(1, 9);
  u.m_name = "ab";
  u.m_prod_text = "";
  u.m_cargo = {5};
  u.m_orders.push_back(std::make_unique<UnitOrder>(ORDER_SLEEP));
  auto bytes = encode_event_packet(u);
  // "ab" takes 3 bytes, the empty text 1, the cargo id 4 and the plain order 4, so 124 + 12 = 136.
  // The two text lengths and the cargo and order counts sit together at offset 108, ahead of the
  // data. An empty text has length 1, which keeps it apart from a null one with length 0.
  ASSERT_EQ(bytes.size(), 124u + 3 + 1 + 4 + 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 108, bytes.end()),
            hex("00000003 00000001 00000001 00000001 616200 00 00000005 00000005"));
}

TEST(CombatReport, TwoRoundsAndOneLossEachIs100BytesPlusNames) {
  CombatEvent fight(2);
  fight.m_rounds = {{0, 5}, {1, 3}};
  fight.m_att_losses = {BasicId("IN")};
  fight.m_def_losses = {BasicId("AR")};
  auto bytes = encode_event_packet(fight);
  // A four-byte type, 72 fixed bytes, two rounds of 8 and two losses of 4 make 100. Null names add
  // nothing.
  EXPECT_EQ(bytes.size(), 100u);
  fight.m_att_name = "Tiger";
  bytes = encode_event_packet(fight);
  // "Tiger" adds five letters and a terminator. Its length is at offset 60 and its characters at
  // 76, right after the fixed part and before the rounds.
  ASSERT_EQ(bytes.size(), 106u);
  EXPECT_EQ(u32_at(bytes, 60), 6u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 76, bytes.begin() + 82), hex("546967657200"));
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == fight);
}

// The packet is the compact form with the event type in front.
TEST(CombatReport, PacketIsTheCompactFormAfterItsType) {
  for (auto& [name, event] : samples::events()) {
    // Picks the combat events out of the sample list, so a combat sample added there is checked
    // here too. SCOPED_TRACE names the sample that failed.
    auto* fight = dynamic_cast<CombatEvent*>(event.get());
    if (!fight) continue;
    SCOPED_TRACE(name);
    auto packet = encode_event_packet(*fight);
    auto compact = fight->pack();
    ASSERT_EQ(packet.size(), compact.size() + 4);
    EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 4, packet.end()), compact);
    auto unpacked = CombatEvent::unpack(compact.data(), compact.size());
    ASSERT_TRUE(unpacked);
    EXPECT_TRUE(*unpacked == *fight);
  }
}

TEST(CompactPacks, HandBuiltCombatAndSightingForms) {
  CombatEvent fight(2);
  fight.m_rounds = {{0, 5}, {1, 3}};
  fight.m_att_losses = {BasicId("IN")};
  fight.m_def_losses = {BasicId("AR")};
  auto compact = fight.pack();
  ASSERT_EQ(compact.size(), 96u);
  // The compact form has no type in front, so its offsets are four less than in the packet: name
  // lengths at 56 and 60, the first name at 72. Length 0 must unpack to a null name, not an empty
  // one.
  EXPECT_EQ(u32_at(compact, 56), 0u);
  EXPECT_EQ(u32_at(compact, 60), 0u);
  auto back = CombatEvent::unpack(compact.data(), compact.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->m_att_name.is_null());
  EXPECT_TRUE(back->m_def_name.is_null());

  fight.m_att_name = "Tiger";
  compact = fight.pack();
  EXPECT_EQ(u32_at(compact, 56), 6u);
  EXPECT_EQ(std::vector<uint8_t>(compact.begin() + 72, compact.begin() + 78), hex("546967657200"));

  GameUnit seen(1, BasicId("IN"), LEVEL_GROUND, 2, MapLoc(10, 4), 7, 3, nullptr, false, nullptr, 100,
                BasicId::kNone, false, false, false);
  SightingEvent sighting(1, seen);
  // 20 bytes: sighting id 7, the type widened to 32 bits, owner 2, turn 3, then the two 16-bit
  // coordinates.
  EXPECT_EQ(sighting.pack(), hex("00000007 0000494E 00000002 00000003 000A 0004"));
}

TEST(PlayerStatistics, EmptyIsEightCounts) {
  PlayerStats empty;
  auto body = encode_player_statistics(empty);
  EXPECT_EQ(body, std::vector<uint8_t>(32, 0));
  EXPECT_EQ(size_player_statistics(empty), 32u);
}

TEST(PlayerStatistics, HandBuiltTableAndRoundTrip) {
  PlayerStats s;
  s.m_crashed[BasicId("IN").Value()] = 3;
  auto body = encode_player_statistics(s);
  // Each table is a count followed by type and number pairs. Here the second count is 1 and is
  // followed by 494E and 3; the other seven tables are a zero count each.
  EXPECT_EQ(body, hex("00000000 00000001 0000494E 00000003 00000000 00000000 00000000 00000000 00000000 00000000"));

  s.m_disbanded[1] = -1;
  s.m_lost_to[2][BasicId("AR").Value()] = 4;
  // An empty inner table is still an entry under key 0 and must survive, or the final comparison
  // fails.
  s.m_destroyed[0] = {};
  s.m_captured[3][5] = 6;
  s.m_held[9] = 9;  // does not travel
  body = encode_player_statistics(s);
  PlayerStats back;
  back.m_held[1] = 1;  // stays as it was
  std::size_t consumed = 0;
  ASSERT_TRUE(decode_player_statistics(body.data(), body.size(), back, consumed));
  EXPECT_EQ(consumed, body.size());
  EXPECT_EQ(back.m_held, (TypeTable{{1, 1}}));
  // m_held is copied over so that the comparison speaks for the other tables alone.
  back.m_held = s.m_held;
  EXPECT_TRUE(back == s);

  PlayerStats untouched;
  untouched.m_crashed[1] = 1;
  // One byte short, decoding must fail and leave the target untouched, so results may be stored
  // just after the whole body has been read.
  EXPECT_FALSE(decode_player_statistics(body.data(), body.size() - 1, untouched, consumed));
  EXPECT_EQ(untouched.m_crashed, (TypeTable{{1, 1}}));
}

}  // namespace
