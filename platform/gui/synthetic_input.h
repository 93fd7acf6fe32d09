// Input made by the program itself, as the user would give it: for tests that
// drive windows headless, and for demonstrations. Each goes through the same
// path as real input (Qt events, the message queue, the controls' own handling).
#pragma once
#include <string>
#include <vector>

#include "platform/gui/types.h"

namespace plat {

enum class MouseButton { Left, Right, Middle };
// Client coordinates of w; a point of {-1, -1} means the centre.
void simulate_click(Hwnd w, Point p = {-1, -1}, MouseButton b = MouseButton::Left);
void simulate_double_click(Hwnd w, Point p = {-1, -1});
void simulate_mouse_down(Hwnd w, Point p, MouseButton b = MouseButton::Left);
void simulate_mouse_up(Hwnd w, Point p, MouseButton b = MouseButton::Left);
void simulate_mouse_move(Hwnd w, Point p);
void simulate_wheel(Hwnd w, Point p, int steps);  // positive away from the user
// Presses the left button at from, moves in steps to to with it held, releases.
void simulate_drag(Hwnd w, Point from, Point to);
// Key events go to the focused window inside w (or w itself).
inline constexpr unsigned MOD_SHIFT = 1;
inline constexpr unsigned MOD_ALT = 2;
inline constexpr unsigned MOD_CTRL = 4;
void simulate_key_down(Hwnd w, unsigned vk, unsigned modifiers = 0, bool repeat = false);
void simulate_key_up(Hwnd w, unsigned vk, unsigned modifiers = 0);
void simulate_key(Hwnd w, unsigned vk, unsigned modifiers = 0);  // down and up
void simulate_typing(Hwnd w, const std::string& text);
// One key press that carries a whole text (UTF-8), as a compose sequence or an
// input method delivers it.
void simulate_key_text(Hwnd w, unsigned vk, const std::string& utf8_text);
void simulate_drop(Hwnd w, const std::vector<std::string>& files);

// Answers the message box that is open (IDOK, IDCANCEL, IDYES, IDNO).
bool answer_message_box(int answer);
// Presses Escape in the message box that is open; false when none is.
bool press_escape_in_message_box();
std::string shown_message_box_text();
// The window the open message box was shown over; null for none or no owner.
Hwnd shown_message_box_owner();
int shown_message_box_default();
// Chooses an item of the popup menu that is open; triggers an item of any menu.
bool choose_popup_item(unsigned id);
// The popup menu being tracked, null when none is open.
Hmenu running_popup_menu();
// Where the popup menu that is open was asked to appear (screen coordinates);
// {-1, -1} while none is open.
Point running_popup_origin();
bool trigger_menu_item(Hmenu m, unsigned id);

}  // namespace plat
