/*
 * Lays out the bodies of new-unit, turn-report, unit-update and combat events, along with the
 * player statistics. Each template runs for sizing, writing and reading, so the order of its calls
 * is the wire order. The update and combat bodies expect the cursor to stand just after the packet
 * head, from which they work out fixed offsets. A turn report nests whole packets of other events,
 * followed by plain lists. Statistics also have stand-alone functions for sizing, encoding and
 * decoding.
 */
#include "packets/report_packets.h"

#include "packets/cursor_primitives.h"
#include "packets/event_bodies.h"
#include "packets/order_wire.h"
#include "packets/unit_wire.h"

namespace {

// The smallest whole packets a turn report nests: a new unit (head, three ints,
// a unit form) and an update in the simple form.
constexpr std::size_t NEW_UNIT_PACKET_MIN = EVENT_HEAD_SIZE + 12 + UNIT_WIRE_FIXED_SIZE;
constexpr std::size_t UPDATE_PACKET_MIN = 12;

// Writer and reader share this list: the writer drops other types from a report and the reader
// rejects them. A type added here must also be one that transfer_event_packet can read.
bool travels_as_update_type(int32_t type) {
  switch (type) {
    case EVENT_LOCATION_UPDATE:
    case EVENT_SIGHTING:
    case EVENT_SIGHTING_LOST:
    case EVENT_UNIT_UPDATE:
      return true;
    default:
      return false;
  }
}

bool travels_as_update(const GameEvent& e) { return travels_as_update_type(e.m_event_type); }

template <class Io>
void transfer_blocks(Io& io, ReportBlocks& blocks, uint32_t n) {
  // A block is a 4-byte length and its raw bytes, so an empty block takes 4 bytes and one of three
  // bytes takes 7. The contents are not interpreted here.
  transfer_list(io, blocks, n, 4, [&](ReportBlock& b) {
    uint32_t size = io.count(b.size());
    io.bytes(b, size);
  });
}

template <class Io>
void transfer_treaties(Io& io, std::vector<TreatyRecord>& list, uint32_t n) {
  transfer_list(io, list, n, 12, [&](TreatyRecord& t) {
    io.i32(t.m_player_a);
    io.i32(t.m_player_b);
    io.i32(t.m_treaty_kind);
  });
}

template <class Io>
void transfer_links(Io& io, std::vector<SupplyLinkShare>& list, uint32_t n) {
  transfer_list(io, list, n, 8, [&](SupplyLinkShare& s) {
    io.i32(s.m_player);
    io.i32(s.m_share);
  });
}

}  // namespace

template <class Io>
void transfer_new_unit_body(Io& io, NewUnitEvent& e) {
  io.i32(e.m_source_id);
  io.i32(e.m_other_player);
  io.i32(e.m_how);
  transfer_game_unit(io, e.m_unit);
}

template <class Io>
void transfer_turn_report_body(Io& io, TurnReportEvent& e) {
  io.i32(e.m_turn);
  io.i32(e.m_cost);
  io.i32(e.m_production);
  io.i32(e.m_idle);
  io.i32(e.m_exploit);
  io.i32(e.m_ally_share);

  // Only new-unit events travel among the new units, and only types 5 to 8 among
  // the updates; the counts sent leave the others out.
  std::vector<NewUnitEvent*> news;
  // Both vectors only borrow pointers; the event lists in e keep ownership. Filtering comes before
  // counting because the count must match what is sent: five updates, two of them of other types,
  // go out with a count of 3.
  std::vector<GameEvent*> updates;
  if constexpr (!Io::kReading) {
    for (auto& ev : e.m_new_units.m_events)
      if (auto* nu = dynamic_cast<NewUnitEvent*>(ev.get())) news.push_back(nu);
    for (auto& ev : e.m_updates.m_events)
      if (ev && travels_as_update(*ev)) updates.push_back(ev.get());
  }
  // All eight counts stand together ahead of the lists. On reading, the vectors are still empty
  // and io.count returns the number from the wire instead. Keep this order in step on both sides,
  // or the counts attach to the wrong lists.
  uint32_t n_new = io.count(news.size());
  uint32_t n_updates = io.count(updates.size());
  uint32_t n_links = io.count(e.m_supply_links.size());
  uint32_t n_gifts = io.count(e.m_pending_gifts.size());
  uint32_t n_treaties = io.count(e.m_proposed_treaties.size());
  uint32_t n_sightings = io.count(e.m_sighting_reports.size());
  uint32_t n_combats = io.count(e.m_combat_reports.size());
  uint32_t n_alerted = io.count(e.m_alerted_ids.size());

  if constexpr (Io::kReading) {
    e.m_new_units.clear();
    e.m_updates.clear();
    // Each new unit is a whole type-9 packet; whatever type it names, it reads
    // as a new-unit event.
    if (!io.fits(n_new, NEW_UNIT_PACKET_MIN)) return;
    for (uint32_t i = 0; i < n_new && io.ok(); ++i) {
      int32_t type = 0, player = 0;
      io.i32(type);
      io.i32(player);
      // transfer_new_unit_body fills an existing event, so one is made with a blank unit. Its
      // three numbers are placeholders that the body overwrites.
      auto ev = std::make_unique<NewUnitEvent>(player, make_blank_game_unit(), 0, -1, -1);
      transfer_new_unit_body(io, *ev);
      // An event cut short by a failure is discarded rather than added to the list.
      if (io.ok()) e.m_new_units.push(std::move(ev));
    }
    if (!io.fits(n_updates, UPDATE_PACKET_MIN)) return;
    for (uint32_t i = 0; i < n_updates && io.ok(); ++i) {
      // Any other type here would leave the rest unreadable. The type is checked
      // before the body is read, so that no packet nests turn reports in turn
      // reports.
      if (!travels_as_update_type(io.peek_i32())) {
        io.fail();
        return;
      }
      std::unique_ptr<GameEvent> ev;
      transfer_event_packet(io, ev);
      if (io.ok()) e.m_updates.push(std::move(ev));
    }
  } else {
    for (NewUnitEvent* ev : news) {
      // The head is written by hand as type and player, mirroring the two ints that the reading
      // loop takes before each body.
      io.i32(ev->m_event_type);
      io.i32(ev->m_player);
      transfer_new_unit_body(io, *ev);
    }
    for (GameEvent* ev : updates) put_event_packet(io, *ev);
  }

  transfer_links(io, e.m_supply_links, n_links);
  transfer_unit_list(io, e.m_pending_gifts, n_gifts);
  transfer_treaties(io, e.m_proposed_treaties, n_treaties);
  transfer_blocks(io, e.m_sighting_reports, n_sightings);
  transfer_blocks(io, e.m_combat_reports, n_combats);
  transfer_list(io, e.m_alerted_ids, n_alerted, 4, [&](int32_t& id) { io.i32(id); });
}

template <class Io>
void transfer_unit_update_body(Io& io, UnitUpdateEvent& e) {
  // Offsets count from the start of this packet, not of the buffer, since an update may sit inside
  // a turn report. With the 8-byte head of type and player, a packet starting at 200 has its body
  // at 208, so base is 200 and offset 32 lies at 232.
  const std::size_t base = io.position() - EVENT_HEAD_SIZE;
  for (auto& flag : e.m_changed) io.byte(flag);
  pad_to(io, base, 32);
  io.i32(e.m_unit_id);
  io.type_id32(e.m_type);
  io.i32(e.m_owner);
  io.i32(e.m_hits);
  // Two flag bytes at offsets 48 and 49 are padded to 52, where the next int begins.
  io.flag(e.m_dug_in);
  io.flag(e.m_acted);
  pad_to(io, base, 52);
  io.i32(e.m_moves);
  io.i32(e.m_fuel);
  io.i32(e.m_host_id);
  io.i32(e.m_level);
  io.loc(e.m_loc);
  io.i32(e.m_prod_eff);
  io.type_id32(e.m_specialty);
  io.i32(e.m_cur_order);
  io.i32(e.m_exp_level);
  io.i32(e.m_exp_points);
  io.i32(e.m_combat_eff);
  io.flag(e.m_landed);
  pad_to(io, base, 100);
  io.i32(e.m_seen_turn);
  io.flag(e.m_capital);
  pad_to(io, base, 108);
  // Both text lengths and both list counts come before any of the variable data, so that data must
  // follow in the same order: name, production text, cargo, orders.
  uint32_t name_len = io.str_len(e.m_name);
  uint32_t text_len = io.str_len(e.m_prod_text);
  uint32_t n = io.count(e.m_cargo.size());
  uint32_t m = io.count(e.m_orders.size());
  io.str_bytes(e.m_name, name_len);
  io.str_bytes(e.m_prod_text, text_len);
  transfer_list(io, e.m_cargo, n, 4, [&](int32_t& id) { io.i32(id); });
  transfer_order_list(io, e.m_orders, m);
}

// Everything after the player: the compact form of CombatEvent::pack lies at the
// packet's offset 4 on.
template <class Io>
void transfer_combat_body(Io& io, CombatEvent& e) {
  const std::size_t base = io.position() - EVENT_HEAD_SIZE;
  io.flag(e.m_attacker_won);
  pad_to(io, base, 10);
  io.loc(e.m_att_loc);
  io.loc(e.m_def_loc);
  pad_to(io, base, 20);
  io.type_id32(e.m_att_type);
  io.type_id32(e.m_def_type);
  io.i32(e.m_att_owner);
  io.i32(e.m_def_owner);
  io.byte(e.m_attack_type);
  pad_to(io, base, 40);
  // The loss counts come early, but the loss lists themselves are sent last, after the names and
  // the rounds. The three counts are kept in locals until then.
  uint32_t a = io.count(e.m_att_losses.size());
  uint32_t d = io.count(e.m_def_losses.size());
  io.i32(e.m_att_eff);
  io.i32(e.m_def_eff);
  io.i32(e.m_turn);
  uint32_t att_len = io.str_len(e.m_att_name);
  uint32_t def_len = io.str_len(e.m_def_name);
  uint32_t r = io.count(e.m_rounds.size());
  io.i32(e.m_loser_id);
  io.str_bytes(e.m_att_name, att_len);
  io.str_bytes(e.m_def_name, def_len);
  transfer_list(io, e.m_rounds, r, 8, [&](CombatRound& round) {
    io.byte(round.side);
    // Three filler bytes after the side put the damage on a 4-byte boundary and make each round 8
    // bytes.
    io.filler(3);
    io.i32(round.damage);
  });
  transfer_list(io, e.m_att_losses, a, 4, [&](BasicId& t) { io.type_id32(t); });
  transfer_list(io, e.m_def_losses, d, 4, [&](BasicId& t) { io.type_id32(t); });
}

template <class Io>
void transfer_player_statistics(Io& io, PlayerStats& s) {
  // Five flat tables come first, then three nested ones. Nothing on the wire names a table, so
  // position alone identifies it.
  transfer_int_map(io, s.m_disbanded);
  transfer_int_map(io, s.m_crashed);
  transfer_int_map(io, s.m_consumed);
  transfer_int_map(io, s.m_converted);
  transfer_int_map(io, s.m_transferred);
  transfer_int_map_map(io, s.m_lost_to);
  transfer_int_map_map(io, s.m_destroyed);
  transfer_int_map_map(io, s.m_captured);
}

#define QRVL_INSTANTIATE(Io)                                           \
  template void transfer_new_unit_body(Io&, NewUnitEvent&);            \
  template void transfer_turn_report_body(Io&, TurnReportEvent&);      \
  template void transfer_unit_update_body(Io&, UnitUpdateEvent&);      \
  template void transfer_combat_body(Io&, CombatEvent&);               \
  template void transfer_player_statistics(Io&, PlayerStats&);
QRVL_INSTANTIATE(WireSizer)
QRVL_INSTANTIATE(WireWriter)
QRVL_INSTANTIATE(WireReader)
#undef QRVL_INSTANTIATE

std::size_t size_player_statistics(const PlayerStats& stats) {
  return size_form([&](WireSizer& s) { transfer_player_statistics(s, const_cast<PlayerStats&>(stats)); });
}

std::vector<uint8_t> encode_player_statistics(const PlayerStats& stats) {
  // The lambda is generic because encode_form chooses the cursor type it passes in.
  return encode_form([&](auto& io) { transfer_player_statistics(io, const_cast<PlayerStats&>(stats)); });
}

bool decode_player_statistics(const uint8_t* data, std::size_t len, PlayerStats& stats, std::size_t& consumed) {
  WireReader reader(data, len);
  // Reading goes into a scratch object, so on failure stats and consumed keep their old values.
  // The tables are then moved one by one, since assigning the whole object would also replace
  // members that are not stored.
  PlayerStats read;
  transfer_player_statistics(reader, read);
  if (!reader.ok()) return false;
  stats.m_disbanded = std::move(read.m_disbanded);
  stats.m_crashed = std::move(read.m_crashed);
  stats.m_consumed = std::move(read.m_consumed);
  stats.m_converted = std::move(read.m_converted);
  stats.m_transferred = std::move(read.m_transferred);
  stats.m_lost_to = std::move(read.m_lost_to);
  stats.m_destroyed = std::move(read.m_destroyed);
  stats.m_captured = std::move(read.m_captured);
  // Bytes beyond the statistics are allowed; consumed tells the caller where the next data begins.
  consumed = reader.position();
  return true;
}
