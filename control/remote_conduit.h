// The remote client's link to the host. On the machine of a network player the
// game runs on the host; the conduit takes over the server connection after the
// login and the database transfer, turns every message from the host into the
// private window message a local player object would give the play client, and is
// the play client's command function: each command goes to the host as 'Z' and the
// window messages keep flowing until the host's 'z' answer arrives.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "control/remote_connection.h"
#include "control/socket_manager.h"
#include "control/threads.h"
#include "engine/screen_services.h"

class Command;
class TerrDB;
class UnitDB;

// The private messages the conduit posts.
enum : int32_t {
  CONDUIT_MSG_TURN_REPORT = 1525,       // client: the turn report event
  CONDUIT_MSG_EVENT = 1526,             // client: one event
  CONDUIT_MSG_CONTINUE_TURN = 1529,     // client
  CONDUIT_MSG_COMMAND_ANSWER = 1531,    // client: wparam the command's result
  CONDUIT_MSG_BUY_POINTS = 1532,        // client: the buy-points event
  CONDUIT_MSG_PLACEMENT = 1533,         // client: the placement event
  CONDUIT_MSG_CITY_SELECTION = 1534,    // client: the city-selection event
  CONDUIT_MSG_CONNECTION_LOST = 1535,   // client: wparam the socket error code
  CONDUIT_MSG_HOST_LEFT = 1537,         // client
  CONDUIT_MSG_NET_ACTIVITY = 1704,      // main: a message arrived
  CONDUIT_MSG_WAITING_FOR_DATA = 2074,  // main: wparam the server socket
};

// Status values of '3' messages between client and host.
inline constexpr int32_t CONDUIT_STATUS_LEAVE = 1;

class RemoteInterfaceConduit {
 public:
  // Takes the server connection (its entry set up by the login) and the
  // databases received from the host, and becomes the running conduit. Nothing
  // is received until start and send_client_ready.
  RemoteInterfaceConduit(std::unique_ptr<RemoteConnection> connection, std::unique_ptr<UnitDB> units,
                         std::unique_ptr<TerrDB> terrain);
  RemoteInterfaceConduit(const RemoteInterfaceConduit&) = delete;
  RemoteInterfaceConduit& operator=(const RemoteInterfaceConduit&) = delete;
  // Stops both receive threads, closes the server socket and frees the connection.
  ~RemoteInterfaceConduit();

  // Starts receiving and posts 2074 to the main window, whose handler answers
  // with send_client_ready.
  void start(Socket server_socket);
  // The client is ready for the game: registers the connection and sends 'B'.
  void send_client_ready();
  // Tells the host that this player leaves and stops receiving.
  void leave_remote_game();

  // The socket manager's receive function for the server connection. A fragment
  // from any other socket is dropped: only the host speaks to this client.
  void store_received_fragment(Socket socket, std::unique_ptr<Fragment> fragment);
  // The socket manager's error function: the connection to the host is gone.
  void connection_failed(Socket socket);

  // The command function's body; see conduit_send_command.
  int32_t send_command(Command* command);
  // The play client's handling of 1531: the answer of the waiting command.
  void command_answered(int32_t result);

  bool enabled() const { return m_enabled.load(); }
  bool busy() const { return m_busy.load(); }
  SocketManager& socket_manager() { return m_sockets; }
  const UnitDB* unit_db() const { return m_unit_db.get(); }
  const TerrDB* terrain_db() const { return m_terrain_db.get(); }

 private:
  void receive_loop(const std::atomic<bool>& stop);
  // Acts on one message from the host; on the conduit's receive thread.
  void dispatch(const Fragment& message, Socket socket);
  // The host is gone, or we left: nothing more is sent and a waiting command
  // returns 20.
  void mark_lost();
  void post_client(int32_t id, int64_t wparam = 0, std::unique_ptr<GameEvent> event = nullptr);

  std::atomic<uint8_t> m_busy{0};
  std::atomic<int32_t> m_result{20};
  SocketManager m_sockets;  // "SR_RCV" also guards the connection record
  std::unique_ptr<RemoteConnection> m_connection;
  WorkerThread m_receive_thread;
  std::unique_ptr<UnitDB> m_unit_db;
  std::unique_ptr<TerrDB> m_terrain_db;
  std::atomic<uint8_t> m_enabled{0};
  Socket m_server_socket = INVALID_SOCKET;
  // Set once the host left, the connection failed or we left.
  std::atomic<bool> m_lost{false};
};

// The running conduit, or null.
RemoteInterfaceConduit* running_conduit();

// The remote client's command function (a SendCommandFunc): sends the command to
// the host and pumps window messages until its answer arrives. 20 at once when
// another command waits, when the conduit is not enabled or the connection is
// gone, or when the command cannot be sent; 20 as well when the connection is
// lost while waiting. The caller keeps the command.
int conduit_send_command(Command* command);
// The play client calls these: on 1531 with the posted result, and on 2074.
void conduit_command_answered(int32_t result);
void conduit_client_ready();
// The play client's resign and leave commands.
void leave_remote_game();
