// The play client's menu commands that open and drive its report windows:
// the unit reports (2116 to 2120) and their commands, the status report
// (2217), the production report (2311), the game summary (2436), the scores
// (197), treaties (194), gifts (195), the perspective (160) and the order
// points (2555 to 2558).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gui/types.h"

class GamePlayClient;
class UnitGroupingWindow;

// True when the command was one of these.
bool run_report_menu_command(GamePlayClient& client, int command);
// Leaving group select mode: the group report shows the units caught in the box.
void show_group_report(GamePlayClient& client, const std::vector<int32_t>& unit_ids);
// The window a report's question is asked over: the group report when it is
// open and not minimised, else the unit report likewise, else the main window.
plat::Hwnd report_question_owner();
// The unit and group reports follow the model: a new unit or sighting goes
// into the unit report only; a change or a removal reaches both.
enum class ReportChange;
void unit_reports_follow(int32_t unit_id, ReportChange change);
UnitGroupingWindow* unit_report();
UnitGroupingWindow* group_report();
// Every report window of the client goes when its screen goes.
void close_report_windows();
