// Saving and loading a 200 x 200 game with 5000 and 20000 units: the share of
// the time the sections' encoding takes against zlib's deflate of the same
// bytes, its growth with the units, and loading against one inflate and one
// decode of the same file; each beside the most it may be.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Source/engine_object.h"
#include "Source/game_unit.h"
#include "control/game_controller.h"
#include "control/saved_game.h"
#include "engine/ge.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The source tree's databases, found from this file's own path.
std::string data_folder() {
  // Relies on the compiler giving a path that contains "/bench/", and on the source tree still
  // being there at run time. The last "/bench/" is cut, so /src/bench/control/save_bench.cpp gives
  // /src/Data/DB/.
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/bench/")) + "/Data/DB/";
}

// On false the controller may be left partly filled, so callers give up on it. The databases, map
// size and seats go into the config before the engine is constructed from it.
bool build_game(GameController& controller, int units) {
  GameConfig& config = controller.m_config;
  const std::string data = data_folder();
  if (load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), config.m_terr_db) != TerrDbLoad::complete) return false;
  if (load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), config.m_unit_db) != UnitDbLoad::complete) return false;
  config.m_def_map_width = 200;
  config.m_def_map_height = 200;
  for (int i = 0; i < 4; ++i) {
    auto seat = std::make_unique<PlayerConfig>();
    seat->m_seat_index = i;
    seat->m_seat_type = SEAT_LOCAL_HUMAN;
    seat->m_name = ("Player " + std::to_string(i + 1)).c_str();
    config.m_players.push_back(std::move(seat));
  }
  controller.m_engine = std::make_unique<RRGE>(config);
  GE& e = *controller.m_engine;
  if (e.setup_game() != 0) return false;
  // Comes after setup_game, so the units below are placed on this map.
  e.set_map(std::make_unique<GameMap>(200, 200, false, false));
  const BasicId type("IN");
  for (int i = 0; i < units; ++i) {
    auto unit = std::make_unique<EngineUnit>(e.m_unit_db, type, i % 4, "Infantry");
    // Both coordinates repeat every 200 units, so the units share 200 squares: 25 on each with
    // 5000 units, 100 with 20000. Since 200 is a multiple of 4, units that share a square also
    // share an owner; units 0 and 200 both stand at (0, 0) for player 0.
    unit->m_loc = MapLoc((i * 7) % 200, (i * 13) % 200);
    // The engine takes ownership here and unit is empty afterwards, so the returned pointer is the
    // one to use.
    EngineUnit* placed = e.register_unit(std::move(unit));
    e.add_to_category(LOC_GROUND, placed);
  }
  return true;
}

// What a decode changes of the process-wide values, put back afterwards.
struct GlobalsSnapshot {
  const UnitDB* db = current_unit_db;
  uint32_t next_id = next_object_id;
  ~GlobalsSnapshot() {
    set_current_unit_db(db);
    set_next_object_id(next_id);
  }
};

// The floor of loading: the file inflated once and its stream decoded once
// into objects of their own.
double decode_once_seconds(GameController& controller, const std::vector<uint8_t>& stream) {
  // Declared first and so destroyed last: the globals are put back after the decoded objects are
  // gone, on the failure return too.
  GlobalsSnapshot keep;
  const auto start = Clock::now();
  auto config = std::make_unique<GameConfig>();
  DecodedSavedGame decoded;
  if (decode_saved_game_stream(stream.data(), stream.size(), controller.m_config.m_ai_registry, *config, decoded) != 0)
    return -1;
  // The engine goes before the config it was decoded with, and both are freed inside the timed
  // span.
  decoded.engine.reset();
  config.reset();
  return seconds_since(start);
}

void BM_SaveAndLoad200x200(benchmark::State& state) {
  GameController controller;
  if (!build_game(controller, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the game could not be built");
    return;
  }
  // mkdtemp overwrites the X's in place, so this must be a writable array, and it must outlive
  // folder, which points into it.
  char folder_template[] = "/tmp/quorvale-save-bench-XXXXXX";
  const char* folder = mkdtemp(folder_template);
  if (!folder) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/bench.qsg";

  double encode = 0, deflate_only = 0, save = 0, load = 0, inflate_only = 0, decode_only = 0;
  std::size_t stream_bytes = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    std::vector<uint8_t> stream;
    benchmark::DoNotOptimize(encode_saved_game_stream(controller, stream));
    encode += seconds_since(start);
    stream_bytes = stream.size();

    // Sized for the worst case and allocated before the clock restarts, so only the compression is
    // timed. packed_size passes the capacity in and receives the compressed length.
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(stream.size())));
    uLongf packed_size = static_cast<uLongf>(packed.size());
    start = Clock::now();
    compress2(packed.data(), &packed_size, stream.data(), static_cast<uLong>(stream.size()), Z_DEFAULT_COMPRESSION);
    deflate_only += seconds_since(start);

    start = Clock::now();
    if (controller.save_game(folder, "bench.qsg") != 0) state.SkipWithError("save failed");
    save += seconds_since(start);
    start = Clock::now();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> inflated;
    if (!file || inflate_file(file, inflated) != 0) state.SkipWithError("inflate failed");
    // SkipWithError does not leave the loop body, so a failed open still reaches this line.
    if (file) std::fclose(file);
    inflate_only += seconds_since(start);
    const double decoded = decode_once_seconds(controller, inflated);
    if (decoded < 0) state.SkipWithError("decode failed");
    decode_only += decoded;

    start = Clock::now();
    if (controller.load_game(path.c_str()) != 0) state.SkipWithError("load failed");
    load += seconds_since(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["stream_MiB"] = static_cast<double>(stream_bytes) / (1 << 20);
  state.counters["encode_ms"] = 1000 * encode / n;
  state.counters["deflate_ms"] = 1000 * deflate_only / n;
  // With 5 ms of encoding and 95 ms of deflate this is 0.05. The _max counters are only printed
  // beside the figures; nothing here enforces them.
  state.counters["encode_share"] = encode / (encode + deflate_only);
  state.counters["encode_share_max"] = 0.10;
  state.counters["save_ms"] = 1000 * save / n;
  state.counters["load_ms"] = 1000 * load / n;
  state.counters["inflate_ms"] = 1000 * inflate_only / n;
  state.counters["decode_ms"] = 1000 * decode_only / n;
  state.counters["load_floor_ms"] = 1000 * (inflate_only + decode_only) / n;
  state.counters["load_to_floor"] = load / (inflate_only + decode_only);
  state.counters["load_to_floor_max"] = 1.5;
  // The encoding's growth from the 5000-unit game of this run to the 20000-unit
  // one: about in step with the units.
  static double smallest_units = 0, smallest_encode = 0;
  const auto units = static_cast<double>(state.range(0));
  // The statics outlive one run, so the smallest game seen so far is the baseline. If 5000 units
  // take 10 ms and 20000 take 42 ms, the growth is 4.2. When 20000 runs alone it becomes the
  // baseline and no growth is reported.
  if (smallest_units == 0 || units <= smallest_units) {
    smallest_units = units;
    smallest_encode = encode / n;
  } else if (smallest_encode > 0) {
    state.counters["encode_growth"] = (encode / n) / smallest_encode;
    state.counters["encode_growth_max"] = 4.4;
  }
  controller.shut_down_game(true);
  // The file goes first because rmdir removes only an empty folder.
  std::remove(path.c_str());
  rmdir(folder);
}
// 5000 is registered ahead of 20000 so that its baseline exists when the larger game runs.
BENCHMARK(BM_SaveAndLoad200x200)->ArgName("units")->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

namespace {

// The stream alone, for profiling the sections' encoding.
void BM_EncodeSavedGameStream(benchmark::State& state) {
  GameController controller;
  if (!build_game(controller, static_cast<int>(state.range(0)))) {
    state.SkipWithError("the game could not be built");
    return;
  }
  // No iteration count is fixed for this benchmark, so the library picks one and may call the
  // function more than once; building the game stays outside the timed loop.
  for (auto _ : state) {
    std::vector<uint8_t> stream;
    benchmark::DoNotOptimize(encode_saved_game_stream(controller, stream));
  }
  controller.shut_down_game(true);
}
BENCHMARK(BM_EncodeSavedGameStream)->ArgName("units")->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
