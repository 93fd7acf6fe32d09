/*
 * Reads and writes the text file of a unit database, in which fields are found by their order and
 * not by their labels. load_unit_db opens the file and lets read_file take the header, then the
 * icon sets through read_icon_set, then the types through read_type; write_unit_db puts out the
 * same sequence through Writer and write_type. A line added, removed or moved on one side must
 * therefore be matched on the other. Sets and types join the database only once they are fully
 * read, so after a failed load it holds those completed before the failure.
 */
#include "settings/unit_db_file.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/files.h"
#include "settings/db_text_file.h"
#include "settings/property_store.h"
#include "settings/unit_db_texts.h"
#include "settings/util.h"

namespace {

// Integer property 329 holds the format version the writer stores. The store is
// empty where no settings were loaded (tests, plug-ins); a version 0 there would
// make the next reader drop the "cannot drop" letter, so the built-in value stands in.
int current_format_version() {
  int v = get_int_property(PROP_329);
  return v != 0 ? v : UNIT_DB_FORMAT_VERSION;
}

// "NULL" stands for no string in this file.
bool is_null_text(const char* text) { return compare_strings(text, "NULL") == 0; }

// For fields that hold nothing yet: the result is a new string for the field to own, or null.
char* dup_or_null(const char* text) { return is_null_text(text) ? nullptr : dup_string(text); }

// For fields that may already hold a string, which a plain assignment of dup_or_null would lose
// without freeing it.
void replace_with(char*& field, const char* text) { replace_string(field, is_null_text(text) ? nullptr : text); }

// Only the first letter counts, so "T" and "T[AB]" are both true, while an empty or null text is
// false.
bool begins_with_t(const char* text) { return text && text[0] == 'T'; }

// ---- reading ----

using LineReader = DbLineReader;

// Image and sound names become file names in the database's folder.
bool all_plain(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (!is_plain_file_name(name)) return false;
  return true;
}

// One icon set; a set that is cut short or names a file outside the folder is
// dropped, and the result says which.
UnitDbLoad read_icon_set(LineReader& in, UnitDB& db) {
  // Nothing is allocated yet, so these first exits can return directly.
  if (!in.skip(2)) return UnitDbLoad::incomplete;  // label, set number
  int32_t number = parse_list_number(in.line());
  if (!in.next()) return UnitDbLoad::incomplete;
  // The Regular name runs from the second character up to the next "]".
  std::string regular;
  const char* line = in.line();
  // On an empty line the second character would lie beyond the terminator, so the name stays
  // empty.
  if (line[0]) {
    // From "[tank.bmp] <-Regular" this takes "tank.bmp". Without a closing bracket the rest of the
    // line is the name.
    const char* close = std::strchr(line + 1, ']');
    regular.assign(line + 1, close ? static_cast<size_t>(close - (line + 1)) : std::strlen(line + 1));
  }
  // The set belongs to this function until it is stored in icon_sets, so every exit in between
  // goes through fail, which deletes it.
  auto* set = new IconSet(number, nullptr);
  set->images[0] = dup_or_null(regular.c_str());
  UnitDbLoad status = UnitDbLoad::incomplete;
  // Captures status by reference, so it returns whatever was set just before the call.
  auto fail = [&]() {
    delete set;
    return status;
  };
  if (!in.next()) return fail();
  set->images[1] = dup_or_null(in.field(1));
  if (!all_plain({set->images[0], set->images[1]})) {
    status = UnitDbLoad::bad_name;
    return fail();
  }
  int32_t pairs = 0;
  if (!in.number(pairs)) return fail();
  // A count of zero or below reads no pairs.
  for (int32_t i = 0; i < pairs; ++i) {
    // Starts at 0 in each round, so no pair can take over the value of the one before.
    int32_t value = 0;
    if (!in.skip(2)) return fail();  // label, value
    in.number_field(1, value);
    if (!in.next()) return fail();
    EfficiencyImages pair(nullptr, nullptr, value);
    pair.images[0] = dup_or_null(in.field(1));
    if (!in.next()) return fail();
    pair.images[1] = dup_or_null(in.field(1));
    const bool plain = all_plain({pair.images[0], pair.images[1]});
    // The vector gets its own copy of the strings; the local pair frees its own at the end of the
    // round.
    set->efficiency.push_back(pair);
    if (!plain) {
      status = UnitDbLoad::bad_name;
      return fail();
    }
  }
  // A later set with the same number replaces the earlier one: two sets numbered 7 leave only the
  // second. The map holds plain pointers, so the old set has to be deleted here.
  auto it = db.icon_sets.find(number);
  if (it != db.icon_sets.end()) {
    delete it->second;
    it->second = set;
  } else {
    db.icon_sets[number] = set;
  }
  return UnitDbLoad::complete;
}

// A label and a list line, parsed with `parse`.
template <class List>
bool read_list(LineReader& in, void (*parse)(const char*, List&), List& list) {
  // Passing the parser in keeps the step past the label and the end-of-file test in one place for
  // all labelled lists.
  if (!in.value()) return false;
  parse(in.line(), list);
  return true;
}

// "T[" value "]" or "F": `id` or `time` from the first bracket when the line begins with T.
bool read_changes_type(LineReader& in, bool& flag, BasicId& type) {
  if (!in.value()) return false;
  flag = begins_with_t(in.line());
  // With F the type is not touched, and a T without a bracket also leaves it as it was.
  if (flag) {
    if (const char* f = in.field(1)) type = BasicId(f);
  }
  return true;
}

bool read_timed_flag(LineReader& in, bool& flag, int32_t& time) {
  if (!in.value()) return false;
  // F sets the time to -1. The writer saves no time for a clear flag, so -1 is also what a saved
  // and reloaded type gets.
  flag = begins_with_t(in.line());
  if (flag)
    in.number_field(1, time);
  else
    time = -1;
  return true;
}

// One type from its separator line on. False when the file ends inside it.
bool read_type(LineReader& in, UnitType& t, int32_t file_version) {
  // separator, Type Id label, id line
  if (!in.skip(3)) return false;
  // The id stands bare on its line, without brackets, as write_type puts it.
  t.basic_id = BasicId(in.line());

  // Names: label, long, short, abbreviation, first description line, more lines up to #END_DESC#.
  if (!in.next()) return false;
  // The three names share one label, so each takes a single step here, unlike the sound names
  // further down, which have a label each.
  char** names[3] = {&t.long_name, &t.short_name, &t.abbreviation};
  for (char** name : names) {
    if (!in.next()) return false;
    replace_with(*name, in.line());
  }
  if (!in.next()) return false;
  // The first line is taken before the end marker is looked for, so it is text whatever it says.
  // Lines "a" and "b" followed by the marker give "a\r\nb".
  std::string description = in.line();
  for (;;) {
    if (!in.next()) return false;
    if (compare_strings(in.line(), kDbEndDescription) == 0) break;
    description += "\r\n";
    description += in.line();
  }
  // The test for "NULL" is made on the joined text, so a longer description may contain a line
  // reading "NULL".
  replace_with(t.description, description.c_str());

  for (char** sound : {&t.move_sound, &t.fire_sound, &t.death_sound}) {
    if (!in.value()) return false;
    replace_with(*sound, in.line());
  }

  int32_t class_number = 0;
  if (!in.number(class_number)) return false;
  t.class_info = static_cast<UnitClass>(class_number);

  // The list follows its flag directly, with no label between them, which is why next is used here
  // and not value. The line is there even when the flag is F, so it has to be consumed either way.
  if (!in.flag(t.is_producer) || !in.next()) return false;
  parse_production_list(in.line(), t.production);
  if (!in.flag(t.is_constructor) || !in.next()) return false;
  parse_type_value_list(in.line(), t.construction);
  if (!read_list(in, parse_type_value_list, t.repair)) return false;
  if (!in.number(t.icon_set)) return false;

  if (!in.value()) return false;
  // The fields are taken by bracket position: "[4][20][T]" gives speed 4, range 20 and road use.
  in.number_field(1, t.speed);
  in.number_field(2, t.range);
  in.flag_field(3, t.uses_roads);

  if (!read_list(in, parse_terrain_cost_list, t.move_costs)) return false;

  if (!in.value()) return false;
  // The file order is sub, ground, overflight, orbital. The SIGHT_ names tie each bracket to its
  // array slot, and write_type lists them in the same order.
  in.number_field(1, t.base_scan[SIGHT_SUB]);
  in.number_field(2, t.base_scan[SIGHT_GROUND]);
  in.number_field(3, t.base_scan[SIGHT_OVERFLIGHT]);
  in.number_field(4, t.base_scan[SIGHT_ORBITAL]);

  if (!in.flag(t.scan_while_loaded)) return false;

  if (!in.value()) return false;
  in.number_field(1, t.portage_value);
  // "U" stands for no limit and is kept as INT_MAX, which write_type turns back into "U". Other
  // text is read as a number.
  if (const char* cap = in.field(2)) t.portage_capacity = cap[0] == 'U' ? INT_MAX : parse_list_number(cap);

  // Each flag call consumes its own label and value. The || chain runs them in the written order
  // and stops at the first that is missing, so reordering the calls would assign flags to the
  // wrong fields.
  if (!in.flag(t.load_not_moving_only) || !in.flag(t.unload_hosted_only)) return false;

  if (!in.value()) return false;
  const char* drop = in.line();
  t.drop_unhosted_only = begins_with_t(drop);
  // The second letter counts only above version 390: "TT" sets both flags at 391 but only the
  // first at 390. The length test covers lines too short to have a second letter.
  t.cannot_drop_units = file_version > 390 && std::strlen(drop) >= 2 && drop[1] == 'T';

  if (!in.flag(t.sentry_loaded) || !in.flag(t.override_terrain) || !in.number(t.boarding_cost)) return false;

  if (!in.value()) return false;
  // When the first bracket yields no flag, the first letter of the line decides, so a bare "T" is
  // accepted too.
  if (!in.flag_field(1, t.can_land)) t.can_land = begins_with_t(in.line());
  // Cleared first, so a line without a second bracket gives 0 and not whatever the new type
  // started with.
  t.land_combat_factor = 0;
  in.number_field(2, t.land_combat_factor);

  if (!read_list(in, parse_terrain_list, t.land_terrain)) return false;
  if (!read_list(in, parse_carry_list, t.can_carry)) return false;
  if (!in.flag(t.can_disband) || !in.flag(t.ignore_type)) return false;

  if (!in.value()) return false;
  in.number_field(1, t.damage);
  in.number_field(2, t.max_strength);

  if (!in.flag(t.ignore_terrain_on_defense) || !in.flag(t.consumed_on_attack) || !in.flag(t.can_dig_in) ||
      !in.flag(t.dig_in_siege_bonus))
    return false;
  if (!read_list(in, parse_siege_defender_list, t.siege_defenders)) return false;
  if (!read_list(in, parse_attack_list, t.move_attacks)) return false;

  if (!in.value()) return false;
  in.number_field(1, t.fire_range);
  in.number_field(2, t.fire_damage);

  if (!read_list(in, parse_attack_list, t.range_attacks)) return false;
  if (!in.flag(t.allow_hosted_fire) || !in.flag(t.allow_hosted_bombard) || !in.flag(t.defensive_fire) ||
      !in.flag(t.is_city_type) || !in.flag(t.can_exploit) || !in.flag(t.can_supply))
    return false;

  if (!in.value()) return false;
  // The order is unit cost, then the idle, producing, exploit and supply values, as in the label
  // that write_type puts out.
  in.number_field(1, t.supply_cost);
  in.number_field(2, t.idle_value);
  in.number_field(3, t.producing_value);
  in.number_field(4, t.exploit_value);
  in.number_field(5, t.supply_value);

  if (!in.flag(t.can_reenter)) return false;
  if (!in.value()) return false;
  in.number_field(1, t.reentry_speed);
  in.number_field(2, t.reentry_range);
  in.number_field(3, t.reentry_cost);

  if (!in.flag(t.can_launch) || !in.flag(t.can_detonate) || !in.flag(t.is_nuke)) return false;
  if (!in.value()) return false;
  in.number_field(1, t.proven_hits);
  in.number_field(2, t.hardened_hits);

  if (!in.flag(t.can_dive) || !in.flag(t.can_dive_crippled)) return false;
  if (!read_changes_type(in, t.dive_changes_type, t.dive_type)) return false;
  if (!in.flag(t.can_rise)) return false;
  if (!read_changes_type(in, t.rise_changes_type, t.rise_type)) return false;
  if (!in.flag(t.allow_sub_below) || !in.flag(t.move_attack_sub_level) || !in.flag(t.range_attack_sub_level))
    return false;

  if (!in.value()) return false;
  // An F line leaves all morph fields as the new type had them.
  if (begins_with_t(in.line())) {
    t.can_morph = true;
    in.flag_field(1, t.morph_while_hosted);
    if (const char* f = in.field(2)) t.morph_type = BasicId(f);
    if (const char* f = in.field(3)) replace_with(t.morph_language, f);
    // Set before the fourth bracket is read, so a line with only three brackets still means that
    // the name changes.
    t.morph_changes_name = true;
    in.flag_field(4, t.morph_changes_name);
  }

  if (!in.flag(t.builds_roads) || !in.flag(t.destroys_roads)) return false;
  if (!read_list(in, parse_terrain_time_list, t.road_times)) return false;
  if (!read_list(in, parse_scan_range_list, t.scan_ranges)) return false;
  if (!read_timed_flag(in, t.builds_mines, t.mine_build_time)) return false;
  if (!in.flag(t.scans_mines)) return false;
  if (!read_timed_flag(in, t.disables_mines, t.mine_disable_time)) return false;
  if (!in.number(t.buy_points)) return false;
  return true;
}

// Header values go straight into db, so after a failure it can hold a partly filled header.
// db.vers then keeps the version found in the file if reading got that far.
UnitDbLoad read_file(LineReader& in, UnitDB& db) {
  if (!in.skip(2)) return UnitDbLoad::incomplete;
  replace_with(db.db_name, in.line());
  if (!in.skip(2)) return UnitDbLoad::incomplete;
  // The icon name names the database's picture folder.
  if (!is_plain_file_name(in.line())) return UnitDbLoad::bad_name;
  replace_with(db.icon_name, in.line());
  if (!in.skip(2)) return UnitDbLoad::incomplete;

  // The table follows the bracket order, entry i taking bracket i + 1. Road and version stand
  // apart because they need checks or defaults of their own.
  int32_t* header[10] = {&db.lock, &db.bomb, &db.bombard, &db.mine, &db.charges,
                         &db.kmine, &db.kroad, &db.ovflt, &db.orb, &db.grnd};
  for (int i = 0; i < 10; ++i) in.number_field(i + 1, *header[i]);
  int32_t road = 1;
  // A missing road value, zero or a negative number becomes 1: "[0]" in the eleventh bracket gives
  // 1.
  db.road = in.number_field(11, road) && road >= 1 ? road : 1;
  // A header without a twelfth bracket counts as version 390, so read_type ignores the second drop
  // letter.
  int32_t version = 390;
  in.number_field(12, version);
  db.vers = version;
  // Runs before the first type is created, with the header values just read.
  set_default_move_costs(db.ovflt, db.orb, db.grnd);

  int32_t sets = 0;
  if (!in.number(sets)) return UnitDbLoad::incomplete;  // ICON_DATA_BEGINS, count
  // Counts come from the file: no storage is set aside for them, and the
  // loops end with the file.
  for (int32_t i = 0; i < sets; ++i) {
    // The failure reason is passed on as it is; the sets stored before it stay in db.
    const UnitDbLoad status = read_icon_set(in, db);
    if (status != UnitDbLoad::complete) return status;
  }

  int32_t count = 0;
  if (!in.skip(1) || !in.number(count)) return UnitDbLoad::incomplete;  // ENDS, BEGINS, count
  for (int32_t i = 0; i < count; ++i) {
    // The type belongs to this loop until add_type takes it over, so both failure exits delete it.
    auto* t = new UnitType();
    // Receives the version from the file and not the current one, because it decides how the line
    // is understood.
    if (!read_type(in, *t, version)) {
      delete t;
      return UnitDbLoad::incomplete;
    }
    // An id the writer could not write back would cut or shift the lines after it.
    if (!all_plain({t->move_sound, t->fire_sound, t->death_sound}) || !unit_type_ids_valid(*t)) {
      delete t;
      return UnitDbLoad::bad_name;
    }
    normalize_city_type(*t);
    db.add_type(t);
  }
  // Only a complete load gets the current version, which is also the one write_unit_db stores.
  db.vers = current_format_version();
  return UnitDbLoad::complete;
}

// ---- writing ----

class Writer : public DbTextWriter {
 public:
  // The counterpart of is_null_text: a null string is written so that the reader gives null again.
  void text_or_null(const char* text) { line(text ? text : "NULL"); }
  // An owned formatter result; "NULL" for an empty list.
  void list(char* text) {
    // The text has to be written before the next line frees it. A null argument is fine, as
    // delete[] on null does nothing.
    text_or_null(text);
    delete[] text;
  }
  static std::string flag(bool f) { return f ? "T" : "F"; }
  static std::string num(int32_t n) { return std::to_string(n); }
  // Fields "3" and "T" come out as "[3][T]".
  static std::string brackets(std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& f : fields) out += "[" + f + "]";
    return out;
  }
  // Builds exactly two characters, the form in which ids stand on their own line and inside
  // brackets.
  static std::string id(BasicId id) {
    return std::string(1, static_cast<char>(id.FirstChar())) + static_cast<char>(id.SecondChar());
  }
};

void write_image_line(Writer& w, const char* name, const char* slot) {
  // A missing Loaded image is written as "[NULL] <-Loaded". The reader takes only the bracketed
  // part, so the slot name after it is there for people.
  w.line(std::string("[") + (name ? name : "NULL") + "] <-" + slot);
}

void write_type(Writer& w, const UnitType& t) {
  using W = Writer;
  // Shows the name to someone looking through the file; read_type skips this line, so its text has
  // no effect on loading.
  w.line(std::string(29, '#') + "[" + (t.long_name ? t.long_name : "NULL") + "]" + std::string(24, '#'));
  w.label_b("Type Id");
  w.line(W::id(t.basic_id));
  w.label_a("Names (l-s-a-desc)");
  // Long, short, abbreviation and description follow one label, in the order read_type expects.
  w.text_or_null(t.long_name);
  w.text_or_null(t.short_name);
  w.text_or_null(t.abbreviation);
  // Ends with the marker that read_type searches for; without it the reader would take the
  // following fields as description.
  w.text_lines(t.description, kDbEndDescription, "NULL");
  w.label_b("Mv Sound File");
  w.text_or_null(t.move_sound);
  w.label_b("F Sound File");
  w.text_or_null(t.fire_sound);
  w.label_b("D Sound File");
  w.text_or_null(t.death_sound);
  w.label_b("Class Info");
  w.line(W::num(t.class_info));
  // Entries of a type whose flag is clear are not saved.
  w.label_b("Producer Info");
  w.line(W::flag(t.is_producer));
  // A clear flag still produces a "NULL" line. Leaving the line out would shift every later field
  // for the reader.
  w.list(t.is_producer ? format_production_list(t.production) : nullptr);
  w.label_b("Constructor Info");
  w.line(W::flag(t.is_constructor));
  w.list(t.is_constructor ? format_type_value_list(t.construction) : nullptr);
  w.label_b("Repair Info");
  w.list(format_type_value_list(t.repair));
  w.label_b("Icon Data");
  w.line(W::num(t.icon_set));
  w.label_b("[Speed][Range][Road Use]");
  w.line(W::brackets({W::num(t.speed), W::num(t.range), W::flag(t.uses_roads)}));
  w.label_b("Movement Allowances->CAT[COST](no show default to 1)");
  w.list(format_terrain_cost_list(t.move_costs));
  w.label_a("base scan ranges[SUB][GRND][OVFLT][ORB]");
  w.line(W::brackets({W::num(t.base_scan[SIGHT_SUB]), W::num(t.base_scan[SIGHT_GROUND]),
                      W::num(t.base_scan[SIGHT_OVERFLIGHT]), W::num(t.base_scan[SIGHT_ORBITAL])}));
  w.label_a("Scan while loaded");
  w.line(W::flag(t.scan_while_loaded));
  w.label_a("Portage [val][cap]");
  // With a value of 2, a capacity of 12 gives "[2][12]" and INT_MAX gives "[2][U]".
  w.line(W::brackets({W::num(t.portage_value),
                      t.portage_capacity == INT_MAX ? std::string("U") : W::num(t.portage_capacity)}));
  w.label_a("Load Not Moving Only");
  w.line(W::flag(t.load_not_moving_only));
  w.label_a("Unload While Hosted Only");
  w.line(W::flag(t.unload_hosted_only));
  w.label_a("Can Only Drop Un-Hosted");
  // Two letters on one line: a type with only cannot_drop_units set gives "FT". The reader looks
  // at the second one only above version 390.
  w.line(W::flag(t.drop_unhosted_only) + W::flag(t.cannot_drop_units));
  w.label_a("Sentry Loaded Units");
  w.line(W::flag(t.sentry_loaded));
  w.label_a("Override Terrain Restrictions");
  w.line(W::flag(t.override_terrain));
  w.label_a("Boarding Cost");
  w.line(W::num(t.boarding_cost));
  w.label_a("[Can Land][combat factor]");
  w.line(W::brackets({W::flag(t.can_land), W::num(t.land_combat_factor)}));
  w.label_a("Land Terrain");
  w.list(format_terrain_list(t.land_terrain));
  w.label_a("CanCarry [id,stop,refuel,def-ld,rep amt]");
  w.list(format_carry_list(t.can_carry));
  w.label_a("CanDisband");
  w.line(W::flag(t.can_disband));
  w.label_a("IgnoreType");
  w.line(W::flag(t.ignore_type));
  w.label_a("Move Combat - [damage][max str]");
  w.line(W::brackets({W::num(t.damage), W::num(t.max_strength)}));
  w.label_a("Ignore Terrain On Defense");
  w.line(W::flag(t.ignore_terrain_on_defense));
  w.label_a("Consumed On Attack");
  w.line(W::flag(t.consumed_on_attack));
  w.label_a("Can Dig-In");
  w.line(W::flag(t.can_dig_in));
  w.label_a("Gives Dig-In Bonus in Siege");
  w.line(W::flag(t.dig_in_siege_bonus));
  w.label_a("Siege Defenders - type[value]");
  w.list(format_type_value_list(t.siege_defenders));
  w.label_a("Attacks - type[attack data]");
  w.list(format_attack_list(t.move_attacks));
  w.label_a("Range Fire - [range][damage]");
  w.line(W::brackets({W::num(t.fire_range), W::num(t.fire_damage)}));
  w.label_a("Range Attacks - unit type[attack data]");
  w.list(format_attack_list(t.range_attacks));
  w.label_a("Allow Hosted Fire");
  w.line(W::flag(t.allow_hosted_fire));
  w.label_a("Allow Hosted Bombard");
  w.line(W::flag(t.allow_hosted_bombard));
  w.label_a("Defensive Fire Capable");
  w.line(W::flag(t.defensive_fire));
  w.label_a("Is a \"City Type\"");
  w.line(W::flag(t.is_city_type));
  w.label_a("Can Exploit (Ground Only)");
  w.line(W::flag(t.can_exploit));
  w.label_a("Can Supply");
  w.line(W::flag(t.can_supply));
  w.label_a("Supply Data[unit cost][np val][p value][exp value][sup value]");
  w.line(W::brackets({W::num(t.supply_cost), W::num(t.idle_value), W::num(t.producing_value),
                      W::num(t.exploit_value), W::num(t.supply_value)}));
  w.label_a("Can Reenter");
  w.line(W::flag(t.can_reenter));
  w.label_a("Reentry [speed][range][cost]");
  w.line(W::brackets({W::num(t.reentry_speed), W::num(t.reentry_range), W::num(t.reentry_cost)}));
  w.label_a("Can Launch");
  w.line(W::flag(t.can_launch));
  w.label_a("Can Detonate");
  w.line(W::flag(t.can_detonate));
  w.label_a("Is a Nuke");
  w.line(W::flag(t.is_nuke));
  w.label_a("Hits To Exp Level [2][3]");
  w.line(W::brackets({W::num(t.proven_hits), W::num(t.hardened_hits)}));
  w.label_a("Can Dive");
  w.line(W::flag(t.can_dive));
  w.label_a("Can Dive Crippled");
  w.line(W::flag(t.can_dive_crippled));
  w.label_a("Dive Change Type T/F[TYPE]");
  // The id is saved only with the flag set, so a dive type kept beside a clear flag does not
  // survive saving.
  w.line(t.dive_changes_type ? "T[" + W::id(t.dive_type) + "]" : std::string("F"));
  w.label_a("Can Rise");
  w.line(W::flag(t.can_rise));
  w.label_a("Rise Change Type T/F[TYPE]");
  w.line(t.rise_changes_type ? "T[" + W::id(t.rise_type) + "]" : std::string("F"));
  w.label_a("Allow Sub Below");
  w.line(W::flag(t.allow_sub_below));
  w.label_a("Move Attack Sub Level");
  w.line(W::flag(t.move_attack_sub_level));
  w.label_a("Range Attack Sub Level");
  w.line(W::flag(t.range_attack_sub_level));
  w.label_a("Can Morph T/F[hosted][type][language][change name]");
  // A type that morphs to "AB", not while hosted, without a language and with a name change, gives
  // "T[F][AB][NULL][T]". The reader turns that "NULL" back into a null string.
  w.line(t.can_morph ? "T" + W::brackets({W::flag(t.morph_while_hosted), W::id(t.morph_type),
                                          t.morph_language ? t.morph_language : "NULL",
                                          W::flag(t.morph_changes_name)})
                     : std::string("F"));
  w.label_a("Builds Roads");
  w.line(W::flag(t.builds_roads));
  w.label_a("Destroys Roads");
  w.line(W::flag(t.destroys_roads));
  w.label_a("Road Times");
  w.list(format_terrain_time_list(t.road_times));
  w.label_a("Unit Scan Ranges[type][sight type][range]");
  w.list(format_scan_range_list(t.scan_ranges));
  w.label_a("Build Mines T/F[time]");
  // A time of 3 gives "T[3]". For a clear flag the time is dropped, and read_timed_flag sets it to
  // -1.
  w.line(t.builds_mines ? "T[" + W::num(t.mine_build_time) + "]" : std::string("F"));
  w.label_a("Scan Mines");
  w.line(W::flag(t.scans_mines));
  w.label_a("Disable Mines T/F[time]");
  w.line(t.disables_mines ? "T[" + W::num(t.mine_disable_time) + "]" : std::string("F"));
  w.label_a("Buy Points Cost");
  w.line(W::num(t.buy_points));
}

}  // namespace

UnitDbLoad load_unit_db(const char* path, UnitDB& db) {
  // A null path is reported in the same way as a file that cannot be opened, and db is untouched
  // in both cases.
  std::FILE* file = path ? plat::open_file(path, "rb") : nullptr;
  if (!file) return UnitDbLoad::not_opened;
  UnitDbLoad result;
  {
    // The inner block ends the reader's life before the file it reads from is closed.
    LineReader in(file);
    result = read_file(in, db);
  }
  std::fclose(file);
  return result;
}

bool write_unit_db(const char* path, const UnitDB& db) {
  using W = Writer;
  // The whole text is built in memory and handed to write_text_file at the end, so formatting does
  // not touch the disk.
  Writer w;
  w.label_a("DB Name");
  w.text_or_null(db.db_name);
  w.label_a("Icon Name");
  w.text_or_null(db.icon_name);
  w.label_a("Basic Data [lock][bomb][bombard][mine][charges][kmine][kroad][ovflt][orb][grnd][road][vers]");
  // The version written is the current one and not db.vers, because the lines below follow the
  // current layout whatever version was loaded.
  w.line(W::brackets({W::num(db.lock), W::num(db.bomb), W::num(db.bombard), W::num(db.mine), W::num(db.charges),
                      W::num(db.kmine), W::num(db.kroad), W::num(db.ovflt), W::num(db.orb), W::num(db.grnd),
                      W::num(db.road), W::num(current_format_version())}));
  w.line("ICON_DATA_BEGINS");
  w.line(W::num(static_cast<int32_t>(db.icon_sets.size())));
  // The map is ordered by key, so the sets come out by ascending number and not in the order of
  // the file they came from.
  for (const auto& entry : db.icon_sets) {
    const IconSet& set = *entry.second;
    w.label_b("Icon Data Set #");
    w.line(W::num(set.number));
    write_image_line(w, set.images[0], "Regular");
    write_image_line(w, set.images[1], "Loaded");
    w.label_b("Efficiency Graphics");
    // The reader relies on this count to know how many pairs follow, so it must match the loop
    // below.
    w.line(W::num(static_cast<int32_t>(set.efficiency.size())));
    for (const EfficiencyImages& e : set.efficiency) {
      w.line("# Efficiency Value #");
      w.line(W::brackets({W::num(e.value)}));
      write_image_line(w, e.images[0], "Regular");
      write_image_line(w, e.images[1], "Loaded");
    }
  }
  w.line("ICON_DATA_ENDS");
  w.line("UNIT_DATA_BEGINS");
  w.line(W::num(static_cast<int32_t>(db.types.size())));
  // Types keep their list order, and two types sharing an id are both written, in agreement with
  // the count above.
  for (const UnitType* t : db.types) write_type(w, *t);
  // Closes the file for people; the reader stops after the last counted type and does not look at
  // this line.
  w.line("UNIT_DATA_ENDS");

  return write_text_file(path, w.text());
}
