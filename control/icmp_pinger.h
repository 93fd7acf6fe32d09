// Ping: the round trip to a host, measured with ICMP echo requests before a
// player joins. Each result goes to a window as a private message carrying the
// caller's tag, so that the screen knows which listed game it belongs to.
#pragma once
#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/screen_services.h"

// The result messages; the first parameter is 0 except for PING_MSG_REPLY.
enum : int32_t {
  PING_MSG_NO_SOCKET = 1674,  // no ICMP socket can be made: ping is unavailable
  PING_MSG_WAIT_FAILED = 1675,
  PING_MSG_CLOSE_FAILED = 1676,
  PING_MSG_UNRESOLVED = 1677,
  PING_MSG_TIMED_OUT = 1678,  // no reply within PING_REPLY_WAIT_MS
  PING_MSG_REPLY = 1679,      // the average round trip in ms so far
  PING_MSG_SEND_FAILED = 1680,
  PING_MSG_RECEIVE_FAILED = 1681,
};

inline constexpr std::size_t PING_REQUEST_SIZE = 48;
inline constexpr int PING_REPLY_WAIT_MS = 1000;
// Room for an IP header of 20 bytes and the ICMP message behind it.
inline constexpr std::size_t PING_RECEIVE_BUFFER = 324;
// Offset of the time stamp inside the ICMP message.
inline constexpr std::size_t PING_STAMP_OFFSET = 12;
// The pause between two requests.
inline constexpr uint32_t PING_INTERVAL_MS = 10;

// The Internet checksum (RFC 1071) of the bytes, as a 16-bit value to be stored
// in the machine's byte order (which puts the right bytes on the wire whatever
// that order is).
uint16_t internet_checksum(const uint8_t* bytes, std::size_t length);

// One echo request: type 8, code 0, the checksum, identifier, sequence, four
// reserved zero bytes, the time stamp and the filler bytes 32 .. 63; the header
// fields in the machine's byte order.
std::array<uint8_t, PING_REQUEST_SIZE> build_echo_request(uint16_t identifier, uint16_t sequence, uint32_t stamp);

// What ping needs of the system: one ICMP socket, name resolution and the clock.
// The system's own is used unless a test puts another in.
class PingTransport {
 public:
  virtual ~PingTransport() = default;
  // Opens the socket; false when none can be made.
  virtual bool open() = 0;
  // The host's first IPv4 address; false when the name does not resolve.
  virtual bool resolve(const char* host, sockaddr_in& address) = 0;
  // False when sending failed.
  virtual bool send(const uint8_t* bytes, std::size_t length, const sockaddr_in& address) = 0;
  // 1 when a reply is waiting, 0 after timeout_ms, -1 on failure.
  virtual int wait_readable(int timeout_ms) = 0;
  // The ICMP message of the next reply (without any IP header) into the buffer:
  // its length, or -1 on failure.
  virtual int receive(uint8_t* buffer, std::size_t size) = 0;
  // False when closing failed.
  virtual bool close() = 0;
  // Milliseconds, wrapping as the tick count does.
  virtual uint32_t now() = 0;
  virtual void sleep_ms(uint32_t ms) = 0;
};

// The system's: an unprivileged ICMP datagram socket where the kernel allows one
// (net.ipv4.ping_group_range), else a raw socket.
class SystemPingTransport : public PingTransport {
 public:
  ~SystemPingTransport() override;
  bool open() override;
  bool resolve(const char* host, sockaddr_in& address) override;
  bool send(const uint8_t* bytes, std::size_t length, const sockaddr_in& address) override;
  int wait_readable(int timeout_ms) override;
  int receive(uint8_t* buffer, std::size_t size) override;
  bool close() override;
  uint32_t now() override;
  void sleep_ms(uint32_t ms) override;

  bool is_raw() const { return m_raw; }

 private:
  int m_socket = -1;
  bool m_raw = false;  // a raw socket's replies start with the IP header
};

class IcmpPinger {
 public:
  // Null: the system's transport. The caller keeps a transport it passes.
  explicit IcmpPinger(PingTransport* transport = nullptr) : m_transport(transport) {}

  // Sends count requests to the host one after the other, waiting up to a
  // second for each reply, and posts each result to the window with the tag as
  // the second parameter. Blocks for up to about a second per request; meant for
  // a worker thread.
  void ping_host(int32_t count, const char* host, AppWindow window, int64_t tag);

 private:
  void post(int32_t message, int64_t value, int64_t tag);

  AppWindow m_window = AppWindow::main;
  PingTransport* m_transport;
};
