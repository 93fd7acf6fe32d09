// Small string, file and field helpers used throughout the game.
#pragma once
#include <cstdint>
#include <cstdio>

// Strings are NUL-terminated byte strings; a null pointer is a missing string and
// every function here accepts it.
int compare_strings(const char* a, const char* b);
char* dup_string(const char* s);           // new[] copy, null for null
int string_size(const char* s);            // length + 1, 0 for null
void copy_string(char* dest, const char* src);
int string_length(const char* s);          // -1 for null
bool file_exists(const char* path);

// The decimal value of a text as INI values and database fields hold numbers:
// leading blanks, an optional sign and the digits that follow, kept within the
// 32-bit range (never overflowing); 0 for null or no number.
int32_t parse_decimal(const char* text);

// Owned string fields (new[] copies): replace_string puts a copy of text (null for
// null) in field and frees the old one; free_string frees it and leaves null.
void replace_string(char*& field, const char* text);
void free_string(char*& field);

// A text that can stand as one file or folder name: no "\", "/", ":", no ".."
// and no control characters. Null and the empty text count as plain.
bool is_plain_file_name(const char* name);

// The working buffer of the line and field readers: owned by the caller, which
// starts with {nullptr, 0}, passes it to every call for one file or text, and
// frees data with delete[] at the end. Readers allocate 500 bytes on first use and
// at least double it when it runs short, always keeping 10 bytes spare.
struct TextBuffer {
  char* data = nullptr;
  int capacity = 0;
};

bool get_delimited_field(char open, char close, int n, char*& buffer, int& capacity, const char* text);
bool get_bracket_field(int n, char*& buffer, int& capacity, const char* text);
bool get_paren_field(int n, char*& buffer, int& capacity, const char* text);
// A line feed ends a line; carriage returns are dropped. False at the end of the
// file, and also for a line longer than TEXT_LINE_LIMIT bytes: its first
// TEXT_LINE_LIMIT bytes stay in the buffer and the caller sees the file end there.
bool read_text_line(std::FILE* file, char*& buffer, int& capacity);
constexpr int TEXT_LINE_LIMIT = 1 << 20;

// Fields 1, 2, ... of text exactly as get_delimited_field gives them, in one walk
// of the text: fn(start, length) is called for each field until there is none or
// fn returns false. A field is not copied: start points into text, and
// start[length] is the closing character or the terminating NUL.
template <class Fn>
void for_each_delimited_field(char open, char close, const char* text, Fn fn) {
  if (!text) return;
  size_t len = 0;
  while (text[len]) ++len;
  size_t n = 0;
  size_t end = 0;  // the first closing character at or after the field's start, or len
  for (size_t pos = 0; pos < len; ++pos) {
    if (text[pos] != open) continue;
    if (++n >= len) return;  // the text is nothing but its opening characters
    const size_t start = pos + 1;
    if (end < start) {
      end = start;
      while (end < len && text[end] != close) ++end;
    }
    if (!fn(text + start, end - start)) return;
  }
}

inline bool get_bracket_field(int n, TextBuffer& tb, const char* text) {
  return get_bracket_field(n, tb.data, tb.capacity, text);
}
inline bool get_paren_field(int n, TextBuffer& tb, const char* text) {
  return get_paren_field(n, tb.data, tb.capacity, text);
}
inline bool read_text_line(std::FILE* file, TextBuffer& tb) { return read_text_line(file, tb.data, tb.capacity); }

// Assertions: shown only when the deliverable's "ASSERT" switch is on; execution
// always goes on.
int show_assertion(const char* expression, const char* file, int line);
bool assert_switch_on();
void set_assert_switch_on(bool on);

#define QASSERT(cond)                                               \
  do {                                                              \
    if (!(cond) && assert_switch_on()) show_assertion(#cond, __FILE__, __LINE__); \
  } while (0)
