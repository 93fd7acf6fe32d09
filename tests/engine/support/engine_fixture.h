// A headless engine over tiny databases and an in-memory map: seats, units
// placed by the test, seeded generators and captured event queues. Later engine
// tests build on it; keep it small.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Source/event_queue.h"
#include "Source/game_event.h"
#include "Source/unit_events.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/screen_services.h"

namespace enginetest {

// Terrain numbers of the tiny terrain database: one picture per category.
inline constexpr uint16_t T_PLAINS = 0;    // 'P', land
inline constexpr uint16_t T_SEA = 1;       // 'S', water
inline constexpr uint16_t T_MOUNTAIN = 2;  // 'M', land, dear to cross

// The tiny unit database:
//   CI city (producer of IN and AR, carries IN/AR/EN without limit, never moves)
//   IN infantry (land only, size 1, 2 hits), AR armour (land only, size 2, 9 hits,
//   defensive fire), EN engineer (builds roads and mines, constructs CI),
//   TR transport (sea only, carries IN/AR/LC up to 4, sentries loaded units),
//   LC landing craft (ground, size 2, carries IN up to 2, loads only units not
//   moving), FI fighter (air, range 4), SA satellite (orbital), SB submarine
//   (sub level, defensive fire).
void build_unit_db(UnitDB& db);
void build_terrain_db(TerrDB& db);

// Screen services that remember every call as a line ("title: ...", "box: ...").
class RecordingScreenServices : public ScreenServices {
 public:
  void progress_begin() override { lines.push_back("begin"); }
  void progress_set_title(const char* t) override { lines.push_back(std::string("title: ") + (t ? t : "")); }
  void progress_set_line1(const char* t) override { lines.push_back(std::string("line1: ") + (t ? t : "")); }
  void progress_set_line2(const char* t) override { lines.push_back(std::string("line2: ") + (t ? t : "")); }
  void progress_set_position(int32_t p) override { lines.push_back("position: " + std::to_string(p)); }
  void progress_show_soon() override { lines.push_back("show soon"); }
  void progress_end() override { lines.push_back("end"); }
  void message_box(const char* title, const char* text) override {
    lines.push_back(std::string("box: ") + (title ? title : "") + ": " + (text ? text : ""));
  }
  // Deliveries keep one line each ("deliver 1526: 21/0": type/player); the events are deleted.
  void deliver_engine_event(std::unique_ptr<GameEvent> e) override { delivered("1526", e.get()); }
  void deliver_events_async(std::unique_ptr<GameEvent> e) override { delivered("1525", e.get()); }
  void deliver_turn_start_async() override { lines.push_back("deliver 1529"); }
  void deliver_command_sink(SendCommandFunc) override { lines.push_back("deliver 1530"); }
  void deliver_unit_db(const UnitDB&) override { lines.push_back("deliver 1528"); }
  void deliver_terrain_db(const TerrDB&) override { lines.push_back("deliver 1527"); }
  void post_buy_request(std::unique_ptr<GameEvent> e) override { delivered("1532", e.get()); }
  void post_place_request(std::unique_ptr<GameEvent> e) override { delivered("1533", e.get()); }
  void post_select_request(std::unique_ptr<GameEvent> e) override { delivered("1534", e.get()); }
  void post_event_queue(std::unique_ptr<EventQueue> q) override {
    lines.push_back("deliver 1536: " + std::to_string(q ? q->size() : 0));
  }
  bool ask_player_password(PlayerConfig&, const char* t) override {
    lines.push_back(std::string("password: ") + (t ? t : ""));
    return password_answer;
  }
  bool ask_ready_to_send(const char* t, bool) override {
    lines.push_back(std::string("ready to send: ") + (t ? t : ""));
    return false;
  }
  void delivered(const char* message, const GameEvent* e) {
    lines.push_back(std::string("deliver ") + message + ": " + std::to_string(e ? e->m_event_type : -1) + "/" +
                    std::to_string(e ? e->m_player : -1));
  }
  bool password_answer = false;
  std::vector<std::string> lines;
};

struct SeatSpec {
  SeatType seat_type = SEAT_LOCAL_HUMAN;
  const char* name = "Player";
};

// The round-robin engine as a game runs it. Tests that drive the turns
// themselves never call play or clock_tick; the turn commands run the phase
// machine as they do in a game.
class TestEngine : public RRGE {
 public:
  explicit TestEngine(GameConfig& config) : RRGE(config) {}
};

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh game: the seats, a width x height map of plains, the databases
  // copied into the engine, every per-player table sized, generators seeded.
  void make_engine(const std::vector<SeatSpec>& seats, int width = 10, int height = 10);

  void set_terrain(MapLoc loc, uint16_t terrain) { m_engine->m_map->terrain_at(loc) = terrain; }

  // A new unit registered and put on the square at its level (through the
  // location index, as map initialisation and placement do).
  EngineUnit* place(const char* type, int32_t owner, MapLoc loc, int32_t level = LEVEL_GROUND);
  // place() inside the carrier (registered at the carrier's square and level).
  EngineUnit* place_in(const char* type, EngineUnit* carrier);

  // The events of one type in a queue, oldest first (the queue keeps them).
  static std::vector<const GameEvent*> of_type(const EventQueue& queue, int32_t type);
  // The unit deaths in m_events, oldest first, and the one of a unit (or null).
  std::vector<const UnitDeathEvent*> deaths() const;
  const UnitDeathEvent* death_of(int32_t id) const;

  GameConfig m_config;
  std::unique_ptr<TestEngine> m_engine;
  EventQueue m_events;
  EventQueue m_scan;
  RecordingScreenServices m_screen;
};

}  // namespace enginetest
