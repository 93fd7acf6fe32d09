// The program's main window at the main menu, on the staged installation's
// data, for tests that play a real game through the window's message loop.
#pragma once
#include <string>

#include "control/game_controller.h"
#include "Source/game_event.h"
#include "engine/screen_services.h"
#include "platform/core/library.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/window_services.h"
#include "tests/support/small_game.h"

namespace testsupport {

// Settings and texts loaded, the screens' services installed, the main
// window shown at the main menu. False when a step fails.
inline bool open_main_window_at_main_menu(ScreenServices* services, void (*register_more)() = nullptr) {
  reset_property_store();
  if (load_properties() != PROPERTIES_LOADED) return false;
  load_texts();
  plat::set_plugin_directory(QUORVALE_STAGE_DIR);
  set_screen_services(services);
  register_main_window_class();
  note_ui_thread();
  if (register_more) register_more();
  g_quit = false;
  // No tutorial offer over the game.
  set_bool_property(PROP_TUTORIAL_SHOW, false);
  g_main_window = plat::create_window("QRVL", "Quorvale", plat::WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr);
  g_current_screen = make_main_menu();
  if (g_current_screen->activate() != 0) return false;
  plat::show_window(g_main_window, plat::SW_SHOW);
  plat::pump_pending();
  return true;
}

// As when a player leaves: the game shut down, its screen replaced by the main
// menu before anything more is dispatched (the screen would paint units whose
// types lived in the game's database), then the screens and the window go;
// events still queued for the window are freed, not left for the next test.
inline void close_main_window_game(GameController& controller) {
  ClientBase* menu = make_main_menu();
  controller.shut_down_game(true);
  g_game_controller = nullptr;
  delete g_current_screen;
  g_current_screen = menu;
  menu->activate();
  plat::pump_pending();
  delete g_current_screen;
  g_current_screen = nullptr;
  delete g_retired_screen;
  g_retired_screen = nullptr;
  plat::destroy_window(g_main_window);
  g_main_window = nullptr;
  plat::Msg m;
  while (plat::peek_message(m)) {
    if (m.message == UM_GAME_EVENT || m.message == UM_TURN_START_EVENTS) delete reinterpret_cast<GameEvent*>(m.lparam);
  }
  g_quit = false;
  set_screen_services(nullptr);
  plat::set_plugin_directory("");
  reset_property_store();
}

// A small game on the staged installation's databases, won by annihilation.
inline bool configure_staged_small_game(GameConfig& config, int width, int height, int cities) {
  if (!configure_small_game(config, width, height, cities)) return false;
  const std::string terrain = std::string(QUORVALE_STAGE_DIR) + "/Data/DB/Terr/Veldmark";
  replace_string(config.m_terr_db.directory, terrain.c_str());
  const std::string units = std::string(QUORVALE_STAGE_DIR) + "/Data/DB/Unit/Veldmark";
  replace_string(config.m_unit_db.directory, units.c_str());
  config.m_rules.m_def_anihilation_vc = true;
  return true;
}

// What a game test on the main window runs in, for its life: a copy of the
// staged installation, per-user folders of its own, a fixed seed, the
// window's screen services and the game's controller.
struct StagedGameEnvironment {
  TempInstall m_install_copy;
  TempDir m_state;
  ScopedEnv m_install{"QUORVALE_INSTALL_DIR", QUORVALE_STAGE_DIR};
  ScopedEnv m_state_home{"XDG_STATE_HOME", m_state.path()};
  ScopedEnv m_cache{"XDG_CACHE_HOME", m_state.path() + "/cache"};
  ScopedEnv m_seed{"QUORVALE_SEED", "7"};
  WindowScreenServices m_services;
  GameController m_controller;
};

}  // namespace testsupport
