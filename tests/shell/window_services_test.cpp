// The windowed screen services: the local player's deliveries reach the current
// screen on the thread the Part gives, requests are posted and freed by the
// receiver, boxes and sounds go through the main window.
#include <gtest/gtest.h>

#include <thread>

#include "Source/event_queue.h"
#include "Source/game_event.h"
#include "shell/app_messages.h"
#include "shell/window_services.h"
#include "tests/shell/shell_test_util.h"

namespace {

using shelltest::MainWindow;
using shelltest::RecordingScreen;

class WindowServices : public ::testing::Test {
 protected:
  void SetUp() override { set_screen_services(&services); }
  void TearDown() override { set_screen_services(nullptr); }
  RecordingScreen* screen = new RecordingScreen;
  MainWindow main{screen};
  WindowScreenServices services;
};

TEST_F(WindowServices, DirectDeliveriesRunOnTheCallerAndTheAsynchronousOnesOnTheWindowThread) {
  screen_services().deliver_engine_event(std::make_unique<GameEvent>(3, 0));
  screen_services().deliver_command_sink(nullptr);
  ASSERT_EQ(screen->app_messages, (std::vector<unsigned>{UM_GAME_EVENT, UM_COMMAND_SINK}));
  EXPECT_EQ(screen->app_threads[0], std::this_thread::get_id());
  // Asked from a turn thread, the turn start never waits there for the screen.
  std::thread([] { screen_services().deliver_events_async(std::make_unique<GameEvent>(4, 0)); }).join();
  ASSERT_TRUE(shelltest::pump_until([&] { return screen->app_messages.size() == 3; }));
  EXPECT_EQ(screen->app_messages[2], UM_TURN_START_EVENTS);
  EXPECT_EQ(screen->app_threads[2], std::this_thread::get_id());
}

// The screen current when a turn start is delivered may be switched away and
// deleted before the delivery is handled: the delivery then reaches the screen
// that is current, on the window thread, and never the deleted one.
TEST_F(WindowServices, ATurnStartDeliveredAsTheScreenIsReplacedReachesTheNewScreen) {
  RecordingScreen* old_screen = screen;
  screen_services().deliver_turn_start_async();
  screen_services().deliver_events_async(std::make_unique<GameEvent>(4, 0));
  // The window thread switches screens and deletes the old one before it
  // takes its messages.
  auto* next = new RecordingScreen;
  g_current_screen = next;
  delete old_screen;
  screen = next;
  ASSERT_TRUE(shelltest::pump_until([&] { return next->app_messages.size() == 2; }));
  EXPECT_EQ(next->app_messages, (std::vector<unsigned>{UM_CONTINUE_TURN, UM_TURN_START_EVENTS}));
  for (std::thread::id id : next->app_threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(WindowServices, RequestsAndHeldEventsArePostedAndFreedByTheScreen) {
  std::thread([] {
    screen_services().post_buy_request(std::make_unique<GameEvent>(40, 1));
    screen_services().post_place_request(std::make_unique<GameEvent>(41, 1));
    screen_services().post_select_request(std::make_unique<GameEvent>(42, 1));
    screen_services().post_event_queue(std::make_unique<EventQueue>());
  }).join();
  ASSERT_TRUE(shelltest::pump_until([&] { return screen->app_messages.size() == 4; }));
  EXPECT_EQ(screen->app_messages, (std::vector<unsigned>{UM_BUY_POINTS_REQUEST, UM_PLACEMENT_REQUEST,
                                                          UM_CITY_SELECTION_REQUEST, UM_EVENT_QUEUE}));
  for (std::thread::id id : screen->app_threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(WindowServices, ABoxAskedFromAWorkerIsShownByTheMainWindowWithoutWaiting) {
  std::thread([] { screen_services().message_box("AI Error", "The plug-in stopped."); }).join();
  ASSERT_TRUE(shelltest::pump_until([&] { return !screen->boxes.empty(); }));
  EXPECT_EQ(screen->boxes[0], "AI Error: The plug-in stopped.");
  screen_services().play_sound(12);  // posted to a registry that does not exist yet: nothing happens
  plat::pump_pending();
  EXPECT_EQ(screen->boxes.size(), 1u);
}

TEST_F(WindowServices, PumpingFromTheUiThreadHandlesMessagesAndStopsWhenQuitting) {
  plat::post_message(g_main_window, UM_LISTING_DONE, 0, 0);
  EXPECT_TRUE(screen_services().pump_message());
  EXPECT_EQ(screen->app_messages, (std::vector<unsigned>{UM_LISTING_DONE}));
  plat::post_quit_message(0);
  EXPECT_FALSE(screen_services().pump_message());
  EXPECT_TRUE(g_quit);
}

}  // namespace
