// Construction, the per-player and per-square tables, and admitting units.
#include <utility>

#include "Source/game_unit.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/world_builder_bridge.h"
#include "settings/mt_random.h"
#include "settings/unit_names.h"
#include "settings/util.h"

// Builds and tears down a game and controls how units enter and leave it. m_units owns the units
// by id, while m_unit_order and the tables per level hold plain pointers to them, so removal must
// clear both kinds. register_unit settles a unit's production fields, books it with its owner's
// drain calculator and indexes it; unregister_unit reverses the booking and indexing and hands
// ownership back. allocate_player_tables has to run before owned units are registered, because
// their calculators are made there.
void reset_game_globals() {
  set_next_object_id(0);
  free_unit_names();
  set_current_unit_db(nullptr);
  reset_weather_intensity();
}

// The engine keeps only the address of config, so config has to outlive it. The path callbacks
// likewise get the addresses of this object's own databases and of the object itself.
GE::GE(GameConfig& config) : m_gsi(&config) {
  reset_game_globals();
  mt_seed_from_time();
  m_total_players = static_cast<int32_t>(config.m_players.size());
  m_path_callbacks = std::make_unique<PathCallbacks>();
  m_path_callbacks->max_path_length = PATH_MAX_LENGTH;
  m_path_callbacks->max_nodes = PATH_MAX_NODES;
  m_path_callbacks->terr_db = &m_terr_db;
  m_path_callbacks->unit_db = &m_unit_db;
  m_path_callbacks->context = this;
  install_path_callbacks();
}

GE::~GE() {
  // The bridge must not keep pointing at this game's terrain database.
  if (wb_current_terrain_db() == &m_terr_db) wb_reset_current_terrain_db();
  // The tables below point into m_units; drop them before the units go.
  m_flag_unit = nullptr;
  m_gifts_sent.clear();
  m_gifts_offered.clear();
  m_ground_units.clear();
  m_overflight_units.clear();
  m_ground_df_units.clear();
  m_orbit_units.clear();
  m_orbit_df_units.clear();
  m_sub_units.clear();
  m_sub_df_units.clear();
  m_unit_order.clear();
  m_units.clear();
  // The next draw after this game, by anyone, starts from a fresh seed.
  mt_clear_seeded();
}

void GE::allocate_player_tables() {
  const auto n = static_cast<std::size_t>(m_total_players);
  m_hardspot_maps.resize(n);
  m_hardspot_maps_ovflt.resize(n);
  m_hardspot_maps_orbit.resize(n);
  m_hardspot_maps_sub.resize(n);
  m_gifts_sent.resize(n);
  m_gifts_offered.resize(n);
  m_treaty_proposals.resize(n);
  m_treaty_pending.resize(n);
  m_order_points.resize(n);
  m_terrain_notes.resize(n);
  // Calculators are only appended, so a later call with more players keeps the existing ones and
  // their bookings. With 3 present and n = 5, the loop makes those of players 3 and 4.
  while (m_dcalc.size() < n) {
    auto calc = std::make_unique<DrainCalculator>();
    calc->m_player = static_cast<int32_t>(m_dcalc.size());
    calc->reset(&m_unit_db);
    m_dcalc.push_back(std::move(calc));
  }
  // Unlike the resize calls, assign overwrites what is there: each call puts all n players back in
  // play and zeroes their exploration turns.
  m_in_play.assign(n, 1);
  m_explore_turn.assign(n, 0);
  m_explore_targets.resize(n);
  m_to_place.resize(n);
  m_reported_sightings.resize(n);
  m_new_sightings.resize(n);
  m_reported_combats.resize(n);
  m_new_combats.resize(n);
  m_stats.resize(n);
}

void GE::set_map(std::unique_ptr<GameMap> map) {
  m_map = std::move(map);
  m_map_width = m_map ? m_map->width() : 0;
  const int32_t height = m_map ? m_map->height() : 0;
  // The categories form one flat array of width times height zeros. Without a map both sizes are 0
  // and the array ends up empty.
  m_square_categories.assign(static_cast<std::size_t>(m_map_width) * static_cast<std::size_t>(height), 0);
}


const PlayerConfig* GE::seat(int32_t player) const {
  if (player < 0 || player >= static_cast<int32_t>(m_gsi->m_players.size())) return nullptr;
  return m_gsi->m_players[static_cast<std::size_t>(player)].get();
}

EngineUnit* GE::find_unit(int32_t id) const {
  if (id == -1) return nullptr;
  auto it = m_units.find(id);
  return it == m_units.end() ? nullptr : it->second.get();
}

bool GE::pbem_seat_in_play() const {
  for (int32_t p = 0; p < m_total_players && p < static_cast<int32_t>(m_in_play.size()); ++p) {
    const PlayerConfig* s = seat(p);
    if (s && s->m_seat_type == SEAT_PBEM_HUMAN && m_in_play[static_cast<std::size_t>(p)]) return true;
  }
  return false;
}

int32_t GE::count_units(int32_t player) const {
  int32_t n = 0;
  for (const auto& [id, unit] : m_units)
    if (unit->m_owner == player) ++n;
  return n;
}

void GE::index_unit(std::unique_ptr<EngineUnit> unit) {
  const int32_t id = unit->id();
  // The raw pointer has to be stored first, since the next line moves the unit out of the local
  // variable.
  m_unit_order.put(id, unit.get());
  m_units[id] = std::move(unit);
}

namespace {

// The two drain flags of a unit: idle (no current order or an idle kind) and
// exploiting (Exploit Resources is current).
void drain_flags(const EngineUnit& unit, bool& idle, bool& exploiting) {
  const EngineOrder* order = unit.m_orders.current();
  idle = !order || is_idle_order_kind(order->m_kind);
  exploiting = order && order->m_kind == ORDER_EXPLOIT;
}

}  // namespace

EngineUnit* GE::register_unit(std::unique_ptr<EngineUnit> unit) {
  if (!m_gsi->m_rules.m_def_prod_spec || !m_unit_db.find_type(unit->m_specialty)) unit->m_specialty = BasicId();
  if (!m_gsi->m_rules.m_def_prod_eff) unit->m_prod_eff = 100;
  // Ownerless units (-1) drain nobody and are booked with no calculator.
  if (unit->m_owner != -1) {
    if (valid_player(unit->m_owner) && static_cast<std::size_t>(unit->m_owner) < m_dcalc.size()) {
      bool idle = false, exploiting = false;
      drain_flags(*unit, idle, exploiting);
      m_dcalc[static_cast<std::size_t>(unit->m_owner)]->add_unit(unit->m_type, idle, exploiting);
    } else {
      QASSERT(!"unit owner outside the players");
    }
  }
  EngineUnit* raw = unit.get();
  index_unit(std::move(unit));
  return raw;
}

void GE::forget_unit(EngineUnit* unit) {
  auto it = m_units.find(unit->id());
  if (it != m_units.end() && it->second.get() == unit) {
    // Ownership is given up without deleting, so the caller must already hold the unit by other
    // means. Neither the drain booking nor the level tables are touched here, unlike in
    // unregister_unit.
    it->second.release();
    m_units.erase(it);
    m_unit_order.drop(unit->id());
  }
}

std::unique_ptr<EngineUnit> GE::unregister_unit(EngineUnit* unit) {
  if (valid_player(unit->m_owner) && static_cast<std::size_t>(unit->m_owner) < m_dcalc.size()) {
    bool idle = false, exploiting = false;
    // The flags come from the order that is current now, not from the one at registration, so the
    // calculator must have been told of order changes in between.
    drain_flags(*unit, idle, exploiting);
    m_dcalc[static_cast<std::size_t>(unit->m_owner)]->remove_unit(unit->m_type, idle, exploiting);
  }
  std::unique_ptr<EngineUnit> owned;
  auto it = m_units.find(unit->id());
  if (it != m_units.end() && it->second.get() == unit) {
    owned = std::move(it->second);
    m_units.erase(it);
    m_unit_order.drop(unit->id());
  }
  // The level is not consulted: a unit with a location is taken out of all four level tables.
  if (!unit->m_loc.is_none()) {
    remove_orbit_unit(unit);
    remove_overflight_unit(unit);
    remove_ground_unit(unit);
    remove_sub_unit(unit);
    if (unit->m_type_info && unit->m_type_info->defensive_fire) unregister_defensive_fire(unit);
  }
  return owned;
}

// The interface's defaults; the round-robin engine overrides them.
int32_t GE::execute_turn_command(const Command&, EventQueue&) { return ENGINE_REFUSED; }
int32_t GE::move_step(EngineUnit*, int32_t, uint8_t, EventQueue&) { return ENGINE_IMPOSSIBLE; }
