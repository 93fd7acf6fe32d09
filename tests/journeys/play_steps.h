// Steps the journeys share: the set-up screen's seats as a person fills them,
// and turns of a game played in the play client.
#pragma once
#include <functional>
#include <string>

#include "Source/map_loc.h"
#include "platform/gui/messages.h"
#include "tests/journeys/journey.h"

class GamePlayClient;
class GameUnit;

namespace journeys {

// The main menu of a new user's first start: the offer of the tutorials is
// closed, then act runs.
void start_at_main_menu(Journey& j, std::function<void()> act);
// The main window is active: no dialog or message box over it.
bool main_window_active();
// The main menu with no window over it.
bool at_main_menu();
// The set-up screen's dialog while that screen is current, else null.
plat::Hwnd setup_dialog();
// The set-up screen with no player data dialog over it.
bool setup_screen_idle();
// The play client when it is the current screen.
GamePlayClient* play_client();
// The dialogs a turn brings (its start, a city's production) answered as a
// person would: process the units, make the first type offered.
void answer_turn_questions(Journey& j);
// The local player's turn, open for orders: nothing runs and nothing asks.
bool my_quiet_turn();
// The seat in the set-up screen's list edited through the player data dialog:
// its kind chosen by keys and, for a person, the name typed; the starting
// cities typed when given. Row -1 adds a seat.
void edit_seat(Journey& j, const std::string& step, int row, const std::string& kind, const std::string& name = "",
               const std::string& start_cities = "");
// A click on the set-up screen's tab with the caption, after its strip's
// arrows have brought it into sight; false when there is none.
bool click_setup_tab(const std::string& caption);
bool setup_has_tab(const std::string& caption);
// Steps waiting for each of the next `turns` turns of the local player and
// ending it from the menu, with a picture of each; `last` keeps the turn seen.
void play_turns(Journey& j, const std::string& name, int turns, int& last);

// The pixel centre of a square of the play client's map in the main window.
plat::Point square_centre(MapLoc square);

// The play client's current unit when it can still move, else null.
GameUnit* mover();
// The square one step away in direction d; false off the map.
bool step_from(MapLoc& at, int d);
// Steps between two squares on the map (its wrapping axes wrap).
int distance(MapLoc a, MapLoc b);
// Where a unit heads: the nearest unit seen that is_enemy names, else the
// square of the map farthest from it, to find one.
MapLoc quarry(const GameUnit& u, const std::function<bool(const GameUnit*)>& is_enemy);

// The key and the information window's pad button of a direction (0 up, clockwise).
inline constexpr unsigned kDirectionKeys[8] = {plat::VK_UP,   plat::VK_PRIOR, plat::VK_RIGHT, plat::VK_NEXT,
                                               plat::VK_DOWN, plat::VK_END,   plat::VK_LEFT,  plat::VK_HOME};
inline constexpr int kPadButtons[8] = {2013, 2014, 2017, 2020, 2019, 2018, 2015, 2012};
// The information window's tab clicked in its strip.
void click_info_tab(plat::Hwnd twin, int tab);
// The attack as a person makes it: the unit opened in the information window,
// "Force" ticked on its Action tab, then the pad's button towards the enemy
// (its arrow key when the pad has none); "Force" is unticked again for the
// moves that follow. True when the engine's combat came up on the map.
bool attack(Journey& j, const GameUnit& u, int d);

// The controls of an e-mail game's questions: the player password dialog and
// "Ready To Send".
inline constexpr int kPasswordDialog = 158;
inline constexpr int kPasswordName = 1473, kPasswordEdit = 1471;
inline constexpr int kReadyText = 1939, kStayAndLook = 2459, kLeaveGame = 2528;

// End Turn from the menu; its prompt is answered Yes.
void end_turn();
// The combo box's first item starting with the text, chosen by arrow keys.
bool choose_by_keys(plat::Hwnd combo, const std::string& text);
// The edit's text replaced by typing.
void type_over(plat::Hwnd edit, const std::string& text);

}  // namespace journeys
