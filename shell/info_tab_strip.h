// The information window's strip of nine picture tabs, shared by the play
// client and the viewer: one picture file holds every tab disabled, then every
// tab enabled, then every tab current.
#pragma once
#include "platform/gui/types.h"

inline constexpr int kInfoTabItems = 9;

// The name of tab n, "No Tab" for -1.
const char* info_tab_name(int tab);
// The tab pictures (12 by 48) of the installation's picture file; an empty
// list when the file is missing.
plat::Himagelist load_info_tab_images();
// The picture of tab n: n + 18 when it is the current tab, n + 9 when enabled,
// n when disabled. A strip of one look only (9 pictures) gives n in every state.
int info_tab_image(int tab, int current, bool enabled, int image_count);
// Fills a strip with the nine tabs in their disabled look; with too few
// pictures the tabs carry their names instead.
void set_up_info_tab_strip(plat::Hwnd strip, plat::Himagelist images);
// Gives every tab of the strip its picture for the current tab and the flags,
// and selects the current tab (none for -1).
void update_info_tab_strip(plat::Hwnd strip, plat::Himagelist images, int current,
                           const bool (&enabled)[kInfoTabItems]);
