// The Status Report (dialog 234): the local player's cities, efficiencies,
// score, drain and exploration, and a table of unit statistics per unit type
// against all opponents or a chosen one. One window in the program, modeless,
// opened for a model that keeps player statistics.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/types.h"
#include "settings/basic_id.h"

class GamePlayInterface;
class MapView;

enum StatusReportId : int {
  IDD_STATUS_REPORT = 234,
  IDC_STATUS_OK = 2150,
  IDC_STATUS_KNOWN = 1939,
  IDC_STATUS_CONTROLLED = 1940,
  IDC_STATUS_EXPLORED = 1941,
  IDC_STATUS_PROD = 1942,
  IDC_STATUS_COMBAT = 1943,
  IDC_STATUS_NEUTRAL = 1944,
  IDC_STATUS_SCORE = 1945,
  IDC_STATUS_DRAIN = 1946,
  IDC_STATUS_AVG = 1947,
  IDC_STATUS_TOTAL = 1948,
  IDC_STATUS_UNITS = 1949,
  IDC_STATUS_DAMAGE = 1950,
  IDC_STATUS_AGAINST = 2210,
  IDC_STATUS_SCROLL = 1260,
  IDC_STATUS_ROW_ICON = 2161,
  IDC_STATUS_ROW_NAME = 2169,
  IDC_STATUS_ROW_COMBAT = 2223,
  IDC_STATUS_ROW_PROD = 2177,
  IDC_STATUS_ROW_SOONEST = 2185,
  IDC_STATUS_ROW_KILLED = 2193,
  IDC_STATUS_ROW_LOST = 2202,
};
inline constexpr int STATUS_ROWS = 8;
inline constexpr int VIEW_COMBINED = -2;
inline constexpr int VIEW_NEUTRAL = -1;

// 1,000,000 / (p x max(d, 100)), 10,000 / c and 10,000 / n, each capped at 999.
int production_efficiency_percent(int production_factor, int drain_percent);
int factor_efficiency_percent(int factor);

struct StatusRow {
  BasicId type;
  std::string name;
  int32_t in_combat = 0;
  int32_t in_production = 0;
  int32_t soonest = -1;
  int32_t killed = 0;
  int32_t lost = 0;
};

struct StatusFigures {
  int32_t known = 0;
  int32_t controlled = 0;
  int32_t important = 0;
  bool counts_important = false;
  int32_t average_efficiency = 0;
  int32_t total_efficiency = 0;
  int32_t total_units = 0;
  int32_t total_damage = 0;
  int32_t prod = 0, combat = 0, neutral = 0;  // percent
  int32_t score = 0;
  int32_t drain = 0;
  int32_t explored = 0;  // percent
  std::vector<StatusRow> rows;  // every unit type of the database, in its order
};

// The figures for the local player of the model, Killed and Lost against
// view_against (VIEW_COMBINED, VIEW_NEUTRAL or a player number). The model
// must keep statistics.
StatusFigures compute_status_figures(const GamePlayInterface& model, int view_against);

// Restores the window, or creates it when the model keeps statistics.
void show_status_report(GamePlayInterface& model, MapView& view);
void close_status_report();
// Fills every figure again; nothing without the window.
void refresh_status_report();
plat::Hwnd status_report_window();
void register_status_report_template();
