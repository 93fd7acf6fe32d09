// The play client's menu commands that open and drive its report windows:
// the unit reports (2116 to 2120) and their commands, the status report
// (2217), the production report (2311), the game summary (2436), the scores
// (197), treaties (194), gifts (195), the perspective (160) and the order
// points (2555 to 2558).
#pragma once
#include <cstdint>
#include <vector>

class GamePlayClient;
class UnitGroupingWindow;

// True when the command was one of these.
bool run_report_menu_command(GamePlayClient& client, int command);
// Leaving group select mode: the group report shows the units caught in the box.
void show_group_report(GamePlayClient& client, const std::vector<int32_t>& unit_ids);
UnitGroupingWindow* unit_report();
UnitGroupingWindow* group_report();
// Every report window of the client goes when its screen goes.
void close_report_windows();
