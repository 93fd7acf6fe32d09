/*
 * Turns career points into ranks and shows them in two modal dialogs, one announcing a promotion
 * and one listing a player's statistics. Points become a level in rank_level(), and rank_name()
 * picks the title for that level and the service branch. Each show function registers the
 * templates, puts a state struct on its stack and passes its address to the dialog procedure,
 * which keeps it in the window. The statistics dialog works on the caller's own record, so
 * switching the service there changes and saves that record.
 */
#include "shell/player_stats.h"

#include <cstdio>
#include <string>

#include "platform/core/message_box.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/menus.h"
#include "shell/player_record.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

struct RankRow {
  int level;
  const char* naval_short;
  const char* naval_long;
  const char* army_short;
  const char* army_long;
};
// The last row, with level -1, only ends the search in rank_name(). Levels beyond 10 have no row
// and use the titles of level 10.
constexpr RankRow kRanks[] = {
    {0, "Ens.", "Ensign", "Lieut.", "2nd Lieutenant"},
    {1, "Lieut.", "Lieutenant (j.g.)", "Lieut.", "1st Lieutenant"},
    {2, "Lieut.", "Lieutenant", "Capt.", "Captain"},
    {3, "Comdr.", "Lieutenant Commander", "Maj.", "Major"},
    {4, "Comdr.", "Commander", "Col.", "Lieutenant Colonel"},
    {5, "Capt.", "Captain", "Col.", "Colonel"},
    {6, "Adm.", "Rear Admiral (l.h.)", "Gen.", "Brigadier General"},
    {7, "Adm.", "Rear Admiral (u.h.)", "Gen.", "Major General"},
    {8, "Adm.", "Vice Admiral", "Gen.", "Lieutenant General"},
    {9, "Adm.", "Admiral", "Gen.", "General"},
    {10, "Adm.", "Fleet Admiral", "Gen.", "General of the Army"},
    {-1, nullptr, nullptr, nullptr, nullptr},
};

// Each entry is the first number of points that no longer belongs to the level equal to its index:
// 99 points are level 0 and 100 are level 1. The values must rise, because rank_level() stops at
// the first one above the points.
constexpr int kLevelLimits[] = {100, 500, 1000, 1750, 3000, 5000, 8000, 12000, 18000, 28000, 40000, 60000, 95000, 125000};

// ---- promotion box, dialog 193

enum PromotionId : int { IDC_PROMOTION_TEXT = 1222 };

constexpr DialogControl kPromotionControls[] = {
    {"Static", IDC_PROMOTION_TEXT, 10, 10, 180, 44, SS_CENTER,
     "Congratulations, your impressive victory\r\nearns a promotion to\r\nCaptain.\r\n"},
    {"Button", IDOK, 70, 60, 60, 14, BS_OWNERDRAW | WS_TABSTOP, "Great!"},
};
constexpr DialogTemplate kPromotionDialog{193, 200, 82, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                          "You Have Received A Promotion!", kPromotionControls};

// The text is borrowed from show_promotion_dialog(). The brush belongs to the dialog, which
// creates it in WM_INITDIALOG and deletes it in WM_DESTROY.
struct PromotionState {
  const char* text = nullptr;
  ColorRef colour = 0;
  Hgdi brush = nullptr;
};

// ---- statistics, dialog 231

enum StatisticsId : int { IDC_STATS_HEADLINE = 1939 };

// Five columns, two rows: each a label of up to two lines over its value.
#define STAT_COLUMN(label, text, value, x, y) \
  {"Static", label, x, y, 62, 18, SS_CENTER, text}, {"Static", value, x, y + 20, 62, 10, SS_CENTER, "0"}
// The columns are 62 wide and 66 apart, so the fifth ends at 271 + 62 = 333 and leaves a margin of
// 7 in the width of 340.
constexpr DialogControl kStatisticsControls[] = {
    {"Static", IDC_STATS_HEADLINE, 7, 8, 326, 10, SS_CENTER, "Ensign"},
    STAT_COLUMN(1942, "Games\r\nStarted", 1940, 7, 28),
    STAT_COLUMN(1943, "Games\r\nCompleted", 1941, 73, 28),
    STAT_COLUMN(1944, "Won", 1945, 139, 28),
    STAT_COLUMN(1946, "Lost", 1947, 205, 28),
    STAT_COLUMN(1948, "Draw", 1949, 271, 28),
    STAT_COLUMN(1950, "Human\r\nOpponents", 1951, 7, 66),
    STAT_COLUMN(1952, "Computer\r\nOpponents", 1953, 73, 66),
    STAT_COLUMN(1954, "Cities Controlled", 1955, 139, 66),
    STAT_COLUMN(1956, "Cities Conquered", 1957, 205, 66),
    STAT_COLUMN(1958, "Cities Lost", 1959, 271, 66),
    {"Button", IDOK, 145, 104, 50, 14, BS_OWNERDRAW | WS_TABSTOP, "Done"},
};
#undef STAT_COLUMN
constexpr DialogTemplate kStatisticsDialog{231, 340, 126, "MS Sans Serif", 8, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                           "Player Statistics", kStatisticsControls};

// Message texts 822 "Service..." and 823 "Switch Services".
const MenuRow kServiceMenu[] = {
    {MENU_POPUP, 822, 0},
        {MENU_ITEM, 823, 2753},
    {MENU_END, 0, 0},
    {MENU_END, 0, 0},
};

struct StatLabel {
  int label;
  const char* text;
  int value;
  PlayerRecord::Value field;
};
// Ties each pair of controls to one value of the record. WM_INITDIALOG fills the dialog from this
// table, replacing the "0" placeholders of the template.
constexpr StatLabel kStatLabels[] = {
    {1942, "Games\r\nStarted", 1940, PlayerRecord::GAMES_STARTED},
    {1943, "Games\r\nCompleted", 1941, PlayerRecord::GAMES_COMPLETED},
    {1944, "Won", 1945, PlayerRecord::GAMES_WON},
    {1946, "Lost", 1947, PlayerRecord::GAMES_LOST},
    {1948, "Draw", 1949, PlayerRecord::GAMES_DRAWN},
    {1950, "Human\r\nOpponents", 1951, PlayerRecord::HUMAN_OPPONENTS},
    {1952, "Computer\r\nOpponents", 1953, PlayerRecord::COMPUTER_OPPONENTS},
    {1954, "Cities Controlled", 1955, PlayerRecord::CITIES_CONTROLLED},
    {1956, "Cities Conquered", 1957, PlayerRecord::CITIES_CONQUERED},
    {1958, "Cities Lost", 1959, PlayerRecord::CITIES_LOST},
};

struct StatisticsState {
  PlayerRecord* record = nullptr;
  Hmenu menu = nullptr;
};

// Writes the two texts that depend on the service branch, the window title with the short rank and
// the headline with the long one. It is called again after each switch of service.
void show_titles(Hwnd d, const PlayerRecord& r) {
  set_window_text(d, statistics_title(r));
  const std::string headline =
      std::string(rank_name(r[PlayerRecord::RANK_POINTS], r.naval(), false)) + " " + (r.name() ? r.name() : "");
  set_dialog_item_text(d, IDC_STATS_HEADLINE, headline);
}

}  // namespace

// A win with 10 cities against one human and two computers gives 10 + 200 + 200 = 410 points. The
// same game drawn gives 205 and lost gives 102, as the division drops the fraction.
int game_points(int kind, int human, int computer, int cities) {
  const int p = cities + 100 * computer + 200 * human;
  if (kind == RESULT_DRAW) return p / 2;
  if (kind == RESULT_LOSS) return p / 4;
  return p;
}

int rank_level(int points) {
  int level = 0;
  // The level is the number of limits reached: 3000 points pass 100, 500, 1000, 1750 and 3000,
  // stop at 5000 and give level 5. Negative points stop at the first limit and give 0.
  for (int limit : kLevelLimits) {
    if (points < limit) return level;
    ++level;
  }
  // From 125000 one more level at each doubling from 250000 (at most 22).
  for (long long step = 250000; step < 50000000 && points >= step; step *= 2) ++level;
  return level;
}

// Compares levels, not titles, and a fall counts as well as a rise. Going from 28000 to 40000
// points moves from level 10 to 11, although both carry the title of level 10.
bool rank_changed(int old_points, int new_points) { return rank_level(old_points) != rank_level(new_points); }

const char* rank_name(int points, bool naval, bool short_title) {
  const int level = rank_level(points);
  const RankRow* found = nullptr;
  for (const RankRow* r = kRanks; r->level >= 0; ++r) {
    // Remembers the row before testing it, so when no level matches the last real row remains. The
    // first row is visited in any case, so found is not null after the loop.
    found = r;
    if (r->level == level) break;
  }
  if (naval) return short_title ? found->naval_short : found->naval_long;
  return short_title ? found->army_short : found->army_long;
}

std::string statistics_title(const PlayerRecord& r) {
  return std::string("Data for ") + rank_name(r[PlayerRecord::RANK_POINTS], r.naval(), true) + " " +
         (r.name() ? r.name() : "");
}

void register_player_stats_templates() {
  register_dialog_template(&kPromotionDialog);
  register_dialog_template(&kStatisticsDialog);
}

LResult promotion_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  auto* s = reinterpret_cast<PromotionState*>(window_user_data(d));
  switch (msg) {
    case WM_INITDIALOG:
      set_window_user_data(d, lp);
      s = reinterpret_cast<PromotionState*>(lp);
      if (!s) return 1;
      set_window_text(d, "You Have Received A Promotion!");
      // Made once and kept, because the colour messages below return this same brush each time the
      // dialog or a control is painted.
      s->brush = create_solid_brush(s->colour);
      set_dialog_item_text(d, IDC_PROMOTION_TEXT, s->text ? s->text : "");
      set_dialog_item_text(d, IDOK, "Great!");
      play_sound(28);
      return 1;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The player's colour, with text that stands out on it.
      if (!s || !s->brush) return 0;
      set_text_color(reinterpret_cast<Hdc>(wp), contrast_text_color(s->colour));
      set_bk_color(reinterpret_cast<Hdc>(wp), s->colour);
      return reinterpret_cast<LResult>(s->brush);
    case WM_DRAWITEM:
      draw_owner_button(d, IDOK, reinterpret_cast<const DrawItemStruct*>(lp));
      return 1;
    case WM_DESTROY:
      if (s && s->brush) {
        delete_object(s->brush);
        // With the pointer cleared, a later colour message returns 0 instead of a deleted brush.
        s->brush = nullptr;
      }
      return 1;
    case WM_COMMAND:
      if (low_word(wp) == IDOK || low_word(wp) == IDCANCEL) {
        // Closing the box by either command gives the same result, as there is nothing to refuse.
        end_dialog(d, IDOK);
        return 1;
      }
      return 0;
  }
  return 0;
}

// Uses the long title for the new points and one of three sentences; any kind other than a win or
// a loss gets the third. A buffer passed in must hold ClientBase::kTextBufferSize characters, and
// null makes the function use its own.
void show_promotion_dialog(int kind, bool naval, int new_points, char* buffer, ColorRef colour) {
  const char* title = rank_name(new_points, naval, false);
  const char* format = kind == RESULT_WIN    ? "Congratulations, your impressive victory\r\nearns a promotion to\r\n%s.\r\n"
                       : kind == RESULT_LOSS ? "Despite the loss, a promotion to\r\n%s\r\nhas been awarded.\r\n"
                                             : "Those in charge were impressed\r\nenough to award a promotion to\r\n%s.\r\n\r\n";
  char local[ClientBase::kTextBufferSize];
  char* text = buffer ? buffer : local;
  std::snprintf(text, ClientBase::kTextBufferSize, format, title);
  register_player_stats_templates();
  PromotionState state;
  state.text = text;
  state.colour = colour;
  show_modal_dialog(kPromotionDialog.id, g_main_window, promotion_dialog_proc, reinterpret_cast<LParam>(&state));
}

LResult statistics_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  auto* s = reinterpret_cast<StatisticsState*>(window_user_data(d));
  switch (msg) {
    case WM_INITDIALOG: {
      set_window_user_data(d, lp);
      s = reinterpret_cast<StatisticsState*>(lp);
      if (!s || !s->record) return 1;
      set_dialog_item_text(d, IDOK, "Done");
      show_titles(d, *s->record);
      for (const StatLabel& l : kStatLabels) {
        set_dialog_item_text(d, l.label, l.text);
        // The counts are written only here, since nothing in the dialog changes them.
        set_dialog_item_text(d, l.value, std::to_string((*s->record)[l.field]));
      }
      s->menu = create_menu_bar(kServiceMenu);
      set_menu(d, s->menu);
      return 1;
    }
    case WM_DESTROY:
      if (s) destroy_dialog_menu(d, s->menu);
      return 1;
    case WM_DRAWITEM:
      draw_owner_button(d, IDOK, reinterpret_cast<const DrawItemStruct*>(lp));
      return 1;
    case WM_COMMAND: {
      const unsigned id = low_word(wp);
      if (id == 2753 && s && s->record) {
        PlayerRecord& r = *s->record;
        // Switches between 1 and 0; any value other than 1 becomes 1.
        r[PlayerRecord::SERVICE_BRANCH] = r[PlayerRecord::SERVICE_BRANCH] == 1 ? 0 : 1;
        // A switch that cannot be kept is said at once, not found out later.
        if (!r.save()) message_box(d, r.error().c_str(), "Player Statistics", MB_OK);
        // Runs after a failed save too, because the record in memory has already changed and the
        // titles must match it.
        show_titles(d, r);
        return 1;
      }
      // Both commands simply close the dialog. A switch of service was already saved when it was
      // made, so cancelling does not take it back.
      if (id == IDOK || id == IDCANCEL) {
        end_dialog(d, IDOK);
        return 1;
      }
      return 0;
    }
  }
  return 0;
}

// The record must outlive the call, which it does because the dialog is modal; a switch of service
// is visible to the caller afterwards.
LResult show_statistics_dialog(PlayerRecord& record) {
  register_player_stats_templates();
  StatisticsState state;
  state.record = &record;
  return show_modal_dialog(kStatisticsDialog.id, g_main_window, statistics_dialog_proc,
                           reinterpret_cast<LParam>(&state));
}
