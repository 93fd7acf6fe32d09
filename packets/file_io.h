// A writer and a reader on a stdio stream with the same operations, so that a
// file record's fields are listed once in a transfer function that both run
// (the stream counterpart of wire.h). Both stop at the first failure: every
// later operation does nothing and ok() stays false. The reader refuses a count
// of elements that the rest of the stream cannot hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Source/map_loc.h"
#include "Source/owned_string.h"
#include "packets/stream_limits.h"
#include "packets/stream_primitives.h"
#include "settings/basic_id.h"

class FileWriter {
 public:
  static constexpr bool kReading = false;
  explicit FileWriter(std::FILE* stream) : m_stream(stream) {}

  bool ok() const { return m_ok; }
  void fail() { m_ok = false; }

  template <class T>
  void byte(T& v) { step_if_live([&] { return file_write_u8(static_cast<uint8_t>(v), m_stream); }); }
  void flag(bool& v) { step_if_live([&] { return file_write_u8(v ? 1 : 0, m_stream); }); }
  template <class T>
  void u16(T& v) { step_if_live([&] { return file_write_u16(static_cast<int>(v), m_stream); }); }
  void i32(int32_t& v) { step_if_live([&] { return file_write_u32(v, m_stream); }); }
  void loc(MapLoc& l) { step_if_live([&] { return file_write_location(l, m_stream); }); }
  // A type id as the u32 of its zero-extended 16-bit value.
  void type_id32(BasicId& id) { step_if_live([&] { return file_write_u32(id.Value(), m_stream); }); }
  void str(OwnedString& s) { step_if_live([&] { return file_write_string(s, m_stream); }); }
  void raw(uint8_t* bytes, std::size_t n) { step_if_live([&] { return file_write_bytes(bytes, n, m_stream); }); }
  // The writer sends n; the reader gives back what it read.
  uint32_t count(std::size_t n) {
    step_if_live([&] { return file_write_u32(static_cast<int>(n), m_stream); });
    return static_cast<uint32_t>(n);
  }
  bool fits(uint32_t, std::size_t) const { return m_ok; }

 private:
  // Nothing more is written once a write failed.
  template <class F>
  void step_if_live(F&& write) {
    if (m_ok) m_ok = write();
  }
  std::FILE* m_stream;
  bool m_ok = true;
};

class FileReader {
 public:
  static constexpr bool kReading = true;
  explicit FileReader(std::FILE* stream) : m_stream(stream) {}

  bool ok() const { return m_ok; }
  void fail() { m_ok = false; }

  template <class T>
  void byte(T& v) {
    uint8_t b = 0;
    if (m_ok && (m_ok = file_read_u8(b, m_stream))) v = static_cast<T>(b);
  }
  void flag(bool& v) {
    if (m_ok) m_ok = file_read_bool(v, m_stream);
  }
  template <class T>
  void u16(T& v) {
    uint16_t w = 0;
    if (m_ok && (m_ok = file_read_u16(w, m_stream))) v = static_cast<T>(w);
  }
  void i32(int32_t& v) {
    if (m_ok) m_ok = file_read_u32(v, m_stream);
  }
  void loc(MapLoc& l) {
    if (m_ok) m_ok = file_read_location(l, m_stream);
  }
  void type_id32(BasicId& id) {
    int32_t v = 0;
    if (m_ok && (m_ok = file_read_u32(v, m_stream))) id = BasicId(v & 0xFFFF);
  }
  void str(OwnedString& s) {
    if (m_ok) m_ok = file_read_string(s, m_stream);
  }
  void raw(uint8_t* bytes, std::size_t n) {
    if (m_ok) m_ok = file_read_bytes(bytes, n, m_stream);
  }
  uint32_t count(std::size_t) {
    int32_t n = 0;
    i32(n);
    return m_ok ? static_cast<uint32_t>(n) : 0;
  }
  // Checked where the elements start, before anything is made for them.
  bool fits(uint32_t n, std::size_t elem_min) {
    if (m_ok && n > stream_bytes_left(m_stream) / elem_min) m_ok = false;
    return m_ok;
  }

 private:
  std::FILE* m_stream;
  bool m_ok = true;
};
