// A play client on a hand-made model of a small game: the shipped databases, a
// map of 12 x 10 squares of one terrain, seats of the test's choosing and units placed
// where a test wants them. Commands go to a recording sink that answers with a
// chosen code, so a test sees exactly what the client sent; everything else
// (the main window, its message loop, timers, menus) is the program's own.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "playclient/end_of_game.h"
#include "playclient/game_play_client.h"
#include "platform/core/message_box.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/terrain_db.h"
#include "settings/texts.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "shell/program.h"
#include "tests/support/small_game.h"

namespace pctest {

struct SentCommand {
  int32_t type;
  int32_t player;
  int32_t unit_id;  // for orders and execute commands; -1 otherwise
};

// The sink every fixture client uses.
inline std::vector<SentCommand> g_sent;
inline int32_t g_answer = 0;
inline std::function<void(Command&)> g_on_command;
inline int recording_sink(Command* command) {
  if (!command) return 20;
  int32_t unit = -1;
  if (auto* o = dynamic_cast<OrdersCommand*>(command)) unit = o->m_unit_id;
  if (auto* u = dynamic_cast<UnitIdCommand*>(command)) unit = u->m_unit_id;
  g_sent.push_back({command->m_command_type, command->m_player, unit});
  if (g_on_command) g_on_command(*command);
  return g_answer;
}

// Every message box text any fixture client showed.
inline std::vector<std::string> g_box_texts;

inline int count_sent(int32_t type) {
  int n = 0;
  for (const SentCommand& c : g_sent) n += c.type == type;
  return n;
}

// Records what the client asks of its windows.
class RecordingPanels : public InfoPanels {
 public:
  void record_result(GamePlayClient&, int kind, const EndGameStats& figures) override {
    results.push_back(kind);
    cities_recorded.push_back(figures.m_cities_controlled);
  }
  void show_end_box(GamePlayClient&, int type, int) override { end_boxes.push_back(type); }
  bool ask_end_turn(GamePlayClient&) override {
    ++end_turn_prompts;
    return end_turn_answer;
  }
  bool ask_start_turn(GamePlayClient&, const TurnReports&, bool&) override { return true; }
  bool choose_save_file(GamePlayClient&, const char*, const char*, std::string&, std::string&) override {
    ++save_dialogs;
    return false;
  }
  // The production question, answered with production_answer when one is set
  // (else the dialog asks).
  bool choose_production(GamePlayClient&, const GameUnit& producer, BasicId& product) override {
    ++production_asked;
    asked_producer = producer.m_unit_id;
    product = production_answer;
    return production_answer.Value() != BasicId().Value();
  }
  int production_asked = 0;
  int32_t asked_producer = -1;
  BasicId production_answer;
  std::vector<int> results;
  std::vector<int32_t> cities_recorded;  // the game's cities controlled, by result
  std::vector<int> end_boxes;
  int end_turn_prompts = 0;
  bool end_turn_answer = false;
  int save_dialogs = 0;
};

// The client with its message boxes and commands recorded.
class TestClient : public RRGamePlayClient {
 public:
  explicit TestClient(int32_t player) : RRGamePlayClient(player) {}
  int message_box(const char* text, const char* caption, unsigned type) override {
    boxes.push_back({text ? text : "", caption ? caption : "", type});
    g_box_texts.push_back(text ? text : "");
    return box_answer;
  }
  int on_command(plat::Hwnd w, plat::WParam wp, plat::LParam lp) override {
    commands.push_back(static_cast<int>(plat::low_word(static_cast<std::uintptr_t>(wp))));
    return RRGamePlayClient::on_command(w, wp, lp);
  }
  bool pre_dispatch_event(GameEvent& event) override {
    event_threads.push_back(std::this_thread::get_id());
    return RRGamePlayClient::pre_dispatch_event(event);
  }
  struct Box {
    std::string text, caption;
    unsigned type;
  };
  std::vector<Box> boxes;
  int box_answer = plat::IDYES;
  std::vector<int> commands;
  std::vector<std::thread::id> event_threads;
  using GamePlayClient::m_bindings;
};

inline bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void pump_for(int ms) {
  pump_until([] { return false; }, ms);
}

class ClientFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_property_store();
    ASSERT_EQ(load_properties(), PROPERTIES_LOADED);
    load_texts();
    // The prompts stay off unless a test turns them on.
    for (PropertyId id : {PROP_ETURN_ALWAYS, PROP_STOP_ETURN, PROP_STURN_ALWAYS, PROP_STURN_RECON, PROP_STURN_COMBAT, PROP_STOP_PROD,
                          PROP_PAUSE_PROCESS, PROP_PAUSE_ENEMY_SIGHTINGS})
      set_bool_property(id, false);
    const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
    ASSERT_EQ(load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), m_terrain), TerrDbLoad::complete);
    // The pictures of the staged installation.
    replace_string(m_terrain.directory, (std::string(QUORVALE_STAGE_DIR) + "/Data/DB/Terr/Veldmark").c_str());
    ASSERT_EQ(load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), m_units), UnitDbLoad::complete);
    m_units.prepare_for_game();
    set_current_unit_db(&m_units);
    g_sent.clear();
    g_answer = 0;
    g_on_command = nullptr;
    register_main_window_class();
    note_ui_thread();
    g_quit = false;
    g_main_window = plat::create_window("QRVL", "Quorvale", plat::WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr);
    plat::show_window(g_main_window, plat::SW_SHOW);
    plat::set_focus(g_main_window);
    plat::pump_pending();
  }

  void TearDown() override {
    g_current_screen = nullptr;
    m_client.reset();
    plat::kill_timer(g_main_window, TIMER_START_PROCESSING);
    plat::destroy_window(g_main_window);
    g_main_window = nullptr;
    plat::Msg m;
    while (plat::peek_message(m)) {
      if (m.message == UM_GAME_EVENT) delete reinterpret_cast<GameEvent*>(m.lparam);
    }
    g_quit = false;
    g_game_controller = nullptr;
    GamePlayClient::set_command_sink(nullptr);
    set_current_unit_db(nullptr);
    reset_property_store();
  }

  // A client for seat `player` of `humans` local humans and one computer seat,
  // on a map of one terrain, made the current screen.
  TestClient& make_client(int32_t player = 0, int humans = 1) {
    m_client = std::make_unique<TestClient>(player);
    TestClient& c = *m_client;
    auto panels = std::make_unique<RecordingPanels>();
    m_panels = panels.get();
    c.set_panels(std::move(panels));
    c.set_unit_db(m_units);
    c.set_terrain_db(m_terrain);
    for (int i = 0; i <= humans; ++i) {
      PlayerEntry p;
      p.m_seat_index = i;
      p.m_seat_type = i < humans ? SEAT_LOCAL_HUMAN : SEAT_AI;
      p.m_name = ("Player " + std::to_string(i + 1)).c_str();
      c.m_players.push_back(p);
    }
    use_land_map(c, 12, 10);
    c.m_turn = 2;
    g_current_screen = &c;
    c.activate();
    GamePlayClient::set_command_sink(&recording_sink);
    return c;
  }

  // The client's map: width x height squares of land, none marked.
  void use_land_map(TestClient& c, int width, int height) const {
    c.m_width = width;
    c.m_height = height;
    c.m_terrain.assign(static_cast<std::size_t>(width), std::vector<uint16_t>(static_cast<std::size_t>(height), land_terrain()));
    c.m_square_flags.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    c.allocate_overlay();
  }

  uint16_t land_terrain() const {
    for (const TerrainCategory* cat : m_terrain.categories)
      if (cat && cat->id != CAT_BLANK && cat->icon_count > 0) return static_cast<uint16_t>(cat->icon_base);
    return 0;
  }

  // An own unit of the type (two-letter id) at the square, with the orders.
  GameUnit* add_unit(const char* type, MapLoc square, int32_t moves, OrderList orders = {}, int32_t owner = 0) {
    static int32_t next_id = 100;
    const int32_t id = next_id++;
    auto u = std::make_unique<GameUnit>(id, BasicId(type), LEVEL_GROUND, owner, 10, false, false, moves, 0,
                                        NO_UNIT_ID, std::vector<int32_t>{}, square, false, false, 100, 0, type, 0,
                                        0, 3, false, false);
    u->m_orders = std::move(orders);
    u->m_cur_order = u->m_orders.empty() ? -1 : 0;
    GameUnit* raw = u.get();
    if (owner == m_client->player())
      m_client->add_unit(std::move(u));
    else
      m_client->add_sighting(std::move(u));
    return owner == m_client->player() ? m_client->find_unit(id) : raw;
  }

  static OrderList one_order(int kind) {
    OrderList orders;
    orders.push_back(make_order_of_kind(kind));
    return orders;
  }

  // The turn continues for the local seat, through the message the seat gets.
  void continue_turn() {
    plat::post_message(g_main_window, UM_CONTINUE_TURN, 0, 0);
  }

  TerrDB m_terrain;
  UnitDB m_units;
  std::unique_ptr<TestClient> m_client;
  RecordingPanels* m_panels = nullptr;
  testsupport::ScopedEnv m_install{"QUORVALE_INSTALL_DIR", QUORVALE_STAGE_DIR};
  testsupport::OwnUserFolders m_user_folders;
};

}  // namespace pctest
