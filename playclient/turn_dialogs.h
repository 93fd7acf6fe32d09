// The dialogs of a turn: the start of the local player's turn (125), the
// end-turn prompt (126) and the crash check (236). Each is a registered
// template; the runners show it modally over the main window.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/types.h"

class GamePlayClient;

enum TurnDialogId : int {
  IDD_START_TURN = 125,
  IDD_END_TURN_PROMPT = 126,
  IDD_CRASH_CHECK = 236,
  IDC_TURN_GREETING = 1223,
  IDC_TURN_REPORTS = 1222,
  IDC_TURN_QUESTION = 1224,
  IDC_PROCESS_UNITS = 2268,
  IDC_NO_REPORT_PROMPTS = 2383,
  IDC_CRASH_TEXT = 2241,
  IDC_CRASH_LIST = 2240,
  IDC_CRASH_DITCH = 2238,
  IDC_CRASH_QUEUE = 2242,
  IDC_CRASH_CANCEL = 2239,
};

// Which reports the start of the turn lists.
struct TurnReports {
  bool production = false;
  bool recon = false;
  bool combat = false;
};

// The start-of-turn dialog: true for "Process Units"; dont_prompt is set when
// the player asked not to be prompted for the listed report kinds.
bool run_start_turn_dialog(GamePlayClient& client, const TurnReports& reports, bool& dont_prompt);
// "Are you done with this turn?": true for Yes.
bool run_end_turn_prompt(GamePlayClient& client);
// The crash check over the names: 1 ditch, -1 queue, 0 cancel.
int run_crash_check_dialog(const std::vector<std::string>& names);

void register_turn_dialog_templates();
// The turn dialog that is open now, or null.
plat::Hwnd open_turn_dialog();
