// Perspectives: the shown model becomes a copy of one player's model, or the
// world view in which every player's units and explored terrain are merged;
// the square marks are rebuilt after every switch and every new game state.
#include <cstdio>

#include "control/game_controller.h"
#include "settings/terrain_db.h"
#include "shell/program.h"
#include "viewer/game_viewer_client.h"

namespace {

// Switches the shown model between one player's view and the merged world view. Both switches drop
// the shown unit, empty the unit maps together with their location indexes, copy units in from the
// player models, and then rebuild the marks and the map. The copies are separate objects, so the
// player models keep their own units. The marks are derived data and have to be rebuilt after
// units and resources are in place.
void empty_units(GamePlayInterface& model) {
  model.m_surface_index.clear();
  model.m_orbit_index.clear();
  model.m_sub_index.clear();
  model.m_units.clear();
  model.m_sightings.clear();
}

}  // namespace

void GameViewerClient::set_player_view(int32_t player) {
  GamePlayInterface& source = player_view(player);
  m_use_wv = false;
  stop_cursor_blink();
  redraw_square(m_cursor);
  m_player_position = player;
  // A grid is taken over only when the sizes agree; otherwise the terrain shown before stays.
  if (!m_terrain.empty() && !source.m_terrain.empty() && source.m_terrain.size() == m_terrain.size())
    m_terrain = source.m_terrain;
  if (!m_square_flags.empty() && source.m_square_flags.size() == m_square_flags.size())
    m_square_flags = source.m_square_flags;
  // The shown unit belongs to the maps emptied next, so the pointer has to go first.
  m_shown_unit = nullptr;
  empty_units(*this);
  for (const auto& [id, unit] : source.m_sightings)
    if (unit) add_sighting(std::make_unique<GameUnit>(*unit));
  for (const auto& [id, unit] : source.m_units)
    if (unit) add_unit(std::make_unique<GameUnit>(*unit));
  m_scores.clear();
  m_order_points.clear();
  m_map_notes.clear();
  m_sighting_reports = {};
  m_combat_reports = {};
  m_resources = source.m_resources;
  m_excluded_types = source.m_excluded_types;
  rebuild_square_marks();
  // The statistics object is created on first need and then filled in place; a source without
  // statistics leaves the present one as it was.
  if (source.m_stats) {
    if (!m_stats) m_stats = std::make_unique<PlayerStats>();
    m_stats->assign(*source.m_stats);
  }
  m_scores = source.m_scores;
  // The view jumps to the first unit in map order; a player without units leaves the view and
  // cursor where they were.
  if (!m_units.empty()) {
    const MapLoc first = m_units.begin()->second->m_loc;
    bring_into_view(first, 0);
    set_cursor_square(first);
  }
  rebuild_map();
  show_unit_info(nullptr, 40);
  call_shared(shared_report_windows().refresh_unit_report);
}

// Merges the player models in index order, so for terrain and resources a later player can
// overwrite what an earlier one supplied.
void GameViewerClient::set_world_view() {
  m_use_wv = true;
  std::fill(m_marks.begin(), m_marks.end(), 0);
  stop_cursor_blink();
  redraw_square(m_cursor);
  const int32_t players = static_cast<int32_t>(m_players.size());
  m_shown_unit = nullptr;
  empty_units(*this);
  // A replay shows the world as it truly is; a live game what the players explored.
  if (m_replay_mode && g_game_controller) g_game_controller->copy_terrain_grid(m_terrain);
  m_resources.clear();
  std::fill(m_square_flags.begin(), m_square_flags.end(), 0);
  // Zero stands in as the unexplored value when the terrain database or its blank category is
  // absent.
  uint16_t unexplored = 0;
  if (m_terr_db)
    if (const TerrainCategory* blank = m_terr_db->find_category(CAT_BLANK)) unexplored = blank->icon_base;
  for (int32_t i = 0; i < players; ++i) {
    GamePlayInterface& model = player_view(i);
    if (!m_replay_mode && !model.m_terrain.empty() && model.m_terrain.size() == m_terrain.size())
      for (std::size_t x = 0; x < m_terrain.size(); ++x)
        for (std::size_t y = 0; y < m_terrain[x].size() && y < model.m_terrain[x].size(); ++y) {
          const uint16_t t = model.m_terrain[x][y];
          // Player 0's grid is copied whole, which wipes out the terrain of the previous
          // perspective. Later players add only explored squares: if player 0 has a square
          // unexplored and player 1 knows it, player 1's value wins, while an unexplored square of
          // player 1 changes nothing.
          if (i == 0 || t != unexplored) m_terrain[x][y] = t;
        }
    // Flags are OR-ed, so a bit set for one player is set in the world view; this relies on the
    // grid having been zeroed above.
    if (!m_square_flags.empty() && model.m_square_flags.size() == m_square_flags.size())
      for (std::size_t s = 0; s < m_square_flags.size(); ++s) m_square_flags[s] |= model.m_square_flags[s];
    for (const auto& [key, value] : model.m_resources) m_resources[key] = value;
    for (const auto& [id, unit] : model.m_units)
      if (unit) add_unit(std::make_unique<GameUnit>(*unit));
    // A neutral sighting goes in only where nothing stands at that square and level yet, so the
    // same neutral seen by two players is not added twice.
    for (const auto& [id, unit] : model.m_sightings)
      if (unit && unit->m_owner == -1 && !find_unit_at(unit->m_loc, unit->m_level))
        add_sighting(std::make_unique<GameUnit>(*unit));
  }
  rebuild_square_marks();
  rebuild_map();
  call_shared(shared_report_windows().refresh_unit_report);
}

void GameViewerClient::rebuild_square_marks() {
  // A width or height of zero or less gives no squares, and the cast to unsigned never sees a
  // negative number.
  const std::size_t squares =
      m_width > 0 && m_height > 0 ? static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) : 0;
  m_marks.assign(squares, 0);
  if (squares == 0) return;
  for (const auto* list : {&m_units, &m_sightings})
    for (const auto& [id, unit] : *list)
      if (unit) set_mark(unit->m_loc, MARK_UNIT, true);
  for (const auto& [key, value] : m_resources) set_mark(MapLoc::from_key(key), MARK_RESOURCE, true);
  for (int32_t key : m_koth_region) set_mark(MapLoc::from_key(key), MARK_KOTH, true);
  for (int32_t key : m_ctf_spawns) set_mark(MapLoc::from_key(key), MARK_CTF, true);
  // An entry keyed NOLOC has no square on the map to mark.
  for (const auto& [key, record] : m_weather)
    if (key != NOLOC) set_mark(MapLoc::from_key(key), MARK_WEATHER, true);
  for (int32_t y = 0; y < m_height; ++y)
    for (int32_t x = 0; x < m_width; ++x) {
      const MapLoc square(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
      if (is_wasteland(square)) set_mark(square, MARK_WASTELAND, true);
      if (has_mine(square)) set_mark(square, MARK_MINE, true);
      if (has_road(square)) {
        set_mark(square, MARK_ROAD, true);
        mark_road_corners(square);
      }
    }
}

void GameViewerClient::report_perspective() {
  char text[200];
  if (m_use_wv) {
    std::snprintf(text, sizeof text, "Perspective Set To World View");
  } else {
    const int32_t p = m_player_position;
    const char* name = p >= 0 && static_cast<std::size_t>(p) < m_players.size() ? m_players[p].m_name.get() : nullptr;
    // Positions count from 0 but the text counts from 1, so position 0 reads "Player # 1".
    std::snprintf(text, sizeof text, "Perspective Set To Player # %d, (%s)", static_cast<int>(p + 1),
                  m_keep_perspective ? "permanent" : "temporary");
    (void)name;
    // A permanent choice also becomes the home perspective. A temporary one leaves the home alone,
    // which is how resume knows where to switch back to.
    if (m_keep_perspective) m_home_perspective = p;
  }
  show_status(text, true);
}
