/*
 * Runs the modal list of the units inside the unit area and edits the ones the user selects.
 * Opening it collects the units' ids into g_group, and each row carries its id, so rows can be
 * sorted and units deleted without stale pointers. A right click opens the menu, whose choice goes
 * through on_command; group_list_command then presets a slot in g_group, runs the value dialog on
 * it and applies the slot to the selected units when the user confirms. g_group lasts as long as
 * the list window and is reset when that is destroyed; the sort flags stay.
 */
#include "editor/unit_group_list.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "editor/editor_document.h"
#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/texts.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/layout_manager.h"
#include "shell/list_utils.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;
constexpr unsigned kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

constexpr DialogControl kGroupControls[] = {
    {"SysListView32", IDC_UG_LIST, 8, 10, 308, 208, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDOK, 137, 228, 50, 14, kButton, ""},
};
// The two edit fields share one place, and value_proc shows just one of the three inputs, chosen
// by the command. The combo box height includes its opened list.
constexpr DialogControl kValueControls[] = {
    {"Edit", IDC_GV_TEXT, 14, 20, 159, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Edit", IDC_GV_NUMBER, 14, 20, 159, 14, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"ComboBox", IDC_GV_CHOICE, 15, 36, 159, 94, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {"Button", IDOK, 40, 70, 50, 14, kButton, ""},
    {"Button", IDCANCEL, 107, 70, 50, 14, kButton, ""},
};
constexpr DialogTemplate kGroupTemplates[] = {
    {IDD_UNIT_GROUP, 326, 250, "Arial Bold", 10, kPopup | WS_THICKFRAME, "Units Within", kGroupControls},
    {IDD_GROUP_VALUE, 186, 90, "Arial Bold", 10, kPopup, "", kValueControls},
};

// text_id names the heading in the text table; the width goes to the list view as it is.
struct GroupColumn {
  int text_id;
  int format;
  int width;
};
// The index is the column number used all through this code: kColumnNames, g_sort_flags,
// group_column_text and compare_group_units must keep the same order and the same ten entries.
constexpr GroupColumn kColumns[10] = {{618, LVCFMT_LEFT, 80},   {635, LVCFMT_LEFT, 80},   {619, LVCFMT_CENTER, 48},
                                      {620, LVCFMT_CENTER, 64}, {621, LVCFMT_CENTER, 64}, {629, LVCFMT_CENTER, 64},
                                      {622, LVCFMT_CENTER, 64}, {623, LVCFMT_CENTER, 64}, {630, LVCFMT_CENTER, 48},
                                      {631, LVCFMT_CENTER, 80}};
// Used as headings when the text table has no entry or an empty one.
const char* const kColumnNames[10] = {"Name",   "Owner",   "Type",      "Location", "Level",
                                      "Parent", "Capital", "Important", "Eff.",     "Specialty"};
// Flipped just before each sort, so the first click on a heading sorts with true. They are not
// part of g_group and therefore outlast the list window.
bool g_sort_flags[10] = {};

// The open list and the value slots of the value dialog.
struct GroupState {
  // Null while no list is open; selected_group_units relies on that.
  Hwnd dialog = nullptr;
  std::unique_ptr<LayoutManager> layout;
  std::vector<int> shown;  // unit ids, row order at filling
  // The list view's own window procedure, which unit_list_message calls for everything it does not
  // handle itself.
  WndProc list_proc = nullptr;
  // Copied from the value dialog's start parameter, because its later messages do not carry the
  // command.
  int command = 0;
  std::string name;
  // group_list_command presets these before the dialog, value_proc overwrites them as the user
  // edits, and group_list_command reads them back after "Done". Owner -1 means neutral and
  // specialty 0xFFFF means none.
  int owner = -1, level = LEVEL_GROUND, type = 0, efficiency = 100, specialty = 0xFFFF;
};
GroupState g_group;

// Gives null when no unit database is loaded, so callers have to test the result.
const UnitType* type_of(const MapEditorDocument& doc, BasicId id) {
  return doc.m_unit_db ? doc.m_unit_db->find_type(id) : nullptr;
}

// Splits a type id into its two bytes, the high one first: 0x4142 gives "AB". A zero high byte
// ends the text at once and gives an empty string.
std::string two_letters(int value) {
  char text[3] = {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF), 0};
  return text;
}

// Cuts a difference down to -1, 0 or 1, so the caller can reverse an order by negating it.
int sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

// Walks the area square by square and looks in each level's map for the unit on that square. An
// invalid area gives an empty list. The pointers belong to the document and hold only until units
// are deleted.
std::vector<EditorUnit*> units_in_unit_area(MapEditorDocument& doc) {
  std::vector<EditorUnit*> list;
  if (!doc.area_is_valid(doc.m_unit_area_upper_left, doc.m_unit_area_lower_right)) return list;
  for (const MapLoc s : doc.area_squares(doc.m_unit_area_upper_left, doc.m_unit_area_lower_right))
    for (const auto& level : doc.m_units_by_level) {
      // The level maps hold only units that stand on the map themselves; units carried by others
      // are reached through the tree of their host.
      auto it = level.find(s.key());
      if (it != level.end()) doc.collect_unit_tree(*it->second, list);
    }
  return list;
}

std::string group_column_text(const MapEditorDocument& doc, const EditorUnit& u, int column) {
  const UnitType* type = type_of(doc, u.m_type);
  char text[128];
  switch (column) {
    case 0: return u.m_name;
    case 1:
      // Owners count from 0 and are shown from 1, so owner 0 reads "Player 1"; a negative owner is
      // neutral.
      if (u.m_owner < 0) return "Neutral";
      std::snprintf(text, sizeof text, "Player %d", u.m_owner + 1);
      return text;
    case 2: return type && type->abbreviation ? type->abbreviation : "";
    case 3: std::snprintf(text, sizeof text, "[%d, %d]", u.m_loc.x, u.m_loc.y); return text;
    case 4: return level_name(u.m_level);
    case 5: {
      // A host of -1 means the unit is not carried. The " x " below marks a host id that finds no
      // unit.
      if (u.m_host == -1) return " - ";
      const EditorUnit* host = doc.find_unit(u.m_host);
      return host ? host->m_name : " x ";
    }
    case 6:
    case 7:
      // The two flags only mean something for city types, so other units show a dash instead of
      // "no".
      if (!type || !type->is_city_type) return "-";
      return (column == 6 ? u.m_flag_a : u.m_flag_b) ? "yes" : "no";
    case 8:
      if (!type || !type->is_producer) return "-";
      std::snprintf(text, sizeof text, "%d%%", u.m_efficiency);
      return text;
    case 9: {
      if (!type || !type->is_producer || u.m_specialty.IsNone()) return "-";
      const UnitType* s = type_of(doc, u.m_specialty);
      return s && s->abbreviation ? s->abbreviation : "-";
    }
  }
  return "";
}

// Adds up the portage values of everything aboard, through all depths, but not the unit's own. A
// unit that carries one of value 5, which itself carries two of value 1, has a load of 7. A
// carried unit of unknown type counts 0, though its cargo still counts. The recursion ends only
// because no unit is carried, directly or indirectly, by itself.
int unit_load(const MapEditorDocument& doc, const EditorUnit& unit) {
  int load = 0;
  for (int id : unit.m_cargo)
    if (const EditorUnit* c = doc.find_unit(id)) {
      const UnitType* t = type_of(doc, c->m_type);
      load += unit_load(doc, *c) + (t ? t->portage_value : 0);
    }
  return load;
}

// Tests the new type in both directions: whether the unit's host can still hold it, and whether it
// can hold the unit's own cargo. Nothing is changed, so group_list_command can ask for each unit
// in turn.
bool can_take_type(const MapEditorDocument& doc, const EditorUnit& u, BasicId type) {
  const UnitType* to = type_of(doc, type);
  if (!to || !doc.m_unit_db) return false;
  if (u.m_host != -1) {
    const EditorUnit* host = doc.find_unit(u.m_host);
    const UnitType* host_type = host ? type_of(doc, host->m_type) : nullptr;
    if (!host_type || !doc.m_unit_db->can_carry(host->m_type, type)) return false;
    // INT_MAX stands for unlimited capacity and skips the sum.
    if (host_type->portage_capacity != INT_MAX) {
      const UnitType* from = type_of(doc, u.m_type);
      // The host's load already contains this unit, so its old value comes off before the new one
      // goes on. With a load of 9 and a change from value 3 to 5 the sum is 11, too much for a
      // capacity of 10. Whatever the unit carries stays in the sum.
      const long long load =
          static_cast<long long>(unit_load(doc, *host)) - (from ? from->portage_value : 0) + to->portage_value;
      if (load > host_type->portage_capacity) return false;
    }
  }
  if (!u.m_cargo.empty()) {
    // The cargo must fit the new type's capacity as a whole, and below each carried unit must also
    // be of a kind it can carry.
    if (to->portage_capacity != INT_MAX && unit_load(doc, u) > to->portage_capacity) return false;
    for (int id : u.m_cargo)
      if (const EditorUnit* c = doc.find_unit(id))
        if (!doc.m_unit_db->can_carry(type, c->m_type)) return false;
  }
  return true;
}

// Moves a unit and everything aboard to another level. top must not be carried by another unit,
// because only such units have an entry in the level maps. Returns false and changes nothing when
// the target map already holds a unit on that square.
bool set_tree_level(MapEditorDocument& doc, EditorUnit& top, int level) {
  auto& to = doc.m_units_by_level[static_cast<std::size_t>(MapEditorDocument::level_class(level))];
  if (to.count(top.m_loc.key())) return false;
  // The old map is found through top.m_level, so this has to happen before the levels are
  // rewritten below.
  auto& from = doc.m_units_by_level[static_cast<std::size_t>(MapEditorDocument::level_class(top.m_level))];
  auto it = from.find(top.m_loc.key());
  // The entry is removed only if it is this unit, so that another unit on the same square keeps
  // its place.
  if (it != from.end() && it->second == &top) from.erase(it);
  std::vector<EditorUnit*> tree;
  doc.collect_unit_tree(top, tree);
  for (EditorUnit* u : tree) u->m_level = level;
  to[top.m_loc.key()] = &top;
  // Comes last, when both maps already show the new state.
  doc.update_unit_mark(top.m_loc);
  return true;
}

// Each case works out raw in ascending order, and the end of the function alone decides whether to
// turn it round. New columns should follow this and not look at flag themselves.
int compare_group_units(const MapEditorDocument& doc, const EditorUnit& a, const EditorUnit& b, int column,
                        bool flag) {
  const UnitType* ta = type_of(doc, a.m_type);
  const UnitType* tb = type_of(doc, b.m_type);
  int raw = 0;  // negative: a first, for the ascending order of each column
  bool descending_when_flagged = true;
  switch (column) {
    case 0: {
      // A unit without a name sorts by its type's short name, although its cell in the list is
      // empty.
      const std::string na = !a.m_name.empty() ? a.m_name : ta && ta->short_name ? ta->short_name : "";
      const std::string nb = !b.m_name.empty() ? b.m_name : tb && tb->short_name ? tb->short_name : "";
      raw = sign(compare_strings(na.c_str(), nb.c_str()));
      descending_when_flagged = false;
      break;
    }
    // Neutral units have owner -1 and so come below player 0 in ascending order.
    case 1: raw = sign(a.m_owner - b.m_owner); break;
    case 2: raw = sign(a.m_type.Value() - b.m_type.Value()); break;
    case 3: raw = a.m_loc.x != b.m_loc.x ? sign(a.m_loc.x - b.m_loc.x) : sign(a.m_loc.y - b.m_loc.y); break;
    case 4: raw = sign(a.m_level - b.m_level); break;
    case 5:
      // Units without a host rank below carried ones; carried units are grouped by the id of their
      // host.
      if ((a.m_host == -1) != (b.m_host == -1)) raw = a.m_host != -1 ? 1 : -1;
      else raw = sign(a.m_host - b.m_host);
      break;
    case 6:
    case 7: {
      const bool fa = column == 6 ? a.m_flag_a : a.m_flag_b, fb = column == 6 ? b.m_flag_a : b.m_flag_b;
      raw = fa == fb ? 0 : fa ? 1 : -1;
      break;
    }
    case 8: {
      const bool pa = ta && ta->is_producer, pb = tb && tb->is_producer;
      // Units that are not producers rank below all producers and equal to each other; efficiency
      // is compared only between two producers.
      raw = pa != pb ? (pa ? 1 : -1) : pa ? sign(a.m_efficiency - b.m_efficiency) : 0;
      break;
    }
    case 9: {
      const bool pa = ta && ta->is_producer, pb = tb && tb->is_producer;
      // Makes three ranks: no producer, producer without a specialty, producer with one. Only two
      // units of the last rank are compared by the specialty's id.
      const bool sa = pa && !a.m_specialty.IsNone(), sb = pb && !b.m_specialty.IsNone();
      if (pa != pb) raw = pa ? 1 : -1;
      else if (sa != sb) raw = sa ? 1 : -1;
      else raw = sa ? sign(a.m_specialty.Value() - b.m_specialty.Value()) : 0;
      break;
    }
  }
  // Flagged: names ascending, every other column highest first; unflagged the other way.
  const bool descending = flag ? descending_when_flagged : !descending_when_flagged;
  // Level 2 against level 4 gives raw -1; with the flag set this returns 1, so level 4 comes
  // first. Two names are returned unturned in that case and run from A to Z.
  return descending ? -raw : raw;
}

void register_unit_group_templates() {
  // The loop goes by reference, so the registered addresses are those of the static entries and
  // not of a copy that ends with the loop.
  for (const DialogTemplate& t : kGroupTemplates) register_dialog_template(&t);
}

// ---- the dialogs

namespace {


LResult group_list_dialog_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  // A nonzero answer from the shared prelude ends the message here, before the editor's own
  // handling.
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  return g_map_editor ? g_map_editor->group_list_proc(d, msg, wp, lp) : 0;
}

// Stands in front of the list view's own procedure. The right button press is not passed on, so
// the list cannot change the selection before the menu acts on it. The coordinates are signed
// 16-bit values relative to the list and are turned into screen coordinates for the menu.
LResult unit_list_message(Hwnd w, unsigned msg, WParam wp, LParam lp) {
  if (msg == WM_RBUTTONDOWN && g_map_editor) {
    g_map_editor->show_group_menu(client_to_screen(w, {static_cast<int16_t>(low_word(static_cast<std::uintptr_t>(lp))),
                                                       static_cast<int16_t>(high_word(static_cast<std::uintptr_t>(lp)))}));
    return 0;
  }
  return call_window_proc(g_group.list_proc, w, msg, wp, lp);
}

// The list view hands over the item data of two rows, which are unit ids. An id that finds no unit
// compares as equal. The column also indexes g_sort_flags, so it must be 0 to 9; the
// LVN_COLUMNCLICK handler checks that.
int group_compare(LParam a, LParam b, LParam column) {
  if (!g_map_editor) return 0;
  const MapEditorDocument& doc = g_map_editor->document();
  const EditorUnit* ua = doc.find_unit(static_cast<int>(a));
  const EditorUnit* ub = doc.find_unit(static_cast<int>(b));
  if (!ua || !ub) return 0;
  return compare_group_units(doc, *ua, *ub, static_cast<int>(column), g_sort_flags[column]);
}

LResult value_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  if (!g_map_editor) return 0;
  MapEditorDocument& doc = g_map_editor->document();
  // Setting the edit text from code sends EN_CHANGE just as typing does. While this is true such
  // messages are ignored, so filling the dialog cannot overwrite the slots it is filled from.
  static bool filling = false;
  Hwnd choice = dialog_item(d, IDC_GV_CHOICE);
  // Adds a choice with its value as item data and selects it if it equals the preset. Rows put in
  // at the top push down those already there, so levels and types pass -99 here and look up their
  // row only after all rows are in.
  auto add = [&](const std::string& text, int value, bool at_top, int selected) {
    const int row = at_top ? combo_insert_string(choice, 0, text) : combo_add_string(choice, text);
    combo_set_item_data(choice, row, value);
    if (value == selected) combo_set_cur_sel(choice, row);
  };
  if (msg == WM_INITDIALOG) {
    filling = true;
    g_group.command = static_cast<int>(lp);
    set_dialog_item_text(d, IDCANCEL, "Cancel");
    set_dialog_item_text(d, IDOK, "Done");
    for (int id : {static_cast<int>(IDC_GV_TEXT), static_cast<int>(IDC_GV_NUMBER), static_cast<int>(IDC_GV_CHOICE)})
      show_window(dialog_item(d, id), SW_HIDE);
    switch (g_group.command) {
      case CMD_UG_NAME:
        set_window_text(d, "Please Enter the New Name");
        set_dialog_item_text(d, IDC_GV_TEXT, g_group.name);
        show_window(dialog_item(d, IDC_GV_TEXT), SW_SHOW);
        break;
      case CMD_UG_OWNER:
        set_window_text(d, "Please Set The Player Position");
        add("Neutral Player", -1, false, g_group.owner);
        for (int i = 0; i < static_cast<int>(doc.m_players.size()); ++i)
          add("Player # " + std::to_string(i + 1), i, false, g_group.owner);
        break;
      case CMD_UG_LEVEL:
        set_window_text(d, "Please Set The Player Level");
        // Each level goes in above the one before, so the list reads 4, 3, 2, 0 from top to
        // bottom.
        for (int level : {0, 2, 3, 4}) add(level_name(level), level, true, -99);
        for (int row = 0; row < combo_count(choice); ++row)
          if (combo_item_data(choice, row) == g_group.level) combo_set_cur_sel(choice, row);
        break;
      case CMD_UG_TYPE:
        set_window_text(d, "Please Set The New Type");
        if (doc.m_unit_db)
          for (const UnitType* t : doc.m_unit_db->types) add(two_letters(t->basic_id.Value()), t->basic_id.Value(), true, -99);
        for (int row = 0; row < combo_count(choice); ++row)
          if (combo_item_data(choice, row) == g_group.type) combo_set_cur_sel(choice, row);
        break;
      case CMD_UG_EFFICIENCY:
        set_window_text(d, "Please Enter the New Production Efficiency");
        set_dialog_item_int(d, IDC_GV_NUMBER, g_group.efficiency);
        show_window(dialog_item(d, IDC_GV_NUMBER), SW_SHOW);
        break;
      case CMD_UG_SPECIALTY:
        set_window_text(d, "Please Set The Production Specialty");
        add("No Specialty", 0xFFFF, false, g_group.specialty);
        if (doc.m_unit_db)
          for (const UnitType* t : doc.m_unit_db->types)
            add(two_letters(t->basic_id.Value()), t->basic_id.Value(), false, g_group.specialty);
        break;
    }
    if (g_group.command == CMD_UG_OWNER || g_group.command == CMD_UG_LEVEL || g_group.command == CMD_UG_TYPE ||
        g_group.command == CMD_UG_SPECIALTY)
      show_window(choice, SW_SHOW);
    filling = false;
    return 1;
  }
  if (msg == WM_COMMAND) {
    const int id = static_cast<int>(low_word(wp));
    const unsigned code = high_word(wp);
    if (id == IDOK) {
      // The result 1 is what ask_value takes as consent. After "Cancel" the slots may hold edited
      // values, but the caller does not apply them.
      end_dialog(d, 1);
    } else if (id == IDCANCEL) {
      end_dialog(d, 0);
    } else if (!filling && id == IDC_GV_TEXT && code == EN_CHANGE && g_group.command == CMD_UG_NAME) {
      g_group.name = dialog_item_text(d, IDC_GV_TEXT).substr(0, kMaxDescription);
    } else if (!filling && id == IDC_GV_NUMBER && code == EN_CHANGE && g_group.command == CMD_UG_EFFICIENCY) {
      // Only stored here; group_list_command decides whether the number is usable.
      g_group.efficiency = parse_decimal(dialog_item_text(d, IDC_GV_NUMBER).c_str());
    } else if (!filling && id == IDC_GV_CHOICE && code == CBN_SELCHANGE) {
      const int row = combo_cur_sel(choice);
      if (row < 0) return 0;
      const int value = static_cast<int>(combo_item_data(choice, row));
      if (g_group.command == CMD_UG_OWNER) g_group.owner = value;
      if (g_group.command == CMD_UG_LEVEL) g_group.level = value;
      if (g_group.command == CMD_UG_TYPE) g_group.type = value;
      if (g_group.command == CMD_UG_SPECIALTY) g_group.specialty = value;
    }
  }
  return 0;
}

}  // namespace

void MapEditor::open_unit_group_list() {
  show_modal_dialog(IDD_UNIT_GROUP, g_main_window, group_list_dialog_proc, 0);
}

void MapEditor::fill_group_rows() {
  // Rows follow the order of g_group.shown, so a refill drops any sorting by column. Ids that no
  // longer find a unit get no row.
  Hwnd list = dialog_item(g_group.dialog, IDC_UG_LIST);
  list_view_delete_all(list);
  for (int id : g_group.shown)
    if (EditorUnit* u = m_doc.find_unit(id)) list_view_insert_item(list, list_view_count(list), u->m_name, id);
  refresh_group_rows();
}

// Rewrites the ten cells of each row. The unit is found through the row's item data, because after
// a sort the row number no longer matches g_group.shown.
void MapEditor::refresh_group_rows() {
  Hwnd list = dialog_item(g_group.dialog, IDC_UG_LIST);
  for (int row = 0; row < list_view_count(list); ++row)
    if (const EditorUnit* u = m_doc.find_unit(static_cast<int>(list_view_item_data(list, row))))
      for (int c = 0; c < 10; ++c) list_view_set_item_text(list, row, c, group_column_text(m_doc, *u, c));
}

std::vector<int> MapEditor::selected_group_units() const {
  std::vector<int> ids;
  if (!g_group.dialog) return ids;
  Hwnd list = dialog_item(g_group.dialog, IDC_UG_LIST);
  // The first call starts at the top, each later one after the row found last, until the result is
  // negative.
  for (int row = list_view_next_selected(list); row >= 0; row = list_view_next_selected(list, row))
    ids.push_back(static_cast<int>(list_view_item_data(list, row)));
  return ids;
}

void MapEditor::show_group_menu(Point screen) {
  Hmenu menu = create_popup_menu();
  const std::pair<int, const char*> items[] = {{CMD_UG_NAME, "Edit Name"},         {CMD_UG_OWNER, "Edit Owner"},
                                               {CMD_UG_LEVEL, "Edit Level"},       {CMD_UG_TYPE, "Edit Type"},
                                               {CMD_UG_EFFICIENCY, "Edit Prod. Eff."}, {CMD_UG_SPECIALTY, "Edit Prod. Spec."}};
  for (const auto& [id, text] : items) append_menu(menu, MF_STRING, static_cast<std::uintptr_t>(id), text);
  // The "False" entry uses the id right after the "True" one, so each pair of command ids has to
  // stay consecutive.
  for (int first : {static_cast<int>(CMD_UG_CAPITAL_ON), static_cast<int>(CMD_UG_IMPORTANT_ON)}) {
    Hmenu sub = create_popup_menu();
    append_menu(sub, MF_STRING, static_cast<std::uintptr_t>(first), "True");
    append_menu(sub, MF_STRING, static_cast<std::uintptr_t>(first + 1), "False");
    append_popup(menu, sub, first == CMD_UG_CAPITAL_ON ? "Capital..." : "Important...");
  }
  append_menu(menu, MF_SEPARATOR, 0, "");
  append_menu(menu, MF_STRING, CMD_UG_DELETE, "Delete...");
  // TPM_RETURNCMD makes the call wait and return the chosen id instead of sending WM_COMMAND; 0
  // means the menu was closed without a choice. The menu can thus be destroyed before the command
  // runs, which may open a dialog.
  const int chosen = track_popup_menu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, g_main_window);
  destroy_menu(menu);
  if (chosen > 0) on_command(g_main_window, static_cast<WParam>(chosen), 0);
}

LResult MapEditor::group_list_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      g_group.dialog = d;
      static const int ids[] = {IDC_UG_LIST, IDOK, -1};
      g_group.layout = std::make_unique<LayoutManager>(d, ids);
      g_group.shown.clear();
      Hwnd list = dialog_item(d, IDC_UG_LIST);
      list_view_set_extended_style(list, LVS_EX_FULLROWSELECT);
      char title[128];
      std::snprintf(title, sizeof title, "Units Within [%d, %d] and [%d, %d]", m_doc.m_unit_area_upper_left.x,
                    m_doc.m_unit_area_upper_left.y, m_doc.m_unit_area_lower_right.x, m_doc.m_unit_area_lower_right.y);
      set_window_text(d, title);
      set_dialog_item_text(d, IDOK, "Close");
      // Ids are kept instead of pointers, so a unit deleted later is simply not found.
      for (EditorUnit* u : units_in_unit_area(m_doc)) g_group.shown.push_back(u->m_id);
      for (int c = 0; c < 10; ++c) {
        const char* text = get_text(kColumns[c].text_id);
        list_view_insert_column(list, c, text && *text ? text : kColumnNames[c], kColumns[c].width, kColumns[c].format);
      }
      // Goes in before the rows are filled; the returned procedure is needed for each message the
      // list gets from then on.
      g_group.list_proc = set_window_proc(list, unit_list_message);
      fill_group_rows();
      return 1;
    }
    case WM_SIZE:
      if (lp != 0 && g_group.layout)
        g_group.layout->resize(d, static_cast<int>(low_word(static_cast<std::uintptr_t>(lp))),
                               static_cast<int>(high_word(static_cast<std::uintptr_t>(lp))));
      return 0;
    case WM_CLOSE: end_dialog(d, 0); return 1;
    case WM_COMMAND:
      if (low_word(wp) == IDOK || low_word(wp) == IDCANCEL) end_dialog(d, 0);
      return 0;
    case WM_DESTROY:
      // The list still exists when its dialog gets WM_DESTROY and will receive more messages. Its
      // own procedure must be back in place before the reset below clears list_proc.
      if (g_group.list_proc) set_window_proc(dialog_item(d, IDC_UG_LIST), g_group.list_proc);
      g_group = GroupState{};
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NotifyHeader*>(lp);
      if (header && static_cast<int>(header->id) == IDC_UG_LIST && header->code == NM_CUSTOMDRAW)
        return draw_list_stripes(lp);
      if (header && static_cast<int>(header->id) == IDC_UG_LIST && header->code == LVN_COLUMNCLICK) {
        // The range check protects g_sort_flags here and in group_compare.
        const int column = reinterpret_cast<const NotifyListView*>(lp)->subitem;
        if (column < 0 || column >= 10) return 0;
        // Flipped before the sort, so a first click gives names from A to Z and other columns
        // highest first; the next click turns the order round.
        g_sort_flags[column] = !g_sort_flags[column];
        list_view_sort(header->from, group_compare, column);
      }
      return 0;
    }
  }
  return 0;
}

// Applies one menu command to the selected units. The commands that edit a value preset the slot,
// ask, and write it back only after "Done"; the flag commands and the deletion act at once.
void MapEditor::group_list_command(int command) {
  const std::vector<int> ids = selected_group_units();
  if (ids.empty()) return;
  std::vector<EditorUnit*> units;
  for (int id : ids)
    if (EditorUnit* u = m_doc.find_unit(id)) units.push_back(u);
  if (units.empty()) return;
  auto ask_value = [&] { return show_modal_dialog(IDD_GROUP_VALUE, g_main_window, value_proc, command) == 1; };
  auto producer = [&](const EditorUnit* u) { return u->m_unit_type && u->m_unit_type->is_producer; };
  auto city = [&](const EditorUnit* u) { return u->m_unit_type && u->m_unit_type->is_city_type; };
  switch (command) {
    case CMD_UG_NAME:
      // A single unit starts from its own name, several from an empty field; "Done" gives the same
      // name to all of them.
      g_group.name = units.size() == 1 ? units[0]->m_name : "";
      if (ask_value())
        for (EditorUnit* u : units) u->m_name = g_group.name;
      g_group.name.clear();
      break;
    case CMD_UG_OWNER: {
      // Units with different owners start the dialog at neutral.
      g_group.owner = units[0]->m_owner;
      for (EditorUnit* u : units)
        if (u->m_owner != g_group.owner) g_group.owner = -1;
      // The owner is set on the whole tree from its top host, so a carried unit never ends up with
      // another owner than its host.
      if (ask_value())
        for (EditorUnit* u : units)
          if (u->m_owner != g_group.owner) m_doc.set_tree_owner(*m_doc.top_host(*u), g_group.owner);
      rebuild_map();
      break;
    }
    case CMD_UG_LEVEL: {
      // Units on different levels start the dialog at ground level.
      g_group.level = units[0]->m_level;
      for (EditorUnit* u : units)
        if (u->m_level != g_group.level) g_group.level = LEVEL_GROUND;
      // A carried unit moves together with its top host. If several units of one tree are
      // selected, the first move changes them all and the others are then skipped by the
      // comparison.
      if (ask_value())
        for (EditorUnit* u : units)
          if (u->m_level != g_group.level) set_tree_level(m_doc, *m_doc.top_host(*u), g_group.level);
      rebuild_map();
      break;
    }
    case CMD_UG_TYPE:
      g_group.type = units[0]->m_type.Value();
      if (ask_value()) {
        const BasicId type(g_group.type);
        // Each unit is tested against the state left by the ones before it, so two units in the
        // same host share the room that is left. Units that cannot take the type are passed over.
        for (EditorUnit* u : units)
          if (u->m_type != type && can_take_type(m_doc, *u, type)) {
            u->m_type = type;
            // The cached type pointer has to change with the id, since producer and city read the
            // pointer.
            u->m_unit_type = m_doc.m_unit_db ? m_doc.m_unit_db->find_type(type) : nullptr;
          }
      }
      rebuild_map();
      break;
    case CMD_UG_EFFICIENCY:
      // The first producer supplies the preset. With no producer selected the dialog still opens,
      // but nothing is written.
      for (EditorUnit* u : units)
        if (producer(u)) {
          g_group.efficiency = u->m_efficiency;
          break;
        }
      // An efficiency of zero or below is dropped and all units keep their value.
      if (ask_value() && g_group.efficiency > 0)
        for (EditorUnit* u : units)
          if (producer(u)) u->m_efficiency = g_group.efficiency;
      rebuild_map();
      break;
    case CMD_UG_SPECIALTY:
      for (EditorUnit* u : units)
        if (producer(u)) {
          g_group.specialty = u->m_specialty.Value();
          break;
        }
      if (ask_value())
        for (EditorUnit* u : units)
          if (producer(u)) u->m_specialty = BasicId(g_group.specialty);
      rebuild_map();
      break;
    case CMD_UG_CAPITAL_ON:
    case CMD_UG_CAPITAL_OFF:
    case CMD_UG_IMPORTANT_ON:
    case CMD_UG_IMPORTANT_OFF:
      for (EditorUnit* u : units)
        if (city(u)) {
          // Which flag is set depends on the order of the ids: both capital commands must be
          // numbered below both important ones.
          const bool on = command == CMD_UG_CAPITAL_ON || command == CMD_UG_IMPORTANT_ON;
          (command <= CMD_UG_CAPITAL_OFF ? u->m_flag_a : u->m_flag_b) = on;
        }
      rebuild_map();
      break;
    case CMD_UG_DELETE: {
      std::vector<int> keep = g_group.shown;
      // Looks each unit up afresh instead of using the pointers collected above, because deleting
      // one selected unit may already have removed another.
      for (int id : ids) {
        EditorUnit* u = m_doc.find_unit(id);
        if (!u) continue;
        if (u->m_host == -1) {
          auto& level = m_doc.m_units_by_level[static_cast<std::size_t>(MapEditorDocument::level_class(u->m_level))];
          auto it = level.find(u->m_loc.key());
          const MapLoc square = u->m_loc;
          // The unit has to leave its level map, or its host's cargo in the branch below, before
          // it is deleted; otherwise the map would keep a dangling pointer and the host a dead id.
          if (it != level.end() && it->second == u) level.erase(it);
          m_doc.update_unit_mark(square);
        } else if (EditorUnit* host = m_doc.find_unit(u->m_host)) {
          auto at = std::find(host->m_cargo.begin(), host->m_cargo.end(), id);
          if (at != host->m_cargo.end()) host->m_cargo.erase(at);
        }
        m_doc.delete_units({id});
      }
      g_group.shown.clear();
      // Keeps the ids that still find a unit, in their old order, so anything that vanished along
      // with a selected unit drops out of the list too.
      for (int id : keep)
        if (m_doc.find_unit(id)) g_group.shown.push_back(id);
      fill_group_rows();
      rebuild_map();
      return;
    }
    default: return;
  }
  // Refreshes all rows and not just the selected ones: owner and level changes reach whole trees,
  // and a new name also shows in the "Parent" column of carried units.
  refresh_group_rows();
}
