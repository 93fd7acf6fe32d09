// Event type 13: one fight. Besides the event it has a compact byte form that the
// engine keeps for the player's combat report list.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/game_event.h"
#include "Source/map_loc.h"
#include "Source/owned_string.h"
#include "settings/basic_id.h"

struct CombatRound {
  uint8_t side = 0;    // 0: the attacked unit lost damage hit points; 1: the attacker
  int32_t damage = 0;
  bool operator==(const CombatRound&) const = default;
};

inline constexpr std::size_t COMBAT_PACK_FIXED_SIZE = 72;

class CombatEvent : public GameEvent {
 public:
  explicit CombatEvent(int32_t player) : GameEvent(EVENT_COMBAT, player) {}
  CombatEvent* clone() const override { return new CombatEvent(*this); }

  // The compact form: 72 fixed bytes, the names, 8 per round, 4 per loss.
  std::vector<uint8_t> pack() const;
  // Rebuilds a report from a compact form (its player is the stored one). The
  // blocks come from other machines inside snapshots and turn reports, so a block
  // that is shorter or longer than what it announces gives null.
  static std::unique_ptr<CombatEvent> unpack(const uint8_t* data, std::size_t size);

  bool m_attacker_won = false;
  MapLoc m_att_loc;
  MapLoc m_def_loc;
  BasicId m_att_type;
  BasicId m_def_type;
  OwnedString m_att_name;
  OwnedString m_def_name;
  int32_t m_att_owner = -1;
  int32_t m_def_owner = -1;
  char m_attack_type = '0';
  std::vector<CombatRound> m_rounds;  // fight order
  std::vector<BasicId> m_att_losses;
  std::vector<BasicId> m_def_losses;
  int32_t m_att_eff = 0;
  int32_t m_def_eff = 0;
  int32_t m_turn = 0;
  int32_t m_loser_id = -1;
};
