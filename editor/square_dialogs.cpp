/*
 * Runs the dialogs for one map square, m_popup_square: its resource value, its label, and the
 * units standing on it with their cargo. The first two write to the document when OK is pressed,
 * while the units dialog changes the selected unit with each edit. Its tree is filled by
 * fill_square_unit_tree and its fields by show_square_unit_details; both go by m_square_unit, the
 * id of the selected unit or -1. m_filling_square_tree is set while either of them writes
 * controls, so that the notices this causes are not taken for the user's edits.
 */
#include "editor/square_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "settings/unit_type.h"
#include "settings/util.h"
#include "shell/client_base.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;
constexpr unsigned kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr unsigned kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr std::size_t kMaxText = 10000;

constexpr DialogControl kResourceControls[] = {
    {"Static", IDC_SQ_RESOURCE_TEXT, 8, 8, 154, 10, SS_CENTER, ""},
    {"Edit", IDC_SQ_RESOURCE, 55, 22, 60, 12, ES_NUMBER | ES_CENTER | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDOK, 25, 42, 50, 14, kButton, ""},
    {"Button", IDCANCEL, 95, 42, 50, 14, kButton, ""},
};
// The two texts set when the dialog opens, title included, depend on whether the square already
// has a label.
constexpr DialogControl kLabelControls[] = {
    {"Edit", IDC_SQ_LABEL, 10, 10, 150, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDOK, 25, 32, 50, 14, kButton, ""},
    {"Button", IDCANCEL, 95, 32, 50, 14, kButton, ""},
};
constexpr DialogControl kUnitControls[] = {
    {"SysTreeView32", IDC_SQ_UNIT_TREE, 6, 6, 130, 150,
     TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {"Static", IDC_SQ_LOCATION, 142, 6, 142, 10, SS_CENTER, ""},
    {"Static", IDC_SQ_OWNER_LABEL, 142, 24, 50, 10, SS_LEFT, ""},
    {"ComboBox", IDC_SQ_OWNER, 196, 22, 88, 80, kDrop, ""},
    {"Static", IDC_SQ_NAME_LABEL, 142, 42, 50, 10, SS_LEFT, ""},
    {"Edit", IDC_SQ_NAME, 196, 40, 88, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Static", IDC_SQ_EFFICIENCY_LABEL, 142, 60, 50, 10, SS_LEFT, ""},
    {"Edit", IDC_SQ_EFFICIENCY, 196, 58, 40, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {"Static", IDC_SQ_SPECIALTY_LABEL, 142, 78, 50, 10, SS_LEFT, ""},
    {"ComboBox", IDC_SQ_SPECIALTY, 196, 76, 88, 90, kDrop, ""},
    {"Button", IDC_SQ_CAPITAL, 142, 96, 70, 12, BS_AUTOCHECKBOX | WS_TABSTOP, ""},
    {"Button", IDC_SQ_IMPORTANT, 214, 96, 70, 12, BS_AUTOCHECKBOX | WS_TABSTOP, ""},
    {"Button", IDC_SQ_DELETE, 152, 122, 122, 14, kButton, ""},
    {"Button", IDC_SQ_CLOSE, 152, 142, 122, 14, kButton, ""},
};

constexpr DialogTemplate kSquareTemplates[] = {
    {IDD_EDIT_RESOURCE, 170, 62, "Arial Bold", 10, kPopup, "Editing Resources", kResourceControls},
    {IDD_EDIT_LABEL, 170, 52, "Arial Bold", 10, kPopup, "Editing Label", kLabelControls},
    {IDD_SQUARE_UNITS, 292, 162, "Arial Bold", 10, kPopup, "Editing Units", kUnitControls},
};


std::string capped(const std::string& text) { return text.substr(0, kMaxText); }

// Uses the packed key of the square as index into m_resources. OK writes the entry whatever the
// value, so a square that had none gets one, while Cancel leaves the map untouched.
LResult resource_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  if (!g_map_editor) return 0;
  MapEditorDocument& doc = g_map_editor->document();
  const int32_t key = g_map_editor->popup_square().key();
  if (msg == WM_INITDIALOG) {
    set_window_text(d, "Editing Resources");
    set_dialog_item_text(d, IDC_SQ_RESOURCE_TEXT, "Please enter the new resource value");
    // The count test comes first because operator[] would insert an entry for a square that is
    // merely looked at.
    set_dialog_item_int(d, IDC_SQ_RESOURCE, doc.m_resources.count(key) ? doc.m_resources[key] : 0);
    set_dialog_item_text(d, IDOK, "Ok");
    set_dialog_item_text(d, IDCANCEL, "Cancel");
    set_focus(dialog_item(d, IDC_SQ_RESOURCE));
    // Zero tells the dialog manager that the focus has been set here; 1 would move it to the first
    // tab stop.
    return 0;
  }
  if (msg == WM_COMMAND) {
    const int id = static_cast<int>(low_word(wp));
    if (id == IDOK) {
      doc.m_resources[key] = parse_decimal(capped(dialog_item_text(d, IDC_SQ_RESOURCE)).c_str());
      end_dialog(d, IDOK);
    } else if (id == IDCANCEL) {
      end_dialog(d, IDCANCEL);
    }
  }
  return 0;
}

LResult label_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  if (!g_map_editor) return 0;
  MapEditorDocument& doc = g_map_editor->document();
  const int32_t key = g_map_editor->popup_square().key();
  if (msg == WM_INITDIALOG) {
    auto it = doc.m_labels.find(key);
    set_window_text(d, it != doc.m_labels.end() ? "Editing Label" : "Adding Label");
    set_dialog_item_text(d, IDC_SQ_LABEL, it != doc.m_labels.end() ? it->second : "");
    set_dialog_item_text(d, IDOK, "Save");
    set_dialog_item_text(d, IDCANCEL, "Close");
    set_focus(dialog_item(d, IDC_SQ_LABEL));
    return 0;
  }
  if (msg == WM_COMMAND) {
    const int id = static_cast<int>(low_word(wp));
    if (id == IDOK) {
      // The entry is written even when the text is empty, and the dialog then opens as "Editing
      // Label" the next time.
      doc.m_labels[key] = capped(dialog_item_text(d, IDC_SQ_LABEL));
      end_dialog(d, IDOK);
    } else if (id == IDCANCEL) {
      end_dialog(d, IDCANCEL);
    }
  }
  return 0;
}

// The dialog needs a plain function, so this one passes the messages on to the member that holds
// the state.
LResult units_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  return g_map_editor ? g_map_editor->square_units_proc(d, msg, wp, lp) : 0;
}

}  // namespace

void register_square_dialog_templates() {
  // Hands over addresses of the table's own entries, which last as long as the program.
  for (const DialogTemplate& t : kSquareTemplates) register_dialog_template(&t);
}

void MapEditor::edit_resource() {
  show_modal_dialog_plain(IDD_EDIT_RESOURCE, g_main_window, resource_proc);
  redraw_square(m_popup_square);
}

void MapEditor::edit_label() {
  show_modal_dialog_plain(IDD_EDIT_LABEL, g_main_window, label_proc);
  redraw_map();
}

// Everything after the modal call runs once the dialog is closed. The square is redrawn then,
// whichever way it was closed, because edits have been made along the way.
void MapEditor::edit_square_units() {
  show_modal_dialog_plain(IDD_SQUARE_UNITS, g_main_window, units_proc);
  m_square_unit = -1;
  if (g_main_window) set_focus(g_main_window);
  redraw_square(m_popup_square);
}

// Draws the unit as the map shows it on a grey square and returns a bitmap that the caller has to
// delete. Without a unit picture for this zoom the plain grey square is returned.
Hgdi MapEditor::unit_icon_bitmap(const EditorUnit& unit, int size) {
  Hgdi picture = create_bitmap(size, size);
  Hdc mem = create_compatible_dc();
  Hgdi old = select_object(mem, picture);
  Hgdi back = create_solid_brush(rgb(128, 128, 128));
  fill_rect(mem, {0, 0, size, size}, back);
  delete_object(back);
  MapViewInfo info;
  describe_map(info);
  // Set after describe_map, so that the icon size replaces the size filled in for the map.
  info.square_size = size;
  const int z = zoom_index(size);
  if (m_unit_master[z]) {
    UnitIconKey key;
    key.type = unit.m_type;
    key.owner = unit.m_owner;
    key.marker_a = unit.m_flag_a;
    key.marker_b = unit.m_flag_b;
    key.efficiency = unit.m_efficiency;
    // Cargo, even a single unit, gives the icon its loaded mark.
    key.flags = unit.m_cargo.empty() ? 0 : int{ICON_LOADED};
    // Looks for the owner's colour, then for the entry under -1, and falls back to grey when
    // neither exists.
    auto colour = [&](const std::map<int, SeatColor>& colours) {
      auto it = colours.find(unit.m_owner);
      if (it == colours.end()) it = colours.find(-1);
      return it == colours.end() ? rgb(128, 128, 128) : rgb(it->second.red, it->second.green, it->second.blue);
    };
    draw_unit_image(key, 0, 0, mem, mem, m_unit_master[z], size, false, colour(m_doc.m_primary_colours),
                    colour(m_doc.m_secondary_colours), SCR_VW_GRND, m_icon_sets, info);
  }
  // The bitmap has to be out of the device context before it is given away, since GDI does not let
  // a bitmap be used in two contexts at once.
  select_object(mem, old);
  delete_dc(mem);
  return picture;
}

// Adds one tree item for each unit and calls itself for its cargo, so a carried unit appears under
// its carrier to whatever depth. The item holds the unit's id, not a pointer, so an item that
// outlives its unit is found out by a failed lookup.
void MapEditor::add_unit_tree_items(Hwnd tree, Htreeitem parent, const std::vector<EditorUnit*>& units) {
  for (EditorUnit* unit : units) {
    // Has to be the same size as the one fill_square_unit_tree gives the image list.
    const int size = std::max(1, m_square_size);
    Hgdi icon = unit_icon_bitmap(*unit, size);
    const int image = image_list_add(m_square_units_images, icon);
    // unit_icon_bitmap leaves the bitmap to its caller; without this, one would leak for each unit
    // at each refill.
    delete_object(icon);
    TreeInsert insert;
    insert.parent = parent;
    // The name is asked for through TVN_GETDISPINFO when the item is drawn, so a changed name
    // needs a repaint and no refill.
    insert.text_callback = true;
    insert.image = insert.selected_image = image;
    insert.data = unit->m_id;
    Htreeitem item = tree_insert(tree, insert);
    std::vector<EditorUnit*> cargo;
    for (int id : unit->m_cargo)
      if (EditorUnit* c = m_doc.find_unit(id)) cargo.push_back(c);
    if (!cargo.empty()) {
      add_unit_tree_items(tree, item, cargo);
      // Comes after the children are in, since a tree item without children cannot be expanded.
      tree_expand(tree, item, TVE_EXPAND);
    }
    // With no unit selected, the first root unit becomes the selection. Cargo is inserted before
    // this line is reached, and the TVI_ROOT test keeps it from taking that place.
    if (m_square_unit < 0 && parent == TVI_ROOT && unit == units.front()) m_square_unit = unit->m_id;
    if (unit->m_id == m_square_unit) tree_select(tree, item);
  }
}

// Rebuilds tree and image list from the document. With reset the first unit is selected; without
// it m_square_unit is kept, so the same unit is selected again after its icon has changed.
void MapEditor::fill_square_unit_tree(Hwnd d, bool reset) {
  Hwnd tree = dialog_item(d, IDC_SQ_UNIT_TREE);
  m_filling_square_tree = true;
  tree_delete_all(tree);
  if (m_square_units_images) image_list_destroy(m_square_units_images);
  if (reset) m_square_unit = -1;
  const int size = std::max(1, m_square_size);
  m_square_units_images = image_list_create(size, size);
  tree_set_image_list(tree, m_square_units_images);
  std::vector<EditorUnit*> units;
  // The order of the levels is the order of the root items, from the highest level down, with at
  // most one uncarried unit for each.
  for (int level : {LEVEL_ORBITAL, LEVEL_OVERFLIGHT, LEVEL_GROUND, LEVEL_SUB_GROUND})
    if (EditorUnit* u = m_doc.find_square_unit(m_popup_square, level)) units.push_back(u);
  if (!units.empty()) add_unit_tree_items(tree, TVI_ROOT, units);
  m_filling_square_tree = false;
}

// Copies the selected unit into the fields and leaves them as they are when the id finds no unit.
// The flag is a plain bool that is cleared at the end, so this must not be called from inside the
// tree fill, which still needs it set.
void MapEditor::show_square_unit_details(Hwnd d) {
  EditorUnit* u = m_doc.find_unit(m_square_unit);
  if (!u) return;
  m_filling_square_tree = true;
  char text[128];
  std::snprintf(text, sizeof text, "Location [ %d, %d ] Level: %s", u->m_loc.x, u->m_loc.y, level_name(u->m_level));
  set_dialog_item_text(d, IDC_SQ_LOCATION, text);
  // Row 0 is the neutral player, so owner -1 selects row 0 and owner 2 selects row 3.
  combo_set_cur_sel(dialog_item(d, IDC_SQ_OWNER), u->m_owner + 1);
  set_dialog_item_text(d, IDC_SQ_NAME, u->m_name);
  const UnitType* type = u->m_unit_type;
  // A unit without a type counts as neither, and its efficiency, specialty and check boxes are
  // hidden.
  const bool producer = type && type->is_producer, city = type && type->is_city_type;
  for (int id : {static_cast<int>(IDC_SQ_EFFICIENCY_LABEL), static_cast<int>(IDC_SQ_SPECIALTY_LABEL),
                 static_cast<int>(IDC_SQ_EFFICIENCY), static_cast<int>(IDC_SQ_SPECIALTY)})
    show_window(dialog_item(d, id), producer ? SW_SHOW : SW_HIDE);
  if (producer) {
    set_dialog_item_int(d, IDC_SQ_EFFICIENCY, u->m_efficiency);
    Hwnd list = dialog_item(d, IDC_SQ_SPECIALTY);
    // Cleared first, so a specialty that matches no row shows as blank instead of the previous
    // unit's choice.
    combo_set_cur_sel(list, -1);
    // Compares the low 16 bits, so that -1 and 0xFFFF both find the "No Specialty" row.
    for (int row = 0; row < combo_count(list); ++row)
      if (static_cast<uint16_t>(combo_item_data(list, row)) == static_cast<uint16_t>(u->m_specialty.Value()))
        combo_set_cur_sel(list, row);
  }
  for (int id : {IDC_SQ_CAPITAL, IDC_SQ_IMPORTANT}) show_window(dialog_item(d, id), city ? SW_SHOW : SW_HIDE);
  if (city) {
    check_dialog_button(d, IDC_SQ_CAPITAL, u->m_flag_a ? BST_CHECKED : BST_UNCHECKED);
    check_dialog_button(d, IDC_SQ_IMPORTANT, u->m_flag_b ? BST_CHECKED : BST_UNCHECKED);
  }
  m_filling_square_tree = false;
}

// Takes the image list away from the tree before destroying it, as the tree would otherwise still
// draw from it. The pointer is cleared so that the next fill does not destroy the same list again.
void MapEditor::close_square_units(Hwnd d) {
  m_square_unit = -1;
  if (m_square_units_images) {
    tree_set_image_list(dialog_item(d, IDC_SQ_UNIT_TREE), nullptr);
    image_list_destroy(m_square_units_images);
    m_square_units_images = nullptr;
  }
  end_dialog(d, IDOK);
}

LResult MapEditor::square_units_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      m_square_unit = -1;
      char text[96];
      std::snprintf(text, sizeof text, "Editing Units at [ %d, %d ]", m_popup_square.x, m_popup_square.y);
      set_window_text(d, text);
      static const std::pair<int, const char*> texts[] = {
          {IDC_SQ_OWNER_LABEL, "Owner:"}, {IDC_SQ_NAME_LABEL, "Name:"}, {IDC_SQ_EFFICIENCY_LABEL, "Efficiency:"},
          {IDC_SQ_SPECIALTY_LABEL, "Prod Spec:"}, {IDC_SQ_CAPITAL, "Is Capital:"},
          {IDC_SQ_IMPORTANT, "Is Important:"}, {IDC_SQ_DELETE, "Delete Selected"}, {IDC_SQ_CLOSE, "Close Window"}};
      for (const auto& [id, t] : texts) set_dialog_item_text(d, id, t);
      Hwnd owners = dialog_item(d, IDC_SQ_OWNER);
      combo_add_string(owners, "Neutral Player");
      // Owner rows carry the player number as data: -1 in row 0, then i in row i + 1, the layout
      // that show_square_unit_details counts on.
      combo_set_item_data(owners, 0, static_cast<LParam>(-1));
      for (int i = 0; i < static_cast<int>(m_doc.m_players.size()); ++i) {
        std::snprintf(text, sizeof text, "%s # %d", "Player", i + 1);
        combo_set_item_data(owners, combo_add_string(owners, text), i);
      }
      Hwnd specialties = dialog_item(d, IDC_SQ_SPECIALTY);
      combo_set_item_data(specialties, combo_add_string(specialties, "No Specialty"), 0xFFFF);
      if (m_doc.m_unit_db)
        for (const UnitType* type : m_doc.m_unit_db->types) {
          // The type's id is two characters packed into 16 bits, the first in the high byte:
          // 0x4142 is listed as "[AB]-" and the short name.
          const uint16_t v = static_cast<uint16_t>(type->basic_id.Value());
          std::snprintf(text, sizeof text, "[%c%c]-%s", static_cast<char>(v >> 8), static_cast<char>(v & 0xFF),
                        type->short_name ? type->short_name : "");
          combo_set_item_data(specialties, combo_add_string(specialties, text), v);
        }
      // The fill comes first because it picks the unit whose details are shown next. On a square
      // without units the details are skipped.
      fill_square_unit_tree(d, true);
      show_square_unit_details(d);
      return 1;
    }
    case WM_CLOSE: close_square_units(d); return 1;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NotifyHeader*>(lp);
      if (!header || static_cast<int>(header->id) != IDC_SQ_UNIT_TREE) return 0;
      // Answers with the name as it is now, cut to the buffer, or with empty text when the unit no
      // longer exists.
      if (header->code == TVN_GETDISPINFO) {
        auto* info = reinterpret_cast<NotifyDispInfo*>(lp);
        const EditorUnit* u = m_doc.find_unit(static_cast<int>(info->item_data));
        std::snprintf(info->text, sizeof info->text, "%s", u ? u->m_name.c_str() : "");
      } else if (header->code == TVN_SELCHANGED && !m_filling_square_tree) {
        const auto* change = reinterpret_cast<const NotifyTreeView*>(lp);
        if (m_doc.find_unit(static_cast<int>(change->item_data))) {
          m_square_unit = static_cast<int>(change->item_data);
          show_square_unit_details(d);
          invalidate(header->from, nullptr, true);
        }
      }
      return 0;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(low_word(wp));
      const unsigned code = high_word(wp);
      // Tested before the unit lookup, so the dialog can be closed when no unit is selected.
      if (id == IDC_SQ_CLOSE || id == IDOK || id == IDCANCEL) {
        close_square_units(d);
        return 0;
      }
      EditorUnit* u = m_doc.find_unit(m_square_unit);
      if (!u || m_filling_square_tree) return 0;
      if (id == IDC_SQ_OWNER && code == CBN_SELCHANGE) {
        Hwnd list = dialog_item(d, IDC_SQ_OWNER);
        const int row = combo_cur_sel(list);
        if (row < 0) return 0;
        // Starts at the outermost carrier, so choosing an owner for a carried unit applies from
        // its carrier down and does not split the load between players.
        m_doc.set_tree_owner(*m_doc.top_host(*u), static_cast<int>(combo_item_data(list, row)));
        // The icons are drawn in the owner's colours, so they have to be made anew.
        fill_square_unit_tree(d, false);
      } else if (id == IDC_SQ_NAME && code == EN_CHANGE) {
        u->m_name = capped(dialog_item_text(d, IDC_SQ_NAME));
        // A repaint is enough, because the tree asks for the names again.
        invalidate(dialog_item(d, IDC_SQ_UNIT_TREE), nullptr, true);
      } else if (id == IDC_SQ_EFFICIENCY && code == EN_CHANGE) {
        u->m_efficiency = parse_decimal(dialog_item_text(d, IDC_SQ_EFFICIENCY).c_str());
      } else if (id == IDC_SQ_SPECIALTY && code == CBN_SELCHANGE) {
        Hwnd list = dialog_item(d, IDC_SQ_SPECIALTY);
        const int row = combo_cur_sel(list);
        if (row >= 0) u->m_specialty = BasicId(static_cast<int>(combo_item_data(list, row)));
      } else if (id == IDC_SQ_CAPITAL || id == IDC_SQ_IMPORTANT) {
        (id == IDC_SQ_CAPITAL ? u->m_flag_a : u->m_flag_b) = dialog_button_checked(d, id) == BST_CHECKED;
        // Both flags are part of the icon key, so the icons are rebuilt.
        fill_square_unit_tree(d, false);
      } else if (id == IDC_SQ_DELETE) {
        // The unit no longer exists after this call, so u must not be used below it.
        delete_square_unit(d, *u);
      }
      return 0;
    }
  }
  return 0;
}

// Removes the unit with its cargo, takes it out of the place that refers to it, and then shows the
// next unit or closes the dialog when the square is empty.
void MapEditor::delete_square_unit(Hwnd d, EditorUnit& u) {
  // Square and id are copied because u is gone before the last steps need the square, and the
  // erase must not read its key from the unit it destroys.
  const MapLoc square = u.m_loc;
  const int id = u.m_id;
  // Passes a copy of the cargo list, so that deleting the cargo cannot change the list being
  // worked through.
  m_doc.delete_units(std::vector<int>(u.m_cargo));
  // A host of -1 means the unit stands on the map itself and is listed by level and square;
  // otherwise its id is in the host's cargo.
  if (u.m_host == -1) {
    auto& level = m_doc.m_units_by_level[static_cast<std::size_t>(MapEditorDocument::level_class(u.m_level))];
    auto it = level.find(square.key());
    // The entry is erased only if it points to this unit, so another unit registered there stays.
    if (it != level.end() && it->second == &u) level.erase(it);
  } else if (EditorUnit* host = m_doc.find_unit(u.m_host)) {
    auto& cargo = host->m_cargo;
    cargo.erase(std::remove(cargo.begin(), cargo.end(), u.m_id), cargo.end());
  }
  m_doc.m_units.erase(id);
  m_square_unit = -1;
  // Runs after the erase, so that the mark reflects the units that are left.
  m_doc.update_unit_mark(square);
  fill_square_unit_tree(d, true);
  // The refill selects the first unit left, so a failed lookup here means that the square is
  // empty.
  if (m_doc.find_unit(m_square_unit)) {
    show_square_unit_details(d);
    return;
  }
  close_square_units(d);
  redraw_square(square);
}
