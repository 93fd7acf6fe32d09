/*
 * Runs three modal prompts: the start of a turn, the end of a turn and a list of names that will
 * crash. Each run function registers the templates, passes the address of a local object as the
 * init parameter, blocks until the dialog procedure calls end_dialog, and turns the result code
 * into its own answer. The two turn prompts store that address in the window's user data, so
 * colour messages can reach the seat's brushes between WM_INITDIALOG and WM_DESTROY; the crash
 * list reads its names once, at creation. All three share one global handle that tells which
 * prompt is open.
 */
#include "playclient/turn_dialogs.h"

#include <string>

#include "playclient/game_play_client.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/player_record.h"
#include "shell/player_stats.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "settings/mt_random.h"

using namespace plat;

namespace {

constexpr DialogControl kStartTurnControls[] = {
    {"Static", IDC_TURN_GREETING, 7, 7, 196, 18, SS_LEFT, ""},
    {"Edit", IDC_TURN_REPORTS, 7, 28, 196, 46, ES_MULTILINE | ES_READONLY, ""},
    {"Button", IDC_NO_REPORT_PROMPTS, 7, 79, 196, 10, BS_AUTOCHECKBOX | WS_TABSTOP,
     "Do Not Prompt For These Report Types"},
    {"Button", IDC_PROCESS_UNITS, 33, 95, 64, 14, BS_OWNERDRAW | WS_TABSTOP, "Process Units"},
    {"Button", IDCANCEL, 113, 95, 64, 14, BS_OWNERDRAW | WS_TABSTOP, "Pause Process"},
};
constexpr DialogTemplate kStartTurn{IDD_START_TURN, 210, 116, "MS Sans Serif", 8,
                                    WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Start Of Turn", kStartTurnControls};

constexpr DialogControl kEndTurnControls[] = {
    {"Static", IDC_TURN_GREETING, 7, 7, 156, 10, SS_CENTER, ""},
    {"Static", IDC_TURN_QUESTION, 7, 21, 156, 10, SS_CENTER, "Are you done with this turn?"},
    {"Button", IDOK, 27, 38, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "Yes"},
    {"Button", IDCANCEL, 93, 38, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "No"},
};
constexpr DialogTemplate kEndTurn{IDD_END_TURN_PROMPT, 170, 59, "MS Sans Serif", 8,
                                  WS_POPUP | WS_CAPTION | DS_MODALFRAME, "End Of Turn", kEndTurnControls};

constexpr DialogControl kCrashControls[] = {
    {"Static", IDC_CRASH_TEXT, 7, 7, 196, 10, SS_LEFT, "The following will crash if the turn ends"},
    {"ListBox", IDC_CRASH_LIST, 7, 20, 196, 60, WS_VSCROLL | WS_BORDER, ""},
    {"Button", IDC_CRASH_DITCH, 13, 86, 56, 14, BS_OWNERDRAW | WS_TABSTOP, "Ditch"},
    {"Button", IDC_CRASH_QUEUE, 77, 86, 56, 14, BS_OWNERDRAW | WS_TABSTOP, "Queue"},
    {"Button", IDC_CRASH_CANCEL, 141, 86, 56, 14, BS_OWNERDRAW | WS_TABSTOP, "Cancel"},
};
constexpr DialogTemplate kCrash{IDD_CRASH_CHECK, 210, 107, "MS Sans Serif", 8,
                                WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Crash Check", kCrashControls};

Hwnd g_open_dialog = nullptr;

// The seat's name for the greetings.
std::string seat_name(const GamePlayClient& client) {
  const int32_t p = client.player();
  const char* name = p >= 0 && static_cast<size_t>(p) < client.m_players.size()
                         ? client.m_players[static_cast<size_t>(p)].m_name.get()
                         : nullptr;
  return name ? name : "";
}

// "Rank Name": the long title of the player's rank from the player's record.
std::string titled_name(const GamePlayClient& client) {
  const std::string name = seat_name(client);
  const PlayerRecord record(name.c_str());
  const char* title = rank_name(record[PlayerRecord::RANK_POINTS], record[PlayerRecord::SERVICE_BRANCH] == 1, false);
  return title && *title ? std::string(title) + " " + name : name;
}

ColorRef seat_secondary_colour(const GamePlayClient& client) {
  const SeatColor c = client.secondary_colour(client.player());
  return rgb(c.red, c.green, c.blue);
}

// The prompts are painted in the seat's colour; the brushes live as long as the dialog.
// A control's text background is its whole background here, so the report box
// is the dark grey its red text stands on.
struct PromptLook {
  ColorRef secondary = 0;
  // A null secondary_brush also tells the dialog procedures that the look is not made yet or
  // already released; report_brush stays null in the end-of-turn prompt.
  Hgdi report_brush = nullptr, secondary_brush = nullptr, white_brush = nullptr;
  // Overwrites the handles without deleting them, so each call needs its release before the next.
  void make(const GamePlayClient& client, bool with_report) {
    secondary = seat_secondary_colour(client);
    if (with_report) report_brush = create_solid_brush(kReportBackground);
    secondary_brush = create_solid_brush(secondary);
    white_brush = create_solid_brush(rgb(255, 255, 255));
  }
  static constexpr ColorRef kReportBackground = rgb(0x40, 0x40, 0x40);
  // Nulling each handle after deletion makes a second call harmless and keeps later colour
  // messages off deleted brushes.
  void release() {
    for (Hgdi* b : {&report_brush, &secondary_brush, &white_brush})
      if (*b) {
        delete_object(*b);
        *b = nullptr;
      }
  }
};

// Lives on the stack of run_start_turn_dialog. The dialog writes dont_prompt and sound into it,
// and the caller reads dont_prompt once the modal call has returned.
struct StartTurnRequest {
  GamePlayClient* client;
  TurnReports reports;
  bool dont_prompt = false;
  int sound = 0;
  PromptLook look;
};

LResult owner_buttons(Hwnd d, unsigned msg, LParam lp) {
  if (msg == WM_INITDIALOG) g_open_dialog = d;
  // The comparison keeps a closing dialog from wiping the handle of another that opened after it.
  if (msg == WM_DESTROY && g_open_dialog == d) g_open_dialog = nullptr;
  return owner_button_answer(d, msg, lp) ? 1 : 0;
}

// A greeting: one of the event sounds 2 to 13.
int greeting_sound() {
  // With draws from 0 to n-1 the first gives 2 to 11. Only 11 is drawn again, over 11 to 13, so
  // each of those three comes up about one time in thirty, against one in ten for each of 2 to 10.
  int id = 2 + static_cast<int>(mt_random(10));
  if (id == 11) id += static_cast<int>(mt_random(3));
  return id;
}

LResult start_turn_colours(const StartTurnRequest& r, unsigned msg, WParam wp, LParam lp) {
  const Hdc dc = reinterpret_cast<Hdc>(wp);
  const Hwnd control = reinterpret_cast<Hwnd>(lp);
  switch (msg) {
    case WM_CTLCOLORSTATIC:
      // A read-only edit control asks for its colours with WM_CTLCOLORSTATIC, not WM_CTLCOLOREDIT,
      // so the report box has to be told from the greeting by its id.
      if (control && control_id(control) == IDC_TURN_REPORTS && r.look.report_brush) {
        set_text_color(dc, rgb(255, 0, 0));
        set_bk_color(dc, PromptLook::kReportBackground);
        return reinterpret_cast<LResult>(r.look.report_brush);
      }
      set_text_color(dc, contrast_text_color(r.look.secondary));
      set_bk_mode(dc, TRANSPARENT);
      return reinterpret_cast<LResult>(r.look.secondary_brush);
    case WM_CTLCOLOREDIT: return reinterpret_cast<LResult>(r.look.white_brush);
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN: return reinterpret_cast<LResult>(r.look.secondary_brush);
  }
  return 0;
}

LResult start_turn_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  auto* request = reinterpret_cast<StartTurnRequest*>(window_user_data(d));
  // The user data is null until WM_INITDIALOG stores the request, so earlier messages skip the
  // seat's colours. They are tried before dialog_color_answer, which could otherwise answer the
  // same messages first.
  if (request && request->look.secondary_brush)
    if (LResult brush = start_turn_colours(*request, msg, wp, lp)) return brush;
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (owner_buttons(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG: {
      request = reinterpret_cast<StartTurnRequest*>(lp);
      set_window_user_data(d, lp);
      // The id is kept so that WM_DESTROY can stop this sound only if it is still the current one.
      request->sound = greeting_sound();
      play_sound(request->sound);
      request->look.make(*request->client, true);
      set_dialog_item_text(d, IDC_TURN_GREETING, titled_name(*request->client) + ",\r\nAre you ready to play?");
      // Available reports fill the lines from the top and blanks stay below: recon and combat
      // without production give "Recon Report Available", "Combat Report Available", " ". Three
      // flags can fill at most the three slots.
      const char* lines[3] = {" ", " ", " "};
      int n = 0;
      if (request->reports.production) lines[n++] = "Production Report Available";
      if (request->reports.recon) lines[n++] = "Recon Report Available";
      if (request->reports.combat) lines[n++] = "Combat Report Available";
      if (n == 0) {
        lines[0] = "No Reports";
        // With no report types to suppress the box is disabled and, staying unchecked, yields
        // dont_prompt false.
        enable_window(dialog_item(d, IDC_NO_REPORT_PROMPTS), false);
      }
      set_dialog_item_text(d, IDC_TURN_REPORTS, std::string("It is time to assume your post!\r\n\r\n") + lines[0] +
                                                    "\r\n" + lines[1] + "\r\n" + lines[2]);
      request->client->show_status("Time To Assume Your Post!", false);
      set_focus(dialog_item(d, IDC_PROCESS_UNITS));
      // Zero tells the dialog manager that the focus is already set; a nonzero answer would move
      // it to the first tab stop, the check box.
      return 0;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      // No button here carries IDOK; a dialog manager sends it for the Enter key, and it counts as
      // Process Units.
      if (!request || (id != IDC_PROCESS_UNITS && id != IDOK && id != IDCANCEL)) return 0;
      // Read while the controls still exist, and for Pause Process as well, so the choice is kept
      // whichever button closes the prompt.
      request->dont_prompt = dialog_button_checked(d, IDC_NO_REPORT_PROMPTS) == BST_CHECKED;
      end_dialog(d, id == IDCANCEL ? 0 : 1);
      return 1;
    }
    case WM_DESTROY:
      if (request) {
        request->look.release();
        stop_sound_if_current(request->sound);
        // The request belongs to the caller's stack frame, so the pointer is dropped here and
        // later messages find null.
        set_window_user_data(d, 0);
      }
      return 0;
  }
  return 0;
}

struct EndTurnRequest {
  GamePlayClient* client;
  PromptLook look;
};

LResult end_turn_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  auto* request = reinterpret_cast<EndTurnRequest*>(window_user_data(d));
  // This prompt has no edit control, so one brush and one text colour serve the label, button and
  // dialog messages alike.
  if (request && request->look.secondary_brush &&
      (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN || msg == WM_CTLCOLORDLG)) {
    set_text_color(reinterpret_cast<Hdc>(wp), contrast_text_color(request->look.secondary));
    set_bk_mode(reinterpret_cast<Hdc>(wp), TRANSPARENT);
    return reinterpret_cast<LResult>(request->look.secondary_brush);
  }
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (owner_buttons(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG: {
      request = reinterpret_cast<EndTurnRequest*>(lp);
      set_window_user_data(d, lp);
      request->look.make(*request->client, false);
      set_dialog_item_text(d, IDC_TURN_GREETING, titled_name(*request->client));
      request->client->show_status("", false);
      set_focus(dialog_item(d, IDOK));
      return 0;
    }
    case WM_COMMAND:
      if (low_word(wp) == IDOK || low_word(wp) == IDCANCEL) {
        end_dialog(d, low_word(wp) == IDOK ? 1 : 0);
        return 1;
      }
      return 0;
    case WM_DESTROY:
      if (request) {
        request->look.release();
        set_window_user_data(d, 0);
      }
      return 0;
  }
  return 0;
}

LResult crash_check_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (owner_buttons(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG: {
      // The pointer is used only here, and the vector outlives the dialog because
      // run_crash_check_dialog holds it through the modal call.
      const auto* names = reinterpret_cast<const std::vector<std::string>*>(lp);
      for (const std::string& n : *names) list_box_add_string(dialog_item(d, IDC_CRASH_LIST), n);
      return 1;
    }
    case WM_COMMAND:
      // Enter counts as Ditch and Escape as Cancel. The codes 1, 0 and 2 are internal;
      // run_crash_check_dialog translates them.
      switch (low_word(wp)) {
        case IDOK:
        case IDC_CRASH_DITCH: end_dialog(d, 1); return 1;
        case IDCANCEL:
        case IDC_CRASH_CANCEL: end_dialog(d, 0); return 1;
        case IDC_CRASH_QUEUE: end_dialog(d, 2); return 1;
      }
      return 0;
  }
  return 0;
}

}  // namespace

Hwnd open_turn_dialog() { return g_open_dialog; }

void register_turn_dialog_templates() {
  register_dialog_template(&kStartTurn);
  register_dialog_template(&kEndTurn);
  register_dialog_template(&kCrash);
}

bool run_start_turn_dialog(GamePlayClient& client, const TurnReports& reports, bool& dont_prompt) {
  register_turn_dialog_templates();
  StartTurnRequest request{&client, reports};
  const LResult r = show_modal_dialog(IDD_START_TURN, g_main_window, start_turn_proc, reinterpret_cast<LParam>(&request));
  dont_prompt = request.dont_prompt;
  // Any result other than 1 counts as not ready, be it Pause Process or a dialog that could not be
  // shown.
  return r == 1;
}

bool run_end_turn_prompt(GamePlayClient& client) {
  register_turn_dialog_templates();
  EndTurnRequest request{&client};
  return show_modal_dialog(IDD_END_TURN_PROMPT, g_main_window, end_turn_proc, reinterpret_cast<LParam>(&request)) == 1;
}

int run_crash_check_dialog(const std::vector<std::string>& names) {
  // An empty list needs no question: the answer is 1, the same as Ditch, and no window opens.
  if (names.empty()) return 1;
  register_turn_dialog_templates();
  std::vector<std::string> copy = names;
  const LResult r = show_modal_dialog(IDD_CRASH_CHECK, g_main_window, crash_check_proc, reinterpret_cast<LParam>(&copy));
  // Ditch gives 1, Queue -1 and Cancel 0; any other result, such as that of a dialog that failed
  // to open, also becomes 0.
  return r == 1 ? 1 : r == 2 ? -1 : 0;
}
