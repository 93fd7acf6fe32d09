// Turn commands, the turn clock and single-step moves. The commands come from
// players, remote peers and AI plug-ins alike: the sender and every player
// number, unit type and square they carry are checked before anything is
// looked up, and a refused command answers with its code and changes nothing.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Source/check_move.h"
#include "Source/command.h"
#include "Source/commands.h"
#include "Source/map_events.h"
#include "Source/path_terrain.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/player_config.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// Runs the commands that change phase, turn or a player's own records, and also the turn clock and
// single steps. run_turn_command wraps a command in a short-lived TurnCommands, whose run checks
// the sender and picks a handler; the handler checks phase and turn before changing anything.
// Ending a turn, resigning, abdicating and a clock that has run out all meet in end_player_turn,
// which closes the current player's turn and moves the game on. start_player_turn fills the time
// bank that run_clock_tick drains. run_move_step works out cost and outcome, then passes the step
// to execute_step or an attack to resolve_attack.
constexpr int32_t kExploreAllVisible = 4;  // exploration mode without view grids
constexpr int32_t kPlaceAnywhere = 3;      // placement type: units may stand anywhere
// A single move is both the first and the last step of its path, so the move check gets both
// flags.
constexpr uint16_t kSingleStep = PATH_STEP_FIRST | PATH_STEP_LAST;
// One purchase never makes more units than this: a type that costs nothing
// would otherwise let a count fill the memory.
constexpr int64_t kMaxUnitsBought = 10000;

// Time sums are worked out in 64 bits and pinned to the 32-bit range here, so a huge allowance
// stays huge instead of wrapping to a negative one.
int32_t clamp_to_int(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The null test has to come first, as the second test reads the first character.
bool lacks_text(const OwnedString& s) { return s.is_null() || s.get()[0] == '\0'; }

// The phase and turn-control commands of one sender.
class TurnCommands {
 public:
  // Holds references only, so the engine, command and queue must outlive the object;
  // run_turn_command uses it within one expression.
  TurnCommands(GE& ge, const Command& command, EventQueue& events)
      : m_ge(ge), m_command(command), m_sender(command.m_player), m_events(events) {}

  int32_t run();

 private:
  bool playing() const { return m_ge.m_phase == PHASE_PLAYING; }
  bool current() const { return m_ge.m_cur_player == m_sender; }
  template <class T>
  const T* as() const {
    // Gives null when the command's class does not match its type number, so each handler that
    // needs fields tests the result before reading them.
    return dynamic_cast<const T*>(&m_command);
  }

  int32_t end_turn();
  int32_t resign();
  int32_t abdicate();
  int32_t end_game();
  int32_t buy();
  int32_t place();
  int32_t select_city();
  int32_t set_order_point();
  int32_t remove_order_point();
  int32_t set_note();

  GE& m_ge;
  const Command& m_command;
  const int32_t m_sender;
  EventQueue& m_events;
};

int32_t TurnCommands::run() {
  // The controller ends a game as player -1; every other sender is a seat.
  const bool controller = m_command.m_command_type == CMD_END_GAME && m_sender == -1;
  // Handlers index per-player tables with m_sender, so numbers outside the seats stop here. The
  // exception, -1, can only reach end_game.
  if (!controller && !m_ge.valid_player(m_sender)) return ENGINE_MISSING;
  switch (m_command.m_command_type) {
    case CMD_END_TURN: return end_turn();
    case CMD_RESIGN: return resign();
    case CMD_ABDICATE: return abdicate();
    case CMD_END_GAME: return end_game();
    case CMD_BUY_UNITS: return buy();
    case CMD_PLACE_UNIT: return place();
    case CMD_SELECT_CITY: return select_city();
    case CMD_SET_ORDER_POINT: return set_order_point();
    case CMD_REMOVE_ORDER_POINT: return remove_order_point();
    case CMD_SET_MAP_NOTE: return set_note();
    default: return ENGINE_REFUSED;  // 9 has a form but no handler
  }
}

int32_t TurnCommands::end_turn() {
  if (!playing() || !current()) return ENGINE_REFUSED;
  return m_ge.end_player_turn(m_events);
}

int32_t TurnCommands::resign() {
  if (!playing()) return ENGINE_REFUSED;
  if (!current()) return ENGINE_MISSING;
  // A carried unit goes with the outermost carrier holding it, as long as that
  // carrier is the sender's too: a resignation never hands away another
  // player's unit. Inside a foreign carrier the unit itself becomes ownerless.
  std::vector<int32_t> whole_stacks;
  // The ids are collected before any handover, so that m_units is not being walked while units
  // change hands. Each id is looked up again later, because an earlier handover may have removed
  // the unit or changed its owner.
  std::vector<int32_t> in_foreign_hosts;
  std::set<int32_t> seen;
  for (const auto& [id, unit] : m_ge.m_units) {
    if (unit->m_owner != m_sender) continue;
    EngineUnit* top = m_ge.outermost_host(unit.get());
    if (top->m_owner == m_sender) {
      // Two tanks in one of the sender's ships both lead to the ship, whose id is then listed
      // once. The ship passes on with everything inside it.
      if (seen.insert(top->id()).second) whole_stacks.push_back(top->id());
    } else {
      // The highest unit of the sender below the foreign carrier takes the rest along.
      EngineUnit* own = unit.get();
      while (own->m_my_host && own->m_my_host->m_owner == m_sender) own = own->m_my_host;
      if (seen.insert(own->id()).second) in_foreign_hosts.push_back(own->id());
    }
  }
  for (int32_t id : whole_stacks) {
    EngineUnit* unit = m_ge.find_unit(id);
    if (unit && unit->m_owner == m_sender) m_ge.give_away_unit(unit, -1, m_events);
  }
  for (int32_t id : in_foreign_hosts) {
    EngineUnit* unit = m_ge.find_unit(id);
    // A unit that has changed owner since the listing is no longer the sender's to give away.
    if (!unit || unit->m_owner != m_sender) continue;
    m_ge.change_owner(unit, -1, m_events);
    if (m_ge.valid_loc(unit->m_loc)) m_ge.scan_square(unit->m_loc, m_events);
  }
  for (int32_t p = 0; p < m_ge.m_total_players; ++p)
    m_ge.queue_event(std::make_unique<ValueEvent>(EVENT_PLAYER_RESIGNED, p, m_sender), m_events);
  const auto slot = static_cast<std::size_t>(m_sender);
  // The sender leaves play before the turn ends, so player_in_play already answers false for this
  // seat while the turn is closed and advanced.
  if (slot < m_ge.m_in_play.size()) m_ge.m_in_play[slot] = 0;
  return m_ge.end_player_turn(m_events);
}

int32_t TurnCommands::abdicate() {
  if (!playing()) return ENGINE_REFUSED;
  if (!current()) return ENGINE_MISSING;
  // Without the controller's hook nobody could take over the seat.
  if (!m_ge.m_abdicate_hook) return ENGINE_REFUSED;
  // Success is judged by the seat count: with m_total_players at 4, the config must hold exactly 5
  // players after the hook. Whatever the result, the turn still ends.
  m_ge.m_abdicate_hook(m_sender);
  // The hook appends the successor's seat; a new slot is made only for it.
  if (static_cast<int32_t>(m_ge.m_gsi->m_players.size()) == m_ge.m_total_players + 1)
    m_ge.add_player(m_sender, m_events);
  else
    QASSERT(!"abdication hook added no seat");
  return m_ge.end_player_turn(m_events);
}

int32_t TurnCommands::end_game() {
  if (!playing()) return ENGINE_REFUSED;
  // The controller may always end the game; a seat only when at most one human
  // is left in play and that human is the one whose turn it is.
  if (m_sender != -1) {
    // With no human left in play, neither test below applies and any seat may end the game. With
    // one, the sender must hold the turn; with two or more, a seat is always refused.
    std::set<int32_t> humans;
    const int32_t h = m_ge.count_humans_in_play(humans);
    if (h > 0 && !current()) return ENGINE_MISSING;
    if (h > 1) return ENGINE_MISSING;
  }
  for (int32_t p = 0; p < m_ge.m_total_players; ++p)
    m_ge.queue_event(std::make_unique<ValueEvent>(EVENT_GAME_OVER, p, m_ge.m_turn), m_events);
  // From here on the clock stops counting, and the handlers that test for play or for this phase
  // refuse their commands.
  m_ge.m_phase = PHASE_GAME_OVER;
  return ENGINE_OK;
}

int32_t TurnCommands::buy() {
  const auto* c = as<BuyUnitsCommand>();
  if (!c || m_ge.m_phase != PHASE_BUY_POINTS) return ENGINE_REFUSED;
  if (!current()) return ENGINE_MISSING;
  const PlayerConfig* seat = m_ge.seat(m_sender);
  if (!seat || static_cast<std::size_t>(m_sender) >= m_ge.m_to_place.size()) return ENGINE_MISSING;
  // Totals are kept in 64 bits because a count times a price can exceed 32 bits. The unit limit is
  // tested before the price is added, so the counted units never pass 10000.
  int64_t cost = 0;
  int64_t units = 0;
  for (const UnitPurchase& p : c->m_purchases) {
    const UnitType* type = m_ge.m_unit_db.find_type(p.m_type);
    if (!type) return GE::BUY_EXCLUDED;
    // Zero and negative counts are refused, since a negative one would lower the total and pay for
    // other entries.
    if (p.m_count <= 0) return GE::BUY_TOO_DEAR;
    units += p.m_count;
    if (units > kMaxUnitsBought) return GE::BUY_TOO_DEAR;
    cost += int64_t{p.m_count} * type->buy_points;
  }
  // Spending exactly the budget is allowed. This test precedes the exclusion list, so a purchase
  // that fails both is answered as too dear.
  if (cost > seat->m_buy_points) return GE::BUY_TOO_DEAR;
  for (const UnitPurchase& p : c->m_purchases)
    if (std::find(seat->m_excluded_types.begin(), seat->m_excluded_types.end(), p.m_type) !=
        seat->m_excluded_types.end())
      return GE::BUY_EXCLUDED;

  // Everything has been checked by now, so a purchase is taken whole or not at all. Each unit gets
  // an entry of its own: 3 of type 7 adds 7, 7, 7, which place then uses up one by one.
  auto& to_place = m_ge.m_to_place[static_cast<std::size_t>(m_sender)];
  for (const UnitPurchase& p : c->m_purchases)
    to_place.insert(to_place.end(), static_cast<std::size_t>(p.m_count), p.m_type);
  m_ge.m_bought[m_sender] = 1;
  m_ge.play(m_events);
  return ENGINE_OK;
}

int32_t TurnCommands::place() {
  const auto* c = as<TypeAtLocationCommand>();
  if (!c || m_ge.m_phase != PHASE_PLACEMENT) return ENGINE_REFUSED;
  if (!current()) return ENGINE_MISSING;
  if (static_cast<std::size_t>(m_sender) >= m_ge.m_to_place.size()) return ENGINE_MISSING;
  auto& to_place = m_ge.m_to_place[static_cast<std::size_t>(m_sender)];
  auto entry = std::find(to_place.begin(), to_place.end(), c->m_type);
  // Only what the sender bought and has not placed yet.
  if (entry == to_place.end()) return ENGINE_REFUSED;
  const UnitType* type = m_ge.m_unit_db.find_type(c->m_type);

  // Without m_place the block is skipped, and the entry is simply crossed off below: the player
  // gives the unit up.
  if (c->m_place) {
    const MapLoc loc = c->m_loc;
    if (!type || !m_ge.valid_loc(loc)) return GE::PLACE_NOT_HERE;
    // A unit may only go where the sender has explored. In the all-visible mode there are no view
    // grids to ask, so the test is left out.
    if (m_ge.m_gsi->m_rules.m_def_exp_mode != kExploreAllVisible) {
      const auto p = static_cast<std::size_t>(m_sender);
      const PlayerViewGrid* grid = p < m_ge.m_view_grids.size() ? m_ge.m_view_grids[p].get() : nullptr;
      if (!grid || loc.x >= grid->width() || loc.y >= grid->height() || !grid->is_explored(loc))
        return GE::PLACE_NOT_HERE;
    }
    // A unit on the ground is preferred as host over one below it. Whatever stands there must be
    // able to take the new unit; an unsuitable occupant is not passed over for bare terrain.
    EngineUnit* host = m_ge.ground_unit_at(loc);
    if (!host) host = m_ge.sub_unit_at(loc);
    if (host) {
      if (!m_ge.m_unit_db.can_carry(host->m_type, c->m_type) || host->m_owner != m_sender)
        return GE::PLACE_BAD_HOST;
    } else {
      // Without a host, the unit needs a ground or sub-level class, terrain it can enter and the
      // rule that allows placement anywhere. Units of other classes can therefore only be placed
      // inside a host.
      if (!type->is_ground_level() && !type->is_sub_level()) return GE::PLACE_NOT_HERE;
      const TerrainCategory* category = m_ge.m_terr_db.category_of_terrain(m_ge.m_map->terrain_at(loc));
      if (!category || !type->can_enter(category->id)) return GE::PLACE_BAD_TERRAIN;
      if (m_ge.m_gsi->m_rules.m_def_bp_placement_type != kPlaceAnywhere) return GE::PLACE_NOT_HERE;
    }

    OwnedString name = m_ge.new_unit_name(c->m_type);
    auto made = std::make_unique<EngineUnit>(m_ge.m_unit_db, c->m_type, m_sender, name.get());
    made->m_level = host ? host->m_level : (type->is_sub_level() ? LEVEL_SUB_GROUND : LEVEL_GROUND);
    if (type->is_producer) {
      made->m_prod_eff = 100;
      made->m_start_prod_eff = 100;
    }
    // The unit has to be registered and located before load_unit can put it into the host, so a
    // failed load must undo the registration.
    EngineUnit* unit = m_ge.register_unit(std::move(made));
    m_ge.set_unit_location(true, unit, loc, m_events);
    bool placed = true;
    if (host && !m_ge.load_unit(unit, host, false)) {
      // The purchase is used up all the same.
      m_ge.unregister_unit(unit);
      placed = false;
    }
    if (placed) {
      m_ge.emit_new_unit(*unit, NEW_UNIT_PLACED, 0, host ? host->id() : -1, m_events, m_events);
      if (host) {
        m_ge.sentry_if_host_sentries(unit, m_events);
        m_ge.mark_dirty(UPDATE_CARGO);
        m_ge.emit_unit_update(*host, m_sender, m_events);
      }
      m_ge.scan_square(loc, m_events);
    }
  }
  // One entry goes per command: with 3, 5, 3 waiting, placing a 3 leaves 5, 3.
  to_place.erase(std::find(to_place.begin(), to_place.end(), c->m_type));
  m_ge.play(m_events);
  return ENGINE_OK;
}

int32_t TurnCommands::select_city() {
  const auto* c = as<LocationFlagCommand>();
  if (!c || m_ge.m_phase != PHASE_CITY_SELECTION) return ENGINE_REFUSED;
  if (!current()) return ENGINE_MISSING;
  if (c->m_select) {
    const MapLoc loc = c->m_loc;
    EngineUnit* city = m_ge.valid_loc(loc) ? m_ge.ground_unit_at(loc) : nullptr;
    if (!city || city->m_owner != -1 || !city->m_type_info || !city->m_type_info->is_city_type)
      return GE::SELECT_NO_CITY;
    m_ge.transfer_ownership(city, m_sender, m_events);
    // The city already belongs to the sender here, so the search includes it. It becomes the
    // capital only if none of the sender's units is one yet.
    bool has_capital = false;
    for (const auto& [id, unit] : m_ge.m_units)
      if (unit->m_owner == m_sender && unit->m_capital) has_capital = true;
    if (!has_capital) {
      city->m_capital = true;
      city->m_capital_of = m_sender;
    }
    m_ge.announce_new_unit_tree(city, NEW_UNIT_SELECTED, -1, m_sender, m_events);
    m_ge.scan_after_move(city, m_events);
    m_ge.scan_square(loc, m_events);
  }
  // A pass counts as a selection too: the choice goes on to the next player.
  m_ge.m_cities_to_select[m_sender] -= 1;
  // The choice goes round the table: with 4 players, player 3 is followed by player 0.
  m_ge.m_cur_player = (m_ge.m_cur_player + 1) % m_ge.m_total_players;
  m_ge.play(m_events);
  return ENGINE_OK;
}

int32_t TurnCommands::set_order_point() {
  const auto* c = as<OrderPointCommand>();
  if (!c || !c->m_order_point || m_ge.m_phase == PHASE_GAME_OVER) return ENGINE_REFUSED;
  const OrderPoint& point = *c->m_order_point;
  if (point.m_op_owner != m_sender) return ENGINE_MISSING;
  // The point's orders are handed to units later; their squares must be real ones.
  if (!m_ge.valid_loc(point.m_op_loc)) return ENGINE_REFUSED;
  for (const auto& order : point.m_commands) {
    const auto* path = dynamic_cast<const PathOrder*>(order.get());
    if (!path) continue;
    for (MapLoc loc : path->m_path)
      if (!m_ge.valid_loc(loc)) return ENGINE_REFUSED;
    // An index equal to the path's length is accepted and means that no step is left.
    if (path->m_path_index < 0 || static_cast<std::size_t>(path->m_path_index) > path->m_path.size())
      return ENGINE_REFUSED;
  }
  auto& points = m_ge.m_order_points[static_cast<std::size_t>(m_sender)];
  auto copy = std::make_unique<OrderPoint>(point);
  int32_t type = EVENT_ORDER_POINT_CHANGED;
  // A negative id asks for a new point, numbered one above the highest in use: ids 0 and 4 give 5,
  // and an empty list gives 0. Once the highest point is removed, its number can be given out
  // again.
  if (copy->m_op_id < 0) {
    int32_t highest = -1;
    for (const auto& p : points) highest = std::max(highest, p->m_op_id);
    // Every id is taken: nothing can be numbered any more.
    if (highest == INT32_MAX) return ENGINE_REFUSED;
    copy->m_op_id = highest + 1;
    type = EVENT_ORDER_POINT_ADDED;
  } else {
    const int32_t id = copy->m_op_id;
    // A point with a known id is replaced, not edited, and moves to the end of the list. An id
    // that is not in the list is added under that number and still reported as a change.
    auto old = std::find_if(points.begin(), points.end(), [id](const auto& p) { return p->m_op_id == id; });
    if (old != points.end()) points.erase(old);
  }
  points.push_back(std::move(copy));
  // copy is empty after the move, so the event is built from the element now stored in the list.
  m_ge.queue_event(std::make_unique<OrderPointEvent>(type, m_sender, points.back().get()), m_events);
  return ENGINE_OK;
}

int32_t TurnCommands::remove_order_point() {
  const auto* c = as<ValueCommand>();
  if (!c || m_ge.m_phase == PHASE_GAME_OVER) return ENGINE_REFUSED;
  auto& points = m_ge.m_order_points[static_cast<std::size_t>(m_sender)];
  const int32_t id = c->m_value;
  auto it = std::find_if(points.begin(), points.end(), [id](const auto& p) { return p->m_op_id == id; });
  if (it != points.end()) points.erase(it);
  // The removal is reported even if no point had this id, and the command still succeeds.
  m_ge.queue_event(std::make_unique<ValueEvent>(EVENT_ORDER_POINT_REMOVED, m_sender, id), m_events);
  return ENGINE_OK;
}

int32_t TurnCommands::set_note() {
  const auto* c = as<MapNoteCommand>();
  if (!c || !c->m_note || m_ge.m_phase == PHASE_GAME_OVER) return ENGINE_REFUSED;
  const MapNote& note = *c->m_note;
  if (!m_ge.valid_loc(note.m_note_loc)) return ENGINE_REFUSED;
  auto& notes = m_ge.m_terrain_notes[static_cast<std::size_t>(m_sender)];
  // Notes are keyed by square, so each player has at most one per square, and a second note there
  // edits the first.
  const int32_t key = note.m_note_loc.key();
  auto it = notes.find(key);
  if (it == notes.end()) {
    auto& stored = notes[key] = std::make_unique<MapNote>(note);
    m_ge.queue_event(std::make_unique<MapNoteEvent>(EVENT_MAP_NOTE_ADDED, m_sender, stored.get()), m_events);
  } else if (!lacks_text(note.m_text)) {
    it->second->m_text = note.m_text.get();
    m_ge.queue_event(std::make_unique<MapNoteEvent>(EVENT_MAP_NOTE_CHANGED, m_sender, it->second.get()), m_events);
  } else {
    // An empty text takes the note away; the player is sent the empty note.
    const MapNote removed(it->second->m_note_owner, it->second->m_note_loc, "");
    // Erasing destroys the stored note, so its owner and square had to be copied first.
    notes.erase(it);
    m_ge.queue_event(std::make_unique<MapNoteEvent>(EVENT_MAP_NOTE_CHANGED, m_sender, &removed), m_events);
  }
  return ENGINE_OK;
}

// The unit's class must fit the level it is at.
bool class_fits_level(const EngineUnit& unit) {
  const UnitType* type = unit.m_type_info;
  if (!type) return false;
  if (type->is_orbital()) return unit.m_level == LEVEL_ORBITAL || unit.m_level == LEVEL_REENTRY;
  if (type->is_sub_level()) return unit.m_level == LEVEL_SUB_GROUND;
  if (type->is_ground_level() || type->is_air()) {
    // An air unit that has landed fails at either level, so run_move_step answers impossible until
    // it is airborne again.
    if (type->is_air() && unit.m_landed) return false;
    return unit.m_level == LEVEL_OVERFLIGHT || unit.m_level == LEVEL_GROUND;
  }
  return false;
}

}  // namespace

int32_t GE::run_turn_command(const Command& command, EventQueue& events) {
  return TurnCommands(*this, command, events).run();
}

bool GE::player_in_play(int32_t player) const {
  return valid_player(player) && static_cast<std::size_t>(player) < m_in_play.size() &&
         m_in_play[static_cast<std::size_t>(player)] != 0;
}

int32_t GE::end_player_turn(EventQueue& events) {
  const int32_t player = m_cur_player;
  if (valid_player(player)) {
    end_of_turn(player, events);
    // A player without an entry starts from the game turn: ending turn 3 gives 4, and later turns
    // add 1 each.
    auto it = m_player_turn.find(player);
    if (it != m_player_turn.end())
      it->second += 1;
    else
      m_player_turn[player] = m_turn + 1;
  }
  m_continued = false;
  // advance_turn comes last because end_of_turn still needs the finishing player as the current
  // one.
  advance_turn(events);
  return ENGINE_OK;
}

void GE::start_player_turn(EventQueue& events) {
  const int32_t player = m_cur_player;
  if (!valid_player(player)) return;
  std::unique_ptr<TurnReportEvent> report = start_of_turn(player, events);
  if (report) {
    // The instant orders write into the report's updates, so they have to run before the report is
    // moved into the queue.
    run_instant_cargo_orders(true, player, report->m_updates, events);
    queue_event(std::move(report), events);
  }
  // Without a clock hook, turns are untimed and the time bank is left alone.
  if (!m_clock_start) return;
  const RulesRecord& rules = m_gsi->m_rules;
  const int32_t allowance = rules.m_use_per_player_time
                                ? rules.m_time_per_player
                                : clamp_to_int(int64_t{count_units(player)} * rules.m_time_per_unit);
  int32_t& bank = m_time_bank[player];
  // Only time left over is carried on: 40 left and an allowance of 60 make 100. An overdrawn bank,
  // as left by run_clock_tick, is replaced by the plain allowance, so the debt is not carried
  // along.
  if (rules.m_time_save_each_turn && bank > 0)
    bank = clamp_to_int(int64_t{bank} + allowance);
  else
    bank = allowance;
  if (m_turn == 1) bank = clamp_to_int(int64_t{bank} + rules.m_turn_one_bonus);
  m_clock_start(1);
}

void GE::run_clock_tick(EventQueue& events) {
  const int32_t player = m_cur_player;
  // The clock runs only while a player's turn does.
  if (m_phase != PHASE_PLAYING || !player_in_play(player)) return;
  int32_t& bank = m_time_bank[player];
  // Each tick takes off one notification interval. With 25 in the bank and an interval of 10, two
  // ticks report 15 and 5, and the third reaches -5 and ends the turn. Reaching exactly 0 ends it
  // as well.
  bank = clamp_to_int(int64_t{bank} - m_gsi->m_rules.m_time_notify_client);
  if (bank > 0) {
    queue_event(std::make_unique<ValueEvent>(EVENT_CLOCK_TICK, player, bank), events);
    return;
  }
  end_player_turn(events);
}

int32_t GE::run_move_step(EngineUnit* unit, int32_t direction, uint8_t force, EventQueue& events) {
  // Directions 0 to 7 move to a neighbouring square and 8 stands still. The class test also
  // rejects units without type info, which allows the dereference below.
  if (!unit || !m_map || !class_fits_level(*unit) || direction < 0 || direction > 8) return ENGINE_IMPOSSIBLE;
  if (unit->m_owner != m_cur_player || !valid_player(unit->m_owner)) return ENGINE_IMPOSSIBLE;
  if (unit->m_moves <= 0) return STEP_NO_MOVES;
  const UnitType& type = *unit->m_type_info;
  const MapLoc from = unit->m_loc;
  if (!valid_loc(from)) return ENGINE_IMPOSSIBLE;
  MapLoc target = from;
  if (!step_location(target, XDir(direction), YDir(direction))) return ENGINE_IMPOSSIBLE;

  int32_t cost = 1;
  StepOutcome outcome;
  if (direction == 8) {
    if (type.range != 0 && !unit->m_fuel_warned) {
      // Standing still burns what the way back to a base needs: say so once.
      MapLoc base;
      nearest_base(base, *unit, from, false, false);
      std::vector<MapLoc> path;
      int32_t to_base = IMPOSSIBLE_COST;
      // The warning comes at the exact point where the moves left, counting fuel, match the way
      // home. With fuel 2, speed 10 and 4 moves, that is a path costing 24. The flag set here lets
      // the repeated order through, which then clears it.
      if (!base.is_none() && find_move_path(*unit, from, base, path, to_base, false, false) &&
          int64_t{to_base} == int64_t{unit->m_fuel} * type.speed + unit->m_moves) {
        unit->m_fuel_warned = true;
        return STEP_FUEL_WARNING;
      }
    }
    unit->m_fuel_warned = false;
  } else {
    if ((type.is_ground_level() || type.is_sub_level()) && m_map->is_wasteland(target)) return ENGINE_IMPOSSIBLE;
    // step_cost gives the starting price; check_move gets a copy to adjust and fills outcome,
    // which execute_step uses to carry out the step.
    cost = step_cost(*unit, target);
    StepOrigin origin;
    origin.loc = from;
    origin.road = m_map->has_road(from);
    origin.category = path_category_id_at(*m_path_callbacks, from);
    int32_t checked = cost;
    const int32_t rc = check_move(path_unit(*unit, false), origin, target, kSingleStep, *m_path_callbacks, checked,
                                  outcome.enters, outcome.ends_airborne, force != 0, outcome.with_overflight,
                                  outcome.mover_boards, outcome.transfer, outcome.lands_other, outcome.ends_raised);
    EngineUnit* defender = nullptr;
    // The mixed answers clear this flag, which tells resolve_attack how to treat the attacker's
    // advance.
    bool advance = true;
    switch (rc) {
      case MOVE_OK: break;
      case MOVE_HOSTILE_ORBITAL: defender = orbit_unit_at(target); break;
      case MOVE_HOSTILE_OVERFLIGHT: defender = overflight_unit_at(target); break;
      case MOVE_HOSTILE_OVERFLIGHT_MIXED: defender = overflight_unit_at(target); advance = false; break;
      case MOVE_HOSTILE_GROUND: defender = ground_unit_at(target); break;
      case MOVE_HOSTILE_GROUND_MIXED: defender = ground_unit_at(target); advance = false; break;
      case MOVE_HOSTILE_SUB: defender = sub_unit_at(target); break;
      case MOVE_HOSTILE_SUB_MIXED: defender = sub_unit_at(target); advance = false; break;
      default: return rc;
    }
    // The codes handled above other than MOVE_OK name a level with a hostile unit on it; if no
    // unit is found there, the step fails.
    if (rc != MOVE_OK) return defender ? resolve_attack(unit, defender, advance, events) : ENGINE_IMPOSSIBLE;
    // The move check may find the step cheaper (a road, a carrier to board).
    cost = std::min(cost, checked);
  }

  if (cost == IMPOSSIBLE_COST) return ENGINE_IMPOSSIBLE;
  if (cost > unit->m_moves) {
    // A crippled unit that has not acted may spend all it has on one step, if its full speed would
    // cover the price. With speed 3, 1 move left and a cost of 2, it pays 1.
    if (!unit->m_acted && unit->is_crippled() && m_gsi->m_rules.m_def_move_crippled && type.speed >= cost)
      cost = unit->m_moves;
    else
      return type.speed < cost ? ENGINE_IMPOSSIBLE : STEP_SHORT_OF_MOVES;
  }
  return execute_step(unit, cost, direction, target, from, outcome, events);
}
