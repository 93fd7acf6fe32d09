// A player of an installed game: the installation is the one `cmake --install`
// made, read-only to the player (tests/install/read_only_installation.sh runs
// these as an ordinary user with fresh per-user folders). A game is set up,
// played, refused a save into a folder the player may not write, saved, and
// loaded after a restart; a preference is changed and found after the restart.
// No text shown names a path with a backslash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "setup/game_setup_client.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using journeys::Journey;
namespace fs = std::filesystem;

constexpr int kErrorListTemplate = 127;
constexpr int kErrorListText = 1224;
// The open dialog's folder text, Up button and list.
constexpr int kOpenFolder = 1101;
constexpr int kOpenUp = 1104;
constexpr int kOpenList = 1105;
constexpr const char* kRestarted = "Installed.TheRestartedProgramKeepsThePreferenceAndLoadsTheGame";

// The folder without write access that the test made, holding old.qsg.
std::string locked_folder() {
  const char* v = std::getenv("QUORVALE_JOURNEY_LOCKED");
  return v ? v : "";
}

bool muted_in_menu() {
  return g_main_window && (menu_item_state(window_menu(g_main_window), 2830) & MF_CHECKED) != 0;
}

TEST(Installed, APlayerPlaysSavesAndSetsAPreference) {
  if (!journeys::on_installed_game()) GTEST_SKIP() << "runs on an installed game (tests/install/read_only_installation.sh)";
  ::setenv("QUORVALE_SEED", "3", 1);
  Journey j("installed_play");
  j.watch_paths = true;
  const std::string locked = locked_folder();
  ASSERT_FALSE(locked.empty());
  std::string target = locked + "/old.qsg";
  std::string saved_as;
  j.file_answer = [&](const FileDialogRequest& r) -> std::optional<std::string> {
    if (r.title != "Please Enter Saved Game Name") return std::nullopt;
    return target;
  };
  std::vector<std::string> errors;
  j.always(kErrorListTemplate, [&](Hwnd d) {
    errors.push_back(dialog_item_text(d, kErrorListText));
    j.picture(d, "save_refused.png");
    simulate_click(dialog_item(d, IDOK));
  });
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);

  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(2830); });  // Preferences > Mute Sound
  j.step("muted", [] { return get_bool_property(PROP_SOUND_MUTE) && journeys::at_main_menu(); },
         [] { journeys::choose_menu_item(106); });  // Setup New Game
  journeys::edit_seat(j, "local_player", 0, "Human - Local", "Tam");
  journeys::edit_seat(j, "computer_player", 1, "Brannock");
  j.step("begin_play", journeys::setup_screen_idle,
         [] { simulate_click(dialog_item(journeys::setup_dialog(), 1212)); });
  j.step("first_turn", journeys::my_quiet_turn, [] { journeys::choose_menu_item(154); }, 120000);  // Save Game
  j.step("refused", [&] { return !errors.empty() && journeys::my_quiet_turn(); }, [&] {
    target = j.install_dir() + "/Data/Games/first.qsg";
    saved_as = plat::user_path(target);
    journeys::choose_menu_item(154);
  });
  j.step("saved", [&] { return fs::exists(saved_as) && journeys::my_quiet_turn(); }, nullptr);
  ASSERT_TRUE(j.run()) << j.failure();

  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(locked + "/old.qsg: Permission denied"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0].find("Unknown Error"), std::string::npos) << errors[0];
  EXPECT_EQ(testsupport::read_file(locked + "/old.qsg"), "the previous game") << "a failed save changed the file";
  EXPECT_EQ(saved_as, j.mine("Data/Games/first.qsg"));
  for (const std::string& text : j.backslash_texts) ADD_FAILURE() << "a path with a backslash: " << text;
  ::unsetenv("QUORVALE_SEED");
  EXPECT_EQ(j.run_in_new_process(kRestarted), 0) << "the restarted program's journey failed; its output tells why";
}

TEST(Installed, TheRestartedProgramKeepsThePreferenceAndLoadsTheGame) {
  Journey j("installed_play_restarted");
  if (!j.continues()) GTEST_SKIP() << "runs as the restarted program of the installed journey";
  j.watch_paths = true;
  // The game is picked in the program's own open dialog, which lists the
  // installation's folders and the player's saved games together.
  j.file_answer = journeys::show_file_dialog;
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);
  bool muted = false, checked = false;
  journeys::start_at_main_menu(j, [&] {
    muted = get_bool_property(PROP_SOUND_MUTE);
    checked = muted_in_menu();
    journeys::choose_menu_item(155);  // Load Saved Game
  });
  auto open_dialog = [] { return journeys::active_dialog_of_template(IDD_OPEN_FILE); };
  auto listed = [](Hwnd d) {
    Hwnd list = dialog_item(d, kOpenList);
    std::vector<std::string> names;
    for (int i = 0; i < list_box_count(list); ++i) names.push_back(list_box_text(list, i));
    return names;
  };
  // The folder line, its first folders left out when too long, ends with the folder shown.
  auto looks_in = [&](const std::string& tail) {
    Hwnd d = open_dialog();
    const std::string text = d ? dialog_item_text(d, kOpenFolder) : "";
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  std::vector<std::string> in_qsg, in_games;
  j.step("load_dialog", [&] { return looks_in("/Data/Games/qsg"); }, [&] {
    in_qsg = listed(open_dialog());
    simulate_click(dialog_item(open_dialog(), kOpenUp));
  });
  j.step("games_folder", [&] { return looks_in("/Data/Games"); }, [&] {
    Hwnd d = open_dialog();
    in_games = listed(d);
    Hwnd list = dialog_item(d, kOpenList);
    const int row = list_box_find_exact(list, "first.qsg");
    if (row < 0) return j.fail("first.qsg is not listed");
    const int h = list_box_item_height(list, row);
    simulate_double_click(list, Point{12, row * h + h / 2});
  });
  int turn = 0;
  j.step("loaded", journeys::my_quiet_turn, [&] { turn = journeys::play_client()->m_turn; }, 120000);
  ASSERT_TRUE(j.run()) << j.failure();
  EXPECT_TRUE(muted) << "Mute Sound was not kept";
  EXPECT_TRUE(checked) << "the menu does not show Mute Sound checked";
  EXPECT_GE(turn, 1);
  // The shipped auto-save folders and the game the player saved, in one list each.
  EXPECT_EQ(in_qsg, (std::vector<std::string>{"AutoSaveByTurn/", "AutoSaveNormal/"}));
  EXPECT_EQ(in_games, (std::vector<std::string>{"qsg/", "first.qsg"}));
  for (const std::string& text : j.backslash_texts) ADD_FAILURE() << "a path with a backslash: " << text;
}

}  // namespace
