/*
 * Builds display strings from the state of units, orders, squares and players; nothing here
 * changes a unit or keeps state between calls. Small helpers resolve a unit's type, replace
 * missing strings and format through printf_text, and the short formatters are built on them.
 * describe_unit, describe_tree_unit and unit_tip_text then join those pieces into longer texts,
 * with describe_current_order handing the active order to describe_command. Units of another
 * owner, and sightings, take a shorter path through these three that leaves out the details kept
 * for the player's own units. Wording comes from the message table by number, so the text ids must
 * stay in step with that table.
 */
#include "shell/unit_texts.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Source/game_play_interface.h"
#include "Source/game_unit.h"
#include "Source/unit_order.h"
#include "settings/texts.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"

namespace {

// The attribute makes the compiler check the arguments against the format, which is argument 1,
// with the values starting at argument 2.
std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* format, ...) {
  // vsnprintf never writes past the buffer and always terminates it, so a longer result is cut to
  // 511 characters. Lists that can grow, such as cargo, are therefore appended piece by piece to a
  // std::string by the callers.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The unit's own type record wins, then the model's database, then the global one. When the model
// has a database its answer is final: a type it lacks yields null even if the global database
// knows it. Callers must handle null.
const UnitType* type_of(const GameUnit& unit, const GamePlayInterface* model = nullptr) {
  if (unit.m_type_rec) return unit.m_type_rec;
  if (model && model->m_unit_db) return model->m_unit_db->find_type(unit.m_type);
  return current_unit_db ? current_unit_db->find_type(unit.m_type) : nullptr;
}

// The same choice of database for a bare type number, as orders store it; null when there is no
// database at all.
const UnitType* type_by_value(const GamePlayInterface& model, int32_t value) {
  const UnitDB* db = model.m_unit_db ? model.m_unit_db : current_unit_db;
  return db ? db->find_type(BasicId(value)) : nullptr;
}

// Passing null to %s or building a std::string from null is undefined, so optional strings go
// through here first.
const char* safe(const char* s) { return s ? s : ""; }
const char* abbreviation_of(const UnitType* t) { return t ? safe(t->abbreviation) : "?"; }
const char* short_name_of(const UnitType* t) { return t ? safe(t->short_name) : "?"; }
// A missing name and an empty one both count as unnamed.
bool has_name(const GameUnit& unit) { return unit.m_name.get() && *unit.m_name.get(); }

const char* name_or_enemy(const GameUnit& unit) { return has_name(unit) ? unit.m_name.get() : unit_text(311); }

// A specialty names a type of the database; none (or an unknown type) is no specialty.
const UnitType* specialty_of(const GameUnit& unit) {
  // Specialties are looked up in the global database only, even when the caller has a model at
  // hand.
  if (unit.m_specialty.IsNone() || !current_unit_db) return nullptr;
  return current_unit_db->find_type(unit.m_specialty);
}

// Keeps a stored level inside its run of consecutive text ids, so that an odd value cannot pick an
// unrelated message.
int clamp_index(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The offset from the origin to the square, in words.
std::string relative_square(MapLoc origin, MapLoc square, const GamePlayInterface& model) {
  // Negative dx is west and negative dy is north. An offset of -3, 2 reads "3 West, 2 South"; with
  // dx 0 and dy -4 only "4 North" remains, since an axis without movement is left out.
  int dx = 0, dy = 0;
  origin.delta(square, dx, dy, model.m_wrap_x, model.m_wrap_y, model.m_width, model.m_height);
  if (dx == 0 && dy == 0) return "Current Location";
  const std::string ypart = printf_text("%d %s", dy < 0 ? -dy : dy, dy < 0 ? "North" : "South");
  const std::string xpart = printf_text("%d %s", dx < 0 ? -dx : dx, dx < 0 ? "West" : "East");
  if (dx == 0) return ypart;
  if (dy == 0) return xpart;
  return xpart + ", " + ypart;
}

}  // namespace

// Never returns null, which lets callers append the result or pass it to %s unchecked.
const char* unit_text(int text_id) { return safe(get_text(text_id)); }

const char* direction_name(int direction) {
  // Clockwise from north, so the position in the table is the direction number: 2 is East and 6 is
  // West. Reordering the names would mislabel Move orders.
  static const char* const kNames[] = {"North", "Northeast", "East", "Southeast",
                                       "South", "Southwest", "West", "Northwest"};
  return direction >= 0 && direction < 8 ? kNames[direction] : "Same Location";
}

// Only a maximum of exactly 1 drops the second number: 3 of 5 gives "3 / 5".
std::string format_value_of_max(int32_t value, int32_t maximum) {
  return maximum == 1 ? printf_text("%d", value) : printf_text("%d / %d", value, maximum);
}

std::string format_square(MapLoc square) { return printf_text("[%d, %d]", square.x, square.y); }

std::string format_unit_label(const GameUnit& unit) {
  return printf_text("[%s] %s", abbreviation_of(type_of(unit)), safe(unit.m_name.get()));
}

std::string format_unit_range(const GameUnit& unit) {
  const UnitType* t = type_of(unit);
  if (!t) return "-";
  int32_t speed = t->speed, range = t->range;
  // An orbital unit that is re-entering is described with its separate re-entry speed and range,
  // so both must be swapped before the zero tests below.
  if (t->is_orbital() && unit.is_reentering()) {
    speed = t->reentry_speed;
    range = t->reentry_range;
  }
  if (speed == 0) return "-";
  if (range == 0) return printf_text("%d", unit.m_moves);
  // Ground-level types count fuel directly, others multiply it by speed. With speed 10, fuel 6 and
  // 4 moves left the text is "4/64", or "4/10" at ground level. The cast widens before multiplying
  // so that the product cannot overflow 32 bits.
  const int64_t reach = t->is_ground_level() ? unit.m_fuel : static_cast<int64_t>(speed) * unit.m_fuel;
  return printf_text("%d/%lld", unit.m_moves, static_cast<long long>(reach + unit.m_moves));
}

// Counts the directly carried units by type; cargo inside cargo is not followed. Types are
// compared by pointer, and all units without a known type share one "?" entry. Each entry starts
// with a space, so two of TK and one of IN give " 2 TK 1 IN".
std::string cargo_summary(const GameUnit& unit, const GamePlayInterface& model) {
  std::vector<std::pair<const UnitType*, int>> counts;
  for (int32_t id : unit.m_cargo) {
    const GameUnit* carried = model.find_unit(id);
    // An id the model cannot find is skipped, so the counts may add up to less than the cargo
    // list.
    if (!carried) continue;
    const UnitType* t = type_of(*carried, &model);
    bool found = false;
    for (auto& [type, n] : counts)
      if (type == t) {
        ++n;
        found = true;
      }
    if (!found) counts.push_back({t, 1});
  }
  std::string out;
  for (const auto& [type, n] : counts) out += printf_text(" %d %s", n, abbreviation_of(type));
  return out;
}

// Uses text ids 868 to 873 for combat efficiency and 865 to 867 for experience; an efficiency of 7
// is clamped to 5 and reads text 873.
std::string format_readiness_short(const GameUnit& unit) {
  return printf_text(" %s(%s)", unit_text(868 + clamp_index(unit.m_combat_eff, 0, 5)),
                     unit_text(865 + clamp_index(unit.m_exp_level, 0, 2)));
}

// The long form of the same two levels, from ids 418 to 423 and 415 to 417.
std::string describe_unit_readiness(const GameUnit& unit) {
  return printf_text("%s (%s)", unit_text(418 + clamp_index(unit.m_combat_eff, 0, 5)),
                     unit_text(415 + clamp_index(unit.m_exp_level, 0, 2)));
}

// Has three outcomes: a fixed text for anything that is not a producer, the bare percentage for a
// producer without a specialty, and the percentage with the specialty's short name otherwise.
std::string describe_unit_efficiency(const GameUnit& unit) {
  const UnitType* t = type_of(unit);
  if (!t || !t->is_producer) return unit_text(297);
  const UnitType* specialty = specialty_of(unit);
  if (!specialty) return printf_text("%s %d%%", unit_text(312), unit.m_prod_eff);
  return printf_text("%d%% %s, %s %s", unit.m_prod_eff, unit_text(313), short_name_of(specialty), unit_text(315));
}

std::string format_efficiency_percent(const GameUnit& unit) {
  const UnitType* t = type_of(unit);
  return t && t->is_producer ? printf_text("%d%%", unit.m_prod_eff) : std::string(unit_text(297));
}

// Tells two empty cases apart: a non-producer or unknown type gets text 297, a producer without a
// specialty gets "-".
std::string format_specialty(const GameUnit& unit) {
  const UnitType* t = type_of(unit);
  if (!t || !t->is_producer) return unit_text(297);
  const UnitType* specialty = specialty_of(unit);
  if (!specialty) return "-";
  return printf_text("%s %s", unit_text(315), abbreviation_of(specialty));
}

std::string format_production_turns(const GameUnit& unit) {
  const UnitType* t = type_of(unit);
  if (!t || !(t->is_producer || t->is_constructor)) return "-";
  // The current order index may be negative or past the end of the list, so it is checked before
  // the cast to an unsigned subscript.
  if (unit.m_cur_order < 0 || unit.m_cur_order >= static_cast<int32_t>(unit.m_orders.size())) return "-";
  const UnitOrder* o = unit.m_orders[static_cast<std::size_t>(unit.m_cur_order)].get();
  // Kind and class are tested separately because the static_cast below checks nothing: an order of
  // the right kind that lacks the production members must not be read as a ProductionOrder.
  if (!o || (o->m_kind != ORDER_PRODUCING && o->m_kind != ORDER_BUILDING) ||
      !o->has_members_of(OrderClass::PRODUCTION))
    return "-";
  return printf_text("%d", static_cast<const ProductionOrder*>(o)->m_turns_left);
}

// The marks are independent and can appear together, always in this order.
std::string format_status_marks(const GameUnit& unit) {
  std::string out;
  if (unit.is_sub_level()) out += "(_)";
  if (unit.in_orbit()) out += unit_text(326);
  if (unit.is_reentering()) out += unit_text(327);
  if (unit.m_level == LEVEL_OVERFLIGHT) out += unit_text(324);
  if (unit.m_landed) out += unit_text(328);
  if (unit.m_capital) out += unit_text(330);
  if (unit.m_important) out += unit_text(329);
  if (unit.m_dug_in) out += unit_text(325);
  return out;
}

// Switches on the order's kind and confirms with has_members_of that the object really has the
// matching members before each downcast; otherwise it falls back to the bare name or a "?". The
// origin and the relative flag matter only for the orders that hold a path.
std::string describe_command(const UnitOrder& order, MapLoc origin, const GamePlayInterface& model, bool relative) {
  const int kind = order.m_kind;
  const std::string name = order_kind_name(kind);
  switch (kind) {
    case ORDER_BUILDING:
    case ORDER_PRODUCING: {
      const ProductionOrder* p = order.has_members_of(OrderClass::PRODUCTION) ? static_cast<const ProductionOrder*>(&order) : nullptr;
      const char* abbr = p ? abbreviation_of(type_by_value(model, BasicId::ToInt(p->m_product))) : "?";
      if (kind == ORDER_BUILDING) return printf_text("%s  1 %s", unit_text(387), abbr);
      std::string count = "?";
      // INT_MAX in m_remaining marks an unlimited run and shows "*"; otherwise the number shown is
      // m_count, not what remains.
      if (p) count = p->m_remaining == INT_MAX ? std::string("*") : printf_text("%d", p->m_count);
      return printf_text("%s %s %s", unit_text(386), count.c_str(), abbr);
    }
    case ORDER_MOVE_TO:
    case ORDER_SWEEP_MINES:
    case ORDER_PATROL_LOCATION:
    case ORDER_BUILD_ROAD_PATH:
    case ORDER_LAY_MINES:
    case ORDER_RANGE_FIRE: {
      if (!order.has_members_of(OrderClass::PATH)) return name + "?";
      const auto& path = static_cast<const PathOrder&>(order);
      if (path.m_path.empty()) return name + "?";
      // A path index outside the path falls back to the first square; the path is known not to be
      // empty here.
      std::size_t at = path.m_path_index >= 0 && path.m_path_index < static_cast<int32_t>(path.m_path.size())
                           ? static_cast<std::size_t>(path.m_path_index)
                           : 0;
      // A Move To order skips the square the unit already stands on. With the path [5,5], [6,5],
      // index 0 and origin [5,5], the text names [6,5], or "1 East" when relative. On the last
      // square there is nothing to skip to, so that square stays.
      if (kind == ORDER_MOVE_TO && path.m_path[at] == origin && at + 1 < path.m_path.size()) ++at;
      const MapLoc square = path.m_path[at];
      return name + " - " + (relative ? relative_square(origin, square, model) : format_square(square));
    }
    case ORDER_PATROL_PATH:
    case ORDER_MOVE_TO_UNIT:
    case ORDER_ESCORT:
    case ORDER_MAINTAIN_POS: {
      // The target is stored as an id, so it may no longer be found in the model; the text then
      // ends in "?".
      const GameUnit* target = order.has_members_of(OrderClass::TARGET_UNIT)
                                   ? model.find_unit(static_cast<const TargetUnitOrder&>(order).m_target_id)
                                   : nullptr;
      return name + (target ? format_unit_label(*target) : std::string("?"));
    }
    case ORDER_LOAD:
    case ORDER_UNLOAD: {
      if (!order.has_members_of(OrderClass::CARGO)) return name;
      const auto& cargo = static_cast<const CargoOrder&>(order);
      std::string out = name;
      // INT_MAX stands for a wait without limit and is replaced by a word instead of being printed
      // as a number.
      if (cargo.m_wait_turns == INT_MAX)
        out += printf_text("[ %s %s] -", unit_text(322), unit_text(321));
      else
        out += printf_text("[ %d %s] -", cargo.m_wait_turns, unit_text(321));
      for (std::size_t i = 0; i < cargo.m_cargo_types.size(); ++i) {
        out += i == 0 ? " " : ", ";
        const int32_t type = cargo.m_cargo_types[i];
        const char* abbr = type < 0 ? unit_text(319) : abbreviation_of(type_by_value(model, type));
        // Types and counts are parallel lists; a type without a matching count is shown with 0. A
        // negative type has its own text and is never looked up.
        const int32_t count = i < cargo.m_cargo_counts.size() ? cargo.m_cargo_counts[i] : 0;
        out += count == INT_MAX ? printf_text("%s (%s)", abbr, unit_text(322)) : printf_text("%s (%d)", abbr, count);
      }
      return out;
    }
    case ORDER_PROD_EFF_TO:
    case ORDER_SKIP_TO_TURN:
    case ORDER_SKIP_TURNS:
      if (!order.has_members_of(OrderClass::VALUE)) return name;
      return name + printf_text(" %d", static_cast<const ValueOrder&>(order).m_value);
    case ORDER_MOVE: {
      if (!order.has_members_of(OrderClass::MOVE)) return name;
      const auto& move = static_cast<const MoveOrder&>(order);
      return printf_text("%s %s %s%s%s", unit_text(410), direction_name(move.m_direction), move.m_forced ? " (" : "",
                         move.m_forced ? "force of" : "", move.m_forced ? ")" : "");
    }
    default: return name;
  }
}

// An empty list, an index out of range and a null entry all give the same text. Squares are
// described from the unit's own location.
std::string describe_current_order(const GameUnit& unit, const GamePlayInterface& model) {
  if (unit.m_orders.empty() || unit.m_cur_order < 0 || unit.m_cur_order >= static_cast<int32_t>(unit.m_orders.size()))
    return unit_text(375);
  const UnitOrder* o = unit.m_orders[static_cast<std::size_t>(unit.m_cur_order)].get();
  return o ? describe_command(*o, unit.m_loc, model, true) : std::string(unit_text(375));
}

std::string describe_unit(const GameUnit& unit, const GamePlayInterface& model, bool short_on_fuel) {
  const UnitType* t = type_of(unit, &model);
  std::string out = has_name(unit) ? printf_text("%s %s", abbreviation_of(t), unit.m_name.get())
                                   : printf_text("%s %s", unit_text(311), short_name_of(t));
  if (t && t->is_producer) out += " (" + describe_unit_efficiency(unit) + ")";
  // For another owner's unit or a sighting only the reported order text is used, and the function
  // ends here before hits, range, cargo or readiness are added.
  if (unit.m_owner != model.m_player_position || unit.m_gunit_type == GUNIT_SIGHTING) {
    const char* reported = unit.m_prod_text.get();
    return out + ", Orders: " + (reported && *reported ? reported : unit_text(318));
  }
  if (t && t->max_strength > 1) out += ", Hits: " + format_value_of_max(unit.m_hits, t->max_strength);
  if (t && t->speed != 0) out += ", Rng: " + format_unit_range(unit);
  if (!unit.m_cargo.empty()) out += ", (" + cargo_summary(unit, model) + ")";
  if (model.m_rules.m_def_combat_ueff) out += ", " + format_readiness_short(unit);
  out += ", Orders: " + describe_current_order(unit, model);
  // At most one notice is added: an orbital unit not yet in orbit shows the launch notice even
  // when it is also short on fuel.
  if (t && t->is_orbital() && !unit.in_orbit())
    out += "    ***  AWAITING LAUNCH SEQUENCE ***";
  else if (short_on_fuel)
    out += "    ***  SHORT ON FUEL  ***";
  return out;
}

std::string describe_tree_unit(const GameUnit& unit, const GamePlayInterface& model) {
  std::string out = printf_text("%s ", name_or_enemy(unit));
  out += format_status_marks(unit);
  out += cargo_summary(unit, model);
  // The player's own units end here; the "=>" part with the reported orders is for other owners'
  // units and sightings.
  if (unit.m_owner == model.m_player_position && unit.m_gunit_type != GUNIT_SIGHTING) return out;
  const char* reported = unit.m_prod_text.get();
  out += " =>";
  out += reported && *reported ? std::string(reported) : std::string(" No Orders");
  return out;
}

std::string unit_tip_text(const GameUnit& unit, const GamePlayInterface& model) {
  const UnitType* t = type_of(unit, &model);
  std::string out = has_name(unit) ? std::string(unit.m_name.get()) : printf_text("%s %s", unit_text(311), short_name_of(t));
  out += "\r\n";
  if (t && t->is_producer) out += printf_text("(%d%%)\r\n", unit.m_prod_eff);
  // Other owners' units and sightings stop after the name and, for producers, the efficiency.
  if (unit.m_owner != model.m_player_position || unit.m_gunit_type == GUNIT_SIGHTING) return out;
  // Remembers whether the hits were written, so that the range gets a comma only after them and
  // the line break appears only if the line has content.
  bool wrote = false;
  if (t && t->max_strength >= 2) {
    out += "Hits: " + format_value_of_max(unit.m_hits, t->max_strength);
    wrote = true;
  }
  if (t && t->speed != 0) {
    out += std::string(wrote ? ", " : "") + "Rng: " + format_unit_range(unit);
    wrote = true;
  }
  if (wrote) out += "\r\n";
  if (unit.m_dug_in) out += "(Dug-In)\r\n";
  if (!unit.m_cargo.empty()) out += cargo_summary(unit, model) + "\r\n";
  if (model.m_rules.m_def_combat_ueff) out += describe_unit_readiness(unit) + "\r\n";
  out += describe_current_order(unit, model);
  return out;
}

namespace {
// Measures with the map's size and wrap settings, so every range text follows the same rules.
int32_t model_distance(const GamePlayInterface& model, MapLoc a, MapLoc b) {
  return a.distance(b, model.m_wrap_x, model.m_wrap_y, model.m_width, model.m_height);
}
// Gives an empty text for no unit, which lets the range texts prepend it unconditionally; the
// trailing spaces separate it from what follows.
std::string unit_part(const GameUnit* unit, GamePlayInterface& model) {
  if (!unit) return {};
  return describe_unit(*unit, model, model.at_range_limit(*unit)) + "   ";
}
}  // namespace

std::string range_readout_text(const GameUnit* unit, GamePlayInterface& model, MapLoc from, MapLoc to) {
  return unit_part(unit, model) + printf_text("Range is %d for [%d,%d] to [%d,%d]", model_distance(model, from, to),
                                              from.x, from.y, to.x, to.y);
}

std::string format_path_range(const GameUnit* unit, GamePlayInterface& model, const std::vector<MapLoc>& route,
                              MapLoc end) {
  std::string out = unit_part(unit, model);
  // Must come before route.back(), which is undefined on an empty vector.
  if (route.empty()) return out;
  int64_t length = 0;
  // Adds up the legs between neighbouring squares; a single square has none. Legs of 3 and 4 with
  // the end 2 away from the last square give "Range is 2" and a total distance of 9.
  for (std::size_t i = 1; i < route.size(); ++i) length += model_distance(model, route[i - 1], route[i]);
  const MapLoc last = route.back();
  const int32_t range = model_distance(model, last, end);
  return out + printf_text("Range is %d for [%d,%d] to [%d,%d] (Total Distance %lld)", range, last.x, last.y, end.x,
                           end.y, static_cast<long long>(length + range));
}

std::string type_count_text(int32_t type_value, int32_t count) {
  // Stays in use for a negative type, and also when no unit database is loaded.
  const char* abbr = unit_text(323);
  if (type_value >= 0 && current_unit_db) abbr = abbreviation_of(current_unit_db->find_type(BasicId(type_value)));
  return count == INT_MAX ? printf_text("[%s] - %s", abbr, unit_text(322)) : printf_text("[%s] - %d", abbr, count);
}

std::string drain_headroom_text(int32_t headroom, int32_t bonus) {
  if (bonus == 0) return std::to_string(headroom);
  // The bonus is printed without its sign, which becomes the operator: 5 with a bonus of -2 gives
  // "5 - 2 = 3".
  return printf_text("%d %s %d = %d", headroom, bonus > 0 ? "+" : "-", bonus < 0 ? -bonus : bonus, headroom + bonus);
}

std::string player_name(const GamePlayInterface& model, int32_t player) {
  if (player < 0) return unit_text(309);
  // Matches by seat index, not by position in the list; a number no player holds gives an empty
  // text.
  for (const PlayerEntry& p : model.m_players)
    if (p.m_seat_index == player) return safe(p.m_name.get());
  return "";
}

int pick_available_tab(int tab, const bool enabled[9]) {
  // The range test must come first, since it guards the array access. After the wanted tab only 3
  // and then 0 are tried, so another enabled tab is not picked in its place.
  if (tab >= 0 && tab < 9 && enabled[tab]) return tab;
  if (enabled[3]) return 3;
  if (enabled[0]) return 0;
  return -1;
}
