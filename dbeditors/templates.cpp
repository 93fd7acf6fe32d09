// The dialog templates of the database editors. The pads' positions are those of
// their 320 by 240 layout grids, which the pad stretches over the main window.
#include "dbeditors/templates.h"

#include "dbeditors/entry_editor.h"
#include "dbeditors/list_pad.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"

using namespace plat;

namespace {

// Pads are child windows placed inside a parent, so they have no caption or frame. WS_CHILD and
// WS_POPUP exclude each other, which is why the dialogs have a style of their own.
constexpr unsigned kPadStyle = WS_CHILD;
constexpr unsigned kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// An owner-drawn button does not paint itself: its dialog gets WM_DRAWITEM and must draw it. In
// Win32 the owner-draw, check box and group box styles are values of one type field, not separate
// flags, so adding BS_AUTOCHECKBOX to kButton would not give a check box.
constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;
// LVS_SHOWSELALWAYS keeps the chosen row marked after the focus moves to a button, so the user
// still sees which row a click on Open or Delete concerns.
constexpr unsigned kList = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
// A drop-down list accepts no typed text, so the selection is either an existing row or none.
constexpr unsigned kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// ES_NUMBER stops the user from typing a minus sign or a decimal point, but the field can still be
// left blank, so code reading it must cope with that.
constexpr unsigned kNumber = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr unsigned kText = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// The automatic style toggles the mark on a click; the dialog only has to read the state.
constexpr unsigned kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;

// Each row gives window class, control id, x, y, width, height, style and text. The upper list and
// the lower list each have their own row of buttons. The lower list ends at 86 + 134 = 220 and its
// buttons fill 223 to 235, inside the height of 240. The pads share the IDC_PAD_ ids, so a
// renumbered id affects more than one of them.
constexpr DialogControl kUnitPad[] = {
    {"Static", IDC_PAD_FOLDER, 4, 3, 313, 8, SS_LEFT, ""},
    {"Static", IDC_PAD_SUB_CAPTION, 4, 14, 246, 8, SS_LEFT, ""},
    {"SysListView32", IDC_PAD_SUB_LIST, 4, 24, 246, 32, kList, ""},
    {"Button", IDC_PAD_NAME_GROUP, 253, 12, 63, 60, BS_GROUPBOX, ""},
    {"Edit", IDC_PAD_NAME, 255, 21, 58, 12, kText, ""},
    {"Button", IDC_PAD_BASIC_DATA, 258, 45, 53, 12, kButton, ""},
    {"Button", IDC_PAD_OPEN_SUB, 18, 59, 43, 12, kButton, ""},
    {"Button", IDC_PAD_DELETE_SUB, 75, 59, 43, 12, kButton, ""},
    {"Button", IDC_PAD_NEW_SUB, 135, 59, 43, 12, kButton, ""},
    {"Button", IDC_PAD_COPY_SUB, 193, 59, 43, 12, kButton, ""},
    {"Static", IDC_PAD_ENTRY_CAPTION, 4, 75, 313, 8, SS_LEFT, ""},
    {"SysListView32", IDC_PAD_ENTRY_LIST, 4, 86, 313, 134, kList, ""},
    {"Button", IDC_PAD_COLUMNS, 44, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_OPEN, 92, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_DELETE, 139, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_NEW, 186, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_COPY, 233, 223, 43, 12, kButton, ""},
};

// Here the upper list has no buttons of its own, so the ids ending in _SUB for open, delete, new
// and copy do not exist on this pad, nor does IDC_PAD_BASIC_DATA. Code shared between pads must
// not count on finding them.
constexpr DialogControl kTerrainPad[] = {
    {"Static", IDC_PAD_FOLDER, 4, 3, 313, 8, SS_LEFT, ""},
    {"Button", IDC_PAD_NAME_GROUP, 4, 12, 313, 22, BS_GROUPBOX, ""},
    {"Edit", IDC_PAD_NAME, 121, 19, 77, 12, kText, ""},
    {"Static", IDC_PAD_SUB_CAPTION, 4, 37, 313, 8, SS_LEFT, ""},
    {"SysListView32", IDC_PAD_SUB_LIST, 4, 49, 313, 78, kList, ""},
    {"SysListView32", IDC_PAD_ENTRY_LIST, 4, 129, 313, 89, kList, ""},
    {"Button", IDC_PAD_COLUMNS, 44, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_OPEN, 92, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_DELETE, 139, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_NEW, 186, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_COPY, 233, 223, 43, 12, kButton, ""},
};

// This pad has a single list, and its rows can be moved up and down but not opened, created or
// copied from here.
constexpr DialogControl kAiPad[] = {
    {"SysListView32", IDC_PAD_ENTRY_LIST, 4, 9, 313, 209, kList, ""},
    {"Button", IDC_PAD_COLUMNS, 44, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_MOVE_UP, 107, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_MOVE_DOWN, 170, 223, 43, 12, kButton, ""},
    {"Button", IDC_PAD_DELETE, 234, 222, 43, 12, kButton, ""},
};

// LVS_NOSORTHEADER makes the header ignore clicks, so a click there cannot be taken for a sort
// while the two move buttons set the order. The list and the move buttons have literal ids, which
// the code handling this dialog has to match.
constexpr DialogControl kColumnNames[] = {
    {"SysListView32", 1638, 8, 8, 150, 150, kList | LVS_NOSORTHEADER, ""},
    {"Button", 1642, 166, 8, 50, 14, kButton, "Move Up"},
    {"Button", 1643, 166, 26, 50, 14, kButton, "Move Down"},
    {"Button", IDOK, 166, 126, 50, 14, kButton, "Ok"},
    {"Button", IDCANCEL, 166, 144, 50, 14, kButton, "Cancel"},
};

// IDOK and IDCANCEL are the ids the Win32 dialog manager itself sends for Enter and Esc, so the
// keyboard reaches the same commands as the buttons.
constexpr DialogControl kDirectory[] = {
    {"Static", IDC_DIR_PROMPT, 10, 10, 166, 20, SS_LEFT, ""},
    {"Edit", IDC_DIR_NAME, 10, 34, 166, 12, kText, ""},
    {"Button", IDOK, 36, 64, 50, 14, kButton, ""},
    {"Button", IDCANCEL, 100, 64, 50, 14, kButton, ""},
};

// The text box is read-only and has no WS_TABSTOP, so Tab goes between the code field and the
// buttons only.
constexpr DialogControl kLockCode[] = {
    {"Edit", IDC_LOCK_TEXT, 10, 10, 192, 92, ES_MULTILINE | ES_READONLY | WS_BORDER, ""},
    {"Edit", IDC_LOCK_CODE, 56, 110, 100, 12, kNumber | ES_CENTER, ""},
    {"Button", IDOK, 40, 130, 60, 14, kButton, ""},
    {"Button", IDCANCEL, 112, 130, 60, 14, kButton, ""},
};

// Label n and field n sit at the same offset from their first ids, so both id ranges need nine
// consecutive values free. Numbers 0 to 4 fill the left column and 5 to 8 the right, 16 units
// apart: field 7 is in the third row on the right, its label at 34 + 2 * 16 = 66 and its edit two
// units higher at 64. The road field closes the right column under ids outside these ranges. The
// id -1 marks a label that code does not need to address.
constexpr DialogControl kBasicSettings[] = {
    {"Static", -1, 10, 12, 64, 8, SS_LEFT, "Database Name:"},
    {"Edit", IDC_BASIC_NAME, 76, 10, 134, 12, kText, ""},
    {"Static", IDC_BASIC_LABEL_FIRST + 0, 10, 34, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_FIRST + 0, 76, 32, 30, 12, kNumber, ""},
    {"Static", IDC_BASIC_LABEL_FIRST + 1, 10, 50, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_FIRST + 1, 76, 48, 30, 12, kNumber, ""},
    {"Static", IDC_BASIC_LABEL_FIRST + 2, 10, 66, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_FIRST + 2, 76, 64, 30, 12, kNumber, ""},
    {"Static", IDC_BASIC_LABEL_FIRST + 3, 10, 82, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_FIRST + 3, 76, 80, 30, 12, kNumber, ""},
    {"Static", IDC_BASIC_LABEL_FIRST + 4, 10, 98, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_FIRST + 4, 76, 96, 30, 12, kNumber, ""},
    {"Static", IDC_BASIC_LABEL_FIRST + 5, 114, 34, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_FIRST + 5, 180, 32, 30, 12, kNumber, ""},
    {"Static", IDC_BASIC_LABEL_FIRST + 6, 114, 50, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_FIRST + 6, 180, 48, 30, 12, kNumber, ""},
    {"Static", IDC_BASIC_LABEL_FIRST + 7, 114, 66, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_FIRST + 7, 180, 64, 30, 12, kNumber, ""},
    {"Static", IDC_BASIC_LABEL_FIRST + 8, 114, 82, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_FIRST + 8, 180, 80, 30, 12, kNumber, ""},
    {"Static", IDC_BASIC_ROAD_LABEL, 114, 98, 64, 8, SS_LEFT, ""},
    {"Edit", IDC_BASIC_ROAD, 180, 96, 30, 12, kNumber, ""},
    {"Button", IDOK, 85, 120, 50, 14, kButton, ""},
};

// Without LBS_NOTIFY a Win32 list box does not tell its dialog about clicks or double-clicks, so
// the chosen row has to be read when a button is pressed.
constexpr DialogControl kTerrainReference[] = {
    {"Static", IDC_REF_LABEL, 8, 6, 148, 10, SS_LEFT, ""},
    {"ListBox", IDC_REF_LIST, 8, 20, 148, 122, WS_BORDER | WS_VSCROLL | WS_TABSTOP, ""},
    {"Button", IDC_REF_LOAD, 24, 148, 50, 14, kButton, ""},
    {"Button", IDOK, 90, 148, 50, 14, kButton, ""},
};

// The attacker's controls fill the left group, x 6 to 156, and the defender's the right one, x 164
// to 314. In Win32 a combo box's height includes its dropped list: the one at y 34 with height 100
// reaches 134 only while open, so it does not collide with the field at 52. Lowering these heights
// to that of one row would leave no room for the list.
constexpr DialogControl kBattleOdds[] = {
    {"Button", IDC_BO_ATT_GROUP, 6, 4, 150, 160, BS_GROUPBOX, ""},
    {"ComboBox", IDC_BO_ATTACKER, 12, 16, 138, 120, kCombo, ""},
    {"Static", IDC_BO_LETTER_LABEL, 12, 36, 44, 8, SS_LEFT, ""},
    {"ComboBox", IDC_BO_LETTER, 58, 34, 92, 100, kCombo, ""},
    {"Static", IDC_BO_ATT_HANDICAP_LABEL, 12, 54, 44, 8, SS_LEFT, ""},
    {"Edit", IDC_BO_ATT_HANDICAP, 58, 52, 40, 12, kNumber, ""},
    {"Static", IDC_BO_ATT_READINESS_LABEL, 12, 72, 44, 8, SS_LEFT, ""},
    {"ComboBox", IDC_BO_ATT_READINESS, 58, 70, 92, 100, kCombo, ""},
    {"Button", IDC_BO_CRIPPLED, 12, 90, 100, 10, kCheck, ""},
    {"Button", IDC_BO_NEUTRAL, 12, 108, 98, 10, kCheck, ""},
    {"Edit", IDC_BO_NEUTRAL_HANDICAP, 112, 107, 38, 12, kNumber, ""},
    {"Button", IDC_BO_DEF_GROUP, 164, 4, 150, 160, BS_GROUPBOX, ""},
    {"ComboBox", IDC_BO_DEFENDER, 170, 16, 138, 120, kCombo, ""},
    {"Static", IDC_BO_DEF_HANDICAP_LABEL, 170, 36, 44, 8, SS_LEFT, ""},
    {"Edit", IDC_BO_DEF_HANDICAP, 216, 34, 40, 12, kNumber, ""},
    {"Static", IDC_BO_TERRAIN_LABEL, 170, 54, 44, 8, SS_LEFT, ""},
    {"ComboBox", IDC_BO_TERRAIN, 216, 52, 92, 100, kCombo, ""},
    {"Static", IDC_BO_DEF_READINESS_LABEL, 170, 72, 44, 8, SS_LEFT, ""},
    {"ComboBox", IDC_BO_DEF_READINESS, 216, 70, 92, 100, kCombo, ""},
    {"Static", IDC_BO_LEVEL_LABEL, 170, 90, 44, 8, SS_LEFT, ""},
    {"ComboBox", IDC_BO_LEVEL, 216, 88, 92, 100, kCombo, ""},
    {"Button", IDC_BO_DUG_IN, 170, 108, 100, 10, kCheck, ""},
    {"Button", IDC_BO_LANDED, 170, 124, 100, 10, kCheck, ""},
    {"Button", IDC_BO_CALC, 20, 172, 60, 14, kButton, ""},
    {"Static", IDC_BO_ODDS, 100, 174, 120, 10, SS_CENTER, ""},
    {"Button", IDC_BO_DONE, 240, 172, 60, 14, kButton, ""},
};

// Without ES_AUTOHSCROLL the report wraps at the box's width, so only a vertical scroll bar is
// needed.
constexpr DialogControl kBattleResults[] = {
    {"Edit", IDC_BR_REPORT, 8, 8, 206, 210, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, ""},
    {"Button", IDC_BR_DONE, 86, 226, 50, 14, kButton, ""},
};

// The preview and the colour field are owner-drawn buttons, which gives them both a click and
// custom painting. The scroll bar is a separate control right below the preview, 152 + 28 = 180
// against 181, and has the same x and width, so its travel lines up with the picture.
// category_proc scrolls the preview by hand, as the two controls know nothing of each other.
constexpr DialogControl kTerrainCategory[] = {
    {"Static", IDC_TC_FOLDER, 8, 6, 343, 10, SS_LEFT, ""},
    {"Static", IDC_TC_ID_LABEL, 8, 24, 70, 8, SS_LEFT, ""},
    {"Edit", IDC_TC_ID, 80, 22, 20, 12, kText, ""},
    {"Static", IDC_TC_NAME_LABEL, 8, 42, 70, 8, SS_LEFT, ""},
    {"Edit", IDC_TC_NAME, 80, 40, 100, 12, kText, ""},
    {"Static", IDC_TC_TYPE_LABEL, 8, 60, 70, 8, SS_LEFT, ""},
    {"ComboBox", IDC_TC_TYPE, 80, 58, 100, 100, kCombo, ""},
    {"Static", IDC_TC_COUNT_LABEL, 8, 78, 70, 8, SS_LEFT, ""},
    {"Edit", IDC_TC_COUNT, 80, 76, 40, 12, kNumber, ""},
    {"Static", IDC_TC_DESCRIPTION_LABEL, 8, 96, 70, 8, SS_LEFT, ""},
    {"Edit", IDC_TC_DESCRIPTION, 8, 106, 176, 40, ES_MULTILINE | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_TC_SISTER_GROUP, 192, 18, 80, 128, BS_GROUPBOX, ""},
    {"Static", IDC_TC_SISTER_LABEL, 198, 32, 30, 8, SS_LEFT, ""},
    {"Edit", IDC_TC_SISTER_ID, 232, 30, 20, 12, kText, ""},
    {"Button", IDC_TC_ADD, 198, 48, 32, 14, kButton, ""},
    {"Button", IDC_TC_DEL, 234, 48, 32, 14, kButton, ""},
    {"ListBox", IDC_TC_SISTERS, 198, 66, 68, 74, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, ""},
    {"Button", IDC_TC_COLOUR_GROUP, 280, 18, 71, 40, BS_GROUPBOX, ""},
    {"Button", IDC_TC_COLOUR, 290, 32, 51, 18, kButton, ""},
    {"Button", IDC_TC_PREVIEW, 8, 152, 343, 28, kButton, ""},
    {"ScrollBar", IDC_TC_SCROLL, 8, 181, 343, 8, 0, ""},
    {"Static", IDC_TC_FILE, 8, 196, 200, 8, SS_LEFT, ""},
    {"Button", IDOK, 232, 193, 55, 14, kButton, ""},
    {"Button", IDCANCEL, 296, 193, 55, 14, kButton, ""},
};

// The left group stacks its two 40 by 40 pictures and the right group sets them side by side. They
// are owner-drawn, so the dialog has to paint them. Both loaded pictures have a button to remove
// them; the regular ones have none.
constexpr DialogControl kIconSet[] = {
    {"Edit", IDC_IS_TEXT, 8, 6, 224, 34, ES_MULTILINE | ES_READONLY | WS_BORDER, ""},
    {"Button", IDC_IS_BASIC_GROUP, 8, 46, 100, 170, BS_GROUPBOX, ""},
    {"Static", IDC_IS_REGULAR_LABEL, 16, 58, 84, 8, SS_CENTER, ""},
    {"Button", IDC_IS_REGULAR, 36, 70, 40, 40, kButton, ""},
    {"Static", IDC_IS_LOADED_LABEL, 16, 116, 84, 8, SS_CENTER, ""},
    {"Button", IDC_IS_LOADED, 36, 128, 40, 40, kButton, ""},
    {"Button", IDC_IS_REMOVE_LOADED, 16, 178, 84, 14, kButton, ""},
    {"Button", IDC_IS_EFF_GROUP, 114, 46, 118, 170, BS_GROUPBOX, ""},
    {"Static", IDC_IS_EFF_REGULAR_LABEL, 120, 58, 52, 8, SS_CENTER, ""},
    {"Button", IDC_IS_EFF_REGULAR, 126, 70, 40, 40, kButton, ""},
    {"Static", IDC_IS_EFF_LOADED_LABEL, 174, 58, 52, 8, SS_CENTER, ""},
    {"Button", IDC_IS_EFF_LOADED, 180, 70, 40, 40, kButton, ""},
    {"Button", IDC_IS_REMOVE_EFF_LOADED, 120, 114, 106, 14, kButton, ""},
    {"ComboBox", IDC_IS_EFF_LIST, 120, 134, 106, 100, kCombo, ""},
    {"Button", IDC_IS_ADD, 120, 152, 50, 14, kButton, ""},
    {"Button", IDC_IS_DELETE, 174, 152, 52, 14, kButton, ""},
    {"Static", IDC_IS_AMOUNT_LABEL, 120, 174, 46, 8, SS_LEFT, ""},
    {"Edit", IDC_IS_AMOUNT, 168, 172, 58, 12, kNumber, ""},
    {"Button", IDC_IS_SET_AMOUNT, 120, 192, 106, 14, kButton, ""},
    {"Button", IDOK, 60, 226, 50, 14, kButton, ""},
    {"Button", IDCANCEL, 130, 226, 50, 14, kButton, ""},
};

// Win32 measures dialogs in units derived from the font, so another face or size rescales every
// control of the dialogs that use it, not just their text. Besides the pads, the terrain reference
// and icon set dialogs use kPadFont.
constexpr const char* kPadFont = "Arial Bold";
constexpr const char* kFont = "MS Sans Serif";

// Each row gives dialog id, width, height, font, point size, style, title and controls. The size
// has to enclose the farthest control: the terrain category controls reach 8 + 343 = 351, and 359
// leaves the same margin of 8 on the right. A table of controls becomes a dialog only through a
// row here.
constexpr DialogTemplate kTemplates[] = {
    {IDD_UNIT_PAD, 320, 240, kPadFont, 10, kPadStyle, "", kUnitPad},
    {IDD_TERRAIN_PAD, 320, 240, kPadFont, 10, kPadStyle, "", kTerrainPad},
    {IDD_AI_PAD, 320, 240, kPadFont, 10, kPadStyle, "", kAiPad},
    {IDD_COLUMN_NAMES, 224, 166, kFont, 8, kDialogStyle, "Column Order", kColumnNames},
    {IDD_DATABASE_DIRECTORY, 186, 90, kFont, 8, kDialogStyle, "", kDirectory},
    {IDD_LOCK_CODE, 212, 152, kFont, 8, kDialogStyle, "", kLockCode},
    {IDD_BASIC_SETTINGS, 220, 142, kFont, 8, kDialogStyle, "", kBasicSettings},
    {IDD_TERRAIN_REFERENCE, 164, 169, kPadFont, 10, kDialogStyle, "", kTerrainReference},
    {IDD_BATTLE_ODDS, 320, 192, kFont, 8, kDialogStyle, "", kBattleOdds},
    {IDD_BATTLE_RESULTS, 222, 247, kFont, 8, kDialogStyle, "", kBattleResults},
    {IDD_TERRAIN_CATEGORY, 359, 214, kFont, 8, kDialogStyle, "", kTerrainCategory},
    {IDD_ICON_SET, 240, 249, kPadFont, 10, kDialogStyle, "", kIconSet},
};

}  // namespace

// Has to run before the first of these dialogs or pads is opened, since they are opened by id.
void register_dbeditor_dialog_templates() {
  // Registration takes the address of the table row, so the loop variable must remain a reference;
  // a copy would be gone after its turn. The table itself lives as long as the program.
  for (const DialogTemplate& t : kTemplates) register_dialog_template(&t);
  register_entry_editor_templates();
}
