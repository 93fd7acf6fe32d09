// A viewer on hand-made events: the shipped databases, a map of 12 x 10 squares
// of one terrain, two computer seats, and snapshots and events built here and
// handed to the viewer as the controller's observer would.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Source/event_queue.h"
#include "Source/game_snapshot.h"
#include "Source/game_unit.h"
#include "Source/player_events.h"
#include "Source/unit_events.h"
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
#include "shell/program.h"
#include "tests/support/small_game.h"
#include "playclient/shared_report_windows.h"
#include "viewer/game_viewer_client.h"
#include "viewer/open_viewer.h"

namespace vtest {

// The viewer with its message boxes recorded and the events it plays counted.
class TestViewer : public GameViewerClient {
 public:
  TestViewer() : GameViewerClient(false) {}
  // Answers at once instead of opening a box, which would hold up the test waiting for a user.
  // Each box is kept as "text|caption", with a null pointer written as an empty string.
  int message_box(const char* text, const char* caption, unsigned) override {
    boxes.push_back(std::string(text ? text : "") + "|" + (caption ? caption : ""));
    return box_answer;
  }
  // Every event passes here on its way to the viewer. It is counted first; on_event then sees the
  // viewer as it was before the event, and after_event sees it once the event has been handled.
  void dispatch_event(const GameEvent& event) override {
    ++played;
    if (on_event) on_event(event);
    GameViewerClient::dispatch_event(event);
    if (after_event) after_event(event);
  }
  std::vector<std::string> boxes;
  int box_answer = 6;  // IDYES
  int played = 0;
  std::function<void(const GameEvent&)> on_event;
  std::function<void(const GameEvent&)> after_event;
  // Sets the key state directly, with no key messages. A modifier missing from the mask is
  // released, so 0 releases all three.
  void set_modifiers_for_test(int modifiers) {
    m_shift_down = (modifiers & KEY_MOD_SHIFT) != 0;
    m_alt_down = (modifiers & KEY_MOD_ALT) != 0;
    m_ctrl_down = (modifiers & KEY_MOD_CTRL) != 0;
  }
};

inline std::string screenshot(const char* name) {
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

// The condition is tested before the clock, so one that already holds returns true without
// pumping. A condition that is never true turns this into a plain wait: with 12 it runs the
// message loop for about 12 ms and returns false.
inline bool pump_until(const std::function<bool()>& done, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    plat::pump_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class ViewerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_property_store();
    ASSERT_EQ(load_properties(), PROPERTIES_LOADED);
    load_texts();
    const std::string data = std::string(QUORVALE_SOURCE_DIR) + "/Data/DB/";
    ASSERT_EQ(load_terr_db((data + "Terr/Veldmark/TerrDB.ini").c_str(), m_terrain), TerrDbLoad::complete);
    // The database text is read from the source tree, but its directory is then pointed at the
    // stage tree, so files looked up through it come from there. The units below are handled
    // alike.
    replace_string(m_terrain.directory, (std::string(QUORVALE_STAGE_DIR) + "/Data/DB/Terr/Veldmark").c_str());
    ASSERT_EQ(load_unit_db((data + "Unit/Veldmark/UnitDB.ini").c_str(), m_units), UnitDbLoad::complete);
    replace_string(m_units.directory, (std::string(QUORVALE_STAGE_DIR) + "/Data/DB/Unit/Veldmark").c_str());
    m_units.prepare_for_game();
    // The program now holds a pointer to this fixture's member, so TearDown has to clear it before
    // the fixture goes away.
    set_current_unit_db(&m_units);
    register_main_window_class();
    note_ui_thread();
    register_viewer_screen();
    install_shared_report_windows();
    g_quit = false;
    g_main_window = plat::create_window("QRVL", "Quorvale", plat::WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr);
    plat::show_window(g_main_window, plat::SW_SHOW);
    plat::pump_pending();
  }

  void TearDown() override {
    // The global pointer is cleared before the viewer it points to is destroyed, and the viewer
    // goes before the main window it was shown in.
    g_current_screen = nullptr;
    m_viewer.reset();
    plat::destroy_window(g_main_window);
    g_main_window = nullptr;
    plat::Msg m;
    // Messages still queued are taken out and dropped without being dispatched, so that none
    // reaches the next test's window.
    while (plat::peek_message(m)) {
    }
    g_quit = false;
    set_current_unit_db(nullptr);
    reset_property_store();
  }

  // The databases are handed over and the viewer made the current screen before it is activated.
  // The fixture keeps ownership; the reference is good until TearDown or the next viewer made.
  TestViewer& make_viewer() {
    m_viewer = std::make_unique<TestViewer>();
    m_viewer->set_viewer_databases(m_units, m_terrain);
    g_current_screen = m_viewer.get();
    m_viewer->activate();
    // The tests tick the pipeline themselves.
    m_viewer->stop_playback_timer();
    m_viewer->stop_transfer_timer();
    return *m_viewer;
  }

  // Takes the first icon of "Plains", or else of the first category that is not blank and has
  // icons. With neither, the result is 0.
  uint16_t land_terrain() const {
    for (const TerrainCategory* cat : m_terrain.categories)
      if (cat && cat->name && std::string(cat->name) == "Plains" && cat->icon_count > 0)
        return static_cast<uint16_t>(cat->icon_base);
    for (const TerrainCategory* cat : m_terrain.categories)
      if (cat && cat->id != CAT_BLANK && cat->icon_count > 0) return static_cast<uint16_t>(cat->icon_base);
    return 0;
  }
  uint16_t unexplored_terrain() const {
    const TerrainCategory* blank = m_terrain.find_category(CAT_BLANK);
    return blank ? static_cast<uint16_t>(blank->icon_base) : 0;
  }

  // A unit record of a type (two-letter id) at the square, owned by `owner`.
  static std::unique_ptr<GameUnit> unit(int32_t id, const char* type, MapLoc square, int32_t owner,
                                        bool sighting = false, int32_t level = LEVEL_GROUND) {
    auto u = std::make_unique<GameUnit>(id, BasicId(type), level, owner, 10, false, false, 3, 0, NO_UNIT_ID,
                                        std::vector<int32_t>{}, square, false, false, 100, 0, type, 0, 0, 3, false,
                                        false);
    // A sighting differs from an owned unit's record only in this mark; everything else is built
    // the same way.
    if (sighting) u->m_gunit_type = GUNIT_SIGHTING;
    return u;
  }

  // Player `player`'s first view: two computer seats, the map all known land.
  std::unique_ptr<GameSnapshot> snapshot(int32_t player, int32_t turn, UnitList units = {}, UnitList sightings = {},
                                         int seats = 2) const {
    auto s = std::make_unique<GameSnapshot>(player);
    s->m_view_player = player;
    s->m_turn = turn;
    s->m_width = 12;
    s->m_height = 10;
    s->allocate_terrain(12, 10, land_terrain());
    for (int i = 0; i < seats; ++i) {
      PlayerEntry p;
      p.m_seat_index = i;
      p.m_seat_type = SEAT_AI;
      p.m_name = ("Seat " + std::to_string(i + 1)).c_str();
      // Seat 0 gets (200, 40, 40) and seat 1 (50, 40, 190). From a third seat on the values wrap
      // round in eight bits: seat 2 gets 200 - 300 = -100, stored as 156, and 340, stored as 84.
      p.m_primary_color = SeatColor{static_cast<uint8_t>(200 - 150 * i), 40, static_cast<uint8_t>(40 + 150 * i)};
      s->m_players.push_back(p);
    }
    // The lists are moved in, so the snapshot owns the units from here on.
    s->m_units = std::move(units);
    s->m_sightings = std::move(sightings);
    return s;
  }

  static std::unique_ptr<TurnEvent> turn_begins(int32_t player, int32_t turn) {
    return std::make_unique<TurnEvent>(EVENT_TURN_BEGINS, player, turn, player, std::vector<WeatherRecord>{},
                                       std::vector<int32_t>{});
  }

  TerrDB m_terrain;
  UnitDB m_units;
  // Declared after the databases, so even without TearDown's reset the viewer would be destroyed
  // before the data it was given.
  std::unique_ptr<TestViewer> m_viewer;
  testsupport::ScopedEnv m_install{"QUORVALE_INSTALL_DIR", QUORVALE_STAGE_DIR};
  testsupport::OwnUserFolders m_user_folders;
};

// Units are held by unique_ptr and cannot be copied out of a braced list, so the one unit is moved
// in; tests push further units onto the result.
inline UnitList list_of(std::unique_ptr<GameUnit> a) {
  UnitList l;
  l.push_back(std::move(a));
  return l;
}

}  // namespace vtest
