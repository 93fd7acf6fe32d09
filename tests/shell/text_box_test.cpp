/*
 * Checks the text box drawing and the bitmap file writer by their results: computed widths, single
 * pixels read back from an off-screen bitmap, and header bytes read back from written files. The
 * box tests work out expected positions from the font metrics of the same device context, so they
 * hold for whatever font it has. The writer tests take a header from bitmap_info_for, pass it to
 * write_bitmap_file with the same bitmap, then inspect the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/bitmap_io.h"
#include "platform/gui/bmp_file.h"
#include "platform/gui/gdi.h"
#include "shell/bitmap_writer.h"
#include "shell/text_box.h"
#include "tests/support/temp_install.h"

namespace {

TEST(TextBox, LinesAndWidths) {
  EXPECT_EQ(count_text_lines(""), 1);
  EXPECT_EQ(count_text_lines(nullptr), 1);
  EXPECT_EQ(count_text_lines("one"), 1);
  EXPECT_EQ(count_text_lines("one\r\ntwo"), 2);
  // Each line feed starts a new line, so a trailing one counts an empty third line.
  EXPECT_EQ(count_text_lines("a\nb\n"), 3);

  // Hand-set metrics keep the widths independent of any font. The rule changes at six characters,
  // so "abcdef" gives 50 while the shorter "abcde" gives 64.
  plat::TextMetrics tm;
  tm.ave_char_width = 6;
  tm.max_char_width = 12;
  struct Row {
    const char* text;
    int width;
  } rows[] = {
      {"abcde", 5 * 12 + 4},          // up to five characters: the widest character each
      {"abcdef", 6 * (6 + 1) + 8},    // more: the average width plus one
      {"ab\r\ncdefgh", 6 * 7 + 8},    // the longest line; carriage returns do not count
      {"abcdefgh\r\nab", 8 * 7 + 8},
      {"", 4},
  };
  for (const Row& r : rows) EXPECT_EQ(text_box_width(r.text, tm), r.width) << r.text;
}

TEST(TextBox, DrawsAFramedBoxAtThePosition) {
  // The blue fill differs from every box colour, so a pixel still blue was not drawn on.
  plat::Hgdi target = plat::create_bitmap(200, 100);
  plat::Hdc dc = plat::create_compatible_dc();
  plat::Hgdi old = plat::select_object(dc, target);
  plat::Hgdi blue = plat::create_solid_brush(plat::rgb(0, 0, 255));
  plat::fill_rect(dc, plat::Rect{0, 0, 200, 100}, blue);
  plat::delete_object(blue);

  int width = 0, line_height = 0;
  measure_text_box(dc, nullptr, "Hi", width, line_height);
  plat::TextMetrics tm = plat::text_metrics(dc);
  EXPECT_EQ(width, text_box_width("Hi", tm));
  EXPECT_EQ(line_height, tm.height + 2);

  draw_text_box(dc, nullptr, "Hi", 10, 20, plat::rgb(255, 255, 255), plat::rgb(0, 0, 0));
  int height = tm.height + 2;
  // The frame is two pixels wide, light at the left and top, dark at the right and bottom; the
  // fill starts at (12, 22).
  EXPECT_EQ(plat::get_pixel(dc, 10, 20), plat::rgb(192, 192, 192));
  EXPECT_EQ(plat::get_pixel(dc, 11, 30), plat::rgb(192, 192, 192));
  EXPECT_EQ(plat::get_pixel(dc, 10 + width - 1, 20 + height - 1), plat::rgb(64, 64, 64));
  EXPECT_EQ(plat::get_pixel(dc, 10 + width - 2, 25), plat::rgb(64, 64, 64));
  EXPECT_EQ(plat::get_pixel(dc, 12, 22), plat::rgb(255, 255, 255));
  EXPECT_EQ(plat::get_pixel(dc, 10 + width, 20), plat::rgb(0, 0, 255));   // nothing past the box
  EXPECT_EQ(plat::get_pixel(dc, 10, 20 + height), plat::rgb(0, 0, 255));
  EXPECT_EQ(plat::get_pixel(dc, 9, 20), plat::rgb(0, 0, 255));
  int dark = 0;
  // Scans only inside the frame and counts exact black, the text colour.
  for (int y = 22; y < 20 + height - 2; ++y)
    for (int x = 12; x < 10 + width - 2; ++x)
      if (plat::get_pixel(dc, x, y) == plat::rgb(0, 0, 0)) ++dark;
  EXPECT_GT(dark, 5);  // the text is there

  // Two lines make the box two character heights tall.
  draw_text_box(dc, nullptr, "one\r\ntwo", 100, 10, plat::rgb(255, 255, 0), plat::rgb(0, 0, 0));
  // The extra two pixels are added once per box, not per line: rows 10 to 10 + 2 * height + 1
  // belong to it.
  EXPECT_EQ(plat::get_pixel(dc, 101, 10 + 2 * tm.height + 1), plat::rgb(64, 64, 64));
  EXPECT_EQ(plat::get_pixel(dc, 101, 10 + 2 * tm.height + 2), plat::rgb(0, 0, 255));
  // The target is deselected before it is deleted.
  plat::select_object(dc, old);
  plat::delete_dc(dc);
  plat::delete_object(target);
}

std::vector<unsigned char> bytes_of(const std::string& path) {
  std::string s = testsupport::read_file(path);
  return std::vector<unsigned char>(s.begin(), s.end());
}

// Reads four bytes, lowest first, so 36 00 00 00 in hex gives 54. The caller ensures that at + 3
// is inside the vector. The cast keeps a top byte of 128 or more out of an int's sign bit.
uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(BitmapWriter, HeaderAndPixelsOfMadeAndLoadedBitmaps) {
  testsupport::TempDir dir;
  plat::Hgdi bmp = plat::create_bitmap(3, 2);
  plat::set_bitmap_pixel(bmp, 0, 0, plat::rgb(255, 0, 0));
  plat::set_bitmap_pixel(bmp, 2, 1, plat::rgb(1, 2, 3));
  BitmapInfoHeader info = bitmap_info_for(bmp);
  EXPECT_EQ(info.bit_count, 32);
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.colors_used, 0u);
  // Three pixels of four bytes, times two rows.
  EXPECT_EQ(info.image_size, 24u);
  ASSERT_TRUE(write_bitmap_file(dir.file("made.bmp"), info, bmp));
  std::vector<unsigned char> b = bytes_of(dir.file("made.bmp"));
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(le32(b, 2), b.size());
  EXPECT_EQ(le32(b, 10), 54u);
  auto back = plat::read_bmp_file(dir.file("made.bmp"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels[0], plat::rgb(255, 0, 0));
  // Pixels run row by row from the top: 1 * 3 + 2 is (2, 1).
  EXPECT_EQ(back->pixels[5], plat::rgb(1, 2, 3));

  // An 8-bit picture keeps its depth and gets a table of 256 entries.
  ASSERT_TRUE(plat::write_bitmap_file(dir.file("eight.bmp"), bmp, 8));
  plat::Hgdi eight = plat::load_bitmap_file(dir.file("eight.bmp"));
  ASSERT_NE(eight, nullptr);
  info = bitmap_info_for(eight);
  EXPECT_EQ(info.bit_count, 8);
  EXPECT_EQ(info.colors_used, 256u);
  // Rows are padded to four bytes: three one-byte pixels take 4, times two rows.
  EXPECT_EQ(info.image_size, 8u);
  ASSERT_TRUE(write_bitmap_file(dir.file("eight_again.bmp"), info, eight));
  b = bytes_of(dir.file("eight_again.bmp"));
  EXPECT_EQ(le32(b, 10), 14u + 40u + 4u * 256u);
  EXPECT_FALSE(write_bitmap_file(dir.file("none.bmp"), info, nullptr));
  plat::delete_object(eight);
  plat::delete_object(bmp);
}

}  // namespace
