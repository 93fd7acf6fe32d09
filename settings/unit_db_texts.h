// The one-line text forms of a unit type's lists, as UnitDB.ini and the pre-game
// packets carry them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "settings/unit_type.h"
#include "settings/util.h"

// Formatters: a new[] string of the concatenated entries, or null for an empty
// list (the terrain bonus formatter gives "" instead). The caller frees it.
char* format_production_list(const std::vector<TypeValuePair>& list);
char* format_type_value_list(const std::vector<TypeValue>& list);
char* format_terrain_cost_list(const std::vector<TerrainValue>& list);
char* format_terrain_time_list(const std::vector<TerrainValue>& list);
char* format_terrain_list(const std::vector<uint16_t>& list);
char* format_carry_list(const std::vector<TransportEntry>& list);
char* format_scan_range_list(const std::vector<TypeValuePair>& list);
char* format_attack_list(const std::vector<UnitAttack>& list);
char* format_terrain_bonus_list(const std::vector<TerrainValue>& list);

// Writers: the same texts appended to out (nothing for an empty list), so that
// one buffer serves many lists.
void write_production_list(std::string& out, const std::vector<TypeValuePair>& list);
void write_type_value_list(std::string& out, const std::vector<TypeValue>& list);
void write_terrain_cost_list(std::string& out, const std::vector<TerrainValue>& list);
void write_terrain_time_list(std::string& out, const std::vector<TerrainValue>& list);
void write_terrain_list(std::string& out, const std::vector<uint16_t>& list);
void write_carry_list(std::string& out, const std::vector<TransportEntry>& list);
void write_scan_range_list(std::string& out, const std::vector<TypeValuePair>& list);
void write_attack_list(std::string& out, const std::vector<UnitAttack>& list);

// Parsers: append the entries of text (null and "NULL" are no entries) in text
// order. A text that ends inside an entry ends the list there. An entry whose
// terrain id text is empty ("[]", "[5]", "{@5|}") is skipped: the id it would give,
// 0, is a NUL that no list text can carry back.
void parse_production_list(const char* text, std::vector<TypeValuePair>& list);
void parse_type_value_list(const char* text, std::vector<TypeValue>& list);
void parse_siege_defender_list(const char* text, std::vector<TypeValue>& list);
void parse_terrain_cost_list(const char* text, std::vector<TerrainValue>& list);
void parse_terrain_time_list(const char* text, std::vector<TerrainValue>& list);
void parse_scan_range_list(const char* text, std::vector<TypeValuePair>& list);
void parse_attack_list(const char* text, std::vector<UnitAttack>& list);
// One can_carry entry from the text between one pair of brackets.
TransportEntry parse_carry_entry(const char* text);
// "CAT_BLANK" gives 0xFFFF, any other text the code of its first character.
uint16_t parse_terrain_id(const char* text);

// land_terrain and can_carry: every bracket field in turn, through
// parse_terrain_id or parse_carry_entry.
void parse_terrain_list(const char* text, std::vector<uint16_t>& list);
void parse_carry_list(const char* text, std::vector<TransportEntry>& list);

// A unit type id that the list texts and UnitDB.ini can carry: none (0xFFFF), or
// two characters that are neither control characters (a NUL would cut the text,
// a line end the line) nor one of the list delimiters, which would shift or end
// the entries after it.
constexpr const char* kListDelimiters = "[](){}@|,=";
bool is_valid_type_id(BasicId id);
// True when every type id of t (its own, its change types and the ids in its
// lists) is valid.
bool unit_type_ids_valid(const UnitType& t);

// A number of a list or field text: an optional sign and the leading digits, 0
// without digits, saturating at INT_MIN or INT_MAX (parse_decimal).
inline int32_t parse_list_number(const char* text) { return parse_decimal(text); }
