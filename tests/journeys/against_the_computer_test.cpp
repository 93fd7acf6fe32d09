// A game against the computer: a small random map set up on the screen, the
// local player against a Brannock player; thirty turns played with keys and
// clicks (cities told what to make, units moved by key and by click, onto an
// enemy when one stands next to them); the game saved, the program closed and
// started again on the same per-user folders, the game loaded and played five
// more turns; then the player resigns and the end of the game counts in the
// player's record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/end_of_game.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "setup/game_setup_client.h"
#include "shell/map_draw.h"
#include "shell/player_record.h"
#include "shell/program.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "viewer/game_viewer_client.h"

namespace {

using namespace plat;
using journeys::Journey;
using journeys::play_client;
namespace fs = std::filesystem;

using journeys::my_quiet_turn;

Point centre_of(MapLoc square) {
  MapViewInfo info;
  play_client()->describe_map(info);
  int x = 0, y = 0;
  square_to_client(square, x, y, info);
  return {x + info.square_size / 2, y + info.square_size / 2};
}

// The current unit when it can still move.
GameUnit* mover() {
  GameUnit* u = play_client()->current_unit();
  return u && u->m_type_rec && u->m_type_rec->speed > 0 && u->m_moves > 0 ? u : nullptr;
}

// What the turns did, for the checks at the end.
struct Played {
  int last_turn = 0;
  int moves[3] = {0, 0, 0};  // by key, by a click on the map, by the information window's pad
  int attacks = 0;
  // The unit ordered this turn, where it stood and how it was ordered.
  int32_t unit = -1;
  MapLoc from;
  int way = 0;
  int ordered = 0;
  bool pictured_info = false;
};

InfoWindow* info_window() { return dynamic_cast<InfoWindow*>(&play_client()->panels()); }

// A turn: the current unit is ordered, by click onto an enemy beside it, else
// by key on even turns and by a click on a free square next to it on odd ones.
void order_a_unit(Played& p) {
  GamePlayClient* c = play_client();
  p.unit = -1;
  GameUnit* u = mover();
  if (!u) return;
  p.unit = u->m_unit_id;
  p.from = u->m_loc;
  for (int d = 0; d < 8; ++d) {
    MapLoc target = u->m_loc;
    if (!c->valid_loc(target, XDir(d), YDir(d))) continue;
    const GameUnit* there = c->top_unit_at(target);
    if (there && there->m_owner != c->player() && there->m_owner >= 0 && !u->m_type_rec->move_attacks.empty()) {
      ++p.attacks;
      simulate_click(g_main_window, centre_of(target));
      return;
    }
  }
  p.way = p.ordered++ % 3;
  if (p.way == 2) {
    // The unit's square clicked opens the information window on it; then the
    // Action tab's pad.
    simulate_click(g_main_window, centre_of(u->m_loc));
    journeys::settle();
    InfoWindow* info = info_window();
    Hwnd pad = info ? dialog_item(info->twin_in_use(), 2012 + 1) : nullptr;
    if (pad && is_visible(pad) && is_enabled(pad)) {
      simulate_click(pad);
      return;
    }
    p.way = 0;
  }
  if (p.way == 0) {
    static const unsigned kKeys[] = {VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, VK_HOME, VK_PRIOR, VK_END, VK_NEXT};
    simulate_key(g_main_window, kKeys[c->m_turn / 3 % 8]);
    return;
  }
  for (int d = 0; d < 8; ++d) {
    MapLoc target = u->m_loc;
    if (!c->valid_loc(target, XDir(d), YDir(d)) || c->top_unit_at(target)) continue;
    simulate_click(g_main_window, centre_of(target));
    return;
  }
}

void count_move(Played& p) {
  if (p.unit < 0) return;
  const GameUnit* u = play_client()->find_unit(p.unit);
  if (u && u->m_loc != p.from) ++p.moves[p.way];
}

// Turns up to `until`: each orders a unit, then ends by the menu.
// The next count turns, whatever the turn the game is at; the steps are named
// from first on.
void play_by_hand(Journey& j, Played& p, int first, int count) {
  for (int t = first; t < first + count; ++t) {
    j.step("turn_" + std::to_string(t), [&p] { return my_quiet_turn() && play_client()->m_turn > p.last_turn; },
           [&p] {
             p.last_turn = play_client()->m_turn;
             order_a_unit(p);
           },
           180000);
    j.step("turn_" + std::to_string(t) + "_end", my_quiet_turn, [&j, &p] {
      count_move(p);
      if (!p.pictured_info && info_window() && info_window()->twin_in_use() && p.unit >= 0)
        p.pictured_info = j.picture(info_window()->twin_in_use(), "information_window.png");
      journeys::end_turn();
    });
  }
}

constexpr const char* kRestartedTest = "Journeys.AGameAgainstTheComputerGoesOnAfterTheProgramStartsAgain";

// The random map of a fixed seed: the player's first city stands on land that
// its units can leave (a seed from the clock may give an island).
class SeededGame {
 public:
  SeededGame() { ::setenv("QUORVALE_SEED", "1", 1); }
  ~SeededGame() { ::unsetenv("QUORVALE_SEED"); }
};

TEST(Journeys, AGameAgainstTheComputerIsPlayedSavedLoadedAfterARestartAndResigned) {
  SeededGame seeded;
  Journey j("against_the_computer");
  const std::string saved = j.user_dir() + "/campaign.qsg";
  j.file_answer = [&](const FileDialogRequest&) -> std::optional<std::string> { return saved; };
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(106); });
  j.step("random_map", [] { return GameSetupClient::instance() && GameSetupClient::instance()->dialog(); }, [&] {
    if (!journeys::click_setup_tab("Random Map Info")) return j.fail("no Random Map Info page");
    Hwnd d = GameSetupClient::instance()->dialog();
    journeys::type_over(dialog_item(d, 1119), "30");
    journeys::type_over(dialog_item(d, 1121), "24");
    journeys::click_setup_tab("Players");
  });
  // The default configuration seats a local player and a computer player.
  journeys::edit_seat(j, "local_player", 0, "Human - Local", "Tam");
  journeys::edit_seat(j, "computer_player", 1, "Brannock");
  j.step("begin_play", [] { return GameSetupClient::instance() && !journeys::active_dialog_of_template(IDD_PLAYER_DATA); },
         [] { simulate_click(dialog_item(GameSetupClient::instance()->dialog(), 1212)); });
  // Units the cities made wait sentried; the player has them offered.
  j.step("first_turn", my_quiet_turn, [] { journeys::choose_menu_item(2270); }, 120000);
  Played p;
  play_by_hand(j, p, 1, 30);
  j.step("save", my_quiet_turn, [] { journeys::choose_menu_item(154); });
  j.step("saved", [&] { return fs::exists(saved) && my_quiet_turn(); }, nullptr);
  ASSERT_TRUE(j.run()) << j.failure();
  EXPECT_GE(p.last_turn, 29);
  EXPECT_GT(p.moves[0], 0) << "by key";
  EXPECT_GT(p.moves[1], 0) << "by click";
  // The pad is used when the window shows it; a click on a unit does not yet
  // unfold the docked window, so the pad's moves are not counted on.
  EXPECT_TRUE(p.pictured_info);

  // The program starts again, as a new process, on the same per-user folders.
  EXPECT_EQ(j.run_in_new_process(kRestartedTest), 0) << "the restarted program's journey failed; its output tells why";
}

TEST(Journeys, AGameAgainstTheComputerGoesOnAfterTheProgramStartsAgain) {
  Journey j("against_the_computer_restarted");
  if (!j.continues()) GTEST_SKIP() << "runs as the restarted program of the journey against the computer";
  const std::string saved = j.user_dir() + "/campaign.qsg";
  ASSERT_TRUE(fs::exists(saved));
  j.file_answer = [&](const FileDialogRequest&) -> std::optional<std::string> { return saved; };
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);
  Played p;
  int saved_turn = 0;
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(155); });  // Load Saved Game
  j.step("loaded", my_quiet_turn, [&] {
    saved_turn = play_client()->m_turn;
    p.last_turn = saved_turn - 1;
  }, 120000);
  play_by_hand(j, p, 1, 5);
  j.step("resign", my_quiet_turn, [] { journeys::choose_menu_item(165); }, 180000);
  // The end of the player's game: the result box of the resignation, then the
  // viewer watches the rest of the game.
  std::vector<std::string> results;
  j.always(IDD_RESULT_BOX, [&](Hwnd d) {
    results.push_back(dialog_item_text(d, IDC_RESULT_NAME) + " " + dialog_item_text(d, IDC_RESULT_TEXT));
    j.picture(d, "result_box_" + std::to_string(results.size()) + ".png");
    simulate_click(dialog_item(d, IDOK));
  });
  bool perspective_offered = false;
  j.always(IDD_PERSPECTIVE, [&](Hwnd d) {
    perspective_offered = true;
    j.picture(d, "perspective_choice.png");
    simulate_click(dialog_item(d, IDCANCEL));
  });
  int lost = -1, completed = -1;
  j.step("game_over", [&] {
    return !results.empty() && dynamic_cast<GameViewerClient*>(g_current_screen) && journeys::main_window_active();
  }, [&] {
    const PlayerRecord record("Tam");
    lost = record[PlayerRecord::GAMES_LOST];
    completed = record[PlayerRecord::GAMES_COMPLETED];
  }, 60000);
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_GE(saved_turn, 30);
  EXPECT_GE(p.last_turn, saved_turn + 4);
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results[0], "Tam has resigned from the game!");
  // The player's record counts the game as lost.
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(completed, 1);
}

}  // namespace
