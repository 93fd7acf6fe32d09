/*
 * Compares the generator with std::mt19937 and pins the byte layout of its exported state. Tests
 * either seed an instance and a standard engine alike and match their outputs, or export the state
 * before and after a call, where a changed word or index shows up as a changed byte. The flag
 * behind seeded() is not part of that block, so it is checked on its own. The free functions work
 * on two shared global instances, and the tests that use them seed them before drawing.
 */
#include "settings/mt_random.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using Block = std::unique_ptr<unsigned char[]>;

// The unique_ptr takes over the array that export_state hands out. Starting size at 0 makes the
// check prove that the call filled it in.
Block export_of(const MersenneTwister& mt) {
  int size = 0;
  Block block(mt.export_state(size));
  EXPECT_EQ(size, MersenneTwister::kStateBytes);
  return block;
}

std::vector<unsigned char> bytes_of(const MersenneTwister& mt) {
  Block b = export_of(mt);
  return std::vector<unsigned char>(b.get(), b.get() + MersenneTwister::kStateBytes);
}

TEST(MersenneTwister, MatchesTheReferenceGenerator) {
  // More than two regenerations of the 624 words.
  for (uint32_t seed : {5489u, 0u, 1u, 12345u, 0xFFFFFFFFu, 0x80000000u}) {
    SCOPED_TRACE(seed);
    MersenneTwister mt;
    mt.seed(seed);
    std::mt19937 reference(seed);
    // ASSERT rather than EXPECT: after one wrong output the streams may never meet again, and the
    // first index is the useful one.
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(mt.next(), reference()) << "output " << i;
  }
}

TEST(MersenneTwister, NeverInitialisedSeedsWith5489) {
  MersenneTwister mt;
  std::mt19937 reference;  // default seed 5489
  for (int i = 0; i < 700; ++i) ASSERT_EQ(mt.next(), reference());
  EXPECT_FALSE(mt.seeded());  // the default seed is not a clock seeding
}

TEST(MersenneTwister, RandomBelowN) {
  MersenneTwister mt;
  // Raises the seeded flag, which seed(99) leaves as it is. With the flag down, random() would
  // seed from the clock first and the comparison with the reference would fail.
  mt.seed_from_time();
  mt.seed(99);
  std::mt19937 reference(99);
  EXPECT_EQ(mt.random(1), 0u);
  reference();  // random(1) still used one output
  // A plain remainder of one output, with no rejected draws, so both generators stay in step from
  // one n to the next.
  for (uint32_t n : {2u, 6u, 100u, 0xFFFFFFFFu}) EXPECT_EQ(mt.random(n), reference() % n);
}

// The zero case has to return before the clock seeding as well as before the draw: the first half
// shows the former, the second half the latter.
TEST(MersenneTwister, RandomZeroTouchesNothing) {
  MersenneTwister mt;
  const auto before = bytes_of(mt);
  EXPECT_EQ(mt.random(0), 0u);
  EXPECT_FALSE(mt.seeded());
  EXPECT_EQ(bytes_of(mt), before);

  mt.seed(3);
  const auto seeded_before = bytes_of(mt);
  EXPECT_EQ(mt.random(0), 0u);
  EXPECT_EQ(bytes_of(mt), seeded_before);
}

TEST(MersenneTwister, SeededFlag) {
  MersenneTwister mt;
  mt.seed(42);
  EXPECT_FALSE(mt.seeded());  // seeding by value leaves the flag
  mt.random(10);              // an unseeded instance seeds from the clock first
  EXPECT_TRUE(mt.seeded());

  mt.seed(42);
  // Moves the index from 624 to 1, a value that a fresh seeding would not leave behind.
  mt.next();
  const auto before = bytes_of(mt);
  mt.clear_seeded();
  EXPECT_FALSE(mt.seeded());
  EXPECT_EQ(bytes_of(mt), before);  // words and index stay

  mt.seed_from_time();
  EXPECT_TRUE(mt.seeded());
}

// The block is a big-endian 32-bit index followed by the 624 words, also big-endian: 4 + 624 * 4 =
// 2500 bytes.
TEST(MersenneTwister, ExportLayout) {
  MersenneTwister fresh;
  const auto never = bytes_of(fresh);
  // 0x271 is 625, one past the 624 words, and marks a state that was never initialised.
  EXPECT_EQ(std::vector<unsigned char>(never.begin(), never.begin() + 4), (std::vector<unsigned char>{0, 0, 2, 0x71}));
  for (size_t i = 4; i < never.size(); ++i) ASSERT_EQ(never[i], 0) << i;

  // Seed 1: word 0 is 1, word 1 is 1812433253 * 1 + 1 = 0x6C078966.
  MersenneTwister mt;
  mt.seed(1);
  const auto b = bytes_of(mt);
  // Index 0x270 is 624: all words count as used, so the first draw after seeding regenerates them.
  const std::vector<unsigned char> head{0x00, 0x00, 0x02, 0x70, 0x00, 0x00, 0x00, 0x01, 0x6C, 0x07, 0x89, 0x66};
  EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 12), head);

  mt.next();
  mt.next();
  mt.next();
  const auto after = bytes_of(mt);
  EXPECT_EQ(std::vector<unsigned char>(after.begin(), after.begin() + 4), (std::vector<unsigned char>{0, 0, 0, 3}));
  EXPECT_EQ(bytes_of(mt), after);  // exporting does not advance
}

TEST(MersenneTwister, ImportIsTheInverseOfExport) {
  // Covers a state just seeded, both sides of the end of a 624-word block, and 1000, which is 376
  // words into the second one.
  for (int drawn : {0, 1, 623, 624, 1000}) {
    SCOPED_TRACE(drawn);
    MersenneTwister a;
    a.seed(777);
    for (int i = 0; i < drawn; ++i) a.next();
    const Block block = export_of(a);

    MersenneTwister b;
    b.seed(1);
    ASSERT_TRUE(b.import_state(block.get(), MersenneTwister::kStateBytes));
    EXPECT_EQ(bytes_of(b), bytes_of(a));
    for (int i = 0; i < 700; ++i) ASSERT_EQ(b.next(), a.next());
  }
  // A never-initialised state travels as such.
  MersenneTwister fresh, copy;
  copy.seed(5);
  ASSERT_TRUE(copy.import_state(export_of(fresh).get(), MersenneTwister::kStateBytes));
  std::mt19937 reference;
  EXPECT_EQ(copy.next(), reference());
}

// Seeding a by value leaves its flag down and b was never seeded, so the import itself must keep
// random() from turning to the clock.
TEST(MersenneTwister, ImportedStateIsNotReseededByTheNextDraw) {
  MersenneTwister a;
  a.seed(2024);
  const Block block = export_of(a);
  MersenneTwister b;
  ASSERT_TRUE(b.import_state(block.get(), MersenneTwister::kStateBytes));
  std::mt19937 reference(2024);
  EXPECT_EQ(b.random(1000), reference() % 1000);
}

TEST(MersenneTwister, ImportRefusesMalformedBlocks) {
  MersenneTwister source;
  source.seed(9);
  const Block good = export_of(source);
  auto with_index = [&](std::vector<unsigned char> index) {
    std::vector<unsigned char> b(good.get(), good.get() + MersenneTwister::kStateBytes);
    std::copy(index.begin(), index.end(), b.begin());
    return b;
  };
  // 625 is still a legal index, so 626 (0x272) is the lowest one refused.
  const std::vector<unsigned char> idx626 = with_index({0, 0, 2, 0x72});
  const std::vector<unsigned char> negative = with_index({0xFF, 0xFF, 0xFF, 0xFF});

  MersenneTwister mt;
  mt.seed(31);
  const auto before = bytes_of(mt);
  EXPECT_FALSE(mt.import_state(nullptr, MersenneTwister::kStateBytes));
  EXPECT_FALSE(mt.import_state(good.get(), MersenneTwister::kStateBytes - 1));
  EXPECT_FALSE(mt.import_state(good.get(), 0));
  EXPECT_FALSE(mt.import_state(idx626.data(), MersenneTwister::kStateBytes));
  EXPECT_FALSE(mt.import_state(negative.data(), MersenneTwister::kStateBytes));
  // A refused block must leave the old state whole, with no part copied in before the check fails.
  EXPECT_EQ(bytes_of(mt), before);
  EXPECT_FALSE(mt.seeded());
}

TEST(MersenneTwister, TheTwoInstancesAreKeptApart) {
  mt_seed(7);
  mt_seed2(7);
  std::mt19937 reference(7);
  for (int i = 0; i < 1000; ++i) mt_next2();
  mt_random2(50);
  EXPECT_EQ(mt_next(), reference());
  EXPECT_EQ(mt_next(), reference());

  // And the same seed gives the same sequence in both.
  mt_seed(8);
  mt_seed2(8);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(mt_next(), mt_next2());
  EXPECT_NE(&mt_main_instance(), &mt_second_instance());
}

TEST(MersenneTwister, MainInstanceExportImport) {
  mt_seed(11);
  mt_next();
  int size = 0;
  const Block block(mt_export_state(size));
  ASSERT_EQ(size, 2500);
  // Drawn after the export, so the import has to rewind the instance for the same value to come
  // again.
  const uint32_t expected = mt_next();
  ASSERT_TRUE(mt_import_state(block.get(), size));
  EXPECT_EQ(mt_next(), expected);
}

}  // namespace

TEST(MersenneTwister, EnvironmentSeedMakesClockSeedingReproducible) {
  // The destructor clears the variable even when an ASSERT leaves the test early; otherwise later
  // clock seedings in this process would turn fixed.
  struct Restore {
    ~Restore() { unsetenv("QUORVALE_SEED"); }
  } restore;
  setenv("QUORVALE_SEED", "1234", 1);
  MersenneTwister expected_main, expected_second;
  expected_main.seed(1234);
  // The second instance takes the environment seed plus one, 1235 for 1234, so that the two do not
  // run the same sequence.
  expected_second.seed(1235);
  mt_seed_from_time();
  mt_seed_from_time2();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mt_next(), expected_main.next());
    EXPECT_EQ(mt_next2(), expected_second.next());
  }
  // Anything but a decimal number leaves the clock in charge.
  uint32_t seed = 0;
  for (const char* bad : {"", "12x", "-3", " 7"}) {
    setenv("QUORVALE_SEED", bad, 1);
    EXPECT_FALSE(seed_from_environment(seed)) << '"' << bad << '"';
  }
  setenv("QUORVALE_SEED", "4294967297", 1);  // wraps to 32 bits
  ASSERT_TRUE(seed_from_environment(seed));
  EXPECT_EQ(seed, 1u);
}
