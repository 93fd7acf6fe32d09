// The host's side of a network game: listening, the connections, the in-game
// login and the answers to database and file requests.
#include "control/game_controller.h"

// Nothing is hosted yet.
void GameController::shut_down_hosting() {}
