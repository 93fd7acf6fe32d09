/*
 * Translates each tab's state into a picture index and applies it to a tab control. The image
 * list's picture count picks the mode: below 9 the tabs carry names, from 9 to 26 they have one
 * look, and from 27 on they have three. Set-up has to run before an update, since an update
 * changes the pictures of existing tabs and inserts none.
 */
#include "shell/info_tab_strip.h"

#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/gdi_helpers.h"

using namespace plat;

namespace {

const char* const kTabNames[kInfoTabItems] = {"Terrain", "Weather", "Unit List", "Unit Info", "Others",
                                              "Production", "Construction", "Orders", "Action"};

}  // namespace

const char* info_tab_name(int tab) { return tab >= 0 && tab < kInfoTabItems ? kTabNames[tab] : "No Tab"; }

Himagelist load_info_tab_images() {
  Himagelist images = image_list_create(12, 48);
  if (Hgdi strip = load_bitmap_file(get_string_property(PROP_INFOTAB_BMP))) {
    image_list_add(images, strip);
    delete_object(strip);
  }
  return images;
}

int info_tab_image(int tab, int current, bool enabled, int image_count) {
  if (image_count < kInfoTabItems) return -1;
  if (image_count < 3 * kInfoTabItems) return tab;
  // With 27 pictures, tab 3 gets picture 21 when current, 12 when enabled and 3 when disabled.
  // Being current outranks the enabled flag.
  return tab == current ? tab + 2 * kInfoTabItems : enabled ? tab + kInfoTabItems : tab;
}

void set_up_info_tab_strip(Hwnd strip, Himagelist images) {
  if (!strip) return;
  const int count = image_list_count(images);
  tab_delete_all(strip);
  if (count >= kInfoTabItems) tab_set_image_list(strip, images);
  for (int i = 0; i < kInfoTabItems; ++i)
    tab_insert_item(strip, i, count >= kInfoTabItems ? "" : kTabNames[i], info_tab_image(i, -1, false, count));
  tab_set_item_size(strip, 48, 18);
  // No tab starts selected; the first update selects one.
  tab_set_cur_sel(strip, -1);
}

void update_info_tab_strip(Hwnd strip, Himagelist images, int current, const bool (&enabled)[kInfoTabItems]) {
  if (!strip) return;
  const int count = image_list_count(images);
  for (int i = 0; i < kInfoTabItems; ++i) tab_set_item_image(strip, i, info_tab_image(i, current, enabled[i], count));
  if (tab_cur_sel(strip) != current) tab_set_cur_sel(strip, current);
  invalidate(strip, nullptr, false);
}
