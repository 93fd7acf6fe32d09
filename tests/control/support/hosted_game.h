// A hosted network game for the host's tests: a small game whose network seats
// wait for their players, listening for them on an ephemeral port with the pump
// running, and screen services that keep what the host posts and plays.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/game_controller.h"
#include "engine/screen_services.h"
#include "tests/control/support/net_test_client.h"
#include "tests/support/small_game.h"
#include "tests/support/temp_install.h"

namespace nettest {

class CaptureScreen : public HeadlessScreenServices {
 public:
  struct Posted {
    int32_t id;
    int64_t wparam;
    int64_t lparam;
  };
  void post_app_message(AppWindow, AppMessage message) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_posted.push_back({message.id, message.wparam, message.lparam});
  }
  void play_sound(int32_t sound) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_sounds.push_back(sound);
  }
  std::vector<Posted> posted(int32_t id) {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<Posted> out;
    for (const Posted& p : m_posted)
      if (p.id == id) out.push_back(p);
    return out;
  }
  bool played(int32_t sound) {
    std::lock_guard<std::mutex> g(m_lock);
    for (int32_t s : m_sounds)
      if (s == sound) return true;
    return false;
  }

 private:
  std::mutex m_lock;
  std::vector<Posted> m_posted;
  std::vector<int32_t> m_sounds;
};

// Waits up to timeout_ms for the condition.
inline bool eventually(const std::function<bool()>& condition, int timeout_ms = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

struct SeatSpec {
  SeatType type;
  const char* name;
  const char* password;
};

// Seats by default: 0 "Ann" and 1 "Bob", both over the network, with passwords
// "apw" and "bpw". Seat 0 moves first.
class HostedGame {
 public:
  explicit HostedGame(std::vector<SeatSpec> seats = {{SEAT_REMOTE_HUMAN, "Ann", "apw"},
                                                     {SEAT_REMOTE_HUMAN, "Bob", "bpw"}}) {
    set_screen_services(&screen);
    GameConfig& config = controller.m_config;
    m_ok = testsupport::configure_small_game(config, 30, 20, 8);
    config.m_rules.m_def_anihilation_vc = true;
    for (std::size_t i = 0; i < seats.size(); ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      seat->m_seat_index = static_cast<int32_t>(i);
      seat->m_seat_type = seats[i].type;
      seat->m_name = seats[i].name;
      seat->m_password = seats[i].password;
      seat->m_start_cities = 2;
      config.m_players.push_back(std::move(seat));
    }
    config.m_accept_port = 0;
    // Tests that need the retry delay set it themselves.
    controller.set_login_retry_delay(0, 0);
  }
  ~HostedGame() {
    controller.shut_down_game(true);
    set_screen_services(nullptr);
  }
  HostedGame(const HostedGame&) = delete;
  HostedGame& operator=(const HostedGame&) = delete;

  // Starts the game with every network seat waiting, listening and pumping.
  // before_adopt runs just before the lobby's connections are adopted.
  bool start(const std::function<void()>& before_adopt = nullptr) {
    if (!m_ok || controller.start_game() != 0) return false;
    controller.await_network_seats();
    if (controller.start_rejoin_listening() != 0) return false;
    port = controller.listening_port();
    if (before_adopt) before_adopt();
    controller.adopt_connections();
    controller.begin_play();
    return port > 0 && controller.m_player_manager->wait_initialized(10000);
  }

  RemotePlayer* remote(int32_t seat) {
    return dynamic_cast<RemotePlayer*>(controller.m_players.at(static_cast<std::size_t>(seat)).get());
  }
  bool seat_enabled(int32_t seat) {
    RemotePlayer* player = remote(seat);
    return player && player->enabled();
  }

  testsupport::TempInstall install;
  testsupport::StateHome state;
  CaptureScreen screen;
  GameController controller;
  int port = 0;

 private:
  bool m_ok = false;
};

}  // namespace nettest
