// Starting an engine game on a map or scenario file the editor wrote, with two
// local seats on the shipped databases.
#pragma once
#include <memory>
#include <string>

#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/screen_services.h"
#include "engine/world_builder_bridge.h"
#include "settings/mt_random.h"
#include "tests/editor/editor_test_util.h"
#include "tests/engine/support/engine_fixture.h"

namespace editortest {

// 0 when the game starts with units on the map; else the start's code (or -1).
inline int32_t start_engine(GameConfig& config, bool scenario, const std::string& path) {
  enginetest::RecordingScreenServices screen;
  set_screen_services(&screen);
  load_terr_db((terr_root() + "/Veldmark/TerrDB.ini").c_str(), config.m_terr_db);
  load_unit_db((unit_root() + "/Veldmark/UnitDB.ini").c_str(), config.m_unit_db);
  for (int i = 0; i < 2; ++i) {
    auto seat = std::make_unique<PlayerConfig>();
    seat->m_seat_index = i;
    seat->m_seat_type = SEAT_LOCAL_HUMAN;
    seat->m_start_cities = 1;
    config.m_players.push_back(std::move(seat));
  }
  config.m_def_num_cities = 4;
  config.m_def_city_base_eff = 100;
  for (auto* v : {&config.m_def_wb_lw, &config.m_def_wb_ch, &config.m_def_wb_ci, &config.m_def_wb_dw,
                  &config.m_def_wb_fm, &config.m_def_wb_pr})
    *v = 50;
  config.m_rules.m_def_exp_mode = 1;
  config.m_rules.m_def_city_sel_process = 1;
  config.m_rules.m_style = scenario ? 3 : 2;
  (scenario ? config.m_scenario_path : config.m_map_path) = path.c_str();
  int32_t result = 0;
  {
    RRGE engine(config);
    mt_seed_from_time2();
    mt_seed(11);
    mt_seed2(12);
    result = engine.start_game();
    if (result == 0 && engine.m_units.empty()) result = -1;
  }
  unload_world_builder();
  set_screen_services(nullptr);
  return result;
}

}  // namespace editortest
