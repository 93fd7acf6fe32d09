// Start placement: the unit placer's cities, starting units, mines and special
// squares taken into a new game, or owners for the cities a map file brought.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/world_builder_bridge.h"
#include "mapgen/builder_records.h"
#include "settings/unit_type.h"

namespace {

// The per-seat records handed to the builder, with the storage their type
// lists point into.
struct SeatRecords {
  // Move this struct, do not copy it: the records point into the lists below, and the records of a
  // copy would still point into the old ones.
  std::vector<BuilderSeat> seats;
  std::vector<std::vector<int32_t>> excluded;
};

// Makes a record for each seat of the game, even where the config has none, so that a record's
// index is its seat number.
SeatRecords seat_records(const GE& ge, const GameConfig& config) {
  const auto n = static_cast<std::size_t>(ge.m_total_players);
  SeatRecords out;
  out.seats.resize(n);
  out.excluded.resize(n);
  for (std::size_t p = 0; p < n; ++p) {
    const PlayerConfig* seat = p < config.m_players.size() ? config.m_players[p].get() : nullptr;
    const bool in_play = p < ge.m_in_play.size() && ge.m_in_play[p] != 0;
    BuilderSeat& record = out.seats[p];
    // A seat is kept out when it has no config, is not in play or is closed.
    record.excluded = !seat || !in_play || seat->m_seat_type == SEAT_CLOSED ? 1 : 0;
    record.city_count = seat ? seat->m_start_cities : 0;
    if (seat)
      for (const BasicId& type : seat->m_excluded_types) out.excluded[p].push_back(type.Value());
    // Count and pointer are taken once the seat's list is complete, since a later push_back could
    // move its storage.
    record.type_count = static_cast<int32_t>(out.excluded[p].size());
    record.type_ids = out.excluded[p].empty() ? nullptr : out.excluded[p].data();
  }
  return out;
}

// A seat without a config does not count as closed, so the capital checks below still expect a
// capital for it.
bool seat_closed(const GameConfig& config, std::size_t p) {
  return p < config.m_players.size() && config.m_players[p] && config.m_players[p]->m_seat_type == SEAT_CLOSED;
}

// These point straight into the map's terrain, one for each column, and hold as long as the grid
// is not resized.
std::vector<uint16_t*> grid_columns(GameMap& map) {
  std::vector<uint16_t*> columns;
  for (auto& column : map.terrain_grid()) columns.push_back(column.data());
  return columns;
}

}  // namespace

// Turns a count reported by the builder into a size for a list. The limit is four records a
// square: a 10 by 10 map takes up to 400, and a count of 401 gives 0 rather than being cut to 400.
// The product is worked out in long long, so a large map does not overflow it.
std::size_t GE::builder_count(int count, const GameMap& map) {
  if (count <= 0) return 0;
  const long long cap = 4LL * map.width() * map.height();
  if (count > cap) {
    std::fprintf(stderr, "start placement: a builder list of %d records ignored (more than the map holds)\n", count);
    return 0;
  }
  return static_cast<std::size_t>(count);
}

// One of the four rules is enough. Both ways of starting, with placed units and with the cities of
// a map file, use this test, so they agree on when a seat without a capital stops the start.
bool GE::capitals_required(const GameConfig& config) {
  const RulesRecord& r = config.m_rules;
  return r.m_def_cap_bomb_vc || r.m_def_cap_kill_vc || r.m_def_ctf_vc || r.m_def_regi_vc;
}

// Goes down through the whole load, so units aboard units change hands too. The owner of the unit
// itself must be set first, since that is what is passed on.
void GE::set_cargo_owner(EngineUnit* unit) {
  for (EngineUnit* cargo : unit->m_cargo) {
    cargo->m_owner = unit->m_owner;
    set_cargo_owner(cargo);
  }
}

// Works out what the builder is asked for. With from_file set, mines, ctf and koth are switched
// off and their sizes set to 0, while cities, capitals and important cities are still asked for by
// the rules.
GE::UnitPlacementRequest GE::unit_placement_request(const GameConfig& config, bool from_file) const {
  const RulesRecord& rules = config.m_rules;
  UnitPlacementRequest r;
  r.cities = config.m_def_num_cities;
  r.base_efficiency = config.m_def_city_base_eff;
  r.efficiency_spread = config.m_def_city_var_eff;
  r.specialty_share = config.m_def_city_spec_per;
  r.nearest_cities = rules.m_def_city_sel_process == 2;
  // Cities chosen on the map later: the builder hands out none.
  r.players = rules.m_def_city_sel_process == 3 ? 0 : m_total_players;
  // A map file brought its own mines and special squares.
  r.mines = !from_file && rules.m_def_ovl_mine;
  r.capitals = capitals_required(config);
  r.important_cities = rules.m_def_i_cities_vc;
  r.important_count = rules.m_def_i_cities_vc ? rules.m_def_i_cities_vc_total : 0;
  r.ctf = !from_file && rules.m_def_ctf_vc;
  r.ctf_spawns = from_file ? 0 : rules.m_def_ctf_vc_spawns;
  r.koth = !from_file && rules.m_def_koth_vc;
  r.koth_size = from_file ? 0 : rules.m_def_koth_vc_size;
  return r;
}

// Takes the records in order and gives 0 or a start error. The first capital record that stays on
// the map serves its seat; a later one for the same seat is placed without the capital mark.
int32_t GE::take_builder_units(const GameConfig& config, const std::vector<BuilderUnit>& records) {
  const RulesRecord& rules = config.m_rules;
  const auto seats = static_cast<std::size_t>(m_total_players);
  // A closed seat needs no capital and gets none.
  std::vector<uint8_t> has_capital(seats, 0);
  // Marking a closed seat as served does both: the loop gives it no capital, and the check at the
  // end does not miss one.
  for (std::size_t p = 0; p < seats; ++p) has_capital[p] = seat_closed(config, p) ? 1 : 0;
  bool important_placed = false;
  EventQueue discarded;

  for (const BuilderUnit& record : records) {
    const BasicId type(record.type);
    // Regicide units go into the capitals afterwards.
    if (rules.m_def_regi_vc && type == rules.m_def_regi_vc_id) continue;
    const UnitType* info = m_unit_db.find_type(type);
    if (!info) continue;
    // An owner outside the game becomes -1, which also keeps it from being used as an index into
    // has_capital.
    const int32_t owner = valid_player(record.owner) ? record.owner : -1;
    const MapLoc loc(static_cast<uint16_t>(record.x), static_cast<uint16_t>(record.y));
    if (!valid_loc(loc)) continue;
    // Looked up before the new unit is placed, or the search could find the new unit itself.
    EngineUnit* before = ground_unit_at(loc);

    OwnedString name = new_unit_name(type);
    auto made = std::make_unique<EngineUnit>(m_unit_db, type, owner, name.get());
    if (info->is_producer) {
      made->m_prod_eff = record.efficiency;
      made->m_start_prod_eff = record.efficiency;
      made->m_specialty = BasicId(record.specialty);
      made->m_start_specialty = BasicId(record.specialty);
    }
    const bool capital = owner != -1 && !has_capital[static_cast<std::size_t>(owner)] && record.capital;
    if (capital) {
      made->m_capital = true;
      made->m_capital_of = owner;
    }
    const bool important = record.important && info->is_city_type;
    if (important) made->m_important = true;
    // The engine owns the unit from here on. Its location is set before any loading, because
    // load_unit wants both units on one square.
    EngineUnit* unit = register_unit(std::move(made));
    set_unit_location(true, unit, loc, discarded);
    // One of the two must carry the other, or the later one goes.
    if (before && !load_unit(unit, before, false) && !load_unit(before, unit, false)) {
      // The pointer must not be used after this, so the loop goes straight on to the next record.
      unregister_unit(unit);
      continue;
    }
    // Only a unit that stayed serves its seat: a discarded capital leaves the
    // seat free for a later record.
    if (capital) has_capital[static_cast<std::size_t>(owner)] = 1;
    if (important) important_placed = true;
  }

  if (rules.m_def_i_cities_vc && !important_placed) return START_NO_IMPORTANT_CITIES;
  // In mode 3 the builder was asked for 0 players, so seats have no capitals yet; both the capital
  // check and the regicide units are left out here.
  const bool selecting = rules.m_def_city_sel_process == 3;
  if (capitals_required(config) && !selecting)
    for (std::size_t p = 0; p < seats; ++p)
      if (!has_capital[p]) return START_NO_CAPITALS;
  if (rules.m_def_regi_vc && !selecting) {
    EventQueue regicide_events;
    return place_regicide_units(regicide_events);
  }
  return 0;
}

// A mine put down is seen by the test for the next record, so of two records for one square the
// first stays.
void GE::take_builder_mines(const std::vector<BuilderMine>& records) {
  for (const BuilderMine& record : records) {
    const MapLoc loc(static_cast<uint16_t>(record.x), static_cast<uint16_t>(record.y));
    // Off the map it would have no square; a square holds one mine.
    if (!valid_loc(loc) || m_map->mine_at(loc)) continue;
    m_map->put_mine(std::make_unique<MapMine>(-1, loc.key(), m_unit_db.charges), loc);
  }
}

// Appends in the builder's order and may add nothing, which make_units_and_mines tests for
// afterwards.
void GE::take_builder_squares(const std::vector<BuilderSquare>& records, std::vector<MapLoc>& into) const {
  // Squares off the map are skipped on wrapping maps too, rather than wrapped
  // onto a square the builder did not name.
  for (const BuilderSquare& record : records) {
    const MapLoc loc(static_cast<uint16_t>(record.x), static_cast<uint16_t>(record.y));
    if (valid_loc(loc)) into.push_back(loc);
  }
}

// Runs the builder once and takes its results in turn: units, mines, koth squares, ctf squares.
// The first failure ends the work and is returned; 0 means success.
int32_t GE::make_units_and_mines(GameConfig& config, bool from_file) {
  const RulesRecord& rules = config.m_rules;
  SeatRecords seats = seat_records(*this, config);
  const UnitPlacementRequest ask = unit_placement_request(config, from_file);

  // A lambda, so that each early return inside still passes through the unload below, even after a
  // failed load.
  auto place = [&]() -> int32_t {
    const int32_t loaded = load_unit_placer_plugin();
    if (loaded != 0) return loaded;
    GameMap& map = *m_map;
    std::vector<uint16_t*> columns = grid_columns(map);
    wb_make_units_and_mines(columns.data(), map.width(), map.height(), map.y_wrap(), map.x_wrap(), ask.cities,
                            ask.base_efficiency, ask.efficiency_spread, ask.specialty_share, ask.nearest_cities,
                            ask.players, seats.seats.data(), ask.mines, ask.capitals, ask.important_cities,
                            ask.important_count, ask.ctf, ask.ctf_spawns, ask.koth, ask.koth_size,
                            engine_build_progress());

    // The fetch gets a bare pointer, so the list must have its full size first. When builder_count
    // gives 0, the fetch is left out.
    std::vector<BuilderUnit> units(builder_count(wb_number_of_units(), map));
    if (!units.empty()) wb_fetch_units(units.data());
    const int32_t result = take_builder_units(config, units);
    if (result != 0) return result;

    const int mine_count = wb_number_of_mines();
    if (rules.m_def_ovl_mine && !from_file) {
      std::vector<BuilderMine> mines(builder_count(mine_count, map));
      if (!mines.empty()) wb_fetch_mines(mines.data());
      take_builder_mines(mines);
    }
    if (from_file) return 0;

    if (rules.m_def_koth_vc) {
      std::vector<BuilderSquare> squares(builder_count(wb_number_of_koth_region_squares(), map));
      if (squares.empty()) return START_NO_KOTH_REGION;
      wb_fetch_koth_region(squares.data());
      take_builder_squares(squares, m_koth_region);
      // Tested a second time because the list may have held nothing but squares off the map.
      if (m_koth_region.empty()) return START_NO_KOTH_REGION;
    }
    if (rules.m_def_ctf_vc) {
      std::vector<BuilderSquare> squares(builder_count(wb_number_of_ctf_spawns(), map));
      if (squares.empty()) return START_NO_CTF_SPAWNS;
      wb_fetch_ctf_spawns(squares.data());
      take_builder_squares(squares, m_ctf_spawns);
      if (m_ctf_spawns.empty()) return START_NO_CTF_SPAWNS;
    }
    return 0;
  };
  const int32_t result = place();
  unload_world_builder();
  return result;
}

// Fills two parallel lists: entry i of both is the same city, and take_city_owners depends on
// that. had_capital tells whether at least one city was marked as a capital before the builder
// ran.
void GE::collect_cities(std::vector<EngineUnit*>& cities, std::vector<BuilderCity>& records,
                        bool& had_capital) const {
  had_capital = false;
  for (const auto& [id, owned] : m_units) {
    EngineUnit* unit = owned.get();
    if (!unit->m_type_info || !unit->m_type_info->is_city_type) continue;
    BuilderCity record{};
    record.unit_id = unit->id();
    record.type = unit->m_type.Value();
    record.x = unit->m_loc.x;
    record.y = unit->m_loc.y;
    record.owner = unit->m_owner;
    record.capital = unit->m_capital ? 1 : 0;
    record.important = unit->m_important ? 1 : 0;
    record.efficiency = unit->m_prod_eff;
    record.specialty = unit->m_specialty.Value();
    if (unit->m_capital) had_capital = true;
    cities.push_back(unit);
    records.push_back(record);
  }
}

// Carries the builder's answers from the records back to the cities. Capitals are marked when a
// rule needs them or the map already had some; the regicide units are then put into the capitals
// found.
int32_t GE::take_city_owners(const GameConfig& config, const std::vector<EngineUnit*>& cities,
                             const std::vector<BuilderCity>& records, bool had_capital) {
  const RulesRecord& rules = config.m_rules;
  const bool required = capitals_required(config);
  const auto seats = static_cast<std::size_t>(m_total_players);
  std::vector<uint8_t> has_capital(seats, 0);
  std::vector<EngineUnit*> capital(seats, nullptr);
  for (std::size_t p = 0; p < seats; ++p) has_capital[p] = seat_closed(config, p) ? 1 : 0;

  const std::size_t count = std::min(cities.size(), records.size());
  for (std::size_t i = 0; i < count; ++i) {
    EngineUnit* city = cities[i];
    const BuilderCity& record = records[i];
    // The builder may answer any number; a seat outside the game is nobody.
    const int32_t owner = valid_player(record.owner) ? record.owner : -1;
    city->m_owner = owner;
    if (!record.capital || owner == -1) {
      city->m_capital = false;
    } else {
      if (required || had_capital) {
        city->m_capital = true;
        city->m_capital_of = owner;
        has_capital[static_cast<std::size_t>(owner)] = 1;
        // If a seat has several capitals, each stays marked, but the last one is kept here and
        // gets the regicide units.
        capital[static_cast<std::size_t>(owner)] = city;
      }
      // Applies when no city came with a capital mark. With a record efficiency of 70, the
      // starting figure becomes 70 and the current one 100; the specialty is likewise kept as the
      // starting one and the current one reset.
      if (!had_capital && m_unit_db.is_producer(city->m_type)) {
        city->m_start_prod_eff = record.efficiency;
        city->m_prod_eff = 100;
        city->m_start_specialty = BasicId(record.specialty);
        city->m_specialty = BasicId();
      }
    }
    if (owner != -1) set_cargo_owner(city);
  }

  // A missing capital does not end the method at once: regicide units are still placed in the
  // capitals there are, and a misfit among them is returned instead of START_NO_CAPITALS.
  int32_t result = 0;
  if (required)
    for (std::size_t p = 0; p < seats; ++p)
      if (!has_capital[p]) result = START_NO_CAPITALS;

  if (rules.m_def_regi_vc) {
    for (int32_t p = 0; p < m_total_players; ++p) {
      EngineUnit* city = capital[static_cast<std::size_t>(p)];
      if (!player_in_play(p) || !city) continue;
      // The type is tested before units are made; the test in the loop then catches a single unit
      // that could not be made.
      if (!m_unit_db.can_carry(city->m_type, rules.m_def_regi_vc_id)) return START_REGICIDE_MISFIT;
      for (int32_t i = 0; i < rules.m_def_regi_vc_num; ++i)
        if (!new_regicide_unit(city, p)) return START_REGICIDE_MISFIT;
    }
  }
  return result;
}

// The cities are gathered first, so with none to share out the plugin is not loaded at all. The
// records belong to this method, so the builder's answers in them can still be read after it is
// unloaded.
int32_t GE::assign_owners_to_cities(GameConfig& config) {
  std::vector<EngineUnit*> cities;
  std::vector<BuilderCity> records;
  bool had_capital = false;
  collect_cities(cities, records, had_capital);
  if (cities.empty()) return START_NO_CITY_TYPES;
  SeatRecords seats = seat_records(*this, config);

  const int32_t loaded = load_unit_placer_plugin();
  if (loaded != 0) {
    // Unloaded after a failed load too, as in make_units_and_mines.
    unload_world_builder();
    return loaded;
  }
  GameMap& map = *m_map;
  std::vector<uint16_t*> columns = grid_columns(map);
  wb_assign_owners_to_cities(columns.data(), map.width(), map.height(), map.y_wrap(), map.x_wrap(),
                             static_cast<int>(records.size()), config.m_rules.m_def_city_sel_process == 2,
                             records.data(), 1, m_total_players, seats.seats.data(), nullptr);
  unload_world_builder();
  return take_city_owners(config, cities, records, had_capital);
}
