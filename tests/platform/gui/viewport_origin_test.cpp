// A DC's viewport origin moves everything drawn on it and read from it.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(ViewportOrigin, CellsOfTheSquareSizesEqualOneCopyEach) {
  for (int side : {16, 24, 32, 48, 64}) {
    SCOPED_TRACE(side);
    Canvas source(3 * side, side);
    for (int x = 0; x < 3 * side; ++x)
      for (int y = 0; y < side; ++y) set_pixel(source.dc, x, y, rgb(x * 3, y * 4, 11));
    // Whole cells side by side, a row below, and cells cut by the target's right and left edges.
    const CellCopy cells[] = {{0, 0, side, 0},        {side, 0, 0, 0},           {2 * side, 0, 2 * side, 0},
                              {0, side, 2 * side, 0}, {3 * side - 5, side, 0, 0}, {-7, 2 * side, side, 0}};
    Canvas many(3 * side, 3 * side), single(3 * side, 3 * side);
    EXPECT_TRUE(copy_cells(many.dc, source.dc, side, side, cells, std::size(cells)));
    for (const CellCopy& c : cells) bit_blt(single.dc, c.x, c.y, side, side, source.dc, c.sx, c.sy, SRCCOPY);
    EXPECT_EQ(difference(many.bitmap, single.bitmap), "");
  }
}

TEST(ViewportOrigin, AWrappedCopyEqualsTheCopiesOfItsParts) {
  Canvas source(20, 12);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 12; ++y) set_pixel(source.dc, x, y, rgb(x * 12, y * 20, 9));
  struct Case {
    int x, y, w, h, sx, sy;
    Point source_origin, target_origin;
  };
  // No wrap, across one edge, across both, a start past the source (taken round),
  // a negative start, cut at the target's edges, larger than the source, a moved source and target.
  const Case cases[] = {{1, 1, 10, 6, 2, 3, {}, {}},       {0, 0, 20, 12, 7, 0, {}, {}},
                        {2, 3, 15, 9, 14, 8, {}, {}},      {0, 0, 9, 9, 45, 27, {}, {}},
                        {4, 0, 12, 12, -3, -5, {}, {}},    {-4, -3, 30, 30, 11, 6, {}, {}},
                        {0, 0, 40, 40, 5, 5, {}, {}},      {1, 2, 13, 8, 12, 9, {3, 2}, {-2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sx) + "," + std::to_string(c.sy));
    Canvas wrapped(24, 16), parts(24, 16);
    set_viewport_origin(source.dc, c.source_origin);
    set_viewport_origin(wrapped.dc, c.target_origin);
    EXPECT_TRUE(bit_blt_wrapped(wrapped.dc, c.x, c.y, c.w, c.h, source.dc, c.sx, c.sy));
    set_viewport_origin(source.dc, {});
    // Pixel by pixel, as the rule reads.
    const int w = std::min(c.w, 20), h = std::min(c.h, 12);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int sx = ((c.sx + c.source_origin.x + i) % 20 + 20) % 20;
        const int sy = ((c.sy + c.source_origin.y + j) % 12 + 12) % 12;
        bit_blt(parts.dc, c.x + c.target_origin.x + i, c.y + c.target_origin.y + j, 1, 1, source.dc, sx, sy, SRCCOPY);
      }
    EXPECT_EQ(difference(wrapped.bitmap, parts.bitmap), "");
  }
  // Within one bitmap it goes part by part.
  Canvas self(20, 12), reference(20, 12);
  bit_blt(self.dc, 0, 0, 20, 12, source.dc, 0, 0, SRCCOPY);
  bit_blt(reference.dc, 0, 0, 20, 12, source.dc, 0, 0, SRCCOPY);
  EXPECT_TRUE(bit_blt_wrapped(self.dc, 0, 0, 5, 4, self.dc, 18, 10));
  bit_blt(reference.dc, 2, 0, 3, 2, reference.dc, 0, 10, SRCCOPY);
  bit_blt(reference.dc, 0, 0, 2, 2, reference.dc, 18, 10, SRCCOPY);
  bit_blt(reference.dc, 2, 2, 3, 2, reference.dc, 0, 0, SRCCOPY);
  bit_blt(reference.dc, 0, 2, 2, 2, reference.dc, 18, 0, SRCCOPY);
  EXPECT_EQ(difference(self.bitmap, reference.bitmap), "");
  EXPECT_FALSE(bit_blt_wrapped(nullptr, 0, 0, 4, 4, source.dc, 0, 0));
}

}  // namespace

namespace {

using namespace plat;

// What a bitmap made black again reads back as after a mix of drawing, against
// one really filled black first: the same pixels, whatever the drawing touched.
TEST(BlackenedBitmap, ReadsAsIfFilledBlackBeforeEveryDrawing) {
  Hgdi pattern = create_bitmap(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) set_bitmap_pixel(pattern, x, y, rgb(x * 6, y * 6, 50));
  Hdc source = create_compatible_dc();
  select_object(source, pattern);
  Hgdi brush = create_solid_brush(rgb(90, 80, 70));
  using Draw = std::function<void(Hdc)>;
  const Draw steps[] = {
      [&](Hdc dc) { bit_blt(dc, 3, 2, 30, 7, source, 1, 1, SRCCOPY); },     // pieces cut at both ends
      [&](Hdc dc) { bit_blt(dc, 32, 10, 32, 5, source, 0, 0, SRCCOPY); },   // one whole piece
      [&](Hdc dc) { bit_blt(dc, 5, 12, 20, 6, source, 2, 2, SRCPAINT); },   // reads what is there
      [&](Hdc dc) { fill_rect(dc, {0, 20, 70, 23}, brush); },              // whole rows
      [&](Hdc dc) { fill_rect(dc, {40, 30, 45, 31}, brush); },
      [&](Hdc dc) {
        const CellCopy cells[] = {{0, 24, 0, 0}, {32, 24, 8, 8}, {64, 24, 4, 4}};
        copy_cells(dc, source, 32, 4, cells, 3);
      },
      [&](Hdc dc) { bit_blt(dc, 10, 28, 20, 3, dc, 30, 0, SRCCOPY); },     // within the bitmap
      [&](Hdc dc) { set_pixel(dc, 69, 33, rgb(1, 2, 3)); },
      [&](Hdc dc) { ellipse(dc, 50, 2, 66, 18); },
  };
  // Width 70: the last piece of each row is narrower than the rest.
  Hgdi lazy = create_bitmap(70, 36), eager = create_bitmap(70, 36);
  Hdc lazy_dc = create_compatible_dc(), eager_dc = create_compatible_dc();
  select_object(lazy_dc, lazy);
  select_object(eager_dc, eager);
  for (size_t last = 0; last <= std::size(steps); ++last) {
    SCOPED_TRACE(last);
    // Both start from an old picture; one is made black lazily, one at once.
    for (Hdc dc : {lazy_dc, eager_dc}) stretch_blt(dc, 0, 0, 70, 36, source, 0, 0, 40, 40, SRCCOPY);
    blacken_bitmap(lazy);
    Hgdi black = create_solid_brush(0);
    fill_rect(eager_dc, {-5, -5, 80, 40}, black);
    delete_object(black);
    for (size_t i = 0; i < last; ++i) {
      steps[i](lazy_dc);
      steps[i](eager_dc);
    }
    if (last % 2) {
      // Read through a copy of the whole bitmap as well as pixel by pixel.
      Hgdi copy = copy_bitmap(lazy);
      EXPECT_EQ(difference(copy, eager), "");
      delete_object(copy);
    }
    EXPECT_EQ(difference(lazy, eager), "");
  }
  delete_dc(lazy_dc);
  delete_dc(eager_dc);
  delete_object(lazy);
  delete_object(eager);
  delete_dc(source);
  delete_object(pattern);
  delete_object(brush);
}

// An area made black lazily reads as one filled black at once, before and after
// drawing over parts of it: pieces cut at either end, a row's narrow last piece,
// areas inside one piece, partly outside, and over pieces already pending.
TEST(BlackenedBitmap, AreaReadsAsIfFilledBlack) {
  Canvas source(70, 36);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 70; ++x) set_pixel(source.dc, x, y, rgb(x * 3, y * 7, 90));
  Hgdi black = create_solid_brush(0);
  const Rect areas[] = {{0, 0, 64, 4}, {5, 3, 40, 9}, {33, 10, 70, 14}, {40, 12, 50, 20},
                        {-8, 30, 20, 40}, {64, 0, 70, 36}, {10, 2, 30, 5}, {60, -3, 90, 2}};
  for (std::size_t n = 1; n <= std::size(areas); ++n) {
    SCOPED_TRACE(n);
    Canvas lazy(70, 36), eager(70, 36);
    for (Hdc dc : {lazy.dc, eager.dc}) bit_blt(dc, 0, 0, 70, 36, source.dc, 0, 0, SRCCOPY);
    for (std::size_t i = 0; i < n; ++i) {
      blacken_area(lazy.bitmap, areas[i]);
      fill_rect(eager.dc, areas[i], black);
    }
    if (n % 2) EXPECT_EQ(difference(lazy.bitmap, eager.bitmap), "");
    // Drawing over part of the areas: a copy that covers pieces whole, one that cuts them, one that reads.
    for (Hdc dc : {lazy.dc, eager.dc}) {
      bit_blt(dc, 32, 0, 32, 6, source.dc, 3, 3, SRCCOPY);
      bit_blt(dc, 7, 5, 20, 8, source.dc, 1, 1, SRCCOPY);
      bit_blt(dc, 30, 11, 30, 4, source.dc, 0, 0, SRCPAINT);
    }
    EXPECT_EQ(difference(lazy.bitmap, eager.bitmap), "");
  }
  delete_object(black);
}

}  // namespace
