// Archive records: every record code round trip, the stored losses, the byte
// examples, the events that are not recorded, and hostile record bodies.
#include <gtest/gtest.h>

#include <cstdio>

#include "packets/archive_records.h"
#include "tests/packets/record_samples.h"
#include "tests/packets/samples.h"

using samples::hex;

namespace {

// The size is taken from the body, so a damaged body still has a matching rsize and must be
// refused by the parsing of its contents.
ArchiveRecord make_record(uint8_t code, const std::vector<uint8_t>& body) {
  ArchiveRecord r;
  r.code = code;
  r.rsize = static_cast<int32_t>(body.size());
  r.data = body;
  return r;
}

std::unique_ptr<GameEvent> round_trip(const GameEvent& e) { return record_to_event(event_to_record(e)); }

// Gives null if the record yields no event or one of another class. Ownership is released only
// after the cast has succeeded, so an event of the wrong class is still freed by back.
template <class T>
std::unique_ptr<T> round_trip_as(const GameEvent& e) {
  std::unique_ptr<GameEvent> back = round_trip(e);
  T* typed = dynamic_cast<T*>(back.get());
  if (!typed) return nullptr;
  (void)back.release();
  return std::unique_ptr<T>(typed);
}

TEST(ArchiveRecords, EveryRecordCodeRoundTrips) {
  // Unit names are looked up in the type database while decoding, and this object provides it for
  // as long as it is in scope.
  recsamples::TypeNames names;
  for (auto& [name, event, code] : recsamples::recorded_events()) {
    SCOPED_TRACE(name);
    ArchiveRecord record = event_to_record(*event);
    // A writer and reader sharing the same wrong code would still round trip, so the code is
    // compared with the sample's own.
    EXPECT_EQ(record.code, code);
    EXPECT_EQ(static_cast<std::size_t>(record.rsize), record.data.size());
    std::unique_ptr<GameEvent> back = record_to_event(record);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *event);
  }
}

TEST(ArchiveRecords, RecordFileKeepsEveryRecord) {
  recsamples::TypeNames names;
  // The header goes through the same writer and reader as the event records, at the front of the
  // file.
  std::vector<ArchiveRecord> records{record_file_header()};
  for (auto& named : recsamples::recorded_events()) records.push_back(event_to_record(*named.event));

  std::FILE* f = std::tmpfile();
  ASSERT_TRUE(f);
  for (const ArchiveRecord& r : records) ASSERT_TRUE(write_archive_record(f, r));
  std::rewind(f);
  for (const ArchiveRecord& r : records) {
    ArchiveRecord back;
    ASSERT_TRUE(read_archive_record(f, back));
    EXPECT_EQ(back.code, r.code);
    EXPECT_EQ(back.data, r.data);
  }
  // Reading at the end of the file must fail and leave an empty record, which is how a reading
  // loop can tell that it is done.
  ArchiveRecord end;
  EXPECT_FALSE(read_archive_record(f, end));
  EXPECT_TRUE(end.is_none());
  std::fclose(f);
}

TEST(ArchiveRecords, HeaderRecordBytes) {
  std::FILE* f = std::tmpfile();
  ASSERT_TRUE(f);
  ASSERT_TRUE(write_archive_record(f, record_file_header()));
  std::rewind(f);
  std::vector<uint8_t> bytes(9);
  ASSERT_EQ(std::fread(bytes.data(), 1, 9, f), 9u);
  // One code byte 0x27 (39), then the body size 4 as a big-endian 32-bit number, then the four
  // body bytes.
  EXPECT_EQ(bytes, hex("27 00000004 00000064"));
  std::fclose(f);
  // The header is no event.
  EXPECT_FALSE(record_to_event(record_file_header()));
}

TEST(ArchiveRecords, ByteExamples) {
  // The body is the player in 16 bits, the unit id in 32, the mask of marked fields and then the
  // values of those fields, here a single byte for the capital flag.
  UnitUpdateEvent capital(2, 7);
  capital.mark(UPDATE_CAPITAL);
  capital.m_capital = true;
  EXPECT_EQ(event_to_record(capital).data, hex("0002 00000007 00000800 01"));

  // An update without locations still makes a record with a count of 0, unlike a unit update with
  // nothing to store, which gives none.
  LocationUpdateEvent empty(2);
  EXPECT_EQ(event_to_record(empty).data, hex("0002 00000000"));

  auto squares = recsamples::location_update(3);
  EXPECT_EQ(event_to_record(*squares).data,
            hex("0003 00000002  0001 0002 0003 0004  0047 FFFF  001E 0000  0B 04"));

  ValueEvent won(EVENT_PLAYER_WON, 1, 2);
  ArchiveRecord r = event_to_record(won);
  EXPECT_EQ(r.code, 28);
  EXPECT_EQ(r.data, hex("0001 0002"));

  TreatyEvent broken(EVENT_TREATY_BROKEN, 1, 2, TREATY_TEAMS, 3);
  EXPECT_EQ(event_to_record(broken).data, hex("0001 0003 0002 05"));

  // The id 21 is written as 0x15, and the body ends after two single bytes without any trace of
  // the name.
  SightingDeathEvent death(1, 21, DEATH_CAPTURED, 4, "Tiger");
  EXPECT_EQ(event_to_record(death).data, hex("0001 00000015 04 05"));
}

TEST(ArchiveRecords, StoredLosses) {
  recsamples::TypeNames names;

  // Only the low 16 bits are stored: 70000 - 65536 = 4464.
  ValueEvent bonus(EVENT_SUPPLY_BONUS, 2, 70000);
  EXPECT_EQ(round_trip_as<ValueEvent>(bonus)->m_value, 4464);

  // u16 player fields keep "nobody".
  TurnEvent turn(EVENT_TURN_BEGINS, 2, 7, -1, {}, {});
  EXPECT_EQ(round_trip_as<TurnEvent>(turn)->m_active_player, -1);

  // The owner is stored in one byte, with 255 meaning nobody. So 300 comes back as 300 - 256 = 44,
  // and both 255 and -1 come back as -1.
  struct OwnerCase {
    int32_t owner, back;
  } owners[] = {{3, 3}, {255, -1}, {300, 44}, {-1, -1}};
  for (const OwnerCase& c : owners) {
    UnitUpdateEvent u(2, 7);
    u.mark(UPDATE_OWNER);
    u.m_owner = c.owner;
    EXPECT_EQ(round_trip_as<UnitUpdateEvent>(u)->m_owner, c.back) << c.owner;
  }

  // A score event keeps the full value, while the snapshot below cuts the same score to 16 bits.
  ScoreEvent score(2, {{0, 100000}}, 0);
  EXPECT_EQ(round_trip_as<ScoreEvent>(score)->m_scores.at(0), 100000);

  auto snap = recsamples::snapshot();
  // The scores come back as unsigned 16-bit values: 100000 - 65536 = 34464 and 65536 - 5 = 65531.
  snap->m_scores = {{0, 100000}, {1, -5}};
  auto snap_back = round_trip_as<GameSnapshot>(*snap);
  ASSERT_TRUE(snap_back);
  EXPECT_EQ(snap_back->m_scores.at(0), 34464);
  EXPECT_EQ(snap_back->m_scores.at(1), 65531);

  // Names of deaths, orders, map notes and reports are not carried.
  SightingDeathEvent death(2, 21, DEATH_CAPTURED, 4, "Tiger");
  EXPECT_TRUE(round_trip_as<SightingDeathEvent>(death)->m_actor_name.is_null());
  snap->m_map_notes.push_back(MapNote(0, MapLoc(1, 2), "ab"));
  snap->m_summary_text = "summary";
  snap->m_map_labels[MapLoc(4, 7).key()] = "Bay";
  snap_back = round_trip_as<GameSnapshot>(*snap);
  EXPECT_TRUE(snap_back->m_map_notes.empty());
  EXPECT_TRUE(snap_back->m_summary_text.is_null());
  EXPECT_TRUE(snap_back->m_map_labels.empty());

  // An own unit comes back with its type's name, no orders or experience points.
  auto unit = recsamples::own_unit();
  unit->m_name = "Brigade";
  unit->m_exp_points = 6;
  unit->m_prod_text = "Producing";
  unit->m_orders.push_back(std::make_unique<UnitOrder>(ORDER_SENTRY));
  // The unit is moved into the event, so the comparison below needs a fresh sample. That sample
  // also stands for the state without the changes made above.
  NewUnitEvent made(2, std::move(unit), NEW_UNIT_PRODUCED, 3, 2);
  auto made_back = round_trip_as<NewUnitEvent>(made);
  ASSERT_TRUE(made_back);
  EXPECT_TRUE(*made_back->m_unit == *recsamples::own_unit());
}

// A map of columns without rows reads back as those empty columns, which the
// writer takes again.
TEST(ArchiveRecords, SnapshotOfNoRowsRoundTrips) {
  recsamples::TypeNames names;
  auto snap = recsamples::snapshot();
  snap->m_width = 3;
  snap->m_height = 0;
  snap->allocate_terrain(3, 0, 0);
  ArchiveRecord record = event_to_record(*snap);
  ASSERT_FALSE(record.data.empty());
  auto back = round_trip_as<GameSnapshot>(*snap);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_terrain.size(), 3u);
  // Encoding the decoded snapshot again must give the same bytes, which shows that the three empty
  // columns are kept as a width and not dropped.
  EXPECT_EQ(event_to_record(*back).data, record.data);
}

TEST(ArchiveRecords, OtherTurnIsReadOnly) {
  TurnEvent other(EVENT_OTHER_TURN, 2, 7, 1, {}, {});
  EXPECT_TRUE(event_to_record(other).is_none());
  // Player 2, turn 7 and active player 1, followed by two zero counts for the two empty lists. The
  // bytes are written by hand because the writer gives no record for this event.
  auto back = record_to_event(make_record(REC_OTHER_TURN, hex("0002 00000007 0001 00000000 00000000")));
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == other);
}

TEST(ArchiveRecords, EventsWithoutRecord) {
  for (int type : {3, 10, 13, 14, 21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 37, 38, 39, 40, 41})
    EXPECT_EQ(record_code_of_event_type(type), REC_NONE) << type;

  // A recipient of -1 gives no record. Decoding the resulting empty record must in turn give no
  // event.
  ValueEvent nobody(EVENT_PLAYER_WON, -1, 2);
  EXPECT_TRUE(event_to_record(nobody).is_none());
  EXPECT_FALSE(record_to_event(event_to_record(nobody)));

  // Neither of these two fields is carried by a record, so no mask bit is left. The reader refuses
  // an empty mask, so the writer must not produce one.
  UnitUpdateEvent moves(2, 7);
  moves.mark(UPDATE_MOVES);
  moves.mark(UPDATE_NAME);
  EXPECT_TRUE(event_to_record(moves).is_none());

  GameEvent out_of_range(42, 1);
  EXPECT_TRUE(event_to_record(out_of_range).is_none());
  // An event whose object is not of its type's class.
  GameEvent plain(EVENT_SIGHTING_LOST, 1);
  EXPECT_TRUE(event_to_record(plain).is_none());
}

TEST(ArchiveRecords, RelationsComeBackAsTeamLists) {
  // The event holds lists of players by team, with players 0 and 2 together and player 1 alone,
  // and this grouping must survive the trip.
  RelationsEvent teams(EVENT_RELATIONS, 2, TeamLists{{0, 2}, {1}});
  ArchiveRecord r = event_to_record(teams);
  EXPECT_EQ(r.code, REC_RELATIONS);
  auto back = record_to_event(r);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_event_type, EVENT_RELATIONS);
  EXPECT_TRUE(*back == teams);
}

TEST(ArchiveRecords, TurnReportLeavesOutEmptySubEvents) {
  recsamples::TypeNames names;
  auto report = recsamples::turn_report();
  // The untouched twin shows what should be left once the additions below are dropped.
  auto expected = recsamples::turn_report();
  // A sub-event for player -1 and a unit update with only moves have no record of their own, so
  // the report must skip both without counting them.
  report->m_updates.m_events.push_back(std::make_unique<SightingLostEvent>(-1, 5));
  auto nothing = std::make_unique<UnitUpdateEvent>(2, 9);
  nothing->mark(UPDATE_MOVES);
  report->m_updates.push(std::move(nothing));
  // Pending gifts and alerted ids are not written either, so they add no bytes and are missing
  // after decoding.
  report->m_pending_gifts.push_back(recsamples::own_unit(44));
  report->m_alerted_ids = {7};

  ArchiveRecord r = event_to_record(*report);
  EXPECT_EQ(r.data.size(), event_to_record(*expected).data.size());
  auto back = record_to_event(r);
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == *expected);
}

TEST(ArchiveRecords, UnitWithTypeMissingFromDatabaseHasNoName) {
  auto unit = recsamples::own_unit();
  unit->m_type = BasicId("ZZ");
  SightingEvent seen(2, *recsamples::sighting());
  seen.m_unit->m_type = BasicId("ZZ");
  {
    // The block ends the life of the database before the second half, which decodes without one.
    // An unknown type and a missing database both lead to a null name, not to a refused record.
    recsamples::TypeNames names;  // knows IN and CI only
    auto back = round_trip_as<SightingEvent>(seen);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->m_unit->m_name.is_null());
  }
  // No database at all.
  NewUnitEvent made(2, std::move(unit), NEW_UNIT_PRODUCED, 3, 2);
  auto back = round_trip_as<NewUnitEvent>(made);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->m_unit->m_name.is_null());
  // The type code itself is stored in the record, so it survives even where no name can be found
  // for it.
  EXPECT_EQ(back->m_unit->m_type, BasicId("ZZ"));
}

TEST(ArchiveRecords, RecordsThatGiveNoEvent) {
  ArchiveRecord none;
  EXPECT_FALSE(record_to_event(none));
  // The body is a valid one for a lost sighting, as the last check shows. The refusals before it
  // are therefore due to the code or the size alone.
  std::vector<uint8_t> body = hex("0002 00000015");
  for (uint8_t code : {0, 1, 15, 39, 40, 255}) EXPECT_FALSE(record_to_event(make_record(code, body))) << int(code);
  ArchiveRecord wrong_size = make_record(REC_SIGHTING_LOST, body);
  // The body has 6 bytes, so a size of 5 disagrees with the data.
  wrong_size.rsize = 5;
  EXPECT_FALSE(record_to_event(wrong_size));
  EXPECT_TRUE(record_to_event(make_record(REC_SIGHTING_LOST, body)));
}

TEST(ArchiveRecords, TruncatedOrPaddedBodiesAreRefused) {
  recsamples::TypeNames names;
  for (auto& [name, event, code] : recsamples::recorded_events()) {
    SCOPED_TRACE(name);
    ArchiveRecord whole = event_to_record(*event);
    // Every proper prefix but the empty one is tried, so a cut inside any field or between two
    // fields has to be noticed.
    for (std::size_t n = 1; n < whole.data.size(); ++n) {
      std::vector<uint8_t> cut(whole.data.begin(), whole.data.begin() + static_cast<std::ptrdiff_t>(n));
      ASSERT_FALSE(record_to_event(make_record(whole.code, cut))) << n;
    }
    std::vector<uint8_t> padded = whole.data;
    // One extra byte must also be refused: a body has to be used up exactly.
    padded.push_back(0);
    EXPECT_FALSE(record_to_event(make_record(whole.code, padded)));
  }
}

TEST(ArchiveRecords, HostileCountsAndMasksAreRefused) {
  // Each body breaks one rule of the format. 0x3E9 is a width of 1001, one more than the 0x3E8 =
  // 1000 that the grid case uses, and that grid would need a million squares from the few bytes
  // left. Counts such as FFFFFFF0 are negative when read as signed numbers, so they have to be
  // refused like the huge ones.
  struct Case {
    const char* name;
    uint8_t code;
    const char* body;
  } cases[] = {
      {"location count beyond the body", REC_LOCATION_UPDATE, "0002 7FFFFFFF 0001 0002"},
      {"weather count beyond the body", REC_TURN_BEGINS, "0002 00000001 0001 FFFFFFFF"},
      {"mask bit no writer sets", REC_UNIT_UPDATE, "0002 00000007 00000008 00"},
      {"mask above the known bits", REC_UNIT_UPDATE, "0002 00000007 00040000"},
      {"empty mask", REC_UNIT_UPDATE, "0002 00000007 00000000"},
      {"cargo count beyond the body", REC_UNIT_UPDATE, "0002 00000007 00000040 FFFFFFF0"},
      {"string longer than the body", REC_PLAYER_INFO, "0002 0001 03 00010000 41 00"},
      {"string without its NUL", REC_PLAYER_INFO, "0002 0001 03 00000002 4142 0064 0064 0064 000000 000000"},
      {"snapshot wider than a map", REC_SNAPSHOT, "0001 00000001 000003E9 00000001 00 00"},
      {"snapshot of negative height", REC_SNAPSHOT, "0001 00000001 00000001 FFFFFFFF 00 00"},
      {"snapshot grid beyond the body", REC_SNAPSHOT, "0001 00000001 000003E8 000003E8 00 00 0000"},
      {"sub-event of a type without a body", REC_TURN_REPORT,
       "0002 00000008 00000000 00000000 00000000 00000000 00000000 00000001 0C 0002 00000007"},
      {"unit flag byte 0x80", REC_SIGHTING,
       "0002 00000001 0001 0001 FFFFFFFF 00000000 80 00 03 494E FFFF 0064 0000 0000 0000 0000 0000 FFFFFFFF"},
  };
  for (const Case& c : cases) EXPECT_FALSE(record_to_event(make_record(c.code, hex(c.body)))) << c.name;
}

TEST(ArchiveRecords, RecordFileReaderBoundsTheSize) {
  // The code byte is followed by a signed 32-bit size. 0x10 promises 16 bytes where only 6 follow,
  // FFFFFFFF is -1, and the last case has just two of the four size bytes.
  struct Case {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"size beyond the file", "12 00000010 0002 00000015"},
      {"size beyond the cap", "12 7FFFFFFF"},
      {"negative size", "12 FFFFFFFF"},
      {"cut inside the size", "12 0000"},
  };
  for (const Case& c : cases) {
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(f);
    std::vector<uint8_t> bytes = hex(c.bytes);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    ArchiveRecord r;
    EXPECT_FALSE(read_archive_record(f, r)) << c.name;
    // A failed read must not leave a half-filled record behind, so the result has to count as
    // none.
    EXPECT_TRUE(r.is_none()) << c.name;
    std::fclose(f);
  }
}

}  // namespace
