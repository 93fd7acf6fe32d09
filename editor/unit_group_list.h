// The list of every unit within the unit area (257), carried ones included,
// with ten sortable columns and a context menu that edits the selected units
// together through a small value dialog (258).
#pragma once
#include <string>
#include <vector>

#include "settings/basic_id.h"

class EditorUnit;
class MapEditorDocument;

inline constexpr int IDD_UNIT_GROUP = 257;
inline constexpr int IDD_GROUP_VALUE = 258;
enum UnitGroupControl : int {
  IDC_UG_LIST = 2618, IDC_GV_TEXT = 1939, IDC_GV_NUMBER = 1940, IDC_GV_CHOICE = 2622,
};
enum UnitGroupCommand : int {
  CMD_UG_DELETE = 2621, CMD_UG_NAME = 2623, CMD_UG_OWNER = 2624, CMD_UG_LEVEL = 2625, CMD_UG_TYPE = 2626,
  CMD_UG_EFFICIENCY = 2627, CMD_UG_SPECIALTY = 2628, CMD_UG_CAPITAL_ON = 2629, CMD_UG_CAPITAL_OFF = 2630,
  CMD_UG_IMPORTANT_ON = 2631, CMD_UG_IMPORTANT_OFF = 2632,
};

// Every unit standing in the unit area, each after everything it carries.
std::vector<EditorUnit*> units_in_unit_area(MapEditorDocument& doc);
// The text of column 0 to 9 of a unit's row.
std::string group_column_text(const MapEditorDocument& doc, const EditorUnit& unit, int column);
// The sum over the units carried of each one's own load and its type's portage value.
int unit_load(const MapEditorDocument& doc, const EditorUnit& unit);
// Whether the unit may become a unit of that type: its carrier can carry the
// type within its capacity, and the type can carry its cargo.
bool can_take_type(const MapEditorDocument& doc, const EditorUnit& unit, BasicId type);
// Moves a whole uncarried tree to another level; false when a unit stands there.
bool set_tree_level(MapEditorDocument& doc, EditorUnit& top, int level);
// The sort order of two rows for a column; ascending says which way.
int compare_group_units(const MapEditorDocument& doc, const EditorUnit& a, const EditorUnit& b, int column,
                        bool flag);

void register_unit_group_templates();
