// Opening the play client on a game the controller holds: a new game the
// set-up (or a test) configured, or a saved game chosen from the main menu.
// The game then runs with its controller: the computer seats play on their own
// threads, the local seat in the play client.
#pragma once
#include <cstdint>

class GameController;
class GamePlayClient;
struct GameConfig;

// The first seat of a human at this machine, in a game by e-mail the current
// e-mail seat; -1 when there is none.
int32_t local_human_seat(const GameConfig& config);

// Makes a play client for the controller's local seat the current screen and
// lets the game begin. The controller has started or loaded the game. Null when
// the game has no seat for a human at this machine. A message-log mode other
// than 0 opens the chat bar with the screen (2: this machine hosts the game).
// A loaded game is no new game for the player's record.
GamePlayClient* open_play_client(GameController& controller, int message_log_mode = 0, bool loaded = false);

// Starts the controller's configured game and opens the play client on it;
// 0, or the controller's error code (the game is not running then).
int32_t start_game_in_play_client(GameController& controller);

// "Load Saved Game": reads the saved game into the program's controller and
// opens the play client on it. 0, or the error code (shown to the user); a
// broken file leaves the current screen and any running game as they were.
int32_t open_saved_game(const char* path);
