// The editors of an installed game, read-only to the player
// (tests/install/read_only_installation.sh): a map saved from the map editor and
// a unit database made in its editor are the player's files. No text shown
// names a path with a backslash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbeditors/templates.h"
#include "dbeditors/unit_db_editor.h"
#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "editor/start_panel.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "tests/journeys/editor_steps.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using journeys::Journey;
namespace fs = std::filesystem;

// Null while another screen, or none, is current, so a step's condition can ask again until the
// screen has changed.
MapEditor* editor() { return dynamic_cast<MapEditor*>(g_current_screen); }
UnitDBEditor* units_screen() { return dynamic_cast<UnitDBEditor*>(g_current_screen); }
bool no_box() { return shown_message_box_text().empty(); }

// The steps are set down first and carried out by j.run(): a step pairs a condition to wait for
// with the action that leads to the next one. Variables the lambdas capture by reference must
// outlive that call.
TEST(Installed, AMapAndAUnitDatabaseAreMadeByAPlayer) {
  if (!journeys::on_installed_game()) GTEST_SKIP() << "runs on an installed game (tests/install/read_only_installation.sh)";
  Journey j("installed_editors");
  j.watch_paths = true;
  std::string map_path;
  j.file_answer = [&](const FileDialogRequest& r) -> std::optional<std::string> {
    // Any file question but the map's gets the installation's own unit database.
    if (r.title != "Enter Map File Name") return j.install_dir() + "/Data/DB/Unit/Veldmark/UnitDB.ini";
    // The program is answered with a name in the folder it offered, while map_path keeps where
    // user_path places that name; the saved file is looked for there.
    map_path = plat::user_path(r.initial_dir + "/Mine.qmp");
    return r.initial_dir + "/Mine.qmp";
  };
  j.answer_boxes(IDYES);
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(172); });  // Map Editor
  journeys::new_map_on_defaults(j, 24, 16);  // the dialog's loop runs the builder
  j.step("map_made",
         [] { return editor() && editor()->document().has_document() && !map_worker_busy() && journeys::main_window_active(); },
         [] { journeys::choose_menu_item(153); });  // Save Map
  // map_path stays empty until the save question has been answered, so the file is not looked for
  // before then.
  j.step("map_saved", [&] { return !map_path.empty() && fs::exists(map_path) && no_box(); },
         [] { journeys::choose_menu_item(129); });  // back to the main menu
  j.step("main_menu_again", journeys::at_main_menu, [] { journeys::choose_menu_item(198); });  // Unit Database
  j.step("unit_database_screen", [] { return units_screen() != nullptr; }, [] { journeys::choose_menu_item(201); });
  // More than ten types shows a filled database, not merely an open screen.
  j.step("default_database", [] { return units_screen() && units_screen()->database().types.size() > 10; },
         [] { journeys::choose_menu_item(204); });  // Save As
  j.step("folder_dialog", [] { return journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY) != nullptr; }, [] {
    Hwnd d = journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY);
    journeys::type_over(dialog_item(d, IDC_DIR_NAME), "Mine");
    simulate_click(dialog_item(d, IDOK));
  });
  // The typed name Mine becomes the folder holding UnitDB.ini, and the dialog must be gone before
  // the menu is used again.
  j.step("database_made",
         [&] { return fs::exists(j.mine("Data/DB/Unit/Mine/UnitDB.ini")) && no_box() &&
                      !journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY); },
         [] { journeys::choose_menu_item(107); });  // the main menu
  j.step("main_menu_last", journeys::at_main_menu, nullptr);
  ASSERT_TRUE(j.run()) << j.failure();
  // With position 0, rfind can match only at the start: 0 means the path begins with the player's
  // data folder, anything else gives npos.
  EXPECT_EQ(map_path.rfind(j.user_dir() + "/data/Quorvale/", 0), 0u) << map_path;
  for (const std::string& text : j.backslash_texts) ADD_FAILURE() << "a path with a backslash: " << text;
}

}  // namespace
