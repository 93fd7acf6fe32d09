// The AI player's construction, its queries and its turn driver: the pipeline of
// stages and the answers to the buy-points, placement and city-selection requests.
#include "ai/plugin_ai_player.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "ai/ai_library.h"
#include "ai/debug_log.h"
#include "ai/type_lists.h"
#include "settings/mt_random.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

// The text is at most 27 characters even with two eleven-character numbers, so the buffer of 48
// can't cut it. Turn 12 of player 3 gives "[12 # 3]".
std::string ai_log_prefix(const PluginAIPlayer& ai) {
  char text[48];
  std::snprintf(text, sizeof text, "[%d # %d]", ai.m_turn, ai.m_player);
  return text;
}

// m_regions receives this player while it is still being built, so its constructor may keep the
// reference but must not ask the player for anything yet.
PluginAIPlayer::PluginAIPlayer(int32_t player, const char* script_path, const UnitDB* units,
                               const TerrDB* terrain)
    : AIPlayerInterface(player), m_regions(*this) {
  set_databases(units, terrain);
  m_player_position = player;
  m_unexplored = -1;
  m_drain.reset(units);
  // The current unit database is shared by all players, so it is set only when there is none; a
  // player made later leaves the earlier one in place.
  if (!current_unit_db) set_current_unit_db(units);
  // Besides filling m_script, the reader is handed the library's shared list of player names, the
  // one GetPlayerName picks from.
  m_script_report = read_ai_script(script_path, m_script, units, &ai_library().player_names);
}

PluginAIPlayer::~PluginAIPlayer() {
  // Records that point into the model go before the model frees its units.
  forget_all_units();
  m_regions.clear();
  close_debug_log();
}

void PluginAIPlayer::log_line(const std::string& text) const { debug_log(text); }

// The pointer leads into the shared name list or to a literal, so the caller must not free it, and
// a change to that list can make it stale.
const char* PluginAIPlayer::GetPlayerName() {
  const auto& names = ai_library().player_names;
  if (names.empty()) return "Iron Wedge";
  // With 5 names, seat 7 gets index 2. Seat -1 leaves remainder -1, which becomes 4 after adding
  // 5; the last remainder brings non-negative seats back below 5.
  const std::size_t n = names.size();
  // A negative seat number still picks a name.
  const std::size_t index = static_cast<std::size_t>(((m_player % static_cast<int64_t>(n)) + n) % n);
  return names[index].c_str();
}

// ------------------------------------------------------------------ queries

uint32_t PluginAIPlayer::random_below(uint32_t n) const { return n == 0 ? 0 : mt_random(n); }

// Either kind of treaty is enough to count as an ally.
bool PluginAIPlayer::is_ally(int32_t player) const {
  return has_stack_treaty(player) || has_team_treaty(player);
}

bool PluginAIPlayer::is_own_city_square(MapLoc loc) const {
  for (const AIUnit* city : m_cities)
    if (city && city->m_loc == loc) return true;
  return false;
}

// An empty list gives a MapLoc that is none, so callers must be ready for that. Among equally near
// squares the first in the list wins, because only a strictly smaller distance replaces it.
MapLoc PluginAIPlayer::nearest_square(const GamePlayInterface& model, MapLoc from,
                                      const std::vector<MapLoc>& squares) {
  MapLoc best;
  int32_t best_distance = INT_MAX;
  for (MapLoc loc : squares) {
    const int32_t d = model.distance(from, loc);
    if (best.is_none() || d < best_distance) {
      best = loc;
      best_distance = d;
    }
  }
  return best;
}

// One unit aboard with the group's own target is enough. Cargo ids that own_unit can't resolve are
// passed over, and an empty group answers false.
bool PluginAIPlayer::group_shares_target(const AIUnit& group) const {
  for (int32_t id : group.m_cargo) {
    const AIUnit* unit = own_unit(id);
    if (unit && unit->m_task_target == group.m_task_target) return true;
  }
  return false;
}

// Null means that the id is unknown or that its record is not an AIUnit. The map keeps ownership,
// so the pointer dies with its entry; recruiting code therefore keeps the id and looks the unit up
// again after giving an order.
AIUnit* PluginAIPlayer::own_unit(int32_t unit_id) const {
  auto it = m_units.find(unit_id);
  return it == m_units.end() ? nullptr : dynamic_cast<AIUnit*>(it->second.get());
}

AISighting* PluginAIPlayer::sighting(int32_t unit_id) const {
  auto it = m_sightings.find(unit_id);
  return it == m_sightings.end() ? nullptr : dynamic_cast<AISighting*>(it->second.get());
}

// Null stands both for a missing database and for an unknown type, so callers test the result
// before reading any rule from it.
const UnitType* PluginAIPlayer::type_of(BasicId type) const {
  return m_unit_db ? m_unit_db->find_type(type) : nullptr;
}

// The bounds are tested first because the list number indexes an array directly; a number out of
// range simply means the type is not in it.
bool PluginAIPlayer::type_in_list(BasicId type, int list) const {
  return list >= 0 && list < TYPE_LIST_COUNT && type.IsIn(m_script.m_type_lists[list]);
}

// The choice falls through four cases: the capital, the own city nearest to the middle of all own
// cities, the square of a random unit, and last a random map square.
void PluginAIPlayer::update_home_square() {
  if (!m_cities.empty()) {
    for (const AIUnit* city : m_cities)
      if (city->m_capital) {
        m_home_square = city->m_loc;
        return;
      }
    // The sums are 64 bits wide so that many large coordinates can't overflow. Cities at (0,0),
    // (10,0) and (11,3) give the mean (7,1), which need not be a city; the nearest real city is
    // taken instead.
    int64_t sx = 0, sy = 0;
    for (const AIUnit* city : m_cities) {
      sx += city->m_loc.x;
      sy += city->m_loc.y;
    }
    const auto n = static_cast<int64_t>(m_cities.size());
    const MapLoc mean(static_cast<int>(sx / n), static_cast<int>(sy / n));
    std::vector<MapLoc> squares;
    for (const AIUnit* city : m_cities) squares.push_back(city->m_loc);
    m_home_square = nearest_square(*this, mean, squares);
  } else if (!m_units.empty()) {
    auto it = m_units.begin();
    // The draw is below the number of units, so the iterator stops before the end; the branch has
    // already ruled out an empty map.
    std::advance(it, random_below(static_cast<uint32_t>(m_units.size())));
    m_home_square = it->second->m_loc;
  } else {
    // A negative width or height is raised to 0, for which random_below answers 0, so a map
    // without a size yields the square (0,0).
    const uint32_t x = random_below(static_cast<uint32_t>(std::max(m_width, 0)));
    const uint32_t y = random_below(static_cast<uint32_t>(std::max(m_height, 0)));
    m_home_square = MapLoc(static_cast<int>(x), static_cast<int>(y));
  }
}

// ------------------------------------------------------------------ the turn

const PluginAIPlayer::StageCall PluginAIPlayer::kPipeline[kStageCallCount] = {
    {"early phase", false, &PluginAIPlayer::stage_early_phase},
    {"play without cities", true, &PluginAIPlayer::stage_retake_cities},
    {"threat assessment", false, &PluginAIPlayer::assess_threats},
    {"support fire", false, &PluginAIPlayer::support_fire_stage},
    {"reactions", true, &PluginAIPlayer::react_to_all_threats},
    {"planning", false, &PluginAIPlayer::plan_turn},
    {"satellites", true, &PluginAIPlayer::stage_satellites},
    {"exploration", true, &PluginAIPlayer::run_explorers},
    {"submarines", true, &PluginAIPlayer::run_submarines},
    {"capture the flag", true, &PluginAIPlayer::run_ctf},
    {"king of the hill", true, &PluginAIPlayer::stage_koth},
    {"Regicide units", true, &PluginAIPlayer::stage_regicide_units},
    {"support fire", false, &PluginAIPlayer::support_fire_stage},
    {"enemy capture missions", true, &PluginAIPlayer::stage_enemy_missions},
    {"neutral capture missions", true, &PluginAIPlayer::stage_neutral_missions},
    {"threat ranking", false, &PluginAIPlayer::rank_threatened_cities},
    {"idle units", true, &PluginAIPlayer::stage_idle_units},
    {"carriers", true, &PluginAIPlayer::stage_carriers},
    {"engineers", true, &PluginAIPlayer::stage_engineers},
    {"rockets and nuclear weapons", true, &PluginAIPlayer::stage_rockets_and_nukes},
    {"resources and supply", true, &PluginAIPlayer::stage_resources_and_supply},
    {"production manager", true, &PluginAIPlayer::manage_production},
    {"threat assessment", false, &PluginAIPlayer::assess_threats},
    {"reactions", true, &PluginAIPlayer::react_to_late_threats},
    {"early phase", false, &PluginAIPlayer::stage_early_phase},
};

// The result holds the number of calls for each pipeline position, not for each name, since some
// stages stand in the table twice. A repeating stage that is done on its third call gets 3.
std::vector<int> PluginAIPlayer::run_pipeline() {
  std::vector<int> calls(kStageCallCount, 0);
  for (int i = 0; i < kStageCallCount; ++i) {
    const StageCall& stage = kPipeline[i];
    // A stage that doesn't repeat runs exactly once and its answer is ignored.
    if (!stage.repeat) {
      (this->*stage.run)();
      calls[i] = 1;
      continue;
    }
    // A stage that keeps answering again (the host refusing every command of a
    // closed seat, say) must not hold the turn open for ever.
    bool done = false;
    while (!done && calls[i] < kMaxStageCalls) {
      ++calls[i];
      done = (this->*stage.run)() == STAGE_DONE;
    }
    if (!done) log_line(ai_log_prefix(*this) + " Stage cut off: " + stage.name);
  }
  return calls;
}

// A null event, or one that is not a turn report, fails the cast and takes the branch that only
// makes this player the active one.
void PluginAIPlayer::StartYourTurn(GameEvent* event) {
  if (auto* report = dynamic_cast<TurnReportEvent*>(event)) {
    UnitPairList produced, constructed;
    turn_report(*report, produced, constructed);
    for (const auto& [producer, unit] : produced) review_finished_production(producer);
    // Nothing is done with constructed units yet beyond finding them.
    for (const auto& [builder, unit] : constructed) static_cast<void>(unit_by_id(unit));
  } else {
    set_active_self();
  }
  // The stages act for this turn, so ending it must come after them and after the log is written.
  run_pipeline();
  write_turn_report_log();
  Command end_turn(CMD_END_TURN, command_player());
  send_ai_command(end_turn);
}

void PluginAIPlayer::write_turn_report_log() {
  const AILibraryState& lib = ai_library();
  if (lib.debug_flag < 0 || lib.debug_dir.empty()) return;  // nothing would be written
  TurnReport report;
  count_report_units(*this, report);
  auto describe = [](const CaptureMission& m) {
    MissionDescription d;
    d.neutral = m.m_target_owner == -1;
    // A std::string can't be built from a null pointer, so an unnamed target leaves target_name as
    // it was.
    if (m.m_target && m.m_target->m_name.get()) d.target_name = m.m_target->m_name.get();
    d.target = m.m_target_square;
    d.losses = m.m_losses;
    d.staging_area = m.m_staging_area;
    d.staging_tr_square = m.m_staging_tr_square;
    d.landing_zone = m.m_landing_zone;
    d.landing_tr_square = m.m_landing_tr_square;
    // The report's order: attackers, for transports, for staging, attack
    // transports, staging transports, land support, its transports, its staging,
    // air support, sea support.
    const AIUnitList* lists[10] = {&m.m_attackers, &m.m_attackers_for_tr, &m.m_attackers_for_stg,
                                   &m.m_att_tr,    &m.m_stg_tr,           &m.m_land_supp,
                                   &m.m_land_supp_tr, &m.m_land_supp_stg, &m.m_air_supp,
                                   &m.m_sea_supp};
    for (int i = 0; i < 10; ++i)
      for (const AIUnit* u : *lists[i])
        if (u) d.lists[i].push_back(ReportedUnit{u->m_name.get() ? u->m_name.get() : "", u->m_loc});
    return d;
  };
  for (auto* missions : {&m_neutral_missions, &m_enemy_missions}) {
    // Both mission maps have the same type, so the address tells which one is being walked and
    // which report fields to fill.
    const bool neutral = missions == &m_neutral_missions;
    (neutral ? report.neutral_missions : report.enemy_missions) = static_cast<int32_t>(missions->size());
    for (const auto& [target, mission] : *missions) {
      // Missions without units still count in the totals set above, but not as active. Three
      // missions of which one has units are reported as 3 with 1 active.
      if (mission->total_count() == 0) continue;
      ++(neutral ? report.neutral_active : report.enemy_active);
      (neutral ? report.active_neutral : report.active_enemy).push_back(describe(*mission));
    }
  }
  for (const AIUnit* city : m_cities) report.production.push_back(city_production_line(*city, m_unit_db));
  write_turn_report(report, [](const std::string& text) { debug_log(text); });
}

// Squares units may be placed on: those of own units of the placement types
// and those of own cities, which at set-up are all a seat owns. Each square
// once, in ascending unit id; apart, those next to water.
void PluginAIPlayer::placement_sites(std::vector<MapLoc>& all, std::vector<MapLoc>& coastal) const {
  std::vector<BasicId> placement;
  get_type_list(m_script, TL_PLACEMENT, placement);
  // Squares are remembered by key, so a unit standing in an own city, or two units sharing a
  // square, add that square once and don't raise its chance in a random draw.
  std::set<int32_t> seen;
  for (const auto& [id, unit] : m_units) {
    const bool city = unit->m_type_rec && unit->m_type_rec->is_city_type;
    if (!city && !unit->m_type.IsIn(placement)) continue;
    if (!seen.insert(unit->m_loc.key()).second) continue;
    all.push_back(unit->m_loc);
    // The coastal list is a subset of the full one, and either may be empty.
    if (m_regions.is_next_to_water(unit->m_loc)) coastal.push_back(unit->m_loc);
  }
}

void PluginAIPlayer::DoBuypoints(GameEvent* event) {
  const auto* value = dynamic_cast<const ValueEvent*>(event);
  // Without a ValueEvent the budget is 0; the loop is then skipped and an empty purchase is still
  // sent as the answer.
  const int64_t budget = value ? value->m_value : 0;

  std::vector<MapLoc> sites, coastal_sites;
  placement_sites(sites, coastal_sites);
  const bool coastal_site = !coastal_sites.empty();

  std::map<int32_t, int32_t> purchases;  // type value -> number, in increasing type order
  // This is a reference to the script's own list, so the rotation carries on from where the
  // previous call left it.
  std::deque<BasicId>& rotation = m_script.m_buypoint_types;
  int64_t spent = 0;
  std::size_t misses = 0;
  // Types are bought in turn until the budget is spent or a whole round buys nothing. With 10
  // points and costs A 4 and B 3, it buys A and B (7), passes over A (11 would exceed 10), then
  // buys B (10): one A and two B.
  while (spent < budget && misses < rotation.size()) {
    const BasicId type = rotation.front();
    rotation.pop_front();
    rotation.push_back(type);
    ++misses;
    const UnitType* rec = type_of(type);
    if (!rec || type.IsIn(m_excluded_types)) continue;
    // A ship bought without a coastal site would have no square in the list DoPlacement draws from
    // for it.
    if (rec->is_sea_only() && !coastal_site) continue;
    // A type that costs nothing would be bought without end.
    if (rec->buy_points < 1 || budget < spent + rec->buy_points) continue;
    ++purchases[type.Value()];
    spent += rec->buy_points;
    // Any purchase restarts the count, so each remaining type is tried again against the smaller
    // remainder.
    misses = 0;
  }
  BuyUnitsCommand buy(command_player());
  for (const auto& [type, count] : purchases) buy.add_purchase(BasicId(type), count);
  send_ai_command(buy);
}

// Only the first type of the event is handled. Squares are tried in random order until the host
// accepts one, and a refusal of all of them ends in a decline.
void PluginAIPlayer::DoPlacement(GameEvent* event) {
  const auto* placement_event = dynamic_cast<const PlacementEvent*>(event);
  const bool has_type = placement_event && !placement_event->m_types.empty();
  const BasicId type = has_type ? placement_event->m_types.front() : BasicId();
  if (has_type) {
    std::vector<MapLoc> all, coastal;
    placement_sites(all, coastal);
    const UnitType* rec = type_of(type);
    std::vector<MapLoc>& candidates = rec && rec->is_sea_only() ? coastal : all;
    while (!candidates.empty()) {
      const uint32_t pick = random_below(static_cast<uint32_t>(candidates.size()));
      const MapLoc loc = candidates[pick];
      // The square is removed before the command is sent, so a refused one is never drawn again
      // and the loop must end.
      candidates.erase(candidates.begin() + pick);
      TypeAtLocationCommand place(command_player(), type, true, loc);
      if (send_ai_command(place) == 0) return;
    }
  }
  // The decline also answers an event that names no type; it then carries a default type, and the
  // square (0,0) is only a filler.
  TypeAtLocationCommand decline(command_player(), type, false, MapLoc(0, 0));
  send_ai_command(decline);
}

void PluginAIPlayer::DoSelection(GameEvent*) {
  std::vector<BasicId> selection;
  get_type_list(m_script, TL_SELECTION, selection);
  std::vector<MapLoc> candidates;
  // Candidates are sighted units without an owner whose type is in the script's selection list.
  for (const auto& [id, unit] : m_sightings)
    if (unit->m_owner == -1 && unit->m_type.IsIn(selection)) candidates.push_back(unit->m_loc);

  // Without own units this stays none, which switches the choice below from the nearest candidate
  // to a random one.
  MapLoc mean;
  if (!m_units.empty()) {
    int64_t sx = 0, sy = 0;
    for (const auto& [id, unit] : m_units) {
      sx += unit->m_loc.x;
      sy += unit->m_loc.y;
    }
    const auto n = static_cast<int64_t>(m_units.size());
    mean = MapLoc(static_cast<int>(sx / n), static_cast<int>(sy / n));
  }
  // Starting at 84 lets the loop begin. Only that answer leads to another candidate: 0 returns at
  // once, and any other value leaves the loop for the decline, even with candidates left.
  int answer = 84;
  while (!candidates.empty() && answer == 84) {
    std::size_t pick = 0;
    if (!mean.is_none()) {
      int32_t best = INT_MAX;
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        const int32_t d = distance(mean, candidates[i]);
        // Testing for the first index makes sure a candidate is picked whatever its distance;
        // later ones must be strictly nearer.
        if (i == 0 || d < best) {
          best = d;
          pick = i;
        }
      }
    } else {
      pick = random_below(static_cast<uint32_t>(candidates.size()));
    }
    LocationFlagCommand choose(command_player(), true, candidates[pick]);
    answer = send_ai_command(choose);
    if (answer == 0) return;
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  LocationFlagCommand decline(command_player(), false, MapLoc(0, 0));
  send_ai_command(decline);
}
