// Treaty rules, treaty pairs and the teams they make.
#include "engine/relation_matrix.h"

#include <algorithm>
#include <deque>
#include <set>

// The parameters come in set-up order, while the initialisers follow the members' declaration
// order. All seven are bool, so the compiler will not notice two swapped arguments.
RelationMatrix::RelationMatrix(bool spot, bool explore, bool reveal, bool stack, bool supply, bool teams,
                               bool allow_break)
    : m_spot_rule(spot),
      m_stack_rule(stack),
      m_supply_rule(supply),
      m_teams_rule(teams),
      m_reveal_rule(reveal),
      m_explore_rule(explore),
      m_break_rule(allow_break) {}

bool RelationMatrix::rule_on(int32_t kind) const {
  switch (kind) {
    case TREATY_SPOT: return m_spot_rule != 0;
    case TREATY_REVEAL: return m_reveal_rule != 0;
    case TREATY_EXPLORE: return m_explore_rule != 0;
    case TREATY_SUPPLY: return m_supply_rule != 0;
    case TREATY_STACK: return m_stack_rule != 0;
    case TREATY_TEAMS: return m_teams_rule != 0;
    default: return false;
  }
}

// Forwards to the const overload so that the switch exists once; the cast only removes the const
// added here.
std::vector<TreatyRecord>* RelationMatrix::pairs_of(int32_t kind) {
  return const_cast<std::vector<TreatyRecord>*>(static_cast<const RelationMatrix*>(this)->pairs_of(kind));
}

const std::vector<TreatyRecord>* RelationMatrix::pairs_of(int32_t kind) const {
  switch (kind) {
    case TREATY_SPOT: return &m_spot_pairs;
    case TREATY_REVEAL: return &m_reveal_pairs;
    case TREATY_EXPLORE: return &m_explore_pairs;
    case TREATY_SUPPLY: return &m_supply_pairs;
    case TREATY_STACK: return &m_stack_pairs;
    case TREATY_TEAMS: return &m_team_pairs;
    default: return nullptr;
  }
}

namespace {

// Pairs have no direction: (1, 2) and (2, 1) are the same treaty.
bool names(const TreatyRecord& pair, int32_t a, int32_t b) {
  return (pair.m_player_a == a && pair.m_player_b == b) || (pair.m_player_a == b && pair.m_player_b == a);
}

}  // namespace

bool RelationMatrix::pair_listed(const std::vector<TreatyRecord>& list, int32_t a, int32_t b) {
  if (a == b) return true;
  return std::any_of(list.begin(), list.end(), [&](const TreatyRecord& pair) { return names(pair, a, b); });
}

// Reads m_teams, so it is right only after rebuild_teams has followed the latest change to the
// team pairs. Teams are disjoint, hence the first one containing a settles the answer.
bool RelationMatrix::same_team(int32_t a, int32_t b) const {
  if (a == b) return true;
  if (!m_teams_rule || m_team_pairs.empty()) return false;
  for (const TeamList& team : m_teams) {
    if (std::find(team.begin(), team.end(), a) == team.end()) continue;
    return std::find(team.begin(), team.end(), b) != team.end();
  }
  return false;
}

bool RelationMatrix::shares(int32_t kind, int32_t a, int32_t b) const {
  if (a == b) return true;
  if (!rule_on(kind)) return false;
  if (same_team(a, b)) return true;
  // pairs_of cannot return null here, since rule_on has already refused every kind that has no
  // list.
  return pair_listed(*pairs_of(kind), a, b);
}

bool RelationMatrix::treaty_listed(int32_t a, int32_t b, int32_t kind) const {
  if (a == b) return true;
  const std::vector<TreatyRecord>* list = pairs_of(kind);
  return list && pair_listed(*list, a, b);
}

// Team membership is transitive: with pairs 1-2 and 2-3 in force, adding 1-3 returns false because
// both are already in one team. For the other kinds, shares also counts team-mates, so no separate
// pair is stored for them.
bool RelationMatrix::add_treaty(int32_t a, int32_t b, int32_t kind) {
  if (a == b || !rule_on(kind)) return false;
  if (kind == TREATY_TEAMS) {
    if (same_team(a, b)) return false;
    m_team_pairs.push_back(TreatyRecord{a, b, kind});
    rebuild_teams();
    return true;
  }
  if (shares(kind, a, b)) return false;
  pairs_of(kind)->push_back(TreatyRecord{a, b, kind});
  return true;
}

// Works even when the kind's switch is off, and does not consult the break rule. Taking 2-3 from
// the team pairs 1-2 and 2-3 leaves the team of 1 and 2, with 3 in none.
bool RelationMatrix::remove_treaty(int32_t a, int32_t b, int32_t kind) {
  std::vector<TreatyRecord>* list = pairs_of(kind);
  if (!list) return false;
  auto it = std::find_if(list->begin(), list->end(), [&](const TreatyRecord& pair) { return names(pair, a, b); });
  if (it == list->end()) return false;
  list->erase(it);
  if (kind == TREATY_TEAMS) rebuild_teams();
  return true;
}

void RelationMatrix::hand_over(int32_t from, int32_t to) {
  for (int32_t kind = 0; kind < TREATY_KIND_COUNT; ++kind)
    for (TreatyRecord& pair : *pairs_of(kind)) {
      // Both ends are tested independently, as the player may stand on either side of a pair.
      if (pair.m_player_a == from) pair.m_player_a = to;
      if (pair.m_player_b == from) pair.m_player_b = to;
    }
  rebuild_teams();
}

// Follows partners outward from each unplaced player. Pairs 4-1, 2-4 and 3-5 give the team 1, 4, 2
// and then the team 3, 5. A player in no team pair gets no team.
void RelationMatrix::rebuild_teams() {
  clear_team_lists(m_teams);
  // The ordered set makes the order of the teams independent of the order in which treaties were
  // signed.
  std::set<int32_t> players;
  for (const TreatyRecord& pair : m_team_pairs) {
    players.insert(pair.m_player_a);
    players.insert(pair.m_player_b);
  }
  std::set<int32_t> placed;
  for (int32_t first : players) {
    if (placed.count(first)) continue;
    TeamList team;
    std::deque<int32_t> work{first};
    auto in_team = [&team](int32_t p) { return std::find(team.begin(), team.end(), p) != team.end(); };
    while (!work.empty()) {
      const int32_t p = work.front();
      work.pop_front();
      // A player can be queued twice before joining: with 1-2, 1-3 and 2-3, both 1 and 2 queue
      // player 3. Without this test 3 would be listed twice.
      if (in_team(p)) continue;
      for (const TreatyRecord& pair : m_team_pairs) {
        int32_t partner = -1;
        if (pair.m_player_a == p)
          partner = pair.m_player_b;
        else if (pair.m_player_b == p)
          partner = pair.m_player_a;
        else
          continue;
        if (!in_team(partner)) work.push_back(partner);
      }
      team.push_back(p);
      placed.insert(p);
    }
    m_teams.push_back(std::move(team));
  }
}
