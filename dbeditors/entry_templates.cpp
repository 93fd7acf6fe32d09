// The dialog templates of the unit type entry editor and its pads. Every pad is
// 380 by 190 dialog units with its "Close" button at the bottom centre; all
// texts are set when a dialog opens.
#include "dbeditors/entry_editor.h"
#include "dbeditors/pad_ids.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messages.h"

using namespace plat;

namespace {

// A dialog with this style stays hidden until the code that opens it shows it, as WS_VISIBLE is
// absent. kModal has the modal frame in place of the minimize box, and the sound picker is its one
// user.
constexpr unsigned kWindow = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr unsigned kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// An owner-drawn button paints nothing by itself: the dialog's procedure has to answer WM_DRAWITEM
// for it, or the button stays blank.
constexpr unsigned kButton = BS_OWNERDRAW | WS_TABSTOP;
constexpr unsigned kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// ES_AUTOHSCROLL lets text run past the visible width, so even a field of 14 units sets no limit
// on the length. Whoever reads the field has to check length and content.
constexpr unsigned kText = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// ES_NUMBER turns away typed characters other than digits, a minus sign among them. It checks no
// range and allows an empty field. A field that must take a sign, a point or a letter has to use
// kText.
constexpr unsigned kNumber = kText | ES_NUMBER;
// The height of such a combo box counts the opened list as well as the closed field. That is why
// the tables give 100 or 120 and still place controls just below: under a combo box at y 25 with
// height 120, a list box starts at y 44.
constexpr unsigned kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// LBS_NOTIFY makes the list report selection changes and double clicks through WM_COMMAND. Sorting
// is left out here: the production and construction lists keep the order in which rows are put in.
// The other lists add LBS_SORT, and there a row's position says nothing about the order of
// insertion.
constexpr unsigned kList = LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP;
// Dialog units are derived from the font, so another face, or a size other than the 10 in
// kTemplates, rescales these dialogs.
constexpr const char* kFont = "Arial Bold";

// A label is 8 units high and an edit field 12, so a label placed 2 units below its field's top
// lines up with the text: y 8 beside a field at y 6. The label needs an id of its own because its
// text is set after the dialog is made.
#define LABEL(id, x, y, w) {"Static", id, x, y, w, 8, SS_LEFT, ""}
// Centred on a pad 380 wide: (380 - 60) / 2 gives x 160. Frames that start at y 4 with height 164
// end at 168, which leaves 4 units above the button. Since the id is IDOK, closing a pad arrives
// as that command.
#define CLOSE_BUTTON {"Button", IDOK, 160, 172, 60, 14, kButton, ""}

// The order of the rows is the order in which Tab walks through the controls, here as in the other
// tables: first the upper blocks column by column, then the combat rows from left to right. A
// subject and its reverse view are neighbours, such as the pair at y 95. The frame ends at y 149
// and the buttons that save or cancel start at 156, outside it.
constexpr DialogControl kEntryEditor[] = {
    {"Button", IDC_EE_GROUP, 6, 4, 318, 145, BS_GROUPBOX, ""},
    {"Button", SUBJECT_BASIC, 17, 25, 83, 12, kButton, ""},
    {"Button", SUBJECT_MOVEMENT, 17, 43, 83, 12, kButton, ""},
    {"Button", SUBJECT_OTHER, 17, 61, 83, 12, kButton, ""},
    {"Button", SUBJECT_TRANSPORT, 124, 19, 83, 12, kButton, ""},
    {"Button", SUBJECT_TRANSPORTED_BY, 124, 34, 83, 12, kButton, ""},
    {"Button", SUBJECT_SPOTTING, 124, 54, 83, 12, kButton, ""},
    {"Button", SUBJECT_SPOTTED_BY, 124, 69, 83, 12, kButton, ""},
    {"Button", SUBJECT_PROD_CONST, 232, 19, 83, 12, kButton, ""},
    {"Button", SUBJECT_PROD_CONST_BY, 232, 34, 83, 12, kButton, ""},
    {"Button", SUBJECT_BUILD_REPAIR, 232, 53, 83, 12, kButton, ""},
    {"Button", SUBJECT_REPAIRED_BY, 232, 68, 83, 12, kButton, ""},
    {"Button", SUBJECT_MV_COMBAT, 17, 95, 83, 12, kButton, ""},
    {"Button", SUBJECT_MV_ATTACKED_BY, 124, 95, 83, 12, kButton, ""},
    {"Button", SUBJECT_RNG_COMBAT, 17, 113, 83, 12, kButton, ""},
    {"Button", SUBJECT_RNG_ATTACKED_BY, 124, 113, 83, 12, kButton, ""},
    {"Button", SUBJECT_SIEGE, 17, 130, 83, 12, kButton, ""},
    {"Button", SUBJECT_SIEGE_DEF_FOR, 124, 130, 83, 12, kButton, ""},
    {"Button", IDC_EE_TERRAIN_REF, 232, 110, 83, 12, kButton, ""},
    {"Button", IDC_EE_SAVE_CONTINUE, 9, 156, 95, 14, kButton, ""},
    {"Button", IDC_EE_SAVE_CLOSE, 118, 156, 95, 14, kButton, ""},
    {"Button", IDC_EE_CANCEL, 227, 156, 95, 14, kButton, ""},
};

// The six class buttons take their ids by adding 0 to 5 to IDC_BA_CLASS_FIRST, so these ids must
// stay consecutive and unused by other controls. They form two rows of three, 59 units apart: 56
// for the button and 3 for the gap. The three sound rows repeat one pattern 16 units apart, at y
// 114, 130 and 146. ES_WANTRETURN lets Enter start a new line in the description; without it the
// key would go to the dialog's default action.
constexpr DialogControl kBasicPad[] = {
    LABEL(IDC_BA_ID_LABEL, 6, 8, 36),
    {"Edit", IDC_BA_FIRST, 44, 6, 14, 12, kText, ""},
    {"Edit", IDC_BA_SECOND, 60, 6, 14, 12, kText, ""},
    LABEL(IDC_BA_EQUALS, 80, 8, 8),
    {"Edit", IDC_BA_ID, 90, 6, 24, 12, kText | ES_READONLY, ""},
    {"Button", IDC_BA_CLASS_FIRST + 0, 200, 6, 56, 12, kButton, ""},
    {"Button", IDC_BA_CLASS_FIRST + 1, 259, 6, 56, 12, kButton, ""},
    {"Button", IDC_BA_CLASS_FIRST + 2, 318, 6, 56, 12, kButton, ""},
    {"Button", IDC_BA_CLASS_FIRST + 3, 200, 20, 56, 12, kButton, ""},
    {"Button", IDC_BA_CLASS_FIRST + 4, 259, 20, 56, 12, kButton, ""},
    {"Button", IDC_BA_CLASS_FIRST + 5, 318, 20, 56, 12, kButton, ""},
    {"Button", IDC_BA_ICON, 6, 24, 32, 32, kButton, ""},
    {"ComboBox", IDC_BA_ICON_SET, 44, 32, 110, 100, kCombo, ""},
    LABEL(IDC_BA_ABBREVIATION_LABEL, 6, 64, 52),
    {"Edit", IDC_BA_ABBREVIATION, 60, 62, 130, 12, kText, ""},
    LABEL(IDC_BA_SHORT_LABEL, 6, 80, 52),
    {"Edit", IDC_BA_SHORT, 60, 78, 130, 12, kText, ""},
    LABEL(IDC_BA_LONG_LABEL, 6, 96, 52),
    {"Edit", IDC_BA_LONG, 60, 94, 130, 12, kText, ""},
    LABEL(IDC_BA_DESCRIPTION_LABEL, 200, 38, 80),
    {"Edit", IDC_BA_DESCRIPTION, 200, 48, 174, 58, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"Button", IDC_BA_DISBAND, 6, 114, 150, 10, kCheck, ""},
    {"Button", IDC_BA_CITY, 6, 127, 150, 10, kCheck, ""},
    {"Button", IDC_BA_IGNORED, 6, 140, 150, 10, kCheck, ""},
    LABEL(IDC_BA_BUYPOINTS_LABEL, 6, 156, 62),
    {"Edit", IDC_BA_BUYPOINTS, 70, 154, 40, 12, kNumber, ""},
    LABEL(IDC_BA_MOVE_LABEL, 164, 116, 46),
    {"Button", IDC_BA_MOVE_SOUND, 212, 114, 76, 12, kButton, ""},
    {"Button", IDC_BA_MOVE_STOCK, 290, 114, 36, 12, kButton, ""},
    {"Button", IDC_BA_MOVE_PLAY, 328, 114, 12, 12, kButton, ""},
    {"Button", IDC_BA_MOVE_LOOP, 344, 115, 30, 10, kCheck, ""},
    LABEL(IDC_BA_FIRE_LABEL, 164, 132, 46),
    {"Button", IDC_BA_FIRE_SOUND, 212, 130, 76, 12, kButton, ""},
    {"Button", IDC_BA_FIRE_STOCK, 290, 130, 36, 12, kButton, ""},
    {"Button", IDC_BA_FIRE_PLAY, 328, 130, 12, 12, kButton, ""},
    {"Button", IDC_BA_FIRE_LOOP, 344, 131, 30, 10, kCheck, ""},
    LABEL(IDC_BA_LOST_LABEL, 164, 148, 46),
    {"Button", IDC_BA_LOST_SOUND, 212, 146, 76, 12, kButton, ""},
    {"Button", IDC_BA_LOST_STOCK, 290, 146, 36, 12, kButton, ""},
    {"Button", IDC_BA_LOST_PLAY, 328, 146, 12, 12, kButton, ""},
    {"Button", IDC_BA_LOST_LOOP, 344, 147, 30, 10, kCheck, ""},
    CLOSE_BUTTON,
};

// Closed, the combo box leaves the buttons at y 64 clear. CBS_SORT orders the names, so an index
// in the list doesn't tell in which order they were added. The buttons stand evenly: 36 units to
// the left of the first and 186 - 150 = 36 to the right of the second.
constexpr DialogControl kSoundPicker[] = {
    {"ComboBox", IDC_SP_LIST, 10, 10, 166, 120, kCombo | CBS_SORT, ""},
    {"Button", IDOK, 36, 64, 50, 14, kButton, ""},
    {"Button", IDCANCEL, 100, 64, 50, 14, kButton, ""},
};

// Production on the left, construction on the right: controls on each group's
// left side, its list on the right.
constexpr DialogControl kProdConstPad[] = {
    {"Button", IDC_PC_PROD_GROUP, 6, 4, 182, 164, BS_GROUPBOX, ""},
    {"Button", IDC_PC_PRODUCER, 12, 16, 78, 10, kCheck, ""},
    LABEL(IDC_PC_PROD_ID_LABEL, 12, 34, 26),
    {"Edit", IDC_PC_PROD_ID, 40, 32, 22, 12, kText, ""},
    LABEL(IDC_PC_INIT_LABEL, 12, 50, 26),
    {"Edit", IDC_PC_INIT, 40, 48, 30, 12, kNumber, ""},
    LABEL(IDC_PC_REP_LABEL, 12, 66, 26),
    {"Edit", IDC_PC_REP, 40, 64, 30, 12, kNumber, ""},
    {"Button", IDC_PC_PROD_ADD, 12, 82, 78, 14, kButton, ""},
    {"Button", IDC_PC_PROD_DEL, 12, 100, 78, 14, kButton, ""},
    {"Button", IDC_PC_PROD_UP, 12, 118, 78, 14, kButton, ""},
    {"Button", IDC_PC_PROD_DOWN, 12, 136, 78, 14, kButton, ""},
    {"ListBox", IDC_PC_PROD_LIST, 94, 16, 88, 146, kList, ""},
    {"Button", IDC_PC_CONST_GROUP, 192, 4, 182, 164, BS_GROUPBOX, ""},
    {"Button", IDC_PC_CONSTRUCTOR, 198, 16, 78, 10, kCheck, ""},
    LABEL(IDC_PC_CONST_ID_LABEL, 198, 34, 26),
    {"Edit", IDC_PC_CONST_ID, 226, 32, 22, 12, kText, ""},
    LABEL(IDC_PC_TIME_LABEL, 198, 50, 26),
    {"Edit", IDC_PC_TIME, 226, 48, 30, 12, kNumber, ""},
    {"Button", IDC_PC_CONST_ADD, 198, 82, 78, 14, kButton, ""},
    {"Button", IDC_PC_CONST_DEL, 198, 100, 78, 14, kButton, ""},
    {"Button", IDC_PC_CONST_UP, 198, 118, 78, 14, kButton, ""},
    {"Button", IDC_PC_CONST_DOWN, 198, 136, 78, 14, kButton, ""},
    {"ListBox", IDC_PC_CONST_LIST, 280, 16, 88, 146, kList, ""},
    CLOSE_BUTTON,
};

// The two frames of kProdConstPad, with a combo box of types in place of the typed id and without
// the check boxes and the up and down buttons. Frames, lists, number fields and the add and delete
// buttons keep their ids, so a control id alone doesn't tell which of the two pads is open. The
// lists start lower to make room for the combo box and still end at the same height: 44 + 118 = 16
// + 146 = 162.
constexpr DialogControl kProdConstByPad[] = {
    {"Button", IDC_PC_PROD_GROUP, 6, 4, 182, 164, BS_GROUPBOX, ""},
    LABEL(IDC_PCB_PROD_LABEL, 12, 15, 100),
    {"ComboBox", IDC_PCB_PROD_TYPES, 12, 25, 170, 120, kCombo | CBS_SORT, ""},
    LABEL(IDC_PC_INIT_LABEL, 12, 48, 26),
    {"Edit", IDC_PC_INIT, 40, 46, 30, 12, kNumber, ""},
    LABEL(IDC_PC_REP_LABEL, 12, 64, 26),
    {"Edit", IDC_PC_REP, 40, 62, 30, 12, kNumber, ""},
    {"Button", IDC_PC_PROD_ADD, 12, 82, 78, 14, kButton, ""},
    {"Button", IDC_PC_PROD_DEL, 12, 100, 78, 14, kButton, ""},
    {"ListBox", IDC_PC_PROD_LIST, 94, 44, 88, 118, kList, ""},
    {"Button", IDC_PC_CONST_GROUP, 192, 4, 182, 164, BS_GROUPBOX, ""},
    LABEL(IDC_PCB_CONST_LABEL, 198, 15, 100),
    {"ComboBox", IDC_PCB_CONST_TYPES, 198, 25, 170, 120, kCombo | CBS_SORT, ""},
    LABEL(IDC_PC_TIME_LABEL, 198, 48, 26),
    {"Edit", IDC_PC_TIME, 226, 46, 30, 12, kNumber, ""},
    {"Button", IDC_PC_CONST_ADD, 198, 82, 78, 14, kButton, ""},
    {"Button", IDC_PC_CONST_DEL, 198, 100, 78, 14, kButton, ""},
    {"ListBox", IDC_PC_CONST_LIST, 280, 44, 88, 118, kList, ""},
    CLOSE_BUTTON,
};

// The carrier's numbers and rules on the left, the carry group on the right.
constexpr DialogControl kTransportPad[] = {
    {"Button", IDC_TP_GROUP, 6, 4, 150, 164, BS_GROUPBOX, ""},
    LABEL(IDC_TP_VALUE_LABEL, 12, 18, 56),
    {"Edit", IDC_TP_VALUE, 70, 16, 30, 12, kNumber, ""},
    LABEL(IDC_TP_CAP_LABEL, 12, 34, 56),
    {"Edit", IDC_TP_CAP, 70, 32, 30, 12, kNumber, ""},
    {"Button", IDC_TP_UNLIMITED, 106, 33, 24, 10, kCheck, ""},
    LABEL(IDC_TP_BOARD_LABEL, 12, 50, 56),
    {"Edit", IDC_TP_BOARD, 70, 48, 30, 12, kNumber, ""},
    {"Button", IDC_TP_OVERRIDE, 12, 66, 136, 10, kCheck, ""},
    {"Button", IDC_TP_LOAD_STILL, 12, 77, 136, 10, kCheck, ""},
    {"Button", IDC_TP_DROP_UNHOSTED, 12, 88, 136, 10, kCheck, ""},
    {"Button", IDC_TP_CANNOT_DROP, 12, 99, 136, 10, kCheck, ""},
    {"Button", IDC_TP_UNLOAD_HOSTED, 12, 110, 136, 10, kCheck, ""},
    {"Button", IDC_TP_SUSPEND, 12, 121, 136, 10, kCheck, ""},
    {"Button", IDC_TP_HOSTED_FIRE, 12, 132, 136, 10, kCheck, ""},
    {"Button", IDC_TP_HOSTED_BOMBARD, 12, 143, 136, 10, kCheck, ""},
    {"Button", IDC_TP_HOSTED_SCANS, 12, 154, 136, 10, kCheck, ""},
    {"Button", IDC_TP_CARRY_GROUP, 160, 4, 214, 164, BS_GROUPBOX, ""},
    LABEL(IDC_TP_TYPE_LABEL, 166, 18, 30),
    {"Edit", IDC_TP_TYPE, 198, 16, 22, 12, kText, ""},
    {"Button", IDC_TP_STOP, 166, 34, 56, 10, kCheck, ""},
    {"Button", IDC_TP_REFUEL, 166, 46, 56, 10, kCheck, ""},
    {"Button", IDC_TP_DEFAULT, 166, 58, 56, 10, kCheck, ""},
    LABEL(IDC_TP_REPAIR_LABEL, 166, 74, 30),
    {"Edit", IDC_TP_REPAIR, 198, 72, 24, 12, kText, ""},
    {"Button", IDC_TP_SET, 166, 92, 56, 14, kButton, ""},
    {"Button", IDC_TP_REMOVE, 166, 110, 56, 14, kButton, ""},
    {"ListBox", IDC_TP_LIST, 228, 16, 140, 146, kList | LBS_SORT, ""},
    CLOSE_BUTTON,
};

// One frame in the middle: 260 wide at x 60 leaves 60 units on both sides. It reuses the ids of
// the carry group in kTransportPad, with IDC_TPB_TYPES in place of the typed IDC_TP_TYPE. The
// carrier's own numbers and rules have no controls here, so looking up IDC_TP_VALUE or IDC_TP_CAP
// in this dialog finds nothing.
constexpr DialogControl kTransportedByPad[] = {
    {"Button", IDC_TP_CARRY_GROUP, 60, 4, 260, 164, BS_GROUPBOX, ""},
    LABEL(IDC_TPB_LABEL, 66, 15, 100),
    {"ComboBox", IDC_TPB_TYPES, 66, 25, 248, 120, kCombo | CBS_SORT, ""},
    {"Button", IDC_TP_STOP, 66, 46, 56, 10, kCheck, ""},
    {"Button", IDC_TP_REFUEL, 66, 58, 56, 10, kCheck, ""},
    {"Button", IDC_TP_DEFAULT, 66, 70, 56, 10, kCheck, ""},
    LABEL(IDC_TP_REPAIR_LABEL, 66, 86, 30),
    {"Edit", IDC_TP_REPAIR, 98, 84, 24, 12, kText, ""},
    {"Button", IDC_TP_SET, 66, 104, 56, 14, kButton, ""},
    {"Button", IDC_TP_REMOVE, 66, 122, 56, 14, kButton, ""},
    {"ListBox", IDC_TP_LIST, 128, 44, 186, 118, kList | LBS_SORT, ""},
    CLOSE_BUTTON,
};

// Mines above repair on the left, roads on the right.
constexpr DialogControl kBuildRepairPad[] = {
    {"Button", IDC_BR_MINES_GROUP, 6, 4, 180, 62, BS_GROUPBOX, ""},
    {"Button", IDC_BR_SEE_MINES, 12, 16, 100, 10, kCheck, ""},
    {"Button", IDC_BR_BUILD_MINES, 12, 30, 100, 10, kCheck, ""},
    LABEL(IDC_BR_MINE_TIME_LABEL, 118, 31, 22),
    {"Edit", IDC_BR_MINE_TIME, 142, 29, 30, 12, kNumber, ""},
    {"Button", IDC_BR_DISABLE_MINES, 12, 46, 100, 10, kCheck, ""},
    LABEL(IDC_BR_DISABLE_TIME_LABEL, 118, 47, 22),
    {"Edit", IDC_BR_DISABLE_TIME, 142, 45, 30, 12, kNumber, ""},
    {"Button", IDC_BR_REPAIR_GROUP, 6, 70, 180, 98, BS_GROUPBOX, ""},
    LABEL(IDC_BR_REPAIR_ID_LABEL, 12, 84, 22),
    {"Edit", IDC_BR_REPAIR_ID, 36, 82, 22, 12, kText, ""},
    LABEL(IDC_BR_AMOUNT_LABEL, 12, 100, 22),
    {"Edit", IDC_BR_AMOUNT, 36, 98, 30, 12, kNumber, ""},
    {"Button", IDC_BR_REPAIR_ADD, 12, 118, 54, 14, kButton, ""},
    {"Button", IDC_BR_REPAIR_DEL, 12, 136, 54, 14, kButton, ""},
    {"ListBox", IDC_BR_REPAIR_LIST, 72, 80, 108, 82, kList | LBS_SORT, ""},
    {"Button", IDC_BR_ROADS_GROUP, 190, 4, 184, 164, BS_GROUPBOX, ""},
    {"Button", IDC_BR_BUILD_ROADS, 196, 16, 90, 10, kCheck, ""},
    {"Button", IDC_BR_DESTROY_ROADS, 196, 28, 90, 10, kCheck, ""},
    LABEL(IDC_BR_ROAD_ID_LABEL, 196, 46, 24),
    {"Edit", IDC_BR_ROAD_ID, 222, 44, 16, 12, kText, ""},
    LABEL(IDC_BR_ROAD_TIME_LABEL, 196, 62, 24),
    {"Edit", IDC_BR_ROAD_TIME, 222, 60, 30, 12, kNumber, ""},
    {"Button", IDC_BR_ROAD_ADD, 196, 78, 66, 14, kButton, ""},
    {"Button", IDC_BR_ROAD_DEL, 196, 96, 66, 14, kButton, ""},
    {"Button", IDC_BR_TERRAIN_REF, 196, 146, 74, 14, kButton, ""},
    {"ListBox", IDC_BR_ROAD_LIST, 276, 44, 92, 118, kList | LBS_SORT, ""},
    CLOSE_BUTTON,
};

// Has the centred frame of kTransportedByPad and the ids of the repair group in kBuildRepairPad;
// IDC_RB_TYPES stands in for the typed IDC_BR_REPAIR_ID. Field and buttons end at x 120, as 90 +
// 30 and 66 + 54, which leaves 8 units before the list.
constexpr DialogControl kRepairedByPad[] = {
    {"Button", IDC_BR_REPAIR_GROUP, 60, 4, 260, 164, BS_GROUPBOX, ""},
    LABEL(IDC_RB_LABEL, 66, 15, 100),
    {"ComboBox", IDC_RB_TYPES, 66, 25, 248, 120, kCombo | CBS_SORT, ""},
    LABEL(IDC_BR_AMOUNT_LABEL, 66, 48, 22),
    {"Edit", IDC_BR_AMOUNT, 90, 46, 30, 12, kNumber, ""},
    {"Button", IDC_BR_REPAIR_ADD, 66, 66, 54, 14, kButton, ""},
    {"Button", IDC_BR_REPAIR_DEL, 66, 84, 54, 14, kButton, ""},
    {"ListBox", IDC_BR_REPAIR_LIST, 128, 44, 186, 118, kList | LBS_SORT, ""},
    CLOSE_BUTTON,
};

// Movement, terrain costs and landing side by side.
constexpr DialogControl kMovementPad[] = {
    {"Button", IDC_MV_GROUP, 6, 4, 100, 164, BS_GROUPBOX, ""},
    LABEL(IDC_MV_SPEED_LABEL, 12, 18, 34),
    {"Edit", IDC_MV_SPEED, 50, 16, 30, 12, kNumber, ""},
    LABEL(IDC_MV_RANGE_LABEL, 12, 34, 34),
    {"Edit", IDC_MV_RANGE, 50, 32, 30, 12, kNumber, ""},
    {"Button", IDC_MV_ROADS, 12, 50, 88, 10, kCheck, ""},
    {"Button", IDC_MV_TERRAIN_REF, 12, 66, 88, 14, kButton, ""},
    {"Button", IDC_MV_COST_GROUP, 110, 4, 150, 164, BS_GROUPBOX, ""},
    LABEL(IDC_MV_LETTER_LABEL, 116, 18, 32),
    {"Edit", IDC_MV_LETTER, 150, 16, 16, 12, kText, ""},
    LABEL(IDC_MV_COST_LABEL, 116, 34, 32),
    {"Edit", IDC_MV_COST, 150, 32, 20, 12, kNumber, ""},
    {"Button", IDC_MV_IMPASSABLE, 116, 50, 24, 10, kCheck, ""},
    {"Button", IDC_MV_SET, 116, 64, 52, 14, kButton, ""},
    {"Button", IDC_MV_REMOVE, 116, 82, 52, 14, kButton, ""},
    {"ListBox", IDC_MV_COST_LIST, 174, 16, 80, 146, kList | LBS_SORT, ""},
    {"Button", IDC_MV_LAND_GROUP, 264, 4, 110, 164, BS_GROUPBOX, ""},
    {"Button", IDC_MV_CAN_LAND, 270, 16, 98, 10, kCheck, ""},
    {"ListBox", IDC_MV_LAND_LIST, 270, 30, 98, 60, kList | LBS_SORT, ""},
    LABEL(IDC_MV_LAND_LETTER_LABEL, 270, 98, 34),
    {"Edit", IDC_MV_LAND_LETTER, 306, 96, 16, 12, kText, ""},
    {"Button", IDC_MV_LAND_SET, 270, 114, 46, 14, kButton, ""},
    {"Button", IDC_MV_LAND_DELETE, 322, 114, 46, 14, kButton, ""},
    LABEL(IDC_MV_BONUS_LABEL, 270, 138, 44),
    {"Edit", IDC_MV_BONUS, 316, 136, 30, 12, kText, ""},
    CLOSE_BUTTON,
};

// Four groups side by side: sub-level, orbital, supply, morphing.
constexpr DialogControl kOtherPad[] = {
    {"Button", IDC_OT_SUB_GROUP, 6, 4, 92, 164, BS_GROUPBOX, ""},
    {"Button", IDC_OT_CAN_DIVE, 10, 16, 86, 10, kCheck, ""},
    {"Button", IDC_OT_DIVE_CRIPPLED, 10, 28, 86, 10, kCheck, ""},
    {"Button", IDC_OT_DIVE_CHANGES, 10, 40, 86, 10, kCheck, ""},
    {"Edit", IDC_OT_DIVE_TYPE, 20, 52, 22, 12, kText, ""},
    {"Button", IDC_OT_CAN_RISE, 10, 70, 86, 10, kCheck, ""},
    {"Button", IDC_OT_RISE_CHANGES, 10, 82, 86, 10, kCheck, ""},
    {"Edit", IDC_OT_RISE_TYPE, 20, 94, 22, 12, kText, ""},
    {"Button", IDC_OT_SUB_BELOW, 10, 112, 86, 10, kCheck, ""},
    {"Button", IDC_OT_MOVE_SUB, 10, 124, 86, 10, kCheck, ""},
    {"Button", IDC_OT_RANGE_SUB, 10, 136, 86, 10, kCheck, ""},
    {"Button", IDC_OT_ORBIT_GROUP, 100, 4, 92, 164, BS_GROUPBOX, ""},
    {"Button", IDC_OT_REENTER, 104, 16, 84, 10, kCheck, ""},
    LABEL(IDC_OT_RE_SPEED_LABEL, 104, 32, 58),
    {"Edit", IDC_OT_RE_SPEED, 162, 30, 26, 12, kNumber, ""},
    LABEL(IDC_OT_RE_RANGE_LABEL, 104, 48, 58),
    {"Edit", IDC_OT_RE_RANGE, 162, 46, 26, 12, kNumber, ""},
    LABEL(IDC_OT_RE_COST_LABEL, 104, 64, 58),
    {"Edit", IDC_OT_RE_COST, 162, 62, 26, 12, kNumber, ""},
    {"Button", IDC_OT_LAUNCH, 104, 82, 84, 10, kCheck, ""},
    {"Button", IDC_OT_DETONATE, 104, 94, 84, 10, kCheck, ""},
    {"Button", IDC_OT_NUCLEAR, 104, 106, 84, 10, kCheck, ""},
    {"Button", IDC_OT_SUPPLY_GROUP, 194, 4, 92, 164, BS_GROUPBOX, ""},
    LABEL(IDC_OT_DRAIN_LABEL, 198, 18, 56),
    {"Edit", IDC_OT_DRAIN, 256, 16, 26, 12, kText, ""},
    LABEL(IDC_OT_DRAIN_PROD_LABEL, 198, 34, 56),
    {"Edit", IDC_OT_DRAIN_PROD, 256, 32, 26, 12, kText, ""},
    LABEL(IDC_OT_NO_DRAIN_LABEL, 198, 50, 56),
    {"Edit", IDC_OT_NO_DRAIN, 256, 48, 26, 12, kText, ""},
    {"Button", IDC_OT_EXPLOIT, 198, 66, 84, 10, kCheck, ""},
    LABEL(IDC_OT_EXPLOIT_LABEL, 198, 82, 56),
    {"Edit", IDC_OT_EXPLOIT_VALUE, 256, 80, 26, 12, kText, ""},
    {"Button", IDC_OT_SUPPLY, 198, 98, 84, 10, kCheck, ""},
    LABEL(IDC_OT_SUPPLY_LABEL, 198, 114, 56),
    {"Edit", IDC_OT_SUPPLY_VALUE, 256, 112, 26, 12, kText, ""},
    {"Button", IDC_OT_MORPH_GROUP, 288, 4, 86, 164, BS_GROUPBOX, ""},
    {"Button", IDC_OT_MORPH, 292, 16, 78, 10, kCheck, ""},
    {"Button", IDC_OT_MORPH_HOSTED, 292, 28, 78, 10, kCheck, ""},
    {"Edit", IDC_OT_MORPH_TYPE, 292, 42, 22, 12, kText, ""},
    LABEL(IDC_OT_LANGUAGE_LABEL, 292, 60, 78),
    {"Edit", IDC_OT_LANGUAGE, 292, 70, 78, 12, kText, ""},
    {"Button", IDC_OT_CHANGE_NAME, 292, 88, 78, 10, kCheck, ""},
    CLOSE_BUTTON,
};

// The defender field takes letters, while the bonus and the two experience fields take digits
// only, so a negative bonus can't be typed. The experience frame ends at 232 + 142 = 374, which
// keeps the right margin at 6 units like the left one.
constexpr DialogControl kSiegePad[] = {
    {"Button", IDC_SG_GROUP, 6, 4, 220, 164, BS_GROUPBOX, ""},
    LABEL(IDC_SG_DEFENDER_LABEL, 12, 18, 36),
    {"Edit", IDC_SG_DEFENDER, 50, 16, 22, 12, kText, ""},
    LABEL(IDC_SG_BONUS_LABEL, 12, 34, 36),
    {"Edit", IDC_SG_BONUS, 50, 32, 30, 12, kNumber, ""},
    {"Button", IDC_SG_ADD, 12, 52, 68, 14, kButton, ""},
    {"Button", IDC_SG_DEL, 12, 70, 68, 14, kButton, ""},
    {"ListBox", IDC_SG_LIST, 88, 16, 132, 146, kList | LBS_SORT, ""},
    {"Button", IDC_SG_EXPERIENCE_GROUP, 232, 4, 142, 60, BS_GROUPBOX, ""},
    LABEL(IDC_SG_PROVEN_LABEL, 238, 20, 64),
    {"Edit", IDC_SG_PROVEN, 304, 18, 30, 12, kNumber, ""},
    LABEL(IDC_SG_HARDENED_LABEL, 238, 38, 64),
    {"Edit", IDC_SG_HARDENED, 304, 36, 30, 12, kNumber, ""},
    CLOSE_BUTTON,
};

// The reverse view of kSiegePad in the single-frame layout: the type is chosen in IDC_SDF_TYPES,
// and the bonus, both buttons and the list keep their IDC_SG_ ids. The experience fields are not
// repeated here.
constexpr DialogControl kSiegeDefForPad[] = {
    {"Button", IDC_SG_GROUP, 60, 4, 260, 164, BS_GROUPBOX, ""},
    LABEL(IDC_SDF_LABEL, 66, 15, 100),
    {"ComboBox", IDC_SDF_TYPES, 66, 25, 248, 120, kCombo | CBS_SORT, ""},
    LABEL(IDC_SG_BONUS_LABEL, 66, 48, 26),
    {"Edit", IDC_SG_BONUS, 94, 46, 26, 12, kNumber, ""},
    {"Button", IDC_SG_ADD, 66, 66, 54, 14, kButton, ""},
    {"Button", IDC_SG_DEL, 66, 84, 54, 14, kButton, ""},
    {"ListBox", IDC_SG_LIST, 128, 44, 186, 118, kList | LBS_SORT, ""},
    CLOSE_BUTTON,
};

#undef LABEL
#undef CLOSE_BUTTON

// A row gives the dialog's id, width, height, font, point size, style, title and controls. The
// size must hold what the table places: the entry editor's controls reach x 324 and y 170, inside
// 331 by 178. The plain numbers are ids too, so a change here needs the same change in the code
// that opens the pad. A pad and its reverse view have neighbouring numbers, such as 2292 and 2293,
// but 2290 and 2291 are not such a pair.
constexpr DialogTemplate kTemplates[] = {
    {IDD_ENTRY_EDITOR, 331, 178, kFont, 10, kWindow, "", kEntryEditor},
    {256, 380, 190, kFont, 10, kWindow, "", kBasicPad},
    {IDD_SOUND_PICKER, 186, 90, kFont, 10, kModal, "", kSoundPicker},
    {2296, 380, 190, kFont, 10, kWindow, "", kProdConstPad},
    {2297, 380, 190, kFont, 10, kWindow, "", kProdConstByPad},
    {2292, 380, 190, kFont, 10, kWindow, "", kTransportPad},
    {2293, 380, 190, kFont, 10, kWindow, "", kTransportedByPad},
    {2300, 380, 190, kFont, 10, kWindow, "", kBuildRepairPad},
    {2301, 380, 190, kFont, 10, kWindow, "", kRepairedByPad},
    {2290, 380, 190, kFont, 10, kWindow, "", kMovementPad},
    {2291, 380, 190, kFont, 10, kWindow, "", kOtherPad},
    {2306, 380, 190, kFont, 10, kWindow, "", kSiegePad},
    {2307, 380, 190, kFont, 10, kWindow, "", kSiegeDefForPad},
};

}  // namespace

// Has to run before the first of these dialogs is opened.
void register_entry_editor_templates() {
  // The loop variable must be a reference: the address handed over is then that of the row in
  // kTemplates, which lasts as long as the program. With a copy, the pointer would be left
  // dangling after its round.
  for (const DialogTemplate& t : kTemplates) register_dialog_template(&t);
}
