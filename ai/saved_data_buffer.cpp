/*
 * Writes and reads values most significant byte first at one shared position, so a buffer just
 * written has to be loaded anew before it can be read from the start. The writers call ensure
 * first, while the readers check remaining() and give 0 when a value does not fit. m_size equals
 * the vector's length, so after writing it includes unused zeros, and position() tells how much
 * was written.
 */
#include "ai/saved_data_buffer.h"

#include <cstring>

void SavedDataBuffer::clear() {
  m_bytes.clear();
  m_bytes.shrink_to_fit();
  m_size = 0;
  m_position = 0;
}

void SavedDataBuffer::load(int32_t length, const uint8_t* data) {
  clear();
  if (length <= 0 || !data) return;
  m_bytes.assign(data, data + length);
  m_size = length;
}

void SavedDataBuffer::ensure(int32_t n) {
  // Reaching the end exactly also grows: at position 4092 of 4096 an int gives 4096 < 4096, which
  // is false, and the size becomes 8192. One block suffices while n is at most kGrowth.
  if (m_position + n < m_size) return;
  m_bytes.resize(static_cast<std::size_t>(m_size) + kGrowth, 0);
  m_size += kGrowth;
}

void SavedDataBuffer::write_int(int32_t value) {
  ensure(4);
  const uint32_t v = static_cast<uint32_t>(value);
  m_bytes[m_position++] = static_cast<uint8_t>(v >> 24);
  m_bytes[m_position++] = static_cast<uint8_t>(v >> 16);
  m_bytes[m_position++] = static_cast<uint8_t>(v >> 8);
  m_bytes[m_position++] = static_cast<uint8_t>(v);
}

void SavedDataBuffer::write_byte(uint8_t value) {
  ensure(1);
  m_bytes[m_position++] = value;
}

void SavedDataBuffer::write_short(uint16_t value) {
  ensure(2);
  m_bytes[m_position++] = static_cast<uint8_t>(value >> 8);
  m_bytes[m_position++] = static_cast<uint8_t>(value);
}

void SavedDataBuffer::write_loc(MapLoc loc) {
  write_short(loc.x);
  write_short(loc.y);
}

// Each reader takes only whole values: a value cut off by the end reads as 0.
int32_t SavedDataBuffer::read_int() {
  if (remaining() < 4) {
    // Moving to the end makes the reads after it give 0 too, instead of picking up the stray
    // bytes.
    m_position = m_size;
    return 0;
  }
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | m_bytes[m_position++];
  return static_cast<int32_t>(v);
}

uint8_t SavedDataBuffer::read_byte() {
  if (remaining() < 1) return 0;
  return m_bytes[m_position++];
}

uint16_t SavedDataBuffer::read_short() {
  if (remaining() < 2) {
    m_position = m_size;
    return 0;
  }
  const uint16_t v = static_cast<uint16_t>((m_bytes[m_position] << 8) | m_bytes[m_position + 1]);
  m_position += 2;
  return v;
}

MapLoc SavedDataBuffer::read_loc() {
  MapLoc loc;
  loc.x = read_short();
  loc.y = read_short();
  return loc;
}
