// Windows: classes, creation, text, visibility, geometry, user data, capture,
// cursors and dropped files.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/messages.h"
#include "platform/gui/types.h"

namespace plat {

// Starts the window system once per process (idempotent). Every other call of
// the layer needs it; tests call it from their environment.
void init_window_system();
// The icon every window of the program shows, from a picture file (.bmp);
// false when the file cannot be read.
bool set_program_icon(const std::string& large_path, const std::string& small_path);

struct WindowClass {
  std::string name;
  WndProc proc = nullptr;
  unsigned style = 0;       // CS_ bits
  Hgdi background = nullptr;  // brush, or none
  int cursor = 0;           // IDC_ value
};
bool register_window_class(const WindowClass& wc);
// Sets the background brush of a registered class (dialogs use "#32770").
void set_class_background(const std::string& class_name, Hgdi brush);

// Creates a window of a registered class or a built-in control class. For a
// child, `id` is the control id; WM_CREATE answering -1 fails the creation.
Hwnd create_window(const std::string& class_name, const std::string& title, unsigned style, int x, int y, int w,
                   int h, Hwnd parent, int id = 0, void* create_param = nullptr);
// Sends WM_DESTROY to the window and its children and releases them.
void destroy_window(Hwnd w);
bool is_window(Hwnd w);

LResult default_window_proc(Hwnd w, unsigned msg, WParam wp, LParam lp);
// Calls a window's own procedure directly.
LResult call_window_proc(Hwnd w, unsigned msg, WParam wp, LParam lp);

// Subclassing: replaces the procedure of a window or a built-in control and
// returns the previous one, which the new procedure hands what it does not
// handle through call_window_proc. A control's previous procedure is its built-in
// behaviour (keys typed into it, text, colours); giving it back restores the
// control as it was. Mouse input of a built-in control stays with the control.
// Null (nothing changed) for a dialog, a window that is gone or a null procedure.
WndProc set_window_proc(Hwnd w, WndProc proc);
LResult call_window_proc(WndProc previous, Hwnd w, unsigned msg, WParam wp, LParam lp);

std::string window_class_name(Hwnd w);
Hwnd parent_window(Hwnd w);
int control_id(Hwnd w);
Hwnd dialog_item(Hwnd dialog, int id);
std::vector<Hwnd> child_windows(Hwnd w);
unsigned window_style(Hwnd w);

void set_window_text(Hwnd w, const std::string& text);
std::string window_text(Hwnd w);
bool set_dialog_item_text(Hwnd dialog, int id, const std::string& text);
std::string dialog_item_text(Hwnd dialog, int id);
void set_dialog_item_int(Hwnd dialog, int id, int value);
int dialog_item_int(Hwnd dialog, int id, bool* ok = nullptr);

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;
void show_window(Hwnd w, int how);
bool is_visible(Hwnd w);
void enable_window(Hwnd w, bool on);
bool is_enabled(Hwnd w);

// Moves and sizes without changing the z-order; coordinates are the parent's
// client coordinates (screen coordinates for a top-level window). A top-level
// window's rectangle is its frame's, title bar and borders included.
void move_window(Hwnd w, int x, int y, int width, int height, bool repaint = true);
Rect window_rect(Hwnd w);   // screen coordinates
Rect client_rect(Hwnd w);   // 0, 0, width, height
Point client_to_screen(Hwnd w, Point p);
Point screen_to_client(Hwnd w, Point p);
Size screen_size();
// The part of the screen under `at` that windows may cover (the screen less
// its panels), in screen coordinates.
Rect work_area(Point at);

struct WindowPlacement {
  int show = SW_SHOWNORMAL;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
  Rect normal;               // geometry when restored
};
WindowPlacement window_placement(Hwnd w);
void set_window_placement(Hwnd w, const WindowPlacement& p);
bool is_minimized(Hwnd w);
bool is_maximized(Hwnd w);

// Invalidating queues a WM_PAINT; update_window paints at once when invalid.
void invalidate(Hwnd w, const Rect* area = nullptr, bool erase = true);
void update_window(Hwnd w);

// Per-window user data (what the game keeps in the window's user slot).
void set_window_user_data(Hwnd w, LParam v);
LParam window_user_data(Hwnd w);

void set_focus(Hwnd w);
Hwnd focus_window();

// A window's own font (WM_SETFONT). The handle stays the caller's: the window
// keeps a copy, so deleting the handle later leaves its look. Null gives back
// the font it had from its dialog. redraw repaints the window at once.
void set_window_font(Hwnd w, Hgdi font, bool redraw);
// The handle last given to set_window_font, or null.
Hgdi window_font(Hwnd w);
Hwnd active_window();
// The windows without a parent that are on screen now (main window, dialogs, boxes
// made through this layer), in no particular order.
std::vector<Hwnd> visible_top_level_windows();

Hwnd set_capture(Hwnd w);  // returns the previous capture
void release_capture();
Hwnd capture_window();

inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_HAND = 32649;
void set_cursor(Hwnd w, int cursor);
int window_cursor(Hwnd w);
// A counter as the original had: the pointer shows while it is 0 or more.
int show_cursor(bool show);

// Dropped files: WM_DROPFILES carries a drop handle in wparam.
struct DropObject;
using Hdrop = DropObject*;
void drag_accept_files(Hwnd w, bool accept);
std::vector<std::string> drop_files(Hdrop drop);
void drag_finish(Hdrop drop);

// The size a text takes in the window's own font (a dialog's controls take the
// dialog's font); word-wrapped at wrap_width when that is above 0, and then as
// wide as the longest line or the longest word, whichever is wider.
Size window_text_size(Hwnd w, const std::string& text, int wrap_width = 0);

// Renders a window and its children to a PNG file (for a look or a pixel check).
bool save_window_png(Hwnd w, const std::string& path);
// The whole screen as it is shown, the window manager's frames included.
bool save_screen_png(const std::string& path);
// One pixel of the window's client area as it would be shown now.
ColorRef window_pixel(Hwnd w, int x, int y);
// The pixels of an area of the client area, row by row, from one rendering;
// CLR_INVALID outside the window.
std::vector<ColorRef> window_pixels(Hwnd w, const Rect& area);

}  // namespace plat
