// Roads and mines, the changeable features of a square, and telling the
// players who should learn of a change.
#include <memory>

#include "Source/map_events.h"
#include "engine/game_config.h"
#include "engine/ge.h"

namespace {

constexpr int32_t kExploreAllVisible = 4;

}  // namespace

void GE::report_square_change(MapLoc loc, bool mine_present, EventQueue& sink) {
  if (!valid_loc(loc)) return;
  if (m_gsi->m_rules.m_def_exp_mode != kExploreAllVisible) {
    // The players whose units reach the square learn of it through their views.
    scan_square(loc, sink);
    return;
  }
  for (int32_t p = 0; p < m_total_players; ++p) {
    auto update = std::make_unique<LocationUpdateEvent>(p);
    update->add_square(loc, m_map->terrain_at(loc), m_map->has_road(loc), m_map->resource_amount(loc), true,
                       mine_present, m_map->is_wasteland(loc));
    queue_event(std::move(update), sink);
  }
}

void GE::build_road(MapLoc loc, EventQueue& sink) {
  if (!valid_loc(loc) || m_map->has_road(loc)) return;
  m_map->set_road(loc);
  report_square_change(loc, m_map->mine_at(loc) != nullptr, sink);
}

void GE::destroy_road(MapLoc loc, EventQueue& sink) {
  if (!valid_loc(loc) || !m_map->has_road(loc)) return;
  m_map->clear_road(loc);
  report_square_change(loc, m_map->mine_at(loc) != nullptr, sink);
}

void GE::toggle_mine(int32_t owner, MapLoc loc, EventQueue& sink) {
  if (!valid_loc(loc) || (owner != -1 && !valid_player(owner))) return;
  bool laid = false;
  if (m_map->mine_at(loc)) {
    // Cleared whoever laid it.
    m_map->remove_mine(loc);
  } else {
    m_map->put_mine(std::make_unique<MapMine>(owner, loc.key(), m_unit_db.charges), loc);
    laid = true;
  }
  report_square_change(loc, laid, sink);
}
