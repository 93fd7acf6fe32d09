// The plug-in's trace of what its players do: one file per loaded library,
// shared by all its players, written only when the settings turn it on.
#pragma once
#include <string>

// Writes one line, opening "ai_<seconds since 1970>.txt" in the debug folder first
// when no file is open. A relative folder lies under the per-user state folder
// ($XDG_STATE_HOME/Quorvale, default ~/.local/state/Quorvale), never in the
// installation.
void debug_log(const std::string& text);
void close_debug_log();
// The folder a setting names, as the log uses it; "" for an empty setting.
std::string debug_log_folder(const std::string& setting);
// The open file's path, or "" when none is open.
std::string debug_log_path();
