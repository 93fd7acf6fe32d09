/*
 * Checks an ICMP echo client in three stages: the checksum and packet builder on fixed bytes, the
 * ping loop against a scripted transport, and the real transport against the loopback address. The
 * scripted transport keeps the requests it is sent, turns the latest one into the reply and owns
 * the clock, so round trips come out as exact numbers without a network or real waiting. The
 * pinger reports by posting messages, which a CaptureScreen created before the ping collects. The
 * tests then compare message ids and values in the order they were posted.
 */
#include "control/icmp_pinger.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <vector>

#include "tests/control/support/capture_screen.h"

namespace {

using testsupport::CaptureScreen;

TEST(InternetChecksum, MatchesTheWorkedExampleOfRfc1071) {
  // The RFC's example sums to 0xddf2, whose complement 0x220d goes on the wire
  // as the bytes 22 0d.
  const uint8_t bytes[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  const uint16_t sum = internet_checksum(bytes, sizeof bytes);
  uint8_t wire[2];
  // Copying the result out as raw memory checks the order in which the bytes would be sent, so the
  // expectation is the same on little-endian and big-endian machines.
  std::memcpy(wire, &sum, 2);
  EXPECT_EQ(wire[0], 0x22);
  EXPECT_EQ(wire[1], 0x0d);

  // An odd length pads the last byte with a zero.
  const uint8_t odd[] = {0x00, 0x01, 0xf2};
  const uint16_t odd_sum = internet_checksum(odd, sizeof odd);
  std::memcpy(wire, &odd_sum, 2);
  EXPECT_EQ(wire[0], 0x0d);  // ~(0x0001 + 0xf200) = 0x0dfe
  EXPECT_EQ(wire[1], 0xfe);
}

TEST(EchoRequest, HasTheFixedLayoutAndAChecksumThatVerifies) {
  const auto r = build_echo_request(0x1234, 0x0102, 0xA1B2C3D4u);
  EXPECT_EQ(r[0], 8);
  EXPECT_EQ(r[1], 0);
  uint16_t identifier, sequence;
  uint32_t stamp, reserved;
  // The fields are read back without ntohs or ntohl, so this fixes them as stored in the host's
  // own byte order.
  std::memcpy(&identifier, &r[4], 2);
  std::memcpy(&sequence, &r[6], 2);
  std::memcpy(&reserved, &r[8], 4);
  std::memcpy(&stamp, &r[12], 4);
  EXPECT_EQ(identifier, 0x1234);
  EXPECT_EQ(sequence, 0x0102);
  EXPECT_EQ(reserved, 0u);
  EXPECT_EQ(stamp, 0xA1B2C3D4u);
  for (std::size_t i = 16; i < PING_REQUEST_SIZE; ++i) EXPECT_EQ(r[i], 32 + (i - 16)) << i;
  // A message whose checksum field is right sums to zero.
  EXPECT_EQ(internet_checksum(r.data(), r.size()), 0);
}

// A host at the end of a pretend network: each request is answered after the
// next delay of the script, on a clock that only moves when the test says so.
class ScriptedNet : public PingTransport {
 public:
  bool open() override { return m_can_open; }
  bool resolve(const char* host, sockaddr_in& address) override {
    if (std::strcmp(host, "no.such.host") == 0) return false;
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return true;
  }
  bool send(const uint8_t* bytes, std::size_t length, const sockaddr_in&) override {
    m_requests.emplace_back(bytes, bytes + length);
    return true;
  }
  int wait_readable(int timeout_ms) override {
    // An empty script stands for a silent host: the whole timeout passes on the clock and 0
    // reports that nothing arrived. With a delay left, the clock stays put here and receive()
    // moves it.
    if (m_delays.empty()) {
      m_clock += static_cast<uint32_t>(timeout_ms);
      return 0;
    }
    return 1;
  }
  int receive(uint8_t* buffer, std::size_t size) override {
    // Needs a delay in the script, which wait_readable() has confirmed by returning 1. The reply
    // copies the last request, so identifier, sequence and time stamp come back unchanged, with no
    // IP header in front.
    m_clock += m_delays.front();
    m_delays.pop_front();
    std::vector<uint8_t> reply = m_requests.back();
    reply[0] = 0;  // echo reply
    std::memcpy(buffer, reply.data(), std::min(size, reply.size()));
    return static_cast<int>(reply.size());
  }
  bool close() override {
    ++m_closed;
    return true;
  }
  uint32_t now() override { return m_clock; }
  void sleep_ms(uint32_t ms) override { m_clock += ms; }

  bool m_can_open = true;
  std::deque<uint32_t> m_delays;
  std::vector<std::vector<uint8_t>> m_requests;
  // Example: a stamp of 0xFFFFFFFA and a reply 20 ms later, at 0x0000000E, still differ by 20 in
  // unsigned 32-bit arithmetic.
  uint32_t m_clock = 0xFFFFFFF0u;  // close to the wrap, which round trips survive
  int m_closed = 0;
};

// Reduces the posted messages to pairs of id and value. The tag 77 and the main window are checked
// on the way, so a test that uses this must ping with those two.
std::vector<std::pair<int32_t, int64_t>> results(CaptureScreen& screen) {
  std::vector<std::pair<int32_t, int64_t>> out;
  for (const auto& p : screen.posted()) {
    EXPECT_EQ(p.lparam, 77) << "every result carries the caller's tag";
    EXPECT_EQ(p.window, AppWindow::main);
    out.emplace_back(p.id, p.wparam);
  }
  return out;
}

TEST(Ping, RepliesGiveTheRunningAverage) {
  CaptureScreen screen;
  ScriptedNet net;
  net.m_delays = {10, 20, 30, 40};
  IcmpPinger(&net).ping_host(4, "example.host", AppWindow::main, 77);
  // The values are averages so far, not single times: 10, 30/2 = 15, 60/3 = 20, 100/4 = 25.
  const std::vector<std::pair<int32_t, int64_t>> expected = {
      {PING_MSG_REPLY, 10}, {PING_MSG_REPLY, 15}, {PING_MSG_REPLY, 20}, {PING_MSG_REPLY, 25}};
  EXPECT_EQ(results(screen), expected);
  EXPECT_EQ(net.m_closed, 1);

  // Every request has its own identifier and sequence number.
  ASSERT_EQ(net.m_requests.size(), 4u);
  uint16_t first_id, second_id;
  std::memcpy(&first_id, &net.m_requests[0][4], 2);
  std::memcpy(&second_id, &net.m_requests[1][4], 2);
  // The cast keeps the comparison right when the first identifier is 65535 and the next one wraps
  // to 0.
  EXPECT_EQ(static_cast<uint16_t>(first_id + 1), second_id);
}

TEST(Ping, FailuresEndTheRunWithOneMessage) {
  {
    SCOPED_TRACE("a name that does not resolve");
    CaptureScreen screen;
    ScriptedNet net;
    // An answer is ready, so the empty request list below shows that the run ended before sending,
    // not that the host was silent.
    net.m_delays = {10};
    IcmpPinger(&net).ping_host(4, "no.such.host", AppWindow::main, 77);
    const std::vector<std::pair<int32_t, int64_t>> expected = {{PING_MSG_UNRESOLVED, 0}};
    EXPECT_EQ(results(screen), expected);
    EXPECT_TRUE(net.m_requests.empty());
    EXPECT_EQ(net.m_closed, 1);
  }
  {
    SCOPED_TRACE("a host that does not answer");
    CaptureScreen screen;
    ScriptedNet net;
    IcmpPinger(&net).ping_host(4, "example.host", AppWindow::main, 77);
    const std::vector<std::pair<int32_t, int64_t>> expected = {{PING_MSG_TIMED_OUT, 0}};
    EXPECT_EQ(results(screen), expected);
    // Four pings were asked for, but the first timeout ends the run.
    EXPECT_EQ(net.m_requests.size(), 1u);
  }
  {
    SCOPED_TRACE("an answer to the first request only");
    CaptureScreen screen;
    ScriptedNet net;
    net.m_delays = {7};
    IcmpPinger(&net).ping_host(3, "example.host", AppWindow::main, 77);
    const std::vector<std::pair<int32_t, int64_t>> expected = {{PING_MSG_REPLY, 7}, {PING_MSG_TIMED_OUT, 0}};
    EXPECT_EQ(results(screen), expected);
  }
  {
    SCOPED_TRACE("no socket");
    CaptureScreen screen;
    ScriptedNet net;
    net.m_can_open = false;
    IcmpPinger(&net).ping_host(4, "example.host", AppWindow::main, 77);
    const std::vector<std::pair<int32_t, int64_t>> expected = {{PING_MSG_NO_SOCKET, 0}};
    EXPECT_EQ(results(screen), expected);
  }
}

// A reply that cannot be read leaves the average of the others alone.
class ShortReplyNet : public ScriptedNet {
 public:
  int receive(uint8_t* buffer, std::size_t size) override {
    // The request count picks out the second reply. Its delay is dropped without moving the clock,
    // and 4 bytes are too few for the 8-byte ICMP header.
    if (m_requests.size() == 2) {
      m_delays.pop_front();
      return 4;
    }
    return ScriptedNet::receive(buffer, size);
  }
};

TEST(Ping, AnUnreadableReplyIsReportedAndNotAveraged) {
  CaptureScreen screen;
  ShortReplyNet net;
  net.m_delays = {10, 99, 30};
  IcmpPinger(&net).ping_host(3, "example.host", AppWindow::main, 77);
  // The last average is (10 + 30) / 2 = 20: the failed reply adds neither to the sum nor to the
  // count, and the run goes on after it.
  const std::vector<std::pair<int32_t, int64_t>> expected = {
      {PING_MSG_REPLY, 10}, {PING_MSG_RECEIVE_FAILED, 0}, {PING_MSG_REPLY, 20}};
  EXPECT_EQ(results(screen), expected);
}

TEST(Ping, TheLoopbackHostAnswers) {
  SystemPingTransport probe;
  if (!probe.open()) GTEST_SKIP() << "this system allows neither an ICMP datagram socket nor a raw one";
  probe.close();
  CaptureScreen screen;
  IcmpPinger().ping_host(2, "127.0.0.1", AppWindow::client, 5);
  const auto posted = screen.posted();
  ASSERT_EQ(posted.size(), 2u);
  for (const auto& p : posted) {
    EXPECT_EQ(p.id, PING_MSG_REPLY);
    EXPECT_EQ(p.window, AppWindow::client);
    EXPECT_EQ(p.lparam, 5);
    EXPECT_GE(p.wparam, 0);
    EXPECT_LT(p.wparam, 10 * PING_REPLY_WAIT_MS);
  }
}

}  // namespace
