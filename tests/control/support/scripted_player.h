// A seat for tests: it records every call it gets and, when its turn starts (or
// it is asked to buy, place or select), runs a script of commands through the
// command function the manager gave it. The script runs on a thread of its own,
// as a human's or a plug-in's commands arrive, or at once on the calling thread.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Source/command.h"
#include "Source/game_event.h"
#include "control/player_interface.h"

namespace controltest {

class ScriptedPlayer : public PlayerInterface {
 public:
  // One call the seat got: its name ("event", "start_turn", "continue_turn",
  // "set_send_command", "command_result", "buypoints", "placement", "selection",
  // "registration", "suspend"), the event's type and player (-1 without event)
  // or the result code.
  struct Call {
    std::string name;
    int32_t type = -1;
    int32_t player = -1;
    int32_t code = 0;
  };
  // Builds the next command of a script for the seat; null skips.
  using Step = std::function<std::unique_ptr<Command>(int32_t seat)>;
  // Where a script runs.
  enum class Run { THREAD, INLINE };

  explicit ScriptedPlayer(int32_t player, int32_t kind = SEAT_LOCAL_HUMAN) : PlayerInterface(player, kind) {}
  ~ScriptedPlayer() override { join_scripts(); }

  // ---- set-up
  // The script for the next `times` turn starts (type 4); later turns run nothing,
  // so that seats ending their turns for each other come to a stop.
  void on_turn(std::vector<Step> steps, Run run = Run::THREAD, int times = 1) {
    std::lock_guard<std::mutex> g(m_lock);
    m_turn_script = std::move(steps);
    m_run = run;
    m_turns_left = times;
  }
  // The script for every call of an event-carrying request of this type (23, 24, 25)
  // or for on_game_event of this type.
  void on_event(int32_t type, std::vector<Step> steps, Run run = Run::INLINE) {
    std::lock_guard<std::mutex> g(m_lock);
    m_event_scripts.push_back({type, std::move(steps), run});
  }
  static Step end_turn() {
    return [](int32_t seat) { return std::make_unique<Command>(CMD_END_TURN, seat); };
  }
  static Step command(int32_t type) {
    return [type](int32_t seat) { return std::make_unique<Command>(type, seat); };
  }

  // ---- what happened
  std::vector<Call> calls() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
  }
  int count(const std::string& name, int32_t type = -2) const {
    std::lock_guard<std::mutex> g(m_lock);
    int n = 0;
    for (const Call& c : m_calls)
      if (c.name == name && (type == -2 || c.type == type)) ++n;
    return n;
  }
  // The result codes that the script's commands answered, in order.
  std::vector<int> script_results() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_script_results;
  }
  SendCommandFunc send_command() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_send;
  }
  // Waits up to timeout_ms until the condition holds on the seat's calls.
  bool wait_for(const std::function<bool(const ScriptedPlayer&)>& condition, int timeout_ms = 10000) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition(*this)) {
      if (std::chrono::steady_clock::now() > end) return condition(*this);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Waits for every script thread started so far.
  void join_scripts() {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> g(m_lock);
      threads.swap(m_threads);
    }
    for (std::thread& t : threads)
      if (t.joinable()) {
        if (t.get_id() == std::this_thread::get_id())
          t.detach();
        else
          t.join();
      }
  }

  // ---- the seat's operations
  void on_game_event(std::unique_ptr<GameEvent> event) override {
    const int32_t type = event ? event->m_event_type : -1;
    record("event", event.get());
    run_event_script(type);
  }
  bool start_turn(std::unique_ptr<GameEvent> event) override {
    record("start_turn", event.get());
    std::vector<Step> steps;
    Run run;
    {
      std::lock_guard<std::mutex> g(m_lock);
      if (m_turns_left > 0) {
        --m_turns_left;
        steps = m_turn_script;
      }
      run = m_run;
    }
    if (!steps.empty()) run_script(std::move(steps), run);
    return true;
  }
  bool continue_turn() override {
    record("continue_turn", nullptr);
    return true;
  }
  void set_send_command(SendCommandFunc send) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_send = send;
    m_calls.push_back({"set_send_command", -1, -1, 0});
  }
  void command_result(int32_t code) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_calls.push_back({"command_result", -1, -1, code});
  }
  bool do_buypoints(std::unique_ptr<GameEvent> event) override { return request("buypoints", std::move(event)); }
  bool do_placement(std::unique_ptr<GameEvent> event) override { return request("placement", std::move(event)); }
  bool do_selection(std::unique_ptr<GameEvent> event) override { return request("selection", std::move(event)); }
  void request_registration() override { record("registration", nullptr); }
  void suspend() override { record("suspend", nullptr); }

 private:
  struct EventScript {
    int32_t type;
    std::vector<Step> steps;
    Run run;
  };

  void record(const char* name, const GameEvent* event) {
    std::lock_guard<std::mutex> g(m_lock);
    m_calls.push_back({name, event ? event->m_event_type : -1, event ? event->m_player : -1, 0});
  }
  bool request(const char* name, std::unique_ptr<GameEvent> event) {
    const int32_t type = event ? event->m_event_type : -1;
    record(name, event.get());
    run_event_script(type);
    return true;
  }
  void run_event_script(int32_t type) {
    std::vector<Step> steps;
    Run run = Run::INLINE;
    {
      std::lock_guard<std::mutex> g(m_lock);
      for (const EventScript& s : m_event_scripts)
        if (s.type == type) {
          steps = s.steps;
          run = s.run;
        }
    }
    if (!steps.empty()) run_script(std::move(steps), run);
  }
  void run_script(std::vector<Step> steps, Run run) {
    auto body = [this, steps = std::move(steps)] {
      for (const Step& step : steps) {
        std::unique_ptr<Command> c = step(m_player);
        SendCommandFunc send = send_command();
        if (!c || !send) continue;
        const int result = send(c.get());
        std::lock_guard<std::mutex> g(m_lock);
        m_script_results.push_back(result);
      }
    };
    if (run == Run::INLINE) {
      body();
      return;
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_threads.emplace_back(body);
  }

  mutable std::mutex m_lock;
  std::vector<Call> m_calls;
  std::vector<int> m_script_results;
  SendCommandFunc m_send = nullptr;
  std::vector<Step> m_turn_script;
  Run m_run = Run::THREAD;
  int m_turns_left = 0;
  std::vector<EventScript> m_event_scripts;
  std::vector<std::thread> m_threads;
};

}  // namespace controltest
