// Opening the game viewer on a game the controller holds, and the viewer's
// start-up registration.
#pragma once
#include "platform/gui/types.h"

class GameController;
class GameViewerClient;

// Makes a new viewer the current screen, installs it as the controller's event
// observer and lets the game begin. The controller has started or loaded the game.
GameViewerClient* open_game_in_viewer(GameController& controller);
// The same with a viewer the caller made (the screen takes it over).
GameViewerClient* open_game_in_viewer(GameController& controller, GameViewerClient* viewer);

// The viewer's dialog templates; the set-up screen's start-up calls it.
void register_viewer_screen();
void register_viewer_dialog_templates();

// The viewer's modal dialog while one is open, else null.
plat::Hwnd open_viewer_dialog();
