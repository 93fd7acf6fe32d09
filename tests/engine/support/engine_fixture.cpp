/*
 * Builds a tiny game for engine tests and gives them ways to put units in it and read back unit
 * deaths. make_engine fills the databases in m_config, constructs the engine on that config,
 * copies both databases into it and then adds the map, so it has to run before place, place_in or
 * set_terrain. Placement reports into m_scan while deaths and death_of search m_events, which
 * keeps setup events out of the results.
 */
#include "tests/engine/support/engine_fixture.h"

#include <climits>

#include "Source/game_unit.h"
#include "settings/mt_random.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

namespace enginetest {

namespace {

// The id doubles as long name, short name and abbreviation. Fields not set here keep the UnitType
// defaults until build_unit_db changes them.
UnitType* new_type(const char* id, UnitClass cls, int speed, int hits, int size) {
  auto* t = new UnitType();
  t->basic_id = BasicId(id);
  t->class_info = cls;
  t->speed = speed;
  t->max_strength = hits;
  t->portage_value = size;
  UnitType::set_string(t->long_name, id);
  UnitType::set_string(t->short_name, id);
  UnitType::set_string(t->abbreviation, id);
  // Plains cost 1, mountains 2; sea only for sea and air classes.
  const bool sea = cls == UC_SEA_ONLY || cls == UC_SUB_LEVEL;
  // UC_GROUND and UC_ORBITAL count here too, so CI and LC get plains 1, mountains 2 and sea 1.
  // UC_LAND_ONLY gets INT_MAX at sea, and a sea class gets INT_MAX on both land terrains.
  const bool any = cls == UC_AIR || cls == UC_ORBITAL || cls == UC_GROUND;
  t->move_costs = {{'P', sea ? INT_MAX : 1}, {'M', sea ? INT_MAX : 2}, {'S', sea || any ? 1 : INT_MAX}};
  return t;
}

// Ids are appended but the capacity is overwritten, so a second call on one type would extend its
// list and replace its limit.
void carries(UnitType* t, std::initializer_list<const char*> ids, int capacity) {
  for (const char* id : ids) t->can_carry.push_back(TransportEntry{BasicId(id), false, false, 0, false});
  t->portage_capacity = capacity;
}

}  // namespace

void build_unit_db(UnitDB& db) {
  db.clear();
  UnitType* ci = new_type("CI", UC_GROUND, 0, 4, 100);
  ci->is_city_type = true;
  ci->is_producer = true;
  ci->override_terrain = true;
  ci->production = {{BasicId("IN"), 3, 2}, {BasicId("AR"), 5, 4}};
  carries(ci, {"IN", "AR", "EN", "FI"}, INT_MAX);
  db.add_type(ci);

  db.add_type(new_type("IN", UC_LAND_ONLY, 3, 2, 1));

  UnitType* ar = new_type("AR", UC_LAND_ONLY, 4, 9, 2);
  ar->defensive_fire = true;
  db.add_type(ar);

  UnitType* en = new_type("EN", UC_LAND_ONLY, 2, 2, 1);
  en->builds_roads = true;
  en->builds_mines = true;
  en->is_constructor = true;
  en->construction = {{BasicId("CI"), 6}};
  db.add_type(en);

  UnitType* tr = new_type("TR", UC_SEA_ONLY, 5, 6, 10);
  tr->sentry_loaded = true;
  carries(tr, {"IN", "AR", "LC"}, 4);
  db.add_type(tr);

  UnitType* lc = new_type("LC", UC_GROUND, 3, 3, 2);
  lc->load_not_moving_only = true;
  carries(lc, {"IN"}, 2);
  db.add_type(lc);

  UnitType* fi = new_type("FI", UC_AIR, 10, 3, 1);
  fi->range = 4;
  fi->can_land = true;
  db.add_type(fi);

  db.add_type(new_type("SA", UC_ORBITAL, 8, 1, 1));

  UnitType* sb = new_type("SB", UC_SUB_LEVEL, 4, 4, 3);
  sb->defensive_fire = true;
  db.add_type(sb);

  replace_string(db.db_name, "Tiny");
  db.prepare_for_game();
}

void build_terrain_db(TerrDB& db) {
  db.clear();
  // The ids match the move_costs keys in new_type. With one picture per category, the bases 0, 1
  // and 2 are themselves the values held in map squares.
  db.add_category(new TerrainCategory('P', TCT_LAND, T_PLAINS, 1, "Plains", "", {}, "p.bmp", 0, 200, 0));
  db.add_category(new TerrainCategory('S', TCT_WATER, T_SEA, 1, "Sea", "", {}, "s.bmp", 0, 0, 200));
  db.add_category(new TerrainCategory('M', TCT_LAND, T_MOUNTAIN, 1, "Mountain", "", {}, "m.bmp", 120, 120, 120));
  replace_string(db.db_name, "Tiny");
}

void EngineFixture::SetUp() { set_screen_services(&m_screen); }

void EngineFixture::TearDown() {
  m_engine.reset();
  // m_screen dies with the fixture, so the global pointer must not outlive it.
  set_screen_services(nullptr);
}

void EngineFixture::make_engine(const std::vector<SeatSpec>& seats, int width, int height) {
  // The old engine was built on m_config, so it goes before the config is rewritten. The event
  // queues and m_screen are not cleared, so a second call in one test keeps their contents.
  m_engine.reset();
  m_config.m_players.clear();
  for (std::size_t i = 0; i < seats.size(); ++i) {
    auto seat = std::make_unique<PlayerConfig>();
    seat->m_seat_index = static_cast<int32_t>(i);
    seat->m_seat_type = seats[i].seat_type;
    seat->m_name = seats[i].name;
    seat->m_prod_handicap = 100;
    seat->m_combat_handicap = 100;
    seat->m_neutral_handicap = 50;
    m_config.m_players.push_back(std::move(seat));
  }
  build_unit_db(m_config.m_unit_db);
  build_terrain_db(m_config.m_terr_db);
  m_config.m_rules.m_def_prod_spec = true;
  m_config.m_rules.m_def_prod_eff = true;
  m_config.m_rules.m_def_prod_cont = true;

  m_engine = std::make_unique<TestEngine>(m_config);
  m_engine->m_unit_db.copy_from(m_config.m_unit_db);
  m_engine->m_unit_db.prepare_for_game();
  m_engine->m_terr_db.copy_from(m_config.m_terr_db);
  // Points at the engine's own copy, so later changes to m_config.m_unit_db do not show through
  // it.
  set_current_unit_db(&m_engine->m_unit_db);
  m_engine->allocate_player_tables();
  auto map = std::make_unique<GameMap>(width, height, false, false);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) map->terrain_at(MapLoc(x, y)) = T_PLAINS;
  m_engine->set_map(std::move(map));
  // Seeding comes last, so draws made during setup cannot shift the sequence a test sees.
  mt_seed(1);
  mt_seed2(2);
}

// The engine takes ownership; the returned pointer is only borrowed and ends with the engine at
// the latest.
EngineUnit* EngineFixture::place(const char* type, int32_t owner, MapLoc loc, int32_t level) {
  auto unit = std::make_unique<EngineUnit>(m_engine->m_unit_db, BasicId(type), owner, type);
  unit->m_level = level;
  EngineUnit* raw = m_engine->register_unit(std::move(unit));
  m_engine->set_unit_location(true, raw, loc, m_scan);
  return raw;
}

EngineUnit* EngineFixture::place_in(const char* type, EngineUnit* carrier) {
  auto unit = std::make_unique<EngineUnit>(m_engine->m_unit_db, BasicId(type), carrier->m_owner, type);
  unit->m_level = carrier->m_level;
  EngineUnit* raw = m_engine->register_unit(std::move(unit));
  m_engine->set_unit_location(true, raw, carrier->m_loc, m_scan);
  // A refused load fails the test without stopping it, and the unit is still returned, registered
  // on the carrier's square.
  EXPECT_TRUE(m_engine->load_unit(raw, carrier, false)) << type << " does not fit";
  return raw;
}

// The pointers borrow from the queue and dangle once it drops its events.
std::vector<const GameEvent*> EngineFixture::of_type(const EventQueue& queue, int32_t type) {
  std::vector<const GameEvent*> out;
  for (const auto& e : queue.m_events)
    if (e->m_event_type == type) out.push_back(e.get());
  return out;
}

std::vector<const UnitDeathEvent*> EngineFixture::deaths() const {
  std::vector<const UnitDeathEvent*> out;
  // The downcast relies on of_type having kept only EVENT_UNIT_DEATH events.
  for (const GameEvent* e : of_type(m_events, EVENT_UNIT_DEATH)) out.push_back(static_cast<const UnitDeathEvent*>(e));
  return out;
}

const UnitDeathEvent* EngineFixture::death_of(int32_t id) const {
  for (const UnitDeathEvent* d : deaths())
    if (d->m_unit_id == id) return d;
  return nullptr;
}

}  // namespace enginetest
