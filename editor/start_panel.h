// The start panel: the page over the map area while no map or scenario is
// open. Its buttons send the editor's commands, choose the default databases
// and set the square sizes of the zoom levels.
#pragma once
#include <string>

#include "platform/gui/types.h"

inline constexpr int IDD_START_PANEL = 250;
enum StartPanelControl : int {
  IDC_SP_MAKING = 2458, IDC_SP_NEW_DEFAULT = 2459, IDC_SP_NEW_SELECT = 2460, IDC_SP_LOAD_SCENARIO = 2461,
  IDC_SP_LOAD_MAP = 2462, IDC_SP_SET_UNIT_DB = 2463, IDC_SP_SET_TERRAIN_DB = 2464, IDC_SP_DATABASES = 2465,
  IDC_SP_UNIT_DB = 2466, IDC_SP_TERRAIN_DB = 2467, IDC_SP_ZOOM = 2468, IDC_SP_LVL1 = 2469, IDC_SP_LVL2 = 2470,
  IDC_SP_LVL3 = 2471, IDC_SP_LVL4 = 2472, IDC_SP_LVL5 = 2473, IDC_SP_ZOOM1 = 2474, IDC_SP_ZOOM2 = 2475,
  IDC_SP_ZOOM3 = 2476, IDC_SP_ZOOM4 = 2477, IDC_SP_ZOOM5 = 2478, IDC_SP_ZOOM6 = 2479, IDC_SP_LVL6 = 2480,
  IDC_SP_CONVERT_MAP = 2481, IDC_SP_CONVERT_SCENARIO = 2482, IDC_SP_EXIT = 2483, IDC_SP_SAVE_ZOOM = 2570,
};

void register_start_panel_template();
// Forwards to the current editor.
plat::LResult start_panel_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);

// The name of a chosen database folder relative to the database folder (the
// chosen folder with the root's length cut off, then leading and trailing
// separators removed); empty when the folder is not inside the root or is
// the root itself.
std::string relative_database_name(const std::string& chosen_folder, const std::string& root);
