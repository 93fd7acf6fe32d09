// Archive records: the compact stored form of the events of a recorded game,
// one record code per kind of event. The engine spills them to its record file
// and copies that into saved games; the game viewer turns them back into
// events. The stored form loses what it does not carry (unit names, orders,
// values wider than their field); recordings rely on it staying as it is.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "Source/game_event.h"

enum RecordCode : uint8_t {
  REC_NONE = 0,
  REC_UNIT_UPDATE = 16,
  REC_SIGHTING = 17,
  REC_SIGHTING_LOST = 18,
  REC_SIGHTING_DEATH = 19,
  REC_LOCATION_UPDATE = 20,
  REC_TURN_BEGINS = 21,
  REC_CONTINUE_TURN = 22,
  REC_OTHER_TURN = 23,  // read only, never written
  REC_SNAPSHOT = 24,
  REC_TURN_REPORT = 25,
  REC_NEW_UNIT = 26,
  REC_UNIT_DEATH = 27,
  REC_PLAYER_WON = 28,
  REC_PLAYER_LOST = 29,
  REC_GAME_OVER = 30,
  REC_PLAYER_RESIGNED = 31,
  REC_PLAYER_ABDICATED = 32,
  REC_SUPPLY_BONUS = 33,
  REC_SCORE = 34,
  REC_TREATY_BROKEN = 35,
  REC_TREATY_ENTERED = 36,
  REC_PLAYER_INFO = 37,
  REC_RELATIONS = 38,
  REC_FILE_HEADER = 39,  // "'": the first record of the record file
};

// Unit update field mask of record code 16.
enum RecordUpdateMask : uint32_t {
  REC_MASK_OWNER = 0x1,
  REC_MASK_TYPE = 0x2,
  REC_MASK_HITS = 0x4,
  REC_MASK_HOST = 0x20,
  REC_MASK_CARGO = 0x40,
  REC_MASK_LOC = 0x100,
  REC_MASK_PROD_EFF = 0x200,
  REC_MASK_SPECIALTY = 0x400,
  REC_MASK_CAPITAL = 0x800,
  REC_MASK_EXP_LEVEL = 0x1000,
  REC_MASK_COMBAT_EFF = 0x2000,
  REC_MASK_LEVEL = 0x4000,
  REC_MASK_DUG_IN = 0x8000,
  REC_MASK_LANDED = 0x10000,
  REC_MASK_SEEN_TURN = 0x20000,
};

// Square flags of record code 20.
inline constexpr uint8_t REC_SQUARE_ROAD = 0x01;
inline constexpr uint8_t REC_SQUARE_MINE_KNOWN = 0x02;
inline constexpr uint8_t REC_SQUARE_MINE = 0x04;
inline constexpr uint8_t REC_SQUARE_WASTELAND = 0x08;

// A body larger than this is not read from a record file.
inline constexpr uint32_t REC_MAX_BODY_SIZE = 64u << 20;

// One record. code 0, rsize 0 or no data stands for nothing recorded.
struct ArchiveRecord {
  uint8_t code = REC_NONE;
  int32_t rsize = 0;
  std::vector<uint8_t> data;  // rsize bytes

  bool is_none() const { return code == REC_NONE || rsize == 0 || data.empty(); }
};

// The code an event of this type is recorded under; REC_NONE for the types
// that are not recorded.
uint8_t record_code_of_event_type(int type);
// The event type a record code reads back as; -1 outside 16..38.
int event_type_of_record_code(int code);

// The record of an event; nothing for an event addressed to player -1, of a
// type without a record, whose object is not of its type's class, or whose
// body would be empty (a unit update that changes no stored field).
ArchiveRecord event_to_record(const GameEvent& event);
// A new event, or null: for no record, a code outside 16..38, and a body that
// is malformed (too short, a count or mask no writer makes, or bytes left over).
std::unique_ptr<GameEvent> record_to_event(const ArchiveRecord& record);

// The header record: code 39, u32 100.
ArchiveRecord record_file_header();

// The stored form in the record file: byte code, u32 size, the body.
bool write_archive_record(std::FILE* stream, const ArchiveRecord& record);
// False at the end of the stream, for a short record, or a size over
// REC_MAX_BODY_SIZE or over the bytes the stream has left; out is then none.
bool read_archive_record(std::FILE* stream, ArchiveRecord& out);
