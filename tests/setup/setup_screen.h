// The set-up screen's test fixture with the steps a user takes on it: seats
// added through the player data dialog and the game the controller built.
#pragma once
#include <functional>
#include <string>

#include "control/ai_player.h"
#include "packets/map_file.h"
#include "tests/setup/setup_fixture.h"

namespace setuptest {

using namespace plat;

class SetupScreen : public SetupScreenTest {
 protected:
  static int tab_position_of(GameSetupClient* s, int text) { return s->tab_position(text); }
  // The game the controller built: two seats, the second a computer player.
  void expect_started_with_computer(const std::string& human) {
    ASSERT_NE(controller.m_engine, nullptr);
    ASSERT_EQ(controller.m_players.size(), 2u);
    ASSERT_EQ(controller.m_config.m_players.size(), 2u);
    EXPECT_EQ(std::string(controller.m_config.m_players[0]->m_name.get()), human);
    EXPECT_EQ(controller.m_config.m_players[1]->m_seat_type, SEAT_AI);
    // The seat was handed over as "Marshal Quint"; the plug-in names its player itself.
    ASSERT_NE(controller.m_config.m_players[1]->m_name.get(), nullptr);
    auto* ai = dynamic_cast<AIPlayer*>(controller.m_players[1].get());
    ASSERT_NE(ai, nullptr);
    const auto& entries = controller.m_config.m_ai_registry.entries;
    const int index = controller.m_config.m_players[1]->m_ai_index;
    ASSERT_GE(index, 0);
    EXPECT_STREQ(entries[index]->dll_name, "Brannock.dll");
    EXPECT_TRUE(errors.empty()) << errors.front().title;
  }
  // A map of plains with sea along the top row, its terrain named by the database.
  MapBody plain_body(int w, int h) {
    MapBody body;
    body.width = w;
    body.height = h;
    body.wrap_x = true;
    TerrDB& terr = controller.m_config.m_terr_db;
    const TerrainCategory* plains = terr.find_category('P');
    const TerrainCategory* sea = terr.find_category('S');
    body.grid.assign(static_cast<std::size_t>(w), std::vector<uint16_t>(static_cast<std::size_t>(h)));
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y) body.grid[x][y] = static_cast<uint16_t>(y == 0 ? sea->icon_base : plains->icon_base);
    return body;
  }
  void edit_seat(int row, std::function<void(Hwnd)> steps) {
    for (int i = 0; i < list_view_count(item(1171)); ++i) list_view_set_selected(item(1171), i, i == row);
    driver.on_dialog(IDD_PLAYER_DATA, [steps](Hwnd d) {
      steps(d);
      simulate_click(dialog_item(d, IDOK));
    });
    click(1173);
  }
};

}  // namespace setuptest
