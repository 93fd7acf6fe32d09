// The unit report window (dialog 233): the units of one report kind in a
// sortable list, narrowed by a type filter, with radio buttons for the five
// kinds. Whatever depends on the client that shows it comes through the
// program-wide ReportHooks, which the current client installs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Source/game_unit.h"
#include "platform/gui/types.h"
#include "playclient/report_window_base.h"
#include "playclient/unit_reports.h"

enum UnitReportWindowId : int {
  IDD_UNIT_REPORT = 233,
  IDC_REPORT_LIST = 2103,
  IDC_REPORT_HEADING = 2105,
  IDC_REPORT_SHOW_TYPE = 2106,
  IDC_REPORT_TYPE_FIRST = 2107,  // to 2114
  IDC_REPORT_TYPE_SCROLL = 1260,
  IDC_REPORT_CLOSE = 2115,
  IDC_REPORT_UNITS = 2639,
  IDC_REPORT_CITY = 2640,
  IDC_REPORT_PRODUCERS = 2641,
  IDC_REPORT_CONSTRUCTORS = 2642,
  IDC_REPORT_ENEMY = 2643,
};

// The unit a one-unit popup menu was built for; -1 when none.
extern int32_t g_popup_unit;
// The multi-selection menu of a kind, in an enemy report with its queue and order rows disabled.
std::vector<PopupItem> multi_selection_menu(int kind);
// Installing replaces every slot.
void install_report_hooks(ReportHooks hooks);
const ReportHooks& report_hooks();

class UnitGroupingWindow {
 public:
  UnitGroupingWindow(int kind, int template_id = IDD_UNIT_REPORT);
  ~UnitGroupingWindow();
  UnitGroupingWindow(const UnitGroupingWindow&) = delete;
  UnitGroupingWindow& operator=(const UnitGroupingWindow&) = delete;

  void set_kind(int kind);
  // Lists the units again, after the client's model was replaced.
  void refresh();
  void add_unit(int32_t unit_id);
  void update_unit(int32_t unit_id);
  void remove_unit(int32_t unit_id);
  void selected_unit_ids(std::vector<int32_t>& out) const;
  void close();
  void sort_by_column(int column);
  // The type filter's check box i (0 to 7) clicked.
  void type_clicked(int index);

  int kind() const { return m_kind; }
  plat::Hwnd window() const { return m_hwnd; }
  const std::vector<std::unique_ptr<GameUnit>>& units() const { return m_units; }
  int row_count() const;
  std::string cell(int row, int column) const;

  // The popup menu for the current selection; empty for none.
  std::vector<PopupItem> popup_rows();
  static plat::LResult dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
  static void register_template();
  // The cell text of a column for a unit.
  static std::string cell_text(const GameUnit& unit, int32_t text_id);

 private:
  void show();
  void init_dialog(plat::Hwnd d);
  void build_units();
  void rebuild();
  // The list's column widths by text id, for the next columns of those ids.
  void remember_column_widths() const;
  void add_row(const GameUnit& unit);
  void set_cells(int row, const GameUnit& unit);
  void refill_rows();
  void label_type_boxes();
  void scroll_types(unsigned code, int thumb);
  int find_row(int32_t unit_id) const;
  void check_kind_button();

  int m_kind;
  int m_template;
  std::vector<std::unique_ptr<GameUnit>> m_units;
  plat::Hwnd m_hwnd = nullptr;
  ReportColumns m_columns;
  int m_type_first = 0;
};

void register_unit_report_template();
