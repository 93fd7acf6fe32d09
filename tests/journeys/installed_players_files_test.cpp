// A player's own files in an installed game, read-only to the player
// (tests/install/read_only_installation.sh): a terrain and a unit database
// made in the database editors become the map editor's defaults, picked in the
// program's own open dialog by names typed as it opens; a new map on them
// shows the same pictures as on the shipped databases, is saved and opened
// again. A computer-player plug-in dropped on the AI registry goes to the
// player's plug-in folder; a game configuration saved by the player opens a
// new set-up, and the game's computer player is loaded from that folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbeditors/ai_registry_pad.h"
#include "dbeditors/templates.h"
#include "dbeditors/terrain_db_editor.h"
#include "dbeditors/unit_db_editor.h"
#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "editor/start_panel.h"
#include "platform/core/files.h"
#include "settings/ai_registry.h"
#include "platform/core/library.h"
#include "platform/core/user_files.h"
#include "platform/gui/bitmap_io.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messages.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "setup/game_setup_client.h"
#include "shell/main_menu.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "tests/support/temp_install.h"

namespace {

using namespace plat;
using journeys::Journey;
namespace fs = std::filesystem;

// The open dialog's name box and type box.
constexpr int kOpenFolder = 1101;
constexpr int kOpenName = 1106;
constexpr int kOpenType = 1107;

MapEditor* editor() { return dynamic_cast<MapEditor*>(g_current_screen); }
TerrainDBEditor* terrain_screen() { return dynamic_cast<TerrainDBEditor*>(g_current_screen); }
UnitDBEditor* units_screen() { return dynamic_cast<UnitDBEditor*>(g_current_screen); }
AIRegistryPad* ai_screen() { return dynamic_cast<AIRegistryPad*>(g_current_screen); }
Hwnd open_dialog() { return journeys::active_dialog_of_template(IDD_OPEN_FILE); }
bool no_box() { return shown_message_box_text().empty(); }
bool editor_idle() {
  return editor() && !map_worker_busy() && journeys::main_window_active() && no_box();
}

// Types into whatever has the keyboard focus, as a person does at once, and
// presses Enter.
void type_and_enter(const std::string& text) {
  simulate_typing(focus_window(), text);
  simulate_key(focus_window(), VK_RETURN);
}

// Two pictures are alike when their sizes and every pixel agree.
bool same_picture(const std::string& a, const std::string& b, std::string& why) {
  Hgdi x = load_bitmap_file(a.c_str()), y = load_bitmap_file(b.c_str());
  bool same = x && y;
  if (!same) why = "cannot read " + (x ? b : a);
  if (same && (bitmap_size(x).cx != bitmap_size(y).cx || bitmap_size(x).cy != bitmap_size(y).cy)) {
    same = false;
    why = a + " and " + b + " differ in size";
  }
  for (int py = 0; same && py < bitmap_size(x).cy; ++py)
    for (int px = 0; same && px < bitmap_size(x).cx; ++px)
      if (bitmap_pixel(x, px, py) != bitmap_pixel(y, px, py)) {
        same = false;
        why = a + " and " + b + " differ at " + std::to_string(px) + "," + std::to_string(py);
      }
  if (x) delete_object(x);
  if (y) delete_object(y);
  return same;
}

TEST(Installed, APlayersOwnDatabasesAndMapAreUsedAsTheShippedOnes) {
  if (!journeys::on_installed_game()) GTEST_SKIP() << "runs on an installed game (tests/install/read_only_installation.sh)";
  Journey j("installed_players_files");
  j.watch_paths = true;
  const std::string shipped_terrain = j.install_dir() + "/Data/DB/Terr/Veldmark";
  const std::string shipped_units = j.install_dir() + "/Data/DB/Unit/Veldmark";
  std::string map_path;
  std::vector<std::string> type_boxes;
  j.file_answer = [&](const FileDialogRequest& r) -> std::optional<std::string> {
    if (r.title == "Enter Map File Name" && r.save) {
      map_path = plat::user_path(r.initial_dir + "/Mine.qmp");
      return r.initial_dir + "/Mine.qmp";
    }
    if (r.title == "Enter Map File Name" || r.title.find("To Have As Default") != std::string::npos)
      return journeys::show_file_dialog(r);  // the program's own dialog, answered by the steps
    return (r.title.find("Terrain") != std::string::npos || r.filter.find("TerrDB") != std::string::npos)
               ? shipped_terrain + "/TerrDB.ini"
               : shipped_units + "/UnitDB.ini";
  };
  j.answer_boxes(IDYES);

  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(199); });  // Terrain Database
  j.step("terrain_database_screen", [] { return terrain_screen() != nullptr; },
         [] { journeys::choose_menu_item(201); });  // Load
  j.step("terrain_default_loaded", [] { return terrain_screen() && terrain_screen()->database(); },
         [] { journeys::choose_menu_item(204); });  // Save As
  j.step("terrain_folder_dialog", [] { return journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY) != nullptr; },
         [] {
           Hwnd d = journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY);
           journeys::type_over(dialog_item(d, IDC_DIR_NAME), "Mine");
           simulate_click(dialog_item(d, IDOK));
         });
  j.step("terrain_database_made",
         [&] { return fs::exists(j.mine("Data/DB/Terr/Mine/TerrDB.ini")) && no_box() &&
                      !journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY); },
         [] { journeys::choose_menu_item(107); });  // the main menu
  j.step("to_units", journeys::at_main_menu, [] { journeys::choose_menu_item(198); });  // Unit Database
  j.step("unit_database_screen", [] { return units_screen() != nullptr; }, [] { journeys::choose_menu_item(201); });
  j.step("unit_default_loaded", [] { return units_screen() && units_screen()->database().types.size() > 10; },
         [] { journeys::choose_menu_item(204); });
  j.step("unit_folder_dialog", [] { return journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY) != nullptr; },
         [] {
           Hwnd d = journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY);
           journeys::type_over(dialog_item(d, IDC_DIR_NAME), "Mine");
           simulate_click(dialog_item(d, IDOK));
         });
  j.step("unit_database_made",
         [&] { return fs::exists(j.mine("Data/DB/Unit/Mine/UnitDB.ini")) && no_box() &&
                      !journeys::active_dialog_of_template(IDD_DATABASE_DIRECTORY); },
         [] { journeys::choose_menu_item(107); });
  j.step("to_map_editor", journeys::at_main_menu, [] { journeys::choose_menu_item(172); });  // Map Editor

  // Each database becomes the default in the program's own open dialog: the
  // folder's name typed at once opens it, the file's name without ".ini" picks it.
  struct Pick {
    const char* kind;
    int button;
    const char* type;
  };
  std::vector<std::string> focused;
  for (const Pick& p : {Pick{"terrain", IDC_SP_SET_TERRAIN_DB, "TerrDB"}, Pick{"unit", IDC_SP_SET_UNIT_DB, "UnitDB"}}) {
    const std::string kind = p.kind;
    j.step("set_default_" + kind, [] { return editor_idle() && editor()->start_panel() && is_visible(editor()->start_panel()); },
           [p] { simulate_click(dialog_item(editor()->start_panel(), p.button)); });
    j.step("default_" + kind + "_dialog", [] { return open_dialog() != nullptr; }, [&focused, &type_boxes] {
      Hwnd d = open_dialog();
      focused.push_back(focus_window() == dialog_item(d, kOpenName) ? "name" : "elsewhere");
      type_boxes.push_back(dialog_item_text(d, kOpenType));
      type_and_enter("Mine");
    });
    j.step("default_" + kind + "_folder", [] {
      Hwnd d = open_dialog();
      const std::string folder = d ? dialog_item_text(d, kOpenFolder) : "";
      return folder.size() > 5 && folder.compare(folder.size() - 5, 5, "/Mine") == 0;
    }, [p] { type_and_enter(p.type); });
  }
  std::string defaults;
  j.step("new_with_default_databases", [] { return editor_idle() && !open_dialog(); }, [&] {
    auto text = [](PropertyId id) { return std::string(get_string_property(id) ? get_string_property(id) : ""); };
    defaults = text(PROP_EDIT_DEFAULT_TDB_NAME) + " " + text(PROP_EDIT_DEFAULT_UDB_NAME);
    simulate_click(dialog_item(editor()->start_panel(), IDC_SP_NEW_DEFAULT));
  });
  j.step("new_map_dialog", [] { return journeys::active_dialog_of_template(IDD_NEW_MAP) != nullptr; }, [] {
    Hwnd d = journeys::active_dialog_of_template(IDD_NEW_MAP);
    journeys::type_over(dialog_item(d, IDC_NM_WIDTH), "24");
    journeys::type_over(dialog_item(d, IDC_NM_HEIGHT), "16");
    simulate_click(dialog_item(d, IDOK));
  });
  std::size_t palette = 0;
  std::vector<std::string> pictures;
  std::string terrain_folder;
  j.step("map_made", [] { return editor_idle() && editor()->document().has_document(); }, [&] {
    const MapEditorDocument& doc = editor()->document();
    palette = doc.m_terrain_categories.size();
    terrain_folder = doc.m_terr_db && doc.m_terr_db->directory ? doc.m_terr_db->directory : "";
    for (const TerrainCategory* c : doc.m_terr_db->categories)
      if (c->image_file && *c->image_file) {
        pictures.push_back(shipped_terrain + "/" + c->image_file);
        pictures.push_back(database_file_path(doc.m_terr_db->directory, c->image_file, kMaxDatabaseImageBytes));
      }
    // The unit pictures the editor's palette and a game's map draw.
    if (doc.m_unit_db)
      for (const auto& [id, set] : doc.m_unit_db->icon_sets)
        for (const char* image : set->images)
          if (image && *image) {
            pictures.push_back(shipped_units + "/" + image);
            pictures.push_back(database_file_path(doc.m_unit_db->directory, image, kMaxDatabaseImageBytes));
          }
    journeys::choose_menu_item(153);  // Save Map
  });
  j.step("map_saved", [&] { return !map_path.empty() && fs::exists(map_path) && editor_idle(); },
         [] { journeys::choose_menu_item(174); });  // Load Map
  j.step("load_map_dialog", [] { return open_dialog() != nullptr; }, [] { type_and_enter("Mine"); });
  std::string reopened_terrain;
  j.step("map_reopened", [] { return editor_idle() && !open_dialog() && editor()->document().has_document(); }, [&] {
    const MapEditorDocument& doc = editor()->document();
    reopened_terrain = doc.m_terr_db && doc.m_terr_db->directory ? doc.m_terr_db->directory : "";
    journeys::choose_menu_item(129);  // back to the main menu
  });
  j.step("main_menu_last", journeys::at_main_menu, nullptr);
  ASSERT_TRUE(j.run()) << j.failure();

  // The questions of closing a database or the map are answered; nothing failed.
  for (const std::string& box : j.boxes)
    EXPECT_TRUE(box.find("Error") == std::string::npos && box.find("Not Found") == std::string::npos &&
                box.find("missing") == std::string::npos)
        << box;
  EXPECT_EQ(focused, (std::vector<std::string>{"name", "name"}));
  EXPECT_EQ(type_boxes, (std::vector<std::string>{"Quorvale Terrain Database File(TerrDB.ini)",
                                                  "Quorvale Unit Database File(UnitDB.ini)"}));
  EXPECT_EQ(defaults, "Mine Mine");
  EXPECT_GT(palette, 0u) << "the terrain palette is empty";
  ASSERT_FALSE(pictures.empty());
  // Every picture is read from the player's copy and is the shipped one.
  const std::string mine = j.mine("Data/DB/");
  for (std::size_t i = 0; i + 1 < pictures.size(); i += 2) {
    SCOPED_TRACE(pictures[i]);
    ASSERT_EQ(pictures[i + 1].rfind(mine, 0), 0u) << pictures[i + 1];
    ASSERT_NE(pictures[i + 1].find("/Mine/"), std::string::npos) << pictures[i + 1];
    std::string why;
    EXPECT_TRUE(same_picture(pictures[i + 1], pictures[i], why)) << why;
  }
  EXPECT_EQ(map_path.rfind(j.user_dir() + "/data/Quorvale/", 0), 0u) << map_path;
  EXPECT_NE(reopened_terrain.find("/Mine"), std::string::npos) << "the saved map opened on " << reopened_terrain;
  for (const std::string& text : j.backslash_texts) ADD_FAILURE() << "a path with a backslash: " << text;
}

// The name of a seat of the set-up screen.
std::string seat_name(int row) {
  GameSetupClient* setup = GameSetupClient::instance();
  if (!setup || row >= static_cast<int>(setup->seats().size())) return "";
  const OwnedString& name = setup->seats()[static_cast<std::size_t>(row)]->m_name;
  return name.get() ? name.get() : "";
}

// The shared objects this process has loaded, as the system lists them.
std::string loaded_objects() {
  std::ifstream maps("/proc/self/maps");
  return std::string(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>());
}

TEST(Installed, APlugInDroppedOnTheAIRegistryPlaysAGame) {
  if (!journeys::on_installed_game()) GTEST_SKIP() << "runs on an installed game (tests/install/read_only_installation.sh)";
  ::setenv("QUORVALE_SEED", "5", 1);
  Journey j("installed_plugin");
  j.watch_paths = true;
  // A new build of the computer player, under a file name of its own, in a
  // folder of the player's.
  const std::string dropped = j.user_dir() + "/Tallow.so";
  fs::copy_file(plat::plugin_directory() + "/Brannock.so", dropped);
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(200); });  // AI registry
  j.step("ai_registry", [] { return ai_screen() && ai_screen()->registry().entries.size() >= 2; },
         [&] { simulate_drop(ai_screen()->entry_list(), {dropped}); });
  auto registered = [] {
    if (!ai_screen()) return false;
    for (const AIRegistryEntry* e : ai_screen()->registry().entries)
      if (e->dll_name && std::string(e->dll_name) == "Tallow.dll") return true;
    return false;
  };
  std::vector<std::string> plugins_after_drop;
  j.step("registered", [&] { return registered() && no_box(); }, [&] {
    plugins_after_drop = list_directory(user_plugin_folder());
    journeys::choose_menu_item(107);  // the main menu
  });
  j.step("main_menu_again", journeys::at_main_menu, [] { journeys::choose_menu_item(106); });  // Setup New Game
  journeys::edit_seat(j, "local_player", 0, "Human - Local", "Tam");
  journeys::edit_seat(j, "computer_player", 1, "Brannock");
  // The seats are kept as the player's own configuration, and that is what a
  // new set-up opens, picked by its name typed without ".qcf".
  std::string config_path;
  j.file_answer = [&](const FileDialogRequest& r) -> std::optional<std::string> {
    if (r.save) {
      config_path = plat::user_path(r.initial_dir + "/Mine.qcf");
      return r.initial_dir + "/Mine.qcf";
    }
    return journeys::show_file_dialog(r);
  };
  j.step("save_configuration", journeys::setup_screen_idle, [] { journeys::choose_menu_item(222); });
  j.step("configuration_saved", [&] { return !config_path.empty() && fs::exists(config_path) && journeys::setup_screen_idle(); },
         [] { journeys::choose_menu_item(107); });  // the main menu
  j.step("main_menu_before_setup", journeys::at_main_menu, [] { journeys::choose_menu_item(106); });
  std::string seat_before_load;
  j.step("fresh_setup", journeys::setup_screen_idle, [&] {
    seat_before_load = seat_name(0);
    journeys::choose_menu_item(221);  // Load Configuration
  });
  j.step("load_configuration_dialog", [] { return open_dialog() != nullptr; }, [] { type_and_enter("Mine"); });
  j.step("begin_play", [] { return journeys::setup_screen_idle() && !open_dialog() && seat_name(0) == "Tam"; },
         [] { simulate_click(dialog_item(journeys::setup_dialog(), 1212)); });
  std::string objects;
  j.step("first_turn", journeys::my_quiet_turn, [&] { objects = loaded_objects(); }, 120000);
  ASSERT_TRUE(j.run()) << j.failure();
  ::unsetenv("QUORVALE_SEED");

  // The upgrade question was asked and answered; nothing was refused.
  int upgrades = 0;
  for (const std::string& box : j.boxes) {
    if (box.find("Brannock already has an entry. Is this an upgrade?") != std::string::npos) ++upgrades;
    EXPECT_TRUE(box.find("IO Error") == std::string::npos && box.find("a.i.interface") == std::string::npos &&
                box.find("Could Not Open") == std::string::npos)
        << box;
  }
  EXPECT_EQ(upgrades, 1);
  EXPECT_EQ(config_path, j.mine("Data/configs/Mine.qcf"));
  EXPECT_NE(seat_before_load, "Tam") << "the new set-up did not start afresh";
  // The plug-in is the player's, and nothing else was left beside it.
  EXPECT_EQ(plugins_after_drop, (std::vector<std::string>{"Tallow.so"}));
  EXPECT_EQ(library_path_for("Tallow.dll"), user_plugin_folder() + "/Tallow.so");
  // The game's computer player runs the dropped plug-in.
  EXPECT_NE(objects.find(user_plugin_folder() + "/Tallow.so"), std::string::npos);
  for (const std::string& text : j.backslash_texts) ADD_FAILURE() << "a path with a backslash: " << text;
}

}  // namespace
