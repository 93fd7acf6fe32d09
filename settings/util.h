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
// grow by 500, always keeping 10 bytes spare.
struct TextBuffer {
  char* data = nullptr;
  int capacity = 0;
};

bool get_delimited_field(char open, char close, int n, char*& buffer, int& capacity, const char* text);
bool get_bracket_field(int n, char*& buffer, int& capacity, const char* text);
bool get_paren_field(int n, char*& buffer, int& capacity, const char* text);
bool read_text_line(std::FILE* file, char*& buffer, int& capacity);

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
