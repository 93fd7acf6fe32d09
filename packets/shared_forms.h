// Small forms that several packets embed: the player entry, the 8-byte weather
// record and the team-list body.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Source/list_helpers.h"
#include "Source/player_entry.h"
#include "Source/weather_record.h"
#include "packets/wire.h"

inline constexpr std::size_t PLAYER_ENTRY_WIRE_FIXED_SIZE = 32;
inline constexpr std::size_t WEATHER_WIRE_SIZE = 8;

// Seat index, seat type, the three handicaps, the two colours as their bytes
// lie, two filler bytes, then the name (length and bytes) last.
template <class Io>
void transfer_player_entry(Io& io, PlayerEntry& entry);

// Square, then the low bytes of heading, current kind and forecast kind, one
// filler byte. The reader widens the three bytes without sign, so a heading of
// -1 (stationary) comes back as 255, stationary still.
template <class Io>
void transfer_weather_record(Io& io, WeatherRecord& record);

// u32 number of teams, then per team u32 m and m player numbers.
template <class Io>
void transfer_team_lists(Io& io, TeamLists& teams);

std::size_t size_team_lists(const TeamLists& teams);
std::vector<uint8_t> encode_team_lists(const TeamLists& teams);
// Fills an empty list and returns the bytes consumed; 0 for a malformed body
// (a valid one is at least 4 bytes).
std::size_t decode_team_lists(const uint8_t* data, std::size_t len, TeamLists& teams);
