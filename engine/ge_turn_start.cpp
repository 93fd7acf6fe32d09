// The start of a player's turn: what the others sent is handed over, every
// long-running order of the player's units is worked one turn, the units are
// refreshed, the supply between treaty partners is balanced, and everything the
// player must learn is gathered into the turn report. With it the rules nobody
// else owns: the efficiency step, production time and the supply balance.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Source/game_unit.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/drain_figures.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/player_config.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"

namespace {

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Counters that a saved game may bring at any value move by one without wrapping.
int32_t plus_one(int32_t v) { return v < INT32_MAX ? v + 1 : v; }
int32_t minus_one(int32_t v) { return v > INT32_MIN ? v - 1 : v; }

// Steps 1 to 4 of the balance for one link: each side's headroom per link,
// split so that the two shares sum to 0.
void balance_link(GE& ge, AllySupplyLink& link) {
  link.clear_shares();
  if (!ge.valid_player(link.m_player_a) || !ge.valid_player(link.m_player_b)) return;
  const auto pa = static_cast<std::size_t>(link.m_player_a);
  const auto pb = static_cast<std::size_t>(link.m_player_b);
  if (pa >= ge.m_dcalc.size() || pb >= ge.m_dcalc.size()) return;
  const DrainCalculator& calc_a = *ge.m_dcalc[pa];
  const DrainCalculator& calc_b = *ge.m_dcalc[pb];
  // A calculator that does not list the link still counts it once.
  const auto links_a = static_cast<int64_t>(std::max<std::size_t>(calc_a.m_links.size(), 1));
  const auto links_b = static_cast<int64_t>(std::max<std::size_t>(calc_b.m_links.size(), 1));
  const int64_t a = calc_a.drain_headroom() / links_a;
  const int64_t b = calc_b.drain_headroom() / links_b;
  const int64_t mid = (a + b) / 2;
  int64_t share_a = mid - a;
  int64_t share_b = mid - b;
  const int64_t rest = (a + b) % 2;
  if (rest < 0) {
    if (a < b)
      share_a += rest;
    else
      share_b += rest;
  } else if (rest > 0) {
    if (a > b)
      share_a += rest;
    else
      share_b += rest;
  }
  link.m_share_a = clamp32(share_a);
  link.m_share_b = clamp32(share_b);
}

// The work of one start of turn: the lists of the player's units and the report.
class TurnStart {
 public:
  TurnStart(GE& ge, int32_t player, EventQueue& sink, TurnReportEvent& report)
      : m_ge(ge), m_player(player), m_sink(sink), m_report(report) {}

  void sort_units();
  void work_lists();
  void refresh_units();
  void fill_report();

 private:
  // What a unit's current order is, after the advance that a unit without one gets.
  EngineOrder* order_in_hand(EngineUnit* unit);
  void advance(EngineUnit* unit, bool mark_when_current);
  // The unit's update into the report, when any flag is set.
  void send_update(EngineUnit* unit);
  // A new unit of the type beside the maker: named, admitted and placed.
  EngineUnit* make_unit(const EngineUnit& maker, BasicId type);
  void discard_unit(EngineUnit* unit);

  void work_producer(EngineUnit* unit);
  void work_producing(EngineUnit* unit, ProductionEngineOrder& order);
  void work_idle_producer(EngineUnit* unit, EngineOrder* order);
  void work_builder(EngineUnit* unit);
  void work_road(EngineUnit* unit);
  void work_mine(EngineUnit* unit);
  void work_exploit(EngineUnit* unit);
  void work_dig_in(EngineUnit* unit);
  void work_repair(EngineUnit* unit);

  GE& m_ge;
  int32_t m_player;
  EventQueue& m_sink;
  TurnReportEvent& m_report;

  std::vector<EngineUnit*> m_production;
  std::vector<EngineUnit*> m_building;
  std::vector<EngineUnit*> m_roads;
  std::vector<EngineUnit*> m_mines;
  std::vector<EngineUnit*> m_exploit;
  std::vector<EngineUnit*> m_dig_in;
  std::vector<EngineUnit*> m_repair;
  std::vector<EngineUnit*> m_refresh;
  std::vector<int32_t> m_spotted;
};

void TurnStart::sort_units() {
  for (const auto& [id, owned] : m_ge.m_units) {
    EngineUnit* unit = owned.get();
    if (unit->m_owner != m_player) continue;
    const UnitType* type = unit->m_type_info;
    // Defensive fire is armed again at the end of the turn, for units that did not act.
    if (type && type->defensive_fire && !unit->m_acted) m_ge.unregister_defensive_fire(unit);
    const EngineOrder* order = unit->m_orders.current();
    const int32_t kind = order ? order->m_kind : -1;
    if (unit->m_spotted) {
      if (kind == ORDER_SLEEP)
        unit->m_spotted = false;
      else
        m_spotted.push_back(unit->id());
    }
    if (type && type->is_producer && (!order || kind == ORDER_PRODUCING || is_idle_order_kind(kind)))
      m_production.push_back(unit);
    else if (type && type->is_constructor && kind == ORDER_BUILDING)
      m_building.push_back(unit);
    else if (kind == ORDER_BUILD_ROAD)
      m_roads.push_back(unit);
    else if (kind == ORDER_MINE)
      m_mines.push_back(unit);
    else if (kind == ORDER_EXPLOIT)
      m_exploit.push_back(unit);
    else if (kind == ORDER_DIG_IN && !unit->m_dug_in && !unit->m_acted)
      m_dig_in.push_back(unit);
    else if (kind == ORDER_REPAIR_HOST && !unit->m_acted)
      m_repair.push_back(unit);
    m_refresh.push_back(unit);
  }
}

void TurnStart::work_lists() {
  const RulesRecord& rules = m_ge.m_gsi->m_rules;
  for (EngineUnit* unit : m_production) work_producer(unit);
  for (EngineUnit* unit : m_building) work_builder(unit);
  if (rules.m_def_ovl_road)
    for (EngineUnit* unit : m_roads) work_road(unit);
  if (rules.m_def_ovl_mine)
    for (EngineUnit* unit : m_mines) work_mine(unit);
  if (rules.m_def_prod_drain && rules.m_def_ovl_resource == 2)
    for (EngineUnit* unit : m_exploit) work_exploit(unit);
  if (rules.m_def_combat_digin)
    for (EngineUnit* unit : m_dig_in) work_dig_in(unit);
  for (EngineUnit* unit : m_repair) work_repair(unit);
}

void TurnStart::refresh_units() {
  // Units made above were appended; a damaged idle producer is listed twice.
  for (std::size_t i = 0; i < m_refresh.size(); ++i) {
    EngineUnit* unit = m_refresh[i];
    if (m_ge.refresh_unit(unit)) m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
  }
}

void TurnStart::fill_report() {
  const auto p = static_cast<std::size_t>(m_player);
  for (EngineUnit* unit : m_ge.m_gifts_offered[p]) {
    const OwnedString text = unit->production_text(m_ge.m_unit_db);
    m_report.m_pending_gifts.push_back(std::make_unique<GameUnit>(
        m_player, unit->m_type, unit->m_level, unit->m_owner, unit->m_loc, unit->id(), m_ge.m_turn,
        unit->m_name.get(), unit->m_landed, text.get(), unit->m_prod_eff, unit->m_specialty.Value(),
        unit->m_capital, unit->m_important, unit->m_dug_in));
  }
  for (const TreatyProposal& proposal : m_ge.m_treaty_pending[p])
    m_report.m_proposed_treaties.push_back({proposal.m_proposer, proposal.m_answer, proposal.m_kind});
  // The records logged since the last turn end stay logged until this turn ends.
  if (p < m_ge.m_reported_sightings.size() && p < m_ge.m_new_sightings.size()) {
    m_ge.m_reported_sightings[p] = m_ge.m_new_sightings[p];
    m_report.m_sighting_reports = m_ge.m_reported_sightings[p];
  }
  if (p < m_ge.m_reported_combats.size() && p < m_ge.m_new_combats.size()) {
    m_ge.m_reported_combats[p] = m_ge.m_new_combats[p];
    m_report.m_combat_reports = m_ge.m_reported_combats[p];
  }
  m_report.m_alerted_ids = m_spotted;
}

EngineOrder* TurnStart::order_in_hand(EngineUnit* unit) {
  EngineOrder* order = unit->m_orders.current();
  if (order) return order;
  m_ge.advance_orders(unit);
  order = unit->m_orders.current();
  if (order) m_ge.mark_dirty(UPDATE_ORDERS);
  return order;
}

void TurnStart::advance(EngineUnit* unit, bool mark_when_current) {
  m_ge.advance_orders(unit);
  if (!mark_when_current || unit->m_orders.current()) m_ge.mark_dirty(UPDATE_ORDERS);
}

void TurnStart::send_update(EngineUnit* unit) {
  if (m_ge.any_dirty()) m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
}

EngineUnit* TurnStart::make_unit(const EngineUnit& maker, BasicId type) {
  const OwnedString name = m_ge.new_unit_name(type);
  auto made = std::make_unique<EngineUnit>(m_ge.m_unit_db, type, m_player, name.get());
  made->m_level = maker.m_level;
  EngineUnit* unit = m_ge.register_unit(std::move(made));
  // The new unit's square is announced with the unit itself; what placing it
  // tells here would come a second time.
  EventQueue scratch;
  m_ge.set_unit_location(true, unit, maker.m_loc, scratch);
  return unit;
}

void TurnStart::discard_unit(EngineUnit* unit) { m_ge.unregister_unit(unit); }

void TurnStart::work_producer(EngineUnit* unit) {
  if (unit->m_acted || !m_ge.is_unhosted(*unit)) return;
  EngineOrder* order = order_in_hand(unit);
  if (order && order->m_kind == ORDER_PRODUCING) {
    if (auto* producing = dynamic_cast<ProductionEngineOrder*>(order)) work_producing(unit, *producing);
  } else if (!order || is_idle_order_kind(order->m_kind)) {
    work_idle_producer(unit, order);
  }
  // Whatever changed is told now: flags left set would go out with another unit.
  send_update(unit);
}

void TurnStart::work_producing(EngineUnit* unit, ProductionEngineOrder& order) {
  if (order.m_turns_left != -1) order.m_turns_left = minus_one(order.m_turns_left);
  if (!m_ge.may_make_type(m_player, order.m_unit_type)) {
    advance(unit, true);
  } else if (order.m_turns_left != 0) {
    order.m_turns_left =
        std::min(order.m_turns_left, m_ge.production_time(*unit, order.m_unit_type, order.m_made == 0));
    m_ge.mark_dirty(UPDATE_ORDERS);
  } else {
    const BasicId type = order.m_unit_type;
    EngineUnit* made = make_unit(*unit, type);
    if (m_ge.load_unit(made, unit, false)) {
      m_ge.push_dirty();
      m_ge.clear_dirty();
      m_ge.scan_after_move(made, m_report.m_updates, m_sink);
      m_ge.emit_new_unit(*made, NEW_UNIT_PRODUCED, unit->m_owner, unit->id(), m_report.m_new_units, m_sink);
      m_refresh.push_back(made);
      m_ge.sentry_if_host_sentries(made, m_report.m_updates);
      m_ge.pop_dirty();
      m_ge.mark_dirty(UPDATE_CARGO);
    } else {
      discard_unit(made);
    }
    order.m_made = plus_one(order.m_made);
    if (order.m_made >= order.m_count) {
      // The order may be gone after this.
      m_ge.advance_orders(unit);
    } else {
      order.m_start_turn = m_ge.m_turn;
      order.m_turns_left = m_ge.production_time(*unit, type, order.m_made == 0);
    }
    m_ge.mark_dirty(UPDATE_ORDERS);
  }
  m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
  unit->m_acted = true;
}

void TurnStart::work_idle_producer(EngineUnit* unit, EngineOrder* order) {
  const UnitType* type = unit->m_type_info;
  if (!order && type && unit->m_hits < type->max_strength) {
    // Resting instead: it gets the refresh a second time.
    m_refresh.push_back(unit);
    return;
  }
  unit->m_idle_turns = plus_one(unit->m_idle_turns);
  bool rose = false;
  if (m_ge.efficiency_step_due(unit->m_idle_turns, unit->m_prod_eff, m_player) && unit->m_prod_eff < INT32_MAX) {
    unit->m_idle_turns = 0;
    ++unit->m_prod_eff;
    rose = true;
    m_ge.mark_dirty(UPDATE_PROD_EFF);
    m_ge.update_reveal_at(unit->m_loc, m_sink);
  }
  if (order) {
    auto* value = dynamic_cast<ValueEngineOrder*>(order);
    switch (order->m_kind) {
      case ORDER_REST:
        advance(unit, false);
        break;
      case ORDER_SKIP_TURNS:
        if (value) {
          value->m_value = minus_one(value->m_value);
          m_ge.mark_dirty(UPDATE_ORDERS);
          if (value->m_value <= 0) m_ge.advance_orders(unit);
        }
        break;
      case ORDER_PROD_EFF_TO:
        if (value && value->m_value <= unit->m_prod_eff) advance(unit, false);
        break;
      case ORDER_SKIP_TO_TURN:
        if (value && value->m_value <= m_ge.m_turn) advance(unit, false);
        break;
      default:
        break;  // Alert stays
    }
  }
  if (rose) m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
}

void TurnStart::work_builder(EngineUnit* unit) {
  if (unit->m_acted || !m_ge.is_unhosted(*unit)) return;
  EngineOrder* current = order_in_hand(unit);
  auto* order = current && current->m_kind == ORDER_BUILDING ? dynamic_cast<BuildingEngineOrder*>(current) : nullptr;
  if (!order || order->m_turns_left == -1) {
    send_update(unit);
    return;
  }
  order->m_turns_left = minus_one(order->m_turns_left);
  // A type the player may no longer make ends the order, but the work in hand
  // is finished first; a copy keeps it when the advance drops the queue.
  std::unique_ptr<BuildingEngineOrder> kept;
  if (!m_ge.may_make_type(m_player, order->m_unit_type)) {
    kept.reset(order->clone());
    advance(unit, true);
    order = kept.get();
  }
  if (order->m_turns_left == 0) {
    EngineUnit* made = make_unit(*unit, order->m_unit_type);
    const bool split = !unit->in_orbit() && !unit->is_sub_level() &&
                       ((unit->is_overflight() && !m_ge.ground_unit_at(unit->m_loc)) ||
                        (unit->on_ground() && !m_ge.overflight_unit_at(unit->m_loc)));
    if (split) {
      if (unit->on_ground()) {
        m_ge.set_overflight_level(unit, m_sink);
        m_ge.mark_dirty(UPDATE_LEVEL);
      } else {
        m_ge.set_ground_level(made, m_sink);
      }
    } else if (m_ge.load_unit(made, unit, false)) {
      m_ge.mark_dirty(UPDATE_CARGO);
    } else if (m_ge.load_unit(unit, made, false)) {
      m_ge.mark_dirty(UPDATE_HOST);
    } else {
      discard_unit(made);
      made = nullptr;
    }
    if (made) {
      m_ge.push_dirty();
      m_ge.clear_dirty();
      m_ge.scan_after_move(made, m_report.m_updates, m_sink);
      m_ge.emit_new_unit(*made, NEW_UNIT_BUILT, unit->m_owner, unit->id(), m_report.m_new_units, m_sink);
      m_refresh.push_back(made);
      m_ge.scan_square(made->m_loc, m_sink);
      m_ge.pop_dirty();
    }
    // Counted whether the unit stayed or not, so that the order does not wait
    // for ever at no turns left.
    order->m_count = minus_one(order->m_count);
    // Only the order still current ends here; a refused one has already gone.
    if (order->m_count <= 0 && !kept) m_ge.advance_orders(unit);
  }
  m_ge.mark_dirty(UPDATE_ORDERS);
  m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
  unit->m_acted = true;
}

void TurnStart::work_road(EngineUnit* unit) {
  if (unit->m_acted) return;
  auto* order = dynamic_cast<ValueEngineOrder*>(unit->m_orders.current());
  if (!order || order->m_kind != ORDER_BUILD_ROAD) return;
  if (m_ge.has_moving_host(*unit)) {
    m_ge.advance_orders(unit);
  } else {
    order->m_value = minus_one(order->m_value);
    if (order->m_value <= 0) {
      if (m_ge.valid_loc(unit->m_loc)) m_ge.build_road(unit->m_loc, m_sink);
      m_ge.advance_orders(unit);
    }
  }
  m_ge.mark_dirty(UPDATE_ORDERS);
  m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
}

void TurnStart::work_mine(EngineUnit* unit) {
  if (unit->m_acted) return;
  auto* order = dynamic_cast<ValueEngineOrder*>(unit->m_orders.current());
  if (!order || order->m_kind != ORDER_MINE) return;
  if (unit->m_my_host) {
    m_ge.advance_orders(unit);
  } else {
    order->m_value = minus_one(order->m_value);
    if (order->m_value <= 0) {
      if (m_ge.valid_loc(unit->m_loc)) m_ge.toggle_mine(m_player, unit->m_loc, m_sink);
      m_ge.advance_orders(unit);
    }
  }
  m_ge.mark_dirty(UPDATE_ORDERS);
  m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
}

void TurnStart::work_exploit(EngineUnit* unit) {
  const EngineOrder* order = unit->m_orders.current();
  if (!order || order->m_kind != ORDER_EXPLOIT || !m_ge.valid_loc(unit->m_loc)) return;
  const int32_t amount = m_ge.m_map->resource_amount(unit->m_loc);
  bool ends = amount <= 0;
  if (!ends) {
    m_ge.m_map->set_resource(amount - 1, unit->m_loc);
    m_ge.scan_square(unit->m_loc, m_sink);
    ends = amount - 1 <= 0;
  }
  if (!ends) return;
  m_ge.advance_orders(unit);
  m_ge.mark_dirty(UPDATE_ORDERS);
  m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
}

void TurnStart::work_dig_in(EngineUnit* unit) {
  const EngineOrder* order = unit->m_orders.current();
  if (!order || order->m_kind != ORDER_DIG_IN) return;
  const UnitType* type = unit->m_type_info;
  bool can = type && type->is_ground_level() && type->can_dig_in && !unit->m_my_host && unit->on_ground() &&
             !unit->m_acted && unit->m_moves == type->speed && m_ge.valid_loc(unit->m_loc);
  if (can) {
    const TerrainCategory* category = m_ge.m_terr_db.category_of_terrain(m_ge.m_map->terrain_at(unit->m_loc));
    can = category && type->can_enter(category->id);
  }
  if (can) {
    unit->m_dug_in = true;
    unit->m_moves = 0;
    unit->m_acted = true;
    m_ge.mark_dirty(UPDATE_DUG_IN);
    m_ge.mark_dirty(UPDATE_MOVES);
    m_ge.mark_dirty(UPDATE_ACTED);
  }
  m_ge.advance_orders(unit);
  m_ge.mark_dirty(UPDATE_ORDERS);
  m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
}

void TurnStart::work_repair(EngineUnit* unit) {
  const EngineOrder* order = unit->m_orders.current();
  if (!order || order->m_kind != ORDER_REPAIR_HOST) return;
  EngineUnit* host = unit->m_my_host;
  const UnitType* type = unit->m_type_info;
  const UnitType* host_type = host ? host->m_type_info : nullptr;
  const TypeValue* entry = nullptr;
  if (host && type && host_type && !type->repair.empty() && host->m_hits < host_type->max_strength)
    for (const TypeValue& e : type->repair)
      if (e.type == host->m_type) {
        entry = &e;
        break;
      }
  if (!entry) {
    m_ge.advance_orders(unit);
    m_ge.mark_dirty(UPDATE_ORDERS);
    m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
    return;
  }
  const int32_t max_hits = host_type->max_strength;
  host->m_hits = clamp32(std::min<int64_t>(int64_t{host->m_hits} + entry->value, max_hits));
  m_ge.mark_dirty(UPDATE_HITS);
  m_ge.emit_unit_update(*host, host->m_owner, m_sink);
  if (host->m_hits >= max_hits) {
    m_ge.advance_orders(unit);
    m_ge.mark_dirty(UPDATE_ORDERS);
    m_ge.emit_unit_update(*unit, m_player, m_report.m_updates);
  }
}

}  // namespace

std::unique_ptr<TurnReportEvent> GE::start_of_turn(int32_t player, EventQueue& sink) {
  auto report = std::make_unique<TurnReportEvent>(player, m_turn);
  // A seat outside the tables has nothing to hand over or report.
  const auto p = static_cast<std::size_t>(player);
  if (!valid_player(player) || p >= m_gifts_offered.size() || p >= m_gifts_sent.size() ||
      p >= m_treaty_pending.size() || p >= m_treaty_proposals.size() || p >= m_dcalc.size())
    return report;

  // Offers not taken last turn lapse; the new gifts and proposals wait for answers.
  m_gifts_offered[p].clear();
  for (EngineUnit* unit : m_gifts_sent[p]) m_gifts_offered[p].push_back(unit);
  m_gifts_sent[p].clear();
  m_treaty_pending[p].clear();
  for (const TreatyProposal& proposal : m_treaty_proposals[p]) m_treaty_pending[p].push_back(proposal);
  m_treaty_proposals[p].clear();

  TurnStart work(*this, player, sink, *report);
  work.sort_units();

  balance_supply_links(player);
  copy_drain_figures(*m_dcalc[p], player, *report);

  // The first turn only hands over; work starts with the second.
  if (m_turn > 1) work.work_lists();
  refresh_player_spots(player, report->m_updates, sink);
  work.refresh_units();
  work.fill_report();
  return report;
}

bool GE::efficiency_step_due(int32_t turns, int32_t efficiency, int32_t player) const {
  if (!m_gsi->m_rules.m_def_prod_eff) return false;
  if (!valid_player(player) || static_cast<std::size_t>(player) >= m_dcalc.size()) return false;
  const PlayerConfig* config = seat(player);
  const int32_t handicap = config ? config->m_prod_handicap : 100;
  // Efficiency, handicap and drain come from data and seats at any 32-bit value;
  // their product can pass 64 bits.
  __extension__ typedef __int128 wide;
  wide base = efficiency <= 100 ? 100 : 100 + (static_cast<wide>(efficiency) - 100) * 10;
  base = base * handicap / 100;
  const int32_t drain = m_dcalc[static_cast<std::size_t>(player)]->drain_percent();
  if (drain > 100) base = base * drain / 100;
  const wide needed = base >= 51 ? (base + 50) / 100 : 1;
  return turns >= needed;
}

int32_t GE::production_time(const EngineUnit& producer, BasicId type, bool first) const {
  // The specialty relation, the continuous-production rule, efficiency and
  // handicap are the order advance's rule as well.
  return production_turns(producer, type, first);
}

void GE::balance_supply_links(int32_t player) {
  for (const auto& link : m_supply_pairs)
    if (link) balance_link(*this, *link);
  if (valid_player(player) && static_cast<std::size_t>(player) < m_dcalc.size())
    m_dcalc[static_cast<std::size_t>(player)]->take_turn_snapshot();
}
