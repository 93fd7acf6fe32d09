// Where the player's own files live. The installation folder (INSTALL_DIR) is
// only read: a file the program would write inside it goes to the same place
// under the player's folders instead, and a file read from it is the player's
// copy when there is one. Files directly in the installation's Data folder
// (the settings, the hot-key file) go under $XDG_CONFIG_HOME/Harrowmoth/Quorvale/;
// everything else keeps the installation's layout under $XDG_DATA_HOME/Quorvale/.
// The file functions of files.h and profile.h apply this themselves; code that
// opens files by the system's own calls maps its paths with these functions.
#pragma once
#include <string>
#include <vector>

namespace plat {

// The installation folder as the file system spells it, or "" when unknown.
std::string installation_folder();
// $XDG_DATA_HOME/Quorvale (default ~/.local/share/Quorvale).
std::string user_data_folder();
// $XDG_CONFIG_HOME/Harrowmoth/Quorvale (default ~/.config/Harrowmoth/Quorvale).
std::string user_config_folder();
// $XDG_STATE_HOME/Quorvale (default ~/.local/state/Quorvale): what the program
// remembers for itself between runs. Made owner-only when missing; "" when it
// cannot be made.
std::string user_state_folder();

// $XDG_DATA_HOME/Quorvale/Plugins: the plug-ins the player added, read beside
// the installation's plug-in folder (library.h). A plug-in file directly in
// that folder ("*.so") and the folder itself map here as installation files do.
std::string user_plugin_folder();

// The player's path of a file of the installation; any other path resolved
// (resolve_path) and otherwise unchanged.
std::string user_path(const std::string& path);
// user_path, with the folders above it made (owner-only) when missing.
std::string path_for_writing(const std::string& path);
// The player's copy when it exists, else the path itself, resolved.
std::string path_for_reading(const std::string& path);
// A file named by data, directly inside a folder of the installation's layout
// (a database's pictures, a served database file), the player's copy first as
// path_for_reading finds it: its real path when it is a regular file of at
// most max_bytes whose real path lies directly in that folder (a link that
// leads out of the folder is refused), else "".
std::string file_in_folder(const std::string& folder, const std::string& name, long long max_bytes);
// True when the file of the installation is a settings file whose player copy
// holds only the keys the player changed, read over the installation's.
bool is_layered_settings(const std::string& path);

// The path as the player is shown it: the file that is really read or
// written, with "/" separators.
std::string shown_path(const std::string& path);
// One entry of a folder as the player picks files to open from it.
struct FolderEntry {
  std::string name;
  std::string path;      // what opening it reads: the player's copy when there is one
  bool folder = false;
  bool shipped = false;  // only the installation holds it
};
// The sub-folders and the files matching one of the patterns ("*.qsg;*.map",
// case-insensitive; empty matches every file) of a folder, the installation's
// and the player's together, each name once: folders first, then files, each
// sorted by name. Hidden entries (".name") are left out.
std::vector<FolderEntry> list_for_opening(const std::string& folder, const std::string& patterns);

// The path of a file to be read as the player is shown it: the player's copy
// when there is one, else the file itself, with "/" separators.
std::string shown_read_path(const std::string& path);
// "<shown path>: <the system's reason for error>".
std::string file_error_text(const std::string& path, int error);

// The last file this thread could not write (or read, for a reason other than
// its absence), as file_error_text gives it, for the message that reports the
// failure; take_file_failure also forgets it. open_file notes its failures.
void note_file_failure(const std::string& path, int error);
std::string take_file_failure();
void clear_file_failure();

// For a program installed in <prefix>/bin: <prefix>/<relative> when that folder
// exists (the installed layout keeps the plug-ins in lib/quorvale and the
// installation folder in share/quorvale), else "".
std::string installed_folder(const char* relative);

}  // namespace plat
