/*
 * Asks the user for database folders, files and lock codes on behalf of both editors and reports
 * what came of it. Each of the two modal dialogs works on a request struct on its caller's stack:
 * the address goes in as the dialog parameter, is kept as the window's user data, and the dialog
 * procedure reads or fills the struct before it ends with IDOK. Callers use the answer only after
 * that result. Messages go through editor_message, and a name passes is_plain_file_name before it
 * is joined to a database path for creating or copying.
 */
#include "dbeditors/db_dialogs.h"

#include <cstdio>

#include "dbeditors/db_files.h"
#include "dbeditors/list_pad.h"
#include "dbeditors/templates.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/core/user_files.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/util.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

// The current screen shows the box when there is one; without it the box goes straight over the
// main window. The result is the button pressed, which import_database_file compares with IDYES.
int editor_message(const std::string& text, const std::string& caption, unsigned type) {
  if (g_current_screen) return g_current_screen->message_box(text.c_str(), caption.c_str(), type);
  return plat::message_box(g_main_window, text, caption, type);
}

bool write_database_file(const std::function<bool()>& write) {
  // A failure recorded by earlier file work would otherwise be shown as the reason for this one.
  clear_file_failure();
  if (write()) return true;
  const std::string why = take_file_failure();
  // The message promises that the old file is intact, so write must replace the file whole or
  // leave it alone.
  editor_message("The database was not saved; the file on disk is as it was." + (why.empty() ? "" : "\r\n\r\n" + why),
                 "Database Not Saved", MB_OK);
  return false;
}

bool save_database_file(const std::string& directory, const std::function<bool()>& write) {
  if (!write_database_file(write)) return false;
  editor_message("Database Saved", shown_path(directory), MB_OK);
  return true;
}

namespace {

constexpr int kTextLimit = 10000;

// base_folder goes in; directory and name come out, filled just before the dialog ends with IDOK.
struct DirectoryRequest {
  std::string base_folder;
  std::string directory;
  std::string name;
};

// A refused name shows its message and returns 1 without end_dialog, so the dialog stays open for
// another try.
LResult directory_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  // Until WM_INITDIALOG has stored lp this is not a request, so it is used only in the IDOK
  // branch.
  auto* request = reinterpret_cast<DirectoryRequest*>(window_user_data(d));
  switch (msg) {
    case WM_INITDIALOG:
      set_window_user_data(d, lp);
      set_window_text(d, "Creating A Database Directory");
      set_dialog_item_text(d, IDC_DIR_PROMPT, "Enter the database directory name to create:");
      set_dialog_item_text(d, IDOK, "Ok");
      set_dialog_item_text(d, IDCANCEL, "Cancel");
      edit_set_limit(dialog_item(d, IDC_DIR_NAME), kTextLimit);
      return 1;
    case WM_COMMAND:
      if (low_word(wp) == IDCANCEL) {
        end_dialog(d, 0);
        return 1;
      }
      if (low_word(wp) == IDOK) {
        std::string typed = dialog_item_text(d, IDC_DIR_NAME);
        if (typed.size() > kTextLimit) typed.resize(kTextLimit);
        if (typed.empty()) {
          editor_message("You must enter a new directory name for the database", "", MB_OK);
          return 1;
        }
        // Blanks are replaced before the checks, so the name tested is the one created: "My Units"
        // is looked for and made as "My_Units".
        const std::string name = folder_name_from_input(typed);
        // The name becomes a folder and the database's "Icon Name": a plain name only.
        if (!is_plain_file_name(name.c_str()) || name == "." ) {
          editor_message("A database directory name may not hold \\, /, :, .. or control characters.", "", MB_OK);
          return 1;
        }
        const std::string path = request->base_folder + "\\" + name;
        if (file_exists(path.c_str())) {
          editor_message("A database with that directory already exists.", "", MB_OK);
          return 1;
        }
        make_directories(path);
        request->directory = path;
        request->name = name;
        end_dialog(d, IDOK);
        return 1;
      }
      break;
  }
  return 0;
}

// With setting false the typed number is compared with code; with setting true it is written into
// code.
struct LockRequest {
  bool setting = false;
  uint32_t code = 0;
};

constexpr const char* kCheckText =
    "This database is protected by a \"lock code\".\r\nThis is used to keep from accidentally\r\noverwriting "
    "important data.\r\nIf you know the code, enter it below,\r\n Otherwise it is recommended you\r\nuse the "
    "\"Save As\" feature\r\nto make a new database";
constexpr const char* kSetText =
    "Enter a number to serve as the\r\nlock code for this database.\r\nOnce set, it cannot be changed\r\nthrough "
    "this interface.";

LResult lock_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = dbeditor_dialog_prelude(d, msg, wp, lp)) return r;
  auto* request = reinterpret_cast<LockRequest*>(window_user_data(d));
  switch (msg) {
    case WM_INITDIALOG:
      set_window_user_data(d, lp);
      // The user data was read before lp was stored in it, so the pointer is taken again from lp
      // for the texts below.
      request = reinterpret_cast<LockRequest*>(lp);
      set_window_text(d, request->setting ? "Set Database Protection Lock Code" : "Database Protected");
      set_dialog_item_text(d, IDOK, request->setting ? "Set" : "Save");
      set_dialog_item_text(d, IDCANCEL, "Cancel");
      set_dialog_item_text(d, IDC_LOCK_TEXT, request->setting ? kSetText : kCheckText);
      // The largest 32-bit code, 4294967295, has 10 digits and fits.
      edit_set_limit(dialog_item(d, IDC_LOCK_CODE), 20);
      return 1;
    case WM_COMMAND:
      if (low_word(wp) == IDCANCEL) {
        end_dialog(d, 0);
        return 1;
      }
      if (low_word(wp) == IDOK) {
        // More digits than 32 bits hold is no code at all.
        const std::optional<uint32_t> typed = read_lock_code(dialog_item_text(d, IDC_LOCK_CODE));
        // 0 is refused as well as unreadable input, because set_lock_code and lock_code_command
        // take 0 to mean that there is no code.
        if (request->setting) {
          if (!typed || *typed == 0) {
            editor_message("Lock Code eeds to not be zero.", "", MB_OK);
            return 1;
          }
          request->code = *typed;
          end_dialog(d, IDOK);
        } else if (typed && *typed == request->code) {
          end_dialog(d, IDOK);
        } else {
          editor_message("That is not the correct code", "", MB_OK);
        }
        return 1;
      }
      break;
  }
  return 0;
}

}  // namespace

// After a cancel, directory and name keep what the caller had in them.
bool create_database_directory(const std::string& base_folder, std::string& directory, std::string& name) {
  DirectoryRequest request{base_folder, "", ""};
  if (show_modal_dialog(IDD_DATABASE_DIRECTORY, g_main_window, directory_proc, reinterpret_cast<LParam>(&request)) !=
      IDOK)
    return false;
  directory = request.directory;
  name = request.name;
  return true;
}

// lock_proc compares the codes and ends with IDOK only on a match. A code of 0 gets no shortcut:
// the dialog still opens and wants a typed 0.
bool check_lock_code(uint32_t code) {
  LockRequest request{false, code};
  return show_modal_dialog(IDD_LOCK_CODE, g_main_window, lock_proc, reinterpret_cast<LParam>(&request)) == IDOK;
}

uint32_t set_lock_code() {
  LockRequest request{true, 0};
  if (show_modal_dialog(IDD_LOCK_CODE, g_main_window, lock_proc, reinterpret_cast<LParam>(&request)) != IDOK) return 0;
  return request.code;
}

void lock_code_command(const char* directory, int32_t lock_code, const std::function<void(uint32_t)>& store) {
  if (!directory) {
    editor_message("This Database is not ready for a lock code (must save it once).", "", MB_OK);
    return;
  }
  // Tested against 0 and not for being positive: a code above 2147483647 turns negative in a
  // signed field, as 3000000000 becomes -1294967296.
  if (lock_code != 0) {
    editor_message("This Database already has a lock code.", "", MB_OK);
    return;
  }
  const uint32_t code = set_lock_code();
  if (code == 0) {
    editor_message("Lock Code Not Set.", "", MB_OK);
    return;
  }
  store(code);
  char text[64];
  std::snprintf(text, sizeof text, "Lock Code Set At: %u", code);
  editor_message(text, "", MB_OK);
}

bool choose_image_file(const char* directory, std::string& name) {
  return import_database_file(directory, "Quorvale Image File(*.bmp)", "bmp", "Select Image File To Load", name);
}

bool import_database_file(const char* directory, const char* filter, const char* extension, const char* title,
                          std::string& name) {
  const std::string db_folder = std::string(directory ? directory : "") + "\\";
  // folder is passed to the dialog holding the database folder and comes back holding the folder
  // of the choice.
  std::string folder = db_folder, file;
  if (!choose_file_dialog(g_main_window, false, folder, file, filter, extension, title)) return false;
  if (!is_plain_file_name(file.c_str()) || file.empty()) return false;
  // A file of the database's folder, the installation's or the player's copy, is there already.
  if (folder != db_folder && resolve_path(folder) != resolve_path(db_folder) &&
      plat::user_path(folder) != plat::user_path(db_folder)) {
    const std::string from = folder + file, to = db_folder + file;
    // The first copy may not overwrite; the second one may, and it runs only after the user has
    // answered Yes.
    if (!copy_file_to(from, to, false)) {
      if (editor_message("There is already a file with this name in the database. Do you wish to copy over it?", file,
                         MB_YESNO) != IDYES)
        return false;
      if (!copy_file_to(from, to, true)) return false;
    }
  }
  // Set last, so a cancelled, refused or failed import leaves the caller's name as it was.
  name = file;
  return true;
}


std::string choose_database_file(const std::string& start, const char* filter, const char* title) {
  std::string folder = start, file;
  if (!choose_file_dialog(g_main_window, false, folder, file, filter, "ini", title)) return "";
  const std::string path = folder + file;
  // The joined path is tested here, so the caller gets either a path where a file was found or an
  // empty string.
  if (!file_exists(path.c_str())) {
    editor_message("Database unavailable " + plat::shown_read_path(path), "", MB_OK);
    return "";
  }
  return path;
}

void report_missing_pictures(const std::vector<std::string>& missing) {
  if (missing.empty()) return;
  std::string text = "The following Image Files are missing from the Database. \r\n\r\n ";
  for (const std::string& m : missing) text += m + "\r\n";
  editor_message(text, "", MB_OK);
}

std::string database_folder(const std::string& base_folder, const char* icon_name) {
  // The folder name comes from the database file: anything but a plain name
  // would lead saving and deleting into another folder.
  const std::string name = icon_name ? icon_name : "";
  // A null icon_name has become an empty string and is refused with it. With the base folder
  // "Data", the name "Winter" gives "Data\Winter", while "..\Winter" is refused.
  if (name.empty() || name == "." || !is_plain_file_name(name.c_str())) {
    editor_message("The database's folder name" + (name.empty() ? std::string() : " \"" + name + "\"") +
                       " is missing or not a plain folder name (it may not hold \\, /, :, .. or control "
                       "characters). The database was not loaded.",
                   "Database Refused", MB_OK);
    return "";
  }
  return base_folder + "\\" + name;
}
