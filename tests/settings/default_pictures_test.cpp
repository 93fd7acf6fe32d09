// The pictures of the default installation: sizes and frame counts that the map
// view cuts them by, exact key colours, and a contact sheet in the build tree
// (default_pictures.png) for a person to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_install.h"

namespace {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator<(const Rgb& o) const { return (r << 16 | g << 8 | b) < (o.r << 16 | o.g << 8 | o.b); }
};

constexpr Rgb kSecondary{1, 1, 1};
constexpr Rgb kPrimary{254, 254, 254};
constexpr Rgb kClear{249, 0, 249};
constexpr Rgb kWhite{255, 255, 255};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // rows top to bottom
  Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Uncompressed 24-bit BMP, either row order; false for anything else or a file
// shorter than its header says.
bool decode_bmp(const std::string& bytes, Image& out) {
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint32_t offset = le32(bytes, 10);
  const int32_t width = int32_t(le32(bytes, 18));
  int32_t height = int32_t(le32(bytes, 22));
  if (le16(bytes, 28) != 24 || le32(bytes, 30) != 0) return false;
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0 || width > 10000 || height > 10000) return false;
  const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  if (offset > bytes.size() || bytes.size() - offset < stride * size_t(height)) return false;
  out.width = width;
  out.height = height;
  out.pixels.assign(size_t(width) * height, Rgb{});
  for (int y = 0; y < height; ++y) {
    const size_t row = offset + stride * size_t(top_down ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const size_t p = row + size_t(x) * 3;
      out.pixels[size_t(y) * width + x] = Rgb{uint8_t(bytes[p + 2]), uint8_t(bytes[p + 1]), uint8_t(bytes[p])};
    }
  }
  return true;
}

std::string data_path(const std::string& relative) { return std::string(QUORVALE_SOURCE_DIR "/Data/") + relative; }

Image load(const std::string& relative) {
  Image image;
  EXPECT_TRUE(decode_bmp(testsupport::read_file(data_path(relative)), image)) << relative;
  return image;
}

std::set<Rgb> colours(const Image& image) { return {image.pixels.begin(), image.pixels.end()}; }

bool holds(const Image& image, int x, int y) { return x >= 0 && y >= 0 && x < image.width && y < image.height; }

// Frame n of a strip of squares; an empty image (and a failure) when the strip
// is too small for it, so that a wrong picture fails the test instead of reading
// past its pixels.
Image crop(const Image& strip, int frame, int size = 32) {
  Image out;
  if (frame < 0 || !holds(strip, (frame + 1) * size - 1, size - 1)) {
    ADD_FAILURE() << "frame " << frame << " lies outside a " << strip.width << " x " << strip.height << " strip";
    return out;
  }
  out.width = out.height = size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out.pixels.push_back(strip.at(frame * size + x, y));
  return out;
}

TEST(BmpDecoder, ReadsBottomUpRowsWithPadding) {
  // Hand-built 2 x 2 picture: bottom row blue, white; top row red, key magenta.
  std::string b = "BM";
  auto put32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b += char(v >> (8 * i)); };
  auto put16 = [&b](uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
  put32(54 + 16); put32(0); put32(54);
  put32(40); put32(2); put32(2); put16(1); put16(24); put32(0); put32(16); put32(0); put32(0); put32(0); put32(0);
  b += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);  // blue, white, padding
  b += std::string("\x00\x00\xFF\xF9\x00\xF9\x00\x00", 8);  // red, magenta, padding
  Image image;
  ASSERT_TRUE(decode_bmp(b, image));
  EXPECT_TRUE((image.at(0, 0) == Rgb{255, 0, 0}));
  EXPECT_TRUE(image.at(1, 0) == kClear);
  EXPECT_TRUE((image.at(0, 1) == Rgb{0, 0, 255}));
  EXPECT_TRUE(image.at(1, 1) == kWhite);
  EXPECT_FALSE(decode_bmp(b.substr(0, b.size() - 1), image));  // one byte short
}

TEST(DefaultPictures, UnitIconsAreSquaresWithAllThreeKeyColours) {
  UnitDB db;
  ASSERT_EQ(load_unit_db(data_path("DB/Unit/Veldmark/UnitDB.ini").c_str(), db), UnitDbLoad::complete);
  std::vector<std::string> names;
  for (const auto& [number, set] : db.icon_sets) {
    for (const char* name : set->images)
      if (name) names.push_back(name);
    for (const EfficiencyImages& e : set->efficiency)
      if (e.images[0]) names.push_back(e.images[0]);
  }
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const Image icon = load("DB/Unit/Veldmark/" + name);
    ASSERT_EQ(icon.width, 32) << name;
    ASSERT_EQ(icon.height, 32) << name;
    const std::set<Rgb> used = colours(icon);
    EXPECT_TRUE(used.count(kPrimary) && used.count(kSecondary) && used.count(kClear)) << name;
    EXPECT_TRUE(icon.at(0, 0) == kClear && icon.at(31, 31) == kClear) << name;
  }
}

TEST(DefaultPictures, TerrainStripsHoldOnePicturePerTerrainNumber) {
  TerrDB db;
  ASSERT_EQ(load_terr_db(data_path("DB/Terr/Veldmark/TerrDB.ini").c_str(), db), TerrDbLoad::complete);
  for (const TerrainCategory* c : db.categories) {
    const Image strip = load(std::string("DB/Terr/Veldmark/") + c->image_file);
    // The unexplored category's strip holds the plain picture and 15 border pieces.
    const int frames = c->id == CAT_BLANK ? 16 : c->icon_count;
    EXPECT_EQ(strip.width, 32 * frames) << c->name;
    EXPECT_EQ(strip.height, 32) << c->name;
  }
}

TEST(DefaultPictures, StripsAndMarksHaveTheirFrameCountsAndTransparentColour) {
  struct Case {
    const char* path;
    int width, height;
    Rgb clear;   // the colour the map view treats as transparent
    int px, py;  // a pixel that must be clear
  };
  const Case cases[] = {
      {"bitmaps/map/road.bmp", 13 * 32, 32, kSecondary, 2, 30},
      {"bitmaps/builtins/blank.bmp", 16 * 32, 32, kWhite, 32 + 16, 16},  // piece 1: a north fringe only
      {"bitmaps/explode/Explode.bmp", 6 * 32, 32, kWhite, 0, 0},
      {"bitmaps/explode/Firing.bmp", 6 * 32, 32, kWhite, 0, 0},
      {"bitmaps/explode/nuke.bmp", 13 * 96, 96, kSecondary, 0, 0},
      {"bitmaps/map/important.bmp", 32, 32, kSecondary, 16, 16},
      {"bitmaps/map/capital.bmp", 32, 32, kSecondary, 16, 16},
      {"bitmaps/map/resource.bmp", 32, 32, kSecondary, 16, 16},
      {"bitmaps/map/mine.bmp", 32, 32, kSecondary, 16, 16},
      {"bitmaps/map/ctf.bmp", 32, 32, kSecondary, 16, 16},
      {"bitmaps/map/koth.bmp", 32, 32, kSecondary, 16, 16},
      {"bitmaps/weather/storm.bmp", 32, 32, kSecondary, 1, 30},
      {"bitmaps/ann/sentry.bmp", 32, 32, kSecondary, 16, 16},
      {"bitmaps/ann/ready3.bmp", 32, 32, kSecondary, 16, 16},
  };
  for (const Case& c : cases) {
    const Image image = load(c.path);
    EXPECT_EQ(image.width, c.width) << c.path;
    EXPECT_EQ(image.height, c.height) << c.path;
    if (!holds(image, c.px, c.py)) continue;
    EXPECT_TRUE(image.at(c.px, c.py) == c.clear) << c.path;
    EXPECT_GT(colours(image).size(), 1u) << c.path << " draws something";
  }
  // Blank piece 0 is the plain unexplored square itself: nothing of it is clear.
  EXPECT_EQ(colours(crop(load("bitmaps/builtins/blank.bmp"), 0)).count(kWhite), 0u);
  // Button and tab images: their sizes are those of the image lists they fill.
  struct Size {
    const char* path;
    int width, height;
  };
  const Size buttons[] = {
      {"bitmaps/side/sentry.bmp", 64, 32},      {"bitmaps/side/cmd_up.bmp", 32, 32},
      {"bitmaps/tabs/infotab.bmp", 27 * 12, 48}, {"bitmaps/tabs/edittab.bmp", 4 * 12, 48},
      {"bitmaps/tabs/tree.bmp", 5 * 16, 16},
  };
  for (const Size& c : buttons) {
    const Image image = load(c.path);
    EXPECT_EQ(image.width, c.width) << c.path;
    EXPECT_EQ(image.height, c.height) << c.path;
  }
}

// The information window's strip holds every tab three times: disabled, enabled
// and current. The three looks of one tab must tell apart, and the nine tabs of
// one look must too.
TEST(DefaultPictures, InfoTabsHaveADisabledAnEnabledAndACurrentLook) {
  const Image strip = load("bitmaps/tabs/infotab.bmp");
  ASSERT_EQ(strip.width, 27 * 12);
  auto tab = [&strip](int image) {
    std::vector<Rgb> px;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 12; ++x) px.push_back(strip.at(image * 12 + x, y));
    return px;
  };
  for (int n = 0; n < 9; ++n) {
    EXPECT_NE(tab(n), tab(n + 9)) << "tab " << n << " disabled against enabled";
    EXPECT_NE(tab(n + 9), tab(n + 18)) << "tab " << n << " enabled against current";
    EXPECT_NE(tab(n), tab(n + 18)) << "tab " << n << " disabled against current";
    for (int look = 0; look < 3; ++look)
      if (n > 0) EXPECT_NE(tab(look * 9 + n), tab(look * 9 + n - 1)) << "tabs " << n - 1 << " and " << n;
  }
}

// The map view stretches a cursor image over the whole square with no mask, so
// a key colour in it would show as such; each cursor is a closed frame that
// stands out from its interior.
TEST(DefaultPictures, CursorsAreOpaqueFramedSquares) {
  for (const char* path : {"bitmaps/cursor/active.bmp", "bitmaps/cursor/survey.bmp"}) {
    SCOPED_TRACE(path);
    const Image image = load(path);
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    const std::set<Rgb> used = colours(image);
    for (const Rgb& key : {kSecondary, kPrimary, kClear}) EXPECT_EQ(used.count(key), 0u);
    const Rgb frame = image.at(1, 1);
    for (int i = 1; i <= 30; ++i) {
      EXPECT_TRUE(image.at(i, 1) == frame && image.at(i, 30) == frame) << i;
      EXPECT_TRUE(image.at(1, i) == frame && image.at(30, i) == frame) << i;
    }
    EXPECT_FALSE(image.at(12, 12) == frame);
  }
}

// The contact sheet: unit icons in two players' colours on plains and sea, a
// run of terrain pictures per category, then marks and strips.
class Sheet {
 public:
  Sheet(int width, int height) : m_width(width), m_height(height), m_rgb(size_t(width) * height * 3, 60) {}
  void put(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p = &m_rgb[(size_t(y) * m_width + x) * 3];
    p[0] = c.r; p[1] = c.g; p[2] = c.b;
  }
  // Draws the image as the map view would: key colours replaced or left clear.
  void draw(const Image& image, int x0, int y0, const Image* ground, Rgb primary, Rgb secondary,
            const std::vector<Rgb>& clear) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        Rgb c = image.at(x, y);
        bool is_clear = false;
        for (const Rgb& k : clear) is_clear = is_clear || c == k;
        if (is_clear) {
          if (!ground || ground->pixels.empty()) continue;
          c = ground->at(x % ground->width, y % ground->height);
        } else if (c == kPrimary) {
          c = primary;
        } else if (c == kSecondary) {
          c = secondary;
        }
        put(x0 + x, y0 + y, c);
      }
  }
  bool write(const std::string& path) const { return testsupport::write_png(path, m_width, m_height, m_rgb); }

 private:
  int m_width, m_height;
  std::vector<uint8_t> m_rgb;
};

// A small hand-drawn map, its squares given their pictures the way the game
// picks terrain variants from the four neighbours, with a few units on it.
void draw_sample_map(Sheet& sheet, int x0, int y0, const TerrDB& terrain, const UnitDB& units) {
  static const char* const rows[] = {
      "EEEEEEEEEEEEEEEEEEEEEEEE",
      "ESSSSSSsssSSSSSSSSSSSSSE",
      "ESSSSSsCCCsSSSSSsssSSSSE",
      "ESSSSsCChhCsSSSsCfCsSSSE",
      "ESSSsCCMMhCCssssCffCsSSE",
      "ESSSsCMKKMhCCrrrrCfCsSSE",
      "ESSSsCCMMCCrrCDDCCCCsSSE",
      "ESSSSsCCCrrCCDDDDNCCsSSE",
      "ESSSSsPPrCCffCCDCNNsSSSE",
      "ESSSSSssssCfffCCCCsSSSSE",
      "ESSSSSSSSSsssssssssSSSSE",
      "EEEEEEEEEEEEEEEEEEEEEEEE",
  };
  const int h = 12, w = 24;
  auto id_at = [&](int x, int y) -> int { return x < 0 || y < 0 || x >= w || y >= h ? 0xFFFF : rows[y][x]; };
  auto watery = [&](int id) { return id == 'S' || id == 's' || id == 'E'; };
  std::map<std::string, Image> strips;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TerrainCategory* c = terrain.find_category(uint16_t(id_at(x, y)));
      if (!c) continue;
      const int nb[4] = {id_at(x, y - 1), id_at(x + 1, y), id_at(x, y + 1), id_at(x - 1, y)};
      int offset = 0;
      for (int side = 0; side < 4; ++side) {
        bool bit = false;
        if (c->category_type == TCT_WATER || c->category_type == TCT_SHALLOW) {
          bit = !watery(nb[side]);
        } else if (c->category_type == TCT_LAND || c->category_type == TCT_RIVER) {
          bit = nb[side] == c->id;
          for (uint16_t sister : c->sisters) bit = bit || nb[side] == sister;
        }
        if (bit) offset += 2 << side;
      }
      offset += (x * 7 + y * 3) % 2;
      if (c->category_type == TCT_EDGE || c->category_type == TCT_OTHER) offset = 0;
      if (!strips.count(c->image_file)) {
        strips[c->image_file] = load(std::string("DB/Terr/Veldmark/") + c->image_file);
        ASSERT_GE(strips[c->image_file].width, 32 * c->icon_count) << c->name;
        ASSERT_EQ(strips[c->image_file].height, 32) << c->name;
      }
      sheet.draw(crop(strips[c->image_file], offset), x0 + x * 32, y0 + y * 32, nullptr, kPrimary, kSecondary, {});
    }
  struct Placed {
    const char* type;
    int x, y, player;
  };
  const Placed placed[] = {{"CI", 7, 3, 0}, {"AR", 8, 4, 0}, {"IN", 6, 5, 0}, {"TR", 4, 7, 0},
                           {"SP", 17, 4, 1}, {"FI", 15, 6, 1}, {"DD", 13, 10, 1}, {"HA", 14, 7, 1},
                           {"BB", 20, 8, 1}, {"SB", 3, 2, 0}};
  const Rgb players[][2] = {{{224, 32, 32}, {96, 0, 0}}, {{32, 96, 224}, {0, 0, 96}}};
  for (const Placed& p : placed) {
    const UnitType* t = units.find_type(BasicId(p.type));
    if (!t || !units.icon_sets.count(t->icon_set)) continue;
    const Image icon = load(std::string("DB/Unit/Veldmark/") + units.icon_sets.at(t->icon_set)->images[0]);
    sheet.draw(icon, x0 + p.x * 32, y0 + p.y * 32, nullptr, players[p.player][0], players[p.player][1], {kClear});
  }
}

TEST(DefaultPictures, ContactSheetIsWritten) {
  UnitDB units;
  ASSERT_EQ(load_unit_db(data_path("DB/Unit/Veldmark/UnitDB.ini").c_str(), units), UnitDbLoad::complete);
  TerrDB terrain;
  ASSERT_EQ(load_terr_db(data_path("DB/Terr/Veldmark/TerrDB.ini").c_str(), terrain), TerrDbLoad::complete);

  const int cols = 32;
  size_t icons = 0;
  for (const auto& [number, set] : units.icon_sets) icons += size_t(set->image_count());
  const int icon_rows = int((icons + cols - 1) / cols);
  Sheet sheet(cols * 34 + 4, 2 + icon_rows * 68 + 8 + int(terrain.categories.size()) * 34 + 36 + 36 + 96 + 8 + 12 * 32 + 4);
  const Image plains_strip = load("DB/Terr/Veldmark/plains.bmp");
  const Image sea_strip = load("DB/Terr/Veldmark/deep_sea.bmp");
  ASSERT_GE(plains_strip.width, 31 * 32);
  ASSERT_EQ(plains_strip.height, 32);
  ASSERT_GE(sea_strip.width, 32);
  ASSERT_EQ(sea_strip.height, 32);
  const Image plains = crop(plains_strip, 30);
  const Image sea = crop(sea_strip, 0);
  const Rgb players[][2] = {{{224, 32, 32}, {96, 0, 0}}, {{32, 96, 224}, {0, 0, 96}}};

  // Rows 0 and 1: every icon of every set, player one on plains, player two on sea.
  int n = 0;
  for (const auto& [number, set] : units.icon_sets) {
    std::vector<const char*> names = {set->images[0], set->images[1]};
    for (const EfficiencyImages& e : set->efficiency) names.push_back(e.images[0]);
    for (const char* name : names) {
      if (!name) continue;
      const Image icon = load(std::string("DB/Unit/Veldmark/") + name);
      for (int p = 0; p < 2; ++p) {
        const int x = 2 + (n % cols) * 34, y = 2 + (n / cols) * 34 * 2 + p * 34;
        sheet.draw(icon, x, y, p == 0 ? &plains : &sea, players[p][0], players[p][1], {kClear});
      }
      ++n;
    }
  }
  int y = 2 + ((n + cols - 1) / cols) * 68 + 8;
  // One row per terrain category: its first pictures in terrain-number order.
  for (const TerrainCategory* c : terrain.categories) {
    const Image strip = load(std::string("DB/Terr/Veldmark/") + c->image_file);
    ASSERT_EQ(strip.height, 32) << c->name;
    const int frames = std::min(strip.width / 32, cols);
    for (int f = 0; f < frames; ++f) sheet.draw(crop(strip, f), 2 + f * 34, y, nullptr, kPrimary, kSecondary, {});
    y += 34;
  }
  // Marks and weather over plains, then the strips.
  int x = 2;
  for (const char* mark : {"map/important", "map/capital", "map/resource", "map/mine", "map/koth", "map/ctf",
                           "map/wasteland", "weather/fog", "weather/clouds", "weather/rain", "weather/storm",
                           "weather/flares", "weather/sun", "ann/digin", "ann/sentry", "ann/sleep", "ann/old_3",
                           "ann/moved", "ann/crip", "ann/ready4"}) {
    sheet.draw(load(std::string("bitmaps/") + mark + ".bmp"), x, y, &plains, kPrimary, kSecondary, {kSecondary});
    x += 34;
  }
  for (const char* cursor : {"cursor/active", "cursor/survey"}) {  // drawn without a mask
    sheet.draw(load(std::string("bitmaps/") + cursor + ".bmp"), x, y, nullptr, kPrimary, kSecondary, {});
    x += 34;
  }
  y += 36;
  const Image road = load("bitmaps/map/road.bmp");
  sheet.draw(road, 2, y, &plains, kPrimary, kSecondary, {kSecondary});
  sheet.draw(load("bitmaps/explode/Explode.bmp"), 2 + road.width + 8, y, &plains, kPrimary, kSecondary, {kWhite});
  sheet.draw(load("bitmaps/explode/Firing.bmp"), 2 + road.width + 8 + 200, y, &sea, kPrimary, kSecondary, {kWhite});
  y += 36;
  const Image nuke = load("bitmaps/explode/nuke.bmp");
  Image nuke_part;
  nuke_part.width = std::min(nuke.width, cols * 34);
  nuke_part.height = nuke.height;
  for (int ny = 0; ny < nuke.height; ++ny)
    for (int nx = 0; nx < nuke_part.width; ++nx) nuke_part.pixels.push_back(nuke.at(nx, ny));
  sheet.draw(nuke_part, 2, y, &plains, kPrimary, kSecondary, {kSecondary});
  draw_sample_map(sheet, 2, y + nuke.height + 8, terrain, units);

  const std::string out = std::string(QUORVALE_BINARY_DIR) + "/default_pictures.png";
  ASSERT_TRUE(sheet.write(out));
  EXPECT_GT(testsupport::read_file(out).size(), 1000u);
}

}  // namespace
