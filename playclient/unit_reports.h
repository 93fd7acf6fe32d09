// Unit reports: the five kinds of report the play client offers (own units,
// constructors, seen enemies, city types, producers, and each again for the
// units caught in the group box), their headings and columns, and the
// commands that act on a report's selected units. The report window itself is
// UnitGroupingWindow (unit_report_window.h); it asks the current client
// through ReportHooks, which install_play_client_report_hooks fills.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "shell/shared_reports.h"  // ReportColumns

class GameUnit;
class GamePlayClient;

enum ReportKind : int {
  REPORT_UNITS = 0,
  REPORT_CONSTRUCTORS = 1,
  REPORT_ENEMY = 2,
  REPORT_CITY_TYPES = 3,
  REPORT_PRODUCERS = 4,
  REPORT_GROUP_OFFSET = 50,
};


// The heading and columns of a kind (any unknown kind as kind 0).
void report_columns(ReportColumns& out, int kind);
const char* report_column_caption(int32_t text_id);
// The units a kind lists: the local player's units (or the group box's members) that pass the kind.
void collect_report_units(const GamePlayClient& client, std::vector<GameUnit*>& out, int kind,
                          const std::vector<int32_t>& group);
// The unit of that id when the kind lists it; null otherwise.
GameUnit* report_unit(const GamePlayClient& client, int32_t unit_id, int kind);

struct PopupItem;
// The one-unit popup rows: Focus and Center, and for an own unit the queue rows.
void report_menu_items(const GamePlayClient& client, int32_t unit_id, std::vector<PopupItem>& rows, int kind);
// The commands of the report menus on the selected units (2121 to 2129,
// 2449 to 2456, 2498 to 2500, 2532, 2533, 2536, 2537); true when the id is one of them.
bool run_report_command(GamePlayClient& client, int command, const std::vector<int32_t>& selected);
// A key pressed in a report with one unit selected: the order its first hot key
// binding names, when the unit can take it now.
void report_key_down(GamePlayClient& client, const std::vector<int32_t>& selected, unsigned virtual_key);
// A popup item of an order chosen for the report's popup unit (g_popup_unit);
// false when the command is no such item or no popup unit is set.
bool run_popup_unit_order(GamePlayClient& client, int item);
// Sorts the client's unit queue nearest first from the square.
void sort_queue_by_distance(GamePlayClient& client, int32_t unit_id);

// The play client's answers in the report window's hooks, for this client.
void install_play_client_report_hooks(GamePlayClient& client, const std::vector<int32_t>* group);
