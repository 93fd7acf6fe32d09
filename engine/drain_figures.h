// The drain figures a player is shown at the start of its turn and in its
// snapshot: the turn-start totals and, per supply link, the partner and the
// share credited to this player.
#pragma once
#include <cstdint>

#include "Source/drain_calculator.h"
#include "Source/supply_link_share.h"

template <class Report>
void copy_drain_figures(const DrainCalculator& calc, int32_t player, Report& out) {
  out.m_cost = calc.m_start_cost;
  out.m_production = calc.m_start_prod;
  out.m_idle = calc.m_start_idle;
  out.m_exploit = calc.m_start_exploit;
  out.m_ally_share = calc.m_ally_share;
  for (const AllySupplyLink* link : calc.m_links) {
    if (!link) continue;
    if (link->m_player_a == player)
      out.m_supply_links.push_back(SupplyLinkShare{link->m_player_b, link->m_share_a});
    else
      out.m_supply_links.push_back(SupplyLinkShare{link->m_player_a, link->m_share_b});
  }
}
