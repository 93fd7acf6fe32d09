/*
 * Connects the database editors to the shell at start-up: it registers their dialog templates,
 * then hands the main menu and the shared report windows the functions that make each screen when
 * it is asked for.
 */
#include "dbeditors/install.h"

#include <memory>

#include "dbeditors/battle_odds.h"
#include "dbeditors/list_pad.h"
#include "shell/main_menu.h"
#include "shell/shared_reports.h"

namespace {

template <ClientBase* (*make)()>
void open_screen(MainMenuBase& menu) {
  // A null screen leaves the menu where it is.
  if (ClientBase* next = make()) menu.switch_to(next);
}

}  // namespace

void install_database_editors() {
  register_dbeditor_dialog_templates();
  set_main_menu_command(198, open_screen<make_unit_db_editor>);
  set_main_menu_command(199, open_screen<make_terrain_db_editor>);
  set_main_menu_command(200, open_screen<make_ai_registry_pad>);
  SharedReportWindows& windows = shared_report_windows();
  windows.make_battle_odds = [](const UnitDB& units, const TerrDB& terrain) -> std::unique_ptr<ToolWindow> {
    // The calculator only reads the databases.
    return std::make_unique<BattleOddsCalculator>(const_cast<UnitDB*>(&units), const_cast<TerrDB*>(&terrain));
  };
}
