/*
 * Queues steps and standing answers on a Journey, and turns them into synthetic clicks and keys on
 * the menu, the set-up screen and the play client's map. Most functions fetch the current screen
 * or dialog anew when they run, because the step lambdas run later than the calls that queue them.
 * Two file-level variables tie turns together: end_turn() raises a flag, the end-of-turn prompt's
 * answer reads it, and play_client() lowers it on noticing a new turn. Helpers that use
 * play_client() unchecked need the game to be the current screen, which waiting on my_quiet_turn()
 * ensures.
 */
#include "tests/journeys/play_steps.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "playclient/production_choice.h"
#include "playclient/turn_dialogs.h"
#include "setup/game_setup_client.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "shell/tutorials.h"
#include "tests/support/tab_clicks.h"

namespace journeys {

using namespace plat;

namespace {
// The player asked to end the turn: its prompt is answered Yes.
bool g_ending_turn = false;
// The turn number play_client() last noticed while it was the local player's turn.
int s_turn_seen = -1;
}  // namespace

// The flag goes up before the menu command, so a prompt raised by that command already finds it
// set.
void end_turn() {
  g_ending_turn = true;
  choose_menu_item(2237);
}

Point square_centre(MapLoc square) {
  MapViewInfo info;
  play_client()->describe_map(info);
  int x = 0, y = 0;
  square_to_client(square, x, y, info);
  return {x + info.square_size / 2, y + info.square_size / 2};
}

GameUnit* mover() {
  GameUnit* u = play_client()->current_unit();
  return u && u->m_type_rec && u->m_type_rec->speed > 0 && u->m_moves > 0 ? u : nullptr;
}

bool step_from(MapLoc& at, int d) { return play_client()->valid_loc(at, XDir(d), YDir(d)); }

// The larger of the two axis gaps, since a diagonal step covers both at once. On a wrapping axis
// the shorter way round counts: at width 36, columns 1 and 34 are min(33, 3) = 3 apart, and with
// rows 2 apart the result is 3.
int distance(MapLoc a, MapLoc b) {
  MapViewInfo info;
  play_client()->describe_map(info);
  int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
  if (info.h_wrap && info.width > 0) dx = std::min(dx, info.width - dx);
  if (info.v_wrap && info.height > 0) dy = std::min(dy, info.height - dy);
  return std::max(dx, dy);
}

// Both searches compare strictly, so the first of several equally good squares is kept.
MapLoc quarry(const GameUnit& u, const std::function<bool(const GameUnit*)>& is_enemy) {
  GamePlayClient* c = play_client();
  MapLoc best;
  int best_distance = INT_MAX;
  for (const auto& [id, seen] : c->m_sightings)
    if (is_enemy(seen.get()) && distance(u.m_loc, seen->m_loc) < best_distance) {
      best_distance = distance(u.m_loc, seen->m_loc);
      best = seen->m_loc;
    }
  // INT_MAX still standing means no sighting passed is_enemy.
  if (best_distance < INT_MAX) return best;
  MapViewInfo info;
  c->describe_map(info);
  // Below any real distance, so the first square scanned is always taken. From (0, 0) on a 36 by
  // 24 map without wrapping, the result is (35, 0), the first square at distance 35.
  best_distance = -1;
  for (int x = 0; x < info.width; ++x)
    for (int y = 0; y < info.height; ++y)
      if (distance(u.m_loc, MapLoc(x, y)) > best_distance) {
        best_distance = distance(u.m_loc, MapLoc(x, y));
        best = MapLoc(x, y);
      }
  return best;
}

void click_info_tab(Hwnd twin, int tab) {
  Hwnd strip = dialog_item(twin, 1234);
  const Rect r = tab_item_rect(strip, tab);
  simulate_click(strip, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  settle();
}

bool attack(Journey& j, const GameUnit& u, int d) {
  simulate_double_click(g_main_window, square_centre(u.m_loc));
  settle();
  auto* info = dynamic_cast<InfoWindow*>(&play_client()->panels());
  Hwnd twin = info ? info->twin_in_use() : nullptr;
  if (!twin) return false;
  click_info_tab(twin, INFO_TAB_ACTION);
  Hwnd force = dialog_item(twin, 2411);
  // A click toggles the box, so it is clicked only when not already ticked.
  if (button_check(force) != BST_CHECKED) simulate_click(force);
  Hwnd pad = dialog_item(twin, kPadButtons[d]);
  if (is_visible(pad) && is_enabled(pad))
    simulate_click(pad);
  else
    simulate_key(g_main_window, kDirectionKeys[d]);
  settle();
  // Read after settle() has let the order take effect, and before the click that unticks Force.
  const bool fought = play_client()->animations().combat_shown();
  if (fought) j.picture(g_main_window, "attack.png");
  if (button_check(force) == BST_CHECKED) simulate_click(force);
  return fought;
}

void start_at_main_menu(Journey& j, std::function<void()> act) {
  j.step("main_menu", [] { return g_main_window && is_visible(g_main_window) && tutorial_chooser() && is_visible(tutorial_chooser()); },
         [] { simulate_click(dialog_item(tutorial_chooser(), IDCANCEL)); });
  // at_main_menu stays false while the tutorial chooser exists, so act cannot run before the
  // cancel has taken effect.
  j.step("main_menu_ready", at_main_menu, std::move(act));
}

bool main_window_active() {
  const Hwnd a = active_window();
  // No active window at all also counts as the main window being free.
  return (!a || a == g_main_window) && shown_message_box_text().empty();
}

bool at_main_menu() { return dynamic_cast<MainMenuBase*>(g_current_screen) && !tutorial_chooser() && main_window_active(); }

Hwnd setup_dialog() { return GameSetupClient::instance() ? GameSetupClient::instance()->dialog() : nullptr; }

bool setup_screen_idle() { return setup_dialog() && !active_dialog_of_template(IDD_PLAYER_DATA); }

bool my_quiet_turn() {
  GamePlayClient* c = play_client();
  return c && c->my_turn() && !c->turn_locked() && !c->processing_pending() && !c->busy() && main_window_active();
}

GamePlayClient* play_client() {
  GamePlayClient* c = GamePlayClient::instance();
  // Done before the current-screen test below, so a new turn is noticed even while another screen
  // is shown. Polling my_quiet_turn() comes through here too, which lowers the flag before the
  // next turn's orders.
  if (c && c->my_turn() && c->m_turn != s_turn_seen) {
    s_turn_seen = c->m_turn;
    g_ending_turn = false;  // a new turn: nothing asked yet
  }
  return c && g_current_screen == c ? c : nullptr;
}

// The handlers stay registered for the whole journey. The end-of-turn one reads the flag when the
// prompt opens, not when it is registered.
void answer_turn_questions(Journey& j) {
  j.always(IDD_START_TURN, [](Hwnd d) { simulate_click(dialog_item(d, IDC_PROCESS_UNITS)); });
  j.always(IDD_PRODUCTION, [](Hwnd d) {
    simulate_click(dialog_item(d, IDC_PROD_ROW0));
    simulate_click(dialog_item(d, IDC_PROD_SET_SINGLE));
  });
  // The turn ends when the player asks, not when the units are done.
  j.always(IDD_END_TURN_PROMPT, [](Hwnd d) { simulate_click(dialog_item(d, g_ending_turn ? IDOK : IDCANCEL)); });
  j.always(IDD_CRASH_CHECK, [](Hwnd d) { simulate_click(dialog_item(d, IDC_CRASH_DITCH)); });
}

bool choose_by_keys(Hwnd combo, const std::string& text) {
  int target = -1;
  // rfind from position 0 matches only at the start of the item, and the loop stops at the first
  // match.
  for (int i = 0; i < combo_count(combo) && target < 0; ++i)
    if (combo_text(combo, i).rfind(text, 0) == 0) target = i;
  if (target < 0) return false;
  set_focus(combo);
  // The selection is read again before each key: from item 5 to item 2 takes three presses of Up.
  // The limit of 60 ends the loop if the selection never arrives, and the result is then false.
  for (int guard = 0; combo_cur_sel(combo) != target && guard < 60; ++guard) {
    simulate_key(combo, combo_cur_sel(combo) < target ? VK_DOWN : VK_UP);
    settle();
  }
  return combo_cur_sel(combo) == target;
}

void type_over(Hwnd edit, const std::string& text) {
  simulate_click(edit);
  set_focus(edit);
  // Selects the whole text, so that typing replaces it instead of adding to it.
  edit_set_selection(edit, 0, -1);
  simulate_typing(edit, text);
  settle();
}

void edit_seat(Journey& j, const std::string& step, int row, const std::string& kind, const std::string& name,
               const std::string& start_cities) {
  j.step(step, [] { return GameSetupClient::instance() && GameSetupClient::instance()->dialog(); },
         [row] {
           click_setup_tab("Players");
           Hwnd d = GameSetupClient::instance()->dialog();
           if (row >= 0) {
             Hwnd list = dialog_item(d, 1171);
             // Sets every row's state, not just the wanted one, so an earlier selection is cleared
             // and Edit Player acts on this row alone.
             for (int i = 0; i < list_view_count(list); ++i) list_view_set_selected(list, i, i == row);
           }
           simulate_click(dialog_item(d, row >= 0 ? 1173 : 1172));  // Edit Player, or Add Player
         });
  j.step(step + "_data", [] { return active_dialog_of_template(IDD_PLAYER_DATA) != nullptr; },
         [&j, kind, name, start_cities] {
           Hwnd d = active_dialog_of_template(IDD_PLAYER_DATA);
           if (!choose_by_keys(dialog_item(d, 1118), kind)) j.fail("no seat kind " + kind);
           // An empty name or city count leaves the dialog's own value in place.
           if (!name.empty()) type_over(dialog_item(d, 1190), name);
           if (!start_cities.empty()) type_over(dialog_item(d, 1200), start_cities);
           simulate_click(dialog_item(d, IDOK));
         });
}

bool click_setup_tab(const std::string& caption) {
  return tabclicks::click_tab(dialog_item(setup_dialog(), 1009), caption, settle);
}

bool setup_has_tab(const std::string& caption) {
  return setup_dialog() && tabclicks::tab_index(dialog_item(setup_dialog(), 1009), caption) >= 0;
}

// The steps keep a reference to last, so it must outlive the journey's run. Each waits for a turn
// number above last: after turn 1 is ended last is 1, and the next step holds until turn 2, so no
// turn is ended twice.
void play_turns(Journey& j, const std::string& name, int turns, int& last) {
  for (int i = 0; i < turns; ++i)
    j.step(name + "_" + std::to_string(i + 1),
           [&last] { return my_quiet_turn() && play_client()->m_turn > last; },
           [&last] {
             last = play_client()->m_turn;
             end_turn();
           },
           120000);
}

}  // namespace journeys
