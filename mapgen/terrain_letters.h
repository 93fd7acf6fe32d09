// The terrain category letters the builder writes, and how it classes the letters
// of a grid by their category type.
#pragma once
#include <array>
#include <cstdint>

class TerrDB;

constexpr uint16_t TL_OPEN_WATER = 'S';
constexpr uint16_t TL_SHORE_WATER = 's';
constexpr uint16_t TL_PLAIN = 'C';
constexpr uint16_t TL_RAISED_CORE = 'K';
constexpr uint16_t TL_RAISED_MIDDLE = 'M';
constexpr uint16_t TL_RAISED_OUTER = 'h';
constexpr uint16_t TL_COLD = 'N';
constexpr uint16_t TL_HOT = 'D';
constexpr uint16_t TL_PATCH = 'f';
constexpr uint16_t TL_LINE_RARE = 'P';
constexpr uint16_t TL_LINE_COMMON = 'r';
constexpr uint16_t TL_FRAME = 'E';

// The categories SetDatabases requires, in the order it looks them up ('E' is not checked).
constexpr std::array<uint16_t, 11> REQUIRED_TERRAIN_LETTERS = {
    TL_PLAIN, TL_HOT, TL_LINE_RARE, TL_COLD, TL_RAISED_OUTER, TL_RAISED_MIDDLE,
    TL_RAISED_CORE, TL_LINE_COMMON, TL_PATCH, TL_OPEN_WATER, TL_SHORE_WATER};

// The category type of every letter, looked up once per generation.
class TerrainKinds {
 public:
  explicit TerrainKinds(const TerrDB* terrain);
  // Land unless the type is water, shallow or edge; a letter without a category is not land.
  bool is_land(uint16_t letter) const { return m_kind[letter] == kLand; }
  bool is_water_or_shallow(uint16_t letter) const { return m_kind[letter] == kWater; }

 private:
  enum : uint8_t { kUnknown, kLand, kWater, kOther };
  std::array<uint8_t, 65536> m_kind{};
};
