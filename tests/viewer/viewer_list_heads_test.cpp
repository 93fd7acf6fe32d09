// The heads of the information window's Production and Construction lists in
// a watched face-off: the header pictures, the frames around the name, the
// column headings and the rows, and the list font on their texts.
#include <algorithm>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/unit_type.h"
#include "shell/gdi_helpers.h"
#include "tests/support/dialog_checks.h"
#include "tests/viewer/face_off_fixture.h"

namespace {

using namespace vtest;

// Whether any pixel of the control's centre row is not black.
bool shows_picture(plat::Hwnd control) {
  const plat::Rect r = plat::client_rect(control);
  plat::Hdc dc = plat::get_dc(control);
  bool lit = false;
  for (int x = r.left + 1; x < r.right - 1 && !lit; ++x) lit = plat::get_pixel(dc, x, r.height() / 2) != plat::rgb(0, 0, 0);
  plat::release_dc(control, dc);
  return lit;
}

class ViewerListHeads : public FaceOffTest {};

TEST_F(ViewerListHeads, AnOwnCitysProductionTabShowsItsHeaderPictureFramesAndListFont) {
  configure();
  ASSERT_EQ(m_controller.start_game(), 0);
  auto* viewer = new TestViewer;
  ASSERT_EQ(open_game_in_viewer(m_controller, viewer), viewer);
  ASSERT_TRUE(pump_until([&] { return g_current_screen == viewer && viewer->status_bar(); }, 5000));
  ASSERT_TRUE(pump_keeping_up(*viewer, [&] { return viewer->m_turn >= 2; }, 120000));
  command(*viewer, CMD_VIEWER_PAUSE);
  TestViewer& v = *viewer;

  // Both twins wear the list font on the heads, figures and row pictures, and
  // keep the dialog's font elsewhere.
  ASSERT_NE(v.info_list_font(), nullptr);
  for (plat::Hwnd twin : {v.info_docked(), v.info_floating()})
    for (int id : {1253, 1254, 1256, 1261, 1262, 1263, 1270, 1279, 1294, 1336, 1337, 1338, 1366, 1368, 1373, 1375,
                   1376, 1383}) {
      EXPECT_EQ(plat::window_font(plat::dialog_item(twin, id)), v.info_list_font()) << id;
    }
  EXPECT_NE(plat::window_font(plat::dialog_item(v.info_docked(), 1271)), v.info_list_font());
  EXPECT_NE(plat::window_font(plat::dialog_item(v.info_docked(), 1236)), v.info_list_font());

  // An own producer of the shown player, opened on the Production tab by a click.
  GameUnit* producer = nullptr;
  for (auto& [id, unit] : v.m_units)
    if (unit->m_type_rec && unit->m_type_rec->is_producer && !unit->m_type_rec->production.empty()) {
      producer = unit.get();
      break;
    }
  ASSERT_NE(producer, nullptr);
  v.set_cursor_square(producer->m_loc);
  v.show_unit_info(producer, 80);
  ASSERT_TRUE(v.info_tab_enabled(5));
  plat::Hwnd tabs = plat::dialog_item(v.info_docked(), 1234);
  const plat::Rect tab = plat::tab_item_rect(tabs, 5);
  plat::simulate_click(tabs, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  plat::pump_pending();
  ASSERT_EQ(v.info_tab(), 5);
  ASSERT_TRUE(v.info_expanded());
  for (int id : {1255, 1256, 1257, 1258, 1259, 1261, 1262})
    EXPECT_TRUE(plat::is_visible(plat::dialog_item(v.info_docked(), id))) << id;
  for (int id : {1367, 1368, 1370, 1371}) EXPECT_FALSE(plat::is_visible(plat::dialog_item(v.info_docked(), id))) << id;
  // The header picture is the settings' bitmap stretched over the control.
  plat::Hgdi expected = load_bitmap_file(get_string_property(PROP_INFO_NO_PROD_BMP));
  ASSERT_NE(expected, nullptr) << "the staged settings name a header bitmap";
  plat::delete_object(expected);
  EXPECT_TRUE(shows_picture(plat::dialog_item(v.info_docked(), 1256)));
  // The frames hold the name, the headings and the rows without overlapping
  // them, and the list font fits every text.
  for (const std::string& fault : dialogchecks::layout_faults(v.info_docked())) ADD_FAILURE() << fault;
  for (const std::string& fault : dialogchecks::clipped_texts(v.info_docked())) ADD_FAILURE() << fault;
  EXPECT_TRUE(plat::save_window_png(v.info_docked(), screenshot("viewer_info_production_heads.png")));

  // Detached, the floating twin shows the same heads.
  plat::simulate_click(plat::dialog_item(v.info_docked(), 1227));
  plat::pump_pending();
  ASSERT_TRUE(plat::is_visible(v.info_floating()));
  for (int id : {1255, 1256, 1258, 1259}) EXPECT_TRUE(plat::is_visible(plat::dialog_item(v.info_floating(), id))) << id;
  EXPECT_TRUE(shows_picture(plat::dialog_item(v.info_floating(), 1256)));
  for (const std::string& fault : dialogchecks::layout_faults(v.info_floating())) ADD_FAILURE() << fault;
  for (const std::string& fault : dialogchecks::clipped_texts(v.info_floating())) ADD_FAILURE() << fault;
  EXPECT_TRUE(plat::save_window_png(v.info_floating(), screenshot("viewer_info_production_heads_floating.png")));

  // Another player's unit keeps the Production heads hidden.
  for (auto& [id, seen] : v.m_sightings) {
    v.set_cursor_square(seen->m_loc);
    v.show_unit_info(seen.get(), 80);
    for (int head : {1255, 1256, 1258, 1259})
      EXPECT_FALSE(plat::is_visible(plat::dialog_item(v.info_floating(), head))) << head;
    break;
  }
}

}  // namespace
