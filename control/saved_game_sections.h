// The bodies of the saved game's own sections: the game set-up with its seats,
// the map, explored grids, engine units with their order queues, hard spots,
// the alliance table, drain figures, supply links, unit-id sets and victory
// countdowns. Every integer is big-endian. The databases, order points, map
// notes, statistics and pending events use the bodies the packets library
// already has.
//
// Encoders give the body (empty when it has no form). Decoders take exactly one
// body: bytes left over, a count or length that does not fit, or a value out of
// range make it malformed (false), and what they fill is then to be thrown away.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ge.h"

struct GameConfig;
struct PlayerConfig;
class AIRegistry;

inline constexpr std::size_t GAME_CONFIG_FIXED_SIZE = 388;
inline constexpr std::size_t SEAT_ENTRY_FIXED_SIZE = 60;
inline constexpr std::size_t GAME_MAP_FIXED_SIZE = 24;
inline constexpr std::size_t UNIT_RECORD_FIXED_SIZE = 100;
inline constexpr std::size_t SPOT_FIXED_SIZE = 52;
inline constexpr std::size_t ALLIANCE_TABLE_FIXED_SIZE = 32;
inline constexpr std::size_t DRAIN_STATE_SIZE = 44;
inline constexpr std::size_t SUPPLY_PAIR_SIZE = 16;

// The seat password goes as the scrambler's block keyed by the seat name; an
// AI seat carries its registry entry's versions and name.
std::size_t size_player_config(const AIRegistry& registry, const PlayerConfig& seat);
std::vector<uint8_t> encode_game_config(const AIRegistry& registry, const GameConfig& config);
// Fills a fresh configuration: the rules, settings, seats (their AI index found
// by the AI name in registry, -1 when it is not installed), the password, the
// pending events and the three texts. Seats must be numbered 0 upwards. The
// units of the pending events take their types from out's own unit database
// (what the file brought), never from another game's.
bool decode_game_config(const uint8_t* data, std::size_t len, const AIRegistry& registry, GameConfig& out);

// 24 zero bytes for no map.
std::vector<uint8_t> encode_game_map(const GameMap* map, bool global_weather);
// The same body with its u32 length, written straight onto the end of out.
bool append_game_map(const GameMap* map, bool global_weather, std::vector<uint8_t>& out);
// A map of the stored size (at most WIRE_MAX_MAP_SIDE a side, null for the empty
// body) with its weather, resources, mines, terrain and flags.
bool decode_game_map(const uint8_t* data, std::size_t len, std::unique_ptr<GameMap>& out);

std::vector<uint8_t> encode_explored_grid(const PlayerViewGrid& grid);
bool decode_explored_grid(const uint8_t* data, std::size_t len, std::unique_ptr<PlayerViewGrid>& out);

// One engine unit with its order queue. The links to host and cargo travel as
// ids; the reader hands them back for the caller to resolve.
std::vector<uint8_t> encode_unit_record(const EngineUnit& unit);
// The same body appended to out behind its u32 length, written in place; false
// (out unchanged) when it has no form.
bool append_unit_record(const EngineUnit& unit, std::vector<uint8_t>& out);
// The same length and body written at `at` into at most `room` bytes: the bytes
// written, or 0 when they do not fit or there is no form (what is there is then
// undefined).
std::size_t write_unit_record(const EngineUnit& unit, uint8_t* at, std::size_t room);
struct DecodedUnit {
  std::unique_ptr<EngineUnit> unit;
  int32_t host_id = -1;
  std::vector<int32_t> cargo_ids;
};
bool decode_unit_record(const uint8_t* data, std::size_t len, const UnitDB& db, DecodedUnit& out);

// The engine order form; 0 bytes for a kind outside 0..49.
std::size_t size_engine_order(const EngineOrder& order);

std::vector<uint8_t> encode_spot(const HardSpot& spot);
// The spot keeps its stored id.
bool decode_spot(const uint8_t* data, std::size_t len, const UnitDB& db, std::unique_ptr<HardSpot>& out);

// The rules come from the configuration when the engine has no matrix.
std::vector<uint8_t> encode_alliance_table(const RelationMatrix& table);
bool decode_alliance_table(const uint8_t* data, std::size_t len, std::unique_ptr<RelationMatrix>& out);

std::vector<uint8_t> encode_drain_state(const DrainCalculator& calc);
bool decode_drain_state(const uint8_t* data, std::size_t len, DrainCalculator& out);

std::vector<uint8_t> encode_supply_pair(const AllySupplyLink& link);
bool decode_supply_pair(const uint8_t* data, std::size_t len, std::unique_ptr<AllySupplyLink>& out);

// Ascending, duplicates kept. Ids lie below the id counter, mostly close
// together: a count per id sorts them in two sweeps unless their range is much
// wider than the list.
void sort_unit_ids(std::vector<int32_t>& ids);
// The ids in ascending order; an id that names no unit is still written.
std::vector<uint8_t> encode_unit_id_set(const std::vector<int32_t>& ids, const GE& engine);
// The set's body appended to out behind its u32 length.
void append_unit_id_set(const std::vector<int32_t>& ids, const GE& engine, std::vector<uint8_t>& out);
bool decode_unit_id_set(const uint8_t* data, std::size_t len, std::vector<int32_t>& out);

std::vector<uint8_t> encode_victory_countdowns(const std::vector<std::unique_ptr<VictoryCountdown>>& list);
bool decode_victory_countdowns(const uint8_t* data, std::size_t len,
                               std::vector<std::unique_ptr<VictoryCountdown>>& out);
