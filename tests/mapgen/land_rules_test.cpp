// MakeMap's generation rules pinned by draw counts, a step-by-step replay of the
// land phases, and exact or statistical letter counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "settings/mt_random.h"
#include "tests/mapgen/mapgen_fixture.h"

using namespace mapgentest;

namespace {

bool is_land_letter(uint16_t c) { return c != 'S' && c != 's' && c != 'E'; }

// The number of draws the main generator made since seed(seed_value): the k for
// which a twin seeded alike and advanced k times holds the same state.
int draws_since_seed(uint32_t seed_value, int limit) {
  int size = 0;
  std::unique_ptr<unsigned char[]> now(mt_export_state(size));
  MersenneTwister twin;
  twin.seed(seed_value);
  for (int k = 0; k <= limit; ++k) {
    int twin_size = 0;
    std::unique_ptr<unsigned char[]> state(twin.export_state(twin_size));
    if (twin_size == size && std::memcmp(state.get(), now.get(), static_cast<size_t>(size)) == 0) return k;
    twin.next();
  }
  return -1;
}

// The main generator holds the same state as `twin`.
bool main_state_is(const MersenneTwister& twin) {
  int size = 0, twin_size = 0;
  std::unique_ptr<unsigned char[]> now(mt_export_state(size));
  std::unique_ptr<unsigned char[]> state(twin.export_state(twin_size));
  return size == twin_size && std::memcmp(now.get(), state.get(), static_cast<size_t>(size)) == 0;
}

// The twin's draws as the builder makes them: next() % n.
struct Twin {
  explicit Twin(uint32_t s) { mt.seed(s); }
  int random(int n) { return static_cast<int>(mt.next() % static_cast<uint32_t>(n)); }
  void skip(int k) {
    for (int i = 0; i < k; ++i) mt.next();
  }
  MersenneTwister mt;
};

class LandRules : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(builder.SetDatabases(units.get(), terrain.get()), 0); }
  void TearDown() override { builder.SetDatabases(nullptr, nullptr); }

  std::unique_ptr<UnitDB> units = make_unit_db();
  std::unique_ptr<TerrDB> terrain = make_terrain_db();
  RandomMapBuilder builder;
};

std::map<uint16_t, long long> letter_counts(const Grid& grid) {
  std::map<uint16_t, long long> counts;
  for (uint16_t c : grid.squares()) ++counts[c];
  return counts;
}

long long land_of(const Grid& grid) {
  long long land = 0;
  for (uint16_t c : grid.squares()) land += is_land_letter(c);
  return land;
}

}  // namespace

// No land: the seven masses draw only their start (x then y), and the resources
// follow with x from the column rule and y from the row rule.
TEST_F(LandRules, ResourcesFollowTheFourteenStartDraws) {
  struct Case {
    int width, height;
    bool wrap_rows, wrap_columns;
  };
  for (const Case& c : {Case{71, 43, false, true}, Case{71, 43, true, false}, Case{43, 71, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " rows " << c.wrap_rows);
    MapParams p;
    p.width = c.width;
    p.height = c.height;
    p.wrap_rows = c.wrap_rows;
    p.wrap_columns = c.wrap_columns;
    p.water = 100;
    p.masses = 0;
    p.resources = 70;
    Grid grid(c.width, c.height);
    seed(31);
    make_map(builder, grid, p);
    const Generation g = fetch_all(builder, grid);
    const int count = c.width * c.height / 70 * 70 / 100;
    ASSERT_EQ(static_cast<int>(g.resources.size()), count);
    EXPECT_EQ(draws_since_seed(31, 1000), 14 + 2 * count);
    Twin twin(31);
    twin.skip(14);
    for (const BuilderResource& r : g.resources) {
      const int x = c.wrap_columns ? twin.random(c.width) : twin.random(c.width - 2) + 1;
      const int y = c.wrap_rows ? twin.random(c.height) : twin.random(c.height - 2) + 1;
      ASSERT_EQ(r.x, x);
      ASSERT_EQ(r.y, y);
      ASSERT_EQ(r.value, 220);
    }
  }
}

// With water 100 every mass draws its start square and nothing else: 2 M draws,
// and one more for a random mass count.
TEST_F(LandRules, EachMassDrawsItsStartOnly) {
  for (int masses : {0, 50, 100}) {
    MapParams p;
    p.width = 30;
    p.height = 20;
    p.water = 100;
    p.masses = masses;
    p.make_resources = false;
    Grid grid(30, 20);
    seed(77);
    make_map(builder, grid, p);
    EXPECT_EQ(draws_since_seed(77, 1000), 2 * (2 * masses + 7)) << masses;
  }
  for (uint32_t s : {3u, 4u, 5u}) {
    MapParams p;
    p.width = 30;
    p.height = 20;
    p.water = 100;
    p.masses_random = true;
    p.make_resources = false;
    Grid grid(30, 20);
    seed(s);
    make_map(builder, grid, p);
    Twin twin(s);
    const int m = 207 - 2 * twin.random(100);
    EXPECT_EQ(draws_since_seed(s, 1000), 1 + 2 * m) << s;
  }
}

namespace {

// Steps 2 to 5 replayed on the twin: the land squares the masses grow. Only squares
// the stamp can change draw their chance.
std::vector<bool> replay_land(Twin& t, int w, int h, int water, int masses) {
  std::vector<bool> land(static_cast<size_t>(w) * h, false);
  auto at = [&](int x, int y) { return land[static_cast<size_t>(x) * h + y]; };
  const long long target = static_cast<long long>(100 - water) * w * h / 100;
  const int m = 2 * masses + 7;
  std::vector<long long> counters(static_cast<size_t>(m), 0);
  for (long long i = 0; i < target; ++i) ++counters[static_cast<size_t>(t.random(m))];
  for (long long r : counters) {
    int x = t.random(w);
    int y = t.random(h);
    for (int tries = 0; tries < 50 && r > 0; ++tries) {
      int hits = 0;
      while (r > 0 && hits < 50) {
        if (at(x, y)) ++hits;
        const int o = t.random(2);
        for (int a = 0; a < 5 && r > 0; ++a)
          for (int b = 0; b < 5 && r > 0; ++b) {
            const int sx = (o != 0 ? x + a : x + b) % w;
            const int sy = (o != 0 ? y + b : y + a) % h;
            if (at(sx, sy)) continue;
            if (t.random(100) >= 75) continue;
            land[static_cast<size_t>(sx) * h + sy] = true;
            --r;
          }
        int step = t.random(5);
        x += t.random(2) != 0 ? step : -step;
        step = t.random(5);
        y += t.random(2) != 0 ? step : -step;
        if (x < 0) x = w - 1;
        if (y < 0) y = h - 1;
        if (y >= h) y -= h;
        if (x >= w) x -= w;
      }
    }
  }
  return land;
}

}  // namespace

// Heat 0, wetness 0 and relief 0 add no letters over the land but cold squares, so
// the land is exactly what the replayed masses grew, with shallows around it, and
// the draws match. The last cases ask for no water: on the larger one the last masses
// run out of tries and centre hits before they find the last holes.
TEST_F(LandRules, LandMassesGrowAsTheWalkOfStampsDictates) {
  struct Case {
    int width, height;
    bool wrap_rows, wrap_columns;
    int water, masses;
    uint32_t seed_value;
  };
  for (const Case& c : {Case{23, 17, true, true, 80, 2, 1}, Case{23, 17, true, true, 30, 0, 2},
                        Case{31, 12, false, false, 60, 1, 3}, Case{40, 26, true, false, 10, 5, 4},
                        Case{9, 37, false, true, 50, 3, 5},
                        Case{12, 10, true, true, 0, 0, 6}, Case{60, 60, true, true, 0, 0, 7}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " water " << c.water);
    MapParams p;
    p.width = c.width;
    p.height = c.height;
    p.wrap_rows = c.wrap_rows;
    p.wrap_columns = c.wrap_columns;
    p.water = c.water;
    p.masses = c.masses;
    p.heat = 0;
    p.wetness = 0;
    p.relief = 0;
    p.make_resources = false;
    Grid grid(c.width, c.height);
    seed(c.seed_value);
    make_map(builder, grid, p);
    Twin twin(c.seed_value);
    const std::vector<bool> land = replay_land(twin, c.width, c.height, c.water, c.masses);
    auto replayed = [&](int x, int y) { return land[static_cast<size_t>(x) * c.height + y]; };
    // After the masses only the cold rows draw, one draw per land square.
    const int depth = c.height * 20 / 100 + c.height * 10 / 100;
    for (int x = 0; x < c.width; ++x)
      for (int y = 0; y < c.height; ++y)
        if (replayed(x, y) && (y < depth || y >= c.height - depth)) twin.skip(1);
    EXPECT_TRUE(main_state_is(twin.mt));
    for (int x = 0; x < c.width; ++x)
      for (int y = 0; y < c.height; ++y) {
        const uint16_t letter = grid.at(x, y);
        if (letter == 'E') continue;
        ASSERT_EQ(is_land_letter(letter), replayed(x, y)) << x << "," << y;
        if (replayed(x, y)) {
          ASSERT_TRUE(letter == 'C' || letter == 'N') << x << "," << y;
          continue;
        }
        bool coast = false;
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            coast = coast || replayed((x + dx + c.width) % c.width, (y + dy + c.height) % c.height);
        ASSERT_EQ(letter, coast ? 's' : 'S') << x << "," << y;
      }
  }
}

// Exact amounts where the map has plenty of plain land. Patches need wetness and
// relief 0 to stay exact (lines overwrite them); lines are exact always; raised
// letters are exact while no line is drawn (relief below 10, wetness below 5).
TEST_F(LandRules, LetterAmountsFollowTheirFormulas) {
  struct Case {
    int heat, wetness, relief;
  };
  const Case cases[] = {{50, 0, 0}, {30, 0, 0}, {80, 0, 0}, {0, 0, 0}, {50, 0, 9}, {50, 4, 6},
                        {50, 20, 0}, {50, 0, 55}, {20, 60, 24}, {50, 100, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "heat " << c.heat << " wetness " << c.wetness << " relief " << c.relief);
    MapParams p;
    p.width = 90;
    p.height = 60;
    p.water = 10;
    p.masses = 5;
    p.heat = c.heat;
    p.wetness = c.wetness;
    p.relief = c.relief;
    p.make_resources = false;
    Grid grid(90, 60);
    seed(static_cast<uint32_t>(c.heat * 10000 + c.wetness * 100 + c.relief));
    make_map(builder, grid, p);
    std::map<uint16_t, long long> n = letter_counts(grid);
    const long long l = land_of(grid);
    const long long target = 90LL * 60 * 90 / 100;
    EXPECT_LE(l, target);
    EXPECT_GE(l, target * 95 / 100);

    const long long lines = (c.wetness / 5 + c.relief / 10) * l / 100;
    EXPECT_EQ(n['r'] + n['P'], lines);
    const long long patches = std::max(0LL, l * (5 - std::abs(c.heat - 50) / 5 + c.wetness / 4) / 100);
    if (lines == 0) {
      EXPECT_EQ(n['f'], patches);
    } else {
      EXPECT_LE(n['f'], patches);
      EXPECT_GE(n['f'], patches - lines);
    }
    const long long k = l * (c.relief / 12) / 100, m = l * (c.relief / 3) / 100, h = l * (c.relief / 2) / 100;
    if (lines == 0) {
      EXPECT_EQ(n['K'], k);
      EXPECT_EQ(n['M'], m);
      EXPECT_EQ(n['h'], h);
    } else {
      EXPECT_LE(n['K'], k);
      EXPECT_LE(n['M'], m);
      EXPECT_LE(n['h'], h);
      EXPECT_GE(n['K'] + n['M'] + n['h'], k + m + h - lines);
    }
  }
}

// The share of 'P' among the line squares: (wetness - 50) / 2 percent above
// wetness 50, else 10 percent.
TEST_F(LandRules, RareLineShare) {
  struct Case {
    int wetness, percent;
  };
  for (const Case& c : {Case{30, 10}, Case{50, 10}, Case{80, 15}, Case{100, 25}}) {
    MapParams p;
    p.width = 150;
    p.height = 100;
    p.water = 10;
    p.heat = 50;
    p.wetness = c.wetness;
    p.relief = 90;
    p.make_resources = false;
    Grid grid(150, 100);
    seed(static_cast<uint32_t>(c.wetness));
    make_map(builder, grid, p);
    std::map<uint16_t, long long> n = letter_counts(grid);
    const long long lines = n['r'] + n['P'];
    ASSERT_GT(lines, 1500);
    const double share = 100.0 * static_cast<double>(n['P']) / static_cast<double>(lines);
    EXPECT_NEAR(share, c.percent, 3.0) << "wetness " << c.wetness;
  }
}

namespace {

// The share of cold (or hot) squares among the squares of rows [from, to] that were
// plain before the bands: with relief 0 those hold 'C', 'N', 'D' or a later patch
// 'f'; lines overwrite every letter alike.
double band_share(const Grid& grid, int from, int to, uint16_t letter) {
  long long hits = 0, all = 0;
  for (int y = from; y <= to; ++y)
    for (int x = 0; x < grid.width(); ++x) {
      const uint16_t c = grid.at(x, y);
      if (c == 'C' || c == 'N' || c == 'D' || c == 'f') ++all;
      if (c == letter) ++hits;
    }
  return all == 0 ? 0.0 : 100.0 * static_cast<double>(hits) / static_cast<double>(all);
}

}  // namespace

// Cold rows: chance (Q - y) / (P + 150) with Q = P + wetness, the bottom rows counted
// from H; the hot band: (t + 100 - w - |B - (y - H/2)|) / 250, highest at its
// lower edge.
TEST_F(LandRules, ColdAndHotChances) {
  const int w = 300, h = 60;
  auto run = [&](int heat, int wetness, uint32_t s) {
    MapParams p;
    p.width = w;
    p.height = h;
    p.water = 5;
    p.heat = heat;
    p.wetness = wetness;
    p.relief = 0;
    p.make_resources = false;
    auto grid = std::make_unique<Grid>(w, h);
    seed(s);
    make_map(builder, *grid, p);
    return grid;
  };
  {
    // Heat 0: P = 18, Q = 18 + 60 = 78.
    const auto grid = run(0, 60, 41);
    EXPECT_NEAR(band_share(*grid, 0, 1, 'N'), 100.0 * 77.5 / 168, 4.0);
    EXPECT_NEAR(band_share(*grid, 16, 17, 'N'), 100.0 * 61.5 / 168, 4.0);
    EXPECT_NEAR(band_share(*grid, h - 2, h - 1, 'N'), 100.0 * 76.5 / 168, 4.0);
    EXPECT_NEAR(band_share(*grid, h - 18, h - 17, 'N'), 100.0 * 60.5 / 168, 4.0);
    EXPECT_EQ(band_share(*grid, 18, h - 19, 'N'), 0.0);
  }
  {
    // Wetness 0: Q = P, so the cold chance falls to nothing at the band's depth.
    const auto grid = run(0, 0, 42);
    EXPECT_NEAR(band_share(*grid, 0, 1, 'N'), 100.0 * 17.5 / 168, 3.0);
    EXPECT_NEAR(band_share(*grid, 14, 17, 'N'), 100.0 * 2.5 / 168, 1.5);
  }
  {
    // Heat 100, wetness 0: B = 12, rows 18 .. 41, chance (200 - |12 - (y - 30)|) / 250.
    const auto grid = run(100, 0, 43);
    EXPECT_NEAR(band_share(*grid, 18, 20, 'D'), 100.0 * 177 / 250, 4.0);
    EXPECT_NEAR(band_share(*grid, 39, 41, 'D'), 100.0 * 198 / 250, 4.0);
    EXPECT_EQ(band_share(*grid, 42, 47, 'D'), 0.0);
    EXPECT_EQ(band_share(*grid, 12, 17, 'D'), 0.0);
  }
  {
    // Heat 50, wetness 50: B = 6, rows 24 .. 35, chance (100 - |6 - (y - 30)|) / 250.
    const auto grid = run(50, 50, 44);
    EXPECT_NEAR(band_share(*grid, 24, 26, 'D'), 100.0 * 89 / 250, 4.0);
    EXPECT_NEAR(band_share(*grid, 33, 35, 'D'), 100.0 * 98 / 250, 4.0);
  }
}

// Out-of-range percentages from a configuration file act as their nearest bound.
TEST_F(LandRules, PercentagesOutsideTheirRangeAreClamped) {
  struct Case {
    int water, heat, masses, wetness, relief, resources;
    int cw, ch, cm, cwet, cr, cres;
  };
  const Case cases[] = {
      {-1000, 500, INT_MAX, -5, 1000, INT_MAX, 0, 100, 100, 0, 100, 100},
      {INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN, 100, 0, 0, 100, 0, 0},
      {101, -1, 101, 101, -1, 101, 100, 0, 100, 100, 0, 100},
  };
  for (const Case& c : cases) {
    auto run = [&](int water, int heat, int masses, int wetness, int relief, int resources) {
      MapParams p;
      p.width = 40;
      p.height = 30;
      p.water = water;
      p.heat = heat;
      p.masses = masses;
      p.wetness = wetness;
      p.relief = relief;
      p.resources = resources;
      Grid grid(40, 30);
      seed(12);
      make_map(builder, grid, p);
      return fetch_all(builder, grid);
    };
    const Generation raw = run(c.water, c.heat, c.masses, c.wetness, c.relief, c.resources);
    const Generation clamped = run(c.cw, c.ch, c.cm, c.cwet, c.cr, c.cres);
    EXPECT_EQ(raw.squares, clamped.squares) << c.water;
    EXPECT_TRUE(same_resources(raw.resources, clamped.resources)) << c.water;
    EXPECT_EQ(raw.resources.size(), static_cast<size_t>(40 * 30 / 70 * c.cres / 100));
  }
}

namespace {

std::vector<int> percents_after(const std::vector<std::string>& log, const std::string& sub) {
  std::vector<int> values;
  size_t i = 0;
  while (i < log.size() && log[i] != sub) ++i;
  for (++i; i < log.size() && log[i].rfind("pct:", 0) == 0; ++i) values.push_back(std::stoi(log[i].substr(4)));
  return values;
}

}  // namespace

// A land target of 7 x 1001 = 7007: steps of 7, so the mass phase counts 1 .. 1001;
// the fill phase counts once per 7 squares made; the relief percent only rises.
TEST_F(LandRules, ProgressCountersOfALandTargetNotDivisibleByAThousand) {
  MapParams p;
  p.width = 7;
  p.height = 1001;
  p.water = 0;
  p.relief = 9;
  p.wetness = 0;
  p.make_resources = false;
  BuildProgress block = ProgressLog::block();
  ProgressLog::lines().clear();
  Grid grid(7, 1001);
  seed(6);
  make_map(builder, grid, p, &block);
  const std::vector<std::string> log = ProgressLog::lines();

  std::vector<int> masses = percents_after(log, "sub:Building Land Masses");
  ASSERT_FALSE(masses.empty());
  EXPECT_EQ(masses.back(), 0);  // the fill phase opens with 0
  masses.pop_back();
  ASSERT_EQ(masses.size(), 1001u);
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(masses[static_cast<size_t>(i)], i + 1);

  const long long land = land_of(grid);
  std::vector<int> fill = percents_after(log, "sub:Filling Land Masses");
  ASSERT_FALSE(fill.empty());
  EXPECT_EQ(fill.back(), 0);  // the relief phase opens with 0
  fill.pop_back();
  ASSERT_EQ(static_cast<long long>(fill.size()), (land + 6) / 7);
  for (size_t i = 0; i < fill.size(); ++i) ASSERT_EQ(fill[i], static_cast<int>(i) + 1);

  std::vector<int> relief = percents_after(log, "sub:Elevated Terrain");
  ASSERT_GE(relief.size(), 3u);
  EXPECT_EQ(relief.back(), 0);  // the band phase opens with 0
  relief.pop_back();
  EXPECT_EQ(relief.front(), 0);
  for (size_t i = 1; i < relief.size(); ++i) ASSERT_GE(relief[i], relief[i - 1]);
  const long long total = land * 3 / 100 + land * 4 / 100;
  // The last report comes before the last area: all but at most one area's squares.
  EXPECT_GE(relief.back(), static_cast<int>((total - 25) * 1000 / total));
  EXPECT_LT(relief.back(), 1000);
}

namespace {

// Step 6 replayed on the twin over the replayed land ('C' squares). Squares off the
// map or not plain draw nothing.
void replay_relief(Twin& t, std::vector<uint16_t>& squares, int w, int h, int e) {
  long long land = 0;
  for (uint16_t c : squares) land += c == 'C';
  long long amount[3] = {land * std::max(e / 12, 0) / 100, land * (e / 3) / 100, land * (e / 2) / 100};
  const uint16_t letters[3] = {'K', 'M', 'h'};
  int inner = 0, middle = 1, outer = 2;
  switch ((e - 50) % 10) {
    case 1: middle = 2, outer = 3; break;
    case 2: middle = 3, outer = 4; break;
    case 3: inner = 1, middle = 3, outer = 5; break;
    case 4: inner = 1, middle = 4, outer = 5; break;
    case 5: inner = 2, middle = 5, outer = 7; break;
    default: break;
  }
  // Index into `letters` of the first kind in `order` with some amount left, or -1.
  auto first_left = [&](std::initializer_list<int> order) {
    for (int k : order)
      if (amount[k] > 0) return k;
    return -1;
  };
  int failures = 0;
  while ((amount[0] > 0 || amount[1] > 0 || amount[2] > 0) && failures < 1000) {
    const int x = t.random(w);
    const int y = t.random(h);
    if (squares[static_cast<size_t>(x) * h + y] != 'C') {
      ++failures;
      continue;
    }
    bool wrote = false;
    for (int dx = -outer; dx <= outer; ++dx)
      for (int dy = -outer; dy <= outer; ++dy) {
        const int sx = x + dx, sy = y + dy;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        uint16_t& square = squares[static_cast<size_t>(sx) * h + sy];
        if (square != 'C') continue;
        const int ring = std::max(std::abs(dx), std::abs(dy));
        int k = -1;
        if (ring > middle) {
          if (t.random(2) != 0) k = first_left({2, 1, 0});
        } else if (ring > inner) {
          k = first_left({1, 0, 2});
        } else {
          k = first_left({0, 1, 2});
        }
        if (k < 0) continue;
        square = letters[k];
        --amount[k];
        wrote = true;
      }
    if (!wrote) ++failures;
  }
}

}  // namespace

// Raised areas replayed square by square: the ring sizes that each relief value
// selects, the letter priority of each ring and the amounts. Heat 0 and wetness 0
// leave only cold squares (from plain ones) and the lines over them.
TEST_F(LandRules, RaisedAreasFollowTheirRingsAndLetterPriority) {
  struct Case {
    int relief, water;
  };
  // The last case has so little land that the picks run out (1000 failures).
  for (const Case& c : {Case{55, 30}, Case{53, 30}, Case{61, 30}, Case{52, 30}, Case{64, 30}, Case{33, 30},
                        Case{9, 30}, Case{99, 30}, Case{99, 97}}) {
    const int relief = c.relief;
    SCOPED_TRACE(testing::Message() << "relief " << relief << " water " << c.water);
    const int w = 50, h = 40;
    MapParams p;
    p.width = w;
    p.height = h;
    p.wrap_rows = relief % 2 == 0;
    p.water = c.water;
    p.masses = 4;
    p.heat = 0;
    p.wetness = 0;
    p.relief = relief;
    p.make_resources = false;
    Grid grid(w, h);
    const uint32_t seed_value = static_cast<uint32_t>(relief + c.water);
    seed(seed_value);
    make_map(builder, grid, p);
    Twin twin(seed_value);
    const std::vector<bool> land = replay_land(twin, w, h, p.water, p.masses);
    std::vector<uint16_t> squares(land.size());
    for (size_t i = 0; i < land.size(); ++i) squares[i] = land[i] ? 'C' : 'S';
    replay_relief(twin, squares, w, h, relief);
    int raised = 0;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) {
        const uint16_t got = grid.at(x, y);
        const uint16_t want = squares[static_cast<size_t>(x) * h + y];
        if (got == 'E' || got == 'r' || got == 'P' || want == 'S') continue;
        if (want == 'C')
          ASSERT_TRUE(got == 'C' || got == 'N') << x << "," << y << " " << static_cast<char>(got);
        else
          ASSERT_EQ(got, want) << x << "," << y;
        raised += want != 'C';
      }
    EXPECT_GT(raised, 0);
  }
}
