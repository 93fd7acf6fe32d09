// The error list (127) and player password (158) dialogs every screen can show.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/player_config.h"
#include "platform/core/message_box.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/program.h"

using namespace plat;

namespace {

// ---- error list, dialog 127

enum ErrorListId : int { ID_ERROR_LIST = 1224, ID_ERROR_HEADING = 1225 };

// The whole list is one read-only multi-line edit, so each entry has to bring its own \r\n.
constexpr DialogControl kErrorListControls[] = {
    {"Static", ID_ERROR_HEADING, 7, 7, 226, 10, SS_LEFT, "The Following Errors Were Reported:"},
    {"Edit", ID_ERROR_LIST, 7, 20, 226, 90, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, ""},
    {"Button", IDOK, 95, 116, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "OK"},
};
constexpr DialogTemplate kErrorList{127, 240, 137, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                    "Errors", kErrorListControls};

// Both pointers belong to the caller. They are read on WM_INITDIALOG, while the modal call keeps
// the caller's data alive.
struct ErrorListRequest {
  const char* title;
  const std::vector<ErrorCode>* codes;
};

LResult error_list_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      auto* request = reinterpret_cast<const ErrorListRequest*>(lp);
      set_dialog_item_text(d, ID_ERROR_HEADING, get_text(340));
      set_dialog_item_text(d, IDOK, get_text(305));
      std::string list;
      // A file that could not be written or read is named with the system's reason.
      std::string failure = plat::take_file_failure();
      // A pending file failure takes the place of the first code's line, and clearing it lets
      // later codes print as usual. With codes 12 and 40 the list is then the failure text
      // followed by the text of 40 and "(40)"; 12 is not printed.
      for (ErrorCode code : *request->codes) {
        if (!failure.empty()) {
          list += failure + "\r\n";
          failure.clear();
          continue;
        }
        // A code without a text still shows its number, such as "(12)".
        const char* text = get_error_text(code);
        list += text ? text : "";
        list += "(" + std::to_string(code) + ")\r\n";
      }
      set_dialog_item_text(d, ID_ERROR_LIST, list);
      set_window_text(d, request->title ? request->title : "");
      return 1;
    }
    case WM_DRAWITEM:
      // OK is the one owner-drawn control in this template, so its id can be passed as a constant.
      draw_owner_button(d, IDOK, reinterpret_cast<const DrawItemStruct*>(lp));
      return 1;
    case WM_COMMAND:
      // The template has no Cancel button, but Escape arrives as IDCANCEL and closes the list in
      // the same way.
      if (low_word(wp) == IDOK || low_word(wp) == IDCANCEL) {
        end_dialog(d, 0);
        return 1;
      }
      return 0;
  }
  return 0;
}

// ---- player password, dialog 158

enum PasswordId : int { ID_PASSWORD = 1471, ID_PASSWORD_LABEL = 1472, ID_NAME = 1473, ID_POSITION = 1474 };

// These buttons are not owner-drawn, so the procedure needs no WM_DRAWITEM case.
constexpr DialogControl kPasswordControls[] = {
    {"Static", ID_POSITION, 7, 7, 150, 10, SS_LEFT, "Player Position # 1"},
    {"Edit", ID_NAME, 7, 20, 150, 12, WS_TABSTOP, ""},
    {"Static", ID_PASSWORD_LABEL, 7, 38, 150, 10, SS_LEFT, "Password"},
    {"Edit", ID_PASSWORD, 7, 50, 150, 12, ES_PASSWORD | WS_TABSTOP, ""},
    {"Button", IDOK, 27, 70, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK"},
    {"Button", IDCANCEL, 87, 70, 50, 14, WS_TABSTOP, "Cancel"},
};
constexpr DialogTemplate kPassword{158, 164, 91, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                   "Player Password", kPasswordControls};

struct PasswordRequest {
  const PlayerConfig* seat = nullptr;
  const char* title = nullptr;
  char* name_out = nullptr;      // the screen's text buffer 2
  char* password_out = nullptr;  // the screen's text buffer 1
  // The procedure returns these brushes for the system to paint with, so they have to outlive the
  // window; run_password_dialog creates and deletes them.
  Hgdi seat_brush = nullptr;
  Hgdi white_brush = nullptr;
  ColorRef seat_color = 0;
};

LResult player_password_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Null until WM_INITDIALOG stores lp. The colour cases can come sooner, so they check it and
  // return 0, which leaves the default colours.
  auto* request = reinterpret_cast<PasswordRequest*>(window_user_data(d));
  switch (msg) {
    case WM_INITDIALOG: {
      set_window_user_data(d, lp);
      request = reinterpret_cast<PasswordRequest*>(lp);
      set_window_text(d, request->title ? request->title : "");
      char position[64];
      // Seat indexes count from 0 and the label from 1: index 0 reads "Player Position # 1".
      std::snprintf(position, sizeof position, "Player Position # %d", request->seat->m_seat_index + 1);
      set_dialog_item_text(d, ID_POSITION, position);
      set_dialog_item_text(d, ID_PASSWORD_LABEL, "Password");
      set_dialog_item_text(d, IDOK, "OK");
      set_dialog_item_text(d, IDCANCEL, "Cancel");
      // Both outputs start empty, so a cancelled dialog leaves no text from an earlier one in the
      // screen's buffers.
      request->name_out[0] = 0;
      request->password_out[0] = 0;
      const char* name = request->seat->m_name.get();
      // A seat that already has a name shows it locked and asks for the password alone; otherwise
      // the name can be typed and gets the focus.
      if (name && *name) {
        set_dialog_item_text(d, ID_NAME, name);
        edit_set_read_only(dialog_item(d, ID_NAME), true);
        set_focus(dialog_item(d, ID_PASSWORD));
      } else {
        set_focus(dialog_item(d, ID_NAME));
      }
      return 0;  // the focus is set
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (!request) return 0;
      // The text background is set to the brush's own colour, so no differently coloured box shows
      // behind the letters.
      set_text_color(reinterpret_cast<Hdc>(wp), contrast_text_color(request->seat_color));
      set_bk_color(reinterpret_cast<Hdc>(wp), request->seat_color);
      return reinterpret_cast<LResult>(request->seat_brush);
    case WM_CTLCOLOREDIT:
      if (!request) return 0;
      set_text_color(reinterpret_cast<Hdc>(wp), 0);
      set_bk_color(reinterpret_cast<Hdc>(wp), 0xFFFFFF);
      return reinterpret_cast<LResult>(request->white_brush);
    case WM_COMMAND:
      switch (low_word(wp)) {
        case IDOK: {
          std::string name = dialog_item_text(d, ID_NAME);
          if (name.empty()) name = "Somebody";
          std::snprintf(request->name_out, ClientBase::kTextBufferSize, "%s", name.c_str());
          std::snprintf(request->password_out, ClientBase::kTextBufferSize, "%s",
                        dialog_item_text(d, ID_PASSWORD).c_str());
          const char* seat_name = request->seat->m_name.get();
          // The question comes up only for a seat without a name, which is how ask_player_password
          // presents an unregistered one. Any answer but Yes returns with the dialog still open,
          // and the next OK fills both buffers again.
          if ((!seat_name || !*seat_name) && request->password_out[0] == 0) {
            int answer = plat::message_box(d,
                                           "You are leaving the password field empty.\r\nYou will have no password "
                                           "protection.\r\nIs this what you want?",
                                           "No Password Set", MB_YESNO);
            if (answer != IDYES) return 1;
          }
          end_dialog(d, IDOK);
          return 1;
        }
        case IDCANCEL: end_dialog(d, 0); return 1;
      }
      return 0;
  }
  return 0;
}

// The request and its brushes belong to this call. They can be dropped right after
// show_modal_dialog returns, because the dialog has ended by then.
LResult run_password_dialog(const PlayerConfig& seat, const char* title, char* name_out, char* password_out) {
  register_shared_dialog_templates();
  PasswordRequest request;
  request.seat = &seat;
  request.title = title;
  request.name_out = name_out;
  request.password_out = password_out;
  const SeatColor& c = seat.m_secondary_color;
  request.seat_color = rgb(c.red, c.green, c.blue);
  request.seat_brush = create_solid_brush(request.seat_color);
  request.white_brush = create_solid_brush(0xFFFFFF);
  LResult r = show_modal_dialog(kPassword.id, g_main_window, player_password_dialog_proc,
                                reinterpret_cast<LParam>(&request));
  delete_object(request.seat_brush);
  delete_object(request.white_brush);
  return r;
}

}  // namespace

void register_shared_dialog_templates() {
  register_dialog_template(&kErrorList);
  register_dialog_template(&kPassword);
}

LResult ClientBase::show_error_list(const char* title, const std::vector<ErrorCode>& codes) {
  register_shared_dialog_templates();
  ErrorListRequest request{title, &codes};
  return show_modal_dialog(kErrorList.id, g_main_window, error_list_dialog_proc, reinterpret_cast<LParam>(&request));
}

// The braces build a list holding this one code. That temporary lives until the call ends, so the
// pointer in ErrorListRequest stays good while the dialog is up.
void ClientBase::show_error(const char* title, ErrorCode code) { show_error_list(title, {code}); }

// Registers a new player or checks a known one. The name comes back in m_text2 and the password in
// m_text1. A registered seat must have a non-null password, since its first character is read
// directly.
bool ClientBase::ask_player_password(PlayerConfig& seat, const char* title) {
  if (!seat.registered()) {
    // Clearing the name first makes the dialog offer an editable name field. After a Cancel the
    // seat keeps both values cleared.
    seat.m_name = nullptr;
    seat.m_password = nullptr;
    if (run_password_dialog(seat, title, m_text2, m_text1) != IDOK) return false;
    seat.m_name = m_text2;
    seat.m_password = m_text1;
    return true;
  }
  // An empty password was the player's choice of no protection.
  if (seat.m_password.get()[0] == 0) return true;
  // A cancelled dialog uses up an attempt just as a wrong password does, so at most three dialogs
  // appear before false is returned. The comparison is exact, including upper and lower case.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (run_password_dialog(seat, title, m_text2, m_text1) != IDOK) continue;
    if (m_text1[0] && std::strcmp(m_text1, seat.m_password.get()) == 0) return true;
  }
  return false;
}
