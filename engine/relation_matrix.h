// The game's treaty rules and the treaties in force between players. The
// matrix knows nothing of the player count: callers range-check the players.
#pragma once
#include <cstdint>
#include <vector>

#include "Source/list_helpers.h"
#include "Source/treaty.h"

inline constexpr int32_t TREATY_KIND_COUNT = 6;

class RelationMatrix {
 public:
  // The switches in the order the game set-up passes them.
  RelationMatrix(bool spot, bool explore, bool reveal, bool stack, bool supply, bool teams, bool allow_break);
  RelationMatrix(const RelationMatrix&) = default;
  RelationMatrix& operator=(const RelationMatrix&) = default;
  virtual ~RelationMatrix() = default;

  // The switch of kind 0..5; false for any other kind.
  bool rule_on(int32_t kind) const;
  bool break_allowed() const { return m_break_rule != 0; }

  // Every query answers true for a player and itself.
  static bool pair_listed(const std::vector<TreatyRecord>& list, int32_t a, int32_t b);
  bool shares_spotting(int32_t a, int32_t b) const { return shares(TREATY_SPOT, a, b); }
  bool shares_reveal(int32_t a, int32_t b) const { return shares(TREATY_REVEAL, a, b); }
  bool shares_exploration(int32_t a, int32_t b) const { return shares(TREATY_EXPLORE, a, b); }
  bool shares_supply(int32_t a, int32_t b) const { return shares(TREATY_SUPPLY, a, b); }
  bool may_stack(int32_t a, int32_t b) const { return shares(TREATY_STACK, a, b); }
  bool same_team(int32_t a, int32_t b) const;
  // The kind's own list names the pair, whatever the switches and teams say.
  bool treaty_listed(int32_t a, int32_t b, int32_t kind) const;

  // True when a pair was appended (not for a player and itself, a kind that is
  // switched off, or a treaty already in force).
  bool add_treaty(int32_t a, int32_t b, int32_t kind);
  // Erases the first pair of the kind naming both players; teams follow.
  bool remove_treaty(int32_t a, int32_t b, int32_t kind);
  // Every pair that names `from` names `to` instead (a successor taking over
  // a player's treaties); the teams follow.
  void hand_over(int32_t from, int32_t to);
  // The teams again from the team pairs: the connected groups, started from the
  // players in ascending order.
  void rebuild_teams();

  // The kind's pair list; null for a kind outside 0..5.
  std::vector<TreatyRecord>* pairs_of(int32_t kind);
  const std::vector<TreatyRecord>* pairs_of(int32_t kind) const;

  uint8_t m_spot_rule = 0;
  uint8_t m_stack_rule = 0;
  uint8_t m_supply_rule = 0;
  uint8_t m_teams_rule = 0;
  uint8_t m_reveal_rule = 0;
  uint8_t m_explore_rule = 0;
  uint8_t m_break_rule = 0;
  std::vector<TreatyRecord> m_spot_pairs;
  std::vector<TreatyRecord> m_explore_pairs;
  std::vector<TreatyRecord> m_stack_pairs;
  std::vector<TreatyRecord> m_supply_pairs;
  std::vector<TreatyRecord> m_reveal_pairs;
  std::vector<TreatyRecord> m_team_pairs;
  TeamLists m_teams;

 private:
  // Kinds 0..4: off, one team, or the kind's own pair.
  bool shares(int32_t kind, int32_t a, int32_t b) const;
};
