// A computer player on a small map whose commands are recorded in full (orders
// included), for the tests of its command layer, unit finders and production
// manager. The unit database gains producer cities for these tests.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Source/command.h"
#include "Source/commands.h"
#include "ai/ai_library.h"
#include "ai/plugin_ai_player.h"
#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "tests/ai/core_fixture.h"
#include "tests/support/temp_install.h"

namespace airest {

struct Recorded {
  int32_t type = -1;
  int32_t player = -1;
  int32_t unit_id = -1;
  int32_t cur_order = -2;
  OrderList orders;
  std::vector<int32_t> ids;
};

inline std::vector<Recorded>& recorded() {
  static std::vector<Recorded> r;
  return r;
}
inline std::deque<int>& answers() {
  static std::deque<int> a;
  return a;
}

inline int record(Command* command) {
  Recorded r;
  r.type = command->m_command_type;
  r.player = command->m_player;
  if (r.type == CMD_SET_ORDERS || r.type == CMD_SET_ORDERS_EXECUTE) {
    auto* c = static_cast<OrdersCommand*>(command);
    r.unit_id = c->m_unit_id;
    r.cur_order = c->m_cur_order;
    r.orders = clone_orders(c->m_orders);
  } else if (r.type == CMD_EXECUTE_ORDERS) {
    r.unit_id = static_cast<UnitIdCommand*>(command)->m_unit_id;
  } else if (r.type == CMD_DISBAND) {
    r.ids = static_cast<IdListCommand*>(command)->m_ids;
  }
  recorded().push_back(std::move(r));
  if (answers().empty()) return 0;
  const int a = answers().front();
  answers().pop_front();
  return a;
}

// A test type of the class in the shared unit database, made once; the one
// already there when the id is taken.
inline UnitType* make_test_type(const char* id, UnitClass cls) {
  auto& db = const_cast<UnitDB&>(aicore::unit_db());
  if (UnitType* t = db.find_type(BasicId(id))) return t;
  auto* t = new UnitType();
  t->basic_id = BasicId(id);
  t->class_info = cls;
  UnitType::set_string(t->long_name, id);
  UnitType::set_string(t->short_name, id);
  db.add_type(t);
  return t;
}

// "PX" is a city that produces IN, DD and TR; "PY" one that produces IN only.
inline void add_producer_types() {
  auto& db = const_cast<UnitDB&>(aicore::unit_db());
  auto make = [&db](const char* id, std::vector<const char*> products) {
    if (db.find_type(BasicId(id))) return;
    auto* t = new UnitType();
    t->basic_id = BasicId(id);
    t->class_info = UC_GROUND;
    t->is_city_type = true;
    t->is_producer = true;
    for (const char* p : products) t->production.push_back(TypeValuePair{BasicId(p), 1});
    UnitType::set_string(t->long_name, id);
    UnitType::set_string(t->short_name, id);
    db.add_type(t);
  };
  make("PX", {"IN", "DD", "TR"});
  // "WX" cannot enter land.
  if (!db.find_type(BasicId("WX"))) {
    auto* t = new UnitType();
    t->basic_id = BasicId("WX");
    t->class_info = UC_SEA_ONLY;
    t->move_costs.push_back(TerrainValue{'L', INT_MAX});
    UnitType::set_string(t->long_name, "WX");
    UnitType::set_string(t->short_name, "WX");
    db.add_type(t);
  }
  make("PY", {"IN"});
  for (const char* id : {"IN", "DD", "TR", "SU", "FR", "SA"}) {
    UnitType* t = db.find_type(BasicId(id));
    if (t && !t->short_name) UnitType::set_string(t->short_name, id);
  }
}

class AIRest : public ::testing::Test {
 protected:
  void SetUp() override {
    add_producer_types();
    AILibraryState& lib = ai_library();
    lib.send_command = &record;
    lib.debug_flag = -1;
    lib.debug_dir.clear();
    recorded().clear();
    answers().clear();
  }
  void TearDown() override { ai_library().send_command = nullptr; }

  // Player 1 on a 10 x 6 map whose columns 7 to 9 are water; the units are
  // given as (id, type, square).
  struct Placed {
    int32_t id;
    const char* type;
    MapLoc loc;
  };
  std::unique_ptr<PluginAIPlayer> make_ai(const std::string& script, const std::vector<Placed>& units = {}) {
    testsupport::write_file(m_dir.file("test.qai"), script);
    auto ai = std::make_unique<PluginAIPlayer>(1, m_dir.file("test.qai").c_str(), &aicore::unit_db(),
                                               &aicore::terrain_db());
    auto state = aicore::make_state(1, 10, 6, 7);
    for (const Placed& p : units) state->m_units.push_back(aicore::own_unit(p.id, p.type, 1, p.loc, p.type));
    ai->SetGameEvent(state.get());
    recorded().clear();
    return ai;
  }

  testsupport::TempDir m_dir;
};

// The orders as "kind[square]" texts, e.g. "31(3,4) 17".
inline std::string describe(const OrderList& orders) {
  std::string out;
  for (const auto& o : orders) {
    if (!out.empty()) out += ' ';
    out += std::to_string(o->m_kind);
    if (auto* p = dynamic_cast<const PathOrder*>(o.get()))
      for (MapLoc l : p->m_path) out += "(" + std::to_string(l.x) + "," + std::to_string(l.y) + ")";
    if (auto* v = dynamic_cast<const ValueOrder*>(o.get())) out += "=" + std::to_string(v->m_value);
    if (auto* t = dynamic_cast<const TargetUnitOrder*>(o.get())) out += "@" + std::to_string(t->m_target_id);
    if (auto* q = dynamic_cast<const ProductionOrder*>(o.get()))
      out += "<" + std::string(q->m_product.Value() == 0xFFFF ? "none" : "") + std::to_string(q->m_product.Value()) +
             " " + std::to_string(q->m_start_turn) + " " + std::to_string(q->m_turns_left) + " " +
             std::to_string(q->m_remaining) + " " + std::to_string(q->m_count) + ">";
  }
  return out;
}

}  // namespace airest
