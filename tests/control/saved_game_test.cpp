// Saved games: the stream the file inflates to, a game saved, loaded and saved
// again, the same fight after loading, refused files that change nothing,
// failed saves that keep the previous file, and auto-save.
#include "control/saved_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Source/commands.h"
#include "Source/drain_calculator.h"
#include "control/game_controller.h"
#include "control/saved_game_sections.h"
#include "engine/ge.h"
#include "engine/weather_tables.h"
#include "packets/pregame_packets.h"
#include "packets/wire.h"
#include "platform/core/files.h"
#include "platform/core/library.h"
#include "settings/ai_registry.h"
#include "settings/mt_random.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/unit_names.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "tests/control/support/scripted_player.h"
#include "tests/control/support/test_ai_plugin_handle.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"
#include "tests/support/small_game.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// zlib's own one-shot inflater, independent of the reader under test.
Bytes inflate_all(const Bytes& file) {
  Bytes out(std::size_t{64} << 20);
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, file.data(), static_cast<uLong>(file.size())), Z_OK);
  out.resize(size);
  return out;
}

Bytes deflate_all(const Bytes& stream) {
  Bytes out(compressBound(static_cast<uLong>(stream.size())));
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(compress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  out.resize(size);
  return out;
}

uint32_t be32(const Bytes& b, std::size_t at) {
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

// Walks the stream's first sections as the table lays them out.
struct StreamWalk {
  const Bytes& s;
  std::size_t at = 0;
  Bytes block() {
    const uint32_t n = be32(s, at);
    Bytes body(s.begin() + static_cast<std::ptrdiff_t>(at + 4), s.begin() + static_cast<std::ptrdiff_t>(at + 4 + n));
    at += 4 + n;
    return body;
  }
  uint32_t u32() {
    at += 4;
    return be32(s, at - 4);
  }
  void blocks(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) block();
  }
  // From the stream's start to the unit count: the databases, the set-up, the
  // map, the grids and the id counter passed over.
  void skip_to_units() {
    u32();
    block();
    blocks(u32());
    blocks(u32());
    block();
    blocks(u32());
    blocks(2);
    blocks(u32());
    u32();
  }
};

using testsupport::StateHome;

class SavedGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_services(&m_screen);
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_small_game(config, 30, 20, 8));
    config.m_rules.m_def_anihilation_vc = true;
    testsupport::add_local_seats(config, 2);
    m_controller.set_seat_factory([](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
      return std::make_unique<controltest::ScriptedPlayer>(seat.m_seat_index);
    });
    mt_seed(4711);
    ASSERT_EQ(m_controller.start_game(), 0);
    m_folder = m_dir.path();
  }
  void TearDown() override {
    m_controller.shut_down_game(true);
    set_screen_services(nullptr);
  }

  // Every kind of state the sections carry, so that each reader meets its writer.
  void enrich(int32_t& own_id, MapLoc& seen) {
    GE& e = *m_controller.m_engine;
    EngineUnit* own = nullptr;
    EngineUnit* foreign = nullptr;
    for (const auto& [id, unit] : e.m_units) {
      if (unit->m_owner == 0 && !own) own = unit.get();
      if (unit->m_owner == 1 && !foreign) foreign = unit.get();
    }
    ASSERT_TRUE(own && foreign);
    const MapLoc here = own->m_loc;
    own_id = own->id();

    OrderQueue& q = own->m_orders;
    q.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 3, 1, 5, 2));
    q.append(std::make_unique<PatrolPathEngineOrder>(
        ORDER_PATROL_PATH, foreign->id(), std::vector<PatrolPathEngineOrder::Offset>{{1, 2}, {-1, 0}}, 1));
    auto cargo = std::make_unique<CargoEngineOrder>(ORDER_LOAD, 4);
    cargo->add_pair(5, 2);
    cargo->add_pair(7, 3);
    q.append(std::move(cargo));
    q.append(std::make_unique<ValueEngineOrder>(ORDER_MINE, 3));
    q.append(std::make_unique<PathEngineOrder>(ORDER_BUILD_ROAD_PATH, std::vector<MapLoc>{here, MapLoc(1, 1)}, 0));
    q.m_cursor = 1;

    auto spot = std::make_unique<HardSpot>(*foreign, e.m_turn, e.m_gsi->m_rules.m_def_sight_rule, e.m_unit_db);
    seen = spot->m_loc;
    e.m_hardspot_maps[0][seen.key()] = std::move(spot);
    e.m_terrain_notes[0][here.key()] = std::make_unique<MapNote>(0, here, "Ford");
    e.m_order_points[1].push_back(std::make_unique<OrderPoint>(77, 1, here, "Rally"));
    e.m_relations->m_spot_rule = 1;
    EXPECT_TRUE(e.m_relations->add_treaty(0, 1, TREATY_SPOT));
    auto link = std::make_unique<AllySupplyLink>(0, 1);
    link->m_share_a = 12;
    e.m_dcalc[0]->m_links.push_back(link.get());
    e.m_dcalc[1]->m_links.push_back(link.get());
    e.m_supply_pairs.push_back(std::move(link));
    e.m_gifts_sent[0].push_back(own);
    e.m_gifts_offered[1].push_back(own);
    e.m_map_labels[here.key()] = "Crossing";
    e.m_ctf_spawns.push_back(here);
    e.m_koth_region.push_back(MapLoc(2, 2));
    e.m_flag_unit = foreign;
    e.m_time_bank[1] = 90;
    e.m_victory_votes[1] = 1;
    e.m_treaty_proposals[0].push_back({0, -1, TREATY_SPOT});
    e.m_new_combats[1].push_back({1, 2, 3});
    e.m_reported_sightings[0].push_back({});
    e.m_countdowns.push_back(std::make_unique<VictoryCountdown>(VictoryCountdown{1, 3, 9, -1}));
    e.m_to_place[0].push_back(BasicId("IN"));
    e.m_map->set_resource(40, MapLoc(3, 4));
    e.m_map->put_mine(std::make_unique<MapMine>(1, MapLoc(5, 6).key(), 2), MapLoc(5, 6));
    e.init_weather_table();
    auto system = std::make_unique<WeatherSystem>(3);
    system->m_centre = MapLoc(4, 4);
    system->cell(1, 1) = {WEATHER_RAIN, 2};
    system->m_queue = {1, 2};
    e.m_weather_systems.push_back(std::move(system));
    WeatherRecord record;
    record.m_loc = MapLoc(4, 4);
    record.m_current = WEATHER_FOG;
    e.m_weather_by_turn[2].push_back(record);
  }

  // Two infantry of the two seats on empty squares: a melee needs no terrain or movement.
  void place_fighters(int32_t& attacker_id, int32_t& defender_id) {
    GE& e = *m_controller.m_engine;
    std::vector<MapLoc> empty;
    for (int x = 0; x < e.m_map->width() && empty.size() < 2; ++x)
      if (!e.ground_unit_at(MapLoc(x, 5))) empty.push_back(MapLoc(x, 5));
    ASSERT_EQ(empty.size(), 2u);
    EventQueue placed;
    int32_t* ids[2] = {&attacker_id, &defender_id};
    for (int32_t owner = 0; owner < 2; ++owner) {
      auto unit = std::make_unique<EngineUnit>(e.m_unit_db, BasicId("IN"), owner, "Infantry");
      EngineUnit* registered = e.register_unit(std::move(unit));
      ASSERT_NE(registered->m_type_info, nullptr);
      e.set_unit_location(true, registered, empty[static_cast<std::size_t>(owner)], placed);
      *ids[owner] = registered->id();
    }
  }
  // The running game's melee between the two, and the random numbers after it.
  std::vector<int32_t> fight(int32_t attacker_id, int32_t defender_id) {
    GE& e = *m_controller.m_engine;
    EventQueue events;
    EngineUnit* a = e.find_unit(attacker_id);
    EngineUnit* d = e.find_unit(defender_id);
    EXPECT_TRUE(a && d);
    if (!a || !d) return {};
    const int32_t result = e.melee_attack(a, d, events);
    std::vector<int32_t> outcome{result, mt_next() == 0 ? 0 : 1};
    for (int32_t id : {attacker_id, defender_id}) {
      const EngineUnit* u = e.find_unit(id);
      outcome.push_back(u ? u->m_hits : -1);
      outcome.push_back(u ? u->m_owner : -2);
    }
    outcome.push_back(static_cast<int32_t>(mt_next()));
    return outcome;
  }

  std::string file(const char* name) const { return m_folder + "/" + name; }
  Bytes stream() {
    Bytes out;
    EXPECT_TRUE(encode_saved_game_stream(m_controller, out));
    return out;
  }

  testsupport::TempInstall m_install;
  StateHome m_state;
  testsupport::TempDir m_dir;
  std::string m_folder;
  enginetest::RecordingScreenServices m_screen;
  GameController m_controller;
};

// ---- the stream

TEST_F(SavedGameTest, FileInflatesToTheStreamWithTheSectionsInOrder) {
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "a.qsg"), 0);
  const Bytes packed = read_bytes(file("a.qsg"));
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(packed[0], 0x78);  // a zlib header
  const Bytes s = inflate_all(packed);
  EXPECT_EQ(s, stream());

  const GE& e = *m_controller.m_engine;
  StreamWalk w{s};
  EXPECT_EQ(w.u32(), 392u);
  EXPECT_EQ(w.block(), encode_unit_db_header(e.m_unit_db));
  ASSERT_EQ(w.u32(), e.m_unit_db.icon_sets.size());
  for (const auto& [key, set] : e.m_unit_db.icon_sets) EXPECT_EQ(w.block(), encode_icon_set(*set));
  ASSERT_EQ(w.u32(), e.m_unit_db.types.size());
  EXPECT_EQ(w.block(), encode_unit_type(*e.m_unit_db.types.front()));
  for (std::size_t i = 1; i < e.m_unit_db.types.size(); ++i) w.block();
  EXPECT_EQ(w.block(), encode_terrain_db_header(e.m_terr_db));
  ASSERT_EQ(w.u32(), e.m_terr_db.categories.size());
  for (const TerrainCategory* c : e.m_terr_db.categories) EXPECT_EQ(w.block(), encode_terrain_category(*c));

  // 7: the set-up's fixed part, then the two seats.
  const Bytes config = w.block();
  ASSERT_GE(config.size(), GAME_CONFIG_FIXED_SIZE + 2 * SEAT_ENTRY_FIXED_SIZE);
  EXPECT_EQ(be32(config, 220), 30u);  // map width
  EXPECT_EQ(be32(config, 224), 20u);
  EXPECT_EQ(be32(config, 252), 8u);   // cities
  EXPECT_EQ(be32(config, 352), 2u);   // seats
  EXPECT_EQ(be32(config, 388), 0u);   // first seat's index and type
  EXPECT_EQ(be32(config, 392), 1u);
  EXPECT_EQ(be32(config, 388 + 36), 0xFFFFFFFFu);  // no AI: -1, -1
  EXPECT_EQ(be32(config, 388 + 44), 9u);           // "Player 1" and its NUL
  EXPECT_EQ(be32(config, 388 + 48), 0u);           // no password, no block

  // 8: the map; 9: no grids in this exploration mode or one per player.
  const Bytes map = w.block();
  EXPECT_EQ(be32(map, 0), static_cast<uint32_t>(e.m_map->width()));
  EXPECT_EQ(be32(map, 4), static_cast<uint32_t>(e.m_map->height()));
  EXPECT_EQ(map.size(), GAME_MAP_FIXED_SIZE + 8 * be32(map, 12) + 8 * be32(map, 16) + 12 * be32(map, 20) +
                            3u * static_cast<uint32_t>(e.m_map->width() * e.m_map->height()));
  const uint32_t grids = w.u32();
  EXPECT_EQ(grids, e.m_view_grids.empty() ? 0u : 2u);
  for (uint32_t g = 0; g < grids; ++g) w.block();
  EXPECT_EQ(w.u32(), next_object_id);
  ASSERT_EQ(w.u32(), e.m_units.size());
  EXPECT_EQ(w.block(), encode_unit_record(*e.m_units.begin()->second));
}

TEST_F(SavedGameTest, SavedLoadedAndSavedAgainGivesTheSameStream) {
  m_controller.m_config.m_players[0]->m_password = "hunter2";
  const Bytes first = stream();
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "a.qsg"), 0);
  // The file holds a seat password, if scrambled: owner only, and never in clear.
  struct stat st {};
  ASSERT_EQ(::stat(file("a.qsg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string text(first.begin(), first.end());
  EXPECT_EQ(text.find("hunter2"), std::string::npos);

  ASSERT_EQ(m_controller.load_game(file("a.qsg").c_str()), 0);
  ASSERT_NE(m_controller.m_engine, nullptr);
  ASSERT_NE(m_controller.m_player_manager, nullptr);
  EXPECT_STREQ(m_controller.m_config.m_players[0]->m_password.get(), "hunter2");
  const Bytes second = stream();
  ASSERT_EQ(first.size(), second.size());

  // Only the filler of the scrambled block may differ: find it and blank it.
  StreamWalk w{first};
  w.u32();
  w.block();
  for (int i = 0; i < 2; ++i) {
    const uint32_t n = w.u32();
    for (uint32_t k = 0; k < n; ++k) w.block();
  }
  w.block();
  const uint32_t n = w.u32();
  for (uint32_t k = 0; k < n; ++k) w.block();
  const std::size_t seat = w.at + 4 + GAME_CONFIG_FIXED_SIZE;
  const uint32_t name_len = be32(first, seat + 44), scrambled = be32(first, seat + 48);
  EXPECT_GT(scrambled, 7u);
  Bytes a = first, b = second;
  const std::size_t from = seat + SEAT_ENTRY_FIXED_SIZE + name_len;
  for (std::size_t i = from; i < from + scrambled; ++i) a[i] = b[i] = 0;
  EXPECT_EQ(a, b);
}

TEST_F(SavedGameTest, RichStateReadsBackToTheSameStream) {
  int32_t own_id = -1;
  MapLoc seen;
  enrich(own_id, seen);
  ASSERT_GE(own_id, 0);

  const Bytes first = stream();
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "rich.qsg"), 0);
  ASSERT_EQ(m_controller.load_game(file("rich.qsg").c_str()), 0);
  EXPECT_EQ(stream(), first);

  const GE& loaded = *m_controller.m_engine;
  const EngineUnit* back = loaded.find_unit(own_id);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->m_orders.size(), 5);
  EXPECT_EQ(back->m_orders.m_cursor, 1);
  const auto* production = dynamic_cast<const ProductionEngineOrder*>(back->m_orders.m_list[0].get());
  ASSERT_NE(production, nullptr);
  EXPECT_EQ(production->m_turns_left, 3);
  EXPECT_EQ(production->m_start_turn, 1);
  EXPECT_EQ(production->m_count, 5);
  EXPECT_EQ(production->m_made, 2);
  EXPECT_EQ(loaded.m_gifts_sent[0].front(), back);
  EXPECT_EQ(loaded.m_dcalc[0]->m_links.size(), 1u);
  EXPECT_TRUE(loaded.m_relations->treaty_listed(0, 1, TREATY_SPOT));
  EXPECT_NE(loaded.square_categories(seen) & HS_GROUND, 0);
}

// The units and the location index are written from the engine's flat unit
// list and each unit's count of its table entries; the same bytes come from
// the unit tree and the tables themselves, which the writer falls back on.
TEST_F(SavedGameTest, TheUnitListAndTableCountsWriteWhatTheTreeAndTablesHold) {
  GE& e = *m_controller.m_engine;
  int32_t a = -1, d = -1;
  place_fighters(a, d);
  ASSERT_GE(d, 0);
  EventQueue events;
  MapLoc moved_to;
  for (int x = 0; x < e.m_map->width() && moved_to.is_none(); ++x)
    if (!e.ground_unit_at(MapLoc(x, 7))) moved_to = MapLoc(x, 7);
  ASSERT_FALSE(moved_to.is_none());
  e.set_unit_location(false, e.find_unit(a), moved_to, events);
  for (const auto& [id, unit] : e.m_units) e.register_defensive_fire(unit.get());
  e.unregister_unit(e.find_unit(d)).reset();
  e.add_to_category(LOC_GROUND, e.find_unit(a));  // twice in one table
  const auto tables = e.location_tables();
  for (std::size_t t = 0; t < GE::kLocationTables; ++t) {
    std::size_t counted = 0;
    for (const auto& [id, unit] : e.m_units) counted += unit->m_table_entries[t];
    EXPECT_EQ(counted, tables[t]->size()) << "table " << t;
  }
  EXPECT_EQ(e.find_unit(a)->m_table_entries[0], 2);
  const Bytes fast = stream();

  std::map<int32_t, std::array<uint8_t, GE::kLocationTables>> kept;
  for (auto& [id, unit] : e.m_units) {
    std::copy(std::begin(unit->m_table_entries), std::end(unit->m_table_entries), kept[id].begin());
    std::fill(std::begin(unit->m_table_entries), std::end(unit->m_table_entries), uint8_t{0});
  }
  EXPECT_EQ(stream(), fast);
  for (auto& [id, unit] : e.m_units) std::copy(kept[id].begin(), kept[id].end(), unit->m_table_entries);

  e.m_unit_order.drop(a);
  EXPECT_EQ(stream(), fast);
  e.m_unit_order.put(a, e.find_unit(a));
  EXPECT_EQ(stream(), fast);
}

// The records go straight into the stream, which grows a stretch at a time:
// hundreds of short ones with long ones among them (some longer than any
// stretch's room, some meeting its end) follow each other whole, in id order.
TEST_F(SavedGameTest, UnitRecordsOfEveryLengthFollowEachOtherWholeInTheStream) {
  GE& e = *m_controller.m_engine;
  for (int i = 0; i < 900; ++i) {
    auto unit = std::make_unique<EngineUnit>(e.m_unit_db, BasicId("IN"), i % 2, "Infantry");
    if (i % 37 == 3) unit->m_name = std::string(static_cast<std::size_t>(600 + (i * 131) % 2500), 'n').c_str();
    e.register_unit(std::move(unit));
  }
  const Bytes s = stream();
  StreamWalk w{s};
  w.skip_to_units();
  ASSERT_EQ(w.u32(), e.m_units.size());
  for (const auto& [id, unit] : e.m_units) {
    SCOPED_TRACE(id);
    ASSERT_EQ(w.block(), encode_unit_record(*unit));
  }
  EXPECT_EQ(w.u32(), static_cast<uint32_t>(e.m_total_players));  // the hard spots follow
}

// The room reserved from the last stream's size changes no byte, whether that
// size is none, far too small or far too big.
TEST_F(SavedGameTest, TheRoomTakenFromTheLastStreamsSizeChangesNoByte) {
  GE& e = *m_controller.m_engine;
  for (int i = 0; i < 300; ++i) {
    auto unit = std::make_unique<EngineUnit>(e.m_unit_db, BasicId("IN"), i % 2, "Infantry");
    if (i % 50 == 7) unit->m_name = std::string(5000, 'n').c_str();
    e.register_unit(std::move(unit));
  }
  const Bytes first = stream();
  EXPECT_EQ(m_controller.m_saved_stream_size.load(), first.size());
  for (const std::size_t last : {std::size_t{0}, std::size_t{1}, first.size() / 3, first.size(), std::size_t{64} << 20}) {
    SCOPED_TRACE(last);
    m_controller.m_saved_stream_size = last;
    EXPECT_EQ(stream(), first);
  }
}

TEST_F(SavedGameTest, LoadedGameFightsTheSameFight) {
  int32_t attacker_id = -1, defender_id = -1;
  place_fighters(attacker_id, defender_id);
  ASSERT_GE(defender_id, 0);
  const GE& before = *m_controller.m_engine;
  const int32_t attacker_hits = before.find_unit(attacker_id)->m_hits;
  const int32_t defender_hits = before.find_unit(defender_id)->m_hits;
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "fight.qsg"), 0);

  const std::vector<int32_t> original = fight(attacker_id, defender_id);
  // A fight happened: somebody lost hits.
  EXPECT_TRUE(original[2] < attacker_hits || original[4] < defender_hits || original[2] < 0 || original[4] < 0);

  ASSERT_EQ(m_controller.load_game(file("fight.qsg").c_str()), 0);
  // The loaded game runs on the controller's own configuration and database.
  EXPECT_EQ(m_controller.m_engine->m_gsi, &m_controller.m_config);
  EXPECT_EQ(current_unit_db, &m_controller.m_engine->m_unit_db);
  EXPECT_EQ(fight(attacker_id, defender_id), original);
}

// A file that reads to its very end and only then proves broken, loaded into a
// running game that has moved on from it: the game and the process-wide values
// stay the running game's, and it plays on as if no load had been tried.
TEST_F(SavedGameTest, ABrokenFileLeavesTheRunningGameAsItWas) {
  int32_t own_id = -1;
  MapLoc seen;
  enrich(own_id, seen);
  GameConfig& config = m_controller.m_config;
  UnitDB& units = m_controller.m_engine->m_unit_db;
  const int32_t costs[] = {units.ovflt, units.orb, units.grnd};
  config.m_rules.m_def_prod_drain = true;
  config.m_rules.m_def_weather_intensity = 3;
  units.ovflt = costs[0] + 1;
  units.orb = costs[1] + 2;
  units.grnd = costs[2] + 3;
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "other.qsg"), 0);
  const Bytes other = inflate_all(read_bytes(file("other.qsg")));

  config.m_rules.m_def_prod_drain = false;
  config.m_rules.m_def_weather_intensity = 1;
  units.ovflt = costs[0];
  units.orb = costs[1];
  units.grnd = costs[2];
  int32_t attacker_id = -1, defender_id = -1;
  place_fighters(attacker_id, defender_id);
  ASSERT_GE(defender_id, 0);
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "running.qsg"), 0);
  ASSERT_EQ(m_controller.load_game(file("running.qsg").c_str()), 0);
  const std::vector<int32_t> undisturbed = fight(attacker_id, defender_id);

  // New infantry take names from a list; the load is tried part of the way
  // through a cycle, which must go on rather than start again.
  testsupport::write_file(file("_IN_.nam"), "Red Lancers\nBlue Guard\nIron Hand\nGold Company\nGrey Watch\n");
  const auto name_units = [&](int n) {
    GE& e = *m_controller.m_engine;
    std::vector<std::string> names;
    for (int k = 0; k < n; ++k) names.push_back(e.new_unit_name(BasicId("IN")).get());
    return names;
  };
  const auto start_names = [&] {
    replace_string(m_controller.m_engine->m_unit_db.directory, m_folder.c_str());
    mt_seed2(99);
    return name_units(3);
  };
  const std::vector<std::string> first_names = start_names();
  const std::vector<std::string> next_names = name_units(5);
  ASSERT_TRUE(has_unit_names(m_controller.m_engine->m_unit_db.find_type(BasicId("IN"))));

  Bytes longer = other;
  longer.push_back(0);
  Bytes ai_data_past_the_end = other;
  ai_data_past_the_end.back() = 1;  // the last seat's AI data length
  const struct {
    const char* what;
    const Bytes& stream;
  } broken[] = {{"a byte after the end", longer}, {"AI data past the end", ai_data_past_the_end}};
  for (const auto& c : broken) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(m_controller.load_game(file("running.qsg").c_str()), 0);
    ASSERT_EQ(start_names(), first_names);
    const GE* engine = m_controller.m_engine.get();
    const Bytes reference = stream();
    const int32_t intensity = weather_intensity();
    const uint8_t drain = drain_switch;
    const int32_t move_costs[] = {default_air_move_cost(), default_orbital_move_cost(), default_ground_move_cost()};
    ASSERT_EQ(intensity, 1);
    ASSERT_EQ(drain, 0);

    write_bytes(file("bad.qsg"), deflate_all(c.stream));
    EXPECT_EQ(m_controller.load_game(file("bad.qsg").c_str()), SAVED_GAME_MALFORMED);
    ASSERT_EQ(m_controller.m_engine.get(), engine);
    EXPECT_EQ(m_controller.m_engine->m_gsi, &config);
    EXPECT_EQ(current_unit_db, &m_controller.m_engine->m_unit_db);
    EXPECT_EQ(weather_intensity(), intensity);
    EXPECT_EQ(drain_switch, drain);
    const int32_t costs_after[] = {default_air_move_cost(), default_orbital_move_cost(), default_ground_move_cost()};
    EXPECT_TRUE(std::equal(std::begin(move_costs), std::end(move_costs), std::begin(costs_after)));
    EXPECT_EQ(stream(), reference);  // the set-up, every engine table, the id counter, the random state
    EXPECT_EQ(fight(attacker_id, defender_id), undisturbed);
    EXPECT_EQ(name_units(5), next_names);
  }
}

// Each AI seat that began a turn hands its plug-in's data to the file, and the
// loaded game gives it back.
TEST_F(SavedGameTest, AISeatsDataTravelsWithTheGame) {
  m_controller.shut_down_game(false);
  plat::set_plugin_directory(QUORVALE_TEST_AI_PLUGIN_DIR);
  controltest::TestPlugin plugin("TestAiComplete.dll");
  ASSERT_TRUE(plugin.loaded());
  GameConfig& config = m_controller.m_config;
  auto* entry = new AIRegistryEntry;
  replace_string(entry->dll_name, "TestAiComplete.dll");
  replace_string(entry->ai_name, "Tester");
  config.m_ai_registry.entries.push_back(entry);
  config.m_players[1]->m_seat_type = SEAT_AI;
  config.m_players[1]->m_ai_index = 0;
  config.m_unit_db_name = "Veldmark";
  config.m_terr_db_name = "Veldmark";
  m_controller.set_seat_factory([](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
    if (seat.m_seat_type != SEAT_LOCAL_HUMAN) return nullptr;
    return std::make_unique<controltest::ScriptedPlayer>(seat.m_seat_index);
  });
  ASSERT_EQ(m_controller.start_game(), 0);

  // Not begun yet: nothing from the plug-in.
  Bytes s = stream();
  EXPECT_EQ(Bytes(s.end() - 8, s.end()), Bytes(8, 0));
  m_controller.m_engine->m_turn_started[1] = 1;
  s = stream();
  EXPECT_EQ(Bytes(s.end() - 12, s.end()), (Bytes{0, 0, 0, 0, 0, 0, 0, 4, 7, 8, 9, 10}));

  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "ai.qsg"), 0);
  ASSERT_EQ(m_controller.load_game(file("ai.qsg").c_str()), 0);
  EXPECT_EQ(m_controller.m_config.m_players[1]->m_ai_index, 0);
  EXPECT_EQ(plugin.counts().load_length, 4);
  EXPECT_EQ(plugin.counts().load_first_byte, 7);
  m_controller.shut_down_game(true);

  // A program started afresh has read no registry: the installation's names
  // the seat's library.
  {
    AIRegistry installed;
    auto* listed = new AIRegistryEntry;
    replace_string(listed->dll_name, "TestAiComplete.dll");
    replace_string(listed->ai_name, "Tester");
    installed.entries.push_back(listed);
    const std::string ai = m_folder + "/ai";
    std::filesystem::create_directories(ai);
    ASSERT_EQ(write_ai_registry((ai + "/AI.ini").c_str(), installed), 0);
    set_string_property(PROP_AI_DATABASE_FILE_PATH, ai.c_str());
    set_string_property(PROP_UNIT_DATABASE_FILE_PATH, "/opt/q/units");
    set_string_property(PROP_TERR_DATABASE_FILE_PATH, "/opt/q/terrain");
    GameController fresh;
    fresh.set_seat_factory([](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
      if (seat.m_seat_type != SEAT_LOCAL_HUMAN) return nullptr;
      return std::make_unique<controltest::ScriptedPlayer>(seat.m_seat_index);
    });
    ASSERT_TRUE(fresh.m_config.m_ai_registry.entries.empty());
    ASSERT_EQ(fresh.load_game(file("ai.qsg").c_str()), 0);
    EXPECT_EQ(fresh.m_config.m_players[1]->m_ai_index, 0);
    // Its databases find their pictures in the installation's folders of their names.
    EXPECT_STREQ(fresh.m_config.m_unit_db.directory, "/opt/q/units\\Veldmark");
    EXPECT_STREQ(fresh.m_config.m_terr_db.directory, "/opt/q/terrain\\Veldmark");
    ASSERT_TRUE(fresh.m_engine);
    EXPECT_STREQ(fresh.m_engine->m_unit_db.directory, "/opt/q/units\\Veldmark");
    fresh.shut_down_game(true);
    set_string_property(PROP_AI_DATABASE_FILE_PATH, nullptr);
    set_string_property(PROP_UNIT_DATABASE_FILE_PATH, nullptr);
    set_string_property(PROP_TERR_DATABASE_FILE_PATH, nullptr);
  }
  plat::set_plugin_directory("");
}

// An e-mail player who does not identify himself is told apart from a file
// that cannot be read.
TEST_F(SavedGameTest, ARefusedEmailSeatHasItsOwnAnswer) {
  for (auto& seat : m_controller.m_config.m_players) {
    seat->m_seat_type = SEAT_PBEM_HUMAN;
    seat->m_password = "secret";
  }
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "mail.qsg"), 0);
  m_controller.set_seat_factory(nullptr);

  m_screen.password_answer = false;
  EXPECT_EQ(m_controller.load_game(file("mail.qsg").c_str()), SAVED_GAME_SEAT_REFUSED);
  EXPECT_EQ(m_controller.m_engine, nullptr);
  EXPECT_EQ(m_controller.load_game(file("none.qsg").c_str()), SAVED_GAME_UNREADABLE);
  EXPECT_STRNE(load_game_error_text(SAVED_GAME_SEAT_REFUSED), load_game_error_text(SAVED_GAME_UNREADABLE));
  EXPECT_NE(std::string(load_game_error_text(SAVED_GAME_SEAT_REFUSED)).find("e-mail player"), std::string::npos);

  m_screen.password_answer = true;
  EXPECT_EQ(m_controller.load_game(file("mail.qsg").c_str()), 0);
  EXPECT_NE(m_controller.m_engine, nullptr);
}

// A game by e-mail is opened by the player it was handed to: that seat is asked
// to identify itself and is the one played here, not the first seat; a file
// handed to nobody in particular opens for the first e-mail seat.
TEST_F(SavedGameTest, AnEmailGameOpensForTheSeatItWasHandedTo) {
  for (auto& seat : m_controller.m_config.m_players) {
    seat->m_seat_type = SEAT_PBEM_HUMAN;
    seat->m_password = "secret";
  }
  m_controller.set_seat_factory(nullptr);
  m_screen.password_answer = true;
  const struct {
    int32_t handed_to, opens;
  } cases[] = {{1, 1}, {0, 0}, {-1, 0}};
  for (const auto& c : cases) {
    m_controller.m_engine->m_cur_player = c.handed_to;
    ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "mail.qsg"), 0);
    m_screen.lines.clear();
    ASSERT_EQ(m_controller.load_game(file("mail.qsg").c_str()), 0);
    EXPECT_EQ(current_pbem_seat(), c.opens) << "handed to " << c.handed_to;
    std::vector<std::string> asked;
    for (const std::string& line : m_screen.lines)
      if (line.rfind("password: ", 0) == 0) asked.push_back(line);
    EXPECT_EQ(asked, (std::vector<std::string>{"password: Enter Player Name And Password"}));
  }
}

// ---- untrusted files

TEST_F(SavedGameTest, TruncatedAndMutatedFilesAreRefusedAndChangeNothing) {
  int32_t own_id = -1;
  MapLoc seen;
  enrich(own_id, seen);
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "good.qsg"), 0);
  const Bytes good = inflate_all(read_bytes(file("good.qsg")));
  const std::string bad = file("bad.qsg");

  const GE* engine = m_controller.m_engine.get();
  const Bytes reference = stream();
  auto expect_unchanged = [&] {
    EXPECT_EQ(m_controller.m_engine.get(), engine);
    EXPECT_EQ(stream(), reference);
  };

  // Not a zlib stream at all, an empty file, a missing file, another version.
  write_bytes(bad, Bytes{'n', 'o', 't', ' ', 'z'});
  EXPECT_EQ(m_controller.load_game(bad.c_str()), SAVED_GAME_UNREADABLE);
  write_bytes(bad, Bytes{});
  EXPECT_EQ(m_controller.load_game(bad.c_str()), SAVED_GAME_UNREADABLE);
  EXPECT_EQ(m_controller.load_game(file("none.qsg").c_str()), SAVED_GAME_UNREADABLE);
  Bytes other = good;
  other[3] = 0x89;
  write_bytes(bad, deflate_all(other));
  EXPECT_EQ(m_controller.load_game(bad.c_str()), SAVED_GAME_WRONG_VERSION);
  // A compressed file cut in half, missing its last 16 bytes, or with 64 bytes
  // changed: it is there and begins as a saved game, so it reads as damaged.
  const Bytes packed = read_bytes(file("good.qsg"));
  ASSERT_GT(packed.size(), 400u);
  Bytes changed = packed;
  for (std::size_t i = 0; i < 64; ++i) changed[packed.size() / 3 + i] ^= 0x5A;
  for (const Bytes& damaged : {Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2)),
                               Bytes(packed.begin(), packed.end() - 16), changed}) {
    write_bytes(bad, damaged);
    EXPECT_EQ(m_controller.load_game(bad.c_str()), SAVED_GAME_MALFORMED) << damaged.size() << " bytes";
  }
  EXPECT_NE(std::string(load_game_error_text(SAVED_GAME_MALFORMED)).find("damaged or incomplete"), std::string::npos);
  // Bytes after the end of the compressed stream: one, or a second stream.
  for (const Bytes& tail : {Bytes{0}, deflate_all(Bytes{1, 2, 3})}) {
    Bytes extended = packed;
    extended.insert(extended.end(), tail.begin(), tail.end());
    write_bytes(bad, extended);
    EXPECT_EQ(m_controller.load_game(bad.c_str()), SAVED_GAME_MALFORMED) << tail.size() << " bytes after";
  }
  expect_unchanged();

  // The stream cut at every length up to its first sections, then spread out.
  for (std::size_t cut = 0; cut < good.size(); cut += cut < 600 ? 1 : 1 + good.size() / 150) {
    write_bytes(bad, deflate_all(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))));
    EXPECT_NE(m_controller.load_game(bad.c_str()), 0) << "cut at " << cut;
  }
  // One byte over.
  Bytes longer = good;
  longer.push_back(0);
  write_bytes(bad, deflate_all(longer));
  EXPECT_EQ(m_controller.load_game(bad.c_str()), SAVED_GAME_MALFORMED);
  expect_unchanged();

  // Counts and lengths turned huge, and single bytes flipped all over: either
  // refused, leaving the game, or read as some other valid game.
  uint32_t seed = 99;
  for (int round = 0; round < 150; ++round) {
    seed = seed * 1103515245u + 12345u;
    Bytes mutated = good;
    const std::size_t at = 4 + (seed >> 4) % (good.size() - 8);
    if (round % 2 == 0) {
      for (std::size_t k = 0; k < 4; ++k) mutated[at + k] = 0xFF;
    } else {
      mutated[at] = static_cast<uint8_t>(mutated[at] ^ (1u << (seed % 8)));
    }
    write_bytes(bad, deflate_all(mutated));
    const GE* held = m_controller.m_engine.get();
    const Bytes held_stream = stream();
    if (m_controller.load_game(bad.c_str()) != 0) {
      EXPECT_EQ(m_controller.m_engine.get(), held);
      EXPECT_EQ(stream(), held_stream) << "mutated at " << at;
    } else {
      ASSERT_EQ(m_controller.load_game(file("good.qsg").c_str()), 0);
    }
  }
}

// ---- failed saves

TEST_F(SavedGameTest, FailedSaveKeepsThePreviousFile) {
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "keep.qsg"), 0);
  const Bytes previous = read_bytes(file("keep.qsg"));
  m_controller.m_engine->m_turn = 7;  // the next save would differ

  // A folder that is not there.
  EXPECT_EQ(m_controller.save_game((m_folder + "/missing").c_str(), "keep.qsg"), 20);

  // A write that fails part-way: the file size limit cuts it off.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = previous.size() / 2;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t result = m_controller.save_game(m_folder.c_str(), "keep.qsg");
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(result, 20);

  EXPECT_EQ(read_bytes(file("keep.qsg")), previous);
  EXPECT_EQ(plat::list_directory(m_folder), std::vector<std::string>{"keep.qsg"});  // no temporary left
  EXPECT_EQ(m_controller.save_game(nullptr, "x.qsg"), 20);
}

// A child saving over an existing file in a loop is killed at random moments:
// the file left always loads.
TEST_F(SavedGameTest, KilledSaveLeavesALoadableFile) {
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "k.qsg"), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12);
  uint32_t seed = 7;
  int kills = 0;
  for (; kills < 100 && std::chrono::steady_clock::now() < deadline; ++kills) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) m_controller.save_game(m_folder.c_str(), "k.qsg");
    }
    seed = seed * 1103515245u + 12345u;
    usleep(200 + (seed >> 8) % 20000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::FILE* f = std::fopen(file("k.qsg").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes s;
    EXPECT_EQ(inflate_file(f, s), 0) << "after kill " << kills;
    std::fclose(f);
  }
  EXPECT_GT(kills, 10);
  ASSERT_EQ(m_controller.load_game(file("k.qsg").c_str()), 0);
}

// ---- auto-save

TEST_F(SavedGameTest, AutoSaveBySlotAndByTurn) {
  const char* old_folder = get_string_property(PROP_QSG_FILE_PATH);
  const std::string saved_folder = old_folder ? old_folder : "";
  set_string_property(PROP_QSG_FILE_PATH, m_folder.c_str());
  set_bool_property(PROP_ASAVE_BY_NUMBER, false);
  set_bool_property(PROP_ASAVE_BY_TURN, false);
  m_controller.auto_save();
  EXPECT_TRUE(plat::list_directory(m_folder).empty());

  m_controller.toggle_auto_save();
  EXPECT_TRUE(get_bool_property(PROP_ASAVE_BY_NUMBER));
  set_int_property(PROP_MAX_ASAVE_NUMBER, 10);
  set_int_property(PROP_CUR_ASAVE_NUMBER, 10);
  m_controller.auto_save();
  EXPECT_EQ(get_int_property(PROP_CUR_ASAVE_NUMBER), 0);
  m_controller.auto_save();
  EXPECT_EQ(get_int_property(PROP_CUR_ASAVE_NUMBER), 1);
  EXPECT_EQ(plat::list_directory(m_folder + "/AutoSaveNormal"),
            (std::vector<std::string>{"asave_0.qsg", "asave_1.qsg"}));

  m_controller.toggle_auto_save_by_turn();
  EXPECT_TRUE(get_bool_property(PROP_ASAVE_BY_TURN));
  EXPECT_FALSE(get_bool_property(PROP_ASAVE_BY_NUMBER));
  m_controller.m_engine->m_turn = 3;
  m_controller.auto_save();
  EXPECT_EQ(plat::list_directory(m_folder + "/AutoSaveByTurn"), std::vector<std::string>{"asave__turn_3.qsg"});
  EXPECT_EQ(m_controller.load_game((m_folder + "/AutoSaveByTurn/asave__turn_3.qsg").c_str()), 0);
  EXPECT_EQ(m_controller.m_engine->m_turn, 3);

  // The engine's turn hook runs it.
  m_controller.m_engine->m_turn = 4;
  ASSERT_TRUE(m_controller.m_engine->m_turn_hook);
  m_controller.m_engine->m_turn_hook();
  EXPECT_TRUE(plat::path_exists(m_folder + "/AutoSaveByTurn/asave__turn_4.qsg"));

  // A round that completes while the windows pause the game: they hold the
  // controller lock and wait for the game mutex, which the turn's thread holds.
  // The auto-save neither waits for that lock nor is left out.
  NamedMutex& game = m_controller.m_player_manager->game_mutex();
  NamedMutex& lock = m_controller.m_player_manager->controller_lock();
  ASSERT_EQ(game.wait(INFINITE), WAIT_OBJECT_0);
  std::atomic<bool> held{false}, paused{false};
  std::thread pausing([&] {
    lock.wait(INFINITE);
    held = true;
    while (game.wait(1) == WAIT_TIMEOUT) {
    }
    paused = true;
    game.release();
    lock.release();
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m_controller.m_engine->m_turn = 5;
  m_controller.auto_save();
  EXPECT_FALSE(paused);
  game.release();
  pausing.join();
  EXPECT_TRUE(paused);
  EXPECT_TRUE(plat::path_exists(m_folder + "/AutoSaveByTurn/asave__turn_5.qsg"));
  EXPECT_EQ(m_controller.load_game((m_folder + "/AutoSaveByTurn/asave__turn_5.qsg").c_str()), 0);
  EXPECT_EQ(m_controller.m_engine->m_turn, 5);

  m_controller.toggle_auto_save();
  EXPECT_TRUE(get_bool_property(PROP_ASAVE_BY_NUMBER));
  EXPECT_FALSE(get_bool_property(PROP_ASAVE_BY_TURN));
  m_controller.toggle_auto_save();
  EXPECT_FALSE(get_bool_property(PROP_ASAVE_BY_NUMBER));
  set_string_property(PROP_QSG_FILE_PATH, old_folder ? saved_folder.c_str() : nullptr);
}

// ---- an engine that threw

TEST_F(SavedGameTest, AGameWhoseEngineThrewOnAComputerPlayersCommandStopsAndIsNeverSaved) {
  // Seat 1 is played by a computer player: its commands come through send_command_ai.
  m_controller.set_seat_factory([](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
    return std::make_unique<controltest::ScriptedPlayer>(seat.m_seat_index,
                                                         seat.m_seat_index == 1 ? SEAT_AI : SEAT_LOCAL_HUMAN);
  });
  ASSERT_EQ(m_controller.start_game(), 0);
  const char* old_folder = get_string_property(PROP_QSG_FILE_PATH);
  const std::string saved_folder = old_folder ? old_folder : "";
  set_string_property(PROP_QSG_FILE_PATH, m_folder.c_str());
  set_bool_property(PROP_ASAVE_BY_NUMBER, false);
  set_bool_property(PROP_ASAVE_BY_TURN, true);
  ASSERT_EQ(m_controller.save_game(m_folder.c_str(), "kept.qsg"), 0);
  const Bytes kept = read_bytes(file("kept.qsg"));

  // Something under the command throws part way: here, what watches the batch.
  bool armed = true;
  m_controller.set_event_observer([&armed](const EventQueue&) {
    if (armed) {
      armed = false;
      throw std::runtime_error("engine state broken");
    }
  });
  MessageCommand hello(1, "hi", {0, 1});
  EXPECT_EQ(send_command_ai(&hello), 20);
  EXPECT_TRUE(std::any_of(m_screen.lines.begin(), m_screen.lines.end(),
                          [](const std::string& l) { return l.rfind("box: Internal Engine Error: ", 0) == 0; }));
  EXPECT_EQ(dispatch_depth(), 0);
  EXPECT_EQ(command_depth(), 0);
  ASSERT_TRUE(m_controller.engine_failed());

  // Play stops for every seat, and nothing of the game is written anywhere.
  const MessageCommand local(0, "still there?", {0, 1});
  EXPECT_EQ(m_controller.m_player_manager->execute_command(SEAT_LOCAL_HUMAN, local), 20);
  EXPECT_EQ(m_controller.save_game(m_folder.c_str(), "kept.qsg"), 20);
  EXPECT_EQ(read_bytes(file("kept.qsg")), kept);
  EXPECT_EQ(m_controller.save_game(m_folder.c_str(), "other.qsg"), 20);
  EXPECT_FALSE(plat::path_exists(file("other.qsg")));
  m_controller.auto_save();
  EXPECT_FALSE(plat::path_exists(m_folder + "/AutoSaveByTurn"));
  EXPECT_EQ(m_controller.save_as_scenario(m_folder.c_str(), "s.qsn"), 20);
  EXPECT_FALSE(plat::path_exists(file("s.qsn")));

  // The next game starts sound: it plays, and its batches are not taken for nested ones.
  m_screen.lines.clear();
  m_controller.set_event_observer(nullptr);
  ASSERT_EQ(m_controller.start_game(), 0);
  EXPECT_FALSE(m_controller.engine_failed());
  EXPECT_EQ(send_command_ai(&hello), 0);
  EXPECT_TRUE(std::none_of(m_screen.lines.begin(), m_screen.lines.end(),
                           [](const std::string& l) { return l.rfind("box: ", 0) == 0; }));
  EXPECT_EQ(m_controller.save_game(m_folder.c_str(), "kept.qsg"), 0);
  set_bool_property(PROP_ASAVE_BY_TURN, false);
  set_string_property(PROP_QSG_FILE_PATH, old_folder ? saved_folder.c_str() : nullptr);
}

// ---- section bodies the table fixes

TEST(SavedGameSections, SmallBodiesByHand) {
  EXPECT_EQ(encode_game_map(nullptr, false), Bytes(24, 0));

  GameMap map(2, 3, false, false);
  map.terrain_at_xy(1, 2) = 0x0102;
  map.set_road(MapLoc(1, 0));
  const Bytes body = encode_game_map(&map, false);
  ASSERT_EQ(body.size(), 42u);
  EXPECT_EQ(body[24 + 2 * 5], 0x01);  // (1, 2) is the sixth terrain id, column after column
  EXPECT_EQ(body[24 + 2 * 5 + 1], 0x02);
  EXPECT_EQ(body[36 + 1], SQ_ROAD);  // (1, 0) is the second flag byte, row after row
  std::unique_ptr<GameMap> back;
  ASSERT_TRUE(decode_game_map(body.data(), body.size(), back));
  EXPECT_EQ(encode_game_map(back.get(), false), body);
  Bytes over = body;
  over.push_back(0);
  EXPECT_FALSE(decode_game_map(over.data(), over.size(), back));
  // Appended in place: the same bodies behind their lengths, a map without flags
  // with zero flags.
  GameMap bare(3, 2, false, false);
  bare.flag_bytes().clear();
  const GameMap* maps[] = {nullptr, &map, &bare};
  for (const GameMap* m : maps) {
    Bytes out{7};
    ASSERT_TRUE(append_game_map(m, true, out));
    const Bytes alone = encode_game_map(m, true);
    EXPECT_EQ(be32(out, 1), alone.size());
    EXPECT_EQ(Bytes(out.begin() + 5, out.end()), alone);
  }
  const Bytes bare_body = encode_game_map(&bare, false);
  EXPECT_EQ(Bytes(bare_body.end() - 6, bare_body.end()), Bytes(6, 0));

  RelationMatrix none(true, false, false, false, false, false, true);
  const Bytes table = encode_alliance_table(none);
  ASSERT_EQ(table.size(), 32u);
  EXPECT_EQ(table[0], 1);
  EXPECT_EQ(table[6], 1);

  AIRegistry registry;
  PlayerConfig seat;
  seat.m_seat_type = SEAT_LOCAL_HUMAN;
  seat.m_name = "Ann";
  EXPECT_EQ(size_player_config(registry, seat), 64u);
}

// A record appended in place is its sized form behind its length, whether it
// fits the writer's scratch block or not, and a unit without a form adds nothing.
TEST(SavedGameSections, UnitRecordsAppendedInPlaceAreTheirSizedForm) {
  UnitDB db;
  EngineUnit host(db, BasicId("TR"), 1, 40u);
  EngineUnit plain(db, BasicId("IN"), 0, 41u);
  EngineUnit carried(db, BasicId("IN"), 1, 42u);
  EngineUnit long_named(db, BasicId("IN"), 0, 43u);
  EngineUnit busy(db, BasicId("IN"), 0, 44u);
  for (EngineUnit* u : {&host, &plain, &carried, &long_named, &busy}) u->m_name = "Unit";
  plain.m_loc = MapLoc(3, 4);
  plain.m_dug_in = true;
  carried.m_my_host = &host;
  host.m_cargo = {&carried};
  long_named.m_name = std::string(3000, 'n').c_str();
  busy.m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 3, 1, 5, 2));
  busy.m_orders.append(
      std::make_unique<PathEngineOrder>(ORDER_BUILD_ROAD_PATH, std::vector<MapLoc>(300, MapLoc(1, 2)), 0));
  busy.m_orders.m_cursor = 1;

  Bytes out{9};
  for (const EngineUnit* u : {&host, &plain, &carried, &long_named, &busy}) {
    SCOPED_TRACE(u->id());
    const Bytes body = encode_unit_record(*u);
    ASSERT_GE(body.size(), UNIT_RECORD_FIXED_SIZE);
    const std::size_t at = out.size();
    ASSERT_TRUE(append_unit_record(*u, out));
    EXPECT_EQ(be32(out, at), body.size());
    EXPECT_EQ(Bytes(out.begin() + static_cast<std::ptrdiff_t>(at + 4), out.end()), body);
    // Written in place: the same bytes in just their room, nothing in a byte less.
    Bytes room(4 + body.size());
    ASSERT_EQ(write_unit_record(*u, room.data(), room.size()), room.size());
    EXPECT_EQ(room, Bytes(out.begin() + static_cast<std::ptrdiff_t>(at), out.end()));
    EXPECT_EQ(write_unit_record(*u, room.data(), room.size() - 1), 0u);
  }
  EXPECT_EQ(out[0], 9);

  // No form: a name over the readers' cap.
  EngineUnit odd(db, BasicId("IN"), 0, 45u);
  odd.m_name = std::string(WIRE_MAX_STRING + 1, 'x').c_str();
  const Bytes before = out;
  EXPECT_TRUE(encode_unit_record(odd).empty());
  EXPECT_FALSE(append_unit_record(odd, out));
  EXPECT_EQ(out, before);
  Bytes room(1 << 21);
  EXPECT_EQ(write_unit_record(odd, room.data(), room.size()), 0u);
}

// The fixed part field by field, every field a value of its own.
TEST(SavedGameSections, AUnitRecordsFixedPartByHand) {
  UnitDB db;
  EngineUnit host(db, BasicId("TR"), 1, 0x0A0B0C0Du);
  EngineUnit u(db, BasicId("IN"), 2, 0x01020304u);
  EngineUnit cargo(db, BasicId("IN"), 2, 0x11121314u);
  u.m_name = "Ab";
  u.m_landed = true;
  u.m_moves = 0x05060708;
  u.m_fuel = -2;
  u.m_stop_next_step = true;
  u.m_acted = true;
  u.m_hits = 0x090A0B0C;
  u.m_dug_in = true;
  u.m_loc = MapLoc(0x1234, 0x0056);
  u.m_level = 3;
  u.m_owner = 2;
  u.m_capital = true;
  u.m_important = true;
  u.m_capital_of = 0x21222324;
  u.m_prod_eff = 0x25262728;
  u.m_start_prod_eff = 0x292A2B2C;
  u.m_specialty = BasicId("AR");
  u.m_start_specialty = BasicId("AT");
  u.m_idle_turns = 0x31323334;
  u.m_experience_level = 0x35363738;
  u.m_experience = 0x393A3B3C;
  u.m_readiness = 0x41424344;
  u.m_spotted = true;
  u.m_my_host = &host;
  u.m_cargo = {&cargo};
  u.m_orders.m_cursor = -1;

  Bytes want(UNIT_RECORD_FIXED_SIZE + 3 + 4 + 8, 0);
  const auto put = [&](std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) want[at + static_cast<std::size_t>(k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
  };
  const std::pair<std::size_t, uint32_t> words[] = {
      {0, 0x01020304},   {8, 0x05060708},   {12, 0xFFFFFFFE}, {20, 0x090A0B0C},
      {28, static_cast<uint32_t>(BasicId("IN").Value())},    {32, 0x12340056},
      {36, 3},           {40, 2},           {48, 0x21222324}, {52, 0x25262728},
      {56, 0x292A2B2C},  {60, static_cast<uint32_t>(BasicId("AR").Value())},
      {64, static_cast<uint32_t>(BasicId("AT").Value())},     {68, 0x31323334},
      {72, 0x35363738},  {76, 0x393A3B3C},  {80, 0x41424344}, {84, 0x0A0B0C0D},
      {92, 3},           {96, 1},           {103, 0x11121314}, {107, 0xFFFFFFFF}, {111, 0}};
  for (const auto& [at, v] : words) put(at, v);
  for (std::size_t at : {4u, 16u, 17u, 24u, 44u, 45u, 88u}) want[at] = 1;
  want[100] = 'A';
  want[101] = 'b';
  EXPECT_EQ(encode_unit_record(u), want);
  Bytes out;
  ASSERT_TRUE(append_unit_record(u, out));
  EXPECT_EQ(Bytes(out.begin() + 4, out.end()), want);
}

// The location index's ids go ascending with every duplicate kept, for short
// lists, dense ones (counted per id) and sparse ones.
TEST(SavedGameSections, UnitIdsSortAscendingKeepingDuplicates) {
  std::vector<std::vector<int32_t>> cases = {{}, {7}, {5, 3, 5, 1}};
  std::vector<int32_t> dense, sparse, wide;
  uint32_t seed = 3;
  for (int i = 0; i < 500; ++i) {
    seed = seed * 1103515245u + 12345u;
    dense.push_back(static_cast<int32_t>(100 + (seed >> 8) % 400));  // many duplicates
    sparse.push_back(static_cast<int32_t>((seed >> 4) % 100000000));
    wide.push_back(i % 2 ? INT32_MAX - i : INT32_MIN + i);
  }
  dense.push_back(99);
  dense.push_back(500);
  cases.push_back(dense);
  cases.push_back(sparse);
  cases.push_back(wide);
  for (std::vector<int32_t> ids : cases) {
    std::vector<int32_t> expected = ids;
    std::sort(expected.begin(), expected.end());
    sort_unit_ids(ids);
    EXPECT_EQ(ids, expected) << ids.size() << " ids";
  }
}

}  // namespace
