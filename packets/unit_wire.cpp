/*
 * Moves a unit between memory and its wire record: a fixed part of padded fields, then cargo,
 * name, production text and orders. The fixed part carries the counts and lengths of those four,
 * and a small struct hands them on to the code for the rest. Size, encode, decode and list
 * functions all go through the same field walk. A unit of a kind without a form makes the cursor
 * fail, which callers see as 0 or null.
 */
#include "packets/unit_wire.h"

#include <type_traits>

#include "packets/order_wire.h"

std::unique_ptr<GameUnit> make_blank_game_unit() {
  return std::make_unique<GameUnit>(-1, BasicId(), LEVEL_GROUND, -1, MapLoc(), NO_UNIT_ID, -1, nullptr,
                                    false, nullptr, 100, BasicId::kNone, false, false, false);
}

namespace {

// The counts and string lengths the fixed part carries for the rest.
struct UnitTail {
  uint32_t cargo = 0;
  uint32_t name_len = 0;
  uint32_t text_len = 0;
  uint32_t orders = 0;
};

template <class Io>
void transfer_fixed_fields(Io& io, GameUnit& u, UnitTail& tail) {
  // Offsets count from the start of this record, wherever it lies in the packet.
  const std::size_t base = io.position();
  io.i32(u.m_gunit_type);
  // Only own units and sightings exist; a record of any other kind has no form.
  if (u.m_gunit_type != GUNIT_UNIT && u.m_gunit_type != GUNIT_SIGHTING) {
    io.fail();
    return;
  }
  io.i32(u.m_view_player);
  io.i32(u.m_unit_id);
  io.type_id32(u.m_type);
  io.i32(u.m_level);
  io.i32(u.m_owner);
  io.i32(u.m_hits);
  io.flag(u.m_dug_in);
  io.flag(u.m_acted);
  // Seven values take 28 bytes and two flags 2, so the pad moves from 30 to 32.
  pad_to(io, base, 32);
  io.i32(u.m_moves);
  io.i32(u.m_fuel);
  io.i32(u.m_host_id);
  io.flag(u.m_landed);
  // The odd-looking 46 lets the square (4 bytes) and two flags end at 52, a multiple of four for
  // the values after them.
  pad_to(io, base, 46);
  io.loc(u.m_loc);
  io.flag(u.m_capital);
  io.flag(u.m_important);
  io.i32(u.m_prod_eff);
  io.type_id32(u.m_specialty);
  io.i32(u.m_cur_order);
  io.i32(u.m_exp_level);
  io.i32(u.m_exp_points);
  io.i32(u.m_combat_eff);
  io.i32(u.m_seen_turn);
  io.flag(u.m_alerted);
  pad_to(io, base, 84);
  tail.cargo = io.count(u.m_cargo.size());
  tail.name_len = io.str_len(u.m_name);
  tail.text_len = io.str_len(u.m_prod_text);
  tail.orders = io.count(u.m_orders.size());
  pad_to(io, base, UNIT_WIRE_FIXED_SIZE);
}

template <class Io>
void transfer_unit_fields(Io& io, GameUnit& u) {
  UnitTail tail;
  // The sizer only counts, so it goes through the fields directly.
  if constexpr (std::is_same_v<Io, WireSizer>) {
    transfer_fixed_fields(io, u, tail);
  } else {
    // The fixed part goes through a cursor of its own over a span checked once,
    // so that its fields need no room checks of their own (they fold away).
    auto* fixed = io.span(UNIT_WIRE_FIXED_SIZE);
    if (!fixed) return;
    Io part(fixed, UNIT_WIRE_FIXED_SIZE);
    transfer_fixed_fields(part, u, tail);
    // The inner cursor's failure is unknown to the outer one and must be passed on. The position
    // test demands that the fields fill the fixed part exactly.
    if (!part.ok() || part.position() != UNIT_WIRE_FIXED_SIZE) {
      io.fail();
      return;
    }
  }
  transfer_list(io, u.m_cargo, tail.cargo, 4, [&](int32_t& id) { io.i32(id); });
  io.str_bytes(u.m_name, tail.name_len);
  io.str_bytes(u.m_prod_text, tail.text_len);
  transfer_order_list(io, u.m_orders, tail.orders);
}

}  // namespace

template <class Io>
void transfer_game_unit(Io& io, std::unique_ptr<GameUnit>& unit) {
  if constexpr (Io::kReading) {
    unit = std::make_unique<GameUnit>(GameUnit::ToBeRead{});
    transfer_unit_fields(io, *unit);
    // Comes after the fields, because m_type holds the unit's type only once they are read.
    unit->refresh_type_rec();
  } else {
    if (!unit) {
      // A list with a null unit cannot be sent, since its count has already promised a record.
      io.fail();
      return;
    }
    transfer_unit_fields(io, *unit);
  }
}

template <class Io>
void transfer_unit_list(Io& io, UnitList& units, uint32_t n) {
  transfer_list(io, units, n, UNIT_WIRE_FIXED_SIZE,
                [&](std::unique_ptr<GameUnit>& u) { transfer_game_unit(io, u); });
}

template void transfer_game_unit(WireSizer&, std::unique_ptr<GameUnit>&);
template void transfer_game_unit(WireWriter&, std::unique_ptr<GameUnit>&);
template void transfer_game_unit(WireReader&, std::unique_ptr<GameUnit>&);
template void transfer_unit_list(WireSizer&, UnitList&, uint32_t);
template void transfer_unit_list(WireWriter&, UnitList&, uint32_t);
template void transfer_unit_list(WireReader&, UnitList&, uint32_t);

std::size_t size_game_unit(const GameUnit& unit) {
  return size_form([&](WireSizer& s) { transfer_unit_fields(s, const_cast<GameUnit&>(unit)); });
}

std::size_t encode_game_unit(WireWriter& cursor, const GameUnit& unit) {
  // A trial sizing run comes first, so a unit without a form puts nothing into the caller's
  // cursor.
  if (size_game_unit(unit) == 0) return 0;
  std::size_t at = cursor.position();
  transfer_unit_fields(cursor, const_cast<GameUnit&>(unit));
  // The cursor may already hold other data, so the result is the distance moved here, not the
  // position.
  return cursor.ok() ? cursor.position() - at : 0;
}

std::unique_ptr<GameUnit> decode_game_unit(const uint8_t* data, std::size_t len, std::size_t& consumed) {
  WireReader reader(data, len);
  std::unique_ptr<GameUnit> unit;
  transfer_game_unit(reader, unit);
  // On failure consumed keeps its old value; the partly read unit is freed on return.
  if (!reader.ok()) return nullptr;
  consumed = reader.position();
  return unit;
}
