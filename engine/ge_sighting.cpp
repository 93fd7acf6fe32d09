// The sighting scan: which squares a player explores and what it learns of them,
// and which enemy units its units spot, whenever units move, appear, change or
// die and at the start of the player's turn. What is learnt of squares goes out
// as location updates; what is spotted lives on as hard spots.
#include <algorithm>

#include "Source/map_events.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/relation_matrix.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// The target levels in the order a square is looked at.
constexpr int32_t kTargetLevels[] = {LEVEL_ORBITAL, LEVEL_OVERFLIGHT, LEVEL_SUB_GROUND, LEVEL_GROUND};
// The unit categories in the order a square is rescanned.
constexpr uint16_t kScanCategories[] = {LOC_GROUND, LOC_OVERFLIGHT, LOC_SUB, LOC_ORBIT};

// The result picks which of a spotter's scan ranges applies to this target: 0 for anything on the
// ground, 1 for what flies, 2 for orbit, 3 for below ground. A landed aircraft gives 0 and the
// same aircraft in flight gives 1. An orbital craft on the re-entry level also gives 1, so it is
// looked up as if it flew.
int32_t sight_type_of(const UnitType* type, int32_t level, bool landed) {
  if (!type) {
    QASSERT(0);
    return 0;
  }
  switch (type->class_info) {
    case UC_GROUND:
    case UC_LAND_ONLY:
    case UC_SEA_ONLY: return 0;
    case UC_AIR: return landed ? 0 : 1;
    case UC_ORBITAL: return level == LEVEL_REENTRY ? 1 : (level == LEVEL_ORBITAL ? 2 : 0);
    case UC_SUB_LEVEL: return level == LEVEL_SUB_GROUND ? 3 : 0;
    default: QASSERT(0); return 0;
  }
}

bool in_orbit_level(int32_t level) { return level == LEVEL_ORBITAL || level == LEVEL_REENTRY; }

// The rows of the weather table of sighting: may a spotter at one level see a
// target at another under this weather kind.
bool weather_row_allows(int32_t kind, int32_t spotter, int32_t target) {
  const bool s_orbit = in_orbit_level(spotter);
  const bool t_orbit = in_orbit_level(target);
  switch (kind) {
    case WEATHER_FOG:
      // In fog the high levels still see each other, in both directions, but nothing on or below
      // the ground. A ground spotter sees nothing, and one below ground sees just its own level.
      if (s_orbit || spotter == LEVEL_OVERFLIGHT) return t_orbit || target == LEVEL_OVERFLIGHT;
      if (spotter == LEVEL_GROUND) return false;
      return target == LEVEL_SUB_GROUND;
    case WEATHER_CLOUDS:
    case WEATHER_RAIN:
      if (s_orbit) return t_orbit;
      // Cloud and rain blind the overflight level completely, while ground and sub-ground spotters
      // go on seeing both of those levels. Orbit sees orbit alone.
      if (spotter == LEVEL_OVERFLIGHT) return false;
      return target == LEVEL_GROUND || target == LEVEL_SUB_GROUND;
    case WEATHER_HEAVY_STORMS:
      if (s_orbit) return t_orbit;
      if (spotter == LEVEL_SUB_GROUND) return target == LEVEL_SUB_GROUND;
      return false;
    case WEATHER_SOLAR_FLARES:
      if (s_orbit) return false;
      return target == LEVEL_OVERFLIGHT || target == LEVEL_GROUND || target == LEVEL_SUB_GROUND;
    // A weather kind without a row of its own hides nothing.
    default: return true;
  }
}

// The spotter's class suits the level it looks from.
bool suits_level(const UnitType& type, int32_t level) {
  // Ground and air types are both accepted on the ground and overflight levels, so a landed
  // aircraft passes. Orbital and sub-level types must be on their own levels, and an unknown level
  // suits nobody.
  if (in_orbit_level(level)) return type.is_orbital();
  if (level == LEVEL_OVERFLIGHT || level == LEVEL_GROUND) return type.is_ground_level() || type.is_air();
  if (level == LEVEL_SUB_GROUND) return type.is_sub_level();
  return false;
}

}  // namespace

int32_t GE::sight_type(const EngineUnit& unit) const {
  return sight_type_of(unit.m_type_info, unit.m_level, unit.m_landed);
}

// Works from what the player remembers, not from the live unit. The two can differ, for example
// when an aircraft has landed since it was spotted, which is why sight_target tests the spot and
// the unit separately.
int32_t GE::spot_sight_type(const HardSpot& spot) const {
  return sight_type_of(m_unit_db.find_type(spot.m_type), spot.m_level, spot.m_landed);
}

// Selection 0 switches the weather off, 2 asks for the weather of the given square, and any other
// value reads the one record kept under kNoLoc for the whole map. Wherever no record is found,
// sight is allowed.
bool GE::weather_allows_sight(int32_t spotter_level, int32_t target_level, MapLoc loc) const {
  const int32_t selection = m_gsi->m_rules.m_def_weather_sel;
  if (selection == 0 || !m_map) return true;
  WeatherRecord record;
  if (selection == 2) {
    if (!valid_loc(loc) || !m_map->weather_at(loc, record)) return true;
  } else if (!m_map->weather_at(kNoLoc, record)) {
    return true;
  }
  return weather_row_allows(record.m_current, spotter_level, target_level);
}

// The list is replaced, not extended, so callers can reuse one vector for many centres. It covers
// a full square of steps, at most 25 entries for radius 2, so callers that need the exact range
// must still test the distance. A negative radius, such as the -1 that stands for no range, gives
// an empty list.
void GE::squares_within(MapLoc centre, int32_t radius, std::vector<MapLoc>& out) const {
  out.clear();
  if (radius < 0 || !valid_loc(centre)) return;
  // A radius wider than the map adds nothing new beyond the map's own size.
  const int32_t span = std::max(m_map->width(), m_map->height());
  if (radius > span) radius = span;
  // The map's own step rule, inline: every move and sighting change asks for these squares.
  const int32_t width = m_map->width(), height = m_map->height();
  const bool wrap_x = m_map->x_wrap(), wrap_y = m_map->y_wrap();
  out.reserve(static_cast<std::size_t>(2 * radius + 1) * static_cast<std::size_t>(2 * radius + 1));
  for (int32_t dy = radius; dy >= -radius; --dy) {
    for (int32_t dx = -radius; dx <= radius; ++dx) {
      MapLoc loc = centre;
      if (step_loc(loc, dx, dy, width, height, wrap_x, wrap_y)) out.push_back(loc);
    }
  }
}

// The range depends on the spotter's type and level and on the target's type and sight type. -1
// means the target can't be seen at all. Otherwise the limit is inclusive: a range of 3 reaches a
// target at distance 3 but not at 4.
bool GE::in_scan_range(BasicId type, int32_t mode, MapLoc from, const EngineUnit& unit) const {
  const int32_t range = m_unit_db.scan_range(type, mode, unit.m_type, sight_type(unit));
  return range != -1 && range >= distance(from, unit.m_loc);
}

bool GE::spot_in_scan_range(BasicId type, int32_t mode, MapLoc from, const HardSpot& spot) const {
  const int32_t range = m_unit_db.scan_range(type, mode, spot.m_type, spot_sight_type(spot));
  return range != -1 && range >= distance(from, spot.m_loc);
}

// Compares the real square with what the player's grid remembers, brings the grid's flags up to
// date and adds the square to the event when there is something to tell. True means the square was
// added. A player without a grid has nothing to compare with, so each valid look is reported.
bool GE::update_square_view(BasicId type, int32_t level, int32_t player, MapLoc loc, LocationUpdateEvent& event) {
  if (player == -1 || !valid_player(player) || !valid_loc(loc)) return false;
  const UnitType* spotter = m_unit_db.find_type(type);
  if (!spotter || !suits_level(*spotter, level)) return false;
  const auto p = static_cast<std::size_t>(player);
  PlayerViewGrid* grid = p < m_view_grids.size() ? m_view_grids[p].get() : nullptr;

  bool changed = false;
  const MapMine* mine = m_map->mine_at(loc);
  // Says whether this look tells the player anything about mines: the spotter scans for them, the
  // mine is the player's own, or there is no grid. When it holds, the square counts as changed
  // even if the mine flag was already right, so a mine scanner reports every square it looks at.
  const bool mine_valid = spotter->scans_mines || (mine && mine->m_owner == player) || !grid;
  if (mine_valid) {
    if (grid) {
      if (mine)
        grid->set(loc, VIEW_MINE_KNOWN);
      else
        grid->clear(loc, VIEW_MINE_KNOWN);
    }
    changed = true;
  }
  const int32_t amount = m_map->resource_amount(loc);
  if (grid) {
    // No remembered entry counts as an amount of 0. With 50 remembered and 30 on the map the
    // square has changed; with 0 left the known flag is cleared as well. The remembered amount
    // itself is just read here, not updated.
    int32_t remembered = 0;
    if (p < m_resource_memory.size()) {
      auto it = m_resource_memory[p].find(loc.key());
      if (it != m_resource_memory[p].end()) remembered = it->second;
    }
    if (amount != remembered) {
      if (amount != 0)
        grid->set(loc, VIEW_RESOURCE_KNOWN);
      else
        grid->clear(loc, VIEW_RESOURCE_KNOWN);
      changed = true;
    }
    const bool road = m_map->has_road(loc);
    if (road != grid->test(loc, VIEW_ROAD_KNOWN)) {
      if (road)
        grid->set(loc, VIEW_ROAD_KNOWN);
      else
        grid->clear(loc, VIEW_ROAD_KNOWN);
      changed = true;
    }
    const bool waste = m_map->is_wasteland(loc);
    if (waste != grid->test(loc, VIEW_WASTELAND_KNOWN)) {
      if (waste)
        grid->set(loc, VIEW_WASTELAND_KNOWN);
      else
        grid->clear(loc, VIEW_WASTELAND_KNOWN);
      changed = true;
    }
    // A first look goes out even if the square is bare, because exploring it is news in itself.
    // After that, a square without changes is left out of the event.
    if (grid->is_explored(loc) && !changed) return false;
    grid->set_explored(loc);
  }
  // The presence flag is masked by mine_valid, so a mine the spotter can't detect goes out as
  // unknown and its existence isn't given away.
  event.add_square(loc, m_map->terrain_at(loc), m_map->has_road(loc), amount, mine_valid, mine_valid && mine,
                   m_map->is_wasteland(loc));
  return true;
}

void GE::explore_around(BasicId type, int32_t level, int32_t owner, MapLoc loc, EventQueue& sink,
                        EventQueue& partner_sink) {
  const UnitType* spotter = m_unit_db.find_type(type);
  if (!spotter || !valid_player(owner) || !valid_loc(loc)) return;
  if (spotter->is_orbital() && !in_orbit_level(level)) return;
  if (spotter->is_sub_level() && level != LEVEL_SUB_GROUND) return;
  std::vector<MapLoc> squares;
  // Exploring uses the type's basic ground range, whereas the sightings use ranges that depend on
  // the target. The two radii may differ, so callers gather squares separately for each.
  squares_within(loc, spotter->base_scan[SIGHT_GROUND], squares);
  auto event = std::make_unique<LocationUpdateEvent>(owner);
  for (MapLoc q : squares) update_square_view(type, level, owner, q, *event);
  if (event->size() == 0) return;
  // The owner's event goes first; the partners' copies follow it.
  std::vector<std::unique_ptr<LocationUpdateEvent>> copies;
  for (int32_t p = 0; p < m_total_players; ++p) {
    if (p == owner || static_cast<std::size_t>(p) >= m_in_play.size() || !m_in_play[static_cast<std::size_t>(p)])
      continue;
    if (!m_relations || !m_relations->shares_exploration(owner, p)) continue;
    // The partners get the squares the owner learnt, and their own grids aren't consulted or
    // changed here. The copies must be made before the owner's event is moved into the queue
    // below.
    auto copy = std::make_unique<LocationUpdateEvent>(*event);
    copy->m_player = p;
    copies.push_back(std::move(copy));
  }
  queue_event(std::move(event), sink);
  for (auto& copy : copies) queue_event(std::move(copy), partner_sink);
}

// Settles one level of one square. The unit is what stands there now, the spot is what the player
// remembers, and either may be null. True means a new spot was made; updating or removing an old
// one gives false.
bool GE::sight_target(BasicId type, int32_t mode, MapLoc from, int32_t player, EngineUnit* unit, HardSpot* spot,
                      EventQueue& sink, EventQueue& partner_sink) {
  if (unit && spot && assert_switch_on()) {
    // Consistency only: the spot and the unit were looked up at one level.
    if (!in_orbit_level(spot->m_level) && spot->m_level != unit->m_level)
      show_assertion("hs->m_level == aunit->m_level", __FILE__, __LINE__);
    else if (in_orbit_level(spot->m_level) && !unit->in_orbit())
      show_assertion("hs->in_orbit() && aunit->in_orbit()", __FILE__, __LINE__);
  }
  const bool pass_on = ally_spot_on();
  if (spot) {
    if (!weather_allows_sight(mode, spot->m_level, from)) return false;
    const int32_t level = spot->m_level;
    const MapLoc loc = spot->m_loc;
    if (!spot_in_scan_range(type, mode, from, *spot)) {
      // The remembered target is out of range, so an empty square proves nothing and the spot
      // stays. If the live unit can be seen all the same, the old spot gives way to a new one.
      if (!unit || !in_scan_range(type, mode, from, *unit)) return false;
      remove_hard_spot(level, spot->m_owner, loc, player, sink, partner_sink, pass_on);
      make_hard_spot(unit, player, false, sink, partner_sink, pass_on);
      return true;
    }
    // The spot was within range and nothing stands there now, so the memory is out of date and
    // goes.
    if (!unit) {
      remove_hard_spot(level, spot->m_owner, loc, player, sink, partner_sink, pass_on);
      return false;
    }
    // The same type at the same place is taken as the same sighting and updated in place, without
    // comparing unit ids.
    if (unit->m_type == spot->m_type) {
      update_hard_spot(player, spot, unit, sink, partner_sink, pass_on);
      return false;
    }
    // Another type stands there now. Once the old spot is gone, the unit must pass the weather and
    // range tests below like one never seen, so the player may end up with no spot here.
    remove_hard_spot(level, spot->m_owner, loc, player, sink, partner_sink, pass_on);
  }
  if (!unit || !weather_allows_sight(mode, unit->m_level, from)) return false;
  if (!in_scan_range(type, mode, from, *unit)) return false;
  make_hard_spot(unit, player, false, sink, partner_sink, pass_on);
  return true;
}

bool GE::sightings_at(BasicId type, int32_t mode, MapLoc from, int32_t player, MapLoc target, EventQueue& sink,
                      EventQueue& partner_sink) {
  if (player == -1 || !valid_player(player) || !valid_loc(target) || !valid_loc(from)) return false;
  // The type's widest range at this level is a cheap first test that spares the lookups on all
  // four levels. The range against the actual target is tested later in sight_target.
  const int32_t range = m_unit_db.max_scan_range(type, mode);
  if (range == -1 || range < distance(from, target)) return false;
  bool spotted = false;
  for (int32_t level : kTargetLevels) {
    // Asks for the weather over the target square, while sight_target asks again for the spotter's
    // square. With weather per square both must allow the sight. A level skipped here keeps
    // whatever spot it had.
    if (!weather_allows_sight(mode, level, target)) continue;
    EngineUnit* unit = nullptr;
    switch (level) {
      case LEVEL_ORBITAL: unit = orbit_unit_at(target); break;
      case LEVEL_OVERFLIGHT: unit = overflight_unit_at(target); break;
      case LEVEL_SUB_GROUND: unit = sub_unit_at(target); break;
      default: unit = ground_unit_at(target); break;
    }
    HardSpot* spot = spot_at_level(level, target, player);
    // A player needs no spot of its own unit, so one left at this level is removed and the level
    // is done.
    if (unit && unit->m_owner == player) {
      if (spot) remove_hard_spot(spot->m_level, spot->m_owner, target, player, sink, partner_sink, ally_spot_on());
      continue;
    }
    if (sight_target(type, mode, from, player, unit, spot, sink, partner_sink)) spotted = true;
  }
  return spotted;
}

// The mark on the unit is set when it makes a new spot and isn't cleared here, so it lasts over a
// whole run of squares.
void GE::check_sightings_from_unit(EngineUnit* unit, MapLoc loc, EventQueue& sink, EventQueue& partner_sink) {
  if (!unit || !hosts_allow_scan(*unit)) return;
  if (sightings_at(unit->m_type, unit->m_level, unit->m_loc, unit->m_owner, loc, sink, partner_sink))
    unit->m_spotted = true;
}

void GE::scan_after_move(EngineUnit* unit, EventQueue& sink, EventQueue& partner_sink) {
  if (!unit || !hosts_allow_scan(*unit) || !valid_loc(unit->m_loc)) return;
  explore_around(unit->m_type, unit->m_level, unit->m_owner, unit->m_loc, sink, partner_sink);
  const int32_t range = m_unit_db.max_scan_range(unit->m_type, unit->m_level);
  // A type without any scan range has still explored its surroundings by now; just the search for
  // units is skipped.
  if (range == -1) return;
  std::vector<MapLoc> squares;
  squares_within(unit->m_loc, range, squares);
  for (MapLoc q : squares) check_sightings_from_unit(unit, q, sink, partner_sink);
}

void GE::scan_player_units(int32_t player, EventQueue& sink) {
  // Scans change no unit table, so the map may be walked as it stands.
  for (auto& [id, unit] : m_units)
    if (unit->m_owner == player) scan_after_move(unit.get(), sink, sink);
}

// Looks from a place on behalf of a type, with no unit needed. So there is no test of hosts and no
// unit is marked as having spotted something. Owner and partner events share the one queue.
void GE::scan_from(BasicId type, int32_t level, int32_t owner, MapLoc loc, EventQueue& sink) {
  if (m_gsi->m_rules.m_def_exp_mode == 4 || !valid_loc(loc)) return;
  explore_around(type, level, owner, loc, sink, sink);
  const int32_t range = m_unit_db.max_scan_range(type, level);
  if (range == -1) return;
  std::vector<MapLoc> squares;
  squares_within(loc, range, squares);
  for (MapLoc q : squares) sightings_at(type, level, loc, owner, q, sink, sink);
}

void GE::rescan_by_category(uint16_t bit, MapLoc from, MapLoc changed, EventQueue& sink) {
  if (!valid_loc(from) || !valid_loc(changed) || !square_has(bit, from)) return;
  UnitLocationTable* table = table_of_bit(bit);
  if (!table) return;
  // The units are copied out of the table first, so the loop below holds no iterators into it
  // while sightings are handled.
  std::vector<EngineUnit*> units;
  auto [first, last] = table->equal_range(from.key());
  for (auto it = first; it != last; ++it) units.push_back(it->second);
  const int32_t dist = distance(from, changed);
  for (EngineUnit* unit : units) {
    if (!hosts_allow_scan(*unit)) continue;
    const UnitType* type = unit->m_type_info;
    // Learning about the square itself needs the basic ground range. Spotting units on it has its
    // own range test, so the call below is made even when this one fails.
    if (type && type->base_scan[SIGHT_GROUND] >= dist && valid_player(unit->m_owner)) {
      auto event = std::make_unique<LocationUpdateEvent>(unit->m_owner);
      if (update_square_view(unit->m_type, unit->m_level, unit->m_owner, changed, *event))
        queue_event(std::move(event), sink);
    }
    check_sightings_from_unit(unit, changed, sink, sink);
  }
}

void GE::scan_square(MapLoc loc, EventQueue& sink) {
  if (!valid_loc(loc)) return;
  if (m_gsi->m_rules.m_def_exp_mode == 4) {
    mirror_square(loc, sink);
    return;
  }
  // The search runs backwards from the change: a unit able to notice it must stand within the
  // largest scan range, so just the squares that close are visited and their units made to look
  // again.
  const int32_t range = m_unit_db.largest_scan_range;
  if (range == -1) return;
  std::vector<MapLoc> squares;
  squares_within(loc, range, squares);
  for (MapLoc s : squares) {
    // Most squares round a change hold no unit: nothing there to rescan.
    if (square_categories(s) == 0) continue;
    for (uint16_t bit : kScanCategories) rescan_by_category(bit, s, loc, sink);
  }
}

// Works in two passes. First each current spot of the player loses its mark and its square is
// noted, then the player's own units near those squares look at them again. The squares are
// collected beforehand because the rescan can add and remove spots in the very maps walked here.
void GE::refresh_player_spots(int32_t player, EventQueue& sink, EventQueue& partner_sink) {
  if (player == -1 || !valid_player(player)) return;
  const auto p = static_cast<std::size_t>(player);
  std::vector<MapLoc> listed;
  for (std::vector<HardSpotMap>* maps :
       {&m_hardspot_maps, &m_hardspot_maps_ovflt, &m_hardspot_maps_orbit, &m_hardspot_maps_sub}) {
    if (p >= maps->size()) continue;
    for (auto& [key, spot] : (*maps)[p]) {
      if (!spot || !spot->m_current) continue;
      spot->m_current = false;
      listed.push_back(spot->m_loc);
    }
  }
  const int32_t range = m_unit_db.largest_scan_range;
  // With no scan range anywhere nothing is looked at again, and the spots stay marked as not
  // current.
  if (range == -1) return;
  std::vector<MapLoc> squares;
  std::vector<EngineUnit*> units;
  for (MapLoc q : listed) {
    squares_within(q, range, squares);
    for (MapLoc s : squares) {
      for (uint16_t bit : kScanCategories) {
        if (!square_has(bit, s)) continue;
        const UnitLocationTable* table = table_of_bit(bit);
        units.clear();
        auto [first, last] = table->equal_range(s.key());
        for (auto it = first; it != last; ++it)
          if (it->second->m_owner == player) units.push_back(it->second);
        for (EngineUnit* unit : units) check_sightings_from_unit(unit, q, sink, partner_sink);
      }
    }
  }
}

// Matches by unit id among current spots only, so one merely remembered isn't found. The search
// goes on after a match to notice a second one, which is asserted when the switch is on; the first
// match is returned either way.
HardSpot* GE::find_in_sight_spot(int32_t player, const EngineUnit& unit) const {
  if (!valid_player(player)) return nullptr;
  const auto p = static_cast<std::size_t>(player);
  struct Named {
    const std::vector<HardSpotMap>* maps;
    const char* double_spot;
  };
  const Named searched[] = {{&m_hardspot_maps, "DOUBLESPOT_GRND"},
                            {&m_hardspot_maps_ovflt, "DOUBLESPOT_OF"},
                            {&m_hardspot_maps_orbit, "DOUBLESPOT_ORB"},
                            {&m_hardspot_maps_sub, "DOUBLESPOT_SUB"}};
  HardSpot* found = nullptr;
  for (const Named& named : searched) {
    if (p >= named.maps->size()) continue;
    for (const auto& [key, spot] : (*named.maps)[p]) {
      if (!spot || !spot->m_current || spot->m_unit_id != unit.id()) continue;
      if (found) {
        if (assert_switch_on()) show_assertion(named.double_spot, __FILE__, __LINE__);
        return found;
      }
      found = spot.get();
    }
  }
  return found;
}

bool GE::player_sees_unit(const EngineUnit& unit, int32_t player) const {
  // Player -1 stands for a viewer who sees everything, and an owner sees its own units without a
  // spot.
  if (player == -1 || unit.m_owner == player) return true;
  return find_in_sight_spot(player, unit) != nullptr;
}

void GE::clear_in_sight(const EngineUnit& unit) {
  for (int32_t p = 0; p < m_total_players; ++p) {
    if (p == unit.m_owner) continue;
    // The spot stays in its map as a memory, but find_in_sight_spot no longer returns it, so later
    // updates by unit id pass it by.
    if (HardSpot* spot = find_in_sight_spot(p, unit)) spot->m_current = false;
  }
}

void GE::refresh_spots_of(EngineUnit* unit, EventQueue& sink) {
  if (!unit) return;
  const bool pass_on = ally_spot_on();
  for (int32_t p = 0; p < m_total_players; ++p) {
    if (p == unit->m_owner || static_cast<std::size_t>(p) >= m_in_play.size() ||
        !m_in_play[static_cast<std::size_t>(p)])
      continue;
    if (HardSpot* spot = find_in_sight_spot(p, *unit)) update_hard_spot(p, spot, unit, sink, sink, pass_on);
  }
}

// Unlike refresh_spots_of, this doesn't skip players who are out of play. Only current spots are
// removed; a spot no longer current stays until its square is scanned again.
void GE::spots_of_dead_unit(EngineUnit* unit, int32_t reason, int32_t actor, const char* name, EventQueue& sink) {
  if (!unit) return;
  const bool pass_on = ally_spot_on();
  for (int32_t p = 0; p < m_total_players; ++p) {
    if (p == unit->m_owner) continue;
    HardSpot* spot = find_in_sight_spot(p, *unit);
    if (!spot) continue;
    remove_hard_spot_reported(spot->m_level, unit->m_owner, spot->m_loc, p, reason, actor, name, sink, sink,
                              pass_on);
  }
}

void GE::respot_unit(EngineUnit* unit, int32_t player, EventQueue& sink) {
  if (player == -1 || !unit || !valid_player(player) || !valid_loc(unit->m_loc)) return;
  const bool pass_on = ally_spot_on();
  if (HardSpot* spot = find_in_sight_spot(player, *unit)) {
    update_hard_spot(player, spot, unit, sink, sink, pass_on);
    return;
  }
  HardSpot* there = spot_at_level(unit->m_level, unit->m_loc, player);
  // A carried unit shares its host's square, and a spot already showing that host is left in place
  // instead of being replaced by the cargo.
  if (there && unit->m_my_host && there->m_unit_id == unit->m_my_host->id()) return;
  // Any other spot on this level of the square is cleared first, so the new one doesn't join an
  // old one in the same place.
  if (there) remove_hard_spot(there->m_level, there->m_owner, unit->m_loc, player, sink, sink, pass_on);
  make_hard_spot(unit, player, false, sink, sink, pass_on);
}
