// The one road from the engine onto an event queue: the per-player memories of
// what was reported, unit updates from the dirty flags, new units and notices.
#include <string>

#include "Source/combat_event.h"
#include "Source/map_events.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "settings/util.h"

// The event must not be null: its player and type are read before anything else. The bookkeeping
// comes first because the last line gives the event away. An event for player -1, or for a number
// that is no valid player, skips the memories but is still queued.
void GE::queue_event(std::unique_ptr<GameEvent> event, EventQueue& queue) {
  const int32_t player = event->m_player;
  if (player != -1 && valid_player(player)) {
    const auto p = static_cast<std::size_t>(player);
    switch (event->m_event_type) {
      case EVENT_LOCATION_UPDATE:
        if (p < m_resource_memory.size()) {
          const auto& update = static_cast<const LocationUpdateEvent&>(*event);
          auto& memory = m_resource_memory[p];
          // The two lists run in parallel, so the shorter one bounds the walk. Zero is stored as
          // absence: an amount of 5 makes an entry for the square, and a later report of 0 removes
          // it, so the memory holds only squares last reported with something on them.
          for (std::size_t i = 0; i < update.m_locs.size() && i < update.m_resource.size(); ++i) {
            const int32_t value = update.m_resource[i];
            if (value != 0)
              memory[update.m_locs[i].key()] = value;
            else
              memory.erase(update.m_locs[i].key());
          }
        }
        break;
      case EVENT_SIGHTING: {
        // The packed bytes are a separate record kept for this player. An event that packs to
        // nothing leaves no record, yet still goes onto the queue.
        std::vector<uint8_t> packed = static_cast<const SightingEvent&>(*event).pack();
        if (!packed.empty()) m_new_sightings[p].push_back(std::move(packed));
        break;
      }
      case EVENT_COMBAT: {
        std::vector<uint8_t> packed = static_cast<const CombatEvent&>(*event).pack();
        if (!packed.empty()) m_new_combats[p].push_back(std::move(packed));
        break;
      }
      default:
        break;
    }
  }
  queue.push(std::move(event));
}

// The flags belong to the engine, not to a unit. Changes to one unit have to be emitted, or set
// aside with push_dirty, before another unit's are marked, or the two sets mix. A flag out of
// range is ignored.
void GE::mark_dirty(int flag) {
  if (flag >= 0 && flag < UNIT_UPDATE_FLAG_COUNT) m_dirty[static_cast<std::size_t>(flag)] = 1;
}

void GE::clear_dirty() { m_dirty.fill(0); }

// Saves a copy and leaves the current flags set; a caller that wants a blank set must clear them
// itself.
void GE::push_dirty() { m_dirty_stack.push_back(m_dirty); }

// The saved set replaces the current one rather than merging with it, so flags marked since the
// matching push are dropped. With nothing saved, the current flags stay as they are.
void GE::pop_dirty() {
  if (m_dirty_stack.empty()) return;
  m_dirty = m_dirty_stack.back();
  m_dirty_stack.pop_back();
}

bool GE::any_dirty() const {
  for (uint8_t flag : m_dirty)
    if (flag) return true;
  return false;
}

namespace {

// Copies the one field that the flag names. Cargo and host go out as ids, with -1 for no host, and
// the cargo and order lists are emptied before they are refilled.
void fill_from_unit(UnitUpdateEvent& e, int flag, const EngineUnit& u) {
  switch (flag) {
    case UPDATE_HITS: e.m_hits = u.m_hits; break;
    case UPDATE_DUG_IN: e.m_dug_in = u.m_dug_in; break;
    case UPDATE_NAME: e.m_name = u.m_name; break;
    case UPDATE_OWNER: e.m_owner = u.m_owner; break;
    case UPDATE_ACTED: e.m_acted = u.m_acted; break;
    case UPDATE_MOVES: e.m_moves = u.m_moves; break;
    case UPDATE_FUEL: e.m_fuel = u.m_fuel; break;
    case UPDATE_HOST: e.m_host_id = u.m_my_host ? u.m_my_host->id() : -1; break;
    case UPDATE_CARGO:
      e.m_cargo.clear();
      for (const EngineUnit* c : u.m_cargo) e.m_cargo.push_back(c->id());
      break;
    case UPDATE_LOC: e.m_loc = u.m_loc; break;
    case UPDATE_PROD_EFF: e.m_prod_eff = u.m_prod_eff; break;
    case UPDATE_SPECIALTY: e.m_specialty = u.m_specialty; break;
    case UPDATE_CAPITAL: e.m_capital = u.m_capital; break;
    case UPDATE_ORDERS:
      e.m_orders.clear();
      for (const auto& order : u.m_orders.m_list)
        if (auto model = make_model_order(*order)) e.m_orders.push_back(std::move(model));
      e.m_cur_order = u.m_orders.m_cursor;
      break;
    case UPDATE_EXP_LEVEL: e.m_exp_level = u.m_experience_level; break;
    case UPDATE_EXP_POINTS: e.m_exp_points = u.m_experience; break;
    case UPDATE_COMBAT_EFF: e.m_combat_eff = u.m_readiness; break;
    case UPDATE_LEVEL: e.m_level = u.m_level; break;
    case UPDATE_LANDED: e.m_landed = u.m_landed; break;
    case UPDATE_TYPE: e.m_type = u.m_type; break;
    default: break;  // turn seen and production text are a hard spot's
  }
}

// A sighting holds less than a unit does, so hits, moves and fuel go out as 0, acted as true and
// host as -1, whatever the real unit has. For flags that end in the default case the event is
// marked but its field is left untouched.
void fill_from_spot(UnitUpdateEvent& e, int flag, const HardSpot& s) {
  switch (flag) {
    case UPDATE_HITS: e.m_hits = 0; break;
    case UPDATE_DUG_IN: e.m_dug_in = s.m_dug_in; break;
    case UPDATE_NAME: e.m_name = s.m_name; break;
    case UPDATE_OWNER: e.m_owner = s.m_owner; break;
    case UPDATE_ACTED: e.m_acted = true; break;
    case UPDATE_MOVES: e.m_moves = 0; break;
    case UPDATE_FUEL: e.m_fuel = 0; break;
    case UPDATE_HOST: e.m_host_id = -1; break;
    case UPDATE_PROD_EFF: e.m_prod_eff = s.m_prod_eff; break;
    case UPDATE_SPECIALTY: e.m_specialty = s.m_specialty; break;
    case UPDATE_CAPITAL: e.m_capital = s.m_capital; break;
    case UPDATE_LEVEL: e.m_level = s.m_level; break;
    case UPDATE_LANDED: e.m_landed = s.m_landed; break;
    case UPDATE_SEEN_TURN: e.m_seen_turn = s.m_turn_seen; break;
    case UPDATE_PROD_TEXT: e.m_prod_text = s.m_prod_text; break;
    case UPDATE_TYPE: e.m_type = s.m_type; break;
    default: break;  // cargo, location, orders and experience are not seen
  }
}

}  // namespace

// Sending uses up the dirty flags: a second call straight after sends an update with no fields
// marked. To tell several players of the same change, save the flags with push_dirty before each
// call and restore them with pop_dirty after it, or mark them again.
void GE::emit_unit_update(const EngineObject& record, int32_t player, EventQueue& queue) {
  const EngineUnit* unit = nullptr;
  const HardSpot* spot = nullptr;
  if (record.m_object_kind == OBJECT_UNIT)
    unit = dynamic_cast<const EngineUnit*>(&record);
  else if (record.m_object_kind == OBJECT_SIGHTING)
    spot = dynamic_cast<const HardSpot*>(&record);
  // Leaving here keeps the flags set, since nothing was sent.
  if (!unit && !spot) return;

  auto event = std::make_unique<UnitUpdateEvent>(player, static_cast<int32_t>(record.m_object_id));
  for (int flag = 0; flag < UNIT_UPDATE_FLAG_COUNT; ++flag) {
    if (!m_dirty[static_cast<std::size_t>(flag)]) continue;
    event->mark(flag);
    if (unit)
      fill_from_unit(*event, flag, *unit);
    else
      fill_from_spot(*event, flag, *spot);
    m_dirty[static_cast<std::size_t>(flag)] = 0;
  }
  // The statistics remember who holds each city square.
  if (event->changed(UPDATE_OWNER) && valid_player(player) && static_cast<std::size_t>(player) < m_stats.size()) {
    // A unit carries its type record, while a sighting has only a type id that must be looked up.
    // Either may give null, and then the city record is left alone.
    const UnitType* type = unit ? unit->m_type_info : m_unit_db.find_type(spot->m_type);
    if (type && type->is_city_type) {
      if (unit)
        m_stats[static_cast<std::size_t>(player)].set_city_owner(unit->m_loc, unit->m_owner);
      else
        m_stats[static_cast<std::size_t>(player)].set_city_owner(spot->m_loc, spot->m_owner);
    }
  }
  // This has to stay last: the event is moved away here, and the city check above still reads it.
  queue_event(std::move(event), queue);
}

// The announcement and the squares it reveals can go to different queues. A unit without a valid
// owner is still announced, but no player's statistics count it.
void GE::emit_new_unit(EngineUnit& unit, int32_t how, int32_t value, int32_t other_id, EventQueue& queue,
                       EventQueue& scan_queue) {
  queue_event(std::make_unique<NewUnitEvent>(unit.m_owner, make_unit_record(unit), how, other_id, value), queue);
  if (unit.m_owner != -1 && valid_player(unit.m_owner) && static_cast<std::size_t>(unit.m_owner) < m_stats.size())
    m_stats[static_cast<std::size_t>(unit.m_owner)].count_gained(unit.m_type);
  update_reveal_at(unit.m_loc, scan_queue);
}

void GE::make_message_event(int32_t player, const char* text, EventQueue& queue) {
  queue_event(std::make_unique<MessageEvent>(player, text), queue);
}

void GE::send_message_to_all(const char* text, EventQueue& queue) {
  for (int32_t p = 0; p < m_total_players; ++p) make_message_event(p, text, queue);
}

// One bad receiver number stops the whole message, so nobody gets a part of it. An empty list
// succeeds and sends nothing, and a player listed twice gets the line twice.
int32_t GE::send_message(int32_t sender, const std::vector<int32_t>& receivers, const char* text,
                         EventQueue& queue) {
  // A receiver list comes from a peer: every number is checked before any is used.
  if (!valid_player(sender)) return ENGINE_MISSING;
  for (int32_t r : receivers)
    if (!valid_player(r)) return ENGINE_MISSING;
  const PlayerConfig* from = seat(sender);
  std::string line = "(";
  // A missing seat or name leaves the brackets empty: "hi" from Ann reads "(Ann): hi", and from a
  // nameless seat "(): hi".
  line += from && from->m_name.get() ? from->m_name.get() : "";
  line += "): ";
  line += text ? text : "";
  for (int32_t r : receivers) make_message_event(r, line.c_str(), queue);
  return ENGINE_OK;
}
