// One row of the weather transition table as players receive it.
#pragma once
#include <cstdint>
#include <vector>

struct WeatherOdds {
  int32_t m_next_kind = 0;
  int32_t m_weight = 0;
  bool operator==(const WeatherOdds&) const = default;
};

struct WeatherOddsRow {
  WeatherOddsRow() = default;  // empty; the creator sets the kind

  int32_t m_kind = 0;  // 0..5
  std::vector<WeatherOdds> m_pairs;

  bool operator==(const WeatherOddsRow&) const = default;
};
