// Abdication: the controller appends a computer successor's seat and player
// object; the engine's tables grow to match and the successor takes over the
// abdicating player's units, capital and supply links.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/command.h"
#include "Source/drain_calculator.h"
#include "control/ai_player.h"
#include "control/game_controller.h"
#include "engine/engine_unit.h"
#include "engine/ge.h"
#include "platform/core/library.h"
#include "settings/ai_registry.h"
#include "settings/property_store.h"
#include "settings/terrain_db_file.h"
#include "settings/unit_db_file.h"
#include "settings/util.h"
#include "tests/control/support/scripted_player.h"
#include "tests/engine/support/engine_fixture.h"
#include "tests/support/temp_install.h"
#include "tests/support/small_game.h"

namespace {

using controltest::ScriptedPlayer;

// Seat indices count from zero and double as player numbers in the engine. SetUp adds three local
// seats, 0 to 2, so the first seat appended after them gets index 3.
constexpr int32_t kAbdicating = 1;
constexpr int32_t kPartner = 0;
constexpr int32_t kSuccessor = 3;

// Runs a real controller on a small map with three scripted human seats. A test registers AI
// entries, calls play_until_abdication, then compares controller, configuration and engine with
// what the fixture noted just before the abdication.
class SuccessorSeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_screen_services(&m_screen);
    GameConfig& config = m_controller.m_config;
    ASSERT_TRUE(testsupport::configure_small_game(config, 30, 20, 9));
    config.m_rules.m_def_anihilation_vc = true;
    testsupport::add_local_seats(config, 3);
    // The three handicaps and the two colors all differ from one another, so a successor that got
    // one field's value in another's place would fail the comparisons.
    PlayerConfig& ann = *config.m_players[kAbdicating];
    ann.m_name = "Ann";
    ann.m_password = "hers";
    ann.m_prod_handicap = 3;
    ann.m_combat_handicap = 4;
    ann.m_neutral_handicap = 5;
    ann.m_primary_color = {10, 20, 30};
    ann.m_secondary_color = {40, 50, 60};
    ann.m_excluded_types = {BasicId("FG")};

    plat::set_plugin_directory(QUORVALE_TEST_AI_PLUGIN_DIR);
    // This is the name by which the successor's AI is looked up in the registry; the tests decide
    // whether an entry with that name exists.
    set_string_property(PROP_295, "Successor AI");
    m_seat.assign(3, nullptr);
    // Only local human seats get a scripted object. Returning null for other types leaves them to
    // the controller, and also keeps index 3 of the successor out of m_seat, which has just three
    // slots.
    m_controller.set_seat_factory([this](const PlayerConfig& seat) -> std::unique_ptr<PlayerInterface> {
      if (seat.m_seat_type != SEAT_LOCAL_HUMAN) return nullptr;
      auto object = std::make_unique<ScriptedPlayer>(seat.m_seat_index);
      m_seat[static_cast<std::size_t>(seat.m_seat_index)] = object.get();
      return object;
    });
  }
  // The game is shut down first, while the screen services and plug-in directory it ran with are
  // still set. The property and the directory are process-wide, so they are reset to keep them
  // from reaching other tests.
  void TearDown() override {
    m_controller.shut_down_game(true);
    set_string_property(PROP_295, nullptr);
    plat::set_plugin_directory("");
    set_screen_services(nullptr);
  }

  // Entries are appended, so the order of the calls fixes the index that a seat's m_ai_index
  // refers to.
  void register_ai(const char* ai_name, const char* dll) {
    auto* entry = new AIRegistryEntry;
    replace_string(entry->ai_name, ai_name);
    replace_string(entry->dll_name, dll);
    m_controller.m_config.m_ai_registry.entries.push_back(entry);
  }

  // Seat 1 abdicates on its first turn. Before that, a capital and a supply
  // link with seat 0 are set up, and what seat 1 owns is noted.
  void play_until_abdication() {
    // Starting the game runs the seat factory, which fills m_seat; the scripts below can't be
    // attached earlier. A failed ASSERT here leaves only this helper, hence the HasFatalFailure
    // check in the callers.
    ASSERT_EQ(m_controller.start_game(), 0);
    ASSERT_NE(m_seat[kAbdicating], nullptr);
    m_seat[0]->on_turn({ScriptedPlayer::end_turn()});
    m_seat[2]->on_turn({ScriptedPlayer::end_turn()});
    // The step reads and changes engine state, so it holds the game mutex throughout. It uses
    // EXPECT because ASSERT can't be used in a lambda that returns a value.
    m_seat[kAbdicating]->on_turn({[this](int32_t seat) {
      NamedMutex& game = m_controller.m_player_manager->game_mutex();
      EXPECT_EQ(game.wait(INFINITE), WAIT_OBJECT_0);
      RRGE& engine = *m_controller.m_engine;
      for (const auto& [id, unit] : engine.m_units)
        if (unit && unit->m_owner == kAbdicating) {
          m_owned.push_back(id);
          // The first city without a host is taken; once m_capital is set, the test for a negative
          // value keeps later cities from replacing it.
          if (!unit->m_my_host && m_capital < 0 && unit->m_type_info && unit->m_type_info->is_city_type)
            m_capital = id;
        }
      if (m_capital >= 0) {
        // Any earlier capital of this player is cleared first, so that exactly one unit carries
        // the mark when the seat changes hands.
        for (const auto& [id, unit] : engine.m_units)
          if (unit && unit->m_capital_of == kAbdicating) {
            unit->m_capital = false;
            unit->m_capital_of = -1;
          }
        EngineUnit* capital = engine.find_unit(m_capital);
        capital->m_capital = true;
        capital->m_capital_of = kAbdicating;
      }
      engine.add_supply_link(kPartner, kAbdicating);
      // Read after the capital and link have been changed, so these are the figures the successor
      // should inherit.
      m_cost_before = engine.m_dcalc[kAbdicating]->m_cost_rt;
      m_score_before = engine.m_scores[kAbdicating];
      // Released before the command is returned, so the mutex is not still held by this step when
      // the abdication is carried out.
      game.release();
      return std::make_unique<Command>(CMD_ABDICATE, seat);
    }});
    // Play begins only once all three seats have their scripts, since a turn may start at once.
    m_controller.begin_play();
    ASSERT_TRUE(m_seat[kAbdicating]->wait_for([](const ScriptedPlayer& p) { return !p.script_results().empty(); }));
    m_seat[kAbdicating]->join_scripts();
    // Exactly one result, and it is 0: the abdication was the only command sent and it was
    // accepted.
    ASSERT_EQ(m_seat[kAbdicating]->script_results(), std::vector<int>{0});
  }

  // Members are destroyed in reverse order, so the controller goes before the screen services and
  // the temporary install.
  testsupport::TempInstall m_install;
  enginetest::RecordingScreenServices m_screen;
  GameController m_controller;
  // Not owned: the factory hands each object to the controller, and these pointers are replaced at
  // each start of a game.
  std::vector<ScriptedPlayer*> m_seat;
  std::vector<int32_t> m_owned;
  // Stays -1 if the player has no suitable city.
  int32_t m_capital = -1;
  int32_t m_cost_before = 0;
  int32_t m_score_before = 0;
};

TEST_F(SuccessorSeatTest, AComputerSuccessorTakesTheSeatAfterAllOthersWithTheAbdicatingPlayersGame) {
  // The refusing plug-in is registered first, at index 0. Picking the first entry instead of the
  // one with the matching name would therefore fail, as the seat must end with index 1.
  register_ai("Other AI", "TestAiRefuses.dll");
  register_ai("Successor AI", "TestAiComplete.dll");
  play_until_abdication();
  if (HasFatalFailure()) return;
  // Play goes on after the abdication, so the game stays locked while its state is compared.
  m_controller.lock_game();
  const RRGE& engine = *m_controller.m_engine;
  const GameConfig& config = m_controller.m_config;

  // The seat, named after the abdicating player, keeps her settings.
  ASSERT_EQ(config.m_players.size(), 4u);
  const PlayerConfig& successor = *config.m_players[kSuccessor];
  EXPECT_EQ(successor.m_seat_index, kSuccessor);
  EXPECT_EQ(successor.m_seat_type, SEAT_AI);
  EXPECT_STREQ(successor.m_name.get(), "Ann's Successor");
  EXPECT_STREQ(successor.m_password.get(), "hers");
  EXPECT_EQ(successor.m_ai_index, 1);
  EXPECT_TRUE(successor.m_ai_script_folder.is_null());
  EXPECT_TRUE(successor.m_ai_script_file.is_null());
  const PlayerConfig& ann = *config.m_players[kAbdicating];
  EXPECT_EQ(successor.m_prod_handicap, ann.m_prod_handicap);
  EXPECT_EQ(successor.m_combat_handicap, ann.m_combat_handicap);
  EXPECT_EQ(successor.m_neutral_handicap, ann.m_neutral_handicap);
  EXPECT_EQ(successor.m_buy_points, ann.m_buy_points);
  EXPECT_EQ(successor.m_start_cities, ann.m_start_cities);
  EXPECT_EQ(successor.m_primary_color, ann.m_primary_color);
  EXPECT_EQ(successor.m_secondary_color, ann.m_secondary_color);
  EXPECT_EQ(successor.m_excluded_types, ann.m_excluded_types);

  // One player object more, the manager's and the controller's the same.
  ASSERT_EQ(m_controller.m_players.size(), 4u);
  EXPECT_NE(dynamic_cast<AIPlayer*>(m_controller.m_players[kSuccessor].get()), nullptr);
  EXPECT_EQ(m_controller.m_player_manager->m_player_count, 4);
  for (std::size_t seat = 0; seat < 4; ++seat)
    EXPECT_EQ(m_controller.m_player_manager->player(static_cast<int32_t>(seat)), m_controller.m_players[seat].get());

  // Every per-player table of the engine has four elements.
  EXPECT_EQ(engine.m_total_players, 4);
  EXPECT_EQ(engine.m_dcalc.size(), 4u);
  EXPECT_EQ(engine.m_view_grids.size(), 4u);
  EXPECT_EQ(engine.m_in_play.size(), 4u);
  EXPECT_EQ(engine.m_stats.size(), 4u);
  EXPECT_EQ(engine.m_to_place.size(), 4u);
  EXPECT_EQ(engine.m_gifts_sent.size(), 4u);
  EXPECT_EQ(engine.m_hardspot_maps.size(), 4u);
  EXPECT_EQ(engine.m_new_sightings.size(), 4u);

  // The units, the capital and the score are the successor's.
  ASSERT_FALSE(m_owned.empty());
  for (int32_t id : m_owned) {
    const auto it = engine.m_units.find(id);
    ASSERT_NE(it, engine.m_units.end());
    EXPECT_EQ(it->second->m_owner, kSuccessor) << "unit " << id;
  }
  // Covers units that were not in m_owned too, such as any gained after the list was made.
  for (const auto& [id, unit] : engine.m_units) EXPECT_NE(unit->m_owner, kAbdicating) << "unit " << id;
  ASSERT_GE(m_capital, 0);
  const EngineUnit& capital = *engine.m_units.at(m_capital);
  EXPECT_TRUE(capital.m_capital);
  EXPECT_EQ(capital.m_capital_of, kSuccessor);
  // The score is moved, not copied: the successor has the old figure and the abdicating player is
  // left with 0.
  EXPECT_EQ(engine.m_scores.at(kSuccessor), m_score_before);
  EXPECT_EQ(engine.m_scores.at(kAbdicating), 0);

  // The supply link is one link, now between the partner and the successor:
  // listed by those two calculators only, and the drain moved with the units.
  ASSERT_EQ(engine.m_supply_pairs.size(), 1u);
  const AllySupplyLink* link = engine.m_supply_pairs[0].get();
  // Either end may be stored first, so (0, 3) and (3, 0) both pass.
  EXPECT_EQ(std::min(link->m_player_a, link->m_player_b), kPartner);
  EXPECT_EQ(std::max(link->m_player_a, link->m_player_b), kSuccessor);
  // Collected in calculator order, with repeats kept. A link still listed by the abdicating player
  // would give {0, 1, 3}, and one listed twice by the partner {0, 0, 3}.
  std::vector<int32_t> listing;
  for (const auto& calc : engine.m_dcalc)
    for (const AllySupplyLink* listed : calc->m_links)
      if (listed == link) listing.push_back(calc->m_player);
  EXPECT_EQ(listing, (std::vector<int32_t>{kPartner, kSuccessor}));
  EXPECT_EQ(engine.m_dcalc[kAbdicating]->m_cost_rt, 0);
  EXPECT_EQ(engine.m_dcalc[kSuccessor]->m_cost_rt, m_cost_before);
  m_controller.unlock_game();
}

TEST_F(SuccessorSeatTest, ASuccessorWhosePlayerCannotBeBuiltSitsInAClosedSeatAndTheGameGoesOn) {
  // No registry entry has the name, then one whose plug-in refuses the seat.
  for (const char* dll : {static_cast<const char*>(nullptr), "TestAiRefuses.dll"}) {
    SCOPED_TRACE(dll ? dll : "no entry");
    m_controller.m_config.m_ai_registry.clear();
    if (dll) register_ai("Successor AI", dll);
    // With no name of her own, the successor's name is built from the seat's position counted from
    // one: index 1 gives "Player Position # 2".
    m_controller.m_config.m_players[kAbdicating]->m_name.clear();
    // Both are filled by the script step and would otherwise carry ids over from the first pass; a
    // leftover m_capital would also stop the search for a new one.
    m_owned.clear();
    m_capital = -1;
    play_until_abdication();
    if (HasFatalFailure()) return;
    // The closed seat is out of play: the game comes round to seat 0 again.
    ASSERT_TRUE(m_seat[0]->wait_for([](const ScriptedPlayer& p) { return p.count("start_turn") >= 2; }));
    m_controller.lock_game();
    ASSERT_EQ(m_controller.m_config.m_players.size(), 4u);
    const PlayerConfig& successor = *m_controller.m_config.m_players[kSuccessor];
    EXPECT_EQ(successor.m_seat_type, SEAT_CLOSED);
    EXPECT_STREQ(successor.m_name.get(), "Player Position # 2's Successor");
    ASSERT_EQ(m_controller.m_players.size(), 4u);
    auto* closed = dynamic_cast<ClosedSeatPlayer*>(m_controller.m_players[kSuccessor].get());
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->m_send_command, send_command_closed);
    EXPECT_EQ(m_controller.m_player_manager->player(kSuccessor), closed);
    EXPECT_EQ(m_controller.m_engine->m_total_players, 4);
    // Neither seat is in play, yet the units still change owner, as the loop below checks.
    EXPECT_EQ(m_controller.m_engine->m_in_play[kSuccessor], 0);
    EXPECT_EQ(m_controller.m_engine->m_in_play[kAbdicating], 0);
    for (int32_t id : m_owned) EXPECT_EQ(m_controller.m_engine->m_units.at(id)->m_owner, kSuccessor);
    // Unlocked before the joins, so that scripts still running are not waited for with the game
    // locked.
    m_controller.unlock_game();
    m_seat[0]->join_scripts();
    m_seat[2]->join_scripts();
    m_controller.shut_down_game(false);
    // Drops the appended seat, so that the next pass starts with three again and its successor
    // lands at index 3, not 4.
    m_controller.m_config.m_players.resize(3);
  }
}

TEST_F(SuccessorSeatTest, NoGameNoSuccessor) {
  // SetUp has configured three seats but no game was started, so the call must leave the
  // configuration alone and create no player object.
  m_controller.add_successor(kAbdicating);
  EXPECT_EQ(m_controller.m_config.m_players.size(), 3u);
  EXPECT_TRUE(m_controller.m_players.empty());
}

}  // namespace
