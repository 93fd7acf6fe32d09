// Answers modal dialogs as a player would: a helper window's timer waits for
// each dialog to open and runs the next scripted answer on it.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "Source/player_entry.h"
#include "settings/unit_db.h"
#include "settings/util.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"

namespace pctest {

// Find returns the dialog open at the moment, or null when there is none. Each timer tick compares
// it with m_last to tell a new dialog from one already handled.
class DialogAnswers {
 public:
  using Find = std::function<plat::Hwnd()>;
  using Answer = std::function<void(plat::Hwnd)>;

  // The timer starts last, once the window's user data points to this object, because proc reaches
  // the object through that pointer alone. The same pointer is why copying is deleted.
  explicit DialogAnswers(Find find) : m_find(std::move(find)) {
    plat::WindowClass wc;
    wc.name = "PcDialogAnswers";
    wc.proc = &DialogAnswers::proc;
    plat::register_window_class(wc);
    m_window = plat::create_window("PcDialogAnswers", "", plat::WS_POPUP, 0, 0, 10, 10, nullptr);
    plat::set_window_user_data(m_window, reinterpret_cast<plat::LParam>(this));
    plat::set_timer(m_window, 1, 20);
  }
  ~DialogAnswers() {
    plat::kill_timer(m_window, 1);
    plat::destroy_window(m_window);
  }
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;

  void then(Answer answer) { m_answers.push_back(std::move(answer)); }
  // Counts each dialog once as it appears, also those that come when no answer is left.
  int opened() const { return m_opened; }
  bool done() const { return m_answers.empty(); }

 private:
  static plat::LResult proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
    if (msg != plat::WM_TIMER) return plat::default_window_proc(w, msg, wp, lp);
    auto* self = reinterpret_cast<DialogAnswers*>(plat::window_user_data(w));
    // An answer may run a message loop of its own, and the timer would then enter here again.
    // While m_busy is set such ticks do nothing, so a dialog opened inside an answer waits until
    // that answer has returned.
    if (!self || self->m_busy) return 0;
    plat::Hwnd d = self->m_find();
    // With no dialog open the last handle is forgotten, so a later dialog that happens to get the
    // same handle still counts as new.
    if (!d) self->m_last = nullptr;
    if (!d || d == self->m_last) return 0;
    self->m_last = d;
    ++self->m_opened;
    if (self->m_answers.empty()) return 0;
    // The answer leaves the queue before it runs, so it may itself call then(), and done() is
    // already true inside the last one.
    Answer a = std::move(self->m_answers.front());
    self->m_answers.pop_front();
    self->m_busy = true;
    a(d);
    self->m_busy = false;
    return 0;
  }
  Find m_find;
  std::deque<Answer> m_answers;
  plat::Hwnd m_window = nullptr;
  plat::Hwnd m_last = nullptr;
  int m_opened = 0;
  bool m_busy = false;
};

// The unit pictures of the staged installation, as a game's databases name them.
inline void find_unit_pictures(UnitDB& units) {
  replace_string(units.directory, (std::string(QUORVALE_STAGE_DIR) + "/Data/DB/Unit/Veldmark").c_str());
}

// Seat colours as a game gives them, so that pictures show the units.
template <class Client>
void colour_seats(Client& c) {
  const SeatColor primaries[] = {{200, 30, 30}, {30, 60, 200}, {30, 160, 60}, {200, 170, 20}, {140, 40, 160}, {20, 150, 150}};
  // The six colours repeat: seat 6 gets the red of seat 0 again.
  for (size_t i = 0; i < c.m_players.size(); ++i) {
    c.m_players[i].m_primary_color = primaries[i % 6];
    c.m_players[i].m_secondary_color = SeatColor{240, 240, 240};
  }
}

inline std::string screenshot_path(const char* name) {
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

inline void click_item(plat::Hwnd d, int id, plat::MouseButton b = plat::MouseButton::Left) {
  plat::simulate_click(plat::dialog_item(d, id), {-1, -1}, b);
}

}  // namespace pctest
