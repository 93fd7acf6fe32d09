// The dialogs of one map square: its resource amount (183), its label (184)
// and the units standing on it, carriers with their cargo as a tree (185).
#pragma once

inline constexpr int IDD_EDIT_RESOURCE = 183;
inline constexpr int IDD_EDIT_LABEL = 184;
inline constexpr int IDD_SQUARE_UNITS = 185;

enum SquareDialogControl : int {
  IDC_SQ_UNIT_TREE = 1115, IDC_SQ_RESOURCE = 1562, IDC_SQ_RESOURCE_TEXT = 1563, IDC_SQ_LABEL = 1564,
  IDC_SQ_OWNER = 1565, IDC_SQ_NAME = 1566, IDC_SQ_EFFICIENCY = 1567, IDC_SQ_SPECIALTY = 1568, IDC_SQ_CAPITAL = 1569,
  IDC_SQ_IMPORTANT = 1570, IDC_SQ_LOCATION = 1571, IDC_SQ_OWNER_LABEL = 1572, IDC_SQ_NAME_LABEL = 1573,
  IDC_SQ_EFFICIENCY_LABEL = 1574, IDC_SQ_SPECIALTY_LABEL = 1575, IDC_SQ_DELETE = 1576, IDC_SQ_CLOSE = 1577,
};

void register_square_dialog_templates();
