// The computer player's own records: what it keeps of each own unit and each
// sighting beyond the game model's fields, and its mission records.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "Source/game_unit.h"
#include "Source/map_loc.h"

// One threat entry of a unit: what the rules of engagement said about a sighting.
struct ThreatEntry {
  int32_t action = 0;
  int32_t priority = 0;
  GameUnit* sighting = nullptr;  // not owned; none once the sighting is gone
};

class AIUnit : public GameUnit {
 public:
  explicit AIUnit(const GameUnit& unit) : GameUnit(unit) {}
  ~AIUnit() override = default;

  // The attacker tasks of the capture missions.
  bool is_attack_task() const {
    return m_task == 6 || m_task == 7 || m_task == 8 || m_task == 20 || m_task == 21 || m_task == 40;
  }

  int32_t m_land_mass = -1;
  int32_t m_task = 0;
  int32_t m_task_target = -1;
  int32_t m_sea = -1;
  uint8_t m_coastal = 0;
  int32_t m_task_turns = 0;
  std::map<int32_t, ThreatEntry> m_stage_marks;  // sighting id -> entry
  MapLoc m_goal;
  MapLoc m_goal2;
  int32_t m_aux = 0;
  // Where and when an idle unit last found no base to go home to: the search
  // is not repeated there every turn. Not saved.
  MapLoc m_homeless_at;
  int32_t m_homeless_turn = -1;
};

class AISighting : public GameUnit {
 public:
  explicit AISighting(const GameUnit& unit) : GameUnit(unit) {}
  ~AISighting() override = default;

  int32_t m_land_mass = -1;
  int32_t m_sea = -1;
  uint8_t m_coastal = 0;
};

// Mission unit lists hold units of the AI player's model; they never own them.
using AIUnitList = std::vector<AIUnit*>;

class CaptureMission {
 public:
  CaptureMission() = default;
  CaptureMission(GameUnit* target, int32_t home_land_mass);
  CaptureMission(const CaptureMission&) = delete;
  CaptureMission& operator=(const CaptureMission&) = delete;
  virtual ~CaptureMission() = default;

  int32_t attacker_count() const;
  int32_t land_support_count() const;
  int32_t transport_count() const;
  int32_t total_count() const;
  // The transports of m_att_tr, then of m_stg_tr, that are Sea Only.
  int32_t sea_transport_count() const;
  // The lists in the order the saved state writes them.
  AIUnitList* list(int i);
  const AIUnitList* list(int i) const;
  static constexpr int kListCount = 10;
  // Takes the unit out of every list; true when it was in one.
  bool drop_unit(const GameUnit* unit);

  GameUnit* m_target = nullptr;
  MapLoc m_target_square;
  int32_t m_target_id = -1;
  int32_t m_target_owner = -1;
  int32_t m_home_land_mass = -1;
  AIUnitList m_attackers;
  AIUnitList m_attackers_for_tr;
  AIUnitList m_land_supp_tr;
  AIUnitList m_attackers_for_stg;
  AIUnitList m_land_supp_stg;
  AIUnitList m_stg_tr;
  AIUnitList m_att_tr;
  AIUnitList m_air_supp;
  AIUnitList m_land_supp;
  AIUnitList m_sea_supp;
  MapLoc m_staging_area;
  MapLoc m_staging_tr_square;
  MapLoc m_landing_zone;
  MapLoc m_landing_tr_square;
  int32_t m_approach = 0;
  int32_t m_overseas_distance = 0;
  int32_t m_overseas_city = -1;
  int32_t m_overland_distance = 0;
  int32_t m_overland_city = -1;
  GameUnit* m_target_unit = nullptr;
  int32_t m_target_city_count = 0;
  int32_t m_losses = 0;
  uint8_t m_done = 0;
};

// A capture-the-flag spawn square and the two units sent to it.
class CtfSpawnMission : public CaptureMission {
 public:
  explicit CtfSpawnMission(MapLoc spawn) { m_target_square = spawn; }
  MapLoc m_spawn_goal;
  int32_t m_spawn_value = -1;
  AIUnit* m_first_unit = nullptr;
  AIUnit* m_second_unit = nullptr;
};

class KothMission : public CaptureMission {
 public:
  KothMission() = default;
  KothMission(MapLoc first, int32_t land_mass) : m_koth_land_mass(land_mass) {
    m_koth_squares.push_back(first);
  }
  std::vector<MapLoc> m_koth_squares;
  int32_t m_koth_land_mass = -1;
};

using MissionMap = std::multimap<int32_t, std::unique_ptr<CaptureMission>>;

struct RoadPlan {
  MapLoc from;
  MapLoc to;
  std::deque<MapLoc> squares;
};

struct CtfPlan {
  int32_t unit_id = -1;
  MapLoc squares[4];
  int32_t values[2] = {0, 0};
  AIUnitList lists[3];
};
