// The main menu: its banner typing the introduction, quotations and hints, a
// click on the banner opening the help page of what it shows, coming back to
// the main menu, the one-time tutorial offer, the About box, and pictures of it all.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/mt_random.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "shell/dialog_toolkit.h"
#include "shell/help.h"
#include "shell/main_menu.h"
#include "shell/map_view.h"
#include "shell/program.h"
#include "shell/tutorials.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

// An installation with the real help pages and title picture, settings loaded.
class MainMenuTest : public ::testing::Test {
 protected:
  // Files are put in place before the settings load. The property store is reset first, so values
  // changed by an earlier test do not carry over.
  void SetUp() override {
    const fs::path source = fs::path(QUORVALE_SOURCE_DIR) / "Data";
    fs::copy(source / "help", fs::path(install.data()) / "help", fs::copy_options::recursive);
    fs::copy_file(source / "help.ini", fs::path(install.data()) / "help.ini");
    // The temporary installation may already hold a picture of this name, and copy_file without
    // this option reports an existing target as an error.
    fs::copy_file(source / "bitmaps/titles/Title4.bmp", fs::path(install.data()) / "bitmaps/titles/Title4.bmp",
                  fs::copy_options::overwrite_existing);
    reset_property_store();
    load_properties();
    load_texts();
    register_shell_dialog_templates();
    create_color_scheme();
    // The offer is made once per run and these tests share one process, so without this a later
    // test could find it already used up.
    reset_tutorial_offer_for_tests();
    // A fixed seed makes random picks repeat from run to run; the tests still read the chosen
    // index instead of assuming it.
    mt_seed2(7);
    // Records the page address instead of opening it. The hook captures the fixture, so TearDown
    // has to put the old one back.
    old_hook = set_shell_open_hook([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
  }
  // The main window goes first. The About box outlives the menus, so it needs its own call, and
  // the colour scheme is deleted after the windows.
  void TearDown() override {
    main.reset();
    destroy_about_box();
    close_tutorial_windows();
    set_shell_open_hook(old_hook);
    delete_color_scheme();
  }
  // The main menu on the program's main window, activated as at start-up.
  MainMenu* start(int width = 640, int height = 480) {
    auto* menu = new MainMenu;
    main = std::make_unique<shelltest::MainWindow>(menu);
    move_window(g_main_window, 0, 0, width, height);
    // Activation creates the banner, so its window and timer exist from here on.
    EXPECT_EQ(menu->activate(), 0);
    // The tests step the banner themselves: its timer goes before anything is
    // dispatched, or a slow machine's first pump would take a step.
    EXPECT_NE(banner_state().window, nullptr);
    kill_timer(banner_state().window, TIMER_BANNER);
    show_window(g_main_window, SW_SHOW);
    pump_pending();
    return menu;
  }
  // Builds the expected address from the topic through the help functions, so the tests compare
  // topics and not fixed paths.
  std::string page_url(int topic) {
    std::string error;
    return help_page_url(help_file_for_topic(topic), error);
  }

  // Declared first and so destroyed last: the files outlast the window and the menu.
  testsupport::TempInstall install;
  std::unique_ptr<shelltest::MainWindow> main;
  std::vector<std::string> opened;
  ShellOpenHook old_hook;
};

std::string shown_text() { return dialog_item_text(banner_state().window, IDC_BANNER_TEXT); }

// Steps until the current text is all shown; the steps taken.
int type_out(Hwnd banner) {
  int steps = 0;
  // The limit turns a banner that never reaches its pause into a failed check instead of an
  // endless loop.
  while (banner_state().ticker != BANNER_PAUSE && steps < 300) {
    banner_step(banner);
    ++steps;
  }
  return steps;
}

// Walks the whole cycle by hand: start, introduction, pause, quotation, pause, hint, pause and
// quotation again. ticker names what the next step will do, not what is on screen.
TEST_F(MainMenuTest, TheBannerTypesTheIntroductionThenAlternatesQuotationsAndHints) {
  start();
  Hwnd banner = banner_state().window;
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner_state().ticker, BANNER_START);
  EXPECT_EQ(banner_state().interval, kBannerTick);

  banner_step(banner);  // start: a blank line of spaces
  // One less than the buffer size leaves room for the terminating zero.
  EXPECT_EQ(shown_text(), std::string(kBannerBufferSize - 1, ' '));
  EXPECT_EQ(banner_state().ticker, BANNER_INTRO);
  EXPECT_EQ(banner_state().help_topic, 300);

  const std::string intro = banner_introduction();
  // Step n shows the first n characters, and the step that types the last one already moves ticker
  // to the pause.
  for (std::size_t n = 1; n <= intro.size(); ++n) {
    banner_step(banner);
    ASSERT_EQ(shown_text(), intro.substr(0, n)) << "after " << n << " ticks";
  }
  EXPECT_EQ(banner_state().ticker, BANNER_PAUSE);
  EXPECT_EQ(banner_state().interval, kBannerTick);

  // The pause keeps the whole text for seven seconds; a quotation comes first.
  banner_step(banner);
  EXPECT_EQ(shown_text(), intro);
  // The pause step sets the long interval and picks the next text, but leaves the old one on
  // screen. That is why ticker already says quotation while the introduction still shows.
  EXPECT_EQ(banner_state().interval, kBannerPause);
  EXPECT_EQ(banner_state().ticker, BANNER_QUOTATION);
  const int quotation = banner_state().index;
  ASSERT_GE(quotation, 0);
  ASSERT_LT(quotation, kBannerQuotationCount);
  // One step types one character, so the number of steps equals the length of the text.
  EXPECT_EQ(type_out(banner), static_cast<int>(std::strlen(banner_quotation(quotation))));
  EXPECT_EQ(shown_text(), banner_quotation(quotation));

  banner_step(banner);
  EXPECT_EQ(banner_state().ticker, BANNER_HINT);
  const int hint = banner_state().index;
  ASSERT_LT(hint, kBannerHintCount);
  type_out(banner);
  EXPECT_EQ(shown_text(), banner_hint(hint));
  // Hints have help topics of their own, counted from 300 by index.
  EXPECT_EQ(banner_state().help_topic, 300 + hint);
  banner_step(banner);
  EXPECT_EQ(banner_state().ticker, BANNER_QUOTATION);
}

TEST(BannerTexts, EveryTextFitsTheBufferAndTheHintsAreNumberedInOrder) {
  std::vector<std::string> all = {banner_introduction()};
  for (int i = 0; i < kBannerQuotationCount; ++i) all.push_back(banner_quotation(i));
  for (int i = 0; i < kBannerHintCount; ++i) {
    all.push_back(banner_hint(i));
    // The printed number is one more than the index: the text at index 3 must contain "Hint # 4:".
    EXPECT_NE(all.back().find("Hint # " + std::to_string(i + 1) + ":"), std::string::npos);
  }
  for (const std::string& text : all) {
    EXPECT_FALSE(text.empty());
    // Strictly less, because the terminating zero needs a place in the buffer too.
    EXPECT_LT(text.size(), static_cast<std::size_t>(kBannerBufferSize)) << text;
  }
  // The index just past the end gives an empty string rather than reading beyond the table.
  EXPECT_STREQ(banner_quotation(kBannerQuotationCount), "");
}

TEST_F(MainMenuTest, ClickingTheBannerOpensTheHelpPageOfWhatItShows) {
  start();
  Hwnd banner = banner_state().window;
  banner_step(banner);
  banner_step(banner);  // the introduction's first letter
  simulate_click(dialog_item(banner, IDC_BANNER_TEXT));
  // The click is handled while messages are pumped, so the test waits for the result instead of
  // checking at once.
  ASSERT_TRUE(shelltest::pump_until([&] { return !opened.empty(); }));
  EXPECT_EQ(opened.back(), page_url(300));

  // Hint 4 is index 3: topic 303, also by a right click.
  banner_state().ticker = BANNER_HINT;
  // Setting ticker and index directly jumps to a chosen hint without typing through the texts
  // before it.
  banner_state().index = 3;
  banner_step(banner);
  EXPECT_EQ(banner_state().help_topic, 303);
  // This click lands on the banner window itself, the earlier one on its text control; both have
  // to lead to the help page.
  simulate_click(banner, {20, 20}, MouseButton::Right);
  ASSERT_TRUE(shelltest::pump_until([&] { return opened.size() == 2; }));
  EXPECT_EQ(opened.back(), page_url(303));
  // If both topics shared a page, the checks above could not tell a right topic from a stale one.
  EXPECT_NE(page_url(303), page_url(300));
}

TEST_F(MainMenuTest, ComingBackToTheMainMenuMakesANewBannerThatStartsWithTheIntroduction) {
  MainMenu* first = start();
  Hwnd old_banner = banner_state().window;
  // Moves the old banner well into its introduction, so a new one that continued from there would
  // be noticed.
  for (int i = 0; i < 20; ++i) banner_step(old_banner);
  Hwnd about = about_box();
  ASSERT_NE(about, nullptr);

  auto* second = new MainMenu;
  // The old menu is not deleted inside this call but later, when its message is handled, so its
  // clean-up runs after the new banner exists and must not clear the shared banner state.
  first->switch_to(second);
  // The first menu is deleted when the switch message arrives; the new banner stays.
  ASSERT_TRUE(shelltest::pump_until([] { return g_retired_screen == nullptr; }));
  EXPECT_FALSE(is_window(old_banner));
  Hwnd banner = banner_state().window;
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(is_window(banner));
  EXPECT_EQ(second->banner(), banner);
  EXPECT_EQ(about_box(), about);  // the About box lives for the run
  EXPECT_EQ(banner_state().ticker, BANNER_START);
  // This menu was not activated through start(), so its banner timer is still running and has to
  // be stopped before stepping by hand.
  kill_timer(banner, TIMER_BANNER);
  banner_step(banner);
  banner_step(banner);
  // Of the two steps, the first blanks the line and the second types one letter.
  EXPECT_EQ(shown_text(), std::string(banner_introduction(), 1));
  EXPECT_EQ(window_menu(g_main_window), second->menu());
}

TEST_F(MainMenuTest, TheTutorialsAreOfferedOnlyAfterTheFirstMainMenuOfARun) {
  install.write("Data/help/tutorials/offer.qtu", "Offered\nOne page\nTUT_END\n");
  set_bool_property(PROP_TUTORIAL_SHOW, true);
  MainMenu* first = start();
  // The offer counts as made on activation, although the chooser window comes up later.
  EXPECT_TRUE(tutorial_offer_made());
  ASSERT_TRUE(shelltest::pump_until([] { return tutorial_chooser() != nullptr; }, 6000));
  // With the first chooser gone, one that appears after the switch could come only from a second
  // offer.
  destroy_window(tutorial_chooser());

  first->switch_to(new MainMenu);
  // Waiting for something not to happen proves it only if the wait is longer than the offer's
  // delay; keep this limit above that delay if it changes.
  EXPECT_FALSE(shelltest::pump_until([] { return tutorial_chooser() != nullptr; }, 3500));
}

// The tutorial file is present here as well, so the switched-off property is what holds the offer
// back.
TEST_F(MainMenuTest, TheOfferIsNotMadeWhenTheUserSwitchedItOff) {
  install.write("Data/help/tutorials/offer.qtu", "Offered\nOne page\nTUT_END\n");
  set_bool_property(PROP_TUTORIAL_SHOW, false);
  start();
  EXPECT_FALSE(shelltest::pump_until([] { return tutorial_chooser() != nullptr; }, 3500));
}

TEST_F(MainMenuTest, AMissingTitlePictureFailsTheActivationWithTheFileNamed) {
  set_string_property(PROP_SPLASH_SCREEN_FILE, install.path("Data/bitmaps/titles/none.bmp").c_str());
  // The main window needs a current screen, but the menu under test is the separate local probe,
  // whose override collects the error box.
  auto* screen = new shelltest::RecordingScreen;
  main = std::make_unique<shelltest::MainWindow>(screen);
  // The box goes through the screen that is current; the menu is asked to activate.
  struct Probe : MainMenu {
    std::vector<std::string> boxes;
    int message_box(const char* text, const char* caption, unsigned) override {
      boxes.push_back(std::string(caption) + ": " + text);
      return 1;
    }
  } probe;
  // Activation reports failure as 1, where start() expects 0.
  EXPECT_EQ(probe.activate(), 1);
  ASSERT_EQ(probe.boxes.size(), 1u);
  // Caption and text are joined with a colon and a space, so the blank before the colon belongs to
  // the caption.
  EXPECT_EQ(probe.boxes[0], "Graphics Error : File Not Found " + install.path("Data/bitmaps/titles/none.bmp"));
}

TEST_F(MainMenuTest, TheAboutBoxShowsTheVersionAndHidesOnItsButton) {
  start();
  // Sends the menu command straight to the main window, without going through the menu.
  send_message(g_main_window, WM_COMMAND, 2923, 0);
  Hwnd about = about_box();
  ASSERT_NE(about, nullptr);
  pump_pending();
  EXPECT_TRUE(is_visible(about));
  EXPECT_EQ(window_text(about), "About Quorvale");
  EXPECT_EQ(dialog_item_text(about, IDC_ABOUT_VERSION), "Version 4.003 : (build # 004D) - Apr  1 2005");
  EXPECT_EQ(dialog_item_text(about, IDOK), "Great! Let's Play!");
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(make_directories(folder));
  EXPECT_TRUE(save_window_png(about, join_path(folder, "about_box.png")));
  simulate_click(dialog_item(about, IDOK));
  ASSERT_TRUE(shelltest::pump_until([&] { return !is_visible(about); }));
  // The button hides the box and does not destroy it, so the same window can be shown again.
  EXPECT_EQ(about_box(), about);
}

// The screens above the shell answer their menu items through the table.
int g_handled = 0;
// The handler lambda captures nothing and reports through these globals; the pointer shows that it
// was given the very menu whose item was chosen.
MainMenuBase* g_handled_by = nullptr;

TEST_F(MainMenuTest, AMenuItemGoesToTheHandlerItsScreenRegistered) {
  MainMenu* menu = start();
  set_main_menu_command(172, [](MainMenuBase& m) {
    ++g_handled;
    g_handled_by = &m;
  });
  ASSERT_TRUE(trigger_menu_item(menu->menu(), 172));
  pump_pending();
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(g_handled_by, menu);
  // Taken back: the item does nothing again.
  set_main_menu_command(172, nullptr);
  EXPECT_EQ(main_menu_command(172), nullptr);
  // The result is not checked here; what counts is that the number of handled calls stays at 1.
  trigger_menu_item(menu->menu(), 172);
  pump_pending();
  EXPECT_EQ(g_handled, 1);
}

TEST_F(MainMenuTest, TheMainMenuShowsItsPictureBannerAndStatusLine) {
  MainMenu* menu = start(800, 600);
  Hwnd banner = banner_state().window;
  banner_step(banner);
  for (int i = 0; i < 30; ++i) banner_step(banner);  // the introduction part typed
  // Asks for a repaint, so the pixels read below show the text typed so far.
  invalidate(g_main_window);
  pump_pending();
  ASSERT_NE(menu->status_line(), nullptr);
  EXPECT_EQ(window_text(menu->status_line()),
            "QRVL - Version 4.003 : (build # 004D) - Apr  1 2005\r\n"
            "Play > Setup New Game starts a game; Help > Tutorials shows how to play.");
  // The banner takes the height of the status bar band, so the two values of 78 must change
  // together.
  EXPECT_EQ(g_map_bands.status_bar_height, 78);
  const Rect b = window_rect(banner);
  EXPECT_EQ(b.width(), client_rect(g_main_window).width());
  EXPECT_EQ(b.height(), 78);
  // The banner's own colours, and the picture below it.
  EXPECT_EQ(window_pixel(g_main_window, 2, 2), rgb(32, 0, 85));
  EXPECT_NE(window_pixel(g_main_window, 400, 300), rgb(0, 0, 0));
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(make_directories(folder));
  EXPECT_TRUE(save_window_png(g_main_window, join_path(folder, "main_menu.png")));
}

// Uses the tutorials copied with the help folder in SetUp, so shipping fewer than three, or
// another first one, changes the result.
TEST_F(MainMenuTest, TheShippedTutorialsInTheChooserAndTheViewer) {
  start();
  open_tutorials();
  Hwnd chooser = tutorial_chooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_GE(list_box_count(dialog_item(chooser, IDC_TUTORIAL_LIST)), 3);
  pump_pending();
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(make_directories(folder));
  EXPECT_TRUE(save_window_png(chooser, join_path(folder, "tutorial_chooser.png")));
  list_box_set_cur_sel(dialog_item(chooser, IDC_TUTORIAL_LIST), 0);
  simulate_click(dialog_item(chooser, IDOK));
  ASSERT_TRUE(shelltest::pump_until([] { return tutorial_viewer() != nullptr; }));
  // The viewer's OK button turns to the next page instead of closing, as the title checked below
  // shows.
  simulate_click(dialog_item(tutorial_viewer(), IDOK));
  pump_pending();
  EXPECT_EQ(window_text(tutorial_viewer()), "Your First Game     Page 2");
  EXPECT_TRUE(save_window_png(tutorial_viewer(), join_path(folder, "tutorial_viewer.png")));
}

TEST_F(MainMenuTest, TheRemoteClientMenuHasItsOwnMenuAndStatusLine) {
  // start() builds a plain MainMenu, so this screen is put on the main window by hand.
  auto* menu = new RemoteClientMainMenu;
  main = std::make_unique<shelltest::MainWindow>(menu);
  ASSERT_EQ(menu->activate(), 0);
  EXPECT_EQ(window_menu(g_main_window), menu->menu());
  // Cuts the status text at its first carriage return, so one line is compared and the rest may
  // change freely.
  EXPECT_EQ(menu->status_text().substr(0, menu->status_text().find('\r')),
            "QRVL Remote Client  - Version 4.003 : (build # 003P) - Mar 30 2005");
}

}  // namespace
