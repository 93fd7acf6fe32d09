// Every dialog template of every screen, registered as the program registers
// them: each builds headless with unique control ids, keeps its controls inside
// it without covering each other, fits its captions, leaves dialog_<id>.png in
// the build tree's screenshots folder (and a dialog whose pages share one place
// dialog_<id>_page<N>.png per page, checked as shown), and opens wholly on the
// screen over the first start's small main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "shell/dialog_pages.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "tests/support/dialog_checks.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;

using dialogchecks::plain_proc;

class EveryDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The set-up library's start-up has registered every screen's templates;
    // the program's start adds the shell's.
    register_shell_dialog_templates();
    load_properties();
    load_texts();
    delete_color_scheme();
    create_color_scheme();
  }
  void TearDown() override { delete_color_scheme(); }

  testsupport::TempInstall install;
};

// Dialogs whose pages share one place: their screens register the pages they
// show, and each page is laid out as shown.
const std::set<int> kPaged = {108, 136, 137, 150, 170, 171, 2287, 2288};
// Dialogs that show some controls in place of others: for each way the screen
// shows it, the controls it hides.
const std::map<int, std::vector<std::vector<int>>> kModes = {
    {139, {{1339, 3}, {1253, 1254, 1, 2300}}},  // a group's production, one unit's
    {258, {{1940}, {1939}}},                    // a number, a text
};

std::vector<std::string> overlaps_as_shown(Hwnd d, int id) {
  auto modes = kModes.find(id);
  if (modes == kModes.end()) return dialogchecks::layout_faults(d);
  std::vector<std::string> faults;
  for (const std::vector<int>& hidden : modes->second) {
    for (int c : hidden) show_window(dialog_item(d, c), SW_HIDE);
    for (const std::string& f : dialogchecks::layout_faults(d)) faults.push_back(f);
    for (int c : hidden) show_window(dialog_item(d, c), SW_SHOW);
  }
  return faults;
}

std::string text_of(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

TEST_F(EveryDialog, EachScreensTemplatesAreRegisteredAtStart) {
  // A few of each screen library: the play client, the set-up screen and
  // remote connection, the viewer, the map editor and the database editors.
  for (int id : {125, 126, 139, 164, 167, 168, 169, 236, 268, 2838, 136, 137, 150, 170, 233, 234, 241, 2287, 2288,
                 255, 256, 108, 120, 253})
    EXPECT_NE(find_dialog_template(id), nullptr) << "dialog " << id;
}

TEST_F(EveryDialog, EachBuildsLaysOutAndRenders) {
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(make_directories(folder));
  const std::vector<const DialogTemplate*> templates = registered_dialog_templates();
  ASSERT_GT(templates.size(), 60u);
  for (const DialogTemplate* t : templates) {
    SCOPED_TRACE("dialog " + std::to_string(t->id));
    for (int id : dialogchecks::repeated_ids(*t)) ADD_FAILURE() << "control id " << id << " twice";
    dialogchecks::Built built = dialogchecks::build_as_shown(*t);
    Hwnd d = built.dialog;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(child_windows(d).size(), t->controls.size()) << "a control's class is unknown";
    show_window(d, SW_SHOW);
    pump_pending();
    const std::vector<DialogPage> pages = dialog_pages(t->id);
    EXPECT_EQ(!pages.empty(), kPaged.count(t->id) == 1) << "pages registered";
    if (!pages.empty()) {
      // All pages at once: each control stays inside.
      const Rect inside = client_rect(d);
      for (const dialogchecks::Placed& c : dialogchecks::placed_controls(d))
        EXPECT_TRUE(dialogchecks::contains(inside, c.rect)) << c.name << " leaves the dialog";
    } else {
      for (const std::string& fault : overlaps_as_shown(d, t->id)) ADD_FAILURE() << fault;
    }
    for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
    const std::string name = "dialog_" + std::to_string(t->id);
    const std::string png = join_path(folder, name + ".png");
    EXPECT_TRUE(save_window_png(built.picture(), png));
    EXPECT_TRUE(path_exists(png));
    // Each page as its screen shows it: only its controls, with their captions.
    set_dialog_page_captions(t->id, d);
    for (std::size_t n = 0; n < pages.size(); ++n) {
      SCOPED_TRACE("page " + std::to_string(n + 1) + " (" + pages[n].name + ")");
      for (Hwnd c : child_windows(d)) show_window(c, SW_HIDE);
      for (int id : pages[n].controls) {
        Hwnd c = dialog_item(d, id);
        EXPECT_NE(c, nullptr) << "the page shows control " << id << ", which the dialog has not";
        if (c) show_window(c, SW_SHOW);
      }
      pump_pending();
      for (const std::string& fault : dialogchecks::layout_faults(d)) ADD_FAILURE() << fault;
      for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
      const std::string page_png = join_path(folder, name + "_page" + std::to_string(n + 1) + ".png");
      EXPECT_TRUE(save_window_png(built.picture(), page_png));
    }
    built.destroy();
  }
}

// The first start's main window is 600 x 580 at the screen's corner; every
// dialog opened over it, or moved by its screen, lies wholly on the screen.
TEST_F(EveryDialog, EachOpensWhollyOnTheScreenOverTheFirstStartsWindow) {
  static const bool registered = [] {
    WindowClass wc;
    wc.name = "SmallMain";
    wc.proc = default_window_proc;
    return register_window_class(wc);
  }();
  ASSERT_TRUE(registered);
  Hwnd main = create_window("SmallMain", "Quorvale", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 580, nullptr);
  ASSERT_NE(main, nullptr);
  pump_pending();
  const Rect screen = work_area(Point{0, 0});
  for (const DialogTemplate* t : registered_dialog_templates()) {
    if (t->style & WS_CHILD) continue;
    SCOPED_TRACE("dialog " + std::to_string(t->id));
    Hwnd d = create_dialog(*t, main, plain_proc, 0);
    ASSERT_NE(d, nullptr);
    show_window(d, SW_SHOW);
    pump_pending();
    const Rect r = window_rect(d);
    const bool fits = r.width() <= screen.width() && r.height() <= screen.height();
    if (fits) {
      EXPECT_TRUE(dialogchecks::contains(screen, r)) << text_of(r) << " leaves the screen " << text_of(screen);
    } else {
      EXPECT_TRUE(r.left == screen.left && r.top == screen.top) << text_of(r) << " larger than " << text_of(screen);
    }
    // Moved by its screen past the corner, it comes back.
    move_window(d, -40, screen.bottom - 10, r.width(), r.height());
    pump_pending();
    const Rect moved = window_rect(d);
    if (fits) {
      EXPECT_TRUE(dialogchecks::contains(screen, moved)) << text_of(moved) << " leaves the screen " << text_of(screen);
    }
    destroy_window(d);
  }
  destroy_window(main);
}

}  // namespace
