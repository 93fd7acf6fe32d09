/*
 * Starts a game's settings from two fixed rule values and the stored hosting password and port.
 */
#include "engine/game_config.h"

#include "settings/property_ids.h"
#include "settings/property_store.h"

GameConfig::GameConfig() {
  m_rules.m_style = 1;
  m_rules.m_oppo_type = 1;
  m_password = get_string_property(PROP_HOST_GPWD);
  m_accept_port = get_int_property(PROP_HOST_IP_PORT);
}

GameConfig::~GameConfig() = default;
