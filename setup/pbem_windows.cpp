// The windows the controller's play-by-e-mail hand-off and final save need: the
// save-file dialog, always shown on the user-interface thread (a computer
// player's thread may end the game), and the way back to the main menu.
#include "setup/pbem_windows.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "control/game_controller.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "shell/app_messages.h"
#include "shell/dialog_toolkit.h"
#include "shell/main_menu.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr const char* kCallClass = "QrvlUiCall";
constexpr unsigned kRunCall = 0x0401;  // lparam: the call

Hwnd g_call_window = nullptr;

struct UiCall {
  std::function<void()> body;
  std::mutex lock;
  std::condition_variable done_changed;
  bool done = false;
  bool abandoned = false;  // the caller gave up: the body is not run
};

LResult ui_call_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg != kRunCall) return default_window_proc(w, msg, wp, lp);
  std::unique_ptr<std::shared_ptr<UiCall>> held(reinterpret_cast<std::shared_ptr<UiCall>*>(lp));
  UiCall& call = **held;
  {
    std::lock_guard<std::mutex> guard(call.lock);
    if (call.abandoned) return 0;
  }
  call.body();
  {
    std::lock_guard<std::mutex> guard(call.lock);
    call.done = true;
  }
  call.done_changed.notify_all();
  return 0;
}

// Runs the body on the user-interface thread and waits for it; false when
// that thread cannot take it (no window, or the program quits first).
bool run_on_ui_thread(const std::function<void()>& body) {
  if (on_ui_thread()) {
    body();
    return true;
  }
  auto call = std::make_shared<UiCall>();
  call->body = body;
  auto* message = new std::shared_ptr<UiCall>(call);
  if (!g_call_window || !post_message(g_call_window, kRunCall, 0, reinterpret_cast<LParam>(message))) {
    delete message;
    return false;
  }
  std::unique_lock<std::mutex> guard(call->lock);
  while (!call->done) {
    if (g_quit) {
      call->abandoned = true;
      return false;
    }
    call->done_changed.wait_for(guard, std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace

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

void install_pbem_windows(GameController& controller) {
  if (!g_call_window && on_ui_thread()) {
    static const bool registered = [] {
      WindowClass wc;
      wc.name = kCallClass;
      wc.proc = &ui_call_proc;
      return register_window_class(wc);
    }();
    if (registered) g_call_window = create_window(kCallClass, "", WS_POPUP, 0, 0, 1, 1, nullptr);
  }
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
