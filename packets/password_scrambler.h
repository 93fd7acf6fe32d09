// Seat passwords never travel or get stored as their text: the characters sit
// at fixed positions of a larger block of random bytes, keyed by the seat name.
// The login and the saved game's seat entries carry the block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Source/owned_string.h"

// Middle factor (sizes the block) and shift factor (offsets each character).
inline constexpr int SCRAMBLE_MIDDLE_FACTOR = 3;
inline constexpr int SCRAMBLE_SHIFT_FACTOR = 7;

// A key is usable when it is not empty and its first and last character codes,
// read as unsigned bytes, add up to more than 2; the last of a one-character
// key is its NUL.
bool is_usable_scramble_key(const char* key);

// 0 for a null password or an unusable key, 1 for an empty password, otherwise
// (first + last) * L + 3 * middle + 1 for a password of L characters.
std::size_t scrambled_size(const char* key, const char* password);

// The block: empty for a null password or an unusable key, the single byte 0
// for an empty password. The filler bytes come from mt_random2.
std::vector<uint8_t> scramble_password(const char* key, const char* password);

// Null for an empty block or an unusable key, the empty string for a block of
// one byte, otherwise the password the block holds under this key; null as
// well for a block too short for the key.
OwnedString unscramble_password(const char* key, const uint8_t* block, std::size_t count);
