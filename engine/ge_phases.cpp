// The phase machine and the turn order: a new game from registration through
// city selection, buying and placement into play, then control passed from
// player to player and each new turn opened. Every call does the step that is
// due, asks the player concerned to act and returns; the answer comes back as a
// turn command, which runs the machine again.
#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/player_config.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

constexpr int32_t kNoBuyPoints = 1;        // placement type: nothing is bought
constexpr int32_t kPlaceAnywhere = 3;      // placement type: units may stand anywhere
constexpr int32_t kSelectOnMap = 3;        // city selection: players pick cities on the map
// Second argument of every forecast request in forecast_after, whose first argument is the turn
// after the given one.
constexpr int32_t kForecastTurns = 30;
// Upper limit of the contact estimate. It is also the answer when no two units of different owners
// exist, because the search then still holds INT_MAX.
constexpr int32_t kMaxContactTurns = 30;
constexpr int32_t kOppoPlayByMail = 2;
constexpr int32_t kRegicideMisfit = 18;    // a regicide unit does not fit into its capital

bool registers(const PlayerConfig& seat) {
  return seat.m_seat_type == SEAT_LOCAL_HUMAN || seat.m_seat_type == SEAT_PBEM_HUMAN;
}

// The turn the player plays next; set-up gives every seat 1.
int32_t turn_of(const GE& ge, int32_t player) {
  auto it = ge.m_player_turn.find(player);
  return it == ge.m_player_turn.end() ? 1 : it->second;
}

// A player without an entry counts as 0, so the city selection passes over that player instead of
// asking for nothing.
int32_t count_of(const std::map<int32_t, int32_t>& table, int32_t player) {
  auto it = table.find(player);
  return it == table.end() ? 0 : it->second;
}

std::vector<WeatherRecord> map_weather(const GE& ge) {
  std::vector<WeatherRecord> records;
  if (ge.m_map) ge.m_map->export_weather(records);
  return records;
}

std::vector<int32_t> forecast_after(const GE& ge, int32_t turn) {
  if (ge.m_weather_forecast.empty()) return {};
  return ge.weather_forecast_kinds(turn + 1, kForecastTurns);
}

// The event carries m_turn as it stands, so a caller must set m_turn before sending. Without
// with_weather both lists go out empty.
void send_turn_event(GE& ge, int32_t type, int32_t player, int32_t active, bool with_weather, EventQueue& events) {
  std::vector<WeatherRecord> weather;
  std::vector<int32_t> forecast;
  if (with_weather) {
    weather = map_weather(ge);
    forecast = forecast_after(ge, ge.m_turn);
  }
  ge.queue_event(std::make_unique<TurnEvent>(type, player, ge.m_turn, active, weather, forecast), events);
}

// The first player in play from `start` on (wrapping), for whom `wanted` holds;
// -1 when there is none.
template <class Pred>
int32_t first_from(const GE& ge, int32_t start, Pred wanted) {
  // The search includes `start` itself, so a player whose condition still holds is found again
  // before anyone else. With 4 players and start 2 the order is 2, 3, 0, 1; a start of -1 begins
  // at player 0.
  const int32_t n = ge.m_total_players;
  if (!ge.valid_player(start)) start = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = (start + i) % n;
    if (ge.player_in_play(p) && wanted(p)) return p;
  }
  return -1;
}

}  // namespace

// Can be called again at any point: the `<` tests on m_phase skip finished stages, and a stage
// with nothing left to ask falls through to the next. A question is repeated on each run until the
// state behind it changes (registered(), m_cities_to_select, m_bought, m_to_place), so an answer
// has to update that state before the machine runs again.
void GE::run_phase_machine(EventQueue& events) {
  // Registration: every local or play-by-e-mail human seat needs a name and a
  // password before a play-by-e-mail game can start.
  if (m_phase == PHASE_REGISTRATION) {
    if (pbem_seat_in_play()) {
      int32_t first_human = -1;
      for (std::size_t i = 0; i < m_gsi->m_players.size(); ++i) {
        const PlayerConfig& seat = *m_gsi->m_players[i];
        if (!registers(seat)) continue;
        const auto player = static_cast<int32_t>(i);
        if (first_human < 0) first_human = player;
        if (!seat.registered()) {
          m_cur_player = player;
          queue_event(std::make_unique<GameEvent>(EVENT_REGISTER, player), events);
          return;
        }
      }
      // The second question is put only while another seat is current. Once it has been asked,
      // m_cur_player equals first_human and the next run passes; a lone human seat is therefore
      // not asked twice.
      if (first_human >= 0 && m_cur_player != first_human) {
        // Everyone has registered: the first human seat is asked once more.
        m_cur_player = first_human;
        queue_event(std::make_unique<GameEvent>(EVENT_REGISTER, first_human), events);
        return;
      }
    }
    // With no current player, the searches of the following stages start at player 0.
    m_cur_player = -1;
  }

  const RulesRecord& rules = m_gsi->m_rules;
  // A game whose m_turn is already above 0 skips set-up as a whole and goes straight into play.
  if (m_turn == 0 && m_phase < PHASE_PLAYING) {
    // The scenario's treaties, once, as set-up begins: applying a supply pair
    // again would add a second link for it.
    if (m_phase < PHASE_CITY_SELECTION && m_relations) {
      apply_treaties(m_relations->m_explore_pairs, events);
      apply_treaties(m_relations->m_reveal_pairs, events);
      apply_treaties(m_relations->m_spot_pairs, events);
      apply_treaties(m_relations->m_stack_pairs, events);
      apply_treaties(m_relations->m_supply_pairs, events);
      apply_treaties(m_relations->m_team_pairs, events);
    }

    if (m_phase < PHASE_CITIES_SELECTED) {
      // Leaving the earlier phase here is what keeps the treaties above from being applied again
      // when the next answer runs the machine.
      m_phase = PHASE_CITY_SELECTION;
      const int32_t p = first_from(*this, m_cur_player, [&](int32_t q) { return count_of(m_cities_to_select, q) > 0; });
      if (p >= 0) {
        m_cur_player = p;
        queue_event(std::make_unique<ValueEvent>(EVENT_CITY_SELECTION, p, count_of(m_cities_to_select, p)), events);
        return;
      }
      m_cur_player = -1;
      m_phase = PHASE_CITIES_SELECTED;
      // m_phase has already moved on, so later runs cannot place these units a second time.
      if (rules.m_def_regi_vc && rules.m_def_city_sel_process == kSelectOnMap) place_regicide_units(events);
    }

    if (m_phase < PHASE_BUYING_DONE) {
      m_phase = PHASE_BUY_POINTS;
      for (int32_t p = 0; p < m_total_players; ++p) {
        // A player with points to spend stays unmarked when asked, so the loop stops at the same
        // player until m_bought is set. Players with nothing to buy are marked below and passed
        // over at once.
        if (m_bought[p]) continue;
        const PlayerConfig* s = seat(p);
        if (rules.m_def_bp_placement_type != kNoBuyPoints && s && s->m_buy_points > 0 && player_in_play(p)) {
          m_cur_player = p;
          queue_event(std::make_unique<ValueEvent>(EVENT_BUY_POINTS, p, s->m_buy_points), events);
          return;
        }
        m_bought[p] = 1;
      }
      m_cur_player = -1;
      m_phase = PHASE_BUYING_DONE;
    }

    if (m_phase < PHASE_SETUP_DONE) {
      m_phase = std::max<int32_t>(m_phase, PHASE_PLACEMENT);
      // m_to_place may be shorter than the player list; a player beyond its end has nothing to
      // place.
      auto has_units = [&](int32_t q) {
        return static_cast<std::size_t>(q) < m_to_place.size() && !m_to_place[static_cast<std::size_t>(q)].empty();
      };
      const int32_t p = first_from(*this, m_cur_player, has_units);
      if (p >= 0) {
        m_cur_player = p;
        std::vector<BasicId> types = m_to_place[static_cast<std::size_t>(p)];
        // Sorting has to come first, since std::unique drops only adjacent duplicates: 7, 3, 7
        // becomes 3, 7. This works on a copy, so m_to_place keeps one entry for each unit still to
        // be placed.
        std::sort(types.begin(), types.end(), [](BasicId a, BasicId b) { return a.Value() < b.Value(); });
        types.erase(std::unique(types.begin(), types.end()), types.end());
        const bool anywhere = rules.m_def_bp_placement_type == kPlaceAnywhere;
        queue_event(std::make_unique<PlacementEvent>(p, types, anywhere), events);
        return;
      }
      if (rules.m_def_bp_placement_type != kNoBuyPoints)
        for (int32_t q = 0; q < m_total_players; ++q) scan_player_units(q, events);
      m_phase = PHASE_SETUP_DONE;
      start_weather();
    }
  }

  // Taking the larger value starts play after set-up but leaves a phase already at shared victory
  // or beyond as it is.
  m_phase = std::max<int32_t>(m_phase, PHASE_PLAYING);
  if (m_phase < PHASE_SHARED_VICTORY) {
    reveal_all_units(events);
    advance_turn(events);
    return;
  }
  // After a shared victory the turn order no longer advances here; the current player is simply
  // told to go on.
  if (m_phase < PHASE_GAME_OVER && valid_player(m_cur_player))
    send_turn_event(*this, EVENT_CONTINUE_TURN, m_cur_player, m_cur_player, false, events);
}

// Returns true when nobody is left to play, which means the round is over, and false when
// m_cur_player has a turn due. The search starts at the current player, so someone with several
// turns below m_next_turn keeps being found first. Before contact the end of a round goes back to
// the last human player; otherwise it leaves -1.
bool GE::find_next_player() {
  const int32_t p = first_from(*this, m_cur_player, [&](int32_t q) { return turn_of(*this, q) < m_next_turn; });
  if (p >= 0) {
    m_cur_player = p;
    return false;
  }
  m_cur_player = !m_in_contact && player_in_play(m_last_human) ? m_last_human : -1;
  return true;
}

void GE::advance_turn(EventQueue& events) {
  // Each pass either opens a player's turn or moves on to the next player; a
  // new turn gives every player in play a turn below m_next_turn, so this ends.
  for (int32_t pass = 0; pass <= 2 * m_total_players + 2; ++pass) {
    check_victory(events);
    if (m_phase >= PHASE_SHARED_VICTORY) return;

    if (find_next_player()) {
      // The hook runs while m_turn still holds the finished turn, before the end-of-turn rules. It
      // is skipped when the very first turn opens.
      if (m_turn != 0 && m_turn_hook) m_turn_hook();
      m_continued = false;
      end_of_turn_rules(events);
      if (m_phase >= PHASE_SHARED_VICTORY) return;

      // m_next_turn is the bound each player plays up to. If m_turn becomes 5 and the estimate is
      // 4, it becomes 9, and a player may play turns 5 to 8 before the round is over. The std::max
      // guarantees that the round contains at least one turn.
      m_turn = m_next_turn;
      const int32_t estimate = estimate_contact_turns();
      m_next_turn = m_turn + std::max(estimate, 1);

      // In contact every round starts with the lowest-numbered player in play; before contact the
      // player chosen by find_next_player is kept.
      if (m_in_contact) m_cur_player = -1;
      if (m_cur_player < 0) m_cur_player = first_from(*this, 0, [](int32_t) { return true; });
      if (m_cur_player < 0) {
        check_victory(events);
        return;
      }
      const RulesRecord& rules = m_gsi->m_rules;
      // The limit itself is still played: with 20 turns allowed, the check is made when turn 21
      // opens.
      if (m_in_contact && rules.m_def_timed_vc && m_turn > rules.m_def_timed_vc_turns) {
        check_victory(events);
        return;
      }

      // advance_weather must stand on the left of the &&, so that the weather moves on before
      // contact too; only the new scan depends on contact.
      if (advance_weather() && m_in_contact)
        for (int32_t p = 0; p < m_total_players; ++p) scan_player_units(p, events);
      for (int32_t p = 0; p < m_total_players; ++p)
        if (player_in_play(p)) send_turn_event(*this, EVENT_TURN_BEGINS, p, -1, true, events);
      if (m_in_contact) burn_fuel_of_ownerless_units(events);
      if (pbem_seat_in_play())
        for (int32_t p = 0; p < m_total_players; ++p)
          if (player_in_play(p))
            queue_event(std::make_unique<ValueEvent>(EVENT_COMING_TURN, p, m_next_turn), events);
    }

    const int32_t cur = m_cur_player;
    if (player_in_play(cur) && turn_of(*this, cur) < m_next_turn) {
      // Before contact players can be on different turn numbers, so m_turn follows the player
      // whose turn opens. The events and the weather below rely on it.
      m_turn = turn_of(*this, cur);
      const PlayerConfig* s = seat(cur);
      // A player without a seat record counts as human here.
      if (!s || s->m_seat_type != SEAT_AI) m_last_human = cur;
      if (!m_in_contact) {
        // Every player sees the same weather for the same turn number.
        if (install_turn_weather(m_turn)) scan_player_units(cur, events);
        send_turn_event(*this, EVENT_TURN_BEGINS, cur, cur, true, events);
      }
      // Cleared when a round opens and set by the first start of a player's turn. A run that finds
      // it still set only sends the continue notices, so start_player_turn is not carried out
      // again.
      if (m_continued) {
        notify_continue(events);
      } else {
        m_continued = true;
        notify_turn_passed(events);
      }
      return;
    }
    // Steps to the next seat and wraps: with 4 players, 3 goes to 0, and so does -1.
    m_cur_player = m_total_players > 0 ? (std::max(cur, -1) + 1) % m_total_players : -1;
  }
  QASSERT(!"turn order found nobody to play");
}

void GE::notify_turn_passed(EventQueue& events) {
  for (int32_t p = 0; p < m_total_players; ++p)
    if (p != m_cur_player && player_in_play(p))
      send_turn_event(*this, EVENT_OTHER_TURN, p, m_cur_player, false, events);
  // Comes after the notices, so the other players' events are queued ahead of whatever the start
  // of turn produces.
  start_player_turn(events);
}

void GE::notify_continue(EventQueue& events) {
  for (int32_t p = 0; p < m_total_players; ++p)
    if (player_in_play(p))
      send_turn_event(*this, p == m_cur_player ? EVENT_CONTINUE_TURN : EVENT_OTHER_TURN, p, m_cur_player, false,
                      events);
}

void GE::burn_fuel_of_ownerless_units(EventQueue& events) {
  // Ids are collected before anything crashes, because a crash can take units out of the game
  // while m_units is being walked. Carried units are left out and burn no fuel of their own.
  std::vector<int32_t> burning;
  for (const auto& [id, unit] : m_units) {
    if (player_in_play(unit->m_owner)) continue;
    if (!unit->m_type_info || unit->m_type_info->range == 0 || unit->m_my_host) continue;
    burning.push_back(id);
  }
  for (int32_t id : burning) {
    EngineUnit* unit = find_unit(id);
    if (!unit) continue;  // went down with an earlier one
    unit->m_moves = 0;
    unit->m_fuel = std::max(unit->m_fuel - 1, 0);
    if (out_of_fuel(*unit)) crash_unit(unit, events);
  }
}

int32_t GE::estimate_contact_turns() {
  if (m_gsi->m_rules.m_oppo_type != kOppoPlayByMail || m_in_contact) return 1;
  // Everything is visible: the players know of each other from the start.
  if (m_view_grids.empty()) {
    // Nothing in the turn order clears this again, so from here on each round is one turn long.
    m_in_contact = true;
    return 1;
  }
  for (const auto* maps : {&m_hardspot_maps, &m_hardspot_maps_ovflt, &m_hardspot_maps_orbit, &m_hardspot_maps_sub})
    for (const HardSpotMap& spots : *maps)
      for (const auto& [key, spot] : spots)
        if (spot && spot->m_owner != -1) {
          m_in_contact = true;
          return 1;
        }
  // Has to run before the pairs are compared: speed_of gives 0 for a type missing from the table.
  compute_type_speeds();
  std::vector<const EngineUnit*> units;
  for (const auto& [id, unit] : m_units)
    if (unit->m_owner != -1 && player_in_play(unit->m_owner)) units.push_back(unit.get());
  int32_t best = INT_MAX;
  for (std::size_t i = 0; i < units.size(); ++i)
    for (std::size_t k = i + 1; k < units.size(); ++k) {
      if (units[i]->m_owner == units[k]->m_owner) continue;
      best = std::min(best, pair_contact_turns(*units[i], *units[k]));
      // One is the smallest possible answer, so the remaining pairs need not be looked at.
      if (best <= 1) return 1;
    }
  return std::min(best, kMaxContactTurns);
}

void GE::compute_type_speeds() {
  if (!m_type_speed.empty()) return;
  for (const UnitType* type : m_unit_db.types)
    if (type) m_type_speed[BasicId::ToInt(type->basic_id)] = type->speed;
  // A type is as fast as the fastest type it can turn into, over any chain.
  bool changed = true;
  // Repeats until a pass changes nothing, so speeds travel along chains. If A (2) turns into B (3)
  // and B into C (8), the first pass can give A 3 and B 8, the second gives A 8. Cycles end too,
  // because a speed only rises and never above the fastest in the table.
  while (changed) {
    changed = false;
    for (const UnitType* type : m_unit_db.types) {
      if (!type) continue;
      std::vector<BasicId> related;
      if (type->can_morph) related.push_back(type->morph_type);
      if (type->can_dive && type->dive_changes_type) related.push_back(type->dive_type);
      if (type->can_rise && type->rise_changes_type) related.push_back(type->rise_type);
      for (const UnitAttack& attack : type->move_attacks)
        if ((attack.attack_type == 'C' || attack.attack_type == 's') && attack.change_into)
          related.push_back(attack.change_type);
      int32_t& own = m_type_speed[BasicId::ToInt(type->basic_id)];
      for (BasicId r : related) {
        auto it = m_type_speed.find(BasicId::ToInt(r));
        if (it != m_type_speed.end() && own < it->second) {
          own = it->second;
          changed = true;
        }
      }
    }
  }
}

namespace {

// The 64-bit result lets callers add speeds and turns without overflow, even where INT_MAX stands
// for "never".
int64_t speed_of(const GE& ge, BasicId type) {
  auto it = ge.m_type_speed.find(BasicId::ToInt(type));
  return it == ge.m_type_speed.end() ? 0 : it->second;
}

}  // namespace

int32_t GE::pair_contact_turns(const EngineUnit& a, const EngineUnit& b) {
  // The gap left once the largest scan range is taken off; at 1 or less, contact is expected next
  // turn.
  const int64_t d = int64_t{distance(a.m_loc, b.m_loc)} - m_unit_db.largest_scan_range;
  if (d <= 1) return 1;
  const int64_t sa = speed_of(*this, a.m_type);
  const int64_t sb = speed_of(*this, b.m_type);
  int64_t best = INT_MAX;
  // Both units head for each other, rounded up: a gap of 20 at speeds 3 and 4 gives 26 / 7 = 3
  // turns.
  if (sa + sb > 0) best = (d + sa + sb - 1) / (sa + sb);
  BasicId qa, qb;
  const int64_t pa = a.m_type_info && a.m_type_info->is_producer
                         ? production_contact_turns(a, static_cast<int32_t>(d / 2), qa)
                         : INT_MAX;
  const int64_t pb = b.m_type_info && b.m_type_info->is_producer
                         ? production_contact_turns(b, static_cast<int32_t>(d / 2), qb)
                         : INT_MAX;
  // Two speeds of 0 never close the gap, and the test also avoids dividing by zero.
  auto over = [&](int64_t speeds) { return speeds > 0 ? d / speeds : int64_t{INT_MAX}; };
  int64_t candidate = INT_MAX;
  // With one producer, its product and the other unit close the gap together after the production
  // time. For a gap of 20, speeds 6 and 4 and a pb of 4, that is 20 / 10 + 4 = 6.
  if (pa == INT_MAX && pb != INT_MAX)
    candidate = over(speed_of(*this, qb) + sa) + pb;
  else if (pa != INT_MAX && pb == INT_MAX)
    candidate = over(speed_of(*this, qa) + sb) + pa;
  else if (pa != INT_MAX && pb != INT_MAX)
    candidate = std::min(pa, pb) + over(speed_of(*this, qa) + speed_of(*this, qb));
  return static_cast<int32_t>(std::min<int64_t>(std::min(best, candidate), INT_MAX));
}

// Finds the product that is soonest built and half way across, and hands its type back in `type`.
// On INT_MAX `type` is left untouched, so it must not be used then.
int32_t GE::production_contact_turns(const EngineUnit& producer, int32_t half_distance, BasicId& type) {
  const UnitType* info = producer.m_type_info;
  if (!info || !info->is_producer || info->production.empty()) return INT_MAX;
  BasicId producing;
  int32_t still_needed = INT_MAX;
  if (const auto* order = dynamic_cast<const ProductionEngineOrder*>(producer.m_orders.current());
      order && order->m_kind == ORDER_PRODUCING) {
    producing = order->m_unit_type;
    still_needed = order->m_turns_left;
  }
  int64_t best = INT_MAX;
  for (const TypeValuePair& entry : info->production) {
    const int64_t speed = speed_of(*this, entry.type);
    // A product that cannot move brings contact no closer, and its speed would be the divisor
    // below.
    if (speed == 0) continue;
    int64_t turns = production_time(producer, entry.type, true);
    if (turns < 0) continue;  // the producer cannot make it after all
    // Work already under way counts: with 3 turns left, half a distance of 12 and speed 5, the
    // result is 3 + 12 / 5 = 5.
    if (entry.type == producing) turns = std::min<int64_t>(turns, still_needed);
    turns += half_distance / speed;
    if (turns < best) {
      best = turns;
      type = entry.type;
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(best, INT_MAX));
}

EngineUnit* GE::new_regicide_unit(EngineUnit* capital, int32_t player) {
  const BasicId type = m_gsi->m_rules.m_def_regi_vc_id;
  OwnedString name = new_unit_name(type);
  auto made = std::make_unique<EngineUnit>(m_unit_db, type, player, name.get());
  made->m_level = capital->m_level;
  EngineUnit* unit = register_unit(std::move(made));
  // The placing events are dropped on purpose; place_regicide_units announces the finished unit
  // with emit_new_unit once it is loaded.
  EventQueue discarded;
  set_unit_location(true, unit, capital->m_loc, discarded);
  return load_unit(unit, capital, false) ? unit : nullptr;
}

int32_t GE::place_regicide_units(EventQueue& events) {
  const RulesRecord& rules = m_gsi->m_rules;
  const auto n = static_cast<std::size_t>(m_total_players);
  std::vector<EngineUnit*> capital(n, nullptr);
  // Only the first capital met for each owner is used; further ones are ignored.
  for (const auto& [id, unit] : m_units)
    if (valid_player(unit->m_owner) && unit->m_capital && !capital[static_cast<std::size_t>(unit->m_owner)])
      capital[static_cast<std::size_t>(unit->m_owner)] = unit.get();
  int32_t result = 0;
  for (int32_t p = 0; p < m_total_players; ++p) {
    EngineUnit* city = capital[static_cast<std::size_t>(p)];
    if (!player_in_play(p) || !city) continue;
    // A misfit skips this player but not the others, so a nonzero result can still mean that some
    // units were placed.
    if (!m_unit_db.can_carry(city->m_type, rules.m_def_regi_vc_id)) {
      result = kRegicideMisfit;
      continue;
    }
    for (int32_t i = 0; i < rules.m_def_regi_vc_num; ++i) {
      EngineUnit* unit = new_regicide_unit(city, p);
      if (!unit) {
        result = kRegicideMisfit;
        continue;
      }
      emit_new_unit(*unit, NEW_UNIT_PLACED, 0, p, events, events);
      // The new unit is announced before the capital's cargo update, so the receiver knows the
      // unit by the time the cargo names it.
      mark_dirty(UPDATE_CARGO);
      emit_unit_update(*city, p, events);
    }
  }
  return result;
}
