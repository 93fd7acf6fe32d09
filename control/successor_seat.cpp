// A player who abdicates is followed by a computer player in a new seat after
// all others; the engine then hands it the abdicating player's units and lists.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "control/ai_host.h"
#include "control/ai_player.h"
#include "control/game_controller.h"
#include "engine/ge.h"
#include "settings/property_store.h"
#include "settings/util.h"

namespace {

SendCommandFunc command_sink_for(int32_t kind) {
  switch (kind) {
    case SEAT_LOCAL_HUMAN:
    case SEAT_PBEM_HUMAN: return send_command_local;
    case SEAT_REMOTE_HUMAN: return send_command_remote;
    case SEAT_AI: return send_command_ai;
    default: return send_command_closed;
  }
}

// The registry entry that successors play with, -1 when none is installed.
int32_t successor_ai_index(const AIRegistry& registry) {
  const char* wanted = get_string_property(PROP_295);
  if (wanted)
    for (std::size_t i = 0; i < registry.entries.size(); ++i) {
      const AIRegistryEntry* entry = registry.entries[i];
      if (entry && entry->ai_name && std::strcmp(entry->ai_name, wanted) == 0) return static_cast<int32_t>(i);
    }
  if (assert_switch_on()) show_assertion("successor AI entry found", "GameController", __LINE__);
  return -1;
}

}  // namespace

void GameController::add_successor(int32_t player) {
  if (!m_engine || !m_player_manager) return;
  if (player < 0 || static_cast<std::size_t>(player) >= m_config.m_players.size() ||
      !m_config.m_players[static_cast<std::size_t>(player)]) {
    std::fprintf(stderr, "quorvale: player %d cannot abdicate: no such seat\n", static_cast<int>(player + 1));
    return;
  }
  // The engine calls this inside a command, with the game mutex held; the seat
  // lists are read under it by the other threads.
  NamedMutex& game = m_player_manager->game_mutex();
  const bool held = game.wait(INFINITE) == WAIT_OBJECT_0;

  const PlayerConfig& old_seat = *m_config.m_players[static_cast<std::size_t>(player)];
  auto seat = std::make_unique<PlayerConfig>();
  const auto index = static_cast<int32_t>(m_config.m_players.size());
  seat->m_seat_index = index;
  seat->m_seat_type = SEAT_AI;
  seat->m_prod_handicap = old_seat.m_prod_handicap;
  seat->m_combat_handicap = old_seat.m_combat_handicap;
  seat->m_neutral_handicap = old_seat.m_neutral_handicap;
  seat->m_buy_points = old_seat.m_buy_points;
  seat->m_start_cities = old_seat.m_start_cities;
  seat->m_primary_color = old_seat.m_primary_color;
  seat->m_secondary_color = old_seat.m_secondary_color;
  seat->m_excluded_types = old_seat.m_excluded_types;
  seat->m_password = old_seat.m_password;
  std::string name;
  if (old_seat.m_name.get() && old_seat.m_name.get()[0] != '\0')
    name = old_seat.m_name.get();
  else
    name = "Player Position # " + std::to_string(player + 1);
  name += "'s Successor";
  seat->m_name = name.c_str();
  seat->m_ai_index = successor_ai_index(m_config.m_ai_registry);

  std::unique_ptr<PlayerInterface> object;
  if (m_seat_factory) object = m_seat_factory(*seat);
  if (!object && seat->m_ai_index >= 0) {
    const AIRegistryEntry* entry = m_config.m_ai_registry.entries[static_cast<std::size_t>(seat->m_ai_index)];
    if (entry && entry->dll_name) object.reset(create_ai_player(entry->dll_name, nullptr, index));
  }
  if (!object) {
    // Every seat must have a player object: without a computer player the
    // successor's turns end at once.
    std::fprintf(stderr, "quorvale: no computer player for %s; the seat is closed\n", name.c_str());
    seat->m_seat_type = SEAT_CLOSED;
    object = std::make_unique<ClosedSeatPlayer>(index);
    // A closed seat is out of play, or the game would wait for its turns for
    // ever. The engine gives the new slot the abdicating player's flag, and she
    // leaves the game with her seat's units either way.
    if (static_cast<std::size_t>(player) < m_engine->m_in_play.size())
      m_engine->m_in_play[static_cast<std::size_t>(player)] = 0;
  }
  object->set_send_command(command_sink_for(object->m_kind));

  m_config.m_players.push_back(std::move(seat));
  PlayerInterface* raw = object.get();
  m_players.push_back(std::move(object));
  m_player_manager->add_player(raw);
  if (held) game.release();
}
