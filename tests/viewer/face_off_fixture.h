// A computer face-off of two staged Brannock players, seeded so that it
// repeats, watched in the viewer through the main window's message loop.
#pragma once
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "control/game_controller.h"
#include "engine/screen_services.h"
#include "platform/core/library.h"
#include "platform/gui/menu.h"
#include "platform/gui/synthetic_input.h"
#include "settings/ai_registry.h"
#include "shell/main_menu.h"
#include "shell/window_services.h"
#include "tests/support/main_window_game.h"
#include "tests/support/temp_install.h"
#include "tests/viewer/viewer_fixture.h"

namespace vtest {

using testsupport::ScopedEnv;

// Every player's units: (id, owner, type, x, y).
using UnitSet = std::set<std::tuple<int32_t, int32_t, int, int, int>>;
using Situation = std::map<int32_t, UnitSet>;

inline Situation situation_of(const GameViewerClient& viewer) {
  Situation s;
  for (const auto& [player, model] : viewer.player_views()) {
    if (!model) continue;
    UnitSet& units = s[player];
    for (const auto& [id, unit] : model->m_units)
      if (unit) units.emplace(id, unit->m_owner, unit->m_type.Value(), unit->m_loc.x, unit->m_loc.y);
  }
  return s;
}

class FaceOffTest : public ::testing::Test, protected testsupport::StagedGameEnvironment {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::open_main_window_at_main_menu(&m_services, register_viewer_screen)); }

  void TearDown() override {
    m_controller.set_event_observer(nullptr);
    testsupport::close_main_window_game(m_controller);
  }

  void configure() {
    // Battles and explosions play at a tenth of their usual frame time, so
    // that the face-off keeps its pace.
    set_int_property(PROP_EXPLODE_TIME, 5);
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_staged_small_game(config, 24, 16, 6));
    config.m_record_game = true;
    const int32_t brannock = testsupport::register_brannock(config);
    const SeatColor colours[2][2] = {{{230, 40, 40}, {250, 240, 200}}, {{40, 80, 230}, {240, 220, 40}}};
    for (int i = 0; i < 2; ++i) {
      PlayerConfig& seat = testsupport::add_computer_seat(config, brannock, i == 0 ? "Brannock Red" : "Brannock Blue");
      seat.m_primary_color = colours[i][0];
      seat.m_secondary_color = colours[i][1];
    }
    g_game_controller = &m_controller;
  }

  void command(GameViewerClient& v, unsigned id) {
    ASSERT_GE(plat::menu_item_state(v.menu(), id), 0) << id;
    ASSERT_FALSE(plat::menu_item_state(v.menu(), id) & plat::MF_GRAYED) << id;
    plat::trigger_menu_item(v.menu(), id);
    plat::pump_pending();
  }

  // The main window with the shown perspective; a second picture from the other player's.
  void pictures(GameViewerClient& v, const char* stage) {
    plat::pump_pending();
    v.rebuild_map();
    plat::pump_pending();
    const int32_t shown = v.m_player_position;
    EXPECT_TRUE(plat::save_window_png(
        g_main_window, screenshot(("viewer_face_off_" + std::string(stage) + "_player" + std::to_string(shown + 1) +
                                   ".png").c_str())));
    if (v.replay_mode() || !v.playing()) {
      v.set_player_view(1 - shown);
      v.rebuild_map();
      plat::pump_pending();
      EXPECT_TRUE(plat::save_window_png(
          g_main_window, screenshot(("viewer_face_off_" + std::string(stage) + "_player" +
                                     std::to_string(2 - shown) + ".png").c_str())));
      v.set_player_view(shown);
    }
  }

  // Waits for done while the viewer keeps up with the game: two computer players
  // on a small map play hundreds of turns a second, far ahead of the viewer's
  // pace, so a line sent now would wait behind all of them. The game is held
  // while the viewer's queue is long.
  bool pump_keeping_up(GameViewerClient& v, const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool holding = false;
    bool reached = false;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) {
        reached = true;
        break;
      }
      const std::size_t waiting = v.waiting_events();
      if (!holding && waiting > 400 && !m_controller.game_locked()) {
        m_controller.lock_game();
        holding = true;
      } else if (holding && waiting < 100) {
        m_controller.unlock_game();
        holding = false;
      }
      pump_until([] { return false; }, 10);
    }
    if (holding) m_controller.unlock_game();
    return reached;
  }

  // Holds the game until the viewer has played every event it has received,
  // so that a line sent next waits behind a few events, not hundreds.
  bool catch_up(GameViewerClient& v, int timeout_ms) {
    m_controller.lock_game();
    const bool drained = pump_until([&] { return v.waiting_events() == 0; }, timeout_ms);
    m_controller.unlock_game();
    return drained;
  }

  // (player, text) of every text message a viewer plays.
  using Texts = std::vector<std::pair<int32_t, std::string>>;

  // The face-off started and opened in a new viewer with the host's online
  // window, its chat bar open; the viewer's text messages go to texts.
  void open_hosted_game(TestViewer*& viewer, Texts& texts) {
    configure();
    ASSERT_EQ(m_controller.start_game(), 0);
    viewer = new TestViewer;
    viewer->set_online_dialog_mode(2);
    viewer->on_event = [&texts](const GameEvent& e) {
      if (const auto* m = dynamic_cast<const MessageEvent*>(&e))
        texts.emplace_back(e.m_player, m->m_text.get() ? m->m_text.get() : "");
    };
    ASSERT_EQ(open_game_in_viewer(m_controller, viewer), viewer);
    ASSERT_TRUE(pump_until([&] { return viewer->chat_bar().is_open(); }, 5000));
  }
};

}  // namespace vtest
