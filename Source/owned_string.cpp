#include "Source/owned_string.h"

#include <cstring>

namespace {

// Copies n bytes (n < 23) by fixed-size moves, not a call: readers set names by
// the thousand. Both ends are loaded before anything is stored, so src may lie
// in dst's own bytes.
void copy_short(char* dst, const char* src, std::size_t n) {
  if (n >= 16) {
    char head[16], tail[16];
    std::memcpy(head, src, 16);
    std::memcpy(tail, src + n - 16, 16);
    std::memcpy(dst, head, 16);
    std::memcpy(dst + n - 16, tail, 16);
  } else if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    std::memcpy(dst, &head, 8);
    std::memcpy(dst + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + n - 4, 4);
    std::memcpy(dst, &head, 4);
    std::memcpy(dst + n - 4, &tail, 4);
  } else {
    char bytes[3];
    for (std::size_t i = 0; i < n; ++i) bytes[i] = src[i];
    for (std::size_t i = 0; i < n; ++i) dst[i] = bytes[i];
  }
}

}  // namespace

OwnedString& OwnedString::operator=(const OwnedString& other) {
  if (this != &other) set(other.get());
  return *this;
}

OwnedString& OwnedString::operator=(OwnedString&& other) noexcept {
  if (this != &other) {
    free_heap();
    take(other);
  }
  return *this;
}

OwnedString& OwnedString::operator=(const char* text) {
  set(text);
  return *this;
}

void OwnedString::take(OwnedString& other) noexcept {
  // The whole union: the inline bytes or the heap pointer, whichever is held.
  if (other.m_state != kNull) std::memcpy(m_buf, other.m_buf, kInlineSize);
  m_state = other.m_state;
  other.m_state = kNull;
}

void OwnedString::set(const char* text) {
  if (!text) {
    clear();
    return;
  }
  set_bytes(text, std::strlen(text));
}

void OwnedString::set_bytes(const char* bytes, std::size_t n) {
  if (n < kInlineSize) {
    // Released only after the copy: bytes may lie in the old text.
    char* old = m_state == kHeap ? m_heap : nullptr;
    copy_short(m_buf, bytes, n);
    m_buf[n] = '\0';
    m_state = kInline;
    delete[] old;
    return;
  }
  char* copy = new char[n + 1];
  std::memcpy(copy, bytes, n);
  copy[n] = '\0';
  free_heap();
  m_heap = copy;
  m_state = kHeap;
}

void OwnedString::adopt(char* text) {
  free_heap();
  if (!text) {
    m_state = kNull;
    return;
  }
  m_heap = text;
  m_state = kHeap;
}

char* OwnedString::release() {
  char* out = nullptr;
  if (m_state == kHeap) {
    out = m_heap;
  } else if (m_state == kInline) {
    std::size_t n = std::strlen(m_buf) + 1;
    out = new char[n];
    std::memcpy(out, m_buf, n);
  }
  m_state = kNull;
  return out;
}

std::size_t OwnedString::length() const {
  const char* text = get();
  return text ? std::strlen(text) : 0;
}

bool operator==(const OwnedString& a, const OwnedString& b) {
  if (a.is_null() || b.is_null()) return a.is_null() == b.is_null();
  return std::strcmp(a.get(), b.get()) == 0;
}
