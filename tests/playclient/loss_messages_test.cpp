// Units leaving the game: the messages the player reads and what the client
// keeps of the lost unit afterwards.
#include <gtest/gtest.h>

#include <string>

#include "Source/player_stats.h"
#include "Source/unit_events.h"
#include "playclient/loss_messages.h"
#include "shell/map_view.h"
#include "tests/playclient/client_fixture.h"

namespace {

using namespace pctest;

// Each row puts one death reason through both the text and the animation lookup. DEATH_CAPTURED
// and DEATH_FLAG_HOME share one message, so their text alone does not tell them apart.
TEST(LossTexts, EachReasonHasItsMessageAndOnlyACrashIsAnimated) {
  const struct {
    int32_t reason;
    const char* text;
    bool animated;
  } cases[] = {{DEATH_DISBANDED, "Ann was disbanded.", false},     {DEATH_CRASHED, "Ann crashed...", true},
               {DEATH_CONSUMED, "Ann consumed...", false},         {DEATH_GIVEN_AWAY, "Ann has been given away", false},
               {DEATH_CAPTURED, "Ann was captured.", false},       {DEATH_FLAG_HOME, "Ann was captured.", false},
               {DEATH_DEFENDER_KILLED, "Ann killed...", false}};
  for (const auto& k : cases) {
    EXPECT_EQ(unit_loss_text(k.reason, "Ann"), k.text);
    // Two unequal bools would print only true and false, so the reason is streamed to name the
    // failing row.
    EXPECT_EQ(unit_loss_animated(k.reason), k.animated) << k.reason;
  }
  EXPECT_EQ(enemy_loss_text("Tank"), "Enemy Tank killed...");
  // Enemy losses follow a separate rule: DEATH_DEFENDER_KILLED is animated for an enemy but not in
  // the table for an own unit above.
  for (int32_t r : {DEATH_CARGO_HIT, DEATH_CAPTURED, DEATH_CARRIER_DESTROYED, DEATH_CARRIER_DAMAGED, DEATH_FLAG_HOME})
    EXPECT_FALSE(enemy_loss_animated(r)) << r;
  EXPECT_TRUE(enemy_loss_animated(DEATH_DEFENDER_KILLED));
}

class LossMessages : public ClientFixture {};

TEST_F(LossMessages, AnOwnUnitLeavesTheModelItsHostAndTheQueueWithItsMessage) {
  TestClient& c = make_client();
  // Any loaded type will do, so the two-character id is built from the first one.
  const std::string id = {static_cast<char>(m_units.types.front()->basic_id.FirstChar()),
                          static_cast<char>(m_units.types.front()->basic_id.SecondChar())};
  GameUnit* host = add_unit(id.c_str(), MapLoc(4, 4), 3);
  GameUnit* passenger = add_unit(id.c_str(), MapLoc(4, 4), 3);
  passenger->m_name = "Scout";
  passenger->m_host_id = host->m_unit_id;
  // The carrying link has two ends, the passenger's host id and the host's cargo list, and
  // add_unit is given neither. Both are set by hand, so that an empty cargo afterwards proves the
  // death cleared it.
  host->m_cargo.push_back(passenger->m_unit_id);
  c.requeue_unit(passenger, false);
  // The id is kept because the lookup after the death must not depend on reading the unit.
  const int32_t pid = passenger->m_unit_id;
  c.dispatch_event(std::make_unique<UnitDeathEvent>(0, pid, DEATH_GIVEN_AWAY, "", 1));
  EXPECT_EQ(c.find_unit(pid), nullptr);
  EXPECT_TRUE(host->m_cargo.empty());
  EXPECT_FALSE(c.is_unit_queued(passenger));
  ASSERT_FALSE(g_status_history.empty());
  EXPECT_EQ(g_status_history.back(), "Scout has been given away");
  // An id the model does not hold changes nothing.
  const size_t lines = g_status_history.size();
  // Repeats the id just removed. A crash has its own message, so handling it twice would add a
  // line.
  c.dispatch_event(std::make_unique<UnitDeathEvent>(0, pid, DEATH_CRASHED, "", 1));
  EXPECT_EQ(g_status_history.size(), lines);
}

TEST_F(LossMessages, ASeenEnemyUnitIsCountedAsAKillAndReportedByItsShortName) {
  TestClient& c = make_client();
  c.m_stats = std::make_unique<PlayerStats>();
  const UnitType* t = m_units.types.front();
  const std::string id = {static_cast<char>(t->basic_id.FirstChar()), static_cast<char>(t->basic_id.SecondChar())};
  // The last argument makes player 1 the owner, the same seat whose losses are counted below.
  GameUnit* enemy = add_unit(id.c_str(), MapLoc(6, 6), 3, {}, 1);
  const int32_t eid = enemy->m_unit_id;
  c.dispatch_event(std::make_unique<SightingDeathEvent>(0, eid, DEATH_DEFENDER_KILLED, 0, "Player 1"));
  EXPECT_EQ(c.m_sightings.count(eid), 0u);
  ASSERT_FALSE(g_status_history.empty());
  // A type may have no short name, and adding a null pointer to a std::string is undefined.
  EXPECT_EQ(g_status_history.back(), std::string("Enemy ") + (t->short_name ? t->short_name : "") + " killed...");
  EXPECT_EQ(c.m_stats->destroyed_count(1, t->basic_id), 1);
}

}  // namespace
