// Units leaving and joining the shown model as the viewer plays events back:
// the status lines that tell a spectator why, the death animations, and the
// battles and detonations on the map.
#include <memory>

#include "Source/combat_event.h"
#include "Source/game_unit.h"
#include "Source/map_events.h"
#include "Source/player_stats.h"
#include "Source/unit_events.h"
#include "platform/gui/gdi.h"
#include "settings/unit_type.h"
#include "shell/loss_texts.h"
#include "shell/shared_reports.h"
#include "shell/unit_icon_key.h"
#include "viewer/game_viewer_client.h"

using namespace plat;

// Applies unit losses and arrivals to the shown model and tells the spectator about them. A loss
// handler reads what it needs from the unit while it is still in the model, removes it, then draws
// and reports from the removed record. An arrival may first displace a neutral sighting before a
// copy of the new unit goes in. The painter set here lets the animations draw units through the
// viewer.
void GameViewerClient::setup_animations() {
  m_animations.set_unit_painter([this](Hdc target, int x, int y, const UnitIconKey& key) {
    draw_animation_unit(target, x, y, key, *this);
  });
}

void GameViewerClient::show_combat(const CombatEvent& event) {
  combat_report(event);
  m_animations.start_combat_display(event, *this, false, -1, 1);
}

void GameViewerClient::on_unit_lost(int32_t unit_id, int32_t reason, int32_t actor) {
  GameUnit* unit = find_unit(unit_id);
  if (!unit) return;
  // Cargo links, the two flags and the text are settled first because they depend on the unit
  // still being in the model.
  leave_host_cargo(*this, *unit);
  const bool was_shown = unit == m_shown_unit;
  const bool on_cursor = unit->m_loc == m_cursor;
  const std::string text = unit_loss_text(reason, loss_unit_name(*unit));
  // Ownership passes to gone, which keeps the record alive for the animation or redraw below and
  // frees it on return.
  std::unique_ptr<GameUnit> gone = remove_unit(unit_id, reason, actor);
  show_drain_headroom();
  if (was_shown)
    show_unit_info(nullptr, 70);
  else if (on_cursor)
    show_unit_info(m_shown_unit, 75);
  show_status(text.c_str(), true);
  if (gone && unit_loss_animated(reason))
    play_death_animation(*gone, m_turn, m_active_player);
  else if (gone)
    redraw_square(gone->m_loc);
  if (was_shown) show_unit_info(nullptr, 40);
}

void GameViewerClient::on_enemy_unit_lost(int32_t unit_id, int32_t reason, int32_t actor) {
  // In the world view every unit is someone's own, and its loss comes as event 12.
  if (m_use_wv) return;
  const auto it = m_sightings.find(unit_id);
  if (it == m_sightings.end() || !it->second) return;
  const GameUnit& sighting = *it->second;
  leave_host_cargo(*this, sighting);
  const bool was_shown = &sighting == m_shown_unit;
  const std::string text = enemy_loss_text(enemy_short_name(sighting));
  // From here on the sighting is reached through gone, as the map no longer owns it; the text and
  // was_shown were taken beforehand.
  std::unique_ptr<GameUnit> gone = remove_sighting(unit_id, reason, actor);
  show_status(text.c_str(), true);
  if (gone && enemy_loss_animated(reason)) play_death_animation(*gone, m_turn, m_active_player);
  if (was_shown) show_unit_info(nullptr, 40);
  if (gone) redraw_square(gone->m_loc);
  call_shared(shared_report_windows().refresh_status_report);
}

void GameViewerClient::on_unit_added(const NewUnitEvent& event) {
  if (!event.m_unit) return;
  const GameUnit& record = *event.m_unit;
  const MapLoc square = record.m_loc;
  if (m_use_wv && (mark_at(square) & MARK_UNIT)) {
    // The neutral sighting that some player saw there gives way to the unit.
    const GameUnit* there = find_unit_at(square, record.m_level);
    if (there && there->m_owner == -1 && there->m_gunit_type == GUNIT_SIGHTING) {
      const int32_t id = there->m_unit_id;
      // The shown pointer is dropped before the sighting is removed, or it would be left pointing
      // at a unit the model no longer holds.
      if (there == m_shown_unit) m_shown_unit = nullptr;
      remove_unit_from_trees(id);
      // The id was copied out beforehand because there must not be read after this call. The
      // qualified name picks the base model's removal.
      GamePlayInterface::remove_sighting(id, 13, m_player_position);
      report_unit_change(id, ReportChange::Removed);
    }
  }
  // The model gets its own copy, so the event keeps its record and the text and capture count
  // below can still read it.
  add_unit(std::make_unique<GameUnit>(record));
  show_drain_headroom();
  if (square == m_cursor) show_unit_info(m_shown_unit, 75);
  const std::string text = new_unit_text(event.m_how, loss_unit_name(record));
  show_status(text.c_str(), true);
  if (event.m_how == NEW_UNIT_CAPTURED && m_stats) m_stats->count_captured(record.m_type, event.m_other_player);
  if (event.m_how == NEW_UNIT_CAPTURED || event.m_how == NEW_UNIT_PLACED || event.m_how == NEW_UNIT_SELECTED)
    redraw_square(square);
  call_shared(shared_report_windows().refresh_status_report);
}
