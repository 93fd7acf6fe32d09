// The end of a game: the result boxes as the player sees and closes them, the
// record of the local player and the choice of view afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Source/player_events.h"
#include "playclient/end_of_game.h"
#include "platform/gui/controls.h"
#include "platform/gui/synthetic_input.h"
#include "shell/player_record.h"
#include "shell/player_stats.h"
#include "tests/playclient/client_fixture.h"
#include "tests/playclient/dialog_driver.h"
#include "tests/support/dialog_checks.h"
#include "tests/support/temp_install.h"

namespace {

using namespace pctest;

class EndOfGame : public ClientFixture {
 protected:
  void SetUp() override {
    ClientFixture::SetUp();
    // Player records are read and written under the temporary directory, so the results counted
    // here stay out of a real player's files.
    set_string_property(PROP_PLAYER_FILE_PATH, m_players_dir.path().c_str());
  }

  // Seat 0 human against two computer players, with `cities` own cities.
  TestClient& two_computer_game(int cities) {
    TestClient& c = make_client(0, 1);
    PlayerEntry p;
    p.m_seat_index = 2;
    p.m_seat_type = SEAT_AI;
    p.m_name = "Player 3";
    c.m_players.push_back(p);
    // The cities stand side by side in row 1: five of them take (0, 1) to (4, 1), all owned by
    // seat 0.
    for (int i = 0; i < cities; ++i) add_unit(city_type().c_str(), MapLoc(static_cast<int16_t>(i), 1), 0);
    return c;
  }

  // The two-letter id of the first city type in the unit database, passing over null entries, or
  // an empty string when it has no city type.
  std::string city_type() const {
    for (const UnitType* t : m_units.types)
      if (t && t->is_city_type) return {static_cast<char>(t->basic_id.FirstChar()), static_cast<char>(t->basic_id.SecondChar())};
    return "";
  }

  // Removing a file that does not exist is no error, so this also works before the first result is
  // recorded.
  void forget_record() { std::filesystem::remove(player_file_path("Player 1", "qpf")); }

  testsupport::TempDir m_players_dir;
  DialogDriver m_driver;
};

// Five cities against two computers give 205 points for a win. The 102 of a draw and the 51 of a
// loss are a half and a quarter of that, rounded down.
TEST_F(EndOfGame, AGameAgainstTwoComputersWithFiveCitiesEarnsPointsByItsResult) {
  TestClient& c = two_computer_game(5);
  ASSERT_FALSE(city_type().empty());
  const EndGameStats stats = compute_end_game_stats(c);
  EXPECT_EQ(stats.m_computer_opponents, 2);
  EXPECT_EQ(stats.m_human_opponents, 0);
  EXPECT_EQ(stats.m_cities_controlled, 5);

  int promotions = 0;
  // A standing handler is used instead of queued acts because the number of boxes differs by case:
  // a promotion box comes for the win and the draw, none for the loss. It must click OK, since the
  // box is modal and holds up record_game_result until it closes.
  m_driver.otherwise([&](plat::Hwnd d) {
    promotions += plat::window_text(d) == "You Have Received A Promotion!";
    plat::simulate_click(plat::dialog_item(d, plat::IDOK));
  });
  const struct {
    int kind;
    int points;
    int won, lost, drawn;
  } cases[] = {{RESULT_WIN, 205, 1, 0, 0}, {RESULT_LOSS, 51, 0, 1, 0}, {RESULT_DRAW, 102, 0, 0, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind);
    // Each case starts without a record. Otherwise the results would add up, and the loss after
    // the win would show 256 points and two completed games.
    forget_record();
    promotions = 0;
    EXPECT_EQ(record_game_result(c, k.kind), k.points);
    // The record is opened anew by name after the call, so the checks see what was stored and not
    // only what was returned.
    PlayerRecord r("Player 1");
    EXPECT_EQ(r[PlayerRecord::RANK_POINTS], k.points);
    EXPECT_EQ(r[PlayerRecord::GAMES_COMPLETED], 1);
    EXPECT_EQ(r[PlayerRecord::GAMES_WON], k.won);
    EXPECT_EQ(r[PlayerRecord::GAMES_LOST], k.lost);
    EXPECT_EQ(r[PlayerRecord::GAMES_DRAWN], k.drawn);
    EXPECT_EQ(r[PlayerRecord::COMPUTER_OPPONENTS], 2);
    // Past 100 points the rank rises.
    EXPECT_EQ(promotions, k.points > 100 ? 1 : 0);
  }
}

// Two results in a row show which fields add up and which are replaced. The win with five cities
// gives 205 and the loss with the three left gives 50, together 255 points over two games, while
// the city count is 3 and not 8.
TEST_F(EndOfGame, TheRecordKeepsTheLastGamesCitiesAndAddsThePoints) {
  m_driver.otherwise([](plat::Hwnd d) { plat::simulate_click(plat::dialog_item(d, plat::IDOK)); });
  TestClient& c = two_computer_game(5);
  forget_record();
  record_game_result(c, RESULT_WIN);
  // begin() is read afresh on each pass because the unit removed before is no longer in the map.
  // Which units go does not matter, as they are all cities.
  for (int i = 0; i < 2; ++i) c.remove_unit(c.m_units.begin()->first, 0, -1);
  record_game_result(c, RESULT_LOSS);
  PlayerRecord r("Player 1");
  EXPECT_EQ(r[PlayerRecord::CITIES_CONTROLLED], 3);
  EXPECT_EQ(r[PlayerRecord::GAMES_COMPLETED], 2);
  EXPECT_EQ(r[PlayerRecord::RANK_POINTS], 205 + 50);
}

TEST_F(EndOfGame, WinningShowsTheResultBoxThenCountsTheWin) {
  TestClient& c = two_computer_game(5);
  // The two seats get different colours, so the pixel read from the box below can only match the
  // winner's.
  c.m_players[0].m_secondary_color = {40, 90, 170};
  c.m_players[1].m_secondary_color = {150, 30, 30};
  c.set_panels(std::make_unique<InfoPanels>());
  forget_record();
  std::string name, text;
  // The box exists only until OK is clicked, so its texts, colour and picture are taken inside the
  // act and the strings are compared afterwards.
  m_driver.then([&](plat::Hwnd d) {
    name = plat::dialog_item_text(d, IDC_RESULT_NAME);
    text = plat::dialog_item_text(d, IDC_RESULT_TEXT);
    EXPECT_EQ(plat::window_pixel(d, 2, 2), plat::rgb(40, 90, 170));
    EXPECT_TRUE(plat::save_window_png(d, screenshot_path("result_box_won_159.png")));
    plat::simulate_click(plat::dialog_item(d, plat::IDOK));
  });
  std::string promotion;
  // The 205 points pass the 100 at which the rank rises, so a promotion box follows the result box
  // and needs an act of its own.
  m_driver.then([&](plat::Hwnd d) {
    promotion = plat::window_text(d);
    plat::simulate_click(plat::dialog_item(d, plat::IDOK));
  });
  // Both acts have to be queued before this call, which returns only when the modal boxes are
  // closed. done() then shows that both of them really appeared.
  c.dispatch_event(std::make_unique<ValueEvent>(EVENT_PLAYER_WON, 0, 0));
  EXPECT_TRUE(m_driver.done());
  EXPECT_EQ(name, "Player 1");
  EXPECT_EQ(text, "has won the game!");
  EXPECT_EQ(promotion, "You Have Received A Promotion!");
  EXPECT_EQ(PlayerRecord("Player 1")[PlayerRecord::RANK_POINTS], 205);
  EXPECT_TRUE(c.watching());

  // Another player's loss: its box, no record.
  m_driver.then([&](plat::Hwnd d) {
    name = plat::dialog_item_text(d, IDC_RESULT_NAME);
    text = plat::dialog_item_text(d, IDC_RESULT_TEXT);
    EXPECT_TRUE(plat::save_window_png(d, screenshot_path("result_box_lost_159.png")));
    plat::simulate_click(plat::dialog_item(d, plat::IDOK));
  });
  // The driver has one act and no standing handler here, so a promotion box after this loss would
  // find no answer. The completed games stay at the 1 of the win.
  c.dispatch_event(std::make_unique<ValueEvent>(EVENT_PLAYER_LOST, 1, 1));
  EXPECT_EQ(name, "Player 2");
  EXPECT_EQ(text, "has lost the game!");
  EXPECT_EQ(PlayerRecord("Player 1")[PlayerRecord::GAMES_COMPLETED], 1);
}

// The value is read by mode. For the first four it is a seat index, so 1 gives "Player 2"; for a
// draw it is the turn, so 12 gives "On Turn 12".
TEST_F(EndOfGame, TheResultBoxTextsOfEveryMode) {
  TestClient& c = make_client();
  const struct {
    int mode;
    int value;
    const char* name;
    const char* text;
  } cases[] = {{RESULT_MODE_WON, 1, "Player 2", "has won the game!"},
               {RESULT_MODE_LOST, 0, "Player 1", "has lost the game!"},
               {RESULT_MODE_RESIGNED, 1, "Player 2", "has resigned from the game!"},
               {RESULT_MODE_ABDICATED, 0, "Player 1", "has abdicated from the game!"},
               {RESULT_MODE_DRAW, 12, "On Turn 12", "The Game Has Ended With A Draw"}};
  for (const auto& k : cases) {
    std::string name, text;
    result_box_texts(c, k.mode, k.value, name, text);
    EXPECT_EQ(name, k.name);
    EXPECT_EQ(text, k.text);
  }
  EXPECT_EQ(result_mode_of_event(EVENT_GAME_OVER), RESULT_MODE_DRAW);
  std::string shown;
  m_driver.then([&](plat::Hwnd d) {
    shown = plat::dialog_item_text(d, IDC_RESULT_TEXT);
    EXPECT_TRUE(plat::save_window_png(d, screenshot_path("result_box_draw_159.png")));
    plat::simulate_click(plat::dialog_item(d, plat::IDOK));
  });
  // The loop above checks the texts without a window; this opens the real box to see that the
  // draw's text reaches its control.
  show_result_box(c, RESULT_MODE_DRAW, 12);
  EXPECT_EQ(shown, "The Game Has Ended With A Draw");
}

TEST_F(EndOfGame, ThePerspectiveChoiceListsTheWorldViewLastAndAsksForTheChosenView) {
  TestClient& c = make_client();
  // A closed seat stays in the list: "Player 2" is still expected between the first player and the
  // world view.
  c.m_players[1].m_seat_type = SEAT_CLOSED;
  std::vector<std::string> entries;
  // No list index equals -2, so the later check for 0 cannot pass if the act never ran.
  int selected = -2;
  m_driver.then([&](plat::Hwnd d) {
    plat::Hwnd combo = plat::dialog_item(d, IDC_PERSPECTIVE_LIST);
    for (int i = 0; i < plat::combo_count(combo); ++i) entries.push_back(plat::combo_text(combo, i));
    selected = plat::combo_cur_sel(combo);
    EXPECT_TRUE(plat::save_window_png(d, screenshot_path("perspective_164.png")));
    // Index 2 is the world view, after the two players. OK then sends one CMD_VIEW_SEAT, and the
    // cancelled dialog further down leaves the count at 1.
    plat::combo_set_cur_sel(combo, 2);
    plat::simulate_click(plat::dialog_item(d, plat::IDOK));
  });
  change_perspective(c);
  EXPECT_EQ(entries, (std::vector<std::string>{"Player 1", "Player 2", "World View"}));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(count_sent(CMD_VIEW_SEAT), 1);

  m_driver.then([](plat::Hwnd d) { plat::simulate_click(plat::dialog_item(d, plat::IDCANCEL)); });
  change_perspective(c);
  EXPECT_EQ(count_sent(CMD_VIEW_SEAT), 1);
}

// Announcements are not modal: each call returns with its window still open, so three can stand at
// once and no driver act is needed.
TEST_F(EndOfGame, EachAnnouncementIsItsOwnWindowUntilClosed) {
  make_client();
  plat::Hwnd first = show_announcement("Player 2 has broken the Sight treaty");
  show_announcement("Player 2 has entered a Stack treaty");
  show_announcement("Player 2 refused the Teams treaty");
  ASSERT_EQ(announcement_windows().size(), 3u);
  EXPECT_EQ(plat::window_text(first), "Announcement");
  EXPECT_EQ(plat::dialog_item_text(first, plat::IDOK), "Close");
  EXPECT_TRUE(plat::save_window_png(first, screenshot_path("announcement_193.png")));
  plat::simulate_click(plat::dialog_item(first, plat::IDOK));
  // The click takes effect through the message queue, so the messages are pumped before the
  // windows are counted again.
  plat::pump_pending();
  EXPECT_EQ(announcement_windows().size(), 2u);
  close_announcements();
  EXPECT_TRUE(announcement_windows().empty());
}

TEST_F(EndOfGame, EachTreatyEventIsAnnouncedInAWindowOfItsOwn) {
  TestClient& c = make_client();
  const struct {
    int32_t type;
    int32_t kind;
    const char* text;
  } cases[] = {
      {EVENT_TREATY_ENTERED, 4, "You have entered the Stack treaty with Player 2"},
      {EVENT_TREATY_BROKEN, 0, "The Sight treaty with Player 2 has been broken"},
      {EVENT_TREATY_REFUSED, 5, "Player 2 refuses to enter into the  Teams treaty"},
  };
  for (const auto& k : cases) c.dispatch_event(std::make_unique<TreatyEvent>(k.type, 0, 1, k.kind, 1));
  plat::pump_pending();
  ASSERT_EQ(announcement_windows().size(), 3u);
  // The windows are expected in the order the events were dispatched, so window i is compared with
  // case i.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plat::dialog_item_text(announcement_windows()[i], 1222), cases[i].text);
  }
  // Each layout fault found becomes a failure with its own text. The refused treaty is the one
  // checked because its text is the longest of the three.
  for (const std::string& f : dialogchecks::layout_faults(announcement_windows()[2])) ADD_FAILURE() << f;
  EXPECT_TRUE(plat::save_window_png(announcement_windows()[2], screenshot_path("announcement_193_treaty_refused.png")));
  close_announcements();
}

}  // namespace
