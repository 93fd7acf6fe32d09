// The map view's full redraw of a 64 x 48 map at the largest zoom and a scroll
// by one square, each against a plain copy of an already drawn frame of the
// same size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/terrain_db.h"
#include "settings/terrain_db_file.h"
#include "settings/util.h"
#include "shell/map_draw.h"
#include "shell/map_view.h"
#include "shell/program.h"

namespace {

// Each benchmark builds a BenchView over the terrain database that setup() loads once, and draws
// the map before its timing loop. The redraw and scroll benchmarks hand their operation to
// run_against_floor, which times it and then a FrameCopy of the view's bitmap in the same
// iteration. BM_CopyDrawnFrame times the copy by itself. setup() must run before a view or a
// FrameCopy is made, because it also creates g_main_window, the window drawn to.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kSquare = 32;
constexpr int kStatusBar = 24;

// A MapView over a generated map, with the resize and margin hooks left empty. It keeps a
// reference to the database, which must outlive it.
class BenchView : public MapView {
 public:
  explicit BenchView(const TerrDB& db) : m_db(db) {
    m_square_size = kSquare;
    m_columns.assign(kWidth, std::vector<uint16_t>(kHeight, 0));
    std::vector<const TerrainCategory*> land;
    // The icon_count test also keeps the modulo below from dividing by zero.
    for (const TerrainCategory* c : db.categories)
      if (c && c->icon_count > 0 && c->id != CAT_BLANK) land.push_back(c);
    for (int x = 0; x < kWidth; ++x) {
      for (int y = 0; y < kHeight && !land.empty(); ++y) {
        // Gives patches 5 squares wide and 4 high one category. With 6 categories, x = 12 and y =
        // 9 give (2 * 7 + 2 * 3) % 6 = 2. With no usable category the loop is skipped and the
        // squares stay 0.
        const TerrainCategory* c = land[static_cast<size_t>((x / 5 * 7 + y / 4 * 3) % static_cast<int>(land.size()))];
        m_columns[static_cast<size_t>(x)][static_cast<size_t>(y)] =
            static_cast<uint16_t>(c->icon_base + (x + y) % c->icon_count);
      }
      // These pointers stay valid because m_columns is not resized after this.
      m_pointers.push_back(m_columns[static_cast<size_t>(x)].data());
    }
    std::string path;
    load_zoom_graphics(db, path);
  }
  void on_resize() override {}
  void describe_map(MapViewInfo& info) override {
    info.terrain = m_pointers.data();
    info.width = kWidth;
    info.height = kHeight;
    info.h_wrap = 1;
    info.square_size = m_square_size;
    info.base_square_size = m_base_square_size;
    info.scroll_x = m_scroll_x;
    info.scroll_y = m_scroll_y;
    info.status_bar_height = kStatusBar;
    info.terrain_database = &m_db;
    info.pixel_limit = m_pixel_limit;
    info.blank_terrain_image = m_blank_terrain;
  }
  void set_bottom_margin(int) override {}
  void set_left_margin(int) override {}
  void draw_squares(MapLoc from, MapLoc to, plat::Hdc memory_dc, plat::Hdc window_dc, MapViewInfo& info,
                    plat::Rect& dirty) override {
    // Terrain is drawn into memory_dc only when copy_area_to_screen returns false.
    if (copy_area_to_screen(from, to, memory_dc, window_dc, info, dirty)) return;
    int x = 0, y = 0, cols = 0, rows = 0, aw = 0, ah = 0;
    map_area_metrics(from, to, x, y, cols, rows, aw, ah, info, dirty);
    draw_terrain_block(from, x, y, cols, rows, aw, ah, memory_dc, info.terrain, m_category_strips[0], info);
  }

 private:
  const TerrDB& m_db;
  std::vector<std::vector<uint16_t>> m_columns;
  std::vector<const uint16_t*> m_pointers;
};

struct Setup {
  Setup() {
    // The final 0 keeps a platform already set in the environment. The variable has to be in place
    // before the window system starts.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::init_window_system();
    plat::WindowClass wc;
    wc.name = "QuorvaleBenchMap";
    wc.proc = plat::default_window_proc;
    plat::register_window_class(wc);
    // Asks for 2048 x 1560 pixels: 48 rows of 32 plus the 24 of the status bar.
    g_main_window = plat::create_window("QuorvaleBenchMap", "", plat::WS_OVERLAPPEDWINDOW, 0, 0, kWidth * kSquare,
                                        kHeight * kSquare + kStatusBar, nullptr);
    plat::show_window(g_main_window, plat::SW_SHOW);
    const std::string folder = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/Terr/Veldmark";
    load_terr_db((folder + "/TerrDB.ini").c_str(), db);
    replace_string(db.directory, folder.c_str());
  }
  TerrDB db;
};

// The function-local static is built on the first call and shared by all three benchmarks.
Setup& setup() {
  static Setup s;
  return s;
}

// One copy of the drawn frame to the window: the floor every figure is set against.
class FrameCopy {
 public:
  explicit FrameCopy(plat::Hgdi frame)
      : m_frame(frame), m_size(plat::bitmap_size(frame)), m_mem(plat::create_compatible_dc()),
        m_win(plat::get_dc(g_main_window)) {
    m_old = plat::select_object(m_mem, frame);
  }
  ~FrameCopy() {
    plat::release_dc(g_main_window, m_win);
    // Puts the previous object back before the context is deleted. The frame itself is not deleted
    // here.
    plat::select_object(m_mem, m_old);
    plat::delete_dc(m_mem);
  }
  void copy() const { plat::bit_blt(m_win, 0, kStatusBar, m_size.cx, m_size.cy, m_mem, 0, 0, plat::SRCCOPY); }

 private:
  plat::Hgdi m_frame;
  plat::Size m_size;
  plat::Hdc m_mem;
  plat::Hdc m_win;
  plat::Hgdi m_old = nullptr;
};

// Takes its own copy to sort. An even count yields the upper middle value: {1, 2, 3, 4} gives 3.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times the step and the floor copy back to back in every iteration, so that
// the machine's load moves both alike; reports both and their ratio.
template <class Step>
void run_against_floor(benchmark::State& state, BenchView& view, Step step) {
  std::vector<double> step_ms, floor_ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    const auto t1 = std::chrono::steady_clock::now();
    // The temporary is built and destroyed before t2, so the floor includes creating and releasing
    // the contexts. The library's own time per iteration covers step and copy together; only the
    // counters separate them.
    FrameCopy(view.map_bitmap()).copy();
    const auto t2 = std::chrono::steady_clock::now();
    step_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    floor_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  const double a = median(step_ms), b = median(floor_ms);
  state.counters["step_ms"] = a;
  state.counters["floor_ms"] = b;
  // A 5 ms step over a 2 ms copy gives 2.5; a floor of zero reports 0.
  state.counters["to_floor"] = b > 0 ? a / b : 0;
}

void BM_FullRedraw(benchmark::State& state) {
  BenchView view(setup().db);
  view.rebuild_map();
  run_against_floor(state, view, [&] { view.rebuild_map(); });
  state.SetLabel("64 x 48 squares of 32 pixels, goal to_floor <= 2.5");
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_ScrollOneSquare(benchmark::State& state) {
  BenchView view(setup().db);
  view.rebuild_map();
  int x = 0;
  run_against_floor(state, view, [&] {
    // x is captured by reference and carries over between iterations: 1, 2, up to 63, then 0.
    x = (x + 1) % kWidth;
    view.scroll_to(x, 0);
  });
  state.SetLabel("goal to_floor <= 1.5");
}
BENCHMARK(BM_ScrollOneSquare)->Unit(benchmark::kMillisecond);

void BM_CopyDrawnFrame(benchmark::State& state) {
  BenchView view(setup().db);
  view.rebuild_map();
  // Declared after the view, so it is destroyed first and deselects the bitmap while the view
  // still exists. Its contexts are made once, outside the timed loop.
  FrameCopy frame(view.map_bitmap());
  for (auto _ : state) frame.copy();
}
BENCHMARK(BM_CopyDrawnFrame)->Unit(benchmark::kMillisecond);

}  // namespace
