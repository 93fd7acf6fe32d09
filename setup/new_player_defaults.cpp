// "Defaults for Adding New Players" (dialog 2308, menu command 2669): the
// handicaps, buy points and starting cities a newly added seat starts with.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "setup/game_setup_client.h"
#include "setup/setup_lists.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

// One line of the dialog: its caption control, its edit box, the id of the caption's text and the
// property that holds the number.
struct DefaultRow {
  int label, edit, text_id;
  PropertyId property;
};
// The order matters. Rows 0 and 1 are drawn in the "Starting" box and rows 2 to 4 in the
// "Handicaps" box, and the check on IDOK treats exactly indexes 2, 3 and 4 as handicaps. A new row
// also needs a new entry in ys and larger loop bounds.
const DefaultRow kRows[] = {
    {1184, 1199, 278, PROP_DEF_BP},     {1185, 1200, 287, PROP_DEF_START_CITIES}, {1182, 1191, 277, PROP_DEF_PHCAP},
    {1183, 1192, 275, PROP_DEF_CHCAP},  {1186, 1209, 276, PROP_DEF_NHCAP},
};

std::vector<DialogControl> build_controls() {
  std::vector<DialogControl> c;
  constexpr unsigned kNumber = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  c.push_back({"Button", 2354, 7, 7, 180, 44, BS_GROUPBOX, "Starting"});
  c.push_back({"Button", 2355, 7, 55, 180, 58, BS_GROUPBOX, "Handicaps"});
  // Tops of the five edits, by row index: 22 and 36 lie inside the first group box (7 to 51), 70,
  // 84 and 98 inside the second (55 to 113). Labels sit 2 units lower to line up with the edit
  // text.
  const int ys[] = {22, 36, 70, 84, 98};
  for (int i = 0; i < 5; ++i) {
    c.push_back({"Static", kRows[i].label, 13, ys[i] + 2, 110, 9, SS_LEFT, ""});
    c.push_back({"Edit", kRows[i].edit, 130, ys[i], 50, 12, kNumber, ""});
  }
  c.push_back({"Button", IDOK, 7, 119, 88, 14, BS_OWNERDRAW | WS_TABSTOP, "Save and Close"});
  c.push_back({"Button", IDCANCEL, 99, 119, 88, 14, BS_OWNERDRAW | WS_TABSTOP, "Cancel"});
  return c;
}

LResult defaults_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG:
      set_window_text(d, "Defaults for Adding New Players");
      for (const DefaultRow& r : kRows) {
        set_dialog_item_text(d, r.label, setup_text(r.text_id));
        set_dialog_item_text(d, r.edit, std::to_string(get_int_property(r.property)));
      }
      return 1;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      return 1;
    }
    case WM_COMMAND:
      if (low_word(wp) == IDCANCEL) {
        end_dialog(d, 0);
        return 1;
      }
      if (low_word(wp) == IDOK) {
        int values[5];
        // An emptied box reads as 0, so a blank handicap is refused below, while blank buy points
        // or starting cities are stored as 0. All five are read before one is stored, so a refusal
        // leaves the properties as they were.
        for (int i = 0; i < 5; ++i) values[i] = std::atoi(dialog_item_text(d, kRows[i].edit).c_str());
        // The three handicaps are factors: none may be 0.
        if (values[2] == 0 || values[3] == 0 || values[4] == 0) {
          message_box(nullptr, "Handicaps must be greater than 0", "Please Correct", MB_OK);
          // Returning without end_dialog keeps the dialog open with what the player typed.
          return 1;
        }
        for (int i = 0; i < 5; ++i) {
          set_int_property(kRows[i].property, values[i]);
          save_int_property(kRows[i].property);
        }
        end_dialog(d, 1);
        return 1;
      }
      return 0;
  }
  return 0;
}

}  // namespace

const DialogTemplate& new_player_defaults_template() {
  // Both statics are built on the first call and last for the run, because the template is
  // registered by its address.
  static const std::vector<DialogControl> controls = build_controls();
  static const DialogTemplate t{IDD_NEW_PLAYER_DEFAULTS, 194, 140, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                "Defaults for Adding New Players", controls};
  return t;
}

void GameSetupClient::edit_new_player_defaults() {
  if (!find_dialog_template(IDD_NEW_PLAYER_DEFAULTS)) register_dialog_template(&new_player_defaults_template());
  show_modal_dialog_plain(IDD_NEW_PLAYER_DEFAULTS, g_main_window, defaults_proc);
}
