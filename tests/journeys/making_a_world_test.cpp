// Making a world: the map editor makes a map through the world builder, the
// user paints, places a city and a soldier for each of two players and saves a
// scenario; a game is set up on it from the main menu and played three turns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "editor/start_panel.h"
#include "editor/tool_panel.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "setup/game_setup_client.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "tests/journeys/editor_steps.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"

namespace {

using namespace plat;
using journeys::Journey;

MapEditor* editor() { return dynamic_cast<MapEditor*>(g_current_screen); }


void click_tab(int tab) {
  Hwnd tabs = dialog_item(editor()->tool_panel(), IDC_TP_TABS);
  const Rect r = tab_item_rect(tabs, tab);
  simulate_click(tabs, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  journeys::settle();
}

// A palette button pressed unless its entry is already armed (a press disarms it).
void arm(int first, int entry, int armed) {
  if (armed != entry) simulate_click(dialog_item(editor()->tool_panel(), first + entry));
  journeys::settle();
}

bool ready_to_edit() {
  return editor() && editor()->document().has_document() && !map_worker_busy() && journeys::main_window_active();
}

TEST(Journeys, AWorldIsMadeInTheEditorAndAGameIsPlayedOnIt) {
  Journey j("making_a_world");
  const std::string scenario = j.install_dir() + "/Data/maps_scns/qsn/Twin Shores.qsn";
  j.file_answer = [&](const FileDialogRequest& r) -> std::optional<std::string> {
    if (r.title == "Enter Scenario File Name") return scenario;
    return std::nullopt;
  };
  journeys::answer_turn_questions(j);

  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(172); });
  journeys::new_map_on_defaults(j, 36, 24);  // the dialog's loop runs the builder
  // Plains painted by a drag along two strips of the coast and the inland.
  MapLoc home, away;
  int painted = 0;
  j.step("map_made", ready_to_edit, [&] {
    click_tab(0);
    MapEditorDocument& doc = editor()->document();
    // Two strips of four squares, three rows apart, in the part of the map shown
    // and clear of the world builder's units: a player's unit is not put on a
    // neutral city.
    auto shown = [&](int x, int y) {
      for (int dx = 0; dx <= 3; ++dx)
        for (const auto& level : doc.m_units_by_level)
          if (level.count(MapLoc(x + dx, y).key())) return false;
      return journeys::editor_square(MapLoc(x, y)).x >= 0 && journeys::editor_square(MapLoc(x + 3, y)).x >= 0;
    };
    for (int y = 1; y + 3 < doc.m_map_height - 1 && home.is_none(); ++y)
      for (int x = 1; x + 3 < doc.m_map_width - 1; ++x)
        if (shown(x, y) && shown(x, y + 3)) {
          home = MapLoc(x, y);
          away = MapLoc(x, y + 3);
          break;
        }
    if (home.is_none()) return j.fail("no part of the map is shown");
    int plains = -1;
    for (std::size_t i = 0; i < doc.m_terrain_categories.size() && i < 8; ++i)
      if (doc.m_terrain_categories[i]->id == 'C') plains = static_cast<int>(i);
    if (plains < 0) return j.fail("no plains on the terrain palette");
    arm(IDC_TP_TERRAIN_FIRST, plains, doc.m_selected_terrain);
    simulate_mouse_down(g_main_window, journeys::editor_square(home));
  });
  // A press held until the editor takes it as a drag, then moved along the strip.
  auto paint_along = [](MapLoc from) {
    for (int dx = 1; dx <= 3; ++dx) simulate_mouse_move(g_main_window, journeys::editor_square(MapLoc(from.x + dx, from.y)));
    simulate_mouse_up(g_main_window, journeys::editor_square(MapLoc(from.x + 3, from.y)));
    journeys::settle();
  };
  auto dragging = [] { return editor() && editor()->left_dragging(); };
  j.step("painting_coast", dragging, [&] {
    paint_along(home);
    simulate_mouse_down(g_main_window, journeys::editor_square(away));
  });
  j.step("painting_inland", dragging, [&] {
    paint_along(away);
    const MapEditorDocument& doc = editor()->document();
    for (int dx = 0; dx <= 3; ++dx)
      for (MapLoc from : {home, away})
        if (doc.m_terr_db->category_of_terrain(doc.terrain_at(MapLoc(from.x + dx, from.y)))->id == 'C') ++painted;
  });
  // Two players, each with a city and a soldier beside it.
  j.step("painted", ready_to_edit, [&] {
    click_tab(1);
    MapEditorDocument& doc = editor()->document();
    for (MapLoc at : {home, away}) {
      simulate_click(dialog_item(editor()->tool_panel(), IDC_TP_ADD));
      journeys::settle();

      arm(IDC_TP_PLAYER_FIRST, 0, doc.m_selected_player_unit);  // the city
      simulate_click(g_main_window, journeys::editor_square(at));
      journeys::settle();
      arm(IDC_TP_PLAYER_FIRST, 2, doc.m_selected_player_unit);  // the infantry
      simulate_click(g_main_window, journeys::editor_square(MapLoc(at.x + 1, at.y)));
      journeys::settle();
    }
  });
  int players = 0, owned = 0;
  j.step("units_placed", ready_to_edit, [&] {
    const MapEditorDocument& doc = editor()->document();
    players = static_cast<int>(doc.m_players.size());
    for (const auto& [id, unit] : doc.m_units)
      if (unit->m_owner >= 0) ++owned;
    journeys::choose_menu_item(176);  // Save Scenario
  });
  // Saved among the player's own files; the installation is only read.
  j.step("scenario_saved", [&] { return std::filesystem::exists(j.mine("Data/maps_scns/qsn/Twin Shores.qsn")); },
         [] { journeys::choose_menu_item(129); });  // back to the main menu
  j.step("leave_editor", [] { return !shown_message_box_text().empty(); }, [] { answer_message_box(IDYES); });
  j.step("main_menu_again", journeys::at_main_menu,
         [] { journeys::choose_menu_item(106); });
  j.step("setup_screen", [] { return GameSetupClient::instance() && GameSetupClient::instance()->dialog(); },
         [&] {
           j.file_answer = [&](const FileDialogRequest&) -> std::optional<std::string> { return scenario; };
           journeys::choose_menu_item(114);  // a scenario as the map
         });
  journeys::edit_seat(j, "seat_1", 0, "Human - Local", "Wren");
  journeys::edit_seat(j, "seat_2", 1, "Brannock");
  std::string seat_text;
  j.step("seats_chosen", [] { return GameSetupClient::instance() && !journeys::active_dialog_of_template(IDD_PLAYER_DATA); }, [&] {
    Hwnd list = dialog_item(GameSetupClient::instance()->dialog(), 1171);
    seat_text = list_view_item_text(list, 0, 3) + "/" + list_view_item_text(list, 1, 1);
    simulate_click(dialog_item(GameSetupClient::instance()->dialog(), 1212));  // Begin Play
  });
  int turn = 0;
  journeys::play_turns(j, "turn", 3, turn);
  j.step("turn_4", [&] { return journeys::my_quiet_turn() && journeys::play_client()->m_turn > turn; }, nullptr, 120000);
  ASSERT_TRUE(j.run()) << j.failure();

  EXPECT_EQ(painted, 8);
  EXPECT_EQ(players, 2);
  EXPECT_EQ(owned, 4);
  EXPECT_EQ(seat_text, "Wren/Brannock");
  EXPECT_GE(turn, 3);
}

}  // namespace
