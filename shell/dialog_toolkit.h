// The common look and small behaviours of every dialog: the colour scheme,
// owner-drawn push buttons (also toggles and radio groups), the list of open
// modeless dialogs that the message loop offers keys to, and the file chooser.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/messages.h"
#include "platform/gui/types.h"

// The program-wide colour scheme, read from the DISPLAY colour properties.
struct ColorScheme {
  plat::ColorRef background = 0;
  plat::ColorRef up = 0;
  plat::ColorRef down = 0;
  plat::ColorRef middle = 0;
  plat::ColorRef top_edge = 0;
  plat::ColorRef bottom_edge = 0;
  plat::Hgdi background_brush = nullptr;
  plat::Hgdi up_brush = nullptr;
  plat::Hgdi down_brush = nullptr;
  plat::Hgdi middle_brush = nullptr;
  plat::Hgdi top_pen = nullptr;
  plat::Hgdi bottom_pen = nullptr;
};

// Created once at start-up (nothing when it exists already); deleted at shut-down.
void create_color_scheme();
void delete_color_scheme();
const ColorScheme& color_scheme();

// Open modeless dialogs in the order they registered, each at most once.
extern std::vector<plat::Hwnd> g_modeless_dialogs;
void register_modeless_dialog(plat::Hwnd dialog);
void unregister_modeless_dialog(plat::Hwnd dialog);
// A modeless dialog belongs to the screen current when it registered, and a
// screen's destructor destroys only its own. A dialog registered this way lives
// for the run (the About box, the tutorials) and no screen destroys it.
void register_run_dialog(plat::Hwnd dialog);
bool modeless_dialog_belongs_to(plat::Hwnd dialog, const void* screen);
// Offers a message to every registered dialog in order; true when one took it.
bool offer_to_modeless_dialogs(const plat::Msg& msg);

void set_dialog_background(plat::Hwnd window);

// The common answer to the colour messages; null when the message is not one.
plat::Hgdi dialog_color_handler(plat::Hwnd dialog, unsigned message, plat::Hdc dc, plat::Hwnd control);
// The same shaped as a dialog procedure's first step: non-zero (the brush) when handled.
plat::LResult dialog_color_answer(plat::Hwnd dialog, unsigned message, plat::WParam wp, plat::LParam lp);

// WM_DRAWITEM painters; each paints only when the item is the given control.
void draw_owner_button(plat::Hwnd dialog, int control_id, const plat::DrawItemStruct* item);
void draw_owner_button_thick(plat::Hwnd dialog, int control_id, const plat::DrawItemStruct* item);
// A dialog procedure's step for its owner-drawn buttons: true when the message
// was a WM_DRAWITEM and the button is painted.
bool owner_button_answer(plat::Hwnd dialog, unsigned message, plat::LParam lp);

// An owner-drawn colour swatch: a small bitmap of the colour stretched over the
// item, framed in black when asked.
void draw_colour_swatch(const plat::DrawItemStruct* item, plat::ColorRef colour, bool framed);
// A dialog's own menu bar, taken off and destroyed when the dialog goes; menu becomes null.
void destroy_dialog_menu(plat::Hwnd dialog, plat::Hmenu& menu);

// Toggle states of owner-drawn buttons (kept in the button's user data: 0 off, 1 on).
int toggle_button_state(plat::Hwnd dialog, int control_id);
int button_state(plat::Hwnd dialog, int control_id);
void set_button_state(plat::Hwnd dialog, int control_id, int state);
void select_button_in_group(plat::Hwnd dialog, int control_id);

// The common Open/Save dialog (the body of ClientBase::choose_file). folder and
// file_name are read as the start and, on success, hold the chosen folder (up
// to and including its last separator) and the bare file name. False when
// cancelled or while another such dialog is open.
bool choose_file_dialog(plat::Hwnd owner, bool save, std::string& folder, std::string& file_name,
                        const std::string& filter, const std::string& default_ext, const std::string& title);

// Quick-pick colour dialog 190: the chosen colour, or the initial one when cancelled.
plat::ColorRef quick_pick_color(plat::ColorRef initial, const std::vector<plat::ColorRef>& palette,
                                plat::Hwnd owner);
void fill_default_quick_pick_palette(std::vector<plat::ColorRef>& palette);

// Registers every dialog template of the toolkit, the hot-key dialogs and the
// status log (idempotent); start-up calls it once.
void register_toolkit_dialog_templates();
