// Dialogs whose pages share one place: each screen that shows one page of a
// dialog at a time registers, beside the dialog's template, the pages it can
// show, each with every control the page shows at its fullest, taken from the
// same tables the screen shows its pages by. The layout checks lay out each
// page as shown.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/types.h"

struct DialogPage {
  std::string name;           // what the screen shows, for messages
  std::vector<int> controls;  // every control shown, the always-shown ones too
};
using DialogPagesFunction = std::vector<DialogPage> (*)();
// Writes the captions the screen gives the dialog's controls when it opens it.
using DialogCaptionsFunction = void (*)(plat::Hwnd dialog);

// Adds a page unless an earlier one shows the same controls.
void add_dialog_page(std::vector<DialogPage>& pages, std::string name, std::vector<int> controls);

// A later registration of the same dialog takes the place of the earlier.
void register_dialog_pages(int dialog_id, DialogPagesFunction pages, DialogCaptionsFunction captions = nullptr);
// The dialog's pages; empty for a dialog that shows all its controls at once.
std::vector<DialogPage> dialog_pages(int dialog_id);
// The screen's captions on a dialog of the template; nothing when it registered none.
void set_dialog_page_captions(int dialog_id, plat::Hwnd dialog);
