/*
 * Runs the terrain database screen: it keeps one TerrDB open, shows its categories in two lists
 * and carries out the menu commands that create, load, save, merge or delete it. Both lists use
 * the index into the categories vector as row data, so a change to that vector has to be followed
 * by a rebuild of the rows. Edits stay in memory until a save writes TerrDB.ini into the
 * database's folder. An empty icon_name marks a database that has no folder of its own yet, and
 * saving and deleting both branch on that.
 */
#include "dbeditors/terrain_db_editor.h"

#include <cstdio>

#include "dbeditors/db_dialogs.h"
#include "dbeditors/db_files.h"
#include "dbeditors/templates.h"
#include "platform/core/files.h"
#include "platform/core/message_box.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "platform/core/user_files.h"
#include "settings/property_ids.h"
#include "settings/property_store.h"
#include "settings/terrain_db_file.h"
#include "settings/texts.h"
#include "settings/util.h"
#include "shell/dialog_toolkit.h"
#include "shell/gdi_helpers.h"
#include "shell/main_menu.h"
#include "shell/menus.h"
#include "shell/program.h"
#include "shell/sound.h"

using namespace plat;

namespace {

// Set when may_exit gets a Yes, so that on_close does not put the same question again. It stays
// false when may_exit succeeds because no database is open.
bool g_exit_confirmed = false;

// Control id, then left, top, width and height; the row with id -1 ends the table.
const LayoutRow kLayout[] = {
    {IDC_PAD_ENTRY_LIST, 4, 129, 313, 89}, {IDC_PAD_COLUMNS, 44, 223, 43, 12}, {IDC_PAD_OPEN, 92, 223, 43, 12},
    {IDC_PAD_DELETE, 139, 223, 43, 12},    {IDC_PAD_NEW, 186, 223, 43, 12},    {IDC_PAD_COPY, 233, 223, 43, 12},
    {IDC_PAD_SUB_LIST, 4, 49, 313, 78},    {IDC_PAD_SUB_CAPTION, 4, 37, 313, 8}, {IDC_PAD_NAME_GROUP, 4, 12, 313, 22},
    {IDC_PAD_NAME, 121, 19, 77, 12},       {IDC_PAD_FOLDER, 4, 3, 313, 8},     {-1, 0, 0, 0, 0},
};

// Keeps a null text from reaching the category constructors when the text table has no entry for
// the id.
const char* text_or(TextId id, const char* fallback) {
  const char* t = get_text(id);
  return t ? t : fallback;
}

// An unset property becomes an empty string, because building a std::string from null is
// undefined.
std::string terrain_folder() {
  const char* f = get_string_property(PROP_TERR_DATABASE_FILE_PATH);
  return f ? f : "";
}

}  // namespace

TerrainDBEditor::TerrainDBEditor() {
  m_dialog_id = IDD_TERRAIN_PAD;
  m_layout = kLayout;
  m_columns = terrain_columns();
  m_sub_heading = "Category Pictures";
  m_icon_side = get_int_property(PROP_DEF_FIXED_SIDE_LENGTH);
  // Sides from 1 to 256 are accepted. A property of 0 or 300, for example, gives 32, so the image
  // list and the stretched squares never get an unusable size.
  if (m_icon_side <= 0 || m_icon_side > 256) m_icon_side = 32;
}

// The qualified call names this class's version, which is what virtual dispatch would reach in a
// destructor anyway. If the screen was already deactivated this is a second run, so deactivate has
// to tolerate being repeated.
TerrainDBEditor::~TerrainDBEditor() { TerrainDBEditor::deactivate(); }

int TerrainDBEditor::activate() {
  // A nonzero result from the base means the pad did not start; it is passed on as 1 before any
  // menu is created.
  if (ListPad::activate()) return 1;
  if (g_main_window) {
    m_menu = create_menu_by_id(214);
    set_menu(g_main_window, m_menu);
  }
  return 0;
}

void TerrainDBEditor::deactivate() {
  ListPad::deactivate();
  if (m_images) image_list_destroy(m_images);
  // Cleared so that a repeated deactivate, or a later fill_sublist, does not destroy the same list
  // twice.
  m_images = nullptr;
}

// Zero without a database, which makes the range checks in the other methods reject every index.
int TerrainDBEditor::entry_count() { return m_db ? static_cast<int>(m_db->categories.size()) : 0; }

CellValue TerrainDBEditor::cell_value(int entry, int key) {
  if (!m_db || entry < 0 || entry >= entry_count()) return {};
  return terrain_cell_value(*m_db->categories[static_cast<std::size_t>(entry)], key);
}

// Builds the status line for either list and, for a valid entry, also moves the other list's
// selection to the same category. With sub true the call comes from the picture list, so the entry
// list is the one to follow. An index outside the list gives the "No Selection" text with the
// total count and leaves both selections alone.
std::string TerrainDBEditor::caption(int entry, const char* word, bool sub) {
  if (!m_db) return "No Terrain Database Started/Loaded";
  char text[512];
  if (entry < 0 || entry >= entry_count()) {
    std::snprintf(text, sizeof text, "No Selection : %d %s entries", entry_count(), word);
    return text;
  }
  const TerrainCategory& c = *m_db->categories[static_cast<std::size_t>(entry)];
  // The low byte of the id is shown as a character, so id 'E' appears as "[E]". A name too long
  // for the buffer is cut off by snprintf.
  std::snprintf(text, sizeof text, "[%c] %s selected", static_cast<char>(c.id & 0xFF), c.name ? c.name : "");
  // The two lists follow each other's selection.
  if (!m_selecting) {
    m_selecting = true;
    select_item_with_data(sub ? entry_list() : sub_list(), entry);
    m_selecting = false;
  }
  return text;
}

std::string TerrainDBEditor::entry_caption(int entry) {
  const std::string text = caption(entry, "type", false);
  // Losing the selection in the entry list also resets the caption above the picture list, which
  // would otherwise keep naming the old category.
  if (entry < 0 && m_pad_window) set_dialog_item_text(m_pad_window, IDC_PAD_SUB_CAPTION, caption(-1, "icon", true));
  return text;
}

std::string TerrainDBEditor::subentry_caption(int entry) { return caption(entry, "icon", true); }

// Rebuilds the picture list from nothing. An index that matches no category, such as -1, leaves
// every row unselected.
void TerrainDBEditor::fill_sublist(int select) {
  Hwnd sub = sub_list();
  if (!sub) return;
  // Rows go first, so that none still refers to the image list destroyed next. A fresh, empty
  // image list is made even when no database is open.
  list_view_delete_all(sub);
  if (m_images) image_list_destroy(m_images);
  m_images = image_list_create(m_icon_side, m_icon_side);
  if (!m_db) return;
  for (int i = 0; i < entry_count(); ++i) add_subitem(i, i == select);
}

void TerrainDBEditor::add_subitem(int entry, bool select) {
  Hwnd sub = sub_list();
  if (!sub || !m_db) return;
  // The index is not checked here; callers must pass one from 0 to entry_count() - 1.
  const TerrainCategory& c = *m_db->categories[static_cast<std::size_t>(entry)];
  // The first square of the category's picture strip.
  const std::string path = std::string(m_db->directory ? m_db->directory : "") + "\\" + (c.image_file ? c.image_file : "");
  int picture = -1;  // a missing picture leaves the row without one
  if (Hgdi strip = load_bitmap_file(path.c_str())) {
    const Size size = bitmap_size(strip);
    Hdc screen = create_compatible_dc();
    Hgdi square = create_bitmap(m_icon_side, m_icon_side);
    Hdc to = create_compatible_dc(screen), from = create_compatible_dc(screen);
    Hgdi old_to = select_object(to, square), old_from = select_object(from, strip);
    set_stretch_blt_mode(to, COLORONCOLOR);
    // The source square takes the strip's height for both sides: a strip 128 wide and 32 high
    // gives its leftmost 32 by 32 pixels, scaled to the icon side.
    stretch_blt(to, 0, 0, m_icon_side, m_icon_side, from, 0, 0, size.cy, size.cy, SRCCOPY);
    // Both bitmaps must leave their device contexts before they are used or deleted, since GDI
    // will not delete a bitmap that is still selected.
    select_object(to, old_to);
    select_object(from, old_from);
    delete_dc(to);
    delete_dc(from);
    delete_dc(screen);
    picture = image_list_add(m_images, square);
    delete_object(square);
    delete_object(strip);
  }
  // The category index goes in as row data; caption uses it to find the matching row in the other
  // list.
  const int item = list_view_insert_item(sub, list_view_count(sub), c.name ? c.name : "", entry);
  list_view_set_item_image(sub, item, m_images, picture);
  if (select) {
    list_view_set_selected(sub, item, true);
    list_view_ensure_visible(sub, item);
  }
}

// The picture list is refilled only after a saved edit, since the category's name or picture may
// have changed; the edited row is selected again.
bool TerrainDBEditor::open_entry(int entry) {
  if (!m_db || entry < 0 || entry >= entry_count()) return false;
  if (!edit_terrain_category(*m_db->categories[static_cast<std::size_t>(entry)], *m_db)) return false;
  fill_sublist(entry);
  return true;
}

// Opens the same editor as open_entry but leaves the rows as they are and just reports whether the
// edit was saved.
bool TerrainDBEditor::open_subentry(int entry) {
  if (!m_db || entry < 0 || entry >= entry_count()) return false;
  return edit_terrain_category(*m_db->categories[static_cast<std::size_t>(entry)], *m_db);
}

bool TerrainDBEditor::delete_entry(int entry) {
  if (!m_db || entry < 0 || entry >= entry_count()) return false;
  TerrainCategory* c = m_db->categories[static_cast<std::size_t>(entry)];
  // The edge and blank categories, which new_database puts into every new database, cannot be
  // deleted.
  if (c->id == 'E' || c->id == CAT_BLANK) return false;
  m_db->categories.erase(m_db->categories.begin() + entry);
  // The pointer is the key in by_terrain, so its record is removed before the object is freed.
  m_db->by_terrain.erase(c);
  delete c;
  // Later categories have moved down by one: after entry 2 of 5 is deleted, old entries 3 and 4
  // are 2 and 3. The old row data would point at the wrong ones.
  fill_sublist(-1);
  return true;
}

// Takes ownership of the category: a cancelled edit deletes it, a saved one hands it to the
// database's vector. The caller must not use the pointer afterwards.
int TerrainDBEditor::add_edited_category(TerrainCategory* category) {
  if (!edit_terrain_category(*category, *m_db)) {
    delete category;
    return -1;
  }
  m_db->categories.push_back(category);
  const int index = entry_count() - 1;
  fill_sublist(index);
  return index;
}

int TerrainDBEditor::new_entry() {
  if (!m_db) {
    editor_message("Need To Create A Database First", "", MB_OK);
    return -1;
  }
  const uint16_t id = first_free_terrain_id(*m_db);
  std::string image;
  // Cancelling the picture choice returns before anything is allocated, so there is nothing to
  // undo.
  if (!choose_image_file(m_db->directory, image)) return -1;
  return add_edited_category(
      new TerrainCategory(id, TCT_OTHER, 0, 1, "New Terrain", "", {}, image.c_str(), 128, 128, 128));
}

int TerrainDBEditor::copy_entry(int entry) {
  if (!m_db || entry < 0 || entry >= entry_count()) return -1;
  auto* copy = new TerrainCategory(*m_db->categories[static_cast<std::size_t>(entry)]);
  // The copy needs an id of its own, or two categories would share one. Editing then works on the
  // copy and leaves the source entry unchanged.
  copy->id = first_free_terrain_id(*m_db);
  return add_edited_category(copy);
}

int TerrainDBEditor::on_pad_command(Hwnd pad, unsigned command, Hwnd) {
  // Without a database the name box holds a placeholder, which must not be taken for a name.
  if (static_cast<int>(low_word(command)) != IDC_PAD_NAME || !m_db) return 0;
  std::string name = dialog_item_text(pad, IDC_PAD_NAME);
  if (name.size() > 10000) name.resize(10000);
  // Comparing first means that text put into the box by after_refresh, which already equals the
  // stored name, causes no replacement.
  if (!m_db->db_name || name != m_db->db_name) replace_string(m_db->db_name, name.c_str());
  return 0;
}

int TerrainDBEditor::init_pad(Hwnd pad) {
  set_dialog_item_text(pad, IDC_PAD_COLUMNS, "Sort Columns");
  set_dialog_item_text(pad, IDC_PAD_OPEN, "Edit");
  set_dialog_item_text(pad, IDC_PAD_DELETE, "Delete");
  set_dialog_item_text(pad, IDC_PAD_NEW, "New");
  set_dialog_item_text(pad, IDC_PAD_COPY, "Copy");
  set_dialog_item_text(pad, IDC_PAD_NAME_GROUP, "Database Name");
  return 0;
}

// Brings the name box and folder line in line with the open database. The box is read-only without
// one, as there is no name to edit.
void TerrainDBEditor::after_refresh() {
  if (!m_pad_window) return;
  Hwnd name = dialog_item(m_pad_window, IDC_PAD_NAME);
  if (m_db) {
    set_window_text(name, m_db->db_name ? m_db->db_name : "");
    edit_set_read_only(name, false);
    set_dialog_item_text(m_pad_window, IDC_PAD_FOLDER, m_db->directory ? plat::shown_path(m_db->directory) : "");
  } else {
    set_window_text(name, "No DB Started/Loaded");
    edit_set_read_only(name, true);
    set_dialog_item_text(m_pad_window, IDC_PAD_FOLDER, "");
  }
}

// Asks before an open database is closed; with none open there is nothing to lose and the answer
// is yes at once.
bool TerrainDBEditor::may_exit() {
  g_exit_confirmed = false;
  if (!m_db) return true;
  const std::string text = std::string("Are you ready to close") + " " + (m_db->db_name ? m_db->db_name : "");
  if (editor_message(text, "Are You Sure?", MB_YESNO) != IDYES) return false;
  g_exit_confirmed = true;
  return true;
}

int TerrainDBEditor::on_close(Hwnd w, WParam wp, LParam lp) {
  if (g_exit_confirmed || may_exit()) return ClientBase::on_close(w, wp, lp);
  // Returning without calling the base handler keeps the window open after a No.
  return 0;
}

std::string TerrainDBEditor::choose_database_file() {
  return ::choose_database_file(terrain_folder(), "Quorvale Terrain Database File(TerrDB.ini)",
                                "Select The Database File To Load");
}

void TerrainDBEditor::report_missing_pictures(const TerrDB& db) {
  std::vector<std::string> missing;
  db.collect_image_files(missing);
  ::report_missing_pictures(missing);
}

void TerrainDBEditor::new_database() {
  if (m_db && editor_message(std::string("Are you ready to close ") + (m_db->db_name ? m_db->db_name : ""), "",
                             MB_YESNO) != IDYES)
    return;
  m_db = std::make_unique<TerrDB>();
  replace_string(m_db->db_name, "Unsaved Database");
  // The empty icon_name marks the database as having no folder of its own until one is created
  // below or by Save As.
  replace_string(m_db->icon_name, "");
  const char* start = get_string_property(PROP_START_TDB_PATH);
  replace_string(m_db->directory, start ? start : "");
  const char* edge = text_or(334, "Edge");
  const char* unknown = text_or(318, "Unknown");
  m_db->add_category(new TerrainCategory('E', TCT_EDGE, 0, default_icon_count(TCT_EDGE), edge, edge, {},
                                         get_string_property(PROP_DEF_EDGE_FILE), 48, 48, 48));
  m_db->add_category(new TerrainCategory(CAT_BLANK, TCT_OTHER, 0, 1, unknown, unknown, {},
                                         get_string_property(PROP_DEF_UNKNOWN_FILE), 0, 0, 0));
  const std::string start_folder = start ? start : "";
  std::string directory, name;
  // If no folder is created, the new database stays open in memory and its directory remains the
  // start folder.
  if (create_database_directory(terrain_folder(), directory, name)) {
    replace_string(m_db->directory, directory.c_str());
    replace_string(m_db->icon_name, name.c_str());
    write_database_file([&] { return write_terr_db((directory + "/TerrDB.ini").c_str(), *m_db); });
    // The default pictures come from the start folder, so that path was kept separately before
    // m_db->directory was changed.
    for (const TerrainCategory* c : m_db->categories) copy_into_folder(start_folder.c_str(), directory.c_str(), c->image_file);
  }
  refresh();
}

void TerrainDBEditor::load_database() {
  if (m_db && editor_message(std::string("Are you ready to close ") + (m_db->db_name ? m_db->db_name : ""), "",
                             MB_YESNO) != IDYES)
    return;
  const std::string path = choose_database_file();
  if (path.empty()) return;
  // Reads into a separate object, so the open database is replaced only once the new one's folder
  // has been found.
  auto db = std::make_unique<TerrDB>();
  load_terr_db(path.c_str(), *db);
  const std::string directory = database_folder(terrain_folder(), db->icon_name);
  if (directory.empty()) return;  // the open database stays
  m_db = std::move(db);
  // The folder comes from the loaded icon_name and the terrain folder, and replaces whatever
  // directory the object held.
  replace_string(m_db->directory, directory.c_str());
  report_missing_pictures(*m_db);
  refresh();
}

void TerrainDBEditor::save_database() {
  if (!m_db) {
    editor_message("No Database To Save!", "", MB_OK);
    return;
  }
  // Without a folder of its own the database would be written into the start folder.
  if (!m_db->icon_name || !*m_db->icon_name) {
    save_database_as();
    return;
  }
  const std::string directory = m_db->directory ? m_db->directory : "";
  // A locked database asks for its code in place of the overwrite question; a wrong code or a No
  // ends the save before anything is changed.
  if (m_db->lock != 0) {
    if (!check_lock_code(static_cast<uint32_t>(m_db->lock))) return;
  } else if (editor_message(plat::shown_path(directory), "Copy Over Database?", MB_YESNO) != IDYES) {
    return;
  }
  // Has to run before the write, so that the file gets the renumbered values.
  renumber_icon_bases(*m_db);
  save_database_file(directory, [&] { return write_terr_db((directory + "/TerrDB.ini").c_str(), *m_db); });
}

void TerrainDBEditor::save_database_as() {
  if (!m_db) {
    editor_message("No Database To Save!", "", MB_OK);
    return;
  }
  // Remembered before the directory is replaced, because the pictures still have to be copied from
  // there.
  const std::string old_folder = m_db->directory ? m_db->directory : "";
  std::string directory, name;
  if (!create_database_directory(terrain_folder(), directory, name)) return;
  replace_string(m_db->directory, directory.c_str());
  replace_string(m_db->icon_name, name.c_str());
  // The new copy starts unlocked, whatever lock the source had.
  m_db->lock = 0;
  renumber_icon_bases(*m_db);
  const bool saved = save_database_file(directory, [&] { return write_terr_db((directory + "/TerrDB.ini").c_str(), *m_db); });
  if (saved)
    for (const TerrainCategory* c : m_db->categories)
      copy_into_folder(old_folder.c_str(), directory.c_str(), c->image_file);
  refresh();
}

void TerrainDBEditor::merge_database() {
  if (!m_db) return;
  const std::string path = choose_database_file();
  if (path.empty()) return;
  TerrDB other;
  load_terr_db(path.c_str(), other);
  const std::string directory = database_folder(terrain_folder(), other.icon_name);
  if (directory.empty()) return;
  // Set before the two calls below, so that they work with the folder the merged database's
  // pictures belong to.
  replace_string(other.directory, directory.c_str());
  report_missing_pictures(other);
  merge_terrain_db(*m_db, other);
  refresh();
}

void TerrainDBEditor::delete_database() {
  if (!m_db) return;
  play_error_sound();
  if (editor_message("The ENITRE directory for this database and ALL the files in it will be destroyed!! Want to "
                     "continue?",
                     "**** WARNING *****", MB_YESNO) != IDYES)
    return;
  const std::string directory = m_db->directory ? m_db->directory : "";
  // A new database whose folder was never made still points at the start
  // folder, whose pictures are the defaults of every new database.
  const bool own_folder = m_db->icon_name && *m_db->icon_name;
  // The short circuit keeps remove_database_folder from running on a folder the database does not
  // own. The database in memory is dropped whether or not the removal succeeds.
  if (!own_folder || !remove_database_folder(directory, "TerrDB.ini"))
    editor_message("Was unable to remove the directory.", plat::shown_path(directory), MB_OK);
  m_db.reset();
  refresh();
}

int TerrainDBEditor::on_command(Hwnd, WParam wp, LParam) {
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
    case 2635:
      // The lock code is changed in memory through the callback; it reaches the file with the next
      // save.
      if (m_db) lock_code_command(m_db->directory, m_db->lock, [this](uint32_t code) { m_db->lock = static_cast<int32_t>(code); });
      return 0;
  }
  return 0;
}

ClientBase* make_terrain_db_editor() { return new TerrainDBEditor; }
