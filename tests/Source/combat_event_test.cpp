#include "Source/combat_event.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sample_records.h"

namespace {

uint32_t u32_at(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace

TEST(CombatEventTest, PackWithoutNames) {
  CombatEvent c(2);
  c.m_rounds = {{0, 3}, {1, 2}};
  c.m_att_losses = {BasicId("IN")};
  c.m_def_losses = {BasicId("AR")};
  c.m_att_loc = MapLoc(5, 300);
  const std::vector<uint8_t> b = c.pack();
  ASSERT_EQ(b.size(), 96u);  // 72 + 16 + 8
  EXPECT_EQ(u32_at(b, 0), 2u);
  EXPECT_EQ(b[6], 0x00);
  EXPECT_EQ(b[7], 0x05);
  EXPECT_EQ(b[8], 0x01);
  EXPECT_EQ(b[9], 0x2C);
  EXPECT_EQ(u32_at(b, 16), 0xFFFFu);  // no type
  EXPECT_EQ(b[32], '0');
  EXPECT_EQ(u32_at(b, 36), 1u);
  EXPECT_EQ(u32_at(b, 40), 1u);
  EXPECT_EQ(u32_at(b, 56), 0u);
  EXPECT_EQ(u32_at(b, 60), 0u);
  EXPECT_EQ(u32_at(b, 64), 2u);
  // Rounds: side byte, three filler bytes, damage.
  EXPECT_EQ(b[72], 0);
  EXPECT_EQ(u32_at(b, 76), 3u);
  EXPECT_EQ(b[80], 1);
  EXPECT_EQ(u32_at(b, 84), 2u);
  EXPECT_EQ(u32_at(b, 88), 0x494Eu);
  EXPECT_EQ(u32_at(b, 92), 0x4152u);

  auto back = CombatEvent::unpack(b.data(), b.size());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->m_att_name.is_null());
  EXPECT_TRUE(back->m_def_name.is_null());
  EXPECT_EQ(*back, c);
}

TEST(CombatEventTest, NamesTravelWithTheirNul) {
  CombatEvent c(1);
  c.m_att_name = "Tiger";
  c.m_def_name = "";
  const std::vector<uint8_t> b = c.pack();
  ASSERT_EQ(b.size(), 72u + 6 + 1);
  EXPECT_EQ(u32_at(b, 56), 6u);
  EXPECT_EQ(u32_at(b, 60), 1u);
  EXPECT_EQ(std::memcmp(&b[72], "Tiger\0", 6), 0);
  EXPECT_EQ(b[78], 0);
  auto back = CombatEvent::unpack(b.data(), b.size());
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->m_att_name.get(), "Tiger");
  EXPECT_STREQ(back->m_def_name.get(), "");  // empty, not null
  EXPECT_EQ(*back, c);
}

TEST(CombatEventTest, FullReportRoundTrips) {
  auto c = samples::combat(4);
  const std::vector<uint8_t> b = c->pack();
  auto back = CombatEvent::unpack(b.data(), b.size());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_player, 4);
  EXPECT_EQ(*back, *c);
  std::unique_ptr<CombatEvent> copy(c->clone());
  c.reset();
  EXPECT_EQ(*copy, *back);
}

// Blocks arrive from other machines: every truncation is refused, and so is any
// count or length that reaches past the block.
TEST(CombatEventTest, UnpackRefusesBlocksThatEndEarly) {
  const std::vector<uint8_t> b = samples::combat()->pack();
  for (std::size_t n = 0; n < b.size(); ++n)
    EXPECT_EQ(CombatEvent::unpack(b.data(), n), nullptr) << "length " << n;
  EXPECT_EQ(CombatEvent::unpack(nullptr, 100), nullptr);

  for (std::size_t count_at : {36u, 40u, 56u, 60u, 64u}) {
    std::vector<uint8_t> bad = b;
    bad[count_at] = 0xFF;  // a count of billions
    EXPECT_EQ(CombatEvent::unpack(bad.data(), bad.size()), nullptr) << "offset " << count_at;
  }
  std::vector<uint8_t> no_nul = b;
  no_nul[72 + 5] = 'x';  // "Tiger" without its NUL
  EXPECT_EQ(CombatEvent::unpack(no_nul.data(), no_nul.size()), nullptr);
}

// The fixed part tells where a block ends: anything after that end is refused
// too, so that a block and what it announces always agree.
TEST(CombatEventTest, UnpackRefusesBytesLeftOver) {
  const std::vector<uint8_t> b = samples::combat()->pack();
  for (std::size_t extra : {1u, 3u, 8u}) {
    std::vector<uint8_t> longer = b;
    longer.resize(b.size() + extra, 0);
    EXPECT_EQ(CombatEvent::unpack(longer.data(), longer.size()), nullptr) << "extra " << extra;
  }
  // A count lowered by one leaves the bytes of one entry over.
  std::vector<uint8_t> fewer_rounds = b;
  ASSERT_GT(u32_at(b, 64), 0u);
  fewer_rounds[67] = static_cast<uint8_t>(fewer_rounds[67] - 1);
  EXPECT_EQ(CombatEvent::unpack(fewer_rounds.data(), fewer_rounds.size()), nullptr);
}
