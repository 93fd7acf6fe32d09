// Opening the game viewer on a game the controller holds, and the viewer's
// start-up registration.
#pragma once
#include "platform/gui/types.h"

class ClientBase;
class GameController;
class GameViewerClient;
class MapView;

// Makes a new viewer the current screen, installs it as the controller's event
// observer and lets the game begin. The controller has started or loaded the game.
GameViewerClient* open_game_in_viewer(GameController& controller);
// A hosted network game in which no one at this machine plays: the host's user
// watches it with the host's online window and chat bar.
GameViewerClient* open_hosted_game_in_viewer(GameController& controller);
// The same with a viewer the caller made (the screen takes it over).
GameViewerClient* open_game_in_viewer(GameController& controller, GameViewerClient* viewer);

// A viewer for the rest of a game whose local player's part just ended: the
// controller's observer, on the game's databases, opened where `from` shows the
// map; a finished game opens with the replay menu. The caller makes it current
// while it holds the game.
ClientBase* make_viewer_after_play(GameController& controller, const MapView& from, bool finished);

// The viewer's dialog templates; the set-up screen's start-up calls it.
void register_viewer_screen();
void register_viewer_dialog_templates();

// The viewer's modal dialog while one is open, else null.
plat::Hwnd open_viewer_dialog();
