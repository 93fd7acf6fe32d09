// Two-letter type ids ("IN", "CI", terrain letters): first letter * 256 + second,
// both unsigned; 0xFFFF is no id. Header-only so that the settings library's
// databases can key by it too.
#pragma once
#include <cstdint>
#include <vector>

class BasicId {
 public:
  static constexpr uint16_t kNone = 0xFFFF;

  BasicId() = default;
  BasicId(int value) : m_value(static_cast<uint16_t>(value & 0xFFFF)) {}  // NOLINT: ids pass as ints
  BasicId(unsigned char first, unsigned char second)
      : m_value(static_cast<uint16_t>(first * 256 + second)) {}
  explicit BasicId(const char* text)
      : m_value(text ? static_cast<uint16_t>(static_cast<unsigned char>(text[0]) * 256 +
                                             (text[0] ? static_cast<unsigned char>(text[1]) : 0))
                     : kNone) {}
  BasicId(const BasicId&) = default;
  BasicId& operator=(const BasicId&) = default;
  virtual ~BasicId() = default;

  bool operator==(const BasicId& o) const { return m_value == o.m_value; }
  bool operator!=(const BasicId& o) const { return m_value != o.m_value; }

  static int ToInt(const BasicId& id) { return id.m_value; }
  int Value() const { return m_value; }
  int FirstChar() const { return m_value / 256; }
  int SecondChar() const { return m_value % 256; }
  bool IsNone() const { return m_value == kNone; }

  bool IsIn(const std::vector<BasicId>& ids) const {
    for (const BasicId& id : ids)
      if (id == *this) return true;
    return false;
  }

 private:
  uint16_t m_value = kNone;
};

inline BasicId make_basic_id(int value) { return BasicId(value); }
inline BasicId basic_id_from_text(const char* text) { return BasicId(text); }
