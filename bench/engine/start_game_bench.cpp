// Starting a game on a random map with 8 seats, beside the floor of the same
// run: the built-in builder's own map and unit generation for that map, which
// the start cannot avoid. The ratio is the engine's share of a start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/screen_services.h"
#include "mapgen/random_map_builder.h"
#include "settings/mt_random.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"

namespace {

// Progress and boxes go nowhere: the figure is the start, not the log.
class QuietScreen : public ScreenServices {
 public:
  void progress_begin() override {}
  void progress_set_title(const char*) override {}
  void progress_set_line1(const char*) override {}
  void progress_set_line2(const char*) override {}
  void progress_set_position(int32_t) override {}
  void progress_show_soon() override {}
  void progress_end() override {}
  void message_box(const char*, const char*) override {}
};

class Engine : public RRGE {
 public:
  explicit Engine(GameConfig& config) : RRGE(config) {}
};

// Fills the shared config for a square map of the given side. It runs again for the next size and
// whenever the library repeats the benchmark function, so it must give the same result on a config
// that is already filled.
void configure(GameConfig& config, int side) {
  const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
  // Databases are read only while the terrain categories are empty; later calls reuse them.
  if (config.m_terr_db.categories.empty()) {
    load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), config.m_terr_db);
    load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), config.m_unit_db);
  }
  // Without this, a second call would leave 16 seats instead of 8.
  config.m_players.clear();
  for (int i = 0; i < 8; ++i) {
    auto seat = std::make_unique<PlayerConfig>();
    seat->m_seat_index = i;
    seat->m_seat_type = SEAT_LOCAL_HUMAN;
    seat->m_start_cities = 2;
    config.m_players.push_back(std::move(seat));
  }
  config.m_def_map_width = side;
  config.m_def_map_height = side;
  config.m_def_map_h_wrap = true;
  // One city per 50 squares: side 50 gives 50, side 200 gives 800. builder_alone_ms passes the
  // same expression, and the two must stay equal for the ratio to mean anything.
  config.m_def_num_cities = side * side / 50;
  config.m_def_city_base_eff = 100;
  for (auto* v : {&config.m_def_wb_lw, &config.m_def_wb_ch, &config.m_def_wb_ci, &config.m_def_wb_dw,
                  &config.m_def_wb_fm, &config.m_def_wb_pr})
    *v = 50;
  config.m_rules.m_def_exp_mode = 1;
  config.m_rules.m_def_city_sel_process = 1;
}

// The floor: the same generation through the builder alone, in ms.
double builder_alone_ms(GameConfig& config, int side) {
  std::vector<uint16_t> squares(static_cast<size_t>(side) * side);
  std::vector<uint16_t*> columns;
  // Column x begins at x * side in the one flat buffer, so with side 50 column 2 begins at element
  // 100. The buffers are set up before the clock starts.
  for (int x = 0; x < side; ++x) columns.push_back(squares.data() + static_cast<size_t>(x) * side);
  std::vector<BuilderSeat> seats(8, BuilderSeat{0, 2, 0, nullptr});
  const auto t0 = std::chrono::steady_clock::now();
  // The same seed as the engine's run below, so both begin from the same generator state.
  mt_seed(2026);
  RandomMapBuilder builder;
  builder.SetDatabases(&config.m_unit_db, &config.m_terr_db);
  builder.MakeMap(columns.data(), side, side, 0, 1, 0, 50, 0, 50, 0, 50, 0, 50, 0, 50, 0, 50, 0, 1, nullptr);
  builder.MakeUnitsAndMines(columns.data(), side, side, 0, 1, side * side / 50, 100, 0, 0, 0, 8, seats.data(), 0, 0,
                            0, 0, 0, 0, 0, 0, nullptr);
  benchmark::DoNotOptimize(builder.NumberOfUnits());
  // The databases belong to the config, which the engine uses next, so the builder lets go of them
  // before it is destroyed.
  builder.SetDatabases(nullptr, nullptr);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_StartGame(benchmark::State& state) {
  QuietScreen screen;
  set_screen_services(&screen);
  static GameConfig config;
  const int side = static_cast<int>(state.range(0));
  configure(config, side);
  double start_ms = 0, floor_ms = 0;
  for (auto _ : state) {
    floor_ms += builder_alone_ms(config, side);
    const auto t0 = std::chrono::steady_clock::now();
    {
      // The inner block puts the engine's construction and its destruction between the two clock
      // readings, along with the start itself.
      Engine engine(config);
      // Seeded after the construction, right before the start, so every iteration starts from the
      // same state.
      mt_seed(2026);
      mt_seed2(2027);
      benchmark::DoNotOptimize(engine.start_game());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    start_ms += ms;
    // Manual timing takes seconds, and only the engine's part is reported; the builder's run
    // counts in floor_ms alone.
    state.SetIterationTime(ms / 1000.0);
  }
  // The screen is a local object, so its pointer is withdrawn before it goes out of scope.
  set_screen_services(nullptr);
  const auto n = static_cast<double>(state.iterations());
  state.counters["start_ms"] = start_ms / n;
  state.counters["builder_alone_ms"] = floor_ms / n;
  state.counters["ratio"] = floor_ms > 0 ? start_ms / floor_ms : 0;
}

}  // namespace

BENCHMARK(BM_StartGame)->Arg(50)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);
