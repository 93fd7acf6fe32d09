// A game set up on the screen goes to the play client: from the main menu's
// "Setup New Game", a local player and a computer player on a random map, and
// Begin Play; the play client takes the game on the local seat.
#include "playclient/game_play_client.h"
#include "playclient/production_choice.h"
#include "playclient/turn_dialogs.h"
#include "tests/setup/setup_screen.h"

namespace {

using namespace plat;
using setuptest::SetupScreen;

TEST_F(SetupScreen, TwoSeatsOnARandomMapStartAGameWithAComputerPlayer) {
  GameSetupClient* setup = open_setup();
  ASSERT_NE(setup, nullptr);
  ASSERT_NE(dlg(), nullptr);
  // The screen opens on its Players page, with the configuration's name.
  EXPECT_EQ(tab_text(item(1009), tab_cur_sel(item(1009))), "Players");
  EXPECT_EQ(dialog_item_text(dlg(), 1008), "Small Test");
  EXPECT_TRUE(is_visible(item(1171)));
  EXPECT_EQ(list_view_count(item(1171)), 0);

  add_local_human("Ann", "s3cret", "player_data_local.png");
  // The password is a masked field; the seat keeps it, the list never shows it.
  ASSERT_EQ(setup->seats().size(), 1u);
  EXPECT_STREQ(setup->seats()[0]->m_password.get(), "s3cret");
  std::string masked;
  add_seat(
      [&](Hwnd d) {
        Hwnd type = dialog_item(d, 1118);
        // One local human is in the game: no second one is offered.
        EXPECT_EQ(combo_find_exact(type, "Human - Local"), -1);
        choose(type, "Brannock");
        EXPECT_EQ(dialog_item_text(d, 1190), "Computer");
        EXPECT_TRUE(window_style(dialog_item(d, 1208)) & ES_PASSWORD);
        EXPECT_TRUE(window_style(dialog_item(d, 1208)) & ES_READONLY);
        masked = dialog_item_text(d, 1208);
      },
      "player_data_computer.png");
  EXPECT_EQ(masked, "******");
  ASSERT_EQ(list_view_count(item(1171)), 2);
  EXPECT_EQ(list_view_item_text(item(1171), 0, 3), "Ann");
  EXPECT_EQ(list_view_item_text(item(1171), 1, 1), "Brannock");
  EXPECT_EQ(list_view_item_text(item(1171), 1, 3), "Computer");
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 12; ++col) EXPECT_EQ(list_view_item_text(item(1171), row, col).find("s3cret"), std::string::npos);

  // The summary on General Info follows the seats.
  click_tab("General Info");
  const std::string summary = dialog_item_text(dlg(), 1467);
  EXPECT_NE(summary.find("Position # 1 : Type - Human Name - Ann"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Position # 2 : Type - Computer Name - Unknown"), std::string::npos);
  EXPECT_NE(summary.find("Random Map: 30 x 20"), std::string::npos);
  EXPECT_EQ(summary.find("s3cret"), std::string::npos);

  // From here the game's events reach the play client through the window.
  set_screen_services(&window_services);
  // Turn 1 comes to the local player with the start-of-turn dialog, and each
  // city asks what it shall make: answered as a person would, by the first
  // type offered, made without end.
  int asked = 0;
  driver.always(IDD_PRODUCTION, [&asked](Hwnd d) {
    ++asked;
    simulate_click(dialog_item(d, IDC_PROD_ROW0));
    simulate_click(dialog_item(d, IDC_PROD_SET_SINGLE));
  });
  click(1212);
  ASSERT_TRUE(shelltest::pump_until([&] { return controller.m_engine != nullptr && !GameSetupClient::instance(); }, 60000));
  expect_started_with_computer("Ann");

  // The play client has the game, on the local seat.
  GamePlayClient* client = GamePlayClient::instance();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(g_current_screen, client);
  EXPECT_EQ(client->player(), 0);

  // The turn waits for the player once its standing orders are done.
  ASSERT_TRUE(shelltest::pump_until([&] {
    return client->my_turn() && client->m_turn == 1 && !client->turn_locked() && !client->processing_pending() &&
           !client->busy();
  }, 60000));
  shoot("play_client_turn1.png");
  EXPECT_GE(asked, 1);
  // The player ends the turn from the menu; it comes back after the computer's.
  ASSERT_TRUE(trigger_menu_item(client->menu(), 2237));
  ASSERT_TRUE(shelltest::pump_until([&] { return client->my_turn() && client->m_turn == 2; }, 60000));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
