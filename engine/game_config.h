// The settings of one game, held by the game controller; the engine keeps a
// reference to it for the whole game and the saved game stores it. The rule
// settings and the scenario description are kept as the rules record that every
// snapshot copies, so the two cannot drift apart; everything else lives here.
// Members are named after the configuration-file keys that carry them
// (m_def_map_width: PROP_DEF_MAP_WIDTH).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/game_event.h"
#include "Source/owned_string.h"
#include "Source/rules_record.h"
#include "engine/player_config.h"
#include "settings/ai_registry.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"

struct GameConfig {
  // Style 1 (random map), play mode 1 (solitaire), the default game password and
  // the hosting port from the settings.
  GameConfig();
  GameConfig(const GameConfig&) = delete;  // owns its databases and seats
  GameConfig& operator=(const GameConfig&) = delete;
  ~GameConfig();

  OwnedString m_config_name;
  std::vector<std::unique_ptr<PlayerConfig>> m_players;  // in seat-index order
  // Exploration, sighting, style, play mode, victory conditions, production,
  // overlays, weather, combat options, gifts, clocks, scenario description.
  RulesRecord m_rules;

  // Treaty kinds allowed.
  bool m_def_ally_spot = false;
  bool m_def_ally_stack = false;
  bool m_def_ally_supp = false;
  bool m_def_ally_teams = false;
  bool m_def_ally_break = false;
  bool m_def_ally_reveal = false;
  bool m_def_ally_explore = false;

  OwnedString m_scenario_path;  // full path of the scenario or saved game (style 3); empty otherwise
  OwnedString m_map_path;       // full path of the map file (style 2); empty otherwise
  OwnedString m_def_wb_dll;     // world builder plug-in; empty or null: the built-in one
  OwnedString m_def_up_dll;     // unit placement plug-in

  int32_t m_def_map_width = 0;
  int32_t m_def_map_height = 0;
  bool m_def_map_v_wrap = false;  // north-south
  bool m_def_map_h_wrap = false;  // east-west
  bool m_def_map_width_rand = false;
  int32_t m_def_map_width_rand_low = 0;
  int32_t m_def_map_width_rand_high = 0;
  bool m_def_map_height_rand = false;
  int32_t m_def_map_height_rand_low = 0;
  int32_t m_def_map_height_rand_high = 0;
  int32_t m_def_num_cities = 0;
  bool m_def_city_override = false;
  bool m_def_num_cities_rand = false;
  int32_t m_def_num_cities_rand_low = 0;
  int32_t m_def_num_cities_rand_high = 0;
  int32_t m_def_city_base_eff = 0;
  int32_t m_def_city_var_eff = 0;  // percent
  int32_t m_def_city_spec_per = 0;

  // World-builder parameters: a "random" flag and a value each.
  bool m_def_wb_ci_rand = false;
  int32_t m_def_wb_ci = 0;
  bool m_def_wb_fm_rand = false;
  int32_t m_def_wb_fm = 0;
  bool m_def_wb_dw_rand = false;
  int32_t m_def_wb_dw = 0;
  bool m_def_wb_ch_rand = false;
  int32_t m_def_wb_ch = 0;
  bool m_def_wb_lw_rand = false;
  int32_t m_def_wb_lw = 0;
  bool m_def_wb_pr_rand = false;
  int32_t m_def_wb_pr = 0;

  OwnedString m_password;     // game password for hosting
  int32_t m_accept_port = 0;  // PROP_ACCEPT_PORT: TCP port for hosting

  UnitDB m_unit_db;
  TerrDB m_terr_db;
  AIRegistry m_ai_registry;  // seats point into it by AI index
  // The database folder names a configuration file gave (PROP_DEF_UNIT_DB,
  // PROP_DEF_TERR_DB), kept so that a configuration whose database could not be
  // loaded here still names it when saved again.
  OwnedString m_unit_db_name;
  OwnedString m_terr_db_name;

  // Events held for play-by-e-mail seats until they next play.
  std::vector<std::unique_ptr<GameEvent>> m_pending_events;

  bool m_record_game = false;  // record the game for playback
  bool m_city_ratio = false;
  int32_t m_city_ratio_val = 0;
};
