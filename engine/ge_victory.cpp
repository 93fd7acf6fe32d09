// Victory and loss conditions: what every player owns is counted each time
// control passes, players who meet a loss condition leave, winners are
// declared, the conditions that must hold for some turns keep countdowns, and
// the game ends (at once, or after the surviving humans agree). Capture the
// flag and king of the hill score once per round of turns.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Source/player_events.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/player_config.h"
#include "engine/relation_matrix.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"

namespace {

// What one player owns, counted afresh by each check.
struct PlayerCounts {
  int64_t units = 0;
  int64_t damage = 0;  // move-combat damage of the units that can attack
  int64_t producers = 0;
  int64_t efficiency = 0;  // sum over the producers
  bool has_capital = false;
  // Production efficiency of the first capital met in the count; further capitals of the same
  // player do not change it.
  int32_t capital_efficiency = 0;
  int64_t regicide = 0;
  int64_t cities = 0;
  int64_t important = 0;
  // Units whose type is in m_conquest_types. At zero the city conquest loss condition applies, if
  // the rules use it.
  int64_t conquerors = 0;
};

bool is_human_seat(const PlayerConfig* seat) {
  return seat && (seat->m_seat_type == SEAT_LOCAL_HUMAN || seat->m_seat_type == SEAT_PBEM_HUMAN ||
                  seat->m_seat_type == SEAT_REMOTE_HUMAN);
}

// part x 100 / total reaches the percent; never for an empty total.
bool share_reaches(int64_t part, int64_t total, int32_t percent) {
  // The division truncates: 7 of 12 cities give 58 and miss a setting of 60, 8 of 12 give 66 and
  // reach it.
  return total > 0 && part * 100 / total >= percent;
}

bool letter_can_attack(char letter) { return letter != ATT_CANT && letter != '\0'; }

}  // namespace

// Searches depth first through attacks, then through what the type can make or become. The
// examined set ends loops: if A builds B and B morphs into A, the second visit to A returns false.
// That false means already looked at, not unable, so each top-level question needs a set of its
// own.
bool GE::can_conquer_cities(BasicId type, std::set<int32_t>& examined) const {
  if (!examined.insert(type.Value()).second) return false;
  std::vector<UnitType*> city_types;
  m_unit_db.list_city_types(city_types);
  if (city_types.empty()) return false;
  const UnitType* info = m_unit_db.find_type(type);
  if (!info) return false;
  if (info->is_city_type) return true;
  auto is_city = [this](BasicId id) {
    const UnitType* t = m_unit_db.find_type(id);
    return t && t->is_city_type;
  };
  // An attack with letter 'B' in the move list, or 'Y' in the range list, does not count as a way
  // to take a city.
  for (const UnitAttack& a : info->move_attacks)
    if (letter_can_attack(a.attack_type) && a.attack_type != 'B' && is_city(a.defender)) return true;
  for (const UnitAttack& a : info->range_attacks)
    if (letter_can_attack(a.attack_type) && a.attack_type != 'Y' && is_city(a.defender)) return true;
  // What it makes or turns into may take the cities for it.
  for (const TypeValuePair& p : info->production)
    if (can_conquer_cities(p.type, examined)) return true;
  for (const TypeValue& c : info->construction)
    if (can_conquer_cities(c.type, examined)) return true;
  if (info->can_morph && can_conquer_cities(info->morph_type, examined)) return true;
  if (info->rise_changes_type && can_conquer_cities(info->rise_type, examined)) return true;
  if (info->dive_changes_type && can_conquer_cities(info->dive_type, examined)) return true;
  return false;
}

// The list is built once and kept while m_conquest_ready is set. Each type starts with an empty
// set; with a shared one, a type already visited on behalf of another would come back false and be
// left out.
void GE::collect_conquest_types() {
  if (m_conquest_ready) return;
  m_conquest_types.clear();
  for (const UnitType* t : m_unit_db.types) {
    if (!t) continue;
    std::set<int32_t> examined;
    if (can_conquer_cities(t->basic_id, examined)) m_conquest_types.push_back(t->basic_id);
  }
  m_conquest_ready = true;
}

// The index is written only on a hit, and it holds only until the list next changes.
VictoryCountdown* GE::find_countdown(int32_t condition, int32_t player, size_t* index) const {
  for (size_t i = 0; i < m_countdowns.size(); ++i) {
    VictoryCountdown* c = m_countdowns[i].get();
    if (c && c->m_condition == condition && c->m_player == player) {
      if (index) *index = i;
      return c;
    }
  }
  return nullptr;
}

// The list owns the countdown through a pointer, so the returned address stays good when the list
// grows. A last warning of -1 lies before the first turn, so the first check can warn at once.
VictoryCountdown* GE::add_countdown(int32_t condition, int32_t player, int32_t deadline) {
  auto c = std::make_unique<VictoryCountdown>();
  c->m_player = player;
  c->m_condition = condition;
  c->m_deadline = deadline;
  c->m_last_warned = -1;
  m_countdowns.push_back(std::move(c));
  return m_countdowns.back().get();
}

void GE::remove_countdown(size_t index) {
  if (index < m_countdowns.size()) m_countdowns.erase(m_countdowns.begin() + static_cast<std::ptrdiff_t>(index));
}

// Adds to the set without clearing it, while the result counts the humans found by this call.
// m_in_play may be shorter than the number of players, hence the second bound.
int32_t GE::count_humans_in_play(std::set<int32_t>& humans) const {
  int32_t found = 0;
  for (int32_t p = 0; p < m_total_players && p < static_cast<int32_t>(m_in_play.size()); ++p) {
    if (!m_in_play[static_cast<size_t>(p)] || !is_human_seat(seat(p))) continue;
    humans.insert(p);
    ++found;
  }
  return found;
}

// try_emplace gives missing players 0 and leaves existing scores alone. The sum is made in 64 bits
// and clamped, so a huge award stops at the limit instead of wrapping.
void GE::award_points(int32_t player, int32_t points, EventQueue& events) {
  if (!valid_player(player)) return;
  // The table goes out whole: its readers take the points by player index.
  for (int32_t p = 0; p < m_total_players; ++p) m_scores.try_emplace(p, 0);
  int32_t& score = m_scores[player];
  score = static_cast<int32_t>(std::clamp<int64_t>(int64_t{score} + points, INT32_MIN, INT32_MAX));
  for (int32_t p = 0; p < m_total_players; ++p) queue_event(std::make_unique<ScoreEvent>(p, m_scores, player), events);
}

namespace {

// One check's view of the game: the counts, and the rules of the countdowns.
class VictoryCheck {
 public:
  VictoryCheck(GE& ge, EventQueue& events) : m_ge(ge), m_rules(ge.m_gsi->m_rules), m_events(events) {}

  // Serves one call per object: the map totals and m_humans are added to and not reset.
  void run();

 private:
  bool in_play(int32_t p) const {
    return p >= 0 && static_cast<size_t>(p) < m_ge.m_in_play.size() && m_ge.m_in_play[static_cast<size_t>(p)] != 0;
  }
  // A player is on his own team even when the game has no relations table.
  bool same_team(int32_t a, int32_t b) const {
    return a == b || (m_ge.m_relations && m_ge.m_relations->same_team(a, b));
  }
  std::string name_of(int32_t p) const {
    const PlayerConfig* s = m_ge.seat(p);
    return s && s->m_name.get() ? s->m_name.get() : "";
  }
  // The turn the player plays next (every seat starts at 1).
  int32_t next_turn_of(int32_t p) const {
    auto it = m_ge.m_player_turn.find(p);
    return it == m_ge.m_player_turn.end() ? 1 : it->second;
  }
  void count();
  // The countdown of (condition, p): true when it has run out, i.e. the
  // condition takes effect now.
  bool countdown(int32_t condition, int32_t p, bool holds, int32_t turns, const char* warning);
  void tell_all(const std::string& text) { m_ge.send_message_to_all(text.c_str(), m_events); }
  void value_to_all(int32_t type, int32_t value) {
    for (int32_t q = 0; q < m_ge.m_total_players; ++q)
      m_ge.queue_event(std::make_unique<ValueEvent>(type, q, value), m_events);
  }
  bool check_losses(int32_t p);
  bool check_wins(int32_t p);

  GE& m_ge;
  const RulesRecord& m_rules;
  EventQueue& m_events;
  std::vector<PlayerCounts> m_counts;
  // Covers every city on the map, including those no player owns.
  int64_t m_map_cities = 0;
  int64_t m_map_important = 0;
  std::vector<int32_t> m_humans;
};

// Cities enter the map totals before the owner is tested, so unowned ones make a share harder to
// reach: 5 of 10 cities is 50 percent even if 4 of the 10 belong to nobody. The conquest types
// must have been collected before this runs.
void VictoryCheck::count() {
  m_counts.assign(static_cast<size_t>(std::max(m_ge.m_total_players, 0)), PlayerCounts{});
  const BasicId regicide = m_rules.m_def_regi_vc_id;
  for (const auto& [id, unit] : m_ge.m_units) {
    if (!unit) continue;
    const UnitType* t = unit->m_type_info;
    const bool city = t && t->is_city_type;
    if (city) {
      ++m_map_cities;
      if (unit->m_important) ++m_map_important;
    }
    if (!m_ge.valid_player(unit->m_owner)) continue;
    PlayerCounts& c = m_counts[static_cast<size_t>(unit->m_owner)];
    ++c.units;
    // The type's full damage is added, however few hits the unit has left.
    if (t && (t->has_move_attack(0) || t->has_range_attack(0))) c.damage += t->damage;
    if (t && t->is_producer) {
      ++c.producers;
      c.efficiency += unit->m_prod_eff;
    }
    if (unit->m_capital && !c.has_capital) {
      c.has_capital = true;
      c.capital_efficiency = unit->m_prod_eff;
    }
    if (unit->m_type == regicide) ++c.regicide;
    if (city) {
      ++c.cities;
      if (unit->m_important) ++c.important;
    }
    if (unit->m_type.IsIn(m_ge.m_conquest_types)) ++c.conquerors;
  }
}

// A condition that first holds on turn 5 with 3 turns to go gets deadline 8: turns 5 to 7 return
// false, turn 8 returns true. With 0 turns it takes effect at once. If the condition fails in
// between, the countdown is dropped and a later one starts from the full length.
bool VictoryCheck::countdown(int32_t condition, int32_t p, bool holds, int32_t turns, const char* warning) {
  size_t index = 0;
  VictoryCountdown* c = m_ge.find_countdown(condition, p, &index);
  if (!holds) {
    if (c) m_ge.remove_countdown(index);
    return false;
  }
  const int32_t t = next_turn_of(p);
  if (!c) {
    const auto deadline = static_cast<int32_t>(std::clamp<int64_t>(int64_t{t} + turns, INT32_MIN, INT32_MAX));
    c = m_ge.add_countdown(condition, p, deadline);
  }
  if (t >= c->m_deadline) return true;
  // Several checks can fall within one turn of this player; remembering the turn limits the notice
  // to one for each.
  if (c->m_last_warned < t) {
    c->m_last_warned = t;
    const std::string notice = std::string(warning) + " " + std::to_string(c->m_deadline);
    m_ge.send_notice_to(p, notice.c_str(), m_events);
  }
  return false;
}

// There is no early return: each condition in use is tested, so all countdowns are kept up to date
// and each reason for the loss is announced.
bool VictoryCheck::check_losses(int32_t p) {
  const PlayerCounts& c = m_counts[static_cast<size_t>(p)];
  const std::string name = name_of(p);
  bool lost = false;
  if (m_rules.m_def_anihilation_loss_vc && c.units == 0) {
    tell_all(name + " has no more units!");
    lost = true;
  }
  if (m_rules.m_def_cap_kill_vc && !c.has_capital) {
    tell_all(name + " has lost his capital!");
    lost = true;
  }
  if (m_rules.m_def_cty_kill_vc && c.conquerors == 0) {
    tell_all(name + " has lost his city conquest capability!");
    lost = true;
  }
  if (m_rules.m_def_ep_drop_vc) {
    // Testing for no producers first keeps the division from a zero divisor. The average truncates
    // and equality counts as low: a sum of 151 over 3 producers gives 50, which is low at a
    // setting of 50.
    const bool low = c.producers == 0 || m_rules.m_def_ep_drop_vc_eff >= c.efficiency / c.producers;
    if (countdown(GE::VC_AVERAGE_EFF_LOSS, p, low, m_rules.m_def_ep_drop_vc_turns,
                  "Average production efficiency low, will lose on turn")) {
      tell_all(name + "'s average production efficiency too low");
      lost = true;
    }
  }
  if (m_rules.m_def_cap_bomb_vc) {
    // A missing capital counts as low, so losing it starts or continues this countdown too.
    const bool low = !c.has_capital || m_rules.m_def_cap_bomb_vc_eff >= c.capital_efficiency;
    if (countdown(GE::VC_CAPITAL_EFF_LOSS, p, low, m_rules.m_def_cap_bomb_vc_turns,
                  "Your Capital's production efficiency low, will lose on turn")) {
      tell_all(name + "'s capital production efficiency too low");
      lost = true;
    }
  }
  if (m_rules.m_def_regi_vc && c.regicide == 0) {
    const UnitType* t = m_ge.m_unit_db.find_type(m_rules.m_def_regi_vc_id);
    std::string type_name;
    if (t && t->long_name) {
      type_name = t->long_name;
    } else {
      // Without a type record or a long name, the message shows the two characters of the id.
      const BasicId id = m_rules.m_def_regi_vc_id;
      type_name = {static_cast<char>(id.FirstChar()), static_cast<char>(id.SecondChar())};
    }
    tell_all(name + " has no more " + type_name);
    lost = true;
  }
  return lost;
}

// Teammates in play are added to the player's own counts. The loss checks have run for everyone by
// now, so a player who lost in this same check is neither opponent nor contributor.
bool VictoryCheck::check_wins(int32_t p) {
  const PlayerCounts& own = m_counts[static_cast<size_t>(p)];
  PlayerCounts team = own;
  bool opponents = false;
  for (int32_t q = 0; q < m_ge.m_total_players; ++q) {
    if (q == p || !in_play(q)) continue;
    if (!same_team(p, q)) {
      opponents = true;
      continue;
    }
    const PlayerCounts& c = m_counts[static_cast<size_t>(q)];
    team.units += c.units;
    team.efficiency += c.efficiency;
    team.producers += c.producers;
    team.cities += c.cities;
    team.important += c.important;
  }
  const std::string name = name_of(p);
  bool won = false;
  // Teammates are no opponents, so the last team left wins with all its members in play.
  if (m_rules.m_def_anihilation_vc && !opponents) {
    tell_all(name + " has no opponents left!");
    won = true;
  }
  if (m_rules.m_def_city_owned_vc) {
    const bool holds = share_reaches(team.cities, m_map_cities, m_rules.m_def_city_owned_vc_per);
    if (countdown(GE::VC_CITY_SHARE_WIN, p, holds, m_rules.m_def_city_owned_vc_turns,
                  "Achieved the needed percentage of cities to win on turn")) {
      tell_all(name + " has achieved the needed percentage of cities to win!");
      won = true;
    }
  }
  if (m_rules.m_def_i_cities_vc) {
    const bool holds = share_reaches(team.important, m_map_important, m_rules.m_def_i_cities_vc_per);
    if (countdown(GE::VC_IMPORTANT_SHARE_WIN, p, holds, m_rules.m_def_i_cities_vc_turns,
                  "Achieved the needed percentage of important cities to win on turn")) {
      tell_all(name + " has achieved the needed percentage of important cities to win!");
      won = true;
    }
  }
  if (m_rules.m_def_fp_total_raise_vc) {
    const bool holds = team.efficiency >= m_rules.m_def_fp_total_raise_vc_eff;
    if (countdown(GE::VC_TOTAL_EFF_WIN, p, holds, m_rules.m_def_fp_total_raise_vc_turns,
                  "Achieved the needed level of production efficiency to win on turn")) {
      tell_all(name + " has achieved the needed level of production efficiency to win!");
      won = true;
    }
  }
  // The team's producers are pooled, not averaged player by player: 150 over 2 and 100 over 1 make
  // 250 / 3 = 83.
  if (m_rules.m_def_fp_avg_raise_vc) {
    // The average itself against the setting, as the matching loss condition
    // compares it: the average times 100 would let every game be won at once.
    const bool holds = team.producers > 0 && team.efficiency / team.producers >= m_rules.m_def_fp_avg_raise_vc_eff;
    if (countdown(GE::VC_AVERAGE_EFF_WIN, p, holds, m_rules.m_def_fp_avg_raise_vc_turns,
                  "Achieved the needed level of average production efficiency to win on turn")) {
      tell_all(name + " has achieved the needed level of average production efficiency to win!");
      won = true;
    }
  }
  if (m_rules.m_def_ustr_vc) {
    const bool holds = team.units >= m_rules.m_def_ustr_vc_num;
    if (countdown(GE::VC_UNIT_COUNT_WIN, p, holds, m_rules.m_def_ustr_vc_turns,
                  "Achieved the needed number of units to win on turn")) {
      tell_all(name + " has achieved the needed number of units to win!");
      won = true;
    }
  }
  if (m_rules.m_def_udam_vc) {
    // Measured on the player's own units; the team sum above leaves damage out.
    const bool holds = own.damage >= m_rules.m_def_udam_vc_points;
    if (countdown(GE::VC_DAMAGE_WIN, p, holds, m_rules.m_def_udam_vc_turns,
                  "Achieved the needed cumulative damage strength to win on turn")) {
      tell_all(name + " has achieved the needed cumulative damage strength to win!");
      won = true;
    }
  }
  if (m_rules.m_score_vc) {
    // The team's score counts players who have left the game too.
    int64_t score = 0;
    for (const auto& [q, points] : m_ge.m_scores)
      if (m_ge.valid_player(q) && same_team(p, q)) score += points;
    // Takes effect on the first check that finds the score reached, without a countdown.
    if (score >= m_rules.m_score_vc_points) {
      tell_all(name + " has achieved the needed score to win!");
      won = true;
    }
  }
  return won;
}

// All losses are settled before any win is tested. With two players, if one loses his last unit
// under the annihilation rules, the first loop takes him out and the second finds the other
// without opponents.
void VictoryCheck::run() {
  m_ge.collect_conquest_types();
  count();
  const int32_t n = m_ge.m_total_players;
  for (int32_t p = 0; p < n; ++p) {
    if (!in_play(p)) continue;
    // Noted before the loss check, so a human who loses in this check still gets a vote below.
    if (is_human_seat(m_ge.seat(p))) m_humans.push_back(p);
    if (check_losses(p)) {
      m_ge.m_in_play[static_cast<size_t>(p)] = 0;
      value_to_all(EVENT_PLAYER_LOST, p);
    }
  }
  bool someone_won = false;
  bool anyone_in_play = false;
  // The loop goes on after a winner, so teammates or players who meet different conditions can win
  // in the same check.
  for (int32_t p = 0; p < n; ++p) {
    if (!in_play(p)) continue;
    anyone_in_play = true;
    if (check_wins(p)) {
      someone_won = true;
      value_to_all(EVENT_PLAYER_WON, p);
    }
  }
  // The comparison is strict: a limit of 30 turns ends the game when m_turn is 31, and not before
  // contact.
  const bool timed_end = m_ge.m_in_contact && m_rules.m_def_timed_vc && m_ge.m_turn > m_rules.m_def_timed_vc_turns;
  if (anyone_in_play && !someone_won && !timed_end) return;
  if (!anyone_in_play || timed_end) value_to_all(EVENT_GAME_OVER, m_ge.m_turn);
  // With fewer than two humans there is nobody to agree with. Entries already in m_victory_votes
  // also end the game here instead of opening another vote.
  if (m_humans.size() < 2 || !m_ge.m_victory_votes.empty()) {
    m_ge.m_phase = PHASE_GAME_OVER;
    return;
  }
  // The humans still about must agree before the game is over.
  for (int32_t h : m_humans) {
    // Every human noted above is put back in play, including one who lost in this check.
    m_ge.m_victory_votes[h] = 0;
    m_ge.m_in_play[static_cast<size_t>(h)] = 1;
  }
  m_ge.m_phase = PHASE_SHARED_VICTORY;
}

}  // namespace

void GE::check_victory(EventQueue& events) {
  // Relies on the order of the phase values: from shared victory onwards no check runs, so winners
  // are not declared again while the vote is open.
  if (m_phase >= PHASE_SHARED_VICTORY) return;
  VictoryCheck(*this, events).run();
}

// The order matters: a flag that scores is removed first, so the spawn step below can place the
// next one in the same call.
void GE::end_of_turn_rules(EventQueue& events) {
  const RulesRecord& rules = m_gsi->m_rules;
  // The flag scores once it is brought into a capital, at any depth of carriers.
  if (m_flag_unit && m_flag_unit->m_my_host) {
    EngineUnit* carrier = outermost_host(m_flag_unit);
    if (carrier && carrier->m_capital && valid_player(m_flag_unit->m_owner)) {
      // The points go to the flag's owner, not the carrier's. They are awarded before the kill
      // because that deletes the flag, and its owner is read here.
      award_points(m_flag_unit->m_owner, rules.m_def_ctf_vc_points, events);
      kill_unit(m_flag_unit, UnitDeathReason::DEATH_CAPTURED, nullptr, events);
      m_flag_unit = nullptr;
    }
  }
  const BasicId flag_type("FG");
  if (rules.m_def_ctf_vc && !m_flag_unit && !m_ctf_spawns.empty() && m_unit_db.find_type(flag_type)) {
    // Spots are drawn at random and may repeat, so the tries are bounded: 4 spots give 12 draws.
    // If all fail, no flag appears now and a later call tries again, as m_flag_unit is still null.
    const size_t tries = 3 * m_ctf_spawns.size();
    for (size_t i = 0; i < tries; ++i) {
      const MapLoc loc = m_ctf_spawns[mt_random(static_cast<uint32_t>(m_ctf_spawns.size()))];
      if (!valid_loc(loc) || ground_unit_at(loc) || overflight_unit_at(loc)) continue;
      OwnedString name = new_unit_name(flag_type);
      auto flag = std::make_unique<EngineUnit>(m_unit_db, flag_type, -1, name.get());
      // The level must be set before the flag is placed, because it decides which location table
      // the flag is filed in. The owner is -1, so no player can score with it until it changes
      // hands.
      flag->m_level = LEVEL_GROUND;
      EngineUnit* raw = register_unit(std::move(flag));
      set_unit_location(true, raw, loc, events);
      scan_square(loc, events);
      m_flag_unit = raw;
      break;
    }
  }
  if (rules.m_def_koth_vc) {
    int32_t first = -1;
    bool held = true;
    // The first owner found stands for his side. Empty squares and units without a player are
    // passed over, so one unit can hold the whole region. An owner from another team ends the
    // search, and nobody scores.
    for (const MapLoc& loc : m_koth_region) {
      if (!valid_loc(loc)) continue;
      const EngineUnit* u = ground_unit_at(loc);
      if (!u || !valid_player(u->m_owner)) continue;
      const bool ground_class = u->m_type_info && u->m_type_info->is_ground_level();
      // A unit of another class counts only when it has landed.
      if (!ground_class && !u->m_landed) continue;
      if (first < 0) {
        first = u->m_owner;
      } else if (u->m_owner != first && !(m_relations && m_relations->same_team(first, u->m_owner))) {
        held = false;
        break;
      }
    }
    // Only the first owner found is credited, even if teammates hold other squares; the score
    // condition adds up the team's points.
    if (held && first >= 0) award_points(first, rules.m_def_koth_vc_points, events);
  }
}
