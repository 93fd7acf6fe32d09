// Seeds of the scrambler, random state, .bmp, WAVE and tutorial targets.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "packets/password_scrambler.h"
#include "platform/gui/bmp_file.h"
#include "platform/gui/wave_format.h"
#include "settings/mt_random.h"
#include "shell/tutorial_file.h"

#include "tests/fuzz/seeds/seeds.h"

namespace {

using seeds::Bytes;
using seeds::tagged;
using seeds::write_seed;
namespace fs = std::filesystem;

void scrambler_seeds(const fs::path& folder) {
  mt_seed_from_time2();
  // The fixed seed has to come last. Seeding from the time after it would leave a state that
  // differs from run to run.
  mt_seed2(7);
  struct Case {
    const char* name;
    std::string key;
    const char* password;
  } cases[] = {
      {"name", "Nadia", "secret"},
      {"one_letter", "Q", "a longer password"},
      {"empty_password", "Player 1", ""},
      {"high_bytes", "\xC3\xA9mile", "\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) {
    const Bytes block = scramble_password(c.key.c_str(), c.password);
    // A seed is one length byte, the key, then the scrambled block. The length counts bytes, so
    // the key of the last case gives 6 for its five letters, and a key must stay below 256 bytes
    // to fit.
    Bytes seed{static_cast<uint8_t>(c.key.size())};
    seed.insert(seed.end(), c.key.begin(), c.key.end());
    seed.insert(seed.end(), block.begin(), block.end());
    const OwnedString back = unscramble_password(c.key.c_str(), block.data(), block.size());
    // The null test is separate because an empty password must come back as an empty string, not
    // as a failure.
    write_seed(folder, c.name, seed, !back.is_null() && back == OwnedString(c.password));
  }
}

// export_state hands over an array that the caller must release with delete[], so the bytes are
// copied out first.
Bytes exported(const MersenneTwister& generator) {
  int size = 0;
  unsigned char* block = generator.export_state(size);
  Bytes bytes(block, block + size);
  delete[] block;
  return bytes;
}

void random_state_seeds(const fs::path& folder) {
  MersenneTwister generator;
  MersenneTwister check;
  // Taken before seed is called, to cover the state of a generator that has only been constructed.
  const Bytes never = exported(generator);
  write_seed(folder, "never_initialised", tagged(0, never), check.import_state(never.data(), static_cast<int>(never.size())));
  generator.seed(5489);
  const Bytes seeded = exported(generator);
  write_seed(folder, "seeded", tagged(0, seeded), check.import_state(seeded.data(), static_cast<int>(seeded.size())));
  // Moves the generator on from its freshly seeded state. This seed is tagged 1, the two before it
  // 0.
  for (int i = 0; i < 1000; ++i) generator.next();
  const Bytes drawn = exported(generator);
  write_seed(folder, "drawn", tagged(1, drawn), check.import_state(drawn.data(), static_cast<int>(drawn.size())));
}

plat::BmpImage pattern(int bits, int width, int height) {
  plat::BmpImage image;
  image.width = width;
  image.height = height;
  image.bits_per_pixel = bits;
  // Up to 8 bits, pixels must be palette colours. No two entries are equal, since i * 37 % 256
  // differs for each i below 256. Entry 3 has the bytes 111, 17 and 252, lowest first.
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i)
      image.palette.push_back(static_cast<uint32_t>((i * 37 % 256) | (i * 91 % 256) << 8 | (255 - i) << 16));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The remainder keeps the index inside the palette: at 4 bits, pixel (6, 2) gives 28 % 16 =
      // 12.
      if (bits <= 8)
        image.pixels.push_back(image.palette[static_cast<std::size_t>((x * 3 + y * 5) % (1 << bits))]);
      else image.pixels.push_back(static_cast<uint32_t>((x * 17 & 0xFF) | (y * 29 & 0xFF) << 8 | ((x ^ y) * 11 & 0xFF) << 16));
    }
  return image;
}

void bmp_seeds(const fs::path& folder) {
  // Rows are padded to a multiple of four bytes. Seven pixels take 21 bytes at 24 bits and are
  // stored as 24, while at 1 bit they fill seven bits of one byte.
  for (int bits : {1, 4, 8, 24, 32}) {
    // Odd widths give row padding and a part-filled last byte.
    const Bytes file = plat::encode_bmp(pattern(bits, 7, 3));
    const bool decodes = plat::decode_bmp(file).has_value();
    write_seed(folder, "depth" + std::to_string(bits), tagged(0, file), decodes);
    if (bits == 8) write_seed(folder, "file_depth8", tagged(1, file), decodes);
  }
  // Four colours used of an 8-bit table, stored top-down.
  Bytes file = plat::encode_bmp(pattern(8, 5, 2));
  // Offset 46 is the low byte of the count of colours used: 14 bytes of file header plus 32 into
  // the info header.
  file[46] = 4;
  // The pixels start at 54 + 4 * 256 = 1078, behind both headers and the full table. The mask
  // brings each index down to 0 to 3, inside the four colours now declared.
  for (std::size_t i = 54 + 4 * 256; i < file.size(); ++i) file[i] &= 3;
  const uint32_t minus_two = static_cast<uint32_t>(-2);
  // The height is at offset 22, low byte first. -2 is stored as FE FF FF FF, and a negative height
  // means the rows run from the top down.
  for (int i = 0; i < 4; ++i) file[22 + i] = static_cast<uint8_t>(minus_two >> (8 * i));
  write_seed(folder, "short_table_top_down", tagged(0, file), plat::decode_bmp(file).has_value());
}

// Writes the low byte first whatever the host's byte order, as RIFF files require.
void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// A PCM file with an optional chunk before the format and a format chunk of
// fmt_size bytes.
Bytes wave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t data_size, bool list_chunk, uint32_t fmt_size) {
  Bytes chunks;
  if (list_chunk) {
    chunks.insert(chunks.end(), {'L', 'I', 'S', 'T'});
    // The size says 5 although 6 bytes follow: a chunk of odd length gets a padding byte that its
    // size leaves out.
    put32(chunks, 5);
    chunks.insert(chunks.end(), {'I', 'N', 'F', 'O', 'x', 0});
  }
  chunks.insert(chunks.end(), {'f', 'm', 't', ' '});
  put32(chunks, fmt_size);
  put16(chunks, 1);
  put16(chunks, channels);
  put32(chunks, rate);
  // Bytes per second, then bytes per frame. Stereo 16-bit at 22050 gives 88200 and 4.
  put32(chunks, rate * channels * (bits / 8));
  put16(chunks, static_cast<uint16_t>(channels * (bits / 8)));
  put16(chunks, bits);
  // The fields above take 16 bytes, so fmt_size must be at least 16 or the unsigned subtraction
  // wraps. A size of 18 adds two zero bytes.
  chunks.resize(chunks.size() + (fmt_size - 16), 0);
  chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
  put32(chunks, data_size);
  for (uint32_t i = 0; i < data_size; ++i) chunks.push_back(static_cast<uint8_t>(128 + (i * 7) % 32));
  if (data_size & 1) chunks.push_back(0);
  Bytes b = {'R', 'I', 'F', 'F'};
  // Counts "WAVE" and the chunks but not the eight bytes before them. The mono file has 96 bytes
  // of chunks, which gives 100.
  put32(b, static_cast<uint32_t>(4 + chunks.size()));
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

void wave_seeds(const fs::path& folder) {
  // The second file's 33 data bytes are eight whole frames of 4 and one byte over, so it also
  // covers the padding and a cut frame.
  const Bytes made[] = {wave(1, 11025, 8, 64, false, 16), wave(2, 22050, 16, 33, true, 18)};
  const char* names[] = {"mono8", "stereo16_list"};
  for (int i = 0; i < 2; ++i) write_seed(folder, names[i], made[i], plat::parse_wave(made[i]).has_value());

  // Two of the game's own sounds, their data cut to 1 KiB.
  int taken = 0;
  std::vector<fs::path> sounds;
  std::error_code error;
  // With the error argument a missing folder gives an empty loop instead of an exception, and the
  // count below then reports it.
  for (const auto& entry : fs::directory_iterator(QUORVALE_SOUNDS_DIR, error)) sounds.push_back(entry.path());
  // Directory order is unspecified, so sorting makes the choice of the two sounds repeatable.
  std::sort(sounds.begin(), sounds.end());
  for (const fs::path& path : sounds) {
    if (taken == 2) break;
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto format = plat::parse_wave(bytes);
    if (!format) continue;
    if (format->data_size > 1024) {
      // Drops whatever follows the first 1024 data bytes. The chunk's size is in the four bytes
      // before its data and is rewritten to match, low byte first.
      bytes.resize(format->data_offset + 1024);
      for (int i = 0; i < 4; ++i) bytes[format->data_offset - 4 + i] = static_cast<uint8_t>(1024 >> (8 * i));
    }
    write_seed(folder, path.stem().string(), bytes, plat::parse_wave(bytes).has_value());
    ++taken;
  }
  if (taken < 2) {
    std::fprintf(stderr, "seed fuzz_wave_files: the game's sounds are missing\n");
    seeds::count_failure();
  }
}

// The shipped tutorials, and the ends a hand-made file may have.
void tutorial_seeds(const fs::path& folder) {
  auto reads = [](const Bytes& b) {
    TutorialText t;
    return parse_tutorial(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), t);
  };
  int taken = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(QUORVALE_TUTORIALS_DIR, error)) {
    // Other files in the folder are passed over and do not count as taken.
    if (entry.path().extension() != ".qtu") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write_seed(folder, entry.path().stem().string(), bytes, reads(bytes));
    ++taken;
  }
  if (taken == 0) {
    std::fprintf(stderr, "seed fuzz_tutorial_files: the game's tutorials are missing\n");
    seeds::count_failure();
  }
  // The first text ends in TUT_END without a line break, the second has bare line feeds and no
  // TUT_END. The lengths name the seeds ends_26 and ends_14, so a further text needs a length of
  // its own.
  for (const std::string text : {"T\r\nA\r\nTUT_LINE\r\nB\r\nTUT_END", "T\nA\nTUT_LINE\nB"}) {
    const Bytes bytes(text.begin(), text.end());
    write_seed(folder, "ends_" + std::to_string(text.size()), bytes, reads(bytes));
  }
}

}  // namespace

FUZZ_SEEDS("fuzz_tutorial_files", tutorial_seeds);
FUZZ_SEEDS("fuzz_scrambler", scrambler_seeds);
FUZZ_SEEDS("fuzz_random_state", random_state_seeds);
FUZZ_SEEDS("fuzz_bmp_files", bmp_seeds);
FUZZ_SEEDS("fuzz_wave_files", wave_seeds);
