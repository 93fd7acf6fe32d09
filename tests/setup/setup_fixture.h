// The set-up screen's test fixture: an installation with the shipped databases,
// computer players and a small default configuration; the program's main window
// on its main menu with the game controller; a driver that acts on the modal
// dialog that opens; error lists and message boxes recorded instead of shown.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/game_controller.h"
#include "engine/screen_services.h"
#include "platform/core/library.h"
#include "platform/core/message_box.h"
#include "platform/gui/common_dialogs.h"
#include "playclient/production_choice.h"
#include "playclient/turn_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "setup/game_setup_client.h"
#include "setup/game_summary.h"
#include "setup/setup_lists.h"
#include "shell/dialog_toolkit.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/window_services.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/small_game.h"
#include "tests/support/tab_clicks.h"
#include "tests/support/temp_install.h"

namespace setuptest {

namespace fs = std::filesystem;

// A solitaire random map of 30 by 20 with 8 cities and no seats yet.
inline std::string default_config(const std::string& players = "PROP_PLAYER_NUM=0\r\n", int style = 1,
                                  const std::string& file = "") {
  std::string text = testsupport::read_file(std::string(QUORVALE_SOURCE_DIR) + "/Data/configs/AllDefault.qcf");
  auto set = [&](const std::string& key, const std::string& value) {
    std::size_t at = text.find(key + "=");
    if (at == std::string::npos) return;
    std::size_t end = text.find_first_of("\r\n", at);
    text.replace(at, end - at, key + "=" + value);
  };
  set("PROP_CONFIG_NAME", "Small Test");
  set("PROP_DEF_MAP_WIDTH", "30");
  set("PROP_DEF_MAP_HEIGHT", "20");
  set("PROP_DEF_NUM_CITIES", "8");
  set("PROP_CITY_RATIO", "F");
  set("PROP_STYLE", std::to_string(style));
  if (!file.empty()) text += "PROP_FILE=" + file + "\r\n";
  // The seats of the file are replaced.
  std::size_t at = text.find("PROP_PLAYER_NUM=");
  std::size_t end = text.find("[STYLE]");
  text.replace(at, end - at, players);
  return text;
}

inline std::string screenshot(const std::string& name) {
  fs::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

// Acts once on the next modal dialog of a template that comes up; a standing
// answer acts on every dialog of its template, as long as the test runs.
class Driver {
 public:
  Driver() {
    static bool registered = plat::register_window_class({"SetupTestDriver", &Driver::proc});
    (void)registered;
    m_window = plat::create_window("SetupTestDriver", "", plat::WS_POPUP, 0, 0, 1, 1, nullptr);
    plat::set_window_user_data(m_window, reinterpret_cast<plat::LParam>(this));
  }
  ~Driver() { plat::destroy_window(m_window); }
  void on_dialog(int template_id, std::function<void(plat::Hwnd)> act) {
    m_template = template_id;
    m_act = std::move(act);
    plat::set_timer(m_window, 1, 20);
  }
  void always(int template_id, std::function<void(plat::Hwnd)> act) {
    m_standing[template_id] = std::move(act);
    plat::set_timer(m_window, 1, 20);
  }
  bool pending() const { return static_cast<bool>(m_act); }

 private:
  static plat::LResult proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
    if (msg == plat::WM_TIMER) {
      auto* self = reinterpret_cast<Driver*>(plat::window_user_data(w));
      plat::Hwnd d = plat::active_window();
      const plat::DialogTemplate* t = d ? plat::dialog_template_of(d) : nullptr;
      if (!self || !t) return 0;
      if (self->m_act && t->id == self->m_template) {
        if (self->m_standing.empty()) plat::kill_timer(w, 1);
        auto act = std::move(self->m_act);
        self->m_act = nullptr;
        act(d);
      } else if (auto it = self->m_standing.find(t->id); it != self->m_standing.end()) {
        auto act = it->second;
        act(d);
      }
      return 0;
    }
    return plat::default_window_proc(w, msg, wp, lp);
  }
  plat::Hwnd m_window = nullptr;
  int m_template = 0;
  std::function<void(plat::Hwnd)> m_act;
  std::map<int, std::function<void(plat::Hwnd)>> m_standing;
};

// A started game asks at each turn start and for each idle city: answered as
// a person would, by processing the units and choosing the first type offered.
// When the units are done the game asks whether the turn is over: not yet, the
// tests end their turns by End Turn.
inline void answer_turn_questions(Driver& driver) {
  driver.always(IDD_START_TURN, [](plat::Hwnd d) { plat::simulate_click(plat::dialog_item(d, IDC_PROCESS_UNITS)); });
  driver.always(IDD_END_TURN_PROMPT, [](plat::Hwnd d) { plat::simulate_click(plat::dialog_item(d, plat::IDCANCEL)); });
  driver.always(IDD_PRODUCTION, [](plat::Hwnd d) {
    plat::simulate_click(plat::dialog_item(d, IDC_PROD_ROW0));
    plat::simulate_click(plat::dialog_item(d, IDC_PROD_SET_SINGLE));
  });
}

class SetupScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = fs::path(QUORVALE_SOURCE_DIR) / "Data";
    const fs::path target = install.data();
    for (const char* db : {"DB/Unit/Veldmark", "DB/Terr/Veldmark", "AIScripts", "DB/AI"})
      fs::copy(data / db, target / db, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const char* f : {"DB/Terr/edge.bmp", "DB/Terr/unknown.bmp", "bitmaps/tabs/tree.bmp"}) {
      fs::create_directories((target / f).parent_path());
      fs::copy_file(data / f, target / f, fs::copy_options::overwrite_existing);
    }
    fs::create_directories(target / "maps_scns/qmp");
    fs::create_directories(target / "maps_scns/qsn");
    install.write("Data/configs/AllDefault.qcf", default_config());
    reset_property_store();
    load_properties();
    load_texts();
    register_shell_dialog_templates();
    register_setup_dialog_templates();
    delete_color_scheme();
    create_color_scheme();
    reset_default_ai_names();
    plat::set_plugin_directory(QUORVALE_STAGE_DIR);
    set_screen_services(&services);
    g_game_controller = g_saved_game_controller = &controller;
    g_setup_error_hook = [this](const char* title, const std::vector<ErrorCode>& codes) {
      errors.push_back({title, codes});
    };
    old_boxes = plat::set_message_box_hook([this](void*, const std::string& text, const std::string& caption, unsigned) {
      boxes.push_back(caption + ": " + text);
      return 1;
    });
    answer_turn_questions(driver);
    main = std::make_unique<shelltest::MainWindow>(new MainMenu);
    plat::move_window(g_main_window, 0, 0, 800, 600);
    g_current_screen->activate();
    plat::show_window(g_main_window, plat::SW_SHOW);
    plat::pump_pending();
  }
  void TearDown() override {
    plat::set_file_dialog_hook(nullptr);
    main.reset();
    destroy_about_box();
    controller.shut_down_game(true);
    g_game_controller = g_saved_game_controller = nullptr;
    g_setup_error_hook = nullptr;
    plat::set_message_box_hook(old_boxes);
    set_screen_services(nullptr);
    plat::set_plugin_directory("");
    delete_color_scheme();
  }

  // Main menu -> "Setup New Game".
  GameSetupClient* open_setup() {
    EXPECT_TRUE(plat::trigger_menu_item(plat::window_menu(g_main_window), 106));
    plat::pump_pending();
    return GameSetupClient::instance();
  }
  plat::Hwnd dlg() const { return GameSetupClient::instance()->dialog(); }
  plat::Hwnd item(int id) const { return plat::dialog_item(dlg(), id); }
  void click(int id) {
    plat::simulate_click(item(id));
    plat::pump_pending();
  }
  // Handles what is queued as the program's message loop does: the registered
  // modeless dialogs see each message first (their keys: Enter, Escape, Tab).
  static void pump_like_program() {
    plat::process_events();
    plat::Msg m;
    while (plat::peek_message(m)) {
      if (!dispatch_to_modeless_dialogs(m)) {
        plat::translate_message(m);
        plat::dispatch_message(m);
      }
    }
  }
  // A key pressed on a control, through the program's message loop.
  void press(int id, unsigned key) {
    plat::simulate_key(item(id), key);
    pump_like_program();
  }
  // A check box takes a click on its box, at its left end.
  void click_check(int id) {
    plat::Rect r = plat::client_rect(item(id));
    plat::simulate_click(item(id), {6, r.height() / 2});
    plat::pump_pending();
  }
  // A click on the tab captioned with the text.
  void click_tab(const std::string& caption) {
    if (!tabclicks::click_tab(item(1009), caption, [] { plat::pump_pending(); })) ADD_FAILURE() << "no tab " << caption;
  }
  void menu(int id) {
    EXPECT_TRUE(plat::trigger_menu_item(plat::window_menu(g_main_window), id));
    plat::pump_pending();
  }
  // Chooses the combo item with the text by keys, as a user would.
  static void choose(plat::Hwnd combo, const std::string& text) {
    const int target = plat::combo_find_exact(combo, text);
    ASSERT_GE(target, 0) << text;
    plat::set_focus(combo);
    for (int guard = 0; plat::combo_cur_sel(combo) != target && guard < 50; ++guard) {
      plat::simulate_key(combo, plat::combo_cur_sel(combo) < target ? plat::VK_DOWN : plat::VK_UP);
      plat::pump_pending();
    }
    EXPECT_EQ(plat::combo_cur_sel(combo), target) << text;
  }
  static void type_over(plat::Hwnd edit, const std::string& text) {
    plat::simulate_click(edit);
    plat::set_focus(edit);
    plat::edit_set_selection(edit, 0, -1);
    plat::simulate_typing(edit, text);
    plat::pump_pending();
    EXPECT_EQ(plat::window_text(edit), text);
  }
  // Add Player, then the given steps in dialog 120, then its OK.
  void add_seat(std::function<void(plat::Hwnd)> steps, const std::string& shot = "") {
    driver.on_dialog(IDD_PLAYER_DATA, [steps, shot](plat::Hwnd d) {
      steps(d);
      if (!shot.empty()) {
        EXPECT_TRUE(plat::save_window_png(d, screenshot(shot)));
      }
      plat::simulate_click(plat::dialog_item(d, plat::IDOK));
    });
    click(1172);
    EXPECT_FALSE(driver.pending());
  }
  void add_local_human(const std::string& name, const std::string& password, const std::string& shot = "") {
    add_seat(
        [&](plat::Hwnd d) {
          EXPECT_EQ(plat::combo_text(plat::dialog_item(d, 1118), plat::combo_cur_sel(plat::dialog_item(d, 1118))),
                    "Human - Local");
          type_over(plat::dialog_item(d, 1190), name);
          type_over(plat::dialog_item(d, 1208), password);
        },
        shot);
  }
  void add_computer(const std::string& shot = "") {
    add_seat([](plat::Hwnd d) { choose(plat::dialog_item(d, 1118), "Brannock"); }, shot);
  }
  // Saves the set-up screen as it stands.
  void shoot(const std::string& name) {
    plat::pump_pending();
    EXPECT_TRUE(plat::save_window_png(g_main_window, screenshot(name)));
  }

  testsupport::TempInstall install;
  testsupport::TempDir state;
  testsupport::ScopedEnv install_dir{"QUORVALE_INSTALL_DIR", install.root()};
  testsupport::ScopedEnv state_home{"XDG_STATE_HOME", state.path()};
  testsupport::ScopedEnv seed{"QUORVALE_SEED", "11"};
  HeadlessScreenServices services;
  // What the program installs: a started game's events reach the screens.
  WindowScreenServices window_services;
  GameController controller;
  std::unique_ptr<shelltest::MainWindow> main;
  Driver driver;
  struct ErrorList {
    std::string title;
    std::vector<ErrorCode> codes;
  };
  std::vector<ErrorList> errors;
  std::vector<std::string> boxes;
  plat::MessageBoxHook old_boxes;
};

}  // namespace setuptest
