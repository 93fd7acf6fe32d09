// The play client's whole drawing pass (terrain in batches, 500 units with
// their keys, overlays, the orders and label passes) over a 64 x 48 map at the
// largest zoom, beside a plain copy of the drawn frame in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_unit.h"
#include "playclient/game_play_client.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "settings/texts.h"
#include "settings/unit_db.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"
#include "shell/program.h"

namespace {

// Draws a fixed, made-up game in a real window and times the full redraw against one blit of the
// finished frame. The window, settings and databases are set up once, on first use, and shared by
// both benchmarks, while each benchmark call builds its own client from them. A client must be
// given its databases, size and terrain before it can draw, and must have drawn once before its
// bitmap is copied.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kSquare = 32;
constexpr int kUnits = 500;

struct Setup {
  Setup() {
    // The last argument 0 keeps a value already set in the environment, so a run can choose
    // another Qt platform. It has to be set before the window system starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QUORVALE_INSTALL_DIR", QUORVALE_STAGE_DIR, 0);
    plat::init_window_system();
    load_properties();
    load_texts();
    register_main_window_class();
    g_main_window = plat::create_window("QRVL", "Quorvale", plat::WS_OVERLAPPEDWINDOW, 0, 0, kWidth * kSquare,
                                        kHeight * kSquare + 24, nullptr);
    plat::show_window(g_main_window, plat::SW_SHOW);
    const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
    load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), terrain);
    // The database text comes from the source tree, but its directory is then pointed at the
    // staged folder.
    replace_string(terrain.directory, (std::string(QUORVALE_STAGE_DIR) + "/Data/DB/Terr/Veldmark").c_str());
    load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), units);
    units.prepare_for_game();
    set_current_unit_db(&units);
  }
  TerrDB terrain;
  UnitDB units;
};

// Built on the first call and kept until the program ends, so the databases outlive every client
// made from them.
Setup& setup() {
  static Setup s;
  return s;
}

std::unique_ptr<GamePlayClient> make_client() {
  Setup& s = setup();
  auto c = std::make_unique<GamePlayClient>(0);
  c->set_unit_db(s.units);
  c->set_terrain_db(s.terrain);
  for (int i = 0; i < 2; ++i) {
    PlayerEntry p;
    p.m_seat_index = i;
    p.m_seat_type = i == 0 ? SEAT_LOCAL_HUMAN : SEAT_AI;
    p.m_name = ("Player " + std::to_string(i + 1)).c_str();
    c->m_players.push_back(p);
  }
  c->m_width = kWidth;
  c->m_height = kHeight;
  std::vector<const TerrainCategory*> land;
  // Only categories with pictures are kept, which also keeps the remainder by icon_count below
  // from dividing by zero.
  for (const TerrainCategory* cat : s.terrain.categories)
    if (cat && cat->icon_count > 0 && cat->id != CAT_BLANK) land.push_back(cat);
  c->m_terrain.assign(kWidth, std::vector<uint16_t>(kHeight, 0));
  for (int x = 0; x < kWidth; ++x)
    for (int y = 0; y < kHeight && !land.empty(); ++y) {
      // Terrain comes in patches 5 squares wide and 4 high. With nine categories, square (12, 9)
      // gives (2 * 7 + 2 * 3) % 9 = 2. An empty list never gets here, as the loop condition stops
      // first.
      const TerrainCategory* cat = land[static_cast<size_t>((x / 5 * 7 + y / 4 * 3) % static_cast<int>(land.size()))];
      c->m_terrain[static_cast<size_t>(x)][static_cast<size_t>(y)] =
          static_cast<uint16_t>(cat->icon_base + (x + y) % cat->icon_count);
    }
  c->m_square_flags.assign(static_cast<size_t>(kWidth * kHeight), 0);
  c->allocate_overlay();
  c->m_turn = 3;
  const char* const types[] = {"IN", "AR", "TR", "FG", "CI"};
  for (int i = 0; i < kUnits; ++i) {
    // Spreads the units without random numbers, so every run draws the same scene: unit 10 stands
    // at (70 % 64, 55 % 48) = (6, 7).
    const MapLoc at((i * 7) % kWidth, (i * 11 / 2) % kHeight);
    const char* type = types[i % 5];
    auto u = std::make_unique<GameUnit>(1000 + i, BasicId(type), LEVEL_GROUND, i % 3 == 0 ? 1 : 0, 10, false, false, 1,
                                        0, NO_UNIT_ID, std::vector<int32_t>{}, at, false, false, 100, 0, type, 0, 0,
                                        3, false, false);
    // The same test as the owner above: every third unit belongs to seat 1 and enters as a
    // sighting, 167 of the 500, and the other 333 are seat 0's own.
    if (i % 3 == 0)
      c->add_sighting(std::move(u));
    else
      c->add_unit(std::move(u));
  }
  c->display_switches().city_names = true;
  c->display_switches().prod_eff = true;
  return c;
}

void BM_PlayClientFullRedraw(benchmark::State& state) {
  auto c = make_client();
  // One redraw before the loop keeps any first-time work out of the figure.
  c->rebuild_map();
  for (auto _ : state) c->rebuild_map();
  state.SetLabel("64 x 48 squares of 32 pixels, 500 units");
}
BENCHMARK(BM_PlayClientFullRedraw)->Unit(benchmark::kMillisecond);

// The floor: one copy of the client's drawn frame to the window.
void BM_PlayClientCopyDrawnFrame(benchmark::State& state) {
  auto c = make_client();
  c->rebuild_map();
  plat::Hgdi frame = c->map_bitmap();
  const plat::Size size = plat::bitmap_size(frame);
  plat::Hdc mem = plat::create_compatible_dc();
  plat::Hgdi old = plat::select_object(mem, frame);
  plat::Hdc win = plat::get_dc(g_main_window);
  for (auto _ : state) plat::bit_blt(win, 0, 0, size.cx, size.cy, mem, 0, 0, plat::SRCCOPY);
  plat::release_dc(g_main_window, win);
  // The old bitmap goes back in before the context is deleted, as GDI expects; the frame itself is
  // the client's and is not deleted here.
  plat::select_object(mem, old);
  plat::delete_dc(mem);
}
BENCHMARK(BM_PlayClientCopyDrawnFrame)->Unit(benchmark::kMillisecond);

}  // namespace
