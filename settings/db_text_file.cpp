#include "settings/db_text_file.h"

#include "platform/core/files.h"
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
  if (!value()) return false;
  out = parse_list_number(line());
  return true;
}

bool DbLineReader::flag(bool& out) {
  if (!value()) return false;
  out = begins_with_t(line());
  return true;
}

bool write_text_file(const char* path, const std::string& text) {
  std::FILE* file = path ? plat::open_file(path, "wb") : nullptr;
  if (!file) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = (std::fclose(file) == 0) && ok;
  return ok;
}
