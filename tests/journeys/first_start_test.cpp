// First start: a new user starts the program, is offered the tutorials, reads
// one page by page, and opens a help topic from the Help menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "shell/program.h"
#include "shell/tutorials.h"
#include "tests/journeys/journey.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using journeys::Journey;

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Journeys, AFirstStartOffersTheTutorialsReadsOneAndOpensAHelpTopic) {
  Journey j("first_start");
  std::string menu_text;
  j.step("main_menu", [] { return g_main_window && window_menu(g_main_window) && is_visible(g_main_window); },
         [&] { menu_text = menu_item_text(window_menu(g_main_window), 106); });
  // A new user is offered the tutorials on the first main menu of the run.
  int tutorials = 0;
  j.step("tutorial_offer", [] { return tutorial_chooser() != nullptr && is_visible(tutorial_chooser()); },
         [&] {
           j.picture(tutorial_chooser(), "02_tutorial_chooser.png");
           Hwnd list = dialog_item(tutorial_chooser(), IDC_TUTORIAL_LIST);
           tutorials = list_box_count(list);
           // The first title, as a click on its row picks it.
           simulate_click(list, {30, 6});
           simulate_click(dialog_item(tutorial_chooser(), IDOK));
         });
  std::vector<std::string> titles;
  j.step("tutorial_page_1", [] { return tutorial_viewer() != nullptr && ends_with(window_text(tutorial_viewer()), "Page 1"); },
         [&] {
           // Next until the last page says Done, with a picture of each page.
           Hwnd viewer = tutorial_viewer();
           for (int page = 1; page < 40 && dialog_item_text(viewer, IDOK) != "Done"; ++page) {
             titles.push_back(window_text(viewer));
             simulate_click(dialog_item(viewer, IDOK));
             pump_pending();
             j.picture(viewer, "03_tutorial_page_" + std::to_string(page + 1) + ".png");
           }
           titles.push_back(window_text(viewer));
           simulate_click(dialog_item(viewer, IDOK));
         });
  j.step("tutorial_done", [] { return tutorial_viewer() == nullptr; },
         [] { journeys::choose_menu_item(2879); });
  j.step("help_topic", [&] { return !j.opened.empty(); }, nullptr);
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_EQ(menu_text, "Setup New Game");
  EXPECT_GE(tutorials, 3);
  ASSERT_GE(titles.size(), 2u);
  EXPECT_TRUE(ends_with(titles[0], "Page 1"));
  EXPECT_TRUE(ends_with(titles[1], "Page 2"));
  // The topic resolves to a page of the installation that exists.
  ASSERT_EQ(j.opened.size(), 1u);
  const std::string prefix = "file://";
  ASSERT_EQ(j.opened[0].rfind(prefix, 0), 0u) << j.opened[0];
  const std::string page = j.opened[0].substr(prefix.size());
  EXPECT_NE(page.find("/Data/help/"), std::string::npos) << page;
  ASSERT_TRUE(std::filesystem::exists(page)) << page;
  EXPECT_NE(testsupport::read_file(page).find("<title>"), std::string::npos);
}

}  // namespace
