// Capture: the fight, the prize and its cargo changing hands, the cargo the
// captor cannot take, the capturer absorbed and the unit it changes into, the
// efficiency a captured producer loses. Fights run on the seeded main
// generator; the seeds are picked by replaying the rounds the rules give.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Source/combat_event.h"
#include "Source/map_events.h"
#include "Source/unit_events.h"
#include "Source/unit_update_event.h"
#include "settings/mt_random.h"
#include "settings/unit_type.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/engine/support/fight_replay.h"

namespace enginetest {
namespace {

Fight replay(int32_t chance, int32_t ah, int32_t dh, int32_t ad, int32_t dd) {
  return replay_fight(chance, ah, dh, ad, dd);
}

// The infantry (2 hits, damage 1) attacking the city (4 hits, damage 1) at
// chance 60.
constexpr int32_t kChance = 60;

class CaptureTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
  }

  UnitType* type(const char* id) { return m_engine->m_unit_db.find_type(BasicId(id)); }
  UnitAttack& give_attack(const char* attacker, const char* defender, char letter, int32_t probability) {
    UnitType* t = type(attacker);
    t->move_attacks.push_back(UnitAttack(letter, BasicId(defender), probability));
    return t->move_attacks.back();
  }
  RulesRecord& rules() { return m_config.m_rules; }
  bool alive(int32_t id) const { return m_engine->find_unit(id) != nullptr; }

  std::vector<const NewUnitEvent*> arrivals() const {
    std::vector<const NewUnitEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_NEW_UNIT)) out.push_back(static_cast<const NewUnitEvent*>(e));
    return out;
  }
  std::vector<const CombatEvent*> reports() const {
    std::vector<const CombatEvent*> out;
    for (const GameEvent* e : of_type(m_events, EVENT_COMBAT)) out.push_back(static_cast<const CombatEvent*>(e));
    return out;
  }

  // A seed under which the infantry wins (or loses) against the city.
  static uint32_t seed_where_attacker(bool wins, int32_t attacker_hits = 2) {
    return find_seed([&] { return (replay(kChance, attacker_hits, 4, 1, 1).attacker_hits != 0) == wins; });
  }

  // The infantry of player 0 at (3,3) and the city of player 1 next to it.
  void set_up_fight() {
    attacker = place("IN", 0, MapLoc(3, 3));
    city = place("CI", 1, MapLoc(4, 3));
    attacker->m_moves = 3;
  }

  EngineUnit* attacker = nullptr;
  EngineUnit* city = nullptr;
};

TEST_F(CaptureTest, WonCaptureHandsThePrizeOverAndAbsorbsTheCapturer) {
  UnitAttack& entry = give_attack("IN", "CI", 'C', kChance);
  entry.change_into = true;
  entry.change_type = BasicId("EN");
  give_attack("IN", "AR", 'C', 50);  // the captor may take armour, not engineers
  set_up_fight();
  EngineUnit* armour = place_in("AR", city);
  EngineUnit* engineer = place_in("EN", city);
  const int32_t aid = attacker->id();
  const int32_t cid = city->id();
  const int32_t arid = armour->id();
  const int32_t enid = engineer->id();
  const uint32_t seed = seed_where_attacker(true);
  mt_seed(seed);
  const Fight fight = replay(kChance, 2, 4, 1, 1);

  mt_seed(seed);
  EXPECT_EQ(m_engine->capture_attack('C', attacker, city, true, m_events), GE::COMBAT_ATTACKER_GONE);

  // The fight is reported with its rounds, to both sides.
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[0]->m_player, 0);
  EXPECT_EQ(reports()[0]->m_attack_type, 'C');
  EXPECT_EQ(reports()[0]->m_rounds, fight.rounds);
  EXPECT_TRUE(reports()[0]->m_attacker_won);

  // The capturer is used up, the prize named as its killer.
  EXPECT_FALSE(alive(aid));
  ASSERT_NE(death_of(aid), nullptr);
  EXPECT_EQ(death_of(aid)->m_reason, 9);
  EXPECT_STREQ(death_of(aid)->m_killer_name.get(), "CI");
  EXPECT_EQ(death_of(aid)->m_killer_owner, 0);

  // The prize keeps its hits (not those it had left after the fight).
  ASSERT_TRUE(alive(cid));
  EXPECT_EQ(city->m_owner, 0);
  EXPECT_EQ(city->m_hits, 4);

  // Armour is taken along, the engineer is lost as cargo.
  ASSERT_TRUE(alive(arid));
  EXPECT_EQ(armour->m_owner, 0);
  EXPECT_FALSE(alive(enid));
  ASSERT_NE(death_of(enid), nullptr);
  EXPECT_EQ(death_of(enid)->m_reason, 8);
  EXPECT_EQ(death_of(enid)->m_player, 1);
  EXPECT_EQ(death_of(enid)->m_killer_owner, 0);

  // The former owner loses both as captured, told by the capturer's name.
  for (int32_t id : {cid, arid}) {
    ASSERT_NE(death_of(id), nullptr);
    EXPECT_EQ(death_of(id)->m_reason, 5);
    EXPECT_EQ(death_of(id)->m_player, 1);
    EXPECT_EQ(death_of(id)->m_killer_owner, 0);
    EXPECT_STREQ(death_of(id)->m_killer_name.get(), "IN");
  }
  EXPECT_EQ(m_engine->m_stats[1].lost_to_count(0, BasicId("CI")), 1);
  EXPECT_EQ(m_engine->m_stats[1].lost_to_count(0, BasicId("AR")), 1);

  // The change-into unit sits inside the prize, for the captor, spent.
  ASSERT_EQ(city->m_cargo.size(), 2u);
  EXPECT_EQ(city->m_cargo[0], armour);
  EngineUnit* made = city->m_cargo[1];
  EXPECT_EQ(made->m_type, BasicId("EN"));
  EXPECT_EQ(made->m_owner, 0);
  EXPECT_EQ(made->m_my_host, city);
  EXPECT_EQ(made->m_loc, city->m_loc);
  EXPECT_EQ(made->m_level, city->m_level);
  EXPECT_EQ(made->m_moves, 0);
  EXPECT_TRUE(made->m_acted);

  // Each arrives once, the host before its cargo; the change-into unit with how 4.
  const auto in = arrivals();
  ASSERT_EQ(in.size(), 3u);
  EXPECT_EQ(in[0]->m_unit->m_unit_id, cid);
  EXPECT_EQ(in[0]->m_how, NEW_UNIT_CAPTURED);
  EXPECT_EQ(in[0]->m_source_id, -1);
  EXPECT_EQ(in[0]->m_other_player, 1);
  EXPECT_EQ(in[1]->m_unit->m_unit_id, arid);
  EXPECT_EQ(in[1]->m_how, NEW_UNIT_CAPTURED);
  EXPECT_EQ(in[1]->m_source_id, cid);
  EXPECT_EQ(in[2]->m_unit->m_unit_id, made->id());
  EXPECT_EQ(in[2]->m_how, 4);
  EXPECT_EQ(in[2]->m_source_id, cid);
  EXPECT_EQ(in[2]->m_other_player, 0);
  for (const NewUnitEvent* e : in) EXPECT_EQ(e->m_player, 0);
  EXPECT_EQ(m_engine->m_stats[0].held_count(BasicId("AR")), 1) << "a captured cargo unit is counted once";

  // The prize's new owner hears of its new cargo.
  bool cargo_update = false;
  for (const GameEvent* e : of_type(m_events, EVENT_UNIT_UPDATE)) {
    const auto* u = static_cast<const UnitUpdateEvent*>(e);
    if (u->m_unit_id == cid && u->m_player == 0 && u->changed(UPDATE_CARGO)) cargo_update = true;
  }
  EXPECT_TRUE(cargo_update);

  // The former owner keeps a spot of its lost city where it stands.
  HardSpot* spot = m_engine->ground_spot_at(city->m_loc, 1);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->m_unit_id, cid);
  EXPECT_EQ(spot->m_owner, 0);
  EXPECT_FALSE(m_engine->any_dirty());
}

TEST_F(CaptureTest, ChangeIntoUnitOnlyWhenItFitsAndTheCapturerIsNotCrippled) {
  struct Case {
    const char* name;
    const char* change_type;
    bool crippled_rule;
    int32_t attacker_hits;
    bool made;
  };
  const Case cases[] = {
      {"fits", "EN", true, 2, true},
      {"crippled under the rule", "EN", true, 1, false},
      {"crippled without the rule", "EN", false, 1, true},
      {"the prize cannot carry it", "TR", false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    m_events.clear();
    rules().m_def_combat_crippled = c.crippled_rule;
    UnitAttack& entry = give_attack("IN", "CI", 'C', kChance);
    entry.change_into = true;
    entry.change_type = BasicId(c.change_type);
    set_up_fight();
    attacker->m_hits = c.attacker_hits;
    const std::size_t units_before = m_engine->m_units.size();
    // A crippled attacker under the rule fights at a lower chance (43); four
    // straight rolls of 30 or less win at either.
    const uint32_t win = find_seed([&] {
      for (int i = 0; i < 4; ++i)
        if (static_cast<int32_t>(mt_random(100)) + 1 > 30) return false;
      return true;
    });
    mt_seed(win);
    EXPECT_EQ(m_engine->capture_attack('C', attacker, city, false, m_events), GE::COMBAT_ATTACKER_GONE);
    EXPECT_EQ(city->m_owner, 0);
    EXPECT_EQ(city->m_cargo.size(), c.made ? 1u : 0u);
    // The capturer went; the change-into unit came only when made.
    EXPECT_EQ(m_engine->m_units.size(), units_before - 1 + (c.made ? 1 : 0));
  }
}

TEST_F(CaptureTest, CapturedProducerLosesEfficiency) {
  struct Case {
    int32_t damage;
    int32_t efficiency;
    bool rule;
    int32_t expected;
  };
  const Case cases[] = {
      {20, 50, true, 40},   // 20 percent of 50
      {20, 3, true, 2},     // the loss rounds to 0 and is raised to 1
      {20, 1, true, 1},     // never below 1
      {100, 80, true, 1},   // all of it: 1 remains
      {0, 50, true, 50},    // no damage percent, no loss
      {20, 50, false, 50},  // the rule is off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("damage " + std::to_string(c.damage) + " efficiency " + std::to_string(c.efficiency));
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    m_events.clear();
    give_attack("IN", "CI", 'C', kChance).damage = c.damage;
    set_up_fight();
    rules().m_def_prod_eff = c.rule;
    city->m_prod_eff = c.efficiency;
    mt_seed(seed_where_attacker(true));
    EXPECT_EQ(m_engine->capture_attack('C', attacker, city, false, m_events), GE::COMBAT_ATTACKER_GONE);
    EXPECT_EQ(city->m_owner, 0);
    EXPECT_EQ(city->m_prod_eff, c.expected);
  }
}

TEST_F(CaptureTest, LostCaptureWritesTheDefendersHitsExceptUnderASiege) {
  for (char letter : {'C', 's'}) {
    SCOPED_TRACE(std::string(1, letter));
    make_engine({{SEAT_LOCAL_HUMAN, "A"}, {SEAT_AI, "B"}});
    m_events.clear();
    give_attack("IN", "CI", letter, kChance);
    set_up_fight();
    const int32_t aid = attacker->id();
    // A loss in which the city was hit at least once.
    const uint32_t seed = find_seed([] {
      const Fight f = replay(kChance, 2, 4, 1, 1);
      return f.attacker_hits == 0 && f.defender_hits < 4;
    });
    mt_seed(seed);
    const Fight fight = replay(kChance, 2, 4, 1, 1);
    mt_seed(seed);
    EXPECT_EQ(m_engine->capture_attack(letter, attacker, city, true, m_events), GE::COMBAT_ATTACKER_GONE);
    EXPECT_FALSE(alive(aid));
    ASSERT_NE(death_of(aid), nullptr);
    EXPECT_EQ(death_of(aid)->m_reason, 1);
    EXPECT_EQ(city->m_owner, 1);
    EXPECT_EQ(city->m_hits, letter == 'C' ? fight.defender_hits : 4);
    EXPECT_EQ(city->m_experience, 2) << "experience for the hits it inflicted";
    bool updated = false;
    for (const GameEvent* e : of_type(m_events, EVENT_UNIT_UPDATE)) {
      const auto* u = static_cast<const UnitUpdateEvent*>(e);
      if (u->m_unit_id == city->id() && u->m_player == 1 && u->changed(UPDATE_EXP_POINTS)) {
        updated = true;
        EXPECT_EQ(u->changed(UPDATE_HITS), letter == 'C');
      }
    }
    EXPECT_TRUE(updated);
    EXPECT_TRUE(arrivals().empty());
  }
}

TEST_F(CaptureTest, SiegeCaptureOfAGarrisonedHostIsASiegeKill) {
  give_attack("IN", "CI", 's', kChance);
  set_up_fight();
  EngineUnit* g1 = place_in("IN", city);
  EngineUnit* g2 = place_in("IN", city);
  const int32_t ids[] = {g1->id(), g2->id()};
  // The siege defender is drawn first; then the infantry fights it with the city's hits.
  const uint32_t seed = find_seed([] {
    mt_random(2);
    return replay(kChance, 2, 4, 1, 1).attacker_hits != 0;
  });
  mt_seed(seed);
  const int32_t result = m_engine->capture_attack('s', attacker, city, true, m_events);
  EXPECT_EQ(result, GE::COMBAT_ATTACKER_LIVES);
  EXPECT_EQ(city->m_owner, 1) << "nothing is captured while a garrison holds";
  EXPECT_EQ(city->m_hits, 4);
  EXPECT_EQ(city->m_cargo.size(), 1u);
  int dead = 0;
  for (int32_t id : ids)
    if (!alive(id)) {
      ++dead;
      EXPECT_EQ(death_of(id)->m_reason, 2);
    }
  EXPECT_EQ(dead, 1);
  EXPECT_TRUE(alive(attacker->id()));
  EXPECT_TRUE(arrivals().empty());
}

TEST_F(CaptureTest, RefusalsChangeNothingAndDrawNothing) {
  give_attack("IN", "CI", 'C', kChance);
  set_up_fight();
  struct Case {
    const char* name;
    char letter;
  };
  for (const Case& c : {Case{"entry letter differs", 's'}, Case{"not a capture letter", 'K'}}) {
    SCOPED_TRACE(c.name);
    m_events.clear();
    mt_seed(5);
    EXPECT_EQ(m_engine->capture_attack(c.letter, attacker, city, true, m_events), GE::COMBAT_NOT_POSSIBLE);
    expect_no_draw(5);
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(city->m_owner, 1);
    EXPECT_TRUE(alive(attacker->id()));
  }
  EXPECT_EQ(m_engine->capture_attack('C', attacker, nullptr, true, m_events), GE::COMBAT_NOT_POSSIBLE);
  EXPECT_EQ(m_engine->capture_attack('C', attacker, attacker, true, m_events), GE::COMBAT_NOT_POSSIBLE);
}

TEST_F(CaptureTest, TransferResetsTheUnitAndClearsItsOrders) {
  EngineUnit* captor = place("IN", 0, MapLoc(3, 3));
  EngineUnit* prize = place("AR", 1, MapLoc(4, 3));
  prize->m_hits = 5;
  prize->m_experience = 7;
  prize->m_experience_level = 1;
  prize->m_moves = 4;
  prize->m_acted = true;
  prize->m_orders.m_list.push_back(std::make_unique<EngineOrder>(ORDER_SENTRY));
  m_engine->capture_unit(captor, prize, m_events);
  EXPECT_EQ(prize->m_owner, 0);
  EXPECT_EQ(prize->m_hits, 5);
  EXPECT_EQ(prize->m_experience, 0);
  EXPECT_EQ(prize->m_experience_level, 0);
  EXPECT_EQ(prize->m_moves, 0);
  EXPECT_TRUE(prize->m_orders.m_list.empty());
  EXPECT_TRUE(prize->m_acted) << "only a type with a range attack is ready to fire again";
  EXPECT_TRUE(alive(captor->id())) << "the transfer alone absorbs nobody";

  // A type with a range attack may act again at once.
  UnitType* ar = m_engine->m_unit_db.find_type(BasicId("AR"));
  ar->range_attacks.push_back(UnitAttack('X', BasicId("IN"), 50));
  EngineUnit* gun = place("AR", 1, MapLoc(5, 3));
  gun->m_acted = true;
  m_engine->capture_unit(captor, gun, m_events);
  EXPECT_FALSE(gun->m_acted);

  // A capital changes its flag by whose capital it was.
  EngineUnit* capital = place("CI", 1, MapLoc(6, 3));
  capital->m_capital_of = 0;
  m_engine->capture_unit(captor, capital, m_events);
  EXPECT_TRUE(capital->m_capital);
  m_engine->capture_unit(place("IN", 1, MapLoc(6, 4)), capital, m_events);
  EXPECT_FALSE(capital->m_capital);
}

TEST_F(CaptureTest, UncapturableCargoDiesAtAnyDepth) {
  // A transport holding a landing craft that holds infantry, and infantry: the
  // captor takes the transport and the landing craft only.
  set_terrain(MapLoc(4, 3), T_SEA);
  give_attack("IN", "TR", 'C', 50);
  give_attack("IN", "LC", 'c', 50);
  EngineUnit* captor = place("IN", 0, MapLoc(3, 3));
  EngineUnit* ship = place("TR", 1, MapLoc(4, 3));
  EngineUnit* craft = place_in("LC", ship);
  EngineUnit* inner = place_in("IN", craft);
  EngineUnit* loose = place_in("IN", ship);
  const int32_t inner_id = inner->id();
  const int32_t loose_id = loose->id();
  EXPECT_FALSE(m_engine->kill_uncapturable_cargo(captor, ship, false, m_events));
  EXPECT_FALSE(alive(inner_id));
  EXPECT_FALSE(alive(loose_id));
  ASSERT_NE(death_of(inner_id), nullptr);
  ASSERT_NE(death_of(loose_id), nullptr);
  EXPECT_EQ(death_of(inner_id)->m_reason, 8);
  EXPECT_EQ(death_of(loose_id)->m_reason, 8);
  ASSERT_EQ(ship->m_cargo.size(), 1u);
  EXPECT_EQ(ship->m_cargo[0], craft);
  EXPECT_TRUE(craft->m_cargo.empty());

  // The unit itself, when the captor cannot take it, dies as a defender.
  EngineUnit* other = place("AR", 1, MapLoc(5, 5));
  const int32_t other_id = other->id();
  EXPECT_TRUE(m_engine->kill_uncapturable_cargo(captor, other, false, m_events));
  EXPECT_EQ(death_of(other_id)->m_reason, 2);
}

TEST_F(CaptureTest, DispatchSendsCaptureLettersHere) {
  give_attack("IN", "CI", 'C', kChance);
  set_up_fight();
  mt_seed(seed_where_attacker(true));
  EXPECT_EQ(m_engine->resolve_attack(attacker, city, true, m_events), GE::COMBAT_ATTACKER_GONE);
  EXPECT_EQ(city->m_owner, 0);
}

}  // namespace
}  // namespace enginetest
