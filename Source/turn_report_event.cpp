/*
 * Deep-copies a turn report: the listed values copy member by member, while gift units and queued
 * events are cloned.
 */
#include "Source/turn_report_event.h"

TurnReportEvent::TurnReportEvent(const TurnReportEvent& o)
    : GameEvent(o),
      m_turn(o.m_turn),
      m_cost(o.m_cost),
      m_production(o.m_production),
      m_idle(o.m_idle),
      m_exploit(o.m_exploit),
      m_ally_share(o.m_ally_share),
      m_supply_links(o.m_supply_links),
      m_pending_gifts(clone_units(o.m_pending_gifts)),
      m_proposed_treaties(o.m_proposed_treaties),
      m_sighting_reports(o.m_sighting_reports),
      m_combat_reports(o.m_combat_reports),
      m_alerted_ids(o.m_alerted_ids) {
  // Both queues are absent from the initializer list, so they start default-constructed and are
  // filled here.
  append_event_clones(m_new_units, o.m_new_units);
  append_event_clones(m_updates, o.m_updates);
}
