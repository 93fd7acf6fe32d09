// The socket library: TCP sockets on the system's BSD sockets, made non-blocking
// and served by poll, with the error codes and texts the screens show. Error
// codes keep the numbering the game's texts use (10004 ... 11001); system errors
// are mapped onto it.
#pragma once
#include <sys/socket.h>

#include <cstdint>

using Socket = int;
inline constexpr Socket INVALID_SOCKET = -1;

// The error codes of the texts, and the few others the transport reports.
enum : int {
  WSAEINTR = 10004,
  WSAEBADF = 10009,
  WSAEACCES = 10013,
  WSAEINVAL = 10022,
  WSAEMFILE = 10024,
  WSAEWOULDBLOCK = 10035,
  WSAEINPROGRESS = 10036,
  WSAENOTSOCK = 10038,
  WSAEMSGSIZE = 10040,
  WSAEAFNOSUPPORT = 10047,
  WSAEADDRINUSE = 10048,
  WSAEADDRNOTAVAIL = 10049,
  WSAENETDOWN = 10050,
  WSAENETUNREACH = 10051,
  WSAENETRESET = 10052,
  WSAECONNABORTED = 10053,
  WSAECONNRESET = 10054,
  WSAENOBUFS = 10055,
  WSAEISCONN = 10056,
  WSAENOTCONN = 10057,
  WSAESHUTDOWN = 10058,
  WSAETIMEDOUT = 10060,
  WSAECONNREFUSED = 10061,
  WSAEHOSTDOWN = 10064,
  WSAEHOSTUNREACH = 10065,
  WSASYSNOTREADY = 10091,
  WSAVERNOTSUPPORTED = 10092,
  WSANOTINITIALISED = 10093,
  WSAHOST_NOT_FOUND = 11001,
};

// The code for a system errno value; an errno without a counterpart is returned as it is.
int wsa_code_from_errno(int err);
// The calling thread's code of its last failed socket call (what the texts call
// the Winsock error); 0 when none failed yet.
int wsa_get_last_error();
void wsa_set_last_error(int code);

// Nothing to start on this system; true.
bool socklib_startup();
// A new non-blocking socket with SO_KEEPALIVE on and 102400-byte send and receive
// buffers; INVALID_SOCKET (error recorded) on failure.
Socket create_socket(int family, int type, int protocol);
// Connects to host (a dotted IPv4 address, else a name looked up) at port,
// waiting up to timeout_ms for a non-blocking socket. 0, or -1: for a negative
// socket at once, for an unknown host with the thread's code set to
// WSAHOST_NOT_FOUND (not recorded), otherwise with the error recorded.
int socket_connect(Socket s, const char* host, int port, uint32_t timeout_ms = 20000);
// The next pending connection, non-blocking; INVALID_SOCKET when none is pending
// (thread's code WSAEWOULDBLOCK, nothing recorded) or on failure (recorded).
Socket socket_accept(Socket listener, sockaddr* address, socklen_t* address_length);
// One send without raising SIGPIPE; the bytes written, or -1.
int socket_send(Socket s, const void* bytes, int length);
// Zeroes the whole buffer, then one receive; the bytes read, 0 for a closed
// peer, or -1 (also when nothing is waiting on a non-blocking socket).
int socket_receive(Socket s, void* buffer, int size);
void socket_close(Socket s);
void socklib_cleanup();

// Makes a socket non-blocking; false on failure.
bool socket_set_nonblocking(Socket s);
// Waits up to timeout_ms (negative: no limit) for one of events (POLLIN,
// POLLOUT); 1 when ready, 0 on time-out, -1 on failure.
int socket_wait(Socket s, short events, int timeout_ms);

// The program-wide last error; the context names the failed step for a reader
// of the code and is not kept.
void record_socket_error(int code, const char* context);
int last_socket_error();
// The text for the last recorded error, or for a code. An unknown code's text is
// formatted into a buffer of the calling thread that its next such call reuses.
const char* socket_error_text();
const char* socket_error_text_for(int code);

template <class T>
void free_if_set(T*& block) {
  delete block;
  block = nullptr;
}
