/*
 * Wraps the system's socket calls so that callers get a plain return value, while the reason for a
 * failure goes into two separate stores. note_errno translates errno and keeps the code per
 * thread; record_socket_error fills one slot shared by the whole process, and socket_error_text
 * turns that slot into words. Creating, connecting and accepting can fill both, whereas sending
 * and receiving set only the thread's code. New sockets are non-blocking from the start, so
 * connecting relies on socket_wait to finish.
 */
#include "control/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Atomic because several threads may record errors: the latest store wins, and a later successful
// call does not reset it.
std::atomic<int> g_last_error{0};
thread_local int t_thread_error = 0;

// Records errno as the thread's code and returns the code.
int note_errno() {
  // Must run before another library call can overwrite errno.
  t_thread_error = wsa_code_from_errno(errno);
  return t_thread_error;
}

struct ErrorText {
  int code;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {10004, "Socket has been  invalidated.\r\n(10004)"},
    {10024, "You have too many open files on this computer. \r\nShutdown some stuff.\r\n(10024)"},
    {10038, "The current port is already in use by the operating system.\r\n Try a different port.\r\n(10038)"},
    {10048, "The current port is already in use.\r\nTry a different setting.\r\n(10048)"},
    {10049, "The address you entered cannot be assigned to the socket.\r\n(10049)\r\n"},
    {10050, "Network is down\r\n(10050)"},
    {10052, "Network dropped connection;\r\n(10052)"},
    {10054, "Your opponent has closed the connection.\r\n(10054)"},
    {10055, "No socket buffer space avaialble. This is not a game issue.\r\n(10055)"},
    {10060,
     "The Socket Connection has timed out.\r\nYour ability to connect to the other party may be unstable.(10060)\r\n"},
    {10061,
     "Connection refused...Your opponent has not properly set things up, \r\n is not ready, or the IP address or port "
     "entered is not correct.\r\n(10061)\r\n"},
    {10065, "No route to opponents address.\r\n(10065)"},
    {10091, "Serious network issues. subsystem not ready.\r\n(10091)\r\n"},
    {10092, "Incorrect Version of Winsocket Library.\r\n (10092)\r\n"},
    {10093, "Winsock not initialized properly\r\n(10093)"},
    {11001, "Address/port not found. Check the parameters.\r\n(10001)"},
};

}  // namespace

int wsa_code_from_errno(int err) {
  switch (err) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    // EWOULDBLOCK has the same value as EAGAIN on Linux, so a second case label for it would not
    // compile.
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS:
    case EALREADY: return WSAEINPROGRESS;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;  // writing to a peer that has gone
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return err;
  }
}

int wsa_get_last_error() { return t_thread_error; }
void wsa_set_last_error(int code) { t_thread_error = code; }

bool socklib_startup() { return true; }

Socket create_socket(int family, int type, int protocol) {
  const Socket s = ::socket(family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
  if (s < 0) {
    record_socket_error(note_errno(), "In Socket Creation");
    return INVALID_SOCKET;
  }
  const int on = 1;
  const int buffer = 102400;
  ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  // Fragments and their acks are small: without this every ack waits for the
  // peer's delayed ack.
  if (type == SOCK_STREAM) ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return s;
}

int socket_connect(Socket s, const char* host, int port, uint32_t timeout_ms) {
  if (s < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (!host || ::inet_pton(AF_INET, host, &address.sin_addr) != 1) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (!host || ::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
      wsa_set_last_error(WSAHOST_NOT_FOUND);
      return -1;
    }
    // The hints ask for IPv4 only, which makes this cast valid. Only the first result is used, and
    // it must be copied before the list is freed.
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
  }
  if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
  // A non-blocking connect normally reports EINPROGRESS, and an interrupted one also carries on in
  // the background, so both go on to wait for the outcome.
  if (errno != EINPROGRESS && errno != EINTR) {
    record_socket_error(note_errno(), "In Connect");
    return -1;
  }
  const int ready = socket_wait(s, POLLOUT, static_cast<int>(timeout_ms));
  if (ready <= 0) {
    // A time-out in poll sets no errno, so it is supplied here and note_errno yields 10060. After
    // -1 the errno left by poll is used.
    if (ready == 0) errno = ETIMEDOUT;
    record_socket_error(note_errno(), "In Connect");
    return -1;
  }
  int err = 0;
  socklen_t len = sizeof err;
  // A socket also becomes writable when the attempt fails, so readiness alone proves nothing.
  // SO_ERROR holds the outcome: ECONNREFUSED, for example, is recorded as 10061.
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    errno = err;
    record_socket_error(note_errno(), "In Connect");
    return -1;
  }
  return 0;
}

Socket socket_accept(Socket listener, sockaddr* address, socklen_t* address_length) {
  const Socket s = ::accept4(listener, address, address_length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s < 0) {
    const int code = note_errno();
    // An empty queue or an interrupted call is routine when polling, so neither replaces the
    // shared last error.
    if (code != WSAEWOULDBLOCK && code != WSAEINTR) record_socket_error(code, " while accepting");
    return INVALID_SOCKET;
  }
  return s;
}

int socket_send(Socket s, const void* bytes, int length) {
  // A negative length is sent as 0, since the cast would turn it into a huge size. With
  // MSG_NOSIGNAL a vanished peer gives EPIPE, hence code 10054. The result can be less than
  // length, leaving the rest to the caller.
  const ssize_t n = ::send(s, bytes, static_cast<size_t>(length < 0 ? 0 : length), MSG_NOSIGNAL);
  if (n < 0) note_errno();
  return static_cast<int>(n);
}

int socket_receive(Socket s, void* buffer, int size) {
  if (size <= 0) return 0;
  std::memset(buffer, 0, static_cast<size_t>(size));
  const ssize_t n = ::recv(s, buffer, static_cast<size_t>(size), 0);
  if (n < 0) note_errno();
  return static_cast<int>(n);
}

void socket_close(Socket s) {
  if (s >= 0) ::close(s);
}

void socklib_cleanup() {}

bool socket_set_nonblocking(Socket s) {
  const int flags = ::fcntl(s, F_GETFL, 0);
  if (flags < 0) return false;
  return (flags & O_NONBLOCK) || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

int socket_wait(Socket s, short events, int timeout_ms) {
  pollfd p{s, events, 0};
  for (;;) {
    const int n = ::poll(&p, 1, timeout_ms < 0 ? -1 : timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // poll also reports errors and hang-ups that were not asked for, so 1 can mean that the next
    // call on the socket will fail.
    return n > 0 ? 1 : 0;
  }
}

void record_socket_error(int code, const char* context) {
  (void)context;
  g_last_error.store(code);
}

int last_socket_error() { return g_last_error.load(); }

const char* socket_error_text() { return socket_error_text_for(last_socket_error()); }

const char* socket_error_text_for(int code) {
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) return e.text;
  // One buffer per thread keeps simultaneous callers from overwriting each other's text. Code
  // 10035 has no table row, for example, and gives "Unknown Error Socket(10035)".
  thread_local char unknown[64];
  std::snprintf(unknown, sizeof unknown, "Unknown Error Socket(%d)", code);
  return unknown;
}
