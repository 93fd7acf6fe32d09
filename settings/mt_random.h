// MT19937 random numbers. The main instance belongs to the game engine and is
// saved with the game; mt_random2 is a second, independent instance that is never
// saved (player colours, unit names and other program uses).
#pragma once
#include <cstdint>

class MersenneTwister {
 public:
  static constexpr int kWords = 624;
  static constexpr int kStateBytes = 2500;

  uint32_t random(uint32_t n);       // 0 for n == 0; seeds from the clock first if not seeded
  void seed(uint32_t s);             // does not change the seeded flag
  uint32_t next();
  // From the clock, or from QUORVALE_SEED plus this instance's offset when that
  // variable holds a decimal number (reproducible runs).
  void seed_from_time();
  void set_seed_offset(uint32_t offset) { m_seed_offset = offset; }
  void clear_seeded();
  bool seeded() const { return m_seeded; }
  // A new[] block of 2500 bytes: index then the 624 words, big-endian.
  unsigned char* export_state(int& size) const;
  // The inverse of export_state; false when the block is malformed.
  bool import_state(const unsigned char* block, int size);

 private:
  uint32_t m_words[kWords] = {};
  int32_t m_index = 625;  // 625: never initialised
  bool m_seeded = false;
  uint32_t m_seed_offset = 0;
};

// The seed QUORVALE_SEED names, when it holds a decimal number.
bool seed_from_environment(uint32_t& seed);

// The main instance.
uint32_t mt_random(uint32_t n);
void mt_seed(uint32_t seed);
uint32_t mt_next();
void mt_seed_from_time();
void mt_clear_seeded();
unsigned char* mt_export_state(int& size);
bool mt_import_state(const unsigned char* block, int size);

// The second instance.
uint32_t mt_random2(uint32_t n);
void mt_seed2(uint32_t seed);
uint32_t mt_next2();
void mt_seed_from_time2();

MersenneTwister& mt_main_instance();
MersenneTwister& mt_second_instance();
