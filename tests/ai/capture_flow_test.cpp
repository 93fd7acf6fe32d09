// Capture missions over several turns against a small stand-in engine that
// carries out moves, loading and landing in the player's own model: the
// missions must bring their units to the target city and take it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/ai/mission_fixture.h"

using namespace aimission;

namespace {

PluginAIPlayer* g_ai = nullptr;
int32_t g_next_id = 900;
int g_captures = 0;

// Walks the unit up to its movement toward the square, one square a step,
// leaving its transport when it moves; a land unit entering a foreign city takes it.
void walk(GameUnit& unit, MapLoc dest) {
  for (int guard = 0; guard < 64 && unit.m_moves > 0 && unit.m_loc != dest; ++guard) {
    int dx = 0, dy = 0;
    unit.m_loc.delta(dest, dx, dy, g_ai->m_wrap_x, g_ai->m_wrap_y, g_ai->m_width, g_ai->m_height);
    MapLoc next = unit.m_loc;
    if (!g_ai->valid_loc(next, (dx > 0) - (dx < 0), (dy > 0) - (dy < 0))) break;
    if (unit.m_host_id != NO_UNIT_ID) {
      if (GameUnit* host = g_ai->find_unit(unit.m_host_id)) {
        auto& cargo = host->m_cargo;
        cargo.erase(std::remove(cargo.begin(), cargo.end(), unit.m_unit_id), cargo.end());
      }
      unit.m_host_id = NO_UNIT_ID;
    }
    GameUnit* city = g_ai->find_unit_at(next, LEVEL_GROUND);
    if (city && city->m_owner != 1 && city->m_type_rec && city->m_type_rec->is_city_type) {
      if (unit.m_type_rec && unit.m_type_rec->is_sea_only()) break;
      const int32_t city_id = city->m_unit_id;
      g_ai->remove_sighting(city_id, 0, unit.m_unit_id);
      g_ai->add_unit(aicore::own_unit(g_next_id++, "PX", 1, next, "taken"));
      ++g_captures;
    }
    g_ai->move_unit(&unit, next);
    --unit.m_moves;
  }
}

void execute(GameUnit& unit) {
  const int32_t id = unit.m_unit_id;
  for (std::size_t i = static_cast<std::size_t>(std::max(unit.m_cur_order, 0)); i < unit.m_orders.size(); ++i) {
    GameUnit* u = g_ai->find_unit(id);
    if (!u) return;
    const UnitOrder* order = u->m_orders[i].get();
    if (order->m_kind == ORDER_MOVE_TO)
      if (auto* p = dynamic_cast<const PathOrder*>(order); p && !p->m_path.empty()) walk(*u, p->m_path.back());
  }
  if (GameUnit* u = g_ai->find_unit(id)) {
    u->m_orders.clear();
    u->m_cur_order = -1;
  }
}

int engine(Command* command) {
  airest::record(command);
  switch (command->m_command_type) {
    case CMD_SET_ORDERS:
    case CMD_SET_ORDERS_EXECUTE: {
      auto* c = static_cast<OrdersCommand*>(command);
      GameUnit* unit = g_ai->find_unit(c->m_unit_id);
      if (!unit) return 20;
      unit->m_orders = clone_orders(c->m_orders);
      unit->m_cur_order = c->m_orders.empty() ? -1 : c->m_cur_order;
      if (command->m_command_type == CMD_SET_ORDERS_EXECUTE) execute(*unit);
      return 0;
    }
    case CMD_EXECUTE_ORDERS: {
      GameUnit* unit = g_ai->find_unit(static_cast<UnitIdCommand*>(command)->m_unit_id);
      if (!unit) return 20;
      execute(*unit);
      return 0;
    }
    case CMD_TRANSFER: {
      auto* c = static_cast<TransferCommand*>(command);
      GameUnit* unit = g_ai->find_unit(c->m_id_a);
      GameUnit* transport = g_ai->find_unit(c->m_id_c);
      if (!unit || !transport || unit->m_loc != transport->m_loc) return 20;
      unit->m_host_id = transport->m_unit_id;
      transport->m_cargo.push_back(unit->m_unit_id);
      return 0;
    }
    default: return 0;
  }
}

class CaptureFlow : public Missions {
 protected:
  void SetUp() override {
    Missions::SetUp();
    ai_library().send_command = &engine;
    g_captures = 0;
  }
  void TearDown() override {
    g_ai = nullptr;
    Missions::TearDown();
  }
  // One turn of the missions: fresh movement, the planner, the mission stages.
  void play_turn(PluginAIPlayer& ai) {
    for (auto& [id, unit] : ai.m_units) unit->m_moves = 3;
    ai.plan_capture_missions();
    for (auto stage : {&PluginAIPlayer::stage_enemy_missions, &PluginAIPlayer::stage_neutral_missions}) {
      int calls = 0;
      while ((ai.*stage)() != STAGE_DONE && ++calls < 100) {}
      EXPECT_LT(calls, 100);
    }
  }
};

TEST_F(CaptureFlow, AttackersWalkToANeutralCityAndTakeIt) {
  auto ai = make_world({{10, "PX", MapLoc(1, 1)}, {21, "IN", MapLoc(0, 4)}, {40, "CI", MapLoc(6, 3), -1}});
  g_ai = ai.get();
  set_list(*ai, TL_NEUT_CAP_ATT, {"IN"});
  for (int turn = 0; turn < 4 && g_captures == 0; ++turn) play_turn(*ai);
  EXPECT_EQ(g_captures, 1);
  EXPECT_EQ(ai->m_cities.size(), 2u);
  EXPECT_TRUE(ai->m_neutral_missions.empty());
  // The attacker is free for the next mission.
  EXPECT_EQ(ai->own_unit(21)->m_task, 0);
}

TEST_F(CaptureFlow, AnOverseasEnemyCityIsTakenByUnitsSentByShip) {
  auto ai = make_world({{10, "PX", MapLoc(6, 2)}, {20, "DD", MapLoc(8, 2)}, {21, "IN", MapLoc(5, 2)},
                        {22, "IN", MapLoc(4, 1)}, {40, "CI", MapLoc(12, 2), 2}});
  g_ai = ai.get();
  set_list(*ai, TL_ENEMY_CAP_TR, {"DD"});
  set_list(*ai, TL_ENEMY_CAP_ATT4TR, {"IN"});
  ai->m_script.m_num_enemy_cap_attackers = 2;
  for (int turn = 0; turn < 8 && g_captures == 0; ++turn) play_turn(*ai);
  EXPECT_EQ(g_captures, 1);
  EXPECT_TRUE(ai->m_enemy_missions.empty());
  EXPECT_EQ(ai->own_unit(20)->m_task, 0);
  // They went by ship: loaded at the staging area, the ship sailed across.
  const auto& sent = recorded();
  EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const auto& r) { return r.type == CMD_TRANSFER; }));
  EXPECT_GE(ai->own_unit(20)->m_loc.x, 9);
}

}  // namespace
