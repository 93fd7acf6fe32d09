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

#include "bench/ai/autoplay_runs.h"

namespace {

using aibench::work_dir;

// The default configuration on a map of the size, both seats the default plug-in.
std::string make_config(int width, int height, int cities) {
  std::string qcf = aibench::default_config();
  auto set = [&qcf](const std::string& key, const std::string& value) { aibench::set_config_value(qcf, key, value); };
  set("PROP_DEF_MAP_WIDTH", std::to_string(width));
  set("PROP_DEF_MAP_HEIGHT", std::to_string(height));
  set("PROP_DEF_NUM_CITIES", std::to_string(cities));
  set("PROP_PLAYER_0", "[4][NULL][Brannock.dll][NULL][NULL][(224)(32)(32)][(96)(0)(0)][100][100][50][0][1][]");
  return aibench::write_config("map" + std::to_string(width) + "x" + std::to_string(height) + ".qcf", qcf);
}

// The turn lines of one run: cumulative turn-call CPU ms by turn, per seat.
struct GameRun {
  double seconds = -1;
  std::map<int, std::map<int, double>> cpu_ms;  // turn -> seat -> ms before that turn began
};

GameRun run_game(const std::string& qcf, int turns) {
  const std::string dir = work_dir();
  const std::string out = dir + "/run.txt";
  const std::string command = aibench::autoplay_command(qcf, turns) + " --turn-cpu >'" + out + "' 2>/dev/null";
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
