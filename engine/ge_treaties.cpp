// Alliances and treaties: the treaty rules and treaties in force, what a treaty
// shares when it starts, the supply links and the reveal-treaty update of a
// square. Without a relation matrix no treaty is in force and nothing here acts.
#include <algorithm>
#include <utility>

#include "Source/map_events.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/util.h"

namespace {

constexpr int32_t kExploreAllVisible = 4;

// The levels a square is reconciled at, in order.
constexpr int32_t kRevealLevels[] = {LEVEL_ORBITAL, LEVEL_OVERFLIGHT, LEVEL_GROUND, LEVEL_SUB_GROUND};

bool link_names(const AllySupplyLink& link, int32_t a, int32_t b) {
  return (link.m_player_a == a && link.m_player_b == b) || (link.m_player_a == b && link.m_player_b == a);
}

void drop_link(std::vector<AllySupplyLink*>& links, const AllySupplyLink* link) {
  links.erase(std::remove(links.begin(), links.end(), link), links.end());
}

}  // namespace

void GE::init_relations() {
  m_relations = std::make_unique<RelationMatrix>(m_gsi->m_def_ally_spot, m_gsi->m_def_ally_explore,
                                                 m_gsi->m_def_ally_reveal, m_gsi->m_def_ally_stack,
                                                 m_gsi->m_def_ally_supp, m_gsi->m_def_ally_teams,
                                                 m_gsi->m_def_ally_break);
}

void GE::apply_treaty(int32_t a, int32_t b, int32_t kind, EventQueue& sink) {
  // A kind that is switched off is never in force, so it shares nothing.
  if (!m_relations || !valid_player(a) || !valid_player(b) || a == b || !m_relations->rule_on(kind)) return;
  switch (kind) {
    case TREATY_SPOT: share_spots(a, b, sink); break;
    case TREATY_REVEAL: share_reveal(a, b, sink); break;
    case TREATY_EXPLORE: share_explored_squares(a, b, sink); break;
    case TREATY_SUPPLY: add_supply_link(a, b); break;
    case TREATY_TEAMS:
      // What a pair of the kind has shared already is not sent again.
      if (m_relations->rule_on(TREATY_EXPLORE) && !m_relations->treaty_listed(a, b, TREATY_EXPLORE))
        share_explored_squares(a, b, sink);
      if (m_relations->rule_on(TREATY_SPOT) && !m_relations->treaty_listed(a, b, TREATY_SPOT)) share_spots(a, b, sink);
      if (m_relations->rule_on(TREATY_REVEAL) && !m_relations->treaty_listed(a, b, TREATY_REVEAL))
        share_reveal(a, b, sink);
      if (m_relations->rule_on(TREATY_SUPPLY) && !m_relations->treaty_listed(a, b, TREATY_SUPPLY))
        add_supply_link(a, b);
      break;
    default: break;  // stacking asks the matrix as units move
  }
}

int32_t GE::apply_treaties(const std::vector<TreatyRecord>& pairs, EventQueue& sink) {
  int32_t count = 0;
  for (const TreatyRecord& pair : pairs) {
    if (!valid_player(pair.m_player_a) || !valid_player(pair.m_player_b)) continue;
    apply_treaty(pair.m_player_a, pair.m_player_b, pair.m_treaty_kind, sink);
    ++count;
  }
  return count;
}

void GE::treaty_removed(int32_t a, int32_t b, int32_t kind, EventQueue&) {
  if (!m_relations || !valid_player(a) || !valid_player(b) || a == b) return;
  // The link stays while the other treaty that made one still names the two.
  if (kind == TREATY_SUPPLY) {
    if (!m_relations->treaty_listed(a, b, TREATY_TEAMS)) remove_supply_link(a, b);
  } else if (kind == TREATY_TEAMS) {
    if (m_relations->rule_on(TREATY_SUPPLY) && !m_relations->treaty_listed(a, b, TREATY_SUPPLY))
      remove_supply_link(a, b);
  }
}

void GE::share_spots(int32_t a, int32_t b, EventQueue& sink) {
  if (m_gsi->m_rules.m_def_exp_mode == kExploreAllVisible) return;
  if (!valid_player(a) || !valid_player(b) || a == b) return;
  std::vector<HardSpotMap>* groups[] = {&m_hardspot_maps, &m_hardspot_maps_ovflt, &m_hardspot_maps_orbit,
                                        &m_hardspot_maps_sub};
  const std::pair<int32_t, int32_t> turns[] = {{a, b}, {b, a}};
  for (const auto& [giver, receiver] : turns) {
    for (std::vector<HardSpotMap>* maps : groups) {
      if (static_cast<std::size_t>(giver) >= maps->size()) continue;
      for (const auto& [key, spot] : (*maps)[static_cast<std::size_t>(giver)]) {
        if (!spot || !spot->m_current) continue;
        // A spot is of a foreign unit: the receiver's own units are not spotted.
        if (spot->m_owner == receiver) continue;
        if (spot_at_level(spot->m_level, spot->m_loc, receiver)) continue;
        add_hard_spot(std::make_unique<HardSpot>(*spot), receiver, sink);
      }
    }
  }
}

void GE::share_reveal(int32_t a, int32_t b, EventQueue& sink) {
  if (m_gsi->m_rules.m_def_exp_mode == kExploreAllVisible) return;
  if (!valid_player(a) || !valid_player(b) || a == b) return;
  const bool pass_on = ally_spot_on();
  std::vector<HardSpotMap>* groups[] = {&m_hardspot_maps, &m_hardspot_maps_ovflt, &m_hardspot_maps_orbit,
                                        &m_hardspot_maps_sub};
  const std::pair<int32_t, int32_t> turns[] = {{a, b}, {b, a}};
  for (const auto& [receiver, giver] : turns) {
    // The receiver's spots of the giver's units go; listed first, as removal
    // changes the maps.
    std::vector<std::pair<int32_t, MapLoc>> old_spots;
    for (std::vector<HardSpotMap>* maps : groups) {
      if (static_cast<std::size_t>(receiver) >= maps->size()) continue;
      for (const auto& [key, spot] : (*maps)[static_cast<std::size_t>(receiver)])
        if (spot && spot->m_owner == giver) old_spots.emplace_back(spot->m_level, spot->m_loc);
    }
    for (const auto& [level, loc] : old_spots) remove_hard_spot(level, giver, loc, receiver, sink, pass_on);

    for (const auto& [id, unit] : m_units) {
      if (unit->m_owner != giver || unit->m_my_host || !valid_loc(unit->m_loc)) continue;
      // One spot per level and square: whatever the receiver still holds
      // there (a last-known position of some other unit) makes way.
      if (HardSpot* there = spot_at_level(unit->m_level, unit->m_loc, receiver))
        remove_hard_spot(there->m_level, there->m_owner, unit->m_loc, receiver, sink, false);
      make_hard_spot(unit.get(), receiver, false, sink, false);
    }
  }
}

void GE::share_explored_squares(int32_t a, int32_t b, EventQueue& sink) {
  if (m_gsi->m_rules.m_def_exp_mode == kExploreAllVisible || !m_map) return;
  if (!valid_player(a) || !valid_player(b) || a == b) return;
  if (static_cast<std::size_t>(a) >= m_view_grids.size() || static_cast<std::size_t>(b) >= m_view_grids.size())
    return;
  const PlayerViewGrid* grid_a = m_view_grids[static_cast<std::size_t>(a)].get();
  const PlayerViewGrid* grid_b = m_view_grids[static_cast<std::size_t>(b)].get();
  const int32_t width = m_map->width();
  const int32_t height = m_map->height();
  if (!grid_a || !grid_b || grid_a->width() != width || grid_b->width() != width || grid_a->height() != height ||
      grid_b->height() != height) {
    QASSERT(!"view grid of another size than the map");
    return;
  }
  auto event_a = std::make_unique<LocationUpdateEvent>(a);
  auto event_b = std::make_unique<LocationUpdateEvent>(b);
  // The receiver learns the square as the giver remembers it.
  auto add = [this](LocationUpdateEvent& event, const PlayerViewGrid& giver, MapLoc loc) {
    event.add_square(loc, m_map->terrain_at(loc), giver.test(loc, VIEW_ROAD_KNOWN),
                     giver.test(loc, VIEW_RESOURCE_KNOWN) ? 1 : 0, giver.test(loc, VIEW_MINE_KNOWN), true,
                     giver.test(loc, VIEW_WASTELAND_KNOWN));
  };
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      const MapLoc loc(x, y);
      const bool known_a = grid_a->is_explored(loc);
      const bool known_b = grid_b->is_explored(loc);
      if (known_b && !known_a) add(*event_a, *grid_b, loc);
      if (known_a && !known_b) add(*event_b, *grid_a, loc);
    }
  }
  if (event_a->size() > 0) queue_event(std::move(event_a), sink);
  if (event_b->size() > 0) queue_event(std::move(event_b), sink);
}

void GE::add_supply_link(int32_t a, int32_t b) {
  if (!valid_player(a) || !valid_player(b) || a == b) return;
  if (static_cast<std::size_t>(a) >= m_dcalc.size() || static_cast<std::size_t>(b) >= m_dcalc.size()) return;
  // One link per pair: a second would split each side's headroom once more.
  for (const auto& link : m_supply_pairs)
    if (link_names(*link, a, b)) return;
  auto link = std::make_unique<AllySupplyLink>(a, b);
  m_dcalc[static_cast<std::size_t>(a)]->m_links.push_back(link.get());
  m_dcalc[static_cast<std::size_t>(b)]->m_links.push_back(link.get());
  m_supply_pairs.push_back(std::move(link));
  balance_all_supply_links();
}

void GE::remove_supply_link(int32_t a, int32_t b) {
  auto it = std::find_if(m_supply_pairs.begin(), m_supply_pairs.end(),
                         [&](const std::unique_ptr<AllySupplyLink>& link) { return link_names(*link, a, b); });
  if (it == m_supply_pairs.end()) {
    QASSERT(0);
    return;
  }
  const AllySupplyLink* link = it->get();
  // Every calculator that lists it lets go, whatever players the link names.
  for (auto& calc : m_dcalc) drop_link(calc->m_links, link);
  m_supply_pairs.erase(it);
  balance_all_supply_links();
}

void GE::balance_all_supply_links() {
  // The start of turn's balance of every link; no player named, no snapshot yet.
  if (m_gsi->m_rules.m_def_prod_drain) {
    balance_supply_links(-1);
  } else {
    for (const auto& link : m_supply_pairs) link->clear_shares();
  }
  for (int32_t p = 0; p < m_total_players && static_cast<std::size_t>(p) < m_dcalc.size(); ++p)
    m_dcalc[static_cast<std::size_t>(p)]->take_turn_snapshot();
}

void GE::update_reveal_at(MapLoc loc, EventQueue& sink) {
  if (m_phase == PHASE_REGISTRATION || !m_gsi->m_def_ally_reveal) return;
  if (m_gsi->m_rules.m_def_exp_mode == kExploreAllVisible || !m_relations || !valid_loc(loc)) return;
  if (m_relations->m_reveal_pairs.empty() && m_relations->m_team_pairs.empty()) return;

  EngineUnit* const top[] = {orbit_unit_at(loc), overflight_unit_at(loc), ground_unit_at(loc), sub_unit_at(loc)};
  const std::vector<TreatyRecord>* lists[] = {&m_relations->m_reveal_pairs, &m_relations->m_team_pairs};
  for (const std::vector<TreatyRecord>* list : lists) {
    for (const TreatyRecord& pair : *list) {
      const int32_t a = pair.m_player_a;
      const int32_t b = pair.m_player_b;
      if (!valid_player(a) || !valid_player(b) || a == b) continue;
      for (std::size_t i = 0; i < std::size(kRevealLevels); ++i) {
        const int32_t level = kRevealLevels[i];
        reconcile_reveal_spot(top[i], spot_at_level(level, loc, a), a, b, loc, sink);
        reconcile_reveal_spot(top[i], spot_at_level(level, loc, b), b, a, loc, sink);
      }
    }
  }
}

void GE::reconcile_reveal_spot(EngineUnit* unit, HardSpot* spot, int32_t p, int32_t q, MapLoc loc, EventQueue& sink) {
  if (!valid_player(p) || !valid_player(q)) return;
  const bool unit_counts = unit && unit->m_owner == q;
  const bool spot_counts = spot && (unit_counts || spot->m_owner == q);
  if (!unit_counts && !spot_counts) return;
  // None of this is passed on: each partner reconciles its own spots.
  if (unit_counts && spot && spot->m_unit_id == unit->id()) {
    update_hard_spot(p, spot, unit, sink, false);
  } else if (unit_counts) {
    if (spot) remove_hard_spot(spot->m_level, spot->m_owner, loc, p, sink, false);
    make_hard_spot(unit, p, false, sink, false);
  } else {
    remove_hard_spot(spot->m_level, spot->m_owner, loc, p, sink, false);
  }
}

void GE::reveal_all_units(EventQueue& sink) {
  if (m_turn != 0) return;
  for (const auto& [id, unit] : m_units)
    if (unit->m_owner != -1) update_reveal_at(unit->m_loc, sink);
}
