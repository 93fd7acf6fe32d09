// Checks of a map or scenario read from a file. Files are shared and mailed, so
// every square, owner, level and unit id is checked before it is used; the game
// start and the map editor both go through these.
#pragma once
#include <cstdint>
#include <set>

#include "Source/map_loc.h"
#include "Source/treaty.h"
#include "packets/map_file.h"
#include "settings/terrain_db.h"

// True when the body has a size, a grid of width columns of height squares and
// only category letters the terrain database knows.
bool map_grid_usable(const MapBody& body, const TerrDB& terr_db);

inline bool square_on_map(MapLoc loc, int32_t width, int32_t height) {
  return !loc.is_none() && loc.x < width && loc.y < height;
}

// A stored unit that may be placed: on the map, at a level 0..4 and under an id
// not seen before in this file (ids collects the admitted ids).
bool stored_unit_admissible(MapLoc loc, int32_t level, int32_t id, int32_t width, int32_t height,
                            std::set<int32_t>& ids);

// An owner the file names, kept when it is one of players seats; -1 otherwise.
inline int32_t checked_owner(int32_t owner, int32_t players) { return owner >= 0 && owner < players ? owner : -1; }

inline bool treaty_parties_valid(const TreatyRecord& treaty, int32_t players) {
  return checked_owner(treaty.m_player_a, players) != -1 && checked_owner(treaty.m_player_b, players) != -1;
}
