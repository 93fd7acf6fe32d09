/*
 * Routes the main window's messages for the current screen. window_proc offers each one to
 * pre_filter, handles shared work such as progress, mail, sounds and dropped files itself, and
 * sends the rest to virtual slots whose base versions mostly end in default_window_proc. Menu
 * commands pass through common_command before they reach on_command. Screens replace each other
 * through switch_to, which parks the old one in g_retired_screen because its code may still be
 * running. Some private messages carry heap pointers that the handler must free. m_text1 and
 * m_text2 are scratch buffers used by many commands, so nothing in them lasts beyond the next use.
 */
#include "shell/client_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Source/event_queue.h"
#include "Source/game_event.h"
#include "platform/core/files.h"
#include "platform/core/user_files.h"
#include "platform/core/mail.h"
#include "platform/core/message_box.h"
#include "platform/core/whole_file.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/util.h"
#include "shell/app_messages.h"
#include "shell/dialog_toolkit.h"
#include "shell/hot_keys.h"
#include "shell/main_menu.h"
#include "shell/menus.h"
#include "shell/player_prefs.h"
#include "shell/player_record.h"
#include "shell/player_stats.h"
#include "shell/program.h"
#include "shell/progress_window.h"
#include "shell/settings_dialogs.h"
#include "shell/sound.h"
#include "shell/tutorials.h"
#include "shell/window_state.h"

using namespace plat;

// The first screen installs the lookup; later ones find it set and leave it alone.
ClientBase::ClientBase() {
  // Menu items show the keys bound to their commands.
  if (!g_menu_hot_key_lookup) g_menu_hot_key_lookup = hot_key_for_command;
}

// The callbacks lead to virtual slots, so each screen decides what a binding does while the
// reading is shared. Calling this from the base constructor would reach only the empty base slots,
// not the screen's own.
void ClientBase::load_hot_keys(const char* section) {
  load_hot_keys_with(
      section, g_key_bindings,
      [this](const char* command, const char* key, const char* modifiers) { add_hot_key(command, key, modifiers); },
      [this] { hot_keys_loaded(); }, [this] { load_default_hot_keys(); });
}

ClientBase::~ClientBase() {
  // One at a time: destroying a dialog may take others off the list. The next
  // screen is current before this one is deleted, so its dialogs and the
  // run-long ones stay.
  for (;;) {
    // The search starts afresh on each pass, because both the erase below and the destroyed dialog
    // can invalidate iterators into the list.
    auto it = std::find_if(g_modeless_dialogs.rbegin(), g_modeless_dialogs.rend(),
                           [this](Hwnd d) { return modeless_dialog_belongs_to(d, this); });
    if (it == g_modeless_dialogs.rend()) break;
    Hwnd d = *it;
    // Turns the reverse iterator into a forward one for the same element: for the last of three,
    // base() is the end and next(it).base() is index 2. Erasing before destroying means the same
    // handle is not found again, so the loop moves on even if the window is already gone.
    g_modeless_dialogs.erase(std::next(it).base());
    if (is_window(d)) destroy_window(d);
    unregister_modeless_dialog(d);
  }
  close_colour_organizer(m_palette);
  if (m_menu) {
    // The menu is detached first so that the window is not left with a destroyed handle. If the
    // next screen has already set its own menu, that one stays.
    if (g_main_window && window_menu(g_main_window) == m_menu) set_menu(g_main_window, nullptr);
    destroy_menu(m_menu);
    m_menu = nullptr;
  }
}

// ---- base behaviour of the slots

bool ClientBase::pre_filter(Hwnd, unsigned, WParam, LParam) { return false; }
int ClientBase::on_paint(Hdc, WParam, LParam) { return 0; }
int ClientBase::on_command(Hwnd w, WParam wp, LParam lp) {
  return static_cast<int>(default_window_proc(w, WM_COMMAND, wp, lp));
}
int ClientBase::on_size(Hwnd w, WParam wp, LParam lp) {
  // Minimising is dropped here, so a screen that needs to know about it must override the slot.
  return wp == SIZE_MINIMIZED ? 0 : static_cast<int>(default_window_proc(w, WM_SIZE, wp, lp));
}
// Defines one slot that hands its message unchanged to default_window_proc; the result is narrowed
// to int, as in the other slots.
#define DEFAULT_SLOT(name, message) \
  int ClientBase::name(Hwnd w, WParam wp, LParam lp) { return static_cast<int>(default_window_proc(w, message, wp, lp)); }
DEFAULT_SLOT(on_left_down, WM_LBUTTONDOWN)
DEFAULT_SLOT(on_left_double_click, WM_LBUTTONDBLCLK)
DEFAULT_SLOT(on_left_up, WM_LBUTTONUP)
DEFAULT_SLOT(on_right_down, WM_RBUTTONDOWN)
DEFAULT_SLOT(on_right_double_click, WM_RBUTTONDBLCLK)
DEFAULT_SLOT(on_right_up, WM_RBUTTONUP)
DEFAULT_SLOT(on_middle_down, WM_MBUTTONDOWN)
DEFAULT_SLOT(on_mouse_move, WM_MOUSEMOVE)
DEFAULT_SLOT(on_timer, WM_TIMER)
DEFAULT_SLOT(on_notify, WM_NOTIFY)
DEFAULT_SLOT(on_move, WM_MOVE)
DEFAULT_SLOT(on_kill_focus, WM_KILLFOCUS)
DEFAULT_SLOT(on_erase_background, WM_ERASEBKGND)
DEFAULT_SLOT(on_exit_menu_loop, WM_EXITMENULOOP)
#undef DEFAULT_SLOT

int ClientBase::on_close(Hwnd w, WParam wp, LParam lp) {
  // The default handling of WM_CLOSE then destroys the window, and the WM_DESTROY that follows
  // posts the quit message.
  g_quit = true;
  return static_cast<int>(default_window_proc(w, WM_CLOSE, wp, lp));
}

// The type behind lp depends on the message, and the form of delete must match how it was
// allocated: character arrays need delete[], events and queues plain delete. A new message with a
// payload needs a case here, or it leaks on screens that do not take it.
bool free_app_payload(unsigned msg, LParam lp) {
  switch (msg) {
    case UM_LISTING_ERROR:
    case UM_LISTING_GAME: delete[] reinterpret_cast<char*>(lp); return true;
    case UM_TURN_START_EVENTS:
    case UM_GAME_EVENT:
    case UM_BUY_POINTS_REQUEST:
    case UM_PLACEMENT_REQUEST:
    case UM_CITY_SELECTION_REQUEST: delete reinterpret_cast<GameEvent*>(lp); return true;
    case UM_EVENT_QUEUE: delete reinterpret_cast<EventQueue*>(lp); return true;
    default: return false;
  }
}

int ClientBase::on_app_message(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // The receiver owns the payload: a screen that does not take a message still
  // frees what came with it.
  if (free_app_payload(msg, lp)) return 0;
  return static_cast<int>(default_window_proc(w, msg, wp, lp));
}

int ClientBase::on_mouse_wheel(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  return static_cast<int>(default_window_proc(w, msg, wp, lp));
}

int ClientBase::on_key_down(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (handle_key(static_cast<unsigned>(wp), lp)) return 0;
  return static_cast<int>(default_window_proc(w, msg, wp, lp));
}

int ClientBase::on_key_up(Hwnd, unsigned, WParam wp, LParam) {
  // Only the release of an ordinary key lifts the latch; letting go of Shift, Ctrl or Alt while
  // the main key is still held leaves it set.
  if (wp != VK_SHIFT && wp != VK_CONTROL && wp != VK_MENU) m_key_latch = false;
  return 0;
}

int ClientBase::message_box(const char* text, const char* caption, unsigned type) {
  return plat::message_box(g_main_window, text ? text : "", caption ? caption : "", type);
}

// ---- the main window procedure's body

LResult ClientBase::window_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  // A screen that returns true takes over the message completely, including the freeing of any
  // payload and, for WM_DESTROY, the posting of the quit message.
  if (pre_filter(w, msg, wp, lp)) return 0;
  switch (msg) {
    case WM_DESTROY: post_quit_message(0); return 0;
    case WM_MOVE: return on_move(w, wp, lp);
    case WM_SIZE:
      // Remembered so that show_modal_dialog can tell whether the window is minimised.
      g_last_size_type = static_cast<unsigned>(wp);
      return on_size(w, wp, lp);
    case WM_KILLFOCUS: return on_kill_focus(w, wp, lp);
    case WM_ERASEBKGND: return on_erase_background(w, wp, lp);
    case WM_NOTIFY: return on_notify(w, wp, lp);
    case WM_CLOSE:
      // The window is not closed under an open question: the code that asked
      // goes on once it is answered, with the game it asked about.
      if (modal_loop_running()) {
        // The close is not lost: the timer looks every 100 ms and posts WM_CLOSE again once no
        // modal loop is running.
        set_timer(w, TIMER_HELD_CLOSE, 100);
        return 0;
      }
      return on_close(w, wp, lp);
    case WM_EXITMENULOOP: return on_exit_menu_loop(w, wp, lp);
    case WM_MOUSEMOVE: return on_mouse_move(w, wp, lp);
    case WM_LBUTTONDOWN: return on_left_down(w, wp, lp);
    case WM_LBUTTONUP: return on_left_up(w, wp, lp);
    case WM_LBUTTONDBLCLK: return on_left_double_click(w, wp, lp);
    case WM_RBUTTONDOWN: return on_right_down(w, wp, lp);
    case WM_RBUTTONUP: return on_right_up(w, wp, lp);
    case WM_RBUTTONDBLCLK: return on_right_double_click(w, wp, lp);
    case WM_MBUTTONDOWN: return on_middle_down(w, wp, lp);
    case WM_MOUSEWHEEL: return on_mouse_wheel(w, msg, wp, lp);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return on_key_down(w, msg, wp, lp);
    case WM_KEYUP:
    case WM_SYSKEYUP: return on_key_up(w, msg, wp, lp);
    case WM_PAINT: {
      if (is_minimized(w)) return 0;
      PaintStruct ps;
      // on_paint draws between these two calls and must not keep the device context, which
      // end_paint releases.
      begin_paint(w, ps);
      int r = on_paint(ps.hdc, wp, lp);
      end_paint(w, ps);
      return r;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: return 0;
    // Static children of the main window (the main menu's status line) take the dialogs' colours.
    case WM_CTLCOLORSTATIC: return dialog_color_answer(w, msg, wp, lp);
    case WM_COMMAND: return common_command(w, wp, lp);
    case WM_TIMER:
      if (wp == TIMER_PROGRESS_SHOW) {
        // Timers repeat until killed, so this one is stopped at its first tick to act only once.
        kill_timer(w, TIMER_PROGRESS_SHOW);
        show_progress_window();
        return 0;
      }
      if (wp == TIMER_HELD_CLOSE) {
        if (modal_loop_running()) return 0;
        kill_timer(w, TIMER_HELD_CLOSE);
        post_message(w, WM_CLOSE, 0, 0);
        return 0;
      }
      if (wp == TIMER_TUTORIAL_OFFER) {
        kill_timer(w, TIMER_TUTORIAL_OFFER);
        // The setting is read when the timer fires, not when it was started, so a change in
        // between counts.
        if (get_bool_property(PROP_TUTORIAL_SHOW)) open_tutorials();
        return 0;
      }
      return on_timer(w, wp, lp);
    case WM_DROPFILES: {
      auto drop = reinterpret_cast<Hdrop>(wp);
      std::vector<std::string> paths = drop_files(drop);
      // The names have been copied out, so the drop handle can go before handle_dropped_files,
      // which may wait on message boxes.
      drag_finish(drop);
      handle_dropped_files(paths);
      return 0;
    }
    case UM_MAIL_GAME:
      // Both parameters are heap strings, and mail_game takes ownership of them.
      mail_game(reinterpret_cast<char*>(wp), reinterpret_cast<char*>(lp));
      return 0;
    case UM_SHOW_HELP_TOPIC: show_help_topic(static_cast<int>(lp)); return 0;
    case UM_SCREEN_SWITCHED: return on_screen_switched();
    case UM_SCREEN_TEXT: {
      char* text = reinterpret_cast<char*>(lp);
      // The screen only borrows the text, which is freed right after the call; one that wants to
      // keep it must copy it.
      on_screen_text(text);
      delete[] text;
      return 0;
    }
    case UM_PROGRESS_CREATE: create_progress_window(reinterpret_cast<ProgressCancel>(lp)); return 0;
    case UM_PROGRESS_SHOW: show_progress_window(); return 0;
    case UM_PROGRESS_CLOSE: close_progress_window(); return 0;
    case UM_PROGRESS_TITLE: progress_take_title(); return 0;
    case UM_PROGRESS_LINE1: progress_take_line1(); return 0;
    case UM_PROGRESS_LINE2: progress_take_line2(); return 0;
    case UM_PROGRESS_POSITION: progress_set_bar(static_cast<int>(lp)); return 0;
    // Shows the window after one second, through the TIMER_PROGRESS_SHOW branch above.
    case UM_PROGRESS_SHOW_SOON: set_timer(w, TIMER_PROGRESS_SHOW, 1000); return 0;
    case UM_SERVICE_MESSAGE_BOX: {
      // Both strings are owned here and freed once the box has been answered.
      std::unique_ptr<char[]> title(reinterpret_cast<char*>(wp));
      std::unique_ptr<char[]> text(reinterpret_cast<char*>(lp));
      message_box(text.get(), title.get(), MB_OK);
      return 0;
    }
    case UM_PLAY_SOUND: play_sound(static_cast<int>(wp)); return 0;
  }
  // These tests rely on the numeric order of the message ids. A new message for the screens must
  // fall inside one of the ranges or be named here; otherwise it goes to default_window_proc and
  // any payload it carries is not freed.
  if ((msg >= UM_TURN_START_EVENTS && msg <= UM_BACK_TO_MAIN_MENU) ||
      (msg >= UM_LISTING_DONE && msg <= UM_LISTING_GAME) || (msg >= UM_PING_SOCKET_ERROR && msg <= UM_PING_RECEIVE_ERROR) ||
      msg == UM_NETWORK_ACTIVITY || msg == UM_ADVERTISING_OFF || msg == UM_MINIMAP_CLICK ||
      (msg >= UM_PROCESS_UNITS && msg <= UM_END_TURN_CANCELLED) || msg == UM_UPDATE_PLAYER_RECORD ||
      (msg >= UM_ACCEPT_FAILED && msg <= UM_ACCEPT_STOPPED) || (msg >= UM_CONNECT_FAILED && msg <= UM_SOCKET_ERROR) ||
      msg == UM_CONDUIT_STARTED)
    return on_app_message(w, msg, wp, lp);
  return default_window_proc(w, msg, wp, lp);
}

// Handles the menu commands common to all screens; whatever is left over goes to the screen's
// on_command.
LResult ClientBase::common_command(Hwnd w, WParam wp, LParam lp) {
  const unsigned id = low_word(wp);
  if (id == 105) {
    // may_exit lets the screen refuse. The close is posted, so it passes through window_proc and
    // waits there for any open question.
    if (may_exit()) post_message(g_main_window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (id >= 2879 && id <= 2899) {
    // Consecutive ids map to consecutive topics: 2879 opens topic 119 and 2899 opens 139.
    show_help_topic(static_cast<int>(id) - 2879 + 119);
    return 0;
  }
  if (handle_sound_command(id)) {
    // Sound settings are shared by the screens, so the check marks are refreshed here and again
    // for the new screen's menu in switch_to.
    update_sound_menu_checks(m_menu);
    return 0;
  }
  switch (id) {
    case 2755: show_help_topic(140); return 0;
    case 2900: show_help_topic(1); return 0;
    case 2923: show_about_box(); return 0;
    case 2931: open_tutorials(); return 0;
    case 2670: save_window_state(g_main_window); return 0;
    case 2671: display_settings_dialog(m_text1); return 0;
    case 2672: show_colour_organizer(m_palette); return 0;
    case 2673: show_hot_key_settings(g_main_window); return 0;
    case 2674: autosave_settings_dialog(m_text1); return 0;
    case 2675: hosting_settings_dialog(m_text1); return 0;
    case 2676: remote_settings_dialog(m_text1); return 0;
    case 2847: pbm_settings_dialog(m_text1); return 0;
    case 2677: show_player_prefs_dialog(kNewPlayerPrefsName, PREFS_NEW_PLAYER_TEMPLATE, m_text1); return 0;
    case 2678: show_player_prefs_dialog(kGameViewerPrefsName, PREFS_GAME_VIEWER, m_text1); return 0;
    case 2679: case 2680: case 2681: case 2682: player_file_command(id); return 0;
  }
  return on_command(w, wp, lp);
}

// ---- the Players menu

bool ClientBase::choose_player_file(const char* filter, const char* title, std::string& folder, std::string& file) {
  const char* players = get_string_property(PROP_PLAYER_FILE_PATH);
  folder = players ? players : "";
  file.clear();
  // The default extension is cut from the filter: "Quorvale Player File(*.qpf)" gives "qpf". The
  // filter must therefore contain "*." followed by a three-letter extension.
  const std::string ext = std::string(filter).substr(std::string(filter).find("*.") + 2, 3);
  return choose_file_dialog(g_main_window, false, folder, file, filter, ext, title);
}

void ClientBase::player_file_command(unsigned id) {
  std::string folder, file;
  if (id == 2679) {
    if (!choose_player_file("Quorvale Player Preferences(*.qpp)", "Select Player Preferences File", folder, file) ||
        file.size() < 5)
      return;
    // Drops the dot and the three-letter extension, so "red.qpp" becomes "red". The length check
    // above makes sure that at least one character is left.
    std::snprintf(m_text2, sizeof m_text2, "%s", file.substr(0, file.size() - 4).c_str());
    show_player_prefs_dialog(m_text2, PREFS_NAMED_PLAYER, m_text1);
    return;
  }
  const char* title = id == 2680 ? "Select Player File To Load" : "Select Player Data File";
  if (!choose_player_file("Quorvale Player File(*.qpf)", title, folder, file)) return;
  const std::string path = folder + file;
  // The name comes back as a heap array that is owned here, or null when none could be read.
  std::unique_ptr<char[]> name(read_player_file_name(path.c_str()));
  if (!name) {
    // A broken or foreign file changes nothing, and the player is told so.
    std::snprintf(m_text1, sizeof m_text1, "No player name could be read from %.400s.", file.c_str());
    message_box(m_text1, "Player Data", MB_OK);
    return;
  }
  if (id == 2680) {
    // The record of the file chosen, which is also where a change is saved.
    PlayerRecord record(name.get(), path);
    show_statistics_dialog(record);
    return;
  }
  // The default names become file names of records and preferences later.
  if (player_file_stem(name.get()).empty()) {
    std::snprintf(m_text1, sizeof m_text1, "The player name \"%.200s\" in %.400s cannot be used.", name.get(),
                  shown_read_path(file).c_str());
    message_box(m_text1, "Player Data", MB_OK);
    return;
  }
  // Command 2681 sets the default player name and 2682 the remote one; the choice is saved at
  // once.
  const PropertyId prop = id == 2681 ? PROP_DEF_PLY_NAME : PROP_REMOTE_PNAME;
  set_string_property(prop, name.get());
  save_string_property(prop);
}

// ---- screens replacing each other

void ClientBase::switch_to(ClientBase* next) {
  // g_retired_screen has room for one screen, so one left from an earlier switch is deleted before
  // the current one takes its place. The current one is not deleted here, since this call may come
  // from its own code.
  if (g_retired_screen) {
    delete g_retired_screen;
    g_retired_screen = nullptr;
  }
  g_retired_screen = g_current_screen;
  // Set before activate, so that messages arriving during activation already go to the new screen.
  // next may be null, which leaves no current screen.
  g_current_screen = next;
  if (next) next->activate();
  if (next) update_sound_menu_checks(next->menu());
  if (g_main_window) {
    invalidate(g_main_window, nullptr, false);
    // Posted rather than called, so it is handled only when a message loop fetches it, after the
    // activation above.
    post_message(g_main_window, UM_SCREEN_SWITCHED, 0, 0);
  }
}

void ClientBase::pump_message() {
  Msg m;
  if (!get_message(m)) {
    g_quit = true;
    return;
  }
  // Modeless dialogs get the first chance at a message; one they take must not be translated and
  // dispatched a second time.
  if (dispatch_to_modeless_dialogs(m)) return;
  translate_message(m);
  dispatch_message(m);
}

LResult show_modal_dialog(int template_id, Hwnd owner, DlgProc proc, LParam init) {
  // A window owned by a minimised one stays hidden, and a modal dialog nobody can see would block
  // the program.
  if (g_last_size_type == SIZE_MINIMIZED && g_main_window) show_window(g_main_window, SW_RESTORE);
  return dialog_box(template_id, owner, proc, init);
}

LResult show_modal_dialog_plain(int template_id, Hwnd owner, DlgProc proc) {
  return show_modal_dialog(template_id, owner, proc, 0);
}

// ---- dropped files

int dropped_file_folder_property(const std::string& ext) {
  // The comparisons are exact, so the extension must already be in lower case. Some pairs share a
  // folder, such as "qsn" with "scn" and "qmp" with "map".
  if (ext == "qsg") return PROP_QSG_FILE_PATH;
  if (ext == "qos") return PROP_QOS_FILE_PATH;
  if (ext == "qsn" || ext == "scn") return PROP_QSN_FILE_PATH;
  if (ext == "qmp" || ext == "map") return PROP_QMP_FILE_PATH;
  if (ext == "qcf") return PROP_CONFIGURATION_FILE_PATH;
  if (ext == "qpf" || ext == "qpp") return PROP_PLAYER_FILE_PATH;
  if (ext == "qme") return PROP_QMD_FILE_PATH;
  if (ext == "qai") return PROP_QAI_FILE_PATH;
  if (ext == "qtu") return PROP_QTU_FILE_PATH;
  return 0;
}

namespace {

// A failed copy leaves an existing file as it was.
bool copy_file_over(const std::string& from, const std::string& to) {
  std::FILE* in = open_file(from, "rb");
  if (!in) return false;
  // The source is closed below whether or not the copy succeeds.
  const bool ok = write_file_whole(to, [&](std::FILE* out) { return copy_stream(in, out); });
  std::fclose(in);
  return ok;
}

}  // namespace

void ClientBase::handle_dropped_files(const std::vector<std::string>& paths) {
  for (const std::string& dropped : paths) {
    std::snprintf(m_text1, sizeof m_text1, "%s", dropped.c_str());
    const std::string path = m_text1;
    // Needs a dot before a three-letter extension and something ahead of it: "a.qsg", with its dot
    // at index 1, is the shortest path that passes. Other files are skipped without a word.
    if (path.size() < 5 || path[path.size() - 4] != '.') continue;
    std::string ext = path.substr(path.size() - 3);
    // Lowers only A to Z, whatever the locale, so "QSG" finds the same folder as "qsg".
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    std::size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int folder_prop = dropped_file_folder_property(ext);
    if (!folder_prop) continue;
    // The name is joined to the target folder, so it has to be a plain file name. A refusal skips
    // this file only, and the loop goes on with the rest.
    if (name.empty() || !is_plain_file_name(name.c_str())) {
      char text[600];
      std::snprintf(text, sizeof text, "The file name \"%.400s\" cannot be used.\r\nThe file was not copied.",
                    name.c_str());
      message_box(text, "Copy Error", MB_OK);
      continue;
    }
    const char* folder = get_string_property(folder_prop);
    std::snprintf(m_text2, sizeof m_text2, "%s", join_path(folder ? folder : "", name).c_str());
    if (path_exists(m_text2)) {
      char question[600];
      std::snprintf(question, sizeof question, "The File %.400s already exists. Overwrite?", name.c_str());
      // Any answer but Yes keeps the existing file and moves on to the next one.
      if (message_box(question, "Overwrite?", MB_YESNO) != IDYES) continue;
    }
    // Clears older failures, so the reason added to the message below belongs to this copy.
    clear_file_failure();
    if (!copy_file_over(path, m_text2)) {
      char text[600];
      std::snprintf(text, sizeof text, "The file %.250s could not be copied to %.250s.", shown_read_path(path).c_str(),
                    shown_path(m_text2).c_str());
      const std::string why = take_file_failure();
      message_box((why.empty() ? std::string(text) : std::string(text) + "\r\n\r\n" + why).c_str(), "Copy Error", MB_OK);
    }
  }
}

// ---- mail hand-off

void ClientBase::mail_game(char* path, char* subject) {
  // Takes ownership at once, so both strings are freed however the function ends. path and subject
  // stay readable until then.
  std::unique_ptr<char[]> owned_path(path), owned_subject(subject);
  const std::string file = path ? path : "";
  // When no mail can be sent the player is given the file's path, so the saved game can still be
  // passed on by hand.
  if (!send_mail(file, subject ? subject : "")) {
    const std::string text = "No mail program is available.\r\nPlease send the saved game yourself:\r\n" + file;
    message_box(text.c_str(), "Mail", MB_OK);
  }
}
