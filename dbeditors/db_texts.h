// The texts the database screens show for database values: attack entries, the
// cells of the unit and terrain lists, and the list-column tables themselves.
#pragma once
#include <cstdint>
#include <string>

#include "settings/basic_id.h"
#include "settings/texts.h"

class UnitAttack;
class UnitType;
class TerrainCategory;

// The program's attack letters: the movement pads offer the first twelve, the
// range-fire pads the last five.
inline constexpr const char* kAttackLetters = "KCDBklcSsMm0XLYZ0";

// The list text of an entry of a type's own table (letters of the defender).
std::string ability_code_text(const UnitAttack& attack);
// The list text of another type's entry against the edited type (letters of the other type).
std::string attacker_code_text(BasicId other, const UnitAttack& attack);

// How a list column reads, shows and compares its cell value.
enum ColumnKind : int32_t { COL_BOOL = 0, COL_INT = 1, COL_TEXT = 2, COL_END = 3 };

struct ListColumn {
  TextId heading;
  ColumnKind kind;
  int32_t width;
  int32_t alignment;  // 0 left, 2 centred
  bool ascending;
  int32_t value_key;
};

// A cell's value as cell_value gives it: the flag, the number or the text
// (has_text false is a missing text, shown empty and sorted first).
struct CellValue {
  bool present = false;
  bool flag = false;
  int32_t number = 0;
  bool has_text = false;
  std::string text;
  static CellValue of_flag(bool f) { CellValue v; v.present = true; v.flag = f; return v; }
  static CellValue of_int(int32_t n) { CellValue v; v.present = true; v.number = n; return v; }
  static CellValue of_text(std::string t) {
    CellValue v; v.present = true; v.has_text = true; v.text = std::move(t); return v;
  }
  static CellValue of_text_or_null(const char* t) {
    CellValue v; v.present = true;
    if (t) { v.has_text = true; v.text = t; }
    return v;
  }
};

// The text a cell shows: "True"/"False", the decimal number ("U" for the
// largest int), or the text.
std::string cell_text(ColumnKind kind, const CellValue& value);
// The order of two cells of a column: the flag set first, the larger number
// first, a missing text before a present one, texts by character code; negated
// when the column's ascending flag is clear.
int compare_cells(const ListColumn& column, const CellValue& a, const CellValue& b);

// The text of a description cell: up to the first line end, "..." when cut.
std::string first_line_text(const char* text);

// The unit list's 94 columns and the end row; the pad changes it in place.
ListColumn* unit_columns();
// The value of a unit type for a column's value key.
CellValue unit_cell_value(const UnitType& type, int32_t key);
// The longest "Types Carried" text before it is cut with ".....".
inline constexpr std::size_t kCarriedTextLimit = 5000;

// The terrain list's columns and the AI registry's columns.
ListColumn* terrain_columns();
CellValue terrain_cell_value(const TerrainCategory& category, int32_t key);
ListColumn* ai_registry_columns();
