#include "settings/util.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/core/files.h"
#include "platform/core/message_box.h"

namespace {

constexpr int kFirstCapacity = 500;
constexpr int kGrowStep = 500;
constexpr int kSpare = 10;
constexpr int kLineLimit = TEXT_LINE_LIMIT;

void first_use(char*& buffer, int& capacity) {
  if (buffer) return;
  buffer = new char[kFirstCapacity]();
  capacity = kFirstCapacity;
}

// Replaces the buffer by a larger one that holds the first `used` bytes. The size
// at least doubles (500, 1000, 2000, ...), so a long text costs a handful of
// copies instead of one per 500 bytes.
void grow(char*& buffer, int& capacity, int used) {
  const int64_t step = std::max<int64_t>(capacity, kGrowStep);
  const int bigger_capacity = static_cast<int>(std::min<int64_t>(int64_t{capacity} + step, INT32_MAX));
  char* bigger = new char[static_cast<size_t>(bigger_capacity)]();
  std::memcpy(bigger, buffer, static_cast<size_t>(used));
  delete[] buffer;
  buffer = bigger;
  capacity = bigger_capacity;
}

// A buffer handed in with less room than the spare needs grows before the first
// byte goes in, so that no write lands past its end.
void ensure_spare(char*& buffer, int& capacity) {
  while (capacity <= kSpare) grow(buffer, capacity, 0);
}

}  // namespace

int compare_strings(const char* a, const char* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  return std::strcmp(a, b);
}

char* dup_string(const char* s) {
  if (!s) return nullptr;
  const size_t size = std::strlen(s) + 1;
  char* copy = new char[size];
  std::memcpy(copy, s, size);
  return copy;
}

int string_size(const char* s) { return s ? static_cast<int>(std::strlen(s)) + 1 : 0; }

void copy_string(char* dest, const char* src) {
  if (!dest || !src) return;
  std::memcpy(dest, src, std::strlen(src) + 1);
}

int string_length(const char* s) { return s ? static_cast<int>(std::strlen(s)) : -1; }

int32_t parse_decimal(const char* text) {
  if (!text) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  int64_t value = 0;
  for (; std::isdigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > INT64_C(2147483648)) value = INT64_C(2147483648);  // saturate, never overflow
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<int32_t>(value);
}

void replace_string(char*& field, const char* text) {
  char* copy = dup_string(text);  // before the free: text may be field itself
  delete[] field;
  field = copy;
}

void free_string(char*& field) {
  delete[] field;
  field = nullptr;
}

bool is_plain_file_name(const char* name) {
  if (!name) return true;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  }
  return std::strstr(name, "..") == nullptr;
}

bool file_exists(const char* path) { return path && plat::path_exists(path); }

bool get_delimited_field(char open, char close, int n, char*& buffer, int& capacity, const char* text) {
  if (!text || n < 0) return false;
  const size_t len = std::strlen(text);
  size_t pos = 0;
  int passed = 0;
  while (passed < n && pos < len) {
    if (text[pos] == open) ++passed;
    ++pos;
  }
  if (passed < n) return false;
  if (static_cast<size_t>(n) >= len) return false;
  first_use(buffer, capacity);
  ensure_spare(buffer, capacity);
  int copied = 0;
  for (; pos < len && text[pos] != close; ++pos) {
    buffer[copied++] = text[pos];
    if (copied > capacity - kSpare) grow(buffer, capacity, copied);
  }
  buffer[copied] = '\0';
  return true;
}

bool get_bracket_field(int n, char*& buffer, int& capacity, const char* text) {
  return get_delimited_field('[', ']', n, buffer, capacity, text);
}

bool get_paren_field(int n, char*& buffer, int& capacity, const char* text) {
  return get_delimited_field('(', ')', n, buffer, capacity, text);
}

bool read_text_line(std::FILE* file, char*& buffer, int& capacity) {
  first_use(buffer, capacity);
  ensure_spare(buffer, capacity);
  int stored = 0;
  if (file) {
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
      if (c == '\n') {
        buffer[stored] = '\0';
        return true;
      }
      if (c == '\r') continue;
      // A line this long is no line of ours: the caller sees the file end here.
      if (stored >= kLineLimit) break;
      buffer[stored++] = static_cast<char>(c);
      if (stored > capacity - kSpare) grow(buffer, capacity, stored);
    }
  }
  buffer[stored] = '\0';
  return false;
}

int show_assertion(const char* expression, const char* file, int line) {
  // Built as a std::string so that the text is whole, however long it is.
  std::string text = "Assertion Failed:\n";
  text += expression ? expression : "";
  text += "\nFile ";
  text += file ? file : "";
  text += ", line ";
  text += std::to_string(line);
  return plat::message_box(nullptr, text, "", plat::MB_ICONERROR | plat::MB_OK);
}

bool assert_switch_on() { return plat::assert_switch(); }

void set_assert_switch_on(bool on) { plat::set_assert_switch(on); }
