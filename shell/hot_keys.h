// Hot keys: the table of bindable commands, key names and file words, the
// hot-key file, the lookup that menus use to show bound keys, and the Hot Key
// Settings dialog.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/types.h"

struct KeyCommand {
  const char* name;         // the word of the hot-key file
  int command;              // the WM_COMMAND id the key sends
  const char* description;  // shown in the Hot Key Settings dialog
};

// Modifier bits of a binding.
constexpr int KEY_MOD_SHIFT = 1;
constexpr int KEY_MOD_ALT = 2;
constexpr int KEY_MOD_CTRL = 4;

struct KeyBinding {
  int virtual_key = 0;
  int command = 0;
  int modifiers = 0;
};

// 177 rows, ended by a row with a null name.
extern const KeyCommand g_hot_key_commands[];
constexpr int kHotKeyCommandCount = 177;
// The keys the settings dialog offers, in its order.
constexpr int kBindableKeyCount = 105;
extern const int g_bindable_keys[kBindableKeyCount];

// The current screen's bindings, in the order they were added.
extern std::vector<KeyBinding> g_key_bindings;

// First row with exactly that name (case-sensitive); null when none.
const KeyCommand* find_hot_key_command(const char* name);
// First row with that command id; null when none.
const KeyCommand* hot_key_command_by_id(int command);

int key_code_from_name(const char* name);         // 0 for none
int key_modifiers_from_text(const char* text);    // bits 1 Shift, 2 Alt, 4 Ctrl
const char* key_display_name(int virtual_key);    // null when the key has no name
const char* key_file_name(int virtual_key);       // null when the key has no word
// Position of a key in g_bindable_keys; -1 when it is not offered.
int bindable_key_index(int virtual_key);

// The first binding of g_key_bindings for the command; key -1 and modifiers 0 when none.
void hot_key_for_command(int command, int& virtual_key, int& modifiers);

// Appends a binding for a line of the file when the command is one of the table's.
void add_binding_from_text(const char* command_name, const char* key_name, const char* modifiers,
                           std::vector<KeyBinding>& list);

// The hot-key file: the full path in PROP_KEY_FILE, or the installation's
// Data/keys.txt when the property is not set.
std::string hot_key_file_path();

// Calls add for every binding line of one section (command, key, modifiers or
// null). False when the file cannot be opened for reading.
using HotKeyLineHandler = std::function<void(const char* command, const char* key, const char* modifiers)>;
bool read_hot_key_file(const char* section, const HotKeyLineHandler& add);

// The body of ClientBase::load_hot_keys: empties bindings, then either reads the
// section through add and calls loaded, or (null section, no file) calls defaults.
void load_hot_keys_with(const char* section, std::vector<KeyBinding>& bindings, const HotKeyLineHandler& add,
                        const std::function<void()>& loaded, const std::function<void()>& defaults);

// Reads one section into a list with add_binding_from_text; false when no file.
bool read_hot_key_section(const char* section, std::vector<KeyBinding>& list);

// The text of a binding's key: "Alt+", "Ctrl+", "Shift+" as set and the key's name.
std::string hot_key_text(int virtual_key, int modifiers);

// The Hot Key Settings dialog's working list.
extern std::vector<KeyBinding> g_hot_key_working_list;

// Writes the working list as the GAME_CLIENT section of the hot-key file,
// keeping the file's other sections and the lines of that section that the
// dialog does not show. On failure the box "Save to file failed" is shown and
// false comes back; the old file stays.
bool save_hot_keys();
// The same into a named file (without the box).
bool write_hot_key_file(const std::string& path, const std::vector<KeyBinding>& list);

// Menu command 2673: reads GAME_CLIENT, runs dialog 266, saves on OK. True when saved.
bool show_hot_key_settings(plat::Hwnd owner = nullptr);

// Dialog procedures (for tests and the template walk).
plat::LResult hot_key_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
plat::LResult hot_key_list_dialog_proc(plat::Hwnd d, unsigned msg, plat::WParam wp, plat::LParam lp);
// The open list dialog 2835, or null.
plat::Hwnd hot_key_list_dialog();
// The open Hot Key Settings dialog 266, or null.
plat::Hwnd hot_key_settings_dialog();
void register_hot_key_templates();
