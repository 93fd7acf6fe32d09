/*
 * Turns the parts of a running game into big-endian byte bodies and back: the set-up, the map, a
 * player's explored grid, unit and spot records, orders, the alliance table, drain figures, supply
 * links, id sets and victory countdowns. Most layouts are written once, as a transfer template
 * over an Io, so that sizing, writing and reading walk the same fields in the same order. The map,
 * the explored grid and the part of the set-up after its fixed block have separate writers and
 * readers, which must be changed together. A decoder accepts a body when it is used up to its last
 * byte. Units refer to their host and cargo by id, and decode_unit_record hands those ids back
 * unlinked.
 */
#include "control/saved_game_sections.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/game_config.h"
#include "packets/event_bodies.h"
#include "packets/event_packets.h"
#include "packets/order_wire.h"
#include "packets/password_scrambler.h"
#include "packets/shared_forms.h"
#include "packets/wire.h"
#include "settings/ai_registry.h"
#include "settings/current_unit_db.h"

namespace {

// Appends the form's u32 length and its bytes, written straight into out: no
// body of its own to allocate and copy. False, out unchanged, when it has no form.
template <class F>
bool append_form(std::vector<uint8_t>& out, F&& transfer) {
  // The transfer runs twice, first to measure and then to write, so it must give the same bytes
  // both times and must not use up anything it reads from.
  WireSizer sizer;
  transfer(sizer);
  // A size of zero is how a transfer says that its object has no form, and a size above 32 bits
  // would not fit the length field. Both are refused before out is touched.
  if (!sizer.ok() || sizer.position() == 0 || sizer.position() > UINT32_MAX) return false;
  const std::size_t size = sizer.position();
  const std::size_t at = out.size();
  // Room for the length and the body is made in one step: a 10-byte body makes out 14 bytes
  // longer, with the length in the first four.
  out.resize(at + 4 + size);
  WireWriter writer(out.data() + at, 4 + size);
  uint32_t length = static_cast<uint32_t>(size);
  writer.count(length);
  transfer(writer);
  // If the two passes disagree, the half-written tail is cut off again, so that a caller never
  // finds a length without its body.
  const bool written = writer.ok() && writer.position() == 4 + size;
  QASSERT(written);
  if (!written) {
    out.resize(at);
    return false;
  }
  return true;
}

// Runs one reader over a whole body: it must succeed and leave nothing over.
template <class F>
bool decode_whole(const uint8_t* data, std::size_t len, F&& transfer) {
  // The reader's failure is checked once, at the end, so a transfer may run on after a bad field.
  // Leftover bytes count as damage too: they mean that the body and the layout do not agree.
  WireReader reader(data, len);
  transfer(reader);
  return reader.ok() && reader.remaining() == 0;
}

// ---- game set-up

struct SeatWire {
  // One seat as it travels. The seat is borrowed, not owned, and must outlive this struct. The AI
  // is held by name and version rather than by registry index, since the index depends on the
  // order of the registry at hand.
  PlayerConfig* seat = nullptr;
  int32_t major = -1;
  int32_t minor = -1;
  OwnedString ai_name;
  std::vector<uint8_t> scrambled;
};

// Gathers what the seat's own fields do not hold in wire form. A seat that is not an AI, or whose
// index lies outside the registry, keeps -1 for both version numbers and a null AI name. With
// scramble false the password is left out and the caller provides the room for it.
SeatWire seat_wire_of(const AIRegistry& registry, const PlayerConfig& seat, bool scramble) {
  SeatWire w;
  // The constness is cast away because the transfer takes the same references for reading and
  // writing; the writing side leaves the seat unchanged.
  w.seat = const_cast<PlayerConfig*>(&seat);
  if (seat.m_seat_type == SEAT_AI && seat.m_ai_index >= 0 &&
      static_cast<std::size_t>(seat.m_ai_index) < registry.entries.size()) {
    const AIRegistryEntry* entry = registry.entries[static_cast<std::size_t>(seat.m_ai_index)];
    w.major = entry->major;
    w.minor = entry->minor;
    w.ai_name = entry->ai_name;
  }
  if (scramble && !seat.m_password.is_null())
    w.scrambled = scramble_password(seat.m_name.get(), seat.m_password.get());
  return w;
}

// The seat's layout: seven 32-bit fields take 28 bytes, the two colours six more, and padding
// brings 34 up to 36. Two version numbers and four lengths follow, then the variable parts. The
// lengths all stand ahead of the first body, in the same order as the bodies, so a new variable
// part needs an entry in both places.
template <class Io>
void transfer_seat(Io& io, SeatWire& w) {
  PlayerConfig& s = *w.seat;
  const std::size_t base = io.position();
  io.i32(s.m_seat_index);
  int32_t type = s.m_seat_type;
  io.i32(type);
  if constexpr (Io::kReading) {
    // The number is checked against both ends of the seat types here, as nothing later looks at it
    // again. The failure sticks to the reader, and decode_game_config drops the seat.
    if (type < SEAT_LOCAL_HUMAN || type > SEAT_CLOSED) io.fail();
    s.m_seat_type = static_cast<SeatType>(type);
  }
  io.i32(s.m_prod_handicap);
  io.i32(s.m_combat_handicap);
  io.i32(s.m_neutral_handicap);
  io.i32(s.m_buy_points);
  io.i32(s.m_start_cities);
  for (SeatColor* c : {&s.m_primary_color, &s.m_secondary_color}) {
    io.byte(c->red);
    io.byte(c->green);
    io.byte(c->blue);
  }
  pad_to(io, base, 36);
  io.i32(w.major);
  io.i32(w.minor);
  const uint32_t name_len = io.str_len(s.m_name);
  const uint32_t scrambled_len = io.count(w.scrambled.size());
  const uint32_t excluded = io.count(s.m_excluded_types.size());
  const uint32_t ai_name_len = io.str_len(w.ai_name);
  io.str_bytes(s.m_name, name_len);
  if constexpr (Io::kReading) {
    // The scrambled password is raw bytes rather than a string, so the cap on its length is
    // applied here, before the bytes are taken.
    if (scrambled_len > WIRE_MAX_STRING) io.fail();
  }
  io.bytes(w.scrambled, scrambled_len);
  transfer_list(io, s.m_excluded_types, excluded, 4, [&](BasicId& id) { io.type_id32(id); });
  io.str_bytes(w.ai_name, ai_name_len);
}

// The lengths and counts that the fixed part carries for the bodies after it. The writer must set
// events beforehand; the other members are filled by transfer_config_fixed in either direction.
struct ConfigCounts {
  uint32_t seats = 0;
  uint32_t password = 0;
  uint32_t events = 0;
  uint32_t map_path = 0;
  uint32_t scenario_path = 0;
  uint32_t description = 0;
};

// The fixed block of the set-up, with rules and map settings mixed. Offsets count from the start
// of the block. A flag takes one byte, and each run of flags is padded so that the next 32-bit
// field starts on a multiple of four: four integers and three flags end at 19, and at(20) closes
// the gap. A field added or moved shifts the ones after it and changes the format.
template <class Io>
void transfer_config_fixed(Io& io, GameConfig& c, ConfigCounts& n) {
  RulesRecord& r = c.m_rules;
  const std::size_t base = io.position();
  auto at = [&](std::size_t offset) { pad_to(io, base, offset); };
  io.i32(r.m_def_exp_mode);
  io.i32(r.m_def_sight_rule);
  io.i32(r.m_style);
  io.i32(r.m_oppo_type);
  io.flag(r.m_def_anihilation_vc);
  io.flag(r.m_def_anihilation_loss_vc);
  io.flag(r.m_def_city_owned_vc);
  at(20);
  io.i32(r.m_def_city_owned_vc_per);
  io.i32(r.m_def_city_owned_vc_turns);
  io.flag(r.m_def_cap_kill_vc);
  io.flag(r.m_def_cty_kill_vc);
  io.flag(r.m_def_cap_bomb_vc);
  at(32);
  io.i32(r.m_def_cap_bomb_vc_eff);
  io.i32(r.m_def_cap_bomb_vc_turns);
  io.flag(r.m_def_i_cities_vc);
  at(44);
  io.i32(r.m_def_i_cities_vc_per);
  io.i32(r.m_def_i_cities_vc_total);
  io.i32(r.m_def_i_cities_vc_turns);
  io.flag(r.m_def_timed_vc);
  at(60);
  io.i32(r.m_def_timed_vc_turns);
  io.flag(r.m_def_regi_vc);
  at(68);
  io.type_id32(r.m_def_regi_vc_id);
  io.i32(r.m_def_regi_vc_num);
  io.flag(r.m_def_ustr_vc);
  at(80);
  io.i32(r.m_def_ustr_vc_num);
  io.i32(r.m_def_ustr_vc_turns);
  io.flag(r.m_def_udam_vc);
  at(92);
  io.i32(r.m_def_udam_vc_points);
  io.i32(r.m_def_udam_vc_turns);
  io.flag(r.m_def_ctf_vc);
  at(104);
  io.i32(r.m_def_ctf_vc_points);
  io.i32(r.m_def_ctf_vc_spawns);
  io.flag(r.m_def_ep_drop_vc);
  at(116);
  io.i32(r.m_def_ep_drop_vc_eff);
  io.i32(r.m_def_ep_drop_vc_turns);
  io.flag(r.m_def_fp_avg_raise_vc);
  at(128);
  io.i32(r.m_def_fp_avg_raise_vc_eff);
  io.i32(r.m_def_fp_avg_raise_vc_turns);
  io.flag(r.m_def_fp_total_raise_vc);
  at(140);
  io.i32(r.m_def_fp_total_raise_vc_eff);
  io.i32(r.m_def_fp_total_raise_vc_turns);
  io.flag(r.m_def_koth_vc);
  at(152);
  io.i32(r.m_def_koth_vc_size);
  io.i32(r.m_def_koth_vc_points);
  io.flag(r.m_score_vc);
  at(164);
  io.i32(r.m_score_vc_points);
  io.i32(r.m_def_bp_placement_type);
  io.i32(r.m_def_city_sel_process);
  io.flag(r.m_def_prod_cont);
  io.flag(r.m_def_prod_spec);
  io.flag(r.m_def_prod_eff);
  io.flag(r.m_def_prod_drain);
  io.flag(r.m_def_prod_supp);
  at(184);
  io.i32(r.m_def_ovl_resource);
  io.flag(r.m_def_ovl_road);
  io.flag(r.m_def_ovl_mine);
  io.flag(r.m_def_nuke_change);
  at(192);
  io.i32(r.m_def_weather_sel);
  io.i32(r.m_def_weather_intensity);
  io.i32(r.m_def_weather_radius);
  // Eight flags fill 204 to 211 and the seven alliance flags 212 to 218, with no padding between
  // the two groups; one byte then leads to 220. The order inside these lists is the order in the
  // stream.
  for (bool* b : {&r.m_def_move_crippled, &r.m_def_combat_ueff, &r.m_def_combat_uexp, &r.m_def_combat_digin,
                  &r.m_def_combat_deffire, &r.m_def_combat_crippled, &r.m_def_combat_repair, &r.m_def_gift_allow})
    io.flag(*b);
  for (bool* b : {&c.m_def_ally_spot, &c.m_def_ally_stack, &c.m_def_ally_supp, &c.m_def_ally_teams,
                  &c.m_def_ally_reveal, &c.m_def_ally_explore, &c.m_def_ally_break})
    io.flag(*b);
  at(220);
  io.i32(c.m_def_map_width);
  io.i32(c.m_def_map_height);
  io.flag(c.m_def_map_v_wrap);
  io.flag(c.m_def_map_h_wrap);
  io.flag(c.m_def_map_width_rand);
  at(232);
  io.i32(c.m_def_map_width_rand_low);
  io.i32(c.m_def_map_width_rand_high);
  io.flag(c.m_def_map_height_rand);
  at(244);
  io.i32(c.m_def_map_height_rand_low);
  io.i32(c.m_def_map_height_rand_high);
  io.i32(c.m_def_num_cities);
  io.i32(c.m_def_city_base_eff);
  io.i32(c.m_def_city_var_eff);
  io.i32(c.m_def_city_spec_per);
  io.flag(c.m_def_city_override);
  io.flag(c.m_def_num_cities_rand);
  at(272);
  io.i32(c.m_def_num_cities_rand_low);
  io.i32(c.m_def_num_cities_rand_high);
  std::pair<bool*, int32_t*> builder[] = {{&c.m_def_wb_ci_rand, &c.m_def_wb_ci}, {&c.m_def_wb_fm_rand, &c.m_def_wb_fm},
                                          {&c.m_def_wb_dw_rand, &c.m_def_wb_dw}, {&c.m_def_wb_ch_rand, &c.m_def_wb_ch},
                                          {&c.m_def_wb_lw_rand, &c.m_def_wb_lw}, {&c.m_def_wb_pr_rand, &c.m_def_wb_pr}};
  // Each pair takes eight bytes, the flag at offset and the value four bytes on. The first pair
  // lies at 280 and 284, the last at 320 and 324, so the clock flag after the loop lands on 328.
  std::size_t offset = 280;
  for (auto& [flag, value] : builder) {
    io.flag(*flag);
    at(offset + 4);
    io.i32(*value);
    offset += 8;
  }
  io.flag(r.m_use_clocks);
  at(332);
  io.i32(r.m_time_per_player);
  io.i32(r.m_time_per_unit);
  io.i32(r.m_time_notify_client);
  io.flag(r.m_time_save_each_turn);
  io.flag(r.m_use_per_player_time);
  at(348);
  io.i32(r.m_turn_one_bonus);
  n.seats = io.count(c.m_players.size());
  n.password = io.str_len(c.m_password);
  io.i32(c.m_accept_port);
  // This count comes from n and not from the size of m_pending_events, because the writer leaves
  // some events out. Counting the list itself would promise the reader packets that do not follow.
  n.events = io.count(n.events);
  io.flag(c.m_record_game);
  io.flag(c.m_city_ratio);
  at(372);
  io.i32(c.m_city_ratio_val);
  // These three lengths run map path, scenario path, description, but the bodies come as
  // description, map path, scenario path. Both orders belong to the format.
  n.map_path = io.str_len(c.m_map_path);
  n.scenario_path = io.str_len(c.m_scenario_path);
  n.description = io.str_len(r.m_scenario_desc);
  at(GAME_CONFIG_FIXED_SIZE);
}

template <class Io>
void transfer_unit_order_own(Io& io, std::unique_ptr<EngineOrder>& order);

}  // namespace

// Works out the size without scrambling anything: a block of zeros as long as the scrambled
// password stands in for it, since the length alone counts here.
std::size_t size_player_config(const AIRegistry& registry, const PlayerConfig& seat) {
  SeatWire w = seat_wire_of(registry, seat, false);
  w.scrambled.resize(scrambled_size(seat.m_name.get(), seat.m_password.get()));
  return size_form([&](auto& io) { transfer_seat(io, w); });
}

// Everything that needs work, such as scrambled passwords and the choice of events, is prepared
// before the transfer, so that each run of it sees the same data. After the fixed block come the
// seats, the password, the events and the three texts, an order that decode_game_config repeats by
// hand.
std::vector<uint8_t> encode_game_config(const AIRegistry& registry, const GameConfig& config) {
  GameConfig& c = const_cast<GameConfig&>(config);
  std::vector<SeatWire> seats;
  seats.reserve(c.m_players.size());
  for (const auto& seat : c.m_players) {
    // An empty seat slot makes the whole set-up unwritable, and the caller sees an empty vector.
    // Skipping the slot instead would break the rule that a seat's index equals its place in the
    // list.
    if (!seat) return {};
    seats.push_back(seat_wire_of(registry, *seat, true));
  }
  // An event without a packet form cannot be read back: it is not kept.
  std::vector<const GameEvent*> events;
  for (const auto& e : c.m_pending_events)
    if (e && size_event_packet(*e) > 0) events.push_back(e.get());
  return encode_form([&](auto& io) {
    ConfigCounts n;
    n.events = static_cast<uint32_t>(events.size());
    transfer_config_fixed(io, c, n);
    for (SeatWire& w : seats) transfer_seat(io, w);
    io.str_bytes(c.m_password, n.password);
    for (const GameEvent* e : events) put_event_packet(io, *e);
    io.str_bytes(c.m_rules.m_scenario_desc, n.description);
    io.str_bytes(c.m_map_path, n.map_path);
    io.str_bytes(c.m_scenario_path, n.scenario_path);
  });
}

// Fills out in place, so after a false answer it may be partly changed and must be thrown away.
// The scope object makes out's own unit database the current one until the function returns, which
// is why that database has to be in place before the call.
bool decode_game_config(const uint8_t* data, std::size_t len, const AIRegistry& registry, GameConfig& out) {
  const CurrentUnitDbScope types(&out.m_unit_db);
  return decode_whole(data, len, [&](WireReader& io) {
    ConfigCounts n;
    transfer_config_fixed(io, out, n);
    // The seat count is held against the bytes that are left, at the least size a seat can take,
    // before the loop starts. A huge count in a short body therefore costs nothing.
    if (!io.fits(n.seats, SEAT_ENTRY_FIXED_SIZE)) return;
    out.m_players.clear();
    for (uint32_t i = 0; i < n.seats && io.ok(); ++i) {
      auto seat = std::make_unique<PlayerConfig>();
      SeatWire w;
      w.seat = seat.get();
      transfer_seat(io, w);
      if (!io.ok()) return;
      // A seat's stored index must be its position: the third entry has to say 2. This rules out
      // duplicates and gaps, so code may use the index to reach into m_players.
      if (seat->m_seat_index != static_cast<int32_t>(i)) return io.fail();
      // The name goes into the scrambling, so it must have been read before the password can be
      // recovered. An empty block means that the seat has no password; one that does not
      // unscramble fails the whole set-up.
      if (!w.scrambled.empty()) {
        seat->m_password = unscramble_password(seat->m_name.get(), w.scrambled.data(), w.scrambled.size());
        if (seat->m_password.is_null()) return io.fail();
      }
      // The registry index is found again by name, the first exact match winning. The stored
      // version numbers take no part in the match. When no entry fits, m_ai_index keeps the value
      // a new PlayerConfig starts with and the decode goes on.
      if (seat->m_seat_type == SEAT_AI) {
        for (std::size_t k = 0; k < registry.entries.size(); ++k) {
          const AIRegistryEntry* entry = registry.entries[k];
          if (entry->ai_name && !w.ai_name.is_null() && std::strcmp(entry->ai_name, w.ai_name.get()) == 0) {
            seat->m_ai_index = static_cast<int32_t>(k);
            break;
          }
        }
      }
      out.m_players.push_back(std::move(seat));
    }
    io.str_bytes(out.m_password, n.password);
    if (!io.fits(n.events, EVENT_HEAD_SIZE)) return;
    out.m_pending_events.clear();
    for (uint32_t i = 0; i < n.events && io.ok(); ++i) {
      std::unique_ptr<GameEvent> event;
      transfer_event_packet(io, event);
      // A packet can read without error and still yield no event. The writer puts out none of that
      // kind, so it is taken as damage rather than stored as a null entry.
      if (io.ok() && !event) return io.fail();
      if (io.ok()) out.m_pending_events.push_back(std::move(event));
    }
    io.str_bytes(out.m_rules.m_scenario_desc, n.description);
    io.str_bytes(out.m_map_path, n.map_path);
    io.str_bytes(out.m_scenario_path, n.scenario_path);
  });
}

// ---- map

namespace {

// The map's form handed to f as one transfer for the writing passes.
template <class F>
auto with_map_form(const GameMap& source, bool global_weather, F&& f) {
  // Builds one transfer for the whole map and lets f decide what to run it on: encode_form for a
  // body of its own, append_form for a length and body at the end of a stream. The weather is
  // exported once, outside the transfer, so repeated runs share it. The parts run weather,
  // resources, mines, terrain, flags, and decode_game_map has to follow the same order.
  const GameMap* map = &source;
  std::vector<WeatherRecord> weather;
  map->export_weather(weather);
  // The squares go a column or a row at a time: one call per line, not per
  // square; the flags are kept in the saved order already (row by row).
  GameMap& squares = const_cast<GameMap&>(source);  // the writing passes leave it as it is
  const std::size_t count = static_cast<std::size_t>(map->width()) * static_cast<std::size_t>(map->height());
  return f([&](auto& io) {
    int32_t w = map->width(), h = map->height();
    bool y_wrap = map->y_wrap(), x_wrap = map->x_wrap(), global = global_weather;
    io.i32(w);
    io.i32(h);
    io.flag(y_wrap);
    io.flag(x_wrap);
    io.flag(global);
    // Two sides and three flags make 11 bytes; this one brings the counts to offset 12, and the
    // header ends at 24.
    io.filler(1);
    io.count(weather.size());
    io.count(map->resources().size());
    io.count(map->mines().size());
    for (WeatherRecord& r : weather) transfer_weather_record(io, r);
    for (const auto& [key, res] : map->resources()) {
      int32_t amount = res->m_amount;
      MapLoc loc = MapLoc::from_key(key);
      io.i32(amount);
      io.loc(loc);
    }
    for (const auto& [key, mine] : map->mines()) {
      int32_t owner = mine->m_owner, strength = mine->m_charges;
      MapLoc loc = MapLoc::from_key(key);
      io.i32(owner);
      io.i32(strength);
      io.loc(loc);
    }
    // Each column is a block of its own: the next ones are asked for while
    // one is written.
    constexpr int32_t kAhead = 2;
    const auto column_bytes = 2 * static_cast<std::size_t>(h);
    for (int32_t x = 0; x < w && h > 0; ++x) {
      // Prefetching is done for the real writer alone, as a sizing pass does not need the squares'
      // contents. The test against w keeps the address on the map. With 100 rows a column is 200
      // bytes, so four addresses are asked for, at 0, 64, 128 and 192.
      if (std::is_same_v<std::decay_t<decltype(io)>, WireWriter> && x + kAhead < w) {
        const auto* next = reinterpret_cast<const char*>(&squares.terrain_at_xy(x + kAhead, 0));
        for (std::size_t at = 0; at < column_bytes; at += 64) __builtin_prefetch(next + at);
      }
      io.u16_array(&squares.terrain_at_xy(x, 0), static_cast<std::size_t>(h));
    }
    // A map with no flags set keeps none: its flags are zeros.
    if (map->has_flags())
      io.bytes(squares.flag_bytes(), static_cast<uint32_t>(squares.flag_bytes().size()));
    else
      io.filler(count);
  });
}

}  // namespace

// Having no map is a form too: a header of zeros, which decode_game_map turns back into a null
// pointer.
std::vector<uint8_t> encode_game_map(const GameMap* map, bool global_weather) {
  if (!map) return std::vector<uint8_t>(GAME_MAP_FIXED_SIZE, 0);
  return with_map_form(*map, global_weather, [](auto&& transfer) { return encode_form(transfer); });
}

bool append_game_map(const GameMap* map, bool global_weather, std::vector<uint8_t>& out) {
  if (!map) {
    // The length is spelt out as big-endian bytes with the size in the last one, which works as
    // long as the header is shorter than 256 bytes.
    const uint8_t empty[4 + GAME_MAP_FIXED_SIZE] = {0, 0, 0, GAME_MAP_FIXED_SIZE};
    out.insert(out.end(), empty, empty + sizeof empty);
    return true;
  }
  return with_map_form(*map, global_weather, [&](auto&& transfer) { return append_form(out, transfer); });
}

// The hand-written counterpart of with_map_form. Sizes and counts are tested before anything is
// allocated for them, and places before they are used on the map. Callers must go by the return
// value alone, since the check for leftover bytes comes after out has been set.
bool decode_game_map(const uint8_t* data, std::size_t len, std::unique_ptr<GameMap>& out) {
  return decode_whole(data, len, [&](WireReader& io) {
    int32_t w = 0, h = 0;
    bool y_wrap = false, x_wrap = false, global = false;
    io.i32(w);
    io.i32(h);
    io.flag(y_wrap);
    io.flag(x_wrap);
    io.flag(global);
    io.filler(1);
    const uint32_t nw = io.count(0), nr = io.count(0), nm = io.count(0);
    if (!io.ok()) return;
    // All zeros stands for no map, and it is a success. Sides of zero with any count above zero do
    // not match here and fail at the next test.
    if (w == 0 && h == 0 && nw == 0 && nr == 0 && nm == 0) {
      out.reset();
      return;
    }
    if (w <= 0 || h <= 0 || w > WIRE_MAX_MAP_SIDE || h > WIRE_MAX_MAP_SIDE) return io.fail();
    // The least sizes are those of the records: amount and place make 8 bytes for a resource;
    // owner, strength and place make 12 for a mine.
    if (!io.fits(nw, WEATHER_WIRE_SIZE) || !io.fits(nr, 8) || !io.fits(nm, 12)) return;
    const std::size_t squares = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Each square needs two bytes of terrain and one of flags. A map of 100 by 80 has 8000 squares
    // and so needs at least 24000 bytes; a body with fewer is refused before the map is allocated.
    if (io.remaining() < 3 * squares) return io.fail();
    // The constructor takes x_wrap first, while the stream has y_wrap first. Swapping the two
    // would still compile, both being bool.
    auto map = std::make_unique<GameMap>(w, h, x_wrap, y_wrap);
    auto on_map = [&](MapLoc loc) { return !loc.is_none() && map->on_map(loc); };
    std::vector<WeatherRecord> weather(nw);
    for (WeatherRecord& r : weather) {
      transfer_weather_record(io, r);
      // A weather record may be without a place, but a place that is given has to be on the map.
      if (io.ok() && !r.m_loc.is_none() && !on_map(r.m_loc)) return io.fail();
    }
    for (uint32_t i = 0; i < nr && io.ok(); ++i) {
      int32_t amount = 0;
      MapLoc loc;
      io.i32(amount);
      io.loc(loc);
      if (!io.ok()) return;
      // An amount of zero is refused because it could not be told from an empty square. The last
      // test catches a second resource on the same square, which would otherwise silently replace
      // the first.
      if (!on_map(loc) || amount == 0 || map->resource_amount(loc) != 0) return io.fail();
      map->set_resource(amount, loc);
    }
    for (uint32_t i = 0; i < nm && io.ok(); ++i) {
      int32_t owner = 0, strength = 0;
      MapLoc loc;
      io.i32(owner);
      io.i32(strength);
      io.loc(loc);
      if (!io.ok()) return;
      if (!on_map(loc) || map->mine_at(loc)) return io.fail();
      map->put_mine(std::make_unique<MapMine>(owner, loc.key(), strength), loc);
    }
    for (int32_t x = 0; x < w; ++x)
      for (int32_t y = 0; y < h; ++y) io.u16(map->terrain_at_xy(x, y));
    for (int32_t y = 0; y < h && io.ok(); ++y)
      for (int32_t x = 0; x < w && io.ok(); ++x) {
        uint8_t f = 0;
        io.byte(f);
        const MapLoc loc(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        // Just the road and wasteland bits are taken over, through the map's own setters; other
        // bits in the byte are dropped without an error.
        if (f & SQ_ROAD) map->set_road(loc);
        if (f & SQ_WASTELAND) map->set_wasteland(loc);
      }
    map->replace_weather(weather);
    if (io.ok()) out = std::move(map);
  });
}

// ---- explored grid

std::vector<uint8_t> encode_explored_grid(const PlayerViewGrid& grid) {
  return encode_form([&](auto& io) {
    int32_t w = grid.width(), h = grid.height();
    io.i32(w);
    io.i32(h);
    auto& bytes = const_cast<std::vector<uint8_t>&>(grid.bytes());  // the writing passes leave it as it is
    io.bytes(bytes, static_cast<uint32_t>(bytes.size()));
  });
}

bool decode_explored_grid(const uint8_t* data, std::size_t len, std::unique_ptr<PlayerViewGrid>& out) {
  return decode_whole(data, len, [&](WireReader& io) {
    int32_t w = 0, h = 0;
    io.i32(w);
    io.i32(h);
    if (!io.ok()) return;
    // Unlike the map, a grid may have sides of zero. The cap on both sides comes ahead of the
    // multiplication and the allocation.
    if (w < 0 || h < 0 || w > WIRE_MAX_MAP_SIDE || h > WIRE_MAX_MAP_SIDE) return io.fail();
    // The rest must match the area exactly: a grid of 10 by 5 takes 50 bytes, no more and no
    // fewer. The loops below then cannot run short, and they read row by row as the grid's own
    // bytes are laid out.
    if (io.remaining() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return io.fail();
    auto grid = std::make_unique<PlayerViewGrid>(w, h, false);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t b = 0;
        io.byte(b);
        grid->set(MapLoc(static_cast<uint16_t>(x), static_cast<uint16_t>(y)), b);
      }
    out = std::move(grid);
  });
}

// ---- engine orders

namespace {

// The saved form keeps what the engine's own order holds: the production run's
// progress and the value of a road or mine order, which the player's form of
// an order leaves out.
std::unique_ptr<EngineOrder> engine_order_of_saved(const UnitOrder& order) {
  // Turns an order as read back into the engine's own class. A null answer means that the kind and
  // the class of the order do not belong together, and the caller fails the read on it.
  switch (order.m_kind) {
    case ORDER_PRODUCING:
    case ORDER_BUILDING: {
      auto* p = dynamic_cast<const ProductionOrder*>(&order);
      if (!p) return nullptr;
      int32_t made = 0;
      // The stream holds how many are still to make, the engine order how many are made: a count
      // of 5 with 2 remaining gives 3. INT_MAX in either field is not used as a number, and made
      // stays 0. The subtraction is done in 64 bits so that extreme stored values cannot overflow
      // it.
      if (p->m_count != INT_MAX && p->m_remaining != INT_MAX)
        made = static_cast<int32_t>(static_cast<int64_t>(p->m_count) - p->m_remaining);
      return std::make_unique<ProductionEngineOrder>(order.m_kind, p->m_product, p->m_turns_left, p->m_start_turn,
                                                     p->m_count, made);
    }
    case ORDER_BUILD_ROAD:
    case ORDER_MINE: {
      auto* p = dynamic_cast<const ValueOrder*>(&order);
      if (!p) return nullptr;
      return std::make_unique<ValueEngineOrder>(order.m_kind, p->m_value);
    }
    default:
      return make_engine_order(order);
  }
}

// One order in either direction, by one of three routes. Patrol paths and load or unload orders
// have layouts here that work directly on the engine's class; the other kinds go through the
// UnitOrder model and transfer_unit_order. When reading, order is set once the new object has been
// read without error.
template <class Io>
void transfer_unit_order_own(Io& io, std::unique_ptr<EngineOrder>& order) {
  int32_t kind = order ? order->m_kind : -1;
  // The kind is looked at without being consumed, because the route must be chosen first and each
  // route reads the kind again as its own first field.
  if constexpr (Io::kReading) kind = io.peek_i32();
  if (kind == ORDER_PATROL_PATH) {
    auto* p = Io::kReading ? nullptr : dynamic_cast<PatrolPathEngineOrder*>(order.get());
    std::unique_ptr<PatrolPathEngineOrder> made;
    if constexpr (Io::kReading) {
      made = std::make_unique<PatrolPathEngineOrder>(kind, -1, std::vector<PatrolPathEngineOrder::Offset>{}, 0);
      p = made.get();
    }
    // When writing, a null here means that the order's kind and its class disagree. It is a
    // failure, not an order without a form.
    if (!p) return io.fail();
    io.i32(kind);
    io.i32(p->m_base_id);
    const uint32_t n = io.count(p->m_offsets.size());
    io.i32(p->m_index);
    transfer_list(io, p->m_offsets, n, 8, [&](PatrolPathEngineOrder::Offset& o) {
      io.i32(o.dx);
      io.i32(o.dy);
    });
    if constexpr (Io::kReading) {
      if (io.ok()) order = std::move(made);
    }
    return;
  }
  if (kind == ORDER_LOAD || kind == ORDER_UNLOAD) {
    auto* p = Io::kReading ? nullptr : dynamic_cast<CargoEngineOrder*>(order.get());
    std::unique_ptr<CargoEngineOrder> made;
    if constexpr (Io::kReading) {
      made = std::make_unique<CargoEngineOrder>(kind, 0);
      p = made.get();
    }
    if (!p) return io.fail();
    io.i32(kind);
    io.i32(p->m_turn_limit);
    const uint32_t types = io.count(p->m_unit_types.size());
    const uint32_t counts = io.count(p->m_counts.size());
    // The engine keeps the two lists in step.
    if (types != counts) return io.fail();
    // The count of types is stored before the count of counts, but the lists themselves come the
    // other way round, counts first. As both have the same length and element size, a swap would
    // go unnoticed by the reader.
    transfer_list(io, p->m_counts, counts, 4, [&](int32_t& v) { io.i32(v); });
    transfer_list(io, p->m_unit_types, types, 4, [&](int32_t& v) { io.i32(v); });
    if constexpr (Io::kReading) {
      if (io.ok()) order = std::move(made);
    }
    return;
  }
  std::unique_ptr<UnitOrder> model;
  if constexpr (!Io::kReading) {
    // This also protects the dereference below: a null order has kind -1 and leaves here.
    if (kind < 0 || kind >= ORDER_KIND_COUNT) return;  // no form: nothing written
    model = make_model_order(*order);
    if (!model) return io.fail();
  }
  transfer_unit_order(io, model);
  if constexpr (Io::kReading) {
    if (!io.ok()) return;
    order = model ? engine_order_of_saved(*model) : nullptr;
    if (!order) io.fail();
  }
}

// The cursor, the number of orders, then the orders. The test for orders that have a form appears
// in the counting loop and in the writing loop, and the two must stay alike or the count will not
// match what follows.
template <class Io>
void transfer_order_queue(Io& io, OrderQueue& queue) {
  io.i32(queue.m_cursor);
  uint32_t n = 0;
  if constexpr (Io::kReading) {
    n = io.count(0);
  } else {
    // Orders of no form are left out, so the count is of those that have one.
    for (const auto& o : queue.m_list)
      if (o && o->m_kind >= 0 && o->m_kind < ORDER_KIND_COUNT) ++n;
    io.count(n);
  }
  if constexpr (Io::kReading) {
    queue.m_list.clear();
    if (!io.fits(n, ORDER_WIRE_MIN_SIZE)) return;
    for (uint32_t i = 0; i < n && io.ok(); ++i) {
      std::unique_ptr<EngineOrder> order;
      transfer_unit_order_own(io, order);
      if (io.ok()) queue.m_list.push_back(std::move(order));
    }
    // The cursor can be judged only once the list is complete. With three orders, -1 to 3 are
    // accepted, so it may stand one past the last order.
    if (io.ok() && (queue.m_cursor < -1 || queue.m_cursor > queue.size())) io.fail();
  } else {
    for (auto& o : queue.m_list)
      if (o && o->m_kind >= 0 && o->m_kind < ORDER_KIND_COUNT) transfer_unit_order_own(io, o);
  }
}

// The writer of a fixed part of N bytes, its room checked once by the caller
// that hands it the bytes. Its position counts from the part's start, so that
// over an inlined fixed layout every offset and room check folds to a
// constant: the fields become plain stores.
template <std::size_t N>
class FixedPartWriter {
 public:
  // Offers the part of the Io interface that transfer_unit_head uses, under the same names, so
  // that the template takes it in place of a WireWriter. A new kind of field in that head needs a
  // method here as well.
  static constexpr bool kReading = false;
  explicit FixedPartWriter(uint8_t* at) : m_at(at) {}
  std::size_t position() const { return m_pos; }
  bool ok() const { return m_ok; }
  void fail() { m_ok = false; }
  void flag(bool& v) {
    if (room(1)) m_at[m_pos++] = v ? 1 : 0;
  }
  void i32(int32_t& v) { put32(static_cast<uint32_t>(v)); }
  void type_id32(BasicId& id) { put32(static_cast<uint32_t>(id.Value())); }
  // A place is packed as x in the upper and y in the lower 16 bits: x 3, y 5 becomes 0x00030005.
  void loc(MapLoc& l) { put32((static_cast<uint32_t>(l.x) << 16) | l.y); }
  void filler(std::size_t n) {
    if (!room(n)) return;
    std::memset(m_at + m_pos, 0, n);
    m_pos += n;
  }
  uint32_t count(std::size_t n) {
    put32(static_cast<uint32_t>(n));
    return static_cast<uint32_t>(n);
  }
  uint32_t str_len(const OwnedString& s) { return count(s.wire_size()); }

 private:
  // The first field that does not fit sets the failure for good, and later ones are refused even
  // if they are small enough. No byte is written past N.
  bool room(std::size_t n) {
    if (m_ok && m_pos + n <= N) return true;
    m_ok = false;
    return false;
  }
  void put32(uint32_t v) {
    if (!room(4)) return;
    // The value is put into big-endian order and copied with memcpy, since the target address need
    // not be aligned.
    const uint32_t be = std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
    std::memcpy(m_at + m_pos, &be, 4);
    m_pos += 4;
  }

  uint8_t* m_at;
  std::size_t m_pos = 0;
  bool m_ok = true;
};

// A unit record's fixed part, up to the name: the lengths of the name and of
// the cargo list are handed back. Inlined into its callers, so that the fields
// of a writer of its own stay in registers and the offsets fold to constants.
template <class Io>
[[gnu::always_inline]] inline void transfer_unit_head(Io& io, EngineUnit& u, int32_t& host_id, std::size_t cargo_size,
                                                      uint32_t& name_len, uint32_t& cargo_count) {
  const std::size_t base = io.position();
  // The id passes through a local. When reading, the value is dropped: decode_unit_record has
  // already taken it from the same four bytes to construct the unit.
  int32_t id = u.id();
  io.i32(id);
  io.flag(u.m_landed);
  pad_to(io, base, 8);
  io.i32(u.m_moves);
  io.i32(u.m_fuel);
  io.flag(u.m_stop_next_step);
  io.flag(u.m_acted);
  pad_to(io, base, 20);
  io.i32(u.m_hits);
  io.flag(u.m_dug_in);
  pad_to(io, base, 28);
  io.type_id32(u.m_type);
  io.loc(u.m_loc);
  io.i32(u.m_level);
  io.i32(u.m_owner);
  io.flag(u.m_capital);
  io.flag(u.m_important);
  pad_to(io, base, 48);
  io.i32(u.m_capital_of);
  io.i32(u.m_prod_eff);
  io.i32(u.m_start_prod_eff);
  io.type_id32(u.m_specialty);
  io.type_id32(u.m_start_specialty);
  io.i32(u.m_idle_turns);
  io.i32(u.m_experience_level);
  io.i32(u.m_experience);
  io.i32(u.m_readiness);
  io.i32(host_id);
  io.flag(u.m_spotted);
  pad_to(io, base, 92);
  name_len = io.str_len(u.m_name);
  cargo_count = io.count(cargo_size);
}

// The whole record. The cargo is a list of ids when read and the unit's own
// list of units when written, each element handed to cargo_id. A writer's
// fixed part is written by a writer of its own over its bytes.
template <class Io, class Cargo, class CargoId>
[[gnu::always_inline]] inline void transfer_unit_fields(Io& io, EngineUnit& u, int32_t& host_id, Cargo& cargo,
                                                        CargoId&& cargo_id) {
  uint32_t name_len = 0, cargo_count = 0;
  if constexpr (std::is_same_v<Io, WireWriter>) {
    uint8_t* head = io.span(UNIT_RECORD_FIXED_SIZE);
    if (!head) return;
    FixedPartWriter<UNIT_RECORD_FIXED_SIZE> part(head);
    transfer_unit_head(part, u, host_id, cargo.size(), name_len, cargo_count);
    // Guards the constant against the layout: the fields above add up to 100 bytes, and a field
    // added without changing UNIT_RECORD_FIXED_SIZE makes each write fail instead of leaving a gap
    // or a shifted record.
    if (!part.ok() || part.position() != UNIT_RECORD_FIXED_SIZE) return io.fail();
  } else {
    transfer_unit_head(io, u, host_id, cargo.size(), name_len, cargo_count);
  }
  io.str_bytes(u.m_name, name_len);
  if constexpr (!Io::kReading) {
    // Most units carry nothing and many have no orders: those parts need no calls.
    if (cargo.empty() && u.m_orders.m_list.empty()) {
      // These are the bytes the general path would give: no cargo ids, the cursor, and an order
      // count of zero. A change to transfer_order_queue has to be repeated here.
      io.i32(u.m_orders.m_cursor);
      io.count(0);
      return;
    }
  }
  transfer_list(io, cargo, cargo_count, 4, cargo_id);
  transfer_order_queue(io, u.m_orders);
}

// The spot's layout: 28 bytes up to the first padding, 44 up to the second, then two text lengths
// that end the fixed part at 52. Both lengths precede both texts.
template <class Io>
void transfer_spot_fields(Io& io, HardSpot& s) {
  const std::size_t base = io.position();
  int32_t id = s.id();
  io.i32(id);
  // A spot gets an id of its own when it is constructed, so the stored one has to be put in its
  // place when reading.
  if constexpr (Io::kReading) s.m_object_id = static_cast<uint32_t>(id);
  io.type_id32(s.m_type);
  io.loc(s.m_loc);
  io.i32(s.m_level);
  io.i32(s.m_owner);
  io.i32(s.m_turn_seen);
  io.flag(s.m_current);
  io.flag(s.m_landed);
  pad_to(io, base, 28);
  io.i32(s.m_unit_id);
  io.i32(s.m_prod_eff);
  io.type_id32(s.m_specialty);
  io.flag(s.m_capital);
  io.flag(s.m_important);
  io.flag(s.m_dug_in);
  pad_to(io, base, 44);
  const uint32_t name_len = io.str_len(s.m_name);
  const uint32_t prod_len = io.str_len(s.m_prod_text);
  io.str_bytes(s.m_name, name_len);
  io.str_bytes(s.m_prod_text, prod_len);
}

}  // namespace

// Works on a clone because the transfer wants an owning pointer it could replace, while the
// caller's order is const. An order whose kind has no form gives 0.
std::size_t size_engine_order(const EngineOrder& order) {
  if (order.m_kind < 0 || order.m_kind >= ORDER_KIND_COUNT) return 0;
  std::unique_ptr<EngineOrder> copy(order.clone());
  return size_form([&](auto& io) { transfer_unit_order_own(io, copy); });
}

namespace {

// The unit written with its links as ids.
template <class Io>
[[gnu::always_inline]] inline void write_unit_fields(Io& io, const EngineUnit& unit) {
  QASSERT(!unit.m_name.is_null());
  // A unit without a host is written as -1, and so is a null entry in the cargo list, which keeps
  // the count in step with the list.
  int32_t host_id = unit.m_my_host ? unit.m_my_host->id() : -1;
  auto& u = const_cast<EngineUnit&>(unit);  // the writing passes leave it as it is
  transfer_unit_fields(io, u, host_id, u.m_cargo, [&](const EngineUnit* c) {
    int32_t id = c ? c->id() : -1;
    io.i32(id);
  });
}

}  // namespace

std::vector<uint8_t> encode_unit_record(const EngineUnit& unit) {
  return encode_form([&](auto& io) { write_unit_fields(io, unit); });
}

// Writes length and body into at and returns the bytes used, or 0 when the record does not fit or
// fails. After a 0 the block may hold part of a record and must be ignored.
std::size_t write_unit_record(const EngineUnit& unit, uint8_t* at, std::size_t room) {
  // The writer does not check the readers' cap on texts: in a room below it no
  // text over the cap can fit, so such a record is refused here and has the
  // sized way find that it has no form.
  room = std::min<std::size_t>(room, WIRE_MAX_STRING);
  if (room < 4) return 0;
  // The body goes in first, four bytes on, because its length is known only afterwards; the second
  // writer then fills in the gap.
  WireWriter writer(at + 4, room - 4);
  write_unit_fields(writer, unit);
  if (!writer.ok()) return 0;
  uint32_t length = static_cast<uint32_t>(writer.position());
  WireWriter head(at, 4);
  head.count(length);
  return 4 + length;
}

bool append_unit_record(const EngineUnit& unit, std::vector<uint8_t>& out) {
  // Most records are short: written once into a scratch block, with no sizing
  // pass first. One that does not fit or fails takes the sized way, which
  // gives the same bytes or the same failure.
  uint8_t scratch[1024];
  // A unit with no cargo and no orders takes 4 bytes of length, 100 of fixed part and 8 for cursor
  // and count, so 112 plus its name, well inside the block.
  const std::size_t written = write_unit_record(unit, scratch, sizeof scratch);
  if (written == 0) return append_form(out, [&](auto& io) { write_unit_fields(io, unit); });
  out.insert(out.end(), scratch, scratch + written);
  return true;
}

// The id is needed to construct the unit, so it is picked out of the first four bytes ahead of the
// real read; one above INT32_MAX is refused. On failure out.unit is left alone, but host_id and
// cargo_ids may have changed. Turning those ids into links is left to the caller, which needs the
// other units for it.
bool decode_unit_record(const uint8_t* data, std::size_t len, const UnitDB& db, DecodedUnit& out) {
  if (len < 4) return false;
  const uint32_t id = (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
                      (static_cast<uint32_t>(data[2]) << 8) | data[3];
  if (id > static_cast<uint32_t>(INT32_MAX)) return false;
  auto unit = std::make_unique<EngineUnit>(db, BasicId(), -1, id);
  const bool ok = decode_whole(data, len, [&](WireReader& io) {
    transfer_unit_fields(io, *unit, out.host_id, out.cargo_ids, [&](int32_t& v) { io.i32(v); });
  });
  if (!ok) return false;
  // The unit was constructed with an empty type id, so its type information must be looked up
  // after the stored type has been read.
  unit->m_type_info = db.find_type(unit->m_type);
  out.unit = std::move(unit);
  return true;
}

std::vector<uint8_t> encode_spot(const HardSpot& spot) {
  HardSpot& s = const_cast<HardSpot&>(spot);
  return encode_form([&](auto& io) { transfer_spot_fields(io, s); });
}

bool decode_spot(const uint8_t* data, std::size_t len, const UnitDB& db, std::unique_ptr<HardSpot>& out) {
  // A spot is made from a unit; this one is only the mould for the stored fields.
  EngineUnit mould(db, BasicId(), -1, 0u);
  auto spot = std::make_unique<HardSpot>(mould, 0, 0, db);
  if (!decode_whole(data, len, [&](WireReader& io) { transfer_spot_fields(io, *spot); })) return false;
  out = std::move(spot);
  return true;
}

// ---- alliance table, drain figures, supply links, id sets, countdowns

namespace {

// Seven rule bytes and one of padding, six counts, then six lists of 12-byte records. All counts
// stand before the first list, so the two loops cannot be merged. The lists follow an order of
// their own, with explore second, unlike the rules above them.
template <class Io>
void transfer_alliance(Io& io, RelationMatrix& t) {
  for (uint8_t* rule : {&t.m_spot_rule, &t.m_stack_rule, &t.m_supply_rule, &t.m_teams_rule, &t.m_reveal_rule,
                        &t.m_explore_rule, &t.m_break_rule})
    io.byte(*rule);
  io.filler(1);
  std::vector<TreatyRecord>* lists[] = {&t.m_spot_pairs,   &t.m_explore_pairs, &t.m_stack_pairs,
                                        &t.m_supply_pairs, &t.m_reveal_pairs,  &t.m_team_pairs};
  uint32_t n[6];
  for (int i = 0; i < 6; ++i) n[i] = io.count(lists[i]->size());
  for (int i = 0; i < 6; ++i)
    transfer_list(io, *lists[i], n[i], 12, [&](TreatyRecord& r) {
      io.i32(r.m_player_a);
      io.i32(r.m_player_b);
      io.i32(r.m_treaty_kind);
    });
}

// Eleven 32-bit values, 44 bytes, with no count or tag: a value is known by its position alone, so
// the order in this list is the format.
template <class Io>
void transfer_drain(Io& io, DrainCalculator& c) {
  for (int32_t* v : {&c.m_player, &c.m_start_prod, &c.m_start_idle, &c.m_start_cost, &c.m_start_exploit, &c.m_prod_rt,
                     &c.m_idle_rt, &c.m_cost_rt, &c.m_exploit_rt, &c.m_ally_share, &c.m_supply_bonus})
    io.i32(*v);
}

// The shares are crossed with the players: player a is followed by share b, and player b by share
// a.
template <class Io>
void transfer_supply(Io& io, AllySupplyLink& l) {
  io.i32(l.m_player_a);
  io.i32(l.m_share_b);
  io.i32(l.m_player_b);
  io.i32(l.m_share_a);
}

template <class Io>
void transfer_id_set(Io& io, std::vector<int32_t>& ids) {
  const uint32_t n = io.count(ids.size());
  transfer_list(io, ids, n, 4, [&](int32_t& v) { io.i32(v); });
}

template <class Io>
void transfer_countdown(Io& io, VictoryCountdown& c) {
  io.i32(c.m_player);
  io.i32(c.m_condition);
  io.i32(c.m_deadline);
  io.i32(c.m_last_warned);
}

}  // namespace

std::vector<uint8_t> encode_alliance_table(const RelationMatrix& table) {
  RelationMatrix& t = const_cast<RelationMatrix&>(table);
  return encode_form([&](auto& io) { transfer_alliance(io, t); });
}

bool decode_alliance_table(const uint8_t* data, std::size_t len, std::unique_ptr<RelationMatrix>& out) {
  auto t = std::make_unique<RelationMatrix>(false, false, false, false, false, false, false);
  if (!decode_whole(data, len, [&](WireReader& io) { transfer_alliance(io, *t); })) return false;
  // Must come after the read, which replaces the rules and pair lists that the matrix was
  // constructed with.
  t->rebuild_teams();
  out = std::move(t);
  return true;
}

std::vector<uint8_t> encode_drain_state(const DrainCalculator& calc) {
  DrainCalculator& c = const_cast<DrainCalculator&>(calc);
  return encode_form([&](auto& io) { transfer_drain(io, c); });
}

// Reads straight into out, so a failed read can leave some of the figures changed. The alliance
// and supply decoders build a new object instead and hand it over at the end.
bool decode_drain_state(const uint8_t* data, std::size_t len, DrainCalculator& out) {
  return decode_whole(data, len, [&](WireReader& io) { transfer_drain(io, out); });
}

std::vector<uint8_t> encode_supply_pair(const AllySupplyLink& link) {
  AllySupplyLink& l = const_cast<AllySupplyLink&>(link);
  return encode_form([&](auto& io) { transfer_supply(io, l); });
}

bool decode_supply_pair(const uint8_t* data, std::size_t len, std::unique_ptr<AllySupplyLink>& out) {
  auto l = std::make_unique<AllySupplyLink>(-1, -1);
  if (!decode_whole(data, len, [&](WireReader& io) { transfer_supply(io, *l); })) return false;
  out = std::move(l);
  return true;
}

namespace {

// An id that names no unit is a fault worth an assertion, looked for only
// when assertions are shown.
void check_unit_ids(const std::vector<int32_t>& ids, const GE& engine) {
  // Reports and nothing more: an unknown id stays in the list and is written like the others.
  if (!assert_switch_on()) return;
  for (int32_t id : ids)
    if (!engine.find_unit(id)) show_assertion("xu", __FILE__, __LINE__);
}

}  // namespace

// Sorts ascending and keeps duplicates. Long lists whose ids lie close together are sorted by
// counting, in time proportional to the list and its range; short or scattered ones go to
// std::sort. The size test also keeps an empty list away from minmax_element, whose result is
// dereferenced.
void sort_unit_ids(std::vector<int32_t>& ids) {
  if (ids.size() < 64) {
    std::sort(ids.begin(), ids.end());
    return;
  }
  const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
  // Held in 64 bits because the distance between a very low and a very high id would overflow 32.
  const int64_t first = *low;
  const auto range = static_cast<std::size_t>(*high - first + 1);
  // Limits the table to eight counters per id. A hundred ids from 1000 to 1500 span 501 values,
  // under the limit of 800, and are counted; the same number spread from 5 to 5000 span 4996 and
  // are not.
  if (range > 8 * ids.size()) {
    std::sort(ids.begin(), ids.end());
    return;
  }
  std::vector<uint32_t> counts(range, 0);
  for (int32_t id : ids) ++counts[static_cast<std::size_t>(id - first)];
  std::size_t k = 0;
  // Walks the slots upwards and writes each value as often as it was counted. With a lowest id of
  // 1000, slot 7 stands for 1007.
  for (std::size_t v = 0; v < range; ++v)
    for (uint32_t c = counts[v]; c > 0; --c) ids[k++] = static_cast<int32_t>(first + static_cast<int64_t>(v));
}

std::vector<uint8_t> encode_unit_id_set(const std::vector<int32_t>& ids, const GE& engine) {
  check_unit_ids(ids, engine);
  auto& list = const_cast<std::vector<int32_t>&>(ids);  // the writing passes leave it as it is
  return encode_form([&](auto& io) { transfer_id_set(io, list); });
}

// An empty set has a form as well, a count of zero, so it adds eight bytes: a length of 4 and the
// count.
void append_unit_id_set(const std::vector<int32_t>& ids, const GE& engine, std::vector<uint8_t>& out) {
  check_unit_ids(ids, engine);
  auto& list = const_cast<std::vector<int32_t>&>(ids);
  append_form(out, [&](auto& io) { transfer_id_set(io, list); });
}

// The ids are taken in stored order and are not looked up in an engine here.
bool decode_unit_id_set(const uint8_t* data, std::size_t len, std::vector<int32_t>& out) {
  return decode_whole(data, len, [&](WireReader& io) { transfer_id_set(io, out); });
}

std::vector<uint8_t> encode_victory_countdowns(const std::vector<std::unique_ptr<VictoryCountdown>>& list) {
  std::vector<VictoryCountdown> copy;
  // Null entries are dropped while copying, so the count written below is that of the countdowns
  // that follow. The reader has no way to express an empty slot.
  for (const auto& c : list)
    if (c) copy.push_back(*c);
  return encode_form([&](auto& io) {
    const uint32_t n = io.count(copy.size());
    transfer_list(io, copy, n, 16, [&](VictoryCountdown& c) { transfer_countdown(io, c); });
  });
}

bool decode_victory_countdowns(const uint8_t* data, std::size_t len,
                               std::vector<std::unique_ptr<VictoryCountdown>>& out) {
  // Read into a local list first, so that out keeps its old countdowns when the body is damaged.
  // The 16 given to transfer_list is the size of the four 32-bit fields in transfer_countdown and
  // must change with them.
  std::vector<VictoryCountdown> list;
  if (!decode_whole(data, len, [&](WireReader& io) {
        const uint32_t n = io.count(0);
        transfer_list(io, list, n, 16, [&](VictoryCountdown& c) { transfer_countdown(io, c); });
      }))
    return false;
  out.clear();
  for (const VictoryCountdown& c : list) out.push_back(std::make_unique<VictoryCountdown>(c));
  return true;
}
