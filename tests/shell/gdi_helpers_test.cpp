// The drawing helpers: contrast colour, key-preserving stretch, masked blit,
// number fields and handle release.
#include <gtest/gtest.h>

#include <map>

#include "platform/gui/bitmap_io.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "shell/gdi_helpers.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;

// The cut lies between an average of 127 and 128. Grey 128 sums to 384 and 384 / 3 is 128, which
// takes black text, while one channel less rounds down to 127 and takes white.
TEST(GdiHelpers, ContrastTextColourSplitsAtTheIntegerAverage) {
  EXPECT_EQ(contrast_text_color(rgb(128, 128, 128)), 0u);
  EXPECT_EQ(contrast_text_color(rgb(127, 128, 128)), 0xFFFFFFu);  // 383 / 3 = 127
  EXPECT_EQ(contrast_text_color(rgb(255, 255, 255)), 0u);
  // A pure channel averages 255 / 3 = 85, so the background counts as dark. The three channels
  // weigh the same here.
  EXPECT_EQ(contrast_text_color(rgb(0, 0, 255)), 0xFFFFFFu);
}

TEST(GdiHelpers, NumberTextKeepsDigitsAndOneLeadingMinus) {
  // A minus survives only while nothing has been kept before it. In "x-7" the x is dropped, so the
  // minus still leads; in "1-2" a digit already stands there and the minus goes.
  const std::pair<const char*, const char*> cases[] = {
      {"-12a3", "-123"}, {"1-2", "12"}, {"--5", "-5"}, {"abc", ""}, {"42", "42"}, {"x-7", "-7"}};
  for (auto [in, out] : cases) EXPECT_EQ(number_text(in), out) << in;
}

// The caller owns the returned bitmap and must delete it. With size 32 the channels stay within a
// byte: red ends at 10 + 31 * 7 = 227 and green at 200 - 31 * 5 = 45. A size above 36 would push
// red past 255.
Hgdi checker(int size) {
  Hgdi b = create_bitmap(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      ColorRef c = rgb(10 + x * 7, 200 - y * 5, (x * y) % 200 + 20);
      // The three key tests run in rising priority, since a later one overwrites c. The whole
      // diagonal is therefore KEY_TRANSPARENT whatever the two patterns say.
      if ((x + y) % 5 == 0) c = KEY_SECONDARY;
      if ((x * 3 + y) % 7 == 0) c = KEY_PRIMARY;
      if (x == y) c = KEY_TRANSPARENT;
      set_bitmap_pixel(b, x, y, c);
    }
  return b;
}

TEST(GdiHelpers, StretchingToTheOwnSizeGivesNullAndSmallTargetsArePlain) {
  Hgdi b = checker(32);
  // Null here means that no new bitmap was needed, not that the call failed. The caller goes on
  // with the bitmap it has.
  EXPECT_EQ(stretch_bitmap(b, 32, 32, false), nullptr);
  Hgdi small = stretch_bitmap(b, 16, 16, false);
  ASSERT_NE(small, nullptr);
  // Plain: every pixel is a whole source pixel.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(bitmap_pixel(small, x, y), bitmap_pixel(b, x * 2, y * 2));
  delete_object(small);
  delete_object(b);
}

TEST(GdiHelpers, AKeyPreservingStretchKeepsTheKeyColoursExact) {
  Hgdi b = checker(32);
  Hgdi big = stretch_bitmap(b, 64, 64, false);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(bitmap_size(big).cx, 64);
  int keys = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Doubling turns one source pixel into a 2 by 2 block, so target (5, 7) comes from source
      // (2, 3). Other colours are left unchecked, as only the keys must come through exactly.
      ColorRef from = bitmap_pixel(b, x / 2, y / 2);
      if (from == KEY_SECONDARY || from == KEY_PRIMARY || from == KEY_TRANSPARENT) {
        ++keys;
        EXPECT_EQ(bitmap_pixel(big, x, y), from) << x << "," << y;
      }
    }
  // Guards against a loop that compared next to nothing. The diagonal alone gives 32 * 4 = 128
  // hits, so passing 500 needs the other two keys as well.
  EXPECT_GT(keys, 500);
  delete_object(big);
  delete_object(b);
}

TEST(GdiHelpers, DrawTransparentLeavesTheTargetWhereTheSourceHasTheKey) {
  Hgdi target = create_bitmap(4, 1), source = create_bitmap(4, 1), mask = create_mono_bitmap(4, 1);
  const ColorRef key = rgb(249, 0, 249);
  for (int x = 0; x < 4; ++x) set_bitmap_pixel(target, x, 0, rgb(10, 20, 30));
  set_bitmap_pixel(source, 0, 0, key);
  set_bitmap_pixel(source, 1, 0, rgb(200, 100, 50));
  set_bitmap_pixel(source, 2, 0, key);
  // Almost black but not the key, so it has to be copied like any other colour.
  set_bitmap_pixel(source, 3, 0, rgb(1, 1, 1));
  Hdc t = create_compatible_dc(), s = create_compatible_dc(), m = create_compatible_dc();
  Hgdi ot = select_object(t, target), os = select_object(s, source), om = select_object(m, mask);
  draw_transparent(t, 0, 0, 4, 1, s, 0, 0, m, key);
  // The former objects go back before the contexts are deleted, so no bitmap is still selected
  // when its pixels are read and it is deleted below.
  select_object(t, ot);
  select_object(s, os);
  select_object(m, om);
  delete_dc(t);
  delete_dc(s);
  delete_dc(m);
  EXPECT_EQ(bitmap_pixel(target, 0, 0), rgb(10, 20, 30));
  EXPECT_EQ(bitmap_pixel(target, 1, 0), rgb(200, 100, 50));
  EXPECT_EQ(bitmap_pixel(target, 2, 0), rgb(10, 20, 30));
  EXPECT_EQ(bitmap_pixel(target, 3, 0), rgb(1, 1, 1));
  for (Hgdi h : {target, source, mask}) delete_object(h);
}

TEST(GdiHelpers, LoadingGivesNullForNoPathOrABadFileAndSquaresTheImage) {
  EXPECT_EQ(load_bitmap_file(nullptr), nullptr);
  EXPECT_EQ(load_bitmap_stretched(nullptr, 10, 10, true), nullptr);
  testsupport::TempDir dir;
  // The text begins with the two letters of a bitmap header, so the refusal has to come from what
  // follows them.
  testsupport::write_file(dir.file("broken.bmp"), "BM not really");
  EXPECT_EQ(load_bitmap_square(dir.file("broken.bmp").c_str(), 16), nullptr);
  EXPECT_EQ(load_bitmap_stretched(dir.file("broken.bmp").c_str(), 16, 16, false), nullptr);
  Hgdi b = checker(32);
  ASSERT_TRUE(write_bitmap_file(dir.file("unit.bmp"), b));
  // The file already measures 32, the case where stretch_bitmap gives null. The loader must still
  // hand back a usable bitmap.
  Hgdi same = load_bitmap_square(dir.file("unit.bmp").c_str(), 32);
  Hgdi half = load_bitmap_square(dir.file("unit.bmp").c_str(), 16);
  Hgdi cursor = load_cursor_bitmap(48, dir.file("unit.bmp").c_str());
  ASSERT_TRUE(same && half && cursor);
  EXPECT_EQ(bitmap_size(same).cx, 32);
  EXPECT_EQ(bitmap_size(half).cx, 16);
  EXPECT_EQ(bitmap_size(cursor).cy, 48);
  for (Hgdi h : {b, same, half, cursor}) delete_object(h);
}

TEST(GdiHelpers, ReleasingClearsTheVariablesAndIgnoresNull) {
  Hgdi none = nullptr;
  delete_object_and_clear(none);
  EXPECT_EQ(none, nullptr);
  Hgdi brush = create_solid_brush(rgb(1, 2, 3));
  delete_object_and_clear(brush);
  EXPECT_EQ(brush, nullptr);
  std::map<int, Hgdi> bitmaps{{1, create_bitmap(2, 2)}, {2, create_bitmap(3, 3)}};
  // The handle is copied first because the map is empty afterwards. With it is_bitmap can show
  // that the bitmap itself was deleted and not just forgotten.
  Hgdi first = bitmaps[1];
  delete_bitmap_map(bitmaps);
  EXPECT_TRUE(bitmaps.empty());
  EXPECT_FALSE(is_bitmap(first));
  Hwnd w = create_window("Static", "x", WS_POPUP, 0, 0, 10, 10, nullptr);
  Hwnd none_window = nullptr;
  destroy_window_and_clear(none_window);
  destroy_window_and_clear(w);
  EXPECT_EQ(w, nullptr);
}

TEST(GdiHelpers, ANumberFieldIsCleanedInTheControl) {
  static constexpr DialogControl kControls[] = {{"Edit", 10, 5, 5, 60, 12, 0, ""}};
  static constexpr DialogTemplate kField{9500, 80, 30, "MS Sans Serif", 8, WS_POPUP, "Field", kControls};
  Hwnd d = create_dialog(kField, nullptr, [](Hwnd, unsigned msg, WParam, LParam) -> LResult {
    return msg == WM_INITDIALOG ? 1 : 0;
  });
  ASSERT_NE(d, nullptr);
  set_dialog_item_text(d, 10, "-12a3");
  char buffer[20], scratch[20];
  // The cleaned text arrives in two places: in buffer, and back in the edit control. Both arrays
  // hold 20 characters, the size passed for them.
  read_number_field(d, 10, buffer, scratch, sizeof buffer);
  EXPECT_STREQ(buffer, "-123");
  EXPECT_EQ(dialog_item_text(d, 10), "-123");
  destroy_window(d);
}

}  // namespace
