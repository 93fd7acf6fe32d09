/*
 * Copies and sizes the event that hands a player the whole known state. The header's clone() runs
 * the copy constructor below, which gives the copy its own unit records. That constructor names
 * its members by hand, so a member added to the class but not to the list would not be carried
 * into clones.
 */
#include "Source/game_snapshot.h"

// The view player has no in-class default, so it must be set here; it starts equal to the event's
// player.
GameSnapshot::GameSnapshot(int32_t player) : GameEvent(EVENT_SNAPSHOT, player), m_view_player(player) {}

// Members are listed once more here because the unit lists need deep copies; the
// rest copy by value.
GameSnapshot::GameSnapshot(const GameSnapshot& o)
    : GameEvent(o),
      m_turn(o.m_turn),
      m_terrain(o.m_terrain),
      m_width(o.m_width),
      m_height(o.m_height),
      m_wrap_x(o.m_wrap_x),
      m_wrap_y(o.m_wrap_y),
      m_view_player(o.m_view_player),
      m_units(clone_units(o.m_units)),
      m_sightings(clone_units(o.m_sightings)),
      m_players(o.m_players),
      m_cost(o.m_cost),
      m_production(o.m_production),
      m_idle(o.m_idle),
      m_exploit(o.m_exploit),
      m_ally_share(o.m_ally_share),
      m_supply_links(o.m_supply_links),
      m_road_squares(o.m_road_squares),
      m_wasteland_squares(o.m_wasteland_squares),
      m_mine_squares(o.m_mine_squares),
      m_resource_squares(o.m_resource_squares),
      m_resource_values(o.m_resource_values),
      m_map_notes(o.m_map_notes),
      m_order_points(o.m_order_points),
      m_ctf_on(o.m_ctf_on),
      m_ctf_spawns(o.m_ctf_spawns),
      m_koth_on(o.m_koth_on),
      m_koth_region(o.m_koth_region),
      m_treaties(o.m_treaties),
      m_pending_gifts(clone_units(o.m_pending_gifts)),
      m_proposed_treaties(o.m_proposed_treaties),
      m_teams(o.m_teams),
      m_scores(o.m_scores),
      m_sighting_reports(o.m_sighting_reports),
      m_combat_reports(o.m_combat_reports),
      m_weather(o.m_weather),
      m_global_weather(o.m_global_weather),
      m_weather_odds(o.m_weather_odds),
      m_weather_forecast(o.m_weather_forecast),
      m_track_drain(o.m_track_drain),
      m_excluded_types(o.m_excluded_types),
      m_rules(o.m_rules),
      m_stats(o.m_stats),
      m_summary_text(o.m_summary_text),
      m_map_labels(o.m_map_labels) {}

// Leaves m_width and m_height alone, so the caller stores those itself. A size of 3 by 0 gives
// three empty columns, while 0 by 5 gives none.
void GameSnapshot::allocate_terrain(int32_t width, int32_t height, uint16_t fill) {
  // Emptying comes before the size check, so a refused size leaves no columns from an earlier
  // grid.
  m_terrain.clear();
  // A map of no rows still has its columns, so that the grid always matches
  // the width it is stored with.
  if (width <= 0 || height < 0) return;
  m_terrain.assign(static_cast<std::size_t>(width),
                   std::vector<uint16_t>(static_cast<std::size_t>(height), fill));
}
