// The plain-text game summary the set-up screen shows and sends to joined
// players, and the ready-to-send box of an e-mail game.
#pragma once
#include <string>

#include "engine/game_config.h"
#include "setup/setup_lists.h"

// Out-of-range mode, style and rule values are put right in config as they are met.
// accepted: connections accepted by the host; active: the index of the player to
// move, or -1 when no game runs.
std::string build_game_summary(GameConfig& config, const SeatList& seats, int accepted, int active);
// The summary of the controller's game (configuration, seats, connections, the
// player to move); the controller's snapshots take it from here.
std::string current_game_summary();

// The shown name of a plug-in library: no folder, no four-character extension;
// empty for a name of four characters or fewer.
std::string ai_dll_display_name(const char* library);

// Dialog 253; true when the player chose to stay and look.
bool ask_ready_to_send(const char* message, bool may_stay);
plat::LResult ready_to_send_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
inline constexpr int IDD_READY_TO_SEND = 253;
void register_ready_to_send_template();
