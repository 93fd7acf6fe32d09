/*
 * Runs test steps from a window timer, so that they go on while a modal dialog holds the caller,
 * and sets up and tears down the fixture the screen tests share. Steps::start fills the file's one
 * step list and starts the timer; steps_proc then runs one step on a tick, also from inside a loop
 * that an earlier step opened. The fixture answers message boxes and file dialogs through hooks
 * that read queues, so a test queues its answer before it triggers the command.
 */
#include "tests/dbeditors/dbeditor_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dbeditors/list_pad.h"
#include "dbeditors/templates.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "shell/main_menu.h"

using namespace plat;
namespace fs = std::filesystem;

namespace dbtest {

namespace {

// One list and one position for the whole process: a second Steps started while another runs would
// replace its steps, and the destructor of either empties the list.
std::vector<std::function<bool()>> g_steps;
std::size_t g_next = 0;

LResult steps_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg != WM_TIMER) return default_window_proc(w, msg, wp, lp);
  if (g_next >= g_steps.size()) return 0;
  // The position moves on before the step runs, because the step may open a modal loop whose ticks
  // come back here. With step 2 still inside its loop, g_next is 3 and the next tick runs step 3.
  const std::size_t i = g_next++;
  // A false answer rewinds only if no nested tick has moved the position meanwhile; otherwise
  // steps already done would run again.
  if (!g_steps[i]() && g_next == i + 1) g_next = i;
  return 0;
}

}  // namespace

Steps::Steps() {
  static bool registered = [] {
    WindowClass wc;
    wc.name = "DbEditorTestSteps";
    wc.proc = steps_proc;
    return register_window_class(wc);
  }();
  (void)registered;
  m_window = create_window("DbEditorTestSteps", "", WS_POPUP, 0, 0, 10, 10, nullptr);
}

Steps::~Steps() {
  // The timer stops before its window goes; clearing the list also frees what the steps captured.
  kill_timer(m_window, 1);
  destroy_window(m_window);
  g_steps.clear();
}

void Steps::start(std::vector<std::function<bool()>> steps) {
  g_steps = std::move(steps);
  g_next = 0;
  set_timer(m_window, 1, 15);
}

// Turns true when the last step starts, not when it ends, so callers also wait for the state that
// step leads to.
bool Steps::finished() const { return g_next >= g_steps.size(); }

void choose(Hwnd d, int id, const std::string& prefix) {
  Hwnd combo = dialog_item(d, id);
  for (int i = 0; i < combo_count(combo); ++i)
    if (combo_text(combo, i).rfind(prefix, 0) == 0) {
      combo_set_cur_sel(combo, i);
      // The change notice is sent by hand, so that the dialog reacts to the new selection.
      send_message(d, WM_COMMAND, make_wparam(id, CBN_SELCHANGE), reinterpret_cast<LParam>(combo));
      return;
    }
  ADD_FAILURE() << "no item " << prefix;
}

void ScreenTest::SetUp() {
  // The default databases and the main menu's picture, as the program ships them.
  const fs::path source = fs::path(QUORVALE_SOURCE_DIR) / "Data";
  fs::copy(source / "DB", fs::path(install.data()) / "DB", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(source / "bitmaps/titles/Title4.bmp", fs::path(install.data()) / "bitmaps/titles/Title4.bmp",
                fs::copy_options::overwrite_existing);
  reset_property_store();
  load_properties();
  load_texts();
  register_shell_dialog_templates();
  install_database_editors();
  create_color_scheme();
  // Queued answers go first. Without one the low four bits of the flags, which hold the button
  // set, decide between IDYES and IDOK.
  m_old_box = set_message_box_hook([this](void*, const std::string& text, const std::string& caption, unsigned flags) {
    boxes.push_back(caption + ": " + text);
    if (std::getenv("DBTEST_VERBOSE")) std::fprintf(stderr, "box: %s\n", boxes.back().c_str());
    if (!m_answers.empty()) {
      const int a = m_answers.front();
      m_answers.pop_front();
      return a;
    }
    return (flags & 0xF) == MB_YESNO ? int{IDYES} : int{IDOK};
  });
  m_old_files = set_file_dialog_hook([this](const FileDialogRequest&) -> std::optional<std::string> {
    if (m_files.empty() || m_files.front().empty()) {
      if (!m_files.empty()) m_files.pop_front();
      return std::nullopt;
    }
    const std::string path = install.path(m_files.front());
    m_files.pop_front();
    return path;
  });
}

void ScreenTest::TearDown() {
  // The window closes while the hooks are still in place, so a box raised on the way is answered;
  // the hooks capture this fixture and must not outlive it.
  main.reset();
  destroy_about_box();
  set_message_box_hook(m_old_box);
  set_file_dialog_hook(m_old_files);
  delete_color_scheme();
}

void ScreenTest::start(ClientBase* screen, int width, int height) {
  main = std::make_unique<shelltest::MainWindow>(screen);
  move_window(g_main_window, 0, 0, width, height);
  show_window(g_main_window, SW_SHOWNORMAL);
  ASSERT_EQ(screen->activate(), 0);
  pump_pending();
}

void ScreenTest::command(unsigned id) {
  Hmenu m = window_menu(g_main_window);
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(trigger_menu_item(m, id)) << "menu command " << id;
  pump_pending();
}

void ScreenTest::command_with_folder(unsigned id, const std::string& folder_name) {
  Steps steps;
  steps.start({[] { return dialog_open(IDD_DATABASE_DIRECTORY); },
               type_step(IDD_DATABASE_DIRECTORY, IDC_DIR_NAME, folder_name), click_step(IDD_DATABASE_DIRECTORY, IDOK)});
  command(id);
  pump([&] { return steps.finished() && !dialog_open(IDD_DATABASE_DIRECTORY); });
}

bool ScreenTest::saw_box(const std::string& text) const {
  for (const std::string& b : boxes)
    if (b.find(text) != std::string::npos) return true;
  return false;
}

void ScreenTest::screenshot(Hwnd w, const std::string& name) {
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(make_directories(folder));
  pump_pending();
  EXPECT_TRUE(save_window_png(w, join_path(folder, name + ".png")));
}

// Answers at once, with null for no dialog or one of another template; the steps get their waiting
// from being tried again.
Hwnd ScreenTest::dialog(int template_id) {
  Hwnd d = open_dbeditor_dialog();
  if (!d) return nullptr;
  const DialogTemplate* t = dialog_template_of(d);
  return t && t->id == template_id ? d : nullptr;
}

std::function<bool()> ScreenTest::type_step(int template_id, int id, const std::string& text) {
  // The state is shared by pointer because copies of a std::function must see the same progress.
  auto typed = std::make_shared<bool>(false);
  auto tries = std::make_shared<int>(0);
  return [=] {
    Hwnd d = dialog(template_id);
    if (!d) return false;
    Hwnd e = dialog_item(d, id);
    // Counts only ticks with the dialog open; the 300th records a failure and answers true, so the
    // remaining steps can still close the dialog.
    if (++*tries >= 300) {
      ADD_FAILURE() << "typing into " << id << " gives \"" << dialog_item_text(d, id) << "\"";
      return true;
    }
    if (!*typed) {
      if (focus_window() != e) {
        set_focus(e);
        return false;
      }
      edit_set_selection(e, 0, -1);
      simulate_typing(d, text);
      *typed = true;
    }
    return dialog_item_text(d, id) == text;
  };
}

std::function<bool()> ScreenTest::click_step(int template_id, int id) {
  return [=] {
    Hwnd d = dialog(template_id);
    if (!d) return false;
    simulate_click(dialog_item(d, id));
    return true;
  };
}

}  // namespace dbtest

namespace {

class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { plat::init_window_system(); }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace

// Font configuration and the X session's bus connection keep caches for the
// life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
