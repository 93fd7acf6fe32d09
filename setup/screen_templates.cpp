/*
 * Gathers the dialog registrations of the play client, the set-up screen, the viewer, the map
 * editor and the database editors in one function. Each included module registers its own
 * templates, and this function only calls them in turn, passing nothing in and checking no result.
 * A module with new dialogs needs its header included and its registration called here, or its
 * dialogs are not registered by this start-up step.
 */
#include "setup/screen_templates.h"

#include "dbeditors/list_pad.h"
#include "editor/map_editor.h"
#include "playclient/end_of_game.h"
#include "playclient/info_window.h"
#include "playclient/order_points.h"
#include "playclient/production_choice.h"
#include "playclient/production_report.h"
#include "playclient/report_dialogs.h"
#include "playclient/setup_phase_dialogs.h"
#include "playclient/status_report.h"
#include "playclient/summaries.h"
#include "playclient/turn_dialogs.h"
#include "playclient/unit_report_window.h"
#include "playclient/unit_type_info.h"
#include "setup/game_setup_client.h"
#include "viewer/game_viewer_client.h"
#include "viewer/open_viewer.h"

void register_screen_dialog_templates() {
  // The play client.
  register_end_of_game_templates();
  register_info_window_templates();
  register_order_point_editor_template();
  register_quick_order_point_template();
  register_production_dialog_template();
  ProductionReport::register_template();
  register_report_dialog_templates();
  register_setup_phase_dialog_templates();
  register_status_report_template();
  register_summary_templates();
  register_turn_dialog_templates();
  register_unit_report_template();
  register_unit_type_info_template();
  // The set-up screen, the remote connection and the ready-to-send box.
  register_setup_dialog_templates();
  // The viewer.
  register_viewer_dialog_templates();
  register_viewer_info_templates();
  // The map editor.
  register_editor_templates();
  // The database editors.
  register_dbeditor_dialog_templates();
}
