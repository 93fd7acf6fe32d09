// Every dialog template of the database editors builds, keeps its controls
// inside it without overlaps, and leaves a picture in the screenshots folder.
#include <gtest/gtest.h>


#include "dbeditors/list_pad.h"
#include "dbeditors/templates.h"
#include "platform/core/files.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "shell/dialog_toolkit.h"
#include "tests/support/dialog_checks.h"

namespace {

using namespace plat;

LResult plain_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  return msg == WM_INITDIALOG ? 1 : 0;
}

// Builds the dialogs one at a time. A missing template or window ends the test, while repeated
// ids, overlaps and clipped texts are only recorded, so one run reports them for all the dialogs
// it reaches.
TEST(DbEditorTemplates, EachBuildsWithoutOverlapsAndRenders) {
  // Templates are looked up by id below, so they must be registered first.
  register_dbeditor_dialog_templates();
  create_color_scheme();
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(make_directories(folder));
  for (int id : {IDD_UNIT_PAD, IDD_TERRAIN_PAD, IDD_AI_PAD, IDD_ICON_SET, IDD_BASIC_SETTINGS, IDD_DATABASE_DIRECTORY,
                 IDD_TERRAIN_REFERENCE, IDD_TERRAIN_CATEGORY, IDD_BATTLE_ODDS, IDD_BATTLE_RESULTS, IDD_LOCK_CODE,
                 IDD_COLUMN_NAMES}) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    const DialogTemplate* t = find_dialog_template(id);
    ASSERT_NE(t, nullptr);
    // This id is a control's and hides the dialog's id only within this loop; the picture's name
    // further down uses the dialog's again.
    for (int id : dialogchecks::repeated_ids(*t)) ADD_FAILURE() << "control id " << id << " twice";
    dialogchecks::Built built = dialogchecks::build_as_shown(*t);
    Hwnd d = built.dialog;
    ASSERT_NE(d, nullptr);
    show_window(d, SW_SHOWNORMAL);
    // Handles the waiting paint messages before the layout is measured and the picture saved.
    pump_pending();
    for (const std::string& fault : dialogchecks::layout_faults(d)) ADD_FAILURE() << fault;
    for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
    EXPECT_TRUE(save_window_png(built.picture(), join_path(folder, "dbeditors_dialog_" + std::to_string(id) + ".png")));
    built.destroy();
  }
  delete_color_scheme();
}

}  // namespace
