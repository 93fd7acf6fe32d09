/*
 * Converts the lists of a unit type between vectors and compact delimited texts. The write
 * functions append to a string, most format functions wrap one of them and return a new[] copy,
 * and the parse functions append to the caller's vector without clearing it. Lists whose entries
 * start with a bare id are read with Cursor, which stops at the first entry cut short and keeps
 * those before it; lists made only of bracketed fields go through for_each_delimited_field. Type
 * ids are stored as two raw characters, so the id checks at the end guard what the texts can
 * carry. A layout change must be made in writer and reader together.
 */
#include "settings/unit_db_texts.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <string>

#include "settings/util.h"

namespace {

// ---- writing ----

void append_id(std::string& out, BasicId id) {
  out += static_cast<char>(id.FirstChar());
  out += static_cast<char>(id.SecondChar());
}

// Twelve characters are enough, since the longest value, -2147483648, takes eleven. to_chars adds
// no terminator, so the end pointer marks the length.
void append_number(std::string& out, int32_t n) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

void append_terrain(std::string& out, int32_t terrain) {
  // Narrowing to 16 bits makes -1 and 0xFFFF the same id, and both are written as CAT_BLANK. For
  // other ids only the low byte reaches the text, so 77 becomes "M".
  uint16_t id = static_cast<uint16_t>(terrain);
  if (id == 0xFFFF)
    out += "CAT_BLANK";
  else
    out += static_cast<char>(id & 0xFF);
}

void append_flag(std::string& out, bool flag) { out += flag ? 'T' : 'F'; }

// An empty text becomes a null pointer, which the parsers here accept as a list with no entries.
// The copy is made from a C string, so a NUL inside the text would cut it short.
char* finish(const std::string& text) { return text.empty() ? nullptr : dup_string(text.c_str()); }

// Two entries give for example "{M@50|F@-10|}". The "|" also follows the last entry, because the
// reader looks for it after each number. An empty list writes nothing, not even the braces.
void append_terrain_bonus(std::string& out, const std::vector<TerrainValue>& list) {
  if (list.empty()) return;
  out += '{';
  for (const TerrainValue& e : list) {
    append_terrain(out, e.terrain);
    out += '@';
    append_number(out, e.value);
    out += '|';
  }
  out += '}';
}

// The text a writer gives, as a new[] string.
template <class List>
char* format_with(void (*write)(std::string&, const List&), const List& list) {
  std::string out;
  write(out, list);
  return finish(out);
}

// ---- reading ----

bool no_entries(const char* text) { return !text || compare_strings(text, "NULL") == 0; }

// A cursor over one list text that never moves past its terminating NUL.
class Cursor {
 public:
  // The text is not copied, so it must outlive the cursor. It must not be null either, which is
  // why the parsers call no_entries first.
  explicit Cursor(const char* text) : m_text(text), m_len(std::strlen(text)) {}

  bool at_end() const { return m_pos >= m_len; }
  size_t left() const { return m_len - m_pos; }
  // At the end this gives NUL, which equals none of the letters or braces the callers test for, so
  // they need no separate end check.
  char peek() const { return at_end() ? '\0' : m_text[m_pos]; }
  // Takes one character; false at the end.
  bool skip() {
    if (at_end()) return false;
    ++m_pos;
    return true;
  }
  bool take_id(BasicId& id) {
    if (left() < 2) return false;
    // The casts keep characters above 0x7F from turning negative where char is signed.
    id = BasicId(static_cast<unsigned char>(m_text[m_pos]), static_cast<unsigned char>(m_text[m_pos + 1]));
    m_pos += 2;
    return true;
  }
  // The text up to the next `stop` (not included); the cursor moves past `stop`.
  // False, with the cursor unchanged, when there is no `stop` before the end.
  bool take_until(char stop, std::string& field) {
    // The search is limited to the characters left, so the terminating NUL is never reached.
    const void* hit = std::memchr(m_text + m_pos, stop, m_len - m_pos);
    if (!hit) return false;
    size_t end = static_cast<size_t>(static_cast<const char*>(hit) - m_text);
    field.assign(m_text + m_pos, end - m_pos);
    m_pos = end + 1;
    return true;
  }

 private:
  const char* m_text;
  size_t m_len;
  size_t m_pos = 0;
};

// Terrain id text up to "[", the bracketed number, past "]". `infinite` is what
// a bracket text beginning with I stands for.
void parse_terrain_values(const char* text, std::vector<TerrainValue>& list, int32_t infinite) {
  if (no_entries(text)) return;
  Cursor c(text);
  std::string field;
  while (!c.at_end()) {
    TerrainValue e;
    if (!c.take_until('[', field)) return;
    // Noted now because the same string is reused for the number below. "M[3]CAT_BLANK[I]" gives
    // 77 with 3, then 0xFFFF with the value of `infinite`.
    const bool has_id = !field.empty();
    e.terrain = parse_terrain_id(field.c_str());
    if (!c.take_until(']', field)) return;
    e.value = (!field.empty() && field[0] == 'I') ? infinite : parse_list_number(field.c_str());
    // An empty id text names no category (its id would be a NUL, which no text
    // can carry back): the entry is skipped.
    if (has_id) list.push_back(e);
  }
}

void append_terrain_values(std::string& out, const std::vector<TerrainValue>& list, bool infinite_as_i) {
  for (const TerrainValue& e : list) {
    append_terrain(out, e.terrain);
    out += '[';
    if (infinite_as_i && e.value == INT_MAX)
      out += 'I';
    else
      append_number(out, e.value);
    out += ']';
  }
}

void parse_type_values(const char* text, std::vector<TypeValue>& list) {
  if (no_entries(text)) return;
  Cursor c(text);
  std::string field;
  while (!c.at_end()) {
    TypeValue e;
    // For "AB[12]" this takes AB, passes over one character where "[" stands, and leaves "12" in
    // the field. That one character is not compared with "[".
    if (!c.take_id(e.type) || !c.skip() || !c.take_until(']', field)) return;
    e.value = parse_list_number(field.c_str());
    list.push_back(e);
  }
}

// The letter groups decide which fields follow the probability. Damage and capture letters both
// carry a number in parentheses, capture letters have a T or F before it, and plain letters have
// neither. Writer and reader share these tests, so a letter moved between groups changes both.
bool is_damage_letter(char letter) { return letter == 'B' || letter == 'c' || letter == 'm' || letter == 'Y'; }
bool is_capture_letter(char letter) { return letter == 'C' || letter == 's'; }
// The test for NUL comes first because strchr also finds the terminator of its string and would
// accept a zero letter.
bool is_plain_letter(char letter) { return letter && std::strchr("KDklSMXLZ", letter) != nullptr; }

// One attack entry; false when the text ends inside it.
bool parse_attack_entry(Cursor& c, UnitAttack& a) {
  std::string field;
  // A capture entry such as "AB[C=50=TXY(10){M@5|}]" is followed from here: defender AB, letter C,
  // probability 50, change type XY, damage 10 and a bonus of 5 on terrain M.
  if (!c.take_id(a.defender) || !c.skip() || c.at_end()) return false;
  a.attack_type = c.peek();
  c.skip();
  // The first call only steps past the "=" after the letter, leaving an empty field; the second
  // yields the probability.
  if (!c.take_until('=', field) || !c.take_until('=', field)) return false;
  a.probability = parse_list_number(field.c_str());
  if (is_damage_letter(a.attack_type) || is_capture_letter(a.attack_type)) {
    if (is_capture_letter(a.attack_type)) {
      if (c.peek() == 'T') {
        c.skip();
        a.change_into = true;
        if (!c.take_id(a.change_type)) return false;
      } else if (c.peek() == 'F') {
        c.skip();
        a.change_into = false;
        // F is written without a type, so the defender's own id is filled in.
        a.change_type = a.defender;
      }
    }
    if (!c.skip() || !c.take_until(')', field)) return false;
    a.damage = parse_list_number(field.c_str());
  }
  if (c.peek() == '{') {
    c.skip();
    // If the text ends before "}", peek gives NUL, the loop goes on, and take_until fails, so a
    // missing brace cannot make it run forever.
    while (c.peek() != '}') {
      TerrainValue bonus;
      if (!c.take_until('@', field)) return false;
      const bool has_id = !field.empty();
      bonus.terrain = parse_terrain_id(field.c_str());
      if (!c.take_until('|', field)) return false;
      bonus.value = parse_list_number(field.c_str());
      if (has_id) a.terrain_bonus.push_back(bonus);
    }
    c.skip();
  }
  // A missing last character makes the whole entry fail, and parse_attack_list then drops it.
  return c.skip();  // the closing "]"
}

// The readers below take a field in place: f[len] is its closing "]" or the end
// of the text, which also ends any number read from inside it.

// As BasicId(text) of the field copied out: its first two characters.
BasicId id_of_field(const char* f, size_t len) {
  // A NUL as first character also clears the second, just as a copied C string would end there.
  // "AB" gives 65 * 256 + 66 = 16706, and a lone "A" gives 16640.
  const unsigned char first = len > 0 ? static_cast<unsigned char>(f[0]) : 0;
  const unsigned char second = (first && len > 1) ? static_cast<unsigned char>(f[1]) : 0;
  return BasicId(static_cast<uint16_t>(first * 256 + second));
}

uint16_t terrain_id_of_field(const char* f, size_t len) {
  // The length is compared first, so memcmp never reads beyond the field.
  if (len == 9 && std::memcmp(f, "CAT_BLANK", 9) == 0) return 0xFFFF;
  return len > 0 ? static_cast<unsigned char>(f[0]) : 0;
}

TransportEntry carry_entry_of_field(const char* f, size_t len) {
  TransportEntry e;
  e.type = id_of_field(f, len);
  // The positions are fixed because the id takes exactly two characters: in "AB,T,F,T,5" the flags
  // stand at 3, 5 and 7 and the number starts at 9. A shorter field leaves the missing flags false
  // and repair 0, and a flag other than T counts as false.
  e.stops = len > 3 && f[3] == 'T';
  e.refuels = len > 5 && f[5] == 'T';
  e.default_load = len > 7 && f[7] == 'T';
  e.repair = len > 9 ? parse_list_number(f + 9) : 0;
  return e;
}

}  // namespace

// ---- numbers and terrain ids ----


uint16_t parse_terrain_id(const char* text) {
  // Null and empty text both give 0, so callers that must tell an empty name from a category check
  // for it themselves. Otherwise only the first character counts.
  if (!text) return 0;
  if (compare_strings(text, "CAT_BLANK") == 0) return 0xFFFF;
  return static_cast<unsigned char>(text[0]);
}

// ---- formatters ----

void write_production_list(std::string& out, const std::vector<TypeValuePair>& list) {
  for (const TypeValuePair& e : list) {
    append_id(out, e.type);
    out += '[';
    append_number(out, e.value);
    out += ',';
    append_number(out, e.value2);
    out += ']';
  }
}

void write_type_value_list(std::string& out, const std::vector<TypeValue>& list) {
  for (const TypeValue& e : list) {
    append_id(out, e.type);
    out += '[';
    append_number(out, e.value);
    out += ']';
  }
}

void write_terrain_cost_list(std::string& out, const std::vector<TerrainValue>& list) {
  append_terrain_values(out, list, true);
}

void write_terrain_time_list(std::string& out, const std::vector<TerrainValue>& list) {
  append_terrain_values(out, list, false);
}

void write_terrain_list(std::string& out, const std::vector<uint16_t>& list) {
  for (uint16_t id : list) {
    out += '[';
    append_terrain(out, id);
    out += ']';
  }
}

void write_carry_list(std::string& out, const std::vector<TransportEntry>& list) {
  for (const TransportEntry& e : list) {
    out += '[';
    append_id(out, e.type);
    out += ',';
    append_flag(out, e.stops);
    out += ',';
    append_flag(out, e.refuels);
    out += ',';
    append_flag(out, e.default_load);
    out += ',';
    append_number(out, e.repair);
    out += ']';
  }
}

void write_scan_range_list(std::string& out, const std::vector<TypeValuePair>& list) {
  for (const TypeValuePair& e : list) {
    out += '[';
    append_id(out, e.type);
    out += "][";
    // value2 goes out before value, so value 3 and value2 7 give "[AB][7][3]".
    // parse_scan_range_list relies on this order.
    append_number(out, e.value2);
    out += "][";
    append_number(out, e.value);
    out += ']';
  }
}

void write_attack_list(std::string& out, const std::vector<UnitAttack>& list) {
  for (const UnitAttack& a : list) {
    const char letter = a.attack_type;
    // This entry has a fixed text without its letter group or numbers. The reader gets through it
    // as letter '0', probability 0 and an empty bonus block.
    if (letter == ATT_CANT) {
      append_id(out, a.defender);
      out += "[0=0={}]";
      continue;
    }
    const bool known = is_damage_letter(letter) || is_capture_letter(letter) || is_plain_letter(letter);
    QASSERT(known);
    // The reader picks the fields to expect from the letter, so an entry with an unknown letter is
    // left out instead of written in a guessed layout.
    if (!known) continue;
    append_id(out, a.defender);
    out += '[';
    out += letter;
    out += '=';
    append_number(out, a.probability);
    out += '=';
    if (is_capture_letter(letter)) {
      if (a.change_into) {
        out += 'T';
        append_id(out, a.change_type);
      } else {
        out += 'F';
      }
    }
    if (is_damage_letter(letter) || is_capture_letter(letter)) {
      out += '(';
      append_number(out, a.damage);
      out += ')';
    }
    append_terrain_bonus(out, a.terrain_bonus);
    out += ']';
  }
}

char* format_production_list(const std::vector<TypeValuePair>& list) {
  return format_with(write_production_list, list);
}
char* format_type_value_list(const std::vector<TypeValue>& list) { return format_with(write_type_value_list, list); }
char* format_terrain_cost_list(const std::vector<TerrainValue>& list) {
  return format_with(write_terrain_cost_list, list);
}
char* format_terrain_time_list(const std::vector<TerrainValue>& list) {
  return format_with(write_terrain_time_list, list);
}
char* format_terrain_list(const std::vector<uint16_t>& list) { return format_with(write_terrain_list, list); }
char* format_carry_list(const std::vector<TransportEntry>& list) { return format_with(write_carry_list, list); }
char* format_scan_range_list(const std::vector<TypeValuePair>& list) {
  return format_with(write_scan_range_list, list);
}
char* format_attack_list(const std::vector<UnitAttack>& list) { return format_with(write_attack_list, list); }

char* format_terrain_bonus_list(const std::vector<TerrainValue>& list) {
  std::string out;
  append_terrain_bonus(out, list);
  // Unlike the other formatters, this one returns an empty string and not null for an empty list.
  return dup_string(out.c_str());
}

// ---- parsers ----

void parse_production_list(const char* text, std::vector<TypeValuePair>& list) {
  if (no_entries(text)) return;
  Cursor c(text);
  std::string field;
  while (!c.at_end()) {
    TypeValuePair e;
    if (!c.take_id(e.type) || !c.skip() || !c.take_until(',', field)) return;
    e.value = parse_list_number(field.c_str());
    if (!c.take_until(']', field)) return;
    e.value2 = parse_list_number(field.c_str());
    list.push_back(e);
  }
}

void parse_type_value_list(const char* text, std::vector<TypeValue>& list) { parse_type_values(text, list); }

void parse_siege_defender_list(const char* text, std::vector<TypeValue>& list) { parse_type_values(text, list); }

void parse_terrain_cost_list(const char* text, std::vector<TerrainValue>& list) {
  parse_terrain_values(text, list, INT_MAX);
}

void parse_terrain_time_list(const char* text, std::vector<TerrainValue>& list) {
  parse_terrain_values(text, list, 0);
}

void parse_scan_range_list(const char* text, std::vector<TypeValuePair>& list) {
  if (no_entries(text)) return;
  TypeValuePair e;
  int taken = 0;  // fields of the current triple
  for_each_delimited_field('[', ']', text, [&](const char* f, size_t len) {
    // Each entry spans three bracketed fields, so the state is kept between calls. An entry is
    // added only at the third field, and an unfinished triple at the end of the text is dropped.
    if (taken == 0) e.type = id_of_field(f, len);
    else if (taken == 1) e.value2 = parse_list_number(f);
    else e.value = parse_list_number(f);
    if (++taken == 3) {
      list.push_back(e);
      e = TypeValuePair();
      taken = 0;
    }
    return true;
  });
}

void parse_attack_list(const char* text, std::vector<UnitAttack>& list) {
  if (no_entries(text)) return;
  Cursor c(text);
  while (!c.at_end()) {
    UnitAttack a;
    if (!parse_attack_entry(c, a)) return;
    list.push_back(a);
  }
}

TransportEntry parse_carry_entry(const char* text) {
  if (!text) return TransportEntry();
  return carry_entry_of_field(text, std::strlen(text));
}

void parse_terrain_list(const char* text, std::vector<uint16_t>& list) {
  if (no_entries(text)) return;
  // An empty field ("[]") is no entry: id 0 cannot be written back.
  for_each_delimited_field('[', ']', text, [&](const char* f, size_t len) {
    if (len > 0) list.push_back(terrain_id_of_field(f, len));
    return true;
  });
}

void parse_carry_list(const char* text, std::vector<TransportEntry>& list) {
  if (no_entries(text)) return;
  for_each_delimited_field('[', ']', text, [&](const char* f, size_t len) {
    // Unlike in parse_terrain_list, an empty field still adds an entry here, with type id 0, no
    // flags and repair 0.
    list.push_back(carry_entry_of_field(f, len));
    return true;
  });
}

bool is_valid_type_id(BasicId id) {
  // 0xFFFF is accepted before its characters are looked at.
  if (id.Value() == 0xFFFF) return true;
  for (int c : {id.FirstChar(), id.SecondChar()}) {
    // Control characters go first, which also keeps NUL away from strchr below, where it would
    // match the terminator. An id holding a list delimiter could end a field early when read back.
    if (c < 0x20 || c == 0x7F) return false;
    if (std::strchr(kListDelimiters, c)) return false;
  }
  return true;
}

bool unit_type_ids_valid(const UnitType& t) {
  for (const BasicId& id : {t.basic_id, t.dive_type, t.rise_type, t.morph_type})
    if (!is_valid_type_id(id)) return false;
  // Works for any list whose entries hold an id, with id_of picking it out. It stops at the first
  // bad id, and an empty list passes.
  auto all = [](const auto& list, auto id_of) {
    for (const auto& e : list)
      if (!is_valid_type_id(id_of(e))) return false;
    return true;
  };
  auto type_of = [](const auto& e) { return e.type; };
  auto attacks = [](const std::vector<UnitAttack>& list) {
    for (const UnitAttack& a : list)
      if (!is_valid_type_id(a.defender) || !is_valid_type_id(a.change_type)) return false;
    return true;
  };
  return all(t.production, type_of) && all(t.construction, type_of) && all(t.repair, type_of) &&
         all(t.siege_defenders, type_of) && all(t.can_carry, type_of) && all(t.scan_ranges, type_of) &&
         attacks(t.move_attacks) && attacks(t.range_attacks);
}
