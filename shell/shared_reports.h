// The report windows that the play client and the game viewer both show: the
// unit report's hooks, through which the window asks the current client for
// its units, columns and texts, and a table of the windows themselves. The
// windows live in the play client, which the viewer cannot include; the
// screens above the shell fill the table at start-up, and a slot left empty
// does nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Source/game_play_interface.h"
#include "platform/gui/types.h"
#include "shell/tool_window.h"

class GameUnit;
class MapView;
class UnitDB;
class TerrDB;

// One row of a list window's popup menu; command 0 is a separator.
struct PopupItem {
  int command;
  const char* text;
  bool enabled = true;
  bool operator==(const PopupItem&) const = default;
};

struct ReportColumn {
  int32_t text_id;
  int32_t alignment;  // 0 left, 2 centred
  int32_t width;
};
struct ReportColumns {
  std::string heading;
  std::vector<ReportColumn> columns;
};

struct ReportHooks {
  std::function<void(std::vector<GameUnit*>&, int)> collect_units;
  std::function<GameUnit*(int32_t, int)> unit_for_kind;
  std::function<void(ReportColumns&, int)> columns;
  std::function<std::string(const GameUnit&)> orders_text;
  std::function<std::string(const GameUnit&)> cargo_text;
  std::function<std::string(int32_t)> player_name;
  std::function<void(int32_t, std::vector<PopupItem>&, int)> menu_items;
  // (selected unit ids, virtual key, key data, kind): keys the list does not
  // move its selection with.
  std::function<void(const std::vector<int32_t>&, unsigned, plat::LParam, int)> key_down;
  std::function<void(const std::vector<int32_t>&, unsigned, plat::LParam, int)> key_up;
};

enum class ReportChange { Added, Updated, Removed };

struct SharedReportWindows {
  // The windows' dialog templates (the result box 159 among them).
  void (*register_templates)() = nullptr;
  // The unit report (233): opened on a kind, or switched to it; the hooks
  // answer for the client that opened it.
  void (*show_unit_report)(const ReportHooks& hooks, int kind) = nullptr;
  void (*unit_report_changed)(int32_t unit_id, ReportChange change) = nullptr;
  void (*refresh_unit_report)() = nullptr;
  std::vector<int32_t> (*unit_report_selection)() = nullptr;
  plat::Hwnd (*unit_report_window)() = nullptr;  // null while none is open
  // The status report (234) of a model that keeps statistics.
  void (*show_status_report)(GamePlayInterface& model, MapView& view) = nullptr;
  void (*refresh_status_report)() = nullptr;
  // The production report (241).
  void (*show_production_report)(GamePlayInterface& model) = nullptr;
  void (*fill_production_report)(GamePlayInterface& model, const UnitPairList& produced,
                                 const UnitPairList& constructed, int turn) = nullptr;
  int32_t (*production_report_selection)() = nullptr;
  // The unit type information (2838).
  void (*show_unit_type_info)(BasicId type, const UnitDB& units, const TerrDB& terrain) = nullptr;
  // The scores (196) and the game summary (248).
  void (*fill_teams_and_scores)(const GamePlayInterface& model, bool show) = nullptr;
  void (*set_game_summary_text)(const char* text, bool show) = nullptr;
  void (*show_game_summary)() = nullptr;
  // A modeless window with one message (193); any number may be open.
  void (*show_announcement)(const std::string& text) = nullptr;
  // The battle odds calculator over the game's databases, made for the screen
  // that keeps it and deletes it when it goes.
  std::unique_ptr<ToolWindow> (*make_battle_odds)(const UnitDB& units, const TerrDB& terrain) = nullptr;
  // Every one of these windows goes with the screen that opened it.
  void (*close_report_windows)() = nullptr;
};

SharedReportWindows& shared_report_windows();

// Calls a slot when it is filled; else the empty answer.
template <typename Slot, typename... Args>
auto call_shared(Slot slot, Args&&... args) {
  using Result = decltype(slot(std::forward<Args>(args)...));
  if constexpr (std::is_void_v<Result>) {
    if (slot) slot(std::forward<Args>(args)...);
  } else {
    return slot ? slot(std::forward<Args>(args)...) : Result{};
  }
}
