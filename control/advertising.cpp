// Keeping a running network game listed with the listing service while seats
// for network players are free.
#include <chrono>
#include <thread>

#include "control/game_controller.h"
#include "control/listing_client.h"
#include "engine/screen_services.h"

namespace {

constexpr int32_t ADVERTISING_OFF_MSG = 1724;  // the online dialog releases its button
constexpr const char* kInProgressText = "Game In Progress";
constexpr int32_t kInGameKind = 2;  // the new-game value of a game in progress

void withdraw_advertisement() { advertise_game(0, 0, 0, 0, "X", "X", true, kInGameKind); }

}  // namespace

bool GameController::set_advertising(bool on, const char* title, int32_t host) {
  {
    NamedMutexLock guard(m_advertising_lock);
    m_advertising = on;
    if (!m_advertising_title.is_null() && host != m_advertising_host) withdraw_advertisement();
    m_advertising_title = title ? title : kInProgressText;
    if (host != m_advertising_host) {
      m_advertising_host = host;
      select_advertising_host(m_config.m_accept_port, host);
    }
  }
  if (!on) {
    AppMessage message;
    message.id = ADVERTISING_OFF_MSG;
    screen_services().post_app_message(AppWindow::main, std::move(message));
  }
  if (!m_advertising_thread) {
    auto thread = std::make_unique<WorkerThread>();
    if (thread->create_suspended("advertising", [this](const std::atomic<bool>& stop) { run_advertising(stop); })) {
      m_advertising_thread = std::move(thread);
      m_advertising_thread->resume();
    }
  }
  return true;
}

void GameController::stop_advertising() {
  if (m_advertising_thread) {
    // The thread takes the advertising lock every millisecond: it is joined
    // before the lock is taken here.
    m_advertising_thread->stop();
    m_advertising_thread.reset();
    {
      NamedMutexLock guard(m_advertising_lock);
      withdraw_advertisement();
    }
    // Gives the withdrawal its chance to reach the service before every request
    // is stopped.
    wait_for_advertise_requests(500);
    stop_listing_requests();
  }
  NamedMutexLock guard(m_advertising_lock);
  m_advertising_title.clear();
  m_advertising_host = -1;
}

void GameController::run_advertising(const std::atomic<bool>& stop) {
  int32_t network_seats = 0;
  for (const auto& seat : m_config.m_players)
    if (seat && seat->m_seat_type == SEAT_REMOTE_HUMAN) ++network_seats;

  bool out = false;        // an advertisement is listed
  int32_t listed_at = -1;  // the host it is listed at
  uint32_t last = 0;
  while (!stop.load()) {
    bool on = false;
    bool password = false;
    int32_t host = -1;
    std::string title;
    {
      NamedMutexLock guard(m_advertising_lock);
      on = m_advertising;
      password = !m_game_password.empty();
      host = m_advertising_host;
      if (on && !m_advertising_title.is_null()) title = m_advertising_title.get();
    }
    const uint32_t now = tick_count();
    if (on) {
      // Never together with the advertising lock.
      int32_t connected = 0;
      if (m_accept_lock.wait(INFINITE) == WAIT_OBJECT_0) {
        connected = m_accept_count;
        m_accept_lock.release();
      }
      if (connected >= network_seats) {
        if (out) {
          withdraw_advertisement();
          out = false;
        }
      } else if (!out || host != listed_at || now - last > m_advertise_period_ms.load()) {
        // A fresh listing (none out, or a new listing host) goes out at once; a
        // standing one is repeated.
        advertise_game(1, 0, 0, 0, title.c_str(), kInProgressText, password, kInGameKind);
        out = true;
        listed_at = host;
        last = now;
      }
    } else if (out) {
      withdraw_advertisement();
      out = false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
