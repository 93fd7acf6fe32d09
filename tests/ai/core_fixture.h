// Shared helpers of the AI player tests: a small unit and terrain database, a game
// state on a small map, and a command sink that records what the AI sends and
// answers with scripted result codes.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Source/commands.h"
#include "Source/game_snapshot.h"
#include "Source/game_unit.h"
#include "Source/map_loc.h"
#include "settings/basic_id.h"

class UnitDB;
class TerrDB;
class Command;

namespace aicore {

// Types: CI city, IN land only (2 points), DD sea only (1 point), SA orbital
// satellite, SU sea only, FR ground (free), TR ground. Kept for the whole run:
// records resolve their types through it.
const UnitDB& unit_db();
// Terrain: 'W' water (number 0), 'L' land (number 1), the blank category (2..17).
const TerrDB& terrain_db();
inline constexpr uint16_t kWater = 0;
inline constexpr uint16_t kLand = 1;
inline constexpr uint16_t kUnknown = 2;

std::unique_ptr<GameUnit> own_unit(int32_t id, const char* type, int32_t owner, MapLoc loc,
                                   const char* name = "unit");
std::unique_ptr<GameUnit> sighted_unit(int32_t id, const char* type, int32_t owner, MapLoc loc,
                                       const char* name = "seen");

// A map of width x height, land except the columns from water_from on.
std::unique_ptr<GameSnapshot> make_state(int32_t player, int32_t width, int32_t height, int32_t water_from);

struct SentCommand {
  int32_t type = -1;
  int32_t player = -1;
  std::vector<UnitPurchase> purchases;  // 17
  BasicId unit_type;                    // 18
  bool flag = false;                    // 18, 19
  MapLoc loc;                           // 18, 19
};

// The recording sink: every command is recorded; the answer is the front of
// answers (popped), else 0.
struct CommandLog {
  std::vector<SentCommand> sent;
  std::deque<int> answers;
};
CommandLog& command_log();
int record_command(Command* command);

}  // namespace aicore
