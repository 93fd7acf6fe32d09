// Dialogs from templates. A template is a static table in the folder of the
// screen that owns it: its size in dialog units, font, style and caption, and
// per control its class, id, position and size in dialog units, style bits and
// caption. Dialog units follow the font: x units are a quarter of the average
// character width, y units an eighth of the character height.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "platform/gui/types.h"

namespace plat {

struct DialogControl {
  const char* class_name;  // "Button", "Edit", "SysListView32", ...
  int id;
  int x, y, cx, cy;        // dialog units
  unsigned style;          // WS_ and class style bits; WS_CHILD and WS_VISIBLE are implied
  const char* caption;
};

struct DialogTemplate {
  int id;
  int cx, cy;              // dialog units
  const char* font_name;
  int font_size;           // points
  unsigned style;          // WS_CHILD makes a child dialog that fills its parent's place
  const char* caption;
  std::span<const DialogControl> controls;
};

// Templates register themselves by id, so that code can open dialogs by number.
void register_dialog_template(const DialogTemplate* t);
const DialogTemplate* find_dialog_template(int id);
// Every registered template, by id (for the test that builds them all).
std::vector<const DialogTemplate*> registered_dialog_templates();

// The base units of a font: average character width and character height in pixels.
Size dialog_base_units(const char* font_name, int font_size);
// Dialog units of a template to pixels.
Rect dialog_units_to_pixels(const DialogTemplate& t, const Rect& units);

// Runs a dialog modally: the owner is disabled, posted messages and timers
// keep being dispatched, and the result is what end_dialog was given. The
// procedure sees WM_INITDIALOG with init_param (answer non-zero to let the
// dialog set the focus). -1 when the dialog could not be made.
LResult dialog_box(const DialogTemplate& t, Hwnd owner, DlgProc proc, LParam init_param = 0);
LResult dialog_box(int template_id, Hwnd owner, DlgProc proc, LParam init_param = 0);
// A modeless dialog, shown when the template style has WS_VISIBLE. For a
// WS_CHILD template the dialog is a child of parent.
Hwnd create_dialog(const DialogTemplate& t, Hwnd parent, DlgProc proc, LParam init_param = 0);
Hwnd create_dialog(int template_id, Hwnd parent, DlgProc proc, LParam init_param = 0);
// Ends a modal dialog with a result (a modeless dialog is destroyed by its owner).
bool end_dialog(Hwnd dialog, LResult result);
// True while a modal dialog, message box or file dialog runs its own loop: the
// code that opened it goes on once it is answered.
bool modal_loop_running();

// The template a dialog was made from (null for other windows).
const DialogTemplate* dialog_template_of(Hwnd dialog);

}  // namespace plat
