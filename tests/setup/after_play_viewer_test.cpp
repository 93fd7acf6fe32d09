// The end of a player's part of a real game: a local player against the
// staged computer player resigns from the menu, closes the result box, and the
// game viewer takes over where the map was left, holding every seat's final view.
#include "control/game_controller.h"
#include "playclient/end_of_game.h"
#include "playclient/game_play_client.h"
#include "platform/core/message_box.h"
#include "platform/gui/menu.h"
#include "shell/player_record.h"
#include "tests/setup/setup_screen.h"
#include "viewer/game_viewer_client.h"

namespace {

using namespace plat;
using setuptest::SetupScreen;

TEST_F(SetupScreen, AResigningPlayerIsHandedToTheViewerWithEverySeatsFinalView) {
  ASSERT_NE(open_setup(), nullptr);
  add_local_human("Ann", "pw");
  add_computer();
  set_screen_services(&window_services);
  click(1212);
  ASSERT_TRUE(shelltest::pump_until([&] { return controller.m_engine != nullptr && !GameSetupClient::instance(); }, 60000));
  GamePlayClient* client = GamePlayClient::instance();
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(shelltest::pump_until([&] { return client->my_turn() && client->m_turn == 1; }, 60000));

  // The player has scrolled the map away from its corner.
  client->set_scroll_origin(3, 2);
  const MapLoc cursor = client->cursor_square();
  const int lost_before = PlayerRecord("Ann")[PlayerRecord::GAMES_LOST];

  std::vector<std::string> questions;
  auto old_hook = set_message_box_hook([&](void*, const std::string& text, const std::string& caption, unsigned) {
    questions.push_back(caption + ": " + text);
    return caption == "You Really Want To Resign?" ? IDYES : IDOK;
  });
  // The resignation's box, then the computer's win: its only opponent is gone.
  std::vector<std::string> boxes;
  driver.always(IDD_RESULT_BOX, [&](Hwnd d) {
    boxes.push_back(dialog_item_text(d, IDC_RESULT_NAME) + " " + dialog_item_text(d, IDC_RESULT_TEXT));
    if (boxes.size() == 1) save_window_png(d, setuptest::screenshot("result_box_resigned_159.png"));
    simulate_click(dialog_item(d, IDOK));
  });
  ASSERT_TRUE(trigger_menu_item(client->menu(), 165));
  ASSERT_TRUE(shelltest::pump_until(
      [&] {
        GameViewerClient* v = GameViewerClient::current();
        return v && g_current_screen == v && !v->await_snapshot();
      },
      60000));
  set_message_box_hook(old_hook);
  EXPECT_NE(std::find(questions.begin(), questions.end(), "You Really Want To Resign?: Are you sure you want to give up?"),
            questions.end());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Ann has resigned from the game!");
  EXPECT_NE(boxes[1].find(" has won the game!"), std::string::npos) << boxes[1];
  EXPECT_EQ(boxes[1].rfind("Ann ", 0), std::string::npos) << boxes[1];
  EXPECT_EQ(PlayerRecord("Ann")[PlayerRecord::GAMES_LOST], lost_before + 1);

  // The viewer shows the resigned player's view of the finished game from
  // where the map was, and keeps a model of both seats, each loaded from its
  // own final view.
  GameViewerClient* viewer = GameViewerClient::current();
  EXPECT_TRUE(viewer->replay_mode());
  EXPECT_EQ(viewer->m_player_position, 0);
  EXPECT_EQ(viewer->scroll_x(), 3);
  EXPECT_EQ(viewer->scroll_y(), 2);
  EXPECT_EQ(viewer->cursor_square(), cursor);
  EXPECT_GT(viewer->m_width, 0);
  ASSERT_TRUE(shelltest::pump_until([&] { return viewer->player_views().size() >= 2; }, 10000));
  for (int32_t seat : {0, 1}) {
    SCOPED_TRACE(seat);
    ASSERT_TRUE(viewer->player_views().count(seat));
    const GamePlayInterface& model = *viewer->player_views().at(seat);
    EXPECT_EQ(model.m_player_position, seat);
    EXPECT_EQ(model.m_width, viewer->m_width);
  }
  // The resigned player's units left the game with him; the computer keeps its own.
  EXPECT_TRUE(viewer->player_views().at(0)->m_units.empty());
  EXPECT_FALSE(viewer->player_views().at(1)->m_units.empty());
  // The play client is gone at the next switch.
  pump_pending();
  EXPECT_EQ(GamePlayClient::instance(), nullptr);
  shoot("viewer_after_resigning.png");
}

}  // namespace
