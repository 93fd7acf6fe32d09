// The compound structures that archive records share: game units and
// sightings, player entries, treaties, weather records and odds rows, the rules
// record and the player statistics, each with its list form (u32 n, then n
// bodies). These are the record forms only; events travel in other forms.
//
// Every structure has one transfer function that the sizer, the writer and the
// reader run, and the rec_size_ / rec_write_ / rec_read_ triple on top of it:
// writes and reads advance the cursor and return the bytes they took (0 once
// the cursor failed).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/game_unit.h"
#include "Source/player_entry.h"
#include "Source/player_stats.h"
#include "Source/rules_record.h"
#include "Source/supply_link_share.h"
#include "Source/treaty.h"
#include "Source/weather_odds_row.h"
#include "Source/weather_record.h"
#include "packets/wire.h"

// The record format version, the body of the record file's header record.
inline constexpr int32_t RECORD_FORMAT_VERSION = 100;

inline constexpr std::size_t REC_GAME_UNIT_MIN_SIZE = 39;    // no cargo
inline constexpr std::size_t REC_PLAYER_ENTRY_MIN_SIZE = 19; // null name
inline constexpr std::size_t REC_TREATY_SIZE = 5;
inline constexpr std::size_t REC_WEATHER_SIZE = 7;
inline constexpr std::size_t REC_WEATHER_ODDS_MIN_SIZE = 5;

// Flag byte of a stored game unit.
inline constexpr uint8_t REC_UNIT_IS_UNIT = 0x20;
inline constexpr uint8_t REC_UNIT_IS_SIGHTING = 0x10;
inline constexpr uint8_t REC_UNIT_ACTED = 0x08;
inline constexpr uint8_t REC_UNIT_LANDED = 0x04;
inline constexpr uint8_t REC_UNIT_DUG_IN = 0x02;
inline constexpr uint8_t REC_UNIT_CAPITAL = 0x01;
inline constexpr uint8_t REC_UNIT_IMPORTANT = 0x40;

// A player number kept in 16 or 8 bits. Nobody (-1) is stored with every bit
// set and comes back as -1; other numbers are widened without sign.
template <class Io>
void rec_player16(Io& io, int32_t& player) {
  uint16_t v = static_cast<uint16_t>(player);
  io.u16(v);
  if constexpr (Io::kReading) player = v == 0xFFFF ? -1 : v;
}

template <class Io>
void rec_player8(Io& io, int32_t& player) {
  uint8_t v = static_cast<uint8_t>(player);
  io.byte(v);
  if constexpr (Io::kReading) player = v == 0xFF ? -1 : v;
}

// The reader creates the record as an own unit or a sighting, as the flag byte
// says. The name, orders, experience points and production text do not travel:
// the record comes back bearing its type's short name from current_unit_db, or
// no name when that database lacks the type.
template <class Io>
void transfer_rec_game_unit(Io& io, std::unique_ptr<GameUnit>& unit);
template <class Io>
void transfer_rec_game_unit_list(Io& io, UnitList& units);
template <class Io>
void transfer_rec_player_entry(Io& io, PlayerEntry& entry);
template <class Io>
void transfer_rec_player_entry_list(Io& io, std::vector<PlayerEntry>& entries);
template <class Io>
void transfer_rec_treaty_record(Io& io, TreatyRecord& treaty);
template <class Io>
void transfer_rec_treaty_list(Io& io, std::vector<TreatyRecord>& treaties);
// Heading, forecast kind, current kind (low bytes, widened without sign), then
// the square: not the member order.
template <class Io>
void transfer_rec_weather_record(Io& io, WeatherRecord& record);
template <class Io>
void transfer_rec_weather_list(Io& io, std::vector<WeatherRecord>& records);
// Only the low byte of the kind and of each pair member is kept.
template <class Io>
void transfer_rec_weather_odds_row(Io& io, WeatherOddsRow& row);
template <class Io>
void transfer_rec_weather_odds_list(Io& io, std::vector<WeatherOddsRow>& rows);
// Every member in member order (flags as bytes, the region type as a type id,
// the description last): 194 bytes with a null description.
template <class Io>
void transfer_rec_rules_record(Io& io, RulesRecord& rules);
// The eight tables of the statistics body, every key and value a full u32.
template <class Io>
void transfer_rec_player_stats(Io& io, PlayerStats& stats);
// Supply links: u16 player, u32 share.
template <class Io>
void transfer_rec_pair_list(Io& io, std::vector<SupplyLinkShare>& links);

int rec_size_game_unit(const GameUnit& unit);
int rec_write_game_unit(const GameUnit& unit, WireWriter& cursor);
int rec_read_game_unit(std::unique_ptr<GameUnit>& out, WireReader& cursor);
int rec_size_game_unit_list(const UnitList& units);
int rec_write_game_unit_list(const UnitList& units, WireWriter& cursor);
int rec_read_game_unit_list(UnitList& out, WireReader& cursor);

int rec_size_player_entry(const PlayerEntry& entry);
int rec_write_player_entry(const PlayerEntry& entry, WireWriter& cursor);
int rec_read_player_entry(PlayerEntry& out, WireReader& cursor);
int rec_size_player_entry_list(const std::vector<PlayerEntry>& entries);
int rec_write_player_entry_list(const std::vector<PlayerEntry>& entries, WireWriter& cursor);
int rec_read_player_entry_list(std::vector<PlayerEntry>& out, WireReader& cursor);

int rec_size_treaty_list(const std::vector<TreatyRecord>& treaties);
int rec_write_treaty_record(const TreatyRecord& treaty, WireWriter& cursor);
int rec_read_treaty_record(TreatyRecord& out, WireReader& cursor);
int rec_write_treaty_list(const std::vector<TreatyRecord>& treaties, WireWriter& cursor);
int rec_read_treaty_list(std::vector<TreatyRecord>& out, WireReader& cursor);

int rec_size_weather_list(const std::vector<WeatherRecord>& records);
int rec_write_weather_record(const WeatherRecord& record, WireWriter& cursor);
int rec_read_weather_record(WeatherRecord& out, WireReader& cursor);
int rec_write_weather_list(const std::vector<WeatherRecord>& records, WireWriter& cursor);
int rec_read_weather_list(std::vector<WeatherRecord>& out, WireReader& cursor);

int rec_size_weather_odds_row(const WeatherOddsRow& row);
int rec_size_weather_odds_list(const std::vector<WeatherOddsRow>& rows);
int rec_write_weather_odds_row(const WeatherOddsRow& row, WireWriter& cursor);
int rec_read_weather_odds_row(WeatherOddsRow& out, WireReader& cursor);
int rec_write_weather_odds_list(const std::vector<WeatherOddsRow>& rows, WireWriter& cursor);
int rec_read_weather_odds_list(std::vector<WeatherOddsRow>& out, WireReader& cursor);

int rec_size_rules_record(const RulesRecord& rules);
int rec_write_rules_record(const RulesRecord& rules, WireWriter& cursor);
int rec_read_rules_record(RulesRecord& out, WireReader& cursor);

int rec_size_player_stats(const PlayerStats& stats);
int rec_write_player_stats(const PlayerStats& stats, WireWriter& cursor);
// Fills the eight stored tables of out; the others stay as they were.
int rec_read_player_stats(PlayerStats& out, WireReader& cursor);

// The header record's body: u32 RECORD_FORMAT_VERSION.
inline int size_record_file_header() { return 4; }
int write_record_file_header(WireWriter& cursor);
