// Seeds of the whole saved-game, AI saved-state and AI script targets: a small
// game saved by the controller's own saver, AI blocks from the block writer, and
// the scripts that ship with the game.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_script.h"
#include "ai/saved_data_buffer.h"
#include "ai/saved_state.h"
#include "control/game_controller.h"
#include "control/player_interface.h"
#include "control/saved_game.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/ai_registry.h"
#include "settings/mt_random.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db.h"
#include "settings/unit_db_file.h"
#include "settings/unit_type.h"

#include "tests/fuzz/seeds/seeds.h"

namespace {

using seeds::Bytes;
using seeds::tagged;
using seeds::write_seed;
namespace fs = std::filesystem;

// The game's own data folder, beside the tests in the source tree.
fs::path data_folder() { return fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "Data"; }

// A seat that takes every request and sends nothing: the game waits at its first turn.
class IdleSeat : public PlayerInterface {
 public:
  explicit IdleSeat(int32_t player) : PlayerInterface(player, SEAT_LOCAL_HUMAN) {}
  // The event is taken by value and left unnamed, so it is destroyed on return. The answer true
  // tells the caller that the request was taken, though nothing follows from it.
  bool start_turn(std::unique_ptr<GameEvent>) override { return true; }
  bool continue_turn() override { return true; }
  // The function that would send commands is dropped, which leaves this seat no way to send one.
  void set_send_command(SendCommandFunc) override {}
  bool do_buypoints(std::unique_ptr<GameEvent>) override { return true; }
  bool do_placement(std::unique_ptr<GameEvent>) override { return true; }
  bool do_selection(std::unique_ptr<GameEvent>) override { return true; }
};

// The stream of a small started game on the shipped databases; empty when it
// cannot be made. `rich` adds a label, a note, a treaty, a weather system and a
// unit in another's hold.
Bytes small_game_stream(bool rich) {
  const fs::path db = data_folder() / "DB";
  GameController controller;
  GameConfig& config = controller.m_config;
  // Both databases must load completely before anything is started; a partial load ends here with
  // an empty stream and no game to shut down.
  if (load_terr_db((db / "Terr" / "Veldmark" / "TerrDB.ini").c_str(), config.m_terr_db) != TerrDbLoad::complete ||
      load_unit_db((db / "Unit" / "Veldmark" / "UnitDB.ini").c_str(), config.m_unit_db) != UnitDbLoad::complete)
    return {};
  // The fixed places used further down, (3, 4) and (4, 4), must stay inside this 12 by 10 map.
  config.m_def_map_width = 12;
  config.m_def_map_height = 10;
  config.m_def_num_cities = 4;
  config.m_def_city_base_eff = 100;
  for (auto* v : {&config.m_def_wb_lw, &config.m_def_wb_ch, &config.m_def_wb_ci, &config.m_def_wb_dw,
                  &config.m_def_wb_fm, &config.m_def_wb_pr})
    *v = 50;
  config.m_rules.m_def_exp_mode = rich ? 0 : 1;
  config.m_rules.m_def_city_sel_process = 1;
  for (int i = 0; i < 2; ++i) {
    auto seat = std::make_unique<PlayerConfig>();
    seat->m_seat_index = i;
    seat->m_seat_type = SEAT_LOCAL_HUMAN;
    seat->m_name = ("Player " + std::to_string(i + 1)).c_str();
    seat->m_start_cities = 1;
    // One seat with a password and one without put both forms into the rich stream.
    if (rich && i == 1) seat->m_password = "sesame";
    config.m_players.push_back(std::move(seat));
  }
  // The factory is in place before start_game, so that the seats of the started game are idle ones
  // and no window or network is asked for.
  controller.set_seat_factory([](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
    return std::make_unique<IdleSeat>(seat.m_seat_index);
  });
  // A fixed seed makes the random numbers drawn during the start the same on each run.
  mt_seed(4711);
  if (controller.start_game() != 0) return {};

  Bytes stream;
  NamedMutex& game = controller.m_player_manager->game_mutex();
  // The game's lock is held over both the changes and the encoding, so the stream shows one
  // settled state even if the game has threads of its own.
  game.wait(INFINITE);
  // This reference is good until the game is shut down; all uses of it end before the release
  // below.
  GE& e = *controller.m_engine;
  if (rich) {
    const MapLoc here(3, 4);
    e.m_map_labels[here.key()] = "Crossing";
    e.m_terrain_notes[0][here.key()] = std::make_unique<MapNote>(0, here, "Ford");
    e.m_order_points[1].push_back(std::make_unique<OrderPoint>(77, 1, here, "Rally"));
    e.m_relations->add_treaty(0, 1, TREATY_SPOT);
    e.m_ctf_spawns.push_back(here);
    e.m_time_bank[1] = 90;
    e.m_victory_votes[1] = 1;
    e.m_new_combats[1].push_back({1, 2, 3});
    // One unit in another's hold, off the map.
    EngineUnit* host = e.register_unit(std::make_unique<EngineUnit>(e.m_unit_db, BasicId("IN"), 0, "Infantry"));
    EngineUnit* held = e.register_unit(std::make_unique<EngineUnit>(e.m_unit_db, BasicId("IN"), 0, "Infantry"));
    // The hold is recorded at both ends: the held unit points to its host, and the host lists it
    // as cargo. Setting one without the other would leave the two units in disagreement.
    held->m_my_host = host;
    host->m_cargo.push_back(held);
    e.init_weather_table();
    auto system = std::make_unique<WeatherSystem>(3);
    system->m_centre = MapLoc(4, 4);
    system->cell(1, 1) = {WEATHER_RAIN, 2};
    system->m_queue = {1, 2};
    e.m_weather_systems.push_back(std::move(system));
    WeatherRecord record;
    // The record sits on the same square as the centre of the weather system above.
    record.m_loc = MapLoc(4, 4);
    record.m_current = WEATHER_FOG;
    e.m_weather_by_turn[2].push_back(record);
  }
  // The result is kept instead of returned at once, because the lock and the running game still
  // have to be let go whether or not the encoding worked.
  const bool made = encode_saved_game_stream(controller, stream);
  // The lock is released before the shutdown, so that whatever the shutdown waits for is not held
  // up by this thread.
  game.release();
  controller.shut_down_game(true);
  // The flag decides, not the length of the stream, since a failed encoding may have left some
  // bytes in it.
  return made ? stream : Bytes{};
}

// A stream counts as readable when the decoder returns 0. It works on a fresh controller and an
// empty AI registry, so nothing carries over from the game that was saved.
bool stream_reads(const Bytes& stream) {
  GameController controller;
  const AIRegistry no_plugins;
  DecodedSavedGame decoded;
  const bool ok = decode_saved_game_stream(stream.data(), stream.size(), no_plugins, controller.m_config, decoded) == 0;
  // The engine goes first, while the controller whose configuration it was decoded with still
  // exists.
  decoded.engine.reset();
  return ok;
}

// compress_file works from one FILE to another, so both ends are memory streams and no file on
// disk is needed.
Bytes deflated(const Bytes& stream) {
  std::FILE* source = fmemopen(const_cast<uint8_t*>(stream.data()), stream.size(), "rb");
  char* packed = nullptr;
  std::size_t size = 0;
  std::FILE* target = open_memstream(&packed, &size);
  const bool ok = source && target && compress_file(source, target);
  if (source) std::fclose(source);
  // Closing the target brings packed and size up to date; the copy on the next line relies on it.
  if (target) std::fclose(target);
  Bytes out = ok ? Bytes(packed, packed + size) : Bytes{};
  std::free(packed);
  return out;
}

void saved_game_seeds(const fs::path& folder) {
  const char* state = std::getenv("XDG_STATE_HOME");
  // An unset and an empty variable are treated alike, and the last argument 1 is what lets setenv
  // replace an empty one. This comes before the first game is started, so that state files go to
  // the temporary folder and not to the user's own.
  if (!state || !*state) setenv("XDG_STATE_HOME", (fs::temp_directory_path() / "qrvl_seedgen_state").c_str(), 1);
  for (bool rich : {false, true}) {
    const Bytes stream = small_game_stream(rich);
    const std::string name = rich ? "rich" : "plain";
    // The emptiness test comes first, so a game that could not be made never reaches the decoder.
    write_seed(folder, name + "_stream", tagged(0, stream), !stream.empty() && stream_reads(stream));
    // The packed form is made from the plain game alone and gets tag 1, while the bare streams
    // have tag 0. The names come out as plain_stream, plain_file and rich_stream.
    if (!rich) write_seed(folder, name + "_file", tagged(1, deflated(stream)), !stream.empty());
  }
}

bool block_reads(const Bytes& block) {
  SavedDataBuffer in;
  in.load(static_cast<int32_t>(block.size()), block.data());
  AISavedState state;
  std::string error;
  return read_saved_state_block(in, state, error);
}

Bytes block_of(const AISavedState& state) {
  SavedDataBuffer out;
  write_saved_state(state, out);
  // The bytes are copied out because the buffer ends with this function.
  return Bytes(out.bytes(), out.bytes() + out.size());  // with its zero padding, as stored
}

void ai_state_seeds(const fs::path& folder) {
  AISavedState empty;
  const Bytes empty_block = block_of(empty);
  write_seed(folder, "empty", empty_block, block_reads(empty_block));

  // The entries refer to one another by id: unit 5 is also an explorer, a group member and part of
  // the missions, and 9 is the id in its mark, in the sighting and in the mission's target. Id 6
  // stands in the mission's list without a saved unit of its own.
  AISavedState s;
  SavedUnit unit;
  unit.id = 5;
  unit.task = 2;
  unit.marks.push_back(SavedMark{9, 1, 3});
  unit.goal = MapLoc(3, 4);
  s.units.push_back(unit);
  s.sightings.push_back(SavedSighting{9, 1, -1, 1});
  s.explorers = {5};
  SavedMission mission;
  mission.target_id = 9;
  mission.lists[2] = {5, 6};
  s.neutral_missions.push_back(mission);
  s.threatened_cities = {MapLoc(1, 1)};
  SavedRegion land;
  land.ids = {1};
  land.open = {MapLoc(2, 2)};
  land.cities = {MapLoc(3, 3)};
  s.land_masses.push_back(land);
  // The sea leaves open and cities empty where the land mass filled them, so the same structure is
  // stored both ways.
  SavedRegion sea;
  sea.ids = {2, 3};
  s.seas.push_back(sea);
  s.producer_priority = {{5, 1}};
  s.road_plans.push_back(SavedRoadPlan{MapLoc(0, 0), MapLoc(2, 0), {MapLoc(1, 0)}});
  s.groups[SG_PORTS] = {5};
  // The mission built above is used again here and in the king-of-the-hill entry, so it is stored
  // in three different surroundings.
  s.spawns.push_back(SavedSpawn{MapLoc(4, 4), 7, 5, -1, mission});
  s.koth_squares.push_back(SavedKothSquare{MapLoc(6, 6), 5});
  s.koth_missions.push_back(SavedKothMission{{MapLoc(6, 6)}, 1, mission});
  s.ctf_plan.lists[1] = {5};
  s.script.m_spare_types = {BasicId("IN")};
  s.script.m_evade_dist[BasicId("SB").Value()] = 3;
  s.script.m_type_lists[0] = {BasicId("FI")};
  RoeRule rule;
  rule.action = ROE_FE;
  rule.conditions = RoeConditions{1, {{ROE_ATTR_LVL, ROE_EQ, 3}, {ROE_ATTR_DIS, ROE_LE, 2}}};
  // This is a reference into the script's own table, so the lines below fill the entry in place;
  // they must come before block_of writes the state.
  RoeSet& set = s.script.m_roe[BasicId("DD").Value()];
  set.default_action = ROE_ME;
  set.priorities[BasicId("SS").Value()] = 4;
  // One rule has conditions and the other has none, which covers both states of the optional.
  set.rules = {rule, RoeRule{ROE_EV, std::nullopt}};
  const Bytes rich_block = block_of(s);
  write_seed(folder, "rich", rich_block, block_reads(rich_block));
}

void ai_script_seeds(const fs::path& folder) {
  const fs::path scripts = data_folder() / "AIScripts";
  for (const char* name : {"Default.qai", "Brannock.qai"}) {
    std::ifstream in(scripts / name, std::ios::binary);
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function. A script that cannot be opened gives no bytes, and the check on
    // the next line is then false.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write_seed(folder, name, bytes, !bytes.empty());
  }
  // The text mixes regular rules with odd ones: a first line ended by CR LF and the others by LF,
  // a last line with no end, a number too large for 32 bits, a negative value and a key named as
  // unknown.
  const std::string text =
      "# rules and values\r\n"
      "[BRN_ROE_DEF][DD][ME]\n"
      "[BRN_ROE_PRI][DD][SS][4]\n"
      "[BRN_ROE][DD][(A)(LVL)(EQ)(GR)(DIS)(LE)(2)(TYPE)(NE)(IN)][FE]\n"
      "[BRN_ROE][IN][(O)(PLY)(EQ)(NEUT)(HOST)(EQ)(T)][EV]\n"
      "[BRN_EVADE_DIST][(SB)(3)][(SS)(99999999999)]\n"
      "[BRN_NUM_LAND_UNITS_EXP_SIZE][0]\n"
      "[BRN_THREAT_AGE][-7]\n"
      "[BRN_NEXT_CAP_PROD][IN][AR][XX]\n"
      "[BRN_UNKNOWN][1]\n"
      "[BRN_PLAYER_NAMES][Ann][Bo]";
  write_seed(folder, "mixed.qai", Bytes(text.begin(), text.end()));
}

FUZZ_SEEDS("fuzz_saved_games", saved_game_seeds);
FUZZ_SEEDS("fuzz_ai_saved_state", ai_state_seeds);
FUZZ_SEEDS("fuzz_ai_scripts", ai_script_seeds);

}  // namespace
