// The layout checks that every dialog template passes (tests/dialogs runs them
// over every screen's templates) find what they look for.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "platform/core/files.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "settings/settings_loader.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/dialog_checks.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using dialogchecks::clipped_texts;
using dialogchecks::layout_faults;

using dialogchecks::plain_proc;

// The checks themselves find what they look for.
TEST(DialogTemplates, TheLayoutChecksFindOverlapsStrayControlsAndClippedTexts) {
  // After class and id come x, y, width and height. The frame spans x 5 to 105, so Edit 12, from
  // 80 to 120, crosses its edge. Button 14 ends at 150 + 40 = 190 in a dialog 160 wide.
  static constexpr DialogControl kBad[] = {
      {"Button", 10, 5, 5, 100, 40, BS_GROUPBOX, "Frame"},
      {"Edit", 11, 12, 18, 40, 12, 0, ""},                                  // inside the frame: fine
      {"Edit", 12, 80, 30, 40, 12, 0, ""},                                  // half out of the frame
      {"Static", 13, 130, 5, 20, 8, SS_LEFT, "A caption far too long"},    // clipped
      {"Button", 14, 150, 60, 40, 14, BS_OWNERDRAW, "Button"},             // leaves the dialog
      {"Button", 15, 5, 60, 30, 14, BS_AUTOCHECKBOX, "Check this box"},     // clipped beside its mark
      {"SysTabControl32", 16, 5, 80, 150, 46, 0, ""},
      {"Edit", 17, 10, 104, 40, 12, 0, ""},                                 // on the tab's page: fine
      {"Edit", 18, 10, 81, 40, 8, 0, ""},                                   // over the tabs
  };
  static constexpr DialogTemplate kBadTemplate{9999, 160, 130, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION, "Bad",
                                               kBad};
  Hwnd d = create_dialog(kBadTemplate, nullptr, plain_proc, 0);
  ASSERT_NE(d, nullptr);
  // The template can't hold tabs, so they are inserted here. Edit 18 starts one unit below the top
  // of the tab control, where the tabs lie, and Edit 17 lies 24 below it, on the page.
  tab_insert_item(dialog_item(d, 16), 0, "First");
  tab_insert_item(dialog_item(d, 16), 1, "Second");
  show_window(d, SW_SHOW);
  // Lets the messages from showing the dialog run before anything is measured.
  pump_pending();
  const std::vector<std::string> layout = layout_faults(d);
  const std::vector<std::string> clipped = clipped_texts(d);
  // Faults are matched by class and id within a longer text, so the exact wording and coordinates
  // stay free.
  auto mentions = [](const std::vector<std::string>& faults, const std::string& what) {
    return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(what) != std::string::npos; });
  };
  // The exact count catches false alarms too: the two clipped controls, 13 and 15, must not appear
  // as layout faults.
  EXPECT_EQ(layout.size(), 3u) << testing::PrintToString(layout);
  EXPECT_TRUE(mentions(layout, "Edit 12")) << testing::PrintToString(layout);
  EXPECT_TRUE(mentions(layout, "Button 14 \"Button\" at")) << testing::PrintToString(layout);
  EXPECT_TRUE(mentions(layout, "Edit 18")) << testing::PrintToString(layout);
  EXPECT_FALSE(mentions(layout, "Edit 11"));
  EXPECT_FALSE(mentions(layout, "Edit 17"));
  EXPECT_TRUE(mentions(clipped, "Static 13")) << testing::PrintToString(clipped);
  EXPECT_TRUE(mentions(clipped, "Button 15")) << testing::PrintToString(clipped);
  // The frame's short caption fits, so a group box isn't reported merely for having a text.
  EXPECT_FALSE(mentions(clipped, "Button 10"));
  destroy_window(d);
}

}  // namespace
