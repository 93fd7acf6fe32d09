// The big-endian primitives: cursor primitives and containers, stream
// primitives, and the reader's refusals.
#include <gtest/gtest.h>

#include <cstdio>

#include "packets/cursor_primitives.h"
#include "packets/stream_primitives.h"
#include "tests/packets/samples.h"

using samples::hex;

namespace {

// Gives write a writer over exactly size bytes and returns what it wrote. The position check
// catches a byte count that is too large, which ok() alone would miss. The checks are EXPECT
// because ASSERT macros cannot stand in a function that returns a value.
template <class F>
std::vector<uint8_t> written(std::size_t size, F&& write) {
  std::vector<uint8_t> buf(size);
  WireWriter w(buf.data(), buf.size());
  write(w);
  EXPECT_TRUE(w.ok());
  EXPECT_EQ(w.position(), size);
  return buf;
}

TEST(CursorPrimitives, ScalarsAreBigEndianAndReportTheirSize) {
  // The six fields take 1 + 2 + 4 + 4 + 2 + 2 = 15 bytes. Values too wide for their field lose the
  // high part: 0x12345 goes out as 2345. A location is two u16, so 5 and 300 become 0005 012C, and
  // a default BasicId becomes FFFF.
  auto buf = written(15, [](WireWriter& w) {
    EXPECT_EQ(rec_write_u8(0x1FF, w), 1);  // low byte only
    EXPECT_EQ(rec_write_u16(0x12345, w), 2);
    EXPECT_EQ(rec_write_u32(-2, w), 4);
    EXPECT_EQ(rec_write_location(MapLoc(5, 300), w), 4);
    EXPECT_EQ(rec_write_type_id(BasicId(), w), 2);
    EXPECT_EQ(rec_write_u16(0x494E, w), 2);
  });
  EXPECT_EQ(buf, hex("FF 2345 FFFFFFFE 0005 012C FFFF 494E"));

  WireReader r(buf.data(), buf.size());
  uint8_t b = 0;
  uint16_t s = 0;
  int32_t i = 0;
  MapLoc loc;
  BasicId id("IN");
  EXPECT_EQ(rec_read_u8(b, r), 1);
  EXPECT_EQ(rec_read_u16(s, r), 2);
  EXPECT_EQ(rec_read_u32(i, r), 4);
  EXPECT_EQ(rec_read_location(loc, r), 4);
  EXPECT_EQ(rec_read_type_id(id, r), 2);
  EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(s, 0x2345);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(loc, MapLoc(5, 300));
  EXPECT_TRUE(id.IsNone());
}

// A run of u16 values is each value's two bytes big-endian at every length
// (four a step, then one by one), behind an odd offset; a run that does not fit
// writes nothing and fails the writer.
TEST(CursorPrimitives, U16RunsAreEachValueBigEndian) {
  for (std::size_t n = 0; n <= 11; ++n) {
    SCOPED_TRACE(n);
    std::vector<uint16_t> values(n);
    // Runs from 0x8001 to at most 0x941F, and the two bytes of a value never match, so swapped
    // bytes or a skipped value would show.
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<uint16_t>(0x8001 + 0x0203 * i);
    const auto buf = written(1 + 2 * n, [&](WireWriter& w) {
      uint8_t lead = 0xAA;
      w.byte(lead);
      w.u16_array(values.data(), n);
    });
    std::vector<uint8_t> want{0xAA};
    for (uint16_t v : values) {
      want.push_back(static_cast<uint8_t>(v >> 8));
      want.push_back(static_cast<uint8_t>(v));
    }
    EXPECT_EQ(buf, want);
  }
  std::vector<uint16_t> four{1, 2, 3, 4};
  // Four values need 8 bytes and there are 7. Three would fit, but the run is refused as a whole;
  // the 0x55 filler, which occurs in none of the values, would show a partial write.
  std::vector<uint8_t> small(7, 0x55);
  WireWriter w(small.data(), small.size());
  w.u16_array(four.data(), four.size());
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(w.position(), 0u);
  EXPECT_EQ(small, std::vector<uint8_t>(7, 0x55));
}

// A string is a u32 length, which counts the closing NUL, followed by the bytes. Null is length 0
// with nothing after it, the empty string is length 1 and a lone NUL, so the two take 4 and 5
// bytes and stay distinct when read back.
TEST(CursorPrimitives, NullAndEmptyStringsDiffer) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {nullptr, hex("00000000")},
      {"", hex("00000001 00")},
      {"ab", hex("00000003 616200")},
  };
  for (const Case& c : cases) {
    OwnedString s(c.text);
    ASSERT_EQ(rec_size_string(s), static_cast<int>(c.bytes.size()));
    auto buf = written(c.bytes.size(), [&](WireWriter& w) { rec_write_string(s, w); });
    EXPECT_EQ(buf, c.bytes);
    OwnedString back("junk");
    WireReader r(buf.data(), buf.size());
    EXPECT_EQ(rec_read_string(back, r), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(back.is_null(), c.text == nullptr);
    EXPECT_TRUE(back == s);
  }
}

TEST(CursorPrimitives, ReaderRefusesStringsThatDoNotFit) {
  // In turn: 5 bytes are claimed and 2 follow; 2 are claimed and present but the last is 0x62, not
  // NUL; 0x00100001 is one more than 1 MiB; and 2 of the 4 length bytes are there.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"longer than the data", hex("00000005 6162")},
      {"without its NUL", hex("00000002 6162")},
      {"over the 1 MiB cap", hex("00100001")},
      {"no length", hex("0000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireReader r(c.bytes.data(), c.bytes.size());
    OwnedString s("old");
    EXPECT_EQ(rec_read_string(s, r), 0);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(s.is_null());
  }
}

// Count 3 needs 12 bytes where 8 are left, and FFFFFFFF would need nearly 16 GiB where 4 are left.
// The list must come back empty, with neither its earlier 5 nor the elements that did fit.
TEST(CursorPrimitives, ReaderRefusesCountsLargerThanTheBytesLeft) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"one element short", hex("00000003 00000001 00000002")},
      {"huge count", hex("FFFFFFFF 00000001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireReader r(c.bytes.data(), c.bytes.size());
    IntList list{5};
    EXPECT_EQ(rec_read_int_list(list, r), 0);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(list.empty());
  }
  // A failed reader gives zeros from then on and never moves.
  auto bytes = hex("0102");
  WireReader r(bytes.data(), bytes.size());
  int32_t v = 7;
  // Needs four bytes and has two. The single byte read after it would fit, yet gives 0 instead of
  // 0x01, so a caller can check ok() once after a series of reads.
  r.i32(v);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(v, 0);
  uint8_t b = 9;
  r.byte(b);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(r.position(), 0u);
}

TEST(CursorPrimitives, ContainersRoundTripWithTheirSizes) {
  IntList ints{1, -1, 70000};
  LocationList locs{{1, 2}, {65535, 65535}};
  TypeIdList types{BasicId("IN"), BasicId()};
  IntMap shorts{{1, 5}, {3, 65535}};
  IntMap ints_map{{-1, 100000}, {2, -5}};
  IntMapMap nested{{0, {{1, 2}}}, {3, {}}};
  TeamLists teams{{0, 2}, {}, {1}};
  PairList pairs{{1, 70000}, {65535, -2}};

  // Each container is a u32 count and its entries. Ints take 4 bytes, ids 2, short map entries 2 +
  // 2, int map entries 4 + 4 and pairs 2 + 4: the three ints give 4 + 3 * 4 = 16, the two pairs 4
  // + 2 * 6 = 16.
  EXPECT_EQ(rec_size_int_list(ints), 16);
  EXPECT_EQ(rec_size_int_list(IntList(locs.size())), 12);  // locations are sized as ints
  EXPECT_EQ(rec_size_type_id_list(types), 8);
  EXPECT_EQ(rec_size_short_map(shorts), 12);
  EXPECT_EQ(rec_size_int_map(ints_map), 20);
  EXPECT_EQ(rec_size_int_map_map(nested), 4 + (4 + 12) + (4 + 4));
  EXPECT_EQ(rec_size_int_list_list(teams), 4 + 12 + 4 + 8);
  EXPECT_EQ(rec_size_pair_list(pairs), 16);

  std::size_t total = 16 + 12 + 8 + 12 + 20 + 28 + 28 + 16;
  auto buf = written(total, [&](WireWriter& w) {
    rec_write_int_list(ints, w);
    rec_write_location_list(locs, w);
    rec_write_type_id_list(types, w);
    rec_write_short_map(shorts, w);
    rec_write_int_map(ints_map, w);
    rec_write_int_map_map(nested, w);
    rec_write_int_list_list(teams, w);
    rec_write_pair_list(pairs, w);
  });
  // The pair list's first member travels as u16.
  EXPECT_EQ(std::vector<uint8_t>(buf.end() - 16, buf.end()), hex("00000002 0001 00011170 FFFF FFFFFFFE"));

  WireReader r(buf.data(), buf.size());
  IntList ints2;
  LocationList locs2;
  TypeIdList types2;
  IntMap shorts2, ints_map2;
  IntMapMap nested2;
  TeamLists teams2;
  PairList pairs2;
  // No tag in the bytes tells which container comes next, so the reads must keep the order of the
  // writes.
  rec_read_int_list(ints2, r);
  rec_read_location_list(locs2, r);
  rec_read_type_id_list(types2, r);
  rec_read_short_map(shorts2, r);
  rec_read_int_map(ints_map2, r);
  rec_read_int_map_map(nested2, r);
  rec_read_int_list_list(teams2, r);
  rec_read_pair_list(pairs2, r);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.position(), total);
  EXPECT_EQ(ints2, ints);
  EXPECT_EQ(locs2, locs);
  EXPECT_EQ(types2, types);
  EXPECT_EQ(shorts2, shorts);
  EXPECT_EQ(ints_map2, ints_map);
  EXPECT_EQ(nested2, nested);
  EXPECT_EQ(teams2, teams);
  EXPECT_EQ(pairs2, pairs);
}

// Runs of u16 values (map columns) of every length around the four read at a
// time, each behind an odd offset: big-endian, and a run longer than the bytes
// left is refused without touching the target.
TEST(CursorPrimitives, U16RunsReadBackBigEndianAtEveryLength) {
  for (std::size_t n = 0; n <= 9; ++n) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> bytes{0xAA};
    for (std::size_t i = 0; i < n; ++i) {
      bytes.push_back(static_cast<uint8_t>(0x80 + i));
      bytes.push_back(static_cast<uint8_t>(0x01 + 2 * i));
    }
    WireReader r(bytes.data(), bytes.size());
    uint8_t lead = 0;
    r.byte(lead);
    std::vector<uint16_t> values(n + 1, 0x5555);
    r.u16_array(values.data(), n);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.position(), bytes.size());
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(values[i], ((0x80 + i) << 8) | (0x01 + 2 * i));
    EXPECT_EQ(values[n], 0x5555);  // nothing written past the run

    // Skips the lead byte, leaving 2 * n bytes for n + 1 values, two too few. At n = 0 that is one
    // value from an empty range.
    WireReader short_by_one(bytes.data() + 1, bytes.size() - 1);
    std::vector<uint16_t> untouched(n + 1, 0x5555);
    short_by_one.u16_array(untouched.data(), n + 1);
    EXPECT_FALSE(short_by_one.ok());
    EXPECT_EQ(untouched, std::vector<uint16_t>(n + 1, 0x5555));
  }
}

// Short maps keep the low 16 bits and read them back unsigned: 100000 - 65536 = 34464 and -5 +
// 65536 = 65531. Values outside 0 to 65535 do not survive the trip.
TEST(CursorPrimitives, ShortMapReadsBackWithoutSign) {
  IntMap scores{{0, 100000}, {1, -5}};
  auto buf = written(12, [&](WireWriter& w) { rec_write_short_map(scores, w); });
  WireReader r(buf.data(), buf.size());
  IntMap back;
  rec_read_short_map(back, r);
  EXPECT_EQ(back, (IntMap{{0, 34464}, {1, 65531}}));
}

TEST(CursorPrimitives, RepeatedMapKeyKeepsTheLaterValue) {
  auto bytes = hex("00000002 00000001 00000005 00000001 00000006");
  WireReader r(bytes.data(), bytes.size());
  IntMap map;
  // Counts the bytes taken, 4 + 2 * 8, though the map ends up with one entry.
  EXPECT_EQ(rec_read_int_map(map, r), 20);
  EXPECT_EQ(map, (IntMap{{1, 6}}));
}

// Gives each test a temporary file of its own, which vanishes when closed. m_file is one stream
// for both writing and reading, and C requires repositioning between the two, so tests go through
// contents() or replace() before they read.
class StreamPrimitives : public ::testing::Test {
 protected:
  void SetUp() override { m_file = std::tmpfile(); }
  void TearDown() override {
    if (m_file) std::fclose(m_file);
  }
  std::vector<uint8_t> contents() {
    std::rewind(m_file);
    std::vector<uint8_t> out;
    // An int, so that the byte 0xFF stays different from EOF.
    int c;
    while ((c = std::fgetc(m_file)) != EOF) out.push_back(static_cast<uint8_t>(c));
    // Clears the end-of-file state and puts the caller's reads at the first byte.
    std::rewind(m_file);
    return out;
  }
  void replace(const std::vector<uint8_t>& bytes) {
    // A fresh file rather than a rewrite in place, so no tail of longer earlier content is left
    // behind.
    std::fclose(m_file);
    m_file = std::tmpfile();
    file_write_bytes(bytes.data(), bytes.size(), m_file);
    std::rewind(m_file);
  }
  std::FILE* m_file = nullptr;
};

TEST_F(StreamPrimitives, WriteThenReadEveryForm) {
  const uint8_t rgb[3] = {1, 2, 250};
  ASSERT_TRUE(file_write_u8(0x1AB, m_file));
  ASSERT_TRUE(file_write_u16(0xFFFE, m_file));
  ASSERT_TRUE(file_write_u32(-3, m_file));
  ASSERT_TRUE(file_write_location(MapLoc(5, 300), m_file));
  ASSERT_TRUE(file_write_rgb(rgb, m_file));
  ASSERT_TRUE(file_write_string(OwnedString("ab"), m_file));
  ASSERT_TRUE(file_write_string(OwnedString(""), m_file));
  ASSERT_TRUE(file_write_string(OwnedString(), m_file));
  EXPECT_EQ(contents(), hex("AB FFFE FFFFFFFD 0005012C 0102FA 00000003616200 0000000100 00000000"));

  uint8_t b = 0;
  int16_t s16 = 0;
  int32_t i = 0;
  MapLoc loc;
  uint8_t rgb2[3] = {};
  OwnedString s1, s2, s3("x");
  EXPECT_TRUE(file_read_u8(b, m_file));
  EXPECT_TRUE(file_read_s16(s16, m_file));
  EXPECT_TRUE(file_read_u32(i, m_file));
  EXPECT_TRUE(file_read_location(loc, m_file));
  EXPECT_TRUE(file_read_rgb(rgb2, m_file));
  EXPECT_TRUE(file_read_string(s1, m_file));
  EXPECT_TRUE(file_read_string(s2, m_file));
  EXPECT_TRUE(file_read_string(s3, m_file));
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(s16, -2);
  EXPECT_EQ(i, -3);
  EXPECT_EQ(loc, MapLoc(5, 300));
  EXPECT_EQ(rgb2[2], 250);
  EXPECT_STREQ(s1.get(), "ab");
  EXPECT_STREQ(s2.get(), "");
  EXPECT_TRUE(s3.is_null());
  uint8_t more = 0;
  // The eight items fill the file's 30 bytes exactly, so one more read meets the end.
  EXPECT_FALSE(file_read_u8(more, m_file));
}

// Unlike WireReader, which zeroes the target of a failed integer read, these stream readers leave
// it alone. In the second case the first coordinate, 0005, is complete, yet loc is not half
// updated.
TEST_F(StreamPrimitives, ShortReadsLeaveTheTargetUnchanged) {
  replace(hex("0001 02"));
  int32_t i = 42;
  EXPECT_FALSE(file_read_u32(i, m_file));
  EXPECT_EQ(i, 42);
  replace(hex("0005 01"));
  MapLoc loc(1, 1);
  EXPECT_FALSE(file_read_location(loc, m_file));
  EXPECT_EQ(loc, MapLoc(1, 1));
}

// Strings differ from the numbers above: a refused one becomes null instead of keeping its old
// text.
TEST_F(StreamPrimitives, StringReaderRefusesBadLengths) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short", hex("00000005 6162")},
      {"no NUL", hex("00000002 6162")},
      {"over the cap", hex("7FFFFFFF")},
      {"no length", hex("0000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replace(c.bytes);
    OwnedString s("old");
    EXPECT_FALSE(file_read_string(s, m_file));
    EXPECT_TRUE(s.is_null());
  }
}

}  // namespace
