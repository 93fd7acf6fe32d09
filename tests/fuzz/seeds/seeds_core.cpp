// Seeds of the transport, command, lobby, saved-game section and map targets.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Source/commands.h"
#include "control/saved_game_sections.h"
#include "control/socket_manager.h"
#include "engine/game_config.h"
#include "packets/command_packets.h"
#include "packets/map_file.h"
#include "packets/pregame_packets.h"
#include "settings/ai_registry.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

#include "tests/fuzz/seeds/seeds.h"

namespace {

using seeds::Bytes;
using seeds::tagged;
using seeds::write_seed;
namespace fs = std::filesystem;

// Builds two seeds: one chat fragment alone, and a stream of four fragments back to back that
// begins with that same chat. One header is reused, so a field not set again carries over: the
// command fragments still have sender socket 7. No decoder is run here; write_seed would refuse
// only empty bytes.
void fragment_seeds(const fs::path& folder) {
  Bytes stream;
  const std::string text = "hello";
  FragmentHeader header;
  header.m_sequence = 1;
  header.m_first = 1;
  header.m_last = 1;
  header.m_type = NET_CHAT;
  header.m_sender_socket = 7;
  header.m_length = static_cast<uint32_t>(text.size());
  auto chat = Fragment::build(header, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  write_seed(folder, "chat", chat->bytes());
  stream = chat->bytes();

  // A message of two fragments, then a keep-alive without data.
  const Bytes payload(FRAGMENT_MAX_DATA + 10, 0x5a);
  // FRAGMENT_MAX_DATA + 10 bytes need two fragments. Both carry first 2 and last 3, the range of
  // the whole message, while their own sequence numbers are 2 and 3 and their lengths are the
  // maximum and 10.
  header.m_type = NET_COMMAND;
  header.m_first = 2;
  header.m_last = 3;
  header.m_sequence = 2;
  header.m_length = FRAGMENT_MAX_DATA;
  auto part1 = Fragment::build(header, payload.data(), FRAGMENT_MAX_DATA);
  header.m_sequence = 3;
  header.m_length = 10;
  // Only the second part is marked, so the stream holds the field both clear and set.
  header.m_resend = 1;
  auto part2 = Fragment::build(header, payload.data() + FRAGMENT_MAX_DATA, 10);
  // Without this reset the keep-alive would inherit length 10, the resend mark and the sequence
  // range of the command, though it has no data.
  header = FragmentHeader{};
  header.m_type = NET_KEEP_ALIVE;
  auto keep_alive = Fragment::build(header, nullptr, 0);
  for (const auto* f : {part1.get(), part2.get(), keep_alive.get()})
    stream.insert(stream.end(), f->bytes().begin(), f->bytes().end());
  write_seed(folder, "stream", stream);
}

// Takes commands of several classes through the one packet encoder and keeps a body only if the
// decoder gives back an object. Files are named after the command type number, so a second command
// of a type already in the list would overwrite the first one's seed.
void command_seeds(const fs::path& folder) {
  std::vector<std::unique_ptr<Command>> commands;
  commands.push_back(std::make_unique<Command>(CMD_END_TURN, 1));
  commands.push_back(std::make_unique<IdListCommand>(CMD_WAKE, 2, std::vector<int32_t>{3, 4, 5}));
  commands.push_back(std::make_unique<TransferCommand>(CMD_TRANSFER, 1, 10, 11, 12));
  commands.push_back(std::make_unique<RenameCommand>(1, 42, "Vanguard"));
  commands.push_back(std::make_unique<GiftCommand>(3, 4, 99));
  commands.push_back(std::make_unique<MessageCommand>(0, "ceasefire?", std::vector<int32_t>{1, 2}));
  commands.push_back(std::make_unique<ValueCommand>(CMD_VIEW_SEAT, 2, 5));
  // Built outside the list because the purchase needs the derived type; once moved in, it is
  // reachable only as a Command.
  auto buy = std::make_unique<BuyUnitsCommand>(1);
  buy->add_purchase(BasicId{}, 3);
  commands.push_back(std::move(buy));
  for (const auto& command : commands) {
    const Bytes body = encode_command_packet(*command);
    write_seed(folder, "type" + std::to_string(command->m_command_type), body,
               decode_command_packet(body.data(), body.size()) != nullptr);
  }
}

// Each body goes behind the selector that picks its reader in the target, so these numbers must
// stay in step with the target's own. The login and the unit type are decoded here before they are
// written; the others are stored as encoded.
void lobby_seeds(const fs::path& folder) {
  LoginRequest login;
  login.m_network_version = 3;
  login.m_seat_name = "North";
  login.m_scrambled_password = {1, 2, 3, 4, 5, 6, 7, 8};
  login.m_game_password = "open sesame";
  // The body is kept apart from its tagged form because the decoder must not see the selector
  // byte. The login must also compare equal after decoding, not merely be accepted.
  const Bytes login_body = encode_login_packet(login);
  LoginRequest login_back;
  write_seed(folder, "login", tagged(0, login_body),
             decode_login_packet(login_body.data(), login_body.size(), login_back) && login_back == login);
  write_seed(folder, "status", tagged(1, encode_u32_packet(12)));
  write_seed(folder, "chat", tagged(2, encode_string_packet("good luck, have fun")));
  write_seed(folder, "file_request", tagged(3, encode_file_request("tank.bmp")));

  UnitDB units;
  write_seed(folder, "unit_db_header", tagged(4, encode_unit_db_header(units)));
  IconSet icons(2, "tank.bmp");
  // A null image makes the encoder write a set in which one picture is missing.
  icons.images[1] = nullptr;
  write_seed(folder, "icon_set", tagged(5, encode_icon_set(icons)));
  UnitType type;
  UnitType::set_string(type.long_name, "Light Tank");
  UnitType::set_string(type.short_name, "Tank");
  UnitType::set_string(type.move_sound, "tracks.wav");
  const Bytes type_body = encode_unit_type(type);
  std::unique_ptr<UnitType> type_back;
  // Any result other than ok counts as a refusal.
  write_seed(folder, "unit_type", tagged(6, type_body),
             decode_unit_type(type_body.data(), type_body.size(), type_back) == LobbyDecode::ok);
  TerrDB terrain;
  write_seed(folder, "terrain_db_header", tagged(7, encode_terrain_db_header(terrain)));
  const TerrainCategory category('g', TCT_LAND, 0, 4, "Grass", "Open ground", {'f'}, "grass.bmp", 20, 160, 30);
  write_seed(folder, "terrain_category", tagged(8, encode_terrain_category(category)));
}

// Uses selectors 0, 1, 2, 4 and 5, with two seeds for 0: a 6 by 4 map and no map at all. The map
// and the game configuration are read back before they are written.
void section_seeds(const fs::path& folder) {
  GameMap map(6, 4, true, false);
  const Bytes map_body = encode_game_map(&map, false);
  std::unique_ptr<GameMap> map_back;
  write_seed(folder, "map", tagged(0, map_body), decode_game_map(map_body.data(), map_body.size(), map_back));
  // A null map must still encode to some bytes, as the same reader has to handle a game without
  // one.
  write_seed(folder, "no_map", tagged(0, encode_game_map(nullptr, false)));
  const PlayerViewGrid grid(6, 4, false);
  write_seed(folder, "explored", tagged(1, encode_explored_grid(grid)));
  const RelationMatrix relations(true, true, false, true, true, false, true);
  write_seed(folder, "alliances", tagged(2, encode_alliance_table(relations)));
  std::vector<std::unique_ptr<VictoryCountdown>> countdowns;
  countdowns.push_back(std::make_unique<VictoryCountdown>());
  countdowns.back()->m_player = 1;
  countdowns.back()->m_condition = 2;
  countdowns.back()->m_deadline = 30;
  write_seed(folder, "countdowns", tagged(4, encode_victory_countdowns(countdowns)));
  const AIRegistry registry;
  const GameConfig config;
  // The configuration is encoded and decoded against the same registry, here an empty one.
  const Bytes config_body = encode_game_config(registry, config);
  GameConfig config_back;
  write_seed(folder, "game_config", tagged(5, config_body),
             decode_game_config(config_body.data(), config_body.size(), registry, config_back));
}

// Writes map files straight into the corpus folder, since write_map_body wants an open file. That
// bypasses write_seed, so the .bin ending and the failure count are handled here.
void map_seeds(const fs::path& folder) {
  TerrDB terrain;
  // The numbers after the kind are the first terrain number and how many follow: grass covers 0 to
  // 3, water 4 and 5. Grid values have to fall in these ranges to belong to a category.
  terrain.add_category(new TerrainCategory('g', TCT_LAND, 0, 4, "Grass", "", {}, "grass.bmp", 0, 0, 0));
  terrain.add_category(new TerrainCategory('w', TCT_WATER, 4, 2, "Water", "", {}, "water.bmp", 0, 0, 0));
  MapBody body;
  body.width = 5;
  body.height = 3;
  body.wrap_x = true;
  // The grid is indexed by column, then row: 5 columns of 3. Terrain 1 makes them grass, and the
  // next line turns the last column into water with 4, 5, 4. The locations below stay within x 0
  // to 4 and y 0 to 2.
  body.grid.assign(5, std::vector<uint16_t>(3, 1));
  body.grid[4] = {4, 5, 4};
  body.resources[MapLoc(1, 1).key()] = 50;
  body.roads = {MapLoc(0, 0), MapLoc(1, 0)};
  body.koth_squares = {MapLoc(2, 2)};
  body.labels[MapLoc(3, 1).key()] = "Ford";
  // The order matters: body is shared by both rounds, and the city and database name added in the
  // second are not taken out again, so the plain map must come first.
  for (bool with_units : {false, true}) {
    if (with_units) {
      body.unit_db_name = "Standard";
      MapCity city;
      city.unit_id = 1;
      city.loc = MapLoc(2, 1);
      city.level = 3;
      city.capital = true;
      city.name = "Harrowgate";
      body.units.push_back(city);
    }
    const fs::path path = folder / (with_units ? "with_city.bin" : "plain.bin");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A failed open leaves ok false without calling the writer, so both kinds of failure end in
    // the one message.
    const bool ok = file && write_map_body(file, terrain, body);
    if (file) std::fclose(file);
    if (!ok) {
      std::fprintf(stderr, "seed %s: cannot write\n", path.c_str());
      seeds::count_failure();
    }
  }
}

// The string is the sub-folder that main creates and hands to the maker; makers of this file run
// in the order of these lines.
FUZZ_SEEDS("fuzz_fragments", fragment_seeds);
FUZZ_SEEDS("fuzz_command_packets", command_seeds);
FUZZ_SEEDS("fuzz_lobby_bodies", lobby_seeds);
FUZZ_SEEDS("fuzz_saved_game_sections", section_seeds);
FUZZ_SEEDS("fuzz_map_files", map_seeds);

}  // namespace
