// What one player may know of the running game, in one record: for a player
// who joins or rejoins, for a seat added mid-game, and for the viewer after
// the game (the observer: every square and unit, nothing private).
#include <cstdint>
#include <memory>

#include "Source/game_snapshot.h"
#include "Source/game_unit.h"
#include "engine/drain_figures.h"
#include "engine/game_config.h"
#include "engine/ge.h"
#include "engine/player_config.h"
#include "engine/relation_matrix.h"
#include "settings/terrain_db.h"

namespace {

// The terrain number that shows a square nobody has explored: the first
// picture of the blank category, or the blank id itself when the database has
// no such category (a model then knows the square as unknown all the same).
uint16_t unexplored_terrain(const TerrDB& db) {
  const TerrainCategory* blank = db.find_category(CAT_BLANK);
  return blank ? static_cast<uint16_t>(blank->icon_base) : CAT_BLANK;
}

// The view grid is used only when it matches the map, so that no square of
// the map can index past it.
const PlayerViewGrid* grid_of(const GE& ge, int32_t player) {
  // The caller must have a map in place, because the size test reads it. A player number past the
  // table, an empty entry and a grid of another size all give null.
  if (player < 0 || static_cast<std::size_t>(player) >= ge.m_view_grids.size()) return nullptr;
  const PlayerViewGrid* grid = ge.m_view_grids[static_cast<std::size_t>(player)].get();
  if (!grid || grid->width() != ge.m_map->width() || grid->height() != ge.m_map->height()) return nullptr;
  return grid;
}

// Appends to the list, so several tables can be gathered in one. Each sighting becomes a GameUnit
// of its own that carries the turn in which the unit was seen. A player past the end of the table
// adds nothing.
void add_sightings(const std::vector<HardSpotMap>& maps, int32_t player, UnitList& out) {
  if (static_cast<std::size_t>(player) >= maps.size()) return;
  for (const auto& [key, spot] : maps[static_cast<std::size_t>(player)]) {
    out.push_back(std::make_unique<GameUnit>(player, spot->m_type, spot->m_level, spot->m_owner, spot->m_loc,
                                             spot->id(), spot->m_turn_seen, spot->m_name.get(), spot->m_landed,
                                             spot->m_prod_text.get(), spot->m_prod_eff, spot->m_specialty.Value(),
                                             spot->m_capital, spot->m_important, spot->m_dug_in));
  }
}

// A pair counts from either side: for player 2 both (2, 5) and (5, 2) are taken, and (1, 3) is
// not. The list is appended to, so calls for several kinds of treaty add up.
void add_treaties_of(const std::vector<TreatyRecord>& pairs, int32_t player, std::vector<TreatyRecord>& out) {
  for (const TreatyRecord& t : pairs)
    if (t.m_player_a == player || t.m_player_b == player) out.push_back(t);
}

}  // namespace

void GE::copy_rules_to_snapshot(GameSnapshot& snapshot) const {
  // The rules record holds exactly the settings a snapshot carries, in the
  // configuration's order, and the game text with them.
  snapshot.m_rules = m_gsi->m_rules;
}

// The leading :: picks the free function; without it the name would find this method again and
// call itself without end.
std::unique_ptr<EngineOrder> GE::make_engine_order(const UnitOrder& order) { return ::make_engine_order(order); }

// Valid numbers run from 0 to m_total_players: with 4 players, 0 to 3 are seats, 4 is the
// observer, and -1 or 5 gives null. The part both kinds of receiver get is filled first; the
// observer's record is returned there, and the rest is added for a player. The method is not
// const, since it also balances the supply links and sets up the weather table.
std::unique_ptr<GameSnapshot> GE::build_game_snapshot(int32_t player) {
  if (player < 0 || player > m_total_players) return nullptr;
  const bool observer = player == m_total_players;
  const auto p = static_cast<std::size_t>(player);
  auto s = std::make_unique<GameSnapshot>(player);
  const RulesRecord& rules = m_gsi->m_rules;

  copy_rules_to_snapshot(*s);
  if (m_summary_hook) s->m_summary_text = m_summary_hook();
  s->m_track_drain = rules.m_def_prod_drain;
  s->m_turn = m_turn;

  // Terrain and, for a player, the squares it knows something of.
  if (m_map && m_map->width() > 0 && m_map->height() > 0 &&
      static_cast<int32_t>(m_map->terrain_grid().size()) == m_map->width()) {
    const GameMap& map = *m_map;
    const int32_t w = map.width();
    const int32_t h = map.height();
    s->m_width = w;
    s->m_height = h;
    s->m_wrap_x = map.x_wrap();
    s->m_wrap_y = map.y_wrap();
    // The whole grid starts as unexplored and the loops below overwrite just the squares the
    // receiver may see, so a square they skip gives nothing away.
    s->allocate_terrain(w, h, unexplored_terrain(m_terr_db));
    const int32_t exp_mode = rules.m_def_exp_mode;
    if (observer) {
      for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) s->m_terrain[x][y] = map.terrain_at_xy(x, y);
    } else {
      // The player's own pass handles terrain and the lists of known squares. In mode 1 each seat
      // that shares exploration with the player gets a pass too; in other modes the own pass
      // already shows the whole terrain.
      for (int32_t l = 0; l < m_total_players; ++l) {
        const bool self = l == player;
        if (!self && !(exp_mode == 1 && m_relations && m_relations->shares_exploration(player, l))) continue;
        const PlayerViewGrid* grid = grid_of(*this, l);
        for (int32_t x = 0; x < w; ++x) {
          for (int32_t y = 0; y < h; ++y) {
            // Outside mode 1 the terrain is shown without a look at the grid. In mode 1 the seat
            // must have explored the square, and a seat without a usable grid reveals none.
            if (exp_mode != 1 || (grid && grid->test(x, y, VIEW_EXPLORED)))
              s->m_terrain[x][y] = map.terrain_at_xy(x, y);
            if (!self) continue;  // partners give terrain only
            const MapLoc loc(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
            if (exp_mode == 4) {
              // Every player sees the present state of every square.
              if (map.has_flags()) {
                // Squares and values are two lists matched by index, so both grow together. In
                // this mode a square with amount 0 is left out.
                if (const int32_t amount = map.resource_amount(loc); amount != 0) {
                  s->m_resource_squares.push_back(loc);
                  s->m_resource_values.push_back(amount);
                }
                if (map.is_wasteland(loc)) s->m_wasteland_squares.push_back(loc);
                if (map.has_road(loc)) s->m_road_squares.push_back(loc);
                if (map.mine_at(loc)) s->m_mine_squares.push_back(loc);
              }
            } else if (grid) {
              // A known square is listed even with amount 0, which tells it from a square the
              // player knows nothing of. The amount comes from the player's memory and not from
              // the map, so the present amount is not given away.
              if (grid->test(x, y, VIEW_RESOURCE_KNOWN)) {
                int32_t amount = 0;
                if (p < m_resource_memory.size()) {
                  auto it = m_resource_memory[p].find(loc.key());
                  if (it != m_resource_memory[p].end()) amount = it->second;
                }
                s->m_resource_squares.push_back(loc);
                s->m_resource_values.push_back(amount);
              }
              // These too come from the player's own view bits, not from what now stands on the
              // map.
              if (grid->test(x, y, VIEW_WASTELAND_KNOWN)) s->m_wasteland_squares.push_back(loc);
              if (grid->test(x, y, VIEW_ROAD_KNOWN)) s->m_road_squares.push_back(loc);
              if (grid->test(x, y, VIEW_MINE_KNOWN)) s->m_mine_squares.push_back(loc);
            }
          }
        }
      }
    }
  }

  // A player gets records of its own units here; foreign ones reach it through the sightings
  // further down.
  for (const auto& [id, unit] : m_units)
    if (observer || unit->m_owner == player) s->m_units.push_back(make_unit_record(*unit));

  // Both players and the observer get the seats, so the fields are picked one by one. The types a
  // seat excludes are not among them; they follow later, for the player's own seat.
  for (const auto& seat_config : m_gsi->m_players) {
    PlayerEntry entry;
    entry.m_seat_index = seat_config->m_seat_index;
    entry.m_seat_type = seat_config->m_seat_type;
    entry.m_name = seat_config->m_name;
    entry.m_prod_handicap = seat_config->m_prod_handicap;
    entry.m_combat_handicap = seat_config->m_combat_handicap;
    entry.m_neutral_handicap = seat_config->m_neutral_handicap;
    entry.m_primary_color = seat_config->m_primary_color;
    entry.m_secondary_color = seat_config->m_secondary_color;
    s->m_players.push_back(std::move(entry));
  }
  s->m_ctf_on = rules.m_def_ctf_vc;
  s->m_ctf_spawns = m_ctf_spawns;
  // Each seat gets an entry, 0 where no score is kept. The lookup uses find, because operator[]
  // would add the missing seat to the engine's own table.
  for (int32_t q = 0; q < m_total_players; ++q) {
    auto it = m_scores.find(q);
    s->m_scores[q] = it == m_scores.end() ? 0 : it->second;
  }
  s->m_koth_on = rules.m_def_koth_vc;
  s->m_koth_region = m_koth_region;

  if (observer) return s;  // drain figures 0, nothing private

  // From here on p is a seat of the game, but a table may be shorter than the number of seats,
  // hence the size tests.
  if (p < m_stats.size()) s->m_stats.assign(m_stats[p]);
  if (const PlayerConfig* own = seat(player)) s->m_excluded_types = own->m_excluded_types;

  add_sightings(m_hardspot_maps, player, s->m_sightings);
  add_sightings(m_hardspot_maps_ovflt, player, s->m_sightings);
  add_sightings(m_hardspot_maps_orbit, player, s->m_sightings);
  add_sightings(m_hardspot_maps_sub, player, s->m_sightings);

  // Treaties are filtered down to those the player is a side of, while the team lists are handed
  // over whole.
  if (m_relations) {
    const RelationMatrix& r = *m_relations;
    add_treaties_of(r.m_spot_pairs, player, s->m_treaties);
    add_treaties_of(r.m_stack_pairs, player, s->m_treaties);
    add_treaties_of(r.m_supply_pairs, player, s->m_treaties);
    add_treaties_of(r.m_team_pairs, player, s->m_treaties);
    add_treaties_of(r.m_explore_pairs, player, s->m_treaties);
    add_treaties_of(r.m_reveal_pairs, player, s->m_treaties);
    copy_team_lists(s->m_teams, r.m_teams);
  }

  if (p < m_dcalc.size() && m_dcalc[p]) {
    // Balancing comes first, or the record would hold the figures from before it.
    balance_supply_links(player);
    copy_drain_figures(*m_dcalc[p], player, *s);
  }

  // Points and notes are copied by value, so the snapshot does not share the engine's objects;
  // empty entries are skipped.
  if (p < m_order_points.size())
    for (const auto& point : m_order_points[p])
      if (point) s->m_order_points.push_back(*point);
  if (p < m_terrain_notes.size())
    for (const auto& [key, note] : m_terrain_notes[p])
      if (note) s->m_map_notes.push_back(*note);

  // What is waiting for the player's answer belongs to its turn only.
  if (player == m_cur_player) {
    if (p < m_gifts_offered.size()) {
      for (const EngineUnit* gift : m_gifts_offered[p]) {
        // Kept in a named string because the unit below is built from a bare pointer into it. The
        // gift is shown with the owner it has now and the current turn as the turn seen.
        const OwnedString prod_text = gift->production_text(m_unit_db);
        s->m_pending_gifts.push_back(std::make_unique<GameUnit>(
            player, gift->m_type, gift->m_level, gift->m_owner, gift->m_loc, gift->id(), m_turn,
            gift->m_name.get(), gift->m_landed, prod_text.get(), gift->m_prod_eff, gift->m_specialty.Value(),
            gift->m_capital, gift->m_important, gift->m_dug_in));
      }
    }
    if (p < m_treaty_pending.size())
      for (const TreatyProposal& t : m_treaty_pending[p])
        s->m_proposed_treaties.push_back(TreatyRecord{t.m_proposer, t.m_answer, t.m_kind});
  }

  if (p < m_reported_sightings.size()) s->m_sighting_reports = m_reported_sightings[p];
  if (p < m_reported_combats.size()) s->m_combat_reports = m_reported_combats[p];

  s->m_global_weather = rules.m_def_weather_sel == 1;
  if (m_map) m_map->export_weather(s->m_weather);
  if (s->m_global_weather) {
    // What is left of the forecast is its size less the current turn: with 12 entries on turn 5, 7
    // are sent. The subtraction is signed, so a turn past the end gives a negative count and
    // nothing is sent.
    const int64_t count = static_cast<int64_t>(m_weather_forecast.size()) - m_turn;
    if (count > 0) s->m_weather_forecast = weather_forecast_kinds(m_turn, static_cast<int32_t>(count));
  }
  init_weather_table();
  make_weather_odds_rows(s->m_weather_odds);

  s->m_map_labels = m_map_labels;
  return s;
}
