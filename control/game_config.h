// The settings of one game, held by the game controller. The rule settings and
// the scenario description are kept as the rules record that every snapshot
// copies, so the two cannot drift apart.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/game_event.h"
#include "Source/owned_string.h"
#include "Source/rules_record.h"
#include "control/player_config.h"

struct GameConfig {
  RulesRecord m_rules;  // the rule settings by their keys, and the scenario description
  std::vector<PlayerConfig> m_players;
  OwnedString m_password;
  int32_t m_accept_port = 0;  // PROP_ACCEPT_PORT
  std::vector<std::unique_ptr<GameEvent>> m_pending_events;
  bool m_record_game = false;
  OwnedString m_map_path;       // style 2
  OwnedString m_scenario_path;  // style 3
};
