// Unit and order wire forms, and the order point and map note bodies.
#include <gtest/gtest.h>

#include <climits>

#include "packets/order_point_wire.h"
#include "packets/order_wire.h"
#include "packets/unit_wire.h"
#include "tests/packets/samples.h"

using samples::hex;

namespace {

// Sizes the buffer first and then requires the encoder to fill it exactly, which ties the size
// function to the writer. An order without a wire form gives size 0 and an empty result.
std::vector<uint8_t> encode_order(const UnitOrder& order) {
  std::vector<uint8_t> buf(size_unit_order(order));
  WireWriter w(buf.data(), buf.size());
  EXPECT_EQ(encode_unit_order(w, order), buf.size());
  return buf;
}

std::vector<uint8_t> encode_unit(const GameUnit& unit) {
  std::vector<uint8_t> buf(size_game_unit(unit));
  WireWriter w(buf.data(), buf.size());
  EXPECT_EQ(encode_game_unit(w, unit), buf.size());
  return buf;
}

TEST(OrderWire, EveryKindRoundTrips) {
  for (int kind = 0; kind < ORDER_KIND_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    auto order = samples::order_of_kind(kind);
    auto bytes = encode_order(*order);
    // Needed because a kind with no form would pass inside the helper, where 0 bytes written
    // equals a size of 0.
    ASSERT_FALSE(bytes.empty());
    std::size_t consumed = 0;
    auto back = decode_unit_order(bytes.data(), bytes.size(), consumed);
    ASSERT_TRUE(back);
    // The count tells a caller where the next record begins, so it must cover the whole form and
    // nothing beyond it.
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_TRUE(*back == *order);
  }
}

TEST(OrderWire, HandBuiltForms) {
  struct Case {
    const char* name;
    std::unique_ptr<UnitOrder> order;
    std::vector<uint8_t> bytes;
  };
  // The first word is the kind. Wire order can differ from constructor order: the producing order
  // is built with 12, 3 but sends 3 before 12. Path squares use two 16-bit halves, so {5, 300} is
  // 0005012C, while patrol waypoints use two full words, so -1 is FFFFFFFF. The flag in the move
  // order takes one byte followed by three zero bytes.
  Case cases[] = {
      {"sentry", std::make_unique<UnitOrder>(ORDER_SENTRY), hex("00000004")},
      {"move to", std::make_unique<PathOrder>(ORDER_MOVE_TO, std::vector<MapLoc>{{1, 2}, {3, 4}, {5, 300}}, 2),
       hex("0000001F 00000002 00000003 00010002 00030004 0005012C")},
      {"move", std::make_unique<MoveOrder>(ORDER_MOVE, 8, true), hex("00000030 00000008 01000000")},
      {"producing",
       std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId("IN"), 12, 3, INT_MAX, INT_MAX),
       hex("0000001D 0000494E 00000003 0000000C 7FFFFFFF 7FFFFFFF")},
      {"patrol path", std::make_unique<TargetPathOrder>(ORDER_PATROL_PATH, 9, 1, std::vector<Waypoint>{{-1, 2}}),
       hex("00000021 00000009 00000001 00000001 FFFFFFFF 00000002")},
      {"maintain pos", std::make_unique<OffsetTargetOrder>(ORDER_MAINTAIN_POS, 9, -1, 2),
       hex("0000002A 00000009 FFFFFFFF 00000002")},
      {"alert", std::make_unique<ValueOrder>(ORDER_ALERT, -1), hex("00000031 FFFFFFFF")},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_order(*c.order), c.bytes);
    std::size_t consumed = 0;
    // Decodes the hand-written bytes and not the encoder's output, so an error made alike in the
    // writer and the reader cannot cancel out.
    auto back = decode_unit_order(c.bytes.data(), c.bytes.size(), consumed);
    ASSERT_TRUE(back);
    EXPECT_EQ(consumed, c.bytes.size());
    EXPECT_TRUE(*back == *c.order);
  }
}

TEST(OrderWire, LoadOrderSkipsFourFillerBytes) {
  CargoOrder load(ORDER_LOAD, 5);
  load.add_pair(BasicId("IN").Value(), 2);
  load.add_pair(-1, INT_MAX);
  auto bytes = encode_order(load);
  // Kind, one word, four filler bytes and the pair count take 16 bytes, and two pairs of 8 bytes
  // take the other 16.
  ASSERT_EQ(bytes.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()),
            hex("00000002 0000494E 00000002 FFFFFFFF 7FFFFFFF"));
  // Whatever lies in the filler is not data.
  bytes[8] = 0xAA;
  // Bytes 8 and 11 are the first and last of the filler; a reader that looked at either end would
  // no longer match the original order.
  bytes[11] = 0x55;
  std::size_t consumed = 0;
  auto back = decode_unit_order(bytes.data(), bytes.size(), consumed);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == load);
}

// The encoder and decoder must both refuse a kind they have no entry for, and leave the caller's
// buffer and count as they were.
TEST(OrderWire, KindOutsideTheTableHasNoForm) {
  for (int kind : {50, -1, 1000}) {
    SCOPED_TRACE(kind);
    UnitOrder odd(kind);
    EXPECT_EQ(size_unit_order(odd), 0u);
    // EE is a marker: a stray write of the kind would replace it, as the first byte of 50 on the
    // wire is 00.
    std::vector<uint8_t> buf(8, 0xEE);
    WireWriter w(buf.data(), buf.size());
    EXPECT_EQ(encode_unit_order(w, odd), 0u);
    EXPECT_EQ(buf[0], 0xEE);  // nothing written
    auto bytes = hex("00000032 00000000");
    bytes[3] = static_cast<uint8_t>(kind);
    // Puts the tested kind into the big-endian word: 50 becomes 00000032 and -1 becomes FFFFFFFF.
    bytes[0] = bytes[1] = bytes[2] = kind < 0 ? 0xFF : 0;
    // An arbitrary start value that shows a refused decode does not touch the count.
    std::size_t consumed = 123;
    EXPECT_FALSE(decode_unit_order(bytes.data(), bytes.size(), consumed));
    EXPECT_EQ(consumed, 123u);
  }
  // An order object of the wrong class for its kind has no form either.
  UnitOrder wrong_class(ORDER_MOVE_TO);
  EXPECT_EQ(size_unit_order(wrong_class), 0u);
  // The kind decides which members are written, so an object that lacks them must be refused
  // before they are read. A value order marked as a move has no move members.
  ValueOrder sibling_class(ORDER_MOVE, 3);
  EXPECT_EQ(size_unit_order(sibling_class), 0u);
  // An object of a class derived from the kind's class carries its members:
  // an escort given as an offset target travels as a target unit order.
  OffsetTargetOrder derived(ORDER_ESCORT, 12, 1, 2);
  std::vector<uint8_t> buf(size_unit_order(derived));
  ASSERT_EQ(buf.size(), 8u);
  WireWriter w(buf.data(), buf.size());
  EXPECT_EQ(encode_unit_order(w, derived), 8u);
  EXPECT_EQ(buf, hex("00000029 0000000C"));
  // Any object will do for a kind without members.
  ValueOrder plain_kind(ORDER_SENTRY, 5);
  EXPECT_EQ(size_unit_order(plain_kind), 4u);
}

// With no cargo, strings or orders the form is just its fixed part. The last four words, from
// offset 84, are the counts and lengths of what would follow, and here they are zero.
TEST(UnitWire, BareSightingIsOneHundredBytes) {
  auto s = std::make_unique<GameUnit>(2, BasicId("IN"), LEVEL_GROUND, 3, MapLoc(5, 300), 7, 11, nullptr, false,
                                      nullptr, 100, BasicId::kNone, false, false, false);
  auto bytes = encode_unit(*s);
  ASSERT_EQ(bytes.size(), 100u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 84, bytes.end()), hex("00000000 00000000 00000000 00000000"));
  // The location is two 16-bit halves at offset 46, a place not aligned to 4 bytes; 300 is 012C.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 46, bytes.begin() + 50), hex("0005 012C"));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), hex("00000001"));
  std::size_t consumed = 0;
  auto back = decode_game_unit(bytes.data(), bytes.size(), consumed);
  ASSERT_TRUE(back);
  EXPECT_EQ(consumed, 100u);
  EXPECT_EQ(back->m_gunit_type, GUNIT_SIGHTING);
  EXPECT_TRUE(back->m_name.is_null());
  EXPECT_TRUE(back->m_prod_text.is_null());
  EXPECT_TRUE(*back == *s);
}

// Only own units (0) and sightings (1) exist: a form of any other kind is
// malformed, and a record of another kind has no form.
TEST(UnitWire, KindOtherThanUnitOrSightingIsRefused) {
  auto bytes = encode_unit(*samples::sighting());
  std::size_t consumed = 0;
  // 0x100 and 0x01000000 have a low byte of 0, so a reader that looked at that byte alone would
  // take them for own units.
  for (uint32_t kind : {2u, 0x100u, 0x01000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(kind);
    auto bad = bytes;
    for (int i = 0; i < 4; ++i) bad[i] = static_cast<uint8_t>(kind >> (24 - 8 * i));
    EXPECT_FALSE(decode_game_unit(bad.data(), bad.size(), consumed));
  }
  // Changing the kind from 1 to 0 gives a readable own unit, as both kinds share one layout. That
  // record is then given kind 2 to try the encoder's side of the rule.
  bytes[3] = 0;
  auto own = decode_game_unit(bytes.data(), bytes.size(), consumed);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->m_gunit_type, GUNIT_UNIT);
  own->m_gunit_type = 2;
  EXPECT_EQ(size_game_unit(*own), 0u);
}

// The length is 100 fixed bytes, two cargo ids (8), "Sevenxx" with its NUL (8) and one sentry
// order (4). The variable parts follow one another in that order.
TEST(UnitWire, OwnUnitWithNameCargoAndOneOrderIs120Bytes) {
  OrderList orders;
  orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
  GameUnit u(12, BasicId("IN"), LEVEL_GROUND, 1, 10, false, true, 3, 0, NO_UNIT_ID, {7, 9}, MapLoc(5, 300), false,
             false, 100, BasicId::kNone, "Sevenxx", 0, 0, 3, false, false, orders, 0);
  auto bytes = encode_unit(u);
  // Hand-built: fixed part, then ids, name with NUL, one Sentry order.
  auto expected = hex(
      "00000000 00000001 0000000C 0000494E 00000003 00000001 0000000A 00 01 0000"
      "00000003 00000000 FFFFFFFF 00 00 0005 012C 00 00 00000064 0000FFFF 00000000"
      "00000000 00000000 00000003 FFFFFFFF 00 000000"
      "00000002 00000008 00000000 00000001"
      "00000007 00000009 536576656E787800 00000004");
  // Checks the hand-typed literal itself, so a slip in it is not mistaken for an encoder error.
  ASSERT_EQ(expected.size(), 120u);
  EXPECT_EQ(bytes, expected);
  std::size_t consumed = 0;
  // The decoder is given the literal, which tests it independently of the encoder.
  auto back = decode_game_unit(expected.data(), expected.size(), consumed);
  ASSERT_TRUE(back);
  EXPECT_EQ(consumed, 120u);
  EXPECT_TRUE(*back == u);
}

TEST(UnitWire, FullRecordsRoundTripWithNullAndEmptyStrings) {
  std::vector<std::unique_ptr<GameUnit>> units;
  units.push_back(samples::own_unit());
  units.push_back(samples::sighting());
  units.push_back(samples::own_unit());
  // An empty string and a null one have different wire lengths, 1 for the lone NUL against 0, so
  // both need a round trip.
  units.back()->m_name = "";  // empty, not null
  units.back()->m_specialty = BasicId();
  for (auto& u : units) {
    auto bytes = encode_unit(*u);
    std::size_t consumed = 0;
    auto back = decode_game_unit(bytes.data(), bytes.size(), consumed);
    ASSERT_TRUE(back);
    EXPECT_EQ(consumed, bytes.size());
    EXPECT_TRUE(*back == *u);
    // Checked apart from equality, so the null or empty state must survive whatever == makes of
    // it.
    EXPECT_EQ(back->m_name.is_null(), u->m_name.is_null());
  }
}

// Up to four cargo ids live inside the record, more on the heap: both sides of
// that line, and the change from one to the other in one record, read back.
TEST(UnitWire, CargoListsOfEveryLengthRoundTrip) {
  // 4 is the last length kept inside the record and 5 the first on the heap; 0 and 40 lie well to
  // either side.
  for (std::size_t n : {0u, 1u, 4u, 5u, 40u}) {
    SCOPED_TRACE(n);
    auto u = samples::own_unit();
    u->m_cargo.clear();
    for (std::size_t i = 0; i < n; ++i) u->m_cargo.push_back(static_cast<int32_t>(1000 + i));
    auto bytes = encode_unit(*u);
    std::size_t consumed = 0;
    auto back = decode_game_unit(bytes.data(), bytes.size(), consumed);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *u);
    // Changes the decoded list and not just its contents: at n = 4 this push is the fifth id and
    // moves the list to the heap.
    back->m_cargo.push_back(7);
    EXPECT_EQ(std::vector<int32_t>(back->m_cargo).back(), 7);
    // Going back to one id replaces a heap list when n is 4 or more, so old ids must not remain.
    back->m_cargo = std::vector<int32_t>{3};
    EXPECT_EQ(back->m_cargo, (std::vector<int32_t>{3}));
  }
}

// A form cut short anywhere, inside the fixed part or after it, is refused.
TEST(UnitWire, EveryShortenedFormIsRefused) {
  // Uses a unit with cargo, a name and orders, so the cuts also fall inside the variable parts,
  // where the counts have already been read.
  auto bytes = encode_unit(*samples::own_unit());
  for (std::size_t len = 0; len < bytes.size(); ++len) {
    std::size_t consumed = 0;
    EXPECT_FALSE(decode_game_unit(bytes.data(), len, consumed)) << len;
  }
  // The writing side of the same rule: with one byte too few, the encoder reports 0 and the writer
  // stays marked as failed.
  std::vector<uint8_t> room(bytes.size() - 1);
  WireWriter w(room.data(), room.size());
  EXPECT_EQ(encode_game_unit(w, *samples::own_unit()), 0u);
  EXPECT_FALSE(w.ok());
}

// An order kind the reader does not know would make it read everything after
// it from the wrong place: the whole unit is refused instead.
TEST(UnitWire, UnknownOrderKindMakesTheUnitMalformed) {
  auto u = samples::own_unit();
  auto bytes = encode_unit(*u);
  // The first order starts after the fixed part, the cargo ids and the name.
  std::size_t first_order = 100 + 4 * u->m_cargo.size() + u->m_name.wire_size();
  // Confirms that the computed offset really lands on an order kind before it is overwritten; its
  // low byte is the fourth. A change in the layout would otherwise let the test damage some other
  // field and still see a refusal.
  ASSERT_EQ(bytes[first_order + 3], ORDER_SENTRY);
  for (uint8_t kind : {50, 0xFF}) {
    auto bad = bytes;
    bad[first_order + 3] = kind;
    // For FF the whole word is filled, which makes the kind -1 and not 255.
    if (kind == 0xFF) bad[first_order] = bad[first_order + 1] = bad[first_order + 2] = 0xFF;
    std::size_t consumed = 0;
    EXPECT_FALSE(decode_game_unit(bad.data(), bad.size(), consumed)) << int(kind);
  }
}

// Seven words (28 bytes), "A" with its NUL (2) and one filter pair (8) make 38. The pair starts at
// offset 30, as the name is not padded to a multiple of 4. The constructor's 4 and 1 travel in the
// opposite order.
TEST(OrderPointWire, HandBuiltBody) {
  OrderPoint p(4, 1, MapLoc(2, 3), "A");
  p.m_start_index = 0;
  p.m_filter = {{3, 5}};
  auto expected = hex("00020003 00000001 00000004 00000000 00000002 00000001 00000000 4100 00000003 00000005");
  ASSERT_EQ(size_order_point(p), 38u);
  std::vector<uint8_t> buf(38);
  WireWriter w(buf.data(), buf.size());
  EXPECT_EQ(encode_order_point(w, p), 38u);
  EXPECT_EQ(buf, expected);
  std::size_t consumed = 0;
  auto back = decode_order_point(expected.data(), expected.size(), consumed);
  ASSERT_TRUE(back);
  EXPECT_EQ(consumed, 38u);
  EXPECT_TRUE(*back == p);
}

TEST(OrderPointWire, VariantsRoundTrip) {
  struct Case {
    const char* name;
    OrderPoint point;
  };
  Case cases[] = {
      {"full", samples::order_point()},
      {"null name", OrderPoint(-1, 0, MapLoc(), nullptr)},
      {"empty name", OrderPoint(2, 0, MapLoc(1, 1), "")},
  };
  // Sets the start index on the null-name point to -1 and on the empty-name point to 2, so a
  // "none" index and a real one are both sent.
  cases[1].point.m_start_index = -1;
  cases[2].point.m_start_index = 2;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> buf(size_order_point(c.point));
    WireWriter w(buf.data(), buf.size());
    ASSERT_EQ(encode_order_point(w, c.point), buf.size());
    std::size_t consumed = 0;
    auto back = decode_order_point(buf.data(), buf.size(), consumed);
    ASSERT_TRUE(back);
    EXPECT_EQ(consumed, buf.size());
    EXPECT_TRUE(*back == c.point);
    EXPECT_EQ(back->m_op_name.is_null(), c.point.m_op_name.is_null());
  }
  // Start index -1 travels as FF FF FF FF at offset 12.
  std::vector<uint8_t> buf(size_order_point(cases[1].point));
  // Encodes the null-name point again to look at its raw bytes: the zero word after the index is
  // the name length, which is 0 for null.
  WireWriter w(buf.data(), buf.size());
  encode_order_point(w, cases[1].point);
  EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 12, buf.begin() + 20), hex("FFFFFFFF 00000000"));
}

// A note is one word, two 16-bit coordinates, a text length and the text. The length counts the
// NUL, so "ab" gives 3, an empty text gives 1 with a single 00 byte, and null gives 0 with nothing
// after it.
TEST(MapNoteWire, HandBuiltBodies) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"ab", hex("00000000 0001 0002 00000003 616200")},
      {nullptr, hex("00000000 0001 0002 00000000")},
      {"", hex("00000000 0001 0002 00000001 00")},
  };
  for (const Case& c : cases) {
    MapNote note(0, MapLoc(1, 2), c.text);
    ASSERT_EQ(size_map_note(note), c.bytes.size());
    std::vector<uint8_t> buf(c.bytes.size());
    WireWriter w(buf.data(), buf.size());
    EXPECT_EQ(encode_map_note(w, note), buf.size());
    EXPECT_EQ(buf, c.bytes);
    std::size_t consumed = 0;
    auto back = decode_map_note(c.bytes.data(), c.bytes.size(), consumed);
    ASSERT_TRUE(back);
    EXPECT_EQ(consumed, c.bytes.size());
    EXPECT_TRUE(*back == note);
    // The length word alone separates null from empty, so the reader has to keep 0 and 1 apart.
    EXPECT_EQ(back->m_text.is_null(), c.text == nullptr);
  }
}

}  // namespace
