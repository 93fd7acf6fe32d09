// Every dialog template of the map editor builds, keeps its controls inside it
// without overlaps or clipped captions, and leaves a picture for a look.
#include <gtest/gtest.h>


#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "editor/new_units.h"
#include "editor/scenario_dialogs.h"
#include "editor/square_dialogs.h"
#include "editor/start_panel.h"
#include "editor/unit_group_list.h"
#include "platform/core/files.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "tests/support/dialog_checks.h"

namespace {

using namespace plat;

LResult plain_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  return msg == WM_INITDIALOG ? 1 : 0;
}

TEST(EditorTemplates, EachBuildsWithoutOverlapsAndRenders) {
  // A template can be looked up by id once its registration has run, so all six registrations come
  // before the first find_dialog_template.
  register_start_panel_template();
  register_new_map_template();
  register_scenario_dialog_templates();
  register_square_dialog_templates();
  register_new_units_template();
  register_unit_group_templates();
  // The scheme is set up before a dialog is built and taken down after the last one is destroyed.
  create_color_scheme();
  const std::string folder = QUORVALE_SCREENSHOT_DIR;
  ASSERT_TRUE(make_directories(folder));
  for (int id : {IDD_START_PANEL, IDD_EDIT_RESOURCE, IDD_EDIT_LABEL, IDD_SQUARE_UNITS, IDD_SWITCH_PLAYER,
                 IDD_DESCRIPTION, IDD_NEW_MAP, IDD_ALLIANCES, IDD_UNIT_GROUP, IDD_GROUP_VALUE, IDD_NEW_UNITS}) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    const DialogTemplate* t = find_dialog_template(id);
    ASSERT_NE(t, nullptr);
    // This inner id is a control id and hides the dialog id just for this loop; the file name
    // further down uses the dialog id again.
    for (int id : dialogchecks::repeated_ids(*t)) ADD_FAILURE() << "control id " << id << " twice";
    dialogchecks::Built built = dialogchecks::build_as_shown(*t);
    Hwnd d = built.dialog;
    ASSERT_NE(d, nullptr);
    // The value dialog shows one of its value controls at a time.
    if (id == IDD_GROUP_VALUE) show_window(dialog_item(d, IDC_GV_NUMBER), SW_HIDE);
    // Showing the window and draining the message queue come before the checks, so that they
    // measure the dialog as it is shown.
    show_window(d, SW_SHOWNORMAL);
    pump_pending();
    for (const std::string& fault : dialogchecks::layout_faults(d)) ADD_FAILURE() << fault;
    for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
    // The editor_dialog_ prefix keeps these pictures apart from the dialog_<id>.png files that
    // another test writes under the same folder macro.
    EXPECT_TRUE(save_window_png(built.picture(), join_path(folder, "editor_dialog_" + std::to_string(id) + ".png")));
    built.destroy();
  }
  delete_color_scheme();
}

}  // namespace
