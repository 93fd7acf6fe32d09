// Saved games whose units' holds do not add up: a unit held twice in one hold,
// a chain of hosts that comes back to itself, a unit naming a host that does
// not hold it. Each is refused and changes nothing; a deep but sound chain of
// holds reads back to the same stream. A recording cut off in its last record
// loads with its whole records only.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "control/game_controller.h"
#include "control/saved_game.h"
#include "engine/ge.h"
#include "settings/ai_registry.h"
#include "settings/mt_random.h"
#include "tests/control/support/scripted_player.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/small_game.h"
#include "tests/support/temp_install.h"

namespace {

using Bytes = std::vector<uint8_t>;

class HeldUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_services(&m_screen);
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_small_game(config, 20, 16, 4));
    testsupport::add_local_seats(config, 2);
    m_controller.set_seat_factory([](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
      return std::make_unique<controltest::ScriptedPlayer>(seat.m_seat_index);
    });
    mt_seed(4711);
    ASSERT_EQ(m_controller.start_game(), 0);
    m_folder = m_dir.path();
  }
  void TearDown() override {
    unlink_all();
    m_controller.shut_down_game(true);
    set_screen_services(nullptr);
  }

  // n infantry of player 0 off the map, each holding the next.
  std::vector<EngineUnit*> chain(int n) {
    GE& e = *m_controller.m_engine;
    std::vector<EngineUnit*> units;
    for (int i = 0; i < n; ++i) {
      units.push_back(e.register_unit(std::make_unique<EngineUnit>(e.m_unit_db, BasicId("IN"), 0, "Infantry")));
      if (i > 0) hold(units[static_cast<std::size_t>(i - 1)], units.back());
    }
    m_made = units;
    return units;
  }
  static void hold(EngineUnit* host, EngineUnit* cargo) {
    cargo->m_my_host = host;
    host->m_cargo.push_back(cargo);
  }
  // The engine must not be left with links it could never have made.
  void unlink_all() {
    for (EngineUnit* unit : m_made) {
      unit->m_my_host = nullptr;
      unit->m_cargo.clear();
    }
  }

  Bytes stream() {
    Bytes out;
    EXPECT_TRUE(encode_saved_game_stream(m_controller, out));
    return out;
  }
  int32_t save_and_load(const char* name) {
    EXPECT_EQ(m_controller.save_game(m_folder.c_str(), name), 0);
    return m_controller.load_game((m_folder + "/" + name).c_str());
  }

  testsupport::TempInstall m_install;
  testsupport::StateHome m_state;
  testsupport::TempDir m_dir;
  std::string m_folder;
  enginetest::RecordingScreenServices m_screen;
  GameController m_controller;
  std::vector<EngineUnit*> m_made;
};

TEST_F(HeldUnitsTest, BrokenHoldsAreRefusedAndChangeNothing) {
  struct Case {
    const char* name;
    void (*spoil)(std::vector<EngineUnit*>& units);
  };
  const Case cases[] = {
      // Destroying the host would destroy that unit twice.
      {"held twice in one hold", [](std::vector<EngineUnit*>& u) { u[0]->m_cargo.push_back(u[1]); }},
      {"held twice, once in place of another",
       [](std::vector<EngineUnit*>& u) {
         u[2]->m_my_host = u[0];
         u[1]->m_cargo.clear();
         u[0]->m_cargo.push_back(u[1]);
       }},
      {"hosts in a ring", [](std::vector<EngineUnit*>& u) { hold(u[3], u[0]); }},
      {"names a host that does not hold it",
       [](std::vector<EngineUnit*>& u) {
         u[3]->m_my_host = u[0];
         u[2]->m_cargo.clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<EngineUnit*> units = chain(4);
    const GE* engine = m_controller.m_engine.get();
    c.spoil(units);
    const Bytes spoiled = stream();
    EXPECT_EQ(save_and_load("bad.qsg"), SAVED_GAME_MALFORMED);
    EXPECT_EQ(m_controller.m_engine.get(), engine);
    EXPECT_EQ(stream(), spoiled);
    unlink_all();
  }
}

TEST_F(HeldUnitsTest, DeepChainOfHoldsReadsBack) {
  std::vector<EngineUnit*> units = chain(400);
  const int32_t top = units.front()->id(), bottom = units.back()->id();
  const Bytes first = stream();
  m_made.clear();  // the loaded game has units of its own
  ASSERT_EQ(save_and_load("deep.qsg"), 0);
  EXPECT_EQ(stream(), first);
  const GE& e = *m_controller.m_engine;
  const EngineUnit* unit = e.find_unit(bottom);
  ASSERT_NE(unit, nullptr);
  int depth = 0;
  for (; unit->m_my_host; unit = unit->m_my_host) ++depth;
  EXPECT_EQ(depth, 399);
  EXPECT_EQ(unit->id(), top);
}

// The recording section as the engine writes it: u32 length, the records.
Bytes recording_of(GE& engine) {
  std::FILE* scratch = std::tmpfile();
  EXPECT_NE(scratch, nullptr);
  if (!scratch) return {};
  EXPECT_TRUE(engine.copy_record_file(scratch));
  Bytes out(static_cast<std::size_t>(std::ftell(scratch)));
  std::rewind(scratch);
  EXPECT_EQ(std::fread(out.data(), 1, out.size(), scratch), out.size());
  std::fclose(scratch);
  return out;
}

TEST_F(HeldUnitsTest, ARecordingCutOffInItsLastRecordKeepsItsWholeRecords) {
  const Bytes whole = recording_of(*m_controller.m_engine);
  ASSERT_GT(whole.size(), 4u);
  // Both seats are local: the AI section is two empty entries after the recording.
  Bytes saved = stream();
  const std::size_t ai_size = 8;
  ASSERT_GE(saved.size(), whole.size() + ai_size);
  const std::size_t at = saved.size() - ai_size - whole.size();
  ASSERT_TRUE(std::equal(whole.begin(), whole.end(), saved.begin() + static_cast<std::ptrdiff_t>(at)));

  // A record of 100 bytes announced, 3 given; the section's length grows to match.
  const Bytes torn = {16, 0, 0, 0, 100, 0xAA, 0xBB, 0xCC};
  saved.insert(saved.end() - static_cast<std::ptrdiff_t>(ai_size), torn.begin(), torn.end());
  uint32_t length = (uint32_t{whole[0]} << 24) | (uint32_t{whole[1]} << 16) | (uint32_t{whole[2]} << 8) | whole[3];
  length += static_cast<uint32_t>(torn.size());
  for (int i = 0; i < 4; ++i) saved[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));

  const AIRegistry registry;
  GameConfig config;
  DecodedSavedGame decoded;
  ASSERT_EQ(decode_saved_game_stream(saved.data(), saved.size(), registry, config, decoded), 0);
  ASSERT_NE(decoded.engine, nullptr);
  EXPECT_EQ(recording_of(*decoded.engine), whole);
}

}  // namespace
