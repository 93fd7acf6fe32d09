// The growable big-endian byte buffer that carries a computer player's saved
// state into and out of a saved game.
#pragma once
#include <cstdint>
#include <vector>

#include "Source/map_loc.h"

class SavedDataBuffer {
 public:
  static constexpr int32_t kGrowth = 4096;

  SavedDataBuffer() = default;
  SavedDataBuffer(const SavedDataBuffer&) = delete;
  SavedDataBuffer& operator=(const SavedDataBuffer&) = delete;

  void clear();
  // Holds a copy of exactly length bytes, read from the start. A negative length
  // or null data with bytes to copy leaves the buffer empty.
  void load(int32_t length, const uint8_t* data);
  // Grows by one block of zeros when the next n bytes would reach the end.
  void ensure(int32_t n);

  void write_int(int32_t value);
  void write_byte(uint8_t value);
  void write_short(uint16_t value);
  void write_loc(MapLoc loc);

  // 0 once the position has reached the end (the position does not move then).
  int32_t read_int();
  uint8_t read_byte();
  uint16_t read_short();
  MapLoc read_loc();

  const uint8_t* bytes() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  int32_t size() const { return m_size; }
  int32_t position() const { return m_position; }
  int32_t remaining() const { return m_size > m_position ? m_size - m_position : 0; }
  bool empty() const { return m_size == 0; }

 private:
  std::vector<uint8_t> m_bytes;
  int32_t m_size = 0;
  int32_t m_position = 0;
};
