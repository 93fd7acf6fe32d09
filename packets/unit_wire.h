// The one wire form of a GameUnit (own unit or sighting): a fixed part of 100
// bytes whose counts and string lengths come first, then the cargo ids, the
// name, the production text and the orders.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Source/game_unit.h"
#include "packets/wire.h"

inline constexpr std::size_t UNIT_WIRE_FIXED_SIZE = 100;

// The reader creates the record; m_type_rec is looked up again, it does not
// travel. An order of a kind outside 0..49 makes the whole form malformed.
template <class Io>
void transfer_game_unit(Io& io, std::unique_ptr<GameUnit>& unit);
// n units in list order (the count travels elsewhere).
template <class Io>
void transfer_unit_list(Io& io, UnitList& units, uint32_t n);

std::size_t size_game_unit(const GameUnit& unit);
// Bytes written at the cursor (size_game_unit), 0 when the unit has no form.
std::size_t encode_game_unit(WireWriter& cursor, const GameUnit& unit);
// A new record and the bytes it took; null for a malformed form.
std::unique_ptr<GameUnit> decode_game_unit(const uint8_t* data, std::size_t len, std::size_t& consumed);

// A record for readers to fill: every member is overwritten from the form.
std::unique_ptr<GameUnit> make_blank_game_unit();
