// The battle odds calculator's arithmetic, free of windows: the chance of one
// strike, the seeded simulation of whole battles and the report of it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class UnitAttack;
class UnitType;


// The terrain bonus a defender gets, as the engine's hit exchange gives it: none
// for "Don't Care" (0xFFFF), a defender that ignores terrain, an Air defender not
// landed, an Orbital defender in orbit (level 0 or 1) and a Sub Level defender
// below ground (level 4); else the entry's first bonus for the terrain.
int32_t odds_terrain_bonus(const UnitAttack& entry, const UnitType& defender, uint16_t terrain, bool landed,
                           int level);

struct OddsInput {
  std::optional<int32_t> base;  // the entry's probability; none for letters without one
  int64_t terrain = 0;          // terrain bonus plus the landed combat factor
  int64_t attacker_handicap = 100;
  int64_t defender_handicap = 100;
  bool neutral = false;
  int64_t neutral_handicap = 100;
  bool crippled = false;
  bool dug_in = false;
  int readiness_difference = 0;  // attacker minus defender
};

enum class OddsStatus { Ok, ImpossibleProbability, ImpossibleTerrain, NotComputable };
struct OddsResult {
  OddsStatus status = OddsStatus::Ok;
  int32_t odds = 0;  // 1..99 when Ok
};
OddsResult compute_odds(const OddsInput& in);
// What the odds field shows for a result ("50%", "Impossible(Prob)", ...).
std::string odds_text(const OddsResult& r);

struct BattleRecord {
  int32_t attacker_hits = 1;
  int32_t defender_hits = 1;
  int32_t attacker_damage = 1;
  int32_t defender_damage = 1;
  std::vector<int32_t> attacker_wins;  // by damage taken
  std::vector<int32_t> defender_wins;
  int32_t odds = 50;
  int32_t battles = 10000;
};
inline constexpr uint32_t kSimulationSeed = 4567;

// Fills both win arrays from `battles` battles drawn from a generator seeded
// with kSimulationSeed.
void simulate_battles(BattleRecord& record);
// The "Battle Results" report of a simulated record.
std::string battle_report(const BattleRecord& record);
