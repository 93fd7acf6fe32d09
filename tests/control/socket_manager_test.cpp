// The fragment transport over loopback: two managers talking, and managers fed
// by hand-built (and hostile) bytes.
#include "control/socket_manager.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <numeric>
#include <thread>
#include <tuple>

#include "tests/control/transport_test_support.h"
#include "tests/support/temp_install.h"

namespace {

using namespace transport_test;

class Transport : public ::testing::Test {
 protected:
  // A registry of its own, so that no debug log setting of the machine applies.
  Transport() { ::unsetenv("QUORVALE_NTW_DBG_DIR"); }
  testsupport::TempInstall m_install{false};
};

std::vector<uint8_t> pattern(std::size_t n) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 31 + i / 256);
  return v;
}

// Two managers joined by one loopback connection.
struct Link {
  explicit Link(bool a_pumps = true, bool b_pumps = true) : a(a_pumps), b(b_pumps) {
    auto [x, y] = tcp_pair();
    sa = x;
    sb = y;
    a.add(sa);
    b.add(sb);
    a.manager.start_receiving();
    b.manager.start_receiving();
  }
  Owner a;
  Owner b;
  Socket sa = INVALID_SOCKET, sb = INVALID_SOCKET;
};

TEST_F(Transport, MessagesAreCutIntoFragmentsOfAtMost4096Bytes) {
  Link link;
  const auto two = pattern(8192);
  const auto three = pattern(8193);
  ASSERT_TRUE(link.a.manager.send_message(link.sa, 'M', two.data(), two.size()));
  ASSERT_TRUE(link.a.manager.send_message(link.sa, 'N', three.data(), three.size()));
  ASSERT_TRUE(wait_until([&] { return link.b.count_taken(link.sb, 'N') == 1; }));

  link.b.with_lock([&] {
    const auto& c = *link.b.connections.at(link.sb);
    std::vector<FragmentHeader> data;
    for (const auto& h : c.fragments)
      if (h.m_type == 'M' || h.m_type == 'N') data.push_back(h);
    ASSERT_EQ(data.size(), 5u);
    EXPECT_EQ(data[0].m_first, 1u);
    EXPECT_EQ(data[0].m_last, 2u);
    EXPECT_EQ(data[0].m_length, 4096u);
    EXPECT_EQ(data[1].m_sequence, 2u);
    EXPECT_EQ(data[2].m_first, 3u);
    EXPECT_EQ(data[2].m_last, 5u);
    EXPECT_EQ(data[4].m_length, 1u);
    EXPECT_EQ(data[0].m_sender_socket, link.sa);

    std::vector<Taken> messages;
    for (const auto& t : c.taken)
      if (t.type == 'M' || t.type == 'N') messages.push_back(t);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].data, two);
    EXPECT_EQ(messages[1].data, three);
    EXPECT_EQ(messages[1].first, 3u);
    EXPECT_EQ(messages[1].last, 5u);
  });
  // The acknowledgements free everything the sender kept.
  EXPECT_TRUE(wait_until(
      [&] { return link.a.with_lock([&] { return link.a.connections.at(link.sa)->entry.m_outstanding == 0; }); }));
  // Nothing to send: length 0 sends nothing; an unknown socket is not an error.
  EXPECT_TRUE(link.a.manager.send_message(link.sa, 'M', two.data(), 0));
  EXPECT_TRUE(link.a.manager.send_message(9999, 'M', two.data(), 10));
}

TEST_F(Transport, OutputIsHeldAboveTheFlowLimitAndSentInOrderAsAcksArrive) {
  Link link(false);  // a's owner never takes its acknowledgements out
  // No acknowledgement is read while the state is looked at.
  link.a.manager.stop_receiving();
  const auto big = pattern(30 * 4096);
  const uint8_t small[] = {7};
  ASSERT_TRUE(link.a.manager.send_message(link.sa, 'S', big.data(), big.size()));
  ASSERT_TRUE(link.a.manager.send_message(link.sa, 'z', small, 1));
  link.a.with_lock([&] {
    const SocketEntry& e = link.a.connections.at(link.sa)->entry;
    // The 25th fragment left at 99072 bytes; from then on everything waits.
    EXPECT_EQ(e.m_outstanding, 25 * 4128);
    EXPECT_EQ(e.m_held.size(), 6u);
    EXPECT_EQ(e.m_next_send, 32u);
  });
  ASSERT_TRUE(wait_until([&] {
    return link.b.with_lock([&] {
      int n = 0;
      for (const auto& h : link.b.connections.at(link.sb)->fragments) n += h.m_type == 'S';
      return n == 25;
    });
  }));
  EXPECT_EQ(link.b.count_taken(link.sb, 'S'), 0u);

  // The receive thread acts on the acknowledgements as they come in.
  link.a.manager.start_receiving();
  ASSERT_TRUE(wait_until([&] { return link.b.count_taken(link.sb, 'z') == 1; }));
  link.b.with_lock([&] {
    const auto& taken = link.b.connections.at(link.sb)->taken;
    std::vector<char> order;
    for (const auto& t : taken)
      if (t.type == 'S' || t.type == 'z') order.push_back(t.type);
    EXPECT_EQ(order, (std::vector<char>{'S', 'z'}));
    for (const auto& t : taken)
      if (t.type == 'S') {
        EXPECT_EQ(t.data, big);
      }
  });
  ASSERT_TRUE(wait_until([&] {
    return link.a.with_lock([&] {
      const SocketEntry& e = link.a.connections.at(link.sa)->entry;
      return e.m_outstanding == 0 && e.m_held.empty();
    });
  }));
  // Taking them out later changes nothing.
  link.a.pump(link.sa);
  link.a.with_lock([&] {
    const SocketEntry& e = link.a.connections.at(link.sa)->entry;
    EXPECT_EQ(e.m_outstanding, 0);
    EXPECT_TRUE(e.m_held.empty());
  });
  EXPECT_EQ(link.a.failures(link.sa), 0u);
}

TEST_F(Transport, MessagesOverTheFlowLimitSentBothWaysAtOnceArriveWholeAndInOrder) {
  // Each end's acknowledgements are numbered behind its own long message, so
  // the peer's owner takes them out only once that message is whole, and it
  // cannot be whole while this end's window stays shut.
  struct Case {
    const char* name;
    bool pump_on_receive;  // the owner takes messages out on the receive thread, or on a thread of its own
  };
  for (const Case& c : {Case{"owners take messages out as they arrive", true},
                        Case{"owners poll for messages", false}}) {
    SCOPED_TRACE(c.name);
    Link link(c.pump_on_receive, c.pump_on_receive);
    std::atomic<bool> polling{!c.pump_on_receive};
    std::thread poller([&] {
      while (polling.load()) {
        link.a.pump(link.sa);
        link.b.pump(link.sb);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const auto message = [](std::size_t length, uint8_t seed) {
      std::vector<uint8_t> v(length);
      for (std::size_t i = 0; i < length; ++i) v[i] = static_cast<uint8_t>(i * seed + i / 4096 + seed);
      return v;
    };
    const std::vector<std::vector<uint8_t>> from_a = {message(3 * 100000 + 17, 3), message(5 * 100000, 5),
                                                      message(2 * 4096, 7), message(250000, 9)};
    const std::vector<std::vector<uint8_t>> from_b = {message(4 * 100000 + 1, 11), message(100, 13),
                                                      message(6 * 100000 - 3, 15)};
    std::thread sender_b([&] {
      for (const auto& m : from_b) EXPECT_TRUE(link.b.manager.send_message(link.sb, 'M', m.data(), m.size()));
    });
    for (const auto& m : from_a) EXPECT_TRUE(link.a.manager.send_message(link.sa, 'M', m.data(), m.size()));
    sender_b.join();

    const bool arrived = wait_until(
        [&] {
          return link.b.count_taken(link.sb, 'M') == from_a.size() && link.a.count_taken(link.sa, 'M') == from_b.size();
        },
        20000);
    polling = false;
    poller.join();
    ASSERT_TRUE(arrived);
    for (auto [owner, socket, sent] : {std::tuple{&link.b, link.sb, &from_a}, std::tuple{&link.a, link.sa, &from_b}}) {
      EXPECT_EQ(owner->failures(socket), 0u);
      owner->with_lock([&, owner = owner, socket = socket, sent = sent] {
        std::size_t i = 0;
        for (const Taken& t : owner->connections.at(socket)->taken)
          if (t.type == 'M') {
            EXPECT_TRUE(t.data == (*sent)[i++]) << "message " << i;
          }
      });
    }
    // Every fragment each end sent was acknowledged.
    for (auto [owner, socket] : {std::pair{&link.a, link.sa}, std::pair{&link.b, link.sb}})
      EXPECT_TRUE(wait_until([&, owner = owner, socket = socket] {
        return owner->with_lock([&] {
          const SocketEntry& e = owner->connections.at(socket)->entry;
          return e.m_outstanding == 0 && e.m_held.empty();
        });
      }));
  }
}

TEST_F(Transport, FragmentRoomsUsedAgainCarryNothingOver) {
  // Fragments of finished messages lend their room to later ones on both ends;
  // every message must still arrive as sent, whatever the earlier ones held.
  Link link;
  struct Case {
    std::size_t length;
    uint8_t seed;
  };
  const Case cases[] = {{300 * 4096 + 17, 1}, {5000, 2}, {4096, 3}, {1, 4}, {64 * 4096 - 1, 5}, {1025, 6}};
  std::vector<std::vector<uint8_t>> sent;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.length);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * c.seed + i / 4096 + c.seed);
    sent.push_back(std::move(bytes));
  }
  // One way, then back the other: the receiving end then sends from the rooms
  // its received fragments left.
  for (auto [from, to, from_socket, to_socket] : {std::tuple{&link.a, &link.b, link.sa, link.sb},
                                                  std::tuple{&link.b, &link.a, link.sb, link.sa}}) {
    for (const auto& bytes : sent)
      ASSERT_TRUE(from->manager.send_message(from_socket, 'M', bytes.data(), bytes.size()));
    const auto all_taken = [&, to = to, to_socket = to_socket] {
      return to->count_taken(to_socket, 'M') == sent.size();
    };
    ASSERT_TRUE(wait_until(all_taken, 20000));
    to->with_lock([&, to = to, to_socket = to_socket] {
      std::size_t i = 0;
      for (const Taken& t : to->connections.at(to_socket)->taken)
        if (t.type == 'M') EXPECT_TRUE(t.data == sent[i++]) << "message " << i;
    });
  }
}

// A manager on one end, the test writing bytes on the other.
struct RawLink {
  RawLink() {
    auto [x, y] = tcp_pair();
    peer = std::make_unique<RawPeer>(x);
    s = y;
    owner.add(s);
    owner.manager.start_receiving();
  }
  Owner owner;
  Socket s = INVALID_SOCKET;
  std::unique_ptr<RawPeer> peer;
};

TEST_F(Transport, FragmentSplitOverTwoReadsIsDeliveredWhole) {
  testsupport::TempDir logs;
  ::setenv("QUORVALE_NTW_DBG_DIR", logs.path().c_str(), 1);
  RawLink link;
  ASSERT_FALSE(link.owner.manager.debug_log_path().empty());
  const auto data = pattern(3000);
  const auto bytes = fragment_bytes(1, 'M', data);
  link.peer->write(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20));
  // Only once the first part was read does the rest follow.
  ASSERT_TRUE(wait_until([&] {
    return testsupport::read_file(link.owner.manager.debug_log_path()).find("Pulled 20 bytes") != std::string::npos;
  }));
  link.peer->write(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()));
  ASSERT_TRUE(wait_until([&] { return link.owner.count_taken(link.s, 'M') == 1; }));

  // Two fragments in one write are both delivered.
  auto two = fragment_bytes(2, '1', {1, 2, 3});
  const auto next = fragment_bytes(3, '1', {4});
  two.insert(two.end(), next.begin(), next.end());
  link.peer->write(two);
  ASSERT_TRUE(wait_until([&] { return link.owner.count_taken(link.s, '1') == 2; }));
  link.owner.with_lock([&] {
    const auto& taken = link.owner.connections.at(link.s)->taken;
    EXPECT_EQ(taken[0].data, data);
    EXPECT_EQ(taken.back().data, std::vector<uint8_t>{4});
  });

  const std::string log = testsupport::read_file(link.owner.manager.debug_log_path());
  EXPECT_NE(log.find(" : add " + std::to_string(link.s) + "\r\n"), std::string::npos);
  EXPECT_NE(log.find("Storing Packet M # 1[32 + 3000]\r\n"), std::string::npos);
  EXPECT_NE(log.find("Socket  " + std::to_string(link.s) + " send_pkt 4\r\n"), std::string::npos);
  ::unsetenv("QUORVALE_NTW_DBG_DIR");
}

// The receiver checks each fragment's CRC as it copies it out of its receive
// buffer, in 64- and 16-byte blocks and a tail; every length must come out
// intact, and a change in any part must still be caught.
TEST_F(Transport, FragmentsOfEveryLengthArriveIntactAndAChangeAnywhereInTheirDataCloses) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 90; ++n) lengths.push_back(n);
  for (std::size_t n : {1000u, 4079u, 4080u, 4081u, 4095u, 4096u}) lengths.push_back(n);
  RawLink link;
  std::vector<uint8_t> stream;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const auto bytes = fragment_bytes(static_cast<uint32_t>(i + 1), '1', pattern(lengths[i]));
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  ASSERT_TRUE(link.peer->write(stream));
  ASSERT_TRUE(wait_until([&] { return link.owner.count_taken(link.s, '1') == lengths.size(); }));
  link.owner.with_lock([&] {
    const auto& taken = link.owner.connections.at(link.s)->taken;
    for (std::size_t i = 0; i < lengths.size(); ++i) EXPECT_EQ(taken[i].data, pattern(lengths[i])) << lengths[i];
  });
  EXPECT_EQ(link.owner.failures(link.s), 0u);

  struct Change {
    std::size_t length, at;  // a data byte changed after the CRC was made
  };
  for (const Change c : {Change{4096, 0}, Change{4096, 4095}, Change{4081, 4064}, Change{4081, 4080}, Change{70, 63},
                         Change{70, 69}, Change{10, 9}}) {
    SCOPED_TRACE(testing::Message() << c.length << " at " << c.at);
    RawLink changed;
    auto bytes = fragment_bytes(1, '1', pattern(c.length));
    bytes[FRAGMENT_HEADER_SIZE + c.at] ^= 0x10;
    ASSERT_TRUE(changed.peer->write(bytes));
    EXPECT_TRUE(changed.peer->sees_end());
    ASSERT_TRUE(wait_until([&] { return changed.owner.failures(changed.s) == 1; }));
    EXPECT_EQ(changed.owner.count_taken(changed.s, '1'), 0u);
  }
}

TEST_F(Transport, AcksEchoTheSenderSocketFieldAndKeepAlivesFollowSilence) {
  RawLink link;
  const auto sent_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(link.peer->send('1', {9, 9}, 0x0BADF00D));

  auto ack = link.peer->read_type(NET_ACK);
  ASSERT_NE(ack, nullptr);
  FragmentHeader h;
  std::size_t size = 0;
  ASSERT_EQ(check_fragment(ack->bytes().data(), ack->size(), h, size), FragmentCheck::ok);
  EXPECT_EQ(h.m_sequence, 1u);
  EXPECT_EQ(h.m_first, 1u);
  EXPECT_EQ(h.m_last, 1u);
  EXPECT_EQ(h.m_sender_socket, link.s);  // the manager's own socket
  ASSERT_EQ(h.m_length, 8u);
  EXPECT_EQ(read_be32(ack->data()), 1u);               // the acknowledged number
  EXPECT_EQ(read_be32(ack->data() + 4), 0x0BADF00Du);  // echoed as it came

  auto keep_alive = link.peer->read_type(NET_KEEP_ALIVE);
  ASSERT_NE(keep_alive, nullptr);
  EXPECT_GE(std::chrono::steady_clock::now() - sent_at, std::chrono::milliseconds(1000));
  ASSERT_EQ(keep_alive->length(), 4u);
  EXPECT_EQ(read_be32(keep_alive->data()), 2u);  // the owner took message 1 out
  EXPECT_EQ(keep_alive->sequence(), 2u);

  // Acknowledgements and keep-alives are never acknowledged in turn.
  ASSERT_TRUE(link.peer->send(NET_KEEP_ALIVE, be32(1)));
  ASSERT_TRUE(link.peer->send('1', {1}));
  auto next_ack = link.peer->read_type(NET_ACK);
  ASSERT_NE(next_ack, nullptr);
  EXPECT_EQ(read_be32(next_ack->data()), 3u);
}

TEST_F(Transport, KeepAliveResendsTheFirstUnacknowledgedFragmentFromNItself) {
  RawLink link;
  const uint8_t body[] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(link.owner.manager.send_message(link.s, 'M', body, 3));
  for (uint32_t n = 1; n <= 3; ++n) {
    auto f = link.peer->read_type('M');
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->sequence(), n);
    EXPECT_FALSE(f->resend_flag());
  }
  // The peer expects 1 next: 1 itself is the one to send again.
  ASSERT_TRUE(link.peer->send(NET_KEEP_ALIVE, be32(1)));
  auto again = link.peer->read_type('M');
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->sequence(), 1u);
  EXPECT_TRUE(again->resend_flag());
  FragmentHeader h;
  std::size_t size = 0;
  EXPECT_EQ(check_fragment(again->bytes().data(), again->size(), h, size), FragmentCheck::ok);

  // After 1 is acknowledged, 2 is the oldest unacknowledged; asking for exactly it is answered.
  ASSERT_TRUE(link.peer->send(NET_ACK, be32x2(1, 12345)));
  ASSERT_TRUE(wait_until([&] {
    return link.owner.with_lock([&] { return link.owner.connections.at(link.s)->entry.m_oldest_unacknowledged == 2; });
  }));
  ASSERT_TRUE(link.peer->send(NET_RESEND_REQUEST, be32(2)));
  auto two = link.peer->read_type('M');
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->sequence(), 2u);
  EXPECT_TRUE(two->resend_flag());
  // A request below the oldest or for an acknowledged number is not answered.
  ASSERT_TRUE(link.peer->send(NET_RESEND_REQUEST, be32(1)));
  ASSERT_TRUE(link.peer->send(NET_KEEP_ALIVE, be32(50)));
  ASSERT_TRUE(link.peer->send('1', {0}));  // number 6: its ack follows any answer to 4 and 5
  int resent = 0;
  for (;;) {
    auto f = link.peer->read([](const Fragment& f) { return f.type() == 'M' || f.type() == NET_ACK; });
    ASSERT_NE(f, nullptr);
    if (f->type() == 'M') ++resent;
    if (f->type() == NET_ACK && read_be32(f->data()) == 6) break;
  }
  EXPECT_EQ(resent, 0);
}

TEST_F(Transport, AckIsMatchedOnTheConnectionItArrivedOn) {
  Owner owner;
  auto [c1, s1] = tcp_pair();
  auto [c2, s2] = tcp_pair();
  RawPeer p1(c1), p2(c2);
  owner.add(s1);
  owner.add(s2);
  owner.manager.start_receiving();
  const uint8_t body[] = {5, 5, 5, 5};
  ASSERT_TRUE(owner.manager.send_message(s1, 'M', body, 4));
  ASSERT_NE(p1.read_type('M'), nullptr);
  const auto outstanding = [&](Socket s) {
    return owner.with_lock([&] { return owner.connections.at(s)->entry.m_outstanding; });
  };
  EXPECT_EQ(outstanding(s1), 36);

  // The second peer claims to acknowledge the first connection's fragment 1.
  ASSERT_TRUE(p2.send(NET_ACK, be32x2(1, static_cast<uint32_t>(s1)), s2));
  ASSERT_TRUE(p2.send('1', {0}));
  ASSERT_TRUE(wait_until([&] { return owner.count_taken(s2, '1') == 1; }));
  EXPECT_EQ(outstanding(s1), 36);

  // The first peer's own acknowledgement counts, whatever socket it names.
  ASSERT_TRUE(p1.send(NET_ACK, be32x2(1, 4242)));
  ASSERT_TRUE(wait_until([&] { return outstanding(s1) == 0; }));
  // A hostile number far past anything sent does not run the oldest number away.
  ASSERT_TRUE(p1.send(NET_ACK, be32x2(0xFFFFFFF0u, 0)));
  ASSERT_TRUE(p1.send('1', {0}));
  ASSERT_TRUE(wait_until([&] { return owner.count_taken(s1, '1') == 1; }));
  owner.with_lock([&] {
    const SocketEntry& e = owner.connections.at(s1)->entry;
    EXPECT_LE(e.m_oldest_unacknowledged, e.m_next_send);
  });
}

struct Malformed {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<Malformed> malformed_cases() {
  std::vector<Malformed> cases;
  auto bad_marker = fragment_bytes(1, 'M', {1, 2, 3});
  bad_marker[2] = 'Y';
  cases.push_back({"bad marker", bad_marker});
  auto bad_crc = fragment_bytes(1, 'M', {1, 2, 3});
  bad_crc.back() ^= 0x40;
  cases.push_back({"bad CRC", bad_crc});
  auto too_long = fragment_bytes(1, 'M', {});
  too_long[30] = 0x10, too_long[31] = 0x01;  // 4097, and no data follows
  cases.push_back({"length 4097", too_long});
  auto huge = fragment_bytes(1, 'M', {});
  huge[28] = 0x7F;
  cases.push_back({"length 2^31", huge});
  cases.push_back({"far ahead", fragment_bytes(1 + TRANSPORT_SEQUENCE_WINDOW, 'M', {1})});
  cases.push_back({"before its first", fragment_bytes(1, 'M', {1}, 77, 2, 3)});
  cases.push_back({"after its last", fragment_bytes(3, 'M', {1}, 77, 1, 2)});
  cases.push_back({"message too long", fragment_bytes(1, 'M', {1}, 77, 1, 1 + TRANSPORT_SEQUENCE_WINDOW)});
  // Well framed, but the message cannot be taken out: closed on the next pass.
  cases.push_back({"short acknowledgement", fragment_bytes(1, NET_ACK, {1, 2})});
  cases.push_back({"short keep-alive", fragment_bytes(1, NET_KEEP_ALIVE, {})});
  return cases;
}

TEST_F(Transport, MalformedInputClosesOnlyItsOwnConnection) {
  for (const Malformed& m : malformed_cases()) {
    SCOPED_TRACE(m.name);
    Owner owner;
    auto [c1, s1] = tcp_pair();
    auto [c2, s2] = tcp_pair();
    RawPeer bad(c1), good(c2);
    owner.add(s1);
    owner.add(s2);
    owner.manager.start_receiving();

    ASSERT_TRUE(bad.write(m.bytes));
    ASSERT_TRUE(good.send('1', {4, 2}));
    EXPECT_TRUE(bad.sees_end());  // shut down by the manager
    ASSERT_TRUE(wait_until([&] { return owner.failures(s1) == 1; }));
    EXPECT_EQ(owner.manager.socket_count(), 1u);
    EXPECT_EQ(owner.failures(s2), 0u);

    // The other connection carries on both ways.
    ASSERT_TRUE(wait_until([&] { return owner.count_taken(s2, '1') == 1; }));
    ASSERT_NE(good.read_type(NET_ACK), nullptr);
    ASSERT_TRUE(good.send('1', {1}));
    ASSERT_TRUE(wait_until([&] { return owner.count_taken(s2, '1') == 2; }));
    const uint8_t reply[] = {3};
    ASSERT_TRUE(owner.manager.send_message(s2, 'z', reply, 1));
    ASSERT_NE(good.read_type('z'), nullptr);
    // No fragment of the broken connection reached its owner.
    owner.with_lock([&] { EXPECT_TRUE(owner.connections.at(s1)->taken.empty() || m.bytes[20] != 'M'); });
  }
}

TEST_F(Transport, ClosedPeerIsUnregisteredAndTheOwnerTold) {
  RawLink link;
  link.peer->close();
  ASSERT_TRUE(wait_until([&] { return link.owner.failures(link.s) == 1; }));
  EXPECT_EQ(link.owner.manager.socket_count(), 0u);
  const uint8_t body[] = {1};
  EXPECT_TRUE(link.owner.manager.send_message(link.s, 'M', body, 1));  // no longer registered: nothing sent
}

TEST_F(Transport, StaleCopyIsAcknowledgedButNotDeliveredTwice) {
  RawLink link;
  const auto copy = fragment_bytes(1, 'M', {8});
  ASSERT_TRUE(link.peer->write(copy));
  ASSERT_TRUE(wait_until([&] { return link.owner.count_taken(link.s, 'M') == 1; }));
  ASSERT_TRUE(link.peer->write(copy));
  ASSERT_TRUE(link.peer->write(fragment_bytes(2, '1', {0})));
  ASSERT_TRUE(wait_until([&] { return link.owner.count_taken(link.s, '1') == 1; }));
  EXPECT_EQ(link.owner.count_taken(link.s, 'M'), 1u);
  int acks = 0;
  while (auto a = link.peer->read_type(NET_ACK, 300)) ++acks;
  EXPECT_EQ(acks, 3);
}

TEST_F(Transport, ManyConnectionsAreAllPolled) {
  Owner owner;
  std::vector<std::unique_ptr<RawPeer>> peers;
  std::vector<Socket> sockets;
  for (int i = 0; i < 70; ++i) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    peers.push_back(std::make_unique<RawPeer>(pair[0]));
    sockets.push_back(pair[1]);
    owner.add(pair[1]);
  }
  owner.manager.start_receiving();
  for (auto& p : peers) ASSERT_TRUE(p->send('1', {1}));
  for (Socket s : sockets) ASSERT_TRUE(wait_until([&] { return owner.count_taken(s, '1') == 1; })) << s;
}

TEST_F(Transport, OnlyFragmentsAwaitingAnAckAreKept) {
  // Each of the 210 fragments received is acknowledged; none of those
  // acknowledgements, nor a keep-alive, stays behind in the kept numbers.
  RawLink link;
  for (int i = 0; i < 210; ++i) ASSERT_TRUE(link.peer->send('1', {0}));
  ASSERT_TRUE(wait_until([&] { return link.owner.count_taken(link.s, '1') == 210; }));
  const uint8_t body[] = {1};
  ASSERT_TRUE(link.owner.manager.send_message(link.s, 'M', body, 1));
  link.owner.with_lock([&] { EXPECT_EQ(link.owner.connections.at(link.s)->entry.m_kept.size(), 1u); });
  auto m = link.peer->read_type('M');
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(link.peer->send(NET_ACK, be32x2(m->sequence(), 0)));
  ASSERT_TRUE(wait_until(
      [&] { return link.owner.with_lock([&] { return link.owner.connections.at(link.s)->entry.m_kept.empty(); }); }));
}

// next_received_packet on a store filled by hand.
class Reassembly : public Transport {
 protected:
  Reassembly() {
    int pair[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair);
    far = std::make_unique<RawPeer>(pair[0]);
    entry.m_socket = pair[1];
    entry.m_next_expected = 4;
    manager.add_socket(&entry);
  }
  ~Reassembly() override {
    manager.remove_socket(entry.m_socket);
    close_socket_entry(entry);
  }
  void put(uint32_t sequence, uint32_t first, uint32_t last, std::vector<uint8_t> data = {1}) {
    store_fragment(store, std::make_unique<Fragment>(fragment_bytes(sequence, 'M', data, 7, first, last)));
  }
  std::unique_ptr<Fragment> next(uint32_t* missing = nullptr) {
    return next_received_packet(manager, entry, store, missing, entry.m_socket);
  }

  SocketEntry entry;
  FragmentStore store;
  SocketManager manager;
  std::unique_ptr<RawPeer> far;
};

TEST_F(Reassembly, GapAsksForAResendOnlyWhenLaterFragmentsArrived) {
  put(4, 4, 6);
  put(6, 4, 6);
  EXPECT_EQ(next(), nullptr);
  EXPECT_EQ(far->read(nullptr, 50), nullptr);  // 7 has not come: nothing asked

  put(7, 7, 7);
  EXPECT_EQ(next(), nullptr);
  auto request = far->read(nullptr, 1000);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->type(), NET_RESEND_REQUEST);
  EXPECT_EQ(read_be32(request->data()), 5u);
  // Asked once: more arrivals behind the same gap ask nothing more.
  put(8, 8, 8);
  EXPECT_EQ(next(), nullptr);
  EXPECT_EQ(far->read(nullptr, 50), nullptr);

  put(5, 4, 6, {2, 3});
  auto message = next();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->sequence(), 4u);
  EXPECT_EQ(message->first(), 4u);
  EXPECT_EQ(message->last(), 6u);
  EXPECT_EQ(message->length(), 4u);
  EXPECT_EQ(message->size(), FRAGMENT_HEADER_SIZE + 4);
  EXPECT_EQ(std::vector<uint8_t>(message->data(), message->data() + 4), (std::vector<uint8_t>{1, 2, 3, 1}));
  EXPECT_EQ(entry.m_next_expected, 7u);
  auto single = next();
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->sequence(), 7u);
  EXPECT_NE(next(), nullptr);
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(entry.m_next_expected, 9u);
}

TEST_F(Reassembly, MessageIsTakenOutOnceItsLastFragmentIsInWhateverTheOrder) {
  // 4 to 9 in an order that leaves the last one and a middle one to the end.
  for (uint32_t n : {4u, 6u, 5u, 8u}) {
    put(n, 4, 9, {static_cast<uint8_t>(n)});
    EXPECT_EQ(next(), nullptr) << n;
  }
  put(9, 4, 9, {9});
  EXPECT_EQ(next(), nullptr);  // 7 still missing
  put(7, 4, 9, {7});
  auto message = next();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(message->data(), message->data() + message->length()),
            (std::vector<uint8_t>{4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(entry.m_next_expected, 10u);
}

TEST_F(Reassembly, AFragmentReplacedAfterItWasCopiedIsTakenAsTheStoreNowHoldsIt) {
  // A long message's data is copied as its fragments come in; a copy sent again
  // (here with other data) that replaces one already copied is what counts.
  for (uint32_t replaced : {0u, 1u, 2u}) {
    SCOPED_TRACE(replaced);
    const uint32_t first = entry.m_next_expected;
    const uint32_t last = first + 3;
    for (uint32_t n = first; n < last; ++n) {
      put(n, first, last, {static_cast<uint8_t>(n), 0x55});
      EXPECT_EQ(next(), nullptr) << n;
    }
    auto copy = fragment_bytes(first + replaced, 'M', {0xEE, 0xEF, 0xF0}, 7, first, last);
    copy[6] = 1;  // marked as sent again, outside the CRC
    store_fragment(store, std::make_unique<Fragment>(copy));
    put(last, first, last, {static_cast<uint8_t>(last)});
    std::vector<uint8_t> expected;
    for (const auto& [n, f] : store) expected.insert(expected.end(), f->data(), f->data() + f->length());
    const bool head_marked = store.begin()->second->resend_flag();
    auto message = next();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(message->data(), message->data() + message->length()), expected);
    EXPECT_EQ(message->size(), FRAGMENT_HEADER_SIZE + expected.size());
    EXPECT_EQ(message->resend_flag(), head_marked);
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(entry.m_next_expected, last + 1);
  }
}

TEST_F(Reassembly, MissingHeadIsReported) {
  uint32_t missing = 0;
  EXPECT_EQ(next(&missing), nullptr);
  EXPECT_EQ(missing, 0u);  // nothing stored: nothing missing
  put(5, 5, 5);
  EXPECT_EQ(next(&missing), nullptr);
  EXPECT_EQ(missing, 4u);
}

TEST_F(Reassembly, InconsistentFragmentsFaultTheConnection) {
  put(4, 3, 4);  // claims a start that was already taken out
  EXPECT_EQ(next(), nullptr);
  EXPECT_FALSE(entry.m_fault.empty());
  entry.m_fault.clear();
  store.clear();
  put(4, 4, 5);
  store_fragment(store, std::make_unique<Fragment>(fragment_bytes(5, 'N', {1}, 7, 4, 5)));  // another type
  EXPECT_EQ(next(), nullptr);
  EXPECT_FALSE(entry.m_fault.empty());
}

// A long message's data goes from the socket straight into the message the
// connection assembles while its fragments come in order; whatever else
// arrives is stored whole, and every message comes out as its fragments say.
TEST_F(Transport, LongMessagesComeOutWholeWhetherTheirDataWasPlacedOrStored) {
  struct Step {
    uint32_t sequence, first, last;
    uint8_t fill;             // the data: 4096 bytes of it, 100 for a last fragment
    bool resent = false;      // a copy sent again
    bool pump_after = false;  // the owner takes out what is whole once this is in
    bool placed = false;      // its data is expected to have gone straight into the message
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::vector<uint8_t>> fills;  // of each message taken out, in order
  };
  const std::vector<Case> cases = {
      {"in order", {{1, 1, 3, 0x11, false, false, true}, {2, 1, 3, 0x12, false, false, true},
                    {3, 1, 3, 0x13, false, false, true}}, {{0x11, 0x12, 0x13}}},
      {"a placed fragment replaced by a copy sent again with other data",
       {{1, 1, 3, 0x21, false, false, true}, {2, 1, 3, 0x22, false, false, true}, {2, 1, 3, 0x2F, true},
        {3, 1, 3, 0x23, false, false, true}},
       {{0x21, 0x2F, 0x23}}},
      {"out of order", {{2, 1, 3, 0x32}, {1, 1, 3, 0x31, false, false, true}, {3, 1, 3, 0x33}},
       {{0x31, 0x32, 0x33}}},
      {"a second long message while the first waits to be taken out",
       {{1, 1, 2, 0x41, false, false, true}, {2, 1, 2, 0x42, false, false, true}, {3, 3, 4, 0x43},
        {4, 3, 4, 0x44}},
       {{0x41, 0x42}, {0x43, 0x44}}},
      {"the next long message once the first was taken out",
       {{1, 1, 2, 0x51, false, false, true}, {2, 1, 2, 0x52, false, true, true},
        {3, 3, 4, 0x53, false, false, true}, {4, 3, 4, 0x54, false, false, true}},
       {{0x51, 0x52}, {0x53, 0x54}}},
      {"a message placed behind one stored whole and not yet taken out",
       {{1, 1, 2, 0x61, false, false, true}, {2, 1, 2, 0x62, false, false, true}, {3, 3, 4, 0x63, false, true},
        {4, 3, 4, 0x64}, {5, 5, 6, 0x65, false, false, true}, {6, 5, 6, 0x66, false, false, true}},
       {{0x61, 0x62}, {0x63, 0x64}, {0x65, 0x66}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [x, y] = tcp_pair();
    RawPeer peer(x);
    Owner owner(false);
    Owner::Connection& connection = owner.add(y);
    std::vector<bool> placed;
    connection.entry.m_receive = [&, keep = connection.entry.m_receive](Socket s, std::unique_ptr<Fragment> f) {
      placed.push_back(f->data_placed());
      keep(s, std::move(f));
    };
    owner.manager.start_receiving();
    std::size_t sent = 0;
    for (const Step& step : c.steps) {
      auto bytes = fragment_bytes(step.sequence, 'M',
                                  std::vector<uint8_t>(step.sequence == step.last ? 100 : 4096, step.fill), 77,
                                  step.first, step.last);
      bytes[6] = step.resent;  // outside the CRC
      ASSERT_TRUE(peer.write(bytes));
      ++sent;
      if (step.pump_after) {
        ASSERT_TRUE(wait_until([&] { return owner.with_lock([&] { return placed.size() == sent; }); }));
        owner.pump(y);
      }
    }
    ASSERT_TRUE(wait_until([&] { return owner.with_lock([&] { return placed.size() == sent; }); }));
    owner.pump(y);
    owner.with_lock([&] {
      for (std::size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(placed[i], c.steps[i].placed) << i;
      std::vector<std::vector<uint8_t>> taken;
      for (const Taken& t : connection.taken) {
        if (t.type != 'M') continue;
        std::vector<uint8_t> expected;
        const auto& fills = c.fills.at(taken.size());
        for (std::size_t i = 0; i < fills.size(); ++i)
          expected.insert(expected.end(), i + 1 == fills.size() ? 100 : 4096, fills[i]);
        EXPECT_EQ(t.data, expected) << taken.size();
        taken.push_back(t.data);
      }
      EXPECT_EQ(taken.size(), c.fills.size());
      EXPECT_TRUE(connection.store.empty());
      EXPECT_TRUE(connection.entry.m_fault.empty());
    });
  }
}

}  // namespace

namespace {

// A raw peer on a local socket pair whose owner's end has a send buffer of 4096
// bytes, so that a write of a few fragments is cut short.
struct ShortWriteLink {
  ShortWriteLink() {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    const int small = 4096;
    ::setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    far = std::make_unique<RawPeer>(pair[0]);
    owner.add(pair[1]);
  }
  // Reads the next 'S' fragment, checks it, and keeps its data unless it is a copy sent again.
  void read_s(uint32_t n, bool resent = false) {
    auto f = far->read_type('S');
    ASSERT_NE(f, nullptr) << n;
    FragmentHeader h;
    std::size_t size = 0;
    ASSERT_EQ(check_fragment(f->bytes().data(), f->size(), h, size), FragmentCheck::ok) << n;
    EXPECT_EQ(h.m_sequence, n);
    EXPECT_EQ(f->resend_flag(), resent) << n;
    if (!resent) data.insert(data.end(), f->data(), f->data() + f->length());
  }
  int pair[2] = {INVALID_SOCKET, INVALID_SOCKET};
  std::unique_ptr<RawPeer> far;  // closed after the owner's end
  Owner owner;
  std::vector<uint8_t> data;  // of the fragments read
};

TEST_F(Transport, PartialWritesAreFinishedLaterWithoutBlocking) {
  ShortWriteLink link;
  const auto big = pattern(60000);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(link.owner.manager.send_message(link.pair[1], 'S', big.data(), big.size()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // it did not wait for the peer
  link.owner.with_lock([&] {
    const SocketEntry& e = link.owner.connections.at(link.pair[1])->entry;
    EXPECT_GT(e.m_unsent.size(), e.m_unsent_done);  // the socket took only part
  });
  link.owner.manager.start_receiving();
  for (uint32_t n = 1; n <= 15; ++n) link.read_s(n);
  EXPECT_EQ(link.data, big);
}

TEST_F(Transport, FragmentsReleasedInOnePassLeaveInOrderThroughAShortWriteAndACopySentAgainIsMarkedOnlyItself) {
  ShortWriteLink link;
  const Socket s = link.pair[1];
  link.owner.manager.start_receiving();
  const auto big = pattern(40 * 4096);
  ASSERT_TRUE(link.owner.manager.send_message(s, 'S', big.data(), big.size()));
  for (uint32_t n = 1; n <= 25; ++n) link.read_s(n);
  // One write: the 25 acks release the 15 held fragments in one pass, and the
  // keep-alive behind them asks for 26 again while its first copy still waits
  // for the socket, which takes only part of them.
  std::vector<uint8_t> burst;
  for (uint32_t n = 1; n <= 25; ++n) {
    const auto ack = fragment_bytes(n, NET_ACK, be32x2(n, s));
    burst.insert(burst.end(), ack.begin(), ack.end());
  }
  const auto keep_alive = fragment_bytes(26, NET_KEEP_ALIVE, be32(26));
  burst.insert(burst.end(), keep_alive.begin(), keep_alive.end());
  ASSERT_TRUE(link.far->write(burst));
  for (uint32_t n = 26; n <= 40; ++n) link.read_s(n);
  link.read_s(26, true);
  EXPECT_EQ(link.data, big);
  EXPECT_EQ(link.owner.failures(s), 0u);
}

TEST_F(Transport, LongMessagesSentFromSeveralThreadsAtOnceArriveWholeAndEachThreadsInOrder) {
  // Each message is longer than the flow limit lets out at once, so its later
  // fragments are made while other threads' messages come in.
  Link link;
  constexpr int kThreads = 3;
  constexpr int kMessages = 6;
  const auto payload = [](int thread, int index) {
    auto bytes = pattern(150000 + 997 * static_cast<std::size_t>(index));
    bytes[0] = static_cast<uint8_t>(thread);
    bytes[1] = static_cast<uint8_t>(index);
    return bytes;
  };
  std::vector<std::thread> senders;
  std::atomic<int> refused{0};
  for (int t = 0; t < kThreads; ++t)
    senders.emplace_back([&, t] {
      for (int i = 0; i < kMessages; ++i) {
        const auto bytes = payload(t, i);
        if (!link.a.manager.send_message(link.sa, 'S', bytes.data(), bytes.size())) ++refused;
      }
    });
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(refused.load(), 0);
  ASSERT_TRUE(wait_until([&] { return link.b.count_taken(link.sb, 'S') == kThreads * kMessages; }, 20000));
  link.b.with_lock([&] {
    std::vector<int> next(kThreads, 0);
    for (const Taken& m : link.b.connections.at(link.sb)->taken) {
      if (m.type != 'S') continue;
      ASSERT_GE(m.data.size(), 2u);
      const int t = m.data[0], i = m.data[1];
      ASSERT_LT(t, kThreads);
      EXPECT_EQ(i, next[t]) << t;
      next[t] = i + 1;
      EXPECT_TRUE(m.data == payload(t, i)) << t << " " << i;
    }
    // On the wire too: no fragment overtook one numbered before it.
    uint32_t last = 0;
    for (const FragmentHeader& h : link.b.connections.at(link.sb)->fragments) {
      if (h.m_type != 'S') continue;
      EXPECT_GT(h.m_sequence, last);
      last = h.m_sequence;
    }
  });
  EXPECT_EQ(link.a.failures(link.sa), 0u);
  EXPECT_EQ(link.b.failures(link.sb), 0u);
}

TEST_F(Transport, AConnectionClosedWhileItsLongMessageIsStillBuiltGetsNothingMoreOfIt) {
  // The peer acknowledges nothing, so after the first window every later
  // fragment is built and held; the owner closes the connection meanwhile, and
  // may free its entry at once, as a host does with a player that left.
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "entry freed" : "entry kept");
    RawLink link;
    const std::vector<uint8_t> big(std::size_t{12000} * FRAGMENT_MAX_DATA, 0x5A);
    bool sent = false;
    std::thread sender([&] { sent = link.owner.manager.send_message(link.s, 'S', big.data(), big.size()); });
    ASSERT_NE(link.peer->read_type('S'), nullptr);
    link.owner.with_lock([&] {
      SocketEntry& e = link.owner.connections.at(link.s)->entry;
      EXPECT_TRUE(e.m_building);  // the closing must come in the middle of it
      link.owner.manager.remove_socket(link.s);
      close_socket_entry(e);
      if (freed) link.owner.connections.erase(link.s);
    });
    sender.join();
    EXPECT_TRUE(sent);
    if (!freed)
      link.owner.with_lock([&] {
        const SocketEntry& e = link.owner.connections.at(link.s)->entry;
        EXPECT_FALSE(e.m_building);
        EXPECT_EQ(e.m_built, nullptr);
        EXPECT_TRUE(e.m_held.empty());
        EXPECT_TRUE(e.m_kept.empty());
        EXPECT_EQ(e.m_outstanding, 0);
      });
    // Only the first window ever left.
    int more = 0;
    while (link.peer->read_type('S', 2000)) ++more;
    EXPECT_LT(more, 25);
  }
}

TEST_F(Transport, StoppingWhileHoldingTheLockDoesNotDeadlock) {
  RawLink link;
  {
    NamedMutexLock lock(link.owner.manager.mutex());
    link.owner.manager.stop_receiving();
    EXPECT_FALSE(link.owner.manager.is_receiving());
  }
  ASSERT_TRUE(link.peer->send('1', {1}));
  link.owner.manager.start_receiving();
  EXPECT_TRUE(link.owner.manager.is_receiving());
  ASSERT_TRUE(wait_until([&] { return link.owner.count_taken(link.s, '1') == 1; }));
}

TEST_F(Transport, MessageTheReceiverCouldNeverHoldIsRefused) {
  RawLink link;
  const std::vector<uint8_t> huge(std::size_t{TRANSPORT_SEQUENCE_WINDOW} * FRAGMENT_MAX_DATA + 1);
  EXPECT_FALSE(link.owner.manager.send_message(link.s, 'S', huge.data(), huge.size()));
  link.owner.with_lock([&] { EXPECT_EQ(link.owner.connections.at(link.s)->entry.m_next_send, 1u); });
  EXPECT_EQ(link.owner.failures(link.s), 0u);  // the connection itself is fine
}

}  // namespace
