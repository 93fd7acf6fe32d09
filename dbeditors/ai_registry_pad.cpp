/*
 * Shows the registered computer-player plug-ins in a list and turns files dropped on it into
 * registry entries. The list's window procedure is replaced by one that catches drops and hands
 * the paths to the live pad through a global pointer. A dropped file is first tried out as a
 * temporary copy in the plug-in folder; once it has answered for its name and versions, it is
 * copied under its own name and an entry is added or updated. Moves, deletions and drops change
 * the registry in memory and then write it to disk.
 */
#include "dbeditors/ai_registry_pad.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "control/ai_host.h"
#include "control/ai_interface.h"
#include "dbeditors/db_dialogs.h"
#include "dbeditors/db_files.h"
#include "dbeditors/templates.h"
#include "platform/core/crash_guard.h"
#include "platform/core/files.h"
#include "platform/core/library.h"
#include "platform/core/message_box.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/util.h"
#include "shell/main_menu.h"
#include "shell/menus.h"
#include "shell/program.h"

using namespace plat;

namespace {

// The list's window procedure is a plain function without an object, so it finds the pad here. Set
// by the constructor and cleared by the destructor.
AIRegistryPad* g_ai_pad = nullptr;

// The row with id -1 comes last as the end mark, so new controls go before it.
const LayoutRow kLayout[] = {
    {IDC_PAD_ENTRY_LIST, 4, 9, 313, 209}, {IDC_PAD_COLUMNS, 44, 223, 43, 12}, {IDC_PAD_MOVE_UP, 107, 223, 43, 12},
    {IDC_PAD_MOVE_DOWN, 170, 223, 43, 12}, {IDC_PAD_DELETE, 234, 222, 43, 12}, {-1, 0, 0, 0, 0},
};

LResult ai_dll_drop_proc(Hwnd w, unsigned msg, WParam wp, LParam lp);
// The procedure the list had before init_pad replaced it. Messages other than a handled drop must
// still go there, or the list would stop working as a list.
WndProc g_previous_list_proc = nullptr;

// The paths are copied out before drag_finish releases the drop handle, and registering comes last
// because it can open message boxes and take a while.
LResult ai_dll_drop_proc(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_DROPFILES && g_ai_pad) {
    auto drop = reinterpret_cast<Hdrop>(wp);
    const std::vector<std::string> files = drop_files(drop);
    drag_finish(drop);
    g_ai_pad->register_dropped(files);
    return 0;
  }
  return call_window_proc(g_previous_list_proc, w, msg, wp, lp);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The library name without its ".dll" (any case), as the list shows it.
std::string base_name(const char* dll_name) {
  std::string s = dll_name ? dll_name : "";
  if (s.size() >= 4 && upper(s.substr(s.size() - 4)) == ".DLL") s.resize(s.size() - 4);
  return s;
}

// The extension a dropped plug-in may have: ".dll" as data names plug-ins, or
// the ".so" the loader maps that name to.
std::size_t plugin_extension_length(const std::string& path) {
  // Returns the number of characters to cut, 0 meaning not a plug-in. The sizes ask for at least
  // one character before the extension: "a.dll" has 5 and passes, a bare ".dll" has 4 and does
  // not.
  if (path.size() >= 5 && upper(path.substr(path.size() - 4)) == ".DLL") return 4;
  if (path.size() >= 4 && upper(path.substr(path.size() - 3)) == ".SO") return 3;
  return 0;
}

// A unique temporary plug-in file in the player's plug-in folder, where the
// loader finds it by its base name: its path, or "" with the failure noted.
std::string make_temporary_plugin(const std::string& source) {
  const std::string pattern = path_for_writing(join_path(plugin_directory(), "tdXXXXXX.so"));
  // mkstemps writes the chosen characters over the X's, so it needs a writable, null-terminated
  // buffer. Its 3 is the length of the ".so" that follows the X's.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = mkstemps(name.data(), 3);
  if (fd < 0) {
    note_file_failure(pattern, errno);
    return "";
  }
  ::close(fd);
  const std::string path(name.data());
  // mkstemps has already created the file empty, so this copy has to overwrite. When it fails, the
  // empty file is removed again.
  if (!copy_file_to(source, path, true)) {
    ::unlink(path.c_str());
    return "";
  }
  return path;
}

// "IO Error" with the file and the system's reason when one was noted.
std::string io_error_text() {
  const std::string why = take_file_failure();
  return why.empty() ? std::string("IO Error") : "IO Error\r\n\r\n" + why;
}

// Holds its own copies of what the plug-in reports, because register_one uses them after the
// library has been unloaded.
struct PluginFacts {
  std::string name, description;
  int major = 0, minor = 0;
  bool needs_file = false;
};

// F must match the real signature of the export; the cast checks nothing.
template <typename F>
F export_of(LibraryHandle lib, const char* symbol) {
  return reinterpret_cast<F>(library_symbol(lib, symbol));
}

// Reads the plug-in's own name, description and versions; false when a call faulted.
bool read_plugin_facts(LibraryHandle lib, PluginFacts& facts) {
  return guarded_call(false, [&] {
    // Initialize runs before the plug-in is asked for anything else. The returned strings are
    // copied at once, as they may live in the library's own memory.
    export_of<AIInitializeFunc>(lib, "Initialize")();
    const char* name = export_of<AIGetNameFunc>(lib, "GetName")();
    const char* desc = export_of<AIGetDescFunc>(lib, "GetDesc")();
    facts.name = name ? name : "";
    facts.description = desc ? desc : "";
    facts.major = export_of<AIMajorVFunc>(lib, "MajorV")();
    facts.minor = export_of<AIMinorVFunc>(lib, "MinorV")();
    facts.needs_file = export_of<AIFileReqFunc>(lib, "FileReq")();
    return true;
  });
}

}  // namespace

AIRegistryPad::AIRegistryPad() {
  g_ai_pad = this;
  m_dialog_id = IDD_AI_PAD;
  m_layout = kLayout;
  m_columns = ai_registry_columns();
}

AIRegistryPad::~AIRegistryPad() {
  ListPad::deactivate();
  // Cleared only when it still points here, so that destroying an old pad does not cut off a newer
  // one.
  if (g_ai_pad == this) g_ai_pad = nullptr;
}

// Built from the property on each call, so loading and saving both follow its current value.
std::string AIRegistryPad::registry_path() const {
  const char* folder = get_string_property(PROP_AI_DATABASE_FILE_PATH);
  return std::string(folder ? folder : "") + "/AI.ini";
}

// Returns 1 when the base pad could not be activated, else 0. A registry that fails to load is
// reported, but the screen still opens with whatever m_registry holds.
int AIRegistryPad::activate() {
  if (ListPad::activate()) return 1;
  if (g_main_window) {
    Hmenu old = window_menu(g_main_window);
    m_menu = create_menu_by_id(2433);
    set_menu(g_main_window, m_menu);
    // The old menu is destroyed after the window has been given the new one, so the window never
    // refers to a destroyed menu.
    if (old && old != m_menu) destroy_menu(old);
  }
  if (ErrorCode e = read_ai_registry(registry_path().c_str(), m_registry)) show_error("While Loading the AI Database", e);
  refresh();
  return 0;
}

int AIRegistryPad::on_command(Hwnd, WParam wp, LParam) {
  if (low_word(wp) == 107) switch_to(make_main_menu());
  return 0;
}

int AIRegistryPad::init_pad(Hwnd pad) {
  Hwnd list = dialog_item(pad, IDC_PAD_ENTRY_LIST);
  // Without this the list would get no WM_DROPFILES, and the procedure set on the next line would
  // have nothing to catch.
  drag_accept_files(list, true);
  g_previous_list_proc = set_window_proc(list, ai_dll_drop_proc);
  set_dialog_item_text(pad, IDC_PAD_COLUMNS, "Sort Columns");
  set_dialog_item_text(pad, IDC_PAD_DELETE, "Delete Entry");
  set_dialog_item_text(pad, IDC_PAD_MOVE_UP, "Move Up");
  set_dialog_item_text(pad, IDC_PAD_MOVE_DOWN, "Move Down");
  return 0;
}

// The keys number the columns from 0 to 5. An entry out of range or an unknown key gives an empty
// value.
CellValue AIRegistryPad::cell_value(int entry, int key) {
  if (entry < 0 || entry >= entry_count()) return {};
  const AIRegistryEntry& e = *m_registry.entries[static_cast<std::size_t>(entry)];
  switch (key) {
    case 0: return e.dll_name ? CellValue::of_text(base_name(e.dll_name)) : CellValue::of_text_or_null(nullptr);
    case 1: return CellValue::of_text_or_null(e.ai_name);
    case 2: return CellValue::of_text_or_null(e.ai_desc);
    case 3: return CellValue::of_flag(e.needs_file);
    case 4: return CellValue::of_int(e.major);
    case 5: return CellValue::of_int(e.minor);
    default: return {};
  }
}

void AIRegistryPad::save_registry() {
  // Drops any failure noted earlier, so that the message gives the reason of this write and not of
  // an older one.
  clear_file_failure();
  if (write_ai_registry(registry_path().c_str(), m_registry) != 0)
    editor_message("The AI registry was not saved; the file on disk is as it was.\r\n\r\n" + io_error_text(), "", MB_OK);
}

// Takes out the registry entry alone; the plug-in's file stays in the folder. Returns true when
// the entry is gone, even if saving then failed.
bool AIRegistryPad::delete_entry(int entry) {
  if (entry < 0 || entry >= entry_count()) return false;
  AIRegistryEntry* e = m_registry.entries[static_cast<std::size_t>(entry)];
  const std::string text =
      std::string("Are you sure you want to remove \r\nthe entry for") + " " + (e->ai_name ? e->ai_name : "") + "?";
  if (editor_message(text, "Removing AI Entry", MB_YESNO) != IDYES) return false;
  // The list holds raw pointers that it owns, so the entry is taken out and then deleted by hand.
  m_registry.entries.erase(m_registry.entries.begin() + entry);
  delete e;
  save_registry();
  return true;
}

int AIRegistryPad::on_pad_command(Hwnd pad, unsigned command, Hwnd) {
  const int id = static_cast<int>(low_word(command));
  if (id != IDC_PAD_MOVE_UP && id != IDC_PAD_MOVE_DOWN) return 0;
  if (high_word(command) != BN_CLICKED) return 0;
  const int n = entry_count();
  const int d = selected_entry();
  if (n == 0 || d < 0) return 0;
  if (id == IDC_PAD_MOVE_UP && d == 0) return 0;
  if (id == IDC_PAD_MOVE_DOWN && d + 1 >= n) return 0;
  // Moving swaps two neighbours: entry 2 moved up trades places with entry 1. The selection is
  // then set to 1, after the refresh, so that another click moves the same entry on.
  const int other = id == IDC_PAD_MOVE_UP ? d - 1 : d + 1;
  std::swap(m_registry.entries[static_cast<std::size_t>(d)], m_registry.entries[static_cast<std::size_t>(other)]);
  refresh();
  select_item_with_data(entry_list(), other);
  set_focus(entry_list());
  save_registry();
  return 1;
}

void AIRegistryPad::register_dropped(const std::vector<std::string>& paths) {
  // Overlong paths are cut to 10000 characters. The registry is saved once after all files,
  // whether or not one of them was accepted.
  for (const std::string& p : paths) register_one(p.size() > 10000 ? p.substr(0, 10000) : p);
  save_registry();
  refresh();
}

void AIRegistryPad::register_one(const std::string& path) {
  const std::size_t ext = plugin_extension_length(path);
  if (ext == 0) {
    editor_message("This File Is Not A DLL", path, MB_OK);
    return;
  }
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  // The name without folder and extension: "/tmp/Foo.dll" has 12 characters, the name starts at 5
  // and the extension takes 4, which leaves 3 for "Foo".
  const std::string n = path.substr(start, path.size() - ext - start);
  // The name becomes a file of the plug-in folder and the registry's library name.
  if (n.empty() || !is_plain_file_name(n.c_str())) {
    editor_message("The plug-in's file name is not a plain name.", path, MB_OK);
    return;
  }
  clear_file_failure();
  const std::string temp_file = make_temporary_plugin(path);
  if (temp_file.empty()) {
    editor_message(io_error_text(), "", MB_OK);
    return;
  }
  const std::size_t cut = temp_file.find_last_of('/') + 1;
  // Cuts the folder and the ".so" from the temporary path. The validator and the loader get the
  // name with ".dll", the form in which data names plug-ins.
  const std::string temp = temp_file.substr(cut, temp_file.size() - cut - 3);
  const std::string temp_dll = temp + ".dll";
  PluginFacts facts;
  bool ok = false;
  if (!validate_ai_plugin(temp_dll.c_str())) {
    editor_message("Does not have a valid a.i.interface!", n, MB_OK);
  } else if (LibraryHandle lib = load_library(temp_dll); !lib) {
    editor_message("Could Not Open DLL", temp, MB_OK);
  } else {
    ok = read_plugin_facts(lib, facts);
    free_library(lib);
    if (!ok) editor_message("Does not have a valid a.i.interface!", n, MB_OK);
  }
  if (!ok) {
    ::unlink(temp_file.c_str());
    return;
  }

  // Library names are compared without regard to case, plug-in names exactly. If several entries
  // match, the last one counts.
  int dll_match = -1, name_match = -1;
  for (int i = 0; i < entry_count(); ++i) {
    const AIRegistryEntry& e = *m_registry.entries[static_cast<std::size_t>(i)];
    if (upper(base_name(e.dll_name)) == upper(n)) dll_match = i;
    if (e.ai_name && facts.name == e.ai_name) name_match = i;
  }
  const std::string target = join_path(plugin_directory(), n + ".so");
  // Overwrites all fields of an entry, so a new entry and an upgraded one end up alike.
  auto fill = [&](AIRegistryEntry& e) {
    replace_string(e.dll_name, (n + ".dll").c_str());
    replace_string(e.ai_name, facts.name.c_str());
    replace_string(e.ai_desc, facts.description.c_str());
    e.needs_file = facts.needs_file;
    e.major = facts.major;
    e.minor = facts.minor;
  };
  if (dll_match < 0 && name_match < 0) {
    // The first try does not overwrite. A failure without a noted reason is taken to mean that the
    // target exists, and the user is asked; a refusal leaves the reason empty and ends without a
    // message.
    bool copied = copy_file_to(path, target, false);
    std::string why = take_file_failure();
    if (!copied && why.empty() &&
        editor_message("The DLL File already exists in the game directory. Overrwrite?", "", MB_YESNO) == IDYES) {
      copied = copy_file_to(path, target, true);
      why = take_file_failure();
    }
    if (copied) {
      auto* e = new AIRegistryEntry;
      fill(*e);
      m_registry.entries.push_back(e);
    } else if (!why.empty()) {
      editor_message("IO Error\r\n\r\n" + why, "", MB_OK);
    }
  } else if (name_match >= 0 && (dll_match < 0 || dll_match == name_match)) {
    // An upgrade needs the plug-in name to match and the file name to be unused or to belong to
    // that same entry. With Foo.dll as "Rex" and Bar.dll as "Max", dropping a Foo.dll that calls
    // itself "Max" matches two different entries and is refused below.
    if (editor_message(facts.name + " already has an entry. Is this an upgrade?", "", MB_YESNO) == IDYES) {
      if (copy_file_to(path, target, true))
        fill(*m_registry.entries[static_cast<std::size_t>(name_match)]);
      else
        editor_message(io_error_text(), "", MB_OK);
    }
  } else {
    editor_message(n + " : File will conflict with another entry. Change the name and try again.", "", MB_OK);
  }
  ::unlink(temp_file.c_str());
}

ClientBase* make_ai_registry_pad() { return new AIRegistryPad; }
