/*
 * Takes a lost unit out of the client in a fixed order. Each handler first reads everything it
 * needs from the unit, such as its name and whether it is shown, because the removal takes it out
 * of the model. The message, the animation and the status report follow. The removed unit is held
 * to the end of the handler, so the animation can still use it.
 */
#include "playclient/loss_messages.h"

#include <algorithm>

#include "Source/unit_events.h"
#include "playclient/game_play_client.h"
#include "playclient/status_report.h"
#include "settings/unit_type.h"

void on_unit_lost(GamePlayClient& c, int32_t unit_id, int32_t reason, int32_t actor) {
  GameUnit* u = c.find_unit(unit_id);
  if (!u) return;
  leave_host_cargo(c, *u);
  const bool was_current = c.current_unit() == u;
  const bool was_shown = c.shown_unit() == u;
  const bool on_cursor = u->m_loc == c.cursor_square();
  // Stays null when the lost unit itself was shown, so the cursor-square branch below can only
  // pass on another unit that is still shown, or none.
  GameUnit* shown_before = was_shown ? nullptr : c.shown_unit();
  const std::string text = unit_loss_text(reason, loss_unit_name(*u));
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
  if (gone && unit_loss_animated(reason)) c.play_death_animation(*gone, c.m_turn, c.m_active_player);
  if (was_shown) c.show_unit_info(nullptr, 40);
  refresh_status_report();
}

void on_enemy_unit_lost(GamePlayClient& c, int32_t unit_id, int32_t reason, int32_t actor) {
  auto it = c.m_sightings.find(unit_id);
  if (it == c.m_sightings.end()) return;
  const GameUnit& s = *it->second;
  leave_host_cargo(c, s);
  const bool was_shown = c.shown_unit() == &s;
  const std::string text = enemy_loss_text(enemy_short_name(s));
  std::unique_ptr<GameUnit> gone = c.remove_sighting(unit_id, reason, actor);
  c.show_status(text.c_str(), true);
  if (gone && enemy_loss_animated(reason)) c.play_death_animation(*gone, c.m_turn, c.m_active_player);
  if (was_shown) c.show_unit_info(nullptr, 40);
  refresh_status_report();
}
