/*
 * Measures the round trip to a host by sending ICMP echo requests that carry their own send time
 * and subtracting that stamp from the clock when a reply comes back. ping_host() drives a
 * PingTransport in a fixed order: open, resolve, then send, wait, receive and sleep per request,
 * and close at the end. Outcomes leave through post() as window messages, not as a return value.
 * The counters for identifier and sequence are atomic and shared by the whole program, while the
 * window is kept in the pinger for post() to use.
 */
#include "control/icmp_pinger.h"

#include <netdb.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "control/threads.h"

namespace {

// Identifier and sequence of the next request, one of each for the whole program.
std::atomic<uint32_t> g_next_identifier{0};
std::atomic<uint32_t> g_next_sequence{0};

// Copies bytes, so the target needs no alignment. Callers name T explicitly because it decides how
// many bytes are overwritten.
template <class T>
void put_native(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

}  // namespace

// Adds up 16-bit words in a wider sum, folds the carries back in and inverts the result. Folding
// repeats because it can itself carry: 0x2FFFE becomes 0x10000, then 1, and the result is 0xFFFE.
uint16_t internet_checksum(const uint8_t* bytes, std::size_t length) {
  uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < length; i += 2) {
    uint16_t word;
    std::memcpy(&word, bytes + i, 2);
    sum += word;
  }
  if (i < length) {
    // An odd last byte counts as a word whose second byte is zero.
    const uint8_t last[2] = {bytes[i], 0};
    uint16_t word;
    std::memcpy(&word, last, 2);
    sum += word;
  }
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

std::array<uint8_t, PING_REQUEST_SIZE> build_echo_request(uint16_t identifier, uint16_t sequence, uint32_t stamp) {
  std::array<uint8_t, PING_REQUEST_SIZE> request{};
  request[0] = 8;  // echo request
  request[1] = 0;
  put_native<uint16_t>(&request[4], identifier);
  put_native<uint16_t>(&request[6], sequence);
  put_native<uint32_t>(&request[PING_STAMP_OFFSET], stamp);
  for (std::size_t i = 16; i < PING_REQUEST_SIZE; ++i) request[i] = static_cast<uint8_t>(32 + (i - 16));
  // Must come last: the sum covers the whole message, with the checksum field itself still zero.
  put_native<uint16_t>(&request[2], internet_checksum(request.data(), request.size()));
  return request;
}

// ---- the system's transport

SystemPingTransport::~SystemPingTransport() {
  if (m_socket >= 0) ::close(m_socket);
}

// Calling this again keeps the socket already open. m_raw has to match the kind of socket
// obtained, since receive() relies on it to find the ICMP message.
bool SystemPingTransport::open() {
  if (m_socket >= 0) return true;
  m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  m_raw = false;
  if (m_socket < 0) {
    m_socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    m_raw = true;
  }
  return m_socket >= 0;
}

// On failure the address is left untouched.
bool SystemPingTransport::resolve(const char* host, sockaddr_in& address) {
  if (!host || !*host) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  bool ok = false;
  for (const addrinfo* a = found; a && !ok; a = a->ai_next)
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      std::memcpy(&address, a->ai_addr, sizeof(sockaddr_in));
      ok = true;
    }
  ::freeaddrinfo(found);
  return ok;
}

bool SystemPingTransport::send(const uint8_t* bytes, std::size_t length, const sockaddr_in& address) {
  const ssize_t n = ::sendto(m_socket, bytes, length, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // A partial send counts as a failure too.
  return n == static_cast<ssize_t>(length);
}

// A signal that interrupts the poll is not a failure; the wait starts again.
int SystemPingTransport::wait_readable(int timeout_ms) {
  pollfd p{m_socket, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, timeout_ms);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  return r == 0 ? 0 : 1;
}

int SystemPingTransport::receive(uint8_t* buffer, std::size_t size) {
  uint8_t packet[PING_RECEIVE_BUFFER];
  const ssize_t n = ::recvfrom(m_socket, packet, sizeof packet, 0, nullptr, nullptr);
  if (n < 0) return -1;
  std::size_t start = 0;
  if (m_raw) {
    // A raw socket hands over the IP header too; its length is in the packet.
    if (n < 20) return -1;
    // The low four bits give the header length in 32-bit words: 0x45 means 5 * 4 = 20 bytes.
    start = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
    // Keeps start within the packet, so the unsigned subtraction below cannot wrap.
    if (start < 20 || start > static_cast<std::size_t>(n)) return -1;
  }
  const std::size_t length = static_cast<std::size_t>(n) - start;
  // A message larger than the caller's buffer is cut to fit, and the cut length is returned.
  const std::size_t copied = length < size ? length : size;
  std::memcpy(buffer, packet + start, copied);
  return static_cast<int>(copied);
}

bool SystemPingTransport::close() {
  if (m_socket < 0) return true;
  const int r = ::close(m_socket);
  // Forgotten even when closing failed, so the destructor does not close the same descriptor
  // again.
  m_socket = -1;
  return r == 0;
}

uint32_t SystemPingTransport::now() { return tick_count(); }

void SystemPingTransport::sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- ping

void IcmpPinger::post(int32_t message, int64_t value, int64_t tag) {
  AppMessage m;
  m.id = message;
  m.wparam = value;
  m.lparam = tag;
  screen_services().post_app_message(m_window, std::move(m));
}

void IcmpPinger::ping_host(int32_t count, const char* host, AppWindow window, int64_t tag) {
  m_window = window;
  SystemPingTransport system;
  PingTransport& net = m_transport ? *m_transport : system;

  if (!net.open()) {
    post(PING_MSG_NO_SOCKET, 0, tag);
    return;
  }
  sockaddr_in address{};
  if (!net.resolve(host, address)) {
    post(PING_MSG_UNRESOLVED, 0, tag);
    if (!net.close()) post(PING_MSG_CLOSE_FAILED, 0, tag);
    return;
  }

  // The average is over the replies that arrived: a reply that could not be
  // read has no round trip to add.
  int64_t sum = 0;
  int64_t replies = 0;
  for (int32_t i = 0; i < count; ++i) {
    // The casts keep the low 16 bits, so the numbers wrap from 65535 to 0.
    const auto request = build_echo_request(static_cast<uint16_t>(g_next_identifier.fetch_add(1)),
                                            static_cast<uint16_t>(g_next_sequence.fetch_add(1)), net.now());
    // A failed send does not end the round; the wait below still follows.
    if (!net.send(request.data(), request.size(), address)) post(PING_MSG_SEND_FAILED, 0, tag);

    const int ready = net.wait_readable(PING_REPLY_WAIT_MS);
    // A failed wait or a timeout ends the whole run, whereas an unreadable reply only costs its
    // own round.
    if (ready < 0) {
      post(PING_MSG_WAIT_FAILED, 0, tag);
      break;
    }
    if (ready == 0) {
      post(PING_MSG_TIMED_OUT, 0, tag);
      break;
    }

    uint8_t reply[PING_RECEIVE_BUFFER];
    const int length = net.receive(reply, sizeof reply);
    // The limit is 12 + 4 = 16 bytes. It is cast to int so that a length of -1 compares as smaller
    // instead of turning into a huge unsigned value.
    if (length < static_cast<int>(PING_STAMP_OFFSET + 4)) {
      // A reply too short to hold the time stamp is as good as none.
      post(PING_MSG_RECEIVE_FAILED, 0, tag);
    } else {
      uint32_t stamp;
      std::memcpy(&stamp, reply + PING_STAMP_OFFSET, 4);
      // Unsigned subtraction survives a wrap of the clock: a stamp of 0xFFFFFFF0 and a time of
      // 0x10 give 32 ms.
      sum += static_cast<uint32_t>(net.now() - stamp);
      ++replies;
      // Whole milliseconds, rounded down: replies of 10 and 15 ms post 10, then 12.
      post(PING_MSG_REPLY, sum / replies, tag);
    }
    net.sleep_ms(PING_INTERVAL_MS);
  }

  // Reached after a break as well, so the socket is closed however the loop ended.
  if (!net.close()) post(PING_MSG_CLOSE_FAILED, 0, tag);
}
