#include "editor/players_page.h"

#include <algorithm>
#include <memory>

#include "editor/editor_document.h"
#include "settings/property_store.h"

namespace {

SeatColor seat_colour(int red, int green, int blue) {
  return SeatColor{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

}  // namespace

std::string player_label(int player) { return "Player # " + std::to_string(player + 1); }

int add_player(MapEditorDocument& doc) {
  const int n = static_cast<int>(doc.m_players.size());
  auto side = std::make_unique<ScenarioSide>();
  if (has_player_color(n)) {
    side->primary = seat_colour(get_player_color_component(0, n), get_player_color_component(1, n),
                                get_player_color_component(2, n));
    side->secondary = seat_colour(get_player_color_component(3, n), get_player_color_component(4, n),
                                  get_player_color_component(5, n));
  } else {
    PropertyColor first, second;
    make_random_color_pair(first, second);
    side->primary = seat_colour(first.red, first.green, first.blue);
    side->secondary = seat_colour(second.red, second.green, second.blue);
  }
  doc.m_primary_colours[n] = side->primary;
  doc.m_secondary_colours[n] = side->secondary;
  doc.m_players.push_back(std::move(side));
  doc.m_current_player = n;
  return n;
}

bool remove_player(MapEditorDocument& doc, int p) {
  const int count = static_cast<int>(doc.m_players.size());
  if (p < 0 || p >= count) return false;
  std::vector<EditorUnit*> doomed;
  for (const auto& level : doc.m_units_by_level)
    for (const auto& [key, unit] : level)
      if (unit->m_owner == p) doomed.push_back(unit);
  for (auto& [id, unit] : doc.m_units)
    if (unit->m_owner > p) --unit->m_owner;
  auto& treaties = doc.m_alliances;
  treaties.erase(std::remove_if(treaties.begin(), treaties.end(),
                                [p](const TreatyRecord& t) { return t.m_player_a == p || t.m_player_b == p; }),
                 treaties.end());
  for (TreatyRecord& t : treaties) {
    if (t.m_player_a > p) --t.m_player_a;
    if (t.m_player_b > p) --t.m_player_b;
  }
  for (EditorUnit* unit : doomed) {
    auto& level = doc.m_units_by_level[static_cast<std::size_t>(MapEditorDocument::level_class(unit->m_level))];
    level.erase(unit->m_loc.key());
    doc.delete_units({unit->m_id});
  }
  for (int i = p + 1; i < count; ++i) {
    doc.m_primary_colours[i - 1] = doc.m_primary_colours[i];
    doc.m_secondary_colours[i - 1] = doc.m_secondary_colours[i];
  }
  doc.m_primary_colours.erase(count - 1);
  doc.m_secondary_colours.erase(count - 1);
  doc.m_players.erase(doc.m_players.begin() + p);
  doc.m_current_player = -1;
  return true;
}

bool switch_players(MapEditorDocument& doc, int p, int q) {
  const int count = static_cast<int>(doc.m_players.size());
  if (p < 0 || q < 0 || p >= count || q >= count || p == q) return false;
  for (auto& [id, unit] : doc.m_units) {
    if (unit->m_owner == q)
      unit->m_owner = p;
    else if (unit->m_owner == p)
      unit->m_owner = q;
  }
  std::swap(*doc.m_players[static_cast<std::size_t>(p)], *doc.m_players[static_cast<std::size_t>(q)]);
  std::swap(doc.m_primary_colours[p], doc.m_primary_colours[q]);
  std::swap(doc.m_secondary_colours[p], doc.m_secondary_colours[q]);
  for (TreatyRecord& t : doc.m_alliances)
    for (int32_t* party : {&t.m_player_a, &t.m_player_b}) {
      if (*party == q)
        *party = p;
      else if (*party == p)
        *party = q;
    }
  return true;
}
