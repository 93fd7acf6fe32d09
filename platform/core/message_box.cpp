/*
 * Answers message boxes through a replaceable hook, or without one prints the text and picks the
 * default button's answer. The hook is shared by all threads and guarded by a mutex.
 */
#include "platform/core/message_box.h"

#include <cstdio>
#include <mutex>

namespace plat {

namespace {

std::mutex& hook_lock() {
  static std::mutex m;
  return m;
}

MessageBoxHook& current_hook() {
  static MessageBoxHook hook;
  return hook;
}

bool g_assert_switch = false;

// The answer of the default button when nobody can be asked.
int default_answer(unsigned flags) {
  // The low four bits select the buttons, so icon flags do not matter: 0x114 gives 0x4 (MB_YESNO)
  // with the second button as default, hence IDNO.
  const unsigned buttons = flags & 0xF;
  const bool second = (flags & MB_DEFBUTTON2) != 0;
  switch (buttons) {
    case MB_OKCANCEL:
      return second ? IDCANCEL : IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return second ? IDNO : IDYES;
    default:
      return IDOK;
  }
}

}  // namespace

int message_box(void* owner, const std::string& text, const std::string& caption, unsigned flags) {
  MessageBoxHook hook;
  {
    std::lock_guard<std::mutex> guard(hook_lock());
    // Called from a copy after the lock is released, so a hook may itself call message_box or
    // set_message_box_hook without deadlock.
    hook = current_hook();
  }
  if (hook) return hook(owner, text, caption, flags);
  std::fprintf(stderr, "%s: %s\n", caption.empty() ? "Error" : caption.c_str(), text.c_str());
  return default_answer(flags);
}

MessageBoxHook set_message_box_hook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> guard(hook_lock());
  MessageBoxHook old = std::move(current_hook());
  current_hook() = std::move(hook);
  return old;
}

void set_assert_switch(bool on) { g_assert_switch = on; }
bool assert_switch() { return g_assert_switch; }

}  // namespace plat
