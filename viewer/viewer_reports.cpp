// The viewer's report windows: the unit report through its hooks, the status,
// production, unit type, score and summary windows, the battle odds, the turn
// report's production lines, and the end-of-game result boxes (dialog 159),
// shown modeless, one per player and one for a draw.
#include <cstdio>

#include "Source/turn_report_event.h"
#include "settings/unit_type.h"
#include "control/game_controller.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"
#include "shell/sound.h"
#include "shell/unit_texts.h"
#include "viewer/game_viewer_client.h"

using namespace plat;

namespace {

// announce has the templates registered before it looks this one up, and opens no box if the
// lookup fails.
constexpr int kResultBoxTemplate = 159;
// Receives the player's name, or "On Turn 12" for a draw on turn 12; kResultText receives the rest
// of the sentence.
constexpr int kResultName = 1474;
constexpr int kResultText = 1473;
// Later boxes open this far below and right of the ones still open.
constexpr int kResultBoxCascade = 24;

// The report columns: {text id, alignment, width}; the viewer adds Owner (635).
const std::vector<ReportColumn> kColumns[5] = {
    {{618, 0, 80}, {619, 2, 48}, {635, 2, 48}, {620, 2, 64}, {624, 2, 40}, {626, 2, 40}, {627, 2, 64},
     {628, 2, 128}, {633, 2, 64}, {629, 2, 80}, {625, 0, 112}},
    {{618, 0, 80}, {619, 2, 48}, {620, 2, 64}, {635, 2, 48}, {625, 0, 112}, {632, 2, 80}},
    {{618, 0, 80}, {619, 2, 48}, {620, 2, 64}, {635, 2, 80}, {634, 2, 64}, {630, 2, 48}, {631, 2, 80},
     {625, 0, 112}},
    {{618, 0, 80}, {619, 2, 48}, {635, 2, 48}, {620, 2, 64}, {624, 2, 40}, {627, 2, 64}, {628, 2, 128},
     {625, 0, 112}},
    {{618, 0, 80}, {619, 2, 48}, {635, 2, 48}, {620, 2, 64}, {630, 2, 48}, {631, 2, 80}, {625, 0, 112},
     {632, 2, 80}},
};
// Indexed by the same report kind as kColumns, so both arrays must keep the same order: kind 2
// pairs the Enemy Report title with the third column set.
const char* const kReportTitles[5] = {"Unit Report", "Constructor Report", "Enemy Report", "City-Type Report",
                                      "Producer Report"};

// The dialog needs a plain function as its callback, so this one finds the current viewer and
// passes the message on. With no viewer it answers 0, not handled.
LResult viewer_result_box_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  GameViewerClient* v = GameViewerClient::current();
  return v ? v->on_result_box_message(d, msg, wp, lp) : 0;
}

// What a box shows: its mode and the player (or the turn of a draw).
struct ResultRequest {
  // 1 is won, 2 lost, 3 resigned, 4 abdicated and 5 a draw, the numbering of kVerbs in announce.
  // The box reads it in WM_INITDIALOG to choose its beep.
  int mode;
  int32_t who;
};

}  // namespace

// ---- the unit report

void GameViewerClient::report_columns(ReportColumns& out, int kind) {
  // A kind outside 0 to 4 falls back to the Unit Report, which keeps both array reads in range: 7
  // gives k = 0.
  const int k = kind >= 0 && kind <= 4 ? kind : 0;
  out.heading = kReportTitles[k];
  out.columns = kColumns[k];
}

// The rows carry the command ids that on_report_command acts on. A unit found under neither kind 0
// nor kind 2 gets no rows; on_report_command repeats the same two lookups.
std::vector<PopupItem> GameViewerClient::report_menu_items(int32_t unit_id) const {
  if (!report_unit(unit_id, 0) && !report_unit(unit_id, 2)) return {};
  return {{2121, "Focus on Unit"}, {2129, "Center On Loc"}};
}

// The lambdas capture nothing, so no viewer pointer is stored in them. Without a current viewer
// they add nothing or answer null or an empty string, except columns, which reads the fixed
// tables.
ReportHooks GameViewerClient::report_hooks() const {
  // The window outlives no viewer: each hook asks the current one.
  ReportHooks hooks;
  hooks.collect_units = [](std::vector<GameUnit*>& out, int kind) {
    if (GameViewerClient* v = current()) {
      std::vector<GameUnit*> units = v->collect_report_units(kind);
      // Appended, so entries already in out stay in front.
      out.insert(out.end(), units.begin(), units.end());
    }
  };
  hooks.unit_for_kind = [](int32_t id, int kind) -> GameUnit* {
    GameViewerClient* v = current();
    // Kinds from 50 up are mapped back before the lookup, so 52 is looked up as kind 2.
    return v ? v->report_unit(id, kind >= 50 ? kind - 50 : kind) : nullptr;
  };
  hooks.columns = [](ReportColumns& out, int kind) { report_columns(out, kind); };
  hooks.cargo_text = [](const GameUnit& unit) {
    GameViewerClient* v = current();
    return v ? v->cargo_text(unit) : std::string();
  };
  hooks.orders_text = [](const GameUnit& unit) {
    GameViewerClient* v = current();
    return v ? describe_current_order(unit, *v) : std::string();
  };
  hooks.player_name = [](int32_t player) {
    GameViewerClient* v = current();
    return v ? v->player_name(player) : std::string();
  };
  hooks.menu_items = [](int32_t id, std::vector<PopupItem>& rows, int) {
    if (GameViewerClient* v = current()) {
      std::vector<PopupItem> items = v->report_menu_items(id);
      rows.insert(rows.end(), items.begin(), items.end());
    }
  };
  return hooks;
}

void GameViewerClient::on_report_command(int command) {
  const SharedReportWindows& windows = shared_report_windows();
  if (!call_shared(windows.unit_report_window)) return;
  const std::vector<int32_t> selected = call_shared(windows.unit_report_selection);
  // Exactly one row must be selected; an empty or multiple selection does nothing.
  if (selected.size() != 1) return;
  // The selection holds ids, not pointers, so the unit is looked up afresh, and a miss under both
  // kinds ends the command.
  GameUnit* unit = report_unit(selected[0], 0);
  if (!unit) unit = report_unit(selected[0], 2);
  if (!unit) return;
  if (command == 2121) {
    bring_into_view(unit->m_loc, 2);
    set_cursor_square(unit->m_loc);
    // When the unit is already the shown one, just the view and the cursor move.
    if (unit != m_shown_unit) show_unit_info(unit, 80);
  } else if (command == 2129) {
    center_on(unit->m_loc);
  }
}

void GameViewerClient::report_unit_change(int32_t unit_id, ReportChange change) {
  call_shared(shared_report_windows().unit_report_changed, unit_id, change);
}

// Returns true for each command it knows, even when there was nothing to do, such as no producer
// selected; false means the command is not one of these.
bool GameViewerClient::report_window_command(int command) {
  const SharedReportWindows& windows = shared_report_windows();
  // Translates the command order into report kinds: 2117 gives index 1 and so kind 3, the
  // City-Type Report; 2119 gives index 3 and so kind 1, the Constructor Report. The range test
  // below keeps the index within 0 to 4.
  static const int kKinds[] = {0, 3, 4, 1, 2};  // 2116 to 2120
  if (command >= 2116 && command <= 2120) {
    call_shared(windows.show_unit_report, report_hooks(), kKinds[command - 2116]);
    return true;
  }
  switch (command) {
    case 2121:
    case 2129: on_report_command(command); return true;
    case 2217: call_shared(windows.show_status_report, static_cast<GamePlayInterface&>(*this), static_cast<MapView&>(*this)); return true;
    case 2311: call_shared(windows.show_production_report, static_cast<GamePlayInterface&>(*this)); return true;
    case 2314:
    case 2315:
    case 2316:
    case 2317: {
      // The four commands share one lookup of the selected producer; a selection with no unit
      // behind it still counts as handled.
      GameUnit* producer = find_unit(call_shared(windows.production_report_selection));
      if (!producer) return true;
      if (command == 2314) {
        center_on(producer->m_loc);
        return true;
      }
      bring_into_view(producer->m_loc, 2);
      set_cursor_square(producer->m_loc);
      if (producer != m_shown_unit) show_unit_info(producer, 80);
      // -1 means no tab to select. 2316 prefers tab 5 and takes tab 6 when 5 is disabled; 2317
      // accepts tab 2 alone.
      int tab = -1;
      if (command == 2316) tab = info_tab_enabled(5) ? 5 : info_tab_enabled(6) ? 6 : -1;
      if (command == 2317) tab = info_tab_enabled(2) ? 2 : -1;
      if (tab >= 0 && tab != m_info_tab) select_info_tab(tab);
      // 2315 asks for no tab and still expands the window; 2316 and 2317 stop here when their tabs
      // are disabled.
      if (command != 2315 && tab < 0) return true;
      expand_info_window();
      return true;
    }
    case 2902:
      // The call dereferences both databases, so they must be present. Without a shown unit, the
      // window is given kNone as the type.
      if (m_unit_db && m_terr_db)
        call_shared(windows.show_unit_type_info, m_shown_unit ? m_shown_unit->m_type : BasicId(BasicId::kNone),
                    *m_unit_db, *m_terr_db);
      return true;
    case 197: call_shared(windows.fill_teams_and_scores, static_cast<const GamePlayInterface&>(*this), true); return true;
    case 2436: call_shared(windows.show_game_summary); return true;
    case 2370:
      if (m_unit_db && m_terr_db) {
        // Created on first use and kept, so later commands show the same object again. The call
        // may leave it null, hence the second test.
        if (!m_battle_odds) m_battle_odds = call_shared(windows.make_battle_odds, *m_unit_db, *m_terr_db);
        if (m_battle_odds) m_battle_odds->show();
      }
      return true;
  }
  return false;
}

// ---- the turn report

void GameViewerClient::on_turn_report(const TurnReportEvent* report) {
  // A null report skips to the menu and map refresh at the end, which run either way.
  if (report) {
    // turn_report takes a modifiable event while the caller's is const, so it works on a clone
    // that is freed at the end of this block.
    std::unique_ptr<GameEvent> copy(report->clone());
    UnitPairList produced, constructed;
    const int32_t me = m_player_position;
    turn_report(static_cast<TurnReportEvent&>(*copy), produced, constructed);
    // The shown model's player is the perspective's, whoever's report it applied.
    m_player_position = me;
    const SharedReportWindows& windows = shared_report_windows();
    if (!produced.empty() || !constructed.empty()) {
      // The report is filled before it may be shown, and is left as it was on a turn that made
      // nothing. m_tog_prep decides whether it also comes up by itself.
      call_shared(windows.fill_production_report, static_cast<GamePlayInterface&>(*this), produced, constructed,
                  static_cast<int>(m_turn));
      if (m_tog_prep) call_shared(windows.show_production_report, static_cast<GamePlayInterface&>(*this));
    }
    show_unit_info(m_shown_unit, 75);
    show_drain_headroom();
    char text[300];
    auto lines = [&](const UnitPairList& pairs, const char* format) {
      // Each pair holds the maker's id first and the made unit's second, the order in which both
      // formats print them.
      for (const auto& [maker_id, made_id] : pairs) {
        const GameUnit* maker = find_unit(maker_id);
        const GameUnit* made = find_unit(made_id);
        // Either unit may not be found or may have no name. The maker then reads "Unknown"; the
        // made unit falls back to its type's long name, then to an empty string.
        const char* maker_name = maker && maker->m_name.get() ? maker->m_name.get() : "Unknown";
        const char* made_name = made && made->m_name.get() ? made->m_name.get()
                                : made && made->m_type_rec && made->m_type_rec->long_name ? made->m_type_rec->long_name
                                                                                          : "";
        std::snprintf(text, sizeof text, format, maker_name, made_name);
        show_status(text, true);
      }
    };
    lines(produced, "%s produces the %s");
    lines(constructed, "%s constructs the %s");
    call_shared(windows.refresh_status_report);
  }
  if (m_menu) {
    // 217 and 219 are enabled while there are sighting reports, 218 and 220 while there are combat
    // reports.
    const bool recon = !m_sighting_reports.empty(), combat = !m_combat_reports.empty();
    for (unsigned id : {217u, 219u}) enable_menu_item(m_menu, id, MF_BYCOMMAND | (recon ? MF_ENABLED : MF_GRAYED));
    for (unsigned id : {218u, 220u}) enable_menu_item(m_menu, id, MF_BYCOMMAND | (combat ? MF_ENABLED : MF_GRAYED));
  }
  rebuild_map();
}

// ---- the result boxes

Hwnd GameViewerClient::result_box(int32_t player) const {
  // A lookup that adds no entry, which matters because announce counts the entries to place its
  // boxes.
  auto it = m_result_boxes.find(player);
  return it == m_result_boxes.end() ? nullptr : it->second.window;
}

// kind indexes kVerbs and must lie in 0 to 5. who is the turn for a draw and the player's id
// otherwise.
void GameViewerClient::announce(int kind, int32_t who) {
  // A player's box (or the draw box) is not opened again while it is open;
  // the status line tells every time.
  const int32_t key = kind == 5 ? -1 : who;
  static const char* const kVerbs[] = {"", "won", "lost", "resigned from", "abdicated from", ""};
  char name[120], text[120], status[260];
  if (kind == 5) {
    std::snprintf(name, sizeof name, "On Turn %d", static_cast<int>(who));
    std::snprintf(text, sizeof text, "The Game Has Ended With A Draw");
    std::snprintf(status, sizeof status, "The game ended in a draw on turn %d", static_cast<int>(who));
  } else {
    std::snprintf(name, sizeof name, "%s", player_name(who).c_str());
    std::snprintf(text, sizeof text, "has %s the game!", kVerbs[kind]);
    // name and text hold at most 119 characters each, so with the space and the closing null the
    // line needs 240 bytes and fits in 260.
    std::snprintf(status, sizeof status, "%s %s", name, text);
  }
  show_status(status, true);
  // The draw box is kept under -1, not under its turn, so draws on different turns share one box.
  if (result_box(key)) return;
  // Recorded before the window checks, so the announcement is kept even when no box can be opened.
  // A repeat while the box is open is not recorded.
  m_announcements.emplace_back(kind, who);
  if (!g_main_window) return;
  call_shared(shared_report_windows().register_templates);
  if (!find_dialog_template(kResultBoxTemplate)) return;
  // The entry and its brush are made before the dialog, so the failure path below has to take both
  // away again.
  ResultBox& box = m_result_boxes[key];
  const SeatColor c = secondary_colour(kind == 5 ? -1 : who);
  box.colour = rgb(c.red, c.green, c.blue);
  box.brush = create_solid_brush(box.colour);
  // The new entry is already in the map, so 1 is taken off: with two boxes open, the third gets
  // open = 2 and moves 2 * 24 = 48 pixels right and down.
  const int open = static_cast<int>(m_result_boxes.size()) - 1;
  ResultRequest request{kind, who};
  // request may live on the stack because its reader, WM_INITDIALOG, is handled before
  // create_dialog returns.
  box.window = create_dialog(kResultBoxTemplate, g_main_window, viewer_result_box_proc, reinterpret_cast<LParam>(&request));
  if (!box.window) {
    // The brush goes first, since box refers to nothing valid after the erase.
    delete_object(box.brush);
    m_result_boxes.erase(key);
    return;
  }
  set_dialog_item_text(box.window, kResultName, name);
  set_dialog_item_text(box.window, kResultText, text);
  const Rect r = window_rect(box.window);
  move_window(box.window, r.left + open * kResultBoxCascade, r.top + open * kResultBoxCascade, r.width(), r.height());
  show_window(box.window, SW_SHOW);
}

LResult GameViewerClient::on_result_box_message(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Finds the entry by window handle. While create_dialog is still running the handle is not
  // stored yet, so messages from that time find no owner.
  auto owner = [this, d]() -> ResultBox* {
    for (auto& [player, box] : m_result_boxes)
      if (box.window == d) return &box;
    return nullptr;
  };
  switch (msg) {
    case WM_INITDIALOG: {
      // A win gets the information beep, a loss, resignation or abdication the warning, and a draw
      // stays silent.
      const auto* request = reinterpret_cast<const ResultRequest*>(lp);
      // The beep of the box; the viewer plays no sounds of its own for it.
      if (request && request->mode == 1)
        beep_info();
      else if (request && request->mode != 5)
        beep_warning();
      set_dialog_item_text(d, IDOK, "OK");
      return 0;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
      // Windows expects the background brush itself as the answer to these messages. Without an
      // owner or brush, 0 leaves the default colours.
      if (ResultBox* box = owner(); box && box->brush) {
        set_bk_color(reinterpret_cast<Hdc>(wp), box->colour);
        return reinterpret_cast<LResult>(box->brush);
      }
      return 0;
    case WM_DRAWITEM:
      draw_owner_button(d, IDOK, reinterpret_cast<const DrawItemStruct*>(lp));
      return 1;
    case WM_COMMAND:
      // OK and Cancel fall through to the closing code; commands with other ids are not handled.
      if (low_word(wp) != IDOK && low_word(wp) != IDCANCEL) return 0;
      [[fallthrough]];
    case WM_CLOSE:
      for (auto it = m_result_boxes.begin(); it != m_result_boxes.end(); ++it)
        if (it->second.window == d) {
          // The entry goes before destroy_window, so messages sent during destruction can't reach
          // the deleted brush through owner. The loop must stop after the erase, which invalidates
          // the iterator.
          delete_object(it->second.brush);
          m_result_boxes.erase(it);
          break;
        }
      destroy_window(d);
      return 1;
  }
  return dialog_color_answer(d, msg, wp, lp);
}

void GameViewerClient::close_result_boxes() {
  // The entries are moved out first, so messages arriving while the windows are destroyed find no
  // entry and can't change the map this loop walks. Each brush outlives its window.
  std::map<int32_t, ResultBox> open = std::move(m_result_boxes);
  m_result_boxes.clear();
  for (auto& [player, box] : open) {
    // The boxes may have gone with the main window already.
    if (box.window && is_window(box.window)) destroy_window(box.window);
    if (box.brush) delete_object(box.brush);
  }
}
