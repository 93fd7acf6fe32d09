// The main-menu commands the play client answers: 155 "Load Saved Game" and
// the recent games 2824 to 2827.
#pragma once
#include <string>

class MainMenuBase;

// Asks for a saved game in the saved-games folder and opens it in the play client.
void load_saved_game_command(MainMenuBase& menu);
// Registers 155 and 2824 to 2827 with the main menu; the program's start-up does.
void register_play_client_menu_commands();
// A saved game's path from a chosen folder and file name.
std::string join_saved_game_path(const std::string& folder, const std::string& name);
