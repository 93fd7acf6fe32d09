// A computer player on a map of two land masses split by a sea, for the capture
// mission tests: its commands are recorded in full and answered with a fixed
// code (0 by default: accepted, but nothing moves).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/type_lists.h"
#include "tests/ai/ai_rest_fixture.h"

namespace aimission {

using airest::recorded;

inline int& fixed_answer() {
  static int answer = 0;
  return answer;
}

// Records like the rest fixture; queued answers first, then the fixed one.
inline int answer_command(Command* command) {
  const bool queued = !airest::answers().empty();
  const int a = airest::record(command);
  return queued ? a : fixed_answer();
}

class Missions : public airest::AIRest {
 protected:
  void SetUp() override {
    AIRest::SetUp();
    fixed_answer() = 0;
    ai_library().send_command = &answer_command;
  }

  struct Placed {
    int32_t id;
    const char* type;
    MapLoc loc;
    int32_t owner = 1;
  };
  // Player 1 on a 14 x 6 map: land in columns 0 to 6 (home) and 11 to 13 (the
  // island), water in 7 to 10. Units owned by player 1 are its own; the others
  // are sightings.
  std::unique_ptr<PluginAIPlayer> make_world(const std::vector<Placed>& units) {
    return make_world(units, 14, 6, 7, 11);
  }
  // The same on a map of the given size: home land in the columns before
  // water_from, the island from island_from on.
  std::unique_ptr<PluginAIPlayer> make_world(const std::vector<Placed>& units, int32_t width, int32_t height,
                                             int32_t water_from, int32_t island_from) {
    testsupport::write_file(m_dir.file("test.qai"), "");
    auto ai = std::make_unique<PluginAIPlayer>(1, m_dir.file("test.qai").c_str(), &aicore::unit_db(),
                                               &aicore::terrain_db());
    auto state = aicore::make_state(1, width, height, water_from);
    for (int32_t x = island_from; x < width; ++x)
      for (int32_t y = 0; y < height; ++y) state->m_terrain[x][y] = aicore::kLand;
    for (const Placed& p : units) {
      if (p.owner == 1)
        state->m_units.push_back(aicore::own_unit(p.id, p.type, 1, p.loc, p.type));
      else
        state->m_sightings.push_back(aicore::sighted_unit(p.id, p.type, p.owner, p.loc, p.type));
    }
    ai->SetGameEvent(state.get());
    // Missions are planned from the first city.
    ai->m_home_square = MapLoc(1, 1);
    recorded().clear();
    return ai;
  }

  static void set_list(PluginAIPlayer& ai, int list, std::vector<const char*> types) {
    ai.m_script.m_type_lists[list].clear();
    for (const char* t : types) ai.m_script.m_type_lists[list].push_back(BasicId(t));
  }

  // The recorded commands of one unit as "type:orders" texts.
  static std::vector<std::string> commands_of(int32_t unit_id) {
    std::vector<std::string> out;
    for (const auto& r : recorded())
      if (r.unit_id == unit_id) out.push_back(std::to_string(r.type) + ":" + airest::describe(r.orders));
    return out;
  }
};

}  // namespace aimission
