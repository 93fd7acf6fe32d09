#include "tests/ai/core_fixture.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "Source/command.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace aicore {

namespace {

// The id doubles as the long name.
UnitType* make_type(const char* id, UnitClass cls, int32_t points, bool city = false) {
  auto* t = new UnitType();
  t->basic_id = BasicId(id);
  t->class_info = cls;
  t->buy_points = points;
  t->is_city_type = city;
  UnitType::set_string(t->long_name, id);
  return t;
}

}  // namespace

const UnitDB& unit_db() {
  static UnitDB* db = [] {
    auto* d = new UnitDB();
    d->add_type(make_type("CI", UC_GROUND, 10, true));
    d->add_type(make_type("IN", UC_LAND_ONLY, 2));
    d->add_type(make_type("DD", UC_SEA_ONLY, 1));
    d->add_type(make_type("SA", UC_ORBITAL, 5));
    d->add_type(make_type("SU", UC_SEA_ONLY, 3));
    d->add_type(make_type("FR", UC_GROUND, 0));
    d->add_type(make_type("TR", UC_GROUND, 4));
    // Registers the table globally, once it is filled; the terrain table below is only returned,
    // so callers must pass it on.
    set_current_unit_db(d);
    return d;
  }();
  return *db;
}

const TerrDB& terrain_db() {
  static TerrDB* db = [] {
    auto* d = new TerrDB();
    d->add_category(new TerrainCategory('W', TCT_WATER, kWater, 1, "Water", "", {}, "w.bmp", 0, 0, 255));
    d->add_category(new TerrainCategory('L', TCT_LAND, kLand, 1, "Land", "", {}, "l.bmp", 0, 255, 0));
    // Takes 16 numbers starting at kUnknown, so 2 to 17, directly after water and land.
    d->add_category(new TerrainCategory(CAT_BLANK, TCT_OTHER, kUnknown, 16, "Blank", "", {}, "b.bmp", 0, 0, 0));
    return d;
  }();
  return *db;
}

std::unique_ptr<GameUnit> own_unit(int32_t id, const char* type, int32_t owner, MapLoc loc, const char* name) {
  // Called only for its side effect: the table must be current before the unit is constructed.
  unit_db();
  return std::make_unique<GameUnit>(id, BasicId(type), LEVEL_GROUND, owner, 10, false, false, 3, 0, -1,
                                    std::vector<int32_t>{}, loc, false, false, 100, BasicId::kNone, name, 0, 0, 3,
                                    false, false);
}

std::unique_ptr<GameUnit> sighted_unit(int32_t id, const char* type, int32_t owner, MapLoc loc, const char* name) {
  unit_db();
  // Here the id is a later argument and the first is 0, unlike in own_unit.
  return std::make_unique<GameUnit>(0, BasicId(type), LEVEL_GROUND, owner, loc, id, 1, name, false, nullptr, 100,
                                    BasicId::kNone, false, false, false);
}

std::unique_ptr<GameSnapshot> make_state(int32_t player, int32_t width, int32_t height, int32_t water_from) {
  auto state = std::make_unique<GameSnapshot>(player);
  state->m_view_player = player;
  state->m_width = width;
  state->m_height = height;
  state->m_turn = 1;
  state->allocate_terrain(width, height, kLand);
  // With width 10 and water_from 6, columns 6 to 9 become water; water_from equal to width leaves
  // all land. It must not be negative, as it indexes the columns directly.
  for (int32_t x = water_from; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) state->m_terrain[x][y] = kWater;
  for (int p = 0; p < 3; ++p) {
    PlayerEntry entry;
    entry.m_seat_index = p;
    // A player outside 0 to 2 would leave the state without an AI seat.
    entry.m_seat_type = p == player ? SEAT_AI : SEAT_LOCAL_HUMAN;
    state->m_players.push_back(entry);
  }
  return state;
}

CommandLog& command_log() {
  static CommandLog log;
  return log;
}

int record_command(Command* command) {
  SentCommand s;
  s.type = command->m_command_type;
  s.player = command->m_player;
  // Classes follow from the type; the command may come from a plug-in's own copy
  // of the classes, so no type information is compared.
  if (s.type == CMD_BUY_UNITS) s.purchases = static_cast<BuyUnitsCommand*>(command)->m_purchases;
  if (s.type == CMD_PLACE_UNIT) {
    auto* c = static_cast<TypeAtLocationCommand*>(command);
    s.unit_type = c->m_type;
    s.flag = c->m_place;
    s.loc = c->m_loc;
  }
  if (s.type == CMD_SELECT_CITY) {
    auto* c = static_cast<LocationFlagCommand*>(command);
    s.flag = c->m_select;
    s.loc = c->m_loc;
  }
  CommandLog& log = command_log();
  log.sent.push_back(s);
  // front() needs a non-empty queue. With answers 5 and 7 queued, three commands return 5, 7 and
  // 0.
  if (log.answers.empty()) return 0;
  const int answer = log.answers.front();
  log.answers.pop_front();
  return answer;
}

}  // namespace aicore
