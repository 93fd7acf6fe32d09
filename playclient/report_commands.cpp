/*
 * Maps menu command numbers to actions on the play client's report windows and reports whether a
 * number was handled. Two windows of one class, the unit report and the group report, are held
 * here, created on first use and afterwards switched to another kind in place. Commands on
 * selected units go to whichever of the two their number belongs to, while changes in the model
 * are passed on to these windows as they happen. One closing function drops both windows and those
 * of the neighbouring modules.
 */
#include "playclient/report_commands.h"

#include <memory>

#include "playclient/end_of_game.h"
#include "playclient/game_play_client.h"
#include "playclient/order_points.h"
#include "playclient/production_report.h"
#include "playclient/report_dialogs.h"
#include "playclient/status_report.h"
#include "playclient/summaries.h"
#include "playclient/unit_report_window.h"
#include "playclient/unit_reports.h"
#include "playclient/unit_type_info.h"
#include "shell/shared_reports.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/program.h"

using plat::Hwnd;

namespace {

std::unique_ptr<UnitGroupingWindow> g_unit_report;
std::unique_ptr<UnitGroupingWindow> g_group_report;
// The report hooks are given the address of this vector, so it is refilled in place and must
// outlive their use.
std::vector<int32_t> g_group;

// The hooks go in before set_kind or the constructor runs, so the window finds them in place from
// its first fill.
void open_unit_report(GamePlayClient& c, int kind) {
  install_play_client_report_hooks(c, &g_group);
  if (g_unit_report)
    g_unit_report->set_kind(kind);
  else
    g_unit_report = std::make_unique<UnitGroupingWindow>(kind);
}

// These numbers must stay apart from the single commands: the dispatcher accepts either set but
// asks this one to pick the window. 2498 goes to the group report, 2499 to the unit report.
bool is_group_command(int id) { return (id >= 2449 && id <= 2456) || id == 2498 || id == 2533 || id == 2537; }
bool is_single_command(int id) {
  return (id >= 2121 && id <= 2127) || id == 2129 || id == 2499 || id == 2500 || id == 2532 || id == 2536;
}

}  // namespace

Hwnd report_question_owner() {
  for (const UnitGroupingWindow* w : {g_group_report.get(), g_unit_report.get()})
    if (w && w->window() && plat::is_visible(w->window()) && !plat::is_minimized(w->window())) return w->window();
  return g_main_window;
}

void unit_reports_follow(int32_t unit_id, ReportChange change) {
  if (change == ReportChange::Added) {
    if (g_unit_report) g_unit_report->add_unit(unit_id);
    return;
  }
  for (UnitGroupingWindow* w : {g_unit_report.get(), g_group_report.get()}) {
    if (!w) continue;
    if (change == ReportChange::Updated)
      w->update_unit(unit_id);
    else
      w->remove_unit(unit_id);
  }
}

UnitGroupingWindow* unit_report() { return g_unit_report.get(); }
UnitGroupingWindow* group_report() { return g_group_report.get(); }

void show_group_report(GamePlayClient& c, const std::vector<int32_t>& unit_ids) {
  // The new units are stored before the window is created or switched, so it never starts from the
  // previous group.
  g_group = unit_ids;
  install_play_client_report_hooks(c, &g_group);
  if (g_group_report)
    g_group_report->set_kind(REPORT_UNITS + REPORT_GROUP_OFFSET);
  else
    g_group_report = std::make_unique<UnitGroupingWindow>(REPORT_UNITS + REPORT_GROUP_OFFSET);
}

bool run_report_menu_command(GamePlayClient& c, int id) {
  // The order follows the command numbers: 2118 gives index 2, REPORT_PRODUCERS.
  static const int kReportKinds[] = {REPORT_UNITS, REPORT_CITY_TYPES, REPORT_PRODUCERS, REPORT_CONSTRUCTORS,
                                     REPORT_ENEMY};  // 2116 to 2120
  if (id >= 2116 && id <= 2120) {
    open_unit_report(c, kReportKinds[id - 2116]);
    return true;
  }
  if (is_single_command(id) || is_group_command(id)) {
    UnitGroupingWindow* w = is_group_command(id) ? g_group_report.get() : g_unit_report.get();
    // This stays empty when the window does not exist, so a command with no window or no selection
    // runs nothing yet still counts as handled.
    std::vector<int32_t> selected;
    if (w) w->selected_unit_ids(selected);
    if (!selected.empty()) run_report_command(c, id, selected);
    return true;
  }
  // This takes 2556 to 2558 even when no order point is selected; 2555 is left to the switch
  // below.
  if (order_point_list_command(c, id)) return true;
  switch (id) {
    case 2217:
      show_status_report(c, c);
      return true;
    case 2311:
      ProductionReport::show(c);
      return true;
    case 2314:
    case 2315:
    case 2316:
    case 2317: {
      // On the producer, never the new unit; the information window picks its tab itself.
      GameUnit* producer = c.find_unit(ProductionReport::selected_unit());
      if (!producer) return true;
      if (id == 2314) {
        c.center_on(producer->m_loc);
        return true;
      }
      c.bring_into_view(producer->m_loc, 2);
      c.set_cursor_square(producer->m_loc);
      c.set_current_unit(producer);
      c.show_unit_info(producer, 80);
      // Tab 6 is asked for only when choose_tab returns false for tab 5.
      if (id == 2316 && !c.panels().choose_tab(c, 5)) c.panels().choose_tab(c, 6);
      if (id == 2317) c.panels().choose_tab(c, 2);
      return true;
    }
    case 2310: {
      // The menu mark is set from the value just stored, and the property is toggled even when
      // there is no menu to mark.
      const bool on = !get_bool_property(PROP_TOG_PREP);
      set_bool_property(PROP_TOG_PREP, on);
      if (c.menu()) plat::check_menu_item(c.menu(), 2310, plat::MF_BYCOMMAND | (on ? plat::MF_CHECKED : 0));
      return true;
    }
    case 2436:
      show_game_summary();
      return true;
    case 197:
      fill_teams_and_scores(c, true);
      return true;
    case 194:
      refresh_proposed_treaties(c);
      // With no proposals the refresh has just hidden the window, so this brings it back with its
      // placeholder row and disabled buttons.
      if (proposals_window()) plat::show_window(proposals_window(), plat::SW_SHOW);
      return true;
    case 195:
      refresh_pending_gifts(c);
      if (gifts_window()) plat::show_window(gifts_window(), plat::SW_SHOW);
      return true;
    case 160:
      change_perspective(c);
      return true;
    case 2902:
      // Both databases are dereferenced in the call, so each must exist; a missing shown unit is
      // passed as kNone.
      if (c.m_unit_db && c.m_terr_db)
        show_unit_type_info(c.shown_unit() ? c.shown_unit()->m_type : BasicId(BasicId::kNone), *c.m_unit_db, *c.m_terr_db);
      return true;
    case 2555:
      // Filling does nothing without a window, so creation comes first, and the list is complete
      // before it is shown.
      create_order_point_window(c);
      fill_order_point_list(c);
      if (order_points_window()) plat::show_window(order_points_window(), plat::SW_SHOW);
      return true;
  }
  return false;
}

// The two unit windows go before the group list is emptied, so neither is left open over a cleared
// group.
void close_report_windows() {
  g_unit_report.reset();
  g_group_report.reset();
  g_group.clear();
  close_status_report();
  ProductionReport::destroy();
  destroy_summary_windows();
  destroy_report_dialogs();
  close_all_order_point_editors();
  close_announcements();
  close_unit_type_info();
}
