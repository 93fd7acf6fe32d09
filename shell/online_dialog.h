// The modeless "Online Data" window of a network game's play client or viewer:
// the players with a mark for those off line, picked players for the chat, and
// for the host the in-game advertisement and control lines into the game's chat.
#pragma once
#include <map>
#include <string>

#include "platform/gui/types.h"

class GameController;

inline constexpr int IDD_ONLINE_HOST = 2289;
inline constexpr int IDD_ONLINE_PLAYERS = 252;
// The longest control line and advertised title taken from the edits.
inline constexpr int kMaxControlLine = 450;
inline constexpr int kMaxAdvertisedTitle = 100;

class OnlineDialog {
 public:
  // network: the host's variant with advertising and control lines.
  OnlineDialog(bool network, GameController* controller);
  OnlineDialog(const OnlineDialog&) = delete;
  OnlineDialog& operator=(const OnlineDialog&) = delete;
  virtual ~OnlineDialog();

  void fill_service_hosts();
  void show();
  void hide();
  void toggle();
  void add_player(int index, const std::string& name, bool select);
  void remove_player(int index);
  bool has_player(int index) { return line_of(index) >= 0; }
  void mark_player_online(int index);
  void mark_player_offline(int index);
  // Keys already present become false, then every picked player's index true.
  void get_selected_rows(std::map<int, bool>& rows);
  void show_advertising_off();

  plat::Hwnd window() const { return m_dialog; }
  bool shown() const { return m_shown; }
  bool network() const { return m_network; }
  static OnlineDialog* current();
  // The control line typed in the host's edit goes into the game's chat.
  void send_control_line();
  static plat::LResult dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

 private:
  void init_dialog(plat::Hwnd d);
  void on_advertise_toggled();
  void open_service_page();
  void rewrite_player_line(int index, bool online);
  int line_of(int index);

  bool m_network;
  GameController* m_controller;
  plat::Hwnd m_dialog = nullptr;
  bool m_shown = false;
  bool m_hosts_filled = false;
};

// The templates 2289 and 252.
void register_online_dialog_templates();
