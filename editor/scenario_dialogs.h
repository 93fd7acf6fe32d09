// The scenario's treaties as the Alliances dialog makes and deletes them.
#pragma once
#include <string>

class MapEditorDocument;

// Appends the treaty unless a player is missing, both are the same, or a
// treaty of that kind holds between them already (in either order).
bool make_treaty(MapEditorDocument& doc, int first, int second, int kind);
bool delete_treaty(MapEditorDocument& doc, int index);
// The list line of treaty index: "Ply # %d / Ply # %d -> [%s] ".
std::string treaty_line(const MapEditorDocument& doc, int index);
// The six kind names in kind order.
const char* treaty_kind_name(int kind);

// Dialogs 186 (who switches with the current player), 187 (the description)
// and 191 (the treaties).
inline constexpr int IDD_SWITCH_PLAYER = 186;
inline constexpr int IDD_DESCRIPTION = 187;
inline constexpr int IDD_ALLIANCES = 191;
enum ScenarioDialogControl : int {
  IDC_SWITCH_LIST = 1587, IDC_SWITCH_TEXT = 1588, IDC_DESCRIPTION_TEXT = 1590, IDC_AL_LIST = 1609,
  IDC_AL_CURRENT_LABEL = 1610, IDC_AL_FIRST_LABEL = 1611, IDC_AL_SECOND_LABEL = 1612, IDC_AL_TYPE_LABEL = 1613,
  IDC_AL_TYPE = 1614, IDC_AL_NEW_GROUP = 1615, IDC_AL_FIRST = 1616, IDC_AL_SECOND = 1617, IDC_AL_MAKE = 2,
  IDC_AL_DELETE = 3,
};
void register_scenario_dialog_templates();
