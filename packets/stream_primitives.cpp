/*
 * Turns integers, squares, colours and strings into big-endian bytes on a stream and back. The
 * typed functions are built on the two byte functions at the top, so a short read or write shows
 * up there and passes upward as false. Values are assembled by shifts, which makes the files
 * independent of the machine's byte order.
 */
#include "packets/stream_primitives.h"

#include <memory>

#include "packets/wire.h"

bool file_read_bytes(void* buffer, std::size_t n, std::FILE* stream) {
  // fread returns 0 for a size of 0, which the test below would take for a failure.
  if (n == 0) return true;
  return std::fread(buffer, n, 1, stream) == 1;
}

bool file_write_bytes(const void* buffer, std::size_t n, std::FILE* stream) {
  if (n == 0) return true;
  return std::fwrite(buffer, n, 1, stream) == 1;
}

bool file_read_u8(uint8_t& out, std::FILE* stream) { return file_read_bytes(&out, 1, stream); }

bool file_read_bool(bool& out, std::FILE* stream) {
  uint8_t b = 0;
  if (!file_read_bytes(&b, 1, stream)) return false;
  // Any nonzero byte counts as true.
  out = b != 0;
  return true;
}

bool file_write_u8(int value, std::FILE* stream) {
  uint8_t b = static_cast<uint8_t>(value);
  return file_write_bytes(&b, 1, stream);
}

bool file_read_u16(uint16_t& out, std::FILE* stream) {
  uint8_t b[2];
  if (!file_read_bytes(b, 2, stream)) return false;
  // High byte first: 0x01 0x2C gives 300.
  out = static_cast<uint16_t>((b[0] << 8) | b[1]);
  return true;
}

bool file_read_s16(int16_t& out, std::FILE* stream) {
  uint16_t u = 0;
  if (!file_read_u16(u, stream)) return false;
  // The same bits taken as signed, so 0xFFFF becomes -1.
  out = static_cast<int16_t>(u);
  return true;
}

bool file_write_u16(int value, std::FILE* stream) {
  uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return file_write_bytes(b, 2, stream);
}

bool file_read_u32(int32_t& out, std::FILE* stream) {
  uint8_t b[4];
  if (!file_read_bytes(b, 4, stream)) return false;
  // Widening to unsigned first keeps a top byte of 0x80 or more from being shifted into the sign
  // bit of an int.
  out = static_cast<int32_t>((static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                             (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]));
  return true;
}

bool file_write_u32(int value, std::FILE* stream) {
  uint32_t u = static_cast<uint32_t>(value);
  uint8_t b[4] = {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
                  static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
  return file_write_bytes(b, 4, stream);
}

bool file_read_location(MapLoc& out, std::FILE* stream) {
  uint16_t x = 0, y = 0;
  // Both halves are read before out is touched, so a failure leaves it unchanged.
  if (!file_read_u16(x, stream) || !file_read_u16(y, stream)) return false;
  out.x = x;
  out.y = y;
  return true;
}

bool file_write_location(MapLoc loc, std::FILE* stream) {
  return file_write_u16(loc.x, stream) && file_write_u16(loc.y, stream);
}

bool file_read_rgb(uint8_t out[3], std::FILE* stream) { return file_read_bytes(out, 3, stream); }

bool file_write_rgb(const uint8_t rgb[3], std::FILE* stream) { return file_write_bytes(rgb, 3, stream); }

bool file_read_string(OwnedString& out, std::FILE* stream) {
  out.clear();
  int32_t n = 0;
  if (!file_read_u32(n, stream)) return false;
  if (n == 0) return true;
  // Taken as unsigned, a negative length becomes a huge one and meets the cap before anything is
  // allocated.
  uint32_t len = static_cast<uint32_t>(n);
  if (len > WIRE_MAX_STRING) return false;
  std::unique_ptr<char[]> bytes(new char[len]);
  if (!file_read_bytes(bytes.get(), len, stream)) return false;
  // adopt receives no length, so the end of the text has to be in the bytes.
  if (bytes[len - 1] != '\0') return false;
  out.adopt(bytes.release());
  return true;
}

bool file_write_string(const OwnedString& s, std::FILE* stream) {
  // Null is written as length 0, while an empty string still has its NUL and length 1, so the two
  // stay distinct.
  if (s.is_null()) return file_write_u32(0, stream);
  uint32_t len = static_cast<uint32_t>(s.wire_size());
  return file_write_u32(static_cast<int>(len), stream) && file_write_bytes(s.get(), len, stream);
}
