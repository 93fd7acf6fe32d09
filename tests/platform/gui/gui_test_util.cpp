/*
 * Keeps one list, shared by the whole test program, of the messages that recording windows
 * receive, in order of arrival. The window procedure records a message first and then gives it the
 * default handling.
 */
#include "tests/platform/gui/gui_test_util.h"

namespace guitest {

std::vector<Recorded>& recorded() {
  static std::vector<Recorded> r;
  return r;
}

namespace {
plat::LResult recording_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  recorded().push_back({msg, wp, lp});
  return plat::default_window_proc(w, msg, wp, lp);
}
}  // namespace

plat::Hwnd make_recording_window(int w, int h, bool visible) {
  static bool registered = [] {
    plat::WindowClass wc;
    wc.name = "GuiTestRecorder";
    wc.proc = recording_proc;
    wc.style = plat::CS_DBLCLKS;
    return plat::register_window_class(wc);
  }();
  (void)registered;
  // Emptied before creation, so the list keeps the new window's creation messages but loses those
  // of earlier windows.
  recorded().clear();
  return plat::create_window("GuiTestRecorder", "Recorder", plat::WS_OVERLAPPEDWINDOW | (visible ? plat::WS_VISIBLE : 0u),
                             10, 10, w, h, nullptr);
}

int count_of(unsigned message) {
  int n = 0;
  for (const Recorded& r : recorded())
    if (r.message == message) ++n;
  return n;
}

}  // namespace guitest
