// The Production Report (dialog 241): one line per unit that the local
// player's producers and constructors completed at the start of a turn,
// newest first, each remembering its producer. Created once, then hidden and
// shown.
#pragma once
#include <cstdint>
#include <string>

#include "Source/game_play_interface.h"
#include "platform/gui/types.h"

enum ProductionReportId : int { IDD_PRODUCTION_REPORT = 241, IDC_PRODUCTION_LIST = 2313, IDC_PRODUCTION_CLOSE = 2312 };

class ProductionReport {
 public:
  // Creates the window (hidden) unless it exists.
  static void create(GamePlayInterface& model);
  static void show(GamePlayInterface& model);
  // Replaces the lines; does not show the window.
  static void fill(GamePlayInterface& model, const UnitPairList& produced, const UnitPairList& constructed, int turn);
  // The producer's id of the selected line; -1 without a selection or window.
  static int32_t selected_unit();
  static int line_count();
  static std::string line(int index);
  static void destroy();
  static plat::Hwnd window();
  static void register_template();
};

// "%s %s %s  --- [%d, %d]": the producer, the verb, the new unit and the producer's square.
std::string production_line(const GameUnit& producer, const char* verb, const GameUnit& made);
