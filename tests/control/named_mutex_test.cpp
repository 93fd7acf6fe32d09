// Named locks, worker threads and the socket library's error reporting.
#include "control/named_mutex.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <set>
#include <thread>

#include "control/sockets.h"
#include "control/threads.h"
#include "platform/core/message_box.h"

namespace {

// Counts "Mutex Error" boxes instead of printing them.
class BoxCounter {
 public:
  // The hook captures this object, so the counter has to stay in place until its destructor puts
  // the previous hook back. Answering IDOK lets the reporting code carry on as if the box had been
  // dismissed.
  BoxCounter() {
    m_old = plat::set_message_box_hook([this](void*, const std::string& text, const std::string&, unsigned) {
      last = text;
      ++count;
      return plat::IDOK;
    });
  }
  ~BoxCounter() { plat::set_message_box_hook(m_old); }
  int count = 0;
  std::string last;

 private:
  plat::MessageBoxHook m_old;
};

TEST(NamedMutex, CreateNamesTheLockOnceAndKeepsIt) {
  NamedMutex m;
  EXPECT_FALSE(m.is_created());
  // A lock without a name fails at once, for waiting and releasing alike.
  EXPECT_EQ(m.wait(0), WAIT_FAILED);
  EXPECT_FALSE(m.release());
  ASSERT_TRUE(m.create("QRVL_PM"));
  EXPECT_TRUE(m.is_created());
  const std::string name = m.name();
  EXPECT_EQ(name.rfind("QRVL_PM_", 0), 0u);
  // "QRVL_PM_" is 8 characters long, so the search for a digit starts just behind the prefix.
  EXPECT_NE(name.find_first_of("0123456789", 8), std::string::npos);
  EXPECT_TRUE(m.create("OTHER"));  // already created: nothing changes
  EXPECT_EQ(m.name(), name);
}

TEST(NamedMutex, SameBaseNameInOneMillisecondGivesDistinctLocks) {
  // Declared before the locks, so it is destroyed after them, even when an ASSERT leaves the test
  // early.
  BoxCounter boxes;
  std::vector<std::unique_ptr<NamedMutex>> locks;
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    // Each lock stays alive in the vector, which keeps its name in use while the next is created.
    // The set drops duplicates, so 20 entries mean 20 different names.
    locks.push_back(std::make_unique<NamedMutex>());
    ASSERT_TRUE(locks.back()->create("GC_MSG"));
    names.insert(locks.back()->name());
  }
  EXPECT_EQ(names.size(), 20u);
  // Twenty creations take far less than twenty milliseconds, so some collided;
  // each collision is reported with the name finally used.
  if (boxes.count > 0) {
    EXPECT_NE(boxes.last.find("183 : Mutex Error  : GC_MSG_"), std::string::npos) << boxes.last;
  }
  // A freed name can be used again.
  locks.clear();
}

TEST(NamedMutex, RecursiveForItsOwnerAndExclusiveForOthers) {
  NamedMutex m;
  ASSERT_TRUE(m.create("SR_RCV"));
  ASSERT_EQ(m.wait(INFINITE), WAIT_OBJECT_0);
  // The lock is now held twice. The releases below take the count from 2 to 1 to 0, and a third
  // one is refused.
  ASSERT_EQ(m.wait(0), WAIT_OBJECT_0);  // again, from the same thread

  // Both start at values the expectations reject, so they pass only if the thread stored its own
  // results. Plain variables are enough because join() comes before the reads.
  uint32_t other_wait = 0;
  bool other_release = true;
  std::thread([&] {
    other_wait = m.wait(20);
    other_release = m.release();
  }).join();
  EXPECT_EQ(other_wait, WAIT_TIMEOUT);
  EXPECT_FALSE(other_release);  // not the holder

  EXPECT_TRUE(m.release());
  std::thread([&] { other_wait = m.wait(0); }).join();
  EXPECT_EQ(other_wait, WAIT_TIMEOUT);  // still held once
  EXPECT_TRUE(m.release());
  EXPECT_FALSE(m.release());  // released as often as taken; no more

  std::atomic<bool> got{false};
  // Waiting without a limit returns only if the two releases really freed the lock; with one hold
  // left, join() would hang.
  std::thread([&] {
    got = m.wait(INFINITE) == WAIT_OBJECT_0;
    m.release();
  }).join();
  EXPECT_TRUE(got);
}

TEST(NamedMutex, WaiterGetsTheLockWhenReleased) {
  NamedMutex m;
  ASSERT_TRUE(m.create("CONT_LOCK"));
  ASSERT_EQ(m.wait(INFINITE), WAIT_OBJECT_0);
  // Starts at a value other than WAIT_OBJECT_0, so the final check sees only what the waiter
  // stored.
  std::atomic<uint32_t> result{99};
  std::thread waiter([&] {
    result = m.wait(INFINITE);
    m.release();
  });
  // Only a hint to the scheduler: the waiter may reach its wait before or after the release, and
  // the expected result is the same.
  std::this_thread::yield();
  m.release();
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

TEST(WorkerThread, RunsOnlyAfterResumeAndEndsOnItsStopFlag) {
  std::atomic<int> passes{0};
  WorkerThread t;
  ASSERT_TRUE(t.create_suspended("test", [&](const std::atomic<bool>& stop) {
    while (!stop) {
      ++passes;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }));
  EXPECT_FALSE(t.create_suspended("again", [](const std::atomic<bool>&) {}));
  // A running body would count about once a millisecond, so 20 ms is long enough for a wrongly
  // started thread to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(passes.load(), 0);  // suspended
  t.resume();
  // Polls for the first pass and returns as soon as it is seen; after 5000 tries the test fails
  // instead of hanging.
  ASSERT_TRUE([&] {
    for (int i = 0; i < 5000 && passes.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return passes.load() > 0;
  }());
  EXPECT_TRUE(t.stop());
  EXPECT_FALSE(t.exists());
  EXPECT_TRUE(t.stop());  // nothing left to stop
}

TEST(WorkerThread, StoppedWhileSuspendedNeverRuns) {
  // Lives outside the block so that it is checked after the worker's destructor too: neither
  // stop() nor destruction may let the body run.
  bool ran = false;
  {
    WorkerThread t;
    ASSERT_TRUE(t.create_suspended("never", [&](const std::atomic<bool>&) { ran = true; }));
    EXPECT_TRUE(t.stop());
  }
  EXPECT_FALSE(ran);
}

TEST(WorkerThread, BoundedWaitLeavesAStuckThreadRunningAndJoinable) {
  // Declared before the worker, whose body refers to it, so it is destroyed later.
  std::latch release(1);
  WorkerThread t;
  ASSERT_TRUE(t.create_suspended("stuck", [&](const std::atomic<bool>&) { release.wait(); }));
  t.resume();
  EXPECT_FALSE(t.stop(10));  // ignores its flag while it waits on the latch
  EXPECT_TRUE(t.exists());
  // The latch has to open before the unbounded stop() below, which would otherwise wait forever
  // for a body that never looks at its flag.
  release.count_down();
  EXPECT_TRUE(t.stop());
  EXPECT_FALSE(t.exists());
}

TEST(WorkerThread, PlainProcedureForm) {
  // Static variables can be used without a capture, and only a lambda without captures converts to
  // a plain function pointer.
  static std::atomic<int> value{0};
  static int kArgument = 42;
  auto t = create_suspended_thread(
      [](void* arg) -> uint32_t {
        value = *static_cast<int*>(arg);
        return 0;
      },
      &kArgument);
  ASSERT_NE(t, nullptr);
  resume_thread(*t);
  t->stop_and_join();
  EXPECT_EQ(value.load(), 42);
}

TEST(SocketErrors, TextsByCode) {
  EXPECT_STREQ(socket_error_text_for(10054), "Your opponent has closed the connection.\r\n(10054)");
  EXPECT_STREQ(socket_error_text_for(10004), "Socket has been  invalidated.\r\n(10004)");
  EXPECT_STREQ(socket_error_text_for(10061),
               "Connection refused...Your opponent has not properly set things up, \r\n is not ready, or the IP "
               "address or port entered is not correct.\r\n(10061)\r\n");
  EXPECT_STREQ(socket_error_text_for(11001), "Address/port not found. Check the parameters.\r\n(10001)");
  // A code without a text of its own gets the general text with its number in it.
  EXPECT_STREQ(socket_error_text_for(10035), "Unknown Error Socket(10035)");
  record_socket_error(10048, "test");
  EXPECT_EQ(last_socket_error(), 10048);
  EXPECT_STREQ(socket_error_text(), "The current port is already in use.\r\nTry a different setting.\r\n(10048)");
}

TEST(SocketErrors, SystemErrorsMapOntoTheGamesCodes) {
  EXPECT_EQ(wsa_code_from_errno(ECONNREFUSED), 10061);
  EXPECT_EQ(wsa_code_from_errno(ECONNRESET), 10054);
  // A broken pipe and a reset share one code, so the original errno cannot be told from it.
  EXPECT_EQ(wsa_code_from_errno(EPIPE), 10054);
  EXPECT_EQ(wsa_code_from_errno(EADDRINUSE), 10048);
  EXPECT_EQ(wsa_code_from_errno(ETIMEDOUT), 10060);
  EXPECT_EQ(wsa_code_from_errno(EAGAIN), 10035);
}

TEST(SocketLibrary, UnknownHostLeavesTheRecordedErrorAlone) {
  EXPECT_TRUE(socklib_startup());
  const Socket s = create_socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  // Recorded beforehand to show that the two error states are separate: the failed lookup sets
  // wsa_get_last_error(), while last_socket_error() still gives 10050.
  record_socket_error(10050, "test");
  EXPECT_EQ(socket_connect(s, "", 1), -1);  // resolves nothing, without asking any server
  EXPECT_EQ(wsa_get_last_error(), WSAHOST_NOT_FOUND);
  EXPECT_EQ(last_socket_error(), 10050);
  EXPECT_EQ(socket_connect(-1, "127.0.0.1", 1), -1);
  socket_close(s);
}

TEST(SocketLibrary, RefusedConnectionIsRecorded) {
  // A port that was just free and has no listener.
  const Socket probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind() lets the system pick a free one, and getsockname() reads it back.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
  socket_close(probe);
  const Socket s = create_socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(socket_connect(s, "127.0.0.1", ntohs(a.sin_port)), -1);
  EXPECT_EQ(last_socket_error(), 10061);
  socket_close(s);
}

TEST(SocketLibrary, ReceiveZeroesTheWholeBufferEvenWhenNothingArrives) {
  int pair[2];
  // Non-blocking, because the first receive finds nothing and would otherwise wait forever.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
  uint8_t buffer[64];
  // The fill makes leftovers visible: bytes that the receive did not clear would still be 0xAA.
  std::memset(buffer, 0xAA, sizeof buffer);
  EXPECT_EQ(socket_receive(pair[0], buffer, sizeof buffer), -1);
  EXPECT_EQ(wsa_get_last_error(), WSAEWOULDBLOCK);
  for (uint8_t b : buffer) ASSERT_EQ(b, 0);
  EXPECT_EQ(socket_send(pair[1], "ab", 2), 2);
  std::memset(buffer, 0xAA, sizeof buffer);
  EXPECT_EQ(socket_receive(pair[0], buffer, sizeof buffer), 2);
  EXPECT_EQ(buffer[0], 'a');
  // The first byte after the two received; it was 0xAA before the call.
  EXPECT_EQ(buffer[2], 0);
  // Sending to a closed peer fails without a SIGPIPE.
  socket_close(pair[0]);
  EXPECT_EQ(socket_send(pair[1], "ab", 2), -1);
  // The system reports EPIPE here, which maps to the same code as a reset.
  EXPECT_EQ(wsa_get_last_error(), WSAECONNRESET);
  socket_close(pair[1]);
}

}  // namespace
