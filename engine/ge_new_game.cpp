// A new game: set-up from the configuration, and the map with its units.
#include <cstdio>
#include <set>

#include "Source/game_unit.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/map_checks.h"
#include "engine/screen_services.h"
#include "engine/terrain_variants.h"
#include "engine/world_builder_bridge.h"
#include "packets/map_file.h"
#include "packets/scenario_file.h"
#include "platform/core/files.h"
#include "settings/mt_random.h"
#include "settings/util.h"

namespace {

// A library that does not load gives the caller's own error code; otherwise the answer is whatever
// wb_set_databases returns, with 0 meaning ready. The library is handed the addresses of the
// game's databases, not those of the configuration.
int32_t load_builder(const OwnedString& name, UnitDB& units, TerrDB& terrain, int32_t load_failure) {
  if (!load_world_builder(name.get())) return load_failure;
  return wb_set_databases(&units, &terrain);
}

}  // namespace

int32_t GE::load_world_builder_plugin() {
  return load_builder(m_gsi->m_def_wb_dll, m_unit_db, m_terr_db, INIT_NO_WORLD_BUILDER);
}

int32_t GE::load_unit_placer_plugin() {
  return load_builder(m_gsi->m_def_up_dll, m_unit_db, m_terr_db, INIT_NO_UNIT_PLACER);
}

// ---- set-up

int32_t GE::setup_game() {
  // Values kept process-wide for one game start afresh, so that two games in one
  // process start alike.
  wb_reset_current_terrain_db();
  reset_edge_choice();
  init_relations();
  // The game works on its own copies, so preparing the databases leaves those of the configuration
  // as they were. The copy has to come before the calculators below are reset against it.
  m_unit_db.copy_from(m_gsi->m_unit_db);
  m_unit_db.prepare_for_game();
  m_terr_db.copy_from(m_gsi->m_terr_db);
  set_current_unit_db(&m_unit_db);
  m_turn = 0;
  m_total_players = static_cast<int32_t>(m_gsi->m_players.size());
  m_cur_player = -1;
  // Must run before the loop below, which writes an entry for each seat.
  allocate_player_tables();
  // Only in selection mode 3 do players start with cities still to pick; in the other modes the
  // count is 0.
  const bool selecting = m_gsi->m_rules.m_def_city_sel_process == 3;
  for (int32_t p = 0; p < m_total_players; ++p) {
    m_in_play[static_cast<std::size_t>(p)] = 1;
    m_player_turn[p] = 1;
    m_turn_started[p] = 0;
    m_scores[p] = 0;
    m_bought[p] = 0;
    m_cities_to_select[p] = selecting ? seat(p)->m_start_cities : 0;
    m_explore_turn[static_cast<std::size_t>(p)] = -1;
  }
  drain_switch = m_gsi->m_rules.m_def_prod_drain ? 1 : 0;
  for (auto& calc : m_dcalc) calc->reset(&m_unit_db);
  // Negative sizes count as 0, and the product is taken in size_t. A 40 by 30 map gives 1200
  // entries, all starting at 0.
  m_map_width = std::max(0, m_gsi->m_def_map_width);
  m_square_categories.assign(
      static_cast<std::size_t>(m_map_width) * static_cast<std::size_t>(std::max(0, m_gsi->m_def_map_height)), 0);
  return 0;
}

int32_t GE::start_game() {
  // The map needs the player tables and databases made by setup_game, so a failure there stops
  // before any map work.
  const int32_t result = setup_game();
  if (result != 0) return result;
  return initialize_map();
}

// Shows the units on the map to every other player in play. Carried units are skipped, and with
// cities_only so is everything that is not a city.
void GE::reveal_units_at_start(bool cities_only) {
  for (const auto& [id, owned] : m_units) {
    EngineUnit* unit = owned.get();
    if (unit->m_my_host) continue;
    if (cities_only && !(unit->m_type_info && unit->m_type_info->is_city_type)) continue;
    // The events are thrown away: this is the starting position, not news for the players.
    EventQueue discarded;
    for (int32_t p = 0; p < m_total_players; ++p) {
      if (!m_in_play[static_cast<std::size_t>(p)] || p == unit->m_owner) continue;
      make_hard_spot(unit, p, cities_only, discarded, false);
    }
  }
}

// ---- placing stored units

namespace {

// Tells whether the slot for the unit's level on its square is taken. Orbit and re-entry share one
// slot. An unknown level answers false, but drop_units has already refused such units by then.
bool unit_at_level(const GE& ge, const EngineUnit& unit) {
  switch (unit.m_level) {
    case LEVEL_ORBITAL:
    case LEVEL_REENTRY: return ge.orbit_unit_at(unit.m_loc) != nullptr;
    case LEVEL_OVERFLIGHT: return ge.overflight_unit_at(unit.m_loc) != nullptr;
    case LEVEL_GROUND: return ge.ground_unit_at(unit.m_loc) != nullptr;
    case LEVEL_SUB_GROUND: return ge.sub_unit_at(unit.m_loc) != nullptr;
    default: return false;
  }
}

}  // namespace

// Takes over the units and leaves the vector empty. Units standing on their own are placed first,
// then the carried ones, because a host must be registered before anything can board it. hosts
// maps the id of a carried unit to the id of its host.
void GE::drop_units(std::vector<std::unique_ptr<EngineUnit>>& units, const std::map<int32_t, int32_t>& hosts) {
  EventQueue discarded;
  std::vector<std::unique_ptr<EngineUnit>> waiting;
  std::set<int32_t> ids;
  for (auto& unit : units) {
    // Files are shared and mailed: a unit off the map, at no level, or with the
    // id of a unit already placed is never admitted (a second unit under one id
    // would leave the first one dangling in the location tables).
    const auto id = static_cast<int32_t>(unit->id());
    if (!m_map || find_unit(unit->id()) ||
        !stored_unit_admissible(unit->m_loc, unit->m_level, id, m_map->width(), m_map->height(), ids)) {
      std::fprintf(stderr, "map: stored unit %d dropped (square, level or id not usable)\n", unit->id());
      continue;
    }
    if (hosts.count(unit->id())) {
      waiting.push_back(std::move(unit));
      continue;
    }
    // When two stored units claim the same level of a square, the first in the list stays and the
    // later one is dropped. Carried units do not pass this test.
    if (unit_at_level(*this, *unit)) continue;
    // Copied before the move, since the pointer is empty once register_unit has taken the unit.
    const MapLoc loc = unit->m_loc;
    EngineUnit* placed = register_unit(std::move(unit));
    set_unit_location(true, placed, loc, discarded);
  }
  units.clear();
  // Carried units, outside-in: a unit boards once its host stands on the map.
  bool progress = true;
  // If unit 3 rides in 2, and 2 rides in 1 which is placed, the list 3, 2 first boards 2, then
  // starts again and boards 3. A pass that places nothing ends the loop, so units whose host is
  // missing, or which carry each other in a circle, are freed with the list.
  while (!waiting.empty() && progress) {
    progress = false;
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
      EngineUnit* host = find_unit(hosts.at((*it)->id()));
      if (!host) continue;
      std::unique_ptr<EngineUnit> unit = std::move(*it);
      // Erasing invalidates the iterator, hence the break and the fresh pass after each unit.
      waiting.erase(it);
      const MapLoc loc = unit->m_loc;
      EngineUnit* placed = register_unit(std::move(unit));
      set_unit_location(true, placed, loc, discarded);
      // A unit its host refuses is removed again. That still counts as progress because the list
      // got shorter, but cargo waiting for this unit will then find no host.
      if (!load_unit(placed, host, false)) unregister_unit(placed);
      progress = true;
      break;
    }
  }
}

void GE::recount_drain() {
  QASSERT(!m_dcalc.empty() || m_total_players == 0);
  // All calculators are reset before counting, so calling this again does not count units twice.
  // Ownerless units are left out.
  for (auto& calc : m_dcalc) calc->reset(&m_unit_db);
  for (const auto& [id, unit] : m_units) {
    if (unit->m_owner == -1 || !valid_player(unit->m_owner)) continue;
    m_dcalc[static_cast<std::size_t>(unit->m_owner)]->add_unit(unit->m_type, true, false);
  }
}

// ---- map initialisation

namespace {

// Column pointers of the terrain grid in the form the builder takes.
std::vector<uint16_t*> grid_columns(GameMap& map) {
  // The pointers go straight into the map's grid and hold only as long as its columns are neither
  // resized nor replaced.
  std::vector<uint16_t*> columns;
  for (auto& column : map.terrain_grid()) columns.push_back(column.data());
  return columns;
}

// Both ends are included: for 3 and 7 the generator is asked with 5, the number of values from 3
// to 7. A reversed range gives low and uses up no random number.
int32_t draw(int32_t low, int32_t high) {
  if (high < low) return low;
  return low + static_cast<int32_t>(mt_random2(static_cast<uint32_t>(high - low + 1)));
}

}  // namespace

// Reads a map file or a scenario into a new map; 0, 1 or 16. The lists of the
// file stay in body (squares checked against the map by the caller).
int32_t GE::read_map_source(bool scenario, MapBody& body, std::vector<TreatyRecord>& treaties) {
  // A null path and an empty one are both reported as a missing file, without trying to open
  // anything.
  const OwnedString& path = scenario ? m_gsi->m_scenario_path : m_gsi->m_map_path;
  if (path.is_null() || !*path.get()) return INIT_FILE_NOT_FOUND;
  std::FILE* file = plat::open_file(path.get(), "rb");
  if (!file) return INIT_FILE_NOT_FOUND;
  bool ok = true;
  if (scenario) {
    ScenarioSides sides;
    OwnedString description;
    // The header stands before the body in the same file, so it must be read even for parts the
    // caller ignores. Treaties are filled only for a scenario.
    ok = read_scenario_header(file, sides, description, treaties);
    if (ok) m_scenario_text = description;
  }
  ok = ok && read_map_body(file, body);
  // Closed before the results are judged, so a failed read does not leave the file open.
  std::fclose(file);
  // The grid is checked against the terrain database before a map is built from it, so on failure
  // the game's map is not replaced.
  if (!ok || !map_grid_usable(body, m_terr_db)) return INIT_MAP_LOAD_ERROR;
  auto map = std::make_unique<GameMap>(body.width, body.height, body.wrap_x, body.wrap_y);
  map->terrain_grid() = body.grid;
  set_map(std::move(map));
  return 0;
}

// Resources, roads, mines and wasteland of a file, squares off the map skipped.
void GE::apply_file_overlays(const MapBody& body) {
  // Squares are tested with valid_loc, so the map must have been set by read_map_source first.
  // Wasteland is the one overlay here that no rule can switch off.
  const RulesRecord& rules = m_gsi->m_rules;
  if (rules.m_def_ovl_resource != 1)
    for (const auto& [key, amount] : body.resources)
      if (valid_loc(MapLoc::from_key(key)) && amount != 0) m_map->set_resource(amount, MapLoc::from_key(key));
  if (rules.m_def_ovl_road)
    for (MapLoc loc : body.roads)
      if (valid_loc(loc)) m_map->set_road(loc);
  // Each new mine has the owner -1. If a file lists a square twice, the first mine stays.
  if (rules.m_def_ovl_mine)
    for (MapLoc loc : body.mines)
      if (valid_loc(loc) && !m_map->mine_at(loc))
        m_map->put_mine(std::make_unique<MapMine>(-1, loc.key(), m_unit_db.charges), loc);
  for (MapLoc loc : body.wasteland)
    if (valid_loc(loc)) m_map->set_wasteland(loc);
}

// The stored units of a file as engine units; owner_from_file false makes every
// unit ownerless. Owners outside the seats become ownerless.
void GE::make_stored_units(MapBody& body, bool owner_from_file, bool keep_capitals,
                           std::vector<std::unique_ptr<EngineUnit>>& units, std::map<int32_t, int32_t>& hosts) {
  for (MapCity& stored : body.units) {
    // A unit of unknown type is skipped without a message. Cargo that names it as host is still
    // made, but drop_units will find no host for it.
    if (!m_unit_db.find_type(stored.type)) continue;
    const int32_t owner = owner_from_file ? checked_owner(stored.owner, m_total_players) : -1;
    auto unit = std::make_unique<EngineUnit>(m_unit_db, stored.type, owner, static_cast<uint32_t>(stored.unit_id));
    unit->m_loc = stored.loc;
    unit->m_level = stored.level;
    unit->m_specialty = stored.specialty;
    // The starting values are set along with the current ones, so a stored unit begins with the
    // two equal.
    unit->m_start_specialty = stored.specialty;
    unit->m_prod_eff = stored.prod_eff;
    unit->m_start_prod_eff = stored.prod_eff;
    unit->m_name = stored.name;
    unit->m_important = stored.important;
    unit->m_capital = keep_capitals && stored.capital;
    if (unit->m_capital) unit->m_capital_of = owner;
    // -1 means not carried. The entry is keyed by the unit's own id, which is how drop_units looks
    // it up.
    if (stored.host_id != -1) hosts[stored.unit_id] = stored.host_id;
    units.push_back(std::move(unit));
  }
  // The stored list is used up here, so a second call with the same body makes no units.
  body.units.clear();
}

int32_t GE::choose_terrain_pictures() {
  GameMap& map = *m_map;
  // The vertical wrap is passed before the horizontal one, the reverse of the GameMap constructor.
  // Callers load the world builder before they come here.
  const bool ok = make_map_pretty(map.terrain_grid(), map.width(), map.height(), map.y_wrap(), map.x_wrap(),
                                  engine_build_progress());
  return ok ? 0 : INIT_MAP_LOAD_ERROR;
}

int32_t GE::initialize_map() {
  ScreenServices& screen = screen_services();
  screen.progress_set_line1("Map Initialization");
  screen.progress_set_line2("Preparing Map");
  const RulesRecord& rules = m_gsi->m_rules;
  const int32_t style = rules.m_style;
  int32_t result = 0;
  int32_t result_after_views = 0;

  // A scenario loads and unloads the builder by itself, while the other two paths start with it
  // already loaded. Style 2 reads a map file, and any style other than 2 and 3 makes a random map.
  if (style == 3) {
    result = initialize_scenario();
  } else {
    result = load_world_builder_plugin();
    // The drawn number is written back to the configuration, where the later steps find it. It is
    // drawn only once the builder has loaded.
    if (result == 0 && m_gsi->m_def_num_cities_rand)
      m_gsi->m_def_num_cities = draw(m_gsi->m_def_num_cities_rand_low, m_gsi->m_def_num_cities_rand_high);
    // A map file whose cities got no owners still gets its views: that result
    // is reported once the map is complete.
    bool complete = false;
    if (result == 0) result = style == 2 ? initialize_from_map_file(complete) : initialize_random_map();
    // The result is put aside and cleared, so the views below are still built, and it is returned
    // at the very end. When complete is false, an error leaves at the next test.
    if (complete) result_after_views = result, result = 0;
  }
  if (result != 0) {
    unload_world_builder();
    return result;
  }

  // What every seat sees at the start.
  const bool selecting = rules.m_def_city_sel_process == 3;
  const auto seats = static_cast<std::size_t>(m_total_players);
  auto make_views = [&](bool explored) {
    // Old grids are discarded, so this must come before revealing and scanning, or whatever those
    // had recorded in the grids would be lost.
    m_view_grids.clear();
    for (std::size_t p = 0; p < seats; ++p)
      m_view_grids.push_back(std::make_unique<PlayerViewGrid>(m_map->width(), m_map->height(), explored));
    m_resource_memory.assign(seats, {});
  };
  auto scan_all = [&] {
    for (int32_t p = 0; p < m_total_players; ++p) {
      EventQueue discarded;
      scan_player_units(p, discarded);
    }
  };
  // Mode 1 starts unexplored, mode 3 explored with all cities shown, and both then scan from each
  // player's units. Mode 4 keeps no grids at all, which is why count_unexplored_around answers 0
  // there. The other modes start explored and do not scan.
  switch (rules.m_def_exp_mode) {
    case 1:
      make_views(false);
      if (selecting) reveal_units_at_start(true);
      scan_all();
      break;
    case 3:
      make_views(true);
      reveal_units_at_start(true);
      scan_all();
      break;
    case 4:
      m_view_grids.clear();
      m_resource_memory.clear();
      reveal_units_at_start(false);
      break;
    default:
      make_views(true);
      if (selecting) reveal_units_at_start(true);
      break;
  }
  // Counted only now, when all units have been placed and have their owners.
  recount_drain();
  unload_world_builder();
  return result_after_views;
}

int32_t GE::initialize_scenario() {
  const RulesRecord& rules = m_gsi->m_rules;
  MapBody body;
  std::vector<TreatyRecord> treaties;
  int32_t result = read_map_source(true, body, treaties);
  if (result != 0) return result;
  result = load_world_builder_plugin();
  if (result != 0) return result;
  result = choose_terrain_pictures();
  // The builder is needed only for the pictures, so it is released here and the error returns
  // further down need not do it.
  unload_world_builder();
  if (result != 0) return result;
  apply_file_overlays(body);
  const bool capitals = capitals_required(*m_gsi);
  // Squares off the map are dropped before the tests for an empty list below, so a file whose
  // spawns all lie outside counts as having none.
  for (MapLoc loc : body.ctf_spawns)
    if (valid_loc(loc)) m_ctf_spawns.push_back(loc);
  for (MapLoc loc : body.koth_squares)
    if (valid_loc(loc)) m_koth_region.push_back(loc);
  for (const auto& [key, text] : body.labels)
    if (valid_loc(MapLoc::from_key(key))) m_map_labels[key] = text;
  if (rules.m_def_ctf_vc && m_ctf_spawns.empty()) return INIT_NO_CTF_SPAWNS;
  if (rules.m_def_koth_vc && m_koth_region.empty()) return INIT_NO_KOTH_REGION;
  for (const TreatyRecord& t : treaties) {
    // The file names the seats: only seats of this game, and never a closed one.
    if (!treaty_parties_valid(t, m_total_players)) continue;
    if (seat(t.m_player_a)->m_seat_type == SEAT_CLOSED || seat(t.m_player_b)->m_seat_type == SEAT_CLOSED) continue;
    m_relations->add_treaty(t.m_player_a, t.m_player_b, t.m_treaty_kind);
  }
  std::vector<std::unique_ptr<EngineUnit>> units;
  std::map<int32_t, int32_t> hosts;
  make_stored_units(body, true, true, units, hosts);
  drop_units(units, hosts);
  // Checked on the placed units and not on the stored ones, so a capital that drop_units refused
  // does not count. Each seat that is not closed needs at least one.
  if (capitals) {
    for (int32_t p = 0; p < m_total_players; ++p) {
      if (seat(p)->m_seat_type == SEAT_CLOSED) continue;
      bool served = false;
      for (const auto& [id, unit] : m_units)
        if (unit->m_capital && unit->m_owner == p) served = true;
      if (!served) return INIT_NO_CAPITALS;
    }
  }
  return 0;
}

// Sets complete only when the file brought its own cities and the map is finished; result may then
// still hold an error from giving out owners.
int32_t GE::initialize_from_map_file(bool& complete) {
  const RulesRecord& rules = m_gsi->m_rules;
  MapBody body;
  std::vector<TreatyRecord> no_treaties;
  int32_t result = read_map_source(false, body, no_treaties);
  if (result != 0) return result;
  apply_file_overlays(body);
  for (const auto& [key, text] : body.labels)
    if (valid_loc(MapLoc::from_key(key))) m_map_labels[key] = text;
  for (MapLoc loc : body.ctf_spawns)
    if (valid_loc(loc)) m_ctf_spawns.push_back(loc);
  for (MapLoc loc : body.koth_squares)
    if (valid_loc(loc)) m_koth_region.push_back(loc);
  const bool selecting = rules.m_def_city_sel_process == 3;
  std::vector<std::unique_ptr<EngineUnit>> units;
  std::map<int32_t, int32_t> hosts;
  // Owners in a plain map file are ignored, and all units start ownerless. With the city override
  // no stored unit is used at all, which also leads to the branch that generates cities.
  if (!m_gsi->m_def_city_override) make_stored_units(body, false, !selecting, units, hosts);
  bool has_city = false;
  for (const auto& unit : units)
    if (unit->m_type_info && unit->m_type_info->is_city_type) has_city = true;
  if (has_city) {
    drop_units(units, hosts);
    // A failure here does not return at once, because the map is still to be finished. A failure
    // with the pictures takes precedence over it.
    if (!selecting) result = assign_owners_to_cities(*m_gsi);
    const int32_t pictures = choose_terrain_pictures();
    unload_world_builder();
    if (pictures != 0) return pictures;
    complete = true;
    return result;
  }
  // Without a city in the file, the unit placer supplies the units, and the world builder is
  // loaded again afterwards for the pictures.
  result = load_unit_placer_plugin();
  if (result != 0) return result;
  result = make_units_and_mines(*m_gsi, true);
  if (result != 0) return result;
  // The file's other units come after the generated ones, so where both want the same level of a
  // square the generated unit keeps it.
  if (!units.empty()) drop_units(units, hosts);
  result = load_world_builder_plugin();
  if (result != 0) return result;
  result = choose_terrain_pictures();
  unload_world_builder();
  return result;
}

int32_t GE::initialize_random_map() {
  GameConfig& c = *m_gsi;
  int32_t width = c.m_def_map_width;
  int32_t height = c.m_def_map_height;
  if (c.m_def_map_width_rand) width = draw(c.m_def_map_width_rand_low, c.m_def_map_width_rand_high);
  if (c.m_def_map_height_rand) height = draw(c.m_def_map_height_rand_low, c.m_def_map_height_rand_high);
  // The drawn sizes replace the configured ones, so later readers of the configuration see the
  // real map size. They are stored before the range test, so a refused size remains there too.
  c.m_def_map_width = width;
  c.m_def_map_height = height;
  if (width < 1 || height < 1 || width > 1000 || height > 1000) return INIT_MAP_LOAD_ERROR;
  set_map(std::make_unique<GameMap>(width, height, c.m_def_map_h_wrap, c.m_def_map_v_wrap));
  GameMap& map = *m_map;
  // Taken from the map that set_map has already received, so the builder writes directly into the
  // game's grid.
  std::vector<uint16_t*> columns = grid_columns(map);
  const RulesRecord& rules = c.m_rules;
  const bool resources = rules.m_def_ovl_resource != 1;
  // As in choose_terrain_pictures, the vertical wrap goes before the horizontal one, while the
  // GameMap above got them the other way round.
  wb_make_map(columns.data(), width, height, c.m_def_map_v_wrap, c.m_def_map_h_wrap, c.m_def_wb_lw_rand,
              c.m_def_wb_lw, c.m_def_wb_ch_rand, c.m_def_wb_ch, c.m_def_wb_ci_rand, c.m_def_wb_ci,
              c.m_def_wb_dw_rand, c.m_def_wb_dw, c.m_def_wb_fm_rand, c.m_def_wb_fm, c.m_def_wb_pr_rand,
              c.m_def_wb_pr, rules.m_def_ovl_road, resources, engine_build_progress());
  // The builder's squares are checked like a file's: a library may answer anything.
  for (const auto& column : map.terrain_grid())
    for (uint16_t letter : column)
      if (!m_terr_db.find_category(letter)) return INIT_MAP_LOAD_ERROR;
  if (rules.m_def_ovl_road) {
    // The count comes first so that the buffer has room for what the fetch writes. This relies on
    // the library that made the map still being loaded.
    const int n = wb_number_of_roads();
    if (n > 0) {
      std::vector<BuilderSquare> roads(static_cast<std::size_t>(n));
      wb_fetch_roads(roads.data());
      for (const BuilderSquare& r : roads) {
        // Only the low 16 bits are kept: a coordinate of -1 turns into 65535, which valid_loc
        // refuses on a map of at most 1000 squares a side.
        const MapLoc loc(r.x & 0xFFFF, r.y & 0xFFFF);
        if (valid_loc(loc)) map.set_road(loc);
      }
    }
  }
  if (resources) {
    const int n = wb_number_of_resources();
    if (n > 0) {
      std::vector<BuilderResource> list(static_cast<std::size_t>(n));
      wb_fetch_resources(list.data());
      for (const BuilderResource& r : list) {
        const MapLoc loc(r.x & 0xFFFF, r.y & 0xFFFF);
        if (valid_loc(loc) && r.value != 0) map.set_resource(r.value, loc);
      }
    }
  }
  // Roads and resources have been fetched by now, so nothing from the first build is needed when
  // the builder is loaded again below.
  int32_t result = make_units_and_mines(c, false);
  if (result != 0) return result;
  result = load_world_builder_plugin();
  if (result != 0) return result;
  result = choose_terrain_pictures();
  unload_world_builder();
  return result;
}
