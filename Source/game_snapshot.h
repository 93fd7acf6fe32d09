// Event type 0: everything one player may know of the game when entering it. A
// player model rebuilds its whole state from it.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "Source/game_event.h"
#include "Source/game_unit.h"
#include "Source/list_helpers.h"
#include "Source/map_loc.h"
#include "Source/map_note.h"
#include "Source/order_point.h"
#include "Source/owned_string.h"
#include "Source/player_entry.h"
#include "Source/player_stats.h"
#include "Source/report_blocks.h"
#include "Source/rules_record.h"
#include "Source/supply_link_share.h"
#include "Source/treaty.h"
#include "Source/weather_odds_row.h"
#include "Source/weather_record.h"
#include "settings/basic_id.h"

// width columns of height terrain ids: grid[x][y].
using TerrainGrid = std::vector<std::vector<uint16_t>>;

class GameSnapshot : public GameEvent {
 public:
  explicit GameSnapshot(int32_t player);
  GameSnapshot(const GameSnapshot& other);
  GameSnapshot* clone() const override { return new GameSnapshot(*this); }

  // Sizes the grid to width columns of height squares, every square set to
  // fill; width 0 (or a negative side) gives no columns.
  void allocate_terrain(int32_t width, int32_t height, uint16_t fill);

  int32_t m_turn = 0;
  TerrainGrid m_terrain;  // empty until filled; unknown squares hold CAT_BLANK
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_wrap_x = false;
  bool m_wrap_y = false;
  int32_t m_view_player;
  UnitList m_units;
  UnitList m_sightings;
  std::vector<PlayerEntry> m_players;  // by player number
  int32_t m_cost = 0;
  int32_t m_production = 0;
  int32_t m_idle = 0;
  int32_t m_exploit = 0;
  int32_t m_ally_share = 0;
  std::vector<SupplyLinkShare> m_supply_links;
  std::vector<MapLoc> m_road_squares;
  std::vector<MapLoc> m_wasteland_squares;
  std::vector<MapLoc> m_mine_squares;
  std::vector<MapLoc> m_resource_squares;
  std::vector<int32_t> m_resource_values;  // same index as m_resource_squares
  std::vector<MapNote> m_map_notes;        // ascending location keys
  std::vector<OrderPoint> m_order_points;
  bool m_ctf_on = false;
  std::vector<MapLoc> m_ctf_spawns;
  bool m_koth_on = false;
  std::vector<MapLoc> m_koth_region;
  std::vector<TreatyRecord> m_treaties;
  UnitList m_pending_gifts;
  std::vector<TreatyRecord> m_proposed_treaties;
  TeamLists m_teams;
  std::map<int32_t, int32_t> m_scores;  // player -> points
  ReportBlocks m_sighting_reports;
  ReportBlocks m_combat_reports;
  std::vector<WeatherRecord> m_weather;
  bool m_global_weather = false;
  std::vector<WeatherOddsRow> m_weather_odds;
  std::vector<int32_t> m_weather_forecast;
  bool m_track_drain = false;
  std::vector<BasicId> m_excluded_types;
  RulesRecord m_rules;
  PlayerStats m_stats;
  OwnedString m_summary_text;                   // may be null
  std::map<int32_t, OwnedString> m_map_labels;  // location key -> text
};
