// One network peer of a hosted game: its transport state, the fragments received
// and not yet taken out, and, once it has logged in, its seat and credentials.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "control/socket_manager.h"

struct RemoteConnection {
  FragmentStore m_fragments;  // filled by the host's receive function
  uint8_t m_logged_in = 0;
  std::unique_ptr<SocketEntry> m_entry;  // null after a disconnection
  int32_t m_seat = -1;                   // -1 until logged in
  std::string m_player_name;
  std::string m_player_password;  // unscrambled; never logged

  // Not on the wire: when the connection was accepted, the tick before which its
  // messages wait (a peer whose logins keep failing is served later), and its
  // peer's address for that count.
  uint32_t m_accepted_at = 0;
  uint32_t m_serve_after = 0;
  std::string m_address;
};

// A new connection's transport state for the socket, before its receive function is set.
inline std::unique_ptr<SocketEntry> new_host_entry(Socket socket) {
  auto entry = std::make_unique<SocketEntry>();
  entry->m_socket = socket;
  entry->m_next_send = 1;
  entry->m_oldest_unacknowledged = 0;
  entry->m_next_expected = 1;
  entry->m_outstanding = 0;
  entry->m_activity = 0;
  return entry;
}
