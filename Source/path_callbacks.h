// The block through which the path library asks its owner (the engine, or one
// player's model) about the map, with the work arrays of one search. One search
// at a time runs on one block.
#pragma once
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "Source/map_loc.h"

class SharedStepPrices;
class TerrDB;
class UnitDB;
class UnitType;

// The cost of a square or step that cannot be entered.
inline constexpr int32_t IMPOSSIBLE_COST = INT32_MAX;

inline constexpr int32_t PATH_MAX_LENGTH = 256;
inline constexpr int32_t PATH_MAX_NODES = 1000;

// Flag word of every step test and search.
enum PathFlags : uint16_t {
  PATH_STEP_FIRST = 0x0001,
  PATH_STEP_INNER = 0x0002,
  PATH_STEP_LAST = 0x0004,
  PATH_SHARE_FIRST = 0x0008,
  PATH_SHARE_INNER = 0x0010,
  PATH_SHARE_LAST = 0x0020,
  PATH_HOSTILE_FIRST = 0x0040,
  PATH_HOSTILE_INNER = 0x0080,
  PATH_HOSTILE_LAST = 0x0100,
  PATH_NO_WEATHER_FIRST = 0x0200,
  PATH_NO_WEATHER_INNER = 0x0400,
  PATH_NO_WEATHER_LAST = 0x0800,
  PATH_UNKNOWN_COSTS_ONE = 0x1000,
};

// The search's indexes over the node arrays: each node's slot by its square, and
// the slots of each cost level, so that neither a neighbour's lookup nor a
// level's scan walks every node. Entries of an earlier search are told apart by
// their stamp, so nothing is cleared between searches.
struct PathNodeIndex {
  // Squares go first to a direct-mapped table of 64 x 64 (a search's squares lie
  // close together, so they rarely share an entry and stay near in memory); a
  // square whose entry another holds goes to the hash table behind it.
  static constexpr int32_t kSide = 64;            // a power of two
  static constexpr int32_t kSquareSlots = 2048;   // a power of two, over twice the nodes
  static constexpr int32_t kLevels = 254;         // the levels a search can reach
  static constexpr int32_t kWords = (PATH_MAX_NODES + 63) / 64;
  // A square's entry holds its node's cost as well (costs stay below 255), so
  // that a step into a square reached more cheaply is told in one load.
  struct Direct {
    int32_t key = 0;
    uint8_t stamp = 0;
    uint8_t cost = 0;
    int16_t node = 0;
  };
  static_assert(PATH_MAX_NODES <= INT16_MAX);
  Direct direct[kSide * kSide] = {};
  uint8_t direct_stamp = 0;
  int32_t square_key[kSquareSlots] = {};
  int32_t square_node[kSquareSlots] = {};
  uint32_t square_stamp[kSquareSlots] = {};
  uint32_t stamp = 0;
  uint64_t level_nodes[kLevels][kWords] = {};  // kept empty between searches
  uint16_t level_size[kLevels] = {};           // so that an empty level is passed at once
  // When the search knows the map's shape, every square has an entry of its own
  // in row-major order instead, holding all a search keeps of the square: its
  // node and the node's cost, what stepping into it costs and whether its owner
  // knows it. A neighbour is then told in one load, with no test of whose entry
  // it is. Sized to the map at its first search; a search puts back the entries
  // it wrote. Larger maps keep the tables above.
  struct MapSquare {
    uint8_t cost = 255;     // the node's cost; 255 when the square has no node
    uint8_t have = 0;       // a bit for each price kept, and from bit 3 on whether
                            // the owner knows the square: 0 not asked, 1 no, 2 yes
    uint8_t touched = 0;    // written by the running search
    uint8_t price[3] = {};  // step costs into the square, 255 for one that cannot be taken
    int16_t node = -1;
  };
  static_assert(sizeof(MapSquare) == 8);
  static constexpr int32_t kMaxSquares = 512 * 512;
  std::vector<MapSquare> map_squares;
  std::vector<int32_t> map_touched;  // the entries the running search wrote
  // The step prices kept over several searches (SharedStepPrices, path_lib.h):
  // a few tables of one entry per square, one after the other, an entry
  // holding only while its stamp is its table's.
  struct KeptPrice {
    uint32_t stamp = 0;
    uint8_t have = 0;  // a bit for each side of the road rule kept
    uint8_t price[3] = {};
  };
  std::vector<KeptPrice> kept_prices;
  uint32_t kept_stamp = 0;  // the last stamp a table took
};

// A map's size and wrap rules.
struct PathMapShape {
  int32_t width = 0;
  int32_t height = 0;
  bool wrap_x = false;
  bool wrap_y = false;
};

struct PathCallbacks {
  int32_t (*distance)(MapLoc a, MapLoc b, void* context) = nullptr;
  uint16_t (*terrain_at)(MapLoc loc, void* context) = nullptr;
  // 0, 1 or IMPOSSIBLE_COST.
  int32_t (*weather_cost)(MapLoc loc, const UnitType* type, void* context) = nullptr;
  bool (*road_link)(MapLoc a, MapLoc b, void* context) = nullptr;
  bool (*has_road)(MapLoc loc, void* context) = nullptr;
  // Moves loc with the map's wrap rules; false when the result is off the map.
  bool (*step)(MapLoc& loc, int dx, int dy, void* context) = nullptr;
  // The unit at the level (0 and 1 asked as one), or null with owner and id -1.
  const UnitType* (*occupant_at)(int level, MapLoc loc, int32_t* owner, int32_t* out_level,
                                 int32_t* cargo_size, int32_t* unit_id, void* context) = nullptr;
  bool (*is_known)(int32_t player, MapLoc loc, void* context) = nullptr;
  bool (*known_mine)(const UnitType* type, int32_t player, MapLoc loc, void* context) = nullptr;
  bool (*is_wasteland)(MapLoc loc, void* context) = nullptr;
  bool (*allied)(int32_t a, int32_t b, void* context) = nullptr;
  // The map's shape, when step and distance are the plain rules on it (step_loc
  // and MapLoc::distance): a search then steps and measures by itself, as it does
  // for every neighbour it tries. Null, or false, when there is no map or other
  // rules hold; a search then asks step and distance.
  bool (*map_shape)(PathMapShape& shape, void* context) = nullptr;

  int32_t max_path_length = PATH_MAX_LENGTH;
  int32_t max_nodes = PATH_MAX_NODES;
  MapLoc path[PATH_MAX_LENGTH];  // the found path, written from the last entry backwards
  MapLoc node_loc[PATH_MAX_NODES];
  int32_t node_cost[PATH_MAX_NODES] = {};
  int32_t node_estimate[PATH_MAX_NODES] = {};  // cost plus distance to the goal, capped at 255
  int32_t node_dir[PATH_MAX_NODES] = {};       // back to the parent; 8 for the start
  PathNodeIndex node_index;
  const TerrDB* terr_db = nullptr;
  const UnitDB* unit_db = nullptr;
  void* context = nullptr;
  // Nodes the last search used (work state, like the arrays).
  int32_t node_count = 0;
  // The step prices the block's searches share while an owner keeps them
  // (SharedStepPrices, path_lib.h); null when each search prices its own.
  SharedStepPrices* shared_prices = nullptr;
};

// The moving unit of one query.
struct PathUnit {
  int32_t unit_id = -1;  // occupants with this id are the mover itself
  int32_t level = 3;
  int32_t owner = -1;
  const UnitType* type = nullptr;
  const UnitType* carrier_type = nullptr;  // outermost carrier, null when not carried
  bool carrier_landed = false;
  int32_t cargo_size = 0;
  const std::set<int32_t>* avoid = nullptr;  // location keys a search must not enter
};

// The square a step under test starts from.
struct StepOrigin {
  MapLoc loc;
  bool road = false;           // has a road and the owner knows the square
  uint16_t category = 0xFFFF;  // terrain category id; 0xFFFF when not known
};
