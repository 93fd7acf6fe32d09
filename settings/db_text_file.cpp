/*
 * Parses fields and values for DbLineReader, collects text for DbTextWriter and checks typed text
 * before it is written. Reading works on one current line at a time, while writing gathers the
 * whole file in m_text for write_text_file to store in one go. The check and the writer share
 * split_text_lines, so both see the same line boundaries.
 */
#include "settings/db_text_file.h"

#include <cstring>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/whole_file.h"
#include "settings/unit_db_texts.h"

namespace {

bool begins_with_t(const char* text) { return text && text[0] == 'T'; }

}  // namespace

bool DbLineReader::number_field(int n, int32_t& value) {
  const char* f = field(n);
  if (!f) return false;
  value = parse_list_number(f);
  return true;
}

bool DbLineReader::flag_field(int n, bool& value) {
  const char* f = field(n);
  if (!f) return false;
  value = begins_with_t(f);
  return true;
}

bool DbLineReader::number(int32_t& out) {
  // Two lines are consumed, and out keeps its old value when either is missing.
  if (!value()) return false;
  out = parse_list_number(line());
  return true;
}

bool DbLineReader::flag(bool& out) {
  if (!value()) return false;
  out = begins_with_t(line());
  return true;
}

namespace {

bool is_break(char c) { return c == '\r' || c == '\n'; }

// The lines of a several-line text as the writer puts them in the file.
std::vector<std::string> split_text_lines(const std::string& text) {
  // Starting with one empty line makes "" give one line and "a\r\n" give two, "a" and "". A lone
  // carriage return stays inside its line.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (text[i] == '\r') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

}  // namespace

bool breaks_db_line(const char* text) { return text && std::strpbrk(text, "\r\n") != nullptr; }

bool breaks_db_text_lines(const char* text, const char* end_marker) {
  if (!text) return false;
  for (const char* p = text; *p; ++p) {
    // p[1] is at worst the closing zero; the next test checks p == text before it reads p[-1].
    if (*p == '\r' && p[1] != '\n') return true;
    if (*p == '\n' && (p == text || p[-1] != '\r')) return true;
  }
  const std::vector<std::string> lines = split_text_lines(text);
  for (const std::string& line : lines)
    if (line == end_marker) return true;
  return false;
}

void DbTextWriter::line(const std::string& text) {
  const std::size_t start = m_text.size();
  m_text += text;
  // The scan starts at the new text, so line ends already collected stay intact.
  for (std::size_t i = start; i < m_text.size(); ++i)
    if (is_break(m_text[i])) m_text[i] = ' ';
  m_text += "\r\n";
}

void DbTextWriter::text_lines(const char* text, const char* end_marker, const char* null_text) {
  if (!text) {
    line(null_text);
  } else {
    const std::vector<std::string> lines = split_text_lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The reader takes the first line whatever it reads; a later one would close the text.
      line(i > 0 && lines[i] == end_marker ? " " + lines[i] : lines[i]);
    }
  }
  line(end_marker);
}

bool write_text_file(const char* path, const std::string& text) {
  return path && plat::write_file_whole(path, text);
}
