// The engine's Load/Unload order: the members of the library's CargoOrder, and the
// same body for adding and removing a pair.
#pragma once
#include <climits>
#include <cstdint>
#include <deque>

#include "Source/cargo_pairs.h"

class CargoEngineOrder {
 public:
  CargoEngineOrder(int32_t kind, int32_t wait_turns) : m_kind(kind), m_wait_turns(wait_turns) {}
  virtual ~CargoEngineOrder() = default;

  void add_pair(int32_t type, int32_t count) { cargo_add_pair(m_cargo_types, m_cargo_counts, type, count); }
  void remove_pair(int32_t type) { cargo_remove_pair(m_cargo_types, m_cargo_counts, type); }

  int32_t m_kind;
  std::deque<int32_t> m_cargo_types;
  std::deque<int32_t> m_cargo_counts;
  int32_t m_wait_turns;
};
