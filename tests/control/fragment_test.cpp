// The fragment wire form: CRC, header layout, and the checks every received
// fragment passes before anything in it is trusted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "control/socket_manager.h"

namespace {

TEST(TransportCrc, MatchesTheTransportsVariant) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(transport_crc16(abc, 3), 0x1EE4);  // not 0x9DD6: no zero bits are appended
  EXPECT_EQ(transport_crc16(abc, 0), 0);
  const uint8_t one[] = {0x80};
  EXPECT_EQ(transport_crc16(one, 1), 0x0080);  // the bit enters at the bottom; nothing shifts out yet
}

// The rule as stated, bit by bit: the top bit leaves, the data bit enters at the bottom.
uint16_t crc_bit_by_bit(const std::vector<uint8_t>& bytes) {
  uint16_t reg = 0;
  for (uint8_t b : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = reg & 0x8000;
      reg = static_cast<uint16_t>(reg << 1 | ((b >> bit) & 1));
      if (top) reg ^= 0x1021;
    }
  }
  return reg;
}

TEST(TransportCrc, AgreesWithTheBitwiseRuleOnRandomData) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(rng() % 300);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    ASSERT_EQ(transport_crc16(bytes.data(), bytes.size()), crc_bit_by_bit(bytes)) << round;
  }
}

TEST(TransportCrc, AgreesWithTheBitwiseRuleOnEveryLengthAndAlignment) {
  // Every length up to a few of the widest sums' 128-byte blocks, then the
  // lengths around whole fragments, each starting at every offset within 16 bytes.
  std::mt19937 rng(11);
  std::vector<uint8_t> buffer(FRAGMENT_HEADER_SIZE + FRAGMENT_MAX_DATA + 16);
  for (uint8_t& b : buffer) b = static_cast<uint8_t>(rng());
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 520; ++n) lengths.push_back(n);
  for (std::size_t n : {1000u, 4095u, 4096u, 4097u, 4120u, 4127u, 4128u}) lengths.push_back(n);
  for (std::size_t length : lengths)
    for (std::size_t offset = 0; offset < 16; ++offset) {
      const std::vector<uint8_t> bytes(buffer.begin() + offset, buffer.begin() + offset + length);
      ASSERT_EQ(transport_crc16(buffer.data() + offset, length), crc_bit_by_bit(bytes)) << length << " at " << offset;
    }
}

TEST(FragmentCodec, BuiltFragmentsCarryTheirDataAndTheRulesCrcForEveryLengthAndAlignment) {
  // The data is copied into the fragment as its CRC is computed.
  std::mt19937 rng(13);
  std::vector<uint8_t> source(FRAGMENT_MAX_DATA + 16);
  for (uint8_t& b : source) b = static_cast<uint8_t>(rng());
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 400; ++n) lengths.push_back(n);
  for (std::size_t n : {1000u, 4079u, 4080u, 4081u, 4095u, 4096u}) lengths.push_back(n);
  FragmentHeader h;
  h.m_sequence = h.m_first = h.m_last = 9;
  h.m_type = 'M';
  for (std::size_t length : lengths)
    for (std::size_t offset : {0u, 1u, 7u, 15u}) {
      const auto f = Fragment::build(h, source.data() + offset, length);
      const std::vector<uint8_t>& bytes = f->bytes();
      ASSERT_EQ(bytes.size(), FRAGMENT_HEADER_SIZE + length);
      ASSERT_TRUE(std::equal(bytes.begin() + FRAGMENT_HEADER_SIZE, bytes.end(), source.begin() + offset))
          << length << " at " << offset;
      ASSERT_EQ(f->header().m_crc, crc_bit_by_bit(std::vector<uint8_t>(bytes.begin() + 8, bytes.end())))
          << length << " at " << offset;
    }
}

// The layout table's bytes written by hand: an 'M' fragment, sequence 7 of the
// message 6..8, from socket 0x01020304, resend flag set, with 5 data bytes.
std::vector<uint8_t> hand_built() {
  std::vector<uint8_t> b = {
      '-', 'E', 'X', '!',          // marker
      0, 0,                        // CRC, filled below
      1,                           // resend flag
      0,                           // reserved
      0, 0, 0, 7,                  // sequence
      0, 0, 0, 6,                  // first
      0, 0, 0, 8,                  // last
      'M',                         // type
      0, 0, 0,                     // reserved
      0x01, 0x02, 0x03, 0x04,      // sender socket
      0, 0, 0, 5,                  // length
      'h', 'e', 'l', 'l', 'o',     // data
  };
  const uint16_t crc = transport_crc16(b.data() + 8, b.size() - 8);
  b[4] = static_cast<uint8_t>(crc >> 8);
  b[5] = static_cast<uint8_t>(crc);
  return b;
}

TEST(FragmentCodec, HandBuiltBytesDecodeAndEncodeBack) {
  const std::vector<uint8_t> bytes = hand_built();
  FragmentHeader h;
  std::size_t size = 0;
  ASSERT_EQ(check_fragment(bytes.data(), bytes.size(), h, size), FragmentCheck::ok);
  EXPECT_EQ(size, bytes.size());
  EXPECT_EQ(h.m_resend, 1);
  EXPECT_EQ(h.m_sequence, 7u);
  EXPECT_EQ(h.m_first, 6u);
  EXPECT_EQ(h.m_last, 8u);
  EXPECT_EQ(h.m_type, 'M');
  EXPECT_EQ(h.m_sender_socket, 0x01020304);
  EXPECT_EQ(h.m_length, 5u);

  uint8_t header[FRAGMENT_HEADER_SIZE];
  encode_fragment_header(h, header);
  EXPECT_EQ(0, std::memcmp(header, bytes.data(), FRAGMENT_HEADER_SIZE));

  // Built afresh the fragment is the same but for its resend flag, which the CRC does not cover.
  FragmentHeader fresh = h;
  fresh.m_resend = 0;
  auto built = Fragment::build(fresh, bytes.data() + FRAGMENT_HEADER_SIZE, 5);
  std::vector<uint8_t> expected = bytes;
  expected[6] = 0;
  EXPECT_EQ(built->bytes(), expected);
  built->set_resend_flag();
  EXPECT_EQ(built->bytes(), bytes);
  EXPECT_EQ(built->sequence(), 7u);
  EXPECT_EQ(built->sender_socket(), 0x01020304);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(built->data()), 5), "hello");
  EXPECT_EQ(built->content_base() + 24, built->data());
}

TEST(FragmentCodec, FullAndEmptyDataBounds) {
  FragmentHeader h;
  h.m_sequence = h.m_first = h.m_last = 1;
  h.m_type = 'S';
  std::vector<uint8_t> data(FRAGMENT_MAX_DATA, 0xAB);
  auto full = Fragment::build(h, data.data(), data.size());
  FragmentHeader out;
  std::size_t size = 0;
  EXPECT_EQ(check_fragment(full->bytes().data(), full->size(), out, size), FragmentCheck::ok);
  EXPECT_EQ(size, FRAGMENT_HEADER_SIZE + FRAGMENT_MAX_DATA);

  // A length of 4097 is refused from the header alone, before any data arrives.
  std::vector<uint8_t> over(full->bytes().begin(), full->bytes().begin() + FRAGMENT_HEADER_SIZE);
  over[28] = 0, over[29] = 0, over[30] = 0x10, over[31] = 0x01;
  EXPECT_EQ(check_fragment(over.data(), over.size(), out, size), FragmentCheck::too_long);
  over[28] = 0xFF;  // and so is one that would overflow a size computation
  EXPECT_EQ(check_fragment(over.data(), over.size(), out, size), FragmentCheck::too_long);
}

TEST(FragmentCodec, EveryTruncationIsIncomplete) {
  const std::vector<uint8_t> bytes = hand_built();
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    FragmentHeader h;
    std::size_t size = 0;
    // A copy of exactly n bytes, so that ASan sees any read past them.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(check_fragment(cut.data(), cut.size(), h, size), FragmentCheck::incomplete) << n;
  }
}

TEST(FragmentCodec, EveryByteMutationIsCaughtWhereTheCrcOrMarkerCovers) {
  const std::vector<uint8_t> bytes = hand_built();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::vector<uint8_t> m = bytes;
      m[i] ^= flip;
      FragmentHeader h;
      std::size_t size = 0;
      const FragmentCheck c = check_fragment(m.data(), m.size(), h, size);
      if (i < 4) {
        EXPECT_EQ(c, FragmentCheck::bad_marker) << i;
      } else if (i == 6 || i == 7) {
        EXPECT_EQ(c, FragmentCheck::ok) << i;  // resend flag and reserved byte: outside the CRC
      } else {
        EXPECT_NE(c, FragmentCheck::ok) << i;
      }
    }
  }
}

TEST(FragmentCodec, RandomBytesNeverPassUnchecked) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> m = hand_built();
    m.resize(rng() % (m.size() + 40));
    for (uint8_t& b : m)
      if (rng() % 4 == 0) b = static_cast<uint8_t>(rng());
    FragmentHeader h;
    std::size_t size = 0;
    if (check_fragment(m.data(), m.size(), h, size) == FragmentCheck::ok) {
      ASSERT_LE(size, m.size());
      ASSERT_LE(h.m_length, FRAGMENT_MAX_DATA);
      ASSERT_EQ(transport_crc16(m.data() + 8, size - 8), h.m_crc);
    }
  }
}

}  // namespace
