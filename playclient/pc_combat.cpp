// Combat on the map: the animations' unit pictures, live combats and
// detonations, death animations, and the walks through the turn's recon and
// combat reports.
#include <string>

#include "Source/combat_event.h"
#include "Source/game_unit.h"
#include "Source/map_events.h"
#include "playclient/game_play_client.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/unit_icon_key.h"

using namespace plat;

void GamePlayClient::setup_drawing() {
  m_animations.set_unit_painter([this](Hdc target, int x, int y, const UnitIconKey& key) {
    ensure_unit_master();
    draw_animation_unit(target, x, y, key, *this);
  });
  // An index of 0 or more is what marks a combat walk as running; -1 means none.
  m_animations.set_walk_test([this] { return m_combat_walk_index >= 0; });
}

// Common start of both report walks. The client is made busy here and stays so until the walk's
// step method runs past the last report and calls leave_busy. The index starts at -1 because a
// step advances it before looking, so the first one examines report 0.
bool GamePlayClient::begin_report_walk(bool empty, bool area, int& index) {
  if (busy() || empty) return false;
  m_walk_area_mode = area;
  enter_busy();
  index = -1;
  return true;
}

void GamePlayClient::start_combat_walk(bool area) {
  if (begin_report_walk(m_combat_reports.empty(), area, m_combat_walk_index)) step_combat_walk();
}

// Shows the next combat report that can be shown, or ends the walk when none is left. With index 4
// it tries 5, then 6 and so on; with -1 it starts at report 0.
void GamePlayClient::step_combat_walk() {
  const bool starting = m_combat_walk_index < 0;
  MapLoc previous[2];
  if (!starting && m_combat_entry) {
    previous[0] = m_combat_entry->m_att_loc;
    previous[1] = m_combat_entry->m_def_loc;
  }
  std::unique_ptr<CombatEvent> entry;
  int index = m_combat_walk_index;
  for (;;) {
    ++index;
    if (index < 0 || static_cast<size_t>(index) >= m_combat_reports.size()) {
      index = -1;
      bring_into_view(m_cursor, 2);
      break;
    }
    const ReportBlock& block = m_combat_reports[static_cast<size_t>(index)];
    entry = CombatEvent::unpack(block.data(), block.size());
    // A damaged entry, or one whose squares are not on this map, is passed over.
    if (!entry || !on_map(entry->m_att_loc) || !on_map(entry->m_def_loc)) continue;
    // An area walk does not scroll to its combats; it takes one when either of its squares is in
    // view.
    if (m_walk_area_mode && !square_well_in_view(entry->m_att_loc, 0) && !square_well_in_view(entry->m_def_loc, 0))
      continue;
    break;
  }
  // Set before the animation starts, because the animations' walk test reads this member.
  m_combat_walk_index = index;
  for (MapLoc square : previous)
    if (!square.is_none()) redraw_square(square);
  if (index < 0) {
    m_combat_entry.reset();
    // Only a walk that found nothing to show says so; one that ran through its reports ends
    // without a message.
    if (starting) message_box("Nothing to Report!", "Area Combat Report", 0);
    m_walk_area_mode = false;
    leave_busy();
    return;
  }
  m_combat_entry = std::move(entry);
  if (!m_walk_area_mode) {
    bring_into_view(m_combat_entry->m_att_loc, 2);
    bring_into_view(m_combat_entry->m_def_loc, 2);
  }
  redraw_square(m_combat_entry->m_att_loc);
  redraw_square(m_combat_entry->m_def_loc);
  m_animations.start_combat_display(*m_combat_entry, *this, m_walk_area_mode, index, 0);
}

// ---- live combat, detonations and deaths

void GamePlayClient::show_live_combat(const CombatEvent& event) {
  // A combat the host places off this map is not shown.
  if (!on_map(event.m_att_loc) || !on_map(event.m_def_loc)) return;
  // No report stands behind a live combat, so -1 goes where a walk passes the report's index.
  m_animations.start_combat_display(event, *this, false, -1, 1);
}

// ---- recon report walk

bool decode_recon_entry(const ReportBlock& block, ReconEntry& entry) {
  // The last field ends at byte 19: the square is two 16-bit values at 16 and 18, so 00 03 00 07
  // there gives MapLoc(3, 7). Bytes 12 to 15 are not read.
  if (block.size() < 20) return false;
  const auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(block[at]) << 24 | static_cast<uint32_t>(block[at + 1]) << 16 |
           static_cast<uint32_t>(block[at + 2]) << 8 | static_cast<uint32_t>(block[at + 3]);
  };
  const auto be16 = [&](size_t at) { return static_cast<uint16_t>(block[at] << 8 | block[at + 1]); };
  entry.unit_id = static_cast<int32_t>(be32(0));
  entry.type = BasicId(static_cast<uint16_t>(be32(4)));
  entry.owner = static_cast<int32_t>(be32(8));
  entry.square = MapLoc(be16(16), be16(18));
  return true;
}

void GamePlayClient::start_recon_walk(bool area) {
  if (begin_report_walk(m_sighting_reports.empty(), area, m_recon_walk_index)) step_recon_report();
}

void GamePlayClient::step_recon_report() {
  // The timer is stopped first so that it does not go on firing once the walk ends; a step that
  // finds a report arms it anew.
  if (g_main_window) kill_timer(g_main_window, TIMER_RECON_STEP);
  const bool starting = m_recon_walk_index < 0;
  // The last entry outlives its walk, so the index and not the entry decides whether there is an
  // old square to redraw.
  const MapLoc previous = starting ? MapLoc() : m_recon_entry.square;
  int index = m_recon_walk_index;
  ReconEntry entry;
  for (;;) {
    ++index;
    if (index < 0 || static_cast<size_t>(index) >= m_sighting_reports.size()) {
      index = -1;
      bring_into_view(m_cursor, 2);
      break;
    }
    if (!decode_recon_entry(m_sighting_reports[static_cast<size_t>(index)], entry) || !on_map(entry.square))
      continue;
    if (m_walk_area_mode && !square_well_in_view(entry.square, 0)) continue;
    break;
  }
  m_recon_walk_index = index;
  if (!previous.is_none()) redraw_square(previous);
  if (index < 0) {
    if (starting) message_box("Nothing to Report!", "Area Recon Report", 0);
    m_walk_area_mode = false;
    leave_busy();
    return;
  }
  m_recon_entry = entry;
  if (!m_walk_area_mode) bring_into_view(entry.square, 2);
  redraw_square(entry.square);
  if (g_main_window) set_timer(g_main_window, TIMER_RECON_STEP, 500);
}
