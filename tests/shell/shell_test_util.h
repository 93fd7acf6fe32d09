// Helpers of the shell tests: a main window of the program's own class served
// by a recording screen, and pumping until a condition holds.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "shell/client_base.h"
#include "shell/program.h"

namespace shelltest {

inline bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A screen that records what reaches its slots.
class RecordingScreen : public ClientBase {
 public:
  int activate() override {
    ++activations;
    return activate_result;
  }
  int on_app_message(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) override {
    app_messages.push_back(msg);
    app_threads.push_back(std::this_thread::get_id());
    return ClientBase::on_app_message(w, msg, wp, lp);
  }
  int on_screen_switched() override {
    ++switched;
    if (on_switched) on_switched();
    return 0;
  }
  int on_command(plat::Hwnd, plat::WParam wp, plat::LParam) override {
    commands.push_back(plat::low_word(wp));
    return 0;
  }
  int on_screen_text(const char* text) override {
    texts.push_back(text ? text : "");
    return 0;
  }
  int message_box(const char* text, const char* caption, unsigned type) override {
    boxes.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
    return box_answer;
  }
  using ClientBase::m_text1;

  int activations = 0;
  int activate_result = 0;
  int switched = 0;
  int box_answer = 6;  // Yes
  std::function<void()> on_switched;
  std::vector<unsigned> app_messages;
  std::vector<std::thread::id> app_threads;
  std::vector<unsigned> commands;
  std::vector<std::string> texts;
  std::vector<std::string> boxes;
};

// The program's main window (class "QRVL", main_window_proc) on the given
// screen, without the rest of the start-up. The screens are deleted on teardown.
class MainWindow {
 public:
  explicit MainWindow(ClientBase* screen) {
    register_main_window_class();
    note_ui_thread();
    g_quit = false;
    g_current_screen = screen;
    g_main_window = plat::create_window("QRVL", "Quorvale", plat::WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr);
  }
  ~MainWindow() {
    delete g_current_screen;
    g_current_screen = nullptr;
    delete g_retired_screen;
    g_retired_screen = nullptr;
    plat::destroy_window(g_main_window);
    g_main_window = nullptr;
    // The quit message of WM_DESTROY is not for the next test.
    plat::Msg m;
    std::vector<plat::Msg> keep;
    while (plat::peek_message(m))
      if (m.message != plat::WM_QUIT) keep.push_back(m);
    for (const plat::Msg& k : keep) plat::post_message(k.hwnd, k.message, k.wparam, k.lparam);
    g_quit = false;
  }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  plat::Hwnd window() const { return g_main_window; }
};

}  // namespace shelltest
