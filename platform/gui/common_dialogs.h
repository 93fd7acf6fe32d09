// Open and save file dialogs and opening pages or files with the desktop's
// program. Each has a hook through which tests (or a headless run) answer.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/types.h"

namespace plat {

inline constexpr unsigned OFN_READONLY = 0x1;
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned OFN_NOCHANGEDIR = 0x8;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
inline constexpr unsigned OFN_NOREADONLYRETURN = 0x8000;

struct FileDialogRequest {
  bool save = false;
  Hwnd owner = nullptr;
  // Pairs of description and pattern, each ended by a NUL, as the original
  // wrote them: "Quorvale Player File(*.qpf)\0*.qpf\0".
  std::string filter;
  int filter_index = 1;
  std::string initial_dir;
  std::string file_name;  // initial name
  std::string title;
  std::string default_ext;
  unsigned flags = 0;
};

struct FileFilter {
  std::string description;
  std::string pattern;  // "*.qpf", several joined by ";"
};
// The pairs of a filter text; a text without NULs is one description whose
// pattern is taken from its brackets.
// "description|pattern|..." reads as the NUL-separated pairs do.
std::vector<FileFilter> parse_file_filter(const std::string& filter);
// What a type box shows for a type: its description with its patterns once.
std::string file_type_text(const FileFilter& type);
// The extension a name typed without one gets for the type (".qsg" of
// "*.qsg;*.bak"), or "" when its first pattern names none.
std::string type_extension(const FileFilter& type);

// The chosen full path, or nullopt when cancelled. A chosen name without an
// extension gets the default extension. Opening from a folder of the
// installation lists its files and the player's own copies together (the
// player's file of the same name wins), with a way to browse elsewhere;
// other requests show the desktop's usual file dialog.
std::optional<std::string> run_file_dialog(const FileDialogRequest& request);

// The template of that open dialog, registered by the programs that list
// every dialog by number.
inline constexpr int IDD_OPEN_FILE = 7400;
void register_open_file_template();

using FileDialogHook = std::function<std::optional<std::string>(const FileDialogRequest&)>;
FileDialogHook set_file_dialog_hook(FileDialogHook hook);  // returns the previous one

// Opens a web address or a file with the desktop's program; false when that failed.
bool shell_open(const std::string& target);
using ShellOpenHook = std::function<bool(const std::string& target)>;
ShellOpenHook set_shell_open_hook(ShellOpenHook hook);

}  // namespace plat
