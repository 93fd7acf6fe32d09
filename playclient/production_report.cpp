/*
 * Keeps a single modeless window that lists what was made in a turn. Filling it creates the window
 * if needed and replaces the rows without showing it; showing is a separate call. Each row carries
 * its producer's id as item data, from which the selection is later turned back into a unit. The
 * window handle is shared by all calls and goes back to null when the window is destroyed, so the
 * queries then give empty answers and the next fill or show builds a new window.
 */
#include "playclient/production_report.h"

#include <cstdio>

#include "playclient/report_window_base.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr DialogControl kControls[] = {
    {"ListBox", IDC_PRODUCTION_LIST, 6, 6, 268, 112, WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_PRODUCTION_CLOSE, 113, 124, 54, 14, BS_OWNERDRAW | WS_TABSTOP, "Close"},
};
// Registered by address, so it and kControls need static storage that outlasts the registration.
constexpr DialogTemplate kTemplate{IDD_PRODUCTION_REPORT, 280, 144, "MS Sans Serif", 8,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU, "Production Report", kControls};

// Null while no window exists; both the window's own destruction and destroy() reset it.
Hwnd g_window = nullptr;
GamePlayInterface* g_model = nullptr;

// A unit without a name goes by its type's name.
std::string unit_label(const GameUnit& u) {
  if (u.m_name.get() && *u.m_name.get()) return u.m_name.get();
  if (u.m_type_rec && u.m_type_rec->long_name) return u.m_type_rec->long_name;
  return "Unit";
}

// The handling shared by the report windows goes first; what it doesn't answer comes to the
// switch.
LResult proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  LResult answer = 0;
  if (report_window_answer(d, msg, wp, lp, IDC_PRODUCTION_CLOSE, answer)) return answer;
  switch (msg) {
    case WM_INITDIALOG:
      register_modeless_dialog(d);
      attach_list_popup(dialog_item(d, IDC_PRODUCTION_LIST), [](Hwnd list) -> std::vector<PopupItem> {
        // Without a selected row the popup has no unit to act on, so it gets no items.
        if (list_box_cur_sel(list) < 0) return {};
        return {{2315, "Focus on Unit"}, {2314, "Center On Loc"}, {0, ""}, {2316, "P/C Menu"}, {2317, "Tree Display"}};
      });
      set_window_text(d, "Production Report");
      set_dialog_item_text(d, IDC_PRODUCTION_CLOSE, "Close");
      return 1;
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      // Compared first, so that the end of another window can't clear the handle of the current
      // one.
      if (g_window == d) g_window = nullptr;
      return 0;
  }
  return 0;
}

}  // namespace

// A producer Harbor on square 12, 7 that made a Destroyer reads "Harbor produces Destroyer  ---
// [12, 7]". Text beyond the buffer is cut off.
std::string production_line(const GameUnit& producer, const char* verb, const GameUnit& made) {
  char text[400];
  std::snprintf(text, sizeof text, "%s %s %s  --- [%d, %d]", unit_label(producer).c_str(), verb,
                unit_label(made).c_str(), static_cast<int>(producer.m_loc.x), static_cast<int>(producer.m_loc.y));
  return text;
}

void ProductionReport::register_template() { register_dialog_template(&kTemplate); }

// May be called repeatedly: the model is renewed each time, the window made once.
void ProductionReport::create(GamePlayInterface& model) {
  g_model = &model;
  if (g_window) return;
  register_template();
  g_window = create_dialog(IDD_PRODUCTION_REPORT, g_main_window, proc, 0);
}

void ProductionReport::show(GamePlayInterface& model) {
  create(model);
  if (!g_window) return;
  show_window(g_window, SW_RESTORE);
  show_window(g_window, SW_SHOW);
}

void ProductionReport::fill(GamePlayInterface& model, const UnitPairList& produced, const UnitPairList& constructed,
                            int turn) {
  create(model);
  if (!g_window) return;
  Hwnd list = dialog_item(g_window, IDC_PRODUCTION_LIST);
  list_box_reset(list);
  char title[64];
  std::snprintf(title, sizeof title, "%s %d", "Production for Turn", turn);
  set_window_text(g_window, title);
  // Every line goes in at the top: the newest unit reads first.
  auto add = [&](const UnitPairList& pairs, const char* verb) {
    // Rows end up in reverse: produced A and B and then constructed C read C, B, A. A pair with a
    // missing unit is skipped.
    for (const auto& [producer_id, unit_id] : pairs) {
      const GameUnit* producer = model.find_unit(producer_id);
      const GameUnit* made = model.find_unit(unit_id);
      if (!producer || !made) continue;
      const int i = list_box_insert_string(list, 0, production_line(*producer, verb, *made));
      // Uses the index the insertion returned, so that the id lands on the new row; selected_unit
      // reads it back.
      list_box_set_item_data(list, i, static_cast<LParam>(producer_id));
    }
  };
  add(produced, "produces");
  add(constructed, "constructs");
}

int32_t ProductionReport::selected_unit() {
  if (!g_window) return -1;
  Hwnd list = dialog_item(g_window, IDC_PRODUCTION_LIST);
  const int i = list_box_cur_sel(list);
  return i < 0 ? -1 : static_cast<int32_t>(list_box_item_data(list, i));
}

int ProductionReport::line_count() { return g_window ? list_box_count(dialog_item(g_window, IDC_PRODUCTION_LIST)) : 0; }

std::string ProductionReport::line(int index) {
  return g_window ? list_box_text(dialog_item(g_window, IDC_PRODUCTION_LIST), index) : std::string();
}

void ProductionReport::destroy() {
  // Destroying the window runs the WM_DESTROY branch of proc, which clears g_window itself; the
  // assignment after it also covers the case without a window.
  if (g_window) destroy_window(g_window);
  g_window = nullptr;
  g_model = nullptr;
}

Hwnd ProductionReport::window() { return g_window; }
