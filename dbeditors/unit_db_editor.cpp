/*
 * Runs the screen for editing one unit database: it keeps the database in memory, shows unit types
 * and icon sets through the ListPad base, and carries out the menu commands on the whole database.
 * List actions arrive as the entry and subentry overrides, which change m_unit_db, while
 * on_command() leads to the file, merge and battle odds operations. Opening, adding, copying or
 * deleting a type needs the shared entry editor to be idle, because that editor works directly on
 * a record. The battle odds calculator points at this object's two databases, so it must go before
 * them and be told when types change.
 */
#include "dbeditors/unit_db_editor.h"

#include <cstdio>

#include "dbeditors/db_dialogs.h"
#include "dbeditors/db_files.h"
#include "dbeditors/entry_editor.h"
#include "dbeditors/templates.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "platform/core/user_files.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/main_menu.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

UnitDBEditor* g_unit_editor = nullptr;
// Set by a Yes in may_exit() so that a window close that follows does not put the same question
// again; may_exit() clears it first on every call.
bool g_close_confirmed = false;

// The row with id -1 closes the table, so further controls go above it.
const LayoutRow kLayout[] = {
    {IDC_PAD_ENTRY_LIST, 4, 86, 313, 134}, {IDC_PAD_COLUMNS, 44, 223, 43, 12},   {IDC_PAD_ENTRY_CAPTION, 4, 75, 313, 8},
    {IDC_PAD_OPEN, 92, 223, 43, 12},       {IDC_PAD_DELETE, 139, 223, 43, 12},   {IDC_PAD_NEW, 186, 223, 43, 12},
    {IDC_PAD_COPY, 233, 223, 43, 12},      {IDC_PAD_SUB_LIST, 4, 24, 246, 32},   {IDC_PAD_SUB_CAPTION, 4, 14, 246, 8},
    {IDC_PAD_OPEN_SUB, 18, 59, 43, 12},    {IDC_PAD_DELETE_SUB, 75, 59, 43, 12}, {IDC_PAD_NEW_SUB, 135, 59, 43, 12},
    {IDC_PAD_COPY_SUB, 193, 59, 43, 12},   {IDC_PAD_NAME_GROUP, 253, 12, 63, 60}, {IDC_PAD_NAME, 255, 21, 58, 12},
    {IDC_PAD_BASIC_DATA, 258, 45, 53, 12}, {IDC_PAD_FOLDER, 4, 3, 313, 8},       {-1, 0, 0, 0, 0},
};

std::string unit_folder() {
  const char* f = get_string_property(PROP_UNIT_DATABASE_FILE_PATH);
  // An unset path may come back as null, and building a std::string from null is undefined, hence
  // the empty text.
  return f ? f : "";
}
std::string terrain_folder() {
  const char* f = get_string_property(PROP_TERR_DATABASE_FILE_PATH);
  return f ? f : "";
}

// ---- the terrain reference window, 213

LResult terrain_ref_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // Colour messages are answered with a brush handle, so a non-zero result must be returned
  // unchanged before the other messages are looked at.
  if (LResult brush = dialog_color_answer(d, msg, wp, lp)) return brush;
  switch (msg) {
    case WM_INITDIALOG:
      register_modeless_dialog(d);
      set_window_text(d, "Unit Database Editor Terrain Reference");
      set_dialog_item_text(d, IDC_REF_LABEL, "No Terrain Data Loaded");
      set_dialog_item_text(d, IDC_REF_LOAD, "Load");
      set_dialog_item_text(d, IDOK, "Close");
      return 1;
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DrawItemStruct*>(lp);
      draw_owner_button(d, static_cast<int>(item->ctl_id), item);
      return 1;
    }
    // Closing only hides the window, so a loaded list stays in it and menu command 212 can show it
    // again; deactivate() does the destroying.
    case WM_CLOSE: show_window(d, SW_HIDE); return 1;
    case WM_COMMAND:
      switch (low_word(wp)) {
        case IDOK:
        case IDCANCEL: show_window(d, SW_HIDE); return 1;
        case IDC_REF_LOAD: {
          const std::string path = choose_database_file(terrain_folder(), "Quorvale Terrain Database File(TerrDB.ini)",
                                                        "Select The Database File To Load");
          // A cancelled choice leaves the list and label from an earlier load as they were.
          if (path.empty()) return 1;
          // The database lasts only for this block. The list box receives finished lines, so
          // nothing in the window depends on it afterwards.
          TerrDB db;
          load_terr_db(path.c_str(), db);
          Hwnd list = dialog_item(d, IDC_REF_LIST);
          list_box_reset(list);
          for (const TerrainCategory* c : db.categories) {
            if (c->id == CAT_BLANK) continue;
            char line[300];
            // The low byte of the id is printed as a character: id 0x41 with the name Road gives
            // "[A] Road". A line too long for the buffer is cut off.
            std::snprintf(line, sizeof line, "[%c] %s", static_cast<char>(c->id & 0xFF), c->name ? c->name : "");
            list_box_add_string(list, line);
          }
          set_dialog_item_text(d, IDC_REF_LABEL, db.db_name ? db.db_name : "");
          return 1;
        }
      }
      break;
    case WM_DESTROY: unregister_modeless_dialog(d); return 0;
  }
  return 0;
}

}  // namespace

UnitDBEditor* current_unit_db_editor() { return g_unit_editor; }

UnitDBEditor::UnitDBEditor() {
  g_unit_editor = this;
  m_dialog_id = IDD_UNIT_PAD;
  m_layout = kLayout;
  m_columns = unit_columns();
  m_sub_heading = "Icon Sets";
  replace_string(m_unit_db.db_name, "Unsaved Database");
  m_icon_side = get_int_property(PROP_DEF_FIXED_SIDE_LENGTH);
  // A side length outside 1 to 256 falls back to 32: 256 is kept, while 0 and 300 both become 32.
  // The value sizes the image list and the pictures put into it, so both must use this one field.
  if (m_icon_side <= 0 || m_icon_side > 256) m_icon_side = 32;
  // The lambda reads m_new_entry when it is called, not here, which is how add_edited_type() tells
  // the entry editor that a record is new.
  edit_entry = [this](UnitType& type, int row) { return run_entry_editor(*this, type, row, m_new_entry); };
}

UnitDBEditor::~UnitDBEditor() {
  // The calculator holds pointers to m_unit_db and m_terr_db, so it is destroyed while both still
  // exist.
  m_battle_calculator.reset();
  UnitDBEditor::deactivate();
  // Another editor may have been constructed before this one is destroyed; the test keeps the
  // pointer to that newer one.
  if (g_unit_editor == this) g_unit_editor = nullptr;
}

int UnitDBEditor::activate() {
  // A non-zero result from the base ends activation before the menu and the reference window are
  // created.
  if (ListPad::activate()) return 1;
  if (g_main_window) {
    m_menu = create_menu_by_id(205);
    set_menu(g_main_window, m_menu);
  }
  // Created hidden at once, so command 212 only has to show it. If creation fails the handle stays
  // null and that command does nothing.
  m_terrain_ref_window = create_dialog(IDD_TERRAIN_REFERENCE, g_main_window, terrain_ref_proc, 0);
  if (m_terrain_ref_window) show_window(m_terrain_ref_window, SW_HIDE);
  return 0;
}

void UnitDBEditor::deactivate() {
  // The handle can outlive its window, so it is checked before use. It is set to null afterwards,
  // which lets the destructor run this again after an earlier deactivation.
  if (m_terrain_ref_window && is_window(m_terrain_ref_window)) {
    unregister_modeless_dialog(m_terrain_ref_window);
    destroy_window(m_terrain_ref_window);
  }
  m_terrain_ref_window = nullptr;
  ListPad::deactivate();
  if (m_images) image_list_destroy(m_images);
  m_images = nullptr;
}

// A row outside the list gives an empty CellValue instead of an out-of-range access.
CellValue UnitDBEditor::cell_value(int entry, int key) {
  if (entry < 0 || entry >= entry_count()) return {};
  return unit_cell_value(*m_unit_db.types[static_cast<std::size_t>(entry)], key);
}

// Builds one of three texts: a fixed one for an empty database, the count when the row is invalid,
// as in "No Selection: 12 unit entries", or the type itself, as in "Current Selection: (AB)
// [INF]Infantry".
std::string UnitDBEditor::entry_caption(int entry) {
  if (m_unit_db.types.empty()) return "No Data in Database";
  char text[600];
  if (entry < 0 || entry >= entry_count()) {
    std::snprintf(text, sizeof text, "%s: %d unit entries", "No Selection", entry_count());
    return text;
  }
  const UnitType& t = *m_unit_db.types[static_cast<std::size_t>(entry)];
  std::snprintf(text, sizeof text, "%s: (%c%c)  [%s]%s", "Current Selection", static_cast<char>(t.basic_id.FirstChar()),
                static_cast<char>(t.basic_id.SecondChar()), t.abbreviation ? t.abbreviation : "",
                t.long_name ? t.long_name : "");
  return text;
}

// The argument is the number of the icon set, not its position in the list, so set 7 reads "Icon
// Set # 7" even when it is the only one. A negative number means that nothing is selected.
std::string UnitDBEditor::subentry_caption(int number) {
  if (m_unit_db.icon_sets.empty()) return "No Icons in Database";
  char text[200];
  if (number < 0) std::snprintf(text, sizeof text, "%s: %d icon entries", "No Selection", static_cast<int>(m_unit_db.icon_sets.size()));
  else std::snprintf(text, sizeof text, "%s: %s # %d", "Current Selection", "Icon Set", number);
  return text;
}

// Without a database folder the count is 0 even if sets are in memory, in step with
// fill_sublist(), which then adds no rows; the picture paths start with that folder.
int UnitDBEditor::subentry_count() { return m_unit_db.directory ? static_cast<int>(m_unit_db.icon_sets.size()) : 0; }

bool UnitDBEditor::open_entry(int entry) {
  if (entry_context().state != ENTRY_IDLE) return false;  // the entry editor holds a record
  if (entry < 0 || entry >= entry_count() || !edit_entry) return false;
  // The record is edited in place, not as a copy. The result of the editor is not passed on: true
  // means that it was run, whether or not anything was saved.
  edit_entry(*m_unit_db.types[static_cast<std::size_t>(entry)], entry);
  if (m_battle_calculator) m_battle_calculator->refresh_types();
  return true;
}

// Takes ownership of the type. If the editor does not save, the type is deleted and -1 returned;
// otherwise it passes to m_unit_db. The flag is raised only around the edit_entry call, and row -1
// goes with it because the type is not in the list yet.
int UnitDBEditor::add_edited_type(UnitType* type) {
  m_new_entry = true;
  const bool saved = edit_entry && edit_entry(*type, -1);
  m_new_entry = false;
  if (m_battle_calculator) m_battle_calculator->refresh_types();
  if (!saved) {
    delete type;
    return -1;
  }
  // Read before the type is added, so with 12 types present the new one is reported as index 12.
  const int index = entry_count();
  m_unit_db.add_type(type);
  return index;
}

int UnitDBEditor::new_entry() {
  if (entry_context().state != ENTRY_IDLE) return -1;  // the entry editor holds a record
  // A type refers to an icon set by number, so at least one set has to exist before a type can be
  // made.
  if (m_unit_db.icon_sets.empty()) {
    editor_message("Must have at least one icon set to create a unit.", "", MB_OK);
    return -1;
  }
  auto* t = new UnitType;
  UnitType::set_string(t->long_name, "A New Unit");
  for (char** field : {&t->short_name, &t->abbreviation, &t->description, &t->morph_language})
    UnitType::set_string(*field, "");
  return add_edited_type(t);
}

int UnitDBEditor::copy_entry(int entry) {
  if (entry_context().state != ENTRY_IDLE) return -1;  // the entry editor holds a record
  if (entry < 0 || entry >= entry_count()) return -1;
  if (m_unit_db.icon_sets.empty()) {
    editor_message("Must have at least one icon set to create a unit.", "", MB_OK);
    return -1;
  }
  // The editor gets a separate new record, so giving up the copy leaves the list as it was.
  return add_edited_type(new UnitType(*m_unit_db.types[static_cast<std::size_t>(entry)]));
}

bool UnitDBEditor::delete_entry(int entry) {
  if (entry_context().state != ENTRY_IDLE) return false;  // the entry editor holds a record
  if (entry < 0 || entry >= entry_count()) return false;
  UnitType* t = m_unit_db.types[static_cast<std::size_t>(entry)];
  char text[400];
  std::snprintf(text, sizeof text, "%s [%c%c] - %s?", "Are you sure you want to remove",
                static_cast<char>(t->basic_id.FirstChar()), static_cast<char>(t->basic_id.SecondChar()),
                t->long_name ? t->long_name : "");
  if (editor_message(text, "", MB_YESNO) == IDNO) return false;
  // The list and the index lose this very record (ids may repeat in a copy).
  m_unit_db.types.erase(m_unit_db.types.begin() + entry);
  auto it = m_unit_db.types_by_id.find(t->basic_id.Value());
  // Two types may share an id while the index holds only one of them. The index entry is removed
  // only if it points at this record; otherwise it belongs to the other type and stays.
  if (it != m_unit_db.types_by_id.end() && it->second == t) {
    m_unit_db.types_by_id.erase(it);
    // Hands the id to the first remaining type that has it. If P and Q are both AB and the index
    // points at P, deleting P makes AB lead to Q; without this step Q would stay in the list but
    // not be found by id.
    for (UnitType* other : m_unit_db.types)
      if (other->basic_id == t->basic_id) {
        m_unit_db.types_by_id[t->basic_id.Value()] = other;
        break;
      }
  }
  // Freed only now, because the id is still read above and both containers had to let go of the
  // pointer first.
  delete t;
  if (m_battle_calculator) m_battle_calculator->refresh_types();
  return true;
}

// Rebuilds the icon set rows from nothing. The old rows go before the image list they draw from,
// and a new list is made at the current icon size. The argument is compared with set numbers, so a
// value that matches no set selects nothing.
void UnitDBEditor::fill_sublist(int select) {
  Hwnd sub = sub_list();
  if (!sub) return;
  list_view_delete_all(sub);
  if (m_images) image_list_destroy(m_images);
  m_images = image_list_create(m_icon_side, m_icon_side);
  if (!m_unit_db.directory) return;
  for (const auto& [number, set] : m_unit_db.icon_sets) add_subitem(number, number == select);
}

void UnitDBEditor::add_subitem(int number, bool select) {
  Hwnd sub = sub_list();
  auto it = m_unit_db.icon_sets.find(number);
  if (!sub || it == m_unit_db.icon_sets.end()) return;
  const std::string path = std::string(m_unit_db.directory) + "\\" + (it->second->images[0] ? it->second->images[0] : "");
  // Stays -1 when the picture cannot be loaded; the row is still added, so a set with a missing
  // file can be selected and edited.
  int image = -1;
  if (Hgdi picture = load_bitmap_square(path.c_str(), m_icon_side)) {
    image = image_list_add_masked(m_images, picture, KEY_TRANSPARENT);
    // The image list keeps its own copy of the bitmap, so the loaded one is released here.
    delete_object(picture);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s # %d", "Set", number);
  // The set number is stored with the row, since numbers can have gaps after a deletion and need
  // not match row positions.
  const int item = list_view_insert_item(sub, list_view_count(sub), text, number);
  list_view_set_item_image(sub, item, m_images, image);
  if (select) {
    list_view_set_selected(sub, item, true);
    list_view_ensure_visible(sub, item);
  }
}

bool UnitDBEditor::open_subentry(int number) {
  auto it = m_unit_db.icon_sets.find(number);
  if (number < 0 || it == m_unit_db.icon_sets.end()) return false;
  return icon_set_editor(*it->second);
}

bool UnitDBEditor::delete_subentry(int number) {
  auto it = m_unit_db.icon_sets.find(number);
  if (number < 0 || it == m_unit_db.icon_sets.end()) return false;
  // Collects the ids of all types that use the set, for example "[AB][CD]". Deletion is refused
  // while there are any, as their icon_set numbers would lead nowhere.
  std::string users;
  for (const UnitType* t : m_unit_db.types)
    if (t->icon_set == number)
      users += std::string("[") + static_cast<char>(t->basic_id.FirstChar()) + static_cast<char>(t->basic_id.SecondChar()) + "]";
  if (!users.empty()) {
    editor_message(std::string("The following entries are still using this set") + " : " + users, "", MB_OK);
    return false;
  }
  if (editor_message("Are you sure you want to delete the Icon Set # " + std::to_string(number) + "?", "", MB_YESNO) !=
      IDYES)
    return false;
  // The map stores plain pointers, so erasing the entry alone would leak the set. The iterator
  // remains valid because only the object it points to is deleted.
  delete it->second;
  m_unit_db.icon_sets.erase(it);
  return true;
}

int UnitDBEditor::new_subentry() {
  // Icon pictures need a database folder, so a database without one gets it with its first set. If
  // this is cancelled, nothing has changed; if a later step is cancelled, the folder and name
  // remain.
  if (!m_unit_db.icon_name) {
    std::string directory, name;
    if (!create_database_directory(unit_folder(), directory, name)) return -1;
    replace_string(m_unit_db.directory, directory.c_str());
    replace_string(m_unit_db.icon_name, name.c_str());
  }
  const int32_t n = free_set_number(m_unit_db);
  char* image = nullptr;
  if (!choose_icon_image(image)) return -1;
  auto* set = new IconSet(n, image);
  // The name was allocated for this caller, which frees it with delete[] once the set has been
  // constructed.
  delete[] image;
  if (!icon_set_editor(*set)) {
    delete set;
    return -1;
  }
  // The set enters the map only after its editor has saved it; up to then this function owns it.
  m_unit_db.icon_sets[n] = set;
  after_refresh();
  return n;
}

int UnitDBEditor::copy_subentry(int number) {
  auto it = m_unit_db.icon_sets.find(number);
  if (number < 0 || it == m_unit_db.icon_sets.end()) return -1;
  auto* set = new IconSet(*it->second);
  // The copy must get its own number before it is stored, since the number is the map key and the
  // original's would replace the original.
  set->number = free_set_number(m_unit_db);
  if (!icon_set_editor(*set)) {
    delete set;
    return -1;
  }
  m_unit_db.icon_sets[set->number] = set;
  return set->number;
}

int UnitDBEditor::on_pad_command(Hwnd, unsigned command, Hwnd) {
  const int id = static_cast<int>(low_word(command));
  // The high word carries the notification code, so other notifications from the same button do
  // not open the dialog.
  if (id == IDC_PAD_BASIC_DATA && high_word(command) == BN_CLICKED) basic_settings_editor();
  return 0;
}

int UnitDBEditor::init_pad(Hwnd pad) {
  const std::pair<int, const char*> texts[] = {
      {IDC_PAD_COLUMNS, "Sort Columns"}, {IDC_PAD_OPEN, "Edit"},          {IDC_PAD_DELETE, "Delete"},
      {IDC_PAD_NEW, "New"},              {IDC_PAD_COPY, "Copy"},          {IDC_PAD_OPEN_SUB, "Edit Set"},
      {IDC_PAD_DELETE_SUB, "Delete Set"}, {IDC_PAD_NEW_SUB, "New Set"},   {IDC_PAD_COPY_SUB, "Copy Set"},
      {IDC_PAD_BASIC_DATA, "Edit Basic Data"}, {IDC_PAD_NAME_GROUP, "Database"},
  };
  for (const auto& [id, text] : texts) set_dialog_item_text(pad, id, text);
  // The name is changed in "Edit Basic Data"; the field shows it.
  edit_set_read_only(dialog_item(pad, IDC_PAD_NAME), true);
  after_refresh();
  return 0;
}

// Brings the name and folder fields and the calculator's types up to date. It returns early
// without a pad window, so it can be called when the screen is not showing.
void UnitDBEditor::after_refresh() {
  if (!m_pad_window) return;
  set_dialog_item_text(m_pad_window, IDC_PAD_NAME, m_unit_db.db_name ? m_unit_db.db_name : "");
  set_dialog_item_text(m_pad_window, IDC_PAD_FOLDER,
                       m_unit_db.directory ? plat::shown_path(m_unit_db.directory).c_str() : "-not saved-");
  if (m_battle_calculator) m_battle_calculator->refresh_types();
}

bool UnitDBEditor::may_exit() {
  g_close_confirmed = false;
  // A database without a folder closes without a question. The flag then stays false, so a
  // following on_close() calls this again and gets the same answer.
  if (!m_unit_db.directory) return true;
  if (editor_message(std::string("Are you ready to close ") + (m_unit_db.db_name ? m_unit_db.db_name : ""),
                     "Are You Sure?", MB_YESNO) != IDYES)
    return false;
  g_close_confirmed = true;
  return true;
}

int UnitDBEditor::on_close(Hwnd w, WParam wp, LParam lp) {
  if (g_close_confirmed || may_exit()) return ClientBase::on_close(w, wp, lp);
  return 0;
}

std::string UnitDBEditor::choose_database_file(const char* title) {
  // The leading :: picks the free function; without it the member of the same name would hide it.
  return ::choose_database_file(unit_folder(), "Quorvale Unit Database File(UnitDB.ini)", title);
}

void UnitDBEditor::report_missing_pictures(const UnitDB& db) {
  std::vector<std::string> missing;
  db.collect_icon_files(missing);
  ::report_missing_pictures(missing);
}

void UnitDBEditor::new_database() {
  // The question is tied to icon sets: with none present the current contents are replaced without
  // asking.
  if (!m_unit_db.icon_sets.empty() &&
      editor_message(std::string("Are you ready to close ") + (m_unit_db.db_name ? m_unit_db.db_name : ""), "",
                     MB_YESNO) == IDNO)
    return;
  m_unit_db.clear();
  UnitDB empty;
  m_unit_db.copy_from(empty);
  replace_string(m_unit_db.db_name, "New Database");
  refresh();
}

void UnitDBEditor::load_database() {
  if (!m_unit_db.icon_sets.empty() &&
      editor_message(std::string("Are you ready to close ") + (m_unit_db.db_name ? m_unit_db.db_name : ""), "",
                     MB_YESNO) == IDNO)
    return;
  const std::string path = choose_database_file("Select The Database File To Load");
  if (path.empty()) return;
  std::string directory;
  {
    // The file is first read into a temporary database just to learn its icon name and find the
    // folder. Only when that succeeds is the open database cleared and the file read again into
    // it.
    UnitDB probe;
    load_unit_db(path.c_str(), probe);
    directory = database_folder(unit_folder(), probe.icon_name);
  }
  if (directory.empty()) return;  // the open database stays
  m_unit_db.clear();
  load_unit_db(path.c_str(), m_unit_db);
  replace_string(m_unit_db.directory, directory.c_str());
  report_missing_pictures(m_unit_db);
  refresh();
}

void UnitDBEditor::save_database() {
  if (!m_unit_db.directory) {
    save_database_as();
    return;
  }
  const std::string directory = m_unit_db.directory;
  // A non-zero lock asks for the code and a wrong one ends the save; an unlocked database gets the
  // overwrite question instead.
  if (m_unit_db.lock != 0) {
    if (!check_lock_code(static_cast<uint32_t>(m_unit_db.lock))) return;
  } else if (editor_message(plat::shown_path(directory), "Copy Over Database?", MB_YESNO) == IDNO) {
    return;
  }
  save_database_file(directory, [&] { return write_unit_db((directory + "/UnitDB.ini").c_str(), m_unit_db); });
}

void UnitDBEditor::save_database_as() {
  // Copied into a string before replace_string() changes the member, because the icon files are
  // later copied from this old folder.
  const std::string old_folder = m_unit_db.directory ? m_unit_db.directory : "";
  std::string directory, name;
  if (!create_database_directory(unit_folder(), directory, name)) return;
  replace_string(m_unit_db.directory, directory.c_str());
  replace_string(m_unit_db.icon_name, name.c_str());
  // The database saved under the new name starts without a lock code, so this has to come before
  // the file is written.
  m_unit_db.lock = 0;
  const bool saved =
      save_database_file(directory, [&] { return write_unit_db((directory + "/UnitDB.ini").c_str(), m_unit_db); });
  // Files are copied only after a successful write, and only if there was an earlier folder to
  // take them from.
  if (saved && !old_folder.empty()) copy_unit_db_files(m_unit_db, old_folder.c_str());
  after_refresh();
}

void UnitDBEditor::merge_database() {
  if (!m_unit_db.directory) {
    editor_message("This database cannot be merged into until you save it!", "Please Save First", MB_OK);
    return;
  }
  const std::string path = choose_database_file("Select The Database File To Load");
  if (path.empty()) return;
  // This second database is destroyed on return, so whatever the merge adds to m_unit_db must not
  // point into it.
  UnitDB other;
  load_unit_db(path.c_str(), other);
  const std::string directory = database_folder(unit_folder(), other.icon_name);
  if (directory.empty()) return;
  replace_string(other.directory, directory.c_str());
  report_missing_pictures(other);
  merge_unit_db(m_unit_db, other);
  refresh();
}

void UnitDBEditor::delete_database() {
  if (!m_unit_db.directory) return;
  play_error_sound();
  if (editor_message("The ENITRE directory for this database and ALL the files in it will be destroyed!! Want to "
                     "continue?",
                     "**** WARNING *****", MB_YESNO) == IDNO)
    return;
  // A copy of the path is needed because clear() empties the database that holds it. The open
  // database is reset whether or not the folder could be removed.
  const std::string directory = m_unit_db.directory;
  if (!remove_database_folder(directory, "UnitDB.ini")) editor_message("Was unable to remove the directory.", plat::shown_path(directory), MB_OK);
  m_unit_db.clear();
  UnitDB empty;
  m_unit_db.copy_from(empty);
  replace_string(m_unit_db.db_name, "New Database");
  refresh();
}

void UnitDBEditor::battle_odds() {
  // The terrain file is asked for only on first use; later calls show the same calculator.
  // m_terr_db is therefore never reloaded while the calculator points at it.
  if (!m_battle_calculator) {
    const std::string path = ::choose_database_file(terrain_folder(), "Quorvale Terrain Database File(TerrDB.ini)",
                                                    "Select The Terrain Database File To Load");
    if (path.empty()) return;
    m_terr_db.clear();
    load_terr_db(path.c_str(), m_terr_db);
    const std::string directory = database_folder(terrain_folder(), m_terr_db.icon_name);
    if (directory.empty()) {
      // Emptied again so that a failed attempt leaves no half-prepared terrain data; as no
      // calculator was made, the next call asks anew.
      m_terr_db.clear();
      return;
    }
    replace_string(m_terr_db.directory, directory.c_str());
    m_battle_calculator = std::make_unique<BattleOddsCalculator>(&m_unit_db, &m_terr_db);
  }
  m_battle_calculator->show();
}

int UnitDBEditor::on_command(Hwnd, WParam wp, LParam) {
  // The entry editor holds a record of this database: nothing may replace or free it meanwhile.
  const bool editing = entry_context().state != ENTRY_IDLE;
  // Blocks leaving, load, new, merge and delete during an edit. Both save commands stay available,
  // as they do not free any unit type.
  if (editing && (low_word(wp) == 107 || low_word(wp) == 201 || low_word(wp) == 202 || low_word(wp) == 207 ||
                  low_word(wp) == 211))
    return 0;
  switch (low_word(wp)) {
    case 107:
      if (may_exit()) switch_to(make_main_menu());
      return 0;
    case 202: new_database(); return 0;
    case 201: load_database(); return 0;
    case 203: save_database(); return 0;
    case 204: save_database_as(); return 0;
    case 207: merge_database(); return 0;
    case 211: delete_database(); return 0;
    case 212:
      if (m_terrain_ref_window) show_window(m_terrain_ref_window, SW_SHOWNORMAL);
      return 0;
    case 2370: battle_odds(); return 0;
    case 2635:
      // The code is unsigned in the dialog but kept in a signed field. The casts here and in
      // save_database() keep the bits: 0xFFFFFFFF is stored as -1 and checked as 0xFFFFFFFF again.
      lock_code_command(m_unit_db.directory, m_unit_db.lock, [this](uint32_t code) { m_unit_db.lock = static_cast<int32_t>(code); });
      return 0;
  }
  return 0;
}

ClientBase* make_unit_db_editor() { return new UnitDBEditor; }
