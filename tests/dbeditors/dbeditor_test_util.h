// What the database screens' tests share: an installation with the default
// databases, the program's main window on a screen, answered message boxes and
// file dialogs, and steps that run from a timer while a modal dialog waits.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbeditors/install.h"
#include "dbeditors/list_pad.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/temp_install.h"

namespace dbtest {

// Steps run one after another from a timer; a step answers false to be tried
// again on the next tick. A step may open a nested modal loop; the following
// steps then run inside it.
class Steps {
 public:
  Steps();
  ~Steps();
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;
  void start(std::vector<std::function<bool()>> steps);
  bool finished() const;

 private:
  plat::Hwnd m_window = nullptr;
};

// Picks the combo item whose text starts so and tells the dialog, as choosing
// it in the open list does.
void choose(plat::Hwnd dialog, int id, const std::string& prefix);

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The screen on the program's main window, activated.
  void start(ClientBase* screen, int width = 960, int height = 640);
  // A menu command of the main window, as choosing it in the menu bar does.
  void command(unsigned id);
  // A menu command that asks for a new database folder (New, Save As...),
  // its folder dialog answered with this name.
  void command_with_folder(unsigned id, const std::string& folder_name);
  // The next file dialog answers this path (relative to the installation), "" cancels.
  void answer_file(const std::string& relative_path) { m_files.push_back(relative_path); }
  // The next message boxes answer these (IDYES, IDNO, IDOK); without one they answer IDOK or IDYES.
  void answer_box(int answer) { m_answers.push_back(answer); }
  bool saw_box(const std::string& text) const;
  void screenshot(plat::Hwnd w, const std::string& name);
  // Waits until the editors' modal dialog of this template is open.
  static plat::Hwnd dialog(int template_id);
  static bool dialog_open(int template_id) { return dialog(template_id) != nullptr; }
  // Steps: typing a text into an edit of the open dialog (focus first, the old
  // text selected), and a click on one of its controls.
  static std::function<bool()> type_step(int template_id, int id, const std::string& text);
  static std::function<bool()> click_step(int template_id, int id);
  static void click(plat::Hwnd d, int id) { plat::simulate_click(plat::dialog_item(d, id)); }
  void pump(const std::function<bool()>& done, int timeout_ms = 8000) {
    ASSERT_TRUE(shelltest::pump_until(done, timeout_ms));
  }

  testsupport::TempInstall install;
  std::unique_ptr<shelltest::MainWindow> main;
  std::vector<std::string> boxes;  // caption ": " text
  std::deque<int> m_answers;
  std::deque<std::string> m_files;
  plat::MessageBoxHook m_old_box;
  plat::FileDialogHook m_old_files;
};

}  // namespace dbtest
