#include "Source/drain_calculator.h"

#include <climits>

#include "settings/unit_db.h"
#include "settings/unit_type.h"
#include "settings/util.h"

uint8_t drain_switch = 0;

namespace {

// Totals are sums of per-type figures from a database that a peer may have sent;
// they stay inside the 32-bit range instead of wrapping.
int32_t clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

void add_to(int32_t& total, int64_t amount) { total = clamp32(static_cast<int64_t>(total) + amount); }

// The factor for n (already clamped at 0) over the divisor prod + 1.
int32_t factor_of(int64_t n, int64_t divisor) {
  if (divisor == 0) return n > 0 ? DRAIN_PERCENT_MAX : 1;  // no production at all
  int64_t q = n * 100 / divisor;
  // Any |q| above 1000 already gives the cap; keep the square inside 64 bits.
  if (q > 1000000) q = 1000000;
  if (q < -1000000) q = -1000000;
  int64_t d = q * q / 100;
  if (d > DRAIN_PERCENT_MAX) d = DRAIN_PERCENT_MAX;
  if (d < 1) d = 1;
  return static_cast<int32_t>(d);
}

}  // namespace

int32_t drain_factor(int64_t cost, int64_t ally_share, int64_t idle, int64_t exploit, int64_t prod) {
  int64_t n = (cost - ally_share) / 2 - idle - exploit - 2;
  if (n < 0) n = 0;
  return factor_of(n, prod + exploit + 1);
}

void DrainCalculator::reset(const UnitDB* db) {
  m_db = db;
  m_start_prod = m_start_idle = m_start_cost = m_start_exploit = 0;
  m_prod_rt = m_idle_rt = m_cost_rt = m_exploit_rt = 0;
  m_ally_share = m_supply_bonus = 0;
  m_links.clear();
}

namespace {

const UnitType* find(const UnitDB* db, BasicId type) { return db ? db->find_type(type) : nullptr; }

}  // namespace

// A type the database does not hold has no figures; such a unit is left out.
void DrainCalculator::add_unit(BasicId type, bool idle, bool exploiting) {
  const UnitType* t = find(m_db, type);
  if (!t) return;
  add_to(m_cost_rt, t->supply_cost);
  if (t->is_producer) {
    add_to(m_prod_rt, t->producing_value);
    QASSERT(m_prod_rt >= 0);
    if (idle) add_to(m_idle_rt, t->idle_value);
  }
  if (t->can_exploit && exploiting) add_to(m_exploit_rt, t->exploit_value);
}

void DrainCalculator::remove_unit(BasicId type, bool idle, bool exploiting) {
  const UnitType* t = find(m_db, type);
  if (!t) return;
  add_to(m_cost_rt, -static_cast<int64_t>(t->supply_cost));
  if (t->is_producer) {
    add_to(m_prod_rt, -static_cast<int64_t>(t->producing_value));
    QASSERT(m_prod_rt >= 0);
    if (idle) add_to(m_idle_rt, -static_cast<int64_t>(t->idle_value));
  }
  if (t->can_exploit && exploiting) add_to(m_exploit_rt, -static_cast<int64_t>(t->exploit_value));
}

void DrainCalculator::start_producing(BasicId type) {
  const UnitType* t = find(m_db, type);
  if (t && t->is_producer) add_to(m_idle_rt, -static_cast<int64_t>(t->idle_value));
}

void DrainCalculator::stop_producing(BasicId type) {
  const UnitType* t = find(m_db, type);
  if (t && t->is_producer) add_to(m_idle_rt, t->idle_value);
}

int32_t DrainCalculator::start_exploiting(BasicId type) {
  const UnitType* t = find(m_db, type);
  if (!t || !t->can_exploit) return 0;
  add_to(m_exploit_rt, t->exploit_value);
  return m_exploit_rt;
}

int32_t DrainCalculator::stop_exploiting(BasicId type) {
  const UnitType* t = find(m_db, type);
  if (!t || !t->can_exploit) return 0;
  add_to(m_exploit_rt, -static_cast<int64_t>(t->exploit_value));
  return m_exploit_rt;
}

void DrainCalculator::take_turn_snapshot() {
  m_start_cost = m_cost_rt;
  m_start_prod = m_prod_rt;
  m_start_idle = clamp32(static_cast<int64_t>(m_idle_rt) + m_supply_bonus);
  m_supply_bonus = 0;
  m_start_exploit = m_exploit_rt;
  int64_t share = 0;
  for (const AllySupplyLink* link : m_links) {
    if (!link) continue;
    share += link->m_player_a == m_player ? link->m_share_a : link->m_share_b;
  }
  m_ally_share = clamp32(share);
}

int32_t DrainCalculator::drain_percent() const {
  if (!drain_switch) return 1;
  return drain_factor(m_start_cost, m_ally_share, m_start_idle, m_start_exploit, m_start_prod);
}

int32_t DrainCalculator::drain_headroom() const {
  const int64_t p = static_cast<int64_t>(m_prod_rt) + m_exploit_rt + m_supply_bonus;
  const int64_t u = static_cast<int64_t>(m_idle_rt) + m_exploit_rt + m_supply_bonus;
  const int64_t c0 = m_cost_rt;
  auto f = [&](int64_t c) {
    int64_t n = c / 2 - u - 2;
    if (n < 0) n = 0;
    return factor_of(n, p + 1);
  };
  // f never falls as the cost grows, so the first cost that steps over 100 (or
  // the last that stays at 100 or less) is found by halving rather than by
  // counting one cost point at a time, which could run for billions of steps and
  // past the 32-bit range.
  if (f(c0) <= 100) {
    int64_t lo = c0;                // f(lo) <= 100
    int64_t hi = c0 + (1LL << 40);  // f(hi) > 100: n there is far beyond any 100 x (p + 1)
    while (hi - lo > 1) {
      int64_t mid = lo + (hi - lo) / 2;
      if (f(mid) <= 100)
        lo = mid;
      else
        hi = mid;
    }
    return clamp32(hi - c0 - 1);
  }
  int64_t hi = c0;                // f(hi) > 100
  int64_t lo = c0 - (1LL << 40);  // f(lo) <= 100: n is 0 there
  while (hi - lo > 1) {
    int64_t mid = lo + (hi - lo) / 2;
    if (f(mid) > 100)
      hi = mid;
    else
      lo = mid;
  }
  return clamp32(lo - c0);
}

int32_t DrainCalculator::production_turns(BasicId wanted, BasicId producer, bool use_initial,
                                          int32_t efficiency, int32_t specialty_kind,
                                          int32_t handicap) const {
  const UnitType* t = find(m_db, producer);
  if (!t) return -1;
  const TypeValuePair* entry = nullptr;
  for (const TypeValuePair& p : t->production)
    if (p.type == wanted) {
      entry = &p;
      break;
    }
  if (!entry) return -1;
  if (efficiency == 0) return -1;  // no time can be told for a producer without efficiency

  // Exact arithmetic: every factor here is a 32-bit value from data, and their
  // product can pass 64 bits before the cap applies.
  __extension__ typedef __int128 wide;
  wide time = use_initial ? entry->value : entry->value2;
  wide tt = time * 100;
  tt = static_cast<wide>(handicap) * tt / 100;
  tt = tt * 100 / efficiency;
  if (specialty_kind == SPECIALTY_WANTED)
    tt = tt * 80 / 100;
  else if (specialty_kind != SPECIALTY_NONE)
    tt = tt * 110 / 100;
  const int32_t d = drain_percent();
  if (d > 100) tt = tt * d / 100;
  if (tt < 50) tt = 50;
  if (tt >= 998500) return PRODUCTION_TURNS_MAX;
  return static_cast<int32_t>((tt + 50) / 100);
}

void DrainCalculator::copy_from(const DrainCalculator& other) {
  if (this == &other) return;
  m_db = other.m_db;
  m_start_prod = other.m_start_prod;
  m_start_idle = other.m_start_idle;
  m_start_cost = other.m_start_cost;
  m_start_exploit = other.m_start_exploit;
  m_prod_rt = other.m_prod_rt;
  m_idle_rt = other.m_idle_rt;
  m_cost_rt = other.m_cost_rt;
  m_exploit_rt = other.m_exploit_rt;
  m_ally_share = other.m_ally_share;
  m_supply_bonus = other.m_supply_bonus;
  m_links.insert(m_links.end(), other.m_links.begin(), other.m_links.end());
}
