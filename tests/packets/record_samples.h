// Records for the archive record tests, built only from what the stored form
// keeps (names as the type's short name, no orders, values inside their
// fields), so that a round trip must give them back unchanged; and a small
// unit database that names the types they use.
#pragma once
#include <memory>
#include <vector>

#include "Source/game_snapshot.h"
#include "Source/game_unit.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/turn_report_event.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "settings/unit_db.h"

namespace recsamples {

// Installs a unit database with "IN" (short name "Inf") and "CI" ("City") as
// current_unit_db for the life of the object.
class TypeNames {
 public:
  // Fills m_db before installing it, so current_unit_db never points at a half-built database. The
  // pointer in force is saved first, because set_current_unit_db replaces it.
  TypeNames() {
    add("IN", "Inf");
    add("CI", "City");
    m_previous = current_unit_db;
    set_current_unit_db(&m_db);
  }
  // Runs before m_db is destroyed, so the global pointer does not outlive the database it names.
  // Nested objects must end in reverse order of creation, or an older pointer would be put back
  // too early.
  ~TypeNames() { set_current_unit_db(m_previous); }
  // A copy would hold the same saved pointer and restore it a second time when it ended.
  TypeNames(const TypeNames&) = delete;
  TypeNames& operator=(const TypeNames&) = delete;

 private:
  // Builds a type from its two-letter id and short name. The short name is what a record reader
  // gives a unit as its name.
  void add(const char* id, const char* short_name) {
    auto* t = new UnitType;
    t->basic_id = BasicId(id);
    UnitType::set_string(t->short_name, short_name);
    m_db.add_type(t);
  }
  UnitDB m_db;
  // The database in force before this object; null if there was none, and then null is put back.
  const UnitDB* m_previous = nullptr;
};

// Unlike samples::own_unit, this one fits the record form: 900 hits stay below 65536, the name is
// the short name of IN, the third number after the name is 4 and the one before it 0, and no
// orders are given. A round trip needs a TypeNames alive, since the reader looks "Inf" up.
inline std::unique_ptr<GameUnit> own_unit(int id = 7) {
  return std::make_unique<GameUnit>(id, BasicId("IN"), LEVEL_OVERFLIGHT, 2, 900, true, false, 4, 5, 11,
                                    std::vector<int32_t>{8, 9}, MapLoc(5, 300), false, true, 80,
                                    BasicId("CI").Value(), "Inf", 1, 0, 4, true, false);
}

// The id parameter is the sighting's id, given after the location; the first argument is a fixed
// -1. "City" is the short name of CI, so the name survives a round trip under TypeNames.
inline std::unique_ptr<GameUnit> sighting(int id = 21) {
  return std::make_unique<GameUnit>(-1, BasicId("CI"), LEVEL_GROUND, 0, MapLoc(10, 4), id, 17, "City", false,
                                    nullptr, 90, 0xFFFF, true, false, true);
}

inline PlayerEntry player_entry(int seat) {
  PlayerEntry e;
  e.m_seat_index = seat;
  e.m_seat_type = SEAT_REMOTE_HUMAN;
  // Seat 1 has an empty name, not a null one. A snapshot holding seats 0 and 1 thus covers a name
  // with text and a name that is just a terminator.
  e.m_name = seat == 1 ? "" : "Nadia";
  e.m_prod_handicap = 90;
  e.m_combat_handicap = 110;
  e.m_neutral_handicap = 70;
  e.m_primary_color = {1, 2, 3};
  e.m_secondary_color = {200, 100, 0};
  return e;
}

// Every stored field changed.
inline std::unique_ptr<UnitUpdateEvent> full_update(int player = 2) {
  auto u = std::make_unique<UnitUpdateEvent>(player, 7);
  // Marks and values are separate: assigning a member does not flag it, so a field added below
  // needs its flag here too. Host -1 and dug_in false are marked on purpose, because a change to
  // none or to false must differ from no change.
  for (int flag : {UPDATE_OWNER, UPDATE_TYPE, UPDATE_HITS, UPDATE_HOST, UPDATE_CARGO, UPDATE_LOC, UPDATE_PROD_EFF,
                   UPDATE_SPECIALTY, UPDATE_EXP_LEVEL, UPDATE_COMBAT_EFF, UPDATE_SEEN_TURN, UPDATE_LEVEL,
                   UPDATE_CAPITAL, UPDATE_DUG_IN, UPDATE_LANDED})
    u->mark(flag);
  u->m_owner = 3;
  u->m_type = BasicId("CI");
  u->m_hits = 500;
  u->m_host_id = -1;
  u->m_cargo = {1, 2};
  u->m_loc = MapLoc(9, 8);
  u->m_prod_eff = 80;
  u->m_specialty = BasicId("IN");
  u->m_exp_level = 2;
  u->m_combat_eff = 4;
  u->m_seen_turn = 12;
  u->m_level = LEVEL_SUB_GROUND;
  u->m_capital = true;
  u->m_dug_in = false;
  u->m_landed = true;
  return u;
}

// Each flag has opposite values in the two squares, so a flag that is dropped or stuck shows up
// whichever value it falls to. 0xFFFF is the highest 16-bit terrain value.
inline std::unique_ptr<LocationUpdateEvent> location_update(int player = 2) {
  auto e = std::make_unique<LocationUpdateEvent>(player);
  e->add_square(MapLoc(1, 2), 'G', true, 30, true, false, true);
  e->add_square(MapLoc(3, 4), 0xFFFF, false, 0, false, true, false);
  return e;
}

inline std::unique_ptr<GameSnapshot> snapshot(int player = 1) {
  auto s = std::make_unique<GameSnapshot>(player);
  s->m_turn = 5;
  s->m_width = 2;
  s->m_height = 3;
  // Must come before the two terrain writes below, which index the storage it creates. Width 2 and
  // height 3 differ so that swapped axes cannot pass: [1][2] is the last square and [2][1] does
  // not exist.
  s->allocate_terrain(2, 3, 0xFFFF);
  s->m_terrain[1][2] = 'G';
  s->m_terrain[0][1] = 'W';
  s->m_wrap_x = true;
  s->m_view_player = player;
  s->m_units.push_back(own_unit());
  s->m_sightings.push_back(sighting());
  s->m_treaties = {{0, 1, TREATY_SUPPLY}, {1, -1, TREATY_TEAMS}};
  s->m_players = {player_entry(0), player_entry(1)};
  s->m_cost = 10;
  s->m_production = 11;
  s->m_idle = 12;
  s->m_exploit = -13;
  s->m_ally_share = 14;
  // 70000 does not fit 16 bits and -1 needs its sign, so both ends of a link must be stored in
  // full.
  s->m_supply_links = {{2, 5}, {-1, 70000}};
  s->m_road_squares = {{0, 1}};
  s->m_wasteland_squares = {{1, 0}};
  s->m_mine_squares = {{1, 1}, {0, 2}};
  s->m_resource_squares = {{1, 1}};
  // Pairs with m_resource_squares by position, so the two lists must keep the same length.
  s->m_resource_values = {30};
  s->m_ctf_on = true;
  s->m_scores = {{0, 10}, {1, 20}};
  s->m_ctf_spawns = {{0, 0}};
  s->m_koth_on = true;
  s->m_koth_region = {{1, 2}};
  s->m_global_weather = true;
  s->m_weather = {{MapLoc(1, 1), 2, WEATHER_RAIN, WEATHER_FOG}};
  WeatherOddsRow row;
  row.m_kind = 2;
  row.m_pairs = {{2, 60}, {3, 40}};
  s->m_weather_odds.push_back(row);
  s->m_weather_forecast = {3, 4};
  s->m_track_drain = true;
  // The second entry is a default BasicId, which must keep its place in the list.
  s->m_excluded_types = {BasicId("NU"), BasicId()};
  s->m_rules.m_def_exp_mode = 2;
  s->m_rules.m_def_regi_vc_id = BasicId("CI");
  // Four different bytes, so a wrong byte order gives a different number.
  s->m_rules.m_def_ovl_resource = 0x01020304;
  s->m_rules.m_def_prod_drain = true;
  s->m_rules.m_turn_one_bonus = 9;
  s->m_rules.m_scenario_desc = "Islands";
  // Only the tables the record keeps (counting losses also changes the held table).
  s->m_stats.m_crashed[BasicId("IN").Value()] = 1;
  s->m_stats.m_destroyed[3][BasicId("CI").Value()] = 2;
  // A count past 65535, to show that table counts are not cut to 16 bits.
  s->m_stats.m_lost_to[1][BasicId("IN").Value()] = 70000;
  s->m_teams = {{0, 2}, {1}};
  return s;
}

inline std::unique_ptr<TurnReportEvent> turn_report(int player = 2) {
  auto r = std::make_unique<TurnReportEvent>(player, 8);
  // The event takes ownership of the unit. Its name comes back through the unit database, so a
  // round trip of the whole report needs a TypeNames as well.
  r->m_new_units.push(std::make_unique<NewUnitEvent>(player, own_unit(), NEW_UNIT_PRODUCED, 3, player));
  // The four kinds of update that a report carries, one of each, so a reader must tell them apart
  // by type and keep their order.
  r->m_updates.push(location_update(player));
  r->m_updates.push(std::make_unique<SightingEvent>(player, *sighting()));
  r->m_updates.push(std::make_unique<SightingLostEvent>(player, 21));
  r->m_updates.push(full_update(player));
  r->m_cost = 12;
  r->m_production = 13;
  r->m_idle = 1;
  r->m_exploit = 2;
  r->m_ally_share = 3;
  r->m_supply_links = {{1, 2}};
  return r;
}

// One event, a label for failure messages and the type code expected in its record. It owns the
// event, so it can be moved but not copied.
struct NamedEvent {
  const char* name;
  std::unique_ptr<GameEvent> event;
  int code;
};

// One event of every recorded type.
inline std::vector<NamedEvent> recorded_events() {
  std::vector<NamedEvent> v;
  auto add = [&](const char* name, std::unique_ptr<GameEvent> e, int code) {
    v.push_back({name, std::move(e), code});
  };
  add("unit update", full_update(), 16);
  add("sighting", std::make_unique<SightingEvent>(2, *sighting()), 17);
  add("sighting lost", std::make_unique<SightingLostEvent>(2, 21), 18);
  add("sighting death", std::make_unique<SightingDeathEvent>(2, 21, DEATH_DEFENDER_KILLED, 3, nullptr), 19);
  add("location update", location_update(), 20);
  // The second weather record has kNoLoc as its place, so a record without a square is covered
  // next to an ordinary one.
  add("turn begins", std::make_unique<TurnEvent>(EVENT_TURN_BEGINS, 2, 7, -1,
                                                 std::vector<WeatherRecord>{{MapLoc(1, 2), 3, 4, 5}, {kNoLoc, 8, 0, 1}},
                                                 std::vector<int32_t>{1, 2}),
      21);
  // Turn 70000 is past 16 bits, and both lists are empty.
  add("continue turn",
      std::make_unique<TurnEvent>(EVENT_CONTINUE_TURN, 2, 70000, 2, std::vector<WeatherRecord>{},
                                  std::vector<int32_t>{}),
      22);
  add("snapshot", snapshot(), 24);
  add("turn report", turn_report(), 25);
  add("new unit", std::make_unique<NewUnitEvent>(2, own_unit(), NEW_UNIT_CAPTURED, 4, -1), 26);
  add("unit death", std::make_unique<UnitDeathEvent>(2, 7, DEATH_CRASHED, nullptr, -1), 27);
  add("player won", std::make_unique<ValueEvent>(EVENT_PLAYER_WON, 2, 1), 28);
  add("player lost", std::make_unique<ValueEvent>(EVENT_PLAYER_LOST, 2, -1), 29);
  // 65535 and the -1 of "player lost" share their low 16 bits, so a codec that kept just those
  // would mix them up.
  add("game over", std::make_unique<ValueEvent>(EVENT_GAME_OVER, 2, 65535), 30);
  add("player resigned", std::make_unique<ValueEvent>(EVENT_PLAYER_RESIGNED, 2, 3), 31);
  add("player abdicated", std::make_unique<ValueEvent>(EVENT_PLAYER_ABDICATED, 2, 0), 32);
  add("supply bonus", std::make_unique<ValueEvent>(EVENT_SUPPLY_BONUS, 2, 40), 33);
  add("score", std::make_unique<ScoreEvent>(2, std::map<int32_t, int32_t>{{0, 100000}, {1, -5}}, 1), 34);
  add("treaty broken", std::make_unique<TreatyEvent>(EVENT_TREATY_BROKEN, 2, 1, TREATY_STACK, 0), 35);
  add("treaty entered", std::make_unique<TreatyEvent>(EVENT_TREATY_ENTERED, 2, 0, TREATY_TEAMS, 1), 36);
  add("player info", std::make_unique<PlayerInfoEvent>(2, player_entry(3)), 37);
  // The last team has no members and must still come back as a team of its own.
  add("relations", std::make_unique<RelationsEvent>(EVENT_RELATIONS, 2, TeamLists{{0, 2}, {1}, {}}), 38);
  return v;
}

}  // namespace recsamples
