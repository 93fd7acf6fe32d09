#include "Source/path_lib.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <memory>
#include <cstdlib>

#include "Source/check_move.h"
#include "Source/path_terrain.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

constexpr int32_t kLevelCap = 254;     // highest cost limit and first level
constexpr int32_t kEstimateCap = 255;  // estimates never exceed this
constexpr uint16_t kBaseFlags = PATH_UNKNOWN_COSTS_ONE;  // a base search's paths

int plain_axis(int a, int b) { return std::abs(a - b); }

// min of the two axis differences, without wrap: 0 on the goal's row or column.
int straightness(MapLoc a, MapLoc goal) {
  return std::min(plain_axis(a.x, goal.x), plain_axis(a.y, goal.y));
}

// The usable sizes of the block's arrays, whatever its limits say.
int32_t node_capacity(const PathCallbacks& cb) {
  return std::clamp(cb.max_nodes, 0, PATH_MAX_NODES);
}
int32_t path_capacity(const PathCallbacks& cb) {
  return std::clamp(cb.max_path_length, 0, PATH_MAX_LENGTH);
}

// Step costs remembered by square, a few per square. Direct-mapped, so that a
// search's neighbouring squares stay near each other in memory; a square that
// takes another's entry starts it afresh. begin() forgets everything. A cost
// is kept in a byte: no search affords more than its highest limit, so every
// cost above that (or below nothing) is kept as one that cannot be taken.
template <int kPerSquare>
struct SquareCosts {
  static constexpr int32_t kSide = 64;  // a power of two
  static constexpr uint8_t kUntakable = 255;
  static_assert(kLevelCap < kUntakable && kPerSquare <= 8);
  struct Square {
    int32_t loc = -1;
    uint8_t stamp = 0;
    uint8_t have = 0;  // a bit per cost
    uint8_t known = 0;  // whether the owner knows the square: 0 not asked, 1 no, 2 yes
    uint8_t cost[kPerSquare] = {};
  };
  Square squares[kSide * kSide];
  uint8_t current = 0;

  void begin() {
    if (++current == 0) {
      for (Square& q : squares) q.stamp = 0;
      current = 1;
    }
  }
  Square& square(MapLoc loc) { return squares[(loc.x & (kSide - 1)) | ((loc.y & (kSide - 1)) * kSide)]; }
  // The remembered cost n of the square, or false.
  bool find(MapLoc loc, int n, int32_t& out) {
    const Square& q = square(loc);
    if (q.stamp != current || q.loc != loc.key() || !((q.have >> n) & 1u)) return false;
    out = q.cost[n] == kUntakable ? IMPOSSIBLE_COST : q.cost[n];
    return true;
  }
  // The square's entry, started afresh unless it is the square's already.
  Square& claim(MapLoc loc) {
    Square& q = square(loc);
    if (q.stamp != current || q.loc != loc.key()) {
      q.stamp = current;
      q.loc = loc.key();
      q.have = 0;
      q.known = 0;
    }
    return q;
  }
  void keep(MapLoc loc, int n, int32_t c) {
    Square& q = claim(loc);
    q.cost[n] = c >= 0 && c < kUntakable ? static_cast<uint8_t>(c) : kUntakable;
    q.have = static_cast<uint8_t>(q.have | (1u << n));
  }
};

// Inner step costs remembered over the searches of one base query, by origin
// square and direction: they all ask for one unit from one square with one flag
// word while nothing moves, so a step that is neither the first nor the last
// costs what it cost before.
struct StepMemo : SquareCosts<8> {
  // The query the memo serves; a search of any other asks the step itself.
  const PathUnit* unit = nullptr;
  const PathCallbacks* cb = nullptr;
  uint16_t flags = 0;
  MapLoc start;

  void begin(const PathUnit& u, const PathCallbacks& c, uint16_t f, MapLoc s) {
    SquareCosts::begin();
    unit = &u;
    cb = &c;
    flags = f;
    start = s;
  }
  void end() { unit = nullptr; cb = nullptr; }
  bool serves(const PathUnit& u, const PathCallbacks& c, uint16_t f, MapLoc s) const {
    return unit == &u && cb == &c && flags == f && start == s;
  }
};

StepMemo& step_memo() {
  static thread_local std::unique_ptr<StepMemo> memo = std::make_unique<StepMemo>();
  return *memo;
}

// Inner step costs by target square over one search. Nothing moves during a
// search and its inner steps share one flag word, so an inner step's cost
// depends on where it starts only through the road rule: each square is priced
// once for each way of standing next to it (off a road, on a road over
// crossable terrain, on a road over terrain the unit cannot cross).
using TargetCosts = SquareCosts<3>;

TargetCosts& target_costs() {
  static thread_local std::unique_ptr<TargetCosts> costs = std::make_unique<TargetCosts>();
  return *costs;
}

// The flag bits and step bits that decide what an inner step costs.
constexpr uint16_t kInnerStepBits = PATH_STEP_FIRST | PATH_STEP_INNER | PATH_STEP_LAST | PATH_SHARE_INNER |
                                    PATH_HOSTILE_INNER | PATH_NO_WEATHER_INNER | PATH_UNKNOWN_COSTS_ONE;

}  // namespace

SharedStepPrices::SharedStepPrices(PathCallbacks& cb, const uint64_t* epoch) : cb_(cb) {
  if (cb.shared_prices) return;
  owner_ = true;
  epoch_ = epoch;
  seen_epoch_ = epoch ? *epoch : 0;
  cb.shared_prices = this;
}

SharedStepPrices::~SharedStepPrices() {
  if (owner_) cb_.shared_prices = nullptr;
}

void SharedStepPrices::forget() {
  for (Table& t : tables_) t.used = false;
}

SharedStepPrices::Table* SharedStepPrices::table_for(const PathUnit& unit, uint16_t flags, int64_t squares) {
  if (!owner_ || squares <= 0) return nullptr;
  if (epoch_ && *epoch_ != seen_epoch_) {
    seen_epoch_ = *epoch_;
    forget();
  }
  const uint16_t bits = static_cast<uint16_t>((flags | PATH_STEP_INNER) & kInnerStepBits);
  for (Table& t : tables_)
    if (t.used && t.type == unit.type && t.level == unit.level && t.owner == unit.owner &&
        t.carrier == unit.carrier_type && t.carrier_landed == unit.carrier_landed && t.cargo == unit.cargo_size &&
        t.bits == bits)
      return &t;
  PathNodeIndex& x = cb_.node_index;
  const std::size_t size = static_cast<std::size_t>(squares) * kTables;
  if (x.kept_prices.size() != size) {
    x.kept_prices.assign(size, PathNodeIndex::KeptPrice{});
    x.kept_stamp = 0;
  }
  // Every table taken gets a stamp of its own, so no entry of an earlier one holds.
  if (++x.kept_stamp == 0) {
    for (PathNodeIndex::KeptPrice& e : x.kept_prices) e.stamp = 0;
    x.kept_stamp = 1;
  }
  const int slot = next_;
  next_ = (next_ + 1) % kTables;
  Table& t = tables_[slot];
  t = Table{true, unit.type, unit.level, unit.owner, unit.carrier_type, unit.carrier_landed, unit.cargo_size, bits,
            x.kept_stamp, x.kept_prices.data() + static_cast<std::size_t>(squares) * slot};
  return &t;
}

namespace {

// A kept inner step price, or false.
bool find_kept(const SharedStepPrices::Table& t, int32_t at, int side, int32_t& c) {
  const PathNodeIndex::KeptPrice& e = t.entries[at];
  if (e.stamp != t.stamp || !((e.have >> side) & 1)) return false;
  c = e.price[side] == TargetCosts::kUntakable ? IMPOSSIBLE_COST : e.price[side];
  return true;
}

void keep_kept(SharedStepPrices::Table& t, int32_t at, int side, int32_t c) {
  PathNodeIndex::KeptPrice& e = t.entries[at];
  if (e.stamp != t.stamp) {
    e.stamp = t.stamp;
    e.have = 0;
  }
  e.price[side] = c >= 0 && c < TargetCosts::kUntakable ? static_cast<uint8_t>(c) : TargetCosts::kUntakable;
  e.have = static_cast<uint8_t>(e.have | (1u << side));
}

// The directions a node tries, by the number drawn (0 to 7) and the way back
// to its parent (8 for none): from the drawn one plus one on, round the
// compass, leaving out the way back.
struct DirOrders {
  uint8_t order[8][9][8] = {};
};
constexpr DirOrders make_dir_orders() {
  DirOrders o;
  for (int drawn = 0; drawn < 8; ++drawn)
    for (int back = 0; back <= 8; ++back) {
      int m = 0;
      for (int n = 1; n <= 8; ++n) {
        const int r = (drawn + n) & 7;
        if (r != back) o.order[drawn][back][m++] = static_cast<uint8_t>(r);
      }
    }
  return o;
}
constexpr DirOrders kDirOrders = make_dir_orders();

// Which branch of the move check's road rule a step from the origin takes.
int road_variant(const UnitType& type, const StepOrigin& origin) {
  if (!origin.road || !type.uses_roads || !type.is_ground_level()) return 0;
  return type.move_cost_of(origin.category) == IMPOSSIBLE_COST ? 2 : 1;
}

int32_t priced_step(const PathUnit& unit, uint16_t flags, const StepOrigin& origin, MapLoc target, bool known,
                    const PathCallbacks& cb);

struct Search {
  const PathUnit& unit;
  uint16_t flags;
  MapLoc start;
  MapLoc goal;
  int32_t tolerance;
  PathCallbacks& cb;
  int32_t level = 0;
  int32_t limit = 0;
  int32_t count = 0;
  int32_t found = -1;
  StepMemo* memo = nullptr;  // set when the search belongs to the memo's query
  TargetCosts* targets = nullptr;
  SharedStepPrices::Table* shared = nullptr;  // inner step prices kept over searches
  bool plain = false;  // shape holds the map's rules: no call per step
  PathMapShape shape{};
  uint32_t inland_width = 0;  // a square x with x - 1 below this lies away from both side edges
  uint32_t inland_height = 0;
  // The entries by square, when the map's shape is known (null if not), and
  // how far a step in each direction moves in them.
  PathNodeIndex::MapSquare* map = nullptr;
  int32_t row = 0;
  int32_t step_offset[8] = {};

  bool step_to(MapLoc& loc, int dir) const {
    if (plain) return step_loc(loc, XDir(dir), YDir(dir), shape.width, shape.height, shape.wrap_x, shape.wrap_y);
    return cb.step(loc, XDir(dir), YDir(dir), cb.context);
  }
  // Whether the owner knows the square, asked once a search: a node's square
  // is asked when a step into it is priced and again when it is expanded.
  bool known_at(MapLoc loc) {
    if (map) {
      const int32_t at = square_at(loc);
      entry(at);
      return known_here(loc, at);
    }
    TargetCosts::Square& q = targets->claim(loc);
    if (q.known == 0) q.known = cb.is_known(unit.owner, loc, cb.context) ? 2 : 1;
    return q.known == 2;
  }
  int32_t distance_to_goal(MapLoc loc) const {
    if (plain) return goal.distance(loc, shape.wrap_x, shape.wrap_y, shape.width, shape.height);
    return cb.distance(goal, loc, cb.context);
  }

  void move_slot(int32_t from, int32_t to) {
    leave_level(from);
    cb.node_loc[to] = cb.node_loc[from];
    cb.node_cost[to] = cb.node_cost[from];
    cb.node_estimate[to] = cb.node_estimate[from];
    cb.node_dir[to] = cb.node_dir[from];
    enter_level(to);
    index_square(cb.node_loc[to], to);
    // The goal node keeps being the goal node when it changes slot.
    if (found == from) found = to;
  }

  PathNodeIndex& index() const { return cb.node_index; }

  static uint32_t square_hash(int32_t key) {
    return (static_cast<uint32_t>(key) * 0x9E3779B1u) >> 21;  // 11 bits: kSquareSlots
  }

  static PathNodeIndex::Direct& direct_entry(PathNodeIndex& x, MapLoc loc) {
    constexpr int32_t side = PathNodeIndex::kSide;
    return x.direct[(loc.x & (side - 1)) | ((loc.y & (side - 1)) * side)];
  }

  // A direct entry's node field: the node, and a mark that a square sharing
  // the entry went to the hash table behind it.
  static constexpr int16_t kNodeBits = 0x3FFF;
  static constexpr int16_t kBehind = 0x4000;
  static_assert(PATH_MAX_NODES <= kNodeBits);

  // The node of the square, or -1, and its cost (kUnreached for none). Without
  // a branch on the answer, which a search cannot foretell; only a search whose
  // squares share an entry looks behind it.
  static constexpr int32_t kUnreached = 255;  // above every cost
  static_assert(kLevelCap < kUnreached);
  int32_t lookup(MapLoc loc, int32_t& cost) const {
    if (map) return node_at(square_at(loc), cost);
    PathNodeIndex& x = index();
    const int32_t key = loc.key();
    const PathNodeIndex::Direct& d = direct_entry(x, loc);
    const int live = d.stamp == x.direct_stamp;
    const int mine = live & (d.key == key);
    if ((live & ~mine & (d.node >> 14)) != 0) [[unlikely]] {
      const int32_t node = lookup_behind(key);
      cost = node >= 0 ? cb.node_cost[node] : kUnreached;
      return node;
    }
    cost = d.cost | ((mine - 1) & kUnreached);  // kUnreached unless mine
    return (d.node & kNodeBits) | (mine - 1);  // all ones unless mine
  }
  int32_t lookup(MapLoc loc) const {
    int32_t cost = 0;
    return lookup(loc, cost);
  }
  // The square's node got cheaper.
  void note_cost(MapLoc loc, int32_t cost) {
    if (map) {
      map[square_at(loc)].cost = static_cast<uint8_t>(cost);
      return;
    }
    PathNodeIndex::Direct& d = direct_entry(index(), loc);
    if (d.key == loc.key()) d.cost = static_cast<uint8_t>(cost);
  }
  int32_t lookup_behind(int32_t key) const {
    const PathNodeIndex& x = index();
    for (uint32_t h = square_hash(key);; h = (h + 1) & (PathNodeIndex::kSquareSlots - 1)) {
      if (x.square_stamp[h] != x.stamp) return -1;
      if (x.square_key[h] == key) return x.square_node[h];
    }
  }

  // Enters the square's node, or moves it to another slot.
  void index_square(MapLoc loc, int32_t slot) {
    if (map) {
      PathNodeIndex::MapSquare& e = entry(square_at(loc));
      e.cost = static_cast<uint8_t>(cb.node_cost[slot]);
      e.node = static_cast<int16_t>(slot);
      return;
    }
    PathNodeIndex& x = index();
    const int32_t key = loc.key();
    PathNodeIndex::Direct& d = direct_entry(x, loc);
    if (d.stamp != x.direct_stamp) {
      d.stamp = x.direct_stamp;
      d.key = key;
      d.cost = static_cast<uint8_t>(cb.node_cost[slot]);
      d.node = static_cast<int16_t>(slot);
      return;
    }
    if (d.key == key) {
      d.cost = static_cast<uint8_t>(cb.node_cost[slot]);
      d.node = static_cast<int16_t>((d.node & kBehind) | slot);
      return;
    }
    d.node = static_cast<int16_t>(d.node | kBehind);
    for (uint32_t h = square_hash(key);; h = (h + 1) & (PathNodeIndex::kSquareSlots - 1)) {
      if (x.square_stamp[h] != x.stamp) {
        x.square_stamp[h] = x.stamp;
        x.square_key[h] = key;
        x.square_node[h] = slot;
        return;
      }
      if (x.square_key[h] == key) {
        x.square_node[h] = slot;
        return;
      }
    }
  }

  static bool indexed_level(int32_t estimate) { return estimate >= 0 && estimate < PathNodeIndex::kLevels; }

  void enter_level(int32_t slot) {
    const int32_t e = cb.node_estimate[slot];
    if (indexed_level(e)) {
      index().level_nodes[e][slot >> 6] |= uint64_t{1} << (slot & 63);
      ++index().level_size[e];
    }
  }
  void leave_level(int32_t slot) {
    const int32_t e = cb.node_estimate[slot];
    if (indexed_level(e)) {
      index().level_nodes[e][slot >> 6] &= ~(uint64_t{1} << (slot & 63));
      --index().level_size[e];
    }
  }
  void set_estimate(int32_t slot, int32_t estimate) {
    leave_level(slot);
    cb.node_estimate[slot] = estimate;
    enter_level(slot);
  }

  // The first node from `from` on whose estimate is the level, or count.
  int32_t next_at_level(int32_t from) const {
    if (from >= count) return count;
    const uint64_t* words = index().level_nodes[level];
    int32_t w = from >> 6;
    uint64_t bits = words[w] & (~uint64_t{0} << (from & 63));
    const int32_t last_word = (count - 1) >> 6;
    for (;;) {
      if (bits) return std::min(count, (w << 6) + std::countr_zero(bits));
      if (++w > last_word) return count;
      bits = words[w];
    }
  }

  int32_t square_at(MapLoc loc) const { return loc.y * row + loc.x; }
  // The square's entry, noted for the search's end when first written.
  PathNodeIndex::MapSquare& entry(int32_t at) {
    PathNodeIndex::MapSquare& e = map[at];
    if (!e.touched) {
      e.touched = 1;
      index().map_touched.push_back(at);
    }
    return e;
  }
  // known_at for a square whose entry the search has written already.
  bool known_here(MapLoc loc, int32_t at) {
    PathNodeIndex::MapSquare& e = map[at];
    if ((e.have >> 3) == 0) e.have = static_cast<uint8_t>(e.have | (cb.is_known(unit.owner, loc, cb.context) ? 2 : 1) << 3);
    return (e.have >> 3) == 2;
  }
  int32_t node_at(int32_t at, int32_t& cost) const {
    const PathNodeIndex::MapSquare& e = map[at];
    cost = e.cost;
    return e.node;
  }
  // The kept price of stepping into the square from the given side of the road
  // rule, or false.
  bool find_price(MapLoc loc, int32_t at, int variant, int32_t& c) {
    if (!map) return targets->find(loc, variant, c);
    const PathNodeIndex::MapSquare& e = map[at];
    if (!((e.have >> variant) & 1)) return false;
    c = e.price[variant] == TargetCosts::kUntakable ? IMPOSSIBLE_COST : e.price[variant];
    return true;
  }
  void keep_price(MapLoc loc, int32_t at, int variant, int32_t c) {
    if (!map) return targets->keep(loc, variant, c);
    PathNodeIndex::MapSquare& e = entry(at);
    e.price[variant] = c >= 0 && c < TargetCosts::kUntakable ? static_cast<uint8_t>(c) : TargetCosts::kUntakable;
    e.have = static_cast<uint8_t>(e.have | (1u << variant));
  }

  // An inner step's price from the kept ones, or priced and kept. The avoid
  // set is the search's own. Only the prices of squares without units are
  // kept: where a unit stands the answer depends on which unit moves (a mover
  // passes over itself, not over another of its kind).
  int32_t shared_price(const StepOrigin& origin, MapLoc N, int32_t at, int variant, uint16_t step_flags) {
    if (unit.avoid && unit.avoid->count(N.key())) return IMPOSSIBLE_COST;
    int32_t c = 0;
    if (find_kept(*shared, at, variant, c)) return c;
    bool& met = check_move_met_unit();
    met = false;
    c = priced_step(unit, step_flags, origin, N, known_at(N), cb);
    if (!met) keep_kept(*shared, at, variant, c);
    return c;
  }

  // A new search's empty indexes.
  void begin() {
    PathNodeIndex& x = index();
    const int64_t squares = static_cast<int64_t>(shape.width) * shape.height;
    if (plain && squares > 0 && squares <= PathNodeIndex::kMaxSquares && start.x < shape.width &&
        start.y < shape.height) {
      if (x.map_squares.size() != static_cast<std::size_t>(squares)) {
        x.map_squares.assign(static_cast<std::size_t>(squares), PathNodeIndex::MapSquare{});
        x.map_touched.reserve(4 * PATH_MAX_NODES);
      }
      map = x.map_squares.data();
      row = shape.width;
      for (int r = 0; r < 8; ++r) step_offset[r] = map_dirs::kY[r] * row + map_dirs::kX[r];
      return;
    }
    if (++x.stamp == 0) {
      std::fill(std::begin(x.square_stamp), std::end(x.square_stamp), 0u);
      x.stamp = 1;
    }
    if (++x.direct_stamp == 0) {
      for (PathNodeIndex::Direct& d : x.direct) d.stamp = 0;
      x.direct_stamp = 1;
    }
  }
  // Leaves the level sets empty for the next search.
  void end() {
    for (int32_t i = 0; i < count; ++i) leave_level(i);
  }
  // Puts back the square entries the search wrote.
  void forget_squares() {
    if (!map) return;
    std::vector<int32_t>& touched = index().map_touched;
    for (const int32_t at : touched) map[at] = PathNodeIndex::MapSquare{};
    touched.clear();
  }

  // Expands node k; may move the scan back to an improved earlier node.
  void expand(int32_t& k) {
    void* ctx = cb.context;
    const MapLoc L = cb.node_loc[k];
    const int32_t g = cb.node_cost[k];
    const int32_t back = cb.node_dir[k];
    // The origin's terrain is asked only when a step is priced or its road
    // counts: most steps of a node go to squares already reached or priced.
    StepOrigin origin;
    origin.loc = L;
    const int32_t here = map ? square_at(L) : 0;
    const bool known = map ? known_here(L, here) : known_at(L);
    bool have_category = !known;  // an unknown square has none
    if (known) origin.road = cb.has_road(L, ctx);
    auto full_origin = [&]() -> const StepOrigin& {
      if (!have_category) {
        origin.category = path_category_id_at(cb, L);
        have_category = true;
      }
      return origin;
    };
    if (origin.road) full_origin();
    const uint16_t base = static_cast<uint16_t>(flags | (L == start ? PATH_STEP_FIRST : 0));
    const uint16_t inner_flags = static_cast<uint16_t>(flags | PATH_STEP_INNER);
    const int variant = road_variant(*unit.type, origin);
    const int m0 = straightness(L, goal);
    const int32_t max_nodes = node_capacity(cb);
    const int32_t k_here = k;

    // The directions from the one after the drawn one on, never straight back
    // to the parent (the start has none).
    const uint8_t* dirs = kDirOrders.order[std::rand() % 8][back];
    const int dir_count = back < 8 ? 7 : 8;
    // Away from the map's edges a step needs no wrap or edge test.
    const bool inland = plain && static_cast<uint32_t>(L.x - 1) < inland_width &&
                        static_cast<uint32_t>(L.y - 1) < inland_height;
    // There the square entries of the eight neighbours are at fixed offsets
    // from the node's. The eight are eight squares and a step changes only its
    // own square's entry (the limit only falls), so the directions that could
    // change nothing are left out first, without a branch a search cannot
    // foretell: to a square already reached more cheaply and, where the
    // step's price is kept, to one it would not reach more cheaply or within
    // the limit, or cannot enter. Only inner steps keep their prices, and
    // those are the only ones found kept: the start is expanded once, first,
    // and no step into the goal is an inner one.
    const bool fast = inland && map;
    uint8_t open_dirs[8];
    int open_count = dir_count;
    if (fast) {
      open_count = 0;
      for (int j = 0; j < dir_count; ++j) {
        const int r = dirs[j];
        const int32_t at = here + step_offset[r];
        const PathNodeIndex::MapSquare& e = map[at];
        const int32_t price = e.price[variant];
        const int kept = (e.have >> variant) & 1;
        const int32_t least = g + (price & -kept);  // the step's cost where it is kept
        open_dirs[open_count] = static_cast<uint8_t>(r);
        open_count += (e.cost >= least + (r & 1)) & !(kept & (least > limit));
      }
      dirs = open_dirs;
    }
    for (int j = 0; j < open_count; ++j) {
      const int r = dirs[j];  // 0 to 7
      MapLoc N = L;
      int32_t at = 0;  // N's entry, when the search has them by square
      int32_t seen = -1;
      if (fast) {
        at = here + step_offset[r];
        seen = map[at].node;
        N.x = static_cast<uint16_t>(L.x + map_dirs::kX[r]);
        N.y = static_cast<uint16_t>(L.y + map_dirs::kY[r]);
      } else {
        if (inland) {
          N.x = static_cast<uint16_t>(L.x + map_dirs::kX[r]);
          N.y = static_cast<uint16_t>(L.y + map_dirs::kY[r]);
        } else if (!step_to(N, r)) {
          continue;
        }
        if (map) at = square_at(N);
        // A step costs at least nothing, so a square already reached more
        // cheaply (or as cheaply, where a tie would not change its parent)
        // cannot change: its step cost is not worth asking. One branch for the
        // test: an unreached square reads as dearer than any.
        int32_t seen_cost = 0;
        seen = map ? node_at(at, seen_cost) : lookup(N, seen_cost);
        if (seen_cost < g + (r & 1)) continue;  // cheaper, or as cheap and r not straight
      }
      const uint16_t step_flags =
          static_cast<uint16_t>(base | (N == goal ? PATH_STEP_LAST : PATH_STEP_INNER));
      int32_t c = 0;
      if (step_flags == inner_flags) {
        if (!find_price(N, at, variant, c)) {
          if (!memo || !memo->find(L, r, c)) {
            c = shared ? shared_price(full_origin(), N, at, variant, step_flags)
                       : priced_step(unit, step_flags, full_origin(), N, known_at(N), cb);
            if (memo) memo->keep(L, r, c);
          }
          keep_price(N, at, variant, c);
        }
      } else {
        c = priced_step(unit, step_flags, full_origin(), N, known_at(N), cb);
      }
      if (c < 0 || c == IMPOSSIBLE_COST) continue;
      const int64_t G64 = static_cast<int64_t>(g) + c;
      if (G64 > limit) continue;
      const int32_t G = static_cast<int32_t>(G64);
      const int32_t dir = (r + 4) & 7;

      const int32_t i = seen;
      if (i >= 0) {
        if (G < cb.node_cost[i]) {
          const int32_t h = cb.node_estimate[i] - cb.node_cost[i];
          cb.node_cost[i] = G;
          note_cost(N, G);
          set_estimate(i, G + h);
          cb.node_dir[i] = dir;
          if (h == 0) limit = G;
          // Expand the improved node again in this level.
          if (G + h == level && i < k) k = i - 1;
        } else {
          // Ties go to the straight parent; stored either way, as which it is
          // cannot be foretold.
          const int32_t keep = static_cast<int32_t>((G == cb.node_cost[i]) & ((r & 1) == 0)) - 1;
          cb.node_dir[i] = dir ^ ((dir ^ cb.node_dir[i]) & keep);
        }
        continue;
      }

      if (count >= max_nodes - 1) return;  // the node table is full
      const int64_t h = distance_to_goal(N);
      int32_t slot = count++;
      if (k_here + 1 < slot && G + h == cb.node_estimate[k_here]) {
        const int m = straightness(N, goal);
        if (m == 0 || m < m0) {
          move_slot(k_here + 1, slot);
          slot = k_here + 1;
        }
      }
      if (h <= tolerance) {
        limit = G;
        found = slot;
      }
      cb.node_loc[slot] = N;
      cb.node_cost[slot] = G;
      cb.node_estimate[slot] = static_cast<int32_t>(std::min<int64_t>(G + h, kEstimateCap));
      cb.node_dir[slot] = dir;
      enter_level(slot);
      index_square(N, slot);
    }
  }
};

}  // namespace

namespace {

// step_edge_cost with whether the owner knows the target already asked.
int32_t priced_step(const PathUnit& unit, uint16_t flags, const StepOrigin& origin, MapLoc target, bool known,
                    const PathCallbacks& cb) {
  void* ctx = cb.context;
  if (unit.avoid && unit.avoid->count(target.key())) return IMPOSSIBLE_COST;
  if ((unit.type->is_ground_level() || unit.type->is_sub_level()) && cb.is_wasteland(target, ctx))
    return IMPOSSIBLE_COST;
  if (!known) return (flags & PATH_UNKNOWN_COSTS_ONE) ? 1 : IMPOSSIBLE_COST;
  if (cb.known_mine(unit.type, unit.owner, target, ctx)) return IMPOSSIBLE_COST;
  int32_t cost = IMPOSSIBLE_COST;
  bool can_enter = false, at_overflight = false, air_transfer = false, boards = false;
  bool transfer = false, joins_air_stack = false, road_pass = false;
  // Wasteland and a known mine were asked above.
  ErrorCode rc = check_move_clear_target(unit, origin, target, flags, cb, cost, can_enter, at_overflight, false,
                                         air_transfer, boards, transfer, joins_air_stack, road_pass);
  return rc == MOVE_OK ? cost : IMPOSSIBLE_COST;
}

}  // namespace

int32_t step_edge_cost(const PathUnit& unit, uint16_t flags, const StepOrigin& origin, MapLoc target,
                       const PathCallbacks& cb) {
  return priced_step(unit, flags, origin, target, cb.is_known(unit.owner, target, cb.context), cb);
}

bool find_path(const PathUnit& unit, uint16_t flags, MapLoc start, MapLoc goal,
               std::vector<MapLoc>& path, int32_t& cost, int32_t tolerance, PathCallbacks& cb) {
  void* ctx = cb.context;
  cost = IMPOSSIBLE_COST;
  cb.node_count = 0;
  if (start == goal) {
    cost = 0;
    return true;
  }
  if (goal.is_none() || start.is_none() || !unit.type) return false;
  const UnitType& type = *unit.type;
  if (type.speed == 0) return false;
  if (!(flags & PATH_NO_WEATHER_LAST) && cb.weather_cost(goal, unit.type, ctx) == IMPOSSIBLE_COST)
    return false;

  if (cb.is_known(unit.owner, goal, ctx)) {
    auto enterable = [&](int level) {
      int32_t owner = -1, lvl = -1, cargo = 0, id = -1;
      const UnitType* occ = cb.occupant_at(level, goal, &owner, &lvl, &cargo, &id, ctx);
      if (occ && occ->override_terrain) return true;
      return path_terrain_cost(type, cb, goal) != IMPOSSIBLE_COST;
    };
    if (type.is_ground_level() && (!type.uses_roads || !cb.has_road(goal, ctx))) {
      if (!enterable(LEVEL_GROUND)) return false;
    } else if (type.is_sub_level()) {
      if (!enterable(LEVEL_SUB_GROUND)) return false;
    }
  }

  const int32_t d = cb.distance(start, goal, ctx);
  if (d == IMPOSSIBLE_COST || d < 0) return false;
  const int32_t max_nodes = node_capacity(cb);
  if (max_nodes < 2) return false;

  Search s{unit, flags, start, goal, tolerance, cb};
  if (StepMemo& memo = step_memo(); memo.serves(unit, cb, flags, start)) s.memo = &memo;
  s.plain = cb.map_shape && cb.map_shape(s.shape, ctx);
  s.inland_width = static_cast<uint32_t>(std::max(s.shape.width - 2, 0));
  s.inland_height = static_cast<uint32_t>(std::max(s.shape.height - 2, 0));
  s.targets = &target_costs();
  s.targets->begin();
  // The rebuild below still looks squares up; the entries go back on every way out.
  struct Forget {
    Search& s;
    ~Forget() { s.forget_squares(); }
  } forget{s};
  s.level = std::min(d, kLevelCap);
  s.limit = static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(d) * 4 * std::max(type.speed, 0), kLevelCap));
  s.begin();
  if (cb.shared_prices && s.map)
    s.shared = cb.shared_prices->table_for(unit, flags, static_cast<int64_t>(s.shape.width) * s.shape.height);
  cb.node_loc[0] = start;
  cb.node_cost[0] = 0;
  cb.node_estimate[0] = s.level;
  cb.node_dir[0] = 8;
  s.count = 1;
  s.enter_level(0);
  s.index_square(start, 0);

  // Each level expands its nodes in slot order, new ones and improved earlier
  // ones (expand moves k back) included.
  for (; s.level < s.limit; ++s.level) {
    if (cb.node_index.level_size[s.level] == 0) continue;
    for (int32_t k = s.next_at_level(0); k < s.count; k = s.next_at_level(k + 1)) {
      s.expand(k);
      if (s.found >= 0) break;
    }
  }
  cb.node_count = s.count;
  s.end();
  if (s.found < 0) return false;

  // Rebuild from the goal back to the start; the path array is never written
  // outside its bounds.
  int32_t i = s.found;
  int32_t n = path_capacity(cb) - 1;
  for (;;) {
    if (cb.node_loc[i].key() == start.key()) {
      if (n >= 0) cb.path[n] = start;
      break;
    }
    if (n < 0) {
      QASSERT(n >= 0);
      return false;
    }
    cb.path[n] = cb.node_loc[i];
    --n;
    MapLoc parent = cb.node_loc[i];
    bool answer = cb.step(parent, XDir(cb.node_dir[i]), YDir(cb.node_dir[i]), ctx);
    QASSERT(answer);
    if (!answer) return false;
    i = s.lookup(parent);
    if (i < 0) return false;
  }
  cost = cb.node_cost[s.found];
  for (int32_t j = n + 1; j < path_capacity(cb); ++j) path.push_back(cb.path[j]);
  return true;
}

namespace {

// The own carriers that could take the unit in, gathered ring by ring around
// the centre; each square's path is searched at most once, however many
// questions are asked of the candidates, as nothing moves between them.
class BaseRings {
 public:
  BaseRings(const PathUnit& unit, int32_t moves_left, int32_t fuel_turns, MapLoc centre, PathCallbacks& cb)
      : unit_(unit), moves_left_(moves_left), centre_(centre), cb_(cb) {
    plain_ = cb.map_shape && cb.map_shape(shape_, cb.context);
    const UnitType& type = *unit.type;
    reach_ = 20;
    if (type.range != 0)
      reach_ = static_cast<int64_t>(moves_left) + static_cast<int64_t>(fuel_turns) * type.speed + 1;
  }

  // The best base for one question, walking the rings as far as it needs;
  // the candidates met are kept for the next question.
  MapLoc gather(bool needs_refuel, bool charge_carrier_speed) {
    Pick pick{reach_};
    void* ctx = cb_.context;
    // Ring r holds the squares r away. A ring square that lies nearer (the map
    // wrapped it round) was already tried with the same answer, and once a ring
    // has no square of its own the map is used up, so a large range never spins
    // over squares already seen.
    for (int32_t r = 0; r < pick.reach; ++r) {
      bool fresh = false;
      // On the plain rules only a ring wider than a wrapping side comes nearer.
      const bool may_wrap_nearer = !plain_ || (shape_.wrap_x && 2 * static_cast<int64_t>(r) > shape_.width) ||
                                   (shape_.wrap_y && 2 * static_cast<int64_t>(r) > shape_.height);
      for (int32_t dx = -r; dx <= r; ++dx) {
        const bool edge_column = dx == -r || dx == r;
        for (int32_t dy = -r; dy <= r; dy += (edge_column || r == 0) ? 1 : 2 * r) {
          MapLoc loc = centre_;
          if (plain_ ? !step_loc(loc, dx, dy, shape_.width, shape_.height, shape_.wrap_x, shape_.wrap_y)
                     : !cb_.step(loc, dx, dy, ctx))
            continue;
          if (r > 0 && may_wrap_nearer && cb_.distance(centre_, loc, ctx) < r) continue;
          fresh = true;
          visit(loc, r, [&](std::size_t i) { consider(pick, i, needs_refuel, charge_carrier_speed); });
        }
      }
      if (!fresh) break;
    }
    if (pick.best.is_none()) complete_ = true;  // the walk went as far as any question may
    return pick.best;
  }

  // The same answer as gather, from the candidates already met; only after a
  // question that found no base, when every candidate in reach was met.
  MapLoc ask(bool needs_refuel, bool charge_carrier_speed) {
    QASSERT(complete_);
    Pick pick{reach_};
    int32_t ring = -1;
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      if (seen_[i].ring != ring) {
        if (seen_[i].ring >= pick.reach) break;
        ring = seen_[i].ring;
      }
      consider(pick, i, needs_refuel, charge_carrier_speed);
    }
    return pick.best;
  }

 private:
  struct Candidate {
    MapLoc loc;
    const UnitType* type = nullptr;
    int32_t ring = 0;
    int32_t cost = IMPOSSIBLE_COST;  // IMPOSSIBLE_COST: no path
    bool searched = false;
  };
  struct Pick {
    int64_t reach;
    int32_t best_cost = IMPOSSIBLE_COST;
    MapLoc best = kNoLoc;
  };

  // The square's carriers that take the unit in, each handed to take.
  template <class Take>
  void visit(MapLoc loc, int32_t ring, Take take) {
    void* ctx = cb_.context;
    auto offer = [&](const UnitType* t, int32_t owner) {
      if (!t || owner != unit_.owner || t->basic_id == unit_.type->basic_id) return;
      if (!cb_.unit_db || !cb_.unit_db->can_carry(t->basic_id, unit_.type->basic_id)) return;
      seen_.push_back(Candidate{loc, t, ring});
      take(seen_.size() - 1);
    };
    int32_t owner = -1, lvl = -1, cargo = 0, id = -1;
    switch (unit_.level) {
      case LEVEL_ORBITAL: {
        const UnitType* t = cb_.occupant_at(LEVEL_ORBITAL, loc, &owner, &lvl, &cargo, &id, ctx);
        if (t && lvl != LEVEL_REENTRY) offer(t, owner);
        break;
      }
      case LEVEL_OVERFLIGHT: {
        const UnitType* t = cb_.occupant_at(LEVEL_GROUND, loc, &owner, &lvl, &cargo, &id, ctx);
        offer(t, owner);
        owner = -1;
        t = cb_.occupant_at(LEVEL_OVERFLIGHT, loc, &owner, &lvl, &cargo, &id, ctx);
        offer(t, owner);
        break;
      }
      case LEVEL_GROUND:
      case LEVEL_SUB_GROUND: {
        const UnitType* t = cb_.occupant_at(unit_.level, loc, &owner, &lvl, &cargo, &id, ctx);
        offer(t, owner);
        break;
      }
      default: break;
    }
  }

  int32_t path_cost(std::size_t i) {
    Candidate& c = seen_[i];
    if (c.searched) return c.cost;
    c.searched = true;
    // A square's second carrier comes right after its first.
    if (i > 0 && seen_[i - 1].loc == c.loc && seen_[i - 1].searched) {
      c.cost = seen_[i - 1].cost;
      return c.cost;
    }
    std::vector<MapLoc> list;
    int32_t cost = IMPOSSIBLE_COST;
    if (find_path(unit_, kBaseFlags, centre_, c.loc, list, cost, 0, cb_)) c.cost = cost;
    return c.cost;
  }

  void consider(Pick& pick, std::size_t i, bool needs_refuel, bool charge_carrier_speed) {
    const UnitType& type = *unit_.type;
    const UnitType* cand = seen_[i].type;
    if (type.range != 0 && needs_refuel && !cb_.unit_db->carry_refuels(cand->basic_id, type.basic_id)) return;
    const int32_t c = path_cost(i);
    if (c == IMPOSSIBLE_COST || c >= pick.reach) return;
    int64_t total = c;
    // A unit that cannot move has no speed to divide by.
    if (moves_left_ != 0 && cand->speed != 0 && charge_carrier_speed && type.speed != 0)
      total += static_cast<int64_t>(c / type.speed) * cand->speed;
    if (total < pick.reach && total < pick.best_cost) {
      pick.best = seen_[i].loc;
      pick.reach = total;
      pick.best_cost = static_cast<int32_t>(total);
    }
  }

  const PathUnit& unit_;
  int32_t moves_left_;
  MapLoc centre_;
  PathCallbacks& cb_;
  bool plain_ = false;  // shape_ holds the map's rules
  PathMapShape shape_{};
  int64_t reach_ = 20;
  bool complete_ = false;
  std::vector<Candidate> seen_;
};

// Keeps the step table for the searches of one base query.
class MemoScope {
 public:
  MemoScope(const PathUnit& unit, PathCallbacks& cb, MapLoc centre) : memo_(step_memo()) {
    memo_.begin(unit, cb, kBaseFlags, centre);
  }
  ~MemoScope() { memo_.end(); }
  MemoScope(const MemoScope&) = delete;
  MemoScope& operator=(const MemoScope&) = delete;

 private:
  StepMemo& memo_;
};

}  // namespace

MapLoc find_nearest_base(const PathUnit& unit, int32_t moves_left, int32_t fuel_turns, MapLoc centre,
                         bool needs_refuel, bool charge_carrier_speed, PathCallbacks& cb) {
  if (unit.level == LEVEL_REENTRY || !unit.type) return kNoLoc;
  MemoScope scope(unit, cb, centre);
  BaseRings rings(unit, moves_left, fuel_turns, centre, cb);
  return rings.gather(needs_refuel, charge_carrier_speed);
}

MapLoc find_home_base(const PathUnit& unit, int32_t moves_left, int32_t fuel_turns, MapLoc centre,
                      PathCallbacks& cb) {
  if (unit.level == LEVEL_REENTRY || !unit.type) return kNoLoc;
  MemoScope scope(unit, cb, centre);
  BaseRings rings(unit, moves_left, fuel_turns, centre, cb);
  MapLoc base = rings.gather(true, false);
  if (base.is_none()) base = rings.ask(false, false);
  if (base.is_none()) base = rings.ask(false, true);
  return base;
}

int32_t step_cost(const int32_t* unit_id, const int32_t* owner, const UnitType* type,
                  const UnitType* carrier_type, int32_t level, MapLoc from, MapLoc to,
                  const PathCallbacks& cb, bool skip_weather) {
  void* ctx = cb.context;
  if (!type || !unit_id || !owner) return IMPOSSIBLE_COST;
  if (!to.is_none()) {
    const int32_t dist = cb.distance(from, to, ctx);
    QASSERT(dist <= 1);
    if (dist > 1) return IMPOSSIBLE_COST;
  }
  if (type->is_orbital() && level != LEVEL_ORBITAL && level != LEVEL_REENTRY) return IMPOSSIBLE_COST;
  if (type->is_sub_level() && level != LEVEL_SUB_GROUND) return IMPOSSIBLE_COST;
  if (type->is_ground_level() && level != LEVEL_OVERFLIGHT && level != LEVEL_GROUND)
    return IMPOSSIBLE_COST;

  int32_t w = 0;
  if (!skip_weather) {
    w = cb.weather_cost(to, type, ctx);
    if (w == IMPOSSIBLE_COST) return IMPOSSIBLE_COST;
  }
  const bool known = cb.is_known(*owner, to, ctx);
  const int32_t c_to = known ? path_terrain_cost(*type, cb, to) : 1;
  int32_t c_from = known ? path_terrain_cost(*type, cb, from) : 1;

  if (type->is_ground_level()) {
    int32_t occ_owner = -1, occ_level = -1, cargo = 0, occ_id = -1;
    const UnitType* occ =
        cb.occupant_at(LEVEL_GROUND, from, &occ_owner, &occ_level, &cargo, &occ_id, ctx);
    if (occ && occ_id != *unit_id && occ->override_terrain) {
      if (occ_owner == *owner) {
        c_from = occ->boarding_cost;
      } else {
        const char letter = type->find_move_attack(occ->basic_id).attack_type;
        if (letter == 'C' || letter == 's') c_from = occ->boarding_cost;
      }
    }
    const bool carrier_overrides = carrier_type && carrier_type->override_terrain;
    if (c_from == IMPOSSIBLE_COST && !carrier_overrides) {
      // Stranded where the type cannot go by itself: only a road out helps.
      bool road_out = false;
      if (cb.road_link(from, from, ctx)) {
        for (int dir = 0; dir < 8 && !road_out; ++dir) {
          MapLoc n = from;
          if (cb.step(n, XDir(dir), YDir(dir), ctx) && cb.road_link(from, n, ctx)) road_out = true;
        }
      }
      if (!road_out) return IMPOSSIBLE_COST;
    }
    if (type->uses_roads && cb.road_link(from, to, ctx)) return 1;
    if (c_from == IMPOSSIBLE_COST && type->uses_roads && cb.has_road(from, ctx) &&
        !cb.has_road(to, ctx)) {
      if (!carrier_overrides) return IMPOSSIBLE_COST;
    }
  }
  if (c_to == IMPOSSIBLE_COST) return IMPOSSIBLE_COST;
  const int64_t total = static_cast<int64_t>(c_to) + w;
  return total >= IMPOSSIBLE_COST ? IMPOSSIBLE_COST : static_cast<int32_t>(total);
}
