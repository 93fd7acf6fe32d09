// The flat id-ordered list of units follows the engine's unit tree through
// registrations, removals, replacements and the closing of gaps.
#include "engine/unit_id_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

std::vector<std::pair<int32_t, EngineUnit*>> walk(const UnitIdIndex& index) {
  std::vector<std::pair<int32_t, EngineUnit*>> out;
  for (const auto& entry : index.entries())
    if (entry.second) out.push_back(entry);
  return out;
}

TEST(UnitIdIndex, WalksAsTheTreeItMirrors) {
  // Stand-in addresses: the list never looks through them.
  std::vector<char> slots(4096);
  auto unit = [&](int32_t id) {
    return reinterpret_cast<EngineUnit*>(&slots[static_cast<std::size_t>(id) % slots.size()]);
  };
  std::mt19937 random(7);
  UnitIdIndex index;
  std::map<int32_t, EngineUnit*> tree;
  int32_t next = 1;
  for (int step = 0; step < 20000; ++step) {
    const unsigned pick = random() % 10;
    if (pick < 5 || tree.empty()) {
      // Mostly new ids at the end; now and then a stored id below the top.
      const int32_t id = pick == 0 ? static_cast<int32_t>(random() % static_cast<unsigned>(next)) : next++;
      index.put(id, unit(id));
      tree[id] = unit(id);
    } else {
      auto it = tree.begin();
      std::advance(it, static_cast<long>(random() % tree.size()));
      index.drop(it->first);
      tree.erase(it);
      if (pick == 9) index.drop(next + 5);  // an unknown id is ignored
    }
    ASSERT_EQ(index.size(), tree.size());
  }
  const std::vector<std::pair<int32_t, EngineUnit*>> want(tree.begin(), tree.end());
  EXPECT_EQ(walk(index), want);
  // Gaps never outnumber the units for long.
  EXPECT_LE(index.entries().size(), 2 * tree.size() + 1);
  index.clear();
  EXPECT_EQ(index.size(), 0u);
  EXPECT_TRUE(index.entries().empty());
}

TEST(UnitIdIndex, AnIdPutAgainTakesItsPlace) {
  char a = 0, b = 0;
  UnitIdIndex index;
  index.put(5, reinterpret_cast<EngineUnit*>(&a));
  index.put(9, reinterpret_cast<EngineUnit*>(&a));
  index.put(5, reinterpret_cast<EngineUnit*>(&b));
  index.drop(9);
  index.put(9, reinterpret_cast<EngineUnit*>(&b));
  EXPECT_EQ(index.size(), 2u);
  const std::vector<std::pair<int32_t, EngineUnit*>> want{{5, reinterpret_cast<EngineUnit*>(&b)},
                                                          {9, reinterpret_cast<EngineUnit*>(&b)}};
  EXPECT_EQ(walk(index), want);
}

}  // namespace
