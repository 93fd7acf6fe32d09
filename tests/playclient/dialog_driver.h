// Answers the modal dialogs a test opens, as a player would: each act runs
// once on the next dialog that becomes the active window, from a timer of
// the real message loop.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "shell/program.h"

namespace pctest {

inline std::string screenshot_path(const std::string& name) {
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

class DialogDriver {
 public:
  DialogDriver() {
    plat::WindowClass wc;
    wc.name = "PcDialogDriver";
    wc.proc = &DialogDriver::proc;
    plat::register_window_class(wc);
    m_window = plat::create_window("PcDialogDriver", "", plat::WS_POPUP, 0, 0, 10, 10, nullptr);
    s_driver = this;
    plat::set_timer(m_window, 1, 15);
  }
  ~DialogDriver() {
    plat::kill_timer(m_window, 1);
    plat::destroy_window(m_window);
    s_driver = nullptr;
  }
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  void then(std::function<void(plat::Hwnd)> act) { m_acts.push_back(std::move(act)); }
  // Runs on every dialog once the queued acts are used up.
  void otherwise(std::function<void(plat::Hwnd)> act) { m_otherwise = std::move(act); }
  bool done() const { return m_acts.empty(); }
  int answered() const { return m_answered; }

 private:
  static plat::LResult proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
    if (msg == plat::WM_TIMER && s_driver) {
      s_driver->tick();
      return 0;
    }
    return plat::default_window_proc(w, msg, wp, lp);
  }
  void tick() {
    plat::Hwnd d = plat::active_window();
    if (!d || d == g_main_window || !plat::dialog_template_of(d)) {
      m_last = nullptr;
      return;
    }
    if (d == m_last || (m_acts.empty() && !m_otherwise)) return;
    m_last = d;
    std::function<void(plat::Hwnd)> act = m_otherwise;
    if (!m_acts.empty()) {
      act = std::move(m_acts.front());
      m_acts.pop_front();
    }
    ++m_answered;
    act(d);
  }
  static inline DialogDriver* s_driver = nullptr;
  plat::Hwnd m_window = nullptr;
  plat::Hwnd m_last = nullptr;
  std::deque<std::function<void(plat::Hwnd)>> m_acts;
  std::function<void(plat::Hwnd)> m_otherwise;
  int m_answered = 0;
};

}  // namespace pctest
