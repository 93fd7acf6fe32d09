// The short texts that both game clients show for units, orders and squares:
// the status line, the information window, order lists, reports, the cargo
// tree and tool tips. Plain functions that keep no state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Source/map_loc.h"

class GameUnit;
class GamePlayInterface;
class UnitOrder;
class UnitType;

// A message text, or an empty text for an id without one.
const char* unit_text(int text_id);

// "North" .. "Northwest" for 0..7, "Same Location" otherwise.
const char* direction_name(int direction);
// "%d" of the value when the maximum is 1, else "%d / %d".
std::string format_value_of_max(int32_t value, int32_t maximum);
// "[%d, %d]".
std::string format_square(MapLoc square);
// "[%s] %s" with the type's abbreviation and the unit's name.
std::string format_unit_label(const GameUnit& unit);
// Movement points left, or "left/reach" for a type with a range; "-" for speed 0.
std::string format_unit_range(const GameUnit& unit);
// " %d %s" per carried type, in the order the types first appear in the cargo.
std::string cargo_summary(const GameUnit& unit, const GamePlayInterface& model);
// " %s(%s)": short readiness word and short experience letter.
std::string format_readiness_short(const GameUnit& unit);
// "%s (%s)": readiness and experience words.
std::string describe_unit_readiness(const GameUnit& unit);
std::string describe_unit_efficiency(const GameUnit& unit);
std::string format_efficiency_percent(const GameUnit& unit);
std::string format_specialty(const GameUnit& unit);
std::string format_production_turns(const GameUnit& unit);
std::string format_status_marks(const GameUnit& unit);
// One order; directions relative to the origin when relative is set.
std::string describe_command(const UnitOrder& order, MapLoc origin, const GamePlayInterface& model, bool relative);
// The unit's current order with relative directions, "No Orders" without one.
std::string describe_current_order(const GameUnit& unit, const GamePlayInterface& model);
// The one-line description of a unit.
std::string describe_unit(const GameUnit& unit, const GamePlayInterface& model, bool short_on_fuel);
// The text of a unit in the cargo tree.
std::string describe_tree_unit(const GameUnit& unit, const GamePlayInterface& model);
// The multi-line unit part of the map's tool tip.
std::string unit_tip_text(const GameUnit& unit, const GamePlayInterface& model);
// "Range is %d for [x,y] to [x,y]", after the unit's description when there is one.
std::string range_readout_text(const GameUnit* unit, GamePlayInterface& model, MapLoc from, MapLoc to);
std::string format_path_range(const GameUnit* unit, GamePlayInterface& model, const std::vector<MapLoc>& route,
                              MapLoc end);
// "[%s] - %d", "U" for an unlimited count, "**" for any type.
std::string type_count_text(int32_t type_value, int32_t count);
// The drain headroom of the Others tab, with the supply bonus: "%d %s %d = %d".
std::string drain_headroom_text(int32_t headroom, int32_t supply_bonus);
// The player's name; "Neutral" for a negative number.
std::string player_name(const GamePlayInterface& model, int32_t player);

// The tab an information window shows of the nine: the wanted one when it is
// enabled, else Unit Info, else Terrain; -1 when none is enabled.
int pick_available_tab(int tab, const bool enabled[9]);
