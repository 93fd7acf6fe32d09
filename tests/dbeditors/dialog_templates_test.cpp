// Every dialog template of the database editors builds, keeps its controls
// inside it without overlaps, and leaves a picture in the screenshots folder.
#include <gtest/gtest.h>

#include <set>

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

TEST(DbEditorTemplates, EachBuildsWithoutOverlapsAndRenders) {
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
    std::set<int> ids;
    for (const DialogControl& c : t->controls)
      if (c.id != -1) {
        EXPECT_TRUE(ids.insert(c.id).second) << "control id " << c.id << " twice";
      }
    Hwnd parent = nullptr;
    if (t->style & WS_CHILD) {
      const Rect r = dialog_units_to_pixels(*t, Rect{0, 0, t->cx, t->cy});
      parent = create_window("Static", "", WS_POPUP | WS_VISIBLE, 0, 0, r.width(), r.height(), nullptr);
    }
    Hwnd d = create_dialog(*t, parent, plain_proc, 0);
    ASSERT_NE(d, nullptr);
    show_window(d, SW_SHOWNORMAL);
    pump_pending();
    for (const std::string& fault : dialogchecks::layout_faults(d)) ADD_FAILURE() << fault;
    for (const std::string& fault : dialogchecks::clipped_texts(d)) ADD_FAILURE() << fault;
    EXPECT_TRUE(save_window_png(parent ? parent : d, join_path(folder, "dbeditors_dialog_" + std::to_string(id) + ".png")));
    destroy_window(d);
    if (parent) destroy_window(parent);
  }
  delete_color_scheme();
}

}  // namespace
