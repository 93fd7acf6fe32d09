// Path search for one moving unit over whatever map its owner's callbacks
// describe: the cheapest path, the nearest own carrier within reach, and the cost
// of one step. The search allocates nothing: its work arrays are the block's.
#pragma once
#include <cstdint>
#include <vector>

#include "Source/map_loc.h"
#include "Source/path_callbacks.h"

// Cheapest path from start to goal. Delivers the cost and appends the squares
// after the start (the goal last); tolerance 0 means the goal itself must be
// reached. False, with the cost IMPOSSIBLE_COST, when there is none within the
// limits (256 squares, 999 nodes, a cost of min(4 x distance x speed, 254)).
bool find_path(const PathUnit& unit, uint16_t flags, MapLoc start, MapLoc goal,
               std::vector<MapLoc>& path, int32_t& cost, int32_t tolerance, PathCallbacks& cb);

// The square of the cheapest own carrier that can take the unit in, searched in
// rings around centre; NOLOC when there is none.
MapLoc find_nearest_base(const PathUnit& unit, int32_t moves_left, int32_t fuel_turns, MapLoc centre,
                         bool needs_refuel, bool charge_carrier_speed, PathCallbacks& cb);

// The base a unit heading home makes for: the nearest that refuels it, else the
// nearest at all, else the nearest counting the carrier's own speed. Answers as
// those three searches would, searching each candidate's path once.
MapLoc find_home_base(const PathUnit& unit, int32_t moves_left, int32_t fuel_turns, MapLoc centre,
                      PathCallbacks& cb);

// The engine's cost of one step from where the unit stands, or IMPOSSIBLE_COST.
int32_t step_cost(const int32_t* unit_id, const int32_t* owner, const UnitType* type,
                  const UnitType* carrier_type, int32_t level, MapLoc from, MapLoc to,
                  const PathCallbacks& cb, bool skip_weather);

// One step of a search: avoid set, wasteland, unknown squares and mines, then the
// move check. Exposed for the engine's own path checks.
int32_t step_edge_cost(const PathUnit& unit, uint16_t flags, const StepOrigin& origin, MapLoc target,
                       const PathCallbacks& cb);

// While one lives, the searches of its block keep what their inner steps cost
// and answer from it, for every later search of a unit that prices its inner
// steps alike (the same type, level, owner, carrier and cargo, and flags that
// treat inner steps alike): a search still makes every draw and every node it
// would, it only asks the move check less. Only squares where no unit stands
// are kept, as their price is the same for every mover of the kind. The owner
// keeps one only over searches between which nothing on the map changes as
// its player sees it; when it is given a counter, a change of the counter
// forgets every price. A block keeps the outermost one; an inner one leaves it
// be. The prices live in the block's node index, so opening one allocates
// nothing once the map's tables exist.
class SharedStepPrices {
 public:
  explicit SharedStepPrices(PathCallbacks& cb, const uint64_t* epoch = nullptr);
  ~SharedStepPrices();
  SharedStepPrices(const SharedStepPrices&) = delete;
  SharedStepPrices& operator=(const SharedStepPrices&) = delete;

  // The prices of one kind of mover.
  struct Table {
    bool used = false;
    const UnitType* type = nullptr;
    int32_t level = 0;
    int32_t owner = 0;
    const UnitType* carrier = nullptr;
    bool carrier_landed = false;
    int32_t cargo = 0;
    uint16_t bits = 0;
    uint32_t stamp = 0;
    PathNodeIndex::KeptPrice* entries = nullptr;  // by square, row-major
  };
  // The table for the unit and flags of a search over a map of the given
  // squares, or null.
  Table* table_for(const PathUnit& unit, uint16_t flags, int64_t squares);

 private:
  static constexpr int kTables = 4;
  void forget();

  PathCallbacks& cb_;
  bool owner_ = false;
  const uint64_t* epoch_ = nullptr;
  uint64_t seen_epoch_ = 0;
  Table tables_[kTables];
  int next_ = 0;  // the table a new kind of mover takes next
};
