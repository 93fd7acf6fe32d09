/*
 * Works out which commands a unit can take right now and writes a yes or no for each into a map
 * the caller owns. The answers come from the unit's state, its type record, its carrier and its
 * square, all of which are only read. A button that shares two commands then picks one from that
 * map, so its choice is only as fresh as the last fill. Menu items, labels and tool tips come from
 * fixed tables and need no map.
 */
#include "playclient/available_orders.h"

#include <algorithm>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "settings/terrain_db.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

// Every id a foreign unit (or none) has disabled.
constexpr int kActionIds[] = {2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019, 2020, 2021, 2023, 2024, 2025, 2026,
                              2027, 2028, 2029, 2030, 2031, 2032, 2033, 2034, 2035, 2036, 2037, 2038, 2039, 2040,
                              2041, 2042, 2043, 2044, 2045, 2046, 2047, 2048, 2049, 2050, 2051, 2052, 2053, 2054,
                              2055, 2056, 2541, 2542, 2772, 2774, 2776};

// The record attached to the unit wins; the database is searched only when there is none. The
// result is null when neither gives a type, so each caller has to test it.
const UnitType* type_of(const GamePlayInterface& model, const GameUnit& unit) {
  if (unit.m_type_rec) return unit.m_type_rec;
  return model.m_unit_db ? model.m_unit_db->find_type(unit.m_type) : nullptr;
}

bool in_type_list(const std::vector<TypeValue>& list, BasicId id) {
  return std::any_of(list.begin(), list.end(), [&](const TypeValue& v) { return v.type == id; });
}

}  // namespace

// Both paths write the same action ids, so a map reused for the next unit keeps no leftovers among
// them. Commands 2501 and 2503 differ: with no unit at all they keep whatever the map held before.
void list_available_orders(const GamePlayInterface& model, const GameUnit* unit, bool my_turn,
                           AvailableOrders& orders) {
  const UnitType* t = unit ? type_of(model, *unit) : nullptr;
  // Past this test unit and t are both non-null, which the rest relies on. A unit whose type
  // cannot be found is treated like a foreign one.
  if (!unit || !t || unit->m_owner != model.m_player_position || unit->m_gunit_type == GUNIT_SIGHTING) {
    if (unit) {
      orders[2501] = true;
      orders[2503] = my_turn;
    }
    // An id newly set further down must also go into kActionIds, or it would stay enabled from the
    // previous unit when a foreign one is picked.
    for (int id : kActionIds) orders[id] = false;
    return;
  }
  const GameUnit& u = *unit;
  const bool aboard = u.m_host_id != NO_UNIT_ID;
  // host can be null although aboard is true, when the carrier is not found. Such a unit still
  // counts as carried, so conditions on the carrier test host or ht first.
  const GameUnit* host = aboard ? model.find_unit(u.m_host_id) : nullptr;
  const UnitType* ht = host ? type_of(model, *host) : nullptr;
  const bool moves = u.m_moves > 0;
  const bool moved = u.m_acted;
  const bool has_orders = !u.m_orders.empty();
  const bool carries = !u.m_cargo.empty();
  const bool over_or_ground = u.m_level == LEVEL_OVERFLIGHT || u.m_level == LEVEL_GROUND;
  auto set = [&](int id, bool on) { orders[id] = on; };

  for (int id = 2012; id <= 2020; ++id) set(id, moves);
  set(2033, moves);
  set(2021, t->is_producer && !t->production.empty());
  set(2023, t->is_constructor && !t->construction.empty());
  set(2024, has_orders);
  set(2027, has_orders && my_turn);
  for (int id : {2025, 2026, 2031}) set(id, my_turn);
  set(2028, true);
  set(2029, true);
  set(2030, u.m_hits < t->max_strength || u.m_combat_eff < u.m_exp_level + 3);
  set(2047, !moved && host && !host->m_acted && host->m_host_id == NO_UNIT_ID && ht && ht->can_launch &&
                t->is_orbital());
  set(2048, !aboard && u.m_level == LEVEL_ORBITAL && t->can_reenter && u.m_moves >= t->reentry_cost);
  // Landing is decided in two steps: the unit itself must be able to come down, then whatever lies
  // below must take it.
  bool land = (t->is_air() || u.is_reentering()) && !aboard && t->can_land && !u.m_landed;
  if (land) {
    // A different unit on the ground means landing on board it, so the carrying rules decide and
    // the terrain is not asked. Finding the unit itself here counts as an empty square.
    const GameUnit* ground = model.find_unit_at(u.m_loc, LEVEL_GROUND);
    if (ground && ground != &u) {
      land = model.m_unit_db && model.m_unit_db->can_carry(ground->m_type, u.m_type);
    } else {
      const uint16_t terrain = model.terrain_at(u.m_loc);
      const TerrainCategory* category = model.m_terr_db ? model.m_terr_db->category_of_terrain(terrain) : nullptr;
      land = category && model.m_unit_db && model.m_unit_db->can_land_on(u.m_type, category->id);
    }
  }
  set(2049, land);
  set(2050, (u.m_landed || aboard) && t->is_air());
  // Command 2045 covers two cases: this unit leaving a carrier that can move, or dropping its own
  // cargo. Only the first requires that the unit has not acted yet.
  const bool drop_hosted = host && ht && !ht->is_city_type && ht->speed != 0 && !ht->cannot_drop_units && !moved &&
                           over_or_ground;
  const bool drop_own = !aboard && over_or_ground && (t->is_ground_level() || t->is_air()) && carries;
  set(2045, drop_hosted || drop_own);
  set(2776, !aboard && t->is_ground_level() && u.m_level == LEVEL_OVERFLIGHT);
  set(2046, !moved && t->fire_range != 0 && t->fire_damage != 0 && (!aboard || (ht && ht->allow_hosted_fire)));
  set(2051, t->can_dive && !aboard && u.m_level == LEVEL_GROUND &&
                (u.m_hits > t->max_strength / 2 || t->can_dive_crippled));
  set(2052, t->can_rise && u.m_level == LEVEL_SUB_GROUND && !aboard);
  set(2053, t->can_morph && !moved && (!aboard || t->morph_while_hosted));
  set(2035, t->can_detonate && u.is_reentering() && !aboard);
  const int32_t* resource = model.resource_at(u.m_loc);
  set(2034, t->can_exploit && !moved && !aboard && resource && *resource != 0);
  const bool supply = t->can_supply && aboard && ht && ht->is_producer;
  set(2036, supply);
  set(2037, supply);
  set(2038, t->is_ground_level() && t->can_dig_in && !moved && !aboard && u.m_level == LEVEL_GROUND);
  set(2032, !aboard && t->speed != 0);
  set(2039, t->builds_roads && !model.has_road(u.m_loc) && !(aboard && ht && ht->speed != 0));
  set(2040, t->destroys_roads && model.has_road(u.m_loc) && !aboard);
  set(2041, (t->builds_mines || t->disables_mines) && !aboard);
  // Only the type's list of what it can carry is looked at, so a full carrier still shows the four
  // load commands.
  const bool loads = !t->can_carry.empty();
  for (int id : {2042, 2772, 2541, 2774}) set(id, loads);
  // Aboard a carrier, holding any cargo is enough. Otherwise drop_unhosted_only must be unset and
  // at least one cargo unit must have speed: two units of speed 0 give true while aboard and false
  // when not.
  bool unload = carries && !(!aboard && t->drop_unhosted_only);
  if (unload && !aboard) {
    unload = std::any_of(u.m_cargo.begin(), u.m_cargo.end(), [&](int32_t id) {
      const GameUnit* c = model.find_unit(id);
      const UnitType* ct = c ? type_of(model, *c) : nullptr;
      return ct && ct->speed != 0;
    });
  }
  for (int id : {2043, 2044, 2542}) set(id, unload);
  set(2056, host && ht && host->m_hits < ht->max_strength && in_type_list(t->repair, host->m_type));
  set(2501, true);
  set(2503, my_turn);
  bool wake = false, suspend = false;
  // Both bounds are needed before the index is cast to an unsigned type: with 2 orders, 0 and 1
  // pass while -1 and 2 leave wake and suspend false.
  if (has_orders && u.m_cur_order >= 0 && u.m_cur_order < static_cast<int32_t>(u.m_orders.size())) {
    const UnitOrder* o = u.m_orders[static_cast<std::size_t>(u.m_cur_order)].get();
    // An empty slot counts as not resting, so it enables suspend rather than wake.
    const bool resting = o && (o->m_kind == ORDER_SENTRY || o->m_kind == ORDER_SLEEP);
    wake = resting;
    suspend = !resting;
  }
  set(2055, wake);
  set(2054, suspend);
}

// For the pair 2047 and 2048, a map with only 2048 on gives 2048 and enabled true. With both off
// it gives 2048 again but enabled false, so the button still has a command to hold.
int combined_button_command(const CombinedButton& b, const AvailableOrders& orders, bool& enabled) {
  // An id absent from the map counts as off, and find leaves the const map without new entries.
  auto on = [&](int id) {
    auto it = orders.find(id);
    return it != orders.end() && it->second;
  };
  enabled = true;
  if (on(b.first)) return b.first;
  if (on(b.second)) return b.second;
  enabled = false;
  return b.second;
}

namespace {

struct MenuRow {
  int command;
  int menu_id;
  const char* label;
};
// No command and no menu id appears twice, so the table can be searched in both directions.
// Commands 2012 to 2020 and 2027 have no row.
constexpr MenuRow kMenuRows[] = {
    {140, 140, "Center On Location"},  {2021, 2005, "Production Menu"},  {2023, 2100, "Construction Menu"},
    {2024, 1985, "Clear Orders"},      {2025, 1977, "Wait"},             {2026, 1978, "Ignore Unit"},
    {2028, 1979, "Sentry"},            {2029, 1980, "Sleep"},            {2030, 2242, "Rest"},
    {2031, 1984, "Disband Unit"},      {2032, 2000, "Go Home"},          {2033, 2004, "Explore"},
    {2034, 1996, "Exploit"},           {2035, 1995, "Detonate"},         {2036, 1997, "Production Supply"},
    {2037, 1998, "Drain Supply"},      {2038, 1999, "Dig In/Out"},       {2039, 2001, "Build Road"},
    {2040, 2002, "Destroy Road"},      {2041, 2003, "Mine"},             {2042, 1981, "Load"},
    {2043, 1982, "Unload (Pre Mv)"},   {2044, 1983, "Unload (Post Mv)"}, {2045, 1990, "Drop Unit"},
    {2046, 1991, "Conduct Range Fire"}, {2047, 1986, "Launch Unit"},     {2048, 1987, "Perform Re-Entry"},
    {2049, 1988, "Land Unit"},         {2050, 1989, "Takeoff"},          {2051, 1992, "Dive"},
    {2052, 1993, "Rise"},              {2053, 1994, nullptr},            {2054, 2535, "Suspend Unit"},
    {2055, 2531, "Wake Unit"},         {2056, 2421, "Repair"},           {2501, 2502, "Tree Tab"},
    {2503, 2504, "Center Queue"},      {2541, 2539, "Load Till Full"},   {2542, 2540, "Unload Till Empty"},
    {2772, 2771, "Load (ND)"},         {2774, 2773, "Load Till Full(ND)"}, {2776, 2775, "Pickup Unit"},
};

struct TipRow {
  int first;
  int last;
  const char* text;
};
// The first matching row wins, so a range that overlapped an earlier one would be partly out of
// reach.
constexpr TipRow kTips[] = {
    {1226, 1226, "Hide Info Window"},
    {1227, 1227, "Attach/Detach Window"},
    {1243, 1243, "Save Changes To Unit"},
    {1252, 1252, "Cancel Unit Changes"},
    {1296, 1296, "Insert Before Selected"},
    {1297, 1297, "Insert After Selected"},
    {1298, 1298, "Replace Selected"},
    {1299, 1299, "Push Selected Up"},
    {1300, 1300, "Push Selected Down"},
    {1301, 1301, "Delete Selected"},
    {1334, 1334, "Delete Selected"},
    {1302, 1302, "Clear All"},
    {1303, 1303, "Make Selected Current Order"},
    {1307, 1307, "Get Loc From Map"},
    {1312, 1312, "Add Loc To Queue"},
    {1313, 1313, "Delete Selected Loc"},
    {1314, 1314, "Online Help"},
    {1321, 1321, "Copy Selected Below"},
    {1326, 1326, "Clear All Locs"},
    {1333, 1333, "Add"},
    {1364, 1364, "Give Selected Unit To Selected Player"},
    {1440, 1440, "Move Northwest"},
    {2012, 2012, "Move Northwest"},
    {1433, 1433, "Move North"},
    {2013, 2013, "Move North"},
    {1434, 1434, "Move Northeast"},
    {2014, 2014, "Move Northeast"},
    {1439, 1439, "Move West"},
    {2015, 2015, "Move West"},
    {2016, 2016, "Spend Movement"},
    {1441, 1441, "Spend One Point In Place"},
    {1435, 1435, "Move East"},
    {2017, 2017, "Move East"},
    {1438, 1438, "Move Southwest"},
    {2018, 2018, "Move Southwest"},
    {1437, 1437, "Move South"},
    {2019, 2019, "Move South"},
    {1436, 1436, "Move Southeast"},
    {2020, 2020, "Move Southeast"},
    {1484, 1484, "Create A New Order Point"},
    {1485, 1485, "Edit Selected Order Point"},
    {1486, 1486, "Delete Selected Order Point"},
    {1487, 1487, "Load Commands From File"},
    {1488, 1488, "Save Commands To File"},
    {1622, 1622, "Break Selected Treaty"},
    {1623, 1623, "Propose Selected Treaty With Selected Player"},
    {2021, 2021, "Production Menu"},
    {2023, 2023, "Construction Menu"},
    {2024, 2024, "Clear Orders"},
    {2025, 2025, "Wait"},
    {2026, 2026, "Ignore Unit"},
    {2027, 2027, "Continue With Turn"},
    {2028, 2028, "Sentry"},
    {2029, 2029, "Sleep"},
    {2030, 2030, "Rest/Repair Full"},
    {2031, 2031, "Disband Unit"},
    {2032, 2032, "Go Home"},
    {2033, 2033, "Explore"},
    {2034, 2034, "Exploit"},
    {2035, 2035, "Detonate"},
    {2036, 2036, "Production Supply"},
    {2037, 2037, "Drain Supply"},
    {2038, 2038, "Dig In/Out"},
    {2039, 2039, "Build Road"},
    {2040, 2040, "Destroy Road"},
    {2041, 2041, "Mine"},
    {2042, 2042, "Load"},
    {2043, 2043, "Unload (Pre Mv)"},
    {2044, 2044, "Unload (Post Mv)"},
    {2045, 2045, "Drop Unit"},
    {2046, 2046, "Conduct Range Fire"},
    {2047, 2047, "Launch Unit"},
    {2048, 2048, "Perform Re-Entry"},
    {2049, 2049, "Land Unit"},
    {2050, 2050, "Takeoff"},
    {2051, 2051, "Dive"},
    {2052, 2052, "Rise"},
    {2056, 2056, "Repair"},
    {2541, 2541, "Load Till Full"},
    {2542, 2542, "Unload Till Empty"},
    {2772, 2772, "Load (ND)"},
    {2774, 2774, "Load Till Full (ND)"},
    {2776, 2776, "Pickup Unit"},
};

}  // namespace

// menu_id and label are written only on success; on false they keep the caller's values.
bool order_menu_item(const UnitType* type, int command, int& menu_id, std::string& label) {
  for (const MenuRow& row : kMenuRows)
    if (row.command == command) {
      menu_id = row.menu_id;
      // Command 2053 is the row without a label: it takes the type's morph_language, or "Change"
      // when there is no type or no wording.
      label = row.label ? row.label : (type && type->morph_language ? type->morph_language : "Change");
      return true;
    }
  return false;
}

int command_of_menu_item(int menu_id) {
  for (const MenuRow& row : kMenuRows)
    if (row.menu_id == menu_id) return row.command;
  return -1;
}

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed. Commands 2053 to 2055 have no row and get the fallback.
const char* control_tooltip_text(int control) {
  for (const TipRow& row : kTips)
    if (control >= row.first && control <= row.last) return row.text;
  return "xx";
}
