/*
 * Turns a fight into one flat byte block and back. The block starts with a fixed part that holds
 * the scalars and the lengths of what follows: both names, the rounds, then attacker and defender
 * losses. Both directions walk that tail in the same order with a running offset, so a change to
 * the layout must be made in both.
 */
#include "Source/combat_event.h"

#include "Source/pack_bytes.h"

std::vector<uint8_t> CombatEvent::pack() const {
  const std::size_t att_len = m_att_name.wire_size();
  const std::size_t def_len = m_def_name.wire_size();
  // Names of 4 and 0 bytes, two rounds and one loss give 72 + 4 + 0 + 16 + 4 = 96 bytes.
  const std::size_t size = COMBAT_PACK_FIXED_SIZE + att_len + def_len + 8 * m_rounds.size() +
                           4 * m_att_losses.size() + 4 * m_def_losses.size();
  // Bytes 5, 14, 15 and 33 to 35 are never written, nor are the three after each round's side.
  // Zeroing them makes equal reports give equal blocks.
  std::vector<uint8_t> out(size, 0);  // filler stays 0
  uint8_t* p = out.data();
  pack_u32(p + 0, static_cast<uint32_t>(m_player));
  p[4] = m_attacker_won ? 1 : 0;
  pack_u16(p + 6, m_att_loc.x);
  pack_u16(p + 8, m_att_loc.y);
  pack_u16(p + 10, m_def_loc.x);
  pack_u16(p + 12, m_def_loc.y);
  pack_u32(p + 16, static_cast<uint32_t>(BasicId::ToInt(m_att_type)));
  pack_u32(p + 20, static_cast<uint32_t>(BasicId::ToInt(m_def_type)));
  pack_u32(p + 24, static_cast<uint32_t>(m_att_owner));
  pack_u32(p + 28, static_cast<uint32_t>(m_def_owner));
  p[32] = static_cast<uint8_t>(m_attack_type);
  pack_u32(p + 36, static_cast<uint32_t>(m_att_losses.size()));
  pack_u32(p + 40, static_cast<uint32_t>(m_def_losses.size()));
  pack_u32(p + 44, static_cast<uint32_t>(m_att_eff));
  pack_u32(p + 48, static_cast<uint32_t>(m_def_eff));
  pack_u32(p + 52, static_cast<uint32_t>(m_turn));
  pack_u32(p + 56, static_cast<uint32_t>(att_len));
  pack_u32(p + 60, static_cast<uint32_t>(def_len));
  pack_u32(p + 64, static_cast<uint32_t>(m_rounds.size()));
  pack_u32(p + 68, static_cast<uint32_t>(m_loser_id));
  std::size_t at = COMBAT_PACK_FIXED_SIZE;
  for (const OwnedString* name : {&m_att_name, &m_def_name}) {
    const std::size_t n = name->wire_size();
    // Copies the closing NUL too, since the wire size counts it; a missing name adds no bytes.
    for (std::size_t i = 0; i < n; ++i) p[at + i] = static_cast<uint8_t>(name->get()[i]);
    at += n;
  }
  for (const CombatRound& r : m_rounds) {
    p[at] = r.side;
    pack_u32(p + at + 4, static_cast<uint32_t>(r.damage));
    at += 8;
  }
  for (const auto* losses : {&m_att_losses, &m_def_losses})
    for (const BasicId& t : *losses) {
      pack_u32(p + at, static_cast<uint32_t>(BasicId::ToInt(t)));
      at += 4;
    }
  return out;
}

// Returns null for a null pointer, a block too short for the fixed part, a total that does not
// match or a name without its NUL.
std::unique_ptr<CombatEvent> CombatEvent::unpack(const uint8_t* data, std::size_t size) {
  if (!data || size < COMBAT_PACK_FIXED_SIZE) return nullptr;
  const uint64_t a = unpack_u32(data + 36);
  const uint64_t d = unpack_u32(data + 40);
  const uint64_t att_len = unpack_u32(data + 56);
  const uint64_t def_len = unpack_u32(data + 60);
  const uint64_t r = unpack_u32(data + 64);
  // Every count is checked against the bytes that are there before anything is
  // allocated (64-bit sums cannot wrap).
  // The fixed part tells where the block ends, so bytes after that end make it
  // malformed as much as a block that ends early.
  const uint64_t need = COMBAT_PACK_FIXED_SIZE + att_len + def_len + 8 * r + 4 * a + 4 * d;
  // A block announcing 96 bytes is refused at 95 and at 97. Past this line the reads below stay
  // inside data, and the reserve for the rounds is bounded by the size received.
  if (need != size) return nullptr;

  auto ev = std::make_unique<CombatEvent>(static_cast<int32_t>(unpack_u32(data)));
  ev->m_attacker_won = data[4] != 0;
  ev->m_att_loc = MapLoc(unpack_u16(data + 6), unpack_u16(data + 8));
  ev->m_def_loc = MapLoc(unpack_u16(data + 10), unpack_u16(data + 12));
  ev->m_att_type = BasicId(static_cast<int>(unpack_u32(data + 16)));
  ev->m_def_type = BasicId(static_cast<int>(unpack_u32(data + 20)));
  ev->m_att_owner = static_cast<int32_t>(unpack_u32(data + 24));
  ev->m_def_owner = static_cast<int32_t>(unpack_u32(data + 28));
  ev->m_attack_type = static_cast<char>(data[32]);
  ev->m_att_eff = static_cast<int32_t>(unpack_u32(data + 44));
  ev->m_def_eff = static_cast<int32_t>(unpack_u32(data + 48));
  ev->m_turn = static_cast<int32_t>(unpack_u32(data + 52));
  ev->m_loser_id = static_cast<int32_t>(unpack_u32(data + 68));

  std::size_t at = COMBAT_PACK_FIXED_SIZE;
  for (auto [name, len] : {std::pair{&ev->m_att_name, att_len}, std::pair{&ev->m_def_name, def_len}}) {
    // Needed before the NUL test, which for a length of 0 would look at the byte before the name.
    if (len == 0) continue;  // no name
    // The stored length counts the NUL; a name without its NUL is refused.
    if (data[at + len - 1] != 0) return nullptr;
    // Passes the text length without the NUL, so a stored length of 4 gives 3 characters.
    name->set_bytes(reinterpret_cast<const char*>(data + at), static_cast<std::size_t>(len - 1));
    at += static_cast<std::size_t>(len);
  }
  ev->m_rounds.reserve(static_cast<std::size_t>(r));
  // Reads the side from the first byte of each 8 and the damage from the last four, skipping the
  // filler.
  for (uint64_t i = 0; i < r; ++i, at += 8)
    ev->m_rounds.push_back(CombatRound{data[at], static_cast<int32_t>(unpack_u32(data + at + 4))});
  for (auto [list, n] : {std::pair{&ev->m_att_losses, a}, std::pair{&ev->m_def_losses, d}})
    for (uint64_t i = 0; i < n; ++i, at += 4)
      list->push_back(BasicId(static_cast<int>(unpack_u32(data + at))));
  return ev;
}
