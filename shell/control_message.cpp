/*
 * Checks a text strictly from left to right, tag first and then two bracketed numbers, and hands
 * out results only once the whole text has matched.
 */
#include "shell/control_message.h"

#include <cstring>

namespace {

// One "[digits]" field at p; advances p past it.
bool bracketed_number(const char*& p, int32_t& value) {
  if (*p != '[') return false;
  ++p;
  const bool negative = *p == '-';
  if (negative) ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    // Capping the value inside the loop keeps a long run of digits from overflowing: "[1000000]"
    // passes, "[1000001]" fails.
    if (v > 1000000) return false;
    ++p;
  }
  if (*p != ']') return false;
  ++p;
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}

}  // namespace

bool parse_control_message(const char* text, int32_t& code, int32_t& player) {
  if (!text) return false;
  const size_t tag = std::strlen(kControlTag);
  if (std::strlen(text) <= tag || std::strncmp(text, kControlTag, tag) != 0) return false;
  const char* p = text + tag;
  int32_t c = 0, n = 0;
  if (!bracketed_number(p, c) || !bracketed_number(p, n) || *p != '\0') return false;
  code = c;
  player = n;
  return true;
}
