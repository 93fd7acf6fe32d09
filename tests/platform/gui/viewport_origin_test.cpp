// A DC's viewport origin moves everything drawn on it and read from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gui/gdi.h"

namespace {

using namespace plat;

struct Canvas {
  Hgdi bitmap;
  Hdc dc;
  Canvas(int w, int h) : bitmap(create_bitmap(w, h)), dc(create_compatible_dc()) {
    select_object(dc, bitmap);
    Hgdi b = create_solid_brush(rgb(20, 30, 40));
    fill_rect(dc, {0, 0, w, h}, b);
    delete_object(b);
  }
  ~Canvas() {
    delete_dc(dc);
    delete_object(bitmap);
  }
};

// Every pixel of two bitmaps, or where they first differ.
std::string difference(Hgdi a, Hgdi b) {
  const Size size = bitmap_size(a);
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x)
      if (bitmap_pixel(a, x, y) != bitmap_pixel(b, x, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

TEST(ViewportOrigin, EveryDrawingLandsWhereTheMovedCoordinatesWould) {
  // A source with a pattern, itself moved for the copies that read it.
  Canvas source(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) set_pixel(source.dc, x, y, rgb(x * 10, y * 10, 99));
  Hgdi brush = create_solid_brush(rgb(200, 10, 10));
  Hgdi wide = create_pen(PS_SOLID, 3, rgb(0, 200, 0));
  using Draw = std::function<void(Hdc, int dx, int dy)>;
  struct Case {
    const char* name;
    Draw draw;
  };
  const Case cases[] = {
      {"fill", [&](Hdc dc, int dx, int dy) { fill_rect(dc, {3 + dx, 4 + dy, 20 + dx, 9 + dy}, brush); }},
      {"frame", [&](Hdc dc, int dx, int dy) { frame_rect(dc, {3 + dx, 4 + dy, 20 + dx, 19 + dy}, brush); }},
      {"rectangle", [&](Hdc dc, int dx, int dy) { rectangle(dc, 2 + dx, 2 + dy, 15 + dx, 12 + dy); }},
      {"ellipse", [&](Hdc dc, int dx, int dy) { ellipse(dc, 2 + dx, 3 + dy, 22 + dx, 18 + dy); }},
      {"line", [&](Hdc dc, int dx, int dy) {
         move_to(dc, 1 + dx, 1 + dy);
         line_to(dc, 20 + dx, 13 + dy);
       }},
      {"wide line", [&](Hdc dc, int dx, int dy) {
         Hgdi old = select_object(dc, wide);
         move_to(dc, 1 + dx, 20 + dy);
         line_to(dc, 22 + dx, 5 + dy);
         select_object(dc, old);
       }},
      {"pixel", [&](Hdc dc, int dx, int dy) { set_pixel(dc, 7 + dx, 8 + dy, rgb(1, 2, 3)); }},
      {"focus", [&](Hdc dc, int dx, int dy) { draw_focus_rect(dc, {2 + dx, 2 + dy, 19 + dx, 17 + dy}); }},
      {"text", [&](Hdc dc, int dx, int dy) { text_out(dc, 1 + dx, 2 + dy, "Ab"); }},
      {"formatted text", [&](Hdc dc, int dx, int dy) {
         Rect r{0 + dx, 0 + dy, 30 + dx, 20 + dy};
         draw_text(dc, "Ok", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
       }},
      {"copy", [&](Hdc dc, int dx, int dy) { bit_blt(dc, 2 + dx, 3 + dy, 12, 10, source.dc, 4, 5, SRCCOPY); }},
      {"masked copy", [&](Hdc dc, int dx, int dy) { bit_blt(dc, 2 + dx, 3 + dy, 12, 10, source.dc, 4, 5, SRCINVERT); }},
      {"stretch", [&](Hdc dc, int dx, int dy) { stretch_blt(dc, 1 + dx, 1 + dy, 20, 14, source.dc, 2, 2, 10, 7, SRCCOPY); }},
      {"cells", [&](Hdc dc, int dx, int dy) {
         const CellCopy cells[] = {{0 + dx, 0 + dy, 0, 0}, {8 + dx, 0 + dy, 8, 16}, {-4 + dx, 12 + dy, 16, 4}};
         copy_cells(dc, source.dc, 8, 8, cells, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Point origin : {Point{5, -3}, Point{-7, 6}}) {
      Canvas moved(32, 28), plain(32, 28);
      set_viewport_origin(moved.dc, origin);
      c.draw(moved.dc, 0, 0);
      c.draw(plain.dc, origin.x, origin.y);
      EXPECT_EQ(difference(moved.bitmap, plain.bitmap), "") << origin.x << "," << origin.y;
      // Reading goes through the origin too.
      EXPECT_EQ(get_pixel(moved.dc, 7, 8), get_pixel(plain.dc, 7 + origin.x, 8 + origin.y));
    }
  }
  // A moved source is read at its moved coordinates.
  Canvas moved(32, 28), plain(32, 28);
  set_viewport_origin(source.dc, {3, 2});
  bit_blt(moved.dc, 0, 0, 12, 12, source.dc, 1, 1, SRCCOPY);
  stretch_blt(moved.dc, 12, 12, 16, 16, source.dc, 1, 1, 8, 8, SRCCOPY);
  set_viewport_origin(source.dc, {0, 0});
  bit_blt(plain.dc, 0, 0, 12, 12, source.dc, 4, 3, SRCCOPY);
  stretch_blt(plain.dc, 12, 12, 16, 16, source.dc, 4, 3, 8, 8, SRCCOPY);
  EXPECT_EQ(difference(moved.bitmap, plain.bitmap), "");
  delete_object(brush);
  delete_object(wide);
}

TEST(ViewportOrigin, CellCopiesEqualOneCopyEach) {
  Canvas source(40, 8);
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < 8; ++y) set_pixel(source.dc, x, y, rgb(x * 6, y * 30, 7));
  // Overlapping cells (the later wins), cells clipped at every edge of both bitmaps.
  const CellCopy cells[] = {{0, 0, 0, 0},  {4, 2, 8, 0},   {-3, 5, 16, 0}, {14, -2, 32, 0},
                            {12, 12, 36, 0}, {2, 10, -2, 3}, {9, 9, 24, 5}};
  Canvas many(16, 16), single(16, 16);
  EXPECT_TRUE(copy_cells(many.dc, source.dc, 8, 8, cells, std::size(cells)));
  for (const CellCopy& c : cells) bit_blt(single.dc, c.x, c.y, 8, 8, source.dc, c.sx, c.sy, SRCCOPY);
  EXPECT_EQ(difference(many.bitmap, single.bitmap), "");
  // Cells within one bitmap go one by one.
  const CellCopy inside[] = {{0, 0, 4, 4}, {6, 6, 0, 0}};
  copy_cells(many.dc, many.dc, 8, 8, inside, 2);
  for (const CellCopy& c : inside) bit_blt(single.dc, c.x, c.y, 8, 8, single.dc, c.sx, c.sy, SRCCOPY);
  EXPECT_EQ(difference(many.bitmap, single.bitmap), "");
  EXPECT_FALSE(copy_cells(nullptr, source.dc, 8, 8, cells, 1));
}

}  // namespace
