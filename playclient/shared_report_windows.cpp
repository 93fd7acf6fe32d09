/*
 * Fills the shell's table of report functions, so that code holding the table can open, update,
 * query and close the report windows without naming their classes. Most entries pass straight on
 * to a function of the report concerned. The unit report entries share one window object, created
 * on the first request and kept until close_report_windows drops it. The installer has to run
 * before the table is used.
 */
#include "playclient/shared_report_windows.h"

#include <memory>

#include "playclient/end_of_game.h"
#include "playclient/production_report.h"
#include "playclient/report_commands.h"
#include "playclient/status_report.h"
#include "playclient/summaries.h"
#include "playclient/unit_report_window.h"
#include "playclient/unit_type_info.h"
#include "shell/shared_reports.h"

namespace {

// The report window of a screen other than the play client.
std::unique_ptr<UnitGroupingWindow> g_report;

}  // namespace

void install_shared_report_windows() {
  SharedReportWindows& t = shared_report_windows();
  t.register_templates = [] {
    register_end_of_game_templates();
    register_unit_report_template();
    register_status_report_template();
    ProductionReport::register_template();
    register_unit_type_info_template();
    register_summary_templates();
  };
  t.show_unit_report = [](const ReportHooks& hooks, int kind) {
    install_report_hooks(hooks);
    // An existing report object is switched to the new kind, so there is at most one here.
    if (g_report)
      g_report->set_kind(kind);
    else
      g_report = std::make_unique<UnitGroupingWindow>(kind);
  };
  t.unit_report_changed = [](int32_t id, ReportChange change) {
    // Changes are dropped unless the report has a window, so callers may send them at any time.
    if (!g_report || !g_report->window()) return;
    if (change == ReportChange::Added)
      g_report->add_unit(id);
    else if (change == ReportChange::Updated)
      g_report->update_unit(id);
    else
      g_report->remove_unit(id);
  };
  t.refresh_unit_report = [] {
    if (g_report) g_report->refresh();
  };
  // Without a report the answer is an empty list, not an error.
  t.unit_report_selection = [] {
    std::vector<int32_t> ids;
    if (g_report) g_report->selected_unit_ids(ids);
    return ids;
  };
  t.unit_report_window = [] { return g_report ? g_report->window() : plat::Hwnd{}; };
  t.show_status_report = [](GamePlayInterface& model, MapView& view) { show_status_report(model, view); };
  t.refresh_status_report = [] { refresh_status_report(); };
  t.show_production_report = [](GamePlayInterface& model) { ProductionReport::show(model); };
  t.fill_production_report = [](GamePlayInterface& model, const UnitPairList& produced,
                                const UnitPairList& constructed, int turn) {
    ProductionReport::fill(model, produced, constructed, turn);
  };
  t.production_report_selection = [] { return ProductionReport::selected_unit(); };
  t.show_unit_type_info = [](BasicId type, const UnitDB& units, const TerrDB& terrain) {
    show_unit_type_info(type, units, terrain);
  };
  t.fill_teams_and_scores = [](const GamePlayInterface& model, bool show) { fill_teams_and_scores(model, show); };
  t.set_game_summary_text = [](const char* text, bool show) { set_game_summary_text(text, show); };
  t.show_game_summary = [] { show_game_summary(); };
  t.show_announcement = [](const std::string& text) { show_announcement(text); };
  t.close_report_windows = [] {
    // The unit report belongs to this file and is released here. The call after it names the free
    // function, not the table entry being set.
    g_report.reset();
    close_report_windows();
  };
}
