// The computer player's turn late in a long game: a seeded 200 x 200 game of
// 2 or 8 default-plug-in seats through quorvale_autoplay, to turn 200, with
// each turn timed as it begins. Reports the median wall time of turns 150 to
// 200 (median_turn_ms, every seat's turn call and the engine's turn change),
// that time per computer seat (seat_turn_ms), and beside it the floor: the
// same game with every seat passing. The game is the players' own: one that
// plays better holds more units late and its turns take longer, so the median
// count of units on the map over those turns (median_units) and the time per
// unit (turn_us_per_unit) come with it.
//
// One seed is one game, and any change to how the computer plays makes it
// another game: LATE_TURN_SEEDS=N plays seeds 1 to N one after the other and
// reports the mean over the games of each figure, and max_turn_ms of them all
// (N=1, the default, is the game of seed 1 alone).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/ai/autoplay_runs.h"

namespace {

constexpr int kTurns = 200;
constexpr int kFirstTimedTurn = 150;

using aibench::work_dir;

// The default configuration on a 200 x 200 map with 160 cities and `seats`
// default-plug-in seats.
std::string make_config(int seats) {
  static const char* const kColours[8] = {
      "[(224)(32)(32)][(96)(0)(0)]",   "[(32)(96)(224)][(0)(0)(96)]",   "[(32)(192)(32)][(0)(96)(0)]",
      "[(224)(224)(32)][(96)(96)(0)]", "[(192)(32)(192)][(96)(0)(96)]", "[(32)(192)(192)][(0)(96)(96)]",
      "[(224)(128)(32)][(96)(48)(0)]", "[(160)(160)(160)][(64)(64)(64)]"};
  std::string qcf = aibench::default_config();
  auto set = [&qcf](const std::string& key, const std::string& value) { aibench::set_config_value(qcf, key, value); };
  set("PROP_DEF_MAP_WIDTH", "200");
  set("PROP_DEF_MAP_HEIGHT", "200");
  set("PROP_DEF_NUM_CITIES", "160");
  const std::size_t players = qcf.find("[PLAYERS]");
  const std::size_t style = qcf.find("[STYLE]");
  if (players == std::string::npos || style == std::string::npos || style < players) return "";
  std::string section = "[PLAYERS]\r\nPROP_OPPO_TYPE=1\r\nPROP_PLAYER_NUM=" + std::to_string(seats) + "\r\n";
  for (int i = 0; i < seats; ++i)
    section += "PROP_PLAYER_" + std::to_string(i) + "=[4][NULL][Brannock.dll][NULL][NULL]" + kColours[i] +
               "[100][100][50][0][1][]\r\n";
  qcf.replace(players, style - players, section);
  return aibench::write_config("late" + std::to_string(seats) + ".qcf", qcf);
}

struct TimedTurns {
  std::vector<double> ms;
  std::vector<double> units;  // every seat's, as each timed turn began
};

// Milliseconds of each turn from kFirstTimedTurn on (from the line of its
// first seat to that of the next turn) and the units then; empty when the run
// failed.
TimedTurns timed_turns(const std::string& qcf, int seats, bool pass, int seed) {
  std::string command = aibench::autoplay_command(qcf, kTurns, seed);
  if (pass)
    for (int i = 0; i < seats; ++i) command += " --seat " + std::to_string(i) + "=pass";
  command += " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::map<int, std::chrono::steady_clock::time_point> began;
  std::map<int, int> units;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    int turn = 0, seat = 0, count = 0;
    if (std::sscanf(line, "turn %d seat %d: units %d", &turn, &seat, &count) != 3) continue;
    if (seat == 0) began.emplace(turn, std::chrono::steady_clock::now());
    units[turn] += count;
  }
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  TimedTurns timed;
  for (auto it = began.begin(); it != began.end(); ++it) {
    auto next = std::next(it);
    if (next == began.end() || it->first < kFirstTimedTurn) continue;
    timed.ms.push_back(std::chrono::duration<double, std::milli>(next->second - it->second).count());
    timed.units.push_back(units[it->first]);
  }
  return timed;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// LATE_TURN_SEEDS: the number of games, 1 when unset or not a number from 1 to 100.
int seed_count() {
  const char* text = std::getenv("LATE_TURN_SEEDS");
  if (!text || !*text) return 1;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  return (*end == '\0' && n >= 1 && n <= 100) ? static_cast<int>(n) : 1;
}

void late_game(benchmark::State& state, int seats, bool pass) {
  const std::string qcf = make_config(seats);
  if (qcf.empty()) {
    state.SkipWithError("no configuration");
    return;
  }
  const int seeds = seed_count();
  // Per seed, every iteration's turns together.
  std::vector<std::vector<double>> all(static_cast<std::size_t>(seeds));
  std::vector<std::vector<double>> units(static_cast<std::size_t>(seeds));
  double max_ms = 0;
  for (auto _ : state) {
    for (int seed = 1; seed <= seeds; ++seed) {
      const TimedTurns timed = timed_turns(qcf, seats, pass, seed);
      if (timed.ms.empty()) {
        state.SkipWithError(work_dir().empty() ? "no temporary folder" : "quorvale_autoplay failed");
        return;
      }
      auto& ms = all[static_cast<std::size_t>(seed - 1)];
      auto& us = units[static_cast<std::size_t>(seed - 1)];
      ms.insert(ms.end(), timed.ms.begin(), timed.ms.end());
      us.insert(us.end(), timed.units.begin(), timed.units.end());
      max_ms = std::max(max_ms, *std::max_element(timed.ms.begin(), timed.ms.end()));
    }
  }
  double m = 0, u = 0;
  for (int i = 0; i < seeds; ++i) {
    m += median(all[static_cast<std::size_t>(i)]) / seeds;
    u += median(units[static_cast<std::size_t>(i)]) / seeds;
  }
  state.counters["median_turn_ms"] = m;
  state.counters["seat_turn_ms"] = m / seats;
  state.counters["max_turn_ms"] = max_ms;
  state.counters["median_units"] = u;
  state.counters["turn_us_per_unit"] = u > 0 ? m * 1000 / u : 0;
  state.counters["seeds"] = seeds;
}

void LateTurn200x200Seats2(benchmark::State& s) { late_game(s, 2, false); }
void LateFloor200x200Seats2(benchmark::State& s) { late_game(s, 2, true); }
void LateTurn200x200Seats8(benchmark::State& s) { late_game(s, 8, false); }
void LateFloor200x200Seats8(benchmark::State& s) { late_game(s, 8, true); }

BENCHMARK(LateFloor200x200Seats2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LateTurn200x200Seats2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LateFloor200x200Seats8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LateTurn200x200Seats8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
