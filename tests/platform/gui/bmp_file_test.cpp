#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gui/bitmap_io.h"
#include "platform/gui/bmp_file.h"
#include "platform/gui/gdi.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;

// A 2 x 2 image at 24 bits, written out from the format's tables: rows are
// stored bottom-up and padded to four bytes.
const std::vector<std::uint8_t> kTwoByTwo = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,          // file header: size 70, pixels at 54
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,        // information header: 2 x 2, 1 plane, 24 bits
    0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,         // no compression, 16 bytes of pixels
    0, 0, 0, 0, 0, 0, 0, 0,                                  // colours used and important
    0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,                // bottom row: red, green, padding
    0xFF, 0x00, 0x00, 0xF9, 0x00, 0xF9, 0, 0,                // top row: blue, RGB(249, 0, 249), padding
};

TEST(BmpFile, ReadsAHandBuiltFileBottomUp) {
  std::string error;
  auto img = decode_bmp(kTwoByTwo, &error);
  ASSERT_TRUE(img) << error;
  EXPECT_EQ(img->width, 2);
  EXPECT_EQ(img->height, 2);
  EXPECT_EQ(img->pixels[0], 0xFF0000u);           // top left: blue
  EXPECT_EQ(img->pixels[1], rgb(249, 0, 249));
  EXPECT_EQ(img->pixels[2], rgb(255, 0, 0));      // bottom left: red
  EXPECT_EQ(img->pixels[3], rgb(0, 255, 0));
  EXPECT_EQ(encode_bmp(*img), kTwoByTwo);
}

BmpImage pattern(int bits, int w, int h) {
  BmpImage img;
  img.width = w;
  img.height = h;
  img.bits_per_pixel = bits;
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i) img.palette.push_back(rgb(i * 37 % 256, i * 91 % 256, 255 - i));
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (bits <= 8) img.pixels.push_back(img.palette[static_cast<std::size_t>((x * 3 + y * 5) % (1 << bits))]);
      else img.pixels.push_back(rgb(x * 17, y * 29, (x ^ y) * 11));
    }
  return img;
}

TEST(BmpFile, EachDepthLoadsAndWritesBackIdentically) {
  testsupport::TempDir dir;
  for (int bits : {1, 4, 8, 24, 32}) {
    // Odd widths exercise the row padding and the packing of the last byte.
    BmpImage img = pattern(bits, 13, 7);
    std::string path = dir.file("in" + std::to_string(bits) + ".bmp");
    ASSERT_TRUE(write_bmp_file(path, img));
    Hgdi b = load_bitmap_file(path);
    ASSERT_NE(b, nullptr) << bits;
    EXPECT_EQ(bitmap_bits_per_pixel(b), bits);
    EXPECT_EQ(bitmap_size(b).cx, 13);
    EXPECT_EQ(bitmap_pixel(b, 4, 2), img.pixels[2 * 13 + 4]) << bits;
    std::string out = dir.file("out" + std::to_string(bits) + ".bmp");
    ASSERT_TRUE(write_bitmap_file(out, b));
    EXPECT_EQ(testsupport::read_file(out), testsupport::read_file(path)) << bits;
    delete_object(b);
  }
}

TEST(BmpFile, MalformedFilesAreRefused) {
  auto with = [](std::size_t at, std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> b = kTwoByTwo;
    for (std::size_t i = 0; i < bytes.size(); ++i) b[at + i] = bytes[i];
    return b;
  };
  std::vector<std::uint8_t> truncated(kTwoByTwo.begin(), kTwoByTwo.end() - 1);
  std::vector<std::uint8_t> headers_only(kTwoByTwo.begin(), kTwoByTwo.begin() + 30);
  // A 4-bit image whose table holds 2 colours but whose pixel names colour 3.
  BmpImage four = pattern(4, 2, 1);
  std::vector<std::uint8_t> past_table = encode_bmp(four);
  past_table[46] = 2;
  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } rows[] = {
      {"wrong magic", with(0, {'X', 'M'})},
      {"truncated rows", truncated},
      {"headers only", headers_only},
      {"two planes", with(26, {2, 0})},
      {"16 bits", with(28, {16, 0})},
      {"compressed", with(30, {1, 0, 0, 0})},
      {"zero width", with(18, {0, 0, 0, 0})},
      {"huge height", with(22, {0, 0, 0, 0x10})},
      {"pixels past the end", with(10, {0xFF, 0xFF, 0, 0})},
      {"information header past the end", with(14, {0xFF, 0xFF, 0, 0})},
      {"colour index past the table", past_table},
  };
  for (const Row& r : rows) {
    std::string error;
    EXPECT_FALSE(decode_bmp(r.bytes, &error)) << r.what;
    EXPECT_FALSE(error.empty()) << r.what;
  }
  EXPECT_EQ(load_bitmap_file("/nonexistent/none.bmp"), nullptr);
}

TEST(BmpFile, TopDownFilesAreRead) {
  std::vector<std::uint8_t> b = kTwoByTwo;
  b[22] = 0xFE;  // height -2
  b[23] = b[24] = b[25] = 0xFF;
  auto img = decode_bmp(b);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->pixels[0], rgb(255, 0, 0));  // the first stored row is now the top
}

// The 40-byte information header of a bottom-up, uncompressed image with a full
// colour table (colours used 0) and no resolution.
std::vector<std::uint8_t> info_header(std::uint8_t w, std::uint8_t h, std::uint8_t bits, std::uint8_t image_size) {
  return {40, 0, 0, 0, w, 0, 0, 0, h, 0, 0, 0, 1, 0, bits, 0, 0, 0, 0, 0, image_size, 0, 0, 0,
          0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0};
}
// Table entry i of the 4- and 8-bit vectors: blue i, green 255 - i, red 7i.
ColorRef table_colour(unsigned i) { return rgb((i * 7) & 0xFF, 255 - i, i); }
std::vector<std::uint8_t> table(unsigned entries) {
  std::vector<std::uint8_t> t;
  for (unsigned i = 0; i < entries; ++i) {
    ColorRef c = table_colour(i);
    t.insert(t.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                       static_cast<std::uint8_t>(c), 0});
  }
  return t;
}

TEST(BmpFile, HandBuiltIndexedFilesDecodeAndEncodeExactly) {
  struct Vector {
    int bits;
    std::vector<std::uint8_t> bytes;
    std::vector<ColorRef> palette;
    std::vector<ColorRef> pixels;  // top row first
  };
  std::vector<Vector> vectors;
  {
    // 1 bit, 3 x 2: entry 0 RGB(10, 20, 30), entry 1 RGB(200, 100, 50). Top row 1 0 1, bottom row 0 1 1.
    std::vector<std::uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0};
    auto info = info_header(3, 2, 1, 8);
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), {30, 20, 10, 0, 50, 100, 200, 0});
    b.insert(b.end(), {0x60, 0, 0, 0, 0xA0, 0, 0, 0});  // bottom row, then top row; each padded to 4
    ColorRef p0 = rgb(10, 20, 30), p1 = rgb(200, 100, 50);
    vectors.push_back({1, b, {p0, p1}, {p1, p0, p1, p0, p1, p1}});
  }
  {
    // 4 bits, 3 x 2, 16 colours at 54, pixels at 118. Top row 1 15 7, bottom row 0 9 2.
    std::vector<std::uint8_t> b = {'B', 'M', 126, 0, 0, 0, 0, 0, 0, 0, 118, 0, 0, 0};
    auto info = info_header(3, 2, 4, 8);
    auto t = table(16);
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), t.begin(), t.end());
    b.insert(b.end(), {0x09, 0x20, 0, 0, 0x1F, 0x70, 0, 0});
    std::vector<ColorRef> pal;
    for (unsigned i = 0; i < 16; ++i) pal.push_back(table_colour(i));
    vectors.push_back({4, b, pal, {pal[1], pal[15], pal[7], pal[0], pal[9], pal[2]}});
  }
  {
    // 8 bits, 2 x 2, 256 colours, pixels at 1078 (0x436), file 1086 (0x43E). Top row 255 1, bottom row 128 0.
    std::vector<std::uint8_t> b = {'B', 'M', 0x3E, 0x04, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0};
    auto info = info_header(2, 2, 8, 8);
    auto t = table(256);
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), t.begin(), t.end());
    b.insert(b.end(), {128, 0, 0, 0, 255, 1, 0, 0});
    std::vector<ColorRef> pal;
    for (unsigned i = 0; i < 256; ++i) pal.push_back(table_colour(i));
    vectors.push_back({8, b, pal, {pal[255], pal[1], pal[128], pal[0]}});
  }
  for (const Vector& v : vectors) {
    std::string error;
    auto img = decode_bmp(v.bytes, &error);
    ASSERT_TRUE(img) << v.bits << ": " << error;
    EXPECT_EQ(img->bits_per_pixel, v.bits);
    EXPECT_EQ(img->palette, v.palette) << v.bits;
    EXPECT_EQ(img->pixels, v.pixels) << v.bits;
    EXPECT_EQ(encode_bmp(*img), v.bytes) << v.bits;
  }
}

TEST(BmpFile, AShortColourTableIsReadAndWrittenBackInFull) {
  // An 8-bit file whose table holds two colours (colours used 2); the written
  // file carries all 256 entries, the rest black, and the same pixels.
  std::vector<std::uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0};
  auto info = info_header(2, 2, 8, 8);
  info[32] = 2;
  b.insert(b.end(), info.begin(), info.end());
  b.insert(b.end(), {0, 0, 255, 0, 255, 0, 0, 0});  // red, blue
  b.insert(b.end(), {1, 0, 0, 0, 0, 1, 0, 0});
  auto img = decode_bmp(b);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->pixels, (std::vector<ColorRef>{rgb(255, 0, 0), rgb(0, 0, 255), rgb(0, 0, 255), rgb(255, 0, 0)}));
  std::vector<std::uint8_t> out = encode_bmp(*img);
  ASSERT_EQ(out.size(), 1086u);
  EXPECT_EQ(out[46], 0);  // colours used: the full table
  auto again = decode_bmp(out);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixels, img->pixels);
}

TEST(BmpFile, IndexedWritingTakesTheFirstMatchingEntryElseTheNearest) {
  // Every entry in use; entries 200 and 201 hold the same colour, and two
  // pixels hold colours one step off entries 7 and 100, which the table lacks.
  BmpImage img;
  img.width = 64;
  img.height = 64;
  img.bits_per_pixel = 8;
  for (unsigned i = 0; i < 256; ++i) img.palette.push_back(table_colour(i));
  img.palette[201] = img.palette[200];
  for (int n = 0; n < img.width * img.height; ++n)
    img.pixels.push_back(img.palette[static_cast<std::size_t>(255 - (n % 256))]);
  img.pixels[0] = table_colour(7) ^ 1;           // red 48 instead of 49
  img.pixels[1] = table_colour(100) + 0x10000;   // blue 101 instead of 100
  const std::vector<std::uint8_t> out = encode_bmp(img);
  const std::size_t pixels_at = 14 + 40 + 4 * 256;
  ASSERT_EQ(out.size(), pixels_at + 64u * 64u);
  // Rows are stored bottom-up.
  auto stored = [&](int n) { return out[pixels_at + static_cast<std::size_t>(63 - n / 64) * 64 + n % 64]; };
  EXPECT_EQ(stored(0), 7);
  EXPECT_EQ(stored(1), 100);
  for (int n = 2; n < img.width * img.height; ++n) {
    const unsigned entry = 255 - (n % 256);
    ASSERT_EQ(stored(n), entry == 201 ? 200u : entry) << n;
  }
}

}  // namespace

