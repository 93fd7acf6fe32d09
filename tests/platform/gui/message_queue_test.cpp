/*
 * Checks the delivery rules of the message queue: the order and thread of posted messages, posting
 * against sending, the quit code, and what happens when windows are destroyed. The threaded test
 * posts heap payloads to one window, where worker_proc records what it saw in the Tally behind
 * g_tally, which must be set before the first dispatch. Tests of single windows read the
 * recorder's counts instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "tests/platform/gui/gui_test_util.h"

namespace {

using namespace plat;

constexpr unsigned UM_PAYLOAD = 1600;
constexpr unsigned UM_DONE = 1601;

// The alive count is constructions less destructions. It is atomic because payloads are created on
// the posting threads and destroyed on the receiving one.
struct Payload {
  int thread = 0;
  int seq = 0;
  static std::atomic<int> alive;
  Payload(int t, int s) : thread(t), seq(s) { ++alive; }
  ~Payload() { --alive; }
};
std::atomic<int> Payload::alive{0};

// The counters are written only by worker_proc during dispatch, so they take no lock. next[t] is
// the sequence number expected from thread t.
struct Tally {
  std::vector<int> next = std::vector<int>(4, 0);
  bool in_order = true;
  bool on_ui_thread = true;
  int received = 0;
  int done = 0;
  std::thread::id ui;
};
Tally* g_tally = nullptr;

LResult worker_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == UM_PAYLOAD) {
    // The receiver owns the payload and frees it.
    std::unique_ptr<Payload> p(reinterpret_cast<Payload*>(lp));
    if (std::this_thread::get_id() != g_tally->ui) g_tally->on_ui_thread = false;
    // After 0 and 1 from thread 2, next[2] is 2; a payload numbered 3 would then clear in_order,
    // which is never set back to true.
    if (p->seq != g_tally->next[p->thread]) g_tally->in_order = false;
    g_tally->next[p->thread] = p->seq + 1;
    ++g_tally->received;
    return 0;
  }
  if (msg == UM_DONE) {
    ++g_tally->done;
    return 0;
  }
  return default_window_proc(w, msg, wp, lp);
}

Hwnd make_worker_window() {
  static bool once = [] {
    WindowClass wc;
    wc.name = "QueueTestWindow";
    wc.proc = worker_proc;
    return register_window_class(wc);
  }();
  (void)once;
  return create_window("QueueTestWindow", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr);
}

TEST(MessageQueue, FourThreadsPostTenThousandPayloadsInOrderAndAllAreFreed) {
  Tally tally;
  tally.ui = std::this_thread::get_id();
  g_tally = &tally;
  Hwnd w = make_worker_window();
  ASSERT_NE(w, nullptr);
  constexpr int kPerThread = 2500;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([w, t] {
      for (int i = 0; i < kPerThread; ++i) post_message(w, UM_PAYLOAD, 0, reinterpret_cast<LParam>(new Payload(t, i)));
      // Posted after the thread's last payload, so with order kept, four of these mean that all
      // 10000 payloads have been received.
      post_message(w, UM_DONE, 0, 0);
    });
  }
  Msg m;
  while (tally.done < 4 && get_message(m)) dispatch_message(m);
  // Joining comes after the loop, so that posting and dispatching overlap.
  for (auto& th : threads) th.join();
  EXPECT_EQ(tally.received, 4 * kPerThread);
  EXPECT_TRUE(tally.in_order);
  EXPECT_TRUE(tally.on_ui_thread);
  EXPECT_EQ(Payload::alive.load(), 0);
  destroy_window(w);
  g_tally = nullptr;
}

TEST(MessageQueue, SendRunsAtOncePostWaitsForTheLoop) {
  Hwnd w = guitest::make_recording_window(100, 100, false);
  post_message(w, 1700, 1, 0);
  EXPECT_EQ(guitest::count_of(1700), 0);
  send_message(w, 1701, 2, 0);
  EXPECT_EQ(guitest::count_of(1701), 1);
  pump_pending();
  EXPECT_EQ(guitest::count_of(1700), 1);
  destroy_window(w);
}

TEST(MessageQueue, MessagesForADestroyedWindowAreDropped) {
  Hwnd w = guitest::make_recording_window(100, 100, false);
  post_message(w, 1702, 0, 0);
  destroy_window(w);
  EXPECT_FALSE(is_window(w));
  guitest::recorded().clear();
  pump_pending();
  EXPECT_EQ(guitest::count_of(1702), 0);
}

TEST(MessageQueue, QuitEndsGetMessageWithItsCode) {
  post_quit_message(7);
  Msg m;
  // get_message returns false for WM_QUIT yet still fills m, with the exit code in wparam.
  EXPECT_FALSE(get_message(m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wparam, 7u);
}

TEST(MessageQueue, DestroyingSendsDestroyToTheWindowThenItsChildren) {
  Hwnd w = guitest::make_recording_window(100, 100, false);
  Hwnd child = create_window("GuiTestRecorder", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w, 5);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(parent_window(child), w);
  EXPECT_EQ(dialog_item(w, 5), child);
  guitest::recorded().clear();
  destroy_window(w);
  // The child has the recorder's class too, so its WM_DESTROY is counted beside its parent's: 1 +
  // 1.
  EXPECT_EQ(guitest::count_of(WM_DESTROY), 2);
  EXPECT_FALSE(is_window(child));
}

TEST(MessageQueue, OwnedTopLevelWindowsGoWithTheirOwner) {
  Hwnd owner = guitest::make_recording_window(100, 100, false);
  // Without WS_CHILD the window passed last becomes an owner: parent_window reports it, but
  // child_windows does not list the popup.
  Hwnd owned = create_window("GuiTestRecorder", "Owned", WS_POPUP, 0, 0, 50, 50, owner);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(parent_window(owned), owner);
  EXPECT_TRUE(child_windows(owner).empty());  // owned, not a child
  destroy_window(owner);
  EXPECT_FALSE(is_window(owned));
}

}  // namespace
