// A successor seat joins the running game in place of a player who abdicated:
// the new slot is always the last one, and the abdicating player keeps its own
// (empty-handed) slot and number.
#include <memory>
#include <utility>
#include <vector>

#include "Source/player_events.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/player_config.h"
#include "settings/util.h"

namespace {

// The seat as the players see it.
PlayerEntry seat_entry(const PlayerConfig& seat) {
  PlayerEntry entry;
  entry.m_seat_index = seat.m_seat_index;
  entry.m_seat_type = seat.m_seat_type;
  entry.m_name = seat.m_name;
  entry.m_prod_handicap = seat.m_prod_handicap;
  entry.m_combat_handicap = seat.m_combat_handicap;
  entry.m_neutral_handicap = seat.m_neutral_handicap;
  entry.m_primary_color = seat.m_primary_color;
  entry.m_secondary_color = seat.m_secondary_color;
  return entry;
}

// A per-player list grows to the slot count; the new slot takes the source's
// elements in their order and the source's list is left empty.
template <class Vec>
void grow_moving(Vec& table, std::size_t from, std::size_t to) {
  table.resize(to + 1);
  table[to] = std::move(table[from]);
  table[from].clear();
}

}  // namespace

void GE::add_player(int32_t source, EventQueue& sink) {
  if (source < 0 || source >= m_total_players) {
    QASSERT(!"abdicating player outside the players");
    return;
  }
  const auto p = static_cast<std::size_t>(source);

  // 1. The new slot, for the seat the controller has appended.
  ++m_total_players;
  QASSERT(m_total_players == static_cast<int32_t>(m_gsi->m_players.size()));
  const int32_t successor = m_total_players - 1;
  const auto n = static_cast<std::size_t>(successor);

  // 2. The successor has explored what the source has; it has been told no
  // resource values yet.
  if (!m_view_grids.empty()) {
    m_view_grids.resize(n + 1);
    const PlayerViewGrid* grid = m_view_grids[p].get();
    m_view_grids[n] = grid ? std::make_unique<PlayerViewGrid>(*grid) : nullptr;
  }
  if (!m_resource_memory.empty()) {
    m_resource_memory.resize(n + 1);
    m_resource_memory[n].clear();
  }

  // 3. A fresh calculator, which takes over the source's supply links: the
  // partners now share supply with the successor. The source's calculator lets
  // go of them, since they no longer name it.
  while (m_dcalc.size() < n) {
    auto calc = std::make_unique<DrainCalculator>();
    calc->m_player = static_cast<int32_t>(m_dcalc.size());
    calc->reset(&m_unit_db);
    m_dcalc.push_back(std::move(calc));
  }
  m_dcalc.resize(n);
  {
    auto calc = std::make_unique<DrainCalculator>();
    calc->m_player = successor;
    calc->reset(&m_unit_db);
    m_dcalc.push_back(std::move(calc));
  }
  DrainCalculator& from_calc = *m_dcalc[p];
  DrainCalculator& to_calc = *m_dcalc[n];
  while (!from_calc.m_links.empty()) {
    AllySupplyLink* link = from_calc.m_links.front();
    from_calc.m_links.erase(from_calc.m_links.begin());
    if (!link) continue;
    if (link->m_player_a == source) link->m_player_a = successor;
    if (link->m_player_b == source) link->m_player_b = successor;
    to_calc.m_links.push_back(link);
  }

  // The successor holds the source's treaties: the pairs name it from now on,
  // so that the supply links and the pairs agree, and either side can end them.
  if (m_relations) m_relations->hand_over(source, successor);

  // 4. The source's spots are the successor's.
  for (std::vector<HardSpotMap>* maps :
       {&m_hardspot_maps, &m_hardspot_maps_ovflt, &m_hardspot_maps_orbit, &m_hardspot_maps_sub}) {
    maps->resize(n + 1);
    move_map_entries((*maps)[p], (*maps)[n]);
  }

  // 5. The remaining per-player lists, in the order of the design.
  m_explore_turn.resize(n + 1, 0);
  m_explore_turn[n] = m_explore_turn[p];
  m_explore_targets.resize(n + 1);
  m_explore_targets[n] = m_explore_targets[p];
  grow_moving(m_gifts_sent, p, n);
  grow_moving(m_gifts_offered, p, n);
  grow_moving(m_treaty_proposals, p, n);
  grow_moving(m_treaty_pending, p, n);
  m_order_points.resize(n + 1);
  m_terrain_notes.resize(n + 1);
  grow_moving(m_to_place, p, n);
  m_in_play.resize(n + 1, 0);
  m_in_play[n] = m_in_play[p];

  // 6. The successor plays the turn the source plays next.
  if (auto it = m_player_turn.find(source); it != m_player_turn.end()) m_player_turn[successor] = it->second;

  // The statistics and the logs of reported sightings and combats get their
  // (empty) slot before any unit changes hands, so that news for the successor
  // raised by the hand-over finds its tables.
  m_stats.resize(n + 1);
  m_reported_sightings.resize(n + 1);
  m_new_sightings.resize(n + 1);
  m_reported_combats.resize(n + 1);
  m_new_combats.resize(n + 1);

  // 7. Every unit of the source, carriers with their loads. A capital stays a
  // capital under its new owner.
  std::vector<MapLoc> squares;
  std::vector<int32_t> ids;
  ids.reserve(m_units.size());
  for (const auto& [id, unit] : m_units)
    if (unit && unit->m_owner == source) ids.push_back(id);
  for (int32_t id : ids) {
    EngineUnit* unit = find_unit(id);
    // Handed over already with its carrier.
    if (!unit || unit->m_owner != source) continue;
    EngineUnit* host = outermost_host(unit);
    QASSERT(host->m_owner == source);
    squares.push_back(host->m_loc);
    if (host->m_capital) host->m_capital_of = successor;
    transfer_ownership(host, successor, sink);
  }

  // 8. The score goes along.
  {
    auto it = m_scores.find(source);
    const int32_t score = it == m_scores.end() ? 0 : it->second;
    m_scores[successor] = score;
    m_scores[source] = 0;
  }

  // 9. The successor starts with the source's statistics.
  m_stats[n].assign(m_stats[p]);

  // 10. The logs of the new slot start empty (made above).

  // 11. The successor is shown the game; everybody hears of the abdication and
  // the new seat, and gets the score table.
  if (std::unique_ptr<GameSnapshot> snapshot = build_game_snapshot(successor)) queue_event(std::move(snapshot), sink);
  const PlayerConfig* new_seat = seat(successor);
  for (int32_t c = 0; c <= successor; ++c) {
    queue_event(std::make_unique<ValueEvent>(EVENT_PLAYER_ABDICATED, c, source), sink);
    if (c != successor && new_seat) queue_event(std::make_unique<PlayerInfoEvent>(c, seat_entry(*new_seat)), sink);
  }
  award_points(successor, 0, sink);

  // 12. What the others see of the squares whose units changed hands.
  for (MapLoc loc : squares)
    if (valid_loc(loc)) scan_square(loc, sink);
}
