/*
 * These tests drive a GameController's advertising against fake listing services and check the
 * HTTP text each one receives. The fixture gives the controller one local and two remote human
 * seats, and each test registers its services as hosts before switching advertising on. Requests
 * go out while the test carries on, so the tests wait for a condition before they look at recorded
 * requests, and prove silence by sleeping over a stretch of time. The number of accepted
 * connections, changed under the accept lock, decides whether the game is still offered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "control/game_controller.h"
#include "control/listing_client.h"
#include "tests/control/fake_listing_service.h"

using listing_test::FakeService;
using listing_test::ServiceHosts;
using listing_test::wait_until;

namespace {

// The ampersands on both sides make a search match the whole field with exactly this value, not
// the start of a longer one.
constexpr const char* kAdvertised = "&qrvl_s_stat=1&";
constexpr const char* kWithdrawn = "&qrvl_s_stat=0&";

class AdvertisingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // set_connected() waits on this lock, so it has to exist before a test changes the connection
    // count.
    m_controller.m_accept_lock.create("QRVL_ACCEPT_MTX_adv");
    m_controller.m_config.m_accept_port = 4567;
    add_seat(SEAT_LOCAL_HUMAN);
    add_seat(SEAT_REMOTE_HUMAN);
    add_seat(SEAT_REMOTE_HUMAN);
  }
  // The services of the test are gone: the last withdrawal goes nowhere.
  void TearDown() override {
    service_host_lists().clear();
    m_controller.stop_advertising();
  }

  void add_seat(SeatType type) {
    auto seat = std::make_unique<PlayerConfig>();
    // The index is the list size before the push, so the three seats from SetUp() get 0, 1 and 2.
    seat->m_seat_index = static_cast<int32_t>(m_controller.m_config.m_players.size());
    seat->m_seat_type = type;
    m_controller.m_config.m_players.push_back(std::move(seat));
  }
  // Tests call this while advertising is already running, so the count is written only with the
  // accept lock held.
  void set_connected(int32_t n) {
    ASSERT_EQ(m_controller.m_accept_lock.wait(INFINITE), WAIT_OBJECT_0);
    m_controller.m_accept_count = n;
    m_controller.m_accept_lock.release();
  }

  // Members are destroyed in reverse order, so declaring the hosts before the controller keeps
  // them alive until it is gone.
  ServiceHosts m_hosts;  // outlives the controller's requests
  GameController m_controller;
};

}  // namespace

TEST_F(AdvertisingTest, SwitchingOnWithoutATitleAdvertisesGameInProgress) {
  FakeService service;
  const int32_t host = m_hosts.add(service.port());
  EXPECT_TRUE(m_controller.set_advertising(true, nullptr, host));
  EXPECT_TRUE(m_controller.advertising_running());
  EXPECT_EQ(m_controller.advertising_host(), host);
  ASSERT_TRUE(service.wait_for_requests(1));

  const std::string request = service.requests()[0];
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(request.rfind("POST /adv0 HTTP/1.1\n", 0), 0u);
  const std::string body =
      "qrvl_title=Game+In+Progress&qrvl_s_vers=105&qrvl_s_stat=1&qrvl_s_id=" + std::to_string(server_id()) +
      "&qrvl_p_avail=0&qrvl_p_in=0&qrvl_p_assign=0&qrvl_desc=Game+In+Progress"
      "&qrvl_s_port=4567&qrvl_need_pass=0&qrvl_new_game=2\n\n";
  // The body follows a blank line and ends with a zero byte. That byte is built as a one-character
  // string because appending a "\0" literal would add nothing.
  EXPECT_NE(request.find("\n\n" + body + std::string(1, '\0')), std::string::npos);

  // Stopping withdraws once, and is safe to repeat.
  m_controller.stop_advertising();
  EXPECT_FALSE(m_controller.advertising_running());
  EXPECT_EQ(m_controller.advertising_host(), -1);
  // The total of two is the first advertisement plus one withdrawal.
  ASSERT_TRUE(service.wait_for_requests(2));
  const std::string withdrawal = service.requests().back();
  EXPECT_NE(withdrawal.find("qrvl_title=X&"), std::string::npos);
  EXPECT_NE(withdrawal.find(kWithdrawn), std::string::npos);
  EXPECT_NE(withdrawal.find("&qrvl_need_pass=1&qrvl_new_game=2\n\n"), std::string::npos);
  m_controller.stop_advertising();
}

TEST_F(AdvertisingTest, AFullGameIsWithdrawnOnceUntilAConnectionIsLost) {
  FakeService service;
  m_hosts.add(service.port());
  // The short period lets repeats show up quickly: the 500 ms sleep below spans ten periods.
  m_controller.set_advertise_period_ms(50);
  set_connected(1);
  m_controller.set_advertising(true, "Open Seats", 0);
  ASSERT_TRUE(wait_until([&] { return service.count_containing(kAdvertised) >= 2; }));  // repeated
  EXPECT_NE(service.requests()[0].find("qrvl_title=Open+Seats&"), std::string::npos);

  // Two connections fill both remote seats, so the game has no place left to offer.
  set_connected(2);
  ASSERT_TRUE(wait_until([&] { return service.count_containing(kWithdrawn) == 1; }));
  const std::size_t seen = service.requests().size();
  // Many periods later nothing more has gone out.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(service.requests().size(), seen);
  EXPECT_NE(service.requests().back().find(kWithdrawn), std::string::npos);

  set_connected(1);
  ASSERT_TRUE(wait_until([&] { return service.requests().size() > seen; }));
  // Indexes start at zero, so the entry at the old size is the first request sent after the seat
  // came free.
  EXPECT_NE(service.requests()[seen].find(kAdvertised), std::string::npos);
  EXPECT_EQ(service.count_containing(kWithdrawn), 1u);
}

TEST_F(AdvertisingTest, SwitchingOffWithdrawsAndTellsTheOnlineDialog) {
  FakeService service;
  m_hosts.add(service.port());
  m_controller.set_advertising(true, "T", 0);
  ASSERT_TRUE(service.wait_for_requests(1));
  m_controller.set_advertising(false, "T", 0);
  ASSERT_TRUE(wait_until([&] { return service.count_containing(kWithdrawn) == 1; }));
  // Exactly one such message must reach the main window, however the switch-off is carried out.
  const auto off = m_hosts.screen().posted_with(1724);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].window, AppWindow::main);
  EXPECT_EQ(service.count_containing(kAdvertised), 1u);
}

TEST_F(AdvertisingTest, ChangingTheListingHostWithdrawsAtTheOldHostFirst) {
  FakeService old_host;
  FakeService new_host;
  m_hosts.add(old_host.port());
  m_hosts.add(new_host.port());
  m_controller.set_advertising(true, "T", 0);
  ASSERT_TRUE(old_host.wait_for_requests(1));

  m_controller.set_advertising(true, "T", 1);
  // The new host is listed as soon as the call returns, before either service has been waited for.
  EXPECT_EQ(advertising_hosts(), std::vector<int32_t>{1});
  ASSERT_TRUE(wait_until([&] { return old_host.count_containing(kWithdrawn) >= 1; }));
  ASSERT_TRUE(wait_until([&] { return new_host.count_containing(kAdvertised) >= 1; }));
  // The old host's last word is the withdrawal; the new one never saw one.
  const auto at_old = old_host.requests();
  EXPECT_NE(at_old.back().find(kWithdrawn), std::string::npos);
  EXPECT_NE(at_old.back().find("POST /adv0 "), std::string::npos);
  EXPECT_EQ(old_host.count_containing(kAdvertised), 1u);
  EXPECT_EQ(new_host.count_containing(kWithdrawn), 0u);
  EXPECT_NE(new_host.requests()[0].find("POST /adv1 "), std::string::npos);
}

TEST_F(AdvertisingTest, WithoutNetworkSeatsNothingIsAdvertised) {
  FakeService service;
  m_hosts.add(service.port());
  // Dropping the fixture's seats and adding one local human leaves no seat that a remote player
  // could take.
  m_controller.m_config.m_players.clear();
  add_seat(SEAT_LOCAL_HUMAN);
  m_controller.set_advertising(true, "T", 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(service.requests().empty());
}

// This runs without the fixture, so no accept lock was created and no host was registered when
// stop is called twice.
TEST(AdvertisingStop, IsSafeWhenNothingRuns) {
  GameController controller;
  controller.stop_advertising();
  controller.stop_advertising();
  EXPECT_FALSE(controller.advertising_running());
  EXPECT_EQ(controller.advertising_host(), -1);
}
