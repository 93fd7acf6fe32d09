/*
 * Fills and counts a capture mission's ten unit lists. The counts add list sizes, so a unit
 * standing in two lists counts twice; drop_unit and the saved state reach the lists by index
 * through list().
 */
#include "ai/ai_records.h"

#include <algorithm>

#include "settings/unit_type.h"

CaptureMission::CaptureMission(GameUnit* target, int32_t home_land_mass)
    : m_home_land_mass(home_land_mass) {
  if (target) {
    m_target = target;
    m_target_square = target->m_loc;
    m_target_id = target->m_unit_id;
    m_target_owner = target->m_owner;
  }
}

int32_t CaptureMission::attacker_count() const {
  return static_cast<int32_t>(m_attackers.size() + m_attackers_for_tr.size() + m_attackers_for_stg.size());
}

int32_t CaptureMission::land_support_count() const {
  return static_cast<int32_t>(m_land_supp.size() + m_land_supp_stg.size() + m_land_supp_tr.size());
}

int32_t CaptureMission::transport_count() const {
  return static_cast<int32_t>(m_stg_tr.size() + m_att_tr.size());
}

int32_t CaptureMission::total_count() const {
  return static_cast<int32_t>(m_air_supp.size() + m_sea_supp.size()) + land_support_count() +
         transport_count() + attacker_count();
}

// The saved state relies on this order, so existing entries must keep their places. An index
// outside 0 to 9 gives null.
AIUnitList* CaptureMission::list(int i) {
  AIUnitList* lists[kListCount] = {&m_attackers,    &m_attackers_for_tr, &m_land_supp_tr, &m_attackers_for_stg,
                                   &m_land_supp_stg, &m_stg_tr,          &m_att_tr,       &m_air_supp,
                                   &m_land_supp,     &m_sea_supp};
  return i >= 0 && i < kListCount ? lists[i] : nullptr;
}

// The cast lets both versions share one table; the result is const again, so the caller cannot
// change the list.
const AIUnitList* CaptureMission::list(int i) const { return const_cast<CaptureMission*>(this)->list(i); }

bool CaptureMission::drop_unit(const GameUnit* unit) {
  bool found = false;
  for (int i = 0; i < kListCount; ++i) {
    AIUnitList& l = *list(i);
    auto it = std::find(l.begin(), l.end(), unit);
    if (it != l.end()) {
      // Erases the first match in this list and goes on, since the unit may stand in others too.
      l.erase(it);
      found = true;
    }
  }
  return found;
}

int32_t CaptureMission::sea_transport_count() const {
  int32_t count = 0;
  for (const AIUnitList* l : {&m_att_tr, &m_stg_tr})
    for (const AIUnit* unit : *l)
      if (unit && unit->m_type_rec && unit->m_type_rec->is_sea_only()) ++count;
  return count;
}
