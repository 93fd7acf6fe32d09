// The computer player's time per turn: seeded games of two default-plug-in seats
// through quorvale_autoplay on a 64 x 48 and a 200 x 200 map, beside a floor
// measured in the same run (the same games with both seats passing). Each
// benchmark reports turn_ms, the wall time per turn of the whole game.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kTurns = 30;

// A private folder for the configurations and the runs' settings, removed at exit.
struct WorkDir {
  std::string path;
  WorkDir() {
    char name[] = "/tmp/quorvale_ai_bench.XXXXXX";
    if (const char* made = mkdtemp(name)) path = made;
  }
  ~WorkDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

const std::string& work_dir() {
  static const WorkDir dir;
  return dir.path;
}

// The default configuration on a map of the size, both seats the default plug-in.
std::string make_config(int width, int height, int cities) {
  std::ifstream in(std::string(QUORVALE_STAGE_DIR) + "/Data/configs/AllDefault.qcf", std::ios::binary);
  std::string qcf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto set = [&qcf](const std::string& key, const std::string& value) {
    const std::size_t at = qcf.find(key + "=");
    if (at == std::string::npos) return;
    const std::size_t end = qcf.find_first_of("\r\n", at);
    qcf.replace(at, end - at, key + "=" + value);
  };
  set("PROP_DEF_MAP_WIDTH", std::to_string(width));
  set("PROP_DEF_MAP_HEIGHT", std::to_string(height));
  set("PROP_DEF_NUM_CITIES", std::to_string(cities));
  set("PROP_PLAYER_0", "[4][NULL][Brannock.dll][NULL][NULL][(224)(32)(32)][(96)(0)(0)][100][100][50][0][1][]");
  const std::string file = work_dir() + "/map" + std::to_string(width) + "x" + std::to_string(height) + ".qcf";
  std::ofstream(file, std::ios::binary) << qcf;
  return file;
}

// Seconds the whole run took; negative when it failed.
double run_game(const std::string& qcf, bool pass) {
  const std::string dir = work_dir();
  const std::string command = "env QUORVALE_INSTALL_DIR='" + std::string(QUORVALE_STAGE_DIR) + "' XDG_CONFIG_HOME='" +
                              dir + "/config' XDG_STATE_HOME='" + dir + "/state' '" + QUORVALE_BINARY_DIR +
                              "/bin/quorvale_autoplay' '" + qcf + "' --turns " + std::to_string(kTurns) +
                              " --seed 1" + (pass ? " --seat 0=pass --seat 1=pass" : "") + " >/dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void game(benchmark::State& state, int width, int height, int cities, bool pass) {
  const std::string qcf = make_config(width, height, cities);
  double total = 0;
  for (auto _ : state) {
    const double seconds = run_game(qcf, pass);
    if (seconds < 0) {
      state.SkipWithError(work_dir().empty() ? "no temporary folder" : "quorvale_autoplay failed");
      return;
    }
    total += seconds;
  }
  state.counters["turn_ms"] =
      benchmark::Counter(1000.0 * total / kTurns, benchmark::Counter::kAvgIterations);
}

void AIGame64x48(benchmark::State& s) { game(s, 64, 48, 40, false); }
void FloorGame64x48(benchmark::State& s) { game(s, 64, 48, 40, true); }
void AIGame200x200(benchmark::State& s) { game(s, 200, 200, 160, false); }
void FloorGame200x200(benchmark::State& s) { game(s, 200, 200, 160, true); }

BENCHMARK(FloorGame64x48)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(AIGame64x48)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FloorGame200x200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AIGame200x200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
