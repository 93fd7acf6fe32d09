#include "dbeditors/battle_math.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "settings/unit_type.h"

int32_t odds_terrain_bonus(const UnitAttack& entry, const UnitType& defender, uint16_t terrain, bool landed,
                           int level) {
  if (terrain == 0xFFFF || defender.ignore_terrain_on_defense) return 0;
  if (defender.is_air() && !landed) return 0;
  // The engine gives no terrain to an orbital unit in orbit nor to a sub-level
  // unit below ground; the odds follow the engine.
  if (defender.is_orbital() && (level == 0 || level == 1)) return 0;
  if (defender.is_sub_level() && level == 4) return 0;
  for (const TerrainValue& tb : entry.terrain_bonus)
    if (static_cast<uint16_t>(tb.terrain & 0xFFFF) == terrain) return tb.value;
  return 0;
}

OddsResult compute_odds(const OddsInput& in) {
  if (!in.base || *in.base == INT_MAX) return {OddsStatus::ImpossibleProbability, 0};
  const int64_t terrain = std::clamp<int64_t>(in.terrain, INT_MIN, INT_MAX);
  if (terrain == INT_MAX) return {OddsStatus::ImpossibleTerrain, 0};
  // A cleared or 0 handicap field has no odds (the field is read at every keystroke).
  if (in.attacker_handicap <= 0 || in.defender_handicap <= 0) return {OddsStatus::NotComputable, 0};
  int64_t p = std::clamp<int64_t>(int64_t{*in.base} + terrain, 1, 99);
  int64_t q = 100 - p;
  p = p * 100 / in.attacker_handicap;
  q = q * 100 / in.defender_handicap;
  if (in.neutral) q = q * in.neutral_handicap / 100;
  if (in.crippled) p = p / 2 + 1;
  if (in.dug_in) p = p / 2 + 1;
  if (p + q <= 0) return {OddsStatus::NotComputable, 0};
  int64_t odds = p * 100 / (q + p);
  odds += 3 * int64_t{in.readiness_difference};
  return {OddsStatus::Ok, static_cast<int32_t>(std::clamp<int64_t>(odds, 1, 99))};
}

std::string odds_text(const OddsResult& r) {
  switch (r.status) {
    case OddsStatus::ImpossibleProbability: return "Impossible(Prob)";
    case OddsStatus::ImpossibleTerrain: return "Impossible (Terr)";
    case OddsStatus::NotComputable: return "Not computable";
    case OddsStatus::Ok: break;
  }
  return std::to_string(r.odds) + "%";
}

void simulate_battles(BattleRecord& r) {
  // A side needs a hit to lose and no damage below 0 is dealt.
  r.attacker_hits = std::max(r.attacker_hits, 1);
  r.defender_hits = std::max(r.defender_hits, 1);
  r.attacker_damage = std::max(r.attacker_damage, 0);
  r.defender_damage = std::max(r.defender_damage, 0);
  const int32_t n = std::max(r.attacker_hits, r.defender_hits);
  r.attacker_wins.assign(static_cast<std::size_t>(n), 0);
  r.defender_wins.assign(static_cast<std::size_t>(n), 0);
  // Without damage on either side no battle would end.
  if (r.attacker_damage == 0 && r.defender_damage == 0) return;
  uint32_t state = kSimulationSeed;
  for (int32_t i = 0; i < r.battles; ++i) {
    int64_t a = 0, b = 0;
    while (a < r.attacker_hits && b < r.defender_hits) {
      state = state * 214013u + 2531011u;
      const int32_t x = static_cast<int32_t>((state >> 16) & 0x7FFF);
      if (x % 100 < r.odds) b += r.attacker_damage;
      else a += r.defender_damage;
    }
    if (a < r.attacker_hits) ++r.attacker_wins[static_cast<std::size_t>(a)];
    else ++r.defender_wins[static_cast<std::size_t>(b)];
  }
}

namespace {

void append(std::string& out, const char* fmt, auto... args) {
  char line[160];
  std::snprintf(line, sizeof line, fmt, args...);
  out += line;
}

// One side's part: the odds of winning and, per damage taken h (a multiple of
// the other side's damage; only h = 0 when that damage is 0), the share won
// having taken at most h.
void side_report(std::string& out, const char* heading_value, const char* heading_hopeless,
                 const std::vector<int32_t>& wins, int32_t hits, int32_t other_damage, int32_t battles) {
  int64_t total = 0;
  for (int32_t w : wins) total += w;
  if (total == 0 || battles <= 0) {
    out += heading_hopeless;
    return;
  }
  const double v = static_cast<double>(total) * 100.0 / battles;
  append(out, heading_value, v);
  int64_t sum = 0;
  for (int32_t h = 0; h < static_cast<int32_t>(wins.size()) && h < hits; ++h) {
    if (other_damage == 0 ? h != 0 : h % other_damage != 0) continue;
    sum += wins[static_cast<std::size_t>(h)];
    const double share = static_cast<double>(sum) / static_cast<double>(total) * v;
    if (h == 0) append(out, "Takes no hits                  : %.4f%%\r\n", share);
    else if (h == 1) append(out, "Takes %d hit  or less        : %.4f%%\r\n", h, share);
    else if (h < 10) append(out, "Takes %d hits or less       : %.4f%%\r\n", h, share);
    else append(out, "Takes %d hits or less     : %.4f%%\r\n", h, share);
  }
}

}  // namespace

std::string battle_report(const BattleRecord& r) {
  std::string out;
  side_report(out, "Odds For Attacker Victory: %.4f%%\r\n\r\n", "Odds For Attacker Victory: Hopeless\r\n\r\n",
              r.attacker_wins, r.attacker_hits, r.defender_damage, r.battles);
  side_report(out, "\r\nOdds For Defender Victory: %.4f%%\r\n\r\n", "\r\nOdds For Defender Victory: Hopeless\r\n\r\n",
              r.defender_wins, r.defender_hits, r.attacker_damage, r.battles);
  return out;
}
