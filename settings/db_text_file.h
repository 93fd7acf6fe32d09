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

// Collects a file's text, CR LF after every line.
class DbTextWriter {
 public:
  void line(const std::string& text) {
    m_text += text;
    m_text += "\r\n";
  }
  void line(const char* text) { line(std::string(text ? text : "")); }  // null: an empty line
  void label_a(const char* label) { line(std::string("# ") + label + " #"); }
  void label_b(const char* label) { line(std::string("#") + label + "#"); }
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

// Creates or overwrites the file with text; false when it could not be created
// or written in full.
bool write_text_file(const char* path, const std::string& text);
