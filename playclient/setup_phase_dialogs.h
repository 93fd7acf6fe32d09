// The dialogs of the set-up phases: buy points (167), placement (168) and
// city-type selection (169).
#pragma once
#include <utility>
#include <vector>

#include "platform/gui/types.h"
#include "settings/basic_id.h"

enum SetupPhaseDialogId : int {
  IDD_BUY_POINTS = 167,
  IDD_PLACEMENT = 168,
  IDD_CITY_SELECTION = 169,
  IDC_BUY_LEFT = 1253,
  IDC_BUY_FRAME = 1255,
  IDC_BUY_NUMBER_FRAME = 1258,
  IDC_BUY_COST_FRAME = 1259,
  IDC_BUY_SCROLL = 1260,
  IDC_BUY_NUMBER_HEAD = 1261,
  IDC_BUY_COST_HEAD = 1262,
  IDC_BUY_NAME0 = 1263,  // rows 0..7
  IDC_BUY_PICTURE0 = 1271,
  IDC_BUY_NUMBER0 = 1279,
  IDC_BUY_COST0 = 1287,
  IDC_BUY_TITLE = 1339,
  IDC_SETUP_TEXT = 1478,
  IDC_PLACE_TYPES = 1477,
  IDC_PLACE_SKIP = 1479,
  IDC_PLACE_HIDE = 1480,
  IDC_PLACE_ARMED = 2439,
  IDC_SELECT_ARMED = 2440,
  IDC_SELECT_HIDE = 2441,
  IDC_SELECT_SKIP = 2442,
};

void register_setup_phase_dialog_templates();
// How much one click adds or takes: 10 with Ctrl (whatever Shift), 5 with Shift, else 1.
int buy_step(bool shift, bool ctrl);
int count_type_in_list(BasicId type, const std::vector<BasicId>& list);
// The buy list of the open dialog: each type with the number to get.
std::vector<std::pair<BasicId, int>> buy_list();
