// A small game on the shipped databases, as the engine and controller tests
// start it: a random map of the given size with the given number of cities,
// every world-builder parameter at 50, nothing explored, cities handed out.
#pragma once
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/game_config.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "tests/support/temp_install.h"

namespace testsupport {

// False when a shipped database does not load.
inline bool configure_small_game(GameConfig& config, int width, int height, int cities) {
  const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
  if (load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), config.m_terr_db) != TerrDbLoad::complete) return false;
  if (load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), config.m_unit_db) != UnitDbLoad::complete) return false;
  config.m_def_map_width = width;
  config.m_def_map_height = height;
  config.m_def_num_cities = cities;
  config.m_def_city_base_eff = 100;
  for (auto* v : {&config.m_def_wb_lw, &config.m_def_wb_ch, &config.m_def_wb_ci, &config.m_def_wb_dw,
                  &config.m_def_wb_fm, &config.m_def_wb_pr})
    *v = 50;
  config.m_rules.m_def_exp_mode = 1;
  config.m_rules.m_def_city_sel_process = 1;
  return true;
}

// Seats 0 .. n-1 for humans at this machine, named "Player 1" and on, two
// starting cities each.
inline void add_local_seats(GameConfig& config, int n) {
  for (int i = 0; i < n; ++i) {
    auto seat = std::make_unique<PlayerConfig>();
    seat->m_seat_index = static_cast<int32_t>(config.m_players.size());
    seat->m_seat_type = SEAT_LOCAL_HUMAN;
    seat->m_name = ("Player " + std::to_string(seat->m_seat_index + 1)).c_str();
    seat->m_start_cities = 2;
    config.m_players.push_back(std::move(seat));
  }
}

// Registers the Brannock computer player; its place in the registry.
inline int32_t register_brannock(GameConfig& config) {
  auto* entry = new AIRegistryEntry;
  replace_string(entry->dll_name, "Brannock.dll");
  replace_string(entry->ai_name, "Brannock");
  config.m_ai_registry.entries.push_back(entry);
  return static_cast<int32_t>(config.m_ai_registry.entries.size() - 1);
}

// The next seat, for registry entry ai, two starting cities.
inline PlayerConfig& add_computer_seat(GameConfig& config, int32_t ai, const char* name) {
  auto seat = std::make_unique<PlayerConfig>();
  seat->m_seat_index = static_cast<int32_t>(config.m_players.size());
  seat->m_seat_type = SEAT_AI;
  seat->m_ai_index = ai;
  seat->m_name = name;
  seat->m_start_cities = 2;
  config.m_players.push_back(std::move(seat));
  return *config.m_players.back();
}

// An environment variable set for the life of the object, then put back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
      m_had = true;
      m_old = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name, m_old;
  bool m_had = false;
};

// The player's settings and files in folders of the test's own, so that what
// one test saves never reaches another test or the person running them.
class OwnUserFolders {
 public:
  OwnUserFolders()
      : m_config("XDG_CONFIG_HOME", m_dir.path() + "/config"),
        m_data("XDG_DATA_HOME", m_dir.path() + "/data"),
        m_state("XDG_STATE_HOME", m_dir.path() + "/state") {}

 private:
  TempDir m_dir;
  ScopedEnv m_config, m_data, m_state;
};

// XDG_STATE_HOME in a folder of the test's own (the recording's spill file and
// other per-user state).
class StateHome {
 private:
  TempDir m_dir;
  ScopedEnv m_env{"XDG_STATE_HOME", m_dir.path()};
};

}  // namespace testsupport
