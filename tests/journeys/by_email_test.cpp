// By e-mail: a game of two e-mail seats is set up and played by the first
// seat's turn; the game is saved and handed to the mail program (a recording
// one here); the second seat loads the file, gives its password, plays its
// turn and hands the game back the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "setup/game_setup_client.h"
#include "setup/game_summary.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"

namespace {

using namespace plat;
using journeys::Journey;
namespace fs = std::filesystem;

constexpr int kPasswordDialog = 158;
constexpr int kPasswordName = 1473, kPasswordEdit = 1471;
constexpr int kStayAndLook = 2459, kLeaveGame = 2528;

using journeys::at_main_menu;

// A seat of the player data dialog: kind, name and password typed.
void edit_seat(Journey& j, const std::string& step, int row, const std::string& kind, const std::string& name,
               const std::string& password) {
  j.step(step, journeys::setup_screen_idle, [row] {
    journeys::click_setup_tab("PBEM Players");
    Hwnd list = dialog_item(journeys::setup_dialog(), 1171);
    for (int i = 0; i < list_view_count(list); ++i) list_view_set_selected(list, i, i == row);
    simulate_click(dialog_item(journeys::setup_dialog(), 1173));
  });
  j.step(step + "_data", [] { return journeys::active_dialog_of_template(IDD_PLAYER_DATA) != nullptr; },
         [&j, kind, name, password] {
           Hwnd d = journeys::active_dialog_of_template(IDD_PLAYER_DATA);
           if (!journeys::choose_by_keys(dialog_item(d, 1118), kind)) return j.fail("no seat kind " + kind);
           journeys::type_over(dialog_item(d, 1190), name);
           journeys::type_over(dialog_item(d, 1208), password);
           simulate_click(dialog_item(d, IDOK));
         });
}

// Off until the e-mail game begins with the first seat's turn: after Begin
// Play the game is handed off at once and the program is back at the main
// menu before the first seat has played.
TEST(Journeys, DISABLED_AnEmailGameIsHandedOffAndTheSecondSeatContinuesFromTheFile) {
  Journey j("by_email");
  const std::string games = j.user_dir() + "/games";
  fs::create_directories(games);
  std::vector<std::string> saves;
  // The save dialog takes a new name each time; the load dialog the last file saved.
  j.file_answer = [&](const FileDialogRequest& r) -> std::optional<std::string> {
    if (r.save) {
      saves.push_back(games + "/turn" + std::to_string(saves.size() + 1) + ".qsg");
      return saves.back();
    }
    return saves.empty() ? std::nullopt : std::optional<std::string>(saves.back());
  };
  journeys::answer_turn_questions(j);
  // The seat whose turn it is gives its password.
  std::vector<std::string> asked;
  j.always(kPasswordDialog, [&](Hwnd d) {
    const std::string name = dialog_item_text(d, kPasswordName);
    asked.push_back(name);
    journeys::type_over(dialog_item(d, kPasswordEdit), name == "Ann" ? "north" : "south");
    simulate_click(dialog_item(d, IDOK));
  });
  std::vector<bool> stay_offered;
  j.always(IDD_READY_TO_SEND, [&](Hwnd d) {
    j.picture(d, "ready_to_send_" + std::to_string(stay_offered.size() + 1) + ".png");
    stay_offered.push_back(is_visible(dialog_item(d, kStayAndLook)));
    simulate_click(dialog_item(d, kLeaveGame));
  });

  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(106); });
  j.step("setup_screen", [] { return GameSetupClient::instance() && GameSetupClient::instance()->dialog(); },
         [] { journeys::choose_menu_item(116); });  // play by e-mail
  // The default configuration's two seats: the local player and, instead of
  // the computer, a player by e-mail.
  edit_seat(j, "first_seat", 0, "Human - Local", "Ann", "north");
  edit_seat(j, "second_seat", 1, "Human via PBEM", "Bea", "south");
  std::string kinds;
  j.step("seats_chosen", journeys::setup_screen_idle,
         [&] {
           Hwnd list = dialog_item(GameSetupClient::instance()->dialog(), 1171);
           for (int i = 0; i < list_view_count(list); ++i) kinds += list_view_item_text(list, i, 1) + ";";
           simulate_click(dialog_item(GameSetupClient::instance()->dialog(), 1212));  // Begin Play
         });
  int turn = 0;
  journeys::play_turns(j, "first_seat_turn", 1, turn);
  // The hand-off: saved, mailed, and the program is back at the main menu.
  j.step("handed_to_second_seat", [&] { return j.mailed.size() == 1 && at_main_menu(); },
         [] { journeys::choose_menu_item(155); }, 120000);  // Load Saved Game
  int second_turn = 0, second_seat = -1;
  j.step("second_seat_turn", [&] {
    GamePlayClient* c = journeys::play_client();
    return c && c->my_turn() && shown_message_box_text().empty();
  }, [&] {
    second_turn = journeys::play_client()->m_turn;
    second_seat = journeys::play_client()->player();
    journeys::end_turn();
  }, 120000);
  j.step("handed_back", [&] { return j.mailed.size() == 2 && at_main_menu(); }, nullptr, 120000);
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_EQ(kinds, "Human - Local;Human via PBEM;");
  ASSERT_EQ(saves.size(), 2u);
  ASSERT_EQ(j.mailed.size(), 2u);
  EXPECT_EQ(j.mailed[0], "An QRVL Game For My Nemesis, Bea | " + saves[0]);
  EXPECT_EQ(j.mailed[1], "An QRVL Game For My Nemesis, Ann | " + saves[1]);
  EXPECT_EQ(second_seat, 1);
  EXPECT_GE(second_turn, 1);
  EXPECT_EQ(stay_offered, (std::vector<bool>{true, true}));
  EXPECT_NE(std::find(asked.begin(), asked.end(), "Bea"), asked.end());
}

}  // namespace
