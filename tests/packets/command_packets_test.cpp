// Command packets ('Z' bodies).
#include <gtest/gtest.h>

#include <set>

#include "Source/commands.h"
#include "packets/command_packets.h"
#include "tests/packets/samples.h"

using samples::hex;

namespace {

TEST(CommandPackets, EveryTypeRoundTrips) {
  std::set<int> seen;
  for (auto& [name, command] : samples::commands()) {
    SCOPED_TRACE(name);
    auto bytes = encode_command_packet(*command);
    ASSERT_FALSE(bytes.empty());
    // The size is computed by a separate function, so it has to be kept in step with the encoder
    // whenever a layout changes.
    EXPECT_EQ(size_command_packet(*command), bytes.size());
    auto back = decode_command_packet(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_command_type, command->m_command_type);
    EXPECT_TRUE(*back == *command);
    // Encoding the result again also catches a difference that the comparison operator might not
    // look at.
    EXPECT_EQ(encode_command_packet(*back), bytes);
    seen.insert(command->m_command_type);
  }
  // A command type added without a sample fails here, so the round trip cannot skip it unnoticed.
  for (int type = 0; type < COMMAND_TYPE_COUNT; ++type) EXPECT_TRUE(seen.count(type)) << type;
}

TEST(CommandPackets, HandBuiltBodies) {
  struct Case {
    const char* name;
    std::unique_ptr<Command> command;
    std::vector<uint8_t> bytes;
  };
  // A Case owns its command and cannot be copied, which an initializer list would require, so the
  // cases are moved in one by one.
  std::vector<Case> cases;
  cases.push_back({"wake", std::make_unique<IdListCommand>(CMD_WAKE, 2, std::vector<int32_t>{7, 9}),
                   hex("00000000 00000002 00000002 00000007 00000009")});
  cases.push_back({"wake none", std::make_unique<IdListCommand>(CMD_WAKE, 2, std::vector<int32_t>{}),
                   hex("00000000 00000002 00000000")});
  cases.push_back({"end game", std::make_unique<Command>(CMD_END_GAME, 1), hex("00000010 00000001")});
  // A null name has length 0 and no bytes, while an empty one has length 1 for its NUL. The two
  // must stay distinct after decoding.
  cases.push_back({"rename null", std::make_unique<RenameCommand>(1, 42, nullptr),
                   hex("00000007 00000001 0000002A 00000000")});
  cases.push_back({"rename empty", std::make_unique<RenameCommand>(1, 42, ""),
                   hex("00000007 00000001 0000002A 00000001 00")});
  // The id count 2 and the text length 3, which includes the NUL, both come before the ids. The
  // text is last and gets no padding.
  cases.push_back({"message", std::make_unique<MessageCommand>(1, "hi", std::vector<int32_t>{0, 3}),
                   hex("0000000C 00000001 00000002 00000003 00000000 00000003 686900")});
  // The type code IN fills a 32-bit word as 0x494E. The flag takes one byte and a zero byte, and
  // two more zeros after the location bring the body to 20 bytes.
  cases.push_back({"place", std::make_unique<TypeAtLocationCommand>(1, BasicId("IN"), true, MapLoc(5, 9)),
                   hex("00000012 00000001 0000494E 01 00 0005 0009 0000")});
  // Here the location precedes the flag, and three zero bytes fill up the last word.
  cases.push_back({"select", std::make_unique<LocationFlagCommand>(1, true, MapLoc(5, 9)),
                   hex("00000013 00000001 0005 0009 01 000000")});
  {
    auto buy = std::make_unique<BuyUnitsCommand>(1);
    buy->add_purchase(BasicId("IN"), 3);
    buy->add_purchase(BasicId("AR"), 2);
    cases.push_back({"buy", std::move(buy), hex("00000011 00000001 00000002 0000494E 00000003 00004152 00000002")});
  }
  // The id list goes last with its count in front, although the constructor takes it before the -1
  // and the 5.
  cases.push_back({"production",
                   std::make_unique<ProductionCommand>(1, BasicId("CI"), std::vector<int32_t>{8}, -1, 5),
                   hex("00000002 00000001 00004349 FFFFFFFF 00000005 00000001 00000008")});
  cases.push_back({"flag pair", std::make_unique<FlagPairCommand>(1, 2, 3, true),
                   hex("00000009 00000001 00000002 00000003 01000000")});
  cases.push_back({"map note", std::make_unique<MapNoteCommand>(1, std::make_unique<MapNote>(0, MapLoc(1, 2), "ab")),
                   hex("00000016 00000001 00000000 0001 0002 00000003 616200")});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_command_packet(*c.command), c.bytes) << samples::to_hex(encode_command_packet(*c.command));
    auto back = decode_command_packet(c.bytes.data(), c.bytes.size());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *c.command);
  }
}

TEST(CommandPackets, ExecuteFlagTravelsAsTheType) {
  for (bool execute : {false, true}) {
    OrdersCommand cmd(1, 42, samples::one_order_per_class(), 0, execute);
    auto bytes = encode_command_packet(cmd);
    // Byte 3 is the low byte of the big-endian type. No other field carries the flag, so the type
    // number 5 or 6 decides it.
    EXPECT_EQ(bytes[3], execute ? 6 : 5);
    auto back = decode_command_packet(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_command_type, execute ? CMD_SET_ORDERS_EXECUTE : CMD_SET_ORDERS);
  }
}

TEST(CommandPackets, GiftGiverIsAlwaysTheSender) {
  GiftCommand gift(1, 2, 42);
  auto bytes = encode_command_packet(gift);
  EXPECT_EQ(bytes, hex("0000000B 00000001 00000001 00000002 0000002A"));
  // Byte 11 is the low byte of the third word, the giver. The decoder must ignore it and take the
  // sender from the second word, so the giver stays 1.
  bytes[11] = 3;  // changed in transit
  auto back = decode_command_packet(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<GiftCommand&>(*back).m_giver, 1);
}

TEST(CommandPackets, RefusedBodies) {
  // The type must be known, the counts must fit the body and no byte may be left over. For
  // example, the id list announces 2 ids but holds one, and the name of length 2 ends in a letter
  // instead of a NUL.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"type 30", hex("0000001E 00000001")},
      {"negative type", hex("FFFFFFFF 00000001")},
      {"no head", hex("000000")},
      {"bytes left over", hex("00000010 00000001 00")},
      {"ids past the end", hex("00000000 00000001 00000002 00000007")},
      {"name without its NUL", hex("00000007 00000001 0000002A 00000002 6162")},
      {"order of an unknown kind", hex("00000005 00000001 FFFFFFFF 0000002A 00000001 00000032")},
      {"missing order point", hex("00000014 00000001 0000")},
  };
  for (const Case& c : cases) EXPECT_FALSE(decode_command_packet(c.bytes.data(), c.bytes.size())) << c.name;
}

// The encoder reports a command that it cannot send by returning no bytes, so callers have to
// check for an empty result.
TEST(CommandPackets, UnsendableCommands) {
  Command odd(30, 1);
  EXPECT_TRUE(encode_command_packet(odd).empty());
  OrderPointCommand empty_point(1, nullptr);
  EXPECT_TRUE(encode_command_packet(empty_point).empty());
  // The class has to fit the type, because a plain Command has no unit id or name to write.
  Command mislabeled(CMD_RENAME, 1);  // a plain command under a type with a payload
  EXPECT_TRUE(encode_command_packet(mislabeled).empty());
}

}  // namespace
