/*
 * Builds the sample values that the packet tests encode, decode and compare, and converts between
 * bytes and hex text. Small builders feed larger ones: order_of_kind makes the orders that
 * own_unit and order_point carry, and these go into snapshot and the turn report, which end up in
 * events(); commands() draws on the same orders. Nothing is shared between calls: a caller gets
 * newly built objects and may change or move them. Values lean towards edges, such as null against
 * empty text, negative numbers and numbers past 16 bits, so changing one can drop a case that the
 * tests depend on.
 */
#include "tests/packets/samples.h"

#include <climits>
#include <cstdio>
#include <sstream>

#include "Source/combat_event.h"
#include "Source/commands.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"

namespace samples {

// Splits the text at white space and turns each word into bytes, two digits at a time. Words may
// be of different lengths, so expected bytes can be grouped by field: "0005 012C" gives 00 05 01
// 2C. Give each word an even number of digits, since a pair never spans two words.
std::vector<uint8_t> hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    for (std::size_t i = 0; i + 1 < word.size(); i += 2)
      out.push_back(static_cast<uint8_t>(std::stoul(word.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::string to_hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  // Two digits, a space and the terminator fill the four bytes exactly.
  char buf[4];
  for (uint8_t b : bytes) {
    // The output keeps a space after the last byte. hex() skips it, so its result can be fed back
    // in.
    std::snprintf(buf, sizeof buf, "%02X ", b);
    s += buf;
  }
  return s;
}

// Builds an order whose C++ class follows from order_class_of_kind, with fixed contents for that
// class. The result is null for a kind of class NONE, so callers that use it directly must pass a
// kind that has a class. A new OrderClass needs a case here.
std::unique_ptr<UnitOrder> order_of_kind(int kind) {
  switch (order_class_of_kind(kind)) {
    case OrderClass::PLAIN:
      return std::make_unique<UnitOrder>(kind);
    case OrderClass::VALUE:
      // Adding the kind gives each value order its own number past 16 bits, so two of them swapped
      // in a list would show. An alert gets -1 in its place.
      return std::make_unique<ValueOrder>(kind, kind == ORDER_ALERT ? -1 : 70000 + kind);
    case OrderClass::MOVE:
      return std::make_unique<MoveOrder>(kind, 8, true);
    case OrderClass::TARGET_UNIT:
      return std::make_unique<TargetUnitOrder>(kind, 1000 + kind);
    case OrderClass::OFFSET_TARGET:
      return std::make_unique<OffsetTargetOrder>(kind, 77, -3, 4);
    case OrderClass::TARGET_PATH:
      // Waypoints with negative parts, which a codec must read back as signed.
      return std::make_unique<TargetPathOrder>(kind, 55, 1, std::vector<Waypoint>{{1, -1}, {-20, 30}});
    case OrderClass::CARGO: {
      auto o = std::make_unique<CargoOrder>(kind, INT_MAX);
      // Appended directly: a repeated type is kept as it was sent.
      o->m_cargo_types = {BasicId("IN").Value(), -1, BasicId("IN").Value()};
      // Counts match the types by position, so both lists have three entries. INT_MAX must come
      // back unchanged.
      o->m_cargo_counts = {2, INT_MAX, 5};
      return o;
    }
    case OrderClass::PATH:
      // 300 needs both bytes of a coordinate and 65535 is the largest that fits 16 bits.
      return std::make_unique<PathOrder>(kind, std::vector<MapLoc>{{1, 2}, {300, 4}, {65535, 0}}, 2);
    case OrderClass::PRODUCTION:
      return std::make_unique<ProductionOrder>(kind, BasicId("AR"), 12, INT_MAX, 3, INT_MAX);
    case OrderClass::NONE:
      break;
  }
  return nullptr;
}

// Lists ten kinds, while order_of_kind builds nine classes. Add just kinds that have a class: any
// other would put a null pointer in the list. The order of the kinds is part of the sample, since
// tests compare whole lists.
OrderList one_order_per_class() {
  OrderList list;
  for (int kind : {4, 29, 31, 33, 38, 40, 42, 43, 48, 49}) list.push_back(order_of_kind(kind));
  return list;
}

// A unit for the packet form, with its orders, its own name and a negative cargo id. It does not
// suit the record form, which would cut 70000 hits to 4464 and replace the name;
// recsamples::own_unit is made for that.
std::unique_ptr<GameUnit> own_unit() {
  OrderList orders = one_order_per_class();
  auto u = std::make_unique<GameUnit>(4242, BasicId("CI"), LEVEL_GROUND, 2, 70000, true, false, 9, 3, NO_UNIT_ID,
                                      std::vector<int32_t>{7, 9, -5}, MapLoc(5, 300), true, false, 85,
                                      BasicId("IN").Value(), "Fort Seven", 2, 17, 5, false, true, orders, 1);
  return u;
}

// A null name together with a production text, so that one missing and one present text meet in
// the same unit. Its sighting id is 77, the id that the lost and death events in events() also
// use.
std::unique_ptr<GameUnit> sighting() {
  auto s = std::make_unique<GameUnit>(1, BasicId("AR"), LEVEL_SUB_GROUND, 3, MapLoc(10, 4), 77, 12, nullptr, true,
                                      "Producing Infantry", 100, BasicId::kNone, false, true, true);
  return s;
}

// An order point with two filters and two commands, so that both nested lists hold more than one
// entry. It is returned by value, and each call builds its own commands.
OrderPoint order_point() {
  OrderPoint p(4, 1, MapLoc(2, 3), "Rally");
  p.m_start_index = 1;
  p.m_filter = {{FILTER_ANY_LEVEL, 0}, {FILTER_TYPE, BasicId("IN").Value()}};
  p.m_commands.push_back(order_of_kind(ORDER_MOVE_TO));
  p.m_commands.push_back(order_of_kind(ORDER_ALERT));
  return p;
}

// Builds a snapshot for player 1 with the given map size and number of own units; the rest of the
// contents stays the same. Zero is accepted for each argument: the loops then do nothing.
std::unique_ptr<GameSnapshot> snapshot(int width, int height, int units) {
  auto s = std::make_unique<GameSnapshot>(1);
  s->m_turn = 17;
  s->m_width = width;
  s->m_height = height;
  s->m_wrap_x = true;
  // Must precede the loop below, which writes into the storage it allocates.
  s->allocate_terrain(width, height, 0);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) s->m_terrain[x][y] = static_cast<uint16_t>((x * 31 + y * 7) % 23);
  s->m_view_player = 1;
  for (int i = 0; i < units; ++i) {
    auto u = own_unit();
    // Own units differ just in id and place: on a 3 by 2 map, unit 0 stands at (0, 0) and unit 1
    // at (1, 1).
    u->m_unit_id = i;
    // A zero width or height is replaced by 1, because % 0 is undefined. The unit then gets
    // coordinate 0.
    u->m_loc = MapLoc(i % (width ? width : 1), i % (height ? height : 1));
    s->m_units.push_back(std::move(u));
  }
  s->m_sightings.push_back(sighting());
  PlayerEntry a;
  a.m_seat_index = 0;
  a.m_seat_type = SEAT_LOCAL_HUMAN;
  a.m_name = "Ann";
  a.m_primary_color = {255, 0, 10};
  PlayerEntry b;
  b.m_seat_index = 1;
  b.m_seat_type = SEAT_AI;
  s->m_players = {a, b};  // b has a null name
  s->m_cost = 10;
  s->m_production = -4;
  s->m_idle = 3;
  s->m_exploit = 2;
  s->m_ally_share = 1;
  s->m_supply_links = {{0, 5}};
  // The square lists below are fixed and do not follow width and height. On a 3 by 2 map some lie
  // outside it, such as (3, 1).
  s->m_road_squares = {{1, 1}, {2, 2}};
  s->m_wasteland_squares = {{0, 2}};
  s->m_mine_squares = {{1, 0}};
  s->m_resource_squares = {{0, 0}, {1, 2}, {3, 1}};
  // One value for each resource square, matched by position. Keep both lists at three entries if
  // either changes.
  s->m_resource_values = {5, 70000, -1};
  s->m_map_notes.emplace_back(1, MapLoc(1, 1), "");
  s->m_map_notes.emplace_back(1, MapLoc(2, 1), "ford");
  s->m_order_points.push_back(order_point());
  s->m_ctf_on = true;
  s->m_ctf_spawns = {{0, 1}};
  s->m_koth_on = true;
  s->m_koth_region = {{1, 1}, {1, 2}};
  s->m_treaties = {{0, 1, TREATY_SUPPLY}};
  s->m_pending_gifts.push_back(own_unit());
  s->m_proposed_treaties = {{1, 0, TREATY_TEAMS}};
  s->m_teams = {{0, 1}, {}};
  s->m_scores = {{0, 100000}, {1, -5}};
  // The reports are carried as raw bytes. These are fillers, not packed events, so they test that
  // the bytes travel whole and not that they can be unpacked. The second combat report is empty
  // and must keep its place.
  s->m_sighting_reports = {std::vector<uint8_t>(20, 7)};
  s->m_combat_reports = {std::vector<uint8_t>(72, 1), {}};
  s->m_weather = {{MapLoc(1, 1), 2, WEATHER_RAIN, WEATHER_HEAVY_STORMS}};
  s->m_global_weather = false;
  WeatherOddsRow row;
  row.m_kind = 2;
  row.m_pairs = {{2, 60}, {3, 40}};
  // The second row is left at its defaults, with no pairs, to cover a row that is just its header.
  s->m_weather_odds = {row, WeatherOddsRow{}};
  s->m_weather_forecast = {1, 5};
  s->m_track_drain = true;
  s->m_excluded_types = {BasicId("NU"), BasicId()};
  s->m_rules.m_def_exp_mode = 1;
  s->m_rules.m_def_regi_vc_id = BasicId("CI");
  s->m_rules.m_def_koth_vc = true;
  s->m_rules.m_def_koth_vc_points = 44;
  s->m_rules.m_def_ovl_resource = 0x01020304;
  s->m_rules.m_def_gift_allow = true;
  s->m_rules.m_turn_one_bonus = 9;
  s->m_rules.m_scenario_desc = "Islands";
  s->m_stats.m_crashed[BasicId("IN").Value()] = 3;
  s->m_stats.m_lost_to[2][BasicId("AR").Value()] = 4;
  // Empty, not null; a default snapshot, also in events(), leaves the member as constructed.
  s->m_summary_text = "";
  s->m_map_labels[MapLoc(4, 7).key()] = "Bay";
  // A label that exists with a null text. The key must survive although there are no characters to
  // store, unlike "Bay" above.
  s->m_map_labels[MapLoc(0, 0).key()] = OwnedString();
  return s;
}

namespace {

// Builds a T from the remaining arguments and appends it under the given name. Braced lists cannot
// be deduced through Args, which is why calls spell out std::vector<...>{...} for list arguments.
template <class T, class... Args>
void add(std::vector<NamedEvent>& list, const std::string& name, Args&&... args) {
  list.push_back({name, std::make_unique<T>(std::forward<Args>(args)...)});
}

// Fills the report with the four kinds of update that the packet can carry. An update of another
// kind would be left out when encoding, and the decoded report would no longer equal this one.
std::unique_ptr<GameEvent> turn_report() {
  auto r = std::make_unique<TurnReportEvent>(2, 31);
  r->m_cost = 40;
  r->m_production = 30;
  r->m_idle = 2;
  r->m_exploit = 1;
  r->m_ally_share = -3;
  r->m_new_units.push(std::make_unique<NewUnitEvent>(2, own_unit(), NEW_UNIT_PRODUCED, 99, 2));
  // Built on its own because its square is added after construction, then moved into the report.
  auto lu = std::make_unique<LocationUpdateEvent>(2);
  lu->add_square(MapLoc(3, 4), 12, true, 6, true, false, true);
  r->m_updates.push(std::move(lu));
  r->m_updates.push(std::make_unique<SightingEvent>(2, *sighting()));
  r->m_updates.push(std::make_unique<SightingLostEvent>(2, 77));
  auto uu = std::make_unique<UnitUpdateEvent>(2, 4242);
  uu->mark(UPDATE_MOVES);
  uu->m_moves = 3;
  r->m_updates.push(std::move(uu));
  r->m_supply_links = {{1, 4}, {3, -2}};
  r->m_pending_gifts.push_back(own_unit());
  r->m_proposed_treaties = {{2, 1, TREATY_SPOT}};
  r->m_sighting_reports = {std::vector<uint8_t>(20, 0xAB)};
  r->m_combat_reports = {std::vector<uint8_t>{1, 2, 3}};
  r->m_alerted_ids = {5, 6};
  return r;
}

// With full false, the result has just a player and a unit id and no change marked. With full
// true, members are given values whether or not their flag is set, since the packet carries
// unflagged members as well.
std::unique_ptr<GameEvent> unit_update(bool full) {
  auto u = std::make_unique<UnitUpdateEvent>(1, 4242);
  if (!full) return u;
  // Marks every second flag, 0, 2, 4 and so on, so that marked and unmarked bytes alternate and a
  // shift by one would show.
  for (int f = 0; f < UNIT_UPDATE_FLAG_COUNT; f += 2) u->mark(f);
  // Written directly because mark() leaves a 1, as the unit update test shows in the packet.
  u->m_changed[3] = 7;  // any non-zero byte marks a change
  u->m_type = BasicId("AR");
  u->m_owner = 2;
  u->m_hits = 70000;
  u->m_dug_in = true;
  u->m_name = "";
  u->m_acted = true;
  u->m_moves = -1;
  u->m_fuel = 4;
  u->m_host_id = 12;
  u->m_cargo = {1, 2};
  u->m_level = LEVEL_ORBITAL;
  // The highest value of a 16-bit coordinate, in both parts.
  u->m_loc = MapLoc(65535, 65535);
  u->m_prod_eff = 90;
  u->m_specialty = BasicId("IN");
  u->m_capital = true;
  u->m_orders = one_order_per_class();
  u->m_cur_order = 3;
  u->m_exp_level = 1;
  u->m_exp_points = 8;
  u->m_combat_eff = 4;
  u->m_landed = true;
  u->m_seen_turn = 6;
  u->m_prod_text = "No Production";
  return u;
}

// With names false both names stay null and are sent with length 0. With names true they are
// "Tiger" and an empty text, sent with lengths 6 and 1.
std::unique_ptr<GameEvent> combat(bool names) {
  auto c = std::make_unique<CombatEvent>(3);
  c->m_attacker_won = true;
  c->m_att_loc = MapLoc(1, 2);
  c->m_def_loc = MapLoc(2, 2);
  c->m_att_type = BasicId("AR");
  c->m_def_type = BasicId("IN");
  if (names) {
    c->m_att_name = "Tiger";
    c->m_def_name = "";
  }
  c->m_att_owner = 3;
  c->m_def_owner = -1;
  // Where char is signed this is a negative number, so a codec that widens it must bring it back
  // to the same char.
  c->m_attack_type = static_cast<char>(0xC1);
  c->m_rounds = {{0, 5}, {1, 70000}};
  c->m_att_losses = {BasicId("TR")};
  c->m_def_losses = {BasicId("IN")};
  c->m_att_eff = 95;
  c->m_def_eff = 60;
  c->m_turn = 8;
  c->m_loser_id = 41;
  return c;
}

}  // namespace

// One entry or more for each kind of event under test, in a fixed order. The names serve as labels
// in failure messages, so keep them distinct. Each call builds the list anew, and the caller owns
// the events.
std::vector<NamedEvent> events() {
  std::vector<NamedEvent> list;
  list.push_back({"snapshot", snapshot(3, 2, 2)});
  // A snapshot left at its defaults, with no map, units or players, covers the zero counts of
  // every list it holds.
  list.push_back({"snapshot_empty", std::make_unique<GameSnapshot>(0)});
  add<TurnEvent>(list, "turn_begins", EVENT_TURN_BEGINS, 1, 5, -1,
                 std::vector<WeatherRecord>{{MapLoc(1, 2), 3, 1, 2}, {MapLoc(), 7, 5, 0}},
                 std::vector<int32_t>{3, 4});
  add<TurnEvent>(list, "continue_turn", EVENT_CONTINUE_TURN, 1, 5, 1, std::vector<WeatherRecord>{},
                 std::vector<int32_t>{});
  add<TurnEvent>(list, "other_turn", EVENT_OTHER_TURN, 0, 6, 2, std::vector<WeatherRecord>{},
                 std::vector<int32_t>{0});
  list.push_back({"turn_report", turn_report()});
  list.push_back({"turn_report_empty", std::make_unique<TurnReportEvent>(0, 1)});
  {
    auto lu = std::make_unique<LocationUpdateEvent>(1);
    // The two squares differ in every flag: all false with terrain 65535 here, all true with a
    // negative number in the next.
    lu->add_square(MapLoc(0, 0), 65535, false, 0, false, false, false);
    lu->add_square(MapLoc(9, 8), 3, true, -7, true, true, true);
    list.push_back({"location_update", std::move(lu)});
  }
  add<LocationUpdateEvent>(list, "location_update_empty", 1);
  add<SightingEvent>(list, "sighting", 1, *sighting());
  add<SightingLostEvent>(list, "sighting_lost", 1, 77);
  list.push_back({"unit_update_full", unit_update(true)});
  list.push_back({"unit_update_blank", unit_update(false)});
  list.push_back({"new_unit", std::make_unique<NewUnitEvent>(2, own_unit(), NEW_UNIT_CAPTURED, -1, 3)});
  {
    auto ou = order_of_kind(ORDER_PRODUCING);
    // The event gets a plain pointer while ou keeps the order and frees it at the end of this
    // block. The event lives on in the list, so it must not depend on that pointer later.
    add<UnitOrdersEvent>(list, "unit_orders", 2, std::vector<int32_t>{4, 5}, ou.get());
  }
  add<UnitOrdersEvent>(list, "unit_orders_without_order", 2, std::vector<int32_t>{4, 5}, nullptr);
  add<UnitOrdersEvent>(list, "unit_orders_empty", 2, std::vector<int32_t>{}, nullptr);
  add<SightingDeathEvent>(list, "sighting_death", 1, 77, DEATH_DEFENDER_KILLED, 2, "Tiger");
  add<SightingDeathEvent>(list, "sighting_death_null_name", 1, 77, DEATH_CRASHED, -1, nullptr);
  add<UnitDeathEvent>(list, "unit_death", 1, 4242, DEATH_FLAG_HOME, "", 3);
  add<UnitDeathEvent>(list, "unit_death_null_name", 1, 4242, DEATH_DISBANDED, nullptr, 1);
  list.push_back({"combat", combat(true)});
  list.push_back({"combat_no_names", combat(false)});
  add<DetonationEvent>(list, "detonation", 0, MapLoc(4, 5), true);
  // Event types that share ValueEvent and differ in their type number alone. The values are
  // negative, -15 for type 15, except for type 18, which gets 70000 to go past 16 bits.
  for (int type : {15, 16, 17, 18, 19, 20, 23, 25, 28, 32, 38})
    add<ValueEvent>(list, "value_" + std::to_string(type), type, 2, type == 18 ? 70000 : -type);
  add<MessageEvent>(list, "message", 1, "(Ann): hi");
  add<MessageEvent>(list, "message_empty", 1, "");
  // Text, empty text and null text are three separate samples, because an encoding could easily
  // merge the last two.
  add<MessageEvent>(list, "message_null", 1, nullptr);
  {
    PlayerEntry e;
    e.m_seat_index = 3;
    e.m_seat_type = SEAT_REMOTE_HUMAN;
    e.m_name = "Bo";
    e.m_prod_handicap = 120;
    e.m_combat_handicap = 80;
    e.m_neutral_handicap = -1;
    e.m_primary_color = {1, 2, 3};
    e.m_secondary_color = {250, 251, 252};
    add<PlayerInfoEvent>(list, "player_info", 0, e);
    // The same entry is used again with its name set to null. The event added above must still say
    // "Bo", so it may not refer to e.
    e.m_name = OwnedString();
    add<PlayerInfoEvent>(list, "player_info_null_name", 0, e);
  }
  add<PlacementEvent>(list, "placement", 1, std::vector<BasicId>{BasicId("IN"), BasicId("AR"), BasicId()}, true);
  {
    OrderPoint p = order_point();
    add<OrderPointEvent>(list, "order_point_added", EVENT_ORDER_POINT_ADDED, 1, &p);
    // An order point with index -1, a null name and no commands, against the full one above. As
    // with ou, p and q end with this block while their events stay in the list.
    OrderPoint q(-1, 1, MapLoc(0, 0), nullptr);
    add<OrderPointEvent>(list, "order_point_changed", EVENT_ORDER_POINT_CHANGED, 1, &q);
    MapNote n(1, MapLoc(1, 2), "ab");
    add<MapNoteEvent>(list, "map_note_added", EVENT_MAP_NOTE_ADDED, 1, &n);
    MapNote removed(1, MapLoc(1, 2), "");
    // A removal is sent as a change whose note has an empty text, so it uses
    // EVENT_MAP_NOTE_CHANGED and has no event type of its own here.
    add<MapNoteEvent>(list, "map_note_removed", EVENT_MAP_NOTE_CHANGED, 1, &removed);
  }
  add<RelationsEvent>(list, "relations", EVENT_RELATIONS, 0, TeamLists{{0, 2}, {1}, {}});
  add<ScoreEvent>(list, "score", 0, std::map<int32_t, int32_t>{{0, 10}, {1, 100000}, {2, -5}}, 1);
  add<TreatyEvent>(list, "treaty_broken", EVENT_TREATY_BROKEN, 0, 1, TREATY_STACK, 1);
  add<TreatyEvent>(list, "treaty_entered", EVENT_TREATY_ENTERED, 1, 0, TREATY_TEAMS, 0);
  add<TreatyEvent>(list, "treaty_refused", EVENT_TREATY_REFUSED, 1, 2, TREATY_SPOT, 2);
  return list;
}

namespace {

// Does for the command list what add does for events: it builds the command in place and appends
// it with its label.
template <class T, class... Args>
void add_cmd(std::vector<NamedCommand>& list, const std::string& name, Args&&... args) {
  list.push_back({name, std::make_unique<T>(std::forward<Args>(args)...)});
}

}  // namespace

// The same idea as events(), for what a player sends. Several classes serve more than one command
// type, so those are listed once for each type, with the number in the label.
std::vector<NamedCommand> commands() {
  std::vector<NamedCommand> list;
  for (int type : {0, 1, 23, 28})
    add_cmd<IdListCommand>(list, "id_list_" + std::to_string(type), type, 2, std::vector<int32_t>{7, 9});
  add_cmd<IdListCommand>(list, "id_list_empty", 0, 2, std::vector<int32_t>{});
  add_cmd<ProductionCommand>(list, "production", 1, BasicId("CI"), std::vector<int32_t>{3, 4, 5},
                             BasicId("IN").Value(), INT_MAX);
  // Stopping production is the same command with a default type, no ids and a quantity of 0.
  add_cmd<ProductionCommand>(list, "production_stop", 1, BasicId(), std::vector<int32_t>{}, -1, 0);
  add_cmd<TransferCommand>(list, "transfer", CMD_TRANSFER, 1, 10, -1, 12);
  add_cmd<TransferCommand>(list, "reorder_cargo", CMD_REORDER_CARGO, 1, 10, 11, 12);
  add_cmd<OrdersCommand>(list, "set_orders", 1, 42, one_order_per_class(), 2, false);
  // Differs from set_orders in the last flag and in the -1 before it, so both values of each are
  // covered.
  add_cmd<OrdersCommand>(list, "set_orders_execute", 1, 42, one_order_per_class(), -1, true);
  add_cmd<OrdersCommand>(list, "set_orders_empty", 1, 42, OrderList{}, -1, false);
  add_cmd<RenameCommand>(list, "rename", 1, 42, "Lucky");
  add_cmd<RenameCommand>(list, "rename_empty", 1, 42, "");
  add_cmd<RenameCommand>(list, "rename_null", 1, 42, nullptr);
  // Commands without data of their own: the base class with a type and a player is the whole
  // content.
  for (int type : {8, 14, 15, 16, 29}) add_cmd<Command>(list, "plain_" + std::to_string(type), type, 1);
  add_cmd<FlagPairCommand>(list, "flag_pair", 1, -3, 70000, true);
  add_cmd<UnitIdCommand>(list, "unit_id", 1, 42);
  add_cmd<GiftCommand>(list, "gift", 1, 2, 42);
  add_cmd<MessageCommand>(list, "message", 1, "hi", std::vector<int32_t>{0, 3});
  add_cmd<MessageCommand>(list, "message_empty", 1, "", std::vector<int32_t>{});
  add_cmd<MessageCommand>(list, "message_null", 1, nullptr, std::vector<int32_t>{2});
  add_cmd<ValueCommand>(list, "view_seat", CMD_VIEW_SEAT, 1, 3);
  add_cmd<ValueCommand>(list, "remove_order_point", CMD_REMOVE_ORDER_POINT, 1, -1);
  {
    // Purchases are added after construction, so this command cannot go through add_cmd. The
    // pointer is moved into the list, which then owns it.
    auto buy = std::make_unique<BuyUnitsCommand>(1);
    buy->add_purchase(BasicId("IN"), 3);
    buy->add_purchase(BasicId("AR"), 2);
    list.push_back({"buy_units", std::move(buy)});
  }
  add_cmd<BuyUnitsCommand>(list, "buy_nothing", 1);
  add_cmd<TypeAtLocationCommand>(list, "place_unit", 1, BasicId("IN"), true, MapLoc(5, 9));
  // The same class as place_unit with a default type, a false flag and a default location.
  add_cmd<TypeAtLocationCommand>(list, "discard_unit", 1, BasicId(), false, MapLoc());
  add_cmd<LocationFlagCommand>(list, "select_city", 1, true, MapLoc(5, 9));
  // The command takes ownership of a newly allocated order point. The next sample uses index -1
  // and an empty name in place of a numbered, named one.
  add_cmd<OrderPointCommand>(list, "order_point", 1, std::make_unique<OrderPoint>(order_point()));
  add_cmd<OrderPointCommand>(list, "order_point_new", 1, std::make_unique<OrderPoint>(-1, 1, MapLoc(), ""));
  add_cmd<MapNoteCommand>(list, "map_note", 1, std::make_unique<MapNote>(1, MapLoc(1, 2), "ab"));
  add_cmd<MapNoteCommand>(list, "map_note_null", 1, std::make_unique<MapNote>(1, MapLoc(1, 2), nullptr));
  // Four command types with the same two values, so what separates their packets is the type.
  for (int type : {24, 25, 26, 27})
    add_cmd<PairCommand>(list, "pair_" + std::to_string(type), type, 1, TREATY_SUPPLY, 2);
  return list;
}

}  // namespace samples
