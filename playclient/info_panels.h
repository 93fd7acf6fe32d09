// What the play client asks of its information windows, reports and end-of-game
// boxes. The windows themselves come later; until then the client runs with
// these defaults, which show the essentials on the status line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Source/map_loc.h"
#include "platform/gui/types.h"
#include "playclient/turn_dialogs.h"
#include "settings/basic_id.h"

class GameUnit;
class GamePlayClient;
struct EndGameStats;

class InfoPanels {
 public:
  virtual ~InfoPanels() = default;

  // The client became the current screen, with its margins set: the panels make their windows.
  virtual void screen_switched(GamePlayClient& client) {}
  // The map view was laid out again (the main window or a margin changed).
  virtual void map_resized(GamePlayClient& client) {}
  // A command id of the main window, a menu or a hot key; true when the panels took it.
  virtual bool window_command(GamePlayClient& client, int id) { return false; }
  // A timer of the main window; true when it was one of the panels'.
  virtual bool timer(GamePlayClient& client, unsigned id) { return false; }
  // The engine changed a unit of the model (its square, moves, hits, cargo ...).
  virtual void unit_changed(GamePlayClient& client, const GameUnit& unit) {}
  // The engine took one of the player's units out of the model.
  virtual void unit_lost(GamePlayClient& client, int32_t unit_id) {}
  // A unit (or the cursor square when null) is shown, for the reason code.
  virtual void unit_shown(GamePlayClient& client, GameUnit* unit, int reason) {}
  // The Status Report follows a change that can move one of its figures.
  virtual void refresh_status_report(GamePlayClient& client) {}
  // A map pick mode began (on) or ended; the window's Select button follows it.
  virtual void pick_mode_changed(GamePlayClient& client, int mode, bool on) {}
  // A square picked on the map in a window's pick mode (1, 2, 4 to 7): a short
  // click (left), a selection (left and select) or the right button (neither).
  // True when a window took it.
  virtual bool map_pick(GamePlayClient& client, int mode, MapLoc square, bool left, bool select) { return false; }
  // Shows the tab (0..8) when it is enabled; false when it is not.
  virtual bool choose_tab(GamePlayClient& client, int tab) { return false; }
  // The player's order points changed (added, changed or removed).
  virtual void order_points_changed(GamePlayClient& client) {}
  // The local player's turn began and its unit queue is built.
  virtual void turn_started(GamePlayClient& client) {}
  // The player's score on the Others tab.
  virtual void refresh_score(GamePlayClient& client) {}
  // The Others tab's score, treaties and buttons for the player chosen there.
  virtual void refresh_relations(GamePlayClient& client) {}
  // The cursor square's terrain, roads, mine or resource changed: the Terrain tab.
  virtual void terrain_changed(GamePlayClient& client) {}
  // A turn began with its weather: the Weather tab.
  virtual void weather_changed(GamePlayClient& client) {}
  // The control that may take the keyboard from the map without ending survey mode.
  virtual plat::Hwnd focus_keeper() const { return nullptr; }
  // The note of the cursor square changed; the Terrain tab shows the text.
  virtual void map_note_changed(GamePlayClient& client, const char* text) {}
  // The turn's production report; true when one was shown.
  virtual bool show_production_report(GamePlayClient& client) { return false; }
  // The end-of-game result box, shown inside the busy state; player is the
  // turn of the event for a draw.
  virtual void show_end_box(GamePlayClient& client, int event_type, int player);
  // The player's record at the end of a game: 1 won, 0 draw, 2 lost, with the
  // game's figures (compute_end_game_stats).
  virtual void record_result(GamePlayClient& client, int result_kind, const EndGameStats& figures);
  // The production question answered for an own producer without asking
  // (unlimited production of the product); false lets dialog 139 ask.
  virtual bool choose_production(GamePlayClient& client, const GameUnit& producer, BasicId& product) {
    return false;
  }
  // The start-of-turn dialog; false for "Pause Process". dont_prompt: the
  // player asked not to be prompted for the listed report kinds again.
  virtual bool ask_start_turn(GamePlayClient& client, const TurnReports& reports, bool& dont_prompt);
  // The end-turn prompt; true for Yes.
  virtual bool ask_end_turn(GamePlayClient& client);
  // The crash check: 1 ditch, -1 queue, 0 cancel.
  virtual int ask_crash_check(GamePlayClient& client, const std::vector<std::string>& names);
  // A file name to save into; false when cancelled.
  virtual bool choose_save_file(GamePlayClient& client, const char* title, const char* extension,
                                std::string& folder, std::string& name);
};

// The unit's one-line description for the status line.
std::string describe_unit_line(const GameUnit& unit);
