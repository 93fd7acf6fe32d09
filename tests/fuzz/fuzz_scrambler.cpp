// The seat password scrambler, keyed by the seat name: a login or a saved game
// carries any block under any name. The first byte gives the key's length, then
// come the key's bytes, then the block. Unscrambling refuses what an unusable
// key or a short block cannot hold; a password it gives back scrambles again
// into a block with the same bytes at the password's positions, and that block
// unscrambles to the same password. The block's first bytes up to a NUL, taken as
// a password, scramble into a block of the announced size that unscrambles to it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Source/owned_string.h"
#include "packets/password_scrambler.h"
#include "settings/mt_random.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The stride of a usable key: its first character, read unsigned.
std::size_t stride(const char* key) { return static_cast<unsigned char>(key[0]); }

// The password's block under this key, checked to unscramble to it.
std::vector<uint8_t> check_scrambles_back(const char* key, const char* password) {
  std::vector<uint8_t> block = scramble_password(key, password);
  if (!password || !is_usable_scramble_key(key)) {
    FUZZ_CHECK(block.empty());
    FUZZ_CHECK(scrambled_size(key, password) == 0);
    return block;
  }
  FUZZ_CHECK(block.size() == scrambled_size(key, password));
  const OwnedString back = unscramble_password(key, block.data(), block.size());
  FUZZ_CHECK(!back.is_null());
  FUZZ_CHECK(std::strcmp(back.get(), password) == 0);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Filler bytes need a seeded generator; a fixed seed per input keeps runs
  // reproducible.
  mt_seed_from_time2();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  mt_seed2(1);
  std::size_t key_length = data[0] & 0x1F;
  if (key_length > size - 1) key_length = size - 1;
  // A NUL inside the key's bytes ends it, as it ends a seat name.
  const std::string key_bytes(reinterpret_cast<const char*>(data + 1), key_length);
  const char* key = key_bytes.c_str();
  const uint8_t* block = data + 1 + key_length;
  const std::size_t count = size - 1 - key_length;

  const OwnedString password = unscramble_password(key, count ? block : nullptr, count);
  if (!is_usable_scramble_key(key) || count == 0) FUZZ_CHECK(password.is_null());
  if (is_usable_scramble_key(key) && count == 1) FUZZ_CHECK(!password.is_null() && password.length() == 0);
  if (!password.is_null()) {
    FUZZ_CHECK(is_usable_scramble_key(key));
    const std::size_t length = password.length();
    FUZZ_CHECK(length < count);
    // Every character came from its position of the block, so scrambling it
    // again puts the same byte there.
    const std::vector<uint8_t> again = check_scrambles_back(key, password.get());
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t at = stride(key) * (i + 1);
      FUZZ_CHECK(at < count && at < again.size());
      FUZZ_CHECK(again[at] == block[at]);
    }
  }

  // A block is some hundred times its password: a short password keeps the
  // runs quick.
  const std::string as_password(reinterpret_cast<const char*>(block), count < 32 ? count : 32);
  check_scrambles_back(key, as_password.c_str());
  check_scrambles_back(key, nullptr);
  return 0;
}
