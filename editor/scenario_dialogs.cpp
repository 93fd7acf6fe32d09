/*
 * Keeps the scenario's list of treaties and runs three modal dialogs: choosing a player to switch
 * with, editing the description, and making or deleting treaties. The dialog procedures are free
 * functions that reach the document through g_map_editor and do nothing of their own when there is
 * none. Treaty and description changes go into the document at once, so closing those dialogs
 * never undoes them; the switch dialog just returns a player number and leaves the change to its
 * caller. The templates have to be registered before a dialog is shown.
 */
#include "editor/scenario_dialogs.h"

#include <cstdio>

#include "editor/editor_document.h"
#include "settings/texts.h"

// Kinds 0 to 5 map to texts 440 to 445, so kind 3 reads text 443. The result is never null, which
// lets treaty_line pass it to %s.
const char* treaty_kind_name(int kind) {
  if (kind < 0 || kind > 5) return "";
  const char* name = get_text(440 + kind);
  return name ? name : "";
}

// Players may hold several treaties as long as the kinds differ. If 0 and 2 have kind 1, then 2
// and 0 with kind 1 is refused, but 2 and 0 with kind 3 is added. A combo box without a selection
// gives -1, which the range test refuses as well.
bool make_treaty(MapEditorDocument& doc, int a, int b, int kind) {
  const int players = static_cast<int>(doc.m_players.size());
  if (a < 0 || b < 0 || a >= players || b >= players || a == b || kind < 0 || kind > 5) return false;
  for (const TreatyRecord& t : doc.m_alliances)
    if (t.m_treaty_kind == kind &&
        ((t.m_player_a == a && t.m_player_b == b) || (t.m_player_a == b && t.m_player_b == a)))
      return false;
  doc.m_alliances.push_back(TreatyRecord{a, b, kind});
  return true;
}

// Later treaties move down one place, so indexes taken before the call no longer fit. An index of
// -1, from a list without a selection, is refused.
bool delete_treaty(MapEditorDocument& doc, int index) {
  if (index < 0 || index >= static_cast<int>(doc.m_alliances.size())) return false;
  doc.m_alliances.erase(doc.m_alliances.begin() + index);
  return true;
}

// Numbers are shown from one: players 0 and 2 read "Ply # 1 / Ply # 3". An index out of range
// gives an empty line, and a long one is cut after 95 characters.
std::string treaty_line(const MapEditorDocument& doc, int index) {
  if (index < 0 || index >= static_cast<int>(doc.m_alliances.size())) return "";
  const TreatyRecord& t = doc.m_alliances[static_cast<std::size_t>(index)];
  char text[96];
  std::snprintf(text, sizeof text, "Ply # %d / Ply # %d -> [%s] ", t.m_player_a + 1, t.m_player_b + 1,
                treaty_kind_name(t.m_treaty_kind));
  return text;
}

// ---- dialogs 186, 187 and 191

#include "editor/map_editor.h"
#include "editor/new_map.h"
#include "editor/players_page.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/messages.h"
#include "platform/gui/window.h"
#include "shell/dialog_toolkit.h"
#include "shell/program.h"

using namespace plat;

namespace {

constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;
constexpr unsigned kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr unsigned kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Captions are empty here because the dialog procedures set them in WM_INITDIALOG. A ComboBox
// height includes the dropped list, so 70 may reach past the controls below it and even past the
// dialog's edge.
constexpr DialogControl kSwitchControls[] = {
    {"Static", IDC_SWITCH_TEXT, 10, 10, 160, 10, SS_CENTER, ""},
    {"ComboBox", IDC_SWITCH_LIST, 45, 26, 90, 70, kDrop, ""},
    {"Button", IDOK, 30, 48, 50, 14, kButton, ""},
    {"Button", IDCANCEL, 100, 48, 50, 14, kButton, ""},
};
constexpr DialogControl kDescriptionControls[] = {
    {"Edit", IDC_DESCRIPTION_TEXT, 14, 10, 328, 159,
     ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP,
     ""},
    {"Button", IDOK, 153, 176, 50, 14, kButton, ""},
};
constexpr DialogControl kAllianceControls[] = {
    {"Static", IDC_AL_CURRENT_LABEL, 10, 6, 181, 8, SS_CENTER, ""},
    {"ListBox", IDC_AL_LIST, 8, 20, 188, 162, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_AL_DELETE, 11, 187, 183, 14, kButton, ""},
    {"Button", IDC_AL_NEW_GROUP, 205, 19, 117, 159, BS_GROUPBOX, ""},
    {"Static", IDC_AL_TYPE_LABEL, 215, 34, 101, 8, SS_CENTER, ""},
    {"ComboBox", IDC_AL_TYPE, 215, 45, 101, 112, kDrop, ""},
    {"Static", IDC_AL_FIRST_LABEL, 215, 73, 101, 8, SS_CENTER, ""},
    {"ComboBox", IDC_AL_FIRST, 215, 84, 101, 70, kDrop, ""},
    {"Static", IDC_AL_SECOND_LABEL, 215, 110, 101, 8, SS_CENTER, ""},
    {"ComboBox", IDC_AL_SECOND, 215, 121, 101, 70, kDrop, ""},
    {"Button", IDC_AL_MAKE, 215, 151, 101, 12, kButton, ""},
    {"Button", IDOK, 208, 187, 114, 14, kButton, ""},
};

constexpr DialogTemplate kScenarioTemplates[] = {
    {IDD_SWITCH_PLAYER, 180, 70, "Arial Bold", 10, kPopup, "Player Switching", kSwitchControls},
    {IDD_DESCRIPTION, 356, 198, "Arial Bold", 10, kPopup, "Scenario Description", kDescriptionControls},
    {IDD_ALLIANCES, 331, 210, "Arial Bold", 10, kPopup, "Alliances", kAllianceControls},
};


// The player who is switching, zero-based; choose_switch_partner sets it before the dialog opens,
// as WM_INITDIALOG reads it.
int g_switch_from = -1;

// Ends with the chosen player's zero-based number, or -1 on Cancel or without a selection.
LResult switch_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  MapEditorDocument* doc = g_map_editor ? &g_map_editor->document() : nullptr;
  if (msg == WM_INITDIALOG && doc) {
    char text[96];
    std::snprintf(text, sizeof text, "%s # %d?", "Who switches with Player", g_switch_from + 1);
    set_dialog_item_text(d, IDC_SWITCH_TEXT, text);
    set_dialog_item_text(d, IDOK, "Set");
    set_dialog_item_text(d, IDCANCEL, "Cancel");
    Hwnd list = dialog_item(d, IDC_SWITCH_LIST);
    for (int i = 0; i < static_cast<int>(doc->m_players.size()); ++i) {
      if (i == g_switch_from) continue;
      std::snprintf(text, sizeof text, "%s # %d", "Player", i + 1);
      const int row = combo_add_string(list, text);
      // Rows and player numbers differ because the switching player is left out. With three
      // players and player 1 switching, row 1 is player 2, so the number travels as item data.
      combo_set_item_data(list, row, i);
    }
    combo_set_cur_sel(list, 0);
    return 1;
  }
  if (msg == WM_COMMAND) {
    const int id = static_cast<int>(low_word(wp));
    if (id == IDOK) {
      Hwnd list = dialog_item(d, IDC_SWITCH_LIST);
      const int row = combo_cur_sel(list);
      end_dialog(d, row < 0 ? -1 : combo_item_data(list, row));
    } else if (id == IDCANCEL) {
      end_dialog(d, -1);
    }
  }
  return 0;
}

// Set while WM_INITDIALOG loads the edit, so that a change notice from this is not stored back
// into the document.
bool g_description_filling = false;

LResult description_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  MapEditorDocument* doc = g_map_editor ? &g_map_editor->document() : nullptr;
  if (msg == WM_INITDIALOG && doc) {
    g_description_filling = true;
    set_dialog_item_text(d, IDC_DESCRIPTION_TEXT, doc->m_description);
    g_description_filling = false;
    set_dialog_item_text(d, IDOK, "Done");
    return 1;
  }
  if (msg == WM_COMMAND && doc) {
    const int id = static_cast<int>(low_word(wp));
    if (id == IDC_DESCRIPTION_TEXT && high_word(wp) == EN_CHANGE && !g_description_filling) {
      // Stored at each change, so OK and Cancel both merely close. Text past kMaxDescription is
      // cut from what is stored, not from the edit.
      doc->m_description = dialog_item_text(d, IDC_DESCRIPTION_TEXT).substr(0, kMaxDescription);
    } else if (id == IDOK || id == IDCANCEL) {
      end_dialog(d, 0);
    }
  }
  return 0;
}

// Adds the lines in the order of m_alliances to a list box without a sort style, so a row number
// is also the treaty's index. Deleting relies on this.
void fill_treaty_list(Hwnd d, const MapEditorDocument& doc) {
  Hwnd list = dialog_item(d, IDC_AL_LIST);
  list_box_reset(list);
  for (int i = 0; i < static_cast<int>(doc.m_alliances.size()); ++i) list_box_add_string(list, treaty_line(doc, i));
}

LResult alliances_proc(Hwnd d, unsigned msg, WParam wp, LParam lp) {
  if (LResult r = editor_dialog_prelude(d, msg, wp, lp)) return r;
  MapEditorDocument* doc = g_map_editor ? &g_map_editor->document() : nullptr;
  if (!doc) return 0;
  if (msg == WM_INITDIALOG) {
    static const std::pair<int, const char*> texts[] = {
        {IDC_AL_CURRENT_LABEL, "Current Treaties"}, {IDC_AL_DELETE, "Delete Selected"},
        {IDC_AL_NEW_GROUP, "New Treaties"}, {IDC_AL_TYPE_LABEL, "Type"}, {IDC_AL_FIRST_LABEL, "First Party"},
        {IDC_AL_SECOND_LABEL, "Second Party"}, {IDC_AL_MAKE, "Make Treaty"}, {IDOK, "Close Window"}};
    for (const auto& [id, text] : texts) set_dialog_item_text(d, id, text);
    for (int id : {IDC_AL_FIRST, IDC_AL_SECOND}) {
      Hwnd list = dialog_item(d, id);
      for (int i = 0; i < static_cast<int>(doc->m_players.size()); ++i)
        combo_add_string(list, "Ply # " + std::to_string(i + 1));
    }
    // The two parties start out different, as make_treaty refuses a player paired with himself;
    // edit_alliances sees to it that row 1 exists.
    combo_set_cur_sel(dialog_item(d, IDC_AL_FIRST), 0);
    combo_set_cur_sel(dialog_item(d, IDC_AL_SECOND), 1);
    Hwnd kinds = dialog_item(d, IDC_AL_TYPE);
    for (int k = 0; k < 6; ++k) combo_add_string(kinds, treaty_kind_name(k));
    combo_set_cur_sel(kinds, 0);
    fill_treaty_list(d, *doc);
    return 1;
  }
  if (msg == WM_COMMAND) {
    const int id = static_cast<int>(low_word(wp));
    // "Make Treaty" has the id Escape sends; Escape comes from no control and closes.
    if (id == IDC_AL_MAKE && lp == 0) {
      end_dialog(d, 0);
    } else if (id == IDC_AL_MAKE) {
      // These combo boxes are filled in order and unsorted, so the rows serve directly as player
      // numbers and treaty kind.
      const int a = combo_cur_sel(dialog_item(d, IDC_AL_FIRST)), b = combo_cur_sel(dialog_item(d, IDC_AL_SECOND));
      const int k = combo_cur_sel(dialog_item(d, IDC_AL_TYPE));
      // A refused treaty leaves the list as it is. An accepted one is last in the document, so its
      // row goes in at size - 1 and the others keep their selection.
      if (make_treaty(*doc, a, b, k)) {
        const int index = static_cast<int>(doc->m_alliances.size()) - 1;
        list_box_insert_string(dialog_item(d, IDC_AL_LIST), index, treaty_line(*doc, index));
      }
    } else if (id == IDC_AL_DELETE) {
      // Refilled in full because the rows after the deleted one have moved up.
      if (delete_treaty(*doc, list_box_cur_sel(dialog_item(d, IDC_AL_LIST)))) fill_treaty_list(d, *doc);
    } else if (id == IDOK || id == IDCANCEL) {
      end_dialog(d, 0);
    }
  }
  return 0;
}

}  // namespace

void register_scenario_dialog_templates() {
  // Registers the address of each entry, so the table needs static storage; a local copy would be
  // gone after the return.
  for (const DialogTemplate& t : kScenarioTemplates) register_dialog_template(&t);
}

// Blocks until the dialog closes, which is why one global is enough to pass the player in.
int MapEditor::choose_switch_partner(int player) {
  g_switch_from = player;
  return static_cast<int>(show_modal_dialog(IDD_SWITCH_PLAYER, g_main_window, switch_proc, 0));
}

// The result is not read, as description_proc has already written the text.
void MapEditor::edit_description() { show_modal_dialog(IDD_DESCRIPTION, g_main_window, description_proc, 0); }

void MapEditor::edit_alliances() {
  if (m_doc.m_players.size() < 2) {
    ask("You need at least two parties to start adding alliances", "", MB_OK);
    return;
  }
  show_modal_dialog(IDD_ALLIANCES, g_main_window, alliances_proc, 0);
}
