// The record forms of the shared structures: hand-built byte vectors, sizes
// and what reading them back keeps.
#include <gtest/gtest.h>

#include "packets/record_codecs.h"
#include "tests/packets/record_samples.h"
#include "tests/packets/samples.h"

using samples::hex;

namespace {

// Runs one record writer into a buffer of exactly size bytes and returns the buffer. It checks
// that the returned count equals size and that the WireWriter still reports ok. Both checks are
// non-fatal, so a test goes on to its byte comparison and shows where a record went wrong.
template <class Write>
std::vector<uint8_t> written(int size, Write&& write) {
  std::vector<uint8_t> buf(static_cast<std::size_t>(size));
  WireWriter w(buf.data(), buf.size());
  EXPECT_EQ(write(w), size);
  EXPECT_TRUE(w.ok());
  return buf;
}

TEST(RecordCodecs, GameUnitBytes) {
  recsamples::TypeNames names;
  GameUnit unit(7, BasicId("IN"), LEVEL_GROUND, 2, 70000, true, true, 4, 5, -1, {}, MapLoc(5, 300), true, true, 80,
                0xFFFF, "Brigade", 1, 6, 4, false, false);
  EXPECT_EQ(rec_size_game_unit(unit), 39);
  // Hits are kept in 16 bits: 70000 - 65536 = 4464, the 1170 in the expected bytes. The type id IN
  // takes two bytes, 494E.
  auto bytes = written(39, [&](WireWriter& w) { return rec_write_game_unit(unit, w); });
  EXPECT_EQ(bytes, hex("00000007 0005 012C FFFFFFFF 00000000 6B 01 03 494E FFFF 0050 0004 1170 0004 0005 0002 FFFFFFFF"));

  // Each cargo id adds four bytes, so two of them take the record from 39 to 47.
  unit.m_cargo = {8, 9};
  EXPECT_EQ(rec_size_game_unit(unit), 47);

  WireReader r(bytes.data(), bytes.size());
  std::unique_ptr<GameUnit> back;
  // The reader takes the name from current_unit_db, so names must still be alive here. "Brigade"
  // is not in the record and comes back as "Inf".
  EXPECT_EQ(rec_read_game_unit(back, r), 39);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_hits, 70000 - 65536);
  EXPECT_STREQ(back->m_name.get(), "Inf");  // the type's short name, not its own
  EXPECT_EQ(back->m_exp_points, 0);
  EXPECT_EQ(back->m_view_player, 2);
  EXPECT_TRUE(back->m_acted && back->m_capital && back->m_important && back->m_dug_in && !back->m_landed);
}

// The owner is stored in 16 bits and sign-extended on reading. 0xFFFF therefore becomes -1 and
// 0x8000 becomes -32768, while 3 is unchanged.
TEST(RecordCodecs, UnitOwnerIsSigned) {
  struct Case {
    int32_t owner, back;
  } cases[] = {{-1, -1}, {0xFFFF, -1}, {3, 3}, {0x8000, -32768}};
  for (const Case& c : cases) {
    auto unit = recsamples::sighting();
    unit->m_owner = c.owner;
    std::vector<uint8_t> buf(static_cast<std::size_t>(rec_size_game_unit(*unit)));
    WireWriter w(buf.data(), buf.size());
    rec_write_game_unit(*unit, w);
    WireReader r(buf.data(), buf.size());
    std::unique_ptr<GameUnit> back;
    rec_read_game_unit(back, r);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_owner, c.back) << c.owner;
    EXPECT_EQ(back->m_gunit_type, GUNIT_SIGHTING);
  }
}

TEST(RecordCodecs, PlayerEntryBytes) {
  PlayerEntry e = recsamples::player_entry(3);
  // Seat 2, seat type 1, name 10, three handicaps of 2 and two colours of 3 make 25. The name's 10
  // bytes are a four-byte length plus "Nadia" and its terminator, which the length counts.
  EXPECT_EQ(rec_size_player_entry(e), 2 + 1 + 10 + 6 + 6);
  auto bytes = written(25, [&](WireWriter& w) { return rec_write_player_entry(e, w); });
  EXPECT_EQ(bytes, hex("0003 03 00000006 4E61646961 00 005A 006E 0046 010203 C86400"));

  PlayerEntry unnamed;
  unnamed.m_seat_index = -1;
  // A null name stores a length of 0 and no characters, so 25 - 6 = 19.
  EXPECT_EQ(rec_size_player_entry(unnamed), 19);
  auto stored = written(19, [&](WireWriter& w) { return rec_write_player_entry(unnamed, w); });
  WireReader r(stored.data(), stored.size());
  PlayerEntry back;
  // Set beforehand so that the test sees the reader reset the name to null, not merely leave it
  // alone.
  back.m_name = "x";
  EXPECT_EQ(rec_read_player_entry(back, r), 19);
  EXPECT_TRUE(back.m_name.is_null());
  EXPECT_EQ(back.m_seat_index, -1);
}

TEST(RecordCodecs, WeatherRecordsAndOddsRows) {
  WeatherRecord w{MapLoc(5, 9), 2, 3, 4};
  // The last two members change places in the record: 3 and 4 are written as 04 03, and the
  // location comes last.
  EXPECT_EQ(written(7, [&](WireWriter& c) { return rec_write_weather_record(w, c); }), hex("02 04 03 0005 0009"));

  WeatherOddsRow row;
  row.m_kind = 1;
  // A weight is one byte, so 300 keeps its low byte 0x2C and reads back as 44. The size is 1 + 4 +
  // 2 * 2 = 9.
  row.m_pairs = {{2, 300}, {5, 10}};
  EXPECT_EQ(rec_size_weather_odds_row(row), 9);
  auto bytes = written(9, [&](WireWriter& c) { return rec_write_weather_odds_row(row, c); });
  EXPECT_EQ(bytes, hex("01 00000002 022C 050A"));
  WireReader r(bytes.data(), bytes.size());
  WeatherOddsRow back;
  EXPECT_EQ(rec_read_weather_odds_row(back, r), 9);
  EXPECT_EQ(back.m_pairs[0].m_weight, 44);
}

TEST(RecordCodecs, TreatyListBytes) {
  std::vector<TreatyRecord> treaties{{1, -1, TREATY_TEAMS}};
  // A four-byte count, then five bytes a treaty: two 16-bit players and a one-byte kind. The
  // player -1 travels as FFFF and must come back as -1.
  EXPECT_EQ(rec_size_treaty_list(treaties), 9);
  auto bytes = written(9, [&](WireWriter& c) { return rec_write_treaty_list(treaties, c); });
  EXPECT_EQ(bytes, hex("00000001 0001 FFFF 05"));
  WireReader r(bytes.data(), bytes.size());
  std::vector<TreatyRecord> back;
  EXPECT_EQ(rec_read_treaty_list(back, r), 9);
  EXPECT_EQ(back, treaties);
}

TEST(RecordCodecs, RulesRecordMembersInOrder) {
  RulesRecord rules;
  EXPECT_EQ(rec_size_rules_record(rules), 194);  // null description
  rules.m_def_exp_mode = 0x01020304;
  rules.m_def_anihilation_vc = true;
  rules.m_def_regi_vc_id = BasicId("CI");
  rules.m_def_ovl_resource = 0x0A0B0C0D;  // big-endian here, unlike the snapshot packet
  rules.m_turn_one_bonus = -2;
  rules.m_scenario_desc = "ab";
  // The 194 bytes already include the four-byte text length at offset 190, so "ab" with its
  // terminator brings the total to 197. The fixed offsets below shift if a member is added or
  // widened before them.
  auto bytes = written(197, [&](WireWriter& c) { return rec_write_rules_record(rules, c); });
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), hex("01020304"));
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 57, bytes.begin() + 59), hex("4349"));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 144, bytes.begin() + 148), hex("0A0B0C0D"));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 186, bytes.end()), hex("FFFFFFFE 00000003 616200"));

  WireReader r(bytes.data(), bytes.size());
  RulesRecord back;
  EXPECT_EQ(rec_read_rules_record(back, r), 197);
  EXPECT_EQ(back, rules);
}

TEST(RecordCodecs, PlayerStatsKeepTheEightTables) {
  PlayerStats stats;
  stats.count_lost_reason0(BasicId("IN"));
  stats.count_lost_reason10(BasicId("CI"));
  stats.count_lost_to(2, BasicId("IN"));
  stats.count_captured(BasicId("CI"), 1);
  stats.count_producing(BasicId("IN"), true);  // not stored
  int size = rec_size_player_stats(stats);
  auto bytes = written(size, [&](WireWriter& c) { return rec_write_player_stats(stats, c); });
  WireReader r(bytes.data(), bytes.size());
  PlayerStats back;
  EXPECT_EQ(rec_read_player_stats(back, r), size);
  // The count_ calls also change m_held, which the record leaves out like m_producing. Both are
  // cleared in the expected value so that the comparison covers just the stored tables.
  PlayerStats expected = stats;
  expected.m_producing.clear();
  expected.m_held.clear();
  EXPECT_TRUE(back == expected);
}

TEST(RecordCodecs, ReadersStopAtTheEnd) {
  auto unit = recsamples::own_unit();
  std::vector<uint8_t> buf(static_cast<std::size_t>(rec_size_game_unit(*unit)));
  WireWriter w(buf.data(), buf.size());
  rec_write_game_unit(*unit, w);
  // Tries each proper prefix, from no bytes to one byte short. A reader must then return 0 and
  // leave the pointer null, never a half-filled unit.
  for (std::size_t n = 0; n < buf.size(); ++n) {
    WireReader r(buf.data(), n);
    std::unique_ptr<GameUnit> back;
    EXPECT_EQ(rec_read_game_unit(back, r), 0) << n;
    EXPECT_FALSE(back) << n;
  }
  // The count claims 0x7FFFFFFF units with one byte behind it. The list reader must refuse it and
  // leave the list empty.
  std::vector<uint8_t> huge = hex("7FFFFFFF 00");
  WireReader r(huge.data(), huge.size());
  UnitList units;
  EXPECT_EQ(rec_read_game_unit_list(units, r), 0);
  EXPECT_TRUE(units.empty());
}

}  // namespace
