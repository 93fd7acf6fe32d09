// New units on the open map: every placed unit goes and the world builder
// places new cities and units on the terrain as it is ("New Units", 259).
#pragma once
#include <string>
#include <vector>

#include "editor/editor_settings_file.h"
#include "platform/gui/types.h"

inline constexpr int IDD_NEW_UNITS = 259;

// The checks of "Add Units", in order.
std::vector<std::string> new_units_errors(const NewMapValues& values);
void register_new_units_template();
plat::LResult new_units_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
// The city fields from the map's size and the ratio field.
void update_new_units_city_count(plat::Hwnd d);
