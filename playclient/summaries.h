// The Game Summary (dialog 248) and the Current Teams and Scoring window
// (196): modeless windows created once and then shown, hidden and refilled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/types.h"

class GamePlayInterface;

enum SummaryId : int {
  IDD_GAME_SUMMARY = 248,
  IDD_TEAMS_AND_SCORES = 196,
  IDC_SUMMARY_TEXT = 1939,
  IDC_SCORE_LIST = 1635,
  IDC_SCORE_TEAMS = 1939,
  IDC_SCORE_CAPTION = 2384,
  IDC_TEAMS_CAPTION = 2385,
};

// Player numbers 0..n-1 by descending score, the lower number first among equals.
std::vector<int32_t> players_by_score(const GamePlayInterface& model);
// The score list's lines in that order.
std::vector<std::string> score_lines(const GamePlayInterface& model);
// Every team with its members and combined score, best team first.
std::string teams_text(const GamePlayInterface& model);

// Creates (hidden) and refills the scores window; shows it when asked.
plat::Hwnd fill_teams_and_scores(const GamePlayInterface& model, bool show);
// Refills the scores window when it exists, shown or not.
void refill_teams_and_scores(const GamePlayInterface& model);
// The summary text ("No Summary" for null) into the Game Summary window.
plat::Hwnd set_game_summary_text(const char* text, bool show);
// Shows the Game Summary window with the text it holds ("No Summary" before any).
plat::Hwnd show_game_summary();
void destroy_summary_windows();
void register_summary_templates();
