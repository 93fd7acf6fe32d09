// The viewer's two modal dialogs: Running Blind (239), which sets the turn to
// play blind to and tunes the playback, and Choosing A View (226), which picks
// the perspective.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "viewer/game_viewer_client.h"
#include "viewer/open_viewer.h"

using namespace plat;

namespace {

// Lays out two modal dialogs as tables and runs their procedures. The templates are found by id,
// so register_viewer_dialog_templates must run before either dialog is opened. Each opener passes
// a pointer as the dialog's parameter; the procedure stores it at WM_INITDIALOG, fills the
// controls from the viewer and writes the choices back only on OK. Both procedures pass messages
// through owner_drawn, which also keeps the handle that open_viewer_dialog returns.
constexpr int IDD_RUN_BLIND = 239;
constexpr int IDC_BLIND_GROUP = 2302;
constexpr int IDC_BLIND_LABEL = 2295;
constexpr int IDC_BLIND_TURN = 1939;
constexpr int IDC_BLIND_CHECK = 2296;
constexpr int IDC_QUEUE_GROUP = 2303;
constexpr int IDC_QUEUE_TOTAL = 2297;
constexpr int IDC_QUEUE_TIME_LABEL = 2299;
constexpr int IDC_QUEUE_TIME = 1940;
constexpr int IDC_EVENTS_LABEL = 2298;
constexpr int IDC_EVENTS = 1941;
constexpr int IDC_BLIND_OK = 2293;
constexpr int IDC_BLIND_CANCEL = 2294;

// The texts are those before filling: WM_INITDIALOG overwrites the queue total and puts the
// present values into the three empty fields.
constexpr DialogControl kRunBlindControls[] = {
    {"Button", IDC_BLIND_GROUP, 7, 4, 176, 46, BS_GROUPBOX, "Running Blind"},
    {"Static", IDC_BLIND_LABEL, 14, 18, 70, 10, SS_LEFT, "Blind Till Turn:"},
    {"Edit", IDC_BLIND_TURN, 90, 16, 50, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_BLIND_CHECK, 14, 33, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "Run Blind"},
    {"Button", IDC_QUEUE_GROUP, 7, 54, 176, 60, BS_GROUPBOX, "Queue Data"},
    {"Static", IDC_QUEUE_TOTAL, 14, 67, 160, 10, SS_LEFT, "Total Msg In Queue: 0"},
    {"Static", IDC_QUEUE_TIME_LABEL, 14, 81, 70, 10, SS_LEFT, "Queue Time (ms):"},
    {"Edit", IDC_QUEUE_TIME, 90, 79, 50, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {"Static", IDC_EVENTS_LABEL, 14, 97, 74, 10, SS_LEFT, "# Events Processed:"},
    {"Edit", IDC_EVENTS, 90, 95, 50, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_BLIND_OK, 38, 120, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "OK"},
    {"Button", IDC_BLIND_CANCEL, 102, 120, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "Cancel"},
};
constexpr DialogTemplate kRunBlind{IDD_RUN_BLIND, 190, 141, "MS Sans Serif", 8,
                                   WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Running Blind", kRunBlindControls};

constexpr int IDD_CHOOSE_VIEW = 226;
constexpr int IDC_KEEP_VIEW = 1937;
constexpr int IDC_VIEW_LIST = 1938;

// In Windows the height of a drop-down list includes its opened part, so the 80 does not collide
// with the check box at 26.
constexpr DialogControl kChooseViewControls[] = {
    {"ComboBox", IDC_VIEW_LIST, 7, 7, 176, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {"Button", IDC_KEEP_VIEW, 7, 26, 176, 10, BS_AUTOCHECKBOX | WS_TABSTOP,
     "Maintain this view as the game progresses."},
    {"Button", IDOK, 38, 44, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "Use"},
    {"Button", IDCANCEL, 102, 44, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "Cancel"},
};
constexpr DialogTemplate kChooseView{IDD_CHOOSE_VIEW, 190, 65, "MS Sans Serif", 8,
                                     WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Choosing A View", kChooseViewControls};

struct BlindState {
  // Must be set before the dialog opens, since WM_INITDIALOG dereferences it without a test.
  GameViewerClient* viewer = nullptr;
  // Follows the check box while the dialog is open. The viewer's own flag does not change before
  // OK.
  bool pending_blind = false;
};

int read_number(Hwnd d, int id) {
  const std::string text = dialog_item_text(d, id).substr(0, 10000);
  // An empty field or one without digits reads as 0, which the test for at least 1 then rejects.
  return std::atoi(text.c_str());
}

// Null whenever neither dialog is open.
Hwnd g_open_dialog = nullptr;

LResult owner_drawn(Hwnd d, unsigned msg, LParam lp) {
  if (msg == WM_INITDIALOG) g_open_dialog = d;
  // Cleared only by the dialog that is recorded, so the end of one dialog does not wipe the handle
  // of another.
  if (msg == WM_DESTROY && g_open_dialog == d) g_open_dialog = nullptr;
  return owner_button_answer(d, msg, lp) ? 1 : 0;
}

LResult run_blind_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // A brush has to be returned to Windows as it is for the control to be painted with it, so this
  // comes before everything else.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (owner_drawn(d, msg, lp)) return 1;
  // Static because the pointer arrives only with WM_INITDIALOG and later messages need it.
  // Messages that come earlier, such as WM_SETFONT, fall to the default case and do not touch it.
  // It serves one open dialog at a time.
  static BlindState* state = nullptr;
  switch (msg) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<BlindState*>(lp);
      GameViewerClient& v = *state->viewer;
      state->pending_blind = v.run_blind();
      // Proposes at least the next turn, so the field starts with a value that OK accepts: at turn
      // 12 an old target of 5 gives 13, while one of 20 stays 20.
      const int turn = std::max(v.m_turn + 1, v.blind_to_turn());
      set_dialog_item_text(d, IDC_BLIND_TURN, std::to_string(turn));
      check_dialog_button(d, IDC_BLIND_CHECK, state->pending_blind ? 1 : 0);
      char text[64];
      std::snprintf(text, sizeof text, "Total Msg In Queue: %d", static_cast<int>(v.waiting_events()));
      set_dialog_item_text(d, IDC_QUEUE_TOTAL, text);
      set_dialog_item_text(d, IDC_QUEUE_TIME, std::to_string(static_cast<unsigned>(v.play_interval())));
      set_dialog_item_text(d, IDC_EVENTS, std::to_string(v.events_per_tick()));
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      if (id == IDC_BLIND_CHECK) {
        state->pending_blind = dialog_button_checked(d, IDC_BLIND_CHECK) != 0;
        return 1;
      }
      // Windows sends IDOK for the Enter key and IDCANCEL for Escape, while the visible buttons
      // have ids of their own, so both pairs are accepted.
      if (id == IDC_BLIND_OK || id == IDOK) {
        GameViewerClient& v = *state->viewer;
        const int turn = read_number(d, IDC_BLIND_TURN);
        // Tested even when Run Blind is not checked. Returning without end_dialog leaves the
        // dialog open for another try.
        if (turn <= v.m_turn) {
          char text[64];
          std::snprintf(text, sizeof text, "Value must be greater than %d", static_cast<int>(v.m_turn));
          v.message_box(text, "Invalid Value", MB_OK);
          return 1;
        }
        // No events a tick would stop the playback, and no interval would ask for
        // a timer of no period: the field gets its old value back.
        struct Tuning {
          int id;
          const char* name;
          int old_value;
        };
        const Tuning tunings[] = {{IDC_QUEUE_TIME, "Queue Time (ms)", static_cast<int>(v.play_interval())},
                                  {IDC_EVENTS, "# Events Processed", v.events_per_tick()}};
        // Every field is checked before the viewer is changed, so a refused value leaves all
        // settings as they were. The first bad field is reported and the rest wait for the next
        // OK.
        for (const Tuning& t : tunings)
          if (read_number(d, t.id) < 1) {
            char text[96];
            std::snprintf(text, sizeof text, "%s must be at least 1", t.name);
            v.message_box(text, "Invalid Value", MB_OK);
            set_dialog_item_text(d, t.id, std::to_string(t.old_value));
            return 1;
          }
        v.set_run_blind(dialog_button_checked(d, IDC_BLIND_CHECK) != 0, turn);
        v.set_play_tuning(read_number(d, IDC_QUEUE_TIME), read_number(d, IDC_EVENTS));
        end_dialog(d, 1);
        return 1;
      }
      if (id == IDC_BLIND_CANCEL || id == IDCANCEL) {
        end_dialog(d, 0);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

LResult choose_view_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (owner_drawn(d, msg, lp)) return 1;
  static GameViewerClient* viewer = nullptr;
  switch (msg) {
    case WM_INITDIALOG: {
      viewer = reinterpret_cast<GameViewerClient*>(lp);
      Hwnd list = dialog_item(d, IDC_VIEW_LIST);
      int position = 0;
      for (const PlayerEntry& seat : viewer->m_players) {
        ++position;
        // The position has already been counted, so closed seats leave gaps: open, closed, open is
        // listed as (1) and (3).
        if (seat.m_seat_type == SEAT_CLOSED) continue;
        char text[120];
        std::snprintf(text, sizeof text, "(%d) - %s", position, seat.m_name.get() ? seat.m_name.get() : "");
        const int i = combo_add_string(list, text);
        // Because of those gaps a row number does not identify a seat; the seat index travels with
        // the row instead.
        combo_set_item_data(list, i, seat.m_seat_index);
      }
      if (viewer->replay_mode()) {
        const int i = combo_add_string(list, "Global Perspective");
        // Marks the row that belongs to no seat; the OK branch turns -1 into the world view. Live
        // viewers are not offered it.
        combo_set_item_data(list, i, -1);
      }
      if (combo_count(list) > 0) combo_set_cur_sel(list, 0);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      if (id == IDOK) {
        Hwnd list = dialog_item(d, IDC_VIEW_LIST);
        const int sel = combo_cur_sel(list);
        // Nothing is selected when the list is empty. OK then does nothing, and Cancel is the way
        // out.
        if (sel < 0) return 1;
        viewer->set_keep_perspective(dialog_button_checked(d, IDC_KEEP_VIEW) != 0);
        const auto player = static_cast<int32_t>(combo_item_data(list, sel));
        if (player == -1)
          viewer->set_world_view();
        else
          viewer->set_player_view(player);
        // No unit is carried over from the former perspective into the new one.
        viewer->show_unit_info(nullptr, 40);
        end_dialog(d, 1);
        return 1;
      }
      if (id == IDCANCEL) {
        end_dialog(d, 0);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

bool run_blind_dialog(GameViewerClient& viewer) {
  g_open_dialog = nullptr;
  // Lives on this stack frame, which is enough because show_modal_dialog returns only after the
  // dialog has ended.
  BlindState state{&viewer, viewer.run_blind()};
  return show_modal_dialog(IDD_RUN_BLIND, g_main_window, run_blind_proc, reinterpret_cast<LParam>(&state)) == 1;
}

bool GameViewerClient::choose_view() {
  // True for OK and false for Cancel. Command 160 ignores the result and reports the perspective
  // in both cases.
  return show_modal_dialog(IDD_CHOOSE_VIEW, g_main_window, choose_view_proc, reinterpret_cast<LParam>(this)) == 1;
}

Hwnd open_viewer_dialog() { return g_open_dialog; }

void register_viewer_dialog_templates() {
  // The templates are handed over by address; they are constants of the whole program, so the
  // pointers stay valid.
  register_dialog_template(&kRunBlind);
  register_dialog_template(&kChooseView);
}
