// The production manager: stages ask it for a unit type at a priority and it
// picks one city to make it; at the end of the turn it keeps capitals and
// important cities busy, spends spare supply, halts production the drain cannot
// bear and disbands idle units when the drain runs too high.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "ai/plugin_ai_player.h"
#include "ai/type_lists.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf only measures, and it uses up its argument list, so it gets a copy and
  // args stays fresh for the call that writes.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  // The size passed is one more than the text, and the closing null lands on the string's own
  // terminator.
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

// The city's current order when it is a Producing order.
const ProductionOrder* current_production(const GameUnit& city) {
  // A negative index, one past the list or an empty slot all mean no current production, so
  // callers only have to test for null.
  const int32_t index = city.m_cur_order;
  if (index < 0 || static_cast<std::size_t>(index) >= city.m_orders.size()) return nullptr;
  const UnitOrder* order = city.m_orders[static_cast<std::size_t>(index)].get();
  if (!order || order->m_kind != ORDER_PRODUCING) return nullptr;
  return dynamic_cast<const ProductionOrder*>(order);
}

const char* name_of(const GameUnit& unit) { return unit.m_name.get() ? unit.m_name.get() : ""; }

}  // namespace

// ------------------------------------------------------------------ cities

void PluginAIPlayer::add_city(AIUnit& city) {
  city.m_task = 45;
  if (std::find(m_cities.begin(), m_cities.end(), &city) == m_cities.end()) m_cities.push_back(&city);
  // Priority 0 marks the city as free for any request; adding a city again resets it to 0 without
  // listing it twice.
  m_producer_priority[city.m_unit_id] = 0;
}

void PluginAIPlayer::remove_city(AIUnit& city) {
  auto it = std::find(m_cities.begin(), m_cities.end(), &city);
  if (it != m_cities.end()) m_cities.erase(it);
  // Both records go together: request_production walks m_producer_priority, so an entry left here
  // would still count as eligible.
  m_producer_priority.erase(city.m_unit_id);
}

// ------------------------------------------------------------------ requests

bool PluginAIPlayer::may_take_producer(int32_t requested, int32_t held) {
  // A free city goes to any request, and 22 takes any city. Otherwise the request must be strictly
  // higher, except that 14 may take over 14: a request at 4 takes a city held at 2, but a second
  // request at 2 is refused, so equal requests do not pull a city back and forth.
  return held == 0 || requested == 22 || (requested == 14 && held == 14) || held < requested;
}

int32_t PluginAIPlayer::count_producing(BasicId type, bool is_land, int32_t region_id, int32_t priority) const {
  const LandMass* region = nullptr;
  if (region_id != -1) {
    region = is_land ? m_regions.land_mass_by_id(region_id) : m_regions.sea_by_id(region_id);
    if (!region) return 0;
  }
  int32_t count = 0;
  for (const auto& [id, held] : m_producer_priority) {
    if (held != priority) continue;
    const AIUnit* city = own_unit(id);
    if (!city || (region && !region->contains(city->m_loc))) continue;
    const ProductionOrder* p = current_production(*city);
    if (p && p->m_product == type) ++count;
  }
  return count;
}

int PluginAIPlayer::request_production(BasicId type, bool is_land, int32_t region_id, MapLoc, bool,
                                       int32_t priority) {
  // The result is 1 when the type is unusable or the priority entitles the request to no city, 2
  // when some city could be taken but none suits, and 3 when a city is bound to the request.
  if (type.IsNone()) return 1;
  const UnitType* rec = type_of(type);
  if (!rec) return 1;
  const LandMass* region = nullptr;
  if (region_id != -1) region = is_land ? m_regions.land_mass_by_id(region_id) : m_regions.sea_by_id(region_id);

  bool eligible = false;
  AIUnit* best = nullptr;
  bool continuation = false;
  for (const auto& [id, held] : m_producer_priority) {
    if (!may_take_producer(priority, held)) continue;
    // Set before the checks on the city itself, so priority alone decides between the results 1
    // and 2.
    eligible = true;
    AIUnit* city = own_unit(id);
    if (!city) continue;
    const ProductionOrder* p = current_production(*city);
    if (rec->is_sea_only() && !city->m_coastal) continue;
    if (!m_unit_db || !can_produce(*m_unit_db, city->m_type, type)) continue;
    // Work far along on a type worth finishing is not thrown away.
    if (held != 0 && p && p->m_start_turn != m_turn && preserve_production(m_script, p->m_product, p->m_turns_left) &&
        p->m_product != type)
      continue;
    // Nor is a unit a turn or two from done, whoever asked for it.
    if (priority != 22 && p && p->m_start_turn != m_turn && p->m_turns_left <= kNearlyDoneTurns &&
        p->m_product != type)
      continue;
    if (region_id != -1 && (!region || !region->contains(city->m_loc))) continue;

    const bool makes_type = p && p->m_product == type;
    // A city already making the type beats one that is not, however efficient, since it needs no
    // change of order. Among cities not making it, the higher m_prod_eff wins and a tie keeps the
    // earlier one.
    if (!best) {
      best = city;
      continuation = makes_type;
    } else if (!continuation) {
      if (makes_type) {
        best = city;
        continuation = true;
      } else if (city->m_prod_eff > best->m_prod_eff) {
        best = city;
      }
    } else if (makes_type) {
      // Between two cities already making the type, one specialised in it replaces one that is
      // not, whatever their efficiency; in every other pairing the newcomer needs a strictly
      // higher m_prod_eff.
      if (best->m_specialty == type) {
        if (city->m_prod_eff > best->m_prod_eff) best = city;
      } else if (city->m_specialty == type || city->m_prod_eff > best->m_prod_eff) {
        best = city;
      }
    }
  }
  if (!best) return eligible ? 2 : 1;

  m_producer_priority[best->m_unit_id] = priority;
  const char* type_name = rec->short_name ? rec->short_name : "";
  // The order stands as it is, so the turns already spent are kept; only the priority changed
  // above.
  if (continuation) {
    log_line(ai_log_prefix(*this) +
             printf_text("Production Contiuation of %s ordered for %s", type_name, name_of(*best)));
    return 3;
  }
  set_city_production(type, *best, priority);
  return 3;
}

void PluginAIPlayer::set_city_production(BasicId type, AIUnit& city, int32_t priority) {
  if (type.IsNone()) return;
  const UnitType* rec = type_of(type);
  if (!rec) return;
  const char* type_name = rec->short_name ? rec->short_name : "";
  // p points into the city's own orders, so the log line and the comparison with the new type come
  // before send_order, which may replace what it points to.
  const ProductionOrder* p = current_production(city);
  if (p) {
    const UnitType* old = type_of(p->m_product);
    log_line(ai_log_prefix(*this) +
             printf_text("Production Changed for %s changed from %s to %s (TS: %d / TC: %d)", name_of(city),
                         old && old->short_name ? old->short_name : "", type_name, p->m_start_turn,
                         p->m_turns_left));
  } else {
    log_line(ai_log_prefix(*this) +
             printf_text("Production Changed from NP for %s changed %s ", name_of(city), type_name));
  }
  // Recorded before the early return, so a city already making the type still takes the new
  // priority and only the order is spared.
  m_producer_priority[city.m_unit_id] = priority;
  if (p && p->m_product == type) return;
  send_order(std::make_unique<ProductionOrder>(ORDER_PRODUCING, type, -1, -1, INT_MAX, INT_MAX), city.m_unit_id,
             false);
}

void PluginAIPlayer::review_finished_production(int32_t producer_id) {
  auto entry = m_producer_priority.find(producer_id);
  // A producer that is not one of the cities is left to whatever stage runs it.
  if (entry == m_producer_priority.end()) return;
  // A held city is only released the first time: its priority drops to 0 and its order stays. If
  // it comes here again still at 0, the order is cleared below. A city held at 14 keeps that
  // priority while m_early_transport_pending is set.
  if (entry->second != 0) {
    if (!(entry->second == 14 && m_early_transport_pending)) entry->second = 0;
    return;
  }
  if (const AIUnit* city = own_unit(producer_id)) {
    if (const ProductionOrder* p = current_production(*city)) {
      const UnitType* rec = type_of(p->m_product);
      log_line(ai_log_prefix(*this) +
               printf_text("Post-Production Changed for %s changed from %s to NP (TS: %d / TC: %d)", name_of(*city),
                           rec && rec->short_name ? rec->short_name : "", p->m_start_turn, p->m_turns_left));
    }
  }
  clear_orders(producer_id);
}

// ------------------------------------------------------------------ the stage

StageResult PluginAIPlayer::manage_production() {
  // Commands change the model as they run: walk copies of the ids and look each
  // unit up again.
  auto priority_ids = [this] {
    std::vector<int32_t> ids;
    for (const auto& [id, held] : m_producer_priority) ids.push_back(id);
    return ids;
  };

  const bool capital_rule = m_rules.m_def_cap_kill_vc;
  const bool important_rule = m_rules.m_def_i_cities_vc;
  if (capital_rule || important_rule) {
    for (int32_t id : priority_ids()) {
      auto entry = m_producer_priority.find(id);
      AIUnit* city = own_unit(id);
      if (entry == m_producer_priority.end() || entry->second != 0 || !city) continue;
      const bool any = m_regions.is_next_to_water(city->m_loc);
      BasicId type;
      if (capital_rule && city->m_capital)
        type = next_cap_prod(m_script, any, m_unit_db);
      else if (important_rule && city->m_important)
        type = next_imp_prod(m_script, any, m_unit_db);
      else
        continue;
      // Binding these cities at 2 also keeps the spare requests below, made at 2, from taking
      // them.
      set_city_production(type, *city, 2);
    }
  }

  int32_t headroom = m_drain.drain_headroom();
  // Each success binds one more city at priority 2, so the requests run out;
  // a whole round of the rotation without a success ends them as well.
  std::size_t misses = 0;
  // headroom is not read again inside this loop. With 3 spare types it runs on after 3 misses in a
  // row and stops after the fourth.
  while (headroom > m_script.m_pm_extra_prod_tolerance && misses <= m_script.m_spare_types.size()) {
    const BasicId type = next_spare_type(m_script, true, m_unit_db);
    const int result = request_production(type, true, -1, MapLoc(), false, 2);
    if (result == 1) break;
    misses = result == 3 ? 0 : misses + 1;
  }

  for (int32_t id : priority_ids()) {
    if (headroom >= m_script.m_pm_prod_tolerance) break;
    auto entry = m_producer_priority.find(id);
    AIUnit* city = own_unit(id);
    // Only free cities and those held at 4 are open to halting, so the ones bound at 2 above keep
    // their work.
    if (entry != m_producer_priority.end() && city && (entry->second == 0 || entry->second == 4)) {
      const ProductionOrder* p = current_production(*city);
      if (p && type_in_list(p->m_product, TL_PROD_HALT)) {
        const UnitType* rec = type_of(p->m_product);
        log_line(printf_text("[ %d # %d]Production Stall (cleared) for %s - was producing %s [TS: %d  TC %d]", m_turn,
                             m_player, name_of(*city), rec && rec->short_name ? rec->short_name : "",
                             p->m_start_turn, p->m_turns_left));
        clear_orders(id);
        // Looked up again because clear_orders may have changed the map; 0 frees a city that was
        // held at 4.
        if (auto again = m_producer_priority.find(id); again != m_producer_priority.end()) again->second = 0;
      }
    }
    headroom = m_drain.drain_headroom();
  }

  // Holds an id and a copy of the turns, not a pointer, since disbanding changes the units while
  // this list is walked.
  struct Idle {
    int32_t id;
    int32_t turns;
  };
  std::vector<Idle> idle;
  for (const auto& [id, unit] : m_units) {
    const AIUnit* u = own_unit(id);
    if (u && u->m_task == 0) idle.push_back({id, u->m_task_turns});
  }
  std::stable_sort(idle.begin(), idle.end(), [](const Idle& a, const Idle& b) { return a.turns > b.turns; });
  for (const Idle& candidate : idle) {
    if (headroom >= m_script.m_pm_idle_tolerance) break;
    const AIUnit* u = own_unit(candidate.id);
    // The unit is checked afresh, as an earlier disbanding may have changed it, and one that
    // carries cargo is passed over.
    if (u && u->m_task == 0 && u->m_cargo.empty() && type_in_list(u->m_type, TL_UNIT_DISBAND)) disband_unit(*u);
    headroom = m_drain.drain_headroom();
  }
  return STAGE_DONE;
}
