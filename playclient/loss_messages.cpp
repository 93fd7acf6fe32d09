#include "playclient/loss_messages.h"

#include <algorithm>
#include <cstdio>

#include "Source/unit_events.h"
#include "playclient/game_play_client.h"
#include "playclient/status_report.h"
#include "settings/unit_type.h"

namespace {

const char* name_of(const GameUnit& u) {
  if (u.m_name.get() && *u.m_name.get()) return u.m_name.get();
  return u.m_type_rec && u.m_type_rec->long_name ? u.m_type_rec->long_name : "Unit";
}

// A unit aboard another leaves its host's cargo list.
void leave_host(GamePlayClient& c, const GameUnit& u) {
  if (u.m_host_id == NO_UNIT_ID) return;
  GameUnit* host = c.find_unit(u.m_host_id);
  if (!host) {
    auto it = c.m_sightings.find(u.m_host_id);
    if (it != c.m_sightings.end()) host = it->second.get();
  }
  if (host) erase_cargo_id(host->m_cargo, u.m_unit_id);
}

}  // namespace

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
  char text[300];
  std::snprintf(text, sizeof text, format, name ? name : "");
  return text;
}

std::string enemy_loss_text(const char* short_name) {
  return std::string("Enemy ") + (short_name ? short_name : "") + " killed...";
}

bool unit_loss_animated(int32_t reason) { return reason == DEATH_CRASHED; }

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

void on_unit_lost(GamePlayClient& c, int32_t unit_id, int32_t reason, int32_t actor) {
  GameUnit* u = c.find_unit(unit_id);
  if (!u) return;
  leave_host(c, *u);
  const bool was_current = c.current_unit() == u;
  const bool was_shown = c.shown_unit() == u;
  const bool on_cursor = u->m_loc == c.cursor_square();
  GameUnit* shown_before = was_shown ? nullptr : c.shown_unit();
  const std::string text = unit_loss_text(reason, name_of(*u));
  // The client's removal also takes the unit out of the queue and redraws its square.
  std::unique_ptr<GameUnit> gone = c.remove_unit(unit_id, reason, actor);
  c.panels().unit_lost(c, unit_id);
  if (was_current)
    c.set_current_unit(nullptr);
  else if (was_shown)
    c.show_unit_info(nullptr, 70);
  else if (on_cursor)
    c.show_unit_info(shown_before, 75);
  c.show_status(text.c_str(), true);
  if (gone && unit_loss_animated(reason)) c.play_death_animation(*gone);
  if (was_shown) c.show_unit_info(nullptr, 40);
  refresh_status_report();
}

void on_enemy_unit_lost(GamePlayClient& c, int32_t unit_id, int32_t reason, int32_t actor) {
  auto it = c.m_sightings.find(unit_id);
  if (it == c.m_sightings.end()) return;
  const GameUnit& s = *it->second;
  leave_host(c, s);
  const bool was_shown = c.shown_unit() == &s;
  const char* short_name = s.m_type_rec && s.m_type_rec->short_name ? s.m_type_rec->short_name : name_of(s);
  const std::string text = enemy_loss_text(short_name);
  std::unique_ptr<GameUnit> gone = c.remove_sighting(unit_id, reason, actor);
  c.show_status(text.c_str(), true);
  if (gone && enemy_loss_animated(reason)) c.play_death_animation(*gone);
  if (was_shown) c.show_unit_info(nullptr, 40);
  refresh_status_report();
}
