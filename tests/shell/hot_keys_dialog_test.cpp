/*
 * Drives the hot key dialogs and the status log through window messages, without real input, and
 * compares controls, global state and files with what is expected. The helpers send clicks and
 * list notifications straight to a dialog, which answers before they return. The dialog edits
 * g_hot_key_working_list, so the tests fill that list before creating the dialog and clear it
 * afterwards. The modal settings dialog blocks its caller, so a timer on a helper window answers
 * it from inside the wait. Some tests also save pictures of the windows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/texts.h"
#include "shell/dialog_toolkit.h"
#include "shell/hot_keys.h"
#include "shell/quick_pick.h"
#include "shell/status_log.h"
#include "tests/support/temp_install.h"

namespace {

// The first five are the buttons the tests press; the last four are the list view and the input
// controls of the same dialog.
enum : int { ADD = 6, CHANGE = 4, DEL = 5, SAME = 7, UNKEYED = 8, LIST = 2835, KEY = 2836, MODS = 2837, CMD = 2838 };

// Sends the click notification directly, so the handler has finished on return. The button need
// not be visible or enabled for this.
void press(plat::Hwnd d, int id) {
  plat::send_message(d, plat::WM_COMMAND, plat::make_wparam(id, plat::BN_CLICKED),
                     reinterpret_cast<plat::LParam>(plat::dialog_item(d, id)));
}

// The defaults suit notifications without a row: a column click passes -1 and only the subitem
// counts. The structure may live on the stack because send_message returns after it has been
// handled.
void notify_list(plat::Hwnd d, int code, int item = -1, int subitem = 0) {
  plat::NotifyListView n;
  n.hdr.from = plat::dialog_item(d, LIST);
  n.hdr.id = LIST;
  n.hdr.code = code;
  n.item = item;
  n.subitem = subitem;
  plat::send_message(d, plat::WM_NOTIFY, LIST, reinterpret_cast<plat::LParam>(&n));
}

void select_row(plat::Hwnd d, int row) {
  plat::Hwnd list = plat::dialog_item(d, LIST);
  // Clears the other rows as it goes, so exactly one is selected, or none if row is out of range.
  // The change notification then makes the dialog show that row.
  for (int r = 0; r < plat::list_view_count(list); ++r) plat::list_view_set_selected(list, r, r == row);
  notify_list(d, plat::LVN_ITEMCHANGED, row);
}

int combo_index_of(plat::Hwnd d, int id, const std::string& text) {
  return plat::combo_find_exact(plat::dialog_item(d, id), text);
}

std::vector<std::string> column(plat::Hwnd d, int sub) {
  plat::Hwnd list = plat::dialog_item(d, LIST);
  std::vector<std::string> out;
  for (int r = 0; r < plat::list_view_count(list); ++r) out.push_back(plat::list_view_item_text(list, r, sub));
  return out;
}

std::string screenshot(const std::string& name) {
  // The folder is created on demand, so saving a picture does not fail for want of it.
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  return std::string(QUORVALE_SCREENSHOT_DIR) + "/" + name;
}

// The installation's own scheme colours, so that the pictures look as the program's do.
void use_installed_scheme() {
  const PropertyId ids[6] = {PROP_BACKGROUND_DLG_COLOR, PROP_UP_BUTTON_COLOR, PROP_DN_BUTTON_COLOR,
                             PROP_MD_BUTTON_COLOR,      PROP_TP_BUTTON_COLOR, PROP_BP_BUTTON_COLOR};
  // Paired with ids by position: the background gets 128, the up button 192, and so on.
  const uint8_t grey[6] = {128, 192, 96, 144, 255, 0};
  for (int i = 0; i < 6; ++i) set_color_property(ids[i], PropertyColor{grey[i], grey[i], grey[i]});
  // The old scheme is dropped first so that the new one is built from the colours just set.
  delete_color_scheme();
  create_color_scheme();
}

class HotKeyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    load_texts();
    register_toolkit_dialog_templates();
    use_installed_scheme();
    // Filled before the dialog is created, because the dialog reads it while opening. Two bindings
    // share the key A on purpose, and the third carries a modifier.
    g_hot_key_working_list = {{'A', 2403, 0}, {'A', 2409, 0}, {'E', 2237, KEY_MOD_CTRL}};
    d = plat::create_dialog(*plat::find_dialog_template(266), nullptr, hot_key_dialog_proc);
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override {
    // A test that destroys the dialog itself sets d to null, which keeps it from being destroyed
    // twice.
    if (d) plat::destroy_window(d);
    g_hot_key_working_list.clear();
  }
  plat::Hwnd d = nullptr;
};

TEST_F(HotKeyDialogTest, ShowsTheWorkingListAndEditsIt) {
  EXPECT_EQ(plat::window_text(d), "Quorvale Hot Key Settings");
  EXPECT_EQ(column(d, 0), (std::vector<std::string>{"Movement: North", "Movement: South", "End Turn"}));
  EXPECT_EQ(column(d, 1), (std::vector<std::string>{"A", "A", "Ctrl+E"}));
  EXPECT_EQ(plat::combo_count(plat::dialog_item(d, CMD)), kHotKeyCommandCount);
  EXPECT_EQ(plat::combo_count(plat::dialog_item(d, KEY)), kBindableKeyCount);
  EXPECT_EQ(plat::list_box_count(plat::dialog_item(d, MODS)), 3);

  // Selecting a row shows its binding.
  select_row(d, 2);
  EXPECT_EQ(plat::combo_cur_sel(plat::dialog_item(d, CMD)), combo_index_of(d, CMD, "End Turn"));
  EXPECT_EQ(plat::combo_cur_sel(plat::dialog_item(d, KEY)), combo_index_of(d, KEY, "E"));
  EXPECT_TRUE(plat::list_box_selected(plat::dialog_item(d, MODS), 0));   // Ctrl+
  EXPECT_FALSE(plat::list_box_selected(plat::dialog_item(d, MODS), 1));  // Alt+

  // Change: key F5 with Shift, the command stays.
  plat::combo_set_cur_sel(plat::dialog_item(d, KEY), combo_index_of(d, KEY, "F5"));
  plat::list_box_set_sel(plat::dialog_item(d, MODS), 0, false);
  plat::list_box_set_sel(plat::dialog_item(d, MODS), 2, true);
  press(d, CHANGE);
  // 116 is the virtual-key code of F5.
  EXPECT_EQ(g_hot_key_working_list[2].virtual_key, 116);
  EXPECT_EQ(g_hot_key_working_list[2].modifiers, KEY_MOD_SHIFT);
  EXPECT_EQ(g_hot_key_working_list[2].command, 2237);
  EXPECT_EQ(column(d, 1)[2], "Shift+F5");

  // Delete the first row: later rows now point one binding lower.
  select_row(d, 0);
  press(d, DEL);
  ASSERT_EQ(g_hot_key_working_list.size(), 2u);
  EXPECT_EQ(column(d, 0), (std::vector<std::string>{"Movement: South", "End Turn"}));
  // End Turn was binding 2 and is now binding 1. Had the row kept its old index, selecting it
  // would look past the end of the two remaining bindings.
  select_row(d, 1);
  EXPECT_EQ(plat::combo_cur_sel(plat::dialog_item(d, CMD)), combo_index_of(d, CMD, "End Turn"));

  // Add: Alt+Num = for Movement: West, appended and selected.
  plat::combo_set_cur_sel(plat::dialog_item(d, CMD), combo_index_of(d, CMD, "Movement: West"));
  plat::combo_set_cur_sel(plat::dialog_item(d, KEY), combo_index_of(d, KEY, "Num ="));
  // Selects entry 1, Alt+, and clears the other two, which still show an earlier choice.
  for (int i = 0; i < 3; ++i) plat::list_box_set_sel(plat::dialog_item(d, MODS), i, i == 1);
  press(d, ADD);
  ASSERT_EQ(g_hot_key_working_list.size(), 3u);
  EXPECT_EQ(g_hot_key_working_list[2].virtual_key, 146);
  EXPECT_EQ(g_hot_key_working_list[2].command, 2405);
  EXPECT_EQ(g_hot_key_working_list[2].modifiers, KEY_MOD_ALT);
  EXPECT_EQ(column(d, 1)[2], "Alt+Num =");
  EXPECT_EQ(plat::list_view_next_selected(plat::dialog_item(d, LIST)), 2);

  // Without a key chosen nothing is added.
  plat::combo_set_cur_sel(plat::dialog_item(d, KEY), -1);
  press(d, ADD);
  EXPECT_EQ(g_hot_key_working_list.size(), 3u);
}

TEST_F(HotKeyDialogTest, SortsByEitherColumn) {
  g_hot_key_working_list = {{'B', 2403, KEY_MOD_CTRL}, {'C', 2409, 0}, {'A', 2237, KEY_MOD_SHIFT}, {'D', 140, 0}};
  plat::destroy_window(d);
  // The list was replaced as a whole, so the dialog is created anew to show it.
  d = plat::create_dialog(*plat::find_dialog_template(266), nullptr, hot_key_dialog_proc);
  notify_list(d, plat::LVN_COLUMNCLICK, -1, 1);  // keys: plain ones first
  // Modifiers weigh more than the key: C and D come before Shift+A, and Ctrl+B is last although B
  // precedes C.
  EXPECT_EQ(column(d, 1), (std::vector<std::string>{"C", "D", "Shift+A", "Ctrl+B"}));
  notify_list(d, plat::LVN_COLUMNCLICK, -1, 1);  // again: the other way round
  EXPECT_EQ(column(d, 1), (std::vector<std::string>{"Ctrl+B", "Shift+A", "D", "C"}));
  // The other column starts in ascending order again, though the key column was last sorted
  // downwards.
  notify_list(d, plat::LVN_COLUMNCLICK, -1, 0);
  EXPECT_EQ(column(d, 0), (std::vector<std::string>{"Center", "End Turn", "Movement: North", "Movement: South"}));
}

TEST_F(HotKeyDialogTest, ListDialogsAndPictures) {
  // Lists the bindings whose key and modifiers occur more than once. Both commands on A appear;
  // Ctrl+E stands alone and is left out.
  press(d, SAME);
  plat::Hwnd list = hot_key_list_dialog();
  ASSERT_NE(list, nullptr);
  plat::Hwnd box = plat::dialog_item(list, 2840);
  ASSERT_EQ(plat::list_box_count(box), 2);
  EXPECT_EQ(plat::list_box_text(box, 0), "[A] Movement: North");
  EXPECT_EQ(plat::list_box_text(box, 1), "[A] Movement: South");
  EXPECT_EQ(plat::window_text(plat::dialog_item(list, plat::IDOK)), "Ok");
  // An open list dialog has to be registered here, and the entry must go when the dialog is
  // destroyed, as checked further down.
  EXPECT_NE(std::find(g_modeless_dialogs.begin(), g_modeless_dialogs.end(), list), g_modeless_dialogs.end());
  EXPECT_TRUE(plat::save_window_png(list, screenshot("hot_key_list_2835.png")));

  press(d, UNKEYED);  // replaces the open one
  list = hot_key_list_dialog();
  ASSERT_NE(list, nullptr);
  // The working list binds three different commands, so all but three remain without a key.
  EXPECT_EQ(plat::list_box_count(plat::dialog_item(list, 2840)), kHotKeyCommandCount - 3);

  plat::pump_pending();
  EXPECT_TRUE(plat::save_window_png(d, screenshot("hot_keys_266.png")));
  plat::destroy_window(d);  // takes the list dialog with it
  // Stops TearDown from destroying the window again. The variable list keeps its old value only
  // for the comparison below.
  d = nullptr;
  EXPECT_EQ(hot_key_list_dialog(), nullptr);
  EXPECT_EQ(std::find(g_modeless_dialogs.begin(), g_modeless_dialogs.end(), list), g_modeless_dialogs.end());

  QuickPickState qp;
  qp.rgb[0] = 200;
  qp.rgb[1] = 120;
  qp.rgb[2] = 40;
  fill_default_quick_pick_palette(qp.palette);
  // The dialog receives the address of qp, which therefore has to outlive it.
  plat::Hwnd pick = plat::create_dialog(*plat::find_dialog_template(190), nullptr, quick_pick_dialog_proc,
                                        reinterpret_cast<plat::LParam>(&qp));
  ASSERT_NE(pick, nullptr);
  plat::pump_pending();
  EXPECT_TRUE(plat::save_window_png(pick, screenshot("quick_pick_190.png")));
  plat::destroy_window(pick);
}

// Answers the modal settings dialog from a timer of a helper window.
std::function<void()> g_answer;
plat::LResult answer_proc(plat::Hwnd w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::WM_TIMER) {
    // The timer would repeat, so it is stopped before the answer runs.
    plat::kill_timer(w, 1);
    // The answer is moved out of the global before the call. It then runs only once even if
    // another timer message arrives while it is working, and it may itself set a new answer.
    if (auto f = g_answer) {
      g_answer = nullptr;
      f();
    }
    return 0;
  }
  return plat::default_window_proc(w, msg, wp, lp);
}

TEST(HotKeySettings, SavesTheEditedBindingsIntoTheFileTheyCameFrom) {
  load_texts();
  use_installed_scheme();
  testsupport::TempDir dir;
  std::string path = dir.file("keys.txt");
  // MV_M_OF and the map editor section are there to show that saving leaves alone what the dialog
  // does not edit.
  const std::string original =
      "[**][GAME_CLIENT]\r\n[MV_N][UP]\r\n[MV_S][DOWN]\r\n[MV_M_OF][NUMPAD5]\r\n[**][DONE]\r\n"
      "[**][MAP_EDITOR]\r\n[ME_UNDO][X]\r\n[**][DONE]\r\n";
  testsupport::write_file(path, original);
  const char* old = get_string_property(PROP_KEY_FILE);
  // Copied into a string, as the pointer need not stay valid once the property is set to the test
  // file.
  std::string old_value = old ? old : "";
  set_string_property(PROP_KEY_FILE, path.c_str());

  plat::WindowClass wc;
  wc.name = "HotKeySettingsAnswer";
  wc.proc = answer_proc;
  plat::register_window_class(wc);
  plat::Hwnd helper = plat::create_window("HotKeySettingsAnswer", "", plat::WS_POPUP, 0, 0, 10, 10, nullptr);

  // Cancel leaves the file alone.
  g_answer = [] { press(hot_key_settings_dialog(), plat::IDCANCEL); };
  // The timer must be running before the next call, which does not return until the dialog is
  // answered.
  plat::set_timer(helper, 1, 10);
  EXPECT_FALSE(show_hot_key_settings(helper));
  EXPECT_EQ(testsupport::read_file(path), original);

  // Deleting the first row and saving keeps the play client's MV_M_OF and the other section.
  int rows = -1;
  // Captures rows by reference, which is fine because the answer runs before show_hot_key_settings
  // returns.
  g_answer = [&] {
    plat::Hwnd d = hot_key_settings_dialog();
    rows = plat::list_view_count(plat::dialog_item(d, LIST));
    select_row(d, 0);
    press(d, DEL);
    press(d, plat::IDOK);
  };
  plat::set_timer(helper, 1, 10);
  EXPECT_TRUE(show_hot_key_settings(helper));
  EXPECT_EQ(rows, 2);  // MV_M_OF is not one of the dialog's commands
  // Only the MV_N line is gone. The order of the others, the line ends and the second section are
  // unchanged.
  EXPECT_EQ(testsupport::read_file(path),
            "[**][GAME_CLIENT]\r\n[MV_S][DOWN]\r\n[MV_M_OF][NUMPAD5]\r\n[**][DONE]\r\n"
            "[**][MAP_EDITOR]\r\n[ME_UNDO][X]\r\n[**][DONE]\r\n");
  EXPECT_EQ(hot_key_settings_dialog(), nullptr);
  plat::destroy_window(helper);
  // Puts the property back as it was, with null if it had no value before.
  set_string_property(PROP_KEY_FILE, old ? old_value.c_str() : nullptr);
  g_hot_key_working_list.clear();
}

TEST(StatusLog, KeepsItsNewestLines) {
  register_toolkit_dialog_templates();
  use_installed_scheme();
  plat::Hwnd log = create_status_log_dialog(nullptr);
  ASSERT_NE(log, nullptr);
  EXPECT_FALSE(plat::is_visible(log));
  EXPECT_NE(std::find(g_modeless_dialogs.begin(), g_modeless_dialogs.end(), log), g_modeless_dialogs.end());
  // The log dialog exists but is not yet the current one, so the line is dropped and the list
  // stays empty.
  add_status_log_line("not shown anywhere");  // no log set yet
  set_status_log_window(log);
  plat::Hwnd list = plat::dialog_item(log, IDC_STATUS_LOG_LIST);
  EXPECT_EQ(plat::list_box_count(list), 0);

  for (int i = 1; i <= 149; ++i) add_status_log_line(("line " + std::to_string(i)).c_str());
  EXPECT_EQ(plat::list_box_count(list), 149);
  // New lines go in at the top, and the newest one is selected.
  EXPECT_EQ(plat::list_box_text(list, 0), "line 149");
  EXPECT_EQ(plat::list_box_cur_sel(list), 0);
  add_status_log_line("line 150");
  EXPECT_EQ(plat::list_box_count(list), 150);
  add_status_log_line("line 151");
  ASSERT_EQ(plat::list_box_count(list), 51);
  EXPECT_EQ(plat::list_box_text(list, 0), "line 151");
  EXPECT_EQ(plat::list_box_text(list, 50), "line 101");

  // Only a repeat of the top line is swallowed, and the comparison is exact. The next two calls
  // therefore each add a line, though the same text already stands further down.
  add_status_log_line("line 151");  // the same as the top line
  EXPECT_EQ(plat::list_box_count(list), 51);
  add_status_log_line("LINE 151");  // differs in case
  EXPECT_EQ(plat::list_box_count(list), 52);
  add_status_log_line("line 151");  // equal to an older line, not the top one
  EXPECT_EQ(plat::list_box_count(list), 53);

  // Closing and its button only hide it; the lines stay.
  plat::show_window(log, plat::SW_SHOW);
  // The dialog answers WM_CLOSE by hiding itself, so the handle stays valid and can be shown
  // again.
  plat::send_message(log, plat::WM_CLOSE, 0, 0);
  EXPECT_FALSE(plat::is_visible(log));
  plat::show_window(log, plat::SW_SHOW);
  plat::pump_pending();
  std::filesystem::create_directories(QUORVALE_SCREENSHOT_DIR);
  EXPECT_TRUE(plat::save_window_png(log, std::string(QUORVALE_SCREENSHOT_DIR) + "/status_log_249.png"));
  plat::send_message(log, plat::WM_COMMAND, plat::make_wparam(plat::IDOK, plat::BN_CLICKED),
                     reinterpret_cast<plat::LParam>(plat::dialog_item(log, plat::IDOK)));
  EXPECT_FALSE(plat::is_visible(log));
  EXPECT_EQ(plat::list_box_count(list), 53);

  // Only real destruction ends the log: the current window becomes null and the handle leaves
  // g_modeless_dialogs.
  plat::destroy_window(log);
  EXPECT_EQ(status_log_window(), nullptr);
  EXPECT_EQ(std::find(g_modeless_dialogs.begin(), g_modeless_dialogs.end(), log), g_modeless_dialogs.end());
  // Has to return quietly with no window set.
  add_status_log_line("after");  // nothing to write to
}

}  // namespace
