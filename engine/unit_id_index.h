// The units in id order as a flat list: walking every unit (the saved game's
// writer does) then reads memory in order instead of chasing tree nodes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class EngineUnit;

class UnitIdIndex {
 public:
  using Entry = std::pair<int32_t, EngineUnit*>;  // a removed unit leaves a null gap

  void put(int32_t id, EngineUnit* unit) {
    // Ids come from a rising counter: a new unit almost always goes at the end.
    if (m_entries.empty() || m_entries.back().first < id) {
      m_entries.emplace_back(id, unit);
      return;
    }
    auto it = find(id);
    if (it != m_entries.end() && it->first == id) {
      if (!it->second) --m_gaps;
      it->second = unit;
    } else {
      m_entries.insert(it, Entry(id, unit));
    }
  }

  void drop(int32_t id) {
    auto it = find(id);
    if (it == m_entries.end() || it->first != id || !it->second) return;
    it->second = nullptr;
    // Gaps are closed up once they are half the list, so walks stay short.
    if (++m_gaps * 2 > m_entries.size()) {
      std::erase_if(m_entries, [](const Entry& e) { return e.second == nullptr; });
      m_gaps = 0;
    }
  }

  void clear() {
    m_entries.clear();
    m_gaps = 0;
  }

  std::size_t size() const { return m_entries.size() - m_gaps; }
  const std::vector<Entry>& entries() const { return m_entries; }

 private:
  std::vector<Entry>::iterator find(int32_t id) {
    return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                            [](const Entry& e, int32_t key) { return e.first < key; });
  }

  std::vector<Entry> m_entries;
  std::size_t m_gaps = 0;
};
