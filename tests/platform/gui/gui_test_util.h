// Small helpers shared by the window-layer tests.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"

namespace guitest {

// Pumps until the condition holds or the time is up; true when it held.
inline bool pump_until(const std::function<bool()>& done, int timeout_ms = 3000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::pump_pending();
  }
  return true;
}

// A window class whose procedure records every message into a list.
struct Recorded {
  unsigned message;
  plat::WParam wparam;
  plat::LParam lparam;
};
std::vector<Recorded>& recorded();
plat::Hwnd make_recording_window(int w = 200, int h = 150, bool visible = true);
int count_of(unsigned message);

}  // namespace guitest
