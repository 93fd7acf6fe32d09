// The end of a game for the play client: the result boxes (dialog 159), the
// announcement windows, the choice of whose view to watch afterwards (164),
// this game's figures and the local player's record update with its
// promotion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/types.h"

class ClientBase;
class GameController;
class GamePlayClient;
class GamePlayInterface;
class MapView;

enum EndOfGameId : int {
  IDD_RESULT_BOX = 159,
  IDD_PERSPECTIVE = 164,
  IDC_RESULT_NAME = 1474,
  IDC_RESULT_TEXT = 1473,
  IDC_PERSPECTIVE_LIST = 1474,
};

enum ResultMode : int { RESULT_MODE_WON = 1, RESULT_MODE_LOST, RESULT_MODE_RESIGNED, RESULT_MODE_ABDICATED, RESULT_MODE_DRAW };

// The local player's figures of a finished game.
struct EndGameStats {
  int32_t m_human_opponents = 0;
  int32_t m_computer_opponents = 0;
  int32_t m_cities_controlled = 0;
  int32_t m_cities_lost = 0;
  int32_t m_cities_conquered = 0;
};
EndGameStats compute_end_game_stats(const GamePlayInterface& model);

// Counts the game into the local player's record (result kind 1 win, 2 loss,
// 0 draw), saves it and shows the promotion when the rank rose. The points
// added; -1 when the local player has no name to keep a record under.
int record_game_result(GamePlayClient& client, int result_kind, const EndGameStats& figures);
// The same with the figures of the client's model as it stands.
int record_game_result(GamePlayClient& client, int result_kind);

// The mode of the box for an end-of-game event (16 to 20); 0 for another event.
int result_mode_of_event(int event_type);
// The two lines of the box: the name line and the text line.
void result_box_texts(const GamePlayClient& client, int mode, int player_or_turn, std::string& name_line,
                      std::string& text_line);
// The modal box with its sound; player_or_turn is the turn for a draw.
void show_result_box(GamePlayClient& client, int mode, int player_or_turn);
// The result box that is open now, or null.
plat::Hwnd open_result_box();

// A modeless window with one message; any number may be open.
plat::Hwnd show_announcement(const std::string& text);
const std::vector<plat::Hwnd>& announcement_windows();
void close_announcements();

// The players' names then "World View", the local player's entry selected;
// the chosen index or -1.
int run_perspective_dialog(GamePlayClient& client);
plat::Hwnd open_perspective_dialog();
// "Change Perspective...": asks and, for a choice, asks the game for that view.
void change_perspective(GamePlayClient& client);

void register_end_of_game_templates();

// The screen that watches the rest of a game once the local player's part of it
// ended: made for the controller's game and opened where `from` shows the map;
// for a finished game with its replay menu. The viewer lives a layer beside the
// play client, so the program's start-up installs it; without one the client
// stays as a watcher.
using AfterPlayViewerFactory = ClientBase* (*)(GameController& controller, const MapView& from, bool finished);
void set_after_play_viewer(AfterPlayViewerFactory factory);
