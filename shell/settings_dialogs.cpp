/*
 * Runs five modal settings dialogs that load stored properties into controls and write them back
 * when the user saves. Each public dialog call goes through run_settings_dialog, which registers
 * the templates, keeps a DialogState on its stack and passes its address to the dialog procedure,
 * where WM_INITDIALOG hangs it on the window. The procedures hand shared messages to
 * common_message and keep their own loading and saving; the display dialog draws its swatches
 * before that. Edit texts pass one at a time through the caller's buffer, so a text has to be
 * stored before the next one is read.
 */
#include "shell/settings_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "shell/quick_pick.h"

using namespace plat;

namespace {

// read_item writes up to kTextLimit + 1 bytes, the terminator included, so this number and the
// size of the buffers that callers pass have to change together.
constexpr int kTextLimit = 10000;  // the caller's buffer holds this many characters and the end
// WS_SYSMENU adds the close box, whose WM_CLOSE common_message treats as Cancel.
constexpr unsigned kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// The system draws nothing for such a button: the procedure has to answer WM_DRAWITEM, through
// draw_owner_button or, for the colour swatches, draw_colour_swatch.
constexpr unsigned kOwnerButton = BS_OWNERDRAW | WS_TABSTOP;
// ES_NUMBER keeps a typed minus sign out, but an empty field still reads as 0 and a port can still
// be too large, so the save code checks or clamps what it reads.
constexpr unsigned kNumberEdit = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr unsigned kTextEdit = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr unsigned kPasswordEdit = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr int kMaxPort = 65535;

// Labels sit two units below the top of the 12-unit edit they name.
// ---- Basic Display Settings, 263

enum : int {
  IDC_DS_GROUP = 2683,
  IDC_DS_LABEL_1 = 2684,  // 2684 to 2689
  IDC_DS_BACKGROUND_LABEL = 2690,
  IDC_DS_PRIMARY_LABEL = 2699,
  IDC_DS_SECONDARY_LABEL = 2700,
};

// Counting rows from 0, the edit of row i has the id IDC_DS_ZOOM_1 + i, which the loading and
// saving loops rely on: row 5 is id 1944 at y 100. The three owner-drawn buttons without captions
// are the colour swatches.
constexpr DialogControl kDisplayControls[] = {
    {"Button", IDC_DS_GROUP, 7, 7, 112, 114, BS_GROUPBOX, "Zoom Scales"},
    {"Static", IDC_DS_LABEL_1, 15, 22, 52, 8, SS_LEFT, "Zoom 1 ***"},
    {"Edit", IDC_DS_ZOOM_1, 70, 20, 40, 12, kNumberEdit, ""},
    {"Static", IDC_DS_LABEL_1 + 1, 15, 38, 52, 8, SS_LEFT, "Zoom 2"},
    {"Edit", IDC_DS_ZOOM_1 + 1, 70, 36, 40, 12, kNumberEdit, ""},
    {"Static", IDC_DS_LABEL_1 + 2, 15, 54, 52, 8, SS_LEFT, "Zoom 3"},
    {"Edit", IDC_DS_ZOOM_1 + 2, 70, 52, 40, 12, kNumberEdit, ""},
    {"Static", IDC_DS_LABEL_1 + 3, 15, 70, 52, 8, SS_LEFT, "Zoom 4"},
    {"Edit", IDC_DS_ZOOM_1 + 3, 70, 68, 40, 12, kNumberEdit, ""},
    {"Static", IDC_DS_LABEL_1 + 4, 15, 86, 52, 8, SS_LEFT, "Zoom 5"},
    {"Edit", IDC_DS_ZOOM_1 + 4, 70, 84, 40, 12, kNumberEdit, ""},
    {"Static", IDC_DS_LABEL_1 + 5, 15, 102, 52, 8, SS_LEFT, "Zoom 6"},
    {"Edit", IDC_DS_ZOOM_1 + 5, 70, 100, 40, 12, kNumberEdit, ""},
    {"Static", IDC_DS_BACKGROUND_LABEL, 130, 22, 64, 8, SS_LEFT, "Backgroud"},
    {"Button", IDC_DS_BACKGROUND, 198, 19, 40, 14, kOwnerButton, ""},
    {"Static", IDC_DS_PRIMARY_LABEL, 130, 42, 64, 8, SS_LEFT, "Neut. Primary"},
    {"Button", IDC_DS_NEUTRAL_PRIMARY, 198, 39, 40, 14, kOwnerButton, ""},
    {"Static", IDC_DS_SECONDARY_LABEL, 130, 62, 64, 8, SS_LEFT, "Neut. Secondary"},
    {"Button", IDC_DS_NEUTRAL_SECONDARY, 198, 59, 40, 14, kOwnerButton, ""},
    {"Button", IDOK, 123, 129, 60, 14, kOwnerButton, "Save and Close"},
    {"Button", IDCANCEL, 188, 129, 50, 14, kOwnerButton, "Cancel"},
};
constexpr DialogTemplate kDisplayDialog{IDD_DISPLAY_SETTINGS, 245, 150, "MS Sans Serif", 8, kDialogStyle,
                                        "Basic Display Settings", kDisplayControls};

// ---- Auto Save Default Settings, 2309

enum : int { IDC_SETTINGS_GROUP = 1453, IDC_AS_HIGHEST_LABEL = 2686 };

// The three choices are owner-drawn buttons, not radio buttons, so their style does not make them
// exclusive; the procedure passes each click on to select_button_in_group.
constexpr DialogControl kAutoSaveControls[] = {
    {"Button", IDC_SETTINGS_GROUP, 7, 7, 186, 74, BS_GROUPBOX, "Auto-Save Defaults"},
    {"Button", IDC_AS_NONE, 15, 20, 84, 14, kOwnerButton, "No Auto Save"},
    {"Button", IDC_AS_BY_TURN, 15, 39, 84, 14, kOwnerButton, "Make Turn Files"},
    {"Button", IDC_AS_BY_NUMBER, 15, 58, 84, 14, kOwnerButton, "Make Numbered Files"},
    {"Static", IDC_AS_HIGHEST_LABEL, 108, 22, 78, 8, SS_LEFT, "Highest File Number"},
    {"Edit", IDC_AS_HIGHEST, 108, 36, 40, 12, kNumberEdit, ""},
    {"Button", IDOK, 78, 89, 60, 14, kOwnerButton, "Save and Close"},
    {"Button", IDCANCEL, 143, 89, 50, 14, kOwnerButton, "Cancel"},
};
constexpr DialogTemplate kAutoSaveDialog{IDD_AUTOSAVE_SETTINGS, 200, 110, "MS Sans Serif", 8, kDialogStyle,
                                         "Auto Save Default Settings", kAutoSaveControls};

// ---- Hosting Default Settings, 265

enum : int {
  IDC_HS_ACCEPT_LABEL = 1037,
  IDC_HS_PORT_LABEL = 1038,
  IDC_HS_CHAT_LABEL = 1039,
  IDC_HS_PASSWORD_LABEL = 1040,
  IDC_HS_TITLE_LABEL = 1041,
};

// The description is the one multi-line field here. ES_WANTRETURN lets Enter start a new line in
// it, which is why its text goes through escape_newlines and unescape_newlines.
constexpr DialogControl kHostingControls[] = {
    {"Button", IDC_SETTINGS_GROUP, 7, 7, 236, 66, BS_GROUPBOX, "Server Connections"},
    {"Static", IDC_HS_PORT_LABEL, 15, 22, 56, 8, SS_LEFT, "Server Port"},
    {"Edit", IDC_HS_PORT, 74, 20, 40, 12, kNumberEdit, ""},
    {"Static", IDC_HS_ACCEPT_LABEL, 130, 22, 44, 8, SS_LEFT, "# To Allow"},
    {"Edit", IDC_HS_ACCEPT, 176, 20, 30, 12, kNumberEdit, ""},
    {"Static", IDC_HS_PASSWORD_LABEL, 15, 38, 56, 8, SS_LEFT, "GPwd"},
    {"Edit", IDC_HS_PASSWORD, 74, 36, 100, 12, kPasswordEdit, ""},
    {"Static", IDC_HS_CHAT_LABEL, 15, 54, 56, 8, SS_LEFT, "Svr Chat Name"},
    {"Edit", IDC_HS_CHAT_NAME, 74, 52, 160, 12, kTextEdit, ""},
    {"Static", IDC_HS_TITLE_LABEL, 7, 80, 236, 8, SS_LEFT, "Game Title/Description"},
    {"Edit", IDC_HS_TITLE, 7, 91, 236, 12, kTextEdit, ""},
    {"Edit", IDC_HS_DESCRIPTION, 7, 106, 236, 42, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
     ""},
    {"Button", IDOK, 123, 155, 60, 14, kOwnerButton, "Save and Close"},
    {"Button", IDCANCEL, 188, 155, 50, 14, kOwnerButton, "Cancel"},
};
constexpr DialogTemplate kHostingDialog{IDD_HOSTING_SETTINGS, 250, 176, "MS Sans Serif", 8, kDialogStyle,
                                        "Hosting Default Settings", kHostingControls};

// ---- Remote Connect Default Settings, 264

enum : int {
  IDC_RS_ADDRESS_LABEL = 1445,
  IDC_RS_PASSWORD_LABEL = 1450,
  IDC_RS_NAME_LABEL = 1451,
  // Ids need to be unique only within one dialog. 1453 is this label and also IDC_SETTINGS_GROUP
  // in three other dialogs, so code shared by the dialogs must not act on such an id alone.
  IDC_RS_PORT_LABEL = 1453,
  IDC_RS_GAME_PASSWORD_LABEL = 1455,
};

constexpr DialogControl kRemoteControls[] = {
    {"Static", IDC_RS_ADDRESS_LABEL, 7, 9, 74, 8, SS_LEFT, "Default IP Address"},
    {"Edit", IDC_RS_ADDRESS, 84, 7, 140, 12, kTextEdit, ""},
    {"Static", IDC_RS_NAME_LABEL, 7, 25, 74, 8, SS_LEFT, "Player Name"},
    {"Edit", IDC_RS_NAME, 84, 23, 140, 12, kTextEdit, ""},
    {"Static", IDC_RS_PASSWORD_LABEL, 7, 41, 74, 8, SS_LEFT, "Password"},
    {"Edit", IDC_RS_PASSWORD, 84, 39, 100, 12, kPasswordEdit, ""},
    {"Static", IDC_RS_PORT_LABEL, 7, 57, 74, 8, SS_LEFT, "Port"},
    {"Edit", IDC_RS_PORT, 84, 55, 40, 12, kNumberEdit, ""},
    {"Static", IDC_RS_GAME_PASSWORD_LABEL, 7, 73, 74, 8, SS_LEFT, "GPwd"},
    {"Edit", IDC_RS_GAME_PASSWORD, 84, 71, 100, 12, kPasswordEdit, ""},
    {"Button", IDOK, 109, 92, 60, 14, kOwnerButton, "Save and Close"},
    {"Button", IDCANCEL, 174, 92, 50, 14, kOwnerButton, "Cancel"},
};
constexpr DialogTemplate kRemoteDialog{IDD_REMOTE_SETTINGS, 231, 113, "MS Sans Serif", 8, kDialogStyle,
                                       "Remote Connect Default Settings", kRemoteControls};

// ---- PBM Default Settings, 2837

constexpr DialogControl kPbmControls[] = {
    {"Button", IDC_SETTINGS_GROUP, 7, 7, 166, 34, BS_GROUPBOX, "Email Settings"},
    {"Button", IDC_PS_MAPI, 15, 21, 150, 12, BS_AUTOCHECKBOX | WS_TABSTOP, "Use MAPI to send games"},
    {"Button", IDOK, 58, 48, 60, 14, kOwnerButton, "Save and Close"},
    {"Button", IDCANCEL, 123, 48, 50, 14, kOwnerButton, "Cancel"},
};
constexpr DialogTemplate kPbmDialog{IDD_PBM_SETTINGS, 180, 69, "MS Sans Serif", 8, kDialogStyle,
                                    "PBM Default Settings", kPbmControls};

// ---- common pieces

// What a dialog procedure needs beyond its controls, kept in the dialog's user data.
struct DialogState {
  char* text = nullptr;  // the caller's buffer
  ColorRef colors[3] = {0, 0, 0};
};

// Set by init_state and cleared on WM_DESTROY, so settings_dialog_window gives null while no
// settings dialog is up.
Hwnd g_open_dialog = nullptr;

// Null until init_state has run. Messages can reach a procedure before WM_INITDIALOG, so code that
// uses the state outside that message checks it first.
DialogState* state_of(Hwnd d) { return reinterpret_cast<DialogState*>(window_user_data(d)); }

// The display dialog's own custom colours for the quick-pick, kept while the program runs.
std::vector<ColorRef>& display_custom_colors() {
  static std::vector<ColorRef> colors;
  return colors;
}

// An edit's text through the caller's buffer, cut to its size.
const char* read_item(Hwnd d, int id, char* buffer) {
  // A longer text is cut at 10000 characters and still gets its terminator. The result is the
  // shared buffer itself, so the next read_item overwrites it.
  std::snprintf(buffer, kTextLimit + 1, "%s", dialog_item_text(d, id).c_str());
  return buffer;
}

// Non-numeric text reads as 0.
int read_number(Hwnd d, int id, char* buffer) { return parse_decimal(read_item(d, id, buffer)); }

void show_text(Hwnd d, int id, const char* text) { set_dialog_item_text(d, id, text ? text : ""); }

// A message text of the texts table into a control; the template's caption stays when it has none.
void show_message_text(Hwnd d, int id, TextId text) {
  if (const char* t = get_text(text); t && *t) set_dialog_item_text(d, id, t);
}

// The save call takes only the id, so it has to follow the set that gives the property its new
// value. The two helpers below work the same way.
void store_string(PropertyId id, const char* text) {
  set_string_property(id, text);
  save_string_property(id);
}

void store_int(PropertyId id, int value) {
  set_int_property(id, value);
  save_int_property(id);
}

void store_bool(PropertyId id, bool value) {
  set_bool_property(id, value);
  save_bool_property(id);
}

// A port as a settings file or a user gives it: out of the range of ports is 0 or 65535.
int sane_port(int port) { return std::clamp(port, 0, kMaxPort); }

// The answers every dialog here shares: colours, owner-drawn buttons, Cancel.
// True when the message was taken; *result holds the answer.
bool common_message(Hwnd d, unsigned msg, WParam wp, LParam lp, LResult* result) {
  // A zero answer means that no colour message was handled, and the tests below go on.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) {
    *result = brush;
    return true;
  }
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
    // The button type is a value held in some of the style bits, not a flag of its own, so it is
    // masked out and compared whole. A control of another type is left undrawn, though the message
    // still counts as taken.
    if (item && item->hwnd_item && (window_style(item->hwnd_item) & BS_TYPEMASK) == BS_OWNERDRAW)
      draw_owner_button(d, static_cast<int>(item->ctl_id), item);
    *result = 1;
    return true;
  }
  if (msg == WM_DESTROY) {
    // The handle is compared first, so a window being destroyed clears the record only when it is
    // its own.
    if (g_open_dialog == d) g_open_dialog = nullptr;
    *result = 1;
    return true;
  }
  // Escape arrives as IDCANCEL too. Nothing has been stored at this point, and edits held in the
  // controls or the DialogState go away with the dialog.
  if ((msg == WM_COMMAND && low_word(wp) == IDCANCEL) || msg == WM_CLOSE) {
    end_dialog(d, 0);
    *result = 1;
    return true;
  }
  return false;
}

// lp is the DialogState address that run_settings_dialog gave to show_modal_dialog. Each procedure
// calls this first on WM_INITDIALOG, since state_of depends on it.
void init_state(Hwnd d, LParam lp) {
  set_window_user_data(d, lp);
  g_open_dialog = d;
}

// The templates are registered before show_modal_dialog asks for one by id. The state can live on
// this stack because the modal call returns only once the dialog has ended. A result other than
// IDOK becomes 0, so callers have just two values to tell apart.
LResult run_settings_dialog(const DialogTemplate& t, DlgProc proc, char* text_buffer) {
  register_settings_dialog_templates();
  DialogState state;
  state.text = text_buffer;
  LResult r = show_modal_dialog(t.id, g_main_window, proc, reinterpret_cast<LParam>(&state));
  return r == IDOK ? IDOK : 0;
}

// ---- the display dialog

constexpr int kSwatches[3] = {IDC_DS_BACKGROUND, IDC_DS_NEUTRAL_PRIMARY, IDC_DS_NEUTRAL_SECONDARY};
// Same order as kSwatches: index i stands for a button, its property and its slot in
// DialogState::colors, so a change of order has to be made in both arrays.
constexpr PropertyId kSwatchProps[3] = {PROP_DEF_BACKGROUND_COLOR, PROP_NEUTRAL_PLAYER_PRIMARY_COLOR,
                                        PROP_NEUTRAL_PLAYER_SECONDARY_COLOR};
// Index i is zoom level i and also the edit IDC_DS_ZOOM_1 + i. The property names count from one
// and the first breaks the pattern: index 0 is PROP_DEF_FIXED_SIDE_LENGTH, index 1 is
// PROP_ZOOM_LEVEL_2.
constexpr PropertyId kZoomProps[6] = {PROP_DEF_FIXED_SIDE_LENGTH, PROP_ZOOM_LEVEL_2, PROP_ZOOM_LEVEL_3,
                                      PROP_ZOOM_LEVEL_4,          PROP_ZOOM_LEVEL_5, PROP_ZOOM_LEVEL_6};

PropertyColor to_property_color(ColorRef c) {
  return PropertyColor{static_cast<uint8_t>(red_of(c)), static_cast<uint8_t>(green_of(c)),
                       static_cast<uint8_t>(blue_of(c))};
}

// All six sizes are read and checked before the first store, so one bad size leaves the stored
// settings as they were and the dialog open. With 32, 28, 0, 16, 8 and 1 the third clears
// all_positive, and only the message box follows.
void save_display_settings(Hwnd d, DialogState& s) {
  int sizes[6];
  bool all_positive = true;
  for (int i = 0; i < 6; ++i) {
    sizes[i] = read_number(d, IDC_DS_ZOOM_1 + i, s.text);
    if (sizes[i] <= 0) all_positive = false;
  }
  if (!all_positive) {
    plat::message_box(d, "All zooms must be greater than 0", "Please Correct", MB_OK);
    return;
  }
  for (int i = 0; i < 6; ++i) store_int(kZoomProps[i], sizes[i]);
  for (int i = 0; i < 3; ++i) {
    // The colours come from the DialogState, not from a control, because a swatch button holds no
    // value that could be read back.
    set_color_property(kSwatchProps[i], to_property_color(s.colors[i]));
    save_color_property(kSwatchProps[i]);
  }
  // Ending comes last, so the caller sees IDOK only after the save calls have been made.
  end_dialog(d, IDOK);
}

LResult display_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  LResult answer = 0;
  // Swatches are picked out ahead of common_message, which takes every WM_DRAWITEM and would draw
  // them as plain owner-drawn buttons. A button that matches no swatch, such as Save and Close,
  // falls through to it.
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
    DialogState* s = state_of(d);
    for (int i = 0; i < 3; ++i)
      if (item && s && static_cast<int>(item->ctl_id) == kSwatches[i]) {
        draw_colour_swatch(item, s->colors[i], false);
        return 1;
      }
  }
  if (common_message(d, msg, wp, lp, &answer)) return answer;
  DialogState* s = state_of(d);
  switch (msg) {
    case WM_INITDIALOG: {
      init_state(d, lp);
      // s was fetched before init_state set the user data, so it is read again before colours are
      // written through it.
      s = state_of(d);
      for (int i = 0; i < 6; ++i) {
        edit_set_limit(dialog_item(d, IDC_DS_ZOOM_1 + i), 5);
        // zoom_size_setting replaces a stored size of 0 or less with the built-in one, so the
        // dialog opens with sizes that are above 0, as saving demands.
        set_dialog_item_int(d, IDC_DS_ZOOM_1 + i, zoom_size_setting(i));
      }
      for (int i = 0; i < 3; ++i) s->colors[i] = get_color_property(kSwatchProps[i]);
      return 1;
    }
    case WM_COMMAND: {
      if (!s) return 0;
      const int id = static_cast<int>(low_word(wp));
      if (id == IDOK) {
        save_display_settings(d, *s);
        return 1;
      }
      for (int i = 0; i < 3; ++i) {
        // A button can send notifications other than a click under the same id, and those must not
        // open the colour picker.
        if (id != kSwatches[i] || high_word(wp) != BN_CLICKED) continue;
        // The pick changes only the dialog's copy; the property waits for save_display_settings.
        // Invalidating the button then brings a new WM_DRAWITEM, which paints it from colors[i].
        s->colors[i] = quick_pick_color(s->colors[i], display_custom_colors(), d);
        invalidate(dialog_item(d, id));
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

// ---- the auto-save dialog

constexpr int kAutoSaveChoices[3] = {IDC_AS_NONE, IDC_AS_BY_TURN, IDC_AS_BY_NUMBER};

LResult autosave_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  LResult answer = 0;
  if (common_message(d, msg, wp, lp, &answer)) return answer;
  DialogState* s = state_of(d);
  switch (msg) {
    case WM_INITDIALOG: {
      init_state(d, lp);
      edit_set_limit(dialog_item(d, IDC_AS_HIGHEST), 5);
      set_dialog_item_int(d, IDC_AS_HIGHEST, std::max(0, get_int_property(PROP_MAX_ASAVE_NUMBER)));
      // The choice is stored as two flags, and No Auto Save means that both are false. By-turn
      // wins if both are set, so exactly one choice is passed on.
      int choice = get_bool_property(PROP_ASAVE_BY_TURN)     ? IDC_AS_BY_TURN
                   : get_bool_property(PROP_ASAVE_BY_NUMBER) ? IDC_AS_BY_NUMBER
                                                             : IDC_AS_NONE;
      select_button_in_group(d, choice);
      return 1;
    }
    case WM_COMMAND: {
      if (!s) return 0;
      const int id = static_cast<int>(low_word(wp));
      if (std::find(std::begin(kAutoSaveChoices), std::end(kAutoSaveChoices), id) != std::end(kAutoSaveChoices)) {
        // A click changes the buttons alone; the flags are written on saving.
        select_button_in_group(d, id);
        return 1;
      }
      if (id == IDOK) {
        // The number is stored whichever choice is selected, so it is kept while auto save is off.
        store_int(PROP_MAX_ASAVE_NUMBER, std::max(0, read_number(d, IDC_AS_HIGHEST, s->text)));
        store_bool(PROP_ASAVE_BY_TURN, button_state(d, IDC_AS_BY_TURN) != 0);
        store_bool(PROP_ASAVE_BY_NUMBER, button_state(d, IDC_AS_BY_NUMBER) != 0);
        end_dialog(d, IDOK);
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

// ---- the hosting dialog

LResult hosting_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  LResult answer = 0;
  if (common_message(d, msg, wp, lp, &answer)) return answer;
  DialogState* s = state_of(d);
  switch (msg) {
    case WM_INITDIALOG: {
      init_state(d, lp);
      // Entries of the texts table replace the template's captions; a missing or empty one leaves
      // a caption such as "Server Port" in place.
      show_message_text(d, IDC_SETTINGS_GROUP, 699);
      show_message_text(d, IDC_HS_PORT_LABEL, 698);
      show_message_text(d, IDC_HS_PASSWORD_LABEL, 706);
      show_message_text(d, IDC_HS_ACCEPT_LABEL, 697);
      // Title, description and the two numbers get a length limit. The chat name and password get
      // none here and are cut by read_item at kTextLimit.
      edit_set_limit(dialog_item(d, IDC_HS_TITLE), 50);
      edit_set_limit(dialog_item(d, IDC_HS_DESCRIPTION), 200);
      edit_set_limit(dialog_item(d, IDC_HS_PORT), 5);
      edit_set_limit(dialog_item(d, IDC_HS_ACCEPT), 5);
      show_text(d, IDC_HS_TITLE, get_string_property(PROP_CONN_TITLE));
      // The unique_ptr owns the array that unescape_newlines returns and frees it at the end of
      // this case, after show_text has used it.
      std::unique_ptr<char[]> description(unescape_newlines(get_string_property(PROP_CONN_DESC)));
      show_text(d, IDC_HS_DESCRIPTION, description.get());
      show_text(d, IDC_HS_CHAT_NAME, get_string_property(PROP_HOST_CHAT_NAME));
      set_dialog_item_int(d, IDC_HS_ACCEPT, std::max(0, get_int_property(PROP_CONN_ACCEPT_NUM)));
      set_dialog_item_int(d, IDC_HS_PORT, sane_port(get_int_property(PROP_HOST_IP_PORT)));
      show_text(d, IDC_HS_PASSWORD, get_string_property(PROP_HOST_GPWD));
      return 1;
    }
    case WM_COMMAND:
      // Cancel does not come this far, because common_message has already taken it.
      if (!s || low_word(wp) != IDOK) return 0;
      // Five digits allow 99999, which sane_port turns into 65535; an empty field is stored as 0.
      store_int(PROP_HOST_IP_PORT, sane_port(read_number(d, IDC_HS_PORT, s->text)));
      store_int(PROP_CONN_ACCEPT_NUM, std::max(0, read_number(d, IDC_HS_ACCEPT, s->text)));
      // Each read fills the same s->text, so a field is stored before the next is read. Collecting
      // the pointers first would leave them all showing the last text.
      store_string(PROP_HOST_GPWD, read_item(d, IDC_HS_PASSWORD, s->text));
      store_string(PROP_HOST_CHAT_NAME, read_item(d, IDC_HS_CHAT_NAME, s->text));
      store_string(PROP_CONN_TITLE, read_item(d, IDC_HS_TITLE, s->text));
      {
        // The property holds the text with its newlines escaped, the counterpart of
        // unescape_newlines on loading, so the two calls have to stay a pair. The inner block
        // frees the array before the dialog is ended.
        std::unique_ptr<char[]> escaped(escape_newlines(read_item(d, IDC_HS_DESCRIPTION, s->text)));
        store_string(PROP_CONN_DESC, escaped.get());
      }
      end_dialog(d, IDOK);
      return 1;
  }
  return 0;
}

// ---- the remote play dialog

LResult remote_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  LResult answer = 0;
  if (common_message(d, msg, wp, lp, &answer)) return answer;
  DialogState* s = state_of(d);
  switch (msg) {
    case WM_INITDIALOG:
      init_state(d, lp);
      edit_set_limit(dialog_item(d, IDC_RS_PORT), 5);
      show_text(d, IDC_RS_ADDRESS, get_string_property(PROP_REMOTE_IP_ADDR));
      show_text(d, IDC_RS_NAME, get_string_property(PROP_REMOTE_PNAME));
      show_text(d, IDC_RS_PASSWORD, get_string_property(PROP_REMOTE_PPWD));
      // The stored port is clamped on loading as well as on saving: -1 shows as 0 and 70000 as
      // 65535.
      set_dialog_item_int(d, IDC_RS_PORT, sane_port(get_int_property(PROP_REMOTE_IP_PORT)));
      show_text(d, IDC_RS_GAME_PASSWORD, get_string_property(PROP_REMOTE_GPWD));
      return 1;
    case WM_COMMAND:
      if (!s || low_word(wp) != IDOK) return 0;
      store_int(PROP_REMOTE_IP_PORT, sane_port(read_number(d, IDC_RS_PORT, s->text)));
      // As in the hosting dialog, these stores share s->text and depend on reading and storing one
      // field at a time.
      store_string(PROP_REMOTE_PNAME, read_item(d, IDC_RS_NAME, s->text));
      store_string(PROP_REMOTE_PPWD, read_item(d, IDC_RS_PASSWORD, s->text));
      store_string(PROP_REMOTE_IP_ADDR, read_item(d, IDC_RS_ADDRESS, s->text));
      store_string(PROP_REMOTE_GPWD, read_item(d, IDC_RS_GAME_PASSWORD, s->text));
      end_dialog(d, IDOK);
      return 1;
  }
  return 0;
}

// ---- the play-by-e-mail dialog

LResult pbm_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  LResult answer = 0;
  if (common_message(d, msg, wp, lp, &answer)) return answer;
  switch (msg) {
    case WM_INITDIALOG:
      // This dialog never reads its DialogState, but init_state still has to run so that
      // settings_dialog_window can report the window.
      init_state(d, lp);
      check_dialog_button(d, IDC_PS_MAPI, get_bool_property(PROP_PBM_MAPI) ? BST_CHECKED : BST_UNCHECKED);
      return 1;
    case WM_COMMAND:
      if (low_word(wp) != IDOK) return 0;
      // The box is a BS_AUTOCHECKBOX and flips itself on a click, so its state is read just once,
      // on saving.
      store_bool(PROP_PBM_MAPI, dialog_button_checked(d, IDC_PS_MAPI) == BST_CHECKED);
      end_dialog(d, IDOK);
      return 1;
  }
  return 0;
}

}  // namespace

Hwnd settings_dialog_window() { return g_open_dialog; }

// Levels count from 0. Level 3 with a stored 0 gives 16, while level -1 or 6 gives 0 before
// kZoomProps, which has six entries, is indexed.
int zoom_size_setting(int level) {
  static constexpr int kBuiltIn[6] = {32, 28, 24, 16, 8, 1};
  if (level < 0 || level > 5) return 0;
  const int v = get_int_property(kZoomProps[level]);
  return v > 0 ? v : kBuiltIn[level];
}

// Runs again ahead of each dialog. The templates are constants at namespace scope, so the
// registered pointers stay valid for as long as the program runs.
void register_settings_dialog_templates() {
  for (const DialogTemplate* t : {&kDisplayDialog, &kAutoSaveDialog, &kHostingDialog, &kRemoteDialog, &kPbmDialog})
    register_dialog_template(t);
}

int display_settings_dialog(char* text_buffer) {
  return static_cast<int>(run_settings_dialog(kDisplayDialog, display_dialog_proc, text_buffer));
}
int autosave_settings_dialog(char* text_buffer) {
  return static_cast<int>(run_settings_dialog(kAutoSaveDialog, autosave_dialog_proc, text_buffer));
}
int hosting_settings_dialog(char* text_buffer) {
  return static_cast<int>(run_settings_dialog(kHostingDialog, hosting_dialog_proc, text_buffer));
}
int remote_settings_dialog(char* text_buffer) {
  return static_cast<int>(run_settings_dialog(kRemoteDialog, remote_dialog_proc, text_buffer));
}
// The buffer is passed on as in the other calls, but pbm_dialog_proc reads no text and leaves it
// untouched.
int pbm_settings_dialog(char* text_buffer) {
  return static_cast<int>(run_settings_dialog(kPbmDialog, pbm_dialog_proc, text_buffer));
}
