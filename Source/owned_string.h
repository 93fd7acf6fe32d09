// A string that a record owns. Null (no string) and empty ("") are different
// values: both travel in packets (length 0 versus length 1) and must survive a
// round trip. Copying duplicates the bytes. Short texts (unit names and the
// like, kept by thousands of records in a snapshot) are held inside the object;
// longer ones in a new[] array, so the pointer get() gives lasts only while the
// string is neither changed nor moved.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class OwnedString {
 public:
  // Bytes held inside, the NUL included.
  static constexpr std::size_t kInlineSize = 23;

  OwnedString() = default;
  OwnedString(const char* text) { set(text); }  // NOLINT: records are built from texts
  OwnedString(const OwnedString& other) { set(other.get()); }
  OwnedString(OwnedString&& other) noexcept { take(other); }
  OwnedString& operator=(const OwnedString& other);
  OwnedString& operator=(OwnedString&& other) noexcept;
  OwnedString& operator=(const char* text);
  ~OwnedString() { free_heap(); }

  // The text, or null when there is none.
  const char* get() const { return m_state == kHeap ? m_heap : m_state == kInline ? m_buf : nullptr; }
  bool is_null() const { return m_state == kNull; }
  // Duplicates the text; null clears.
  void set(const char* text);
  // Copies exactly n bytes and adds a NUL after them (for readers that already
  // checked the bytes); n = 0 gives the empty string, not null.
  void set_bytes(const char* bytes, std::size_t n);
  // Takes over a new[] array holding a NUL-terminated text (null clears).
  void adopt(char* text);
  // Hands the text to the caller as a new[] array; the string becomes null.
  char* release();
  void clear() {
    free_heap();
    m_state = kNull;
  }

  // strlen, or 0 for null.
  std::size_t length() const;
  // The wire size by the string rule: strlen + 1, or 0 for null.
  std::size_t wire_size() const { return m_state != kNull ? length() + 1 : 0; }

 private:
  enum State : uint8_t { kNull, kInline, kHeap };

  void free_heap() {
    if (m_state == kHeap) delete[] m_heap;
  }
  // Moves other's text here (nothing held here yet); other becomes null.
  void take(OwnedString& other) noexcept;

  union {
    char* m_heap;
    char m_buf[kInlineSize];
  };
  State m_state = kNull;
};

// Null equals only null; otherwise the bytes are compared.
bool operator==(const OwnedString& a, const OwnedString& b);
