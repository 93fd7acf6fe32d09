// The host's side of the lobby of a network game, part of the set-up screen:
// accepting connections through the controller, the five-second login, the
// connection list and seat assignments of the Connections tab, the control log
// and chat, the game summary sent to the players, kicking, advertising, and the
// start of the game through the players' acknowledgements to play.
//
// Everything here runs on the user-interface thread. The lobby keeps its own
// connection records; every access to them is made under the transport's lock
// ("SR_RCV"), which the receive thread holds while it stores a fragment.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/remote_connection.h"
#include "control/socket_manager.h"
#include "control/sockets.h"
#include "platform/gui/types.h"
#include "setup/setup_lists.h"

class GameController;
struct AdvertisingState;

// Login timers are 5000 and up, one per connection; the re-advertise timer is 100.
inline constexpr unsigned kLoginTimerBase = 5000;
inline constexpr unsigned kLoginTimeoutMs = 5000;
inline constexpr unsigned kReadvertiseTimer = 100;

// A peer's messages before play are bounded before they are decoded.
inline constexpr std::size_t kMaxLobbyMessage = 64 * 1024;
inline constexpr std::size_t kMaxLobbyName = 255;
// The longest chat or control line the lobby sends or keeps.
inline constexpr std::size_t kMaxChatLine = 10000;

class LobbyHost {
 public:
  explicit LobbyHost(GameController* controller);
  LobbyHost(const LobbyHost&) = delete;
  LobbyHost& operator=(const LobbyHost&) = delete;
  virtual ~LobbyHost();

  // What the set-up screen gives.
  virtual plat::Hwnd lobby_dialog() const = 0;
  virtual void cancel_start() = 0;
  virtual SeatList& seat_list() = 0;
  virtual void fill_advertising_state(AdvertisingState& state) = 0;
  // The seat rows after a seat lost or got a player.
  virtual void seat_rows_changed() = 0;
  // The summary of the configuration with the seats.
  virtual std::string summary_text() = 0;
  // Play begins: the set-up screen gives way to the client.
  virtual void begin_network_play() = 0;

  // Toggle button 1454.
  void start_accepting();
  void stop_accepting();
  void on_accepting_toggled();

  // Private messages 2024, 2025, 2026, 2036 and 2037, and the lobby's timers;
  // false for anything else.
  bool on_lobby_message(unsigned msg, plat::WParam wp, plat::LParam lp);
  bool on_lobby_timer(unsigned id);

  void on_connection_accepted(Socket socket);
  void on_accept_failed();
  void on_accept_ended();
  void on_login_timeout(unsigned timer_id);
  void on_connection_lost(Socket socket);
  // The player's name when it had logged in, else empty.
  std::string remove_connection(Socket socket);
  void remove_connection_row(RemoteConnection& connection);
  void kick_selected();

  void broadcast_control_line(const std::string& text);
  void log_control_line(const std::string& text);
  // Return in the chat edit 1465.
  void send_chat();

  void refresh_summary();
  void broadcast_summary();

  int fill_position_combo();
  void assign_position();
  void refresh_connection_rows();

  // The seat record each assigned connection plays, taken before seats move
  // or change kind, so that the connections can follow their seats after.
  using SeatHolders = std::vector<std::pair<RemoteConnection*, PlayerConfig*>>;
  SeatHolders seat_holders();
  // Each connection of the holders takes its seat's index now; one whose seat
  // is no longer a network seat is unassigned.
  void follow_seats(const SeatHolders& holders);
  // The seat at the index was deleted: its connection is unassigned and the
  // connections of the seats above it move down by one.
  void seat_index_removed(int32_t index);

  // Toggle 2489, the repetitions and timer 100.
  void on_advertise_toggled();
  void readvertise();

  // The start of a network game.
  void announce_start();
  void on_start_acknowledged(Socket socket);
  void on_player_ready(Socket socket);
  void on_player_done(Socket socket);
  bool start_pending() const { return !m_start_acks.empty(); }
  void clear_start() { m_start_acks.clear(); }

  // Message 2036: the next complete messages of the connection.
  void on_setup_packet(Socket socket);
  void on_join_request(Socket socket, const uint8_t* data, std::size_t length);
  void on_chat_received(const uint8_t* data, std::size_t length);
  void on_status_received(Socket socket, const uint8_t* data, std::size_t length);
  void answer_file_request(Socket socket, char request, const uint8_t* data, std::size_t length);

  // Connections whose players logged in.
  std::size_t logged_in_count();
  std::size_t connection_count();
  // The names of the logged-in players, in socket order (tests and the summary).
  std::vector<std::string> player_names();
  const std::string& chat_name() const { return m_lobby_chat_name; }
  void set_chat_name(const std::string& name) { m_lobby_chat_name = name; }
  bool advertising() const { return m_advertising; }

  // The lobby's advertisement is withdrawn for good, with up to half a second
  // for the withdrawal to reach the service; nothing if it was not advertised.
  void withdraw_advertisement_for_good();

  // Takes the connections over into the running game: called by begin_network_play.
  void hand_connections_to_game();
  // Every connection is told that the host leaves and closed (the screen goes).
  void close_all_connections();
  // After the controller let go of every socket (a cancelled start): the
  // lobby's connections are registered and received again.
  void re_register_connections();

 protected:
  GameController* m_lobby_controller;
  std::string m_lobby_chat_name;

 private:
  friend void lobby_receive_hook(LobbyHost* lobby, Socket socket, std::unique_ptr<Fragment> fragment);
  // Refuses a connection that has not logged in: status 2, closed, logged.
  void refuse(Socket socket, const char* log_line);
  RemoteConnection* find_connection(Socket socket);
  void send_to_logged_in(char type, const std::vector<uint8_t>& body);
  void advertise_again();
  void install_error_callback();
  void set_accepting_edits_writable(bool writable);
  void release_accept_button();

  std::map<Socket, std::unique_ptr<RemoteConnection>> m_connections;  // under "SR_RCV"
  std::map<unsigned, Socket> m_login_timers;
  std::map<Socket, bool> m_start_acks;
  std::map<Socket, int32_t> m_seat_of_socket;
  std::map<Socket, bool> m_done;
  std::string m_summary;
  bool m_advertising = false;
};

// Hands a keep-alive, acknowledgement or resend request to the transport, under
// its lock; false for any other message.
bool answer_transport_message(SocketManager& sockets, Socket socket, const Fragment& message);

// The lobby's receive function of one connection: on the receive thread, with
// the transport's lock held.
void lobby_receive_hook(LobbyHost* lobby, Socket socket, std::unique_ptr<Fragment> fragment);
