// The Preferences menu's settings dialogs, driven as a user drives them through
// the real message loop, and the remembered main window geometry.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/profile.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/settings_loader.h"
#include "settings/texts.h"
#include "shell/dialog_toolkit.h"
#include "shell/quick_pick.h"
#include "shell/settings_dialogs.h"
#include "shell/window_state.h"
#include "tests/shell/shell_test_util.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;

// Steps run one after another from a timer while a modal dialog runs. A step
// answers false to be tried again on the next tick. A step that opens a nested
// modal loop (a message box, the quick-pick) lets the following steps run inside it.
std::vector<std::function<bool()>> g_steps;
// Index of the step the next tick will run. It equals the list's size once the steps are used up,
// and ticks after that do nothing.
std::size_t g_next_step = 0;

// Window procedure of the driver's window. Each WM_TIMER runs at most one step directly, but a
// step that pumps messages can be interrupted by further ticks, which come through here again and
// run later steps.
LResult driver_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg != WM_TIMER) return default_window_proc(w, msg, wp, lp);
  if (g_next_step >= g_steps.size()) return 0;
  // The index moves on before the step is called, so a tick inside a nested modal loop finds the
  // following step instead of entering the same one again.
  const std::size_t i = g_next_step++;
  // A retry is allowed only if nothing ran in between. In the display test, step 5 clicks OK with
  // the index already at 6. Step 6 sets it to 7, finds no box yet, answers false and is put back
  // to 6. Had later steps run inside a step that then answered false, rewinding would run them
  // twice.
  if (!g_steps[i]() && g_next_step == i + 1) g_next_step = i;
  return 0;
}

// Owns the window whose timer feeds g_steps. The step list is global, so only one Driver can be in
// use at a time.
class Driver {
 public:
  Driver() {
    // The static makes registration happen once per process, although every test builds a new
    // Driver.
    static bool registered = [] {
      WindowClass wc;
      wc.name = "SettingsTestDriver";
      wc.proc = driver_proc;
      return register_window_class(wc);
    }();
    (void)registered;
    m_window = create_window("SettingsTestDriver", "", WS_POPUP, 0, 0, 10, 10, nullptr);
  }
  // The timer stops before its window goes. The steps are dropped as well, since their closures
  // hold references to the locals of a test body that has already ended.
  ~Driver() {
    kill_timer(m_window, 1);
    destroy_window(m_window);
    g_steps.clear();
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;
  // Must be called before the dialog is opened, because the opening call returns only when the
  // dialog has closed. Calling it again replaces the list and starts from its first step, so one
  // test can drive several dialogs in turn.
  void start(std::vector<std::function<bool()>> steps) {
    g_steps = std::move(steps);
    g_next_step = 0;
    set_timer(m_window, 1, 10);
  }
  // False while a step is still being retried, so a dialog that closed before its script was
  // through is noticed. A step that has answered true counts as done even if an expectation inside
  // it failed.
  bool finished() const { return g_next_step >= g_steps.size(); }

 private:
  Hwnd m_window = nullptr;
};

// Looked up anew on every use, because the window exists only while its dialog runs and one test
// may open several.
Hwnd dialog() { return settings_dialog_window(); }

// Waits for the dialog to be up.
std::function<bool()> dialog_open() {
  // Goes first in each script. The null test matters because ticks may arrive before the dialog is
  // created, and the step then simply waits for the next one.
  return [] { return dialog() != nullptr && is_visible(dialog()); };
}

// Replaces an edit's text by typing, as a user selects the text and types over
// it. The keys go to the focused control, so the edit must have the focus first
// (a closed message box gives the dialog back its activation a little later).
std::function<bool()> type_into(int id, std::string text) {
  // Both counters live behind shared pointers because std::function copies its target and the
  // closure is const when called. All copies therefore share one state, and a finished step can't
  // be reused to type a second time.
  auto tries = std::make_shared<int>(0);
  auto typed = std::make_shared<bool>(false);
  return [id, text, tries, typed] {
    Hwnd e = dialog_item(dialog(), id);
    // Gives up after 300 ticks, about three seconds at 10 ms each. It records a failure but
    // answers true, so the remaining steps still run and can close the dialog instead of leaving
    // the test stuck in the modal loop.
    if (++*tries >= 300) {
      ADD_FAILURE() << "typing into " << id << " gives \"" << dialog_item_text(dialog(), id) << "\"";
      return true;
    }
    if (!*typed) {
      // Asks for the focus and leaves; the next tick checks whether it arrived. Typing straight
      // away could send the keys to another control.
      if (focus_window() != e) {
        set_focus(e);
        return false;
      }
      // The range 0 to -1 selects the whole text, so the first key typed replaces the old value
      // instead of adding to it.
      edit_set_selection(e, 0, -1);
      simulate_typing(dialog(), text);
      *typed = true;
    }
    // Stays unfinished until the edit shows exactly the text asked for. This gives queued keys
    // time to arrive, and also proves that the control accepted every character.
    return dialog_item_text(dialog(), id) == text;
  };
}

// Answers true whatever the click leads to. If it opens a box, the next steps deal with that box
// and the click isn't repeated.
std::function<bool()> click(int id) {
  return [id] {
    simulate_click(dialog_item(dialog(), id));
    return true;
  };
}

// Turns a plain function into a step that runs exactly once. Expectations inside it are recorded
// without stopping the script.
std::function<bool()> check(std::function<void()> f) {
  return [f] {
    f();
    return true;
  };
}

// Creates the folder on demand; an existing one is no error.
std::string screenshot_path(const std::string& name) {
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

std::function<bool()> screenshot(std::string name) {
  return [name] {
    // Handles what is still queued, such as repaints, so the picture shows the state the earlier
    // steps left.
    pump_pending();
    // EXPECT rather than ASSERT, because a fatal assertion returns void and can't be used in a
    // function that answers bool.
    EXPECT_TRUE(save_window_png(dialog(), screenshot_path(name)));
    return true;
  };
}

// Gives each test its own installation, main window and driver. The property store, the colour
// scheme and the step list are global, so SetUp and TearDown keep one test's values from reaching
// the next.
class SettingsDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store is emptied first so that the load takes its values from this test's installation,
    // not from what an earlier test left in memory.
    reset_property_store();
    // A fatal failure here makes the test framework skip the test body.
    ASSERT_EQ(load_properties(), 0);
    load_texts();
    delete_color_scheme();
    create_color_scheme();
    register_shell_dialog_templates();
  }
  // Runs before the members are destroyed, so the main window and the installation still exist
  // while the globals are cleared.
  void TearDown() override {
    delete_color_scheme();
    reset_property_store();
  }

  // The path handed to the profile functions. The raw comparison below reads the player's copy
  // directly, so any byte written shows up there.
  std::string settings_file() const { return settings_file_path(); }
  // What the player's settings file holds (the installation's is only read).
  std::string settings_bytes() const { return testsupport::read_file(install.mine("Data/Properties.ini")); }
  std::string file_value(const char* section, const char* key) const {
    return get_profile_string(section, key, "<none>", settings_file());
  }
  // Writes values into the settings file and reads the settings afresh, as the
  // next start of the program would.
  void write_settings(const std::vector<std::array<const char*, 3>>& values) {
    for (const auto& v : values) ASSERT_TRUE(write_profile_string(v[0], v[1], v[2], settings_file()));
    reload();
  }
  // The reset is what makes this a real reread: a store that is already loaded ignores a second
  // load, and checks made afterwards would only see memory.
  void reload() {
    reset_property_store();
    ASSERT_EQ(load_properties(), 0);
  }

  // Order matters: members are destroyed from the last to the first, so the driver's timer goes
  // first, then the main window with its screen, and the installation's folder last.
  testsupport::TempInstall install;
  shelltest::MainWindow main{new shelltest::RecordingScreen};
  Driver driver;
  // The dialog functions take a char pointer; the tests pass this and never look at its contents.
  char buffer[10001] = {};
};

// The first OK meets a zero in the sixth zoom and must save nothing, not even the valid 40 in the
// first. After the zero becomes 3, the second OK stores everything, including the colour picked in
// a nested window.
TEST_F(SettingsDialogsTest, DisplaySettingsRefuseAZeroZoomThenSaveWhatWasTyped) {
  const std::string before = settings_bytes();
  std::string refusal;
  bool open_after_refusal = false;
  std::string shown_sizes;
  driver.start({
      dialog_open(),
      check([&] {
        // Relies on the six zoom controls having consecutive ids. Each size is followed by a
        // space, hence the trailing one in the expected text.
        for (int i = 0; i < 6; ++i) shown_sizes += dialog_item_text(dialog(), IDC_DS_ZOOM_1 + i) + " ";
      }),
      screenshot("settings_display.png"),
      type_into(IDC_DS_ZOOM_1 + 5, "0"),
      type_into(IDC_DS_ZOOM_1, "40"),
      click(IDOK),  // the refusal's box runs the next steps inside it
      [&] {
        // An empty text means that the box isn't up yet, so the step waits. Answering the box is
        // what lets the earlier click on OK return.
        refusal = shown_message_box_text();
        if (refusal.empty()) return false;
        answer_message_box(IDOK);
        return true;
      },
      [&] {
        open_after_refusal = dialog() != nullptr;
        EXPECT_EQ(settings_bytes(), before);  // nothing saved yet
        // The edit already shows 40 at this point, so 32 proves that nothing is stored until all
        // the zooms are accepted.
        EXPECT_EQ(get_int_property(PROP_DEF_FIXED_SIDE_LENGTH), 32);
        return true;
      },
      type_into(IDC_DS_ZOOM_1 + 5, "3"),
      // A new background colour through the quick-pick: its first palette colour, white.
      click(IDC_DS_BACKGROUND),
      [&] {
        Hwnd qp = quick_pick_window();
        // The click on the colour button opens the quick-pick in its own modal loop; this step
        // waits until that window exists.
        if (!qp) return false;
        Hwnd combo = dialog_item(qp, IDC_QP_PALETTE);
        combo_set_cur_sel(combo, 0);
        // The notice a user's choice would bring is sent by hand after the selection is set, with
        // the combo as its sender, so that the quick-pick takes up the colour.
        send_message(qp, WM_COMMAND, make_wparam(IDC_QP_PALETTE, CBN_SELCHANGE), reinterpret_cast<LParam>(combo));
        simulate_click(dialog_item(qp, IDOK));
        return true;
      },
      [&] { return quick_pick_window() == nullptr; },
      click(IDOK),
  });
  // Through the main window's command, as the Preferences menu sends it.
  send_message(g_main_window, WM_COMMAND, 2671, 0);
  // The command above returns only after the dialog has closed, so the results the steps wrote by
  // reference are complete here.
  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(shown_sizes, "32 28 24 16 8 1 ");
  EXPECT_EQ(refusal, "All zooms must be greater than 0");
  EXPECT_TRUE(open_after_refusal);
  EXPECT_EQ(dialog(), nullptr);

  EXPECT_EQ(get_int_property(PROP_DEF_FIXED_SIDE_LENGTH), 40);
  EXPECT_EQ(get_int_property(PROP_ZOOM_LEVEL_6), 3);
  EXPECT_EQ(get_color_property(PROP_DEF_BACKGROUND_COLOR), rgb(255, 255, 255));
  EXPECT_EQ(file_value("DISPLAY", "PROP_DEF_FIXED_SIDE_LENGTH"), "40");
  EXPECT_EQ(file_value("DISPLAY", "PROP_ZOOM_LEVEL_6"), "3");
  // Noted before the reload. This colour was never edited, yet it has to come through the save and
  // the fresh load unchanged.
  const ColorRef primary = get_color_property(PROP_NEUTRAL_PLAYER_PRIMARY_COLOR);
  reload();
  EXPECT_EQ(get_int_property(PROP_ZOOM_LEVEL_2), 28);
  EXPECT_EQ(get_color_property(PROP_DEF_BACKGROUND_COLOR), rgb(255, 255, 255));
  EXPECT_EQ(get_color_property(PROP_NEUTRAL_PLAYER_PRIMARY_COLOR), primary);
}

// Each dialog, changed and then cancelled, leaves memory and file as they were.
TEST_F(SettingsDialogsTest, CancelChangesNothing) {
  // The dialogs share one signature, so a table can pair each with a single edit that would change
  // a stored setting if it were saved.
  struct Case {
    const char* name;
    int (*run)(char*);
    std::function<bool()> change;
  };
  const Case cases[] = {
      {"display", display_settings_dialog, type_into(IDC_DS_ZOOM_1, "77")},
      {"auto save", autosave_settings_dialog, click(IDC_AS_BY_NUMBER)},
      {"hosting", hosting_settings_dialog, type_into(IDC_HS_PORT, "1234")},
      {"remote", remote_settings_dialog, type_into(IDC_RS_NAME, "Someone Else")},
      {"pbm", pbm_settings_dialog, click(IDC_PS_MAPI)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes one setting from each of the five dialogs, and all are compared after every case. A
    // dialog that altered another's setting would be caught too.
    const std::string before = settings_bytes();
    const int zoom = get_int_property(PROP_DEF_FIXED_SIDE_LENGTH);
    const bool by_number = get_bool_property(PROP_ASAVE_BY_NUMBER);
    const int port = get_int_property(PROP_HOST_IP_PORT);
    const std::string name = get_string_property(PROP_REMOTE_PNAME);
    const bool mapi = get_bool_property(PROP_PBM_MAPI);
    // The list takes a copy of the change step, but the copy shares its typing state with the
    // table. This works because every case is driven once.
    driver.start({dialog_open(), c.change, click(IDCANCEL)});
    // Cancelling answers 0, where a dialog left through OK answers IDOK.
    EXPECT_EQ(c.run(buffer), 0);
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(settings_bytes(), before);
    EXPECT_EQ(get_int_property(PROP_DEF_FIXED_SIDE_LENGTH), zoom);
    EXPECT_EQ(get_bool_property(PROP_ASAVE_BY_NUMBER), by_number);
    EXPECT_EQ(get_int_property(PROP_HOST_IP_PORT), port);
    EXPECT_EQ(get_string_property(PROP_REMOTE_PNAME), name);
    EXPECT_EQ(get_bool_property(PROP_PBM_MAPI), mapi);
  }
  // Escape cancels too.
  const std::string before = settings_bytes();
  driver.start({dialog_open(), type_into(IDC_RS_PORT, "1"), [] {
                  // The key is sent to the dialog while the port edit still has the focus from
                  // typing, so Escape must work from inside an edit as well.
                  simulate_key(dialog(), VK_ESCAPE);
                  return true;
                }});
  EXPECT_EQ(remote_settings_dialog(buffer), 0);
  EXPECT_EQ(settings_bytes(), before);
}

TEST_F(SettingsDialogsTest, AutoSaveWithoutAutoSavingStillStoresTheHighestNumber) {
  // Both flags are set together, a state the three radio buttons can't express, to see which one
  // the dialog prefers.
  set_bool_property(PROP_ASAVE_BY_TURN, true);
  set_bool_property(PROP_ASAVE_BY_NUMBER, true);
  int shown_choice = 0;
  driver.start({
      dialog_open(),
      check([&] {
        for (int id : {IDC_AS_NONE, IDC_AS_BY_TURN, IDC_AS_BY_NUMBER})
          if (button_state(dialog(), id)) shown_choice = shown_choice * 10000 + id;
      }),
      screenshot("settings_autosave.png"),
      click(IDC_AS_NONE),
      type_into(IDC_AS_HIGHEST, "7"),
      click(IDOK),
  });
  // The menu command answers 0 even though the dialog was left with OK; calling the dialog
  // directly, as further down, gives IDOK.
  EXPECT_EQ(send_message(g_main_window, WM_COMMAND, 2674, 0), 0);
  EXPECT_EQ(shown_choice, IDC_AS_BY_TURN);  // by turn wins when both are set
  // The limit is kept even though no kind of auto saving is chosen, so it is still there when the
  // user turns saving on again.
  EXPECT_EQ(get_int_property(PROP_MAX_ASAVE_NUMBER), 7);
  EXPECT_EQ(file_value("FILES", "PROP_MAX_ASAVE_NUMBER"), "7");
  // Booleans are written to the file as T and F.
  EXPECT_EQ(file_value("FILES", "PROP_ASAVE_BY_TURN"), "F");
  EXPECT_EQ(file_value("FILES", "PROP_ASAVE_BY_NUMBER"), "F");

  driver.start({dialog_open(), click(IDC_AS_BY_NUMBER), click(IDOK)});
  EXPECT_EQ(autosave_settings_dialog(buffer), IDOK);
  // Choosing one kind has to clear the other, so the ambiguous pair of flags set at the start
  // can't come back through the dialog.
  EXPECT_TRUE(get_bool_property(PROP_ASAVE_BY_NUMBER));
  EXPECT_FALSE(get_bool_property(PROP_ASAVE_BY_TURN));
  EXPECT_EQ(file_value("FILES", "PROP_ASAVE_BY_NUMBER"), "T");
}

TEST_F(SettingsDialogsTest, HostingKeepsADescriptionOfTwoLinesOnOneLineOfTheFile) {
  bool masked = false;
  driver.start({
      dialog_open(),
      type_into(IDC_HS_PORT, "47001"),
      type_into(IDC_HS_ACCEPT, "4"),
      type_into(IDC_HS_PASSWORD, "s3cret"),
      check([&] { masked = edit_masks_text(dialog_item(dialog(), IDC_HS_PASSWORD)); }),
      type_into(IDC_HS_CHAT_NAME, "Harbour Master"),
      type_into(IDC_HS_TITLE, "Evening Game"),
      type_into(IDC_HS_DESCRIPTION, "First line"),
      [] {
        // The description edit still has the focus from the step before, so both the key and the
        // second line land there.
        simulate_key(dialog(), VK_RETURN);  // a line break, not the default button
        simulate_typing(dialog(), "Second line");
        return true;
      },
      screenshot("settings_hosting.png"),
      click(IDOK),
  });
  EXPECT_EQ(send_message(g_main_window, WM_COMMAND, 2675, 0), 0);
  EXPECT_TRUE(driver.finished());
  EXPECT_TRUE(masked);
  EXPECT_EQ(get_int_property(PROP_HOST_IP_PORT), 47001);
  EXPECT_EQ(get_int_property(PROP_CONN_ACCEPT_NUM), 4);
  EXPECT_STREQ(get_string_property(PROP_HOST_GPWD), "s3cret");
  EXPECT_STREQ(get_string_property(PROP_HOST_CHAT_NAME), "Harbour Master");
  EXPECT_STREQ(get_string_property(PROP_CONN_TITLE), "Evening Game");
  // The doubled backslashes stand for real ones: the stored text contains the characters \r\n
  // spelled out. An actual line break would end the entry in the profile file, and the second line
  // would be lost.
  EXPECT_STREQ(get_string_property(PROP_CONN_DESC), "First line\\r\\nSecond line");
  EXPECT_EQ(file_value("HOSTING", "PROP_CONN_DESC"), "First line\\r\\nSecond line");
  EXPECT_EQ(file_value("HOSTING", "PROP_HOST_IP_PORT"), "47001");

  // Shown on two lines again next time.
  reload();
  // The reload has emptied memory, so the two lines counted here can only come from turning the
  // spelled-out break back into a real one.
  int lines = 0;
  std::string shown;
  driver.start({dialog_open(), check([&] {
                  lines = edit_line_count(dialog_item(dialog(), IDC_HS_DESCRIPTION));
                  shown = dialog_item_text(dialog(), IDC_HS_DESCRIPTION);
                }),
                click(IDCANCEL)});
  EXPECT_EQ(hosting_settings_dialog(buffer), 0);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(shown, "First line\r\nSecond line");
}

TEST_F(SettingsDialogsTest, RemoteSettingsSaveEveryFieldAndMaskBothPasswords) {
  // Gives both password fields some text before the dialog opens, so the masking and the
  // replacement are tested on filled edits.
  set_string_property(PROP_REMOTE_PPWD, "old player secret");
  set_string_property(PROP_REMOTE_GPWD, "old game secret");
  // Each flag starts at the opposite of what is expected, so a check step that never ran would
  // fail the test.
  bool player_masked = false, game_masked = false, name_masked = true;
  driver.start({
      dialog_open(),
      check([&] {
        player_masked = edit_masks_text(dialog_item(dialog(), IDC_RS_PASSWORD));
        game_masked = edit_masks_text(dialog_item(dialog(), IDC_RS_GAME_PASSWORD));
        name_masked = edit_masks_text(dialog_item(dialog(), IDC_RS_NAME));
      }),
      screenshot("settings_remote.png"),
      type_into(IDC_RS_ADDRESS, "192.168.1.20"),
      type_into(IDC_RS_NAME, "Red Baron"),
      type_into(IDC_RS_PASSWORD, "pw1"),
      type_into(IDC_RS_PORT, "46010"),
      type_into(IDC_RS_GAME_PASSWORD, "pw2"),
      click(IDOK),
  });
  EXPECT_EQ(send_message(g_main_window, WM_COMMAND, 2676, 0), 0);
  EXPECT_TRUE(driver.finished());
  EXPECT_TRUE(player_masked);
  EXPECT_TRUE(game_masked);
  EXPECT_FALSE(name_masked);
  EXPECT_STREQ(get_string_property(PROP_REMOTE_IP_ADDR), "192.168.1.20");
  EXPECT_STREQ(get_string_property(PROP_REMOTE_PNAME), "Red Baron");
  EXPECT_STREQ(get_string_property(PROP_REMOTE_PPWD), "pw1");
  EXPECT_EQ(get_int_property(PROP_REMOTE_IP_PORT), 46010);
  EXPECT_STREQ(get_string_property(PROP_REMOTE_GPWD), "pw2");
  EXPECT_EQ(file_value("REMOTE", "PROP_REMOTE_PNAME"), "Red Baron");
  EXPECT_EQ(file_value("REMOTE", "PROP_REMOTE_IP_PORT"), "46010");
  EXPECT_EQ(file_value("REMOTE", "PROP_REMOTE_PPWD"), "pw1");
  // The file holds remembered passwords: its owner alone may read it.
  EXPECT_EQ(std::filesystem::status(install.mine("Data/Properties.ini")).permissions() &
                (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

TEST_F(SettingsDialogsTest, PlayByMailStoresTheCheckBox) {
  // Starts from checked, so the single click below has to turn the setting off and store F.
  set_bool_property(PROP_PBM_MAPI, true);
  // -1 is no button state, so it can't be mistaken for an unchecked box if the step didn't run.
  int shown = -1;
  driver.start({dialog_open(), check([&] { shown = dialog_button_checked(dialog(), IDC_PS_MAPI); }),
                screenshot("settings_pbm.png"), click(IDC_PS_MAPI), click(IDOK)});
  EXPECT_EQ(send_message(g_main_window, WM_COMMAND, 2847, 0), 0);
  EXPECT_TRUE(driver.finished());
  EXPECT_EQ(shown, BST_CHECKED);
  EXPECT_FALSE(get_bool_property(PROP_PBM_MAPI));
  EXPECT_EQ(file_value("PBEM", "PROP_PBM_MAPI"), "F");
}

// Hand-edited settings files may hold anything: the dialogs show and store sane values.
TEST_F(SettingsDialogsTest, BadValuesFromTheFileAreShownWithinTheirRanges) {
  write_settings({{"DISPLAY", "PROP_DEF_FIXED_SIDE_LENGTH", "0"},
                  {"DISPLAY", "PROP_ZOOM_LEVEL_3", "-5"},
                  {"FILES", "PROP_MAX_ASAVE_NUMBER", "-3"},
                  {"HOSTING", "PROP_HOST_IP_PORT", "70000"},
                  {"HOSTING", "PROP_CONN_ACCEPT_NUM", "-2"},
                  {"REMOTE", "PROP_REMOTE_IP_PORT", "-1"}});
  // The index counts from zero: 0 reads PROP_DEF_FIXED_SIDE_LENGTH and 2 reads PROP_ZOOM_LEVEL_3.
  // The stored 0 and -5 are unusable, so the built-in 32 and 24 appear, while index 1 keeps its
  // valid 28.
  EXPECT_EQ(zoom_size_setting(0), 32);
  EXPECT_EQ(zoom_size_setting(2), 24);
  EXPECT_EQ(zoom_size_setting(1), 28);

  std::string zooms, highest, host_port, accept, remote_port;
  auto read_zooms = check([&] {
    for (int i = 0; i < 6; ++i) zooms += dialog_item_text(dialog(), IDC_DS_ZOOM_1 + i) + " ";
  });
  // Saved unchanged: the shown, sane values go to the file.
  driver.start({dialog_open(), read_zooms, click(IDOK)});
  EXPECT_EQ(display_settings_dialog(buffer), IDOK);
  EXPECT_EQ(zooms, "32 28 24 16 8 1 ");
  // OK without any edit replaces the stored -5 by the 24 that was shown, so opening and accepting
  // a dialog repairs the file.
  EXPECT_EQ(file_value("DISPLAY", "PROP_ZOOM_LEVEL_3"), "24");

  driver.start({dialog_open(), check([&] { highest = dialog_item_text(dialog(), IDC_AS_HIGHEST); }), click(IDOK)});
  EXPECT_EQ(autosave_settings_dialog(buffer), IDOK);
  EXPECT_EQ(highest, "0");
  EXPECT_EQ(get_int_property(PROP_MAX_ASAVE_NUMBER), 0);

  driver.start({dialog_open(), check([&] {
                  host_port = dialog_item_text(dialog(), IDC_HS_PORT);
                  accept = dialog_item_text(dialog(), IDC_HS_ACCEPT);
                }),
                click(IDOK)});
  EXPECT_EQ(hosting_settings_dialog(buffer), IDOK);
  // Ports are held between 0 and 65535: 70000 comes down to the last port, and the remote port of
  // -1 further down comes up to 0. The accept count of -2 also becomes 0.
  EXPECT_EQ(host_port, "65535");
  EXPECT_EQ(accept, "0");
  EXPECT_EQ(get_int_property(PROP_HOST_IP_PORT), 65535);

  driver.start({dialog_open(), check([&] { remote_port = dialog_item_text(dialog(), IDC_RS_PORT); }),
                type_into(IDC_RS_PORT, "99999"), click(IDOK)});
  EXPECT_EQ(remote_settings_dialog(buffer), IDOK);
  EXPECT_EQ(remote_port, "0");
  EXPECT_EQ(get_int_property(PROP_REMOTE_IP_PORT), 65535);  // typed beyond the last port

  // Text that is no number is stored as 0 where 0 is allowed.
  driver.start({dialog_open(), [] {
                  // The text is set directly because type_into can't empty an edit: an empty
                  // string sends no keys, so the selected text would stay.
                  set_dialog_item_text(dialog(), IDC_AS_HIGHEST, "");
                  return true;
                },
                click(IDOK)});
  EXPECT_EQ(autosave_settings_dialog(buffer), IDOK);
  EXPECT_EQ(file_value("FILES", "PROP_MAX_ASAVE_NUMBER"), "0");
}

// ---- the remembered window

class WindowStateTest : public SettingsDialogsTest {
 protected:
  // Changes only the values in memory. Tests can therefore tell what a save itself writes to the
  // file.
  void remember(int x, int y, int w, int h, bool maximised) {
    set_int_property(PROP_WINDOW_X, x);
    set_int_property(PROP_WINDOW_Y, y);
    set_int_property(PROP_WINDOW_W, w);
    set_int_property(PROP_WINDOW_H, h);
    set_bool_property(PROP_WINDOW_MAX, maximised);
  }
  // Packs the five values into one string, such as "41,42 300x200 max", so a single comparison
  // covers them all.
  std::string remembered() const {
    return std::to_string(get_int_property(PROP_WINDOW_X)) + "," + std::to_string(get_int_property(PROP_WINDOW_Y)) +
           " " + std::to_string(get_int_property(PROP_WINDOW_W)) + "x" +
           std::to_string(get_int_property(PROP_WINDOW_H)) + (get_bool_property(PROP_WINDOW_MAX) ? " max" : "");
  }
};

TEST_F(WindowStateTest, OnlyAWindowOfEightyPixelsOrMoreThatMovedIsSaved) {
  show_window(g_main_window, SW_SHOWNORMAL);
  struct Case {
    // Corners, not sizes: {10, 20, 70, 420} is 60 wide and 400 high.
    Rect window;
    const char* remembered;  // after "Save Window State"
    bool file_written;
  };
  const Case cases[] = {
      {{10, 20, 70, 420}, "41,42 300x200 max", false},    // 60 wide
      {{10, 20, 410, 99}, "41,42 300x200 max", false},    // 79 high
      {{41, 42, 341, 242}, "41,42 300x200 max", false},  // unchanged
      {{10, 20, 90, 100}, "10,20 80x80", true},         // exactly 80 on each side
      {{30, 40, 670, 520}, "30,40 640x480", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("expecting ") + c.remembered);
    // Every case starts from a remembered maximised window. A refused save leaves the flag
    // standing, even where the place and size match; an accepted one replaces the place and size
    // and clears the flag, hence no " max" in the last two rows.
    remember(41, 42, 300, 200, true);
    const std::string before = settings_bytes();
    move_window(g_main_window, c.window.left, c.window.top, c.window.width(), c.window.height());
    pump_pending();
    send_message(g_main_window, WM_COMMAND, 2670, 0);  // the menu's "Save Window State"
    EXPECT_EQ(remembered(), c.remembered);
    EXPECT_EQ(settings_bytes() != before, c.file_written);
    if (c.file_written) {
      // Emptying and reloading the store proves that the values reached the file and not just
      // memory.
      reload();
      EXPECT_EQ(remembered(), c.remembered);
    }
  }
}

TEST_F(WindowStateTest, MaximisedSavesOnlyTheFlagAndMinimisedNothing) {
  remember(5, 6, 500, 400, false);
  show_window(g_main_window, SW_SHOWMAXIMIZED);
  pump_pending();
  ASSERT_TRUE(is_maximized(g_main_window));
  save_window_state(g_main_window);
  // The flag is set but the 500x400 place is kept, so the window still has a normal size to return
  // to.
  EXPECT_EQ(remembered(), "5,6 500x400 max");
  EXPECT_EQ(file_value("WINDOW", "PROP_WINDOW_MAX"), "T");
  EXPECT_EQ(file_value("WINDOW", "PROP_WINDOW_X"), "0");  // the installation's own value, untouched

  // Clears the flag again, so the check below would notice if a minimised window were saved as
  // anything at all.
  remember(5, 6, 500, 400, false);
  show_window(g_main_window, SW_SHOWMINIMIZED);
  pump_pending();
  ASSERT_TRUE(is_minimized(g_main_window));
  const std::string before = settings_bytes();
  save_window_state(g_main_window);
  EXPECT_EQ(remembered(), "5,6 500x400");
  EXPECT_EQ(settings_bytes(), before);
}

TEST_F(WindowStateTest, StartUpPlacesTheWindowWithinTheScreen) {
  // The expected places are worked out from the actual screen, so the cases aren't tied to one
  // resolution.
  const Size screen = screen_size();
  struct Case {
    int x, y, w, h;
    Rect expected;
  };
  // At least 80 pixels stay on the screen sideways: x = -5000 with width 400 becomes left -320 and
  // right 80. The top never goes above 0, so -300 becomes 0. On the far side both corners stop 80
  // pixels short of the edge. A size that is too small becomes 600 by 580, and one that is too
  // large shrinks to the screen.
  const Case cases[] = {
      {30, 40, 640, 480, {30, 40, 670, 520}},
      {30, 40, 10, -5, {30, 40, 630, 620}},                            // too small: the built-in size
      {-5000, -300, 400, 300, {80 - 400, 0, 80, 300}},                 // off the left and top
      {screen.cx + 50, screen.cy + 50, 200, 100,
       {screen.cx - 80, screen.cy - 80, screen.cx + 120, screen.cy + 20}},  // off the right and bottom
      {0, 0, screen.cx * 3, screen.cy * 3, {0, 0, screen.cx, screen.cy}},  // larger than the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" +
                 std::to_string(c.h));
    remember(c.x, c.y, c.w, c.h, false);
    // This only computes the place; no window is moved, so the cases don't affect each other.
    const Rect r = remembered_window_rect();
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

// What one run of the program saves is where the next run opens its window.
struct StartRecord {
  Rect opened;
  bool saved = false;
};
// Global because the screen is made by a factory inside run_program, and the test never holds a
// pointer to it.
StartRecord g_start;

// Plays one short run of the program: it notes where the window opened, moves and saves it if
// asked, then closes it. A timer started on activation triggers the work.
class WindowSavingScreen : public shelltest::RecordingScreen {
 public:
  explicit WindowSavingScreen(bool move_and_save) : m_move_and_save(move_and_save) {}
  int activate() override {
    // Puts the work off to the message loop, so activate can return before the window is measured
    // or closed.
    set_timer(g_main_window, 91, 10);
    return 0;
  }
  int on_timer(Hwnd w, WParam wp, LParam lp) override {
    if (wp != 91) return RecordingScreen::on_timer(w, wp, lp);
    // Stopped first, which makes the timer fire once even though moving and saving send further
    // messages.
    kill_timer(w, 91);
    // Measured before any move, so in the second run this is the place restored from the settings.
    g_start.opened = window_rect(g_main_window);
    if (m_move_and_save) {
      move_window(g_main_window, 120, 90, 500, 360);
      send_message(g_main_window, WM_COMMAND, 2670, 0);
      g_start.saved = true;
    }
    // Posted rather than sent, so this handler returns before the window starts to close.
    post_message(g_main_window, WM_CLOSE, 0, 0);
    return 0;
  }

 private:
  bool m_move_and_save;
};

// Doesn't use the fixture, because run_program does the whole start-up itself, window included.
// Both runs share one installation, so its settings file is the link between them.
TEST(WindowStateStartUp, TheNextStartOpensWhereTheWindowWasSaved) {
  testsupport::TempInstall install;
  g_start = {};
  reset_property_store();
  set_first_screen_factory([]() -> ClientBase* { return new WindowSavingScreen(true); });
  run_program(SW_SHOWNORMAL);
  Msg m;
  // Throws away messages left from the first run, so a leftover quit can't end the second one
  // early.
  while (peek_message(m)) {
  }
  ASSERT_TRUE(g_start.saved);
  // With the store emptied, the second run can learn the saved place only from the file.
  reset_property_store();
  g_start = {};
  set_first_screen_factory([]() -> ClientBase* { return new WindowSavingScreen(false); });
  run_program(SW_SHOWNORMAL);
  set_first_screen_factory(nullptr);
  while (peek_message(m)) {
  }
  // The closed program leaves its quit flag set; it is cleared for the tests that follow.
  g_quit = false;
  reset_property_store();
  EXPECT_EQ(g_start.opened.left, 120);
  EXPECT_EQ(g_start.opened.top, 90);
  EXPECT_EQ(g_start.opened.width(), 500);
  EXPECT_EQ(g_start.opened.height(), 360);
}

}  // namespace
