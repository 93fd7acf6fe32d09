// Work that must run on the user-interface thread (a dialog, a file chooser)
// asked for from another thread, which waits for it.
#pragma once
#include <functional>

// Makes the hidden window the calls are posted to; call on the UI thread.
// Calling it again does nothing.
void install_ui_call_window();
// Runs the body on the user-interface thread and waits for it; false when
// that thread cannot take it (no call window, or the program quits first).
// On the UI thread the body runs at once.
bool run_on_ui_thread(const std::function<void()>& body);
