/*
 * Keeps the computer players under their numbers and passes the host's saved-data and name calls
 * to the right one. Those calls go through find, and a number with no player gives 0, null or no
 * action rather than an error. build_new_ai leaves the construction to build_player, where the two
 * managers part: one finds its script through the installation folder in the registry, the other
 * takes the path it is given. Both hand the new player the unit and terrain data held in the
 * shared ai_library() state.
 */
#include "ai/plugin_manager.h"

#include <string>

#include "ai/ai_library.h"
#include "ai/plugin_ai_player.h"
#include "platform/core/message_box.h"
#include "platform/core/registry.h"

AIPluginManager::~AIPluginManager() {
  ai_library().player_names.clear();
  m_players.clear();  // each player closes the debug log
  // Cleared after the players, so the folder is still set while they are being destroyed.
  ai_library().debug_dir.clear();
}

PluginAIPlayer* AIPluginManager::find(int player) const {
  auto it = m_players.find(player);
  return it == m_players.end() ? nullptr : it->second.get();
}

bool AIPluginManager::build_new_ai(int player, const char* script_path) {
  // Built before the map is touched, so a failed build leaves the player already serving this
  // number in place.
  std::unique_ptr<PluginAIPlayer> ai = build_player(player, script_path);
  if (!ai) return false;
  // The host builds its players while it builds the game, before any turn
  // thread runs, so no call can be inside the player replaced here.
  m_players[player] = std::move(ai);
  return true;
}

int AIPluginManager::prep_saved_data(int player) {
  PluginAIPlayer* ai = find(player);
  return ai ? ai->PrepSavedData() : 0;
}

const uint8_t* AIPluginManager::get_saved_data(int player) {
  PluginAIPlayer* ai = find(player);
  return ai ? ai->GetSavedData() : nullptr;
}

void AIPluginManager::release_saved_data(int player) {
  if (PluginAIPlayer* ai = find(player)) ai->ReleaseSavedData();
}

void AIPluginManager::load_saved_data(int player, int length, const uint8_t* data) {
  if (PluginAIPlayer* ai = find(player)) ai->LoadSavedData(length, data);
}

const char* AIPluginManager::player_name(int player) {
  PluginAIPlayer* ai = find(player);
  return ai ? ai->GetPlayerName() : nullptr;
}

std::unique_ptr<PluginAIPlayer> BrannockManager::build_player(int player, const char*) {
  std::optional<std::string> install = plat::registry_get(plat::kProductKey, "INSTALL_DIR");
  // Read only when the first key gives no value.
  if (!install) install = plat::registry_get("SOFTWARE\\Harrowmoth\\QuorvaleDemo", "INSTALL_DIR");
  if (!install) {
    plat::message_box(nullptr, "AI Cannot find Installation directory", "Error", plat::MB_OK);
    return nullptr;
  }
  std::string folder = *install;
  if (folder.size() > 1999) folder.resize(1999);  // the value's buffer holds 2000 bytes
  const std::string script = folder + "\\Data\\AIScripts\\Brannock.qai";
  const AILibraryState& lib = ai_library();
  return std::make_unique<PluginAIPlayer>(player, script.c_str(), lib.units, lib.terrain);
}

std::unique_ptr<PluginAIPlayer> OskelundManager::build_player(int player, const char* script_path) {
  // This build plays only a script the host names.
  if (!script_path || !*script_path) return nullptr;
  const AILibraryState& lib = ai_library();
  return std::make_unique<PluginAIPlayer>(player, script_path, lib.units, lib.terrain);
}
