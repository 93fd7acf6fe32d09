// By e-mail: Ann sets up a game of two e-mail seats, Bea's seat without a name
// or password. The game goes to Bea first to register: it is saved and handed
// to the mail program (a recording one here) and the program goes back to the
// main menu. Each later start of the program is a new process on the same
// folders, as the person the file was mailed to: Bea opens the file,
// registers and hands it back; Ann plays until the game is handed to Bea; Bea
// plays her turn and hands it back; Ann goes on from the returned file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "setup/game_setup_client.h"
#include "setup/game_summary.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/settings_dialogs.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"

namespace {

using namespace plat;
using journeys::Journey;
namespace fs = std::filesystem;

using journeys::kLeaveGame;
using journeys::kPasswordDialog;
using journeys::kPasswordEdit;
using journeys::kPasswordName;
using journeys::kReadyText;
using journeys::kStayAndLook;
constexpr const char* kSubject = "An QRVL Game For My Nemesis, ";

struct Person {
  std::string name, password;
};
const Person kAnn{"Ann", "north"};
const Person kBea{"Bea", "south"};

using journeys::at_main_menu;

std::string games_folder(const Journey& j) { return j.user_dir() + "/games"; }

// The hand-offs so far, each a file "turn<n>.qsg" in the games folder.
int saves_made(const Journey& j) {
  int n = 0;
  while (fs::exists(games_folder(j) + "/turn" + std::to_string(n + 1) + ".qsg")) ++n;
  return n;
}
std::string save_path(const Journey& j, int n) { return games_folder(j) + "/turn" + std::to_string(n) + ".qsg"; }

// What one start of the program saw of the hand-off at its end.
struct HandOff {
  std::vector<std::string> asked;  // the password dialog's title and the seat's name, for each question
  std::vector<bool> stay_offered;
  std::vector<std::string> ready_texts;
  std::vector<int> turns;  // the turns this person played
};

// The person at this machine: gives name and password when asked, names a new
// file for each hand-off and opens the last one handed on, and leaves the game
// once it is handed on.
void be_the_person(Journey& j, const Person& who, HandOff& seen) {
  fs::create_directories(games_folder(j));
  j.file_answer = [&j](const FileDialogRequest& r) -> std::optional<std::string> {
    const int made = saves_made(j);
    if (r.save) return save_path(j, made + 1);
    return made == 0 ? std::nullopt : std::optional<std::string>(save_path(j, made));
  };
  journeys::answer_turn_questions(j);
  j.always(kPasswordDialog, [&j, who, &seen](Hwnd d) {
    j.picture(d, "password_" + std::to_string(seen.asked.size() + 1) + ".png");
    const std::string name = dialog_item_text(d, kPasswordName);
    seen.asked.push_back(window_text(d) + "|" + name);
    // A seat that has not registered yet takes the name typed.
    if (name.empty()) journeys::type_over(dialog_item(d, kPasswordName), who.name);
    journeys::type_over(dialog_item(d, kPasswordEdit), who.password);
    simulate_click(dialog_item(d, IDOK));
  });
  j.always(IDD_READY_TO_SEND, [&j, &seen](Hwnd d) {
    j.picture(d, "ready_to_send_" + std::to_string(seen.stay_offered.size() + 1) + ".png");
    seen.stay_offered.push_back(is_visible(dialog_item(d, kStayAndLook)));
    seen.ready_texts.push_back(dialog_item_text(d, kReadyText));
    simulate_click(dialog_item(d, kLeaveGame));
  });
}

// The seat's data through the player data dialog: kind, name and password typed.
void edit_seat(Journey& j, const std::string& step, int row, const std::string& kind, const Person* who) {
  j.step(step, journeys::setup_screen_idle, [row] {
    journeys::click_setup_tab("PBEM Players");
    Hwnd list = dialog_item(journeys::setup_dialog(), 1171);
    for (int i = 0; i < list_view_count(list); ++i) list_view_set_selected(list, i, i == row);
    simulate_click(dialog_item(journeys::setup_dialog(), 1173));
  });
  j.step(step + "_data", [] { return journeys::active_dialog_of_template(IDD_PLAYER_DATA) != nullptr; },
         [&j, kind, who] {
           Hwnd d = journeys::active_dialog_of_template(IDD_PLAYER_DATA);
           if (!journeys::choose_by_keys(dialog_item(d, 1118), kind)) return j.fail("no seat kind " + kind);
           if (who) {
             journeys::type_over(dialog_item(d, 1190), who->name);
             journeys::type_over(dialog_item(d, 1208), who->password);
           }
           simulate_click(dialog_item(d, IDOK));
         });
}

// The program is back at the main menu after the game was handed on and mailed.
void handed_on(Journey& j, const std::string& step) {
  j.step(step, [&j] { return j.mailed.size() == 1 && at_main_menu(); }, nullptr, 120000);
}

// Load Saved Game with the last file handed on, then this person's turns until
// the game is handed on again; each turn leaves its picture.
void continue_from_file(Journey& j, HandOff& seen, int turns_wanted) {
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(155); });  // Load Saved Game
  j.step("own_turns", [&j, &seen, turns_wanted] {
    if (j.mailed.size() == 1) return at_main_menu();
    if (!journeys::my_quiet_turn()) return false;
    GamePlayClient* c = journeys::play_client();
    if (!seen.turns.empty() && seen.turns.back() == c->m_turn) return false;  // this turn is ending
    if (static_cast<int>(seen.turns.size()) >= turns_wanted) return true;
    seen.turns.push_back(c->m_turn);
    j.picture(g_main_window, "turn_" + std::to_string(c->m_turn) + ".png");
    journeys::end_turn();
    return false;
  }, nullptr, 120000);
}

// The turns each start of the program played, kept for the first process.
void keep_turns(const Journey& j, const Person& who, const HandOff& seen) {
  std::ofstream out(j.user_dir() + "/turns.txt", std::ios::app);
  for (int t : seen.turns) out << who.name << " " << t << "\n";
}

std::string mailed(const Journey& j, const std::string& to, int file) {
  return kSubject + to + " | " + save_path(j, file);
}

TEST(Journeys, AnEmailGameIsHandedOffAndTheSecondSeatContinuesFromTheFile) {
  Journey j("by_email");
  HandOff seen;
  be_the_person(j, kAnn, seen);
  bool mail_setting = false;
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(2847); });  // Preferences, PBEM Play
  j.step("pbem_settings", [] { return journeys::active_dialog_of_template(IDD_PBM_SETTINGS) != nullptr; }, [&] {
    Hwnd d = journeys::active_dialog_of_template(IDD_PBM_SETTINGS);
    // The games go out through the mail program.
    if (dialog_button_checked(d, IDC_PS_MAPI) != BST_CHECKED) simulate_click(dialog_item(d, IDC_PS_MAPI));
    mail_setting = dialog_button_checked(d, IDC_PS_MAPI) == BST_CHECKED;
    simulate_click(dialog_item(d, IDOK));
  });
  j.step("setup_screen", at_main_menu, [] { journeys::choose_menu_item(106); });
  j.step("email_play", [] { return GameSetupClient::instance() && GameSetupClient::instance()->dialog(); },
         [] { journeys::choose_menu_item(116); });  // Opponents, Email Play
  // The default configuration's two seats: Ann here and, instead of the
  // computer, a player by e-mail, who has no name until she registers.
  edit_seat(j, "first_seat", 0, "Human - Local", &kAnn);
  edit_seat(j, "second_seat", 1, "Human via PBEM", nullptr);
  std::string kinds;
  j.step("seats_chosen", journeys::setup_screen_idle, [&] {
    Hwnd list = dialog_item(journeys::setup_dialog(), 1171);
    for (int i = 0; i < list_view_count(list); ++i) kinds += list_view_item_text(list, i, 1) + ";";
    simulate_click(dialog_item(journeys::setup_dialog(), 1212));  // Begin Play
  });
  handed_on(j, "handed_to_second_seat");
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_TRUE(mail_setting);
  EXPECT_EQ(kinds, "Human - Local;Human via PBEM;");
  EXPECT_EQ(seen.asked, (std::vector<std::string>{"Enter Player Name And Password|Ann"}));
  EXPECT_EQ(saves_made(j), 1);
  // The second seat has no name yet: it is addressed by its position.
  EXPECT_EQ(j.mailed, (std::vector<std::string>{kSubject + std::string("Player # 2 | ") + save_path(j, 1)}));
  ASSERT_EQ(seen.ready_texts.size(), 1u);
  EXPECT_NE(seen.ready_texts[0].find("Player Position # 2"), std::string::npos) << seen.ready_texts[0];
  EXPECT_NE(seen.ready_texts[0].find("All players must enter their"), std::string::npos) << seen.ready_texts[0];
  EXPECT_EQ(seen.stay_offered, (std::vector<bool>{false}));

  // Each further start of the program is the person the file was mailed to.
  for (const char* next : {"Journeys.AnEmailGameRegistersTheSecondSeatFromTheFile",
                           "Journeys.AnEmailGameIsPlayedByTheFirstSeatFromTheReturnedFile",
                           "Journeys.AnEmailGameIsPlayedByTheSecondSeatFromTheFile",
                           "Journeys.AnEmailGameGoesOnForTheFirstSeatFromTheReturnedFile"})
    ASSERT_EQ(j.run_in_new_process(next), 0) << next << " failed; its output tells why";

  // The last start may have handed the game on once more.
  EXPECT_GE(saves_made(j), 4);
  // Ann, Bea and Ann again each played turns; Ann went on past the turns she
  // had played before.
  std::ifstream in(j.user_dir() + "/turns.txt");
  std::vector<std::pair<std::string, int>> played;
  std::string who;
  int turn = 0;
  while (in >> who >> turn) played.emplace_back(who, turn);
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ(played.front().first, "Ann");
  EXPECT_EQ(played.back().first, "Ann");
  EXPECT_NE(std::find_if(played.begin(), played.end(), [](const auto& p) { return p.first == "Bea"; }), played.end());
  int ann_before = 0;
  for (std::size_t i = 0; i + 1 < played.size(); ++i)
    if (played[i].first == "Ann") ann_before = std::max(ann_before, played[i].second);
  EXPECT_GT(played.back().second, ann_before);
}

// Bea opens the file, gives her name and password and hands the game back.
TEST(Journeys, AnEmailGameRegistersTheSecondSeatFromTheFile) {
  Journey j("by_email_2_bea_registers");
  if (!j.continues()) GTEST_SKIP() << "runs as a later start of the program in the e-mail journey";
  HandOff seen;
  be_the_person(j, kBea, seen);
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(155); });  // Load Saved Game
  handed_on(j, "handed_back");
  ASSERT_TRUE(j.run()) << j.failure();
  EXPECT_EQ(seen.asked, (std::vector<std::string>{"Please Enter User Name And Password|"}));
  EXPECT_EQ(j.mailed, (std::vector<std::string>{mailed(j, "Ann", 2)}));
  EXPECT_EQ(seen.stay_offered, (std::vector<bool>{false}));
}

// One start of the program by the person the file was mailed to: the file
// opened, the person identified, turns played (up to `turns_wanted`, or until
// the game is handed on to `next` in file number `file`, when that is above 0).
void play_from_file(const char* name, const Person& who, int turns_wanted, const Person& next, int file) {
  Journey j(name);
  if (!j.continues()) GTEST_SKIP() << "runs as a later start of the program in the e-mail journey";
  HandOff seen;
  be_the_person(j, who, seen);
  continue_from_file(j, seen, turns_wanted);
  ASSERT_TRUE(j.run()) << j.failure();
  keep_turns(j, who, seen);
  EXPECT_EQ(seen.asked, (std::vector<std::string>{"Enter Player Name And Password|" + who.name}));
  EXPECT_FALSE(seen.turns.empty());
  if (file == 0) return;
  EXPECT_EQ(j.mailed, (std::vector<std::string>{mailed(j, next.name, file)}));
  // The game has begun: the person may stay and look.
  EXPECT_EQ(seen.stay_offered, (std::vector<bool>{true}));
}

constexpr int kUntilHandedOn = 1000;

// Ann opens the returned file; the game begins and she plays until it is Bea's turn.
TEST(Journeys, AnEmailGameIsPlayedByTheFirstSeatFromTheReturnedFile) {
  play_from_file("by_email_3_ann_plays", kAnn, kUntilHandedOn, kBea, 3);
}

// Bea opens the file, plays her turns and hands the game back.
TEST(Journeys, AnEmailGameIsPlayedByTheSecondSeatFromTheFile) {
  play_from_file("by_email_4_bea_plays", kBea, kUntilHandedOn, kAnn, 4);
}

// Ann goes on from the file Bea returned and plays one more turn.
TEST(Journeys, AnEmailGameGoesOnForTheFirstSeatFromTheReturnedFile) {
  play_from_file("by_email_5_ann_goes_on", kAnn, 1, kBea, 0);
}

}  // namespace
