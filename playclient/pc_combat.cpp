// Combat on the map: the animations' unit pictures and the walk through the
// turn's combat reports, one combat display per entry.
#include <string>

#include "Source/combat_event.h"
#include "Source/game_unit.h"
#include "playclient/game_play_client.h"
#include "platform/gui/gdi.h"
#include "shell/unit_icon_key.h"

using namespace plat;

void GamePlayClient::setup_drawing() {
  m_animations.set_unit_painter([this](Hdc target, int x, int y, const UnitIconKey& key) {
    ensure_unit_master();
    if (!m_unit_master[0]) return;
    MapViewInfo info;
    describe_map(info);
    const SeatColor p = primary_colour(key.owner), s = secondary_colour(key.owner);
    draw_unit_image(key, x, y, target, target, m_unit_master[0], m_square_size, false, rgb(p.red, p.green, p.blue),
                    rgb(s.red, s.green, s.blue), SCR_VW_GRND, m_icon_sets, info);
  });
  m_animations.set_walk_test([this] { return m_combat_walk_index >= 0; });
}

void GamePlayClient::start_combat_walk(bool area) {
  if (busy() || m_combat_reports.empty()) return;
  m_walk_area_mode = area;
  enter_busy();
  m_combat_walk_index = -1;
  step_combat_walk();
}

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
    if (!entry) continue;  // a damaged entry is passed over
    if (m_walk_area_mode && !square_well_in_view(entry->m_att_loc, 0) && !square_well_in_view(entry->m_def_loc, 0))
      continue;
    break;
  }
  m_combat_walk_index = index;
  for (MapLoc square : previous)
    if (!square.is_none()) redraw_square(square);
  if (index < 0) {
    m_combat_entry.reset();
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
