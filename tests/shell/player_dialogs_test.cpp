// The Players and Preferences menu dialogs, driven through the main window's
// message loop: preferences, statistics and promotions, and the colour organizer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Source/game_play_interface.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "shell/colour_organizer.h"
#include "shell/dialog_toolkit.h"
#include "shell/player_prefs.h"
#include "shell/player_record.h"
#include "shell/player_stats.h"
#include "shell/program.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using shelltest::MainWindow;
using shelltest::RecordingScreen;

std::string screenshot(const std::string& name) {
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

// A screen whose timer acts once on the modal dialog that is open.
class DialogDriver : public RecordingScreen {
 public:
  // A modal dialog runs its own message loop, in which the main window's timer still fires. Ticks
  // that find no dialog do nothing, so the action waits until one is open and active.
  int on_timer(Hwnd w, WParam wp, LParam) override {
    Hwnd d = active_window();
    if (d && d != g_main_window && dialog_template_of(d) && act) {
      // The timer is stopped and act is emptied before the call, because the action pumps messages
      // and a further tick would otherwise start it again. The local copy keeps the function alive
      // while it runs.
      kill_timer(w, wp);
      auto f = act;
      act = nullptr;
      f(d);
    }
    return 0;
  }
  std::function<void(Hwnd)> act;
};

// Gives each test a temporary install, fresh properties and a real main window. Modal dialogs are
// worked by the driver's timer, while message boxes and file pickers are answered by hooks without
// appearing.
class PlayerDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    load_texts();
    // The store is emptied before loading, so values changed by an earlier test do not survive
    // into this one.
    reset_property_store();
    load_properties();
    delete_color_scheme();
    create_color_scheme();
    register_shell_dialog_templates();
    screen = new DialogDriver;
    main = std::make_unique<MainWindow>(screen);
    show_window(main->window(), SW_SHOW);
    // The hook reads box_answer at the moment a box is raised, so a test can change the answer
    // between two clicks.
    old_boxes = set_message_box_hook([this](void*, const std::string& text, const std::string& caption, unsigned) {
      boxes.push_back(caption + ": " + text);
      return box_answer;
    });
  }
  void TearDown() override {
    // Both hooks capture this fixture, so they are taken out before it goes. The window is
    // destroyed next, while the colour scheme and the properties still exist.
    set_message_box_hook(old_boxes);
    set_file_dialog_hook(nullptr);
    main.reset();
    delete_color_scheme();
    reset_property_store();
  }
  std::string players() const { return resolve_path(get_string_property(PROP_PLAYER_FILE_PATH)); }
  // Runs a command of the main window with the driver acting on its dialog.
  void run_command(unsigned id, std::function<void(Hwnd)> act) {
    // The action and the timer must be in place before the command is sent, because send_message
    // does not return until the modal dialog has closed. For the same reason the action may
    // capture the test's locals by reference.
    screen->act = std::move(act);
    set_timer(g_main_window, 7, 20);
    send_message(g_main_window, WM_COMMAND, id, 0);
    // Needed when the command opened no dialog, since the driver then never stopped the timer.
    kill_timer(g_main_window, 7);
  }
  void choose_file(const std::string& path) {
    // The path is captured by value because the hook outlives this call. It answers each later
    // file request too, until it is replaced or TearDown removes it.
    set_file_dialog_hook([this, path](const FileDialogRequest& r) -> std::optional<std::string> {
      requests.push_back(r);
      return path;
    });
  }

  // Declared first, so it is destroyed last, after the window and everything else that may use its
  // files.
  testsupport::TempInstall install;
  DialogDriver* screen = nullptr;
  std::unique_ptr<MainWindow> main;
  MessageBoxHook old_boxes;
  // Boxes caught by the hook, as "caption: text". This is a separate list from screen->boxes,
  // which the tests of refused player files read.
  std::vector<std::string> boxes;
  int box_answer = IDYES;
  std::vector<FileDialogRequest> requests;
};

TEST_F(PlayerDialogs, NewPlayerPreferencesChangeAValueAndSave) {
  std::string title, intro;
  bool menu_checked = false;
  run_command(2677, [&](Hwnd d) {
    title = window_text(d);
    intro = dialog_item_text(d, 1239);
    EXPECT_EQ(dialog_item_text(d, 2700), "5");
    EXPECT_EQ(dialog_item_text(d, 2697), "Auto-Prod Tolerance");
    // The key step: the field is selected and typed over.
    Hwnd edit = dialog_item(d, 2700);
    simulate_click(edit);
    // 0 to -1 selects the whole field, so typing replaces the "5" instead of adding to it.
    edit_set_selection(edit, 0, -1);
    simulate_typing(edit, "12");
    // "Has Not Moved" from the menu bar, and one throttle off.
    ASSERT_NE(window_menu(d), nullptr);
    EXPECT_TRUE(trigger_menu_item(window_menu(d), 2268));
    pump_pending();
    // Kept in a local because the dialog and its menu no longer exist when run_command returns.
    menu_checked = menu_item_state(window_menu(d), 2268) & MF_CHECKED;
    EXPECT_FALSE(menu_item_state(window_menu(d), 2251) & MF_CHECKED);
    simulate_click(dialog_item(d, 2710));
    pump_pending();
    EXPECT_TRUE(save_window_png(d, screenshot("player_preferences.png")));
    simulate_click(dialog_item(d, IDOK));
  });
  EXPECT_EQ(title, "Preferences For New Players");
  EXPECT_EQ(intro, "Please Set the Preferences Via The\r\nItems Below And The Menu Options Above.");
  EXPECT_TRUE(menu_checked);
  // A second object loads the file from disk, so the checks below show what was written and not
  // what the dialog held in memory.
  PlayerPrefs saved(PREFS_NEW_PLAYER_TEMPLATE, kNewPlayerPrefsName);
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.int_value(PROP_KEY_STEP_FACTOR), 12);
  // This comes from the menu choice 2268; the 12 above was typed, and the flag below was switched
  // off by the click on 2710.
  EXPECT_EQ(saved.int_value(PROP_Q_DEF_SORT), 7);
  EXPECT_FALSE(saved.flag(PROP_PAUSE_ENEMY_SIGHTINGS));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayerDialogs, TheViewersPreferencesHaveNoQueueMenusButKeepTheirValues) {
  // Both seeded values belong to the queue menus, which this dialog does not have. They have to
  // come through the save unchanged.
  testsupport::write_file(players() + "/QRVLGameViewer.qpp", "[QUEUE]\r\nPROP_Q_DEF_SORT=3\r\nPROP_Q_I_SLEEP=F\r\n");
  std::vector<std::string> popups;
  run_command(2678, [&](Hwnd d) {
    Hmenu bar = window_menu(d);
    for (int i = 0; i < menu_item_count(bar); ++i) popups.push_back(menu_item_text(bar, i, MF_BYPOSITION));
    // A state of -1 means that the menu has no such item, as distinct from an item without a check
    // mark.
    EXPECT_EQ(menu_item_state(bar, 2251), -1);
    // Zero is no hold time: the field keeps the lowest that works.
    set_dialog_item_text(d, 2711, "0");
    set_dialog_item_text(d, 2744, "-5");
    EXPECT_TRUE(save_window_png(d, screenshot("player_preferences_viewer.png")));
    button_click(dialog_item(d, IDOK));
  });
  EXPECT_EQ(popups, (std::vector<std::string>{"Toggles", "Sounds"}));
  PlayerPrefs saved(PREFS_GAME_VIEWER, kGameViewerPrefsName);
  ASSERT_TRUE(saved.load());
  EXPECT_EQ(saved.int_value(PROP_Q_DEF_SORT), 3);
  EXPECT_FALSE(saved.flag(PROP_Q_I_SLEEP));
  // The typed 0 is raised to the lower limit, which is looked up here so that the test follows a
  // change of the range. The -5 typed for the other time ends as 0.
  EXPECT_EQ(saved.int_value(PROP_LEFT_HOLD_TIME), pref_int_range(PROP_LEFT_HOLD_TIME).min);
  EXPECT_EQ(saved.int_value(PROP_PAUSE_ENEMY_TIME), 0);
}

TEST_F(PlayerDialogs, CancelKeepsTheFileAsItWas) {
  testsupport::write_file(players() + "/Ann.qpp", "[GENERAL]\r\nPROP_KEY_STEP_FACTOR=4\r\n");
  choose_file(players() + "/Ann.qpp");
  std::string title;
  run_command(2679, [&](Hwnd d) {
    title = window_text(d);
    set_dialog_item_text(d, 2700, "40");
    button_click(dialog_item(d, IDCANCEL));
  });
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Select Player Preferences File");
  // The name in the title is that of the chosen file without its extension.
  EXPECT_EQ(title, "Preferences For Ann");
  // Compared as raw text, so even a rewrite with the same value but more entries would fail.
  EXPECT_EQ(testsupport::read_file(players() + "/Ann.qpp"), "[GENERAL]\r\nPROP_KEY_STEP_FACTOR=4\r\n");
}

TEST_F(PlayerDialogs, StatisticsShowTheRankAndSwitchTheService) {
  {
    // The block ends the record's life before the command runs, so the dialog can only get the
    // figures from the saved file. A space in the name becomes an underscore there: "Red Baron" is
    // stored in Red_Baron.qpf.
    PlayerRecord r("Red Baron");
    r[PlayerRecord::GAMES_STARTED] = 12;
    r[PlayerRecord::GAMES_WON] = 7;
    r[PlayerRecord::CITIES_CONQUERED] = 31;
    r[PlayerRecord::RANK_POINTS] = 200000;
    r[PlayerRecord::SERVICE_BRANCH] = 0;
    ASSERT_TRUE(r.save());
  }
  choose_file(players() + "/Red_Baron.qpf");
  std::string title, headline, started, conquered, after_switch;
  run_command(2680, [&](Hwnd d) {
    title = window_text(d);
    headline = dialog_item_text(d, 1939);
    started = dialog_item_text(d, 1940);
    conquered = dialog_item_text(d, 1957);
    EXPECT_TRUE(save_window_png(d, screenshot("player_statistics.png")));
    // The title changes from "Gen." to "Adm." at once, while the dialog is still open.
    EXPECT_TRUE(trigger_menu_item(window_menu(d), 2753));
    pump_pending();
    after_switch = window_text(d);
    simulate_click(dialog_item(d, IDOK));
  });
  EXPECT_EQ(requests.at(0).title, "Select Player File To Load");
  EXPECT_EQ(title, "Data for Gen. Red Baron");
  EXPECT_EQ(headline, "General of the Army Red Baron");
  EXPECT_EQ(started, "12");
  EXPECT_EQ(conquered, "31");
  EXPECT_EQ(after_switch, "Data for Adm. Red Baron");
  // Read through a new record, which shows that the branch went from 0 to 1 in the file as well.
  EXPECT_EQ(PlayerRecord("Red Baron")[PlayerRecord::SERVICE_BRANCH], 1);
}

TEST_F(PlayerDialogs, DefaultPlayersAreReadFromPlayerFiles) {
  {
    PlayerRecord r("Ann Lee");
    ASSERT_TRUE(r.save());
  }
  choose_file(players() + "/Ann_Lee.qpf");
  // No driver is needed: the file hook answers the only question, and the command then returns
  // without a dialog.
  send_message(g_main_window, WM_COMMAND, 2681, 0);
  EXPECT_STREQ(get_string_property(PROP_DEF_PLY_NAME), "Ann Lee");
  send_message(g_main_window, WM_COMMAND, 2682, 0);
  EXPECT_STREQ(get_string_property(PROP_REMOTE_PNAME), "Ann Lee");
  // Emptying the store and loading it again leaves only what had reached the disk.
  reset_property_store();  // saved at once
  load_properties();
  EXPECT_STREQ(get_string_property(PROP_DEF_PLY_NAME), "Ann Lee");

  // A stored name that cannot name a file is refused with a box.
  testsupport::write_file(players() + "/odd.qpf", std::string("\0\0\0\x05../x\0", 9));
  // The file's content was built with an explicit length, because a plain C string would stop at
  // its first zero byte.
  choose_file(players() + "/odd.qpf");
  send_message(g_main_window, WM_COMMAND, 2681, 0);
  EXPECT_STREQ(get_string_property(PROP_DEF_PLY_NAME), "Ann Lee");
  ASSERT_EQ(screen->boxes.size(), 1u);
  EXPECT_NE(screen->boxes[0].find("cannot be used"), std::string::npos);

  // A file that holds no name changes nothing and says so.
  testsupport::write_file(players() + "/broken.qpf", std::string("\0\0\x10\0ab", 6));
  choose_file(players() + "/broken.qpf");
  send_message(g_main_window, WM_COMMAND, 2680, 0);
  send_message(g_main_window, WM_COMMAND, 2682, 0);
  EXPECT_STREQ(get_string_property(PROP_REMOTE_PNAME), "Ann Lee");
  // One box from the refused name before, plus one for each of the two commands just sent: 1 + 2 =
  // 3.
  ASSERT_EQ(screen->boxes.size(), 3u);
  EXPECT_NE(screen->boxes[1].find("No player name could be read from broken.qpf"), std::string::npos);
}

TEST_F(PlayerDialogs, APromotionIsShownInThePlayersColour) {
  char buffer[10001];
  std::string text;
  ColorRef background = 0;
  // Set by hand instead of through run_command, because the dialog is opened by a direct call and
  // not by a menu command.
  screen->act = [&](Hwnd d) {
    text = dialog_item_text(d, 1222);
    // A point near the corner, where the dialog's own background shows.
    background = window_pixel(d, 3, 3);
    EXPECT_EQ(window_text(d), "You Have Received A Promotion!");
    EXPECT_EQ(dialog_item_text(d, IDOK), "Great!");
    EXPECT_TRUE(save_window_png(d, screenshot("promotion.png")));
    simulate_click(dialog_item(d, IDOK));
  };
  set_timer(g_main_window, 7, 20);
  show_promotion_dialog(RESULT_WIN, true, 1200, buffer, rgb(30, 60, 150));
  kill_timer(g_main_window, 7);
  EXPECT_EQ(text, "Congratulations, your impressive victory\r\nearns a promotion to\r\nLieutenant Commander.\r\n");
  // The caller's buffer receives the same text that the dialog displays.
  EXPECT_EQ(std::string(buffer), text);
  EXPECT_EQ(background, rgb(30, 60, 150));
}

// ---- the colour organizer

class ColourOrganizerTest : public PlayerDialogs {
 protected:
  // Fills the program's list with the given number of sets and opens the organizer on it. In a
  // set, values 0 to 2 are the primary colour and 3 to 5 the secondary one. The seven samples
  // repeat after the seventh set.
  void open(int sets) {
    player_colors().clear();
    static constexpr int kPairs[][6] = {{200, 30, 30, 255, 255, 255}, {40, 60, 200, 255, 220, 0},
                                        {20, 140, 40, 0, 0, 0},       {230, 200, 40, 90, 40, 0},
                                        {140, 40, 160, 255, 255, 255}, {0, 150, 150, 20, 20, 80},
                                        {250, 130, 20, 60, 60, 60}};
    for (int i = 0; i < sets; ++i) {
      PlayerColorSet s;
      for (int k = 0; k < 6; ++k) s.values[k] = kPairs[i % 7][k];
      player_colors().push_back(s);
    }
    // The count is a property apart from the list, so the two are set together.
    set_int_property(PROP_NUMBER_PLY_COLORS, sets);
    // The organizer is modeless: the call returns with the dialog open, so the tests click it
    // directly without the driver.
    send_message(g_main_window, WM_COMMAND, 2672, 0);
    d = screen->colour_organizer_state().dialog;
    ASSERT_NE(d, nullptr);
    pump_pending();
  }
  ColourOrganizerState& state() { return screen->colour_organizer_state(); }
  void click(int id) {
    simulate_click(dialog_item(d, id));
    // Lets the dialog handle the click before the test looks at its state.
    pump_pending();
  }
  Hwnd d = nullptr;
};

TEST_F(ColourOrganizerTest, FourSetsShowFourRowsWithoutAScrollBar) {
  open(4);
  EXPECT_EQ(window_text(d), "Player Color Organizer");
  EXPECT_FALSE(is_visible(dialog_item(d, 2780)));
  for (int i = 0; i < 6; ++i) {
    // Control ids are a base plus the row, so with four sets rows 0 to 3 show and rows 4 and 5 are
    // hidden.
    EXPECT_EQ(is_visible(dialog_item(d, 2781 + i)), i < 4) << i;
    EXPECT_EQ(is_visible(dialog_item(d, 2811 + i)), i < 4) << i;
  }
  EXPECT_EQ(dialog_item_text(d, 2793), "Total Colors In Set: 4");
  EXPECT_EQ(dialog_item_text(d, 2784), "4");
  EXPECT_TRUE(save_window_png(d, screenshot("colour_organizer.png")));
  // Opening again brings back the same dialog.
  send_message(g_main_window, WM_COMMAND, 2672, 0);
  EXPECT_EQ(state().dialog, d);
  // A second dialog would have added another entry to this list.
  EXPECT_EQ(g_modeless_dialogs.size(), 1u);
  click(IDCANCEL);  // nothing changed: no question
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(state().dialog, nullptr);
  EXPECT_TRUE(g_modeless_dialogs.empty());
}

TEST_F(ColourOrganizerTest, SevenSetsScrollOneRowAndSwitchAsShown) {
  open(7);
  Hwnd bar = dialog_item(d, 2780);
  EXPECT_TRUE(is_visible(bar));
  // The range runs over set indexes 0 to 6 and a page is six rows, so the furthest top row is 6 -
  // 6 + 1 = 1. The page down below stops there, and the line down after it changes nothing.
  EXPECT_EQ(scroll_info(bar).max, 6);
  EXPECT_EQ(scroll_info(bar).page, 6);
  send_message(d, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LParam>(bar));
  EXPECT_EQ(state().top, 1);
  EXPECT_EQ(dialog_item_text(d, 2781), "2");
  send_message(d, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LParam>(bar));
  EXPECT_EQ(state().top, 1);
  send_message(d, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LParam>(bar));
  EXPECT_EQ(state().top, 0);

  // Copies, because the clicks below alter the working list.
  const PlayerColorSet third = state().sets[2], sixth = state().sets[5];
  click(2804 + 2);  // Select on row 2
  EXPECT_EQ(dialog_item_text(d, 2781 + 2), "* 3 *");
  click(2811 + 5);  // Switch on row 5
  // Switch exchanges the colours of the clicked row with those of the selected set.
  EXPECT_EQ(state().sets[2].values[0], sixth.values[0]);
  EXPECT_EQ(state().sets[5].values[0], third.values[0]);
  // The selection stays with the position, not the colours, so the selected set now holds what was
  // the sixth. "= Sel" on row 0 therefore copies the sixth set's colours.
  EXPECT_EQ(state().selected, 2);
  click(2817 + 0);  // "= Sel" on row 0
  EXPECT_EQ(state().sets[0].values[3], sixth.values[3]);

  // Store: the program list and its count take the working list.
  click(2802);  // Delete the selected set
  EXPECT_EQ(state().sets.size(), 6u);
  // Deleting clears the selection, and the six sets left fit the rows, so the bar goes too.
  EXPECT_EQ(state().selected, -1);
  EXPECT_FALSE(is_visible(bar));
  // Up to this click the edits touched only the dialog's working list. Once they are stored,
  // closing asks nothing.
  click(2800);
  EXPECT_EQ(get_int_property(PROP_NUMBER_PLY_COLORS), 6);
  EXPECT_EQ(player_colors()[0].values[3], sixth.values[3]);
  click(IDCANCEL);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ColourOrganizerTest, InsertSaveAndLoadAColourScheme) {
  open(3);
  click(2804);  // select the first
  // The new set goes in at the selected place: 3 sets become 4, and the former first moves to
  // index 1.
  click(2801);  // Insert: a white-and-black set first
  ASSERT_EQ(state().sets.size(), 4u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(state().sets[0].values[k], k < 3 ? 255 : 0);
  // Kept as a copy, since Load File below replaces the working list.
  const std::vector<PlayerColorSet> saved = state().sets;

  const std::string scheme = install.path("Data/colors/mine.qsc");
  choose_file(scheme);
  click(2810);  // Save File
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(requests[0].title, "Enter Color Scheme To Save");
  std::vector<PlayerColorSet> back;
  // Reads the file into a list of its own, so the comparison does not pass through the dialog.
  read_player_colors(back, scheme.c_str());
  ASSERT_EQ(back.size(), saved.size());
  for (std::size_t i = 0; i < back.size(); ++i)
    for (int k = 0; k < 6; ++k) EXPECT_EQ(back[i].values[k], saved[i].values[k]);

  // Load File replaces the working list with the file's.
  testsupport::write_file(install.path("Data/colors/two.qsc"),
                          "[PLY_COLORS]\r\nPROP_NUMBER_PLY_COLORS=2\r\nPROP_PLY_P_1=[1][2][3][4][5][6]\r\n");
  choose_file(install.path("Data/colors/two.qsc"));
  click(2823);
  // The file's count decides the size: it says 2 but has an entry for the first set alone, and the
  // second is filled with the default.
  ASSERT_EQ(state().sets.size(), 2u);
  EXPECT_EQ(state().sets[0].values[5], 6);
  EXPECT_EQ(state().sets[1].values[0], 255);  // a missing entry: white on black
  EXPECT_EQ(dialog_item_text(d, 2793), "Total Colors In Set: 2");

  // Closing with changes not stored asks; "No" keeps the dialog.
  box_answer = IDNO;
  click(IDCANCEL);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("not currently stored"), std::string::npos);
  EXPECT_EQ(state().dialog, d);
  box_answer = IDYES;
  click(IDCANCEL);
  EXPECT_EQ(state().dialog, nullptr);
}

// Uses no fixture, so the program's list and its count are saved here and restored at the end by
// hand.
TEST(ColourSets, StoredSetsColourTheFirstPlayersOfAGame) {
  std::vector<PlayerColorSet>& program = player_colors();
  const std::vector<PlayerColorSet> kept = program;
  const int kept_count = get_int_property(PROP_NUMBER_PLY_COLORS);
  // Three sets with a count of 2, so that the count and the list's length can be told apart.
  program.assign(3, PlayerColorSet{});
  program[0].values[0] = 10;
  program[1].values[5] = 300;  // kept inside a byte
  set_int_property(PROP_NUMBER_PLY_COLORS, 2);
  GamePlayInterface game;
  game.m_players.resize(4);
  game.m_players[2].m_primary_color = SeatColor{1, 2, 3};
  apply_player_color_sets(game);
  EXPECT_EQ(game.m_players[0].m_primary_color.red, 10);
  // 300 is limited to 255; cut down to its low byte it would have become 44.
  EXPECT_EQ(game.m_players[1].m_secondary_color.blue, 255);
  // program[2] exists and is all zero, but the count of 2 covers only players 0 and 1, so this
  // player keeps the colour it had.
  EXPECT_EQ(game.m_players[2].m_primary_color.red, 1);  // beyond the stored count
  // program is a reference, so this writes the saved sets back into the global list.
  program = kept;
  set_int_property(PROP_NUMBER_PLY_COLORS, kept_count);
}

}  // namespace
