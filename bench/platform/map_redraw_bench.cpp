// Redraws an off-screen map of 40 x 32 squares of 32 pixels, each a terrain
// blit and a key-coloured unit blit through a mask, and copies it to a
// window. The target is under 16 ms a frame.
#include <benchmark/benchmark.h>

#include "platform/gui/gdi.h"
#include "platform/gui/window.h"

namespace {

using namespace plat;

constexpr int kCols = 40, kRows = 32, kSide = 32;
constexpr ColorRef kKey = rgb(249, 0, 249);

struct Scene {
  Hwnd window = nullptr;
  Hgdi terrain = nullptr, unit = nullptr, mask = nullptr, map = nullptr;
  Hdc terrain_dc = nullptr, unit_dc = nullptr, mask_dc = nullptr, map_dc = nullptr;

  Scene() {
    init_window_system();
    WindowClass wc;
    wc.name = "BenchMap";
    wc.proc = default_window_proc;
    register_window_class(wc);
    window = create_window("BenchMap", "Map", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kCols * kSide, kRows * kSide,
                           nullptr);
    // A strip of 8 terrain images and a unit whose border is the key colour.
    terrain = create_bitmap(8 * kSide, kSide);
    unit = create_bitmap(kSide, kSide);
    mask = create_mono_bitmap(kSide, kSide);
    map = create_bitmap(kCols * kSide, kRows * kSide);
    terrain_dc = create_compatible_dc();
    unit_dc = create_compatible_dc();
    mask_dc = create_compatible_dc();
    map_dc = create_compatible_dc();
    select_object(terrain_dc, terrain);
    select_object(unit_dc, unit);
    select_object(mask_dc, mask);
    select_object(map_dc, map);
    for (int i = 0; i < 8; ++i) {
      Hgdi b = create_solid_brush(rgb(30 * i, 120, 255 - 30 * i));
      fill_rect(terrain_dc, {i * kSide, 0, (i + 1) * kSide, kSide}, b);
      delete_object(b);
    }
    Hgdi key = create_solid_brush(kKey);
    Hgdi body = create_solid_brush(rgb(200, 40, 40));
    fill_rect(unit_dc, {0, 0, kSide, kSide}, key);
    fill_rect(unit_dc, {8, 8, 24, 24}, body);
    delete_object(key);
    delete_object(body);
    // The mask is made once; the unit's key pixels are blackened once.
    set_bk_color(unit_dc, kKey);
    bit_blt(mask_dc, 0, 0, kSide, kSide, unit_dc, 0, 0, SRCCOPY);
    set_bk_color(unit_dc, 0xFFFFFF);
    set_text_color(unit_dc, 0);
    bit_blt(unit_dc, 0, 0, kSide, kSide, mask_dc, 0, 0, DSNA);
    set_bk_color(map_dc, 0xFFFFFF);
    set_text_color(map_dc, 0);
  }
  ~Scene() {
    delete_dc(terrain_dc);
    delete_dc(unit_dc);
    delete_dc(mask_dc);
    delete_dc(map_dc);
    delete_object(terrain);
    delete_object(unit);
    delete_object(mask);
    delete_object(map);
    destroy_window(window);
  }

  void frame(int turn) {
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        int px = x * kSide, py = y * kSide;
        bit_blt(map_dc, px, py, kSide, kSide, terrain_dc, ((x * 3 + y + turn) % 8) * kSide, 0, SRCCOPY);
        bit_blt(map_dc, px, py, kSide, kSide, mask_dc, 0, 0, SRCAND);
        bit_blt(map_dc, px, py, kSide, kSide, unit_dc, 0, 0, SRCPAINT);
      }
    Hdc dc = get_dc(window);
    bit_blt(dc, 0, 0, kCols * kSide, kRows * kSide, map_dc, 0, 0, SRCCOPY);
    release_dc(window, dc);
  }
};

void BM_MapRedraw(benchmark::State& state) {
  Scene scene;
  int turn = 0;
  for (auto _ : state) {
    scene.frame(turn++);
    benchmark::DoNotOptimize(get_pixel(scene.map_dc, 17, 17));
  }
  state.SetLabel("40x32 squares of 32 px, target < 16 ms per frame");
}
BENCHMARK(BM_MapRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
