/*
 * Checks the block that carries an AI player's plans through a saved game, first at byte level and
 * then through whole players. The helpers build expected bytes by hand or run one direction of the
 * format, so the format tests need no player. The player tests fill one PluginAIPlayer, take its
 * block, give it to a second player and then send that one a snapshot, because the block stores
 * ids and the snapshot supplies the units and sightings they refer to. Damaged blocks are tried
 * both on the reader alone and inside a player.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ai/ai_library.h"
#include "ai/land_masses.h"
#include "ai/plugin_ai_player.h"
#include "ai/saved_data_buffer.h"
#include "ai/saved_state.h"
#include "ai/type_lists.h"
#include "tests/ai/core_fixture.h"
#include "tests/support/temp_install.h"

using namespace aicore;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the value high byte first, so -2 becomes FF FF FF FE. After the cast to unsigned, the
// shifts work on a plain bit pattern whatever the sign.
void i32(Bytes& b, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(u >> shift));
}
void u8(Bytes& b, uint8_t v) { b.push_back(v); }
// A square takes four bytes, x before y and high byte first: (4, 5) becomes 00 04 00 05. 0xFFFF is
// passed for squares that were not set.
void loc(Bytes& b, int x, int y) {
  for (int v : {x, y}) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
  }
}

// Returns the whole buffer, zero padding included. A caller that needs the end of the real data
// passes used, which receives the write position.
Bytes written_bytes(const AISavedState& state, int32_t* used = nullptr) {
  SavedDataBuffer buffer;
  write_saved_state(state, buffer);
  if (used) *used = buffer.position();
  return Bytes(buffer.bytes(), buffer.bytes() + buffer.size());
}

bool parses(const Bytes& bytes, AISavedState& state, std::string& error) {
  SavedDataBuffer buffer;
  buffer.load(static_cast<int32_t>(bytes.size()), bytes.data());
  return read_saved_state_block(buffer, state, error);
}

}  // namespace

TEST(SavedDataBufferTest, GrowsByWholeBlocksAndReadsBigEndian) {
  SavedDataBuffer b;
  // 1024 ints of 4 bytes are exactly 4096 bytes, the boundary case in which position and size
  // differ by a whole empty block.
  for (int i = 0; i < 1024; ++i) b.write_int(i);
  EXPECT_EQ(b.position(), 4096);
  EXPECT_EQ(b.size(), 8192);  // the last write reached the end of the first block

  SavedDataBuffer c;
  c.write_int(-2);
  c.write_short(0x1234);
  c.write_byte(0xAB);
  c.write_loc(MapLoc(0x0102, 0x0304));
  EXPECT_EQ(c.size(), 4096);
  const Bytes head(c.bytes(), c.bytes() + 11);
  EXPECT_EQ(head, (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0x12, 0x34, 0xAB, 0x01, 0x02, 0x03, 0x04}));

  SavedDataBuffer r;
  // Only 7 of the 11 bytes are loaded, enough for the int, the short and the byte. Four more exist
  // in head, but the later reads must stop at the loaded size.
  r.load(7, head.data());
  EXPECT_EQ(r.read_int(), -2);
  EXPECT_EQ(r.read_short(), 0x1234);
  EXPECT_EQ(r.read_byte(), 0xAB);
  // Past the end everything reads as 0 and the position stays put.
  EXPECT_EQ(r.read_int(), 0);
  EXPECT_EQ(r.read_byte(), 0);
  EXPECT_EQ(r.position(), 7);

  // A negative size leaves the buffer empty, although it held 7 bytes before the call.
  r.load(-1, head.data());
  EXPECT_TRUE(r.empty());
}

// The expected bytes are put together by hand and not by the writer, so a field that moves, widens
// or vanishes shows up here. The numbers at the line ends count the sections.
TEST(SavedStateFormat, WritesTheSectionsInTheirOrder) {
  AISavedState s;
  SavedUnit u;
  u.id = 7;
  u.land_mass = 2;
  u.task = 27;
  u.coastal = 1;
  u.task_turns = 3;
  u.marks.push_back(SavedMark{9, 3, 5});
  u.goal = MapLoc(4, 5);
  u.aux = 6;
  s.units.push_back(u);
  s.next_land_mass_id = 12;
  s.home_square = MapLoc(3, 3);
  s.koth_squares.push_back(SavedKothSquare{MapLoc(1, 2), -1});
  RoeSet set;
  set.default_action = ROE_FE;
  // nullopt is a rule with no condition list at all. The end of the test checks that reading keeps
  // it that way.
  set.rules.push_back(RoeRule{ROE_ME, std::nullopt});
  s.script.m_roe[BasicId("SU").Value()] = set;
  AIScriptSettings& sc = s.script;
  // The pointers stand in the order the fields have in the block. The values 101 to 110 all
  // differ, so two swapped fields would change the bytes.
  int32_t* section32[] = {&sc.m_carrier_portage, &sc.m_ctf_air_supp, &sc.m_ctf_attack, &sc.m_ctf_land_supp,
                          &sc.m_ctf_sea_supp,    &sc.m_ctf_tr,       &sc.m_dir_assault_per, &sc.m_drain_limit,
                          &sc.m_enemy_transports_max, &sc.m_enemy_transports_reg};
  for (int i = 0; i < 10; ++i) *section32[i] = 101 + i;
  int32_t* section40[] = {&sc.m_pri_exp_city_criteria, &sc.m_pri_exp_land_criteria, &sc.m_threat_tolerance,
                          &sc.m_eval_start, &sc.m_losses_range, &sc.m_num_sea_sq_per_exp, &sc.m_num_add_cities,
                          &sc.m_num_land_units_exp, &sc.m_num_land_units_exp_size, &sc.m_max_base_range,
                          &sc.m_min_base_range, &sc.m_pm_prod_tolerance, &sc.m_pm_idle_tolerance,
                          &sc.m_pm_extra_prod_tolerance, &sc.m_threat_eval_distance, &sc.m_threat_age,
                          &sc.m_mission_review_fudge};
  for (int i = 0; i < 17; ++i) *section40[i] = 201 + i;
  // Of the 52 lists in section 39, those at indexes 0, 39 and 51 get one type. The first, a later
  // and the last slot pin the order down while the rest stay empty.
  sc.m_type_lists[TL_AIR_EXPLORE] = {BasicId("SA")};
  sc.m_type_lists[TL_PLACEMENT] = {BasicId("IN")};
  sc.m_type_lists[TL_SUBS] = {BasicId("SU")};
  sc.m_buypoint_types = {BasicId("DD")};

  Bytes e;
  i32(e, 1);  // 1
  // Id, land mass and task come first; the two -1 are fields this test left at their defaults.
  for (int v : {7, 2, 27, -1, -1}) i32(e, v);
  u8(e, 1);
  for (int v : {3, 1, 9, 3, 5}) i32(e, v);
  loc(e, 4, 5);
  loc(e, 0xFFFF, 0xFFFF);
  i32(e, 6);
  i32(e, 0);                                 // 2
  for (int i = 0; i < 4; ++i) i32(e, 0);     // 3
  i32(e, 0);                                 // 4
  for (int i = 0; i < 4; ++i) u8(e, 0);      // 5
  i32(e, 0);                                 // 6
  i32(e, 0), i32(e, 0);                      // 7
  i32(e, 0);                                 // 8
  i32(e, 12);                                // 9
  i32(e, 0), i32(e, 0);                      // 10, 11
  u8(e, 0);                                  // 12
  i32(e, 0);                                 // 13
  u8(e, 0);                                  // 14
  for (int i = 0; i < 6; ++i) i32(e, 0);     // 15 to 20
  for (int i = 0; i < 9; ++i) i32(e, 0);     // 21
  i32(e, 0), i32(e, 0);                      // 22, 23
  loc(e, 3, 3);                              // 24
  i32(e, -1);                                // 25
  for (int i = 0; i < 4; ++i) loc(e, 0xFFFF, 0xFFFF);
  for (int i = 0; i < 5; ++i) i32(e, 0);
  i32(e, 1), loc(e, 1, 2), i32(e, -1);       // 26
  i32(e, 0);                                 // 27
  i32(e, -1), i32(e, -1);                    // 28
  i32(e, 0);                                 // 29
  u8(e, 0), i32(e, 0);                       // 30
  u8(e, 0), i32(e, 0);
  // The section has three pairs of a byte and a count, and only the last has an entry. It comes
  // from m_buypoint_types, which is stored here and not among the 52 lists below.
  u8(e, 0), i32(e, 1), i32(e, BasicId("DD").Value());
  i32(e, 1);                                 // 31
  for (int v : {BasicId("SU").Value(), 3, 0, 0, 1, 1, 0}) i32(e, v);
  for (int i = 0; i < 10; ++i) i32(e, 101 + i);  // 32
  i32(e, 0);                                 // 33
  i32(e, 1);                                 // 34
  i32(e, 0);                                 // 35
  for (int i = 0; i < 11; ++i) i32(e, 1);    // 36
  i32(e, 0);                                 // 37
  for (int i = 0; i < 5; ++i) i32(e, 1);     // 38
  for (int i = 0; i < 52; ++i) {             // 39
    const char* one = i == 0 ? "SA" : i == 39 ? "IN" : i == 51 ? "SU" : nullptr;
    i32(e, one ? 1 : 0);
    if (one) i32(e, BasicId(one).Value());
  }
  for (int i = 0; i < 17; ++i) i32(e, 201 + i);  // 40

  int32_t used = 0;
  const Bytes got = written_bytes(s, &used);
  // Lengths are compared first: a difference here points to a missing or extra field, one in the
  // bytes below to a wrong value or order.
  ASSERT_EQ(used, static_cast<int32_t>(e.size()));
  EXPECT_EQ(Bytes(got.begin(), got.begin() + used), e);
  EXPECT_EQ(got.size(), 4096u);
  for (std::size_t i = e.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;

  // And back: the same block again.
  AISavedState back;
  std::string error;
  // e ends with the last field, so this also shows that the reader needs no padding after it.
  ASSERT_TRUE(parses(e, back, error)) << error;
  EXPECT_EQ(written_bytes(back), got);
  ASSERT_EQ(back.koth_squares.size(), 1u);
  EXPECT_EQ(back.koth_squares[0].holder, -1);
  ASSERT_EQ(back.script.m_roe.size(), 1u);
  EXPECT_FALSE(back.script.m_roe.begin()->second.rules[0].conditions.has_value());
}

// Builds players whose script lies in a temporary folder, and a small world to feed them. state()
// makes a new, equal snapshot on each call, so two players can see the same world without sharing
// objects.
class SavedStatePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ai_library().player_names.clear();
    ai_library().send_command = nullptr;
  }
  std::unique_ptr<PluginAIPlayer> make_ai(const std::string& script) {
    // The file name is the same on each call, so a second player overwrites the first one's
    // script. planned_ai has finished its set-up by the time a test calls make_ai again.
    testsupport::write_file(dir.file("s.qai"), script);
    return std::make_unique<PluginAIPlayer>(1, dir.file("s.qai").c_str(), &unit_db(), &terrain_db());
  }
  static std::unique_ptr<GameSnapshot> state() {
    auto s = make_state(1, 10, 6, 7);
    s->m_units.push_back(own_unit(80, "CI", 1, MapLoc(1, 1), "Home"));
    s->m_units.push_back(own_unit(81, "IN", 1, MapLoc(2, 2)));
    s->m_units.push_back(own_unit(82, "TR", 1, MapLoc(3, 3)));
    s->m_sightings.push_back(sighted_unit(60, "CI", -1, MapLoc(5, 4), "Target"));
    s->m_koth_on = true;
    s->m_koth_region = {MapLoc(4, 1), MapLoc(4, 2)};
    return s;
  }
  // A player with something in most containers.
  std::unique_ptr<PluginAIPlayer> planned_ai() {
    auto ai = make_ai(
        "[BRN_UT_LAND_EXPLORE][IN]\n[BRN_UT_PLACEMENT][IN][TR]\n[BRN_BUYPOINT_TYPES][IN]\n"
        "[BRN_ROE_DEF][IN][FE]\n[BRN_ROE][IN][][ME]\n[BRN_ROE][IN][(A)(DIS)(LE)(3)][EV]\n"
        "[BRN_EVADE_DIST][(IN)(4)]\n[BRN_DRAIN_LIMIT][9]\n");
    // The temporary snapshot is destroyed at the end of this statement, so the units and sightings
    // used below are looked up in the player.
    ai->SetGameEvent(state().get());
    AIUnit* scout = ai->own_unit(81);
    scout->m_task = 4;
    scout->m_stage_marks[60] = ThreatEntry{3, 7, ai->sighting(60)};
    ai->m_explorers[81] = scout;
    ai->m_land_explorer_count = 1;
    ai->m_threatened_units[81] = scout;
    auto mission = std::make_unique<CaptureMission>(ai->sighting(60), 0);
    mission->m_attackers.push_back(ai->own_unit(82));
    mission->m_staging_area = MapLoc(3, 4);
    mission->m_losses = 2;
    // The mission is filled before this line because the move leaves the local pointer empty. The
    // key is the id of its target.
    ai->m_neutral_missions.emplace(60, std::move(mission));
    // Only (4, 2) gets a holder. The region's other square, (4, 1), stays free, so a test can tell
    // restored holders from a fresh set-up.
    ai->m_koth_squares[MapLoc(4, 2).key()] = ai->own_unit(82);
    ai->m_mined_squares.insert(MapLoc(6, 6).key());
    ai->m_road_plans.push_back(RoadPlan{MapLoc(1, 1), MapLoc(3, 3), {MapLoc(2, 2)}});
    ai->m_producer_priority[80] = 4;
    return ai;
  }
  testsupport::TempDir dir;
};

TEST_F(SavedStatePlayer, SaveAndLoadRestoreTheSameState) {
  auto saved = planned_ai();
  ASSERT_FALSE(saved->m_regions.m_land_masses.empty());
  const int32_t size = saved->PrepSavedData();
  ASSERT_GT(size, 0);
  EXPECT_EQ(size % 4096, 0);
  // The bytes are copied out before ReleaseSavedData, after which GetSavedData returns null.
  const Bytes block(saved->GetSavedData(), saved->GetSavedData() + size);
  saved->ReleaseSavedData();
  EXPECT_EQ(saved->GetSavedData(), nullptr);

  // The drain limit 2 and the placement list CI differ from the saved 9 and IN, TR, so a load that
  // skipped the settings could not pass.
  auto loaded = make_ai("[BRN_UT_PLACEMENT][CI]\n[BRN_DRAIN_LIMIT][2]\n");
  // The block is handed over before the first snapshot. Restoring is finished when SetGameEvent
  // returns, and the kept bytes are gone by then.
  loaded->LoadSavedData(size, block.data());
  loaded->SetGameEvent(state().get());
  EXPECT_TRUE(loaded->m_saved_data.empty());

  EXPECT_EQ(loaded->m_land_explorer_count, 1);
  EXPECT_EQ(loaded->m_explorers.count(81), 1u);
  ASSERT_EQ(loaded->m_neutral_missions.count(60), 1u);
  const CaptureMission& m = *loaded->m_neutral_missions.find(60)->second;
  // The pointers must lead to the second player's own records, not to those of the player that
  // saved.
  EXPECT_EQ(m.m_target, loaded->sighting(60));
  EXPECT_EQ(m.m_attackers, AIUnitList{loaded->own_unit(82)});
  EXPECT_EQ(m.m_losses, 2);
  EXPECT_EQ(loaded->own_unit(81)->m_stage_marks.at(60).sighting, loaded->sighting(60));
  // The saved holders, not a new set-up with every square free.
  EXPECT_EQ(loaded->m_koth_squares.at(MapLoc(4, 2).key()), loaded->own_unit(82));
  // at() throws for a missing key, so the free square must be present with a null holder.
  EXPECT_EQ(loaded->m_koth_squares.at(MapLoc(4, 1).key()), nullptr);
  EXPECT_EQ(loaded->m_regions.m_land_masses.size(), saved->m_regions.m_land_masses.size());
  EXPECT_EQ(loaded->m_regions.m_seas.size(), saved->m_regions.m_seas.size());
  EXPECT_EQ(loaded->m_regions.m_land_mass_grid, saved->m_regions.m_land_mass_grid);
  // The saved script settings replace the ones this player's script set.
  EXPECT_EQ(loaded->m_script.m_drain_limit, 9);
  EXPECT_EQ(loaded->m_script.m_type_lists[TL_PLACEMENT], saved->m_script.m_type_lists[TL_PLACEMENT]);
  const RoeSet& was = saved->m_script.m_roe.at(BasicId("IN").Value());
  const RoeSet& is = loaded->m_script.m_roe.at(BasicId("IN").Value());
  EXPECT_EQ(is.default_action, ROE_FE);
  ASSERT_EQ(is.rules.size(), 2u);
  EXPECT_EQ(is.rules[0].action, ROE_ME);
  // The rule without conditions comes back without a list: it still always matches.
  EXPECT_FALSE(is.rules[0].conditions.has_value());
  EXPECT_EQ(is.rules[1], was.rules[1]);

  // Everything the block carries is back: it writes the same bytes.
  const int32_t again = loaded->PrepSavedData();
  ASSERT_EQ(again, size);
  // Byte equality also covers saved fields that have no check of their own above.
  EXPECT_EQ(Bytes(loaded->GetSavedData(), loaded->GetSavedData() + again), block);
}

// A saved id that the snapshot no longer holds must not come back as a pointer. The result depends
// on who held it: a mission without its target is dropped, while a koth square and a stage mark
// stay with null.
TEST_F(SavedStatePlayer, UnitsGoneSinceTheSaveAreDropped) {
  auto saved = planned_ai();
  const int32_t size = saved->PrepSavedData();
  const Bytes block(saved->GetSavedData(), saved->GetSavedData() + size);

  auto s = state();
  s->m_units.erase(s->m_units.begin() + 2);  // unit 82
  s->m_sightings.clear();                    // the mission's target
  auto loaded = make_ai("");
  loaded->LoadSavedData(size, block.data());
  loaded->SetGameEvent(s.get());
  EXPECT_TRUE(loaded->m_neutral_missions.empty());
  EXPECT_EQ(loaded->m_koth_squares.at(MapLoc(4, 2).key()), nullptr);
  EXPECT_EQ(loaded->own_unit(81)->m_stage_marks.at(60).sighting, nullptr);
  EXPECT_EQ(loaded->m_explorers.count(81), 1u);
}

TEST_F(SavedStatePlayer, CutBlocksAreRefusedAndThePlayerStartsFresh) {
  auto saved = planned_ai();
  AISavedState captured;
  saved->capture_state(captured);
  int32_t used = 0;
  const Bytes full = written_bytes(captured, &used);
  // Tries the real data at each length from 0 to used - 1. No cut may pass as a shorter valid
  // block, or part of a state would be restored as if it were whole.
  for (int32_t cut = 0; cut < used; ++cut) {
    AISavedState out;
    std::string error;
    ASSERT_FALSE(parses(Bytes(full.begin(), full.begin() + cut), out, error)) << cut;
    EXPECT_FALSE(error.empty());
  }

  auto loaded = make_ai("[BRN_DRAIN_LIMIT][2]\n");
  loaded->LoadSavedData(used / 2, full.data());
  loaded->SetGameEvent(state().get());
  EXPECT_TRUE(loaded->m_saved_data.empty());
  EXPECT_FALSE(loaded->m_regions.m_land_masses.empty());  // built anew
  EXPECT_EQ(loaded->m_script.m_drain_limit, 2);           // its own script
  EXPECT_TRUE(loaded->m_neutral_missions.empty());
  EXPECT_EQ(loaded->m_koth_squares.at(MapLoc(4, 2).key()), nullptr);  // a fresh set-up
}

TEST_F(SavedStatePlayer, ImpossibleCountsAreRefusedBeforeAnyAllocation) {
  AISavedState empty;
  // In an empty state a list takes only its count, so offsets are fixed: section 1 takes 4 bytes,
  // section 2 takes 4 and section 3 takes 16, which puts the explorer count at 24.
  Bytes block = written_bytes(empty);
  struct Case {
    const char* name;
    std::size_t offset;
    uint32_t value;
  };
  // Read as signed ints, the values are 2147483647, -1 and 1073741824. The last one times 4 is
  // 2^32, which wraps to 0 in 32 bits and could slip past a size check that multiplies.
  const Case cases[] = {
      {"unit count", 0, 0x7FFFFFFF},
      {"negative unit count", 0, 0xFFFFFFFF},
      {"explorer count", 4 + 4 + 16, 0x40000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = block;
    for (int i = 0; i < 4; ++i) bad[c.offset + i] = static_cast<uint8_t>(c.value >> (24 - 8 * i));
    AISavedState out;
    std::string error;
    EXPECT_FALSE(parses(bad, out, error));
    // The message must mention a count, which separates this refusal from a later read that ran
    // out of data.
    EXPECT_NE(error.find("count"), std::string::npos) << error;
  }
}

TEST_F(SavedStatePlayer, MutatedBlocksNeverBreakTheLoad) {
  auto saved = planned_ai();
  AISavedState captured;
  saved->capture_state(captured);
  int32_t used = 0;
  const Bytes full = written_bytes(captured, &used);
  // The fixed seed yields the same numbers on each run, so a failing round can be repeated.
  std::mt19937 random(20261226);
  int refused = 0;
  for (int round = 0; round < 200; ++round) {
    Bytes bad(full.begin(), full.begin() + used);
    const int flips = 1 + static_cast<int>(random() % 4);
    // The mask lies between 1 and 255, so a flip changes its byte. Two flips can still hit one
    // byte with the same mask and cancel out.
    for (int i = 0; i < flips; ++i) bad[random() % bad.size()] ^= static_cast<uint8_t>(1 + random() % 255);
    auto loaded = make_ai("");
    loaded->LoadSavedData(static_cast<int32_t>(bad.size()), bad.data());
    loaded->SetGameEvent(state().get());
    EXPECT_TRUE(loaded->m_saved_data.empty());
    // The number only goes into the closing message; no check depends on it.
    if (loaded->m_regions.m_land_masses.empty() && loaded->m_regions.m_seas.empty()) ++refused;
    loaded->PrepSavedData();  // whatever was applied can be walked
  }
  SUCCEED() << refused << " rounds left no regions";
}
