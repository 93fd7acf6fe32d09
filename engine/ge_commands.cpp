// The command executor: the one road by which a player's command changes the
// game. Commands arrive from players, remote peers and AI plug-ins alike, so
// every player number, unit id and square they name is checked before it is
// used; a refused command answers with its code and changes nothing.
#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_event.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/engine_order.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/player_config.h"
#include "settings/unit_type.h"

namespace {

// Marks the engine busy for the length of one command, also when it throws.
class CommandScope {
 public:
  explicit CommandScope(bool& flag) : m_flag(flag) { m_flag = true; }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;
  ~CommandScope() { m_flag = false; }

 private:
  bool& m_flag;
};

// The commands the executor handles itself, for one sender.
class Executor {
 public:
  Executor(GE& ge, const Command& command, EventQueue& events)
      : m_ge(ge), m_command(command), m_sender(command.m_player), m_events(events) {}

  int32_t run();

 private:
  bool playing() const { return m_ge.m_phase == PHASE_PLAYING; }
  bool current() const { return m_ge.m_cur_player == m_sender; }
  bool in_play(int32_t player) const {
    return m_ge.valid_player(player) && static_cast<std::size_t>(player) < m_ge.m_in_play.size() &&
           m_ge.m_in_play[static_cast<std::size_t>(player)] != 0;
  }
  // The unit when it exists and is the sender's; null otherwise.
  EngineUnit* own_unit(int32_t id) const {
    EngineUnit* unit = m_ge.find_unit(id);
    return unit && unit->m_owner == m_sender ? unit : nullptr;
  }
  template <class T>
  const T* as() const {
    return dynamic_cast<const T*>(&m_command);
  }

  int32_t wake_or_sentry();
  int32_t change_production();
  int32_t transfer();
  int32_t reorder();
  int32_t set_orders();
  int32_t rename();
  int32_t execute_orders();
  int32_t gift();
  int32_t message();
  int32_t view_seat();
  int32_t accept_gifts();
  int32_t propose_treaty();
  int32_t break_treaty();
  int32_t answer_treaty();
  int32_t disband();
  int32_t victory_vote();

  bool orders_on_map(const OrderList& orders) const;
  bool treaty_holds(int32_t a, int32_t b, int32_t kind) const;
  void turn_event(int32_t type, int32_t player, int32_t active);

  GE& m_ge;
  const Command& m_command;
  const int32_t m_sender;
  EventQueue& m_events;
};

int32_t Executor::run() {
  switch (m_command.m_command_type) {
    case CMD_WAKE:
    case CMD_SENTRY: return wake_or_sentry();
    case CMD_PRODUCTION: return change_production();
    case CMD_TRANSFER: return transfer();
    case CMD_REORDER_CARGO: return reorder();
    case CMD_SET_ORDERS:
    case CMD_SET_ORDERS_EXECUTE: return set_orders();
    case CMD_RENAME: return rename();
    case CMD_EXECUTE_ORDERS: return execute_orders();
    case CMD_GIFT: return gift();
    case CMD_MESSAGE: return message();
    case CMD_VIEW_SEAT: return view_seat();
    case CMD_ACCEPT_GIFTS: return accept_gifts();
    case CMD_PROPOSE_TREATY: return propose_treaty();
    case CMD_BREAK_TREATY: return break_treaty();
    case CMD_ACCEPT_TREATY:
    case CMD_REFUSE_TREATY: return answer_treaty();
    case CMD_DISBAND: return disband();
    case CMD_AGREE_END_GAME: return victory_vote();
    default: return m_ge.execute_turn_command(m_command, m_events);
  }
}

int32_t Executor::wake_or_sentry() {
  const auto* c = as<IdListCommand>();
  if (!c || !playing()) return ENGINE_REFUSED;
  // Both skip units that are not the sender's.
  if (m_command.m_command_type == CMD_WAKE)
    m_ge.wake_units(c->m_ids, m_sender, m_events);
  else
    m_ge.sentry_units(c->m_ids, m_sender, m_events);
  return ENGINE_OK;
}

int32_t Executor::change_production() {
  const auto* c = as<ProductionCommand>();
  if (!c || !playing()) return ENGINE_REFUSED;
  int32_t not_changed = 0;
  std::vector<int32_t> changed;
  std::unique_ptr<UnitOrder> first_order;
  for (int32_t id : c->m_producer_ids) {
    EngineUnit* unit = own_unit(id);
    if (!unit || unit->m_type != c->m_producer_type) {
      ++not_changed;
      continue;
    }
    m_ge.clear_orders(unit);
    if (c->m_product != -1) {
      auto order = std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId(c->m_product), INT_MAX, 0,
                                                           c->m_count, 0);
      const EngineOrder* made = order.get();
      // The players are told the order as it stands once it became current;
      // one the queue skipped at once is told as it was sent.
      std::unique_ptr<UnitOrder> told = first_order ? nullptr : make_model_order(*made);
      unit->m_orders.append(std::move(order));
      m_ge.advance_orders(unit);
      if (!first_order) {
        for (const auto& o : unit->m_orders.m_list)
          if (o.get() == made) told = make_model_order(*made);
        first_order = std::move(told);
      }
    }
    changed.push_back(id);
    m_ge.refresh_spots_of(unit, m_events);
  }
  if (!changed.empty())
    m_ge.queue_event(std::make_unique<UnitOrdersEvent>(m_sender, changed, first_order.get()), m_events);
  return not_changed;
}

int32_t Executor::transfer() {
  const auto* c = as<TransferCommand>();
  if (!c || !playing()) return ENGINE_REFUSED;
  EngineUnit* unit = own_unit(c->m_id_a);
  if (!unit) return ENGINE_MISSING;
  EngineUnit* present = m_ge.find_unit(c->m_id_b);
  if (!present && unit->m_my_host) return ENGINE_MISSING;
  if (present && present->m_owner != m_sender) return ENGINE_MISSING;
  // A carrier of another player would only refuse the load after the unit had
  // been taken out of its present host.
  EngineUnit* carrier = own_unit(c->m_id_c);
  if (!carrier) return ENGINE_MISSING;
  return m_ge.transfer_unit(unit, present, carrier, false, m_events);
}

int32_t Executor::reorder() {
  const auto* c = as<TransferCommand>();
  if (!c || !playing()) return ENGINE_REFUSED;
  EngineUnit* carrier = own_unit(c->m_id_a);
  if (!carrier) return ENGINE_MISSING;
  EngineUnit* x = m_ge.find_unit(c->m_id_b);
  EngineUnit* y = m_ge.find_unit(c->m_id_c);
  if (!x || !y || x->m_my_host != carrier || y->m_my_host != carrier) return ENGINE_MISSING;
  return m_ge.reorder_cargo(carrier, x, y, m_events);
}

bool Executor::orders_on_map(const OrderList& orders) const {
  // Path squares reach the map's square operations as the orders run.
  for (const auto& order : orders) {
    if (!order || !is_path_order_kind(order->m_kind)) continue;
    const auto* path = dynamic_cast<const PathOrder*>(order.get());
    if (!path) continue;  // does not convert; skipped when the orders are set
    for (MapLoc loc : path->m_path)
      if (!m_ge.valid_loc(loc)) return false;
    if (path->m_path_index < 0 || static_cast<std::size_t>(path->m_path_index) > path->m_path.size()) return false;
  }
  return true;
}

int32_t Executor::set_orders() {
  const auto* c = as<OrdersCommand>();
  if (!c || !playing()) return ENGINE_REFUSED;
  EngineUnit* unit = own_unit(c->m_unit_id);
  if (!unit) return ENGINE_MISSING;
  if (!orders_on_map(c->m_orders)) return ENGINE_MISSING;
  const int32_t index = c->m_cur_order;
  const int32_t count = static_cast<int32_t>(c->m_orders.size());
  EngineOrder* running = unit->m_orders.current();
  const UnitOrder* at_index = index >= 0 && index < count ? c->m_orders[static_cast<std::size_t>(index)].get() : nullptr;
  std::unique_ptr<EngineOrder> replacement = at_index ? GE::make_engine_order(*at_index) : nullptr;
  const bool keeps_running = running && replacement && running->m_kind == replacement->m_kind;
  // Orders the unit would pass over to the last one empty its queue: a Move To
  // the square it stands on has arrived. Work in hand (a city's production,
  // a unit being built) is not ended by orders that leave nothing to do, such
  // as Explore for a city: the queue stays, the orders count as set, and run
  // now they answer that they cannot be carried out.
  if (!keeps_running && running && (running->m_kind == ORDER_PRODUCING || running->m_kind == ORDER_BUILDING) &&
      !m_ge.could_take_orders(*unit, c->m_orders, index)) {
    if (m_command.m_command_type == CMD_SET_ORDERS) return ENGINE_OK;
    return m_ge.m_phase != PHASE_GAME_OVER && current() ? ENGINE_IMPOSSIBLE : ENGINE_REFUSED;
  }

  // New orders start afresh on the unit's movement memories.
  unit->m_explore_target = MapLoc();
  unit->m_visited.clear();
  unit->m_stop_next_step = false;
  unit->m_fuel_warned = false;

  if (keeps_running) {
    // The running order keeps its object and its progress; only what the
    // player may change is taken from the new one.
    OrderQueue& queue = unit->m_orders;
    auto it = std::find_if(queue.m_list.begin(), queue.m_list.end(),
                           [running](const std::unique_ptr<EngineOrder>& o) { return o.get() == running; });
    std::unique_ptr<EngineOrder> kept = std::move(*it);
    queue.m_list.clear();
    m_ge.keep_order_progress(unit, *kept, *replacement);
    int32_t cursor = -1;
    for (int32_t i = 0; i < count; ++i) {
      if (i == index) {
        cursor = queue.size();
        queue.append(std::move(kept));
        continue;
      }
      const UnitOrder* o = c->m_orders[static_cast<std::size_t>(i)].get();
      if (std::unique_ptr<EngineOrder> e = o ? GE::make_engine_order(*o) : nullptr) queue.append(std::move(e));
    }
    queue.m_cursor = cursor;
  } else {
    m_ge.clear_orders(unit);
    for (const auto& o : c->m_orders)
      if (std::unique_ptr<EngineOrder> e = o ? GE::make_engine_order(*o) : nullptr) unit->m_orders.append(std::move(e));
    if (index == -1)
      m_ge.advance_orders(unit);
    else
      m_ge.set_order_cursor(unit, index);
  }

  m_ge.mark_dirty(UPDATE_ORDERS);
  m_ge.emit_unit_update(*unit, unit->m_owner, m_events);
  if (unit->m_type_info && unit->m_type_info->is_producer) m_ge.refresh_spots_of(unit, m_events);

  if (m_command.m_command_type == CMD_SET_ORDERS || unit->m_orders.empty()) return ENGINE_OK;
  if (m_ge.m_phase != PHASE_GAME_OVER && current()) return m_ge.execute_orders(unit, m_events);
  return ENGINE_REFUSED;
}

int32_t Executor::rename() {
  const auto* c = as<RenameCommand>();
  if (!c || !playing()) return ENGINE_REFUSED;
  EngineUnit* unit = own_unit(c->m_unit_id);
  if (!unit) return ENGINE_MISSING;
  unit->m_name = c->m_name.get();
  m_ge.mark_dirty(UPDATE_NAME);
  m_ge.emit_unit_update(*unit, unit->m_owner, m_events);
  m_ge.refresh_spots_of(unit, m_events);
  return ENGINE_OK;
}

int32_t Executor::execute_orders() {
  const auto* c = as<UnitIdCommand>();
  if (!c || !playing()) return ENGINE_REFUSED;
  EngineUnit* unit = own_unit(c->m_unit_id);
  if (!unit) return ENGINE_MISSING;
  if (!current()) return ENGINE_REFUSED;
  return m_ge.execute_orders(unit, m_events);
}

int32_t Executor::gift() {
  const auto* c = as<GiftCommand>();
  if (!c || !playing()) return ENGINE_REFUSED;
  EngineUnit* unit = own_unit(c->m_unit_id);
  if (!unit) return ENGINE_MISSING;
  if (!m_ge.m_gsi->m_rules.m_def_gift_allow) return ENGINE_REFUSED;
  // A receiver that has left the game would never take the unit out of its
  // gift list: the unit would stay ownerless for good.
  if (!in_play(c->m_receiver)) return ENGINE_MISSING;
  return m_ge.give_away_unit(unit, c->m_receiver, m_events);
}

int32_t Executor::message() {
  const auto* c = as<MessageCommand>();
  if (!c) return ENGINE_REFUSED;
  return m_ge.send_message(m_sender, c->m_receivers, c->m_text.get(), m_events);
}

int32_t Executor::view_seat() {
  const auto* c = as<ValueCommand>();
  if (!c || m_ge.m_phase < PHASE_GAME_OVER) return ENGINE_REFUSED;
  const int32_t asked = c->m_value;
  // The player count asks for the observer's view; anything else names nobody.
  if (asked < 0 || asked > m_ge.m_total_players) return ENGINE_MISSING;
  if (asked < m_ge.m_total_players) {
    const PlayerConfig* seat = m_ge.seat(asked);
    if (seat && seat->m_seat_type == SEAT_CLOSED) return ENGINE_REFUSED;
  }
  std::unique_ptr<GameSnapshot> snapshot = m_ge.build_game_snapshot(asked);
  if (!snapshot) return ENGINE_MISSING;
  snapshot->m_player = m_sender;
  m_ge.queue_event(std::move(snapshot), m_events);
  return ENGINE_OK;
}

int32_t Executor::accept_gifts() {
  const auto* c = as<IdListCommand>();
  if (!c || !playing() || !current()) return ENGINE_REFUSED;
  const auto p = static_cast<std::size_t>(m_sender);
  if (p >= m_ge.m_gifts_offered.size()) return ENGINE_OK;
  std::vector<EngineUnit*>& offered = m_ge.m_gifts_offered[p];
  for (int32_t id : c->m_ids) {
    auto it = std::find_if(offered.begin(), offered.end(), [id](const EngineUnit* u) { return u && u->id() == id; });
    if (it == offered.end()) continue;
    EngineUnit* unit = *it;
    offered.erase(it);
    // A gift waits ownerless; one that has found an owner since is no gift.
    if (unit->m_owner != -1) continue;
    m_ge.change_owner(unit, m_sender, m_events);
    m_ge.scan_after_move(unit, m_events);
    m_ge.scan_square(unit->m_loc, m_events);
  }
  return ENGINE_OK;
}

bool Executor::treaty_holds(int32_t a, int32_t b, int32_t kind) const {
  const RelationMatrix* r = m_ge.m_relations.get();
  if (!r) return false;
  switch (kind) {
    case TREATY_SPOT: return r->shares_spotting(a, b);
    case TREATY_REVEAL: return r->shares_reveal(a, b);
    case TREATY_EXPLORE: return r->shares_exploration(a, b);
    case TREATY_SUPPLY: return r->shares_supply(a, b);
    case TREATY_STACK: return r->may_stack(a, b);
    case TREATY_TEAMS: return r->same_team(a, b);
    default: return false;
  }
}

int32_t Executor::propose_treaty() {
  const auto* c = as<PairCommand>();
  if (!c || !playing() || !current()) return ENGINE_REFUSED;
  const int32_t kind = c->m_treaty_kind;
  const int32_t other = c->m_other_player;
  if (!m_ge.m_relations || !m_ge.m_relations->rule_on(kind)) return GE::ENGINE_KIND_OFF;
  // A player out of the game has no turn start left to receive the proposal.
  if (other == m_sender || !in_play(other)) return ENGINE_MISSING;
  if (treaty_holds(m_sender, other, kind)) return ENGINE_OK;
  const auto o = static_cast<std::size_t>(other);
  if (o >= m_ge.m_treaty_proposals.size()) return ENGINE_MISSING;
  std::vector<TreatyProposal>& list = m_ge.m_treaty_proposals[o];
  const bool known = std::any_of(list.begin(), list.end(), [&](const TreatyProposal& t) {
    return t.m_proposer == m_sender && t.m_kind == kind;
  });
  if (!known) list.push_back(TreatyProposal{m_sender, -1, kind});
  return ENGINE_OK;
}

int32_t Executor::break_treaty() {
  const auto* c = as<PairCommand>();
  if (!c || !playing() || !current() || !m_ge.m_gsi->m_def_ally_break) return ENGINE_REFUSED;
  const int32_t kind = c->m_treaty_kind;
  const int32_t other = c->m_other_player;
  if (!m_ge.valid_player(other)) return ENGINE_MISSING;
  if (other == m_sender) return ENGINE_OK;
  if (!m_ge.m_relations || !m_ge.m_relations->remove_treaty(m_sender, other, kind)) return ENGINE_MISSING;
  m_ge.queue_event(std::make_unique<TreatyEvent>(EVENT_TREATY_BROKEN, other, m_sender, kind, m_sender), m_events);
  m_ge.queue_event(std::make_unique<TreatyEvent>(EVENT_TREATY_BROKEN, m_sender, other, kind, m_sender), m_events);
  m_ge.treaty_removed(m_sender, other, kind, m_events);
  return ENGINE_OK;
}

int32_t Executor::answer_treaty() {
  const auto* c = as<PairCommand>();
  if (!c || !playing() || !current()) return ENGINE_REFUSED;
  const int32_t kind = c->m_treaty_kind;
  const int32_t other = c->m_other_player;
  if (!m_ge.valid_player(other) || other == m_sender) return ENGINE_MISSING;
  const auto p = static_cast<std::size_t>(m_sender);
  if (p >= m_ge.m_treaty_pending.size()) return ENGINE_MISSING;
  std::vector<TreatyProposal>& pending = m_ge.m_treaty_pending[p];
  auto it = std::find_if(pending.begin(), pending.end(),
                         [&](const TreatyProposal& t) { return t.m_proposer == other && t.m_kind == kind; });
  if (it == pending.end()) return ENGINE_MISSING;
  TreatyProposal answered = *it;
  pending.erase(it);
  answered.m_answer = m_command.m_command_type == CMD_ACCEPT_TREATY ? m_sender : -1;
  pending.push_back(answered);
  return ENGINE_OK;
}

int32_t Executor::disband() {
  const auto* c = as<IdListCommand>();
  if (!c || !playing() || !current()) return ENGINE_REFUSED;
  for (int32_t id : c->m_ids) {
    // Disbanding a carrier takes its cargo along, so a later id may be gone.
    EngineUnit* unit = own_unit(id);
    if (!unit || !unit->m_type_info || !unit->m_type_info->can_disband) continue;
    const MapLoc loc = unit->m_loc;
    m_ge.kill_unit(unit, UnitDeathReason::DEATH_DISBANDED, nullptr, m_events);
    m_ge.scan_square(loc, m_events);
  }
  return ENGINE_OK;
}

void Executor::turn_event(int32_t type, int32_t player, int32_t active) {
  m_ge.queue_event(std::make_unique<TurnEvent>(type, player, m_ge.m_turn, active, std::vector<WeatherRecord>{},
                                               std::vector<int32_t>{}),
                   m_events);
}

int32_t Executor::victory_vote() {
  // Votes count only while the winners are being asked: once the game is over
  // a late vote must not hand out turns or ask for the final save again.
  if (m_ge.m_phase != PHASE_SHARED_VICTORY || m_ge.m_victory_votes.empty()) return ENGINE_OK;
  auto own = m_ge.m_victory_votes.find(m_sender);
  if (own != m_ge.m_victory_votes.end()) own->second = 1;
  auto open = std::find_if(m_ge.m_victory_votes.begin(), m_ge.m_victory_votes.end(),
                           [](const auto& vote) { return vote.second == 0; });
  if (open == m_ge.m_victory_votes.end()) {
    m_ge.m_phase = PHASE_GAME_OVER;
    m_ge.queue_event(std::make_unique<GameEvent>(EVENT_GAME_ENDED_BY_AGREEMENT, 0), m_events);
    m_ge.m_cur_player = -1;
    for (int32_t p = 0; p < m_ge.m_total_players; ++p)
      if (in_play(p)) turn_event(EVENT_OTHER_TURN, p, -1);
    return ENGINE_OK;
  }
  const int32_t v = open->first;
  m_ge.m_cur_player = v;
  for (int32_t p = 0; p < m_ge.m_total_players; ++p)
    if (p != v && in_play(p)) turn_event(EVENT_OTHER_TURN, p, v);
  turn_event(EVENT_CONTINUE_TURN, v, v);
  return ENGINE_OK;
}

}  // namespace

int32_t GE::execute_command(const Command& command, EventQueue& events) {
  if (m_executing_command) return ENGINE_BUSY;
  CommandScope scope(m_executing_command);
  // The controller ends a game as player -1; every other sender is a seat.
  const int32_t sender = command.m_player;
  if (!valid_player(sender) && !(command.m_command_type == CMD_END_GAME && sender == -1)) return ENGINE_MISSING;
  return Executor(*this, command, events).run();
}
