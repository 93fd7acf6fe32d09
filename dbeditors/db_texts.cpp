/*
 * Turns unit and terrain records into the cells of the editors' lists and orders two cells for
 * sorting. A column table gives each column a kind and, as its last number, a key; unit_cell_value
 * or terrain_cell_value answers the key with a CellValue, cell_text makes the shown text from it
 * and compare_cells ranks it. Both of these read only the part of the value that the column's kind
 * names, so the kind in the table and the value made for the key have to agree. Attack entries
 * have a notation of their own, built in one place for a type's own table and for the view from
 * another type.
 */
#include "dbeditors/db_texts.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "settings/terrain_db.h"
#include "settings/unit_type.h"

namespace {

// Each call is cut at 511 characters by the fixed buffer. Lists are built by appending the
// results, so the limit holds for one entry and not for a whole cell. The arguments go on to a C
// variadic function: pass characters, numbers and const char*, not std::string.
std::string format(const char* fmt, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

char first(BasicId id) { return static_cast<char>(id.FirstChar()); }
char second(BasicId id) { return static_cast<char>(id.SecondChar()); }
// The results go into %s and into std::string, and neither may be given a null pointer.
const char* text_or_empty(TextId id) {
  const char* t = get_text(id);
  return t ? t : "";
}

// strchr also finds the terminating zero of a string, so without the test of c an attack type of 0
// would match every set.
bool one_of(char c, const char* set) { return c && std::strchr(set, c); }

// The texts of one attack entry; own: the entry's own table (else another type's).
std::string attack_text(BasicId shown, const UnitAttack& a, bool own) {
  // The letter of the attack type picks the layout, and case matters: C belongs to the group with
  // change_into, c to the group that shows damage. In the examples below the shown type is AB.
  const char f = first(shown), s = second(shown);
  const char l = a.attack_type;
  // Probability only: K at 50 gives "AB[K @ 50%]" for the own table and "[AB] [K @ 50%]"
  // otherwise.
  if (one_of(l, "KDklSM"))
    return own ? format("%c%c[%c @ %d%%]", f, s, l, a.probability) : format("[%c%c] [%c @ %d%%]", f, s, l, a.probability);
  // Damage joins in parentheses: B with damage 3 at 50 gives "AB[B(3) @ 50%]".
  if (one_of(l, "Bcm"))
    return own ? format("%c%c[%c(%d) @ %d%%]", f, s, l, a.damage, a.probability)
               : format("[%c%c]  [%c(%d) @ %d%%]", f, s, l, a.damage, a.probability);
  if (one_of(l, "Cs")) {
    // T is followed by the letters of the type changed into, F stands alone: C with damage 2 at 40
    // gives "AB[C T XY (2) @ 40%]" when changing into XY, and "AB[C F (2) @ 40%]" when not.
    if (a.change_into) {
      const char cf = first(a.change_type), cs = second(a.change_type);
      return own ? format("%c%c[%c %s %c%c (%d) @ %d%%]", f, s, l, "T", cf, cs, a.damage, a.probability)
                 : format("[%c%c]  [%c %s %c%c (%d) @ %d%%]", f, s, l, "T", cf, cs, a.damage, a.probability);
    }
    return own ? format("%c%c[%c %s (%d) @ %d%%]", f, s, l, "F", a.damage, a.probability)
               : format("[%c%c]  [%c %s (%d) @ %d%%]", f, s, l, "F", a.damage, a.probability);
  }
  if (one_of(l, "XLZ"))
    return own ? format("%c%c [ %c @ %d%%]", f, s, l, a.probability) : format("[%c%c]  [ %c @ %d%%]", f, s, l, a.probability);
  // Like the group above but with the damage: Y with damage 3 at 50 gives "AB [ Y ( 3 ) @ 50%]".
  if (l == 'Y')
    return own ? format("%c%c [ %c ( %d ) @ %d%%]", f, s, l, a.damage, a.probability)
               : format("[%c%c]  [ %c ( %d ) @ %d%%]", f, s, l, a.damage, a.probability);
  // An attack type of 0 or any letter not handled above shows as a dash, without its numbers.
  return own ? format("%c%c[-]", f, s) : format("[%c%c][-]", f, s);
}

constexpr int32_t kWidth = 110;
constexpr int32_t L = 0;  // left
constexpr int32_t C = 2;  // centred

// The last number of a row is the key for unit_cell_value, not the row's place: key 21, the road
// times, stands between 29 and 30. Rows can therefore be moved without touching the keys. The
// COL_END row closes the table and must stay last.
ListColumn g_unit_columns[] = {
    {464, COL_TEXT, kWidth, C, false, 0},   {465, COL_TEXT, kWidth, L, false, 1},
    {466, COL_TEXT, kWidth, L, false, 2},   {467, COL_TEXT, kWidth, L, false, 3},
    {468, COL_TEXT, kWidth, L, false, 4},   {469, COL_TEXT, kWidth, L, false, 5},
    {470, COL_INT, kWidth, C, false, 6},    {471, COL_BOOL, kWidth, C, false, 7},
    {472, COL_BOOL, kWidth, C, false, 8},   {473, COL_BOOL, kWidth, C, false, 9},
    {474, COL_INT, kWidth, C, false, 10},   {561, COL_TEXT, kWidth, L, false, 11},
    {562, COL_TEXT, kWidth, L, false, 12},  {563, COL_TEXT, kWidth, L, false, 13},
    {475, COL_BOOL, kWidth, C, false, 14},  {476, COL_TEXT, kWidth, L, false, 15},
    {477, COL_BOOL, kWidth, C, false, 16},  {478, COL_TEXT, kWidth, L, false, 17},
    {479, COL_TEXT, kWidth, L, false, 18},  {480, COL_BOOL, kWidth, C, false, 19},
    {481, COL_BOOL, kWidth, C, false, 20},  {482, COL_BOOL, kWidth, C, false, 22},
    {483, COL_INT, kWidth, C, false, 23},   {484, COL_BOOL, kWidth, C, false, 24},
    {485, COL_BOOL, kWidth, C, false, 25},  {486, COL_INT, kWidth, C, false, 26},
    {487, COL_INT, kWidth, C, false, 27},   {488, COL_INT, kWidth, C, false, 28},
    {489, COL_BOOL, kWidth, C, false, 29},  {564, COL_TEXT, kWidth, C, false, 21},
    {490, COL_TEXT, kWidth, C, false, 30},  {491, COL_BOOL, kWidth, C, false, 31},
    {492, COL_INT, kWidth, C, false, 32},   {493, COL_TEXT, kWidth, C, false, 33},
    {494, COL_INT, kWidth, C, false, 34},   {495, COL_INT, kWidth, C, false, 35},
    {496, COL_INT, kWidth, C, false, 36},   {497, COL_INT, kWidth, C, false, 37},
    {498, COL_TEXT, kWidth, L, false, 38},  {499, COL_INT, kWidth, C, false, 39},
    {500, COL_INT, kWidth, C, false, 40},   {501, COL_BOOL, kWidth, C, false, 41},
    {502, COL_BOOL, kWidth, C, false, 42},  {503, COL_BOOL, kWidth, C, false, 43},
    {504, COL_BOOL, kWidth, C, false, 44},  {505, COL_BOOL, kWidth, C, false, 45},
    {506, COL_INT, kWidth, C, false, 46},   {507, COL_TEXT, kWidth, C, false, 47},
    {508, COL_BOOL, kWidth, C, false, 48},  {509, COL_BOOL, kWidth, C, false, 49},
    {510, COL_BOOL, kWidth, C, false, 50},  {513, COL_INT, kWidth, C, false, 51},
    {514, COL_INT, kWidth, C, false, 52},   {515, COL_BOOL, kWidth, C, false, 53},
    {516, COL_BOOL, kWidth, C, false, 54},  {517, COL_BOOL, kWidth, C, false, 55},
    {518, COL_BOOL, kWidth, C, false, 56},  {521, COL_TEXT, kWidth, L, false, 57},
    {522, COL_TEXT, kWidth, L, false, 58},  {525, COL_INT, kWidth, C, false, 59},
    {526, COL_INT, kWidth, C, false, 60},   {527, COL_BOOL, kWidth, C, false, 61},
    {529, COL_TEXT, kWidth, L, false, 62},  {530, COL_INT, kWidth, C, false, 63},
    {531, COL_INT, kWidth, C, false, 64},   {532, COL_INT, kWidth, C, false, 65},
    {533, COL_BOOL, kWidth, C, false, 66},  {534, COL_INT, kWidth, C, false, 67},
    {535, COL_BOOL, kWidth, C, false, 68},  {536, COL_INT, kWidth, C, false, 69},
    {537, COL_INT, kWidth, C, false, 70},   {538, COL_INT, kWidth, C, false, 71},
    {539, COL_BOOL, kWidth, C, false, 72},  {540, COL_BOOL, kWidth, C, false, 73},
    {541, COL_BOOL, kWidth, C, false, 74},  {542, COL_TEXT, kWidth, C, false, 75},
    {543, COL_TEXT, kWidth, L, false, 76},  {544, COL_BOOL, kWidth, C, false, 77},
    {545, COL_INT, kWidth, C, false, 78},   {546, COL_INT, kWidth, C, false, 79},
    {547, COL_INT, kWidth, C, false, 80},   {548, COL_BOOL, kWidth, C, false, 81},
    {549, COL_BOOL, kWidth, C, false, 82},  {550, COL_BOOL, kWidth, C, false, 83},
    {551, COL_BOOL, kWidth, C, false, 84},  {552, COL_BOOL, kWidth, C, false, 85},
    {553, COL_BOOL, kWidth, C, false, 86},  {554, COL_TEXT, kWidth, C, false, 87},
    {555, COL_BOOL, kWidth, C, false, 88},  {556, COL_BOOL, kWidth, C, false, 89},
    {557, COL_TEXT, kWidth, C, false, 90},  {558, COL_BOOL, kWidth, C, false, 91},
    {559, COL_BOOL, kWidth, C, false, 92},  {560, COL_BOOL, kWidth, C, false, 93},
    {881, COL_END, 0, 0, false, 0},
};

// The keys 0 to 6 are those of terrain_cell_value, and the COL_END row closes the table here too.
ListColumn g_terrain_columns[] = {
    {598, COL_TEXT, kWidth, C, false, 0}, {599, COL_TEXT, kWidth, L, false, 1}, {600, COL_TEXT, kWidth, L, false, 2},
    {602, COL_INT, kWidth, C, false, 3},  {603, COL_TEXT, kWidth, L, false, 4}, {604, COL_TEXT, kWidth, L, false, 5},
    {605, COL_TEXT, kWidth, L, false, 6}, {881, COL_END, 0, 0, false, 0},
};

// Keys mean something only together with their table: key 3 is a yes/no column here but a text in
// the unit table.
ListColumn g_ai_columns[] = {
    {612, COL_TEXT, kWidth, C, false, 0}, {613, COL_TEXT, kWidth, C, false, 1}, {614, COL_TEXT, kWidth, C, false, 2},
    {615, COL_BOOL, kWidth, C, false, 3}, {616, COL_INT, kWidth, C, false, 4},  {617, COL_INT, kWidth, C, false, 5},
    {881, COL_END, 0, 0, false, 0},
};

const char* true_false(bool b) { return b ? "T" : "F"; }

// A list column's text: each entry followed by two blanks; `none` when empty.
template <typename List, typename Fn>
std::string list_text(const List& list, const char* none, Fn&& entry) {
  // The blanks follow the last entry as well, so two entries "[A]" and "[B]" give "[A]  [B]  ". A
  // null none is taken as an empty text.
  if (list.empty()) return none ? none : "";
  std::string out;
  for (const auto& e : list) out += entry(e) + "  ";
  return out;
}

std::string type_letters(BasicId id) { return format("%c%c", first(id), second(id)); }

// Levels 0 to 3 have the texts 565 to 568. Any other level gives an empty string, which leaves
// empty parentheses in the scan range column.
const char* level_short_name(int32_t level) {
  switch (level) {
    case 0: return text_or_empty(565);
    case 1: return text_or_empty(566);
    case 2: return text_or_empty(567);
    case 3: return text_or_empty(568);
    default: return "";
  }
}

}  // namespace

// The entry names its own target, so the letters shown are those of its defender.
std::string ability_code_text(const UnitAttack& attack) { return attack_text(attack.defender, attack, true); }

// Here the entry comes from the table of another type, and its defender would be the type
// attacked; the letters to show have to be handed in as other.
std::string attacker_code_text(BasicId other, const UnitAttack& attack) { return attack_text(other, attack, false); }

std::string cell_text(ColumnKind kind, const CellValue& value) {
  // Tested before the kind, so a value that is not present shows as an empty cell and not as False
  // or 0.
  if (!value.present) return "";
  switch (kind) {
    case COL_BOOL: return value.flag ? "True" : "False";
    // INT_MAX is a marker and not a quantity, so text 322 is shown in place of 2147483647.
    case COL_INT: return value.number == INT_MAX ? text_or_empty(322) : std::to_string(value.number);
    case COL_TEXT: return value.has_text ? value.text : "";
    default: return "";
  }
}

// Negative puts a before b. With ascending set, true comes before false, larger numbers before
// smaller ones, and texts follow in strcmp order with missing ones last; without it the whole
// order is turned round. For the numbers 5 and 3 the result is -1 with ascending and 1 without. A
// kind with no case here makes all cells equal.
int compare_cells(const ListColumn& column, const CellValue& a, const CellValue& b) {
  int order = 0;
  switch (column.kind) {
    case COL_BOOL:
      order = a.flag == b.flag ? 0 : (a.flag ? -1 : 1);
      break;
    case COL_INT:
      order = a.number == b.number ? 0 : (a.number > b.number ? -1 : 1);
      break;
    case COL_TEXT:
      // Two missing texts count as equal, which a sort needs for a consistent order. strcmp goes
      // by bytes, so "Zeta" comes before "alpha".
      if (!a.has_text || !b.has_text) order = a.has_text == b.has_text ? 0 : (a.has_text ? 1 : -1);
      else order = std::strcmp(a.text.c_str(), b.text.c_str()) < 0 ? -1 : (a.text == b.text ? 0 : 1);
      break;
    default: break;
  }
  return column.ascending ? order : -order;
}

std::string first_line_text(const char* text) {
  if (!text) return "";
  // Stops at the first line break or at the end of the text. "Fast\r\nscout" becomes "Fast...",
  // while "Fast" stays as it is; a text that starts with a line break leaves only the dots.
  const std::size_t end = std::strcspn(text, "\r\n");
  std::string out(text, end);
  if (text[end]) out += "...";
  return out;
}

// This and the next two hand out the tables themselves, not copies, so a change made through the
// pointer is seen by every later caller.
ListColumn* unit_columns() { return g_unit_columns; }
ListColumn* terrain_columns() { return g_terrain_columns; }
ListColumn* ai_registry_columns() { return g_ai_columns; }

// A new column needs a case here and a row in g_unit_columns with the same key and a matching
// kind: of_flag for COL_BOOL, of_int for COL_INT, a text for COL_TEXT. A key without a case gives
// a default CellValue.
CellValue unit_cell_value(const UnitType& t, int32_t key) {
  // Text 333 fills a cell whose governing switch is off; text 300 stands for a list that applies
  // but is empty.
  const char* na = text_or_empty(333);
  const char* none = text_or_empty(300);
  switch (key) {
    case 0: return CellValue::of_text(type_letters(t.basic_id));
    case 1: {
      const int32_t c = t.class_info;
      // Classes 0 to 5 use the texts 586 to 591, so class 3 shows text 589. A value outside that
      // range shows the same text as class 0.
      return CellValue::of_text(text_or_empty(c >= 0 && c <= 5 ? 586 + c : 586));
    }
    case 2: return CellValue::of_text_or_null(t.long_name);
    case 3: return CellValue::of_text_or_null(t.short_name);
    case 4: return CellValue::of_text_or_null(t.abbreviation);
    case 5: return CellValue::of_text(first_line_text(t.description));
    case 6: return CellValue::of_int(t.icon_set);
    case 7: return CellValue::of_flag(t.can_disband);
    case 8: return CellValue::of_flag(t.ignore_type);
    case 9: return CellValue::of_flag(t.is_city_type);
    case 10: return CellValue::of_int(t.buy_points);
    case 11: return CellValue::of_text_or_null(t.move_sound);
    case 12: return CellValue::of_text_or_null(t.fire_sound);
    case 13: return CellValue::of_text_or_null(t.death_sound);
    case 14: return CellValue::of_flag(t.is_producer);
    case 15:
      // The switch decides before the list: entries kept by a type that is not a producer stay
      // hidden behind text 333, while a producer with no entries gets an empty cell. Construction
      // below works the same way.
      if (!t.is_producer) return CellValue::of_text(na);
      return CellValue::of_text(list_text(t.production, "", [](const TypeValuePair& p) {
        return format("[%c%c (%d, %d)]", first(p.type), second(p.type), p.value, p.value2);
      }));
    case 16: return CellValue::of_flag(t.is_constructor);
    case 17:
      if (!t.is_constructor) return CellValue::of_text(na);
      return CellValue::of_text(list_text(t.construction, "", [](const TypeValue& p) {
        return format("[%c%c (%d)]", first(p.type), second(p.type), p.value);
      }));
    case 18:
      // Repair has no switch to test, so an empty list simply leaves the cell empty.
      return CellValue::of_text(list_text(t.repair, "", [](const TypeValue& p) {
        return format("[%c%c (%d)]", first(p.type), second(p.type), p.value);
      }));
    case 19: return CellValue::of_flag(t.builds_roads);
    case 20: return CellValue::of_flag(t.destroys_roads);
    case 21:
      return CellValue::of_text(list_text(t.road_times, none, [](const TerrainValue& v) {
        // A terrain is shown by the low byte of its id, which is its character: id 'q' with value
        // 4 gives "[q = 4]".
        return format("[%c = %d]", static_cast<char>(v.terrain & 0xFF), v.value);
      }));
    case 22: return CellValue::of_flag(t.builds_mines);
    case 23: return CellValue::of_int(t.mine_build_time);
    case 24: return CellValue::of_flag(t.scans_mines);
    case 25: return CellValue::of_flag(t.disables_mines);
    case 26: return CellValue::of_int(t.mine_disable_time);
    case 27: return CellValue::of_int(t.speed);
    case 28: return CellValue::of_int(t.range);
    case 29: return CellValue::of_flag(t.uses_roads);
    case 30:
      return CellValue::of_text(list_text(t.move_costs, none, [](const TerrainValue& v) {
        const char c = static_cast<char>(v.terrain & 0xFF);
        // A cost of INT_MAX is replaced by text 335 inside the parentheses; an ordinary cost of 2
        // for terrain q gives "[q(2)]".
        return v.value == INT_MAX ? format("[%c(%s)]", c, text_or_empty(335)) : format("[%c(%d)]", c, v.value);
      }));
    case 31: return CellValue::of_flag(t.can_land);
    case 32: return CellValue::of_int(t.land_combat_factor);
    case 33:
      return CellValue::of_text(
          list_text(t.land_terrain, none, [](uint16_t c) { return format("[%c]", static_cast<char>(c & 0xFF)); }));
    // The four base ranges, stored by sight class.
    case 34: return CellValue::of_int(t.base_scan[SIGHT_SUB]);
    case 35: return CellValue::of_int(t.base_scan[SIGHT_GROUND]);
    case 36: return CellValue::of_int(t.base_scan[SIGHT_OVERFLIGHT]);
    case 37: return CellValue::of_int(t.base_scan[SIGHT_ORBITAL]);
    case 38:
      return CellValue::of_text(list_text(t.scan_ranges, none, [](const TypeValuePair& p) {
        // value2 is the level and goes into the parentheses; value is the range and comes last.
        return format("[%c%c (%s) %d]", first(p.type), second(p.type), level_short_name(p.value2), p.value);
      }));
    case 39: return CellValue::of_int(t.portage_value);
    case 40: return CellValue::of_int(t.portage_capacity);
    case 41: return CellValue::of_flag(t.load_not_moving_only);
    case 42: return CellValue::of_flag(t.drop_unhosted_only);
    case 43: return CellValue::of_flag(t.unload_hosted_only);
    case 44: return CellValue::of_flag(t.sentry_loaded);
    case 45: return CellValue::of_flag(t.override_terrain);
    case 46: return CellValue::of_int(t.boarding_cost);
    case 47: {
      if (t.can_carry.empty()) return CellValue::of_text(none);
      std::string out;
      for (const TransportEntry& e : t.can_carry) {
        // Three switches shown as T or F and the repair number, each behind its label from the
        // texts 336 to 339.
        out += format("[%c%c - %s:%s %s:%s %s:%d %s:%s]", first(e.type), second(e.type), text_or_empty(336),
                      true_false(e.stops), text_or_empty(337), true_false(e.refuels), text_or_empty(338), e.repair,
                      text_or_empty(339), true_false(e.default_load));
        // Tested after a whole entry has been added, so an entry is never cut in the middle, but
        // the text can run past the limit by the rest of that entry and the dots.
        if (out.size() > kCarriedTextLimit) {
          out += ".....";
          break;
        }
        out += "  ";
      }
      return CellValue::of_text(out);
    }
    case 48: return CellValue::of_flag(t.allow_hosted_fire);
    case 49: return CellValue::of_flag(t.allow_hosted_bombard);
    case 50: return CellValue::of_flag(t.scan_while_loaded);
    case 51: return CellValue::of_int(t.damage);
    case 52: return CellValue::of_int(t.max_strength);
    case 53: return CellValue::of_flag(t.ignore_terrain_on_defense);
    case 54: return CellValue::of_flag(t.consumed_on_attack);
    case 55: return CellValue::of_flag(t.can_dig_in);
    case 56: return CellValue::of_flag(t.dig_in_siege_bonus);
    case 57:
      return CellValue::of_text(list_text(t.move_attacks, none, [](const UnitAttack& a) {
        // X, L, Y and Z entries are reduced to the type and a dash in this column, for example
        // "AB[-]".
        if (one_of(a.attack_type, "XLYZ")) return format("%c%c[-]", first(a.defender), second(a.defender));
        return ability_code_text(a);
      }));
    case 58:
      return CellValue::of_text(list_text(t.siege_defenders, none, [](const TypeValue& p) {
        return format("[%c%c = %d]", first(p.type), second(p.type), p.value);
      }));
    case 59: return CellValue::of_int(t.fire_range);
    case 60: return CellValue::of_int(t.fire_damage);
    case 61: return CellValue::of_flag(t.defensive_fire);
    case 62: return CellValue::of_text(list_text(t.range_attacks, none, [](const UnitAttack& a) { return ability_code_text(a); }));
    // Unlike the move attacks, X, L, Y and Z entries are written out in full here.
    case 63: return CellValue::of_int(t.supply_cost);
    case 64: return CellValue::of_int(t.idle_value);
    case 65: return CellValue::of_int(t.producing_value);
    case 66: return CellValue::of_flag(t.can_exploit);
    case 67: return CellValue::of_int(t.exploit_value);
    case 68: return CellValue::of_flag(t.can_supply);
    case 69: return CellValue::of_int(t.supply_value);
    case 70: return CellValue::of_int(t.proven_hits);
    case 71: return CellValue::of_int(t.hardened_hits);
    case 72: return CellValue::of_flag(t.can_morph);
    case 73: return CellValue::of_flag(t.morph_while_hosted);
    case 74: return CellValue::of_flag(t.morph_changes_name);
    case 75: return CellValue::of_text(t.can_morph ? type_letters(t.morph_type) : na);
    // morph_type is shown only when the type can morph, so letters left in the field do not
    // appear.
    case 76: return CellValue::of_text_or_null(t.morph_language);
    case 77: return CellValue::of_flag(t.can_reenter);
    case 78: return CellValue::of_int(t.reentry_speed);
    case 79: return CellValue::of_int(t.reentry_range);
    case 80: return CellValue::of_int(t.reentry_cost);
    case 81: return CellValue::of_flag(t.can_launch);
    case 82: return CellValue::of_flag(t.can_detonate);
    case 83: return CellValue::of_flag(t.is_nuke);
    case 84: return CellValue::of_flag(t.can_dive);
    case 85: return CellValue::of_flag(t.can_dive_crippled);
    case 86: return CellValue::of_flag(t.dive_changes_type);
    case 87: return CellValue::of_text(t.dive_changes_type ? type_letters(t.dive_type) : na);
    // What counts is dive_changes_type, not can_dive: a type that dives without changing shows
    // text 333. Rising follows the same rule with rise_changes_type.
    case 88: return CellValue::of_flag(t.can_rise);
    case 89: return CellValue::of_flag(t.rise_changes_type);
    case 90: return CellValue::of_text(t.rise_changes_type ? type_letters(t.rise_type) : na);
    case 91: return CellValue::of_flag(t.allow_sub_below);
    case 92: return CellValue::of_flag(t.move_attack_sub_level);
    case 93: return CellValue::of_flag(t.range_attack_sub_level);
    default: return {};
  }
}

// Works like unit_cell_value, with the keys of g_terrain_columns.
CellValue terrain_cell_value(const TerrainCategory& c, int32_t key) {
  switch (key) {
    case 0: return CellValue::of_text(format("%c", static_cast<char>(c.id & 0xFF)));
    case 1: return CellValue::of_text_or_null(c.name);
    case 2: return CellValue::of_text(get_category_type_text(c.category_type));
    case 3: return CellValue::of_int(c.icon_count);
    case 4: return CellValue::of_text(first_line_text(c.description));
    // Only the first line goes into the cell; dots mark a description that goes on.
    case 5: {
      std::string out;
      // Entries follow each other without blanks between them: the sisters q and w give "[ q ][ w
      // ]", and a category with none gets an empty text.
      for (uint16_t s : c.sisters) out += format("[ %c ]", static_cast<char>(s & 0xFF));
      return CellValue::of_text(out);
    }
    case 6: return CellValue::of_text_or_null(c.image_file);
    default: return {};
  }
}
