// The command executor: every command's main path, and hostile commands that
// must be refused with their code and leave the game exactly as it was.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_snapshot.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"

namespace enginetest {
namespace {

// Everything a command could touch, as text, so that "nothing changed" is one comparison.
std::string summary(const GE& ge) {
  // The refusal tests see only what is written here. When a command gains a new field to change,
  // print it too, or a refused command could alter that field unnoticed. Events are not part of
  // the text; callers look at the queue separately.
  std::ostringstream s;
  // The dirty flag is included so that a refused command which marks a unit for an update, yet
  // alters no value, still makes the texts differ.
  s << "phase " << ge.m_phase << " cur " << ge.m_cur_player << " turn " << ge.m_turn << " dirty "
    << ge.any_dirty() << "\n";
  for (const auto& [id, u] : ge.m_units) {
    // A unit without a host prints -1 and one without a name prints a dash, so null pointers are
    // not followed and gaining a host or a name changes the line.
    s << "unit " << id << " " << u->m_type.Value() << " owner " << u->m_owner << " at " << u->m_loc.x << ","
      << u->m_loc.y << " level " << u->m_level << " host " << (u->m_my_host ? u->m_my_host->id() : -1)
      << " name " << (u->m_name.get() ? u->m_name.get() : "-") << " hits " << u->m_hits << " moves "
      << u->m_moves << " explore " << u->m_explore_target.x << "," << u->m_explore_target.y << " visited "
      << u->m_visited.size() << " stop " << u->m_stop_next_step << " warned " << u->m_fuel_warned << " cargo";
    // Cargo ids are printed in the order held, so a mere reordering counts as a change.
    for (const EngineUnit* c : u->m_cargo) s << " " << c->id();
    // The cursor comes before the list, because moving it changes the current order while the list
    // itself stays the same.
    s << " orders " << u->m_orders.m_cursor << ":";
    for (const auto& o : u->m_orders.m_list) {
      s << " " << o->m_kind;
      // Production orders carry progress that the kind alone would hide. A queue replaced by an
      // equal kind with fewer turns left still prints differently.
      if (const auto* p = dynamic_cast<const ProductionEngineOrder*>(o.get()))
        s << "(" << p->m_unit_type.Value() << " " << p->m_turns_left << " " << p->m_count << " " << p->m_made << ")";
      // For a path only the number of squares is printed, not the squares themselves.
      if (const auto* p = dynamic_cast<const PathEngineOrder*>(o.get())) s << "(" << p->m_locs.size() << ")";
    }
    s << "\n";
  }
  for (int32_t p = 0; p < ge.m_total_players; ++p) {
    const auto i = static_cast<std::size_t>(p);
    // The braces turn the flag into an int, so that it prints as a number even if the element has
    // a character type.
    s << "player " << p << " in play " << int{ge.m_in_play[i]} << " sent";
    for (const EngineUnit* u : ge.m_gifts_sent[i]) s << " " << u->id();
    s << " offered";
    for (const EngineUnit* u : ge.m_gifts_offered[i]) s << " " << u->id();
    s << " proposals";
    // Each proposal prints as proposer/answer/kind. Position counts as well, since answering a
    // proposal moves its entry to the end of the pending list.
    for (const TreatyProposal& t : ge.m_treaty_proposals[i]) s << " " << t.m_proposer << "/" << t.m_answer << "/" << t.m_kind;
    s << " pending";
    for (const TreatyProposal& t : ge.m_treaty_pending[i]) s << " " << t.m_proposer << "/" << t.m_answer << "/" << t.m_kind;
    // The four spot maps enter by their sizes only, which shows squares being added or removed but
    // not a change inside an entry.
    s << " spots " << ge.m_hardspot_maps[i].size() << " " << ge.m_hardspot_maps_ovflt[i].size() << " "
      << ge.m_hardspot_maps_orbit[i].size() << " " << ge.m_hardspot_maps_sub[i].size();
    // The drain figures are running totals kept beside the units. Printing them catches a command
    // that adjusts the totals and then refuses, leaving them out of step with the orders.
    const DrainCalculator& d = *ge.m_dcalc[i];
    s << " drain " << d.m_prod_rt << " " << d.m_idle_rt << " " << d.m_cost_rt << " " << d.m_exploit_rt << "\n";
  }
  // The relations exist only once they are set up, so an engine without them can still be
  // summarised.
  if (ge.m_relations)
    for (int32_t kind = 0; kind < TREATY_KIND_COUNT; ++kind) {
      // The rule is printed beside the pairs, so switching a kind on or off shows even when no
      // treaty of that kind is in force.
      s << "kind " << kind << " on " << ge.m_relations->rule_on(kind) << ":";
      for (const TreatyRecord& t : *ge.m_relations->pairs_of(kind)) s << " " << t.m_player_a << "-" << t.m_player_b;
      s << "\n";
    }
  s << "supply links " << ge.m_supply_pairs.size() << " votes";
  for (const auto& [p, v] : ge.m_victory_votes) s << " " << p << "=" << int{v};
  return s.str();
}

// Takes raw pointers because a braced list copies its elements and so could not hold move-only
// ones. Each list element is built from its pointer, in the order given, so pass newly created
// orders and do not pass the same one twice.
OrderList orders_of(std::vector<UnitOrder*> list) {
  OrderList out;
  for (UnitOrder* o : list) out.emplace_back(o);
  return out;
}

// Returns a new order meant to be passed straight to orders_of. The index is the position within
// the path; tests pass values such as 5 or -1 for a path of one square to get a refusal.
UnitOrder* move_to(std::vector<MapLoc> path, int32_t index = 0) { return new PathOrder(ORDER_MOVE_TO, path, index); }

// The game is built once before each test and again before each row of the two tables. The unit
// pointers below then refer to the newest game, which is why the table lambdas read them through
// the fixture when they run, not when the table is written.
class CommandsTest : public EngineFixture {
 protected:
  // The base fixture goes first, since building the game uses the configuration and queues it
  // provides.
  void SetUp() override {
    EngineFixture::SetUp();
    build_game();
  }

  // Four seats (the last one closed and out of the game), every treaty kind and
  // gifts allowed, player 0 to move in turn 3 of play.
  void build_game() {
    // These switches are set before the engine and its relations are made, so that the relations
    // start with their treaty kinds allowed. A case that wants one kind off later changes the rule
    // in the relations instead.
    m_config.m_def_ally_spot = m_config.m_def_ally_reveal = m_config.m_def_ally_explore = true;
    m_config.m_def_ally_supp = m_config.m_def_ally_stack = m_config.m_def_ally_teams = true;
    // Breaking and gifts are looked up in the configuration when a command runs: cases switch them
    // off after the game is built and expect the refusal 20.
    m_config.m_def_ally_break = true;
    m_config.m_rules.m_def_gift_allow = true;
    // The position in this list is the player number, 0 to 3. So 4 is the first number out of
    // range for a player, though a snapshot request takes it as the observer's view.
    make_engine({{SEAT_LOCAL_HUMAN, "Ann"}, {SEAT_LOCAL_HUMAN, "Bob"}, {SEAT_AI, "Cy"}, {SEAT_CLOSED, "Shut"}});
    m_engine->init_relations();
    // Player 3 has a valid number but is out of the game. That separates the check for being in
    // play from the check for range.
    m_engine->m_in_play[3] = 0;
    // Phase, player and turn are written directly instead of being played through, so the tests
    // below rely only on these values and not on the turn commands.
    m_engine->m_phase = PHASE_PLAYING;
    m_engine->m_cur_player = 0;
    m_engine->m_turn = 3;

    // The city, the loose infantry and the foreign carrier share one square. Transfers between
    // them are therefore not refused for distance, which leaves ownership and hosting as the
    // things being tested.
    city = place("CI", 0, MapLoc(2, 2));
    // The cargo order matters: cargo_a is loaded before cargo_b, and the reorder case expects
    // exactly the reverse.
    cargo_a = place_in("IN", city);
    cargo_b = place_in("IN", city);
    inf = place("IN", 0, MapLoc(2, 2));
    // Stands on a square of its own, away from the city, so that it can be given away, disbanded
    // or moved without involving the units stacked there.
    far_inf = place("IN", 0, MapLoc(5, 2));
    foreign_lc = place("LC", 1, MapLoc(2, 2));
    foreign_city = place("CI", 1, MapLoc(7, 7));
    foreign_inf = place("IN", 1, MapLoc(7, 6));
    // Owner -1 equals the sender number -1. A check that only compared owner and sender would let
    // "nobody" command this unit; two cases send as -1 and expect 19.
    ownerless = place("IN", -1, MapLoc(9, 9));
    // Placing units may leave records behind. Both queues are emptied so that what a test finds
    // afterwards comes from its own commands.
    m_scan.clear();
    m_events.clear();
  }

  // Events are added to m_events and not cleared here. A test that counts the events of a second
  // command has to clear the queue in between.
  int32_t run(const Command& command) { return m_engine->execute_command(command, m_events); }
  // Gives -1 when there is no current order, either because the queue is empty or because the
  // cursor has run past its end, so callers can compare without a null check.
  static int32_t current_kind(const EngineUnit* u) {
    const EngineOrder* o = u->m_orders.current();
    return o ? o->m_kind : -1;
  }

  // These are plain pointers into the current game. Once a unit is disbanded its pointer must not
  // be used, so tests that disband take the id beforehand.
  EngineUnit* city = nullptr;
  EngineUnit* cargo_a = nullptr;
  EngineUnit* cargo_b = nullptr;
  EngineUnit* inf = nullptr;
  EngineUnit* far_inf = nullptr;
  EngineUnit* foreign_lc = nullptr;
  EngineUnit* foreign_city = nullptr;
  EngineUnit* foreign_inf = nullptr;
  EngineUnit* ownerless = nullptr;
};

// One row of the refusal table. The setup runs after the game is built, then the summary is taken,
// then the command is made and run.
struct Case {
  const char* name;
  std::function<void()> setup;  // may be empty
  // The command is made by a function and not stored in the row, because its unit ids belong to
  // the game built for that row, which does not exist yet when the table is filled.
  std::function<std::unique_ptr<Command>()> make;
  // The answer of the command. For production it is a count of the units left alone, not a refusal
  // code, so 1 and 3 appear in the table beside codes such as 19 and 20.
  int32_t expected;
};

TEST_F(CommandsTest, HostileCommandsAreRefusedAndChangeNothing) {
  using std::make_unique;
  const BasicId IN("IN");
  const BasicId CI("CI");
  // The inner lambda copies the phase, because it runs long after the outer call has returned and
  // its parameter is gone.
  auto phase = [this](int32_t p) { return [this, p] { m_engine->m_phase = p; }; };
  // Builds a new list on each call, since every command needs orders of its own.
  auto sentry = [] { return orders_of({new UnitOrder(ORDER_SENTRY)}); };
  // Gives the city work in hand. Setting the cursor makes the order current, so the cases that use
  // this can show that a refusal leaves both the queue and the drain figures in place.
  auto producing = [this] {
    city->m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 2, 1, 5, 1));
    m_engine->set_order_cursor(city, 0);
  };
  // In this table 19 answers a unit, player or treaty the sender may not name, 20 a wrong phase or
  // turn, a switched-off rule or a malformed command, and 47 a treaty kind that is not available.
  // A few rows answer 0: the command is accepted but finds nothing to do, such as disbanding a
  // foreign unit and a missing one.
  const std::vector<Case> cases = {
      // Phase and turn.
      {"wake before play", phase(PHASE_PLACEMENT),
       [&] { return make_unique<IdListCommand>(CMD_WAKE, 0, std::vector<int32_t>{inf->id()}); }, 20},
      {"sentry after the game", phase(PHASE_GAME_OVER),
       [&] { return make_unique<IdListCommand>(CMD_SENTRY, 0, std::vector<int32_t>{inf->id()}); }, 20},
      {"production before play", phase(PHASE_BUY_POINTS),
       [&] { return make_unique<ProductionCommand>(0, CI, std::vector<int32_t>{city->id()}, IN.Value(), 1); }, 20},
      {"orders before play", phase(PHASE_SETUP_DONE),
       [&] { return make_unique<OrdersCommand>(0, inf->id(), sentry(), -1, false); }, 20},
      {"execute orders out of turn", nullptr,
       [&] { return make_unique<UnitIdCommand>(1, foreign_inf->id()); }, 20},
      {"accept gifts out of turn", nullptr,
       [&] { return make_unique<IdListCommand>(CMD_ACCEPT_GIFTS, 1, std::vector<int32_t>{}); }, 20},
      {"propose out of turn", nullptr, [&] { return make_unique<PairCommand>(CMD_PROPOSE_TREATY, 1, 0, 0); }, 20},
      {"disband out of turn", nullptr,
       [&] { return make_unique<IdListCommand>(CMD_DISBAND, 1, std::vector<int32_t>{foreign_inf->id()}); }, 20},
      {"snapshot during play", nullptr, [&] { return make_unique<ValueCommand>(CMD_VIEW_SEAT, 0, 1); }, 20},

      // Units of another player, missing units, units of the wrong kind.
      {"production of another's city", nullptr,
       [&] { return make_unique<ProductionCommand>(0, CI, std::vector<int32_t>{foreign_city->id()}, IN.Value(), 1); },
       1},
      {"production of missing and mistyped units", nullptr,
       [&] {
         // Three ids, none of them usable: one missing, one negative and one infantry where a city
         // is asked for. Each counts as left alone, hence the answer 3.
         return make_unique<ProductionCommand>(0, CI, std::vector<int32_t>{99999, -1, inf->id()}, IN.Value(), 1);
       },
       3},
      {"transfer another's unit", nullptr,
       [&] { return make_unique<TransferCommand>(CMD_TRANSFER, 0, foreign_inf->id(), -1, city->id()); }, 19},
      {"transfer into another's carrier", nullptr,
       [&] { return make_unique<TransferCommand>(CMD_TRANSFER, 0, cargo_a->id(), city->id(), foreign_lc->id()); },
       19},
      {"transfer out of another's unit", nullptr,
       [&] { return make_unique<TransferCommand>(CMD_TRANSFER, 0, inf->id(), foreign_lc->id(), city->id()); }, 19},
      {"transfer a carried unit without its host", nullptr,
       [&] { return make_unique<TransferCommand>(CMD_TRANSFER, 0, cargo_a->id(), -1, city->id()); }, 19},
      {"transfer into a missing carrier", nullptr,
       [&] { return make_unique<TransferCommand>(CMD_TRANSFER, 0, inf->id(), -1, 99999); }, 19},
      {"reorder another's carrier", nullptr,
       [&] { return make_unique<TransferCommand>(CMD_REORDER_CARGO, 0, foreign_city->id(), cargo_a->id(), cargo_b->id()); },
       19},
      {"reorder a unit the carrier does not hold", nullptr,
       [&] { return make_unique<TransferCommand>(CMD_REORDER_CARGO, 0, city->id(), cargo_a->id(), inf->id()); }, 19},
      {"orders for another's unit", nullptr,
       [&] { return make_unique<OrdersCommand>(0, foreign_inf->id(), sentry(), -1, false); }, 19},
      {"orders for no unit", nullptr, [&] { return make_unique<OrdersCommand>(0, -1, sentry(), -1, true); }, 19},
      {"rename another's unit", nullptr,
       [&] { return make_unique<RenameCommand>(0, foreign_inf->id(), "Mine now"); }, 19},
      {"execute another's unit", nullptr, [&] { return make_unique<UnitIdCommand>(0, foreign_inf->id()); }, 19},
      {"gift another's unit", nullptr, [&] { return make_unique<GiftCommand>(0, 1, foreign_inf->id()); }, 19},
      {"gift a carried unit", nullptr, [&] { return make_unique<GiftCommand>(0, 1, cargo_a->id()); }, 65},
      {"disband another's unit", nullptr,
       [&] { return make_unique<IdListCommand>(CMD_DISBAND, 0, std::vector<int32_t>{foreign_inf->id(), 99999}); },
       0},

      // Squares off the map inside orders.
      {"a path square off the map", nullptr,
       [&] { return make_unique<OrdersCommand>(0, inf->id(), orders_of({move_to({{3, 3}, {10, 3}})}), -1, false); },
       19},
      {"a path square of none", nullptr,
       [&] { return make_unique<OrdersCommand>(0, inf->id(), orders_of({move_to({{3, 3}, MapLoc()})}), 0, false); },
       19},
      {"a path index past the path", nullptr,
       [&] { return make_unique<OrdersCommand>(0, inf->id(), orders_of({move_to({{3, 3}}, 5)}), -1, false); }, 19},
      {"a negative path index", nullptr,
       [&] { return make_unique<OrdersCommand>(0, inf->id(), orders_of({move_to({{3, 3}}, -1)}), -1, false); }, 19},

      // Orders a producing city would pass over to the last one, run now: the
      // queue and its production stay.
      {"explore for a producing city, run now", producing,
       [&] { return make_unique<OrdersCommand>(0, city->id(), orders_of({new UnitOrder(ORDER_EXPLORE)}), 0, true); },
       58},
      {"explore and repeat for a producing city", producing,
       [&] {
         // The repeat after the explore gives the city nothing to stop at either, so the answer is
         // the same 58 as for the explore alone and production goes on.
         return make_unique<OrdersCommand>(
             0, city->id(), orders_of({new UnitOrder(ORDER_EXPLORE), new UnitOrder(ORDER_REPEAT)}), 0, true);
       },
       58},

      // Player numbers.
      {"a sender out of range", nullptr,
       [&] { return make_unique<IdListCommand>(CMD_WAKE, 4, std::vector<int32_t>{inf->id()}); }, 19},
      {"nobody renames the ownerless unit", nullptr,
       [&] { return make_unique<RenameCommand>(-1, ownerless->id(), "Taken"); }, 19},
      {"nobody disbands the ownerless unit", [this] { m_engine->m_cur_player = -1; },
       [&] { return make_unique<IdListCommand>(CMD_DISBAND, -1, std::vector<int32_t>{ownerless->id()}); }, 19},
      {"gift to a player out of range", nullptr, [&] { return make_unique<GiftCommand>(0, 4, inf->id()); }, 19},
      {"gift to nobody", nullptr, [&] { return make_unique<GiftCommand>(0, -1, inf->id()); }, 19},
      {"gift to a player out of the game", nullptr, [&] { return make_unique<GiftCommand>(0, 3, inf->id()); }, 19},
      {"chat to a player out of range", nullptr,
       [&] { return make_unique<MessageCommand>(0, "hi", std::vector<int32_t>{1, 4}); }, 19},
      {"chat to a negative player", nullptr,
       [&] { return make_unique<MessageCommand>(0, "hi", std::vector<int32_t>{-1}); }, 19},
      {"snapshot of nobody", phase(PHASE_GAME_OVER), [&] { return make_unique<ValueCommand>(CMD_VIEW_SEAT, 0, 5); }, 19},
      {"snapshot of a negative seat", phase(PHASE_GAME_OVER),
       [&] { return make_unique<ValueCommand>(CMD_VIEW_SEAT, 0, -1); }, 19},
      {"snapshot of a closed seat", phase(PHASE_GAME_OVER),
       [&] { return make_unique<ValueCommand>(CMD_VIEW_SEAT, 0, 3); }, 20},
      {"propose to oneself", nullptr, [&] { return make_unique<PairCommand>(CMD_PROPOSE_TREATY, 0, 0, 0); }, 19},
      {"propose to a player out of range", nullptr,
       [&] { return make_unique<PairCommand>(CMD_PROPOSE_TREATY, 0, 0, 4); }, 19},
      {"propose to a negative player", nullptr,
       [&] { return make_unique<PairCommand>(CMD_PROPOSE_TREATY, 0, 0, -1); }, 19},
      {"propose to a player out of the game", nullptr,
       [&] { return make_unique<PairCommand>(CMD_PROPOSE_TREATY, 0, 0, 3); }, 19},
      {"break with a player out of range", nullptr,
       [&] { return make_unique<PairCommand>(CMD_BREAK_TREATY, 0, 0, 7); }, 19},
      {"accept from a player out of range", nullptr,
       [&] { return make_unique<PairCommand>(CMD_ACCEPT_TREATY, 0, 0, 1000000); }, 19},
      {"refuse from a negative player", nullptr,
       [&] { return make_unique<PairCommand>(CMD_REFUSE_TREATY, 0, 0, -3); }, 19},
      {"accept from oneself", [this] { m_engine->m_treaty_pending[0].push_back({0, -1, 0}); },
       [&] { return make_unique<PairCommand>(CMD_ACCEPT_TREATY, 0, 0, 0); }, 19},

      // Treaty rules.
      {"propose a kind that does not exist", nullptr,
       [&] { return make_unique<PairCommand>(CMD_PROPOSE_TREATY, 0, 6, 1); }, 47},
      {"propose a switched-off kind", [this] { m_engine->m_relations->m_spot_rule = 0; },
       [&] { return make_unique<PairCommand>(CMD_PROPOSE_TREATY, 0, TREATY_SPOT, 1); }, 47},
      {"break with breaking switched off", [this] { m_config.m_def_ally_break = false; },
       [&] { return make_unique<PairCommand>(CMD_BREAK_TREATY, 0, TREATY_SPOT, 1); }, 20},
      {"break a treaty not in force", nullptr,
       [&] { return make_unique<PairCommand>(CMD_BREAK_TREATY, 0, TREATY_SPOT, 1); }, 19},
      {"accept a proposal never made", [this] { m_engine->m_treaty_pending[0].push_back({1, -1, TREATY_SUPPLY}); },
       [&] { return make_unique<PairCommand>(CMD_ACCEPT_TREATY, 0, TREATY_SPOT, 1); }, 19},
      {"gift with gifts switched off", [this] { m_config.m_rules.m_def_gift_allow = false; },
       [&] { return make_unique<GiftCommand>(0, 1, inf->id()); }, 20},

      // Shared-victory votes that ask nothing.
      {"vote while no vote is asked", nullptr, [&] { return make_unique<Command>(CMD_AGREE_END_GAME, 0); }, 0},
      {"vote after the game is over",
       [this] {
         // One vote is still open here, so only the phase keeps player 1 from being counted. If
         // the vote were taken, the summary would change from 1=0 to 1=1.
         m_engine->m_phase = PHASE_GAME_OVER;
         m_engine->m_cur_player = -1;
         m_engine->m_victory_votes = {{0, 1}, {1, 0}};
       },
       [&] { return make_unique<Command>(CMD_AGREE_END_GAME, 1); }, 0},

      // Malformed commands.
      {"unknown command type", nullptr, [&] { return make_unique<Command>(42, 0); }, 20},
      {"negative command type", nullptr, [&] { return make_unique<Command>(-1, 0); }, 20},
      {"the flag pair command", nullptr, [&] { return make_unique<FlagPairCommand>(0, 1, 2, true); }, 20},
      {"a command of the wrong class", nullptr, [&] { return make_unique<Command>(CMD_PRODUCTION, 0); }, 20},
      {"a command of another class", nullptr, [&] { return make_unique<IdListCommand>(CMD_RENAME, 0, std::vector<int32_t>{inf->id()}); }, 20},
      {"a command while another runs", [this] { m_engine->m_executing_command = true; },
       [&] { return make_unique<IdListCommand>(CMD_SENTRY, 0, std::vector<int32_t>{inf->id()}); }, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each row, so that a row which did change something cannot affect the rows
    // after it.
    build_game();
    if (c.setup) c.setup();
    // Taken after the setup, so the row's own preparations are not counted as changes made by the
    // command.
    const std::string before = summary(*m_engine);
    const std::unique_ptr<Command> command = c.make();
    EXPECT_EQ(run(*command), c.expected);
    EXPECT_EQ(summary(*m_engine), before);
    // A refusal must be silent as well. The type of the first event is printed to show which path
    // went too far, with -1 guarding against reading the front of an empty queue.
    EXPECT_TRUE(m_events.empty()) << m_events.size() << " events, the first of type "
                                  << (m_events.empty() ? -1 : m_events.m_events.front()->m_event_type);
    // One setup sets this flag to imitate a command in progress. Since that command is refused,
    // nothing else here clears it.
    m_engine->m_executing_command = false;
  }
}

// Like the refusal rows, but with a check of the result in place of the comparison with the
// earlier state.
struct MainCase {
  const char* name;
  std::function<void()> setup;  // may be empty
  std::function<std::unique_ptr<Command>()> make;
  int32_t expected;
  // Runs right after the command, while the game and its events are still as the command left
  // them. An ASSERT inside it returns from the lambda only; the loop then goes on.
  std::function<void()> check;
};

// Several rows add a foreign, missing or unoffered unit to the id list. Such ids are passed over
// without spoiling the answer 0, and the checks confirm that the foreign unit got no sentry order.
TEST_F(CommandsTest, MainPathOfTheUnitAndTextCommands) {
  using std::make_unique;
  const std::vector<MainCase> cases = {
      {"wake", [this] { m_engine->sentry_units({inf->id()}, 0, m_scan); },
       [&] { return make_unique<IdListCommand>(CMD_WAKE, 0, std::vector<int32_t>{inf->id(), foreign_inf->id()}); }, 0,
       [&] { EXPECT_NE(current_kind(inf), ORDER_SENTRY); }},
      {"sentry", nullptr,
       [&] { return make_unique<IdListCommand>(CMD_SENTRY, 0, std::vector<int32_t>{inf->id(), foreign_inf->id()}); },
       0,
       [&] {
         EXPECT_EQ(current_kind(inf), ORDER_SENTRY);
         EXPECT_EQ(current_kind(foreign_inf), -1);
       }},
      {"transfer into a carrier", nullptr,
       [&] { return make_unique<TransferCommand>(CMD_TRANSFER, 0, inf->id(), -1, city->id()); }, 0,
       [&] {
         // Both ends of the link are checked: the unit knows its host, and the host lists the unit
         // last, behind the two it already carried.
         EXPECT_EQ(inf->m_my_host, city);
         EXPECT_EQ(city->m_cargo.back(), inf);
       }},
      {"reorder cargo", nullptr,
       [&] { return make_unique<TransferCommand>(CMD_REORDER_CARGO, 0, city->id(), cargo_b->id(), cargo_a->id()); }, 0,
       [&] { EXPECT_EQ(city->m_cargo, (std::vector<EngineUnit*>{cargo_b, cargo_a})); }},
      {"rename", nullptr, [&] { return make_unique<RenameCommand>(0, inf->id(), "Rangers"); }, 0,
       [&] {
         EXPECT_STREQ(inf->m_name.get(), "Rangers");
         // One event is expected, addressed to the owner and flagged as a name change. The size is
         // asserted first, because the code below reads element 0.
         const auto updates = of_type(m_events, EVENT_UNIT_UPDATE);
         ASSERT_EQ(updates.size(), 1u);
         const auto* u = static_cast<const UnitUpdateEvent*>(updates[0]);
         EXPECT_EQ(u->m_player, 0);
         EXPECT_TRUE(u->changed(UPDATE_NAME));
         EXPECT_STREQ(u->m_name.get(), "Rangers");
       }},
      {"gift", nullptr, [&] { return make_unique<GiftCommand>(0, 1, inf->id()); }, 0,
       [&] {
         // A gift belongs to nobody until it is accepted. Meanwhile it waits in the list of the
         // receiver, player 1.
         EXPECT_EQ(inf->m_owner, -1);
         EXPECT_EQ(m_engine->m_gifts_sent[1], std::vector<EngineUnit*>{inf});
       }},
      {"chat before the first turn",
       [this] {
         // Before the first turn there is no current player, so this shows that chat does not
         // depend on whose turn it is.
         m_engine->m_phase = PHASE_REGISTRATION;
         m_engine->m_cur_player = -1;
       },
       [&] { return make_unique<MessageCommand>(1, "hello", std::vector<int32_t>{0}); }, 0,
       [&] {
         // A single event: the one addressee hears the message, while the sender gets no copy.
         ASSERT_EQ(m_events.size(), 1u);
         const auto* m = dynamic_cast<const MessageEvent*>(m_events.m_events.front().get());
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->m_player, 0);
         // The sender's name is put in front of the text by the engine. Seat 1 is Bob, so "hello"
         // arrives as "(Bob): hello".
         EXPECT_STREQ(m->m_text.get(), "(Bob): hello");
       }},
      {"snapshot of a seat after the game", [this] { m_engine->m_phase = PHASE_GAME_OVER; },
       [&] { return make_unique<ValueCommand>(CMD_VIEW_SEAT, 2, 1); }, 0,
       [&] {
         // Player 2 asks for the view of seat 1. The two numbers differ so that mixing up the
         // viewer and the viewed seat would show in the addressee.
         ASSERT_EQ(m_events.size(), 1u);
         EXPECT_EQ(m_events.m_events.front()->m_event_type, EVENT_SNAPSHOT);
         EXPECT_EQ(m_events.m_events.front()->m_player, 2) << "addressed to the sender";
       }},
      {"observer's snapshot after the game", [this] { m_engine->m_phase = PHASE_GAME_OVER; },
       [&] { return make_unique<ValueCommand>(CMD_VIEW_SEAT, 0, 4); }, 0,
       [&] {
         // Seat 4 is one past the last player and stands for the observer. The refusal table
         // covers the neighbours: 5 and -1 answer 19.
         ASSERT_EQ(m_events.size(), 1u);
         EXPECT_EQ(m_events.m_events.front()->m_event_type, EVENT_SNAPSHOT);
       }},
      {"accept gifts",
       [this] {
         ASSERT_EQ(m_engine->give_away_unit(far_inf, 1, m_scan), 0);
         // The start of the receiver's turn offers what was sent.
         m_engine->m_gifts_offered[1] = m_engine->m_gifts_sent[1];
         // The unit is moved, not copied, from the sent list to the offered one; otherwise it
         // would be waiting in both.
         m_engine->m_gifts_sent[1].clear();
         // Accepting gifts is allowed only in the receiver's own turn, so without this the command
         // would answer 20.
         m_engine->m_cur_player = 1;
       },
       [&] {
         // Of the three ids only the middle one was offered. The first does not exist and the last
         // is an ordinary unit of player 0, which must keep its owner.
         return make_unique<IdListCommand>(CMD_ACCEPT_GIFTS, 1, std::vector<int32_t>{99999, far_inf->id(), inf->id()});
       },
       0,
       [&] {
         EXPECT_EQ(far_inf->m_owner, 1);
         EXPECT_EQ(inf->m_owner, 0) << "not a gift";
         EXPECT_TRUE(m_engine->m_gifts_offered[1].empty());
         EXPECT_FALSE(of_type(m_events, EVENT_NEW_UNIT).empty());
       }},
  };
  for (const MainCase& c : cases) {
    SCOPED_TRACE(c.name);
    build_game();
    if (c.setup) c.setup();
    // The setup may have run engine calls that report events, so the queues are emptied again
    // before the command whose events are counted.
    m_scan.clear();
    m_events.clear();
    const std::unique_ptr<Command> command = c.make();
    EXPECT_EQ(run(*command), c.expected);
    c.check();
    // By the time a command returns, its changes must have been reported; no unit may be left
    // marked for a later update.
    EXPECT_FALSE(m_engine->any_dirty());
  }
}

TEST_F(CommandsTest, DisbandSkipsTypesThatMayNotBeDisbanded) {
  // Changed in the unit database of this engine, and before the command runs, since the type is
  // consulted at the time of disbanding.
  m_engine->m_unit_db.find_type(BasicId("AR"))->can_disband = false;
  EngineUnit* ar = place("AR", 0, MapLoc(4, 4));
  // The ids are taken first because a disbanded unit can no longer be asked for its own.
  const int32_t ar_id = ar->id();
  const int32_t in_id = far_inf->id();
  // The answer is 0 although one unit was skipped: unlike the production command, disbanding does
  // not count what it left alone.
  EXPECT_EQ(run(IdListCommand(CMD_DISBAND, 0, {ar_id, in_id})), 0);
  EXPECT_NE(m_engine->find_unit(ar_id), nullptr);
  EXPECT_EQ(m_engine->find_unit(in_id), nullptr);
  // A carrier takes its cargo along; the cargo's own id later in the list is skipped.
  const int32_t a = cargo_a->id();
  // The city comes first on purpose. Its cargo goes with it, so the second id already names
  // nothing when the command reaches it, which must be harmless.
  EXPECT_EQ(run(IdListCommand(CMD_DISBAND, 0, {city->id(), a})), 0);
  EXPECT_EQ(m_engine->find_unit(a), nullptr);
}

TEST_F(CommandsTest, ProductionChangeCountsTheUnitsItLeftAlone) {
  // Placed before the idle figure is read, so that the figure covers both cities and the later
  // drop reflects both going to work.
  EngineUnit* second = place("CI", 0, MapLoc(4, 4));
  const int32_t before = m_engine->m_dcalc[0]->m_idle_rt;
  // The foreign city sits between the two own ones, which shows that a skipped unit does not stop
  // the rest of the list. One of the three is left alone, so the answer is 1.
  const ProductionCommand command(0, BasicId("CI"), {city->id(), foreign_city->id(), second->id()},
                                  BasicId("IN").Value(), 4);
  EXPECT_EQ(run(command), 1);
  for (EngineUnit* c : {city, second}) {
    const auto* order = dynamic_cast<const ProductionEngineOrder*>(c->m_orders.current());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->m_unit_type, BasicId("IN"));
    EXPECT_EQ(order->m_count, 4);
    // INT_MAX would mean that the order was put in the queue without the step that works out its
    // turns when it becomes current.
    EXPECT_NE(order->m_turns_left, INT_MAX) << "worked out as it became current";
  }
  EXPECT_TRUE(foreign_city->m_orders.empty());
  // Kept as the reference for the second half, where stopping one of the two cities must raise the
  // idle figure again.
  const int32_t busy = m_engine->m_dcalc[0]->m_idle_rt;
  EXPECT_LT(busy, before) << "two producers went to work";

  // Both cities get the same order, so they share one event that lists their ids in the order
  // sent. The foreign city is absent from it.
  const auto told = of_type(m_events, EVENT_UNIT_ORDERS);
  ASSERT_EQ(told.size(), 1u);
  const auto* e = static_cast<const UnitOrdersEvent*>(told[0]);
  EXPECT_EQ(e->m_player, 0);
  EXPECT_EQ(e->m_unit_ids, (std::vector<int32_t>{city->id(), second->id()}));
  // The event carries the order in its command form, not the engine's own production order with
  // its progress.
  const auto* order = dynamic_cast<const ProductionOrder*>(e->m_order.get());
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->m_product, BasicId("IN"));

  // -1 stops production: the queues are empty and the event carries no order.
  m_events.clear();
  EXPECT_EQ(run(ProductionCommand(0, BasicId("CI"), {city->id()}, -1, 0)), 0);
  EXPECT_TRUE(city->m_orders.empty());
  EXPECT_GT(m_engine->m_dcalc[0]->m_idle_rt, busy) << "the stopped producer is idle again";
  const auto stopped = of_type(m_events, EVENT_UNIT_ORDERS);
  ASSERT_EQ(stopped.size(), 1u);
  // A null order in the event tells the client that the queue was emptied.
  EXPECT_EQ(static_cast<const UnitOrdersEvent*>(stopped[0])->m_order, nullptr);
}

TEST_F(CommandsTest, NewOrdersResetTheMovementMemories) {
  // All four memories get values other than their defaults, so each check below fails if its reset
  // is missing.
  far_inf->m_explore_target = MapLoc(8, 8);
  far_inf->m_visited = {1, 2, 3};
  far_inf->m_stop_next_step = true;
  far_inf->m_fuel_warned = true;
  // Gives the unit a queue to be replaced. Its events go to the scan queue and so do not disturb
  // the count of updates below.
  m_engine->sentry_units({far_inf->id()}, 0, m_scan);

  // The first kind lies beyond the known range and cannot be converted. Three orders are sent and
  // two remain, so the move that was second becomes entry 0. The index -1 asks for no particular
  // position.
  const OrdersCommand command(0, far_inf->id(),
                              orders_of({new UnitOrder(ORDER_KIND_COUNT + 3), move_to({{6, 2}, {7, 2}}),
                                         new UnitOrder(ORDER_SENTRY)}),
                              -1, false);
  EXPECT_EQ(run(command), 0);
  EXPECT_TRUE(far_inf->m_explore_target.is_none());
  EXPECT_TRUE(far_inf->m_visited.empty());
  EXPECT_FALSE(far_inf->m_stop_next_step);
  EXPECT_FALSE(far_inf->m_fuel_warned);
  // The order that does not convert is left out; the queue settles from its start.
  ASSERT_EQ(far_inf->m_orders.size(), 2);
  EXPECT_EQ(current_kind(far_inf), ORDER_MOVE_TO);
  EXPECT_EQ(far_inf->m_orders.m_cursor, 0);

  // Replacing the queue and resetting the memories is reported as one update, whose order list
  // holds the two orders that were kept.
  const auto updates = of_type(m_events, EVENT_UNIT_UPDATE);
  ASSERT_EQ(updates.size(), 1u);
  const auto* u = static_cast<const UnitUpdateEvent*>(updates[0]);
  EXPECT_EQ(u->m_player, 0);
  EXPECT_TRUE(u->changed(UPDATE_ORDERS));
  EXPECT_EQ(u->m_orders.size(), 2u);
  EXPECT_FALSE(m_engine->any_dirty());

  // An index puts the cursor there.
  EXPECT_EQ(run(OrdersCommand(0, far_inf->id(), orders_of({move_to({{6, 2}}), new UnitOrder(ORDER_SENTRY)}), 1,
                              false)),
            0);
  // Index 1 selects the second entry although the move before it could be carried out.
  EXPECT_EQ(current_kind(far_inf), ORDER_SENTRY);
}

TEST_F(CommandsTest, ResentRunningOrderKeepsItsProgress) {
  city->m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 2, 1, 5, 1));
  m_engine->set_order_cursor(city, 0);
  // Remembered by address, because the test is about this very object surviving while the queue
  // around it is rebuilt.
  EngineOrder* running = city->m_orders.current();
  ASSERT_NE(running, nullptr);
  auto* prod = static_cast<ProductionEngineOrder*>(running);
  // One unit made, two turns into the next.
  prod->m_made = 1;
  prod->m_turns_left = 2;
  const int32_t turns = prod->m_turns_left;

  // The sent list puts a sentry first, and index 1 points at a production order for the same
  // product as the running one. That match is what lets the engine keep the running order in place
  // of a new one.
  const OrdersCommand command(
      0, city->id(),
      orders_of({new UnitOrder(ORDER_SENTRY), new ProductionOrder(ORDER_PRODUCING, BasicId("IN"), 0, 0, 3, 3)}), 1,
      false);
  EXPECT_EQ(run(command), 0);
  ASSERT_EQ(city->m_orders.size(), 2);
  EXPECT_EQ(city->m_orders.m_cursor, 1);
  EXPECT_EQ(city->m_orders.current(), running) << "the same order object";
  // Only the count is taken from the sent order, here 3. The unit already made and the two turns
  // left stay as they were, so a client that sends the queue back does not lose work.
  EXPECT_EQ(prod->m_count, 3);
  EXPECT_EQ(prod->m_made, 1);
  EXPECT_EQ(prod->m_turns_left, turns);
  EXPECT_EQ(city->m_orders.m_list[0]->m_kind, ORDER_SENTRY);

  // An index outside the list keeps nothing: the rebuilt queue settles past its end.
  EXPECT_EQ(run(OrdersCommand(0, city->id(),
                              orders_of({new ProductionOrder(ORDER_PRODUCING, BasicId("IN"), 0, 0, 3, 3)}), 7, false)),
            0);
  // Index 7 lies outside a list of one, so no entry matches the running order and the cursor ends
  // past the end, leaving the queue empty. The answer is still 0.
  EXPECT_TRUE(city->m_orders.empty());
}

TEST_F(CommandsTest, OrdersOfWhichTheUnitCanCarryOutOneAreTaken) {
  city->m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 2, 1, 5, 1));
  m_engine->set_order_cursor(city, 0);
  // Explore is passed over; the city stops at the sentry after it.
  EXPECT_EQ(run(OrdersCommand(0, city->id(), orders_of({new UnitOrder(ORDER_EXPLORE), new UnitOrder(ORDER_SENTRY)}),
                              0, false)),
            0);
  // The sentry is an order the city can stop at, so the production is given up. In the refusal
  // table, with no such order in the list and run at once, the answer is 58 and production stays.
  EXPECT_EQ(current_kind(city), ORDER_SENTRY);
  // The infantry explores.
  EXPECT_EQ(run(OrdersCommand(0, far_inf->id(), orders_of({new UnitOrder(ORDER_EXPLORE)}), 0, false)), 0);
  EXPECT_EQ(current_kind(far_inf), ORDER_EXPLORE);
}

// Orders the unit passes over to the end are taken: a Move To the square it
// stands on has arrived, and so has an order it has nothing to do for. Work in
// hand is not ended by them.
TEST_F(CommandsTest, OrdersPassedOverToTheEndAreTaken) {
  // The queue is cleared first, so the city ends up with exactly one order whatever it held
  // before.
  auto producing = [this] {
    m_engine->clear_orders(city);
    city->m_orders.append(std::make_unique<ProductionEngineOrder>(ORDER_PRODUCING, BasicId("IN"), 2, 1, 5, 1));
    m_engine->set_order_cursor(city, 0);
  };
  // Puts an order in the queue beforehand. An empty queue afterwards then proves that the sent
  // orders replaced it, and not that it was empty all along.
  auto sentried = [this](EngineUnit* unit) {
    ASSERT_EQ(run(OrdersCommand(0, unit->id(), orders_of({new UnitOrder(ORDER_SENTRY)}), -1, false)), 0);
  };
  const MapLoc home = inf->m_loc;
  // With and without running at once, orders that are passed over must give the same answer and
  // the same empty queue.
  for (const bool now : {false, true}) {
    SCOPED_TRACE(now ? "run now" : "kept for later");
    // A Move To the unit's own square, alone or twice over.
    sentried(inf);
    EXPECT_EQ(run(OrdersCommand(0, inf->id(), orders_of({move_to({home})}), 0, now)), 0);
    EXPECT_TRUE(inf->m_orders.empty());
    EXPECT_EQ(inf->m_loc, home);
    sentried(inf);
    // Both moves have already arrived, so the queue is passed over entry by entry to its end. The
    // index -1 leads to the same result as 0 above.
    EXPECT_EQ(run(OrdersCommand(0, inf->id(), orders_of({move_to({home, home})}), -1, now)), 0);
    EXPECT_TRUE(inf->m_orders.empty());
    // Land for a ground unit: nothing to do.
    sentried(far_inf);
    EXPECT_EQ(run(OrdersCommand(0, far_inf->id(), orders_of({new UnitOrder(ORDER_LAND)}), 0, now)), 0);
    EXPECT_TRUE(far_inf->m_orders.empty());
  }
  // Explore for a producing city, set for later, is taken and the city goes
  // on producing; out of turn, run-now orders answer as any stored orders.
  producing();
  // Read while the city is producing and compared at the end, after three sets of orders that must
  // not have touched the production.
  const int32_t busy = m_engine->m_dcalc[0]->m_prod_rt;
  EXPECT_EQ(run(OrdersCommand(0, city->id(), orders_of({new UnitOrder(ORDER_EXPLORE)}), -1, false)), 0);
  EXPECT_EQ(current_kind(city), ORDER_PRODUCING);
  EXPECT_EQ(run(OrdersCommand(0, city->id(), orders_of({move_to({city->m_loc})}), 0, false)), 0);
  EXPECT_EQ(current_kind(city), ORDER_PRODUCING);
  m_engine->m_cur_player = 1;
  // The same command in the sender's turn answers 58. Here it is player 1's turn, so the orders
  // are treated as stored ones and the answer 20 says that they were not run.
  EXPECT_EQ(run(OrdersCommand(0, city->id(), orders_of({new UnitOrder(ORDER_EXPLORE)}), 0, true)), 20);
  EXPECT_EQ(current_kind(city), ORDER_PRODUCING);
  EXPECT_EQ(m_engine->m_dcalc[0]->m_prod_rt, busy) << "the drain figures still count the city busy";
}

TEST_F(CommandsTest, OrdersToExecuteRunOnlyInTheSendersTurn) {
  // Out of turn the orders are kept and the answer is 20.
  EXPECT_EQ(run(OrdersCommand(1, foreign_inf->id(), orders_of({new UnitOrder(ORDER_SENTRY)}), -1, true)), 20);
  // Unlike the refusals in the first table, this 20 comes with a change: the sentry order has been
  // stored.
  EXPECT_EQ(current_kind(foreign_inf), ORDER_SENTRY);

  // In turn they run at once, as executing them separately would.
  EngineUnit* twin = place("IN", 0, MapLoc(5, 7));
  // The twin receives the same order but is executed by a direct call. Its answer is then the
  // expected value, so the test does not fix a particular number.
  EXPECT_EQ(run(OrdersCommand(0, twin->id(), orders_of({new UnitOrder(ORDER_SENTRY)}), -1, false)), 0);
  // Collects the events of the direct calls, keeping them apart from those of the commands.
  EventQueue scratch;
  const int32_t expected = m_engine->execute_orders(twin, scratch);
  EXPECT_EQ(run(OrdersCommand(0, far_inf->id(), orders_of({new UnitOrder(ORDER_SENTRY)}), -1, true)), expected);
  EXPECT_EQ(run(UnitIdCommand(0, far_inf->id())), m_engine->execute_orders(twin, scratch));

  // Orders that leave an empty queue answer 0.
  EXPECT_EQ(run(OrdersCommand(0, far_inf->id(), orders_of({new UnitOrder(-5)}), -1, true)), 0);
  EXPECT_TRUE(far_inf->m_orders.empty());
}

TEST_F(CommandsTest, TreatyProposalsAndAnswers) {
  // The same command object is run twice; executing a command does not use it up.
  const PairCommand propose(CMD_PROPOSE_TREATY, 0, TREATY_SUPPLY, 1);
  EXPECT_EQ(run(propose), 0);
  EXPECT_EQ(run(propose), 0);
  EXPECT_EQ(m_engine->m_treaty_proposals[1], (std::vector<TreatyProposal>{{0, -1, TREATY_SUPPLY}}))
      << "proposed twice before the other's turn: one proposal";
  EXPECT_TRUE(m_events.empty()) << "delivered at the other's turn start";

  // A treaty in force is not proposed again.
  m_engine->m_relations->add_treaty(0, 2, TREATY_SPOT);
  // The answer is 0 and not a refusal, but no proposal is queued for player 2.
  EXPECT_EQ(run(PairCommand(CMD_PROPOSE_TREATY, 0, TREATY_SPOT, 2)), 0);
  EXPECT_TRUE(m_engine->m_treaty_proposals[2].empty());

  // Answers move the entry to the end with the answer set.
  m_engine->m_cur_player = 1;
  // The other entries each share one part with the answers below: one has the same proposer, and
  // both have another kind. An entry must match in proposer and kind to be answered.
  m_engine->m_treaty_pending[1] = {{0, -1, TREATY_SUPPLY}, {2, -1, TREATY_STACK}, {0, -1, TREATY_STACK}};
  // The supply proposal leaves the front and returns at the end with answer 1; the two stack
  // proposals keep their order.
  EXPECT_EQ(run(PairCommand(CMD_ACCEPT_TREATY, 1, TREATY_SUPPLY, 0)), 0);
  EXPECT_EQ(m_engine->m_treaty_pending[1],
            (std::vector<TreatyProposal>{{2, -1, TREATY_STACK}, {0, -1, TREATY_STACK}, {0, 1, TREATY_SUPPLY}}));
  // An answer can be changed while the entry is pending: the accepted proposal is found again and
  // its answer goes from 1 back to -1.
  EXPECT_EQ(run(PairCommand(CMD_REFUSE_TREATY, 1, TREATY_SUPPLY, 0)), 0);
  EXPECT_EQ(m_engine->m_treaty_pending[1].back(), (TreatyProposal{0, -1, TREATY_SUPPLY}));
  // Player 2 did propose, but stacking and not supply, so there is nothing to accept.
  EXPECT_EQ(run(PairCommand(CMD_ACCEPT_TREATY, 1, TREATY_SUPPLY, 2)), 19);
}

TEST_F(CommandsTest, BreakingATreatyTellsBothAndEndsTheSupplyLink) {
  ASSERT_TRUE(m_engine->m_relations->add_treaty(0, 1, TREATY_SUPPLY));
  // Adding the treaty only records it; applying it creates the supply link that the break must
  // remove. The events go to the scan queue, so m_events holds those of the break alone.
  m_engine->apply_treaty(0, 1, TREATY_SUPPLY, m_scan);
  ASSERT_EQ(m_engine->m_supply_pairs.size(), 1u);

  EXPECT_EQ(run(PairCommand(CMD_BREAK_TREATY, 0, TREATY_SUPPLY, 1)), 0);
  EXPECT_FALSE(m_engine->m_relations->treaty_listed(0, 1, TREATY_SUPPLY));
  EXPECT_TRUE(m_engine->m_supply_pairs.empty());
  const auto broken = of_type(m_events, EVENT_TREATY_BROKEN);
  ASSERT_EQ(broken.size(), 2u);
  // The other side is told first. In each event the party is the opposite side as seen by the
  // addressee, while the actor is player 0, who broke the treaty, in both.
  const auto* to_other = static_cast<const TreatyEvent*>(broken[0]);
  const auto* to_self = static_cast<const TreatyEvent*>(broken[1]);
  EXPECT_EQ(to_other->m_player, 1);
  EXPECT_EQ(to_other->m_party, 0);
  EXPECT_EQ(to_self->m_player, 0);
  EXPECT_EQ(to_self->m_party, 1);
  for (const TreatyEvent* e : {to_other, to_self}) {
    EXPECT_EQ(e->m_treaty_kind, TREATY_SUPPLY);
    EXPECT_EQ(e->m_actor, 0);
  }
  // Breaking with oneself is no treaty to break.
  EXPECT_EQ(run(PairCommand(CMD_BREAK_TREATY, 0, TREATY_SUPPLY, 0)), 0);
}

TEST_F(CommandsTest, SharedVictoryVotes) {
  m_engine->m_phase = PHASE_SHARED_VICTORY;
  // Each voter maps to 0 until it agrees. Player 2 is in play but has no vote here, so two
  // agreements are enough.
  m_engine->m_victory_votes = {{0, 0}, {1, 0}};
  m_engine->m_cur_player = 0;

  // Player 0 agrees: player 1 is asked next.
  EXPECT_EQ(run(Command(CMD_AGREE_END_GAME, 0)), 0);
  EXPECT_EQ(m_engine->m_cur_player, 1);
  EXPECT_EQ(m_engine->m_phase, PHASE_SHARED_VICTORY);
  std::vector<std::pair<int32_t, int32_t>> turns;  // (type, addressee)
  // Passing the question on must send turn events and nothing else; the assertion stops the test
  // before another type would be read as one.
  for (const auto& e : m_events.m_events) {
    const auto* t = dynamic_cast<const TurnEvent*>(e.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_active_player, 1);
    EXPECT_EQ(t->m_turn, 3);
    turns.emplace_back(t->m_event_type, t->m_player);
  }
  // The players who are not asked come first, in seat order, and the one asked comes last with an
  // event type of its own.
  EXPECT_EQ(turns, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}, {3, 2}, {2, 1}}))
      << "players in play; the closed seat hears nothing";

  // The last vote ends the game.
  m_events.clear();
  EXPECT_EQ(run(Command(CMD_AGREE_END_GAME, 1)), 0);
  EXPECT_EQ(m_engine->m_phase, PHASE_GAME_OVER);
  EXPECT_EQ(m_engine->m_cur_player, -1);
  // One event for the agreement, then three turn events with no active player, as many as there
  // are players in play.
  ASSERT_EQ(m_events.size(), 4u);
  EXPECT_EQ(m_events.m_events[0]->m_event_type, EVENT_GAME_ENDED_BY_AGREEMENT);
  EXPECT_EQ(m_events.m_events[0]->m_player, 0);
  for (std::size_t i = 1; i < 4; ++i) {
    const auto* t = dynamic_cast<const TurnEvent*>(m_events.m_events[i].get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_event_type, EVENT_OTHER_TURN);
    EXPECT_EQ(t->m_active_player, -1);
  }
}

// Records the commands handed on to the turn commands.
class HandOverEngine : public TestEngine {
 public:
  using TestEngine::TestEngine;
  // Takes the place of the real turn handling, so no turn is played. It answers 77, a value the
  // executor is not expected to give by itself in these tests, which shows that the answer is
  // passed back unchanged.
  int32_t execute_turn_command(const Command& command, EventQueue&) override {
    handed.push_back(command.m_command_type);
    return 77;
  }
  std::vector<int32_t> handed;
};

TEST_F(CommandsTest, PhaseAndTurnCommandsGoToTheTurnCommands) {
  // Built by hand, since the test needs this class and not the fixture's engine. The unit types
  // and player tables have to be filled in before a command is run.
  HandOverEngine engine(m_config);
  engine.m_unit_db.copy_from(m_config.m_unit_db);
  engine.allocate_player_tables();
  std::vector<int32_t> expected;
  for (int32_t type : {8, 9, 14, 15, 17, 18, 19, 20, 21, 22, 30, 1000}) {
    EXPECT_EQ(engine.execute_command(Command(type, 1), m_events), 77) << type;
    // Kept in sending order, so the comparison below also shows that each command was handed on
    // exactly once.
    expected.push_back(type);
  }
  // The controller ends a game as player -1.
  EXPECT_EQ(engine.execute_command(Command(CMD_END_GAME, -1), m_events), 77);
  expected.push_back(CMD_END_GAME);
  EXPECT_EQ(engine.handed, expected);
  // Player 5 is out of range and is refused before the hand-over, so the list of commands handed
  // on does not grow.
  EXPECT_EQ(engine.execute_command(Command(CMD_END_GAME, 5), m_events), 19);
  EXPECT_EQ(engine.handed.size(), expected.size());
}

}  // namespace
}  // namespace enginetest
