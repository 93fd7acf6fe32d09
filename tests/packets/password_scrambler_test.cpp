// The seat password scrambler: sizes, positions, round trips under usable keys,
// refused keys, and blocks that no key of ours made.
#include <gtest/gtest.h>

#include <string>

#include "packets/password_scrambler.h"
#include "settings/mt_random.h"

namespace {

TEST(PasswordScrambler, NullAndEmptyPasswords) {
  EXPECT_EQ(scrambled_size("Nadia", nullptr), 0u);
  EXPECT_TRUE(scramble_password("Nadia", nullptr).empty());
  EXPECT_TRUE(unscramble_password("Nadia", nullptr, 0).is_null());

  EXPECT_EQ(scrambled_size("Nadia", ""), 1u);
  EXPECT_EQ(scramble_password("Nadia", ""), std::vector<uint8_t>{0});
  const uint8_t any = 0x5A;
  OwnedString empty = unscramble_password("Nadia", &any, 1);
  ASSERT_FALSE(empty.is_null());
  EXPECT_STREQ(empty.get(), "");
}

TEST(PasswordScrambler, CharactersSitAtTheKeysStride) {
  // "Al": first 'A' (65), last 'l' (108), middle key[1] 'l'.
  const std::size_t first = 'A', last = 'l', middle = 'l';
  std::vector<uint8_t> block = scramble_password("Al", "xyz");
  ASSERT_EQ(block.size(), (first + last) * 3 + 3 * middle + 1);
  EXPECT_EQ(scrambled_size("Al", "xyz"), block.size());
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(block[first * (i + 1)], static_cast<uint8_t>("xyz"[i] + 7 * last)) << i;

  // A one-character key shifts by its NUL: the characters stand as they are.
  block = scramble_password("Z", "ab");
  ASSERT_EQ(block.size(), std::size_t{'Z'} * 2 + 3 * 'Z' + 1);
  EXPECT_EQ(block['Z'], 'a');
  EXPECT_EQ(block[2 * 'Z'], 'b');
}

TEST(PasswordScrambler, FillerDiffersButPositionsAgree) {
  mt_seed2(1);
  std::vector<uint8_t> a = scramble_password("Nadia", "secret");
  std::vector<uint8_t> b = scramble_password("Nadia", "secret");
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a, b);
  for (std::size_t i = 1; i <= 6; ++i) EXPECT_EQ(a['N' * i], b['N' * i]);
}

TEST(PasswordScrambler, RoundTripsUnderUsableKeys) {
  struct Case {
    const char* key;
    const char* password;
  } cases[] = {
      {"Nadia", "secret"},
      {"Al", "p"},
      {"Q", "a longer password with spaces"},
      {"\x02\x01", "x"},                 // codes adding up to 3
      {"\xC3\xA9mile", "\xC3\xA9t\xC3\xA9"},  // bytes above 127 read unsigned
      {"Player 1", "\x7F\xFF\x01"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block = scramble_password(c.key, c.password);
    ASSERT_EQ(block.size(), scrambled_size(c.key, c.password)) << c.key;
    OwnedString back = unscramble_password(c.key, block.data(), block.size());
    ASSERT_FALSE(back.is_null()) << c.key;
    EXPECT_EQ(std::string(back.get()), c.password) << c.key;
  }
  // Another key gives other characters, not an error.
  std::vector<uint8_t> block = scramble_password("Nadia", "secret");
  OwnedString other = unscramble_password("Nadie", block.data(), block.size());
  EXPECT_FALSE(other.is_null());
  EXPECT_NE(std::string(other.get()), "secret");
}

TEST(PasswordScrambler, UnusableKeysAreRefused) {
  for (const char* key : {static_cast<const char*>(nullptr), "", "\x01", "\x02", "\x01\x01"}) {
    EXPECT_FALSE(is_usable_scramble_key(key));
    EXPECT_EQ(scrambled_size(key, "secret"), 0u);
    EXPECT_TRUE(scramble_password(key, "secret").empty());
    EXPECT_TRUE(scramble_password(key, "").empty());
    std::vector<uint8_t> block(40, 1);
    EXPECT_TRUE(unscramble_password(key, block.data(), block.size()).is_null());
    EXPECT_TRUE(unscramble_password(key, block.data(), 1).is_null());
  }
  EXPECT_TRUE(is_usable_scramble_key("\x03"));
  EXPECT_TRUE(is_usable_scramble_key("\x01\x02"));
}

TEST(PasswordScrambler, BlocksTooShortForTheKeyGiveNoPassword) {
  // "Nadia" needs 3 * 'd' = 300 bytes of head before any character.
  for (std::size_t count : {2u, 50u, 298u}) {
    std::vector<uint8_t> block(count, 7);
    EXPECT_TRUE(unscramble_password("Nadia", block.data(), block.size()).is_null()) << count;
  }
  // Long enough for the head, no character: the empty password.
  std::vector<uint8_t> block(299, 7);
  OwnedString s = unscramble_password("Nadia", block.data(), block.size());
  ASSERT_FALSE(s.is_null());
  EXPECT_STREQ(s.get(), "");
}

}  // namespace
