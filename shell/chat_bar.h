// The chat bar along the bottom of the main window in a network game, shared
// by the play client and the game viewer: the received lines, the line being
// typed, the up-down that makes the bar taller, the network activity light and
// the button that clears the list. The owner decides what a typed line becomes
// and what the light's button opens.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Source/player_entry.h"
#include "platform/gui/types.h"

class OnlineDialog;

inline constexpr int IDD_CHAT_BAR = 152;
inline constexpr int IDC_CHAT_EDIT = 1468;
inline constexpr int IDC_CHAT_LIST = 1469;
inline constexpr int IDC_CHAT_UPDOWN = 1470;
inline constexpr int IDC_CHAT_LIGHT = 2459;
inline constexpr int IDC_CHAT_CLEAR = 2460;

// The typed line is read into a buffer of this size, terminator included.
inline constexpr std::size_t kChatTextBuffer = 450;

void register_chat_bar_template();

class ChatBar {
 public:
  struct Hooks {
    std::function<void(const std::string&)> send;  // Enter in the line
    std::function<void()> relayout;                // the bar's height changed
    std::function<void()> light_clicked;           // the activity light
  };
  // wrap_width 0 keeps each line whole; line_limit bounds the list.
  ChatBar(Hooks hooks, int wrap_width, std::size_t line_limit);
  ChatBar(const ChatBar&) = delete;
  ChatBar& operator=(const ChatBar&) = delete;
  ~ChatBar();

  // Creates the bar on the main window with the lines kept so far; the band
  // takes `height` pixels until the up-down is used.
  bool open(plat::Hwnd main_window, int height);
  // Destroys the bar and gives the map its band back.
  void close();
  bool is_open() const { return m_window != nullptr; }
  // Across the foot of the main window, the band's height.
  void place(plat::Hwnd main_window);
  void append(const char* text);
  void advance_light();
  void clear_list();
  // The line takes the keys (the "CHAT" key).
  void focus_line();

  plat::Hwnd window() const { return m_window; }
  const std::vector<std::string>& lines() const { return m_lines; }
  int light_phase() const { return m_light_phase; }
  int steps() const { return m_steps; }
  bool line_focused() const { return m_focus; }
  void set_line_focused(bool focused) { m_focus = focused; }

  static plat::LResult dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

 private:
  plat::LResult on_message(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  void add_to_list(const std::string& line);

  Hooks m_hooks;
  int m_wrap_width;
  std::size_t m_line_limit;
  plat::Hwnd m_window = nullptr;
  std::vector<std::string> m_lines;
  int m_light_phase = 1;
  int m_steps = 0;
  bool m_focus = false;
};

// A host's control text marks its player on or off line in the online window
// (when there is one); true when the text was one and goes no further.
bool take_control_text(const char* text, OnlineDialog* online);

// Every seat of the list that is not closed and not yet listed, picked, so
// that chat reaches every player until the user narrows it.
void add_seats_to_online_dialog(OnlineDialog& online, const std::vector<PlayerEntry>& seats);
