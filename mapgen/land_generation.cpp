/*
 * Builds a random map in the caller's grid, in phases that each read the letters left by the one
 * before. Land squares are shared out among masses and stamped onto open water, then raised, cold,
 * hot and patch terrain replace plain land only. Lines may cross those kinds of terrain, and the
 * frame finally overwrites the unwrapped edges. The count of land squares really placed sizes the
 * raised terrain, patches and lines. The phases share one random generator, so adding or moving a
 * draw changes everything after it.
 */
#include "mapgen/land_generation.h"

#include <algorithm>
#include <cstdlib>

#include "Source/map_loc.h"
#include "mapgen/terrain_letters.h"

namespace {

// Counts progress through a land phase: one step per land target ÷ 1000 items.
class LandProgress {
 public:
  // A target of 5000 gives a step of 5, so indexes 0, 5 and 10 report 1, 2 and 3. The minimum of 1
  // keeps the remainder in at() from dividing by zero. The reporter is held by reference and must
  // outlive this object.
  LandProgress(const ProgressReporter& progress, long long target)
      : m_progress(progress), m_step(std::max<long long>(target / 1000, 1)) {}
  void at(long long index) {
    if (index % m_step == 0) m_progress.percent(++m_count);
  }

 private:
  const ProgressReporter& m_progress;
  long long m_step;
  int m_count = 0;
};

// Makes a square land and marks every non-land neighbour as shallows; the
// neighbours wrap on both axes whatever the map's flags.
void raise_land(const BuildGrid& g, int x, int y) {
  g.at(x, y) = TL_PLAIN;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      uint16_t& n = g.at(wrap_index(x + dx, g.width), wrap_index(y + dy, g.height));
      if (n != TL_PLAIN) n = TL_SHORE_WATER;
    }
}

// The walk's single correction back onto the map; repeated only on maps narrower
// than a walk step, where one correction is not enough.
void bring_back(int& v, int size) {
  // A negative position goes to the last square whatever the overshoot: on a width of 100, -3
  // becomes 99, while 102 becomes 2.
  if (v < 0) v = size - 1;
  while (v >= size) v -= size;
}

// Gives -4 to 4; 0 comes up twice as often as any other step, since both signs lead to it.
int walk_step() {
  const int step = wb_random(5);
  return wb_random(2) != 0 ? step : -step;
}

// Steps 5: grows one land mass of r squares from a random start.
void fill_land_mass(const BuildGrid& g, long long r, long long& land, LandProgress& meter) {
  int x = wb_random(g.width);
  int y = wb_random(g.height);
  // The position carries over between tries, so the walk goes on from where it was. After 50 tries
  // of 50 hits on existing land the mass stays smaller than asked, which is why land counts the
  // squares placed.
  for (int tries = 0; tries < 50 && r > 0; ++tries) {
    int hits = 0;
    while (r > 0 && hits < 50) {
      if (g.at(x, y) == TL_PLAIN) ++hits;
      // Both orientations cover the same 5 by 5 squares. Only the order differs, which decides the
      // squares that are filled when r runs out midway.
      const int orientation = wb_random(2);
      for (int a = 0; a < 5 && r > 0; ++a)
        for (int b = 0; b < 5 && r > 0; ++b) {
          const int sx = (orientation != 0 ? x + a : x + b) % g.width;
          const int sy = (orientation != 0 ? y + b : y + a) % g.height;
          // Only squares the stamp can change draw its chance.
          if (g.at(sx, sy) == TL_PLAIN) continue;
          if (wb_random(100) >= 75) continue;
          // land runs on across all masses, so one meter covers the whole phase.
          meter.at(land);
          raise_land(g, sx, sy);
          ++land;
          --r;
        }
      x += walk_step();
      y += walk_step();
      bring_back(x, g.width);
      bring_back(y, g.height);
    }
  }
}

struct Rings {
  int inner = 0, middle = 1, outer = 2;
};

Rings rings_for(int relief) {
  Rings r;
  // Relief 53 and 63 both leave 3 and give rings 1, 3 and 5. Below 50 the remainder is zero or
  // negative, so the default rings apply, as they do for 6 to 9.
  switch ((relief - 50) % 10) {
    case 1: r = {0, 2, 3}; break;
    case 2: r = {0, 3, 4}; break;
    case 3: r = {1, 3, 5}; break;
    case 4: r = {1, 4, 5}; break;
    case 5: r = {2, 5, 7}; break;
    default: break;
  }
  return r;
}

// Step 6: raised areas in rings around random land squares.
void raise_terrain(const BuildGrid& g, int e, long long land, const ProgressReporter& progress) {
  // With 10000 land squares and e = 60 these are 500, 2000 and 3000. Integer division leaves no
  // core squares when e is below 12.
  long long amount_k = land * std::max(e / 12, 0) / 100;
  long long amount_m = land * (e / 3) / 100;
  long long amount_h = land * (e / 2) / 100;
  const long long total = amount_k + amount_m + amount_h;
  progress.percent(0);
  progress.sub_stage("Elevated Terrain");
  const Rings rings = rings_for(e);
  // Returns a reference to the remaining amount, so the same lambda serves to test it and to count
  // it down.
  auto take = [&](uint16_t letter) -> long long& {
    return letter == TL_RAISED_CORE ? amount_k : letter == TL_RAISED_MIDDLE ? amount_m : amount_h;
  };
  // Answers the first letter in order of preference that has squares left, or 0 when all are used
  // up, so a ring falls back on another height once its own has run out.
  auto first_left = [&](uint16_t a, uint16_t b, uint16_t c) -> uint16_t {
    for (uint16_t letter : {a, b, c})
      if (take(letter) > 0) return letter;
    return 0;
  };
  int failures = 0;
  // Failures add up over the whole phase, so a map with little plain land left ends with amounts
  // unspent.
  while ((amount_k > 0 || amount_m > 0 || amount_h > 0) && failures < 1000) {
    progress.percent(static_cast<int>((total - amount_k - amount_m - amount_h) * 1000 / total));
    const int x = wb_random(g.width);
    const int y = wb_random(g.height);
    if (g.at(x, y) != TL_PLAIN) {
      ++failures;
      continue;
    }
    bool wrote = false;
    for (int dx = -rings.outer; dx <= rings.outer; ++dx)
      for (int dy = -rings.outer; dy <= rings.outer; ++dy) {
        const int sx = x + dx;
        const int sy = y + dy;
        // The rule only changes plain land on the map: other squares draw nothing.
        if (!g.on_map(sx, sy) || g.at(sx, sy) != TL_PLAIN) continue;
        // The larger of the two offsets makes the rings square.
        const int ring = std::max(std::abs(dx), std::abs(dy));
        uint16_t letter = 0;
        if (ring > rings.middle) {
          // Half of the outer squares stay plain, which gives the area a ragged edge.
          if (wb_random(2) != 0) letter = first_left(TL_RAISED_OUTER, TL_RAISED_MIDDLE, TL_RAISED_CORE);
        } else if (ring > rings.inner) {
          letter = first_left(TL_RAISED_MIDDLE, TL_RAISED_CORE, TL_RAISED_OUTER);
        } else {
          letter = first_left(TL_RAISED_CORE, TL_RAISED_MIDDLE, TL_RAISED_OUTER);
        }
        if (letter == 0) continue;
        g.at(sx, sy) = letter;
        --take(letter);
        wrote = true;
      }
    if (!wrote) ++failures;
  }
}

// Step 7: cold bands at the top and bottom, a hot band across the middle.
void heat_bands(const BuildGrid& g, int t, int w) {
  const int h = g.height;
  // With h = 100 and t = 50 the band is 10 and the depth 20 + 10 - 10 = 20. More heat widens the
  // hot band and thins the cold ones.
  const int band = t * h / 500;
  const int depth = h * 20 / 100 + h * 10 / 100 - band;
  const int threshold = depth + w;
  // Rows are kept on the map whatever the settings.
  for (int y = 0; y < depth && y < h; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.at(x, y) == TL_PLAIN && wb_random(depth + 150) < threshold - y) g.at(x, y) = TL_COLD;
  for (int y = h - 1; y >= h - depth && y >= 0; --y)
    for (int x = 0; x < g.width; ++x)
      if (g.at(x, y) == TL_PLAIN && wb_random(depth + 150) < threshold - (h - y)) g.at(x, y) = TL_COLD;
  // Runs after the cold bands and changes only plain squares, so cold squares stay cold where the
  // bands meet.
  for (int y = std::max(h / 2 - band, 0); y < h / 2 + band && y < h; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.at(x, y) == TL_PLAIN &&
          wb_random(250) < t + (100 - w) - std::abs(band - (y - h / 2)))
        g.at(x, y) = TL_HOT;
}

// Step 8: patches from short random walks over plain land.
void patches(const BuildGrid& g, long long n) {
  int failures = 0;
  while (n > 0 && failures < 1000) {
    MapLoc loc(wb_random(g.width), wb_random(g.height));
    bool made = false;
    // The walk ends on the first square that is not plain, its own patches included. Only a start
    // off plain land counts as a failure.
    while (g.at(loc.x, loc.y) == TL_PLAIN && n > 0) {
      g.at(loc.x, loc.y) = TL_PATCH;
      --n;
      made = true;
      const int d = wb_random(8);
      if (!step_loc(loc, XDir(d), YDir(d), g.width, g.height, g.wrap_columns, g.wrap_rows)) break;
    }
    if (!made) ++failures;
  }
}

// Step 9: winding lines that skip water and earlier lines.
void lines(const BuildGrid& g, long long n, int rare_chance) {
  int failures = 0;
  while (n > 0 && failures < 1000) {
    MapLoc loc(wb_random(g.width), wb_random(g.height));
    MapLoc last = loc;
    int misses = 0;
    bool placed = false;
    while (n > 0 && misses < 3) {
      const uint16_t here = g.at(loc.x, loc.y);
      if (here == TL_OPEN_WATER || here == TL_SHORE_WATER || here == TL_LINE_COMMON ||
          here == TL_LINE_RARE) {
        ++misses;
        // Goes back to the last square written, so the next step tries another way from there.
        // Three misses in a row end this line.
        loc = last;
      } else {
        // Raised, cold, hot and patch squares are overwritten too; only water and earlier lines
        // are passed over.
        g.at(loc.x, loc.y) = wb_random(100) < rare_chance ? TL_LINE_RARE : TL_LINE_COMMON;
        --n;
        misses = 0;
        last = loc;
        placed = true;
      }
      bool moved;
      if (wb_random(100) < 50)
        moved = step_loc(loc, wb_random(3) - 1, 0, g.width, g.height, g.wrap_columns, g.wrap_rows);
      else
        moved = step_loc(loc, 0, wb_random(3) - 1, g.width, g.height, g.wrap_columns, g.wrap_rows);
      if (!moved) break;
    }
    if (!placed) ++failures;
  }
}

void frame(const BuildGrid& g) {
  if (!g.wrap_rows)
    for (int x = 0; x < g.width; ++x) g.at(x, 0) = g.at(x, g.height - 1) = TL_FRAME;
  if (!g.wrap_columns)
    for (int y = 0; y < g.height; ++y) g.at(0, y) = g.at(g.width - 1, y) = TL_FRAME;
}

void place_resources(const BuildGrid& g, const LandSettings& s, const ProgressReporter& progress,
                     std::vector<BuilderResource>& out) {
  progress.percent(0);
  progress.sub_stage("Resources....");
  const int v = s.resources_random ? wb_random(101) : s.resources;
  // A 100 by 100 map with v = 50 gives 142 * 50 / 100 = 71 entries. Neither the terrain nor
  // earlier entries are checked, so two can share a square.
  const long long count = (static_cast<long long>(g.width) * g.height / 70) * v / 100;
  for (long long i = 0; i < count; ++i) {
    BuilderResource r{};
    r.x = pick_coordinate(g.width, g.wrap_columns);
    r.y = pick_coordinate(g.height, g.wrap_rows);
    // Random resources vary from 150 to 250 one by one; a fixed setting gives them all the same
    // amount, 200 for v = 50.
    r.value = s.resources_random ? wb_random(101) + 150 : v + 150;
    out.push_back(r);
  }
}

}  // namespace

int land_mass_count(const LandSettings& s) {
  // A random count is odd, from 9 to 207; a setting of 50 gives 107.
  const int m = s.masses_random ? 207 - 2 * wb_random(100) : 2 * s.masses + 7;
  // Masses far below the range would leave no counter to add to.
  return std::max(m, 1);
}

void generate_land(const BuildGrid& g, const LandSettings& s, const ProgressReporter& progress,
                   std::vector<BuilderResource>& resources) {
  progress.title("Making A Map With the World Builder");
  progress.stage("Building Land");
  progress.percent(0);
  progress.sub_stage("Determining Terrain Types");
  if (!g.usable()) return;

  for (int x = 0; x < g.width; ++x) std::fill(g.cells[x], g.cells[x] + g.height, TL_OPEN_WATER);

  const long long squares = static_cast<long long>(g.width) * g.height;
  // 30 percent water on 100 by 100 squares gives a target of 7000. Random water draws a land share
  // of 0 to 99 percent.
  const long long target = s.water_random ? wb_random(100) * squares / 100 : (100 - s.water) * squares / 100;
  const int mass_count = land_mass_count(s);
  std::vector<long long> counters(static_cast<size_t>(mass_count), 0);

  progress.percent(0);
  progress.stage("Terrain Building");
  progress.sub_stage("Building Land Masses");
  {
    LandProgress meter(progress, target);
    for (long long i = 0; i < target; ++i) {
      meter.at(i);
      // Each land square goes to a random mass, so the sizes differ but add up to the target.
      ++counters[static_cast<size_t>(wb_random(mass_count))];
    }
  }

  progress.percent(0);
  progress.sub_stage("Filling Land Masses");
  long long land = 0;
  {
    LandProgress meter(progress, target);
    for (long long r : counters) fill_land_mass(g, r, land, meter);
  }

  // Relief, heat and wetness are drawn once and reused below, so the later phases agree with the
  // raised terrain and the bands.
  const int e = s.relief_random ? wb_random(100) : s.relief;
  raise_terrain(g, e, land, progress);

  progress.percent(0);
  progress.sub_stage("Hot and Cold Terrain");
  const int t = s.heat_random ? wb_random(100) : s.heat;
  const int w = s.wetness_random ? wb_random(100) : s.wetness;
  heat_bands(g, t, w);

  // With t and w both 50 this is 5 - 0 + 12 = 17 percent of the land. At t = 0 and w = 0 it is
  // negative, and no patches are made.
  patches(g, land * (5 - std::abs(t - 50) / 5 + w / 4) / 100);
  // With w = 80 and e = 50 the lines take 16 + 5 = 21 percent of the land, and 15 in 100 of their
  // squares are rare.
  lines(g, (w / 5 + e / 10) * land / 100, w > 50 ? (w - 50) / 2 : 10);
  // Comes after the terrain phases, which may all write on the edge rows and columns.
  frame(g);
  if (s.make_resources) place_resources(g, s, progress, resources);
}
