// The unit type information window (dialog 2838): one unit type of the
// database described in text (movement, combat, range fire, road building,
// description), with a list to pick another type. One window in the program.
#pragma once
#include <string>

#include "platform/gui/types.h"
#include "settings/basic_id.h"

class UnitDB;
class TerrDB;

enum UnitTypeInfoId : int { IDD_UNIT_TYPE_INFO = 2838, IDC_TYPE_INFO_LIST = 2901, IDC_TYPE_INFO_TEXT = 1939 };

// The description of the type; "No Data Available" for a type the database lacks.
std::string unit_type_description(BasicId type, const UnitDB& units, const TerrDB& terrain);
// "[%c%c] : %s" with the id letters and the long name, or "No Data Available".
std::string unit_type_title(BasicId type, const UnitDB& units);

// A type other than the none id becomes the current one; the window is refilled or created.
void show_unit_type_info(BasicId type, const UnitDB& units, const TerrDB& terrain);
void close_unit_type_info();
plat::Hwnd unit_type_info_window();
BasicId unit_type_info_current();
void register_unit_type_info_template();
