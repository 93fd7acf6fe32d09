// The RIFF WAVE header of the game's sounds. Kept apart from the player so that
// the reader needs no Qt.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace plat {

struct WaveFormat {
  int channels = 0;
  int sample_rate = 0;
  int bits_per_sample = 0;
  std::size_t data_offset = 0;
  std::size_t data_size = 0;
};
// Reads the RIFF WAVE header; nullopt for anything that is not uncompressed
// PCM or whose chunks run past the data.
std::optional<WaveFormat> parse_wave(const std::vector<std::uint8_t>& bytes);

}  // namespace plat
