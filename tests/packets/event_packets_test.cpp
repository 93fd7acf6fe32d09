// Event packets: every type round trips, the hand-built examples, the simple
// form, the types without a packet, and the unit-orders event without an order.
#include <gtest/gtest.h>

#include <set>

#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "packets/event_packets.h"
#include "packets/shared_forms.h"
#include "packets/wire.h"
#include "tests/packets/samples.h"

using samples::hex;

namespace {

// Each sample is encoded, read back and encoded again. Comparing the events alone would miss a
// field that operator== ignores, so the second encoding is compared with the first as well.
TEST(EventPackets, EveryTypeRoundTrips) {
  std::set<int> types_seen;
  for (auto& [name, event] : samples::events()) {
    SCOPED_TRACE(name);
    auto bytes = encode_event_packet(*event);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(size_event_packet(*event), bytes.size());
    auto back = decode_event_message(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_event_type, event->m_event_type);
    EXPECT_TRUE(*back == *event);
    // Encoding what was read gives the same bytes again.
    EXPECT_EQ(encode_event_packet(*back), bytes);
    types_seen.insert(event->m_event_type);
  }
  // Guards the sample list itself: a type from 0 to 38 that no sample covers fails here, since the
  // loop above cannot notice what is absent. Type 31 is left out because it has no packet.
  for (int type = 0; type <= 38; ++type)
    if (type != 31) {
      EXPECT_TRUE(types_seen.count(type)) << "no sample of type " << type;
    }
}

TEST(EventPackets, HandBuiltPackets) {
  struct Case {
    const char* name;
    std::unique_ptr<GameEvent> event;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"value event", std::make_unique<ValueEvent>(17, 2, 5), hex("00000011 00000002 00000005")});
  cases.push_back({"sighting lost", std::make_unique<SightingLostEvent>(1, 77), hex("00000007 00000001 0000004D")});
  cases.push_back({"placement",
                   std::make_unique<PlacementEvent>(1, std::vector<BasicId>{BasicId("IN"), BasicId("AR")}, true),
                   hex("00000018 00000001 01000000 00000002 0000494E 00004152")});
  // The third word, 0x18 = 24, is the byte length of the team lists that follow. They take six
  // words: 2 teams, then 2 members (0 and 2), then 1 member (1).
  cases.push_back({"relations", std::make_unique<RelationsEvent>(EVENT_RELATIONS, 0, TeamLists{{0, 2}, {1}}),
                   hex("00000021 00000000 00000018 00000002 00000002 00000000 00000002 00000001 00000001")});
  // Both list counts, 2 and 0, come before the entries. A weather record takes 8 bytes: two 16-bit
  // coordinates, three single bytes and a zero, so (5, 9), 2, 3, 4 becomes 00050009 02030400.
  cases.push_back({"turn event",
                   std::make_unique<TurnEvent>(
                       EVENT_TURN_BEGINS, 1, 5, -1,
                       std::vector<WeatherRecord>{{MapLoc(5, 9), 2, 3, 4}, {MapLoc(1, 1), 7, 0, 1}},
                       std::vector<int32_t>{}),
                   hex("00000001 00000001 00000005 FFFFFFFF 00000002 00000000 00050009 02030400 00010001 07000100")});
  // The scorer is written before the table although the constructor takes it last. The table
  // carries a count and the points but no keys, so the position in the list is the player's index.
  cases.push_back({"score", std::make_unique<ScoreEvent>(0, std::map<int32_t, int32_t>{{0, 1}, {1, 2}, {2, 3}}, 1),
                   hex("00000022 00000000 00000001 00000003 00000001 00000002 00000003")});
  // A length of 0 stands for no text at all, while an empty text has length 1 for its NUL. This
  // pair of cases keeps the two apart on the wire.
  cases.push_back({"message null", std::make_unique<MessageEvent>(1, nullptr), hex("00000015 00000001 00000000")});
  cases.push_back({"message empty", std::make_unique<MessageEvent>(1, ""), hex("00000015 00000001 00000001 00")});
  cases.push_back({"location update empty", std::make_unique<LocationUpdateEvent>(3), hex("00000005 00000003 00000000")});
  cases.push_back({"detonation", std::make_unique<DetonationEvent>(0, MapLoc(4, 5), true),
                   hex("0000000E 00000000 00040005 01000000")});
  cases.push_back({"treaty", std::make_unique<TreatyEvent>(EVENT_TREATY_ENTERED, 1, 0, TREATY_TEAMS, 2),
                   hex("00000024 00000001 00000000 00000005 00000002")});
  // The last constructor argument, 1, is written ahead of the name. The length 3 counts the NUL
  // after ab, and nothing fills up the text to a whole word.
  cases.push_back({"unit death", std::make_unique<UnitDeathEvent>(1, 9, DEATH_CRASHED, "ab", 1),
                   hex("0000000C 00000001 00000009 00000006 00000001 00000003 616200")});
  {
    // Two zero bytes follow the six colour bytes, which brings the name length back to a multiple
    // of four. The handicaps 100, 90 and 80 appear as 64, 5A and 50.
    PlayerEntry e;
    e.m_seat_index = 1;
    e.m_seat_type = SEAT_AI;
    e.m_name = "Al";
    e.m_prod_handicap = 100;
    e.m_combat_handicap = 90;
    e.m_neutral_handicap = 80;
    e.m_primary_color = {1, 2, 3};
    e.m_secondary_color = {4, 5, 6};
    cases.push_back({"player info", std::make_unique<PlayerInfoEvent>(0, e),
                     hex("00000016 00000000 00000001 00000004 00000064 0000005A 00000050 010203 040506 0000 "
                         "00000003 416C00")});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_event_packet(*c.event), c.bytes) << samples::to_hex(encode_event_packet(*c.event));
    auto back = decode_event_message(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *c.event);
  }
}

TEST(EventPackets, TypesWithoutAPacket) {
  for (int type : {31, 39, 40, 41}) {
    SCOPED_TRACE(type);
    GameEvent plain(type, 1);
    EXPECT_EQ(size_event_packet(plain), 0u);
    EXPECT_TRUE(encode_event_packet(plain).empty());
  }
  for (int type : {31, 39, 40, 41, 42, 1000, -1}) {
    SCOPED_TRACE(type);
    // Twelve bytes are enough for a value event, so the type word and not a short body has to
    // cause the refusal. The shifts write it high byte first: 1000 becomes 00 00 03 E8, and the
    // cast to unsigned turns -1 into FF FF FF FF.
    auto bytes = hex("00000000 00000001 00000005");
    bytes[0] = static_cast<uint8_t>(static_cast<uint32_t>(type) >> 24);
    bytes[1] = static_cast<uint8_t>(static_cast<uint32_t>(type) >> 16);
    bytes[2] = static_cast<uint8_t>(static_cast<uint32_t>(type) >> 8);
    bytes[3] = static_cast<uint8_t>(type);
    std::size_t consumed = 0;
    EXPECT_FALSE(decode_event_packet(bytes.data(), bytes.size(), consumed));
  }
  // An event object whose class does not match its type has no packet either.
  GameEvent mislabeled(EVENT_SCORE, 1);
  EXPECT_TRUE(encode_event_packet(mislabeled).empty());
}

TEST(EventPackets, SimpleForm) {
  ValueEvent buy(EVENT_BUY_POINTS, 2, 300);
  auto bytes = encode_simple_event(buy);
  EXPECT_EQ(bytes, hex("00000017 00000002 0000012C"));
  std::size_t consumed = 0;
  auto back = decode_simple_event(bytes.data(), bytes.size(), consumed);
  ASSERT_TRUE(back);
  EXPECT_EQ(consumed, 12u);
  EXPECT_TRUE(*back == buy);

  SightingLostEvent lost(1, 77);
  bytes = encode_simple_event(lost);
  back = decode_simple_event(bytes.data(), bytes.size(), consumed);
  ASSERT_TRUE(back);
  // Type 7 has to come back as its own class, although its bytes are laid out like those of a
  // value event.
  EXPECT_TRUE(dynamic_cast<SightingLostEvent*>(back.get()));

  // Bytes after the twelve make the message malformed.
  auto longer = encode_simple_event(buy);
  longer.push_back(0);
  EXPECT_FALSE(decode_simple_event(longer.data(), longer.size(), consumed));

  // A simple-form message naming a type of another class is refused rather than
  // handed on as a value event of that type.
  auto snapshot_type = hex("00000000 00000001 00000005");
  EXPECT_FALSE(decode_simple_event(snapshot_type.data(), snapshot_type.size(), consumed));
  EXPECT_TRUE(encode_simple_event(MessageEvent(1, "x")).empty());
}

// A decoder meant for one message type checks the type word too, so valid bytes of another type
// are refused instead of being read in the wrong layout.
TEST(EventPackets, MessageDecodersCheckTheirType) {
  PlacementEvent placement(1, {BasicId("IN")}, false);
  auto bytes = encode_event_packet(placement);
  std::size_t consumed = 0;
  auto back = decode_placement_event(bytes.data(), bytes.size(), consumed);
  ASSERT_TRUE(back);
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_TRUE(*back == placement);
  EXPECT_FALSE(decode_turn_report_event(bytes.data(), bytes.size(), consumed));
  auto value = encode_event_packet(ValueEvent(EVENT_BUY_POINTS, 1, 3));
  EXPECT_FALSE(decode_placement_event(value.data(), value.size(), consumed));
}

// Both ends are ours: the event without an order travels with a reserved kind
// and reads back without one, the ids intact.
TEST(EventPackets, UnitOrdersWithoutAnOrder) {
  UnitOrdersEvent cleared(2, {4, 5}, nullptr);
  auto bytes = encode_event_packet(cleared);
  EXPECT_EQ(bytes, hex("0000000A 00000002 00000002 00000004 00000005 FFFFFFFF"));
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  auto* orders = dynamic_cast<UnitOrdersEvent*>(back.get());
  ASSERT_TRUE(orders);
  EXPECT_FALSE(orders->m_order);
  EXPECT_EQ(orders->m_unit_ids, (std::vector<int32_t>{4, 5}));
  // Any other unknown kind is still malformed.
  bytes[23] = 0xFE;
  // Byte 23 is the low byte of the kind word at offset 20, so the kind now reads FFFFFFFE, one off
  // the reserved value.
  EXPECT_FALSE(decode_event_message(bytes.data(), bytes.size()));
}

// The two entry points treat spare bytes differently. The message decoder demands that the packet
// fill the buffer, while the packet decoder stops at the packet's end and reports it in consumed,
// here 12 of 13 bytes.
TEST(EventPackets, MessageWithBytesLeftOverIsRefused) {
  auto bytes = encode_event_packet(ValueEvent(17, 2, 5));
  bytes.push_back(0);
  EXPECT_FALSE(decode_event_message(bytes.data(), bytes.size()));
  std::size_t consumed = 0;
  EXPECT_TRUE(decode_event_packet(bytes.data(), bytes.size(), consumed));
  EXPECT_EQ(consumed, 12u);
}

// The placement and turn-start messages hold exactly one packet each.
TEST(EventPackets, MessageDecodersRefuseBytesLeftOver) {
  auto placement = encode_event_packet(PlacementEvent(1, {BasicId("IN")}, true));
  auto report = encode_event_packet(TurnReportEvent(1, 7));
  std::size_t consumed = 99;
  for (uint8_t extra : {0x00, 0x41}) {
    SCOPED_TRACE(int(extra));
    auto longer = placement;
    longer.push_back(extra);
    EXPECT_FALSE(decode_placement_event(longer.data(), longer.size(), consumed));
    longer = report;
    longer.push_back(extra);
    EXPECT_FALSE(decode_turn_report_event(longer.data(), longer.size(), consumed));
  }
  EXPECT_EQ(consumed, 99u);  // untouched by a refused message
  // Two packets back to back are not one message either.
  auto twice = placement;
  twice.insert(twice.end(), placement.begin(), placement.end());
  EXPECT_FALSE(decode_placement_event(twice.data(), twice.size(), consumed));
  EXPECT_TRUE(decode_turn_report_event(report.data(), report.size(), consumed));
  EXPECT_EQ(consumed, report.size());
}

// Every player's points keep their index, also those of a player past a gap.
TEST(EventPackets, ScoreTableWithAGapSendsZeroForTheMissingPlayer) {
  // The count is one past the highest key, 2 + 1 = 3, and index 1 is filled with 0. Sending just
  // the two entries would move the 7 to index 1.
  ScoreEvent gap(0, {{0, 5}, {2, 7}}, 0);
  auto bytes = encode_event_packet(gap);
  EXPECT_EQ(bytes, hex("00000022 00000000 00000000 00000003 00000005 00000000 00000007"));
  // Reading gives back an entry for index 0 that the original lacked, so the result is compared
  // with the filled table and not with later_first.
  ScoreEvent later_first(1, {{1, 5}}, 1);
  bytes = encode_event_packet(later_first);
  EXPECT_EQ(bytes, hex("00000022 00000001 00000001 00000002 00000000 00000005"));
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<ScoreEvent&>(*back).m_scores, (std::map<int32_t, int32_t>{{0, 0}, {1, 5}}));
  EXPECT_EQ(static_cast<ScoreEvent&>(*back).m_scorer, 1);
}

TEST(EventPackets, WeatherHeadingTravelsAsAByte) {
  // A heading of -1 is cut to the byte FF and read back as 255, so is_stationary has to hold for
  // 255 too.
  TurnEvent turn(EVENT_TURN_BEGINS, 0, 1, 0, {{MapLoc(), -1, 1, 2}}, {});
  auto bytes = encode_event_packet(turn);
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  const WeatherRecord& w = static_cast<TurnEvent&>(*back).m_weather.at(0);
  EXPECT_EQ(w.m_heading, 255);  // still stationary
  EXPECT_TRUE(w.is_stationary());
  EXPECT_TRUE(w.m_loc.is_none());
}

TEST(EventPackets, StringOverTheReadersCapHasNoPacket) {
  std::string huge(WIRE_MAX_STRING, 'x');  // one more with its NUL
  EXPECT_TRUE(encode_event_packet(MessageEvent(1, huge.c_str())).empty());
  // Now text and NUL together reach the cap exactly. The 12 bytes in front are three words, the
  // last of them the length.
  huge.pop_back();
  EXPECT_EQ(encode_event_packet(MessageEvent(1, huge.c_str())).size(), 12u + WIRE_MAX_STRING);
}

TEST(TeamLists, BodyRoundTripsAndAppends) {
  TeamLists teams{{0, 2}, {1}};
  auto body = encode_team_lists(teams);
  EXPECT_EQ(body.size(), size_team_lists(teams));
  EXPECT_EQ(body.size(), 24u);
  // The decoder adds to what the list already holds, so {9} must stay in front. It returns the
  // number of bytes used, 6 words = 24.
  TeamLists out{{9}};
  EXPECT_EQ(decode_team_lists(body.data(), body.size(), out), 24u);
  EXPECT_EQ(out, (TeamLists{{9}, {0, 2}, {1}}));
  // One byte short cuts into the last member, after the first team was complete. The result is 0
  // and the list still has three entries, so a failed read must not leave a part of its teams
  // behind.
  EXPECT_EQ(decode_team_lists(body.data(), body.size() - 1, out), 0u);
  EXPECT_EQ(out.size(), 3u);
}

}  // namespace
