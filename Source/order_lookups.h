// What a unit's current order makes: the look-ups both clients' Production
// and Construction tabs and the production dialog judge a unit by.
#pragma once
#include <vector>

#include "settings/basic_id.h"

class GameUnit;

// Each looks at the current order, or at the first when the current index is -1.
// The type indexes: -2 without a unit, for another order or a type not in the
// list; -1 without orders. Producing also answers -1 for the skip orders and
// -3 for Prod. Eff To.
int current_build_type_index(const GameUnit* unit, const std::vector<BasicId>& types);
int current_production_type_index(const GameUnit* unit, const std::vector<BasicId>& types);
// The target of a Prod. Eff To order, else -1.
int prod_eff_target(const GameUnit* unit);
// The count of a Producing order, else 0.
int current_production_count(const GameUnit* unit);
