// The model's alliance part: the treaties in force that involve its player.
#include "Source/game_play_interface.h"
#include "Source/player_events.h"
#include "settings/util.h"

namespace {

// Each record must involve self, which the assert checks, so finding player on either side is
// enough to name the other party.
bool has_treaty(const std::vector<TreatyRecord>& treaties, int32_t self, int32_t player,
                int32_t kind) {
  for (const TreatyRecord& t : treaties) {
    QASSERT(t.m_player_a == self || t.m_player_b == self);
    if (t.m_treaty_kind == kind && (t.m_player_a == player || t.m_player_b == player)) return true;
  }
  return false;
}

}  // namespace

bool GamePlayInterface::has_stack_treaty(int32_t player) const {
  return has_treaty(m_treaties, m_player_position, player, TREATY_STACK);
}

bool GamePlayInterface::has_team_treaty(int32_t player) const {
  return has_treaty(m_treaties, m_player_position, player, TREATY_TEAMS);
}

// Only a stacking treaty makes two players allies; a team treaty alone does not. The pair is tried
// both ways round because a record may hold either party first.
bool GamePlayInterface::allied(int32_t p, int32_t q) const {
  if (p == q) return true;
  for (const TreatyRecord& t : m_treaties)
    if (t.m_treaty_kind == TREATY_STACK &&
        ((t.m_player_a == p && t.m_player_b == q) || (t.m_player_a == q && t.m_player_b == p)))
      return true;
  return false;
}

// Both branches store this player and m_party, on opposite sides. For player 2 and party 5, an
// event by 2 gives (5, 2), any other (2, 5).
void GamePlayInterface::add_treaty(const TreatyEvent& e) {
  TreatyRecord t;
  if (e.m_actor == m_player_position) {
    t.m_player_a = e.m_party;
    t.m_player_b = m_player_position;
  } else {
    t.m_player_a = m_player_position;
    t.m_player_b = e.m_party;
  }
  t.m_treaty_kind = e.m_treaty_kind;
  m_treaties.push_back(t);
}

// Drops the first match and returns at once, since erase invalidates the iterator. Without a match
// the list stays as it is.
void GamePlayInterface::remove_treaty(const TreatyEvent& e) {
  for (auto it = m_treaties.begin(); it != m_treaties.end(); ++it) {
    if (it->m_treaty_kind == e.m_treaty_kind &&
        (it->m_player_a == e.m_party || it->m_player_b == e.m_party)) {
      m_treaties.erase(it);
      return;
    }
  }
}
