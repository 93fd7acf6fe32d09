// Hard spots: what each player knows of other players' units, one record per
// player, level group and square. Every creation, change and removal is told to
// the holder at once, so that the client's sightings mirror these records. The
// holder knows a spot only by the spot's own id, never by the unit's.
#include <utility>

#include "Source/game_unit.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/relation_matrix.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace {

// The map array and square bit of a level group; null for a level outside 0..4.
struct LevelGroup {
  std::vector<HardSpotMap>* maps = nullptr;
  // One bit serves all players: it says that somebody holds a spot of this group on the square,
  // not who.
  uint16_t bit = 0;
};

// Orbit and re-entry share one map and one bit, so a player can hold only one spot for the two
// levels together on a square.
LevelGroup level_group(GE& ge, int32_t level) {
  switch (level) {
    case LEVEL_ORBITAL:
    case LEVEL_REENTRY: return {&ge.m_hardspot_maps_orbit, HS_ORBIT};
    case LEVEL_OVERFLIGHT: return {&ge.m_hardspot_maps_ovflt, HS_OVERFLIGHT};
    case LEVEL_GROUND: return {&ge.m_hardspot_maps, HS_GROUND};
    case LEVEL_SUB_GROUND: return {&ge.m_hardspot_maps_sub, HS_SUB};
    default: return {};
  }
}

// Reads the spot alone and not the unit behind it, so whatever was blanked in the spot, such as an
// anonymous owner or name, stays hidden from the holder as well.
std::unique_ptr<GameUnit> sighting_of(const HardSpot& spot, int32_t holder) {
  return std::make_unique<GameUnit>(holder, spot.m_type, spot.m_level, spot.m_owner, spot.m_loc, spot.id(),
                                    spot.m_turn_seen, spot.m_name.get(), spot.m_landed, spot.m_prod_text.get(),
                                    spot.m_prod_eff, spot.m_specialty.Value(), spot.m_capital, spot.m_important,
                                    spot.m_dug_in);
}

// An assertion whose text is the given one (the check it stands for).
void assert_text(const char* text) {
  if (assert_switch_on()) show_assertion(text, __FILE__, __LINE__);
}

// Rule 3 shows every name, rule 2 only those of city types, and other rules none. Under rule 2 a
// missing type counts as no city.
bool names_shown(int32_t sight_rule, const UnitType* type) {
  return sight_rule == 3 || (sight_rule == 2 && type && type->is_city_type);
}

// Tests the square's bit before the player's map, so squares without any spot of the group need no
// lookup. A set bit may come from another player's spot, hence the second test. An entry without a
// spot raises an assertion with the caller's text and gives null.
HardSpot* find_spot(const GE& ge, const std::vector<HardSpotMap>& maps, uint16_t bit, MapLoc loc, int32_t player,
                    const char* check) {
  if (!ge.valid_player(player) || static_cast<std::size_t>(player) >= maps.size()) return nullptr;
  if (!ge.square_has(bit, loc)) return nullptr;
  const HardSpotMap& map = maps[static_cast<std::size_t>(player)];
  auto it = map.find(loc.key());
  if (it == map.end()) return nullptr;
  if (!it->second) {
    assert_text(check);
    return nullptr;
  }
  return it->second.get();
}

}  // namespace

// The map keeps ownership of the spot returned by this and the three lookups below; the pointer is
// dead once that spot is removed or replaced.
HardSpot* GE::ground_spot_at(MapLoc loc, int32_t player) const {
  return find_spot(*this, m_hardspot_maps, HS_GROUND, loc, player, "hs && ii != m_hardspot_maps[player].end()");
}
HardSpot* GE::overflight_spot_at(MapLoc loc, int32_t player) const {
  return find_spot(*this, m_hardspot_maps_ovflt, HS_OVERFLIGHT, loc, player, "hs");
}
HardSpot* GE::orbit_spot_at(MapLoc loc, int32_t player) const {
  return find_spot(*this, m_hardspot_maps_orbit, HS_ORBIT, loc, player, "hs");
}
HardSpot* GE::sub_spot_at(MapLoc loc, int32_t player) const {
  return find_spot(*this, m_hardspot_maps_sub, HS_SUB, loc, player, "hs");
}

// A player of -1, a negative level or an unknown one gives null without an assertion, so callers
// may ask without checking first.
HardSpot* GE::spot_at_level(int32_t level, MapLoc loc, int32_t player) const {
  if (player == -1 || level < 0) return nullptr;
  switch (level) {
    case LEVEL_ORBITAL:
    case LEVEL_REENTRY: return orbit_spot_at(loc, player);
    case LEVEL_OVERFLIGHT: return overflight_spot_at(loc, player);
    case LEVEL_GROUND: return ground_spot_at(loc, player);
    case LEVEL_SUB_GROUND: return sub_spot_at(loc, player);
    default: return nullptr;
  }
}

bool GE::ally_spot_on() const { return m_gsi->m_def_ally_spot; }

// Lists the players who are to hear what holder sees. The spotted owner is left out, since players
// hold no spots of their own units. Without relations there are no partners.
std::vector<int32_t> GE::spotting_partners(int32_t holder, int32_t spotted_owner) const {
  std::vector<int32_t> out;
  if (!valid_player(holder) || !m_relations) return out;
  for (int32_t q = 0; q < m_total_players; ++q) {
    if (q == holder || q == spotted_owner) continue;
    // m_in_play may be shorter than the player count; a player beyond its end counts as out of
    // play.
    if (static_cast<std::size_t>(q) >= m_in_play.size() || !m_in_play[static_cast<std::size_t>(q)]) continue;
    if (m_relations->shares_spotting(holder, q)) out.push_back(q);
  }
  return out;
}

// Takes ownership of the spot and keeps three things in step: the record in the map, the bit on
// the square and the sighting event for the holder. A bad player, square or level raises an
// assertion and drops the spot.
void GE::add_hard_spot(std::unique_ptr<HardSpot> spot, int32_t player, EventQueue& sink) {
  if (!spot || !valid_player(player) || !valid_loc(spot->m_loc)) {
    QASSERT(0);
    return;
  }
  const LevelGroup group = level_group(*this, spot->m_level);
  if (!group.maps || static_cast<std::size_t>(player) >= group.maps->size()) {
    QASSERT(0);
    return;
  }
  HardSpotMap& map = (*group.maps)[static_cast<std::size_t>(player)];
  // Copied because spot is empty once the map owns it, while the square index below still needs
  // the location.
  const MapLoc loc = spot->m_loc;
  auto it = map.find(loc.key());
  if (it != map.end()) {
    // Every caller removes first. Should one not, the old spot goes with its
    // removal told, so that the client never keeps a sighting the engine lost.
    assert_text("LOST_SIGHT");
    if (it->second) queue_event(std::make_unique<SightingLostEvent>(player, it->second->id()), sink);
    map.erase(it);
  }
  const HardSpot& added = *spot;
  auto event = std::make_unique<SightingEvent>(player, *sighting_of(added, player));
  map[loc.key()] = std::move(spot);
  uint16_t& word = m_square_categories[static_cast<std::size_t>(square_index(loc))];
  // Adds the group's bit and leaves those of other groups alone. Without it find_spot would answer
  // null although the record is in the map.
  word = static_cast<uint16_t>(word | group.bit);
  queue_event(std::move(event), sink);
}

void GE::make_hard_spot(EngineUnit* unit, int32_t player, bool anonymous, EventQueue& sink, EventQueue& partner_sink,
                        bool pass_on) {
  if (player == -1 || !unit) return;
  if (!valid_player(player) || !valid_loc(unit->m_loc)) {
    QASSERT(0);
    return;
  }
  auto spot = std::make_unique<HardSpot>(*unit, m_turn, m_gsi->m_rules.m_def_sight_rule, m_unit_db);
  if (anonymous) {
    // Shown as neutral and out of sight until a unit of the player sees it.
    spot->m_owner = -1;
    spot->m_capital = false;
    spot->m_current = false;
    spot->m_name = OwnedString();
  }
  // Read after the blanking above and before the spot is handed over. An anonymous spot gives -1
  // here, which skips the shares_reveal test, while the partner list still uses the unit's real
  // owner.
  const int32_t spotted_owner = spot->m_owner;
  const int32_t level = spot->m_level;
  const MapLoc loc = spot->m_loc;
  add_hard_spot(std::move(spot), player, sink);

  if (!pass_on) return;
  if (spotted_owner != -1 && m_relations && m_relations->shares_reveal(player, spotted_owner)) return;
  // Partners are told with pass_on false, so news travels one step only. Two players who share
  // with each other would otherwise keep passing it back and forth.
  for (int32_t q : spotting_partners(player, unit->m_owner)) {
    HardSpot* theirs = spot_at_level(level, loc, q);
    // A partner who already holds this very unit gets an update. A record of another unit is
    // removed first, because add_hard_spot expects an empty place.
    if (theirs && theirs->m_unit_id == unit->id()) {
      update_hard_spot(q, theirs, unit, partner_sink, partner_sink, false);
      continue;
    }
    if (theirs) remove_hard_spot(level, theirs->m_owner, loc, q, partner_sink, partner_sink, false);
    make_hard_spot(unit, q, anonymous, partner_sink, partner_sink, false);
  }
}

// Copies into the spot what the unit shows now and sends one update with the flagged fields, or
// nothing if no field differs. Partners are told only when something changed for this player.
void GE::update_hard_spot(int32_t player, HardSpot* spot, EngineUnit* unit, EventQueue& sink, EventQueue& partner_sink,
                          bool pass_on) {
  if (!spot || !unit || !valid_player(player)) return;
  // A frame of its own: this update may run in the middle of another report.
  push_dirty();
  clear_dirty();
  bool changed = false;
  // Neither this flag nor the unit id below sets changed, so a difference in these alone sends
  // nothing.
  spot->m_current = true;
  if (spot->m_unit_id != unit->id()) spot->m_unit_id = unit->id();
  // Each field the unit shows that differs is copied and flagged.
  auto sync = [&](auto& field, const auto& value, int flag) {
    if (field == value) return;
    field = value;
    mark_dirty(flag);
    changed = true;
  };
  sync(spot->m_type, unit->m_type, UPDATE_TYPE);
  // The turn counts as a change too: a spot last seen in turn 7 is sent at its first update in
  // turn 8, while a second one in that turn sends nothing unless another field differs.
  sync(spot->m_turn_seen, m_turn, UPDATE_SEEN_TURN);
  sync(spot->m_owner, unit->m_owner, UPDATE_OWNER);
  sync(spot->m_prod_eff, unit->m_prod_eff, UPDATE_PROD_EFF);
  sync(spot->m_specialty, unit->m_specialty, UPDATE_SPECIALTY);
  sync(spot->m_capital, unit->m_capital, UPDATE_CAPITAL);
  sync(spot->m_dug_in, unit->m_dug_in, UPDATE_DUG_IN);
  OwnedString text = unit->production_text(m_unit_db);
  if (!(text == spot->m_prod_text)) {
    spot->m_prod_text = std::move(text);
    mark_dirty(UPDATE_PROD_TEXT);
    changed = true;
  }
  const bool shown = names_shown(m_gsi->m_rules.m_def_sight_rule, unit->m_type_info);
  // A missing name is filled in if names are shown, and a differing one is replaced or dropped. A
  // name that still matches the unit's stays, even where names are not shown.
  if (!spot->m_name.get()) {
    if (shown && unit->m_name.get()) {
      spot->m_name = unit->m_name;
      mark_dirty(UPDATE_NAME);
      changed = true;
    }
  } else if (!(spot->m_name == unit->m_name)) {
    if (shown) {
      spot->m_name = unit->m_name;
      mark_dirty(UPDATE_NAME);
      changed = true;
    } else {
      // The name is no longer shown; dropping it alone sends nothing.
      spot->m_name = OwnedString();
      mark_dirty(UPDATE_NAME);
    }
  }
  if (changed) emit_unit_update(*spot, player, sink);
  // Brings back the flags of the report that was under way when this update began; each push needs
  // its pop before returning.
  pop_dirty();

  if (!pass_on || !changed) return;
  const int32_t level = spot->m_level;
  const MapLoc loc = spot->m_loc;
  for (int32_t q : spotting_partners(player, unit->m_owner)) {
    HardSpot* theirs = spot_at_level(level, loc, q);
    if (theirs && theirs->m_unit_id == unit->id()) {
      update_hard_spot(q, theirs, unit, partner_sink, partner_sink, false);
      continue;
    }
    if (theirs) remove_hard_spot(level, theirs->m_owner, loc, q, partner_sink, partner_sink, false);
    make_hard_spot(unit, q, false, partner_sink, partner_sink, false);
  }
}

namespace {

// The removal of one player's spot; the report is a death report when reason
// is given (reason >= 0).
struct RemovalReport {
  // The default of -1 makes the removal a plain loss of sight; 0 or more makes it a death.
  int32_t reason = -1;
  int32_t actor = -1;
  // Not owned: it must stay valid until the events for the holder and the partners have been
  // built.
  const char* name = nullptr;
};

// Removes one record, tells its holder and refreshes the square's bit. The record must exist,
// since a missing one raises an assertion and sends nothing; callers therefore look it up first
// where it may be absent.
void remove_spot_of(GE& ge, int32_t level, MapLoc loc, int32_t player, const RemovalReport& report,
                    EventQueue& sink) {
  const LevelGroup group = level_group(ge, level);
  if (!group.maps) {
    QASSERT(0);
    return;
  }
  if (!ge.valid_player(player) || !ge.valid_loc(loc) || static_cast<std::size_t>(player) >= group.maps->size()) {
    QASSERT(0);
    return;
  }
  HardSpotMap& map = (*group.maps)[static_cast<std::size_t>(player)];
  auto it = map.find(loc.key());
  if (it == map.end()) {
    QASSERT(0);
    return;
  }
  // Moved out before the erase so that the spot's id can still be read for the event; an empty
  // entry is reported with id -1.
  std::unique_ptr<HardSpot> spot = std::move(it->second);
  map.erase(it);
  const int32_t id = spot ? spot->id() : -1;
  if (report.reason >= 0)
    ge.queue_event(std::make_unique<SightingDeathEvent>(player, id, report.reason, report.actor, report.name), sink);
  else
    ge.queue_event(std::make_unique<SightingLostEvent>(player, id), sink);
  spot.reset();
  // Other players may still hold spots of this group here, so the bit is refreshed from the whole
  // array. The erase has to come first, or the removed record would still count.
  ge.refresh_hard_spot_bit(*group.maps, loc, group.bit);
}

void remove_and_pass_on(GE& ge, int32_t level, int32_t spotted_owner, MapLoc loc, int32_t player,
                        const RemovalReport& report, EventQueue& sink, EventQueue& partner_sink, bool pass_on) {
  remove_spot_of(ge, level, loc, player, report, sink);
  if (!pass_on) return;
  // When the spotted owner and the player share reveals, the removal stays with this player, as
  // make_hard_spot does for new spots.
  if (spotted_owner != -1 && ge.valid_player(player) && ge.m_relations &&
      ge.m_relations->shares_reveal(spotted_owner, player))
    return;
  // A partner without a spot here is skipped, because remove_spot_of asserts on a missing record.
  for (int32_t q : ge.spotting_partners(player, spotted_owner))
    if (ge.spot_at_level(level, loc, q)) remove_spot_of(ge, level, loc, q, report, partner_sink);
}

}  // namespace

void GE::remove_hard_spot(int32_t level, int32_t spotted_owner, MapLoc loc, int32_t player, EventQueue& sink,
                          EventQueue& partner_sink, bool pass_on) {
  remove_and_pass_on(*this, level, spotted_owner, loc, player, RemovalReport{}, sink, partner_sink, pass_on);
}

void GE::remove_hard_spot_reported(int32_t level, int32_t spotted_owner, MapLoc loc, int32_t player, int32_t reason,
                                   int32_t actor, const char* name, EventQueue& sink, EventQueue& partner_sink,
                                   bool pass_on) {
  // A negative reason is raised to 0, since -1 would turn the death report into a plain loss of
  // sight.
  const RemovalReport report{reason < 0 ? 0 : reason, actor, name};
  remove_and_pass_on(*this, level, spotted_owner, loc, player, report, sink, partner_sink, pass_on);
}

// Brings each player's spots on one square into line with the units really there, in experience
// mode 4 only. Depending on what stands there, a spot is updated, replaced, made or removed.
void GE::mirror_square(MapLoc loc, EventQueue& sink) {
  if (m_gsi->m_rules.m_def_exp_mode != 4 || !valid_loc(loc)) return;
  const bool pass_on = ally_spot_on();
  // One entry per map group is enough: LEVEL_REENTRY is absent because its spots lie in the same
  // map as the orbital ones.
  static constexpr int32_t kLevels[] = {LEVEL_ORBITAL, LEVEL_OVERFLIGHT, LEVEL_SUB_GROUND, LEVEL_GROUND};
  for (int32_t p = 0; p < m_total_players; ++p) {
    for (int32_t level : kLevels) {
      EngineUnit* unit = nullptr;
      switch (level) {
        case LEVEL_ORBITAL: unit = orbit_unit_at(loc); break;
        case LEVEL_OVERFLIGHT: unit = overflight_unit_at(loc); break;
        case LEVEL_SUB_GROUND: unit = sub_unit_at(loc); break;
        default: unit = ground_unit_at(loc); break;
      }
      HardSpot* spot = spot_at_level(level, loc, p);
      if (unit && unit->m_owner != p) {
        if (spot && spot->m_unit_id == unit->id()) {
          update_hard_spot(p, spot, unit, sink, sink, pass_on);
          continue;
        }
        // Uses the spot's own level, which may be re-entry while the loop is at the orbital entry;
        // both lead to the same map.
        if (spot) remove_hard_spot(spot->m_level, spot->m_owner, loc, p, sink, sink, pass_on);
        make_hard_spot(unit, p, false, sink, sink, pass_on);
      } else if (spot) {
        // The player's own unit stands there, or nothing does.
        remove_hard_spot(spot->m_level, spot->m_owner, loc, p, sink, sink, pass_on);
      }
    }
  }
}
