// List-view helpers that every screen with a list of rows shares: rows striped
// white and light grey, and the listing-service hosts of the settings in a list
// box and a combo box.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/types.h"

// The answer to a list view's custom-draw notification: striped rows, white
// odd rows and light grey even ones, black text.
plat::LResult draw_list_stripes(plat::LParam custom_draw);

// Each listing-service host name of the settings into list box list_id, with
// its host index as item data, and into combo box combo_id (-1: none) with the
// first one selected; the first list item is selected. The number of hosts.
int fill_service_host_lists(plat::Hwnd dialog, int list_id, int combo_id);
// Opens the web page of the service host with that index, in the browser;
// nothing for an index the settings do not hold.
void open_service_host_page(int host);

// The width chat lists wrap at, and the lines they keep.
inline constexpr int CHAT_LIMIT = 80;
// Lines of a chat text cut at the last blank before the width.
std::vector<std::string> wrap_chat_text(const std::string& text, int width);
