// The plain-text database files (UnitDB.ini, TerrDB.ini, AI.ini) are read line by
// line by position and written whole with CR LF line ends; these are the shared
// pieces of their readers and writers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "settings/util.h"

// Reads an open file line by line (the file stays the caller's to close). A last
// line without a line feed counts as missing, so every reader stops there.
class DbLineReader {
 public:
  explicit DbLineReader(std::FILE* file) : m_file(file) {}
  ~DbLineReader() {
    delete[] m_line.data;
    delete[] m_field.data;
  }
  DbLineReader(const DbLineReader&) = delete;
  DbLineReader& operator=(const DbLineReader&) = delete;

  // The next line; false when the file ends before a line feed.
  bool next() { return read_text_line(m_file, m_line); }
  bool skip(int n) {
    for (int i = 0; i < n; ++i)
      if (!next()) return false;
    return true;
  }
  const char* line() const { return m_line.data; }

  // The n-th bracketed text of the current line, or null.
  const char* field(int n) { return get_bracket_field(n, m_field, m_line.data) ? m_field.data : nullptr; }
  // The n-th bracketed number; `value` keeps its value when the field is missing.
  bool number_field(int n, int32_t& value);
  // The n-th bracketed flag (true when it begins with T); kept when missing.
  bool flag_field(int n, bool& value);

  // A label line and one value line.
  bool value() { return next() && next(); }
  bool number(int32_t& out);
  bool flag(bool& out);

 private:
  std::FILE* m_file;
  TextBuffer m_line;
  TextBuffer m_field;
};

// The line that closes a description in the database files.
inline constexpr const char* kDbEndDescription = "#END_DESC#";

// Texts a person types for these files: true when the text would not fit on
// one line (it holds a carriage return or a line feed).
bool breaks_db_line(const char* text);
// True when a text of several lines (CR LF between them) is not fit to be
// written: it holds a carriage return or a line feed outside a CR LF pair, or a
// line that reads as the marker that closes it.
bool breaks_db_text_lines(const char* text, const char* end_marker);

// Collects a file's text, CR LF after every line. No text can shift the file's
// lines: a line break inside a one-line value is written as a blank, and a
// line of a several-line text that would read as its end marker gets a blank
// in front.
class DbTextWriter {
 public:
  void line(const std::string& text);
  void line(const char* text) { line(std::string(text ? text : "")); }  // null: an empty line
  void label_a(const char* label) { line(std::string("# ") + label + " #"); }
  void label_b(const char* label) { line(std::string("#") + label + "#"); }
  // The lines of a text (CR LF or a lone line feed between them; null_text for
  // none), then the end marker.
  void text_lines(const char* text, const char* end_marker, const char* null_text);
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

// Creates the file with text, or replaces it whole; false, with an earlier file
// kept as it was and the failure noted (plat::take_file_failure), when it could
// not be written in full.
bool write_text_file(const char* path, const std::string& text);
