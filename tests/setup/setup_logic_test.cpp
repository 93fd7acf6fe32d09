// The set-up screen's logic without windows: the game summary line by line,
// computer-player names, seat rows, chat wrapping and library display names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/game_controller.h"
#include "engine/game_config.h"
#include "settings/ai_registry.h"
#include "settings/util.h"
#include "setup/game_setup_client.h"
#include "setup/game_summary.h"
#include "setup/setup_lists.h"

namespace {

// Checks the text and decisions behind the set-up screen by calling its functions directly, with
// no window open. Most tests fill a GameConfig or a seat list, call one function and compare
// strings, and some also check that the call corrected the configuration it was given. The seat
// helper supplies seats throughout and leaves the name null when none is passed, which is how a
// computer player or an open seat begins. The default-name list and the marked seat outlive a
// single call, so the tests that use them set or reset them.
std::unique_ptr<PlayerConfig> seat(int index, SeatType type, const char* name) {
  auto s = std::make_unique<PlayerConfig>();
  s->m_seat_index = index;
  s->m_seat_type = type;
  if (name) s->m_name = name;
  return s;
}

// A map-file game with two seats, clocks, weather systems and three victory conditions.
void fixture(GameConfig& c, SeatList& seats) {
  // Fields not set here keep their GameConfig defaults, and the "not allowed" lines of the
  // expected summary, such as the one for mine rules, rest on those defaults. A changed default
  // therefore breaks the exact comparison.
  RulesRecord& r = c.m_rules;
  r.m_oppo_type = 2;
  r.m_style = 2;
  r.m_def_exp_mode = 3;
  r.m_def_sight_rule = 3;
  r.m_def_bp_placement_type = 2;
  r.m_def_city_sel_process = 2;
  r.m_def_prod_cont = true;
  r.m_def_ovl_resource = 3;
  r.m_def_ovl_road = true;
  r.m_def_weather_sel = 2;
  r.m_def_weather_intensity = 40;
  r.m_def_weather_radius = 6;
  r.m_def_combat_digin = true;
  r.m_def_gift_allow = true;
  r.m_def_koth_vc = true;
  r.m_def_koth_vc_size = 8;
  r.m_def_koth_vc_points = 2;
  r.m_def_city_owned_vc = true;
  r.m_def_city_owned_vc_per = 75;
  // One turn here and three turns below cover both wordings, "for 1 turn" and "for 3 turns".
  r.m_def_city_owned_vc_turns = 1;
  r.m_def_fp_total_raise_vc = true;
  r.m_def_fp_total_raise_vc_eff = 2000;
  r.m_def_fp_total_raise_vc_turns = 3;
  r.m_use_clocks = true;
  r.m_use_per_player_time = true;
  r.m_time_per_player = 300;
  r.m_time_save_each_turn = true;
  r.m_turn_one_bonus = 60;
  c.m_def_ally_spot = true;
  c.m_record_game = true;
  c.m_def_map_width = 40;
  // With a random height the summary prints the range instead of one number, so the size reads "40
  // x (20 ~ 30)".
  c.m_def_map_height_rand = true;
  c.m_def_map_height_rand_low = 20;
  c.m_def_map_height_rand_high = 30;
  c.m_def_map_v_wrap = true;
  c.m_def_city_override = true;
  c.m_def_num_cities = 12;
  c.m_def_city_base_eff = 100;
  c.m_def_city_var_eff = 20;
  c.m_def_city_spec_per = 10;
  replace_string(c.m_unit_db.db_name, "Veldmark");
  replace_string(c.m_terr_db.db_name, "Plains");
  c.m_def_up_dll = "Plugins\\Placer.dll";
  // The seats go in against their index order. The summary must still list Ann, index 0, as
  // position 1 and the computer player, index 1, as position 2.
  seats.push_back(seat(1, SEAT_AI, nullptr));
  seats.push_back(seat(0, SEAT_PBEM_HUMAN, "Ann"));
}

TEST(GameSummary, IsExactForAFixtureConfiguration) {
  GameConfig c;
  SeatList seats;
  fixture(c, seats);
  const std::string sep(91, '-');
  const std::string expected = sep + "\r\n" +
      "PBEM Game Summary:\r\n" + sep + "\r\n" +
      "2 Remote Players Connected\r\n"
      "\r\n******* NO LOCAL PLAYER ******\r\n\r\n"
      "2 Players:\r\n"
      "Position # 1 : Type - Human Name - Ann \r\n"
      "Position # 2 : Type - Computer Name - Unknown (ACTIVE)\r\n"
      "\r\n" + sep + "\r\n" +
      "Game will be recorded.\r\n"
      "Exploration Mode: Terrain and City-Types Visible (as Neutrals)\r\n" + sep + "\r\n" +
      "Map File: 40 x (20 ~ 30)  -  N-S Wrap\r\n"
      "Will replace cities on the map\r\n"
      "12 cities\r\n"
      "     Base Efficiency: 100, Eff Variance: 20, Special Percentage: 10\r\n"
      "Unit Database: Veldmark\r\n"
      "Terrain Database: Plains\r\n" + sep + "\r\n" +
      "Victory Conditions:\r\n"
      "King of the Hill Game -- 8 locations, 2 points per turn controlled.\r\n"
      "   *** Win if player controls 75% of all cities for 1 turn\r\n"
      "   *** Win if player's total production efficiency is at least 2000 for 3 turns\r\n" + sep + "\r\n" +
      "Option Details:\r\n"
      "   *** All Opponent Unit Names Revealed\r\n"
      "   *** Purchased units placed in cities only.\r\n"
      "   *** Spiral city selection.\r\n"
      "   *** Continued production rule allowed\r\n"
      "   *** Special types production rule not allowed\r\n"
      "   *** Production efficiencies not allowed\r\n"
      "   *** Resource drain rules not allowed\r\n"
      "   *** Supply unit rules not allowed\r\n"
      "   *** Unlimited Resources.\r\n"
      "   *** Road rules allowed\r\n"
      "   *** Mine rules not allowed\r\n"
      "   *** Nuke attacks create wasteland is not allowed\r\n"
      "   *** System based weather.\r\n"
      "   *** Weather Intensity: 40\r\n"
      "   *** Weather System Radius: 6\r\n"
      "   *** Crippled movement is off\r\n"
      "   *** Unit readiness rules not allowed\r\n"
      "   *** Unit experience rules not allowed\r\n"
      "   *** Unit dig-in rules allowed\r\n"
      "   *** Unit defensive fire rules not allowed\r\n"
      "   *** Crippled combat effects are off\r\n"
      "   *** Unit repair rules not allowed\r\n"
      "   *** Gifting is allowed\r\n"
      "   *** Sight treaties are allowed\r\n"
      "   *** Stack treaties are not allowed\r\n"
      "   *** Supply treaties are not allowed\r\n"
      "   *** Reveal treaties are not allowed\r\n"
      "   *** Explore treaties are not allowed\r\n"
      "   *** Teams are not allowed\r\n"
      "   *** Breaking treaties is not allowed\r\n"
      "Game will have a clock with 300 seconds per turn\r\n"
      "Unused time will carry over.\r\n"
      "60 extra seconds for turn one\r\n"
      "\r\nExternal Unit Placement DLL: Placer\r\n";
  // The 2 is the count of remote players in the first line. The 1 is the zero-based index of the
  // active seat, so "(ACTIVE)" stands at position 2. Neither seat is a local human, which brings
  // out the "NO LOCAL PLAYER" banner.
  EXPECT_EQ(build_game_summary(c, seats, 2, 1), expected);
}

TEST(GameSummary, ModeFiftyOneSeatsRandomMapAndLibraries) {
  GameConfig c;
  SeatList seats;
  c.m_rules.m_oppo_type = 0;
  c.m_rules.m_style = 1;
  c.m_def_wb_ci_rand = true;
  c.m_def_wb_lw = 35;
  c.m_def_wb_dll = "C:\\Games\\Builders\\MyBuild.DLL";
  // Seat 0 is the local human and the other fifty are computer players, one seat more than the
  // summary lists.
  for (int i = 0; i < 51; ++i) seats.push_back(seat(i, i ? SEAT_AI : SEAT_LOCAL_HUMAN, i ? nullptr : "Ann"));
  // An active seat of -1 matches no seat, so no line may carry "(ACTIVE)". The title checked next
  // starts at offset 93, after 91 dashes and the two characters of the line end.
  const std::string s = build_game_summary(c, seats, 0, -1);
  // Mode 0 is a solitaire game and is put right.
  EXPECT_EQ(s.substr(93, 25), "Solitaire Game Summary:\r\n");
  // Building the summary writes to the configuration passed in, so a caller's mode can change from
  // 0 to 1.
  EXPECT_EQ(c.m_rules.m_oppo_type, 1);
  EXPECT_NE(s.find("Position # 50 : Type - Computer Name - Unknown \r\n(1 additonal players not listed)\r\n"),
            std::string::npos);
  EXPECT_EQ(s.find("Position # 51"), std::string::npos);
  EXPECT_EQ(s.find("(ACTIVE)"), std::string::npos);
  EXPECT_EQ(s.find("NO LOCAL PLAYER"), std::string::npos);
  EXPECT_NE(s.find("Random map details:\r\nExternal Map Making DLL: MyBuild\r\n\r\n"
                   "Continents to Islands: ?\r\nFlat to Mountanous: 0\r\n"),
            std::string::npos);
  EXPECT_NE(s.find("Land to Water: 35\r\n"), std::string::npos);
  EXPECT_NE(s.find("External Unit Placement DLL: None\r\n"), std::string::npos);
  // Fifty seats are exactly the limit, so the closing line about unlisted players must go. The
  // search word has to be spelled as in the text found above, or this check would pass whatever
  // was printed.
  seats.pop_back();
  EXPECT_EQ(build_game_summary(c, seats, 0, -1).find("additonal"), std::string::npos);
}

// The name is what lies between the last slash of either kind and the extension, whose case
// doesn't matter. Without an extension, or with nothing before it, the result is empty, and null
// is accepted too.
TEST(GameSummary, LibraryDisplayNames) {
  EXPECT_EQ(ai_dll_display_name("Plugins/Sub\\MyBuild.DLL"), "MyBuild");
  EXPECT_EQ(ai_dll_display_name("abc.dll"), "abc");
  EXPECT_EQ(ai_dll_display_name(".dll"), "");
  EXPECT_EQ(ai_dll_display_name("abc"), "");
  EXPECT_EQ(ai_dll_display_name(nullptr), "");
}

TEST(ComputerNames, SeatsAreNamedInListOrderThenTheListWraps) {
  // The position in the default-name list is shared by the whole program, so it must be set back
  // before exact names can be expected.
  reset_default_ai_names();
  GameController controller;
  GameSetupClient setup(&controller);
  // Seats are added from index 7 down to 0, yet the names must follow the index: commit_seats puts
  // the players in seat order, with the first name on seat 0. The list has seven names, so the
  // eighth computer player gets the first one again.
  for (int i = 7; i >= 0; --i) setup.seats().push_back(seat(i, SEAT_AI, nullptr));
  setup.seats().push_back(seat(8, SEAT_LOCAL_HUMAN, "Ann"));
  setup.commit_seats();
  const auto& players = controller.m_config.m_players;
  ASSERT_EQ(players.size(), 9u);
  const char* names[] = {"Marshal Quint", "Captain Orrel", "Sergeant Bask", "Old Tamsin",
                         "Corporal Fenn", "Dunmore",       "Ashby",         "Marshal Quint"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(players[i]->m_seat_index, i);
    EXPECT_STREQ(players[i]->m_name.get(), names[i]) << i;
  }
  EXPECT_STREQ(players[8]->m_name.get(), "Ann");
  EXPECT_TRUE(setup.seats().empty());
  // Back on the screen, the computer seats lose their names; the next start goes on.
  setup.restore_seats();
  ASSERT_EQ(setup.seats().size(), 9u);
  EXPECT_EQ(setup.seats()[0]->m_name.get(), nullptr);
  EXPECT_STREQ(setup.seats()[8]->m_name.get(), "Ann");
  // Eight names were taken from a list of seven, so the next is the second entry, "Captain Orrel".
  // A list that restarted with each commit would give "Marshal Quint" again.
  setup.commit_seats();
  EXPECT_STREQ(controller.m_config.m_players[0]->m_name.get(), "Captain Orrel");
}

TEST(SeatRows, ColumnsFollowTheSeatKind) {
  GameConfig c;
  auto* entry = new AIRegistryEntry;
  replace_string(entry->ai_name, "Brannock");
  c.m_ai_registry.entries.push_back(entry);
  struct Case {
    SeatType type;
    // Index into the registry entries; -1 means no entry, and a computer seat then shows "Unknown"
    // as its kind.
    int ai;
    const char* name;
    const char* kind;
    // Expected fourth column. The seat's own name appears only for humans: a nameless one reads
    // "Open", a computer seat "Computer", and a closed seat "None" even though it is named "X".
    const char* shown;
  };
  const Case cases[] = {
      {SEAT_LOCAL_HUMAN, -1, "Ann", "Human - Local", "Ann"}, {SEAT_PBEM_HUMAN, -1, nullptr, "Human via PBEM", "Open"},
      {SEAT_REMOTE_HUMAN, -1, "Bo", "Human via Network", "Bo"}, {SEAT_AI, 0, nullptr, "Brannock", "Computer"},
      {SEAT_AI, -1, nullptr, "Unknown", "Computer"},           {SEAT_CLOSED, -1, "X", "No Player", "None"},
  };
  for (const Case& k : cases) {
    auto s = seat(2, k.type, k.name);
    s->m_ai_index = k.ai;
    // Each seat gets a password so that the loop below can prove no column reveals it.
    s->m_password = "hidden";
    const auto cols = player_row_texts(*s, c);
    EXPECT_EQ(cols[1], k.kind);
    EXPECT_EQ(cols[3], k.shown);
    EXPECT_EQ(cols[0], "3");
    for (const std::string& col : cols) EXPECT_EQ(col.find("hidden"), std::string::npos);
  }
  // The mark is kept outside the seat and the configuration and takes the zero-based index, so 2
  // marks the row shown as 3. It is cleared with -1 afterwards, or later rows for that seat would
  // carry the asterisks too.
  set_marked_seat(2);
  EXPECT_EQ(player_row_texts(*seat(2, SEAT_LOCAL_HUMAN, "Ann"), c)[0], "**3**");
  set_marked_seat(-1);
  EXPECT_STREQ(seat_kind_text(3), "Human");
  EXPECT_STREQ(seat_kind_text(9), "Unknown");
}

TEST(ChatText, LinesBreakAtTheLastBlankBeforeTheLimit) {
  EXPECT_EQ(wrap_chat_text(std::string(80, 'a'), 80).size(), 1u);
  // The text is 81 characters, one over the limit. The break falls at the blank, which belongs to
  // neither line.
  const std::string with_blank = std::string(40, 'a') + " " + std::string(40, 'b');
  EXPECT_EQ(wrap_chat_text(with_blank, 80), (std::vector<std::string>{std::string(40, 'a'), std::string(40, 'b')}));
  // With no blank to break at, the text is cut hard at the limit: 200 gives 80, 80 and 40.
  EXPECT_EQ(wrap_chat_text(std::string(200, 'c'), 80),
            (std::vector<std::string>{std::string(80, 'c'), std::string(80, 'c'), std::string(40, 'c')}));
  EXPECT_TRUE(wrap_chat_text("", 80).empty());
  // A lone line feed gains a carriage return, while an existing pair isn't doubled.
  EXPECT_EQ(to_crlf_text("a\nb\r\nc", 100), "a\r\nb\r\nc");
  // The limit counts a place for the terminator, so 4 leaves room for three characters.
  EXPECT_EQ(to_crlf_text("abcdef", 4), "abc");
  EXPECT_EQ(to_crlf_text(nullptr, 10), "");
}

TEST(MenuMarks, OutOfRangeSourcesAndModesArePutRight) {
  GameConfig c;
  c.m_rules.m_style = 7;
  c.m_rules.m_oppo_type = 0;
  // A null menu is allowed: the configuration is still corrected, with both the too large style
  // and the zero mode becoming 1.
  check_map_source_menu(nullptr, c);
  check_play_mode_menu(nullptr, c);
  EXPECT_EQ(c.m_rules.m_style, 1);
  EXPECT_EQ(c.m_rules.m_oppo_type, 1);
}

TEST(PageControls, TheTablesAnswerAsTheScreenUsesThem) {
  GameConfig c;
  EXPECT_EQ(page_control_index(1047), 0);
  EXPECT_EQ(page_control_index(2350), 73);
  // An identifier outside the table gives -1, which can't be mistaken for the valid first index 0.
  EXPECT_EQ(page_control_index(1603), -1);
  EXPECT_EQ(rule_choice(c, 999), -1);
  // Starting from 1 makes the change to 2 visible when the choice with text 215 is set.
  c.m_rules.m_def_ovl_resource = 1;
  set_rule_choice(c, 215);
  EXPECT_EQ(c.m_rules.m_def_ovl_resource, 2);
  EXPECT_TRUE(toggle_rule(c, 217));
  EXPECT_TRUE(c.m_rules.m_def_ovl_road);
  EXPECT_TRUE(rule_value(c, 217));
  EXPECT_EQ(hover_help_text(0), nullptr);
  EXPECT_NE(hover_help_text(2), nullptr);
}

}  // namespace
