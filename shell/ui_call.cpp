/*
 * Hands a function to the UI thread by posting a message to a hidden window, while the calling
 * thread waits on a condition variable. The window must be installed on the UI thread first,
 * otherwise calls from other threads return false.
 */
#include "shell/ui_call.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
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
  // Takes over the heap-allocated shared pointer from the message, so it is freed on every return
  // below.
  std::unique_ptr<std::shared_ptr<UiCall>> held(reinterpret_cast<std::shared_ptr<UiCall>*>(lp));
  UiCall& call = **held;
  {
    std::lock_guard<std::mutex> guard(call.lock);
    if (call.abandoned) return 0;
  }
  // Runs without the lock, so the waiting caller can still wake and check for quitting.
  call.body();
  {
    std::lock_guard<std::mutex> guard(call.lock);
    call.done = true;
  }
  call.done_changed.notify_all();
  return 0;
}

}  // namespace

void install_ui_call_window() {
  if (g_call_window || !on_ui_thread()) return;
  static const bool registered = [] {
    WindowClass wc;
    wc.name = kCallClass;
    wc.proc = &ui_call_proc;
    return register_window_class(wc);
  }();
  if (registered) g_call_window = create_window(kCallClass, "", WS_POPUP, 0, 0, 1, 1, nullptr);
}

bool run_on_ui_thread(const std::function<void()>& body) {
  if (on_ui_thread()) {
    body();
    return true;
  }
  auto call = std::make_shared<UiCall>();
  call->body = body;
  // Caller and message each hold a reference, so the call outlives whichever lets go first.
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
    // The timeout lets g_quit be noticed within about 100 ms even when nobody notifies.
    call->done_changed.wait_for(guard, std::chrono::milliseconds(100));
  }
  return true;
}
