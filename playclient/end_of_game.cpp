/*
 * Carries a finished game through to its result box, the local player's record and the screen used
 * for watching on. Event types become box modes, which choose the texts, the sound and the colour
 * of a modal box. The record update takes figures computed from the client's model and may end in
 * a promotion dialog. Switching to the viewer and posting the players' snapshots both run under
 * the game lock. File-level variables hold the open windows and the installed viewer factory, and
 * the dialog templates are registered before a box that needs them is shown.
 */
#include "playclient/end_of_game.h"

#include <algorithm>
#include <cstdio>

#include "Source/command.h"
#include "Source/commands.h"
#include "Source/game_event.h"
#include "Source/game_play_interface.h"
#include "Source/game_snapshot.h"
#include "control/game_controller.h"
#include "playclient/game_lock.h"
#include "playclient/game_play_client.h"
#include "playclient/report_window_base.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/window.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "shell/app_messages.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/player_record.h"
#include "shell/player_stats.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

constexpr int kAnnouncementTemplate = 193;  // shared with the promotion box
constexpr int kAnnouncementText = 1222;

constexpr DialogControl kResultControls[] = {
    {"Edit", IDC_RESULT_NAME, 10, 10, 180, 12, ES_CENTER | ES_READONLY, ""},
    {"Edit", IDC_RESULT_TEXT, 10, 26, 180, 12, ES_CENTER | ES_READONLY, ""},
    {"Button", IDOK, 70, 46, 60, 14, BS_OWNERDRAW | WS_TABSTOP, "OK"},
};
constexpr DialogTemplate kResultBox{IDD_RESULT_BOX, 200, 68, "MS Sans Serif", 8,
                                    WS_POPUP | WS_CAPTION | DS_MODALFRAME, "Game Over", kResultControls};

constexpr DialogControl kPerspectiveControls[] = {
    {"ComboBox", IDC_PERSPECTIVE_LIST, 10, 10, 150, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {"Button", IDOK, 22, 30, 56, 14, BS_OWNERDRAW | WS_TABSTOP, "Ok"},
    {"Button", IDCANCEL, 92, 30, 56, 14, BS_OWNERDRAW | WS_TABSTOP, "Cancel"},
};
constexpr DialogTemplate kPerspective{IDD_PERSPECTIVE, 170, 52, "MS Sans Serif", 8, WS_POPUP | DS_MODALFRAME | WS_BORDER,
                                      "", kPerspectiveControls};

AfterPlayViewerFactory g_after_play_viewer = nullptr;
Hwnd g_result_box = nullptr;
Hwnd g_perspective = nullptr;
std::vector<Hwnd> g_announcements;

ColorRef colour_of(SeatColor c) { return rgb(c.red, c.green, c.blue); }

// Gives "" for an index outside the player list, such as -1, and for a player without a name, so
// callers never get null. The pointer belongs to the model's player and must not outlive that
// name.
const char* player_name(const GamePlayInterface& model, int32_t player) {
  if (player < 0 || static_cast<size_t>(player) >= model.m_players.size()) return "";
  const char* name = model.m_players[static_cast<size_t>(player)].m_name.get();
  return name ? name : "";
}

// Lives on the stack of show_result_box for as long as the modal box runs. The dialog procedure
// creates the brush and deletes it again on WM_DESTROY.
struct ResultRequest {
  GamePlayClient* client;
  int mode;
  int value;
  ColorRef colour = 0;
  Hgdi brush = nullptr;
};

LResult result_box_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Null until WM_INITDIALOG has stored the request, so the colour and destroy branches test it
  // before use.
  auto* r = reinterpret_cast<ResultRequest*>(window_user_data(d));
  switch (msg) {
    case WM_INITDIALOG: {
      set_window_user_data(d, lp);
      r = reinterpret_cast<ResultRequest*>(lp);
      g_result_box = d;
      std::string name, text;
      result_box_texts(*r->client, r->mode, r->value, name, text);
      set_dialog_item_text(d, IDC_RESULT_NAME, name);
      set_dialog_item_text(d, IDC_RESULT_TEXT, text);
      set_dialog_item_text(d, IDOK, "OK");
      r->brush = create_solid_brush(r->colour);
      set_focus(dialog_item(d, IDOK));
      // Returning 0 keeps the focus just set on the button; a nonzero answer would let the dialog
      // manager choose the focus itself.
      return 0;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
      // The background and the button in the player's secondary colour; the
      // two text fields keep the usual colours.
      if (!r || !r->brush) return 0;
      // The text background has to match the brush, or the caption would stand in a box of another
      // colour.
      set_bk_color(reinterpret_cast<Hdc>(wp), r->colour);
      return reinterpret_cast<LResult>(r->brush);
    case WM_DRAWITEM:
      draw_owner_button(d, IDOK, reinterpret_cast<const DrawItemStruct*>(lp));
      return 1;
    case WM_COMMAND:
      // Cancel, which the Escape key also sends, closes the box with the same result as OK, as
      // there is nothing to choose.
      if (low_word(wp) == IDOK || low_word(wp) == IDCANCEL) {
        end_dialog(d, IDOK);
        return 1;
      }
      return 0;
    case WM_DESTROY:
      if (r && r->brush) {
        delete_object(r->brush);
        r->brush = nullptr;
      }
      if (g_result_box == d) g_result_box = nullptr;
      return 0;
  }
  return dialog_color_answer(d, msg, wp, lp);
}

LResult announcement_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // A nonzero answer to a colour message is the brush to paint with, so it must go back at once. A
  // zero means the message was not a colour matter and goes on to the next handler.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (owner_button_answer(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG:
      // The text pointer is read here, while create_dialog is still running, and is not kept; the
      // caller's string may go away afterwards.
      set_dialog_item_text(d, kAnnouncementText, reinterpret_cast<const std::string*>(lp)->c_str());
      set_window_text(d, "Announcement");
      set_dialog_item_text(d, IDOK, "Close");
      return 1;
    case WM_COMMAND:
    case WM_CLOSE:
      if (msg == WM_CLOSE || low_word(wp) == IDOK || low_word(wp) == IDCANCEL) {
        // The handle leaves the list before the window is destroyed, so announcement_windows()
        // does not go on listing a dead window. The box is modeless, which is why it ends with
        // destroy_window and not end_dialog.
        std::erase(g_announcements, d);
        destroy_window(d);
        return 1;
      }
      return 0;
  }
  return 0;
}

LResult perspective_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  if (owner_button_answer(d, msg, lp)) return 1;
  switch (msg) {
    case WM_INITDIALOG: {
      g_perspective = d;
      auto* client = reinterpret_cast<GamePlayClient*>(lp);
      Hwnd combo = dialog_item(d, IDC_PERSPECTIVE_LIST);
      // Entries go in by player index, nameless players included as empty lines, because the
      // selected position is returned as the choice. Leaving one out would shift all later
      // choices.
      for (size_t i = 0; i < client->m_players.size(); ++i) combo_add_string(combo, player_name(*client, static_cast<int32_t>(i)));
      combo_add_string(combo, "World View");
      // A client without a seat of its own has a negative player number, and the first entry is
      // selected instead.
      combo_set_cur_sel(combo, std::max(0, client->player()));
      set_focus(combo);
      return 0;
    }
    case WM_COMMAND:
      if (low_word(wp) == IDOK) {
        end_dialog(d, combo_cur_sel(dialog_item(d, IDC_PERSPECTIVE_LIST)));
        return 1;
      }
      if (low_word(wp) == IDCANCEL) {
        end_dialog(d, -1);
        return 1;
      }
      return 0;
    case WM_DESTROY:
      if (g_perspective == d) g_perspective = nullptr;
      return 0;
  }
  return 0;
}

// Units of a city type with owner j that the local player destroyed or
// captured, and the local player's units of it lost to j, summed over j.
void count_city_results(const GamePlayInterface& model, BasicId type, int32_t& conquered, int32_t& lost) {
  PlayerStats& stats = *model.m_stats;
  // Starts at -1 so that units recorded under no seat of the list are counted too. The local
  // player's own index is skipped.
  for (int32_t j = -1; j < static_cast<int32_t>(model.m_players.size()); ++j) {
    if (j == model.m_player_position) continue;
    conquered += stats.destroyed_count(j, type) + stats.captured_count(j, type);
    lost += stats.lost_to_count(j, type);
  }
  // These losses are not kept per opponent, so they are added once, after the loop. With 2 cities
  // lost to others, 1 disbanded and none crashed or consumed, lost grows by 3.
  lost += stats.crashed_count(type) + stats.disbanded_count(type) + stats.consumed_count(type);
}

}  // namespace

void register_end_of_game_templates() {
  register_dialog_template(&kResultBox);
  register_dialog_template(&kPerspective);
  register_player_stats_templates();
}

// Works from the model as it stands at the call, so units that change hands later are not
// reflected.
EndGameStats compute_end_game_stats(const GamePlayInterface& model) {
  EndGameStats s;
  for (size_t i = 0; i < model.m_players.size(); ++i) {
    if (static_cast<int32_t>(i) == model.m_player_position) continue;
    const int32_t type = model.m_players[i].m_seat_type;
    if (type == SEAT_CLOSED) continue;
    (type == SEAT_AI ? s.m_computer_opponents : s.m_human_opponents)++;
  }
  for (const auto& [id, unit] : model.m_units)
    if (unit && unit->m_owner == model.m_player_position && unit->m_type_rec && unit->m_type_rec->is_city_type)
      ++s.m_cities_controlled;
  // Without statistics or a unit database the conquered and lost figures stay 0, while the
  // opponents and the cities held are still counted.
  if (model.m_stats && model.m_unit_db)
    for (const UnitType* t : model.m_unit_db->types)
      if (t && t->is_city_type) count_city_results(model, t->basic_id, s.m_cities_conquered, s.m_cities_lost);
  return s;
}

int record_game_result(GamePlayClient& client, int result_kind) {
  return record_game_result(client, result_kind, compute_end_game_stats(client));
}

int record_game_result(GamePlayClient& client, int result_kind, const EndGameStats& stats) {
  const int32_t me = client.player();
  const char* name = player_name(client, me);
  // A record is stored under a file name made from the player's name, so a name that is empty or
  // leaves no usable stem ends here with -1, before anything is counted.
  if (!*name || player_file_stem(name).empty()) return -1;
  PlayerRecord record(name);
  const int points = game_points(result_kind, stats.m_human_opponents, stats.m_computer_opponents,
                                 stats.m_cities_controlled);
  // Any kind other than win or loss is entered as a draw.
  const PlayerRecord::Value result = result_kind == RESULT_WIN    ? PlayerRecord::GAMES_WON
                                     : result_kind == RESULT_LOSS ? PlayerRecord::GAMES_LOST
                                                                  : PlayerRecord::GAMES_DRAWN;
  // The result counters and the rank points accumulate over games, so they are added to, unlike
  // the figures assigned below them.
  ++record[result];
  ++record[PlayerRecord::GAMES_COMPLETED];
  // The city and opponent figures are the last game's, not totals.
  record[PlayerRecord::CITIES_CONTROLLED] = stats.m_cities_controlled;
  record[PlayerRecord::CITIES_LOST] = stats.m_cities_lost;
  record[PlayerRecord::CITIES_CONQUERED] = stats.m_cities_conquered;
  record[PlayerRecord::HUMAN_OPPONENTS] = stats.m_human_opponents;
  record[PlayerRecord::COMPUTER_OPPONENTS] = stats.m_computer_opponents;
  // The old total is kept because the rank check after saving compares the points before and after
  // this game.
  const int old_points = record[PlayerRecord::RANK_POINTS];
  record[PlayerRecord::RANK_POINTS] = old_points + points;
  // A failed save is reported in the status line and skips the promotion, since the new points
  // were not stored. The points are returned all the same, so the return value does not tell
  // whether the save worked.
  if (!record.save()) {
    client.show_status(("Your record could not be saved: " + record.error()).c_str(), true);
    return points;
  }
  if (rank_changed(old_points, old_points + points))
    show_promotion_dialog(result_kind, record.naval(), old_points + points, nullptr,
                          colour_of(client.primary_colour(me)));
  return points;
}

// The 0 for other events is free to mean "no box" because the modes start at 1.
int result_mode_of_event(int event_type) {
  switch (event_type) {
    case EVENT_PLAYER_WON: return RESULT_MODE_WON;
    case EVENT_PLAYER_LOST: return RESULT_MODE_LOST;
    case EVENT_PLAYER_RESIGNED: return RESULT_MODE_RESIGNED;
    case EVENT_PLAYER_ABDICATED: return RESULT_MODE_ABDICATED;
    case EVENT_GAME_OVER: return RESULT_MODE_DRAW;
  }
  return 0;
}

void result_box_texts(const GamePlayClient& client, int mode, int player_or_turn, std::string& name_line,
                      std::string& text_line) {
  char text[120];
  if (mode == RESULT_MODE_DRAW) {
    std::snprintf(text, sizeof text, "On Turn %d", player_or_turn);
    name_line = text;
    text_line = "The Game Has Ended With A Draw";
    return;
  }
  static const char* const kVerbs[] = {"won", "lost", "resigned from", "abdicated from"};
  // Mode 1 picks the first verb, so mode 3 gives "has resigned from the game!". The clamp keeps a
  // mode outside 1 to 4 within the table.
  std::snprintf(text, sizeof text, "has %s the game!", kVerbs[std::clamp(mode, 1, 4) - 1]);
  name_line = player_name(client, player_or_turn);
  text_line = text;
}

void show_result_box(GamePlayClient& client, int mode, int player_or_turn) {
  register_end_of_game_templates();
  const bool local = mode != RESULT_MODE_DRAW && player_or_turn == client.player();
  // A draw plays 18, the local player's own win 16 and the local player's other endings 17. For
  // another player's ending the value is -1, and a plain beep takes the place of a sound.
  const int sound = mode == RESULT_MODE_DRAW ? 18 : !local ? -1 : mode == RESULT_MODE_WON ? 16 : 17;
  if (sound >= 0)
    play_sound(sound);
  else if (mode == RESULT_MODE_WON)
    beep_info();
  else
    beep_warning();
  ResultRequest request{&client, mode, player_or_turn};
  // A draw has no player to take a colour from, and player_or_turn is then a turn number, so -1 is
  // passed and the turn is not mistaken for a seat.
  request.colour = colour_of(client.secondary_colour(mode == RESULT_MODE_DRAW ? -1 : player_or_turn));
  show_modal_dialog(IDD_RESULT_BOX, g_main_window, result_box_proc, reinterpret_cast<LParam>(&request));
  // Reached once the modal box has closed; it ends the sound if that is still the current one.
  if (sound >= 0) stop_sound_if_current(sound);
}

Hwnd open_result_box() { return g_result_box; }

Hwnd show_announcement(const std::string& text) {
  register_end_of_game_templates();
  Hwnd d = create_dialog(kAnnouncementTemplate, g_main_window, announcement_proc, reinterpret_cast<LParam>(&text));
  if (!d) return nullptr;
  show_window(d, SW_SHOW);
  g_announcements.push_back(d);
  return d;
}

const std::vector<Hwnd>& announcement_windows() { return g_announcements; }

void close_announcements() {
  // The list is moved out and emptied first, so the loop runs over its own copy and does not
  // depend on what happens to g_announcements while the windows go down.
  const std::vector<Hwnd> open = std::move(g_announcements);
  g_announcements.clear();
  for (Hwnd d : open) destroy_window(d);
}

int run_perspective_dialog(GamePlayClient& client) {
  register_end_of_game_templates();
  return static_cast<int>(
      show_modal_dialog(IDD_PERSPECTIVE, g_main_window, perspective_proc, reinterpret_cast<LParam>(&client)));
}

Hwnd open_perspective_dialog() { return g_perspective; }

void change_perspective(GamePlayClient& client) {
  const int choice = run_perspective_dialog(client);
  // Cancel returns -1, and no command is sent.
  if (choice < 0) return;
  // The choice is a player index or, for "World View", the number of players: with 4 players, 0 to
  // 3 are seats and 4 is the world.
  ValueCommand command(CMD_VIEW_SEAT, client.player(), choice);
  client.send_command(command, false);
}

void set_after_play_viewer(AfterPlayViewerFactory factory) { g_after_play_viewer = factory; }

// Posts a snapshot for the local player first, then one for each other seat that is not closed.
// The lock is held throughout, so the snapshots belong to the same state of the game. Without a
// controller, a main window or the lock, nothing is posted.
void GamePlayClient::post_player_snapshots() {
  GameController* controller = g_game_controller;
  if (!controller || !g_main_window) return;
  PumpingGameLock lock(controller);
  if (!lock.ok()) return;
  auto post = [&](int32_t player) {
    std::unique_ptr<GameSnapshot> snapshot = controller->player_snapshot(player);
    // The receiving screen owns a posted snapshot; one that was not posted is ours.
    if (snapshot && post_message(g_main_window, UM_UPDATE_PLAYER_RECORD, 0, reinterpret_cast<LParam>(snapshot.get())))
      snapshot.release();
  };
  post(m_player_position);
  for (const auto& seat : controller->m_config.m_players)
    if (seat && seat->m_seat_index != m_player_position && seat->m_seat_type != SEAT_CLOSED) post(seat->m_seat_index);
}

// Returns false, with this client still in place, when no factory is installed, there is no
// controller, the lock is not obtained or the factory makes no viewer.
bool GamePlayClient::switch_to_viewer(bool finished) {
  GameController* controller = g_game_controller;
  if (!g_after_play_viewer || !controller) return false;
  // No command may change the game between the viewer's start and the views
  // it is handed.
  PumpingGameLock lock(controller);
  if (!lock.ok()) return false;
  ClientBase* viewer = g_after_play_viewer(*controller, *this, finished);
  if (!viewer) return false;
  // The viewer becomes the current screen before the snapshots are posted, as it is the one meant
  // to receive them.
  switch_to(viewer);
  m_handed_over = true;
  // This takes the game lock again on the same thread while the outer one is still held, so the
  // mutex must allow nested ownership.
  post_player_snapshots();
  return true;
}
