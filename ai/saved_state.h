// The computer player's saved state as plain values: unit ids and squares in
// place of pointers, in the order of the block stored in saved games. The block
// is big-endian and sequential, without tags, version or length fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Source/map_loc.h"
#include "ai/ai_script.h"

class SavedDataBuffer;

struct SavedMark {
  int32_t sighting_id = -1;
  int32_t action = 0;
  int32_t priority = 0;
};

struct SavedUnit {
  int32_t id = -1;
  int32_t land_mass = -1;
  int32_t task = 0;
  int32_t task_target = -1;
  int32_t sea = -1;
  uint8_t coastal = 0;
  int32_t task_turns = 0;
  std::vector<SavedMark> marks;
  MapLoc goal;
  MapLoc goal2;
  int32_t aux = 0;
};

struct SavedSighting {
  int32_t id = -1;
  int32_t land_mass = -1;
  int32_t sea = -1;
  uint8_t coastal = 0;
};

struct SavedMission {
  int32_t target_id = -1;
  MapLoc target_square;
  int32_t target_owner = -1;
  int32_t home_land_mass = -1;
  std::vector<int32_t> lists[10];  // in CaptureMission::list order
  MapLoc staging_area;
  MapLoc staging_tr_square;
  MapLoc landing_zone;
  MapLoc landing_tr_square;
  int32_t approach = 0;
  int32_t overseas_distance = 0;
  int32_t overland_distance = 0;
  int32_t overland_city = -1;
  int32_t overseas_city = -1;
  int32_t target_city_count = 0;
  int32_t losses = 0;
};

struct SavedRegion {
  std::vector<int32_t> ids;  // its own id first
  std::vector<MapLoc> open;
  std::vector<MapLoc> settled;
  uint8_t complete = 0;
  std::vector<MapLoc> cities;
};

struct SavedRoadPlan {
  MapLoc from;
  MapLoc to;
  std::vector<MapLoc> squares;
};

struct SavedSpawn {
  MapLoc goal;
  int32_t value = -1;
  int32_t first_unit = -1;
  int32_t second_unit = -1;
  SavedMission mission;
};

struct SavedCtfPlan {
  int32_t unit_id = -1;
  MapLoc squares[4];
  int32_t values[2] = {0, 0};
  std::vector<int32_t> lists[3];
};

struct SavedKothSquare {
  MapLoc square;
  int32_t holder = -1;
};

struct SavedKothMission {
  std::vector<MapLoc> squares;
  int32_t land_mass = -1;
  SavedMission mission;
};

// The nine task groups of section 21, in their saved order.
enum SavedGroup { SG_RES_FACS, SG_SUPPLY, SG_BASES, SG_PORTS, SG_ROCKETS, SG_NUKES, SG_FORTS, SG_CARRIERS, SG_SUBS };

struct AISavedState {
  std::vector<SavedUnit> units;                      // 1
  std::vector<SavedSighting> sightings;              // 2
  int32_t explorer_counts[4] = {0, 0, 0, 0};         // 3: air, land, ground, sea
  std::vector<int32_t> explorers;                    // 4
  uint8_t flags[4] = {0, 0, 0, 0};                   // 5
  std::vector<int32_t> satellites;                   // 6
  std::vector<SavedMission> neutral_missions;        // 7
  std::vector<SavedMission> enemy_missions;          // 7
  std::vector<MapLoc> threatened_cities;             // 8
  int32_t next_land_mass_id = 0;                     // 9
  std::vector<SavedRegion> land_masses;              // 10
  std::vector<SavedRegion> seas;                     // 11
  uint8_t land_masses_ready = 0;                     // 12
  std::vector<std::pair<int32_t, int32_t>> producer_priority;  // 13
  uint8_t spare_byte = 0;                            // 14
  std::vector<int32_t> threatened_units;             // 16
  std::vector<int32_t> engineers;                    // 17
  std::vector<SavedRoadPlan> road_plans;             // 18
  std::vector<MapLoc> mined_squares;                 // 19
  std::vector<MapLoc> blocked_squares;               // 20
  std::vector<int32_t> groups[9];                    // 21
  std::vector<SavedSpawn> spawns;                    // 22
  std::vector<int32_t> flag_units;                   // 23
  MapLoc home_square;                                // 24
  SavedCtfPlan ctf_plan;                             // 25
  std::vector<SavedKothSquare> koth_squares;         // 26
  std::vector<SavedKothMission> koth_missions;       // 27
  int32_t koth_a = -1;                               // 28
  int32_t koth_b = -1;
  std::vector<int32_t> regicide_units;               // 29
  uint8_t rotation_bytes[3] = {0, 0, 0};             // 30: cap, imp, buy points
  int32_t unused_int = 1;                            // 36
  // 15, 30 to 40: the rotations, rules, settings and type lists.
  AIScriptSettings script;
};

// The type lists in the order section 39 writes them.
extern const int kSavedTypeListOrder[52];

// Writes the block from the buffer's position on.
void write_saved_state(const AISavedState& state, SavedDataBuffer& out);

// Reads a block from the buffer's position on. Every count is checked against
// the bytes left; a count that cannot fit, a negative count, a region without
// ids or a block cut short gives false with the reason in error, and state is
// then unspecified. Bytes after the block (the zero padding) are not looked at.
bool read_saved_state_block(SavedDataBuffer& in, AISavedState& state, std::string& error);
