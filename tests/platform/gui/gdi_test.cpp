// Pixel-exact drawing: raster operations, masks, key colours, stretching, shapes, text.
#include <gtest/gtest.h>

#include <set>

#include "platform/gui/gdi.h"
#include "platform/gui/window.h"

namespace {

using namespace plat;

// A memory DC with its own bitmap, released at the end of the scope.
struct Canvas {
  Hgdi bitmap;
  Hdc dc;
  // A mono canvas has one bit per pixel and reads back as pure black or white. Drawing lands in
  // the bitmap only once it is selected into the DC.
  Canvas(int w, int h, bool mono = false) : bitmap(mono ? create_mono_bitmap(w, h) : create_bitmap(w, h)) {
    dc = create_compatible_dc();
    select_object(dc, bitmap);
  }
  ~Canvas() {
    // The DC goes first, so the bitmap is no longer selected in it when it is deleted.
    delete_dc(dc);
    delete_object(bitmap);
  }
  void fill(ColorRef c) {
    Hgdi b = create_solid_brush(c);
    Size s = bitmap_size(bitmap);
    fill_rect(dc, {0, 0, s.cx, s.cy}, b);
    delete_object(b);
  }
  ColorRef at(int x, int y) const { return get_pixel(dc, x, y); }
};

// In each byte these two values contain all four pairings of a destination bit with a source bit,
// for example 0x55 against 0x0F. Two different bitwise operations therefore cannot give the same
// result.
constexpr ColorRef kDest = 0x55CCF0;
constexpr ColorRef kSource = 0x0FAA3C;

TEST(Gdi, EveryRasterOperationCombinesPixelsExactly) {
  // Worked byte by byte: SRCERASE is source AND NOT destination, so its top byte is 0x0F & ~0x55 =
  // 0x0A. DSNA is destination AND NOT source, so its top byte is 0x55 & ~0x0F = 0x50.
  struct Row {
    std::uint32_t rop;
    ColorRef expected;
  } rows[] = {
      {SRCCOPY, 0x0FAA3C}, {SRCPAINT, 0x5FEEFC},   {SRCAND, 0x058830}, {SRCINVERT, 0x5A66CC}, {SRCERASE, 0x0A220C},
      {NOTSRCCOPY, 0xF055C3}, {DSNA, 0x5044C0}, {BLACKNESS, 0x000000}, {WHITENESS, 0xFFFFFF},
  };
  for (const Row& r : rows) {
    // Each row needs fresh canvases, because the blit changes the destination. The block covers
    // (1,1) to (2,2).
    Canvas dst(4, 4), src(4, 4);
    dst.fill(kDest);
    src.fill(kSource);
    ASSERT_TRUE(bit_blt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, r.rop));
    EXPECT_EQ(dst.at(1, 1), r.expected) << std::hex << r.rop;
    EXPECT_EQ(dst.at(2, 2), r.expected) << std::hex << r.rop;
    EXPECT_EQ(dst.at(0, 0), kDest) << "outside the block";
    EXPECT_EQ(dst.at(3, 3), kDest) << "outside the block";
  }
}

TEST(Gdi, AnUnknownRasterOperationIsRefusedAndChangesNothing) {
  Canvas dst(4, 4), src(4, 4);
  dst.fill(kDest);
  src.fill(kSource);
  for (std::uint32_t rop : {0x00000000u, 0x00AA0029u /* destination only */, 0x12345678u}) {
    EXPECT_FALSE(bit_blt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, rop)) << std::hex << rop;
    EXPECT_FALSE(stretch_blt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, rop)) << std::hex << rop;
    EXPECT_EQ(dst.at(1, 1), kDest) << std::hex << rop;
  }
}

TEST(Gdi, BlitsClipToBothBitmaps) {
  Canvas dst(4, 4), src(2, 2);
  dst.fill(kDest);
  src.fill(kSource);
  // Destination row y takes source row y + 1, and column 3 takes source column 0. Source row 0
  // would land at -1 and is cut off. A clipped blit still counts as a success.
  EXPECT_TRUE(bit_blt(dst.dc, 3, -1, 4, 4, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.at(3, 0), kSource);  // source row 1
  EXPECT_EQ(dst.at(3, 1), kDest);    // past the source's last row
  EXPECT_EQ(dst.at(2, 0), kDest);
}

// Rectangles wholly outside the bitmap draw nothing (and write nothing past it).
TEST(Gdi, FillsOutsideTheBitmapChangeNothing) {
  Canvas dst(4, 4);
  dst.fill(kDest);
  Hgdi b = create_solid_brush(kSource);
  // One rectangle each to the right, below, to the left and above the bitmap.
  for (const Rect& r : {Rect{6, 0, 9, 4}, Rect{0, 5, 4, 8}, Rect{-5, 0, -1, 4}, Rect{0, -4, 4, -1}}) {
    fill_rect(dst.dc, r, b);
    frame_rect(dst.dc, r, b);
  }
  delete_object(b);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(x, y), kDest) << x << "," << y;
}

TEST(Gdi, MonochromeConversionsFollowTheBackgroundAndTextColours) {
  Canvas colour(3, 1), mask(3, 1, true);
  set_pixel(colour.dc, 0, 0, rgb(249, 0, 249));
  set_pixel(colour.dc, 1, 0, rgb(10, 20, 30));
  set_pixel(colour.dc, 2, 0, rgb(249, 0, 249));
  // From colour to mono, the source DC's background colour is the key: an equal pixel becomes 1,
  // any other 0. It has to be set before the blit.
  set_bk_color(colour.dc, rgb(249, 0, 249));
  bit_blt(mask.dc, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(mask.at(0, 0), 0xFFFFFFu);  // key pixels become 1
  EXPECT_EQ(mask.at(1, 0), 0x000000u);
  EXPECT_EQ(mask.at(2, 0), 0xFFFFFFu);

  Canvas out(3, 1);
  // From mono to colour, the two colours come from the destination DC, so they are set on out and
  // not on mask.
  set_text_color(out.dc, rgb(1, 2, 3));
  set_bk_color(out.dc, rgb(200, 100, 50));
  bit_blt(out.dc, 0, 0, 3, 1, mask.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.at(0, 0), rgb(200, 100, 50));  // 1 takes the background colour
  EXPECT_EQ(out.at(1, 0), rgb(1, 2, 3));       // 0 takes the text colour
}

TEST(Gdi, KeyColourPixelsLeaveTheTargetUnchanged) {
  // The transparent blit of the map drawing: mask from the key colour, AND the
  // mask into the target, blacken the source's key pixels, OR the source in.
  const ColorRef key = rgb(254, 254, 254);
  Canvas target(4, 4), source(4, 4), mask(4, 4, true);
  target.fill(rgb(0, 128, 0));
  source.fill(key);
  set_pixel(source.dc, 1, 1, rgb(200, 10, 10));
  // This colour differs from the 0 that masking leaves behind, so a lost source pixel would be
  // noticed.
  set_pixel(source.dc, 2, 2, rgb(1, 1, 1));
  set_bk_color(source.dc, key);
  bit_blt(mask.dc, 0, 0, 4, 4, source.dc, 0, 0, SRCCOPY);
  // White and black turn the mask into all ones at key pixels and zeros elsewhere. The AND keeps
  // the target's green under the key pixels and clears (1,1) and (2,2) to 0.
  set_bk_color(target.dc, 0xFFFFFF);
  set_text_color(target.dc, 0);
  bit_blt(target.dc, 0, 0, 4, 4, mask.dc, 0, 0, SRCAND);
  // The source's background may change only now, since making the mask needed the key there. DSNA
  // clears the source where the mask is white, so in the final OR a key pixel adds 0 to the green,
  // while (1,1) gives 0 | rgb(200, 10, 10).
  set_bk_color(source.dc, 0xFFFFFF);
  set_text_color(source.dc, 0);
  bit_blt(source.dc, 0, 0, 4, 4, mask.dc, 0, 0, DSNA);
  bit_blt(target.dc, 0, 0, 4, 4, source.dc, 0, 0, SRCPAINT);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      ColorRef want = x == 1 && y == 1 ? rgb(200, 10, 10) : x == 2 && y == 2 ? rgb(1, 1, 1) : rgb(0, 128, 0);
      EXPECT_EQ(target.at(x, y), want) << x << "," << y;
    }
}

TEST(Gdi, ColourOnColourStretchNeverBlendsTheKeyColours) {
  const ColorRef keys[] = {rgb(1, 1, 1), rgb(254, 254, 254), rgb(249, 0, 249)};
  Canvas src(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) set_pixel(src.dc, x, y, (x + y) % 4 == 3 ? rgb(40, 90, 200) : keys[(x * 7 + y) % 3]);
  std::set<ColorRef> source_colours(std::begin(keys), std::end(keys));
  source_colours.insert(rgb(40, 90, 200));
  for (int size : {64, 48, 20}) {
    Canvas dst(size, size);
    set_stretch_blt_mode(dst.dc, COLORONCOLOR);
    ASSERT_TRUE(stretch_blt(dst.dc, 0, 0, size, size, src.dc, 0, 0, 32, 32, SRCCOPY));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        ColorRef got = dst.at(x, y);
        ASSERT_TRUE(source_colours.count(got)) << size << ": " << x << "," << y << " " << std::hex << got;
        // The nearest source pixel is found by integer division: at size 48, column 5 comes from
        // source column 5 * 32 / 48 = 3.
        EXPECT_EQ(got, src.at(x * 32 / size, y * 32 / size));
      }
  }
  // Halftone scaling does blend, which is why the key colours avoid it.
  Canvas smooth(48, 48);
  set_stretch_blt_mode(smooth.dc, HALFTONE);
  stretch_blt(smooth.dc, 0, 0, 48, 48, src.dc, 0, 0, 32, 32, SRCCOPY);
  bool blended = false;
  for (int y = 0; y < 48 && !blended; ++y)
    for (int x = 0; x < 48 && !blended; ++x) blended = !source_colours.count(smooth.at(x, y));
  EXPECT_TRUE(blended);
}

TEST(Gdi, LinesStopBeforeTheirEndAndShapesCoverTheirRectangle) {
  Canvas c(10, 10);
  c.fill(0xFFFFFF);
  Hgdi pen = create_pen(PS_SOLID, 1, rgb(255, 0, 0));
  Hgdi old = select_object(c.dc, pen);
  move_to(c.dc, 1, 1);
  line_to(c.dc, 5, 1);
  EXPECT_EQ(c.at(1, 1), rgb(255, 0, 0));
  EXPECT_EQ(c.at(4, 1), rgb(255, 0, 0));
  EXPECT_EQ(c.at(5, 1), 0xFFFFFFu);
  Hgdi brush = create_solid_brush(rgb(0, 0, 255));
  // Selecting a brush leaves the pen selected, so the outline is still red. The rectangle covers
  // columns 2 to 6 and rows 3 to 7.
  select_object(c.dc, brush);
  rectangle(c.dc, 2, 3, 7, 8);
  EXPECT_EQ(c.at(2, 3), rgb(255, 0, 0));  // outline
  EXPECT_EQ(c.at(6, 7), rgb(255, 0, 0));
  EXPECT_EQ(c.at(4, 5), rgb(0, 0, 255));  // fill
  EXPECT_EQ(c.at(7, 8), 0xFFFFFFu);       // right and bottom are outside
  Hgdi black = stock_object(BLACK_BRUSH);
  frame_rect(c.dc, {0, 0, 10, 10}, black);
  EXPECT_EQ(c.at(9, 9), 0u);
  EXPECT_EQ(c.at(1, 2), 0xFFFFFFu);
  select_object(c.dc, old);
  delete_object(pen);
  delete_object(brush);
  EXPECT_EQ(get_pixel(c.dc, 10, 0), CLR_INVALID);
}

TEST(Gdi, WidePensAndDashesAndFocusRectangles) {
  Canvas c(40, 10);
  c.fill(0xFFFFFF);
  // Three pixels wide and centred on row 5, the line covers rows 4 to 6.
  Hgdi wide = create_pen(PS_SOLID, 3, 0);
  select_object(c.dc, wide);
  move_to(c.dc, 0, 5);
  line_to(c.dc, 40, 5);
  EXPECT_EQ(c.at(10, 4), 0u);
  EXPECT_EQ(c.at(10, 6), 0u);
  EXPECT_EQ(c.at(10, 2), 0xFFFFFFu);
  Hgdi dash = create_pen(PS_DASH, 1, rgb(0, 0, 255));
  select_object(c.dc, dash);
  set_bk_mode(c.dc, TRANSPARENT);
  move_to(c.dc, 0, 1);
  line_to(c.dc, 40, 1);
  int blue = 0;
  for (int x = 0; x < 40; ++x) blue += c.at(x, 1) == rgb(0, 0, 255);
  EXPECT_GT(blue, 10);
  EXPECT_LT(blue, 40);  // gaps
  select_object(c.dc, stock_object(BLACK_PEN));
  delete_object(wide);
  delete_object(dash);
  Canvas f(8, 8);
  f.fill(0xFFFFFF);
  draw_focus_rect(f.dc, {0, 0, 8, 8});
  EXPECT_EQ(f.at(0, 0), 0u);
  EXPECT_EQ(f.at(1, 0), 0xFFFFFFu);
  draw_focus_rect(f.dc, {0, 0, 8, 8});  // drawing it again removes it
  EXPECT_EQ(f.at(0, 0), 0xFFFFFFu);
}

TEST(Gdi, FontsMapTheOriginalFacesAndReportMetrics) {
  EXPECT_EQ(mapped_font_face("Arial"), "Liberation Sans");
  EXPECT_EQ(mapped_font_face("Arial Bold"), "Liberation Sans");
  EXPECT_EQ(mapped_font_face("Courier New"), "Liberation Mono");
  Canvas c(10, 10);
  Hgdi small = create_font(-11, FW_NORMAL, "Arial");
  Hgdi big = create_font(-24, FW_BOLD, "Arial Bold");
  select_object(c.dc, small);
  // Metrics come from the font selected at that moment, so the small font is measured before the
  // big one is selected.
  TextMetrics s = text_metrics(c.dc);
  select_object(c.dc, big);
  TextMetrics b = text_metrics(c.dc);
  EXPECT_GT(b.height, s.height);
  EXPECT_GT(s.ave_char_width, 0);
  EXPECT_LE(s.ave_char_width, s.max_char_width);
  EXPECT_GT(text_extent(c.dc, "WWWW").cx, text_extent(c.dc, "iiii").cx);
  // A positive height is the whole cell.
  Hgdi cell = create_font(20, FW_NORMAL, "Arial");
  select_object(c.dc, cell);
  EXPECT_LE(text_metrics(c.dc).height, 20);
  select_object(c.dc, stock_object(DEFAULT_GUI_FONT));
  delete_object(small);
  delete_object(big);
  delete_object(cell);
}

TEST(Gdi, FormattedTextWrapsCentresAndPaintsItsBackground) {
  Canvas c(120, 60);
  c.fill(0xFFFFFF);
  // DT_CALCRECT draws nothing and writes the measured size into the rectangle, so each call gets
  // its own.
  Rect one{0, 0, 60, 0};
  int single = draw_text(c.dc, "Supply drain report", one, DT_CALCRECT | DT_SINGLELINE);
  Rect wrapped{0, 0, 60, 0};
  int multi = draw_text(c.dc, "Supply drain report", wrapped, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(multi, single);
  EXPECT_EQ(wrapped.bottom, multi);
  // Opaque text fills behind the letters; transparent leaves the background.
  set_bk_mode(c.dc, OPAQUE);
  set_bk_color(c.dc, rgb(0, 255, 0));
  set_text_color(c.dc, 0);
  Rect box{0, 0, 120, 30};
  draw_text(c.dc, "M", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(c.at(60, 15) == rgb(0, 255, 0) || c.at(60, 15) == 0u, true);
  EXPECT_EQ(c.at(2, 2), 0xFFFFFFu);  // outside the letter's box
  bool green = false;
  // The centre pixel may belong to the letter or to its background, so the middle row is searched
  // for at least one green pixel.
  for (int x = 50; x < 70; ++x) green = green || c.at(x, 15) == rgb(0, 255, 0);
  EXPECT_TRUE(green);
  set_bk_mode(c.dc, TRANSPARENT);
  // The background colour is still green, so opaque drawing would show on this box's centre row,
  // 45.
  Rect low{0, 30, 120, 60};
  draw_text(c.dc, "M", low, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  for (int x = 0; x < 120; ++x) ASSERT_NE(c.at(x, 45), rgb(0, 255, 0));
}

TEST(Gdi, WindowDcDrawsOnTheWindowSurface) {
  WindowClass wc;
  wc.name = "GdiSurface";
  wc.proc = default_window_proc;
  wc.background = stock_object(WHITE_BRUSH);
  register_window_class(wc);
  Hwnd w = create_window("GdiSurface", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 40, 30, nullptr);
  ASSERT_NE(w, nullptr);
  Hdc dc = get_dc(w);
  // The colour differs from the white class background, so reading it back proves the write.
  set_pixel(dc, 3, 4, rgb(9, 8, 7));
  EXPECT_EQ(get_pixel(dc, 3, 4), rgb(9, 8, 7));
  release_dc(w, dc);
  destroy_window(w);
}

}  // namespace
