// The player statistics body, embedded by the game snapshot and kept as a
// section of the saved game: five type tables as int maps (disbanded, crashed,
// consumed, converted, transferred), then three player tables as maps of int
// maps (lost to, destroyed, captured). The held, producing, building and city
// owner tables do not travel. The turn report, unit update and combat report
// packets are reached through event_packets.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Source/player_stats.h"

std::size_t size_player_statistics(const PlayerStats& stats);
// At least 32 bytes (eight counts).
std::vector<uint8_t> encode_player_statistics(const PlayerStats& stats);
// Fills the eight tables of stats (the four others stay as they were) and sets
// consumed; false for a malformed body, and stats is then left unchanged.
bool decode_player_statistics(const uint8_t* data, std::size_t len, PlayerStats& stats, std::size_t& consumed);
