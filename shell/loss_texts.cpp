/*
 * Turns reason codes and unit names into status-line texts, decides which losses are animated, and
 * takes a lost unit out of its host's cargo list. Reasons without a case of their own fall back to
 * a general text.
 */
#include "shell/loss_texts.h"

#include <algorithm>
#include <cstdio>

#include "Source/cargo_ids.h"
#include "Source/game_play_interface.h"

#include "Source/game_unit.h"
#include "Source/unit_events.h"
#include "settings/unit_type.h"

namespace {

std::string format_name(const char* format, const char* name) {
  char text[300];
  // Longer texts are cut to 299 characters and the terminator; a null name prints as nothing.
  std::snprintf(text, sizeof text, format, name ? name : "");
  return text;
}

}  // namespace

void leave_host_cargo(GamePlayInterface& model, const GameUnit& unit) {
  if (unit.m_host_id == NO_UNIT_ID) return;
  GameUnit* host = model.find_unit(unit.m_host_id);
  if (!host) {
    // A host that is not among the model's units may still be known as a sighting. If neither
    // search finds it, there is no cargo list to change.
    const auto it = model.m_sightings.find(unit.m_host_id);
    if (it != model.m_sightings.end()) host = it->second.get();
  }
  if (host) erase_cargo_id(host->m_cargo, unit.m_unit_id);
}

const char* loss_unit_name(const GameUnit& u) {
  // An empty name counts as none. The result can point to text held by the unit or its type
  // record, so copy it if it must outlive them.
  if (u.m_name.get() && *u.m_name.get()) return u.m_name.get();
  return u.m_type_rec && u.m_type_rec->long_name ? u.m_type_rec->long_name : "Unit";
}

const char* enemy_short_name(const GameUnit& u) {
  return u.m_type_rec && u.m_type_rec->short_name ? u.m_type_rec->short_name : loss_unit_name(u);
}

std::string unit_loss_text(int32_t reason, const char* name) {
  const char* format = "%s killed...";
  switch (reason) {
    case DEATH_DISBANDED: format = "%s was disbanded."; break;
    case DEATH_CRASHED: format = "%s crashed..."; break;
    case DEATH_CONSUMED: format = "%s consumed..."; break;
    case DEATH_GIVEN_AWAY: format = "%s has been given away"; break;
    case DEATH_CAPTURED:
    case DEATH_FLAG_HOME: format = "%s was captured."; break;
    default: break;
  }
  return format_name(format, name);
}

std::string enemy_loss_text(const char* short_name) {
  return std::string("Enemy ") + (short_name ? short_name : "") + " killed...";
}

bool unit_loss_animated(int32_t reason) { return reason == DEATH_CRASHED; }

// The default is the reverse of unit_loss_animated: an enemy loss plays the animation unless its
// reason is listed here, so a disbanded enemy is animated while a disbanded own unit is not.
bool enemy_loss_animated(int32_t reason) {
  switch (reason) {
    case DEATH_CARGO_HIT:
    case DEATH_CAPTURED:
    case DEATH_CARRIER_DESTROYED:
    case DEATH_CARRIER_DAMAGED:
    case DEATH_FLAG_HOME: return false;
    default: return true;
  }
}

std::string new_unit_text(int32_t reason, const char* name) {
  const char* format = "New unit: %s";
  switch (reason) {
    case NEW_UNIT_CAPTURED: format = "%s has been captured"; break;
    case NEW_UNIT_RECEIVED: format = "Received Gift: %s"; break;
    case NEW_UNIT_PLACED: format = "Placed unit: %s"; break;
    case NEW_UNIT_SELECTED: format = "Selected: %s"; break;
    default: break;
  }
  return format_name(format, name);
}
