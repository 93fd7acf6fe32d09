/*
 * Turns the records exchanged before a game into wire bodies and back. A record's layout is a
 * transfer_* template run by a writer or a reader, so the order of its statements is the format in
 * both directions. Unit types differ: append_unit_type_body writes them and transfer_unit_type
 * reads them, sharing the fixed fields and the text table. Decoders go through read_whole, check
 * names where the record has file names, and then hand over the result, so a malformed body leaves
 * the target alone. A received file is stored only when it matches an entry in
 * PendingFileRequests.
 */
#include "packets/pregame_packets.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "packets/wire.h"
#include "platform/core/files.h"
#include "platform/core/whole_file.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_texts.h"

namespace {

void set_text(char*& field, const OwnedString& text) { UnitType::set_string(field, text.get()); }

// Runs the transfer over exactly the body; true when it read all of it and
// nothing more.
template <class F>
bool read_whole(const uint8_t* data, std::size_t len, F&& transfer) {
  WireReader reader(data, len);
  transfer(reader);
  return reader.ok() && reader.position() == len;
}

// ---- unit database header ----

template <class Io>
void transfer_unit_db_header(Io& io, UnitDB& db, OwnedString& db_name, OwnedString& icon_name) {
  // Fourteen 4-byte values and two lengths make up the 64 bytes of UNIT_DB_HEADER_FIXED_SIZE. Both
  // lengths come before either text, so the variable part starts at a fixed offset. Moving a line
  // here changes the format for sender, receiver and saved games alike.
  io.i32(db.largest_scan_range);
  io.i32(db.max_fire_range);
  io.i32(db.max_speed);
  io.i32(db.bomb);
  io.i32(db.bombard);
  io.i32(db.mine);
  io.i32(db.charges);
  io.i32(db.kmine);
  io.i32(db.kroad);
  io.i32(db.ovflt);
  io.i32(db.orb);
  io.i32(db.grnd);
  io.i32(db.road);
  io.i32(db.vers);
  uint32_t name_len = io.str_len(db_name);
  uint32_t icon_len = io.str_len(icon_name);
  io.str_bytes(db_name, name_len);
  io.str_bytes(icon_name, icon_len);
}

// ---- icon set ----

struct EfficiencyEntry {
  // Holds an entry's texts as OwnedString while it is on its way to or from the wire, so that
  // names can be checked before an IconSet is built.
  OwnedString images[2];
  int32_t value = 0;
};

template <class Io>
void transfer_icon_set(Io& io, int32_t& number, OwnedString (&images)[2], std::vector<EfficiencyEntry>& entries) {
  io.i32(number);
  uint32_t regular_len = io.str_len(images[0]);
  uint32_t loaded_len = io.str_len(images[1]);
  uint32_t n = io.count(entries.size());
  io.str_bytes(images[0], regular_len);
  io.str_bytes(images[1], loaded_len);
  // The 12 is the fixed size of one entry: two text lengths and the value, 4 bytes apiece. Here
  // the texts follow their own entry, whereas the two images of the set itself come before the
  // list.
  transfer_list(io, entries, n, 12, [&](EfficiencyEntry& e) {
    uint32_t r = io.str_len(e.images[0]);
    uint32_t l = io.str_len(e.images[1]);
    io.i32(e.value);
    io.str_bytes(e.images[0], r);
    io.str_bytes(e.images[1], l);
  });
}

// ---- unit type ----

// A list's text appended to out; false when the list is empty and so has none.
template <class List>
bool list_text(void (*write)(std::string&, const List&), const List& list, std::string& out) {
  // The result depends on out being empty on entry, because text left from an earlier field would
  // make an empty list look present. append_unit_type_body clears its buffer before each call for
  // this reason.
  write(out, list);
  return !out.empty();
}

// A string field appended to out; false when it is null.
bool field_text(const char* field, std::string& out) {
  // Null and empty stay distinct on the wire: null gives length 0, while "" returns true here and
  // travels as length 1, its NUL alone.
  if (!field) return false;
  out += field;
  return true;
}

// The 19 texts in body order: how each is written from the type into an empty
// buffer (false: the type has none) and put back.
struct UnitTypeText {
  bool (*write)(const UnitType&, std::string&);
  void (*apply)(const char*, UnitType&);
};

// The position in this table is the position in the body, for the lengths as well as the texts,
// and kSoundTexts refers to it by index. A row inserted or moved therefore changes the format and
// may leave the name check on the wrong texts. The two functions of a row must agree on one text
// form; siege_defenders shares its writer with construction and repair but has its own parser.
constexpr UnitTypeText kUnitTypeTexts[UNIT_TYPE_TEXT_COUNT] = {
    {[](const UnitType& t, std::string& out) { return list_text(write_production_list, t.production, out); },
     [](const char* s, UnitType& t) { parse_production_list(s, t.production); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_type_value_list, t.construction, out); },
     [](const char* s, UnitType& t) { parse_type_value_list(s, t.construction); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_type_value_list, t.repair, out); },
     [](const char* s, UnitType& t) { parse_type_value_list(s, t.repair); }},
    {[](const UnitType& t, std::string& out) { return field_text(t.long_name, out); },
     [](const char* s, UnitType& t) { UnitType::set_string(t.long_name, s); }},
    {[](const UnitType& t, std::string& out) { return field_text(t.short_name, out); },
     [](const char* s, UnitType& t) { UnitType::set_string(t.short_name, s); }},
    {[](const UnitType& t, std::string& out) { return field_text(t.abbreviation, out); },
     [](const char* s, UnitType& t) { UnitType::set_string(t.abbreviation, s); }},
    {[](const UnitType& t, std::string& out) { return field_text(t.description, out); },
     [](const char* s, UnitType& t) { UnitType::set_string(t.description, s); }},
    {[](const UnitType& t, std::string& out) { return field_text(t.move_sound, out); },
     [](const char* s, UnitType& t) { UnitType::set_string(t.move_sound, s); }},
    {[](const UnitType& t, std::string& out) { return field_text(t.fire_sound, out); },
     [](const char* s, UnitType& t) { UnitType::set_string(t.fire_sound, s); }},
    {[](const UnitType& t, std::string& out) { return field_text(t.death_sound, out); },
     [](const char* s, UnitType& t) { UnitType::set_string(t.death_sound, s); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_terrain_cost_list, t.move_costs, out); },
     [](const char* s, UnitType& t) { parse_terrain_cost_list(s, t.move_costs); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_scan_range_list, t.scan_ranges, out); },
     [](const char* s, UnitType& t) { parse_scan_range_list(s, t.scan_ranges); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_terrain_list, t.land_terrain, out); },
     [](const char* s, UnitType& t) { parse_terrain_list(s, t.land_terrain); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_carry_list, t.can_carry, out); },
     [](const char* s, UnitType& t) { parse_carry_list(s, t.can_carry); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_type_value_list, t.siege_defenders, out); },
     [](const char* s, UnitType& t) { parse_siege_defender_list(s, t.siege_defenders); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_attack_list, t.move_attacks, out); },
     [](const char* s, UnitType& t) { parse_attack_list(s, t.move_attacks); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_attack_list, t.range_attacks, out); },
     [](const char* s, UnitType& t) { parse_attack_list(s, t.range_attacks); }},
    {[](const UnitType& t, std::string& out) { return field_text(t.morph_language, out); },
     [](const char* s, UnitType& t) { UnitType::set_string(t.morph_language, s); }},
    {[](const UnitType& t, std::string& out) { return list_text(write_terrain_time_list, t.road_times, out); },
     [](const char* s, UnitType& t) { parse_terrain_time_list(s, t.road_times); }},
};
// Indexes of the sound names, which the receiver asks for as files.
constexpr int kSoundTexts[] = {7, 8, 9};

// The texts' lengths close the fixed part.
constexpr std::size_t kUnitTypeLengthsAt = UNIT_TYPE_FIXED_SIZE - 4 * UNIT_TYPE_TEXT_COUNT;

// The fixed part up to the texts' lengths.
template <class Io>
void transfer_unit_type_fields(Io& io, UnitType& t) {
  // Offsets given to pad_to count from the start of this record, not of the buffer. Flags take one
  // byte and the pads bring the next 4-byte value back to a multiple of 4: two ids and two flags
  // end at 10, so the pad goes to 12. A new flag fits into a gap without moving later fields, as
  // long as it stays before the next pad's offset.
  const std::size_t base = io.position();
  // The enum travels through an int32_t copy. It is put back only when reading, so the writing
  // pass does not assign to a type that its caller holds as const.
  int32_t class_info = t.class_info;
  io.i32(class_info);
  if constexpr (Io::kReading) t.class_info = static_cast<UnitClass>(class_info);
  io.type_id32(t.basic_id);
  io.flag(t.is_producer);
  io.flag(t.is_constructor);
  pad_to(io, base, 12);
  io.i32(t.icon_set);
  io.i32(t.speed);
  io.i32(t.range);
  io.flag(t.uses_roads);
  pad_to(io, base, 28);
  for (int32_t& scan : t.base_scan) io.i32(scan);
  io.flag(t.scan_while_loaded);
  pad_to(io, base, 48);
  io.i32(t.portage_value);
  io.i32(t.portage_capacity);
  io.flag(t.load_not_moving_only);
  io.flag(t.drop_unhosted_only);
  io.flag(t.unload_hosted_only);
  io.flag(t.cannot_drop_units);
  io.flag(t.sentry_loaded);
  io.flag(t.override_terrain);
  pad_to(io, base, 64);
  io.i32(t.boarding_cost);
  io.flag(t.can_land);
  pad_to(io, base, 72);
  io.i32(t.land_combat_factor);
  io.flag(t.can_disband);
  io.flag(t.ignore_type);
  pad_to(io, base, 80);
  io.i32(t.damage);
  io.i32(t.max_strength);
  io.flag(t.ignore_terrain_on_defense);
  io.flag(t.consumed_on_attack);
  io.flag(t.can_dig_in);
  io.flag(t.dig_in_siege_bonus);
  io.i32(t.fire_range);
  io.i32(t.fire_damage);
  io.flag(t.defensive_fire);
  io.flag(t.is_city_type);
  pad_to(io, base, 104);
  io.i32(t.supply_cost);
  io.i32(t.idle_value);
  io.i32(t.producing_value);
  io.flag(t.can_exploit);
  pad_to(io, base, 120);
  io.i32(t.exploit_value);
  io.flag(t.can_supply);
  pad_to(io, base, 128);
  io.i32(t.supply_value);
  io.flag(t.can_reenter);
  pad_to(io, base, 136);
  io.i32(t.reentry_speed);
  io.i32(t.reentry_range);
  io.i32(t.reentry_cost);
  io.flag(t.can_launch);
  io.flag(t.can_detonate);
  io.flag(t.is_nuke);
  pad_to(io, base, 152);
  io.i32(t.proven_hits);
  io.i32(t.hardened_hits);
  io.flag(t.allow_hosted_fire);
  io.flag(t.allow_hosted_bombard);
  io.flag(t.can_dive);
  io.flag(t.can_dive_crippled);
  io.flag(t.dive_changes_type);
  io.flag(t.can_rise);
  pad_to(io, base, 168);
  io.type_id32(t.dive_type);
  io.flag(t.rise_changes_type);
  pad_to(io, base, 176);
  io.type_id32(t.rise_type);
  io.flag(t.allow_sub_below);
  io.flag(t.move_attack_sub_level);
  io.flag(t.range_attack_sub_level);
  io.flag(t.can_morph);
  io.flag(t.morph_while_hosted);
  pad_to(io, base, 188);
  io.type_id32(t.morph_type);
  io.flag(t.morph_changes_name);
  io.flag(t.builds_roads);
  io.flag(t.destroys_roads);
  io.flag(t.builds_mines);
  io.i32(t.mine_build_time);
  io.flag(t.scans_mines);
  io.flag(t.disables_mines);
  pad_to(io, base, 204);
  io.i32(t.mine_disable_time);
  io.i32(t.buy_points);
  // The fields above already end at 212, which is 288 - 4 * 19, so this pad adds nothing as things
  // stand. It ties the end of the fields to the place where the lengths begin.
  pad_to(io, base, kUnitTypeLengthsAt);
}

template <class Io>
void transfer_unit_type(Io& io, UnitType& t, OwnedString (&texts)[UNIT_TYPE_TEXT_COUNT]) {
  // Must read exactly what append_unit_type_body writes: the fields up to 212, nineteen lengths up
  // to 288, then the texts back to back in table order. The texts are only collected here;
  // decode_unit_type parses them into the type after its checks.
  const std::size_t base = io.position();
  transfer_unit_type_fields(io, t);
  uint32_t lengths[UNIT_TYPE_TEXT_COUNT];
  for (int i = 0; i < UNIT_TYPE_TEXT_COUNT; ++i) lengths[i] = io.str_len(texts[i]);
  pad_to(io, base, UNIT_TYPE_FIXED_SIZE);
  for (int i = 0; i < UNIT_TYPE_TEXT_COUNT; ++i) io.str_bytes(texts[i], lengths[i]);
}

// ---- terrain ----

template <class Io>
void transfer_terrain_db_header(Io& io, OwnedString& db_name, OwnedString& icon_name) {
  uint32_t name_len = io.str_len(db_name);
  uint32_t icon_len = io.str_len(icon_name);
  io.str_bytes(db_name, name_len);
  io.str_bytes(icon_name, icon_len);
}

struct CategoryTexts {
  OwnedString sisters, image_file, description, name;
};

template <class Io>
void transfer_terrain_category(Io& io, TerrainCategory& c, CategoryTexts& texts) {
  // The id takes 4 bytes on the wire but only its low 16 bits are kept on reading, so 0x10005
  // comes out as 5.
  int32_t id = c.id;
  io.i32(id);
  if constexpr (Io::kReading) c.id = static_cast<uint16_t>(id & 0xFFFF);
  io.i32(c.category_type);
  io.i32(c.icon_base);
  io.i32(c.icon_count);
  io.byte(c.red);
  io.byte(c.green);
  io.byte(c.blue);
  // Fills the three colour bytes up to four, so the lengths start at offset 20 and end at 36, the
  // value of TERRAIN_CATEGORY_FIXED_SIZE.
  io.filler(1);
  uint32_t sisters_len = io.str_len(texts.sisters);
  uint32_t image_len = io.str_len(texts.image_file);
  uint32_t desc_len = io.str_len(texts.description);
  uint32_t name_len = io.str_len(texts.name);
  io.str_bytes(texts.sisters, sisters_len);
  io.str_bytes(texts.image_file, image_len);
  io.str_bytes(texts.description, desc_len);
  io.str_bytes(texts.name, name_len);
}

// ---- login and small bodies ----

template <class Io>
void transfer_login(Io& io, LoginRequest& l) {
  io.i32(l.m_network_version);
  uint32_t name_len = io.str_len(l.m_seat_name);
  // The scrambled password goes as a counted byte block and not as a string, because its filler
  // and shifted characters can be zero and a C string would end there.
  uint32_t scrambled = io.count(l.m_scrambled_password.size());
  uint32_t password_len = io.str_len(l.m_game_password);
  io.str_bytes(l.m_seat_name, name_len);
  io.bytes(l.m_scrambled_password, scrambled);
  io.str_bytes(l.m_game_password, password_len);
}

// The body appended to out with each text written in place behind the fixed
// part; false (out unchanged) when a text is too long to travel.
bool append_unit_type_body(const UnitType& type, std::vector<uint8_t>& out) {
  // out may already hold other records, so positions are taken from base and a failure cuts back
  // to it.
  const std::size_t base = out.size();
  out.resize(base + UNIT_TYPE_FIXED_SIZE);
  // This writer covers just the 212 bytes before the lengths. The lengths are not known until the
  // texts have been appended, so their place is left open by the resize above and filled at the
  // end.
  WireWriter fields(out.data() + base, kUnitTypeLengthsAt);
  transfer_unit_type_fields(fields, const_cast<UnitType&>(type));
  const bool fixed = fields.ok() && fields.position() == kUnitTypeLengthsAt;
  QASSERT(fixed);
  if (!fixed) {
    out.resize(base);
    return false;
  }
  // The zeros matter: a text that the type does not have is skipped by the continue below, and its
  // length of 0 tells the reader that it is absent.
  uint32_t lengths[UNIT_TYPE_TEXT_COUNT] = {};
  std::string text;
  text.reserve(256);
  for (int i = 0; i < UNIT_TYPE_TEXT_COUNT; ++i) {
    text.clear();
    if (!kUnitTypeTexts[i].write(type, text)) continue;
    // Up to a NUL inside the text, as its C string would end there.
    const std::size_t n = std::strlen(text.c_str());
    // The limit counts the NUL, so the longest text that travels has WIRE_MAX_STRING - 1
    // characters. One text over it drops the whole record, including texts already appended.
    if (n + 1 > WIRE_MAX_STRING) {
      out.resize(base);
      return false;
    }
    // The range takes in the terminating NUL, which std::string guarantees behind its last
    // character. "Tank" gives n = 4, five bytes appended and a length of 5.
    out.insert(out.end(), text.data(), text.data() + n + 1);
    lengths[i] = static_cast<uint32_t>(n + 1);
  }
  // The address is taken afresh because the inserts above may have moved the vector's storage; a
  // pointer from before the loop could dangle.
  WireWriter ends(out.data() + base + kUnitTypeLengthsAt, 4 * UNIT_TYPE_TEXT_COUNT);
  for (uint32_t length : lengths) ends.count(length);
  return true;
}

// A null folder counts as an empty one and gives "\name". The name must not be null; the callers
// make sure of that by testing is_transfer_file_name first.
std::string folder_path(const char* folder, const char* name) {
  return std::string(folder ? folder : "") + "\\" + name;
}

}  // namespace

// ---- unit database ----

std::vector<uint8_t> encode_unit_db_header(const UnitDB& db) {
  OwnedString db_name(db.db_name), icon_name(db.icon_name);
  return encode_form([&](auto& io) { transfer_unit_db_header(io, const_cast<UnitDB&>(db), db_name, icon_name); });
}

LobbyDecode decode_unit_db_header(const uint8_t* data, std::size_t len, UnitDB& db) {
  // The first pass fills a throwaway database, so a body that breaks off halfway or names a bad
  // folder has not yet touched db. Assigning scratch to db afterwards would not do, since that
  // would replace everything else db holds along with the header values.
  UnitDB scratch;
  OwnedString db_name, icon_name;
  if (!read_whole(data, len, [&](WireReader& r) { transfer_unit_db_header(r, scratch, db_name, icon_name); }))
    return LobbyDecode::malformed;
  if (!is_plain_file_name(icon_name.get())) return LobbyDecode::bad_name;
  // The body is known good: read it again into the real database.
  read_whole(data, len, [&](WireReader& r) { transfer_unit_db_header(r, db, db_name, icon_name); });
  set_text(db.db_name, db_name);
  set_text(db.icon_name, icon_name);
  db.lock = 0;
  // Has to follow the second read, which is what puts the received costs into db.
  set_default_move_costs(db.ovflt, db.orb, db.grnd);
  return LobbyDecode::ok;
}

std::vector<uint8_t> encode_icon_set(const IconSet& set) {
  int32_t number = set.number;
  OwnedString images[2] = {OwnedString(set.images[0]), OwnedString(set.images[1])};
  // The entries are copied into the wire form because transfer_icon_set works on OwnedString
  // references for both directions, while the set passed in is const.
  std::vector<EfficiencyEntry> entries(set.efficiency.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].images[0] = set.efficiency[i].images[0];
    entries[i].images[1] = set.efficiency[i].images[1];
    entries[i].value = set.efficiency[i].value;
  }
  return encode_form([&](auto& io) { transfer_icon_set(io, number, images, entries); });
}

LobbyDecode decode_icon_set(const uint8_t* data, std::size_t len, std::unique_ptr<IconSet>& out) {
  int32_t number = 0;
  OwnedString images[2];
  std::vector<EfficiencyEntry> entries;
  if (!read_whole(data, len, [&](WireReader& r) { transfer_icon_set(r, number, images, entries); }))
    return LobbyDecode::malformed;
  // The names of the whole set are checked before anything is built, so one bad name among the
  // entries refuses the set and leaves out as it was.
  bool plain = is_plain_file_name(images[0].get()) && is_plain_file_name(images[1].get());
  for (const EfficiencyEntry& e : entries)
    plain = plain && is_plain_file_name(e.images[0].get()) && is_plain_file_name(e.images[1].get());
  if (!plain) return LobbyDecode::bad_name;
  // The constructor is given the number and the first image; the second image and the efficiency
  // entries are added afterwards.
  auto set = std::make_unique<IconSet>(number, images[0].get());
  set_text(set->images[1], images[1]);
  for (const EfficiencyEntry& e : entries) set->efficiency.emplace_back(e.images[0].get(), e.images[1].get(), e.value);
  out = std::move(set);
  return LobbyDecode::ok;
}

std::vector<uint8_t> encode_unit_type(const UnitType& type) {
  std::vector<uint8_t> body;
  // An empty result cannot be mistaken for a body, as a real one has at least its 288 fixed bytes.
  if (!append_unit_type_body(type, body)) return {};
  return body;
}

bool append_unit_type(const UnitType& type, std::vector<uint8_t>& out) {
  // Leaves four bytes for the length, which is known only once the body stands behind them. When
  // the body fails it has already cut out back to at + 4, and the resize to at removes the gap
  // too.
  const std::size_t at = out.size();
  out.resize(at + 4);
  if (!append_unit_type_body(type, out)) {
    out.resize(at);
    return false;
  }
  WireWriter length(out.data() + at, 4);
  // The length does not count its own four bytes. With at = 100 and a final size of 492, it is 492
  // - 100 - 4 = 388. As in append_unit_type_body, the writer is made after the appending because
  // the storage may have moved.
  length.count(out.size() - at - 4);
  return true;
}

LobbyDecode decode_unit_type(const uint8_t* data, std::size_t len, std::unique_ptr<UnitType>& out) {
  auto type = std::make_unique<UnitType>();
  OwnedString texts[UNIT_TYPE_TEXT_COUNT];
  if (!read_whole(data, len, [&](WireReader& r) { transfer_unit_type(r, *type, texts); }))
    return LobbyDecode::malformed;
  // The sound names are checked while they are still loose texts, before any of them is applied to
  // the type.
  for (int i : kSoundTexts)
    if (!is_plain_file_name(texts[i].get())) return LobbyDecode::bad_name;
  // An absent text is skipped so the new type keeps its default for that field. A text of length 1
  // is present though empty, and is applied.
  for (int i = 0; i < UNIT_TYPE_TEXT_COUNT; ++i)
    if (!texts[i].is_null()) kUnitTypeTexts[i].apply(texts[i].get(), *type);
  // An id the list texts cannot carry would be lost or misread when the type
  // is sent or saved again.
  if (!unit_type_ids_valid(*type)) return LobbyDecode::malformed;
  out = std::move(type);
  return LobbyDecode::ok;
}

// ---- terrain database ----

std::vector<uint8_t> encode_terrain_db_header(const TerrDB& db) {
  OwnedString db_name(db.db_name), icon_name(db.icon_name);
  return encode_form([&](auto& io) { transfer_terrain_db_header(io, db_name, icon_name); });
}

LobbyDecode decode_terrain_db_header(const uint8_t* data, std::size_t len, TerrDB& db) {
  // The body holds nothing but the two names, so locals are enough to keep db unchanged on failure
  // and no second pass is needed, unlike in decode_unit_db_header.
  OwnedString db_name, icon_name;
  if (!read_whole(data, len, [&](WireReader& r) { transfer_terrain_db_header(r, db_name, icon_name); }))
    return LobbyDecode::malformed;
  if (!is_plain_file_name(icon_name.get())) return LobbyDecode::bad_name;
  set_text(db.db_name, db_name);
  set_text(db.icon_name, icon_name);
  db.lock = 0;
  return LobbyDecode::ok;
}

std::vector<uint8_t> encode_terrain_category(const TerrainCategory& category) {
  CategoryTexts texts;
  texts.sisters.adopt(format_terrain_list(category.sisters));
  texts.image_file = category.image_file;
  texts.description = category.description;
  texts.name = category.name;
  return encode_form(
      [&](auto& io) { transfer_terrain_category(io, const_cast<TerrainCategory&>(category), texts); });
}

LobbyDecode decode_terrain_category(const uint8_t* data, std::size_t len, std::unique_ptr<TerrainCategory>& out) {
  auto category = std::make_unique<TerrainCategory>();
  CategoryTexts texts;
  if (!read_whole(data, len, [&](WireReader& r) { transfer_terrain_category(r, *category, texts); }))
    return LobbyDecode::malformed;
  if (!is_plain_file_name(texts.image_file.get())) return LobbyDecode::bad_name;
  // The sisters travel as one line of text and are parsed only now, after the image name has
  // passed. Without such a text the list stays as the new category was constructed with it.
  if (!texts.sisters.is_null()) parse_terrain_list(texts.sisters.get(), category->sisters);
  set_text(category->image_file, texts.image_file);
  set_text(category->description, texts.description);
  set_text(category->name, texts.name);
  out = std::move(category);
  return LobbyDecode::ok;
}

// ---- login, status, texts ----

std::vector<uint8_t> encode_login_packet(const LoginRequest& login) {
  return encode_form([&](auto& io) { transfer_login(io, const_cast<LoginRequest&>(login)); });
}

bool decode_login_packet(const uint8_t* data, std::size_t len, LoginRequest& login) {
  // Reading goes into a local and is moved out on success, so a login that breaks off after the
  // seat name does not leave the caller with half of it. The u32 and string decoders below do the
  // same.
  LoginRequest read;
  if (!read_whole(data, len, [&](WireReader& r) { transfer_login(r, read); })) return false;
  login = std::move(read);
  return true;
}

std::vector<uint8_t> encode_u32_packet(int32_t value) {
  return encode_form([&](auto& io) { io.i32(value); });
}

bool decode_u32_packet(const uint8_t* data, std::size_t len, int32_t& value) {
  int32_t read = 0;
  if (!read_whole(data, len, [&](WireReader& r) { r.i32(read); })) return false;
  value = read;
  return true;
}

std::vector<uint8_t> encode_string_packet(const char* text) {
  OwnedString s(text);
  return encode_form([&](auto& io) { io.str(s); });
}

bool decode_string_packet(const uint8_t* data, std::size_t len, OwnedString& text) {
  OwnedString read;
  if (!read_whole(data, len, [&](WireReader& r) { r.str(read); })) return false;
  text = std::move(read);
  return true;
}

// ---- files ----

bool is_transfer_file_name(const char* name) {
  // The order of the tests matters: building a std::string from null is undefined, so null has to
  // be ruled out first.
  return name && *name && std::string(name) != "." && is_plain_file_name(name);
}

std::vector<uint8_t> encode_file_request(const char* name) {
  if (!is_transfer_file_name(name)) return {};
  OwnedString s(name);
  return encode_form([&](auto& io) { io.str(s); });
}

LobbyDecode decode_file_request(const uint8_t* data, std::size_t len, OwnedString& name) {
  OwnedString read;
  if (!read_whole(data, len, [&](WireReader& r) { r.str(read); })) return LobbyDecode::malformed;
  // Has to be worked out before the move on the next line, which takes the text away from read.
  const bool plain = is_transfer_file_name(read.get());
  name = std::move(read);
  return plain ? LobbyDecode::ok : LobbyDecode::bad_name;
}

namespace {

template <class Io>
void transfer_file_transfer(Io& io, OwnedString& name, std::vector<uint8_t>& bytes) {
  // A count of 0 is the sign for a file that could not be supplied, so this form cannot carry a
  // file that is really empty: it arrives as missing.
  uint32_t name_len = io.str_len(name);
  uint32_t count = io.count(bytes.size());
  io.str_bytes(name, name_len);
  io.bytes(bytes, count);
}

}  // namespace

std::vector<uint8_t> encode_file_transfer(const char* folder, const char* name) {
  OwnedString s(name);
  std::vector<uint8_t> bytes;
  // The returned size is not needed. Whatever goes wrong, bytes is left empty, and the count of 0
  // tells the receiver.
  read_folder_file(bytes, folder, name);
  return encode_form([&](auto& io) { transfer_file_transfer(io, s, bytes); });
}

std::vector<uint8_t> encode_missing_file(const char* name) {
  // A null name is sent as the empty string. The receiver answers that with bad_name, since an
  // empty name is not a transfer file name.
  OwnedString s(name ? name : "");
  std::vector<uint8_t> none;
  return encode_form([&](auto& io) { transfer_file_transfer(io, s, none); });
}

FileTransferResult decode_file_transfer(const char* folder, const uint8_t* data, std::size_t len,
                                        PendingFileRequests& pending) {
  OwnedString name;
  std::vector<uint8_t> bytes;
  if (!read_whole(data, len, [&](WireReader& r) { transfer_file_transfer(r, name, bytes); }))
    return FileTransferResult::malformed;
  if (!is_transfer_file_name(name.get())) return FileTransferResult::bad_name;
  // Taking the request uses it up even if the answer turns out to be missing or the write fails,
  // so a second transfer of that file is refused until expect is called again. The folder must be
  // spelled as it was for expect, with null standing for "". A malformed body or bad name returns
  // earlier and leaves the request waiting.
  if (!pending.take(folder ? folder : "", name.get())) return FileTransferResult::not_requested;
  // The sender could not read the file: an empty file would pass for the real one.
  if (bytes.empty()) return FileTransferResult::missing;
  if (!write_folder_file(folder, name.get(), bytes.size(), bytes.data())) return FileTransferResult::not_created;
  return FileTransferResult::stored;
}

int pack_string(uint8_t* cursor, const char* text) {
  if (!text) return 0;
  // The count includes the NUL, so cursor needs room for that many bytes: "abc" copies 4 and
  // returns 4. The caller moves its cursor on by the result.
  std::size_t n = std::char_traits<char>::length(text) + 1;
  std::copy(text, text + n, reinterpret_cast<char*>(cursor));
  return static_cast<int>(n);
}

std::size_t folder_file_size(const char* folder, const char* name) {
  if (!is_transfer_file_name(name)) return 0;
  std::FILE* f = plat::open_file(folder_path(folder, name), "rb");
  if (!f) return 0;
  // A failed seek or ftell gives -1, which ends up as 0 below. A result of 0 therefore does not
  // tell a missing file from an empty or unreadable one.
  long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  std::fclose(f);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

std::size_t read_folder_file(std::vector<uint8_t>& dest, const char* folder, const char* name) {
  // Cleared before the first test so that no early return leaves bytes of a previous file in dest.
  dest.clear();
  if (!is_transfer_file_name(name)) return 0;
  std::FILE* f = plat::open_file(folder_path(folder, name), "rb");
  if (!f) return 0;
  long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  // The byte count travels as a u32.
  if (size <= 0 || size > INT32_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return 0;
  }
  dest.resize(static_cast<std::size_t>(size));
  // Asks for the file as one item of its full size, so a short read returns 0 and the part that
  // was read is thrown away. If 600 of 1000 bytes arrive, dest ends up empty and the size returned
  // is 0.
  if (std::fread(dest.data(), dest.size(), 1, f) != 1) dest.clear();
  std::fclose(f);
  return dest.size();
}

bool write_folder_file(const char* folder, const char* name, std::size_t count, const uint8_t* bytes) {
  // decode_file_transfer has tested the name already, but this function can be called directly,
  // and the name goes into the path as it is.
  if (!is_transfer_file_name(name)) return false;
  return plat::write_file_whole(folder_path(folder, name), bytes, count);
}
