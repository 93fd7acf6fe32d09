/*
 * Walks the chunks of a RIFF WAVE image held in memory until it reaches the sample data, and
 * returns the format with the position of the samples instead of a copy.
 */
#include "platform/gui/wave_format.h"

#include <cstring>

namespace plat {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

std::optional<WaveFormat> parse_wave(const std::vector<std::uint8_t>& b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  WaveFormat f;
  bool have_fmt = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    std::uint32_t size = le32(b, at + 4);
    std::size_t body = at + 8;
    // The loop condition keeps body within b.size(), so this subtraction cannot wrap, whereas body
    // + size could where size_t has 32 bits.
    if (size > b.size() - body) return std::nullopt;  // a chunk that runs past the data
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16) return std::nullopt;
      if (le16(b, body) != 1) return std::nullopt;  // PCM only
      f.channels = le16(b, body + 2);
      f.sample_rate = static_cast<int>(le32(b, body + 4));
      f.bits_per_sample = le16(b, body + 14);
      if (f.channels < 1 || f.channels > 8 || f.sample_rate <= 0 || (f.bits_per_sample != 8 && f.bits_per_sample != 16))
        return std::nullopt;
      have_fmt = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      if (!have_fmt) return std::nullopt;
      f.data_offset = body;
      f.data_size = size;
      return f;
    }
    // Chunk bodies are padded to an even length and size leaves the pad byte out: a 5-byte body at
    // 20 puts the next header at 26.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace plat
