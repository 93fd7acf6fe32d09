// A heap string that a record owns. Null (no string) and empty ("") are different
// values: both travel in packets (length 0 versus length 1) and must survive a
// round trip. Copying duplicates the bytes.
#pragma once
#include <cstddef>
#include <memory>

class OwnedString {
 public:
  OwnedString() = default;
  OwnedString(const char* text) { set(text); }  // NOLINT: records are built from texts
  OwnedString(const OwnedString& other) { set(other.get()); }
  OwnedString(OwnedString&& other) noexcept = default;
  OwnedString& operator=(const OwnedString& other);
  OwnedString& operator=(OwnedString&& other) noexcept = default;
  OwnedString& operator=(const char* text);
  ~OwnedString() = default;

  // The text, or null when there is none.
  const char* get() const { return m_text.get(); }
  bool is_null() const { return !m_text; }
  // Duplicates the text; null clears.
  void set(const char* text);
  // Copies exactly n bytes and adds a NUL after them (for readers that already
  // checked the bytes); n = 0 gives the empty string, not null.
  void set_bytes(const char* bytes, std::size_t n);
  // Takes over a new[] array holding a NUL-terminated text (null clears).
  void adopt(char* text) { m_text.reset(text); }
  // Hands the new[] array to the caller; the string becomes null.
  char* release() { return m_text.release(); }
  void clear() { m_text.reset(); }

  // strlen, or 0 for null.
  std::size_t length() const;
  // The wire size by the string rule: strlen + 1, or 0 for null.
  std::size_t wire_size() const { return m_text ? length() + 1 : 0; }

 private:
  std::unique_ptr<char[]> m_text;
};

// Null equals only null; otherwise the bytes are compared.
bool operator==(const OwnedString& a, const OwnedString& b);
