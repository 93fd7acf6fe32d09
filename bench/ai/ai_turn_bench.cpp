// The computer player's time per turn: seeded games of two default-plug-in seats
// through quorvale_autoplay on a 64 x 48 and a 200 x 200 map. What is timed is
// the CPU time of the seats' turn calls in their turn threads (quorvale_autoplay
// --turn-cpu reports it as each turn begins), so start-up and the engine's own
// work stay out. Each benchmark reports ms per computer turn over turns 1-30 and
// over turns 100-150 of a 150-turn game, and the wall time of the whole run per
// turn beside it.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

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

// The turn lines of one run: cumulative turn-call CPU ms by turn, per seat.
struct GameRun {
  double seconds = -1;
  std::map<int, std::map<int, double>> cpu_ms;  // turn -> seat -> ms before that turn began
};

GameRun run_game(const std::string& qcf, int turns) {
  const std::string dir = work_dir();
  const std::string out = dir + "/run.txt";
  const std::string command = "env QUORVALE_INSTALL_DIR='" + std::string(QUORVALE_STAGE_DIR) + "' XDG_CONFIG_HOME='" +
                              dir + "/config' XDG_STATE_HOME='" + dir + "/state' '" + QUORVALE_BINARY_DIR +
                              "/bin/quorvale_autoplay' '" + qcf + "' --turns " + std::to_string(turns) +
                              " --seed 1 --turn-cpu >'" + out + "' 2>/dev/null";
  GameRun run;
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  run.seconds = seconds;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    int turn = 0, seat = 0;
    double ms = 0;
    if (std::sscanf(line.c_str(), "turn %d seat %d: turn calls cpu ms %lf", &turn, &seat, &ms) == 3)
      run.cpu_ms[turn][seat] = ms;
  }
  return run;
}

// Turn-call CPU ms per computer turn over turns first to last: both seats are
// computer seats, so each turn is two computer turns.
double ms_per_computer_turn(const GameRun& run, int first, int last) {
  const auto from = run.cpu_ms.find(first);
  const auto to = run.cpu_ms.find(last + 1);
  if (from == run.cpu_ms.end() || to == run.cpu_ms.end()) return -1;
  double spent = 0;
  int seats = 0;
  for (const auto& [seat, ms] : to->second) {
    const auto before = from->second.find(seat);
    spent += ms - (before == from->second.end() ? 0 : before->second);
    ++seats;
  }
  return seats ? spent / (seats * (last - first + 1)) : -1;
}

constexpr int kLongGame = 150;

void game(benchmark::State& state, int width, int height, int cities) {
  const std::string qcf = make_config(width, height, cities);
  double early = 0, late = 0, wall = 0;
  for (auto _ : state) {
    // One turn more than the figures cover, so that the last one has ended.
    const GameRun run = run_game(qcf, kLongGame + 1);
    if (run.seconds < 0) {
      state.SkipWithError(work_dir().empty() ? "no temporary folder" : "quorvale_autoplay failed");
      return;
    }
    const double e = ms_per_computer_turn(run, 1, 30);
    const double l = ms_per_computer_turn(run, 100, kLongGame);
    if (e < 0 || l < 0) {
      state.SkipWithError("the game ended before turn 150");
      return;
    }
    early += e;
    late += l;
    wall += run.seconds;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ai_ms_turns_1_30"] = early / n;
  state.counters["ai_ms_turns_100_150"] = late / n;
  state.counters["run_ms_per_turn"] = 1000.0 * wall / n / (kLongGame + 1);
}

void AIGame64x48(benchmark::State& s) { game(s, 64, 48, 40); }
void AIGame200x200(benchmark::State& s) { game(s, 200, 200, 160); }

BENCHMARK(AIGame64x48)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AIGame200x200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
