// The three passes every wire form runs through: a size counter, a writer and a
// reader with the same operations, so that one transfer function per form
// decides its size, its bytes and how they read back. Integers travel
// big-endian; a string is a u32 length counting its NUL (0 for none), then the
// bytes with the NUL.
//
// The reader fails closed: a read past the end, a string longer than its cap or
// without its NUL, or a count larger than the bytes left can carry marks it
// failed; from then on every read gives zero and moves nothing, so a decoder
// only has to check ok() at the end and throw the half-built object away.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Source/map_loc.h"
#include "Source/owned_string.h"
#include "settings/basic_id.h"
#include "settings/util.h"

// Caps on what a reader accepts before it allocates.
inline constexpr uint32_t WIRE_MAX_STRING = 1u << 20;  // bytes, NUL included
inline constexpr int32_t WIRE_MAX_MAP_SIDE = 1000;     // columns or rows

class WireSizer {
 public:
  static constexpr bool kReading = false;

  std::size_t position() const { return m_size; }
  bool ok() const { return m_ok; }
  void fail() { m_ok = false; }

  template <class T>
  void byte(T&) { m_size += 1; }
  void flag(bool&) { m_size += 1; }
  template <class T>
  void u16(T&) { m_size += 2; }
  void i32(int32_t&) { m_size += 4; }
  void le32(int32_t&) { m_size += 4; }
  void loc(MapLoc&) { m_size += 4; }
  void type_id16(BasicId&) { m_size += 2; }
  void type_id32(BasicId&) { m_size += 4; }
  void filler(std::size_t n) { m_size += n; }
  void u16_array(uint16_t*, std::size_t n) { m_size += 2 * n; }

  // A count or another u32 derived from the data: the writer sends the given
  // value, the reader gives back what it read.
  uint32_t count(std::size_t n) {
    m_size += 4;
    return static_cast<uint32_t>(n);
  }
  // True when n elements of at least elem_min bytes each can follow.
  bool fits(uint32_t, std::size_t) const { return m_ok; }

  // A string over the readers' cap has no form: no reader would take it.
  uint32_t str_len(const OwnedString& s) {
    m_size += 4;
    std::size_t n = s.wire_size();
    if (n > WIRE_MAX_STRING) {
      m_ok = false;
      return 0;
    }
    return static_cast<uint32_t>(n);
  }
  void str_bytes(OwnedString&, uint32_t len) { m_size += len; }
  void str(OwnedString& s) { str_bytes(s, str_len(s)); }
  void bytes(std::vector<uint8_t>&, uint32_t n) { m_size += n; }

 private:
  std::size_t m_size = 0;
  bool m_ok = true;
};

class WireWriter {
 public:
  static constexpr bool kReading = false;

  WireWriter(uint8_t* data, std::size_t size) : m_begin(data), m_pos(data), m_end(data + size) {}

  std::size_t position() const { return static_cast<std::size_t>(m_pos - m_begin); }
  bool ok() const { return m_ok; }
  void fail() {
    m_ok = false;
    m_end = m_pos;
  }

  template <class T>
  void byte(T& v) { put8(static_cast<uint8_t>(v)); }
  void flag(bool& v) { put8(v ? 1 : 0); }
  template <class T>
  void u16(T& v) { put16(static_cast<uint16_t>(v)); }
  void i32(int32_t& v) { put32(static_cast<uint32_t>(v)); }
  void le32(int32_t& v) {
    if (!room(4)) return;
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) m_pos[i] = static_cast<uint8_t>(u >> (8 * i));
    m_pos += 4;
  }
  void loc(MapLoc& l) {
    put16(l.x);
    put16(l.y);
  }
  void type_id16(BasicId& id) { put16(static_cast<uint16_t>(id.Value())); }
  void type_id32(BasicId& id) { put32(static_cast<uint32_t>(id.Value())); }
  // Filler bytes are written as zeros.
  void filler(std::size_t n) {
    if (!room(n)) return;
    std::memset(m_pos, 0, n);
    m_pos += n;
  }
  void u16_array(uint16_t* v, std::size_t n) {
    if (!room(2 * n)) return;
    uint8_t* p = m_pos;  // a local, not reloaded after every byte stored
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Four values a step, each one's two bytes swapped within the word.
      constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
      for (; i + 4 <= n; i += 4) {
        uint64_t word;
        std::memcpy(&word, v + i, 8);
        word = ((word & kLow) << 8) | ((word >> 8) & kLow);
        std::memcpy(p + 2 * i, &word, 8);
      }
    }
    for (; i < n; ++i) {
      p[2 * i] = static_cast<uint8_t>(v[i] >> 8);
      p[2 * i + 1] = static_cast<uint8_t>(v[i]);
    }
    m_pos = p + 2 * n;
  }

  uint32_t count(std::size_t n) {
    put32(static_cast<uint32_t>(n));
    return static_cast<uint32_t>(n);
  }
  bool fits(uint32_t, std::size_t) const { return m_ok; }

  uint32_t str_len(const OwnedString& s) {
    uint32_t n = static_cast<uint32_t>(s.wire_size());
    put32(n);
    return n;
  }
  void str_bytes(OwnedString& s, uint32_t len) {
    if (len == 0 || !room(len)) return;
    std::memcpy(m_pos, s.get(), len);  // the text and its NUL
    m_pos += len;
  }
  void str(OwnedString& s) { str_bytes(s, str_len(s)); }
  // The next n bytes for the caller to fill, the cursor moved past them; null
  // (and failed) when they do not fit.
  uint8_t* span(std::size_t n) {
    if (!room(n)) return nullptr;
    uint8_t* p = m_pos;
    m_pos += n;
    return p;
  }
  void bytes(std::vector<uint8_t>& b, uint32_t n) {
    if (n != b.size()) {
      fail();
      return;
    }
    if (n == 0 || !room(n)) return;
    std::memcpy(m_pos, b.data(), n);
    m_pos += n;
  }

 private:
  // A failed writer has no room left, so one comparison serves both checks.
  bool room(std::size_t n) {
    if (static_cast<std::size_t>(m_end - m_pos) < n) {
      fail();
      return false;
    }
    return true;
  }
  // One store of the big-endian value: byte stores may alias the cursor, so
  // the compiler would reload it after each of them.
  void put8(uint8_t v) {
    if (!room(1)) return;
    *m_pos++ = v;
  }
  void put16(uint16_t v) {
    if (!room(2)) return;
    const uint16_t be = std::endian::native == std::endian::little ? __builtin_bswap16(v) : v;
    uint8_t* p = m_pos;
    std::memcpy(p, &be, 2);
    m_pos = p + 2;
  }
  void put32(uint32_t v) {
    if (!room(4)) return;
    const uint32_t be = std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
    uint8_t* p = m_pos;
    std::memcpy(p, &be, 4);
    m_pos = p + 4;
  }

  uint8_t* m_begin;
  uint8_t* m_pos;
  uint8_t* m_end;
  bool m_ok = true;
};

class WireReader {
 public:
  static constexpr bool kReading = true;

  WireReader(const uint8_t* data, std::size_t size) : m_begin(data), m_pos(data), m_end(data + size) {}

  std::size_t position() const { return static_cast<std::size_t>(m_pos - m_begin); }
  std::size_t remaining() const { return static_cast<std::size_t>(m_end - m_pos); }
  const uint8_t* cursor() const { return m_pos; }
  bool ok() const { return m_ok; }
  void fail() { m_ok = false; }
  // The u32 at the cursor without moving; -1 when fewer than four bytes are left.
  int32_t peek_i32() const {
    if (!m_ok || remaining() < 4) return -1;
    return static_cast<int32_t>((static_cast<uint32_t>(m_pos[0]) << 24) | (static_cast<uint32_t>(m_pos[1]) << 16) |
                                (static_cast<uint32_t>(m_pos[2]) << 8) | static_cast<uint32_t>(m_pos[3]));
  }

  // Narrow fields are widened without sign.
  template <class T>
  void byte(T& v) { v = static_cast<T>(get8()); }
  void flag(bool& v) { v = get8() != 0; }
  template <class T>
  void u16(T& v) { v = static_cast<T>(get16()); }
  void i32(int32_t& v) { v = static_cast<int32_t>(get32()); }
  void le32(int32_t& v) {
    if (!room(4)) {
      v = 0;
      return;
    }
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(m_pos[i]) << (8 * i);
    m_pos += 4;
    v = static_cast<int32_t>(u);
  }
  void loc(MapLoc& l) {
    l.x = get16();
    l.y = get16();
  }
  void type_id16(BasicId& id) { id = BasicId(static_cast<int>(get16())); }
  void type_id32(BasicId& id) { id = BasicId(static_cast<int>(get32() & 0xFFFF)); }
  void filler(std::size_t n) {
    if (room(n)) m_pos += n;
  }
  void u16_array(uint16_t* v, std::size_t n) {
    if (!room(2 * n)) return;
    const uint8_t* p = m_pos;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Four values at a time: the bytes of each 16-bit lane swapped in place.
      for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, p + 2 * i, 8);
        w = ((w >> 8) & 0x00FF00FF00FF00FFull) | ((w & 0x00FF00FF00FF00FFull) << 8);
        std::memcpy(v + i, &w, 8);
      }
    }
    for (; i < n; ++i) v[i] = static_cast<uint16_t>((p[2 * i] << 8) | p[2 * i + 1]);
    m_pos += 2 * n;
  }

  uint32_t count(std::size_t) { return get32(); }
  // Checked where the elements start, before anything is allocated for them.
  bool fits(uint32_t n, std::size_t elem_min) {
    if (m_ok && n > remaining() / elem_min) m_ok = false;
    return m_ok;
  }

  uint32_t str_len(const OwnedString&) {
    uint32_t n = get32();
    if (n > WIRE_MAX_STRING) {
      m_ok = false;
      return 0;
    }
    return n;
  }
  void str_bytes(OwnedString& s, uint32_t len) {
    s.clear();
    if (len == 0 || !room(len)) return;
    if (m_pos[len - 1] != 0) {  // the NUL must lie inside the data
      m_ok = false;
      return;
    }
    s.set_bytes(reinterpret_cast<const char*>(m_pos), len - 1);
    m_pos += len;
  }
  void str(OwnedString& s) { str_bytes(s, str_len(s)); }
  // The next n bytes, the cursor moved past them; null (and failed) when
  // fewer are left.
  const uint8_t* span(std::size_t n) {
    if (!room(n)) return nullptr;
    const uint8_t* p = m_pos;
    m_pos += n;
    return p;
  }
  void bytes(std::vector<uint8_t>& b, uint32_t n) {
    b.clear();
    if (!room(n)) return;
    b.assign(m_pos, m_pos + n);
    m_pos += n;
  }

 private:
  bool room(std::size_t n) {
    if (!m_ok || remaining() < n) {
      m_ok = false;
      return false;
    }
    return true;
  }
  uint8_t get8() { return room(1) ? *m_pos++ : 0; }
  uint16_t get16() {
    if (!room(2)) return 0;
    uint16_t v = static_cast<uint16_t>((m_pos[0] << 8) | m_pos[1]);
    m_pos += 2;
    return v;
  }
  uint32_t get32() {
    if (!room(4)) return 0;
    uint32_t v = (static_cast<uint32_t>(m_pos[0]) << 24) | (static_cast<uint32_t>(m_pos[1]) << 16) |
                 (static_cast<uint32_t>(m_pos[2]) << 8) | static_cast<uint32_t>(m_pos[3]);
    m_pos += 4;
    return v;
  }

  const uint8_t* m_begin;
  const uint8_t* m_pos;
  const uint8_t* m_end;
  bool m_ok = true;
};

// Pads with filler up to offset bytes past base (fixed layouts check their own
// offsets this way); a form already past the offset is a bug and fails.
// Inlined so that a fixed layout's offsets fold to constants.
template <class Io>
[[gnu::always_inline]] inline void pad_to(Io& io, std::size_t base, std::size_t offset) {
  std::size_t at = io.position() - base;
  if (at > offset) {
    io.fail();
    return;
  }
  io.filler(offset - at);
}

// A list of n elements of at least elem_min bytes each, transferred one by one:
// the reader makes room for n once fits() allowed it and reads each element
// into place as it appends it (no blank list filled first and then overwritten).
template <class Io, class List, class F>
void transfer_list(Io& io, List& list, uint32_t n, std::size_t elem_min, F&& each) {
  if constexpr (Io::kReading) {
    list.clear();
    if (!io.fits(n, elem_min)) return;
    if constexpr (requires { list.reserve(n); }) list.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      list.emplace_back();
      each(list.back());
    }
  } else {
    if (n != list.size()) {
      io.fail();
      return;
    }
    for (auto& e : list) each(e);
  }
}

// The same for elements without a default constructor: the reader appends
// make() n times and lets each fill it.
template <class Io, class List, class Make, class F>
void transfer_list_made(Io& io, List& list, uint32_t n, std::size_t elem_min, Make&& make, F&& each) {
  if constexpr (Io::kReading) {
    list.clear();
    if (!io.fits(n, elem_min)) return;
    list.reserve(n);
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      list.push_back(make());
      each(list.back());
    }
  } else {
    if (n != list.size()) {
      io.fail();
      return;
    }
    for (auto& e : list) each(e);
  }
}

// The whole encode pass: size first, one buffer of exactly that size, and the
// bytes written checked against it. An empty result means the object has no
// form (it failed the size pass).
template <class F>
std::vector<uint8_t> encode_form(F&& transfer) {
  WireSizer sizer;
  transfer(sizer);
  if (!sizer.ok()) return {};
  std::vector<uint8_t> out(sizer.position());
  WireWriter writer(out.data(), out.size());
  transfer(writer);
  bool written = writer.ok() && writer.position() == out.size();
  QASSERT(written);
  if (!written) return {};
  return out;
}

// Size of a form, 0 when it has none.
template <class F>
std::size_t size_form(F&& transfer) {
  WireSizer sizer;
  transfer(sizer);
  return sizer.ok() ? sizer.position() : 0;
}
