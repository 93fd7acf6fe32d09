// The controller's play-by-e-mail windows: the save-file dialog on the
// user-interface thread and the way back to the main menu.
#pragma once
#include "Source/owned_string.h"

class GameController;

// The save-file dialog, shown on the user-interface thread whichever thread
// asks; the caller waits. False when cancelled or when the program quits first.
bool choose_save_file_on_ui_thread(const char* title, const char* filter, const char* extension,
                                   const char* start_folder, OwnedString& folder, OwnedString& name);

// Call on the user-interface thread.
void install_pbem_windows(GameController& controller);
// The main menu's saved-game commands (155 and the recent games) install them
// on the program's controller before the game opens.
void wrap_saved_game_commands();
