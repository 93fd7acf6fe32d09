// The unit cursor: the picture of the unit the player looks at, on its
// square's terrain, which the cursor pass shows in place of the plain frame.
#include <algorithm>
#include <string>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "platform/gui/gdi.h"
#include "settings/unit_type.h"
#include "shell/gdi_helpers.h"
#include "shell/map_draw.h"
#include "shell/map_view.h"
#include "shell/unit_icon_key.h"

using namespace plat;

namespace {
ColorRef colour_ref(SeatColor c) { return rgb(c.red, c.green, c.blue); }
}  // namespace

void MapView::set_unit_cursor(const GameUnit* unit, const GamePlayInterface& colours) {
  if (!unit) return;
  stop_cursor_blink();
  clear_unit_cursor();
  MapViewInfo info;
  describe_map(info);
  const int s = m_square_size;
  // A zoom leaves the master at the old size until it is built again.
  ensure_unit_master();
  Hgdi master = m_unit_master[0];
  Hdc dc = create_compatible_dc();
  m_unit_cursor_image = create_bitmap(s, s);
  Hgdi old = select_object(dc, m_unit_cursor_image);
  if (info.terrain && unit->m_loc.x < info.width && unit->m_loc.y < info.height)
    draw_terrain_cell(unit->m_loc, 0, 0, dc, info);
  if (is_bitmap(master)) {
    UnitIconKey key;
    make_unit_icon_key(key, *unit, colours.m_turn, colours.m_active_player);
    draw_unit_image(key, 0, 0, dc, dc, master, s, false, colour_ref(colours.primary_colour(unit->m_owner)),
                    colour_ref(colours.secondary_colour(unit->m_owner)), m_display_view, m_icon_sets, info);
  }
  select_object(dc, old);
  delete_dc(dc);
  set_cursor_square(unit->m_loc);
  start_cursor_blink();
}

void MapView::ensure_unit_master() {
  // One master bitmap, at the size the map is drawn with now.
  if (m_unit_master[0] && bitmap_size(m_unit_master[0]).cy > 0 &&
      bitmap_size(m_unit_master[0]).cx == m_square_size * std::max(m_icons_per_row, 1))
    return;
  delete_object_and_clear(m_unit_master[0]);
  delete_icon_set_index(m_icon_sets);
  MapViewInfo info;
  describe_map(info);
  std::string path;
  build_unit_master_bitmap(m_unit_master[0], m_icon_sets, true, info, path, m_square_size);
}
