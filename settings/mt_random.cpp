/*
 * Produces MT19937 random numbers from two separate generators, each a static object behind its
 * own group of free functions. random() seeds the generator if its flag is not set and reduces a
 * draw from next(), which renews all 624 words once they are used up and hands out one tempered
 * word per call. Export and import carry the index and the words, so a restored generator
 * continues the same sequence.
 */
#include "settings/mt_random.h"

#include <cstdlib>
#include <ctime>

namespace {

constexpr int kMiddle = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;
constexpr int32_t kRegenerate = 624;
constexpr int32_t kNeverInitialised = 625;
constexpr uint32_t kDefaultSeed = 5489u;

uint32_t clock_seed() { return static_cast<uint32_t>(std::time(nullptr)); }

void put_u32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

uint32_t get_u32(const unsigned char* p) {
  // Each byte is widened first, because shifting a promoted int left by 24 could reach the sign
  // bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

uint32_t MersenneTwister::random(uint32_t n) {
  // Zero returns before any seeding or drawing, so the sequence stays where it was and no division
  // by zero occurs.
  if (n == 0) return 0;
  if (!m_seeded) seed_from_time();
  return next() % n;
}

void MersenneTwister::seed(uint32_t s) {
  m_words[0] = s;
  for (uint32_t i = 1; i < kWords; ++i) m_words[i] = 1812433253u * (m_words[i - 1] ^ (m_words[i - 1] >> 30)) + i;
  // Marks the words as used up, so next() renews them before its next draw.
  m_index = kRegenerate;
}

uint32_t MersenneTwister::next() {
  if (m_index >= kRegenerate) {
    if (m_index == kNeverInitialised) seed(kDefaultSeed);
    for (int k = 0; k < kWords; ++k) {
      // Joins the top bit of word k to the low 31 bits of its successor. The update is in place
      // and must run upwards: from k = 227 on, (k + 397) % 624 picks words already renewed in this
      // pass, beginning with word 0.
      const uint32_t y = (m_words[k] & kUpper) | (m_words[(k + 1) % kWords] & kLower);
      m_words[k] = m_words[(k + kMiddle) % kWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    m_index = 0;
  }
  uint32_t y = m_words[m_index++];
  // Tempering changes only the copy in y; the stored word stays as input for the next renewal.
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

bool seed_from_environment(uint32_t& seed) {
  const char* text = std::getenv("QUORVALE_SEED");
  if (!text || !*text) return false;
  uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Masking after each digit keeps the value modulo 2^32 however long the text is: "4294967297"
    // gives 1.
    value = (value * 10 + static_cast<uint64_t>(*p - '0')) & 0xFFFFFFFFu;
  }
  seed = static_cast<uint32_t>(value);
  return true;
}

void MersenneTwister::seed_from_time() {
  m_seeded = true;
  uint32_t s = 0;
  seed(seed_from_environment(s) ? s + m_seed_offset : clock_seed());
}

// Only random() tests the flag, so next() goes on with the present words.
void MersenneTwister::clear_seeded() { m_seeded = false; }

unsigned char* MersenneTwister::export_state(int& size) const {
  unsigned char* block = new unsigned char[kStateBytes];
  put_u32(block, static_cast<uint32_t>(m_index));
  for (int i = 0; i < kWords; ++i) put_u32(block + 4 + 4 * i, m_words[i]);
  size = kStateBytes;
  return block;
}

bool MersenneTwister::import_state(const unsigned char* block, int size) {
  // The size is 4 index bytes plus 624 * 4 word bytes. Both checks come before the first
  // assignment, so a refused block leaves the generator unchanged.
  if (!block || size != kStateBytes) return false;
  const int32_t index = static_cast<int32_t>(get_u32(block));
  // Any other index would make next() read outside the words.
  if (index < 0 || index > kNeverInitialised) return false;
  m_index = index;
  for (int i = 0; i < kWords; ++i) m_words[i] = get_u32(block + 4 + 4 * i);
  // A restored state is the one to continue: the next draw must not reseed it.
  m_seeded = true;
  return true;
}

MersenneTwister& mt_main_instance() {
  static MersenneTwister instance;
  return instance;
}

MersenneTwister& mt_second_instance() {
  static MersenneTwister instance = [] {
    MersenneTwister m;
    m.set_seed_offset(1);  // never the main generator's sequence
    return m;
  }();
  return instance;
}

uint32_t mt_random(uint32_t n) { return mt_main_instance().random(n); }
void mt_seed(uint32_t seed) { mt_main_instance().seed(seed); }
uint32_t mt_next() { return mt_main_instance().next(); }
void mt_seed_from_time() { mt_main_instance().seed_from_time(); }
void mt_clear_seeded() { mt_main_instance().clear_seeded(); }
unsigned char* mt_export_state(int& size) { return mt_main_instance().export_state(size); }
bool mt_import_state(const unsigned char* block, int size) { return mt_main_instance().import_state(block, size); }

uint32_t mt_random2(uint32_t n) { return mt_second_instance().random(n); }
void mt_seed2(uint32_t seed) { mt_second_instance().seed(seed); }
uint32_t mt_next2() { return mt_second_instance().next(); }
void mt_seed_from_time2() { mt_second_instance().seed_from_time(); }
