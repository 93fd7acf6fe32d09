// Event type 4: opens a player's turn with the drain figures, the events of the
// turn start, offers and reports.
#pragma once
#include <cstdint>
#include <vector>

#include "Source/event_queue.h"
#include "Source/game_event.h"
#include "Source/game_unit.h"
#include "Source/report_blocks.h"
#include "Source/supply_link_share.h"
#include "Source/treaty.h"

class TurnReportEvent : public GameEvent {
 public:
  TurnReportEvent(int32_t player, int32_t turn) : GameEvent(EVENT_TURN_REPORT, player), m_turn(turn) {}
  TurnReportEvent(const TurnReportEvent& other);
  TurnReportEvent* clone() const override { return new TurnReportEvent(*this); }

  int32_t m_turn;
  EventQueue m_new_units;  // NewUnitEvents of the turn start
  EventQueue m_updates;    // types 5, 6, 7 and 8, in the order they happened
  int32_t m_cost = 0;
  int32_t m_production = 0;
  int32_t m_idle = 0;
  int32_t m_exploit = 0;
  int32_t m_ally_share = 0;
  std::vector<SupplyLinkShare> m_supply_links;
  UnitList m_pending_gifts;
  std::vector<TreatyRecord> m_proposed_treaties;
  ReportBlocks m_sighting_reports;  // SightingEvent::pack forms
  ReportBlocks m_combat_reports;    // CombatEvent::pack forms
  std::vector<int32_t> m_alerted_ids;
};
