/*
 * Builds, copies, compares and tears down the records of own and sighted units. The constructors
 * defined here, and assignment, finish by looking the type up in the global current_unit_db, so
 * the type pointer reflects the database that was current at that moment. Orders are cloned
 * whenever a record is copied, so no two records share a queue. The list functions at the end
 * apply the same copying and comparison entry by entry and accept null entries.
 */
#include "Source/game_unit.h"

#include "settings/unit_db.h"

// The viewer of an own unit is its owner, so there is no separate parameter for it. The order
// index of -1 goes with the empty queue, and the seen turn stays -1 because only a sighting is
// given one.
GameUnit::GameUnit(int32_t unit_id, BasicId type, int32_t level, int32_t owner, int32_t hits,
                   bool dug_in, bool acted, int32_t moves, int32_t fuel, int32_t host_id,
                   const std::vector<int32_t>& cargo, MapLoc loc, bool capital, bool important,
                   int32_t prod_eff, int32_t specialty, const char* name, int32_t exp_level,
                   int32_t exp_points, int32_t combat_eff, bool landed, bool alerted)
    : m_gunit_type(GUNIT_UNIT),
      m_view_player(owner),
      m_unit_id(unit_id),
      m_type(type),
      m_level(level),
      m_owner(owner),
      m_hits(hits),
      m_dug_in(dug_in),
      m_name(name),
      m_acted(acted),
      m_moves(moves),
      m_fuel(fuel),
      m_host_id(host_id),
      m_cargo(cargo),
      m_landed(landed),
      m_loc(loc),
      m_capital(capital),
      m_important(important),
      m_prod_eff(prod_eff),
      m_specialty(specialty),
      m_cur_order(-1),
      m_exp_level(exp_level),
      m_exp_points(exp_points),
      m_combat_eff(combat_eff),
      m_seen_turn(-1),
      m_alerted(alerted) {
  refresh_type_rec();
}

// Delegates first, so the type record is already looked up and the queue is empty when the body
// adds the orders. Since the delegated constructor has finished by then, the destructor still runs
// if cloning throws.
GameUnit::GameUnit(int32_t unit_id, BasicId type, int32_t level, int32_t owner, int32_t hits,
                   bool dug_in, bool acted, int32_t moves, int32_t fuel, int32_t host_id,
                   const std::vector<int32_t>& cargo, MapLoc loc, bool capital, bool important,
                   int32_t prod_eff, int32_t specialty, const char* name, int32_t exp_level,
                   int32_t exp_points, int32_t combat_eff, bool landed, bool alerted,
                   const OrderList& orders, int32_t cur_order)
    : GameUnit(unit_id, type, level, owner, hits, dug_in, acted, moves, fuel, host_id, cargo, loc,
               capital, important, prod_eff, specialty, name, exp_level, exp_points, combat_eff,
               landed, alerted) {
  m_orders = clone_orders(orders);
  m_cur_order = cur_order;
}

// The first number is the viewer, not the unit id as in the constructors above, and viewer and
// owner are stored separately. Combat efficiency is set to 0 here, overriding the in-class default
// of 3.
GameUnit::GameUnit(int32_t view_player, BasicId type, int32_t level, int32_t owner, MapLoc loc,
                   int32_t unit_id, int32_t seen_turn, const char* name, bool landed,
                   const char* prod_text, int32_t prod_eff, int32_t specialty, bool capital,
                   bool important, bool dug_in)
    : m_gunit_type(GUNIT_SIGHTING),
      m_view_player(view_player),
      m_unit_id(unit_id),
      m_type(type),
      m_level(level),
      m_owner(owner),
      m_hits(0),
      m_dug_in(dug_in),
      m_name(name),
      m_acted(true),
      m_moves(0),
      m_fuel(0),
      m_host_id(NO_UNIT_ID),
      m_landed(landed),
      m_loc(loc),
      m_capital(capital),
      m_important(important),
      m_prod_eff(prod_eff),
      m_specialty(specialty),
      m_cur_order(-1),
      m_exp_level(0),
      m_exp_points(0),
      m_combat_eff(0),
      m_seen_turn(seen_turn),
      m_prod_text(prod_text),
      m_alerted(false) {
  refresh_type_rec();
}

// The type pointer is missing from the list on purpose: the body looks it up again from the copied
// type. If current_unit_db has changed since the source was built, the two records can therefore
// point at different type records.
GameUnit::GameUnit(const GameUnit& other)
    : m_gunit_type(other.m_gunit_type),
      m_view_player(other.m_view_player),
      m_unit_id(other.m_unit_id),
      m_type(other.m_type),
      m_level(other.m_level),
      m_owner(other.m_owner),
      m_hits(other.m_hits),
      m_dug_in(other.m_dug_in),
      m_name(other.m_name),
      m_acted(other.m_acted),
      m_moves(other.m_moves),
      m_fuel(other.m_fuel),
      m_host_id(other.m_host_id),
      m_cargo(other.m_cargo),
      m_landed(other.m_landed),
      m_loc(other.m_loc),
      m_capital(other.m_capital),
      m_important(other.m_important),
      m_prod_eff(other.m_prod_eff),
      m_specialty(other.m_specialty),
      m_orders(clone_orders(other.m_orders)),
      m_cur_order(other.m_cur_order),
      m_exp_level(other.m_exp_level),
      m_exp_points(other.m_exp_points),
      m_combat_eff(other.m_combat_eff),
      m_seen_turn(other.m_seen_turn),
      m_prod_text(other.m_prod_text),
      m_alerted(other.m_alerted) {
  refresh_type_rec();
}

GameUnit& GameUnit::operator=(const GameUnit& other) {
  // Assigning a record to itself changes nothing; even the type record is not looked up again.
  if (this == &other) return *this;
  m_gunit_type = other.m_gunit_type;
  m_view_player = other.m_view_player;
  m_unit_id = other.m_unit_id;
  m_type = other.m_type;
  m_level = other.m_level;
  m_owner = other.m_owner;
  m_hits = other.m_hits;
  m_dug_in = other.m_dug_in;
  m_name = other.m_name;
  m_acted = other.m_acted;
  m_moves = other.m_moves;
  m_fuel = other.m_fuel;
  m_host_id = other.m_host_id;
  m_cargo = other.m_cargo;
  m_landed = other.m_landed;
  m_loc = other.m_loc;
  m_capital = other.m_capital;
  m_important = other.m_important;
  m_prod_eff = other.m_prod_eff;
  m_specialty = other.m_specialty;
  // The clones are complete before they replace the old queue, whose orders are released by the
  // assignment.
  m_orders = clone_orders(other.m_orders);
  m_cur_order = other.m_cur_order;
  m_exp_level = other.m_exp_level;
  m_exp_points = other.m_exp_points;
  m_combat_eff = other.m_combat_eff;
  m_seen_turn = other.m_seen_turn;
  m_prod_text = other.m_prod_text;
  m_alerted = other.m_alerted;
  // Has to follow the assignment of m_type, which is the key of the lookup.
  refresh_type_rec();
  return *this;
}

GameUnit::~GameUnit() { clear_orders(); }

void GameUnit::clear_orders() {
  // From the first, as the queue was always emptied.
  for (auto& order : m_orders) order.reset();
  // The loop leaves null entries behind; this removes them, and the index then returns to -1 so
  // that it cannot refer into an emptied queue.
  m_orders.clear();
  m_cur_order = -1;
}

// Gives null when no database is current. The pointer does not follow a later change of
// current_unit_db, so a record that should use the new database needs this call again.
void GameUnit::refresh_type_rec() {
  m_type_rec = current_unit_db ? current_unit_db->find_type(m_type) : nullptr;
}

// The viewer counts, so two players' records of the same unit differ even when all else matches. A
// new member must be added here as well as to the copy constructor and the assignment, or a
// difference in it goes unnoticed.
bool operator==(const GameUnit& a, const GameUnit& b) {
  return a.m_gunit_type == b.m_gunit_type && a.m_view_player == b.m_view_player &&
         a.m_unit_id == b.m_unit_id && a.m_type == b.m_type && a.m_level == b.m_level &&
         a.m_owner == b.m_owner && a.m_hits == b.m_hits && a.m_dug_in == b.m_dug_in &&
         a.m_name == b.m_name && a.m_acted == b.m_acted && a.m_moves == b.m_moves &&
         a.m_fuel == b.m_fuel && a.m_host_id == b.m_host_id && a.m_cargo == b.m_cargo &&
         a.m_landed == b.m_landed && a.m_loc == b.m_loc && a.m_capital == b.m_capital &&
         a.m_important == b.m_important && a.m_prod_eff == b.m_prod_eff &&
         a.m_specialty == b.m_specialty && same_orders(a.m_orders, b.m_orders) &&
         a.m_cur_order == b.m_cur_order && a.m_exp_level == b.m_exp_level &&
         a.m_exp_points == b.m_exp_points && a.m_combat_eff == b.m_combat_eff &&
         a.m_seen_turn == b.m_seen_turn && a.m_prod_text == b.m_prod_text &&
         a.m_alerted == b.m_alerted;
}

// Null entries stay null in their places, so an index into the source list finds the matching
// copy.
UnitList clone_units(const UnitList& units) {
  UnitList out;
  out.reserve(units.size());
  // The space reserved above means no reallocation can fail between creating a record and handing
  // it to its owning pointer.
  for (const auto& u : units) out.emplace_back(u ? new GameUnit(*u) : nullptr);
  return out;
}

// Order matters: the same units in a different sequence do not match.
bool same_units(const UnitList& a, const UnitList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i] || !b[i]) {
      // Two nulls at one index match, a null against a record does not: {A, null} equals {A, null}
      // but not {A, B}. This test has to come before the dereference below.
      if (a[i] || b[i]) return false;
      continue;
    }
    if (!(*a[i] == *b[i])) return false;
  }
  return true;
}
