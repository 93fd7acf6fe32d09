// The records players see of the engine's units.
#include "Source/game_unit.h"
#include "engine/ge.h"

// Cargo and host are given as ids, so the record holds no pointers to engine units; a unit without
// a host gets -1.
std::unique_ptr<GameUnit> GE::make_unit_record(const EngineUnit& u) const {
  std::vector<int32_t> cargo;
  cargo.reserve(u.m_cargo.size());
  for (const EngineUnit* c : u.m_cargo) cargo.push_back(c->id());
  OrderList orders;
  // An order for which make_model_order returns nothing is left out. If none remains, the cursor
  // is given as -1.
  for (const auto& order : u.m_orders.m_list)
    if (auto model = make_model_order(*order)) orders.push_back(std::move(model));
  return std::make_unique<GameUnit>(u.id(), u.m_type, u.m_level, u.m_owner, u.m_hits, u.m_dug_in, u.m_acted,
                                    u.m_moves, u.m_fuel, u.m_my_host ? u.m_my_host->id() : -1, cargo, u.m_loc,
                                    u.m_capital, u.m_important, u.m_prod_eff, u.m_specialty.Value(),
                                    u.m_name.get(), u.m_experience_level, u.m_experience, u.m_readiness,
                                    u.m_landed, u.m_spotted, orders, orders.empty() ? -1 : u.m_orders.m_cursor);
}
