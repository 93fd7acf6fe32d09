// The map's tool tip: a moment after the pointer comes to rest on a square it
// tells what the player knows of it.
#include <climits>
#include <cstdio>

#include "Source/game_unit.h"
#include "playclient/game_play_client.h"
#include "platform/gui/controls.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db.h"
#include "settings/unit_type.h"
#include "shell/program.h"
#include "shell/unit_texts.h"

using namespace plat;

namespace {

// Gives an empty string instead of null, because the result goes straight into a %s.
const char* type_name(const GameUnit& unit) {
  return unit.m_type_rec && unit.m_type_rec->long_name ? unit.m_type_rec->long_name : "";
}

}  // namespace

// Builds one of three texts: terrain alone for an empty square, unit_tip_text for the player's own
// unit, and for another owner's unit the sighting with its turn. Missing names are replaced before
// formatting, since a %s must not get a null.
std::string GamePlayClient::map_tip_text(MapLoc square) const {
  const TerrainCategory* category = m_terr_db ? m_terr_db->category_of_terrain(terrain_at(square)) : nullptr;
  const char* terrain = category && category->name ? category->name : "";
  const GameUnit* unit = top_unit_at(square);
  char text[1200];
  const int x = square.x, y = square.y;
  if (!unit) {
    std::snprintf(text, sizeof text, "%s: [ %d, %d ]\r\n-%s-", "Location", x, y, terrain);
  } else if (unit->m_owner == m_player_position) {
    std::snprintf(text, sizeof text, "%s: [ %d, %d ]\r\n%s\r\n-%s-", "Location", x, y,
                  unit_tip_text(*unit, *this).c_str(), terrain);
  } else {
    const char* name = unit->m_name.get() && *unit->m_name.get() ? unit->m_name.get() : nullptr;
    // A producer's efficiency takes a line of its own: 75 turns the single space into a line break
    // and "(75%)".
    char efficiency[32] = " ";
    if (unit->m_type_rec && unit->m_type_rec->is_producer)
      std::snprintf(efficiency, sizeof efficiency, "\r\n(%d%%)", static_cast<int>(unit->m_prod_eff));
    if (unit->m_owner == -1) {
      std::snprintf(text, sizeof text, "%s: [ %d, %d ]%s %s\r\n%s %s%s\r\n%s: %d\r\n-%s-", "Location", x, y,
                    name ? "\r\n" : " ", name ? name : " ", "Neutral", type_name(*unit), efficiency, "Last Seen",
                    static_cast<int>(unit->m_seen_turn), terrain);
    } else {
      const char* owner = unit->m_owner >= 0 && static_cast<size_t>(unit->m_owner) < m_players.size()
                              ? m_players[static_cast<size_t>(unit->m_owner)].m_name.get()
                              : nullptr;
      // The comment reported with the sighting gets a line of its own.
      const char* comment = unit->m_prod_text.get();
      // Without a comment the line break alone remains, so that "Last Seen" still starts a new
      // line.
      char comment_part[600] = "\r\n";
      if (comment && *comment) std::snprintf(comment_part, sizeof comment_part, "\r\n%s\r\n", comment);
      std::snprintf(text, sizeof text, "%s: [ %d, %d ]%s%s\r\n%s %s%s\r\n(%s)%s%s: %d\r\n-%s-", "Location", x, y,
                    name ? "\r\n" : " ", name ? name : " ", "Enemy", type_name(*unit), efficiency,
                    owner && *owner ? owner : "Unclaimed", comment_part, "Last Seen",
                    static_cast<int>(unit->m_seen_turn), terrain);
    }
  }
  return text;
}

// Restarts the wait when the pointer enters another square. Moves within the same square return
// early, otherwise a slightly moving pointer would keep putting the tip off.
void GamePlayClient::note_hover(int x, int y) {
  if (!m_map_tooltips || !g_main_window || m_popup_open) return;
  if (!m_map_tip) {
    m_map_tip = tooltip_create(g_main_window);
    tooltip_add_tool(m_map_tip, g_main_window, 0, "");
    tooltip_set_max_width(m_map_tip, 300);
    m_hover_square = MapLoc{};
  }
  MapLoc square;
  if (!square_at_point(x, y, square) || square == m_hover_square) return;
  m_hover_square = square;
  hide_map_tip();
  // INT_MAX means that no tip is timed; zero and negative settings are raised to 1.
  const int show = get_int_property(PROP_TT_SHOW_TIME);
  if (show != INT_MAX) set_timer(g_main_window, TIMER_MAP_TIP, static_cast<unsigned>(std::max(1, show)));
}

// Runs when the wait is over. The timer is stopped before the checks, so that it does not fire
// again when there is nothing to show, and the square is read afresh from the mouse.
void GamePlayClient::show_map_tip() {
  kill_timer(g_main_window, TIMER_MAP_TIP);
  MapLoc square;
  if (!m_map_tip || !m_map_tooltips || m_popup_open || !square_under_mouse(square)) return;
  tooltip_set_text(m_map_tip, g_main_window, 0, map_tip_text(square));
  const Point at = client_to_screen(g_main_window, {m_pointer.x + 15, m_pointer.y + 15});
  tooltip_track_position(m_map_tip, at.x, at.y);
  tooltip_track_activate(m_map_tip, g_main_window, 0, true);
  // With INT_MAX no hide timer is set, and the tip stays until hide_map_tip is called.
  const int hide = get_int_property(PROP_TT_HIDE_TIME);
  if (hide != INT_MAX) set_timer(g_main_window, TIMER_MAP_TIP_HIDE, static_cast<unsigned>(std::max(1, hide)));
}

// Takes down a visible tip but leaves a pending TIMER_MAP_TIP running; hide_hover_tip cancels that
// too.
void GamePlayClient::hide_map_tip() {
  if (!m_map_tip) return;
  kill_timer(g_main_window, TIMER_MAP_TIP_HIDE);
  tooltip_track_activate(m_map_tip, g_main_window, 0, false);
}

// m_hover_square keeps its value here, so note_hover starts no new wait while the pointer stays on
// that square.
void GamePlayClient::hide_hover_tip() {
  if (g_main_window) kill_timer(g_main_window, TIMER_MAP_TIP);
  hide_map_tip();
}
