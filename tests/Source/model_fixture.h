// A player model over the small databases of the path tests, with helpers that
// build unit records, game states and events.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Source/game_play_interface.h"
#include "Source/game_snapshot.h"
#include "Source/game_unit.h"
#include "tests/Source/path_test_world.h"

namespace modeltest {

using pathtest::T_BLANK;
using pathtest::T_FOREST;
using pathtest::T_GRASS;
using pathtest::T_WATER;

// The defaults describe a ground unit of player 0, outside any host and with no cargo, so a test
// names only what matters to it.
inline std::unique_ptr<GameUnit> own(int id, const char* type, MapLoc loc, int level = LEVEL_GROUND,
                                     int owner = 0, int host = NO_UNIT_ID,
                                     std::vector<int32_t> cargo = {}) {
  return std::make_unique<GameUnit>(id, BasicId(type), level, owner, 10, false, false, 3, 2, host,
                                    cargo, loc, false, false, 100, BasicId::kNone, "u", 0, 0, 3,
                                    false, false);
}

// Uses the other GameUnit constructor: the first argument is 0, and the id goes in after the
// location. The default owner is 1, so the record is foreign to the player 0 that state() sets up.
inline std::unique_ptr<GameUnit> seen(int id, const char* type, MapLoc loc, int owner = 1,
                                      int level = LEVEL_GROUND) {
  return std::make_unique<GameUnit>(0, BasicId(type), level, owner, loc, id, 1, nullptr, false,
                                    nullptr, 100, BasicId::kNone, false, false, false);
}

inline std::unique_ptr<ProductionOrder> producing(const char* type, int turns_left = 4) {
  return std::make_unique<ProductionOrder>(ORDER_PRODUCING, BasicId(type), 1, turns_left, 1, 1);
}

// The record with the order as its only and current order.
inline std::unique_ptr<GameUnit> with_order(std::unique_ptr<GameUnit> u, std::unique_ptr<UnitOrder> o) {
  // Earlier orders have to go first, or index 0 would name one of them instead of the new order.
  u->m_orders.clear();
  u->m_orders.push_back(std::move(o));
  u->m_cur_order = 0;
  return u;
}

inline PlayerEntry player(int seat, int seat_type = SEAT_LOCAL_HUMAN, int handicap = 100) {
  PlayerEntry p;
  p.m_seat_index = seat;
  p.m_seat_type = seat_type;
  p.m_name = "p";
  p.m_prod_handicap = handicap;
  // The seat number goes into one channel of each colour, so no two seats look alike: seat 2 gets
  // {12, 20, 30} and {1, 2, 5}.
  p.m_primary_color = {static_cast<uint8_t>(10 + seat), 20, 30};
  p.m_secondary_color = {1, 2, static_cast<uint8_t>(3 + seat)};
  return p;
}

// Gives each test a fresh model over its own databases. The usual course is to build a state(),
// add units to it, load it, act on the model, and then compare running() with recompute() and the
// location indexes with the units.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pathtest::fill_terrain_db(terr_db_);
    pathtest::fill_unit_db(unit_db_);
    // CI has to be among the types fill_unit_db adds, as the result is used without a null test.
    // The supply, producing and idle values differ from one another, so a figure booked under the
    // wrong total changes the result.
    UnitType* ci = unit_db_.find_type(BasicId("CI"));
    ci->supply_cost = 3;
    ci->producing_value = 5;
    ci->idle_value = 2;
    ci->production = {{BasicId("IN"), 6, 4}, {BasicId("AR"), 10, 8}};
    ci->is_constructor = true;
    ci->construction = {{BasicId("TR"), 1}, {BasicId("LS"), 7}};
    UnitType* mi = pathtest::new_type("MI", UC_LAND_ONLY, 1);
    mi->can_exploit = true;
    mi->exploit_value = 4;
    mi->supply_cost = 2;
    unit_db_.add_type(mi);
    // These two calls set state outside the fixture, and the second reads the unit database, so
    // both come after the types are filled in.
    set_current_unit_db(&unit_db_);
    set_default_move_costs(unit_db_.ovflt, unit_db_.orb, unit_db_.grnd);
    // The switch is global; its value is kept so that a test which changes it cannot affect the
    // next one.
    saved_switch_ = drain_switch;
    model_ = std::make_unique<GamePlayInterface>();
    model_->set_databases(&unit_db_, &terr_db_);
  }
  void TearDown() override {
    // The model holds on to the databases, so it goes first, while they and the current database
    // setting are still in place.
    model_.reset();
    set_current_unit_db(nullptr);
    drain_switch = saved_switch_;
  }

  // A state for player 0 of three on a width x height map of grass, with the
  // squares listed in `blank` not known.
  std::unique_ptr<GameSnapshot> state(int width = 8, int height = 6,
                                      const std::vector<MapLoc>& blank = {}) {
    auto s = std::make_unique<GameSnapshot>(0);
    s->m_view_player = 0;
    s->m_turn = 3;
    s->m_width = width;
    s->m_height = height;
    s->allocate_terrain(width, height, T_GRASS);
    // Terrain is indexed by x, then y. A blank square must lie inside the given width and height.
    for (MapLoc b : blank) s->m_terrain[b.x][b.y] = T_BLANK;
    s->m_players = {player(0), player(1, SEAT_AI), player(2, SEAT_REMOTE_HUMAN)};
    s->m_track_drain = true;
    return s;
  }

  // What the drain totals of the own units come to.
  struct Totals {
    // running() fills these by position, so their order has to stay cost, prod, idle, exploit.
    int32_t cost = 0, prod = 0, idle = 0, exploit = 0;
    bool operator==(const Totals&) const = default;
  };
  // Adds the totals up afresh from the unit records, without looking at the model's running
  // figures, which makes it an independent check on them. An MI with an ORDER_EXPLOIT order, for
  // example, adds 2 to cost and 4 to exploit.
  Totals recompute() const {
    Totals t;
    for (const auto& [id, u] : model_->m_units) {
      if (u->m_owner != model_->m_player_position) continue;
      const UnitType* type = unit_db_.find_type(u->m_type);
      if (!type) continue;
      // An index of -1 or one past the end gives no order, and a unit without an order counts as
      // idle below.
      const UnitOrder* o = u->m_cur_order >= 0 && u->m_cur_order < static_cast<int>(u->m_orders.size())
                               ? u->m_orders[u->m_cur_order].get()
                               : nullptr;
      const bool idle = !o || is_idle_order_kind(o->m_kind);
      t.cost += type->supply_cost;
      if (type->is_producer) {
        t.prod += type->producing_value;
        if (idle) t.idle += type->idle_value;
      }
      if (type->can_exploit && o && o->m_kind == ORDER_EXPLOIT) t.exploit += type->exploit_value;
    }
    return t;
  }
  Totals running() const {
    const DrainCalculator& d = model_->m_drain;
    return {d.m_cost_rt, d.m_prod_rt, d.m_idle_rt, d.m_exploit_rt};
  }
  // Loads a state whose drain figures are those of its units.
  void load_consistent(GameSnapshot& s) {
    // The first load files the units so that recompute() can walk them; the second brings in the
    // figures computed from them. The caller's snapshot keeps those figures.
    model_->load_game_state(s);
    Totals t = recompute();
    s.m_cost = t.cost;
    s.m_production = t.prod;
    s.m_idle = t.idle;
    s.m_exploit = t.exploit;
    model_->load_game_state(s);
  }

  // Index entries that hold the record, over all three indexes.
  int index_entries(const GameUnit* u) const {
    int n = 0;
    for (const LocationIndex* index :
         {&model_->m_surface_index, &model_->m_orbit_index, &model_->m_sub_index})
      for (const auto& [key, rec] : *index)
        if (rec == u) ++n;
    return n;
  }
  const LocationIndex& index_of_level(int level) const {
    // Orbit and re-entry share one index. Levels not named here, such as ground and overflight,
    // fall through to the surface index.
    if (level == LEVEL_ORBITAL || level == LEVEL_REENTRY) return model_->m_orbit_index;
    if (level == LEVEL_SUB_GROUND) return model_->m_sub_index;
    return model_->m_surface_index;
  }
  bool filed_under(const GameUnit* u, MapLoc loc) const {
    // Several units can share a square and thus a key, so the whole range is searched. The index
    // follows from the unit's present level: a record still filed under its former level is not
    // found.
    auto range = index_of_level(u->m_level).equal_range(loc.key());
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == u) return true;
    return false;
  }
  bool occupied(MapLoc loc) const { return model_->test_square_flag(loc, SQ_OCCUPIED); }

  TerrDB terr_db_;
  UnitDB unit_db_;
  std::unique_ptr<GamePlayInterface> model_;
  uint8_t saved_switch_ = 0;
};

}  // namespace modeltest
