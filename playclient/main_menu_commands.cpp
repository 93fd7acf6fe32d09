// The main menu's saved games: "Load Saved Game" and the recent games open
// the chosen file in the play client.
#include "playclient/main_menu_commands.h"

#include <string>

#include "platform/gui/window.h"
#include "playclient/play_game.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "shell/dialog_toolkit.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace {

// Turns an unset property into an empty string, since a std::string must not be built from null.
std::string text_of(PropertyId id) {
  const char* text = get_string_property(id);
  return text ? text : "";
}

// The folder and name properties are two runs with the same index, so entry 2 reads the third
// folder and the third name. An entry beyond the recent count, or one without a name, does
// nothing.
void open_recent_game(unsigned entry) {
  if (static_cast<int>(entry) >= count_recent_files()) return;
  const std::string folder = text_of(PROP_RECENT_F1 + static_cast<PropertyId>(entry));
  const std::string name = text_of(PROP_RECENT_FN1 + static_cast<PropertyId>(entry));
  if (name.empty()) return;
  open_saved_game(join_saved_game_path(folder, name).c_str());
}

void recent_1(MainMenuBase&) { open_recent_game(0); }
void recent_2(MainMenuBase&) { open_recent_game(1); }
void recent_3(MainMenuBase&) { open_recent_game(2); }
void recent_4(MainMenuBase&) { open_recent_game(3); }

}  // namespace

// Adds a backslash only when the folder does not already end in a separator: "saves" and "a.qsg"
// give "saves\a.qsg", while "saves/" gives "saves/a.qsg". An empty folder leaves the name as it
// is.
std::string join_saved_game_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + "\\" + name;
}

void load_saved_game_command(MainMenuBase&) {
  std::string folder = text_of(PROP_QSG_FILE_PATH);
  std::string name;
  // The stored folder goes in as the starting value. A false answer ends the command with nothing
  // opened.
  if (!choose_file_dialog(g_main_window, false, folder, name, "Quorvale Saved Game(*.qsg)", "qsg",
                          "Select Saved Game To Load"))
    return;
  open_saved_game(join_saved_game_path(folder, name).c_str());
}

void register_play_client_menu_commands() {
  set_main_menu_command(155, load_saved_game_command);
  set_main_menu_command(2824, recent_1);
  set_main_menu_command(2825, recent_2);
  set_main_menu_command(2826, recent_3);
  set_main_menu_command(2827, recent_4);
}
