// The game snapshot packet.
#include <gtest/gtest.h>

#include "Source/game_snapshot.h"
#include "packets/event_packets.h"
#include "tests/packets/samples.h"

using samples::hex;

namespace {

// Reads a big-endian word. The casts come before the shifts because a byte promoted to int could
// overflow when shifted by 24; at() throws if the packet is too short.
uint32_t u32_at(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint32_t>(b.at(at)) << 24 | static_cast<uint32_t>(b.at(at + 1)) << 16 |
         static_cast<uint32_t>(b.at(at + 2)) << 8 | b.at(at + 3);
}

// There is no bounds check, so at + n must not exceed the size of b.
std::vector<uint8_t> slice(const std::vector<uint8_t>& b, std::size_t at, std::size_t n) {
  return std::vector<uint8_t>(b.begin() + at, b.begin() + at + n);
}

// Builds the smallest map whose width and height differ. Ids run down each column, 1 2 3 and then
// 4 5 6, so a grid sent row by row would show as 1 4 2 5 3 6.
GameSnapshot bare_two_by_three() {
  GameSnapshot s(1);
  s.m_width = 2;
  s.m_height = 3;
  s.allocate_terrain(2, 3, 0);
  uint16_t id = 1;
  for (auto& column : s.m_terrain)
    for (auto& cell : column) cell = id++;
  return s;
}

TEST(SnapshotPacket, BareTwoByThreeMap) {
  GameSnapshot s = bare_two_by_three();
  s.m_rules.m_def_ovl_resource = 1;
  auto bytes = encode_event_packet(s);
  // 400 fixed bytes, 12 for six 2-byte ids, 32 of statistics and 4 of team list make 448. The
  // offsets used in the other tests build on this sum.
  ASSERT_EQ(bytes.size(), 448u);
  EXPECT_EQ(u32_at(bytes, 0), 0u);
  EXPECT_EQ(u32_at(bytes, 12), 2u);
  EXPECT_EQ(u32_at(bytes, 16), 3u);
  // Column 0's three ids, then column 1's.
  EXPECT_EQ(slice(bytes, 400, 12), hex("0001 0002 0003 0004 0005 0006"));
  // Member 54 alone travels little-endian.
  EXPECT_EQ(slice(bytes, 332, 4), hex("01000000"));
  // Empty statistics (32 bytes), then the team-list body whose length is at 388.
  EXPECT_EQ(u32_at(bytes, 388), 4u);
  EXPECT_EQ(slice(bytes, 412, 36), std::vector<uint8_t>(36, 0));
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == s);
}

// Sets 13 members and checks 13 places, listed in the same order. Slices that include zero
// neighbours, such as 00 01 00 at 164, also show that a one-byte flag sits at exactly 165.
TEST(SnapshotPacket, RulesRecordOffsets) {
  GameSnapshot s = bare_two_by_three();
  RulesRecord& r = s.m_rules;
  r.m_def_exp_mode = 0x11;
  r.m_def_anihilation_loss_vc = true;
  r.m_def_regi_vc_id = BasicId("CI");
  r.m_def_ustr_vc = true;
  r.m_def_koth_vc = true;
  r.m_def_koth_vc_points = 0x22;
  r.m_score_vc = true;
  r.m_def_prod_drain = true;
  // Four different bytes make the order visible: a big-endian write would give 01020304 at offset
  // 332 instead of 04030201.
  r.m_def_ovl_resource = 0x01020304;
  r.m_def_nuke_change = true;
  r.m_use_clocks = true;
  r.m_use_per_player_time = true;
  r.m_turn_one_bonus = 0x33;
  auto bytes = encode_event_packet(s);
  struct Case {
    std::size_t at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {148, hex("00000011")}, {164, hex("00 01 00")}, {216, hex("00004349")}, {224, hex("01")},
      {296, hex("01")},       {304, hex("00000022")}, {308, hex("01")},       {324, hex("0000000100")},
      {332, hex("04030201")}, {336, hex("000001")},   {360, hex("01")},       {376, hex("0001")},
      {380, hex("00000033")},
  };
  for (const Case& c : cases) EXPECT_EQ(slice(bytes, c.at, c.bytes.size()), c.bytes) << "offset " << c.at;
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(static_cast<GameSnapshot&>(*back).m_rules == r);
}

// Adds one optional section at a time to the bare map. Sections placed after the grid start at
// 412, which is 400 plus 12 bytes of ids.
TEST(SnapshotPacket, SectionExamples) {
  GameSnapshot s = bare_two_by_three();
  s.m_resource_squares = {{0, 0}, {1, 1}, {1, 2}};
  s.m_resource_values = {5, 6, 7};
  auto bytes = encode_event_packet(s);
  EXPECT_EQ(u32_at(bytes, 72), 3u);
  // The squares come first, each as two 16-bit coordinates, and then the values as 32-bit words;
  // the two lists are not interleaved.
  EXPECT_EQ(slice(bytes, 412, 24), hex("00000000 00010001 00010002 00000005 00000006 00000007"));

  GameSnapshot scores = bare_two_by_three();
  scores.m_scores = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
  bytes = encode_event_packet(scores);
  EXPECT_EQ(u32_at(bytes, 100), 4u);
  // The words are the second members of the pairs, 1 to 4, in key order; the keys 0 to 3 do not
  // appear among them.
  EXPECT_EQ(slice(bytes, 412, 16), hex("00000001 00000002 00000003 00000004"));

  GameSnapshot odds = bare_two_by_three();
  WeatherOddsRow row;
  row.m_kind = 2;
  row.m_pairs = {{2, 60}, {3, 40}};
  odds.m_weather_odds = {row};
  bytes = encode_event_packet(odds);
  ASSERT_EQ(bytes.size(), 448u + 24);
  // Kind 2, pair count 2, then 2 with 60 (3C) and 3 with 40 (28): 8 + 2 * 8 = 24 bytes.
  EXPECT_EQ(slice(bytes, 412, 24), hex("00000002 00000002 00000002 0000003C 00000003 00000028"));

  GameSnapshot label = bare_two_by_three();
  label.m_map_labels[MapLoc(4, 7).key()] = "Bay";
  bytes = encode_event_packet(label);
  ASSERT_EQ(bytes.size(), 448u + 12);
  // Labels follow the statistics and team list, so this one starts at the bare packet's end. Its
  // length 4 counts the NUL after "Bay".
  EXPECT_EQ(slice(bytes, 448, 12), hex("00040007 00000004 42617900"));
}

TEST(SnapshotPacket, FullSnapshotRoundTrips) {
  auto s = samples::snapshot(5, 4, 3);
  auto bytes = encode_event_packet(*s);
  auto back = decode_event_message(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == *s);
  auto& snap = static_cast<GameSnapshot&>(*back);
  // Null strings are checked separately, so that one turned into an empty string is caught even if
  // equality accepted both.
  EXPECT_TRUE(snap.m_players[1].m_name.is_null());
  EXPECT_FALSE(snap.m_summary_text.is_null());
  EXPECT_TRUE(snap.m_map_labels.at(0).is_null());
}

// Overwrites the width at 12 and the height at 16 in a valid 448-byte packet. 1000 by 1000 would
// need 2,000,000 bytes of ids. 3 by 3 takes 18 bytes where 12 were sent, which leaves 30 for a
// tail that needs 36.
TEST(SnapshotPacket, MapSizeIsBoundedBeforeTheGridIsMade) {
  GameSnapshot s = bare_two_by_three();
  auto bytes = encode_event_packet(s);
  struct Case {
    const char* name;
    uint32_t width, height;
  } cases[] = {
      {"too wide", 1001, 1}, {"too tall", 1, 1001}, {"negative", 0xFFFFFFFF, 3},
      {"more squares than bytes", 1000, 1000}, {"one more column than sent", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bad = bytes;
    for (int i = 0; i < 4; ++i) {
      bad[12 + i] = static_cast<uint8_t>(c.width >> (24 - 8 * i));
      bad[16 + i] = static_cast<uint8_t>(c.height >> (24 - 8 * i));
    }
    EXPECT_FALSE(decode_event_message(bad.data(), bad.size()));
  }
  // A grid that does not match its size has no packet.
  s.m_width = 3;
  // The width now says 3 while the terrain still has two columns; the encoder answers with an
  // empty vector.
  EXPECT_TRUE(encode_event_packet(s).empty());

  // A map of three columns and no rows has no squares to send; it reads back
  // as three empty columns, and that snapshot encodes to the same bytes.
  auto no_rows = encode_event_packet(GameSnapshot(1));
  ASSERT_FALSE(no_rows.empty());
  // Byte 15 is the low byte of the big-endian width, so this turns a 0 by 0 map into 3 by 0.
  no_rows[15] = 3;
  auto back = decode_event_message(no_rows.data(), no_rows.size());
  ASSERT_TRUE(back);
  auto& three_by_zero = static_cast<GameSnapshot&>(*back);
  EXPECT_EQ(three_by_zero.m_terrain.size(), 3u);
  EXPECT_EQ(encode_event_packet(three_by_zero), no_rows);
  GameSnapshot built(1);
  built.m_width = 3;
  built.allocate_terrain(3, 0, 0);
  EXPECT_EQ(encode_event_packet(built), no_rows);
}

// Squares and values are parallel lists. One square with no value cannot be paired up, so there is
// no packet for it.
TEST(SnapshotPacket, ResourceValuesMustMatchTheirSquares) {
  GameSnapshot s = bare_two_by_three();
  s.m_resource_squares = {{0, 0}};
  EXPECT_TRUE(encode_event_packet(s).empty());
}

}  // namespace
