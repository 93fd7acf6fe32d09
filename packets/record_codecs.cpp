/*
 * Moves the compound archive structures to and from bytes. One template per structure serves
 * sizer, writer and reader, so the three cannot disagree about field order. A call's place in a
 * template is the field's place in the record, so reordering calls changes the stored format.
 * Lists send a count and then run the single-record template for each entry. Units are the special
 * case: their fields pass through a plain GameUnit and a flag byte, and the reader constructs a
 * fresh object from those. The rec_ functions below wrap the templates and turn cursor movement
 * into byte counts.
 */
#include "packets/record_codecs.h"

#include "packets/cursor_primitives.h"
#include "packets/event_bodies.h"
#include "packets/unit_wire.h"
#include "settings/unit_db.h"

namespace {

// The short name of the type in the current unit database; null when there is
// no database or the type is not in it.
const char* type_short_name(BasicId type) {
  if (!current_unit_db) return nullptr;
  const UnitType* t = current_unit_db->find_type(type);
  return t ? t->short_name : nullptr;
}

// Packs the unit's kind and five booleans into one byte. A dug-in capital sighting gives 0x10 |
// 0x02 | 0x01 = 0x13. The two kind bits exclude each other because both tests read the same
// member, and bit 0x80 stays clear, which the reader checks.
uint8_t unit_flag_byte(const GameUnit& u) {
  QASSERT(u.m_gunit_type == GUNIT_UNIT || u.m_gunit_type == GUNIT_SIGHTING);
  uint8_t f = 0;
  if (u.m_gunit_type == GUNIT_UNIT) f |= REC_UNIT_IS_UNIT;
  if (u.m_gunit_type == GUNIT_SIGHTING) f |= REC_UNIT_IS_SIGHTING;
  if (u.m_acted) f |= REC_UNIT_ACTED;
  if (u.m_landed) f |= REC_UNIT_LANDED;
  if (u.m_capital) f |= REC_UNIT_CAPITAL;
  if (u.m_important) f |= REC_UNIT_IMPORTANT;
  if (u.m_dug_in) f |= REC_UNIT_DUG_IN;
  return f;
}

// The sixteen stored fields, read into or written from u; the reader rebuilds
// the real record from them.
template <class Io>
void transfer_unit_fields(Io& io, GameUnit& u, uint8_t& flags) {
  // With an empty cargo list the fields add up to 39 bytes: three 4-byte values and the cargo
  // count make 16, three single bytes 19, eight 16-bit values 35, and the seen turn 39.
  // REC_GAME_UNIT_MIN_SIZE has to follow any change to this list.
  io.i32(u.m_unit_id);
  io.loc(u.m_loc);
  io.i32(u.m_host_id);
  transfer_int_list(io, u.m_cargo);
  io.byte(flags);
  io.byte(u.m_exp_level);
  io.byte(u.m_level);
  io.type_id16(u.m_type);
  io.type_id16(u.m_specialty);
  io.u16(u.m_prod_eff);
  io.u16(u.m_combat_eff);
  io.u16(u.m_hits);
  io.u16(u.m_moves);
  io.u16(u.m_fuel);
  // The owner travels as 16 bits and is widened with its sign: -1 goes out as 0xFFFF and returns
  // as -1. Owners must therefore lie between -32768 and 32767. rec_player16 differs: it gives
  // 40000 back as 40000, where this code would give -25536.
  uint16_t owner = static_cast<uint16_t>(u.m_owner);
  io.u16(owner);
  if constexpr (Io::kReading) u.m_owner = static_cast<int16_t>(owner);
  io.i32(u.m_seen_turn);
}

// Turns the carrier f and its flag byte into the real record by calling the GameUnit constructor
// for the kind. f itself is not handed out; its values are passed on as constructor arguments.
std::unique_ptr<GameUnit> rebuild_unit(const GameUnit& f, uint8_t flags) {
  const char* name = type_short_name(f.m_type);
  bool landed = flags & REC_UNIT_LANDED, dug_in = flags & REC_UNIT_DUG_IN;
  bool capital = flags & REC_UNIT_CAPITAL, important = flags & REC_UNIT_IMPORTANT;
  // The sighting bit alone picks the branch. Hits, moves, fuel, host, cargo, m_exp_level,
  // m_combat_eff and the acted bit are stored for sightings as well, keeping one layout for both
  // kinds, but they are not passed on here.
  if (flags & REC_UNIT_IS_SIGHTING)
    return std::make_unique<GameUnit>(-1, f.m_type, f.m_level, f.m_owner, f.m_loc, f.m_unit_id, f.m_seen_turn,
                                      name, landed, nullptr, f.m_prod_eff, f.m_specialty.Value(), capital,
                                      important, dug_in);
  // Many neighbouring arguments are integers or booleans that convert into one another, so a
  // swapped pair could still compile. Compare the order with the constructor when changing this
  // call.
  return std::make_unique<GameUnit>(f.m_unit_id, f.m_type, f.m_level, f.m_owner, f.m_hits, dug_in,
                                    (flags & REC_UNIT_ACTED) != 0, f.m_moves, f.m_fuel, f.m_host_id, f.m_cargo,
                                    f.m_loc, capital, important, f.m_prod_eff, f.m_specialty.Value(), name,
                                    f.m_exp_level, 0, f.m_combat_eff, landed, false);
}

// Measures a transfer by the distance the cursor moved, so the record may start anywhere in the
// stream: from position 10 to 15 gives 5. A cursor that had failed before the call also yields 0.
template <class Io, class F>
int taken(Io& io, F&& transfer) {
  std::size_t at = io.position();
  transfer();
  return io.ok() ? static_cast<int>(io.position() - at) : 0;
}

// Runs the transfer through size_form, which needs no output buffer, and narrows the result to the
// int that the rec_size_ functions return.
template <class F>
int sized(F&& transfer) {
  return static_cast<int>(size_form(transfer));
}

}  // namespace

template <class Io>
void transfer_rec_game_unit(Io& io, std::unique_ptr<GameUnit>& unit) {
  if constexpr (Io::kReading) {
    unit.reset();
    // The blank unit is only a place to read the fields into. The final object cannot be
    // constructed earlier because its kind is known only once the flag byte has been read.
    std::unique_ptr<GameUnit> fields = make_blank_game_unit();
    uint8_t flags = 0;
    transfer_unit_fields(io, *fields, flags);
    if (flags & 0x80) io.fail();  // never set by a writer
    // Leaving here keeps unit null after a short or rejected record, since it was reset before
    // reading. Nothing is built from incomplete fields.
    if (!io.ok()) return;
    unit = rebuild_unit(*fields, flags);
  } else {
    if (!unit) {
      // A missing unit has no stored form. The list has already sent its full size as the count,
      // so skipping an entry would shift everything after it; one null entry therefore fails the
      // whole transfer.
      io.fail();
      return;
    }
    uint8_t flags = unit_flag_byte(*unit);
    transfer_unit_fields(io, *unit, flags);
  }
}

template <class Io>
void transfer_rec_game_unit_list(Io& io, UnitList& units) {
  uint32_t n = io.count(units.size());
  transfer_list(io, units, n, REC_GAME_UNIT_MIN_SIZE,
                [&](std::unique_ptr<GameUnit>& u) { transfer_rec_game_unit(io, u); });
}

template <class Io>
void transfer_rec_player_entry(Io& io, PlayerEntry& e) {
  // The seat index is kept in 16 bits with 0xFFFF reserved for nobody, so usable numbers run from
  // 0 to 65534.
  rec_player16(io, e.m_seat_index);
  io.byte(e.m_seat_type);
  // The name is the only part of varying length. The rest takes 15 bytes: 2 for the seat, 1 for
  // its type, 6 for the handicaps and 6 for the colors. A null name adds 4, giving
  // REC_PLAYER_ENTRY_MIN_SIZE.
  io.str(e.m_name);
  io.u16(e.m_prod_handicap);
  io.u16(e.m_combat_handicap);
  io.u16(e.m_neutral_handicap);
  io.byte(e.m_primary_color.red);
  io.byte(e.m_primary_color.green);
  io.byte(e.m_primary_color.blue);
  io.byte(e.m_secondary_color.red);
  io.byte(e.m_secondary_color.green);
  io.byte(e.m_secondary_color.blue);
}

template <class Io>
void transfer_rec_player_entry_list(Io& io, std::vector<PlayerEntry>& entries) {
  uint32_t n = io.count(entries.size());
  transfer_list(io, entries, n, REC_PLAYER_ENTRY_MIN_SIZE, [&](PlayerEntry& e) { transfer_rec_player_entry(io, e); });
}

template <class Io>
void transfer_rec_treaty_record(Io& io, TreatyRecord& t) {
  // Two 16-bit players and a kind byte make the fixed 5 bytes of REC_TREATY_SIZE. Turn reports
  // send the same structure as three full ints, so the two forms are not interchangeable.
  rec_player16(io, t.m_player_a);
  rec_player16(io, t.m_player_b);
  io.byte(t.m_treaty_kind);
}

template <class Io>
void transfer_rec_treaty_list(Io& io, std::vector<TreatyRecord>& treaties) {
  uint32_t n = io.count(treaties.size());
  transfer_list(io, treaties, n, REC_TREATY_SIZE, [&](TreatyRecord& t) { transfer_rec_treaty_record(io, t); });
}

template <class Io>
void transfer_rec_weather_record(Io& io, WeatherRecord& w) {
  // Three bytes and a 4-byte square make REC_WEATHER_SIZE, 7.
  io.byte(w.m_heading);
  io.byte(w.m_forecast);
  io.byte(w.m_current);
  io.loc(w.m_loc);
}

template <class Io>
void transfer_rec_weather_list(Io& io, std::vector<WeatherRecord>& records) {
  uint32_t n = io.count(records.size());
  transfer_list(io, records, n, REC_WEATHER_SIZE, [&](WeatherRecord& w) { transfer_rec_weather_record(io, w); });
}

template <class Io>
void transfer_rec_weather_odds_row(Io& io, WeatherOddsRow& row) {
  io.byte(row.m_kind);
  // The pairs form a counted list inside the row. A row without pairs is its kind byte plus the
  // 4-byte count, 5 bytes; three pairs bring it to 11.
  uint32_t n = io.count(row.m_pairs.size());
  transfer_list(io, row.m_pairs, n, 2, [&](WeatherOdds& p) {
    io.byte(p.m_next_kind);
    // A weight of 300 would be stored as 44, so weights and kinds need to stay within 0 to 255.
    io.byte(p.m_weight);
  });
}

template <class Io>
void transfer_rec_weather_odds_list(Io& io, std::vector<WeatherOddsRow>& rows) {
  uint32_t n = io.count(rows.size());
  transfer_list(io, rows, n, REC_WEATHER_ODDS_MIN_SIZE,
                [&](WeatherOddsRow& r) { transfer_rec_weather_odds_row(io, r); });
}

template <class Io>
void transfer_rec_rules_record(Io& io, RulesRecord& r) {
  // The layout is fixed: values belonging to a condition are stored even when its flag is off. The
  // 38 ints take 152 bytes, the 36 flags 36 and the region type 2, which makes 190; a null
  // description adds 4.
  io.i32(r.m_def_exp_mode);
  io.i32(r.m_def_sight_rule);
  io.i32(r.m_style);
  io.i32(r.m_oppo_type);
  io.flag(r.m_def_anihilation_vc);
  io.flag(r.m_def_anihilation_loss_vc);
  io.flag(r.m_def_city_owned_vc);
  io.i32(r.m_def_city_owned_vc_per);
  io.i32(r.m_def_city_owned_vc_turns);
  io.flag(r.m_def_cap_kill_vc);
  io.flag(r.m_def_cty_kill_vc);
  io.flag(r.m_def_cap_bomb_vc);
  io.i32(r.m_def_cap_bomb_vc_eff);
  io.i32(r.m_def_cap_bomb_vc_turns);
  io.flag(r.m_def_i_cities_vc);
  io.i32(r.m_def_i_cities_vc_per);
  io.i32(r.m_def_i_cities_vc_total);
  io.i32(r.m_def_i_cities_vc_turns);
  io.flag(r.m_def_timed_vc);
  io.i32(r.m_def_timed_vc_turns);
  io.flag(r.m_def_regi_vc);
  io.type_id16(r.m_def_regi_vc_id);
  io.i32(r.m_def_regi_vc_num);
  io.flag(r.m_def_ustr_vc);
  io.i32(r.m_def_ustr_vc_num);
  io.i32(r.m_def_ustr_vc_turns);
  io.flag(r.m_def_udam_vc);
  io.i32(r.m_def_udam_vc_points);
  io.i32(r.m_def_udam_vc_turns);
  io.flag(r.m_def_ctf_vc);
  io.i32(r.m_def_ctf_vc_points);
  io.i32(r.m_def_ctf_vc_spawns);
  io.flag(r.m_def_ep_drop_vc);
  io.i32(r.m_def_ep_drop_vc_eff);
  io.i32(r.m_def_ep_drop_vc_turns);
  io.flag(r.m_def_fp_avg_raise_vc);
  io.i32(r.m_def_fp_avg_raise_vc_eff);
  io.i32(r.m_def_fp_avg_raise_vc_turns);
  io.flag(r.m_def_fp_total_raise_vc);
  io.i32(r.m_def_fp_total_raise_vc_eff);
  io.i32(r.m_def_fp_total_raise_vc_turns);
  io.flag(r.m_def_koth_vc);
  io.i32(r.m_def_koth_vc_size);
  io.i32(r.m_def_koth_vc_points);
  io.flag(r.m_score_vc);
  io.i32(r.m_score_vc_points);
  io.i32(r.m_def_bp_placement_type);
  io.i32(r.m_def_city_sel_process);
  io.flag(r.m_def_prod_cont);
  io.flag(r.m_def_prod_spec);
  io.flag(r.m_def_prod_eff);
  io.flag(r.m_def_prod_drain);
  io.flag(r.m_def_prod_supp);
  io.i32(r.m_def_ovl_resource);
  io.flag(r.m_def_ovl_road);
  io.flag(r.m_def_ovl_mine);
  io.flag(r.m_def_nuke_change);
  io.i32(r.m_def_weather_sel);
  io.i32(r.m_def_weather_intensity);
  io.i32(r.m_def_weather_radius);
  io.flag(r.m_def_move_crippled);
  io.flag(r.m_def_combat_ueff);
  io.flag(r.m_def_combat_uexp);
  io.flag(r.m_def_combat_digin);
  io.flag(r.m_def_combat_deffire);
  io.flag(r.m_def_combat_crippled);
  io.flag(r.m_def_combat_repair);
  io.flag(r.m_def_gift_allow);
  io.flag(r.m_use_clocks);
  io.i32(r.m_time_per_player);
  io.i32(r.m_time_per_unit);
  io.i32(r.m_time_notify_client);
  io.flag(r.m_time_save_each_turn);
  io.flag(r.m_use_per_player_time);
  io.i32(r.m_turn_one_bonus);
  io.str(r.m_scenario_desc);
}

template <class Io>
void transfer_rec_player_stats(Io& io, PlayerStats& stats) {
  // Archives use the very layout of transfer_player_statistics in report_packets.cpp, so changing
  // the tables or their order there changes stored records too.
  transfer_player_statistics(io, stats);
}

template <class Io>
void transfer_rec_pair_list(Io& io, std::vector<SupplyLinkShare>& links) {
  uint32_t n = io.count(links.size());
  // Each link takes 6 bytes, 2 for the player and 4 for the share, against 8 in a turn report.
  transfer_list(io, links, n, 6, [&](SupplyLinkShare& p) {
    rec_player16(io, p.m_player);
    io.i32(p.m_share);
  });
}

// The template bodies live in this source file, so other files can link only against the
// instantiations made here. A new transfer function declared in the header needs a line in this
// macro.
#define QRVL_INSTANTIATE(Io)                                                              \
  template void transfer_rec_game_unit(Io&, std::unique_ptr<GameUnit>&);                 \
  template void transfer_rec_game_unit_list(Io&, UnitList&);                             \
  template void transfer_rec_player_entry(Io&, PlayerEntry&);                            \
  template void transfer_rec_player_entry_list(Io&, std::vector<PlayerEntry>&);          \
  template void transfer_rec_treaty_record(Io&, TreatyRecord&);                          \
  template void transfer_rec_treaty_list(Io&, std::vector<TreatyRecord>&);               \
  template void transfer_rec_weather_record(Io&, WeatherRecord&);                        \
  template void transfer_rec_weather_list(Io&, std::vector<WeatherRecord>&);             \
  template void transfer_rec_weather_odds_row(Io&, WeatherOddsRow&);                     \
  template void transfer_rec_weather_odds_list(Io&, std::vector<WeatherOddsRow>&);       \
  template void transfer_rec_rules_record(Io&, RulesRecord&);                            \
  template void transfer_rec_player_stats(Io&, PlayerStats&);                            \
  template void transfer_rec_pair_list(Io&, std::vector<SupplyLinkShare>&);
QRVL_INSTANTIATE(WireSizer)
QRVL_INSTANTIATE(WireWriter)
QRVL_INSTANTIATE(WireReader)
#undef QRVL_INSTANTIATE

// The triples. Writers take const records: the transfer functions only read
// them on the writing side.
#define QRVL_TRIPLE(size_fn, write_fn, read_fn, Type, transfer_fn)                              \
  int size_fn(const Type& v) {                                                                  \
    return sized([&](WireSizer& s) { transfer_fn(s, const_cast<Type&>(v)); });                  \
  }                                                                                             \
  int write_fn(const Type& v, WireWriter& cursor) {                                             \
    return taken(cursor, [&] { transfer_fn(cursor, const_cast<Type&>(v)); });                   \
  }                                                                                             \
  int read_fn(Type& out, WireReader& cursor) {                                                  \
    return taken(cursor, [&] { transfer_fn(cursor, out); });                                    \
  }

QRVL_TRIPLE(rec_size_game_unit_list, rec_write_game_unit_list, rec_read_game_unit_list, UnitList,
            transfer_rec_game_unit_list)
QRVL_TRIPLE(rec_size_player_entry, rec_write_player_entry, rec_read_player_entry, PlayerEntry,
            transfer_rec_player_entry)
QRVL_TRIPLE(rec_size_player_entry_list, rec_write_player_entry_list, rec_read_player_entry_list,
            std::vector<PlayerEntry>, transfer_rec_player_entry_list)
QRVL_TRIPLE(rec_size_treaty_list, rec_write_treaty_list, rec_read_treaty_list, std::vector<TreatyRecord>,
            transfer_rec_treaty_list)
QRVL_TRIPLE(rec_size_weather_list, rec_write_weather_list, rec_read_weather_list, std::vector<WeatherRecord>,
            transfer_rec_weather_list)
QRVL_TRIPLE(rec_size_weather_odds_row, rec_write_weather_odds_row, rec_read_weather_odds_row, WeatherOddsRow,
            transfer_rec_weather_odds_row)
QRVL_TRIPLE(rec_size_weather_odds_list, rec_write_weather_odds_list, rec_read_weather_odds_list,
            std::vector<WeatherOddsRow>, transfer_rec_weather_odds_list)
QRVL_TRIPLE(rec_size_rules_record, rec_write_rules_record, rec_read_rules_record, RulesRecord,
            transfer_rec_rules_record)
QRVL_TRIPLE(rec_size_player_stats, rec_write_player_stats, rec_read_player_stats, PlayerStats,
            transfer_rec_player_stats)
#undef QRVL_TRIPLE

int rec_size_game_unit(const GameUnit& unit) {
  // Written out by hand because the unit template takes a unique_ptr, while callers here hold a
  // plain reference. The flag byte has the same length whatever its value, so zero will do for
  // sizing.
  return sized([&](WireSizer& s) {
    uint8_t flags = 0;
    transfer_unit_fields(s, const_cast<GameUnit&>(unit), flags);
  });
}

int rec_write_game_unit(const GameUnit& unit, WireWriter& cursor) {
  return taken(cursor, [&] {
    // The flags have to be real here. The bytes produced equal those transfer_rec_game_unit
    // writes, so rec_read_game_unit reads them back.
    uint8_t flags = unit_flag_byte(unit);
    transfer_unit_fields(cursor, const_cast<GameUnit&>(unit), flags);
  });
}

// Whatever out held is destroyed before reading starts. After a return of 0, out is null.
int rec_read_game_unit(std::unique_ptr<GameUnit>& out, WireReader& cursor) {
  return taken(cursor, [&] { transfer_rec_game_unit(cursor, out); });
}

int rec_write_treaty_record(const TreatyRecord& treaty, WireWriter& cursor) {
  return taken(cursor, [&] { transfer_rec_treaty_record(cursor, const_cast<TreatyRecord&>(treaty)); });
}

// Fields go straight into out, so a record that breaks off midway can leave it partly overwritten.
// Check for 0 before using it.
int rec_read_treaty_record(TreatyRecord& out, WireReader& cursor) {
  return taken(cursor, [&] { transfer_rec_treaty_record(cursor, out); });
}

int rec_write_weather_record(const WeatherRecord& record, WireWriter& cursor) {
  return taken(cursor, [&] { transfer_rec_weather_record(cursor, const_cast<WeatherRecord&>(record)); });
}

int rec_read_weather_record(WeatherRecord& out, WireReader& cursor) {
  return taken(cursor, [&] { transfer_rec_weather_record(cursor, out); });
}

// Returns 4 on success, the figure size_record_file_header() states; the two must change together.
int write_record_file_header(WireWriter& cursor) {
  int32_t version = RECORD_FORMAT_VERSION;
  return taken(cursor, [&] { cursor.i32(version); });
}
