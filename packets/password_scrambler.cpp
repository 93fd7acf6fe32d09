/*
 * Hides a password's characters at a regular stride in a block of random filler and picks them out
 * again. The key's bytes give the stride, the shift and the padding. The password's length is not
 * stored: unscramble_password works it out from the block's size, so it must mirror the formula in
 * scrambled_size.
 */
#include "packets/password_scrambler.h"

#include <cstring>

#include "settings/mt_random.h"

namespace {

struct KeyChars {
  std::size_t first = 0;   // the stride between stored characters
  std::size_t last = 0;    // the shift
  std::size_t middle = 0;
};

KeyChars key_chars(const char* key) {
  KeyChars k;
  std::size_t n = key ? std::strlen(key) : 0;
  if (n == 0) return k;
  const auto* u = reinterpret_cast<const unsigned char*>(key);
  k.first = u[0];
  k.last = n == 1 ? 0 : u[n - 1];
  k.middle = n == 1 ? u[0] : u[n / 2];
  return k;
}

}  // namespace

bool is_usable_scramble_key(const char* key) {
  KeyChars k = key_chars(key);
  return k.first != 0 && k.first + k.last > 2;
}

std::size_t scrambled_size(const char* key, const char* password) {
  if (!password || !is_usable_scramble_key(key)) return 0;
  std::size_t length = std::strlen(password);
  if (length == 0) return 1;
  KeyChars k = key_chars(key);
  return (k.first + k.last) * length + SCRAMBLE_MIDDLE_FACTOR * k.middle + 1;
}

std::vector<uint8_t> scramble_password(const char* key, const char* password) {
  std::size_t count = scrambled_size(key, password);
  if (count <= 1) return std::vector<uint8_t>(count, 0);
  KeyChars k = key_chars(key);
  std::vector<uint8_t> block(count);
  for (uint8_t& b : block) b = static_cast<uint8_t>(mt_random2(256));
  std::size_t length = std::strlen(password);
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(password[i]);
    // Index 0 stays filler, since the first character lands at k.first. The sum wraps modulo 256
    // and the reader's subtraction wraps back.
    block[k.first * (i + 1)] = static_cast<uint8_t>(c + SCRAMBLE_SHIFT_FACTOR * k.last);
  }
  return block;
}

OwnedString unscramble_password(const char* key, const uint8_t* block, std::size_t count) {
  OwnedString out;
  if (count == 0 || !block || !is_usable_scramble_key(key)) return out;
  if (count == 1) {
    out = "";
    return out;
  }
  KeyChars k = key_chars(key);
  std::size_t head = SCRAMBLE_MIDDLE_FACTOR * k.middle;
  // Without this test the unsigned subtraction below would wrap to a huge length.
  if (count + 1 < head) return out;  // no block this key made
  // The numerator is (first + last) * L + 2, so the division gives L exactly because a usable
  // key's sum exceeds 2. Key "AB" with two characters: 131 * 2 + 198 + 1 = 461, then 264 / 131 =
  // 2.
  std::size_t length = (count + 1 - head) / (k.first + k.last);
  // Every position must lie inside the block.
  if (length > 0 && k.first * length >= count) return out;
  std::vector<char> text(length + 1, 0);
  for (std::size_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(static_cast<uint8_t>(block[k.first * (i + 1)] - SCRAMBLE_SHIFT_FACTOR * k.last));
  out = text.data();
  return out;
}
