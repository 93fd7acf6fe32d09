#include "Source/owned_string.h"

#include <cstring>

OwnedString& OwnedString::operator=(const OwnedString& other) {
  if (this != &other) set(other.get());
  return *this;
}

OwnedString& OwnedString::operator=(const char* text) {
  set(text);
  return *this;
}

void OwnedString::set(const char* text) {
  if (!text) {
    m_text.reset();
    return;
  }
  // Copy before releasing the old text: text may point into it.
  std::size_t n = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[n]);
  std::memcpy(copy.get(), text, n);
  m_text = std::move(copy);
}

void OwnedString::set_bytes(const char* bytes, std::size_t n) {
  std::unique_ptr<char[]> copy(new char[n + 1]);
  if (n) std::memcpy(copy.get(), bytes, n);
  copy[n] = '\0';
  m_text = std::move(copy);
}

std::size_t OwnedString::length() const { return m_text ? std::strlen(m_text.get()) : 0; }

bool operator==(const OwnedString& a, const OwnedString& b) {
  if (a.is_null() || b.is_null()) return a.is_null() == b.is_null();
  return std::strcmp(a.get(), b.get()) == 0;
}
