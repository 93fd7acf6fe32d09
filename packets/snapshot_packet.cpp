// The game snapshot packet (event type 0): a 400-byte header of figures, counts
// and the rules record, then the sections in a fixed order.
#include "packets/event_bodies.h"
#include "packets/order_point_wire.h"
#include "packets/shared_forms.h"
#include "packets/unit_wire.h"

namespace {

// Measured from the start of the event head, so the head's own bytes are part of the 400.
constexpr std::size_t SNAPSHOT_HEADER_SIZE = 400;

// Fills offsets 148 to 384 of the header. Flags take one byte, and pad_to brings the cursor to the
// next fixed offset before a four-byte field: four values from 148 end at 164, three flags at 167,
// and the pad gives 168. A new field that does not fit such a gap would move what follows it.
template <class Io>
void transfer_rules(Io& io, std::size_t base, RulesRecord& r) {
  pad_to(io, base, 148);
  io.i32(r.m_def_exp_mode);
  io.i32(r.m_def_sight_rule);
  io.i32(r.m_style);
  io.i32(r.m_oppo_type);
  io.flag(r.m_def_anihilation_vc);
  io.flag(r.m_def_anihilation_loss_vc);
  io.flag(r.m_def_city_owned_vc);
  pad_to(io, base, 168);
  io.i32(r.m_def_city_owned_vc_per);
  io.i32(r.m_def_city_owned_vc_turns);
  io.flag(r.m_def_cap_kill_vc);
  io.flag(r.m_def_cty_kill_vc);
  io.flag(r.m_def_cap_bomb_vc);
  pad_to(io, base, 180);
  io.i32(r.m_def_cap_bomb_vc_eff);
  io.i32(r.m_def_cap_bomb_vc_turns);
  io.flag(r.m_def_i_cities_vc);
  pad_to(io, base, 192);
  io.i32(r.m_def_i_cities_vc_per);
  io.i32(r.m_def_i_cities_vc_total);
  io.i32(r.m_def_i_cities_vc_turns);
  io.flag(r.m_def_timed_vc);
  pad_to(io, base, 208);
  io.i32(r.m_def_timed_vc_turns);
  io.flag(r.m_def_regi_vc);
  pad_to(io, base, 216);
  io.type_id32(r.m_def_regi_vc_id);
  io.i32(r.m_def_regi_vc_num);
  // Seven victory conditions of a flag and two numbers, 12 bytes apart.
  struct Condition {
    // Pointers into the rules record let the one loop below serve reading as well as writing.
    bool* on;
    int32_t* a;
    int32_t* b;
  } conditions[] = {
      {&r.m_def_ustr_vc, &r.m_def_ustr_vc_num, &r.m_def_ustr_vc_turns},
      {&r.m_def_udam_vc, &r.m_def_udam_vc_points, &r.m_def_udam_vc_turns},
      {&r.m_def_ctf_vc, &r.m_def_ctf_vc_points, &r.m_def_ctf_vc_spawns},
      {&r.m_def_ep_drop_vc, &r.m_def_ep_drop_vc_eff, &r.m_def_ep_drop_vc_turns},
      {&r.m_def_fp_avg_raise_vc, &r.m_def_fp_avg_raise_vc_eff, &r.m_def_fp_avg_raise_vc_turns},
      {&r.m_def_fp_total_raise_vc, &r.m_def_fp_total_raise_vc_eff, &r.m_def_fp_total_raise_vc_turns},
      {&r.m_def_koth_vc, &r.m_def_koth_vc_size, &r.m_def_koth_vc_points},
  };
  // The entries start at 224, 236 and so on up to 296; seven of 12 bytes end at 308, where the
  // score condition begins.
  std::size_t at = 224;
  for (Condition& c : conditions) {
    pad_to(io, base, at);
    io.flag(*c.on);
    // Three pad bytes follow the one-byte flag, so that both numbers sit at multiples of four.
    pad_to(io, base, at + 4);
    io.i32(*c.a);
    io.i32(*c.b);
    at += 12;
  }
  pad_to(io, base, 308);
  io.flag(r.m_score_vc);
  pad_to(io, base, 312);
  io.i32(r.m_score_vc_points);
  io.i32(r.m_def_bp_placement_type);
  io.i32(r.m_def_city_sel_process);
  io.flag(r.m_def_prod_cont);
  io.flag(r.m_def_prod_spec);
  io.flag(r.m_def_prod_eff);
  io.flag(r.m_def_prod_drain);
  io.flag(r.m_def_prod_supp);
  pad_to(io, base, 332);
  // This one member has always travelled least significant byte first.
  io.le32(r.m_def_ovl_resource);
  io.flag(r.m_def_ovl_road);
  io.flag(r.m_def_ovl_mine);
  io.flag(r.m_def_nuke_change);
  pad_to(io, base, 340);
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
  pad_to(io, base, 364);
  io.i32(r.m_time_per_player);
  io.i32(r.m_time_per_unit);
  io.i32(r.m_time_notify_client);
  io.flag(r.m_time_save_each_turn);
  io.flag(r.m_use_per_player_time);
  pad_to(io, base, 380);
  io.i32(r.m_turn_one_bonus);
}

template <class Io>
void transfer_locations(Io& io, std::vector<MapLoc>& list, uint32_t n) {
  // The count n was sent earlier, in the header; the list itself is bare squares of 4 bytes.
  transfer_list(io, list, n, 4, [&](MapLoc& l) { io.loc(l); });
}

template <class Io>
void transfer_treaties(Io& io, std::vector<TreatyRecord>& list, uint32_t n) {
  // Here the kind comes last, while the scenario file puts it first.
  transfer_list(io, list, n, 12, [&](TreatyRecord& t) {
    io.i32(t.m_player_a);
    io.i32(t.m_player_b);
    io.i32(t.m_treaty_kind);
  });
}

template <class Io>
void transfer_blocks(Io& io, ReportBlocks& blocks, uint32_t n) {
  // A block carries its own length before its raw bytes, so an empty one still takes the 4 bytes
  // given here as the minimum.
  transfer_list(io, blocks, n, 4, [&](ReportBlock& b) {
    uint32_t size = io.count(b.size());
    io.bytes(b, size);
  });
}

// Column after column. The reader bounds the map before it allocates the grid.
template <class Io>
void transfer_terrain(Io& io, GameSnapshot& e) {
  if constexpr (Io::kReading) {
    // The sign and cap tests come first because the casts and the product after them rely on sides
    // in range. At two bytes a square, a 100 by 80 map needs 16000 bytes still unread.
    if (e.m_width < 0 || e.m_height < 0 || e.m_width > WIRE_MAX_MAP_SIDE || e.m_height > WIRE_MAX_MAP_SIDE ||
        !io.fits(static_cast<uint32_t>(e.m_width) * static_cast<uint32_t>(e.m_height), 2)) {
      io.fail();
      return;
    }
    e.allocate_terrain(e.m_width, e.m_height, 0);
  } else {
    // The receiver builds its grid from the width and height in the header, so a grid of another
    // shape must not be sent.
    if (e.m_width < 0 || e.m_height < 0 || e.m_width > WIRE_MAX_MAP_SIDE || e.m_height > WIRE_MAX_MAP_SIDE ||
        e.m_terrain.size() != static_cast<std::size_t>(e.m_width)) {
      io.fail();
      return;
    }
  }
  for (auto& column : e.m_terrain) {
    // Columns travel without a length of their own; one too short or too long would shift every
    // square and section after it.
    if (column.size() != static_cast<std::size_t>(e.m_height)) {
      io.fail();
      return;
    }
    io.u16_array(column.data(), column.size());
  }
}

}  // namespace

// Sizer, writer and reader all run this one function, so the order of its calls is the format.
// Counts and some string lengths travel in the header and wait in locals until their sections come
// up. When reading, count() yields the number received; otherwise it yields the size passed in.
template <class Io>
void transfer_snapshot_body(Io& io, GameSnapshot& e) {
  // The caller has already moved past the event head, so stepping back by its size lets the
  // offsets below count from the start of the packet.
  const std::size_t base = io.position() - EVENT_HEAD_SIZE;
  io.i32(e.m_turn);
  io.i32(e.m_width);
  io.i32(e.m_height);
  io.flag(e.m_wrap_x);
  io.flag(e.m_wrap_y);
  pad_to(io, base, 24);
  io.i32(e.m_view_player);
  io.flag(e.m_global_weather);
  io.flag(e.m_track_drain);
  pad_to(io, base, 32);
  uint32_t n_units = io.count(e.m_units.size());
  uint32_t n_sightings = io.count(e.m_sightings.size());
  uint32_t n_treaties = io.count(e.m_treaties.size());
  uint32_t n_players = io.count(e.m_players.size());
  io.i32(e.m_cost);
  io.i32(e.m_production);
  io.i32(e.m_idle);
  io.i32(e.m_exploit);
  io.i32(e.m_ally_share);
  // Counts do not follow the order of the sections: this one stands before the resource count, yet
  // the links travel after the proposed treaties.
  uint32_t n_links = io.count(e.m_supply_links.size());
  // One count serves the squares and their values.
  if constexpr (!Io::kReading) {
    // With unequal lists the receiver would take the wrong number of values and read the later
    // sections out of place.
    if (e.m_resource_values.size() != e.m_resource_squares.size()) {
      io.fail();
      return;
    }
  }
  uint32_t n_resources = io.count(e.m_resource_squares.size());
  uint32_t n_roads = io.count(e.m_road_squares.size());
  uint32_t n_waste = io.count(e.m_wasteland_squares.size());
  uint32_t n_mines = io.count(e.m_mine_squares.size());
  uint32_t n_points = io.count(e.m_order_points.size());
  uint32_t n_notes = io.count(e.m_map_notes.size());
  io.flag(e.m_ctf_on);
  pad_to(io, base, 100);
  uint32_t n_scores = io.count(e.m_scores.size());
  uint32_t n_spawns = io.count(e.m_ctf_spawns.size());
  io.flag(e.m_koth_on);
  pad_to(io, base, 112);
  uint32_t n_region = io.count(e.m_koth_region.size());
  uint32_t n_gifts = io.count(e.m_pending_gifts.size());
  uint32_t n_proposed = io.count(e.m_proposed_treaties.size());
  uint32_t n_sight_reports = io.count(e.m_sighting_reports.size());
  uint32_t n_combat_reports = io.count(e.m_combat_reports.size());
  uint32_t n_weather = io.count(e.m_weather.size());
  uint32_t n_forecast = io.count(e.m_weather_forecast.size());
  uint32_t n_odds = io.count(e.m_weather_odds.size());
  uint32_t n_excluded = io.count(e.m_excluded_types.size());
  // Nine counts from offset 112 take 36 bytes, which brings the cursor to 148, where the rules
  // begin.
  transfer_rules(io, base, e.m_rules);
  pad_to(io, base, 384);
  // Only the length goes here; the text follows the excluded types, far down in the sections.
  uint32_t desc_len = io.str_len(e.m_rules.m_scenario_desc);
  // The team-list body's length; readers do not need it.
  io.count(size_team_lists(e.m_teams));
  uint32_t summary_len = io.str_len(e.m_summary_text);
  uint32_t n_labels = io.count(e.m_map_labels.size());
  // Two string lengths, the team-list length and the label count fill 384 to 400 exactly.
  pad_to(io, base, SNAPSHOT_HEADER_SIZE);
  // After a failure the counts and map sides mean nothing, so no section may allocate or loop by
  // them.
  if (!io.ok()) return;

  transfer_terrain(io, e);
  transfer_unit_list(io, e.m_units, n_units);
  transfer_unit_list(io, e.m_sightings, n_sightings);
  transfer_treaties(io, e.m_treaties, n_treaties);
  transfer_list(io, e.m_players, n_players, PLAYER_ENTRY_WIRE_FIXED_SIZE,
                [&](PlayerEntry& p) { transfer_player_entry(io, p); });
  transfer_locations(io, e.m_resource_squares, n_resources);
  transfer_list(io, e.m_resource_values, n_resources, 4, [&](int32_t& v) { io.i32(v); });
  transfer_locations(io, e.m_road_squares, n_roads);
  transfer_locations(io, e.m_wasteland_squares, n_waste);
  transfer_locations(io, e.m_mine_squares, n_mines);
  transfer_list_made(io, e.m_order_points, n_points, ORDER_POINT_WIRE_FIXED_SIZE, make_blank_order_point,
                     [&](OrderPoint& p) { transfer_order_point(io, p); });
  transfer_list_made(io, e.m_map_notes, n_notes, MAP_NOTE_WIRE_FIXED_SIZE, make_blank_map_note,
                     [&](MapNote& n) { transfer_map_note(io, n); });
  // Points by player index 0..n-1; players missing from the table send 0.
  if constexpr (Io::kReading) {
    // Clearing first keeps points from an earlier state from surviving beside the received ones.
    e.m_scores.clear();
    if (io.fits(n_scores, 4)) {
      for (uint32_t i = 0; i < n_scores && io.ok(); ++i) {
        int32_t points = 0;
        io.i32(points);
        // The index is not sent; the position in the section supplies it. The received table thus
        // has an entry for each index, including those sent as 0.
        e.m_scores[static_cast<int32_t>(i)] = points;
      }
    }
  } else {
    for (uint32_t i = 0; i < n_scores; ++i) {
      // A lookup with find does not insert, so sending leaves the table as it was.
      auto it = e.m_scores.find(static_cast<int32_t>(i));
      int32_t points = it != e.m_scores.end() ? it->second : 0;
      io.i32(points);
    }
  }
  transfer_locations(io, e.m_ctf_spawns, n_spawns);
  transfer_locations(io, e.m_koth_region, n_region);
  transfer_unit_list(io, e.m_pending_gifts, n_gifts);
  transfer_treaties(io, e.m_proposed_treaties, n_proposed);
  // Two four-byte values per link give the 8 bytes.
  transfer_list(io, e.m_supply_links, n_links, 8, [&](SupplyLinkShare& s) {
    io.i32(s.m_player);
    io.i32(s.m_share);
  });
  transfer_blocks(io, e.m_sighting_reports, n_sight_reports);
  transfer_blocks(io, e.m_combat_reports, n_combat_reports);
  transfer_list(io, e.m_weather, n_weather, WEATHER_WIRE_SIZE,
                [&](WeatherRecord& w) { transfer_weather_record(io, w); });
  transfer_list(io, e.m_weather_forecast, n_forecast, 4, [&](int32_t& v) { io.i32(v); });
  // A row is at least its kind and its pair count, 8 bytes. The pairs follow inside the row at 8
  // bytes each, so a row with three pairs takes 32.
  transfer_list(io, e.m_weather_odds, n_odds, 8, [&](WeatherOddsRow& row) {
    io.i32(row.m_kind);
    uint32_t m = io.count(row.m_pairs.size());
    transfer_list(io, row.m_pairs, m, 8, [&](WeatherOdds& p) {
      io.i32(p.m_next_kind);
      io.i32(p.m_weight);
    });
  });
  transfer_list(io, e.m_excluded_types, n_excluded, 4, [&](BasicId& t) { io.type_id32(t); });
  // The length from the header says how many bytes belong to the text; none is repeated here.
  io.str_bytes(e.m_rules.m_scenario_desc, desc_len);
  // The statistics carry their own counts and the team lists theirs, so neither needs a count from
  // the header.
  transfer_player_statistics(io, e.m_stats);
  transfer_team_lists(io, e.m_teams);
  io.str_bytes(e.m_summary_text, summary_len);
  if constexpr (Io::kReading) {
    e.m_map_labels.clear();
    // A label takes at least 8 bytes: its square and the length of its text.
    if (!io.fits(n_labels, 8)) return;
    for (uint32_t i = 0; i < n_labels && io.ok(); ++i) {
      MapLoc at;
      io.loc(at);
      OwnedString text;
      io.str(text);
      // Labels are keyed by square, so if a square comes twice the later text replaces the
      // earlier.
      e.m_map_labels[at.key()] = std::move(text);
    }
  } else {
    for (auto& [key, text] : e.m_map_labels) {
      MapLoc at = MapLoc::from_key(key);
      io.loc(at);
      io.str(text);
    }
  }
}

// Other files see no body for this template, so the three cursor types are instantiated here.
template void transfer_snapshot_body(WireSizer&, GameSnapshot&);
template void transfer_snapshot_body(WireWriter&, GameSnapshot&);
template void transfer_snapshot_body(WireReader&, GameSnapshot&);
