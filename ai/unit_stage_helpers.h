// Small helpers the unit stages share (satellites ... engineers, king of the
// hill and Regicide).
#pragma once
#include <cstdint>
#include <vector>

#include "ai/plugin_ai_player.h"

namespace unit_stages {

// What a command may change of a unit; a repeated move stops when a command
// leaves all of it as it was.
struct UnitState {
  MapLoc loc;
  int32_t moves = 0;
  int32_t level = 0;
  bool operator==(const UnitState& o) const { return loc == o.loc && moves == o.moves && level == o.level; }
};
inline UnitState state_of(const GameUnit& u) { return UnitState{u.m_loc, u.m_moves, u.m_level}; }

// react_to_threats for one unit until it reports done, at most this often.
inline constexpr int kMaxReactions = 64;
void react_fully(PluginAIPlayer& ai, int32_t unit_id);

// The ids of a unit map, ascending; the stages walk these, not the map, since a
// command may change the map.
std::vector<int32_t> ids_of(const AIUnitMap& units);

}  // namespace unit_stages
