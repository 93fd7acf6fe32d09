// The model's bookkeeping for each event: which members change, and how the drain
// calculator and the statistics follow.
#include <algorithm>

#include "Source/combat_event.h"
#include "Source/game_play_interface.h"
#include "Source/game_snapshot.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// The current order, or null when the list is empty or the index points nowhere.
const UnitOrder* current_order(const GameUnit& u) {
  if (u.m_cur_order < 0 || u.m_cur_order >= static_cast<int32_t>(u.m_orders.size())) return nullptr;
  return u.m_orders[u.m_cur_order].get();
}

// A unit without a current order counts as idle, so the null that current_order returns needs no
// special care in the callers.
bool is_idle(const UnitOrder* order) { return !order || is_idle_order_kind(order->m_kind); }
bool is_exploiting(const UnitOrder* order) { return order && order->m_kind == ORDER_EXPLOIT; }

// The product of a Producing (29) or Building (30) order of that kind, else none.
const ProductionOrder* production_of(const UnitOrder* order, int32_t kind) {
  if (!order || order->m_kind != kind) return nullptr;
  return dynamic_cast<const ProductionOrder*>(order);
}

// A unit whose type record is missing is treated as no city.
bool type_is_city(const GameUnit& u) { return u.m_type_rec && u.m_type_rec->is_city_type; }

}  // namespace

// ---- own units and sightings ----

void GamePlayInterface::add_unit(std::unique_ptr<GameUnit> unit) {
  if (!unit) return;
  GameUnit* u = unit.get();
  // The lookup comes before the insert because the old record has to leave the index while its
  // pointer is still valid; the assignment further down destroys it.
  auto old = m_units.find(u->m_unit_id);
  if (old != m_units.end()) {
    // The record filed under this id is replaced: its index entry goes with it.
    GameUnit* prev = old->second.get();
    unindex_unit(index_for_level(prev->m_level), prev->m_loc, prev);
    update_square_presence(prev->m_loc);
  }
  // Moving the unique_ptr leaves the GameUnit where it is, so u stays valid and can go into the
  // index afterwards. The map owns the unit; the index only holds the pointer.
  m_units[u->m_unit_id] = std::move(unit);
  index_unit(index_for_level(u->m_level), u);
  const UnitOrder* order = current_order(*u);
  // Only units of the model's player feed the drain, booked by type and by whether the current
  // order is idle or exploiting. remove_unit takes them out by the same two flags, so the pair
  // must stay in step.
  if (u->m_owner == m_player_position && m_track_drain)
    m_drain.add_unit(u->m_type, is_idle(order), is_exploiting(order));
  if (m_stats) {
    m_stats->count_gained(u->m_type);
    if (type_is_city(*u)) m_stats->set_city_owner(u->m_loc, u->m_owner);
  }
}

// Sightings live in a map of their own but share the level indexes with own units. They touch
// neither the drain nor the gained count; only the owner of a sighted city reaches the statistics.
// A second sighting with the same id replaces the first.
void GamePlayInterface::add_sighting(std::unique_ptr<GameUnit> unit) {
  if (!unit) return;
  GameUnit* u = unit.get();
  auto old = m_sightings.find(u->m_unit_id);
  if (old != m_sightings.end()) {
    GameUnit* prev = old->second.get();
    unindex_unit(index_for_level(prev->m_level), prev->m_loc, prev);
    update_square_presence(prev->m_loc);
  }
  m_sightings[u->m_unit_id] = std::move(unit);
  index_unit(index_for_level(u->m_level), u);
  if (m_stats && type_is_city(*u)) m_stats->set_city_owner(u->m_loc, u->m_owner);
}

// Takes the unit out of the map, the indexes and the running totals, then hands ownership to the
// caller, who may still read it. An unknown id gives null and changes nothing. The reason selects
// the loss counter, and actor matters only for the combat reasons.
std::unique_ptr<GameUnit> GamePlayInterface::remove_unit(int32_t unit_id, int32_t reason,
                                                         int32_t actor) {
  auto it = m_units.find(unit_id);
  if (it == m_units.end()) return nullptr;
  std::unique_ptr<GameUnit> unit = std::move(it->second);
  m_units.erase(it);
  GameUnit* u = unit.get();
  // All three indexes are tried instead of the one for the unit's level, so no index keeps a
  // pointer to a unit the caller may soon destroy. The square's presence is refreshed only after
  // that.
  unindex_unit(m_surface_index, u->m_loc, u);
  unindex_unit(m_orbit_index, u->m_loc, u);
  unindex_unit(m_sub_index, u->m_loc, u);
  update_square_presence(u->m_loc);

  if (u->m_owner == m_player_position) {
    const UnitOrder* order = current_order(*u);
    // The current order tells what the unit was contributing, so it is read from the removed
    // record and undone here: first the drain, then the one product it was producing or building.
    if (m_track_drain) m_drain.remove_unit(u->m_type, is_idle(order), is_exploiting(order));
    if (m_stats) {
      if (const ProductionOrder* p = production_of(order, ORDER_PRODUCING))
        m_stats->count_producing(p->m_product, false);
      else if (const ProductionOrder* b = production_of(order, ORDER_BUILDING))
        m_stats->count_building(b->m_product, false);
    }
  }
  if (m_stats) {
    switch (reason) {
      case DEATH_DISBANDED: m_stats->count_lost_reason0(u->m_type); break;
      case DEATH_CRASHED: m_stats->count_lost_reason6(u->m_type); break;
      // These two reasons share one counter.
      case DEATH_CONSUMED:
      case DEATH_FLAG_HOME: m_stats->count_lost_reason9(u->m_type); break;
      case DEATH_GIVEN_AWAY: m_stats->count_lost_reason10(u->m_type); break;
      case DEATH_CONVERTED: m_stats->count_lost_reason11(u->m_type); break;
      // Losses in combat are credited to the player who caused them, which is why actor is passed
      // on here and in no other case.
      case DEATH_ATTACKER_KILLED:
      case DEATH_DEFENDER_KILLED:
      case DEATH_CARGO_HIT:
      case DEATH_UNUSED_4:
      case DEATH_CAPTURED:
      case DEATH_CARRIER_DESTROYED:
      case DEATH_CARRIER_DAMAGED: m_stats->count_lost_to(actor, u->m_type); break;
      // A reason without a case of its own counts nothing, but it must still lie between 0 and
      // DEATH_REASON_MAX.
      default: QASSERT(reason >= 0 && reason <= DEATH_REASON_MAX); break;
    }
  }
  return unit;
}

// The counterpart of remove_unit for sightings: ownership goes to the caller, and null means the
// id was unknown. No drain or production count is undone, because add_sighting booked none.
std::unique_ptr<GameUnit> GamePlayInterface::remove_sighting(int32_t unit_id, int32_t reason,
                                                             int32_t actor) {
  auto it = m_sightings.find(unit_id);
  if (it == m_sightings.end()) return nullptr;
  std::unique_ptr<GameUnit> unit = std::move(it->second);
  m_sightings.erase(it);
  GameUnit* u = unit.get();
  unindex_unit(m_surface_index, u->m_loc, u);
  unindex_unit(m_orbit_index, u->m_loc, u);
  unindex_unit(m_sub_index, u->m_loc, u);
  update_square_presence(u->m_loc);
  // Kills and captures count only when the model's own player brought them about; a unit destroyed
  // by somebody else just disappears from view.
  if (m_stats && actor == m_player_position) {
    switch (reason) {
      case DEATH_ATTACKER_KILLED:
      case DEATH_DEFENDER_KILLED:
      case DEATH_CARGO_HIT:
      case DEATH_UNUSED_4:
      case DEATH_CARRIER_DESTROYED:
      case DEATH_CARRIER_DAMAGED: m_stats->count_destroyed(u->m_type, u->m_owner); break;
      case DEATH_CAPTURED: m_stats->count_captured(u->m_type, u->m_owner); break;
      default: break;  // out of sight (13) and the rest count nothing
    }
  }
  return unit;
}

// ---- weather, game state ----

void GamePlayInterface::load_weather(const std::vector<WeatherRecord>& weather,
                                     const std::vector<int32_t>& forecast) {
  // The new list replaces the old one entirely. A square it does not mention has no record
  // afterwards, and gpi_weather_callback then charges nothing for it.
  m_weather.clear();
  for (const WeatherRecord& w : weather) m_weather[w.m_loc.key()] = w;
  m_weather_forecast = forecast;
}

// Builds the whole model from a snapshot, and the order matters. Player, drain setting, map size
// and flags come first because adding units and marking squares rely on them; the snapshot's drain
// totals follow the units; the statistics come near the end, since they are seeded from the units
// already entered. The snapshot is only read: units, order points and notes are copied.
void GamePlayInterface::load_game_state(const GameSnapshot& state) {
  m_rules = state.m_rules;
  drain_switch = state.m_rules.m_def_prod_drain ? 1 : 0;
  // Players, order points, weather odds and excluded types are appended further down, so a second
  // load depends on this call to start those lists empty.
  if (m_state_loaded) clear();
  m_state_loaded = true;

  m_drain.m_links.clear();
  m_supply_links.clear();
  m_drain.reset(m_unit_db);
  // Must be set before the units go in, because add_unit reads it for each unit of the player.
  m_track_drain = state.m_track_drain;

  m_player_position = state.m_view_player;
  // Seats are numbered from 0, so a view player equal to the player count is the observer: with 4
  // players the seats are 0 to 3 and 4 is the observer.
  if (m_player_position == static_cast<int32_t>(state.m_players.size()))
    m_player_position = m_perspective;  // an observer takes the chosen perspective
  // A perspective of -1 means none is chosen yet, and it takes the player just found; one already
  // chosen is kept. For an observer without a chosen perspective both stay -1.
  if (m_perspective == -1) m_perspective = m_player_position;
  m_turn = state.m_turn;

  // The blank category's first icon number stands for a square not known. Without a terrain
  // database or that category it stays 0.
  uint16_t unknown = 0;
  if (m_terr_db)
    if (const TerrainCategory* blank = m_terr_db->find_category(CAT_BLANK))
      unknown = static_cast<uint16_t>(blank->icon_base);
  m_unexplored = 0;

  // Negative sizes become 0 here because the casts to size_t below would turn -1 into an enormous
  // count.
  m_width = std::max(state.m_width, 0);
  m_height = std::max(state.m_height, 0);
  // Squares the state's grid does not cover count as not known.
  m_terrain.assign(static_cast<std::size_t>(m_width),
                   std::vector<uint16_t>(static_cast<std::size_t>(m_height), unknown));
  for (int32_t x = 0; x < m_width; ++x) {
    for (int32_t y = 0; y < m_height; ++y) {
      if (static_cast<std::size_t>(x) < state.m_terrain.size() &&
          static_cast<std::size_t>(y) < state.m_terrain[x].size())
        m_terrain[x][y] = state.m_terrain[x][y];
      // Counted by the same test as the updates use, so that a number no
      // category owns is not counted known here and then dropped again.
      if (!is_known_square(MapLoc(x, y))) ++m_unexplored;
    }
  }
  m_wrap_y = state.m_wrap_y;
  m_wrap_x = state.m_wrap_x;
  // One entry per square, cleared before units and square features are entered. The cast comes
  // before the multiplication so that a large product is formed in size_t and not in 32-bit
  // arithmetic.
  m_square_flags.assign(static_cast<std::size_t>(m_width) * m_height, 0);

  // Each unit is copied, so the snapshot keeps its own, and null entries are passed over. Going
  // through add_unit and add_sighting fills the indexes along with the maps.
  for (const auto& u : state.m_units)
    if (u) add_unit(std::make_unique<GameUnit>(*u));
  for (const auto& u : state.m_sightings)
    if (u) add_sighting(std::make_unique<GameUnit>(*u));

  m_treaties = state.m_treaties;
  m_pending_gifts = clone_units(state.m_pending_gifts);
  m_proposed_treaties = state.m_proposed_treaties;

  // Set after the units were added, so that the snapshot's own totals stand whatever those
  // add_unit calls did to the drain. At load the start value and the running value are the same.
  m_drain.m_start_prod = m_drain.m_prod_rt = state.m_production;
  m_drain.m_start_idle = m_drain.m_idle_rt = state.m_idle;
  m_drain.m_start_exploit = m_drain.m_exploit_rt = state.m_exploit;
  m_drain.m_start_cost = m_drain.m_cost_rt = state.m_cost;
  m_drain.m_ally_share = state.m_ally_share;
  m_drain.m_supply_bonus = 0;
  m_drain.m_player = m_player_position;
  replace_supply_links(state.m_supply_links);

  for (const PlayerEntry& p : state.m_players) m_players.push_back(p);

  // Squares and values are parallel lists, read only as far as the shorter one: 5 squares with 3
  // values set 3 resources.
  const std::size_t resources =
      std::min(state.m_resource_squares.size(), state.m_resource_values.size());
  for (std::size_t i = 0; i < resources; ++i)
    set_resource(state.m_resource_squares[i], state.m_resource_values[i]);
  for (MapLoc loc : state.m_road_squares) set_road(loc);
  for (MapLoc loc : state.m_wasteland_squares) set_wasteland(loc);
  for (MapLoc loc : state.m_mine_squares) set_mine(loc);

  for (const OrderPoint& p : state.m_order_points) m_order_points.push_back(std::make_unique<OrderPoint>(p));
  // Notes are filed by square, so of two notes on the same square the later one remains.
  for (const MapNote& n : state.m_map_notes)
    m_map_notes[n.m_note_loc.key()] = std::make_unique<MapNote>(n);

  // The victory squares are those of this state alone.
  m_ctf_on = state.m_ctf_on;
  m_koth_on = state.m_koth_on;
  m_ctf_spawns.clear();
  m_koth_region.clear();
  for (MapLoc loc : state.m_ctf_spawns) m_ctf_spawns.insert(loc.key());
  for (MapLoc loc : state.m_koth_region) m_koth_region.insert(loc.key());

  for (int32_t i = 0; i < static_cast<int32_t>(state.m_scores.size()); ++i) {
    auto it = state.m_scores.find(i);
    m_scores[i] = it != state.m_scores.end() ? it->second : 0;
  }

  m_sighting_reports = state.m_sighting_reports;
  m_combat_reports = state.m_combat_reports;
  // The sizes are rebuilt from the copied reports in the same order, so entry i of each list is
  // the size of report i. turn_report does the same.
  m_sighting_report_sizes.clear();
  m_combat_report_sizes.clear();
  for (const ReportBlock& b : m_sighting_reports)
    m_sighting_report_sizes.push_back(static_cast<int32_t>(b.size()));
  for (const ReportBlock& b : m_combat_reports)
    m_combat_report_sizes.push_back(static_cast<int32_t>(b.size()));

  m_global_weather = state.m_global_weather;
  for (const WeatherOddsRow& row : state.m_weather_odds) m_weather_odds.push_back(row);
  load_weather(state.m_weather, state.m_weather_forecast);

  for (BasicId t : state.m_excluded_types) m_excluded_types.push_back(t);

  // A fresh object takes over the snapshot's counts. It is created after the units are in the
  // model, so the loops below can read them.
  m_stats = std::make_unique<PlayerStats>();
  m_stats->assign(state.m_stats);

  // Seeds the counts of products under way from the current orders. Later order changes add to and
  // subtract from these counts, so a unit already at work has to be in them from the start.
  for (const auto& [id, unit] : m_units) {
    const GameUnit& u = *unit;
    const UnitType* t = u.m_type_rec;
    const UnitOrder* order = current_order(u);
    if (t && (t->is_producer || t->is_constructor) && order) {
      if (const ProductionOrder* p = production_of(order, ORDER_PRODUCING))
        m_stats->count_producing(p->m_product, true);
      else if (const ProductionOrder* b = production_of(order, ORDER_BUILDING))
        m_stats->count_building(b->m_product, true);
    }
    if (type_is_city(u)) m_stats->set_city_owner(u.m_loc, u.m_owner);
    m_stats->count_gained(u.m_type);
  }
  // Sightings add only city owners, as in add_sighting.
  for (const auto& [id, unit] : m_sightings)
    if (type_is_city(*unit)) m_stats->set_city_owner(unit->m_loc, unit->m_owner);

  copy_team_lists(m_teams, state.m_teams);
}

// ---- unit updates and orders ----

void GamePlayInterface::update_unit(const UnitUpdateEvent& e) {
  GameUnit* u = find_unit(e.m_unit_id);
  QASSERT(u != nullptr);
  if (!u) return;
  // Flags are applied in number order, and each case works on the unit as the earlier ones left
  // it. When an event changes several fields, the type case may therefore see an owner or orders
  // that are already new.
  for (int flag = 0; flag < UNIT_UPDATE_FLAG_COUNT; ++flag) {
    if (!e.changed(flag)) continue;
    switch (flag) {
      case UPDATE_HITS: u->m_hits = e.m_hits; break;
      case UPDATE_DUG_IN: u->m_dug_in = e.m_dug_in; break;
      case UPDATE_NAME: u->m_name = e.m_name; break;
      // The statistics keep city owners by square, so a city that changes hands has to be reported
      // there as well.
      case UPDATE_OWNER:
        u->m_owner = e.m_owner;
        if (m_stats && type_is_city(*u)) m_stats->set_city_owner(u->m_loc, u->m_owner);
        break;
      case UPDATE_ACTED: u->m_acted = e.m_acted; break;
      case UPDATE_MOVES: u->m_moves = e.m_moves; break;
      case UPDATE_FUEL: u->m_fuel = e.m_fuel; break;
      case UPDATE_HOST: u->m_host_id = e.m_host_id; break;
      case UPDATE_CARGO: u->m_cargo = e.m_cargo; break;
      // Not a plain assignment: the indexes file units by square, so the entry has to move along
      // with the unit. The level case goes through set_unit_level for the same kind of reason.
      case UPDATE_LOC: move_unit(u, e.m_loc); break;
      case UPDATE_PROD_EFF: u->m_prod_eff = e.m_prod_eff; break;
      case UPDATE_SPECIALTY: u->m_specialty = e.m_specialty; break;
      case UPDATE_CAPITAL: u->m_capital = e.m_capital; break;
      case UPDATE_ORDERS: {
        // Kind, product and the two flags are taken from the old order first, because clear_orders
        // drops the objects they are read from. A kind of -1 means there was no current order.
        const UnitOrder* before = current_order(*u);
        const int32_t kind_before = before ? before->m_kind : -1;
        const ProductionOrder* prod_before = dynamic_cast<const ProductionOrder*>(before);
        const BasicId product_before = prod_before ? prod_before->m_product : BasicId();
        const bool idle_before = is_idle(before);
        const bool exploit_before = is_exploiting(before);

        u->clear_orders();
        // The orders are cloned, so the unit owns its list and the event keeps its own.
        u->m_orders = clone_orders(e.m_orders);
        u->m_cur_order = e.m_cur_order;

        const UnitOrder* after = current_order(*u);
        const int32_t kind_after = after ? after->m_kind : -1;
        const ProductionOrder* prod_after = dynamic_cast<const ProductionOrder*>(after);
        const BasicId product_after = prod_after ? prod_after->m_product : BasicId();
        const bool idle_after = is_idle(after);
        const bool exploit_after = is_exploiting(after);

        const UnitType* t = u->m_type_rec;
        if (t && t->is_producer && idle_after != idle_before) {
          // The two flags are known to differ here, so an idle start means the producer has taken
          // up work, and a busy start means it has stopped.
          if (idle_before)
            m_drain.start_producing(u->m_type);
          else
            m_drain.stop_producing(u->m_type);
        } else if (t && t->can_exploit && exploit_after != exploit_before) {
          if (exploit_before)
            m_drain.stop_exploiting(u->m_type);
          else
            m_drain.start_exploiting(u->m_type);
        }

        if (m_stats && t) {
          // Turns the change of order into count changes for one kind of work. The same product
          // before and after changes nothing; going from product A to B takes one off A and adds
          // one to B; starting or stopping touches a single product. The member pointer lets the
          // same steps serve both producing and building.
          auto follow = [&](bool applies, int32_t kind, void (PlayerStats::*count)(BasicId, bool)) {
            if (!applies) return;
            const bool was = kind_before == kind && prod_before;
            const bool is = kind_after == kind && prod_after;
            if (was && is) {
              if (product_before != product_after) {
                (m_stats.get()->*count)(product_before, false);
                (m_stats.get()->*count)(product_after, true);
              }
            } else if (was) {
              (m_stats.get()->*count)(product_before, false);
            } else if (is) {
              (m_stats.get()->*count)(product_after, true);
            }
          };
          // Two separate passes also handle a switch between the kinds. For a type that can do
          // both, going from producing A to building B takes A off in the first pass and adds B in
          // the second.
          follow(t->is_producer, ORDER_PRODUCING, &PlayerStats::count_producing);
          follow(t->is_constructor, ORDER_BUILDING, &PlayerStats::count_building);
        }
        break;
      }
      case UPDATE_EXP_LEVEL: u->m_exp_level = e.m_exp_level; break;
      case UPDATE_EXP_POINTS: u->m_exp_points = e.m_exp_points; break;
      case UPDATE_COMBAT_EFF: u->m_combat_eff = e.m_combat_eff; break;
      case UPDATE_LEVEL: set_unit_level(u, e.m_level); break;
      case UPDATE_LANDED: u->m_landed = e.m_landed; break;
      case UPDATE_SEEN_TURN: u->m_seen_turn = e.m_seen_turn; break;
      case UPDATE_PROD_TEXT: u->m_prod_text = e.m_prod_text; break;
      // The unit leaves the drain under its old type and joins it again under the new one, so the
      // removal has to come before m_type is overwritten. The orders do not change, hence the same
      // idle and exploiting flags serve both calls. The statistics book the change as one loss and
      // one gain.
      case UPDATE_TYPE: {
        const UnitOrder* order = current_order(*u);
        const bool idle = is_idle(order);
        const bool exploiting = is_exploiting(order);
        const bool own = u->m_owner == m_player_position;
        if (own) {
          if (m_track_drain) m_drain.remove_unit(u->m_type, idle, exploiting);
          if (m_stats) {
            m_stats->count_lost(u->m_type);
            m_stats->count_gained(e.m_type);
          }
        }
        u->m_type = e.m_type;
        // The cached type record must follow m_type at once, since later cases and queries read
        // their type data through it.
        u->refresh_type_rec();
        if (own && m_track_drain) m_drain.add_unit(u->m_type, idle, exploiting);
        break;
      }
      default: break;
    }
  }
}

// Gives the same order to each listed unit, replacing whatever it had. A null order counts as idle
// and simply leaves the units without orders. For each unit the old work is taken off the books
// before the new work is entered.
void GamePlayInterface::update_unit_orders(const UnitOrdersEvent& e) {
  const UnitOrder* order = e.m_order.get();
  const bool new_idle = is_idle(order);
  const bool new_exploit = is_exploiting(order);
  for (int32_t id : e.m_unit_ids) {
    GameUnit* u = find_unit(id);
    if (!u) continue;  // an id the model does not know is skipped
    bool exploit_before = false;
    if (!u->m_orders.empty()) {
      const UnitOrder* old = current_order(*u);
      const bool idle_before = is_idle(old);
      exploit_before = is_exploiting(old);
      // The product is copied as a value because clear_orders below drops the order that holds it.
      const ProductionOrder* old_prod = production_of(old, ORDER_PRODUCING);
      const BasicId old_product = old_prod ? old_prod->m_product : BasicId();
      u->clear_orders();
      // Work is booked as a stop and a start, without comparing the two orders: a unit going from
      // producing A to producing A gets one of each, and the count for A ends where it began.
      if (!idle_before) {
        m_drain.stop_producing(u->m_type);
        if (old_prod && m_stats) m_stats->count_producing(old_product, false);
      }
    }
    if (order) {
      u->clear_orders();
      // Each unit gets a clone of its own, because one event order serves many units and each unit
      // owns its list.
      u->m_orders.emplace_back(order->clone());
      u->m_cur_order = 0;
      if (!new_idle) {
        m_drain.start_producing(u->m_type);
        if (const ProductionOrder* p = production_of(order, ORDER_PRODUCING))
          if (m_stats) m_stats->count_producing(p->m_product, true);
      }
    }
    // The exploit total follows the new order too, or it would count a unit that
    // stopped exploiting (or miss one that started) until the next turn report.
    if (exploit_before && !new_exploit)
      m_drain.stop_exploiting(u->m_type);
    else if (!exploit_before && new_exploit)
      m_drain.start_exploiting(u->m_type);
  }
}

// ---- turns and squares ----

void GamePlayInterface::start_turn_info(const TurnEvent& e) {
  load_weather(e.m_weather, e.m_forecast);
  m_turn = e.m_turn;
}

void GamePlayInterface::update_squares(const LocationUpdateEvent& e) {
  // Seven parallel lists describe the squares, and the shortest sets the limit: 10 squares with
  // only 8 mine entries update the first 8.
  const std::size_t n = std::min({e.m_locs.size(), e.m_terrain.size(), e.m_road.size(),
                                  e.m_resource.size(), e.m_mine_known.size(), e.m_mine.size(),
                                  e.m_wasteland.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const MapLoc loc = e.m_locs[i];
    // The grid is indexed directly below, so a square off the map or outside the stored columns is
    // skipped.
    if (!on_map(loc) || loc.x >= m_terrain.size() || loc.y >= m_terrain[loc.x].size()) continue;
    // The count drops only when a square not known becomes known.
    const bool was_known = is_known_square(loc);
    m_terrain[loc.x][loc.y] = e.m_terrain[i];
    if (!was_known && is_known_square(loc)) --m_unexplored;

    // Resource and road entries are taken as the full truth: a zero or false clears what the model
    // had marked on the square.
    if (e.m_resource[i] != 0)
      set_resource(loc, e.m_resource[i]);
    else if (test_square_flag(loc, SQ_RESOURCE))
      clear_resource(loc);
    if (e.m_road[i])
      set_road(loc);
    else if (has_road(loc))
      clear_road(loc);
    // Mines differ from roads: when the event does not know about the square, the model keeps what
    // it believed before.
    if (e.m_mine_known[i]) {
      if (e.m_mine[i])
        set_mine(loc);
      else if (has_mine(loc))
        clear_mine(loc);
    }
    // Wasteland is only ever set here; a false entry leaves the mark as it is.
    if (e.m_wasteland[i]) set_wasteland(loc);
  }
}

// Applies a whole turn's report: totals and supply links, then new units, then queued updates,
// then gifts, treaties, reports and alerts. Both event queues are emptied on the way, which is why
// the report is not const. The two lists receive pairs of source id and new unit id for units
// produced and built.
void GamePlayInterface::turn_report(TurnReportEvent& r, UnitPairList& produced,
                                    UnitPairList& constructed) {
  m_active_player = m_player_position;
  m_turn = r.m_turn;

  m_drain.m_start_prod = m_drain.m_prod_rt = r.m_production;
  m_drain.m_start_idle = m_drain.m_idle_rt = r.m_idle;
  m_drain.m_start_exploit = m_drain.m_exploit_rt = r.m_exploit;
  m_drain.m_start_cost = m_drain.m_cost_rt = r.m_cost;
  m_drain.m_ally_share = r.m_ally_share;
  m_drain.m_supply_bonus = 0;
  replace_supply_links(r.m_supply_links);
  // Taken once the turn's totals and supply links are in place and before the new units below can
  // reach the drain.
  m_drain.take_turn_snapshot();

  // The loop ends when pop returns null. Each event is owned by e and goes away at the end of its
  // pass, so the unit is copied into the model.
  while (std::unique_ptr<GameEvent> e = r.m_new_units.pop()) {
    auto* nu = dynamic_cast<NewUnitEvent*>(e.get());
    QASSERT(nu != nullptr);
    if (!nu || !nu->m_unit) continue;
    const int32_t new_id = nu->m_unit->m_unit_id;
    add_unit(std::make_unique<GameUnit>(*nu->m_unit));
    if (nu->m_how == NEW_UNIT_PRODUCED)
      produced.emplace_back(nu->m_source_id, new_id);
    else if (nu->m_how == NEW_UNIT_BUILT)
      constructed.emplace_back(nu->m_source_id, new_id);
  }

  // Runs after the new units are in, so an update can refer to a unit that arrived with this same
  // report. The events are applied in the order the queue yields them.
  while (std::unique_ptr<GameEvent> e = r.m_updates.pop()) {
    switch (e->m_event_type) {
      case EVENT_LOCATION_UPDATE:
        if (auto* lu = dynamic_cast<LocationUpdateEvent*>(e.get())) update_squares(*lu);
        break;
      case EVENT_SIGHTING:
        if (auto* se = dynamic_cast<SightingEvent*>(e.get()); se && se->m_unit)
          add_sighting(std::make_unique<GameUnit>(*se->m_unit));
        break;
      case EVENT_SIGHTING_LOST:
        // The returned unit is not kept, so the sighting is destroyed here. Reason 13 has no
        // counter in remove_sighting, so nothing is counted even though the actor is the model's
        // player.
        if (auto* sl = dynamic_cast<SightingLostEvent*>(e.get()))
          remove_sighting(sl->m_sighting_id, 13, m_player_position);
        break;
      case EVENT_UNIT_UPDATE:
        if (auto* uu = dynamic_cast<UnitUpdateEvent*>(e.get())) update_unit(*uu);
        break;
      default: QASSERT(0); break;
    }
  }

  m_pending_gifts = clone_units(r.m_pending_gifts);
  m_proposed_treaties = r.m_proposed_treaties;

  m_sighting_reports = r.m_sighting_reports;
  m_combat_reports = r.m_combat_reports;
  m_sighting_report_sizes.clear();
  m_combat_report_sizes.clear();
  for (const ReportBlock& b : m_sighting_reports)
    m_sighting_report_sizes.push_back(static_cast<int32_t>(b.size()));
  for (const ReportBlock& b : m_combat_reports)
    m_combat_report_sizes.push_back(static_cast<int32_t>(b.size()));

  // All marks are cleared first, so a unit stays alerted only if this report lists it. Listed ids
  // the model does not hold are skipped.
  for (auto& [id, unit] : m_units) unit->m_alerted = false;
  for (int32_t id : r.m_alerted_ids) {
    auto it = m_units.find(id);
    if (it != m_units.end()) it->second->m_alerted = true;
  }
}

void GamePlayInterface::set_active_self() { m_active_player = m_player_position; }

void GamePlayInterface::set_active_player(const TurnEvent& e) { m_active_player = e.m_active_player; }

// Counts only the other side's losses, from whichever side the model's player fought on. Its own
// losses are booked by remove_unit when the units leave the model.
void GamePlayInterface::combat_report(const CombatEvent& e) {
  if (!m_stats) return;
  if (e.m_att_owner == m_player_position)
    for (BasicId t : e.m_def_losses) m_stats->count_destroyed(t, e.m_def_owner);
  if (e.m_def_owner == m_player_position)
    for (BasicId t : e.m_att_losses) m_stats->count_destroyed(t, e.m_att_owner);
}

void GamePlayInterface::update_relations(const RelationsEvent& e) { copy_team_lists(m_teams, e.m_teams); }

void GamePlayInterface::add_player(const PlayerInfoEvent& e) { m_players.push_back(e.m_entry); }

void GamePlayInterface::set_supply_bonus(const ValueEvent& e) { m_drain.m_supply_bonus = e.m_value; }

// Updates only the players the event names; other scores stay, and negative player numbers are
// ignored.
void GamePlayInterface::load_scores(const ScoreEvent& e) {
  for (const auto& [player, points] : e.m_scores)
    if (player >= 0) m_scores[player] = points;
}
