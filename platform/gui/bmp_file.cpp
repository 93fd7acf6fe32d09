/*
 * Converts between uncompressed BMP bytes and a BmpImage, whose pixels are held as colours with
 * the top row first at any depth. Decoding checks the headers, the colour table and the total size
 * of the rows before it allocates the pixels. Encoding produces a 40-byte information header and
 * bottom-up rows, and looks up a table index for each pixel of an indexed image. The two file
 * functions wrap this pair: reading gathers the bytes under a size cap and hands them to the
 * decoder, writing encodes in memory first and then stores the result in one call.
 */
#include "platform/gui/bmp_file.h"

#include <cstdio>
#include <limits>
#include <unordered_map>

#include "platform/core/files.h"
#include "platform/core/whole_file.h"

namespace plat {
namespace {

// Little-endian, with no bounds check of its own: the caller must know that at + 3 lies inside the
// buffer. The top byte is widened to unsigned first, because 0x80 or more shifted by 24 does not
// fit a signed int.
std::uint32_t get_u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t get_u16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void put_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::optional<BmpImage> fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

// Rows are padded to whole 32-bit units. Width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes; width 9 at 1 bit still takes 4 bytes.
std::size_t row_bytes(int width, int bits) {
  return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

int nearest_index(const std::vector<std::uint32_t>& palette, std::uint32_t c) {
  // Nearest colour, as a device-independent read-back would choose.
  int best = 0;
  long best_d = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    long dr = static_cast<long>(c & 0xFF) - static_cast<long>(palette[i] & 0xFF);
    long dg = static_cast<long>((c >> 8) & 0xFF) - static_cast<long>((palette[i] >> 8) & 0xFF);
    long db = static_cast<long>((c >> 16) & 0xFF) - static_cast<long>((palette[i] >> 16) & 0xFF);
    long d = dr * dr + dg * dg + db * db;
    // Strictly less, so of equally distant entries the lowest index wins.
    if (d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// A pixel's table index: its colour's first entry, found without scanning the
// table, so that writing a large indexed image costs the same per pixel
// whatever colours it uses.
class PaletteIndex {
 public:
  explicit PaletteIndex(const std::vector<std::uint32_t>& palette) : m_palette(palette) {
    // Runs backwards so that the lowest index is stored last and stays: a colour at entries 2 and
    // 5 is first mapped to 5, then overwritten with 2.
    for (std::size_t i = palette.size(); i-- > 0;) m_first[palette[i]] = static_cast<int>(i);
  }
  int operator()(std::uint32_t c) const {
    auto found = m_first.find(c);
    return found != m_first.end() ? found->second : nearest_index(m_palette, c);
  }

 private:
  // A reference, so the palette must outlive this object and stay unchanged; the map would not
  // follow a later edit.
  const std::vector<std::uint32_t>& m_palette;
  std::unordered_map<std::uint32_t, int> m_first;
};

}  // namespace

std::optional<BmpImage> decode_bmp(const std::vector<std::uint8_t>& b, std::string* error) {
  // The fixed offsets read below all lie within these 54 bytes, which is what lets get_u16 and
  // get_u32 go unchecked.
  if (b.size() < 14 + 40) return fail(error, "file too short for its headers");
  if (b[0] != 'B' || b[1] != 'M') return fail(error, "not a bitmap file");
  std::uint32_t data_offset = get_u32(b, 10);
  std::uint32_t info_size = get_u32(b, 14);
  // A longer header is accepted and its extra fields are skipped, since the colour table is looked
  // for after info_size bytes.
  if (info_size < 40 || info_size > b.size() - 14) return fail(error, "bad information header size");
  std::int32_t width = static_cast<std::int32_t>(get_u32(b, 18));
  std::int32_t height = static_cast<std::int32_t>(get_u32(b, 22));
  std::uint16_t planes = get_u16(b, 26);
  std::uint16_t bits = get_u16(b, 28);
  std::uint32_t compression = get_u32(b, 30);
  std::uint32_t colors_used = get_u32(b, 46);
  if (planes != 1) return fail(error, "planes must be 1");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return fail(error, "unsupported depth");
  if (compression != 0) return fail(error, "compressed bitmaps are not supported");
  bool top_down = height < 0;
  // The most negative value has no positive counterpart in 32 bits, so it has to be refused before
  // the negation below.
  if (height == std::numeric_limits<std::int32_t>::min()) return fail(error, "bad height");
  std::int32_t abs_h = top_down ? -height : height;
  if (width <= 0 || abs_h <= 0 || width > BMP_MAX_SIDE || abs_h > BMP_MAX_SIDE) return fail(error, "size out of range");

  BmpImage img;
  img.width = width;
  img.height = abs_h;
  img.bits_per_pixel = bits;
  std::size_t table_at = 14 + info_size;
  if (bits <= 8) {
    std::uint32_t max_entries = 1u << bits;
    // Zero stands for a full table, 256 entries at 8 bits. A shorter table is allowed; pixel
    // indices are later checked against its real length.
    std::uint32_t entries = colors_used == 0 ? max_entries : colors_used;
    if (entries > max_entries) return fail(error, "colour table too long");
    if (table_at + static_cast<std::size_t>(entries) * 4 > b.size()) return fail(error, "colour table truncated");
    for (std::uint32_t i = 0; i < entries; ++i) {
      std::size_t at = table_at + i * 4;
      // The file stores blue, green, red and a spare byte, while the image keeps red lowest: bytes
      // 0x30 0x20 0x10 become 0x302010.
      img.palette.push_back(b[at + 2] | (b[at + 1] << 8) | (b[at] << 16));
    }
  }
  std::size_t stride = row_bytes(width, bits);
  // The offset is tested first so that the subtraction cannot wrap. With both sides capped at
  // BMP_MAX_SIDE the product is at most 65536 * 16384 = 2^30 bytes.
  if (data_offset > b.size() || stride * static_cast<std::size_t>(abs_h) > b.size() - data_offset)
    return fail(error, "pixel rows truncated");
  img.pixels.resize(static_cast<std::size_t>(width) * abs_h);
  for (int row = 0; row < abs_h; ++row) {
    const std::uint8_t* p = b.data() + data_offset + stride * row;
    // With height 3, bottom-up file rows 0, 1, 2 land in image rows 2, 1, 0.
    int y = top_down ? row : abs_h - 1 - row;
    std::uint32_t* out = img.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = 0;
      if (bits == 24 || bits == 32) {
        const std::uint8_t* q = p + x * (bits / 8);
        c = q[2] | (q[1] << 8) | (q[0] << 16);
      } else {
        unsigned index = 0;
        // Packed indices start at the high bits: at 4 bits pixel 0 is the upper half of byte 0,
        // and at 1 bit pixel 10 is in byte 1, shifted down by 5.
        if (bits == 8) index = p[x];
        else if (bits == 4) index = (p[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF;
        else index = (p[x / 8] >> (7 - x % 8)) & 1;
        if (index >= img.palette.size()) return fail(error, "pixel index past the colour table");
        c = img.palette[index];
      }
      out[x] = c;
    }
  }
  return img;
}

std::vector<std::uint8_t> encode_bmp(const BmpImage& img) {
  int bits = img.bits_per_pixel;
  std::vector<std::uint32_t> palette = img.palette;
  // Indexed depths get a full table, padded with black, so that a colour count of zero in the
  // header describes it correctly.
  if (bits <= 8) palette.resize(static_cast<std::size_t>(1) << bits, 0);
  std::size_t stride = row_bytes(img.width, bits);
  std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size() * 4);
  std::uint32_t image_size = static_cast<std::uint32_t>(stride * img.height);
  std::vector<std::uint8_t> b;
  b.reserve(offset + image_size);
  b.push_back('B');
  b.push_back('M');
  put_u32(b, offset + image_size);
  put_u16(b, 0);
  put_u16(b, 0);
  put_u32(b, offset);
  put_u32(b, 40);
  put_u32(b, static_cast<std::uint32_t>(img.width));
  put_u32(b, static_cast<std::uint32_t>(img.height));
  put_u16(b, 1);
  put_u16(b, static_cast<std::uint16_t>(bits));
  put_u32(b, 0);
  put_u32(b, image_size);
  put_u32(b, 0);
  put_u32(b, 0);
  put_u32(b, 0);
  put_u32(b, 0);
  for (std::uint32_t c : palette) {
    b.push_back(static_cast<std::uint8_t>(c >> 16));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
    b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0);
  }
  const PaletteIndex palette_index(palette);
  for (int row = 0; row < img.height; ++row) {
    int y = img.height - 1 - row;
    // Starts zeroed, which gives clean padding bytes and lets the packed indices below be OR-ed
    // in.
    std::vector<std::uint8_t> line(stride, 0);
    const std::uint32_t* in = img.pixels.data() + static_cast<std::size_t>(y) * img.width;
    for (int x = 0; x < img.width; ++x) {
      std::uint32_t c = in[x];
      if (bits == 24 || bits == 32) {
        std::uint8_t* q = line.data() + x * (bits / 8);
        q[0] = static_cast<std::uint8_t>(c >> 16);
        q[1] = static_cast<std::uint8_t>(c >> 8);
        q[2] = static_cast<std::uint8_t>(c);
      } else {
        unsigned index = static_cast<unsigned>(palette_index(c));
        if (bits == 8) line[x] = static_cast<std::uint8_t>(index);
        else if (bits == 4) line[x / 2] |= static_cast<std::uint8_t>(index << ((x % 2) ? 0 : 4));
        else line[x / 8] |= static_cast<std::uint8_t>(index << (7 - x % 8));
      }
    }
    b.insert(b.end(), line.begin(), line.end());
  }
  return b;
}

std::optional<BmpImage> read_bmp_file(const std::string& path, std::string* error) {
  std::FILE* f = open_file(path, "rb");
  if (!f) return fail(error, "cannot open file");
  std::vector<std::uint8_t> bytes;
  std::uint8_t buf[65536];
  std::size_t n;
  // Images are bounded by BMP_MAX_SIDE; refuse files far beyond that.
  constexpr std::size_t max_file = static_cast<std::size_t>(BMP_MAX_SIDE) * BMP_MAX_SIDE * 4 + 2048;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    bytes.insert(bytes.end(), buf, buf + n);
    // Tested after each block, so a huge file is given up at most one buffer past the cap.
    if (bytes.size() > max_file) {
      std::fclose(f);
      return fail(error, "file too large");
    }
  }
  std::fclose(f);
  return decode_bmp(bytes, error);
}

bool write_bmp_file(const std::string& path, const BmpImage& image) {
  std::vector<std::uint8_t> bytes = encode_bmp(image);
  return write_file_whole(path, bytes.data(), bytes.size());
}

}  // namespace plat
