// The texts the database lists show: attack entries, formatted cells, and the
// order a heading click sorts them in.
#include <gtest/gtest.h>

#include <climits>

#include "dbeditors/db_texts.h"
#include "settings/terrain_db.h"
#include "settings/texts.h"
#include "settings/unit_type.h"

namespace {

// Checks what the database lists display and how they sort it. Attack entries are turned into
// short codes, unit and terrain fields into cell values picked by column number, and cells are
// compared in the order a heading click gives. The tests that expect words such as "None" or
// "True" load the texts first; those on sorting and the column table do without. Expected strings
// are matched to the character, so spacing is part of what is fixed here.
UnitAttack attack(char letter, const char* defender, int damage, int probability) {
  UnitAttack a(letter, BasicId(defender), probability);
  a.damage = damage;
  return a;
}

TEST(AttackTexts, EveryLetterFamilyInBothForms) {
  load_texts();
  // The same attack is shown from both sides: own begins with the defender's id, other with the
  // attacker's id in brackets.
  struct Case {
    UnitAttack a;
    const char* own;
    const char* other;
  };
  // Change-into replaces the F of a plain capture with T and the new type's id; damage and
  // probability stay.
  UnitAttack capture_into = attack('C', "CI", 30, 60);
  capture_into.change_into = true;
  capture_into.change_type = BasicId("RU");
  // Spacing differs by letter, as with the single space after "[BM]" for K. The last two entries
  // carry 99s to show that a letter that cannot attack drops both figures.
  const Case cases[] = {
      {attack('B', "AR", 40, 75), "AR[B(40) @ 75%]", "[BM]  [B(40) @ 75%]"},
      {attack('K', "IN", 0, 55), "IN[K @ 55%]", "[BM] [K @ 55%]"},
      {attack('C', "CI", 30, 60), "CI[C F (30) @ 60%]", "[BM]  [C F (30) @ 60%]"},
      {capture_into, "CI[C T RU (30) @ 60%]", "[BM]  [C T RU (30) @ 60%]"},
      {attack('X', "TR", 0, 45), "TR [ X @ 45%]", "[BM]  [ X @ 45%]"},
      {attack('Y', "TR", 20, 45), "TR [ Y ( 20 ) @ 45%]", "[BM]  [ Y ( 20 ) @ 45%]"},
      {attack('0', "SA", 99, 99), "SA[-]", "[BM][-]"},
      {attack('q', "SA", 99, 99), "SA[-]", "[BM][-]"},  // not a letter of the game
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ability_code_text(c.a), c.own);
    EXPECT_EQ(attacker_code_text(BasicId("BM"), c.a), c.other);
  }
  EXPECT_STREQ(get_attack_type_text('q'), "Can't");
}

TEST(UnitCells, FormattedColumns) {
  load_texts();
  UnitType t;
  t.basic_id = BasicId("IN");
  // INT_MAX stands for an impossible move and is shown as I; the entries keep their list order.
  t.move_costs = {{'x', INT_MAX}, {'p', 2}};
  EXPECT_EQ(unit_cell_value(t, 30).text, "[x(I)]  [p(2)]  ");
  EXPECT_EQ(unit_cell_value(t, 21).text, "None");
  // The same INT_MAX means unlimited in this column and is shown as U, so the meaning depends on
  // the column.
  t.portage_capacity = INT_MAX;
  EXPECT_EQ(cell_text(COL_INT, unit_cell_value(t, 40)), "U");
  EXPECT_EQ(cell_text(COL_INT, CellValue::of_int(-7)), "-7");
  EXPECT_EQ(cell_text(COL_BOOL, unit_cell_value(t, 7)), "True");
  EXPECT_EQ(unit_cell_value(t, 15).text, "-na-");
  UnitType::set_string(t.description, "First line\r\nsecond");
  // Only the first line is shown; the whole "\r\n" goes and three dots take its place.
  EXPECT_EQ(unit_cell_value(t, 5).text, "First line...");
  // A missing text is kept apart from an empty one, and sorting depends on it: missing texts come
  // first.
  EXPECT_FALSE(unit_cell_value(t, 3).has_text);  // no short name
  t.move_attacks = {attack('X', "TR", 0, 45), attack('B', "AR", 40, 75)};
  // This column shows the X attack as "[-]", although the ability code for the same entry is "TR [
  // X @ 45%]".
  EXPECT_EQ(unit_cell_value(t, 57).text, "TR[-]  AR[B(40) @ 75%]  ");

  // Carried types beyond 5000 characters end with ".....".
  for (int i = 0; i < 200; ++i) t.can_carry.push_back(TransportEntry{BasicId('A' + i % 26, 'A' + i / 26), true, false, 3, true});
  // One entry is 40 characters long, so 200 of them come to at least 8000 and the limit is sure to
  // be reached.
  const std::string carried = unit_cell_value(t, 47).text;
  EXPECT_EQ(carried.substr(0, 40), "[AA - Stop:T Refuel:F Repair:3 Def Ld:T]");
  ASSERT_GT(carried.size(), 5005u);
  // The bounds leave room for the 5000 characters, the five dots and the entry that crosses the
  // limit, so the cut need not fall at exactly 5000.
  EXPECT_LT(carried.size(), 5100u);
  EXPECT_EQ(carried.substr(carried.size() - 5), ".....");
}

TEST(TerrainCells, IdSistersAndDescription) {
  load_texts();
  TerrainCategory c('q', TCT_LAND, 0, 32, "Plains", "Open land\nflat", {'w', 'E'}, "plains.bmp", 1, 2, 3);
  EXPECT_EQ(terrain_cell_value(c, 0).text, "q");
  EXPECT_EQ(terrain_cell_value(c, 2).text, "Land Type");
  // A bare "\n" ends the first line just as "\r\n" does for units.
  EXPECT_EQ(terrain_cell_value(c, 4).text, "Open land...");
  EXPECT_EQ(terrain_cell_value(c, 5).text, "[ w ][ E ]");
}

TEST(Sorting, FirstClickOrdersTextsNullFirstNumbersHighestFirstFlagsTrueFirst) {
  // The first click sets the flag that starts clear.
  ListColumn text{0, COL_TEXT, 110, 0, true, 0};
  // A negative result puts the first cell higher in the list.
  EXPECT_LT(compare_cells(text, CellValue::of_text_or_null(nullptr), CellValue::of_text("A")), 0);
  // Two missing texts must compare equal, since a sort needs an order that does not contradict
  // itself when they are swapped.
  EXPECT_EQ(compare_cells(text, CellValue::of_text_or_null(nullptr), CellValue::of_text_or_null(nullptr)), 0);
  EXPECT_LT(compare_cells(text, CellValue::of_text("Apple"), CellValue::of_text("Banana")), 0);
  // 'Z' is 90 and 'a' is 97, so capitals come before small letters.
  EXPECT_LT(compare_cells(text, CellValue::of_text("Z"), CellValue::of_text("a")), 0);  // by character code
  ListColumn number{0, COL_INT, 110, 0, true, 0};
  // For numbers the ascending flag gives 9 before 2, the reverse of what its name suggests.
  EXPECT_LT(compare_cells(number, CellValue::of_int(9), CellValue::of_int(2)), 0);
  ListColumn flag{0, COL_BOOL, 110, 0, true, 0};
  EXPECT_LT(compare_cells(flag, CellValue::of_flag(true), CellValue::of_flag(false)), 0);
  // The second click reverses.
  number.ascending = false;
  EXPECT_GT(compare_cells(number, CellValue::of_int(9), CellValue::of_int(2)), 0);
}

TEST(ColumnTables, UnitTableHas94ColumnsOfWidth110) {
  int n = 0;
  // The table has no stored length: the COL_END entry stops the walk and is not counted among the
  // 94.
  for (const ListColumn* c = unit_columns(); c->kind != COL_END; ++c, ++n) EXPECT_EQ(c->width, 110);
  EXPECT_EQ(n, 94);
}

}  // namespace
