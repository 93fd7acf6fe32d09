// The windows the controller's play-by-e-mail hand-off and final save need: the
// save-file dialog and the "Ready To Send" question, always shown on the
// user-interface thread (a computer player's thread may end the game, a loaded
// game starts on a worker), and the way back to the main menu.
#include "setup/pbem_windows.h"

#include <functional>
#include <map>
#include <string>

#include "control/game_controller.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "setup/game_summary.h"
#include "shell/app_messages.h"
#include "shell/dialog_toolkit.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/ui_call.h"
#include "shell/window_services.h"

using namespace plat;

bool choose_save_file_on_ui_thread(const char* title, const char* filter, const char* extension,
                                   const char* start_folder, OwnedString& folder, OwnedString& name) {
  bool chosen = false;
  std::string chosen_folder = start_folder ? start_folder : "", chosen_name;
  std::string filters = filter ? filter : "";
  filters += '\0';
  filters += std::string("*.") + (extension ? extension : "");
  filters += '\0';
  const bool ran = run_on_ui_thread([&] {
    chosen = choose_file_dialog(g_main_window, true, chosen_folder, chosen_name, filters, extension ? extension : "",
                                title ? title : "");
  });
  if (!ran || !chosen) return false;
  folder = chosen_folder.c_str();
  name = chosen_name.c_str();
  return true;
}

namespace {

bool ready_to_send_dialog(const char* text, bool allow_stay) {
  register_ready_to_send_template();  // a game loaded from the main menu never saw the set-up screen
  return ask_ready_to_send(text, allow_stay);
}

}  // namespace

void install_pbem_windows(GameController& controller) {
  install_ui_call_window();
  set_ready_to_send_dialog(&ready_to_send_dialog);
  GameController::PbemWindows windows;
  windows.choose_file = &choose_save_file_on_ui_thread;
  // The current screen (the play client) takes the player back to the main menu.
  windows.leave_game = [] {
    if (g_main_window) post_message(g_main_window, UM_BACK_TO_MAIN_MENU, 0, 0);
  };
  controller.set_pbem_windows(std::move(windows));
}

namespace {

// The saved-game commands as the play client registered them.
std::map<unsigned, MainMenuHandler>& saved_game_commands() {
  static std::map<unsigned, MainMenuHandler> commands;
  return commands;
}

template <unsigned Id>
void open_with_pbem_windows(MainMenuBase& menu) {
  if (g_game_controller) install_pbem_windows(*g_game_controller);
  if (MainMenuHandler open = saved_game_commands()[Id]) open(menu);
}

template <unsigned Id>
void wrap_command() {
  MainMenuHandler open = main_menu_command(Id);
  if (!open || open == &open_with_pbem_windows<Id>) return;
  saved_game_commands()[Id] = open;
  set_main_menu_command(Id, &open_with_pbem_windows<Id>);
}

}  // namespace

void wrap_saved_game_commands() {
  wrap_command<155>();
  wrap_command<2824>();
  wrap_command<2825>();
  wrap_command<2826>();
  wrap_command<2827>();
}
