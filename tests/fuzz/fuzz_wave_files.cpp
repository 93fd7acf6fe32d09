// WAVE sounds: the unit sounds that come with unit databases players swap, and
// the game's own sound files. A header that parses describes uncompressed PCM
// whose data lies inside the bytes, behind a "data" chunk heading. Written
// again as a plain file (the format chunk, then the data) it parses to the same
// format and data; what follows the data chunk changes nothing, and an unknown
// chunk before the others only moves the data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gui/wave_format.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

Bytes write_wave(const plat::WaveFormat& f, const uint8_t* samples) {
  const auto data_size = static_cast<uint32_t>(f.data_size);
  const uint32_t padded = data_size + (data_size & 1);
  const auto block_align = static_cast<uint16_t>(f.channels * (f.bits_per_sample / 8));
  Bytes b = {'R', 'I', 'F', 'F'};
  put32(b, 4 + 24 + 8 + padded);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);
  put16(b, static_cast<uint16_t>(f.channels));
  put32(b, static_cast<uint32_t>(f.sample_rate));
  put32(b, static_cast<uint32_t>(f.sample_rate) * block_align);
  put16(b, block_align);
  put16(b, static_cast<uint16_t>(f.bits_per_sample));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, data_size);
  b.insert(b.end(), samples, samples + data_size);
  if (data_size & 1) b.push_back(0);
  return b;
}

bool same_format(const plat::WaveFormat& a, const plat::WaveFormat& b) {
  return a.channels == b.channels && a.sample_rate == b.sample_rate && a.bits_per_sample == b.bits_per_sample &&
         a.data_size == b.data_size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Bytes bytes(data, data + size);
  const std::optional<plat::WaveFormat> f = plat::parse_wave(bytes);
  if (!f) return 0;
  FUZZ_CHECK(f->channels >= 1 && f->channels <= 8);
  FUZZ_CHECK(f->sample_rate > 0);
  FUZZ_CHECK(f->bits_per_sample == 8 || f->bits_per_sample == 16);
  // RIFF, WAVE, a format chunk of 16 bytes or more, the data chunk's heading.
  FUZZ_CHECK(f->data_offset >= 44);
  FUZZ_CHECK(f->data_size <= size - f->data_offset);
  FUZZ_CHECK(std::memcmp(data + f->data_offset - 8, "data", 4) == 0);
  const uint8_t* samples = data + f->data_offset;

  const Bytes plain = write_wave(*f, samples);
  const std::optional<plat::WaveFormat> again = plat::parse_wave(plain);
  FUZZ_CHECK(again && same_format(*again, *f));
  FUZZ_CHECK(again->data_offset == 44);
  FUZZ_CHECK(std::memcmp(plain.data() + again->data_offset, samples, f->data_size) == 0);

  // Cut right after the data, or with more behind it: the same sound.
  Bytes cut(data, data + f->data_offset + f->data_size);
  const std::optional<plat::WaveFormat> from_cut = plat::parse_wave(cut);
  FUZZ_CHECK(from_cut && same_format(*from_cut, *f) && from_cut->data_offset == f->data_offset);
  cut.insert(cut.end(), {'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0xFF});
  const std::optional<plat::WaveFormat> longer = plat::parse_wave(cut);
  FUZZ_CHECK(longer && same_format(*longer, *f) && longer->data_offset == f->data_offset);

  Bytes listed(data, data + 12);
  listed.insert(listed.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
  listed.insert(listed.end(), data + 12, data + size);
  const std::optional<plat::WaveFormat> moved = plat::parse_wave(listed);
  FUZZ_CHECK(moved && same_format(*moved, *f) && moved->data_offset == f->data_offset + 12);
  return 0;
}
