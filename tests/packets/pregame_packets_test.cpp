// Pre-game bodies: the byte examples, databases sent record by record and
// rebuilt, logins, texts, file requests and transfers, and hostile bodies.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "packets/password_scrambler.h"
#include "packets/pregame_packets.h"
#include "packets/wire.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/unit_db_texts.h"
#include "tests/packets/samples.h"
#include "tests/support/temp_install.h"

using samples::hex;

namespace {

// There is no bounds check: from + n must not exceed v.size().
std::vector<uint8_t> slice(const std::vector<uint8_t>& v, std::size_t from, std::size_t n) {
  return std::vector<uint8_t>(v.begin() + static_cast<std::ptrdiff_t>(from),
                              v.begin() + static_cast<std::ptrdiff_t>(from + n));
}

std::string testbed(const char* relative) {
  return testsupport::install_template_dir() + "/Data/DB/" + relative;
}

// A type with every list filled, for the round trip.
void enrich(UnitType& t) {
  // The push_back calls add to what a type already has, while the assignments replace it. That
  // matters where a type loaded from a file is enriched.
  t.production.push_back({BasicId("IN"), 3, 2});
  t.construction.push_back({BasicId("CI"), 9});
  t.scan_ranges.push_back({BasicId("FI"), 4, SIGHT_OVERFLIGHT});
  // INT_MAX is among the values so that the largest int passes through the list text and back.
  t.move_costs = {{'G', 2}, {'W', INT_MAX}};
  t.land_terrain = {'G', CAT_BLANK};
  t.siege_defenders.push_back({BasicId("IN"), 5});
  t.road_times = {{'G', 3}};
  UnitAttack a('C', BasicId("IN"), 60);  // a capture that changes the type
  a.damage = 2;
  a.terrain_bonus = {{'G', 10}};
  a.change_into = true;
  a.change_type = BasicId("CI");
  t.move_attacks.push_back(a);
  t.range_attacks.push_back(UnitAttack('B', BasicId("CI"), 25));
  UnitType::set_string(t.move_sound, "move.wav");
  UnitType::set_string(t.fire_sound, "fire.wav");
  // An empty sound, not a missing one: it is sent with length 1 for its NUL, while a null text has
  // length 0.
  UnitType::set_string(t.death_sound, "");
  UnitType::set_string(t.morph_language, "Latin");
  t.portage_capacity = INT_MAX;
  t.dive_type = BasicId("SB");
  t.buy_points = 12;
}

TEST(PregamePackets, UnitDbHeaderBytes) {
  UnitDB db;
  UnitType::set_string(db.db_name, "A");
  UnitType::set_string(db.icon_name, "B");
  // The lock is not part of the body: no 9 appears in the bytes below, and the decoder sets the
  // lock to 0.
  db.lock = 9;
  std::vector<uint8_t> body = encode_unit_db_header(db);
  // Sixteen four-byte numbers, 64 bytes, come before the texts. The last two are the lengths of
  // the database and icon names, each 2 because the NUL is counted.
  EXPECT_EQ(body, hex("FFFFFFFF 00000000 00000000 00000001 00000001 00000032 00000002 00000032 00000032"
                      "00000001 00000001 00000001 00000001 00000000 00000002 00000002 4100 4200"));

  UnitDB back;
  // Values that differ from the expected ones show that decoding overwrites the fields, and does
  // not merely leave defaults in place.
  back.lock = 5;
  back.grnd = 7;
  ASSERT_EQ(decode_unit_db_header(body.data(), body.size(), back), LobbyDecode::ok);
  EXPECT_EQ(back.lock, 0);
  EXPECT_EQ(back.grnd, 1);
  EXPECT_EQ(back.largest_scan_range, -1);
  EXPECT_STREQ(back.db_name, "A");
  EXPECT_STREQ(back.icon_name, "B");
}

TEST(PregamePackets, IconSetBytes) {
  // With no images and no efficiency entries, only the set number, two zero image lengths and the
  // entry count remain.
  IconSet bare(3, nullptr);
  EXPECT_EQ(encode_icon_set(bare), hex("00000003 00000000 00000000 00000000"));

  IconSet set(1, "a.bmp");
  UnitType::set_string(set.images[1], "b");
  set.efficiency.emplace_back("c", nullptr, 50);
  std::vector<uint8_t> body = encode_icon_set(set);
  // The lengths come before the texts they describe: 6 and 2, the entry count 1, then "a.bmp" and
  // "b". The efficiency entry follows the same pattern with lengths 2 and 0, the value 0x32 for
  // 50, then "c". Length 0 is what brings the second image back as null.
  EXPECT_EQ(body, hex("00000001 00000006 00000002 00000001 612E626D7000 6200  00000002 00000000 00000032 6300"));
  std::unique_ptr<IconSet> back;
  ASSERT_EQ(decode_icon_set(body.data(), body.size(), back), LobbyDecode::ok);
  EXPECT_EQ(back->number, 1);
  EXPECT_STREQ(back->images[0], "a.bmp");
  EXPECT_STREQ(back->images[1], "b");
  ASSERT_EQ(back->efficiency.size(), 1u);
  EXPECT_STREQ(back->efficiency[0].images[0], "c");
  EXPECT_EQ(back->efficiency[0].images[1], nullptr);
  EXPECT_EQ(back->efficiency[0].value, 50);
}

TEST(PregamePackets, EmptyUnitTypeIsTheFixedPart) {
  UnitType t;
  std::vector<uint8_t> body = encode_unit_type(t);
  ASSERT_EQ(body.size(), UNIT_TYPE_FIXED_SIZE);
  // Nineteen text lengths of four bytes each fill offsets 212 to 287. They are all zero here
  // because a new type has no texts, so nothing follows the fixed part.
  EXPECT_EQ(slice(body, 212, 76), std::vector<uint8_t>(76, 0));
  EXPECT_EQ(slice(body, 0, 12), hex("00000000 00002A2A 00 00 0000"));  // "**", filler zeroed
  EXPECT_EQ(slice(body, 16, 4), hex("00000001"));                      // speed

  // Each field set here is looked up at its own offset below, which pins the layout: a field moved
  // on both the writing and the reading side would still pass a round trip.
  t.portage_capacity = INT_MAX;
  t.is_nuke = true;
  t.morph_type = BasicId("AR");
  t.buy_points = 0x01020304;
  body = encode_unit_type(t);
  EXPECT_EQ(slice(body, 52, 4), hex("7FFFFFFF"));
  EXPECT_EQ(body[150], 1);
  // An id takes the low two bytes of a four-byte number: 'A' is 41 and 'R' is 52.
  EXPECT_EQ(slice(body, 188, 4), hex("00004152"));
  EXPECT_EQ(slice(body, 208, 4), hex("01020304"));

  std::unique_ptr<UnitType> back;
  ASSERT_EQ(decode_unit_type(body.data(), body.size(), back), LobbyDecode::ok);
  EXPECT_EQ(back->portage_capacity, INT_MAX);
  EXPECT_EQ(back->short_name, nullptr);
  EXPECT_TRUE(back->production.empty());
}

// Ids the list texts cannot carry are refused, not passed on to be lost later.
TEST(PregamePackets, UnitTypeWithAnIdTheTextsCannotCarryIsRefused) {
  // A NUL would end a C string early, and '[' is the bracket that list texts such as "G[2]" use
  // around their values.
  for (const BasicId& bad : {BasicId('I', 0), BasicId('[', 'A'), BasicId('A', '@')}) {
    UnitType t;
    // The other fields are filled as in the round trip test, where the body is accepted, so the id
    // is what differs.
    enrich(t);
    t.basic_id = bad;
    const std::vector<uint8_t> body = encode_unit_type(t);
    std::unique_ptr<UnitType> back;
    EXPECT_EQ(decode_unit_type(body.data(), body.size(), back), LobbyDecode::malformed) << bad.Value();
    EXPECT_EQ(back, nullptr);
  }
}

TEST(PregamePackets, UnitTypeTextsRoundTrip) {
  UnitType t;
  enrich(t);
  UnitType::set_string(t.long_name, "Long");
  std::vector<uint8_t> body = encode_unit_type(t);
  std::unique_ptr<UnitType> back;
  ASSERT_EQ(decode_unit_type(body.data(), body.size(), back), LobbyDecode::ok);
  // Encoding the decoded type again compares everything the body carries without needing an
  // equality operator for UnitType. The checks below look at decoded values directly, since equal
  // bytes alone do not show what the fields hold.
  EXPECT_EQ(encode_unit_type(*back), body);
  EXPECT_STREQ(back->death_sound, "");
  EXPECT_EQ(back->land_terrain, (std::vector<uint16_t>{'G', CAT_BLANK}));
  ASSERT_EQ(back->move_attacks.size(), 1u);
  EXPECT_EQ(back->move_attacks[0].change_type, BasicId("CI"));
  EXPECT_EQ(back->dive_type, BasicId("SB"));
}

// The 19 texts of a type as the line forms give them, in body order; null
// where the type has none.
std::vector<std::unique_ptr<char[]>> line_forms(const UnitType& t) {
  std::vector<std::unique_ptr<char[]>> texts;
  // The order must match the body, because the caller pairs entry i with the length at 212 + 4 *
  // i. The format functions and dup_string return arrays that the unique_ptr elements then own and
  // free.
  for (char* text : {format_production_list(t.production), format_type_value_list(t.construction),
                     format_type_value_list(t.repair), dup_string(t.long_name), dup_string(t.short_name),
                     dup_string(t.abbreviation), dup_string(t.description), dup_string(t.move_sound),
                     dup_string(t.fire_sound), dup_string(t.death_sound), format_terrain_cost_list(t.move_costs),
                     format_scan_range_list(t.scan_ranges), format_terrain_list(t.land_terrain),
                     format_carry_list(t.can_carry), format_type_value_list(t.siege_defenders),
                     format_attack_list(t.move_attacks), format_attack_list(t.range_attacks),
                     dup_string(t.morph_language), format_terrain_time_list(t.road_times)})
    texts.emplace_back(text);
  return texts;
}

// Each text stands behind the fixed part as its line form with its NUL, its
// length among the fixed part's last 76 bytes; the appended form is the body
// behind its length, after what the buffer held.
TEST(PregamePackets, UnitTypeTextsAreTheirLineFormsBehindTheFixedPart) {
  UnitDB units;
  ASSERT_EQ(load_unit_db(testbed("Unit/Testbed/UnitDB.ini").c_str(), units), UnitDbLoad::complete);
  UnitType rich;
  enrich(rich);
  UnitType cut;  // a terrain id whose text is a NUL ends its list's text there
  // The second entry's id of 0 becomes a NUL in the text, so only "G[2]" of the three entries is
  // sent. In land_terrain the NUL comes first.
  cut.move_costs = {{'G', 2}, {0, 5}, {'W', 1}};
  cut.land_terrain = {0, 'G'};
  // Plain pointers: the loaded types belong to units, and rich and cut are locals that outlive
  // this vector.
  std::vector<const UnitType*> types(units.types.begin(), units.types.end());
  types.push_back(&rich);
  types.push_back(&cut);
  for (const UnitType* type : types) {
    SCOPED_TRACE(type->basic_id.Value());
    const std::vector<uint8_t> body = encode_unit_type(*type);
    ASSERT_GE(body.size(), UNIT_TYPE_FIXED_SIZE);
    const auto texts = line_forms(*type);
    // Runs through the texts as their lengths are checked. A null text adds nothing, so the next
    // one starts at the same offset.
    std::size_t at = UNIT_TYPE_FIXED_SIZE;
    for (int i = 0; i < UNIT_TYPE_TEXT_COUNT; ++i) {
      const char* text = texts[static_cast<std::size_t>(i)].get();
      const std::size_t length = text ? std::strlen(text) + 1 : 0;
      // The last length, for i = 18, is read at offset 284 and ends exactly where the fixed part
      // does.
      WireReader lengths(body.data() + 212 + 4 * i, 4);
      // Starting at -1 keeps a failed read from passing as length 0 for a null text.
      int32_t stored = -1;
      lengths.i32(stored);
      ASSERT_EQ(static_cast<std::size_t>(stored), length) << "text " << i;
      // Stops before the memcmp below could read past the end of the body.
      ASSERT_LE(at + length, body.size());
      if (text) EXPECT_EQ(std::memcmp(body.data() + at, text, length), 0) << "text " << i;
      at += length;
    }
    // The lengths account for the whole body: no bytes are left over after the last text.
    EXPECT_EQ(at, body.size());

    std::vector<uint8_t> appended = {7, 8};
    ASSERT_TRUE(append_unit_type(*type, appended));
    std::vector<uint8_t> expected = {7, 8};
    const auto n = static_cast<uint32_t>(body.size());
    // The length is written highest byte first and does not count its own four bytes. A body of
    // 288 bytes, for example, gets 00 00 01 20.
    expected.insert(expected.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                     static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(appended, expected);
  }
  // For this type the move costs are the first text that is not null, so they start right behind
  // the fixed part.
  EXPECT_STREQ(reinterpret_cast<const char*>(encode_unit_type(cut).data() + UNIT_TYPE_FIXED_SIZE), "G[2]");

  // A text longer than any reader takes leaves the type without a form.
  UnitType too_long;
  // With its NUL this text takes WIRE_MAX_STRING + 1 bytes.
  const std::string description(WIRE_MAX_STRING, 'x');
  UnitType::set_string(too_long.description, description.c_str());
  EXPECT_TRUE(encode_unit_type(too_long).empty());
  std::vector<uint8_t> kept = {1, 2, 3};
  EXPECT_FALSE(append_unit_type(too_long, kept));
  // A refused append must leave the buffer as it was, without a stray length or half a record,
  // since it may already hold other records.
  EXPECT_EQ(kept, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PregamePackets, TerrainBodies) {
  TerrDB db;
  UnitType::set_string(db.db_name, "T");
  UnitType::set_string(db.icon_name, nullptr);
  db.lock = 3;
  std::vector<uint8_t> header = encode_terrain_db_header(db);
  // Two lengths, then the texts: the database name takes two bytes and the null icon name none.
  // The lock of 3 is not sent.
  EXPECT_EQ(header, hex("00000002 00000000 5400"));
  TerrDB back_db;
  back_db.lock = 4;
  ASSERT_EQ(decode_terrain_db_header(header.data(), header.size(), back_db), LobbyDecode::ok);
  EXPECT_EQ(back_db.lock, 0);
  EXPECT_STREQ(back_db.db_name, "T");
  EXPECT_EQ(back_db.icon_name, nullptr);

  TerrainCategory water('W', TCT_WATER, 4, 2, "Water", nullptr, {'W', CAT_BLANK}, "w.bmp", 1, 2, 3);
  std::vector<uint8_t> body = encode_terrain_category(water);
  // Four numbers, three colour bytes and a zero filler come before the text lengths. The sisters
  // are sent as the text "[W][CAT_BLANK]", 14 characters and a NUL, hence 0F. Four lengths from
  // offset 20 end at 36, where that text begins.
  EXPECT_EQ(slice(body, 0, 28), hex("00000057 00000000 00000004 00000002 010203 00 0000000F 00000006"));
  EXPECT_EQ(slice(body, 36, 15), std::vector<uint8_t>(std::begin("[W][CAT_BLANK]"), std::end("[W][CAT_BLANK]")));
  std::unique_ptr<TerrainCategory> back;
  ASSERT_EQ(decode_terrain_category(body.data(), body.size(), back), LobbyDecode::ok);
  EXPECT_EQ(back->id, 'W');
  // CAT_BLANK is written by name in the text and must come back as its number, 0xFFFF.
  EXPECT_EQ(back->sisters, (std::vector<uint16_t>{0x57, 0xFFFF}));
  EXPECT_EQ(back->red, 1);
  EXPECT_EQ(back->green, 2);
  EXPECT_EQ(back->blue, 3);
  EXPECT_STREQ(back->image_file, "w.bmp");
  EXPECT_EQ(back->description, nullptr);

  TerrainCategory blank(CAT_BLANK, TCT_OTHER, 0, 1, nullptr, nullptr, {}, nullptr, 0, 0, 0);
  EXPECT_EQ(slice(encode_terrain_category(blank), 0, 4), hex("0000FFFF"));
}

// The host's databases, sent record by record in the order of the lobby,
// rebuild databases that write the same files.
TEST(PregamePackets, DatabasesRebuildThroughTheLobbyBodies) {
  UnitDB units;
  ASSERT_EQ(load_unit_db(testbed("Unit/Testbed/UnitDB.ini").c_str(), units), UnitDbLoad::complete);
  ASSERT_FALSE(units.types.empty());
  // Gives at least one type entries in the lists that enrich fills, whatever the template database
  // leaves empty.
  enrich(*units.types.front());
  TerrDB terrain;
  ASSERT_EQ(load_terr_db(testbed("Terr/Testbed/TerrDB.ini").c_str(), terrain), TerrDbLoad::complete);

  UnitDB got_units;
  std::vector<uint8_t> body = encode_unit_db_header(units);
  ASSERT_EQ(decode_unit_db_header(body.data(), body.size(), got_units), LobbyDecode::ok);
  for (const auto& [number, set] : units.icon_sets) {
    body = encode_icon_set(*set);
    std::unique_ptr<IconSet> got;
    ASSERT_EQ(decode_icon_set(body.data(), body.size(), got), LobbyDecode::ok);
    // The number is copied before release, because got is null afterwards and could not be asked
    // for it.
    int32_t n = got->number;
    got_units.icon_sets[n] = got.release();
  }
  for (const UnitType* type : units.types) {
    body = encode_unit_type(*type);
    std::unique_ptr<UnitType> got;
    ASSERT_EQ(decode_unit_type(body.data(), body.size(), got), LobbyDecode::ok);
    EXPECT_EQ(encode_unit_type(*got), body);
    // release hands the decoded object over to the database. Adding in the order of sending keeps
    // the types in the host's order, which the file comparison depends on.
    got_units.add_type(got.release());
  }
  TerrDB got_terrain;
  body = encode_terrain_db_header(terrain);
  ASSERT_EQ(decode_terrain_db_header(body.data(), body.size(), got_terrain), LobbyDecode::ok);
  for (const TerrainCategory* category : terrain.categories) {
    body = encode_terrain_category(*category);
    std::unique_ptr<TerrainCategory> got;
    ASSERT_EQ(decode_terrain_category(body.data(), body.size(), got), LobbyDecode::ok);
    got_terrain.add_category(got.release());
  }

  testsupport::TempDir dir;
  // Both databases go through the same writer, so comparing the two files covers all the fields
  // that the file format holds.
  ASSERT_TRUE(write_unit_db(dir.file("sent_units.ini").c_str(), units));
  ASSERT_TRUE(write_unit_db(dir.file("got_units.ini").c_str(), got_units));
  EXPECT_EQ(testsupport::read_file(dir.file("got_units.ini")), testsupport::read_file(dir.file("sent_units.ini")));
  ASSERT_TRUE(write_terr_db(dir.file("sent_terrain.ini").c_str(), terrain));
  ASSERT_TRUE(write_terr_db(dir.file("got_terrain.ini").c_str(), got_terrain));
  EXPECT_EQ(testsupport::read_file(dir.file("got_terrain.ini")),
            testsupport::read_file(dir.file("sent_terrain.ini")));
  // The lock is checked separately, because it does not travel in the header.
  EXPECT_EQ(got_units.lock, 0);
  EXPECT_EQ(got_terrain.lock, 0);
}

TEST(PregamePackets, LoginStatusAndTexts) {
  LoginRequest login;
  login.m_network_version = 105;
  login.m_seat_name = "Al";
  login.m_scrambled_password = {1, 2, 3};
  login.m_game_password = "pw";
  std::vector<uint8_t> body = encode_login_packet(login);
  // Version 0x69 is 105. Three lengths follow, then the seat name, the scrambled password and the
  // game password. The scrambled block is counted bytes without a NUL, while both names count
  // theirs: "Al" takes 3.
  EXPECT_EQ(body, hex("00000069 00000003 00000003 00000003 416C00 010203 707700"));
  LoginRequest back;
  ASSERT_TRUE(decode_login_packet(body.data(), body.size(), back));
  EXPECT_EQ(back, login);

  // The seat password travels scrambled under the seat name.
  login.m_seat_name = "Nadia";
  login.m_scrambled_password = scramble_password("Nadia", "secret");
  // back still holds "pw" from the first decode, so the null check below shows that decoding
  // clears an old game password.
  login.m_game_password = nullptr;
  body = encode_login_packet(login);
  ASSERT_TRUE(decode_login_packet(body.data(), body.size(), back));
  EXPECT_TRUE(back.m_game_password.is_null());
  // The seat name from the same body is the key. The receiver needs nothing else to recover the
  // password, and a changed name would give other characters.
  OwnedString password =
      unscramble_password(back.m_seat_name.get(), back.m_scrambled_password.data(), back.m_scrambled_password.size());
  EXPECT_STREQ(password.get(), "secret");

  EXPECT_EQ(encode_u32_packet(7), hex("00000007"));
  int32_t status = 0;
  EXPECT_TRUE(decode_u32_packet(hex("00000007").data(), 4, status));
  EXPECT_EQ(status, 7);
  // The size must be exactly four: a fifth byte is refused, not ignored.
  EXPECT_FALSE(decode_u32_packet(hex("0000000700").data(), 5, status));

  EXPECT_EQ(encode_text_packet("ok"), hex("00000003 6F6B00"));
  EXPECT_EQ(encode_string_packet(nullptr), hex("00000000"));
  OwnedString text;
  std::vector<uint8_t> ok = hex("00000003 6F6B00");
  ASSERT_TRUE(decode_text_packet(ok.data(), ok.size(), text));
  EXPECT_STREQ(text.get(), "ok");
}

TEST(PregamePackets, FileRequests) {
  EXPECT_EQ(encode_file_request("a.bmp"), hex("00000006 612E626D7000"));
  OwnedString name;
  std::vector<uint8_t> body = hex("00000006 612E626D7000");
  ASSERT_EQ(decode_file_request(body.data(), body.size(), name), LobbyDecode::ok);
  EXPECT_STREQ(name.get(), "a.bmp");

  for (const char* bad : {"..\\Data\\Properties.ini", "a/b", "c:x", "..", ".", "", "a\tb"}) {
    EXPECT_TRUE(encode_file_request(bad).empty()) << bad;
    OwnedString s(bad);
    // The encoder refuses these names, so the body is put together by hand with room for the
    // length and the text. Only in this way does the decoder get to see them.
    std::vector<uint8_t> hostile(4 + s.wire_size());
    WireWriter w(hostile.data(), hostile.size());
    w.str(s);
    // The body itself is well formed, so the result is bad_name and not malformed. This lets the
    // host tell a refused name from a broken packet.
    EXPECT_EQ(decode_file_request(hostile.data(), hostile.size(), name), LobbyDecode::bad_name) << bad;
    // The name as read, so the host can answer it as missing.
    EXPECT_EQ(std::string(name.get() ? name.get() : ""), bad);
  }
  // The answer for a file that is not served: the name as asked, no bytes.
  EXPECT_EQ(encode_missing_file("../x"), hex("00000005 00000000 2e2e2f7800"));
  // An empty name still has length 1 for its NUL. The second number is the byte count of the file,
  // 0.
  EXPECT_EQ(encode_missing_file(""), hex("00000001 00000000 00"));
}

TEST(PregamePackets, FileTransfers) {
  testsupport::TempDir host, client;
  // The length is given explicitly because the content has a NUL inside: taken as a C string it
  // would stop after "RIFF".
  testsupport::write_file(host.file("boom.wav"), std::string("RIFF\0data", 9));
  PendingFileRequests pending;

  std::vector<uint8_t> body = encode_file_transfer(host.path().c_str(), "boom.wav");
  // The name length comes first, then the file size. Both are 9 here: "boom.wav" with its NUL, and
  // nine bytes of content.
  EXPECT_EQ(slice(body, 0, 8), hex("00000009 00000009"));
  // Not asked for: refused, nothing written.
  EXPECT_EQ(decode_file_transfer(client.path().c_str(), body.data(), body.size(), pending),
            FileTransferResult::not_requested);
  EXPECT_EQ(folder_file_size(client.path().c_str(), "boom.wav"), 0u);

  // A request is recorded for one folder and name, and storing the file uses it up. That is why
  // pending is empty afterwards and the same body is refused the second time.
  pending.expect(client.path(), "boom.wav");
  EXPECT_EQ(decode_file_transfer(client.path().c_str(), body.data(), body.size(), pending),
            FileTransferResult::stored);
  EXPECT_EQ(testsupport::read_file(client.file("boom.wav")), std::string("RIFF\0data", 9));
  EXPECT_TRUE(pending.empty());
  // Answered once only.
  EXPECT_EQ(decode_file_transfer(client.path().c_str(), body.data(), body.size(), pending),
            FileTransferResult::not_requested);

  // A file the host lacks travels with count 0 and creates nothing.
  body = encode_file_transfer(host.path().c_str(), "x.wav");
  EXPECT_EQ(body, hex("00000006 00000000 782E77617600"));
  pending.expect(client.path(), "x.wav");
  EXPECT_EQ(decode_file_transfer(client.path().c_str(), body.data(), body.size(), pending),
            FileTransferResult::missing);
  EXPECT_EQ(folder_file_size(client.path().c_str(), "x.wav"), 0u);
  EXPECT_FALSE(testsupport::read_file(client.file("x.wav")).size());

  // A name that is not plain is refused even when something of that name was asked for.
  std::vector<uint8_t> hostile = hex("00000009 00000001 2E2E2F612E747874 00 41");
  // Recording the request first rules out not_requested as the reason for the refusal: the name
  // check must hold by itself.
  pending.expect(client.path(), "../a.txt");
  EXPECT_EQ(decode_file_transfer(client.path().c_str(), hostile.data(), hostile.size(), pending),
            FileTransferResult::bad_name);
  EXPECT_EQ(folder_file_size(client.path().c_str(), "../a.txt"), 0u);
  // The host file exists one level below the requested path, yet the answer carries no content:
  // two numbers and 12 bytes for "../boom.wav" with its NUL.
  EXPECT_TRUE(encode_file_transfer(host.path().c_str(), "../boom.wav").size() == 4 + 4 + 12);

  // Announces 16 bytes of content for the file "a" but brings only one.
  std::vector<uint8_t> short_file = hex("00000002 00000010 6100 41");
  pending.expect(client.path(), "a");
  EXPECT_EQ(decode_file_transfer(client.path().c_str(), short_file.data(), short_file.size(), pending),
            FileTransferResult::malformed);
}

TEST(PregamePackets, RecordNamesMustBePlain) {
  UnitDB db;
  UnitType::set_string(db.icon_name, "..\\..\\Data");
  // The encoder writes such names without complaint, so the decoder on the receiving side is what
  // refuses them.
  std::vector<uint8_t> header = encode_unit_db_header(db);
  UnitDB target;
  EXPECT_EQ(decode_unit_db_header(header.data(), header.size(), target), LobbyDecode::bad_name);
  EXPECT_EQ(target.icon_name, nullptr);

  IconSet set(1, "ok.bmp");
  // The set's own image is plain. The bad name sits in an efficiency entry, so those must be
  // checked as well.
  set.efficiency.emplace_back("a/b.bmp", nullptr, 1);
  std::vector<uint8_t> icon = encode_icon_set(set);
  std::unique_ptr<IconSet> got_set;
  EXPECT_EQ(decode_icon_set(icon.data(), icon.size(), got_set), LobbyDecode::bad_name);
  EXPECT_FALSE(got_set);

  UnitType t;
  UnitType::set_string(t.fire_sound, "c:boom.wav");
  std::vector<uint8_t> type = encode_unit_type(t);
  std::unique_ptr<UnitType> got_type;
  EXPECT_EQ(decode_unit_type(type.data(), type.size(), got_type), LobbyDecode::bad_name);

  TerrainCategory c('G', TCT_LAND, 0, 1, "G", nullptr, {}, "..", 0, 0, 0);
  std::vector<uint8_t> category = encode_terrain_category(c);
  std::unique_ptr<TerrainCategory> got_category;
  EXPECT_EQ(decode_terrain_category(category.data(), category.size(), got_category), LobbyDecode::bad_name);

  TerrDB terr;
  UnitType::set_string(terr.icon_name, "a:b");
  std::vector<uint8_t> terr_header = encode_terrain_db_header(terr);
  TerrDB got_terr;
  EXPECT_EQ(decode_terrain_db_header(terr_header.data(), terr_header.size(), got_terr), LobbyDecode::bad_name);
}

// Every body cut short or padded is malformed and changes nothing.
TEST(PregamePackets, TruncatedAndPaddedBodiesAreRefused) {
  UnitDB db;
  UnitType::set_string(db.db_name, "Units");
  UnitType::set_string(db.icon_name, "U");
  IconSet set(1, "a.bmp");
  set.efficiency.emplace_back("c", "d", 50);
  UnitType type;
  enrich(type);
  TerrDB terr;
  UnitType::set_string(terr.db_name, "T");
  TerrainCategory category('W', TCT_WATER, 0, 1, "Water", "Wet", {'W'}, "w.bmp", 1, 2, 3);
  LoginRequest login{105, "Al", {1, 2}, "pw"};

  // The lambdas give all decoders one signature and a new output object per call, so no attempt
  // sees leftovers from the one before.
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
    std::function<bool(const std::vector<uint8_t>&)> decodes;
  } cases[] = {
      {"unit db header", encode_unit_db_header(db),
       [](const std::vector<uint8_t>& b) {
         UnitDB out;
         return decode_unit_db_header(b.data(), b.size(), out) == LobbyDecode::ok;
       }},
      {"icon set", encode_icon_set(set),
       [](const std::vector<uint8_t>& b) {
         std::unique_ptr<IconSet> out;
         return decode_icon_set(b.data(), b.size(), out) == LobbyDecode::ok;
       }},
      {"unit type", encode_unit_type(type),
       [](const std::vector<uint8_t>& b) {
         std::unique_ptr<UnitType> out;
         return decode_unit_type(b.data(), b.size(), out) == LobbyDecode::ok;
       }},
      {"terrain db header", encode_terrain_db_header(terr),
       [](const std::vector<uint8_t>& b) {
         TerrDB out;
         return decode_terrain_db_header(b.data(), b.size(), out) == LobbyDecode::ok;
       }},
      {"terrain category", encode_terrain_category(category),
       [](const std::vector<uint8_t>& b) {
         std::unique_ptr<TerrainCategory> out;
         return decode_terrain_category(b.data(), b.size(), out) == LobbyDecode::ok;
       }},
      {"login", encode_login_packet(login),
       [](const std::vector<uint8_t>& b) {
         LoginRequest out;
         return decode_login_packet(b.data(), b.size(), out);
       }},
      {"text", encode_text_packet("hello"),
       [](const std::vector<uint8_t>& b) {
         OwnedString out;
         return decode_text_packet(b.data(), b.size(), out);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The full body has to decode first, or the failures of its prefixes would prove nothing.
    ASSERT_TRUE(c.decodes(c.body));
    for (std::size_t n = 0; n < c.body.size(); ++n) ASSERT_FALSE(c.decodes(slice(c.body, 0, n))) << n;
    std::vector<uint8_t> padded = c.body;
    // One extra zero byte is enough: a decoder has to use up the body exactly, not just find all
    // its fields.
    padded.push_back(0);
    EXPECT_FALSE(c.decodes(padded));
  }

  // A refused header leaves the database as it was.
  UnitDB target;
  target.bomb = 42;
  // The full body is 72 bytes: 64 of numbers, 6 for "Units" and 2 for "U". The cut at 70 leaves
  // all the numbers and the first name readable and loses only the icon name. bomb must keep its
  // 42 even so, which means nothing may be stored until the whole body has been read.
  std::vector<uint8_t> cut = slice(encode_unit_db_header(db), 0, 70);
  EXPECT_EQ(decode_unit_db_header(cut.data(), cut.size(), target), LobbyDecode::malformed);
  EXPECT_EQ(target.bomb, 42);
}

TEST(PregamePackets, OversizedLengthsAreRefused) {
  struct Case {
    const char* name;
    const char* body;
  } cases[] = {
      {"text length beyond the body", "7FFFFFFF 41 00"},
      {"text length beyond the cap", "FFFFFFFF"},
      {"text without its NUL", "00000002 4142"},
      {"login password count beyond the body", "00000069 00000000 7FFFFFFF 00000000 00"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = hex(c.body);
    OwnedString text;
    LoginRequest login;
    // Each body goes to both decoders and neither may accept it, whichever of the two it was made
    // for.
    EXPECT_FALSE(decode_text_packet(b.data(), b.size(), text) || decode_login_packet(b.data(), b.size(), login))
        << c.name;
  }
  // Set number 1 without images, then a count of 2,147,483,647 efficiency entries with no bytes
  // behind it.
  std::vector<uint8_t> icon = hex("00000001 00000000 00000000 7FFFFFFF");
  std::unique_ptr<IconSet> set;
  EXPECT_EQ(decode_icon_set(icon.data(), icon.size(), set), LobbyDecode::malformed);
  std::vector<uint8_t> type(UNIT_TYPE_FIXED_SIZE, 0);
  // This is the highest byte of the length, so the first text claims 0x7F000000 bytes in a body
  // that ends with the fixed part.
  type[212] = 0x7F;  // first text length
  std::unique_ptr<UnitType> t;
  EXPECT_EQ(decode_unit_type(type.data(), type.size(), t), LobbyDecode::malformed);
}

TEST(PregamePackets, FolderFileHelpers) {
  testsupport::TempDir dir;
  ASSERT_TRUE(write_folder_file(dir.path().c_str(), "f.bin", 3, hex("010203").data()));
  EXPECT_EQ(folder_file_size(dir.path().c_str(), "f.bin"), 3u);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(read_folder_file(bytes, dir.path().c_str(), "f.bin"), 3u);
  EXPECT_EQ(bytes, hex("010203"));
  // The element type is spelled out because a bare list that mixes string literals with nullptr
  // has no single type to deduce.
  for (const char* bad : std::initializer_list<const char*>{"../f.bin", "sub\\f.bin", "..", nullptr}) {
    EXPECT_EQ(folder_file_size(dir.path().c_str(), bad), 0u);
    EXPECT_EQ(read_folder_file(bytes, dir.path().c_str(), bad), 0u);
    EXPECT_FALSE(write_folder_file(dir.path().c_str(), bad, 3, hex("010203").data()));
  }
  // The nines show how far pack_string writes: "ab" takes three bytes with its NUL, and the fourth
  // must stay 9. A null string counts as 0 bytes, not even a NUL.
  uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(pack_string(out, "ab"), 3);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 9);
  EXPECT_EQ(pack_string(out, nullptr), 0);
}

}  // namespace
