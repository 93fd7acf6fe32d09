#include "Source/cargo_pairs.h"

void cargo_remove_pair(std::deque<int32_t>& types, std::deque<int32_t>& counts, int32_t type) {
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (types[i] != type) continue;
    types.erase(types.begin() + static_cast<std::ptrdiff_t>(i));
    // The queues are kept in step; a count list that fell behind loses nothing.
    if (i < counts.size()) counts.erase(counts.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void cargo_add_pair(std::deque<int32_t>& types, std::deque<int32_t>& counts, int32_t type,
                    int32_t count) {
  cargo_remove_pair(types, counts, type);
  types.push_back(type);
  counts.push_back(count);
}
