// The first game as a keen new player plays it: the shipped "All Default"
// set-up kept as it is, the cities told to make their first type, and each
// turn the units offered sent out by the arrow keys, towards the nearest enemy
// seen or, none seen yet, the far side of the map; a unit beside an enemy
// attacks it through the information window's pad. On most of the seeds it
// plays, the player sees the computer's units and a battle is fought within
// sixty turns.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_loop.h"
#include "platform/gui/synthetic_input.h"
#include "platform/gui/window.h"
#include "playclient/game_play_client.h"
#include "playclient/info_window.h"
#include "setup/game_setup_client.h"
#include "shell/map_draw.h"
#include "shell/program.h"
#include "tests/journeys/journey.h"
#include "tests/journeys/play_steps.h"
#include "tests/support/temp_install.h"

extern char** environ;

namespace {

using namespace plat;
using journeys::attack;
using journeys::distance;
using journeys::kDirectionKeys;
using journeys::Journey;
using journeys::mover;
using journeys::my_quiet_turn;
using journeys::play_client;
using journeys::quarry;
using journeys::square_centre;
using journeys::step_from;

constexpr int kTurns = 60;

class Seeded {
 public:
  explicit Seeded(int seed) { ::setenv("QUORVALE_SEED", std::to_string(seed).c_str(), 1); }
  ~Seeded() { ::unsetenv("QUORVALE_SEED"); }
};

// What the game showed the player, for the checks at the end.
struct Met {
  int last_turn = 0;
  int seen_turn = -1;    // the first turn an enemy unit or city was in sight
  int battle_turn = -1;  // the first turn a battle was fought, by either side
  int attacks = 0;
};

// A unit of the computer: a city it owns or, since the sightings of the
// shipped set-up name no owners, any unit seen that is no city (the cities
// nobody owns are the only units the computer does not command).
bool is_enemy(const GameUnit* u) {
  if (!u || u->m_owner == play_client()->player()) return false;
  if (u->m_owner >= 0) return true;
  return u->m_type_rec && !u->m_type_rec->is_city_type;
}

bool enemy_in_sight() {
  for (const auto& [id, seen] : play_client()->m_sightings)
    if (is_enemy(seen.get())) return true;
  return false;
}

// The directions that bring the unit nearer its goal, best first; sideways
// ones after them, to go round water.
std::vector<int> ways_towards(const GameUnit& u, MapLoc goal) {
  std::vector<std::pair<int, int>> ranked;
  const int now = distance(u.m_loc, goal);
  for (int d = 0; d < 8; ++d) {
    MapLoc next = u.m_loc;
    if (!step_from(next, d) || play_client()->top_unit_at(next)) continue;
    const int then = distance(next, goal);
    if (then <= now) ranked.push_back({then == now ? 1000 + then : then, d});
  }
  std::sort(ranked.begin(), ranked.end());
  std::vector<int> ways;
  for (const auto& r : ranked) ways.push_back(r.second);
  return ways;
}

// One step by an arrow key towards the unit's goal; false when none went.
bool step_towards(GameUnit& u) {
  const int32_t id = u.m_unit_id;
  const MapLoc at = u.m_loc;
  for (int d : ways_towards(u, quarry(u, is_enemy))) {
    simulate_key(g_main_window, kDirectionKeys[d]);
    journeys::settle();
    const GameUnit* moved = play_client()->find_unit(id);
    if (!moved || moved->m_loc != at) return true;
    if (play_client()->current_unit() != moved) return false;
  }
  return false;
}

int enemy_beside(const GameUnit& u) {
  if (!u.m_type_rec || u.m_type_rec->move_attacks.empty()) return -1;
  for (int d = 0; d < 8; ++d) {
    MapLoc target = u.m_loc;
    if (step_from(target, d) && is_enemy(play_client()->top_unit_at(target))) return d;
  }
  return -1;
}

// The units offered this turn, a handful of them: each attacks an enemy
// beside it or goes a few steps towards its goal; one with nowhere to go
// is passed over (the space bar).
void send_units_out(Journey& j, Met& m) {
  for (int k = 0; k < 6; ++k) {
    for (int passed = 0; passed < 6 && !mover() && play_client()->current_unit(); ++passed) {
      simulate_key(g_main_window, VK_SPACE);
      journeys::settle();
    }
    GameUnit* u = mover();
    if (!u) return;
    const int32_t id = u->m_unit_id;
    for (int steps = 0; steps < 4; ++steps) {
      GameUnit* now = mover();
      if (!now || now->m_unit_id != id) break;
      if (const int d = enemy_beside(*now); d >= 0) {
        ++m.attacks;
        if (attack(j, *now, d) && m.battle_turn < 0) m.battle_turn = play_client()->m_turn;
        break;
      }
      if (!step_towards(*now)) {
        if (mover() == now) simulate_key(g_main_window, VK_SPACE);
        journeys::settle();
        break;
      }
    }
    if (m.seen_turn < 0 && enemy_in_sight()) m.seen_turn = play_client()->m_turn;
  }
}

// What the turn start brought: enemies in sight, battles of the computer's
// turn in the combat reports.
void note_turn(Met& m) {
  GamePlayClient* c = play_client();
  if (m.seen_turn < 0 && enemy_in_sight()) m.seen_turn = c->m_turn;
  if (m.battle_turn < 0 && !c->m_combat_reports.empty()) m.battle_turn = c->m_turn;
}

// Where a seed's game writes what it saw, for the journey that plays the
// seeds; unset, the seed's game is not run on its own.
constexpr const char* kReportVariable = "FIRST_BATTLE_REPORT";
constexpr int kSeeds[] = {1, 2, 3, 4, 5};

class FirstBattleSeed : public ::testing::TestWithParam<int> {};

TEST_P(FirstBattleSeed, OneGame) {
  const char* report = std::getenv(kReportVariable);
  if (!report || !*report) GTEST_SKIP() << "runs as one game of the first battle's journey";
  Seeded seeded(GetParam());
  Journey j("first_battle_" + std::to_string(GetParam()));
  j.answer_boxes(IDYES);
  journeys::answer_turn_questions(j);
  Met m;
  journeys::start_at_main_menu(j, [] { journeys::choose_menu_item(106); });  // Setup New Game
  j.step("setup", journeys::setup_screen_idle,
         [] { simulate_click(dialog_item(GameSetupClient::instance()->dialog(), 1212)); });  // Begin Play
  for (int t = 1; t <= kTurns; ++t)
    j.step("turn_" + std::to_string(t),
           [&] { return m.battle_turn >= 0 || (my_quiet_turn() && play_client()->m_turn > m.last_turn); },
           [&] {
             if (m.battle_turn >= 0) return;
             note_turn(m);
             if (m.battle_turn < 0) send_units_out(j, m);
             note_turn(m);
             if (m.seen_turn == play_client()->m_turn) j.picture(g_main_window, "enemy_seen.png");
             if (m.battle_turn == play_client()->m_turn) j.picture(g_main_window, "battle.png");
             m.last_turn = play_client()->m_turn;
             if (m.battle_turn < 0) journeys::end_turn();
           },
           120000);
  ASSERT_TRUE(j.run(540000)) << j.failure();
  testsupport::write_file(report, std::to_string(m.last_turn) + " " + std::to_string(m.seen_turn) + " " +
                                      std::to_string(m.battle_turn) + " " + std::to_string(m.attacks));
}

INSTANTIATE_TEST_SUITE_P(FirstBattleSeed, FirstBattleSeed, ::testing::ValuesIn(kSeeds));

// Each seed's game in a program of its own, on fresh per-user folders; on
// most of them the sides meet and fight within sixty turns.
TEST(FirstBattle, TheSidesMeetAndFightWithinSixtyTurnsOnMostSeeds) {
  if (std::getenv(kReportVariable)) GTEST_SKIP();
  testsupport::TempDir dir;
  int met = 0, fought = 0;
  std::string seen;
  for (std::size_t i = 0; i < std::size(kSeeds); ++i) {
    const std::string report = dir.file("seed_" + std::to_string(kSeeds[i]) + ".txt");
    const std::string variable = std::string(kReportVariable) + "=" + report;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::string filter = "--gtest_filter=FirstBattleSeed/FirstBattleSeed.OneGame/" + std::to_string(i);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, exe, nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game of seed " << kSeeds[i] << " failed";
    int turns = -1, seen_turn = -1, battle_turn = -1, attacks = 0;
    const std::string text = testsupport::read_file(report);
    std::sscanf(text.c_str(), "%d %d %d %d", &turns, &seen_turn, &battle_turn, &attacks);
    // A battle is a meeting too, also one the computer began out of sight.
    if (seen_turn >= 1 || battle_turn >= 1) ++met;
    if (battle_turn >= 1) ++fought;
    seen += "seed " + std::to_string(kSeeds[i]) + ": turns " + std::to_string(turns) + ", enemy seen in turn " +
            std::to_string(seen_turn) + ", battle in turn " + std::to_string(battle_turn) + "; ";
  }
  const int most = static_cast<int>(std::size(kSeeds)) / 2 + 1;
  EXPECT_GE(met, most) << seen;
  EXPECT_GE(fought, most) << seen;
  std::printf("%s\n", seen.c_str());
}

}  // namespace
