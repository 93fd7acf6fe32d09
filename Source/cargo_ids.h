// The ids a unit carries. Nearly every unit carries none or a few, so up to four
// are held inside the record.
#pragma once
#include <algorithm>
#include <cstdint>

#include "Source/inline_list.h"

using CargoIds = InlineList<int32_t, 4>;

// Drops every entry equal to id.
inline void erase_cargo_id(CargoIds& ids, int32_t id) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); }
