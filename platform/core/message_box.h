// Message boxes for code that has no window of its own. Until the window layer
// installs a real box, the text goes to standard error and the default answer is
// returned; tests install their own hook to answer.
#pragma once
#include <functional>
#include <string>

namespace plat {

// Button and icon flags and the answers, as the game code names them.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
  MB_TASKMODAL = 0x2000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxHook =
    std::function<int(void* owner, const std::string& text, const std::string& caption, unsigned flags)>;

// Shows a box (or what the hook does) and returns the answer. An empty caption
// stands for the default caption "Error". Without a hook the text goes to standard
// error and the default button answers: IDOK, or IDYES for yes-no boxes, IDNO (or
// IDCANCEL for OK-cancel) with MB_DEFBUTTON2.
int message_box(void* owner, const std::string& text, const std::string& caption, unsigned flags);

// Installs a hook; an empty hook restores the standard-error fallback. Returns the previous hook.
MessageBoxHook set_message_box_hook(MessageBoxHook hook);

// The "ASSERT" command-line switch of this deliverable (each plug-in has its own copy).
void set_assert_switch(bool on);
bool assert_switch();

}  // namespace plat
