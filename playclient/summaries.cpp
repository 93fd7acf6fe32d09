/*
 * Keeps two modeless windows, one for a summary text and one for the ranking of players and teams,
 * each created on first need and held in a global handle until it is destroyed. Both share one
 * window procedure, which clears the matching handle on WM_DESTROY so that the next call creates
 * the window anew. The ranking is built as plain text from the model's scores, seats and teams and
 * replaces the old contents at each fill.
 */
#include "playclient/summaries.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "Source/game_play_interface.h"
#include "playclient/report_window_base.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr DialogControl kSummaryControls[] = {
    {"Edit", IDC_SUMMARY_TEXT, 6, 6, 248, 150, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, ""},
    {"Button", IDOK, 103, 162, 54, 14, BS_OWNERDRAW | WS_TABSTOP, "Done"},
};
constexpr DialogTemplate kSummary{IDD_GAME_SUMMARY, 260, 182, "MS Sans Serif", 8,
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, "Game Summary", kSummaryControls};

constexpr DialogControl kScoreControls[] = {
    {"Static", IDC_SCORE_CAPTION, 6, 6, 120, 10, SS_LEFT, "Score"},
    {"ListBox", IDC_SCORE_LIST, 6, 18, 120, 124, WS_VSCROLL | WS_BORDER, ""},
    {"Static", IDC_TEAMS_CAPTION, 134, 6, 130, 10, SS_LEFT, "Teams [Score]"},
    {"Edit", IDC_SCORE_TEAMS, 134, 18, 130, 124, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, ""},
    {"Button", IDOK, 108, 148, 54, 14, BS_OWNERDRAW | WS_TABSTOP, "Close"},
};
constexpr DialogTemplate kScores{IDD_TEAMS_AND_SCORES, 270, 168, "MS Sans Serif", 8,
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU, "Current Teams and Scoring", kScoreControls};

Hwnd g_summary = nullptr;
Hwnd g_scores = nullptr;

// A player without an entry in m_scores counts as 0, so sorting and team sums need no special
// case.
int32_t score_of(const GamePlayInterface& m, int32_t p) {
  const auto it = m.m_scores.find(p);
  return it == m.m_scores.end() ? 0 : it->second;
}

// The name of a seat, empty for a closed one.
std::string seat_name(const GamePlayInterface& m, int32_t p) {
  // An out-of-range number, a closed seat and a null name all give an empty string, so callers can
  // add the result to their text unchecked.
  if (p < 0 || static_cast<size_t>(p) >= m.m_players.size()) return "";
  const PlayerEntry& e = m.m_players[static_cast<size_t>(p)];
  if (e.m_seat_type == SEAT_CLOSED) return "";
  return e.m_name.get() ? e.m_name.get() : "";
}

LResult window_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  LResult answer = 0;
  if (report_window_answer(d, msg, wp, lp, 0, answer)) return answer;
  if (layout_answer(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG:
      register_modeless_dialog(d);
      attach_layout(d);
      return 1;
    case WM_DESTROY:
      unregister_modeless_dialog(d);
      // The procedure serves both windows, so the handle is compared before clearing; destroying
      // one leaves the other's handle alone.
      if (g_summary == d) g_summary = nullptr;
      if (g_scores == d) g_scores = nullptr;
      return 0;
  }
  return 0;
}

Hwnd ensure(Hwnd& w, int id) {
  // Registration comes first because create_dialog finds the template by its id. A failed creation
  // leaves w null, and the next call tries again.
  if (!w) {
    register_summary_templates();
    w = create_dialog(id, g_main_window, window_proc, 0);
  }
  return w;
}

}  // namespace

void register_summary_templates() {
  register_dialog_template(&kSummary);
  register_dialog_template(&kScores);
}

std::vector<int32_t> players_by_score(const GamePlayInterface& m) {
  std::vector<int32_t> order(m.m_players.size());
  std::iota(order.begin(), order.end(), 0);
  // The numbers start ascending and the sort is stable, so ties keep that order: scores 5, 9, 5
  // for players 0, 1, 2 give 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return score_of(m, a) > score_of(m, b); });
  return order;
}

std::vector<std::string> score_lines(const GamePlayInterface& m) {
  std::vector<std::string> lines;
  for (int32_t p : players_by_score(m)) {
    const bool closed = m.m_players[static_cast<size_t>(p)].m_seat_type == SEAT_CLOSED;
    char text[200];
    std::snprintf(text, sizeof text, "[%d] - %s", static_cast<int>(score_of(m, p)),
                  closed ? "Empty" : seat_name(m, p).c_str());
    lines.push_back(text);
  }
  return lines;
}

std::string teams_text(const GamePlayInterface& m) {
  // The index travels with the sum so that the members can still be found after sorting.
  std::vector<std::pair<int32_t, size_t>> teams;
  for (size_t t = 0; t < m.m_teams.size(); ++t) {
    int32_t sum = 0;
    // Closed seats' scores count here too; in the text below such a member appears as a bare "* ".
    for (int32_t p : m.m_teams[t]) sum += score_of(m, p);
    teams.emplace_back(sum, t);
  }
  std::stable_sort(teams.begin(), teams.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string text;
  for (const auto& [sum, t] : teams) {
    text += "Members: \r\n";
    bool first = true;
    for (int32_t p : m.m_teams[t]) {
      if (!first) text += ",\r\n";
      first = false;
      text += "* " + seat_name(m, p);
    }
    char line[64];
    std::snprintf(line, sizeof line, "\r\nCombined Score [%d] ", static_cast<int>(sum));
    text += line;
    text += "\r\n........................\r\n\r\n";
  }
  return text;
}

Hwnd fill_teams_and_scores(const GamePlayInterface& model, bool show) {
  Hwnd d = ensure(g_scores, IDD_TEAMS_AND_SCORES);
  if (!d) return nullptr;
  Hwnd list = dialog_item(d, IDC_SCORE_LIST);
  // Emptied first, since the lines are appended and a refill would otherwise double them.
  list_box_reset(list);
  for (const std::string& line : score_lines(model)) list_box_add_string(list, line);
  // IDC_SCORE_TEAMS and IDC_SUMMARY_TEXT are both 1939, which works because each is looked up
  // within its own dialog.
  set_dialog_item_text(d, IDC_SCORE_TEAMS, teams_text(model));
  if (show) show_window(d, SW_SHOW);
  return d;
}

void refill_teams_and_scores(const GamePlayInterface& model) {
  if (g_scores) fill_teams_and_scores(model, false);
}

Hwnd set_game_summary_text(const char* text, bool show) {
  Hwnd d = ensure(g_summary, IDD_GAME_SUMMARY);
  if (!d) return nullptr;
  set_dialog_item_text(d, IDC_SUMMARY_TEXT, text ? text : "No Summary");
  if (show) show_window(d, SW_SHOW);
  return d;
}

Hwnd show_game_summary() {
  // Read before ensure sets the handle: only a window created here gets the default text, and an
  // existing one keeps what set_game_summary_text wrote.
  const bool fresh = !g_summary;
  Hwnd d = ensure(g_summary, IDD_GAME_SUMMARY);
  if (!d) return nullptr;
  if (fresh) set_dialog_item_text(d, IDC_SUMMARY_TEXT, "No Summary");
  show_window(d, SW_SHOW);
  return d;
}

void destroy_summary_windows() {
  if (g_summary) destroy_window(g_summary);
  if (g_scores) destroy_window(g_scores);
  g_summary = g_scores = nullptr;
}
