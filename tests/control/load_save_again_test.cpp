// A saved game loaded and saved again before anyone plays gives the same file:
// seeded games of 2 to 8 seats (one passing human, the rest computer players,
// weather and the game record on) saved by the headless runner at turns 1, 30
// and 100, loaded into the controller as the program loads them, held, and saved
// again. Every section must come back byte for byte, the computer players' own
// data included.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "control/game_controller.h"
#include "control/named_mutex.h"
#include "control/player_manager.h"
#include "control/saved_game.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/screen_services.h"
#include "platform/core/files.h"
#include "platform/core/library.h"
#include "settings/ai_registry.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "tests/control/support/autoplay_run.h"
#include "tests/control/support/scripted_player.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/small_game.h"
#include "tests/support/temp_install.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::ScopedEnv;

Bytes inflated(const std::string& path) {
  Bytes stream;
  std::FILE* file = plat::open_file(path.c_str(), "rb");
  if (!file) return stream;
  EXPECT_EQ(inflate_file(file, stream), 0) << path;
  std::fclose(file);
  return stream;
}

uint32_t be32(const Bytes& b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

// The stream split into what comes before the computer players' data and that
// data, one block per seat (empty for a seat without any).
struct Split {
  Bytes game;
  std::vector<Bytes> seats;
};

Split split(const Bytes& stream, const AIRegistry& registry) {
  Split out;
  GameConfig config;
  DecodedSavedGame decoded;
  EXPECT_EQ(decode_saved_game_stream(stream.data(), stream.size(), registry, config, decoded), 0);
  std::size_t tail = 0;
  for (const Bytes& block : decoded.ai_data) tail += 4 + block.size();
  if (tail > stream.size()) return out;
  out.game.assign(stream.begin(), stream.end() - static_cast<std::ptrdiff_t>(tail));
  out.seats = decoded.ai_data;
  return out;
}

std::size_t first_difference(const Bytes& a, const Bytes& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

class LoadSaveAgain : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_services(&m_screen);
    plat::set_plugin_directory(QUORVALE_STAGE_DIR);
    set_string_property(PROP_AI_DATABASE_FILE_PATH, m_ai_folder.c_str());
    read_ai_registry((m_ai_folder + "/AI.ini").c_str(), m_registry);
  }
  void TearDown() override {
    set_string_property(PROP_AI_DATABASE_FILE_PATH, nullptr);
    plat::set_plugin_directory("");
    set_screen_services(nullptr);
  }

  // The staged default set-up on a map of the given size: seat 0 a human who
  // passes, every other seat the default computer player, weather systems and
  // the game record on.
  std::string config(int seats, int width, int height, int cities) const {
    std::string qcf = testsupport::read_file(controltest::computer_seats_config(m_dir, seats));
    auto set = [&qcf](const std::string& key, const std::string& value) {
      const std::size_t at = qcf.find("\r\n" + key + "=");
      ASSERT_NE(at, std::string::npos) << key;
      const std::size_t end = qcf.find("\r\n", at + 2);
      qcf.replace(at + 2, end - at - 2, key + "=" + value);
    };
    set("PROP_DEF_WEATHER_SEL", "2");
    set("PROP_RECORD_GAME", "T");
    set("PROP_DEF_MAP_WIDTH", std::to_string(width));
    set("PROP_DEF_MAP_HEIGHT", std::to_string(height));
    set("PROP_DEF_NUM_CITIES", std::to_string(cities));
    const std::string computer = "PROP_PLAYER_0=[4][NULL][Brannock.dll]";
    const std::size_t seat = qcf.find(computer);
    EXPECT_NE(seat, std::string::npos);
    if (seat != std::string::npos) qcf.replace(seat, computer.size(), "PROP_PLAYER_0=[1][Grundle][NULL]");
    const std::string file = m_dir.file("seats" + std::to_string(seats) + ".qcf");
    testsupport::write_file(file, qcf);
    return file;
  }

  // Loads the file as the program does, hands every seat its game state with
  // the game held before anyone plays, and saves it again. The runner's file
  // stands at the end of the game; `reopen` puts the human seat to move in a
  // game still under way, so that the computer players take up their data.
  void load_and_save(const std::string& from, const std::string& to, bool reopen) {
    GameController controller;
    controller.set_seat_factory([](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
      if (seat.m_seat_type != SEAT_LOCAL_HUMAN) return nullptr;
      return std::make_unique<controltest::ScriptedPlayer>(seat.m_seat_index);
    });
    ASSERT_EQ(controller.load_game(from.c_str()), 0) << from;
    ASSERT_TRUE(controller.m_player_manager);
    if (reopen) {
      NamedMutexLock game(controller.m_player_manager->game_mutex());
      controller.m_engine->m_phase = PHASE_PLAYING;
      controller.m_engine->m_cur_player = 0;
    }
    controller.m_player_manager->halt();
    controller.begin_play();
    auto* manager = dynamic_cast<RRobinPlayerManager*>(controller.m_player_manager.get());
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->wait_initialized(60000));
    const std::size_t slash = to.find_last_of('/');
    ASSERT_EQ(controller.save_game(to.substr(0, slash).c_str(), to.substr(slash + 1).c_str()), 0);
    controller.shut_down_game(true);
  }

  static void expect_same_seat_data(const Split& a, const Split& b) {
    ASSERT_EQ(b.seats.size(), a.seats.size());
    for (std::size_t seat = 0; seat < a.seats.size(); ++seat) {
      const Bytes &x = a.seats[seat], &y = b.seats[seat];
      // The block opens with the count of the seat's own units.
      EXPECT_TRUE(x == y) << "seat " << seat << ": " << x.size() << " and " << y.size() << " bytes, own units "
                          << be32(x, 0) << " and " << be32(y, 0) << ", first difference at "
                          << first_difference(x, y);
    }
  }

  void expect_fixed_point(int seats, int turns, int seed, int width, int height, int cities) {
    SCOPED_TRACE(std::to_string(seats) + " seats, turn " + std::to_string(turns));
    const std::string name = "g" + std::to_string(seats) + "_" + std::to_string(turns);
    const std::string saved = m_dir.file(name + ".qsg"), open = m_dir.file(name + "_open.qsg"),
                      again = m_dir.file(name + "_again.qsg");
    const controltest::ToolRun run =
        controltest::run_autoplay(m_dir, config(seats, width, height, cities),
                                  "--turns " + std::to_string(turns) + " --seed " + std::to_string(seed) +
                                      " --seat 0=pass --save '" + saved + "'");
    ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
    ASSERT_NO_FATAL_FAILURE(load_and_save(saved, open, true));
    ASSERT_NO_FATAL_FAILURE(load_and_save(open, again, false));

    const Split first = split(inflated(saved), m_registry), a = split(inflated(open), m_registry),
                b = split(inflated(again), m_registry);
    ASSERT_EQ(first.seats.size(), static_cast<std::size_t>(seats));
    int computer_data = 0;
    for (const Bytes& block : first.seats) computer_data += !block.empty();
    EXPECT_EQ(computer_data, seats - 1);
    {
      SCOPED_TRACE("the runner's file and the same game reopened");
      expect_same_seat_data(first, a);
    }
    SCOPED_TRACE("the reopened game loaded and saved again");
    ASSERT_FALSE(a.game.empty());
    EXPECT_EQ(a.game.size(), b.game.size());
    EXPECT_TRUE(a.game == b.game) << "the game's sections differ from byte " << first_difference(a.game, b.game)
                                  << " of " << a.game.size();
    expect_same_seat_data(a, b);
  }

  testsupport::TempDir m_dir;
  testsupport::TempDir m_state;
  const std::string m_ai_folder = std::string(QUORVALE_STAGE_DIR) + "/Data/DB/AI";
  // The plug-ins read their default script from the staged installation.
  ScopedEnv m_install_dir{"QUORVALE_INSTALL_DIR", QUORVALE_STAGE_DIR};
  ScopedEnv m_state_home{"XDG_STATE_HOME", m_state.path()};
  ScopedEnv m_config_home{"XDG_CONFIG_HOME", m_state.path() + "/config"};
  AIRegistry m_registry;
  enginetest::RecordingScreenServices m_screen;
};

TEST_F(LoadSaveAgain, SeededGamesOfTwoToEightSeatsLoadAndSaveBackTheSame) {
  struct Case {
    int seats, seed, width, height, cities;
  };
  // The four-seat game is the default map: by turn 100 its human has lost, and the
  // runner stops it once the first computer seat's turn has begun.
  const Case cases[] = {{2, 41, 32, 24, 10}, {4, 2, 64, 48, 40}, {5, 43, 40, 30, 18}, {8, 44, 48, 36, 26}};
  for (const Case& c : cases)
    for (int turns : {1, 30, 100}) expect_fixed_point(c.seats, turns, c.seed, c.width, c.height, c.cities);
}

}  // namespace
