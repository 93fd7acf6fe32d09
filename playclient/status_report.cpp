/*
 * Shows the local player's status report: city, efficiency and score figures above a scrolling
 * table of unit types. compute_status_figures derives the figures from the game model, and
 * refresh_status_report writes them into the dialog, at opening and again after a scroll or a
 * change of opponent. One StatusState holds the window, the borrowed model, the chosen opponent
 * and the first visible row. It has to be set before the dialog is created, because WM_INITDIALOG
 * already reads it, and it is reset when the window goes.
 */
#include "playclient/status_report.h"

#include <algorithm>
#include <cstdio>

#include "Source/game_play_interface.h"
#include "playclient/game_play_client.h"
#include "playclient/report_window_base.h"
#include "playclient/unit_type_info.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/dialog_toolkit.h"
#include "shell/map_view.h"
#include "shell/program.h"

using namespace plat;

namespace {

// Figures are shown in read-only edit boxes, table cells in plain right-aligned texts.
constexpr unsigned kNumber = ES_READONLY | WS_BORDER;
constexpr unsigned kCell = SS_RIGHT;

// Rows of the unit table: icon, name, in combat, in production, soonest, killed, lost.
constexpr int kRowTop = 150, kRowStep = 12;
// These three arrays run in parallel: column k has its left edge, its width and the id of its
// first row at index k.
constexpr int kColumnX[] = {10, 28, 116, 158, 194, 232, 270};
constexpr int kColumnW[] = {16, 86, 40, 34, 36, 36, 36};
constexpr int kRowIds[] = {IDC_STATUS_ROW_ICON, IDC_STATUS_ROW_NAME, IDC_STATUS_ROW_COMBAT, IDC_STATUS_ROW_PROD,
                           IDC_STATUS_ROW_SOONEST, IDC_STATUS_ROW_KILLED, IDC_STATUS_ROW_LOST};

// Lists the fixed controls first and then adds the table rows in a loop, so the number of rows
// follows STATUS_ROWS.
std::vector<DialogControl> build_controls() {
  std::vector<DialogControl> c = {
      {"Button", 2154, 4, 4, 104, 46, BS_GROUPBOX, "City Data"},
      {"Static", 2151, 10, 17, 48, 10, SS_LEFT, "Known"},
      {"Edit", IDC_STATUS_KNOWN, 62, 16, 40, 11, kNumber, ""},
      {"Static", 2152, 10, 32, 50, 10, SS_LEFT, "Controlled"},
      {"Edit", IDC_STATUS_CONTROLLED, 62, 31, 40, 11, kNumber, ""},
      {"Button", 2217, 112, 4, 92, 46, BS_GROUPBOX, "City Prod Efficiency"},
      {"Static", 2218, 118, 17, 30, 10, SS_LEFT, "Avg"},
      {"Edit", IDC_STATUS_AVG, 152, 16, 46, 11, kNumber, ""},
      {"Static", 2219, 118, 32, 30, 10, SS_LEFT, "Total"},
      {"Edit", IDC_STATUS_TOTAL, 152, 31, 46, 11, kNumber, ""},
      {"Button", 2156, 208, 4, 120, 58, BS_GROUPBOX, "Efficiencies"},
      {"Static", 2153, 214, 17, 50, 10, SS_LEFT, "Prod"},
      {"Edit", IDC_STATUS_PROD, 272, 16, 48, 11, kNumber, ""},
      {"Static", 2157, 214, 30, 50, 10, SS_LEFT, "Combat"},
      {"Edit", IDC_STATUS_COMBAT, 272, 29, 48, 11, kNumber, ""},
      {"Static", 2158, 214, 43, 50, 10, SS_LEFT, "Neutral"},
      {"Edit", IDC_STATUS_NEUTRAL, 272, 42, 48, 11, kNumber, ""},
      {"Button", 2155, 4, 54, 64, 28, BS_GROUPBOX, "Explored"},
      {"Edit", IDC_STATUS_EXPLORED, 10, 66, 52, 11, kNumber, ""},
      {"Button", 2159, 72, 54, 64, 28, BS_GROUPBOX, "Score"},
      {"Edit", IDC_STATUS_SCORE, 78, 66, 52, 11, kNumber, ""},
      {"Button", 2211, 140, 54, 64, 28, BS_GROUPBOX, "Drain"},
      {"Edit", IDC_STATUS_DRAIN, 146, 66, 52, 11, kNumber, ""},
      {"Button", 2220, 208, 66, 58, 28, BS_GROUPBOX, "Total Units"},
      {"Edit", IDC_STATUS_UNITS, 214, 78, 46, 11, kNumber, ""},
      {"Button", 2221, 270, 66, 58, 28, BS_GROUPBOX, "Total Damage"},
      {"Edit", IDC_STATUS_DAMAGE, 276, 78, 46, 11, kNumber, ""},
      {"Button", 2201, 4, 96, 324, 30, BS_GROUPBOX, "View Against"},
      {"ComboBox", IDC_STATUS_AGAINST, 10, 108, 150, 90, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
      {"Button", 2160, 4, 128, 324, 122, BS_GROUPBOX, "Unit Statistics"},
      {"Static", 2212, 28, 139, 86, 10, SS_LEFT, "Unit Type"},
      {"Static", 2222, 116, 139, 40, 10, kCell, "In Combat"},
      {"Static", 2213, 158, 139, 34, 10, kCell, "In Prod"},
      {"Static", 2214, 194, 139, 36, 10, kCell, "Soonest"},
      {"Static", 2215, 232, 139, 36, 10, kCell, "Killed"},
      {"Static", 2216, 270, 139, 36, 10, kCell, "Lost"},
      {"ScrollBar", IDC_STATUS_SCROLL, 314, 150, 10, STATUS_ROWS * kRowStep - 2, SBS_VERT, ""},
      {"Button", IDC_STATUS_OK, 139, 254, 54, 14, BS_OWNERDRAW | WS_TABSTOP, "OK"},
  };
  // The control in column k of row r has the id kRowIds[k] + r, so each column needs STATUS_ROWS
  // ids in a row. Row 3 lies at 150 + 3 * 12 = 186.
  for (int r = 0; r < STATUS_ROWS; ++r)
    for (int k = 0; k < 7; ++k)
      c.push_back({k == 0 ? "Button" : "Static", kRowIds[k] + r, kColumnX[k], kRowTop + r * kRowStep, kColumnW[k],
                   k == 0 ? 11 : 10, k == 0 ? static_cast<unsigned>(BS_OWNERDRAW) : k == 1 ? SS_LEFT : kCell, ""});
  return c;
}

// Built on first use and kept for good, since the dialog template is made from this vector.
const std::vector<DialogControl>& controls() {
  static const std::vector<DialogControl> c = build_controls();
  return c;
}

// Static, so that the pointer given to register_dialog_template stays valid after the call.
const DialogTemplate& status_template() {
  static const DialogTemplate t{IDD_STATUS_REPORT, 332, 272, "MS Sans Serif", 8,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, "Status Report", controls()};
  return t;
}

struct StatusState {
  Hwnd window = nullptr;
  // Borrowed, not owned: the model must outlive the open window, as painting and scrolling read
  // it.
  GamePlayInterface* model = nullptr;
  MapView* view = nullptr;
  // One of the VIEW_ values or a player's index; the combo box stores the same numbers as item
  // data.
  int view_against = VIEW_COMBINED;
  int first_row = 0;
};
StatusState g_status;

int type_count(const GamePlayInterface& m) { return m.m_unit_db ? static_cast<int>(m.m_unit_db->types.size()) : 0; }

// The unit's order index may be negative or past the end of its list. Both mean no current order
// and give null.
const UnitOrder* current_order(const GameUnit& u) {
  if (u.m_cur_order < 0 || static_cast<size_t>(u.m_cur_order) >= u.m_orders.size()) return nullptr;
  return u.m_orders[static_cast<size_t>(u.m_cur_order)].get();
}

// The local player's losses of a type that no opponent caused.
int32_t own_losses(PlayerStats& s, BasicId t) { return s.crashed_count(t) + s.disbanded_count(t) + s.consumed_count(t); }

// Counts kills and losses of one type against the chosen opponent. The caller must have checked
// m_stats, which is dereferenced without a test.
void killed_and_lost(const GamePlayInterface& m, int against, BasicId t, int32_t& killed, int32_t& lost) {
  PlayerStats& s = *m.m_stats;
  const int32_t me = m.m_player_position;
  killed = lost = 0;
  if (against == VIEW_COMBINED) {
    // Opponent -1 is the neutral player, so the loop starts there: with 3 players it runs over -1,
    // 0, 1 and 2 and leaves out the local player.
    for (int32_t j = -1; j < static_cast<int32_t>(m.m_players.size()); ++j) {
      if (j == me) continue;
      killed += s.destroyed_count(j, t) + s.captured_count(j, t);
      lost += s.lost_to_count(j, t);
    }
    // Added once after the loop, since these losses belong to no opponent.
    lost += own_losses(s, t);
  } else if (against == VIEW_NEUTRAL) {
    killed = s.destroyed_count(-1, t) + s.captured_count(-1, t) + s.converted_count(t);
    lost = s.lost_to_count(-1, t);
  } else if (against == me) {
    // Viewed against oneself, killed stays 0 and the losses are those that no opponent caused.
    lost = own_losses(s, t);
  } else {
    killed = s.destroyed_count(against, t) + s.captured_count(against, t);
    lost = s.lost_to_count(against, t);
  }
}

// The format must take exactly one int; the percent figures pass "%d%%".
void set_number(Hwnd d, int id, int32_t v, const char* format = "%d") {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<int>(v));
  set_dialog_item_text(d, id, text);
}

void fill_rows(Hwnd d, const StatusFigures& f) {
  const int n = static_cast<int>(f.rows.size());
  for (int r = 0; r < std::min(STATUS_ROWS, n); ++r) {
    const int i = g_status.first_row + r;
    // Near the end of the list a row may have no type left, and its old contents then stay.
    if (i >= n) break;
    const StatusRow& row = f.rows[static_cast<size_t>(i)];
    // The icon is owner-drawn from first_row, so it needs a repaint where the other cells get new
    // text.
    invalidate(dialog_item(d, IDC_STATUS_ROW_ICON + r));
    set_dialog_item_text(d, IDC_STATUS_ROW_NAME + r, row.name);
    set_number(d, IDC_STATUS_ROW_COMBAT + r, row.in_combat);
    set_number(d, IDC_STATUS_ROW_PROD + r, row.in_production);
    // A negative value means that no unit of the type is on order, shown as a dash.
    if (row.soonest < 0)
      set_dialog_item_text(d, IDC_STATUS_ROW_SOONEST + r, "-");
    else
      set_number(d, IDC_STATUS_ROW_SOONEST + r, row.soonest);
    set_number(d, IDC_STATUS_ROW_KILLED + r, row.killed);
    set_number(d, IDC_STATUS_ROW_LOST + r, row.lost);
  }
}

void fill_against_list(Hwnd d, const GamePlayInterface& m) {
  Hwnd combo = dialog_item(d, IDC_STATUS_AGAINST);
  // Filled once for each window. Later refreshes leave the list alone and so keep the player's
  // selection.
  if (combo_count(combo) > 0) return;
  auto add = [&](const std::string& text, int value) {
    const int i = combo_add_string(combo, text);
    // The player's index is stored because closed seats are left out: with seat 1 closed, player 2
    // is the fourth entry, at list index 3, but still carries the value 2.
    combo_set_item_data(combo, i, static_cast<LParam>(value));
    if (value == g_status.view_against) combo_set_cur_sel(combo, i);
  };
  add("Combined Stats", VIEW_COMBINED);
  add("Neutral Player", VIEW_NEUTRAL);
  for (size_t p = 0; p < m.m_players.size(); ++p) {
    if (m.m_players[p].m_seat_type == SEAT_CLOSED) continue;
    const char* name = m.m_players[p].m_name.get();
    add(name ? name : "", static_cast<int>(p));
  }
}

// Moves the table to a new first row and refreshes the figures if that row really changed. The
// thumb argument counts just for the two thumb codes.
void scroll_rows(Hwnd d, unsigned code, int thumb) {
  const int n = g_status.model ? type_count(*g_status.model) : 0;
  Hwnd bar = dialog_item(d, IDC_STATUS_SCROLL);
  int pos = g_status.first_row;
  switch (code) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= STATUS_ROWS; break;
    case SB_PAGEDOWN: pos += STATUS_ROWS; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    default: return;
  }
  // The last position keeps the table full: with 5 types more than STATUS_ROWS it is 5, and with
  // fewer types than rows it is 0.
  pos = std::clamp(pos, 0, std::max(0, n - STATUS_ROWS));
  if (pos == g_status.first_row) return;
  g_status.first_row = pos;
  scroll_set_pos(bar, pos);
  refresh_status_report();
}

void draw_row_icon(Hwnd d, const DrawItemStruct* item) {
  // The row's type: its picture in the player's colours over its letters on
  // black (which show when there are no pictures), in a thick frame.
  const int r = static_cast<int>(item->ctl_id) - IDC_STATUS_ROW_ICON;
  const GamePlayInterface* m = g_status.model;
  const int i = g_status.first_row + r;
  fill_rect(item->hdc, item->rc_item, stock_object(BLACK_BRUSH));
  if (m && i < type_count(*m)) {
    const UnitType* t = m->m_unit_db->types[static_cast<size_t>(i)];
    char id[3] = {static_cast<char>(t->basic_id.FirstChar()), static_cast<char>(t->basic_id.SecondChar()), 0};
    set_text_color(item->hdc, rgb(255, 255, 255));
    set_bk_mode(item->hdc, TRANSPARENT);
    Rect rect = item->rc_item;
    draw_text(item->hdc, id, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    GamePlayClient* client = GamePlayClient::instance();
    // Pictures are drawn just when the report shows the running play client's own game; another
    // model keeps the letters. The cast turns the client into its base type, so that like pointers
    // are compared.
    if (client && m == static_cast<const GamePlayInterface*>(client)) {
      UnitIconKey key;
      key.type = t->basic_id;
      key.owner = client->player();
      const Rect& o = item->rc_item;
      // The picture is inset by 2 on each side to leave room for the frame.
      client->draw_type_picture_in(key, item->hdc, Rect{o.left + 2, o.top + 2, o.right - 2, o.bottom - 2}, false);
    }
  }
  // Drawn last, so that the frame lies over the background and picture.
  draw_owner_button_thick(d, static_cast<int>(item->ctl_id), item);
}

LResult status_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  take_focus_on_hover(d, msg);
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (layout_answer(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG: {
      // Set before the refresh below, which does nothing without a window.
      g_status.window = d;
      register_modeless_dialog(d);
      attach_layout(d, {IDC_STATUS_AGAINST});
      set_window_text(d, "Status Report");
      const int n = g_status.model ? type_count(*g_status.model) : 0;
      Hwnd bar = dialog_item(d, IDC_STATUS_SCROLL);
      if (n > STATUS_ROWS) {
        // The page size makes the scroll bar stop at n - STATUS_ROWS, the same limit that
        // scroll_rows applies.
        scroll_set_info(bar, ScrollInfo{0, n - 1, STATUS_ROWS, 0, 0});
      } else {
        show_window(bar, SW_HIDE);
        // Rows without a type are hidden in all seven columns, since the template creates the full
        // number of rows.
        for (int r = n; r < STATUS_ROWS; ++r)
          for (int id : kRowIds) show_window(dialog_item(d, id + r), SW_HIDE);
      }
      // Under this rule the box shows two numbers, the second for important cities, and the label
      // says so.
      if (g_status.model && g_status.model->m_rules.m_def_i_cities_vc)
        set_dialog_item_text(d, 2152, "Controlled (Imp)");
      refresh_status_report();
      return 1;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      const int id = static_cast<int>(item->ctl_id);
      if (id >= IDC_STATUS_ROW_ICON && id < IDC_STATUS_ROW_ICON + STATUS_ROWS)
        draw_row_icon(d, item);
      else
        draw_owner_button(d, id, item);
      return 1;
    }
    case WM_VSCROLL:
      scroll_rows(d, low_word(wp), static_cast<int>(high_word(wp)));
      return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      if (id >= IDC_STATUS_ROW_ICON && id < IDC_STATUS_ROW_ICON + STATUS_ROWS && g_status.model) {
        const GamePlayInterface& m = *g_status.model;
        // The id gives the visible row and first_row the offset: with first_row 4, a click on row
        // 2 opens type 6.
        const int i = g_status.first_row + id - IDC_STATUS_ROW_ICON;
        if (m.m_unit_db && m.m_terr_db && i < type_count(m))
          show_unit_type_info(m.m_unit_db->types[static_cast<size_t>(i)]->basic_id, *m.m_unit_db, *m.m_terr_db);
        return 1;
      }
      if (id == IDOK || id == IDCANCEL || id == IDC_STATUS_OK) {
        close_status_report();
        return 1;
      }
      if (id == IDC_STATUS_AGAINST && high_word(wp) == CBN_SELCHANGE) {
        Hwnd combo = dialog_item(d, IDC_STATUS_AGAINST);
        // The item data, not the list position, names the opponent.
        g_status.view_against = static_cast<int>(combo_item_data(combo, combo_cur_sel(combo)));
        refresh_status_report();
        return 1;
      }
      return 0;
    }
    case WM_CLOSE:
      close_status_report();
      return 1;
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      // Resetting the state here also forgets the model, so later refreshes return at once.
      if (g_status.window == d) g_status = StatusState{};
      return 0;
  }
  return 0;
}

}  // namespace

// Both arguments are percentages where 100 is normal and a higher one means less output: 100 and
// 100 give 100, while 50 and 150 give 1000000 / 7500 = 133. A drain below 100 counts as 100, and
// the result is capped at 999.
int production_efficiency_percent(int production_factor, int drain_percent) {
  // Raising the factor to at least 1 avoids a division by zero, and long long keeps the product
  // from overflowing an int.
  const long long divisor = static_cast<long long>(std::max(production_factor, 1)) * std::max(drain_percent, 100);
  return static_cast<int>(std::min<long long>(999, 1000000 / divisor));
}

// The inverse of a handicap in percent: 100 gives 100, 80 gives 125, and 0 counts as 1 and ends at
// the cap of 999.
int factor_efficiency_percent(int factor) { return std::min(999, 10000 / std::max(factor, 1)); }

// Works on the model alone and touches no window. One pass over the units gives the city, producer
// and damage figures and the turns left by product; the unit types are then turned into table
// rows.
StatusFigures compute_status_figures(const GamePlayInterface& m, int view_against) {
  StatusFigures f;
  const int32_t me = m.m_player_position;
  std::map<int, int32_t> soonest;
  int producers = 0;
  for (const auto& [id, u] : m.m_units) {
    if (!u || u->m_owner != me) continue;
    ++f.total_units;
    const UnitType* t = u->m_type_rec;
    // A unit without a type record still counts in the total, but in nothing that depends on the
    // type.
    if (!t) continue;
    if (t->is_city_type) {
      ++f.controlled;
      f.important += u->m_important ? 1 : 0;
    }
    if (t->is_producer) {
      ++producers;
      f.total_efficiency += u->m_prod_eff;
    }
    // Damage is added just for units that can attack by move or by range as tested here.
    if (t->has_move_attack(0) || t->has_range_attack(0)) f.total_damage += t->damage;
    const UnitOrder* o = current_order(*u);
    const bool producing = o && t->is_producer && o->m_kind == ORDER_PRODUCING;
    const bool building = o && t->is_constructor && o->m_kind == ORDER_BUILDING;
    // This test has to come before the cast, since other kinds of order need not be a
    // ProductionOrder.
    if (producing || building) {
      const auto& p = static_cast<const ProductionOrder&>(*o);
      // Keyed by the product, not by the unit that makes it, so that the table can look up a
      // type's soonest delivery.
      auto [it, fresh] = soonest.try_emplace(p.m_product.Value(), p.m_turns_left);
      if (!fresh && (it->second == -1 || it->second > p.m_turns_left)) it->second = p.m_turns_left;
    }
  }
  // Known cities are the player's own plus the sighted ones of other owners.
  f.known = f.controlled;
  for (const auto& [id, u] : m.m_sightings)
    if (u && u->m_owner != me && u->m_type_rec && u->m_type_rec->is_city_type) ++f.known;
  f.counts_important = m.m_rules.m_def_i_cities_vc;
  // Integer division: 250 over 3 producers gives 83. Without producers the average is 0.
  f.average_efficiency = producers ? f.total_efficiency / producers : 0;
  // The position is checked first, so a viewer without a seat in the player list keeps the default
  // efficiencies.
  if (me >= 0 && static_cast<size_t>(me) < m.m_players.size()) {
    const PlayerEntry& p = m.m_players[static_cast<size_t>(me)];
    f.combat = factor_efficiency_percent(p.m_combat_handicap);
    f.neutral = factor_efficiency_percent(p.m_neutral_handicap);
    f.prod = production_efficiency_percent(p.m_prod_handicap, m.m_drain.drain_percent());
  }
  const auto score = m.m_scores.find(me);
  f.score = score == m.m_scores.end() ? 0 : score->second;
  f.drain = m.m_drain.drain_headroom();
  // Widened before multiplying, so that a large map cannot overflow an int.
  const long long squares = static_cast<long long>(m.m_width) * m.m_height;
  long long unexplored = 0;
  for (int y = 0; y < m.m_height; ++y)
    for (int x = 0; x < m.m_width; ++x)
      unexplored += m.is_known_square(MapLoc(static_cast<int16_t>(x), static_cast<int16_t>(y))) ? 0 : 1;
  // The unexplored share is rounded down: 250 unknown squares of 1000 give 75, and 5 of 1000 give
  // 100. A map without squares gives 0.
  f.explored = squares > 0 ? static_cast<int32_t>(100 - unexplored * 100 / squares) : 0;
  // Without a unit database or statistics the table stays empty, but the figures above are still
  // returned.
  if (!m.m_unit_db || !m.m_stats) return f;
  PlayerStats& s = *m.m_stats;
  for (const UnitType* t : m.m_unit_db->types) {
    if (!t) continue;
    StatusRow row;
    row.type = t->basic_id;
    row.name = t->long_name ? t->long_name : "";
    row.in_combat = s.held_count(t->basic_id);
    row.in_production = s.producing_count(t->basic_id) + s.building_count(t->basic_id);
    const auto it = soonest.find(t->basic_id.Value());
    row.soonest = it == soonest.end() ? -1 : it->second;
    killed_and_lost(m, view_against, t->basic_id, row.killed, row.lost);
    f.rows.push_back(std::move(row));
  }
  return f;
}

void register_status_report_template() { register_dialog_template(&status_template()); }

void show_status_report(GamePlayInterface& model, MapView& view) {
  // An open report is restored and brought back as it is, with the model it already has; the
  // arguments are not used.
  if (g_status.window) {
    show_window(g_status.window, SW_RESTORE);
    show_window(g_status.window, SW_SHOW);
    return;
  }
  if (!model.m_stats) return;
  register_status_report_template();
  // Starts again at the combined view and the first row, then stores the model before
  // create_dialog, because WM_INITDIALOG reads it.
  g_status = StatusState{};
  g_status.model = &model;
  g_status.view = &view;
  Hwnd d = create_dialog(IDD_STATUS_REPORT, g_main_window, status_proc, 0);
  if (d) show_window(d, SW_SHOW);
}

// destroy_window runs WM_DESTROY, which unregisters the dialog. The reset afterwards leaves the
// state empty in either case and makes a second call harmless.
void close_status_report() {
  if (g_status.window) destroy_window(g_status.window);
  g_status = StatusState{};
}

// Recomputes the figures and writes them into the open window. Returns at once without a window,
// model or statistics, so it may be called while the report is closed.
void refresh_status_report() {
  Hwnd d = g_status.window;
  if (!d || !g_status.model || !g_status.model->m_stats) return;
  const GamePlayInterface& m = *g_status.model;
  // Comes first, since it fills the opponent list on the first refresh and selects the current
  // view in it.
  fill_against_list(d, m);
  const StatusFigures f = compute_status_figures(m, g_status.view_against);
  char text[48];
  // With the important-cities rule on, 7 cities of which 3 are important read "7 (3)"; otherwise
  // just "7".
  if (f.counts_important)
    std::snprintf(text, sizeof text, "%d (%d)", static_cast<int>(f.controlled), static_cast<int>(f.important));
  else
    std::snprintf(text, sizeof text, "%d", static_cast<int>(f.controlled));
  set_dialog_item_text(d, IDC_STATUS_CONTROLLED, text);
  set_number(d, IDC_STATUS_KNOWN, f.known);
  set_number(d, IDC_STATUS_AVG, f.average_efficiency);
  set_number(d, IDC_STATUS_TOTAL, f.total_efficiency);
  set_number(d, IDC_STATUS_UNITS, f.total_units);
  set_number(d, IDC_STATUS_DAMAGE, f.total_damage);
  set_number(d, IDC_STATUS_COMBAT, f.combat, "%d%%");
  set_number(d, IDC_STATUS_NEUTRAL, f.neutral, "%d%%");
  set_number(d, IDC_STATUS_PROD, f.prod, "%d%%");
  set_number(d, IDC_STATUS_SCORE, f.score);
  set_number(d, IDC_STATUS_DRAIN, f.drain);
  set_number(d, IDC_STATUS_EXPLORED, f.explored, "%d%%");
  fill_rows(d, f);
}

// Null while the report is closed.
Hwnd status_report_window() { return g_status.window; }
